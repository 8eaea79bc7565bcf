// The data definition directives: FCB, FDB, FCC (delimited and counted), BSZ/ZMB and FILL.
#include <cstdint>

#include "asmcore/driver/assembler.h"

namespace {

// Steps the cursor over the character after an item and returns it; the end of the
// operand is returned but never stepped over.
char take_char(Assembler& as) {
    const char*& p = as.stmt.operand_cursor;
    char c = *p;
    if (c) ++p;
    return c;
}

// An emission count must be 0 or more, within DATA_COUNT_LIMIT, and must not carry the
// location counter past the 32-bit limit (reachable after a huge RMB). A bad count is an
// error in both passes alike, and the statement then emits nothing.
bool count_accepted(Assembler& as, int32_t count) {
    if (count < 0) {
        report_error(as, msg::negative_count);
        return false;
    }
    int32_t counter = as.emit.location_counter;
    if (count > DATA_COUNT_LIMIT || (counter > 0 && count > INT32_MAX - counter)) {
        report_error(as, msg::count_too_large);
        return false;
    }
    return true;
}

void emit_repeated(Assembler& as, uint8_t b, int32_t count) {
    for (int32_t i = 0; i < count; ++i) emit_byte(as, b);
}

// count copies of the low byte of `value`, each with its relocation; last_expr is restored. A
// block name's value is reported on the first copy only.
void emit_repeated_value(Assembler& as, const ExprValue& value, int32_t count) {
    const ExprValue last = as.eval.last_expr;
    as.eval.last_expr = value;
    for (int32_t i = 0; i < count; ++i) {
        emit_reloc_byte(as, low_byte(value.value));
        if (value.flags & BLOCK_NAME_BITS) as.eval.last_expr = ExprValue{.value = value.value};
    }
    as.eval.last_expr = last;
}

}  // namespace

// FCB: a list of byte constants. Each item is emitted right after it is evaluated, so the
// relocating emitter sees its own expression. The list ends at the first character after an
// item that is not ",": a blank before a comma starts the comment.
void directive_fcb(Assembler& as) {
    as.stmt.show_value = true;
    do {
        as.stmt.operand_cursor = skip_blanks(as.stmt.operand_cursor);
        evaluate_expression(as);  // an empty item is 0
        int32_t v = as.eval.last_expr.value;
        if (v > 255) report_warning_detail(as, msg::value_truncated_byte, msg::detail_value_above, static_cast<long long>(v), 255LL);
        emit_reloc_byte(as, low_byte(v));
    } while (take_char(as) == ',');
}

// FDB: a list of 16-bit constants, high byte first. Out-of-range values are the evaluator's
// to warn about.
void directive_fdb(Assembler& as) {
    as.stmt.show_value = true;
    do {
        as.stmt.operand_cursor = skip_blanks(as.stmt.operand_cursor);
        evaluate_expression(as);
        emit_reloc_word(as, static_cast<uint16_t>(as.eval.last_expr.value & 0xFFFF));
    } while (take_char(as) == ',');
}

// FCC: a string, either between two equal delimiters (any character that cannot start a
// count), or as a count, a comma and text that is cut or padded with blanks to the count.
void directive_fcc(Assembler& as) {
    as.stmt.show_value = true;
    const char*& p = as.stmt.operand_cursor;
    const char lead = *p;
    if (!lead) return;

    if (!is_symbol_char(lead)) {
        ++p;
        while (*p && *p != lead) emit_byte(as, static_cast<uint8_t>(*p++));
        if (*p == lead) {
            ++p;
            return;
        }
        report_error(as, msg::missing_delimiter);
        return;
    }

    evaluate_expression(as);
    int32_t count = as.eval.last_expr.value;
    if (take_char(as) != ',') {
        report_error(as, msg::missing_comma_count);
        return;
    }
    if (count <= 0) return;  // a count of 0 or less produces no bytes and no message
    if (!count_accepted(as, count)) return;
    int32_t emitted = 0;
    for (; emitted < count && !is_line_end(*p); ++emitted) emit_byte(as, static_cast<uint8_t>(*p++));
    emit_repeated(as, ' ', count - emitted);
}

// BSZ, ZMB: a block of zero bytes.
void directive_bsz(Assembler& as) {
    as.stmt.show_value = true;
    if (!evaluate_expression(as)) {
        report_error(as, msg::undefined_operand_pass1);
        return;
    }
    int32_t count = as.eval.last_expr.value;
    if (!count_accepted(as, count)) return;
    emit_repeated(as, 0, count);
}

// FILL value,count: count copies of the low byte of value (no truncation warning), relocated
// as FCB relocates it.
void directive_fill(Assembler& as) {
    as.stmt.show_value = true;
    evaluate_expression(as);  // an empty value is 0
    const ExprValue value = as.eval.last_expr;
    if (take_char(as) != ',') {
        report_error(as, msg::bad_fill);
        return;
    }
    as.stmt.operand_cursor = skip_blanks(as.stmt.operand_cursor);
    evaluate_expression(as);  // an empty count is 0
    int32_t count = as.eval.last_expr.value;
    if (!count_accepted(as, count)) return;
    emit_repeated_value(as, value, count);
}

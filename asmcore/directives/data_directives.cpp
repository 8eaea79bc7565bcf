// The data definition directives: FCB, FDB, FCC (delimited and counted), FCN, FCS, BSZ/ZMB/RZB,
// FILL and ALIGN.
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

// A text between two equal delimiters, the first at the cursor: its characters, the last one
// with bit 7 set when `mark_last` is given. The cursor ends after the closing delimiter; false
// (reported) when there is none.
bool emit_delimited_text(Assembler& as, bool mark_last) {
    const char*& p = as.stmt.operand_cursor;
    const char lead = *p;
    const char* text = ++p;
    while (*p && *p != lead) ++p;
    for (const char* c = text; c < p; ++c) {
        const bool last = mark_last && c + 1 == p;
        emit_byte(as, static_cast<uint8_t>(last ? (*c | 0x80) : *c));
    }
    if (*p != lead) {
        report_error(as, msg::missing_delimiter);
        return false;
    }
    ++p;
    return true;
}

// One byte item of a list: a text between double quotes (unless OPT strict) or an expression.
[[gnu::always_inline]] inline void emit_byte_item(Assembler& as, bool mark_text_end) {
    as.stmt.operand_cursor = skip_blanks(as.stmt.operand_cursor);
    if (*as.stmt.operand_cursor == '"' && !as.opt.strict) {
        emit_delimited_text(as, mark_text_end);
        return;
    }
    evaluate_expression(as);  // an empty item is 0
    int32_t v = as.eval.last_expr.value;
    if (v > 255) report_warning_detail(as, msg::value_truncated_byte, msg::detail_value_above, static_cast<long long>(v), 255LL);
    emit_reloc_byte(as, low_byte(v));
}

// FCC and its relatives. A delimited string may go on (unless OPT strict) with ",item" as FCB
// takes them; FCS sets bit 7 in the last character of each string, FCN ends with a 0 byte.
void emit_string_directive(Assembler& as, bool mark_string_ends, bool zero_ended) {
    as.stmt.show_value = true;
    const char*& p = as.stmt.operand_cursor;
    const char lead = *p;
    if (!lead) {
        if (zero_ended) emit_byte(as, 0);
        return;
    }

    if (!is_symbol_char(lead)) {
        if (!emit_delimited_text(as, mark_string_ends)) return;
        if (!as.opt.strict)
            while (*p == ',') {
                ++p;
                emit_byte_item(as, mark_string_ends);
            }
        if (zero_ended) emit_byte(as, 0);
        return;
    }

    evaluate_expression(as);
    int32_t count = as.eval.last_expr.value;
    if (take_char(as) != ',') {
        report_error(as, msg::missing_comma_count);
        return;
    }
    if (count > 0 && count_accepted(as, count)) {
        int32_t emitted = 0;
        for (; emitted < count && !is_line_end(*p); ++emitted) {
            const bool last = mark_string_ends && emitted + 1 == count;
            emit_byte(as, static_cast<uint8_t>(last ? (*p | 0x80) : *p));
            ++p;
        }
        if (emitted < count) {
            emit_repeated(as, ' ', count - emitted - (mark_string_ends ? 1 : 0));
            if (mark_string_ends) emit_byte(as, ' ' | 0x80);
        }
    }
    if (zero_ended) emit_byte(as, 0);
}

}  // namespace

// FCB: a list of byte constants. Each item is emitted right after it is evaluated, so the
// relocating emitter sees its own expression. The list ends at the first character after an
// item that is not ",": a blank before a comma starts the comment. Unless OPT strict an item
// may be a text between double quotes, its characters.
void directive_fcb(Assembler& as) {
    as.stmt.show_value = true;
    do {
        emit_byte_item(as, false);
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
// count), or as a count, a comma and text that is cut or padded with blanks to the count (a
// count of 0 or less produces no bytes and no message).
void directive_fcc(Assembler& as) { emit_string_directive(as, false, false); }
// FCN: as FCC, then a 0 byte.
void directive_fcn(Assembler& as) { emit_string_directive(as, false, true); }
// FCS: as FCC, the last character of each string with bit 7 set.
void directive_fcs(Assembler& as) { emit_string_directive(as, true, false); }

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

// ALIGN n[,fill]: the location counter goes on to the next multiple of n (1 or more, known in
// pass 1); the gap is reserved as RMB reserves, or filled with the low byte of fill.
void directive_align(Assembler& as) {
    as.stmt.show_value = true;
    if (!evaluate_expression(as)) {
        report_error(as, msg::undefined_operand_pass1);
        return;
    }
    if (as.eval.expr_unfixed) {
        // Not known yet in this pass: both passes must reserve the same.
        report_error(as, msg::illegal_forward_reference);
        return;
    }
    const int32_t alignment = as.eval.last_expr.value;
    if (alignment < 1 || alignment > DATA_COUNT_LIMIT) {
        report_error(as, msg::bad_alignment);
        return;
    }
    const int64_t counter = as.emit.location_counter;
    const int32_t gap = static_cast<int32_t>((alignment - (counter % alignment + alignment) % alignment) % alignment);
    if (take_char(as) != ',') {
        as.emit.location_counter += gap;
        flush_code_record(as);
        return;
    }
    as.stmt.operand_cursor = skip_blanks(as.stmt.operand_cursor);
    evaluate_expression(as);
    const ExprValue value = as.eval.last_expr;
    if (!count_accepted(as, gap)) return;
    emit_repeated_value(as, value, gap);
}

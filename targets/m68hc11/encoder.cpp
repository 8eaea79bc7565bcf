// The 68HC11 instruction assembler: operand classification, the class handlers with their prebyte
// pages, and immediate, direct, extended and indexed encoding (bit instructions and branches are
// in their own files).
#include "asmcore/driver/assembler.h"
#include "asmcore/driver/backend_support.h"
#include "targets/m68hc11/classes.h"

namespace {

enum class Mode { immediate, immediate_word, x_indexed, y_indexed, direct_or_extended };

// The page prebytes of one class: for the immediate, direct and extended forms, for X-indexed and
// for Y-indexed; 0 is no prebyte.
struct Pages {
    uint8_t plain, x, y;
};

constexpr Pages page_0 = {0x00, 0x00, 0x18};     // A, B, D, S and the stores of them
constexpr Pages page_cpd = {0x1A, 0x1A, 0xCD};   // CPD
constexpr Pages page_x = {0x00, 0x00, 0xCD};     // X register
constexpr Pages page_y = {0x18, 0x1A, 0x18};     // Y register

// '#' first is immediate. A comma in the first word makes the operand indexed, on Y when the
// register letter after the comma is y; an operand that starts with the register name X or Y
// alone (after a forcing '<' or '>') is indexed with offset 0.
Mode classify_operand(Assembler& as) {
    const char* p = as.stmt.operand_cursor;
    if (*p == '#') return Mode::immediate;
    Mode mode = Mode::direct_or_extended;
    for (const char* q = p; !is_field_end(*q); ++q) {
        if (*q != ',') continue;
        mode = (q[1] == 'y' || q[1] == 'Y') ? Mode::y_indexed : Mode::x_indexed;
        break;
    }
    const char* q = (*p == '<' || *p == '>') ? p + 1 : p;
    if (const SymbolEntry* sym = find_register(as, q, SYM_REG_X | SYM_REG_Y))
        return sym->flags & SYM_REG_X ? Mode::x_indexed : Mode::y_indexed;
    return mode;
}

void emit_prebyte(Assembler& as, uint8_t prebyte) {
    if (prebyte != 0) emit_byte(as, prebyte);
}

// What follows an immediate expression must not turn it into an indexed operand.
void check_immediate_end(Assembler& as, bool term) {
    if (!term) report_error(as, msg::instruction_requires_operand_lc);
    if (*as.stmt.operand_cursor == ',') report_error(as, msg::address_mode_conflict);
}

// opcode is the immediate-column opcode of the row.
void encode(Assembler& as, uint8_t opcode, Mode mode, Pages pages, bool y_page_paid) {
    switch (mode) {
    case Mode::immediate: {
        ++as.stmt.operand_cursor;  // '#'
        emit_prebyte(as, pages.plain);
        emit_byte(as, opcode);
        const bool term = evaluate_expression(as);
        check_immediate_end(as, term);
        const int32_t value = as.eval.last_expr.value;
        // -128 is refused as well: the accepted range is that of a signed or an unsigned byte
        // less its lowest value.
        check_byte_value(as, true, msg::value_truncated, value, -127);
        emit_reloc_byte(as, low_byte(value));
        return;
    }
    case Mode::immediate_word: {
        ++as.stmt.operand_cursor;  // '#'
        emit_prebyte(as, pages.plain);
        emit_byte(as, opcode);
        const bool term = evaluate_expression(as);
        check_immediate_end(as, term);
        emit_reloc_word(as, static_cast<uint16_t>(as.eval.last_expr.value));
        return;
    }
    case Mode::x_indexed:
        add_cycles(as, 2);
        emit_prebyte(as, pages.x);
        encode_indexed(as, static_cast<uint8_t>(opcode + 0x20));
        return;
    case Mode::y_indexed:
        // The Y-register rows already count the prebyte's cycle in their base figure.
        add_cycles(as, y_page_paid ? 2 : 3);
        emit_prebyte(as, pages.y);
        encode_indexed(as, static_cast<uint8_t>(opcode + 0x20));
        return;
    case Mode::direct_or_extended:
        break;
    }
    const ForcedForm forced = read_forced_form(as);
    if (!evaluate_expression(as)) report_error(as, msg::instruction_requires_operand_lc);
    emit_prebyte(as, pages.plain);
    const int32_t value = as.eval.last_expr.value;
    // Unforced, a value not known yet takes the extended form in both passes.
    const bool fits = value >= 0 && value <= 0xFF;
    if (!choose_direct_form(as, forced, true, fits, 0)) {
        emit_byte(as, static_cast<uint8_t>(opcode + 0x30));
        emit_reloc_word(as, static_cast<uint16_t>(value));
        add_cycles(as, 2);
        return;
    }
    emit_byte(as, static_cast<uint8_t>(opcode + 0x10));
    emit_reloc_byte(as, low_byte(value));
    add_cycles(as, 1);
}

// Read-modify-write rows and JMP: opcode is the X-indexed form; extended +0x10; no direct form,
// so even an address below 256 (or one written with '#') takes the extended form.
void encode_memory(Assembler& as, uint8_t opcode, Mode mode) {
    if (mode == Mode::y_indexed) {
        add_cycles(as, 1);
        emit_byte(as, 0x18);
        encode_indexed(as, opcode);
        return;
    }
    if (mode == Mode::x_indexed) {
        encode_indexed(as, opcode);
        return;
    }
    choose_direct_form(as, read_forced_form(as), false, false, 0);
    if (!evaluate_expression(as)) report_error(as, msg::instruction_requires_operand_lc);
    emit_byte(as, static_cast<uint8_t>(opcode + 0x10));
    emit_reloc_word(as, static_cast<uint16_t>(as.eval.last_expr.value));
}

// The store rows have no immediate form: '#' is refused and the address read as written.
Mode refuse_immediate(Assembler& as, Mode mode) {
    if (mode != Mode::immediate) return mode;
    report_error(as, msg::immediate_addressing_illegal);
    return Mode::direct_or_extended;
}

Mode word_immediate(Mode mode) { return mode == Mode::immediate ? Mode::immediate_word : mode; }

bool is_index_letter(char c) { return c == 'x' || c == 'X' || c == 'y' || c == 'Y'; }

// Steps over one character unless the operand field ends there.
void step_character(const char*& p) {
    if (!is_field_end(*p)) ++p;
}

}  // namespace

void m68hc11::add_cycles(Assembler& as, int n) {
    if (as.opt.opt_cycles) as.stmt.line_cycles += n;
}

void m68hc11::encode_indexed(Assembler& as, uint8_t opcode) {
    emit_byte(as, opcode);
    const char*& p = as.stmt.operand_cursor;
    // The only offset is 8 bits wide: '<' asks for it, '>' for a 16-bit one the CPU lacks.
    if (const ForcedForm forced = read_forced_form(as); forced == ForcedForm::long_form) refuse_forced_form(as, forced);
    if (*p == ',' && is_index_letter(p[1])) {
        // ,X and ,Y: offset 0.
        as.eval.last_expr = ExprValue{};
        as.eval.expr_unfixed = false;
    } else if (!evaluate_expression(as)) {
        report_error(as, msg::instruction_requires_operand_lc);
    }
    const ExprValue& offset = as.eval.last_expr;
    if (offset.value < -128 || offset.value > 255)
        report_error_detail(as, msg::value_truncated_index, msg::detail_value_range, static_cast<long long>(offset.value),
                            -128LL, 255LL);
    emit_reloc_byte(as, low_byte(offset.value));
    if (offset.flags & (SYM_REG_X | SYM_REG_Y)) return;  // the register name alone
    if (*p != ',') report_error(as, msg::indexed_instruction_syntax);
    step_character(p);
    if (!is_index_letter(*p)) report_error(as, msg::indexed_instruction_syntax);
    step_character(p);
}

void assemble_68hc11_instruction(Assembler& as, uint16_t value, int8_t class_code) {
    const uint8_t opcode = static_cast<uint8_t>(value & 0xFF);
    switch (class_code) {
    case CL_INHERENT:
        emit_byte(as, opcode);
        return;
    case CL_INHERENT_PREBYTE:
        emit_byte(as, 0x18);
        emit_byte(as, opcode);
        return;
    case CL_BRANCH:
        // Extended JMP and JSR take 3 and 6 cycles.
        if (as.opt.auto_branch)
            encode_branch_or_jump(as, opcode, 3, 6);
        else
            encode_short_branch(as, opcode);
        return;
    case CL_ACC_INHERENT:
        encode_accumulator_inherent(as, opcode);
        return;
    case CL_BIT_BRANCH:
    case CL_BIT_SET:
        encode_bit_instruction(as, opcode, class_code);
        return;
    default:
        break;
    }

    const Mode mode = classify_operand(as);
    switch (class_code) {
    case CL_GENERAL:
        encode(as, opcode, mode, page_0, false);
        return;
    case CL_STORE:
        encode(as, opcode, refuse_immediate(as, mode), page_0, false);
        return;
    case CL_X_STORE:
        encode(as, opcode, refuse_immediate(as, mode), page_x, false);
        return;
    case CL_MEMORY:
        encode_memory(as, opcode, mode);
        return;
    case CL_WORD:
        encode(as, opcode, word_immediate(mode), page_0, false);
        return;
    case CL_X_REGISTER:
        encode(as, opcode, word_immediate(mode), page_x, false);
        return;
    case CL_COMPARE_D:
        encode(as, opcode, word_immediate(mode), page_cpd, mode == Mode::y_indexed);
        return;
    case CL_Y_REGISTER:
        encode(as, opcode, word_immediate(mode), page_y, mode == Mode::y_indexed);
        return;
    case CL_Y_STORE:
        encode(as, opcode, refuse_immediate(as, mode), page_y, mode == Mode::y_indexed);
        return;
    default:
        fatal_error(as, msg::error_in_mnemonic_table);
    }
}

// The 6800/6801 instruction assembler: operand classification, the accumulator named in the
// operand (ADD A #1, CLR B), the class handlers, and immediate, direct and extended encoding.
#include "asmcore/driver/assembler.h"
#include "asmcore/driver/backend_support.h"
#include "targets/m6800/classes.h"

namespace m6800 {

namespace {

enum class Mode { immediate, indexed, direct_or_extended };

// '#' at the start of the operand, or after an accumulator word (LDA A #1), is immediate; a '#'
// word after a complete operand is a comment (LDAA 5 #note). Otherwise the operand proper is
// indexed when its first word holds a comma or it starts with the name of the index register
// (LDAA X), past a forcing '<' or '>'; the rest is direct or extended.
Mode classify_operand(Assembler& as) {
    const StatementState& st = as.stmt;
    const bool accumulator = names_accumulator(st);
    const char* text = accumulator ? after_operand_word(st) : st.operand_text;
    if (st.operand_text[0] == '#' || (accumulator && *text == '#')) return Mode::immediate;
    for (const char* q = text; !is_field_end(*q); ++q)
        if (*q == ',') return Mode::indexed;
    if (*text == '<' || *text == '>') ++text;
    if (find_register(as, text, SYM_REG_X)) return Mode::indexed;
    return Mode::direct_or_extended;
}

void require_term(Assembler& as, bool term_present) {
    if (!term_present) report_error(as, msg::instruction_requires_operand_lc);
}

// #value after the opcode: one byte, or two for the 16-bit registers.
void encode_immediate(Assembler& as, uint8_t opcode, bool word) {
    const char*& p = as.stmt.operand_cursor;
    // The '#' may also have been found after the accumulator word (LDA A #1), where the cursor
    // now is; only one at the cursor is stepped over.
    if (*p == '#') ++p;
    emit_byte(as, opcode);
    require_term(as, evaluate_expression(as));
    if (*p == ',') report_error(as, msg::address_mode_conflict);
    const int32_t value = as.eval.last_expr.value;
    if (word) {
        emit_reloc_word(as, static_cast<uint16_t>(value));
        return;
    }
    check_byte_value(as, false, msg::value_truncated, value, -127);
    emit_reloc_byte(as, low_byte(value));
}

// opcode is the immediate-column opcode: direct +0x10, extended +0x30. Unforced, direct needs a
// value that is final and on page 0 of an absolute section or of BSCT; anything else, an operand
// not known yet included, takes the extended form in both passes. has_direct is false for a row
// whose direct opcode this CPU lacks.
void encode_direct_or_extended(Assembler& as, uint8_t opcode, bool has_direct = true) {
    const ForcedForm forced = read_forced_form(as);
    if (!evaluate_expression(as)) {
        report_error(as, msg::instruction_requires_operand_lc);
        as.eval.expr_unfixed = true;
    }
    const ExprValue& e = as.eval.last_expr;
    const uint32_t section = e.flags & SECTION_MASK;
    const bool fits = e.value >= 0 && e.value <= 0xFF &&
                      (!as.sections.relocatable_output || section <= 1);
    if (choose_direct_form(as, forced, has_direct, fits, 0)) {
        emit_byte(as, static_cast<uint8_t>(opcode + 0x10));
        emit_reloc_byte(as, low_byte(e.value));
        add_cycles(as, 1);
        return;
    }
    emit_byte(as, static_cast<uint8_t>(opcode + 0x30));
    emit_reloc_word(as, static_cast<uint16_t>(e.value));
    add_cycles(as, 2);
}

void encode_general(Assembler& as, uint8_t opcode, Mode mode, bool has_direct = true) {
    switch (mode) {
    case Mode::immediate:
        encode_immediate(as, opcode, false);
        return;
    case Mode::indexed:
        add_cycles(as, 3);
        encode_indexed(as, static_cast<uint8_t>(opcode + 0x20));
        return;
    case Mode::direct_or_extended:
        encode_direct_or_extended(as, opcode, has_direct);
        return;
    }
}

constexpr uint8_t JSR_IMMEDIATE_COLUMN = 0x8D;

// Stores and JSR: no immediate form; a '#' is reported and the operand taken as an address.
// JSR direct (9D) is a 6801 instruction: the 6800 calls a page-0 address by the extended form.
// The direct form follows OPT z01 as reached in this pass, so both passes choose alike.
void encode_store(Assembler& as, uint8_t opcode, Mode mode) {
    if (mode == Mode::immediate) {
        report_error(as, msg::immediate_addressing_illegal);
        mode = Mode::direct_or_extended;
    }
    const bool jsr = opcode == JSR_IMMEDIATE_COLUMN;
    // JSR n,X takes 8 cycles, not the 10 of the store pattern.
    if (jsr && mode == Mode::indexed) add_cycles(as, -2);
    encode_general(as, opcode, mode, !jsr || as.opt.secondary_table_this_pass);
}

// Read-modify-write rows and JMP: opcode is the indexed form; extended +0x10, no direct form
// (an address on page 0 or written with '#' still takes the extended form). CLR A and CLR B are
// the inherent forms CLRA and CLRB.
void encode_memory(Assembler& as, uint8_t opcode, Mode mode) {
    StatementState& st = as.stmt;
    if (names_accumulator(st)) {
        const bool b = names_accumulator_b(st);
        take_accumulator_word(st);
        emit_byte(as, static_cast<uint8_t>(opcode - (b ? 0x10 : 0x20)));
        add_cycles(as, -4);
        return;
    }
    if (mode == Mode::indexed) {
        add_cycles(as, 1);
        encode_indexed(as, opcode);
        return;
    }
    choose_direct_form(as, read_forced_form(as), false, false, 0);
    require_term(as, evaluate_expression(as));
    emit_byte(as, static_cast<uint8_t>(opcode + 0x10));
    emit_reloc_word(as, static_cast<uint16_t>(as.eval.last_expr.value));
}

// ADD A / STA B: the accumulator is the first operand word; B is opcode +0x40. Without it the
// statement is refused, but still takes the three bytes of an extended instruction.
void encode_accumulator_operand(Assembler& as, uint8_t opcode, Mode mode, bool store) {
    StatementState& st = as.stmt;
    if (!names_accumulator(st)) {
        report_error(as, msg::unrecognized_opcode);
        if (store) add_cycles(as, 1);
        evaluate_expression(as);
        emit_byte(as, 0x00);
        emit_reloc_word(as, static_cast<uint16_t>(as.eval.last_expr.value));
        return;
    }
    if (names_accumulator_b(st)) opcode = static_cast<uint8_t>(opcode + 0x40);
    take_accumulator_word(st);
    if (store)
        encode_store(as, opcode, mode);
    else
        encode_general(as, opcode, mode);
}

// The 6301's AIM, OIM, EIM and TIM #mask,address or #mask,n,X: the opcode, the mask, then the
// direct address or the X offset. There is no extended form: an address outside page 0 is
// refused. Without its '#' the mask is reported, and read as one all the same, so that the
// instruction keeps its three bytes.
void encode_immediate_memory(Assembler& as, uint8_t indexed_opcode) {
    const char*& p = as.stmt.operand_cursor;
    if (*p == '#')
        ++p;
    else
        report_error(as, msg::immediate_operand_required);
    require_term(as, evaluate_expression(as));
    const ExprValue mask = as.eval.last_expr;
    const bool mask_unfixed = as.eval.expr_unfixed;
    check_byte_value(as, false, msg::value_truncated, mask.value, -128);
    if (*p == ',')
        ++p;
    else
        report_error(as, msg::missing_comma);
    auto emit_mask = [&] {
        const ExprValue address = as.eval.last_expr;
        const bool unfixed = as.eval.expr_unfixed;
        as.eval.last_expr = mask;
        as.eval.expr_unfixed = mask_unfixed;
        emit_reloc_byte(as, low_byte(mask.value));
        as.eval.last_expr = address;
        as.eval.expr_unfixed = unfixed;
    };
    bool indexed = find_register(as, *p == '<' ? p + 1 : p, SYM_REG_X) != nullptr;
    for (const char* q = p; !is_field_end(*q) && !indexed; ++q) indexed = *q == ',';
    if (indexed) {
        emit_byte(as, indexed_opcode);
        emit_mask();
        encode_index_offset(as);
        return;
    }
    const ForcedForm forced = read_forced_form(as);
    if (forced == ForcedForm::long_form) refuse_forced_form(as, forced);
    require_term(as, evaluate_expression(as));
    const int32_t address = as.eval.last_expr.value;
    if (forced == ForcedForm::short_form)
        check_forced_direct(as, address, 0);
    else if (!as.eval.expr_unfixed && !is_relocatable_value(as.eval.last_expr) && (address < 0 || address > 0xFF))
        report_error(as, msg::address_out_of_range);
    emit_byte(as, static_cast<uint8_t>(indexed_opcode + 0x10));
    emit_mask();
    emit_reloc_byte(as, low_byte(address));
}

}  // namespace

void add_cycles(Assembler& as, int n) {
    if (as.opt.opt_cycles) as.stmt.line_cycles += n;
}

namespace {

void encode_instruction(Assembler& as, uint16_t value, int8_t class_code) {
    const uint8_t opcode = low_byte(value);
    switch (class_code) {
    case CL_INHERENT:
        emit_byte(as, opcode);
        return;
    case CL_BRANCH:
        // Extended JMP and JSR take 3 and 9 cycles.
        if (as.opt.auto_branch)
            encode_branch_or_jump(as, opcode, 3, 9);
        else
            encode_short_branch(as, opcode);
        return;
    case CL_ACC_INHERENT:
        encode_accumulator_inherent(as, opcode);
        return;
    case CL_IMMEDIATE_MEMORY:
        encode_immediate_memory(as, opcode);
        return;
    case CL_GENERAL:
    case CL_STORE:
    case CL_MEMORY:
    case CL_WORD:
    case CL_ACC_OPERAND:
    case CL_STORE_ACC_OPERAND:
        break;
    default:
        fatal_error(as, msg::error_in_mnemonic_table);
    }

    const Mode mode = classify_operand(as);
    switch (class_code) {
    case CL_GENERAL:
        encode_general(as, opcode, mode);
        return;
    case CL_STORE:
        encode_store(as, opcode, mode);
        return;
    case CL_MEMORY:
        encode_memory(as, opcode, mode);
        return;
    case CL_WORD:
        if (mode == Mode::immediate)
            encode_immediate(as, opcode, true);
        else
            encode_general(as, opcode, mode);
        return;
    case CL_ACC_OPERAND:
    case CL_STORE_ACC_OPERAND:
        encode_accumulator_operand(as, opcode, mode, class_code == CL_STORE_ACC_OPERAND);
        return;
    default:
        return;
    }
}

}  // namespace

// The cycles above are the 6800's. From the OPT z01 line on the listing shows the 6801's own figure of the
// opcode assembled, from the OPT h6301 line on the 6301's (the code bytes are kept for the listing in
// pass 2, the pass that lists); a branch over a JMP (OPT autobranch) adds the JMP's.
void assemble_6800_instruction(Assembler& as, uint16_t value, int8_t class_code) {
    const int first = as.emit.line_code_count;
    encode_instruction(as, value, class_code);
    if (!as.opt.opt_cycles || !as.opt.secondary_table_this_pass || as.emit.line_code_count <= first) return;
    const uint8_t opcode = as.emit.line_code[static_cast<std::size_t>(first)];
    const bool hd6301 = (as.opt.cpu_modes_this_pass & CPU_MODE_TERTIARY) != 0;
    auto cycles_of = [hd6301](uint8_t op) { return hd6301 ? hd6301_cycles(op) : m6801_cycles(op); };
    if (int n = cycles_of(opcode)) as.stmt.line_cycles = n;
    constexpr uint8_t JMP_EXTENDED = 0x7E;
    if (class_code == CL_BRANCH && as.emit.line_code_count - first == 5 &&
        as.emit.line_code[static_cast<std::size_t>(first + 2)] == JMP_EXTENDED)
        as.stmt.line_cycles += cycles_of(JMP_EXTENDED);
}

}  // namespace m6800

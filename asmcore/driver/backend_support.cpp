// Operand logic shared by the CPU back-ends.
#include "asmcore/driver/backend_support.h"

#include <cstring>

#include "asmcore/driver/assembler.h"

namespace {

constexpr uint32_t IN_BLOCK_BITS = SYM_IN_COMM | SYM_IN_UNCOMM;

// Whether a target that is not external may be measured from the instruction: it must lie in the
// section and the block (or outside any block) where the instruction lies, since the linker moves
// each of them on its own. Reports the fault otherwise (pass 2). An undefined target has already
// been reported by the evaluator.
bool target_in_place(Assembler& as, const ExprValue& target) {
    const SectionState& sec = as.sections;
    if (!sec.relocatable_output) return true;
    if (target.symbol && !(target.symbol->flags & SYM_DEFINED)) return true;
    if (target.flags & BLOCK_NAME_BITS) {
        report_error(as, msg::block_name_as_value);
        return false;
    }
    const SymbolEntry* target_block = (target.flags & IN_BLOCK_BITS) ? target.block : nullptr;
    const SymbolEntry* own_block = sec.in_block ? sec.current_block : nullptr;
    if ((target.flags & SECTION_MASK) == (sec.current_section & SECTION_MASK) && target_block == own_block)
        return true;
    report_error(as, msg::pc_relative_other_section);
    return false;
}

}  // namespace

bool byte_value_fits(const Assembler& as, int64_t value, int64_t lowest) {
    if (value >= lowest && value <= 0xFF) return true;
    return !as.opt.strict && ((value >= -0x100 && value <= 0xFF) || (value >= 0xFF00 && value <= 0xFFFF));
}

bool names_ccr(const Assembler& as, const char* p) { return !as.opt.strict && match_keyword(p, "ccr"); }

bool is_relocatable_value(const ExprValue& value) { return (value.flags & RELOCATION_ATTRIBUTES) != 0; }

void emit_branch_displacement(Assembler& as, ExprValue& target, int64_t end_address) {
    if (target.flags & SYM_EXTERNAL) {
        target.flags |= EXPR_PC_RELATIVE;
        emit_reloc_byte(as, low_byte(target.value));
        return;
    }
    // In 64 bits: any 32-bit target minus the address stays representable. The range is only
    // known once every label has its final value; pass 1 emits the same byte either way.
    int64_t displacement = static_cast<int64_t>(target.value) - end_address;
    // The program counter wraps from $FFFF to $0000: a target reached across the wrap is in
    // range (not under OPT strict).
    if ((displacement < -128 || displacement > 127) && !as.opt.strict && target.value >= 0 &&
        target.value <= 0xFFFF && end_address >= 0 && end_address <= 0x10000) {
        const int64_t wrapped = ((displacement % 0x10000) + 0x10000 + 128) % 0x10000 - 128;
        if (wrapped <= 127) displacement = wrapped;
    }
    if (as.run.pass == 2) {
        bool faulty = !target_in_place(as, target);
        if (!faulty && (displacement < -128 || displacement > 127)) {
            report_error(as, msg::branch_out_of_range);
            faulty = true;
        }
        if (faulty) displacement = as.stmt.line_address - end_address;
    }
    emit_byte(as, static_cast<uint8_t>(displacement & 0xFF));
}

void encode_short_branch(Assembler& as, uint8_t opcode) {
    const int64_t address = as.emit.location_counter;
    refuse_any_forced_form(as);
    if (!evaluate_expression(as)) report_error(as, msg::instruction_requires_operand_lc);
    emit_byte(as, opcode);
    emit_branch_displacement(as, as.eval.last_expr, address + 2);
}

ForcedForm read_forced_form(Assembler& as) {
    const char*& p = as.stmt.operand_cursor;
    const char c = p[0];
    if ((c != '<' && c != '>') || p[1] == c || p[1] == '=') return ForcedForm::none;
    ++p;
    return c == '<' ? ForcedForm::short_form : ForcedForm::long_form;
}

void refuse_forced_form(Assembler& as, ForcedForm form) {
    if (form != ForcedForm::none) report_error(as, msg::forced_mode_unavailable);
}

void refuse_any_forced_form(Assembler& as) { refuse_forced_form(as, read_forced_form(as)); }

void check_forced_direct(Assembler& as, int32_t value, uint8_t page) {
    const uint32_t v = static_cast<uint32_t>(value);
    if (v > 0xFFFF || ((v >> 8) != 0 && (v >> 8) != page)) report_error(as, msg::forced_direct_outside_page);
}

bool choose_direct_form(Assembler& as, ForcedForm forced, bool has_direct, bool fits_direct, uint8_t page) {
    if (!has_direct) {
        if (forced == ForcedForm::short_form) refuse_forced_form(as, forced);
        return false;
    }
    if (forced == ForcedForm::short_form) {
        check_forced_direct(as, as.eval.last_expr.value, page);
        return true;
    }
    return forced == ForcedForm::none && fits_direct;
}

void check_forced_offset(Assembler& as, int64_t offset) {
    if (offset < -128 || offset > 127) report_error(as, msg::forced_offset_out_of_range);
}

bool names_accumulator(const StatementState& st) {
    const char letter = to_lower(st.operand_text[0]);
    return (letter == 'a' || letter == 'b') && is_field_end(st.operand_text[1]);
}

bool names_accumulator_b(const StatementState& st) { return names_accumulator(st) && to_lower(st.operand_text[0]) == 'b'; }

const char* after_operand_word(const StatementState& st) {
    const char* p = st.operand_text;
    while (!is_field_end(*p)) ++p;
    return skip_blanks(p);
}

void take_accumulator_word(StatementState& st) {
    const char letter = st.operand_text[0];  // as written
    const std::size_t n = std::strlen(st.opcode_field);
    if (n + 2 <= STATEMENT_BUFFER_SIZE) {
        st.opcode_field[n] = ' ';
        st.opcode_field[n + 1] = letter;
        st.opcode_field[n + 2] = '\0';
    }
    const char* rest = skip_blanks(st.operand_text + 1);
    if (st.operand_column) st.operand_column += static_cast<int>(rest - st.operand_text);  // still its column
    st.operand_text = st.operand_cursor = rest;
}

void encode_accumulator_inherent(Assembler& as, uint8_t a_opcode) {
    StatementState& st = as.stmt;
    if (!names_accumulator(st)) {
        report_error(as, msg::unrecognized_opcode);
        emit_byte(as, a_opcode);
        return;
    }
    const bool b = names_accumulator_b(st);
    take_accumulator_word(st);
    emit_byte(as, static_cast<uint8_t>(a_opcode + (b ? 1 : 0)));
}

bool step_operand_separator(Assembler& as) {
    const char*& p = as.stmt.operand_cursor;
    if (*p == ',') {
        ++p;
        return true;
    }
    const char* q = skip_blanks(p);
    if (q == p) return false;
    p = q;
    return true;
}

bool at_index_register_suffix(const char* p) {
    if (p[0] != ',') return false;
    const char r = p[1];
    if (r != 'x' && r != 'X' && r != 'y' && r != 'Y') return false;
    return p[2] == ',' || is_field_end(p[2]);
}

void emit_pc_relative_word(Assembler& as, ExprValue& target, int64_t end_address) {
    if (target.flags & SYM_EXTERNAL) {
        target.flags |= EXPR_PC_RELATIVE;
        emit_reloc_word(as, static_cast<uint16_t>(target.value));
        return;
    }
    if (as.run.pass == 2) target_in_place(as, target);
    emit_word(as, static_cast<uint16_t>((static_cast<int64_t>(target.value) - end_address) & 0xFFFF));
}

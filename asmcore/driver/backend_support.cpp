// Operand logic shared by the CPU back-ends.
#include "asmcore/driver/backend_support.h"

#include <cstdio>
#include <cstring>

#include "asmcore/driver/assembler.h"

namespace {

// Turns operands into bytes for the CPU back-ends: it reads '<' and '>' prefixes and accumulator
// words at the operand cursor, and emits program-counter-relative displacements. The helpers share
// the statement record, whose cursor they move, and the evaluator's last expression, so a prefix
// has to be read before the expression behind it is evaluated. The emitting functions report a
// fault and still put out their usual number of bytes, which keeps later labels at the same
// address in both passes.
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
    // Null stands for "outside any block" on both sides, so one pointer comparison covers two
    // places in the same block and two places in none.
    const SymbolEntry* target_block = (target.flags & IN_BLOCK_BITS) ? target.block : nullptr;
    const SymbolEntry* own_block = sec.in_block ? sec.current_block : nullptr;
    if ((target.flags & SECTION_MASK) == (sec.current_section & SECTION_MASK) && target_block == own_block)
        return true;
    report_error(as, msg::pc_relative_other_section);
    return false;
}

// Kept out of line, so that the choice of the two passes alone stays as short as it was.
[[gnu::noinline]] bool relaxed_direct_form(Assembler& as, bool fits_direct) {
    const bool two_pass = fits_direct && !as.eval.expr_unfixed;
    const bool need_direct = fits_direct && !value_may_move(as, as.eval.last_expr);
    return relaxed_form(as, need_direct ? 0 : 1, two_pass ? 0 : 1) == 0;
}

// "Branch out of Range", naming the target (by its name where the operand has one, else by its
// address) and its distance. Out of line: the branch path stays lean.
[[gnu::cold, gnu::noinline]] void report_branch_out_of_range(Assembler& as, const ExprValue& target,
                                                             int64_t displacement) {
    char target_text[SYMBOL_LENGTH + 8];
    if (target.symbol)
        std::snprintf(target_text, sizeof target_text, "%.*s", static_cast<int>(target.symbol->name_length),
                      target.symbol->name);
    else
        std::snprintf(target_text, sizeof target_text, "$%04X", static_cast<unsigned>(target.value) & 0xFFFFu);
    report_error_detail(as, msg::branch_out_of_range, msg::detail_branch_distance, target_text,
                        static_cast<long long>(displacement), -128, 127);
}

}  // namespace

bool byte_value_fits(const Assembler& as, int64_t value, int64_t lowest) {
    if (value >= lowest && value <= 0xFF) return true;
    return !as.opt.strict && ((value >= -0x100 && value <= 0xFF) || (value >= 0xFF00 && value <= 0xFFFF));
}

void check_byte_value(Assembler& as, bool error, const char* message, int64_t value, int64_t lowest) {
    if (byte_value_fits(as, value, lowest)) return;
    const char* format = as.opt.strict ? msg::detail_value_range : msg::detail_byte_value;
    const long long v = value, low = as.opt.strict ? lowest : -0x100;
    if (error)
        report_error_detail(as, message, format, v, low, 255LL);
    else
        report_warning_detail(as, message, format, v, low, 255LL);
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
            report_branch_out_of_range(as, target, displacement);
            faulty = true;
        }
        if (faulty) displacement = as.stmt.line_address - end_address;
    }
    emit_byte(as, static_cast<uint8_t>(displacement & 0xFF));
}

void encode_short_branch(Assembler& as, uint8_t opcode) {
    // Taken before the opcode is emitted, so that address + 2 is the end of the instruction.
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
    // The unsigned cast turns a negative value into one above $FFFF, so it is reported too. With
    // page $20, $0045 and $2045 pass and $2145 does not.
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
    if (forced != ForcedForm::none) return false;
    if (as.opt.relax) return relaxed_direct_form(as, fits_direct);
    return fits_direct && !as.eval.expr_unfixed;
}

uint8_t relaxed_form(Assembler& as, uint8_t need, uint8_t two_pass_form) {
    RelaxState& relax = as.relax;
    const std::size_t i = relax.next++;
    if (relax.checking) {
        if (i >= relax.forms.size()) return need;
        if (need > relax.forms[i]) {
            relax.forms[i] = need;
            relax.check_failed = relax.check_grew = true;
        }
        return relax.forms[i];
    }
    relax.used = true;
    if (as.run.pass == 1) {
        if (as.eval.forward_terms) note_sized_statement(as, i);
        const uint8_t guess = as.eval.forward_terms && !relax.estimates ? 0 : need;
        if (i >= relax.forms.size()) {
            relax.forms.push_back(guess);
            relax.grew = true;
            return guess;
        }
        if (guess > relax.forms[i]) {
            relax.forms[i] = guess;
            relax.grew = true;
        }
        return relax.forms[i];
    }
    // The last round saw the final values, so need never exceeds its form; a pass 2 that takes
    // another way through the source (a condition on a forward value) still gets a form that holds
    // the value, and the label after it reports the move.
    uint8_t form = i < relax.forms.size() ? relax.forms[i] : two_pass_form;
    if (form < need) form = need;
    if (form != two_pass_form) {
        ++relax.changed_count;
        relax.changed_line = as.input.line_number;
        relax.changed_by = form < two_pass_form ? -1 : 1;
    }
    return form;
}

bool value_may_move(const Assembler& as, const ExprValue& value) {
    if (!as.sections.relocatable_output) return false;
    const uint32_t section = value.flags & SECTION_MASK;
    return section >= 2 || (section == 0 && (value.flags & SYM_EXTERNAL));
}

void encode_branch_or_jump(Assembler& as, uint8_t opcode, int jmp_cycles, int jsr_cycles) {
    constexpr uint8_t BRA = 0x20, BRN = 0x21, BSR = 0x8D, JMP_EXTENDED = 0x7E, JSR_EXTENDED = 0xBD;
    if (opcode == BRN) {
        encode_short_branch(as, opcode);
        return;
    }
    const int64_t address = as.emit.location_counter;
    refuse_any_forced_form(as);
    if (!evaluate_expression(as)) report_error(as, msg::instruction_requires_operand_lc);
    ExprValue& target = as.eval.last_expr;
    const int64_t displacement = static_cast<int64_t>(target.value) - (address + 2);
    const bool reaches = !(target.flags & SYM_EXTERNAL) && displacement >= -128 && displacement <= 127;
    if (relaxed_form(as, reaches ? 0 : 1, 0) == 0) {
        emit_byte(as, opcode);
        emit_branch_displacement(as, target, address + 2);
        return;
    }
    int& cycles = as.stmt.line_cycles;
    if (opcode == BRA || opcode == BSR) {
        emit_byte(as, opcode == BRA ? JMP_EXTENDED : JSR_EXTENDED);
        if (as.opt.opt_cycles) cycles = opcode == BRA ? jmp_cycles : jsr_cycles;
    } else {
        // The opposite condition skips the three bytes of the JMP.
        emit_byte(as, static_cast<uint8_t>(opcode ^ 1));
        emit_byte(as, 3);
        emit_byte(as, JMP_EXTENDED);
        if (as.opt.opt_cycles) cycles += jmp_cycles;
    }
    emit_reloc_word(as, static_cast<uint16_t>(target.value));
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
    // Fault columns are counted from operand_text, so both must move together: for "A #1" at
    // column 12 the operand becomes "#1" at column 14. A column of 0 stays 0.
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
    // Must be read before take_accumulator_word, which moves operand_text past the letter.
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
    // Blanks after a comma are not skipped: a comma ends the step above, leaving the cursor on
    // whatever follows it.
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
    // Only the message matters here; the word is emitted either way. A target of $1000 with the
    // end at $1004 gives $FFFC.
    if (as.run.pass == 2) target_in_place(as, target);
    emit_word(as, static_cast<uint16_t>((static_cast<int64_t>(target.value) - end_address) & 0xFFFF));
}

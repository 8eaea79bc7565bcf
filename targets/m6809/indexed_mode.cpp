// 6809 indexed addressing: the postbyte forms (constant, accumulator, auto-increment and
// -decrement and program-counter-relative offsets), each optionally indirect, with their cycles.
#include "asmcore/driver/assembler.h"
#include "asmcore/driver/backend_support.h"
#include "targets/m6809/classes.h"

namespace {

// Index-register field of the postbyte (bits 5-6).
uint8_t index_register_bits(Assembler& as, int reg) {
    switch (reg) {
    case REG_X: return 0x00;
    case REG_Y: return 0x20;
    case REG_U: return 0x40;
    case REG_S: return 0x60;
    default:
        report_error(as, msg::illegal_register_for_indexed);
        return 0x00;
    }
}

// Steps over one character unless the operand field ends there.
void step_character(const char*& p) {
    if (!is_field_end(*p)) ++p;
}

// The postbyte form of an accumulator offset (A,R B,R D,R and the 6309's E,R F,R W,R); 0 for
// any other register.
uint8_t accumulator_offset_form(int reg) {
    switch (reg) {
    case REG_A: return 0x06;
    case REG_B: return 0x05;
    case REG_D: return 0x0B;
    case REG_E: return 0x07;
    case REG_F: return 0x0A;
    case REG_W: return 0x0E;
    default: return 0x00;
    }
}

bool fits_in_byte(int64_t v) { return v >= -128 && v <= 127; }

// n,PC takes the offset as written; n,PCR measures it from the end of the instruction. An offset
// written with n,PC that needs a relocation takes the 16-bit form. A PCR target is a displacement
// within one section (or block); an external one is left to the linker as a PC-relative word
// reference, whatever its value, so that its form does not depend on where the linker puts it.
// A forced form takes 8 (<) or 16 (>) bits whatever the value.
void encode_program_counter(Assembler& as, uint8_t base, int reg, int32_t value, bool unfixed, ForcedForm forced) {
    const int32_t postbyte_address = as.emit.location_counter;
    ExprValue& target = as.eval.last_expr;
    const bool forced_short = forced == ForcedForm::short_form;
    if (reg == REG_PC) {
        if (forced_short) check_forced_offset(as, value);
        const bool needs_word = is_relocatable_value(target) || !fits_in_byte(value);
        bool long_form = forced == ForcedForm::long_form || (!forced_short && (unfixed || needs_word));
        if (forced == ForcedForm::none && as.opt.relax) long_form = relaxed_form(as, needs_word, long_form) != 0;
        if (long_form) {
            emit_byte(as, static_cast<uint8_t>(base + 0x0D));
            emit_reloc_word(as, static_cast<uint16_t>(value));
            add_cycles(as, 5);
            return;
        }
        emit_byte(as, static_cast<uint8_t>(base + 0x0C));
        emit_reloc_byte(as, low_byte(value));  // relocatable only when forced
        add_cycles(as, 1);
        return;
    }
    const int64_t short_end = static_cast<int64_t>(postbyte_address) + 2;
    const bool external = (target.flags & SYM_EXTERNAL) != 0;
    const int64_t short_displacement = static_cast<int64_t>(value) - short_end;
    if (forced_short && !external && !fits_in_byte(short_displacement) && as.run.pass == 2) {
        emit_byte(as, static_cast<uint8_t>(base + 0x0C));
        check_forced_offset(as, short_displacement);
        emit_byte(as, static_cast<uint8_t>(short_displacement & 0xFF));
        add_cycles(as, 1);
        return;
    }
    bool short_form = forced_short || (forced == ForcedForm::none && !unfixed && !external && fits_in_byte(short_displacement));
    if (forced == ForcedForm::none && as.opt.relax)
        short_form = relaxed_form(as, external || !fits_in_byte(short_displacement), !short_form) == 0;
    if (short_form) {
        emit_byte(as, static_cast<uint8_t>(base + 0x0C));
        emit_branch_displacement(as, target, short_end);
        add_cycles(as, 1);
        return;
    }
    emit_byte(as, static_cast<uint8_t>(base + 0x0D));
    emit_pc_relative_word(as, target, short_end + 1);
    add_cycles(as, 5);
}

// ,R+ ,R++ ,-R ,--R (only the double steps when indirect).
void encode_auto_step(Assembler& as, uint8_t base, int reg, int32_t value, bool unfixed, int decrements,
                      int increments, bool indirect) {
    // An offset not known yet counts as non-zero in both passes, so that both agree on length.
    if (value != 0 || unfixed) {
        report_error(as, msg::offset_must_be_zero);
        return;
    }
    if (decrements > 2 || increments > 2) {
        report_error(as, msg::auto_inc_dec_by_1_or_2);
        return;
    }
    if (indirect && (decrements == 1 || increments == 1)) {
        report_error(as, msg::no_auto_inc_dec_by_1_indirect);
        return;
    }
    if (decrements && increments) {
        report_error(as, msg::cant_do_both);
        return;
    }
    const int form = decrements ? decrements + 1 : increments - 1;
    emit_byte(as, static_cast<uint8_t>(base + form + index_register_bits(as, reg)));
    add_cycles(as, decrements + increments + 1);
}

// The forms of a constant offset, shortest first.
constexpr uint8_t NO_OFFSET = 0, OFFSET_5 = 1, OFFSET_8 = 2, OFFSET_16 = 3;

// The shortest form that holds an offset known to be final and absolute; keep_zero: a written 0
// keeps the 5-bit form (OPT offset0).
uint8_t offset_form(int32_t value, bool indirect, bool keep_zero) {
    if (value == 0 && !keep_zero) return NO_OFFSET;
    if (!indirect && value >= -16 && value <= 15) return OFFSET_5;
    return fits_in_byte(value) ? OFFSET_8 : OFFSET_16;
}

// The shortest form that holds the offset: none, 5 bits (not indirect), 8 or 16 bits; a forced
// form takes 8 (<) or 16 (>) bits whatever the value. Under OPT offset0 an offset of 0 that was
// written (0,X) keeps the 5-bit form; ,X alone has none.
void encode_constant_offset(Assembler& as, uint8_t base, int reg, int32_t value, bool unknown, bool indirect,
                            ForcedForm forced, bool written) {
    const uint8_t postbyte = static_cast<uint8_t>(base + index_register_bits(as, reg));
    if (forced == ForcedForm::short_form) {
        check_forced_offset(as, value);
        emit_byte(as, static_cast<uint8_t>(postbyte + 0x08));
        emit_reloc_byte(as, low_byte(value));  // a relocatable offset keeps its relocation
        add_cycles(as, 1);
        return;
    }
    const bool keep_zero = written && !indirect && as.opt.zero_offset_kept;
    uint8_t form = forced == ForcedForm::long_form || unknown ? OFFSET_16 : offset_form(value, indirect, keep_zero);
    if (forced == ForcedForm::none && as.opt.relax) {
        const uint8_t need = is_relocatable_value(as.eval.last_expr) ? OFFSET_16 : offset_form(value, indirect, keep_zero);
        form = relaxed_form(as, need, form);
        if (indirect && form == OFFSET_5) form = OFFSET_8;
    }
    if (form == NO_OFFSET) {
        emit_byte(as, static_cast<uint8_t>(postbyte + 0x04));
        return;
    }
    if (form == OFFSET_5) {
        emit_byte(as, static_cast<uint8_t>((postbyte & 0x7F) + (value & 0x1F)));
        add_cycles(as, 1);
        return;
    }
    if (form == OFFSET_16) {
        emit_byte(as, static_cast<uint8_t>(postbyte + 0x09));
        emit_reloc_word(as, static_cast<uint16_t>(value));
        add_cycles(as, 4);
        return;
    }
    emit_byte(as, static_cast<uint8_t>(postbyte + 0x08));
    emit_byte(as, low_byte(value));
    add_cycles(as, 1);
}

}  // namespace

void m6809::encode_indexed(Assembler& as, uint8_t opcode) {
    add_cycles(as, 2);
    emit_byte(as, opcode);
    encode_index_postbyte(as);
}

void encode_index_postbyte(Assembler& as) {
    const char*& p = as.stmt.operand_cursor;
    uint8_t base = 0x80;
    const bool indirect = *p == '[';
    if (indirect) {
        ++p;
        add_cycles(as, 3);
        base = 0x90;
    }
    const ForcedForm forced = read_forced_form(as);

    // Accumulator offsets A,R B,R D,R, and the 6309's E,R F,R W,R.
    const int offset_register = recognise_register(as, p);
    if (const uint8_t form = accumulator_offset_form(offset_register)) {
        refuse_forced_form(as, forced);
        add_cycles(as, offset_register == REG_D ? 4 : 1);
        ++p;
        step_character(p);  // ','
        const int reg = recognise_register(as, p);
        p = skip_register_name(p);
        emit_byte(as, static_cast<uint8_t>(base + form + index_register_bits(as, reg)));
        if (indirect) {
            if (*p == ']')
                ++p;
            else
                report_error(as, msg::missing_bracket);
        }
        return;
    }

    const bool written = evaluate_expression(as);
    const int32_t value = as.eval.last_expr.value;
    const bool unfixed = as.eval.expr_unfixed;
    step_character(p);  // taken to be the ','
    int decrements = 0;
    for (; *p == '-'; ++p) ++decrements;
    const int reg = recognise_register(as, p);
    p = skip_register_name(p);
    int increments = 0;
    for (; *p == '+'; ++p) ++increments;
    if (indirect) {
        if (*p != ']') {
            report_error(as, msg::missing_bracket);
            return;
        }
        ++p;
    }

    if (reg == REG_W) {
        encode_w_indexed(as, indirect, value, unfixed || is_relocatable_value(as.eval.last_expr), forced, decrements,
                         increments);
        return;
    }
    if (reg == REG_PC || reg == REG_PCR) {
        if (decrements || increments) {
            report_error(as, msg::auto_inc_dec_illegal_on_pc);
            return;
        }
        encode_program_counter(as, base, reg, value, unfixed, forced);
        return;
    }
    // An offset that needs a relocation counts as one not known yet: never zero, and in the 16-bit
    // form, since the linker writes a whole word, never a sign-extended byte or postbyte bits.
    const bool offset_unknown = unfixed || is_relocatable_value(as.eval.last_expr);
    if (decrements || increments) {
        refuse_forced_form(as, forced);
        encode_auto_step(as, base, reg, value, offset_unknown, decrements, increments, indirect);
        return;
    }
    encode_constant_offset(as, base, reg, value, offset_unknown, indirect, forced, written);
}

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

bool fits_in_byte(int64_t v) { return v >= -128 && v <= 127; }

// The 16-bit offset of n,PCR. A target in the section being assembled gives a displacement that
// no relocation may touch; an external target is left to the linker as a PC-relative reference,
// as for the long branches.
void emit_pcr_word(Assembler& as, int32_t displacement) {
    ExprValue& e = as.eval.last_expr;
    if (e.flags & SYM_EXTERNAL) {
        e.flags |= EXPR_PC_RELATIVE;
        emit_reloc_word(as, static_cast<uint16_t>(e.value));
        return;
    }
    const bool in_block = (e.flags & (SYM_IN_COMM | SYM_IN_UNCOMM)) != 0;
    if (!in_block && (e.flags & SECTION_MASK) == (as.sections.current_section & SECTION_MASK)) {
        emit_word(as, static_cast<uint16_t>(displacement));
        return;
    }
    emit_reloc_word(as, static_cast<uint16_t>(displacement));
}

// n,PC takes the offset as written; n,PCR measures it from the end of the instruction. A forced
// form takes 8 (<) or 16 (>) bits whatever the value.
void encode_program_counter(Assembler& as, uint8_t base, int reg, int32_t value, bool unfixed, ForcedForm forced) {
    const int32_t postbyte_address = as.emit.location_counter;
    const bool forced_short = forced == ForcedForm::short_form;
    if (reg == REG_PC) {
        if (forced_short) check_forced_offset(as, value);
        if (forced == ForcedForm::long_form || (!forced_short && (unfixed || !fits_in_byte(value)))) {
            emit_byte(as, static_cast<uint8_t>(base + 0x0D));
            emit_reloc_word(as, static_cast<uint16_t>(value));
            add_cycles(as, 5);
            return;
        }
        emit_byte(as, static_cast<uint8_t>(base + 0x0C));
        emit_byte(as, low_byte(value));
        add_cycles(as, 1);
        return;
    }
    const int64_t short_displacement = static_cast<int64_t>(value) - (postbyte_address + 2);
    if (forced_short) check_forced_offset(as, short_displacement);
    if (forced_short || (forced == ForcedForm::none && !unfixed && fits_in_byte(short_displacement))) {
        emit_byte(as, static_cast<uint8_t>(base + 0x0C));
        emit_byte(as, static_cast<uint8_t>(short_displacement & 0xFF));
        add_cycles(as, 1);
        return;
    }
    emit_byte(as, static_cast<uint8_t>(base + 0x0D));
    emit_pcr_word(as, static_cast<int32_t>((static_cast<int64_t>(value) - (postbyte_address + 3)) & 0xFFFF));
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

// The shortest form that holds the offset: none, 5 bits (not indirect), 8 or 16 bits; a forced
// form takes 8 (<) or 16 (>) bits whatever the value.
void encode_constant_offset(Assembler& as, uint8_t base, int reg, int32_t value, bool unfixed, bool indirect,
                            ForcedForm forced) {
    const uint8_t postbyte = static_cast<uint8_t>(base + index_register_bits(as, reg));
    if (forced == ForcedForm::short_form) {
        check_forced_offset(as, value);
        emit_byte(as, static_cast<uint8_t>(postbyte + 0x08));
        emit_byte(as, low_byte(value));
        add_cycles(as, 1);
        return;
    }
    if (forced == ForcedForm::long_form) unfixed = true;  // the 16-bit form below
    if (!unfixed && value == 0) {
        emit_byte(as, static_cast<uint8_t>(postbyte + 0x04));
        return;
    }
    if (!unfixed && !indirect && value >= -16 && value <= 15) {
        emit_byte(as, static_cast<uint8_t>((postbyte & 0x7F) + (value & 0x1F)));
        add_cycles(as, 1);
        return;
    }
    if (unfixed || !fits_in_byte(value)) {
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

void encode_indexed(Assembler& as, uint8_t opcode) {
    const char*& p = as.stmt.operand_cursor;
    add_cycles(as, 2);
    emit_byte(as, opcode);
    uint8_t base = 0x80;
    const bool indirect = *p == '[';
    if (indirect) {
        ++p;
        add_cycles(as, 3);
        base = 0x90;
    }
    const ForcedForm forced = read_forced_form(as);

    // Accumulator offsets A,R B,R D,R.
    const int offset_register = recognise_register(p);
    if (offset_register == REG_A || offset_register == REG_B || offset_register == REG_D) {
        refuse_forced_form(as, forced);
        const uint8_t form = offset_register == REG_A ? 0x06 : offset_register == REG_B ? 0x05 : 0x0B;
        add_cycles(as, offset_register == REG_D ? 4 : 1);
        ++p;
        step_character(p);  // ','
        const int reg = recognise_register(p);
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

    evaluate_expression(as);
    const int32_t value = as.eval.last_expr.value;
    const bool unfixed = as.eval.expr_unfixed;
    step_character(p);  // taken to be the ','
    int decrements = 0;
    for (; *p == '-'; ++p) ++decrements;
    const int reg = recognise_register(p);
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

    if (reg == REG_PC || reg == REG_PCR) {
        if (decrements || increments) {
            report_error(as, msg::auto_inc_dec_illegal_on_pc);
            return;
        }
        encode_program_counter(as, base, reg, value, unfixed, forced);
        return;
    }
    if (decrements || increments) {
        refuse_forced_form(as, forced);
        encode_auto_step(as, base, reg, value, unfixed, decrements, increments, indirect);
        return;
    }
    encode_constant_offset(as, base, reg, value, unfixed, indirect, forced);
}

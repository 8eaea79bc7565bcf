// The 6309's own operand forms: the W-indexed postbytes, the block transfer TFM and the bit
// transfers BAND..STBT between a register bit and a bit of a direct-page byte.
#include "asmcore/driver/assembler.h"
#include "asmcore/driver/backend_support.h"
#include "targets/m6809/classes.h"

namespace {

// Takes the character at p unless the operand field ends there.
char take_character(const char*& p) {
    const char c = *p;
    if (!is_field_end(c)) ++p;
    return c;
}

bool fits_in_word(int64_t v) { return v >= -32768 && v <= 65535; }

// A TFM register: D, X, Y, U or S; REG_NONE for any other name.
int block_transfer_register(Assembler& as, const char*& p) {
    const int reg = recognise_register(as, p);
    p = skip_register_name(p);
    return reg >= REG_D && reg <= REG_S ? reg : REG_NONE;
}

// One bit number operand, 0 to 7 (a name defined later is taken at its value: the number
// does not change the instruction's length).
uint8_t read_bit_number(Assembler& as) {
    if (!evaluate_expression(as)) report_error(as, msg::instruction_requires_operand_lc);
    const int32_t n = as.eval.last_expr.value;
    if (n < 0 || n > 7) {
        report_error(as, msg::illegal_bit_number);
        return 0;
    }
    return static_cast<uint8_t>(n);
}

void expect_comma(Assembler& as) {
    if (take_character(as.stmt.operand_cursor) != ',') report_error(as, msg::missing_comma);
}

}  // namespace

// ,W is the zero offset (taken only for a fixed 0 without '>', or under OPT relax for one that
// settles at 0); any other offset is 16 bits, as the 6309 has no shorter one for W ('<' is
// refused); W steps by two only, and an indirect form takes the same steps.
void encode_w_indexed(Assembler& as, bool indirect, int32_t value, bool unfixed, ForcedForm forced, int decrements,
                      int increments) {
    const uint8_t base = indirect ? 0x90 : 0x80;
    if (decrements || increments) {
        refuse_forced_form(as, forced);
        if (value != 0 || unfixed) {
            report_error(as, msg::offset_must_be_zero);
            return;
        }
        if (decrements && increments) {
            report_error(as, msg::cant_do_both);
            return;
        }
        if (decrements != 2 && increments != 2) {
            report_error(as, msg::w_auto_step_by_2);
            return;
        }
        // ,W++ CF  ,--W EF  [,W++] D0  [,--W] F0
        emit_byte(as, indirect ? (increments ? 0xD0 : 0xF0) : (increments ? 0xCF : 0xEF));
        return;
    }
    if (forced == ForcedForm::short_form) refuse_forced_form(as, forced);
    // Two forms: none (0) and 16 bits (1); under OPT relax a forward offset that comes out 0
    // takes the first.
    bool no_offset = !unfixed && value == 0 && forced != ForcedForm::long_form;
    if (forced == ForcedForm::none && as.opt.relax) {
        const uint8_t need = is_relocatable_value(as.eval.last_expr) || value != 0 ? 1 : 0;
        no_offset = relaxed_form(as, need, no_offset ? 0 : 1) == 0;
    }
    if (no_offset) {
        emit_byte(as, indirect ? 0x90 : 0x8F);
        return;
    }
    if (!fits_in_word(value)) report_error(as, msg::w_offset_out_of_range);
    emit_byte(as, static_cast<uint8_t>(base + (indirect ? 0x20 : 0x2F)));  // AF, or B0 indirect
    emit_reloc_word(as, static_cast<uint16_t>(value));
}

// TFM r0+,r1+ / r0-,r1- / r0+,r1 / r0,r1+: the opcode by the steps, then the postbyte r0 * 16 +
// r1. A fault keeps the three bytes, with the postbyte 00.
void encode_block_transfer(Assembler& as, uint8_t opcode) {
    const char*& p = as.stmt.operand_cursor;
    const int source = block_transfer_register(as, p);
    const char source_step = (*p == '+' || *p == '-') ? *p++ : '\0';
    const bool comma = take_character(p) == ',';
    const int destination = comma ? block_transfer_register(as, p) : REG_NONE;
    const char destination_step = (*p == '+' || *p == '-') ? *p++ : '\0';
    int form = -1;
    if (source_step == '+' && destination_step == '+') form = 0;
    if (source_step == '-' && destination_step == '-') form = 1;
    if (source_step == '+' && destination_step == '\0') form = 2;
    if (source_step == '\0' && destination_step == '+') form = 3;
    emit_byte(as, 0x11);
    const char* fault = nullptr;
    if (!comma)
        fault = msg::missing_comma;
    else if (source == REG_NONE || destination == REG_NONE)
        fault = msg::illegal_register_name;
    else if (form < 0)
        fault = msg::illegal_tfm_form;
    if (fault) {
        report_error(as, fault);
        emit_byte(as, opcode);
        emit_byte(as, 0x00);
        return;
    }
    emit_byte(as, static_cast<uint8_t>(opcode + form));
    emit_byte(as, static_cast<uint8_t>(source * 16 + destination));
}

// BAND r,m,n,addr (and BIAND..STBT): register r (CC, A or B), the bit m of the byte at the
// direct address addr and the bit n of r. The postbyte is r (0 CC, 1 A, 2 B) in bits 7-6, m in
// bits 5-3 and n in bits 2-0; the address is always a direct one (of the page SETDP declared).
// A fault keeps the four bytes.
void encode_bit_transfer(Assembler& as, uint8_t opcode) {
    const char*& p = as.stmt.operand_cursor;
    emit_byte(as, 0x11);
    emit_byte(as, opcode);
    const int reg = recognise_register(p);
    uint8_t field = 0;
    if (reg == REG_CC || reg == REG_A || reg == REG_B)
        field = reg == REG_CC ? 0x00 : reg == REG_A ? 0x40 : 0x80;
    else
        report_error(as, msg::illegal_register_name);
    p = skip_register_name(p);
    expect_comma(as);
    const uint8_t memory_bit = read_bit_number(as);
    expect_comma(as);
    const uint8_t register_bit = read_bit_number(as);
    expect_comma(as);
    emit_byte(as, static_cast<uint8_t>(field | memory_bit << 3 | register_bit));

    const ForcedForm forced = read_forced_form(as);
    if (forced == ForcedForm::long_form) refuse_forced_form(as, forced);
    if (!evaluate_expression(as)) report_error(as, msg::instruction_requires_operand_lc);
    const int32_t address = as.eval.last_expr.value;
    const uint8_t page = as.opt.direct_page;
    if (forced == ForcedForm::short_form)
        check_forced_direct(as, address, page);
    else if (!as.eval.expr_unfixed && !is_relocatable_value(as.eval.last_expr) && (address & ~0xFF) != page << 8)
        report_error(as, msg::address_out_of_range);
    emit_reloc_byte(as, low_byte(address));
}

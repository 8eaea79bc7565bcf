// 68HC11 bit manipulation: BSET and BCLR (address, mask) and BRSET and BRCLR (address, mask,
// branch target), on a direct-page address or an offset from X or Y. The operands are separated
// by blanks, since a comma in the first word already makes the address indexed.
#include "asmcore/driver/assembler.h"
#include "asmcore/driver/backend_support.h"
#include "targets/m68hc11/classes.h"

namespace {

bool fits_byte_operand(int32_t v) { return v >= -127 && v <= 255; }

bool is_index_letter(char c) { return c == 'x' || c == 'X' || c == 'y' || c == 'Y'; }

void next_operand(Assembler& as) { as.stmt.operand_cursor = skip_blanks(as.stmt.operand_cursor); }

// The displacement is measured from the end of the instruction, one byte past the displacement
// byte at L.
void encode_bit_target(Assembler& as) {
    if (!evaluate_expression(as)) report_error(as, msg::instruction_requires_operand_lc);
    emit_branch_displacement(as, as.eval.last_expr, static_cast<int64_t>(as.emit.location_counter) + 1);
}

}  // namespace

void encode_bit_instruction(Assembler& as, uint8_t opcode, int8_t class_code, IndexRegister indexed) {
    if (indexed == IndexRegister::none) {
        opcode = static_cast<uint8_t>(opcode - (class_code == CL_BIT_SET ? 0x08 : 0x0C));
    } else if (indexed == IndexRegister::y) {
        add_cycles(as, 2);
        emit_byte(as, 0x18);
    } else {
        add_cycles(as, 1);
    }
    emit_byte(as, opcode);

    const char*& p = as.stmt.operand_cursor;
    const bool bare_index = indexed != IndexRegister::none && *p == ',' && is_index_letter(p[1]);
    if (bare_index) {
        // ,X and ,Y: offset 0.
        as.eval.last_expr = ExprValue{};
        as.eval.expr_unfixed = false;
    } else if (!evaluate_expression(as)) {
        report_error(as, msg::instruction_requires_operand_lc);
    }
    const int32_t address = as.eval.last_expr.value;
    const bool register_alone = (as.eval.last_expr.flags & (SYM_REG_X | SYM_REG_Y)) != 0;
    if (!fits_byte_operand(address)) report_error(as, msg::address_out_of_range);
    emit_reloc_byte(as, low_byte(address));
    if (indexed == IndexRegister::none) {
        if (address > 0xFF) report_error(as, msg::unknown_addressing_mode);
    } else if (!register_alone) {
        // The comma and the register letter, whatever they are: in BSET $10,$80 the mask is 80.
        for (int i = 0; i < 2 && !is_line_end(*p); ++i) ++p;
    }

    next_operand(as);
    if (!evaluate_expression(as)) report_error(as, msg::instruction_requires_operand_lc);
    const int32_t mask = as.eval.last_expr.value;
    if (!fits_byte_operand(mask)) report_error(as, msg::mask_truncated);
    emit_reloc_byte(as, low_byte(mask));
    if (class_code == CL_BIT_SET) return;

    next_operand(as);
    encode_bit_target(as);
}

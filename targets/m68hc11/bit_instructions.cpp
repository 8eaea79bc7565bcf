// 68HC11 bit manipulation: BSET and BCLR (address, mask) and BRSET and BRCLR (address, mask,
// branch target), on a direct-page address or an offset from X or Y. The operands are separated
// by blanks or by commas (BSET 0,X,#$01); the first is indexed only when ,X or ,Y follows its
// offset (or it is the register name alone), so BCLR $10,$01 is direct with mask $01. The '#'
// before a mask is optional.
#include "asmcore/driver/assembler.h"
#include "asmcore/driver/backend_support.h"
#include "targets/m68hc11/classes.h"

namespace {

enum class IndexRegister { none, x, y };

bool fits_byte_operand(int32_t v) { return v >= -127 && v <= 255; }

IndexRegister index_register_named(char c) {
    if (c == 'x' || c == 'X') return IndexRegister::x;
    if (c == 'y' || c == 'Y') return IndexRegister::y;
    return IndexRegister::none;
}

// Reads the address operand into last_expr; returns the index register it names, if any, and
// leaves the cursor after it.
IndexRegister read_address_operand(Assembler& as) {
    const char*& p = as.stmt.operand_cursor;
    if (p[0] == ',' && index_register_named(p[1]) != IndexRegister::none) {
        // ,X and ,Y: offset 0.
        const IndexRegister reg = index_register_named(p[1]);
        as.eval.last_expr = ExprValue{};
        as.eval.expr_unfixed = false;
        p += 2;
        return reg;
    }
    if (!evaluate_expression(as)) report_error(as, msg::instruction_requires_operand_lc);
    const uint32_t flags = as.eval.last_expr.flags;
    if (flags & SYM_REG_X) return IndexRegister::x;  // the register name alone
    if (flags & SYM_REG_Y) return IndexRegister::y;
    if (!at_index_register_suffix(p)) return IndexRegister::none;
    const IndexRegister reg = index_register_named(p[1]);
    p += 2;
    return reg;
}

// The displacement is measured from the end of the instruction, one byte past the displacement
// byte at L.
void encode_bit_target(Assembler& as) {
    if (!evaluate_expression(as)) report_error(as, msg::instruction_requires_operand_lc);
    emit_branch_displacement(as, as.eval.last_expr, static_cast<int64_t>(as.emit.location_counter) + 1);
}

}  // namespace

void encode_bit_instruction(Assembler& as, uint8_t opcode, int8_t class_code) {
    // Direct is the short form, the only one besides indexed: '<' may ask for it, '>' not.
    const ForcedForm forced = read_forced_form(as);
    if (forced == ForcedForm::long_form) refuse_forced_form(as, forced);
    const IndexRegister indexed = read_address_operand(as);
    const ExprValue address = as.eval.last_expr;

    if (indexed == IndexRegister::none) {
        opcode = static_cast<uint8_t>(opcode - (class_code == CL_BIT_SET ? 0x08 : 0x0C));
    } else if (indexed == IndexRegister::y) {
        add_cycles(as, 2);
        emit_byte(as, 0x18);
    } else {
        add_cycles(as, 1);
    }
    emit_byte(as, opcode);

    if (!fits_byte_operand(address.value)) report_error(as, msg::address_out_of_range);
    if (indexed == IndexRegister::none) {
        if (forced == ForcedForm::short_form)
            check_forced_direct(as, address.value, 0);
        else if (address.value > 0xFF)
            report_error(as, msg::unknown_addressing_mode);
    }
    as.eval.last_expr = address;
    emit_reloc_byte(as, low_byte(address.value));

    step_operand_separator(as);
    if (!evaluate_expression(as)) report_error(as, msg::instruction_requires_operand_lc);
    const int32_t mask = as.eval.last_expr.value;
    check_byte_value(as, true, msg::mask_truncated, mask, -127);
    emit_reloc_byte(as, low_byte(mask));
    if (class_code == CL_BIT_SET) return;

    step_operand_separator(as);
    encode_bit_target(as);
}

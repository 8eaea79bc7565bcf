// 6809 relative branches: the short branches (8-bit displacement) and the long branches
// (16-bit, with or without the 0x10 prebyte), including targets left to the linker, and under
// OPT autobranch the choice between the two by the reach of the target.
#include "asmcore/driver/assembler.h"
#include "asmcore/driver/backend_support.h"
#include "targets/m6809/classes.h"

namespace {

constexpr uint8_t BRA = 0x20, BRN = 0x21, BSR = 0x8D, LBRA = 0x16, LBSR = 0x17;

// OPT autobranch: BRA, BSR and Bcc become LBRA, LBSR and LBcc when the target is out of their
// reach, and the long branches written become short ones when it is within it. An external
// target keeps the long form: only the linker knows the distance. The cycles are those of the
// form assembled (the long conditional branch counted as taken).
void encode_sized_branch(Assembler& as, uint8_t opcode, int8_t class_code) {
    const int32_t address = as.emit.location_counter;
    refuse_any_forced_form(as);
    if (!evaluate_expression(as)) report_error(as, msg::instruction_requires_operand_lc);
    ExprValue& target = as.eval.last_expr;
    const bool written_long = class_code != CL_BRANCH;
    // The short opcode: BRA, BSR or the Bcc of the same condition.
    uint8_t short_opcode = opcode;
    if (class_code == CL_LONG_BRANCH) short_opcode = opcode == LBRA ? BRA : BSR;
    const int64_t displacement = static_cast<int64_t>(target.value) - (address + 2);
    const bool reaches = !(target.flags & SYM_EXTERNAL) && displacement >= -128 && displacement <= 127;
    const bool as_long = relaxed_form(as, reaches ? 0 : 1, written_long ? 1 : 0) != 0;
    int& cycles = as.stmt.line_cycles;
    if (!as_long) {
        emit_byte(as, short_opcode);
        emit_branch_displacement(as, target, address + 2);
        if (as.opt.opt_cycles) cycles = short_opcode == BSR ? 7 : 3;
        return;
    }
    int32_t end = address + 3;
    if (short_opcode == BRA || short_opcode == BSR) {
        emit_byte(as, short_opcode == BRA ? LBRA : LBSR);
        if (as.opt.opt_cycles) cycles = short_opcode == BRA ? 5 : 9;
    } else {
        end = address + 4;
        emit_byte(as, 0x10);
        emit_byte(as, short_opcode);
        if (as.opt.opt_cycles) cycles = short_opcode == BRN ? 5 : 6;
    }
    emit_pc_relative_word(as, target, end);
}

}  // namespace

void encode_branch(Assembler& as, uint8_t opcode, int8_t class_code) {
    if (as.opt.auto_branch) {
        encode_sized_branch(as, opcode, class_code);
        return;
    }
    if (class_code == CL_BRANCH) {
        encode_short_branch(as, opcode);
        return;
    }
    const int32_t address = as.emit.location_counter;
    refuse_any_forced_form(as);
    if (!evaluate_expression(as)) report_error(as, msg::instruction_requires_operand_lc);
    ExprValue& target = as.eval.last_expr;

    int32_t end = address + 3;
    if (class_code == CL_LONG_BRANCH_10) {
        end = address + 4;
        emit_byte(as, 0x10);
    }
    emit_byte(as, opcode);
    emit_pc_relative_word(as, target, end);
}

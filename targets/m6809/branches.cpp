// 6809 relative branches: the short branches (8-bit displacement) and the long branches
// (16-bit, with or without the 0x10 prebyte), including targets left to the linker.
#include "asmcore/driver/assembler.h"
#include "asmcore/driver/backend_support.h"
#include "targets/m6809/classes.h"

void encode_branch(Assembler& as, uint8_t opcode, int8_t class_code) {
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

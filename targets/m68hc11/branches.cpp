// 68HC11 relative branches: the 8-bit displacement of the branch rows, including targets left to
// the linker.
#include "asmcore/driver/assembler.h"
#include "targets/m68hc11/classes.h"

void encode_branch(Assembler& as, uint8_t opcode) {
    const int32_t address = as.emit.location_counter;
    if (!evaluate_expression(as)) report_error(as, msg::instruction_requires_operand_lc);
    ExprValue& target = as.eval.last_expr;
    // In 64 bits: any 32-bit target minus the address stays representable.
    const int64_t displacement = static_cast<int64_t>(target.value) - (address + 2);
    emit_byte(as, opcode);
    // The range is only known once every label has its final value; pass 1 emits the same two
    // bytes either way.
    if ((displacement < -128 || displacement > 127) && as.run.pass == 2) {
        report_error(as, msg::branch_out_of_range);
        emit_byte(as, 0xFE);  // a branch to itself
        return;
    }
    if (target.flags & SYM_EXTERNAL) {
        target.flags |= EXPR_PC_RELATIVE;
        emit_reloc_byte(as, low_byte(target.value));
        return;
    }
    emit_byte(as, static_cast<uint8_t>(displacement & 0xFF));
}

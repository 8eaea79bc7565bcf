// 68HC11 relative branches: the 8-bit displacement of the branch rows, including targets left to
// the linker.
#include "asmcore/driver/assembler.h"
#include "asmcore/driver/backend_support.h"
#include "targets/m68hc11/classes.h"

void encode_branch(Assembler& as, uint8_t opcode) {
    const int64_t address = as.emit.location_counter;
    if (!evaluate_expression(as)) report_error(as, msg::instruction_requires_operand_lc);
    emit_byte(as, opcode);
    emit_branch_displacement(as, as.eval.last_expr, address + 2);
}

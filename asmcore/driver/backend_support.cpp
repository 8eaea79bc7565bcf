// Operand logic shared by the CPU back-ends.
#include "asmcore/driver/backend_support.h"

#include "asmcore/driver/assembler.h"

void emit_branch_displacement(Assembler& as, ExprValue& target, int64_t end_address) {
    if (target.flags & SYM_EXTERNAL) {
        target.flags |= EXPR_PC_RELATIVE;
        emit_reloc_byte(as, low_byte(target.value));
        return;
    }
    // In 64 bits: any 32-bit target minus the address stays representable. The range is only
    // known once every label has its final value; pass 1 emits the same byte either way.
    int64_t displacement = static_cast<int64_t>(target.value) - end_address;
    if ((displacement < -128 || displacement > 127) && as.run.pass == 2) {
        report_error(as, msg::branch_out_of_range);
        displacement = as.stmt.line_address - end_address;
    }
    emit_byte(as, static_cast<uint8_t>(displacement & 0xFF));
}

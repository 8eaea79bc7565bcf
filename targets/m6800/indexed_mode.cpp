// 6800 indexed addressing: an unsigned 8-bit offset from X, written n,X or ,X, or X alone.
#include "asmcore/driver/assembler.h"
#include "asmcore/driver/backend_support.h"
#include "targets/m6800/classes.h"

namespace m6800 {

namespace {

bool at_comma_x(const char* p) { return p[0] == ',' && (p[1] == 'x' || p[1] == 'X'); }

}  // namespace

void encode_indexed(Assembler& as, uint8_t opcode) {
    emit_byte(as, opcode);
    encode_index_offset(as);
}

void encode_index_offset(Assembler& as) {
    const char*& p = as.stmt.operand_cursor;
    // The only offset is 8 bits wide: '<' asks for it, '>' for a 16-bit one the CPU lacks.
    if (const ForcedForm forced = read_forced_form(as); forced == ForcedForm::long_form) refuse_forced_form(as, forced);
    // ,X is offset 0 without a message.
    if (!evaluate_expression(as) && !at_comma_x(p)) report_error(as, msg::instruction_requires_operand_lc);
    const int32_t offset = as.eval.last_expr.value;
    if (offset < -128 || offset > 255)
        report_warning_detail(as, msg::value_truncated, msg::detail_value_range, static_cast<long long>(offset), -128LL, 255LL);
    emit_reloc_byte(as, low_byte(offset));
    // The register name alone (LDAA X) is offset 0.
    if (as.eval.last_expr.flags & SYM_REG_X) return;
    if (at_comma_x(p)) {
        p += 2;
        return;
    }
    report_error(as, msg::indexed_instruction_syntax);
}

}  // namespace m6800

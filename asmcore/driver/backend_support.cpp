// Operand logic shared by the CPU back-ends.
#include "asmcore/driver/backend_support.h"

#include "asmcore/driver/assembler.h"

namespace {

constexpr uint32_t IN_BLOCK_BITS = SYM_IN_COMM | SYM_IN_UNCOMM;

// Whether a target that is not external may be measured from the instruction: it must lie in the
// section and the block (or outside any block) where the instruction lies, since the linker moves
// each of them on its own. Reports the fault otherwise (pass 2). An undefined target has already
// been reported by the evaluator.
bool target_in_place(Assembler& as, const ExprValue& target) {
    const SectionState& sec = as.sections;
    if (!sec.relocatable_output) return true;
    if (target.symbol && !(target.symbol->flags & SYM_DEFINED)) return true;
    if (target.flags & BLOCK_NAME_BITS) {
        report_error(as, msg::block_name_as_value);
        return false;
    }
    const SymbolEntry* target_block = (target.flags & IN_BLOCK_BITS) ? target.block : nullptr;
    const SymbolEntry* own_block = sec.in_block ? sec.current_block : nullptr;
    if ((target.flags & SECTION_MASK) == (sec.current_section & SECTION_MASK) && target_block == own_block)
        return true;
    report_error(as, msg::pc_relative_other_section);
    return false;
}

}  // namespace

bool is_relocatable_value(const ExprValue& value) { return (value.flags & RELOCATION_ATTRIBUTES) != 0; }

void emit_branch_displacement(Assembler& as, ExprValue& target, int64_t end_address) {
    if (target.flags & SYM_EXTERNAL) {
        target.flags |= EXPR_PC_RELATIVE;
        emit_reloc_byte(as, low_byte(target.value));
        return;
    }
    // In 64 bits: any 32-bit target minus the address stays representable. The range is only
    // known once every label has its final value; pass 1 emits the same byte either way.
    int64_t displacement = static_cast<int64_t>(target.value) - end_address;
    if (as.run.pass == 2) {
        bool faulty = !target_in_place(as, target);
        if (!faulty && (displacement < -128 || displacement > 127)) {
            report_error(as, msg::branch_out_of_range);
            faulty = true;
        }
        if (faulty) displacement = as.stmt.line_address - end_address;
    }
    emit_byte(as, static_cast<uint8_t>(displacement & 0xFF));
}

void emit_pc_relative_word(Assembler& as, ExprValue& target, int64_t end_address) {
    if (target.flags & SYM_EXTERNAL) {
        target.flags |= EXPR_PC_RELATIVE;
        emit_reloc_word(as, static_cast<uint16_t>(target.value));
        return;
    }
    if (as.run.pass == 2) target_in_place(as, target);
    emit_word(as, static_cast<uint16_t>((static_cast<int64_t>(target.value) - end_address) & 0xFFFF));
}

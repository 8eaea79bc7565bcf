// The core directives: ORG, EQU and SET, RMB, END, FAIL and DIRECT.
#include <algorithm>
#include <cstring>

#include "asmcore/driver/assembler.h"

namespace {

// Adds with the wrap of 32-bit two's complement, so a huge RMB cannot overflow the counter.
int32_t wrapping_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The flag bits of a symbol that survive an EQU or SET: external, public and both
// definition marks. Section, block and register bits come from the new value.
constexpr uint32_t EQU_KEPT_FLAGS = SYM_EXTERNAL | SYM_PUBLIC | SYM_DEFINED | SYM_DEFINED_PASS2;

}  // namespace

// ORG always returns to the absolute section (the counter of the section left is kept for
// its next selection) and then sets the counter there. Its line prints no address. A negative
// origin counts down from the top of the address space (ORG -1 is the last address), so that
// code placed there wraps with the same diagnosis as code placed at that address.
void directive_org(Assembler& as) {
    select_section(as, 0, nullptr);
    if (evaluate_expression(as)) {
        int64_t origin = as.eval.last_expr.value;
        const int64_t limit = as.eval.address_limit;
        // An origin is an address: a negative one is outside the address space like one past
        // its top, and is warned of the same way (the evaluator warns of those below -limit).
        if (origin < 0 && origin >= -limit) report_warning(as, msg::value_trucated);
        if (origin < 0 && limit > 0) origin = (origin % limit + limit) % limit;
        as.emit.location_counter = static_cast<int32_t>(origin);
    } else
        report_error(as, msg::label_not_forward);
}

// EQU and SET give the statement's label the operand's value and attributes. The label was
// entered at the location counter before the handler ran; the value is computed afresh in
// each pass, so pass 2 carries the final value. SET marks the name redefinable.
void directive_equ(Assembler& as, bool redefinable) {
    StatementState& st = as.stmt;
    st.show_value = true;
    if (!st.label_field[0]) {
        report_error(as, redefinable ? msg::set_requires_label : msg::equ_requires_label);
        return;
    }
    // A label that could not be entered (illegal name) has no symbol to update; a register
    // or section name keeps its meaning (the redefinition itself is reported at the label).
    SymbolEntry* sym = find_symbol(as, st.label_field);
    if (!sym || (sym->flags & SYM_RESERVED) || is_command_line_name(as, sym)) return;

    const ExprValue& e = as.eval.last_expr;
    if (evaluate_expression(as)) {
        sym->value = e.value;
        st.line_address = e.value;
    } else {
        report_error(as, msg::illegal_forward_reference);
    }
    st.line_section = static_cast<uint16_t>(e.flags & SECTION_MASK);
    sym->flags = (sym->flags & EQU_KEPT_FLAGS) | e.flags | SYM_EQUATE | (redefinable ? SYM_REDEFINABLE : 0);
    // The block link follows the value: a name equated to a block-relative value is relative
    // to that block, wherever the EQU stands; any other value belongs to no block.
    sym->block = (e.flags & (SYM_IN_COMM | SYM_IN_UNCOMM)) ? e.block : nullptr;
}

// RMB reserves space: the counter moves (back, for a negative operand) and the next byte
// starts a new code record at its own address.
void directive_rmb(Assembler& as) {
    as.stmt.show_value = true;
    if (evaluate_expression(as))
        as.emit.location_counter = wrapping_add(as.emit.location_counter, as.eval.last_expr.value);
    else
        report_error(as, msg::undefined_operand_pass1);
    flush_code_record(as);
}

// END stops the reading of this pass; its operand, when given, is the transfer address of
// the end record. Without one the start fields keep what they held.
void directive_end(Assembler& as) {
    as.input.end_seen = true;
    if (!evaluate_expression(as)) return;
    const ExprValue& e = as.eval.last_expr;
    DirectiveState& d = as.directives;
    d.start_address = e.value;
    d.start_given = true;
    d.start_flags = e.flags;
    d.start_block = e.block;
    check_start_block(as);
}

// FAIL reports the rest of the operand field, comment included, as an error text.
void directive_fail(Assembler& as) {
    const char* text = as.stmt.operand_cursor;
    as.stmt.operand_cursor = text + std::strlen(text);
    report_error(as, text);
}

// DIRECT is the SETDP of the instruction table, on a CPU whose table has one.
void directive_direct(Assembler& as) {
    const std::span<const OpcodeEntry> table = as.backend->primary_table;
    auto row = std::lower_bound(table.begin(), table.end(), std::string_view("setdp"),
                                [](const OpcodeEntry& r, std::string_view w) { return r.mnemonic < w; });
    if (row == table.end() || row->mnemonic != "setdp") {
        report_error(as, msg::unrecognized_mnemonic);
        return;
    }
    as.backend->assemble_instruction(as, row->value, row->class_code);
}

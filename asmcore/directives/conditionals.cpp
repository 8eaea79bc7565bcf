// Conditional assembly: IF and its relatives, IFC/IFNC, IFDEF/IFNDEF, ELSE and ENDIF/ENDC over a bit
// stack of at most IF_DEPTH_LIMIT open blocks.
#include <cstdio>
#include <cstring>

#include "asmcore/driver/assembler.h"

namespace {

void update_state(ConditionalState& c) { c.assembling = c.if_mask == 0; }

// Opens a block whose current branch is `condition`. The IF line shows `recorded` in its
// address column. Past the nesting limit no block is opened, so the directive's ENDIF
// closes the enclosing block.
void open_block(Assembler& as, bool condition, int32_t recorded) {
    ConditionalState& c = as.cond;
    if (c.if_depth >= IF_DEPTH_LIMIT) {
        report_error(as, msg::max_if_nesting);
        return;
    }
    SourcePosition& opener = c.opened[static_cast<std::size_t>(c.if_depth)];
    opener = statement_position(as);
    opener.column = as.stmt.opcode_column;
    ++c.if_depth;
    c.if_mask = (c.if_mask << 1) | (condition ? 0u : 1u);
    as.stmt.line_address = recorded;
    as.stmt.line_section = 0;
    as.stmt.show_value = true;
    update_state(c);
}

// Scans one string of IFC/IFNC: every character up to a field end, or also up to a comma.
const char* string_end(const char* p, bool stop_at_comma) {
    while (!is_field_end(*p) && !(stop_at_comma && *p == ',')) ++p;
    return p;
}

}  // namespace

// IF is true for a non-zero value (an absent one is 0) and shows the value itself; the
// others need a term and show 1 or 0. Values are signed. The condition is evaluated in the
// skipping state too, so its messages appear there as well.
void directive_if(Assembler& as, uint16_t handler_number) {
    bool present = evaluate_expression(as);
    int32_t v = as.eval.last_expr.value;
    if (handler_number == handler::if_) {
        open_block(as, v != 0, v);
        return;
    }
    bool condition = false;
    switch (handler_number) {
    case handler::ifeq: condition = v == 0; break;
    case handler::ifne: condition = v != 0; break;
    case handler::ifgt: condition = v > 0; break;
    case handler::ifge: condition = v >= 0; break;
    case handler::iflt: condition = v < 0; break;
    case handler::ifle: condition = v <= 0; break;
    default: break;
    }
    condition = condition && present;
    open_block(as, condition, condition ? 1 : 0);
}

// IFC a,b and IFNC a,b compare two strings byte by byte, case and quotes included. The
// strings are compared whole, whatever their length. Without the comma the strings count
// as different.
void directive_ifc(Assembler& as, bool equal_wanted) {
    const char*& p = as.stmt.operand_cursor;
    const char* first = p;
    const char* first_end = string_end(first, true);
    bool well_formed = *first_end == ',';
    if (!well_formed) report_error(as, msg::ifc_syntax);
    const char* second = *first_end ? first_end + 1 : first_end;
    const char* second_end = string_end(second, false);
    p = second_end;

    std::size_t first_length = static_cast<std::size_t>(first_end - first);
    bool equal = well_formed && first_length == static_cast<std::size_t>(second_end - second) &&
                 std::memcmp(first, second, first_length) == 0;
    bool condition = equal == equal_wanted;
    open_block(as, condition, condition ? 1 : 0);
}

// IFDEF name and IFNDEF name: whether the name is defined before this line in this pass (a
// symbol or a macro), so that both passes take the same branch. A name defined only further on
// counts as undefined; IFDEF warns of it (IFNDEF does not: its block usually gives the default).
void directive_ifdef(Assembler& as, bool defined_wanted) {
    const char*& p = as.stmt.operand_cursor;
    ScannedName name;
    const char* start = p;
    bool defined = false;
    if (!scan_symbol_name(p, name.text)) {
        report_error(as, msg::illegal_symbol_name);
    } else {
        name.length = std::strlen(name.text);
        if (*p == '@' && !as.opt.strict) {
            name.length = local_label_key(as, std::string_view(start, static_cast<std::size_t>(p - start)), name.text);
            ++p;
        }
        if (const SymbolEntry* sym = find_symbol(as, std::string_view(name.text, name.length))) {
            const uint32_t this_pass = as.run.pass == 1 ? SYM_DEFINED : SYM_DEFINED_PASS2;
            if (sym->flags & SYM_MACRO)
                defined = sym->def_line != 0 && sym->def_line < as.input.line_number;
            else
                defined = (sym->flags & this_pass) != 0;
            if (!defined && defined_wanted && (sym->flags & SYM_DEFINED)) {
                char text[SYMBOL_LENGTH + 64];
                std::snprintf(text, sizeof text, "%s: %s", msg::defined_further_on, sym->name);
                report_warning(as, text);
            }
        }
    }
    const bool condition = defined == defined_wanted;
    open_block(as, condition, condition ? 1 : 0);
}

// ELSE inverts the innermost block; given twice it brings the first branch back.
void directive_else(Assembler& as) {
    ConditionalState& c = as.cond;
    if (c.if_depth == 0)
        report_error(as, msg::else_without_if);
    else
        c.if_mask ^= 1u;
    update_state(c);
}

void directive_endif(Assembler& as) {
    ConditionalState& c = as.cond;
    if (c.if_depth == 0) {
        report_error(as, msg::endif_without_if);
    } else {
        --c.if_depth;
        c.if_mask >>= 1;
    }
    update_state(c);
}

namespace {

void report_at(Assembler& as, const SourcePosition& position, const char* message) {
    as.diag.position_override = &position;
    report_error(as, message);
    as.diag.position_override = nullptr;
}

}  // namespace

void report_open_blocks(Assembler& as) {
    const ConditionalState& c = as.cond;
    for (int i = 0; i < c.if_depth; ++i) report_at(as, c.opened[static_cast<std::size_t>(i)], msg::if_without_endif);
    if (as.macros.defining_macro) report_at(as, as.macros.definition_opened, msg::macro_without_endm);
}

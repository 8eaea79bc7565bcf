// Sections and their location counters, COMM and UNCOMM blocks, XREF and XDEF, and the module
// name and identification directives (NAME/NAM, IDNT).
#include <cstring>
#include <new>

#include "asmcore/driver/assembler.h"
#include "asmcore/output/ro_records.h"

namespace {

constexpr uint32_t IN_BLOCK_BITS = SYM_IN_COMM | SYM_IN_UNCOMM;
constexpr std::size_t NAME_STORAGE = 256;  // module name and identification text

// The character under the cursor ends an item; a "," asks for the next one. The cursor never
// moves past the end of the operand text.
bool step_over_separator(const char*& cursor) {
    char c = *cursor;
    if (c != '\0') ++cursor;
    return c == ',';
}

// Reserves the storage of a name or identification text once; running out of memory is fatal.
void reserve_text(Assembler& as, std::string& text, const char* message) {
    try {
        text.reserve(NAME_STORAGE);
    } catch (const std::bad_alloc&) {
        fatal_error(as, message);
    }
}

}  // namespace

// The pending record belongs to the old place, so it is written before the switch; the second
// flush only starts the empty record at the new counter.
void select_section(Assembler& as, int number, SymbolEntry* block) {
    SectionState& sec = as.sections;
    flush_code_record(as);
    sec.block_is_uncomm = false;
    if (sec.in_block) {
        sec.in_block = false;
        if (sec.current_block) sec.current_block->value = as.emit.location_counter;
        sec.current_block = nullptr;
    } else {
        sec.section_counters[sec.current_section & SECTION_MASK] = as.emit.location_counter;
    }
    if (block) {
        sec.in_block = true;
        sec.current_block = block;
        sec.current_section = static_cast<uint16_t>(block->flags & SECTION_MASK);
        as.emit.location_counter = block->value;
    } else {
        // Callers pass 0 to 15; the mask keeps any other value inside the 16 counters.
        sec.current_section = static_cast<uint16_t>(number & SECTION_MASK);
        as.emit.location_counter = sec.section_counters[sec.current_section];
    }
    as.stmt.line_address = as.emit.location_counter;
    as.stmt.line_section = sec.current_section;
    flush_code_record(as);
}

void directive_select_section(Assembler& as, int number) {
    select_section(as, number, nullptr);
    as.sections.relocatable_output = true;
}

void directive_section(Assembler& as) {
    as.sections.relocatable_output = true;
    if (!evaluate_expression(as)) {
        report_error(as, msg::instruction_requires_operand_lc);
        return;
    }
    int32_t number = as.eval.last_expr.value;
    if (number < 0 || number >= SECTION_COUNT) {
        report_error(as, msg::section_out_of_range);
        return;
    }
    select_section(as, number, nullptr);
}

// COMM and UNCOMM: the label names the block, the operand gives its section. A block met
// again continues where it stopped; in pass 2 its first opening starts it again at 0.
void directive_comm(Assembler& as, bool uncomm) {
    SectionState& sec = as.sections;
    sec.relocatable_output = true;
    const char* label = as.stmt.label_field;
    if (!is_symbol_start(label[0])) {
        report_error(as, uncomm ? msg::uncomm_must_have_label : msg::comm_must_have_label);
        return;
    }
    if (!evaluate_expression(as)) {
        report_error(as, msg::illegal_section_request);
        return;
    }
    SymbolEntry* block = find_symbol(as, label);
    if (!block) {
        report_error(as, msg::illegal_section_request);
        return;
    }
    uint32_t section = static_cast<uint32_t>(as.eval.last_expr.value) & SECTION_MASK;
    uint32_t block_bit = uncomm ? SYM_UNCOMM_BLOCK : SYM_COMM_BLOCK;
    block->flags &= ~IN_BLOCK_BITS;
    if (block->flags & block_bit) {
        if (section != (block->flags & SECTION_MASK)) {
            report_error(as, msg::section_cannot_be_redefined);
            return;
        }
        if (as.run.pass == 2 && !(block->flags & SYM_BLOCK_RESTARTED)) {
            block->flags |= SYM_BLOCK_RESTARTED;
            block->value = 0;
        }
    } else {
        block->flags = (block->flags & ~SECTION_MASK) | section | SYM_REDEFINABLE | block_bit;
        block->value = 0;
    }
    select_section(as, static_cast<int>(block->flags & SECTION_MASK), block);
    if (uncomm) sec.block_is_uncomm = true;
}

// XREF name,section:name,... declares names defined by other modules.
void directive_xref(Assembler& as) {
    as.sections.relocatable_output = true;
    const char*& cursor = as.stmt.operand_cursor;
    do {
        cursor = skip_blanks(cursor);
        const char* item = cursor;
        evaluate_expression(as);
        uint32_t section = 0;
        const char* name_start = item;
        char name[SYMBOL_LENGTH + 1];
        if (*cursor == ':') {
            section = static_cast<uint32_t>(as.eval.last_expr.value) & SECTION_MASK;
            ++cursor;
            if (!scan_symbol_name(cursor, name)) {
                report_error(as, msg::xref_requires_label_lc);
                continue;
            }
        } else if (!scan_symbol_name(name_start, name)) {
            report_error(as, msg::xref_requires_label);
            continue;
        }
        define_symbol(as, name, 0, section | SYM_EXTERNAL | SYM_DEFINED, as.input.line_number);
    } while (step_over_separator(cursor));
}

// XDEF name,... offers names of this module to others.
void directive_xdef(Assembler& as) {
    as.sections.relocatable_output = true;
    const char*& cursor = as.stmt.operand_cursor;
    do {
        cursor = skip_blanks(cursor);
        const char* item = cursor;
        char name[SYMBOL_LENGTH + 1];
        if (!is_symbol_start(*item)) {
            report_error(as, msg::xdef_requires_label);
            continue;
        }
        evaluate_expression(as);
        scan_symbol_name(item, name);
        SymbolEntry* sym = find_symbol(as, name);
        if (!sym || (sym->flags & SYM_RESERVED)) {
            report_error(as, msg::reserved_word);
            continue;
        }
        sym->flags |= SYM_PUBLIC;
        // A block-relative value that lost its block (an EQU outside the block) cannot be
        // described to the linker.
        if ((sym->flags & IN_BLOCK_BITS) && !sym->block) report_error(as, msg::block_value_without_block);
    } while (step_over_separator(cursor));
}

// NAME and NAM: the first one of the assembly names the module.
void directive_name(Assembler& as) {
    SectionState& sec = as.sections;
    const char*& cursor = as.stmt.operand_cursor;
    if (*cursor == '\0') {
        report_error(as, msg::instruction_requires_operand);
        return;
    }
    const char* start = cursor;
    while (!is_field_end(*cursor)) ++cursor;
    if (sec.has_module_name) return;
    reserve_text(as, sec.module_name, msg::heap_full_name);
    sec.module_name.assign(start, static_cast<std::size_t>(cursor - start));
    sec.has_module_name = true;
}

// IDNT: the whole operand text identifies the module; each IDNT writes its own record.
void directive_idnt(Assembler& as) {
    SectionState& sec = as.sections;
    sec.relocatable_output = true;
    const char*& cursor = as.stmt.operand_cursor;
    if (*cursor == '\0') {
        report_error(as, msg::instruction_requires_operand);
        return;
    }
    if (!sec.has_ident) reserve_text(as, sec.ident_text, msg::heap_full_ident);
    sec.ident_text.assign(cursor);
    sec.has_ident = true;
    cursor += sec.ident_text.size();
    flush_code_record(as);
    write_text_record(as, ro::TYPE_TEXT, ro::TEXT_IDENT, sec.ident_text);
}

void check_start_block(Assembler& as) {
    const DirectiveState& d = as.directives;
    if (d.start_given && (d.start_flags & IN_BLOCK_BITS) && !d.start_block)
        report_error(as, msg::block_value_without_block);
}

// OPT relax, the driver's side: the instructions and directives of a round that read forward
// references, and the check at the end of a round that spares the round that would only confirm.
#include <cstring>

#include "asmcore/driver/assembler.h"

void note_sized_statement(Assembler& as, std::size_t ordinal) {
    RelaxState& relax = as.relax;
    if (as.run.pass != 1 || relax.checking || relax.hazard) return;
    if (relax.statements.size() >= RELAX_CHECKED_STATEMENTS) {
        relax.hazard = true;
        relax.statements = {};
        relax.texts = {};
        return;
    }
    const StatementState& st = as.stmt;
    const SectionState& sec = as.sections;
    SizedStatement s;
    const std::string_view text(as.input.source_line, as.input.source_length);
    s.text_begin = static_cast<uint32_t>(relax.texts.size());
    s.text_length = static_cast<uint32_t>(text.size());
    s.ordinal = ordinal;
    if (relax.estimates && as.eval.forward_terms == 1) {
        // Not defined yet in this round: the entry still holds the last round's value.
        const SymbolEntry* sym = as.eval.forward_symbol;
        s.estimated = sym;
        s.estimate_value = sym->value;
        s.estimate_flags = sym->number < relax.estimate_flags.size() ? relax.estimate_flags[sym->number] : 0;
    }
    s.line_address = st.line_address;
    s.narg = as.symbols.narg_symbol ? as.symbols.narg_symbol->value : 0;
    s.local_scope = as.symbols.local_scope;
    s.line_section = st.line_section;
    s.current_section = sec.current_section;
    s.current_block = sec.current_block;
    s.in_block = sec.in_block;
    s.block_is_uncomm = sec.block_is_uncomm;
    s.direct_page = as.opt.direct_page;
    s.cpu_modes_this_pass = as.opt.cpu_modes_this_pass;
    s.secondary_table_this_pass = as.opt.secondary_table_this_pass;
    s.left_to_right = as.opt.left_to_right;
    s.auto_branch = as.opt.auto_branch;
    s.strict = as.opt.strict;
    s.zero_offset_kept = as.opt.zero_offset_kept;
    s.direct_page_declared = as.opt.direct_page_declared;
    try {
        relax.texts.append(text);
        relax.statements.push_back(s);
    } catch (const std::bad_alloc&) {
        fatal_error(as, msg::heap_full);
    }
}

void note_forward_directive(Assembler& as, uint16_t n) {
    if (as.run.pass != 1) return;
    switch (n) {
    case handler::rmb: case handler::org: case handler::equ: case handler::set: case handler::bsz:
    case handler::fill: case handler::section: case handler::comm: case handler::uncomm:
    case handler::if_: case handler::ifeq: case handler::ifne: case handler::ifgt: case handler::ifge:
    case handler::iflt: case handler::ifle: case handler::ifdef: case handler::ifndef: case handler::rzb:
    case handler::align: case handler::direct:
        as.relax.hazard = true;
        return;
    default:
        return;  // data, listing controls, linkage: the value decides no length
    }
}

bool forms_hold_their_values(Assembler& as) {
    RelaxState& relax = as.relax;
    StatementState& st = as.stmt;
    SectionState& sec = as.sections;
    OptionState& opt = as.opt;
    SymbolEntry* narg = as.symbols.narg_symbol;
    // Only the location counter and the byte count move when pass 1 emits; the statement's
    // cycles and code count must not reach the next line listed.
    const int32_t location_counter = as.emit.location_counter;
    const int64_t emitted_bytes = as.emit.emitted_bytes;
    const int line_code_count = as.emit.line_code_count;
    const int line_cycles = st.line_cycles;
    const SectionState sections = sec;
    const OptionState options = opt;
    const int32_t narg_value = narg ? narg->value : 0;
    const int32_t local_scope = as.symbols.local_scope;
    relax.checking = true;
    relax.check_failed = relax.check_grew = false;
    bool same_statements = true;
    // The attributes that decide a form.
    constexpr uint32_t FORM_FLAGS = SECTION_MASK | SYM_EXTERNAL | SYM_IN_COMM | SYM_IN_UNCOMM;
    for (const SizedStatement& s : relax.statements) {
        // An operand whose one forward reference came out as estimated had its final value.
        if (s.estimated && s.estimated->value == s.estimate_value &&
            (s.estimated->flags & FORM_FLAGS) == (s.estimate_flags & FORM_FLAGS))
            continue;
        as.emit.location_counter = s.line_address;
        st.line_address = s.line_address;
        st.line_section = s.line_section;
        sec.current_section = s.current_section;
        sec.current_block = s.current_block;
        sec.in_block = s.in_block;
        sec.block_is_uncomm = s.block_is_uncomm;
        opt.direct_page = s.direct_page;
        opt.cpu_modes_this_pass = s.cpu_modes_this_pass;
        opt.secondary_table_this_pass = s.secondary_table_this_pass;
        opt.left_to_right = s.left_to_right;
        opt.auto_branch = s.auto_branch;
        opt.strict = s.strict;
        opt.zero_offset_kept = s.zero_offset_kept;
        opt.direct_page_declared = s.direct_page_declared;
        opt.relax = true;
        if (narg) narg->value = s.narg;
        as.symbols.local_scope = s.local_scope;
        // The line is cut again into its fields; the operation word must name the same
        // instruction (a macro of that name defined later would not).
        std::memcpy(as.input.source_line, relax.texts.data() + s.text_begin, s.text_length);
        as.input.source_line[s.text_length] = '\0';
        as.input.source_length = s.text_length;
        const OpcodeEntry* row = split_fields(as) ? find_statement_operation(as) : nullptr;
        if (!row || row->class_code == CLASS_DIRECTIVE || row->class_code == CLASS_MACRO) {
            same_statements = false;
            break;
        }
        relax.next = s.ordinal;
        as.backend->assemble_instruction(as, row->value, row->class_code);
        if (relax.next != s.ordinal + 1) same_statements = false;
        // One operand that does not hold its value means another round, which reads the values
        // this one arrived at for every other operand as well.
        if (!same_statements || relax.check_failed) break;
    }
    relax.checking = false;
    as.emit.location_counter = location_counter;
    as.emit.emitted_bytes = emitted_bytes;
    as.emit.line_code_count = line_code_count;
    st.line_cycles = line_cycles;
    sec = sections;
    opt = options;
    if (narg) narg->value = narg_value;
    as.symbols.local_scope = local_scope;
    set_operand_text(st, "");
    as.input.source_line[0] = '\0';
    as.input.source_length = 0;
    return same_statements && !relax.check_failed;
}

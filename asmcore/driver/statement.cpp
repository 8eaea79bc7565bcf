// Cutting a statement into label, operation and operand, and handing it on: label definition,
// operation lookup (macros, instruction tables, directives) and the pass-2 phasing check.
#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "asmcore/driver/assembler.h"

namespace {

constexpr std::size_t PACKED_WORD_LENGTH = 8;

// The bytes of a word of up to 8 characters, first byte highest; 0 for a longer or empty word.
uint64_t pack_word(std::string_view word) {
    if (word.empty() || word.size() > PACKED_WORD_LENGTH) return 0;
    uint64_t key = 0;
    for (char c : word) key = (key << 8) | static_cast<unsigned char>(c);
    return key;
}

std::size_t slot_of(uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 54) & (OperationIndex::SLOTS - 1);
}

void build_index(OperationIndex& index, std::span<const OpcodeEntry> table) {
    index.table = table;
    index.packed = table.size() < OperationIndex::SLOTS / 2;
    for (const OpcodeEntry& row : table)
        if (pack_word(row.mnemonic) == 0) index.long_words = true;
    if (!index.packed) return;
    for (const OpcodeEntry& row : table) {
        uint64_t key = pack_word(row.mnemonic);
        if (key == 0) continue;
        std::size_t i = slot_of(key);
        while (index.slots[i].row) i = (i + 1) & (OperationIndex::SLOTS - 1);
        index.slots[i] = OperationIndex::Slot{key, &row};
    }
}

// Binary search of the sorted table, through the hash index for a word that fits a key.
const OpcodeEntry* search_table(const OperationIndex& index, std::string_view word, uint64_t key) {
    if (index.packed && (key != 0 || !index.long_words)) {
        if (key == 0) return nullptr;
        for (std::size_t i = slot_of(key);; i = (i + 1) & (OperationIndex::SLOTS - 1)) {
            const OperationIndex::Slot& slot = index.slots[i];
            if (!slot.row) return nullptr;
            if (slot.key == key) return slot.row;
        }
    }
    auto it = std::lower_bound(index.table.begin(), index.table.end(), word,
                               [](const OpcodeEntry& row, std::string_view w) { return row.mnemonic < w; });
    if (it != index.table.end() && it->mnemonic == word) return &*it;
    return nullptr;
}

// The bytes of a word of up to 8 characters as written, first byte highest; 0 for a longer or
// empty word.
uint64_t word_as_written(const char* word) {
    uint64_t key = 0;
    std::size_t n = 0;
    for (; n < PACKED_WORD_LENGTH && word[n]; ++n) key = (key << 8) | static_cast<unsigned char>(word[n]);
    return word[n] ? 0 : key;
}

bool is_added_directive(const OpcodeEntry& row) {
    return row.class_code == CLASS_DIRECTIVE && row.value >= handler::first_added;
}

std::array<RecentOperations::Slot, 2>& recent_set(RunState& run, uint64_t word) {
    return run.recent_operations.sets[slot_of(word) & (RecentOperations::SETS - 1)];
}

// The tables beside the primary one that lookups search now.
uint8_t enabled_tables(const OptionState& o) {
    return static_cast<uint8_t>((o.secondary_table_enabled ? CPU_MODE_SECONDARY : 0) | (o.cpu_modes & CPU_MODE_TERTIARY));
}

const OpcodeEntry* macro_named(Assembler& as, const char* word) {
    SymbolEntry* sym = find_symbol(as, word);
    return (sym && (sym->flags & SYM_MACRO)) ? &macro_row : nullptr;
}

// The operation a word names: the instruction tables, the directives and the macros, in the
// order OPT macro-first sets. Kept out of line, so that its word buffer does not weigh on the
// lookups the recent words answer.
[[gnu::noinline]] const OpcodeEntry* look_up_operation(Assembler& as, const char* word) {
    // One walk lowers the word and packs its key as pack_word would.
    char lower[STATEMENT_BUFFER_SIZE + 1];
    std::size_t n = 0;
    uint64_t key = 0;
    for (; word[n] && n < STATEMENT_BUFFER_SIZE; ++n) {
        lower[n] = to_lower(word[n]);
        key = (key << 8) | static_cast<unsigned char>(lower[n]);
    }
    lower[n] = '\0';
    if (n > PACKED_WORD_LENGTH) key = 0;
    std::string_view lowered(lower, n);

    RunState& run = as.run;
    if (!run.operation_index_ready) {
        build_index(run.primary_index, as.backend->primary_table);
        build_index(run.secondary_index, as.backend->secondary_table);
        build_index(run.tertiary_index, as.backend->tertiary_table);
        build_index(run.directive_index, directive_table);
        run.operation_index_ready = true;
    }
    if (as.opt.opt_macro_first)
        if (const OpcodeEntry* row = macro_named(as, word)) return row;
    if (const OpcodeEntry* row = search_table(run.primary_index, lowered, key)) return row;
    if (as.opt.secondary_table_enabled)
        if (const OpcodeEntry* row = search_table(run.secondary_index, lowered, key)) return row;
    if (as.opt.cpu_modes & CPU_MODE_TERTIARY)
        if (const OpcodeEntry* row = search_table(run.tertiary_index, lowered, key)) return row;
    if (const OpcodeEntry* row = search_table(run.directive_index, lowered, key)) {
        // The directives of the neighbouring assemblers give way to a macro of their name.
        if (!is_added_directive(*row)) return row;
        if (as.opt.strict) return as.opt.opt_macro_first ? nullptr : macro_named(as, word);
        if (const OpcodeEntry* macro = macro_named(as, word)) return macro;
        return row;
    }
    if (!as.opt.opt_macro_first)
        if (const OpcodeEntry* row = macro_named(as, word)) return row;
    // .FCB and the like: a directive with a leading '.', when no macro has the dotted name.
    if (lowered.size() > 1 && lowered[0] == '.' && !as.opt.strict) {
        const std::string_view undotted = lowered.substr(1);
        return search_table(run.directive_index, undotted, pack_word(undotted));
    }
    return nullptr;
}

// A word not among the recent words: looked up, and kept among them. A dotted word or an added
// directive may be taken by a macro defined later, or by OPT strict: such rows are looked up
// each time. Out of line, so that the recent words are found at little cost.
[[gnu::noinline]] const OpcodeEntry* look_up_and_keep(Assembler& as, const char* word, uint64_t as_written,
                                                      uint8_t tables) {
    const OpcodeEntry* row = look_up_operation(as, word);
    if (as_written && row && row != &macro_row && word[0] != '.' && !is_added_directive(*row)) {
        std::array<RecentOperations::Slot, 2>& set = recent_set(as.run, as_written);
        set[1] = set[0];
        set[0] = {as_written, row, tables};
    }
    return row;
}

// The row of the tables a word names, through the recent words first (as_written is the word's
// key as word_as_written gives it). A word the tables lack is looked up as a macro each time,
// and with OPT macro-first (a macro defined later may take any word) the recent words are not
// used at all.
const OpcodeEntry* find_operation(Assembler& as, const char* word, uint64_t as_written) {
    RunState& run = as.run;
    const uint8_t tables = enabled_tables(as.opt);
    if (as.opt.opt_macro_first) as_written = 0;
    auto found_in = [&](const RecentOperations::Slot& slot) {
        return slot.word == as_written && slot.tables_enabled == tables;
    };
    if (as_written) {
        std::array<RecentOperations::Slot, 2>& set = recent_set(run, as_written);
        if (found_in(set[0])) return set[0].row;
        if (found_in(set[1])) {
            std::swap(set[0], set[1]);
            return set[0].row;
        }
    }
    return look_up_and_keep(as, word, as_written, tables);
}

// A label ending in '@' (unless OPT strict) is local to the span between the ordinary labels
// around it: the field is given the table's name for it. Any other label opens a new span.
void open_label_span(Assembler& as) {
    char* label = as.stmt.label_field;
    const std::size_t n = as.stmt.label_length;
    if (n < 2 || label[n - 1] != '@' || as.opt.strict) {
        as.symbols.local_scope = as.input.line_number;
        return;
    }
    char key[SYMBOL_LENGTH + 1];
    const std::size_t length = local_label_key(as, std::string_view(label, n - 1), key);
    std::memcpy(label, key, length + 1);
    as.stmt.label_length = length;
}

}  // namespace

// Unless OPT strict: a ';' where the label or the operation word would begin starts a comment,
// and one ':' ending the label is not part of its name.
bool split_fields(Assembler& as) {
    const char* const line = as.input.source_line;
    const char* p = line;
    StatementState& st = as.stmt;
    st.opcode_column = st.operand_column = 0;
    st.fault_column = 1;
    // An empty line, a "*" comment line, and unless OPT strict a ";" comment line: one look-up
    // for the three.
    if (has_class(*p, CHAR_LINE_END | CHAR_COMMENT_START)) [[unlikely]]
        if (*p != ';' || !as.opt.strict) return false;
    auto column_at = [line](const char* q) { return is_line_end(*q) ? 0 : static_cast<int>(q - line) + 1; };

    std::size_t n = 0;
    while (!is_field_end(*p)) {
        if (n < SYMBOL_LENGTH) st.label_field[n++] = *p;
        ++p;
    }
    if (n && st.label_field[n - 1] == ':' && n == static_cast<std::size_t>(p - line) && !as.opt.strict) [[unlikely]]
        --n;
    st.label_field[n] = '\0';
    st.label_length = n;

    p = skip_line_blanks(p);
    if (*p == ';' && !as.opt.strict) [[unlikely]] {
        // No operation: the rest of the line is comment, listed in the comment column.
        st.opcode_field[0] = '\0';
        st.opcode_key = 0;
        st.operand_column = column_at(p);
        st.operand_text = st.operand_cursor = p;
        if (st.label_field[0] && !as.opt.label_only_lines) report_error(as, msg::opcode_required);
        return true;
    }
    st.opcode_column = column_at(p);
    n = 0;
    uint64_t key = 0;  // packed as word_as_written packs it, in the walk that copies the word
    for (; !is_field_end(*p); ++p) {
        key = (key << 8) | static_cast<unsigned char>(*p);
        st.opcode_field[n++] = *p;
    }
    st.opcode_field[n] = '\0';
    st.opcode_key = n <= PACKED_WORD_LENGTH ? key : 0;

    p = skip_line_blanks(p);
    st.operand_column = column_at(p);
    st.operand_text = st.operand_cursor = p;  // the line holds no LF or CR: its NUL ends the field

    if (st.label_field[0] && !st.opcode_field[0] && !as.opt.label_only_lines) report_error(as, msg::opcode_required);
    return true;
}

void set_operand_text(StatementState& st, std::string_view text) {
    std::size_t n = std::min(text.size(), STATEMENT_BUFFER_SIZE);
    std::memcpy(st.operand_buffer, text.data(), n);
    st.operand_buffer[n] = '\0';
    st.operand_text = st.operand_cursor = st.operand_buffer;
}

const OpcodeEntry* find_operation(Assembler& as, const char* word) {
    return find_operation(as, word, word_as_written(word));
}

const OpcodeEntry* find_statement_operation(Assembler& as) {
    return find_operation(as, as.stmt.opcode_field, as.stmt.opcode_key);
}

namespace {

// Whether the table holds the (lower-case) word.
bool table_holds(std::span<const OpcodeEntry> table, std::string_view word) {
    auto row = std::lower_bound(table.begin(), table.end(), word,
                                [](const OpcodeEntry& e, std::string_view k) { return e.mnemonic < k; });
    return row != table.end() && row->mnemonic == word;
}

// "Unrecognized Mnemonic", naming the word; a word of a table that a CPU option turns on, met
// while that table is off, names the option's keyword and processor. Kept out of line: the
// statement path stays lean.
[[gnu::cold, gnu::noinline]] void report_unrecognized_mnemonic(Assembler& as) {
    const Backend& b = *as.backend;
    const char* word = as.stmt.opcode_field;
    const int n = static_cast<int>(std::strlen(word));
    char lower[STATEMENT_BUFFER_SIZE + 1];
    for (int i = 0; i <= n; ++i) lower[i] = to_lower(word[i]);
    const std::string_view key(lower, static_cast<std::size_t>(n));
    uint8_t wanted = 0;
    if (!as.opt.secondary_table_enabled && table_holds(b.secondary_table, key))
        wanted = CPU_MODE_SECONDARY;
    else if (!(as.opt.cpu_modes & CPU_MODE_TERTIARY) && table_holds(b.tertiary_table, key))
        wanted = CPU_MODE_TERTIARY;
    for (const CpuOption& option : b.cpu_options) {
        if (!wanted || !(option.modes & wanted) || !option.processor) continue;
        report_error_detail(as, msg::unrecognized_mnemonic, msg::detail_cpu_option, n, word, option.processor,
                            option.keyword);
        return;
    }
    report_error(as, msg::unrecognized_mnemonic, std::string_view(word, static_cast<std::size_t>(n)));
}

}  // namespace

void dispatch_statement(Assembler& as) {
    StatementState& st = as.stmt;
    st.line_address = as.emit.location_counter;
    st.operand_cursor = st.operand_text;

    if (as.macros.defining_macro) {
        capture_line(as);
        return;
    }
    if (!as.cond.assembling) {
        if (!st.opcode_field[0]) return;
        st.fault_column = st.opcode_column;
        const OpcodeEntry* row = find_statement_operation(as);
        if (row && st.operand_column) st.fault_column = st.operand_column;
        if (!row) {
            report_unrecognized_mnemonic(as);
        } else if (row->class_code == CLASS_DIRECTIVE) {
            const uint32_t forward_terms = as.relax.forward_terms;
            dispatch_directive(as, row->value);
            if (as.relax.forward_terms != forward_terms) note_forward_directive(as, row->value);
        }
        return;
    }

    if (st.label_field[0]) open_label_span(as);
    if (st.label_field[0] && !(!as.run.command_line_symbols.empty() &&
                               refuse_command_line_name(as, find_symbol(as, st.label_field)))) {
        SectionState& sec = as.sections;
        uint32_t flags = (sec.current_section & SECTION_MASK) | SYM_DEFINED;
        if (sec.in_block) flags |= sec.block_is_uncomm ? SYM_IN_UNCOMM : SYM_IN_COMM;
        if (define_symbol(as, st.label_field, as.emit.location_counter, flags, as.input.line_number) &&
            sec.in_block)
            if (SymbolEntry* sym = find_symbol(as, st.label_field)) sym->block = sec.current_block;
    }
    if (!st.opcode_field[0]) return;

    st.fault_column = st.opcode_column;
    const OpcodeEntry* row = find_statement_operation(as);
    if (row && st.operand_column) st.fault_column = st.operand_column;
    if (!row) {
        report_unrecognized_mnemonic(as);
    } else if (row->class_code == CLASS_DIRECTIVE) {
        const uint32_t forward_terms = as.relax.forward_terms;
        dispatch_directive(as, row->value);
        if (as.relax.forward_terms != forward_terms) note_forward_directive(as, row->value);
    } else if (row->class_code == CLASS_MACRO) {
        expand_macro(as);
    } else {
        if (as.opt.opt_cycles) st.line_cycles = row->cycles;
        as.backend->assemble_instruction(as, row->value, row->class_code);
        if (as.opt.cycle_totals) add_to_cycle_total(as.opt, st.line_cycles);
    }

    if (as.run.pass == 2 && st.label_field[0]) {
        SymbolEntry* sym = find_symbol(as, st.label_field);
        if (!sym || (sym->value != st.line_address && !(sym->flags & SYM_EQUATE))) {
            st.fault_column = 1;
            report_error(as, msg::phasing_error, st.label_field);
        }
    }
}

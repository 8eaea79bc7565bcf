// PLACEHOLDER: a linear symbol table so the skeleton links; replaced by the real one.
#include <algorithm>
#include <cstring>

#include "asmcore/driver/assembler.h"

// Names are matched on their first SYMBOL_LENGTH characters by a walk over the entries. Definition
// searches first, then updates the match or appends a new entry. The ordered list holds pointers
// into the same entries.
SymbolEntry* find_symbol(Assembler& as, std::string_view name) {
    if (name.size() > SYMBOL_LENGTH) name = name.substr(0, SYMBOL_LENGTH);
    for (auto& e : as.symbols.entries)
        if (name == e.name) return &e;
    return nullptr;
}

bool define_symbol(Assembler& as, std::string_view name, int32_t value, uint32_t flags, int32_t line) {
    if (name.empty() || !is_symbol_start(name[0])) {
        report_error(as, msg::illegal_symbol_name);
        return false;
    }
    // A repeated definition replaces the value but only adds flag bits, and def_line keeps the
    // first line.
    if (SymbolEntry* e = find_symbol(as, name)) {
        e->flags |= flags;
        e->value = value;
        return true;
    }
    SymbolEntry& e = as.symbols.entries.emplace_back();
    // Same cut as in find_symbol, so a long name is found again and the copy stays bounded.
    if (name.size() > SYMBOL_LENGTH) name = name.substr(0, SYMBOL_LENGTH);
    std::memcpy(e.name, name.data(), name.size());
    e.value = value;
    e.flags = flags;
    e.def_line = line;
    as.symbols.ordered_valid = false;
    return true;
}

void add_reference(Assembler& as, SymbolEntry& entry) { (void)as, (void)entry; }

void define_predefined_symbols(Assembler& as) {
    const char* sections[] = {"ASCT", "BSCT", "CSCT", "DSCT", "PSCT"};
    // The index becomes the value: ASCT is 0, PSCT is 4.
    for (int i = 0; i < 5; ++i) define_symbol(as, sections[i], i, 0x18C0, 0);
    define_symbol(as, "NARG", 0, 0x8C0, 0);
}

const std::vector<SymbolEntry*>& symbols_in_order(Assembler& as) {
    // Rebuilt on every call, so a reference from an earlier call sees the new contents.
    as.symbols.ordered.clear();
    for (auto& e : as.symbols.entries) as.symbols.ordered.push_back(&e);
    std::sort(as.symbols.ordered.begin(), as.symbols.ordered.end(),
              [](const SymbolEntry* a, const SymbolEntry* b) { return std::strcmp(a->name, b->name) < 0; });
    return as.symbols.ordered;
}


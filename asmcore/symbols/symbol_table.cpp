// The symbol table: definition with the pass-1 and pass-2 redefinition rules, lookup through a
// hash index, references for the cross reference, and the walk in ascending byte order.
#include <algorithm>
#include <cstring>
#include <new>

#include "asmcore/driver/assembler.h"

namespace {

constexpr std::size_t INITIAL_INDEX_SLOTS = 1024;  // a power of two

// A name as the table keeps it: at most 16 characters, ending at the first NUL.
std::string_view significant(std::string_view name) {
    std::size_t n = 0;
    while (n < name.size() && n < SYMBOL_LENGTH && name[n] != '\0') ++n;
    return name.substr(0, n);
}

// FNV-1a over the significant characters.
uint32_t name_hash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

bool same_name(const SymbolEntry& e, std::string_view name) {
    return e.name_length == name.size() && std::memcmp(e.name, name.data(), name.size()) == 0;
}

// The slot holding `name`, or the empty slot where it would go.
SymbolSlot& probe(SymbolState& st, std::string_view name, uint32_t hash) {
    std::size_t mask = st.index.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        SymbolSlot& slot = st.index[i];
        if (!slot.entry) return slot;
        if (slot.hash == hash && same_name(*slot.entry, name)) return slot;
    }
}

void grow_index(SymbolState& st) {
    std::vector<SymbolSlot> old;
    old.swap(st.index);
    st.index.assign(old.empty() ? INITIAL_INDEX_SLOTS : old.size() * 2, SymbolSlot{});
    std::size_t mask = st.index.size() - 1;
    for (const SymbolSlot& s : old) {
        if (!s.entry) continue;
        std::size_t i = s.hash & mask;
        while (st.index[i].entry) i = (i + 1) & mask;
        st.index[i] = s;
    }
}

SymbolEntry* lookup(SymbolState& st, std::string_view name, uint32_t hash) {
    if (st.index.empty()) return nullptr;
    return probe(st, name, hash).entry;
}

// Creates the entry of a name not yet in the table (`name` already cut to its significant part).
SymbolEntry& insert_entry(Assembler& as, std::string_view name, uint32_t hash, int32_t value, uint32_t flags,
                          int32_t line) {
    SymbolState& st = as.symbols;
    try {
        if ((st.entries.size() + 1) * 2 > st.index.size()) grow_index(st);
        SymbolEntry& e = st.entries.emplace_back();
        std::memcpy(e.name, name.data(), name.size());
        e.name_length = static_cast<uint8_t>(name.size());
        e.value = value;
        e.flags = flags;
        e.def_line = line;
        // A symbol created by a reference (or at start-up) starts with that line as its first
        // reference; in pass 2 the same reference then finds it already recorded.
        if (line == 0) e.references.push_back(as.input.line_number);
        probe(st, name, hash) = SymbolSlot{hash, &e};
        return e;
    } catch (const std::bad_alloc&) {
        fatal_error(as, msg::symbol_table_full);
    }
}

}  // namespace

SymbolEntry* find_symbol(Assembler& as, std::string_view name) {
    name = significant(name);
    return lookup(as.symbols, name, name_hash(name));
}

// Pass 1 builds the table; pass 2 makes every definition again, which is how redefinitions
// are found. In pass 2 only SYM_DEFINED_PASS2 and def_line change.
bool define_symbol(Assembler& as, std::string_view name, int32_t value, uint32_t flags, int32_t line) {
    if (name.empty() || !is_symbol_start(name[0])) {
        report_error(as, msg::illegal_symbol_name);
        return false;
    }
    name = significant(name);
    uint32_t hash = name_hash(name);
    SymbolEntry* e = lookup(as.symbols, name, hash);
    if (!e) {
        insert_entry(as, name, hash, value, flags, line);
        return true;
    }
    if (as.run.pass == 2) {
        bool refused = (e->flags & SYM_MULTIPLY_DEFINED) ||
                       ((e->flags & SYM_DEFINED_PASS2) && !(e->flags & SYM_REDEFINABLE));
        e->flags |= SYM_DEFINED_PASS2;
        if (refused) {
            report_error(as, msg::symbol_redefined, name);
            return false;
        }
        e->def_line = line;
        return true;
    }
    if ((e->flags & SYM_DEFINED) && !(e->flags & SYM_REDEFINABLE)) {
        e->flags |= SYM_MULTIPLY_DEFINED;
        return false;
    }
    // A block name met again as a label keeps its section; its directive reopens the block.
    if (e->flags & (SYM_COMM_BLOCK | SYM_UNCOMM_BLOCK)) return true;
    e->flags |= flags;
    if (!(e->flags & SYM_REDEFINABLE)) e->value = value;
    return true;
}

SymbolEntry* reference_symbol(Assembler& as, std::string_view name) {
    name = significant(name);
    uint32_t hash = name_hash(name);
    if (SymbolEntry* e = lookup(as.symbols, name, hash)) {
        add_reference(as, *e);
        return e;
    }
    return &insert_entry(as, name, hash, 0, 0, 0);
}

void add_reference(Assembler& as, SymbolEntry& entry) {
    if (as.run.pass != 2) return;
    int32_t line = as.input.line_number;
    if (entry.def_line == line) return;
    if (!entry.references.empty() && entry.references.back() == line) return;
    try {
        entry.references.push_back(line);
    } catch (const std::bad_alloc&) {
        fatal_error(as, msg::symbol_table_full);
    }
}

void define_predefined_symbols(Assembler& as) {
    static constexpr const char* section_names[] = {"ASCT", "BSCT", "CSCT", "DSCT", "PSCT"};
    for (int32_t i = 0; i < 5; ++i)
        define_symbol(as, section_names[i], i, SYM_SECTION_NAME | RESERVED_DEFINED, 0);
    define_symbol(as, "NARG", 0, RESERVED_DEFINED, 0);
    as.symbols.narg_symbol = find_symbol(as, "NARG");
}

// Names compare as unsigned bytes: upper case before "_" before lower case. A name is kept
// NUL-padded in its 17 bytes, so comparing the first 16 bytes orders names as strcmp does; the
// entries added since the last walk are sorted on those bytes read as two big-endian words and
// merged into the walk.
const std::vector<SymbolEntry*>& symbols_in_order(Assembler& as) {
    SymbolState& st = as.symbols;
    std::size_t sorted = st.ordered.size();
    if (sorted == st.entries.size()) return st.ordered;
    struct SortKey {
        uint64_t high, low;
        SymbolEntry* entry;
    };
    auto word = [](const char* p) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
        return v;
    };
    static_assert(sizeof(SymbolEntry::name) == 2 * sizeof(uint64_t) + 1);
    try {
        std::vector<SortKey> keys;
        keys.reserve(st.entries.size() - sorted);
        for (std::size_t i = sorted; i < st.entries.size(); ++i) {
            SymbolEntry& e = st.entries[i];
            keys.push_back({word(e.name), word(e.name + 8), &e});
        }
        std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
            return a.high != b.high ? a.high < b.high : a.low < b.low;
        });
        for (const SortKey& k : keys) st.ordered.push_back(k.entry);
        auto middle = st.ordered.begin() + static_cast<std::ptrdiff_t>(sorted);
        std::inplace_merge(st.ordered.begin(), middle, st.ordered.end(), [](const SymbolEntry* a, const SymbolEntry* b) {
            return std::memcmp(a->name, b->name, SYMBOL_LENGTH) < 0;
        });
    } catch (const std::bad_alloc&) {
        fatal_error(as, msg::symbol_table_full);
    }
    return st.ordered;
}

// The symbol table: definition with the pass-1 and pass-2 redefinition rules, lookup through a
// hash index, references for the cross reference, and the walk in ascending byte order.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>

#include "asmcore/driver/assembler.h"

namespace {

constexpr std::size_t INITIAL_INDEX_SLOTS = 1024;  // a power of two

// A name as the table keeps it: at most 16 characters, ending at the first NUL.
std::string_view significant(std::string_view name) {
    name = name.substr(0, std::min(name.size(), SYMBOL_LENGTH));
    const void* nul = std::memchr(name.data(), '\0', name.size());
    return nul ? name.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - name.data())) : name;
}

// The significant characters of a name NUL-padded to 16 bytes, read as two words, as the
// entry keeps them: one compare of two words tells two names apart, and the hash mixes the
// two words instead of walking the characters.
struct NameKey {
    uint64_t first, second;
};
static_assert(sizeof(SymbolEntry::name) >= sizeof(NameKey));

ScannedName padded(std::string_view name) {
    name = significant(name);
    ScannedName padded;
    std::memcpy(padded.text, name.data(), name.size());
    padded.length = name.size();
    return padded;
}

NameKey key_of(const ScannedName& name) {
    NameKey key;
    std::memcpy(&key, name.text, sizeof key);
    return key;
}

NameKey key_of(const SymbolEntry& e) {
    NameKey key;
    std::memcpy(&key, e.name, sizeof key);
    return key;
}

uint32_t name_hash(const NameKey& key) {
    uint64_t h = (key.first ^ (key.second * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return static_cast<uint32_t>(h ^ (h >> 33));
}

bool same_name(const SymbolEntry& e, const NameKey& key) {
    NameKey k = key_of(e);
    return k.first == key.first && k.second == key.second;
}

// The slot holding `name`, or the empty slot where it would go.
SymbolSlot& probe(SymbolState& st, const NameKey& name, uint32_t hash) {
    std::size_t mask = st.index.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        SymbolSlot& slot = st.index[i];
        if (!slot.number) return slot;
        if (slot.hash == hash && same_name(st.entries[slot.number - 1], name)) return slot;
    }
}

void grow_index(SymbolState& st) {
    std::vector<SymbolSlot> old;
    old.swap(st.index);
    st.index.assign(old.empty() ? INITIAL_INDEX_SLOTS : old.size() * 2, SymbolSlot{});
    std::size_t mask = st.index.size() - 1;
    for (const SymbolSlot& s : old) {
        if (!s.number) continue;
        std::size_t i = s.hash & mask;
        while (st.index[i].number) i = (i + 1) & mask;
        st.index[i] = s;
    }
}

// The slot of the small table of recently found entries a name goes to (by the hash bits the
// index does not use first).
SymbolEntry*& recent_slot(SymbolState& st, uint32_t hash) { return st.recent[hash >> (32 - RECENT_BITS)]; }

// Names come back soon after they were met (a loop label, the variables of a routine), so
// the recent entries are tried before the index, whose slots are spread over megabytes.
SymbolEntry* lookup(SymbolState& st, const NameKey& name, uint32_t hash) {
    SymbolEntry*& recent = recent_slot(st, hash);
    if (recent && same_name(*recent, name)) return recent;
    if (st.index.empty()) return nullptr;
    const SymbolSlot& slot = probe(st, name, hash);
    SymbolEntry* e = slot.number ? &st.entries[slot.number - 1] : nullptr;
    if (e) recent = e;
    return e;
}

// In pass 2, the entry the same lookup found in pass 1 when its name matches; else null.
SymbolEntry* retrace(LookupTrail& trail, const NameKey& key) {
    if (!trail.follow || trail.next >= trail.found.size()) return nullptr;
    SymbolEntry* e = trail.found[trail.next++];
    return same_name(*e, key) ? e : nullptr;
}

// Pass 1: notes the entry a lookup ended on. A trail cut short by lack of memory only makes
// pass 2 fall back to probing.
void record(LookupTrail& trail, SymbolEntry& e) {
    if (!trail.note) return;
    try {
        trail.found.push_back(&e);
    } catch (const std::bad_alloc&) {
    }
}

// Creates the entry of a name not yet in the table.
SymbolEntry& insert_entry(Assembler& as, const ScannedName& name, const NameKey& key, uint32_t hash, int32_t value,
                          uint32_t flags, int32_t line) {
    SymbolState& st = as.symbols;
    if (st.entries.size() >= UINT32_MAX) fatal_error(as, msg::symbol_table_full);
    try {
        if ((st.entries.size() + 1) * 2 > st.index.size()) grow_index(st);
        SymbolEntry& e = st.entries.emplace_back();
        e.number = static_cast<uint32_t>(st.entries.size() - 1);
        std::memcpy(e.name, name.text, name.length);
        e.name_length = static_cast<uint8_t>(name.length);
        e.value = value;
        e.flags = flags;
        e.def_line = line;
        // A symbol created by a reference (or at start-up) starts with that line as its first
        // reference; in pass 2 the same reference then finds it already recorded.
        if (line == 0) append_reference(as, e, as.input.line_number);
        probe(st, key, hash) = SymbolSlot{hash, static_cast<uint32_t>(st.entries.size())};
        recent_slot(st, hash) = &e;
        return e;
    } catch (const std::bad_alloc&) {
        fatal_error(as, msg::symbol_table_full);
    }
}

// The entry of a name, along the trail in pass 2, else through the index; a name not yet in
// the table is entered with the given value, flags and line (`entered` tells). The entry is
// noted on the trail in pass 1.
SymbolEntry& find_or_enter(Assembler& as, LookupTrail& trail, const ScannedName& name, int32_t value, uint32_t flags,
                           int32_t line, bool& entered) {
    NameKey key = key_of(name);
    SymbolEntry* e = retrace(trail, key);
    if (!e) {
        uint32_t hash = name_hash(key);
        e = lookup(as.symbols, key, hash);
        entered = e == nullptr;
        if (entered) e = &insert_entry(as, name, key, hash, value, flags, line);
    }
    record(trail, *e);
    return *e;
}

}  // namespace

// A statement's label is looked up again right after its definition, so the entry of the
// latest definition is tried before the index.
SymbolEntry* find_symbol(Assembler& as, std::string_view name) {
    NameKey key = key_of(padded(name));
    SymbolEntry* last = as.symbols.last_defined;
    if (last && same_name(*last, key)) return last;
    return lookup(as.symbols, key, name_hash(key));
}

const SymbolEntry* find_register(Assembler& as, const char* p, uint32_t register_bits) {
    if (!is_symbol_start(*p)) return nullptr;
    std::size_t n = 1;
    while (is_symbol_char(p[n])) {
        if (++n > as.symbols.longest_register_name) return nullptr;
    }
    const SymbolEntry* e = find_symbol(as, std::string_view(p, n));
    return e && (e->flags & register_bits) ? e : nullptr;
}

// Pass 1 builds the table; pass 2 makes every definition again, which is how redefinitions
// are found. In pass 2 only SYM_DEFINED_PASS2 and def_line change.
bool define_symbol(Assembler& as, std::string_view name, int32_t value, uint32_t flags, int32_t line) {
    if (name.empty() || !is_symbol_start(name[0])) {
        report_error(as, msg::illegal_symbol_name);
        return false;
    }
    if (flags & REGISTER_BITS) as.symbols.longest_register_name = std::max(as.symbols.longest_register_name, name.size());
    bool entered = false;
    SymbolEntry* e = &find_or_enter(as, as.symbols.definitions, padded(name), value, flags, line, entered);
    as.symbols.last_defined = e;
    if (entered) return true;
    if (as.run.pass == 2) {
        bool refused = (e->flags & SYM_MULTIPLY_DEFINED) ||
                       ((e->flags & SYM_DEFINED_PASS2) && !(e->flags & SYM_REDEFINABLE));
        e->flags |= SYM_DEFINED_PASS2;
        if (refused) {
            report_redefinition(as, *e, name);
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

SymbolEntry* reference_symbol(Assembler& as, std::string_view name) { return reference_symbol(as, padded(name)); }

SymbolEntry* reference_symbol(Assembler& as, const ScannedName& name) {
    bool entered = false;
    SymbolEntry& e = find_or_enter(as, as.symbols.references, name, 0, 0, 0, entered);
    if (!entered) add_reference(as, e);
    return &e;
}

void add_reference(Assembler& as, SymbolEntry& entry) {
    if (as.run.pass != 2) return;
    int32_t line = as.input.line_number;
    if (entry.def_line == line) return;
    if (entry.reference_count != 0 && entry.last_reference_line == line) return;
    append_reference(as, entry, line);
}

void append_reference(Assembler& as, SymbolEntry& entry, int32_t line) {
    BlockStore<ReferenceRecord, 13>& log = as.symbols.reference_log;
    if (log.size() >= UINT32_MAX) fatal_error(as, msg::symbol_table_full);
    try {
        log.push_back(ReferenceRecord{entry.number, line});
    } catch (const std::bad_alloc&) {
        fatal_error(as, msg::symbol_table_full);
    }
    ++entry.reference_count;
    entry.last_reference_line = line;
}

void drop_latest_references(Assembler& as, SymbolEntry& entry) {
    BlockStore<ReferenceRecord, 13>& log = as.symbols.reference_log;
    while (entry.reference_count != 0 && log.size() != 0 && log.back().symbol == entry.number) {
        log.pop_back();
        --entry.reference_count;
    }
    entry.last_reference_line = 0;
}

// Groups the log by entry with a counting sort, which keeps each entry's lines in the order
// they were met (ascending): a walk over one entry's references then reads adjacent lines.
std::span<const int32_t> references_of(Assembler& as, const SymbolEntry& entry) {
    SymbolState& st = as.symbols;
    if (st.grouped_log_size != st.reference_log.size() || st.grouped_entries != st.entries.size() ||
        st.group_starts.empty()) {
        try {
            st.group_starts.assign(st.entries.size() + 1, 0);
            uint32_t total = 0;
            for (std::size_t n = 0; n < st.entries.size(); ++n) {
                st.group_starts[n] = total;
                total += st.entries[n].reference_count;
            }
            st.group_starts[st.entries.size()] = total;
            st.grouped_lines.assign(total, 0);
            std::vector<uint32_t> next(st.group_starts.begin(), st.group_starts.end() - 1);
            for (std::size_t i = 0; i < st.reference_log.size(); ++i) {
                const ReferenceRecord& r = st.reference_log[i];
                st.grouped_lines[next[r.symbol]++] = r.line;
            }
        } catch (const std::bad_alloc&) {
            fatal_error(as, msg::symbol_table_full);
        }
        st.grouped_log_size = st.reference_log.size();
        st.grouped_entries = st.entries.size();
    }
    const uint32_t begin = st.group_starts[entry.number], end = st.group_starts[entry.number + 1];
    return std::span<const int32_t>(st.grouped_lines.data() + begin, end - begin);
}

const std::vector<std::string>& macro_body(const Assembler& as, const SymbolEntry& entry) {
    static const std::vector<std::string> none;
    return entry.macro_body == NO_MACRO_BODY ? none : as.symbols.macro_bodies[entry.macro_body];
}

std::vector<std::string>& edit_macro_body(Assembler& as, SymbolEntry& entry) {
    std::deque<std::vector<std::string>>& bodies = as.symbols.macro_bodies;
    if (entry.macro_body == NO_MACRO_BODY) {
        if (bodies.size() >= NO_MACRO_BODY) fatal_error(as, msg::symbol_table_full);
        try {
            bodies.emplace_back();
        } catch (const std::bad_alloc&) {
            fatal_error(as, msg::symbol_table_full);
        }
        entry.macro_body = static_cast<uint32_t>(bodies.size() - 1);
    }
    return bodies[entry.macro_body];
}

void restart_lookup_trails(Assembler& as) {
    // A round of pass 1 after the first (OPT relax) takes the path of the first.
    const bool first_pass = as.run.pass == 1 && as.relax.round <= 1;
    for (LookupTrail* trail : {&as.symbols.definitions, &as.symbols.references}) {
        if (first_pass) trail->found.clear();
        trail->next = 0;
        trail->note = first_pass;
        trail->follow = !first_pass;
    }
    as.symbols.local_scope = 0;
}

std::size_t local_label_key(const Assembler& as, std::string_view name, char (&key)[SYMBOL_LENGTH + 1]) {
    char scope[16];
    const int digits = std::snprintf(scope, sizeof scope, "@%d", static_cast<int>(as.symbols.local_scope));
    const std::size_t suffix = static_cast<std::size_t>(digits);
    const std::size_t kept = std::min(name.size(), SYMBOL_LENGTH - suffix);
    std::memset(key, 0, sizeof key);
    std::memcpy(key, name.data(), kept);
    std::memcpy(key + kept, scope, suffix);
    return kept + suffix;
}

void forget_round_definitions(Assembler& as, std::size_t first_entry, std::vector<uint32_t>& flags_of_round) {
    BlockStore<SymbolEntry, 10>& entries = as.symbols.entries;
    flags_of_round.assign(entries.size(), 0);
    for (std::size_t i = first_entry; i < entries.size(); ++i) {
        SymbolEntry& e = entries[i];
        flags_of_round[i] = e.flags;
        e.flags = 0;
    }
}

void define_predefined_symbols(Assembler& as) {
    static constexpr const char* section_names[] = {"ASCT", "BSCT", "CSCT", "DSCT", "PSCT"};
    for (int32_t i = 0; i < 5; ++i)
        define_symbol(as, section_names[i], i, SYM_SECTION_NAME | RESERVED_DEFINED, 0);
    define_symbol(as, "NARG", 0, RESERVED_DEFINED, 0);
    as.symbols.narg_symbol = find_symbol(as, "NARG");
}

namespace {

// A name's 16 bytes as two big-endian words: comparing (high, low) is comparing the bytes.
struct SortKey {
    uint64_t high, low;
    SymbolEntry* entry;
};

bool name_before(const SortKey& a, const SortKey& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

// Below this many keys a bucket is sorted by comparison: a radix pass counts 256 buckets.
constexpr std::size_t SMALL_BUCKET = 64;

// Sorts keys whose first `level` bytes are equal, in place, one byte at a time from the most
// significant (American flag sort): count the keys per byte value, then move each key into its
// bucket by following cycles of swaps, and sort each bucket on the next byte. A byte on which
// all keys agree is passed over with one counting pass. Each call goes one byte deeper, so the
// recursion is at most 16 calls deep.
void sort_from_byte(std::span<SortKey> keys, unsigned level) {
    if (keys.size() < SMALL_BUCKET) {
        std::sort(keys.begin(), keys.end(), name_before);
        return;
    }
    std::array<std::size_t, 256> count;
    bool in_high;
    unsigned shift;
    auto byte_of = [&](const SortKey& k) -> unsigned {
        return static_cast<uint8_t>((in_high ? k.high : k.low) >> shift);
    };
    for (;; ++level) {
        if (level == 2 * sizeof(uint64_t)) return;  // all 16 bytes equal: one name, never more
        in_high = level < sizeof(uint64_t);
        shift = 8 * (sizeof(uint64_t) - 1 - level % sizeof(uint64_t));
        count.fill(0);
        for (const SortKey& k : keys) ++count[byte_of(k)];
        if (count[byte_of(keys.front())] != keys.size()) break;
    }
    unsigned lowest = 0, highest = 255;
    while (count[lowest] == 0) ++lowest;
    while (count[highest] == 0) --highest;
    // Only the buckets from the lowest byte to the highest are used.
    std::array<SortKey*, 256> next, end;
    SortKey* start = keys.data();
    for (unsigned b = lowest; b <= highest; ++b) {
        next[b] = start;
        start += count[b];
        end[b] = start;
    }
    for (unsigned b = lowest; b < highest; ++b) {  // the last bucket is left with its own keys
        while (next[b] != end[b]) {
            SortKey k = *next[b];
            for (unsigned v = byte_of(k); v != b; v = byte_of(k)) std::swap(k, *next[v]++);
            *next[b]++ = k;
        }
    }
    for (unsigned b = lowest; b <= highest; ++b)
        if (count[b] > 1) sort_from_byte({end[b] - count[b], end[b]}, level + 1);
}

}  // namespace

// Names compare as unsigned bytes: upper case before "_" before lower case. A name is kept
// NUL-padded in its 17 bytes, so comparing the first 16 bytes orders names as strcmp does; the
// entries added since the last walk are sorted on those bytes by a radix sort in place and
// merged into the walk.
const std::vector<SymbolEntry*>& symbols_in_order(Assembler& as) {
    SymbolState& st = as.symbols;
    std::size_t sorted = st.ordered.size();
    if (sorted == st.entries.size()) return st.ordered;
    auto word = [](const char* p) {  // optimised into one load and a byte swap
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t{static_cast<unsigned char>(p[i])} << (56 - 8 * i);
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
        sort_from_byte(keys, 0);
        st.ordered.resize(st.entries.size());
        auto middle = st.ordered.begin() + static_cast<std::ptrdiff_t>(sorted);
        std::ranges::transform(keys, middle, &SortKey::entry);
        std::inplace_merge(st.ordered.begin(), middle, st.ordered.end(), [](const SymbolEntry* a, const SymbolEntry* b) {
            return std::memcmp(a->name, b->name, SYMBOL_LENGTH) < 0;
        });
    } catch (const std::bad_alloc&) {
        fatal_error(as, msg::symbol_table_full);
    }
    return st.ordered;
}

std::vector<const SymbolEntry*> unresolved_symbols_in_order(Assembler& as) {
    std::vector<const SymbolEntry*> names;
    try {
        const BlockStore<SymbolEntry, 10>& entries = as.symbols.entries;
        for (std::size_t n = 0; n < entries.size(); ++n)
            if (!(entries[n].flags & (SYM_RESERVED | SYM_DEFINED_PASS2))) names.push_back(&entries[n]);
    } catch (const std::bad_alloc&) {
        fatal_error(as, msg::symbol_table_full);
    }
    std::sort(names.begin(), names.end(), [](const SymbolEntry* a, const SymbolEntry* b) {
        return std::memcmp(a->name, b->name, SYMBOL_LENGTH) < 0;
    });
    return names;
}

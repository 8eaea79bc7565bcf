// The symbol table: entries, the flag word (its bit values are written into object files),
// definition and lookup, references for the cross reference, and the ordered walk.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "asmcore/driver/lexical.h"

struct Assembler;

// The flag word. Its values are written unchanged into relocatable objects.
constexpr uint32_t SECTION_MASK = 0x0000000F;        // section number 0-15 of the value
constexpr uint32_t SYM_EXTERNAL = 0x10;              // declared by XREF
constexpr uint32_t SYM_PUBLIC = 0x20;                // declared by XDEF
constexpr uint32_t SYM_DEFINED = 0x40;               // defined in pass 1
constexpr uint32_t SYM_DEFINED_PASS2 = 0x80;         // definition met again in pass 2; without it: unresolved
constexpr uint32_t SYM_REDEFINABLE = 0x100;          // SET names and block names; define_symbol keeps the value
constexpr uint32_t SYM_EQUATE = 0x200;               // value from EQU or SET; no phasing check
constexpr uint32_t SYM_COMM_BLOCK = 0x400;           // name of a COMM block
constexpr uint32_t SYM_RESERVED = 0x800;             // section names, NARG, registers: left out of the reports
constexpr uint32_t SYM_SECTION_NAME = 0x1000;        // ASCT..PSCT
constexpr uint32_t SYM_BLOCK_RESTARTED = 0x2000;     // block already reopened in pass 2
constexpr uint32_t SYM_REG_X = 0x4000;
constexpr uint32_t SYM_REG_Y = 0x8000;
constexpr uint32_t SYM_REG_U = 0x10000;
constexpr uint32_t SYM_REG_S = 0x20000;
constexpr uint32_t SYM_MACRO = 0x40000;              // macro name
constexpr uint32_t SYM_MULTIPLY_DEFINED = 0x80000;   // defined twice in pass 1
constexpr uint32_t SYM_UNCOMM_BLOCK = 0x100000;      // name of an UNCOMM block
constexpr uint32_t SYM_IN_COMM = 0x200000;           // defined inside a COMM block: an offset in it
constexpr uint32_t SYM_IN_UNCOMM = 0x400000;         // defined inside an UNCOMM block
constexpr uint32_t SYM_REG_A = 0x800000;
constexpr uint32_t SYM_REG_B = 0x1000000;
constexpr uint32_t SYM_REG_CC = 0x2000000;
constexpr uint32_t SYM_REG_DP = 0x4000000;
constexpr uint32_t SYM_REG_PC = 0x8000000;
constexpr uint32_t EXPR_PC_RELATIVE = 0x10000000;    // only in expression results: a branch target

// A COMM or UNCOMM block name: its value is the block's length in this module, which no
// relocation can turn into the linked block's length or address.
constexpr uint32_t BLOCK_NAME_BITS = SYM_COMM_BLOCK | SYM_UNCOMM_BLOCK;

constexpr uint32_t REGISTER_BITS = SYM_REG_X | SYM_REG_Y | SYM_REG_U | SYM_REG_S | SYM_REG_A | SYM_REG_B | SYM_REG_CC |
                                   SYM_REG_DP | SYM_REG_PC;

// Flags of the register names entered by the back-ends, without the register bit.
constexpr uint32_t RESERVED_DEFINED = SYM_RESERVED | SYM_DEFINED_PASS2 | SYM_DEFINED;  // 0x8C0

// One line in a symbol's list of referring lines: the lists of all symbols share one store,
// so a symbol takes no allocation of its own for them.
struct ReferenceLink {
    int32_t line = 0;
    uint32_t next = 0;  // index of the next line in the store, NO_REFERENCE after the last
};
constexpr uint32_t NO_REFERENCE = UINT32_MAX;

constexpr uint32_t NO_MACRO_BODY = UINT32_MAX;

// One entry of the table: the fields every lookup and reference reads fill one cache line,
// and the entry owns nothing, so the table is let go without visiting its entries.
struct alignas(64) SymbolEntry {
    char name[SYMBOL_LENGTH + 1] = {};  // as written, cut to 16 characters
    uint8_t name_length = 0;
    uint16_t object_index = 0;  // number in the relocatable object file
    int32_t value = 0;
    uint32_t flags = 0;
    int32_t def_line = 0;                 // line of the (last pass-2) definition; 0 while only referenced
    SymbolEntry* block = nullptr;         // COMM/UNCOMM block the symbol was defined in
    // Referring lines, ascending, no repeats: a list in SymbolState::reference_links.
    uint32_t first_reference = NO_REFERENCE;
    uint32_t last_reference = NO_REFERENCE;
    int32_t last_reference_line = 0;
    uint32_t macro_body = NO_MACRO_BODY;  // body lines of a macro name, in SymbolState::macro_bodies
};
static_assert(sizeof(SymbolEntry) == 64 && std::is_trivially_destructible_v<SymbolEntry>);

// The referring lines of one symbol, in order, as a range of line numbers.
class ReferenceLines {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = int32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const int32_t*;
        using reference = const int32_t&;
        iterator() = default;
        iterator(const std::deque<ReferenceLink>* links, uint32_t at) : links_(links), at_(at) {}
        const int32_t& operator*() const { return (*links_)[at_].line; }
        iterator& operator++() {
            at_ = (*links_)[at_].next;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

    private:
        const std::deque<ReferenceLink>* links_ = nullptr;
        uint32_t at_ = NO_REFERENCE;
    };
    ReferenceLines(const std::deque<ReferenceLink>& links, const SymbolEntry& entry)
        : links_(&links), first_(entry.first_reference) {}
    iterator begin() const { return iterator(links_, first_); }
    iterator end() const { return iterator(links_, NO_REFERENCE); }
    bool empty() const { return first_ == NO_REFERENCE; }

private:
    const std::deque<ReferenceLink>* links_;
    uint32_t first_;
};

// One slot of the name index: the name's hash and the number of its entry.
struct SymbolSlot {
    uint32_t hash = 0;
    uint32_t number = 0;  // 1 + the entry's position in SymbolState::entries; 0 marks an empty slot
};

// Owned by symbol_table.cpp. Entries never move and are never removed. Lookups go through an
// open-addressing hash index (linear probing, at most half full), so the cost of a lookup does
// not depend on the order in which names were defined. The ascending walk is a sorted vector of
// entry pointers, brought up to date on demand by sorting the entries added since the last walk
// and merging them in.
// The entries one kind of lookup found in pass 1, in order. Pass 2 makes the same lookups in
// the same order wherever it takes the same path through the source, so it tries the entry at
// its position first and takes it when the name matches; only a mismatch hashes and probes.
struct LookupTrail {
    std::deque<SymbolEntry*> found;  // a deque: it grows without copying what it holds
    std::size_t next = 0;  // pass 2: position of the next lookup
};

constexpr int RECENT_BITS = 8;  // 256 recently found entries are kept

struct SymbolState {
    std::deque<SymbolEntry> entries;
    std::deque<ReferenceLink> reference_links;  // the lists of referring lines of all entries
    std::deque<std::vector<std::string>> macro_bodies;  // the body lines of the macro names
    std::vector<SymbolSlot> index;
    std::array<SymbolEntry*, 1u << RECENT_BITS> recent{};  // by hash, tried before the index
    std::vector<SymbolEntry*> ordered;
    SymbolEntry* narg_symbol = nullptr;
    LookupTrail definitions;  // define_symbol
    LookupTrail references;   // reference_symbol
    SymbolEntry* last_defined = nullptr;  // entry of the latest define_symbol, tried first by find_symbol
    std::size_t longest_register_name = 0;  // of the names defined with a register bit
};

// Defines or redefines a name (pass rules inside). False when the definition is refused.
bool define_symbol(Assembler& as, std::string_view name, int32_t value, uint32_t flags, int32_t line);
// The entry of a name (cut to 16 characters, compared byte by byte), or null.
SymbolEntry* find_symbol(Assembler& as, std::string_view name);
// The entry of the name that starts at p when it carries one of the given register bits, or
// null; a name longer than every register name is not looked up.
const SymbolEntry* find_register(Assembler& as, const char* p, uint32_t register_bits);
// A symbol term of an expression: a known name gets a reference from the current line, an
// unknown one is entered as an undefined symbol (value 0, flags 0, the current line as its
// first reference). The name must start with a symbol start character.
SymbolEntry* reference_symbol(Assembler& as, std::string_view name);
// A name as scan_symbol_name leaves it in a zeroed buffer: its significant characters with NUL
// up to the end, the form the table keys on, so a lookup reads the key straight from it.
struct ScannedName {
    char text[SYMBOL_LENGTH + 1] = {};
    std::size_t length = 0;
};
SymbolEntry* reference_symbol(Assembler& as, const ScannedName& name);
// Records a reference from the current line (pass 2 only).
void add_reference(Assembler& as, SymbolEntry& entry);
// Appends a line to the entry's referring lines.
void append_reference(Assembler& as, SymbolEntry& entry, int32_t line);
// Forgets the entry's referring lines (their links stay in the store, unused).
inline void clear_references(SymbolEntry& entry) {
    entry.first_reference = entry.last_reference = NO_REFERENCE;
    entry.last_reference_line = 0;
}
// The body lines of a macro name: empty for a name that has none; the editable form gives the
// name a body of its own first.
const std::vector<std::string>& macro_body(const Assembler& as, const SymbolEntry& entry);
std::vector<std::string>& edit_macro_body(Assembler& as, SymbolEntry& entry);
// The entry's referring lines, ascending.
ReferenceLines references_of(const Assembler& as, const SymbolEntry& entry);
// At the start of a pass over the source: pass 1 begins its lookup trails afresh (the names
// entered before it are not part of them), pass 2 follows them from their head.
void restart_lookup_trails(Assembler& as);
// ASCT..PSCT and NARG.
void define_predefined_symbols(Assembler& as);
// All entries in ascending byte order of their names (upper case, then "_", then lower case).
// Entering a symbol while walking the vector invalidates the walk.
const std::vector<SymbolEntry*>& symbols_in_order(Assembler& as);
// The names still unresolved after pass 2 (neither defined in it nor reserved), in the same
// order. Only these are sorted, so a run without a symbol table never sorts the whole table.
std::vector<const SymbolEntry*> unresolved_symbols_in_order(Assembler& as);

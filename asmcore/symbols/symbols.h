// The symbol table: entries, the flag word (its bit values are written into object files),
// definition and lookup, references for the cross reference, and the ordered walk.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <memory>
#include <span>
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

// One referring line of one symbol. The references of all symbols are kept in the order they
// are met, so a symbol takes no allocation of its own for them; they are grouped by symbol
// when they are read.
struct ReferenceRecord {
    uint32_t symbol = 0;  // the entry's number
    int32_t line = 0;
};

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
    uint32_t number = 0;  // position in SymbolState::entries
    // Referring lines, ascending, no repeats: records in SymbolState::reference_log.
    uint32_t reference_count = 0;
    int32_t last_reference_line = 0;
    uint32_t macro_body = NO_MACRO_BODY;  // body lines of a macro name, in SymbolState::macro_bodies
};
static_assert(sizeof(SymbolEntry) == 64 && std::is_trivially_destructible_v<SymbolEntry>);

// Elements kept in blocks of 2^BLOCK_BITS that never move: an element keeps its address for
// good, and elements made one after another lie side by side in memory, so a walk in an order
// close to that of their making reads memory forward.
template <class T, unsigned BLOCK_BITS>
class BlockStore {
public:
    static constexpr std::size_t BLOCK = std::size_t{1} << BLOCK_BITS;
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return blocks_[i >> BLOCK_BITS][i & (BLOCK - 1)]; }
    const T& operator[](std::size_t i) const { return blocks_[i >> BLOCK_BITS][i & (BLOCK - 1)]; }
    // A new element in its initial state at the end (std::bad_alloc when no block can be had).
    T& emplace_back() {
        if ((size_ >> BLOCK_BITS) == blocks_.size()) blocks_.push_back(std::make_unique<T[]>(BLOCK));
        return (*this)[size_++];
    }
    void push_back(const T& value) { emplace_back() = value; }
    T& back() { return (*this)[size_ - 1]; }
    // The last element goes back to its initial state.
    void pop_back() { (*this)[--size_] = T{}; }
    void clear() {
        blocks_.clear();
        size_ = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

// One slot of the name index: the name's hash and the number of its entry.
struct SymbolSlot {
    uint32_t hash = 0;
    uint32_t number = 0;  // 1 + the entry's position in SymbolState::entries; 0 marks an empty slot
};

// The entries one kind of lookup found in pass 1, in order. Pass 2 makes the same lookups in
// the same order wherever it takes the same path through the source, so it tries the entry at
// its position first and takes it when the name matches; only a mismatch hashes and probes.
// The later rounds of pass 1 under OPT relax follow the first round's trail in the same way.
struct LookupTrail {
    BlockStore<SymbolEntry*, 13> found;  // grows without copying what it holds
    std::size_t next = 0;  // pass 2: position of the next lookup
    bool follow = false;   // this pass follows the trail
    bool note = false;     // ... or notes it
};

constexpr int RECENT_BITS = 8;  // 256 recently found entries are kept

// Owned by symbol_table.cpp. Entries never move and are never removed. Lookups go through an
// open-addressing hash index (linear probing, at most half full), so the cost of a lookup does
// not depend on the order in which names were defined. The ascending walk is a sorted vector of
// entry pointers, brought up to date on demand by sorting the entries added since the last walk
// and merging them in.
struct SymbolState {
    BlockStore<SymbolEntry, 10> entries;
    BlockStore<ReferenceRecord, 13> reference_log;  // the references of all entries, as met
    // The references grouped by entry (lines of entry n at group_starts[n]..group_starts[n + 1]),
    // made from the log when they are read and valid while the log and the table keep their size.
    std::vector<int32_t> grouped_lines;
    std::vector<uint32_t> group_starts;
    std::size_t grouped_log_size = 0, grouped_entries = 0;
    std::deque<std::vector<std::string>> macro_bodies;  // the body lines of the macro names
    std::vector<SymbolSlot> index;
    std::array<SymbolEntry*, 1u << RECENT_BITS> recent{};  // by hash, tried before the index
    std::vector<SymbolEntry*> ordered;
    SymbolEntry* narg_symbol = nullptr;
    LookupTrail definitions;  // define_symbol
    LookupTrail references;   // reference_symbol
    SymbolEntry* last_defined = nullptr;  // entry of the latest define_symbol, tried first by find_symbol
    std::size_t longest_register_name = 0;  // of the names defined with a register bit
    // The span of the local labels (name@): the line of the run that opened it, by an ordinary
    // label or by the start of a macro expansion; 0 before the first. Restarted with each pass.
    int32_t local_scope = 0;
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
// Forgets the entry's referring lines; they must be the latest references recorded (those of
// a definition just made).
void drop_latest_references(Assembler& as, SymbolEntry& entry);
// The body lines of a macro name: empty for a name that has none; the editable form gives the
// name a body of its own first.
const std::vector<std::string>& macro_body(const Assembler& as, const SymbolEntry& entry);
std::vector<std::string>& edit_macro_body(Assembler& as, SymbolEntry& entry);
// The entry's referring lines, ascending. Valid until the next reference is recorded.
std::span<const int32_t> references_of(Assembler& as, const SymbolEntry& entry);
// At the start of a pass over the source: pass 1 begins its lookup trails afresh (the names
// entered before it are not part of them), pass 2 and the later rounds of pass 1 under OPT
// relax follow them from their head.
void restart_lookup_trails(Assembler& as);
// The table's name of the local label `name` (written name@, given here without the @) in the
// current span: name@L, L the line that opened the span, the name cut so that the whole fits
// the significant characters. key is zeroed beyond the name, as ScannedName is; returns its
// length.
std::size_t local_label_key(const Assembler& as, std::string_view name, char (&key)[SYMBOL_LENGTH + 1]);
// Before another round of pass 1 (OPT relax): every entry from first_entry on goes back to the
// state of a name only referenced, keeping its value; its flags are saved in flags_of_round, by
// entry number. The round then defines the names again as the first one did.
void forget_round_definitions(Assembler& as, std::size_t first_entry, std::vector<uint32_t>& flags_of_round);
// ASCT..PSCT and NARG.
void define_predefined_symbols(Assembler& as);
// All entries in ascending byte order of their names (upper case, then "_", then lower case).
// Entering a symbol while walking the vector invalidates the walk.
const std::vector<SymbolEntry*>& symbols_in_order(Assembler& as);
// The names still unresolved after pass 2 (neither defined in it nor reserved), in the same
// order. Only these are sorted, so a run without a symbol table never sorts the whole table.
std::vector<const SymbolEntry*> unresolved_symbols_in_order(Assembler& as);

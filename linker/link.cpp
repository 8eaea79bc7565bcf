// Linking: the archive rule for libraries, placement of sections 1 to 15 and of the common
// blocks, symbol resolution, relocation with range checks, and the memory image.
#include "linker/link.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

#include "linker/messages.h"

namespace vorklink {

namespace {

// Turns parsed modules into one placed memory image. The Linker first picks the modules, then
// gathers public names and common blocks, gives sections and blocks their bases, and works out
// public addresses from those. Chunks and references are then written through a single method that
// records who owns each byte, which is how collisions are found. Later stages rely on the tables
// of earlier ones, so their order is fixed. Errors are collected without stopping the stages, and
// the list of linked modules must not grow once writing starts, because owners point into it.
constexpr uint8_t BSCT = 1;

// The first definition of a public name; number is its index in that module's symbols. The address
// stays 0 until resolve_publics has run.
struct Definition {
    const Module* module;
    uint16_t number;
    uint32_t address = 0;  // once placed
};

// A module taken into the link, with its placement.
struct Linked {
    const Module* module;
    // Base of this module's part of each section. Entry 0 stays 0, because offsets in ASCT are
    // already addresses.
    std::array<uint32_t, SECTION_COUNT> part_base{};
    std::vector<int> block_of;  // symbol number -> index into Layout::blocks, -1 for others
};

// Who wrote a memory byte: a module's part of a section, or a block.
struct Owner {
    // Null for a block until one of its bytes is stored, which report_overlaps has to allow for.
    const Linked* linked;  // the module (for a block: the one that wrote the byte first)
    bool block;
    int number;  // section, or index into Layout::blocks
};

// For a byte the upper half of v is dropped first: $00FF is -1 as a byte and 255 as a word.
int64_t sign_extend(uint16_t v, bool word) {
    return word ? static_cast<int64_t>(static_cast<int16_t>(v)) : static_cast<int64_t>(static_cast<int8_t>(v & 0xFF));
}

// Serves one link. It holds references to the caller's objects, and the layout receives pointers
// into the module vector, so that vector must stay alive and unchanged for as long as the layout
// is used.
class Linker {
public:
    Linker(const std::vector<Module>& modules, const LinkOptions& options, Layout& layout, Diagnostics& diag)
        : all_(modules), options_(options), layout_(layout), diag_(diag) {}

    bool run();

private:
    void select_modules();
    void check_cpus();
    void add_module(const Module& m);
    void collect_publics();
    void collect_blocks();
    void place_sections();
    void resolve_publics();
    void build_image();
    void place_chunk(const Linked& l, const CodeChunk& c);
    void place_reference(const Linked& l, const Reference& r);
    void choose_start();
    void report_undefined();
    void report_overlaps();

    int64_t field_address(const Linked& l, const Place& p) const;
    std::string place_text(const Linked& l, const Place& p) const;
    // The address of an external symbol; an undefined one is noted with the module.
    std::optional<int64_t> external_address(const Linked& l, uint16_t number);
    bool byte_fits(int64_t v, bool bsct) const;
    void put(int64_t address, uint8_t value, int owner, const Linked& writer, const Place& site);
    int part_owner(const Linked& l, uint8_t section);
    // The owner of `size` bytes at p, or -1 (reported) when they lie past the end of the
    // module's part of the section or past the end of the block.
    int owner_for(const Linked& l, const Place& p, uint32_t size, int line);
    int block_owner(int block);

    const std::vector<Module>& all_;
    const LinkOptions& options_;
    Layout& layout_;
    Diagnostics& diag_;

    // In link order. Owners and part_owners_ hold addresses of these elements, so adding one after
    // build_image has begun could leave them dangling.
    std::vector<Linked> linked_;
    std::unordered_map<std::string, Definition> publics_;
    // Block name to index into Layout::blocks.
    std::unordered_map<std::string, int> block_index_;
    // Undefined names with the modules that refer to them, in order of first reference.
    std::vector<std::pair<std::string, std::vector<const Module*>>> undefined_;
    // Name to index into undefined_, which itself keeps the order for the report.
    std::unordered_map<std::string, std::size_t> undefined_index_;

    // An index into this list is the owner number used in the tables below; entries are added when
    // a part or block is first about to be written.
    std::vector<Owner> owners_;
    std::map<std::pair<const Linked*, int>, int> part_owners_;
    // Per block its index into owners_, or -1 while it has none.
    std::vector<int> block_owners_;
    std::vector<int32_t> owner_of_;  // per address: index into owners_, -1 when not written
    // Pair of owners, lower number first, to the first and the latest address at which they
    // collided.
    std::map<std::pair<int, int>, std::pair<uint32_t, uint32_t>> overlaps_;
    std::vector<bool> past_end_reported_;  // per owner: one message for its bytes past $FFFF
    std::set<std::pair<int, const Linked*>> block_conflicts_;  // (block, module) reported once
};

// The order matters: addresses need the section bases, and undefined names and overlaps are known
// only after build_image. The result compares error counts, so errors already reported for the
// inputs do not make this link return false.
bool Linker::run() {
    int before = diag_.errors();
    select_modules();
    check_cpus();
    collect_publics();
    collect_blocks();
    place_sections();
    resolve_publics();
    build_image();
    report_undefined();
    report_overlaps();
    choose_start();
    return diag_.errors() == before;
}

// Code for one CPU is no code for another: every linked module that names its CPU must name
// the same one. Modules written before the CPU was recorded are taken as they are.
void Linker::check_cpus() {
    // The first module that names a CPU is the measure for all later ones, so each differing
    // module gets one message.
    const Module* first = nullptr;
    for (const Module* m : layout_.modules) {
        if (m->cpu.empty()) continue;
        if (!first) {
            first = m;
            continue;
        }
        if (m->cpu != first->cpu)
            diag_.error(m->file, msg::cpu_differs, m->label().c_str(), m->cpu.c_str(), first->label().c_str(),
                        first->cpu.c_str());
    }
}

// Keeps linked_ and layout_.modules in the same order. Every symbol starts with -1, meaning no
// block; collect_blocks fills in the real indexes.
void Linker::add_module(const Module& m) {
    Linked l;
    l.module = &m;
    l.block_of.assign(m.symbols.size(), -1);
    linked_.push_back(std::move(l));
    layout_.modules.push_back(&m);
}

// Plain modules are always linked; a library module is linked when it defines a public symbol
// that a linked module refers to and no linked module defines, until nothing more is pulled in.
void Linker::select_modules() {
    // A name that is absent has not been mentioned by a linked module, and a library defining it
    // is not pulled in for its sake.
    std::unordered_map<std::string, bool> defined;  // name -> defined (false: only referred to)
    // Definitions overwrite an earlier "referred to", while references never undo a definition. If
    // main refers to PUTC, the module defining PUTC turns it to true and may add names of its own
    // as false, which can pull in further modules.
    auto take = [&](const Module& m) {
        add_module(m);
        for (uint16_t n : m.publics) defined[m.symbols[n].name] = true;
        for (const ModuleSymbol& s : m.symbols)
            if (s.kind == SymbolKind::external) defined.try_emplace(s.name, false);
    };
    // Plain modules all go first, so a library named before them on the command line still sees
    // their references.
    for (const Module& m : all_)
        if (!m.from_library) take(m);
    std::vector<bool> pulled(all_.size(), false);
    // Another pass is needed because a module pulled in late may refer to one earlier in the list.
    // The loop ends, since each repeated pass follows at least one pull and no module is pulled
    // twice.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < all_.size(); ++i) {
            const Module& m = all_[i];
            if (!m.from_library || pulled[i]) continue;
            // One missing name is enough, but the module then brings all its public names. If
            // another of them is already defined, collect_publics reports it.
            bool needed = std::any_of(m.publics.begin(), m.publics.end(), [&](uint16_t n) {
                auto it = defined.find(m.symbols[n].name);
                return it != defined.end() && !it->second;
            });
            if (!needed) continue;
            pulled[i] = true;
            changed = true;
            take(m);
        }
    }
}

void Linker::collect_publics() {
    for (const Linked& l : linked_) {
        const Module& m = *l.module;
        for (uint16_t n : m.publics) {
            const std::string& name = m.symbols[n].name;
            // The first definition stays in force after a duplicate is reported, so the later
            // stages still have one to work with.
            auto [it, fresh] = publics_.try_emplace(name, Definition{&m, n, 0});
            if (!fresh)
                diag_.error(m.file, msg::defined_twice, name.c_str(), it->second.module->label().c_str(),
                            m.label().c_str());
        }
    }
}

// One block per name across the link, as long as its longest declaration, in order of first
// appearance; COMM and UNCOMM share the name space.
void Linker::collect_blocks() {
    for (Linked& l : linked_) {
        const Module& m = *l.module;
        for (uint16_t n : m.block_order) {
            const ModuleSymbol& s = m.symbols[n];
            bool uncomm = s.kind == SymbolKind::uncomm_block;
            // The index offered is the one the new block will get; for a known name try_emplace
            // keeps the old index.
            auto [it, fresh] = block_index_.try_emplace(s.name, static_cast<int>(layout_.blocks.size()));
            if (fresh) {
                // Reported but still recorded, so that the indexes stay in step with
                // Layout::blocks. No section takes such a block in, and its base remains 0.
                if (s.section() == 0) diag_.error(m.file, msg::block_in_asct, s.name.c_str(), m.label().c_str());
                layout_.blocks.push_back(BlockLayout{s.name, uncomm, s.section(), 0, s.value, &m});
            }
            BlockLayout& b = layout_.blocks[static_cast<std::size_t>(it->second)];
            if (b.uncomm != uncomm) {
                diag_.error(m.file, msg::block_kind_differs, s.name.c_str(), b.uncomm ? "UNCOMM" : "COMM",
                            b.first->label().c_str(), uncomm ? "UNCOMM" : "COMM", m.label().c_str());
            } else if (b.section != s.section()) {
                diag_.error(m.file, msg::block_section_differs, s.name.c_str(), b.section, b.first->label().c_str(),
                            s.section(), m.label().c_str());
            }
            // Declarations of 10 and 16 bytes give one block of 16, even when their kinds or
            // sections were found to differ.
            b.length = std::max(b.length, s.value);
            l.block_of[n] = it->second;
        }
    }
}

// Sections 1 to 15 in number order: module parts in link order, then the section's blocks. A
// section without -s follows the end of the nearest lower section with content.
void Linker::place_sections() {
    // ASCT stays where the modules put it; the map shows each module's span of it.
    for (const Linked& l : linked_) {
        // These starting values make low < high false for a module with nothing in ASCT. Chunks of
        // 16 bytes at $100 and 2 bytes at $200 give low $100 and high $202, a span of $102 bytes
        // that includes the gap.
        uint64_t low = UINT64_MAX, high = 0;
        auto span = [&](const Place& p, uint32_t n) {
            if (p.in_block || p.number != 0) return;
            low = std::min<uint64_t>(low, p.offset);
            high = std::max<uint64_t>(high, static_cast<uint64_t>(p.offset) + n);
        };
        for (const CodeChunk& c : l.module->chunks) span(c.place, c.count);
        for (const Reference& r : l.module->references) span(r.place, r.kind.word ? 2 : 1);
        if (low < high)
            layout_.parts.push_back(PartLayout{l.module, 0, static_cast<uint32_t>(low), static_cast<uint32_t>(high - low)});
    }
    // End of the last section that had content. If section 1 fills $0000 to $000F and section 2 is
    // empty, section 3 starts at $0010; if -s puts section 2 at $4000 with $20 bytes, section 3
    // starts at $4020.
    uint32_t cursor = 0;
    for (unsigned s = 1; s < SECTION_COUNT; ++s) {
        SectionLayout& sec = layout_.sections[s];
        sec.base = options_.section_base[s].value_or(cursor);
        // Kept in 64 bits, so that large lengths add up past the end of memory instead of wrapping
        // round to a small address.
        uint64_t at = sec.base;
        for (Linked& l : linked_) {
            uint32_t length = l.module->section_length[s];
            // Set even for an empty part, because a symbol may still be defined in it and needs a
            // base.
            l.part_base[s] = static_cast<uint32_t>(at);
            if (length == 0) continue;
            layout_.parts.push_back(PartLayout{l.module, static_cast<uint8_t>(s), static_cast<uint32_t>(at), length});
            at += length;
        }
        for (BlockLayout& b : layout_.blocks) {
            if (b.section != s) continue;
            b.base = static_cast<uint32_t>(at);
            at += b.length;
        }
        sec.size = static_cast<uint32_t>(std::min<uint64_t>(at - sec.base, UINT32_MAX));
        // An empty section does not move the cursor, not even when -s gave it a base.
        if (sec.size == 0) continue;
        // Equality is allowed: the section then ends exactly at the last address.
        if (at > MEMORY_SIZE)
            diag_.error("vorklink", msg::section_past_end, section_name(s).c_str(), hex_address(sec.base).c_str(),
                        hex_address(sec.size).c_str());
        cursor = static_cast<uint32_t>(std::min<uint64_t>(at, UINT32_MAX));
    }
    // Sections placed by -s may overlap even where neither writes a byte (storage from RMB).
    for (unsigned a = 1; a < SECTION_COUNT; ++a) {
        const SectionLayout& x = layout_.sections[a];
        if (x.size == 0) continue;
        // Starting at a + 1 compares each pair once. ASCT takes no part here; its bytes are
        // checked against the others when they are written.
        for (unsigned b = a + 1; b < SECTION_COUNT; ++b) {
            const SectionLayout& y = layout_.sections[b];
            if (y.size == 0) continue;
            // The ends are exclusive, so a section of $10 bytes at $0100 does not overlap one at
            // $0110.
            if (static_cast<uint64_t>(x.base) + x.size <= y.base || static_cast<uint64_t>(y.base) + y.size <= x.base) continue;
            auto range = [](const SectionLayout& sec) {
                return hex_address(sec.base) + "-" + hex_address(static_cast<int64_t>(sec.base) + sec.size - 1);
            };
            diag_.error("vorklink", msg::sections_overlap, section_name(a).c_str(), range(x).c_str(),
                        section_name(b).c_str(), range(y).c_str());
        }
    }
}

// Has to follow place_sections, whose bases it uses. A symbol at offset $12 of a part based at
// $2000 becomes $2012. Each definition is listed in the layout, duplicates included.
void Linker::resolve_publics() {
    for (const Linked& l : linked_) {
        const Module& m = *l.module;
        for (uint16_t n : m.publics) {
            const ModuleSymbol& s = m.symbols[n];
            Place p;
            p.offset = s.value;
            if (s.kind == SymbolKind::public_in_block || s.is_block()) {
                p.in_block = true;
                p.number = s.is_block() ? n : s.block;
                // The value of a block symbol is its length, not an offset; its address is the
                // start of the block.
                if (s.is_block()) p.offset = 0;
            } else {
                p.number = s.section();
            }
            uint32_t address = static_cast<uint32_t>(field_address(l, p));
            layout_.symbols.push_back(SymbolLayout{s.name, address, &m});
            Definition& d = publics_.at(s.name);
            // A duplicate from another module must not replace the address of the first
            // definition, which references use.
            if (d.module == &m) d.address = address;
        }
    }
}

// For a place in a block, number is a symbol of the module; otherwise it is a section. The sum is
// 64 bits wide, so an address past the end of memory reaches put() as such and is reported there.
int64_t Linker::field_address(const Linked& l, const Place& p) const {
    if (p.in_block) {
        int b = l.block_of[p.number];
        return b < 0 ? 0 : static_cast<int64_t>(layout_.blocks[static_cast<std::size_t>(b)].base) + p.offset;
    }
    return (p.number == 0 ? 0 : static_cast<int64_t>(l.part_base[p.number])) + p.offset;
}

std::string Linker::place_text(const Linked& l, const Place& p) const {
    std::string where = "module " + l.module->label() + ", ";
    if (p.in_block) return where + "block " + l.module->symbols[p.number].name;
    return where + section_name(p.number);
}

std::optional<int64_t> Linker::external_address(const Linked& l, uint16_t number) {
    const ModuleSymbol& s = l.module->symbols[number];
    auto it = publics_.find(s.name);
    if (it != publics_.end()) return it->second.address;
    auto [at, fresh] = undefined_index_.try_emplace(s.name, undefined_.size());
    // New names go to the end, which gives the report its order of first reference. A module is
    // listed once per name, however often it refers to it.
    if (fresh) undefined_.push_back({s.name, {}});
    std::vector<const Module*>& users = undefined_[at->second].second;
    if (std::find(users.begin(), users.end(), l.module) == users.end()) users.push_back(l.module);
    return std::nullopt;
}

// The range from -128 to 255 accepts both signed and unsigned bytes. A BSCT value may also lie in
// the 256-byte page of the section's base: with the base at $2000, $2045 fits and is stored as
// $45, while $2100 does not.
bool Linker::byte_fits(int64_t v, bool bsct) const {
    if (v >= -128 && v <= 255) return true;
    return bsct && v >= 0 && (v >> 8) == (layout_.sections[BSCT].base >> 8);
}

// Looks up the owner number for this module's part of a section and creates it on first use. The
// key holds the address of l, so l must be an element of linked_ and not a copy.
int Linker::part_owner(const Linked& l, uint8_t section) {
    auto [it, fresh] = part_owners_.try_emplace({&l, section}, static_cast<int>(owners_.size()));
    if (fresh) owners_.push_back(Owner{&l, false, section});
    return it->second;
}

int Linker::block_owner(int block) {
    // Sized on the first call, when collect_blocks has long settled the number of blocks.
    if (block_owners_.empty()) block_owners_.assign(layout_.blocks.size(), -1);
    int& o = block_owners_[static_cast<std::size_t>(block)];
    if (o < 0) {
        o = static_cast<int>(owners_.size());
        owners_.push_back(Owner{nullptr, true, block});
    }
    return o;
}

// Every image byte is stored here, so the checks for the end of memory, for overlaps and for
// differing block data cannot be bypassed by a chunk or a reference.
void Linker::put(int64_t address, uint8_t value, int owner, const Linked& writer, const Place& site) {
    if (address < 0 || address >= MEMORY_SIZE) {
        // Owners are still being added while bytes are written, so the list of flags has to catch
        // up before it is indexed.
        if (past_end_reported_.size() < owners_.size()) past_end_reported_.resize(owners_.size(), false);
        if (past_end_reported_[static_cast<std::size_t>(owner)]) return;
        past_end_reported_[static_cast<std::size_t>(owner)] = true;
        diag_.error(writer.module->file, msg::past_end_of_memory, place_text(writer, site).c_str(), hex_address(address).c_str());
        return;
    }
    MemoryImage& img = layout_.image;
    std::size_t a = static_cast<std::size_t>(address);
    int32_t& current = owner_of_[a];
    if (current >= 0 && current != owner) {
        // The first writer keeps the byte. Sorting the pair makes both orders of writing count as
        // one overlap, so a clash from $0100 to $010F written in ascending order gives one entry
        // with that range.
        auto key = std::minmax(current, owner);
        auto [it, fresh] = overlaps_.try_emplace({key.first, key.second}, static_cast<uint32_t>(a), static_cast<uint32_t>(a));
        if (!fresh) it->second.second = static_cast<uint32_t>(a);
        return;
    }
    if (current == owner && owners_[static_cast<std::size_t>(owner)].block) {
        // Initial data of an UNCOMM block from several modules: equal bytes agree. A module
        // that differs is reported at its first differing byte.
        Owner& o = owners_[static_cast<std::size_t>(owner)];
        // The insertion is tried only for a differing byte and succeeds once per block and module,
        // which limits the messages. The stored byte is left as it was.
        if (img.bytes[a] != value && block_conflicts_.insert({o.number, &writer}).second) {
            const BlockLayout& b = layout_.blocks[static_cast<std::size_t>(o.number)];
            diag_.error(writer.module->file, msg::block_data_differs, b.name.c_str(), o.linked->module->label().c_str(),
                        writer.module->label().c_str(), hex_address(static_cast<int64_t>(a) - b.base).c_str());
        }
        return;
    }
    if (current < 0 && owners_[static_cast<std::size_t>(owner)].block)
        owners_[static_cast<std::size_t>(owner)].linked = &writer;
    // Also reached when a part writes one of its own bytes again; the later value then stands.
    current = owner;
    img.bytes[a] = value;
    img.written[a] = true;
    img.low = std::min(img.low, static_cast<uint32_t>(a));
    img.high = std::max(img.high, static_cast<uint32_t>(a));
}

void Linker::build_image() {
    owner_of_.assign(MEMORY_SIZE, -1);
    for (const Linked& l : linked_) {
        for (const CodeChunk& c : l.module->chunks) place_chunk(l, c);
        // References follow the module's chunks, so in a section part a resolved field replaces
        // whatever the chunk had put there.
        for (const Reference& r : l.module->references) place_reference(l, r);
    }
}

int Linker::owner_for(const Linked& l, const Place& p, uint32_t size, int line) {
    const Module& m = *l.module;
    // Computed in 64 bits, so that a huge offset cannot wrap round and pass the tests below.
    const uint64_t end = static_cast<uint64_t>(p.offset) + size;
    auto file = [&] { return m.file + ":" + std::to_string(line); };
    if (p.in_block) {
        int b = l.block_of[p.number];
        if (b < 0) return -1;
        const BlockLayout& block = layout_.blocks[static_cast<std::size_t>(b)];
        // The limit is the longest declaration in the link, so a module may fill more of a block
        // than it declared itself.
        if (end > block.length) {
            diag_.error(file(), msg::past_block_length, place_text(l, p).c_str(), hex_address(p.offset).c_str(),
                        block.name.c_str(), hex_address(block.length).c_str());
            return -1;
        }
        return block_owner(b);
    }
    // With a part length of $10, a word at offset $0F ends at $11 and is refused. ASCT has no such
    // limit; put() checks its addresses against the end of memory.
    if (p.number != 0 && end > m.section_length[p.number]) {
        diag_.error(file(), msg::past_section_length, place_text(l, p).c_str(), hex_address(p.offset).c_str(),
                    section_name(p.number).c_str(), hex_address(m.section_length[p.number]).c_str());
        return -1;
    }
    return part_owner(l, static_cast<uint8_t>(p.number));
}

void Linker::place_chunk(const Linked& l, const CodeChunk& c) {
    const Module& m = *l.module;
    // The texts of messages are only made when there is one to give.
    auto where = [&] { return place_text(l, c.place); };
    auto file = [&] { return m.file + ":" + std::to_string(c.line); };
    // Checked once for the whole chunk: if it does not fit, none of its bytes are written.
    const int owner = owner_for(l, c.place, c.count, c.line);
    if (owner < 0) return;
    const int64_t address = field_address(l, c.place);
    const uint8_t* bytes = m.bytes.data() + c.first;
    const uint8_t* tags = m.tags.data() + c.first;
    for (unsigned i = 0; i < c.count; ++i) {
        uint8_t tag = tags[i];
        // Bytes and tags run in parallel. The upper four bits of a tag tell how the byte is to be
        // treated, and the bits under SECTION_MASK name the section whose base is added.
        unsigned s = tag & SECTION_MASK;
        int64_t base = s == 0 ? 0 : l.part_base[s];
        auto offset = [&] { return hex_address(c.place.offset + i); };
        if ((tag & 0xF0) == ro::TAG_WORD_IN_SECTION) {
            // The two bytes hold an offset within the module's part, high byte first: $01 $23 with
            // the part at $2000 gives $2123.
            int64_t v = base + ((bytes[i] << 8) | bytes[i + 1]);
            if (v < -32768 || v > 0xFFFF)
                diag_.error(file(), msg::word_out_of_range, where().c_str(), offset().c_str(), hex_address(v).c_str());
            put(address + i, static_cast<uint8_t>(v >> 8), owner, l, c.place);
            put(address + i + 1, static_cast<uint8_t>(v), owner, l, c.place);
            // The second byte of the word has been used, and its tag is not looked at.
            ++i;
            continue;
        }
        uint8_t value = bytes[i];
        if ((tag & 0xF0) == ro::TAG_BYTE_IN_SECTION) {
            // With the BSCT part at $2000, a byte of $10 gives $2010; if the section starts in
            // that page it is accepted, and $10 is stored.
            int64_t v = base + bytes[i];
            if (!byte_fits(v, s == BSCT))
                diag_.error(file(), msg::byte_out_of_range, where().c_str(), offset().c_str(), hex_address(v).c_str(),
                            s == BSCT ? ", or in the page of BSCT" : "");
            value = static_cast<uint8_t>(v);
        }
        put(address + i, value, owner, l, c.place);
    }
}

void Linker::place_reference(const Linked& l, const Reference& r) {
    const Module& m = *l.module;
    auto where = [&] { return place_text(l, r.place); };
    auto offset = [&] { return hex_address(r.place.offset); };
    auto file = [&] { return m.file + ":" + std::to_string(r.line); };
    const int owner = owner_for(l, r.place, r.kind.word ? 2 : 1, r.line);
    if (owner < 0) return;
    const int64_t address = field_address(l, r.place);
    int64_t value;
    bool bsct = false;
    if (r.kind.target == ro::RefTarget::block) {
        int b = l.block_of[r.symbol];
        if (b < 0) return;
        const BlockLayout& block = layout_.blocks[static_cast<std::size_t>(b)];
        value = static_cast<int64_t>(block.base) + r.addend;
        bsct = block.section == BSCT;
    } else {
        std::optional<int64_t> target = external_address(l, r.symbol);
        // Nothing is written for an undefined name; external_address has noted it for
        // report_undefined.
        if (!target) return;
        // The addend counts as signed here, so a word of $FFFE means two bytes before the symbol.
        // For a block it is added as stored.
        value = *target + sign_extend(r.addend, r.kind.word);
        // Taken from this module's own declaration of the symbol, not from the module that defines
        // it.
        bsct = m.symbols[r.symbol].section() == BSCT;
        if (r.kind.target == ro::RefTarget::branch) {
            // Branches count from the address after the field. For a one-byte field at $1001 and a
            // target at $1010, the stored offset is $1010 - $1002 = $0E.
            value -= address + (r.kind.word ? 2 : 1);
            if (!r.kind.word && (value < -128 || value > 127)) {
                diag_.error(file(), msg::branch_out_of_range, where().c_str(), offset().c_str(),
                            static_cast<long long>(value), m.symbols[r.symbol].name.c_str());
                return;
            }
            bsct = false;
        }
    }
    bool branch = r.kind.target == ro::RefTarget::branch;
    if (r.kind.word) {
        // A word branch needs no range check, because 16-bit addresses wrap: from a field at $F001
        // to $0100 the low 16 bits are $10FD, and $F003 + $10FD comes round to $0100. Other words
        // may be signed or unsigned.
        if (!branch && (value < -32768 || value > 0xFFFF))
            diag_.error(file(), msg::word_out_of_range, where().c_str(), offset().c_str(), hex_address(value).c_str());
        // High byte first, the order in which these processors read a word.
        put(address, static_cast<uint8_t>(value >> 8), owner, l, r.place);
        put(address + 1, static_cast<uint8_t>(value), owner, l, r.place);
        return;
    }
    if (!branch && !byte_fits(value, bsct))
        diag_.error(file(), msg::byte_out_of_range, where().c_str(), offset().c_str(), hex_address(value).c_str(),
                    bsct ? ", or in the page of BSCT" : "");
    put(address, static_cast<uint8_t>(value), owner, l, r.place);
}

void Linker::report_undefined() {
    // One message per name, placed under the file of the first module that refers to it and
    // listing all modules that do.
    for (const auto& [name, users] : undefined_) {
        std::string list;
        for (const Module* m : users) list += (list.empty() ? "" : ", ") + m->label();
        diag_.error(users.front()->file, msg::undefined_symbol, name.c_str(), list.c_str());
    }
}

void Linker::report_overlaps() {
    auto describe = [&](int index) {
        const Owner& o = owners_[static_cast<std::size_t>(index)];
        std::string text;
        if (o.block) {
            text.append("block ").append(layout_.blocks[static_cast<std::size_t>(o.number)].name);
            return text;
        }
        text.append("module ").append(o.linked->module->label()).append(" ");
        text.append(section_name(static_cast<unsigned>(o.number)));
        // ASCT has no base or length to show, so its part is described by name alone.
        if (o.number != 0) {
            uint32_t base = o.linked->part_base[o.number];
            uint32_t size = o.linked->module->section_length[o.number];
            text.append(" ").append(hex_address(base)).append("-");
            text.append(hex_address(static_cast<int64_t>(base) + size - 1));
        }
        return text;
    };
    for (const auto& [pair, range] : overlaps_) {
        const Owner& second = owners_[static_cast<std::size_t>(pair.second)];
        // A block that lost each of its bytes to other owners has no writer; the first linked
        // module's file then stands in.
        const std::string& file = second.linked ? second.linked->module->file : layout_.modules.front()->file;
        diag_.error(file, msg::overlap, hex_address(range.first).c_str(), hex_address(range.second).c_str(),
                    describe(pair.first).c_str(), describe(pair.second).c_str());
    }
}

// The start address: -e, or the one module whose end record carries one.
void Linker::choose_start() {
    // The first module with a start address wins. A second one is an error even when -e is given,
    // because this loop runs before the option is looked at.
    const Linked* from = nullptr;
    for (const Linked& l : linked_) {
        if (!l.module->start.given) continue;
        if (from) {
            diag_.error(l.module->file, msg::two_start_addresses, from->module->label().c_str(), l.module->label().c_str());
            continue;
        }
        from = &l;
        layout_.start = static_cast<uint32_t>(field_address(l, l.module->start.place));
    }
    if (!options_.entry) return;
    const std::string& e = *options_.entry;
    // Public names are tried before numbers, so "-e 100" means a symbol called 100 if there is one
    // and the address 100 otherwise.
    auto it = publics_.find(e);
    if (it != publics_.end()) {
        layout_.start = it->second.address;
        return;
    }
    if (std::optional<uint32_t> address = parse_number(e, MEMORY_SIZE - 1)) {
        layout_.start = *address;
        return;
    }
    diag_.error("vorklink", msg::entry_undefined, e.c_str());
}

}  // namespace

std::optional<uint32_t> parse_number(const std::string& s, uint32_t limit) { return image::parse_number(s, limit); }

std::string section_name(unsigned s) {
    // Entries 1 to 4 must keep the same order as the names that the driver's parse_section
    // accepts.
    static const char* const names[] = {"ASCT", "BSCT", "CSCT", "DSCT", "PSCT"};
    if (s < 5) return names[s];
    return "section " + std::to_string(s);
}

// The layout should be empty on entry, since modules, parts, blocks and symbols are appended to
// it. Returns true when this link added no error.
bool link_modules(const std::vector<Module>& modules, const LinkOptions& options, Layout& layout, Diagnostics& diag) {
    Linker linker(modules, options, layout, diag);
    return linker.run();
}

}  // namespace vorklink

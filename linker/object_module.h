// The linker's view of a relocatable module as read from its records, and the reader that
// turns the text of a ".ro" file (one module or several in a row) into modules.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "asmcore/output/ro_records.h"
#include "linker/diagnostics.h"

namespace vorklink {

constexpr int SECTION_COUNT = 16;
constexpr uint32_t SECTION_MASK = 0x0F;

enum class SymbolKind : uint8_t { none, public_in_section, public_in_block, external, comm_block, uncomm_block };

// One numbered symbol of a module's header.
struct ModuleSymbol {
    SymbolKind kind = SymbolKind::none;
    std::string name;
    uint32_t value = 0;  // public: value (offset in its section or block); block: its length
    uint32_t flags = 0;  // the assembler's flag word; the low four bits are the section
    uint16_t block = 0;  // public in a block: the block's number
    int line = 0;

    uint8_t section() const { return static_cast<uint8_t>(flags & SECTION_MASK); }
    bool is_block() const { return kind == SymbolKind::comm_block || kind == SymbolKind::uncomm_block; }
};

// Where a code record or a reference field lies: a section offset or an UNCOMM block offset.
struct Place {
    bool in_block = false;
    uint16_t number = 0;  // section (0-15) or the block's symbol number
    uint32_t offset = 0;
};

// The bytes of one code record with their tags (stored in the module's byte and tag arrays).
struct CodeChunk {
    Place place;
    uint32_t first = 0;  // index of the first byte in Module::bytes / Module::tags
    uint8_t count = 0;
    int line = 0;
};

struct Reference {
    ro::RefKind kind{};
    Place place;
    uint16_t addend = 0;  // the field as the assembler computed it (a byte addend in the low 8 bits)
    uint16_t symbol = 0;  // the external or the block
    int line = 0;
};

struct StartAddress {
    bool given = false;
    Place place;
    int line = 0;
};

struct Module {
    std::string file;
    std::string name;
    std::string cpu;  // the identity of the assembler that wrote it; empty when not recorded
    int first_line = 0;
    bool from_library = false;
    std::array<uint32_t, SECTION_COUNT> section_length{};
    std::vector<ModuleSymbol> symbols;  // indexed by symbol number
    std::vector<uint16_t> block_order;  // block symbol numbers in the order of their records
    std::vector<uint16_t> publics;      // public symbol numbers in record order (blocks among them
                                        // when XDEF names one)
    std::vector<CodeChunk> chunks;
    std::vector<uint8_t> bytes, tags;
    std::vector<Reference> references;
    StartAddress start;

    const ModuleSymbol* symbol(uint16_t number) const {
        return number < symbols.size() && symbols[number].kind != SymbolKind::none ? &symbols[number] : nullptr;
    }
    // "NAME (file)" for messages.
    std::string label() const { return (name.empty() ? std::string("(unnamed)") : name) + " (" + file + ")"; }
};

// Reads every module of `text`, appending them to `modules`; faults go to `diag` as
// "file:line: error: ..." and the faulty module is dropped. Returns false on any fault.
bool read_object_file(const std::string& file, std::string_view text, bool from_library, std::vector<Module>& modules,
                      Diagnostics& diag);

}  // namespace vorklink

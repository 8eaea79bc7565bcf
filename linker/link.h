// Linking: choosing the modules (libraries by need), placing sections and blocks, resolving
// public and external symbols, and building the memory image.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "asmcore/output/image_formats.h"
#include "linker/diagnostics.h"
#include "linker/object_module.h"

namespace vorklink {

constexpr uint32_t MEMORY_SIZE = image::MEMORY_SIZE;

struct LinkOptions {
    std::array<std::optional<uint32_t>, SECTION_COUNT> section_base;  // -s; index 0 unused
    std::optional<std::string> entry;                                // -e: a symbol or an address
};

// The 64K memory of the target with the addresses written so far.
using image::MemoryImage;

struct SectionLayout {
    uint32_t base = 0;
    uint32_t size = 0;  // module parts and blocks
};

// One module's part of one section.
struct PartLayout {
    const Module* module;
    uint8_t section;
    uint32_t base, size;
};

struct BlockLayout {
    std::string name;
    bool uncomm = false;
    uint8_t section = 0;
    uint32_t base = 0, length = 0;
    const Module* first = nullptr;  // the module that declared it first
};

struct SymbolLayout {
    std::string name;
    uint32_t address;
    const Module* module;
};

struct Layout {
    std::vector<const Module*> modules;  // in link order
    std::array<SectionLayout, SECTION_COUNT> sections;
    std::vector<PartLayout> parts;  // by section, then link order
    std::vector<BlockLayout> blocks;
    std::vector<SymbolLayout> symbols;
    MemoryImage image;
    std::optional<uint32_t> start;
};

// Links `modules` (plain modules and library candidates, in command-line order). Every fault
// goes to diag; returns false when there was any.
bool link_modules(const std::vector<Module>& modules, const LinkOptions& options, Layout& layout, Diagnostics& diag);

// An address or number as the command line writes it: $hex, 0xhex or decimal, at most `limit`.
std::optional<uint32_t> parse_number(const std::string& text, uint32_t limit);

// The name of section s as the assemblers spell it: ASCT, BSCT, CSCT, DSCT, PSCT or "section n".
std::string section_name(unsigned s);

}  // namespace vorklink

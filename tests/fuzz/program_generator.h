// Random programs built from the grammar of the source language: labels, every directive with
// sensible and edge operands, macros that call macros with parameters, nested conditionals,
// sections, XREF/XDEF, INCLUDE of generated files and every addressing form of every
// instruction of a CPU. The decisions come from a seeded generator or from the bytes of a
// fuzzer's input, so that a coverage-guided fuzzer steers the structure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asmcore/driver/backend.h"

// The source of every decision: the bytes given first, then a generator seeded from them.
class Choices {
public:
    explicit Choices(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    Choices(const uint8_t* data, std::size_t size);
    // A number in 0 .. n-1 (0 for n == 0).
    uint32_t below(uint32_t n);
    bool percent(uint32_t p) { return below(100) < p; }
    template <class T>
    const T& pick(std::span<const T> items) { return items[below(static_cast<uint32_t>(items.size()))]; }

private:
    uint32_t next_word();
    const uint8_t* data_ = nullptr;
    std::size_t size_ = 0, pos_ = 0;
    uint64_t state_;
};

// The operand forms of one instruction class. In a form, the generator fills in
//   {b} a byte value   {w} a word value or address   {d} a direct-page address
//   {o} a small offset {r} a near branch target       {l} any branch target
// A form that starts with '~' is an edge or faulty form: it is used only where the program
// need not assemble cleanly (never in the modules of the link equivalence).
struct ClassForms {
    int8_t class_code;
    std::span<const std::string_view> forms;
};

// What the generator knows of one CPU. Rows of a class missing from `classes` get the
// `generic` forms, so that a new instruction class is generated from the start.
struct CpuForms {
    const Backend* backend;
    std::span<const ClassForms> classes;     // sorted by class code
    std::span<const std::string_view> generic;
    std::string_view secondary_enable;       // the OPT keyword that enables the secondary table
    std::span<const std::string_view> extra_lines;  // CPU directives (SETDP, ...), '~' as above
};

const CpuForms& m6809_forms();
const CpuForms& m6800_forms();
const CpuForms& m68hc11_forms();

struct GeneratedProgram {
    std::map<std::string, std::string> files;  // every source, included files too
    std::vector<std::string> args;            // options, then the source files
    bool absolute = true;                     // no section, linkage or block directive
    bool listing_complete = true;             // no statement hides lines from the listing
};

// A program that uses everything the language has, for the crash, pass and listing checks.
GeneratedProgram generate_program(Choices& choices, const CpuForms& cpu);

// The same code twice: as one absolute source at `base`, and as modules (one PSCT part each,
// calling each other through XDEF and XREF) that vorklink places from `base`.
struct GeneratedModules {
    uint16_t base = 0x1000;
    std::string absolute;
    std::vector<std::string> modules;
};
GeneratedModules generate_modules(Choices& choices, const CpuForms& cpu);

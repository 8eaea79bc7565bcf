// The contract between the assembler core and one CPU module.
// The core never names a CPU; each program hands exactly one Backend to run_assembler.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct Assembler;

// One row of an operation table. Tables are sorted byte-wise by mnemonic, without duplicates.
struct OpcodeEntry {
    std::string_view mnemonic;  // lower case
    int8_t class_code;          // '#' directive, '$' macro call, otherwise a back-end class
    uint16_t value;             // opcode (meaning per class is the back-end's) or directive handler number
    int8_t cycles;              // base machine cycles, shown with -c; 0 for directives
};

constexpr int8_t CLASS_DIRECTIVE = '#';
constexpr int8_t CLASS_MACRO = '$';

// True when the rows are strictly ascending by mnemonic (sorted, no duplicates).
constexpr bool table_is_sorted(std::span<const OpcodeEntry> rows) {
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (!(rows[i - 1].mnemonic < rows[i].mnemonic)) return false;
    return true;
}

// An OPT keyword of one CPU's own (z01 of the 6800, h6309 of the 6809): from its line on, and in
// pass 2 from the start when pass 1 reached it, the modes it names are on; nothing turns them off.
struct CpuOption {
    const char* keyword;  // lower case
    uint8_t modes;        // CPU_MODE_* bits, and bits of the back-end's own above them
    // The processor whose instructions the keyword turns on ("6801"), named in the hint of
    // "Unrecognized Mnemonic" for one of them met while the keyword is not in force; may be null.
    const char* processor = nullptr;
};

constexpr uint8_t CPU_MODE_SECONDARY = 0x01;  // secondary_table searched
constexpr uint8_t CPU_MODE_TERTIARY = 0x02;   // tertiary_table searched
constexpr uint8_t CPU_MODE_FIRST_OWN = 0x04;  // the lowest bit a back-end may give its own meaning

struct Backend {
    // Always searched, after macro-first lookup and before the directive table.
    std::span<const OpcodeEntry> primary_table;
    // Searched after the primary table only once an OPT keyword of cpu_options with
    // CPU_MODE_SECONDARY has enabled it; may be empty.
    std::span<const OpcodeEntry> secondary_table;
    // Program identity: banner, listing heading, default module name ("VORK....").
    std::string_view identity;
    // Called once at start-up: define_predefined_symbols, then the register names
    // (flags: register bit | SYM_RESERVED | SYM_DEFINED_PASS2 | SYM_DEFINED), then address_limit.
    void (*register_reserved_words)(Assembler& as);
    // Called for every instruction statement with operand_cursor at the start of operand_text.
    // Must emit the same number of bytes in both passes, whatever the operand; reports its own
    // errors; a class it does not know ends the run with fatal "Error in Mnemonic table".
    void (*assemble_instruction)(Assembler& as, uint16_t value, int8_t class_code);
    // Searched after the secondary table once a keyword with CPU_MODE_TERTIARY was given; may be
    // empty.
    std::span<const OpcodeEntry> tertiary_table;
    // The CPU's own OPT keywords, tried before the core's; may be empty.
    std::span<const CpuOption> cpu_options;
};

// Sections, COMM and UNCOMM blocks, externals and publics, module name and identification.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct Assembler;
struct SymbolEntry;

constexpr int SECTION_COUNT = 16;

struct SectionState {
    uint16_t current_section = 0;
    std::array<int32_t, SECTION_COUNT> section_counters{};
    bool relocatable_output = false;
    bool in_block = false;
    bool block_is_uncomm = false;
    SymbolEntry* current_block = nullptr;
    bool has_module_name = false;
    std::string module_name;
    bool has_ident = false;
    std::string ident_text;
};

// Switches to section `number` when block is null, otherwise into the block.
void select_section(Assembler& as, int number, SymbolEntry* block);

// Directive handlers (called by the directive dispatcher).
void directive_select_section(Assembler& as, int number);  // ASCT BSCT CSCT DSCT PSCT
void directive_section(Assembler& as);                     // SECTION
void directive_comm(Assembler& as, bool uncomm);           // COMM, UNCOMM
void directive_xref(Assembler& as);
void directive_xdef(Assembler& as);
void directive_name(Assembler& as);                        // NAME, NAM
void directive_idnt(Assembler& as);
// Called by END after it has recorded its operand: a block-relative start address must know
// its block, or the end record could not name it.
void check_start_block(Assembler& as);

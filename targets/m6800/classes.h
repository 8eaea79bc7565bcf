// Class codes of the 6800/6801 opcode tables and the pieces of the encoder shared by its files.
#pragma once

#include <array>
#include <cstdint>

#include "asmcore/driver/backend.h"

struct Assembler;

namespace m6800 {

// Class codes: the contract between the opcode tables and assemble_instruction.
// Beside each, what the row's opcode denotes.
constexpr int8_t CL_INHERENT = 0;            // the instruction; operand ignored
constexpr int8_t CL_GENERAL = 1;             // immediate form (8-bit); direct +10, indexed +20, extended +30
constexpr int8_t CL_BRANCH = 3;              // the instruction, 8-bit displacement
constexpr int8_t CL_STORE = 6;               // as CL_GENERAL, immediate refused (JSR is one of them)
constexpr int8_t CL_MEMORY = 15;             // indexed form; extended +10, no direct; NEG A is -20, NEG B -10
constexpr int8_t CL_WORD = 16;               // as CL_GENERAL, 16-bit immediate
constexpr int8_t CL_ACC_OPERAND = 37;        // as CL_GENERAL for A; +40 for B, named in the operand (ADD B)
constexpr int8_t CL_STORE_ACC_OPERAND = 38;  // as CL_STORE for A; +40 for B (STA B)
constexpr int8_t CL_ACC_INHERENT = 39;       // the instruction for A; +1 for B, named in the operand (PSH B)
constexpr int8_t CL_IMMEDIATE_MEMORY = 40;   // AIM..TIM: indexed form, then the mask; direct +10

constexpr std::size_t M6800_OPCODE_COUNT = 125;
constexpr std::size_t M6801_OPCODE_COUNT = 12;
constexpr std::size_t HD6301_OPCODE_COUNT = 6;
extern const std::array<OpcodeEntry, M6800_OPCODE_COUNT> m6800_opcode_table;
// The 6801 additions, searched only after OPT z01 (or h6301).
extern const std::array<OpcodeEntry, M6801_OPCODE_COUNT> m6801_opcode_table;
// The 6301's own additions, searched only after OPT h6301.
extern const std::array<OpcodeEntry, HD6301_OPCODE_COUNT> hd6301_opcode_table;

void register_6800_reserved_words(Assembler& as);
void assemble_6800_instruction(Assembler& as, uint16_t value, int8_t class_code);

// The 6801's cycles of an opcode; 0 for one that is no 6801 instruction.
int m6801_cycles(uint8_t opcode);
// The 6301's cycles of an opcode; 0 for one that is no 6301 instruction.
int hd6301_cycles(uint8_t opcode);

// Encoder pieces.
void add_cycles(Assembler& as, int n);
// n,X (or X alone) after the indexed-form opcode.
void encode_indexed(Assembler& as, uint8_t opcode);
// The offset of n,X (or X alone), after the opcode (and the mask of AIM..TIM).
void encode_index_offset(Assembler& as);

}  // namespace m6800

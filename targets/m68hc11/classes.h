// Class codes of the 68HC11 instruction table and the pieces of the encoder shared by its files.
#pragma once

#include <array>
#include <cstdint>

#include "asmcore/driver/backend.h"

struct Assembler;

// Class codes: the contract between the instruction table and assemble_instruction. Beside each,
// what the row's opcode denotes. For the general classes it is the immediate column: direct
// +0x10, indexed +0x20, extended +0x30.
constexpr int8_t CL_INHERENT = 0;           // the instruction; operand ignored
constexpr int8_t CL_GENERAL = 1;            // 8-bit immediate column
constexpr int8_t CL_BRANCH = 3;             // the instruction, 8-bit displacement
constexpr int8_t CL_STORE = 6;              // immediate column (not an instruction itself)
constexpr int8_t CL_INHERENT_PREBYTE = 13;  // second byte after 0x18
constexpr int8_t CL_MEMORY = 15;            // X-indexed form; extended +0x10, no direct form
constexpr int8_t CL_WORD = 16;              // 16-bit immediate column
constexpr int8_t CL_BIT_BRANCH = 17;        // X-indexed form of BRSET/BRCLR; direct -0x0C
constexpr int8_t CL_BIT_SET = 18;           // X-indexed form of BSET/BCLR; direct -0x08
constexpr int8_t CL_COMPARE_D = 19;         // CPD on pages 0x1A and 0xCD, 16-bit immediate column
constexpr int8_t CL_X_REGISTER = 20;        // X register rows, 16-bit; Y-indexed on page 0xCD
constexpr int8_t CL_X_STORE = 21;           // STX; Y-indexed on page 0xCD
constexpr int8_t CL_Y_REGISTER = 22;        // Y register rows on pages 0x18 and 0x1A, 16-bit
constexpr int8_t CL_Y_STORE = 23;           // STY on pages 0x18 and 0x1A
constexpr int8_t CL_ACC_INHERENT = 24;      // the instruction for A; +1 for B, named in the operand (PSH B)

constexpr std::size_t M68HC11_OPCODE_COUNT = 157;
extern const std::array<OpcodeEntry, M68HC11_OPCODE_COUNT> m68hc11_opcode_table;

void register_68hc11_reserved_words(Assembler& as);
void assemble_68hc11_instruction(Assembler& as, uint16_t value, int8_t class_code);

// Encoder pieces shared by the instruction files.
// (In a namespace of the CPU: a program may link every back-end, and each has these two.)
namespace m68hc11 {
void add_cycles(Assembler& as, int n);
// Indexed encoding of opcode (the indexed-column opcode; any prebyte already emitted).
void encode_indexed(Assembler& as, uint8_t opcode);
}  // namespace m68hc11
using m68hc11::add_cycles;
using m68hc11::encode_indexed;
// BSET, BCLR, BRSET, BRCLR, which read their own operand list.
void encode_bit_instruction(Assembler& as, uint8_t opcode, int8_t class_code);

// Class codes of the 6809 opcode table and the pieces of the encoder shared by its files.
#pragma once

#include <array>
#include <cstdint>

#include "asmcore/driver/backend.h"

struct Assembler;

// Class codes: the contract between the opcode table and assemble_instruction.
// Beside each, what the row's opcode denotes.
constexpr int8_t CL_INHERENT = 0;           // the instruction; operand ignored
constexpr int8_t CL_GENERAL = 1;            // immediate form (8-bit); direct +10, indexed +20, extended +30
constexpr int8_t CL_IMMEDIATE = 2;          // the instruction, 8-bit immediate only
constexpr int8_t CL_BRANCH = 3;             // the instruction, 8-bit displacement
constexpr int8_t CL_LONG_BRANCH_10 = 4;     // second byte after the 0x10 prebyte, 16-bit displacement
constexpr int8_t CL_LONG_BRANCH = 5;        // the instruction, 16-bit displacement
constexpr int8_t CL_STORE = 6;              // direct form; indexed +10, extended +20
constexpr int8_t CL_GENERAL_10 = 7;         // as CL_GENERAL on page 0x10, 16-bit immediate
constexpr int8_t CL_GENERAL_11 = 8;         // as CL_GENERAL on page 0x11, 16-bit immediate
constexpr int8_t CL_REGISTER_PAIR = 9;      // TFR/EXG: the instruction, then the register-pair postbyte
constexpr int8_t CL_LOAD_EFFECTIVE = 10;    // LEA: the instruction, indexed only
constexpr int8_t CL_REGISTER_LIST = 11;     // PSH/PUL: the instruction, then the register mask
constexpr int8_t CL_STORE_10 = 12;          // as CL_STORE on page 0x10
constexpr int8_t CL_INHERENT_PREBYTE = 13;  // second byte after 0x10
constexpr int8_t CL_INHERENT_11 = 14;       // second byte after 0x11
constexpr int8_t CL_MEMORY = 15;            // direct form (00-0F); indexed +60, extended +70
constexpr int8_t CL_WORD = 16;              // as CL_GENERAL, 16-bit immediate
constexpr int8_t CL_SET_DIRECT_PAGE = 17;   // SETDP: no code; declares the page DP holds

constexpr std::size_t M6809_OPCODE_COUNT = 149;
extern const std::array<OpcodeEntry, M6809_OPCODE_COUNT> m6809_opcode_table;

// Register codes given by recognise_register: the transfer/exchange numbers, plus PCR.
constexpr int REG_NONE = -1;
constexpr int REG_D = 0, REG_X = 1, REG_Y = 2, REG_U = 3, REG_S = 4, REG_PC = 5;
constexpr int REG_A = 8, REG_B = 9, REG_CC = 10, REG_DP = 11, REG_PCR = 12;

// The register named at p (followed by the end of the text or one of " \t\n\r,+-]=;*"),
// or REG_NONE. p is not moved.
int recognise_register(const char* p);
// Steps over the letters, '_' and '.' at p: the name of a register, recognised or not.
const char* skip_register_name(const char* p);
void register_6809_reserved_words(Assembler& as);

// Encoder pieces.
// (In a namespace of the CPU: a program may link every back-end, and each has these two.)
namespace m6809 {
void add_cycles(Assembler& as, int n);
// Indexed encoding of opcode (the indexed-column opcode; any prebyte already emitted).
void encode_indexed(Assembler& as, uint8_t opcode);
}  // namespace m6809
using m6809::add_cycles;
using m6809::encode_indexed;
void encode_branch(Assembler& as, uint8_t opcode, int8_t class_code);
void encode_register_pair(Assembler& as, uint8_t opcode);
void encode_register_list(Assembler& as, uint8_t opcode);
void assemble_6809_instruction(Assembler& as, uint16_t value, int8_t class_code);

// Class codes of the 6809 opcode table and the pieces of the encoder shared by its files.
#pragma once

#include <array>
#include <cstdint>

#include "asmcore/driver/backend.h"
#include "asmcore/driver/backend_support.h"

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
// The 6309 additions (the secondary table, searched after OPT h6309).
constexpr int8_t CL_LOAD_QUAD = 18;         // LDQ: 32-bit immediate CD; direct 10 DC, indexed +10, extended +20
constexpr int8_t CL_GENERAL_11_BYTE = 19;   // as CL_GENERAL on page 0x11, 8-bit immediate (LDE, DIVD)
constexpr int8_t CL_STORE_11 = 20;          // as CL_STORE on page 0x11 (STE, STF)
constexpr int8_t CL_IMMEDIATE_11 = 21;      // second byte after 0x11, 8-bit immediate only (LDMD)
constexpr int8_t CL_INTER_REGISTER = 22;    // second byte after 0x10, then the register-pair postbyte
constexpr int8_t CL_IMMEDIATE_MEMORY = 23;  // AIM..TIM: direct form, then the mask; indexed +60, extended +70
constexpr int8_t CL_BIT_TRANSFER = 24;      // BAND..STBT: second byte after 0x11, bit postbyte, direct address
constexpr int8_t CL_BLOCK_TRANSFER = 25;    // TFM: second byte after 0x11 for r+,r+; +1 r-,r-; +2 r+,r; +3 r,r+

constexpr std::size_t M6809_OPCODE_COUNT = 149;
extern const std::array<OpcodeEntry, M6809_OPCODE_COUNT> m6809_opcode_table;
constexpr std::size_t H6309_OPCODE_COUNT = 84;
extern const std::array<OpcodeEntry, H6309_OPCODE_COUNT> h6309_opcode_table;

// The 6309's modes: CPU_MODE_SECONDARY (OPT h6309) turns its instructions, registers and
// indexed forms on; native (OPT native) gives the cycle figures of its native mode.
constexpr uint8_t H6309_MODE_NATIVE = CPU_MODE_FIRST_OWN;
// The 6309's instructions, registers and indexed forms are on in this pass.
bool h6309_enabled(const Assembler& as);

// Register codes given by recognise_register: the transfer/exchange numbers, plus PCR.
constexpr int REG_NONE = -1;
constexpr int REG_D = 0, REG_X = 1, REG_Y = 2, REG_U = 3, REG_S = 4, REG_PC = 5;
constexpr int REG_A = 8, REG_B = 9, REG_CC = 10, REG_DP = 11, REG_PCR = 16;
// The 6309's: W (E:F), V, the zero register 0, E and F.
constexpr int REG_W = 6, REG_V = 7, REG_ZERO = 12, REG_E = 14, REG_F = 15;

// The register named at p (followed by the end of the text or one of " \t\n\r,+-]=;*"),
// or REG_NONE. p is not moved.
int recognise_register(const char* p);
// The same over the registers of the program's CPU: after OPT h6309 also W, V, E, F and 0.
int recognise_register(const Assembler& as, const char* p);
// p names one of the 6309's own registers (W, V, E, F, 0), whether they are on or not.
bool names_6309_register(const char* p);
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
// The postbyte and offset of an indexed operand, after the opcode (and the mask of AIM..TIM).
void encode_index_postbyte(Assembler& as);
// The W forms ,W  n,W  ,W++  ,--W and their indirect forms (base 0x80, or 0x90 indirect).
void encode_w_indexed(Assembler& as, bool indirect, int32_t value, bool unfixed, ForcedForm forced, int decrements,
                      int increments);
void encode_branch(Assembler& as, uint8_t opcode, int8_t class_code);
// sizes_may_differ: the 6309's inter-register instructions, which define mixed sizes.
void encode_register_pair(Assembler& as, uint8_t opcode, bool sizes_may_differ = false);
void encode_register_list(Assembler& as, uint8_t opcode);
void assemble_6809_instruction(Assembler& as, uint16_t value, int8_t class_code);
// The 6309 instructions whose operands the 6809 has no form for: TFM and the bit transfers.
void encode_block_transfer(Assembler& as, uint8_t opcode);
void encode_bit_transfer(Assembler& as, uint8_t opcode);
// The 6309's cycle figure of the instruction whose bytes start at code (count bytes): the
// emulation-mode figure, or with native the native-mode one; 0 for bytes it does not know.
int h6309_cycles(const uint8_t* code, std::size_t count, bool native);

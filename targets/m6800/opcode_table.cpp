// The 6800 instruction table and the 6801 additions: every mnemonic of vork6800 with its class,
// opcode and base cycles, including the forms with the accumulator in the operand (ADD A, STA B).
#include "targets/m6800/classes.h"

namespace m6800 {

// Rows sorted byte-wise by mnemonic. Columns: mnemonic, class, opcode, base cycles. The opcode is
// the immediate form for the general, store and word classes (the store rows have none, so it is
// only the base of the others), the indexed form for the memory rows; the cycle figure is the
// immediate figure of the general classes, the extended figure of the memory rows, the figure of
// a branch. The addressing-mode additions are made by the encoder.
constexpr std::array<OpcodeEntry, M6800_OPCODE_COUNT> m6800_rows{{
    {"aba",   CL_INHERENT,          0x1B,  2},
    {"adc",   CL_ACC_OPERAND,       0x89,  2},
    {"adca",  CL_GENERAL,           0x89,  2},
    {"adcb",  CL_GENERAL,           0xC9,  2},
    {"add",   CL_ACC_OPERAND,       0x8B,  2},
    {"adda",  CL_GENERAL,           0x8B,  2},
    {"addb",  CL_GENERAL,           0xCB,  2},
    {"and",   CL_ACC_OPERAND,       0x84,  2},
    {"anda",  CL_GENERAL,           0x84,  2},
    {"andb",  CL_GENERAL,           0xC4,  2},
    {"asl",   CL_MEMORY,            0x68,  6},
    {"asla",  CL_INHERENT,          0x48,  2},
    {"aslb",  CL_INHERENT,          0x58,  2},
    {"asr",   CL_MEMORY,            0x67,  6},
    {"asra",  CL_INHERENT,          0x47,  2},
    {"asrb",  CL_INHERENT,          0x57,  2},
    {"bcc",   CL_BRANCH,            0x24,  4},
    {"bcs",   CL_BRANCH,            0x25,  4},
    {"beq",   CL_BRANCH,            0x27,  4},
    {"bge",   CL_BRANCH,            0x2C,  4},
    {"bgt",   CL_BRANCH,            0x2E,  4},
    {"bhi",   CL_BRANCH,            0x22,  4},
    {"bhs",   CL_BRANCH,            0x24,  4},
    {"bit",   CL_ACC_OPERAND,       0x85,  2},
    {"bita",  CL_GENERAL,           0x85,  2},
    {"bitb",  CL_GENERAL,           0xC5,  2},
    {"ble",   CL_BRANCH,            0x2F,  4},
    {"blo",   CL_BRANCH,            0x25,  4},
    {"bls",   CL_BRANCH,            0x23,  4},
    {"blt",   CL_BRANCH,            0x2D,  4},
    {"bmi",   CL_BRANCH,            0x2B,  4},
    {"bne",   CL_BRANCH,            0x26,  4},
    {"bpl",   CL_BRANCH,            0x2A,  4},
    {"bra",   CL_BRANCH,            0x20,  4},
    {"bsr",   CL_BRANCH,            0x8D,  8},
    {"bvc",   CL_BRANCH,            0x28,  4},
    {"bvs",   CL_BRANCH,            0x29,  4},
    {"cba",   CL_INHERENT,          0x11,  2},
    {"clc",   CL_INHERENT,          0x0C,  2},
    {"cli",   CL_INHERENT,          0x0E,  2},
    {"clr",   CL_MEMORY,            0x6F,  6},
    {"clra",  CL_INHERENT,          0x4F,  2},
    {"clrb",  CL_INHERENT,          0x5F,  2},
    {"clv",   CL_INHERENT,          0x0A,  2},
    {"cmp",   CL_ACC_OPERAND,       0x81,  2},
    {"cmpa",  CL_GENERAL,           0x81,  2},
    {"cmpb",  CL_GENERAL,           0xC1,  2},
    {"com",   CL_MEMORY,            0x63,  6},
    {"coma",  CL_INHERENT,          0x43,  2},
    {"comb",  CL_INHERENT,          0x53,  2},
    {"cpx",   CL_WORD,              0x8C,  3},
    {"daa",   CL_INHERENT,          0x19,  2},
    {"dec",   CL_MEMORY,            0x6A,  6},
    {"deca",  CL_INHERENT,          0x4A,  2},
    {"decb",  CL_INHERENT,          0x5A,  2},
    {"des",   CL_INHERENT,          0x34,  4},
    {"dex",   CL_INHERENT,          0x09,  4},
    {"eor",   CL_ACC_OPERAND,       0x88,  2},
    {"eora",  CL_GENERAL,           0x88,  2},
    {"eorb",  CL_GENERAL,           0xC8,  2},
    {"inc",   CL_MEMORY,            0x6C,  6},
    {"inca",  CL_INHERENT,          0x4C,  2},
    {"incb",  CL_INHERENT,          0x5C,  2},
    {"ins",   CL_INHERENT,          0x31,  4},
    {"inx",   CL_INHERENT,          0x08,  4},
    {"jmp",   CL_MEMORY,            0x6E,  3},
    {"jsr",   CL_STORE,             0x8D,  7},
    {"lda",   CL_ACC_OPERAND,       0x86,  2},
    {"ldaa",  CL_GENERAL,           0x86,  2},
    {"ldab",  CL_GENERAL,           0xC6,  2},
    {"lds",   CL_WORD,              0x8E,  3},
    {"ldx",   CL_WORD,              0xCE,  3},
    {"lsl",   CL_MEMORY,            0x68,  6},
    {"lsla",  CL_INHERENT,          0x48,  2},
    {"lslb",  CL_INHERENT,          0x58,  2},
    {"lsr",   CL_MEMORY,            0x64,  6},
    {"lsra",  CL_INHERENT,          0x44,  2},
    {"lsrb",  CL_INHERENT,          0x54,  2},
    {"neg",   CL_MEMORY,            0x60,  6},
    {"nega",  CL_INHERENT,          0x40,  2},
    {"negb",  CL_INHERENT,          0x50,  2},
    {"nop",   CL_INHERENT,          0x01,  2},
    {"ora",   CL_ACC_OPERAND,       0x8A,  2},
    {"oraa",  CL_GENERAL,           0x8A,  2},
    {"orab",  CL_GENERAL,           0xCA,  2},
    {"psh",   CL_ACC_INHERENT,      0x36,  4},
    {"psha",  CL_INHERENT,          0x36,  4},
    {"pshb",  CL_INHERENT,          0x37,  4},
    {"pul",   CL_ACC_INHERENT,      0x32,  4},
    {"pula",  CL_INHERENT,          0x32,  4},
    {"pulb",  CL_INHERENT,          0x33,  4},
    {"rol",   CL_MEMORY,            0x69,  6},
    {"rola",  CL_INHERENT,          0x49,  2},
    {"rolb",  CL_INHERENT,          0x59,  2},
    {"ror",   CL_MEMORY,            0x66,  6},
    {"rora",  CL_INHERENT,          0x46,  2},
    {"rorb",  CL_INHERENT,          0x56,  2},
    {"rti",   CL_INHERENT,          0x3B, 10},
    {"rts",   CL_INHERENT,          0x39,  5},
    {"sba",   CL_INHERENT,          0x10,  2},
    {"sbc",   CL_ACC_OPERAND,       0x82,  2},
    {"sbca",  CL_GENERAL,           0x82,  2},
    {"sbcb",  CL_GENERAL,           0xC2,  2},
    {"sec",   CL_INHERENT,          0x0D,  2},
    {"sei",   CL_INHERENT,          0x0F,  2},
    {"sev",   CL_INHERENT,          0x0B,  2},
    {"sta",   CL_STORE_ACC_OPERAND, 0x87,  3},
    {"staa",  CL_STORE,             0x87,  3},
    {"stab",  CL_STORE,             0xC7,  3},
    {"sts",   CL_STORE,             0x8F,  4},
    {"stx",   CL_STORE,             0xCF,  4},
    {"sub",   CL_ACC_OPERAND,       0x80,  2},
    {"suba",  CL_GENERAL,           0x80,  2},
    {"subb",  CL_GENERAL,           0xC0,  2},
    {"swi",   CL_INHERENT,          0x3F, 12},
    {"tab",   CL_INHERENT,          0x16,  2},
    {"tap",   CL_INHERENT,          0x06,  2},
    {"tba",   CL_INHERENT,          0x17,  2},
    {"tpa",   CL_INHERENT,          0x07,  2},
    {"tst",   CL_MEMORY,            0x6D,  6},
    {"tsta",  CL_INHERENT,          0x4D,  2},
    {"tstb",  CL_INHERENT,          0x5D,  2},
    {"tsx",   CL_INHERENT,          0x30,  4},
    {"txs",   CL_INHERENT,          0x35,  4},
    {"wai",   CL_INHERENT,          0x3E,  9},
}};

// size() is the declared M6800_OPCODE_COUNT, not a count of the rows written above. A new row
// therefore needs the constant in classes.h and this number raised together. One row too many does
// not compile; one too few leaves an entry at the end filled from an empty initializer.
static_assert(m6800_rows.size() == 125);
// Only the names have to differ: bcc and bhs share 0x24. BSR and JSR share 0x8D, but the class
// separates them: the branch emits 0x8D itself, while encode_store refuses the immediate form and
// goes on to 0xAD, 0xBD or, after OPT z01, 0x9D. As encode_store knows JSR by that 0x8D alone, no
// other store row may have it. A store row also gives the cycles before the mode is added: STAA's
// 3 becomes 4 direct, 5 extended and 6 indexed, while JSR's 7 becomes 9 extended and 8 indexed,
// after its correction of -2.
static_assert(table_is_sorted(m6800_rows), "6800 opcode table must be sorted and free of duplicates");

// The 6801 additions: D-register arithmetic, ABX, MUL, the X stack operations and BRN.
constexpr std::array<OpcodeEntry, M6801_OPCODE_COUNT> m6801_rows{{
    {"abx",   CL_INHERENT,          0x3A,  3},
    {"addd",  CL_WORD,              0xC3,  4},
    {"asld",  CL_INHERENT,          0x05,  3},
    {"brn",   CL_BRANCH,            0x21,  3},
    {"ldd",   CL_WORD,              0xCC,  3},
    {"lsld",  CL_INHERENT,          0x05,  3},
    {"lsrd",  CL_INHERENT,          0x04,  3},
    {"mul",   CL_INHERENT,          0x3D, 10},
    {"pshx",  CL_INHERENT,          0x3C,  4},
    {"pulx",  CL_INHERENT,          0x38,  5},
    {"std",   CL_STORE,             0xCD,  3},
    {"subd",  CL_WORD,              0x83,  4},
}};

// The word rows hold the immediate opcode, as in the main table, and STD only a base: 0xCD is
// never emitted for it, its forms being 0xDD direct, 0xED indexed and 0xFD extended. The cycle
// column is a starting figure that assemble_6800_instruction replaces from m6801_cycles when it
// has one for the opcode: STD n,X adds up to 3 + 3 = 6 and is then listed with 5.
static_assert(m6801_rows.size() == 12);
// Each table is checked by itself, so a mnemonic that also stood in the main table would not be
// noticed here. The twelve names above are all absent from it.
static_assert(table_is_sorted(m6801_rows), "6801 opcode table must be sorted and free of duplicates");

// The 6301's own additions: the immediate-to-memory instructions (indexed opcode; the cycles are
// the indexed figure), XGDX and SLP.
constexpr std::array<OpcodeEntry, HD6301_OPCODE_COUNT> hd6301_rows{{
    {"aim",   CL_IMMEDIATE_MEMORY,  0x61,  7},
    {"eim",   CL_IMMEDIATE_MEMORY,  0x65,  7},
    {"oim",   CL_IMMEDIATE_MEMORY,  0x62,  7},
    {"slp",   CL_INHERENT,          0x1A,  4},
    {"tim",   CL_IMMEDIATE_MEMORY,  0x6B,  5},
    {"xgdx",  CL_INHERENT,          0x18,  2},
}};

// AIM, EIM, OIM and TIM take the direct form at +0x10, not the +0x20 and +0x30 steps of the
// general rows: AIM #1,5 gives 71 01 05 and AIM #1,5,X gives 61 01 05. Their encoder adds no
// cycles for the direct form; hd6301_cycles supplies the difference, so that AIM goes from 7 to 6
// and TIM from 5 to 4.
static_assert(hd6301_rows.size() == 6);
// The order is by name and not by opcode, which is why OIM (0x62) follows EIM (0x65).
static_assert(table_is_sorted(hd6301_rows), "6301 opcode table must be sorted and free of duplicates");

// The constexpr rows are local to this file, where the assertions can evaluate them; these copies
// are what other files link to. A const object at namespace scope would be local as well, but the
// extern declarations in classes.h give these three external linkage, so that include must stay.
// The back-end keeps spans over the arrays, not copies of them.
const std::array<OpcodeEntry, M6800_OPCODE_COUNT> m6800_opcode_table = m6800_rows;
// Passed to the back-end as its second table, next to the main one. Both z01 and h6301 set
// CPU_MODE_SECONDARY, so a 6301 source has these instructions as well.
const std::array<OpcodeEntry, M6801_OPCODE_COUNT> m6801_opcode_table = m6801_rows;
// Stands apart from the 6801 rows because only h6301 also sets CPU_MODE_TERTIARY. The same flag
// makes assemble_6800_instruction take its figures from hd6301_cycles instead of m6801_cycles,
// which holds 0 for all six of these instructions.
const std::array<OpcodeEntry, HD6301_OPCODE_COUNT> hd6301_opcode_table = hd6301_rows;

}  // namespace m6800

// A second opcode table written from the 6800 and 6801 instruction sets (opcode and published
// cycle count of every addressing mode of every mnemonic), checked against the production tables
// and the encoder, together with the older spellings that name the accumulator in the operand.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "targets/m6800/m6800.h"
#include "tests/support/statement_runner.h"

namespace {

// Every later check leans on two hand-written lists: rows by spelling, and opcodes with a cycle
// figure for each CPU. The lists are first compared with each other, so that a slip in one shows
// up before the encoder is blamed. The spellings are then matched as sets with the backend's
// primary and secondary tables, and each form that exists is assembled as a single statement, its
// bytes, length and cycles compared with the row. Two further tests cover what the rows cannot
// express: the fallback when a form is missing, and the accumulator written as an operand. The
// tests share constant data and can run in any order.
struct Op {
    int opcode = -1;  // -1: the CPU has no such form
    // The 6800's figure in a row with m6801 false, the 6801's in a row with it true. It means
    // nothing while opcode is -1.
    int cycles = 0;
};

// One row per spelling, not per opcode: asl and lsl are separate rows that both hold 0x68 for the
// indexed form, and bcc and bhs both hold 0x24. The rows are filled by position, so the order of
// these fields must stay that of the columns in the table below.
struct Reference {
    const char* mnemonic;
    // Decides three things: which production table must hold the mnemonic, which column of the
    // opcode list its cycles are compared with, and whether check_form also assembles it with the
    // 6801 additions left off.
    bool m6801;      // a 6801 addition
    // Picks the immediate operand that is tried and its length: "#$1234" and 3 bytes when true,
    // "#$12" and 2 when false. It stays false for stx, sts and std, which handle 16 bits but have
    // no immediate form.
    bool word;       // 16-bit immediate
    // A form the mnemonic lacks is written as none, and the tests recognise it by its negative
    // opcode.
    Op inherent, immediate, direct, indexed, extended, relative;
};

// The empty braces leave the default member values in place, so every empty cell of the table has
// opcode -1 and 0 cycles.
constexpr Op none{};

// clang-format off
const Reference reference[] = {
    // mnemonic 6801  word   inherent     immediate    direct       indexed      extended     relative
    {"aba",  false, false, {0x1B, 2},  none,        none,        none,        none,        none},
    {"adca", false, false, none,       {0x89, 2},   {0x99, 3},   {0xA9, 5},   {0xB9, 4},   none},
    {"adcb", false, false, none,       {0xC9, 2},   {0xD9, 3},   {0xE9, 5},   {0xF9, 4},   none},
    {"adda", false, false, none,       {0x8B, 2},   {0x9B, 3},   {0xAB, 5},   {0xBB, 4},   none},
    {"addb", false, false, none,       {0xCB, 2},   {0xDB, 3},   {0xEB, 5},   {0xFB, 4},   none},
    {"anda", false, false, none,       {0x84, 2},   {0x94, 3},   {0xA4, 5},   {0xB4, 4},   none},
    {"andb", false, false, none,       {0xC4, 2},   {0xD4, 3},   {0xE4, 5},   {0xF4, 4},   none},
    {"asl",  false, false, none,       none,        none,        {0x68, 7},   {0x78, 6},   none},
    {"asla", false, false, {0x48, 2},  none,        none,        none,        none,        none},
    {"aslb", false, false, {0x58, 2},  none,        none,        none,        none,        none},
    {"asr",  false, false, none,       none,        none,        {0x67, 7},   {0x77, 6},   none},
    {"asra", false, false, {0x47, 2},  none,        none,        none,        none,        none},
    {"asrb", false, false, {0x57, 2},  none,        none,        none,        none,        none},
    {"bcc",  false, false, none,       none,        none,        none,        none,        {0x24, 4}},
    {"bcs",  false, false, none,       none,        none,        none,        none,        {0x25, 4}},
    {"beq",  false, false, none,       none,        none,        none,        none,        {0x27, 4}},
    {"bge",  false, false, none,       none,        none,        none,        none,        {0x2C, 4}},
    {"bgt",  false, false, none,       none,        none,        none,        none,        {0x2E, 4}},
    {"bhi",  false, false, none,       none,        none,        none,        none,        {0x22, 4}},
    {"bhs",  false, false, none,       none,        none,        none,        none,        {0x24, 4}},
    {"bita", false, false, none,       {0x85, 2},   {0x95, 3},   {0xA5, 5},   {0xB5, 4},   none},
    {"bitb", false, false, none,       {0xC5, 2},   {0xD5, 3},   {0xE5, 5},   {0xF5, 4},   none},
    {"ble",  false, false, none,       none,        none,        none,        none,        {0x2F, 4}},
    {"blo",  false, false, none,       none,        none,        none,        none,        {0x25, 4}},
    {"bls",  false, false, none,       none,        none,        none,        none,        {0x23, 4}},
    {"blt",  false, false, none,       none,        none,        none,        none,        {0x2D, 4}},
    {"bmi",  false, false, none,       none,        none,        none,        none,        {0x2B, 4}},
    {"bne",  false, false, none,       none,        none,        none,        none,        {0x26, 4}},
    {"bpl",  false, false, none,       none,        none,        none,        none,        {0x2A, 4}},
    {"bra",  false, false, none,       none,        none,        none,        none,        {0x20, 4}},
    {"bsr",  false, false, none,       none,        none,        none,        none,        {0x8D, 8}},
    {"bvc",  false, false, none,       none,        none,        none,        none,        {0x28, 4}},
    {"bvs",  false, false, none,       none,        none,        none,        none,        {0x29, 4}},
    {"cba",  false, false, {0x11, 2},  none,        none,        none,        none,        none},
    {"clc",  false, false, {0x0C, 2},  none,        none,        none,        none,        none},
    {"cli",  false, false, {0x0E, 2},  none,        none,        none,        none,        none},
    {"clr",  false, false, none,       none,        none,        {0x6F, 7},   {0x7F, 6},   none},
    {"clra", false, false, {0x4F, 2},  none,        none,        none,        none,        none},
    {"clrb", false, false, {0x5F, 2},  none,        none,        none,        none,        none},
    {"clv",  false, false, {0x0A, 2},  none,        none,        none,        none,        none},
    {"cmpa", false, false, none,       {0x81, 2},   {0x91, 3},   {0xA1, 5},   {0xB1, 4},   none},
    {"cmpb", false, false, none,       {0xC1, 2},   {0xD1, 3},   {0xE1, 5},   {0xF1, 4},   none},
    {"com",  false, false, none,       none,        none,        {0x63, 7},   {0x73, 6},   none},
    {"coma", false, false, {0x43, 2},  none,        none,        none,        none,        none},
    {"comb", false, false, {0x53, 2},  none,        none,        none,        none,        none},
    {"cpx",  false, true,  none,       {0x8C, 3},   {0x9C, 4},   {0xAC, 6},   {0xBC, 5},   none},
    {"daa",  false, false, {0x19, 2},  none,        none,        none,        none,        none},
    {"dec",  false, false, none,       none,        none,        {0x6A, 7},   {0x7A, 6},   none},
    {"deca", false, false, {0x4A, 2},  none,        none,        none,        none,        none},
    {"decb", false, false, {0x5A, 2},  none,        none,        none,        none,        none},
    {"des",  false, false, {0x34, 4},  none,        none,        none,        none,        none},
    {"dex",  false, false, {0x09, 4},  none,        none,        none,        none,        none},
    {"eora", false, false, none,       {0x88, 2},   {0x98, 3},   {0xA8, 5},   {0xB8, 4},   none},
    {"eorb", false, false, none,       {0xC8, 2},   {0xD8, 3},   {0xE8, 5},   {0xF8, 4},   none},
    {"inc",  false, false, none,       none,        none,        {0x6C, 7},   {0x7C, 6},   none},
    {"inca", false, false, {0x4C, 2},  none,        none,        none,        none,        none},
    {"incb", false, false, {0x5C, 2},  none,        none,        none,        none,        none},
    {"ins",  false, false, {0x31, 4},  none,        none,        none,        none,        none},
    {"inx",  false, false, {0x08, 4},  none,        none,        none,        none,        none},
    {"jmp",  false, false, none,       none,        none,        {0x6E, 4},   {0x7E, 3},   none},
    {"jsr",  false, false, none,       none,        none,        {0xAD, 8},   {0xBD, 9},   none},
    {"ldaa", false, false, none,       {0x86, 2},   {0x96, 3},   {0xA6, 5},   {0xB6, 4},   none},
    {"ldab", false, false, none,       {0xC6, 2},   {0xD6, 3},   {0xE6, 5},   {0xF6, 4},   none},
    {"lds",  false, true,  none,       {0x8E, 3},   {0x9E, 4},   {0xAE, 6},   {0xBE, 5},   none},
    {"ldx",  false, true,  none,       {0xCE, 3},   {0xDE, 4},   {0xEE, 6},   {0xFE, 5},   none},
    {"lsl",  false, false, none,       none,        none,        {0x68, 7},   {0x78, 6},   none},
    {"lsla", false, false, {0x48, 2},  none,        none,        none,        none,        none},
    {"lslb", false, false, {0x58, 2},  none,        none,        none,        none,        none},
    {"lsr",  false, false, none,       none,        none,        {0x64, 7},   {0x74, 6},   none},
    {"lsra", false, false, {0x44, 2},  none,        none,        none,        none,        none},
    {"lsrb", false, false, {0x54, 2},  none,        none,        none,        none,        none},
    {"neg",  false, false, none,       none,        none,        {0x60, 7},   {0x70, 6},   none},
    {"nega", false, false, {0x40, 2},  none,        none,        none,        none,        none},
    {"negb", false, false, {0x50, 2},  none,        none,        none,        none,        none},
    {"nop",  false, false, {0x01, 2},  none,        none,        none,        none,        none},
    {"oraa", false, false, none,       {0x8A, 2},   {0x9A, 3},   {0xAA, 5},   {0xBA, 4},   none},
    {"orab", false, false, none,       {0xCA, 2},   {0xDA, 3},   {0xEA, 5},   {0xFA, 4},   none},
    {"psha", false, false, {0x36, 4},  none,        none,        none,        none,        none},
    {"pshb", false, false, {0x37, 4},  none,        none,        none,        none,        none},
    {"pula", false, false, {0x32, 4},  none,        none,        none,        none,        none},
    {"pulb", false, false, {0x33, 4},  none,        none,        none,        none,        none},
    {"rol",  false, false, none,       none,        none,        {0x69, 7},   {0x79, 6},   none},
    {"rola", false, false, {0x49, 2},  none,        none,        none,        none,        none},
    {"rolb", false, false, {0x59, 2},  none,        none,        none,        none,        none},
    {"ror",  false, false, none,       none,        none,        {0x66, 7},   {0x76, 6},   none},
    {"rora", false, false, {0x46, 2},  none,        none,        none,        none,        none},
    {"rorb", false, false, {0x56, 2},  none,        none,        none,        none,        none},
    {"rti",  false, false, {0x3B, 10}, none,        none,        none,        none,        none},
    {"rts",  false, false, {0x39, 5},  none,        none,        none,        none,        none},
    {"sba",  false, false, {0x10, 2},  none,        none,        none,        none,        none},
    {"sbca", false, false, none,       {0x82, 2},   {0x92, 3},   {0xA2, 5},   {0xB2, 4},   none},
    {"sbcb", false, false, none,       {0xC2, 2},   {0xD2, 3},   {0xE2, 5},   {0xF2, 4},   none},
    {"sec",  false, false, {0x0D, 2},  none,        none,        none,        none,        none},
    {"sei",  false, false, {0x0F, 2},  none,        none,        none,        none,        none},
    {"sev",  false, false, {0x0B, 2},  none,        none,        none,        none,        none},
    {"staa", false, false, none,       none,        {0x97, 4},   {0xA7, 6},   {0xB7, 5},   none},
    {"stab", false, false, none,       none,        {0xD7, 4},   {0xE7, 6},   {0xF7, 5},   none},
    {"sts",  false, false, none,       none,        {0x9F, 5},   {0xAF, 7},   {0xBF, 6},   none},
    {"stx",  false, false, none,       none,        {0xDF, 5},   {0xEF, 7},   {0xFF, 6},   none},
    {"suba", false, false, none,       {0x80, 2},   {0x90, 3},   {0xA0, 5},   {0xB0, 4},   none},
    {"subb", false, false, none,       {0xC0, 2},   {0xD0, 3},   {0xE0, 5},   {0xF0, 4},   none},
    {"swi",  false, false, {0x3F, 12}, none,        none,        none,        none,        none},
    {"tab",  false, false, {0x16, 2},  none,        none,        none,        none,        none},
    {"tap",  false, false, {0x06, 2},  none,        none,        none,        none,        none},
    {"tba",  false, false, {0x17, 2},  none,        none,        none,        none,        none},
    {"tpa",  false, false, {0x07, 2},  none,        none,        none,        none,        none},
    {"tst",  false, false, none,       none,        none,        {0x6D, 7},   {0x7D, 6},   none},
    {"tsta", false, false, {0x4D, 2},  none,        none,        none,        none,        none},
    {"tstb", false, false, {0x5D, 2},  none,        none,        none,        none,        none},
    {"tsx",  false, false, {0x30, 4},  none,        none,        none,        none,        none},
    {"txs",  false, false, {0x35, 4},  none,        none,        none,        none,        none},
    {"wai",  false, false, {0x3E, 9},  none,        none,        none,        none,        none},
    // The 6801 additions, with the 6801's own figures.
    {"abx",  true,  false, {0x3A, 3},  none,        none,        none,        none,        none},
    {"addd", true,  true,  none,       {0xC3, 4},   {0xD3, 5},   {0xE3, 6},   {0xF3, 6},   none},
    {"asld", true,  false, {0x05, 3},  none,        none,        none,        none,        none},
    {"brn",  true,  false, none,       none,        none,        none,        none,        {0x21, 3}},
    {"ldd",  true,  true,  none,       {0xCC, 3},   {0xDC, 4},   {0xEC, 5},   {0xFC, 5},   none},
    {"lsld", true,  false, {0x05, 3},  none,        none,        none,        none,        none},
    {"lsrd", true,  false, {0x04, 3},  none,        none,        none,        none,        none},
    {"mul",  true,  false, {0x3D, 10}, none,        none,        none,        none,        none},
    {"pshx", true,  false, {0x3C, 4},  none,        none,        none,        none,        none},
    {"pulx", true,  false, {0x38, 5},  none,        none,        none,        none,        none},
    {"std",  true,  false, none,       none,        {0xDD, 4},   {0xED, 5},   {0xFD, 5},   none},
    {"subd", true,  true,  none,       {0x83, 4},   {0x93, 5},   {0xA3, 6},   {0xB3, 6},   none},
};
// clang-format on

// Every documented opcode with its cycles on the 6800 (-1: no 6800 instruction) and on the 6801,
// from the two CPUs' published timing.
struct OpcodeCycles {
    // The 6801 is not always the faster one, so neither column can be worked out from the other:
    // 0xA6 goes from 5 to 4, 0x8C from 3 up to 4, and 0x86 stays at 2. The -1 mark occurs in the
    // m6800 column alone.
    int opcode, m6800, m6801;
};
// clang-format off
constexpr OpcodeCycles opcode_cycles[] = {
    {0x01,  2,  2}, {0x04, -1,  3}, {0x05, -1,  3}, {0x06,  2,  2}, {0x07,  2,  2}, {0x08,  4,  3},
    {0x09,  4,  3}, {0x0A,  2,  2}, {0x0B,  2,  2}, {0x0C,  2,  2}, {0x0D,  2,  2}, {0x0E,  2,  2},
    {0x0F,  2,  2}, {0x10,  2,  2}, {0x11,  2,  2}, {0x16,  2,  2}, {0x17,  2,  2}, {0x19,  2,  2},
    {0x1B,  2,  2}, {0x20,  4,  3}, {0x21, -1,  3}, {0x22,  4,  3}, {0x23,  4,  3}, {0x24,  4,  3},
    {0x25,  4,  3}, {0x26,  4,  3}, {0x27,  4,  3}, {0x28,  4,  3}, {0x29,  4,  3}, {0x2A,  4,  3},
    {0x2B,  4,  3}, {0x2C,  4,  3}, {0x2D,  4,  3}, {0x2E,  4,  3}, {0x2F,  4,  3}, {0x30,  4,  3},
    {0x31,  4,  3}, {0x32,  4,  4}, {0x33,  4,  4}, {0x34,  4,  3}, {0x35,  4,  3}, {0x36,  4,  3},
    {0x37,  4,  3}, {0x38, -1,  5}, {0x39,  5,  5}, {0x3A, -1,  3}, {0x3B, 10, 10}, {0x3C, -1,  4},
    {0x3D, -1, 10}, {0x3E,  9,  9}, {0x3F, 12, 12}, {0x40,  2,  2}, {0x43,  2,  2}, {0x44,  2,  2},
    {0x46,  2,  2}, {0x47,  2,  2}, {0x48,  2,  2}, {0x49,  2,  2}, {0x4A,  2,  2}, {0x4C,  2,  2},
    {0x4D,  2,  2}, {0x4F,  2,  2}, {0x50,  2,  2}, {0x53,  2,  2}, {0x54,  2,  2}, {0x56,  2,  2},
    {0x57,  2,  2}, {0x58,  2,  2}, {0x59,  2,  2}, {0x5A,  2,  2}, {0x5C,  2,  2}, {0x5D,  2,  2},
    {0x5F,  2,  2}, {0x60,  7,  6}, {0x63,  7,  6}, {0x64,  7,  6}, {0x66,  7,  6}, {0x67,  7,  6},
    {0x68,  7,  6}, {0x69,  7,  6}, {0x6A,  7,  6}, {0x6C,  7,  6}, {0x6D,  7,  6}, {0x6E,  4,  3},
    {0x6F,  7,  6}, {0x70,  6,  6}, {0x73,  6,  6}, {0x74,  6,  6}, {0x76,  6,  6}, {0x77,  6,  6},
    {0x78,  6,  6}, {0x79,  6,  6}, {0x7A,  6,  6}, {0x7C,  6,  6}, {0x7D,  6,  6}, {0x7E,  3,  3},
    {0x7F,  6,  6}, {0x80,  2,  2}, {0x81,  2,  2}, {0x82,  2,  2}, {0x83, -1,  4}, {0x84,  2,  2},
    {0x85,  2,  2}, {0x86,  2,  2}, {0x88,  2,  2}, {0x89,  2,  2}, {0x8A,  2,  2}, {0x8B,  2,  2},
    {0x8C,  3,  4}, {0x8D,  8,  6}, {0x8E,  3,  3}, {0x90,  3,  3}, {0x91,  3,  3}, {0x92,  3,  3},
    {0x93, -1,  5}, {0x94,  3,  3}, {0x95,  3,  3}, {0x96,  3,  3}, {0x97,  4,  3}, {0x98,  3,  3},
    {0x99,  3,  3}, {0x9A,  3,  3}, {0x9B,  3,  3}, {0x9C,  4,  5}, {0x9D, -1,  5}, {0x9E,  4,  4},
    {0x9F,  5,  4}, {0xA0,  5,  4}, {0xA1,  5,  4}, {0xA2,  5,  4}, {0xA3, -1,  6}, {0xA4,  5,  4},
    {0xA5,  5,  4}, {0xA6,  5,  4}, {0xA7,  6,  4}, {0xA8,  5,  4}, {0xA9,  5,  4}, {0xAA,  5,  4},
    {0xAB,  5,  4}, {0xAC,  6,  6}, {0xAD,  8,  6}, {0xAE,  6,  5}, {0xAF,  7,  5}, {0xB0,  4,  4},
    {0xB1,  4,  4}, {0xB2,  4,  4}, {0xB3, -1,  6}, {0xB4,  4,  4}, {0xB5,  4,  4}, {0xB6,  4,  4},
    {0xB7,  5,  4}, {0xB8,  4,  4}, {0xB9,  4,  4}, {0xBA,  4,  4}, {0xBB,  4,  4}, {0xBC,  5,  6},
    {0xBD,  9,  6}, {0xBE,  5,  5}, {0xBF,  6,  5}, {0xC0,  2,  2}, {0xC1,  2,  2}, {0xC2,  2,  2},
    {0xC3, -1,  4}, {0xC4,  2,  2}, {0xC5,  2,  2}, {0xC6,  2,  2}, {0xC8,  2,  2}, {0xC9,  2,  2},
    {0xCA,  2,  2}, {0xCB,  2,  2}, {0xCC, -1,  3}, {0xCE,  3,  3}, {0xD0,  3,  3}, {0xD1,  3,  3},
    {0xD2,  3,  3}, {0xD3, -1,  5}, {0xD4,  3,  3}, {0xD5,  3,  3}, {0xD6,  3,  3}, {0xD7,  4,  3},
    {0xD8,  3,  3}, {0xD9,  3,  3}, {0xDA,  3,  3}, {0xDB,  3,  3}, {0xDC, -1,  4}, {0xDD, -1,  4},
    {0xDE,  4,  4}, {0xDF,  5,  4}, {0xE0,  5,  4}, {0xE1,  5,  4}, {0xE2,  5,  4}, {0xE3, -1,  6},
    {0xE4,  5,  4}, {0xE5,  5,  4}, {0xE6,  5,  4}, {0xE7,  6,  4}, {0xE8,  5,  4}, {0xE9,  5,  4},
    {0xEA,  5,  4}, {0xEB,  5,  4}, {0xEC, -1,  5}, {0xED, -1,  5}, {0xEE,  6,  5}, {0xEF,  7,  5},
    {0xF0,  4,  4}, {0xF1,  4,  4}, {0xF2,  4,  4}, {0xF3, -1,  6}, {0xF4,  4,  4}, {0xF5,  4,  4},
    {0xF6,  4,  4}, {0xF7,  5,  4}, {0xF8,  4,  4}, {0xF9,  4,  4}, {0xFA,  4,  4}, {0xFB,  4,  4},
    {0xFC, -1,  5}, {0xFD, -1,  5}, {0xFE,  5,  5}, {0xFF,  6,  5},
};
// clang-format on

int cycles_on_6801(int opcode) {
    // A linear search is enough for a list of this size, and it puts no demand on the order of the
    // entries.
    for (const OpcodeCycles& c : opcode_cycles)
        if (c.opcode == opcode) return c.m6801;
    // No entry has -1 in its 6801 column, so this result can only mean an opcode that is not
    // listed. AgreesWithTheOpcodeCycleList requires every opcode of the reference rows to be
    // listed, so check_form does not meet it while that test passes.
    return -1;
}

// The spellings with the accumulator in the operand: ADD B is ADDB, STA A is STAA.
const char* const operand_spellings[] = {"adc", "add", "and", "bit", "cmp", "eor", "lda",
                                         "ora", "sbc", "sub", "sta", "psh", "pul"};

// Reduces a production table to its spellings. As a set, the result ignores the order of the rows
// and counts a repeated mnemonic once.
std::set<std::string> names(std::span<const OpcodeEntry> table) {
    std::set<std::string> s;
    for (const OpcodeEntry& row : table) s.insert(std::string(row.mnemonic));
    return s;
}

// Set equality works both ways: a mnemonic missing from a production table fails, and so does one
// the reference does not know. Opcodes and cycles are left to the later tests.
TEST(M6800ReferenceTable, TablesHoldExactlyTheInstructionSet) {
    std::set<std::string> m6800, m6801;
    // Both arms of the conditional are sets of the same type, so it yields the chosen set itself
    // and the insert reaches it, not a copy.
    for (const Reference& r : reference) (r.m6801 ? m6801 : m6800).insert(r.mnemonic);
    // Spellings such as "add" have rows of their own in the primary table but none in the
    // reference, so they are added here. "neg" needs no such entry, because its memory row is
    // already in the reference.
    for (const char* spelling : operand_spellings) m6800.insert(spelling);
    EXPECT_EQ(names(m6800_backend.primary_table), m6800);
    EXPECT_EQ(names(m6800_backend.secondary_table), m6801);
}

// Handed to assemble_statement as its setup function, so that one statement can be assembled with
// the 6801 additions on without an OPT line in front of it. Both flags are set together.
void enable_6801(Assembler& as) { as.opt.secondary_table_enabled = as.opt.secondary_table_this_pass = true; }

// The two tables of this file agree: every form of the reference rows has the 6800 figure of
// its opcode (the 6801 rows the 6801 figure), and the reference rows hold every opcode listed.
TEST(M6800ReferenceTable, AgreesWithTheOpcodeCycleList) {
    // Collects the opcodes met in the rows for the reverse check at the end. Aliases fall together
    // here: asla and lsla add 0x48 once.
    std::set<int> opcodes;
    for (const Reference& r : reference) {
        // The six forms are treated alike, since the opcode alone leads to the entry in the other
        // list.
        for (const Op& op : {r.inherent, r.immediate, r.direct, r.indexed, r.extended, r.relative}) {
            if (op.opcode < 0) continue;
            opcodes.insert(op.opcode);
            // Over a plain array the search returns a pointer, and the end pointer stands for "not
            // found".
            const auto* c = std::find_if(std::begin(opcode_cycles), std::end(opcode_cycles),
                                         [&](const OpcodeCycles& x) { return x.opcode == op.opcode; });
            // Has to come before the next line, which reads through c. The assertion leaves the
            // test at once, so the end pointer is never dereferenced.
            ASSERT_NE(c, std::end(opcode_cycles)) << r.mnemonic;
            // For example, ldaa indexed is 0xA6 with 5 cycles and meets the 6800 column, while
            // addd immediate is 0xC3 with 4 and meets the 6801 column. A 6801 opcode put in a row
            // with m6801 false fails too, because its 6800 figure is -1. The message shows the
            // opcode in decimal.
            EXPECT_EQ(op.cycles, r.m6801 ? c->m6801 : c->m6800) << r.mnemonic << " " << op.opcode;
        }
    }
    // JSR direct (9D) has no row of its own: JSR takes its direct form from the address.
    for (const OpcodeCycles& c : opcode_cycles) {
        // The exception is checked as strictly as the rule: giving the jsr row a direct form would
        // make the count 1 where 0 is expected.
        const bool without_row = c.opcode == 0x9D;
        EXPECT_EQ(opcodes.count(c.opcode), without_row ? 0u : 1u) << c.opcode;
    }
}

// One form of a reference row through the encoder: the 6800's cycles (for a row the 6800 has),
// and after OPT z01 the 6801's.
void check_form(const Reference& r, const char* operand, Op op, int length) {
    // Lets the caller pass all six forms of a row without testing each first. That a missing form
    // is handled properly is the business of MissingFormsFallBack.
    if (op.opcode < 0) return;
    const std::string statement = std::string(r.mnemonic) + " " + operand;
    SCOPED_TRACE(statement);
    // The 6801 additions are on for this first run even in a 6800 row, so one call serves both
    // kinds of row and shows that 6800 instructions still assemble with them enabled.
    StatementResult s = assemble_statement(m6800_backend, statement, 2, 0x1000, enable_6801);
    // A failed assertion returns from this helper only, so the calling test carries on with the
    // next form and one run can report several bad rows.
    ASSERT_EQ(s.errors, std::vector<std::string>{});
    // Guards the access to the first byte below.
    ASSERT_FALSE(s.bytes.empty());
    EXPECT_EQ(s.bytes[0], op.opcode);
    EXPECT_EQ(s.length, length);
    // The expected figure comes from the opcode list, because op.cycles is the 6800's in most
    // rows. For "ldaa 5,X" op.cycles is 5, but with the additions on the 6801's 4 is expected.
    EXPECT_EQ(s.cycles, cycles_on_6801(op.opcode));
    // The second run asks for the 6800's figures, which a 6801 addition does not have.
    if (r.m6801) return;
    // No setup function this time, so the statement is assembled with the default options.
    StatementResult plain = assemble_statement(m6800_backend, statement, 2, 0x1000);
    // Enabling the 6801 may change the cycles of a 6800 instruction but not its encoding.
    EXPECT_EQ(hex_bytes(plain.bytes), hex_bytes(s.bytes));
    EXPECT_EQ(plain.cycles, op.cycles);
}

// Each operand is chosen so that it can select one form only, and the lengths follow from it: one
// opcode byte plus none, one or two operand bytes.
TEST(M6800ReferenceTable, EveryFormGivesItsOpcodeLengthAndCycles) {
    for (const Reference& r : reference) {
        check_form(r, "", r.inherent, 1);
        // A word row gets a value that needs both bytes, and the length rises from 2 to 3 with it.
        check_form(r, r.word ? "#$1234" : "#$12", r.immediate, r.word ? 3 : 2);
        // $40 lies on page 0, so the one-byte address is expected here. The $1234 used for the
        // extended form lies beyond it and needs two bytes.
        check_form(r, "$40", r.direct, 2);
        check_form(r, "5,X", r.indexed, 2);
        check_form(r, "$1234", r.extended, 3);
        // The target is the address just after the two-byte branch, a displacement of 0, so it is
        // in reach whatever the origin.
        check_form(r, "*+2", r.relative, 2);
    }
}

// Where the CPU has no direct form, an address on page 0 takes the extended form, except for
// JSR, whose direct form 9D (a 6801 opcode) is always used; where it has no immediate form, a
// '#' is refused and the operand taken as an address.
TEST(M6800ReferenceTable, MissingFormsFallBack) {
    // The two cases below are independent, and a row that has both forms in question passes
    // through without a check.
    for (const Reference& r : reference) {
        SCOPED_TRACE(r.mnemonic);
        const std::string m = r.mnemonic;
        // Picks the rows that work on memory without a direct form, such as clr, together with jmp
        // and jsr.
        if (r.extended.opcode >= 0 && r.direct.opcode < 0) {
            StatementResult s = assemble_statement(m6800_backend, m + " $40", 2, 0x1000, enable_6801);
            if (m == "jsr") {
                EXPECT_EQ(hex_bytes(s.bytes), "9D 40");
                // Written as a number because the jsr row has no direct field to take it from. It
                // is the 6801 figure listed for 0x9D.
                EXPECT_EQ(s.cycles, 5);  // the 6801's JSR direct
            } else {
                // Three bytes for an address that would fit in one: CLR $40 becomes 7F 00 40.
                EXPECT_EQ(s.bytes.size(), 3u);
                EXPECT_EQ(s.bytes[0], r.extended.opcode);
                // This is the 6800's figure although the 6801 is enabled. The comparison holds
                // because the two agree for every opcode that gets here: 6 for the memory
                // instructions and 3 for jmp. JSR extended, 9 against 6, was dealt with above.
                EXPECT_EQ(s.cycles, r.extended.cycles);
            }
        }
        // Picks the stores: staa, stab, sts, stx and std. The last is a 6801 addition, which is
        // why the statement below needs the setup function.
        if (r.direct.opcode >= 0 && r.immediate.opcode < 0) {
            StatementResult s = assemble_statement(m6800_backend, m + " #$40", 2, 0x1000, enable_6801);
            // The whole list is compared, so a second message would fail as well as a missing one.
            EXPECT_EQ(s.errors, std::vector<std::string>{"Immediate Addressing Illegal"});
            // Code is still produced after the error: STAA #$40 gives 97 40, the same as STAA $40.
            // The cast is needed because an int that is not a constant may not be narrowed inside
            // braces.
            EXPECT_EQ(hex_bytes(s.bytes), hex_bytes({static_cast<uint8_t>(r.direct.opcode), 0x40}));
        }
    }
}

// ADD A and ADD B are ADDA and ADDB; NEG A is NEGA: the same bytes and cycles in every form.
TEST(M6800ReferenceTable, AccumulatorInTheOperandMatchesTheNamedRows) {
    for (const std::string spelling : operand_spellings) {
        for (const char* acc : {"a", "b"}) {
            // One operand for each way of addressing, plus a bare X, which stands for offset 0.
            // psh and pul go through the same five although they need nothing after the
            // accumulator; there too both spellings must agree and report no error.
            for (const char* operand : {"#1", "$40", "$1234", "5,X", "X"}) {
                // The stores have no immediate form, so '#' would bring an error message and fail
                // the checks for empty error lists. MissingFormsFallBack covers that case with
                // staa and stab.
                if (spelling == "sta" && operand[0] == '#') continue;
                // For "add", "b" and "$40" this gives "addb $40", and the next line gives "add b
                // $40".
                const std::string with_name = spelling + acc + " " + operand;
                const std::string with_operand = spelling + " " + acc + " " + operand;
                SCOPED_TRACE(with_operand + " vs " + with_name);
                // Both statements are assembled with the default options, so the cycles compared
                // are the 6800's.
                StatementResult a = assemble_statement(m6800_backend, with_operand);
                StatementResult b = assemble_statement(m6800_backend, with_name);
                // Both error lists have to be empty, otherwise two statements that fail in the
                // same way would count as a match.
                EXPECT_EQ(a.errors, std::vector<std::string>{});
                EXPECT_EQ(b.errors, std::vector<std::string>{});
                EXPECT_EQ(hex_bytes(a.bytes), hex_bytes(b.bytes));
                EXPECT_EQ(a.cycles, b.cycles);
            }
        }
    }
    // These mnemonics have no separate row for the accumulator spelling; the row that takes a
    // memory operand must recognise a lone A or B. jmp and jsr are left out because the reference
    // has no named accumulator row for them to match.
    for (const char* row : {"asl", "asr", "clr", "com", "dec", "inc", "lsl", "lsr", "neg", "rol", "ror", "tst"}) {
        for (const char* acc : {"a", "b"}) {
            const std::string with_operand = std::string(row) + " " + acc;
            SCOPED_TRACE(with_operand);
            StatementResult a = assemble_statement(m6800_backend, with_operand);
            StatementResult b = assemble_statement(m6800_backend, std::string(row) + acc);
            // NEG A must give the single byte 40, as NEGA does, and not the three bytes of the
            // extended form with A read as an address. The opcode of NEGA itself is checked in
            // EveryFormGivesItsOpcodeLengthAndCycles.
            EXPECT_EQ(hex_bytes(a.bytes), hex_bytes(b.bytes));
            EXPECT_EQ(a.cycles, b.cycles);
        }
    }
}

}  // namespace

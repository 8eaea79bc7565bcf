// A second, independent 6809 instruction list with the published cycle counts of each
// addressing mode, checked against the production table and the encoder: every mnemonic is
// known to both, has exactly the modes listed here, and costs what the CPU takes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "targets/m6809/m6809.h"
#include "tests/support/statement_runner.h"

namespace {

constexpr int NO = -1;  // no such addressing mode

// Cycles of the immediate, direct, indexed (",X", no offset) and extended forms, and for the
// instructions without those modes the figure of their one form (branches taken).
struct Published {
    int immediate = NO, direct = NO, indexed = NO, extended = NO, other = NO;
};

std::map<std::string, Published> published_6809() {
    std::map<std::string, Published> m;
    auto memory_modes = [&](std::initializer_list<const char*> names, int imm, int dir, int idx, int ext) {
        for (const char* n : names) m[n] = Published{imm, dir, idx, ext, NO};
    };
    auto single = [&](std::initializer_list<const char*> names, int cycles) {
        for (const char* n : names) m[n] = Published{NO, NO, NO, NO, cycles};
    };
    memory_modes({"adca", "adcb", "adda", "addb", "anda", "andb", "bita", "bitb", "cmpa", "cmpb", "eora", "eorb",
                  "lda", "ldaa", "ldab", "ldb", "ora", "oraa", "orab", "orb", "sbca", "sbcb", "suba", "subb"},
                 2, 4, 4, 5);
    memory_modes({"sta", "staa", "stab", "stb"}, NO, 4, 4, 5);
    memory_modes({"addd", "subd", "cmpx", "cpx"}, 4, 6, 6, 7);
    memory_modes({"cmpd", "cmpy", "cpy", "cmpu", "cmps"}, 5, 7, 7, 8);
    memory_modes({"ldd", "ldx", "ldu"}, 3, 5, 5, 6);
    memory_modes({"ldy", "lds"}, 4, 6, 6, 7);
    memory_modes({"std", "stad", "stx", "stu"}, NO, 5, 5, 6);
    memory_modes({"sty", "sts"}, NO, 6, 6, 7);
    memory_modes({"jsr"}, NO, 7, 7, 8);
    memory_modes({"jmp"}, NO, 3, 3, 4);
    memory_modes({"neg", "com", "lsr", "ror", "asr", "asl", "lsl", "rol", "dec", "inc", "tst", "clr"}, NO, 6, 6, 7);
    memory_modes({"leax", "leay", "leas", "leau"}, NO, NO, 4, NO);
    memory_modes({"andcc", "orcc"}, 3, NO, NO, NO);
    memory_modes({"cwai"}, 20, NO, NO, NO);
    single({"asla", "aslb", "asra", "asrb", "clra", "clrb", "coma", "comb", "deca", "decb", "inca", "incb", "lsla",
            "lslb", "lsra", "lsrb", "nega", "negb", "rola", "rolb", "rora", "rorb", "tsta", "tstb", "daa", "nop",
            "sex"},
           2);
    single({"abx"}, 3);
    single({"mul"}, 11);
    single({"rti"}, 15);  // the whole state stacked
    single({"rts"}, 5);
    single({"swi"}, 19);
    single({"swi2", "swi3"}, 20);
    single({"sync"}, 4);
    single({"bcc", "bcs", "beq", "bge", "bgt", "bhi", "bhs", "ble", "blo", "bls", "blt", "bmi", "bne", "bpl", "bra",
            "brn", "bvc", "bvs"},
           3);
    single({"bsr"}, 7);
    single({"lbcc", "lbcs", "lbeq", "lbge", "lbgt", "lbhi", "lbhs", "lble", "lblo", "lbls", "lblt", "lbmi", "lbne",
            "lbpl", "lbvc", "lbvs"},
           6);  // taken
    single({"lbrn", "lbra"}, 5);
    single({"lbsr"}, 9);
    single({"tfr"}, 6);
    single({"exg"}, 8);
    single({"pshs", "puls", "pshu", "pulu"}, 6);  // 5 plus one byte (CC)
    return m;
}

// The operand written for the `other` figure of each kind of instruction.
std::string other_operand(const std::string& mnemonic) {
    if (mnemonic == "tfr" || mnemonic == "exg") return " X,Y";
    if (mnemonic.rfind("psh", 0) == 0 || mnemonic.rfind("pul", 0) == 0) return " CC";
    if (mnemonic[0] == 'b' || mnemonic.rfind("lb", 0) == 0) return " *";
    return "";
}

TEST(M6809PublishedCycles, EveryMnemonicTakesThePublishedCyclesInEveryMode) {
    const std::map<std::string, Published> list = published_6809();
    ASSERT_EQ(list.size(), 148u);
    ASSERT_EQ(m6809_backend.primary_table.size(), 149u);
    for (const OpcodeEntry& row : m6809_backend.primary_table) {
        const std::string name(row.mnemonic);
        if (name == "setdp") continue;  // declares the direct page, emits nothing
        SCOPED_TRACE(name);
        auto it = list.find(name);
        ASSERT_NE(it, list.end()) << "not a 6809 instruction";
        const Published& p = it->second;
        const struct {
            const char* operand;
            int cycles;
        } modes[] = {{" #1", p.immediate}, {" $40", p.direct}, {" ,X", p.indexed}, {" $1234", p.extended}};
        for (const auto& mode : modes) {
            SCOPED_TRACE(mode.operand);
            StatementResult r = assemble_statement(m6809_backend, name + mode.operand);
            if (mode.cycles == NO) {
                // A mode the instruction lacks is refused, except where the operand is read
                // another way: the inherent rows ignore it, the memory rows read '#' as an address.
                if (p.other != NO) continue;
                if (std::string(mode.operand) == " #1" && p.direct != NO && !r.bytes.empty()) {
                    EXPECT_EQ(r.cycles, p.direct);
                    continue;
                }
                EXPECT_FALSE(r.errors.empty());
                EXPECT_TRUE(r.bytes.empty());
                continue;
            }
            EXPECT_EQ(r.errors, std::vector<std::string>{});
            EXPECT_EQ(r.cycles, mode.cycles);
        }
        if (p.other != NO) {
            StatementResult r = assemble_statement(m6809_backend, name + other_operand(name));
            EXPECT_EQ(r.errors, std::vector<std::string>{});
            EXPECT_EQ(r.cycles, p.other);
        }
    }
}

// The indexed forms add to the ",R" figure what the CPU's postbyte forms cost.
TEST(M6809PublishedCycles, IndexedFormAdditions) {
    const struct {
        const char* operand;
        int extra;
    } forms[] = {
        {",X", 0},     {"5,X", 1},      {"100,X", 1},   {"1000,X", 4},     {"A,X", 1},      {"B,X", 1},
        {"D,X", 4},    {",X+", 2},      {",X++", 3},    {",-X", 2},        {",--X", 3},     {"$1010,PCR", 1},
        {"$3000,PCR", 5}, {"[,X]", 3},  {"[5,X]", 4},   {"[1000,X]", 7},   {"[A,X]", 4},    {"[D,X]", 7},
        {"[,X++]", 6}, {"[,--X]", 6},   {"[$1010,PCR]", 4}, {"[$3000,PCR]", 8},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.operand);
        EXPECT_EQ(assemble_statement(m6809_backend, std::string("LDA ") + f.operand).cycles, 4 + f.extra);
        EXPECT_EQ(assemble_statement(m6809_backend, std::string("LEAX ") + f.operand).cycles, 4 + f.extra);
    }
    // Extended indirect: 5 more than the indexed figure.
    EXPECT_EQ(assemble_statement(m6809_backend, "LDA [$1234]").cycles, 4 + 5);
}

}  // namespace

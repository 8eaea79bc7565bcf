// The proof of the linker: one program split into modules (BSCT, DSCT, PSCT and a numbered
// section, XDEF/XREF across modules, branches and PC-relative operands to externals, byte
// and word references, COMM and UNCOMM blocks, a library pulled in by need, a vector in ASCT)
// and linked gives the memory image of the same program assembled in one piece with ORG.
#include <gtest/gtest.h>

#include "tests/linker/link_fixture.h"

namespace {

const std::vector<std::string> BASES = {"-s", "BSCT=$40", "-s", "DSCT=0x2000", "-s", "PSCT=4096"};

// The parts every CPU's program shares: the same modules with CPU-specific code in PSCT.
Program program_for(const std::string& main_code, const std::string& util_code, const std::string& lib_code) {
    Program p;
    SourceModule main{"MAIN",
                      "        XREF    SUB,TABLE,CR,ACIA,PUTC\n"
                      "        XREF    1:COUNT\n"
                      "        XDEF    START\n",
                      {
                          {1, "FLAG    RMB     1\n"},
                          {4, main_code},
                          {5, "MSG     FCC     /HI/\n        FCB     0,COUNT,FLAG\n        FDB     MSG,TABLE+2\n"},
                          {3, "SHARED  COMM    DSCT\nSHA     RMB     2\nSHB     RMB     2\n", true},
                          {4,
                           "TABLEB  UNCOMM  PSCT\n"
                           "TBL     FCB     1,2,3,4\n"
                           "        FDB     SUB,LOCAL,TBL\n"
                           "        FCB     CR\n"
                           "        BSR     SUB\n",
                           true},
                          {0, "        ORG     $FFFE\n        FDB     START\n"},
                      },
                      ""};
    main.end = "END     START";
    SourceModule util{"UTIL",
                      "        XDEF    SUB,TABLE,CR,ACIA,COUNT\n"
                      "CR      EQU     13\n"
                      "ACIA    EQU     $C000\n",
                      {
                          {1, "COUNT   RMB     1\n"},
                          {3, "TABLE   FDB     SUB,TABLE\n        FCB     COUNT\n"},
                          {4, util_code},
                          {3, "SHARED  COMM    DSCT\nSHA     RMB     2\nSHB     RMB     2\nSHC     RMB     4\n", true},
                          {4, "TABLEB  UNCOMM  PSCT\n        FCB     1,2\n", true},
                      },
                      ""};
    // The library holds, in this order, a module needed only by the next one, the module the
    // program calls, and one nobody needs: two rounds pull in the first two, never the third.
    SourceModule libb{"LIBB", "        XDEF    HEXOUT\n", {{4, "HEXOUT  ADDA    #'0\n        RTS\n"}}, "lib.ro"};
    SourceModule liba{"LIBA", "        XDEF    PUTC\n        XREF    HEXOUT\n", {{4, lib_code}}, "lib.ro"};
    SourceModule libc{"LIBC", "        XDEF    UNUSED\n", {{4, "UNUSED  NOP\n"}, {3, "        FCB     $EE\n"}}, "lib.ro"};
    p.modules = {main, util, libb, liba, libc};
    p.link_order = {"MAIN", "UTIL", "LIBA", "LIBB"};
    p.sections = {{1, 0x40}, {3, 0x2000}, {4, 0x1000}, {5, -1}};
    p.blocks[3] = "SHA     RMB     2\nSHB     RMB     2\nSHC     RMB     4\n";
    p.blocks[4] = "TBL     FCB     1,2,3,4\n        FDB     SUB,LOCAL,TBL\n        FCB     CR\n        BSR     SUB\n";
    p.prelude = "CR      EQU     13\nACIA    EQU     $C000\n";
    p.end = "END     START";
    return p;
}

struct CpuProgram {
    const char* name;
    const char* program;
    const char* main_code;  // must define START and LOCAL
    const char* util_code;  // must define SUB
    const char* lib_code;   // must define PUTC and call HEXOUT
};

const CpuProgram CPUS[] = {
    {"m6809", "vork6809",
     "START   LDS     #$3000\n"
     "        INC     COUNT\n"   // direct page, external in BSCT
     "        INC     FLAG\n"    // direct page, BSCT of this module
     "        LDX     #TABLE\n"  // word to an external
     "        LEAY    TABLE,PCR\n"
     "        LDB     #CR\n"     // byte to an external
     "        LDA     #FLAG\n"   // byte relative to BSCT
     "        STB     ACIA\n"
     "        BSR     SUB\n"
     "        LBSR    PUTC\n"
     "        LBEQ    SUB+1\n"
     "        JSR     LOCAL\n"
     "        LDD     #MSG\n"
     "        LDX     #SHB\n"
     "        STA     SHA\n"
     "        LDU     #TBL+2\n"
     "LOCAL   BRA     START\n",
     "SUB     LDA     ,X+\n        BNE     SUB\n        RTS\n",
     "PUTC    BSR     HEXOUT\n        STA     $C001\n        RTS\n"},
    // 6309 code in MAIN and the library, with relocatable fields in the new forms (8-bit masks,
    // bit-transfer addresses, W offsets, the LDQ immediate); UTIL stays plain 6809 code.
    {"h6309", "vork6809",
     "        OPT     h6309\n"
     "START   LDS     #$3000\n"
     "        LDW     #TABLE\n"     // word to an external, on page 0x10
     "        LDE     #CR\n"        // byte to an external, on page 0x11
     "        LDF     #FLAG\n"      // byte relative to BSCT
     "        OIM     #CR,COUNT\n"  // external mask and external direct address
     "        AIM     #$F0,FLAG\n"
     "        TIM     #FLAG,SHA\n"  // extended, in a block
     "        EIM     #1,TABLE,X\n"
     "        LDQ     #MSG\n"
     "        BAND    A,1,2,COUNT\n"
     "        STBT    CC,0,7,FLAG\n"
     "        LDD     TABLE,W\n"
     "        LEAY    [TABLE,PCR]\n"
     "        ADDR    D,W\n"
     "        TFM     X+,Y+\n"
     "        LBSR    PUTC\n"
     "        BSR     SUB\n"
     "        STQ     SHA\n"
     "LOCAL   BRA     START\n",
     "SUB     LDA     ,X+\n        BNE     SUB\n        RTS\n",
     "        OPT     h6309\n"
     "PUTC    BSR     HEXOUT\n        STE     $C001\n        RTS\n"},
    {"m6800", "vork6800",
     "START   LDS     #$3000\n"
     "        INC     COUNT\n"
     "        LDAA    FLAG\n"
     "        LDX     #TABLE\n"
     "        LDAB    #CR\n"
     "        STAB    ACIA\n"
     "        BSR     SUB\n"
     "        JSR     PUTC\n"
     "        BEQ     SUB+1\n"
     "        JSR     LOCAL\n"
     "        LDX     #MSG\n"
     "        LDX     #SHB\n"
     "        STAA    SHA\n"
     "        LDX     #TBL+2\n"
     "LOCAL   BRA     START\n",
     "SUB     LDAA    0,X\n        INX\n        BNE     SUB\n        RTS\n",
     "PUTC    BSR     HEXOUT\n        STAA    $C001\n        RTS\n"},
    {"m68hc11", "vork68hc11",
     "START   LDS     #$3000\n"
     "        INC     COUNT\n"
     "        LDAA    FLAG\n"
     "        LDX     #TABLE\n"
     "        LDY     #TABLE\n"
     "        LDAB    #CR\n"
     "        STAB    ACIA\n"
     "        BSR     SUB\n"
     "        JSR     PUTC\n"
     "        BRSET   FLAG $80 SUB\n"   // a branch to an external as the last byte
     "        BRCLR   0,X $01 SUB\n"
     "        JSR     LOCAL\n"
     "        LDD     #MSG\n"
     "        LDX     #SHB\n"
     "        STAA    SHA\n"
     "        LDY     #TBL+2\n"
     "LOCAL   BRA     START\n",
     "SUB     LDAA    0,Y\n        INY\n        BNE     SUB\n        RTS\n",
     "PUTC    BSR     HEXOUT\n        STAA    $C001\n        RTS\n"},
};

void PrintTo(const CpuProgram& cpu, std::ostream* os) { *os << cpu.program; }

class LinkEquivalence : public testing::TestWithParam<CpuProgram> {};

TEST_P(LinkEquivalence, ModulesLinkToTheImageOfTheWholeProgram) {
    const CpuProgram& cpu = GetParam();
    Program p = program_for(cpu.main_code, cpu.util_code, cpu.lib_code);
    Equivalence e = assemble_both_ways(cpu.program, p, BASES);
    ASSERT_FALSE(e.whole.empty());
    ASSERT_EQ(e.linked.status, 0) << e.linked.err;
    EXPECT_EQ(e.linked.image(), decode_s19(e.whole)) << "linked:\n" << e.linked.text("out.s19") << "whole:\n" << e.whole;
    // The start address comes from MAIN's END.
    std::string whole_s9 = e.whole.substr(e.whole.find("S9"));
    std::string linked = e.linked.text("out.s19");
    EXPECT_EQ(linked.substr(linked.find("S9")), whole_s9);
}

INSTANTIATE_TEST_SUITE_P(Cpus, LinkEquivalence, testing::ValuesIn(CPUS),
                         [](const testing::TestParamInfo<CpuProgram>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Many generated modules in a chain: each calls the next one's entry (the last the one before), reads a word of the one
// before it and keeps a counter in the shared COMM block.
TEST(LinkEquivalence, ManyGeneratedModulesLinkInOrder) {
    constexpr int MODULES = 60;
    Program p;
    for (int i = 0; i < MODULES; ++i) {
        std::string me = "M" + std::to_string(i), next = "E" + std::to_string(i + 1 < MODULES ? i + 1 : i - 1),
                    before = "W" + std::to_string((i + MODULES - 1) % MODULES);
        SourceModule m{me,
                       "        XDEF    E" + std::to_string(i) + ",W" + std::to_string(i) + "\n        XREF    " + next +
                           "," + before + "\n",
                       {
                           {4, "E" + std::to_string(i) + "      LDX     " + before + "\n        INC     CNT" +
                                   "\n        BSR     " + next + "\n        JMP     " + next + "\n        RTS\n"},
                           {3, "W" + std::to_string(i) + "      FDB     E" + std::to_string(i) + "," + next + "\n"},
                           {3, "SHARED  COMM    DSCT\nCNT     RMB     1\n", true},
                       },
                       ""};
        p.modules.push_back(m);
        p.link_order.push_back(me);
    }
    p.sections = {{3, 0x0400}, {4, -1}};
    p.blocks[3] = "CNT     RMB     1\n";
    Equivalence e = assemble_both_ways("vork6800", p, {"-s", "DSCT=$400"});
    ASSERT_FALSE(e.whole.empty());
    ASSERT_EQ(e.linked.status, 0) << e.linked.err;
    EXPECT_EQ(e.linked.image(), decode_s19(e.whole));
}

}  // namespace

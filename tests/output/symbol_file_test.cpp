// --symbols: the absolute symbols of a clean run as EQU lines another source includes, or
// as an address-ordered map; nothing for a run with errors; never over an input.
#include <gtest/gtest.h>

#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"

namespace {

// Labels, EQU values (one negative, one past 16 bits), a SET name, a -D name, a macro whose
// unique labels are locals, and, in a relocatable module, a public ASCT label and labels of
// a section that have no address yet.
const char* const program =
    "SCREEN  EQU  $0400\n"
    "BACK    EQU  -2\n"
    "BIG     EQU  $12345\n"
    "COUNT   SET  3\n"
    "WAIT    MACRO\n"
    "\\.A     DECB\n"
    "        BNE  \\.A\n"
    "        ENDM\n"
    "        ORG  $2000\n"
    "START   LDX  #SCREEN\n"
    "        WAIT\n"
    "Loop    BRA  START\n"
    "zed     RTS\n"
    "        END  START\n";

TEST(SymbolFile, EquLinesByNameLeaveOutSetMacroAndLocalNames) {
    RunResult r = run_assembler_in_memory(m6809_backend, {"-D", "FAST", "--symbols", "prog.sym", "prog.asm"},
                                          {{"prog.asm", program}});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.files["prog.sym"],
              "BACK EQU -$0002\n"
              "BIG EQU $12345\n"
              "Loop EQU $2006\n"
              "SCREEN EQU $0400\n"
              "START EQU $2000\n"
              "zed EQU $2008\n");
}

TEST(SymbolFile, MapLinesByAddress) {
    RunResult r = run_assembler_in_memory(m6809_backend, {"--symbols-format=map", "--symbols=prog.map", "prog.asm"},
                                          {{"prog.asm", program}});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.files["prog.map"],
              "0400 SCREEN\n"
              "2000 START\n"
              "2006 Loop\n"
              "2008 zed\n"
              "2345 BIG\n"
              "FFFE BACK\n");
}

// The EQU file read back by a second program gives it the first one's values.
TEST(SymbolFile, IncludedIntoASecondProgram) {
    RunResult first = run_assembler_in_memory(m6809_backend, {"--symbols", "prog.sym", "prog.asm"}, {{"prog.asm", program}});
    ASSERT_EQ(first.status, 0) << first.out;
    RunResult second = run_assembler_in_memory(
        m6809_backend, {"user.asm"},
        {{"prog.sym", first.files["prog.sym"]},
         {"user.asm", "        INCLUDE prog.sym\n        ORG $3000\n        JSR START\n        LDX #SCREEN+BACK\n"
                      "        FDB zed,Loop\n        END\n"}});
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_EQ(second.files["user.s19"], "S10D3000BD20008E03FE2008200608\nS9030000FC\n");
}

// In a relocatable module only the absolute symbols have an address: the ASCT ones. A public
// one is marked, and the mark is a comment to a source that includes the file.
TEST(SymbolFile, RelocatableModuleGivesItsAbsoluteSymbolsAndMarksPublicOnes) {
    RunResult r = run_assembler_in_memory(
        m6809_backend, {"--symbols", "mod.sym", "mod.asm"},
        {{"mod.asm", "        XDEF VECTOR,ENTRY\nPORT    EQU  $FF00\n        ORG  $FFFE\nVECTOR  FDB  0\n        PSCT\n"
                     "ENTRY   RTS\nOFFSET  EQU  ENTRY+1\n        END\n"}});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.files["mod.sym"], "PORT EQU $FF00\nVECTOR EQU $FFFE * XDEF\n");
    RunResult back = run_assembler_in_memory(m6809_backend, {"u.asm"},
                                             {{"mod.sym", r.files["mod.sym"]},
                                              {"u.asm", "        INCLUDE mod.sym\n        FDB VECTOR\n        END\n"}});
    EXPECT_EQ(back.status, 0) << back.out;
    EXPECT_EQ(back.files["u.s19"], "S1050000FFFEFD\nS9030000FC\n");
}

TEST(SymbolFile, NotWrittenAfterErrorsAndNeverOverAnotherFile) {
    RunResult bad = run_assembler_in_memory(m6809_backend, {"--symbols", "prog.sym", "prog.asm"},
                                            {{"prog.asm", "A EQU 1\n LDA UNDEFINED\n"}, {"prog.sym", "old\n"}});
    EXPECT_NE(bad.status, 0);
    EXPECT_EQ(bad.files["prog.sym"], "old\n");

    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--symbols", "prog.asm", "prog.asm"}, "Symbol file is an input file"},
        {{"--symbols", "prog.s19", "prog.asm"}, "Symbol file is another output of the run"},
        {{"-l", "--symbols", "prog.lst", "prog.asm"}, "Symbol file is another output of the run"},
        {{"--depfile", "prog.d", "--symbols", "prog.d", "prog.asm"}, "Symbol file is another output of the run"},
    };
    for (const Case& c : cases) {
        RunResult r = run_assembler_in_memory(m6809_backend, c.args, {{"prog.asm", "A EQU 1\n"}});
        EXPECT_EQ(r.status, -1) << c.message;  // fatal
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(r.files["prog.asm"], "A EQU 1\n");
        EXPECT_EQ(r.files.count("prog.s19"), 0u) << c.message;
    }
}

}  // namespace

// Whole programs using macros: nested calls with NARG, unique labels across calls,
// continuation lines, the listing with and without expansion, and the nesting limit.
#include <gtest/gtest.h>


#include "tests/support/program_fixture.h"

namespace {

TEST(MacroProgram, NestedCallsSeeTheirOwnNargAndUniqueLabelsDiffer) {
    Assembly a = assemble(R"(INNER MACRO
 FCB NARG
 ENDM
OUTER MACRO
 FCB NARG
 INNER a,b,c
 FCB NARG
L\.0 FCB \0
 FDB L\.0
 ENDM
 ORG $100
 OUTER 5,6
 OUTER 7
 FCB NARG
 END
)");
    EXPECT_EQ(a.run.status, 0) << a.listing;
    EXPECT_EQ(a.image, (Image{{0x100, {0x02, 0x03, 0x02, 0x05, 0x01, 0x03, 0x01, 0x03, 0x01, 0x07, 0x01,
                                       0x09, 0x00}}}));
}

TEST(MacroProgram, NargChoosesAConditionalBranch) {
    Assembly a = assemble(R"(DEF MACRO
 IFEQ NARG
 FCB $EE
 ELSE
 FCB \0
 ENDIF
 ENDM
 DEF
 DEF 5
 DEF
 END
)");
    EXPECT_EQ(a.run.status, 0) << a.listing;
    EXPECT_EQ(a.image, (Image{{0, {0xEE, 0x05, 0xEE}}}));
}

TEST(MacroProgram, LabelsWithoutUniqueMarkAreRedefinedByTheSecondCall) {
    Assembly a = assemble(R"(M MACRO
HERE FCB 1
 ENDM
 M
 M
 END
)");
    // Both definitions are reported, and the second keeps the first one's value.
    EXPECT_EQ(a.run.status, 3);
    EXPECT_EQ(a.messages(),
              "00005 ERROR Symbol Redefined;00007 ERROR Symbol Redefined;00007 ERROR Phasing Error;");
}

TEST(MacroProgram, ContinuationLinesAreCountedAndListed) {
    Assembly a = assemble(R"(M MACRO
 FCB \0,\1,\2,NARG
 ENDM
 M 1;
 2;
3
 FCB 9
 END
)");
    EXPECT_EQ(a.run.status, 0) << a.listing;
    EXPECT_EQ(a.image, (Image{{0, {0x01, 0x02, 0x03, 0x03, 0x09}}}));
    // The lines of the argument list are listed in order; the expanded line is not.
    EXPECT_EQ(a.listed_line_numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 9}));
    EXPECT_EQ(a.line(6).substr(0, 12), "00006   0000");
}

TEST(MacroProgram, ExpandedLinesAreListedOnlyWithMexOrWhenFaulty) {
    const std::string body = R"(M MACRO
 FCB \0
 FCB \a
 ENDM
 M 1
)";
    const std::string source = body + " END\n";
    // Without -e: the call line (once, though it drew a message), then only the faulty
    // expanded line.
    Assembly plain = assemble(source);
    EXPECT_EQ(plain.listed_line_numbers(), (std::vector<int>{1, 2, 3, 4, 5, 7, 8}));
    EXPECT_EQ(plain.messages(), "00005 ERROR Macro parameter out of range;00007 ERROR Improper operand.;");

    Assembly expanded = assemble(source, {"-e"});
    EXPECT_EQ(expanded.listed_line_numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_NE(expanded.line(6).find("01"), std::string::npos);

    // OPT mex at the end of the source governs pass 2 from its start.
    Assembly late = assemble(body + " OPT mex\n END\n");
    EXPECT_EQ(late.listed_line_numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(MacroProgram, RecursionStopsAtSixteenLevels) {
    Assembly a = assemble(R"(R MACRO
 FCB NARG
 R 1,2
 ENDM
 R
 FCB $55
 END
)");
    EXPECT_EQ(a.run.status, 1);
    EXPECT_EQ(a.error_texts(), "Macros nested to deep;");
    std::vector<uint8_t> bytes{0x00};
    for (int i = 1; i < 16; ++i) bytes.push_back(0x02);
    bytes.push_back(0x55);
    EXPECT_EQ(a.image, (Image{{0, bytes}}));
}

TEST(MacroProgram, SelfCallOnAContinuedLineStopsAtSixteenLevels) {
    // Each call's ";" reads past the end of its own expansion, yet the calls still nest.
    Assembly a = assemble("R MACRO\n FCB 1\n R ;\n ENDM\n R\n");
    EXPECT_EQ(a.error_texts(), "Macros nested to deep;");
    EXPECT_EQ(a.image, (Image{{0, std::vector<uint8_t>(16, 1)}}));
}

TEST(MacroProgram, MacroDefinedLaterIsUnknownInPassOne) {
    Assembly a = assemble(R"( M
AFTER FCB 1
M MACRO
 FCB 2
 ENDM
 END
)");
    // Pass 2 expands the call, so every later label has moved.
    EXPECT_EQ(a.messages(), "00003 ERROR Phasing Error;00004 ERROR Phasing Error;");
}

TEST(MacroProgram, UniqueLabelsServeAsBranchTargetsInEveryCall) {
    Assembly a = assemble(R"(DELAY MACRO
 LDX #\0
L\.0 LEAX -1,X
 BNE L\.0
 ENDM
 ORG $1000
 DELAY 100
 DELAY 200
 END
)");
    EXPECT_EQ(a.run.status, 0) << a.listing;
    EXPECT_EQ(a.image, (Image{{0x1000, {0x8E, 0x00, 0x64, 0x30, 0x1F, 0x26, 0xFC, 0x8E, 0x00, 0xC8, 0x30, 0x1F,
                                        0x26, 0xFC}}}));
}

TEST(MacroProgram, EndInsideAnExpansionEndsThePass) {
    Assembly a = assemble(R"(STOP MACRO
 FCB 1
 END
 FCB 2
 ENDM
 STOP
 FCB 3
)");
    EXPECT_EQ(a.run.status, 0) << a.listing;
    EXPECT_EQ(a.image, (Image{{0, {0x01}}}));
}

TEST(MacroProgram, DefinitionsFollowTheConditionalStateOnlyAtTheirMacroLine) {
    Assembly a = assemble(R"( IFNE 0
SKIP MACRO
 FCB 9
 ENDM
 ENDIF
KEEP MACRO
 IFNE 0
 FCB 8
 ENDIF
 FCB 7
 ENDM
 KEEP
 SKIP
 END
)");
    // SKIP was never defined; KEEP's IF lines act only when it runs.
    EXPECT_EQ(a.messages(), "00017 ERROR Unrecognized Mnemonic;");
    EXPECT_EQ(a.image, (Image{{0, {0x07}}}));
}

TEST(MacroRunaway, ASelfCallFanOutEndsAfterTheNestingError) {
    // Four self-calls a body: without dropping the chain this would run 4^16 expansions.
    Assembly a = assemble("R MACRO\n FCB 1\n R\n R\n R\n R\n ENDM\n R\n FCB $55\n");
    EXPECT_EQ(a.run.status, 1);
    EXPECT_EQ(a.error_texts(), "Macros nested to deep;");
    std::vector<uint8_t> bytes(16, 0x01);
    bytes.push_back(0x55);
    EXPECT_EQ(a.image, (Image{{0, bytes}}));
}

TEST(MacroRunaway, TheExpandedLinesOfARunAreCapped) {
    // M3 queues 3 lines, its three M2 calls 9, their nine M1 calls 9: 21 a pass, 42 in the run.
    const std::string source = "M1 MACRO\n FCB 1\n ENDM\nM2 MACRO\n M1\n M1\n M1\n ENDM\n"
                               "M3 MACRO\n M2\n M2\n M2\n ENDM\n M3\n";
    for (int64_t limit : {42, 41}) {
        RunResult r = run_assembler_in_memory(m6809_backend, {"prog.asm"}, {{"prog.asm", source}}, "vork",
                                              [&](Assembler& as, MemoryFileSystem&) { as.macros.expansion_limit = limit; });
        EXPECT_EQ(r.status, limit == 42 ? 0 : -1) << limit;
        EXPECT_EQ(r.out.find("Macro expansion FULL") != std::string::npos, limit == 41) << r.out;
        EXPECT_EQ(r.files.count("prog.s19"), limit == 42 ? 1u : 0u);
    }
}

TEST(MacroRunaway, StoredMacroTextIsCapped) {
    const std::string source = "M1 MACRO\n FCB 1\n FCB 2\n ENDM\n M1\n";
    for (std::size_t limit : {12u, 11u}) {
        RunResult r = run_assembler_in_memory(m6809_backend, {"prog.asm"}, {{"prog.asm", source}}, "vork",
                                              [&](Assembler& as, MemoryFileSystem&) { as.macros.text_limit = limit; });
        EXPECT_EQ(r.status, limit == 12 ? 0 : -1) << limit;
        EXPECT_EQ(r.out.find("Macro text FULL") != std::string::npos, limit == 11) << r.out;
    }
}

TEST(MacroRunaway, ADefinitionBegunInAnExpansionEndsWithIt) {
    // OUTER's body holds a MACRO line and no ENDM: running it defines INNER from the rest of
    // OUTER's lines only; the source lines after the call are assembled, not captured.
    Assembly a = assemble(R"(OUTER MACRO
INNER MACRO
 FCB 2
 ENDM
 OUTER
 FCB 1
 INNER
 FCB 3
)");
    EXPECT_EQ(a.run.status, 0) << a.listing;
    EXPECT_EQ(a.image, (Image{{0, {0x01, 0x02, 0x03}}}));
}

}  // namespace

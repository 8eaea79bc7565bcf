// Inputs and outputs that must not lose data quietly: cut and NUL-holding lines, code that
// wraps past the top of the address space, outputs that fail or would replace an input.
#include <gtest/gtest.h>

#include "tests/support/program_fixture.h"

namespace {

// The list line grows from the 6 characters of " FCB 1" to exactly 300. Cut at 255, it ends in a
// comma and the values behind it are lost, hence an error. The commented line has its whole
// operand in the first 9 characters, so its cut costs comment text alone.
TEST(CutLines, ACutInsideTheOperandIsAnErrorACutInTheCommentAWarning) {
    // An FCB list of "1," pairs that runs past the 255th character: the cut loses values.
    std::string list = " FCB 1";
    while (list.size() < 300) list += ",2";
    // The same statement with a comment that runs past the cut.
    std::string commented = " FCB 1,2 " + std::string(300, 'c');
    struct Case {
        std::string line;
        // Message texts joined, with a semicolon after each. An empty string means that none of
        // that kind may appear, so one cut must not count as both.
        const char* errors;
        const char* warnings;
    };
    const Case cases[] = {
        {list, "Line too long - cut to 255 characters;", ""},
        {commented, "", "Line too long - cut to 255 characters;"},
        {"* " + std::string(300, 'c'), "", "Line too long - cut to 255 characters;"},
    };
    for (const Case& c : cases) {
        Assembly a = assemble(c.line + "\n");
        EXPECT_EQ(a.error_texts(), c.errors) << c.line.substr(0, 12);
        EXPECT_EQ(a.warning_texts(), c.warnings) << c.line.substr(0, 12);
    }
}

TEST(CutLines, AnEndlessLineEndsTheRun) {
    // The endless line sits in an included file behind a good statement. It is one character over
    // the limit and has no line feed.
    RunResult r = run_assembler_in_memory(m6809_backend, {"prog.asm"},
                                          {{"prog.asm", " FCB 1\n INCLUDE big\n"},
                                           {"big", std::string(PHYSICAL_LINE_LIMIT + 1, 'x')}});
    // Unlike a cut at 255 characters this is fatal, and the FCB 1 assembled before it must not
    // leave an object file.
    EXPECT_EQ(r.status, -1);
    EXPECT_NE(r.out.find("Line too long - over 65536 characters"), std::string::npos) << r.out;
    EXPECT_EQ(r.files.count("prog.s19"), 0u);
}

TEST(NulCharacters, ANulInALineIsReportedTabCrAndControlZAreNot) {
    static constexpr char source[] = " FCB 1\0,2\n FCB\t3\r\n FCB 4\x1a\n";
    // The length is passed because a string built from the bare pointer would stop at the NUL; the
    // - 1 drops the literal's own terminator.
    Assembly a = assemble(std::string(source, sizeof source - 1));
    EXPECT_EQ(a.error_texts(), "NUL character in line;");
    EXPECT_EQ(a.messages().substr(0, 6), "00001 ");
    // The 2 behind the NUL yields no byte, while the lines with tab, CR and control-Z still give
    // 03 and 04.
    EXPECT_EQ(a.bytes_at(0), "01 03 04");
}

TEST(NulCharacters, ToolDiagnosticsPointAtTheNulAndAtTheCut) {
    static constexpr char nul_line[] = " FCB 1\0,2\n";
    std::string cut_line = " FCB 1";
    while (cut_line.size() < 300) cut_line += ",2";
    struct Case {
        std::string source;
        const char* diagnostic;
    };
    // Columns count from 1: six characters precede the NUL, so it is at 7; 255 are kept before the
    // cut, so the first lost one is at 256.
    const Case cases[] = {
        {std::string(nul_line, sizeof nul_line - 1), "prog.asm:1:7: error: NUL character in line"},
        {cut_line + "\n", "prog.asm:1:256: error: Line too long - cut to 255 characters"},
    };
    for (const Case& c : cases) {
        RunResult r = run_assembler_in_memory(m6809_backend, {"--diagnostics=gnu", "prog.asm"}, {{"prog.asm", c.source}});
        EXPECT_NE((r.out + r.err).find(c.diagnostic), std::string::npos) << r.out << r.err;
    }
}

TEST(AddressWrap, ANegativeOriginWrapsLikeTheSameAddressWrittenPositive) {
    // In 16 bits -1 is $FFFF, so the first byte fits at the top address and the second passes it.
    Assembly negative = assemble(" ORG -1\n FCB 1,2,3\n");
    Assembly positive = assemble(" ORG $FFFF\n FCB 1,2,3\n");
    EXPECT_EQ(positive.error_texts(), "Program Counter EXCEEDED;");
    EXPECT_EQ(negative.error_texts(), positive.error_texts());
    EXPECT_EQ(negative.object, positive.object);
    // A label there has the address, not the negative number.
    Assembly label = assemble(" ORG -2\nL FCB 1\n FDB L\n");
    // L is $FFFE. The FDB starts at $FFFF, so its second byte lies past the top.
    EXPECT_EQ(label.bytes_at(0xFFFE), "01 FF FE");
}

TEST(AddressWrap, ANegativeOriginIsWarnedOfLikeOnePastTheTop) {
    // Each origin on its own (the code at -2 does not wrap).
    for (const char* source : {" ORG -2\n FCB 1\n", " ORG -$10000\n", " ORG -$10001\n", " ORG $10000\n"}) {
        RunResult r = run_assembler_in_memory(m6809_backend, {"prog.asm"}, {{"prog.asm", source}});
        EXPECT_EQ(r.status, 0) << source;
        EXPECT_NE(r.out.find("***** 00001 (00000) Warning - Value Trucated"), std::string::npos) << source << r.out;
        // The search resumes one character past the first hit, so it finds a second warning but
        // not the same one again.
        EXPECT_EQ(r.out.find("Warning - Value Trucated", r.out.find("Value Trucated") + 1), std::string::npos)
            << "warned twice: " << source;
    }
}

TEST(RunawayCode, TheCodeBytesOfARunAreCapped) {
    // 12 bytes a pass, 24 in the run; RMB reserves and emits nothing.
    const std::string source = " BSZ 10\n FDB 1\n RMB 5000\n";
    // 24 equals the run's total and must pass; 23 is one short and must fail. Counting the 5000
    // reserved bytes would break the first case, counting a single pass the second.
    for (int64_t limit : {24, 23}) {
        RunResult r = run_assembler_in_memory(m6809_backend, {"prog.asm"}, {{"prog.asm", source}}, "vork",
                                              [&](Assembler& as, MemoryFileSystem&) { as.emit.byte_limit = limit; });
        EXPECT_EQ(r.status, limit == 24 ? 0 : -1) << limit;
        EXPECT_EQ(r.out.find("Object code FULL") != std::string::npos, limit == 23) << r.out;
    }
}

// Outputs whose every write fails: the run is fatal and the earlier files stay as they were.
TEST(OutputFailures, AWriteErrorIsFatalAndKeepsTheEarlierFile) {
    for (const char* failing : {"prog.s19", "prog.lst"}) {
        // Whichever output fails, neither old file may change: an object written without trouble
        // must not be put in place when the listing fails.
        RunResult r = run_assembler_in_memory(
            m6809_backend, {"-l", "prog.asm"},
            {{"prog.asm", " FCB 1\n"}, {"prog.s19", "old object"}, {"prog.lst", "old listing"}}, "vork",
            [&](Assembler&, MemoryFileSystem& fs) { fs.failing_writes.insert(failing); });
        EXPECT_EQ(r.status, -1) << failing;
        // The conversion to a string makes == compare the text, not two pointers.
        std::string expected = std::string(failing) == "prog.s19" ? "Object file write error" : "Listing file write error";
        EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
        EXPECT_EQ(r.files["prog.s19"], "old object") << failing;
        EXPECT_EQ(r.files["prog.lst"], "old listing") << failing;
    }
}

TEST(OutputFailures, AFatalErrorAfterTheOutputsOpenedKeepsTheEarlierFiles) {
    RunResult r = run_assembler_in_memory(m6809_backend, {"-l", "-p", "missing.txt", "prog.asm"},
                                          {{"prog.asm", " FCB 1\n"}, {"prog.s19", "old object"}});
    EXPECT_EQ(r.status, -1);
    EXPECT_NE(r.out.find("Can't open print initialization file"), std::string::npos);
    EXPECT_EQ(r.files["prog.s19"], "old object");
    // No listing existed before, so an abandoned run must not leave one behind.
    EXPECT_EQ(r.files.count("prog.lst"), 0u);
}

TEST(OutputFailures, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The collisions differ in how the input is known: as a source, as a second source that -o inc
    // turns into the object name, as the -p file, or, for inc.s19 in the last case, through the
    // INCLUDE in prog.asm.
    const Case cases[] = {
        {{"prog.s19"}, "Object file is an input file"},
        {{"-l", "prog.lst"}, "Listing file is an input file"},
        {{"-o", "inc", "prog.asm", "inc.s19"}, "Object file is an input file"},
        {{"-l", "-p", "prog.lst", "prog.asm"}, "Listing file is an input file"},
        {{"--depfile", "inc.s19", "prog.asm"}, "Dependency file is an input file"},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> files{{"prog.s19", " FCB 1\n"}, {"prog.lst", " FCB 2\n"},
                                                 {"prog.asm", " INCLUDE inc.s19\n"}, {"inc.s19", " FCB 3\n"}};
        RunResult r = run_assembler_in_memory(m6809_backend, c.args, files);
        EXPECT_EQ(r.status, -1) << c.message;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        // Comparing the whole map catches an added file as well as a changed one.
        EXPECT_EQ(r.files, files) << c.message;  // nothing written, nothing replaced
    }
}

// This is an ordinary error, not a fatal one: each INCLUDE is refused and assembly goes on, so FCB
// 1 lands at 0. The 2 and 3 in the existing files must not reach the image.
TEST(OutputFailures, IncludingTheObjectOrListingIsRefused) {
    Assembly a = assemble(" INCLUDE prog.s19\n INCLUDE prog.lst\n FCB 1\n", {},
                          {{"prog.s19", " FCB 2\n"}, {"prog.lst", " FCB 3\n"}});
    EXPECT_EQ(a.error_texts(), "File is being written;File is being written;");
    EXPECT_EQ(a.image, (Image{{0, {0x01}}}));
}

}  // namespace

// Whole runs in memory: the passes over several files, END, exit statuses, over-long lines.
#include <gtest/gtest.h>

#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"

namespace {

// The search resumes one character after each hit, so overlapping matches count too: aa is found
// twice in aaa.
int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// Two passes read the three bad lines, but each error is counted and printed once, so the status
// is 3 and not 6.
TEST(ProgramRun, StatusIsTheErrorCount) {
    RunResult r = run_assembler_in_memory(m6809_backend, {"p.asm"}, {{"p.asm", " bogus\n bogus\n bogus\n"}});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(count_of(r.out, "ERROR  - Unrecognized Mnemonic"), 3);
    EXPECT_NE(r.out.find("[p.asm         ] ***** 00002 (00001) ERROR  - Unrecognized Mnemonic\n"), std::string::npos)
        << r.out;
}

// Where a process exit status keeps just its low eight bits, 256 would become 0; the cap at 255
// keeps it nonzero.
TEST(ProgramRun, StatusIsCappedSoThat256ErrorsDoNotReadAsSuccess) {
    std::string source;
    for (int i = 0; i < 256; ++i) source += " bogus\n";
    RunResult r = run_assembler_in_memory(m6809_backend, {"p.asm"}, {{"p.asm", source}});
    EXPECT_EQ(r.status, 255);
}

// END on the first line of b.asm stops the whole pass: the bad line after it and c.asm add no
// errors, so the one counted is from a.asm.
TEST(ProgramRun, EndInTheSecondFileSkipsTheThird) {
    RunResult r = run_assembler_in_memory(
        m6809_backend, {"a.asm", "b.asm", "c.asm"},
        {{"a.asm", " bogus\n"}, {"b.asm", " end\n bogus\n"}, {"c.asm", " bogus\n"}});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(count_of(r.out, "Unrecognized Mnemonic"), 1);
}

TEST(ProgramRun, LineNumbersCountOnAcrossFilesAndRestartInPassTwo) {
    RunResult r = run_assembler_in_memory(m6809_backend, {"a.asm", "b.asm"},
                                          {{"a.asm", "* one\n* two\n"}, {"b.asm", " bogus\n"}});
    // a.asm has two lines, so the first line of b.asm is 3. Without the restart, pass two would
    // reach it as 6.
    EXPECT_NE(r.out.find("[b.asm         ] ***** 00003 (00000) ERROR  - Unrecognized Mnemonic"), std::string::npos)
        << r.out;
}

TEST(ProgramRun, AnOverlongLineIsCutAndReportedOnce) {
    std::string line = "* " + std::string(300, 'x');
    RunResult r = run_assembler_in_memory(m6809_backend, {"p.asm"}, {{"p.asm", line + "\n"}});
    // The cut falls in a comment, so it is a warning and does not raise the status.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count_of(r.out, std::string("Warning - ") + msg::line_too_long), 1) << r.out;
}

TEST(ProgramRun, CorrectStatementsPrintNothingWithoutAListing) {
    RunResult r = run_assembler_in_memory(m6809_backend, {"p.asm"}, {{"p.asm", "* comment\n\n   \n"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("*****"), std::string::npos) << r.out;
}

}  // namespace

namespace {

TEST(ProgramRun, EndInsideAnIncludedFileLeavesNoLevelOpen) {
    RunResult r = run_assembler_in_memory(
        m6809_backend, {"a.asm", "b.asm"},
        {{"a.asm", " fcb 1\n include i.asm\n fcb 3\n"}, {"i.asm", " include j.asm\n"},
         {"j.asm", " fcb 2\n end\n"}, {"b.asm", " bogus\n"}});
    EXPECT_EQ(r.status, 0) << r.out;
    // FCB 1, then FCB 2 from the innermost file; END there ends the pass in both passes.
    EXPECT_EQ(r.files["a.s19"], "S10500000102F7\nS9030000FC\n");
}

TEST(ProgramRun, EveryPassEndsWithTheInputStackEmpty) {
    // The run is set up by hand because the input state inside the Assembler is examined
    // afterwards. The strings, sinks and file system are declared before it so that they outlive
    // the pointers in env.
    std::string out, err;
    StringSink out_sink(out), err_sink(err);
    MemoryFileSystem fs;
    fs.files = {{"a.asm", " include i.asm\n"}, {"i.asm", " include j.asm\n"}, {"j.asm", " end\n"}};
    auto as = std::make_unique<Assembler>();
    as->env = Environment{&out_sink, &err_sink, &fs, fixed_time};
    as->backend = &m6809_backend;
    std::string program = "vork6809", source = "a.asm";
    char* argv[] = {program.data(), source.data(), nullptr};
    EXPECT_EQ(run_assembler(*as, 2, argv), 0);
    EXPECT_EQ(as->input.stack.input_top, 0);
    EXPECT_FALSE(as->input.stack.include_active);
    for (const SourceFile& level : as->input.stack.input_levels) EXPECT_EQ(level.file, nullptr);
}

}  // namespace

namespace {

TEST(ProgramRun, CantOpenGoesToTheConsoleAlsoWhileAListingFileIsWritten) {
    RunResult r = run_assembler_in_memory(m6809_backend, {"-l", "p.asm", "gone.asm"}, {{"p.asm", " nop\n"}});
    EXPECT_NE(r.out.find("VORK6809: can't open [gone.asm], in Pass 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("VORK6809: can't open [gone.asm], in Pass 2\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.files["p.lst"].find("can't open"), std::string::npos);
}

}  // namespace

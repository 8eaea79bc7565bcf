// Whole runs in memory: the passes over several files, END, exit statuses, over-long lines.
#include <gtest/gtest.h>

#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"

namespace {

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

TEST(ProgramRun, StatusIsTheErrorCount) {
    RunResult r = run_assembler_in_memory(m6809_backend, {"p.asm"}, {{"p.asm", " bogus\n bogus\n bogus\n"}});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(count_of(r.out, "ERROR  - Unrecognized Mnemonic"), 3);
    EXPECT_NE(r.out.find("[p.asm         ] ***** 00002 (00001) ERROR  - Unrecognized Mnemonic\n"), std::string::npos)
        << r.out;
}

TEST(ProgramRun, StatusIsCappedSoThat256ErrorsDoNotReadAsSuccess) {
    std::string source;
    for (int i = 0; i < 256; ++i) source += " bogus\n";
    RunResult r = run_assembler_in_memory(m6809_backend, {"p.asm"}, {{"p.asm", source}});
    EXPECT_EQ(r.status, 255);
}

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
    EXPECT_NE(r.out.find("[b.asm         ] ***** 00003 (00000) ERROR  - Unrecognized Mnemonic"), std::string::npos)
        << r.out;
}

TEST(ProgramRun, AnOverlongLineIsCutAndReportedOnce) {
    std::string line = "* " + std::string(300, 'x');
    RunResult r = run_assembler_in_memory(m6809_backend, {"p.asm"}, {{"p.asm", line + "\n"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count_of(r.out, std::string("Warning - ") + msg::line_too_long), 1) << r.out;
}

TEST(ProgramRun, CorrectStatementsPrintNothingWithoutAListing) {
    RunResult r = run_assembler_in_memory(m6809_backend, {"p.asm"}, {{"p.asm", "* comment\n\n   \n"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("*****"), std::string::npos) << r.out;
}

}  // namespace

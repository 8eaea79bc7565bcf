// Whole programs using OPT, the listing controls and INCLUDE: settings carried into pass 2,
// titles and page breaks in the listing, nested and missing inclusions.
#include <gtest/gtest.h>

#include "tests/support/program_fixture.h"

namespace {

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(OptionsProgram, SettingsOfPassOneGovernPassTwoFromItsStart) {
    Assembly a = assemble(" FCB 1,2,3,4,5,6,7\n OPT gen,llen=60\n OPT nolist\n END\n");
    EXPECT_EQ(a.run.status, 0);
    // llen=60 cuts the first heading already; gen lists the sixth and seventh bytes.
    EXPECT_EQ(a.lines[0].size(), 59u) << a.lines[0];
    EXPECT_NE(a.lines[0].find("Page 0001"), std::string::npos);
    EXPECT_NE(a.line(1).find("01 02 03 04 05"), std::string::npos);
    EXPECT_NE(a.listing.find(" 06 07"), std::string::npos) << a.listing;
    // nolist is undone by the pass reset: the lines before it are listed.
    EXPECT_EQ(a.listed_line_numbers(), (std::vector<int>{1, 2}));
}

// OPT ltr and OPT label act from their line on; each pass starts without them, so the lines
// before keep their meaning in pass 2.
TEST(OptionsProgram, LeftToRightAndLabelOnlyLinesFromTheirLineOn) {
    Assembly a = assemble(
        " ORG $1000\n"
        " FDB 2+3*4\n"
        " OPT ltr\n"
        " FDB 2+3*4\n"
        "ALONE\n"
        " OPT label\n"
        "LONE\n"
        " OPT noltr,nolabel\n"
        " FDB 2+3*4,LONE,ALONE\n"
        "LAST\n"
        " END\n",
        {"--opt", "strict"});
    EXPECT_EQ(a.bytes_at(0x1000), "00 0E 00 14 00 0E 10 04 10 04");
    EXPECT_EQ(a.messages(), "00005 ERROR Opcode REQUIRED;00010 ERROR Opcode REQUIRED;");
}

// --opt applies OPT keywords before the first line of each pass, as if the source began with
// an OPT line; the source may still change them.
TEST(OptionsProgram, OptKeywordsFromTheCommandLine) {
    const std::string source =
        " ORG $1000\n"
        "START\n"
        " FDB 2+3*4\n"
        " OPT noltr\n"
        " FDB 2+3*4,START\n"
        " END\n";
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--opt", "ltr,label"},
                                                     std::vector<std::string>{"--opt=label", "--opt=ltr"}}) {
        Assembly a = assemble(source, options);
        EXPECT_EQ(a.bytes_at(0x1000), "00 14 00 0E 10 00") << options[0];
        EXPECT_EQ(a.messages(), "") << options[0];
        EXPECT_EQ(a.run.status, 0);
    }
    // Any OPT keyword: nol from the command line hides the lines up to OPT list.
    Assembly quiet = assemble(" FCB 1\n OPT list\n FCB 2\n END\n", {"--opt", "nol"});
    EXPECT_EQ(quiet.listed_line_numbers(), (std::vector<int>{2, 3, 4}));
}

// An unknown keyword or a missing list is reported on standard error; the list is not used and
// the run counts as failed.
TEST(OptionsProgram, BadOptListsAreRefused) {
    Assembly bad = assemble("START\n FDB 2+3*4\n END\n", {"--opt", "ltr,bogus", "--opt", "strict"});
    EXPECT_NE(bad.run.err.find("vork6809: unknown OPT keyword in the list -- ltr,bogus\n"), std::string::npos)
        << bad.run.err;
    EXPECT_EQ(bad.bytes_at(0), "00 0E");
    EXPECT_EQ(bad.error_texts(), "Opcode REQUIRED;");
    EXPECT_EQ(bad.run.status, 1);
    // Like -o, --opt takes the next argument whatever it is; only at the end is it missing.
    RunResult missing = run_assembler_in_memory(m6809_backend, {"--opt"}, {}, "vork6809");
    EXPECT_NE(missing.err.find("vork6809: option requires an argument '--opt'\n"), std::string::npos) << missing.err;
}

TEST(OptionsProgram, NolistHidesLinesButNotFaultyOnes) {
    Assembly a = assemble(" FCB 1\n OPT nolist\n FCB 2\n FCB 256\n OPT list\n FCB 3\n END\n");
    EXPECT_EQ(a.listed_line_numbers(), (std::vector<int>{1, 4, 5, 6, 7}));
}

TEST(OptionsProgram, TitlesHeadTheFollowingPages) {
    Assembly a = assemble(" TTL First title\n STTL Sub\n FCB 1\n PAGE\n FCB 2\n END\n");
    std::size_t second = a.listing.find('\f');
    ASSERT_NE(second, std::string::npos);
    std::string second_page = a.listing.substr(second);
    EXPECT_EQ(a.lines[1], " ");  // the first heading is written before any TTL line is read
    EXPECT_EQ(a.lines[2], " ");
    EXPECT_NE(second_page.find("Page 0002\n First title\n Sub\n\n"), std::string::npos) << second_page;
    // TTL, STTL and PAGE lines themselves: TTL and STTL are listed, PAGE is not.
    EXPECT_EQ(a.listed_line_numbers(), (std::vector<int>{1, 2, 3, 5, 6}));
}

TEST(OptionsProgram, PageLengthAndSpacing) {
    std::string source = " PAGE 41\n SPC 3\n";
    for (int i = 0; i < 40; ++i) source += " FCB 1\n";
    source += " END\n";
    Assembly a = assemble(source);
    // 41 lines per page, the heading counting as 8: the PAGE line, 3 blank lines and 29
    // statements fill page 1; the end report starts page 3.
    EXPECT_EQ(count_of(a.listing, "\f"), 2u);
    EXPECT_EQ(a.lines[4].substr(0, 5), "00001");
    EXPECT_EQ(a.lines[5], "");
    EXPECT_EQ(a.lines[7], "");
    EXPECT_EQ(a.lines[8].substr(0, 5), "00003");
    ASSERT_GT(a.lines.size(), 37u);
    EXPECT_EQ(a.lines[36].substr(0, 5), "00031");
    EXPECT_EQ(a.lines[37].substr(0, 22), "\fMacro Cross Assembler");
    EXPECT_EQ(a.listed_line_numbers().size(), 42u);  // PAGE 41 listed, SPC not
}

TEST(OptionsProgram, IncludedFilesNestAndReturnToTheIncludingFile) {
    Assembly a = assemble(" FCB 1\n INCLUDE outer.asm\n FCB 5\n END\n", {},
                          {{"outer.asm", " FCB 2\n INCLUDE inner.asm\n FCB 4\n"}, {"inner.asm", " FCB 3\n"}});
    EXPECT_EQ(a.run.status, 0) << a.listing;
    EXPECT_EQ(a.image, (Image{{0, {1, 2, 3, 4, 5}}}));
    EXPECT_EQ(a.listed_line_numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(OptionsProgram, MissingIncludeIsReportedAndAssemblyGoesOn) {
    Assembly a = assemble(" INCLUDE nowhere.asm\n FCB 1\n END\n");
    EXPECT_EQ(a.run.status, 1);
    EXPECT_EQ(a.messages(), "00001 ERROR File not found;");
    EXPECT_EQ(a.image, (Image{{0, {1}}}));
}

TEST(OptionsProgram, SelfInclusionStopsAtTheLastFileLevel) {
    Assembly a = assemble(" INCLUDE self.asm\n END\n", {}, {{"self.asm", " FCB 7\n INCLUDE self.asm\n FCB 8\n"}});
    // 31 levels of self.asm under the command-line file; the 32nd INCLUDE is refused once.
    EXPECT_EQ(a.run.status, 1);
    EXPECT_EQ(a.error_texts(), "INCLUDE nested too deep;");
    std::vector<uint8_t> bytes(31, 7);
    bytes.insert(bytes.end(), 31, 8);
    EXPECT_EQ(a.image, (Image{{0, bytes}}));
}

TEST(OptionsProgram, RepeatedSelfInclusionStopsIncludingAfterTheOverflow) {
    // Twice per level would read the file 2^31 times; after the first refusal every further
    // INCLUDE is refused until reading is back in the command-line file.
    Assembly a = assemble(" INCLUDE self.asm\n INCLUDE other.asm\n END\n", {},
                          {{"self.asm", " INCLUDE self.asm\n FCB 1\n INCLUDE self.asm\n"}, {"other.asm", " FCB 2\n"}});
    std::string expected;
    for (int i = 0; i < 32; ++i) expected += "INCLUDE nested too deep;";
    EXPECT_EQ(a.error_texts(), expected);
    std::vector<uint8_t> bytes(31, 1);
    bytes.push_back(2);
    EXPECT_EQ(a.image, (Image{{0, bytes}}));
}

TEST(OptionsProgram, BoundedSelfInclusionWorks) {
    Assembly a = assemble("N SET 0\n INCLUDE self.asm\n END\n", {},
                          {{"self.asm", "N SET N+1\n IFLT N-5\n INCLUDE self.asm\n ENDIF\n FCB N\n"}});
    EXPECT_EQ(a.run.status, 0) << a.listing;
    EXPECT_EQ(a.image, (Image{{0, {5, 5, 5, 5, 5}}}));
}

TEST(OptionsProgram, EndInsideAnIncludeEndsThePass) {
    Assembly a = assemble(" INCLUDE part.asm\n FCB 2\n END\n", {}, {{"part.asm", " FCB 1\n END\n FCB 9\n"}});
    EXPECT_EQ(a.run.status, 0);
    EXPECT_EQ(a.image, (Image{{0, {1}}}));
}

TEST(OptionsProgram, RelSelectsTheRelocatableObject) {
    Assembly a = assemble(" FCB 1\n OPT rel\n END\n");
    EXPECT_EQ(a.run.status, 0);
    EXPECT_EQ(a.run.files.count("prog.ro"), 1u);
    EXPECT_EQ(a.run.files.count("prog.s19"), 0u);
}

TEST(OptionsProgram, MacroFirstActsFromItsLineAndCyclesFromTheEndOfPassOne) {
    Assembly a = assemble(R"(nop MACRO
 FCB $99
 ENDM
 nop
 OPT first
 nop
 OPT last,cycle
 nop
 END
)");
    EXPECT_EQ(a.run.status, 0) << a.listing;
    // first and last switch the lookup order at the same lines in both passes.
    EXPECT_EQ(a.image, (Image{{0, {0x12, 0x99, 0x12}}}));
    // cycle was on at the end of pass 1, so pass 2 lists cycles from its first line.
    EXPECT_NE(a.line(4).find("[ 2 ] "), std::string::npos) << a.line(4);
    EXPECT_NE(a.line(9).find("[ 2 ] "), std::string::npos) << a.line(9);
}

}  // namespace

// The option reader, the output base name, the date text and the start-up paths of a run.
#include <gtest/gtest.h>

#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"

namespace {

// Checks how a run starts: reading options, cutting the output name, formatting the date, and the
// paths that end early or report bad input. The option cases feed a hand-built argv to the reader
// one letter at a time, and the name and date helpers are called with plain values. The remaining
// tests run the whole assembler over in-memory files and judge it by its exit status, its two
// output streams and the files it wrote.
struct OptionCase {
    std::vector<std::string> args;
    std::string returned;  // letters returned in order, '?' for a refused one
    int first_file;        // index of the first non-option argument
    std::string option_arguments;  // the -o/-p arguments seen, joined by '|'
    std::string messages;  // what went to standard error
};

// Holds no state of its own: each case builds a new assembler and a new reader, so no position in
// argv carries over.
class OptionReaderTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionReaderTest, ReadsLettersArgumentsAndStops) {
    const OptionCase& c = GetParam();
    TestAssembler t(m6809_backend);
    // The program name takes index 0, so the expected file indexes count it: for "-l a.asm" the
    // first file is at 2.
    std::vector<std::string> text{"vork6809"};
    text.insert(text.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of text, so text must not grow or change once this loop
    // has run.
    for (auto& s : text) argv.push_back(s.data());
    t->run.program_name = "vork6809";
    OptionReader r;
    std::string returned, arguments;
    // Refused letters come back as '?' and do not end the loop; only -1 does. That is why "-l:c"
    // gives "l?c".
    for (int ch; (ch = next_option(r, t.as(), static_cast<int>(argv.size()), argv.data(), OPTION_LETTERS)) != -1;) {
        returned += static_cast<char>(ch);
        if (r.argument && (ch == 'o' || ch == 'p')) arguments += std::string(arguments.empty() ? "" : "|") + r.argument;
    }
    EXPECT_EQ(returned, c.returned);
    EXPECT_EQ(r.index, c.first_file);
    EXPECT_EQ(arguments, c.option_arguments);
    EXPECT_EQ(t.err(), c.messages);
}

// An option's argument may be attached or be the next element: in "-lo out.x -p init a.asm" o
// takes element 2 and p element 4, which leaves the file at 5. "--" is skipped and ends the
// options, while a lone "-" or a file name ends them and stays in place as the first file.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionReaderTest,
    ::testing::Values(
        OptionCase{{"-l", "a.asm"}, "l", 2, "", ""},
        OptionCase{{"-lcx", "a.asm"}, "lcx", 2, "", ""},
        OptionCase{{"-oout", "a.asm"}, "o", 2, "out", ""},
        OptionCase{{"-o", "out", "a.asm"}, "o", 3, "out", ""},
        OptionCase{{"-lo", "out.x", "-p", "init", "a.asm"}, "lop", 5, "out.x|init", ""},
        OptionCase{{"-k", "a.asm"}, "?", 2, "", "vork6809: illegal option -- k\n"},
        OptionCase{{"-qhV", "a.asm"}, "qhV", 2, "", ""},
        OptionCase{{"-l:c", "a.asm"}, "l?c", 2, "", "vork6809: illegal option -- :\n"},
        OptionCase{{"-o"}, "?", 2, "", "vork6809: option requires an argument -- o\n"},
        OptionCase{{"--", "-l"}, "", 2, "", ""},
        OptionCase{{"-", "-l"}, "", 1, "", ""},
        OptionCase{{"a.asm", "-l"}, "", 1, "", ""},
        OptionCase{{"-t", "-L", "x"}, "t?", 3, "", "vork6809: illegal option -- L\n"}));

// Dots in folder names and at the start of the last part do not count: "v1.2/mon.asm" loses only
// ".asm", and ".hidden" is kept whole. The first later dot cuts, so "src/a.b.asm" gives "src/a".
TEST(OutputBase, CutsAtTheFirstDotAfterAName) {
    const std::pair<const char*, const char*> cases[] = {
        {"prog.asm", "prog"},     {"src/a.b.asm", "src/a"}, {"../prog.asm", "../prog"},
        {"x.y", "x"},             {"my.prog.asm", "my"},    {"./x/y.asm", "./x/y"},
        {".hidden", ".hidden"},   {"noext", "noext"},       {"..a.b", "..a"},
        {"v1.2/mon.asm", "v1.2/mon"}, {"v1.2/.rc", "v1.2/.rc"}, {"a.b/c.d/e", "a.b/c.d/e"}};
    for (auto [name, base] : cases) EXPECT_EQ(cut_output_base(name), base) << name;
}

// -D names are defined before the first line of each pass: on the command line (line 0), and
// referenced only where the source uses them. A definition of the name in the source is an
// error that names both and leaves the command line's value.
TEST(CommandLineDefinitions, AreSetBeforeEachPassAndListedAsDefinedOnLineZero) {
    RunResult r = run_assembler_in_memory(m6809_backend, {"-l", "-x", "-D", "WIDE=2*8", "-DNARROW", "p.asm"},
                                          {{"p.asm", " FCB WIDE,NARROW\n FCB WIDE\nWIDE SET 3\n FCB WIDE\nNARROW NOP\n"}});
    EXPECT_EQ(r.status, 2) << r.files["p.lst"];
    // The five data bytes are 10 01 10 10 12: WIDE is 2*8, hex 10, and NARROW without a value is
    // 1. The fourth byte shows that SET 3 had no effect, and the last is the NOP, which is still
    // assembled although its label was refused.
    EXPECT_EQ(r.files["p.s19"].substr(0, 20), "S10800001001101012B4");
    const std::string& listing = r.files["p.lst"];
    EXPECT_NE(listing.find("***** 00003 (00000) ERROR  - Symbol defined on the command line\n"), std::string::npos)
        << listing;
    EXPECT_NE(listing.find("  NARROW            0   0001 *00000 00001 \n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("  WIDE              0   0010 *00000 00001 00002 00004 \n"), std::string::npos) << listing;
    // One search covers all three lines, so the note must follow its error directly, with nothing
    // in between.
    EXPECT_NE(r.err.find("p.asm:3:1: error: Symbol defined on the command line: WIDE\n"
                         "vork: note: WIDE defined on the command line: -D WIDE=2*8; this definition is ignored\n"
                         "p.asm:5:1: error: Symbol defined on the command line: NARROW\n"),
              std::string::npos)
        << r.err;
}

TEST(DateText, HasTheFixedTwentyFourCharacterLayout) {
    // 24 characters and the terminating null.
    char text[25];
    format_date_text(fixed_time(), text);
    EXPECT_STREQ(text, "Sun Jan 04 17:45:21 2004");
    std::tm t = fixed_time();
    // Months count from 0 and years from 1900, so 2 is March and 99 is 1999. The one-digit day,
    // hour, minute and second check the padding with zeros.
    t.tm_wday = 1, t.tm_mon = 2, t.tm_mday = 1, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 7, t.tm_year = 99;
    format_date_text(t, text);
    EXPECT_STREQ(text, "Mon Mar 01 09:05:07 1999");
}

const char* const banner = "\nMacro Cross Assembler VORK6809 Version (3.12)\n";

TEST(ProgramRun, UsageWithoutArguments) {
    RunResult r = run_assembler_in_memory(m6809_backend, {}, {}, "vork6809");
    EXPECT_EQ(r.status, 1);
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix.
    ASSERT_EQ(r.err.rfind(banner, 0), 0u) << r.err;
    // Every option the program takes.
    std::string usage =
        "Usage:\n  vork6809 <-lcefgsxtq [-o output file] [-p init. file] [-I dir] [-D name[=value]]> [files]...\n"
        "\n   l = Generate listing\n   c = Machine Cycles\n   e = Macro Expansion"
        "\n   f = Macro Look-up First\n   g = Generate Expanded constants\n   s = Symbol Table"
        "\n   x = Cross Reference\n   t = Warnings in the listing without file name"
        "\n   q = Quiet: no banner, no console report after a clean run (also --quiet)"
        "\n   o = [Output file name]\n   p = [Printer init. file name]"
        "\n   I = [INCLUDE folder], searched after the including file's folder"
        "\n   D = [name[=value]], defined as by SET before each pass"
        "\n   --diagnostics=gnu = FILE:LINE:COLUMN: messages on standard error only"
        "\n   --diagnostics=classic = messages in the listing or on standard output only"
        "\n   --depfile = [Make rule file]"
        "\n   --opt = [OPT keywords, as in OPT ltr,label]"
        "\n   -F, --format = [s19, s19+s0, ihex, bin or decb] (--fill byte, --bin-range start-end for bin)"
        "\n   --symbols = [symbol file] (--symbols-format=map: by address)"
        "\n   h = Help (also --help), V = Version (also --version)\n\n";
    // Must stop the test on failure: with a shorter text the unsigned subtraction below would wrap
    // and substr would throw.
    ASSERT_GE(r.err.size(), usage.size());
    EXPECT_EQ(r.err.substr(r.err.size() - usage.size()), usage);
    EXPECT_EQ(r.out, "");
}

// A lone "-o", which lacks its argument, ends in the same way as a valid option without files.
TEST(ProgramRun, OptionsWithoutFilesEndWith128) {
    for (auto args : {std::vector<std::string>{"-l"}, std::vector<std::string>{"-o"}}) {
        RunResult r = run_assembler_in_memory(m6809_backend, args, {}, "vork6809");
        EXPECT_EQ(r.status, 128);
        EXPECT_NE(r.err.find("No files found!\n"), std::string::npos);
    }
}

TEST(ProgramRun, MissingFilesAreReportedInBothPasses) {
    // The first file name ends the options, so "-l" is opened as a source file. It fails once in
    // each pass, and the message names the pass.
    RunResult r = run_assembler_in_memory(m6809_backend, {"prog.asm", "-l"}, {{"prog.asm", " nop\n"}}, "vork6809");
    EXPECT_NE(r.out.find("VORK6809: can't open [-l], in Pass 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("VORK6809: can't open [-l], in Pass 2\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.files.count("prog.lst"), 0u);  // -l was a file name, not an option
}

}  // namespace

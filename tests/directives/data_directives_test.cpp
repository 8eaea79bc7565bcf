// FCB, FDB, FCC, BSZ/ZMB and FILL: bytes, counter movement and messages.
#include <gtest/gtest.h>

#include <random>

#include "targets/m6809/m6809.h"
#include "tests/support/line_runner.h"

namespace {

struct DataCase {
    const char* line;
    const char* bytes;    // pass-2 line_code
    const char* message;  // "" for none, else the text after "ERROR  - " or "Warning - "
};

void check_cases(const DataCase* begin, const DataCase* end) {
    for (const DataCase* c = begin; c != end; ++c) {
        TestAssembler t(m6809_backend);
        auto lines = assemble_lines(t, c->line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(hex_bytes(lines[0].bytes), c->bytes) << c->line;
        EXPECT_TRUE(lines[0].show_value) << c->line;
        if (*c->message == '\0') {
            EXPECT_EQ(lines[0].messages, "") << c->line;
        } else {
            EXPECT_NE(lines[0].messages.find(std::string("- ") + c->message + "\n"), std::string::npos)
                << c->line << ": " << lines[0].messages;
        }
        // Whatever happened, both passes moved the counter by the bytes emitted.
        EXPECT_EQ(t->emit.location_counter, static_cast<int32_t>(lines[0].bytes.size())) << c->line;
    }
}

TEST(DataDirectives, ByteAndWordLists) {
    const DataCase cases[] = {
        {" fcb 1,2,3", "01 02 03", ""},
        {" fcb", "00", ""},
        {" fcb 1,,2", "01 00 02", ""},
        {" fcb 1, 2,  3 comment", "01 02 03", ""},
        {" fcb 1 ,2", "01", ""},
        {" fcb 256", "00", "Value truncated"},
        {" fcb 255,#7", "FF 07", ""},
        {" fdb 4660", "12 34", ""},
        {" fdb", "00 00", ""},
        {" fdb 1, 258", "00 01 01 02", ""},
        {" FDB 1 ,2", "00 01", ""},
        {" fcb -1,$1FF", "FF FF", "Value truncated"},
        {" fcb 'A,%101", "41 05", ""},
        {" fcb 'a','b'", "61 62", ""},  // a closing quote is stepped over
        {" fdb 'a'*256+'b'", "61 62", ""},
        {" fcb \'\',\'\'\'", "27 27", ""},
        {" fdb $1234,-2", "12 34 FF FE", ""},
    };
    check_cases(std::begin(cases), std::end(cases));
}

TEST(DataDirectives, Strings) {
    const DataCase cases[] = {
        {" fcc 'ABC'", "41 42 43", ""},
        {" fcc /ABC/ text after", "41 42 43", ""},
        {" fcc \"a'b\"", "61 27 62", ""},
        {" fcc ''", "", ""},
        {" fcc", "", ""},
        {" fcc 'AB", "41 42", "Missing Delimiter"},
        {" fcc 5,AB", "41 42 20 20 20", ""},
        {" fcc 2,ABCD", "41 42", ""},
        {" fcc 0,ABC", "", ""},
        {" fcc 4,A B", "41 20 42 20", ""},
        {" fcc 3,;x", "3B 78 20", ""},
        {" fcc 3 AB", "", "Syntax error - Missing <,>"},
        {" fcc 3", "", "Syntax error - Missing <,>"},
        {" fcc $3,AB", "41 42 20", ""},
        {" fcc -2,AB-", "32 2C 41 42", ""},  // "-" cannot start a count: it delimits
    };
    check_cases(std::begin(cases), std::end(cases));
}

TEST(DataDirectives, Blocks) {
    const DataCase cases[] = {
        {" bsz 3", "00 00 00", ""},
        {" zmb 2", "00 00", ""},
        {" bsz 0", "", ""},
        {" bsz", "", "Undefined Operand during Pass One"},
        {" fill 170,3", "AA AA AA", ""},
        {" fill 426, 2", "AA AA", ""},
        {" fill 170", "", "Bad fill"},
        {" fill 170 ,2", "", "Bad fill"},
        {" fill 7,", "", ""},
        {" fill ,2", "00 00", ""},
        {" fill $AA,3", "AA AA AA", ""},
        {" fill $1AA,2", "AA AA", ""},
        // Negative counts emit nothing, in both passes.
        {" bsz -1", "", "Negative count"},
        {" zmb -32768", "", "Negative count"},
        {" fill $FF,-2", "", "Negative count"},
    };
    check_cases(std::begin(cases), std::end(cases));
}

// Counts beyond what the listing keeps, beyond the address space, and beyond the limit.
TEST(DataDirectives, LargeCounts) {
    TestAssembler t(m6809_backend);
    auto lines = assemble_lines(t, " fill 1,100\n fcb 2");
    EXPECT_EQ(lines[0].bytes.size(), static_cast<std::size_t>(LINE_CODE_SIZE));
    EXPECT_EQ(lines[1].line_address, 100);

    TestAssembler big(m6809_backend);
    lines = assemble_lines(big, " fill 0,100000\n fcb 2");
    // The counter wrapped past the 64K address space once at the end of the statement.
    EXPECT_NE(lines[0].messages.find("ERROR  - Program Counter EXCEEDED\n"), std::string::npos);
    EXPECT_EQ(lines[1].line_address, 100000 - 65536);

    const char* too_large[] = {" bsz 1048577", " fill 0,1048577", " fcc 1048577,X"};
    for (const char* line : too_large) {
        TestAssembler u(m6809_backend);
        lines = assemble_lines(u, line);
        EXPECT_NE(lines[0].messages.find("ERROR  - Count too large"), std::string::npos) << line;
        EXPECT_EQ(u->emit.location_counter, 0) << line;
    }
    // Near the top of the 32-bit counter (after a huge RMB) a count may not pass it.
    TestAssembler top(m6809_backend);
    lines = assemble_lines(top, " rmb $7FFFFFF0\n fill 0,$20000\n fill 0,15");
    EXPECT_NE(lines[1].messages.find("ERROR  - Count too large"), std::string::npos);
    EXPECT_EQ(lines[2].messages.find("Count too large"), std::string::npos);

    TestAssembler limit(m6809_backend);
    lines = assemble_lines(limit, " bsz 1048576\n fcb 1");
    EXPECT_EQ(lines[0].messages.find("Count too large"), std::string::npos);
    EXPECT_EQ(lines[1].line_address, 1048576 - 65536);
}

TEST(DataDirectives, CountsAndValuesFromSymbols) {
    TestAssembler t(m6809_backend);
    auto lines = assemble_lines(t, "LEN equ 3\n fcc LEN,AB\n fcb LATE,LEN\n bsz -LEN\nL fcb 0\nLATE equ 300");
    lines.erase(lines.begin());
    EXPECT_EQ(hex_bytes(lines[0].bytes), "41 42 20");
    EXPECT_EQ(hex_bytes(lines[1].bytes), "2C 03");
    EXPECT_NE(lines[1].messages.find("Warning - Value truncated"), std::string::npos);
    EXPECT_NE(lines[2].messages.find("ERROR  - Negative count"), std::string::npos);
    // The forward value gave the same length in both passes: no phasing error at L.
    EXPECT_EQ(lines[3].messages, "");
    EXPECT_EQ(lines[3].line_address, 5);
}

// The whole program: every byte reaches the object file, the listing shows five without -g.
TEST(DataDirectives, ObjectFileAndListingOfLongStatements) {
    const std::string source = " org $100\n fcb 1,2,3,4,5,6,7\n fill $E5,40\n end\n";
    for (bool expanded : {false, true}) {
        std::vector<std::string> args{"-l", "t.asm"};
        if (expanded) args.insert(args.begin(), "-g");
        RunResult r = run_assembler_in_memory(m6809_backend, args, {{"t.asm", source}});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.files["t.s19"],
                  "S123010001020304050607E5E5E5E5E5E5E5E5E5E5E5E5E5E5E5E5E5E5E5E5E5E5E5E5E562\n"
                  "S1120120E5E5E5E5E5E5E5E5E5E5E5E5E5E5E561\n"
                  "S9030000FC\n")
            << expanded;
        const std::string& listing = r.files["t.lst"];
        EXPECT_NE(listing.find("0100 01 02 03 04 05"), std::string::npos);
        EXPECT_EQ(listing.find("06 07") != std::string::npos, expanded) << listing;
    }
}

// Where the cursor stops tells the listing what was operand and what is comment. It never
// passes the end of the operand field.
TEST(DataDirectives, TheCursorStopsAfterTheOperand) {
    const struct {
        const char* line;
        std::size_t read;
    } cases[] = {
        {" fcb 1", 1},        {" fcb 1,2 comment", 4}, {" fdb 2", 1},   {" fill 0,1", 3},
        {" fill 0", 1},       {" fcc /AB/ x", 4},      {" fcc 'AB", 3}, {" fcc 2,ABC", 4},
        {" bsz 2 zeros", 1},
    };
    for (const auto& c : cases) {
        TestAssembler t(m6809_backend);
        t.set_line(" fcc /A much longer operand than the next ones/");
        dispatch_statement(t.as());
        t.set_line(c.line);
        dispatch_statement(t.as());
        EXPECT_EQ(static_cast<std::size_t>(t->stmt.operand_cursor - t->stmt.operand_text), c.read) << c.line;
    }
}

// Mangled operands never crash a data directive, and both passes give it the same length:
// the label after it shows no phasing error.
TEST(DataDirectives, MangledOperandsKeepBothPassesInStep) {
    const char* directives[] = {"fcb", "fdb", "fcc", "bsz", "zmb", "fill", "rmb"};
    const std::string alphabet = "0129$%@,,'\"/ ;-+*()ABxz_.#";
    std::mt19937 random(1234);
    for (int i = 0; i < 1500; ++i) {
        std::string operand;
        std::size_t length = random() % 24;
        for (std::size_t k = 0; k < length; ++k) operand += alphabet[random() % alphabet.size()];
        std::string source = std::string(" ") + directives[i % 7] + " " + operand + "\nAFTER fcb 0";
        TestAssembler t(m6809_backend);
        auto lines = assemble_lines(t, source);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].messages.find("Phasing Error"), std::string::npos) << source;
    }
}

}  // namespace

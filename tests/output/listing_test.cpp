// The listing: columns of a statement line, cycles and relocation columns, the rebuilt source
// fields, the cut at the width, -g continuation lines, page headings and page breaks.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"

namespace {

// A line made of texts placed at given columns, with spaces between them.
std::string columns(std::initializer_list<std::pair<std::size_t, std::string>> parts, std::size_t end = 0) {
    std::string line;
    for (const auto& [column, text] : parts) {
        if (line.size() < column) line.resize(column, ' ');
        line += text;
    }
    if (line.size() < end) line.resize(end, ' ');
    return line;
}

// A statement in pass 2 with -l, ready to be listed.
struct ListingFixture {
    TestAssembler t{m6809_backend, 2};
    ListingFixture() { t->opt.opt_listing = true; }
    // Cuts `source` into fields and lets the handler read `read` characters of the operand.
    void statement(int line_number, const char* source, std::size_t read = 0) {
        t->input.line_number = line_number;
        t.set_line(source);
        t->stmt.operand_cursor = t->stmt.operand_text + read;
    }
    void code(std::initializer_list<uint8_t> bytes, int32_t address) {
        for (uint8_t b : bytes) t->emit.line_code[t->emit.line_code_count++] = b;
        t->stmt.line_address = address;
    }
    std::string list() {
        list_statement(t.as());
        return t.out();
    }
};

TEST(ListingLine, InstructionColumns) {
    ListingFixture f;
    f.statement(12, "LOOP LDX #$1234 load the pointer", 6);
    f.code({0x8E, 0x12, 0x34}, 0x1000);
    EXPECT_EQ(f.list(), columns({{0, "00012 "}, {8, "1000 8E 12 34"}, {31, "LOOP"}, {48, "LDX"}, {59, "#$1234"},
                                 {76, "load the pointer"}}) +
                            "\n");
}

TEST(ListingLine, SourceColumnsFollowTheFields) {
    struct Case {
        const char* source;
        std::size_t read;  // operand characters the handler took
        bool defining_macro;
        std::string expected_source;  // from column 31 on
    };
    const std::string blank17(17, ' ');
    const Case cases[] = {
        // Nothing read: the whole field goes to the comment column O + 17.
        {" RTS back to the caller", 0, false, columns({{17, "RTS"}, {45, "back to the caller"}})},
        {" NOP", 0, false, columns({{17, "NOP"}}, 45)},
        // A long operation word pushes the operand column; a long operand the comment column.
        {"L ENDMACROSTUFF X y", 1, false, columns({{0, "L"}, {17, "ENDMACROSTUFF"}, {31, "X"}, {48, "y"}})},
        {" FCB 1,2,3,4,5,6,7,8,9,10,11,12 c", 26, false,
         columns({{17, "FCB"}, {28, "1,2,3,4,5,6,7,8,9,10,11,12"}, {55, "c"}})},
        // Blanks between operand and comment are not kept; an operand alone pads to O + 17.
        {" LDA 5,X      again", 3, false, columns({{17, "LDA"}, {28, "5,X"}, {45, "again"}})},
        {" LDA 5,X", 3, false, columns({{17, "LDA"}, {28, "5,X"}}, 45)},
        // A line captured into a macro body shows its operand field whole.
        {" LDA \\1 comment", 0, true, columns({{17, "LDA"}, {28, "\\1 comment"}}, 45)},
        // A sixteen-character label.
        {"ABCDEFGHIJKLMNOP EQU 1", 1, false, columns({{0, "ABCDEFGHIJKLMNOP"}, {17, "EQU"}, {28, "1"}}, 45)},
    };
    for (const Case& c : cases) {
        ListingFixture f;
        f.statement(1, c.source, c.read);
        f.t->macros.defining_macro = c.defining_macro;
        EXPECT_EQ(f.list(), columns({{0, "00001"}, {31, c.expected_source}}) + "\n") << c.source;
    }
}

TEST(ListingLine, SkippedLinesShowTheOperandWhole) {
    ListingFixture f;
    f.statement(3, " FCB 1 not assembled", 1);
    f.t->cond.assembling = false;
    EXPECT_EQ(f.list(), columns({{0, "00003"}, {48, "FCB"}, {59, "1 not assembled"}}, 76) + "\n");
}

TEST(ListingLine, CommentAndEmptyLines) {
    ListingFixture f;
    f.statement(7, "*   spaced    comment   ");
    EXPECT_EQ(f.list(), columns({{0, "00007"}, {31, "*   spaced    comment   "}}) + "\n");

    ListingFixture g;
    g.statement(8, "");
    EXPECT_EQ(g.list(), columns({{0, "00008"}}, 31) + "\n");
}

TEST(ListingLine, AddressForShownValuesAndWideNumbers) {
    ListingFixture f;
    f.statement(1, " RMB 10", 2);
    f.t->stmt.show_value = true;
    f.t->stmt.line_address = 0x2000;
    EXPECT_EQ(f.list(), columns({{0, "00001"}, {8, "2000"}, {48, "RMB"}, {59, "10"}}, 76) + "\n");

    // An address or a line number wider than its field shifts the rest of the line.
    ListingFixture g;
    g.statement(123456, "X EQU -1", 2);
    g.t->stmt.show_value = true;
    g.t->stmt.line_address = -1;
    EXPECT_EQ(g.list(), columns({{0, "123456"}, {9, "FFFFFFFF"}, {36, "X"}, {53, "EQU"}, {64, "-1"}}, 81) + "\n");
}

TEST(ListingLine, CyclesColumnIsSevenWide) {
    struct Case {
        int cycles;
        std::string field;
    };
    for (const Case& c : {Case{5, "[ 5 ]  "}, Case{12, "[12 ]  "}, Case{0, ""}}) {
        ListingFixture f;
        f.t->opt.opt_cycles = true;
        f.statement(2, " NOP");
        f.t->stmt.line_cycles = c.cycles;
        f.code({0x12}, 0x0100);
        EXPECT_EQ(f.list(), columns({{0, "00002"}, {8, "0100 12"}, {29, c.field}, {55, "NOP"}}, 83) + "\n")
            << c.cycles;
    }
}

TEST(ListingLine, RelocatableModeShowsSections) {
    ListingFixture f;
    f.t->sections.relocatable_output = true;
    f.statement(4, " FDB LABEL", 5);
    f.code({0x00, 0x10}, 0x0022);
    f.t->stmt.line_section = 4;
    f.t->eval.last_expr.flags = SYM_DEFINED | 2;
    EXPECT_EQ(f.list(), columns({{0, "00004"}, {6, "4 0022 00 10"}, {29, "2"}, {48, "FDB"}, {59, "LABEL"}}, 76) +
                            "\n");

    // Without code or a shown value both section columns stay blank.
    ListingFixture g;
    g.t->sections.relocatable_output = true;
    g.statement(5, " PSCT");
    EXPECT_EQ(g.list(), columns({{0, "00005"}, {48, "PSCT"}}, 76) + "\n");
}

TEST(ListingLine, ExpandedConstants) {
    ListingFixture f;
    f.statement(9, " FCB 1,2,3,4,5,6,7", 13);
    f.code({1, 2, 3, 4, 5, 6, 7}, 0x0010);
    std::string first = columns({{0, "00009"}, {8, "0010 01 02 03 04 05"}, {48, "FCB"}, {59, "1,2,3,4,5,6,7"}}, 76);
    EXPECT_EQ(f.list(), first + "\n");

    ListingFixture g;
    g.t->opt.opt_expanded_constants = true;
    g.statement(9, " FCB 1,2,3,4,5,6,7", 13);
    g.code({1, 2, 3, 4, 5, 6, 7}, 0x0010);
    EXPECT_EQ(g.list(), first + "\n" + columns({{12, " 06 07"}}) + "\n");

    // 64 bytes: 5 on the statement line, 3 on the first continuation line, then 4 a line.
    ListingFixture h;
    h.t->opt.opt_expanded_constants = true;
    h.statement(9, " FILL 0,64", 6);
    for (int i = 0; i < LINE_CODE_SIZE; ++i) h.t->emit.line_code[i] = static_cast<uint8_t>(i);
    h.t->emit.line_code_count = LINE_CODE_SIZE;
    std::string out = h.list();
    std::vector<std::string> lines;
    for (std::size_t p = 0, q; (q = out.find('\n', p)) != std::string::npos; p = q + 1) lines.push_back(out.substr(p, q - p));
    ASSERT_EQ(lines.size(), 1u + 1u + 14u);
    EXPECT_EQ(lines[1], columns({{12, " 05 06 07"}}));
    EXPECT_EQ(lines[2], columns({{12, " 08 09 0A 0B"}}));
    EXPECT_EQ(lines[15], columns({{12, " 3C 3D 3E 3F"}}));
}

TEST(ListingLine, MacroExpansionLinesNeedTheOptionOrAnError) {
    struct Case {
        bool option;
        bool forced;
        bool listed;
    };
    for (Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
        ListingFixture f;
        f.t->input.stack.expanding_macro = true;
        f.t->opt.opt_macro_expansion = c.option;
        f.t->stmt.force_listing = c.forced;
        f.statement(6, " NOP");
        EXPECT_EQ(!f.list().empty(), c.listed) << c.option << c.forced;
    }
}

// Long source lines, the narrowest width and -g together: the line is cut at the width and
// nothing is written past the line buffer (the sanitizer build checks the latter).
TEST(ListingLine, LongLinesAreCutAtTheWidth) {
    const std::string long_word(STATEMENT_BUFFER_SIZE - 10, 'W');
    const std::string sources[] = {
        "*" + std::string(STATEMENT_BUFFER_SIZE - 1, 'c'),
        "LABEL " + long_word,
        " FCB " + long_word,
        "L " + std::string(100, 'O') + " " + std::string(100, 'P') + " " + std::string(40, 'C'),
    };
    for (int32_t width : {40, 131, 236}) {
        for (const std::string& source : sources) {
            for (bool expanded : {false, true}) {
                ListingFixture f;
                f.t->listing.listing_width = width;
                f.t->opt.opt_expanded_constants = expanded;
                f.t->opt.opt_cycles = expanded;
                f.t->sections.relocatable_output = true;
                f.statement(99999, source.c_str(), 200);
                f.t->stmt.show_value = true;
                f.t->stmt.line_address = -1;
                for (int i = 0; i < LINE_CODE_SIZE; ++i) f.t->emit.line_code[i] = 0xEE;
                f.t->emit.line_code_count = LINE_CODE_SIZE;
                f.t->stmt.line_cycles = 1234567;
                std::string out = f.list();
                std::size_t first_end = out.find('\n');
                ASSERT_NE(first_end, std::string::npos);
                EXPECT_EQ(first_end, static_cast<std::size_t>(width)) << source.substr(0, 20) << " " << width;
                EXPECT_EQ(out.substr(0, 6), "99999 ");
                for (std::size_t p = 0, q; (q = out.find('\n', p)) != std::string::npos; p = q + 1)
                    EXPECT_LE(q - p, static_cast<std::size_t>(width));
            }
        }
    }
}

// The lines are built one after another in the same buffer: each one, cut at the width or
// shorter than it, reads as it would listed alone.
TEST(ListingLine, ALineLeavesNoTraceInTheNext) {
    const std::string long_line = "LONGLABEL LDX #$1234 " + std::string(150, 'c');
    const char* sources[] = {"*", " NOP", long_line.c_str(), "*", "LABEL LDX #$1234", " NOP"};
    auto list = [](ListingFixture& f, int line_number, const char* source) {
        f.t->listing.listing_width = 60 + 30 * line_number;  // the long line cut, the others whole
        f.statement(line_number, source, std::strchr(source, '#') ? 6 : 0);
        return f.list();
    };
    ListingFixture together;
    std::string alone;
    for (int i = 0; i < 6; ++i) {
        ListingFixture f;
        alone += list(f, i + 1, sources[i]);
        list(together, i + 1, sources[i]);
    }
    EXPECT_EQ(together.t.out(), alone);
}

TEST(PageHeader, HeadingTitleLinesAndPageNumbers) {
    ListingFixture f;
    page_header(f.t.as());
    std::string heading = columns({{0, "Macro Cross Assembler VORK6809 (3.12) - Sun Jan 04 17:45:21 2004"},
                                   {120, " Page 0001"}});
    ASSERT_EQ(heading.size(), 130u);
    EXPECT_EQ(f.t.out(), heading + "\n \n \n\n");
    EXPECT_EQ(f.t->listing.page_number, 2);
    EXPECT_EQ(f.t->listing.page_line, 9);
    EXPECT_TRUE(f.t->stmt.suppress_listing);

    // Later pages start with a form feed; the width places the page number.
    f.t->listing.title = "MONITOR";
    f.t->listing.subtitle = "Serial input";
    f.t->listing.listing_width = 40;
    f.t->listing.page_number = 12;
    page_header(f.t.as());
    EXPECT_EQ(f.t.out().substr(heading.size() + 6),
              "\fMacro Cross Assembler VORK680 Page 0012\n MONITOR\n Serial input\n\n");
}

TEST(PageHeader, WritesNothingOutsideAnActivePassTwoListing) {
    struct Case {
        int pass;
        bool listing;
        bool listing_on;
    };
    for (Case c : {Case{1, true, true}, Case{2, false, true}, Case{2, true, false}}) {
        TestAssembler t(m6809_backend, c.pass);
        t->opt.opt_listing = c.listing;
        t->listing.listing_on = c.listing_on;
        t->listing.page_line = 50;
        page_header(t.as());
        EXPECT_EQ(t.out(), "");
        EXPECT_EQ(t->listing.page_line, 9);
        EXPECT_EQ(t->listing.page_number, 1);
        EXPECT_TRUE(t->stmt.suppress_listing);
    }
}

TEST(PageHeader, FiftyEightStatementLinesFitOnADefaultPage) {
    ListingFixture f;
    page_header(f.t.as());
    std::string after_first_page;
    for (int line = 1; line <= 59; ++line) {
        if (line == 59) after_first_page = f.t.out();
        f.statement(line, "* c");
        list_statement(f.t.as());
    }
    std::string out = f.t.out();
    EXPECT_EQ(after_first_page.find('\f'), std::string::npos);
    std::string rest = out.substr(after_first_page.size());
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest[0], '\f');
    EXPECT_NE(rest.find(" Page 0002\n \n \n\n00059"), std::string::npos) << rest;
}

}  // namespace

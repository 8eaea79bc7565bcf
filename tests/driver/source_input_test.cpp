// The line reader: tabs, carriage returns, control-Z, the last line without a line feed,
// over-long lines, include levels and macro queues.
#include <gtest/gtest.h>

#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"

namespace {

std::vector<std::string> read_all(TestAssembler& t, const std::string& text) {
    t.files().files["in.asm"] = text;
    SourceFile& level = t->input.stack.input_levels[0];
    level.name = "in.asm";
    level.file = t.files().open_read("in.asm");
    std::vector<std::string> lines;
    for (int guard = 0; guard < 100000; ++guard) {
        int count = read_source_line(t.as());
        if (count == 0) break;
        lines.push_back(std::string(t->input.source_line) + "#" + std::to_string(count));
    }
    return lines;
}

TEST(LineReader, NormalisesCharactersAndCountsTheLineFeed) {
    TestAssembler t(m6809_backend);
    auto lines = read_all(t, "A\tB\r\n\r\nx\x1Ay\n\x1A\r\nlast");
    std::vector<std::string> expected{"A B#4", "#1", "xy#3", "#1", "last#4"};
    EXPECT_EQ(lines, expected);
}

TEST(LineReader, DeliversNothingForAFileOfDroppedCharacters) {
    TestAssembler t(m6809_backend);
    EXPECT_TRUE(read_all(t, "").empty());
    EXPECT_TRUE(read_all(t, "\r\x1A\r").empty());
}

TEST(LineReader, KeepsTheFirst255CharactersOfALongLine) {
    TestAssembler t(m6809_backend);
    std::string long_line(300, 'x');
    t.files().files["in.asm"] = long_line + "\nnext\n";
    SourceFile& level = t->input.stack.input_levels[0];
    level.file = t.files().open_read("in.asm");
    EXPECT_EQ(read_source_line(t.as()), 256);
    EXPECT_EQ(std::string(t->input.source_line), std::string(255, 'x'));
    EXPECT_TRUE(t->input.line_was_cut);
    EXPECT_EQ(read_source_line(t.as()), 5);
    EXPECT_STREQ(t->input.source_line, "next");
    EXPECT_FALSE(t->input.line_was_cut);
}

TEST(LineReader, ReadsLinesAcrossBlockBoundaries) {
    TestAssembler t(m6809_backend);
    std::string text;
    for (int i = 0; i < 20000; ++i) text += " fcb " + std::to_string(i) + "\n";
    auto lines = read_all(t, text);
    ASSERT_EQ(lines.size(), 20000u);
    EXPECT_EQ(lines[12345], " fcb 12345#11");
}

// Whether a block of the file holds tabs, CRs or control-Zs is decided per block: lines of
// every kind, long lines among them, across block boundaries where the kinds change, must
// read as the plain rule says (CR and control-Z dropped, tab a space, 255 characters kept).
TEST(LineReader, BlocksOfDifferentKindsReadAlike) {
    auto expected_lines = [](const std::string& text) {
        std::vector<std::string> lines;
        std::string line;
        bool pending = false;
        for (char c : text) {
            if (c == '\n') {
                lines.push_back(line + "#" + std::to_string(line.size() + 1));
                line.clear();
                pending = false;
                continue;
            }
            if (c == '\r' || c == 26) continue;
            pending = true;
            if (line.size() < STATEMENT_BUFFER_SIZE) line += c == '\t' ? ' ' : c;
        }
        if (pending) lines.push_back(line + "#" + std::to_string(line.size()));
        return lines;
    };
    const std::string kinds[] = {" lda #1 plain\n", "\tldb\t#2\ttabs\n", " clr 3\r\n", "x\x1Ay\t\r\n",
                                 std::string(300, 't') + "\t\r" + std::string(10, 'u') + "\n"};
    std::string text;
    // Every kind in turn, each over two blocks, so that each fills one block alone and shares
    // the blocks at its ends with its neighbours.
    for (const std::string& kind : kinds)
        for (std::size_t start = text.size(); text.size() < start + 2 * SOURCE_BLOCK_SIZE;) text += kind;
    text += kinds[4].substr(0, 280);  // a long last line without a line feed

    TestAssembler t(m6809_backend);
    EXPECT_EQ(read_all(t, text), expected_lines(text));
}

TEST(LineReader, MacroQueueLinesComeFirstAndAreCutTo254) {
    TestAssembler t(m6809_backend);
    t.files().files["in.asm"] = "file line\n";
    t->input.stack.input_levels[0].file = t.files().open_read("in.asm");
    SourceStack& st = t->input.stack;
    st.macro_levels[1].push_line(std::string(300, 'm'));
    st.macro_levels[1].push_line("");
    st.macro_levels[1].saved_narg = 2;
    st.macro_levels[2].push_line("inner");
    st.macro_levels[2].saved_narg = 5;
    st.macro_depth = 2;
    st.expanding_macro = true;

    EXPECT_EQ(read_source_line(t.as()), 1);
    EXPECT_STREQ(t->input.source_line, "inner");
    EXPECT_EQ(read_source_line(t.as()), 1);  // level 2 ends; NARG back to the outer call's count
    EXPECT_EQ(t->symbols.narg_symbol->value, 2);
    EXPECT_EQ(std::string(t->input.source_line), std::string(254, 'm'));
    EXPECT_EQ(read_source_line(t.as()), 1);  // an empty macro line is not the end of the file
    EXPECT_STREQ(t->input.source_line, "");
    EXPECT_EQ(read_source_line(t.as()), 10);
    EXPECT_STREQ(t->input.source_line, "file line");
    EXPECT_FALSE(st.expanding_macro);
    EXPECT_EQ(t->symbols.narg_symbol->value, 0);
}

TEST(IncludeLevels, RefuseTheThirtyThirdLevelAndCloseAtTheEnd) {
    TestAssembler t(m6809_backend);
    t.files().files["i.asm"] = "x\n";
    for (int i = 1; i < FILE_LEVELS; ++i)
        ASSERT_TRUE(enter_include_level(t.as(), "i.asm", t.files().open_read("i.asm"))) << i;
    EXPECT_FALSE(enter_include_level(t.as(), "i.asm", t.files().open_read("i.asm")));
    EXPECT_EQ(t->input.stack.input_top, FILE_LEVELS - 1);
    close_include_levels(t.as());
    EXPECT_EQ(t->input.stack.input_top, 0);
    EXPECT_FALSE(t->input.stack.include_active);
}

}  // namespace

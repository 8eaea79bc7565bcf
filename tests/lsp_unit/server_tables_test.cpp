// The server's own tables and text helpers.
#include <gtest/gtest.h>

#include "asmcore/directives/directives.h"
#include "lsp/mnemonic_texts.h"
#include "lsp/server.h"
#include "lsp/text.h"
#include "targets/m6800/m6800.h"
#include "targets/m6809/m6809.h"
#include "targets/m68hc11/m68hc11.h"

namespace {

// Every instruction of every CPU has its line of description.
TEST(ServerTables, EveryInstructionHasADescription) {
    // Walks the three opcode tables of each backend, so a new instruction without a text fails
    // here under its CPU and name.
    for (const Backend* b : {&m6809_backend, &m6800_backend, &m68hc11_backend})
        for (auto table : {b->primary_table, b->secondary_table, b->tertiary_table})
            for (const OpcodeEntry& e : table)
                EXPECT_FALSE(lsp::mnemonic_text(e.mnemonic).empty()) << b->identity << " " << e.mnemonic;
    // The two text tables are separate: fcb is a directive and gets an empty text here, just as
    // lda does from the directive texts below.
    EXPECT_EQ(lsp::mnemonic_text("ldx"), "load index register X from memory");
    EXPECT_TRUE(lsp::mnemonic_text("fcb").empty());
}

TEST(ServerTables, EveryDirectiveHasADescription) {
    for (const OpcodeEntry& e : directive_table) EXPECT_FALSE(lsp::directive_text(e.mnemonic).empty()) << e.mnemonic;
    EXPECT_EQ(lsp::directive_text("rzb"), "RZB count — reserve count bytes of zeros");
    EXPECT_TRUE(lsp::directive_text("lda").empty());
}

TEST(ServerText, Utf16ColumnsAndUris) {
    const std::string line = "LDA #'\xC3\xA9' \xF0\x9F\x98\x80 X";  // e-acute: 2 bytes, 1 unit; emoji: 4 bytes, 2 units
    // The quote after the accented letter is byte 8 but unit 7, and the space after the emoji is
    // byte 14 but unit 11. The calls in the other direction must undo this, and a column past the
    // end stops at the line's length.
    EXPECT_EQ(lsp::utf16_column(line, 6), 6);
    EXPECT_EQ(lsp::utf16_column(line, 8), 7);
    EXPECT_EQ(lsp::utf16_column(line, 14), 11);
    EXPECT_EQ(lsp::byte_offset(line, 7), 8u);
    EXPECT_EQ(lsp::byte_offset(line, 11), 14u);
    EXPECT_EQ(lsp::byte_offset(line, 999), line.size());
    EXPECT_EQ(lsp::path_from_uri("file:///a%20b/c%23.asm"), "/a b/c#.asm");
    EXPECT_EQ(lsp::path_from_uri("file://localhost/x.asm"), "/x.asm");
    // A URI that is not a file has no path, which the empty string reports.
    EXPECT_EQ(lsp::path_from_uri("untitled:1"), "");
    // A # has to be escaped, because in a URI it would begin the fragment.
    EXPECT_EQ(lsp::uri_from_path("/a b/c#.asm"), "file:///a%20b/c%23.asm");
    // Both line endings are accepted and removed, the last line counts without one, and an index
    // past the end gives an empty line.
    lsp::LineTable t("one\r\ntwo\n\nlast");
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t.line(0), "one");
    EXPECT_EQ(t.line(2), "");
    EXPECT_EQ(t.line(3), "last");
    EXPECT_EQ(t.line(9), "");
}

}  // namespace

// Conditional assembly: conditions, nesting, ELSE/ENDIF, string comparisons, the skipping state.
#include <gtest/gtest.h>

#include "targets/m6809/m6809.h"
#include "tests/support/line_runner.h"

namespace {

// Every pass-2 byte of the program, in order.
std::string all_bytes(const std::vector<LineResult>& lines) {
    std::vector<uint8_t> bytes;
    for (const LineResult& r : lines) bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    return hex_bytes(bytes);
}

// The texts of every message of the program, "; "-separated, each with its line number.
std::string all_messages(const std::vector<LineResult>& lines) {
    std::string s;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t pos = 0;
        const std::string& m = lines[i].messages;
        while ((pos = m.find("- ", pos)) != std::string::npos) {
            std::size_t end = m.find('\n', pos);
            if (!s.empty()) s += "; ";
            s += std::to_string(i + 1) + ":" + m.substr(pos + 2, end - pos - 2);
            pos = end;
        }
    }
    return s;
}

struct CondCase {
    const char* source;
    const char* bytes;
    const char* messages;
};

void check_cases(const CondCase* begin, const CondCase* end) {
    for (const CondCase* c = begin; c != end; ++c) {
        TestAssembler t(m6809_backend);
        auto lines = assemble_lines(t, c->source);
        EXPECT_EQ(all_bytes(lines), c->bytes) << c->source;
        EXPECT_EQ(all_messages(lines), c->messages) << c->source;
    }
}

TEST(Conditionals, ConditionsChooseTheBranch) {
    const CondCase cases[] = {
        {" if 5\n fcb 1\n else\n fcb 2\n endif\n fcb 3", "01 03", ""},
        {" if 0\n fcb 1\n else\n fcb 2\n endif\n fcb 3", "02 03", ""},
        {" if\n fcb 1\n endif", "", ""},
        {" ifeq 0\n fcb 1\n endc", "01", ""},
        {" ifeq 5\n fcb 1\n endc", "", ""},
        {" ifeq\n fcb 1\n endc", "", ""},
        {" ifne 5\n fcb 1\n endc", "01", ""},
        {" ifne\n fcb 1\n endc", "", ""},
        {" ifgt 1\n fcb 1\n endc\n ifgt 0\n fcb 2\n endc", "01", ""},
        {" ifge 0\n fcb 1\n endc\n ifge\n fcb 2\n endc", "01", ""},
        {" iflt 0\n fcb 1\n endc\n ifle 0\n fcb 2\n endc\n ifle\n fcb 3\n endc", "02", ""},
        // Values are signed.
        {" ifgt -1\n fcb 1\n endc\n iflt -1\n fcb 2\n endc\n ifle $FFFFFFFF\n fcb 3\n endc", "02 03", ""},
        {" if ON\n fcb 1\n endc\n if OFF\n fcb 2\n endc\nON equ 1\nOFF equ 0", "01", ""},
    };
    check_cases(std::begin(cases), std::end(cases));
}

TEST(Conditionals, NestingElseAndEndif) {
    const CondCase cases[] = {
        // An inner true block inside a false one stays skipped; the outer ENDIF restores.
        {" if 0\n if 1\n fcb 1\n else\n fcb 2\n endif\n fcb 3\n endif\n fcb 4", "04", ""},
        {" if 1\n if 0\n fcb 1\n else\n fcb 2\n endif\n fcb 3\n endif", "02 03", ""},
        // Each ELSE inverts again.
        {" if 1\n fcb 1\n else\n fcb 2\n else\n fcb 3\n endif", "01 03", ""},
        {" else\n fcb 1\n endif\n fcb 2", "01 02",
         "1:ELSE without IF conditional; 3:ENDIF without IF conditional"},
        // An unclosed false branch skips the rest of the source without a message.
        {" fcb 1\n if 0\n fcb 2", "01", ""},
    };
    check_cases(std::begin(cases), std::end(cases));
}

TEST(Conditionals, SixteenLevelsNestAndTheSeventeenthIsRefused) {
    std::string open16, source;
    for (int i = 0; i < 16; ++i) open16 += " if 1\n";
    // The 17th IF (false) opens nothing; its ENDIF closes the 16th block.
    source = open16 + " if 0\n fcb 1\n endif\n fcb 2\n";
    for (int i = 0; i < 15; ++i) source += " endif\n";
    source += " fcb 3\n endif\n fcb 4";
    TestAssembler t(m6809_backend);
    auto lines = assemble_lines(t, source);
    EXPECT_EQ(all_bytes(lines), "01 02 03 04");
    EXPECT_EQ(all_messages(lines), "17:Maximum IF nesting exceeded; 37:ENDIF without IF conditional");
    EXPECT_FALSE(lines[16].show_value);
    EXPECT_EQ(t->cond.if_depth, 0);
    EXPECT_TRUE(t->cond.assembling);
}

TEST(Conditionals, TheIfLineShowsTheConditionValue) {
    TestAssembler t(m6809_backend);
    auto lines = assemble_lines(t, " org 4096\n if 5\n ifeq 5\n ifne 5\n endif\n endif\n endif\n ifc a,a");
    const int32_t expected[] = {5, 0, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lines[1 + i].show_value) << i;
        EXPECT_EQ(lines[1 + i].line_address, expected[i]) << i;
        EXPECT_EQ(lines[1 + i].line_section, 0) << i;
    }
    EXPECT_FALSE(lines[4].show_value);  // ENDIF prints no address
    EXPECT_EQ(lines[7].line_address, 1);
}

TEST(Conditionals, StringComparisons) {
    const CondCase cases[] = {
        {" ifc ABC,ABC\n fcb 1\n endc", "01", ""},
        {" ifc ABC,abc\n fcb 1\n endc", "", ""},
        {" ifc ABC\n fcb 1\n endc", "", "1:Syntax Error - <str>,<str>"},
        {" ifnc ABC\n fcb 1\n endc", "01", "1:Syntax Error - <str>,<str>"},
        {" ifc 'A',A\n fcb 1\n endc", "", ""},
        {" ifc 'A','A' compared\n fcb 1\n endc", "01", ""},
        {" ifc ,\n fcb 1\n endc", "01", ""},
        {" ifc ,x\n fcb 1\n endc", "", ""},
        {" ifnc ab,abc\n fcb 1\n endc", "01", ""},
        // Strings longer than 19 characters are compared whole.
        {" ifc ABCDEFGHIJKLMNOPQRSTUV1,ABCDEFGHIJKLMNOPQRSTUV2\n fcb 1\n endc", "", ""},
        {" ifc ABCDEFGHIJKLMNOPQRSTUV1,ABCDEFGHIJKLMNOPQRSTUV1\n fcb 1\n endc", "01", ""},
    };
    check_cases(std::begin(cases), std::end(cases));

    // The longest strings a statement can hold.
    std::string a(120, 'x');
    std::string line = " ifc " + a + "," + a + "\n fcb 1\n endc";
    TestAssembler t(m6809_backend);
    EXPECT_EQ(all_bytes(assemble_lines(t, line)), "01");

    // The cursor ends after the second string and never passes the end of the field.
    for (auto [text, read] : {std::pair{" ifc a,b c", 3}, std::pair{" ifnc abc", 3}, std::pair{" ifc x y", 3}}) {
        TestAssembler u(m6809_backend);
        u.set_line(text);
        dispatch_statement(u.as());
        EXPECT_EQ(u->stmt.operand_cursor - u->stmt.operand_text, read) << text;
    }
}

TEST(Conditionals, TheSkippingStateIgnoresEverythingButConditionals) {
    const CondCase cases[] = {
        // END, FAIL and ORG in a false block do nothing; reading goes on.
        {" if 0\n end\n fail oops\n org 100\n endif\n fcb 1", "01", ""},
        // Unknown operations are still reported, conditions still evaluated.
        {" if 0\n bogus 1\n else\n fcb 1\n endif", "01", "2:Unrecognized Mnemonic"},
        // Under OPT strict a label alone gives its message; a blank line gives none.
        {" opt strict\n if 0\nLONELY\n   \n endif", "", "3:Opcode REQUIRED"},
        // A condition in a false block is still evaluated, with its messages.
        {" if 0\n if NOWHERE\n endif\n endif", "", "2:Symbol Undefined on pass 2"},
    };
    check_cases(std::begin(cases), std::end(cases));

    TestAssembler t(m6809_backend);
    auto lines = assemble_lines(t, " if 0\nSKIPPED fcb 1\n endif\nKEPT fcb 2");
    EXPECT_EQ(find_symbol(t.as(), "SKIPPED"), nullptr);
    ASSERT_NE(find_symbol(t.as(), "KEPT"), nullptr);
    EXPECT_EQ(find_symbol(t.as(), "KEPT")->value, 0);
}

}  // namespace

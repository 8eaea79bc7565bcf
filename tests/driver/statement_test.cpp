// Cutting lines into fields, operation lookup order, and the message line formats.
#include <gtest/gtest.h>

#include "asmcore/driver/backend_support.h"
#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"

namespace {

// One source line with the result expected from cutting it: statement is what set_line returns,
// the three strings are the fields it leaves in stmt. The strict test does not check accumulator.
struct FieldCase {
    const char* line;
    bool statement;
    const char* label;
    const char* opcode;
    const char* operand;
    bool accumulator;  // the first operand word is A or B
};

TEST(SplitFields, CutsLabelOperationAndOperand) {
    // Rules the rows pin down: the operand runs to the end of the line, comment included; one
    // colon is taken off a label, so "loop::" leaves "loop:"; a label keeps 16 characters, so the
    // 19 letters end at P. A semicolon in column 1 makes the line no statement, while an indented
    // one still counts as a statement with its text in the operand.
    const FieldCase cases[] = {
        {"LOOP lda 5,X  comment", true, "LOOP", "lda", "5,X  comment", false},
        {" nop", true, "", "nop", "", false},
        {"   ", true, "", "", "", false},
        {"loop: nop", true, "loop", "nop", "", false},
        {"loop:: nop", true, "loop:", "nop", "", false},
        {"; a comment", false, "", "", "", false},
        {"   ; indented comment", true, "", "", "; indented comment", false},
        {"here: ; comment", true, "here", "", "; comment", false},
        {" fcc ;a; ;x", true, "", "fcc", ";a; ;x", false},
        {"ABCDEFGHIJKLMNOPQRS equ 1", true, "ABCDEFGHIJKLMNOP", "equ", "1", false},
        {" ADD A #1 ; x", true, "", "ADD", "A #1 ; x", true},
        {" PSH b", true, "", "PSH", "b", true},
        {" PSH bc", true, "", "PSH", "bc", false},
        {" *", true, "", "*", "", false},
    };
    for (const FieldCase& c : cases) {
        // A new assembler per case is needed because a comment line leaves the previous fields in
        // place, and the rows expect empty ones.
        TestAssembler t(m6809_backend);
        EXPECT_EQ(t.set_line(c.line), c.statement) << c.line;
        EXPECT_STREQ(t->stmt.label_field, c.label) << c.line;
        EXPECT_STREQ(t->stmt.opcode_field, c.opcode) << c.line;
        EXPECT_STREQ(t->stmt.operand_text, c.operand) << c.line;
        EXPECT_EQ(names_accumulator(t->stmt), c.accumulator) << c.line;
    }
}

// OPT strict: ';' and ':' are characters of the fields.
TEST(SplitFields, StrictKeepsSemicolonAndColonInTheFields) {
    // With no comment sign left, "; comment here" is cut like any other line: label, operation,
    // operand.
    const FieldCase cases[] = {
        {"loop: nop", true, "loop:", "nop", "", false},
        {"; comment here", true, ";", "comment", "here", false},
        {"  ; note", true, "", ";", "note", false},
    };
    for (const FieldCase& c : cases) {
        TestAssembler t(m6809_backend);
        t->opt.strict = true;
        EXPECT_EQ(t.set_line(c.line), c.statement) << c.line;
        EXPECT_STREQ(t->stmt.label_field, c.label) << c.line;
        EXPECT_STREQ(t->stmt.opcode_field, c.opcode) << c.line;
        EXPECT_STREQ(t->stmt.operand_text, c.operand) << c.line;
    }
}

// The false result is the sign that the fields are stale; a caller that ignored it would handle
// "L1 fcb" again.
TEST(SplitFields, CommentAndEmptyLinesKeepThePreviousFields) {
    TestAssembler t(m6809_backend);
    t.set_line("L1 fcb 1");
    EXPECT_FALSE(t.set_line("* a comment"));
    EXPECT_FALSE(t.set_line(""));
    EXPECT_STREQ(t->stmt.label_field, "L1");
    EXPECT_STREQ(t->stmt.opcode_field, "fcb");
}

TEST(SplitFields, ALabelAloneRequiresAnOperationUnderNolabel) {
    TestAssembler t(m6809_backend);
    EXPECT_TRUE(t.set_line("LONELY ; a comment"));
    EXPECT_EQ(t.out(), "");
    // With this option off, a lone label is reported, yet set_line still returns true and the line
    // stays a statement.
    t->opt.label_only_lines = false;
    t->input.line_number = 12;
    EXPECT_TRUE(t.set_line("LONELY"));
    EXPECT_EQ(t.out(), "[test.asm      ] ***** 00012 (00000) ERROR  - Opcode REQUIRED\n");
    EXPECT_EQ(t->diag.error_count, 1);
}

TEST(FindOperation, DirectivesIgnoreCaseMacrosDoNot) {
    TestAssembler t(m6809_backend);
    ASSERT_NE(find_operation(t.as(), "FcB"), nullptr);
    EXPECT_EQ(find_operation(t.as(), "FcB")->class_code, CLASS_DIRECTIVE);
    define_symbol(t.as(), "Mac", 0, SYM_MACRO, 1);
    // Macros share one row, so the address tells that a macro was found but not which one.
    EXPECT_EQ(find_operation(t.as(), "Mac"), &macro_row);
    EXPECT_EQ(find_operation(t.as(), "MAC"), nullptr);
}

TEST(FindOperation, MacroFirstReplacesADirective) {
    TestAssembler t(m6809_backend);
    define_symbol(t.as(), "fcb", 0, SYM_MACRO, 1);
    // By default the directive hides a macro of the same name. Looking the word up before the
    // option changes also shows that the first answer is not kept afterwards.
    EXPECT_EQ(find_operation(t.as(), "fcb")->class_code, CLASS_DIRECTIVE);
    t->opt.opt_macro_first = true;
    EXPECT_EQ(find_operation(t.as(), "fcb"), &macro_row);
}

TEST(Diagnostics, ChainFormatsAndPassRules) {
    // The second argument starts the assembler in pass 1, where an error is neither printed nor
    // counted.
    TestAssembler t(m6809_backend, 1);
    t->input.line_number = 3;
    report_error(t.as(), "in pass one");
    EXPECT_EQ(t.out(), "");
    EXPECT_EQ(t->diag.error_count, 0);

    t->run.pass = 2;
    t->input.stack.input_levels[0].name = "prog.asm";
    t->input.line_number = 7;
    report_error(t.as(), msg::unrecognized_mnemonic);
    t->input.line_number = 12;
    report_error(t.as(), msg::unrecognized_mnemonic);
    report_error(t.as(), msg::phasing_error);
    report_warning(t.as(), "careful");
    // The number in parentheses is the line of the previous error, 0 for the first: 7 gives 0,
    // then 12 gives 7, then 12 gives 12. Warnings keep a chain of their own, so the first one
    // shows 0 after three errors.
    EXPECT_EQ(t.out(),
              "[prog.asm      ] ***** 00007 (00000) ERROR  - Unrecognized Mnemonic\n"
              "[prog.asm      ] ***** 00012 (00007) ERROR  - Unrecognized Mnemonic\n"
              "[prog.asm      ] ***** 00012 (00012) ERROR  - Phasing Error\n"
              "[prog.asm      ] ***** 00012 (00000) Warning - careful\n");
    EXPECT_EQ(t->diag.error_count, 3);
    EXPECT_EQ(t->diag.last_error_line, 12);
    EXPECT_EQ(t->diag.warning_count, 1);
    EXPECT_TRUE(t->stmt.force_listing);
}

TEST(Diagnostics, ActiveListingDropsTheFileNameExceptForWarningsWithoutT) {
    TestAssembler t(m6809_backend);
    t->opt.opt_listing = true;
    // Longer than the 14 columns that short names are padded to; it must be printed whole.
    t->input.stack.input_levels[0].name = "a_very_long_file_name.asm";
    t->input.line_number = 1;
    report_error(t.as(), "e");
    report_warning(t.as(), "w");
    t->opt.opt_bare_warnings = true;
    report_warning(t.as(), "w");
    // With the listing switched off the file name returns to error lines, although opt_listing is
    // still set.
    t->listing.listing_on = false;  // OPT nolist: not an active listing
    report_error(t.as(), "e");
    EXPECT_EQ(t.out(),
              "***** 00001 (00000) ERROR  - e\n"
              "[a_very_long_file_name.asm] ***** 00001 (00000) Warning - w\n"
              "***** 00001 (00001) Warning - w\n"
              "[a_very_long_file_name.asm] ***** 00001 (00001) ERROR  - e\n");
}

TEST(Diagnostics, FatalErrorPrintsWithoutLineEndAndUnwinds) {
    TestAssembler t(m6809_backend);
    // The text is printed before the exception leaves, so whoever catches it need not print it
    // again.
    EXPECT_THROW(fatal_error(t.as(), msg::pseudo_error), FatalError);
    EXPECT_EQ(t.out(), "Pseudo error");
}

}  // namespace

namespace {

constexpr OpcodeEntry long_rows[] = {{"abcdefghij", 1, 0x12, 2}, {"nop", 1, 0x01, 2}, {"zz", 1, 0x02, 2}};
constexpr OpcodeEntry short_rows[] = {{"pair", 1, 0x21, 3}, {"triple", 1, 0x31, 4}};

TEST(FindOperation, TablesWithWordsLongerThanTheKeyAreSearchedInOrder) {
    // A copy, so that changing its tables leaves the shared backend as it is for other tests.
    Backend cpu = m6809_backend;
    cpu.primary_table = long_rows;
    cpu.secondary_table = short_rows;
    TestAssembler t(cpu);
    const OpcodeEntry* row = find_operation(t.as(), "ABCDEFGHIJ");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->value, 0x12);
    // Nine of the ten letters agree, but a word must match over its full length. "triples" below
    // checks the opposite case, a word longer than its row.
    EXPECT_EQ(find_operation(t.as(), "abcdefghi"), nullptr);
    EXPECT_EQ(find_operation(t.as(), "Zz")->value, 0x02);
    EXPECT_EQ(find_operation(t.as(), "pair"), nullptr);  // secondary table not yet enabled
    t->opt.secondary_table_enabled = true;
    EXPECT_EQ(find_operation(t.as(), "PAIR")->value, 0x21);
    EXPECT_EQ(find_operation(t.as(), "triples"), nullptr);
    // Neither table holds org: directives are found whatever tables the backend brings.
    EXPECT_EQ(find_operation(t.as(), "org")->class_code, CLASS_DIRECTIVE);
}

// A word met before keeps its row only under the secondary-table setting it was found under.
TEST(FindOperation, AWordFollowsTheSecondaryTableAsItIsSwitched) {
    // The row has the name of a directive, so the class of the row found tells which of the two
    // won.
    static constexpr OpcodeEntry shadowing_rows[] = {{"org", 1, 0x77, 2}};
    Backend cpu = m6809_backend;
    cpu.secondary_table = shadowing_rows;
    TestAssembler t(cpu);
    // Going back to each setting shows that a row found earlier does not outlast the switch. The
    // inner loop asks twice, so the second lookup meets a word already known under the current
    // setting.
    for (bool enabled : {false, true, false, true}) {
        t->opt.secondary_table_enabled = enabled;
        for (int repeat = 0; repeat < 2; ++repeat) {
            const OpcodeEntry* row = find_operation(t.as(), "ORG");
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->class_code == CLASS_DIRECTIVE, !enabled) << enabled;
            // The address is compared because find_operation returns the table's own row, not a
            // copy.
            EXPECT_EQ(row == &shadowing_rows[0], enabled) << enabled;
        }
    }
}

}  // namespace

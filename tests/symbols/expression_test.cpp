// The expression evaluator: values, messages, attributes and cursor position, case by case.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/bare_backend.h"
#include "tests/support/harness.h"
#include "tests/symbols/message_lines.h"

namespace {

using Messages = std::vector<std::string>;

// Runs the expression evaluator on operand texts and compares value, messages, remaining text and
// attributes with expected results. The simpler tests go through tables and get a new assembler
// for each case, while the symbol and relocation tests use fixtures that enter symbols with
// hand-made flags. The evaluator leaves its result in the assembler's eval state, so attributes
// are read there right after a call and are lost with the next one. A random run at the end checks
// properties that must hold for any text.
struct Evaluation {
    bool present;
    int32_t value;
    Messages messages;
    std::string rest;  // operand text from the cursor on
};

// The output grows from call to call, so its length beforehand marks where this call's messages
// begin. The rest is copied from the cursor up to the terminating NUL.
Evaluation evaluate(TestAssembler& t, const std::string& text) {
    std::size_t before = t.out().size();
    t.set_operand(text);
    Evaluation e;
    e.present = evaluate_expression(t.as());
    e.value = t->eval.last_expr.value;
    e.messages = message_lines(t.out().substr(before));
    e.rest = t->stmt.operand_cursor;
    return e;
}

// Joins n terms with n - 1 operators: "1", "+" and 3 give "1+1+1".
std::string repeat_terms(const char* term, const char* op, int n) {
    std::string s = term;
    for (int i = 1; i < n; ++i) (s += op) += term;
    return s;
}

struct ValueCase {
    std::string text;
    int32_t value;
    Messages messages;
    // Left empty, it demands that the whole operand has been read.
    std::string rest = "";
};

// Each case gets its own assembler, so symbols and flags cannot leak between cases. The last check
// demands a present operand, which is why absent ones are tested separately.
void check_values(const std::vector<ValueCase>& cases, int pass = 2) {
    for (const ValueCase& c : cases) {
        TestAssembler t(bare_backend, pass);
        Evaluation e = evaluate(t, c.text);
        EXPECT_EQ(e.value, c.value) << c.text;
        EXPECT_EQ(e.messages, c.messages) << c.text;
        EXPECT_EQ(e.rest, c.rest) << c.text;
        EXPECT_TRUE(e.present) << c.text;
    }
}

// These texts are compared letter for letter, so they must be spelled just as the assembler prints
// them.
const std::string improper = "Improper operand.";
const std::string truncated = "warning: Value Trucated";

// OPT ltr: every binary operator binds alike, so the expression is read from left to right;
// parentheses still group.
TEST(Expression, LeftToRightWhenAsked) {
    // "2+3*4" is read as (2+3)*4 = 20, and "1<<2+1" as (1<<2)+1 = 5. With precedence they would
    // give 14 and 8.
    const std::pair<const char*, int32_t> cases[] = {
        {"2+3*4", 20}, {"2+(3*4)", 14}, {"2*3+4*5", 50}, {"1<<2+1", 5},
        {"10-2*3", 24}, {"8-2-1", 5},   {"1|6&3", 3},    {"1+2==3", 1},
    };
    for (const auto& [text, value] : cases) {
        TestAssembler t(bare_backend, 2);
        t->opt.left_to_right = true;
        Evaluation e = evaluate(t, text);
        EXPECT_EQ(e.value, value) << text;
        EXPECT_EQ(e.messages, Messages{}) << text;
    }
}

// Operators of equal rank group from the left: "2!^3!^2" is (2!^3)!^2 = 64, not 512, and
// "100/10/5" is 2, not 50. Shifts bind more loosely than addition, so "1<<2+1" is 1<<3 = 8.
// "6&3^1" is (6&3)^1 = 3, because & binds tighter than ^.
TEST(Expression, PrecedenceAndGrouping) {
    check_values({
        {"2+3*4", 14, {}},
        {"8-2-1", 5, {}},
        {"2*3+4*5", 26, {}},
        {"2!^3!^2", 64, {}},
        {"1|6&3", 3, {}},
        {"1+2==3", 1, {}},
        {"1+2*3-4*5", -13, {}},
        {"100/10/5", 2, {}},
        {"1<<2+1", 8, {}},
        {"1+1<3", 1, {}},
        {"2<3==1", 1, {}},
        {"6&3^1", 3, {}},
        {"5^3|8", 14, {}},
        {"(1+2)*3", 9, {}},
        {"((((2))))", 2, {}},
        {"-(2+3)*2", -10, {}},
        {"2*-3", -6, {}},
    });
}

// The radix may come from a prefix or a suffix. "0Bh" is hexadecimal 11 although it begins like a
// binary form, and "0123" is decimal, since a leading zero alone does not select octal. A prefix
// without digits counts as 0. "$123456789" loses its top digit and still warns, because the
// remaining 0x23456789 is beyond the address range, whereas 4294967295 wraps to -1, which is in
// range and silent.
TEST(Expression, NumberForms) {
    check_values({
        {"$1F", 31, {}},   {"1Fh", 31, {}},    {"1fH", 31, {}},  {"0x1f", 31, {}},
        {"0X1F", 31, {}},  {"%11111", 31, {}}, {"11111b", 31, {}}, {"11111B", 31, {}},
        {"@37", 31, {}},   {"37o", 31, {}},    {"37O", 31, {}},  {"0Bh", 11, {}},
        {"0123", 123, {}}, {"101b", 5, {}},    {"0FFh", 255, {}}, {"$ffff", 0xFFFF, {}},
        {"4294967295", -1, {}},   // digits wrap modulo 2^32
        {"4294967296", 0, {}},
        {"$123456789", 0x23456789, {truncated}},
        {"$", 0, {}},      {"0x", 0, {}},      {"@", 0, {}},
        {"#12", 12, {}},   {"###$10", 16, {}},
        // Digits stop at the first character outside the radix; what follows ends the term.
        {"@78", 7, {improper}, "8"},
        {"%102", 2, {improper}, "2"},
        {"12z", 12, {improper}, "z"},
    });
}

// The character after the quote is taken whatever it is, so three quotes give 39, the code of the
// quote itself. A closing quote is optional, but a second one is left over and reported. The byte
// C1 is 193, which becomes 193 - 256 = -63 when sign-extended.
TEST(Expression, CharacterConstantsAndPrefixes) {
    check_values({
        {"'A", 65, {}},
        {"'A'", 65, {}},  // the closing quote is stepped over
        {"'A'+1", 66, {}},
        {"\'\'\'", 39, {}},
        {"'A''", 65, {improper}, "'"},
        {"-'A", -65, {}},
        {"' ", 32, {}},
        {"'", 0, {}},
        {"'\xC1", -63, {}},  // sign-extended from 8 bits
        {"!0", 1, {}},
        {"!7", 0, {}},
        {"~0", -1, {}},
        {"-5", -5, {}},
        {"--1", -1, {}},  // the second "-" is no prefix: -(empty) - 1
        {"-$80000000", INT_MIN, {truncated}},
    });
}

// A blank, closing bracket, comma, colon or tab ends the expression without a message and stays
// unread, so "1 +2" is 1. A missing right-hand term counts as 0. A single "=" still compares,
// giving 1 or 0, but is reported as well.
TEST(Expression, Terminators) {
    check_values({
        {"1 +2", 1, {}, " +2"},
        {"1)", 1, {}, ")"},
        {"1+2,X", 3, {}, ",X"},
        {"5:name", 5, {}, ":name"},
        {"7]", 7, {}, "]"},
        {"7\tcomment", 7, {}, "\tcomment"},
        {"1+", 1, {}},
        {"1;", 1, {improper}, ";"},
        {"1!2", 1, {improper, "Illegal Expression"}, "!2"},
        {"3=3", 1, {"Illegal Expression"}},
        {"3=4", 0, {"Illegal Expression"}},
    });
}

TEST(Expression, EmptyOperand) {
    TestAssembler t(bare_backend);
    // Stale flags are planted here to show that an absent operand clears them.
    t->eval.last_expr.flags = 0x44;
    t->eval.expr_unfixed = true;
    Evaluation e = evaluate(t, "");
    EXPECT_FALSE(e.present);
    EXPECT_EQ(e.value, 0);
    // An absent operand is a plain, fixed 0 whatever the previous evaluation left.
    EXPECT_EQ(t->eval.last_expr.flags, 0u);
    EXPECT_TRUE(t->eval.last_expr.absolute);
    EXPECT_FALSE(t->eval.expr_unfixed);

    // A second prefix character is no term: nothing is present.
    e = evaluate(t, "~~1");
    EXPECT_FALSE(e.present);
    // The complement of an empty term, ~0, is -1; the value is set even though no operand is
    // present.
    EXPECT_EQ(e.value, -1);
    EXPECT_EQ(e.messages, Messages{improper});
    EXPECT_EQ(e.rest, "~1");

    e = evaluate(t, " comment");
    EXPECT_FALSE(e.present);
    EXPECT_EQ(e.value, 0);
    EXPECT_EQ(e.rest, " comment");
    EXPECT_TRUE(e.messages.empty());

    // A stale value is planted so that the 0 below can only come from the new evaluation.
    t->eval.last_expr.value = 9;
    t.set_operand("x");
    t->stmt.operand_cursor += 1;  // at the NUL
    EXPECT_FALSE(evaluate_expression(t.as()));
    EXPECT_EQ(t->eval.last_expr.value, 0);
}

// Division rounds toward zero, so -7/2 is -3 with remainder -1. Shift counts are taken modulo 32,
// making 33 act as 1 and -1 as 31. Rotation works on 16 bits: $8001 turned left once carries its
// top bit round and gives 3. A rotation by zero or a negative count leaves even a wider value as
// it is, so $12345 stays and draws the warning, whereas 16 real steps cut it to $2345.
TEST(Expression, Arithmetic) {
    check_values({
        {"-7/2", -3, {}},
        {"-7%2", -1, {}},
        {"7%-2", 1, {}},
        {"5/0", 0, {"Divide by ZERO attempted"}},
        {"5%0", 0, {"Divide by ZERO attempted"}},
        {"1<<33", 2, {}},
        {"1!<4", 16, {}},
        {"-8>>1", -4, {}},
        {"-8!>1", -4, {}},
        {"1<<-1", INT_MIN, {truncated}},  // count taken modulo 32
        {"$10000*$10000", 0, {}},          // low 32 bits of the product
        {"$7FFFFFFF+1", INT_MIN, {truncated}},
        {"-1<1", 1, {}},
        {"2<=2", 1, {}},
        {"3>2", 1, {}},
        {"2>=3", 0, {}},
        {"1!=2", 1, {}},
        {"2==2", 1, {}},
        {"6!.3", 2, {}},
        {"5!X3", 6, {}},
        {"5!x3", 6, {}},
        {"5!+2", 7, {}},
        {"$8001!L1", 3, {}},
        {"$12345!L0", 0x12345, {truncated}},
        {"$12345!l-1", 0x12345, {truncated}},
        {"1!R1", 0x8000, {}},
        {"$8000!r1", 0x4000, {}},
        {"1!L17", 2, {}},                   // 16 steps bring a 16-bit value back
        {"1!L$7FFFFFFF", 0x8000, {}},       // 2^31-1 steps, done as 15
        {"$12345!R16", 0x2345, {}},
        {"2!^10", 1024, {}},
        {"5!^0", 1, {}},
        {"2!^-1", 0, {}},
        {"-3!^3", -27, {}},
    });
}

// The most negative value by -1 and powers beyond 32 bits wrap modulo 2^32; 0 to a negative
// power, which has no finite value, gives 0.
TEST(Expression, ResultsBeyondThirtyTwoBits) {
    // The large power of 7 checks the wrapping: the expected value times 7 is 21474836481, which
    // is 5 * 2^32 + 1, so it is the inverse of 7 modulo 2^32. Negative powers give the truncated
    // reciprocal: 0 for 2 and -2, but 1 or -1 for bases 1 and -1. 2!^32 wraps to exactly 0 and so
    // draws no warning.
    check_values({
        {"$80000000/-1", INT_MIN, {truncated}},
        {"$80000000%-1", 0, {}},
        {"-7/-1", 7, {}},
        {"2!^31", INT_MIN, {truncated}},
        {"2!^32", 0, {}},
        {"3!^21", 1870418611, {truncated}},  // 10460353203 modulo 2^32
        {"-2!^31", INT_MIN, {truncated}},
        {"7!^$7FFFFFFF", static_cast<int32_t>(0xB6DB6DB7u), {truncated}},
        {"0!^-1", 0, {}},
        {"0!^-2147483647", 0, {}},
        {"1!^-5", 1, {}},
        {"-1!^-3", -1, {}},
        {"-1!^-2", 1, {}},
        {"-2!^-1", 0, {}},
    });
}

// The silent range runs from -65536 to 65535, so the limit itself warns on the positive side but
// not on the negative side.
TEST(Expression, TruncationWarning) {
    check_values({
        {"65535", 65535, {}},
        {"-65536", -65536, {}},
        {"65536", 65536, {truncated}},
        {"-65537", -65537, {truncated}},
    });
    TestAssembler t(bare_backend);
    // Shows that the bound follows the address limit: with 0x100, a value of $100 warns and $FF
    // does not.
    t->eval.address_limit = 0x100;
    EXPECT_EQ(evaluate(t, "$100").messages, Messages{truncated});
    EXPECT_EQ(evaluate(t, "$FF").messages, Messages{});
}

// Terms beyond the twentieth are dropped with the operator that joins them: the value is that
// of the first twenty terms.
TEST(Expression, TermStoreLimit) {
    const std::string too_large = "Expression to large";
    // Nineteen ones followed by "*5" make twenty terms, 18 + 1*5 = 23. With twenty ones the 5 is
    // the twenty-first term and is dropped along with its operator, which leaves 20. The product
    // case warns of truncation too, because 2^20 does not fit the address range.
    check_values({
        {repeat_terms("1", "+", 20), 20, {}},
        {repeat_terms("1", "+", 21), 20, {too_large}},
        {repeat_terms("1", "+", 22), 20, {too_large, too_large}},
        {repeat_terms("2", "*", 21), 1 << 20, {too_large, truncated}},
        {repeat_terms("1", "+", 19) + "*5", 23, {}},
        {repeat_terms("1", "+", 20) + "*5", 20, {too_large}},
        {repeat_terms("1", "+", 20) + "+", 20, {too_large}},  // an empty 21st term counts too
        // Each parenthesised sub-expression has its own store.
        {"(" + repeat_terms("1", "+", 20) + ")+(" + repeat_terms("1", "+", 20) + ")", 40, {}},
    });
    // Every dropped term is reported; the terminator is still checked after them.
    Messages sixty(40, too_large);
    // Sixty terms less the twenty kept make forty reports, and the stray ";" adds one more at the
    // end.
    sixty.push_back(improper);
    check_values({{repeat_terms("1", "+", 60) + ";", 20, sixty, ";"}});
}

// A missing closing parenthesis gives two messages. The blank in "(1 )" ends the inner expression,
// so the parenthesis behind it is never reached and counts as missing. One closing parenthesis too
// many is just a terminator and stays unread.
TEST(Expression, Parentheses) {
    check_values({
        {"(1+2", 3,
         {"Unbalanced ending parentheses in expression", "Unbalanced parentheses in expression"}},
        {"((1)", 1,
         {"Unbalanced ending parentheses in expression", "Unbalanced parentheses in expression"}},
        {"(1))", 1, {}, ")"},
        {"()", 0, {}},
        {"(1 )", 1, {"Unbalanced ending parentheses in expression", "Unbalanced parentheses in expression"},
         " )"},
    });
}

// More nesting than a statement can hold is refused without recursing further.
TEST(Expression, DeepNestingIsBounded) {
    TestAssembler t(bare_backend);
    std::string text(1000, '(');
    text += "1";
    // The cursor is pointed straight at the string instead of going through set_operand, so the
    // string must stay unchanged while it is being evaluated.
    t->stmt.operand_cursor = text.c_str();
    EXPECT_TRUE(evaluate_expression(t.as()));
    Messages m = message_lines(t.out());
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.front(), "Expression to large");
    // The last message comes after the nested levels have returned, so the evaluator unwinds
    // normally after refusing to go deeper.
    EXPECT_EQ(m.back(), "Unbalanced parentheses in expression");
}

TEST(Expression, LocationCounter) {
    TestAssembler t(bare_backend);
    t->stmt.line_address = 0x1234;
    EXPECT_EQ(evaluate(t, "*").value, 0x1234);
    EXPECT_EQ(evaluate(t, "*+2").value, 0x1236);
    // The first star is the location counter and the second multiplies: 0x1234 * 2 = 0x2468.
    EXPECT_EQ(evaluate(t, "**2").value, 0x2468);
    EXPECT_EQ(evaluate(t, "*-*").value, 0);
    EXPECT_EQ(t->eval.last_expr.flags, 0u);
    EXPECT_EQ(t->eval.last_expr.symbol, nullptr);
}

// Symbols with flags set by hand stand for labels and externals of a relocatable module.
class SymbolTerms : public ::testing::Test {
protected:
    TestAssembler t{bare_backend, 2};
    void SetUp() override {
        t->input.line_number = 50;
        define_symbol(t.as(), "EARLY", 0x100, SYM_DEFINED | SYM_DEFINED_PASS2, 10);
        define_symbol(t.as(), "LATER", 0x200, SYM_DEFINED, 90);  // not reached yet in pass 2
    }
};

TEST_F(SymbolTerms, DefinedSymbols) {
    Evaluation e = evaluate(t, "EARLY+1");
    EXPECT_EQ(e.value, 0x101);
    EXPECT_TRUE(e.messages.empty());
    EXPECT_FALSE(t->eval.expr_unfixed);
    EXPECT_EQ(t->eval.last_expr.symbol, find_symbol(t.as(), "EARLY"));

    e = evaluate(t, "LATER");
    EXPECT_EQ(e.value, 0x200);
    EXPECT_TRUE(e.messages.empty());
    // The value from pass 1 is known, but without the pass 2 flag it still counts as not fixed.
    EXPECT_TRUE(t->eval.expr_unfixed);

    // Only the result's own symbol counts.
    evaluate(t, "EARLY-LATER");
    // The difference takes its symbol from the left operand, so swapping the operands changes
    // whether it is fixed.
    EXPECT_FALSE(t->eval.expr_unfixed);
    evaluate(t, "LATER-EARLY");
    EXPECT_TRUE(t->eval.expr_unfixed);
    // A parenthesised term carries no symbol.
    evaluate(t, "(LATER)+1");
    EXPECT_EQ(t->eval.last_expr.symbol, nullptr);
}

// "FFh" begins with a letter, so it is read as a name and not as a hexadecimal number. The lookup
// enters it with no flags and no definition line, which keeps it undefined, so later uses are
// reported again.
TEST_F(SymbolTerms, UndefinedSymbolIsEnteredAndReported) {
    Evaluation e = evaluate(t, "FFh");
    EXPECT_EQ(e.value, 0);
    EXPECT_EQ(e.messages, Messages{"Symbol Undefined on pass 2"});
    EXPECT_TRUE(t->eval.expr_unfixed);
    SymbolEntry* sym = find_symbol(t.as(), "FFh");
    ASSERT_NE(sym, nullptr);
    EXPECT_EQ(sym->flags, 0u);
    EXPECT_EQ(sym->def_line, 0);
    EXPECT_EQ(reference_lines(t.as(), *sym), std::vector<int32_t>{50});

    // Reported again at every use, referenced once per line.
    e = evaluate(t, "FFh+FFh");
    EXPECT_EQ(e.messages, (Messages{"Symbol Undefined on pass 2", "Symbol Undefined on pass 2"}));
    EXPECT_EQ(reference_lines(t.as(), *sym), std::vector<int32_t>{50});
}

// The two long names agree in their first sixteen characters, A to P, and differ after that, yet
// they find the same symbol: 7 + 1 = 8.
TEST_F(SymbolTerms, NamesAreCutAndCaseSensitive) {
    define_symbol(t.as(), "ABCDEFGHIJKLMNOPQRS", 7, SYM_DEFINED | SYM_DEFINED_PASS2, 5);
    Evaluation e = evaluate(t, "ABCDEFGHIJKLMNOPXYZ+1,X");
    EXPECT_EQ(e.value, 8);
    EXPECT_EQ(e.rest, ",X");
    EXPECT_TRUE(e.messages.empty());
    e = evaluate(t, "early");
    EXPECT_EQ(e.messages, Messages{"Symbol Undefined on pass 2"});
    e = evaluate(t, ".a_$9z");
    EXPECT_EQ(e.rest, "");
    EXPECT_NE(find_symbol(t.as(), ".a_$9z"), nullptr);
}

TEST(ExpressionPass1, NothingIsReportedAndUnknownNamesAreUnfixed) {
    TestAssembler t(bare_backend, 1);
    t->input.line_number = 3;
    // The stray quotation mark ends the expression after 0 + 65, so the open parenthesis is not
    // evaluated. Pass 1 stays silent about both the mark and the unknown name.
    Evaluation e = evaluate(t, "FWD+'A\"+(1");
    EXPECT_EQ(e.value, 65);
    EXPECT_TRUE(e.messages.empty());
    EXPECT_EQ(t.out(), "");
    EXPECT_TRUE(t->eval.expr_unfixed);
    SymbolEntry* sym = find_symbol(t.as(), "FWD");
    ASSERT_NE(sym, nullptr);
    EXPECT_EQ(reference_lines(t.as(), *sym), std::vector<int32_t>{3});

    // In pass 1 this flag alone makes the value fixed; in pass 2 the symbol also needs its pass 2
    // flag.
    sym->flags |= SYM_DEFINED;
    evaluate(t, "FWD");
    EXPECT_FALSE(t->eval.expr_unfixed);
}

// Labels of sections, externals and a COMM block in a relocatable module.
class RelocatableTerms : public ::testing::Test {
protected:
    TestAssembler t{bare_backend, 2};
    SymbolEntry* block = nullptr;
    void SetUp() override {
        t->sections.relocatable_output = true;
        constexpr uint32_t DEF = SYM_DEFINED | SYM_DEFINED_PASS2;
        // The low bits of the flags hold the section: A and B share section 4, C is in 3 and D in
        // 1, while ABS has none and is absolute.
        define_symbol(t.as(), "A", 0x10, DEF | 4, 1);
        define_symbol(t.as(), "B", 0x04, DEF | 4, 2);
        define_symbol(t.as(), "C", 0x20, DEF | 3, 3);
        define_symbol(t.as(), "D", 0x30, DEF | 1, 3);
        define_symbol(t.as(), "ABS", 0x40, DEF, 3);
        define_symbol(t.as(), "X", 0, DEF | SYM_EXTERNAL, 4);
        define_symbol(t.as(), "Y", 0, DEF | SYM_EXTERNAL, 5);
        define_symbol(t.as(), "Z", 0, DEF | SYM_EXTERNAL | 1, 6);
        define_symbol(t.as(), "BUF", 6, DEF | SYM_REDEFINABLE | SYM_COMM_BLOCK | 3, 7);
        block = find_symbol(t.as(), "BUF");
        define_symbol(t.as(), "F1", 0, DEF | SYM_IN_COMM | 3, 8);
        define_symbol(t.as(), "F2", 2, DEF | SYM_IN_COMM | 3, 9);
        // The flags only say that the symbol lies in some block; this pointer says which one, so
        // that two offsets can be recognised as belonging together.
        find_symbol(t.as(), "F1")->block = block;
        find_symbol(t.as(), "F2")->block = block;
    }
};

// One row gives the complete state expected after an evaluation, including the symbol that the
// result still refers to.
struct AttributeCase {
    std::string text;
    int32_t value;
    Messages messages;
    uint32_t flags;  // attribute bits of the result (SYM_DEFINED and SYM_DEFINED_PASS2 left out)
    bool absolute;
    const char* symbol;  // name of the result's symbol, or null
    bool unfixed;
};

TEST_F(RelocatableTerms, AttributeRules) {
    const std::string illegal = "Illegal expression!";
    const std::string conflict = "Section Conflict in Expression";
    const std::string externals = "Multiple External's in Expression";
    // A-B is 0x10 - 0x04 = 0x0C and absolute, since both lie in one section. An illegal
    // combination keeps its left operand, so A+B stays 0x10 in section 4. In A-B+C the absolute
    // 0x0C takes on section 3 from C: 0x0C + 0x20 = 0x2C. F2-F1 is absolute because both share a
    // block, whereas F2-C keeps its block attribute although the sections agree.
    const std::vector<AttributeCase> cases = {
        {"A-B", 0x0C, {}, 0, true, "A", false},
        {"A+B", 0x10, {illegal}, 4, false, "A", true},
        {"A*2", 0x10, {illegal}, 4, false, "A", true},
        {"A/ABS", 0x10, {illegal}, 4, false, "A", true},
        {"A+1", 0x11, {}, 4, false, "A", true},
        {"2+A", 0x12, {}, 4, false, "A", true},
        {"A-1", 0x0F, {}, 4, false, "A", true},
        {"1-A", 1, {illegal}, 0, true, nullptr, false},
        {"(A)", 0x10, {}, 0, true, nullptr, true},  // unfixed inside, and that sticks
        {"(A)*2", 0x20, {}, 0, true, nullptr, true},
        {"(1)+(2)", 3, {}, 0, true, nullptr, false},
        {"-A", -0x10, {}, 4, false, "A", true},
        {"A-C", 0x10, {conflict, illegal}, 4, false, "A", true},
        {"A+C", 0x10, {conflict, illegal}, 4, false, "A", true},
        {"A-B+C", 0x2C, {}, 3, false, "C", true},
        {"D+1", 0x31, {}, 1, false, "D", false},  // BSCT values stay fixed
        {"ABS*2", 0x80, {}, 0, true, "ABS", false},
        {"X+Y", 0, {externals, illegal}, SYM_EXTERNAL, false, "X", true},
        {"X-Y", 0, {externals}, SYM_EXTERNAL, false, "X", true},
        {"X+1", 1, {}, SYM_EXTERNAL, false, "X", true},
        {"1+X", 1, {}, SYM_EXTERNAL, false, "X", true},
        {"Z+2", 2, {}, SYM_EXTERNAL | 1, false, "Z", false},
        {"Z-D", -0x30, {conflict}, 0, true, "Z", false},
        {"A-X", 0x10, {illegal}, 4, false, "A", true},
        {"F2-F1", 2, {}, 0, true, "F2", false},
        {"F2+1", 3, {}, SYM_IN_COMM | 3, false, "F2", true},
        // Operators apply leftmost-tightest first, so the messages come in that order.
        {"C+A*2-5/0", 0x20, {illegal, "Divide by ZERO attempted", conflict, illegal}, 3, false, "C", true},
        {"F2-C", -0x1E, {}, SYM_IN_COMM | 3, false, "F2", true},  // same section, other block
    };
    for (const AttributeCase& c : cases) {
        Evaluation e = evaluate(t, c.text);
        const ExprValue& r = t->eval.last_expr;
        EXPECT_EQ(e.value, c.value) << c.text;
        EXPECT_EQ(e.messages, c.messages) << c.text;
        // The two defined flags are masked out, as they describe the symbol's state and not the
        // kind of value.
        EXPECT_EQ(r.flags & ~(SYM_DEFINED | SYM_DEFINED_PASS2), c.flags) << c.text;
        EXPECT_EQ(r.absolute, c.absolute) << c.text;
        EXPECT_EQ(r.symbol, c.symbol ? find_symbol(t.as(), c.symbol) : nullptr) << c.text;
        EXPECT_EQ(t->eval.expr_unfixed, c.unfixed) << c.text;
    }
    // The block must survive on whichever side of the plus its symbol stands.
    evaluate(t, "F1+1");
    EXPECT_EQ(t->eval.last_expr.block, block);
    evaluate(t, "1+F1");
    EXPECT_EQ(t->eval.last_expr.block, block);
}

TEST_F(RelocatableTerms, LocationCounterInSectionsAndBlocks) {
    t->stmt.line_address = 0x22;
    t->stmt.line_section = 4;
    evaluate(t, "*");
    EXPECT_EQ(t->eval.last_expr.flags, 4u);
    EXPECT_FALSE(t->eval.last_expr.absolute);
    EXPECT_TRUE(t->eval.expr_unfixed);
    // 0x22 - 0x10 = 0x12: the location counter and A are both in section 4, so the section cancels
    // out.
    EXPECT_EQ(evaluate(t, "*-A").value, 0x12);
    EXPECT_TRUE(t->eval.last_expr.absolute);

    t->stmt.line_section = 3;
    t->sections.in_block = true;
    t->sections.current_block = block;
    evaluate(t, "*");
    EXPECT_EQ(t->eval.last_expr.flags, SYM_IN_COMM | 3);
    EXPECT_EQ(t->eval.last_expr.block, block);
    // Both sides now belong to the same block, so their difference is absolute and draws no
    // message.
    EXPECT_TRUE(evaluate(t, "*-F1").messages.empty());
    EXPECT_TRUE(t->eval.last_expr.absolute);

    t->sections.block_is_uncomm = true;
    evaluate(t, "*");
    EXPECT_EQ(t->eval.last_expr.flags, SYM_IN_UNCOMM | 3);
}

// In an absolute module the relocatable-mode checks are not made.
TEST_F(RelocatableTerms, AbsoluteModeMakesNoSectionChecks) {
    t->sections.relocatable_output = false;
    // The operation itself is still refused, but the message about several externals is missing;
    // the next line shows the same for the section conflict.
    EXPECT_EQ(evaluate(t, "X+Y").messages, Messages{"Illegal expression!"});
    EXPECT_EQ(evaluate(t, "A-C").messages, Messages{"Illegal expression!"});
    evaluate(t, "C+1");
    // A label's section leaves its value unfixed only when the output is relocatable.
    EXPECT_FALSE(t->eval.expr_unfixed);
}

}  // namespace

namespace {

// Random operands made of the characters expressions are built from: the cursor never leaves
// the text, an expression that does not end on a terminator says so, and evaluating the same
// text again gives the same value and messages.
TEST(Expression, RandomOperands) {
    const char alphabet[] = "0123456789abfABFxXoOhHbB$%@'*#!~-+/<>=&^|()LlRr.,: _]\t";
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    TestAssembler t(bare_backend, 2);
    for (int i = 0; i < 20000; ++i) {
        // Every hundredth text is as long as the statement buffer; the others have 0 to 39
        // characters.
        std::size_t length = (i % 100 == 0) ? STATEMENT_BUFFER_SIZE : rng() % 40;
        std::string text;
        // The array's size includes its terminating NUL, which is left out of the choice.
        for (std::size_t n = 0; n < length; ++n) text += alphabet[rng() % (sizeof alphabet - 1)];
        Evaluation first = evaluate(t, text);
        const char* begin = t->stmt.operand_text;
        ASSERT_GE(t->stmt.operand_cursor, begin) << text;
        ASSERT_LE(t->stmt.operand_cursor, begin + text.size()) << text;
        // strchr also finds the terminating NUL, so a cursor at the end of the text counts as a
        // proper ending.
        bool ended = std::strchr(" ,:)\n\r\t]", *t->stmt.operand_cursor) != nullptr;
        bool reported = std::find(first.messages.begin(), first.messages.end(), improper) != first.messages.end();
        if (!text.empty() && !ended) {
            EXPECT_TRUE(reported) << text;
        }
        // The first evaluation may have entered names from the text as undefined symbols, and
        // their presence must not change the value or the cursor.
        Evaluation second = evaluate(t, text);
        EXPECT_EQ(first.value, second.value) << text;
        EXPECT_EQ(first.rest, second.rest) << text;
    }
}

}  // namespace

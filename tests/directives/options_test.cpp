// OPT keywords and their matching rules, WIDTH, PAGE, SPC, TTL, STTL and INCLUDE.
#include <gtest/gtest.h>

#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"

namespace {

// Runs the handlers for OPT, WIDTH, PAGE, SPC, the titles and INCLUDE directly on a test
// assembler, without the dispatcher or a whole program, and checks the state they leave. A helper
// first cuts a line into fields or sets an operand, the handler then runs, and the test reads the
// option, listing and input state. Error texts are picked out of the captured output. The OPT
// tests gather nine switches into one value and compare it whole, so a keyword that also moves an
// unrelated switch fails its case. Table cases each get a fresh assembler, so no setting carries
// over to the next one.
struct Flags {
    bool listing_on, cycles, symbols, cref, gen, first, mex, secondary, rel;
    bool operator==(const Flags&) const = default;
};

// The values are matched to the members of Flags by position. All nine are bool, so a swapped pair
// would still compile and only mislabel the switches; keep both lists in the same order.
Flags flags_of(Assembler& as) {
    return {as.listing.listing_on,          as.opt.opt_cycles,           as.opt.opt_symbol_table,
            as.opt.opt_cross_reference,     as.opt.opt_expanded_constants, as.opt.opt_macro_first,
            as.opt.opt_macro_expansion,     as.opt.secondary_table_enabled, as.sections.relocatable_output};
}

// Collects the text between each " - " and the end of its line, with a ";" after each, so "ERROR
// - Illegal WIDTH value" becomes "Illegal WIDTH value;". The search resumes one character further
// on, so a message that itself held " - " would be collected a second time from there.
std::string messages(TestAssembler& t) {
    std::string out = t.out(), found;
    for (std::size_t at = out.find(" - "); at != std::string::npos; at = out.find(" - ", at + 1)) {
        std::size_t end = out.find('\n', at);
        found += out.substr(at + 3, end - at - 3) + ";";
    }
    return found;
}

// Cuts a line into fields with the operand cursor at the start, as the dispatcher leaves it.
void set_statement(TestAssembler& t, const std::string& line) {
    t.set_line(line);
    t->stmt.operand_cursor = t->stmt.operand_text;
}

// The leading blank keeps the label field empty, so OPT lands in the mnemonic field and the
// keywords in the operand.
void run_opt(TestAssembler& t, const std::string& operand) {
    set_statement(t, " OPT " + operand);
    directive_opt(t.as());
}

struct OptCase {
    std::string operand;
    Flags after;  // starting from all off except listing_on
    std::string messages;
    // The width expected when no llen value is accepted; only cases where one takes effect give
    // another.
    int32_t width = 131;
};

// Filled by position: the single true is listing_on, the first member of Flags.
constexpr Flags OFF{true, false, false, false, false, false, false, false, false};

// Works on a copy and returns it, so calls can be nested to switch several members while OFF stays
// as it is.
Flags with(Flags f, bool Flags::*field, bool value = true) {
    f.*field = value;
    return f;
}

TEST(Opt, KeywordsAndMatchingRules) {
    // Case is ignored and some short forms count, such as "cre" for cref, but "sym" does not. A
    // blank ends the list: in "nolist, mex" nolist is applied, the empty keyword after the comma
    // is refused and mex is never reached. An unknown keyword does not stop the list, so
    // "bogus,mex" still sets mex, whereas a wrong separator does, so "mex;x,rel" leaves rel off.
    // Both can happen at once, as "list2+,mex" shows with its two messages.
    const std::vector<OptCase> cases{
        {"nolist", with(OFF, &Flags::listing_on, false), ""},
        {"NOLIST", with(OFF, &Flags::listing_on, false), ""},
        {"NoL", with(OFF, &Flags::listing_on, false), ""},
        {"nolis,l", OFF, ""},
        {"cycle", with(OFF, &Flags::cycles), ""},
        {"contc", with(OFF, &Flags::cycles), ""},
        {"cycle,noc", OFF, ""},
        {"symbol", with(OFF, &Flags::symbols), ""},
        {"cref", with(OFF, &Flags::cref), ""},
        {"cre", with(OFF, &Flags::cref), ""},
        {"gen", with(OFF, &Flags::gen), ""},
        {"gen,nogen", OFF, ""},
        {"first", with(OFF, &Flags::first), ""},
        {"first,nofirst", OFF, ""},
        {"first,last", OFF, ""},
        {"mex", with(OFF, &Flags::mex), ""},
        {"mex,nomex", OFF, ""},
        // The CPU's own keyword turns its secondary table on; z01, the 6800's, changes nothing here.
        {"h6309", with(OFF, &Flags::secondary), ""},
        {"z01", OFF, ""},
        {"rel", with(OFF, &Flags::rel), ""},
        {"nolist,mex comment, here", with(with(OFF, &Flags::listing_on, false), &Flags::mex), ""},
        {"nolist, mex", with(OFF, &Flags::listing_on, false), "Unrecognized OPT;"},
        {"", OFF, "Unrecognized OPT;"},
        {"list2", OFF, "Unrecognized OPT;"},
        {"sym", OFF, "Unrecognized OPT;"},
        {"bogus,mex", with(OFF, &Flags::mex), "Unrecognized OPT;"},
        {"nolist+", with(OFF, &Flags::listing_on, false), "OPT Syntax;"},
        {"mex;x,rel", with(OFF, &Flags::mex), "OPT Syntax;"},
        {"list2+,mex", OFF, "Unrecognized OPT;OPT Syntax;"},
        {"llen=80", OFF, "", 80},
        {"lle=40", OFF, "", 40},
        {"LLEN=236,mex", with(OFF, &Flags::mex), "", 236},
        {"llen=39", OFF, "Illegal LLEN value;"},
        {"llen=237", OFF, "Illegal LLEN value;"},
        {"llen=", OFF, "Illegal LLEN value;"},
        {"llen,mex", with(OFF, &Flags::mex), ""},
        {"llen=40+40", OFF, "OPT Syntax;", 80},  // the value is applied, the "+" is not a separator
        {"llen=$50", OFF, "", 80},
    };
    for (const OptCase& c : cases) {
        TestAssembler t(m6809_backend);
        t->opt.strict = true;  // an unknown keyword is refused
        run_opt(t, c.operand);
        EXPECT_EQ(flags_of(t.as()), c.after) << c.operand;
        EXPECT_EQ(messages(t), c.messages) << c.operand;
        EXPECT_EQ(t->listing.listing_width, c.width) << c.operand;
    }
}

TEST(Opt, OffKeywordsClearWhatTheCommandLineSet) {
    TestAssembler t(m6809_backend);
    // The switches are set beforehand because a keyword that did nothing would also pass if they
    // began cleared.
    t->opt.opt_cycles = t->opt.opt_expanded_constants = t->opt.opt_macro_first = true;
    t->opt.opt_macro_expansion = true;
    run_opt(t, "noc,nogen,last,nomex");
    EXPECT_EQ(flags_of(t.as()), OFF);
}

TEST(Opt, SettingsSurviveThePassResetButListingAndTitlesDoNot) {
    TestAssembler t(m6809_backend, 1);
    run_opt(t, "nolist,cycle,symbol,cref,gen,first,mex,h6309,rel,llen=100");
    t->listing.title = "T";
    t->listing.subtitle = "S";
    reset_for_pass(t.as());
    // listing_on is true here although nolist cleared it: the pass reset turns it back on, while
    // the other eight switches and the width of 100 are kept.
    Flags all{true, true, true, true, true, true, true, true, true};
    EXPECT_EQ(flags_of(t.as()), all);
    EXPECT_EQ(t->listing.listing_width, 100);
    EXPECT_EQ(t->listing.title, "");
    EXPECT_EQ(t->listing.subtitle, "");
}

void run_with_value(TestAssembler& t, void (*handler)(Assembler&), const std::string& operand) {
    t.set_operand(operand);
    handler(t.as());
}

// Both limits are inclusive. A refused operand, the empty one included, counts one error and
// leaves the width at 131.
TEST(Width, AcceptsFortyTo236) {
    struct Case {
        std::string operand;
        int32_t width;
        int errors;
    };
    for (const Case& c : std::vector<Case>{
             {"40", 40, 0}, {"236", 236, 0}, {"39", 131, 1}, {"237", 131, 1}, {"", 131, 1}}) {
        TestAssembler t(m6809_backend);
        run_with_value(t, directive_width, c.operand);
        EXPECT_EQ(t->listing.listing_width, c.width) << c.operand;
        EXPECT_EQ(t->diag.error_count, c.errors) << c.operand;
        if (c.errors) {
            EXPECT_EQ(messages(t), "Illegal WIDTH value;");
        }
    }
}

// Only 41 to 89 set the length. Other values, or no operand, leave it at 66 and start a new page
// instead, without any error.
TEST(Page, SetsTheLengthOrStartsAPage) {
    struct Case {
        std::string operand;
        int length;
        bool new_page;
    };
    for (const Case& c : std::vector<Case>{{"60", 60, false},
                                           {"41", 41, false},
                                           {"89", 89, false},
                                           {"40", 66, true},
                                           {"90", 66, true},
                                           {"", 66, true}}) {
        TestAssembler t(m6809_backend);
        t->listing.page_line = 30;
        // Set beforehand so that the test can see it cleared when a page is started and kept when
        // only the length changes.
        t->stmt.show_value = true;
        run_with_value(t, directive_page, c.operand);
        EXPECT_EQ(t->listing.page_length, c.length) << c.operand;
        EXPECT_EQ(t->listing.page_line == 9, c.new_page) << c.operand;  // a heading was started
        EXPECT_EQ(t->stmt.suppress_listing, c.new_page) << c.operand;
        EXPECT_EQ(t->stmt.show_value, !c.new_page) << c.operand;
        EXPECT_EQ(t->diag.error_count, 0);
    }
}

// A count of 0 or 99 writes nothing, and neither does pass 1 or a listing that is off by either
// switch. The SPC line itself is kept out of the listing in all these cases.
TEST(Spc, WritesOneToNinetyEightEmptyLinesToTheListingFile) {
    struct Case {
        std::string operand;
        int pass;
        bool listing, listing_on;
        std::size_t lines;
    };
    for (const Case& c : std::vector<Case>{{"3", 2, true, true, 3},
                                           {"1", 2, true, true, 1},
                                           {"98", 2, true, true, 98},
                                           {"0", 2, true, true, 0},
                                           {"99", 2, true, true, 0},
                                           {"3", 1, true, true, 0},
                                           {"3", 2, false, true, 0},
                                           {"3", 2, true, false, 0}}) {
        TestAssembler t(m6809_backend, c.pass);
        t->opt.opt_listing = c.listing;
        t->listing.listing_on = c.listing_on;
        t->listing.page_length = 200;  // no page break among the lines
        set_statement(t, " SPC " + c.operand);
        directive_spc(t.as());
        EXPECT_EQ(t.out(), std::string(c.lines, '\n')) << c.operand;
        EXPECT_TRUE(t->stmt.suppress_listing);
        // The counts 0 and 99 are checked here too: the source line must be empty even when no
        // blank lines were written.
        if (c.pass == 2 && c.listing && c.listing_on) {
            EXPECT_STREQ(t->input.source_line, "") << c.operand;
        }
    }
}

// Blanks before the title are dropped, but double blanks and a ";" inside it are kept. The cursor
// must end on the terminating null, so that nothing of the line is left over as an operand.
TEST(Titles, TakeTheWholeRestOfTheLine) {
    TestAssembler t(m6809_backend);
    set_statement(t, " TTL  My  program ; v1");
    directive_ttl(t.as());
    EXPECT_EQ(t->listing.title, "My  program ; v1");
    EXPECT_EQ(*t->stmt.operand_cursor, '\0');
    set_statement(t, " STTL Part one");
    directive_sttl(t.as());
    EXPECT_EQ(t->listing.subtitle, "Part one");
    // TTL without text clears the title and leaves the subtitle alone.
    set_statement(t, " TTL");
    directive_ttl(t.as());
    EXPECT_EQ(t->listing.title, "");
    EXPECT_EQ(t->listing.subtitle, "Part one");
}

TEST(Include, EntersTheNamedFileAsWritten) {
    TestAssembler t(m6809_backend);
    t.files().files["part.asm"] = " fcb 1\n";
    // The quotes are part of the file's name here, because INCLUDE does not strip them.
    t.files().files["\"q.asm\""] = " fcb 2\n";
    set_statement(t, " INCLUDE part.asm comment");
    directive_include(t.as());
    // Level 0 is the file being read before any INCLUDE, so the first inclusion is level 1. The
    // name ends at the blank, which leaves "comment" out of it.
    EXPECT_EQ(t->input.stack.input_top, 1);
    EXPECT_TRUE(t->input.stack.include_active);
    EXPECT_EQ(t->input.stack.input_levels[1].name, "part.asm");
    // The returned length counts the newline, 6 characters plus 1, while the stored line has lost
    // it.
    EXPECT_EQ(read_source_line(t.as()), 7);
    EXPECT_STREQ(t->input.source_line, " fcb 1");

    // part.asm is still open at this point, so the second inclusion goes to level 2.
    set_statement(t, " INCLUDE \"q.asm\"");
    directive_include(t.as());
    EXPECT_EQ(t->input.stack.input_levels[2].name, "\"q.asm\"");
    EXPECT_EQ(t->diag.error_count, 0);
}

// A failed open must leave the stack as it was, so that reading can go on in the including file.
TEST(Include, MissingFileIsReportedAndNothingIsEntered) {
    TestAssembler t(m6809_backend);
    set_statement(t, " INCLUDE nowhere.asm");
    directive_include(t.as());
    EXPECT_EQ(t->input.stack.input_top, 0);
    EXPECT_FALSE(t->input.stack.include_active);
    EXPECT_EQ(messages(t), "File not found;");
}

TEST(Include, TheLastFileLevelRefusesAnotherInclusion) {
    TestAssembler t(m6809_backend);
    t.files().files["self.asm"] = " INCLUDE self.asm\n";
    // Fills levels 1 to FILE_LEVELS - 1 by running the handler by hand; no line of self.asm is
    // read. The next call must then report the error and leave the top level unchanged.
    for (int level = 1; level < FILE_LEVELS; ++level) {
        set_statement(t, " INCLUDE self.asm");
        directive_include(t.as());
        ASSERT_EQ(t->input.stack.input_top, level);
    }
    EXPECT_EQ(t->diag.error_count, 0);
    set_statement(t, " INCLUDE self.asm");
    directive_include(t.as());
    EXPECT_EQ(t->input.stack.input_top, FILE_LEVELS - 1);
    EXPECT_EQ(messages(t), "INCLUDE nested too deep;");
}

}  // namespace

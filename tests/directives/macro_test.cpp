// Macro processor: definition capture, argument parsing, substitution, unique labels, NARG,
// the nesting limit, the call's listing and the limits of one call.
#include <gtest/gtest.h>

#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"

namespace {

// Installs a macro directly in the symbol table, without running MACRO and ENDM, so the call tests
// do not depend on how definitions are captured. The returned reference is the table's own entry,
// and the body is moved into it.
SymbolEntry& make_macro(TestAssembler& t, const std::string& name, std::vector<std::string> body) {
    define_symbol(t.as(), name, 0, SYM_DEFINED, 1);
    SymbolEntry* sym = find_symbol(t.as(), name);
    // An assignment, not an OR: it replaces the SYM_DEFINED given above and leaves exactly
    // SYM_MACRO, the value a captured macro has in CapturesEveryLineUpToEndmInPassOne.
    sym->flags = SYM_MACRO;
    edit_macro_body(t.as(), *sym) = std::move(body);
    return *sym;
}

// Runs one statement through the dispatcher (which hands macro calls to expand_macro).
void statement(TestAssembler& t, const std::string& line) {
    ++t->input.line_number;
    // These flags belong to one statement. Without the reset, a listing forced or suppressed by
    // the previous line would carry over into this one.
    t->stmt.force_listing = t->stmt.show_value = t->stmt.suppress_listing = false;
    // A line for which set_line returns false is normally not dispatched. While a definition is
    // being captured every line must get through, because comments and empty lines are part of the
    // body too.
    if (t.set_line(line) || t->macros.defining_macro) dispatch_statement(t.as());
}

// Every line the reader delivers until the current input is exhausted.
std::vector<std::string> read_rest(TestAssembler& t) {
    std::vector<std::string> lines;
    // Zero from the reader means the end of input. The guard stops the test after 10000 lines if
    // an expansion never runs dry. Lines are only collected, not run, so a nested call among them
    // stays unexpanded.
    for (int guard = 0; guard < 10000 && read_source_line(t.as()) != 0; ++guard)
        lines.emplace_back(t->input.source_line);
    return lines;
}

// Reads NARG through its symbol, the same value a source expression would see. It holds the
// argument count of the running expansion, and is 0 once the outermost one has been read to its
// end.
int32_t narg(TestAssembler& t) { return t->symbols.narg_symbol->value; }

// Places the text in the in-memory file store and opens it as input level 0, the file that reading
// falls back to when no macro expansion has lines left.
void use_source(TestAssembler& t, const std::string& text) {
    t.files().files["src.asm"] = text;
    t->input.stack.input_levels[0].file = t.files().open_read("src.asm");
}

// One call and its outcome: the lines the reader must deliver, NARG while the expansion is
// pending, and the number of errors the call raises.
struct CallCase {
    std::vector<std::string> body;
    std::string call;
    std::vector<std::string> expanded;
    int32_t narg;
    int errors;
};

TEST(MacroCall, ParsesArgumentsAndSubstitutesParameters) {
    // Parameters are numbered by one character: \0 to \9, then \A as 10 up to \Z as 35, so the
    // 36-argument row gives "AZ9". Parentheses that group an argument are dropped and pairs nested
    // inside them stay: (a (b, c) d) becomes "a (b, c) d". Missing arguments expand to nothing. A
    // faulty reference costs one error and is copied as it stands; in \.z\.\0 the second fault
    // takes the next backslash with it, so \0 is not replaced.
    const std::vector<CallCase> cases{
        {{" fcb \\0+\\1"}, " M 1,2", {" fcb 1+2"}, 2, 0},
        {{" fcb \\0\\1"}, " M", {" fcb "}, 0, 0},
        {{" fcc '\\0' \\1"}, " M (1,2),3", {" fcc '1,2' 3"}, 2, 0},
        {{" fcb \\0|\\1|\\2"}, " M A,,B", {" fcb A||B"}, 3, 0},
        {{" x \\0"}, " M (a (b, c) d)", {" x a (b, c) d"}, 1, 0},
        {{" x \\0"}, " M a(b)c", {" x abc"}, 1, 0},
        {{" x \\0"}, " M ab c,d comment", {" x ab"}, 1, 0},     // a blank ends the list
        {{" x \\0.\\1"}, " M (a;b),c", {" x a;b.c"}, 2, 0},     // ";" inside parentheses is text
        {{" x \\0"}, " M (open", {" x open"}, 1, 0},           // unclosed: the field ends it
        {{"\\A\\Z\\9"}, " M 0,1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U,V,W,X,Y,Z",
         {"AZ9"}, 36, 0},
        {{" x \\a"}, " M 1", {" x \\a"}, 1, 1},
        {{" x \\\\0"}, " M 1", {" x \\\\0"}, 1, 1},       // the character after a fault is text
        {{" x \\.z\\.\\0"}, " M 1", {" x \\.z\\.\\0"}, 1, 2},
        {{" x \\"}, " M 1", {" x \\"}, 1, 1},
        {{"* \\0 in a comment", "", " fcb \\0"}, " M 7", {"* 7 in a comment", "", " fcb 7"}, 1, 0},
    };
    for (const CallCase& c : cases) {
        TestAssembler t(m6809_backend);
        make_macro(t, "M", c.body);
        statement(t, c.call);
        // Checked before read_rest, because reading past the last line closes the expansion and
        // sets NARG back to 0, as the second check shows.
        EXPECT_EQ(narg(t), c.narg) << c.call;
        EXPECT_EQ(t->diag.error_count, c.errors) << c.call;
        EXPECT_TRUE(t->stmt.show_value);
        EXPECT_EQ(read_rest(t), c.expanded) << c.call;
        EXPECT_EQ(narg(t), 0) << c.call;
        EXPECT_FALSE(t->input.stack.expanding_macro);
    }
}

TEST(MacroCall, ErrorsNameTheCallLine) {
    TestAssembler t(m6809_backend);
    make_macro(t, "M", {" x \\a"});
    t->input.line_number = 41;
    statement(t, " M 1");
    EXPECT_NE(t.out().find("***** 00042 (00000) ERROR  - Macro parameter out of range"), std::string::npos)
        << t.out();
}

TEST(MacroCall, MacroNamesAreCaseSensitive) {
    TestAssembler t(m6809_backend);
    make_macro(t, "Mac", {" nop"});
    // MAC differs from Mac only in case. It matches no macro and no instruction, so the lookup
    // ends in a single error and no expansion starts.
    statement(t, " MAC");
    EXPECT_FALSE(t->input.stack.expanding_macro);
    EXPECT_EQ(t->diag.error_count, 1);  // Unrecognized Mnemonic
    statement(t, " Mac");
    EXPECT_TRUE(t->input.stack.expanding_macro);
}

TEST(MacroCall, UniqueLabelsAreNumberedPerCallAndRestartEachPass) {
    TestAssembler t(m6809_backend);
    // Within one call each \. label keeps the number it got at its first use: \.0 takes 00000, \.1
    // takes 00001, the second \.0 repeats 00000, and \.Z on the next line takes 00002. The number
    // follows the order of first use, not the label's character, and three labels per call bring
    // the counter to 6 after two calls.
    make_macro(t, "M", {"L\\.0 \\.1 \\.0", "\\.Z"});
    statement(t, " M");
    EXPECT_EQ(read_rest(t), (std::vector<std::string>{"L.00000 .00001 .00000", ".00002"}));
    statement(t, " M");
    EXPECT_EQ(read_rest(t), (std::vector<std::string>{"L.00003 .00004 .00003", ".00005"}));
    EXPECT_EQ(t->macros.unique_counter, 6);

    // Both passes must generate the same labels for the same calls, so the counter has to start
    // from 0 again in each pass.
    reset_for_pass(t.as());
    EXPECT_EQ(t->macros.unique_counter, 0);
    // Only the last five digits are written: 199999 gives 99999, then 200000 gives 00000 and
    // 200001 gives 00001.
    t->macros.unique_counter = 199999;  // numbers repeat after 100000 labels
    statement(t, " M");
    EXPECT_EQ(read_rest(t), (std::vector<std::string>{"L.99999 .00000 .99999", ".00001"}));
}

TEST(MacroCall, NestedCallsRunInPlaceAndRestoreNarg) {
    TestAssembler t(m6809_backend);
    make_macro(t, "INNER", {" in \\0"});
    make_macro(t, "OUTER", {" a \\0", " INNER x,y,z", " b \\1"});
    statement(t, " OUTER 1,2");
    EXPECT_EQ(narg(t), 2);
    std::vector<std::string> seen;
    std::vector<int32_t> nargs;
    // Acts as the line loop: read a line, note it, run it. NARG is noted before the line runs, so
    // the INNER call line still shows OUTER's 2, the line it produces shows 3, and the line after
    // it shows 2 again.
    while (read_source_line(t.as()) != 0) {
        seen.emplace_back(t->input.source_line);
        nargs.push_back(narg(t));
        statement(t, t->input.source_line);  // the inner call expands when its line is run
    }
    EXPECT_EQ(seen, (std::vector<std::string>{" a 1", " INNER x,y,z", " in x", " b 2"}));
    EXPECT_EQ(nargs, (std::vector<int32_t>{2, 2, 3, 2}));
    EXPECT_EQ(narg(t), 0);
    EXPECT_EQ(t->input.stack.macro_depth, 0);
}

TEST(MacroCall, SixteenLevelsNestAndTheSeventeenthIsRefused) {
    TestAssembler t(m6809_backend);
    make_macro(t, "R", {" R", "* after"});
    statement(t, " R");
    // Starts at 1 for the call made above; the loop counts only the calls that come back through
    // the reader. The total of 17 is therefore 16 accepted calls and the refused one.
    int calls = 1, afters = 0;
    while (read_source_line(t.as()) != 0) {
        std::string line = t->input.source_line;
        if (line == "* after") ++afters;
        if (line == " R") ++calls;
        statement(t, line);
    }
    EXPECT_EQ(calls, 17);
    EXPECT_EQ(afters, 0);  // the refused call drops the rest of every running expansion
    EXPECT_EQ(t->diag.error_count, 1);
    EXPECT_EQ(t->input.stack.macro_depth, 0);
    EXPECT_EQ(narg(t), 0);
    EXPECT_NE(t.out().find("Macros nested to deep"), std::string::npos);
}

TEST(MacroCall, EmptyBodyWarnsAndSetsOnlyNarg) {
    TestAssembler t(m6809_backend);
    make_macro(t, "E", {});
    // No expansion level is entered for an empty body, so nothing is left to read that would set
    // NARG back, and it stays 3 after the call.
    statement(t, " E a,b,c");
    EXPECT_EQ(t->diag.warning_count, 1);
    EXPECT_NE(t.out().find("Warning - Macro contains no BODY"), std::string::npos);
    EXPECT_EQ(narg(t), 3);
    EXPECT_FALSE(t->input.stack.expanding_macro);
    EXPECT_EQ(t->input.stack.macro_depth, 0);
}

TEST(MacroCall, SemicolonContinuesTheListOnTheNextLine) {
    TestAssembler t(m6809_backend);
    make_macro(t, "M", {" x \\0|\\1|\\2"});
    // The list runs over three lines: A from the call, B from the first source line, C from the
    // second. Blanks before C are skipped, and C has no ";" after it, so the list ends there and
    // "next" is left for the reader.
    use_source(t, "B;\n   C  comment\nnext\n");
    statement(t, " M A;");
    EXPECT_EQ(narg(t), 3);
    EXPECT_EQ(t->input.line_number, 3);
    // The statement fields now describe the last continuation line, which has operands only. The
    // label and opcode must be empty there, and the cursor stops at the comment.
    EXPECT_STREQ(t->stmt.label_field, "");
    EXPECT_STREQ(t->stmt.opcode_field, "");
    EXPECT_STREQ(t->stmt.operand_text, "C  comment");
    EXPECT_STREQ(t->stmt.operand_cursor, "  comment");
    EXPECT_EQ(read_rest(t), (std::vector<std::string>{" x A|B|C", "next"}));
}

TEST(MacroCall, SemicolonCommentTakesTheNextLineAsArguments) {
    TestAssembler t(m6809_backend);
    make_macro(t, "M", {" x \\0|\\1"});
    use_source(t, "Z\n");
    // The ";" ends an empty first argument and the rest of that line is ignored. Z from the next
    // line becomes the second argument, so \0 expands to nothing and \1 to Z.
    statement(t, " M ;comment");
    EXPECT_EQ(narg(t), 2);
    EXPECT_EQ(read_rest(t), (std::vector<std::string>{" x |Z"}));
}

TEST(MacroCall, ContinuationAtTheEndOfInputEndsTheList) {
    TestAssembler t(m6809_backend);
    make_macro(t, "M", {" x \\0|\\1"});
    use_source(t, "");
    // The ";" has already opened a second argument when the input runs out. It stays empty but is
    // counted, hence NARG 2 and nothing after the bar.
    statement(t, " M A;");
    EXPECT_EQ(narg(t), 2);
    EXPECT_EQ(read_rest(t), (std::vector<std::string>{" x A|"}));
}

TEST(MacroCall, ContinuationInsideAnExpansionReadsTheQueue) {
    TestAssembler t(m6809_backend);
    make_macro(t, "IN", {" in \\0|\\1"});
    make_macro(t, "OUT", {" IN a;", "b", " tail"});
    use_source(t, "file\n");
    // While OUT is expanding, the continuation of IN is taken from OUT's own pending lines and not
    // from the file. The line "b" is used up as an argument, so it never shows up among the lines
    // seen, and " tail" follows once IN is finished.
    statement(t, " OUT");
    std::vector<std::string> seen;
    while (read_source_line(t.as()) != 0) {
        seen.emplace_back(t->input.source_line);
        statement(t, t->input.source_line);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{" IN a;", " in a|b", " tail", "file"}));
}

TEST(MacroCall, ContinuationFromTheLastQueueLineKeepsTheLineOrderAndNarg) {
    TestAssembler t(m6809_backend);
    make_macro(t, "IN", {" in \\0|\\1"});
    make_macro(t, "OUT", {" IN a;"});
    use_source(t, "b\nfile\n");
    // OUT has a single line, so its expansion is used up when IN asks for a continuation, and "b"
    // comes from the file. NARG must still go from OUT's 3 to IN's 2 and then to 0, without
    // stopping at 3 again.
    statement(t, " OUT x,y,z");
    std::vector<std::string> seen;
    std::vector<int32_t> nargs;
    while (read_source_line(t.as()) != 0) {
        seen.emplace_back(t->input.source_line);
        nargs.push_back(narg(t));
        statement(t, t->input.source_line);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{" IN a;", " in a|b", "file"}));
    EXPECT_EQ(nargs, (std::vector<int32_t>{3, 2, 0}));
    EXPECT_FALSE(t->input.stack.expanding_macro);
}

// The arguments of one call share 259 characters, one of them ending each argument.
TEST(MacroLimits, ArgumentBufferAtTheLimitAndOnePast) {
    // 200 + 1 + 57 + 1 = 259 just fits, while 58 makes 260.
    for (std::size_t second : {57u, 58u}) {
        TestAssembler t(m6809_backend);
        make_macro(t, "M", {"\\0", "\\1"});
        // The two arguments are split over two lines by ";", since together with the call they
        // would pass the 254 characters the reader takes for one line.
        use_source(t, std::string(second, 'b') + "\n");
        statement(t, " M " + std::string(200, 'a') + ";");
        std::vector<std::string> lines = read_rest(t);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], std::string(200, 'a'));
        EXPECT_EQ(lines[1], std::string(57, 'b')) << second;  // what fits is kept
        EXPECT_EQ(t->diag.error_count, second == 57 ? 0 : 1) << second;
        if (second == 58) {
            EXPECT_NE(t.out().find("Macro arguments too long"), std::string::npos);
        }
    }
}

TEST(MacroLimits, ThirtySevenSlotsAtTheLimitAndOnePast) {
    for (int count : {37, 38}) {
        TestAssembler t(m6809_backend);
        // \Z is argument 35, the highest one a letter can name, so losing the argument past the
        // last slot must not change it.
        make_macro(t, "M", {"\\Z"});
        std::string args;
        // Each argument's text is its own index, which makes \Z expand to "35". Even 38 of them
        // take only 104 characters with their endings, so the 259-character limit plays no part.
        for (int i = 0; i < count; ++i) args += (i ? "," : "") + std::to_string(i);
        statement(t, " M " + args);
        // NARG counts every argument written, including the 38th, which got no slot.
        EXPECT_EQ(narg(t), count);
        EXPECT_EQ(read_rest(t), (std::vector<std::string>{"35"}));
        EXPECT_EQ(t->diag.error_count, count == 37 ? 0 : 1) << count;
        if (count == 38) {
            EXPECT_NE(t.out().find("Too many macro arguments"), std::string::npos);
        }
    }
}

TEST(MacroLimits, ExpandedLineAtTheLimitAndOnePast) {
    for (std::size_t extra : {0u, 1u}) {
        TestAssembler t(m6809_backend);
        // 5 references of 50 characters and 4 plain characters make 254, what the reader takes.
        make_macro(t, "M", {std::string("\\0\\0\\0\\0\\0") + std::string(4 + extra, 'x')});
        statement(t, " M " + std::string(50, 'a'));
        std::string expected = std::string(250, 'a') + "xxxx";
        // The stored expansion is checked directly instead of through the reader, so the cut is
        // seen where the line is built. Level 1 is the outermost call, and line_ends has one entry
        // per expanded line.
        ASSERT_EQ(t->input.stack.macro_levels[1].line_ends.size(), 1u);
        EXPECT_EQ(t->input.stack.macro_levels[1].text, expected) << extra;
        EXPECT_EQ(t->diag.error_count, extra ? 1 : 0) << extra;
        if (extra) {
            EXPECT_NE(t.out().find("Expanded macro line too long"), std::string::npos);
        }
    }
}

TEST(MacroDefinition, CapturesEveryLineUpToEndmInPassOne) {
    TestAssembler t(m6809_backend, 1);
    // Capture needs both steps in this order: the MACRO statement goes through the dispatcher with
    // its label, then directive_macro starts storing lines.
    statement(t, "SUM MACRO");
    directive_macro(t.as());  // the dispatcher's part of the MACRO line
    ASSERT_TRUE(t->macros.defining_macro);
    // Everything here must be stored word for word and not acted on. ENDM in the label column does
    // not end the body, INNER MACRO opens no second level that would need its own ENDM, and IF and
    // INCLUDE have no effect during capture.
    const std::vector<std::string> body{" fcb \\0+\\1", "* comment", "", "ENDM not an end", "INNER MACRO",
                                        " IF 1", " INCLUDE x.asm"};
    for (const std::string& line : body) statement(t, line);
    // The end is recognized in the opcode field, in lower case too, whatever label or text
    // surrounds it.
    statement(t, "LBL endm ignored");
    EXPECT_FALSE(t->macros.defining_macro);
    SymbolEntry* sym = find_symbol(t.as(), "SUM");
    ASSERT_NE(sym, nullptr);
    EXPECT_EQ(sym->flags, SYM_MACRO);
    EXPECT_EQ(macro_body(t.as(), *sym), body);
    EXPECT_EQ(find_symbol(t.as(), "LBL"), nullptr);   // the ENDM line's label is not defined
    EXPECT_EQ(find_symbol(t.as(), "INNER"), nullptr);  // nested lines are only stored
}

TEST(MacroDefinition, RedefinitionStartsAFreshBodyAndPassTwoStoresNothing) {
    TestAssembler t(m6809_backend, 1);
    // Defines M twice in the same pass. The second body must replace the first, not be appended to
    // it.
    for (const char* first : {" one", " two"}) {
        statement(t, "M MACRO");
        directive_macro(t.as());
        statement(t, first);
        statement(t, " ENDM");
    }
    SymbolEntry* sym = find_symbol(t.as(), "M");
    EXPECT_EQ(macro_body(t.as(), *sym), (std::vector<std::string>{" two"}));

    // In pass 2 the body is still read up to ENDM, so its lines are not assembled, but the one
    // stored in pass 1 stays in force.
    t->run.pass = 2;
    statement(t, "M MACRO");
    directive_macro(t.as());
    statement(t, " three");
    statement(t, " ENDM");
    EXPECT_EQ(macro_body(t.as(), *sym), (std::vector<std::string>{" two"}));
    EXPECT_FALSE(t->macros.defining_macro);
}

TEST(MacroDefinition, WithoutLabelTheBodyIsReadAndDropped) {
    TestAssembler t(m6809_backend);
    t->run.pass = 1;
    t.set_line(" MACRO");
    directive_macro(t.as());
    // Capture starts even without a name. Otherwise this line would be assembled as ordinary
    // source and INBODY would become a symbol.
    statement(t, "INBODY nop");
    statement(t, " endm");
    EXPECT_FALSE(t->macros.defining_macro);
    EXPECT_EQ(find_symbol(t.as(), "INBODY"), nullptr);

    t->run.pass = 2;
    t.set_line(" MACRO");
    directive_macro(t.as());
    EXPECT_NE(t.out().find("MACRO requires label"), std::string::npos);
    EXPECT_TRUE(t->macros.defining_macro);
}

TEST(MacroDefinition, ReservedNamesKeepTheirMeaning) {
    TestAssembler t(m6809_backend, 1);
    // NARG is reserved and its value is set by macro calls, so the definition must neither turn it
    // into a macro nor give it a body. The lines up to ENDM are still passed through the capture.
    statement(t, "NARG MACRO");
    directive_macro(t.as());
    statement(t, " nop");
    statement(t, " ENDM");
    EXPECT_EQ(t->symbols.narg_symbol->flags & SYM_MACRO, 0u);
    EXPECT_NE(t->symbols.narg_symbol->flags & SYM_RESERVED, 0u);
    EXPECT_TRUE(macro_body(t.as(), *t->symbols.narg_symbol).empty());
}

TEST(MacroDefinition, EndmOutsideADefinitionIsAnError) {
    TestAssembler t(m6809_backend);
    t.set_line(" ENDM");
    directive_endm(t.as());
    EXPECT_EQ(t->diag.error_count, 1);
    EXPECT_NE(t.out().find("ENDM without a MACRO"), std::string::npos);
}

TEST(MacroListing, CallLineIsListedBeforeItsLinesWithoutMex) {
    struct Case {
        bool listing, listing_on, mex, suppressed;
        bool listed;
    };
    // The first row is the only one listed. Each other row changes one setting against it, which
    // shows that any single one is enough to keep the call line out of the listing.
    for (const Case& c : std::vector<Case>{{true, true, false, false, true},
                                           {false, true, false, false, false},
                                           {true, false, false, false, false},
                                           {true, true, true, false, false},
                                           {true, true, false, true, false}}) {
        TestAssembler t(m6809_backend);
        make_macro(t, "M", {" nop"});
        t->opt.opt_listing = c.listing;
        t->listing.listing_on = c.listing_on;
        t->opt.opt_macro_expansion = c.mex;
        // Runs the dispatcher directly, because statement() would clear the suppress_listing set
        // below.
        t.set_line("CALL M 1,2 comment");
        t->stmt.suppress_listing = c.suppressed;
        dispatch_statement(t.as());
        EXPECT_EQ(t.out().find("CALL             M          1,2              comment") != std::string::npos, c.listed) << t.out()
            << c.listing << c.listing_on << c.mex << c.suppressed;
        // Holds in all five rows: the argument list ends at the blank before the comment, whether
        // or not the line is listed.
        EXPECT_STREQ(t->stmt.operand_cursor, " comment");
    }
    TestAssembler t(m6809_backend, 1);  // pass 1 lists nothing
    make_macro(t, "M", {" nop"});
    t->opt.opt_listing = true;
    statement(t, " M");
    EXPECT_EQ(t.out(), "");
}

TEST(MacroListing, ACallLineWithAMessageIsListedOnlyOnce) {
    TestAssembler t(m6809_backend);
    make_macro(t, "M", {" x \\a"});
    t->opt.opt_listing = true;
    statement(t, " M 1");
    std::string out = t.out();
    EXPECT_NE(out.find("Macro parameter out of range"), std::string::npos);
    EXPECT_NE(out.find("M          1"), std::string::npos) << out;
    // The line loop lists a statement again when a message forced it.
    EXPECT_FALSE(t->stmt.force_listing);
}

}  // namespace

// The directive table and dispatcher, and the core directives ORG, EQU, SET, RMB, END, FAIL.
#include <gtest/gtest.h>

#include <map>

#include "targets/m6809/m6809.h"
#include "tests/support/line_runner.h"

namespace {

// Matches a substring, so a caller can give severity and text, such as "ERROR  - EQU requires
// label", without the source name and line number that stand before them in a full message.
bool has_message(const LineResult& r, const std::string& text) {
    return r.messages.find(text) != std::string::npos;
}

// The directive vocabulary written out independently of the production table.
TEST(DirectiveTable, HoldsEveryDirectiveWithItsHandlerNumber) {
    // A std::map iterates in ascending key order, and the loop below walks it in step with the
    // table. The comparison therefore also fixes the table's order: a row out of alphabetical
    // order fails even when its number is right. Synonyms share a number, as endc and endif do
    // with 24.
    const std::map<std::string, uint16_t> expected{
        {"asct", 11}, {"bsct", 19},  {"bsz", 6},   {"comm", 20},   {"csct", 14},  {"dsct", 12},
        {"else", 23}, {"end", 28},   {"endc", 24}, {"endif", 24},  {"endm", 27},  {"equ", 5},
        {"fail", 32}, {"fcb", 1},    {"fcc", 3},   {"fdb", 2},     {"fill", 7},   {"idnt", 31},
        {"if", 22},   {"ifc", 42},   {"ifeq", 36}, {"ifge", 39},   {"ifgt", 38},  {"ifle", 41},
        {"iflt", 40}, {"ifnc", 43},  {"ifne", 37}, {"include", 16}, {"macr", 26}, {"macro", 26},
        {"nam", 29},  {"name", 29},  {"opt", 8},   {"org", 4},     {"pag", 10},   {"page", 10},
        {"psct", 13}, {"rmb", 0},    {"section", 15}, {"set", 34}, {"spc", 21},   {"sttl", 33},
        {"ttl", 30},  {"uncomm", 35}, {"width", 25}, {"xdef", 18}, {"xref", 17},  {"zmb", 6},
        // The directives of the neighbouring assemblers.
        {"align", 49}, {"direct", 51}, {"fcn", 46}, {"fcs", 47}, {"ifdef", 44}, {"ifndef", 45},
        {"includebin", 50}, {"rzb", 48},
    };
    // Must be an ASSERT: the loop advances the map iterator once per table row, and a table with
    // more rows than the map would take it past the end.
    ASSERT_EQ(directive_table.size(), expected.size());
    auto it = expected.begin();
    for (const OpcodeEntry& row : directive_table) {
        EXPECT_EQ(row.mnemonic, it->first);
        EXPECT_EQ(row.value, it->second) << it->first;
        EXPECT_EQ(row.class_code, CLASS_DIRECTIVE) << it->first;
        EXPECT_EQ(row.cycles, 0) << it->first;
        ++it;
    }
    TestAssembler t(m6809_backend);
    // The table holds the lower-case spelling, so finding the row from mixed case shows that the
    // lookup ignores case.
    const OpcodeEntry* row = find_operation(t.as(), "EnDiF");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->value, handler::endif);
}

TEST(Dispatcher, NumbersWithoutAHandlerAreFatal) {
    // 9 is the one gap between 0 and 51 in the numbering. 52 and 53 lie just past the highest
    // number, and 0xFFFF is the largest value the type can hold.
    for (uint16_t n : {uint16_t{9}, uint16_t{52}, uint16_t{53}, uint16_t{0xFFFF}}) {
        TestAssembler t(m6809_backend);
        try {
            dispatch_directive(t.as(), n);
            // Reached only if the dispatcher returns normally. The fatal error must arrive as an
            // exception, and its text must also have been written to the output, which is checked
            // after the catch.
            ADD_FAILURE() << "no fatal error for " << n;
        } catch (const FatalError& e) {
            EXPECT_STREQ(e.message, msg::pseudo_error);
        }
        EXPECT_EQ(t.out(), "Pseudo error");
    }
}

TEST(Dispatcher, ClearsShowValueWhenAssemblingAndLeavesItWhenSkipping) {
    TestAssembler t(m6809_backend);
    t.set_line(" org 100");
    // Set beforehand so that the clearing can be seen; a flag that was already false would prove
    // nothing.
    t->stmt.show_value = true;
    dispatch_statement(t.as());
    EXPECT_FALSE(t->stmt.show_value);
    EXPECT_EQ(t->emit.location_counter, 100);

    // While skipping, ORG and FAIL are not run and show_value is not touched.
    t->cond.assembling = false;
    // The skipping state is set by hand, with one level open, so the single statements below can
    // be dispatched without an IF line before them.
    t->cond.if_mask = 1;
    t->cond.if_depth = 1;
    t.set_line(" org 200");
    t->stmt.show_value = true;
    dispatch_statement(t.as());
    EXPECT_TRUE(t->stmt.show_value);
    EXPECT_EQ(t->emit.location_counter, 100);
    t.set_line(" fail never");
    dispatch_statement(t.as());
    EXPECT_EQ(t.out(), "");
    EXPECT_EQ(t->diag.error_count, 0);
}

TEST(Org, LabelTakesTheCounterBeforeTheOrgAndTheLinePrintsNoAddress) {
    TestAssembler t(m6809_backend);
    // The label gets 0, the counter before ORG moves it to 256. The first FCB fills 256, the bare
    // ORG reports its error and moves nothing, and the last FCB lands on 257.
    auto lines = assemble_lines(t, "START org 256\n fcb 1\n org\n fcb 2");
    EXPECT_EQ(find_symbol(t.as(), "START")->value, 0);
    EXPECT_FALSE(lines[0].show_value);
    EXPECT_EQ(lines[0].messages, "");  // no phasing error for the label
    EXPECT_EQ(lines[1].line_address, 256);
    EXPECT_TRUE(has_message(lines[2], "ERROR  - Label may NOT be forward referenced"));
    // Without an operand the absolute counter stays where it was.
    EXPECT_EQ(lines[3].line_address, 257);
}

TEST(Org, LeavesASectionWhoseCounterIsKeptForItsNextSelection) {
    TestAssembler t(m6809_backend);
    // Two bytes leave the BSCT counter at 2. ORG then goes to absolute 4096, and the second BSCT
    // resumes at 2, not at 0 or 4097. The relocatable output flag stays set after the ORG.
    auto lines = assemble_lines(t, " bsct\n fcb 1,2\n org 4096\n fcb 3\n bsct\n fcb 4");
    EXPECT_EQ(lines[3].line_address, 4096);
    EXPECT_EQ(lines[5].line_address, 2);
    EXPECT_TRUE(t->sections.relocatable_output);
}

TEST(Equ, GivesTheLabelItsValueAndTheLineItsAddressColumn) {
    TestAssembler t(m6809_backend);
    auto lines = assemble_lines(t, " org 16\nTEN equ 10\nHERE equ\n equ 5\nNEXT fcb 0");
    SymbolEntry* ten = find_symbol(t.as(), "TEN");
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(ten->value, 10);
    // Masking with both bits and expecting one also proves that SYM_REDEFINABLE is clear, which is
    // what separates an EQU symbol from a SET symbol.
    EXPECT_EQ(ten->flags & (SYM_EQUATE | SYM_REDEFINABLE), SYM_EQUATE);
    EXPECT_TRUE(lines[1].show_value);
    EXPECT_EQ(lines[1].line_address, 10);
    EXPECT_EQ(lines[1].messages, "");

    // No operand: the label keeps the location counter, and no phasing error follows.
    EXPECT_EQ(find_symbol(t.as(), "HERE")->value, 16);
    // The whole message text is compared, so a second message on the line, such as a phasing
    // error, would fail here.
    EXPECT_EQ(lines[2].messages,
              "[test.asm      ] ***** 00003 (00000) ERROR  - Illegal Forward Reference\n");
    EXPECT_TRUE(has_message(lines[3], "ERROR  - EQU requires label"));
    EXPECT_EQ(find_symbol(t.as(), "NEXT")->value, 16);
}

TEST(Set, MayBeGivenAgainAndEachLineSetsTheNewValue) {
    TestAssembler t(m6809_backend);
    auto lines = assemble_lines(t, "N set 1\n fcb 0\nN set 2\n set 3");
    SymbolEntry* n = find_symbol(t.as(), "N");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->value, 2);
    // SET marks the symbol with the equate bit and the redefinable bit together; the second SET of
    // N then passes without a message, where a second EQU would be reported.
    EXPECT_EQ(n->flags & (SYM_EQUATE | SYM_REDEFINABLE), SYM_EQUATE | SYM_REDEFINABLE);
    EXPECT_EQ(lines[0].messages + lines[2].messages, "");
    EXPECT_EQ(lines[2].line_address, 2);
    EXPECT_TRUE(has_message(lines[3], "ERROR  - SET requires label"));
}

TEST(Equ, ALabelThatCouldNotBeEnteredOrIsReservedIsLeftAlone) {
    TestAssembler t(m6809_backend);
    auto lines = assemble_lines(t, "9LIVES equ 9\nPSCT equ 5\n_X set 4");
    EXPECT_TRUE(has_message(lines[0], "ERROR  - Illegal Symbol Name"));
    EXPECT_EQ(find_symbol(t.as(), "9LIVES"), nullptr);
    // The section name keeps its value and its reserved meaning.
    SymbolEntry* psct = find_symbol(t.as(), "PSCT");
    ASSERT_NE(psct, nullptr);
    EXPECT_EQ(psct->value, 4);
    // SYM_EQUATE is in the mask but not in the expected value, so the EQU line must have left no
    // mark on the reserved symbol.
    EXPECT_EQ(psct->flags & (SYM_RESERVED | SYM_SECTION_NAME | SYM_EQUATE), SYM_RESERVED | SYM_SECTION_NAME);
    EXPECT_EQ(find_symbol(t.as(), "_X")->value, 4);
}

TEST(Equ, ValuesComeFromPassTwoAndCarryTheirSection) {
    TestAssembler t(m6809_backend);
    // LATER is unknown when pass 1 reads FWD, so the $21 can only come from pass 2. In BSCT, RMB 2
    // puts L at 2 and REL at 3, and REL takes over section 1 from L.
    auto lines = assemble_lines(t, "FWD equ LATER+1\nLATER equ $20\n bsct\n rmb 2\nL fcb 0\nREL equ L+1\n"
                                   "TWICE equ 1\nTWICE equ 2");
    EXPECT_EQ(find_symbol(t.as(), "FWD")->value, 0x21);
    EXPECT_EQ(lines[0].messages + lines[1].messages, "");
    SymbolEntry* rel = find_symbol(t.as(), "REL");
    EXPECT_EQ(rel->value, 3);
    EXPECT_EQ(rel->flags & SECTION_MASK, 1u);
    EXPECT_EQ(lines[5].line_section, 1);
    // A second EQU of one name is a redefinition; the later value is stored.
    EXPECT_EQ(lines[6].messages, "");
    EXPECT_TRUE(has_message(lines[7], "ERROR  - Symbol Redefined"));
    EXPECT_EQ(find_symbol(t.as(), "TWICE")->value, 2);
}

TEST(Equ, ABlockRelativeValueTakesItsBlockAlong) {
    TestAssembler t(m6809_backend);
    // V takes offsets 0 and 1 of the block and W takes offset 2, so OFF is 3. OFF is defined under
    // ASCT, yet it belongs to the block because its operand does. INSIDE is defined within the
    // block but from a plain number, so it has no block.
    assemble_lines(t, "BLK comm 1\nV rmb 2\nINSIDE equ 7\nW rmb 1\n asct\nOFF equ W+1");
    SymbolEntry* blk = find_symbol(t.as(), "BLK");
    SymbolEntry* off = find_symbol(t.as(), "OFF");
    SymbolEntry* inside = find_symbol(t.as(), "INSIDE");
    EXPECT_EQ(off->value, 3);
    EXPECT_EQ(off->flags & (SYM_IN_COMM | SECTION_MASK), SYM_IN_COMM | 1u);
    EXPECT_EQ(off->block, blk);
    EXPECT_EQ(inside->flags & SYM_IN_COMM, 0u);
    EXPECT_EQ(inside->block, nullptr);
    EXPECT_EQ(t->diag.error_count, 0);
}

TEST(Set, TheNewValueMayUseTheOldOne) {
    TestAssembler t(m6809_backend);
    // The SET lines run in source order in pass 2 as well, so an FCB sees the latest value above
    // it: 1+1 gives 02, then 2+1 gives 03.
    auto lines = assemble_lines(t, "N set 1\nN set N+1\n fcb N\nN set N+1\n fcb N");
    EXPECT_EQ(hex_bytes(lines[2].bytes), "02");
    EXPECT_EQ(hex_bytes(lines[4].bytes), "03");
    EXPECT_EQ(t->diag.error_count + t->diag.warning_count, 0);
}

TEST(Rmb, ReservesSpaceAndShowsTheBlockAddress) {
    TestAssembler t(m6809_backend);
    // The RMB line shows where its space begins, 256, and the next byte follows at 260. The RMB
    // without an operand reserves nothing, so the last byte is at 261.
    auto lines = assemble_lines(t, " org 256\nBUF rmb 4\n fcb 1\n rmb\n fcb 2");
    EXPECT_TRUE(lines[1].show_value);
    EXPECT_EQ(lines[1].line_address, 256);
    EXPECT_EQ(find_symbol(t.as(), "BUF")->value, 256);
    EXPECT_EQ(lines[2].line_address, 260);
    EXPECT_TRUE(has_message(lines[3], "ERROR  - Undefined Operand during Pass One"));
    EXPECT_EQ(lines[4].line_address, 261);
}

TEST(Rmb, ANegativeOperandMovesTheCounterBack) {
    TestAssembler t(m6809_backend);
    // $100 minus 2 is $FE. Both passes must move back alike, or L would show a phasing error.
    auto lines = assemble_lines(t, " org $100\n rmb -2\nL fcb 1");
    EXPECT_EQ(find_symbol(t.as(), "L")->value, 0xFE);
    EXPECT_EQ(lines[2].messages, "");
}

// RMB and ORG end the code record, even when ORG continues at the same address.
TEST(CoreDirectives, RecordsBreakAtRmbAndOrgAndEndGivesTheTransferAddress) {
    const std::string source = " org $100\n fcb 1,2\n rmb 4\n fcb 3\n org $107\n fcb 4\n end $1234\n fcb 5\n";
    RunResult r = run_assembler_in_memory(m6809_backend, {"t.asm"}, {{"t.asm", source}});
    EXPECT_EQ(r.status, 0);
    // Bytes 1 and 2 sit at $100, RMB skips $102 to $105, and 3 sits at $106. The 4 at $107 would
    // be contiguous with it, but gets its own record because of the ORG. The S9 record carries the
    // END operand $1234, and the 5 after END appears nowhere.
    EXPECT_EQ(r.files["t.s19"],
              "S10501000102F6\n"
              "S104010603F1\n"
              "S104010704EF\n"
              "S9031234B6\n");
}

TEST(End, StopsThePassAndRecordsTheStartAddress) {
    TestAssembler t(m6809_backend);
    auto lines = assemble_lines(t, " fcb 1\n end 4660\n fcb 2\nLATE equ 1");
    // The END line itself still yields a result; nothing after it is read. LATE is missing from
    // the symbol table because pass 1 stops there too.
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_TRUE(t->input.end_seen);
    EXPECT_TRUE(t->directives.start_given);
    EXPECT_EQ(t->directives.start_address, 4660);
    EXPECT_EQ(find_symbol(t.as(), "LATE"), nullptr);
}

TEST(End, WithoutOperandKeepsTheStartFields) {
    TestAssembler t(m6809_backend);
    assemble_lines(t, " fcb 1\n end");
    EXPECT_FALSE(t->directives.start_given);
    EXPECT_EQ(t->directives.start_address, 0);
    TestAssembler u(m6809_backend);
    // Non-default values are planted first, to tell "left alone" from "reset to zero", which the
    // fresh assembler above cannot show. The comment after END must not be taken for an operand
    // either.
    u->directives.start_address = 7;
    u->directives.start_given = true;
    u.set_line(" end   ; no address");
    dispatch_statement(u.as());
    EXPECT_EQ(u->directives.start_address, 7);
    EXPECT_TRUE(u->input.end_seen);
}

TEST(Fail, ReportsItsOperandTextWithTheComment) {
    TestAssembler t(m6809_backend);
    auto lines = assemble_lines(t, " fail Table too big ; see above\n fail");
    // The operand is taken as raw text, so the semicolon does not cut it short. With no operand
    // the message is still given, with nothing after the dash.
    EXPECT_EQ(lines[0].messages,
              "[test.asm      ] ***** 00001 (00000) ERROR  - Table too big ; see above\n");
    EXPECT_EQ(lines[1].messages, "[test.asm      ] ***** 00002 (00001) ERROR  - \n");
    // The count is one per FAIL line, although the source is read in two passes.
    EXPECT_EQ(t->diag.error_count, 2);
}

}  // namespace

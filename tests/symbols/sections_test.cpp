// Sections with their own counters, COMM and UNCOMM blocks, XREF, XDEF, NAME and IDNT, driven
// statement by statement through their handlers.
#include <gtest/gtest.h>

#include <functional>

#include "targets/m6809/m6809.h"
#include "tests/support/bare_backend.h"
#include "tests/support/harness.h"
#include "tests/support/ro_decoder.h"

namespace {

// Drives directive handlers one statement at a time, without a source file or the line loop.
// Googletest builds a new fixture for each test, so symbols, counters and line numbers do not
// carry over between tests, while within one test they add up from statement to statement.
struct SectionFixture : ::testing::Test {
    TestAssembler t{bare_backend, 1};

    // One statement as the line loop runs it: fields, label definition, then the handler.
    void statement(std::string_view line, const std::function<void()>& handler = {}) {
        ++t->input.line_number;
        t.set_line(line);
        // Section and address are noted before the handler runs, so they describe the state the
        // statement starts in. A handler that switches sections has to rewrite them itself, which
        // the tests check through line_section and line_address.
        t->stmt.line_section = t->sections.current_section;
        t->stmt.line_address = t->emit.location_counter;
        t->stmt.operand_cursor = t->stmt.operand_text;
        const SectionState& sec = t->sections;
        if (t->stmt.label_field[0]) {
            // The label takes the section and counter in force before the directive acts. Inside a
            // block it also gets the block's kind and, once define_symbol has accepted it, a
            // pointer to the block's symbol.
            uint32_t flags = (sec.current_section & SECTION_MASK) | SYM_DEFINED;
            if (sec.in_block) flags |= sec.block_is_uncomm ? SYM_IN_UNCOMM : SYM_IN_COMM;
            if (define_symbol(t.as(), t->stmt.label_field, t->emit.location_counter, flags,
                              t->input.line_number) &&
                sec.in_block)
                find_symbol(t.as(), t->stmt.label_field)->block = sec.current_block;
        }
        // Without a handler only the label is defined and the counter stays put, so a test follows
        // "A RMB 2" with bytes(2) to reserve the space.
        if (handler) handler();
    }
    void comm(std::string_view line) { statement(line, [&] { directive_comm(t.as(), false); }); }
    void uncomm(std::string_view line) { statement(line, [&] { directive_comm(t.as(), true); }); }
    // The section comes from n, not from the text of the line, so the two must be kept in
    // agreement.
    void select(std::string_view line, int n) { statement(line, [&] { directive_select_section(t.as(), n); }); }
    void bytes(int n) {
        for (int i = 0; i < n; ++i) emit_byte(t.as(), 0);
    }
    // Ends pass 1 as the program run does and starts pass 2.
    void start_pass_two() {
        // Leaving the open section or block while still in pass 1 stores its counter. A block left
        // open at 6 bytes would otherwise enter pass 2 without that length in its symbol.
        select_section(t.as(), 0, nullptr);
        t->run.pass = 2;
        reset_for_pass(t.as());
        t->sections.section_counters.fill(0);
        // Messages of pass 2 then count their lines from 1 again, however many statements pass 1
        // ran.
        t->input.line_number = 0;
    }
    SymbolEntry& sym(const char* name) {
        SymbolEntry* s = find_symbol(t.as(), name);
        EXPECT_NE(s, nullptr) << name;
        // EXPECT_NE records a failure but does not stop the test, so a missing name needs some
        // entry to refer to. It is static because the reference outlives the call.
        static SymbolEntry none;
        return s ? *s : none;
    }
};

}  // namespace

// Leaving a section saves the location counter in its slot and entering one loads it. PSCT is left
// at 5, DSCT runs from 0 to 3, and PSCT then resumes at 5.
TEST_F(SectionFixture, EachSectionKeepsItsOwnCounter) {
    select(" PSCT", 4);
    bytes(5);
    select(" DSCT", 3);
    bytes(3);
    select(" PSCT", 4);
    EXPECT_EQ(t->emit.location_counter, 5);
    // statement() had noted address 3 in section 3, where DSCT stood, so 5 and 4 show that the
    // handler replaced both.
    EXPECT_EQ(t->stmt.line_address, 5);
    EXPECT_EQ(t->stmt.line_section, 4);
    EXPECT_EQ(t->sections.section_counters[3], 3);
    bytes(1);
    // ORG's switch to the absolute section, then back to PSCT.
    select_section(t.as(), 0, nullptr);
    EXPECT_EQ(t->sections.current_section, 0);
    // Moves only the live counter, as an ORG operand would. The slot of section 0 receives 0x100
    // when PSCT is selected next, which the return to ASCT confirms.
    t->emit.location_counter = 0x100;
    select(" PSCT", 4);
    EXPECT_EQ(t->emit.location_counter, 6);
    select(" ASCT", 0);
    EXPECT_EQ(t->emit.location_counter, 0x100);
}

TEST_F(SectionFixture, SectionOperand) {
    // A null message marks an accepted operand. Section names count as numbers in expressions, so
    // PSCT+1 is 4 + 1 = 5. Values out of range are refused and not cut to four bits, which would
    // have turned 300 into section 12.
    struct Case {
        const char* line;
        int section;
        const char* message;
    } cases[] = {
        {" SECTION 4", 4, nullptr},
        {" SECTION 15", 15, nullptr},
        {" SECTION 0", 0, nullptr},
        {" SECTION DSCT", 3, nullptr},
        {" SECTION PSCT+1", 5, nullptr},
        {" SECTION -1", 7, "ERROR  - Section number must be 0 to 15"},
        {" SECTION 16", 7, "ERROR  - Section number must be 0 to 15"},
        {" SECTION 300", 7, "ERROR  - Section number must be 0 to 15"},
        {" SECTION", 7, "ERROR  - Instruction requires Operand"},
    };
    t->run.pass = 2;
    for (const Case& c : cases) {
        // Each row starts in section 7, which no accepted row selects, so staying there means the
        // operand was refused. The counter is set afterwards because selecting the section loads
        // its stored value.
        select_section(t.as(), 7, nullptr);
        t->emit.location_counter = 0x77;
        std::array<int32_t, SECTION_COUNT> before = t->sections.section_counters;
        t->sections.relocatable_output = false;
        int errors = t->diag.error_count;
        statement(c.line, [&] { directive_section(t.as()); });
        // The output becomes relocatable even when the operand is refused.
        EXPECT_TRUE(t->sections.relocatable_output) << c.line;
        EXPECT_EQ(t->sections.current_section, c.section) << c.line;
        if (c.message) {
            // t.out() gathers the text of every row so far, and three rows share one message, so
            // the error count is what ties a report to this row.
            EXPECT_EQ(t->diag.error_count, errors + 1) << c.line;
            EXPECT_NE(t.out().find(c.message), std::string::npos) << c.line;
            EXPECT_EQ(t->sections.section_counters, before) << c.line;
            EXPECT_EQ(t->emit.location_counter, 0x77) << c.line;
        } else {
            EXPECT_EQ(t->diag.error_count, errors) << c.line;
            EXPECT_EQ(t->sections.section_counters[7], 0x77) << c.line;
        }
    }
}

TEST_F(SectionFixture, DirectivesThatMakeTheOutputRelocatable) {
    // Rows share one assembler and only the relocatable flag is cleared between them, so XDEF U
    // meets the U that the UNCOMM row entered.
    struct Case {
        const char* line;
        std::function<void(Assembler&)> handler;
        bool relocatable;
    } cases[] = {
        {" ASCT", [](Assembler& as) { directive_select_section(as, 0); }, true},
        {" BSCT", [](Assembler& as) { directive_select_section(as, 1); }, true},
        {" SECTION 5", directive_section, true},
        {"B COMM 3", [](Assembler& as) { directive_comm(as, false); }, true},
        {"U UNCOMM 3", [](Assembler& as) { directive_comm(as, true); }, true},
        {" XREF X", directive_xref, true},
        {" XDEF U", directive_xdef, true},
        {" IDNT hello", directive_idnt, true},
        {" NAME mod", directive_name, false},
    };
    for (const Case& c : cases) {
        t->sections.relocatable_output = false;
        statement(c.line, [&] { c.handler(t.as()); });
        EXPECT_EQ(t->sections.relocatable_output, c.relocatable) << c.line;
    }
}

TEST_F(SectionFixture, CommBlockGrowsAndContinues) {
    select(" PSCT", 4);
    // Gives PSCT a counter of 2, so that the block's start at 0 and the later return to 2 can be
    // told apart.
    bytes(2);
    comm("BUF COMM 3");
    EXPECT_TRUE(t->sections.in_block);
    EXPECT_FALSE(t->sections.block_is_uncomm);
    EXPECT_EQ(t->sections.current_section, 3);
    EXPECT_EQ(t->emit.location_counter, 0);
    EXPECT_EQ(t->stmt.line_section, 3);
    statement("A RMB 2");
    bytes(2);
    statement("B RMB 4");
    bytes(4);
    select(" PSCT", 4);
    EXPECT_EQ(t->emit.location_counter, 2);
    EXPECT_FALSE(t->sections.in_block);
    // Closing the block stores its length in the value of its symbol: 2 bytes after A and 4 after
    // B make 6. A and B keep offsets within the block, 0 and 2.
    EXPECT_EQ(sym("BUF").value, 6);
    EXPECT_EQ(sym("BUF").flags & ~SYM_DEFINED, 0x503u);
    EXPECT_EQ(sym("A").value, 0);
    EXPECT_EQ(sym("B").value, 2);
    EXPECT_EQ(sym("B").flags, SYM_IN_COMM | SYM_DEFINED | 3);
    // Compares addresses, so a symbol's entry must stay where it is while further names are
    // entered.
    EXPECT_EQ(sym("B").block, &sym("BUF"));

    // Naming a known block again continues at its stored length, here 6, and the handler corrects
    // the line's address to match.
    comm("BUF COMM 3");
    EXPECT_EQ(t->emit.location_counter, 6);
    EXPECT_EQ(t->stmt.line_address, 6);
    bytes(1);
    // Another section number leaves everything as it was.
    t->run.pass = 2;
    comm("BUF COMM 2");
    EXPECT_NE(t.out().find("ERROR  - Section cannot be redefined"), std::string::npos) << t.out();
    EXPECT_TRUE(t->sections.in_block);
    EXPECT_EQ(t->emit.location_counter, 7);
    EXPECT_EQ(sym("BUF").flags & SECTION_MASK, 3u);
}

TEST_F(SectionFixture, BlocksStartAgainInPassTwo) {
    comm("BUF COMM 3");
    bytes(4);
    select(" PSCT", 4);
    comm("BUF COMM 3");
    bytes(2);
    start_pass_two();
    EXPECT_EQ(sym("BUF").value, 6);  // the length pass 1 reached, for the object header
    comm("BUF COMM 3");
    EXPECT_EQ(t->emit.location_counter, 0);
    // This mark separates the first opening in pass 2, which starts at 0 despite the stored 6,
    // from later ones, which continue. After 4 bytes the next opening therefore resumes at 4.
    EXPECT_TRUE(sym("BUF").flags & SYM_BLOCK_RESTARTED);
    bytes(4);
    select(" PSCT", 4);
    comm("BUF COMM 3");
    EXPECT_EQ(t->emit.location_counter, 4);
    EXPECT_EQ(t.out(), "");
}

TEST_F(SectionFixture, UncommBlock) {
    select(" PSCT", 4);
    uncomm("U UNCOMM 18");
    EXPECT_TRUE(t->sections.block_is_uncomm);
    // The operand is cut to its low four bits: 18 is 16 + 2, giving section 2. SECTION, by
    // contrast, refuses 16 and above.
    EXPECT_EQ(t->sections.current_section, 2);
    EXPECT_EQ(sym("U").flags & ~SYM_DEFINED, 0x100102u);
    statement("X RMB 1");
    bytes(1);
    EXPECT_EQ(sym("X").flags, SYM_IN_UNCOMM | SYM_DEFINED | 2);
    EXPECT_EQ(sym("X").block, &sym("U"));
    select(" DSCT", 3);
    EXPECT_FALSE(t->sections.block_is_uncomm);
    EXPECT_FALSE(t->sections.in_block);
    EXPECT_EQ(sym("U").value, 1);
}

TEST_F(SectionFixture, CommErrors) {
    t->run.pass = 2;
    struct Case {
        const char* line;
        bool uncomm;
        const char* message;
    } cases[] = {
        {" COMM 3", false, "ERROR  - COMM must have a Label\n"},
        {" UNCOMM 3", true, "ERROR  - UNCOMM must have a Label\n"},
        {"BLK COMM", false, "ERROR  - Illegal Section request\n"},
        {"BLK UNCOMM", true, "ERROR  - Illegal Section request\n"},
    };
    select(" PSCT", 4);
    for (const Case& c : cases) {
        // Only the text added by this row is searched, so a message from an earlier row cannot
        // satisfy it.
        std::string before = t.out();
        statement(c.line, [&] { directive_comm(t.as(), c.uncomm); });
        EXPECT_EQ(t.out().substr(before.size()).find(c.message) != std::string::npos, true) << c.line << t.out();
        EXPECT_FALSE(t->sections.in_block) << c.line;
        EXPECT_EQ(t->sections.current_section, 4) << c.line;
        EXPECT_TRUE(t->sections.relocatable_output);
    }
}

TEST_F(SectionFixture, XrefDeclaresExternals) {
    // A section prefix covers just the name behind it: DPVAR ends in section digit 1, while EXTFN
    // after the comma falls back to 0.
    statement(" XREF 1:DPVAR,EXTFN", [&] { directive_xref(t.as()); });
    EXPECT_EQ(sym("DPVAR").flags, 0x51u);
    EXPECT_EQ(sym("EXTFN").flags, 0x50u);
    EXPECT_EQ(sym("EXTFN").value, 0);
    EXPECT_EQ(*t->stmt.operand_cursor, '\0');
    statement(" XREF BSCT:FAST", [&] { directive_xref(t.as()); });
    EXPECT_EQ(sym("FAST").flags, 0x51u);

    for (int pass = 1; pass <= 2; ++pass) {
        if (pass == 2) start_pass_two();
        // The name missing after "1:" is an error, yet the list goes on and LATER is still
        // declared, without the prefix. XDEF drops the rest of its list instead.
        statement(" XREF 1:,LATER", [&] { directive_xref(t.as()); });
        statement(" XREF 5", [&] { directive_xref(t.as()); });
    }
    EXPECT_EQ(sym("LATER").flags, 0xD0u);
    // The whole output is compared, which shows that pass 1 reported nothing for the same two
    // statements.
    EXPECT_EQ(t.out(),
              "[test.asm      ] ***** 00001 (00000) ERROR  - XREF Requires label\n"
              "[test.asm      ] ***** 00002 (00001) ERROR  - XREF Requires Label\n");
}

TEST_F(SectionFixture, XdefMarksPublics) {
    statement("LOOP RMB 1");
    statement("DONE RMB 1");
    t->run.pass = 2;
    statement(" XDEF LOOP,DONE comment", [&] { directive_xdef(t.as()); });
    EXPECT_TRUE(sym("LOOP").flags & SYM_PUBLIC);
    EXPECT_TRUE(sym("DONE").flags & SYM_PUBLIC);
    EXPECT_EQ(std::string_view(t->stmt.operand_cursor), "comment");
    EXPECT_EQ(t.out(), "");

    statement(" XDEF PSCT", [&] { directive_xdef(t.as()); });
    EXPECT_NE(t.out().find("ERROR  - Reserved Word\n"), std::string::npos) << t.out();
    EXPECT_FALSE(sym("PSCT").flags & SYM_PUBLIC);
    // A name not yet known is entered by the operand and made public.
    statement(" XDEF NEWNAME", [&] { directive_xdef(t.as()); });
    // The flags equal the public mark alone, so exporting a name does not count as defining it.
    EXPECT_EQ(sym("NEWNAME").flags, SYM_PUBLIC);
    EXPECT_NE(t.out().find("ERROR  - Symbol Undefined on pass 2\n"), std::string::npos) << t.out();
    statement("OTHER RMB 1");
    // After a bad item the rest of the operand is dropped.
    statement(" XDEF 1,OTHER", [&] { directive_xdef(t.as()); });
    EXPECT_NE(t.out().find("ERROR  - XDEF Requires Label\n"), std::string::npos) << t.out();
    EXPECT_FALSE(sym("OTHER").flags & SYM_PUBLIC);
    // One error each for the reserved word, the undefined NEWNAME and the number in place of a
    // label.
    EXPECT_EQ(t->diag.error_count, 3);
}

TEST_F(SectionFixture, FirstNameNamesTheModule) {
    statement(" NAME first second", [&] { directive_name(t.as()); });
    // NAME takes one word and leaves the cursor on the blank after it. A later NAM still consumes
    // its operand but does not replace the first name.
    EXPECT_EQ(std::string_view(t->stmt.operand_cursor), " second");
    statement(" NAM other", [&] { directive_name(t.as()); });
    EXPECT_EQ(*t->stmt.operand_cursor, '\0');
    t->run.pass = 2;
    statement(" NAME", [&] { directive_name(t.as()); });
    EXPECT_NE(t.out().find("ERROR  - Instruction Requires Operand\n"), std::string::npos) << t.out();
    EXPECT_EQ(t->sections.module_name, "first");
}

TEST_F(SectionFixture, EachIdntWritesItsRecord) {
    std::string object;
    start_pass_two();
    t->emit.object_file = std::make_unique<StringSink>(object);
    statement(" IDNT version 1.2  (test)", [&] { directive_idnt(t.as()); });
    statement(" IDNT second", [&] { directive_idnt(t.as()); });
    statement(" IDNT", [&] { directive_idnt(t.as()); });
    EXPECT_NE(t.out().find("ERROR  - Instruction Requires Operand\n"), std::string::npos) << t.out();
    // The sink has to be flushed before the records can be read from the string.
    t->emit.object_file->flush();
    RoDecoded d = decode_ro(object);
    EXPECT_TRUE(d.ok);
    // IDNT keeps its operand whole, inner double blank included. The statement without an operand
    // adds no record and leaves ident_text at "second".
    EXPECT_EQ(d.text, "ident \"version 1.2  (test)\"\nident \"second\"\n");
    EXPECT_EQ(t->sections.ident_text, "second");
}

// Reopening a block from another section or from inside another block keeps its section.
TEST_F(SectionFixture, BlocksReopenedFromElsewhereKeepTheirSection) {
    for (int pass = 1; pass <= 2; ++pass) {
        if (pass == 2) start_pass_two();
        select(" PSCT", 4);
        uncomm("U UNCOMM 2");
        bytes(1);
        // Opening C from inside U must first store U's length of 1. The later reopenings, at 1 for
        // U and 2 for C, depend on each block having been saved this way.
        comm("C COMM 1");
        bytes(2);
        select(" DSCT", 3);
        uncomm("U UNCOMM 2");
        EXPECT_EQ(t->emit.location_counter, 1);
        comm("C COMM 1");
        EXPECT_EQ(t->emit.location_counter, 2);
        uncomm("U UNCOMM 2");
        EXPECT_EQ(t->sections.current_section, 2);
    }
    // The mask drops bits 4 to 7. The lowest digit is still the section each block was first
    // given, 2 for U and 1 for C, although both were reopened from elsewhere.
    EXPECT_EQ(sym("U").flags & 0xFFFFFF0Fu, 0x102102u);
    EXPECT_EQ(sym("C").flags & 0xFFFFFF0Fu, 0x2501u);
    EXPECT_EQ(t.out(), "");
}

// Whole runs: the object format follows pass 1, and the register names of the CPU are reserved.
TEST(SectionRun, OneLinkageDirectiveMakesTheWholeModuleRelocatable) {
    RunResult plain = run_assembler_in_memory(m6809_backend, {"m.asm"}, {{"m.asm", " FCB 1\n END\n"}});
    EXPECT_TRUE(plain.files.count("m.s19"));
    EXPECT_FALSE(plain.files.count("m.ro"));

    // IDNT and XREF come after code has been assembled, yet that first byte also lands in the .ro
    // file, because pass 1 has seen the whole source before pass 2 writes.
    RunResult late = run_assembler_in_memory(m6809_backend, {"m.asm"},
                                             {{"m.asm", " FCB 1\n IDNT v1\n FCB 2\n XREF EXTNAME\n END\n"}});
    EXPECT_EQ(late.status, 0) << late.out;
    EXPECT_FALSE(late.files.count("m.s19"));
    RoDecoded d = decode_ro(late.files["m.ro"]);
    EXPECT_TRUE(d.ok) << d.text;
    // The pending byte is written before the identification record.
    EXPECT_EQ(d.text.substr(d.text.find("section")),
              "section 00 length 00000002\nexternal #0000 \"EXTNAME\" flags 00000050\n"
              "code section 00 at 00000000: 01\ntags at 00000000: 00\nident \"v1\"\n"
              "code section 00 at 00000001: 02\ntags at 00000001: 00\nident \"CPU VORK6809\"\nend\n");
}

TEST(SectionRun, XdefOfARegisterNameIsAReservedWord) {
    // Reserved names are matched by case: A is refused, while Pc passes as an ordinary name. It
    // then causes the second error as an undefined public symbol.
    RunResult r = run_assembler_in_memory(m6809_backend, {"m.asm"}, {{"m.asm", " XDEF A\n XDEF Pc\n END\n"}});
    EXPECT_NE(r.out.find("***** 00001 (00000) ERROR  - Reserved Word\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("00002 (00001) ERROR  - Reserved Word"), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 2);  // and Pc is public but never defined
}

TEST(SectionRun, OrgLeavesABlockForTheAbsoluteSection) {
    RunResult r = run_assembler_in_memory(
        m6809_backend, {"m.asm"},
        {{"m.asm", "BUF COMM 3\n FCB 1\n ORG $100\n FCB 2\nBUF COMM 3\n FCB 3\n PSCT\n FCB 4\n END\n"}});
    EXPECT_EQ(r.status, 0) << r.out;
    RoDecoded d = decode_ro(r.files["m.ro"]);
    EXPECT_TRUE(d.ok) << d.text;
    // Section 0 has length 0x101 because ORG puts its one byte at 0x100. BUF resumes at offset 1
    // after the ORG, so its two bytes make length 2, listed under the block and not as a length of
    // section 3.
    EXPECT_EQ(d.text.substr(d.text.find("section")),
              "section 00 length 00000101\nsection 04 length 00000001\n"
              "comm block #0000 \"BUF\" length 00000002 flags 00000543\n"
              "code section 03 at 00000000: 01\ntags at 00000000: 00\n"
              "code section 00 at 00000100: 02\ntags at 00000100: 00\n"
              "code section 03 at 00000001: 03\ntags at 00000001: 00\n"
              "code section 04 at 00000000: 04\ntags at 00000000: 00\nident \"CPU VORK6809\"\nend\n");
}

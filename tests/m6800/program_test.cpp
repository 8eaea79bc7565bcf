// The 6800 back-end in whole programs: bytes read back from the object file, cycle figures and
// operation fields in the -c listing, forward references and out-of-range branches over both
// passes, relocatable operands, and the example program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "targets/m6800/m6800.h"
#include "tests/support/program_fixture.h"
#include "tests/support/ro_decoder.h"

namespace {

Assembly assemble_6800(const std::string& source, const std::vector<std::string>& options = {}) {
    return assemble_with(m6800_backend, "vork6800", source, options);
}

// The cycle column of a listed statement line: "[nn ]".
int listed_cycles(const std::string& line) {
    const std::size_t at = line.find('[');
    if (at == std::string::npos || at + 4 >= line.size() || line[at + 4] != ']') return -1;
    return std::atoi(line.substr(at + 1, 2).c_str());
}

TEST(M6800Program, StatementsInTheObjectAndTheCycleColumn) {
    Assembly p = assemble_6800(
        " ORG $1000\n"
        " LDAA #$41\n"    // 2
        " ADD A #1\n"     // 3
        " ADD B 5,X\n"    // 4
        " STA B $1234\n"  // 5
        " NEG A\n"        // 6
        " CLR 5,X\n"      // 7
        " CLR $10\n"      // 8
        " JSR $0040\n"    // 9
        " JSR 0,X\n"      // 10
        " JSR $1234\n"    // 11
        " LDAA 5,Y\n"     // 12
        " ADD 5\n"        // 13
        " LDAA #-128\n"   // 14
        " BRA *\n"        // 15
        " END\n",
        {"-c", "--opt", "strict"});
    EXPECT_EQ(p.bytes_at(0x1000),
              "86 41 8B 01 EB 05 F7 12 34 40 6F 05 7F 00 10 BD 00 40 AD 00 BD 12 34 A6 05 00 00 05 86 80 20 FE");
    EXPECT_EQ(p.error_texts(), "Indexed Instruction syntax;Unrecognized Opcode;");
    EXPECT_EQ(p.warning_texts(), "Value Truncated;");
    const std::pair<int, int> cycles[] = {{2, 2}, {3, 2}, {4, 5}, {5, 5}, {6, 2}, {7, 7},
                                          {8, 6}, {9, 9}, {10, 8}, {11, 9}, {15, 4}};
    for (const auto& [line, figure] : cycles) EXPECT_EQ(listed_cycles(p.line(line)), figure) << p.line(line);
}

// OPT z01 makes the 6801 rows usable from its line on.
TEST(M6800Program, OptZ01EnablesThe6801Additions) {
    Assembly p = assemble_6800(
        " OPT z01\n"
        " ORG $1000\n"
        " LDD #$1234\n"
        " STD $40\n"
        " ADDD 5,X\n"
        " SUBD $1234\n"
        " MUL\n"
        " ABX\n"
        " PSHX\n"
        " PULX\n"
        " LSRD\n"
        " END\n",
        {"-c"});
    EXPECT_EQ(p.error_texts(), "");
    EXPECT_EQ(p.bytes_at(0x1000), "CC 12 34 DD 40 E3 05 B3 12 34 3D 3A 3C 38 04");
    EXPECT_EQ(listed_cycles(p.line(5)), 6);  // ADDD n,X on the 6801
}

// The instructions the two CPUs share are listed with the 6800's cycles, and after OPT z01 with
// the 6801's.
TEST(M6800Program, OptZ01ListsThe6801Cycles) {
    const std::string body = " ORG $1000\nX1 BSR X1\n PSHA\n JSR $1234\n LDAA 5,X\n CPX #1\n END\n";
    Assembly m6800 = assemble_6800(body, {"-c"});
    Assembly m6801 = assemble_6800(" OPT z01\n" + body, {"-c"});
    const int expected_6800[] = {8, 4, 9, 5, 3}, expected_6801[] = {6, 3, 6, 4, 4};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(listed_cycles(m6800.line(2 + i)), expected_6800[i]) << m6800.line(2 + i);
        EXPECT_EQ(listed_cycles(m6801.line(3 + i)), expected_6801[i]) << m6801.line(3 + i);
    }
}

// The accumulator word is listed with the operation; what follows is the operand.
TEST(M6800Program, ListingShowsTheAccumulatorWithTheOperation) {
    Assembly p = assemble_6800(" ORG $1000\n ADD B 5,X add to B\n CLR a too\n END\n");
    const std::string add = p.line(2), clr = p.line(3);
    const std::size_t operation = add.find("ADD B");
    ASSERT_NE(operation, std::string::npos) << add;
    const std::size_t operand = add.find("5,X");
    ASSERT_NE(operand, std::string::npos) << add;
    EXPECT_GT(add.find("add to B"), operand + 3) << add;
    EXPECT_EQ(clr.find("CLR a"), operation) << clr;
    // CLR a reads nothing of its operand: "too" stands in the comment column, not at the operand.
    EXPECT_GT(clr.find("too"), operand) << clr;
}

// Names defined further down take the extended form in both passes, so no label moves.
TEST(M6800Program, ForwardReferencesTakeTheExtendedForm) {
    Assembly p = assemble_6800(
        " ORG $1000\n"
        "EARLY EQU $40\n"
        "L1 LDAA LATER\n"   // B6 00 40
        "L2 STAA LATER\n"   // B7 00 40
        "L3 JSR LATER\n"    // BD 00 40
        "L4 LDX LATER\n"    // FE 00 40
        "L5 LDAA EARLY\n"   // 96 40
        "L6 CLR LATER,X\n"  // 6F 40
        "L7 LDAA #LATER\n"  // 86 40
        "L8 NOP\n"
        "LATER EQU $40\n"
        " END\n");
    EXPECT_EQ(p.error_texts(), "");
    EXPECT_EQ(p.bytes_at(0x1000), "B6 00 40 B7 00 40 BD 00 40 FE 00 40 96 40 6F 40 86 40 01");
}

// A branch 200 bytes ahead: pass 1 does no range test, pass 2 reports it and branches to
// itself; both passes give two bytes, so the labels after it stay put.
TEST(M6800Program, BranchOutOfRangeOnlyInPassTwo) {
    Assembly p = assemble_6800(
        " ORG $1000\n"
        "B1 BRA FAR\n"
        " RMB 198\n"
        "FAR NOP\n"
        "B2 BSR *-126\n"  // -128 from the end of the instruction: in range
        "B3 BSR *-127\n"
        "AFTER NOP\n"
        " END\n");
    EXPECT_EQ(p.error_texts(), "Branch out of Range;Branch out of Range;");
    EXPECT_EQ(p.bytes_at(0x1000), "20 FE");
    EXPECT_EQ(p.bytes_at(0x10C8), "01 8D 80 8D FE 01");
}

// In a relocatable module a page-0 address in ASCT or BSCT takes the direct form (relocated as
// a byte in BSCT), one in any other section the extended form; a branch to an external is left
// to the linker as a PC-relative byte.
TEST(M6800Program, RelocatableOperands) {
    Assembly p = assemble_6800(
        " XREF EXT\n"
        " BSCT\n"
        "BV RMB 2\n"
        " DSCT\n"
        "DV RMB 2\n"
        " PSCT\n"
        "START LDAA BV\n"  // 96 00, BSCT byte
        " LDAA DV\n"       // B6 00 00, DSCT word
        " LDAA $20\n"      // 96 20, absolute
        " STAA START\n"    // B7 00 00, PSCT word
        " BRA EXT\n"       // 20, byte branch reference
        " BSR HERE\n"      // 8D 03, a displacement within the section
        " JSR EXT\n"       // BD, word reference
        "HERE RTS\n"
        " END\n");
    EXPECT_EQ(p.error_texts(), "");
    ASSERT_NE(p.run.files.count("prog.ro"), 0u);
    RoDecoded ro = decode_ro(p.run.files["prog.ro"]);
    EXPECT_TRUE(ro.ok) << ro.text;
    EXPECT_EQ(ro.text,
              "module \"VORK6800\"\n"
              "date \"Sun Jan 04 17:45:21 2004\"\n"
              "section 01 length 00000002\n"
              "section 03 length 00000002\n"
              "section 04 length 00000012\n"
              "external #0000 \"EXT\" flags 00000050\n"
              "code section 04 at 00000000: 96 00 B6 00 00 96 20 B7 00 00 20\n"
              "tags at 00000000: 00 11 00 23 00 00 00 00 24 00 00\n"
              "byte branch external #0000 section 04 at 0000000B addend 00\n"
              "code section 04 at 0000000C: 8D 03 BD\n"
              "tags at 0000000C: 00 00 00\n"
              "word external #0000 section 04 at 0000000F addend 0000\n"
              "code section 04 at 00000011: 39\n"
              "tags at 00000011: 00\n"
              "ident \"CPU VORK6800\"\n"
              "end\n");
}

// Every row with every operand form, its value defined before the statement or after it:
// whatever the form chosen, and whether or not the row accepts it, no label moves between
// the passes.
TEST(M6800Program, OperandsDefinedEarlierOrLaterNeverMoveLabels) {
    // '@' stands for the name: E<i> is defined before the statements, F<i> after them.
    const char* const forms[] = {"@", "#@", "@,X", "A @", "B #@", "A @,X", "@ #c", "@+1", "X+@", ",X", ""};
    const char* const values[] = {"0", "5", "-1", "127", "255", "256", "$1234", "$FFFF"};
    constexpr int value_count = static_cast<int>(std::size(values));
    std::vector<OpcodeEntry> rows(m6800_backend.primary_table.begin(), m6800_backend.primary_table.end());
    rows.insert(rows.end(), m6800_backend.secondary_table.begin(), m6800_backend.secondary_table.end());
    for (const OpcodeEntry& row : rows) {
        std::string source = " OPT z01\n ORG $1000\n";
        for (int i = 0; i < value_count; ++i) source += "E" + std::to_string(i) + " EQU " + values[i] + "\n";
        int n = 0;
        for (const char* form : forms) {
            for (int i = 0; i < value_count; ++i) {
                for (const char* name : {"E", "F"}) {
                    std::string operand = form;
                    if (std::size_t at = operand.find('@'); at != std::string::npos)
                        operand.replace(at, 1, name + std::to_string(i));
                    source += "L" + std::to_string(n++) + " " + std::string(row.mnemonic) + " " + operand + "\n";
                }
            }
        }
        for (int i = 0; i < value_count; ++i) source += "F" + std::to_string(i) + " EQU " + values[i] + "\n";
        source += " END\n";
        SCOPED_TRACE(row.mnemonic);
        Assembly p = assemble_6800(source);
        EXPECT_EQ(p.error_texts().find("Phasing Error"), std::string::npos) << p.error_texts();
        EXPECT_GT(p.run.files["prog.s19"].size(), 0u);
    }
}

TEST(M6800Program, ExampleProgramAssemblesCleanly) {
    std::ifstream in(std::string(VORK_SOURCE_DIR) + "/examples/6800/hex_and_bcd.asm");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    Assembly p = assemble_6800(text.str(), {"-c", "-s"});
    EXPECT_EQ(p.run.status, 0) << p.error_texts();
    EXPECT_EQ(p.error_texts(), "");
    EXPECT_EQ(p.warning_texts(), "");
    EXPECT_FALSE(p.image.empty());
}

}  // namespace

namespace {

// A branch far into a section to an external is left to the linker, which checks the range; one
// to another section or an absolute address is refused, in the same length in both passes.
TEST(M6800Program, BranchTargetsInARelocatableModule) {
    const RelocatableCase cases[] = {
        {" BRA EXT", "",
         "code section 04 at 000000C9: 20\ntags at 000000C9: 00\n"
         "byte branch external #0000 section 04 at 000000CA addend 00\n"},
        {" BSR EXT+2", "",
         "code section 04 at 000000C9: 8D\ntags at 000000C9: 00\n"
         "byte branch external #0000 section 04 at 000000CA addend 02\n"},
        {" BEQ EXT-128", "",
         "code section 04 at 000000C9: 27\ntags at 000000C9: 00\n"
         "byte branch external #0000 section 04 at 000000CA addend 80\n"},
        {" BRA *", "", "code section 04 at 000000C9: 20 FE\ntags at 000000C9: 00 00\n"},
        {" BNE DV", "PC-relative reference to another section;",
         "code section 04 at 000000C9: 26 FE\ntags at 000000C9: 00 00\n"},
        {" BRA $10", "PC-relative reference to another section;",
         "code section 04 at 000000C9: 20 FE\ntags at 000000C9: 00 00\n"},
    };
    expect_relocatable_cases(m6800_backend, "vork6800", " XREF EXT\n DSCT\nDV RMB 1\n PSCT\n RMB 201\n", cases);
}

// Every byte whose value is relative to a section or external carries its relocation.
TEST(M6800Program, RelocatableBytesInEveryForm) {
    const RelocatableCase cases[] = {
        {" LDAA W", "", "code section 04 at 00000000: 96 00\ntags at 00000000: 00 11\n"},
        {" ADDA #W", "", "code section 04 at 00000000: 8B 00\ntags at 00000000: 00 11\n"},
        {" CMPB #*", "", "code section 04 at 00000000: C1 00\ntags at 00000000: 00 14\n"},
        {" LDAA W+1,X", "", "code section 04 at 00000000: A6 01\ntags at 00000000: 00 11\n"},
        {" LDAA DPEXT", "",
         "code section 04 at 00000000: 96\ntags at 00000000: 00\n"
         "byte external #0000 section 04 at 00000001 addend 00\n"},
        {" INC DPEXT,X", "",
         "code section 04 at 00000000: 6C\ntags at 00000000: 00\n"
         "byte external #0000 section 04 at 00000001 addend 00\n"},
    };
    expect_relocatable_cases(m6800_backend, "vork6800", " XREF 1:DPEXT\n BSCT\nW RMB 1\n PSCT\n", cases);
}

// JSR's direct form follows OPT z01 as the pass reaches it: a JSR above the OPT line keeps the
// extended form in pass 2 as well, so no label moves.
TEST(M6800Program, JsrBeforeOptZ01StaysExtendedInBothPasses) {
    Assembly p = assemble_6800(
        " ORG $1000\n"
        " JSR $40\n"
        " OPT z01\n"
        " JSR $40\n"
        "AFTER JSR <$40\n"
        " FDB AFTER\n"
        " END\n");
    EXPECT_EQ(p.bytes_at(0x1000), "BD 00 40 9D 40 9D 40 10 05");
    EXPECT_EQ(p.messages(), "");
}

// A routine written as programs of the day were (the forms are named in its first lines): it
// assembles without a message, and its listing is the checked-in one.
TEST(M6800Program, RealWorldRoutineAsWritten) {
    Assembly p = assemble_6800(read_source_file("tests/m6800/routines/block_copy.asm"), {"--opt", "ltr"});
    // The forms that used to go wrong, by line, then the whole listing.
    const bool compared = check_routine(p, {{20, "1013 A6 00 "}, {21, "1015 36 "},
                                            {33, "102B 96 45 "}, {38, "1034 BD 00 80 "}, {41, "1039 00 48 "}},
                                        "tests/m6800/routines/block_copy.lst");
    if (!compared) GTEST_SKIP() << "regenerated";
}

// A routine in the spelling of the neighbouring assemblers, assembled as written.
TEST(M6800Program, RoutineInTheNeighbouringSpelling) {
    Assembly p = assemble_6800(read_source_file("tests/m6800/routines/hex_dump.asm"), {});
    const bool compared = check_routine(p, {{26, "0118 86 80 "}, {27, "011A 84 F0 "}, {28, "011C C6 34 "},
                                            {46, "0134 48 45 58 0D 0A "}, {51, "FFF0 20 16 "}},
                                        "tests/m6800/routines/hex_dump.lst");
    if (!compared) GTEST_SKIP() << "regenerated";
}

}  // namespace

// The 68HC11 back-end in whole programs: bytes read back from the S-records, cycle figures from
// the -c listing, forward references over both passes, relocatable modules, the example program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "targets/m68hc11/m68hc11.h"
#include "tests/support/program_fixture.h"
#include "tests/support/ro_decoder.h"

namespace {

Assembly assemble_68hc11(const std::string& source, const std::vector<std::string>& options = {}) {
    return assemble_with(m68hc11_backend, "vork68hc11", source, options);
}

// The cycle column of a listed statement line: "[nn ]".
int listed_cycles(const std::string& line) {
    const std::size_t at = line.find('[');
    if (at == std::string::npos || at + 4 >= line.size() || line[at + 4] != ']') return 0;
    return std::atoi(line.substr(at + 1, 2).c_str());
}

// Names defined after their use take the extended (or long) form in both passes, so that no
// label moves; names defined before take the direct form.
TEST(M68HC11Program, ForwardReferencesKeepEveryLabelInPlace) {
    Assembly a = assemble_68hc11(
        " ORG $1000\n"
        "EARLY EQU $40\n"
        "A1 LDAA LATER\n"
        "A2 LDY LATER\n"
        "A3 CPD LATER,Y\n"
        "A4 BSET LATER,Y $01\n"
        "A5 BRCLR LATER $01 A1\n"
        "A6 LDAA EARLY\n"
        "A7 BNE A1\n"
        "A8 BRSET EARLY,X $80 DONE\n"
        "DONE RTS\n"
        "LATER EQU $41\n"
        " END\n",
        {"-c"});
    EXPECT_EQ(a.messages(), "");
    EXPECT_EQ(a.bytes_at(0x1000),
              "B6 00 41 "        // LDAA LATER: extended
              "18 FE 00 41 "     // LDY LATER
              "CD A3 41 "        // CPD LATER,Y
              "18 1C 41 01 "     // BSET LATER,Y $01
              "13 41 01 EE "     // BRCLR LATER $01 A1: back to $1000 from $1012
              "96 40 "           // LDAA EARLY: direct
              "26 EA "           // BNE A1
              "1E 40 80 00 "     // BRSET EARLY,X $80 DONE
              "39");
    EXPECT_EQ(listed_cycles(a.line(5)), 7);   // CPD ,Y
    EXPECT_EQ(listed_cycles(a.line(6)), 8);   // BSET ,Y
    EXPECT_EQ(listed_cycles(a.line(7)), 6);   // BRCLR direct
    EXPECT_EQ(listed_cycles(a.line(10)), 7);  // BRSET ,X
}

// In a relocatable module: the direct form for an address in BSCT (relocated as a byte),
// extended for one in another section, external branch targets left to the linker as
// PC-relative byte references.
TEST(M68HC11Program, RelocatableOperands) {
    Assembly a = assemble_68hc11(
        " XREF EXT\n"
        " BSCT\n"
        "DPVAR RMB 1\n"
        " PSCT\n"
        "START LDAA DPVAR\n"
        " LDAA HERE\n"
        " BRA EXT\n"
        " BRSET DPVAR $01 EXT\n"
        " LDX #HERE\n"
        "HERE RTS\n"
        " END\n");
    ASSERT_NE(a.run.files.count("prog.ro"), 0u);
    RoDecoded ro = decode_ro(a.run.files["prog.ro"]);
    EXPECT_TRUE(ro.ok) << ro.text;
    EXPECT_EQ(a.error_texts(), "");
    EXPECT_EQ(ro.text,
              "module \"VORK68HC11\"\n"
              "date \"Sun Jan 04 17:45:21 2004\"\n"
              "section 01 length 00000001\n"
              "section 04 length 0000000F\n"
              "external #0000 \"EXT\" flags 00000050\n"
              // LDAA DPVAR: a byte of BSCT; LDAA HERE: a word of PSCT
              "code section 04 at 00000000: 96 00 B6 00 0E 20\n"
              "tags at 00000000: 00 11 00 24 00 00\n"
              "byte branch external #0000 section 04 at 00000006 addend 00\n"
              "code section 04 at 00000007: 12 00 01\n"
              "tags at 00000007: 00 11 00\n"
              "byte branch external #0000 section 04 at 0000000A addend 00\n"
              "code section 04 at 0000000B: CE 00 0E 39\n"
              "tags at 0000000B: 00 24 00 00\n"
              "ident \"CPU VORK68HC11\"\n"
              "end\n");
}

// A branch out of range gives the same length in both passes and no phasing error.
TEST(M68HC11Program, BranchesOutOfRange) {
    Assembly a = assemble_68hc11(
        " ORG $1000\n"
        "B1 BRA FAR\n"
        "B2 BRSET $10 $01 FAR\n"
        " RMB 200\n"
        "FAR NOP\n"
        " END\n");
    EXPECT_EQ(a.error_texts(), "Branch out of Range;Branch out of Range;");
    EXPECT_EQ(a.bytes_at(0x1000), "20 FE 12 10 01 FC");
    EXPECT_EQ(a.messages().find("Phasing"), std::string::npos);
}

TEST(M68HC11Program, ExampleProgramAssemblesWithoutMessages) {
    std::ifstream in(std::string(VORK_SOURCE_DIR) + "/examples/68hc11/sci_bit_control.asm");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    Assembly a = assemble_68hc11(text.str(), {"-c", "-s"});
    EXPECT_EQ(a.run.status, 0) << a.messages();
    EXPECT_EQ(a.messages(), "");
    EXPECT_FALSE(a.image.empty());
}

}  // namespace

namespace {

// A branch or bit-branch target far into a section that is external is left to the linker, which
// checks the range; one in another section or an absolute address is refused, in the same length
// in both passes.
TEST(M68HC11Program, BranchTargetsInARelocatableModule) {
    const RelocatableCase cases[] = {
        {" BNE EXT", "",
         "code section 04 at 000000C9: 26\ntags at 000000C9: 00\n"
         "byte branch external #0000 section 04 at 000000CA addend 00\n"},
        {" BCS EXT+3", "",
         "code section 04 at 000000C9: 25\ntags at 000000C9: 00\n"
         "byte branch external #0000 section 04 at 000000CA addend 03\n"},
        {" BRSET $10 $01 EXT", "",
         "code section 04 at 000000C9: 12 10 01\ntags at 000000C9: 00 00 00\n"
         "byte branch external #0000 section 04 at 000000CC addend 00\n"},
        {" BRCLR 5,X $80 EXT+1", "",
         "code section 04 at 000000C9: 1F 05 80\ntags at 000000C9: 00 00 00\n"
         "byte branch external #0000 section 04 at 000000CC addend 01\n"},
        {" BRSET 0,Y $02 EXT", "",
         "code section 04 at 000000C9: 18 1E 00 02\ntags at 000000C9: 00 00 00 00\n"
         "byte branch external #0000 section 04 at 000000CD addend 00\n"},
        {" BRA *", "", "code section 04 at 000000C9: 20 FE\ntags at 000000C9: 00 00\n"},
        {" BSR DV", "PC-relative reference to another section;",
         "code section 04 at 000000C9: 8D FE\ntags at 000000C9: 00 00\n"},
        {" BRCLR $10 $01 $40", "PC-relative reference to another section;",
         "code section 04 at 000000C9: 13 10 01 FC\ntags at 000000C9: 00 00 00 00\n"},
    };
    expect_relocatable_cases(m68hc11_backend, "vork68hc11", " XREF EXT\n DSCT\nDV RMB 1\n PSCT\n RMB 201\n",
                             cases);
}

// Every byte whose value is relative to a section or external carries its relocation, the
// address and mask of the bit instructions included.
TEST(M68HC11Program, RelocatableBytesInEveryForm) {
    const RelocatableCase cases[] = {
        {" LDD W", "", "code section 04 at 00000000: DC 00\ntags at 00000000: 00 11\n"},
        {" ADDB #W", "", "code section 04 at 00000000: CB 00\ntags at 00000000: 00 11\n"},
        {" LDAA W,Y", "", "code section 04 at 00000000: 18 A6 00\ntags at 00000000: 00 00 11\n"},
        {" BSET W+1,X W", "", "code section 04 at 00000000: 1C 01 00\ntags at 00000000: 00 11 11\n"},
        {" STY DPEXT", "",
         "code section 04 at 00000000: 18 DF\ntags at 00000000: 00 00\n"
         "byte external #0000 section 04 at 00000002 addend 00\n"},
        {" BCLR DPEXT $01", "",
         "code section 04 at 00000000: 15\ntags at 00000000: 00\n"
         "byte external #0000 section 04 at 00000001 addend 00\n"
         "code section 04 at 00000002: 01\ntags at 00000002: 00\n"},
    };
    expect_relocatable_cases(m68hc11_backend, "vork68hc11", " XREF 1:DPEXT\n BSCT\nW RMB 1\n PSCT\n", cases);
}

// A routine written as programs of the day were (the forms are named in its first lines): it
// assembles without a message, and its listing is the checked-in one.
TEST(M68HC11Program, RealWorldRoutineAsWritten) {
    Assembly p = assemble_68hc11(read_source_file("tests/m68hc11/routines/serial_echo.asm"), {});
    // The forms that used to go wrong, by line, then the whole listing.
    const bool compared = check_routine(p, {{13, "E006 15 10 01 "}, {14, "E009 1C 09 3C "},
                                            {16, "E00F 1F 2E 20 FC "}, {20, "E019 36 "}},
                                        "tests/m68hc11/routines/serial_echo.lst");
    if (!compared) GTEST_SKIP() << "regenerated";
}

// A routine in the spelling of the neighbouring assemblers, assembled as written. Its code (the
// lines up to the FCN) is what GNU as gives for the same instructions in its own spelling.
TEST(M68HC11Program, RoutineInTheNeighbouringSpelling) {
    Assembly p = assemble_68hc11(read_source_file("tests/m68hc11/routines/port_blink.asm"), {});
    EXPECT_EQ(p.bytes_at(0xE000),
              "8E 00 FF CE 10 00 1C 04 80 8D 0F 1D 04 80 8D 0A A6 00 84 7F 8A 80 A7 00 20 EC C6 10 1F 25 80 FC "
              "1D 25 7F 5A 26 F6 39 62 6C 69 6E 6B 00 27 E0");
    const bool compared = check_routine(p, {{18, "E012 84 7F "}, {19, "E014 8A 80 "}, {25, "E01C 1F 25 80 FC "},
                                            {26, "E020 1D 25 7F "}, {32, "E02D 27 E0 "}},
                                        "tests/m68hc11/routines/port_blink.lst");
    if (!compared) GTEST_SKIP() << "regenerated";
}

}  // namespace

// The 6809 back-end in whole programs: bytes read back from the S-records, cycle figures from
// the -c listing, forward references over both passes, and the example program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "targets/m6809/m6809.h"
#include "tests/support/hex_text.h"
#include "tests/support/program_fixture.h"
#include "tests/support/ro_decoder.h"

namespace {

struct ProgramCase {
    const char* statement;
    const char* bytes;  // at $1000
    int cycles;         // 0: no figure checked
    const char* error;  // nullptr: none
};

// The cycle column of a listed statement line: "[nn ]".
int listed_cycles(const std::string& line) {
    const std::size_t at = line.find('[');
    if (at == std::string::npos || at + 4 >= line.size() || line[at + 3] != ' ' || line[at + 4] != ']') return 0;
    return std::atoi(line.substr(at + 1, 2).c_str());
}

std::string bytes_at(const Assembly& a, int32_t address) {
    auto it = a.image.find(address);
    return it == a.image.end() ? std::string() : hex_bytes(it->second);
}

TEST(M6809Program, StatementsAtOneThousandInTheObjectAndListing) {
    const ProgramCase cases[] = {
        {"LDA #$41", "86 41", 2, nullptr},
        {"LDY #$1234", "10 8E 12 34", 4, nullptr},
        {"CMPU #1", "11 83 00 01", 5, nullptr},
        {"LDA $40", "96 40", 4, nullptr},
        {"LDA $0120", "B6 01 20", 5, nullptr},
        {"NEG $40", "00 40", 6, nullptr},
        {"NEG $0120", "70 01 20", 7, nullptr},
        {"STS $40", "10 DF 40", 6, nullptr},
        {"STA #1", "", 0, "Immediate Addressing Illegal"},
        {"LDA ,X", "A6 84", 4, nullptr},
        {"LDA 0,X", "A6 84", 4, nullptr},
        {"LDA 5,Y", "A6 25", 5, nullptr},
        {"LDA -16,X", "A6 10", 5, nullptr},
        {"LDA -17,X", "A6 88 EF", 5, nullptr},
        {"LDA 127,U", "A6 C8 7F", 5, nullptr},
        {"LDA 128,S", "A6 E9 00 80", 8, nullptr},
        {"LDA -1,X", "A6 1F", 5, nullptr},
        {"LDA [5,X]", "A6 98 05", 8, nullptr},
        {"LDA [,X]", "A6 94", 7, nullptr},
        {"LDA A,X", "A6 86", 5, nullptr},
        {"LDA B,Y", "A6 A5", 5, nullptr},
        {"LDA D,U", "A6 CB", 8, nullptr},
        {"LDA [D,X]", "A6 9B", 11, nullptr},
        {"LDA ,X+", "A6 80", 6, nullptr},
        {"LDA ,X++", "A6 81", 7, nullptr},
        {"LDA ,-X", "A6 82", 6, nullptr},
        {"LDA ,--X", "A6 83", 7, nullptr},
        {"LDA [,X++]", "A6 91", 10, nullptr},
        {"LDA [,X+]", "A6", 0, "No Auto Inc/Dec by 1 for Indirect"},
        {"LDA ,X+++", "A6", 0, "Auto Inc/Dec by 1 or 2 only"},
        {"LDA ,-X+", "A6", 0, "Can't do both!"},
        {"LDA 1,X+", "A6", 0, "Offset must be Zero"},
        {"LDA ,PC+", "A6", 0, "Auto Inc/Dec Illegal on PC"},
        {"LDA 5,PC", "A6 8C 05", 5, nullptr},
        {"LDA $1010,PCR", "A6 8C 0D", 5, nullptr},
        {"LDA $2000,PCR", "A6 8D 0F FC", 9, nullptr},
        {"LDA [$1234]", "A6 9F 12 34", 9, nullptr},
        {"JMP [$FFFE]", "6E 9F FF FE", 8, nullptr},
        {"LEAX 5,X", "30 05", 5, nullptr},
        {"LEAX $1234", "", 0, "Indexed Addressing Required"},
        {"TFR A,B", "1F 89", 6, nullptr},
        {"EXG X,Y", "1E 12", 8, nullptr},
        {"TFR A,X", "1F 00", 6, "Register Size Mismatch"},
        {"TFR A,PCR", "1F 00", 6, "PCR illegal here"},
        {"TFR A B", "1F 00", 6, "Missing ,"},
        {"PSHS A,B,X", "34 16", 9, nullptr},
        {"PSHS D,X,Y,U,PC", "34 F6", 15, nullptr},
        {"PSHS S", "34 00", 5, "Can't Push S on S"},
        {"PSHS", "", 0, "Register List Required"},
        {"BRA *", "20 FE", 3, nullptr},
        {"LBRA *", "16 FF FD", 5, nullptr},
        {"LBEQ *", "10 27 FF FC", 6, nullptr},
        {"LBSR $2000", "17 0F FD", 9, nullptr},
        {"ANDCC #$AF", "1C AF", 3, nullptr},
        {"ORCC #$50", "1A 50", 3, nullptr},
        {"CWAI #$EF", "3C EF", 20, nullptr},
        {"ANDCC $AF", "", 0, "Immediate Operand Required"},
        {"SWI2", "10 3F", 20, nullptr},
        {"SWI3", "11 3F", 20, nullptr},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.statement);
        Assembly a = assemble(std::string(" ORG $1000\n ") + c.statement + "\n END\n", {"-c"});
        EXPECT_EQ(bytes_at(a, 0x1000), c.bytes);
        if (c.cycles) {
            EXPECT_EQ(listed_cycles(a.line(2)), c.cycles) << a.line(2);
        }
        EXPECT_EQ(a.error_texts(), c.error ? std::string(c.error) + ";" : std::string());
    }
}

// Names defined further down: the long forms in both passes, so no label moves.
TEST(M6809Program, ForwardReferencesDoNotMoveLabels) {
    Assembly a = assemble(
        " ORG $1000\n"
        "L1 LDA LATER,X\n"    // A6 89 00 05
        "L2 LDA PAGE0\n"      // B6 00 40
        "L3 NEG PAGE0\n"      // 70 00 40
        "L4 LDA LATER,PCR\n"  // A6 8D (5 - $1010)
        "L5 LDA LATER,X+\n"   // an offset not known in pass 1: refused in both passes
        "L6 LDA ZERO,X+\n"
        "L7 LBRA LATER\n"
        "L8 NOP\n"
        "LATER EQU 5\n"
        "ZERO EQU 0\n"
        "PAGE0 EQU $40\n"
        " END\n");
    EXPECT_EQ(a.error_texts(), "Offset must be Zero;Offset must be Zero;");
    EXPECT_EQ(bytes_at(a, 0x1000), "A6 89 00 05 B6 00 40 70 00 40 A6 8D EF F7 A6 A6 16 EF F2 12");
}

// Bad operands give their message and the same length in both passes: no label moves.
TEST(M6809Program, BadOperandsGiveNoPhasingError) {
    Assembly a = assemble(
        " ORG $1000\n"
        "A1 LDA [5,X\n"
        "A2 TFR A,X\n"
        "A3 PSHS Q\n"
        "A4 STA #1\n"
        "A5 BRA $2000\n"
        "A6 LDA ,X+++\n"
        "A7 LEAX 12\n"
        "A8 LDA X\n"
        "A9 NOP\n"
        " END\n");
    EXPECT_EQ(a.error_texts(),
              "Missing ']';Register Size Mismatch;Illegal Register Name;Immediate Addressing Illegal;"
              "Branch out of Range;Auto Inc/Dec by 1 or 2 only;Indexed Addressing Required;"
              "Illegal Register for Indexed;");
    EXPECT_EQ(bytes_at(a, 0x1000), "A6 1F 00 34 00 20 FE A6 A6 84 12");
}

TEST(M6809Program, ExampleProgramAssemblesCleanly) {
    std::ifstream in(std::string(VORK_SOURCE_DIR) + "/examples/6809/indexed_forms.asm");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    Assembly a = assemble(text.str(), {"-c", "-s"});
    EXPECT_EQ(a.run.status, 0) << a.messages();
    EXPECT_EQ(a.messages(), "");
    EXPECT_FALSE(a.image.empty());
}

}  // namespace

namespace {

// In a relocatable module: PC-relative operands within the section carry no relocation, those
// to an external are PC-relative references like the branches; the direct forms are relocated.
TEST(M6809Program, RelocatableOperands) {
    Assembly a = assemble(
        " XREF EXT\n"
        " BSCT\n"
        "DPVAR RMB 1\n"
        " PSCT\n"
        "START LDA HERE,PCR\n"
        " LDA EXT,PCR\n"
        " BSR EXT\n"
        " LBSR EXT\n"
        " LDX #HERE\n"
        " NEG DPVAR\n"
        " LDA DPVAR\n"
        "HERE RTS\n"
        " END\n");
    ASSERT_NE(a.run.files.count("prog.ro"), 0u);
    RoDecoded ro = decode_ro(a.run.files["prog.ro"]);
    EXPECT_TRUE(ro.ok) << ro.text;
    EXPECT_EQ(a.error_texts(), "");
    EXPECT_EQ(ro.text,
              "module \"VORK6809\"\n"
              "date \"Sun Jan 04 17:45:21 2004\"\n"
              "section 01 length 00000001\n"
              "section 04 length 00000015\n"
              "external #0000 \"EXT\" flags 00000050\n"
              // LDA HERE,PCR: a displacement within PSCT, no tag; LDA EXT,PCR: left to the linker
              "code section 04 at 00000000: A6 8D 00 10 A6 8D\n"
              "tags at 00000000: 00 00 00 00 00 00\n"
              "word branch external #0000 section 04 at 00000006 addend 0000\n"
              "code section 04 at 00000008: 8D\n"
              "tags at 00000008: 00\n"
              "byte branch external #0000 section 04 at 00000009 addend 00\n"
              "code section 04 at 0000000A: 17\n"
              "tags at 0000000A: 00\n"
              "word branch external #0000 section 04 at 0000000B addend 0000\n"
              // LDX #HERE relocated as a word, NEG DPVAR and LDA DPVAR as bytes of BSCT
              "code section 04 at 0000000D: 8E 00 14 00 00 96 00 39\n"
              "tags at 0000000D: 00 24 00 00 11 00 11 00\n"
              "ident \"CPU VORK6809\"\n"
              "end\n");
}

}  // namespace

namespace {

// Every row with every operand form, its value defined before the statement or after it:
// whatever the form chosen, and whether or not the row accepts it, no label moves between
// the passes.
TEST(M6809Program, OperandsDefinedEarlierOrLaterNeverMoveLabels) {
    // '@' stands for the name: E<i> is defined before the statements, F<i> after them.
    const char* const forms[] = {"@",   "#@",   "@,X",     "[@,Y]", "@,PCR", "[@,PCR]", "@,PC",
                                 "[@]", "@,X+", "[@,--U]", "@+1",   "A,@",   "D,X,@"};
    const char* const values[] = {"0", "5", "-16", "127", "200", "$1234", "$FFFF"};
    constexpr int value_count = static_cast<int>(std::size(values));
    for (const OpcodeEntry& row : m6809_backend.primary_table) {
        std::string source = " ORG $1000\n";
        for (int i = 0; i < value_count; ++i) source += "E" + std::to_string(i) + " EQU " + values[i] + "\n";
        int n = 0;
        for (const char* form : forms) {
            for (int i = 0; i < value_count; ++i) {
                for (const char* name : {"E", "F"}) {
                    std::string operand = form;
                    operand.replace(operand.find('@'), 1, name + std::to_string(i));
                    source += "L" + std::to_string(n++) + " " + std::string(row.mnemonic) + " " + operand + "\n";
                }
            }
        }
        for (int i = 0; i < value_count; ++i) source += "F" + std::to_string(i) + " EQU " + values[i] + "\n";
        source += " END\n";
        SCOPED_TRACE(row.mnemonic);
        Assembly a = assemble(source);
        EXPECT_EQ(a.messages().find("Phasing Error"), std::string::npos) << a.messages();
    }
}

}  // namespace

namespace {

// Program-counter-relative fields far into a section (past any byte displacement from its start):
// to an external they are left to the linker, which checks the range; to another section, a
// block or an absolute address they are refused, in the same length in both passes.
TEST(M6809Program, ProgramCounterRelativeTargets) {
    const RelocatableCase cases[] = {
        {" BRA EXT", "",
         "code section 04 at 000000C9: 20\ntags at 000000C9: 00\n"
         "byte branch external #0002 section 04 at 000000CA addend 00\n"},
        {" BSR EXT+2", "",
         "code section 04 at 000000C9: 8D\ntags at 000000C9: 00\n"
         "byte branch external #0002 section 04 at 000000CA addend 02\n"},
        {" LBRA EXT", "",
         "code section 04 at 000000C9: 16\ntags at 000000C9: 00\n"
         "word branch external #0002 section 04 at 000000CA addend 0000\n"},
        {" LBEQ EXT-1", "",
         "code section 04 at 000000C9: 10 27\ntags at 000000C9: 00 00\n"
         "word branch external #0002 section 04 at 000000CB addend FFFF\n"},
        {" LDA EXT,PCR", "",
         "code section 04 at 000000C9: A6 8D\ntags at 000000C9: 00 00\n"
         "word branch external #0002 section 04 at 000000CB addend 0000\n"},
        // An external in BSCT counts as fixed, yet takes the 16-bit form, as any external does.
        {" LEAX [DPEXT+4,PCR]", "",
         "code section 04 at 000000C9: 30 9D\ntags at 000000C9: 00 00\n"
         "word branch external #0001 section 04 at 000000CB addend 0004\n"},
        {" BRA *", "", "code section 04 at 000000C9: 20 FE\ntags at 000000C9: 00 00\n"},
        {" LBSR P", "", "code section 04 at 000000C9: 17 FF 34\ntags at 000000C9: 00 00 00\n"},
        {" LDA *,PCR", "", "code section 04 at 000000C9: A6 8D FF FC\ntags at 000000C9: 00 00 00 00\n"},
        {" BRA DV", "PC-relative reference to another section;",
         "code section 04 at 000000C9: 20 FE\ntags at 000000C9: 00 00\n"},
        {" LBRA DV", "PC-relative reference to another section;",
         "code section 04 at 000000C9: 16 FF 34\ntags at 000000C9: 00 00 00\n"},
        {" LDA DV,PCR", "PC-relative reference to another section;",
         "code section 04 at 000000C9: A6 8D FF 33\ntags at 000000C9: 00 00 00 00\n"},
        {" LDA [$10,PCR]", "PC-relative reference to another section;",
         "code section 04 at 000000C9: A6 9D FF 43\ntags at 000000C9: 00 00 00 00\n"},
        // A block of PSCT is placed apart from the module's PSCT part.
        {" BRA INB", "PC-relative reference to another section;",
         "code section 04 at 000000C9: 20 FE\ntags at 000000C9: 00 00\n"},
        {" LBRA BLK", "Block name used as a value;",
         "code section 04 at 000000C9: 16 FF 35\ntags at 000000C9: 00 00 00\n"},
    };
    expect_relocatable_cases(m6809_backend, "vork6809",
                             " XREF EXT,1:DPEXT\n DSCT\nDV RMB 1\nBLK COMM PSCT\nINB RMB 1\n"
                             " PSCT\nP RMB 201\n",
                             cases);
}

// Every byte whose value is relative to a section or external carries its relocation, in every
// addressing form; an indexed offset that needs one takes the 16-bit form, which the linker
// writes whole.
TEST(M6809Program, RelocatableBytesInEveryForm) {
    const RelocatableCase cases[] = {
        {" LDA W", "", "code section 04 at 00000000: 96 00\ntags at 00000000: 00 11\n"},
        {" LDA #W", "", "code section 04 at 00000000: 86 00\ntags at 00000000: 00 11\n"},
        {" ANDCC #W+2", "", "code section 04 at 00000000: 1C 02\ntags at 00000000: 00 11\n"},
        {" INC W", "", "code section 04 at 00000000: 0C 00\ntags at 00000000: 00 11\n"},
        {" CMPA #*", "", "code section 04 at 00000000: 81 00\ntags at 00000000: 00 14\n"},
        {" LDA DPEXT", "",
         "code section 04 at 00000000: 96\ntags at 00000000: 00\n"
         "byte external #0000 section 04 at 00000001 addend 00\n"},
        {" ADDA #DPEXT+1", "",
         "code section 04 at 00000000: 8B\ntags at 00000000: 00\n"
         "byte external #0000 section 04 at 00000001 addend 01\n"},
        {" LDA W,X", "", "code section 04 at 00000000: A6 89 00 00\ntags at 00000000: 00 00 21 00\n"},
        {" LDA W+3,Y", "", "code section 04 at 00000000: A6 A9 00 03\ntags at 00000000: 00 00 21 00\n"},
        {" LDA [W,U]", "", "code section 04 at 00000000: A6 D9 00 00\ntags at 00000000: 00 00 21 00\n"},
        {" LDA W,PC", "", "code section 04 at 00000000: A6 8D 00 00\ntags at 00000000: 00 00 21 00\n"},
        {" LDA DPEXT,S", "",
         "code section 04 at 00000000: A6 E9\ntags at 00000000: 00 00\n"
         "word external #0000 section 04 at 00000002 addend 0000\n"},
        // Near the section start a short PCR offset would fit, but an external's place is not known.
        {" LEAX DPEXT,PCR", "",
         "code section 04 at 00000000: 30 8D\ntags at 00000000: 00 00\n"
         "word branch external #0000 section 04 at 00000002 addend 0000\n"},
        {" LDA W,X+", "Offset must be Zero;", "code section 04 at 00000000: A6\ntags at 00000000: 00\n"},
        {" LDA 5,X", "", "code section 04 at 00000000: A6 05\ntags at 00000000: 00 00\n"},
        {" FCB W,DPEXT", "",
         "code section 04 at 00000000: 00\ntags at 00000000: 11\n"
         "byte external #0000 section 04 at 00000001 addend 00\n"},
        {" FILL W+1,2", "", "code section 04 at 00000000: 01 01\ntags at 00000000: 11 11\n"},
        {" FILL DPEXT,2", "",
         "byte external #0000 section 04 at 00000000 addend 00\n"
         "byte external #0000 section 04 at 00000001 addend 00\n"},
    };
    expect_relocatable_cases(m6809_backend, "vork6809", " XREF 1:DPEXT\n BSCT\nW RMB 1\n PSCT\n", cases);
}

// SETDP declares the page DP holds: a fixed address in that page takes the direct form, '<' takes
// the low byte of one in that page or in page 0. Every pass starts on page 0, so a SETDP further
// down never changes the lines above it.
TEST(M6809Program, SetdpChoosesTheDirectPage) {
    Assembly p = assemble(
        " ORG $1000\n"
        " LDA $2010\n"     // 2: before SETDP, in both passes: extended
        " SETDP $20\n"
        " LDA $2010\n"     // 4
        " LDA $10\n"       // 5: page 0 is no longer the direct page
        " LDA <$10\n"      // 6
        " CLR $20FF\n"     // 7
        " LDA <$2110\n"    // 8
        " SETDP 255\n"
        " LDA $FF80\n"     // 10
        " SETDP 256\n"     // 11: refused; the page stays 255
        " STA $FF80\n"     // 12
        " SETDP -1\n"      // 13
        " SETDP LATER\n"   // 14: not known in pass 1
        " SETDP\n"         // 15
        " SETDP 0\n"
        " LDA $10\n"       // 17
        "LATER EQU $30\n"
        " END\n");
    EXPECT_EQ(p.bytes_at(0x1000), "B6 20 10 96 10 B6 00 10 96 10 0F FF 96 10 96 80 97 80 96 10");
    EXPECT_EQ(p.messages(),
              "00008 ERROR Forced direct address outside the direct page;"
              "00011 ERROR Direct page must be 0 to 255;"
              "00013 ERROR Direct page must be 0 to 255;"
              "00014 ERROR Illegal Forward Reference;"
              "00015 ERROR Instruction requires Operand;");
}

// A routine written as programs of the day were (the forms are named in its first lines): it
// assembles without a message, and its listing is the checked-in one.
TEST(M6809Program, RealWorldRoutineAsWritten) {
    Assembly p = assemble(read_source_file("tests/m6809/routines/memory_dump.asm"), {"--opt", "label"});
    // The forms that used to go wrong, by line, then the whole listing.
    const bool compared = check_routine(p, {{17, "C007 9F 00 "}, {19, "C00B 97 02 "},
                                            {21, "C00D BE D0 00 "}, {30, "C020 A6 C8 00 "}, {33, "C02B A6 8C 2A "}},
                                        "tests/m6809/routines/memory_dump.lst");
    if (!compared) GTEST_SKIP() << "regenerated";
}

// A routine in the spelling of the neighbouring assemblers, assembled as written.
TEST(M6809Program, RoutineInTheNeighbouringSpelling) {
    Assembly p = assemble(read_source_file("tests/m6809/routines/serial_echo.asm"), {"-s"});
    const bool compared = check_routine(p, {{11, "E004 86 7F "}, {25, "E027 26 F2 "}, {32, "E032 34 03 "},
                                            {37, "E03C 35 83 "}, {50, "E054 97 00 "}, {54, "E05F 58 E0 "}},
                                        "tests/m6809/routines/serial_echo.lst");
    if (!compared) GTEST_SKIP() << "regenerated";
}

}  // namespace

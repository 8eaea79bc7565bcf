// The 6809 encoder statement by statement: bytes, cycle figures and messages of every
// addressing form and of the malformed operands, at $1000 in absolute mode.
#include <gtest/gtest.h>

#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"
#include "tests/support/statement_runner.h"

namespace {

// Most tests hold a table of these rows, and check_cases assembles each one at $1000, in pass 2
// for bytes, cycles and errors and in pass 1 for the length alone. The two lengths must agree, or
// labels after the statement would move between passes. Tests that need more than a row can say,
// such as warnings or the equality of two spellings, call assemble_statement themselves, and two
// build a TestAssembler to call the dispatcher or the backend directly.
struct Case {
    const char* statement;
    // Compared as text with the output of hex_bytes: uppercase pairs with one blank between them.
    // An empty string means the statement emits nothing, as for STA #1; a lone opcode such as "A6"
    // means that the operand was refused and only the opcode remains.
    const char* bytes;    // pass-2 bytes, hexadecimal
    int cycles;           // -1: not checked
    const char* error;    // nullptr: no error
};

// Given as the setup of check_cases, so it holds for the pass-2 and the pass-1 run of each row.
void strict(Assembler& as) { as.opt.strict = true; }

// The setup runs for two separate assemblies per row, so a callback has to prepare a state that
// suits both passes.
void check_cases(const std::vector<Case>& cases, const std::function<void(Assembler&)>& setup = {}) {
    for (const Case& c : cases) {
        // The expectations below do not stop the loop, so the trace is what tells which row of the
        // table failed.
        SCOPED_TRACE(c.statement);
        // The expected bytes of branches and PCR operands are worked out from $1000, so another
        // address here would change them: BSR $1000 is 8D FE only when the instruction itself
        // stands at $1000.
        StatementResult r = assemble_statement(m6809_backend, c.statement, 2, 0x1000, setup);
        EXPECT_EQ(hex_bytes(r.bytes), c.bytes);
        if (c.cycles >= 0) {
            EXPECT_EQ(r.cycles, c.cycles);
        }
        // The whole error list is compared, so a second message from one statement fails the row
        // as well. Warnings are not compared here, which is why LDA $10010 can stand in a table
        // with nullptr although it warns.
        const std::vector<std::string> expected =
            c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{};
        EXPECT_EQ(r.errors, expected);
        // Every statement, good or bad, has the same length in pass 1.
        EXPECT_EQ(assemble_statement(m6809_backend, c.statement, 1, 0x1000, setup).length, r.length);
    }
}

// The register sets the width of an immediate value: LDA #$1FF keeps FF, LDD #-1 gives FF FF. An
// extended indirect address takes 16 bits whatever its value, so [$40] becomes 9F 00 40. A missing
// ']' after such an address still leaves the complete instruction, unlike the indexed forms, where
// only the bytes before the error remain.
TEST(M6809Encoder, GeneralAndMemoryForms) {
    check_cases({
        {"LDA #$41", "86 41", 2, nullptr},
        {"LDY #$1234", "10 8E 12 34", 4, nullptr},
        {"CMPU #1", "11 83 00 01", 5, nullptr},
        {"LDA $40", "96 40", 4, nullptr},
        {"LDA $0120", "B6 01 20", 5, nullptr},
        {"NEG $40", "00 40", 6, nullptr},
        {"NEG $0120", "70 01 20", 7, nullptr},
        {"STS $40", "10 DF 40", 6, nullptr},
        {"STA #1", "", -1, "Immediate Addressing Illegal"},
        {"STS #1", "", -1, "Immediate Addressing Illegal"},
        {"LDD #-1", "CC FF FF", 3, nullptr},
        {"LDA #$1FF", "86 FF", 2, nullptr},
        {"LDA -1", "B6 FF FF", 5, nullptr},  // bits 8-15 set: extended
        {"LDA $FF", "96 FF", 4, nullptr},
        {"LDA $100", "B6 01 00", 5, nullptr},
        {"STX $FFFF", "BF FF FF", 6, nullptr},
        {"JSR $40", "9D 40", 7, nullptr},
        {"JMP $40", "0E 40", 3, nullptr},
        {"JMP $1234", "7E 12 34", 4, nullptr},
        {"CLR #$40", "0F 40", 6, nullptr},  // the '#' is read as part of the address
        {"CLR $100", "7F 01 00", 7, nullptr},
        {"LDS $1234", "10 FE 12 34", 7, nullptr},
        {"CMPS $40", "11 9C 40", 7, nullptr},
        {"ADDD $40", "D3 40", 6, nullptr},
        {"LDA [$1234]", "A6 9F 12 34", 9, nullptr},
        {"JMP [$FFFE]", "6E 9F FF FE", 8, nullptr},
        {"LDY [$40]", "10 AE 9F 00 40", 11, nullptr},
        {"STA [$1234]", "A7 9F 12 34", 9, nullptr},
        {"LDA [$1234", "A6 9F 12 34", 9, "Missing ']'"},
        {"LDA $10010", "96 10", 4, nullptr},  // bits 8-15 clear: direct
        {"NEG $10010", "70 00 10", 7, nullptr},
    });
}

// The shortest offset form that holds the value is taken. Zero needs no offset (84), -16 to 15 sit
// in the postbyte (-1,X is 1F), -128 to 127 take one byte (16,X is 88 10) and the rest take two.
// Indirect operands have no 5-bit form, so [5,X] becomes 98 05. Bits 5 and 6 name the register, X,
// Y, U, S from 0 to 3, which makes 5,Y 25. An illegal register is reported and the statement is
// then encoded as if X had been written.
TEST(M6809Encoder, IndexedForms) {
    // With PC the operand is the displacement itself; with PCR it is a target, from which the
    // address after the instruction is subtracted. $1010,PCR in three bytes ends at $1003 and
    // gives 0D. $2000,PCR needs four bytes, ends at $1004 and gives 0F FC. The size has to be
    // settled first, because a longer form moves the end it is measured from.
    check_cases({
        {"LDA ,X", "A6 84", 4, nullptr},
        {"LDA 0,X", "A6 84", 4, nullptr},
        {"LDA 5,Y", "A6 25", 5, nullptr},
        {"LDA -16,X", "A6 10", 5, nullptr},
        {"LDA 15,S", "A6 6F", 5, nullptr},
        {"LDA 16,X", "A6 88 10", 5, nullptr},
        {"LDA -17,X", "A6 88 EF", 5, nullptr},
        {"LDA 127,U", "A6 C8 7F", 5, nullptr},
        {"LDA -128,U", "A6 C8 80", 5, nullptr},
        {"LDA 128,S", "A6 E9 00 80", 8, nullptr},
        {"LDA -129,X", "A6 89 FF 7F", 8, nullptr},
        {"LDA -1,X", "A6 1F", 5, nullptr},
        {"LDA [5,X]", "A6 98 05", 8, nullptr},
        {"LDA [,X]", "A6 94", 7, nullptr},
        {"LDA [300,Y]", "A6 B9 01 2C", 11, nullptr},
        {"LDA A,X", "A6 86", 5, nullptr},
        {"LDA B,Y", "A6 A5", 5, nullptr},
        {"LDA D,U", "A6 CB", 8, nullptr},
        {"LDA [D,X]", "A6 9B", 11, nullptr},
        {"LDA [A,S]", "A6 F6", 8, nullptr},
        {"LDA ,X+", "A6 80", 6, nullptr},
        {"LDA ,X++", "A6 81", 7, nullptr},
        {"LDA ,-X", "A6 82", 6, nullptr},
        {"LDA ,--X", "A6 83", 7, nullptr},
        {"LDA [,X++]", "A6 91", 10, nullptr},
        {"LDA [,--S]", "A6 F3", 10, nullptr},
        {"LDA [,X+]", "A6", -1, "No Auto Inc/Dec by 1 for Indirect"},
        {"LDA [,-X]", "A6", -1, "No Auto Inc/Dec by 1 for Indirect"},
        {"LDA ,X+++", "A6", -1, "Auto Inc/Dec by 1 or 2 only"},
        {"LDA ,---X", "A6", -1, "Auto Inc/Dec by 1 or 2 only"},
        {"LDA ,-X+", "A6", -1, "Can't do both!"},
        {"LDA 1,X+", "A6", -1, "Offset must be Zero"},
        {"LDA ,PC+", "A6", -1, "Auto Inc/Dec Illegal on PC"},
        {"LDA ,-PCR", "A6", -1, "Auto Inc/Dec Illegal on PC"},
        {"LDA 5,PC", "A6 8C 05", 5, nullptr},
        {"LDA -128,PC", "A6 8C 80", 5, nullptr},
        {"LDA 128,PC", "A6 8D 00 80", 9, nullptr},
        {"LDA [5,PC]", "A6 9C 05", 8, nullptr},
        {"LDA $1010,PCR", "A6 8C 0D", 5, nullptr},
        {"LDA $2000,PCR", "A6 8D 0F FC", 9, nullptr},
        {"LDA $1082,PCR", "A6 8C 7F", 5, nullptr},   // +127 from the end of the instruction
        {"LDA $1083,PCR", "A6 8D 00 7F", 9, nullptr},  // +128 needs the long form, measured from its own end
        {"LDA $0F83,PCR", "A6 8C 80", 5, nullptr},   // -128
        {"LDY [$1010,PCR]", "10 AE 9C 0C", 10, nullptr},  // the postbyte follows the prebyte and opcode
        {"LDA 5,X comment", "A6 05", 5, nullptr},
        {"LDA X", "A6 84", 4, "Illegal Register for Indexed"},
        {"LDA 5,A", "A6 05", 5, "Illegal Register for Indexed"},
        {"LDA 5,Q", "A6 05", 5, "Illegal Register for Indexed"},
        {"LDA A,D", "A6 86", 5, "Illegal Register for Indexed"},
        {"LDA [5,X", "A6", -1, "Missing ']'"},
        {"LDA [,X++", "A6", -1, "Missing ']'"},
        {"LDA [A,X", "A6 96", -1, "Missing ']'"},
        {"LEAX 5,X", "30 05", 5, nullptr},
        {"LEAX ,X", "30 84", 4, nullptr},
        {"LEAS -2,S", "32 7E", 5, nullptr},
        {"LEAU [,Y]", "33 B4", 7, nullptr},
        {"LEAY D,Y", "31 AB", 8, nullptr},
        {"LEAX $1234", "", -1, "Indexed Addressing Required"},
        {"LEAX [$1234]", "", -1, "Indexed Addressing Required"},
        {"LEAX #1", "", -1, "Indexed Addressing Required"},
        {"LDX 5,X", "AE 05", 6, nullptr},
        {"STD ,Y++", "ED A1", 8, nullptr},
        {"CMPD [,U]", "10 A3 D4", 10, nullptr},
        {"NEG 5,X", "60 05", 7, nullptr},
        {"JMP ,X", "6E 84", 3, nullptr},
        {"STS -1,U", "10 EF 5F", 7, nullptr},
        {"CMPU 200,S", "11 A3 E9 00 C8", 11, nullptr},
    });
}

// ANDCC, ORCC and CWAI have no other form than the immediate one, so without '#' they emit nothing
// at all. Inherent instructions do not read the rest of the line, and mnemonics match in any mix
// of case.
TEST(M6809Encoder, ImmediateOnlyInherentAndPrebyteRows) {
    check_cases({
        {"ANDCC #$AF", "1C AF", 3, nullptr},
        {"ORCC #$50", "1A 50", 3, nullptr},
        {"CWAI #$EF", "3C EF", 20, nullptr},
        {"ANDCC $AF", "", -1, "Immediate Operand Required"},
        {"ORCC $50", "", -1, "Immediate Operand Required"},
        {"CWAI", "", -1, "Immediate Operand Required"},
        {"SWI", "3F", 19, nullptr},
        {"SWI2", "10 3F", 20, nullptr},
        {"SWI3", "11 3F", 20, nullptr},
        {"MUL", "3D", 11, nullptr},
        {"NOP ignored operand", "12", 2, nullptr},
        {"Lda #1", "86 01", 2, nullptr},
    });
}

// Displacements count from the end of the instruction. A short branch at $1000 ends at $1002, so
// $1081 is +127 and $0F82 is -128, the two limits. One step further is an error that emits FE, a
// branch to itself, and so keeps the length. LBRA has three bytes and LBEQ four, hence FF FD and
// FF FC for '*'. Long displacements wrap at 16 bits: $0000 - $1004 gives EF FC.
TEST(M6809Encoder, Branches) {
    check_cases({
        {"BRA *", "20 FE", 3, nullptr},
        {"BSR $1000", "8D FE", 7, nullptr},
        {"BEQ $1081", "27 7F", 3, nullptr},
        {"BEQ $0F82", "27 80", 3, nullptr},
        {"BNE $1082", "26 FE", 3, "Branch out of Range"},
        {"BNE $0F81", "26 FE", 3, "Branch out of Range"},
        {"LBRA *", "16 FF FD", 5, nullptr},
        {"LBEQ *", "10 27 FF FC", 6, nullptr},
        {"LBRN *", "10 21 FF FC", 5, nullptr},
        {"LBSR $2000", "17 0F FD", 9, nullptr},
        {"LBNE $0000", "10 26 EF FC", 6, nullptr},
    });
    // The short-branch range test is made in pass 2 only: pass 1 gives two bytes, silently.
    StatementResult far = assemble_statement(m6809_backend, "BRA $2000", 1);
    // This is the length pass 2 gives an out-of-range branch too: a short branch is reported
    // there, not widened to the long form.
    EXPECT_EQ(far.length, 2);
}

// The postbyte holds the source code in the high half and the destination in the low half: A is 8
// and B is 9, so TFR A,B gives 89. Both registers must have the same size. Any error puts 00
// there, which keeps the two bytes. A register name must be a whole word, so DATA is not read as
// D, and a blank before the comma counts as a missing comma.
TEST(M6809Encoder, RegisterPairs) {
    check_cases({
        {"TFR A,B", "1F 89", 6, nullptr},
        {"EXG X,Y", "1E 12", 8, nullptr},
        {"TFR D,PC", "1F 05", 6, nullptr},
        {"EXG CC,DP", "1E AB", 8, nullptr},
        {"tfr s,u", "1F 43", 6, nullptr},
        {"TFR A,X", "1F 00", 6, "Register Size Mismatch"},
        {"TFR X,B", "1F 00", 6, "Register Size Mismatch"},
        {"TFR A,PCR", "1F 00", 6, "PCR illegal here"},
        {"TFR PCR,X", "1F 00", 6, "PCR illegal here"},
        {"TFR A B", "1F 00", 6, "Missing ,"},
        {"TFR A ,B", "1F 00", 6, "Missing ,"},
        {"TFR Q,A", "1F 00", 6, "Register Name Required"},
        {"TFR A,", "1F 00", 6, "Register Name Required"},
        {"TFR", "1F 00", 6, "Register Name Required"},
        {"TFR DATA,X", "1F 00", 6, "Register Name Required"},
    });
}

// Each register sets one bit, and D sets those of A and B, so D,X,Y,U,PC gives F6. The cost is 5
// cycles plus one for each byte moved, here 5 + 10 = 15. It is added per name read, while the bit
// is only set once. Bit 6 means the other stack pointer, so a stack's own pointer is refused; the
// list is still read on, and PULS S,X keeps the bit and the 2 cycles of X.
TEST(M6809Encoder, RegisterLists) {
    check_cases({
        {"PSHS A,B,X", "34 16", 9, nullptr},
        {"PSHS D,X,Y,U,PC", "34 F6", 15, nullptr},
        {"PULS CC,A,B,DP,X,Y,U,PC", "35 FF", 17, nullptr},
        {"PSHU S", "36 40", 7, nullptr},
        {"PSHS A,A", "34 02", 7, nullptr},  // costed twice
        {"PSHS S", "34 00", 5, "Can't Push S on S"},
        {"PULS S,X", "35 10", 7, "Can't Pull S from S"},
        {"PSHU U", "36 00", 5, "Can't Push U on U"},
        {"PULU A,U", "37 02", 6, "Can't Pull U from U"},
        {"PSHS A,PCR", "34 02", 6, "Illegal Register Name"},
        {"PSHS A,Q", "34 02", 6, "Illegal Register Name"},
        {"PSHS A,", "34 02", 6, "Illegal Register Name"},
        {"PSHS", "", -1, "Register List Required"},
        {"PSHS A B", "34 02", 6, nullptr},  // the list ends at the blank
    });
}

// Only the cycle option makes the encoder count cycles.
TEST(M6809Encoder, NoCyclesWithoutTheOption) {
    TestAssembler t(m6809_backend, 2);
    // The leading blank puts LDA in the mnemonic field; a word in the first column would be a
    // label.
    t.set_line(" LDA [D,X]");
    dispatch_statement(t.as());
    // With cycles counted this operand costs 11, partly from the opcode and partly from the
    // postbyte, so 0 shows that neither part was added.
    EXPECT_EQ(t->stmt.line_cycles, 0);
}

TEST(M6809Encoder, AlternativeSpellingsGiveIdenticalCode) {
    // The spellings of a pair are compared with each other, not with fixed bytes; the tables above
    // hold the bytes themselves.
    const char* pairs[][2] = {
        {"LDA 5,X", "LDAA 5,X"}, {"LDB #1", "LDAB #1"}, {"ORA $40", "ORAA $40"}, {"ORB $1234", "ORAB $1234"},
        {"STA ,X", "STAA ,X"},   {"STB $40", "STAB $40"}, {"STD [,Y]", "STAD [,Y]"}, {"CMPX #1", "CPX #1"},
        {"CMPY 5,U", "CPY 5,U"}, {"ASL $40", "LSL $40"}, {"ASLA", "LSLA"},          {"ASLB", "LSLB"},
        {"BCC *", "BHS *"},      {"BCS *", "BLO *"},      {"LBCC *", "LBHS *"},      {"LBCS *", "LBLO *"},
        {"LDA ,X", "lda ,x"},    {"LDA ,X", "Lda ,X"},
    };
    for (auto& p : pairs) {
        SCOPED_TRACE(p[1]);
        StatementResult a = assemble_statement(m6809_backend, p[0]);
        StatementResult b = assemble_statement(m6809_backend, p[1]);
        // Two refused spellings would both give empty bytes and compare equal, so the first one
        // must have produced code.
        EXPECT_FALSE(a.bytes.empty());
        EXPECT_EQ(a.bytes, b.bytes);
        EXPECT_EQ(a.cycles, b.cycles);
    }
}

TEST(M6809Encoder, OtherCpusMnemonicsAreUnknown) {
    // "ADD A #1" checks that a separate accumulator letter is not joined to the mnemonic. LDAD is
    // refused although STAD is accepted as a spelling of STD.
    for (const char* s : {"PSHA", "INX", "IDIV", "ADD A #1", "ADD #1", "LDAD #1"}) {
        SCOPED_TRACE(s);
        StatementResult r = assemble_statement(m6809_backend, s);
        EXPECT_EQ(r.errors, std::vector<std::string>{"Unrecognized Mnemonic"});
        // An unknown mnemonic takes no space, so the addresses after it stay where they are.
        EXPECT_EQ(r.length, 0);
    }
}

// A name not defined yet keeps the long form in both passes.
TEST(M6809Encoder, ForwardReferencesTakeTheLongFormInBothPasses) {
    const struct {
        const char* statement;
        // Length of the whole instruction: LDA LATER,X has opcode, postbyte and two offset bytes,
        // and LDY LATER has a prebyte, opcode and two address bytes.
        int length;
    } cases[] = {
        {"LDA LATER,X", 4}, {"LDA LATER", 3}, {"NEG LATER", 3}, {"LDA LATER,PCR", 4},
        {"LDA LATER,PC", 4}, {"LDA [LATER,Y]", 4}, {"LDY LATER", 4}, {"LEAX LATER,S", 4},
        {"LDA LATER,X+", 1},  // an offset that is not known yet cannot be shown to be zero
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(assemble_statement(m6809_backend, c.statement, 1).length, c.length);
        // Pass 2 must repeat the choice of pass 1 even when it could do better, since a shorter
        // form here would shift every label after it.
        EXPECT_EQ(assemble_statement(m6809_backend, c.statement, 2).length, c.length);
    }
    StatementResult r = assemble_statement(m6809_backend, "LDA LATER,X");
    // The unknown offset is emitted as 0 but still as 16 bits (postbyte 89). A plain LDA 0,X would
    // be A6 84 with 4 cycles instead of 8, so the form depends on whether the name is known, not
    // on the value put in.
    EXPECT_EQ(hex_bytes(r.bytes), "A6 89 00 00");
    EXPECT_EQ(r.cycles, 8);
}

// A previously defined small value takes the short form.
TEST(M6809Encoder, DefinedSymbolsTakeTheShortForm) {
    // Must return void, because ASSERT_NE leaves the function with a plain return. A failure there
    // ends only this callback, not the test that passed it on.
    auto define = [](Assembler& as) {
        for (auto [name, value] : {std::pair{"SMALL", 5}, std::pair{"PAGE0", 0x40}}) {
            define_symbol(as, name, value, SYM_DEFINED, 1);
            SymbolEntry* sym = find_symbol(as, name);
            ASSERT_NE(sym, nullptr);
            sym->value = value;
            // Both marks are set so that the name already stands as defined when the pass-2
            // statement reads it; otherwise it would be treated like LATER in the test above.
            sym->flags |= SYM_DEFINED | SYM_DEFINED_PASS2;
        }
    };
    // 5 fits the offset field of the postbyte, so the instruction takes two bytes where an
    // undefined name takes four.
    EXPECT_EQ(hex_bytes(assemble_statement(m6809_backend, "LDA SMALL,X", 2, 0x1000, define).bytes), "A6 05");
    EXPECT_EQ(hex_bytes(assemble_statement(m6809_backend, "LDA PAGE0", 2, 0x1000, define).bytes), "96 40");
    // The offset is known here and is not zero, so auto-increment is refused and only the opcode
    // remains, the same length as with a name not known yet.
    EXPECT_EQ(hex_bytes(assemble_statement(m6809_backend, "LDA SMALL,X+", 2, 0x1000, define).bytes), "A6");
}

TEST(M6809Encoder, UnknownClassIsFatal) {
    TestAssembler t(m6809_backend, 1);
    t.set_operand("");
    // Calls the backend without a mnemonic lookup, so that a class number of the test's own
    // choosing can reach it.
    EXPECT_THROW(m6809_backend.assemble_instruction(t.as(), 0x12, 99), FatalError);
    // The message has to be in the output as well; the exception check above looks only at the
    // type.
    EXPECT_NE(t.out().find("Error in Mnemonic table"), std::string::npos);
}

}  // namespace

namespace {

// $10010 is out of the address space (the evaluator warns) but its bits 8-15 are clear.
TEST(M6809Encoder, TruncatedAddressesChooseByBitsEightToFifteen) {
    // Cut to 16 bits the address is $0010. Its high byte is 0, so LDA takes the direct form with
    // 10 as its address byte.
    StatementResult lda = assemble_statement(m6809_backend, "LDA $10010");
    EXPECT_EQ(lda.warnings, std::vector<std::string>{"Value Trucated"});
    EXPECT_EQ(hex_bytes(lda.bytes), "96 10");
    // The same operand takes the extended form with NEG. The address is cut to 00 10 all the same,
    // and the warning does not depend on the form.
    StatementResult neg = assemble_statement(m6809_backend, "NEG $10010");
    EXPECT_EQ(neg.warnings, std::vector<std::string>{"Value Trucated"});
    EXPECT_EQ(hex_bytes(neg.bytes), "70 00 10");
}

}  // namespace

namespace {

// '<' takes the direct form or the 8-bit offset, '>' the extended form or the 16-bit offset,
// whatever the value; a value the forced form cannot hold, or a form the operand lacks, is an
// error that keeps the forced length.
TEST(M6809Encoder, ForcedForms) {
    // The prefix fixes the form before the value is looked at: <0,X is 88 00, not the shorter 84.
    // A value that does not fit keeps its low byte, so 128 gives 80 and -129 gives 7F, with an
    // error. For PCR the forced size also fixes the end: <* is measured from $1003 and gives FD,
    // >* from $1004 and gives FF FC. Forms without a choice of size are encoded as usual besides
    // the error.
    check_cases({
        {"STA <$10", "97 10", 4, nullptr},
        {"STA >$10", "B7 00 10", 5, nullptr},
        {"LDA <$FF", "96 FF", 4, nullptr},
        {"LDY >$40", "10 BE 00 40", 7, nullptr},
        {"NEG <$40", "00 40", 6, nullptr},
        {"JMP >$40", "7E 00 40", 4, nullptr},
        {"LDA <LATER", "96 00", -1, "Symbol Undefined on pass 2"},
        {"LDA <0,X", "A6 88 00", 5, nullptr},
        {"LDA <-128,X", "A6 88 80", 5, nullptr},
        {"LDA <127,Y", "A6 A8 7F", 5, nullptr},
        {"LDA <128,X", "A6 88 80", 5, "Forced 8-bit offset out of range"},
        {"LDA <-129,X", "A6 88 7F", 5, "Forced 8-bit offset out of range"},
        {"LDA >0,X", "A6 89 00 00", 8, nullptr},
        {"LDA >5,S", "A6 E9 00 05", 8, nullptr},
        {"LDA [<1,U]", "A6 D8 01", 8, nullptr},
        {"LDA [>1,U]", "A6 D9 00 01", 11, nullptr},
        {"LDA <5,PC", "A6 8C 05", 5, nullptr},
        {"LDA >5,PC", "A6 8D 00 05", 9, nullptr},
        {"LDA <*,PCR", "A6 8C FD", 5, nullptr},
        {"LDA >*,PCR", "A6 8D FF FC", 9, nullptr},
        {"LDA <$1082,PCR", "A6 8C 7F", 5, nullptr},
        {"LDA <$1083,PCR", "A6 8C 80", 5, "Forced 8-bit offset out of range"},
        {"LDA [>$1234]", "A6 9F 12 34", 9, nullptr},
        {"LDA [<$1234]", "A6 9F 12 34", 9, "Forced addressing mode not available"},
        {"LDA <A,X", "A6 86", 5, "Forced addressing mode not available"},
        {"LDA <,X+", "A6 80", 6, "Forced addressing mode not available"},
        {"BRA <*", "20 FE", 3, "Forced addressing mode not available"},
        {"LBRA >*", "16 FF FD", -1, "Forced addressing mode not available"},
    });
    // Under OPT strict a forced direct address must lie in the page SETDP declared (0 here), and
    // "<<", "<=", ">>" and ">=" start no prefix: an empty term and an operator.
    check_cases({
        {"LDA <$100", "96 00", 4, "Forced direct address outside the direct page"},
        {"LDA <-1", "96 FF", 4, "Forced direct address outside the direct page"},
        {"LDA <<1", "96 00", 4, nullptr},
        {"LDA #<$1234", "86 01", 2, nullptr},
    }, strict);
    // Otherwise, with no SETDP or DIRECT in the pass, '<' takes the low byte of any address (the
    // program sets DP itself); after one the page is checked as before. In an operand '<' and
    // '>' of a term are its low and high byte.
    check_cases({
        {"LDA <$100", "96 00", 4, nullptr},
        {"STA <$E012", "97 12", 4, nullptr},
        {"LDA <<$1234", "96 34", 4, nullptr},
        {"LDA #<$1234", "86 34", 2, nullptr},
        {"LDA #>$1234", "86 12", 2, nullptr},
        {"LDX #>$1234*256+<$5678", "8E 12 78", 3, nullptr},
        {"LDA #-<1", "86 FF", 2, nullptr},
    });
    // Strict mode stays off, so the declared page alone turns the check on: the same statement
    // passes without an error in the table above.
    check_cases({{"LDA <$100", "96 00", 4, "Forced direct address outside the direct page"}},
                [](Assembler& as) { as.opt.direct_page_declared = true; });
}

// An operand instruction without its operand is reported, and keeps the length of the form the
// empty operand (a plain 0) gives.
TEST(M6809Encoder, MissingOperands) {
    // The empty operand counts as 0 and goes through the usual choice of form, so LDA becomes 96
    // 00 and LDD # takes three bytes. For LBNE the 0 is a target address, and $0000 - $1004 gives
    // EF FC.
    check_cases({
        {"LDA", "96 00", 4, "Instruction requires Operand"},
        {"STA", "97 00", 4, "Instruction requires Operand"},
        {"JMP", "0E 00", 3, "Instruction requires Operand"},
        {"LDX", "9E 00", 5, "Instruction requires Operand"},
        {"LDA <", "96 00", 4, "Instruction requires Operand"},
        {"LDA #", "86 00", 2, "Instruction requires Operand"},
        {"LDD #", "CC 00 00", 3, "Instruction requires Operand"},
        {"LBNE", "10 26 EF FC", -1, "Instruction requires Operand"},
    });
}

// An 8-bit immediate value must fit a signed or an unsigned byte (OPT strict), or have all bits
// above the low byte zeros or ones.
TEST(M6809Encoder, EightBitImmediateOutsideAByteWarns) {
    // Without strict, bits 8-15 decide: -129 is FF7F in 16 bits and passes because they are all
    // ones, while -257 is FEFF and warns. Strict mode goes by the range -128 to 255, so -129, -256
    // and $FF00 warn there as well. The LDD row is the counterexample: a 16-bit immediate value
    // gets no byte test.
    const struct {
        const char* statement;
        const char* bytes;
        bool warned;
        bool strict_warned;  // under OPT strict
    } cases[] = {
        {"LDA #255", "86 FF", false, false},  {"LDA #-128", "86 80", false, false},
        {"LDA #256", "86 00", true, true},    {"LDA #-129", "86 7F", false, true},
        {"LDA #-256", "86 00", false, true},  {"LDA #-257", "86 FF", true, true},
        {"LDA #~$80", "86 7F", false, true},  {"LDA #$FF00", "86 00", false, true},
        {"LDA #$FEFF", "86 FF", true, true},
        {"ANDCC #$1FF", "1C FF", true, true}, {"LDD #$FFFF", "CC FF FF", false, false},
    };
    for (const auto& c : cases)
        for (bool strict_reading : {false, true}) {
            // Each row runs twice, so the trace names the reading along with the statement.
            SCOPED_TRACE(std::string(c.statement) + (strict_reading ? " (strict)" : ""));
            StatementResult r = assemble_statement(m6809_backend, c.statement, 2, 0x1000,
                                                   [&](Assembler& as) { as.opt.strict = strict_reading; });
            // The same bytes are expected under both readings: strict changes the warning, not the
            // low byte that is emitted.
            EXPECT_EQ(hex_bytes(r.bytes), c.bytes);
            // A value that is too large is only warned about, so the error list must stay empty
            // even in strict mode.
            EXPECT_EQ(r.errors, std::vector<std::string>{});
            const bool warned = strict_reading ? c.strict_warned : c.warned;
            EXPECT_EQ(r.warnings, warned ? std::vector<std::string>{"Value Truncated"} : std::vector<std::string>{});
        }
}

}  // namespace

// The 68HC11 encoder statement by statement: bytes, cycle figures and messages of every class and
// prebyte page, of the bit instructions and branches, and of the malformed operands, at $1000.
#include <gtest/gtest.h>

#include "targets/m68hc11/classes.h"
#include "targets/m68hc11/m68hc11.h"
#include "tests/support/harness.h"
#include "tests/support/statement_runner.h"

namespace {

// Runs single statements through the 68HC11 back-end and compares the outcome with tables of
// expected results. Most tests only hold rows, which check_cases assembles in pass 2 for the
// figures and again in pass 1 for the length. The later tests cover what a row cannot express: the
// cycle option, the predefined symbols, names that are or are not yet defined, unknown mnemonics
// and a fatal error. They call assemble_statement with their own setup, or work on a TestAssembler
// directly.
struct Case {
    const char* statement;
    const char* bytes;  // pass-2 bytes, hexadecimal
    int cycles;
    std::vector<std::string> errors;
};

// A failing statement is held to exact bytes and cycles as well as its messages, because the code
// emitted after an error still decides where later labels fall. Rows have no column for warnings,
// so a statement that warns cannot be listed here.
void check_cases(const std::vector<Case>& cases, bool strict = false) {
    // The same hook goes to both assemblies below, so the two passes are compared under the same
    // strict setting.
    const auto setup = [=](Assembler& as) { as.opt.strict = strict; };
    for (const Case& c : cases) {
        // The expectations sit in a shared loop, so without the trace a failure would not tell
        // which row it came from.
        SCOPED_TRACE(c.statement);
        StatementResult r = assemble_statement(m68hc11_backend, c.statement, 2, 0x1000, setup);
        EXPECT_EQ(hex_bytes(r.bytes), c.bytes);
        EXPECT_EQ(r.cycles, c.cycles);
        // The whole list is compared, order and repeats included: a bare BSET must give the same
        // message twice, once for the address and once for the mask.
        EXPECT_EQ(r.errors, c.errors);
        EXPECT_EQ(r.warnings, std::vector<std::string>{});
        // Every statement, good or bad, has the same length in pass 1.
        EXPECT_EQ(assemble_statement(m68hc11_backend, c.statement, 1, 0x1000, setup).length, r.length);
    }
}

TEST(M68HC11Encoder, AccumulatorAndMemoryForms) {
    // Direct or extended follows from the value: $FF still fits one byte (96 FF), $100 does not
    // (B6 01 00), and -1 becomes the word FFFF. An index offset may be signed or unsigned, so -128
    // gives 80 and 255 gives FF. In this table the Y form is the X form behind prebyte 18, one
    // byte and one cycle more. A word after a complete operand is taken as a comment.
    check_cases({
        {"LDAA #$41", "86 41", 2, {}},
        {"LDAA $40", "96 40", 3, {}},
        {"LDAA $FF", "96 FF", 3, {}},
        {"LDAA $100", "B6 01 00", 4, {}},
        {"LDAA $1234", "B6 12 34", 4, {}},
        {"LDAA -1", "B6 FF FF", 4, {}},  // below 0: extended
        {"LDAA 5,X", "A6 05", 4, {}},
        {"LDAA 5,Y", "18 A6 05", 5, {}},
        {"LDAA X", "A6 00", 4, {}},
        {"LDAA Y", "18 A6 00", 5, {}},
        {"LDAA y", "18 A6 00", 5, {}},
        {"LDAA ,X", "A6 00", 4, {}},
        {"LDAA ,Y", "18 A6 00", 5, {}},
        {"LDAA 5,y comment", "18 A6 05", 5, {}},
        {"LDAA #-127", "86 81", 2, {}},
        {"LDAA #255", "86 FF", 2, {}},
        {"LDAA -128,X", "A6 80", 4, {}},
        {"LDAA 255,Y", "18 A6 FF", 5, {}},
        {"LDA #1", "86 01", 2, {}},
        {"ORB $40", "DA 40", 3, {}},
        {"STAA $40", "97 40", 3, {}},
        {"STAB $1234", "F7 12 34", 4, {}},
        {"STA 0,X", "A7 00", 4, {}},
        {"STB 0,Y", "18 E7 00", 5, {}},
        {"LDD #$1234", "CC 12 34", 3, {}},
        {"LDAD $40", "DC 40", 4, {}},
        {"ADDD 0,Y", "18 E3 00", 7, {}},
        {"STD $40", "DD 40", 4, {}},
        {"STAD 0,Y", "18 ED 00", 6, {}},
        {"LDS #$FF", "8E 00 FF", 3, {}},
        {"STS $1234", "BF 12 34", 5, {}},
        {"JSR $40", "9D 40", 5, {}},
        {"JSR $1234", "BD 12 34", 6, {}},
        {"JSR 0,X", "AD 00", 6, {}},
        {"JSR 0,Y", "18 AD 00", 7, {}},
        {"NEG $40", "70 00 40", 6, {}},  // no direct form
        {"NEG #$40", "70 00 40", 6, {}},
        {"NEG 0,X", "60 00", 6, {}},
        {"NEG 0,Y", "18 60 00", 7, {}},
        {"JMP $1234", "7E 12 34", 3, {}},
        {"JMP X", "6E 00", 3, {}},
        {"JMP 0,Y", "18 6E 00", 4, {}},
    });
}

TEST(M68HC11Encoder, IndexRegisterPages) {
    // The prebyte depends on the register and the index together. X instructions need none except
    // with ,Y, which takes CD; Y instructions use 18 except with ,X, which takes 1A; CPD uses 1A
    // except with ,Y, which takes CD. So LDY 0,X and LDY 0,Y both take three bytes and 6 cycles,
    // and differ only in the prebyte.
    check_cases({
        {"LDX #$1234", "CE 12 34", 3, {}},
        {"LDX $40", "DE 40", 4, {}},
        {"LDX $1234", "FE 12 34", 5, {}},
        {"LDX 0,X", "EE 00", 5, {}},
        {"LDX 0,Y", "CD EE 00", 6, {}},
        {"CPX 0,Y", "CD AC 00", 7, {}},
        {"CMPX #1", "8C 00 01", 4, {}},
        {"STX $40", "DF 40", 4, {}},
        {"STX 0,Y", "CD EF 00", 6, {}},
        {"LDY #$1234", "18 CE 12 34", 4, {}},
        {"LDY $40", "18 DE 40", 5, {}},
        {"LDY $1234", "18 FE 12 34", 6, {}},
        {"LDY 0,X", "1A EE 00", 6, {}},
        {"LDY 0,Y", "18 EE 00", 6, {}},
        {"CPY #1", "18 8C 00 01", 5, {}},
        {"CMPY $40", "18 9C 40", 6, {}},
        {"CPY 0,X", "1A AC 00", 7, {}},
        {"CPY 0,Y", "18 AC 00", 7, {}},
        {"STY $40", "18 DF 40", 5, {}},
        {"STY $1234", "18 FF 12 34", 6, {}},
        {"STY 0,X", "1A EF 00", 6, {}},
        {"STY 0,Y", "18 EF 00", 6, {}},
        {"CPD #1", "1A 83 00 01", 5, {}},
        {"CMPD $40", "1A 93 40", 6, {}},
        {"CPD $1234", "1A B3 12 34", 7, {}},
        {"CPD 0,X", "1A A3 00", 7, {}},
        {"CPD 0,Y", "CD A3 00", 7, {}},
    });
}

TEST(M68HC11Encoder, InherentAndBranchRows) {
    // Displacements count from the end of the two-byte instruction, here $1002. $1081 gives +$7F
    // and $0F82 gives -$80, the two limits; one address further on either side is refused. A
    // refused branch emits FE, which is -2 and leads back to $1000. BRA without an operand reports
    // that and then fails the range check too.
    check_cases({
        {"IDIV", "02", 41, {}},
        {"FDIV", "03", 41, {}},
        {"STOP", "CF", 2, {}},
        {"XGDX", "8F", 3, {}},
        {"XGDY", "18 8F", 4, {}},
        {"ABY", "18 3A", 4, {}},
        {"PULY", "18 38", 6, {}},
        {"NOP anything at all", "01", 2, {}},
        {"BRA *", "20 FE", 3, {}},
        {"BRN *+2", "21 00", 3, {}},
        {"BSR $1081", "8D 7F", 6, {}},
        {"BNE $0F82", "26 80", 3, {}},
        {"BEQ $1082", "27 FE", 3, {"Branch out of Range"}},
        {"BEQ $0F81", "27 FE", 3, {"Branch out of Range"}},
        {"BRA", "20 FE", 3, {"Instruction requires Operand", "Branch out of Range"}},
    });
}

TEST(M68HC11Encoder, BitInstructions) {
    // The displacement is the last byte, so it counts from $1004 for four-byte forms and from
    // $1005 behind prebyte 18. That is why a branch to * is FC in one and FB in the other, and why
    // $1084 is just in reach (7F) for the Y form. Offsets stop at -127 here: -128,X is reported
    // though 80 is still emitted, while LDAA takes the same offset. For masks, ~$81 is -130, whose
    // upper bits are all ones, so 7E passes; $FEFF has mixed upper bits and is reported.
    check_cases({
        {"BSET $10 $80", "14 10 80", 6, {}},
        {"BCLR $FF #$01", "15 FF 01", 6, {}},
        {"BSET #$10 $80", "14 10 80", 6, {}},  // '#' on the address: still direct
        {"BSET 5,X $80", "1C 05 80", 7, {}},
        {"BSET ,X $80", "1C 00 80", 7, {}},
        {"BSET X $80", "1C 00 80", 7, {}},
        {"BCLR 5,Y $01", "18 1D 05 01", 8, {}},
        {"BCLR Y $01", "18 1D 00 01", 8, {}},
        {"BCLR 5,Y\t \t$01", "18 1D 05 01", 8, {}},
        {"BRSET $10 $01 *", "12 10 01 FC", 6, {}},
        {"BRCLR $10 $01 $0F84", "13 10 01 80", 6, {}},
        {"BRCLR 0,X $80 *", "1F 00 80 FC", 7, {}},
        {"BRSET 0,Y $80 *", "18 1E 00 80 FB", 8, {}},
        {"BRSET 0,Y $80 $1084", "18 1E 00 80 7F", 8, {}},
        // Comma-separated lists: indexed only with ,X or ,Y after the offset; '#' on the mask optional.
        {"BSET $10,$80", "14 10 80", 6, {}},
        {"BCLR $10,$01", "15 10 01", 6, {}},
        {"BSET $10,#$01", "14 10 01", 6, {}},
        {"BCLR 0,X,#$01", "1D 00 01", 7, {}},
        {"BSET 5,Y,$80", "18 1C 05 80", 8, {}},
        {"BSET ,X,$80", "1C 00 80", 7, {}},
        {"BRSET $10,#$01,*", "12 10 01 FC", 6, {}},
        {"BRCLR 0,X,#$80,*", "1F 00 80 FC", 7, {}},
        {"BRSET 0,Y,#$80,$1084", "18 1E 00 80 7F", 8, {}},
        {"BSET <$10,$01", "14 10 01", 6, {}},
        {"BSET <$100,$01", "14 00 01", 6, {"ADDRESS Out of Range", "Forced direct address outside the direct page"}},
        {"BSET >$10,$01", "14 10 01", 6, {"Forced addressing mode not available"}},
        {"BSET -127,X 255", "1C 81 FF", 7, {}},
        {"BSET $100 $01", "14 00 01", 6, {"ADDRESS Out of Range", "Unknown Addressing Mode"}},
        {"BSET -128,X $01", "1C 80 01", 7, {"ADDRESS Out of Range"}},
        {"BSET 256,Y $01", "18 1C 00 01", 8, {"ADDRESS Out of Range"}},
        {"BSET $10 $100", "14 10 00", 6, {"MASK Truncated to 8 bits"}},
        {"BCLR $10 -128", "15 10 80", 6, {}},
        {"BCLR 0,X,#~$81", "1D 00 7E", 7, {}},
        {"BCLR $10 $FEFF", "15 10 FF", 6, {"MASK Truncated to 8 bits"}},
        {"BSET $10", "14 10 00", 6, {"Instruction requires Operand"}},
        {"BSET", "14 00 00", 6, {"Instruction requires Operand", "Instruction requires Operand"}},
        {"BRSET $10 $01", "12 10 01 FC", 6, {"Instruction requires Operand", "Branch out of Range"}},
        // Out of range: the displacement leads back to the instruction's first byte.
        {"BRSET $10 $01 $1085", "12 10 01 FC", 6, {"Branch out of Range"}},
        {"BRCLR 0,Y $01 $2000", "18 1F 00 01 FB", 8, {"Branch out of Range"}},
    });
}

// '<' takes the direct form, '>' the extended one, whatever the value; a form the instruction
// lacks, or a value outside page 0, is an error that keeps the forced length.
TEST(M68HC11Encoder, ForcedForms) {
    // LDAA <$100 stays two bytes long and keeps only the low byte, 00. CLR has no direct form, so
    // <$10 is reported and the three-byte extended form is used. On an indexed operand '<' passes
    // silently, since the offset is a byte anyway, but '>' is an error.
    check_cases({
        {"LDAA <$10", "96 10", 3, {}},
        {"LDAA >$10", "B6 00 10", 4, {}},
        {"LDY <$10", "18 DE 10", 5, {}},
        {"STX >$10", "FF 00 10", 5, {}},
        {"JSR <$10", "9D 10", 5, {}},
        {"LDAA <$FF", "96 FF", 3, {}},
        {"LDAA <$100", "96 00", 3, {"Forced direct address outside the direct page"}},
        {"CLR <$10", "7F 00 10", 6, {"Forced addressing mode not available"}},
        {"CLR >$10", "7F 00 10", 6, {}},
        {"LDAA <5,Y", "18 A6 05", 5, {}},
        {"LDAA >5,X", "A6 05", 4, {"Forced addressing mode not available"}},
        {"BNE >*", "26 FE", 3, {"Forced addressing mode not available"}},
    });
}

// PSH A, PUL B: the spaced spellings of PSHA and PULB.
TEST(M68HC11Encoder, PushAndPullWithTheAccumulatorWord) {
    // PSH with no accumulator word is an error, yet it emits 36, the code for A, so the statement
    // keeps its length of one byte.
    check_cases({
        {"PSH A", "36", 3, {}},
        {"PSH B", "37", 3, {}},
        {"pul a", "32", 4, {}},
        {"PUL B", "33", 4, {}},
        {"PSH", "36", 3, {"Unrecognized Opcode"}},
    });
}

// The strict table and the default one share the rows #-128 and #~$80. ~$80 is -129: its upper
// bits are all ones, so it passes by default, but it lies below -127 and is reported under strict.
// The bytes are the same either way; only the message changes.
TEST(M68HC11Encoder, FailureMessages) {
    // A byte is -127..255 under OPT strict; otherwise any value whose bits above the low byte
    // are all zeros or all ones.
    check_cases({
        {"LDAA #-128", "86 80", 2, {"Value Truncated"}},
        {"ANDA #~$80", "84 7F", 2, {"Value Truncated"}},
        {"BCLR $10 -128", "15 10 80", 6, {"MASK Truncated to 8 bits"}},
    }, true);
    // After an error the encoder carries on with what it has. A missing value counts as 0, so LDAA
    // alone gives 96 00, while NEG, lacking a direct form, gives 70 00 00. An immediate on a store
    // or JSR is reported and then encoded as an address: #5 goes direct, #$1234 extended. A value
    // too wide keeps its low byte: -257 gives FF, and the offset -129 gives 7F.
    check_cases({
        {"LDAA #-128", "86 80", 2, {}},
        {"ANDA #~$80", "84 7F", 2, {}},
        {"LDAA #-257", "86 FF", 2, {"Value Truncated"}},
        {"LDAA #256", "86 00", 2, {"Value Truncated"}},
        {"LDAA #1,X", "86 01", 2, {"Address mode conflict"}},
        {"LDX #1,X", "CE 00 01", 3, {"Address mode conflict"}},
        {"LDAA #", "86 00", 2, {"Instruction requires Operand"}},
        {"LDD #", "CC 00 00", 3, {"Instruction requires Operand"}},
        {"LDAA", "96 00", 3, {"Instruction requires Operand"}},
        {"LDY", "18 DE 00", 5, {"Instruction requires Operand"}},
        {"NEG", "70 00 00", 6, {"Instruction requires Operand"}},
        {"LDAA 256,X", "A6 00", 4, {"Value Truncated - INDEX"}},
        {"LDAA -129,Y", "18 A6 7F", 5, {"Value Truncated - INDEX"}},
        {"LDAA 5,", "A6 05", 4, {"Indexed Instruction syntax"}},
        {"LDAA 5,Q", "A6 05", 4, {"Indexed Instruction syntax"}},
        {"LDAA 5)Q,X", "A6 05", 4, {"Indexed Instruction syntax", "Indexed Instruction syntax"}},
        {"LDAA ,", "A6 00", 4, {"Instruction requires Operand", "Indexed Instruction syntax"}},
        {"STAA #5", "97 05", 3, {"Immediate Addressing Illegal"}},
        {"STX #$1234", "FF 12 34", 5, {"Immediate Addressing Illegal"}},
        {"STY #1", "18 DF 01", 5, {"Immediate Addressing Illegal"}},
        {"JSR #$40", "9D 40", 5, {"Immediate Addressing Illegal"}},
    });
}

// Code bytes shown in the listing, the cycle figure left alone without -c.
TEST(M68HC11Encoder, NoCyclesWithoutTheOption) {
    TestAssembler t(m68hc11_backend, 2);
    t->emit.location_counter = 0x1000;
    // The leading blank matters: a word in the first column would be read as a label.
    t.set_line(" BCLR 5,Y $01");
    dispatch_statement(t.as());
    EXPECT_EQ(t->stmt.line_cycles, 0);
    // Four bytes: 18 1D 05 01, with the prebyte counted.
    EXPECT_EQ(t->emit.line_code_count, 4);
}

TEST(M68HC11Encoder, ReservedRegisterWords) {
    TestAssembler t(m68hc11_backend, 1);
    // Both letter cases must be found, since operands may be written ,x or ,X. The flags are
    // compared whole, so an extra bit fails as well; X and Y differ only in the top two bits.
    for (auto [name, flags] : {std::pair{"x", 0x48C0u}, std::pair{"X", 0x48C0u}, std::pair{"y", 0x88C0u}, std::pair{"Y", 0x88C0u}}) {
        SymbolEntry* sym = find_symbol(t.as(), name);
        // Stops the test here, because the next lines read through the pointer.
        ASSERT_NE(sym, nullptr) << name;
        EXPECT_EQ(sym->flags, flags) << name;
        EXPECT_EQ(sym->value, 0) << name;
    }
    EXPECT_NE(find_symbol(t.as(), "ASCT"), nullptr);
    // D is no reserved word, although LDD and CPD work on that register, so a program may use it
    // as a name of its own.
    EXPECT_EQ(find_symbol(t.as(), "D"), nullptr);
    // One past $FFFF, the highest address a 16-bit word can hold.
    EXPECT_EQ(t->eval.address_limit, 0x10000);
    EXPECT_EQ(m68hc11_backend.identity, "VORK68HC11");
    // The operand fuzz test takes its mnemonics from primary_table alone, which covers the full
    // set only while this table is empty.
    EXPECT_TRUE(m68hc11_backend.secondary_table.empty());
}

// A name not defined yet takes the extended form in both passes; one already defined and
// in the direct page takes the direct form.
TEST(M68HC11Encoder, ForwardReferencesTakeTheExtendedForm) {
    // One statement without a prebyte, two with one, and a store, so the length is checked with
    // and without the extra byte.
    for (const char* statement : {"LDAA LATER", "LDY LATER", "CPD LATER", "STX LATER"}) {
        SCOPED_TRACE(statement);
        const int32_t pass1 = assemble_statement(m68hc11_backend, statement, 1).length;
        EXPECT_EQ(assemble_statement(m68hc11_backend, statement, 2).length, pass1);
    }
    // The unknown name counts as 0, which would fit the direct page; the extended form shows that
    // the choice rests on the name being undefined and not on its value.
    EXPECT_EQ(hex_bytes(assemble_statement(m68hc11_backend, "LDAA LATER").bytes), "B6 00 00");
    // Setup hook that enters PAGE0 as $40 before the statement is assembled, marked as defined in
    // both passes so that pass 2 does not treat it as a forward reference.
    auto define = [](Assembler& as) {
        define_symbol(as, "PAGE0", 0x40, SYM_DEFINED, 1);
        SymbolEntry* sym = find_symbol(as, "PAGE0");
        // Inside a lambda this returns only from the lambda: the test goes on, and the byte
        // comparison below still runs.
        ASSERT_NE(sym, nullptr);
        sym->flags |= SYM_DEFINED_PASS2;
    };
    EXPECT_EQ(hex_bytes(assemble_statement(m68hc11_backend, "LDAA PAGE0", 2, 0x1000, define).bytes), "96 40");
    // The same name serves as index offset and as mask, so both trailing bytes are 40.
    EXPECT_EQ(hex_bytes(assemble_statement(m68hc11_backend, "BSET PAGE0,Y PAGE0", 2, 0x1000, define).bytes),
              "18 1C 40 40");
}

// Words of the other programs' instruction sets are not instructions here.
TEST(M68HC11Encoder, OtherCpusMnemonicsAreUnknown) {
    // ADD A is listed because PSH A is accepted: the spaced accumulator spelling does not extend
    // to ADD.
    for (const char* statement : {"LDU #1", "LEAX 1,X", "TFR A,B", "SWI2", "LBRA *", "ADD A #1"}) {
        SCOPED_TRACE(statement);
        StatementResult r = assemble_statement(m68hc11_backend, statement);
        EXPECT_EQ(r.errors, std::vector<std::string>{"Unrecognized Mnemonic"});
        // An unknown word emits nothing, so it moves no label after it.
        EXPECT_EQ(r.length, 0);
    }
}

TEST(M68HC11Encoder, UnknownClassIsFatal) {
    TestAssembler t(m68hc11_backend, 1);
    t.set_operand("");
    // The back-end is called directly with a class number it does not handle, bypassing the
    // mnemonic lookup.
    EXPECT_THROW(m68hc11_backend.assemble_instruction(t.as(), 0x12, 2), FatalError);
    // The message must already be in the output when the exception leaves the encoder.
    EXPECT_NE(t.out().find("Error in Mnemonic table"), std::string::npos);
}

}  // namespace

// The 6800/6801 encoder statement by statement: bytes, cycle figures and messages of every
// addressing form, the accumulator written in the operand, and the malformed operands, at $1000
// in absolute mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "targets/m6800/m6800.h"
#include "tests/support/harness.h"
#include "tests/support/statement_runner.h"

namespace {

// One statement and everything it must produce. errors may not be nullptr, because it is compared
// with a std::string; "" stands for none. warning holds the text of a single message without the
// semicolon, which check_cases adds.
struct Case {
    const char* statement;
    const char* bytes;    // pass-2 bytes, hexadecimal
    int cycles;           // -1: not checked
    const char* errors;   // "first;second;" in order; "" for none
    const char* warning;  // nullptr: no warning
};

// Every text gets its own closing semicolon, so one comparison checks the number, the order and
// the wording of the messages, and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& texts) {
    std::string s;
    for (const std::string& t : texts) s += t + ";";
    return s;
}

// Sets both flags directly, as a single statement is assembled here with no OPT line before it.
// The 6801's additions are in the secondary table, which is not searched by default.
void enable_6801(Assembler& as) { as.opt.secondary_table_enabled = as.opt.secondary_table_this_pass = true; }

// Runs each case in pass 2 and compares bytes, length, cycles and messages, then runs it again in
// pass 1 for the length alone. The two lengths have to agree, since labels get their addresses in
// pass 1 and would be wrong if a statement changed its size later.
void check_cases(const std::vector<Case>& cases, bool with_6801 = false, bool strict = false) {
    // Both runs of a case get the same setup, because a different table or strictness in pass 1
    // could change the length.
    const std::function<void(Assembler&)> setup = [=](Assembler& as) {
        if (with_6801) enable_6801(as);
        as.opt.strict = strict;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        StatementResult r = assemble_statement(m6800_backend, c.statement, 2, 0x1000, setup);
        EXPECT_EQ(hex_bytes(r.bytes), c.bytes);
        // The length moves the location counter, so it must equal the number of bytes put out,
        // also for a statement with errors.
        EXPECT_EQ(r.length, static_cast<int32_t>(r.bytes.size()));
        if (c.cycles >= 0) {
            EXPECT_EQ(r.cycles, c.cycles);
        }
        EXPECT_EQ(joined(r.errors), c.errors);
        // A case without a warning is compared with an empty string, so an unexpected warning
        // fails it too.
        EXPECT_EQ(joined(r.warnings), c.warning ? std::string(c.warning) + ";" : std::string());
        // Every statement, good or bad, has the same length in pass 1.
        EXPECT_EQ(assemble_statement(m6800_backend, c.statement, 1, 0x1000, setup).length, r.length);
    }
}

TEST(M6800Encoder, ImmediateDirectAndExtended) {
    // An address of 0 to 255 takes the direct form and a larger one the extended form: 255 gives
    // 96 FF and 256 gives B6 01 00. An immediate byte may be -256 to 255 before it is reported as
    // truncated, and $FF80 passes as the 16-bit form of -128. ~$80 is -129, whose low byte is $7F.
    // Faulty statements still put out an instruction of a definite length, so the code after them
    // keeps its addresses.
    check_cases({
        {"LDAA #$41", "86 41", 2, "", nullptr},
        {"LDAA $40", "96 40", 3, "", nullptr},
        {"LDAA $1234", "B6 12 34", 4, "", nullptr},
        {"LDAA 255", "96 FF", 3, "", nullptr},
        {"LDAA 256", "B6 01 00", 4, "", nullptr},
        {"LDAA -1", "B6 FF FF", 4, "", nullptr},  // not on page 0
        {"SUBB $10", "D0 10", 3, "", nullptr},
        {"LDAA #255", "86 FF", 2, "", nullptr},
        {"LDAA #-127", "86 81", 2, "", nullptr},
        {"LDAA #256", "86 00", 2, "", "Value Truncated"},
        {"LDAA #-128", "86 80", 2, "", nullptr},
        {"ANDA #~$80", "84 7F", 2, "", nullptr},
        {"LDAA #-256", "86 00", 2, "", nullptr},
        {"LDAA #-257", "86 FF", 2, "", "Value Truncated"},
        {"LDAA #$FF80", "86 80", 2, "", nullptr},
        {"LDAA #<$1234", "86 34", 2, "", nullptr},
        {"LDAA #>$1234", "86 12", 2, "", nullptr},
        {"LDAA #", "86 00", 2, "Instruction requires Operand;", nullptr},
        {"LDAA", "B6 00 00", 4, "Instruction requires Operand;", nullptr},
        {"LDAA #1,X", "86 01", 2, "Address mode conflict;", nullptr},
        {"LDAA 5 #note", "96 05", 3, "", nullptr},  // a '#' word after the operand is a comment
        {"LDAA 1,X #BYTES", "A6 01", 5, "", nullptr},
        {"LDA A #1", "86 01", 2, "", nullptr},     // after the accumulator word, '#' is immediate
        {"LDX #$1234", "CE 12 34", 3, "", nullptr},
        {"LDX #1,X", "CE 00 01", 3, "Address mode conflict;", nullptr},
        {"LDS #", "8E 00 00", 3, "Instruction requires Operand;", nullptr},
        {"CPX #-1", "8C FF FF", 3, "", nullptr},
        {"LDX $40", "DE 40", 4, "", nullptr},
        {"LDX $1234", "FE 12 34", 5, "", nullptr},
        {"STAA $40", "97 40", 4, "", nullptr},
        {"STAA $1234", "B7 12 34", 5, "", nullptr},
        {"STAA #5", "97 05", 4, "Immediate Addressing Illegal;", nullptr},
        {"STX #$1234", "FF 12 34", 6, "Immediate Addressing Illegal;", nullptr},
        {"JSR $0040", "BD 00 40", 9, "", nullptr},  // 9D is the 6801's direct JSR
        {"JSR $1234", "BD 12 34", 9, "", nullptr},
    });
    // OPT strict: a byte is -127..255.
    check_cases({
        {"LDAA #-128", "86 80", 2, "", "Value Truncated"},
        {"ANDA #~$80", "84 7F", 2, "", "Value Truncated"},
    }, false, true);
}

TEST(M6800Encoder, IndexedForms) {
    // The offset is one byte from -128 to 255, and outside that range its low byte is kept with a
    // warning: -129 is $FF7F and gives $7F, 256 gives 0. A missing offset counts as 0, and so does
    // a bare X. With any other register name the indexed instruction is still put out, beside the
    // error, to keep its length.
    check_cases({
        {"LDAA 5,X", "A6 05", 5, "", nullptr},
        {"LDAA ,X", "A6 00", 5, "", nullptr},
        {"LDAA X", "A6 00", 5, "", nullptr},
        {"LDAA x", "A6 00", 5, "", nullptr},
        {"LDAA 0,x", "A6 00", 5, "", nullptr},
        {"LDAA X+1", "A6 01", 5, "", nullptr},  // the register name leads: offset 1
        {"LDAA 5,X comment", "A6 05", 5, "", nullptr},
        {"LDAA 5,Y", "A6 05", 5, "Indexed Instruction syntax;", nullptr},
        {"LDAA ,Y", "A6 00", 5, "Instruction requires Operand;Indexed Instruction syntax;", nullptr},
        {"LDAA -128,X", "A6 80", 5, "", nullptr},
        {"LDAA 255,X", "A6 FF", 5, "", nullptr},
        {"LDAA -129,X", "A6 7F", 5, "", "Value Truncated"},
        {"LDAA 256,X", "A6 00", 5, "", "Value Truncated"},
        {"STAA 5,X", "A7 05", 6, "", nullptr},
        {"LDX 5,X", "EE 05", 6, "", nullptr},
        {"STX ,X", "EF 00", 7, "", nullptr},
        {"JSR 0,X", "AD 00", 8, "", nullptr},
        {"JSR X", "AD 00", 8, "", nullptr},
    });
}

TEST(M6800Encoder, MemoryRowsAndTheirAccumulatorForms) {
    // In these rows the first digit of the opcode selects the form and the second the operation:
    // CLR is 4F for A, 5F for B, 6F indexed and 7F extended. A page-0 address such as $10
    // therefore takes three bytes. A word after the accumulator name is a comment, as in TST b
    // rest.
    check_cases({
        {"NEG A", "40", 2, "", nullptr},
        {"NEG B", "50", 2, "", nullptr},
        {"CLR B", "5F", 2, "", nullptr},
        {"CLR a", "4F", 2, "", nullptr},  // A and B are never symbols here
        {"TST b rest", "5D", 2, "", nullptr},
        {"ROR A", "46", 2, "", nullptr},
        {"CLR 5,X", "6F 05", 7, "", nullptr},
        {"CLR X", "6F 00", 7, "", nullptr},
        {"CLR $10", "7F 00 10", 6, "", nullptr},  // no direct form
        {"CLR #$10", "7F 00 10", 6, "", nullptr},
        {"INC $1234", "7C 12 34", 6, "", nullptr},
        {"CLR", "7F 00 00", 6, "Instruction requires Operand;", nullptr},
        {"JMP $1234", "7E 12 34", 3, "", nullptr},
        {"JMP 0,X", "6E 00", 4, "", nullptr},
        {"JMP 5,Y", "6E 05", 4, "Indexed Instruction syntax;", nullptr},
    });
}

TEST(M6800Encoder, AccumulatorNamedInTheOperand) {
    // The accumulator word selects the same opcode as the joined mnemonic, and B's opcode lies $40
    // above A's: 8B and CB for ADD, B7 and F7 for STA. What follows the word is then read like any
    // other operand. Without the word no opcode can be chosen, so a zero byte takes its place and
    // the length stays at three.
    check_cases({
        {"ADD A #1", "8B 01", 2, "", nullptr},
        {"ADD b #1", "CB 01", 2, "", nullptr},
        {"ADD B 5,X", "EB 05", 5, "", nullptr},
        {"SUB B $FF", "D0 FF", 3, "", nullptr},
        {"CMP A $1234", "B1 12 34", 4, "", nullptr},
        {"LDA A X", "A6 00", 5, "", nullptr},
        {"STA B $1234", "F7 12 34", 5, "", nullptr},
        {"STA A $40", "97 40", 4, "", nullptr},
        {"STA B 0,X", "E7 00", 6, "", nullptr},
        {"STA A #5", "97 05", 4, "Immediate Addressing Illegal;", nullptr},
        {"ADD A", "BB 00 00", 4, "Instruction requires Operand;", nullptr},
        {"ADD A #1,X", "8B 01", 2, "Address mode conflict;", nullptr},
        {"ADD 5", "00 00 05", 2, "Unrecognized Opcode;", nullptr},
        {"ADD", "00 00 00", 2, "Unrecognized Opcode;", nullptr},
        {"ADD $1234,X", "00 12 34", 2, "Unrecognized Opcode;", nullptr},
        {"STA 5", "00 00 05", 4, "Unrecognized Opcode;", nullptr},
    });
}

TEST(M6800Encoder, BranchesAndInherentRows) {
    // The displacement counts from the address after the two-byte branch, $1002. $1081 is
    // therefore the farthest target forward ($7F) and $0F82 the farthest back ($80, or -128). One
    // address beyond either is an error, and the operand becomes FE, a branch to itself. BRA
    // without an operand reports both the missing operand and the range.
    check_cases({
        {"BRA *", "20 FE", 4, "", nullptr},
        {"BRA $1081", "20 7F", 4, "", nullptr},
        {"BRA $0F82", "20 80", 4, "", nullptr},
        {"BNE $1082", "26 FE", 4, "Branch out of Range;", nullptr},
        {"BEQ $0F81", "27 FE", 4, "Branch out of Range;", nullptr},
        {"BSR *+2", "8D 00", 8, "", nullptr},
        {"BRA", "20 FE", 4, "Instruction requires Operand;Branch out of Range;", nullptr},
        {"BRA -2147483648", "20 FE", 4, "Branch out of Range;", "Value Trucated"},
        {"NOP", "01", 2, "", nullptr},
        {"SWI", "3F", 12, "", nullptr},
        {"RTI", "3B", 10, "", nullptr},
        {"NEGA 5,X anything", "40", 2, "", nullptr},  // the operand field is not looked at
    });
}

TEST(M6800Encoder, The6801AdditionsOnlyAfterOptZ01) {
    // Without the secondary table these names are unknown: they put out no bytes, have length 0
    // and take no cycles.
    check_cases({{"LDD #1", "", 0, "Unrecognized Mnemonic;", nullptr},
                 {"MUL", "", 0, "Unrecognized Mnemonic;", nullptr}});
    // The same statements with the table switched on. LDD and STD follow the 6800's rules for
    // choosing direct or extended, and STD refuses an immediate operand just as STAA does.
    check_cases(
        {
            {"LDD #1", "CC 00 01", 3, "", nullptr},
            {"LDD $40", "DC 40", 4, "", nullptr},
            {"LDD 5,X", "EC 05", 5, "", nullptr},
            {"LDD $1234", "FC 12 34", 5, "", nullptr},
            {"STD $40", "DD 40", 4, "", nullptr},
            {"STD #1", "DD 01", 4, "Immediate Addressing Illegal;", nullptr},
            {"ADDD #$1234", "C3 12 34", 4, "", nullptr},
            {"ADDD 5,X", "E3 05", 6, "", nullptr},
            {"SUBD $40", "93 40", 5, "", nullptr},
            {"MUL", "3D", 10, "", nullptr},
            {"ABX", "3A", 3, "", nullptr},
            {"PULX", "38", 5, "", nullptr},
            {"LSLD", "05", 3, "", nullptr},
            {"LDAA #1", "86 01", 2, "", nullptr},  // the main table is searched first
        },
        true);
}

// '<' takes the direct form, '>' the extended one, whatever the value, also after the
// accumulator word; a form the instruction lacks, or a value outside page 0, is an error.
TEST(M6800Encoder, ForcedForms) {
    // A forced form fixes the length before the value is known. LDX <LATER is two bytes in pass 1
    // as well as in pass 2, although LATER has no value. When the form is refused, the instruction
    // falls back to one it has: CLR <$10 becomes the extended 7F 00 10, with an error. $100 does
    // not fit the direct page, so only its low byte remains.
    check_cases({
        {"LDAA <$10", "96 10", 3, "", nullptr},
        {"LDAA >$10", "B6 00 10", 4, "", nullptr},
        {"LDA A <$10", "96 10", 3, "", nullptr},
        {"STA B >$10", "F7 00 10", 5, "", nullptr},
        {"LDAA <$FF", "96 FF", 3, "", nullptr},
        {"LDAA <$100", "96 00", 3, "Forced direct address outside the direct page;", nullptr},
        {"LDX <LATER", "DE 00", 4, "Symbol Undefined on pass 2;", nullptr},
        {"CLR <$10", "7F 00 10", 6, "Forced addressing mode not available;", nullptr},
        {"CLR >$10", "7F 00 10", 6, "", nullptr},
        {"LDAA <5,X", "A6 05", 5, "", nullptr},
        {"LDAA >5,X", "A6 05", 5, "Forced addressing mode not available;", nullptr},
        {"BRA <*", "20 FE", 4, "Forced addressing mode not available;", nullptr},
        // JSR's direct form is the 6801's: without OPT z01 a page-0 target is called extended.
        {"JSR $10", "BD 00 10", 9, "", nullptr},
        {"JSR >$10", "BD 00 10", 9, "", nullptr},
        {"JSR <$10", "BD 00 10", 9, "Forced addressing mode not available;", nullptr},
    });
    // After OPT z01, with the 6801's cycle figures.
    check_cases({{"JSR $10", "9D 10", 5, "", nullptr}, {"JSR <$10", "9D 10", 5, "", nullptr},
                 {"JSR >$10", "BD 00 10", 6, "", nullptr}, {"LDD <$40", "DC 40", 4, "", nullptr}},
                true);
}

// PSH A, PUL B: the original spellings of PSHA and PULB.
TEST(M6800Encoder, PushAndPullWithTheAccumulatorWord) {
    // These are one-byte instructions, so a missing or wrong accumulator must still give one byte:
    // the opcode for A is put out together with the error.
    check_cases({
        {"PSH A", "36", 4, "", nullptr},
        {"psh b", "37", 4, "", nullptr},
        {"PUL A", "32", 4, "", nullptr},
        {"PUL B", "33", 4, "", nullptr},
        {"PSH", "36", 4, "Unrecognized Opcode;", nullptr},
        {"PUL X", "32", 4, "Unrecognized Opcode;", nullptr},
    });
}

// The listing shows ADD A as the operation and what follows it as the operand.
TEST(M6800Encoder, AccumulatorWordMovesIntoTheOperationField) {
    // One source line and the fields expected after it is assembled. operation and operand are the
    // texts that the listing will show.
    struct Rewrite {
        const char* line;
        const char* operation;
        const char* operand;
        std::size_t read;  // characters of the new operand field read as operand
    };
    // The operation keeps the case of the source, and a tab between its two words becomes one
    // space. read is 0 where the instruction takes no operand: in CLR a rest, the rest is only a
    // comment.
    const Rewrite rewrites[] = {
        {" ADD B 5,X comment", "ADD B", "5,X comment", 3},
        {" sta\ta\t#1", "sta a", "#1", 2},
        {" CLR a rest", "CLR a", "rest", 0},
        {" ADD A", "ADD A", "", 0},
        {" PSH B note", "PSH B", "note", 0},
    };
    for (const Rewrite& w : rewrites) {
        SCOPED_TRACE(w.line);
        // These cases need a look into the statement's fields, so they drive the assembler
        // directly and do not go through check_cases.
        TestAssembler t(m6800_backend);
        t->emit.location_counter = 0x1000;
        t.set_line(w.line);
        dispatch_statement(t.as());
        EXPECT_STREQ(t->stmt.opcode_field, w.operation);
        EXPECT_STREQ(t->stmt.operand_text, w.operand);
        // The cursor must point into the new operand text, just after the part that was read. For
        // 5,X comment that is three characters on, and the comment begins after it.
        EXPECT_EQ(t->stmt.operand_cursor, t->stmt.operand_text + w.read);
    }
}

TEST(M6800Backend, IdentityTablesAndRegisterName) {
    EXPECT_EQ(m6800_backend.identity, "VORK6800");
    // The exact sizes are fixed, so a row added to or lost from either table has to be matched by
    // a change here.
    EXPECT_EQ(m6800_backend.primary_table.size(), 125u);
    EXPECT_EQ(m6800_backend.secondary_table.size(), 12u);
    TestAssembler t(m6800_backend);
    // The index register is an entry in the symbol table under both spellings, which is how LDAA X
    // and LDAA x come to be read as indexed.
    for (const char* name : {"x", "X"}) {
        const SymbolEntry* sym = find_symbol(t.as(), name);
        ASSERT_NE(sym, nullptr) << name;
        EXPECT_EQ(sym->flags, 0x48C0u);
        EXPECT_EQ(sym->value, 0);
    }
    // Y is no register of this CPU, so 5,Y ends in a syntax error. A and B are absent as well,
    // because the accumulator word is recognised without the symbol table.
    for (const char* name : {"a", "A", "b", "B", "y", "Y"}) EXPECT_EQ(find_symbol(t.as(), name), nullptr) << name;
    EXPECT_NE(find_symbol(t.as(), "PSCT"), nullptr);
    // The limit is the first address past the 64K space, one more than $FFFF.
    EXPECT_EQ(t->eval.address_limit, 0x10000);
}

TEST(M6800Backend, UnknownClassIsFatal) {
    TestAssembler t(m6800_backend);
    t.set_line(" NOP");
    // The backend is called directly, without a table lookup that would supply matching arguments.
    // It has to throw here, as no instruction can be formed.
    EXPECT_THROW(m6800_backend.assemble_instruction(t.as(), 0x01, 2), FatalError);
    // The message must already be in the output when the exception leaves the backend.
    EXPECT_NE(t.out().find("Error in Mnemonic table"), std::string::npos);
}

}  // namespace

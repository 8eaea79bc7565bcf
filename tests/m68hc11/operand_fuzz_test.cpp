// Randomly mutated operands through every 68HC11 mnemonic: nothing may crash or read past the
// operand, and both passes must agree on every statement's length.
#include <gtest/gtest.h>

#include "targets/m68hc11/m68hc11.h"
#include "tests/support/operand_fuzz.h"

namespace {

TEST(M68HC11Fuzz, MutatedOperandsKeepTheirLengthInBothPasses) {
    OperandFuzz fuzz;
    fuzz.backend = &m68hc11_backend;
    fuzz.rows.assign(m68hc11_backend.primary_table.begin(), m68hc11_backend.primary_table.end());
    // Operands of every form the encoder knows, good and bad, as seeds for the mutations.
    fuzz.seeds = {
        "#$41",        "#-128",       "#1,X",        "$40",          "$1234",      "LATER",     "5,X",
        "-128,Y",      "256,X",       ",Y",          ",",            "X",          "y",         "5,Q",
        "$10 $80",     "5,X $80",     "5,Y $01",     "$10 $01 *",    "0,X $80 *",  "$10,$80",   "$100 $01",
        "LATER,Y $01 LATER", "$10 LATER *+20", "X $80 *", "#$10 #$80", "*",   "*+200",     "(1+2)*3,Y",
        "'A,X",        "LATER+1,X",   "",            "  ,X",         "5)Q,X",      "$10\t$80\t*", "0,Y 1",
    };
    // Characters that mean something to the operand parsers, and a few that do not.
    fuzz.alphabet = "#,+-*$%@'!()<>=;:XYxyQ0123456789Hh_. \t\xff\x80";
    fuzz.random_seed = 6811;
    fuzz.mutated_operands = 1500;
    fuzz.with_seeds = true;
    fuzz.min_length = 1;
    fuzz.max_length = 5;  // the longest 68HC11 instruction
    OperandFuzzResult r = run_operand_fuzz(fuzz);
    EXPECT_EQ(r.mismatches, 0);
    // Most statements are compared.
    EXPECT_GT(r.compared, static_cast<int>(r.statements * 9 / 10));
    // The run reached the error paths, not only clean statements.
    EXPECT_GT(r.errors, 0);
    // The same operands under OPT autobranch: pass 2 reads back the forms pass 1 chose by the
    // values it saw.
    fuzz.relax = true;
    fuzz.max_length = 5;
    const OperandFuzzResult relaxed = run_operand_fuzz(fuzz);
    EXPECT_EQ(relaxed.mismatches, 0);
    EXPECT_GT(relaxed.compared, static_cast<int>(relaxed.statements * 9 / 10));
}

}  // namespace

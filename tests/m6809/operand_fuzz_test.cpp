// Randomly mutated operands through every 6809 mnemonic: nothing may crash or read past the
// operand, and both passes must agree on every statement's length.
#include <gtest/gtest.h>

#include "targets/m6809/m6809.h"
#include "tests/support/operand_fuzz.h"

namespace {

TEST(M6809Fuzz, MutatedOperandsKeepTheirLengthInBothPasses) {
    OperandFuzz fuzz;
    fuzz.backend = &m6809_backend;
    // SETDP changes how the statements after it are encoded, which the per-row comparison of the
    // two passes cannot follow; its operand is checked in the encoder tests.
    for (const OpcodeEntry& row : m6809_backend.primary_table)
        if (row.mnemonic != "setdp") fuzz.rows.push_back(row);
    // Operands of every form the encoder knows, good and bad, as seeds for the mutations.
    fuzz.seeds = {
        "#$41",      "#-1",        "$40",        "$1234",     "LATER",       "5,X",          "-17,Y",
        "128,S",     ",U",         "[5,X]",      "[,Y]",      "A,X",         "[D,U]",        ",X+",
        ",--S",      "[,Y++]",     "[,-X]",      ",X+++",     ",-X+",        "1,X+",         "5,PC",
        "$2000,PCR", "[LATER,PCR]", "[$1234]",   "[$FFFE",    "A,B",         "X,Y",          "A,PCR",
        "A B",       "D,X,Y,U,PC", "S",          "CC,A,B,DP", "*",           "*+10",         "X",
        "(1+2)*3,X", "'A,X",       "LATER+1,X",  "",          "  ,X",        "[A,X",         "B,-X",
    };
    // Characters that mean something to the operand parsers, and a few that do not.
    fuzz.alphabet = "#[],+-*$%@'!()<>=;:ABDXYUSPCRabdxyusprc0123456789Hh_. \t\xff\x80";
    fuzz.random_seed = 6809;
    fuzz.mutated_operands = 2000;
    fuzz.max_length = 5;  // the longest 6809 instruction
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

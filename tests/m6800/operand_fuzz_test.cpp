// Randomly mutated operands through every 6800 and 6801 mnemonic: nothing may crash or read past
// the operand, and both passes must agree on every statement's length.
#include <gtest/gtest.h>

#include "targets/m6800/m6800.h"
#include "tests/support/operand_fuzz.h"

namespace {

TEST(M6800Fuzz, MutatedOperandsKeepTheirLengthInBothPasses) {
    OperandFuzz fuzz;
    fuzz.backend = &m6800_backend;
    fuzz.rows.assign(m6800_backend.primary_table.begin(), m6800_backend.primary_table.end());
    // Operands of every form the encoder knows, good and bad, as seeds for the mutations.
    fuzz.seeds = {
        "#$41", "#-128", "#256",  "$40",   "$1234",   "LATER",   "5,X",    ",X",      "X",     "x+1",
        "A #1", "B 5,X", "a",     "B",     "A $1234", "b LATER", "5,Y",    "#1,X",    "5 #c",  "*",
        "*+10", "",      "  ,X",  "-129,X", "256,X",  "'A,X",    "(1+2)*3,X", "A X",  "#",     "A #",
        ",",    "X,X",   "$FFFF", "-1",    "LATER,X", "#LATER",  "A",      "B ,X",    "5,Xyz", "##5",
        "#1,$40", "#$F0,5,X", "#1,,X", "#1,X", "#1,<$10", "#1,LATER", "$F0,$10", "#1,$1234",
    };
    // Characters that mean something to the operand parsers, and a few that do not.
    fuzz.alphabet = "#,+-*$%@'!()<>=;:ABXYabxy0123456789Hh_. \t\xff\x80";
    fuzz.random_seed = 6800;
    fuzz.mutated_operands = 2000;
    fuzz.rows.insert(fuzz.rows.end(), m6800_backend.secondary_table.begin(), m6800_backend.secondary_table.end());
    fuzz.rows.insert(fuzz.rows.end(), m6800_backend.tertiary_table.begin(), m6800_backend.tertiary_table.end());
    fuzz.secondary_table_enabled = true;
    fuzz.cpu_modes = CPU_MODE_SECONDARY | CPU_MODE_TERTIARY;  // the 6301
    fuzz.min_length = 1;
    fuzz.max_length = 3;  // the longest 6800 instruction
    OperandFuzzResult r = run_operand_fuzz(fuzz);
    EXPECT_EQ(r.mismatches, 0);
    // Most statements are compared.
    EXPECT_GT(r.compared, static_cast<int>(r.statements * 9 / 10));
    // The run reached the error and warning paths, not only clean statements.
    EXPECT_GT(r.errors, 0);
    EXPECT_GT(r.warnings, 0);
    // The same operands under OPT autobranch: pass 2 reads back the forms pass 1 chose by the
    // values it saw.
    fuzz.relax = true;
    fuzz.max_length = 5;  // a branch over a JMP
    const OperandFuzzResult relaxed = run_operand_fuzz(fuzz);
    EXPECT_EQ(relaxed.mismatches, 0);
    EXPECT_GT(relaxed.compared, static_cast<int>(relaxed.statements * 9 / 10));
}

}  // namespace

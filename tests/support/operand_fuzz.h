// Test support: randomly mutated operands through every row of a CPU's tables, in both passes.
// Nothing may crash or leave the operand, and every statement must have the same length in
// both passes whenever the evaluator gives its operand the same standing in both (a value not
// fixed yet in both passes, or the same fixed value).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "asmcore/driver/backend.h"

struct OperandFuzz {
    const Backend* backend = nullptr;
    std::vector<OpcodeEntry> rows;   // every operand goes through each of these
    std::vector<std::string> seeds;  // operand forms, good and bad, that the mutations start from
    std::string alphabet;            // characters the mutations put in
    uint32_t random_seed = 1;
    int mutated_operands = 2000;
    bool with_seeds = false;                // also run the seeds themselves
    bool secondary_table_enabled = false;
    uint8_t cpu_modes = 0;                  // the CPU options in force (OptionState::cpu_modes)
    int32_t min_length = 0, max_length = 5;  // bytes a statement may take
    // Under OPT autobranch (and so relax): the forms pass 1 chooses by the values it sees are the
    // ones pass 2 reads back.
    bool relax = false;
};

struct OperandFuzzResult {
    std::size_t statements = 0;  // per pass
    int compared = 0;            // statements whose operand had the same standing in both passes
    int mismatches = 0;          // of those, the ones whose length differed (reported as failures)
    int32_t errors = 0, warnings = 0;
};

// Runs the fuzz; cursor and length violations and length mismatches are reported as test failures.
OperandFuzzResult run_operand_fuzz(const OperandFuzz& fuzz);

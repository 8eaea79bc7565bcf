// Structure-aware fuzz target: the input's bytes are the decisions of the program generator,
// so each mutation changes the structure of a valid program (a macro, a conditional, a
// section, an operand form) rather than its characters. Each program is checked for the
// assembler's invariants: no sanitizer report, both passes agree, the listing's bytes are the
// object's, and (for one input in four) the absolute program equals its linked modules.
// A broken invariant aborts with the program, which libFuzzer saves as a finding.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/program_checks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lower_run_limits_for_fuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Choices choices(data, size);
    const CpuForms& cpu = FUZZ_FORMS();
    std::string failure;
    if (choices.below(4) == 0) {
        bool compared = false;
        failure = check_link_equivalence(*cpu.backend, generate_modules(choices, cpu), compared);
    } else {
        failure = check_program(*cpu.backend, generate_program(choices, cpu));
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "broken invariant: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}

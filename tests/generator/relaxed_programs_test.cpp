// Random programs from the grammar under OPT autobranch (so relax): the rounds of pass 1 settle
// and pass 2 agrees with the last of them (no "Phasing Error"), and the listing shows the
// object's bytes.
#include <gtest/gtest.h>

#include "tests/fuzz/program_checks.h"

namespace {

TEST(GeneratedPrograms, UnderOptAutobranchBothPassesAgree) {
    int bytes_checked = 0;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        Choices choices(seed);
        GeneratedProgram program = generate_program(choices, GENERATOR_FORMS());
        program.args.insert(program.args.begin(), {"--opt", "autobranch"});
        std::string failure = check_program(*GENERATOR_FORMS().backend, program, &bytes_checked);
        ASSERT_EQ(failure, "") << GENERATOR_CPU << " seed " << seed;
    }
    EXPECT_GT(bytes_checked, 20000);
}

}  // namespace

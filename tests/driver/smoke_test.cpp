/*
 * Runs the m6809 assembler in memory without arguments and expects status 1 and the usage text.
 */
#include <gtest/gtest.h>

#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"

TEST(Skeleton, NoArgumentsPrintsUsage) {
    RunResult r = run_assembler_in_memory(m6809_backend, {}, {}, "vork6809");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Usage:\n  vork6809 <-lcefgsx"), std::string::npos);
}

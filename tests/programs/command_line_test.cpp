// The real program as a process: exit statuses and the files it writes.
#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace {
const std::string vork6809 = std::string(VORK_BINARY_DIR) + "/vork6809";
}

TEST(Program, NoArgumentsIsStatusOne) {
    std::string dir = make_temp_directory("noargs");
    ProcessResult r = run_process(vork6809, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Macro Cross Assembler VORK6809 Version (3.12)"), std::string::npos);
}

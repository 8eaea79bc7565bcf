// The real program's output files on disk: the object and listing files, the printer
// initialisation copy, and the fatal status when an output cannot be created.
#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace {

const std::string vork6809 = std::string(VORK_BINARY_DIR) + "/vork6809";

TEST(ProgramOutputs, ObjectAndListingFilesAreWritten) {
    std::string dir = make_temp_directory("outputs");
    write_file(dir + "/prog.asm", "* nothing but a comment\n");
    write_file(dir + "/init.prn", std::string("\x1b" "E\r\n\0x", 6));
    ProcessResult r = run_process(vork6809 + " -l -p init.prn prog.asm", dir);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file(dir + "/prog.s19"), "S9030000FC\n");
    std::string listing = read_file(dir + "/prog.lst");
    EXPECT_EQ(listing.substr(0, 6), std::string("\x1b" "E\r\n\0x", 6));
    EXPECT_EQ(listing.substr(6, 30), "Macro Cross Assembler VORK6809");
    EXPECT_EQ(listing.back(), '\f');
    EXPECT_NE(r.err.find("\n  Total Errors --- 00000\n  Total Warnings - 00000\n"), std::string::npos) << r.err;
}

TEST(ProgramOutputs, AnObjectFileThatCannotBeCreatedEndsTheRun) {
    std::string dir = make_temp_directory("no-object");
    write_file(dir + "/prog.asm", "* comment\n");
    ProcessResult r = run_process(vork6809 + " -o missing/dir/prog prog.asm", dir);
    EXPECT_EQ(r.status, 255);  // exit status -1
    EXPECT_NE(r.out.find("Can't create object file"), std::string::npos) << r.out;
}

}  // namespace

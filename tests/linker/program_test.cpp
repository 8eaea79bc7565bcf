// The real vorklink program on disk: exit statuses, outputs created only by a successful run
// (an existing image and map stay as they were after an error), --help and --version.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/linker/link_fixture.h"
#include "tests/support/harness.h"

namespace {

// The path of the built program; the build defines VORK_BINARY_DIR. The tests append arguments to
// it and run the result as a command line, which is why a $ in an address is written \\$:
// otherwise the shell would take $E000 for a variable.
const std::string VORKLINK = std::string(VORK_BINARY_DIR) + "/vorklink";

TEST(VorklinkProgram, LinksAssembledModulesIntoFiles) {
    std::string dir = make_temp_directory("vorklink");
    assemble_file("vork6809", dir, "main", "        XREF SUB\n        PSCT\nGO      JSR SUB\n        END GO\n");
    assemble_file("vork6809", dir, "sub", "        XDEF SUB\n        PSCT\nSUB     RTS\n        END\n");
    // Without -o the image takes its name from the first input, main.ro. JSR SUB fills
    // $E000-$E002, so SUB lands at $E003.
    ProcessResult r = run_process(VORKLINK + " -s PSCT=\\$E000 -m main.map main.ro sub.ro", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The bytes of both modules are contiguous and share one S1 record: BD E0 03 from main and 39,
    // the RTS, from sub.
    EXPECT_EQ(read_file(dir + "/main.s19"), "S107E000BDE003393F\nS903E0001C\n");
    EXPECT_NE(read_file(dir + "/main.map").find("SUB              $E003"), std::string::npos);
    // After a successful run no file with the temporary name may be left beside the outputs.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("vorklink-tmp"), std::string::npos) << entry.path();
}

TEST(VorklinkProgram, AnOutputInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    // Replacing a file by way of a new one needs write permission on the folder, and this folder
    // refuses it. The outputs exist already and are themselves writable, so the linker can still
    // open them and write into them.
    std::string dir = make_temp_directory("vorklink-read-only");
    assemble_file("vork6809", dir, "main", "        PSCT\nGO      RTS\n        END GO\n");
    for (const char* name : {"main.s19", "main.map"}) {
        write_file(dir + "/" + name, "old");
        // Mode 0666 lets any user write the files, which matters because the program may run under
        // another user than the one who made them.
        ASSERT_EQ(chmod((dir + "/" + name).c_str(), 0666), 0);
    }
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    // The program's messages are collected in a second folder, because the first one cannot take a
    // new file for them.
    const std::string out = make_temp_directory("vorklink-read-only-out") + "/out";
    // Root is not bound by permission bits, so the run must take place without it; otherwise the
    // read-only folder would prove nothing.
    EXPECT_EQ(run_process_without_root(VORKLINK + " -s PSCT=\\$E000 -m main.map main.ro", dir, out), 0) << read_file(out);
    EXPECT_EQ(read_file(dir + "/main.s19"), "S104E00039E2\nS903E0001C\n");
    EXPECT_NE(read_file(dir + "/main.map").find("PSCT"), std::string::npos);
    // A new file still cannot be made there.
    EXPECT_EQ(run_process_without_root(VORKLINK + " -o new.s19 main.ro", dir, out), 1);
    EXPECT_NE(read_file(out).find("cannot write new.s19"), std::string::npos) << read_file(out);
    // Gives the owner write permission again, without which an ordinary user could not delete the
    // files in the folder.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
}

TEST(VorklinkProgram, AnErrorLeavesTheOutputsAsTheyWere) {
    std::string dir = make_temp_directory("vorklink-error");
    assemble_file("vork6809", dir, "main", "        XREF SUB\n        PSCT\n        JSR SUB\n        END\n");
    // Stands for the image of an earlier run. The map is deliberately not created, so the test
    // covers both an existing output and one that does not exist yet.
    write_file(dir + "/main.s19", "previous\n");
    ProcessResult r = run_process(VORKLINK + " -m main.map main.ro", dir);
    EXPECT_EQ(r.status, 1);
    // The whole error text is compared. The source has no NAME line, so the module goes by the
    // name VORK6809.
    EXPECT_EQ(r.err, "main.ro: error: undefined symbol SUB, referenced by VORK6809 (main.ro)\n");
    EXPECT_EQ(read_file(dir + "/main.s19"), "previous\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/main.map"));
    // An output that cannot be created is an error too: the map written before it is removed.
    assemble_file("vork6809", dir, "sub", "        XDEF SUB\n        PSCT\nSUB     RTS\n        END\n");
    // With sub.ro added the link itself succeeds, and only writing fails, because the folder
    // missing/dir does not exist.
    r = run_process(VORKLINK + " -m main.map -o missing/dir/out.s19 main.ro sub.ro", dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorklink: error: cannot write missing/dir/out.s19\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/main.map"));
}

TEST(VorklinkProgram, HelpVersionAndUsageErrors) {
    std::string dir = make_temp_directory("vorklink-help");
    ProcessResult r = run_process(VORKLINK + " --help", dir);
    EXPECT_EQ(r.status, 0);
    // Help that was asked for goes to standard output with status 0, whereas the usage error below
    // goes to standard error with status 2.
    EXPECT_NE(r.out.find("usage: vorklink [options] file.ro..."), std::string::npos) << r.out;
    r = run_process(VORKLINK + " --version", dir);
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 can only match at the very start, so this checks the prefix and leaves
    // the version number open.
    EXPECT_EQ(r.out.rfind("vorklink ", 0), 0u) << r.out;
    r = run_process(VORKLINK, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vorklink: error: no input files (try --help)\n");
}

}  // namespace

namespace {

// The README's first command ends in examples/assemble.sh, which links examples/linked.
TEST(VorklinkProgram, TheLinkedExampleLinks) {
    // This folder is only where the script is started. Its results are read from the build tree
    // further down.
    std::string dir = make_temp_directory("linked-example");
    ProcessResult r = run_process("bash '" + std::string(VORK_SOURCE_DIR) + "/examples/assemble.sh' '" +
                                      std::string(VORK_BINARY_DIR) + "'",
                                  dir);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string linked = std::string(VORK_BINARY_DIR) + "/examples/linked/";
    std::string image = read_file(linked + "linked.s19");
    // $23 is 35: two address bytes, 32 data bytes and the checksum, so the image opens with a full
    // record at $0100.
    EXPECT_EQ(image.rfind("S1230100", 0), 0u) << image;            // the texts at DSCT's $0100
    // $FFFE is the reset vector, and it must hold the same $E000 as the start address in S9. The
    // two records are searched for as one text, so they also have to be adjacent.
    EXPECT_NE(image.find("S105FFFEE0001D\nS903E0001C\n"), std::string::npos) << image;  // vector and start
    EXPECT_NE(read_file(linked + "linked.map").find("  HEXLIB           " + linked + "hexlib.ro (library)\n"), std::string::npos);
}

}  // namespace

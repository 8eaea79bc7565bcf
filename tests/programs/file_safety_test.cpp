// The real program against real files and descriptors: full devices, outputs that are inputs,
// fatal runs, closed standard streams, directories and endless devices.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/support/harness.h"

namespace {

// VORK_BINARY_DIR has to be an absolute path, because the commands run inside a temporary
// directory, where a relative one would not lead to the program.
const std::string vork6809 = std::string(VORK_BINARY_DIR) + "/vork6809";
const std::string SOURCE = " FCB 1,2\n";
// The object that SOURCE assembles to. In the first record 05 counts two address bytes, two data
// bytes and the checksum; 05+00+00+01+02 is 08, and its complement is the F7 at the end.
const std::string OBJECT = "S10500000102F7\nS9030000FC\n";

// The names in a directory, the test's own stdout and stderr captures excluded.
std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    // A directory that can't be opened gives an empty set, the same as an empty one, so a test for
    // emptiness needs to know by other means that the directory exists.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            // These two entries are the only ones dropped. Hidden names stay in, so comparing the
            // whole set also shows a leftover temporary file, whatever it is called.
            if (n != "." && n != "..") names.insert(n);
        }
        closedir(d);
    }
    return names;
}

// Removes a test's directory, with everything in it, at the end of its scope.
struct RemovedAtEnd {
    explicit RemovedAtEnd(std::string dir) : path(std::move(dir)) {}
    // A destructor also runs when an ASSERT leaves the test early. The error_code form of
    // remove_all reports failure without a filesystem exception, which would end the whole test
    // program if it escaped from here.
    ~RemovedAtEnd() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// A command line (after the program name) and a message its run must print.
struct CommandCase {
    const char* command;
    // Looked for anywhere in the output, so a case may give just the beginning of a message.
    const char* message;
};

// Uses lstat, so a symbolic link counts as existing even when its target is missing.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

TEST(FileSafety, AWriteErrorOnAFullDeviceIsFatal) {
    if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    struct Case {
        const char* link;  // the output that is a link to the device
        const char* message;
    };
    // With -l each run has both an object and a listing to write, and the link sends just one of
    // them to the device, so each output's error path is tried on its own.
    for (const Case& c : {Case{"prog.s19", "Object file write error"}, Case{"prog.lst", "Listing file write error"}}) {
        std::string dir = make_temp_directory("full");
        RemovedAtEnd cleanup(dir);
        write_file(dir + "/prog.asm", SOURCE);
        ASSERT_EQ(symlink("/dev/full", (dir + "/" + c.link).c_str()), 0);
        ProcessResult r = run_process(vork6809 + " -l prog.asm", dir);
        // Fatal runs end in -1 when run in memory; as a process status, which keeps eight bits,
        // that is seen as 255.
        EXPECT_EQ(r.status, 255) << c.link;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        // The link to the device stays a link; no other output took its name.
        struct stat st;
        ASSERT_EQ(lstat((dir + "/" + c.link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.link;
        // The set is exact, so the output that did not fail must be absent too: with prog.s19 on
        // the full device, no prog.lst may be left behind.
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"prog.asm", c.link})) << c.link;
    }
}

TEST(FileSafety, AFileSizeLimitMidWayIsAWriteErrorAndKeepsTheEarlierObject) {
    // A file size limit of 4 KiB acts as a full disk for the temporary object (the signal it
    // raises is ignored, so the write fails instead).
    std::string dir = make_temp_directory("size-limit");
    RemovedAtEnd cleanup(dir);
    std::string source;
    // 300 lines of 16 bytes are 4800 data bytes, and S-records spell each byte as two hex digits,
    // so the object needs over 9600 characters and passes the limit well before its end.
    for (int i = 0; i < 300; ++i) source += " FCB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n";
    write_file(dir + "/prog.asm", source);
    write_file(dir + "/prog.s19", "old");
    // The parentheses start a subshell, which confines the limit and the ignored signal to this
    // run. An ignored signal stays ignored in the programs the shell starts, so the assembler gets
    // a failed write instead of being killed.
    ProcessResult r = run_process("(trap '' XFSZ; ulimit -f 4; " + vork6809 + " prog.asm)", dir);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("Object file write error"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(dir + "/prog.s19"), "old");
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"prog.asm", "prog.s19"}));
}

TEST(FileSafety, AnOutputThatIsTheSameFileAsAnInputIsRefused) {
    // The object and listing take the source's base name unless -o gives another, so a source
    // called prog.s19 or prog.lst collides with its own output. In the alias case the two names
    // differ and only the file behind them is the same, which comparing names would miss.
    const CommandCase cases[] = {
        {" prog.s19", "Object file is an input file"},
        {" -l prog.lst", "Listing file is an input file"},
        {" -o alias prog.asm", "Object file is an input file"},  // alias.s19 is a hard link to prog.asm
    };
    for (const CommandCase& c : cases) {
        std::string dir = make_temp_directory("same-file");
        RemovedAtEnd cleanup(dir);
        // Every file holds valid source, so whichever one a case names as input could be
        // assembled; the refusal then comes from the collision and not from bad text.
        for (const char* name : {"prog.asm", "prog.s19", "prog.lst"}) write_file(dir + "/" + name, SOURCE);
        ASSERT_EQ(link((dir + "/prog.asm").c_str(), (dir + "/alias.s19").c_str()), 0);
        ProcessResult r = run_process(vork6809 + c.command, dir);
        EXPECT_EQ(r.status, 255) << c.command;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        for (const char* name : {"prog.asm", "prog.s19", "prog.lst", "alias.s19"})
            EXPECT_EQ(read_file(dir + "/" + name), SOURCE) << c.command << " " << name;
        EXPECT_EQ(names_in(dir).size(), 4u) << c.command;
    }
}

// The first three cases collide through files that exist, the third because -o link yields
// link.s19 and link.lst, and the latter leads to the former. In the last three the file does not
// exist yet, so there is nothing on disk to compare and the folder has to be resolved:
// sub/../new.lst is new.lst, and sub//./new.s19 is sub/new.s19.
TEST(FileSafety, TwoOutputsThatAreOneFileAreRefused) {
    // prog.s19 and prog.lst exist; link.lst is a link to link.s19; sub is a folder.
    const CommandCase cases[] = {
        {" --depfile prog.s19 prog.asm", "Two outputs are the same file: object file and dependency file [prog.s19]"},
        {" -l --depfile prog.lst prog.asm", "Two outputs are the same file: listing file and dependency file"},
        {" -l -o link prog.asm", "Two outputs are the same file: object file and listing file"},
        // Files still to be made: the same name in the same folder, however the folder is written.
        {" -o new --depfile ./new.s19 prog.asm", "Two outputs are the same file: object file and dependency file"},
        {" -o new -l --depfile sub/../new.lst prog.asm", "Two outputs are the same file: listing file and dependency"},
        {" -o sub/new --depfile sub//./new.s19 prog.asm", "Two outputs are the same file: object file and dependency"},
    };
    for (const CommandCase& c : cases) {
        std::string dir = make_temp_directory("two-outputs");
        RemovedAtEnd cleanup(dir);
        write_file(dir + "/prog.asm", SOURCE);
        for (const char* name : {"prog.s19", "prog.lst", "link.s19"}) write_file(dir + "/" + name, "old");
        // The target of a relative link is resolved from the link's own folder, so this points to
        // the link.s19 beside it.
        ASSERT_EQ(symlink("link.s19", (dir + "/link.lst").c_str()), 0);
        ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
        ProcessResult r = run_process(vork6809 + c.command, dir);
        EXPECT_EQ(r.status, 255) << c.command;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.command << "\n" << r.out;
        for (const char* name : {"prog.s19", "prog.lst", "link.s19"})
            EXPECT_EQ(read_file(dir + "/" + name), "old") << c.command << " " << name;
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"prog.asm", "prog.s19", "prog.lst", "link.s19", "link.lst", "sub"}))
            << c.command;
        // The check above has shown that sub still exists, so an empty set here does mean an empty
        // folder.
        EXPECT_TRUE(names_in(dir + "/sub").empty()) << c.command;
    }
    // Different names in one folder, and one name in two folders, are different files.
    std::string dir = make_temp_directory("two-outputs");
    RemovedAtEnd cleanup(dir);
    write_file(dir + "/prog.asm", SOURCE);
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    // The object is prog.s19 here and the dependency file is sub/prog.s19, so a check on the last
    // part of the name alone would wrongly refuse this run.
    ProcessResult r = run_process(vork6809 + " -l --depfile sub/prog.s19 prog.asm", dir);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file(dir + "/prog.s19"), OBJECT);
    // The object's name followed by a colon is the start of a dependency rule, which shows that
    // this file received the dependency text and not the records.
    EXPECT_NE(read_file(dir + "/sub/prog.s19").find("prog.s19:"), std::string::npos);
}

TEST(FileSafety, AFatalRunKeepsTheEarlierOutputsAndLeavesNoTemporaryFile) {
    std::string dir = make_temp_directory("fatal");
    RemovedAtEnd cleanup(dir);
    write_file(dir + "/prog.asm", SOURCE);
    ProcessResult good = run_process(vork6809 + " -l prog.asm", dir);
    ASSERT_EQ(good.status, 0) << good.out;
    std::string listing = read_file(dir + "/prog.lst");
    // The source must change between the runs. With the same text, an object wrongly rewritten by
    // the fatal run would equal the earlier one and go unnoticed.
    write_file(dir + "/prog.asm", " FCB 3\n");
    ProcessResult r = run_process(vork6809 + " -l -p missing.txt prog.asm", dir);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(read_file(dir + "/prog.s19"), OBJECT);
    EXPECT_EQ(read_file(dir + "/prog.lst"), listing);
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"prog.asm", "prog.s19", "prog.lst"}));
}

TEST(FileSafety, AReplacedOutputKeepsItsPermissionsAndALinkStaysALink) {
    std::string dir = make_temp_directory("replace");
    RemovedAtEnd cleanup(dir);
    write_file(dir + "/prog.asm", SOURCE);
    write_file(dir + "/target.s19", "old");
    // 0640 is unlike the 0644 that a new file gets under the common umask of 022, so a replacement
    // made with default permissions would show.
    ASSERT_EQ(chmod((dir + "/target.s19").c_str(), 0640), 0);
    ASSERT_EQ(symlink("target.s19", (dir + "/prog.s19").c_str()), 0);
    ProcessResult r = run_process(vork6809 + " prog.asm", dir);
    EXPECT_EQ(r.status, 0) << r.out;
    struct stat st;
    // lstat looks at the link itself; the stat further down follows links and reads the mode of
    // the file that holds the object.
    ASSERT_EQ(lstat((dir + "/prog.s19").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file(dir + "/target.s19"), OBJECT);
    ASSERT_EQ(stat((dir + "/target.s19").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"prog.asm", "prog.s19", "target.s19"}));
}

TEST(FileSafety, WithStandardOutputClosedTheObjectHoldsOnlyRecords) {
    std::string dir = make_temp_directory("closed-stdout");
    RemovedAtEnd cleanup(dir);
    // Enough console text (one error line each) to be flushed while the object is open.
    std::string source = SOURCE;
    // The BAD lines produce no bytes, so the object must still equal that of SOURCE alone.
    for (int i = 0; i < 3000; ++i) source += " BAD\n";
    write_file(dir + "/prog.asm", source);
    // With descriptor 1 closed, the next file opened can receive that number, and console text
    // sent to standard output would then land in it, possibly among the object's records.
    ProcessResult r = run_process("(exec 1>&-; " + vork6809 + " prog.asm)", dir);
    // Without the cap, 3000 would be cut to eight bits and seen as 184; a count of 256 would even
    // look like success.
    EXPECT_EQ(r.status, 255) << r.err;  // 3000 errors, capped
    EXPECT_EQ(read_file(dir + "/prog.s19"), OBJECT);
}

TEST(FileSafety, ADirectoryIsNoFile) {
    struct Case {
        const char* command;
        int status;
        const char* message;
    };
    // On Linux a directory can be opened for reading and only the reads fail, so without a check
    // it could pass for an empty file. As source or INCLUDE it counts as an error with status 1;
    // as print initialization file it is fatal.
    const Case cases[] = {
        {" folder", 1, "can't open [folder], in Pass 1"},
        {" -o out inc.asm", 1, "File not found"},
        {" -l -p folder prog.asm", 255, "Can't open print initialization file"},
    };
    for (const Case& c : cases) {
        std::string dir = make_temp_directory("directory");
        RemovedAtEnd cleanup(dir);
        ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
        write_file(dir + "/prog.asm", SOURCE);
        write_file(dir + "/inc.asm", " INCLUDE folder\n");
        ProcessResult r = run_process(vork6809 + c.command, dir);
        EXPECT_EQ(r.status, c.status) << c.command;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.command << "\n" << r.out;
    }
}

TEST(FileSafety, ASourceThatCanBeReadOnlyOnceIsHeldForBothPasses) {
    struct Case {
        // A std::string, because these commands are joined at run time with the program's path; a
        // plain pointer into the joined text would dangle.
        std::string command;
        std::string object;
    };
    // A pipe can't be rewound, so the second pass needs text kept from the first. Opening the fifo
    // again would wait for a writer that has gone, hence the timeout. In the last case the pipe
    // gives 1 both times it is included, so the bytes are 1, 2, 3, 1, 2; with the count 08 they
    // add up to 11 hex, whose complement is the checksum EE.
    const Case cases[] = {
        {"printf ' FCB 1,2\\n' | " + vork6809 + " -o prog /dev/stdin", OBJECT},
        {"(printf ' FCB 1,2\\n' > src.fifo &); timeout 60 " + vork6809 + " -o prog src.fifo", OBJECT},
        // INCLUDE of a pipe, and the pipe named twice: its text both times.
        {"printf ' FCB 1\\n' | " + vork6809 + " -o prog inc.asm", "S10800000102030102EE\nS9030000FC\n"},
    };
    for (const Case& c : cases) {
        std::string dir = make_temp_directory("read-once");
        RemovedAtEnd cleanup(dir);
        write_file(dir + "/inc.asm", " INCLUDE /dev/stdin\n FCB 2,3\n INCLUDE /dev/stdin\n FCB 2\n");
        // The fifo has to exist before the command runs, or the shell's redirection would create
        // an ordinary file of that name, which can be read twice.
        ASSERT_EQ(mkfifo((dir + "/src.fifo").c_str(), 0600), 0);
        ProcessResult r = run_process(c.command, dir);
        EXPECT_EQ(r.status, 0) << c.command << "\n" << r.out;
        EXPECT_EQ(read_file(dir + "/prog.s19"), c.object) << c.command;
    }
}

// 68157440 bytes are 65 times 1048576, one MiB over the limit. The zeros are turned into newlines
// so that each line is empty; left as they are, they would form one endless line and meet the line
// length limit instead.
TEST(FileSafety, ASourceReadOnceIsBounded) {
    std::string dir = make_temp_directory("read-once-limit");
    RemovedAtEnd cleanup(dir);
    write_file(dir + "/prog.s19", "old");
    // 65 MiB of empty lines through a pipe: more than a source read once may hold.
    ProcessResult r = run_process("head -c 68157440 /dev/zero | tr '\\0' '\\n' | " + vork6809 + " -o prog /dev/stdin", dir);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("Source file too large to hold (read once, over 64 MiB)"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(dir + "/prog.s19"), "old");
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"prog.s19"}));
}

TEST(FileSafety, AnOutputInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    std::string dir = make_temp_directory("read-only-folder");
    RemovedAtEnd cleanup(dir);
    std::string big;
    for (int i = 0; i < 300; ++i) big += " FCB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n";
    write_file(dir + "/prog.asm", SOURCE);
    write_file(dir + "/big.asm", big);
    write_file(dir + "/bad.asm", " FCB 1\n BAD\n");
    for (const char* name : {"prog.s19", "prog.lst", "big.s19", "bad.s19"}) {
        write_file(dir + "/" + name, "old");
        // Open to every user, because the runs below are made without root and must be able to
        // write to these files.
        ASSERT_EQ(chmod((dir + "/" + name).c_str(), 0666), 0);
    }
    // Done after all the files are in place, since from here on the folder refuses new names. Root
    // would not be bound by this, which is why the runs go through run_process_without_root.
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    // The captured output needs a folder of its own, as it could not be created in the read-only
    // one.
    const std::string out = make_temp_directory("read-only-folder-out") + "/out";

    // Written in place, listing and object.
    EXPECT_EQ(run_process_without_root(vork6809 + " -l prog.asm", dir, out), 0) << read_file(out);
    EXPECT_EQ(read_file(dir + "/prog.s19"), OBJECT);
    EXPECT_NE(read_file(dir + "/prog.lst").find("FCB        1,2"), std::string::npos);
    // Every write is still checked: a file size limit of 4 KiB stops the object mid-way.
    EXPECT_EQ(run_process_without_root("trap '' XFSZ; ulimit -f 4; " + vork6809 + " big.asm", dir, out), 255);
    EXPECT_NE(read_file(out).find("Object file write error"), std::string::npos) << read_file(out);
    // A run with errors writes its object as any run does.
    EXPECT_EQ(run_process_without_root(vork6809 + " bad.asm", dir, out), 1) << read_file(out);
    // Only FCB 1 yields a byte: 04+00+00+01 is 05, and its complement is FA. The status of 1 is
    // the single error from the BAD line.
    EXPECT_EQ(read_file(dir + "/bad.s19"), "S104000001FA\nS9030000FC\n");
    // A new file cannot be made there.
    EXPECT_EQ(run_process_without_root(vork6809 + " -o new prog.asm", dir, out), 255);
    EXPECT_NE(read_file(out).find("Can't create object file"), std::string::npos) << read_file(out);
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"prog.asm", "big.asm", "bad.asm", "prog.s19", "prog.lst",
                                                    "big.s19", "bad.s19"}));
    // Deleting entries needs write permission on the folder, so without this the cleanup would
    // fail silently for an ordinary user. An ASSERT added between the two chmod calls could leave
    // the test before this line and have the same effect.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
}

// /dev/zero has neither a newline nor an end, so only a limit on length or size can stop the
// reading.
TEST(FileSafety, EndlessDevicesEndTheRun) {
    if (!exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero on this machine";
    const CommandCase cases[] = {
        {" endless.asm", "Line too long - over 65536 characters"},
        {" -l -p /dev/zero prog.asm", "Print initialization file too large"},
    };
    for (const CommandCase& c : cases) {
        std::string dir = make_temp_directory("endless");
        RemovedAtEnd cleanup(dir);
        write_file(dir + "/prog.asm", SOURCE);
        write_file(dir + "/endless.asm", " INCLUDE /dev/zero\n");
        // If the program did hang, timeout would end it with status 124, and the test would fail
        // on the status instead of never finishing.
        ProcessResult r = run_process("timeout 60 " + vork6809 + c.command, dir);
        EXPECT_EQ(r.status, 255) << c.command;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.command << "\n" << r.out;
    }
}

}  // namespace

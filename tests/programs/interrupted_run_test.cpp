// A run ended by a signal: its temporary files are removed, the earlier outputs stay as they
// were, and the program ends by the same signal (a shell reports 128 + n).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "tests/support/harness.h"

namespace {

const std::string vork6809 = std::string(VORK_BINARY_DIR) + "/vork6809";

std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.insert(n);
        }
        closedir(d);
    }
    return names;
}

int temporaries_in(const std::string& dir) {
    int n = 0;
    for (const std::string& name : names_in(dir)) n += name.find(".tmp") != std::string::npos;
    return n;
}

// Starts the program in `dir` with its streams on /dev/null and every signal at its default.
pid_t start(const std::vector<std::string>& args, const std::string& dir) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(dir.c_str()) != 0) _exit(120);
    int null_fd = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(null_fd, fd);
    for (int sig : {SIGHUP, SIGINT, SIGPIPE, SIGTERM}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(121);
}

// Waits (up to a minute) until `ready` holds, polling.
template <class Ready>
bool wait_until(Ready ready) {
    for (int i = 0; i < 6000; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

struct RemovedAtEnd {
    explicit RemovedAtEnd(std::string dir) : path(std::move(dir)) {}
    ~RemovedAtEnd() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

TEST(InterruptedRun, EachSignalRemovesTheTemporaryFilesAndEndsTheRunByThatSignal) {
    // The run waits for a writer of its printer-initialisation file (a FIFO) with both temporary
    // files open: a run that lasts until the signal comes.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        std::string dir = make_temp_directory("signal");
        RemovedAtEnd cleanup(dir);
        write_file(dir + "/prog.asm", " FCB 1,2\n");
        write_file(dir + "/prog.s19", "old object");
        write_file(dir + "/prog.lst", "old listing");
        ASSERT_EQ(mkfifo((dir + "/init.fifo").c_str(), 0600), 0);
        pid_t pid = start({vork6809, "-l", "-p", "init.fifo", "prog.asm"}, dir);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(wait_until([&] { return temporaries_in(dir) == 2; })) << strsignal(sig);
        ASSERT_EQ(kill(pid, sig), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(sig) << " status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"prog.asm", "prog.s19", "prog.lst", "init.fifo"}))
            << strsignal(sig);
        EXPECT_EQ(read_file(dir + "/prog.s19"), "old object");
        EXPECT_EQ(read_file(dir + "/prog.lst"), "old listing");
    }
}

TEST(InterruptedRun, ASignalWhileALargeListingIsWrittenLeavesNoTemporaryFile) {
    std::string dir = make_temp_directory("signal-large");
    RemovedAtEnd cleanup(dir);
    std::string source;
    for (int i = 0; i < 4000; ++i) source += "L" + std::to_string(i) + " FCB 1,2,3,4,5,6,7,8\n LDA #L" + std::to_string(i) + "\n";
    // 400 calls of a macro of 4000 lines each: about 1.6M listed lines, far more than one
    // buffer of the listing, and the calls take much longer than the polling.
    std::string calls;
    for (int i = 0; i < 400; ++i) calls += " BODY\n";
    write_file(dir + "/prog.asm", "BODY MACRO\n" + source + " ENDM\n" + calls);
    write_file(dir + "/prog.s19", "old object");
    pid_t pid = start({vork6809, "-l", "-e", "prog.asm"}, dir);
    ASSERT_GT(pid, 0);
    // Waits until the temporary listing holds bytes: pass 2 is writing it.
    auto listing_written = [&] {
        for (const std::string& name : names_in(dir)) {
            struct stat st;
            if (name.rfind(".prog.lst.tmp", 0) == 0 && stat((dir + "/" + name).c_str(), &st) == 0 && st.st_size > 0)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(wait_until(listing_written));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"prog.asm", "prog.s19"}));
    EXPECT_EQ(read_file(dir + "/prog.s19"), "old object");
}

TEST(InterruptedRun, AShellReportsTheSignalAsStatus128PlusItsNumber) {
    std::string dir = make_temp_directory("signal-shell");
    RemovedAtEnd cleanup(dir);
    write_file(dir + "/prog.asm", " FCB 1,2\n");
    ASSERT_EQ(mkfifo((dir + "/init.fifo").c_str(), 0600), 0);
    // The shell runs the program in the foreground and reports its status; the test signals
    // the program (the shell's only child) once its temporary files exist.
    write_file(dir + "/run.sh", "\"$1\" -l -p init.fifo prog.asm; echo $? > status\n");
    pid_t shell = start({"/bin/sh", "run.sh", vork6809}, dir);
    ASSERT_GT(shell, 0);
    ASSERT_TRUE(wait_until([&] { return temporaries_in(dir) == 2; }));
    const std::string children = "/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children";
    pid_t program = static_cast<pid_t>(std::atol(read_file(children).c_str()));
    ASSERT_GT(program, 0) << read_file(children);
    ASSERT_EQ(kill(program, SIGHUP), 0);
    int status = 0;
    ASSERT_EQ(waitpid(shell, &status, 0), shell);
    EXPECT_EQ(read_file(dir + "/status"), std::to_string(128 + SIGHUP) + "\n");
    EXPECT_EQ(temporaries_in(dir), 0);
}

}  // namespace

// In-process and process runners for the tests.
#include "tests/support/harness.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Gives the tests their ways to run an assembler: a whole command line on in-memory files, a
// single assembler object prepared for module tests, or a shell command in a real directory. The
// in-process ways share one fixed clock, so dated output is the same in every run. Strings collect
// what the sinks write, and the sinks and file system have to outlive the assembler that points to
// them. Temporary directories are listed in one static object that deletes them at normal process
// exit.
std::tm fixed_time() {
    std::tm t{};
    // tm_year counts from 1900, giving 104, and month 0 is January. Nothing here derives the
    // weekday, so a changed date needs a matching tm_wday by hand.
    t.tm_year = 2004 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 4;
    t.tm_wday = 0;
    t.tm_hour = 17;
    t.tm_min = 45;
    t.tm_sec = 21;
    return t;
}

RunResult run_assembler_in_memory(const Backend& backend, const std::vector<std::string>& args,
                                  std::map<std::string, std::string> files, const std::string& program,
                                  const std::function<void(Assembler&, MemoryFileSystem&)>& prepare) {
    RunResult result;
    MemoryFileSystem fs;
    fs.files = std::move(files);
    {
        StringSink out(result.out), err(result.err);
        auto as = std::make_unique<Assembler>();
        as->env = Environment{&out, &err, &fs, fixed_time};
        as->backend = &backend;
        // The hook runs after the environment and back-end are set, so it can override either, and
        // before the run reads any file.
        if (prepare) prepare(*as, fs);
        std::vector<std::string> argv_text{program};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        // The pointers are taken only once argv_text is complete, because its growth could move
        // the strings. Two arguments give a count of 3 and four pointers, the last one null.
        std::vector<char*> argv;
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        result.status = run_assembler(*as, static_cast<int>(argv_text.size()), argv.data());
        // The assembler goes first, while the argument strings, sinks and file system it was given
        // still exist.
        as.reset();
    }
    result.files = std::move(fs.files);
    return result;
}

TestAssembler::TestAssembler(const Backend& backend, int pass)
    : out_(std::make_unique<StringSink>(out_text_)),
      err_(std::make_unique<StringSink>(err_text_)),
      as_(std::make_unique<Assembler>()) {
    as_->env = Environment{out_.get(), err_.get(), &fs_, fixed_time};
    as_->backend = &backend;
    as_->listing.listing_stream = out_.get();
    format_date_text(fixed_time(), as_->run.date_text);
    as_->run.program_name = "vork";
    backend.register_reserved_words(*as_);
    // The lookup has to follow the registration, since it can find only names already in the
    // table.
    as_->symbols.narg_symbol = find_symbol(*as_, "NARG");
    as_->run.pass = pass;
    as_->input.stack.input_levels[0].name = "test.asm";
}

void TestAssembler::set_operand(std::string_view text) {
    set_operand_text(as_->stmt, text);
}

// Longer text is cut to STATEMENT_BUFFER_SIZE. The closing null then lands at that index, so
// source_line needs one byte more than the size.
bool TestAssembler::set_line(std::string_view text) {
    std::size_t n = std::min(text.size(), STATEMENT_BUFFER_SIZE);
    std::memcpy(as_->input.source_line, text.data(), n);
    as_->input.source_line[n] = '\0';
    as_->input.source_length = n;
    return split_fields(*as_);
}

// Flushes first, because the sink may still hold text. The reference is to the live string, which
// later output changes.
const std::string& TestAssembler::out() {
    out_->flush();
    return out_text_;
}

const std::string& TestAssembler::err() {
    err_->flush();
    return err_text_;
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

namespace {

// The directories made by a test process, removed with everything in them when it ends.
struct TemporaryDirectories {
    std::vector<std::string> paths;
    ~TemporaryDirectories() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        for (const std::string& path : paths) std::filesystem::remove_all(path, ignored);
    }
};

TemporaryDirectories temporary_directories;

}  // namespace

std::string make_temp_directory(const std::string& tag) {
    std::string templ = std::string(VORK_BINARY_DIR) + "/test-tmp-" + tag + "-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    // On failure the result is an empty string and nothing is listed for removal.
    if (!mkdtemp(buf.data())) return {};
    temporary_directories.paths.emplace_back(buf.data());
    return buf.data();
}

ProcessResult run_process(const std::string& command, const std::string& directory) {
    ProcessResult r;
    std::string out_path = directory + "/.stdout", err_path = directory + "/.stderr";
    // The directory is quoted for the shell, so it may hold spaces but no single quote. It should
    // be absolute, as the redirections are opened after the cd.
    std::string full = "cd '" + directory + "' && " + command + " >'" + out_path + "' 2>'" + err_path + "'";
    int raw = std::system(full.c_str());
    // A shell ended by a signal has no exit status and gives -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    return r;
}

int run_process_without_root(const std::string& command, const std::string& directory, const std::string& output) {
    pid_t pid = fork();
    if (pid != 0) {
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Opened before the directory change and the loss of rights, so a relative path counts from
    // the caller's directory and root can create the file where the command could not.
    int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0 || chdir(directory.c_str()) != 0) _exit(120);
    // The group has to change first: once the user is no longer root, setgid would be refused.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(121);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // Reached only when the shell cannot be started. _exit skips static destructors, so the child
    // does not delete the parent's temporary directories.
    _exit(122);
}

// Test support: run an assembler in-process on in-memory files with captured streams and a
// fixed date, or run a built program as a process.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "asmcore/driver/assembler.h"

// Sun Jan 04 17:45:21 2004
std::tm fixed_time();
inline constexpr const char* FIXED_DATE_TEXT = "Sun Jan 04 17:45:21 2004";

// The lines referring to a symbol, ascending.
inline std::vector<int32_t> reference_lines(Assembler& as, const SymbolEntry& entry) {
    std::span<const int32_t> lines = references_of(as, entry);
    return std::vector<int32_t>(lines.begin(), lines.end());
}

struct RunResult {
    int status = 0;
    std::string out;  // standard output
    std::string err;  // standard error
    std::map<std::string, std::string> files;  // every file after the run, inputs included
};

// Runs the assembler of `backend` with argv = {program, args...} on in-memory files;
// `prepare`, when given, adjusts the assembler and its file system before the run.
RunResult run_assembler_in_memory(const Backend& backend, const std::vector<std::string>& args,
                                  std::map<std::string, std::string> files,
                                  const std::string& program = "vork",
                                  const std::function<void(Assembler&, MemoryFileSystem&)>& prepare = {});

// An assembler ready for unit tests of single modules: captured streams, in-memory files,
// reserved words registered, listing stream on the captured standard output.
class TestAssembler {
public:
    explicit TestAssembler(const Backend& backend, int pass = 2);
    Assembler& as() { return *as_; }
    Assembler* operator->() { return as_.get(); }
    MemoryFileSystem& files() { return fs_; }
    // Puts text into operand_text and the cursor at its start.
    void set_operand(std::string_view text);
    // Puts text into the statement buffer and cuts it into fields, as the line loop does.
    bool set_line(std::string_view text);
    // What has been written so far (flushes the sinks).
    const std::string& out();
    const std::string& err();

private:
    std::string out_text_, err_text_;
    std::unique_ptr<StringSink> out_, err_;
    MemoryFileSystem fs_;
    std::unique_ptr<Assembler> as_;
};

struct ProcessResult {
    int status = 0;
    std::string out;
    std::string err;
};

// Runs a shell command in `directory`, capturing its streams.
ProcessResult run_process(const std::string& command, const std::string& directory);
// Runs a shell command in `directory` as a user without the rights of root (as root, who may
// write anywhere, as the user nobody), standard output and error into the file `output`.
// The exit status, or -1.
int run_process_without_root(const std::string& command, const std::string& directory, const std::string& output);
// A fresh empty directory under the build tree, removed when the test process ends.
std::string make_temp_directory(const std::string& tag);
std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view text);

// The linker's run: command line, reading the inputs, linking, writing the outputs. The file
// system sits behind a small seam so that tests can run links in memory.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "asmcore/driver/io.h"

namespace vorklink {

class LinkerFiles {
public:
    virtual ~LinkerFiles() = default;
    // The whole file; false when it cannot be read.
    virtual bool read(const std::string& name, std::string& text) = 0;
    // Creates or replaces every file, or none: each is written under a temporary name first and
    // renamed only when all have been written. False (with the failing name) otherwise.
    virtual bool write_all(const std::vector<std::pair<std::string, std::string>>& files, std::string& failed) = 0;
};

class RealLinkerFiles final : public LinkerFiles {
public:
    bool read(const std::string& name, std::string& text) override;
    bool write_all(const std::vector<std::pair<std::string, std::string>>& files, std::string& failed) override;
};

class MemoryLinkerFiles final : public LinkerFiles {
public:
    std::map<std::string, std::string> files;
    bool read(const std::string& name, std::string& text) override;
    bool write_all(const std::vector<std::pair<std::string, std::string>>& files, std::string& failed) override;
};

// Exit status: 0 after a successful link (or --help/--version), 1 after link errors, 2 after a
// command-line error.
int run_linker(const std::vector<std::string>& args, LinkerFiles& files, OutputSink& out, OutputSink& err);

}  // namespace vorklink

// The linker's messages: every error of a run is collected, then written to standard error
// as "file: error: text" (or "file:line: error: text" for a fault of an input line).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace vorklink {

class Diagnostics {
public:
    // printf-style text; `where` is a file name, "file:line", or the program's name.
    void error(const std::string& where, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // A warning is written with the errors but does not fail the run.
    void warning(const std::string& where, const char* format, ...) __attribute__((format(printf, 3, 4)));
    int errors() const { return errors_; }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    void add(const std::string& where, const char* kind, const char* format, va_list args);
    std::vector<std::string> lines_;
    int errors_ = 0;
};

// "$1A2B" (at least four digits).
std::string hex_address(int64_t v);

}  // namespace vorklink

// Whole vork6800 runs in memory for the 6800 tests: the S-record image, the listing lines and
// the message texts of one source assembled with -l.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/harness.h"

struct Program {
    RunResult run;
    std::string listing;
    std::string object;                               // .s19 or .ro text
    std::map<int32_t, std::vector<uint8_t>> image;    // runs of consecutive S1 bytes by address
    std::vector<std::string> lines;                   // listing lines without line feeds

    std::string errors() const;    // "text;text;" of the error lines, in order
    std::string warnings() const;  // the same for the warning lines
    std::string line(int number) const;  // the first listed statement line with this number
    std::string bytes_at(int32_t address) const;  // the run of bytes starting there, as hex
};

// Assembles `source` as prog.asm with `options` and -l.
Program assemble_program(const std::string& source, const std::vector<std::string>& options = {});

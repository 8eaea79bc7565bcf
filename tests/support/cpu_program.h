// Test support: a whole program assembled in memory with -l by any back-end, read back as its
// S-record image, listing lines and message lines (for the back-end tests of every CPU).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/harness.h"

struct CpuProgram {
    RunResult run;
    std::map<int32_t, std::vector<uint8_t>> image;  // runs of consecutive code bytes by address
    std::vector<std::string> lines;                 // listing lines without their line feeds

    // "00012 ERROR text;" / "00012 Warning text;" for every message line, in order.
    std::string messages() const;
    // Only the texts of the error lines: "text;text;".
    std::string error_texts() const;
    // The first listed statement line with this number (empty when not listed).
    std::string line(int number) const;
    // The code bytes of the run starting at address, as "01 02 03" (empty when none starts there).
    std::string bytes_at(int32_t address) const;
};

// Assembles `source` as prog.asm with `options`, then "-l prog.asm".
CpuProgram assemble_program(const Backend& backend, const std::string& program, const std::string& source,
                            std::vector<std::string> options = {});

// Whole-program runs for the tests of every module and CPU: assembles one source with -l in
// memory and reads back the S-record image, the listed statement lines and the message lines.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "targets/m6809/m6809.h"
#include "tests/support/golden_file.h"
#include "tests/support/harness.h"

// Runs of consecutive code bytes by start address, joined across S1 records.
using Image = std::map<int32_t, std::vector<uint8_t>>;

struct Assembly {
    RunResult run;
    std::string listing;
    std::string object;  // the .s19 text, or the .ro text of a relocatable module
    Image image;
    std::vector<std::string> lines;  // listing lines without their line feeds

    // "00012 ERROR text;" / "00012 Warning text;" for every message line, in order.
    std::string messages() const;
    // Only the texts of the error lines: "text;text;".
    std::string error_texts() const;
    // The same for the warning lines.
    std::string warning_texts() const;
    // The code bytes of the run starting at address, as "01 02 03" (empty when none starts there).
    std::string bytes_at(int32_t address) const;
    // Line numbers of the listed statement lines, in listing order.
    std::vector<int> listed_line_numbers() const;
    // The first listed statement line with this number (empty when not listed).
    std::string line(int number) const;
    // The body of a relocatable module, one decoded record per line: its code, tag and reference
    // records (header and end record left out), and a "!!" line for any malformed record.
    std::string object_body() const;
};

Image decode_s19(const std::string& object);

// A whole routine assembled: no message and status 0, each listed line `number` holding `code`
// (the forms that matter, checked apart from the file), and the listing equal to the checked-in
// file at `listing_path` under the source tree. False when that file was regenerated instead
// (VORK_REGENERATE=1): the caller then skips.
bool check_routine(const Assembly& p, std::initializer_list<std::pair<int, const char*>> lines,
                   const std::string& listing_path);

// Assembles `source` as prog.asm with "-l" (and `options` before it) by `program` on `backend`;
// `files` are further files the source may include.
Assembly assemble_with(const Backend& backend, const std::string& program, const std::string& source,
                       const std::vector<std::string>& options = {}, std::map<std::string, std::string> files = {});

// The same on the 6809 program.
inline Assembly assemble(const std::string& source, const std::vector<std::string>& options = {},
                         std::map<std::string, std::string> files = {}) {
    return assemble_with(m6809_backend, "vork6809", source, options, std::move(files));
}

// One statement of a relocatable module and what it must give: the texts of its error lines
// ("text;text;", "" for none) and its body records (Assembly::object_body).
struct RelocatableCase {
    const char* statement;
    const char* errors;
    const char* body;
};

// Assembles, for every case, `preamble` (which emits no code), the case's statement, a label
// (which reports "Phasing Error" when the statement's length differs between the passes) and END
// by `program` on `backend`, and checks its errors and body records.
void expect_relocatable_cases(const Backend& backend, const std::string& program, const std::string& preamble,
                              std::span<const RelocatableCase> cases);

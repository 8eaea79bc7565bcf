// Test support: a text compared with a checked-in file of the source tree.
#pragma once

#include <string>

// The file at `relative_path` under the source tree (empty when it cannot be read).
std::string read_source_file(const std::string& relative_path);

// Compares `text` with the checked-in file at `relative_path` and reports the first differing
// line. With VORK_REGENERATE=1 in the environment it writes the file instead and returns false
// (the caller then skips); otherwise it returns true.
bool expect_matches_file(const std::string& text, const std::string& relative_path);

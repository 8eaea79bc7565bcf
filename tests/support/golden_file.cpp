// Test support: a text compared with a checked-in file of the source tree.
#include "tests/support/golden_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

// Compares generated text with a file of the source tree, or rewrites that file when the
// environment asks for it. Both directions use binary streams, so line ends are neither translated
// nor hidden.
std::string read_source_file(const std::string& relative_path) {
    std::ifstream in(std::string(VORK_SOURCE_DIR) + "/" + relative_path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool expect_matches_file(const std::string& text, const std::string& relative_path) {
    const char* regenerate = std::getenv("VORK_REGENERATE");
    // Only the exact value "1" overwrites the file; an unset variable or another value compares.
    if (regenerate && std::string(regenerate) == "1") {
        std::ofstream out(std::string(VORK_SOURCE_DIR) + "/" + relative_path, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return false;
    }
    const std::string expected = read_source_file(relative_path);
    EXPECT_FALSE(expected.empty()) << relative_path << " is missing; run with VORK_REGENERATE=1 and review it";
    std::istringstream want(expected), got(text);
    std::string w, g;
    for (int line = 1;; ++line) {
        // Both streams are read before either result is tested, which keeps them in step and lets
        // a shorter text show as <end of file>.
        const bool more_wanted = static_cast<bool>(std::getline(want, w));
        const bool more_got = static_cast<bool>(std::getline(got, g));
        if (!more_wanted && !more_got) break;
        if (more_wanted != more_got || w != g) {
            ADD_FAILURE() << relative_path << ": first difference at line " << line << "\n  expected: \""
                          << (more_wanted ? w : "<end of file>") << "\"\n  actual:   \""
                          << (more_got ? g : "<end of file>") << "\"";
            break;
        }
    }
    // Catches what getline hides: "a" and "a\n" give the same lines but differ in size.
    EXPECT_EQ(text.size(), expected.size()) << relative_path;
    return true;
}

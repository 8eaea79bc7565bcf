// Whole-run goldens: every directory under tests/golden holds a source, its command-line
// options and the exact outputs of the run, compared byte for byte (see tests/golden/README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

const fs::path GOLDEN_ROOT = fs::path(VORK_SOURCE_DIR) / "tests" / "golden";
constexpr const char* EXPECTED_DIR = "expected";
constexpr const char* ARGS_FILE = "args";
constexpr const char* SOURCE_FILE = "source.asm";

// Only the exact value "1" switches to rewriting the goldens; unset, empty or "true" leaves the
// test comparing.
bool regenerating() {
    const char* v = std::getenv("VORK_REGENERATE");
    return v && std::string(v) == "1";
}

// A file that cannot be opened reads as an empty string, so a case without an args file runs with
// no options. Binary mode keeps line endings as they are for the byte comparison.
std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_all(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::vector<std::string> find_cases() {
    std::vector<std::string> cases;
    std::error_code ec;
    // With the error code a missing root gives an empty list instead of an exception;
    // CasesArePresent then reports it.
    for (const fs::directory_entry& entry : fs::directory_iterator(GOLDEN_ROOT, ec))
        if (entry.is_directory() && fs::exists(entry.path() / SOURCE_FILE)) cases.push_back(entry.path().filename());
    // Directory iteration has no specified order, so sorting keeps the test order stable.
    std::sort(cases.begin(), cases.end());
    return cases;
}

// The files under a directory by their relative paths ("inc/defs.asm"). For a case directory
// the case's own files (args, README.md, expected/) are left out.
std::map<std::string, std::string> files_in(const fs::path& dir, bool skip_case_files) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    // A directory that does not exist yields an empty map, which OutputsMatch relies on to detect
    // absent goldens.
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it) {
        std::string name = fs::relative(it->path(), dir).generic_string();
        if (skip_case_files && (name == EXPECTED_DIR || name == ARGS_FILE || name == "README.md")) {
            // Skipping the entry alone is not enough: the iterator would still descend, and
            // "expected/stdout" matches none of the skipped names, so it would become an input.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files[name] = read_all(it->path());
    }
    return files;
}

// Splits at white space only, with no quoting, so an argument cannot contain a blank.
std::vector<std::string> split_args(const std::string& text) {
    std::vector<std::string> args;
    std::istringstream in(text);
    for (std::string word; in >> word;) args.push_back(word);
    return args;
}

// A readable account of the first difference between two texts.
std::string first_difference(const std::string& expected, const std::string& actual) {
    // Stops at the first differing byte, or at the shorter length when one text is a prefix of the
    // other.
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    std::size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
    line_start = (line_start == std::string::npos || at == 0) ? 0 : line_start + 1;
    int line = 1 + static_cast<int>(std::count(expected.begin(), expected.begin() + static_cast<long>(line_start), '\n'));
    // The start found in the expected text fits the actual one too, since both agree up to the
    // difference.
    auto line_at = [line_start](const std::string& s) {
        if (line_start >= s.size()) return std::string("<end of file>");
        std::size_t end = s.find('\n', line_start);
        return s.substr(line_start, end == std::string::npos ? std::string::npos : end - line_start);
    };
    std::ostringstream out;
    out << "first difference at line " << line << ", column " << (at - line_start + 1) << " (sizes "
        << expected.size() << " expected, " << actual.size() << " actual)\n  expected: \"" << line_at(expected)
        << "\"\n  actual:   \"" << line_at(actual) << "\"";
    return out.str();
}

class GoldenTest : public testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, OutputsMatch) {
    const fs::path dir = GOLDEN_ROOT / GetParam();
    std::map<std::string, std::string> inputs = files_in(dir, true);
    std::vector<std::string> args = split_args(read_all(dir / ARGS_FILE));
    args.push_back(SOURCE_FILE);

    RunResult r = run_assembler_in_memory(m6809_backend, args, inputs);

    // What the run produced: its streams and status, and every file it created or changed.
    std::map<std::string, std::string> produced;
    produced["stdout"] = r.out;
    produced["stderr"] = r.err;
    produced["status"] = std::to_string(r.status) + "\n";
    // Inputs still holding their original text are left out, so the goldens need not repeat the
    // source.
    for (const auto& [name, text] : r.files) {
        auto input = inputs.find(name);
        if (input == inputs.end() || input->second != text) produced[name] = text;
    }

    const fs::path expected_dir = dir / EXPECTED_DIR;
    if (regenerating()) {
        // Clearing the directory first drops goldens for outputs the run no longer creates.
        fs::remove_all(expected_dir);
        fs::create_directories(expected_dir);
        for (const auto& [name, text] : produced) {
            fs::create_directories((expected_dir / name).parent_path());
            write_all(expected_dir / name, text);
        }
        // Skipping also returns from the test body, so fresh goldens are not compared with
        // themselves.
        GTEST_SKIP() << "regenerated " << expected_dir;
    }

    std::map<std::string, std::string> expected = files_in(expected_dir, false);
    ASSERT_FALSE(expected.empty()) << "no expected outputs in " << expected_dir
                                   << "; run with VORK_REGENERATE=1 and review the result";
    for (const auto& [name, text] : expected) {
        auto it = produced.find(name);
        if (it == produced.end()) {
            ADD_FAILURE() << GetParam() << ": the run did not create " << name;
            continue;
        }
        // Comparing inside EXPECT_TRUE keeps GoogleTest from printing both whole texts; the
        // message is built only on failure.
        EXPECT_TRUE(it->second == text) << GetParam() << "/" << name << ": " << first_difference(text, it->second);
    }
    for (const auto& [name, text] : produced)
        EXPECT_TRUE(expected.count(name)) << GetParam() << ": the run created " << name << ", which is not expected";
}

// GoogleTest rejects characters such as '-' in test names. "a-b" becomes "a_b", so directories
// differing only in punctuation would collide.
std::string case_test_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// Without cases the suite has no instances, which GoogleTest would otherwise report as a failure
// of its own.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenTest);
INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest, testing::ValuesIn(find_cases()), case_test_name);

TEST(Golden, CasesArePresent) { EXPECT_FALSE(find_cases().empty()) << "no golden cases under " << GOLDEN_ROOT; }

}  // namespace

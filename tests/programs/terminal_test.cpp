// Terminal transcripts: each directory under tests/terminal is one run of a real program in a
// fresh folder (its sources copied there), whose standard output, standard error and exit
// status are compared byte for byte with the case's expected/ files. VORK_REGENERATE=1 writes
// them afresh instead (review the diff before committing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

const fs::path CASES = fs::path(VORK_SOURCE_DIR) / "tests" / "terminal";

std::vector<std::string> find_cases() {
    std::vector<std::string> cases;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(CASES, ec))
        if (entry.is_directory() && fs::exists(entry.path() / "command")) cases.push_back(entry.path().filename());
    std::sort(cases.begin(), cases.end());
    return cases;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

class TerminalTest : public testing::TestWithParam<std::string> {};

// The case's command file holds one line: the program and its arguments, as a shell reads them.
TEST_P(TerminalTest, TranscriptMatches) {
    const fs::path dir = CASES / GetParam();
    const std::string work = make_temp_directory("terminal-" + GetParam());
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), dir).generic_string();
        if (name == "expected" || name == "command") {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory())
            fs::create_directories(fs::path(work) / name);
        else
            write_file(work + "/" + name, read_file(it->path()));
    }
    const std::string command = first_line(read_file(dir / "command"));
    ProcessResult r = run_process("SOURCE_DATE_EPOCH=1073238321 " + std::string(VORK_BINARY_DIR) + "/" + command, work);
    const std::map<std::string, std::string> produced = {
        {"stdout", r.out}, {"stderr", r.err}, {"status", std::to_string(r.status) + "\n"}};
    const fs::path expected = dir / "expected";
    const char* regenerate = std::getenv("VORK_REGENERATE");
    if (regenerate && std::string(regenerate) == "1") {
        fs::create_directories(expected);
        for (const auto& [name, text] : produced) write_file((expected / name).string(), text);
        GTEST_SKIP() << "regenerated " << expected;
    }
    for (const auto& [name, text] : produced) {
        ASSERT_TRUE(fs::exists(expected / name)) << expected / name << " is missing; run with VORK_REGENERATE=1";
        EXPECT_EQ(text, read_file((expected / name).string())) << GetParam() << "/" << name;
    }
}

std::string case_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalTest, testing::ValuesIn(find_cases()), case_name);

TEST(Terminal, CasesArePresent) { EXPECT_FALSE(find_cases().empty()) << "no cases under " << CASES; }

}  // namespace

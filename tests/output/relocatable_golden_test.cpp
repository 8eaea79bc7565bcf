// Whole modules assembled to ".ro" and compared with their golden object files (the date
// record masked), every record decoded and checked, the decoded forms shown on a mismatch.
// VORK_REGENERATE=1 rewrites the goldens; review the diff before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"
#include "tests/support/ro_decoder.h"

namespace {

namespace fs = std::filesystem;

const fs::path CASES = fs::path(VORK_SOURCE_DIR) / "tests" / "output" / "ro_golden";

// Lists the subdirectories that hold a source.asm. With the error_code overload a directory that
// can't be read gives an empty list instead of an exception while the tests are being registered.
std::vector<std::string> find_cases() {
    std::vector<std::string> cases;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(CASES, ec))
        if (fs::exists(entry.path() / "source.asm")) cases.push_back(entry.path().filename());
    // Directory iteration has no defined order; sorting keeps the test order the same on each
    // machine.
    std::sort(cases.begin(), cases.end());
    return cases;
}

class RelocatableGolden : public testing::TestWithParam<std::string> {};

TEST_P(RelocatableGolden, ObjectMatches) {
    const fs::path dir = CASES / GetParam();
    RunResult r = run_assembler_in_memory(m6809_backend, {"source.asm"},
                                          {{"source.asm", read_file(dir / "source.asm")}});
    EXPECT_EQ(r.status, 0) << r.out;
    // This must stop the test, since operator[] on the next line would otherwise add an empty
    // "source.ro" and hide the real cause.
    ASSERT_TRUE(r.files.count("source.ro")) << "no object file; outputs: " << r.out;
    const std::string& actual = r.files["source.ro"];
    RoDecoded decoded = decode_ro(actual);
    // Checked before the regeneration branch, so a malformed object is also reported while the
    // goldens are being rewritten.
    EXPECT_TRUE(decoded.ok) << decoded.text;

    const char* regenerate = std::getenv("VORK_REGENERATE");
    if (regenerate && std::string(regenerate) == "1") {
        write_file(dir / "expected.ro", actual);
        GTEST_SKIP() << "regenerated " << (dir / "expected.ro");
    }
    std::string expected = read_file(dir / "expected.ro");
    ASSERT_FALSE(expected.empty()) << "no expected.ro in " << dir;
    if (mask_ro_date(actual) != mask_ro_date(expected))
        ADD_FAILURE() << GetParam() << ": object differs\n--- expected\n"
                      << decode_ro(expected).text << "--- actual\n"
                      << decoded.text;
}

// Test names may hold only letters, digits and underscores, so "a-b" becomes "a_b". Two
// directories that differ only in such characters would give the same name, which GoogleTest
// rejects. The cast is needed because isalnum is undefined for negative char values.
std::string case_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, RelocatableGolden, testing::ValuesIn(find_cases()), case_name);

// Guards against a wrong path or an emptied directory, where find_cases finds little or nothing to
// compare.
TEST(RelocatableGolden, CasesArePresent) { EXPECT_GE(find_cases().size(), 5u) << CASES; }

}  // namespace

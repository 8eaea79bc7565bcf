// Cross-check of the 68HC11 encoder against the Capstone disassembler: every table row in every
// addressing form its class allows, with operand values at the edges of each form, must decode
// to the same mnemonic (up to alternative spellings), length and operand.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "targets/m68hc11/classes.h"
#include "targets/m68hc11/m68hc11.h"
#include "tests/support/statement_runner.h"
#include "tests/support/capstone_disassembler.h"

namespace {

constexpr int32_t ORIGIN = 0x1000;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Alternative spellings of one instruction, mapped to one name for both sides.
std::string canonical_mnemonic(std::string m) {
    static const std::map<std::string, std::string> aliases = {
        {"lda", "ldaa"},  {"ldb", "ldab"},  {"ora", "oraa"},  {"orb", "orab"},  {"sta", "staa"},
        {"stb", "stab"},  {"ldad", "ldd"},  {"stad", "std"},  {"cmpd", "cpd"},  {"cmpx", "cpx"},
        {"cmpy", "cpy"},  {"lsl", "asl"},   {"lsla", "asla"}, {"lslb", "aslb"}, {"lsld", "asld"},
        {"bhs", "bcc"},   {"blo", "bcs"},
    };
    m = lower(m);
    auto it = aliases.find(m);
    return it == aliases.end() ? m : it->second;
}

std::string hex4(int32_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "$%04x", v & 0xFFFF);
    return buf;
}

// One operand as written, with what the disassembler prints for it.
struct Form {
    std::string operand;
    std::string decoded;
    bool forward = false;  // refers to a name not defined: "Symbol Undefined on pass 2" is expected
};

using Forms = std::vector<Form>;

void append(Forms& to, const Forms& from) { to.insert(to.end(), from.begin(), from.end()); }

Forms immediate8() {
    return {{"#0", "#0"}, {"#127", "#127"}, {"#128", "#-128"}, {"#255", "#-1"}, {"#-127", "#-127"}, {"#$41", "#65"}};
}

Forms immediate16() {
    return {{"#0", "#0"}, {"#1", "#1"}, {"#255", "#255"}, {"#256", "#256"}, {"#$7FFF", "#32767"},
            {"#$8000", "#-32768"}, {"#$FFFF", "#-1"}, {"#-1", "#-1"}};
}

Forms direct() { return {{"$00", "$00"}, {"$40", "$40"}, {"255", "$ff"}, {"<$40", "$40"}, {"<0", "$00"}}; }

Forms extended() {
    return {{"256", "$0100"}, {"$1234", "$1234"}, {"$FFFF", "$ffff"}, {"LATER", ">$0000", true},
            {">$40", ">$0040"}, {">$1234", "$1234"}};
}

// The disassembler shows an indexed offset as the unsigned byte.
Forms indexed() {
    Forms f;
    for (const char* r : {"X", "Y"}) {
        const std::string R = r, l = lower(r);
        f.push_back({"," + R, "0, " + l});
        f.push_back({R, "0, " + l});
        for (int n : {0, 1, 127, 128, 255, -1, -128})
            f.push_back({std::to_string(n) + "," + R, std::to_string(n & 0xFF) + ", " + l});
    }
    return f;
}

Forms branch_targets(int length) {
    Forms f;
    const int32_t end = ORIGIN + length;
    for (int d : {-128, -1, 0, 1, 127}) f.push_back({std::to_string(end + d), hex4(end + d)});
    f.push_back({"*", hex4(ORIGIN)});
    return f;
}

// BSET/BCLR and BRSET/BRCLR: the direct form shows "address, #mask", the indexed one
// "offset, r; #mask"; the branching ones add the target.
Forms bit_forms(bool branching) {
    Forms f;
    const struct {
        std::string operand, decoded;
        int length;
    } addresses[] = {
        {"$00", "$00,", 3}, {"$FF", "$ff,", 3}, {"$40", "$40,", 3}, {"0,X", "0, x;", 3}, {"255,X", "255, x;", 3},
        {",X", "0, x;", 3}, {"X", "0, x;", 3}, {"0,Y", "0, y;", 4}, {"255,Y", "255, y;", 4}, {"Y", "0, y;", 4},
    };
    const struct {
        std::string operand, decoded;
    } masks[] = {{"$01", "#1"}, {"$80", "#-128"}, {"$FF", "#-1"}, {"0", "#0"}, {"#$7F", "#127"}};
    // The operands separated by blanks or by commas.
    for (const char* between : {" ", ","})
        for (const auto& a : addresses)
            for (const auto& m : masks) {
                const std::string base = a.operand + between + m.operand;
                const std::string shown = a.decoded + " " + m.decoded;
                if (!branching) {
                    f.push_back({base, shown});
                    continue;
                }
                const std::string separator = a.decoded.back() == ';' ? "; " : ", ";
                const int32_t end = ORIGIN + a.length + 1;
                for (int d : {-128, 0, 127})
                    f.push_back({base + between + std::to_string(end + d), shown + separator + hex4(end + d)});
                f.push_back({base + between + "*", shown + separator + hex4(ORIGIN)});
            }
    return f;
}

Forms forms_of(const OpcodeEntry& row) {
    Forms f;
    switch (row.class_code) {
    case CL_INHERENT:
    case CL_INHERENT_PREBYTE:
        return {{"", ""}};
    case CL_BRANCH:
        return branch_targets(2);
    case CL_GENERAL:
        append(f, immediate8());
        [[fallthrough]];
    case CL_STORE:
    case CL_X_STORE:
    case CL_Y_STORE:
        append(f, direct());
        append(f, extended());
        append(f, indexed());
        return f;
    case CL_WORD:
    case CL_COMPARE_D:
    case CL_X_REGISTER:
    case CL_Y_REGISTER:
        append(f, immediate16());
        append(f, direct());
        append(f, extended());
        append(f, indexed());
        return f;
    case CL_MEMORY:
        // No direct form: a page-zero address is extended, shown with the forcing '>'.
        f.push_back({"$40", ">$0040"});
        f.push_back({"#$40", ">$0040"});
        f.push_back({"0", ">$0000"});
        append(f, extended());
        append(f, indexed());
        return f;
    case CL_BIT_SET:
        return bit_forms(false);
    case CL_BIT_BRANCH:
        return bit_forms(true);
    case CL_ACC_INHERENT:  // PSH A and PUL B: see the test below
        return {};
    default:
        ADD_FAILURE() << "unknown class " << int(row.class_code) << " of " << row.mnemonic;
        return {};
    }
}

TEST(M68HC11Capstone, EveryRowInEveryFormDecodesAsWritten) {
    Disassembler dis(CS_MODE_M680X_6811);
    ASSERT_TRUE(dis.ok());
    int checked = 0;
    for (const OpcodeEntry& row : m68hc11_backend.primary_table) {
        for (const Form& form : forms_of(row)) {
            const std::string statement = std::string(row.mnemonic) + " " + form.operand;
            SCOPED_TRACE(statement);
            StatementResult r = assemble_statement(m68hc11_backend, statement, 2, ORIGIN);
            const std::vector<std::string> expected_errors =
                form.forward ? std::vector<std::string>{"Symbol Undefined on pass 2"} : std::vector<std::string>{};
            ASSERT_EQ(r.errors, expected_errors);
            ASSERT_FALSE(r.bytes.empty());

            cs_insn* insn = nullptr;
            const std::size_t count = cs_disasm(dis.handle(), r.bytes.data(), r.bytes.size(), ORIGIN, 1, &insn);
            ASSERT_EQ(count, 1u) << hex_bytes(r.bytes) << " does not decode";
            EXPECT_EQ(canonical_mnemonic(insn->mnemonic), canonical_mnemonic(std::string(row.mnemonic)))
                << hex_bytes(r.bytes);
            EXPECT_EQ(insn->size, r.bytes.size()) << hex_bytes(r.bytes);
            EXPECT_EQ(lower(insn->op_str), form.decoded) << hex_bytes(r.bytes);
            cs_free(insn, count);
            ++checked;
        }
    }
    // Every row was reached with at least one form.
    EXPECT_GT(checked, static_cast<int>(m68hc11_backend.primary_table.size()));
}

// The spaced accumulator forms decode as the instructions named with the accumulator.
TEST(M68HC11Capstone, SpacedAccumulatorFormsDecodeAsTheNamedRows) {
    Disassembler dis(CS_MODE_M680X_6811);
    ASSERT_TRUE(dis.ok());
    const std::pair<const char*, const char*> cases[] = {
        {"PSH A", "psha"}, {"psh b", "pshb"}, {"PUL A", "pula"}, {"PUL B", "pulb"}};
    for (const auto& [statement, decoded] : cases) {
        SCOPED_TRACE(statement);
        StatementResult r = assemble_statement(m68hc11_backend, statement, 2, ORIGIN);
        ASSERT_EQ(r.errors, std::vector<std::string>{});
        ASSERT_EQ(r.bytes.size(), 1u);
        cs_insn* insn = nullptr;
        const std::size_t count = cs_disasm(dis.handle(), r.bytes.data(), r.bytes.size(), ORIGIN, 1, &insn);
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(std::string(insn->mnemonic), decoded);
        cs_free(insn, count);
    }
}

}  // namespace

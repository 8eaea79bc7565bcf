// Cross-check of the 6800/6801 encoder against the Capstone disassembler: every table row in
// every addressing form its class allows, with operand values at the edges of each form, must
// decode to the same mnemonic (up to alternative spellings), length and operand; and every
// opcode the disassembler knows for the 6800 must be produced by some row.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "targets/m6800/classes.h"
#include "targets/m6800/m6800.h"
#include "tests/support/statement_runner.h"
#include "tests/support/capstone_disassembler.h"

namespace {

using namespace m6800;

constexpr int32_t ORIGIN = 0x1000;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Alternative spellings of one instruction, mapped to the disassembler's.
std::string canonical_mnemonic(const std::string& m) {
    static const std::map<std::string, std::string> aliases = {
        {"lsl", "asl"}, {"lsla", "asla"}, {"lslb", "aslb"}, {"lsld", "asld"}, {"bhs", "bcc"}, {"blo", "bcs"},
    };
    auto it = aliases.find(lower(m));
    return it == aliases.end() ? lower(m) : it->second;
}

std::string direct(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "$%02x", v & 0xFF);
    return buf;
}

// The disassembler marks an extended address that would fit the direct page with '>'.
std::string extended(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%s$%04x", (v & 0xFFFF) < 0x100 ? ">" : "", v & 0xFFFF);
    return buf;
}

struct Form {
    std::string operand;
    std::string decoded;
    bool forward = false;  // refers to a name never defined: "Symbol Undefined on pass 2" is expected
};

using Forms = std::vector<Form>;

void append(Forms& to, const Forms& from) { to.insert(to.end(), from.begin(), from.end()); }

// Immediate bytes are shown as signed decimal numbers.
Forms immediate8() {
    return {{"#0", "#0"}, {"#127", "#127"}, {"#128", "#-128"}, {"#255", "#-1"}, {"#-127", "#-127"}, {"#$41", "#65"}};
}
Forms immediate16() {
    return {{"#0", "#0"},         {"#1", "#1"},   {"#$7FFF", "#32767"}, {"#$8000", "#-32768"},
            {"#$FFFF", "#-1"},    {"#-1", "#-1"}, {"#255", "#255"},     {"#256", "#256"}};
}
Forms direct_forms() { return {{"$00", direct(0)}, {"$40", direct(0x40)}, {"255", direct(255)}}; }
Forms extended_forms() {
    return {{"256", extended(256)}, {"$1234", extended(0x1234)}, {"$FFFF", extended(0xFFFF)},
            {"LATER", extended(0), true}};
}
// Offsets are unsigned bytes.
Forms indexed_forms() {
    return {{",X", "0, x"},      {"0,X", "0, x"},     {"X", "0, x"},       {"1,x", "1, x"},
            {"127,X", "127, x"}, {"128,X", "128, x"}, {"255,X", "255, x"}, {"-1,X", "255, x"},
            {"-128,X", "128, x"}, {"LATER,X", "0, x", true}};
}

// Branch targets at the edges of the displacement, shown as addresses.
Forms branch_targets() {
    Forms f;
    const int32_t end = ORIGIN + 2;
    auto address = [](int32_t v) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "$%04x", v & 0xFFFF);
        return std::string(buf);
    };
    for (int d : {-128, -1, 0, 1, 127}) f.push_back({std::to_string(end + d), address(end + d)});
    f.push_back({"*", address(ORIGIN)});
    return f;
}

// The forms of the general classes, optionally after an accumulator word.
Forms general_forms(int8_t class_code, const std::string& prefix) {
    Forms f;
    if (class_code == CL_GENERAL || class_code == CL_ACC_OPERAND) append(f, immediate8());
    if (class_code == CL_WORD) append(f, immediate16());
    append(f, direct_forms());
    append(f, extended_forms());
    append(f, indexed_forms());
    // Forced: '<' direct, '>' extended, whatever the value.
    append(f, {{"<$40", direct(0x40)}, {"<0", direct(0)}, {">$40", extended(0x40)}, {">$1234", extended(0x1234)}});
    for (Form& form : f) form.operand = prefix + form.operand;
    return f;
}

struct Statement {
    std::string text;
    std::string mnemonic;  // as the disassembler spells it
    Form form;
};

std::vector<Statement> statements_of(const OpcodeEntry& row) {
    std::vector<Statement> out;
    const std::string m(row.mnemonic);
    auto add = [&](const std::string& mnemonic, const Forms& forms) {
        for (const Form& f : forms) out.push_back({m + " " + f.operand, canonical_mnemonic(mnemonic), f});
    };
    switch (row.class_code) {
    case CL_INHERENT:
        add(m, {{"", ""}});
        break;
    case CL_BRANCH:
        add(m, branch_targets());
        break;
    case CL_GENERAL:
    case CL_STORE:
    case CL_WORD:
        add(m, general_forms(row.class_code, ""));
        break;
    case CL_MEMORY: {
        Forms f = extended_forms();
        f.push_back({"$40", extended(0x40)});  // no direct form
        f.push_back({"#$40", extended(0x40)});
        f.push_back({">$40", extended(0x40)});
        append(f, indexed_forms());
        add(m, f);
        // NEG A is NEGA. JMP has no accumulator form on the CPU (see the test below).
        if (m != "jmp")
            for (const char* acc : {"a", "b"}) add(m + acc, {{acc, ""}});
        break;
    }
    case CL_ACC_INHERENT:  // PSH A is PSHA
        for (const char* acc : {"a", "B"}) add(m + lower(acc), {{acc, ""}});
        break;
    case CL_ACC_OPERAND:
    case CL_STORE_ACC_OPERAND:
        for (const char* acc : {"a", "B"}) add(m + lower(acc), general_forms(row.class_code, std::string(acc) + " "));
        break;
    case CL_IMMEDIATE_MEMORY: {  // the 6301's AIM..TIM: mask, then a direct address or an X offset
        Forms f;
        for (int mask : {0, 0x7F, 0x80, 0xFF}) {
            const std::string written = "#" + std::to_string(mask), shown = "#" + std::to_string(int8_t(mask));
            for (const Form& d : direct_forms()) f.push_back({written + "," + d.operand, shown + ", " + d.decoded});
            f.push_back({written + ",<$40", shown + ", " + direct(0x40)});
            for (const Form& x : indexed_forms())
                f.push_back({written + "," + x.operand, shown + "; " + x.decoded, x.forward});
        }
        add(m, f);
        break;
    }
    default:
        ADD_FAILURE() << "unknown class " << int(row.class_code) << " of " << m;
    }
    return out;
}

// One instruction at ORIGIN: mnemonic, operand text and size; "fcb" for an illegal opcode.
bool decode(const Disassembler& dis, const std::vector<uint8_t>& bytes, std::string& mnemonic, std::string& operand,
            std::size_t& size) {
    cs_insn* insn = nullptr;
    const std::size_t count = cs_disasm(dis.handle(), bytes.data(), bytes.size(), ORIGIN, 1, &insn);
    if (count != 1) return false;
    mnemonic = insn->mnemonic;
    operand = lower(insn->op_str);
    size = insn->size;
    cs_free(insn, count);
    return true;
}

void enable_6801(Assembler& as) { as.opt.secondary_table_enabled = as.opt.secondary_table_this_pass = true; }

// Assembles every statement of the rows and compares the decoding; collects the first bytes.
void enable_6301(Assembler& as) {
    enable_6801(as);
    as.opt.cpu_modes = as.opt.cpu_modes_this_pass = CPU_MODE_SECONDARY | CPU_MODE_TERTIARY;
}

void cross_check(std::span<const OpcodeEntry> table, const Disassembler& dis, const Disassembler& dis6801,
                 std::set<int>& opcodes, void (*setup)(Assembler&) = enable_6801) {
    int checked = 0;
    for (const OpcodeEntry& row : table) {
        for (const Statement& s : statements_of(row)) {
            SCOPED_TRACE(s.text);
            StatementResult r = assemble_statement(m6800_backend, s.text, 2, ORIGIN, setup);
            const std::vector<std::string> expected_errors =
                s.form.forward ? std::vector<std::string>{"Symbol Undefined on pass 2"} : std::vector<std::string>{};
            ASSERT_EQ(r.errors, expected_errors);
            ASSERT_FALSE(r.bytes.empty());
            // JSR direct (9D) exists only from the 6801 on; the assembler uses it for every
            // page-0 target, so it is decoded as a 6801 instruction.
            const bool jsr_direct = r.bytes[0] == 0x9D;
            std::string mnemonic, operand;
            std::size_t size = 0;
            ASSERT_TRUE(decode(jsr_direct ? dis6801 : dis, r.bytes, mnemonic, operand, size));
            EXPECT_EQ(canonical_mnemonic(mnemonic), s.mnemonic) << hex_bytes(r.bytes);
            EXPECT_EQ(size, r.bytes.size()) << hex_bytes(r.bytes);
            EXPECT_EQ(operand, s.form.decoded) << hex_bytes(r.bytes);
            opcodes.insert(r.bytes[0]);
            ++checked;
        }
    }
    EXPECT_GT(checked, static_cast<int>(table.size()));
}

TEST(M6800Capstone, EveryRowInEveryFormDecodesAsWritten) {
    Disassembler dis(CS_MODE_M680X_6800), dis6801(CS_MODE_M680X_6801);
    ASSERT_TRUE(dis.ok());
    ASSERT_TRUE(dis6801.ok());
    std::set<int> produced;
    cross_check(m6800_backend.primary_table, dis, dis6801, produced);

    // No 6800 instruction is out of reach of the table.
    for (int opcode = 0; opcode < 0x100; ++opcode) {
        std::string mnemonic, operand;
        std::size_t size = 0;
        ASSERT_TRUE(decode(dis, {static_cast<uint8_t>(opcode), 0x12, 0x34}, mnemonic, operand, size));
        if (mnemonic != "fcb") {
            EXPECT_TRUE(produced.count(opcode)) << "opcode " << opcode << " (" << mnemonic << ") is never produced";
        }
    }
}

TEST(M6800Capstone, The6801AdditionsDecodeAsWritten) {
    Disassembler dis6801(CS_MODE_M680X_6801);
    ASSERT_TRUE(dis6801.ok());
    std::set<int> produced;
    cross_check(m6800_backend.secondary_table, dis6801, dis6801, produced);
    // The additions are exactly the opcodes the 6801 decodes beyond the 6800's, apart from
    // JSR direct, which has no row of its own.
    Disassembler dis(CS_MODE_M680X_6800);
    std::set<int> added;
    for (int opcode = 0; opcode < 0x100; ++opcode) {
        std::string m0, m1, operand;
        std::size_t size = 0;
        ASSERT_TRUE(decode(dis, {static_cast<uint8_t>(opcode), 0x12, 0x34}, m0, operand, size));
        ASSERT_TRUE(decode(dis6801, {static_cast<uint8_t>(opcode), 0x12, 0x34}, m1, operand, size));
        if (m0 == "fcb" && m1 != "fcb" && m1 != "jsr") added.insert(opcode);
    }
    EXPECT_EQ(produced, added);
}

// The 6301's own rows in the disassembler's 6301 mode, and the 6800's and 6801's rows there too;
// the additions are exactly the opcodes the 6301 decodes beyond the 6801's.
TEST(M6800Capstone, The6301AdditionsDecodeAsWritten) {
    Disassembler dis6301(CS_MODE_M680X_6301), dis6801(CS_MODE_M680X_6801);
    ASSERT_TRUE(dis6301.ok());
    std::set<int> produced, others;
    cross_check(m6800_backend.tertiary_table, dis6301, dis6301, produced, enable_6301);
    cross_check(m6800_backend.primary_table, dis6301, dis6301, others, enable_6301);
    cross_check(m6800_backend.secondary_table, dis6301, dis6301, others, enable_6301);
    std::set<int> added;
    for (int opcode = 0; opcode < 0x100; ++opcode) {
        std::string m0, m1, operand;
        std::size_t size = 0;
        ASSERT_TRUE(decode(dis6801, {static_cast<uint8_t>(opcode), 0x12, 0x34}, m0, operand, size));
        ASSERT_TRUE(decode(dis6301, {static_cast<uint8_t>(opcode), 0x12, 0x34}, m1, operand, size));
        if (m0 == "fcb" && m1 != "fcb") added.insert(opcode);
    }
    EXPECT_EQ(produced, added);
}

// The accumulator form of JMP follows the pattern of the other memory rows (JMP A gives 4E,
// JMP B 5E), but neither opcode exists on the CPU; the disassembler shows them as data.
TEST(M6800Capstone, JmpAccumulatorFormIsNoInstruction) {
    Disassembler dis(CS_MODE_M680X_6800);
    ASSERT_TRUE(dis.ok());
    for (const char* statement : {"JMP A", "JMP B"}) {
        SCOPED_TRACE(statement);
        StatementResult r = assemble_statement(m6800_backend, statement);
        ASSERT_EQ(r.bytes.size(), 1u);
        std::string mnemonic, operand;
        std::size_t size = 0;
        ASSERT_TRUE(decode(dis, r.bytes, mnemonic, operand, size));
        EXPECT_EQ(mnemonic, "fcb") << hex_bytes(r.bytes);
    }
}

}  // namespace

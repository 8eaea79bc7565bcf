// Cross-check of the 6809 encoder against the Capstone disassembler: every table row in every
// addressing form its class allows, with operand values at the edges of each form, must decode
// to the same mnemonic (up to alternative spellings), length and operand.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "targets/m6809/m6809.h"
#include "tests/support/statement_runner.h"
#include "tests/support/capstone_disassembler.h"

namespace {

constexpr int32_t ORIGIN = 0x1000;

// Alternative spellings of one instruction, mapped to one name for both sides.
std::string canonical_mnemonic(std::string m) {
    static const std::map<std::string, std::string> aliases = {
        {"ldaa", "lda"},   {"ldab", "ldb"},   {"oraa", "ora"},  {"orab", "orb"},   {"staa", "sta"},
        {"stab", "stb"},   {"stad", "std"},   {"cpx", "cmpx"},  {"cpy", "cmpy"},   {"asl", "lsl"},
        {"asla", "lsla"},  {"aslb", "lslb"},  {"bhs", "bcc"},   {"blo", "bcs"},    {"lbhs", "lbcc"},
        {"lblo", "lbcs"},  {"asld", "lsld"},
    };
    for (char& c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = aliases.find(m);
    return it == aliases.end() ? m : it->second;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string hex4(int32_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "$%04x", v & 0xFFFF);
    return buf;
}

// One operand as written, with what the disassembler prints for it. For the 8-bit PC-relative
// form the printed text is not compared (see below); pcr8 holds the expected displacement.
struct Form {
    std::string operand;
    std::string decoded;
    bool pcr8 = false;
    int displacement = 0;
    bool forward = false;  // refers to a name not defined: "Symbol Undefined on pass 2" is expected
};

using Forms = std::vector<Form>;

void append(Forms& to, const Forms& from) { to.insert(to.end(), from.begin(), from.end()); }

Forms immediate8() {
    return {{"#0", "#0"}, {"#127", "#127"}, {"#128", "#-128"}, {"#255", "#-1"}, {"#-128", "#-128"},
            {"#$41", "#65"}, {"#256", "#0"}};
}
Forms immediate16() {
    return {{"#0", "#0"}, {"#1", "#1"}, {"#$7FFF", "#32767"}, {"#$8000", "#-32768"}, {"#$FFFF", "#-1"},
            {"#-1", "#-1"}, {"#255", "#255"}, {"#256", "#256"}};
}
Forms direct_and_extended() {
    return {{"$00", "$00"},     {"$40", "$40"},     {"255", "$ff"},        {"256", "$0100"},
            {"$1234", "$1234"}, {"$FFFF", "$ffff"}, {"LATER", ">$0000", false, 0, true},
            // Forced forms: '<' direct, '>' extended, whatever the value.
            {"<$40", "$40"},    {"<$FF", "$ff"},    {">$40", ">$0040"},    {">0", ">$0000"},
            {"<LATER", "$00", false, 0, true}};
}
Forms extended_indirect() { return {{"[$1234]", "[$1234]"}, {"[$0040]", "[$0040]"}, {"[$FFFF]", "[$ffff]"}}; }

// The indexed forms; `length` is the length of the opcode part before the postbyte.
Forms indexed(int length) {
    Forms f;
    for (const char* r : {"X", "Y", "U", "S"}) {
        const std::string R = r, l = lower(r);
        f.push_back({"," + R, ", " + l});
        f.push_back({"0," + R, ", " + l});
        for (int n : {-16, -1, 1, 15, -17, 16, -128, 127, -129, 128, 255, 256, 32767, -32768})
            f.push_back({std::to_string(n) + "," + R, std::to_string(n) + ", " + l});
        for (const char* acc : {"A", "B", "D"}) {
            f.push_back({std::string(acc) + "," + R, lower(acc) + ", " + l});
            f.push_back({"[" + std::string(acc) + "," + R + "]", "[" + lower(acc) + ", " + l + "]"});
        }
        f.push_back({"," + R + "+", ", " + l + "+"});
        f.push_back({"," + R + "++", ", " + l + "++"});
        f.push_back({",-" + R, ", -" + l});
        f.push_back({",--" + R, ", --" + l});
        f.push_back({"[," + R + "++]", "[, " + l + "++]"});
        f.push_back({"[,--" + R + "]", "[, --" + l + "]"});
        f.push_back({"[," + R + "]", "[, " + l + "]"});
        for (int n : {1, -128, 127, 128, 256, -129})
            f.push_back({"[" + std::to_string(n) + "," + R + "]", "[" + std::to_string(n) + ", " + l + "]"});
        f.push_back({"LATER," + R, "0, " + l, false, 0, true});
        // Forced offsets: '<' 8 bits, '>' 16 bits, whatever the value.
        for (int n : {0, 1, -128, 127})
            for (const char* forced : {"<", ">"}) {
                f.push_back({forced + std::to_string(n) + "," + R, std::to_string(n) + ", " + l});
                f.push_back({"[" + std::string(forced) + std::to_string(n) + "," + R + "]",
                             "[" + std::to_string(n) + ", " + l + "]"});
            }
    }
    // n,PC and n,PCR: the disassembler shows the effective address (end of instruction + offset).
    const int32_t postbyte = ORIGIN + length;
    for (int n : {-128, 0, 5, 127}) {
        f.push_back({std::to_string(n) + ",PC", "", true, n});
        f.push_back({"[" + std::to_string(n) + ",PC]", "", true, n});
    }
    for (int n : {128, -129, 300, 0x7FFF}) {
        f.push_back({std::to_string(n) + ",PC", hex4(postbyte + 3 + n) + ", pcr"});
        f.push_back({"[" + std::to_string(n) + ",PC]", "[" + hex4(postbyte + 3 + n) + ", pcr]"});
    }
    for (int d : {-128, -1, 0, 127}) {
        const std::string target = std::to_string(postbyte + 2 + d);
        f.push_back({target + ",PCR", "", true, d});
        f.push_back({"[" + target + ",PCR]", "", true, d});
    }
    // The long form is taken when the short displacement (from postbyte + 2) does not fit, so
    // its own displacement (from postbyte + 3) runs from 127 up and from -130 down.
    for (int d : {127, -130, 0x1000, -0x1000}) {
        const int32_t target = postbyte + 3 + d;
        f.push_back({std::to_string(target) + ",PCR", hex4(target) + ", pcr"});
        f.push_back({"[" + std::to_string(target) + ",PCR]", "[" + hex4(target) + ", pcr]"});
    }
    // Forced: '<' keeps the 8-bit displacement, '>' takes 16 bits for a near target.
    for (int d : {-128, 0, 127}) f.push_back({"<" + std::to_string(postbyte + 2 + d) + ",PCR", "", true, d});
    for (int d : {-1, 0, 5}) {
        const int32_t target = postbyte + 3 + d;
        f.push_back({">" + std::to_string(target) + ",PCR", hex4(target) + ", pcr"});
    }
    return f;
}

Forms branch_targets(int length, bool is_long) {
    Forms f;
    const int32_t end = ORIGIN + length;
    if (!is_long) {
        for (int d : {-128, -1, 0, 1, 127}) f.push_back({std::to_string(end + d), hex4(end + d)});
        f.push_back({"*", hex4(ORIGIN)});
        return f;
    }
    for (int32_t t : {0x0000, 0x1000, 0x7FFF, 0x8000, 0xFFFF, end + 0x7FFF}) f.push_back({std::to_string(t), hex4(t)});
    f.push_back({"*", hex4(ORIGIN)});
    return f;
}

const char* const register_names[] = {"D", "X", "Y", "U", "S", "PC", nullptr, nullptr, "A", "B", "CC", "DP"};

Forms register_pairs() {
    Forms f;
    for (int group : {0, 8})
        for (int a = group; a < group + (group ? 4 : 6); ++a)
            for (int b = group; b < group + (group ? 4 : 6); ++b)
                f.push_back({std::string(register_names[a]) + "," + register_names[b],
                             lower(register_names[a]) + ", " + lower(register_names[b])});
    return f;
}

Forms register_lists(bool system_stack) {
    const std::string other = system_stack ? "U" : "S";
    return {{"CC", "cc"},
            {"A,B", "a, b"},
            {"D", "a, b"},  // D is the pair A, B in the mask
            {"DP,X", "dp, x"},
            {"Y," + other + ",PC", "y, " + lower(other) + ", pc"},
            {"PC," + other + ",Y,X,DP,B,A,CC", "cc, a, b, dp, x, y, " + lower(other) + ", pc"}};
}

// The 6309's transfer registers by code (12 is the zero register, 0).
const char* const h6309_register_names[] = {"D", "X", "Y", "U", "S", "PC", "W", "V",
                                            "A", "B", "CC", "DP", "0", nullptr, "E", "F"};

// Every pair of the 6309's registers; TFR and EXG only of one size (the zero register is both).
Forms h6309_register_pairs(bool sizes_may_differ) {
    Forms f;
    auto wide = [](int code) { return code < 8; };
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b) {
            if (!h6309_register_names[a] || !h6309_register_names[b]) continue;
            if (!sizes_may_differ && a != 12 && b != 12 && wide(a) != wide(b)) continue;
            f.push_back({std::string(h6309_register_names[a]) + "," + h6309_register_names[b],
                         lower(h6309_register_names[a]) + ", " + lower(h6309_register_names[b])});
        }
    return f;
}

Forms immediate32() {
    return {{"#0", "#0"}, {"#1", "#1"}, {"#$12345678", "#305419896"}, {"#$7FFFFFFF", "#2147483647"},
            {"#-1", "#-1"}, {"#$80000000", "#-2147483648"}};
}

// AIM..TIM: the mask, then a memory operand of any form. The disassembler separates an indexed
// operand from the mask with "; ".
Forms immediate_memory() {
    Forms f;
    // The mask as written, and as the disassembler shows it: a signed byte.
    const std::pair<const char*, const char*> masks[] = {{"#0", "#0"}, {"#$7F", "#127"}, {"#$80", "#-128"},
                                                         {"#255", "#-1"}};
    for (const auto& [mask, shown] : masks) {
        Forms memory = direct_and_extended();
        append(memory, extended_indirect());
        for (Form form : memory) {
            form.operand = std::string(mask) + "," + form.operand;
            form.decoded = std::string(shown) + ", " + form.decoded;
            f.push_back(form);
        }
        for (Form form : indexed(2)) {
            form.operand = std::string(mask) + "," + form.operand;
            if (!form.pcr8) form.decoded = std::string(shown) + "; " + form.decoded;
            f.push_back(form);
        }
    }
    return f;
}

// BAND..STBT: register, memory bit, register bit, direct address.
Forms bit_transfers() {
    Forms f;
    for (const char* reg : {"CC", "A", "B"})
        for (int memory_bit : {0, 3, 7})
            for (int register_bit : {0, 5, 7})
                for (const char* address : {"$00", "$40", "$FF"})
                    f.push_back({std::string(reg) + "," + std::to_string(memory_bit) + "," +
                                     std::to_string(register_bit) + "," + address,
                                 lower(reg) + ", " + std::to_string(memory_bit) + ", " + std::to_string(register_bit) +
                                     ", " + lower(address)});
    return f;
}

// TFM in the form its opcode names: 0 r+,r+  1 r-,r-  2 r+,r  3 r,r+.
Forms block_transfers() {
    Forms f;
    const char* const names[] = {"D", "X", "Y", "U", "S"};
    const char* const steps[][2] = {{"+", "+"}, {"-", "-"}, {"+", ""}, {"", "+"}};
    for (const auto& step : steps)
        for (const char* a : names)
            for (const char* b : names)
                f.push_back({std::string(a) + step[0] + "," + b + step[1],
                             lower(a) + step[0] + ", " + lower(b) + step[1]});
    return f;
}

Forms forms_of(const OpcodeEntry& row) {
    Forms f;
    const int prebyte = (row.class_code == 7 || row.class_code == 8 || row.class_code == 12 || row.class_code == 19 ||
                         row.class_code == 20) ? 1 : 0;
    switch (row.class_code) {
    case 0: case 13: case 14:  // inherent
        return {{"", ""}};
    case 1:  // general, 8-bit immediate
        append(f, immediate8());
        [[fallthrough]];
    case 6: case 12: case 15:  // no immediate form (memory rows read '#' as part of the address)
        if (row.class_code == 15) f.push_back({"#$40", "$40"});
        append(f, direct_and_extended());
        append(f, indexed(1 + prebyte));
        append(f, extended_indirect());
        return f;
    case 7: case 8: case 16:  // 16-bit immediate
        append(f, immediate16());
        append(f, direct_and_extended());
        append(f, indexed(1 + prebyte));
        append(f, extended_indirect());
        return f;
    case 2:
        return immediate8();
    case 3:
        return branch_targets(2, false);
    case 4:
        return branch_targets(4, true);
    case 5:
        return branch_targets(3, true);
    case 9:
        return register_pairs();
    case 10:
        return indexed(1);
    case 11:
        return register_lists(row.value == 0x34 || row.value == 0x35);
    case 17:  // SETDP emits nothing
        return {};
    // The 6309's classes.
    case 18:  // LDQ: 32-bit immediate on page 0, the memory forms on page 0x10
        append(f, immediate32());
        append(f, direct_and_extended());
        append(f, indexed(2));
        append(f, extended_indirect());
        return f;
    case 19:  // 8-bit immediate on page 0x11
        append(f, immediate8());
        [[fallthrough]];
    case 20:
        append(f, direct_and_extended());
        append(f, indexed(1 + prebyte));
        append(f, extended_indirect());
        return f;
    case 21:
        return immediate8();
    case 22:
        return h6309_register_pairs(true);
    case 23:
        return immediate_memory();
    case 24:
        return bit_transfers();
    case 25:
        return block_transfers();
    default:
        ADD_FAILURE() << "unknown class " << int(row.class_code) << " of " << row.mnemonic;
        return {};
    }
}

void enable_6309(Assembler& as) {
    as.opt.cpu_modes = as.opt.cpu_modes_this_pass = CPU_MODE_SECONDARY;
    as.opt.secondary_table_enabled = as.opt.secondary_table_this_pass = true;
}

// Every form of every row of `table` assembled (after `setup`) decodes in `mode` as written;
// `checked` counts the statements.
void cross_check(std::span<const OpcodeEntry> table, cs_mode mode, void (*setup)(Assembler&),
                 Forms (*forms)(const OpcodeEntry&), int& checked) {
    Disassembler dis(mode);
    ASSERT_TRUE(dis.ok());
    for (const OpcodeEntry& row : table) {
        for (const Form& form : forms(row)) {
            const std::string statement = std::string(row.mnemonic) + " " + form.operand;
            SCOPED_TRACE(statement);
            StatementResult r = assemble_statement(m6809_backend, statement, 2, ORIGIN, setup);
            const std::vector<std::string> expected_errors =
                form.forward ? std::vector<std::string>{"Symbol Undefined on pass 2"} : std::vector<std::string>{};
            ASSERT_EQ(r.errors, expected_errors);
            ASSERT_FALSE(r.bytes.empty());

            cs_insn* insn = nullptr;
            const std::size_t count = cs_disasm(dis.handle(), r.bytes.data(), r.bytes.size(), ORIGIN, 1, &insn);
            ASSERT_EQ(count, 1u) << hex_bytes(r.bytes) << " does not decode";
            const std::string mnemonic = insn->mnemonic, operand = lower(insn->op_str);
            const cs_m680x& detail = insn->detail->m680x;
            EXPECT_EQ(canonical_mnemonic(mnemonic), canonical_mnemonic(std::string(row.mnemonic))) << hex_bytes(r.bytes);
            EXPECT_EQ(insn->size, r.bytes.size()) << hex_bytes(r.bytes);
            if (form.pcr8) {
                // Capstone 4 prints an 8-bit PC-relative operand as the address just after the
                // instruction, without the offset (A6 8C 05 at $1000 shows "$1003, pcr"; the 6809
                // addresses $1008). Its decoded offset is right, so that is what is compared.
                const cs_m680x_op& op = detail.operands[detail.op_count - 1];
                EXPECT_EQ(op.type, M680X_OP_INDEXED) << hex_bytes(r.bytes);
                EXPECT_EQ(op.idx.base_reg, M680X_REG_PC) << hex_bytes(r.bytes);
                EXPECT_EQ(op.idx.offset_bits, 8) << hex_bytes(r.bytes);
                EXPECT_EQ(op.idx.offset, form.displacement) << hex_bytes(r.bytes);
                EXPECT_EQ((op.idx.flags & M680X_IDX_INDIRECT) != 0, form.operand.find('[') != std::string::npos)
                    << hex_bytes(r.bytes);
            } else {
                EXPECT_EQ(operand, form.decoded) << hex_bytes(r.bytes);
            }
            cs_free(insn, count);
            ++checked;
        }
    }
}

TEST(M6809Capstone, EveryRowInEveryFormDecodesAsWritten) {
    int checked = 0;
    cross_check(m6809_backend.primary_table, CS_MODE_M680X_6809, nullptr, forms_of, checked);
    // Every row was reached with at least one form.
    EXPECT_GT(checked, static_cast<int>(m6809_backend.primary_table.size()));
}

// The 6309's rows in the disassembler's 6309 mode, and the 6809's rows there too, with the
// 6309's registers in TFR and EXG. (It refuses the 6309's own indexed postbytes, the W, E and F
// forms: the 6309's tests check those against the published postbyte table.)
TEST(M6809Capstone, The6309RowsDecodeAsWrittenIn6309Mode) {
    int checked = 0;
    cross_check(m6809_backend.secondary_table, CS_MODE_M680X_6309, enable_6309, forms_of, checked);
    EXPECT_GT(checked, static_cast<int>(m6809_backend.secondary_table.size()));
    cross_check(
        m6809_backend.primary_table, CS_MODE_M680X_6309, enable_6309,
        [](const OpcodeEntry& row) { return row.class_code == 9 ? h6309_register_pairs(false) : forms_of(row); },
        checked);
}

}  // namespace

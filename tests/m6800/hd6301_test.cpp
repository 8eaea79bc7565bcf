// The HD6301/HD6303 in vork6800 after OPT h6301: every documented opcode with its bytes and the
// 6301's cycle figure against the published figures, the immediate-to-memory forms and their
// errors, and the switch itself beside OPT z01.
#include <gtest/gtest.h>

#include <string>

#include "targets/m6800/classes.h"
#include "targets/m6800/m6800.h"
#include "tests/m6800/hd6301_reference_data.h"
#include "tests/support/program_fixture.h"
#include "tests/support/statement_runner.h"

namespace {

void enable_6301(Assembler& as) {
    as.opt.cpu_modes = as.opt.cpu_modes_this_pass = CPU_MODE_SECONDARY | CPU_MODE_TERTIARY;
    as.opt.secondary_table_enabled = as.opt.secondary_table_this_pass = true;
}

std::string operand_for(const std::string& mode) {
    if (mode == "imm") return "#1";
    if (mode == "dir") return "$40";
    if (mode == "idx") return "5,X";
    if (mode == "ext") return "$1234";
    if (mode == "rel") return "*";
    if (mode == "immdir") return "#1,$40";
    if (mode == "immidx") return "#1,5,X";
    return "";
}

TEST(Hd6301, EveryOpcodeGivesItsByteAndCycles) {
    for (const Hd6301Opcode& op : hd6301_opcodes) {
        const std::string statement = std::string(op.mnemonic) + " " + operand_for(op.mode);
        SCOPED_TRACE(statement);
        StatementResult r = assemble_statement(m6800_backend, statement, 2, 0x1000, enable_6301);
        ASSERT_EQ(r.errors, std::vector<std::string>{});
        ASSERT_FALSE(r.bytes.empty());
        EXPECT_EQ(r.bytes[0], op.opcode);
        EXPECT_EQ(r.cycles, op.cycles);
        EXPECT_EQ(assemble_statement(m6800_backend, statement, 1, 0x1000, enable_6301).length, r.length);
    }
    EXPECT_EQ(std::size(hd6301_opcodes), 230u);
}

struct Case {
    const char* statement;
    const char* bytes;
    const char* error;  // nullptr: none
};

TEST(Hd6301, ImmediateToMemoryForms) {
    const Case cases[] = {
        {"AIM #$F0,$10", "71 F0 10", nullptr},
        {"AIM #$F0,5,X", "61 F0 05", nullptr},
        {"OIM #1,,X", "62 01 00", nullptr},
        {"EIM #$FF,X", "65 FF 00", nullptr},
        {"TIM #$80,<$FF", "7B 80 FF", nullptr},
        {"XGDX", "18", nullptr},
        {"SLP", "1A", nullptr},
        {"AIM $F0,$10", "71 F0 10", "Immediate Operand Required"},
        {"AIM #$F0,$1234", "71 F0 34", "ADDRESS Out of Range"},
        {"AIM #$F0,>$10", "71 F0 10", "Forced addressing mode not available"},
        {"AIM #$F0,LATER", "71 F0 00", "Symbol Undefined on pass 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        StatementResult r = assemble_statement(m6800_backend, c.statement, 2, 0x1000, enable_6301);
        EXPECT_EQ(hex_bytes(r.bytes), c.bytes);
        EXPECT_EQ(r.errors, c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
        EXPECT_EQ(assemble_statement(m6800_backend, c.statement, 1, 0x1000, enable_6301).length, r.length);
    }
}

// OPT z01 gives the 6801 (BRN among its additions), not the 6301's own instructions; OPT h6301
// gives both, with the 6301's cycles from its line on.
TEST(Hd6301, TheOptionsInPrograms) {
    auto assemble_6800 = [](const std::string& source) {
        return assemble_with(m6800_backend, "vork6800", source, {"-c"});
    };
    Assembly z01 = assemble_6800(" OPT z01\n ORG $1000\n BRN *\n NOP\n XGDX\n END\n");
    EXPECT_EQ(z01.error_texts(), "Unrecognized Mnemonic;");
    EXPECT_EQ(z01.bytes_at(0x1000), "21 FE 01");
    EXPECT_NE(z01.line(4).find("[ 2 ]"), std::string::npos) << z01.line(4);

    Assembly h6301 = assemble_6800(" ORG $1000\n NOP\n OPT h6301\n NOP\n XGDX\n LDD #1\n AIM #1,$40\n END\n");
    EXPECT_EQ(h6301.error_texts(), "");
    EXPECT_EQ(h6301.bytes_at(0x1000), "01 01 18 CC 00 01 71 01 40");
    EXPECT_NE(h6301.line(2).find("[ 2 ]"), std::string::npos) << h6301.line(2);  // the 6800's NOP
    EXPECT_NE(h6301.line(4).find("[ 1 ]"), std::string::npos) << h6301.line(4);  // the 6301's

    // Another CPU's keyword is ignored with a warning, and refused under OPT strict.
    Assembly other = assemble_6800(" OPT h6309\n END\n");
    EXPECT_EQ(other.error_texts(), "");
    EXPECT_NE(other.warning_texts().find("h6309"), std::string::npos) << other.warning_texts();
    Assembly strict = assemble_6800(" OPT strict\n OPT h6309\n END\n");
    EXPECT_EQ(strict.error_texts(), "Unrecognized OPT;");
}

}  // namespace

namespace {

// Display and keyboard routines as written for the 6303, listed with its cycles.
TEST(Hd6301, RealWorldRoutineAsWritten) {
    Assembly p = assemble_with(m6800_backend, "vork6800", read_source_file("tests/m6800/routines/lcd_output_6303.asm"),
                               {"-c"});
    const bool compared = check_routine(p,
                                        {{16, "2001 72 01 71        [ 6 ]"}, {30, "201F 4F              [ 1 ]"},
                                         {32, "2023 18              [ 2 ]"}, {36, "2027 62 80 00        [ 7 ]"},
                                         {42, "2033 1A              [ 4 ]"}, {47, "203F 21 FB           [ 3 ]"}},
                                        "tests/m6800/routines/lcd_output_6303.lst");
    if (!compared) GTEST_SKIP() << "regenerated";
}

}  // namespace

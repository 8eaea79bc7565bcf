// The 6309 additions of vork6809 after OPT h6309: every documented opcode with its bytes and its
// cycles in both modes against the published figures, every indexed postbyte, the new operand
// forms and their errors, and the switch itself.
#include <gtest/gtest.h>

#include <string>

#include "targets/m6809/classes.h"
#include "targets/m6809/m6809.h"
#include "tests/m6809/h6309_reference_data.h"
#include "tests/support/program_fixture.h"
#include "tests/support/operand_fuzz.h"
#include "tests/support/statement_runner.h"

namespace {

void enable_6309(Assembler& as) {
    as.opt.cpu_modes = as.opt.cpu_modes_this_pass = CPU_MODE_SECONDARY;
    as.opt.secondary_table_enabled = as.opt.secondary_table_this_pass = true;
}

void enable_native(Assembler& as) {
    enable_6309(as);
    as.opt.cpu_modes = as.opt.cpu_modes_this_pass = CPU_MODE_SECONDARY | H6309_MODE_NATIVE;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An operand of the addressing mode, and what it adds to the opcode's figure (the stacked CC).
std::string operand_for(const H6309Opcode& op, int& added) {
    const std::string mode = op.mode;
    added = 0;
    if (mode == "inh") return "";
    if (mode == "imm8" || mode == "imm16" || mode == "imm32") return "#1";
    if (mode == "dir") return "$40";
    if (mode == "ext") return "$1234";
    if (mode == "idx") return ",X";
    if (mode == "rel8" || mode == "rel16") return "*";
    if (mode == "regreg") return "X,Y";
    if (mode == "bitdir") return "A,1,2,$40";
    if (mode == "immdir") return "#1,$40";
    if (mode == "immidx") return "#1,,X";
    if (mode == "immext") return "#1,$1234";
    if (mode == "stack") {
        added = 1;
        return "CC";
    }
    if (mode == "tfm") {
        switch (op.opcode) {
        case 0x1138: return "X+,Y+";
        case 0x1139: return "X-,Y-";
        case 0x113A: return "X+,Y";
        default: return "X,Y+";
        }
    }
    ADD_FAILURE() << "mode " << mode;
    return "";
}

// Every documented opcode: the statement written for its mode gives that opcode, the
// emulation-mode figure (a conditional long branch shows its taken figure, one more, as the
// 6809's listing does) and the native-mode figure. Where the 6809 has the opcode, its own
// figure equals the emulation one.
TEST(H6309, EveryOpcodeGivesItsBytesAndBothCycleFigures) {
    int with_6809 = 0;
    for (const H6309Opcode& op : h6309_opcodes) {
        int added = 0;
        const std::string statement = lower(op.mnemonic) + " " + operand_for(op, added);
        SCOPED_TRACE(statement);
        const bool long_conditional = op.opcode >= 0x1022 && op.opcode <= 0x102F;
        StatementResult emulation = assemble_statement(m6809_backend, statement, 2, 0x1000, enable_6309);
        ASSERT_EQ(emulation.errors, std::vector<std::string>{});
        const std::string prefix = op.opcode > 0xFF ? hex_bytes({static_cast<uint8_t>(op.opcode >> 8),
                                                                 static_cast<uint8_t>(op.opcode)})
                                                    : hex_bytes({static_cast<uint8_t>(op.opcode)});
        EXPECT_EQ(hex_bytes(emulation.bytes).substr(0, prefix.size()), prefix);
        EXPECT_EQ(emulation.cycles, op.emulation + added + (long_conditional ? 1 : 0));
        EXPECT_EQ(assemble_statement(m6809_backend, statement, 1, 0x1000, enable_6309).length, emulation.length);

        StatementResult native = assemble_statement(m6809_backend, statement, 2, 0x1000, enable_native);
        EXPECT_EQ(hex_bytes(native.bytes), hex_bytes(emulation.bytes));
        EXPECT_EQ(native.cycles, op.native + added);

        StatementResult plain = assemble_statement(m6809_backend, statement, 2, 0x1000);
        if (!plain.errors.empty()) continue;
        ++with_6809;
        EXPECT_EQ(hex_bytes(plain.bytes), hex_bytes(emulation.bytes));
        EXPECT_EQ(plain.cycles, emulation.cycles);
    }
    EXPECT_EQ(std::size(h6309_opcodes), 436u);
    EXPECT_EQ(with_6809, 268);  // every 6809 opcode
}

// The operand text of a postbyte form for X: offsets of the widths named.
std::string indexed_operand(std::string form) {
    auto replace = [&form](const std::string& from, const std::string& to) {
        for (std::size_t at = form.find(from); at != std::string::npos; at = form.find(from, at + to.size()))
            form.replace(at, from.size(), to);
    };
    replace("n8,PCR", "*,PC@");     // the instruction's own address: 8-bit displacement
    replace("n16,PCR", "*+$1000,PC@");
    replace("n16", "1000");
    replace("n8", "100");
    replace("n5", "5");
    replace("R", "X");
    replace("PC@", "PCR");
    return form;
}

// Every indexed postbyte, the 6309's own W, E and F forms among them, as LDA (A6, 4 cycles in
// both modes before the postbyte's addition): the postbyte, the bytes after it and the cycles it
// adds in each mode. The 6809's postbytes give the same bytes and figure without OPT h6309.
TEST(H6309, EveryIndexedPostbyteAndItsCycles) {
    for (const H6309Postbyte& p : h6309_postbytes) {
        const std::string statement = "LDA " + indexed_operand(p.form);
        SCOPED_TRACE(statement);
        StatementResult emulation = assemble_statement(m6809_backend, statement, 2, 0x1000, enable_6309);
        ASSERT_EQ(emulation.errors, std::vector<std::string>{});
        ASSERT_EQ(emulation.bytes.size(), 2u + p.extra_bytes);
        EXPECT_EQ(emulation.bytes[0], 0xA6);
        EXPECT_EQ(emulation.bytes[1], p.postbyte);
        EXPECT_EQ(emulation.cycles, 4 + p.emulation);
        EXPECT_EQ(assemble_statement(m6809_backend, statement, 2, 0x1000, enable_native).cycles, 4 + p.native);
        if (!p.on_6809) continue;
        StatementResult plain = assemble_statement(m6809_backend, statement, 2, 0x1000);
        EXPECT_EQ(hex_bytes(plain.bytes), hex_bytes(emulation.bytes));
        EXPECT_EQ(plain.cycles, emulation.cycles);
    }
}

struct Case {
    const char* statement;
    const char* bytes;
    const char* error;    // nullptr: none
    const char* warning;  // nullptr: none
};

void check_cases(std::initializer_list<Case> cases, void (*setup)(Assembler&)) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        StatementResult r = assemble_statement(m6809_backend, c.statement, 2, 0x1000, setup);
        EXPECT_EQ(hex_bytes(r.bytes), c.bytes);
        EXPECT_EQ(r.errors, c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
        EXPECT_EQ(r.warnings, c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
        // A good or bad statement takes the same length in pass 1, where its names are unknown.
        EXPECT_EQ(assemble_statement(m6809_backend, c.statement, 1, 0x1000, setup).length, r.length);
    }
}

TEST(H6309, OperandFormsOfTheNewInstructions) {
    check_cases(
        {
            {"LDQ #$12345678", "CD 12 34 56 78", nullptr, nullptr},
            {"LDQ #-2", "CD FF FF FF FE", nullptr, nullptr},
            {"LDQ $40", "10 DC 40", nullptr, nullptr},
            {"LDQ [$1234]", "10 EC 9F 12 34", nullptr, nullptr},
            {"STQ $1234", "10 FD 12 34", nullptr, nullptr},
            {"LDW #$1234", "10 86 12 34", nullptr, nullptr},
            {"STW 5,X", "10 A7 05", nullptr, nullptr},
            {"LDE #$80", "11 86 80", nullptr, nullptr},
            {"STF <$40", "11 D7 40", nullptr, nullptr},
            {"DIVD #3", "11 8D 03", nullptr, nullptr},
            {"DIVQ #300", "11 8E 01 2C", nullptr, nullptr},
            {"MULD ,Y", "11 AF A4", nullptr, nullptr},
            {"LDMD #1", "11 3D 01", nullptr, nullptr},
            {"LDMD $40", "", "Immediate Operand Required", nullptr},
            {"STE #1", "", "Immediate Addressing Illegal", nullptr},
            // Inter-register: the register codes of TFR, mixed sizes allowed; 0 is the zero register.
            {"ADDR A,B", "10 30 89", nullptr, nullptr},
            {"SUBR D,W", "10 32 06", nullptr, nullptr},
            {"CMPR E,F", "10 37 EF", nullptr, nullptr},
            {"ADDR A,W", "10 30 86", nullptr, nullptr},
            {"TFR 0,X", "1F C1", nullptr, nullptr},
            {"TFR V,W", "1F 76", nullptr, nullptr},
            {"EXG E,F", "1E EF", nullptr, nullptr},
            {"TFR A,W", "1F 00", "Register Size Mismatch", nullptr},
            {"PSHS W", "34 00", "Illegal Register Name", nullptr},
            // Immediate to memory, in the three memory forms and through an indexed postbyte.
            {"AIM #$F0,<$10", "02 F0 10", nullptr, nullptr},
            {"OIM #1,5,X", "61 01 05", nullptr, nullptr},
            {"EIM #1,[,W]", "65 01 90", nullptr, nullptr},
            {"TIM #$80,>$1234", "7B 80 12 34", nullptr, nullptr},
            {"TIM #$80,$1234", "7B 80 12 34", nullptr, nullptr},
            {"AIM $F0,$10", "02 F0 10", "Immediate Operand Required", nullptr},
            {"OIM #$100,$10", "01 00 10", nullptr, "Value Truncated"},
            {"AIM #~$80,<$10", "02 7F 10", nullptr, nullptr},
            // Bit transfers: register, memory bit, register bit, direct address.
            {"BAND A,3,5,$40", "11 30 5D 40", nullptr, nullptr},
            {"BIEOR B,0,7,<$41", "11 35 87 41", nullptr, nullptr},
            {"STBT CC,7,0,$FF", "11 37 38 FF", nullptr, nullptr},
            {"LDBT A,8,0,$40", "11 36 40 40", "Bit number must be 0 to 7", nullptr},
            {"BOR X,1,1,$40", "11 32 09 40", "Illegal Register Name", nullptr},
            {"BAND A,1,1,$1234", "11 30 49 34", "ADDRESS Out of Range", nullptr},
            {"BAND A,1,1,>$40", "11 30 49 40", "Forced addressing mode not available", nullptr},
            // Block transfers in their four forms, and one the CPU lacks.
            {"TFM X+,Y+", "11 38 12", nullptr, nullptr},
            {"TFM U-,S-", "11 39 34", nullptr, nullptr},
            {"TFM D+,X", "11 3A 01", nullptr, nullptr},
            {"TFM Y,U+", "11 3B 23", nullptr, nullptr},
            {"TFM X+,Y-", "11 38 00", "TFM takes r+,r+ r-,r- r+,r or r,r+", nullptr},
            {"TFM X,Y", "11 38 00", "TFM takes r+,r+ r-,r- r+,r or r,r+", nullptr},
            {"TFM W+,Y+", "11 38 00", "Illegal Register Name", nullptr},
            {"TFM X+", "11 38 00", "Missing ,", nullptr},
            // The W forms: no offset, or 16 bits; steps of two only.
            {"LDA ,W", "A6 8F", nullptr, nullptr},
            {"LDA 0,W", "A6 8F", nullptr, nullptr},
            {"LDA >0,W", "A6 AF 00 00", nullptr, nullptr},
            {"LDA 5,W", "A6 AF 00 05", nullptr, nullptr},
            {"LDA -1,W", "A6 AF FF FF", nullptr, nullptr},
            {"LDA LATER,W", "A6 AF 00 00", "Symbol Undefined on pass 2", nullptr},
            {"LDA [$8000,W]", "A6 B0 80 00", nullptr, nullptr},
            {"LEAX ,W++", "30 CF", nullptr, nullptr},
            {"STA [,--W]", "A7 F0", nullptr, nullptr},
            {"LDA <5,W", "A6 AF 00 05", "Forced addressing mode not available", nullptr},
            {"LDA $12345,W", "A6 AF 23 45", "W offset out of range", "Value Trucated"},
            {"LDA -32769,W", "A6 AF 7F FF", "W offset out of range", nullptr},
            {"LDA ,W+", "A6", "Auto Inc/Dec of W by 2 only", nullptr},
            {"LDA ,-W", "A6", "Auto Inc/Dec of W by 2 only", nullptr},
            {"LDA 1,W++", "A6", "Offset must be Zero", nullptr},
            {"LDA ,-W+", "A6", "Can't do both!", nullptr},
            {"LDA E,X", "A6 87", nullptr, nullptr},
            {"LDA [F,U]", "A6 DA", nullptr, nullptr},
            {"LDA W,S", "A6 EE", nullptr, nullptr},
        },
        enable_6309);
}

// Without OPT h6309 the 6309's words, registers and forms are the 6809's errors.
TEST(H6309, TheAdditionsNeedTheOption) {
    check_cases(
        {
            {"TFR W,D", "1F 00", "Register Name Required", nullptr},
            {"TFR A,E", "1F 00", "Register Name Required", nullptr},
            {"LDA ,W", "A6 84", "Illegal Register for Indexed", nullptr},
            {"LDW #1", "", "Unrecognized Mnemonic", nullptr},
            {"AIM #1,$40", "", "Unrecognized Mnemonic", nullptr},
        },
        nullptr);
}

// The switch in whole programs: from the OPT line on, given as --opt, and OPT native for the
// native figures of the instructions after it.
TEST(H6309, TheOptionInPrograms) {
    Assembly a = assemble(" ORG $1000\n OPT h6309\n LDW #1\n LDA $1234\n OPT native\n LDA $1234\n END\n", {"-c"});
    EXPECT_EQ(a.error_texts(), "");
    EXPECT_EQ(a.bytes_at(0x1000), "10 86 00 01 B6 12 34 B6 12 34");
    EXPECT_NE(a.line(4).find("[ 5 ]"), std::string::npos) << a.line(4);
    EXPECT_NE(a.line(6).find("[ 4 ]"), std::string::npos) << a.line(6);

    Assembly b = assemble(" ORG $1000\n LDW #1\n SEXW\n END\n", {"--opt", "h6309"});
    EXPECT_EQ(b.error_texts(), "");
    EXPECT_EQ(b.bytes_at(0x1000), "10 86 00 01 14");

    // Under OPT relax a forward W offset that settles at 0 takes the form without an offset.
    Assembly relaxed =
        assemble(" OPT h6309,relax\n ORG $1000\n LDA ZERO,W\n LDA [FIVE,W]\nZERO EQU 0\nFIVE EQU 5\n END\n");
    EXPECT_EQ(relaxed.error_texts(), "");
    EXPECT_EQ(relaxed.bytes_at(0x1000), "A6 8F A6 B0 00 05");

    // z01 is the 6800's keyword: here it changes nothing.
    Assembly c = assemble(" OPT z01\n LDW #1\n END\n");
    EXPECT_EQ(c.error_texts(), "Unrecognized Mnemonic;");
}

}  // namespace

namespace {

// A driver's buffer routines as written for the 6309, listed with the cycles of both modes.
TEST(H6309, RealWorldRoutineAsWritten) {
    Assembly p = assemble(read_source_file("tests/m6809/routines/buffer_driver_6309.asm"), {"-c"});
    const bool compared = check_routine(p,
                                        {{21, "E009 11 38 12        [ 6 ]"}, {22, "E00C 61 01 44        [ 8 ]"},
                                         {30, "E01C 11 3B 21 "}, {39, "E02D 10 DD 22        [ 7 ]"},
                                         {56, "E053 11 A6 80        [ 6 ]"}, {65, "E065 E3 CF           [ 6 ]"}},
                                        "tests/m6809/routines/buffer_driver_6309.lst");
    if (!compared) GTEST_SKIP() << "regenerated";
}

}  // namespace

namespace {

// Mutated operands through the 6309's rows and forms: nothing may crash or leave the operand,
// and both passes agree on every statement's length.
TEST(H6309, MutatedOperandsKeepTheirLengthInBothPasses) {
    OperandFuzz fuzz;
    fuzz.backend = &m6809_backend;
    fuzz.rows.assign(m6809_backend.secondary_table.begin(), m6809_backend.secondary_table.end());
    for (const OpcodeEntry& row : m6809_backend.primary_table)
        if (row.mnemonic == "lda" || row.mnemonic == "tfr" || row.mnemonic == "leax") fuzz.rows.push_back(row);
    fuzz.secondary_table_enabled = true;
    fuzz.cpu_modes = CPU_MODE_SECONDARY;
    fuzz.seeds = {
        "#$12345678", "#1,<$10",   "#1,5,X",  "#$80,>$1234", "#1,[,W]", "A,3,5,$40", "CC,7,0,<$41", "X+,Y+",
        "X-,Y-",      "X+,Y",      "X,Y+",    "X+,Y-",       ",W",      "5,W",       "LATER,W",     ",W++",
        "[,--W]",     "[1000,W]",  "E,X",     "[F,U]",       "W,S",     "D,W",       "0,X",         "E,F",
        "$40",        "#1",        "LATER",   "[$1234]",     "<5,W",    ",W+",       "A,8,0,$40",   "#1",
    };
    fuzz.alphabet = "#[],+-*$%@'!()<>=;:ABDEFWXYUSPCRQVabdefwxyusprcqv0123456789Hh_. \t\xff\x80";
    fuzz.random_seed = 6309;
    fuzz.mutated_operands = 1500;
    fuzz.max_length = 5;  // the longest 6309 instruction
    OperandFuzzResult r = run_operand_fuzz(fuzz);
    EXPECT_EQ(r.mismatches, 0);
    EXPECT_GT(r.compared, static_cast<int>(r.statements * 9 / 10));
    EXPECT_GT(r.errors, 0);
}

}  // namespace

namespace {

// The relocatable fields of the new forms in a module: masks, bit-transfer addresses, W offsets,
// LDQ's immediate and PC-relative operands after a mask, each with its tag or reference.
TEST(H6309, RelocatableFieldsOfTheNewForms) {
    const RelocatableCase cases[] = {
        {" OIM #VAR,DPEXT", "",
         "code section 04 at 00000000: 01 00\ntags at 00000000: 00 11\n"
         "byte external #0000 section 04 at 00000002 addend 00\n"},
        {" AIM #DPEXT,VAR", "",
         "code section 04 at 00000000: 02\ntags at 00000000: 00\n"
         "byte external #0000 section 04 at 00000001 addend 00\n"
         "code section 04 at 00000002: 00\ntags at 00000002: 11\n"},
        {" TIM #1,[DPEXT,PCR]", "",
         "code section 04 at 00000000: 6B 01 9D\ntags at 00000000: 00 00 00\n"
         "word branch external #0000 section 04 at 00000003 addend 0000\n"},
        {" EIM #1,VAR,X", "", "code section 04 at 00000000: 65 01 89 00 00\ntags at 00000000: 00 00 00 21 00\n"},
        {" BAND A,1,2,DPEXT", "",
         "code section 04 at 00000000: 11 30 4A\ntags at 00000000: 00 00 00\n"
         "byte external #0000 section 04 at 00000003 addend 00\n"},
        {" STBT B,0,7,VAR", "", "code section 04 at 00000000: 11 37 87 00\ntags at 00000000: 00 00 00 11\n"},
        {" LDA VAR,W", "", "code section 04 at 00000000: A6 AF 00 00\ntags at 00000000: 00 00 21 00\n"},
        {" LDA [DPEXT+2,W]", "",
         "code section 04 at 00000000: A6 B0\ntags at 00000000: 00 00\n"
         "word external #0000 section 04 at 00000002 addend 0002\n"},
        {" LDQ #VAR", "", "code section 04 at 00000000: CD 00 00 00 00\ntags at 00000000: 00 00 00 21 00\n"},
        {" LDW #DPEXT", "",
         "code section 04 at 00000000: 10 86\ntags at 00000000: 00 00\n"
         "word external #0000 section 04 at 00000002 addend 0000\n"},
        {" LDE #VAR", "", "code section 04 at 00000000: 11 86 00\ntags at 00000000: 00 00 11\n"},
        // In a 6309 program W is a register: W,X is the accumulator offset, whatever symbol W is.
        {" EIM #1,W,X", "", "code section 04 at 00000000: 65 01 8E\ntags at 00000000: 00 00 00\n"},
    };
    expect_relocatable_cases(m6809_backend, "vork6809", " OPT h6309\n XREF 1:DPEXT\n BSCT\nVAR RMB 1\nW RMB 1\n PSCT\n",
                             cases);
}

}  // namespace

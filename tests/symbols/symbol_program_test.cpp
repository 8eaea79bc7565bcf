// Symbols and expressions through whole two-pass runs: redefinitions, phasing, forward
// references, undefined names and the references recorded for the cross reference.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "targets/m6809/m6809.h"
#include "tests/support/bare_backend.h"
#include "tests/support/harness.h"
#include "tests/symbols/message_lines.h"

namespace {

using Messages = std::vector<std::string>;
using Lines = std::vector<int32_t>;

// A CPU with one instruction, "op": its operand takes two bytes while it is unfixed and one
// byte once it is fixed, like a direct/extended choice.
void assemble_op(Assembler& as, uint16_t, int8_t) {
    evaluate_expression(as);
    if (as.eval.expr_unfixed)
        emit_word(as, static_cast<uint16_t>(as.eval.last_expr.value));
    else
        emit_byte(as, low_byte(as.eval.last_expr.value));
}
constexpr OpcodeEntry op_table[] = {{"op", 1, 0, 2}};
const Backend op_backend{op_table, {}, "VORKTEST", bare_backend.register_reserved_words, assemble_op, {}, {}};

// Runs both passes over one in-memory file and keeps the assembler for inspection.
struct ProgramRun {
    std::string out, err;
    MemoryFileSystem fs;
    std::unique_ptr<StringSink> out_sink = std::make_unique<StringSink>(out);
    std::unique_ptr<StringSink> err_sink = std::make_unique<StringSink>(err);
    std::unique_ptr<Assembler> as = std::make_unique<Assembler>();
    int status = 0;

    explicit ProgramRun(const std::string& source) {
        fs.files["t.asm"] = source;
        as->env = Environment{out_sink.get(), err_sink.get(), &fs, fixed_time};
        as->backend = &op_backend;
        char program[] = "vorktest", file[] = "t.asm";
        char* argv[] = {program, file, nullptr};
        status = run_assembler(*as, 2, argv);
        out_sink->flush();
    }
    Messages messages() const { return message_lines(out); }
    // Line number of every message line, in order.
    Lines message_line_numbers() const {
        Lines lines;
        for (std::size_t at = out.find("***** "); at != std::string::npos; at = out.find("***** ", at + 1))
            lines.push_back(std::stoi(out.substr(at + 6, 5)));
        return lines;
    }
    SymbolEntry& sym(const char* name) {
        SymbolEntry* e = find_symbol(*as, name);
        EXPECT_NE(e, nullptr) << name;
        return *e;
    }
};

TEST(SymbolProgram, LabelDefinedTwiceIsReportedAtBothLines) {
    ProgramRun r(
        "X        op 1\n"      // 1: at 0
        "         op 2\n"      // 2
        "X        op 3\n"      // 3: at 2, so it also fails the phasing check
        "         op X\n");    // 4
    EXPECT_EQ(r.messages(), (Messages{"Symbol Redefined", "Symbol Redefined", "Phasing Error"}));
    EXPECT_EQ(r.message_line_numbers(), (Lines{1, 3, 3}));
    EXPECT_EQ(r.sym("X").value, 0);
    EXPECT_EQ(r.sym("X").def_line, 1);
    EXPECT_TRUE(r.sym("X").flags & SYM_MULTIPLY_DEFINED);
    EXPECT_EQ(reference_lines(*r.as, r.sym("X")), Lines{4});
}

// A forward reference is unfixed in both passes, a backward one in neither, so every
// statement keeps its length and no label fails the phasing check.
TEST(SymbolProgram, ForwardAndBackwardReferencesKeepTheirLengths) {
    ProgramRun r(
        "         op FWD\n"        // 1: 2 bytes in both passes
        "BACK     op 1\n"          // 2: at 2
        "         op BACK+BACK\n"  // 3: 1 byte
        "FWD      op FWD\n"        // 4: at 4; a reference on the defining line is not recorded
        "LAST     op BACK\n"       // 5: at 5
        "         op FWD,FWD\n");  // 6
    EXPECT_EQ(r.messages(), Messages{});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.sym("BACK").value, 2);
    EXPECT_EQ(r.sym("FWD").value, 4);
    EXPECT_EQ(r.sym("LAST").value, 5);
    EXPECT_EQ(r.sym("FWD").def_line, 4);
    EXPECT_EQ(reference_lines(*r.as, r.sym("FWD")), (Lines{1, 6}));
    EXPECT_EQ(reference_lines(*r.as, r.sym("BACK")), (Lines{3, 5}));
    EXPECT_EQ(r.sym("FWD").flags, SYM_DEFINED | SYM_DEFINED_PASS2);
}

// Only the result's own symbol makes a value unfixed: "1+LATER" carries no symbol, so it is
// fixed in pass 1 although LATER is not known yet, and in pass 2 as well.
TEST(SymbolProgram, ForwardReferenceThatIsNotTheResultSymbol) {
    ProgramRun r(
        "         op 1+LATER\n"   // 1: one byte in both passes
        "LATER    op LATER-1\n"); // 2: at 1
    EXPECT_EQ(r.messages(), Messages{});
    EXPECT_EQ(r.sym("LATER").value, 1);
}

TEST(SymbolProgram, UndefinedNameIsReportedInPass2Only) {
    ProgramRun r(
        "         op NOWHERE\n"
        "         op 1\n"
        "         op NOWHERE+1\n");
    EXPECT_EQ(r.messages(), (Messages{"Symbol Undefined on pass 2", "Symbol Undefined on pass 2"}));
    EXPECT_EQ(r.message_line_numbers(), (Lines{1, 3}));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.sym("NOWHERE").flags, 0u);
    EXPECT_EQ(r.sym("NOWHERE").def_line, 0);
    EXPECT_EQ(reference_lines(*r.as, r.sym("NOWHERE")), (Lines{1, 3}));
}

TEST(SymbolProgram, ExpressionErrorsCarryTheirLine) {
    ProgramRun r(
        "         op 'A\"\n"
        "         op 5/0\n"
        "         op 65536\n");
    EXPECT_EQ(r.messages(),
              (Messages{"Improper operand.", "Divide by ZERO attempted", "warning: Value Trucated"}));
    EXPECT_EQ(r.message_line_numbers(), (Lines{1, 2, 3}));
}

}  // namespace

namespace {

// Expressions through FDB of the 6809 program: the bytes land in the S-records.
TEST(SymbolProgram, FdbOfExpressions) {
    RunResult r = run_assembler_in_memory(m6809_backend, {"t.asm"},
                                          {{"t.asm",
                                            " org $100\n"
                                            "LBL fdb 1+2*3,FWD,*,-7%2,$8001!L1,2!^3!^2\n"
                                            "FWD fdb LBL-1,'A,0Bh,1!R1\n"
                                            " end\n"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(message_lines(r.out), Messages{});
    EXPECT_EQ(r.files["t.s19"].substr(0, 8), "S1170100");
    EXPECT_NE(r.files["t.s19"].find("0007" "010C" "0100" "FFFF" "0003" "0040" "00FF" "0041" "000B" "8000"),
              std::string::npos)
        << r.files["t.s19"];
}

// A label defined on two lines keeps the first value: both lines report it, the second one
// also fails the phasing check, and references use the first address.
TEST(SymbolProgram, RedefinedLabelThroughFdb) {
    RunResult r = run_assembler_in_memory(m6809_backend, {"t.asm"},
                                          {{"t.asm",
                                            " org $200\n"
                                            "TWICE fdb 1\n"
                                            "TWICE fdb 2\n"
                                            " fdb TWICE\n"
                                            " end\n"}});
    EXPECT_EQ(message_lines(r.out), (Messages{"Symbol Redefined", "Symbol Redefined", "Phasing Error"}));
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.files["t.s19"].find("0001" "0002" "0200"), std::string::npos) << r.files["t.s19"];
}

}  // namespace

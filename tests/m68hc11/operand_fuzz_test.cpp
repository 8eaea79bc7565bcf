// Randomly mutated operands through every 68HC11 mnemonic: nothing may crash or read past the
// operand, and both passes must give every statement the same length whenever the evaluator
// gives its operands the same standing in both (not fixed yet in both passes, or the same value).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "targets/m68hc11/m68hc11.h"
#include "tests/support/harness.h"

namespace {

class DiscardSink final : public OutputSink {
protected:
    void write_through(const char*, std::size_t) override {}
};

// Operands of every form the encoder knows, good and bad, as seeds for the mutations.
const char* const seeds[] = {
    "#$41",        "#-128",       "#1,X",        "$40",          "$1234",      "LATER",     "5,X",
    "-128,Y",      "256,X",       ",Y",          ",",            "X",          "y",         "5,Q",
    "$10 $80",     "5,X $80",     "5,Y $01",     "$10 $01 *",    "0,X $80 *",  "$10,$80",   "$100 $01",
    "LATER,Y $01 LATER", "$10 LATER *+20", "X $80 *", "#$10 #$80", "*",   "*+200",     "(1+2)*3,Y",
    "'A,X",        "LATER+1,X",   "",            "  ,X",         "5)Q,X",      "$10\t$80\t*", "0,Y 1",
};

// Characters that mean something to the operand parsers, and a few that do not.
constexpr char alphabet[] = "#,+-*$%@'!()<>=;:XYxyQ0123456789Hh_. \t\xff\x80";

std::string mutate(std::mt19937& rng, std::string s) {
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < steps; ++i) {
        const std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        const char c = alphabet[rng() % (sizeof alphabet - 1)];
        switch (rng() % 6) {
        case 0: s.insert(at, 1, c); break;
        case 1: if (at < s.size()) s.erase(at, 1); break;
        case 2: if (at < s.size()) s[at] = c; break;
        case 3: s.insert(at, s.substr(0, at)); break;      // repeat a prefix
        case 4: s = s.substr(0, at); break;                // cut short
        case 5: s.insert(at, 200 + rng() % 80, c); break;  // run past the statement buffer
        }
    }
    return s;
}

// A statement's length and the standing of its last evaluation.
struct Outcome {
    int32_t length;
    int32_t value;
    bool unfixed;
};

TEST(M68HC11Fuzz, MutatedOperandsKeepTheirLengthInBothPasses) {
    std::mt19937 rng(6811);
    std::vector<std::string> operands;
    constexpr int mutated_operands = 1500;
    for (int i = 0; i < mutated_operands; ++i)
        operands.push_back(mutate(rng, seeds[rng() % std::size(seeds)]));
    for (const char* seed : seeds) operands.emplace_back(seed);

    TestAssembler t(m68hc11_backend, 1);
    DiscardSink discard;
    t->listing.listing_stream = &discard;
    t->opt.opt_cycles = true;
    const auto& table = m68hc11_backend.primary_table;
    std::vector<Outcome> pass1;
    pass1.reserve(operands.size() * table.size());
    int mismatches = 0, compared = 0;
    std::string line;
    line.reserve(2 * STATEMENT_BUFFER_SIZE);
    for (int pass = 1; pass <= 2; ++pass) {
        t->run.pass = pass;
        std::size_t n = 0;
        for (const std::string& operand : operands) {
            for (const OpcodeEntry& row : table) {
                line.assign(1, ' ');
                line.append(row.mnemonic);
                line.push_back(' ');
                line.append(operand);
                t.set_line(line);
                t->emit.location_counter = 0x1000;
                t->emit.line_code_count = 0;
                t->eval.last_expr = ExprValue{};
                t->eval.expr_unfixed = false;
                dispatch_statement(t.as());
                const char* text = t->stmt.operand_text;
                ASSERT_LE(t->stmt.operand_cursor, text + std::strlen(text)) << row.mnemonic << " " << operand;
                ASSERT_GE(t->stmt.operand_cursor, text) << row.mnemonic << " " << operand;
                const int32_t length = t->emit.location_counter - 0x1000;
                ASSERT_GE(length, 1) << row.mnemonic << " " << operand;
                ASSERT_LE(length, 5) << row.mnemonic << " " << operand;  // the longest 68HC11 instruction
                const Outcome now{length, t->eval.last_expr.value, t->eval.expr_unfixed};
                if (pass == 1) {
                    pass1.push_back(now);
                    continue;
                }
                // A name that only appears later in an expression (1+NAME) does not make the value
                // unfixed in pass 1, while an undefined one does in pass 2: the evaluator's rule,
                // which no encoder can see through.
                const Outcome& before = pass1[n++];
                const bool same_standing = before.unfixed == now.unfixed && (now.unfixed || before.value == now.value);
                if (!same_standing) continue;
                ++compared;
                if (before.length != now.length && ++mismatches <= 10)
                    ADD_FAILURE() << row.mnemonic << " " << operand << ": " << before.length << " bytes in pass 1, "
                                  << now.length << " in pass 2";
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Most statements are compared.
    EXPECT_GT(compared, static_cast<int>(pass1.size() * 9 / 10));
    // The run reached the error paths, not only clean statements.
    EXPECT_GT(t->diag.error_count, 0);
}

}  // namespace

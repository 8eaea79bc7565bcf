// Randomly mutated operands through every 6800 and 6801 mnemonic: nothing may crash or read past
// the operand, and both passes must give every statement the same length whenever the evaluator
// gives its operand the same standing in both (a value not fixed yet in both passes, or the
// same fixed value).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "targets/m6800/m6800.h"
#include "tests/support/harness.h"

namespace {

class DiscardSink final : public OutputSink {
protected:
    void write_through(const char*, std::size_t) override {}
};

// Operands of every form the encoder knows, good and bad, as seeds for the mutations.
const char* const seeds[] = {
    "#$41", "#-128", "#256",  "$40",   "$1234",   "LATER",   "5,X",    ",X",      "X",     "x+1",
    "A #1", "B 5,X", "a",     "B",     "A $1234", "b LATER", "5,Y",    "#1,X",    "5 #c",  "*",
    "*+10", "",      "  ,X",  "-129,X", "256,X",  "'A,X",    "(1+2)*3,X", "A X",  "#",     "A #",
    ",",    "X,X",   "$FFFF", "-1",    "LATER,X", "#LATER",  "A",      "B ,X",    "5,Xyz", "##5",
};

// Characters that mean something to the operand parsers, and a few that do not.
constexpr char alphabet[] = "#,+-*$%@'!()<>=;:ABXYabxy0123456789Hh_. \t\xff\x80";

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

TEST(M6800Fuzz, MutatedOperandsKeepTheirLengthInBothPasses) {
    std::mt19937 rng(6800);
    std::vector<std::string> operands;
    constexpr int mutated_operands = 2000;
    for (int i = 0; i < mutated_operands; ++i)
        operands.push_back(mutate(rng, seeds[rng() % std::size(seeds)]));

    TestAssembler t(m6800_backend, 1);
    DiscardSink discard;
    t->listing.listing_stream = &discard;
    t->opt.opt_cycles = true;
    t->opt.secondary_table_enabled = true;
    std::vector<OpcodeEntry> rows(m6800_backend.primary_table.begin(), m6800_backend.primary_table.end());
    rows.insert(rows.end(), m6800_backend.secondary_table.begin(), m6800_backend.secondary_table.end());
    struct Outcome {
        int32_t length;
        int32_t value;
        bool unfixed;
    };
    std::vector<Outcome> pass1;
    pass1.reserve(operands.size() * rows.size());
    int mismatches = 0, compared = 0;
    std::string line;
    line.reserve(2 * STATEMENT_BUFFER_SIZE);
    for (int pass = 1; pass <= 2; ++pass) {
        t->run.pass = pass;
        std::size_t n = 0;
        for (const std::string& operand : operands) {
            for (const OpcodeEntry& row : rows) {
                line.assign(1, ' ');
                line.append(row.mnemonic);
                line.push_back(' ');
                line.append(operand);
                t.set_line(line);
                t->emit.location_counter = 0x1000;
                t->emit.line_code_count = 0;
                dispatch_statement(t.as());
                const char* text = t->stmt.operand_text;
                ASSERT_LE(t->stmt.operand_cursor, text + std::strlen(text)) << row.mnemonic << " " << operand;
                ASSERT_GE(t->stmt.operand_cursor, text) << row.mnemonic << " " << operand;
                const int32_t length = t->emit.location_counter - 0x1000;
                ASSERT_GE(length, 1) << row.mnemonic << " " << operand;
                ASSERT_LE(length, 3) << row.mnemonic << " " << operand;  // the longest 6800 instruction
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
    // The run reached the error and warning paths, not only clean statements.
    EXPECT_GT(t->diag.error_count, 0);
    EXPECT_GT(t->diag.warning_count, 0);
}

}  // namespace

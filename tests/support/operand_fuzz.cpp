// Test support: the mutated-operand run shared by the CPU back-ends' fuzz tests.
#include "tests/support/operand_fuzz.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/support/harness.h"

namespace {

// Builds damaged operands from seed texts and runs each one with every given opcode row through
// two passes of one assembler. Listing output is thrown away, while the cursor position, statement
// length and expression value are checked. Pass 1 records an outcome for each statement and pass 2
// compares its own with the record at the same position, so both passes must walk operands and
// rows in the same order.
class DiscardSink final : public OutputSink {
protected:
    void write_through(const char*, std::size_t) override {}
};

// Applies one to four random edits. The alphabet must not be empty, as its size is a divisor.
std::string mutate(std::mt19937& rng, const std::string& alphabet, std::string s) {
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < steps; ++i) {
        // The position may equal the length: an insertion then appends, while erasing and
        // replacing do nothing.
        const std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        const char c = alphabet[rng() % alphabet.size()];
        switch (rng() % 6) {
        case 0: s.insert(at, 1, c); break;
        case 1: if (at < s.size()) s.erase(at, 1); break;
        case 2: if (at < s.size()) s[at] = c; break;
        // With "AB,X" and position 2 this gives "ABAB,X".
        case 3: s.insert(at, s.substr(0, at)); break;      // repeat a prefix
        case 4: s = s.substr(0, at); break;                // cut short
        case 5: s.insert(at, 200 + rng() % 80, c); break;  // run past the statement buffer
        }
    }
    return s;
}

// A statement's length and the standing of its operand.
struct Outcome {
    int32_t length;
    int32_t value;
    // When set, the value is not final and takes no part in the comparison.
    bool unfixed;
};

}  // namespace

OperandFuzzResult run_operand_fuzz(const OperandFuzz& fuzz) {
    // The standard fixes the sequence of mt19937, so one seed gives the same operands again and a
    // failure can be repeated.
    std::mt19937 rng(fuzz.random_seed);
    std::vector<std::string> operands;
    for (int i = 0; i < fuzz.mutated_operands; ++i)
        operands.push_back(mutate(rng, fuzz.alphabet, fuzz.seeds[rng() % fuzz.seeds.size()]));
    if (fuzz.with_seeds) operands.insert(operands.end(), fuzz.seeds.begin(), fuzz.seeds.end());

    TestAssembler t(*fuzz.backend, 1);
    DiscardSink discard;
    t->listing.listing_stream = &discard;
    t->opt.opt_cycles = true;
    t->opt.secondary_table_enabled = fuzz.secondary_table_enabled;
    // The copy for the current pass is set as well, because the loop below calls
    // dispatch_statement directly and starts no pass through the driver.
    t->opt.secondary_table_this_pass = fuzz.secondary_table_enabled;
    t->opt.cpu_modes = t->opt.cpu_modes_this_pass = fuzz.cpu_modes;

    OperandFuzzResult result;
    // Counts the statements of one pass: 100 operands and 50 rows give 5000.
    result.statements = operands.size() * fuzz.rows.size();
    std::vector<Outcome> pass1;
    pass1.reserve(result.statements);
    std::string line;
    line.reserve(2 * STATEMENT_BUFFER_SIZE);
    t->opt.relax = t->opt.auto_branch = fuzz.relax;
    t->relax.estimates = fuzz.relax;
    for (int pass = 1; pass <= 2; ++pass) {
        t->run.pass = pass;
        t->relax.next = 0;
        std::size_t n = 0;
        for (const std::string& operand : operands) {
            for (const OpcodeEntry& row : fuzz.rows) {
                // The leading space leaves the label field empty, so the mnemonic is read as the
                // operation.
                line.assign(1, ' ');
                line.append(row.mnemonic);
                line.push_back(' ');
                line.append(operand);
                t.set_line(line);
                // Every statement starts at the same address, so encodings that depend on it can
                // agree between passes, and a three-byte statement leaves 0x1003 and length 3.
                t->emit.location_counter = 0x1000;
                t->emit.line_code_count = 0;
                // Cleared so that an operand with no expression does not show the value of the
                // statement before it.
                t->eval.last_expr = ExprValue{};
                t->eval.expr_unfixed = false;
                dispatch_statement(t.as());
                const char* text = t->stmt.operand_text;
                const int32_t length = t->emit.location_counter - 0x1000;
                // The cursor may rest on the closing null but not beyond it. A breach ends the
                // whole run at once, before the error and warning totals are filled in.
                if (t->stmt.operand_cursor < text || t->stmt.operand_cursor > text + std::strlen(text) ||
                    length < fuzz.min_length || length > fuzz.max_length) {
                    ADD_FAILURE() << row.mnemonic << " " << operand << ": cursor at "
                                  << (t->stmt.operand_cursor - text) << ", " << length << " bytes";
                    return result;
                }
                const Outcome now{length, t->eval.last_expr.value, t->eval.expr_unfixed};
                if (pass == 1) {
                    pass1.push_back(now);
                    continue;
                }
                // A name that only appears later in an expression (1+NAME) does not make the value
                // unfixed in pass 1, while an undefined one does in pass 2: the evaluator's rule,
                // which no encoder can see through.
                const Outcome& before = pass1[n++];
                // Lengths are compared only when both passes saw the same kind of operand: both
                // unfixed, or both fixed with equal values. Fixed 5 against fixed 7 is skipped,
                // since a different value may rightly need a different length.
                const bool same_standing = before.unfixed == now.unfixed && (now.unfixed || before.value == now.value);
                if (!same_standing) continue;
                ++result.compared;
                // The count rises for each difference, but only the first ten are reported, which
                // keeps the output short.
                if (before.length != now.length && ++result.mismatches <= 10)
                    ADD_FAILURE() << row.mnemonic << " " << operand << ": " << before.length << " bytes in pass 1, "
                                  << now.length << " in pass 2";
            }
        }
    }
    // The totals cover both passes, as the loop does not reset the counters between them.
    result.errors = t->diag.error_count;
    result.warnings = t->diag.warning_count;
    return result;
}

// OPT relax: the sizes of operands that have a short and a long form, chosen over repeated
// rounds of pass 1 so that each takes the smallest form its final value allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Rounds of pass 1 under OPT relax before the run gives up. Every sized operand can only grow,
// a few times at most, so real programs settle in two or three rounds; a chain of branches at
// the edge of their reach, each pushed out by the next, takes one round per branch.
constexpr int RELAX_ROUND_LIMIT = 32;

// The memory of the forms chosen. A sized operand is an instruction operand for which the
// back-end chooses among forms (direct or extended address, no, 5-, 8- or 16-bit offset, short
// or long branch); the forms are numbered from 0, the shortest. Operands are keyed by their
// ordinal in the pass: every round of pass 1 and pass 2 meet the same statements in the same
// order, so the n-th sized operand of pass 2 is the n-th of the last round.
struct RelaxState {
    std::vector<uint8_t> forms;  // the form of each sized operand; a form only grows
    std::size_t next = 0;        // ordinal of the next sized operand in this pass
    int round = 0;               // round of pass 1 (1 the first), 0 in pass 2 and without OPT relax
    bool used = false;           // a sized operand was met under OPT relax in this pass
    bool grew = false;           // this round gave some operand a longer form than the last
    bool forward_seen = false;   // this round met a forward reference
    // From round 2 on, a forward reference reads the value its symbol had at the end of the last
    // round; the symbol's flags of that round are kept here, by entry number.
    bool estimates = false;
    std::vector<uint32_t> estimate_flags;
    std::size_t first_entry = 0;  // entries made before pass 1 (reserved names) keep their flags
    // Pass 2: operands whose form differs from the one the two passes alone would give.
    int32_t changed_count = 0;
    int32_t changed_line = 0;  // line number of the last statement that had such an operand
    int8_t changed_by = 0;     // and whether it came out shorter (-1) or longer (+1)
};

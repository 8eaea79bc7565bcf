// OPT relax: the sizes of operands that have a short and a long form, chosen over repeated
// rounds of pass 1 so that each takes the smallest form its final value allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Assembler;
struct OpcodeEntry;
struct SymbolEntry;

// Rounds of pass 1 under OPT relax before the run gives up. Every sized operand can only grow,
// a few times at most, so real programs settle in two or three rounds; a chain of branches at
// the edge of their reach, each pushed out by the next, takes one round per branch.
constexpr int RELAX_ROUND_LIMIT = 32;
// Statements a round keeps for its check; a round with more ends by the rule of the rounds alone
// (one that grew nothing), so the memory kept stays bounded.
constexpr std::size_t RELAX_CHECKED_STATEMENTS = std::size_t{1} << 20;

// An instruction of the round whose sized operand read a forward reference, kept so that the end
// of the round can assemble it again with the values the round arrived at: the state it was
// assembled in, as far as an operand reads it.
struct SizedStatement {
    uint32_t text_begin = 0, text_length = 0;  // its source line, in RelaxState::texts
    std::size_t ordinal = 0;                  // of its sized operand
    // The one forward reference of the operand, with the value and attributes it was estimated
    // to have, when it had only one and an estimate; null otherwise.
    const SymbolEntry* estimated = nullptr;
    int32_t estimate_value = 0;
    uint32_t estimate_flags = 0;
    int32_t line_address = 0;
    int32_t narg = 0;
    int32_t local_scope = 0;  // the span of local labels the statement lies in
    uint16_t line_section = 0;
    uint16_t current_section = 0;
    SymbolEntry* current_block = nullptr;
    bool in_block = false, block_is_uncomm = false;
    uint8_t direct_page = 0;
    uint8_t cpu_modes_this_pass = 0;
    bool secondary_table_this_pass = false, left_to_right = false, auto_branch = false;
    bool strict = false, zero_offset_kept = false, direct_page_declared = false;
};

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
    uint32_t forward_terms = 0;  // symbol terms read before their definition (in any pass)
    // The check at the end of a round: the statements to assemble again, unless a directive
    // read a forward reference where its value decides the layout or a symbol (the hazard).
    bool hazard = false;
    bool checking = false;       // the statements are being assembled again
    bool check_failed = false;   // ... and one needed a longer form, or read a SET name
    bool check_grew = false;     // ... and one needed a longer form
    std::vector<SizedStatement> statements;
    std::string texts;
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

// In a round of pass 1: the statement being assembled has a sized operand (of this ordinal) that
// read a forward reference (called by relaxed_form); a directive read one (called by the
// statement dispatcher).
void note_sized_statement(Assembler& as, std::size_t ordinal);
void note_forward_directive(Assembler& as, uint16_t handler_number);
// At the end of a round without hazard: assembles the noted statements again with the symbol
// values the round ended with, until one needs a longer form than it has (which it is given). True
// when every form held its value: then pass 2, which lays the program out as this round did, meets
// the same values, and no further round is needed.
bool forms_hold_their_values(Assembler& as);

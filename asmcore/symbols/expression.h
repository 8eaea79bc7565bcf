// The expression evaluator shared by every operand of the assembler.
#pragma once

#include <cstdint>

struct Assembler;
struct SymbolEntry;

constexpr int TERM_STORE_SIZE = 20;  // pending terms of one (sub)expression
// Attribute bits that make a value non-absolute: section number, external, block bits.
constexpr uint32_t RELOCATION_ATTRIBUTES = 0x0070041F;

struct ExprValue {
    int32_t value = 0;
    SymbolEntry* symbol = nullptr;
    SymbolEntry* block = nullptr;
    uint32_t flags = 0;
    bool absolute = true;
};

struct EvaluatorState {
    ExprValue last_expr;
    bool expr_unfixed = false;
    // Symbol terms of the expression not defined yet in this pass (0, 1, or 2 for more), and the
    // last of them.
    uint8_t forward_terms = 0;
    SymbolEntry* forward_symbol = nullptr;
    bool term_present = false;
    int paren_depth = 0;
    int32_t address_limit = 0x10000;  // set by the back-end
};

// Evaluates the expression at operand_cursor; leaves the cursor on the character that ended it.
// Returns whether a term was present. Result in last_expr, expr_unfixed.
bool evaluate_expression(Assembler& as);

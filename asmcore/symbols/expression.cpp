// The expression evaluator: terms in every radix, symbols, "*" and character constants, the
// binary operators by precedence, relocation attributes and the fixed/unfixed decision.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "asmcore/driver/assembler.h"

namespace {

enum class Op : uint8_t {
    end, mul, div, mod, power, add, sub, shl, shr, rol, ror,
    lt, le, gt, ge, eq, ne, bit_and, bit_xor, bit_or,
};

// Precedence of each operator, indexed by Op. Higher binds tighter; equal ones go left to right.
//   8  *  /  %  !^        5  <  <=  >  >=       2  ^  !X
//   7  +  -               4  ==  =  !=          1  |  !+
//   6  <<  >>  !<  !>  !L  !R                   3  &  !.       0  end
constexpr uint8_t precedence[] = {0, 8, 8, 8, 8, 7, 7, 6, 6, 6, 6, 5, 5, 5, 5, 4, 4, 3, 2, 1};
static_assert(sizeof(precedence) == static_cast<std::size_t>(Op::bit_or) + 1);
// Under OPT ltr every binary operator binds alike, so they all apply from left to right.
constexpr uint8_t flat_precedence[] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
static_assert(sizeof(flat_precedence) == sizeof(precedence));

static_assert(RELOCATION_ATTRIBUTES ==
              (SECTION_MASK | SYM_EXTERNAL | SYM_COMM_BLOCK | SYM_UNCOMM_BLOCK | SYM_IN_COMM | SYM_IN_UNCOMM));

constexpr int8_t NO_LINK = -1;
// "(" nests at most this deep; no operand of one statement can reach it.
constexpr int PAREN_NESTING_LIMIT = static_cast<int>(STATEMENT_BUFFER_SIZE);

// One pending term with the operator that follows it, linked into a tree keyed on precedence.
// The store is not cleared when an evaluation starts: an entry is written whole when its term
// is stored, and only stored entries are read.
struct TermEntry {
    union {
        ExprValue value;
    };
    Op op;
    bool consumed;
    int8_t higher;
    int8_t lower_or_equal;
    TermEntry() {}
};
static_assert(std::is_trivially_copy_assignable_v<ExprValue> && std::is_trivially_destructible_v<ExprValue>);

constexpr uint8_t NOT_A_DIGIT = 0xFF;
// Digit value of every byte in radix 16 (0-9, a-f, A-F), NOT_A_DIGIT for the rest.
constexpr std::array<uint8_t, 256> digit_values = [] {
    std::array<uint8_t, 256> t{};
    for (auto& v : t) v = NOT_A_DIGIT;
    for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<uint8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<uint8_t>(c - 'A' + 10);
    return t;
}();

uint8_t digit_value(char c) { return digit_values[static_cast<unsigned char>(c)]; }
bool is_hex_digit(char c) { return digit_value(c) != NOT_A_DIGIT; }

// Reads digits of `radix` at p; the value wraps modulo 2^32.
uint32_t read_digits(const char*& p, int radix) {
    uint32_t v = 0;
    for (uint32_t d; (d = digit_value(*p)) < static_cast<uint32_t>(radix); ++p) v = v * static_cast<uint32_t>(radix) + d;
    return v;
}

// The characters an expression may end on: NUL and " ,:)\n\r\t]".
bool ends_expression(char c) {
    switch (c) {
    case '\0': case ' ': case ',': case ':': case ')': case '\n': case '\r': case '\t': case ']': return true;
    default: return false;
    }
}

bool is_absolute(uint32_t flags) { return (flags & RELOCATION_ATTRIBUTES) == 0; }

// Reads the operator at p. A one-character operator leaves p on it, a two-character one on its
// second character; no operator gives "end" with p unmoved. A lone "=" and a "!" that forms no
// operator set syntax_error.
Op read_operator(const char*& p, bool& syntax_error) {
    switch (*p) {
    case '*': return Op::mul;
    case '/': return Op::div;
    case '%': return Op::mod;
    case '+': return Op::add;
    case '-': return Op::sub;
    case '&': return Op::bit_and;
    case '^': return Op::bit_xor;
    case '|': return Op::bit_or;
    case '<':
        if (p[1] == '=') return ++p, Op::le;
        if (p[1] == '<') return ++p, Op::shl;
        return Op::lt;
    case '>':
        if (p[1] == '=') return ++p, Op::ge;
        if (p[1] == '>') return ++p, Op::shr;
        return Op::gt;
    case '=':
        if (p[1] == '=') return ++p, Op::eq;
        syntax_error = true;
        return Op::eq;
    case '!': {
        Op op;
        switch (p[1]) {
        case '^': op = Op::power; break;
        case '<': op = Op::shl; break;
        case '>': op = Op::shr; break;
        case 'L': case 'l': op = Op::rol; break;
        case 'R': case 'r': op = Op::ror; break;
        case '=': op = Op::ne; break;
        case '.': op = Op::bit_and; break;
        case 'X': case 'x': op = Op::bit_xor; break;
        case '+': op = Op::bit_or; break;
        default: syntax_error = true; return Op::end;
        }
        ++p;
        return op;
    }
    default: return Op::end;
    }
}

// L to the power R for R > 0, by repeated squaring modulo 2^32. Where the true power fits in
// 32 bits this is that power; beyond, it wraps like a chain of multiplications.
uint32_t integer_power(uint32_t base, uint32_t exponent) {
    uint32_t result = 1;
    for (; exponent; exponent >>= 1, base *= base)
        if (exponent & 1) result *= base;
    return result;
}

// The power operator. 0 as exponent gives 1. A negative exponent gives 1/L^-R truncated toward
// zero: 1 for L = 1, +1 or -1 for L = -1, and 0 otherwise, 0 to a negative power (which has no
// finite value) included.
int32_t power(int32_t l, int32_t r) {
    if (r == 0) return 1;
    if (r > 0) return static_cast<int32_t>(integer_power(static_cast<uint32_t>(l), static_cast<uint32_t>(r)));
    if (l == 1) return 1;
    if (l == -1) return (r & 1) ? -1 : 1;
    return 0;
}

// One rotation step within 16 bits.
uint32_t rotate_left_16(uint32_t v) { return ((v & 0x7FFF) << 1) | ((v >> 15) & 1); }
uint32_t rotate_right_16(uint32_t v) { return ((v >> 1) & 0x7FFF) | ((v & 1) << 15); }

// R single steps; after the first the value is 16 bits wide and repeats every 16 steps.
uint32_t rotate(uint32_t v, int32_t steps, uint32_t (*step)(uint32_t)) {
    if (steps <= 0) return v;
    v = step(v);
    for (int32_t n = (steps - 1) % 16; n > 0; --n) v = step(v);
    return v;
}

// The characters that may start a term as an operator: the unary prefixes and the byte operators.
constexpr uint8_t UNARY_PREFIX = 1, UNARY_BYTE = 2;
constexpr std::array<uint8_t, 256> unary_kinds = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned char c : {'!', '-', '~'}) t[c] = UNARY_PREFIX;
    for (unsigned char c : {'<', '>'}) t[c] = UNARY_BYTE;
    return t;
}();

class Evaluator {
public:
    explicit Evaluator(Assembler& as)
        : as_(as), p_(as.stmt.operand_cursor), precedences_(as.opt.left_to_right ? flat_precedence : precedence) {}
    ExprValue expression();

private:
    void read_term(ExprValue& term);
    void read_byte_term(ExprValue& term, char prefix);
    void read_operand(ExprValue& term);
    void read_number_or_constant(ExprValue& term);
    void apply(ExprValue& l, Op op, const ExprValue& r);
    void reduce(TermEntry* store, int count);
    uint8_t binding(Op op) const { return precedences_[static_cast<int>(op)]; }
    bool unfixed(const ExprValue& r) const;

    Assembler& as_;
    const char*& p_;
    const uint8_t* precedences_;  // indexed by Op
};

// One expression, or the inside of a parenthesised one.
ExprValue Evaluator::expression() {
    as_.eval.expr_unfixed = false;
    bool syntax_error = false;
    TermEntry store[TERM_STORE_SIZE];
    int count = 0;
    for (;;) {
        ExprValue term;
        read_term(term);
        Op op = read_operator(p_, syntax_error);
        if (count < TERM_STORE_SIZE) {
            TermEntry& entry = store[count++];
            entry.value = term;
            entry.op = op;
            entry.consumed = false;
            entry.higher = entry.lower_or_equal = NO_LINK;
        } else {
            // The term is dropped, and with it the operator that joined it to the stored ones:
            // the value is that of the first twenty terms.
            report_error(as_, msg::expression_too_large);
            store[count - 1].op = Op::end;
        }
        ++p_;
        if (op == Op::end) break;
    }
    --p_;
    if (!ends_expression(*p_)) report_error(as_, msg::improper_operand);
    if (count > 1) reduce(store, count);
    ExprValue result = store[0].value;
    if (unfixed(result)) as_.eval.expr_unfixed = true;
    if (syntax_error) report_error(as_, msg::illegal_expression);
    return result;
}

// A term with at most one unary operator "!" (logical not), "-" or "~"; unless OPT strict, "<"
// (the low byte) and ">" (the high byte) of an absolute value apply to the term after them,
// which may have operators of its own.
void Evaluator::read_term(ExprValue& term) {
    while (*p_ == '#') ++p_;
    char prefix = 0;
    // Most terms start with no operator: one look-up tells.
    if (const uint8_t kind = unary_kinds[static_cast<unsigned char>(*p_)]) {
        if (kind == UNARY_PREFIX) prefix = *p_++;
        if (unary_kinds[static_cast<unsigned char>(*p_)] == UNARY_BYTE && !as_.opt.strict) {
            read_byte_term(term, prefix);
            return;
        }
    }
    read_operand(term);
    if (prefix) {
        uint32_t v = static_cast<uint32_t>(term.value);
        if (prefix == '!') v = (v == 0);
        if (prefix == '~') v = ~v;
        if (prefix == '-') v = 0u - v;
        term.value = static_cast<int32_t>(v);
    }
    term.absolute = is_absolute(term.flags);
}

// A parenthesised expression, a symbol, a number or a character constant, or nothing.
[[gnu::always_inline]] inline void Evaluator::read_operand(ExprValue& term) {
    if (*p_ == '(') {
        as_.eval.term_present = true;
        if (as_.eval.paren_depth >= PAREN_NESTING_LIMIT) {
            // Deeper nesting than any statement can hold: refused, and the "(" stays unread.
            report_error(as_, msg::expression_too_large);
        } else {
            ++p_;
            ++as_.eval.paren_depth;
            term.value = expression().value;
            if (*p_ == ')') {
                ++p_;
                --as_.eval.paren_depth;
            } else {
                report_error(as_, msg::unbalanced_ending_parens);
            }
        }
    } else if (is_symbol_start(*p_)) {
        as_.eval.term_present = true;
        ScannedName name;
        const char* start = p_;
        scan_symbol_name(p_, name.text);
        name.length = std::min(static_cast<std::size_t>(p_ - start), SYMBOL_LENGTH);
        if (*p_ == '@' && !as_.opt.strict) {
            // A local label: the name of this span.
            name.length = local_label_key(as_, std::string_view(start, static_cast<std::size_t>(p_ - start)), name.text);
            ++p_;
        }
        SymbolEntry* sym = reference_symbol(as_, name);
        if (as_.env.observer && as_.run.pass == 2) as_.env.observer->symbol_term(as_, *sym, start);
        term.value = sym->value;
        term.flags = sym->flags;
        term.block = sym->block;
        term.symbol = sym;
        if (!(sym->flags & SYM_DEFINED)) {
            // Not defined anywhere in pass 1. In pass 1 this is only a forward reference; from
            // the second round of OPT relax on it carries the value and attributes of the last
            // round, which the back-ends take as the estimate of its final value.
            if (as_.eval.forward_terms < 2) ++as_.eval.forward_terms;
            as_.eval.forward_symbol = sym;
            RelaxState& relax = as_.relax;
            ++relax.forward_terms;
            if (relax.estimates && as_.run.pass == 1 && sym->number < relax.estimate_flags.size())
                term.flags = relax.estimate_flags[sym->number];
            note_fault_at(as_, start);
            report_error(as_, msg::symbol_undefined_pass2, std::string_view(name.text, name.length));
            if (as_.run.pass == 2) as_.eval.expr_unfixed = true;
        } else if ((sym->flags & SYM_REDEFINABLE) && as_.relax.checking) {
            // The value at the end of the round need not be the one the statement met.
            as_.relax.check_failed = true;
        }
    } else {
        read_number_or_constant(term);
    }
}

// "<" or ">" at p_, after the unary operator `prefix` (0 for none): a chain of unary operators
// ("<", ">", "!", "-", "~") and the operand they apply to, the innermost first. Out of line, so
// that the common terms do not pay for it.
[[gnu::noinline]] void Evaluator::read_byte_term(ExprValue& term, char prefix) {
    char chain[STATEMENT_BUFFER_SIZE + 2];
    std::size_t n = 0;
    chain[n++] = prefix;
    while (n < sizeof chain && char_in_set(*p_, "<>!-~") && *p_) chain[n++] = *p_++;
    read_operand(term);
    uint32_t v = static_cast<uint32_t>(term.value);
    while (n > 0) {
        const char op = chain[--n];
        if (op == '<' || op == '>') {
            // A byte of a relocatable address is no address the linker can place.
            if (!is_absolute(term.flags)) {
                report_error(as_, msg::illegal_expression_attr);
                term.flags &= ~RELOCATION_ATTRIBUTES;
            }
            v = op == '<' ? v & 0xFF : (v >> 8) & 0xFF;
        }
        if (op == '!') v = (v == 0);
        if (op == '~') v = ~v;
        if (op == '-') v = 0u - v;
    }
    term.value = static_cast<int32_t>(v);
    term.absolute = is_absolute(term.flags);
}

// Numbers are tried in a fixed order: "@", octal suffix, "0x", "$", hex suffix, "%", binary
// suffix, decimal. Suffixes are found from two runs measured ahead: the hex run (hex digits and
// x) and the binary run, each with the character after it.
[[gnu::always_inline]] inline void Evaluator::read_number_or_constant(ExprValue& term) {
    const char* q = p_;
    while (is_hex_digit(*q) || *q == 'x' || *q == 'X') ++q;
    char after_hex = q != p_ ? *q : '\0';
    q = p_;
    while (*q == '0' || *q == '1') ++q;
    char after_binary = q != p_ ? *q : '\0';

    uint32_t v = 0;
    char c = *p_;
    if (c == '@') {
        ++p_;
        v = read_digits(p_, 8);
    } else if (after_hex == 'o' || after_hex == 'O') {
        v = read_digits(p_, 8);
        ++p_;
    } else if (c == '0' && (p_[1] == 'x' || p_[1] == 'X')) {
        p_ += 2;
        v = read_digits(p_, 16);
    } else if (c == '$') {
        ++p_;
        v = read_digits(p_, 16);
    } else if (after_hex == 'h' || after_hex == 'H') {
        v = read_digits(p_, 16);
        ++p_;
    } else if (c == '%') {
        ++p_;
        v = read_digits(p_, 2);
    } else if (after_binary == 'b' || after_binary == 'B') {
        v = read_digits(p_, 2);
        ++p_;
    } else if (c >= '0' && c <= '9') {
        v = read_digits(p_, 10);
    } else if (c == '*') {
        ++p_;
        v = static_cast<uint32_t>(as_.stmt.line_address);
        term.flags = as_.stmt.line_section & SECTION_MASK;
        if (as_.sections.in_block) {
            term.flags |= as_.sections.block_is_uncomm ? SYM_IN_UNCOMM : SYM_IN_COMM;
            term.block = as_.sections.current_block;
        }
    } else if (c == '\'') {
        ++p_;
        // The character after the quote is the constant; a closing quote after it is stepped over.
        if (*p_ != '\0') {
            v = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p_++)));
            if (*p_ == '\'') ++p_;
        }
    } else {
        return;
    }
    as_.eval.term_present = true;
    term.value = static_cast<int32_t>(v);
}

// Applies a binary operator to L (the result replaces L). Addition needs one absolute operand,
// subtraction allows the difference of two addresses of one section (a plain number) and any
// value minus an absolute one, every other operator wants both operands absolute. All
// arithmetic is modulo 2^32.
void Evaluator::apply(ExprValue& l, Op op, const ExprValue& r) {
    uint32_t l_section = l.flags & SECTION_MASK, r_section = r.flags & SECTION_MASK;
    if (as_.sections.relocatable_output) {
        if ((l.flags & SYM_EXTERNAL) && (r.flags & SYM_EXTERNAL)) report_error(as_, msg::multiple_externals);
        if (l_section && r_section && (l_section != r_section || ((l.flags | r.flags) & SYM_EXTERNAL)))
            report_error(as_, msg::section_conflict);
    }
    uint32_t a = static_cast<uint32_t>(l.value), b = static_cast<uint32_t>(r.value);

    if (op == Op::add) {
        if (!l.absolute && !r.absolute) {
            report_error(as_, msg::illegal_expression_attr);
            return;
        }
        if (l.absolute && !r.absolute) {
            uint32_t l_flags = l.flags;
            l = r;
            l.flags |= l_flags;
        }
        l.value = static_cast<int32_t>(a + b);
        return;
    }
    if (op == Op::sub) {
        ExprValue right = r;
        if (l_section != 0 && l_section == r_section && l.block == r.block) {
            l.flags &= SYM_DEFINED | SYM_DEFINED_PASS2;
            right.flags &= SYM_DEFINED | SYM_DEFINED_PASS2;
            l.absolute = right.absolute = true;
        }
        if (!right.absolute && (l.flags & SECTION_MASK) != (right.flags & SECTION_MASK)) {
            report_error(as_, msg::illegal_expression_attr);
            return;
        }
        l.value = static_cast<int32_t>(a - b);
        return;
    }
    if (!l.absolute || !r.absolute) {
        report_error(as_, msg::illegal_expression_attr);
        return;
    }

    int32_t sl = l.value, sr = r.value;
    uint32_t v = 0;
    switch (op) {
    case Op::mul: v = a * b; break;
    case Op::div:
    case Op::mod:
        if (sr == 0) {
            report_error(as_, msg::divide_by_zero);
            v = 0;
        } else if (sr == -1) {
            // Also covers the most negative value, whose quotient wraps to itself.
            v = op == Op::div ? 0u - a : 0;
        } else {
            v = static_cast<uint32_t>(op == Op::div ? sl / sr : sl % sr);
        }
        break;
    case Op::power: v = static_cast<uint32_t>(power(sl, sr)); break;
    case Op::shl: v = a << (b & 31); break;
    case Op::shr: v = static_cast<uint32_t>(sl >> (b & 31)); break;
    case Op::rol: v = rotate(a, sr, rotate_left_16); break;
    case Op::ror: v = rotate(a, sr, rotate_right_16); break;
    case Op::lt: v = sl < sr; break;
    case Op::le: v = sl <= sr; break;
    case Op::gt: v = sl > sr; break;
    case Op::ge: v = sl >= sr; break;
    case Op::eq: v = sl == sr; break;
    case Op::ne: v = sl != sr; break;
    case Op::bit_and: v = a & b; break;
    case Op::bit_xor: v = a ^ b; break;
    case Op::bit_or: v = a | b; break;
    case Op::end:
    case Op::add:
    case Op::sub: break;
    }
    l.value = static_cast<int32_t>(v);
}

// The entries form a binary tree keyed on precedence: entry 0 is the root; a later entry goes
// to the `higher` link of a node whose precedence is strictly lower than its own and to the
// `lower_or_equal` link otherwise. Following `higher` links from the root finds the leftmost
// pending operator of the highest precedence; it is applied to the nearest unconsumed entry at
// or before it and the entry after it, until the "end" operator (always the last entry) is
// reached. So equal precedences reduce left to right.
void Evaluator::reduce(TermEntry* store, int count) {
    for (int i = 1; i < count; ++i) {
        uint8_t prec = binding(store[i].op);
        int node = 0;
        for (;;) {
            int8_t& link = prec > binding(store[node].op) ? store[node].higher : store[node].lower_or_equal;
            if (link == NO_LINK) {
                link = static_cast<int8_t>(i);
                break;
            }
            node = link;
        }
    }
    // Each step applies one operator; the bound only guards against a malformed tree.
    for (int steps = 0; steps < count; ++steps) {
        int parent = NO_LINK, s = 0;
        while (store[s].higher != NO_LINK) {
            parent = s;
            s = store[s].higher;
        }
        if (parent == NO_LINK) {
            store[0].higher = store[0].lower_or_equal;
            store[0].lower_or_equal = NO_LINK;
        } else {
            store[parent].higher = store[s].lower_or_equal;
        }
        int left = s;
        while (left > 0 && store[left].consumed) --left;
        if (store[s].op == Op::end || s + 1 >= count) return;
        apply(store[left].value, store[s].op, store[s + 1].value);
        store[s + 1].consumed = true;
    }
}

// Whether a back-end must assume the value may still change: it lies in a relocatable section
// other than BSCT, is external in ASCT, or its symbol has not been defined yet in this pass.
bool Evaluator::unfixed(const ExprValue& r) const {
    uint32_t section = r.flags & SECTION_MASK;
    if (as_.sections.relocatable_output && (section >= 2 || (section == 0 && (r.flags & SYM_EXTERNAL))))
        return true;
    if (!r.symbol) return false;
    uint32_t defined = as_.run.pass == 1 ? SYM_DEFINED : SYM_DEFINED_PASS2;
    return !(r.symbol->flags & defined);
}

}  // namespace

namespace {

// "Value Trucated" with the value and the range of the address space; out of line.
[[gnu::cold, gnu::noinline]] void report_value_outside_addresses(Assembler& as, int64_t v) {
    const long long limit = as.eval.address_limit;
    report_warning_detail(as, msg::value_trucated, msg::detail_value_range, static_cast<long long>(v), -limit,
                          limit - 1);
}

}  // namespace

bool evaluate_expression(Assembler& as) {
    EvaluatorState& ev = as.eval;
    if (is_line_end(*as.stmt.operand_cursor)) {
        // An absent operand is a plain, fixed 0: the previous statement's attributes must not
        // make it external, relocatable, a register or unfixed (its emitters read them).
        ev.last_expr = ExprValue{};
        ev.expr_unfixed = false;
        ev.forward_terms = 0;
        return false;
    }
    note_fault_at(as, as.stmt.operand_cursor);
    ev.term_present = false;
    ev.forward_terms = 0;
    ev.last_expr.flags = 0;
    ev.paren_depth = 0;
    ev.last_expr = Evaluator(as).expression();
    if (ev.paren_depth != 0) report_error(as, msg::unbalanced_parens);
    int64_t v = ev.last_expr.value;
    if (v >= ev.address_limit || v < -static_cast<int64_t>(ev.address_limit)) report_value_outside_addresses(as, v);
    return ev.term_present;
}

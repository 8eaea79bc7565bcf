// 6809 register names: the reserved symbols entered at start-up, and recognition of a register
// name in operand text (index registers, TFR/EXG pairs, PSH/PUL lists).
#include <array>

#include "asmcore/driver/assembler.h"
#include "targets/m6809/classes.h"

namespace {

struct RegisterWord {
    const char* name;
    uint32_t bit;
};

// Entered in this order; both spellings of every name.
constexpr RegisterWord register_words[] = {
    {"a", SYM_REG_A},    {"A", SYM_REG_A},    {"b", SYM_REG_B},    {"B", SYM_REG_B},
    {"cc", SYM_REG_CC},  {"CC", SYM_REG_CC},  {"dp", SYM_REG_DP},  {"DP", SYM_REG_DP},
    {"pc", SYM_REG_PC},  {"PC", SYM_REG_PC},  {"pcr", SYM_REG_PC}, {"PCR", SYM_REG_PC},
    {"s", SYM_REG_S},    {"S", SYM_REG_S},    {"u", SYM_REG_U},    {"U", SYM_REG_U},
    {"x", SYM_REG_X},    {"X", SYM_REG_X},    {"y", SYM_REG_Y},    {"Y", SYM_REG_Y},
};

struct RegisterName {
    const char* keyword;  // lower case
    int code;
};

// Tried in this order: PC before PCR works because a name must be followed by a delimiter.
constexpr RegisterName register_names[] = {
    {"d", REG_D}, {"x", REG_X},   {"y", REG_Y},    {"u", REG_U},  {"s", REG_S},  {"pc", REG_PC},
    {"pcr", REG_PCR}, {"a", REG_A}, {"b", REG_B}, {"cc", REG_CC}, {"dp", REG_DP},
};

// The 6309's own, tried after the 6809's; "0" is the zero register.
constexpr RegisterName h6309_register_names[] = {
    {"w", REG_W}, {"v", REG_V}, {"e", REG_E}, {"f", REG_F}, {"0", REG_ZERO},
};

// The first letters of the register names, either case.
constexpr std::array<bool, 256> register_initials = [] {
    std::array<bool, 256> t{};
    for (const RegisterName& r : register_names) {
        t[static_cast<unsigned char>(r.keyword[0])] = true;
        t[static_cast<unsigned char>(r.keyword[0] - 'a' + 'A')] = true;
    }
    return t;
}();

}  // namespace

void register_6809_reserved_words(Assembler& as) {
    define_predefined_symbols(as);
    for (const RegisterWord& w : register_words) define_symbol(as, w.name, 0, w.bit | RESERVED_DEFINED, 0);
    as.eval.address_limit = 0x10000;
}

int recognise_register(const char* p) {
    // Most operands are rejected by their first letter.
    if (!register_initials[static_cast<unsigned char>(*p)]) return REG_NONE;
    char first = to_lower(*p);
    for (const RegisterName& r : register_names)
        if (r.keyword[0] == first && match_keyword(p, r.keyword)) return r.code;
    return REG_NONE;
}

bool h6309_enabled(const Assembler& as) { return (as.opt.cpu_modes_this_pass & CPU_MODE_SECONDARY) != 0; }

int recognise_register(const Assembler& as, const char* p) {
    const int reg = recognise_register(p);
    if (reg != REG_NONE || !h6309_enabled(as)) return reg;
    for (const RegisterName& r : h6309_register_names)
        if (match_keyword(p, r.keyword)) return r.code;
    return REG_NONE;
}

bool names_6309_register(const char* p) {
    for (const RegisterName& r : h6309_register_names)
        if (match_keyword(p, r.keyword)) return true;
    return false;
}

const char* skip_register_name(const char* p) {
    if (*p == '0') return p + 1;  // the 6309's zero register
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || *p == '_' || *p == '.') ++p;
    return p;
}

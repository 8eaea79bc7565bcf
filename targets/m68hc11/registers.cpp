// 68HC11 register names: the index registers X and Y, entered at start-up as reserved symbols
// so that a bare X or Y operand is an indexed operand with offset 0.
#include "asmcore/driver/assembler.h"
#include "targets/m68hc11/classes.h"

namespace {

struct RegisterWord {
    const char* name;
    uint32_t bit;
};

// Entered in this order; both spellings of each name.
constexpr RegisterWord register_words[] = {
    {"x", SYM_REG_X},
    {"X", SYM_REG_X},
    {"y", SYM_REG_Y},
    {"Y", SYM_REG_Y},
};

}  // namespace

void register_68hc11_reserved_words(Assembler& as) {
    define_predefined_symbols(as);
    for (const RegisterWord& w : register_words) define_symbol(as, w.name, 0, w.bit | RESERVED_DEFINED, 0);
    as.eval.address_limit = 0x10000;
}

// The 6800 register name entered at start-up: the index register X. The accumulators are not
// symbols; A and B are only recognised as the first word of an operand (ADD A #1).
#include "asmcore/driver/assembler.h"
#include "targets/m6800/classes.h"

namespace m6800 {

void register_6800_reserved_words(Assembler& as) {
    define_predefined_symbols(as);
    for (const char* name : {"x", "X"}) define_symbol(as, name, 0, SYM_REG_X | RESERVED_DEFINED, 0);
    as.eval.address_limit = 0x10000;
}

}  // namespace m6800

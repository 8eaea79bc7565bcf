// Test support: the CPU module without instructions or registers.
#include "tests/support/bare_backend.h"

#include "asmcore/driver/assembler.h"

namespace {
void register_predefined_only(Assembler& as) {
    define_predefined_symbols(as);
    as.eval.address_limit = 0x10000;
}
void no_instructions(Assembler& as, uint16_t, int8_t) { fatal_error(as, msg::error_in_mnemonic_table); }
}  // namespace

const Backend bare_backend{{}, {}, "VORK6809", register_predefined_only, no_instructions, {}, {}};

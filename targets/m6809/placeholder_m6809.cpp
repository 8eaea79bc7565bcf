// PLACEHOLDER: a 6809 back-end with no instructions so the skeleton links; replaced by the
// real opcode table and encoder.
#include "asmcore/driver/assembler.h"
#include "targets/m6809/m6809.h"

namespace {
void register_words(Assembler& as) {
    define_predefined_symbols(as);
    as.eval.address_limit = 0x10000;
}
void assemble(Assembler& as, uint16_t, int8_t) { report_error(as, msg::error_in_mnemonic_table); }
}  // namespace

const Backend m6809_backend{{}, {}, "VORK6809", register_words, assemble};

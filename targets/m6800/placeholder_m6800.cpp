// PLACEHOLDER: a 6800/6801 back-end with no instructions so the program links; replaced by the
// real instruction table and encoder.
#include "asmcore/driver/assembler.h"
#include "targets/m6800/m6800.h"

namespace {
void register_words(Assembler& as) {
    define_predefined_symbols(as);
    as.eval.address_limit = 0x10000;
}
void assemble(Assembler& as, uint16_t, int8_t) { fatal_error(as, msg::error_in_mnemonic_table); }
}  // namespace

const Backend m6800_backend{{}, {}, "VORK6800", register_words, assemble};

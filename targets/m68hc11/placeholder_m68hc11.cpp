// PLACEHOLDER: a 68HC11 back-end with no instructions so the program links; replaced by the
// real instruction table and encoder.
#include "asmcore/driver/assembler.h"
#include "targets/m68hc11/m68hc11.h"

namespace {
void register_words(Assembler& as) {
    define_predefined_symbols(as);
    as.eval.address_limit = 0x10000;
}
void assemble(Assembler& as, uint16_t, int8_t) { fatal_error(as, msg::error_in_mnemonic_table); }
}  // namespace

const Backend m68hc11_backend{{}, {}, "VORK68HC11", register_words, assemble};

// PLACEHOLDER: silent relocatable record writers so the skeleton links; replaced by the real ones.
#include "asmcore/driver/assembler.h"

void write_r2_record(Assembler& as, uint8_t t, uint8_t s, std::span<const uint8_t> p) { (void)as, (void)t, (void)s, (void)p; }
void write_relocatable_code(Assembler& as, const CodeRecord& r) { (void)as, (void)r; }
void write_reference_record(Assembler& as, bool word, uint16_t addend) { (void)as, (void)word, (void)addend; }
void write_object_header(Assembler& as) { (void)as; }
void write_relocatable_end(Assembler& as) { (void)as; }

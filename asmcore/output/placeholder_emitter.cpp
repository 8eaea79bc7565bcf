// PLACEHOLDER: counting emitters and a silent listing so the skeleton links; replaced by the
// real output modules.
#include "asmcore/driver/assembler.h"

static void put(Assembler& as, uint8_t b) {
    if (as.run.pass == 2 && as.emit.line_code_count < LINE_CODE_SIZE)
        as.emit.line_code[as.emit.line_code_count++] = b;
    ++as.emit.location_counter;
}
void emit_byte(Assembler& as, uint8_t b) { put(as, b); }
void emit_word(Assembler& as, uint16_t w) { put(as, w >> 8), put(as, w & 0xFF); }
void emit_reloc_byte(Assembler& as, uint8_t b) { put(as, b); }
void emit_reloc_word(Assembler& as, uint16_t w) { emit_word(as, w); }
void flush_code_record(Assembler& as) { (void)as; }
void open_output_files(Assembler& as) { (void)as; }
void finish_object_file(Assembler& as) { (void)as; }
void write_srecord(Assembler& as, const CodeRecord& r) { (void)as, (void)r; }
void write_s9_record(Assembler& as) { (void)as; }

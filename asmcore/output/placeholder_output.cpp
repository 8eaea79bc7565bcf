// PLACEHOLDER: counting emitters and a silent listing so the skeleton links; replaced by the
// real output modules.
#include "asmcore/driver/assembler.h"

// Sends each emitted byte through one helper, which advances the location counter and in pass 2
// also keeps the byte for the listing. The object-file and report functions discard their
// arguments, while list_statement prints the source line and ends it through listing_newline.
static void put(Assembler& as, uint8_t b) {
    // The bound keeps writes inside line_code; from a count of 0, 70 bytes store 64 but still move
    // location_counter by 70.
    if (as.run.pass == 2 && as.emit.line_code_count < LINE_CODE_SIZE)
        as.emit.line_code[as.emit.line_code_count++] = b;
    ++as.emit.location_counter;
}
void emit_byte(Assembler& as, uint8_t b) { put(as, b); }
// High byte first: 0x1234 goes out as 0x12, then 0x34.
void emit_word(Assembler& as, uint16_t w) { put(as, w >> 8), put(as, w & 0xFF); }
void emit_reloc_byte(Assembler& as, uint8_t b) { put(as, b); }
void emit_reloc_word(Assembler& as, uint16_t w) { emit_word(as, w); }
void flush_code_record(Assembler& as) { (void)as; }
void open_output_files(Assembler& as) { (void)as; }
void finish_object_file(Assembler& as) { (void)as; }
void write_srecord(Assembler& as, const CodeRecord& r) { (void)as, (void)r; }
void write_s9_record(Assembler& as) { (void)as; }
void write_r2_record(Assembler& as, uint8_t t, uint8_t s, std::span<const uint8_t> p) { (void)as, (void)t, (void)s, (void)p; }
void write_relocatable_code(Assembler& as, const CodeRecord& r) { (void)as, (void)r; }
void write_reference_record(Assembler& as, bool word, uint16_t addend) { (void)as, (void)word, (void)addend; }
void write_object_header(Assembler& as) { (void)as; }
void write_relocatable_end(Assembler& as) { (void)as; }
// Nothing here starts a new page, so page_line grows until page_header sets it to 9.
void listing_newline(Assembler& as) { as.listing.listing_stream->put('\n'); ++as.listing.page_line; }
void check_page(Assembler& as) { (void)as; }
void page_header(Assembler& as) { as.stmt.suppress_listing = true; as.listing.page_line = 9; }
void list_statement(Assembler& as) {
    as.listing.listing_stream->print("%05d %s", as.input.line_number, as.input.source_line);
    listing_newline(as);
}
void print_end_report(Assembler& as) { (void)as; }
void print_symbol_list(Assembler& as, int mode) { (void)as, (void)mode; }
void print_cross_reference(Assembler& as) { (void)as; }

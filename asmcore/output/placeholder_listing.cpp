// PLACEHOLDER: a bare listing so the skeleton links; replaced by the real listing and end report.
#include "asmcore/driver/assembler.h"

void listing_newline(Assembler& as) { as.listing.listing_stream->put('\n'); ++as.listing.page_line; }
void check_page(Assembler& as) { (void)as; }
void page_header(Assembler& as) { as.stmt.suppress_listing = true; as.listing.page_line = 9; }
void print_end_report(Assembler& as) { (void)as; }
void print_symbol_list(Assembler& as, int mode) { (void)as, (void)mode; }
void print_cross_reference(Assembler& as) { (void)as; }
void list_statement(Assembler& as) {
    as.listing.listing_stream->print("%05d %s", as.input.line_number, as.input.source_line);
    listing_newline(as);
}

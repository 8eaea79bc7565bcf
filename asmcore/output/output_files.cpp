// Opening the object and listing files before pass 2 and finishing the object file after it.
#include "asmcore/driver/assembler.h"

namespace {

// Copies the printer-initialisation file, byte for byte, to the head of the listing.
void copy_printer_init_file(Assembler& as) {
    std::unique_ptr<InputFile> in = as.env.files->open_read(as.opt.printer_init_file);
    if (!in) fatal_error(as, msg::cant_open_print_init);
    char block[4096];
    for (std::size_t n; (n = in->read(block, sizeof block)) > 0;) as.listing.listing_stream->write(block, n);
}

}  // namespace

void open_output_files(Assembler& as) {
    const bool relocatable = as.sections.relocatable_output;
    as.emit.object_file = as.env.files->create_write(as.opt.output_base + (relocatable ? ".ro" : ".s19"));
    if (!as.emit.object_file) fatal_error(as, msg::cant_create_object);

    if (as.opt.opt_listing) {
        as.listing.listing_file = as.env.files->create_write(as.opt.output_base + ".lst");
        if (!as.listing.listing_file) fatal_error(as, msg::cant_create_listing);
        as.listing.listing_stream = as.listing.listing_file.get();
        if (!as.opt.printer_init_file.empty()) copy_printer_init_file(as);
    }

    page_header(as);

    if (relocatable) write_object_header(as);
    as.sections.section_counters.fill(0);
}

void finish_object_file(Assembler& as) {
    flush_code_record(as);
    if (as.sections.relocatable_output)
        write_relocatable_end(as);
    else
        write_s9_record(as);
    as.emit.object_file.reset();
}

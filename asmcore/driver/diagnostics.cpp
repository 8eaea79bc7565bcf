// Errors and warnings (shown in pass 2 only, chained by line number) and fatal errors.
#include "asmcore/driver/assembler.h"

namespace {

void write_prefix(Assembler& as, bool with_file_name) {
    OutputSink& out = *as.listing.listing_stream;
    if (with_file_name)
        out.print("[%-14s] ", as.input.stack.input_levels[as.input.stack.input_top].name.c_str());
    out.print("***** %05d ", as.input.line_number);
}

bool listing_active(const Assembler& as) { return as.opt.opt_listing && as.listing.listing_on; }

}  // namespace

void report_error(Assembler& as, const char* message) {
    if (as.run.pass != 2) return;
    write_prefix(as, !listing_active(as));
    OutputSink& out = *as.listing.listing_stream;
    out.print("(%05d) ERROR  - ", as.diag.last_error_line);
    out.write(message);
    listing_newline(as);
    as.stmt.force_listing = true;
    as.diag.last_error_line = as.input.line_number;
    ++as.diag.error_count;
}

void report_warning(Assembler& as, const char* message) {
    if (as.run.pass != 2) return;
    write_prefix(as, !(as.opt.opt_bare_warnings && listing_active(as)));
    OutputSink& out = *as.listing.listing_stream;
    out.print("(%05d) Warning - ", as.diag.last_warning_line);
    out.write(message);
    listing_newline(as);
    as.stmt.force_listing = true;
    as.diag.last_warning_line = as.input.line_number;
    ++as.diag.warning_count;
}

void fatal_error(Assembler& as, const char* message) {
    as.env.standard_output->write(message);
    as.listing.listing_stream = as.env.standard_output;
    as.emit.object_file.reset();
    as.listing.listing_file.reset();
    throw FatalError{message};
}

// The end report after pass 2: error and warning totals, unresolved names, the symbol table
// and the cross-reference table, the closing form feed and the closing of the listing.
#include <cstring>

#include "asmcore/driver/assembler.h"
#include "asmcore/output/text_format.h"

namespace {

constexpr char FORM_FEED = 12;
constexpr int UNRESOLVED_PER_LINE = 5;
constexpr int SYMBOLS_PER_LINE = 3;
constexpr int REFERENCES_PER_LINE = 10;
constexpr const char* REFERENCE_INDENT = "                              ";  // under the definition line

void write_total(OutputSink& out, const char* label, int32_t count, int32_t last_line) {
    out.print("%s%05d", label, count);
    if (count != 0) out.print(" (%05d)", last_line);
}

// "%-16s  ": the name in a field of 16, then two spaces.
void write_name_field(OutputSink& out, const SymbolEntry& sym) {
    char field[SYMBOL_LENGTH + 2];
    std::size_t n = strnlen(sym.name, SYMBOL_LENGTH);
    std::memcpy(field, sym.name, n);
    std::memset(field + n, ' ', sizeof field - n);
    out.write(field, sizeof field);
}

void write_hex(OutputSink& out, uint32_t v, int min_digits) {
    char digits[8];
    out.write(digits, format_hex(digits, v, min_digits));
}

void write_line_number(OutputSink& out, int32_t line) {
    char digits[16];
    std::size_t n = format_decimal(digits, line, 5);
    digits[n++] = ' ';
    out.write(digits, n);
}

const char* cross_reference_kind(uint32_t flags) {
    if (!(flags & SYM_DEFINED_PASS2)) return "U ";
    if (flags & SYM_COMM_BLOCK) return "N ";
    if (flags & SYM_EXTERNAL) return "R ";
    if (flags & SYM_PUBLIC) return "D ";
    if (flags & SYM_MACRO) return "M ";
    return "  ";
}

bool listing_active(const Assembler& as) { return as.opt.opt_listing && as.listing.listing_on; }

}  // namespace

void print_end_report(Assembler& as) {
    const DiagnosticState& diag = as.diag;
    if (as.listing.listing_stream != as.env.standard_output) {
        OutputSink& err = *as.env.standard_error;
        write_total(err, "\n  Total Errors --- ", diag.error_count, diag.last_error_line);
        write_total(err, "\n  Total Warnings - ", diag.warning_count, diag.last_warning_line);
        err.put('\n');
    }

    listing_newline(as);
    write_total(*as.listing.listing_stream, "  Total Errors --- ", diag.error_count, diag.last_error_line);
    listing_newline(as);
    write_total(*as.listing.listing_stream, "  Total Warnings - ", diag.warning_count, diag.last_warning_line);
    listing_newline(as);
    listing_newline(as);
    as.listing.listing_stream->write("Unresolved References:");
    listing_newline(as);
    listing_newline(as);
    print_symbol_list(as, 1);
    listing_newline(as);

    if (as.opt.opt_symbol_table && listing_active(as)) {
        page_header(as);
        as.listing.listing_stream->write("SYMBOL TABLE");
        listing_newline(as);
        listing_newline(as);
        as.listing.listing_stream->write("SYMBOL    SECT VALUE");
        listing_newline(as);
        listing_newline(as);
        print_symbol_list(as, 0);
        listing_newline(as);
    }

    if (as.opt.opt_cross_reference && listing_active(as)) {
        page_header(as);
        listing_newline(as);
        as.listing.listing_stream->write("CROSS REFERENCE TABLE");
        listing_newline(as);
        as.listing.listing_stream->write("  SYMBOL    SECT VALUE   DEF   USED");
        listing_newline(as);
        listing_newline(as);
        print_cross_reference(as);
    }

    listing_newline(as);
    if (listing_active(as) || as.opt.opt_symbol_table || as.opt.opt_cross_reference)
        as.listing.listing_stream->put(FORM_FEED);

    if (as.opt.opt_listing) close_listing_file(as);
}

void print_symbol_list(Assembler& as, int mode) {
    const bool unresolved = mode == 1;
    const int per_line = unresolved ? UNRESOLVED_PER_LINE : SYMBOLS_PER_LINE;
    int column_count = 1;
    auto print = [&](const SymbolEntry& sym) {
        OutputSink& out = *as.listing.listing_stream;
        write_name_field(out, sym);
        if (!unresolved) {
            write_hex(out, sym.flags & SECTION_MASK, 1);
            out.write("   ", 3);
            write_hex(out, static_cast<uint32_t>(sym.value), 4);
            out.write("    ", 4);
        }
        if (column_count++ >= per_line) {
            listing_newline(as);
            column_count = 1;
        }
    };
    if (unresolved) {
        for (const SymbolEntry* sym : unresolved_symbols_in_order(as)) print(*sym);
        return;
    }
    for (const SymbolEntry* sym : symbols_in_order(as))
        if (!(sym->flags & SYM_RESERVED)) print(*sym);
}

void print_cross_reference(Assembler& as) {
    for (const SymbolEntry* sym : symbols_in_order(as)) {
        if (sym->flags & SYM_RESERVED) continue;
        OutputSink& out = *as.listing.listing_stream;
        out.write(cross_reference_kind(sym->flags), 2);
        write_name_field(out, *sym);
        write_hex(out, sym->flags & SECTION_MASK, 1);
        out.write("   ", 3);
        write_hex(out, static_cast<uint32_t>(sym->value), 4);
        out.write(" *", 2);
        write_line_number(out, sym->def_line);
        int on_line = 0;
        for (int32_t reference : references_of(as, *sym)) {
            if (on_line == REFERENCES_PER_LINE) {
                listing_newline(as);
                as.listing.listing_stream->write(REFERENCE_INDENT);
                on_line = 0;
            }
            write_line_number(*as.listing.listing_stream, reference);
            ++on_line;
        }
        listing_newline(as);
    }
}

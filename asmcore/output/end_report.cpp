// The end report after pass 2: error and warning totals, unresolved names, the symbol table
// and the cross-reference table, the closing form feed and the closing of the listing.
#include "asmcore/driver/assembler.h"
#include "asmcore/output/listing_line.h"

namespace {

// Writes the closing part of the listing from the counters and symbols the finished passes left in
// the Assembler. print_end_report sets the order: totals, unresolved names, the optional tables,
// then the form feed and the close. Fixed headings go straight to the listing stream and end with
// listing_newline, which keeps the page line count right. Table rows are built in a ListingLine
// that is reused from row to row. Both tables skip reserved symbols.
constexpr char FORM_FEED = 12;
constexpr int UNRESOLVED_PER_LINE = 5;
constexpr int SYMBOLS_PER_LINE = 3;
constexpr int REFERENCES_PER_LINE = 10;
constexpr std::size_t REFERENCE_INDENT = 30;  // continuation lines: the references under the first

void write_total(OutputSink& out, const char* label, int32_t count, int32_t last_line) {
    out.print("%s%05d", label, count);
    if (count != 0) out.print(" (%05d)", last_line);
}

// "%-16s  ": the name in a field of 16, then two spaces.
void put_name_field(ListingLine& line, const SymbolEntry& sym) {
    // Measured from the current length, so the field works anywhere in a row, as for the second
    // and third symbol of a line.
    const std::size_t field_end = line.length() + SYMBOL_LENGTH + 2;
    line.append(sym.name, sym.name_length);
    line.pad_to(field_end);
}

// "%05d ": a line number of the cross reference.
void put_line_number(ListingLine& line, int32_t number) {
    line.decimal(number, 5);
    line.put(' ');
}

// The first match wins, so the order of the tests matters: a symbol without the pass-2 definition
// flag gets "U " even when it is also external or public.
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
    // -q: a clean run says nothing on the console; a listing file keeps its report.
    const bool console_quiet = as.opt.quiet && diag.error_count == 0 && diag.warning_count == 0;
    if (console_quiet && as.listing.listing_stream == as.env.standard_output) return;
    if (as.listing.listing_stream != as.env.standard_output && !console_quiet) {
        OutputSink& err = *as.env.standard_error;
        write_total(err, "\n  Total Errors --- ", diag.error_count, diag.last_error_line);
        write_total(err, "\n  Total Warnings - ", diag.warning_count, diag.last_warning_line);
        if (as.relax.used) write_total(err, "\n  Sizes Changed -- ", as.relax.changed_count, as.relax.changed_line);
        err.put('\n');
    }

    listing_newline(as);
    write_total(*as.listing.listing_stream, "  Total Errors --- ", diag.error_count, diag.last_error_line);
    listing_newline(as);
    write_total(*as.listing.listing_stream, "  Total Warnings - ", diag.warning_count, diag.last_warning_line);
    listing_newline(as);
    // Under OPT relax: the operands whose form differs from the one of the two passes alone.
    if (as.relax.used) {
        write_total(*as.listing.listing_stream, "  Sizes Changed -- ", as.relax.changed_count, as.relax.changed_line);
        listing_newline(as);
    }
    listing_newline(as);
    as.listing.listing_stream->write("Unresolved References:");
    listing_newline(as);
    listing_newline(as);
    print_symbol_list(as, 1);

    if (as.opt.opt_symbol_table && listing_active(as)) {
        page_header(as);
        as.listing.listing_stream->write("SYMBOL TABLE");
        listing_newline(as);
        listing_newline(as);
        as.listing.listing_stream->write("SYMBOL    SECT VALUE");
        listing_newline(as);
        listing_newline(as);
        print_symbol_list(as, 0);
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

// The rows of names, per_line to a row; the last row, full or not, ends the list with a line end.
void print_symbol_list(Assembler& as, int mode) {
    const bool unresolved = mode == 1;
    const int per_line = unresolved ? UNRESOLVED_PER_LINE : SYMBOLS_PER_LINE;
    int column_count = 1;
    ListingLine line(*as.listing.listing_stream);
    auto print = [&](const SymbolEntry& sym) {
        put_name_field(line, sym);
        if (!unresolved) {
            line.hex(sym.flags & SECTION_MASK, 1);
            line.spaces(3);
            line.hex(static_cast<uint32_t>(sym.value), 4);
            line.spaces(4);
        }
        // The count starts at 1 and is compared before it is raised: with 3 to a row, the third
        // name finds 3 >= 3, writes the row and starts again at 1.
        if (column_count++ >= per_line) {
            line.write_whole_line(as);
            column_count = 1;
        }
    };
    if (unresolved) {
        for (const SymbolEntry* sym : unresolved_symbols_in_order(as)) print(*sym);
    } else {
        for (const SymbolEntry* sym : symbols_in_order(as))
            if (!(sym->flags & SYM_RESERVED)) print(*sym);
    }
    line.write_whole_line(as);
}

void print_cross_reference(Assembler& as) {
    ListingLine line(*as.listing.listing_stream);
    for (const SymbolEntry* sym : symbols_in_order(as)) {
        if (sym->flags & SYM_RESERVED) continue;
        line.append(cross_reference_kind(sym->flags), 2);
        put_name_field(line, *sym);
        line.hex(sym->flags & SECTION_MASK, 1);
        line.spaces(3);
        line.hex(static_cast<uint32_t>(sym->value), 4);
        line.append(" *", 2);
        put_line_number(line, sym->def_line);
        int on_line = 0;
        for (int32_t reference : references_of(as, *sym)) {
            // Tested before a reference is added, so a continuation line starts only when one is
            // left to print: 10 references fill one line, 11 take two.
            if (on_line == REFERENCES_PER_LINE) {
                line.write_whole_line(as);
                line.spaces(REFERENCE_INDENT);
                on_line = 0;
            }
            put_line_number(line, reference);
            ++on_line;
        }
        // Also reached by a symbol without references, which still gets its line with value and
        // definition.
        line.write_whole_line(as);
    }
}

// The paginated listing: line ends with page accounting, page headings, and the listing line
// of a statement with its number, address, code, cycles, relocation and rebuilt source columns.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "asmcore/driver/assembler.h"
#include "asmcore/output/listing_line.h"

namespace {

constexpr char FORM_FEED = 12;
constexpr int LISTED_CODE_BYTES = 5;     // code bytes on the statement line without -g
constexpr int CONTINUATION_BYTES = 4;    // code bytes per -g continuation line
constexpr std::size_t CONTINUATION_INDENT = 12;
constexpr std::size_t PAGE_FIELD_WIDTH = 11;  // " Page 0001" and the position after it
constexpr std::size_t CYCLE_TOTAL_DIGITS = 5;  // a running cycle total fills the cycle column
// The widest the columns before the source text can be: a line number of 11 characters and its
// space, a section of 4 digits and its space, an address of 8 digits, the code bytes and their
// gap (15 and 2), the cycles ("[", 11 characters, " ]  ") and a relocation digit and its space.
constexpr std::size_t STATEMENT_COLUMNS_LIMIT = 12 + 5 + 8 + 17 + 16 + 2;

// Source column offsets from the start P of the source part.
constexpr std::size_t OPERATION_COLUMN = 17;
constexpr std::size_t OPERAND_COLUMN = 28;
constexpr std::size_t COMMENT_OFFSET = 17;  // comment column after the operand column

// The statement's source text rebuilt in columns from its fields, from position p on. Each
// field is copied in the pass that finds its end.
void place_source_fields(Assembler& as, ListingLine& line, std::size_t p) {
    const StatementState& st = as.stmt;
    if (st.label_field[0] != '\0') line.place_text(p, st.label_field, SYMBOL_LENGTH);
    const std::size_t operation_length = line.place_text(p + OPERATION_COLUMN, st.opcode_field);
    const std::size_t operand_column = std::max(p + OPERAND_COLUMN, p + OPERATION_COLUMN + operation_length + 1);

    // How far the handler read into the operand field.
    const char* text = st.operand_text;
    auto cursor_at = reinterpret_cast<std::uintptr_t>(st.operand_cursor);
    auto text_at = reinterpret_cast<std::uintptr_t>(text);
    const std::size_t read = cursor_at > text_at ? static_cast<std::size_t>(cursor_at - text_at) : 0;

    if (as.macros.defining_macro || !as.cond.assembling) {
        line.place_text(operand_column, text);
    } else if (read == 0) {
        // Nothing was read as operand: the whole field is comment.
        line.place_text(operand_column + COMMENT_OFFSET, text);
    } else {
        // The part read, kept within the field, then the rest as comment.
        const std::size_t operand_length = line.place_text(operand_column, text, read);
        const char* rest = skip_line_blanks(text + operand_length);
        if (*rest != '\0')
            line.place_text(std::max(operand_column + COMMENT_OFFSET, operand_column + operand_length + 1), rest);
    }
    line.pad_to(operand_column + COMMENT_OFFSET);
}

}  // namespace

void listing_newline(Assembler& as) {
    as.listing.listing_stream->put('\n');
    count_line_end(as);
}

void count_line_end(Assembler& as) {
    check_page(as);
    ++as.listing.page_line;
}

void check_page(Assembler& as) {
    if (as.listing.page_line > as.listing.page_length) page_header(as);
}

void page_header(Assembler& as) {
    ListingState& lst = as.listing;
    as.stmt.suppress_listing = true;
    if (as.run.pass == 2 && lst.listing_on && as.opt.opt_listing) {
        OutputSink& out = *lst.listing_stream;
        if (lst.page_number > 1) out.put(FORM_FEED);

        // The heading text, padded with spaces; the page field is written over it so that
        // it ends one position before the listing width.
        constexpr std::size_t HEADING_CAPACITY = ListingLine::CAPACITY + 64;
        char heading[HEADING_CAPACITY];
        std::size_t length = 0;
        auto add = [&](std::string_view text) {
            std::size_t n = std::min(text.size(), sizeof heading - 1 - length);
            std::memcpy(heading + length, text.data(), n);
            length += n;
        };
        auto add_number = [&](int32_t v, int min_digits) {
            char digits[24];
            add(std::string_view(digits, format_decimal(digits, v, min_digits)));
        };
        add("Macro Cross Assembler ");
        add(as.backend->identity);
        add(" (");
        add_number(VERSION_MAJOR, 1);
        add(".");
        add_number(VERSION_MINOR, 1);
        add_number(VERSION_RELEASE, 1);
        add(") - ");
        add(as.run.date_text);
        std::size_t width = lst.listing_width < 0 ? 0 : static_cast<std::size_t>(lst.listing_width);
        std::size_t page_at = std::min(width > PAGE_FIELD_WIDTH ? width - PAGE_FIELD_WIDTH : 0, ListingLine::CAPACITY);
        if (page_at > length) std::memset(heading + length, ' ', page_at - length);
        length = page_at;
        add(" Page ");
        add_number(lst.page_number, 4);
        out.write(heading, length);
        out.put('\n');
        ++lst.page_number;

        out.put(' ');
        out.write(lst.title);
        out.write("\n ", 2);
        out.write(lst.subtitle);
        out.write("\n\n", 2);
    }
    lst.page_line = 9;
}

void list_statement(Assembler& as) {
    const StatementState& st = as.stmt;
    const EmitterState& emit = as.emit;
    if (as.input.stack.expanding_macro && !as.opt.opt_macro_expansion && !st.force_listing) return;
    check_page(as);

    const int code_count = std::clamp(emit.line_code_count, 0, LINE_CODE_SIZE);
    const bool shows_address = code_count > 0 || st.show_value;
    const bool relocatable = as.sections.relocatable_output;

    // The columns before the source text, written straight into the blank line: a gap is a step
    // of the position. Each column has a fixed width unless its number outgrows it.
    ListingLine line(*as.listing.listing_stream);
    line.start_with<STATEMENT_COLUMNS_LIMIT>([&](char* const start) {
        char* p = start;
        p += format_decimal(p, as.input.line_number, 5) + 1;
        if (shows_address) {
            if (relocatable)
                p += format_hex(p, st.line_section, 1) + 1;
            else
                p += 2;
            p += format_hex(p, static_cast<uint32_t>(st.line_address), 4);
        } else {
            p += 6;
        }

        const int listed_bytes = std::min(code_count, LISTED_CODE_BYTES);
        for (int i = 0; i < listed_bytes; ++i, p += 3) put_hex_byte(p + 1, emit.line_code[i]);
        p += 3 * (LISTED_CODE_BYTES - listed_bytes);
        // OPT relax: '<' after the code of an operand shorter than the two passes alone make it,
        // '>' after one longer.
        if (as.relax.changed_line == as.input.line_number && as.relax.changed_by != 0)
            *p = as.relax.changed_by < 0 ? '<' : '>';
        p += 2;

        if (as.opt.opt_cycles) {
            if (st.line_cycles != 0 && as.opt.cycle_totals) {
                // OPT ct: the running total, this instruction included, right-aligned in the
                // brackets of the column's seven characters (a longer number widens it).
                char digits[16];
                const std::size_t n = format_decimal(digits, as.opt.cycle_total, 0);
                const std::size_t pad = n < CYCLE_TOTAL_DIGITS ? CYCLE_TOTAL_DIGITS - n : 0;
                *p = '[';
                std::memcpy(p + 1 + pad, digits, n);
                p[1 + pad + n] = ']';
                p += 2 + pad + n;
            } else if (st.line_cycles != 0) {
                *p++ = '[';
                if (st.line_cycles >= 0 && st.line_cycles <= 9) ++p;
                p += format_decimal(p, st.line_cycles, 0);
                *(p + 1) = ']';
                p += 4;
            } else {
                p += 7;
            }
        }

        if (shows_address && relocatable)
            p += format_hex(p, as.eval.last_expr.flags & SECTION_MASK, 1) + 1;
        else
            p += 2;
        return static_cast<std::size_t>(p - start);
    });

    const char* source = as.input.source_line;
    if (source[0] == '*' || (source[0] == ';' && !as.opt.strict))
        line.append_text(source, STATEMENT_BUFFER_SIZE + 1);
    else if (!is_line_end(source[0]))
        place_source_fields(as, line, line.length());

    // -g: the bytes after the fifth, four to a continuation line under the code column.
    // Bytes 5 to 7 open the first continuation line, so the cut at the listing width
    // never hides a code byte.
    if (as.opt.opt_expanded_constants) {
        for (int i = LISTED_CODE_BYTES; i < code_count; ++i) {
            if (i == LISTED_CODE_BYTES || i % CONTINUATION_BYTES == 0) {
                line.write_line(as);
                line.spaces(CONTINUATION_INDENT);
            }
            line.byte(emit.line_code[i]);
        }
    }
    line.write_line(as);
}

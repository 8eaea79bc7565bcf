// Source input: lines from macro expansion queues and (included) files, and the statement
// loop of one pass over one command-line file.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "asmcore/driver/assembler.h"

namespace {

// Which bytes of a block need more than a copy: tabs (become spaces), CR or control-Z
// (dropped) and NUL (reported). Looked at once per block rather than once per line.
void classify_block(SourceFile& f) {
    const char* b = f.buffer.get();
    f.block_has_tab = std::memchr(b, '\t', f.len) != nullptr;
    f.block_drops_bytes = std::memchr(b, '\r', f.len) != nullptr || std::memchr(b, 26, f.len) != nullptr;
    f.block_has_nul = std::memchr(b, '\0', f.len) != nullptr;
}

// Copies one file line into the statement buffer: tab becomes a space, CR and control-Z are
// dropped, the line feed ends the line. Characters past the buffer are dropped and noted, a
// NUL character is noted; a line that goes on past PHYSICAL_LINE_LIMIT (an endless stream
// such as a device) and a failing read end the run.
int read_file_line(Assembler& as, SourceFile& f) {
    InputState& in = as.input;
    std::size_t n = 0;
    std::size_t physical = 0;  // characters of the line met so far
    bool ended_by_line_feed = false;
    if (!f.buffer) f.buffer = std::make_unique<char[]>(SOURCE_BLOCK_SIZE);
    for (;;) {
        if (f.pos == f.len) {
            if (f.at_end || !f.file) break;
            f.len = f.file->read(f.buffer.get(), SOURCE_BLOCK_SIZE);
            f.pos = 0;
            if (f.len == 0) {
                if (f.file->failed()) fatal_error(as, msg::source_read_error, file_reason(f.name, errno));
                f.at_end = true;
                break;
            }
            classify_block(f);
        }
        const char* start = f.buffer.get() + f.pos;
        const char* end = f.buffer.get() + f.len;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(end - start)));
        const char* stop = lf ? lf : end;
        std::size_t length = static_cast<std::size_t>(stop - start);
        physical += length;
        if (physical > PHYSICAL_LINE_LIMIT) fatal_error(as, msg::line_endless);
        if (!f.block_drops_bytes) {
            // Every byte is kept, so the line is a copy; tabs are then turned into spaces.
            std::size_t room = STATEMENT_BUFFER_SIZE - n;
            std::size_t take = length < room ? length : room;
            char* to = in.source_line + n;
            std::memcpy(to, start, take);
            if (f.block_has_nul && std::memchr(to, '\0', take)) in.line_has_nul = true;
            if (f.block_has_tab)
                for (char* t = to; (t = static_cast<char*>(std::memchr(t, '\t', take - static_cast<std::size_t>(t - to))));)
                    *t++ = ' ';
            n += take;
            if (take < length) in.line_was_cut = true;
        } else {
            for (const char* p = start; p < stop; ++p) {
                char c = *p;
                if (c == '\r' || c == 26) continue;
                if (c == '\t') c = ' ';
                if (n < STATEMENT_BUFFER_SIZE) {
                    if (c == '\0') in.line_has_nul = true;
                    in.source_line[n++] = c;
                } else {
                    in.line_was_cut = true;
                }
            }
        }
        f.pos = static_cast<std::size_t>(stop - f.buffer.get());
        if (lf) {
            ++f.pos;
            ended_by_line_feed = true;
            break;
        }
    }
    in.source_line[n] = '\0';
    in.source_length = n;
    int count = static_cast<int>(n) + (ended_by_line_feed ? 1 : 0);
    if (count) ++f.file_line;
    return count;
}

// A cut line is an error when the cut fell inside the fields the statement used (its operand
// was read up to the cut: an FCB list lost values), a warning when only comment text was lost.
void report_cut_line(Assembler& as, bool assembled) {
    StatementState& st = as.stmt;
    st.fault_column = static_cast<int>(STATEMENT_BUFFER_SIZE) + 1;  // the first character dropped
    bool comment_kept = !is_line_end(*skip_blanks(st.operand_cursor));
    if (assembled && !comment_kept)
        report_error(as, msg::line_too_long);
    else
        report_warning(as, msg::line_too_long);
}

}  // namespace

std::unique_ptr<InputFile> open_source_file(Assembler& as, const std::string& name) {
    std::map<std::string, std::string>& held = as.input.held_sources;
    if (auto it = held.find(name); it != held.end()) return std::make_unique<TextInput>(it->second);
    std::unique_ptr<InputFile> file = as.env.files->open_read(name);
    if (!file || file->rereadable()) return file;
    std::string text;
    char block[SOURCE_BLOCK_SIZE];
    for (std::size_t n; (n = file->read(block, sizeof block)) > 0;) {
        if (text.size() + n > HELD_SOURCE_LIMIT) fatal_error(as, msg::held_source_too_large);
        text.append(block, n);
    }
    if (file->failed()) fatal_error(as, msg::source_read_error);
    return std::make_unique<TextInput>(held.emplace(name, std::move(text)).first->second);
}

int read_source_line(Assembler& as) {
    InputState& in = as.input;
    SourceStack& st = in.stack;
    in.source_line[0] = '\0';
    in.source_length = 0;
    in.line_was_cut = false;
    in.line_has_nul = false;
    in.line_from_macro = false;
    while (st.expanding_macro) {
        ExpansionLevel& level = st.macro_levels[st.macro_depth];
        if (level.has_line()) {
            in.line_level = st.macro_depth;
            std::string_view line = level.take_line();
            std::size_t n = std::min(line.size(), MACRO_LINE_CUT);
            std::memcpy(in.source_line, line.data(), n);
            in.source_line[n] = '\0';
            in.source_length = n;
            in.line_from_macro = true;
            return 1;
        }
        level.clear();
        as.symbols.local_scope = level.outer_local_scope;
        // A definition begun in this expansion ends with it.
        if (as.macros.defining_macro && as.macros.definition_level == st.macro_depth) {
            as.macros.defining_macro = false;
            as.macros.capture_target = nullptr;
        }
        if (--st.macro_depth == 0) st.expanding_macro = false;
        if (as.symbols.narg_symbol) as.symbols.narg_symbol->value = st.macro_levels[st.macro_depth].saved_narg;
    }
    return read_file_line(as, st.input_levels[st.input_top]);
}

bool enter_include_level(Assembler& as, const std::string& name, std::unique_ptr<InputFile> file) {
    SourceStack& st = as.input.stack;
    if (st.input_top + 1 >= FILE_LEVELS) return false;
    if (as.env.observer && as.run.pass == 2) as.env.observer->include_entered(as, name);
    SourceFile& level = st.input_levels[++st.input_top];
    level.name = name;
    level.file = std::move(file);
    level.pos = level.len = 0;
    level.at_end = false;
    level.file_id = note_file_read(as, name);
    level.file_line = 0;
    st.include_active = true;
    return true;
}

void close_include_levels(Assembler& as) {
    SourceStack& st = as.input.stack;
    while (st.input_top > 0) st.input_levels[st.input_top--].file.reset();
    st.include_active = false;
}

void assemble_file(Assembler& as) {
    InputState& in = as.input;
    SourceStack& st = in.stack;
    StatementState& stmt = as.stmt;
    while (!in.end_seen) {
        if (read_source_line(as) == 0) {
            if (in.end_seen || !st.include_active) break;
            st.input_levels[st.input_top--].file.reset();
            if (st.input_top == 0) st.include_active = false;
            continue;
        }
        ++in.line_number;
        stmt.force_listing = false;
        stmt.fault_column = 1;
        stmt.show_value = false;
        stmt.suppress_listing = false;
        stmt.line_section = as.sections.current_section;
        as.eval.last_expr.symbol = nullptr;
        if (in.line_has_nul) {
            stmt.fault_column = static_cast<int>(std::strlen(in.source_line)) + 1;  // where the NUL stands
            report_error(as, msg::nul_in_line);
            stmt.fault_column = 1;
        }

        const bool capturing = as.macros.defining_macro;
        const bool statement = split_fields(as);
        if (statement || capturing) dispatch_statement(as);
        if (in.line_was_cut) report_cut_line(as, statement && !capturing && as.cond.assembling);

        if (as.emit.location_counter > as.eval.address_limit) {
            as.emit.location_counter -= as.eval.address_limit;
            if (as.emit.line_code_count > 0) report_error(as, msg::program_counter_exceeded);
        }
        if (as.run.pass == 2 &&
            (stmt.force_listing || (as.opt.opt_listing && !stmt.suppress_listing && as.listing.listing_on)))
            list_statement(as);
        if (as.env.observer && as.run.pass == 2) as.env.observer->statement(as, statement, capturing);
        as.emit.line_code_count = 0;
        stmt.line_cycles = 0;
    }
    flush_code_record(as);
}

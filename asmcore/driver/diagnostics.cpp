// Errors and warnings (shown in pass 2 only, chained by line number), their tool-readable
// form on standard error, and fatal errors.
#include "asmcore/driver/assembler.h"

namespace {

bool listing_active(const Assembler& as) { return as.opt.opt_listing && as.listing.listing_on; }

const std::string& file_name_of(const Assembler& as, const SourcePosition& pos) {
    if (pos.file_id >= 0 && static_cast<std::size_t>(pos.file_id) < as.run.files_read.size())
        return as.run.files_read[static_cast<std::size_t>(pos.file_id)];
    return as.input.stack.input_levels[as.input.stack.input_top].name;
}

// FILE:LINE:COLUMN: KIND: TEXT, the line within the file that holds it; a line of a macro
// expansion is placed at the outermost call, with a note that names the macro.
void write_tool_line(Assembler& as, const SourcePosition& pos, const char* kind, const char* message,
                     std::string_view symbol) {
    OutputSink& err = *as.env.standard_error;
    err.print("%s:%d:%d: %s: %s", file_name_of(as, pos).c_str(), pos.file_line, pos.column > 0 ? pos.column : 1,
              kind, message);
    if (!symbol.empty()) err.print(": %.*s", static_cast<int>(symbol.size()), symbol.data());
    err.put('\n');
    if (!pos.macro) return;
    auto it = as.run.macro_definitions.find(pos.macro);
    if (it != as.run.macro_definitions.end())
        err.print("%s:%d:1: note: in expansion of macro '%s' defined here\n",
                  file_name_of(as, it->second).c_str(), it->second.file_line, pos.macro->name);
    else
        err.print("%s:%d:1: note: in expansion of macro '%s'\n", file_name_of(as, pos).c_str(), pos.file_line,
                  pos.macro->name);
}

// The common path of errors and warnings. The listing line gives the run's line number; the
// tool line the position within the file.
void report(Assembler& as, bool error, const char* message, std::string_view symbol) {
    if (as.run.pass != 2) return;
    DiagnosticState& d = as.diag;
    if (d.counting_only) {
        ++d.counted;
        return;
    }
    const SourcePosition pos = statement_position(as);
    if (as.env.observer) as.env.observer->message(as, pos, error, message, symbol);
    const bool with_file_name = error ? !listing_active(as) : !(as.opt.opt_bare_warnings && listing_active(as));
    OutputSink& out = *as.listing.listing_stream;
    if (with_file_name) {
        // The innermost file level, as written; a message placed elsewhere names its own file.
        const std::string& name = d.position_override ? file_name_of(as, pos)
                                                      : as.input.stack.input_levels[as.input.stack.input_top].name;
        out.print("[%-14s] ", name.c_str());
    }
    out.print("***** %05d ", pos.line_number);
    if (error)
        out.print("(%05d) ERROR  - ", d.last_error_line);
    else
        out.print("(%05d) Warning - ", d.last_warning_line);
    out.write(message);
    listing_newline(as);
    as.stmt.force_listing = true;
    if (error) {
        d.last_error_line = pos.line_number;
        ++d.error_count;
    } else {
        d.last_warning_line = pos.line_number;
        ++d.warning_count;
    }
    if (as.opt.gnu_diagnostics) write_tool_line(as, pos, error ? "error" : "warning", message, symbol);
}

}  // namespace

SourcePosition statement_position(const Assembler& as) {
    if (as.diag.position_override) return *as.diag.position_override;
    const InputState& in = as.input;
    if (in.line_from_macro && in.macro_call.macro) {
        SourcePosition pos = in.macro_call;
        pos.line_number = in.line_number;
        return pos;
    }
    const SourceFile& level = in.stack.input_levels[in.stack.input_top];
    return SourcePosition{in.line_number, level.file_id, level.file_line, as.stmt.fault_column, nullptr};
}

void note_fault_at(Assembler& as, const char* p) {
    StatementState& st = as.stmt;
    // p may point into another text than the operand field (the command line's OPT keywords).
    const auto at = reinterpret_cast<std::uintptr_t>(p), field = reinterpret_cast<std::uintptr_t>(st.operand_text);
    if (st.operand_column > 0 && at >= field && at - field <= STATEMENT_BUFFER_SIZE)
        st.fault_column = st.operand_column + static_cast<int>(at - field);
}

void report_error(Assembler& as, const char* message, std::string_view symbol) { report(as, true, message, symbol); }

void report_warning(Assembler& as, const char* message, std::string_view symbol) {
    report(as, false, message, symbol);
}

void fatal_error(Assembler& as, const char* message) {
    as.env.standard_output->write(message);
    as.listing.listing_stream = as.env.standard_output;
    as.emit.object_file.reset();
    as.listing.listing_file.reset();
    throw FatalError{message};
}

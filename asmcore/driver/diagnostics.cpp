// Errors and warnings (shown in pass 2 only, chained by line number), their editor form on
// standard error and for an observer of the run (one message per cause, follow-on messages as
// notes), and fatal errors.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "asmcore/driver/assembler.h"

namespace {

constexpr std::size_t DETAIL_BUFFER_SIZE = 256;
constexpr std::size_t UNDEFINED_NAMES_SHOWN = 8;  // names listed in the missing-INCLUDE note

// Catalogue texts compared by content: a constant's address need not be the same in every
// translation unit.
bool same_text(const char* a, const char* b) { return a == b || (a[0] == b[0] && std::strcmp(a, b) == 0); }
bool same_text(const std::string& a, const char* b) { return a == b; }

bool listing_active(const Assembler& as) { return as.opt.opt_listing && as.listing.listing_on; }

const char* severity_word(Severity s) {
    switch (s) {
    case Severity::error: return "error";
    case Severity::warning: return "warning";
    case Severity::fatal: return "fatal error";
    }
    return "error";
}

// FILE:LINE:COLUMN: (PROGRAM: for the command line), as editors and CI annotations read it.
void write_place(const Assembler& as, OutputSink& err, const SourcePosition& place) {
    if (place.file_id < 0) {
        err.print("%s: ", as.run.program_name.c_str());
        return;
    }
    err.print("%s:%d:%d: ", place_file_name(as, place).c_str(), place.file_line, place.column > 0 ? place.column : 1);
}

void write_editor_lines(const Assembler& as, const Diagnostic& m) {
    OutputSink& err = *as.env.standard_error;
    write_place(as, err, m.place);
    err.print("%s: %s", severity_word(m.severity), m.text.c_str());
    if (!m.detail.empty()) err.print(": %s", m.detail.c_str());
    err.put('\n');
    for (const DiagnosticNote& note : m.notes) {
        write_place(as, err, note.place);
        err.print("note: %s\n", note.text.c_str());
    }
}

void deliver(Assembler& as, const Diagnostic& m) {
    if (as.env.observer) as.env.observer->message(as, m);
    if (editor_form_on_standard_error(as) || (m.severity == Severity::fatal &&
                                              as.opt.diagnostics_form != DiagnosticsForm::classic))
        write_editor_lines(as, m);
}

// The macro calls an expanded line came from, innermost first.
void add_expansion_notes(const Assembler& as, Diagnostic& m) {
    if (as.diag.position_override || !as.input.line_from_macro) return;
    const SourceStack& stack = as.input.stack;
    char text[DETAIL_BUFFER_SIZE];
    for (int k = as.input.line_level; k >= 1; --k) {
        const ExpansionLevel& level = stack.macro_levels[static_cast<std::size_t>(k)];
        if (!level.macro) continue;
        const SourcePosition& call = level.call;
        std::snprintf(text, sizeof text, msg::note_in_expansion, level.macro->name,
                      place_file_name(as, call).c_str(), call.file_line);
        m.notes.push_back(DiagnosticNote{call, text});
    }
}

// An undefined NAME where a label "NAME:" exists: the colon was kept in the label's name (as
// OPT strict reads it), so the message says what was probably meant.
void add_colon_hint(Assembler& as, Diagnostic& m) {
    if (m.detail.empty() || m.detail.size() >= SYMBOL_LENGTH) return;
    char with_colon[SYMBOL_LENGTH + 1];
    std::memcpy(with_colon, m.detail.data(), m.detail.size());
    with_colon[m.detail.size()] = ':';
    const SymbolEntry* sym = find_symbol(as, std::string_view(with_colon, m.detail.size() + 1));
    if (!sym || !(sym->flags & SYM_DEFINED)) return;
    char text[DETAIL_BUFFER_SIZE];
    const int n = static_cast<int>(m.detail.size());
    std::snprintf(text, sizeof text, msg::detail_colon_label, n, m.detail.data(), n, m.detail.data());
    m.detail = text;
}

std::string note_text(const Diagnostic& m) {
    std::string text = m.text;
    if (!m.detail.empty()) {
        text += ": ";
        text += m.detail;
    }
    return text;
}

// Whether `later`, reported by the same statement as `first`, follows from it: a statement
// whose symbol is undefined or defined twice has no good value or place, and a Phasing Error
// after any error of its statement only says again that the label went wrong.
bool follows_from(const Diagnostic& first, const Diagnostic& later) {
    if (first.severity != Severity::error) return false;
    if (same_text(later.text, msg::phasing_error)) return true;
    return same_text(first.text, msg::symbol_undefined_pass2) || same_text(first.text, msg::symbol_redefined) ||
           same_text(first.text, msg::illegal_symbol_name);
}

void emit_pending(Assembler& as) {
    DiagnosticState& d = as.diag;
    if (!d.pending) return;
    d.pending = false;
    deliver(as, d.pending_message);
    d.pending_message.notes.clear();
}

// The note of the first missing INCLUDE: the names no line of pass 1 defined, whose
// "Symbol Undefined" messages the editor form leaves out.
void add_undefined_summary(Assembler& as, Diagnostic& m) {
    int count = 0;
    std::string names;
    for (const SymbolEntry* sym : symbols_in_order(as)) {
        if (sym->flags & (SYM_DEFINED | SYM_RESERVED | SYM_MACRO)) continue;
        if (++count <= static_cast<int>(UNDEFINED_NAMES_SHOWN)) {
            names += ' ';
            names.append(sym->name, sym->name_length);
        } else if (count == static_cast<int>(UNDEFINED_NAMES_SHOWN) + 1) {
            names += " ...";
        }
    }
    if (count == 0) return;
    char head[DETAIL_BUFFER_SIZE];
    std::snprintf(head, sizeof head, count == 1 ? msg::note_missing_include_one : msg::note_missing_include_many,
                  count);
    m.notes.push_back(DiagnosticNote{m.place, head + names});
}

// One editor-form message of the statement at m.place.line_number.
void accept(Assembler& as, Diagnostic&& m) {
    DiagnosticState& d = as.diag;
    const int32_t statement = m.place.line_number;
    if (d.pending_line == statement && statement != 0) {
        if (d.swallowed_cause) {
            Diagnostic cause;
            cause.text = d.swallowed_cause;
            if (follows_from(cause, m)) return;
        }
        if (d.pending && follows_from(d.pending_message, m)) {
            d.pending_message.notes.push_back(DiagnosticNote{m.place, note_text(m)});
            return;
        }
    }
    emit_pending(as);
    d.pending_line = statement;
    d.swallowed_cause = nullptr;
    if (same_text(m.text, msg::symbol_undefined_pass2) && d.include_missing) {
        // Summed up in the note of the missing INCLUDE, with the follow-ons of its statement.
        d.swallowed_cause = msg::symbol_undefined_pass2;
        return;
    }
    if (same_text(m.text, msg::file_not_found) && d.include_missing && !d.include_summary_given) {
        d.include_summary_given = true;
        add_undefined_summary(as, m);
    }
    d.pending_message = std::move(m);
    d.pending = true;
}

void classic_line(Assembler& as, bool error, const char* message, const SourcePosition& pos) {
    DiagnosticState& d = as.diag;
    const bool with_file_name = error ? !listing_active(as) : !(as.opt.opt_bare_warnings && listing_active(as));
    OutputSink& out = *as.listing.listing_stream;
    if (with_file_name) {
        // The innermost file level, as written; a message placed elsewhere names its own file.
        const std::string& name = d.position_override ? place_file_name(as, pos)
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
}

// The common path of errors and warnings. The classic line gives the run's line number; the
// editor form the position within the file. A detail is given as text, or as a format and
// its values, formatted only here.
void report(Assembler& as, bool error, const char* message, std::string_view detail, const char* format,
            va_list* values) {
    DiagnosticState& d = as.diag;
    if (as.run.pass != 2) return;
    if (d.counting_only) {
        ++d.counted;
        return;
    }
    const SourcePosition pos = statement_position(as);
    // With --diagnostics=gnu the editor form replaces the classic lines on standard output.
    const bool classic = !(as.opt.diagnostics_form == DiagnosticsForm::gnu &&
                           as.listing.listing_stream == as.env.standard_output);
    if (classic) classic_line(as, error, message, pos);
    if (error) {
        d.last_error_line = pos.line_number;
        ++d.error_count;
    } else {
        d.last_warning_line = pos.line_number;
        ++d.warning_count;
    }
    if (d.hide_editor_form || (!editor_form_on_standard_error(as) && !as.env.observer)) return;
    Diagnostic m;
    m.severity = error ? Severity::error : Severity::warning;
    m.text = message;
    if (format) {
        char text[DETAIL_BUFFER_SIZE];
        std::vsnprintf(text, sizeof text, format, *values);
        m.detail = text;
    } else {
        m.detail.assign(detail.data(), detail.size());
    }
    if (same_text(message, msg::symbol_undefined_pass2)) add_colon_hint(as, m);
    m.place = pos;
    add_expansion_notes(as, m);
    accept(as, std::move(m));
}

}  // namespace

const std::string& place_file_name(const Assembler& as, const SourcePosition& place) {
    static const std::string none;
    if (place.file_id >= 0 && static_cast<std::size_t>(place.file_id) < as.run.files_read.size())
        return as.run.files_read[static_cast<std::size_t>(place.file_id)];
    return none;
}

bool editor_form_on_standard_error(const Assembler& as) {
    switch (as.opt.diagnostics_form) {
    case DiagnosticsForm::gnu: return true;
    case DiagnosticsForm::classic: return false;
    case DiagnosticsForm::automatic: return as.opt.opt_listing;
    }
    return false;
}

SourcePosition statement_position(const Assembler& as) {
    if (as.diag.position_override) return *as.diag.position_override;
    const InputState& in = as.input;
    if (in.line_from_macro) {
        const ExpansionLevel& level = in.stack.macro_levels[static_cast<std::size_t>(in.line_level)];
        const BodyPlace body = level.place_of_last_line();
        return SourcePosition{in.line_number, body.file_id, body.file_line, as.stmt.fault_column, level.macro};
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

void report_error(Assembler& as, const char* message, std::string_view detail) {
    report(as, true, message, detail, nullptr, nullptr);
}

void report_warning(Assembler& as, const char* message, std::string_view detail) {
    report(as, false, message, detail, nullptr, nullptr);
}

void report_error_detail(Assembler& as, const char* message, const char* format, ...) {
    va_list values;
    va_start(values, format);
    report(as, true, message, {}, format, &values);
    va_end(values);
}

void report_warning_detail(Assembler& as, const char* message, const char* format, ...) {
    va_list values;
    va_start(values, format);
    report(as, false, message, {}, format, &values);
    va_end(values);
}

void report_redefinition(Assembler& as, const SymbolEntry& symbol, std::string_view name) {
    DiagnosticState& d = as.diag;
    if (as.run.pass == 2 && (symbol.flags & SYM_MULTIPLY_DEFINED) && !d.first_definitions.count(&symbol)) {
        // The classic line as always; in the editor form the second definition carries it,
        // with a note that points here.
        d.hide_editor_form = true;
        report_error(as, msg::symbol_redefined, name);
        d.hide_editor_form = false;
        if (as.run.pass != 2 || d.counting_only) return;
        const SourcePosition place = statement_position(as);
        d.first_definitions[&symbol] = place;
        emit_pending(as);
        d.pending_line = place.line_number;
        d.swallowed_cause = msg::symbol_redefined;
        return;
    }
    report_error(as, msg::symbol_redefined, name);
    auto first = d.first_definitions.find(&symbol);
    if (first != d.first_definitions.end() && d.pending && same_text(d.pending_message.text, msg::symbol_redefined))
        d.pending_message.notes.push_back(DiagnosticNote{first->second, msg::note_first_defined});
}

void flush_diagnostics(Assembler& as) {
    DiagnosticState& d = as.diag;
    emit_pending(as);
    d.pending_line = 0;
    d.swallowed_cause = nullptr;
}

void fatal_error(Assembler& as, const char* message, std::string_view detail, bool at_statement) {
    flush_diagnostics(as);
    // The classic fatal message goes to standard output, which --diagnostics=gnu keeps free of
    // message lines.
    if (as.opt.diagnostics_form != DiagnosticsForm::gnu) as.env.standard_output->write(message);
    Diagnostic m;
    m.severity = Severity::fatal;
    m.text = message;
    m.detail.assign(detail.data(), detail.size());
    if (at_statement && as.input.line_number > 0) {
        m.place = statement_position(as);
        add_expansion_notes(as, m);
    }
    deliver(as, m);
    as.listing.listing_stream = as.env.standard_output;
    as.emit.object_file.reset();
    as.listing.listing_file.reset();
    throw FatalError{message};
}

std::string file_reason(const std::string& path, int reason) {
    std::string text = path;
    if (reason != 0) {
        text += ": ";
        text += std::strerror(reason);
    }
    return text;
}

void fatal_file_error(Assembler& as, const char* message, const std::string& path, int reason) {
    fatal_error(as, message, file_reason(path, reason), false);
}

void report_unreadable_source(Assembler& as, const std::string& name, int reason) {
    if (as.run.pass != 2) return;
    ++as.diag.error_count;
    if (!editor_form_on_standard_error(as) && !as.env.observer) return;
    Diagnostic m;
    m.text = msg::cant_open_source;
    m.detail = file_reason(name, reason);
    emit_pending(as);
    deliver(as, m);
}

namespace {

// The -D definition of a symbol, outside the definitions' own SET lines; null for any other.
const CommandLineSymbol* command_line_definition(const Assembler& as, const SymbolEntry* symbol) {
    if (as.run.applying_definitions || !symbol) return nullptr;
    for (const CommandLineSymbol& c : as.run.command_line_symbols)
        if (c.symbol == symbol) return &c;
    return nullptr;
}

}  // namespace

bool is_command_line_name(const Assembler& as, const SymbolEntry* symbol) {
    return command_line_definition(as, symbol) != nullptr;
}

bool refuse_command_line_name(Assembler& as, const SymbolEntry* symbol) {
    const CommandLineSymbol* c = command_line_definition(as, symbol);
    if (!c) return false;
    std::string_view name(symbol->name, symbol->name_length);
    report_error(as, msg::defined_on_command_line, name);
    DiagnosticState& d = as.diag;
    if (d.pending && same_text(d.pending_message.text, msg::defined_on_command_line)) {
        char text[DETAIL_BUFFER_SIZE];
        std::snprintf(text, sizeof text, msg::note_command_line_definition, std::string(name).c_str(),
                      c->definition->c_str());
        d.pending_message.notes.push_back(DiagnosticNote{SourcePosition{}, text});
    }
    return true;
}

void report_missing_include(Assembler& as, const std::string& name, int reason) {
    // Known from pass 1 on, before the undefined symbols it causes are reported.
    as.diag.include_missing = true;
    report_error(as, msg::file_not_found, file_reason(name, reason));
}

// Two-pass statement runner for the directive tests.
#include "tests/support/line_runner.h"

#include <cstdio>

namespace {

// Splits a source text into views and sends its lines through the dispatcher twice on one
// assembler, preparing the per-line state before each statement. Pass 1 keeps no results, but what
// it leaves in the assembler is what pass 2 builds on. Between the passes the section and the pass
// state are set back, then pass 2 stores one result per line. The views point into the caller's
// text, which must live until the run ends.
std::vector<std::string_view> split_lines(std::string_view source) {
    std::vector<std::string_view> lines;
    while (!source.empty()) {
        std::size_t nl = source.find('\n');
        lines.push_back(source.substr(0, nl));
        if (nl == std::string_view::npos) break;
        source.remove_prefix(nl + 1);
    }
    return lines;
}

void run_pass(TestAssembler& t, const std::vector<std::string_view>& lines, int pass,
              std::vector<LineResult>* results) {
    Assembler& as = t.as();
    as.run.pass = pass;
    as.input.end_seen = false;
    as.input.line_number = 0;
    for (std::string_view line : lines) {
        // The test comes before the line is counted, so the END line itself still gets a result
        // and the lines after it get none.
        if (as.input.end_seen) break;
        std::size_t before = t.out().size();
        ++as.input.line_number;
        as.stmt.show_value = false;
        as.stmt.force_listing = false;
        as.stmt.suppress_listing = false;
        as.stmt.line_section = as.sections.current_section;
        as.eval.last_expr.symbol = nullptr;
        if (t.set_line(line) || as.macros.defining_macro) dispatch_statement(as);
        // A counter equal to the limit is left alone. With a limit of 0x10000, 0x10002 becomes 2,
        // and the error is given only if this line produced code.
        if (as.emit.location_counter > as.eval.address_limit) {
            as.emit.location_counter -= as.eval.address_limit;
            if (as.emit.line_code_count > 0) report_error(as, msg::program_counter_exceeded);
        }
        if (results) {
            LineResult r;
            r.text = line;
            r.line_address = as.stmt.line_address;
            r.line_section = as.stmt.line_section;
            r.show_value = as.stmt.show_value;
            r.bytes.assign(as.emit.line_code.begin(), as.emit.line_code.begin() + as.emit.line_code_count);
            r.messages = t.out().substr(before);
            results->push_back(std::move(r));
        }
        // Cleared after the result is taken, because the byte count and cycles belong to the line
        // just recorded.
        as.emit.line_code_count = 0;
        as.stmt.line_cycles = 0;
    }
    flush_code_record(as);
}

}  // namespace

std::vector<LineResult> assemble_lines(TestAssembler& t, std::string_view source) {
    std::vector<std::string_view> lines = split_lines(source);
    Assembler& as = t.as();
    run_pass(t, lines, 1, nullptr);
    select_section(as, 0, nullptr);
    as.run.pass = 2;
    reset_for_pass(as);
    // What opening the output files does to the sections: pass 2 counts them from 0 again.
    as.sections.section_counters.fill(0);
    std::vector<LineResult> results;
    run_pass(t, lines, 2, &results);
    select_section(as, 0, nullptr);
    return results;
}


// Test support: one instruction statement through the dispatcher, with its results collected.
#include "tests/support/statement_runner.h"

#include <cstdio>

#include "tests/support/harness.h"

namespace {

// Assembles one statement on a new assembler and gathers the result from its state and its printed
// output. The messages are found by their markers, each running to the end of its line, and the
// search resumes after the marker so that several are collected in order.
void collect(const std::string& out, std::string_view marker, std::vector<std::string>& into) {
    for (std::size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at)) {
        at += marker.size();
        std::size_t end = out.find('\n', at);
        into.push_back(out.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
}

}  // namespace

StatementResult assemble_statement(const Backend& backend, std::string_view statement, int pass,
                                   int32_t address, const std::function<void(Assembler&)>& setup) {
    TestAssembler t(backend, pass);
    t->opt.opt_cycles = true;
    if (setup) setup(t.as());
    // Set after the setup function has run, so nothing done there can move the start address.
    t->emit.location_counter = address;
    // The leading space leaves the label field empty.
    std::string line(1, ' ');
    line.append(statement);
    t.set_line(line);
    dispatch_statement(t.as());
    StatementResult r;
    r.bytes.assign(t->emit.line_code.begin(), t->emit.line_code.begin() + t->emit.line_code_count);
    // Taken from the counter rather than from the number of bytes, so it does not depend on code
    // being stored.
    r.length = t->emit.location_counter - address;
    r.cycles = t->stmt.line_cycles;
    const std::string out = t.out();
    collect(out, "ERROR  - ", r.errors);
    collect(out, "Warning - ", r.warnings);
    return r;
}


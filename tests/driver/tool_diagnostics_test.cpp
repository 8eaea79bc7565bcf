// The editor form: errors and warnings as FILE:LINE:COLUMN: lines on standard error (with
// --diagnostics=gnu, or beside a listing file), placed in the file that holds the line (an
// included file's own line, a macro body's line with a note per call), parsed by the problem
// matchers of editors; the listing stays as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"

namespace {

// The lines of standard error that are not the banner.
std::vector<std::string> tool_lines(const std::string& err) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = err.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = err.substr(start, end - start);
        if (line.find(": error: ") != std::string::npos || line.find(": warning: ") != std::string::npos ||
            line.find(": note: ") != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

const std::map<std::string, std::string> program = {
    {"src/mon.asm",
     "* monitor\n"                  // 1
     "PUTC MACRO\n"                 // 2
     " LDA #\\0\n"                  // 3
     " BOGUS\n"                     // 4
     " ENDM\n"                      // 5
     " INCLUDE defs.asm\n"          // 6  (found beside mon.asm)
     "START LDA #1\n"               // 7
     " PUTC 65\n"                   // 8
     " LDA  NOWHERE\n"              // 9
     "START NOP\n"                  // 10
     "NOBODY MACRO\n"               // 11
     " ENDM\n"                      // 12
     " NOBODY\n"},                  // 13
    {"src/defs.asm", "* definitions\n FCB 1\n LDX  FOO+1\n"},
};

TEST(ToolDiagnostics, LinesNameTheFileItsLineTheColumnAndTheSymbol) {
    RunResult r = run_assembler_in_memory(m6809_backend, {"--diagnostics=gnu", "src/mon.asm"}, program);
    const std::vector<std::string> expected = {
        "src/defs.asm:3:7: error: Symbol Undefined on pass 2: FOO",
        // The body line of the macro, with the call it came from.
        "src/mon.asm:4:2: error: Unrecognized Mnemonic: BOGUS",
        "src/mon.asm:8:2: note: in expansion of macro 'PUTC' called from src/mon.asm:8",
        "src/mon.asm:9:7: error: Symbol Undefined on pass 2: NOWHERE",
        // One message for the name defined twice, at the second definition; its Phasing Error
        // (START keeps line 7's value) is a note of it.
        "src/mon.asm:10:1: error: Symbol Redefined: START",
        "src/mon.asm:7:1: note: first defined here",
        "src/mon.asm:10:1: note: Phasing Error: START",
        "src/mon.asm:13:2: warning: Macro contains no BODY",
    };
    EXPECT_EQ(tool_lines(r.err), expected) << r.err;
    EXPECT_EQ(r.status, 6);
    // The classic lines keep the run's line numbers (10 lines before the call's expansion).
    RunResult classic = run_assembler_in_memory(m6809_backend, {"src/mon.asm"}, program);
    EXPECT_NE(classic.out.find("[src/defs.asm  ] ***** 00009 (00000) ERROR  - Symbol Undefined on pass 2"),
              std::string::npos)
        << classic.out;
    EXPECT_EQ(classic.status, 6);
}

// Messages of macro bodies nested two deep: the body line, then one note per call, innermost
// first; a body line in an included file names that file.
TEST(ToolDiagnostics, NestedExpansionsNameEveryCall) {
    const std::map<std::string, std::string> files = {
        {"m.asm", " INCLUDE lib.inc\nOUTER MACRO\n NOP\n INNER \\0\n ENDM\n OUTER 300\n"},
        {"lib.inc", "INNER MACRO\n LDA #\\0\n ENDM\n"},
    };
    RunResult r = run_assembler_in_memory(m6809_backend, {"--diagnostics=gnu", "m.asm"}, files);
    const std::vector<std::string> expected = {
        "lib.inc:2:7: warning: Value Truncated: 300 (-256..255 or $FF00..$FFFF)",
        "m.asm:4:2: note: in expansion of macro 'INNER' called from m.asm:4",
        "m.asm:6:2: note: in expansion of macro 'OUTER' called from m.asm:6",
    };
    EXPECT_EQ(tool_lines(r.err), expected) << r.err;
}

TEST(ToolDiagnostics, PhasingErrorNamesTheLabel) {
    // A macro defined after its first call: pass 1 does not know it, so the label after the
    // call moves between the passes.
    RunResult r = run_assembler_in_memory(m6809_backend, {"--diagnostics=gnu", "p.asm"},
                                          {{"p.asm", " M1\nHERE NOP\nM1 MACRO\n NOP\n ENDM\n"}});
    EXPECT_NE(r.err.find("p.asm:2:1: error: Phasing Error: HERE\n"), std::string::npos) << r.err;
}

// The listing file is the same bytes in every form. Beside a listing file the editor form goes
// to standard error by default; --diagnostics=classic keeps it off. On the console
// --diagnostics=gnu replaces the classic message lines (and the listing of the faulty lines).
TEST(ToolDiagnostics, TheFormsShareTheListingAndDoNotRepeatOnTheConsole) {
    RunResult plain = run_assembler_in_memory(m6809_backend, {"-l", "src/mon.asm"}, program);
    RunResult gnu = run_assembler_in_memory(m6809_backend, {"--diagnostics=gnu", "-l", "src/mon.asm"}, program);
    RunResult classic = run_assembler_in_memory(m6809_backend, {"--diagnostics=classic", "-l", "src/mon.asm"}, program);
    EXPECT_EQ(gnu.files, plain.files);
    EXPECT_EQ(classic.files, plain.files);
    EXPECT_EQ(tool_lines(plain.err), tool_lines(gnu.err));
    EXPECT_EQ(tool_lines(plain.err).size(), 8u);
    EXPECT_EQ(tool_lines(classic.err), std::vector<std::string>{});
    for (const RunResult* r : {&plain, &gnu, &classic}) {
        EXPECT_EQ(r->out, "");
        EXPECT_EQ(r->status, 6);
        EXPECT_NE(r->err.find("Total Errors --- 00006 (00015)"), std::string::npos) << r->err;
    }

    RunResult console = run_assembler_in_memory(m6809_backend, {"src/mon.asm"}, program);
    RunResult console_gnu = run_assembler_in_memory(m6809_backend, {"--diagnostics=gnu", "src/mon.asm"}, program);
    EXPECT_EQ(tool_lines(console.err), std::vector<std::string>{});
    EXPECT_NE(console.out.find("***** "), std::string::npos);
    EXPECT_EQ(console_gnu.out.find("***** "), std::string::npos) << console_gnu.out;
    EXPECT_EQ(console_gnu.out.find("BOGUS"), std::string::npos) << console_gnu.out;
    // The report stays where it was.
    EXPECT_EQ(console_gnu.out, console.out.substr(console.out.find("\n  Total Errors")));
    EXPECT_EQ(console_gnu.status, 6);
}

// The problem matcher of VS Code ($gcc) and the file:line:column:message entry of vim's
// default errorformat both take every error and warning line, with its file, line and column.
TEST(ToolDiagnostics, EditorMatchersParseTheLines) {
    const std::regex vscode_gcc(R"(^(.*?):(\d+):(\d*):?\s+(?:fatal\s+)?(warning|error):\s+(.*)$)");
    const std::regex vim_file_line_column(R"(^([^:]+):(\d+):(\d+):(.*)$)");
    RunResult r = run_assembler_in_memory(m6809_backend, {"--diagnostics=gnu", "src/mon.asm"}, program);
    int matched = 0;
    for (const std::string& line : tool_lines(r.err)) {
        SCOPED_TRACE(line);
        std::smatch m;
        if (line.find(": note: ") != std::string::npos) {
            EXPECT_TRUE(std::regex_match(line, m, vim_file_line_column));
            continue;
        }
        ASSERT_TRUE(std::regex_match(line, m, vscode_gcc));
        EXPECT_TRUE(program.count(m[1].str())) << m[1];
        EXPECT_GT(std::stoi(m[2].str()), 0);
        EXPECT_GT(std::stoi(m[3].str()), 0);
        EXPECT_NE(m[5].str(), "");
        ASSERT_TRUE(std::regex_match(line, m, vim_file_line_column));
        ++matched;
    }
    EXPECT_EQ(matched, 5);
}

// What an observer of the run receives: one structured message per cause,
// with its detail, its place and its notes, in every --diagnostics form.
class Collector : public AssemblyObserver {
public:
    void message(Assembler& as, const Diagnostic& m) override {
        std::string line = place_file_name(as, m.place) + ":" + std::to_string(m.place.file_line) + ":" +
                           std::to_string(m.place.column) + " [" + m.text + "] [" + m.detail + "]";
        for (const DiagnosticNote& n : m.notes)
            line += " {" + place_file_name(as, n.place) + ":" + std::to_string(n.place.file_line) + " " + n.text + "}";
        lines.push_back(line);
    }
    void statement(Assembler&, bool, bool) override {}
    void symbol_term(Assembler&, const SymbolEntry&, const char*) override {}
    void include_entered(Assembler&, std::string_view) override {}
    std::vector<std::string> lines;
};

TEST(ToolDiagnostics, ACollectorReceivesTextDetailPlaceAndNotes) {
    Collector collector;
    RunResult r = run_assembler_in_memory(m6809_backend, {"--diagnostics=classic", "src/mon.asm"}, program, "vork",
                                          [&](Assembler& as, MemoryFileSystem&) { as.env.observer = &collector; });
    const std::vector<std::string> expected = {
        "src/defs.asm:3:7 [Symbol Undefined on pass 2] [FOO]",
        "src/mon.asm:4:2 [Unrecognized Mnemonic] [BOGUS] {src/mon.asm:8 in expansion of macro 'PUTC' called from "
        "src/mon.asm:8}",
        "src/mon.asm:9:7 [Symbol Undefined on pass 2] [NOWHERE]",
        "src/mon.asm:10:1 [Symbol Redefined] [START] {src/mon.asm:7 first defined here} {src/mon.asm:10 Phasing "
        "Error: START}",
        "src/mon.asm:13:2 [Macro contains no BODY] []",
    };
    EXPECT_EQ(collector.lines, expected);
    EXPECT_EQ(tool_lines(r.err), std::vector<std::string>{});  // classic: nothing on standard error
    EXPECT_EQ(r.status, 6);
}

// Hints and names where the old reading applies or a run would otherwise be silent: a label
// written with its colon, a source after END, a file that cannot be created.
TEST(ToolDiagnostics, MessagesSayWhatWasMeantAndNameTheFile) {
    // Under OPT strict the colon stays in the label's name (and an 8-bit value is -128..255).
    RunResult colon = run_assembler_in_memory(m6809_backend, {"--diagnostics=gnu", "--opt=strict", "c.asm"},
                                              {{"c.asm", "loop: NOP\n BRA loop\n LDA #-129\n"}});
    EXPECT_NE(colon.err.find("c.asm:2:6: error: Symbol Undefined on pass 2: loop (the label loop: is defined; "
                             "under OPT strict the colon is part of its name)\n"),
              std::string::npos)
        << colon.err;
    EXPECT_NE(colon.err.find("c.asm:3:7: warning: Value Truncated: -129 (-128..255)\n"), std::string::npos) << colon.err;
    RunResult plain = run_assembler_in_memory(m6809_backend, {"--diagnostics=gnu", "c.asm"},
                                              {{"c.asm", "loop: NOP\n BRA loop\n"}});
    EXPECT_EQ(plain.status, 0) << plain.err;

    // The third file follows the END of the second: a warning names it, at the END line.
    RunResult after = run_assembler_in_memory(
        m6809_backend, {"-l", "a.asm", "b.asm", "c.asm"},
        {{"a.asm", " NOP\n"}, {"b.asm", " NOP\n END\n"}, {"c.asm", " BOGUS\n"}});
    EXPECT_EQ(after.status, 0);
    EXPECT_NE(after.err.find("b.asm:2:2: warning: Source file after END not read: c.asm\n"), std::string::npos)
        << after.err;
    EXPECT_NE(after.files["a.lst"].find("Warning - Source file after END not read"), std::string::npos);

    RunResult fatal = run_assembler_in_memory(m6809_backend, {"p.asm"}, {{"p.asm", " NOP\n"}}, "vork6809",
                                              [](Assembler&, MemoryFileSystem& fs) { fs.unwritable.insert("p.s19"); });
    EXPECT_EQ(fatal.status, -1);
    EXPECT_EQ(fatal.out, "Can't create object file");  // the classic message, as ever without a line end
    EXPECT_NE(fatal.err.find("vork6809: fatal error: Can't create object file: p.s19: Permission denied\n"),
              std::string::npos)
        << fatal.err;

    RunResult gnu_fatal = run_assembler_in_memory(m6809_backend, {"--diagnostics=gnu", "-l", "p.asm"},
                                                  {{"p.asm", " NOP\n"}}, "vork6809",
                                                  [](Assembler&, MemoryFileSystem& fs) { fs.unwritable.insert("p.lst"); });
    EXPECT_EQ(gnu_fatal.status, -1);
    EXPECT_EQ(gnu_fatal.out, "");
    EXPECT_NE(gnu_fatal.err.find("vork6809: fatal error: Can't create listing file: p.lst: Permission denied\n"),
              std::string::npos)
        << gnu_fatal.err;

    RunResult missing = run_assembler_in_memory(m6809_backend, {"--diagnostics=gnu", "p.asm", "gone.asm"},
                                                {{"p.asm", " NOP\n"}}, "vork6809");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out.find("can't open"), std::string::npos) << missing.out;
    EXPECT_NE(missing.err.find("vork6809: error: can't open: gone.asm: No such file or directory\n"),
              std::string::npos)
        << missing.err;
}

// A missing INCLUDE: one message in its place, naming the file, with a note that sums up the
// names no line defined (used before it or after it); their own messages are left out, and a
// second missing file has no note. The classic lines and the count keep every error.
TEST(ToolDiagnostics, AMissingIncludeIsOneMessageWithItsSummary) {
    const std::string source =
        " JSR PUTC\n"          // 1
        " INCLUDE io.inc\n"    // 2
        " LDA PORT\n"          // 3
        " BNE NOWHERE\n"       // 4: the branch range is a follow-on
        " INCLUDE more.inc\n"  // 5
        " BOGUS\n";            // 6
    RunResult r = run_assembler_in_memory(m6809_backend, {"--diagnostics=gnu", "m.asm"}, {{"m.asm", source}});
    const std::vector<std::string> expected = {
        "m.asm:2:10: error: File not found: io.inc: No such file or directory",
        "m.asm:2:10: note: 3 undefined symbols, perhaps defined in this file (their messages are not shown): "
        "NOWHERE PORT PUTC",
        "m.asm:5:10: error: File not found: more.inc: No such file or directory",
        "m.asm:6:2: error: Unrecognized Mnemonic: BOGUS",
    };
    EXPECT_EQ(tool_lines(r.err), expected) << r.err;
    RunResult classic = run_assembler_in_memory(m6809_backend, {"m.asm"}, {{"m.asm", source}});
    EXPECT_EQ(classic.status, r.status);
    EXPECT_EQ(std::count(classic.out.begin(), classic.out.end(), '*') / 5, r.status) << classic.out;
}

// -q: no banner; after a clean run no report on the console, while a listing keeps its own;
// a run with a warning still reports.
TEST(QuietRuns, SayNothingWhenClean) {
    RunResult listed = run_assembler_in_memory(m6809_backend, {"-q", "-l", "p.asm"}, {{"p.asm", " NOP\n"}});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(listed.out, "");
    EXPECT_NE(listed.files["p.lst"].find("  Total Errors --- 00000"), std::string::npos);
    RunResult console = run_assembler_in_memory(m6809_backend, {"--quiet", "p.asm"}, {{"p.asm", " NOP\n"}});
    EXPECT_EQ(console.err + console.out, "");
    RunResult warned = run_assembler_in_memory(m6809_backend, {"-lq", "p.asm"}, {{"p.asm", " FCB 256\n"}});
    EXPECT_EQ(warned.err,
              "p.asm:1:6: warning: Value truncated: 256 (at most 255)\n\n"
              "  Total Errors --- 00000\n  Total Warnings - 00001 (00001)\n");
}

// IF blocks and a macro definition still open at the end of the source are reported once,
// at the line that opened them, on the console, in the listing and for tools.
TEST(OpenBlocks, AreReportedAtTheLineThatOpenedThem) {
    const std::string source =
        " NOP\n"          // 1
        " IF 1\n"         // 2
        " IF 0\n"         // 3
        " NOP\n"          // 4
        "M MACRO\n"       // 5: skipped, not a definition
        " ENDIF\n";       // 6: closes line 3
    RunResult c = run_assembler_in_memory(m6809_backend, {"p.asm"}, {{"p.asm", source}});
    EXPECT_NE(c.out.find("[p.asm         ] ***** 00002 (00000) ERROR  - IF without ENDIF\n"), std::string::npos)
        << c.out;
    RunResult r = run_assembler_in_memory(m6809_backend, {"--diagnostics=gnu", "p.asm"}, {{"p.asm", source}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(tool_lines(r.err), std::vector<std::string>{"p.asm:2:2: error: IF without ENDIF"});

    RunResult m = run_assembler_in_memory(m6809_backend, {"-l", "p.asm"},
                                          {{"p.asm", " NOP\nM MACRO\n NOP\n IF 1\n"}});
    EXPECT_EQ(m.status, 1);
    const std::string& listing = m.files["p.lst"];
    EXPECT_NE(listing.find("***** 00002 (00000) ERROR  - MACRO without ENDM"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("IF without ENDIF"), std::string::npos);  // the IF is a body line

    RunResult closed = run_assembler_in_memory(m6809_backend, {"p.asm"}, {{"p.asm", " IF 0\n ENDIF\n"}});
    EXPECT_EQ(closed.status, 0) << closed.out;
}

}  // namespace

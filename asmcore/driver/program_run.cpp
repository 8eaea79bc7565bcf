// Program entry of the assemblers: start-up, the command line, the two passes, the exit status.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "asmcore/driver/assembler.h"

namespace {

// Writes one line such as "prog: illegal option -- z". The text brings its own leading ": " and
// trailing space, since nothing is put between the parts here.
void write_option_message(Assembler& as, const char* text, char c) {
    OutputSink& err = *as.env.standard_error;
    err.write(as.run.program_name);
    err.write(text, std::strlen(text));
    err.put(c);
    err.put('\n');
}

// --help: every option, on standard output.
void write_help(Assembler& as) {
    OutputSink& out = *as.env.standard_output;
    out.print("Usage: %s [-lcefgstxq] [-o name] [-p file] [-I dir]... [-D name[=value]]... [long options] file...\n",
              as.run.program_name.c_str());
    out.write("\n  -l          write a listing file (name.lst)"
              "\n  -c          show machine cycles in the listing"
              "\n  -e          list the lines of macro expansions"
              "\n  -f          look operation words up as macro names first"
              "\n  -g          list every code byte of a statement"
              "\n  -s          symbol table at the end of the listing"
              "\n  -x          cross reference at the end of the listing"
              "\n  -t          warnings in the listing without the file name"
              "\n  -q, --quiet no banner, and no report on the console after a clean run"
              "\n  -o name     base name of the output files"
              "\n  -p file     printer initialisation file copied to the head of the listing"
              "\n  -I dir      folder searched by INCLUDE (repeatable): beside the including file first,"
              "\n              then each -I folder in order, then the working folder"
              "\n  -D name[=value]"
              "\n              define name as by SET before each pass (value an expression, default 1);"
              "\n              a definition of name in the source is an error"
              "\n  --diagnostics=gnu"
              "\n              every error and warning as FILE:LINE:COLUMN: lines on standard error, and"
              "\n              no message lines on standard output (a listing file keeps its lines)"
              "\n  --diagnostics=classic"
              "\n              the message lines of the listing or standard output alone"
              "\n              (by default the FILE:LINE:COLUMN: lines go to standard error too"
              "\n              whenever a listing file takes the message lines)"
              "\n  --depfile file"
              "\n              write a Make rule naming the object file and every file read"
              "\n  --opt keyword[,keyword]..."
              "\n              apply OPT keywords (ltr, label, relax and autobranch too) before the first line of each pass");
    // The CPU's keywords continue the paragraph on --opt, which is why the text before this point
    // ends without a line end and the text after it starts with one. A back-end without keywords
    // leaves no empty heading.
    if (!as.backend->cpu_options.empty()) {
        out.write("\n              the CPU's own keywords:");
        for (const CpuOption& c : as.backend->cpu_options) out.print(" %s", c.keyword);
    }
    out.write("\n  -F format, --format format"
              "\n              file of an absolute program: s19 (default), s19+s0 (S0 header naming the"
              "\n              module), ihex (name.hex), bin (name.bin, raw image), decb (name.bin,"
              "\n              Color Computer LOADM file); a relocatable module is always name.ro"
              "\n  --fill byte"
              "\n              with bin: the byte of the gaps (default $FF)"
              "\n  --bin-range start-end"
              "\n              with bin: the addresses the image covers (code outside is left out)"
              "\n  --symbols file"
              "\n              after a run without errors, every absolute symbol as NAME EQU $hhhh"
              "\n  --symbols-format=equ|map"
              "\n              map: hhhh NAME lines by address, for a debugger"
              "\n  -h, --help  show this text"
              "\n  -V, --version"
              "\n              show the program and its version"
              "\n  --          end of the options\n");
}

// --version: the program and its version, on standard output.
void write_version(Assembler& as) {
    OutputSink& out = *as.env.standard_output;
    // The identity is a counted view, so it is written character by character, in lower case. A
    // version of 1, 2 and 3 then prints as "1.23".
    for (char c : as.backend->identity) out.put(to_lower(c));
    out.print(" %1d.%1d%1d\n", VERSION_MAJOR, VERSION_MINOR, VERSION_RELEASE);
}

// The spaces on both sides are part of the statement: they separate the label and operand fields
// when split_fields cuts the line. Their two characters are counted in the length test of
// definition_is_well_formed.
constexpr std::string_view DEFINITION_OPERATION = " SET ";

// A -D text is NAME or NAME=VALUE: NAME a symbol name that is not reserved, VALUE an expression
// that is complete and known before the first line (no symbol of the source in it), and the
// statement NAME SET VALUE within one statement buffer, as a source line holding it would be.
bool definition_is_well_formed(Assembler& as, const std::string& text) {
    // The first "=" divides the text, so a value may hold further ones. Without any "=", substr(0,
    // npos) takes the whole text as the name.
    std::size_t eq = text.find('=');
    std::string name = text.substr(0, eq);
    if (name.empty() || !is_symbol_start(name[0])) return false;
    // Without "=" the value is the "1" that apply_definitions supplies, hence a length of 1. For
    // ABC=10 the sum tested below is 3 + 5 + 2 = 10. A definition that passes is not shortened by
    // the length limit in apply_definitions.
    const std::size_t value_length = eq == std::string::npos ? 1 : text.size() - eq - 1;
    if (name.size() + DEFINITION_OPERATION.size() + value_length > STATEMENT_BUFFER_SIZE) return false;
    for (char c : name)
        if (!is_symbol_char(c)) return false;
    // This needs the reserved words in the symbol table already; initialise registers them before
    // the options are read. A name that is not found is acceptable.
    if (const SymbolEntry* sym = find_symbol(as, name))
        if (sym->flags & SYM_RESERVED) return false;
    // A bare name needs no evaluation, its value being the constant 1. By contrast "NAME=" has an
    // empty value and is refused below.
    if (eq == std::string::npos) return true;
    std::string value = text.substr(eq + 1);
    if (value.empty() || value.size() > STATEMENT_BUFFER_SIZE) return false;
    // The value is evaluated on trial in the statement's operand buffer, under the rules of pass 2
    // and with diagnostics switched to counting. A count above zero refuses the definition, and
    // the caller then prints a single message of its own.
    StatementState& st = as.stmt;
    set_operand_text(st, value);
    st.operand_column = 0;
    as.run.pass = 2;
    as.diag.counting_only = true;
    as.diag.counted = 0;
    bool present = evaluate_expression(as);
    // The cursor must have reached the end of the text: a valid expression followed by something
    // else is refused. It is read before set_operand_text replaces the operand below.
    bool complete = is_line_end(*st.operand_cursor);
    as.diag.counting_only = false;
    // The pass goes back to 1, not to a saved value: options are read before run_first_pass, which
    // relies on finding 1 here.
    as.run.pass = 1;
    set_operand_text(st, "");
    return present && complete && as.diag.counted == 0;
}

// The -D names, as by NAME SET VALUE, ahead of the first line of a pass.
void apply_definitions(Assembler& as) {
    // This runs at the start of each call of run_pass, thus in each round of pass 1 and again in
    // pass 2, in the order of the command line. The definitions are processed as statements so
    // that they follow the same path as a SET in the source.
    for (const std::string& text : as.opt.definitions) {
        std::size_t eq = text.find('=');
        std::string line = text.substr(0, eq);
        line += DEFINITION_OPERATION;
        // So -D SIZE=4 gives the line "SIZE SET 4" and -D DEBUG gives "DEBUG SET 1".
        line += eq == std::string::npos ? "1" : text.substr(eq + 1);
        // A line read from a file holds no LF or CR, and the operand field ends at either.
        std::size_t n = std::min(line.find_first_of("\n\r"), std::min(line.size(), STATEMENT_BUFFER_SIZE));
        // n characters are copied and the terminator goes to index n, so the line buffer must hold
        // one character more than the longest line copied.
        std::memcpy(as.input.source_line, line.data(), n);
        as.input.source_line[n] = '\0';
        as.input.source_length = n;
        // The line takes the normal route of a source statement. split_fields also fills
        // label_field, which the lookup below uses to find the symbol just defined.
        if (split_fields(as)) dispatch_statement(as);
        // Defined on the command line (line 0), referenced nowhere yet.
        if (as.run.pass == 1)
            if (SymbolEntry* sym = find_symbol(as, as.stmt.label_field)) {
                drop_latest_references(as, *sym);
                as.run.command_line_symbols.push_back(CommandLineSymbol{sym, &text});
            }
    }
    // The line buffer is left empty so that the last definition does not remain as the current
    // source line when the first file is opened.
    as.input.source_line[0] = '\0';
    as.input.source_length = 0;
}

// Shown on standard error when the program is started without arguments, and the run then ends
// with status 1. The text of --help goes to standard output instead and ends with status 0.
void write_usage(Assembler& as) {
    OutputSink& err = *as.env.standard_error;
    err.write("Usage:\n");
    err.print("  %s <-lcefgsxtq [-o output file] [-p init. file] [-I dir] [-D name[=value]]> [files]...\n",
              as.run.program_name.c_str());
    err.write("\n   l = Generate listing");
    err.write("\n   c = Machine Cycles");
    err.write("\n   e = Macro Expansion");
    err.write("\n   f = Macro Look-up First");
    err.write("\n   g = Generate Expanded constants");
    err.write("\n   s = Symbol Table");
    err.write("\n   x = Cross Reference");
    err.write("\n   t = Warnings in the listing without file name");
    err.write("\n   q = Quiet: no banner, no console report after a clean run (also --quiet)");
    err.write("\n   o = [Output file name]");
    err.write("\n   p = [Printer init. file name]");
    err.write("\n   I = [INCLUDE folder], searched after the including file's folder");
    err.write("\n   D = [name[=value]], defined as by SET before each pass");
    err.write("\n   --diagnostics=gnu = FILE:LINE:COLUMN: messages on standard error only");
    err.write("\n   --diagnostics=classic = messages in the listing or on standard output only");
    err.write("\n   --depfile = [Make rule file]");
    err.write("\n   --opt = [OPT keywords, as in OPT ltr,label]");
    err.write("\n   -F, --format = [s19, s19+s0, ihex, bin or decb] (--fill byte, --bin-range start-end for bin)");
    err.write("\n   --symbols = [symbol file] (--symbols-format=map: by address)");
    err.write("\n   h = Help (also --help), V = Version (also --version)");
    err.write("\n\n");
}

// A row of the table of long options. It is read both by next_long_option and by quiet_requested,
// so the two agree on which options take a value.
struct LongOption {
    // Without the leading "--", which both readers skip before they compare.
    const char* name;
    bool takes_argument;
    // What next_long_option returns. The switch in run_assembler handles these codes together with
    // the option letters, so a code must differ from each letter, from '?' and from the -1 that
    // ends the options.
    int code;
};

// A new row also needs a case in run_assembler, whose default branch ignores a code without a
// message.
constexpr LongOption long_options[] = {
    {"help", false, LONG_HELP},
    {"version", false, LONG_VERSION},
    {"diagnostics", true, LONG_DIAGNOSTICS},
    {"depfile", true, LONG_DEPFILE},
    {"opt", true, LONG_OPT},
    {"quiet", false, LONG_QUIET},
    {"format", true, LONG_FORMAT},
    {"fill", true, LONG_FILL},
    {"bin-range", true, LONG_BIN_RANGE},
    {"symbols", true, LONG_SYMBOLS},
    {"symbols-format", true, LONG_SYMBOLS_FORMAT},
};

// Whether -q or --quiet is among the options (read ahead of them, since the banner comes
// first): the letters of each option argument, up to the first file name or "--".
bool quiet_requested(int argc, char** argv) {
    // The scan must step over arguments exactly as next_option does, or it would take a value for
    // an option. In "-o -q" the second word is the output name, and the answer is false.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone "-" counts as a file name here, as it does in next_option, and ends the options.
        if (arg[0] != '-' || arg[1] == '\0' || std::strcmp(arg, "--") == 0) return false;
        if (arg[1] == '-') {
            if (std::strcmp(arg, "--quiet") == 0) return true;
            // A long option's value may be the next argument.
            if (!std::strchr(arg, '='))
                for (const LongOption& option : long_options)
                    if (option.takes_argument && std::strcmp(arg + 2, option.name) == 0) ++i;
            continue;
        }
        // Letters may be joined: "-lq" asks for quiet, but in "-oq" the q is the value of -o. A
        // ':' behind a letter in OPTION_LETTERS marks one that takes a value.
        for (const char* p = arg + 1; *p; ++p) {
            if (*p == 'q') return true;
            const char* letter = std::strchr(OPTION_LETTERS, *p);
            if (letter && *p != ':' && letter[1] == ':') {
                // Nothing follows the letter in this argument, so its value is the next one and is
                // skipped. In either case the rest of this argument holds no more letters.
                if (p[1] == '\0') ++i;
                break;
            }
        }
    }
    return false;
}

// -F/--format, --fill, --bin-range, --symbols and --symbols-format. A value that cannot be used
// stops the run before anything is written (false).
bool take_output_option(Assembler& as, int option, const char* value) {
    // Stays null while the value is usable; a case that refuses its value points it at the message
    // text, and the common exit prints that with the value.
    OptionState& o = as.opt;
    const char* fault = nullptr;
    switch (option) {
    case 'F':
    case LONG_FORMAT:
        if (std::optional<image::Format> format = image::parse_format(value))
            o.image_format = *format;
        else
            fault = msg::unknown_format;
        break;
    case LONG_FILL:
        // The upper limit 0xFF goes in with the text, and the narrowing to a byte below relies on
        // it.
        if (std::optional<uint32_t> fill = image::parse_number(value, 0xFF))
            o.image_fill = static_cast<uint8_t>(*fill);
        else
            fault = msg::bad_fill_byte;
        break;
    case LONG_BIN_RANGE:
        // The result is stored before it is tested; an empty one means the text was no range. The
        // run then stops, so the empty range is not used.
        o.image_range = image::parse_address_range(value);
        if (!o.image_range) fault = msg::bad_bin_range;
        break;
    case LONG_SYMBOLS: o.symbols_file = value; break;
    case LONG_SYMBOLS_FORMAT:
        // Both words are compared in full first, after which the first letter is enough to tell
        // "map" from "equ".
        if (std::strcmp(value, "map") == 0 || std::strcmp(value, "equ") == 0)
            o.symbols_as_map = value[0] == 'm';
        else
            fault = msg::unknown_symbols_format;
        break;
    default: break;
    }
    if (fault) as.env.standard_error->print("%s: %s -- %s\n", as.run.program_name.c_str(), fault, value);
    return fault == nullptr;
}

// --fill and --bin-range shape a binary image only.
bool output_options_agree(Assembler& as) {
    // Called once all options are read, so --fill may stand before or after the -F bin it depends
    // on.
    const OptionState& o = as.opt;
    if (o.image_format == image::Format::bin) return true;
    // An option that was not given becomes a null entry and is skipped. The first one given
    // without the binary format is reported and ends the check, so --fill hides a complaint about
    // --bin-range.
    for (const char* option : {o.image_fill ? "--fill" : nullptr, o.image_range ? "--bin-range" : nullptr}) {
        if (!option) continue;
        as.env.standard_error->print("%s: %s %s -- %s\n", as.run.program_name.c_str(), option,
                                     msg::option_needs_binary, image::format_name(o.image_format));
        return false;
    }
    return true;
}

// The state every run starts from, in the order of start-up.
void initialise(Assembler& as) {
    // Listing output goes to the console from the start. run_pass later compares this pointer with
    // standard output to tell whether the listing is still the console.
    as.listing.listing_stream = as.env.standard_output;
    // Without a clock the zeroed time is formatted like any other and reads "Sun Jan 00 00:00:00
    // 1900".
    std::tm now = as.env.clock ? as.env.clock() : std::tm{};
    format_date_text(now, as.run.date_text);
    // This has to come before the command line is read, because the check of a -D name looks for
    // reserved symbols.
    as.backend->register_reserved_words(as);
    // The entry is looked up once, after the reserved words are registered, and its pointer kept.
    // The check at the end of a relax round tests it for null before it saves or sets the value.
    as.symbols.narg_symbol = find_symbol(as, "NARG");
}

// Reads every source file once, in command-line order.
void run_pass(Assembler& as) {
    restart_lookup_trails(as);
    begin_pass_options(as);
    // The pass before may have ended with this set, which would make the first file of this one
    // look like a source given after END.
    as.input.end_seen = false;
    as.input.line_number = 0;
    // The flag is raised just around the definitions, so that code reached through
    // dispatch_statement can tell a -D statement from one of the source.
    as.run.applying_definitions = true;
    apply_definitions(as);
    as.run.applying_definitions = false;
    for (const std::string& name : as.run.source_files) {
        // After END no line is read: a file given later is a mistake the user should hear of.
        const bool after_end = as.input.end_seen;
        std::unique_ptr<InputFile> file = open_source_file(as, name);
        // errno still holds the reason of the failed open, so no other call may come between the
        // open and the report. The remaining files are still read, which lets one run show their
        // errors too.
        if (!file) {
            // A missing source is a failed build: it counts as an error, once (in pass 2).
            report_unreadable_source(as, name, errno);
            if (as.opt.diagnostics_form == DiagnosticsForm::gnu) continue;
            // The message belongs on the console even while a listing file is written; the
            // line end goes through the listing only when the listing is the console.
            OutputSink& out = *as.env.standard_output;
            // This line appears each time run_pass meets the missing file, with the number of the
            // pass, whereas the error itself is counted once.
            out.print("%.*s: can't open [%s], in Pass %d", static_cast<int>(as.backend->identity.size()),
                      as.backend->identity.data(), name.c_str(), as.run.pass);
            if (as.listing.listing_stream == &out)
                listing_newline(as);
            else
                out.put('\n');
            continue;
        }
        if (after_end) report_warning_detail(as, msg::source_after_end, "%s", name.c_str());
        // The source file takes level 0 of the input stack. Its read position and flags are set
        // anew here because the same level served the file before it.
        SourceFile& level = as.input.stack.input_levels[0];
        level.name = name;
        level.file = std::move(file);
        level.pos = level.len = 0;
        level.at_end = false;
        // A name that was read before gets the same number again, so file numbers agree between
        // the rounds of pass 1 and pass 2.
        level.file_id = note_file_read(as, name);
        level.file_line = 0;
        as.input.stack.input_top = 0;
        assemble_file(as);
        // Any include levels still open are closed before the source's own file is released, which
        // leaves level 0 free for the next name.
        close_include_levels(as);
        level.file.reset();
    }
}

// The message text contains the number, so changing the limit stops the build until the text is
// changed with it.
static_assert(RELAX_ROUND_LIMIT == 32, "the message relax_not_settled names the limit");

// Pass 1; under OPT relax it is repeated until no sized operand needs a longer form than the
// round before gave it. Each round starts from the state the first one started from, but for
// the values of the symbols (the estimates of the forward references) and the forms kept.
void run_first_pass(Assembler& as) {
    RelaxState& relax = as.relax;
    // Entries below this index, the reserved names, existed before the first round;
    // forget_round_definitions gets the boundary so it can treat them apart from the names a round
    // makes.
    relax.first_entry = as.symbols.entries.size();
    // The copies are taken after the command line has been applied and before any source is read.
    // They therefore keep the user's options while dropping what OPT lines and other directives
    // change during a round.
    const OptionState options = as.opt;
    const SectionState sections = as.sections;
    const DirectiveState directives = as.directives;
    const int64_t expanded_lines = as.macros.expanded_lines;
    const int64_t emitted_bytes = as.emit.emitted_bytes;
    // Whether the round about to run starts from the forms the last round laid the program out
    // with (the check at the end of a round may have grown some).
    bool same_forms = false;
    for (relax.round = 1;; ++relax.round) {
        // Ordinals restart with each round: the n-th sized operand must meet the form stored for
        // the n-th one, or forms would be given to the wrong instructions.
        relax.next = 0;
        relax.used = relax.grew = relax.hazard = false;
        relax.statements.clear();
        relax.texts.clear();
        run_pass(as);
        // A round that grew nothing and started from the forms of the round before met the
        // values of that round; a round whose forward references were all in sized operands (or
        // decided no length) is checked against the values it arrived at.
        if (!relax.used || (same_forms && !relax.grew)) break;
        // The next round will start from the forms this one ended with, unless the check below
        // lengthens one. When a hazard rules out the check, this is what lets the loop end: round
        // 1 cannot be accepted, but round 2 can if it grows nothing.
        same_forms = true;
        if (!relax.hazard) {
            if (forms_hold_their_values(as)) break;
            // If the check gave an operand a longer form, the next round lays the program out
            // differently from this one. Growing nothing would then not prove it settled, so it
            // may not end the loop by the first test. A check that failed without growth leaves
            // the forms as they were.
            same_forms = !relax.check_grew;
        }
        // Tested after both ways out, so round 32 may still succeed; the run gives up only when
        // that round has not settled either.
        if (relax.round == RELAX_ROUND_LIMIT) fatal_error(as, msg::relax_not_settled, {}, false);
        // The section is left through select_section first, because reset_for_pass sets
        // current_section and the location counter to 0 directly.
        select_section(as, 0, nullptr);
        reset_for_pass(as);
        as.opt = options;
        as.sections = sections;
        as.directives = directives;
        as.macros.expanded_lines = expanded_lines;
        as.emit.emitted_bytes = emitted_bytes;
        forget_round_definitions(as, relax.first_entry, relax.estimate_flags);
        // From the second round on there are values of an earlier round to read for a forward
        // reference; the first has none.
        relax.estimates = true;
    }
    // Pass 2 counts its operands from 0 again and works outside the rounds. The forms are
    // deliberately not cleared here: pass 2 needs them to give each instruction the size pass 1
    // laid it out with.
    relax.round = 0;
    relax.estimates = false;
    relax.estimate_flags = {};
    relax.statements = {};
    relax.texts = {};
    relax.next = 0;
    relax.used = false;
}

}  // namespace

// The text is 24 characters, as in "Thu Jan 01 00:00:00 1970", and the terminator fills the 25th.
void format_date_text(const std::tm& t, char (&out)[25]) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A day or month outside its table falls back to the first entry, so the arrays are not read
    // out of bounds.
    int wday = (t.tm_wday >= 0 && t.tm_wday < 7) ? t.tm_wday : 0;
    int mon = (t.tm_mon >= 0 && t.tm_mon < 12) ? t.tm_mon : 0;
    // The conversion to unsigned and the modulus keep each field to its two or four digits, even
    // for a negative or oversized value, so the text keeps its length.
    auto digits = [](int v, unsigned modulus) { return static_cast<unsigned>(v) % modulus; };
    std::snprintf(out, sizeof out, "%s %s %02u %02u:%02u:%02u %04u", days[wday], months[mon],
                  digits(t.tm_mday, 100), digits(t.tm_hour, 100), digits(t.tm_min, 100), digits(t.tm_sec, 100),
                  digits(t.tm_year + 1900, 10000));
}

// Returns the index of the name in files_read, adding it when new. Names are compared as text:
// "a.asm" and "./a.asm" are two entries. Entries are not moved here, so an index handed out
// earlier stays valid.
int note_file_read(Assembler& as, const std::string& name) {
    std::vector<std::string>& files = as.run.files_read;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i] == name) return static_cast<int>(i);
    files.push_back(name);
    return static_cast<int>(files.size() - 1);
}

std::string cut_output_base(const std::string& name) {
    // The base ends at the first "." of the file's own name that follows some character other
    // than "."; the folders in front of the name are kept whole.
    bool seen_other = false;
    // The search starts behind the last "/". So "src/main.v2.asm" gives "src/main", ".profile.asm"
    // gives ".profile", and "../prog" is returned whole because its dots belong to the folder.
    std::size_t slash = name.rfind('/');
    for (std::size_t i = slash == std::string::npos ? 0 : slash + 1; i < name.size(); ++i) {
        if (name[i] != '.') {
            seen_other = true;
        } else if (seen_other) {
            return name.substr(0, i);
        }
    }
    return name;
}

int next_option(OptionReader& r, Assembler& as, int argc, char** argv, const char* letters) {
    if (r.pos == 1) {
        if (r.index >= argc || argv[r.index][0] != '-' || argv[r.index][1] == '\0') return -1;
        // The "--" itself is consumed, so that what follows it is taken as file names even when it
        // starts with "-".
        if (std::strcmp(argv[r.index], "--") == 0) {
            ++r.index;
            return -1;
        }
        if (argv[r.index][1] == '-') return next_long_option(r, as, argc, argv);
    }
    const char* arg = argv[r.index];
    char c = arg[r.pos];
    const char* letter = std::strchr(letters, c);
    // The ':' occurs in the letter list as a marker and so has to be refused by name. After a bad
    // letter the reading goes on behind it: "-lzs" yields l, then '?', then s.
    if (c == ':' || letter == nullptr) {
        write_option_message(as, ": illegal option -- ", c);
        if (arg[++r.pos] == '\0') {
            ++r.index;
            r.pos = 1;
        }
        return '?';
    }
    // The value is either the rest of this argument, as in "-oout", or the whole next one, as in
    // "-o out", even if that begins with "-". Both ways end with r.index behind the value and
    // r.pos back at 1.
    if (letter[1] == ':') {
        if (arg[r.pos + 1] != '\0') {
            r.argument = arg + r.pos + 1;
        } else if (++r.index >= argc) {
            write_option_message(as, ": option requires an argument -- ", c);
            r.pos = 1;
            return '?';
        } else {
            r.argument = argv[r.index];
        }
        ++r.index;
        r.pos = 1;
        return c;
    }
    if (arg[++r.pos] == '\0') {
        ++r.index;
        r.pos = 1;
    }
    r.argument = nullptr;
    return c;
}

namespace {

// The option name is a view that may stop at an "=" inside the argument, so it is printed by
// length and not up to a terminator.
void write_long_option_message(Assembler& as, const char* text, std::string_view option) {
    as.env.standard_error->print("%s: %s '--%.*s'\n", as.run.program_name.c_str(), text,
                                 static_cast<int>(option.size()), option.data());
}

}  // namespace

// --name, --name=value or --name value.
int next_long_option(OptionReader& r, Assembler& as, int argc, char** argv) {
    // The argument is consumed at once, so each return, faulty or not, leaves the reader on the
    // next one. r.pos is still 1, as this is called only at the start of an argument.
    const char* arg = argv[r.index++] + 2;
    const char* eq = std::strchr(arg, '=');
    std::string_view name(arg, eq ? static_cast<std::size_t>(eq - arg) : std::strlen(arg));
    r.argument = nullptr;
    for (const LongOption& option : long_options) {
        // The whole name has to match; a shortened one such as "--form" ends up as unrecognized.
        if (name != option.name) continue;
        if (!option.takes_argument) {
            if (!eq) return option.code;
            write_long_option_message(as, msg::option_takes_no_argument, name);
            return '?';
        }
        // "--fill=" passes an empty value on, and the handler of the option judges it. Without "="
        // the next argument is taken, whatever it starts with.
        if (eq) {
            r.argument = eq + 1;
        } else if (r.index < argc) {
            r.argument = argv[r.index++];
        } else {
            write_long_option_message(as, msg::option_requires_argument, name);
            return '?';
        }
        return option.code;
    }
    write_long_option_message(as, msg::unrecognized_option, name);
    return '?';
}

// Puts back what reading the source moves, before each further round of pass 1 and before pass 2.
// Symbols, options and the stored operand forms are left alone here; run_first_pass restores the
// options between rounds itself.
void reset_for_pass(Assembler& as) {
    as.emit.location_counter = 0;
    as.sections.current_section = 0;
    as.cond = ConditionalState{};
    as.listing.listing_on = true;
    as.emit.code_record = CodeRecord{};
    as.emit.line_code_count = 0;
    as.stmt.suppress_listing = false;
    as.sections.in_block = false;
    as.sections.block_is_uncomm = false;
    as.sections.current_block = nullptr;
    as.macros.defining_macro = false;
    as.macros.capture_target = nullptr;
    // Counting from 0 again gives each pass the same sequence of numbers for the same source.
    as.macros.unique_counter = 0;
    as.input.stack.expanding_macro = false;
    as.input.stack.macro_depth = 0;
    for (ExpansionLevel& level : as.input.stack.macro_levels) {
        level.saved_narg = 0;
        level.clear();
    }
    as.listing.title.clear();
    as.listing.subtitle.clear();
}

// Returns 1 for a command line that stops the run, 128 without source files, -1 after a fatal
// error, and otherwise the number of errors up to 255.
int run_assembler(Assembler& as, int argc, char** argv) {
    as.run.program_name = argc > 0 ? argv[0] : "";
    try {
        initialise(as);
        OutputSink& err = *as.env.standard_error;
        if (!quiet_requested(argc, argv)) {
            err.print("\nMacro Cross Assembler %.*s Version (%1d.%1d%1d)\n",
                      static_cast<int>(as.backend->identity.size()), as.backend->identity.data(),
                      VERSION_MAJOR, VERSION_MINOR, VERSION_RELEASE);
            err.write("Two-pass relocating macro cross assembler of the vork family\n\n");
        }
        if (argc < 2) {
            write_usage(as);
            return 1;
        }
        OptionReader reader;
        as.opt.printer_init_file.clear();
        // A faulty option does not end the loop: '?' is noted and the rest is still read, so
        // several mistakes show in one run. Options that stop the run return from inside the
        // switch.
        for (int c; (c = next_option(reader, as, argc, argv, OPTION_LETTERS)) != -1;) {
            switch (c) {
            case 'l': as.opt.opt_listing = true; break;
            case 'c': as.opt.opt_cycles = true; break;
            case 'e': as.opt.opt_macro_expansion = true; break;
            case 'f': as.opt.opt_macro_first = true; break;
            case 'g': as.opt.opt_expanded_constants = true; break;
            case 's': as.opt.opt_symbol_table = true; break;
            case 'x': as.opt.opt_cross_reference = true; break;
            case 't': as.opt.opt_bare_warnings = true; break;
            case 'q': as.opt.quiet = true; break;
            case 'o':
                as.opt.output_given = true;
                as.opt.output_base = reader.argument;
                break;
            case 'p': as.opt.printer_init_file = reader.argument; break;
            case 'I': as.opt.include_dirs.emplace_back(reader.argument); break;
            case 'D':
                if (!definition_is_well_formed(as, reader.argument)) {
                    err.print("%s: %s -- %s\n", as.run.program_name.c_str(), msg::bad_definition, reader.argument);
                    return 1;
                }
                as.opt.definitions.emplace_back(reader.argument);
                break;
            case 'h':
            // Help and version act as soon as they are met; options behind them are not read, and
            // the status is 0 whatever came before.
            case LONG_HELP: write_help(as); return 0;
            case 'V':
            case LONG_VERSION: write_version(as); return 0;
            case LONG_QUIET: as.opt.quiet = true; break;
            case LONG_DIAGNOSTICS:
                if (std::strcmp(reader.argument, "gnu") == 0) {
                    as.opt.diagnostics_form = DiagnosticsForm::gnu;
                } else if (std::strcmp(reader.argument, "classic") == 0) {
                    as.opt.diagnostics_form = DiagnosticsForm::classic;
                } else {
                    err.print("%s: %s -- %s\n", as.run.program_name.c_str(), msg::unknown_diagnostics_format,
                              reader.argument);
                    // The run goes on with the form it had, but can no longer end with status 0.
                    as.run.command_line_faulty = true;
                }
                break;
            case LONG_DEPFILE: as.opt.depfile = reader.argument; break;
            case LONG_OPT:
                // A list with an unknown keyword is not used at all.
                if (!opt_list_is_valid(as, reader.argument)) {
                    err.print("%s: %s -- %s\n", as.run.program_name.c_str(), msg::bad_opt_keywords, reader.argument);
                    as.run.command_line_faulty = true;
                    break;
                }
                // Repeated lists are joined with a comma: "--opt ltr --opt label" is kept as
                // "ltr,label".
                if (!as.opt.command_line_opt.empty()) as.opt.command_line_opt += ',';
                as.opt.command_line_opt += reader.argument;
                break;
            case 'F':
            case LONG_FORMAT:
            case LONG_FILL:
            case LONG_BIN_RANGE:
            case LONG_SYMBOLS:
            case LONG_SYMBOLS_FORMAT:
                if (!take_output_option(as, c, reader.argument)) return 1;
                break;
            case '?': as.run.command_line_faulty = true; break;
            default: break;
            }
        }
        if (!output_options_agree(as)) return 1;
        for (int i = reader.index; i < argc; ++i) as.run.source_files.emplace_back(argv[i]);
        if (as.run.source_files.empty()) {
            err.write("No files found!\n");
            return 128;
        }
        // Without -o the first source names the output. The cut below applies to both origins, so
        // "prog.asm" gives "prog" and "-o out.bin" gives "out".
        if (!as.opt.output_given) as.opt.output_base = as.run.source_files.front();
        as.opt.output_base = cut_output_base(as.opt.output_base);

        run_first_pass(as);
        select_section(as, 0, nullptr);
        // Pass 1 has shown whether the module is relocatable; its object is then a .ro file.
        if (as.sections.relocatable_output && as.opt.image_format != image::Format::s19) {
            // This stops the run before open_output_files is called. Because s19 is the default, a
            // run without -F does not get here.
            err.print("%s: %s -- %s\n", as.run.program_name.c_str(), msg::format_for_relocatable,
                      image::format_name(as.opt.image_format));
            return 1;
        }
        // The pass number changes before the reset and the opening of the output files, so both
        // already run as part of pass 2.
        as.run.pass = 2;
        reset_for_pass(as);
        open_output_files(as);
        run_pass(as);
        // Blocks left open are reported before the diagnostics are flushed, and the end report
        // comes after both, so it follows the last messages of the pass.
        report_open_blocks(as);
        flush_diagnostics(as);
        select_section(as, 0, nullptr);
        print_end_report(as);
        finish_object_file(as);
        if (!as.opt.depfile.empty()) write_depfile(as);
        // An 8-bit exit status would read 256 errors as success: cap the count. A faulty
        // command line is never a success.
        int status = as.diag.error_count > 255 ? 255 : as.diag.error_count;
        // A clean count with a faulty command line becomes 1; otherwise the count stands.
        return status == 0 && as.run.command_line_faulty ? 1 : status;
    } catch (const FatalError&) {
        // Where the caller passes this on as its exit status, the 8 bits kept of -1 read as 255.
        return -1;
    }
}

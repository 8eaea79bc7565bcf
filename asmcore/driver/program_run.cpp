// Program entry of the assemblers: start-up, the command line, the two passes, the exit status.
#include <cstdio>
#include <cstring>

#include "asmcore/driver/assembler.h"

namespace {

void write_option_message(Assembler& as, const char* text, char c) {
    OutputSink& err = *as.env.standard_error;
    err.write(as.run.program_name);
    err.write(text, std::strlen(text));
    err.put(c);
    err.put('\n');
}

void write_usage(Assembler& as) {
    OutputSink& err = *as.env.standard_error;
    err.write("Usage:\n");
    err.print("  %s <-lcefgsx [-o output file] [-p init. file]> [files]...\n", as.run.program_name.c_str());
    err.write("\n   l = Generate listing");
    err.write("\n   c = Machine Cycles");
    err.write("\n   e = Macro Expansion");
    err.write("\n   f = Macro Look-up First");
    err.write("\n   g = Generate Expanded constants");
    err.write("\n   s = Symbol Table");
    err.write("\n   x = Cross Reference");
    err.write("\n   o = [Output file name]");
    err.write("\n   p = [Printer init. file name]");
    err.write("\n\n");
}

// The state every run starts from, in the order of start-up.
void initialise(Assembler& as) {
    as.listing.listing_stream = as.env.standard_output;
    std::tm now = as.env.clock ? as.env.clock() : std::tm{};
    format_date_text(now, as.run.date_text);
    as.backend->register_reserved_words(as);
    as.symbols.narg_symbol = find_symbol(as, "NARG");
}

// Reads every source file once, in command-line order.
void run_pass(Assembler& as) {
    as.input.end_seen = false;
    as.input.line_number = 0;
    for (const std::string& name : as.run.source_files) {
        std::unique_ptr<InputFile> file = as.env.files->open_read(name);
        if (!file) {
            // The message belongs on the console even while a listing file is written; the
            // line end goes through the listing only when the listing is the console.
            OutputSink& out = *as.env.standard_output;
            out.print("%.*s: can't open [%s], in Pass %d", static_cast<int>(as.backend->identity.size()),
                      as.backend->identity.data(), name.c_str(), as.run.pass);
            if (as.listing.listing_stream == &out)
                listing_newline(as);
            else
                out.put('\n');
            continue;
        }
        note_input_file(as, name);
        SourceFile& level = as.input.stack.input_levels[0];
        level.name = name;
        level.file = std::move(file);
        level.pos = level.len = 0;
        level.at_end = false;
        as.input.stack.input_top = 0;
        assemble_file(as);
        close_include_levels(as);
        level.file.reset();
    }
}

}  // namespace

void format_date_text(const std::tm& t, char (&out)[25]) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int wday = (t.tm_wday >= 0 && t.tm_wday < 7) ? t.tm_wday : 0;
    int mon = (t.tm_mon >= 0 && t.tm_mon < 12) ? t.tm_mon : 0;
    auto digits = [](int v, unsigned modulus) { return static_cast<unsigned>(v) % modulus; };
    std::snprintf(out, sizeof out, "%s %s %02u %02u:%02u:%02u %04u", days[wday], months[mon],
                  digits(t.tm_mday, 100), digits(t.tm_hour, 100), digits(t.tm_min, 100), digits(t.tm_sec, 100),
                  digits(t.tm_year + 1900, 10000));
}

std::string cut_output_base(const std::string& name) {
    // The base ends at the first "." that follows some character other than ".".
    bool seen_other = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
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
        if (std::strcmp(argv[r.index], "--") == 0) {
            ++r.index;
            return -1;
        }
    }
    const char* arg = argv[r.index];
    char c = arg[r.pos];
    const char* letter = std::strchr(letters, c);
    if (c == ':' || letter == nullptr) {
        write_option_message(as, ": illegal option -- ", c);
        if (arg[++r.pos] == '\0') {
            ++r.index;
            r.pos = 1;
        }
        return '?';
    }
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

int run_assembler(Assembler& as, int argc, char** argv) {
    as.run.program_name = argc > 0 ? argv[0] : "";
    try {
        initialise(as);
        OutputSink& err = *as.env.standard_error;
        err.print("\nMacro Cross Assembler %.*s Version (%1d.%1d%1d)\n",
                  static_cast<int>(as.backend->identity.size()), as.backend->identity.data(),
                  VERSION_MAJOR, VERSION_MINOR, VERSION_RELEASE);
        err.write("Two-pass relocating macro cross assembler of the vork family\n\n");
        if (argc < 2) {
            write_usage(as);
            return 1;
        }
        OptionReader reader;
        as.opt.printer_init_file.clear();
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
            case 'o':
                as.opt.output_given = true;
                as.opt.output_base = reader.argument;
                break;
            case 'p': as.opt.printer_init_file = reader.argument; break;
            default: break;
            }
        }
        for (int i = reader.index; i < argc; ++i) as.run.source_files.emplace_back(argv[i]);
        if (as.run.source_files.empty()) {
            err.write("No files found!\n");
            return 128;
        }
        if (!as.opt.output_given) as.opt.output_base = as.run.source_files.front();
        as.opt.output_base = cut_output_base(as.opt.output_base);

        run_pass(as);
        select_section(as, 0, nullptr);
        as.run.pass = 2;
        reset_for_pass(as);
        open_output_files(as);
        run_pass(as);
        select_section(as, 0, nullptr);
        print_end_report(as);
        finish_object_file(as);
        // An 8-bit exit status would read 256 errors as success: cap the count.
        return as.diag.error_count > 255 ? 255 : as.diag.error_count;
    } catch (const FatalError&) {
        return -1;
    }
}

// Program run, source input, statement dispatch and diagnostics: state and entry points.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asmcore/driver/backend.h"
#include "asmcore/driver/diagnostic.h"
#include "asmcore/driver/io.h"
#include "asmcore/driver/lexical.h"
#include "asmcore/driver/observer.h"
#include "asmcore/driver/source_position.h"
#include "asmcore/output/image_formats.h"

struct Assembler;
struct SymbolEntry;

constexpr std::size_t STATEMENT_BUFFER_SIZE = 255;  // characters of one source statement
constexpr std::size_t MACRO_LINE_CUT = 254;         // characters kept of a queued expansion line
constexpr std::size_t PHYSICAL_LINE_LIMIT = 65536;  // characters of one source line before the run ends
constexpr std::size_t HELD_SOURCE_LIMIT = std::size_t{64} << 20;  // bytes of a source read only once
constexpr int FILE_LEVELS = 32;                     // command-line file plus 31 nested INCLUDEs
constexpr int MACRO_LEVELS = 17;                    // level 0 (outside macros) plus 16 nested calls
constexpr int VERSION_MAJOR = 3, VERSION_MINOR = 1, VERSION_RELEASE = 2;
constexpr const char* OPTION_LETTERS = "tlcefgp:sxo:I:D:F:qhV";

// Codes of the long options returned by next_option (above every option letter).
constexpr int LONG_HELP = 256, LONG_VERSION = 257, LONG_DIAGNOSTICS = 258, LONG_DEPFILE = 259, LONG_OPT = 260,
              LONG_QUIET = 261;
// The output formats and the symbol file.
constexpr int LONG_FORMAT = 280, LONG_FILL = 281, LONG_BIN_RANGE = 282, LONG_SYMBOLS = 283, LONG_SYMBOLS_FORMAT = 284;

// The outside world as the assembler sees it.
struct Environment {
    OutputSink* standard_output = nullptr;
    OutputSink* standard_error = nullptr;
    FileSystem* files = nullptr;
    std::function<std::tm()> clock;  // local date and time of the run
    AssemblyObserver* observer = nullptr;  // a tool watching the run (none for the programs)
};

// Where errors and warnings go besides the classic lines (--diagnostics).
enum class DiagnosticsForm : unsigned char {
    automatic,  // the editor form on standard error while a listing file takes the classic lines
    gnu,        // the editor form on standard error always; no classic lines on standard output
    classic,    // the classic lines alone
};

// Command-line options and their OPT counterparts. Not reset between the passes.
struct OptionState {
    bool opt_listing = false;             // -l
    bool opt_cycles = false;              // -c, OPT cycle/noc/contc
    bool opt_macro_expansion = false;     // -e, OPT mex/nomex
    bool opt_macro_first = false;         // -f, OPT first/nofirst/last
    bool opt_expanded_constants = false;  // -g, OPT gen/nogen
    bool opt_symbol_table = false;        // -s, OPT symbol
    bool opt_cross_reference = false;     // -x, OPT cref
    bool opt_bare_warnings = false;       // -t
    bool output_given = false;            // -o was used
    std::string output_base;              // path of the outputs without extension
    std::string printer_init_file;        // -p
    bool secondary_table_enabled = false; // a CPU option with CPU_MODE_SECONDARY (OPT z01)
    uint8_t cpu_modes = 0;                 // every CPU option given so far in the run (never cleared)
    std::vector<std::string> include_dirs;  // -I, searched in order by INCLUDE
    std::vector<std::string> definitions;   // -D NAME[=VALUE], as given
    DiagnosticsForm diagnostics_form = DiagnosticsForm::automatic;  // --diagnostics
    bool quiet = false;                     // -q: no banner, no console report for a clean run
    std::string depfile;                    // --depfile
    std::string command_line_opt;           // --opt: OPT keywords applied before each pass
    // The file of an absolute program (--format, --fill, --bin-range) and the symbol file.
    image::Format image_format = image::Format::s19;
    std::optional<uint8_t> image_fill;
    std::optional<image::AddressRange> image_range;
    std::string symbols_file;     // --symbols: written after a run without errors
    bool symbols_as_map = false;  // --symbols-format=map: "hhhh NAME" by address
    // Set afresh at the start of every pass (then from --opt), changed by the source.
    bool left_to_right = false;              // OPT ltr/noltr: every binary operator of one precedence
    bool label_only_lines = true;            // OPT label/nolabel: a lone label is a plain definition
    bool strict = false;                     // OPT strict: the classic reading of every form below
    bool zero_offset_kept = false;           // OPT offset0: 0,X keeps its 5-bit offset (6809)
    bool direct_page_declared = false;       // a SETDP or DIRECT was met in this pass
    uint8_t direct_page = 0;                 // SETDP: the page the DP register is declared to hold
    bool secondary_table_this_pass = false;  // OPT z01 reached in this pass (the table stays on)
    bool relax = false;                      // OPT relax/norelax: operand sizes over repeated rounds
    bool auto_branch = false;                // OPT autobranch/noautobranch (with relax): branches sized too
    uint8_t cpu_modes_this_pass = 0;         // the CPU options reached in this pass
    bool cycle_totals = false;               // OPT ct/noct: instruction lines show the running total
    int32_t cycle_total = 0;                 // cycles of the instructions since the start or OPT cc
};

// OPT ct: the instruction's cycles go into the running total (which stops at the largest int32_t).
inline void add_to_cycle_total(OptionState& o, int cycles) {
    int64_t sum = int64_t{o.cycle_total} + cycles;
    o.cycle_total = sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}

// The kept values of the option reader between calls.
struct OptionReader {
    int index = 1;
    int pos = 1;
    const char* argument = nullptr;
};

// One open source file with its read buffer.
struct SourceFile {
    std::string name;
    int file_id = -1;        // in RunState::files_read
    int32_t file_line = 0;   // lines read from this file so far
    std::unique_ptr<InputFile> file;
    std::unique_ptr<char[]> buffer;
    std::size_t pos = 0, len = 0;
    bool at_end = false;
    bool block_has_tab = false;      // the block in the buffer holds a tab
    bool block_drops_bytes = false;  // ... a CR or a control-Z
    bool block_has_nul = false;      // ... a NUL
};

constexpr std::size_t SOURCE_BLOCK_SIZE = 1 << 16;

// One macro expansion level: the argument count of its call and its queue of pending lines.
// The queue is one text buffer with the end offset of each line, filled whole by a call
// before its first line is read.
struct ExpansionLevel {
    int32_t saved_narg = 0;
    const SymbolEntry* macro = nullptr;  // the macro whose lines these are
    SourcePosition call;                 // the statement that called it
    // Where each body line stands (queued line k is body line k): the macro's own list, which a
    // definition met inside the expansion may change, so it is read with a bounds check.
    const std::vector<BodyPlace>* body_places = nullptr;
    int32_t outer_local_scope = 0;  // the span of local labels the call interrupted
    std::string text;
    std::vector<uint32_t> line_ends;
    std::size_t next_line = 0;
    bool has_line() const { return next_line < line_ends.size(); }
    void push_line(std::string_view line) {
        text.append(line);
        line_ends.push_back(static_cast<uint32_t>(text.size()));
    }
    // The body line of the line taken last.
    BodyPlace place_of_last_line() const {
        if (!body_places || next_line == 0 || next_line > body_places->size()) return {};
        return (*body_places)[next_line - 1];
    }
    std::string_view take_line() {
        std::size_t begin = next_line ? line_ends[next_line - 1] : 0;
        std::size_t end = line_ends[next_line++];
        std::string_view line(text.data() + begin, end - begin);
        return line;
    }
    void clear() {
        text.clear();
        line_ends.clear();
        next_line = 0;
    }
};

struct SourceStack {
    std::array<SourceFile, FILE_LEVELS> input_levels;
    int input_top = 0;
    bool include_active = false;
    std::array<ExpansionLevel, MACRO_LEVELS> macro_levels;
    int macro_depth = 0;
    bool expanding_macro = false;
};

struct InputState {
    SourceStack stack;
    // The statement and its NUL, with room behind for a read of LINE_SCAN_WORD bytes that starts
    // at the NUL (fields are cut a word at a time).
    char source_line[STATEMENT_BUFFER_SIZE + LINE_SCAN_WORD] = {};
    std::size_t source_length = 0;
    bool line_was_cut = false;  // the last line read was longer than the statement buffer
    bool line_has_nul = false;  // the last line read holds a NUL character (which ends it)
    bool line_from_macro = false;  // the last line read came from an expansion queue
    int line_level = 0;            // ... and the macro level of that queue
    int32_t line_number = 0;
    bool end_seen = false;
    // The text of every source that can be read only once (a pipe, a FIFO, a socket), read
    // whole when it is first opened and read from here in both passes.
    std::map<std::string, std::string> held_sources;
};

// The field buffers, like the source line, have room behind for a read of LINE_SCAN_WORD bytes
// that starts at the NUL (the listing copies fields a word at a time).
struct StatementState {
    char label_field[SYMBOL_LENGTH + LINE_SCAN_WORD] = {};
    std::size_t label_length = 0;  // of label_field
    char opcode_field[STATEMENT_BUFFER_SIZE + LINE_SCAN_WORD] = {};
    uint64_t opcode_key = 0;  // the operation word's bytes as written, first byte highest; 0 past 8
    // The operand field with the rest of the line, NUL-terminated: a view into the source line,
    // or into operand_buffer for a text from elsewhere (the command line).
    char operand_buffer[STATEMENT_BUFFER_SIZE + LINE_SCAN_WORD] = {};
    const char* operand_text = operand_buffer;
    const char* operand_cursor = operand_text;
    int opcode_column = 0;   // 1 + offset of the operation field in the line; 0 without one
    int operand_column = 0;  // 1 + offset of the operand field in the line; 0 without one
    int fault_column = 0;    // column of the field or operand being processed
    int32_t line_address = 0;
    uint16_t line_section = 0;
    bool show_value = false;
    bool suppress_listing = false;
    bool force_listing = false;
    int line_cycles = 0;
};

struct DiagnosticState {
    int32_t error_count = 0;
    int32_t warning_count = 0;
    int32_t last_error_line = 0;
    int32_t last_warning_line = 0;
    // Set while a message concerns another place than the statement being read (a block
    // left open at the end of the source).
    const SourcePosition* position_override = nullptr;
    // Set while a command-line value is checked: messages are only counted here.
    bool counting_only = false;
    int32_t counted = 0;
    // The editor form: the message of the statement being processed, held until the statement
    // is over so that its follow-on messages become notes of it.
    bool pending = false;
    Diagnostic pending_message;
    int32_t pending_line = 0;             // the statement of the last editor-form message
    const char* swallowed_cause = nullptr;  // ... when it was not shown: what it was
    bool hide_editor_form = false;          // the message being reported has a classic line only
    // A missing INCLUDE (known from pass 1 on): the first one's message carries a note that
    // sums up the undefined symbols, whose messages are not shown apart.
    bool include_missing = false;
    bool include_summary_given = false;
    // Where each name defined more than once was first defined in pass 2.
    std::map<const SymbolEntry*, SourcePosition> first_definitions;
};

// Hash index over one constant operation table: operation words of up to 8 characters packed
// into a 64-bit key. Built once per run; a table with longer words falls back to binary search.
struct OperationIndex {
    static constexpr std::size_t SLOTS = 1024;  // a power of two, well above any table's rows
    struct Slot {
        uint64_t key = 0;
        const OpcodeEntry* row = nullptr;
    };
    std::span<const OpcodeEntry> table;
    bool packed = false;      // the table is small enough for the slots
    bool long_words = false;  // some mnemonic does not fit a key (found by binary search)
    std::array<Slot, SLOTS> slots{};
};

// Operation words of up to 8 characters met before, as written, each with the table row it
// named and the setting of the secondary table it was found under. A program uses few
// mnemonics, so most statements find theirs here without lowering the word and probing the
// tables. Only rows of the instruction and directive tables are kept. A word has two slots to
// go to, so two frequent words of one hash cannot keep pushing each other out.
struct RecentOperations {
    static constexpr std::size_t SETS = 128;  // a power of two
    struct Slot {
        uint64_t word = 0;  // the bytes as written, first byte highest; 0 for an empty slot
        const OpcodeEntry* row = nullptr;
        uint8_t tables_enabled = 0;  // CPU_MODE_SECONDARY and CPU_MODE_TERTIARY as they were
    };
    // Each set: the word met last first, the one met before it second.
    std::array<std::array<Slot, 2>, SETS> sets{};
};

// The MACRO line of a macro and the place of each of its body lines.
struct MacroOrigin {
    SourcePosition opened;
    std::vector<BodyPlace> lines;
};

// A name defined with -D, and the definition as given.
struct CommandLineSymbol {
    const SymbolEntry* symbol;
    const std::string* definition;
};

// Run-wide values of the driver.
// A file the run writes: its path, its name in messages and the message when it is an input.
struct RunOutput {
    std::string path;
    const char* kind;      // "object file", "listing file", ...
    const char* is_input;  // the fatal message when the output is one of the run's inputs
    const char* is_output = nullptr;  // its own fatal message when it is another output's file
};

struct RunState {
    int pass = 1;
    char date_text[25] = {};
    std::string program_name;        // argument 0, as typed
    std::vector<std::string> source_files;
    std::vector<std::string> files_read;  // every source and included file opened, first-read order
    std::vector<RunOutput> outputs;       // every file the run writes, known before the first is created
    std::string fatal_text;               // a fatal message built for the run (names in it)
    bool command_line_faulty = false;     // an illegal option or a missing option argument
    std::map<const SymbolEntry*, MacroOrigin> macro_definitions;  // where each macro was defined
    std::vector<CommandLineSymbol> command_line_symbols;           // the -D names, once entered
    bool applying_definitions = false;                             // the -D lines are being read
    bool operation_index_ready = false;
    OperationIndex primary_index, secondary_index, tertiary_index, directive_index;
    RecentOperations recent_operations;
};

// Thrown by fatal_error; run_assembler turns it into exit status -1.
struct FatalError {
    const char* message;
};

// The core row that stands for any user macro (never searched).
inline constexpr OpcodeEntry macro_row{"macro", CLASS_MACRO, 0, 0};

// Program run.
int run_assembler(Assembler& as, int argc, char** argv);
// The next option letter (or LONG_ code), '?' for a refused one, -1 at the first file name.
int next_option(OptionReader& reader, Assembler& as, int argc, char** argv, const char* letters);
int next_long_option(OptionReader& reader, Assembler& as, int argc, char** argv);
std::string cut_output_base(const std::string& name);
void format_date_text(const std::tm& t, char (&out)[25]);
void reset_for_pass(Assembler& as);

// Source input.
// Opens a source or included file. A file that can be read only once is read whole at its
// first opening (fatal past HELD_SOURCE_LIMIT bytes) and its text is handed out at every
// opening. nullptr when the file cannot be opened.
std::unique_ptr<InputFile> open_source_file(Assembler& as, const std::string& name);
int read_source_line(Assembler& as);
void assemble_file(Assembler& as);
// Enters a new file level above input_top. False when all file levels are in use.
bool enter_include_level(Assembler& as, const std::string& name, std::unique_ptr<InputFile> file);
// Closes every included level still open (after END inside an included file).
void close_include_levels(Assembler& as);

// Statement parsing and dispatch.
bool split_fields(Assembler& as);
// Makes a copy of text (cut to the statement buffer) the operand field, the cursor at its start.
void set_operand_text(StatementState& st, std::string_view text);
void dispatch_statement(Assembler& as);
const OpcodeEntry* find_operation(Assembler& as, const char* word);
// The same for the statement's operation field.
const OpcodeEntry* find_statement_operation(Assembler& as);

// The index of a file in the run's list of files read, entered on first use.
int note_file_read(Assembler& as, const std::string& name);

// Diagnostics: errors and warnings act in pass 2 only. The classic lines print the message
// alone; the editor form adds the detail (the symbol, the word), or the detail formatted from
// a printf format and its values (formatted only when the message is shown).
void report_error(Assembler& as, const char* message, std::string_view detail = {});
void report_warning(Assembler& as, const char* message, std::string_view detail = {});
[[gnu::format(printf, 3, 4)]] void report_error_detail(Assembler& as, const char* message, const char* format, ...);
[[gnu::format(printf, 3, 4)]] void report_warning_detail(Assembler& as, const char* message, const char* format,
                                                         ...);
// A name defined more than once: "Symbol Redefined" at every definition; in the editor form
// only at the later ones, with a note naming the first.
void report_redefinition(Assembler& as, const SymbolEntry& symbol, std::string_view name);
// The editor-form message still held (at the end of a run, before a fatal end).
void flush_diagnostics(Assembler& as);
// An INCLUDE whose file is found nowhere: "File not found", naming it with the system's reason;
// the undefined symbols of the run are then summed up in a note of this message.
void report_missing_include(Assembler& as, const std::string& name, int reason);
// A command-line source that cannot be opened (an error of pass 2, with the system's reason).
void report_unreadable_source(Assembler& as, const std::string& name, int reason);
// A source definition of a -D name: reported (with the definition as given) and refused.
// False when name is no -D name or the -D lines themselves are being read.
bool refuse_command_line_name(Assembler& as, const SymbolEntry* symbol);
// The same test without a message.
bool is_command_line_name(const Assembler& as, const SymbolEntry* symbol);
// Whether the editor form goes to standard error in this run.
bool editor_form_on_standard_error(const Assembler& as);
// The operand character at p (in operand_text) is the one at fault from here on.
void note_fault_at(Assembler& as, const char* p);
// The position of the statement being processed, as tools see it.
SourcePosition statement_position(const Assembler& as);
// A fatal error; the editor form adds the detail (a file and the system's reason) and places
// it at the statement being processed unless at_statement is false (the command line).
[[noreturn]] void fatal_error(Assembler& as, const char* message, std::string_view detail = {},
                              bool at_statement = true);
// A fatal error about a file of the command line: the editor form names it and, when reason
// is an errno value other than 0, the system's reason.
[[noreturn]] void fatal_file_error(Assembler& as, const char* message, const std::string& path, int reason);
// "path: reason" (the system's text for an errno value), or the path alone for reason 0.
std::string file_reason(const std::string& path, int reason);

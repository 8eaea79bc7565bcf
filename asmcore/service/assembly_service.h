// The assembly service: one run of the two passes over a program whose files come from memory
// (the buffers a tool holds open) and from disk for the rest, turned into a plain result that
// tools query: messages with their places and notes, symbols with definition and reference
// sites, per line its address, bytes and cycles, macros and INCLUDE edges.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "asmcore/driver/backend.h"
#include "asmcore/driver/io.h"

// A place in a file of the result: files[file], line and column counted from 1 (column 0: not
// known). file is -1 for a place outside every file (the command line).
struct ServiceSite {
    int file = -1;
    int32_t line = 0;
    int column = 0;
    bool operator==(const ServiceSite&) const = default;
};

struct ServiceNote {
    ServiceSite site;
    std::string text;
};

struct ServiceMessage {
    bool error = true;
    ServiceSite site;
    std::string text;    // the message as the assembler prints it
    std::string symbol;  // what the message names in particular (the symbol, the word, the value), if any
    std::vector<ServiceNote> notes;
};

enum class LineKind : uint8_t {
    blank,       // empty or comment line
    statement,   // a statement that was assembled
    skipped,     // a statement in the false branch of a conditional
    macro_body,  // a line stored into a macro being defined
};

// What a row of the operation tables made of a statement's operation word.
enum class OperationKind : uint8_t { none, unknown, instruction, directive, macro };

// One line processed in pass 2, in the order of the run. A line of a macro expansion stands at
// the outermost call (from_macro), after the call's own line.
struct ServiceLine {
    ServiceSite site;  // the column is that of the line's first character (1)
    LineKind kind = LineKind::blank;
    OperationKind operation = OperationKind::none;
    bool from_macro = false;
    int32_t address = 0;     // the location counter at the start of the statement
    uint16_t section = 0;
    int byte_count = 0;      // code bytes of the statement
    uint32_t code_offset = 0;  // its first kept bytes (up to 64) in AssemblyResult::code
    int kept_bytes = 0;
    int cycles = 0;          // machine cycles of an instruction (0 when not known)
    int alternate_cycles = 0;  // the same with AssemblyResult::alternate_option (0: none)
    int label_length = 0;    // the label field as written (column 1)
    int opcode_column = 0, opcode_length = 0;  // 0: no operation field
    int operand_column = 0, operand_end = 0;   // the operand as far as the statement read it
    std::string_view mnemonic;  // the table row's word (lower case) for instructions and directives
    std::string expanded_text;  // a line of a macro expansion: its text after substitution
};

struct ServiceSymbol {
    std::string name;         // as the table keys it (a local label with its span: "loop@12")
    std::string source_name;  // as the source writes it ("loop@")
    int32_t value = 0;
    uint32_t flags = 0;          // the symbol table's flag word (SYM_...)
    bool defined = false;        // has a definition in the program or on the command line
    bool command_line = false;   // defined by -D
    ServiceSite definition;      // file -1 when defined nowhere in a file
    std::vector<ServiceSite> references;  // in the order met, no repeats
};

struct ServiceMacro {
    std::string name;
    ServiceSite definition;
    std::vector<std::string> body;
};

struct ServiceInclude {
    ServiceSite from;  // the INCLUDE statement (column of its operand)
    int file = -1;     // the file it opened
    std::string name;  // the name the file was opened under
    int written_length = 0;  // characters of the name as the statement writes it
};

struct AssemblyResult {
    std::vector<std::string> files;  // every file read, as the file system resolved it, first-read order
    std::vector<ServiceMessage> messages;
    std::vector<ServiceLine> lines;
    std::vector<uint8_t> code;
    std::vector<ServiceSymbol> symbols;  // sorted by name
    std::vector<ServiceMacro> macros;
    std::vector<ServiceInclude> includes;
    std::vector<std::string> registers;  // the register names of the CPU, as the back-end enters them
    uint8_t cpu_modes = 0;       // the CPU options the program turned on (CPU_MODE_... bits)
    // A CPU option that gives other cycle figures (the 6309's native mode), when the program can
    // take it and has not; the lines then hold both figures.
    std::string alternate_option;
    int status = 0;              // the exit status the program would give
    std::string console;         // what the run wrote to its standard streams
    // Looks a name up in symbols; null when absent.
    const ServiceSymbol* find_symbol(std::string_view name) const;
    const ServiceMacro* find_macro(std::string_view name) const;
    // The index of a file in files, -1 when the program did not read it.
    int file_index(std::string_view path) const;
};

// The files of one program: open buffers by absolute path, the disk for every other name.
// Relative names are taken from the base folder (the folder the command-line program would be
// run in). Only regular files are read from disk; files the run creates are discarded.
class OverlayFileSystem final : public FileSystem {
public:
    explicit OverlayFileSystem(std::string base_folder);
    // The absolute, lexically normalised form of a name.
    std::string resolve(const std::string& name) const;
    void set_buffer(const std::string& path, std::string text);
    void drop_buffer(const std::string& path);
    const std::string* buffer(const std::string& path) const;
    const std::string& base() const { return base_; }

    std::unique_ptr<InputFile> open_read(const std::string& name) override;
    std::unique_ptr<OutputSink> create_write(const std::string& name) override;
    std::optional<FileId> identify(const std::string& name) override;

private:
    std::string base_;
    std::map<std::string, std::shared_ptr<const std::string>> buffers_;
    RealFileSystem disk_;
};

// The fields of one source line as the statement reader cuts them (columns from 1, 0: none).
struct LineFields {
    bool statement = false;  // false for a comment or blank line
    int label_length = 0;
    int opcode_column = 0, opcode_length = 0;
    int operand_column = 0;
};

struct Assembler;

// Cuts lines with the assembler's own field reader, for a text that has not been assembled
// (a line being typed).
class FieldCutter {
public:
    explicit FieldCutter(const Backend& backend);
    ~FieldCutter();
    FieldCutter(const FieldCutter&) = delete;
    FieldCutter& operator=(const FieldCutter&) = delete;
    LineFields cut(std::string_view line);

private:
    std::unique_ptr<Assembler> as_;
};

struct AssemblyRequest {
    const Backend* backend = nullptr;
    std::vector<std::string> sources;       // the program's files in order (usually one)
    std::vector<std::string> include_dirs;  // -I
    std::vector<std::string> definitions;   // -D NAME[=VALUE]
    std::vector<std::string> opt_keywords;  // --opt lists
    bool macro_first = false;               // -f
    bool alternate_cycles = true;           // also the figures of a CPU option that changes them
};

// Assembles the program once, both passes, as the command-line program would with -c.
// Never throws for a fault of the sources: a failed run is a result with messages.
AssemblyResult assemble_program(const AssemblyRequest& request, OverlayFileSystem& files);

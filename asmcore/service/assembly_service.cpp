// The assembly service: runs the program through run_assembler with an observer that copies
// what pass 2 reports into an AssemblyResult, then reads the symbol table and the macros.
#include "asmcore/service/assembly_service.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "asmcore/driver/assembler.h"

namespace {

// Holds a share of the text, so a reader that is already open keeps its text even when set_buffer
// replaces the buffer or drop_buffer removes it.
class BufferInput final : public InputFile {
public:
    explicit BufferInput(std::shared_ptr<const std::string> text) : text_(std::move(text)) {}
    std::size_t read(char* buf, std::size_t cap) override {
        // pos_ never passes the size, so the subtraction cannot wrap. A 10-byte text read with cap
        // 4 gives 4, 4, 2 and then 0 for the end.
        std::size_t n = std::min(cap, text_->size() - pos_);
        std::memcpy(buf, text_->data() + pos_, n);
        pos_ += n;
        return n;
    }

private:
    std::shared_ptr<const std::string> text_;
    std::size_t pos_ = 0;
};

class DiscardSink final : public OutputSink {
public:
    DiscardSink() : OutputSink(4096) {}

protected:
    void write_through(const char*, std::size_t) override {}
};

// Keeps at most a fixed amount of what a run writes to its console.
class BoundedSink final : public OutputSink {
public:
    static constexpr std::size_t LIMIT = 1 << 16;
    explicit BoundedSink(std::string& target) : OutputSink(4096), target_(target) {}
    // The flush has to happen in this destructor: once the base destructor runs, a virtual call no
    // longer reaches this write_through. The target string must therefore outlive the sink.
    ~BoundedSink() override { flush_buffer(); }

protected:
    void write_through(const char* data, std::size_t n) override {
        // The limit applies to the target, not to the sink, so two sinks on one string share it.
        // With 65530 characters held and 10 arriving, 6 are kept and the rest is dropped without
        // an error.
        if (target_.size() < LIMIT) target_.append(data, std::min(n, LIMIT - target_.size()));
    }

private:
    std::string& target_;
};

// The observer of the run: places are kept as the core gives them (run line, file index of the
// run's list, line within the file) and turned into sites when the run has ended.
// Where the service places the statement being processed: a line of a macro expansion at the
// outermost call (its bytes and references belong to the call line in the editor), any other
// line where it stands.
SourcePosition call_site_position(const Assembler& as) {
    if (!as.input.line_from_macro) return statement_position(as);
    // File, line and column come from the call at level 1, however deep the expansion is nested;
    // only the run line number is replaced by that of the expanded line.
    SourcePosition pos = as.input.stack.macro_levels[1].call;
    pos.line_number = as.input.line_number;
    return pos;
}

// Messages, lines and code go straight into the result during the run. Terms and includes wait
// here, because the symbol slots and the file list they refer to are built by assemble_program
// only after the run.
class Collector final : public AssemblyObserver {
public:
    explicit Collector(AssemblyResult& result) : result_(result) {}

    struct Term {
        // The number of the symbol table entry, translated through symbol_slot after the run.
        uint32_t symbol;
        ServiceSite site;
    };
    std::vector<Term> terms;
    struct Include {
        ServiceSite site;
        std::string name;  // as opened
        int written;       // characters of the name as the INCLUDE writes it
    };
    std::vector<Include> includes;

    static ServiceSite site_of(const SourcePosition& pos) { return {pos.file_id, pos.file_line, pos.column}; }

    // Keeps assemble_program from adding a second message for a run that ended with a negative
    // status.
    bool fatal_seen = false;  // a fatal error came as a message

    void message(Assembler&, const Diagnostic& d) override {
        if (d.severity == Severity::fatal) fatal_seen = true;
        ServiceMessage m;
        m.error = d.severity != Severity::warning;
        m.site = site_of(d.place);
        if (m.site.column <= 0) m.site.column = 1;
        m.text = d.text;
        m.symbol = d.detail;
        for (const DiagnosticNote& note : d.notes) {
            ServiceSite site = site_of(note.place);
            if (site.column <= 0) site.column = 1;
            m.notes.push_back({site, note.text});
        }
        result_.messages.push_back(std::move(m));
    }

    // Must append exactly one ServiceLine per call, even when there are no fields to describe:
    // site_of_line and the alternate cycle figures find a line by its position in result_.lines.
    void statement(Assembler& as, bool fields, bool captured) override {
        const StatementState& st = as.stmt;
        const InputState& in = as.input;
        ServiceLine line;
        SourcePosition pos = call_site_position(as);
        line.site = {pos.file_id, pos.file_line, 1};
        line.from_macro = in.line_from_macro;
        // The site of such a line is the macro call, so the expanded text cannot be looked up in
        // the file and is copied here.
        if (line.from_macro) line.expanded_text.assign(in.source_line, in.source_length);
        line.address = st.line_address;
        line.section = st.line_section;
        line.byte_count = as.emit.line_code_count;
        // byte_count takes the count as it stands; kept_bytes is capped at what line_code can
        // hold, so the copy below stays inside the array.
        line.kept_bytes = std::min(as.emit.line_code_count, LINE_CODE_SIZE);
        // Taken before the insert, so the bytes of this line are the kept_bytes entries of
        // result_.code that start at code_offset.
        line.code_offset = static_cast<uint32_t>(result_.code.size());
        result_.code.insert(result_.code.end(), as.emit.line_code.begin(), as.emit.line_code.begin() + line.kept_bytes);
        line.cycles = st.line_cycles;
        if (fields || captured) {
            // The capture test comes first: a line stored into a macro body is macro_body whatever
            // the state of conditional assembly.
            line.kind = captured ? LineKind::macro_body : as.cond.assembling ? LineKind::statement : LineKind::skipped;
            line.label_length = static_cast<int>(std::strlen(st.label_field));
            // A full label field may hold a shortened label, so the length is counted again in the
            // source line: a label of 20 characters measures 16 in the field and 20 here.
            if (line.label_length == static_cast<int>(SYMBOL_LENGTH)) {
                // The label field keeps 16 characters; the line shows how long the label is.
                const char* p = in.source_line;
                while (!is_field_end(*p)) ++p;
                line.label_length = static_cast<int>(p - in.source_line);
            }
            line.opcode_column = st.opcode_column;
            line.opcode_length = static_cast<int>(std::strlen(st.opcode_field));
            line.operand_column = st.operand_column;
            if (st.operand_column > 0) {
                const char* end = st.operand_cursor;
                // The cursor may point outside operand_text, and comparing or subtracting
                // unrelated pointers is undefined, so both are compared as integers.
                const auto at = reinterpret_cast<std::uintptr_t>(end);
                const auto field = reinterpret_cast<std::uintptr_t>(st.operand_text);
                // With the operand at column 20 and the cursor 5 characters into operand_text the
                // end is 25. A cursor outside the buffer gives operand_column itself, an operand
                // of no length.
                line.operand_end = at >= field && at - field <= STATEMENT_BUFFER_SIZE
                                       ? st.operand_column + static_cast<int>(at - field)
                                       : st.operand_column;
            }
            // Lines being captured are not looked up; their operation keeps its default value.
            if (st.opcode_field[0] && !captured) {
                const OpcodeEntry* row = find_statement_operation(as);
                if (!row) {
                    line.operation = OperationKind::unknown;
                } else if (row->class_code == CLASS_MACRO) {
                    line.operation = OperationKind::macro;
                    // Calling a macro counts as a reference to its symbol. Inside an expansion the
                    // column is 0, since the opcode column belongs to the expanded text and not to
                    // the call line that the site names.
                    if (const SymbolEntry* sym = find_symbol(as, st.opcode_field))
                        terms.push_back({sym->number, {pos.file_id, pos.file_line, in.line_from_macro ? 0 : st.opcode_column}});
                } else {
                    line.operation = row->class_code == CLASS_DIRECTIVE ? OperationKind::directive
                                                                        : OperationKind::instruction;
                    line.mnemonic = row->mnemonic;
                }
            }
        }
        result_.lines.push_back(line);
    }

    void symbol_term(Assembler& as, const SymbolEntry& symbol, const char* name_start) override {
        const StatementState& st = as.stmt;
        SourcePosition pos = call_site_position(as);
        // Column 0 means that only the line is known. It stays 0 inside an expansion and for a
        // name that does not lie in operand_text.
        int column = 0;
        const auto at = reinterpret_cast<std::uintptr_t>(name_start);
        const auto field = reinterpret_cast<std::uintptr_t>(st.operand_text);
        // A name that starts 3 characters into an operand at column 16 is placed at column 19.
        if (!as.input.line_from_macro && st.operand_column > 0 && at >= field && at - field <= STATEMENT_BUFFER_SIZE)
            column = st.operand_column + static_cast<int>(at - field);
        terms.push_back({symbol.number, {pos.file_id, pos.file_line, column}});
    }

    void include_entered(Assembler& as, std::string_view name) override {
        SourcePosition pos = call_site_position(as);
        // Counted in the operand text, because the name passed in is the one opened and may differ
        // in length from what the statement says.
        int written = 0;
        while (!is_field_end(as.stmt.operand_text[written])) ++written;
        includes.push_back({{pos.file_id, pos.file_line, as.stmt.operand_column}, std::string(name), written});
    }

private:
    AssemblyResult& result_;
};

// Works on the text alone, without looking at the disk or following links. "/a/./b//../c" becomes
// "/a/c", a ".." at the root is ignored, and a relative path is taken from the root: "a/b" becomes
// "/a/b".
std::string normalise(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    // After a trailing slash i equals the size; substr accepts that and yields an empty part,
    // which is skipped. The next i lies past the size and ends the loop.
    while (i <= path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

}  // namespace

OverlayFileSystem::OverlayFileSystem(std::string base_folder) : base_(normalise(base_folder)) {}

// Buffers, disk access and the file list of a result all use this form, so different spellings of
// a path meet. With base "/w/src", "../inc/a.h" gives "/w/inc/a.h"; a path already resolved comes
// back unchanged.
std::string OverlayFileSystem::resolve(const std::string& name) const {
    if (!name.empty() && name[0] == '/') return normalise(name);
    return normalise(base_ + "/" + name);
}

void OverlayFileSystem::set_buffer(const std::string& path, std::string text) {
    buffers_[resolve(path)] = std::make_shared<const std::string>(std::move(text));
}

void OverlayFileSystem::drop_buffer(const std::string& path) { buffers_.erase(resolve(path)); }

// The pointer is borrowed: it holds only until the buffer of that path is replaced or dropped.
const std::string* OverlayFileSystem::buffer(const std::string& path) const {
    auto it = buffers_.find(resolve(path));
    return it == buffers_.end() ? nullptr : it->second.get();
}

// A buffer takes precedence over a disk file of the same path, and no such file needs to exist.
std::unique_ptr<InputFile> OverlayFileSystem::open_read(const std::string& name) {
    if (name.empty()) return nullptr;
    std::string path = resolve(name);
    auto it = buffers_.find(path);
    if (it != buffers_.end()) return std::make_unique<BufferInput>(it->second);
    // Only regular files: a device or a pipe (the tool's own standard input, an endless
    // stream) would stall the tool that asked for the assembly.
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted, while a folder is
    // refused like a missing file.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    return disk_.open_read(path);
}

// Succeeds for any name and creates nothing on disk, so output files opened through this file
// system leave no trace.
std::unique_ptr<OutputSink> OverlayFileSystem::create_write(const std::string&) {
    return std::make_unique<DiscardSink>();
}

std::optional<FileId> OverlayFileSystem::identify(const std::string& name) {
    if (name.empty()) return std::nullopt;
    std::string path = resolve(name);
    auto it = buffers_.find(path);
    if (it != buffers_.end()) {
        // A buffer is a file of its own: a device number no disk has, its place among the buffers.
        return FileId{UINT64_MAX, static_cast<uint64_t>(std::distance(buffers_.begin(), it))};
    }
    return disk_.identify(path);
}

// A binary search, which relies on assemble_program adding the symbols in the ascending name order
// of symbols_in_order. The name is the full one, including the number after the '@' of a local
// label.
const ServiceSymbol* AssemblyResult::find_symbol(std::string_view name) const {
    auto it = std::lower_bound(symbols.begin(), symbols.end(), name,
                               [](const ServiceSymbol& s, std::string_view n) { return s.name < n; });
    return it != symbols.end() && it->name == name ? &*it : nullptr;
}

const ServiceMacro* AssemblyResult::find_macro(std::string_view name) const {
    for (const ServiceMacro& m : macros)
        if (m.name == name) return &m;
    return nullptr;
}

// Compares the text exactly, so the caller passes a resolved path, as the entries of files are. A
// file that was not read gives -1.
int AssemblyResult::file_index(std::string_view path) const {
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i] == path) return static_cast<int>(i);
    return -1;
}

// Drives a fresh Assembler through a command line built from the request. The collector fills
// messages, lines and code during the run; the rest is derived afterwards in a fixed order: files
// before includes, and symbols before the references attached to them.
AssemblyResult assemble_program(const AssemblyRequest& request, OverlayFileSystem& files) {
    AssemblyResult result;
    std::string console;
    // Both sinks write to console and flush into it when destroyed, so console has to be declared
    // before them.
    BoundedSink out(console), err(console);
    Collector collector(result);
    auto as = std::make_unique<Assembler>();
    // The clock returns an all-zero time, so nothing the run takes from it depends on when the
    // service is called.
    as->env = Environment{&out, &err, &files, [] { return std::tm{}; }, &collector};
    as->backend = request.backend;

    std::vector<std::string> args{"vork", "-c"};
    if (request.macro_first) args.push_back("-f");
    for (const std::string& dir : request.include_dirs) args.insert(args.end(), {"-I", dir});
    for (const std::string& def : request.definitions) args.insert(args.end(), {"-D", def});
    for (const std::string& opt : request.opt_keywords) args.push_back("--opt=" + opt);
    // By the usual convention this ends the options, so that a source name starting with '-' is
    // still taken as a file.
    args.push_back("--");
    for (const std::string& source : request.sources) args.push_back(source);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not grow or change from here until
    // the run has ended.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    try {
        result.status = run_assembler(*as, static_cast<int>(args.size()), argv.data());
    } catch (const std::bad_alloc&) {
        result.status = -1;
    }
    // The sinks hold back output, so without these flushes the copy of the console, and the search
    // for its last line below, could miss the end.
    out.flush();
    err.flush();
    result.console = console;

    RunState& run = as->run;
    // The file index in a site counts in this list, so every name is kept, in its order; leaving
    // one out would shift the sites of later files.
    for (const std::string& name : run.files_read) result.files.push_back(files.resolve(name));
    // A source that cannot be opened and a fatal error come as messages; memory running out
    // while the run held no message is told here.
    if (result.status < 0 && !collector.fatal_seen) {
        // Its text is the last the run wrote to the console.
        ServiceMessage m;
        // "first\nlast" gives "last". A console that is empty or ends in a line feed gives no
        // text, and heap_full is used instead.
        const std::size_t nl = console.find_last_of('\n');
        m.text = nl == std::string::npos ? console : console.substr(nl + 1);
        if (m.text.empty()) m.text = msg::heap_full;
        SourcePosition pos = call_site_position(*as);
        m.site = {pos.file_id, pos.file_line, 1};
        result.messages.push_back(std::move(m));
    }
    // A rejected definition is recognised by its text on the console. It belongs to no source
    // line, so the message carries no site, and several rejections give one message.
    if (result.console.find(msg::bad_definition) != std::string::npos) {
        ServiceMessage m;
        m.text = msg::bad_definition;
        result.messages.push_back(std::move(m));
    }

    // Symbols: the table after pass 2, with definition sites from the lines of the run.
    auto site_of_line = [&](int32_t run_line) -> ServiceSite {
        if (run_line <= 0 || static_cast<std::size_t>(run_line) > result.lines.size()) return {};
        return result.lines[static_cast<std::size_t>(run_line) - 1].site;
    };
    SymbolState& table = as->symbols;
    // Leads from a symbol's number to its index in result.symbols; -1 marks the reserved symbols,
    // which are left out.
    std::vector<int> symbol_slot(table.entries.size(), -1);
    for (const SymbolEntry* e : symbols_in_order(*as)) {
        if (e->flags & SYM_RESERVED) continue;
        ServiceSymbol s;
        s.name.assign(e->name, e->name_length);
        // A local label is keyed with the number of its span after its '@'.
        const std::size_t at = s.name.find('@');
        // "loop@12" is shown as "loop@", the way the source writes it, while name keeps the number
        // that tells the spans apart.
        s.source_name = at == std::string::npos ? s.name : s.name.substr(0, at + 1);
        s.value = e->value;
        s.flags = e->flags;
        s.defined = (e->flags & (SYM_DEFINED | SYM_MACRO)) != 0;
        if (e->flags & SYM_MACRO) {
            // A macro without a recorded definition keeps the default site, with its column raised
            // to 1 below.
            auto it = run.macro_definitions.find(e);
            if (it != run.macro_definitions.end()) s.definition = Collector::site_of(it->second.opened);
            if (s.definition.column <= 0) s.definition.column = 1;
        } else if (s.defined) {
            s.definition = site_of_line(e->def_line);
            s.command_line = e->def_line == 0;
            if (s.command_line) s.definition = {};
            else if (result.lines.size() >= static_cast<std::size_t>(e->def_line) &&
                     result.lines[static_cast<std::size_t>(e->def_line) - 1].label_length == 0)
                s.definition.column = 0;  // defined by an operand (XREF), not a label
        }
        // Has to come before the push_back, while the size is still the index the symbol is about
        // to get.
        symbol_slot[e->number] = static_cast<int>(result.symbols.size());
        result.symbols.push_back(std::move(s));
        if (e->flags & SYM_MACRO) {
            ServiceMacro m;
            // s has been moved from by now, so the name is read back from the stored symbol.
            m.name = result.symbols.back().name;
            m.definition = result.symbols.back().definition;
            m.body = macro_body(*as, *e);
            result.macros.push_back(std::move(m));
        }
    }
    // A pass of its own, because the loop above skips reserved entries before it could look at
    // their register bits.
    for (const SymbolEntry* e : symbols_in_order(*as))
        if (e->flags & REGISTER_BITS) result.registers.emplace_back(e->name, e->name_length);
    for (const Collector::Term& t : collector.terms) {
        if (t.symbol >= symbol_slot.size() || symbol_slot[t.symbol] < 0) continue;
        std::vector<ServiceSite>& refs = result.symbols[static_cast<std::size_t>(symbol_slot[t.symbol])].references;
        // Each site is kept once. A macro call whose expansion uses a symbol three times gives
        // three equal sites at column 0, and so one reference.
        if (std::find(refs.begin(), refs.end(), t.site) == refs.end()) refs.push_back(t.site);
    }
    result.cpu_modes = as->opt.cpu_modes;
    // A CPU option of the back-end's own modes (beyond the tables) changes only the cycle
    // figures: assembled with it once more, each line gets its second figure.
    if (request.alternate_cycles && result.status >= 0)
        for (const CpuOption& option : request.backend->cpu_options) {
            const uint8_t tables = option.modes & (CPU_MODE_SECONDARY | CPU_MODE_TERTIARY);
            const uint8_t own = option.modes & ~(CPU_MODE_SECONDARY | CPU_MODE_TERTIARY);
            // An option fits when it adds a mode of its own that is still off and names at least
            // one table mode, all of which this run has on. An option with the secondary table and
            // one own mode thus fits a run that has the secondary table but not that mode.
            if (!own || (result.cpu_modes & own) || (result.cpu_modes & tables) != tables || !tables) continue;
            AssemblyRequest again = request;
            // Without this the inner call would start further runs of its own.
            again.alternate_cycles = false;
            again.opt_keywords.push_back(option.keyword);
            AssemblyResult other = assemble_program(again, files);
            // The figures are paired by line index, so runs of different length cannot be matched
            // and no second figures are given.
            if (other.lines.size() != result.lines.size()) break;
            for (std::size_t i = 0; i < other.lines.size(); ++i) result.lines[i].alternate_cycles = other.lines[i].cycles;
            result.alternate_option = option.keyword;
            break;
        }
    for (auto& [from, name, written] : collector.includes) {
        ServiceInclude inc;
        inc.from = from;
        inc.name = name;
        inc.written_length = written;
        // Resolved like the entries of files, so that the spelling matches; -1 if the file is not
        // among them.
        inc.file = result.file_index(files.resolve(name));
        result.includes.push_back(std::move(inc));
    }
    return result;
}

// This Assembler never runs a program: it only lends its input and statement state to
// split_fields, and the caller's backend must outlive it.
FieldCutter::FieldCutter(const Backend& backend) : as_(std::make_unique<Assembler>()) { as_->backend = &backend; }

// Defined here because deleting the Assembler held by as_ needs its complete type.
FieldCutter::~FieldCutter() = default;

// Each call overwrites the input and statement state of as_, so one FieldCutter must not be used
// by two threads at once.
LineFields FieldCutter::cut(std::string_view text) {
    InputState& in = as_->input;
    // As the file reader gives the line: cut to the statement buffer, tabs as spaces, no CR.
    std::size_t n = 0;
    for (char c : text) {
        if (c == '\r' || c == 26) continue;
        // n can reach STATEMENT_BUFFER_SIZE, so source_line needs one more place for the closing
        // 0. The characters dropped above take up no room.
        if (n == STATEMENT_BUFFER_SIZE || c == '\0' || c == '\n') break;
        in.source_line[n++] = c == '\t' ? ' ' : c;
    }
    in.source_line[n] = '\0';
    in.source_length = n;
    LineFields f;
    f.statement = split_fields(*as_);  // pass 1: reports nothing
    // Without a statement the lengths and columns keep their defaults.
    if (!f.statement) return f;
    const StatementState& st = as_->stmt;
    const char* p = in.source_line;
    while (!is_field_end(*p)) ++p;
    // Measured in the source line and not in the label field, so a label longer than the field
    // gets its full length.
    f.label_length = static_cast<int>(p - in.source_line);
    // "LOOP:" counts 5 and becomes 4; a lone ":" stays at 1.
    if (f.label_length > 1 && in.source_line[f.label_length - 1] == ':') --f.label_length;  // "name:"
    f.opcode_column = st.opcode_column;
    f.opcode_length = static_cast<int>(std::strlen(st.opcode_field));
    f.operand_column = st.operand_column;
    return f;
}

// Reads ".ro" text into modules: every line is checked for its syntax, length and checksum,
// every record for its field layout, and every symbol number for its declaration.
#include <cstdarg>
#include <cstdio>

#include "linker/messages.h"
#include "linker/object_module.h"

namespace vorklink {

namespace {

using ro::FieldReader;

// Turns the text of one object file into Module values for read_object_file. read cuts the text
// into lines, opens a module at the first non-blank line outside one, and hands each well-formed
// record to record, which picks a handler by letter and type; the handlers fill module_. Symbol
// numbers used by code, references and start addresses are checked in finish_module, once the end
// record has closed the module. fault is the shared error path: it reports at line_ and marks both
// module and file bad, so reading goes on but a faulty module is not delivered.
class ModuleReader {
public:
    ModuleReader(const std::string& file, bool from_library, Diagnostics& diag)
        : file_(file), from_library_(from_library), diag_(diag) {}

    // Reads the whole text; complete, fault-free modules are appended.
    bool read(std::string_view text, std::vector<Module>& modules);

private:
    void begin_module(int line);
    void record(const ro::ParsedRecord& r);
    void text_record(uint8_t subtype, FieldReader& in);
    void symbol_record(uint8_t subtype, FieldReader& in);
    void code_record(const ro::ParsedRecord& r, FieldReader& in);
    void relocation_record(uint8_t subtype, FieldReader& in);
    void end_record(const ro::ParsedRecord& r, FieldReader& in);
    void finish_module(std::vector<Module>& modules);
    bool check_section(uint32_t section);
    // Returns null after reporting a number that is already taken. The pointer goes into
    // module_.symbols, so the next call that grows the table may invalidate it.
    ModuleSymbol* declare(uint16_t number);
    // Checks a symbol number used by a body or end record once the whole header is known.
    void check_use(uint16_t number, int line, bool want_block, bool want_uncomm);
    std::string where(int line) const { return file_ + ":" + std::to_string(line); }
    void fault(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Held by reference, as diag_ is: the caller's string and Diagnostics must outlive the reader.
    const std::string& file_;
    bool from_library_;
    Diagnostics& diag_;
    Module module_;
    bool in_module_ = false;
    // Cleared for each module, while file_bad_ stays set to the end: a good module after a bad one
    // is still delivered, but read returns false.
    bool module_bad_ = false;
    // True from a stored code record until the next record, which has to be that code's tags.
    bool awaiting_tags_ = false;
    int line_ = 0;
    bool file_bad_ = false;
};

void ModuleReader::fault(const char* format, ...) {
    // A longer message is cut to 255 characters by vsnprintf, still with its terminator.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    diag_.error(where(line_), msg::bad_line, text);
    module_bad_ = true;
    file_bad_ = true;
}

// Returns false if anything in the file was faulty; modules that were complete and fault-free have
// been appended even then.
bool ModuleReader::read(std::string_view text, std::vector<Module>& modules) {
    ro::ParsedRecord r;
    bool any = false;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a final newline the last line is the whole rest. With one, the rest becomes
        // empty and the loop ends, so "R9...\n" counts as one line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank lines are skipped, so messages give the line number of the file
        // itself.
        ++line_;
        if (line.empty() || line == "\r") continue;
        ro::LineFault f = ro::parse_record(line, r);
        // A damaged line opens a module too. This has to come before the fault below, because
        // begin_module clears module_bad_ and would wipe out the mark.
        if (!in_module_) {
            begin_module(line_);
            any = true;
        }
        if (f != ro::LineFault::none) {
            fault("%s", ro::fault_text(f));
            // A damaged end record still ends its module, so the next one is read on its own.
            if (line.substr(0, 2) == "R9") finish_module(modules);
            continue;
        }
        record(r);
        if (r.letter == '9') finish_module(modules);
    }
    // The text ended inside a module. finish_module has not run for it, so its records are
    // dropped.
    if (in_module_) {
        diag_.error(where(line_), msg::no_end_record, module_.label().c_str());
        file_bad_ = true;
    } else if (!any) {
        diag_.error(file_, msg::empty_file);
        file_bad_ = true;
    }
    return !file_bad_;
}

void ModuleReader::begin_module(int line) {
    // finish_module may have moved the old contents out, so the next module starts from a fresh
    // value.
    module_ = Module{};
    module_.file = file_;
    module_.first_line = line;
    module_.from_library = from_library_;
    in_module_ = true;
    module_bad_ = false;
    awaiting_tags_ = false;
}

void ModuleReader::record(const ro::ParsedRecord& r) {
    FieldReader in(r.fields);
    uint8_t subtype = 0;
    // Looks at the subtype byte without consuming it, since the order rule below is checked before
    // a handler reads any field.
    bool is_tags = r.letter == '2' && r.type == ro::TYPE_RELOCATION && !r.fields.empty() &&
                   r.fields[0] == ro::RELOCATION_TAGS;
    if (awaiting_tags_ && !is_tags) {
        fault(msg::code_without_tags);
        // Cleared so that one missing tags record is reported once and not again at each later
        // record.
        awaiting_tags_ = false;
    }
    if (r.letter == '9') {
        end_record(r, in);
    } else if (r.type == ro::TYPE_SECTION_CODE || r.type == ro::TYPE_BLOCK_CODE) {
        code_record(r, in);
    } else {
        // Code records have no subtype byte and are handled above; in their messages the subtype
        // stays 0.
        subtype = in.byte();
        switch (r.type) {
        case ro::TYPE_TEXT: text_record(subtype, in); break;
        case ro::TYPE_SYMBOL: symbol_record(subtype, in); break;
        case ro::TYPE_RELOCATION: relocation_record(subtype, in); break;
        default: fault(msg::unknown_record, r.type, subtype); return;
        }
    }
    // The one place that reports wrong record lengths. Handlers simply return on a short read and
    // store nothing, and must consume all fields of a good record so that left() is 0 here.
    if (in.short_read())
        fault(msg::fields_short, r.type, subtype);
    else if (in.left() != 0)
        fault(msg::fields_long, r.type, subtype);
}

void ModuleReader::text_record(uint8_t subtype, FieldReader& in) {
    // Read ahead of the switch so that the text is consumed for each subtype, the ignored date
    // included; otherwise the record would count as too long.
    std::string_view text = in.text();
    switch (subtype) {
    case ro::TEXT_MODULE_NAME: module_.name = std::string(text); break;
    case ro::TEXT_IDENT:
        // The last text naming a CPU is the assembler's own (an IDNT text may read alike).
        if (text.substr(0, ro::CPU_TEXT_PREFIX.size()) == ro::CPU_TEXT_PREFIX)
            module_.cpu = std::string(text.substr(ro::CPU_TEXT_PREFIX.size()));
        break;
    case ro::TEXT_DATE: break;
    default: fault(msg::unknown_record, ro::TYPE_TEXT, subtype);
    }
}

bool ModuleReader::check_section(uint32_t section) {
    // Callers index section_length with the number or store it in a place, so they must stop when
    // this returns false.
    if (section < SECTION_COUNT) return true;
    fault(msg::bad_section, section);
    return false;
}

ModuleSymbol* ModuleReader::declare(uint16_t number) {
    // The symbol number is the index in the table, and gaps stay SymbolKind::none, which means
    // undeclared. Number 5 in a table of 2 grows it to 6 and leaves 2 to 4 as gaps.
    if (number >= module_.symbols.size()) module_.symbols.resize(static_cast<std::size_t>(number) + 1);
    ModuleSymbol& s = module_.symbols[number];
    if (s.kind != SymbolKind::none) {
        fault(msg::symbol_number_twice, number);
        return nullptr;
    }
    s.line = line_;
    return &s;
}

void ModuleReader::symbol_record(uint8_t subtype, FieldReader& in) {
    if (subtype == ro::SYMBOL_SECTION_LENGTH) {
        uint8_t section = in.byte();
        uint32_t length = in.longword();
        // Both fields are read before the section is checked, so a bad section number does not
        // also give a length fault.
        if (check_section(section)) module_.section_length[section] = length;
        return;
    }
    // The default case below takes what is left as a block record, so a new subtype has to be
    // handled before it can pass this bound.
    if (subtype > ro::SYMBOL_PUBLIC_IN_BLOCK) {
        fault(msg::unknown_record, ro::TYPE_SYMBOL, subtype);
        return;
    }
    // Built apart from the table, so that a short or duplicate record leaves no half-filled symbol
    // behind.
    ModuleSymbol s;
    uint16_t number = in.word();
    switch (subtype) {
    case ro::SYMBOL_PUBLIC:
        s.kind = SymbolKind::public_in_section;
        s.value = in.longword();
        break;
    case ro::SYMBOL_PUBLIC_IN_BLOCK:
        s.kind = SymbolKind::public_in_block;
        s.block = in.word();
        s.value = in.longword();
        break;
    case ro::SYMBOL_EXTERNAL: s.kind = SymbolKind::external; break;
    default:  // the two block records
        s.kind = subtype == ro::SYMBOL_COMM_BLOCK ? SymbolKind::comm_block : SymbolKind::uncomm_block;
        s.value = in.longword();
        break;
    }
    s.flags = in.longword();
    s.name = std::string(in.text());
    if (in.short_read()) return;
    // XDEF of a block name adds a public record under the block's number: the block's name
    // is then offered to other modules as its address.
    if (s.kind == SymbolKind::public_in_section && number < module_.symbols.size() &&
        module_.symbols[number].is_block() && module_.symbols[number].name == s.name) {
        // The slot keeps its block kind and the public record's own value and flags are dropped.
        // Needs the block record to come first with the same name; with another name, declare
        // reports the number as used twice.
        module_.publics.push_back(number);
        return;
    }
    ModuleSymbol* slot = declare(number);
    if (!slot) return;
    // The move below replaces the whole slot, including the line that declare has set.
    s.line = line_;
    *slot = std::move(s);
    // Keeps the order in which blocks were declared, which the table, ordered by number, does not
    // show.
    if (slot->is_block()) module_.block_order.push_back(number);
    if (slot->kind == SymbolKind::public_in_section || slot->kind == SymbolKind::public_in_block)
        module_.publics.push_back(number);
}

void ModuleReader::code_record(const ro::ParsedRecord& r, FieldReader& in) {
    CodeChunk c;
    c.line = line_;
    c.place.in_block = r.type == ro::TYPE_BLOCK_CODE;
    // A block is named by a symbol number of two bytes, a section by one byte.
    c.place.number = c.place.in_block ? in.word() : in.byte();
    c.place.offset = in.longword();
    std::span<const uint8_t> code = in.rest();
    if (in.short_read()) return;
    if (!c.place.in_block && !check_section(c.place.number)) return;
    // The size goes into a uint8_t below, so MAX_CODE_BYTES must not exceed 255.
    if (code.empty() || code.size() > ro::MAX_CODE_BYTES) {
        fault(msg::bad_code_count, static_cast<unsigned>(code.size()));
        return;
    }
    // Index of the chunk's first byte in module_.bytes. Tags are appended in the same order, one
    // for each byte, so it is valid for module_.tags as well.
    c.first = static_cast<uint32_t>(module_.bytes.size());
    c.count = static_cast<uint8_t>(code.size());
    module_.bytes.insert(module_.bytes.end(), code.begin(), code.end());
    module_.chunks.push_back(c);
    // Set after the chunk is stored, because the tags record takes chunks.back() as its code.
    awaiting_tags_ = true;
}

void ModuleReader::relocation_record(uint8_t subtype, FieldReader& in) {
    if (subtype == ro::RELOCATION_TAGS) {
        uint32_t address = in.longword();
        std::span<const uint8_t> tags = in.rest();
        if (!awaiting_tags_) {
            fault(msg::tags_without_code);
            return;
        }
        awaiting_tags_ = false;
        const CodeChunk& c = module_.chunks.back();
        // The tags must repeat the offset of the code and have one tag for each of its bytes.
        if (address != c.place.offset || tags.size() != c.count) {
            fault(msg::tags_mismatch);
            return;
        }
        for (std::size_t i = 0; i < tags.size(); ++i) {
            uint8_t t = tags[i];
            // Kinds are told by the upper four bits. A word tag needs an absolute tag after it for
            // its second byte: word, absolute passes, but a word tag in last place fails, so a
            // word cannot be split between two records.
            bool word = (t & 0xF0) == ro::TAG_WORD_IN_SECTION;
            bool valid = t == ro::TAG_ABSOLUTE || (t & 0xF0) == ro::TAG_BYTE_IN_SECTION ||
                         (word && i + 1 < tags.size() && tags[i + 1] == ro::TAG_ABSOLUTE);
            if (!valid) {
                fault(msg::bad_tag, t, static_cast<unsigned>(i));
                return;
            }
        }
        // Appended after the whole list has passed, so no part of a faulty list gets in.
        module_.tags.insert(module_.tags.end(), tags.begin(), tags.end());
        return;
    }
    if (!ro::is_reference_subtype(subtype)) {
        fault(msg::unknown_record, ro::TYPE_RELOCATION, subtype);
        return;
    }
    Reference ref;
    ref.line = line_;
    ref.kind = ro::reference_kind(subtype);
    ref.place.in_block = ref.kind.in_block;
    ref.place.number = ref.kind.in_block ? in.word() : in.byte();
    ref.place.offset = in.longword();
    ref.addend = ref.kind.word ? in.word() : in.byte();
    ref.symbol = in.word();
    if (in.short_read()) return;
    // Block and symbol numbers are left to finish_module, because their declarations may still
    // follow.
    if (!ref.place.in_block && !check_section(ref.place.number)) return;
    module_.references.push_back(ref);
}

void ModuleReader::end_record(const ro::ParsedRecord& r, FieldReader& in) {
    StartAddress& s = module_.start;
    s.line = line_;
    switch (r.type) {
    case ro::END_IN_SECTION:
        s.given = true;
        s.place.number = in.byte();
        s.place.offset = in.longword();
        // Skipped for a short record, which record reports, so that one fault does not give two
        // messages.
        if (!in.short_read()) check_section(s.place.number);
        break;
    case ro::END_IN_BLOCK:
        s.given = true;
        s.place.in_block = true;
        s.place.number = in.word();
        s.place.offset = in.longword();
        break;
    case ro::END_WITHOUT_START: break;
    default: fault(msg::unknown_end_record, r.type);
    }
}

void ModuleReader::check_use(uint16_t number, int line, bool want_block, bool want_uncomm) {
    const ModuleSymbol* s = module_.symbol(number);
    // fault reports at line_, so the line of the use is put there for the call and the reader's
    // own line restored afterwards.
    int saved = line_;
    line_ = line;
    if (!s)
        fault(msg::undeclared_symbol, number);
    else if (want_uncomm && s->kind != SymbolKind::uncomm_block)
        fault(msg::not_an_uncomm_block, number, s->name.c_str());
    else if (want_block && !s->is_block())
        fault(msg::not_a_block, number, s->name.c_str());
    else if (!want_block && s->kind != SymbolKind::external)
        fault(msg::not_an_external, number, s->name.c_str());
    line_ = saved;
}

void ModuleReader::finish_module(std::vector<Module>& modules) {
    in_module_ = false;
    // Reached with the flag set when the end record was damaged: record, which otherwise reports
    // missing tags, was not called for it.
    if (awaiting_tags_) fault(msg::code_without_tags);
    // Code can be placed in uncommon blocks alone; the first true asks for a block, the second
    // narrows it to that kind.
    for (const CodeChunk& c : module_.chunks)
        if (c.place.in_block) check_use(c.place.number, c.line, true, true);
    for (const Reference& r : module_.references) {
        if (r.place.in_block) check_use(r.place.number, r.line, true, true);
        // The symbol of a reference must be a block or an external, as the reference's kind says.
        check_use(r.symbol, r.line, r.kind.target == ro::RefTarget::block, false);
    }
    for (uint16_t n : module_.publics) {
        const ModuleSymbol& s = module_.symbols[n];
        // Publics in a section need no block, and an exported block name is in the list with its
        // block kind, so both are passed over.
        if (s.kind == SymbolKind::public_in_block) check_use(s.block, s.line, true, false);
    }
    if (module_.start.given && module_.start.place.in_block)
        check_use(module_.start.place.number, module_.start.line, true, false);
    // Guards the rule that bytes and tags run in parallel, on which the index in each chunk rests.
    if (module_.tags.size() != module_.bytes.size()) module_bad_ = true;
    if (!module_bad_) modules.push_back(std::move(module_));
}

}  // namespace

// Each file gets its own reader, so line numbers and fault marks start afresh.
bool read_object_file(const std::string& file, std::string_view text, bool from_library, std::vector<Module>& modules,
                      Diagnostics& diag) {
    ModuleReader reader(file, from_library, diag);
    return reader.read(text, modules);
}

}  // namespace vorklink

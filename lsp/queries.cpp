// The requests on a program's result: hover, definition, references, symbols, completion,
// semantic tokens, inlay hints, code lenses and rename.
#include <algorithm>
#include <cstdio>

#include "asmcore/directives/directives.h"
#include "asmcore/driver/lexical.h"
#include "asmcore/symbols/symbols.h"
#include "lsp/mnemonic_texts.h"
#include "lsp/server.h"

namespace lsp {

namespace {

// Answers the editor's requests about an assembled program. A handler finds the document or the
// place under the cursor, has fresh bring the program's result up to date, and then reads that
// result's symbols, lines and includes, using the field cutter where the assembler's reading of a
// line is not available. Lines and columns in the result count from 1, those of the protocol from
// 0 with characters in UTF-16 units, so positions are converted on the way in and out. Lines with
// from_macro set belong to a macro's expansion and are kept apart from the line as written. Rename
// returns edits and changes no text itself.
constexpr int REQUEST_FAILED = -32803;
constexpr int EXPANSION_LINES_SHOWN = 24;  // lines of a macro call's expansion in its hover


// The mask cuts the value to the width asked for, since %X alone would print a negative number
// with all its digits: hex(-1, 4) gives FFFF and hex(5, 4) gives 0005.
std::string hex(int32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, static_cast<unsigned>(v) & (digits <= 2 ? 0xFFu : digits <= 4 ? 0xFFFFu : 0xFFFFFFFFu));
    return buf;
}

// Shows the bytes the result has kept and marks the rest with dots when the line produced more.
// instruction_forms also uses the text to tell whether two forms have the same coding.
std::string bytes_text(const AssemblyResult& r, const ServiceLine& l) {
    std::string s;
    for (int i = 0; i < l.kept_bytes; ++i) {
        if (i) s += ' ';
        s += hex(r.code[l.code_offset + static_cast<std::size_t>(i)], 2);
    }
    if (l.byte_count > l.kept_bytes) s += " ...";
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = to_lower(c);
    return out;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // Changes a to z alone, so the bytes of other characters pass through untouched.
    return out;
}

// The order of the tests decides when several flags are set: macro, external and block win over
// the value kinds, and SET wins over equate. The public note is added to SET values, equates and
// labels.
std::string symbol_kind(const ServiceSymbol& s) {
    if (s.flags & SYM_MACRO) return "macro";
    if (s.flags & SYM_EXTERNAL) return "external (XREF)";
    if (s.flags & BLOCK_NAME_BITS) return "common block";
    std::string k = s.flags & SYM_REDEFINABLE ? "SET value" : s.flags & SYM_EQUATE ? "equate" : "label";
    if (s.flags & SYM_PUBLIC) k += ", public (XDEF)";
    return k;
}

// The name a symbol has in the table: cut to the significant characters.
std::string_view significant(std::string_view word) { return word.substr(0, std::min(word.size(), SYMBOL_LENGTH)); }

// Whole-word occurrences of a name in a line (the word may run on past 16 characters).
std::vector<std::size_t> occurrences(std::string_view line, std::string_view name) {
    std::vector<std::size_t> at;
    // Searching again from i + 1, not from the end of the match, means a rejected hit cannot hide
    // a later one.
    for (std::size_t i = line.find(name); i != std::string_view::npos; i = line.find(name, i + 1)) {
        if (i > 0 && is_symbol_char(line[i - 1])) continue;
        std::size_t end = i + name.size();
        // COUNT is not found in COUNTER. A name of full SYMBOL_LENGTH may be a longer word that
        // was cut, so for it the characters that follow are not tested.
        if (name.size() < SYMBOL_LENGTH && end < line.size() && is_symbol_char(line[end])) continue;
        at.push_back(i);
    }
    return at;
}

// Returns start itself when no symbol character stands there.
std::size_t word_end(std::string_view line, std::size_t start) {
    while (start < line.size() && is_symbol_char(line[start])) ++start;
    return start;
}

bool is_text_directive(std::string_view mnemonic) {
    // Directives whose operand is text and not an expression: semantic tokens colour it as one
    // string, and rename stops at a name inside it. The comparison expects lower case.
    for (std::string_view d : {"fcc", "fcn", "fcs", "ttl", "sttl", "nam", "name", "idnt", "fail", "ifc", "ifnc"})
        if (mnemonic == d) return true;
    return false;
}

const ServiceInclude* include_at(const Program& p, int file, int32_t line) {
    for (const ServiceInclude& inc : p.result.includes)
        if (file >= 0 && inc.from.file == file && inc.from.line == line) return &inc;
    return nullptr;
}

// A file's name as the messages of the program give it: relative to the program's folder.
std::string shown_name(const Program& p, int file, int32_t line) {
    // file must be a valid index here, so callers test it for being negative first.
    std::string path = p.result.files[static_cast<std::size_t>(file)];
    const std::string& folder = p.files->base();
    if (path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/')
        path.erase(0, folder.size() + 1);
    return path + ":" + std::to_string(line);
}

}  // namespace

// Turns the request's position into document, program, file, line and byte. False means there is
// nothing to answer; on true, pl.file may still be negative, for a document the program does not
// read.
bool Server::place_of(const json& params, Place& pl) {
    const Document* doc = document(params);
    if (!doc) return false;
    const json& pos = params.at("position");
    int64_t line = integer_of(pos.at("line")), ch = integer_of(pos.at("character"));
    // The sign is tested before the cast, because a negative line would become a huge unsigned
    // number. Lines past the end of the document are refused as well.
    if (line < 0 || static_cast<std::size_t>(line) >= doc->text.size() || ch < 0) return false;
    pl.doc = doc;
    pl.program = &program_for(doc->path);
    // Must run before the result is used: the file index below is looked up in the result that
    // this brings up to date.
    fresh(*pl.program);
    pl.file = pl.program->result.file_index(doc->path);
    pl.line = static_cast<int32_t>(line + 1);
    pl.text = doc->text.line(static_cast<std::size_t>(line));
    // The character is clamped before it is narrowed, so a huge value stays past the end of the
    // line and does not wrap to a negative one.
    pl.byte = byte_offset(pl.text, static_cast<int>(std::min<int64_t>(ch, INT32_MAX)));
    return true;
}

// A source line can have several entries: its own and, for a macro call, those of the expansion.
// Gives the first that is not from a macro, or null when the assembler has no such entry.
const ServiceLine* Server::own_line(const Program& p, int file, int32_t line) const {
    for (uint32_t i : lines_at(p, file, line))
        if (!p.result.lines[i].from_macro) return &p.result.lines[i];
    return nullptr;
}

// Makes sure a site's column really points at the name. If it does not, the first whole-word
// occurrence in the line is taken: for COUNT in "  LDA COUNT" that is index 6, so column 7. Column
// 0 in the result means the name is not in the line, and callers then use a length of 0.
ServiceSite Server::site_of_name(const Program& p, ServiceSite site, std::string_view name) {
    if (site.file < 0) return site;
    std::string_view text = file_line(p.result.files[static_cast<std::size_t>(site.file)], site.line);
    std::string_view key = significant(name);
    // The length is tested first, since substr throws when it starts past the end of the text.
    // Comparing the significant characters lets a longer spelling match too.
    if (site.column > 0 && static_cast<std::size_t>(site.column - 1) + key.size() <= text.size() &&
        text.substr(static_cast<std::size_t>(site.column - 1), key.size()) == key)
        return site;
    std::vector<std::size_t> at = occurrences(text, key);
    site.column = at.empty() ? 0 : static_cast<int>(at.front()) + 1;
    return site;
}

// The addressing forms an instruction takes, found by assembling it once with an operand of
// each form: the bytes and cycles of every form the assembler accepts.
std::string Server::instruction_forms(Program& p, std::string_view mnemonic) {
    // The program's own tables stay on (a 6809 instruction of a 6309 program shows both figures).
    const uint8_t program_tables = p.result.cpu_modes & (CPU_MODE_SECONDARY | CPU_MODE_TERTIARY);
    // The probes below depend on the CPU, its extra tables and the mnemonic and not on the
    // program's source, so their result can be shared under this key.
    std::string key = p.cpu + ":" + std::to_string(program_tables) + ":" + std::string(mnemonic);
    auto cached = forms_cache_.find(key);
    if (cached != forms_cache_.end()) return cached->second;
    // The order matters. When two forms give the same bytes the first name is kept, and extended
    // has to be tried before the relative and register forms that are skipped on account of it.
    static constexpr std::pair<const char*, const char*> forms[] = {
        {"inherent", ""},       {"immediate", "#$12"}, {"direct", "<$12"}, {"extended", ">$1234"},
        {"indexed", "0,X"},     {"indexed (Y)", "0,Y"}, {"relative", "*+2"}, {"register", "A,B"},
        {"register list", "A"}, {"bit, direct", "$12,#$01"},
    };
    // The CPU option that turns on the table holding the mnemonic (OPT z01, h6309, h6301).
    std::string enable;
    auto holds = [&](std::span<const OpcodeEntry> table) {
        for (const OpcodeEntry& e : table)
            if (e.mnemonic == mnemonic) return true;
        return false;
    };
    // Adds the table that holds the mnemonic to those of the program. A mnemonic found in neither
    // the primary nor the secondary table asks for both extra tables.
    const uint8_t needed = program_tables | (holds(p.backend->primary_table)     ? 0
                                             : holds(p.backend->secondary_table) ? CPU_MODE_SECONDARY
                                                                                 : CPU_MODE_SECONDARY | CPU_MODE_TERTIARY);
    // Takes the first option that switches on exactly these tables. If there is none, enable stays
    // empty and the probe is assembled without an OPT line.
    if (needed)
        for (const CpuOption& option : p.backend->cpu_options)
            if ((option.modes & (CPU_MODE_SECONDARY | CPU_MODE_TERTIARY)) == needed && enable.empty()) enable = option.keyword;
    std::string out;
    std::vector<std::string> seen;
    bool has_extended = false;
    std::string alternate;
    for (auto [form, operand] : forms) {
        // An instruction with an address form reads these operands as addresses too.
        const std::string_view f = form;
        // Operands such as *+2 or A would be assembled as plain addresses here and listed as forms
        // the instruction does not have.
        if (has_extended && (f == "relative" || f == "register" || f == "register list")) continue;
        OverlayFileSystem fs("/");
        // The leading blanks keep the words out of the label field. For LDA and the immediate form
        // the text is ORG $1000, then LDA #$12, with the OPT line between them where one is
        // needed.
        std::string text = "  ORG $1000\n";
        if (!enable.empty()) text += "  OPT " + enable + "\n";
        text += "  " + upper(mnemonic) + " " + operand + "\n";
        fs.set_buffer("/probe.asm", text);
        AssemblyRequest req;
        req.backend = p.backend;
        req.sources = {"/probe.asm"};
        AssemblyResult r = assemble_program(req, fs);
        // One message of whatever kind means the form is not accepted.
        if (!r.messages.empty()) continue;
        for (const ServiceLine& l : r.lines) {
            // Passes over the ORG and OPT lines to reach the instruction under test.
            if (l.operation != OperationKind::instruction || l.byte_count == 0) continue;
            std::string bytes = bytes_text(r, l);
            // The same bytes under another name are the same form read twice, so no second row is
            // added.
            if (std::find(seen.begin(), seen.end(), bytes) != seen.end()) break;
            seen.push_back(bytes);
            if (f == "extended") has_extended = true;
            char line[160];
            std::string cycles = std::to_string(l.cycles);
            // With a second cycle count the cell reads like "5 / 4", and the name of the option
            // goes into the heading of the table.
            if (!r.alternate_option.empty()) {
                cycles += " / " + std::to_string(l.alternate_cycles);
                alternate = r.alternate_option;
            }
            std::snprintf(line, sizeof line, "| %s | `%s %s` | %s | %s |\n", form, upper(mnemonic).c_str(), operand,
                          bytes.c_str(), cycles.c_str());
            out += line;
            break;
        }
    }
    if (!out.empty())
        out = "| form | example | bytes | cycles" + (alternate.empty() ? "" : " (/ with OPT " + alternate + ")") +
              " |\n|---|---|---|---|\n" + out;
    // An empty result is stored as well, so a mnemonic without an accepted form is not probed at
    // each hover.
    forms_cache_[key] = out;
    return out;
}

// Builds the text in two parts: what the word under the cursor means (operation, include or
// symbol), then what the line as a whole produces. Either part may be missing.
json Server::hover(const json& params) {
    Place pl;
    if (!place_of(params, pl)) return nullptr;
    Program& p = *pl.program;
    const AssemblyResult& r = p.result;
    std::size_t start = 0;
    std::string word;
    const ServiceSymbol* named = symbol_at(pl, start, word);
    LineFields f = cutter(p.cpu).cut(pl.text);
    const int column = static_cast<int>(pl.byte) + 1;
    const ServiceLine* own = pl.file >= 0 ? own_line(p, pl.file, pl.line) : nullptr;
    // The end is inclusive, so a cursor right after the word still counts: for an operation at
    // column 3 of length 3 the range is 3 to 6.
    const bool in_opcode = f.opcode_column > 0 && column >= f.opcode_column && column <= f.opcode_column + f.opcode_length;
    // operand_end is the column just past the operand. With an operand in columns 7 to 11 it is
    // 12, so comment_from is 13 and the comment counts from column 14. Zero means the end is
    // unknown, and then no column is taken for a comment.
    int comment_from = own && own->kind == LineKind::statement && own->operand_column > 0 ? own->operand_end + 1 : 0;
    if (!f.statement) comment_from = 1;
    const bool in_comment = comment_from > 0 && column > comment_from;
    std::string md;

    if (in_opcode && f.statement) {
        std::string op = lower(pl.text.substr(static_cast<std::size_t>(f.opcode_column - 1), static_cast<std::size_t>(f.opcode_length)));
        // The assembler's own reading of the line comes first, so a macro or directive is
        // described as what it was on this line; the CPU tables are the fallback.
        if (own && own->operation == OperationKind::macro) {
            // Looked up as written in the source, while the tables are searched in lower case.
            if (const ServiceMacro* m = r.find_macro(pl.text.substr(static_cast<std::size_t>(f.opcode_column - 1), static_cast<std::size_t>(f.opcode_length)))) {
                md += "**" + m->name + "** — macro";
                if (m->definition.file >= 0)
                    md += ", defined at `" + shown_name(p, m->definition.file, m->definition.line) + "`";
                md += "\n\n";
            }
        } else if (own && own->operation == OperationKind::directive) {
            std::string_view text = directive_text(own->mnemonic);
            md += (text.empty() ? "**" + upper(own->mnemonic) + "** — directive" : std::string(text)) + "\n\n";
        } else {
            // An instruction of the CPU: its table row, then its forms.
            const OpcodeEntry* row = nullptr;
            // All that matters below is whether some table has the mnemonic, so it makes no
            // difference which row is found last.
            for (auto table : {p.backend->primary_table, p.backend->secondary_table, p.backend->tertiary_table})
                for (const OpcodeEntry& e : table)
                    if (e.mnemonic == op) row = &e;
            // Reached for a directive on a line the assembler did not take as one, for example
            // when there is no own entry.
            if (!row && !directive_text(op).empty()) md += std::string(directive_text(op)) + "\n\n";
            if (row) {
                std::string_view text = mnemonic_text(op);
                md += "**" + upper(op) + "** — " + (text.empty() ? p.cpu + " instruction" : std::string(text)) + "\n\n";
                md += instruction_forms(p, op) + "\n";
            }
        }
    } else if (const ServiceInclude* inc = include_at(p, pl.file, pl.line); inc && !in_comment) {
        // Without a file index the name as written is shown instead of a path.
        md += "INCLUDE opens `" + (inc->file >= 0 ? r.files[static_cast<std::size_t>(inc->file)] : inc->name) + "`\n\n";
    } else if (!word.empty() && !in_comment) {
        // A word that is no symbol adds nothing here, but the line's figures can still follow.
        if (const ServiceSymbol* s = named) {
            md += "**" + s->source_name + "**";
            if (!(s->flags & SYM_MACRO)) {
                // Four digits for values of 16 bits, eight for larger or negative ones: 300 shows
                // as $012C (300) and -1 as $FFFFFFFF (-1).
                md += " = `$" + hex(s->value, s->value > 0xFFFF || s->value < 0 ? 8 : 4) + "` (" + std::to_string(s->value) + ")";
            }
            md += " — " + symbol_kind(*s);
            // The section number is part of the flags; 0 stands for an absolute value.
            int section = static_cast<int>(s->flags & SECTION_MASK);
            if (!(s->flags & SYM_MACRO)) md += section ? ", section " + std::to_string(section) : ", absolute";
            md += "\n\n";
            if (s->command_line) md += "defined on the command line (-D)";
            else if (s->definition.file >= 0)
                md += "defined at `" + shown_name(p, s->definition.file, s->definition.line) + "`";
            else if (!s->defined) md += "not defined";
            const std::size_t uses = s->references.size();
            // When none of the branches above has written a place, the text still ends in a line
            // break and needs no comma before the count.
            md += (md.back() == '\n' ? "" : ", ") + std::to_string(uses) + (uses == 1 ? " reference" : " references") + "\n\n";
        }
    }

    // The line itself: address, bytes and cycles, and those of a macro call's expansion.
    if (own && own->kind == LineKind::statement) {
        // The entry's own bytes; a macro call's expansion is added up separately below.
        if (own->byte_count > 0) {
            md += "`$" + hex(own->address, 4) + ": " + bytes_text(r, *own) + "` — " + std::to_string(own->byte_count) +
                  (own->byte_count == 1 ? " byte" : " bytes") + (own->cycles ? ", " + std::to_string(own->cycles) + " cycles" : "");
            if (own->alternate_cycles && !r.alternate_option.empty())
                md += " (" + std::to_string(own->alternate_cycles) + " with OPT " + r.alternate_option + ")";
            md += "\n\n";
        }
        // The totals cover the whole expansion, while the listing stops after
        // EXPANSION_LINES_SHOWN lines.
        int lines = 0, bytes = 0, cycles = 0;
        std::string listing;
        for (uint32_t i : lines_at(p, pl.file, pl.line)) {
            const ServiceLine& l = r.lines[i];
            // lines_at also returns the call itself, and the expansion may hold lines that are not
            // statements; neither belongs in the totals.
            if (!l.from_macro || l.kind != LineKind::statement) continue;
            ++lines;
            bytes += l.byte_count;
            cycles += l.cycles;
            // The expansion as a listing shows it: address, bytes, cycles, the line.
            if (lines > EXPANSION_LINES_SHOWN) continue;
            std::string code = l.byte_count ? bytes_text(r, l) : "";
            char head[96];
            // Fixed widths keep the columns aligned. 15 characters hold five bytes (ten digits and
            // four blanks make 14); anything longer is cut.
            std::snprintf(head, sizeof head, "%s %-15.15s %3s  ", l.byte_count ? hex(l.address, 4).c_str() : "    ",
                          code.c_str(), l.cycles ? (std::to_string(l.cycles) + "~").c_str() : "");
            listing += head + l.expanded_text.substr(0, 60) + "\n";
        }
        if (lines) {
            md += "expansion: " + std::to_string(lines) + (lines == 1 ? " line, " : " lines, ") + std::to_string(bytes) +
                  " bytes, " + std::to_string(cycles) + " cycles\n\n```\n" + listing;
            if (lines > EXPANSION_LINES_SHOWN) md += "...\n";
            md += "```\n";
        }
    }
    // A null answer tells the editor to show no hover, where an empty text might open an empty
    // box.
    if (md.empty()) return nullptr;
    return {{"contents", {{"kind", "markdown"}, {"value", md}}}};
}

json Server::definition(const json& params) {
    Place pl;
    if (!place_of(params, pl) || pl.file < 0) return nullptr;
    Program& p = *pl.program;
    // An INCLUDE is tested before symbols and answers for the whole line, wherever the cursor
    // stands in it.
    for (const ServiceInclude& inc : p.result.includes)
        if (inc.from.file == pl.file && inc.from.line == pl.line && inc.file >= 0) {
            // The target is the start of the included file, given as an empty range.
            json range = {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}};
            return json::array({{{"uri", uri_from_path(p.result.files[static_cast<std::size_t>(inc.file)])}, {"range", range}}});
        }
    std::size_t start = 0;
    std::string word;
    const ServiceSymbol* s = symbol_at(pl, start, word);
    // Symbols without a definition in a file, such as those given on the command line, have no
    // place to jump to.
    if (!s || s->definition.file < 0) return nullptr;
    ServiceSite site = site_of_name(p, s->definition, s->source_name);
    // With column 0 the name was not found in the line, so the location gets no length.
    json loc = location(p, site, site.column > 0 ? static_cast<int>(word.size()) : 0);
    return loc.is_null() ? json(nullptr) : json::array({loc});
}

json Server::references(const json& params) {
    Place pl;
    if (!place_of(params, pl)) return nullptr;
    Program& p = *pl.program;
    // On an INCLUDE: every INCLUDE of the same file.
    for (const ServiceInclude& inc : p.result.includes)
        if (pl.file >= 0 && inc.from.file == pl.file && inc.from.line == pl.line && inc.file >= 0) {
            json out = json::array();
            // Matched by file index, so includes that write the name differently but open the same
            // file are found too. Equal locations are kept once.
            for (const ServiceInclude& other : p.result.includes)
                if (other.file == inc.file)
                    if (json loc = location(p, other.from, other.written_length); !loc.is_null())
                        if (std::find(out.begin(), out.end(), loc) == out.end()) out.push_back(loc);
            return out;
        }
    std::size_t start = 0;
    std::string word;
    const ServiceSymbol* s = symbol_at(pl, start, word);
    // An empty list says that the word has no references; null above says that the position itself
    // was not usable.
    if (!s) return json::array();
    // The definition is left out unless the client asks for it.
    bool declaration = params.contains("context") && params["context"].value("includeDeclaration", false);
    json out = json::array();
    // Both definition and uses go through site_of_name, since the recorded column need not point
    // at the name. Sites that give no location are dropped.
    auto add = [&](ServiceSite site) {
        site = site_of_name(p, site, s->source_name);
        json loc = location(p, site, site.column > 0 ? static_cast<int>(s->source_name.size()) : 0);
        if (!loc.is_null()) out.push_back(loc);
    };
    if (declaration && s->definition.file >= 0) add(s->definition);
    for (const ServiceSite& site : s->references) add(site);
    return out;
}

json Server::document_symbols(const json& params) {
    const Document* doc = document(params);
    if (!doc) return nullptr;
    Program& p = program_for(doc->path);
    fresh(p);
    int file = p.result.file_index(doc->path);
    json out = json::array();
    // The document is not among the files of the program's result, so the outline is empty.
    if (file < 0) return out;
    for (const ServiceSymbol& s : p.result.symbols) {
        // Line numbers below 1 are dropped here because line - 1 is used as an index further down.
        if (s.definition.file != file || s.definition.line <= 0) continue;
        // SymbolKind numbers of the protocol: 12 function, 14 constant, 23 struct, 13 variable.
        // The macro test comes first, so its flag wins over the others.
        int kind = s.flags & SYM_MACRO ? 12 : s.flags & SYM_EQUATE ? 14 : s.flags & BLOCK_NAME_BITS ? 23 : 13;
        ServiceSite site = site_of_name(p, s.definition, s.source_name);
        std::string_view text = doc->text.line(static_cast<std::size_t>(s.definition.line - 1));
        // The protocol requires the full range to enclose the selection range, so it spans the
        // whole line and the name lies within it.
        json full = {{"start", {{"line", s.definition.line - 1}, {"character", 0}}},
                     {"end", {{"line", s.definition.line - 1}, {"character", utf16_column(text, text.size())}}}};
        out.push_back({{"name", s.source_name},
                       {"kind", kind},
                       {"detail", s.flags & SYM_MACRO ? "macro" : "$" + hex(s.value, 4)},
                       {"range", full},
                       {"selectionRange", range_at(doc->path, site.line, site.column, site.column > 0 ? static_cast<int>(s.source_name.size()) : 0)}});
    }
    // Sections: the lines that switch to one.
    for (const ServiceLine& l : p.result.lines) {
        // Lines from an expansion stand at the line of the call, whose text does not contain the
        // directive.
        if (l.site.file != file || l.from_macro || l.operation != OperationKind::directive) continue;
        for (std::string_view d : {"asct", "bsct", "csct", "dsct", "psct", "section"})
            if (l.mnemonic == d) {
                std::string_view text = doc->text.line(static_cast<std::size_t>(l.site.line - 1));
                // Everything from the directive to the end of the line, less trailing blanks,
                // becomes the name, so "  SECTION 2  " is listed as "SECTION 2". It is cut to 40
                // bytes when added.
                std::string name(text.substr(static_cast<std::size_t>(l.opcode_column - 1)));
                while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
                json full = range_at(doc->path, l.site.line, 1, static_cast<int>(text.size()));
                out.push_back({{"name", name.substr(0, 40)}, {"kind", 3}, {"range", full}, {"selectionRange", full}});
            }
    }
    return out;
}

json Server::workspace_symbols(const json& params) {
    // Matching ignores case and finds the query anywhere in a name; an empty query matches all
    // names.
    std::string query = lower(params.value("query", ""));
    json out = json::array();
    std::set<std::pair<std::string, std::string>> seen;
    for (auto& [key, prog] : programs_) {
        fresh(*prog);
        for (const ServiceSymbol& s : prog->result.symbols) {
            // The limit of 1000 bounds the answer for an empty or very short query.
            if (s.definition.file < 0 || out.size() >= 1000) continue;
            if (!query.empty() && lower(s.source_name).find(query) == std::string::npos) continue;
            const std::string& path = prog->result.files[static_cast<std::size_t>(s.definition.file)];
            // A file included by several programs gives the same symbol in each of them; name and
            // path together keep it to one entry.
            if (!seen.insert({s.name, path}).second) continue;
            int kind = s.flags & SYM_MACRO ? 12 : s.flags & SYM_EQUATE ? 14 : 13;
            out.push_back({{"name", s.source_name}, {"kind", kind}, {"location", location(*prog, site_of_name(*prog, s.definition, s.source_name), static_cast<int>(s.source_name.size()))}});
        }
    }
    return out;
}

// Decides from the text before the cursor which field is being typed, then offers names that fit
// it: operations, OPT keywords, or registers and symbols. Filtering by the typed prefix is left to
// the client.
json Server::completion(const json& params) {
    Place pl;
    if (!place_of(params, pl)) return nullptr;
    Program& p = *pl.program;
    const AssemblyResult& r = p.result;
    std::string_view before = pl.text.substr(0, pl.byte);
    // Cutting just the part before the cursor gives the fields begun so far, whatever already
    // stands to the right.
    LineFields f = cutter(p.cpu).cut(before);
    std::size_t start = 0;
    std::string prefix = word_at(before, before.size(), start);
    // Suggestions follow the case of the first typed letter: after "ld" they are in lower case,
    // after "LD" or with nothing typed in upper case. Macro and symbol names keep their own
    // spelling.
    const bool upper_case = prefix.empty() || (prefix[0] >= 'A' && prefix[0] <= 'Z');
    auto word_case = [&](std::string_view w) { return upper_case ? upper(w) : std::string(w); };
    json items = json::array();
    auto item = [&](std::string label, int kind, std::string detail) {
        items.push_back({{"label", std::move(label)}, {"kind", kind}, {"detail", std::move(detail)}});
    };
    if (!f.statement && !before.empty() && before[0] != ' ' && before[0] != '\t') return items;  // a comment line
    // Which field the cursor is in: the label while the line's first word is typed, the
    // operation while the second is, the operand after it.
    const bool at_label = !before.empty() && before[0] != ' ' && before[0] != '\t' && f.opcode_column == 0 &&
                          before.find(' ') == std::string_view::npos;
    // A label is a new name, so there is nothing to offer.
    if (at_label) return items;
    // "  LDA" is still the operation, "  LDA " with its blank is already the operand. back() is
    // reached when an operation was found, so the text is not empty there.
    const bool at_opcode = f.opcode_column == 0 || (f.operand_column == 0 && before.back() != ' ');
    if (at_opcode) {
        for (auto table : {p.backend->primary_table, p.backend->secondary_table, p.backend->tertiary_table})
            for (const OpcodeEntry& e : table) item(word_case(e.mnemonic), 14, p.cpu + " instruction");
        for (const OpcodeEntry& e : directive_table) item(word_case(e.mnemonic), 14, "directive");
        for (const ServiceMacro& m : r.macros) item(m.name, 3, "macro");
        return items;
    }
    // From here on the line has a complete operation and the cursor is in or after the operand.
    std::string op = lower(before.substr(static_cast<std::size_t>(f.opcode_column - 1), static_cast<std::size_t>(f.opcode_length)));
    if (op == "opt") {
        for (std::string_view k : opt_keyword_names()) item(word_case(k), 14, "OPT keyword");
        return items;
    }
    // A blank after the start of the operand ends it, and what follows is comment text.
    if (f.operand_column > 0 && before.substr(static_cast<std::size_t>(f.operand_column - 1)).find(' ') != std::string_view::npos)
        return items;  // past the operand: a comment
    for (const std::string& reg : r.registers) item(word_case(reg), 20, "register");
    // Keeps two symbols of the same spelling from being offered twice.
    std::set<std::string> offered;
    for (const ServiceSymbol& s : r.symbols) {
        // Macros belong in the operation field, and undefined names, often just mistyped, are not
        // worth repeating.
        if (!s.defined || (s.flags & SYM_MACRO) || !offered.insert(s.source_name).second) continue;
        item(s.source_name, s.flags & SYM_EQUATE ? 21 : 6, "$" + hex(s.value, 4));
    }
    return items;
}

// Tokens: 0 variable, 1 keyword (instruction), 2 macro (directive), 3 type (register),
// 4 number, 5 string, 6 comment, 7 parameter (macro parameter), 8 function (macro), 9 operator.
json Server::semantic_tokens(const json& params) {
    const Document* doc = document(params);
    if (!doc) return nullptr;
    Program& p = program_for(doc->path);
    fresh(p);
    const AssemblyResult& r = p.result;
    const int file = r.file_index(doc->path);
    FieldCutter& cut = cutter(p.cpu);
    std::vector<std::string> registers;
    // Lowered once, so that words in the operand can be compared without regard to case.
    for (const std::string& reg : r.registers) registers.push_back(lower(reg));
    json data = json::array();
    int last_line = 0, last_char = 0;
    auto emit = [&](int line, std::string_view text, std::size_t from, std::size_t to, int type, int modifiers) {
        if (to <= from) return;
        int c = utf16_column(text, from), len = utf16_column(text, to) - c;
        int dl = line - last_line;
        data.push_back(dl);
        data.push_back(dl ? c : c - last_char);
        data.push_back(len);
        data.push_back(type);
        data.push_back(modifiers);
        last_line = line;
        last_char = c;
    };
    for (std::size_t i = 0; i < doc->text.size(); ++i) {
        std::string_view text = doc->text.line(i);
        const int line = static_cast<int>(i);
        LineFields f = cut.cut(text);
        // A line without a statement is one comment from its first non-blank character; a blank
        // line gives no token.
        if (!f.statement) {
            std::size_t b = text.find_first_not_of(" \t");
            if (b != std::string_view::npos) emit(line, text, b, text.size(), 6, 0);
            continue;
        }
        const ServiceLine* own = file >= 0 ? own_line(p, file, line + 1) : nullptr;
        std::string op = f.opcode_column ? lower(text.substr(static_cast<std::size_t>(f.opcode_column - 1), static_cast<std::size_t>(f.opcode_length))) : "";
        const bool defines_macro = op == "macro" || op == "macr";
        // A label starts at the first character of the line. On a macro definition it is the
        // macro's name and gets the function type.
        if (f.label_length) emit(line, text, 0, static_cast<std::size_t>(f.label_length), defines_macro ? 8 : 0, 1);
        if (!f.opcode_column) continue;
        const std::size_t op_from = static_cast<std::size_t>(f.opcode_column - 1), op_to = op_from + static_cast<std::size_t>(f.opcode_length);
        int op_type = -1;
        bool text_operand = false;
        // Where the assembler has read the line as a statement, its decision is used, so a macro
        // that shares its name with an instruction is coloured as what was called.
        if (own && own->kind == LineKind::statement && own->operation != OperationKind::none) {
            op_type = own->operation == OperationKind::instruction ? 1 : own->operation == OperationKind::directive ? 2
                      : own->operation == OperationKind::macro ? 8 : -1;
            text_operand = own->operation == OperationKind::directive && is_text_directive(own->mnemonic);
        } else {
            // Lines without such an entry, macro bodies for instance, are judged by name: a
            // directive overrides an instruction, and a macro is tried if neither matches.
            for (auto table : {p.backend->primary_table, p.backend->secondary_table, p.backend->tertiary_table})
                for (const OpcodeEntry& e : table)
                    if (e.mnemonic == op) op_type = 1;
            for (const OpcodeEntry& e : directive_table)
                if (e.mnemonic == op) op_type = 2;
            if (op_type < 0 && r.find_macro(text.substr(op_from, op_to - op_from))) op_type = 8;
            text_operand = op_type == 2 && is_text_directive(op);
        }
        // An unknown operation keeps -1 and gets no token.
        if (op_type >= 0) emit(line, text, op_from, op_to, op_type, 0);
        if (!f.operand_column) continue;
        std::size_t from = static_cast<std::size_t>(f.operand_column - 1);
        std::size_t end;
        // The assembler's end counts from 1 and lies just past the operand, so subtracting 1 gives
        // the matching offset. Without it, text operands run to the end of the line and others to
        // the first blank.
        if (own && own->kind == LineKind::statement && own->operand_end >= own->operand_column)
            end = static_cast<std::size_t>(own->operand_end - 1);
        else if (text_operand)
            end = text.size();
        else
            end = std::min(text.find(' ', from), text.size());
        // Keeps the offset inside the text, as the scan and the search for the comment both start
        // from it.
        end = std::min(end, text.size());
        if (text_operand) {
            emit(line, text, from, end, 5, 0);
        } else {
            // Each branch moves k forward by at least one character, which is what ends the loop.
            for (std::size_t k = from; k < end;) {
                char c = text[k];
                std::size_t s = k;
                if (c == '\\' && k + 1 < end) {
                    k += 2;
                    // After a backslash and a dot the whole following word belongs to the
                    // parameter; otherwise it is the backslash and one character.
                    if (text[s + 1] == '.') k = word_end(text, k);
                    emit(line, text, s, k, 7, 0);
                } else if (c == '\'') {
                    // A character constant is a quote and one character, with an optional closing
                    // quote: both 'A and 'A' become a single token.
                    k = std::min(k + 2, end);
                    if (k < end && text[k] == '\'') ++k;
                    emit(line, text, s, k, 5, 0);
                } else if (c == '$' || c == '%' || c == '@' || (c >= '0' && c <= '9')) {
                    ++k;
                    while (k < end && (std::isalnum(static_cast<unsigned char>(text[k])))) ++k;
                    // A lone % or @ without digits after it is an operator, while $1F, %101 and 12
                    // are numbers.
                    if (k - s == 1 && c != '$' && !(c >= '0' && c <= '9')) emit(line, text, s, k, 9, 0);
                    else emit(line, text, s, k, 4, 0);
                } else if (is_symbol_start(c)) {
                    k = word_end(text, k);
                    if (k < end && text[k] == '@') ++k;  // a local label
                    std::string w = lower(text.substr(s, k - s));
                    bool reg = std::find(registers.begin(), registers.end(), w) != registers.end();
                    emit(line, text, s, k, reg ? 3 : 0, 0);
                } else {
                    ++k;
                    // Commas, brackets and blanks get no token and keep the editor's plain colour.
                    if (c != ',' && c != '(' && c != ')' && c != '[' && c != ']' && c != ' ') emit(line, text, s, k, 9, 0);
                }
            }
        }
        // Whatever follows the operand, after blanks, is the comment.
        std::size_t b = text.find_first_not_of(" \t", end);
        if (b != std::string_view::npos) emit(line, text, b, text.size(), 6, 0);
    }
    return {{"data", data}};
}

// Puts the machine cycles at the end of each line that has some, with a running total counted from
// the first line the client asked about. The totals therefore depend on the requested range.
json Server::inlay_hints(const json& params) {
    const Document* doc = document(params);
    if (!doc) return nullptr;
    Program& p = program_for(doc->path);
    fresh(p);
    const int file = p.result.file_index(doc->path);
    json out = json::array();
    if (file < 0) return out;
    int64_t first, last;
    range_lines(params.at("range"), *doc, first, last);
    int running = 0, running_alternate = 0;
    for (int64_t i = first; i <= last; ++i) {
        const LineCost cost = line_cost(p, file, static_cast<int32_t>(i + 1));
        const int cycles = cost.cycles, alternate = cost.alternate_cycles;
        // Lines without cycles get no hint and leave the totals as they are.
        if (!cycles) continue;
        running += cycles;
        running_alternate += alternate;
        std::string_view text = doc->text.line(static_cast<std::size_t>(i));
        // With a second figure (the 6309's native mode): both, as "emulation/native".
        const bool both = !p.result.alternate_option.empty();
        std::string label = std::to_string(cycles) + (both ? "/" + std::to_string(alternate) : "") + "~";
        // The sum is left out while it equals the line's own figure. Lines of 4 and 5 cycles show
        // "4~" and "5~ Σ9"; with a second figure the first might read "4/3~".
        if (running != cycles) label += " Σ" + std::to_string(running) + (both ? "/" + std::to_string(running_alternate) : "");
        out.push_back({{"position", {{"line", i}, {"character", utf16_column(text, text.size())}}},
                       {"label", label},
                       {"paddingLeft", true},
                       {"tooltip", "machine cycles of the line; Σ from the first line of the range"}});
    }
    return out;
}

// A lens above each label: the cycles and bytes of the lines from it to the next label (the
// cost of one pass through a loop body that ends in a branch back).
json Server::code_lenses(const json& params) {
    const Document* doc = document(params);
    if (!doc) return nullptr;
    Program& p = program_for(doc->path);
    fresh(p);
    const int file = p.result.file_index(doc->path);
    json out = json::array();
    if (file < 0) return out;
    // Zero means no label has been met yet; what stands before the first label is not shown.
    int32_t label_line = 0;
    int cycles = 0, bytes = 0;
    // Writes the lens of the label that has just ended. It is called at each new label and once
    // after the loop, and skips labels whose lines cost nothing.
    auto close = [&]() {
        if (label_line && (cycles || bytes)) {
            json range = {{"start", {{"line", label_line - 1}, {"character", 0}}}, {"end", {{"line", label_line - 1}, {"character", 0}}}};
            std::string title = std::to_string(cycles) + " cycles, " + std::to_string(bytes) + " bytes to the next label";
            // The command is empty because the title is all the lens has to tell.
            out.push_back({{"range", range}, {"command", {{"title", title}, {"command", ""}}}});
        }
    };
    for (std::size_t i = 0; i < doc->text.size(); ++i) {
        const int32_t line = static_cast<int32_t>(i + 1);
        const ServiceLine* own = own_line(p, file, line);
        // Labels on directives, such as equates and data, do not start a new stretch, so their
        // bytes count towards the label above them.
        if (own && own->kind == LineKind::statement && own->label_length > 0 && own->operation != OperationKind::directive) {
            // Must come before the reset below, since it reads the totals of the previous label.
            close();
            label_line = line;
            cycles = bytes = 0;
        }
        const LineCost cost = line_cost(p, file, line);
        cycles += cost.cycles;
        bytes += cost.bytes;
    }
    // The last label has no successor to close it.
    close();
    return out;
}

// For a selection of lines: the total of their cycles and bytes (a loop's cost), as the title of
// an action that shows it as a message.
json Server::code_actions(const json& params) {
    const Document* doc = document(params);
    if (!doc) return nullptr;
    Program& p = program_for(doc->path);
    fresh(p);
    const int file = p.result.file_index(doc->path);
    json out = json::array();
    if (file < 0) return out;
    const json& range = params.at("range");
    int64_t first, last;
    range_lines(range, *doc, first, last);
    // A selection that ends at the start of a line does not take that line.
    if (last > first && integer_of(range.at("end").at("character")) == 0) --last;
    int cycles = 0, alternate = 0, bytes = 0;
    for (int64_t i = first; i <= last; ++i) {
        const LineCost cost = line_cost(p, file, static_cast<int32_t>(i + 1));
        cycles += cost.cycles;
        alternate += cost.alternate_cycles;
        bytes += cost.bytes;
    }
    // A selection of blank lines or comments has no cost to report, so no action is offered.
    if (!cycles && !bytes) return out;
    std::string title = "Σ " + std::to_string(cycles) + " cycles";
    if (!p.result.alternate_option.empty()) title += " (" + std::to_string(alternate) + " with OPT " + p.result.alternate_option + ")";
    // The range counts lines from 0; the title gives them as an editor shows them, from 1.
    title += ", " + std::to_string(bytes) + " bytes in lines " + std::to_string(first + 1) + "-" + std::to_string(last + 1);
    out.push_back({{"title", title}, {"command", {{"title", title}, {"command", "vork.cycles"}, {"arguments", json::array({title})}}}});
    return out;
}

// Asked before the user types a new name. It makes the same checks on the symbol as rename, so a
// name that cannot be changed is refused early, with a reason.
json Server::prepare_rename(const json& params) {
    Place pl;
    if (!place_of(params, pl)) return nullptr;
    std::size_t start = 0;
    std::string word;
    const ServiceSymbol* s = symbol_at(pl, start, word);
    if (!s) return nullptr;
    if (s->command_line) throw RequestError{REQUEST_FAILED, "'" + s->source_name + "' is defined on the command line (-D)"};
    if (!s->defined || s->definition.file < 0) throw RequestError{REQUEST_FAILED, "'" + s->source_name + "' is not defined in the program"};
    // Covers the word as written, which may be longer than its significant characters. start is an
    // offset from 0, while range_at takes a column from 1.
    return {{"range", range_at(pl.doc->path, pl.line, static_cast<int>(start) + 1, static_cast<int>(word.size()))},
            {"placeholder", word}};
}

// Checks symbol and new name, collects the lines that may hold the name, refuses if it occurs in
// text, and then builds the edits. Each refusal is thrown before anything is returned, so the
// client gets all edits or none.
json Server::rename(const json& params) {
    Place pl;
    if (!place_of(params, pl)) return nullptr;
    Program& p = *pl.program;
    const AssemblyResult& r = p.result;
    std::size_t start = 0;
    std::string word;
    const ServiceSymbol* s = symbol_at(pl, start, word);
    // An error and not null, because the user has asked for a change and should learn why none is
    // made.
    if (!s) throw RequestError{REQUEST_FAILED, "no symbol here"};
    if (s->command_line) throw RequestError{REQUEST_FAILED, "'" + s->source_name + "' is defined on the command line (-D)"};
    if (!s->defined || s->definition.file < 0) throw RequestError{REQUEST_FAILED, "'" + s->source_name + "' is not defined in the program"};
    const std::string name = params.at("newName").get<std::string>();
    // A local label keeps its '@' (its new name ends with one as well).
    const bool local = s->source_name.back() == '@';
    const std::string_view stem = local && !name.empty() && name.back() == '@' ? std::string_view(name).substr(0, name.size() - 1) : std::string_view(name);
    // For a local label the stem is shorter than the name just when an '@' was taken off: loop@
    // gives 4 < 5 and passes, loop gives 4 < 4 and is refused.
    bool valid = !stem.empty() && is_symbol_start(stem[0]) && (!local || stem.size() < name.size());
    for (char c : stem) valid = valid && is_symbol_char(c);
    if (!valid)
        throw RequestError{REQUEST_FAILED, "'" + name + "' is not a " + (local ? "local label (name@)" : "symbol name")};
    // Names are compared by their significant characters, so a new name that differs only after
    // them clashes as well. Finding the symbol itself is allowed, as that merely changes its
    // spelling. Local labels are not looked up.
    if (const ServiceSymbol* other = local ? nullptr : r.find_symbol(significant(name)); other && other != s)
        throw RequestError{REQUEST_FAILED, "'" + name + "' is already a name of the program"};

    // Every occurrence on the lines that define or use the name, and on the lines of macro
    // bodies (their uses are made when the macro is called). A use inside text (FCC, TTL, a
    // character constant) stops the rename: the text would change meaning.
    std::set<std::pair<int, int32_t>> lines;
    if (s->definition.file >= 0) lines.insert({s->definition.file, s->definition.line});
    // Just the lines are collected, since all occurrences in a line are edited together. The set
    // keeps a line with several uses from being edited twice, which would give overlapping edits.
    for (const ServiceSite& site : s->references)
        if (site.file >= 0) lines.insert({site.file, site.line});
    // Takes the body lines of all macros; those without the name yield no occurrences later.
    for (const ServiceLine& l : r.lines)
        if (l.kind == LineKind::macro_body && !l.from_macro && l.site.file >= 0) lines.insert({l.site.file, l.site.line});
    // Searches the text directives of the whole program and not just the collected lines, because
    // a name inside a string is not recorded as a reference.
    for (const ServiceLine& l : r.lines) {
        if (l.from_macro || l.site.file < 0 || l.operation != OperationKind::directive || !is_text_directive(l.mnemonic) ||
            l.operand_column <= 0)
            continue;
        const std::string& path = r.files[static_cast<std::size_t>(l.site.file)];
        std::string_view text = file_line(path, l.site.line);
        // substr throws when it starts past the end of the text, so such lines are passed over.
        if (static_cast<std::size_t>(l.operand_column - 1) > text.size()) continue;
        if (!occurrences(text.substr(static_cast<std::size_t>(l.operand_column - 1)), significant(s->source_name)).empty())
            throw RequestError{REQUEST_FAILED, "'" + s->source_name + "' is used in a string at " + path + ":" + std::to_string(l.site.line)};
    }
    FieldCutter& cut = cutter(p.cpu);
    // Edits are grouped by document, as the protocol wants them. A new entry starts as null, which
    // push_back turns into an array.
    std::map<std::string, json> changes;
    for (auto [file, line] : lines) {
        const std::string& path = r.files[static_cast<std::size_t>(file)];
        std::string_view text = file_line(path, line);
        LineFields f = cut.cut(text);
        if (!f.statement) continue;
        const ServiceLine* own = own_line(p, file, line);
        std::size_t limit = text.size();
        // Finds where comment text begins: at the operand end known to the assembler, else at the
        // first blank after the operand, else after the operation. Macro body lines take the
        // second way, as they are not statements of their own.
        if (own && own->kind == LineKind::statement && own->operand_column > 0) limit = static_cast<std::size_t>(own->operand_end - 1);
        else if (f.operand_column > 0) limit = std::min(text.find(' ', static_cast<std::size_t>(f.operand_column - 1)), text.size());
        else if (f.opcode_column > 0) limit = static_cast<std::size_t>(f.opcode_column - 1 + f.opcode_length);
        const bool text_operand = own && own->operation == OperationKind::directive && is_text_directive(own->mnemonic);
        for (std::size_t at : occurrences(text, significant(s->source_name))) {
            if (at >= limit) continue;  // comment text
            const bool in_operand = f.operand_column > 0 && at >= static_cast<std::size_t>(f.operand_column - 1);
            // A name that starts one or two characters after a quote in the operand counts as part
            // of a character constant: in #'X the quote is at offset 1 and X at 2, a distance of
            // 1, so the rename stops.
            std::size_t quote = text.rfind('\'', at);
            const bool in_quote = in_operand && quote != std::string_view::npos && quote >= static_cast<std::size_t>(f.operand_column - 1) && at - quote <= 2;
            if ((in_operand && text_operand) || in_quote)
                throw RequestError{REQUEST_FAILED, "'" + s->source_name + "' is used in a string at " + path + ":" + std::to_string(line)};
            // Occurrences match the significant characters, but the edit has to replace the whole
            // written word, or the tail of a long name would be left behind.
            std::size_t end = word_end(text, at);
            if (end < text.size() && text[end] == '@') ++end;  // a local label
            json range = {{"start", {{"line", line - 1}, {"character", utf16_column(text, at)}}},
                          {"end", {{"line", line - 1}, {"character", utf16_column(text, end)}}}};
            changes[uri_from_path(path)].push_back({{"range", range}, {"newText", name}});
        }
    }
    json out = json::object();
    for (auto& [uri, edits] : changes) out[uri] = edits;
    return {{"changes", out}};
}

}  // namespace lsp

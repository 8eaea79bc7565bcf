// The macro processor: MACRO/MACR ... ENDM definitions and the capture of their bodies, and
// macro calls: argument parsing, parameter and unique-label substitution, expansion queues.
#include <cstdio>
#include <cstring>
#include <new>

#include "asmcore/driver/assembler.h"

static_assert(EXPANDED_LINE_LIMIT == MACRO_LINE_CUT, "an expanded line must fit the reader's cut");

namespace {

constexpr int REFERENCE_SLOTS = 36;          // \0-\9 and \A-\Z; slot 36 is filled but not named
constexpr int32_t UNIQUE_LABEL_RANGE = 100000;  // unique labels print five digits

// The arguments of one call. Every slot's text lives in one buffer and, as a C string would,
// takes one extra character for its end; nothing is stored beyond the buffer or the slots.
struct MacroArguments {
    char text[MACRO_ARGUMENT_BUFFER];
    std::size_t start[MACRO_ARGUMENT_SLOTS];
    std::size_t length[MACRO_ARGUMENT_SLOTS];
    int slots = 0;            // slots opened
    std::size_t used = 0;     // characters of the buffer taken, ends included
    bool storing = false;     // the current argument has a slot
    bool too_long = false;
    bool too_many = false;

    void open_slot(Assembler& as) {
        storing = false;
        if (slots == MACRO_ARGUMENT_SLOTS) {
            if (!too_many) report_error(as, msg::macro_too_many_arguments);
            too_many = true;
            return;
        }
        if (used == MACRO_ARGUMENT_BUFFER) {
            if (!too_long) report_error(as, msg::macro_arguments_too_long);
            too_long = true;
            return;
        }
        start[slots] = used;
        length[slots] = 0;
        ++slots;
        ++used;  // the argument's end
        storing = true;
    }
    void append(Assembler& as, char c) {
        if (!storing) return;
        if (used == MACRO_ARGUMENT_BUFFER) {
            if (!too_long) report_error(as, msg::macro_arguments_too_long);
            too_long = true;
            return;
        }
        text[start[slots - 1] + length[slots - 1]++] = c;
        ++used;
    }
    std::string_view slot(int k) const {
        if (k >= slots) return {};
        return {text + start[k], length[k]};
    }
};

// The pass-2 listing of a statement under the ordinary conditions of the line loop.
void list_if_due(Assembler& as) {
    const StatementState& st = as.stmt;
    if (as.run.pass != 2) return;
    if (st.force_listing || (as.opt.opt_listing && !st.suppress_listing && as.listing.listing_on))
        list_statement(as);
}

// The argument list goes on with the next line of the current input: that line is the new
// operand field, without label and operation. Returns the start of the new operand field.
const char* continue_on_next_line(Assembler& as, const char* at) {
    StatementState& st = as.stmt;
    st.operand_cursor = at;
    list_if_due(as);
    st.force_listing = false;  // a message of the line just listed does not carry over

    read_source_line(as);
    ++as.input.line_number;
    st.fault_column = 1;
    if (as.input.line_was_cut) report_warning(as, msg::line_too_long);
    st.label_field[0] = '\0';
    st.label_length = 0;
    st.opcode_field[0] = '\0';
    st.opcode_key = 0;
    const char* p = skip_blanks(as.input.source_line);
    st.opcode_column = 0;
    st.operand_column = static_cast<int>(p - as.input.source_line) + 1;
    st.operand_text = st.operand_cursor = p;
    return p;
}

// Cuts the operand field into arguments; returns the argument count and leaves operand_cursor
// where the list ended (the rest of the field is a comment).
int32_t parse_arguments(Assembler& as, MacroArguments& args) {
    const char* p = as.stmt.operand_text;
    int32_t n = 0;
    if (!is_line_end(*p)) {
        n = 1;
        args.open_slot(as);
    }
    int depth = 0;
    for (;;) {
        char c = *p;
        if (depth == 0) {
            if (is_field_end(c)) break;
            ++p;
            switch (c) {
            case '(': depth = 1; break;
            case ',':
                ++n;
                args.open_slot(as);
                break;
            case ';':
                ++n;
                args.open_slot(as);
                p = continue_on_next_line(as, p);
                break;
            default: args.append(as, c); break;
            }
            continue;
        }
        if (is_line_end(c)) break;  // unclosed parenthesis: the field ends all the same
        ++p;
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) continue;
        }
        args.append(as, c);
    }
    as.stmt.operand_cursor = p;
    return n;
}

bool is_reference_name(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }
int reference_slot(char c) { return c <= '9' ? c - '0' : 10 + (c - 'A'); }

// Builds expanded lines: the text of one body line with its references replaced.
class LineBuilder {
public:
    void reset() {
        length_ = 0;
        overflow_ = false;
    }
    void put(char c) { put(std::string_view(&c, 1)); }
    void put(std::string_view s) {
        std::size_t room = EXPANDED_LINE_LIMIT - length_;
        std::size_t n = s.size();
        if (n > room) {
            n = room;
            overflow_ = true;
        }
        if (n == 0) return;
        std::memcpy(text_ + length_, s.data(), n);
        length_ += n;
    }
    std::string_view line() const { return {text_, length_}; }
    bool overflowed() const { return overflow_; }

private:
    char text_[EXPANDED_LINE_LIMIT];
    std::size_t length_ = 0;
    bool overflow_ = false;
};

// The unique labels of one call, made the first time their slot is referenced.
struct UniqueLabels {
    char text[REFERENCE_SLOTS][UNIQUE_LABEL_LENGTH + 1] = {};
    bool made[REFERENCE_SLOTS] = {};

    std::string_view get(Assembler& as, int k) {
        if (!made[k]) {
            int32_t& counter = as.macros.unique_counter;
            int32_t number = counter % UNIQUE_LABEL_RANGE;
            if (number < 0) number += UNIQUE_LABEL_RANGE;
            std::snprintf(text[k], sizeof text[k], ".%05d", static_cast<int>(number));
            counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
            made[k] = true;
        }
        return {text[k], UNIQUE_LABEL_LENGTH};
    }
};

// Copies one body line into `out`, replacing \0-\9, \A-\Z and \.x references.
void substitute(Assembler& as, const std::string& body, const MacroArguments& args, UniqueLabels& labels,
                LineBuilder& out) {
    out.reset();
    const std::size_t size = body.size();
    for (std::size_t i = 0; i < size; ++i) {
        char c = body[i];
        if (c != '\\') {
            out.put(c);
            continue;
        }
        char next = i + 1 < size ? body[i + 1] : '\0';
        if (is_reference_name(next)) {
            out.put(args.slot(reference_slot(next)));
            ++i;
            continue;
        }
        if (next == '.') {
            char name = i + 2 < size ? body[i + 2] : '\0';
            if (is_reference_name(name)) {
                out.put(labels.get(as, reference_slot(name)));
                i += 2;
                continue;
            }
            report_error(as, msg::macro_parameter_out_of_range);
            out.put("\\.");
            i += 1;
        } else {
            report_error(as, msg::macro_parameter_out_of_range);
            out.put('\\');
        }
        // The character after the faulty reference is plain text, even a backslash.
        if (i + 1 < size) out.put(body[++i]);
    }
    if (out.overflowed()) report_error(as, msg::macro_line_too_long);
}

bool is_endm(const char* word) {
    static constexpr char endm[] = "endm";
    for (std::size_t i = 0; i < 4; ++i)
        if (to_lower(word[i]) != endm[i]) return false;
    return word[4] == '\0';
}

}  // namespace

// MACRO, MACR: the label names the macro; the lines up to ENDM are its body. Bodies are stored
// in pass 1; pass 2 reads the same lines again without storing them.
void directive_macro(Assembler& as) {
    MacroState& m = as.macros;
    m.defining_macro = true;
    m.capture_target = nullptr;
    m.definition_opened = statement_position(as);
    m.definition_opened.column = as.stmt.opcode_column;
    if (!as.stmt.label_field[0]) {
        report_error(as, msg::macro_requires_label);
        return;
    }
    // A definition met in an expansion takes only the rest of that expansion's lines.
    m.definition_level = as.input.stack.macro_depth;
    if (as.run.pass != 1) return;
    SymbolEntry* sym = find_symbol(as, as.stmt.label_field);
    // A refused label has no entry; a register or predefined name must keep its meaning.
    // In both cases the body is read and dropped.
    if (!sym || (sym->flags & SYM_RESERVED)) return;
    sym->flags = SYM_MACRO;
    std::vector<std::string>& body = edit_macro_body(as, *sym);
    for (const std::string& line : body) m.stored_text -= line.size();
    body.clear();
    m.capture_target = sym;
    try {
        MacroOrigin& origin = as.run.macro_definitions[sym];
        origin.opened = m.definition_opened;
        origin.lines.clear();
        m.capture_places = &origin.lines;
    } catch (const std::bad_alloc&) {
        fatal_error(as, msg::heap_full);
    }
}

// ENDM outside a definition (inside one, capture_line takes it).
void directive_endm(Assembler& as) { report_error(as, msg::endm_without_macro); }

// Every line met while a definition is open, comment and empty lines included. The operation
// field ENDM ends the definition; ENDM in the label column is a body line like any other.
void capture_line(Assembler& as) {
    MacroState& m = as.macros;
    if (is_endm(as.stmt.opcode_field)) {
        m.defining_macro = false;
        m.capture_target = nullptr;
        return;
    }
    if (as.run.pass != 1 || !m.capture_target) return;
    m.stored_text += as.input.source_length;
    if (m.stored_text > m.text_limit) fatal_error(as, msg::macro_text_full);
    try {
        edit_macro_body(as, *m.capture_target).emplace_back(as.input.source_line, as.input.source_length);
        // Where the line stands, for the messages of its expansions.
        const SourcePosition here = statement_position(as);
        if (m.capture_places) m.capture_places->push_back(BodyPlace{here.file_id, here.file_line});
    } catch (const std::bad_alloc&) {
        fatal_error(as, msg::heap_full);
    }
}

// A macro call: the whole body is expanded into the queue of the next level before its first
// line is read (by read_source_line).
void expand_macro(Assembler& as) {
    StatementState& st = as.stmt;
    SourceStack& stack = as.input.stack;
    st.show_value = true;
    SymbolEntry* macro = find_symbol(as, st.opcode_field);
    if (!macro || !(macro->flags & SYM_MACRO)) return;
    // The level is taken before the arguments are read: continuation lines may finish the
    // levels the call came from, but the call still counts one deeper, so that a macro which
    // calls itself on a continued line stops at the last level instead of running forever.
    // The finished levels in between are empty and are passed over by the reader.
    const int depth = stack.macro_depth + 1;
    if (depth >= MACRO_LEVELS) {
        // The rest of every running expansion is dropped: a macro that calls itself k times
        // would otherwise be expanded k to the 16th times.
        report_error(as, msg::macros_nested_too_deep);
        for (int k = 1; k <= stack.macro_depth; ++k) stack.macro_levels[k].clear();
        return;
    }

    // Messages from the expanded lines are placed at their body lines, with a note naming
    // this call.
    SourcePosition call = statement_position(as);
    call.column = st.opcode_column;

    MacroArguments args;
    int32_t n = parse_arguments(as, args);
    ExpansionLevel& level = stack.macro_levels[depth];
    if (as.symbols.narg_symbol) as.symbols.narg_symbol->value = n;
    level.saved_narg = n;
    const std::vector<std::string>& body_lines = macro_body(as, *macro);
    if (body_lines.empty()) {
        report_warning(as, msg::macro_no_body);
        return;
    }

    MacroState& m = as.macros;
    m.expanded_lines += static_cast<int64_t>(body_lines.size());
    if (m.expanded_lines > m.expansion_limit) fatal_error(as, msg::macro_expansion_limit);
    level.clear();
    level.macro = macro;
    level.call = call;
    UniqueLabels labels;
    LineBuilder line;
    try {
        auto origin = as.run.macro_definitions.find(macro);
        level.body_places = origin == as.run.macro_definitions.end() ? nullptr : &origin->second.lines;
        for (const std::string& body : body_lines) {
            substitute(as, body, args, labels, line);
            level.push_line(line.line());
        }
    } catch (const std::bad_alloc&) {
        fatal_error(as, msg::heap_full);
    }

    // Without expansion listing the call line is listed here, ahead of its expanded lines;
    // a message on it must not have it listed a second time after the call.
    if (as.run.pass == 2 && as.opt.opt_listing && as.listing.listing_on && !st.suppress_listing &&
        !as.opt.opt_macro_expansion) {
        list_statement(as);
        st.force_listing = false;
    }

    // Each expansion has local labels of its own.
    level.outer_local_scope = as.symbols.local_scope;
    as.symbols.local_scope = as.input.line_number + 1;
    stack.expanding_macro = true;
    stack.macro_depth = depth;
}

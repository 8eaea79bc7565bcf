// The program generator: statements from the grammar, filled in with decisions from Choices.
#include "tests/fuzz/program_generator.h"

#include <algorithm>
#include <array>
#include <cstring>

// Folds every input byte into the state, so inputs that differ also tend to differ in the
// decisions taken after their bytes run out. The bytes are read later through data_, so the buffer
// must outlive this object.
Choices::Choices(const uint8_t* data, std::size_t size) : data_(data), size_(size), state_(0x2545F4914F6CDD1Dull) {
    for (std::size_t i = 0; i < size; ++i) state_ = (state_ ^ data[i]) * 0x100000001B3ull;
}

uint32_t Choices::next_word() {
    // The input's bytes first, one per decision; then xorshift from a hash of them.
    if (pos_ < size_) return data_[pos_++];
    // The three shifts are one xorshift step and must stay in this order, or the same seed gives
    // other programs. The result leaves out the lowest 16 bits of the state.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ >> 16);
}

// A value from 0 to n-1. For n = 0 it gives 0 and takes no decision. While input bytes last, a
// word is at most 255, so below(0xC000) then yields only 0 to 255.
uint32_t Choices::below(uint32_t n) { return n == 0 ? 0 : next_word() % n; }

namespace {

using Lines = std::string;

// The parts in order. The operands of + and the arguments of a call are evaluated in an order
// the compilers choose; the elements of a braced list are evaluated from left to right, so the
// decisions are taken in one order and a seed gives one program with every compiler.
std::string join(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts) out += p;
    return out;
}

// Directives and their operands, by kind. '~' marks an edge or faulty form.
constexpr std::string_view OPT_KEYWORDS[] = {
    "list", "l", "cycle", "noc", "contc", "symbol", "cref", "gen", "nogen", "mex", "nomex", "first",
    "nofirst", "last", "ltr", "noltr", "label", "nolabel", "~nolist", "~nol", "~bogus", "~llen=80", "~lle=40"};
constexpr std::string_view TITLE_TEXTS[] = {"Test program", "", "A title with 'quotes' and ; marks",
                                            "a very long title that goes on past the width of the heading of a listing page"};
// A lone "~" becomes an empty operand once pick_form has removed the mark.
constexpr std::string_view STRINGS[] = {"/hello/", "\"quoted\"", "'a b c'", "/x/", "//", "~/unterminated", "~"};
constexpr std::string_view BINARY_OPERATORS[] = {"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>",
                                                 "<", ">", "<=", ">=", "==", "!=", "&&", "||"};
// Faulty and extreme expressions: unbalanced parentheses, too many terms, division by zero,
// numbers too long, stray characters, empty character constants.
constexpr std::string_view EDGE_EXPRESSIONS[] = {
    "(1+2", "1+2)", "((((((((1))))))))", "1+2+3+4+5+6+7+8+9+10+11+12+13+14+15+16+17+18+19+20+21+22",
    "1/0", "5%0", "99999999999999999999", "$FFFFFFFFF", "%2", "@9", "0x", "$", "''", "'", "1+", "-", "~",
    "1 2", "1,,2", "*+*", "**", "1<<40", "-2147483648", "2147483647+1", "1?2", "#1", "[1]", "<1", ">1",
    "'A'+'B", "3**2", "!0", "1==1==1", "(-(-(-1)))"};
constexpr std::string_view CONDITIONALS[] = {"IF", "IFEQ", "IFNE", "IFGT", "IFGE", "IFLT", "IFLE"};

// Builds one program by appending lines to strings. program_run() sets the scene and calls
// statements(), which picks a kind for each line and hands it to the method for that kind. The
// counters below record which names exist so far, and a name is drawn only from their ranges. The
// order of the calls to `c` is part of the result: a call added or moved changes the program of
// every seed.
struct Generator {
    Generator(Choices& choices, const CpuForms& forms) : c(choices), cpu(forms) {}
    Choices& c;
    const CpuForms& cpu;
    GeneratedProgram program;
    int planned_labels = 0;     // L0 .. L(n-1) are referred to; each is defined at most once
    int defined_labels = 0;
    int constants = 0;          // K0 .. K(n-1), defined by EQU before use
    int macros = 0;             // M0 .. M(n-1)
    int include_files = 0;
    int externals = 0;          // E0 .. E(n-1), declared by XREF
    bool in_macro = false;      // generating a macro body: parameters may stand for operands
    bool secondary = false;     // the secondary table is enabled
    bool with_sections = false; // the program may use sections, blocks and linkage
    std::string include_folder;  // where the included files are, "" beside the program
    bool defined_on_command_line = false;  // D0 is defined by -D
    int depth = 0;              // of conditionals and includes

    // Decides, at 8 percent, whether a value or operand leaves its ordinary range.
    bool edge() { return c.percent(8); }

    // A number in one of the radix forms of the language.
    std::string number(int64_t v) {
        // A negative number is a minus sign before the positive form, so the radix prefix comes
        // after the sign: -10 may become -$A.
        if (v < 0) return "-" + number(-v);
        const unsigned long long u = static_cast<unsigned long long>(v);
        char buf[80];
        // Binary digits without leading zeros; the test for an empty text makes zero come out as
        // "0".
        auto bits = [&] {
            std::string b;
            for (unsigned long long x = u; x > 0 || b.empty(); x >>= 1) b.insert(b.begin(), char('0' + (x & 1)));
            return b;
        };
        // The eight forms of 10 are $A, 0xa, %1010, @12, 0Ah, 12o, 1010b and 10.
        switch (c.below(8)) {
        case 0: std::snprintf(buf, sizeof buf, "$%llX", u); break;
        case 1: std::snprintf(buf, sizeof buf, "0x%llx", u); break;
        case 2: return "%" + bits();
        case 3: std::snprintf(buf, sizeof buf, "@%llo", u); break;
        case 4: std::snprintf(buf, sizeof buf, "0%llXh", u); break;  // a suffixed hex number begins with a digit
        case 5: std::snprintf(buf, sizeof buf, "%lloo", u); break;
        case 6: return bits() + "b";
        default: std::snprintf(buf, sizeof buf, "%llu", u); break;
        }
        return buf;
    }

    // The closing quote is left out half the time, as both 'A and 'A' are wanted.
    std::string char_constant() {
        char ch = static_cast<char>('A' + c.below(26));
        return c.percent(50) ? std::string("'") + ch : std::string("'") + ch + "'";
    }

    // Draws from all planned labels, defined yet or not, so forward references occur. With none
    // planned, as inside a macro body, the location counter stands in.
    std::string label_ref() {
        if (planned_labels == 0) return "*";
        return "L" + std::to_string(c.below(static_cast<uint32_t>(planned_labels)));
    }

    // One of \1 to \3; macro_call passes at most three arguments, so a parameter may also be one
    // the call did not give.
    std::string parameter() { return "\\" + std::to_string(1 + c.below(3)); }

    // An expression with a value known in both passes (constants defined before, numbers,
    // character constants); labels too when `with_labels`.
    std::string expression(int64_t lo, int64_t hi, bool with_labels, int nesting = 0) {
        if (nesting == 0 && c.percent(3)) return std::string(EDGE_EXPRESSIONS[c.below(std::size(EDGE_EXPRESSIONS))]);
        // Kinds 7 to 9, the location counter and the labels, can be drawn only with `with_labels`.
        // `lo` and `hi` bound the plain numbers alone: a constant, a character or the result of an
        // operator may lie outside them.
        uint32_t kind = c.below(with_labels ? 10 : 7);
        // A parameter may stand for a label, so only where a label may.
        if (in_macro && with_labels && c.percent(20)) return parameter();
        switch (kind) {
        // Each case that cannot be used falls to the next: without constants a character is tried,
        // and where that does not suit the range, a number is written.
        case 0:
            if (constants > 0) return "K" + std::to_string(c.below(static_cast<uint32_t>(constants)));
            [[fallthrough]];
        case 1:
            if (hi - lo < 256 && lo >= 0 && c.percent(30)) return char_constant();
            [[fallthrough]];
        case 2:
        // The span is capped at 2^30 so that it fits the 32-bit argument. For -300 to 300 it is
        // 601, and a draw of 0 gives -300.
        case 3: return number(lo + static_cast<int64_t>(c.below(static_cast<uint32_t>(std::min<int64_t>(hi - lo + 1, 1 << 30)))));
        case 4:
        case 5:
            // Operators nest at most two deep; below that a plain number ends the recursion.
            if (nesting < 2) {
                std::string_view op = BINARY_OPERATORS[c.below(std::size(BINARY_OPERATORS))];
                // The operands are drawn in two statements, which fixes the order of their
                // decisions. The right one starts at 1, so a plain number after / or % is not
                // zero.
                std::string left = expression(0, 15, with_labels, nesting + 1);
                std::string right = expression(1, 15, false, nesting + 1);
                std::string e = left + std::string(op) + right;
                return c.percent(30) ? "(" + e + ")" : e;
            }
            return number(lo);
        case 6:
            if (nesting < 2 && c.percent(50)) return join({c.percent(50) ? "-" : "~", expression(0, 9, false, nesting + 1)});
            return number(hi);
        case 7: return "*";
        default: return join({label_ref(), c.percent(30) ? "+" + std::to_string(c.below(8)) : ""});
        }
    }

    // An ordinary value fits a byte and has no label; an edge one may be too large, negative or a
    // label.
    std::string byte_value() { return edge() ? expression(-300, 300, true) : expression(0, 255, false); }
    std::string word_value() { return c.percent(60) ? label_ref() : expression(0, 0xFFFF, true); }

    // The operand from a form: every placeholder filled in.
    std::string fill(std::string_view form) {
        std::string out;
        // A placeholder is three characters, such as {b}; everything else is copied as it stands.
        for (std::size_t i = 0; i < form.size(); ++i) {
            if (form[i] != '{' || i + 2 >= form.size() || form[i + 2] != '}') {
                out += form[i];
                continue;
            }
            switch (form[i + 1]) {
            case 'b': out += byte_value(); break;
            case 'w': out += word_value(); break;
            case 'd': out += edge() ? word_value() : expression(0, 255, false); break;
            // The ordinary range, -16 to 15, fits five signed bits; the edge range goes past 16
            // signed bits.
            case 'o': out += edge() ? expression(-40000, 40000, false) : expression(-16, 15, false); break;
            case 'r':
                if (in_macro && c.percent(40)) {
                    out += "\\.1";
                    break;
                }
                // Picks a label near the current statement, from two before the next one to be
                // defined to two after it. With 10 defined and 20 planned that is L8 to L12; the
                // clamp keeps the index within the planned labels at either end.
                out += planned_labels ? "L" + std::to_string(std::clamp(defined_labels - 2 + static_cast<int>(c.below(5)), 0, planned_labels - 1)) : "*";
                break;
            case 'l': out += label_ref(); break;
            // An unknown letter is copied with its braces, so a mistake in a form shows up in the
            // generated source.
            default: out += form.substr(i, 3);
            }
            i += 2;
        }
        return out;
    }

    std::span<const std::string_view> forms_of(int8_t class_code) {
        // The binary search needs cpu.classes in ascending order of class_code. A class without an
        // entry of its own gets the generic forms.
        auto it = std::lower_bound(cpu.classes.begin(), cpu.classes.end(), class_code,
                                   [](const ClassForms& f, int8_t code) { return f.class_code < code; });
        if (it != cpu.classes.end() && it->class_code == class_code) return it->forms;
        return cpu.generic;
    }

    std::string pick_form(std::span<const std::string_view> forms, bool clean) {
        // `forms` must not be empty. Without `clean` the first draw is taken, with any mark
        // removed. With `clean` marked forms are drawn again, up to eight times.
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::string_view f = forms[c.below(static_cast<uint32_t>(forms.size()))];
            if (f.empty() || f[0] != '~') return std::string(f);
            if (!clean) return std::string(f.substr(1));
        }
        // After eight marked draws the first form is used whatever it is, so a list meant for
        // `clean` should begin with an unmarked form, as OPT_KEYWORDS does.
        return std::string(forms[0][0] == '~' ? forms[0].substr(1) : forms[0]);
    }

    // One decision covers the whole word: all capitals, or the spelling given.
    std::string cased(std::string_view word) {
        std::string w(word);
        bool upper = c.percent(60);
        for (char& ch : w) ch = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(ch)) : ch);
        return w;
    }

    std::string instruction() {
        // The secondary table is used only once `secondary` is set, for about a quarter of the
        // instructions. Each row has the same chance, so a mnemonic with several rows comes up
        // more often.
        std::span<const OpcodeEntry> table = cpu.backend->primary_table;
        if (secondary && !cpu.backend->secondary_table.empty() && c.percent(25)) table = cpu.backend->secondary_table;
        const OpcodeEntry& row = table[c.below(static_cast<uint32_t>(table.size()))];
        std::string operand = fill(pick_form(forms_of(row.class_code), false));
        return cased(row.mnemonic) + (operand.empty() ? "" : " " + operand);
    }

    std::string label_field() {
        // Labels are handed out in order and counted as defined at once, so the caller has to
        // write the one it gets. Nothing is drawn once all the planned labels are used.
        if (defined_labels < planned_labels && c.percent(35)) return "L" + std::to_string(defined_labels++);
        return "";
    }

    // The blank is written even without a label, which keeps the operation out of the first
    // column, where a label would stand.
    void line(Lines& out, const std::string& label, const std::string& rest, bool comment = false) {
        out += label;
        out += ' ';
        out += rest;
        if (comment) out += c.percent(50) ? " ; comment" : " * a comment";
        out += '\n';
    }

    void data_directive(Lines& out, const std::string& label) {
        switch (c.below(9)) {
        case 0: {
            std::string items = byte_value();
            // The loop start is evaluated once, so the list has 1 to 6 items, or up to 40 in an
            // edge case.
            for (uint32_t n = c.below(edge() ? 40 : 6); n > 0; --n) items += "," + byte_value();
            line(out, label, "FCB " + items);
            break;
        }
        case 1: {
            std::string items = word_value();
            for (uint32_t n = c.below(4); n > 0; --n) items += "," + word_value();
            line(out, label, "FDB " + items);
            break;
        }
        case 2: line(out, label, "FCC " + std::string(pick_form(STRINGS, false))); break;
        // The edge range goes past the 64K address space and below zero.
        case 3: line(out, label, "RMB " + (edge() ? expression(-2, 70000, false) : expression(0, 20, false))); break;
        case 4: line(out, label, join({c.percent(50) ? "BSZ " : "ZMB ", edge() ? expression(-2, 200, false) : expression(0, 12, false)})); break;
        case 5: line(out, label, join({"FILL ", byte_value(), ",", expression(0, 10, false)})); break;
        case 6: {
            // Constants are defined at the top level only, so none is used before its definition.
            if (depth == 0 && !in_macro && (!label.empty() || c.percent(50))) {
                // A constant for the rest of the program.
                line(out, "K" + std::to_string(constants), "EQU " + expression(0, 0xFFFF, false));
                // Counted only after the value has been drawn, so the expression cannot name the
                // constant it defines.
                ++constants;
                // The label is already counted as defined, but the EQU line carries the constant's
                // name, so a NOP takes the label.
                if (!label.empty()) line(out, label, "NOP");
            } else {
                // Only three names are used, so the same symbol is likely to be set more than
                // once.
                std::string name = "S" + std::to_string(c.below(3));
                line(out, name, "SET " + expression(0, 300, false));
            }
            break;
        }
        // The two edge decisions are separate, so the operand is 1,2 or 1,, or ,2 or just two
        // commas.
        case 7: line(out, label, join({"FCB ", edge() ? "" : "1", edge() ? ",," : ",2"})); break;
        default: line(out, label, join({"FDB ", expression(0, 0xFFFF, true), ",", char_constant()})); break;
        }
    }

    void listing_directive(Lines& out) {
        switch (c.below(7)) {
        case 0: line(out, "", "PAGE"); break;
        case 1: line(out, "", "SPC " + std::to_string(c.below(4))); break;
        case 2: line(out, "", "TTL " + std::string(pick_form(TITLE_TEXTS, false))); break;
        case 3: line(out, "", "STTL " + std::string(pick_form(TITLE_TEXTS, false))); break;
        case 4: line(out, "", "WIDTH " + (edge() ? expression(0, 400, false) : std::to_string(60 + c.below(100)))); break;
        case 5: {
            std::string list;
            for (uint32_t n = 1 + c.below(3); n > 0; --n) {
                std::string k = pick_form(OPT_KEYWORDS, false);
                // pick_form has removed the mark, so the names are compared without '~'. The flag
                // stays false for the rest of the program, even if a later OPT turns the listing
                // on again.
                if (k == "nolist" || k == "nol" || k == "nomex") program.listing_complete = false;
                list += (list.empty() ? "" : ",") + k;
            }
            line(out, "", "OPT " + list);
            break;
        }
        default: line(out, "", "NAM prog" + std::to_string(c.below(10))); break;
        }
    }

    void conditional(Lines& out) {
        // The raised depth keeps EQU constants out of the branches, since a skipped branch would
        // leave them undefined, and limits the nesting through the tests in statement().
        ++depth;
        if (c.percent(20)) {
            const char* ifc = c.percent(50) ? "IFC " : "IFNC ";
            std::string a = in_macro ? parameter() : std::string(c.percent(50) ? "ABC" : "X");
            // The second text is ABC or empty, so the comparison comes out both ways, and with an
            // empty operand too.
            line(out, "", std::string(ifc) + a + "," + (c.percent(50) ? "ABC" : ""));
        } else {
            // D0 is named only when -D defines it. Without it no decision is taken here.
            const bool on_definition = defined_on_command_line && c.percent(30);
            // NARG less 0 to 2, and values around zero, let each condition be true in some
            // programs and false in others.
            line(out, "", join({cased(CONDITIONALS[c.below(std::size(CONDITIONALS))]), " ",
                                on_definition                   ? std::string("D0")
                                : in_macro && c.percent(40) ? "NARG-" + std::to_string(c.below(3))
                                                            : expression(-2, 3, false)}));
        }
        statements(out, 1 + c.below(4));
        if (c.percent(50)) {
            line(out, "", "ELSE");
            statements(out, 1 + c.below(4));
        }
        line(out, "", c.percent(80) ? "ENDIF" : "ENDC");
        --depth;
    }

    void macro_call(Lines& out, const std::string& label) {
        // With no macro defined yet an instruction takes the place of the call, so the label is
        // still written.
        if (macros == 0) {
            line(out, label, instruction());
            return;
        }
        std::string args;
        for (uint32_t n = c.below(4); n > 0; --n) {
            std::string a = c.percent(50) ? expression(0, 255, false) : label_ref();
            // An edge argument is empty or 40 characters long.
            if (edge()) a = c.percent(50) ? "" : std::string(40, 'A');
            args += (args.empty() ? "" : ",") + a;
        }
        line(out, label, "M" + std::to_string(c.below(static_cast<uint32_t>(macros))) + (args.empty() ? "" : " " + args));
    }

    // A definition: its body calls the macros defined before it, with parameters.
    void macro_definition(Lines& out) {
        const int self = macros;
        line(out, "M" + std::to_string(self), c.percent(80) ? "MACRO" : "MACR");
        // Stays set until ENDM, so that expressions may use parameters and statement() makes no
        // include or section directive inside the body.
        in_macro = true;
        const int saved_labels = planned_labels;
        planned_labels = 0;  // no numbered label is defined inside a body (it runs more than once)
        const uint32_t n = 1 + c.below(6);
        for (uint32_t i = 0; i < n; ++i) {
            // Only the first line of a body may have a label, in the \.1 form, which can be
            // repeated in each expansion.
            std::string label = i == 0 && c.percent(30) ? "\\.1" : "";
            switch (c.below(6)) {
            case 0: macro_call(out, label); break;
            case 1: conditional(out); break;
            case 2: data_directive(out, label); break;
            default: line(out, label, instruction());
            }
        }
        planned_labels = saved_labels;
        in_macro = false;
        line(out, "", "ENDM");
        // Counted after the body, so a macro cannot call itself or a later one and every expansion
        // comes to an end.
        ++macros;
    }

    void include(Lines& out) {
        // The number is taken before the text is made, so an include inside this file gets a name
        // of its own.
        const std::string name = "inc" + std::to_string(include_files++) + ".asm";
        Lines text;
        ++depth;
        // Included once, so it may define labels of its own.
        statements(text, 1 + c.below(6));
        --depth;
        // In a folder given with -I now and then, found there by the search.
        program.files[include_folder.empty() ? name : include_folder + "/" + name] = text;
        // The statement names the file without its folder; program_run adds the -I option that
        // leads to it.
        line(out, "", "INCLUDE " + name);
    }

    void section_directive(Lines& out) {
        // Set for every directive of this kind, even ASCT, and not set back. check_program then
        // leaves out the comparison of the listing with the object.
        program.absolute = false;
        switch (c.below(8)) {
        case 0: line(out, "", "PSCT"); break;
        case 1: line(out, "", "DSCT"); break;
        case 2: line(out, "", c.percent(50) ? "BSCT" : "CSCT"); break;
        case 3: line(out, "", "ASCT"); break;
        case 4: line(out, "", "SECTION " + (edge() ? expression(-1, 20, false) : std::to_string(c.below(16)))); break;
        case 5: {
            const bool comm = c.percent(70);
            // Three names for each kind make repeated declarations of one block likely.
            std::string name = (comm ? "C" : "U") + std::to_string(c.below(3));
            line(out, name, (comm ? "COMM " : "UNCOMM ") + expression(0, 40, false));
            break;
        }
        case 6: {
            std::string names = "E" + std::to_string(externals++);
            if (c.percent(40)) names += ",E" + std::to_string(externals++);
            line(out, "", "XREF " + names);
            // Draws from all the externals declared so far, not only those just named, so older
            // ones are used again.
            line(out, "", join({cased(c.percent(50) ? "jsr" : "fdb"), " E", std::to_string(c.below(static_cast<uint32_t>(externals))),
                                c.percent(30) ? "+2" : ""}));
            break;
        }
        default: line(out, "", "XDEF " + label_ref()); break;
        }
    }

    void statement(Lines& out) {
        // One draw chooses the kind, and a kind that is not allowed falls to the next test that
        // holds. At depth 3 a draw of 72 passes over the conditional and the include and becomes a
        // listing directive; a draw of 92 for a CPU without extra lines becomes an edge statement.
        const uint32_t kind = c.below(100);
        if (kind < 45) {
            // The label is taken before the instruction is made, so that a near label reference
            // counts from it.
            std::string label = label_field();
            std::string rest = instruction();
            line(out, label, rest, c.percent(20));
        } else if (kind < 62) {
            data_directive(out, label_field());
        } else if (kind < 70) {
            macro_call(out, label_field());
        } else if (kind < 76 && depth < 3) {
            conditional(out);
        } else if (kind < 80 && depth < 2 && !in_macro) {
            include(out);
        } else if (kind < 86) {
            listing_directive(out);
        } else if (kind < 90 && !in_macro && with_sections) {
            section_directive(out);
        } else if (kind < 94 && !cpu.extra_lines.empty()) {
            std::string label = label_field();
            line(out, label, fill(pick_form(cpu.extra_lines, false)));
        } else if (kind < 96) {
            // Edge statements: a label alone, a comment, an empty line, ORG, a fault.
            switch (c.below(6)) {
            // With no label left to define this is an empty line.
            case 0: out += label_field() + "\n"; break;
            case 1: out += "* comment line\n"; break;
            case 2: out += "\n"; break;
            case 3: line(out, "", "ORG " + expression(0, 0xF000, false)); break;
            case 4: line(out, "", "FAIL"); break;
            default: line(out, "", "BOGUS 1,2"); break;
            }
        } else {
            std::string label = label_field();
            line(out, label, instruction());
        }
    }

    void statements(Lines& out, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) statement(out);
    }

    GeneratedProgram program_run() {
        Lines main;
        // From 4 to 43 labels, fixed before any statement, since label_ref draws from the whole
        // range.
        planned_labels = 4 + static_cast<int>(c.below(40));
        with_sections = c.percent(30);
        if (c.percent(30)) include_folder = "lib";
        // Decided before the statements are made, because conditional() asks whether D0 exists;
        // the -D option itself is added further down.
        defined_on_command_line = c.percent(30);
        if (c.percent(30)) line(main, "", "NAM generated");
        if (!cpu.secondary_enable.empty() && c.percent(50)) {
            // Set together with the OPT line that enables the table, ahead of the first
            // instruction.
            secondary = true;
            line(main, "", "OPT " + std::string(cpu.secondary_enable));
        }
        line(main, "", "ORG " + number(c.below(0xC000)));
        for (uint32_t n = c.below(3); n > 0; --n) {
            // The constant's own name is not yet one the expression may use.
            std::string value = expression(0, 0xFFFF, false);
            line(main, "K" + std::to_string(constants++), "EQU " + value);
        }
        // Up to four macros, all defined before the statements that may call them.
        for (uint32_t n = c.below(5); n > 0; --n) macro_definition(main);
        statements(main, 10 + c.below(120));
        // The labels still to come, so that most references are resolved.
        while (defined_labels < planned_labels && c.percent(90)) {
            // Here the instruction is made before its label is counted, the other way round from
            // statement(). The loop stops with a chance of one in ten at each step, so some
            // references stay undefined.
            std::string rest = instruction();
            line(main, "L" + std::to_string(defined_labels++), rest);
        }
        line(main, "", c.percent(50) ? "END" : "END L0");
        program.files["prog.asm"] = main;
        static constexpr const char* options[] = {"-c", "-e", "-f", "-s", "-x", "-t"};
        // These two are given in every run; the other options come on top of them.
        program.args = {"-l", "-g"};
        for (const char* o : options)
            if (c.percent(30)) program.args.emplace_back(o);
        if (defined_on_command_line) program.args.insert(program.args.end(), {"-D", c.percent(50) ? "D0" : "D0=1+2"});
        if (!include_folder.empty()) program.args.insert(program.args.end(), {"-I", include_folder});
        // The other options of the command line, each now and then: other outputs (the object
        // in other formats, which leaves the listing unchecked), OPT keywords, the tool-readable
        // diagnostics, a printer-initialisation file, a first source file before the program.
        static constexpr std::string_view formats[] = {"ihex", "bin", "decb", "s19+s0", "s19"};
        if (c.percent(15)) {
            program.args.insert(program.args.end(), {"--format", std::string(formats[c.below(std::size(formats))])});
            // The fill and range options are added only beside a --format.
            if (c.percent(30)) program.args.insert(program.args.end(), {"--fill", "0"});
            if (c.percent(20)) program.args.insert(program.args.end(), {"--bin-range", c.percent(50) ? "$1000-$1FFF" : "0-$FF"});
        }
        if (c.percent(15)) {
            program.args.insert(program.args.end(), {"--symbols", "prog.sym"});
            if (c.percent(50)) program.args.insert(program.args.end(), {"--symbols-format", c.percent(50) ? "map" : "equ"});
        }
        if (c.percent(15)) program.args.insert(program.args.end(), {"--depfile", "prog.d"});
        if (c.percent(20)) program.args.emplace_back("--diagnostics=gnu");
        // Clean keywords only, as a faulty one would end or fail a run that is meant to test the
        // rest of the program.
        if (c.percent(15)) program.args.insert(program.args.end(), {"--opt", pick_form(OPT_KEYWORDS, true)});
        if (c.percent(10)) {
            // The literal is split because a hex escape takes in every hex digit after it: joined,
            // the E would become part of the number.
            program.files["init.prn"] = "\x1b" "E";
            program.args.insert(program.args.end(), {"-p", "init.prn"});
        }
        // Now and then a faulty command line: the run stops before anything is written, or
        // goes on and fails.
        static constexpr std::string_view faulty[] = {"-q", "--bogus", "-D", "-D9X", "-DX=(", "--opt=nonsense",
                                                      "--diagnostics=xml", "--format=elf", "--fill=300", "--help",
                                                      "--version", "-o", "--depfile", "--symbols-format=xml", "--"};
        // Placed before the other arguments, so an option that lacks its value, such as -o, has -l
        // right after it.
        if (c.percent(4)) program.args.insert(program.args.begin(), std::string(faulty[c.below(std::size(faulty))]));
        if (c.percent(15)) {
            // Read before the program: no macro or constant of the program is defined yet, and
            // the secondary table is not enabled in pass 1 (it stays on into pass 2).
            Lines first;
            const int saved_macros = macros, saved_constants = constants;
            const bool saved_secondary = secondary;
            // With the counts at zero, expressions and macro calls cannot name what prog.asm
            // defines later. The planned labels stay, so this file may refer to labels of the
            // program and define those left over.
            macros = constants = 0;
            secondary = false;
            statements(first, 1 + c.below(8));
            macros = saved_macros;
            constants = saved_constants;
            secondary = saved_secondary;
            program.files["first.asm"] = first;
            // check_program looks for prog.lst and prog.s19, so the output name is given here,
            // where prog.asm is no longer the first source.
            program.args.insert(program.args.end(), {"-o", "prog", "first.asm"});
        }
        // The main program comes last, after the options and after first.asm.
        program.args.emplace_back("prog.asm");
        return program;
    }
};

// The module generator: code that assembles without errors and means the same placed by ORG
// and by the linker. Each module is a run of blocks; a block begins with a label, and short
// branches go to the label of their block or of the next one.
struct ModuleGenerator {
    ModuleGenerator(Choices& choices, const CpuForms& forms) : c(choices), cpu(forms) {}
    Choices& c;
    const CpuForms& cpu;
    GeneratedModules result;
    int module_count = 0;
    std::vector<int> blocks;  // blocks of each module
    // The module and block being written. run() uses these members as its loop variables, since
    // address() and fill() choose labels from them.
    int module = 0;
    int block = 0;

    std::string block_label(int m, int b) { return "m" + std::to_string(m) + "b" + std::to_string(b); }
    // Worked out from the numbers alone, so the XDEF lines, the XREF lines and the references
    // agree without a table. Block 0 is public in each module; in module 1 so is block 3, as 7 + 9
    // = 16 divides by 4.
    bool is_public(int m, int b) { return b == 0 || (m * 7 + b * 3) % 4 == 0; }

    std::string constant(int64_t lo, int64_t hi) {
        char buf[24];
        // Both ends are included: for 0 to 15 the draw is below(16).
        std::snprintf(buf, sizeof buf, "$%llX", static_cast<long long>(lo + c.below(static_cast<uint32_t>(hi - lo + 1))));
        return buf;
    }

    // An address: a label of this module, a public label of another, or a constant above the
    // direct page; with an addend now and then.
    std::string address() {
        std::string a;
        uint32_t kind = c.below(3);
        if (kind == 0) return constant(0x100, 0xFFFF);
        // With a single module there is no other to refer to, so its own labels serve both kinds.
        if (kind == 1 || module_count == 1) {
            a = block_label(module, static_cast<int>(c.below(static_cast<uint32_t>(blocks[module]))));
        } else {
            int m = static_cast<int>(c.below(static_cast<uint32_t>(module_count)));
            // A private block is passed over for the next one, going round at the end. Block 0 is
            // public, so the search ends. The module drawn may be the current one, whose labels
            // are also known.
            int b = static_cast<int>(c.below(static_cast<uint32_t>(blocks[m])));
            while (!is_public(m, b)) b = (b + 1) % blocks[m];
            a = block_label(m, b);
        }
        if (c.percent(30)) a += "+" + std::to_string(c.below(10));
        return a;
    }

    std::string fill(std::string_view form) {
        std::string out;
        for (std::size_t i = 0; i < form.size(); ++i) {
            if (form[i] != '{' || i + 2 >= form.size() || form[i + 2] != '}') {
                out += form[i];
                continue;
            }
            switch (form[i + 1]) {
            case 'b': out += constant(0, 255); break;
            case 'w': out += address(); break;
            case 'd': out += constant(0, 0xFF); break;
            case 'o': out += constant(0, 15); break;
            // The current block or the next, held at the last one: in block 2 of 3 both draws give
            // block 2. This keeps a branch within about one block of its target.
            case 'r': out += block_label(module, std::min(block + static_cast<int>(c.below(2)), blocks[module] - 1)); break;
            case 'l': out += block_label(module, static_cast<int>(c.below(static_cast<uint32_t>(blocks[module])))); break;
            default: out += form.substr(i, 3);
            }
            i += 2;
        }
        return out;
    }

    // Gives no forms for a class without an entry, where Generator falls back to the generic ones,
    // so instruction() draws another row.
    std::span<const std::string_view> forms_of(int8_t class_code) {
        for (const ClassForms& f : cpu.classes)
            if (f.class_code == class_code) return f.forms;
        return {};
    }

    // An instruction with a clean form; empty when the row's class has none.
    std::string instruction() {
        std::span<const OpcodeEntry> table = cpu.backend->primary_table;
        // Rows without an unmarked form are drawn again; after 20 tries a plain nop keeps the loop
        // finite.
        for (int attempt = 0; attempt < 20; ++attempt) {
            const OpcodeEntry& row = table[c.below(static_cast<uint32_t>(table.size()))];
            std::span<const std::string_view> forms = forms_of(row.class_code);
            std::vector<std::string_view> clean;
            for (std::string_view f : forms)
                if (f.empty() || f[0] != '~') clean.push_back(f);
            if (clean.empty()) continue;
            std::string operand = fill(clean[c.below(static_cast<uint32_t>(clean.size()))]);
            return std::string(row.mnemonic) + (operand.empty() ? "" : " " + operand);
        }
        return "nop";
    }

    std::string statement() {
        // Seven draws in twelve are instructions. The reserved and zeroed areas are at most 3
        // bytes, which keeps blocks short for the branches across them.
        switch (c.below(12)) {
        case 0: return join({"FCB ", constant(0, 255), ",", constant(0, 255)});
        case 1: return join({"FDB ", address(), ",", constant(0, 0xFFFF)});
        case 2: return "FCC /abc/";
        case 3: return "RMB " + std::to_string(c.below(4));
        case 4: return "BSZ " + std::to_string(c.below(4));
        default: return instruction();
        }
    }

    GeneratedModules run() {
        module_count = 1 + static_cast<int>(c.below(4));
        // All the block counts are settled before any text is made, because the first module may
        // already refer to labels of the last.
        for (int m = 0; m < module_count; ++m) blocks.push_back(1 + static_cast<int>(c.below(6)));
        // A multiple of $100 from $1000 to $8F00, which leaves at least $7100 bytes above it for
        // the code.
        result.base = static_cast<uint16_t>(0x1000 + 0x100 * c.below(0x80));
        char org[32];
        std::snprintf(org, sizeof org, " ORG $%X\n", result.base);
        result.absolute = org;
        for (module = 0; module < module_count; ++module) {
            std::string text = " NAM m" + std::to_string(module) + "\n PSCT\n";
            for (int b = 0; b < blocks[module]; ++b)
                if (is_public(module, b)) text += " XDEF " + block_label(module, b) + "\n";
            // Every public label of the other modules is declared, used or not, since the body is
            // made only afterwards.
            for (int m = 0; m < module_count; ++m)
                for (int b = 0; m != module && b < blocks[m]; ++b)
                    if (is_public(m, b)) text += " XREF " + block_label(m, b) + "\n";
            std::string body;
            for (block = 0; block < blocks[module]; ++block) {
                // The label stands on the first statement, and up to five more follow without one.
                body += block_label(module, block) + " " + statement() + "\n";
                for (uint32_t n = c.below(6); n > 0; --n) body += " " + statement() + "\n";
            }
            // The same text goes into the absolute program and the module; only the lines around
            // it differ. A statement added to one alone would shift its addresses and make
            // check_link_equivalence fail.
            result.absolute += body;
            result.modules.push_back(text + body + " END\n");
        }
        result.absolute += " END\n";
        return result;
    }
};

}  // namespace

// A new Generator starts with all counters at zero, but `choices` is the caller's and moves on, so
// a second call with it gives another program.
GeneratedProgram generate_program(Choices& choices, const CpuForms& cpu) {
    Generator g(choices, cpu);
    return g.program_run();
}

// Takes its decisions from where `choices` stands, so the modules also depend on what was
// generated from it before.
GeneratedModules generate_modules(Choices& choices, const CpuForms& cpu) {
    ModuleGenerator g(choices, cpu);
    return g.run();
}

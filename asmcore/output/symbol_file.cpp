// The symbol file of --symbols: every absolute symbol of the program, as EQU lines that another
// source can INCLUDE, or as "hhhh NAME" lines by address for a debugger.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "asmcore/driver/assembler.h"

namespace {

// Names that are no program symbol of their own, or whose value is not a fixed address:
// reserved words, macros, SET names and block names, externals, block offsets, and values
// relative to a section.
constexpr uint32_t LEFT_OUT = SYM_RESERVED | SYM_MACRO | SYM_REDEFINABLE | SYM_EXTERNAL | SYM_COMM_BLOCK |
                              SYM_UNCOMM_BLOCK | SYM_IN_COMM | SYM_IN_UNCOMM | SECTION_MASK;

// A macro's unique label (\.n): a dot and five digits.
bool is_unique_label(const SymbolEntry& sym) {
    if (sym.name_length != UNIQUE_LABEL_LENGTH || sym.name[0] != '.') return false;
    for (std::size_t i = 1; i < UNIQUE_LABEL_LENGTH; ++i)
        if (sym.name[i] < '0' || sym.name[i] > '9') return false;
    return true;
}

bool is_listed(const SymbolEntry& sym) {
    return (sym.flags & SYM_DEFINED) && (sym.flags & LEFT_OUT) == 0 && !is_unique_label(sym);
}

}  // namespace

void write_symbol_file(Assembler& as, OutputSink& out) {
    std::vector<const SymbolEntry*> listed;
    for (const SymbolEntry* sym : symbols_in_order(as))
        if (is_listed(*sym)) listed.push_back(sym);

    char line[SYMBOL_LENGTH + 48];
    if (as.opt.symbols_as_map) {
        // Addresses as the target sees them, ascending; names in order within one address.
        auto address = [](const SymbolEntry* s) { return static_cast<uint32_t>(s->value) & 0xFFFF; };
        std::stable_sort(listed.begin(), listed.end(),
                         [&](const SymbolEntry* a, const SymbolEntry* b) { return address(a) < address(b); });
        for (const SymbolEntry* sym : listed) {
            int n = std::snprintf(line, sizeof line, "%04X %s\n", address(sym), sym->name);
            out.write(line, static_cast<std::size_t>(n));
        }
        return;
    }
    for (const SymbolEntry* sym : listed) {
        // The value as the source would write it, so that the name reads back the same: a
        // negative value keeps its sign.
        int64_t v = sym->value;
        const char* sign = v < 0 ? "-" : "";
        unsigned long long magnitude = static_cast<unsigned long long>(v < 0 ? -v : v);
        const char* comment = (sym->flags & SYM_PUBLIC) ? " * XDEF" : "";
        int n = std::snprintf(line, sizeof line, "%s EQU %s$%04llX%s\n", sym->name, sign, magnitude, comment);
        out.write(line, static_cast<std::size_t>(n));
    }
}

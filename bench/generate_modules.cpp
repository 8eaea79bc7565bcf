// Writes COUNT relocatable 6809 modules of LINES lines each (mod000.asm, ...) into a directory,
// for the link benchmark (bench/link_bench.sh). Each module offers public symbols (code labels
// in PSCT and EQU constants) and refers to those of the five modules after it: calls and
// loads in PSCT, a table of addresses in DSCT, a counter in a shared COMM block. The rest of
// its lines are comments, so that 200 modules still fit the 64K image together.
// Usage: generate_modules DIRECTORY [COUNT [LINES]]
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int CODE_LINES = 64;      // each 3 bytes: 192 bytes of PSCT per module
constexpr int CONSTANTS = 100;      // public EQU constants per module
constexpr int TABLE_WORDS = 8;      // DSCT words per module
constexpr int NEIGHBOURS = 5;       // modules referred to
constexpr int NAMES_PER_LINE = 16;  // names per XDEF/XREF line

// Names are built with snprintf: GCC 12 warns falsely on inlined string concatenation.
std::string symbol(char kind, int module, int k) {
    char text[24];
    std::snprintf(text, sizeof text, "%c%d_%d", kind, module, k);
    return text;
}
std::string code_label(int module, int k) { return symbol('P', module, k); }
std::string constant(int module, int k) { return symbol('C', module, k); }

// The symbol that line k of a module refers to, in one of the modules after it.
std::string reference(int module, int count, int k, bool code) {
    int other = (module + 1 + k % NEIGHBOURS) % count;
    return code ? code_label(other, k) : constant(other, k);
}

void name_list(std::FILE* out, const char* directive, int n, auto name_of, int& lines) {
    for (int i = 0; i < n; i += NAMES_PER_LINE) {
        std::fprintf(out, "        %s   ", directive);
        for (int j = i; j < n && j < i + NAMES_PER_LINE; ++j) std::fprintf(out, "%s%s", j == i ? "" : ",", name_of(j).c_str());
        std::fputc('\n', out);
        ++lines;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: generate_modules DIRECTORY [COUNT [LINES]]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int count = argc > 2 ? std::atoi(argv[2]) : 200;
    const int total = argc > 3 ? std::atoi(argv[3]) : 5000;
    if (count < 1 || count > 999) return 2;
    for (int m = 0; m < count; ++m) {
        char name[32];
        std::snprintf(name, sizeof name, "/mod%03d.asm", m);
        std::string path = dir;
        path.append(name);
        std::FILE* out = std::fopen(path.c_str(), "w");
        if (!out) {
            std::perror(path.c_str());
            return 1;
        }
        int lines = 0;
        std::fprintf(out, "        NAME    MOD%03d\n", m);
        ++lines;
        name_list(out, "XDEF", CODE_LINES, [&](int k) { return code_label(m, k); }, lines);
        name_list(out, "XDEF", CONSTANTS, [&](int k) { return constant(m, k); }, lines);
        // Every code line calls a code label of a neighbour; every table word names a constant.
        name_list(out, "XREF", CODE_LINES, [&](int k) { return reference(m, count, k, true); }, lines);
        name_list(out, "XREF", TABLE_WORDS, [&](int k) { return reference(m, count, k, false); }, lines);
        for (int k = 0; k < CONSTANTS; ++k, ++lines)
            std::fprintf(out, "%-8s EQU     %d\n", constant(m, k).c_str(), m * CONSTANTS + k);
        std::fprintf(out, "        PSCT\n");
        ++lines;
        for (int k = 0; k < CODE_LINES; ++k, ++lines)
            std::fprintf(out, "%-8s JSR     %s\n", code_label(m, k).c_str(), reference(m, count, k, true).c_str());
        std::fprintf(out, "        DSCT\n");
        ++lines;
        for (int k = 0; k < TABLE_WORDS; ++k, ++lines)
            std::fprintf(out, "        FDB     %s\n", reference(m, count, k, false).c_str());
        std::fprintf(out, "COUNTS   COMM    DSCT\n        RMB     %d\n", 1 + m % 4);
        lines += 2;
        for (; lines < total - 1; ++lines) std::fprintf(out, "* comment line %d of module %d, as in a documented source\n", lines, m);
        std::fprintf(out, "        END\n");
        std::fclose(out);
    }
    return 0;
}

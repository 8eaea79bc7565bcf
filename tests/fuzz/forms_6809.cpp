// The operand forms of the 6809 instruction classes, for the program generator.
#include <algorithm>

#include "targets/m6809/classes.h"
#include "targets/m6809/m6809.h"
#include "tests/fuzz/program_generator.h"

namespace {

using F = std::string_view;

// Indexed forms: every offset size, auto increment and decrement, accumulator offsets,
// indirection, PC-relative ('~': faulty, or meant only where relocation does not matter).
#define INDEXED                                                                                           \
    F(",X"), F("{o},Y"), F(",U+"), F(",S++"), F(",-X"), F(",--Y"), F("A,U"), F("B,S"), F("D,X"),          \
        F("[,Y]"), F("[{o},U]"), F("[,X++]"), F("[,--S]"), F("[D,Y]"), F("[{w}]"), F("{w},X"),            \
        F("<{o},Y"), F(">{o},X"), F("~{l},PCR"), F("~[{l},PCR]"), F("~<{l},PCR"), F("~,Z"), F("~[,X+]"),  \
        F("~,PC+"), F("~{o},"), F("~["), F("~[{o},X"), F("~A,X+"), F("~,X+++"), F("~{o},PC"), F("~>{l},PCR")
// The 31 indexed forms, 13 of them marked, plus these 6 make 37 per use; an added indexed form
// therefore reaches general, memory and word, and load_effective directly.
#define MEMORY F("{d}"), F("<{d}"), F("{w}"), F(">{w}"), F("~>{d}"), F("~<{w}"), INDEXED

constexpr F inherent[] = {F(""), F("~1"), F("~A,B")};
// -300 cannot be held in 8 bits, signed (down to -128) or unsigned, hence the mark.
constexpr F general[] = {F("#{b}"), F("~#"), F("~#{w}"), F("~#-300"), MEMORY};
constexpr F immediate[] = {F("#{b}"), F("~{b}"), F("~#")};
constexpr F branch[] = {F("{r}"), F("~{l}"), F("~"), F("~$FFFF")};
// Both {l} and {r} are plain here, while the short branches above mark {l}: a 16-bit offset
// reaches what an 8-bit one may not.
constexpr F long_branch[] = {F("{l}"), F("{r}"), F("~")};
constexpr F memory[] = {MEMORY};
constexpr F word[] = {F("#{w}"), F("~#"), MEMORY};
// The plain pairs match in size, 8 bits with 8 or 16 with 16, as TFR and EXG expect; A,X mixes
// them and is marked.
constexpr F register_pair[] = {F("A,B"), F("X,Y"), F("D,U"), F("CC,DP"), F("S,X"), F("B,CC"), F("PC,Y"),
                               F("~A,X"), F("~A"), F("~Q,B"), F("~A,B,C"), F("~")};
constexpr F load_effective[] = {INDEXED, F("~{w}"), F("~#{b}")};
// A lone S or U is marked because its validity depends on the mnemonic: PSHS can stack U but not
// S, PSHU the reverse.
constexpr F register_list[] = {F("A,B,X,Y"), F("CC,DP"), F("D,PC"), F("X"), F("CC,A,B,DP,X,Y,PC"),
                               F("~S"), F("~U"), F("~A,,B"), F("~"), F("~#$FF"), F("~Q")};
// The direct page register has 8 bits, so $100 is one past its largest value, $FF, and -1 lies
// below its range.
constexpr F set_direct_page[] = {F("0"), F("~{b}"), F("~$100"), F("~-1"), F("~")};

// Classes that accept the same operands share one array: inherent, memory and word each serve
// three rows, so an edit to one of them changes all three classes.
constexpr ClassForms classes[] = {
    {CL_INHERENT, inherent},          {CL_GENERAL, general},           {CL_IMMEDIATE, immediate},
    {CL_BRANCH, branch},              {CL_LONG_BRANCH_10, long_branch}, {CL_LONG_BRANCH, long_branch},
    {CL_STORE, memory},               {CL_GENERAL_10, word},           {CL_GENERAL_11, word},
    {CL_REGISTER_PAIR, register_pair}, {CL_LOAD_EFFECTIVE, load_effective}, {CL_REGISTER_LIST, register_list},
    {CL_STORE_10, memory},            {CL_INHERENT_PREBYTE, inherent}, {CL_INHERENT_11, inherent},
    {CL_MEMORY, memory},              {CL_WORD, word},                 {CL_SET_DIRECT_PAGE, set_direct_page},
};
static_assert(std::is_sorted(std::begin(classes), std::end(classes),
                             [](const ClassForms& a, const ClassForms& b) { return a.class_code < b.class_code; }));
static_assert(std::size(classes) == 18, "every 6809 class has its forms");

constexpr F generic[] = {F(""), F("#{b}"), F("{w}"), F(",X"), F("~{o},Q")};

}  // namespace

const CpuForms& m6809_forms() {
    static const CpuForms forms{&m6809_backend, classes, generic, {}, {}};
    return forms;
}

// The operand forms of the 68HC11 instruction classes, for the program generator.
#include <algorithm>

#include "targets/m68hc11/classes.h"
#include "targets/m68hc11/m68hc11.h"
#include "tests/fuzz/program_generator.h"

namespace {

using F = std::string_view;

// Offsets are 8-bit and unsigned on the 68HC11, which is why {w},Y is marked while {o},Y is plain.
#define INDEXED F("{o},X"), F("{o},Y"), F(",X"), F(",Y"), F("~{w},Y"), F("~,Z"), F("~{o},")
#define MEMORY F("{d}"), F("<{d}"), F("{w}"), F(">{w}"), F("~>{d}"), F("~<{w}"), INDEXED

constexpr F inherent[] = {F(""), F("~1")};
constexpr F general[] = {F("#{b}"), F("~#"), F("~#{w}"), MEMORY};
constexpr F branch[] = {F("{r}"), F("~{l}"), F("~")};
constexpr F store[] = {MEMORY, F("~#{b}")};
constexpr F memory[] = {F("{o},X"), F("{o},Y"), F(",X"), F("{w}"), F("~{d}"), F("~A"), F("~")};
constexpr F word[] = {F("#{w}"), MEMORY};
// Three operands are needed: the address, the mask and the branch target. Spaces and commas both
// appear as separators, and the mask also appears without its #; forms lacking an operand are
// marked.
constexpr F bit_branch[] = {F("{d} #{b} {r}"), F("{d},#{b},{r}"), F("{o},X #{b} {r}"), F("{o},Y,#{b},{r}"),
                            F("{d},{b},{r}"), F("~{d} #{b}"), F("~{d}"), F("~{o},Z,#1,{r}"), F("~")};
// The same address and mask without a target. No {w} form is listed, since BSET and BCLR have only
// direct and indexed modes.
constexpr F bit_set[] = {F("{d} #{b}"), F("{d},#{b}"), F("{o},X #{b}"), F("{o},Y,#{b}"), F("{o},X,{b}"),
                         F("~{d}"), F("~{d},"), F("~#{b}"), F("~")};
// Unlike store, this has no immediate form, not even a marked one. It serves both CL_X_STORE and
// CL_Y_STORE.
constexpr F store_x[] = {MEMORY};
constexpr F acc_inherent[] = {F("A"), F("B"), F("~"), F("~C")};

constexpr ClassForms classes[] = {
    {CL_INHERENT, inherent},    {CL_GENERAL, general},        {CL_BRANCH, branch},       {CL_STORE, store},
    {CL_INHERENT_PREBYTE, inherent}, {CL_MEMORY, memory},     {CL_WORD, word},           {CL_BIT_BRANCH, bit_branch},
    {CL_BIT_SET, bit_set},      {CL_COMPARE_D, word},         {CL_X_REGISTER, word},     {CL_X_STORE, store_x},
    {CL_Y_REGISTER, word},      {CL_Y_STORE, store_x},        {CL_ACC_INHERENT, acc_inherent},
};
// Ascending class_code is required; rows are placed by code, not by related operand forms.
static_assert(std::is_sorted(std::begin(classes), std::end(classes),
                             [](const ClassForms& a, const ClassForms& b) { return a.class_code < b.class_code; }));
static_assert(std::size(classes) == 15, "every 68HC11 class has its forms");

constexpr F generic[] = {F(""), F("#{b}"), F("{w}"), F(",X")};

}  // namespace

// The object is built on the first call and the same reference is returned afterwards. The arrays
// it is built from have static storage, so they last as long as it does.
const CpuForms& m68hc11_forms() {
    static const CpuForms forms{&m68hc11_backend, classes, generic, {}, {}};
    return forms;
}

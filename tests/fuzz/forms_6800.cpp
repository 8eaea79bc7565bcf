// The operand forms of the 6800 and 6801 instruction classes, for the program generator.
#include <algorithm>

#include "targets/m6800/classes.h"
#include "targets/m6800/m6800.h"
#include "tests/fuzz/program_generator.h"

namespace {

using namespace m6800;
using F = std::string_view;

// INDEXED and MEMORY are macros because an array initialiser cannot splice in another array.
// INDEXED expands wherever MEMORY is used, so the 6 entries MEMORY adds and the 7 here give each
// such table 13 forms.
#define INDEXED F("{o},X"), F(",X"), F("~X"), F("~{w},X"), F("~,Y"), F("~{o},"), F("~-1,X")
#define MEMORY F("{d}"), F("<{d}"), F("{w}"), F(">{w}"), F("~>{d}"), F("~<{w}"), INDEXED

constexpr F inherent[] = {F(""), F("~1")};
constexpr F general[] = {F("#{b}"), F("~#"), F("~#{w}"), MEMORY, F("~{o} #note")};
constexpr F branch[] = {F("{r}"), F("~{l}"), F("~")};
constexpr F store[] = {MEMORY, F("~#{b}")};
// {d} is marked here although MEMORY leaves it plain: 6800 read-modify-write instructions such as
// INC have no direct mode.
constexpr F memory[] = {F("{o},X"), F(",X"), F("{w}"), F("~A"), F("~B"), F("~{d}"), F("~"), F("~X")};
constexpr F word[] = {F("#{w}"), MEMORY};
constexpr F acc_operand[] = {F("A #{b}"), F("B {d}"), F("A {w}"), F("B {o},X"), F("~A"), F("~C #1"), F("~B #")};
constexpr F store_acc_operand[] = {F("A {d}"), F("B {w}"), F("A {o},X"), F("~B #{b}"), F("~A")};
constexpr F acc_inherent[] = {F("A"), F("B"), F("~"), F("~C")};

constexpr ClassForms classes[] = {
    {CL_INHERENT, inherent}, {CL_GENERAL, general}, {CL_BRANCH, branch},
    {CL_STORE, store},       {CL_MEMORY, memory},   {CL_WORD, word},
    {CL_ACC_OPERAND, acc_operand}, {CL_STORE_ACC_OPERAND, store_acc_operand}, {CL_ACC_INHERENT, acc_inherent},
};
// Rows must stay in ascending class_code order, so a new row goes where its code belongs, not at
// the end.
static_assert(std::is_sorted(std::begin(classes), std::end(classes),
                             [](const ClassForms& a, const ClassForms& b) { return a.class_code < b.class_code; }));
// The 9 is kept by hand: adding or dropping a row stops the build until it is changed too.
static_assert(std::size(classes) == 9, "every 6800 class has its forms");

constexpr F generic[] = {F(""), F("#{b}"), F("{w}"), F(",X")};

}  // namespace

const CpuForms& m6800_forms() {
    static const CpuForms forms{&m6800_backend, classes, generic, "z01", {}};
    return forms;
}

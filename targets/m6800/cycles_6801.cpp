// The 6801's own machine cycles, by opcode, for the listing after OPT z01. The 6801 runs most
// of the 6800 instructions in fewer cycles (branches, stack and indexed forms); 0 marks an
// opcode that is no 6801 instruction.
#include "targets/m6800/classes.h"

namespace m6800 {

namespace {

// clang-format off
constexpr std::array<uint8_t, 256> cycles_6801{{
    //  x0  x1  x2  x3  x4  x5  x6  x7  x8  x9  xA  xB  xC  xD  xE  xF
     0,  2,  0,  0,  3,  3,  2,  2,  3,  3,  2,  2,  2,  2,  2,  2,  // 00-0F
     2,  2,  0,  0,  0,  0,  2,  2,  0,  2,  0,  2,  0,  0,  0,  0,  // 10-1F
     3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  // 20-2F
     3,  3,  4,  4,  3,  3,  3,  3,  5,  5,  3, 10,  4, 10,  9, 12,  // 30-3F
     2,  0,  0,  2,  2,  0,  2,  2,  2,  2,  2,  0,  2,  2,  0,  2,  // 40-4F
     2,  0,  0,  2,  2,  0,  2,  2,  2,  2,  2,  0,  2,  2,  0,  2,  // 50-5F
     6,  0,  0,  6,  6,  0,  6,  6,  6,  6,  6,  0,  6,  6,  3,  6,  // 60-6F
     6,  0,  0,  6,  6,  0,  6,  6,  6,  6,  6,  0,  6,  6,  3,  6,  // 70-7F
     2,  2,  2,  4,  2,  2,  2,  0,  2,  2,  2,  2,  4,  6,  3,  0,  // 80-8F
     3,  3,  3,  5,  3,  3,  3,  3,  3,  3,  3,  3,  5,  5,  4,  4,  // 90-9F
     4,  4,  4,  6,  4,  4,  4,  4,  4,  4,  4,  4,  6,  6,  5,  5,  // A0-AF
     4,  4,  4,  6,  4,  4,  4,  4,  4,  4,  4,  4,  6,  6,  5,  5,  // B0-BF
     2,  2,  2,  4,  2,  2,  2,  0,  2,  2,  2,  2,  3,  0,  3,  0,  // C0-CF
     3,  3,  3,  5,  3,  3,  3,  3,  3,  3,  3,  3,  4,  4,  4,  4,  // D0-DF
     4,  4,  4,  6,  4,  4,  4,  4,  4,  4,  4,  4,  5,  5,  5,  5,  // E0-EF
     4,  4,  4,  6,  4,  4,  4,  4,  4,  4,  4,  4,  5,  5,  5,  5,  // F0-FF
}};
// clang-format on

constexpr int documented_opcodes() {
    int n = 0;
    for (uint8_t c : cycles_6801) n += c != 0;
    return n;
}
static_assert(documented_opcodes() == 220, "every documented 6801 opcode has its figure");

}  // namespace

int m6801_cycles(uint8_t opcode) { return cycles_6801[opcode]; }

}  // namespace m6800

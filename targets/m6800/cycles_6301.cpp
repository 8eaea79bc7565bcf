// The HD6301/HD6303's own machine cycles, by opcode, for the listing after OPT h6301. The 6301
// runs most one-byte instructions in one cycle and several others faster than the 6801; 0 marks
// an opcode that is no 6301 instruction.
#include "targets/m6800/classes.h"

namespace m6800 {

namespace {

// clang-format off
constexpr std::array<uint8_t, 256> cycles_6301{{
    //  x0  x1  x2  x3  x4  x5  x6  x7  x8  x9  xA  xB  xC  xD  xE  xF
     0,  1,  0,  0,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  // 00-0F
     1,  1,  0,  0,  0,  0,  1,  1,  2,  2,  4,  1,  0,  0,  0,  0,  // 10-1F
     3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  3,  // 20-2F
     1,  1,  3,  3,  1,  1,  4,  4,  4,  5,  1, 10,  5,  7,  9, 12,  // 30-3F
     1,  0,  0,  1,  1,  0,  1,  1,  1,  1,  1,  0,  1,  1,  0,  1,  // 40-4F
     1,  0,  0,  1,  1,  0,  1,  1,  1,  1,  1,  0,  1,  1,  0,  1,  // 50-5F
     6,  7,  7,  6,  6,  7,  6,  6,  6,  6,  6,  5,  6,  4,  3,  5,  // 60-6F
     6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  4,  6,  4,  3,  5,  // 70-7F
     2,  2,  2,  3,  2,  2,  2,  0,  2,  2,  2,  2,  3,  5,  3,  0,  // 80-8F
     3,  3,  3,  4,  3,  3,  3,  3,  3,  3,  3,  3,  4,  5,  4,  4,  // 90-9F
     4,  4,  4,  5,  4,  4,  4,  4,  4,  4,  4,  4,  5,  5,  5,  5,  // A0-AF
     4,  4,  4,  5,  4,  4,  4,  4,  4,  4,  4,  4,  5,  6,  5,  5,  // B0-BF
     2,  2,  2,  3,  2,  2,  2,  0,  2,  2,  2,  2,  3,  0,  3,  0,  // C0-CF
     3,  3,  3,  4,  3,  3,  3,  3,  3,  3,  3,  3,  4,  4,  4,  4,  // D0-DF
     4,  4,  4,  5,  4,  4,  4,  4,  4,  4,  4,  4,  5,  5,  5,  5,  // E0-EF
     4,  4,  4,  5,  4,  4,  4,  4,  4,  4,  4,  4,  5,  5,  5,  5,  // F0-FF
}};
// clang-format on

constexpr int documented_opcodes() {
    int n = 0;
    for (uint8_t c : cycles_6301) n += c != 0;
    return n;
}
static_assert(documented_opcodes() == 230, "every documented 6301 opcode has its figure");

}  // namespace

int hd6301_cycles(uint8_t opcode) { return cycles_6301[opcode]; }

}  // namespace m6800

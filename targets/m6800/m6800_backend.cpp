// The 6800/6801 back-end as the assembler core sees it: its tables, identity and entry points.
#include "targets/m6800/m6800.h"

#include "targets/m6800/classes.h"

using namespace m6800;

namespace {

// OPT z01 turns the 6801's additions on; OPT h6301 those and the 6301's own, with its cycles.
constexpr CpuOption m6800_options[] = {
    {"z01", CPU_MODE_SECONDARY, "6801"},
    {"h6301", CPU_MODE_SECONDARY | CPU_MODE_TERTIARY, "6301"},
};

}  // namespace

const Backend m6800_backend{
    std::span<const OpcodeEntry>(m6800_opcode_table), std::span<const OpcodeEntry>(m6801_opcode_table),
    "VORK6800", register_6800_reserved_words, assemble_6800_instruction,
    std::span<const OpcodeEntry>(hd6301_opcode_table), std::span<const CpuOption>(m6800_options),
};

// The 6809 back-end as the assembler core sees it: its tables, identity and entry points.
#include "targets/m6809/m6809.h"

#include "targets/m6809/classes.h"

namespace {

// OPT h6309 turns the 6309's additions on; OPT native also gives its native-mode cycles.
constexpr CpuOption m6809_options[] = {
    {"h6309", CPU_MODE_SECONDARY, "6309"},
    {"native", CPU_MODE_SECONDARY | H6309_MODE_NATIVE},
};

}  // namespace

const Backend m6809_backend{
    std::span<const OpcodeEntry>(m6809_opcode_table), std::span<const OpcodeEntry>(h6309_opcode_table), "VORK6809",
    register_6809_reserved_words, assemble_6809_instruction, {}, std::span<const CpuOption>(m6809_options),
};

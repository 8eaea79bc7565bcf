// The 6800/6801 back-end as the assembler core sees it: its tables, identity and entry points.
#include "targets/m6800/m6800.h"

#include "targets/m6800/classes.h"

using namespace m6800;

const Backend m6800_backend{
    std::span<const OpcodeEntry>(m6800_opcode_table), std::span<const OpcodeEntry>(m6801_opcode_table),
    "VORK6800", register_6800_reserved_words, assemble_6800_instruction, "z01", "6801",
};

// The 6809 back-end as the assembler core sees it: its table, identity and entry points.
#include "targets/m6809/m6809.h"

#include "targets/m6809/classes.h"

const Backend m6809_backend{
    std::span<const OpcodeEntry>(m6809_opcode_table), {}, "VORK6809",
    register_6809_reserved_words, assemble_6809_instruction,
};

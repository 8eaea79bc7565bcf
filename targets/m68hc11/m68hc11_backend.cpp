// The 68HC11 back-end as the assembler core sees it: its table, identity and entry points.
#include "targets/m68hc11/m68hc11.h"

#include "targets/m68hc11/classes.h"

const Backend m68hc11_backend{
    std::span<const OpcodeEntry>(m68hc11_opcode_table), {}, "VORK68HC11",
    register_68hc11_reserved_words, assemble_68hc11_instruction, {}, {},
};

// Operand logic that every CPU back-end needs, written once: the relative-branch and other
// program-counter-relative displacements, and the other pieces of operand reading that do not
// depend on the CPU.
#pragma once

#include <cstdint>

struct Assembler;
struct ExprValue;

// Emits the 8-bit displacement of a relative branch: target - end_address, where end_address
// is the address just past the displacement byte (the rule of every branch form of the three
// CPUs). An external target is left to the linker, which checks the range; the byte carries the
// target's addend and a PC-relative reference. Otherwise, in pass 2, a target in another section
// or block than the instruction reports "PC-relative reference to another section", and a
// displacement outside -128..127 "Branch out of Range"; either branches back to the
// instruction's first byte. Always one byte, in both passes.
void emit_branch_displacement(Assembler& as, ExprValue& target, int64_t end_address);

// The same for a 16-bit displacement (long branches, 16-bit program-counter-relative offsets):
// an external target becomes a PC-relative word reference, a target in another section or block
// is reported as above, and no range is tested. Always two bytes, in both passes.
void emit_pc_relative_word(Assembler& as, ExprValue& target, int64_t end_address);

// True when the value is relative to a section, a block or an external symbol: a field that holds
// it needs a relocation, so no back-end may fold it into an opcode or postbyte.
bool is_relocatable_value(const ExprValue& value);

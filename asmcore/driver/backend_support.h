// Operand logic that every CPU back-end needs, written once: the relative-branch displacement
// and the other pieces of operand reading that do not depend on the CPU.
#pragma once

#include <cstdint>

struct Assembler;
struct ExprValue;

// Emits the 8-bit displacement of a relative branch: target - end_address, where end_address
// is the address just past the instruction (the rule of every branch form of the three CPUs).
// An external target is left to the linker, which checks the range; the byte carries the
// target's addend and a PC-relative reference. Otherwise, in pass 2, a displacement outside
// -128..127 reports "Branch out of Range" and branches back to the instruction's first byte.
// Always one byte, in both passes.
void emit_branch_displacement(Assembler& as, ExprValue& target, int64_t end_address);

// Operand logic that every CPU back-end needs, written once: the relative-branch and other
// program-counter-relative displacements, and the other pieces of operand reading that do not
// depend on the CPU.
#pragma once

#include <cstdint>

struct Assembler;
struct ExprValue;
struct StatementState;

// A two-byte short branch: opcode, then the displacement to the target read at the operand
// cursor, measured from the end of the instruction. A forcing '<' or '>' is refused.
void encode_short_branch(Assembler& as, uint8_t opcode);

// A form chosen by the writer of the operand: '<' asks for the short one (direct address, 8-bit
// offset), '>' for the long one (extended address, 16-bit offset). Taken in both passes whatever
// the value, so a forced form never changes the length of an instruction between passes.
enum class ForcedForm : uint8_t { none, short_form, long_form };

// Under OPT relax: the form of a sized operand (one of several encodings, numbered from 0, the
// shortest), for the operand just evaluated. `need` is the shortest form its value allows (the
// value of the last round for a forward reference), `two_pass_form` the form the two passes
// alone give. Pass 1 keeps the longest form any round needed for this operand (the first round
// takes the shortest for a forward reference); pass 2 takes the form of the last round and
// counts it when it differs from the two-pass form. Forced forms never come here.
uint8_t relaxed_form(Assembler& as, uint8_t need, uint8_t two_pass_form);

// Whether a value may still be moved by the linker, as expr_unfixed says of a defined value:
// relocatable in a section other than BSCT, or external in ASCT. Such a value never takes a
// direct address.
bool value_may_move(const Assembler& as, const ExprValue& value);

// The short relative branch (opcode 0x20-0x2F or 0x8D) of the CPUs without long branches, under
// OPT autobranch: when the target is out of its reach the branch becomes a JMP (BRA), a JSR (BSR)
// or the opposite branch over a JMP (Bcc); BRN stays. The cycles are those of the instructions
// written: `jmp_cycles` and `jsr_cycles` of their extended forms.
void encode_branch_or_jump(Assembler& as, uint8_t opcode, int jmp_cycles, int jsr_cycles);

// Reads a single '<' or '>' at the operand cursor and steps over it. "<<", "<=", ">>" and ">="
// start no prefix (the cursor stays).
ForcedForm read_forced_form(Assembler& as);
// A forced form the operand cannot take: "Forced addressing mode not available" when one was
// given. The instruction then takes its own form.
void refuse_forced_form(Assembler& as, ForcedForm form);
// Reads a prefix and refuses it: for operands that have no short or long form at all.
void refuse_any_forced_form(Assembler& as);
// A forced direct address must lie in page 0 or in `page` (the direct page declared).
void check_forced_direct(Assembler& as, int32_t value, uint8_t page);
// Whether an address operand, just evaluated, takes the direct form: the forced form when one
// was given, else the automatic choice: a final value (not expr_unfixed) that fits_direct says
// lies in the direct page; under OPT relax the form relaxed_form gives. A forced direct address
// is checked against page; a direct form the instruction lacks (has_direct false) is refused
// when forced and never chosen.
bool choose_direct_form(Assembler& as, ForcedForm forced, bool has_direct, bool fits_direct, uint8_t page);
// A forced 8-bit offset or displacement must lie in -128..127.
void check_forced_offset(Assembler& as, int64_t offset);

// The spaced accumulator forms of the 6800 family (ADD A #1, PSH B): the first operand word is
// exactly A or B, either case.
bool names_accumulator(const StatementState& st);
// ... and that word is B.
bool names_accumulator_b(const StatementState& st);
// The operand text after its first word and the blanks that follow it.
const char* after_operand_word(const StatementState& st);
// Moves the accumulator word into the operation field (the listing shows PSH A) and leaves the
// rest of the operand as the operand field, with the cursor at its start.
void take_accumulator_word(StatementState& st);

// PSH A, PUL B and the like: the one-byte instruction a_opcode for A, a_opcode + 1 for B, the
// accumulator written as the operand. Without one the statement is refused ("Unrecognized
// Opcode") but keeps its one byte.
void encode_accumulator_inherent(Assembler& as, uint8_t a_opcode);

// Steps over the separator between two operands of a list: one ',' or a run of blanks. False
// (cursor unmoved) when neither is there.
bool step_operand_separator(Assembler& as);
// p is at ",X" or ",Y" (either case) ending there: at the end of the field or before a ','.
bool at_index_register_suffix(const char* p);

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

// An 8-bit immediate value or bit mask: `lowest`..255 under OPT strict; otherwise any value whose
// bits above the low byte are all zeros or all ones, -256..255 and in 16 bits $FF00..$FFFF
// (#~$80 and #-128 are bytes).
bool byte_value_fits(const Assembler& as, int64_t value, int64_t lowest);
// A byte value that does not fit draws `message` (an error or a warning), naming the value and
// the values byte_value_fits takes.
void check_byte_value(Assembler& as, bool error, const char* message, int64_t value, int64_t lowest);

// The register list and pair name CCR, a second name of CC (not under OPT strict): true when the
// text at p is CCR in either case, ending there.
bool names_ccr(const Assembler& as, const char* p);

// True when the value is relative to a section, a block or an external symbol: a field that holds
// it needs a relocation, so no back-end may fold it into an opcode or postbyte.
bool is_relocatable_value(const ExprValue& value);

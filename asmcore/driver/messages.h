// Every message text the assemblers print, exactly as printed (spelling and capitals included).
#pragma once

namespace msg {

// Statement parsing and dispatch
inline constexpr const char* opcode_required = "Opcode REQUIRED";
inline constexpr const char* unrecognized_mnemonic = "Unrecognized Mnemonic";
// A two-pass assembler fixes label addresses in pass 1 and meets them again in pass 2. A label at
// $0100 in the first pass and $0101 in the second is out of phase, so operands already built from
// the first address no longer agree with the code.
inline constexpr const char* phasing_error = "Phasing Error";
inline constexpr const char* program_counter_exceeded = "Program Counter EXCEEDED";
// The 255 is written into the text and is no argument, so a changed line limit needs this literal
// changed with it.
inline constexpr const char* line_too_long = "Line too long - cut to 255 characters";
// The scanners in lexical.h class NUL as a line end, so a NUL inside a line hides whatever stands
// behind it from them.
inline constexpr const char* nul_in_line = "NUL character in line";

// Command line
inline constexpr const char* cant_open_source = "can't open";
inline constexpr const char* unrecognized_option = "unrecognized option";
inline constexpr const char* option_requires_argument = "option requires an argument";
inline constexpr const char* option_takes_no_argument = "option takes no argument";
inline constexpr const char* bad_definition = "malformed definition (NAME or NAME=VALUE, VALUE a constant expression)";
inline constexpr const char* unknown_diagnostics_format = "unknown diagnostics format (known: gnu, classic)";
inline constexpr const char* source_after_end = "Source file after END not read";
inline constexpr const char* defined_on_command_line = "Symbol defined on the command line";
inline constexpr const char* bad_opt_keywords = "unknown OPT keyword in the list";
// The list of formats is fixed text. A format added to or dropped from the option's parser has to
// be entered here by hand.
inline constexpr const char* unknown_format = "unknown output format (known: s19, s19+s0, ihex, bin, decb)";
inline constexpr const char* bad_fill_byte = "bad fill byte ($hex, 0xhex or decimal, 0 to 255)";
inline constexpr const char* bad_bin_range = "bad address range (START-END, $hex, 0xhex or decimal, 0 to $FFFF, START not above END)";
// This is the tail of a sentence without a subject: it reads properly only behind the name of an
// option.
inline constexpr const char* option_needs_binary = "applies to --format bin only";
// Takes a string, an unsigned count and an unsigned address, in that order. Unlike the plain texts
// around it, it brings its own "warning:" label and line feed, so a caller adds neither. %04X pads
// to four digits: address 0x1F prints as $001F.
inline constexpr const char* bytes_rewritten = "%s: warning: %u code bytes replace earlier code at the same address (the first at $%04X)\n";
// Takes a string, the unsigned count, then the start and the end of the range. Swapping the last
// two still compiles and prints a range that runs backwards.
inline constexpr const char* bytes_outside_range = "%s: warning: %u code bytes lie outside the binary range $%04X-$%04X and are left out\n";
inline constexpr const char* unknown_symbols_format = "unknown symbol file format (known: equ, map)";
inline constexpr const char* format_for_relocatable = "a relocatable module is written as a .ro object file, in no other format";

// Notes and details of the editor form
inline constexpr const char* note_first_defined = "first defined here";
// The arguments are the macro name, then the file and the int line of the call. The file:line pair
// belongs to the call and not to the macro's definition.
inline constexpr const char* note_in_expansion = "in expansion of macro '%s' called from %s:%d";
// The singular form has no conversion, while the plural below needs an int. The caller picks by
// count: 1 takes this text, 2 or more the next.
inline constexpr const char* note_missing_include_one = "1 undefined symbol, perhaps defined in this file (its messages are not shown):";
inline constexpr const char* note_missing_include_many = "%d undefined symbols, perhaps defined in this file (their messages are not shown):";
inline constexpr const char* note_command_line_definition = "%s defined on the command line: -D %s; this definition is ignored";
// The distance is a long long but both limits are plain int, so the arguments need exactly these
// widths; a 64-bit limit passed for %d is undefined behaviour. With "LOOP", 200, -128 and 127 it
// prints "LOOP is 200 bytes away (-128..127)".
inline constexpr const char* detail_branch_distance = "%s is %lld bytes away (%d..%d)";
// All three arguments are long long: the value, the lowest and the highest allowed. A narrower
// variable has to be cast, since a variadic call does not widen an int to long long.
inline constexpr const char* detail_value_range = "%lld (%lld..%lld)";
inline constexpr const char* detail_value_above = "%lld (at most %lld)";
// Only the value and the first range are arguments; $FF00..$FFFF is fixed text. Those are the
// 16-bit patterns of -256 to -1, whose high byte is $FF, so the low byte alone carries the
// information: $FFFE gives $FE.
inline constexpr const char* detail_byte_value = "%lld (%lld..%lld or $FF00..$FFFF)";
// %.*s takes two arguments, an int length and a pointer, so the name can be printed straight out
// of a source line without a NUL behind it: length 3 on "ABC,X" prints "ABC". A std::size_t length
// must be cast to int.
inline constexpr const char* detail_cpu_option = "%.*s (a %s instruction: OPT %s turns it on)";
inline constexpr const char* detail_cpu_register = "%.*s (a %s register: OPT %s turns it on)";
// Four arguments: length and pointer of the text found, then length and pointer of the label. The
// colon after the second name is part of the format, so the label is passed without it.
inline constexpr const char* detail_colon_label = "%.*s (the label %.*s: is defined; under OPT strict the colon is part of its name)";

// Fatal
inline constexpr const char* heap_full = "Heap FULL!";
inline constexpr const char* heap_full_include = "Heap FULL - include";
inline constexpr const char* heap_full_name = "Heap FULL - Name";
inline constexpr const char* heap_full_ident = "Heap FULL - Ident";
inline constexpr const char* symbol_table_full = "Symbol table full";
inline constexpr const char* cant_create_object = "Can't create object file";
inline constexpr const char* cant_create_listing = "Can't create listing file";
inline constexpr const char* cant_open_print_init = "Can't open print initialization file";
inline constexpr const char* cant_create_depfile = "Can't create dependency file";
inline constexpr const char* depfile_write_error = "Dependency file write error";
inline constexpr const char* depfile_is_input = "Dependency file is an input file";
inline constexpr const char* pseudo_error = "Pseudo error";
inline constexpr const char* error_in_mnemonic_table = "Error in Mnemonic table";
// OutputSink buffers, so a full disk may show only at a later flush or at finish, long after the
// line that produced the bytes. Its failed flag is never cleared, so one check at the end still
// catches an early failure.
inline constexpr const char* object_write_error = "Object file write error";
inline constexpr const char* listing_write_error = "Listing file write error";
// A committed output takes over its name, which would replace the source if both were one file.
// Comparing names is not enough to find this, since a link gives one file two names; FileId
// compares device and inode instead.
inline constexpr const char* object_is_input = "Object file is an input file";
inline constexpr const char* listing_is_input = "Listing file is an input file";
inline constexpr const char* outputs_same_file = "Two outputs are the same file";
inline constexpr const char* cant_create_symbols = "Can't create symbol file";
inline constexpr const char* symbols_write_error = "Symbol file write error";
inline constexpr const char* symbols_is_input = "Symbol file is an input file";
inline constexpr const char* symbols_is_output = "Symbol file is another output of the run";
inline constexpr const char* print_init_read_error = "Print initialization file read error";
inline constexpr const char* print_init_too_large = "Print initialization file too large";
// InputFile::read returns 0 both at the end of the file and after an error. Only failed() tells
// them apart; without asking it, a source cut short would pass for a complete one.
inline constexpr const char* source_read_error = "Source file read error";
// A pipe or socket hands out its bytes once (InputFile::rereadable is false), so a further pass
// can only read a copy held in memory. The limit named is 67,108,864 bytes.
inline constexpr const char* held_source_too_large = "Source file too large to hold (read once, over 64 MiB)";
// Stands among the fatal texts, unlike line_too_long: by their wording a line of 300 characters is
// cut to 255, while one over 65536 ends in this message.
inline constexpr const char* line_endless = "Line too long - over 65536 characters";
inline constexpr const char* macro_expansion_limit = "Macro expansion FULL";
inline constexpr const char* macro_text_full = "Macro text FULL";
inline constexpr const char* object_code_full = "Object code FULL";
// Shrinking one operand moves the code behind it, which can change the size another operand needs,
// so sizes are settled by repetition. The bound keeps sizes that flip back and forth from looping
// forever; the 32 is fixed text.
inline constexpr const char* relax_not_settled = "OPT relax: operand sizes still changing after 32 rounds";

// Symbol table
inline constexpr const char* illegal_symbol_name = "Illegal Symbol Name";
// scan_symbol_name keeps 16 characters, so longer names that agree that far are one symbol:
// configuration_table_a and configuration_table_b both become configuration_ta.
inline constexpr const char* symbol_redefined = "Symbol Redefined";

// Expression evaluator
inline constexpr const char* symbol_undefined_pass2 = "Symbol Undefined on pass 2";
inline constexpr const char* unbalanced_ending_parens = "Unbalanced ending parentheses in expression";
inline constexpr const char* unbalanced_parens = "Unbalanced parentheses in expression";
inline constexpr const char* expression_too_large = "Expression to large";
inline constexpr const char* improper_operand = "Improper operand.";
inline constexpr const char* illegal_expression = "Illegal Expression";
// Differs from illegal_expression in capitals and punctuation only. The two are separate outputs,
// and merging them would change what is printed.
inline constexpr const char* illegal_expression_attr = "Illegal expression!";
inline constexpr const char* divide_by_zero = "Divide by ZERO attempted";
inline constexpr const char* multiple_externals = "Multiple External's in Expression";
inline constexpr const char* section_conflict = "Section Conflict in Expression";
inline constexpr const char* value_trucated = "Value Trucated";

// Sections, externals and blocks
inline constexpr const char* instruction_requires_operand_lc = "Instruction requires Operand";
inline constexpr const char* instruction_requires_operand = "Instruction Requires Operand";
inline constexpr const char* label_not_forward = "Label may NOT be forward referenced";
inline constexpr const char* comm_must_have_label = "COMM must have a Label";
inline constexpr const char* uncomm_must_have_label = "UNCOMM must have a Label";
inline constexpr const char* illegal_section_request = "Illegal Section request";
inline constexpr const char* section_cannot_be_redefined = "Section cannot be redefined";
inline constexpr const char* xref_requires_label = "XREF Requires Label";
inline constexpr const char* xref_requires_label_lc = "XREF Requires label";
inline constexpr const char* xdef_requires_label = "XDEF Requires Label";
inline constexpr const char* reserved_word = "Reserved Word";
inline constexpr const char* section_out_of_range = "Section number must be 0 to 15";
inline constexpr const char* block_value_without_block = "Block-relative value outside its block";
inline constexpr const char* too_many_object_symbols = "Too many external, public and block symbols";
// The distance between two sections is unknown until they are placed, so no PC-relative offset can
// be worked out at assembly.
inline constexpr const char* pc_relative_other_section = "PC-relative reference to another section";
inline constexpr const char* block_name_as_value = "Block name used as a value";

// Core directives
inline constexpr const char* equ_requires_label = "EQU requires label";
inline constexpr const char* set_requires_label = "SET requires label";
inline constexpr const char* illegal_forward_reference = "Illegal Forward Reference";
// Operands that decide how far the location counter moves must be known in pass 1, or every later
// label would get a wrong address.
inline constexpr const char* undefined_operand_pass1 = "Undefined Operand during Pass One";

// Data directives
inline constexpr const char* value_truncated_byte = "Value truncated";
inline constexpr const char* missing_delimiter = "Missing Delimiter";
inline constexpr const char* missing_comma_count = "Syntax error - Missing <,>";
inline constexpr const char* bad_fill = "Bad fill";
inline constexpr const char* negative_count = "Negative count";
inline constexpr const char* count_too_large = "Count too large";

// Conditional assembly
inline constexpr const char* max_if_nesting = "Maximum IF nesting exceeded";
inline constexpr const char* else_without_if = "ELSE without IF conditional";
inline constexpr const char* endif_without_if = "ENDIF without IF conditional";
inline constexpr const char* ifc_syntax = "Syntax Error - <str>,<str>";
inline constexpr const char* if_without_endif = "IF without ENDIF";

// Macros
inline constexpr const char* macro_requires_label = "MACRO requires label";
inline constexpr const char* endm_without_macro = "ENDM without a MACRO";
inline constexpr const char* macros_nested_too_deep = "Macros nested to deep";
inline constexpr const char* macro_no_body = "Macro contains no BODY";
inline constexpr const char* macro_parameter_out_of_range = "Macro parameter out of range";
inline constexpr const char* macro_arguments_too_long = "Macro arguments too long";
inline constexpr const char* macro_too_many_arguments = "Too many macro arguments";
inline constexpr const char* macro_line_too_long = "Expanded macro line too long";
inline constexpr const char* macro_without_endm = "MACRO without ENDM";

// Options, listing control, inclusion
inline constexpr const char* unrecognized_opt = "Unrecognized OPT";
inline constexpr const char* opt_keyword_ignored = "OPT keyword ignored";
inline constexpr const char* bad_alignment = "Alignment must be 1 or more";
// Concerns a file that ends too early, whereas the next text is for a read that failed. Both look
// like a 0 from InputFile::read.
inline constexpr const char* binary_file_too_short = "INCLUDEBIN past the end of the file";
inline constexpr const char* binary_file_read_failed = "Read error in INCLUDEBIN file";
inline constexpr const char* defined_further_on = "Symbol defined further down";
inline constexpr const char* opt_syntax = "OPT Syntax";
inline constexpr const char* illegal_llen = "Illegal LLEN value";
inline constexpr const char* illegal_width = "Illegal WIDTH value";
inline constexpr const char* file_not_found = "File not found";
// A new regular output lies under a temporary name until commit, so reading its final name during
// the run would find an earlier file or none.
inline constexpr const char* file_being_written = "File is being written";
inline constexpr const char* include_too_deep = "INCLUDE nested too deep";

// 6809 operand encoding
inline constexpr const char* immediate_operand_required = "Immediate Operand Required";
inline constexpr const char* immediate_addressing_illegal = "Immediate Addressing Illegal";
inline constexpr const char* indexed_addressing_required = "Indexed Addressing Required";
inline constexpr const char* missing_bracket = "Missing ']'";
inline constexpr const char* illegal_register_for_indexed = "Illegal Register for Indexed";
inline constexpr const char* auto_inc_dec_illegal_on_pc = "Auto Inc/Dec Illegal on PC";
inline constexpr const char* offset_must_be_zero = "Offset must be Zero";
inline constexpr const char* auto_inc_dec_by_1_or_2 = "Auto Inc/Dec by 1 or 2 only";
// The 6809 has no indirect form that steps by 1: [,X++] can be encoded, [,X+] cannot.
inline constexpr const char* no_auto_inc_dec_by_1_indirect = "No Auto Inc/Dec by 1 for Indirect";
inline constexpr const char* cant_do_both = "Can't do both!";
inline constexpr const char* register_name_required = "Register Name Required";
inline constexpr const char* missing_comma = "Missing ,";
inline constexpr const char* pcr_illegal_here = "PCR illegal here";
inline constexpr const char* register_size_mismatch = "Register Size Mismatch";
inline constexpr const char* register_list_required = "Register List Required";
inline constexpr const char* illegal_register_name = "Illegal Register Name";
// In the 6809 register list byte, bit 6 means U for PSHS and S for PSHU. S on its own stack
// therefore has no bit to stand for it, and the same holds for the three texts below.
inline constexpr const char* cant_push_s_on_s = "Can't Push S on S";
inline constexpr const char* cant_pull_s_from_s = "Can't Pull S from S";
inline constexpr const char* cant_push_u_on_u = "Can't Push U on U";
inline constexpr const char* cant_pull_u_from_u = "Can't Pull U from U";
// A short branch counts from the address behind the instruction. A two-byte BRA at $1000 reaches
// from $0F82 ($1002 - 128) to $1081 ($1002 + 127).
inline constexpr const char* branch_out_of_range = "Branch out of Range";
// 6309 and 6301 operand encoding
inline constexpr const char* w_auto_step_by_2 = "Auto Inc/Dec of W by 2 only";
inline constexpr const char* w_offset_out_of_range = "W offset out of range";
// The four forms are both pointers up, both down, only the source moving, and only the destination
// moving.
inline constexpr const char* illegal_tfm_form = "TFM takes r+,r+ r-,r- r+,r or r,r+";
inline constexpr const char* illegal_bit_number = "Bit number must be 0 to 7";

// 6800/6801 and 68HC11 operand encoding
inline constexpr const char* address_mode_conflict = "Address mode conflict";
// Close to value_truncated_byte and value_trucated, which differ from it by a single letter.
// Picking the wrong constant compiles and changes the printed text.
inline constexpr const char* value_truncated = "Value Truncated";
inline constexpr const char* value_truncated_index = "Value Truncated - INDEX";
inline constexpr const char* indexed_instruction_syntax = "Indexed Instruction syntax";
inline constexpr const char* unrecognized_opcode = "Unrecognized Opcode";
inline constexpr const char* address_out_of_range = "ADDRESS Out of Range";
inline constexpr const char* unknown_addressing_mode = "Unknown Addressing Mode";
inline constexpr const char* mask_truncated = "MASK Truncated to 8 bits";

// Forced addressing modes (all CPUs) and the 6809 direct page
inline constexpr const char* forced_mode_unavailable = "Forced addressing mode not available";
// The direct page supplies the high byte of the address: with page $12 a direct operand reaches
// $1200 to $12FF, so $1234 becomes $34 and $1334 cannot be expressed.
inline constexpr const char* forced_direct_outside_page = "Forced direct address outside the direct page";
// The text names no range because that depends on the CPU: an 8-bit index offset is signed on the
// 6809 (-128 to 127) and unsigned on the 6800 (0 to 255).
inline constexpr const char* forced_offset_out_of_range = "Forced 8-bit offset out of range";
inline constexpr const char* direct_page_out_of_range = "Direct page must be 0 to 255";

}  // namespace msg

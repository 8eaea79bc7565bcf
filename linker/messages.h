// Every message text of the linker, as printf formats.
#pragma once

namespace vorklink::msg {

// Malformed input ("file:line: error: ...").
inline constexpr const char* bad_line = "%s";
// Arguments are matched by position and printf converts nothing: %s needs a C string, so a
// std::string goes in through c_str(). Changing the order or type of a placeholder means changing
// the calls too.
inline constexpr const char* unknown_record = "unknown record type %02X/%02X";
inline constexpr const char* unknown_end_record = "unknown end record type %02X";
inline constexpr const char* fields_short = "record %02X/%02X shorter than its fields";
inline constexpr const char* fields_long = "record %02X/%02X longer than its fields";
// The limits are plain text here, so a change to the accepted count must be repeated in the
// message.
inline constexpr const char* bad_code_count = "code record with %u bytes (1 to 32)";
// The upper bound follows from SECTION_COUNT, which is 16, and is not derived from it
// automatically.
inline constexpr const char* bad_section = "section number %u (0 to 15)";
// Code and tag records form pairs, code first. This text covers tags with no code before them, the
// next one code with no tags after it, and the third a pair that disagrees.
inline constexpr const char* tags_without_code = "relocation tags without a code record before them";
inline constexpr const char* code_without_tags = "code record not followed by its relocation tags";
inline constexpr const char* tags_mismatch = "relocation tags do not match the code record before them";
// The tag prints in hex but the offset in decimal.
inline constexpr const char* bad_tag = "relocation tag %02X at offset %u of the code record";
inline constexpr const char* symbol_number_twice = "symbol number %u declared twice";
inline constexpr const char* undeclared_symbol = "symbol number %u was not declared in the header";
inline constexpr const char* not_a_block = "symbol number %u (%s) is not a block";
// Narrower than the message above: a COMM block satisfies is_block() and yet is no UNCOMM block.
inline constexpr const char* not_an_uncomm_block = "symbol number %u (%s) is not an UNCOMM block";
inline constexpr const char* not_an_external = "symbol number %u (%s) is not an external symbol";
inline constexpr const char* no_end_record = "module %s has no end record (R9)";
inline constexpr const char* empty_file = "no module in the file";
inline constexpr const char* cannot_read = "cannot read the file";

// Linking ("file: error: ..." with the module).
inline constexpr const char* undefined_symbol = "undefined symbol %s, referenced by %s";
inline constexpr const char* defined_twice = "symbol %s defined twice: in %s and in %s";
// The order is block, kind, module, kind, module. All five are strings, so the compiler cannot
// notice two that are swapped.
inline constexpr const char* block_kind_differs = "block %s is a %s block in %s and a %s block in %s";
inline constexpr const char* block_section_differs = "block %s is in section %u in %s and in section %u in %s";
inline constexpr const char* block_in_asct = "block %s of %s lies in the absolute section; give it a relocatable one";
// The offset is a %s, so it must arrive already formatted as text, unlike the %u offset in
// bad_tag.
inline constexpr const char* block_data_differs = "block %s: %s and %s give different bytes at offset %s";
inline constexpr const char* overlap = "address %s-%s written twice: by %s and by %s";
inline constexpr const char* past_end_of_memory = "%s: byte at %s lies past $FFFF";
inline constexpr const char* sections_overlap = "sections %s (%s) and %s (%s) overlap";
// A section may end exactly on $FFFF: base $FF00 with $0100 bytes fits, while $0101 bytes does
// not.
inline constexpr const char* section_past_end = "section %s (%s, %s bytes) goes past $FFFF";
// Offsets count from 0, so with length $10 the last valid offset is $0F.
inline constexpr const char* past_section_length = "%s: bytes at offset %s lie past the end of section %s (length %s)";
inline constexpr const char* past_block_length = "%s: bytes at offset %s lie past the end of block %s (length %s)";
// %lld requires a long long argument; a narrower integer has to be cast. The displacement is a
// signed byte, so 127 fits and 128 does not.
inline constexpr const char* branch_out_of_range = "%s offset %s: branch displacement %lld to %s out of range (-128 to 127)";
// The range joins signed and unsigned readings of a byte: -1 and 255 both store $FF. The last %s
// sits inside the parentheses to extend the range text, and its argument must always be passed.
inline constexpr const char* byte_out_of_range = "%s offset %s: byte value %s out of range (-128 to 255%s)";
// As with bytes, signed and unsigned readings are both allowed: -1 and 65535 both store $FFFF.
inline constexpr const char* word_out_of_range = "%s offset %s: word value %s out of range (-32768 to 65535)";
inline constexpr const char* two_start_addresses = "start address given by %s and by %s";
inline constexpr const char* entry_undefined = "entry symbol %s is not defined";
inline constexpr const char* cpu_differs = "module %s was assembled for %s, but %s for %s";

// Command line ("vorklink: error: ...").
inline constexpr const char* missing_argument = "option %s needs an argument";
inline constexpr const char* unknown_option = "unknown option %s";
// Section 0 is absent because absolute code carries its own addresses; LinkOptions leaves that
// index unused.
inline constexpr const char* bad_section_option = "bad section placement '%s' (SECTION=ADDRESS, SECTION 1 to 15 or BSCT, CSCT, DSCT, PSCT)";
inline constexpr const char* bad_address = "bad address '%s' ($hex, 0xhex or decimal, 0 to $FFFF)";
inline constexpr const char* bad_format = "unknown output format '%s' (s19, s19+s0, ihex, bin or decb)";
// START may equal END, which selects a single byte.
inline constexpr const char* bad_bin_range = "bad address range '%s' (START-END, each $hex, 0xhex or decimal, 0 to $FFFF, START not above END)";
inline constexpr const char* option_needs_binary = "%s applies to binary output only (the format is %s)";
inline constexpr const char* bytes_outside_range = "%u written bytes lie outside the binary range %s-%s and are left out";
inline constexpr const char* bad_fill = "bad fill byte '%s' (0 to 255)";
inline constexpr const char* no_input = "no input files (try --help)";
inline constexpr const char* cannot_write = "cannot write %s";

}  // namespace vorklink::msg

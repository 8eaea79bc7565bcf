// The relocatable object records, written by the assemblers and read by the linker: record
// kinds, field layouts, and the line syntax ("R2"/"R9", length byte, hexadecimal bytes,
// ones'-complement checksum). One definition for both sides.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ro {

// The length byte counts the body (type, fields) and the checksum, so a body holds at most
// 254 bytes, and the fields after type and subtype at most 252.
constexpr std::size_t MAX_BODY = 254;
constexpr std::size_t MAX_SUBTYPED_FIELDS = MAX_BODY - 2;
constexpr std::size_t MAX_CODE_BYTES = 32;
// "R", letter, 2 digits per byte of length, body and checksum, line feed.
constexpr std::size_t MAX_LINE = 2 + 2 * (MAX_BODY + 2) + 1;

// Record types of "R2" lines, and their subtypes.
constexpr uint8_t TYPE_TEXT = 0x02, TYPE_SYMBOL = 0x03, TYPE_SECTION_CODE = 0x04,
                  TYPE_BLOCK_CODE = 0x05, TYPE_RELOCATION = 0x06;
constexpr uint8_t TEXT_MODULE_NAME = 0x00, TEXT_IDENT = 0x01, TEXT_DATE = 0x02;
constexpr std::size_t DATE_LENGTH = 24;
// The CPU a module was assembled for: the last identification text of the module, right
// before its end record, reading "CPU " and the assembler's identity. Every IDNT text comes
// before it, so the last such text is the CPU's; a reader that does not know the record takes
// it for an identification text, which it passes over like any other.
constexpr std::string_view CPU_TEXT_PREFIX = "CPU ";
constexpr uint8_t SYMBOL_SECTION_LENGTH = 0x00, SYMBOL_PUBLIC = 0x01, SYMBOL_EXTERNAL = 0x02,
                  SYMBOL_COMM_BLOCK = 0x03, SYMBOL_UNCOMM_BLOCK = 0x04, SYMBOL_PUBLIC_IN_BLOCK = 0x05;

// Relocation records: subtype 0 carries one tag per byte of the code record before it; the
// others describe one field that the code records leave out. Subtypes 1 to 6 give the field's
// place as a section number (1 byte) and an offset; 7 to 12 are the same six kinds for a field
// inside an UNCOMM block, whose place is the block's symbol number (2 bytes) and an offset.
constexpr uint8_t RELOCATION_TAGS = 0x00, REF_WORD_EXTERNAL = 0x01, REF_BYTE_EXTERNAL = 0x02,
                  REF_WORD_BLOCK = 0x03, REF_BYTE_BLOCK = 0x04, REF_BYTE_BRANCH = 0x05,
                  REF_WORD_BRANCH = 0x06;
constexpr uint8_t REF_IN_BLOCK_OFFSET = 0x06;  // added to 1..6 for a field inside an UNCOMM block
constexpr uint8_t REF_LAST = REF_WORD_BRANCH + REF_IN_BLOCK_OFFSET;

// Tags of code bytes: absolute, a byte relative to section s, a word relative to section s
// (the tag of its high byte; the low byte's tag is 0).
constexpr uint8_t TAG_ABSOLUTE = 0x00, TAG_BYTE_IN_SECTION = 0x10, TAG_WORD_IN_SECTION = 0x20;

// End record ("R9") types.
constexpr uint8_t END_IN_SECTION = 0x00, END_IN_BLOCK = 0x01, END_WITHOUT_START = 0x02;

enum class RefTarget { external, block, branch };

// What a reference subtype (1 to 12) describes.
struct RefKind {
    RefTarget target;
    bool word;      // a 2-byte field (and addend); 1 byte otherwise
    bool in_block;  // the field lies inside an UNCOMM block
};

constexpr bool is_reference_subtype(uint8_t subtype) { return subtype >= REF_WORD_EXTERNAL && subtype <= REF_LAST; }

constexpr RefKind reference_kind(uint8_t subtype) {
    bool in_block = subtype > REF_WORD_BRANCH;
    uint8_t base = in_block ? static_cast<uint8_t>(subtype - REF_IN_BLOCK_OFFSET) : subtype;
    RefTarget target = base <= REF_BYTE_EXTERNAL ? RefTarget::external
                       : base <= REF_BYTE_BLOCK  ? RefTarget::block
                                                 : RefTarget::branch;
    bool word = base == REF_WORD_EXTERNAL || base == REF_WORD_BLOCK || base == REF_WORD_BRANCH;
    return {target, word, in_block};
}

constexpr uint8_t reference_subtype(RefKind k) {
    uint8_t base = k.target == RefTarget::external ? REF_WORD_EXTERNAL
                   : k.target == RefTarget::block  ? REF_WORD_BLOCK
                                                   : REF_WORD_BRANCH;
    if (!k.word) base = base == REF_WORD_BRANCH ? REF_BYTE_BRANCH : static_cast<uint8_t>(base + 1);
    return k.in_block ? static_cast<uint8_t>(base + REF_IN_BLOCK_OFFSET) : base;
}

static_assert(reference_subtype(reference_kind(REF_BYTE_BRANCH)) == REF_BYTE_BRANCH);
static_assert(reference_subtype({RefTarget::block, false, true}) == REF_BYTE_BLOCK + REF_IN_BLOCK_OFFSET);
static_assert(!reference_kind(REF_BYTE_BRANCH + REF_IN_BLOCK_OFFSET).word);

// The body of one record (type and fields; no length, no checksum) built in a fixed buffer:
// big-endian numbers, 0-terminated texts. Bytes past MAX_BODY are dropped.
struct RecordBody {
    std::array<uint8_t, MAX_BODY> bytes;  // only the first `count` are meaningful
    std::size_t count = 0;

    std::size_t room() const { return MAX_BODY - count; }
    void byte(uint8_t b) {
        if (count < MAX_BODY) bytes[count++] = b;
    }
    void word(uint16_t w) {
        byte(static_cast<uint8_t>(w >> 8));
        byte(static_cast<uint8_t>(w));
    }
    void longword(uint32_t v) {
        word(static_cast<uint16_t>(v >> 16));
        word(static_cast<uint16_t>(v));
    }
    void data(std::span<const uint8_t> d) {
        for (uint8_t b : d) byte(b);
    }
    // The text is cut so that it and its 0 byte fit the record.
    void text(std::string_view s);
    std::span<const uint8_t> view() const { return {bytes.data(), count}; }
};

// Writes "R" + letter, the length byte, the body and the checksum, and a line feed, into out
// (room for MAX_LINE). Returns the number of characters.
std::size_t format_record(char letter, const RecordBody& body, char* out);

enum class LineFault {
    none,
    not_a_record,     // does not start with "R2" or "R9"
    bad_digit,        // not pairs of upper-case hexadecimal digits
    length_mismatch,  // the length byte does not count the bytes of the line
    bad_checksum,
};
const char* fault_text(LineFault fault);

// One line read back: the letter ('2' or '9'), the type, and the fields after it (subtype
// included for R2 records with subtypes; checksum excluded). `fields` points into `storage`.
struct ParsedRecord {
    char letter = '2';
    uint8_t type = 0;
    std::array<uint8_t, 256> storage;
    std::span<const uint8_t> fields;
};

// Parses one line without its line feed (a trailing carriage return is allowed).
LineFault parse_record(std::string_view line, ParsedRecord& out);

// Reads fields in order; a read past the end marks the record as too short.
class FieldReader {
public:
    explicit FieldReader(std::span<const uint8_t> fields) : f_(fields) {}
    uint32_t take(int n);
    uint8_t byte() { return static_cast<uint8_t>(take(1)); }
    uint16_t word() { return static_cast<uint16_t>(take(2)); }
    uint32_t longword() { return take(4); }
    // A 0-terminated text; without its 0 the record is too short.
    std::string_view text();
    std::span<const uint8_t> rest();
    std::size_t left() const { return f_.size() - pos_; }
    bool short_read() const { return short_; }

private:
    std::span<const uint8_t> f_;
    std::size_t pos_ = 0;
    bool short_ = false;
};

}  // namespace ro

// The image formats over one walk of the written addresses: S-records, Intel HEX, raw binary
// and DECB.
#include "asmcore/output/image_formats.h"

#include <cerrno>
#include <cstdlib>

#include "asmcore/output/text_format.h"

namespace image {

namespace {

// The count field of an S-record is one byte and holds the data length plus 3, so 32 data bytes
// give $23.
constexpr std::size_t S1_BYTES = 32;
constexpr std::size_t IHEX_BYTES = 16;
constexpr std::size_t S0_TEXT_LIMIT = 64;
// A DECB preamble's length field is 16 bits: a longer run is split.
constexpr std::size_t DECB_BLOCK_LIMIT = 0xFFFF;
constexpr uint8_t DECB_PREAMBLE = 0x00, DECB_POSTAMBLE = 0xFF;

struct FormatRow {
    const char* name;
    Format format;
    const char* extension;
};

// Rows are matched by name and by format. An extension does not identify a format, since .s19 and
// .bin each occur twice. The first row is also the fallback of row_of.
constexpr FormatRow format_rows[] = {
    {"s19", Format::s19, ".s19"},   {"s19+s0", Format::s19_s0, ".s19"}, {"ihex", Format::ihex, ".hex"},
    {"bin", Format::bin, ".bin"},   {"decb", Format::decb, ".bin"},
};

const FormatRow& row_of(Format format) {
    for (const FormatRow& row : format_rows)
        if (row.format == format) return row;
    return format_rows[0];
}

// Calls emit(address, count) for every stretch of written addresses, cut at `most` bytes.
template <typename Emit>
void for_each_run(const MemoryImage& memory, std::size_t most, Emit emit) {
    if (memory.empty()) return;
    uint32_t a = memory.low;
    // The 32-bit `a` can step to $10000 after a run ending at $FFFF, which ends the loop; a 16-bit
    // counter would wrap to 0.
    while (a <= memory.high) {
        if (!memory.written[a]) {
            ++a;
            continue;
        }
        // The byte at `a` is written, so with `most` above 0 the run has at least one byte and the
        // walk advances. 40 bytes from $1000 with `most` 32 give emit($1000, 32), then emit($1020,
        // 8).
        uint32_t n = 0;
        while (n < most && a + n <= memory.high && memory.written[a + n]) ++n;
        emit(a, n);
        a += n;
    }
}

// The sum takes the byte's value, not its two digits. Callers writing the checksum itself pass a
// throwaway sum.
void put_byte(std::string& out, uint8_t b, unsigned& sum) {
    char digits[2];
    put_hex_byte(digits, b);
    out.append(digits, 2);
    sum += b;
}

void put_raw(std::string& out, uint8_t b) { out += static_cast<char>(b); }

// High byte first; bits above the low 16 are dropped, so callers must keep `w` within $FFFF.
void put_raw_word(std::string& out, uint32_t w) {
    put_raw(out, static_cast<uint8_t>(w >> 8));
    put_raw(out, static_cast<uint8_t>(w));
}

std::string format_s19(const MemoryImage& memory, const ImageOptions& options) {
    std::string out;
    if (options.format == Format::s19_s0) append_s0_record(out, options.header);
    for_each_run(memory, S1_BYTES,
                 [&](uint32_t a, uint32_t n) { append_s_record(out, '1', a, memory.bytes.data() + a, n); });
    // Written even for an empty image; with no data bytes the null pointer is never read.
    append_s_record(out, '9', options.start.value_or(0), nullptr, 0);
    return out;
}

std::string format_ihex(const MemoryImage& memory) {
    std::string out;
    for_each_run(memory, IHEX_BYTES, [&](uint32_t a, uint32_t n) {
        unsigned sum = 0;
        out += ':';
        put_byte(out, static_cast<uint8_t>(n), sum);
        put_byte(out, static_cast<uint8_t>(a >> 8), sum);
        put_byte(out, static_cast<uint8_t>(a), sum);
        put_byte(out, 0x00, sum);
        for (uint32_t i = 0; i < n; ++i) put_byte(out, memory.bytes[a + i], sum);
        unsigned ignored = 0;
        // Two's complement of the sum, low byte only, so all bytes of a record add up to 0 modulo
        // 256. One byte $41 at $0100 sums to 01+01+00+00+41 = $43, giving $BD and the line
        // :0101000041BD.
        put_byte(out, static_cast<uint8_t>(-sum), ignored);
        out += '\n';
    });
    // The fixed end-of-file record, with its checksum already in place. No start address is
    // written in this format.
    out += ":00000001FF\n";
    return out;
}

std::string format_binary(const MemoryImage& memory, const ImageOptions& options) {
    std::string out;
    std::optional<AddressRange> span = binary_span(memory, options);
    if (!span) return out;
    out.reserve(span->high - span->low + 1);
    // Both ends are inclusive and index the memory directly, so a given range must stay below
    // MEMORY_SIZE. It may reach past the written addresses, where the fill byte is used.
    for (uint32_t a = span->low; a <= span->high; ++a)
        out += static_cast<char>(memory.written[a] ? memory.bytes[a] : options.fill);
    return out;
}

// Each run of written addresses as a preamble block (0, length, load address, the bytes), then
// the postamble (FF, 0, 0, execution address).
std::string format_decb(const MemoryImage& memory, const ImageOptions& options) {
    std::string out;
    // A fully written 64K memory becomes two blocks: $FFFF bytes at 0, then one byte at $FFFF.
    for_each_run(memory, DECB_BLOCK_LIMIT, [&](uint32_t a, uint32_t n) {
        put_raw(out, DECB_PREAMBLE);
        put_raw_word(out, n);
        put_raw_word(out, a);
        out.append(reinterpret_cast<const char*>(memory.bytes.data() + a), n);
    });
    put_raw(out, DECB_POSTAMBLE);
    put_raw_word(out, 0);
    put_raw_word(out, options.start.value_or(0));
    return out;
}

}  // namespace

std::optional<Format> parse_format(std::string_view name) {
    for (const FormatRow& row : format_rows)
        if (name == row.name) return row.format;
    return std::nullopt;
}

const char* format_name(Format format) { return row_of(format).name; }

const char* format_extension(Format format) { return row_of(format).extension; }

std::optional<uint32_t> parse_number(std::string_view s, uint32_t limit) {
    int base = 10;
    if (!s.empty() && s[0] == '$') {
        s.remove_prefix(1);
        base = 16;
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    // Tested after the prefix is removed, so a lone "$" or "0x" is refused. Leading zeros count
    // towards the 16 digits.
    if (s.empty() || s.size() > 16) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        // 99 is above either base, so signs, blanks and other characters fail the same test as a
        // hex letter in a decimal number.
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : 99;
        if (digit >= base) return std::nullopt;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // Checking after each digit keeps `v` within 32 bits, so the next 64-bit multiplication
        // cannot overflow and the final cast loses nothing.
        if (v > limit) return std::nullopt;
    }
    return static_cast<uint32_t>(v);
}

std::optional<AddressRange> parse_address_range(std::string_view text) {
    // Splits at the first dash; a second one lands in the upper part and makes parse_number fail.
    // Equal ends are accepted as a range of one address.
    std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::optional<uint32_t> low = parse_number(text.substr(0, dash), MEMORY_SIZE - 1);
    std::optional<uint32_t> high = parse_number(text.substr(dash + 1), MEMORY_SIZE - 1);
    if (!low || !high || *low > *high) return std::nullopt;
    return AddressRange{*low, *high};
}

std::optional<AddressRange> binary_span(const MemoryImage& memory, const ImageOptions& options) {
    // A given range wins even over an empty image, which then yields a file made of fill bytes
    // alone.
    if (options.range) return options.range;
    if (memory.empty()) return std::nullopt;
    return AddressRange{memory.low, memory.high};
}

uint32_t bytes_outside(const MemoryImage& memory, const AddressRange& range) {
    uint32_t n = 0;
    if (memory.empty()) return 0;
    for (uint32_t a = memory.low; a <= memory.high; ++a)
        if (memory.written[a] && (a < range.low || a > range.high)) ++n;
    return n;
}

std::string format_image(const MemoryImage& memory, const ImageOptions& options) {
    switch (options.format) {
    case Format::s19:
    case Format::s19_s0: return format_s19(memory, options);
    case Format::ihex: return format_ihex(memory);
    case Format::bin: return format_binary(memory, options);
    case Format::decb: return format_decb(memory, options);
    }
    return {};
}

void append_s_record(std::string& out, char kind, uint32_t address, const uint8_t* data, std::size_t count) {
    unsigned sum = 0;
    out += 'S';
    out += kind;
    // The count covers two address bytes, the data and the checksum, so `count` must not exceed
    // 252.
    put_byte(out, static_cast<uint8_t>(count + 3), sum);
    put_byte(out, static_cast<uint8_t>(address >> 8), sum);
    put_byte(out, static_cast<uint8_t>(address), sum);
    for (std::size_t i = 0; i < count; ++i) put_byte(out, data[i], sum);
    unsigned ignored = 0;
    // Ones' complement of the low byte of the sum over count, address and data; the 'S' and the
    // kind are left out. Kind '1' with $41 at $0100 sums to 04+01+00+41 = $46, giving $B9 and the
    // line S104010041B9.
    put_byte(out, static_cast<uint8_t>(~sum), ignored);
    out += '\n';
}

void append_s0_record(std::string& out, std::string_view header) {
    // A longer header is cut without notice; an empty one still produces a record, with count 3.
    if (header.size() > S0_TEXT_LIMIT) header = header.substr(0, S0_TEXT_LIMIT);
    append_s_record(out, '0', 0, reinterpret_cast<const uint8_t*>(header.data()), header.size());
}

}  // namespace image

// Loadable images of a 64K memory, written by the assemblers (an absolute program) and by the
// linker: Motorola S-records (with or without an S0 header), Intel HEX, a raw binary and the
// Color Computer's DECB (LOADM) file. One walk over the written addresses serves them all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace image {

constexpr uint32_t MEMORY_SIZE = 0x10000;

// The target's memory with the addresses written so far.
struct MemoryImage {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(MEMORY_SIZE, 0);
    std::vector<bool> written = std::vector<bool>(MEMORY_SIZE, false);
    uint32_t low = MEMORY_SIZE, high = 0;  // lowest and highest written address (none when low > high)
    uint32_t rewritten = 0;                // bytes put where put had written before
    uint32_t first_rewritten = 0;          // the first such address
    bool empty() const { return low > high; }
    // Writes one byte; the address is taken modulo the memory size. A second byte at an
    // address replaces the first and is counted.
    void put(uint32_t address, uint8_t value) {
        address &= MEMORY_SIZE - 1;
        if (written[address] && rewritten++ == 0) first_rewritten = address;
        bytes[address] = value;
        written[address] = true;
        if (address < low) low = address;
        if (address > high) high = address;
    }
};

enum class Format { s19, s19_s0, ihex, bin, decb };

// The spellings of --format: "s19", "s19+s0", "ihex", "bin", "decb".
std::optional<Format> parse_format(std::string_view name);
const char* format_name(Format format);
// ".s19", ".hex" or ".bin".
const char* format_extension(Format format);

// An inclusive address range of a binary image.
struct AddressRange {
    uint32_t low = 0, high = 0;
};

// A number as a command line writes it: $hex, 0xhex or decimal, at most `limit`.
std::optional<uint32_t> parse_number(std::string_view text, uint32_t limit);
// START-END, both addresses ($hex, 0xhex or decimal, 0 to $FFFF), START not above END.
std::optional<AddressRange> parse_address_range(std::string_view text);

struct ImageOptions {
    Format format = Format::s19;
    std::string header;             // the S0 record's text (s19+s0)
    std::optional<uint32_t> start;  // execution address (S9; DECB postamble), 0 when none
    uint8_t fill = 0xFF;            // bin: the byte of the gaps
    std::optional<AddressRange> range;  // bin: the addresses the file covers
};

// The addresses a binary image covers: the range when one is given, else the lowest to the
// highest written address; nothing for an empty image without a range.
std::optional<AddressRange> binary_span(const MemoryImage& memory, const ImageOptions& options);
// Written bytes a binary image with a range leaves out (those outside the range).
uint32_t bytes_outside(const MemoryImage& memory, const AddressRange& range);

// The whole file.
std::string format_image(const MemoryImage& memory, const ImageOptions& options);

// One S1 record (at most 32 data bytes) and the S0 and S9 records, appended to `out`; shared
// with the assemblers' streamed S-records.
void append_s_record(std::string& out, char kind, uint32_t address, const uint8_t* data, std::size_t count);
void append_s0_record(std::string& out, std::string_view header);

}  // namespace image

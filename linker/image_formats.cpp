// The memory image as Motorola S-records, raw binary and Intel HEX.
#include "asmcore/output/text_format.h"
#include "linker/outputs.h"

namespace vorklink {

namespace {

// Turns the written bytes of a memory image into records or raw bytes. Both hex formats let
// for_each_run skip the gaps and cut the records, and put_byte write two digits while adding the
// byte to a running checksum. Raw binary has no addresses of its own, so it covers the whole span
// and fills the gaps.
constexpr unsigned S1_BYTES = 32;
constexpr unsigned IHEX_BYTES = 16;

// Calls emit(address, count) for every stretch of written addresses, cut at `most` bytes.
template <typename Emit>
void for_each_run(const MemoryImage& image, unsigned most, Emit emit) {
    if (image.empty()) return;
    uint32_t a = image.low;
    while (a <= image.high) {
        if (!image.written[a]) {
            ++a;
            continue;
        }
        // With 40 written bytes from $0100 and a limit of 32, this emits $0100 with 32 bytes, then
        // $0120 with 8.
        uint32_t n = 0;
        while (n < most && a + n <= image.high && image.written[a + n]) ++n;
        emit(a, n);
        a += n;
    }
}

void put_byte(std::string& out, uint8_t b, unsigned& sum) {
    char digits[2];
    put_hex_byte(digits, b);
    out.append(digits, 2);
    sum += b;
}

}  // namespace

std::string format_s19(const MemoryImage& image, std::optional<uint32_t> start) {
    std::string out;
    auto record = [&](char kind, uint32_t address, const uint8_t* data, uint32_t n) {
        unsigned sum = 0;
        out += 'S';
        out += kind;
        // The count covers two address bytes and the checksum besides the data: 32 data bytes give
        // 35.
        put_byte(out, static_cast<uint8_t>(n + 3), sum);
        put_byte(out, static_cast<uint8_t>(address >> 8), sum);
        put_byte(out, static_cast<uint8_t>(address), sum);
        for (uint32_t i = 0; i < n; ++i) put_byte(out, data[i], sum);
        unsigned ignored = 0;
        // The checksum is the one's complement of the sum's low byte: a final record with address
        // 0 sums to 3 and ends in $FC.
        put_byte(out, static_cast<uint8_t>(~sum), ignored);
        out += '\n';
    };
    for_each_run(image, S1_BYTES, [&](uint32_t a, uint32_t n) { record('1', a, image.bytes.data() + a, n); });
    // The final record is written even without a start address, then with 0.
    record('9', start.value_or(0), nullptr, 0);
    return out;
}

std::string format_binary(const MemoryImage& image, uint8_t fill) {
    std::string out;
    if (image.empty()) return out;
    out.reserve(image.high - image.low + 1);
    // The 32-bit counter can step past $FFFF; a 16-bit one would wrap and never end the loop.
    for (uint32_t a = image.low; a <= image.high; ++a)
        out += static_cast<char>(image.written[a] ? image.bytes[a] : fill);
    return out;
}

std::string format_ihex(const MemoryImage& image) {
    std::string out;
    for_each_run(image, IHEX_BYTES, [&](uint32_t a, uint32_t n) {
        unsigned sum = 0;
        out += ':';
        put_byte(out, static_cast<uint8_t>(n), sum);
        put_byte(out, static_cast<uint8_t>(a >> 8), sum);
        put_byte(out, static_cast<uint8_t>(a), sum);
        put_byte(out, 0x00, sum);
        for (uint32_t i = 0; i < n; ++i) put_byte(out, image.bytes[a + i], sum);
        unsigned ignored = 0;
        // The two's complement makes all bytes of the record sum to 0 modulo 256: one byte $10 at
        // $0100 sums to $12 and gives $EE.
        put_byte(out, static_cast<uint8_t>(-sum), ignored);
        out += '\n';
    });
    out += ":00000001FF\n";
    return out;
}

}  // namespace vorklink

// The shared image writer at its edges: an empty image, a stretch longer than a DECB block,
// the S0 text cut, the binary range around the written bytes, and the command-line numbers.
#include <gtest/gtest.h>

#include "asmcore/output/image_formats.h"

namespace {

using namespace image;

std::string format(const MemoryImage& m, Format f, std::optional<uint32_t> start = std::nullopt) {
    ImageOptions o;
    o.format = f;
    o.start = start;
    o.header = "HDR";
    return format_image(m, o);
}

TEST(ImageWriter, EmptyImageInEveryFormat) {
    MemoryImage m;
    EXPECT_EQ(format(m, Format::s19), "S9030000FC\n");
    EXPECT_EQ(format(m, Format::s19_s0, 0x1234), "S00600004844521B\nS9031234B6\n");
    EXPECT_EQ(format(m, Format::ihex), ":00000001FF\n");
    EXPECT_EQ(format(m, Format::bin), "");
    EXPECT_EQ(format(m, Format::decb, 0xC000), std::string("\xFF\0\0\xC0\0", 5));
    ImageOptions o;
    o.format = Format::bin;
    o.fill = 0x11;
    o.range = AddressRange{0xFFFE, 0xFFFF};
    EXPECT_EQ(format_image(m, o), "\x11\x11");
}

// All 64K written: DECB's 16-bit length takes it in two blocks; the binary is all of memory.
TEST(ImageWriter, WholeMemory) {
    MemoryImage m;
    for (uint32_t a = 0; a < MEMORY_SIZE; ++a) m.put(a, static_cast<uint8_t>(a * 7));
    std::string decb = format(m, Format::decb, 0xFFFE);
    ASSERT_EQ(decb.size(), 5u + 0xFFFF + 5u + 1u + 5u);
    EXPECT_EQ(decb.substr(0, 5), std::string("\0\xFF\xFF\0\0", 5));
    EXPECT_EQ(decb.substr(5 + 0xFFFF, 6), std::string("\0\0\x01\xFF\xFF", 5) + static_cast<char>(0xFFFF * 7 & 0xFF));
    EXPECT_EQ(decb.substr(decb.size() - 5), std::string("\xFF\0\0\xFF\xFE", 5));
    std::string bin = format(m, Format::bin);
    ASSERT_EQ(bin.size(), MEMORY_SIZE);
    EXPECT_EQ(static_cast<uint8_t>(bin[0x1234]), static_cast<uint8_t>(0x1234 * 7));
    EXPECT_EQ(bytes_outside(m, AddressRange{0x100, 0x1FF}), MEMORY_SIZE - 0x100);
}

TEST(ImageWriter, StretchesAreCutPerFormat) {
    MemoryImage m;
    for (uint32_t a = 0x100; a < 0x100 + 20; ++a) m.put(a, 0xAA);
    m.put(0x10000 + 5, 0x55);  // past the top: taken modulo the memory size
    std::string hex = format(m, Format::ihex);
    EXPECT_EQ(hex.substr(0, 14), ":0100050055A5\n");
    EXPECT_NE(hex.find("\n:10010000"), std::string::npos) << hex;
    EXPECT_NE(hex.find("\n:04011000AAAAAAAA"), std::string::npos) << hex;
    ImageOptions o;
    o.format = Format::s19_s0;
    o.header = std::string(100, 'N');
    EXPECT_EQ(format_image(m, o).substr(0, 4), "S043");  // 64 characters of text, address, checksum
}

TEST(ImageWriter, NumbersAndRangesOfTheCommandLine) {
    EXPECT_EQ(parse_number("$FF", 0xFF), 0xFFu);
    EXPECT_EQ(parse_number("0x1f", 0xFF), 0x1Fu);
    EXPECT_EQ(parse_number("255", 0xFF), 255u);
    for (const char* bad : {"256", "$100", "", "$", "0x", "-1", "+1", " 1", "1h", "99999999999999999999"})
        EXPECT_FALSE(parse_number(bad, 0xFF)) << bad;
    std::optional<AddressRange> r = parse_address_range("$E000-65535");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->low, 0xE000u);
    EXPECT_EQ(r->high, 0xFFFFu);
    for (const char* bad : {"$E000", "$E000-", "-$E000", "2-1", "0-$10000", "1--2"}) EXPECT_FALSE(parse_address_range(bad)) << bad;
    EXPECT_EQ(parse_format("s19+s0"), Format::s19_s0);
    EXPECT_FALSE(parse_format("S19"));
}

}  // namespace

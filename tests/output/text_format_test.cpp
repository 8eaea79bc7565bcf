// The number formatters of the listing and object writers, against printf's "%0*d" and "%0*X".
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "asmcore/output/text_format.h"

namespace {

// The values sit on both sides of the powers of ten, where the digit count changes. As in printf,
// the width includes the sign, so -1 at width 5 is "-0001", and a number wider than the width is
// not cut. INT32_MIN is included because its positive counterpart does not fit into 32 bits.
TEST(TextFormat, DecimalAsPrintfZeroPadded) {
    const int32_t values[] = {0, 7, 9, 10, 42, 99, 100, 101, 999, 1000, 12345, 99999, 100000, 999999, 1000000, 9999999, 10000000, 99999999, 100000000,
                              1234567, 999999999, 1000000000, 2147483647, -1, -9, -10, -99, -100, -12345, INT32_MIN};
    for (int32_t v : values) {
        for (int width : {0, 1, 2, 5, 7, 12}) {
            char expected[32], got[32];
            std::snprintf(expected, sizeof expected, "%0*d", width, v);
            std::size_t n = format_decimal(got, v, width);
            EXPECT_EQ(std::string(got, n), expected) << v << " width " << width;
        }
    }
}

TEST(TextFormat, HexAsPrintfZeroPadded) {
    const uint32_t values[] = {0, 0xF, 0x10, 0xFF, 0x100, 0xABCD, 0xFFFF, 0x10000, 0x12345, 0xFFFFFFFF};
    for (uint32_t v : values) {
        for (int width : {0, 1, 2, 4, 8}) {
            // Eight characters hold the longest result, FFFFFFFF, with no room for an ending zero.
            // The formatter must therefore write only digits, and the returned length marks the
            // end.
            char expected[16], got[8];
            std::snprintf(expected, sizeof expected, "%0*X", width, v);
            std::size_t n = format_hex(got, v, width);
            EXPECT_EQ(std::string(got, n), expected) << v << " width " << width;
        }
    }
}

}  // namespace

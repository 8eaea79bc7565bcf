// Small number formatters for the object and listing writers: hexadecimal from a digit table
// and zero-padded decimal, written into caller buffers without the printf machinery.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

// Two uppercase hexadecimal digits of b at out; returns the position after them.
inline char* put_hex_byte(char* out, uint8_t b) {
    out[0] = HEX_DIGITS[b >> 4];
    out[1] = HEX_DIGITS[b & 0x0F];
    return out + 2;
}

// v in uppercase hexadecimal, at least min_digits wide (zero-padded), all digits shown
// (at most 8). Returns the number of characters written; out needs room for 8.
inline std::size_t format_hex(char* out, uint32_t v, int min_digits) {
    int digits = std::max((static_cast<int>(std::bit_width(v)) + 3) / 4, std::max(min_digits, 1));
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = HEX_DIGITS[v & 0x0F];
        v >>= 4;
    }
    return static_cast<std::size_t>(digits);
}

// "00" to "99": the decimal digits of every number below 100, two at a time.
inline constexpr std::array<char, 200> DECIMAL_PAIRS = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[2 * i] = static_cast<char>('0' + i / 10);
        t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

// v in decimal, at least min_digits wide (zero-padded after the sign, as "%0Nd" does).
// Returns the number of characters written; out needs room for 11 plus the padding.
inline std::size_t format_decimal(char* out, int32_t v, int min_digits) {
    char digits[10];
    int n = 10;  // the digits fill digits[n..9]
    uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    while (u >= 100) {
        const char* pair = &DECIMAL_PAIRS[2 * (u % 100)];
        u /= 100;
        digits[--n] = pair[1];
        digits[--n] = pair[0];
    }
    if (u >= 10) {
        digits[--n] = DECIMAL_PAIRS[2 * u + 1];
        digits[--n] = DECIMAL_PAIRS[2 * u];
    } else {
        digits[--n] = static_cast<char>('0' + u);
    }
    std::size_t len = 0;
    if (v < 0) {
        out[len++] = '-';
        --min_digits;
    }
    for (int pad = min_digits - (10 - n); pad > 0; --pad) out[len++] = '0';
    std::memcpy(out + len, digits + n, static_cast<std::size_t>(10 - n));
    return len + static_cast<std::size_t>(10 - n);
}

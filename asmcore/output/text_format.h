// Small number formatters for the object and listing writers: hexadecimal from a digit table
// and zero-padded decimal, written into caller buffers without the printf machinery.
#pragma once

#include <cstddef>
#include <cstdint>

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
    int digits = 1;
    while (digits < 8 && (v >> (4 * digits)) != 0) ++digits;
    if (digits < min_digits) digits = min_digits;
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = HEX_DIGITS[v & 0x0F];
        v >>= 4;
    }
    return static_cast<std::size_t>(digits);
}

// v in decimal, at least min_digits wide (zero-padded after the sign, as "%0Nd" does).
// Returns the number of characters written; out needs room for 11 plus the padding.
inline std::size_t format_decimal(char* out, int32_t v, int min_digits) {
    char digits[10];
    int n = 0;
    uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    std::size_t len = 0;
    if (v < 0) {
        out[len++] = '-';
        --min_digits;
    }
    for (int pad = min_digits - n; pad > 0; --pad) out[len++] = '0';
    while (n > 0) out[len++] = digits[--n];
    return len;
}

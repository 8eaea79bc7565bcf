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

// "00" to "FF": the two hexadecimal digits of every byte.
inline constexpr std::array<char, 512> HEX_PAIRS = [] {
    std::array<char, 512> t{};
    for (int b = 0; b < 256; ++b) {
        t[2 * b] = HEX_DIGITS[b >> 4];
        t[2 * b + 1] = HEX_DIGITS[b & 0x0F];
    }
    return t;
}();

// Two uppercase hexadecimal digits of b at out; returns the position after them.
inline char* put_hex_byte(char* out, uint8_t b) {
    std::memcpy(out, &HEX_PAIRS[2 * std::size_t{b}], 2);
    return out + 2;
}

// v in uppercase hexadecimal, at least min_digits wide (zero-padded), all digits shown
// (at most 8). Returns the number of characters written; out needs room for 8. The digits
// are written from the last one back, a byte at a time.
inline std::size_t format_hex(char* out, uint32_t v, int min_digits) {
    if (min_digits <= 1 && v <= 0xF) {  // a section number
        out[0] = HEX_DIGITS[v];
        return 1;
    }
    if (min_digits == 4 && v <= 0xFFFF) {  // an address: the common case, in two pairs
        put_hex_byte(out, static_cast<uint8_t>(v >> 8));
        put_hex_byte(out + 2, static_cast<uint8_t>(v));
        return 4;
    }
    const int digits = std::max((static_cast<int>(std::bit_width(v)) + 3) / 4, std::max(min_digits, 1));
    int i = digits;
    for (; i >= 2; i -= 2) {
        put_hex_byte(out + i - 2, static_cast<uint8_t>(v));
        v >>= 8;
    }
    if (i == 1) out[0] = HEX_DIGITS[v & 0x0F];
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

// 10 to the power i, for i from 0 to 9.
inline constexpr std::array<uint32_t, 10> POWERS_OF_TEN = [] {
    std::array<uint32_t, 10> t{};
    uint32_t p = 1;
    for (uint32_t& power : t) {
        power = p;
        p *= 10;
    }
    return t;
}();

// The number of decimal digits of u (1 for 0). The estimate e = bit_width * 1233 / 4096, the
// decimal logarithm of 2 to the bit width rounded down, gives e + 1 digits, or e when u is below
// 10 to the e.
inline int decimal_digit_count(uint32_t u) {
    int estimate = (static_cast<int>(std::bit_width(u)) * 1233) >> 12;
    return std::max(estimate + 1 - static_cast<int>(u < POWERS_OF_TEN[static_cast<std::size_t>(estimate)]), 1);
}

// v in decimal, at least min_digits wide (zero-padded after the sign, as "%0Nd" does).
// Returns the number of characters written; out needs room for 11 plus the padding. The digits
// are written in place from the last one back, two at a time.
inline std::size_t format_decimal(char* out, int32_t v, int min_digits) {
    if (min_digits == 5 && v >= 0 && v < 100000000) {  // a line number: the last four digits in pairs
        const auto u = static_cast<uint32_t>(v);
        const uint32_t high = u / 10000;
        const uint32_t low = u % 10000;
        char* p = out;
        auto put_pair = [&p](uint32_t pair) {
            std::memcpy(p, &DECIMAL_PAIRS[2 * pair], 2);
            p += 2;
        };
        if (high >= 100) {
            if (high >= 1000)
                put_pair(high / 100);
            else
                *p++ = static_cast<char>('0' + high / 100);
            put_pair(high % 100);
        } else if (high >= 10) {
            put_pair(high);
        } else {
            *p++ = static_cast<char>('0' + high);
        }
        put_pair(low / 100);
        put_pair(low % 100);
        return static_cast<std::size_t>(p - out);
    }
    if (v >= 0 && v < 100 && min_digits <= 2) {  // a cycle count: one or two digits
        if (v < 10 && min_digits < 2) {
            out[0] = static_cast<char>('0' + v);
            return 1;
        }
        std::memcpy(out, &DECIMAL_PAIRS[2 * static_cast<std::size_t>(v)], 2);
        return 2;
    }
    uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    char* start = out;
    if (v < 0) {
        *start++ = '-';
        --min_digits;
    }
    const int digits = decimal_digit_count(u);
    const int padding = std::max(min_digits - digits, 0);
    if (padding > 0) std::memset(start, '0', static_cast<std::size_t>(padding));
    char* end = start + padding + digits;
    char* p = end;
    while (u >= 100) {
        p -= 2;
        std::memcpy(p, &DECIMAL_PAIRS[2 * (u % 100)], 2);
        u /= 100;
    }
    if (u >= 10) {
        p -= 2;
        std::memcpy(p, &DECIMAL_PAIRS[2 * u], 2);
    } else {
        *--p = static_cast<char>('0' + u);
    }
    return static_cast<std::size_t>(end - out);
}

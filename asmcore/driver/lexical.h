// Small lexical helpers shared by every parser of the core and the back-ends.
// Positions are pointers into NUL-terminated buffers.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr std::size_t SYMBOL_LENGTH = 16;  // significant characters of a name

// Character classes of every byte, looked up by the scanners of names and fields.
enum CharClass : uint8_t {
    CHAR_LINE_END = 1,      // NUL, LF, CR
    CHAR_FIELD_END = 2,     // the line ends, space and tab
    CHAR_SYMBOL_START = 4,  // letters, "_" and "."
    CHAR_SYMBOL = 8,        // symbol starts, digits and "$"
    CHAR_COMMENT_START = 16,  // "*" and ";", which may open a comment line
};
inline constexpr std::array<uint8_t, 256> char_classes = [] {
    std::array<uint8_t, 256> t{};
    for (int c : {'\0', '\n', '\r'}) t[c] |= CHAR_LINE_END | CHAR_FIELD_END;
    for (int c : {' ', '\t'}) t[c] |= CHAR_FIELD_END;
    for (int c : {'*', ';'}) t[c] |= CHAR_COMMENT_START;
    for (int c = 0; c < 256; ++c) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter || c == '_' || c == '.') t[c] |= CHAR_SYMBOL_START | CHAR_SYMBOL;
        if ((c >= '0' && c <= '9') || c == '$') t[c] |= CHAR_SYMBOL;
    }
    return t;
}();
inline bool has_class(char c, uint8_t classes) { return (char_classes[static_cast<unsigned char>(c)] & classes) != 0; }

inline bool is_line_end(char c) { return has_class(c, CHAR_LINE_END); }
inline bool is_field_end(char c) { return has_class(c, CHAR_FIELD_END); }
inline const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}
// Scanning a word (8 bytes) at a time. The statement's buffers have LINE_SCAN_WORD bytes of
// room behind their NUL, so a word may be read at any position up to the NUL.
constexpr std::size_t LINE_SCAN_WORD = 8;
constexpr uint64_t SPACE_WORD = 0x2020202020202020ull;  // a word of spaces
static_assert(sizeof SPACE_WORD == LINE_SCAN_WORD);
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

// The first character at or after p that is not a blank. Runs of spaces (the column alignment
// of most sources) are stepped over a word at a time; the NUL ends every run.
inline const char* skip_line_blanks(const char* p) {
    for (;; p += LINE_SCAN_WORD) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (const uint64_t other = word ^ SPACE_WORD) {
            const int bits = std::endian::native == std::endian::little ? std::countr_zero(other) : std::countl_zero(other);
            return skip_blanks(p + bits / 8);  // a tab goes on byte by byte
        }
    }
}

// The number of bytes of the word, in memory order, before its first NUL (8 without one).
inline std::size_t bytes_before_nul(uint64_t word) {
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t nul = ~(((word & low7) + low7) | word | low7);  // 0x80 in each NUL byte
    if (nul == 0) return sizeof word;
    const int bits = std::endian::native == std::endian::little ? std::countr_zero(nul) : std::countl_zero(nul);
    return static_cast<std::size_t>(bits) / 8;
}

// The first n bytes of the word in memory order (n below 8), the rest spaces.
inline uint64_t first_bytes_then_spaces(uint64_t word, std::size_t n) {
    const uint64_t kept = n == 0                                      ? 0
                          : std::endian::native == std::endian::little ? ~0ull >> (64 - 8 * n)
                                                                       : ~0ull << (64 - 8 * n);
    return (word & kept) | (SPACE_WORD & ~kept);
}

inline char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline bool is_symbol_start(char c) { return has_class(c, CHAR_SYMBOL_START); }
inline bool is_symbol_char(char c) { return has_class(c, CHAR_SYMBOL); }
inline bool char_in_set(char c, const char* set) {
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}
inline uint8_t low_byte(int32_t v) { return static_cast<uint8_t>(v & 0xFF); }
inline uint8_t high_byte(int32_t v) { return static_cast<uint8_t>((v >> 8) & 0xFF); }

// Reads a symbol name at p into name (at most SYMBOL_LENGTH characters kept, NUL-terminated,
// the rest of a longer name stepped over). False, with p unchanged, when p holds no symbol start.
bool scan_symbol_name(const char*& p, char (&name)[SYMBOL_LENGTH + 1]);

// True when the text at p, lower-cased, spells keyword (lower case) and then ends or goes on
// with one of " \t\n\r,+-]=;*". p is not moved.
bool match_keyword(const char* p, const char* keyword);

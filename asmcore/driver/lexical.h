// Small lexical helpers shared by every parser of the core and the back-ends.
// Positions are pointers into NUL-terminated buffers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t SYMBOL_LENGTH = 16;  // significant characters of a name

// Character classes of every byte, looked up by the scanners of names and fields.
enum CharClass : uint8_t {
    CHAR_LINE_END = 1,      // NUL, LF, CR
    CHAR_FIELD_END = 2,     // the line ends, space and tab
    CHAR_SYMBOL_START = 4,  // letters, "_" and "."
    CHAR_SYMBOL = 8,        // symbol starts, digits and "$"
};
inline constexpr std::array<uint8_t, 256> char_classes = [] {
    std::array<uint8_t, 256> t{};
    for (int c : {'\0', '\n', '\r'}) t[c] |= CHAR_LINE_END | CHAR_FIELD_END;
    for (int c : {' ', '\t'}) t[c] |= CHAR_FIELD_END;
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

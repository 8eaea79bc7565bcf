// Small lexical helpers shared by every parser of the core and the back-ends.
// Positions are pointers into NUL-terminated buffers.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t SYMBOL_LENGTH = 16;  // significant characters of a name

inline bool is_line_end(char c) { return c == '\0' || c == '\n' || c == '\r'; }
inline bool is_field_end(char c) { return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' '; }
inline const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}
inline char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
inline bool is_symbol_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.';
}
inline bool is_symbol_char(char c) { return is_symbol_start(c) || (c >= '0' && c <= '9') || c == '$'; }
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

// Name scanning and keyword matching for all operand parsers.
#include "asmcore/driver/lexical.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

bool scan_symbol_name(const char*& p, char (&name)[SYMBOL_LENGTH + 1]) {
    if (!is_symbol_start(*p)) return false;
    const char* end = p + 1;
    while (is_symbol_char(*end)) ++end;
    std::size_t n = std::min(static_cast<std::size_t>(end - p), SYMBOL_LENGTH);
    std::memcpy(name, p, n);
    name[n] = '\0';
    p = end;
    return true;
}

namespace {

// The characters that may follow a keyword, NUL included.
constexpr std::array<bool, 256> keyword_ends = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : std::string_view(" \t\n\r,+-]=;*")) t[c] = true;
    t[0] = true;
    return t;
}();

}  // namespace

bool match_keyword(const char* p, const char* keyword) {
    for (; *keyword; ++keyword, ++p)
        if (to_lower(*p) != *keyword) return false;
    return keyword_ends[static_cast<unsigned char>(*p)];
}

// Name scanning and keyword matching for all operand parsers.
#include "asmcore/driver/lexical.h"

#include <algorithm>
#include <cstring>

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

bool match_keyword(const char* p, const char* keyword) {
    for (; *keyword; ++keyword, ++p)
        if (to_lower(*p) != *keyword) return false;
    return *p == '\0' || char_in_set(*p, " \t\n\r,+-]=;*");
}

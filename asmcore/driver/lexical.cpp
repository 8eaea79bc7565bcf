// Name scanning and keyword matching for all operand parsers.
#include "asmcore/driver/lexical.h"

bool scan_symbol_name(const char*& p, char (&name)[SYMBOL_LENGTH + 1]) {
    if (!is_symbol_start(*p)) return false;
    std::size_t n = 0;
    while (is_symbol_char(*p)) {
        if (n < SYMBOL_LENGTH) name[n++] = *p;
        ++p;
    }
    name[n] = '\0';
    return true;
}

bool match_keyword(const char* p, const char* keyword) {
    for (; *keyword; ++keyword, ++p)
        if (to_lower(*p) != *keyword) return false;
    return *p == '\0' || char_in_set(*p, " \t\n\r,+-]=;*");
}

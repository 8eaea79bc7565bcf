// Collected linker messages.
#include "linker/diagnostics.h"

#include <cstdarg>
#include <cstdio>

namespace vorklink {

// Formats each message into one finished line and keeps it in order of arrival; errors also raise
// the count that decides whether a run fails. Text beyond 511 characters is cut off.
void Diagnostics::add(const std::string& where, const char* kind, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    lines_.push_back(where + kind + text);
}

void Diagnostics::error(const std::string& where, const char* format, ...) {
    va_list args;
    va_start(args, format);
    add(where, ": error: ", format, args);
    va_end(args);
    ++errors_;
}

void Diagnostics::warning(const std::string& where, const char* format, ...) {
    va_list args;
    va_start(args, format);
    add(where, ": warning: ", format, args);
    va_end(args);
}

std::string hex_address(int64_t v) {
    char buf[24];
    // Negated first, or the unsigned cast would print sixteen digits: -5 gives "-$0005".
    if (v < 0)
        std::snprintf(buf, sizeof buf, "-$%04llX", static_cast<unsigned long long>(-v));
    else
        std::snprintf(buf, sizeof buf, "$%04llX", static_cast<unsigned long long>(v));
    return buf;
}

}  // namespace vorklink

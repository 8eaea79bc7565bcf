// Collected linker messages.
#include "linker/diagnostics.h"

#include <cstdarg>
#include <cstdio>

namespace vorklink {

// Formats each message into a fixed 512-byte buffer, so longer text is cut short, and appends it
// to the list whose length is the error count.
void Diagnostics::error(const std::string& where, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lines_.push_back(where + ": error: " + text);
}

std::string hex_address(int64_t v) {
    char buf[24];
    // The sign is printed apart from the digits, so -16 gives "-$0010".
    if (v < 0)
        std::snprintf(buf, sizeof buf, "-$%04llX", static_cast<unsigned long long>(-v));
    else
        std::snprintf(buf, sizeof buf, "$%04llX", static_cast<unsigned long long>(v));
    return buf;
}

}  // namespace vorklink

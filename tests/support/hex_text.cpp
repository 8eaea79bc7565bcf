// Test support: code bytes as text.
#include "tests/support/hex_text.h"

#include <cstdio>

// Each byte is padded to two digits, and no bytes give an empty string.
std::string hex_bytes(const std::vector<uint8_t>& bytes) {
    std::string s;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        if (!s.empty()) s += ' ';
        s += buf;
    }
    return s;
}

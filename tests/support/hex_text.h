// Test support: code bytes as text for readable expectations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "01 02 03": bytes as uppercase hexadecimal pairs separated by single spaces.
std::string hex_bytes(const std::vector<uint8_t>& bytes);

// The linker's output files: the image as S-records, raw binary or Intel HEX, and the map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "linker/link.h"

namespace vorklink {

enum class ImageFormat { s19, bin, ihex };

// S1 records of up to 32 bytes for every run of written addresses, and an S9 record with the
// start address (0 when there is none).
std::string format_s19(const MemoryImage& image, std::optional<uint32_t> start);
// Every byte from the lowest to the highest written address, gaps filled with `fill`.
std::string format_binary(const MemoryImage& image, uint8_t fill);
// Data records of up to 16 bytes and the end record.
std::string format_ihex(const MemoryImage& image);

std::string format_map(const Layout& layout);

}  // namespace vorklink

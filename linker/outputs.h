// The linker's output files besides the image: the map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "linker/link.h"

namespace vorklink {

// The image file itself is written by the shared writer of asmcore/output/image_formats.h.
// The map states what part of memory a binary image covers when `image_options` is given.
std::string format_map(const Layout& layout, const image::ImageOptions* image_options = nullptr);

}  // namespace vorklink

#pragma once

#include "scanner/image_source.h"

#include <cstddef>
#include <cstdint>

namespace tessaly::scanner {

// The EXIF orientation (1 to 8) of an EXIF block, which may start with "Exif\0\0" or directly
// with its TIFF header; 1 when there is none or it cannot be read.
int exifOrientation(const std::uint8_t* data, std::size_t size);

// Whether an orientation turns the image a quarter (it then swaps width and height).
bool orientationTurns(int orientation);

// Applies an EXIF orientation to decoded pixels.
RgbaImage applyOrientation(RgbaImage image, int orientation);

} // namespace tessaly::scanner

/*
 * Declares the two format-specific openers that openEncodedImage chooses between by signature.
 */
#pragma once

#include "scanner/image_source.h"

namespace tessaly::scanner {

std::unique_ptr<ImageSource> openPng(const std::uint8_t* data, std::size_t size);
std::unique_ptr<ImageSource> openJpeg(const std::uint8_t* data, std::size_t size);

} // namespace tessaly::scanner

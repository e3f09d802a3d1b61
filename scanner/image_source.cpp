/*
 * Routes encoded bytes to the PNG or JPEG opener by comparing their leading bytes with each
 * format's signature, and throws "image_format" when neither matches.
 */
#include "scanner/image_source.h"

#include "scanner/image_decoders.h"

#include <cstring>
#include <stdexcept>

namespace tessaly::scanner {
namespace {
constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};
} // namespace

std::unique_ptr<ImageSource> openEncodedImage(const std::uint8_t* data, std::size_t size) {
    // The size test runs first, so input shorter than the signature, including empty input, is not
    // compared.
    if (size >= sizeof kPngSignature &&
        std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0) {
        return openPng(data, size);
    }
    if (size >= sizeof kJpegSignature &&
        std::memcmp(data, kJpegSignature, sizeof kJpegSignature) == 0) {
        return openJpeg(data, size);
    }
    throw std::runtime_error("image_format");
}

} // namespace tessaly::scanner

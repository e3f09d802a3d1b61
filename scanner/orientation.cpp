/*
 * Reads the orientation from an EXIF block with libexif and rearranges decoded pixels to match it.
 * Reading falls back to 1, which applyOrientation returns unchanged, so missing or unreadable
 * metadata leaves the picture as stored. Values 5 to 8 swap width and height, and the same test
 * serves the pixel loop and callers that need the size before decoding.
 */
#include "scanner/orientation.h"

#include <cstring>
#include <libexif/exif-data.h>
#include <memory>
#include <vector>

namespace tessaly::scanner {

int exifOrientation(const std::uint8_t* data, std::size_t size) {
    static constexpr std::uint8_t kHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    // The lower limit also covers the six-byte header comparison below.
    if (data == nullptr || size < 8 || size > 0xFFFFFF) {
        return 1;
    }
    // The library reads blocks that start with the EXIF header.
    const std::size_t headerSize =
        std::memcmp(data, kHeader, sizeof kHeader) == 0 ? 0 : sizeof kHeader;
    // When the caller's data starts at the TIFF header, six bytes are put in front; otherwise
    // headerSize is 0 and this is a plain copy.
    std::vector<std::uint8_t> block(headerSize + size);
    std::memcpy(block.data(), kHeader, headerSize);
    std::memcpy(block.data() + headerSize, data, size);

    const std::unique_ptr<ExifData, void (*)(ExifData*)> exif(exif_data_new(), exif_data_unref);
    if (!exif) {
        return 1;
    }
    // Read what is there; never add the entries that the standard calls mandatory.
    exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(exif.get(), block.data(), static_cast<unsigned int>(block.size()));
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // The entry comes from the file, so its type and length are checked before two bytes are read
    // as a short.
    if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
        entry->data == nullptr || entry->size < 2) {
        return 1;
    }
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
    return value >= 1 && value <= 8 ? value : 1;
}

bool orientationTurns(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

RgbaImage applyOrientation(RgbaImage image, int orientation) {
    if (orientation < 2 || orientation > 8) {
        return image;
    }
    const std::uint32_t w = image.width;
    const std::uint32_t h = image.height;
    const bool turns = orientationTurns(orientation);
    RgbaImage out;
    out.width = turns ? h : w;
    out.height = turns ? w : h;
    out.pixels.resize(image.pixels.size());
    const std::uint8_t* src = image.pixels.data();
    std::uint8_t* dst = out.pixels.data();
    // Walks the output and finds the source pixel for each place. With orientation 6 and a 3 x 2
    // image, the output is 2 x 3 and its top-left pixel comes from x 0, y 1, the bottom-left of
    // the source: a quarter turn clockwise.
    for (std::uint32_t y = 0; y < out.height; ++y) {
        for (std::uint32_t x = 0; x < out.width; ++x) {
            std::uint32_t sx = x;
            std::uint32_t sy = y;
            switch (orientation) {
            case 2:
                sx = w - 1 - x;
                break;
            case 3:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break;
            case 4:
                sy = h - 1 - y;
                break;
            case 5:
                sx = y;
                sy = x;
                break;
            case 6:
                sx = y;
                sy = h - 1 - x;
                break;
            case 7:
                sx = w - 1 - y;
                sy = h - 1 - x;
                break;
            case 8:
                sx = w - 1 - y;
                sy = x;
                break;
            default:
                break;
            }
            std::memcpy(dst + (std::size_t{y} * out.width + x) * 4,
                        src + (std::size_t{sy} * w + sx) * 4, 4);
        }
    }
    return out;
}

} // namespace tessaly::scanner

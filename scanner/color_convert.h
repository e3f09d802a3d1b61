#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly::scanner {

enum class PixelLayout { Gray, GrayAlpha, Rgb, Rgba, Cmyk, CmykInverted, Bgra };

// Turns decoded rows of one layout into sRGB RGBA rows, through the image's embedded colour
// profile when it has a usable one for that layout. A profile that cannot be read is ignored.
class RowConverter {
public:
    RowConverter(PixelLayout layout, std::uint32_t width, const std::uint8_t* profile = nullptr,
                 std::size_t profileSize = 0);
    ~RowConverter();
    RowConverter(const RowConverter&) = delete;
    RowConverter& operator=(const RowConverter&) = delete;

    // Converts `count` (at most the width) pixels; the result stays valid until the next call.
    const std::uint8_t* convert(const std::uint8_t* row, std::uint32_t count);
    bool managed() const { return transform_ != nullptr; }

private:
    PixelLayout layout_;
    void* transform_ = nullptr;
    std::vector<std::uint8_t> rgb_;
    std::vector<std::uint8_t> out_;
};

} // namespace tessaly::scanner

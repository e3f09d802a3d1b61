/*
 * Turns rows of decoded pixels into 8-bit RGBA, either through a Little CMS transform or by plain
 * arithmetic. The constructor makes that choice once: a readable profile whose colour space fits
 * the layout gives a transform, and otherwise the transform stays null and convert falls back to
 * copying, reordering or ink arithmetic. Both paths write into one buffer that the converter owns
 * and reuses, so a caller must use a row before asking for the next.
 */
#include "scanner/color_convert.h"

#include <lcms2.h>

namespace tessaly::scanner {
namespace {

cmsUInt32Number inputFormat(PixelLayout layout) {
    switch (layout) {
    case PixelLayout::Gray:
        return TYPE_GRAY_8;
    case PixelLayout::GrayAlpha:
        return TYPE_GRAYA_8;
    case PixelLayout::Rgb:
        return TYPE_RGB_8;
    case PixelLayout::Rgba:
        return TYPE_RGBA_8;
    case PixelLayout::Cmyk:
        return TYPE_CMYK_8;
    case PixelLayout::CmykInverted:
        return TYPE_CMYK_8_REV;
    case PixelLayout::Bgra:
        return TYPE_BGRA_8;
    }
    return 0;
}

cmsColorSpaceSignature spaceOf(PixelLayout layout) {
    switch (layout) {
    case PixelLayout::Gray:
    case PixelLayout::GrayAlpha:
        return cmsSigGrayData;
    case PixelLayout::Cmyk:
    case PixelLayout::CmykInverted:
        return cmsSigCmykData;
    default:
        return cmsSigRgbData;
    }
}

// Returns null for a missing, oversized, unreadable or mismatched profile, and the caller takes
// null as the signal to convert without one. The upper size limit keeps the cast to the library's
// 32-bit length exact.
void* makeTransform(PixelLayout layout, const std::uint8_t* profile, std::size_t size) {
    if (profile == nullptr || size == 0 || size > 0x7FFFFFFF) {
        return nullptr;
    }
    cmsHPROFILE source = cmsOpenProfileFromMem(profile, static_cast<cmsUInt32Number>(size));
    if (source == nullptr) {
        return nullptr;
    }
    cmsHTRANSFORM transform = nullptr;
    // A gray profile inside an RGB image, for example, is skipped here, because its transform
    // would expect a different number of channels per pixel.
    if (cmsGetColorSpace(source) == spaceOf(layout)) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        transform =
            cmsCreateTransform(source, inputFormat(layout), srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
        // The finished transform needs neither profile, so both are closed and just the transform
        // passes to the caller.
        cmsCloseProfile(srgb);
    }
    cmsCloseProfile(source);
    return transform;
}

// Without a profile: CMYK as plain ink amounts over white.
std::uint8_t inkToRgb(std::uint8_t ink, std::uint8_t black) {
    // Ink 100 with black 55 gives 155 * 200 / 255 = 121; full black gives 0 whatever the ink.
    return static_cast<std::uint8_t>((255 - ink) * (255 - black) / 255);
}

} // namespace

RowConverter::RowConverter(PixelLayout layout, std::uint32_t width, const std::uint8_t* profile,
                           std::size_t profileSize)
    : layout_(layout), out_(std::size_t{width} * 4) {
    // The handler is global to the library, so a static initialiser sets it once per process and
    // later converters skip it.
    static const bool silenced = [] {
        cmsSetLogErrorHandler(nullptr);
        return true;
    }();
    (void)silenced;
    transform_ = makeTransform(layout, profile, profileSize);
    if (transform_ != nullptr) {
        rgb_.resize(std::size_t{width} * 3);
    }
}

RowConverter::~RowConverter() {
    if (transform_ != nullptr) {
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
    }
}

const std::uint8_t* RowConverter::convert(const std::uint8_t* row, std::uint32_t count) {
    std::uint8_t* out = out_.data();
    const int alphaAt = layout_ == PixelLayout::GrayAlpha ? 1 : 3;
    const bool hasAlpha = layout_ == PixelLayout::GrayAlpha || layout_ == PixelLayout::Rgba ||
                          layout_ == PixelLayout::Bgra;
    const std::size_t stride = layout_ == PixelLayout::Gray        ? 1
                               : layout_ == PixelLayout::GrayAlpha ? 2
                               : layout_ == PixelLayout::Rgb       ? 3
                                                                   : 4;
    if (transform_ != nullptr) {
        // Layouts with alpha mark it as an extra channel, which this transform skips, so the loop
        // below takes alpha from the source row.
        cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), row, rgb_.data(), count);
        const std::uint8_t* rgb = rgb_.data();
        for (std::uint32_t i = 0; i < count; ++i, rgb += 3, row += stride, out += 4) {
            out[0] = rgb[0];
            out[1] = rgb[1];
            out[2] = rgb[2];
            out[3] = hasAlpha ? row[alphaAt] : 255;
        }
        return out_.data();
    }
    for (std::uint32_t i = 0; i < count; ++i, row += stride, out += 4) {
        switch (layout_) {
        case PixelLayout::Gray:
            out[0] = out[1] = out[2] = row[0];
            out[3] = 255;
            break;
        case PixelLayout::GrayAlpha:
            out[0] = out[1] = out[2] = row[0];
            out[3] = row[1];
            break;
        case PixelLayout::Rgb:
            out[0] = row[0];
            out[1] = row[1];
            out[2] = row[2];
            out[3] = 255;
            break;
        case PixelLayout::Rgba:
            out[0] = row[0];
            out[1] = row[1];
            out[2] = row[2];
            out[3] = row[3];
            break;
        case PixelLayout::Bgra:
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
            out[3] = row[3];
            break;
        case PixelLayout::Cmyk:
        case PixelLayout::CmykInverted: {
            const bool inverted = layout_ == PixelLayout::CmykInverted;
            // Brings inverted samples back to ink amounts, so a stored 155 counts as ink 100 and
            // both CMYK layouts share one formula.
            const auto ink = [&](int c) {
                return static_cast<std::uint8_t>(inverted ? 255 - row[c] : row[c]);
            };
            out[0] = inkToRgb(ink(0), ink(3));
            out[1] = inkToRgb(ink(1), ink(3));
            out[2] = inkToRgb(ink(2), ink(3));
            out[3] = 255;
            break;
        }
        }
    }
    return out_.data();
}

} // namespace tessaly::scanner

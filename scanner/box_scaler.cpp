/*
 * Shrinks RGBA images by averaging boxes of source pixels, with colours weighted by alpha so that
 * transparent pixels do not tint the result. The constructor maps source columns and rows to
 * output ones, addPixels adds into sums_, flushRow divides a row of sums into out_, and finish
 * hands that buffer over. Without anyOrder only one row of sums is kept, so output rows must come
 * in ascending order. Equal sizes bypass the sums.
 */
#include "scanner/box_scaler.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tessaly::scanner {
namespace {

// From 5 to 2 the map is 0, 0, 0, 1, 1 and the counts are 3 and 2. As the target is never larger
// than the source, no count is 0 and flushRow can divide by them.
void buildMap(std::uint32_t from, std::uint32_t to, std::vector<std::uint32_t>& map,
              std::vector<std::uint32_t>& counts) {
    map.resize(from);
    counts.assign(to, 0);
    for (std::uint32_t i = 0; i < from; ++i) {
        map[i] = static_cast<std::uint32_t>(std::uint64_t{i} * to / from);
        ++counts[map[i]];
    }
}

} // namespace

BoxScaler::BoxScaler(std::uint32_t sourceWidth, std::uint32_t sourceHeight, std::uint32_t width,
                     std::uint32_t height, bool anyOrder)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight), width_(width), height_(height),
      anyOrder_(anyOrder) {
    if (width == 0 || height == 0 || width > sourceWidth || height > sourceHeight) {
        throw std::runtime_error("scale_size");
    }
    identity_ = width == sourceWidth && height == sourceHeight;
    out_.assign(std::size_t{width} * height * 4, 0);
    if (identity_) {
        return;
    }
    buildMap(sourceWidth, width, columnOf_, columnCount_);
    buildMap(sourceHeight, height, rowOf_, rowCount_);
    // Sums of alpha-weighted bytes must fit 32 bits: at most 66051 source pixels per output pixel.
    const std::uint64_t perPixel =
        std::uint64_t{*std::max_element(columnCount_.begin(), columnCount_.end())} *
        *std::max_element(rowCount_.begin(), rowCount_.end());
    // 255 * 255 * 66051 is 4294966275, just below 2^32; one more opaque white pixel would
    // overflow.
    if (perPixel > 66051) {
        throw std::runtime_error("scale_size");
    }
    sums_.assign(std::size_t{width} * (anyOrder ? height : 1) * 4, 0);
}

std::uint32_t* BoxScaler::sumsFor(std::uint32_t outRow) {
    if (anyOrder_) {
        return sums_.data() + std::size_t{outRow} * width_ * 4;
    }
    // Reaching a new output row finishes the one before it, so its pixels can no longer be added
    // to.
    if (currentRow_ != outRow) {
        if (currentRow_ > outRow) {
            throw std::runtime_error("scale_order");
        }
        flushRow();
        currentRow_ = outRow;
    }
    return sums_.data();
}

void BoxScaler::addRow(std::uint32_t y, const std::uint8_t* rgba) {
    addPixels(y, 0, 1, rgba, sourceWidth_);
}

// With x0 1, step 2 and count 3 the pixels go to columns 1, 3 and 5. Each source pixel should come
// once, since repeats add to the sums again.
void BoxScaler::addPixels(std::uint32_t y, std::uint32_t x0, std::uint32_t step,
                          const std::uint8_t* rgba, std::uint32_t count) {
    if (y >= sourceHeight_ || step == 0 ||
        (count > 0 && std::uint64_t{x0} + std::uint64_t{step} * (count - 1) >= sourceWidth_)) {
        throw std::runtime_error("scale_range");
    }
    if (identity_) {
        // Same size: the pixels are the result.
        std::uint8_t* out = out_.data() + (std::size_t{y} * width_ + x0) * 4;
        if (step == 1) {
            std::memcpy(out, rgba, std::size_t{count} * 4);
        } else {
            for (std::uint32_t i = 0; i < count; ++i, out += std::size_t{step} * 4, rgba += 4) {
                std::memcpy(out, rgba, 4);
            }
        }
        return;
    }
    std::uint32_t* sums = sumsFor(rowOf_[y]);
    std::uint32_t x = x0;
    for (std::uint32_t i = 0; i < count; ++i, x += step, rgba += 4) {
        std::uint32_t* s = sums + std::size_t{columnOf_[x]} * 4;
        const std::uint32_t a = rgba[3];
        s[0] += rgba[0] * a;
        s[1] += rgba[1] * a;
        s[2] += rgba[2] * a;
        s[3] += a;
    }
}

void BoxScaler::flushRow() {
    if (currentRow_ < 0) {
        return;
    }
    const auto row = static_cast<std::uint32_t>(currentRow_);
    std::uint8_t* out = out_.data() + std::size_t{row} * width_ * 4;
    for (std::uint32_t x = 0; x < width_; ++x) {
        std::uint32_t* s =
            sums_.data() + (anyOrder_ ? std::size_t{row} * width_ * 4 : 0) + std::size_t{x} * 4;
        // The full box size, so a pixel that was not delivered counts as transparent.
        const std::uint32_t n = columnCount_[x] * rowCount_[row];
        const std::uint32_t alphaSum = s[3];
        if (alphaSum > 0) {
            for (int c = 0; c < 3; ++c) {
                // Rounded to nearest. Red 200 at alpha 255 beside a fully transparent pixel sums
                // to 51000, and 51000 / 255 gives 200 again, while the alpha becomes 128.
                out[c] = static_cast<std::uint8_t>((std::uint64_t{s[c]} + alphaSum / 2) / alphaSum);
            }
        }
        out[3] = static_cast<std::uint8_t>((alphaSum + n / 2) / n);
        out += 4;
        if (!anyOrder_) {
            s[0] = s[1] = s[2] = s[3] = 0;
        }
    }
}

// Moves the result out, so the scaler is spent afterwards.
std::vector<std::uint8_t> BoxScaler::finish() {
    if (identity_) {
        return std::move(out_);
    }
    if (anyOrder_) {
        for (std::uint32_t row = 0; row < height_; ++row) {
            currentRow_ = row;
            flushRow();
        }
    } else {
        flushRow();
    }
    currentRow_ = -1;
    sums_.clear();
    sums_.shrink_to_fit();
    return std::move(out_);
}

} // namespace tessaly::scanner

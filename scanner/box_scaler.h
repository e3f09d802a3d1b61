#pragma once

#include <cstdint>
#include <vector>

namespace tessaly::scanner {

// Area-averaging reduction of an RGBA image to an exact smaller (or equal) size. Colours are
// averaged weighted by alpha, so transparent pixels do not darken their neighbours.
// In order mode only one output row of sums is held; any-order mode (interlaced sources)
// holds sums for the whole output.
class BoxScaler {
public:
    BoxScaler(std::uint32_t sourceWidth, std::uint32_t sourceHeight, std::uint32_t width,
              std::uint32_t height, bool anyOrder);

    // A whole source row; in order mode rows must come top to bottom.
    void addRow(std::uint32_t y, const std::uint8_t* rgba);
    // `count` pixels of source row y at columns x0, x0 + step, ...
    void addPixels(std::uint32_t y, std::uint32_t x0, std::uint32_t step, const std::uint8_t* rgba,
                   std::uint32_t count);
    std::vector<std::uint8_t> finish();

private:
    void flushRow();
    std::uint32_t* sumsFor(std::uint32_t outRow);

    std::uint32_t sourceWidth_;
    std::uint32_t sourceHeight_;
    std::uint32_t width_;
    std::uint32_t height_;
    bool anyOrder_;
    bool identity_ = false;
    std::vector<std::uint32_t> columnOf_;
    std::vector<std::uint32_t> rowOf_;
    std::vector<std::uint32_t> columnCount_;
    std::vector<std::uint32_t> rowCount_;
    std::vector<std::uint32_t> sums_;
    std::vector<std::uint8_t> out_;
    std::int64_t currentRow_ = -1;
};

} // namespace tessaly::scanner

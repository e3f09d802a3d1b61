/*
 * Turns decoded page pixels into text rows: the image is scaled while decoding, flattened onto
 * white, read by the engine and grouped into lines. recognizeImage is the whole path for one page
 * and recognizePage the part from flat pixels onwards.
 */
#include "scanner/recognize.h"

#include "scanner/limits.h"
#include "scanner/page_size.h"

#include <stdexcept>

namespace tessaly::scanner {

void compositeOntoWhite(std::uint8_t* rgba, std::size_t pixelCount) {
    for (std::size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        const int alpha = rgba[3];
        for (int c = 0; c < 3; ++c) {
            // Equals c * alpha + 255 * (255 - alpha), over 255, and stays within 0..255. Black at
            // alpha 0 gives 65025 / 255 = 255; value 100 at alpha 128 gives 45185 / 255 = 177.
            rgba[c] = static_cast<std::uint8_t>(((rgba[c] - 255) * alpha + 65025) / 255);
        }
        rgba[3] = 255;
    }
}

std::vector<ReportTextRow> recognizePage(OcrEngine& engine, const std::uint8_t* rgba, int width,
                                         int height, std::int32_t page) {
    if (width < 1 || height < 1 || width > kMaxPageSide || height > kMaxPageSide) {
        throw std::runtime_error("image_limit");
    }
    PageWords words;
    engine.recognize(rgba, width, height, [&words](const EngineWord& w) {
        words.add(w.text, w.hasBox, w.left, w.top, w.right, w.bottom, w.confidence);
    });
    return groupWordsIntoRows(words.take(), page);
}

void recognizeImage(OcrEngine& engine, ImageSource& image, std::int32_t page,
                    std::vector<ReportTextRow>& rows) {
    const PixelSize stored = image.storedSize();
    checkStoredImageSize(stored.width, stored.height);
    const PixelSize scaled = scaledImageSize(stored.width, stored.height);
    // The scaled size is in stored orientation, so a turned image must come back with its sides
    // swapped.
    const bool turned = image.orientedWidth() != stored.width;
    RgbaImage pixels = image.decode(scaled);
    const std::uint32_t width = turned ? scaled.height : scaled.width;
    const std::uint32_t height = turned ? scaled.width : scaled.height;
    // Compositing and the engine take a bare pointer, so the buffer length must match the sides
    // exactly.
    if (pixels.pixels.size() != std::uint64_t{width} * height * 4 || pixels.width != width ||
        pixels.height != height) {
        throw std::runtime_error("image_size");
    }
    compositeOntoWhite(pixels.pixels.data(), std::size_t{width} * height);
    appendPageRows(rows, recognizePage(engine, pixels.pixels.data(), static_cast<int>(width),
                                       static_cast<int>(height), page));
}

} // namespace tessaly::scanner

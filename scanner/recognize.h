#pragma once

#include "scanner/image_source.h"
#include "scanner/ocr_engine.h"
#include "scanner/text_rows.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaly::scanner {

// Flattens straight-alpha RGBA pixels onto white in place; every alpha becomes 255.
void compositeOntoWhite(std::uint8_t* rgba, std::size_t pixelCount);

// The rows of one page image. Throws "image_limit", "ocr_failed" or "text_limit".
std::vector<ReportTextRow> recognizePage(OcrEngine& engine, const std::uint8_t* rgba, int width,
                                         int height, std::int32_t page);

// Decodes one image at its page size, recognises it as `page` and appends its rows to the
// document. Throws "image_limit", "image_size", "text_limit", "ocr_failed" or a decoder error.
void recognizeImage(OcrEngine& engine, ImageSource& image, std::int32_t page,
                    std::vector<ReportTextRow>& rows);

} // namespace tessaly::scanner

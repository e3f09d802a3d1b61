#pragma once

#include "scanner/ocr_engine.h"

#include <memory>

namespace tessaly::scanner {

// The Tesseract engine with the English and Afrikaans data from the "tessdata" folder of the
// working directory, or none when either language cannot be loaded.
std::unique_ptr<OcrEngine> makeTesseractEngine();

} // namespace tessaly::scanner

#pragma once

#include <cstdint>
#include <functional>

namespace tessaly::scanner {

// One word position as the engine reports it: text may be null, the box may be missing.
struct EngineWord {
    const char* text = nullptr;
    bool hasBox = false;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    float confidence = 0.0f; // 0 to 100
};

// The text recognition engine, one page at a time. Each page starts clean.
class OcrEngine {
public:
    virtual ~OcrEngine() = default;
    // Recognises an RGBA page image (4 bytes per pixel, 4 x width bytes per row) and reports each
    // word position in the engine's order. Throws "ocr_failed" when recognition fails; an error
    // thrown by onWord ends the page and passes on.
    virtual void recognize(const std::uint8_t* rgba, int width, int height,
                           const std::function<void(const EngineWord&)>& onWord) = 0;
};

} // namespace tessaly::scanner

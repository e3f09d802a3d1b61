/*
 * Adapts Tesseract to the OcrEngine interface. The factory sets up one API object with both
 * languages and hands it to TesseractEngine, which reuses it for page after page and shuts it down
 * on destruction. Each page sets its image, runs recognition and reports word positions through a
 * callback, including positions without text.
 */
#include "scanner/tesseract_engine.h"

#include "scanner/limits.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <vector>

namespace tessaly::scanner {
namespace {

class TesseractEngine final : public OcrEngine {
public:
    explicit TesseractEngine(std::unique_ptr<tesseract::TessBaseAPI> api) : api_(std::move(api)) {}

    ~TesseractEngine() override { api_->End(); }

    void recognize(const std::uint8_t* rgba, int width, int height,
                   const std::function<void(const EngineWord&)>& onWord) override {
        // The page ends with its image and results cleared, however it ends.
        struct PageScope {
            tesseract::TessBaseAPI* api;
            ~PageScope() { api->Clear(); }
        } scope{api_.get()};

        api_->SetImage(rgba, width, height, 4, 4 * width);
        api_->SetSourceResolution(kSourceResolution);
        if (api_->Recognize(nullptr) != 0) {
            throw std::runtime_error("ocr_failed");
        }
        const std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
        if (!it) {
            return;
        }
        constexpr auto level = tesseract::RIL_WORD;
        do {
            const std::unique_ptr<char[]> text(it->GetUTF8Text(level));
            EngineWord word;
            // The text is freed at the end of this loop step, so onWord must copy what it wants to
            // keep.
            word.text = text.get();
            if (word.text != nullptr && *word.text != '\0') {
                word.hasBox =
                    it->BoundingBox(level, &word.left, &word.top, &word.right, &word.bottom);
                word.confidence = it->Confidence(level);
            }
            onWord(word);
        } while (it->Next(level));
    }

private:
    std::unique_ptr<tesseract::TessBaseAPI> api_;
};

} // namespace

std::unique_ptr<OcrEngine> makeTesseractEngine() {
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init("tessdata", "eng+afr", tesseract::OEM_LSTM_ONLY, nullptr, 0, nullptr, nullptr,
                  false) != 0) {
        // Init reports success as 0. Returning null lets the run end with its engine set-up code
        // instead of an exception.
        api->End();
        return nullptr;
    }
    // The engine still succeeds when only some of the languages load; both are needed here.
    std::vector<std::string> loaded;
    api->GetLoadedLanguagesAsVector(&loaded);
    for (const char* language : {"eng", "afr"}) {
        if (std::find(loaded.begin(), loaded.end(), language) == loaded.end()) {
            api->End();
            return nullptr;
        }
    }
    // Sparse mode looks for text in no particular order, so reading order has to be rebuilt from
    // the boxes afterwards.
    api->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    // Debug output is discarded (a file name here would create that file).
    api->SetVariable("debug_file", "/dev/null");
    return std::make_unique<TesseractEngine>(std::move(api));
}

} // namespace tessaly::scanner

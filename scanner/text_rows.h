#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::scanner {

// One word as the engine found it, in pixels of the page image.
struct OcrWord {
    std::string text;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    float confidence = 0.0f;
};

// One line of recognised text, as written out.
struct ReportTextRow {
    std::string text;
    std::int32_t page = 1;
    float confidence = 0.0f;
};

// The engine's 0..100 word confidence as 0..1; anything that is not a number counts as no
// confidence.
float wordConfidence(float engineConfidence);

// Collects one page's words in the engine's order, skipping positions without text or box.
// Throws "text_limit" for a word above the byte cap or one word more than a page may hold.
class PageWords {
public:
    void add(const char* text, bool hasBox, std::int32_t left, std::int32_t top, std::int32_t right,
             std::int32_t bottom, float engineConfidence);
    std::vector<OcrWord> take() { return std::move(words_); }
    std::size_t size() const { return words_.size(); }

private:
    std::vector<OcrWord> words_;
};

// Groups one page's words into lines in reading order and makes one row per line.
// Throws "text_limit" when a row's text or the page's row count goes over its cap.
std::vector<ReportTextRow> groupWordsIntoRows(std::vector<OcrWord> words, std::int32_t page);

// Appends a finished page to the document and enforces the document's caps ("text_limit").
void appendPageRows(std::vector<ReportTextRow>& document, std::vector<ReportTextRow> pageRows);

std::string jsonQuote(std::string_view text);
std::string formatConfidence(float confidence);
std::string writeRowsDocument(const std::vector<ReportTextRow>& rows);

} // namespace tessaly::scanner

/*
 * Builds report rows from engine words and writes them as JSON. PageWords filters and caps the
 * words of one page, groupWordsIntoRows orders them into lines, and appendPageRows joins pages
 * under the document's limits. Exceeding a limit throws instead of cutting text short.
 */
#include "scanner/text_rows.h"

#include "scanner/limits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace tessaly::scanner {
namespace {

// A line in progress. Centre and height are those of its first word and do not change as words
// join, so a line cannot drift down the page.
struct OcrLine {
    double centre = 0.0;
    std::int32_t height = 0;
    std::vector<OcrWord> words;
};

// The sums stay far inside 32 bits for real boxes; 64 bits only keep injected extremes defined.
std::int64_t verticalKey(const OcrWord& w) {
    return std::int64_t{w.top} + w.bottom;
}

} // namespace

float wordConfidence(float engineConfidence) {
    const float c = engineConfidence / 100.0f;
    if (std::isnan(c) || c < 0.0f) {
        return 0.0f;
    }
    return c > 1.0f ? 1.0f : c;
}

void PageWords::add(const char* text, bool hasBox, std::int32_t left, std::int32_t top,
                    std::int32_t right, std::int32_t bottom, float engineConfidence) {
    // Skipped positions return before the cap check, so they do not count towards the page's
    // words.
    if (text == nullptr || *text == '\0' || !hasBox) {
        return;
    }
    const std::size_t length = std::strlen(text);
    if (length > kMaxTextBytes || words_.size() >= kMaxWordsPerPage) {
        throw std::runtime_error("text_limit");
    }
    words_.push_back(OcrWord{std::string(text, length), left, top, right, bottom,
                             wordConfidence(engineConfidence)});
}

std::vector<ReportTextRow> groupWordsIntoRows(std::vector<OcrWord> words, std::int32_t page) {
    // Sorts by top + bottom, twice the centre, which avoids fractions: top 10 and bottom 25 give
    // 35, a centre of 17.5. In this order a word need only be compared with the latest line.
    std::sort(words.begin(), words.end(),
              [](const OcrWord& a, const OcrWord& b) { return verticalKey(a) < verticalKey(b); });

    std::vector<OcrLine> lines;
    for (OcrWord& word : words) {
        const double centre = static_cast<double>(verticalKey(word)) / 2.0;
        const std::int32_t height = word.bottom - word.top;
        if (!lines.empty()) {
            const OcrLine& last = lines.back();
            // The smaller height sets the tolerance, so a tall word does not pull in a
            // neighbouring line. Heights 20 and 10 allow 10 * kLineFactor; the floor of 1 covers
            // flat or inverted boxes.
            const double threshold = std::max(1, std::min(last.height, height)) * kLineFactor;
            if (!(std::abs(centre - last.centre) > threshold)) {
                lines.back().words.push_back(std::move(word));
                continue;
            }
        }
        lines.push_back(OcrLine{centre, height, {}});
        lines.back().words.push_back(std::move(word));
    }

    std::vector<ReportTextRow> rows;
    for (OcrLine& line : lines) {
        std::sort(line.words.begin(), line.words.end(),
                  [](const OcrWord& a, const OcrWord& b) { return a.left < b.left; });
        ReportTextRow row;
        row.page = page;
        row.confidence = 1.0f;
        for (const OcrWord& word : line.words) {
            if (!row.text.empty()) {
                row.text += ' ';
            }
            row.text += word.text;
            // A row is as certain as its weakest word: 0.9 and 0.4 give 0.4.
            row.confidence = std::min(row.confidence, word.confidence);
            if (row.text.size() > kMaxTextBytes) {
                throw std::runtime_error("text_limit");
            }
        }
        if (row.text.empty()) {
            continue;
        }
        if (rows.size() >= kMaxRowsPerPage) {
            throw std::runtime_error("text_limit");
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void appendPageRows(std::vector<ReportTextRow>& document, std::vector<ReportTextRow> pageRows) {
    for (ReportTextRow& row : pageRows) {
        document.push_back(std::move(row));
    }
    // Counts the whole document again on each call, joined row text only, without JSON quoting. A
    // throw leaves the new rows appended, so the caller must discard the list.
    std::size_t textBytes = 0;
    for (const ReportTextRow& row : document) {
        textBytes += row.text.size();
    }
    if (document.size() > kMaxRowsPerDocument || textBytes > kMaxDocumentTextBytes) {
        throw std::runtime_error("text_limit");
    }
}

std::string jsonQuote(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == 0x22 || b == 0x5C) {
            out += '\\';
            out += ch;
        } else if (b < 0x20) {
            out += "\\u00";
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

std::string formatConfidence(float confidence) {
    // General notation with six significant digits, as printf's %g in the C locale writes it.
    char buffer[32];
    // Independent of the locale, so the decimal sign is a point: 0.875 gives "0.875" and 1 gives
    // "1". NaN and infinity would come out as words that JSON lacks; wordConfidence rules them out
    // beforehand.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(confidence),
                      std::chars_format::general, 6);
    if (result.ec != std::errc{}) {
        throw std::runtime_error("confidence_format");
    }
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buffer, result.ptr);
}

std::string writeRowsDocument(const std::vector<ReportTextRow>& rows) {
    std::string out = R"({"version":1,"rows":[)";
    bool first = true;
    for (const ReportTextRow& row : rows) {
        if (!first) {
            out += ',';
        }
        first = false;
        out += R"({"text":)";
        out += jsonQuote(row.text);
        out += R"(,"page":)";
        out += std::to_string(row.page);
        out += R"(,"confidence":)";
        out += formatConfidence(row.confidence);
        out += '}';
    }
    out += "]}";
    return out;
}

} // namespace tessaly::scanner

// libFuzzer target: one run of the report reader per input, in process, with the checks the
// client relies on. SCANNER_FUZZ_ENGINE=tesseract uses the real engine (run in a folder with
// tessdata); otherwise a synthetic engine reports words made from the page's pixels, so that
// fuzzing stays fast and still drives the grouping, caps and output.
#include "scanner/limits.h"
#include "scanner/scanner_run.h"
#include "scanner/tesseract_engine.h"
#include "tools/scanner_fuzz/fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

namespace {

using namespace tessaly::scanner;

// Turns each fuzz input into one in-process run and aborts when a rule on the result is broken.
// The entry point decodes the bytes into arguments and standard input, hands the latter over
// through StringInput, and gives runScanner a factory for either PixelWords or a borrowed shared
// engine. The exit code and the collected output are then checked, with checkDocument reserved for
// runs that return 0. The input and output belong to a single run; the engine choice and the real
// engine are kept for the life of the process.
class StringInput final : public InputStream {
public:
    explicit StringInput(const std::string& data) : data_(data) {}
    // Returns 0 once everything has been handed out. position_ grows by at most what is left, so
    // the subtraction cannot wrap below zero.
    std::size_t read(std::uint8_t* buffer, std::size_t size) override {
        const std::size_t n = std::min(size, data_.size() - position_);
        std::memcpy(buffer, data_.data() + position_, n);
        position_ += n;
        return n;
    }

private:
    // Only a reference is held, so the string must outlive this object; the entry point keeps its
    // invocation alive for the whole run.
    const std::string& data_;
    std::size_t position_ = 0;
};

// Words from the pixels: texts of arbitrary characters (quotes, controls, non-ASCII), boxes and
// confidences anywhere, a few thousand words at most.
class PixelWords final : public OcrEngine {
public:
    // Depends on nothing but the pixels and the size, so a saved input replays identically.
    void recognize(const std::uint8_t* rgba, int width, int height,
                   const std::function<void(const EngineWord&)>& onWord) override {
        static const char* const kPieces[] = {"a",
                                              "\"",
                                              "\\",
                                              "\t",
                                              "\n",
                                              "\x01",
                                              "\xc3\xab",
                                              "\xe2\x82\xac",
                                              "\xf0\x9f\x93\x9a",
                                              "Mathematics",
                                              "78%",
                                              "\x7f",
                                              "/",
                                              "}"};
        const std::size_t pixels = std::size_t(width) * height;
        std::uint64_t state = 1469598103934665603ull;
        // One word per 512 pixels, so a 64 x 64 page gives 8. A page under 512 pixels gives none,
        // which also means the modulo by pixels below never sees zero.
        const std::size_t words = std::min<std::size_t>(pixels / 512, 3000);
        for (std::size_t i = 0; i < words; ++i) {
            // The multiplication scatters the samples over the page, the modulo keeps them inside
            // it, and 4 is the number of bytes per pixel.
            const std::uint8_t* p = rgba + ((i * 2654435761u) % pixels) * 4;
            // The state carries over from word to word, so a changed sample also alters the words
            // after it. Alpha is not mixed in.
            state = (state ^ p[0] ^ (p[1] << 8) ^ (std::uint64_t(p[2]) << 16)) * 1099511628211ull;
            std::string text;
            // One to five pieces, each chosen from the same state shifted by four more bits.
            for (int k = 0; k < 1 + int(state % 5); ++k) {
                text += kPieces[(state >> (8 + k * 4)) % std::size(kPieces)];
            }
            EngineWord word;
            word.text = (state % 17 == 0) ? "" : text.c_str();
            word.hasBox = state % 13 != 0;
            word.left = int((state >> 20) % width);
            word.top = int((state >> 32) % height);
            word.right = word.left + int(state % 40);
            // Boxes are deliberately irregular: the right edge may equal the left or pass the
            // page's width, and the bottom lies between 2 above the top and 37 below it.
            word.bottom = word.top + int((state >> 8) % 40) - 2;
            // Mostly whole values from -20 to 119, with NaN when the state divides by 29.
            word.confidence =
                (state % 29 == 0) ? std::nanf("") : float(int((state >> 40) % 140) - 20);
            onWord(word);
        }
    }
};

// The abort is what makes libFuzzer treat the input as a crash and keep it.
[[noreturn]] void fail(const char* why, int code, const std::string& out) {
    std::fprintf(stderr, "scanner fuzz: %s (exit %d, %zu output bytes)\n", why, code, out.size());
    std::abort();
}

void checkDocument(const std::string& out) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(out); // strict: no NaN, valid UTF-8, nothing trailing
    } catch (const std::exception&) {
        fail("output is not strict JSON", 0, out);
    }
    // The size test comes first, and a missing "rows" then reads as null through the non-const
    // document, which fails is_array.
    if (!doc.is_object() || doc.size() != 2 || doc.value("version", 0) != 1 ||
        !doc["rows"].is_array()) {
        fail("output is not a rows document", 0, out);
    }
    if (doc["rows"].size() > kMaxRowsPerDocument || out.size() > 2097152) {
        fail("output over the client's limits", 0, out);
    }
    for (const auto& row : doc["rows"]) {
        // Each type is tested before its value is fetched, because get throws on the wrong type.
        // Text length is counted in bytes, and an empty rows array passes.
        if (!row["text"].is_string() || row["text"].get<std::string>().empty() ||
            row["text"].get<std::string>().size() > kMaxTextBytes ||
            !row["page"].is_number_integer() || row["page"].get<int>() < 1 ||
            row["page"].get<int>() > kMaxPdfPages || !row["confidence"].is_number() ||
            row["confidence"].get<double>() < 0.0 || row["confidence"].get<double>() > 1.0) {
            fail("row out of range", 0, out);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Read once, on the first input; later changes to the environment have no effect.
    static const bool realEngine = [] {
        const char* engine = std::getenv("SCANNER_FUZZ_ENGINE");
        return engine != nullptr && std::strcmp(engine, "tesseract") == 0;
    }();
    const auto invocation = fuzz::invocationOf(data, size);
    StringInput input(invocation.input);
    std::string out;
    const int code =
        runScanner(invocation.arguments, input, out, [&]() -> std::unique_ptr<OcrEngine> {
            if (!realEngine) {
                return std::make_unique<PixelWords>();
            }
            // Loading the languages takes longer than most inputs: one engine serves every run.
            static const std::unique_ptr<OcrEngine> shared = makeTesseractEngine();
            // The static is initialised only once, so a failed load stays null for every later
            // run.
            if (!shared) {
                return nullptr;
            }
            // The caller receives a unique_ptr and may destroy its engine after the run. This thin
            // wrapper is what gets destroyed, while the shared engine lives on.
            struct Borrowed final : OcrEngine {
                void recognize(const std::uint8_t* rgba, int width, int height,
                               const std::function<void(const EngineWord&)>& onWord) override {
                    shared->recognize(rgba, width, height, onWord);
                }
            };
            return std::make_unique<Borrowed>();
        });
    if (code != 0 && code != 2 && code != 3 && code != 4 && code != 5) {
        fail("unexpected exit code", code, out);
    }
    // Any failure must leave the output empty, so that partial rows are never taken for a result.
    if (code != 0 && !out.empty()) {
        fail("output on failure", code, out);
    }
    if (code == 0) {
        checkDocument(out);
    }
    return 0;
}

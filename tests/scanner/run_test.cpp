/*
 * Drives the whole scan from framed input bytes to exit code and output text, with a fake engine
 * in place of real recognition. The helper run() wraps the input in a StringInput, hands
 * runScanner a factory for the engine and returns code and output together. The fake is loaded
 * with words per page before the run; afterwards its recorded image sizes show which pages reached
 * it. One test calls runScanner directly because it needs the stream position afterwards.
 */
#include "scanner/limits.h"
#include "scanner/scanner_run.h"
#include "tests/scanner/fixtures.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace tessaly::scanner {
namespace {

using test::FakeEngine;
using test::PdfPageSpec;

class StringInput final : public InputStream {
public:
    explicit StringInput(std::string data) : data_(std::move(data)) {}
    std::size_t read(std::uint8_t* buffer, std::size_t size) override {
        // position_ cannot pass the end, so the subtraction does not wrap; once the data is used
        // up n is 0 and the call returns 0.
        const std::size_t n = std::min(size, data_.size() - position_);
        std::memcpy(buffer, data_.data() + position_, n);
        position_ += n;
        return n;
    }
    std::size_t position() const { return position_; }

private:
    std::string data_;
    std::size_t position_ = 0;
};

struct Outcome {
    int code;
    std::string output;
};

// The caller owns engine and must keep it alive for the whole call. With engineLoads false the
// factory yields null, and engine is not touched.
Outcome run(const std::string& mime, const std::string& input, FakeEngine* engine,
            bool engineLoads = true) {
    StringInput in(input);
    // Starts non-empty so that an empty result after a failure proves the run cleared it.
    std::string out = "stale";
    // The return type is spelled out because nullptr and unique_ptr<Forward> would not deduce to
    // one type.
    const int code = runScanner({mime}, in, out, [&]() -> std::unique_ptr<OcrEngine> {
        if (!engineLoads) {
            return nullptr;
        }
        // The run owns its engine; the test keeps looking at the fake through a forwarder.
        struct Forward final : OcrEngine {
            FakeEngine* target;
            explicit Forward(FakeEngine* t) : target(t) {}
            void recognize(const std::uint8_t* rgba, int w, int h,
                           const std::function<void(const EngineWord&)>& onWord) override {
                target->recognize(rgba, w, h, onWord);
            }
        };
        return std::make_unique<Forward>(engine);
    });
    return {code, out};
}

std::vector<PdfPageSpec> blankPages(int count) {
    return std::vector<PdfPageSpec>(static_cast<std::size_t>(count));
}

// Confidence is given on a scale of 0 to 100: the default 90 appears as 0.9 in the written rows.
FakeEngine::Word line(std::string text, int y, float confidence = 90) {
    return {std::move(text), 100, y, 300, y + 30, confidence};
}

TEST(ScannerRun, EveryPageOfAPdfIsRecognisedInOrder) {
    FakeEngine engine;
    for (int page = 1; page <= kMaxPdfPages; ++page) {
        engine.pages.push_back({line("page " + std::to_string(page), 100)});
    }
    const auto outcome =
        run("application/pdf", test::frame(test::plainPdf(blankPages(kMaxPdfPages))), &engine);
    ASSERT_EQ(outcome.code, 0);
    std::string expected = R"({"version":1,"rows":[)";
    for (int page = 1; page <= kMaxPdfPages; ++page) {
        expected += (page > 1 ? "," : "") + std::string(R"({"text":"page )") +
                    std::to_string(page) + R"(","page":)" + std::to_string(page) +
                    R"(,"confidence":0.9})";
    }
    EXPECT_EQ(outcome.output, expected + "]}");
    // Letter proportions at a height of 2400 give a width of 2400 * 8.5 / 11 = 1854.5, cut to
    // 1854.
    const std::vector<std::pair<int, int>> letterPages(kMaxPdfPages, {1854, 2400});
    EXPECT_EQ(engine.sizes, letterPages);
}

TEST(ScannerRun, FailuresWriteNothing) {
    // Page 3 of 5 holds one word more than a page may: nothing of pages 1 and 2 is written.
    FakeEngine tooMany;
    tooMany.pages = {{line("one", 100)}, {line("two", 100)}, {}};
    for (std::size_t i = 0; i <= kMaxWordsPerPage; ++i) {
        tooMany.pages[2].push_back(line("w", 100));
    }
    const auto middle =
        run("application/pdf", test::frame(test::plainPdf(blankPages(5))), &tooMany);
    EXPECT_EQ(middle.code, kExitFailed);
    EXPECT_EQ(middle.output, "");
    // The engine was handed page 3, whose words broke the cap, but never pages 4 and 5.
    EXPECT_EQ(tooMany.sizes.size(), 3u);

    FakeEngine failing;
    failing.failRecognition = true;
    EXPECT_EQ(run("image/png",
                  test::frame(test::writePng(
                      test::pngSpec(8, 8, 0),
                      [](std::uint32_t, std::uint8_t* r) { std::memset(r, 255, 8); })),
                  &failing)
                  .code,
              kExitFailed);

    // The page count is checked before any page is drawn; the engine's set-up before the PDF.
    FakeEngine unused;
    EXPECT_EQ(run("application/pdf", test::frame(test::plainPdf(blankPages(13))), &unused).code,
              kExitPageCount);
    // Both failures are present in this call, so the code returned tells which check comes first.
    EXPECT_EQ(
        run("application/pdf", test::frame(test::plainPdf(blankPages(13))), &unused, false).code,
        kExitEngineSetup);
    EXPECT_TRUE(unused.sizes.empty());
}

TEST(ScannerRun, NothingAfterTheDocumentIsRead) {
    const std::string png = test::writePng(
        test::pngSpec(8, 8, 0), [](std::uint32_t, std::uint8_t* r) { std::memset(r, 255, 8); });
    StringInput in(test::frame(png) + "trailing bytes");
    std::string out;
    FakeEngine engine;
    EXPECT_EQ(runScanner({"image/png"}, in, out, [&] { return std::make_unique<FakeEngine>(); }),
              0);
    // The frame adds four bytes to the PNG; reading even one trailing byte would raise the
    // position.
    EXPECT_EQ(in.position(), png.size() + 4);
    EXPECT_EQ(out, R"({"version":1,"rows":[]})");
}

} // namespace
} // namespace tessaly::scanner

#pragma once

#include "scanner/ocr_engine.h"
#include "tests/scanner/codec_fixtures.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

namespace tessaly::scanner::test {

// --- Report documents drawn with Qt: one list of lines per page.
QByteArray reportPdf(const std::vector<QStringList>& pages);
QImage reportImage(const QStringList& lines, QSize size = {1240, 1754});
QByteArray encodeImage(const QImage& image, const char* format, int quality = -1);

// --- An engine with scripted words, one list per page call.
class FakeEngine : public OcrEngine {
public:
    struct Word {
        std::string text;
        int left = 0, top = 0, right = 0, bottom = 0;
        float confidence = 90.0f;
        bool hasBox = true;
    };
    std::vector<std::vector<Word>> pages;
    std::vector<std::pair<int, int>> sizes; // width, height of each page given
    std::vector<std::vector<std::uint8_t>> images;
    bool keepImages = false;
    bool failRecognition = false;

    void recognize(const std::uint8_t* rgba, int width, int height,
                   const std::function<void(const EngineWord&)>& onWord) override;
};

// Inserts an EXIF orientation block right after a JPEG's start marker.
QByteArray withExifOrientation(const QByteArray& jpeg, int orientation);

} // namespace tessaly::scanner::test

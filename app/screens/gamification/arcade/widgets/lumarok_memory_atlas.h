#pragma once

#include "app/core/errors.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QRect>
#include <QString>
#include <memory>

namespace tessaly::arcade {

// A picture or the icon font of the memory atlas is missing or does not decode; the text names
// the file, for the log.
class MemoryAtlasError : public TessalyException {
public:
    explicit MemoryAtlasError(QString detail)
        : TessalyException(std::move(detail), NotForUsers{}) {}
};

// The 32 picture faces of the memory game drawn into one image of 8 × 4 cells of 128 pixels:
// the four crew portraits, a comet and 27 icon glyphs, each on a soft halo of its cell's tint.
// One atlas maker serves the run, so its icon font is loaded once however many atlases it
// builds. GUI thread only.
class LumarokMemoryAtlas {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 512;
    static constexpr int kCell = 128;
    static constexpr int kCells = 32;
    static constexpr int kPortraitInset = 5;
    static constexpr int kCometCell = 9;
    static inline const QString kFontAsset =
        QStringLiteral("assets/fonts/MaterialIcons-Regular.otf");

    // `bundleFolder` holds "assets/".
    explicit LumarokMemoryAtlas(QString bundleFolder);
    ~LumarokMemoryAtlas();

    // The atlas; a missing or unreadable portrait, or an icon font that does not load, fails the
    // task with that error and keeps nothing of the partial atlas.
    QCoro::Task<QImage> build();

    // Times the icon font was read from its file.
    int fontLoads() const;

    static QRect cellRect(int cell);
    static QColor tint(int cell);
    // The glyph name of a glyph cell, else empty (portraits and the comet).
    static QString glyphName(int cell);
    // The glyphs the shipped font lacks are drawn by our own painter; true for those.
    bool drawnByHand(int cell) const;

    struct State;

private:
    void ensureFont();

    std::shared_ptr<State> state_;
};

} // namespace tessaly::arcade

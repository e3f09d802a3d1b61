#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tessaly::arcade {

// The cognitive games' pattern tracks: "cg2:" followed by 1, 4 or 9 cells separated by ";",
// each four comma-separated integers (shape below 6, filled below 2, corner below 4, bars below
// 3), laid out row by row in a square grid.
struct CognitivePattern {
    // The cells, or none (blanks and a sign around a value are read).
    static std::optional<QList<QList<int>>> parse(const QString& track);
    static bool supports(const QString& track) { return parse(track).has_value(); }
    // The cells in words, "1: filled circle, bottom right, 1 bars; 2: ..."; Afrikaans only for
    // exactly "af". A text that is no track comes back as it is.
    static QString describe(const QString& track, const QString& language);
};

} // namespace tessaly::arcade

/*
 * Reads a pattern track into cells of four small integers and puts such cells into words. Parsing
 * is all or nothing: one bad cell refuses the whole track. describe relies on that, using the
 * parsed numbers directly as indexes into its word tables.
 */
#include "app/features/gamification/arcade/cognitive_pattern.h"

#include <QStringList>

namespace tessaly::arcade {

std::optional<QList<QList<int>>> CognitivePattern::parse(const QString& track) {
    // Exclusive upper limits by position: shape, filled, corner, bars. The first and third must
    // match the lengths of the word tables in describe, or an accepted value would index past
    // their end.
    static constexpr int kBounds[4] = {6, 2, 4, 3};
    if (!track.startsWith(QLatin1String("cg2:")))
        return std::nullopt;
    // Empty pieces are kept by the split, so a trailing ";" counts as one more cell:
    // "cg2:0,1,2,1;" has two and is refused.
    const QStringList cells = track.mid(4).split(QLatin1Char(';'));
    if (cells.size() != 1 && cells.size() != 4 && cells.size() != 9)
        return std::nullopt;
    QList<QList<int>> out;
    for (const QString& cell : cells) {
        const QStringList values = cell.split(QLatin1Char(','));
        if (values.size() != 4)
            return std::nullopt;
        QList<int> parsed;
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            const int v = values[i].trimmed().toInt(&ok);
            if (!ok || v < 0 || v >= kBounds[i])
                return std::nullopt;
            parsed.append(v);
        }
        out.append(parsed);
    }
    return out;
}

// For example, "cg2:5,0,3,2" with "af" gives "1: omlyn ster, onder links, 2 strepe". Cells are
// numbered from 1 in track order.
QString CognitivePattern::describe(const QString& track, const QString& language) {
    const auto cells = parse(track);
    if (!cells)
        return track;
    const bool af = language == QLatin1String("af");
    // Row 0 is English and row 1 Afrikaans, with the same order of entries in both.
    static const char* const kShapes[2][6] = {
        {"circle", "triangle", "square", "diamond", "hexagon", "star"},
        {"sirkel", "driehoek", "vierkant", "diamant", "seshoek", "ster"}};
    static const char* const kCorners[2][4] = {
        {"top left", "top right", "bottom right", "bottom left"},
        {"bo links", "bo regs", "onder regs", "onder links"}};
    const int l = af ? 1 : 0;
    QStringList parts;
    for (qsizetype i = 0; i < cells->size(); ++i) {
        const QList<int>& c = (*cells)[i];
        const QString fill = af ? (c[1] ? QStringLiteral("gevul") : QStringLiteral("omlyn"))
                                : (c[1] ? QStringLiteral("filled") : QStringLiteral("outline"));
        parts.append(QString::number(i + 1) + QStringLiteral(": ") + fill + QLatin1Char(' ') +
                     QLatin1String(kShapes[l][c[0]]) + QStringLiteral(", ") +
                     QLatin1String(kCorners[l][c[2]]) + QStringLiteral(", ") +
                     QString::number(c[3]) + QLatin1Char(' ') +
                     (af ? QStringLiteral("strepe") : QStringLiteral("bars")));
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace tessaly::arcade

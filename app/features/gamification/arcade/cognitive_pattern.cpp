#include "app/features/gamification/arcade/cognitive_pattern.h"

#include <QStringList>

namespace tessaly::arcade {

int CognitiveChallenge::stepFor(int track, int level) {
    if (track < 1 || track > 5 || level < 1 || level > 5)
        throw ArcadeArgumentError(QStringLiteral("Invalid cognitive track"));
    return (track - 1) * 5 + level;
}

std::optional<QList<QList<int>>> CognitivePattern::parse(const QString& track) {
    static constexpr int kBounds[4] = {6, 2, 4, 3};
    if (!track.startsWith(QLatin1String("cg2:")))
        return std::nullopt;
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

} // namespace tessaly::arcade

#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::arcade {

// The crew members who lead the expeditions.
enum class LumarokCrew { vessa, duvorur, pip, reze };

QString lumarokCrewName(LumarokCrew crew);
// "assets/images/lumarok/" + the member's value name + ".png".
QString lumarokCrewAsset(LumarokCrew crew);

// One arcade game's world: its names, crew member, colour and an objective per level band.
struct LumarokExpedition {
    QString id;
    QString worldEnglish;
    QString worldAfrikaans;
    LumarokCrew crew = LumarokCrew::vessa;
    quint32 color = 0xFFFFFFFF; // ARGB
    QStringList objectivesEnglish;
    QStringList objectivesAfrikaans;
    QList<int> levels; // ascending thresholds, the first is 1

    // The built-in table, in its fixed order.
    static const QList<LumarokExpedition>& all();
    // None for an id outside the table.
    static std::optional<LumarokExpedition> find(const QString& gameId);

    QColor qcolor() const { return QColor::fromRgba(color); }
    // Only exactly "af" picks Afrikaans.
    QString worldName(const QString& language) const;
    int indexFor(int level) const;
    QString objective(int level, const QString& language) const;
};

} // namespace tessaly::arcade

/*
 * Converts arcade tabs to their names and back, with arcadeTabName as the single source of the
 * spellings.
 */
#include "app/features/gamification/arcade/factory/arcade_tab.h"

namespace tessaly::arcade {

QString arcadeTabName(ArcadeTab tab) {
    switch (tab) {
    case ArcadeTab::games:
        return QStringLiteral("games");
    case ArcadeTab::stats:
        return QStringLiteral("stats");
    case ArcadeTab::store:
        return QStringLiteral("store");
    }
    return QStringLiteral("games");
}

QString arcadeTabText(ArcadeTab tab) {
    return QStringLiteral("ArcadeTab.") + arcadeTabName(tab);
}

// The match is exact and case-sensitive, so "Store" and the longer "ArcadeTab.store" both give
// none.
std::optional<ArcadeTab> arcadeTabByName(const QString& name) {
    for (ArcadeTab tab : {ArcadeTab::games, ArcadeTab::stats, ArcadeTab::store})
        if (arcadeTabName(tab) == name)
            return tab;
    return std::nullopt;
}

} // namespace tessaly::arcade

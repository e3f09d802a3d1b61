#pragma once

#include <QString>
#include <optional>

namespace tessaly::arcade {

// The tab the arcade opens in, named by the route argument "arcadeTab".
enum class ArcadeTab { games, stats, store };
// "games", "stats", "store".
QString arcadeTabName(ArcadeTab tab);
// "ArcadeTab.store".
QString arcadeTabText(ArcadeTab tab);
std::optional<ArcadeTab> arcadeTabByName(const QString& name);

} // namespace tessaly::arcade

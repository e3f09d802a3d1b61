#pragma once

#include "app/features/gamification/lumarok/source_achievements.h"

#include <QFrame>
#include <QString>

namespace tessaly::arcade {
class StoreAssetCache;
}

namespace tessaly::gamification {

// The learner's source achievements under the journey map: the XP by source, one chip per game
// of the table and one card per achievement. It has no controls.
class LumarokSourceCollection : public QFrame {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 210;
    // cached: what is shown is the copy stored on the device, not yet replaced by a reply.
    LumarokSourceCollection(const SourceAchievements& achievements, bool cached,
                            arcade::StoreAssetCache* artwork, QWidget* parent = nullptr);

    static QString xpLine(const SourceAchievements& achievements);
    static QString chipText(const SourceAchievements& achievements, const QString& gameId);
    // "Earned · yours to keep", or the eligible and required XP.
    static QString footer(const SourceAchievement& achievement);
    static double progress(const SourceAchievement& achievement);
};

} // namespace tessaly::gamification

#pragma once

#include "app/features/gamification/lumarok/lumarok_progress.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;

namespace tessaly::arcade {
class StoreAssetCache;
}

namespace tessaly::gamification {

namespace lumarok_look {
class GrowingBar;
}

// The height of the card strip: 238 logical pixels, plus 100 times the amount by which the text
// scale factor exceeds 1.
int lumarokStripHeight(double textScale);

// One discovery of the journey map: art on its glow, title, description, progress and footer.
class LumarokJourneyCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 180;
    LumarokJourneyCard(const LumarokRule& rule, qint64 totalXp, bool discovered,
                       arcade::StoreAssetCache* artwork, std::function<void(QString)> openWorld,
                       QWidget* parent = nullptr);
    bool discovered() const { return discovered_; }
    double progress() const;
    QString footer() const;
    const lumarok_look::GrowingBar* bar() const { return bar_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    LumarokRule rule_;
    bool discovered_;
    std::function<void(QString)> openWorld_;
    lumarok_look::GrowingBar* bar_ = nullptr;
    QLabel* footer_ = nullptr;
};

// The learner's discoveries laid out along the XP: a header with the total, the distance to the
// next discovery, and a scrolling strip of one card per journey rule.
class LumarokJourneyMap : public QFrame {
    Q_OBJECT
public:
    LumarokJourneyMap(LumarokProgress progress, arcade::StoreAssetCache* artwork,
                      std::function<void(QString worldId)> openWorld, QWidget* parent = nullptr);

    // The first journey rule not unlocked whose XP lies above the total.
    static std::optional<LumarokRule> nextDiscovery(const LumarokProgress& progress);
    static QString nextLine(const LumarokProgress& progress);
    // Unlocked, or at 0 XP.
    static bool isDiscovered(const LumarokRule& rule, const QSet<QString>& unlocked);

    QList<LumarokJourneyCard*> cards() const { return cards_; }
    QWidget* strip() const;

private:
    QList<LumarokJourneyCard*> cards_;
    QScrollArea* scroll_ = nullptr;
};

} // namespace tessaly::gamification

#pragma once

#include "app/core/owned_task.h"
#include "app/features/gamification/lumarok/lumarok_progress.h"
#include "app/features/gamification/lumarok/source_achievements.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace tessaly {
class Preferences;
}
namespace tessaly::arcade {
class ArcadeCloudService;
class StoreAssetCache;
} // namespace tessaly::arcade
namespace tessaly::support {
class ModalLayer;
}

namespace tessaly::gamification {

class RewardAccountStore;
class LumarokJourneyMap;
class LumarokSourceCollection;

// What the journey reads and writes through. The artwork cache may be absent (store artwork then
// shows its fallback icon).
struct LumarokJourneyServices {
    arcade::ArcadeCloudService* cloud = nullptr;
    RewardAccountStore* accounts = nullptr;
    Preferences* preferences = nullptr;
    arcade::StoreAssetCache* artwork = nullptr;
};

// The panel of a learner's Lumarok discoveries and source achievements. It shows the cached
// account and rules at once, then syncs the rules (reporting the discoveries seen here) and the
// source achievements, and offers what is new: the reveal for pending discoveries, else a small
// dialog for newly earned achievements, at most once per configuration.
class LumarokJourney : public QWidget {
    Q_OBJECT
public:
    static inline const QString kSourceTitle = QStringLiteral("A COSMIC DISCOVERY!");
    static inline const QString kKeepExploring = QStringLiteral("Keep exploring");
    static constexpr int kMaxReport = 100;

    // The cloud service, the account store and the preferences are required.
    LumarokJourney(LumarokJourneyServices services, QString playerId,
                   std::function<void(QString worldId)> openWorld, int presentationEpoch = 0,
                   QWidget* parent = nullptr);
    ~LumarokJourney() override;

    // The host's configuration: a new player resets the view and refreshes; a new epoch offers
    // pending discoveries again.
    void setConfiguration(QString playerId, int presentationEpoch);

    const LumarokProgress& progress() const { return progress_; }
    bool hasPolicy() const { return hasPolicy_; }
    bool refreshing() const { return refreshing_; }
    bool presenting() const { return presenting_; }
    bool presented() const { return presented_; }
    int refreshes() const { return refreshes_; }
    const std::optional<SourceAchievements>& sourceAchievements() const { return source_; }
    bool showingCached() const { return showingCached_; }
    QSet<QString> deviceSeen() const { return deviceSeen_; }
    QSet<QString> sourceSeen() const { return sourceSeen_; }
    support::ModalLayer* sourceDialog() const;
    LumarokJourneyMap* map() const { return map_; }
    LumarokSourceCollection* collection() const { return collection_; }

    // The ids a rule sync reports: unlocks not seen on the service but seen here, in unlock
    // order, at most 100.
    static QStringList seenReport(const QList<LumarokUnlock>& unlocks, const QSet<QString>& seen);
    static QStringList sourceReport(const std::optional<SourceAchievements>& shown,
                                    const QSet<QString>& seen);
    // Unlocked, not seen on the service nor here.
    static QList<SourceAchievement> newAchievements(const std::optional<SourceAchievements>& shown,
                                                    const QSet<QString>& seen);

    // Starts a refresh (or marks one to follow the running one).
    void refresh();

signals:
    // After every refresh that ran to its end, and after each presentation closed.
    void settled();

private:
    async::OwnedTask runRefresh();
    void endRefresh();
    void queuePresentation();
    void present();
    async::OwnedTask presentReveal(QList<QList<LumarokRule>> groups);
    async::OwnedTask presentSource();
    void closeSourceReveal();
    void scopeChanged();
    void rebuild();
    bool isTopMost() const;
    void setProgress(LumarokProgress progress);

    LumarokJourneyServices services_;
    QString playerId_;
    std::function<void(QString)> openWorld_;
    int epoch_;

    LumarokProgress progress_;
    QSet<QString> deviceSeen_;
    std::optional<QString> seenKey_;
    QSet<QString> sourceSeen_;
    std::optional<QString> sourceKey_;
    std::optional<SourceAchievements> source_;
    bool showingCached_ = true;
    QPointer<support::ModalLayer> sourceDialog_;
    bool refreshing_ = false;
    bool refreshAgain_ = false;
    bool presenting_ = false;
    bool presented_ = false;
    bool hasPolicy_ = false;
    int generation_ = 0;
    int refreshes_ = 0;

    QVBoxLayout* column_ = nullptr;
    LumarokJourneyMap* map_ = nullptr;
    LumarokSourceCollection* collection_ = nullptr;
    QMetaObject::Connection revisionWatch_;
    QMetaObject::Connection progressWatch_;
};

} // namespace tessaly::gamification

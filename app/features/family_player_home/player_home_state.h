#pragma once

#include "app/core/json.h"
#include "app/features/family_core/child_learning_intent.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_player_home/player_home.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}

namespace tessaly::family {

class PlayerRepository;

struct PlayerHomeOptions {
    // Opened once, after the first load that yields a home.
    std::optional<ChildLearningIntent> intent;
    // The player client's options (its base path is always "/player").
    FamilyRepositoryOptions repository;
    // The home's cache key; none: playerCacheKey.
    std::function<QCoro::Task<std::optional<QString>>()> cacheKey;
    // Where the cached home lives; required.
    std::shared_ptr<Preferences> preferences;
    // The outbox state of a home lesson ("submitted", "pending" or none) and the drain that
    // sends it; none for both: the process-wide NodeSyncService, whose home-lesson counter
    // then also triggers a refresh.
    std::function<QCoro::Task<std::optional<QString>>(QString)> submission;
    std::function<QCoro::Task<void>(int)> drain;
    // Whether the application is in front; none: Qt's application state is active.
    std::function<bool()> resumed;
    // Whether Kid Mode is locked on this phone, read once at start; none: SharedPhoneVault.
    std::function<QCoro::Task<bool>()> kidModeLocked;
};

// The state of the Kid Mode home without its pages: the child's home document (the cached copy
// first, then the player service), kept fresh, with the outbox state of its home lesson laid
// over it. Only the newest load applies anything; a change of the signed-in scope ends it for
// good (disconnected), and a new controller is needed to go on.
class PlayerHomeController : public QObject {
    Q_OBJECT
public:
    explicit PlayerHomeController(PlayerHomeOptions options, QObject* parent = nullptr);
    ~PlayerHomeController() override;

    // Begins listening and runs the first load, which shows the cached copy.
    void start();

    // Reads the home; never fails. With showCached the cached copy is shown, marked offline,
    // while the service is asked.
    QCoro::Task<void> load(bool showCached = true);
    // A background load without the cached copy, only while idle, in front and on top.
    void refreshLesson();
    // Pushes a queued home-lesson completion out and reloads once it was sent.
    QCoro::Task<void> retryPendingSubmission();

    // The home shown, none until one is read.
    const std::optional<PlayerHome>& home() const { return homeRecord_; }
    bool loading() const { return loading_; }
    bool offline() const { return offline_; }
    bool disconnected() const { return disconnected_; }
    bool busy() const { return busy_; }
    bool refreshing() const { return refreshing_; }
    // Kid Mode is locked on this phone (a parent's phone handed to the child).
    bool kidModeLocked() const { return kidModeLocked_; }
    // Bumped at the end of every load attempt.
    int homeRevision() const { return homeRevision_; }
    int generation() const { return generation_; }

    // Set by a lesson or arcade launch while it opens; refreshes wait meanwhile.
    void setBusy(bool busy);
    // Whether the home is the top page; background refreshes run only then.
    void setOnTop(bool onTop) { onTop_ = onTop; }
    // The home's player client, for the launches that talk to the player service; closed on a
    // scope change, after which its requests fail.
    PlayerRepository& repository() { return api(); }

    static constexpr int kRefreshMs = 30 * 1000;
    static constexpr int kDrainLimit = 20;
    static constexpr int kNoticeMs = 4000;

Q_SIGNALS:
    // Any state the pages draw from changed.
    void changed();
    void homeRevisionChanged(int revision);
    // The handed-over intent, due once; the launches open it.
    void intentDue(const tessaly::family::ChildLearningIntent& intent);
    // A short notice for the pages, shown for `ms` milliseconds.
    void noticeRequested(const QString& text, int ms);

private:
    static QCoro::Task<void> runLoad(QPointer<PlayerHomeController> self, bool showCached);
    static QCoro::Task<void> runRetry(QPointer<PlayerHomeController> self);
    static QCoro::Task<void> runRefresh(QPointer<PlayerHomeController> self);
    static QCoro::Task<void> readKidModeLock(QPointer<PlayerHomeController> self);
    static QCoro::Task<Json>
    withSubmission(std::function<QCoro::Task<std::optional<QString>>(QString)> submission,
                   Json home);
    QCoro::Task<std::optional<QString>> readCacheKey();
    QCoro::Task<void> drainOutbox();
    std::function<QCoro::Task<std::optional<QString>>(QString)> submissionSource();
    Preferences& preferences() const;
    PlayerRepository& api();
    void scopeChanged();
    void openIntent(int generation);
    bool sessionStable() const;
    bool resumed() const;
    void setHome(std::optional<Json> home);

    PlayerHomeOptions options_;
    std::unique_ptr<PlayerRepository> api_;
    std::optional<Json> home_;
    std::optional<PlayerHome> homeRecord_;
    QTimer refreshTimer_;
    int homeRevision_ = 0;
    int generation_ = 0;
    bool loading_ = true;
    bool offline_ = false;
    bool disconnected_ = false;
    bool busy_ = false;
    bool refreshing_ = false;
    bool retrying_ = false;
    bool intentOpened_ = false;
    bool onTop_ = false;
    bool kidModeLocked_ = false;
    bool started_ = false;
};

} // namespace tessaly::family

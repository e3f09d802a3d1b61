#pragma once

#include "app/features/gamification/reward_account_snapshot.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace tessaly::family {

namespace arcade_text {
inline const QString kOwnerRequired = QStringLiteral("A signed-in owner is required.");
inline const QString kOwnerChanged = QStringLiteral("The player owner changed.");
inline const QString kCouldNotConnect =
    QStringLiteral("Lumarok couldn’t connect yet. Your saved progress is safe. Try again.");
inline const QString kSessionChanged =
    QStringLiteral("Your session changed. Return and open Lumarok again.");
inline const QString kGettingReady = QStringLiteral("Getting Lumarok ready…");
inline const QString kCouldNotOpen = QStringLiteral("Could not open Arcade. Please try again.");
} // namespace arcade_text

// What the preparation reads and waits on; every member left empty is the process-wide one
// (RewardAccountStore, ArcadeCloudService, SessionScopeChanges, a real timer).
struct ChildArcadePreparationDeps {
    std::function<QCoro::Task<std::optional<QString>>()> currentScopeKey;
    std::function<QCoro::Task<std::optional<gamification::RewardAccountState>>(QString player,
                                                                               QString owner)>
        read;
    std::function<QCoro::Task<void>(QString player, QString owner)> markUpgradeRequired;
    // The account id, none when nothing was refreshed.
    std::function<QCoro::Task<std::optional<QString>>(QString player)> refresh;
    // The clock the refresh's wait runs on.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> delay;
    std::function<int()> revision;
    std::function<bool()> sessionStable;
};

// Makes sure a child's reward account is cached for the signed-in owner before the arcade is
// shown: a usable cached account shows it at once (the refresh runs on behind it); without one
// the refresh is waited for, at most kWait. The scope moving on (or the inputs changing) makes
// the run stale for good.
class ChildArcadePreparationRun : public QObject {
    Q_OBJECT
public:
    ChildArcadePreparationRun(QString playerId, int revision, ChildArcadePreparationDeps deps = {},
                              QObject* parent = nullptr);
    ~ChildArcadePreparationRun() override;

    // Listens to the scope and runs the first preparation.
    void start();
    // Also "Try again"; does nothing while one runs, once ready, or when not current.
    void prepare();
    // New inputs: a different player or revision ends the page's scope.
    void setInputs(const QString& playerId, int revision);
    void scopeChanged();

    bool ready() const { return ready_; }
    bool loading() const { return loading_; }
    bool stale() const { return stale_; }
    bool preparing() const { return preparing_; }
    const std::optional<QString>& error() const { return error_; }
    // The revision is the captured one, the session stable and the run not stale.
    bool current() const;
    // What the status line says: the session text, the failure, else the waiting text.
    QString statusText() const;
    const QString& playerId() const { return playerId_; }

    static constexpr std::chrono::milliseconds kWait{15000};

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<void> run(QPointer<ChildArcadePreparationRun> self, int generation);
    bool valid(int generation) const;

    QString playerId_;
    int revision_;
    ChildArcadePreparationDeps deps_;
    bool ready_ = false;
    bool loading_ = true;
    bool stale_ = false;
    bool preparing_ = false;
    std::optional<QString> error_;
    int generation_ = 0;
    bool started_ = false;
};

} // namespace tessaly::family

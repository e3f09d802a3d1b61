#pragma once

#include "app/core/async.h"
#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/core/serial_work.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal_services.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_snapshot.h"
#include "app/session/session_scope.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::arcade {

class ArcadeDocumentTable;

// The owner scope of a store is no longer the session's: the caller opens a new store.
class ArcadePlatformScopeChanged : public TessalyException {
public:
    ArcadePlatformScopeChanged()
        : TessalyException(
              QStringLiteral("Your account changed. Reopen the Arcade for this player.")) {}
};

// The home of every arcade journal of the run: one per process, built by the composition root
// and handed to whatever opens a journal. It holds what the journals share: the per-key queues
// of their writes, the installation id's one creation in flight, the announcements of queued
// learning, and the memory of rows already read strictly (a row read again with the same bytes
// is not parsed again). GUI thread only.
class ArcadeJournals : public QObject {
    Q_OBJECT
public:
    // ArcadeArgumentError "The Arcade journals need their links." when one is missing.
    explicit ArcadeJournals(ArcadeJournalLinks links, QObject* parent = nullptr);
    ~ArcadeJournals() override;

    // The installation's id for the guest's journal: 32 lower-case hexadecimal digits in
    // "arcade_platform_installation_v1", made from the secure generator on first use; callers
    // that come while it is made share it. A stored id of another form fails with
    // ArcadeFormatError "Invalid Arcade device identity.", a refused save with ArcadeStateError
    // "The Arcade device identity could not be saved.".
    QCoro::Task<QString> installationId();

    // ---- for the arcade's stores
    ArcadeDocumentTable& documents();
    QCoro::Task<std::optional<QString>> resolveScope() const;
    ArcadeTime now() const;

    enum class Queue { journal, development };
    // Runs the action after every earlier action of the key's queue; its failure reaches this
    // caller only, and the next action runs all the same.
    template <class T>
    QCoro::Task<T> serial(Queue queue, QString key, std::function<QCoro::Task<T>()> action);
    // Completes once the actions queued for the key before this call have finished.
    QCoro::Task<void> afterQueued(Queue queue, QString key);
    // The key's queue holds nothing (tests look at the map's clean-up).
    bool queueIdle(Queue queue, const QString& key) const;

    // The log line once per run and key.
    void logOnce(const QString& key, const QString& line);
    void announceLearning(const QString& playerSlug) { Q_EMIT learningChanged(playerSlug); }

    struct ParsedRows;
    ParsedRows& parsedRows();

Q_SIGNALS:
    // A write that queued learning observations for the player was stored.
    void learningChanged(QString playerSlug);

private:
    QHash<QString, std::shared_ptr<async::SerialWork>>& queues(Queue queue);
    const QHash<QString, std::shared_ptr<async::SerialWork>>& queues(Queue queue) const;
    void forget(Queue queue, const QString& key, const std::shared_ptr<async::SerialWork>& work);
    QCoro::Task<QString> makeInstallationId();

    ArcadeJournalLinks links_;
    std::unique_ptr<ArcadeDocumentTable> documents_;
    QHash<QString, std::shared_ptr<async::SerialWork>> journalQueues_;
    QHash<QString, std::shared_ptr<async::SerialWork>> developmentQueues_;
    async::SharedInFlight<QString> installation_;
    QSet<QString> logged_;
    std::unique_ptr<ParsedRows> parsed_;
};

// One player's journal under one owner scope: the sessions played, the check results, practice
// XP and its day counters, streaks, achievements, claimed challenges and the learning
// observations waiting for the family back-end, with named checkpoints beside it. Every
// operation reads what it needs afresh, writes all of its change or none of it, and checks
// before and after each wait that the owner scope is still the session's; after a scope change
// every operation fails with ArcadePlatformScopeChanged. Writes of one journal run one after
// another across all stores of the process. A cheap value; GUI thread only.
class ArcadePlatformStore {
public:
    static const QString kGuestSlug; // "arcade_guest"

    // A store for the player under the current sync scope; for the guest while nobody is
    // signed in, under "guest:" and the installation id. ArcadePlatformScopeChanged when there
    // is no scope and the player is not the guest.
    static QCoro::Task<ArcadePlatformStore> forPlayer(std::shared_ptr<ArcadeJournals> journals,
                                                      QString playerSlug);

    // ArcadeArgumentError "A scoped Arcade player is required." for an empty scope or slug, a
    // scope over 1000 characters or a slug over 200.
    ArcadePlatformStore(std::shared_ptr<ArcadeJournals> journals, QString playerSlug,
                        QString ownerScope);

    // "arcade_platform_v1_" and the SHA-256, in lower-case hexadecimal, of the compact JSON
    // array [owner scope, player slug].
    static QString journalKeyFor(const QString& ownerScope, const QString& playerSlug);

    const QString& playerSlug() const;
    const QString& ownerScope() const;
    const QString& journalKey() const;

    QCoro::Task<void> checkOwner() const;
    QCoro::Task<ArcadePlatformSnapshot> load() const;
    // Whether anything was ever written to the journal.
    QCoro::Task<bool> hasSavedProfile() const;
    QCoro::Task<ArcadePlatformSnapshot> saveProfile(ArcadeProfile profile) const;

    // Named checkpoints: JSON objects of at most 400,000 characters under the journal key,
    // "_factory_v1_" and an id of a lower-case letter and up to 79 lower-case letters, digits,
    // "_" or "-" (else ArcadeFormatError "Invalid practice ID"). Queued with the journal.
    QCoro::Task<std::optional<Json>> factoryCheckpoint(QString id) const;
    QCoro::Task<void> saveFactoryCheckpoint(QString id, Json object) const;
    using CheckpointUpdate = std::function<QCoro::Task<Json>(std::optional<Json>)>;
    // Stores what the update answers for the stored object (or none) and answers it as read
    // back from its stored text. A failing update leaves the checkpoint as it was.
    QCoro::Task<Json> updateFactoryCheckpoint(QString id, CheckpointUpdate update) const;

    // A finished practice round: stored once (a repeat of the same content answers the stored
    // journal), with its practice XP under the day's budgets, the streak, achievements, the
    // daily challenge and its learning observation.
    QCoro::Task<ArcadePlatformSnapshot> saveSession(ArcadeGameSession session) const;
    // A finished quick reading check, stored once with its observation.
    QCoro::Task<ArcadePlatformSnapshot> saveAssessment(QuickReadingCheckResult result) const;
    // A finished multi-module check, stored once with its observation.
    QCoro::Task<ArcadePlatformSnapshot> saveBatteryAssessment(ArcadeAssessmentResult result) const;

    // At most 20 waiting observations, oldest first, as copies.
    QCoro::Task<QList<Json>> pendingLearning() const;
    // Moves the sent observations the back-end accepted (by kind, ":" and id) from the queue to
    // the accepted fingerprints, when what waits is still exactly what was sent.
    QCoro::Task<void> acknowledgeLearning(QList<Json> sent, QSet<QString> accepted) const;

    struct State;

private:
    std::shared_ptr<const State> state_;
};

template <class T>
QCoro::Task<T> ArcadeJournals::serial(Queue queue, QString key,
                                      std::function<QCoro::Task<T>()> action) {
    std::shared_ptr<async::SerialWork>& slot = queues(queue)[key];
    if (!slot)
        slot = std::make_shared<async::SerialWork>();
    const std::shared_ptr<async::SerialWork> work = slot;
    auto running = work->run(std::move(action));
    // However the action ends, an idle queue leaves the map.
    struct Forget {
        ArcadeJournals* journals;
        Queue queue;
        QString key;
        std::shared_ptr<async::SerialWork> work;
        ~Forget() { journals->forget(queue, key, work); }
    } forget{this, queue, key, work};
    co_return co_await std::move(running);
}

} // namespace tessaly::arcade

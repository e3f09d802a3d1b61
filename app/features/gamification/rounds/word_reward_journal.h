#pragma once

#include "app/core/json.h"
#include "app/db_helper/table_module.h"
#include "app/features/gamification/rounds/issued_reward_session.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::gamification {

// The round journals in tessaly.db: word rounds, missions and Memory boards.
const db::TableModule& roundRewardTables();

// The device's journal of issued reward rounds: the issued session, the moves in play order,
// whether the evidence is complete and whether the service settled it (1), or refused it as
// expired or missing (-1). Rows are never deleted. Word rounds also keep start intents, so a
// repeated start of one selection reuses its session id.
class WordRewardJournal {
public:
    struct Kind {
        bool memory = false;
        bool missions = false;
    };
    explicit WordRewardJournal(db::DBHelper& database) : WordRewardJournal(database, Kind{}) {}
    WordRewardJournal(db::DBHelper& database, Kind kind);

    // "rewards_word_journal", "rewards_mission_journal" or "rewards_memory_journal_v1"
    // (memory wins over missions).
    const char* table() const { return table_; }

    // Stores a newly issued session, or confirms that the stored one is the same text;
    // "The issued round changed." otherwise.
    QCoro::Task<void> save(const QString& slug, const IssuedRewardSession& session);
    // Journals one move at its 0-based index; a move already there must be the same.
    QCoro::Task<void> append(const QString& slug, const IssuedRewardSession& session, int index,
                             const Json& move);
    // Journals the whole move list of a round replayed as a list (at most 4096 moves).
    QCoro::Task<void> snapshot(const QString& slug, const IssuedRewardSession& session,
                               const Json& moves, bool complete);
    // Sets "complete" or "settled"; any other field fails before the database is touched.
    QCoro::Task<void> mark(const QString& slug, const IssuedRewardSession& session,
                           const QString& field, int value);
    QCoro::Task<Json> moves(const QString& slug, const IssuedRewardSession& session);

    QCoro::Task<std::optional<QVariantMap>> row(QString owner, QString slug, QString sessionId);
    // Complete, unsettled rows of one learner and owner, oldest first.
    QCoro::Task<QList<QVariantMap>> pending(QString owner, QString slug);
    QCoro::Task<QStringList> pendingPlayers(QString owner);

    // The session id to use for a selection: the first one asked for it wins.
    QCoro::Task<QString> startIntent(QString owner, QString slug, Json selection,
                                     QString sessionId);
    // Forgets the start intent of a round; never creates the intents table.
    QCoro::Task<void> acknowledgeStart(QString owner, QString slug, QString sessionId);

    static inline const QString kChanged = QStringLiteral("The issued round changed.");
    static inline const QString kMissingSession = QStringLiteral("Missing reward session.");
    static inline const QString kCannotChange = QStringLiteral("Original evidence cannot change.");
    static inline const QString kOrder = QStringLiteral("Invalid evidence order.");
    static inline const QString kTooMuch = QStringLiteral("Too much evidence.");
    static inline const QString kMissingIssued = QStringLiteral("Missing issued session.");
    static inline const QString kCompleted = QStringLiteral("Completed evidence cannot change.");
    static inline const QString kField = QStringLiteral("Invalid journal field.");

private:
    struct Address {
        QString owner;
        QString slug;
        QString sessionId;
        QString sessionText;
        int maximumMoves = 0;
    };
    static Address address(const QString& slug, const IssuedRewardSession& session);

    QCoro::Task<void> ensure();
    QCoro::Task<void> saveAt(Address at);
    QCoro::Task<void> appendAt(Address at, int index, Json move);
    QCoro::Task<void> snapshotAt(Address at, Json moves, bool complete);
    QCoro::Task<void> markAt(Address at, QString field, int value);
    QCoro::Task<Json> movesAt(Address at);

    db::DBHelper& db_;
    const char* table_;
    bool missions_;
    bool ensured_ = false;
};

} // namespace tessaly::gamification

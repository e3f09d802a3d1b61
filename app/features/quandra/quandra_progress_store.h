#pragma once

#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::quandra {

// A word in play, as saved when the learner leaves.
struct QuandraCheckpoint {
    QString word;
    QStringList guesses;
    qint64 elapsedMs = 0;
    QString sessionId;
    int stageIndex = 0;
    QStringList stageWords;
    // Words of the stage won before this one.
    int stageSolved = 0;
    bool newRewards = false;
    std::optional<QString> rewardOwner;

    Json toJson() const;
    static std::optional<QuandraCheckpoint> fromJson(const Json& json);
};

// Where the word game keeps its checkpoint, its finished sessions, its XP and the order in which
// a word list's words come up.
class QuandraStore {
public:
    virtual ~QuandraStore() = default;
    virtual QCoro::Task<Json> read() = 0;
    // The new document from the stored one, in one write.
    virtual QCoro::Task<Json> update(std::function<Json(const Json&)> change) = 0;
};

// The learner's "hangman" game-progress row. Its "settings" (the chosen list and language) stay
// as they are; the game adds "checkpoint", "completed", "xp" and "deck".
class QuandraProgressStore : public QuandraStore {
public:
    QuandraProgressStore(db::DBHelper& database, QString slug);
    QCoro::Task<Json> read() override;
    QCoro::Task<Json> update(std::function<Json(const Json&)> change) override;

private:
    db::DBHelper& db_;
    QString slug_;
};

} // namespace tessaly::quandra

/*
 * Converts a word in play to and from JSON, and reads and updates the learner's progress document
 * under the fixed game name "hangman" for the slug given at construction. The store passes whole
 * documents through unchanged, so placing a checkpoint inside one is left to the change function
 * handed to update.
 */
#include "app/features/quandra/quandra_progress_store.h"

#include "app/db_helper/db_helper.h"

#include <algorithm>

namespace tessaly::quandra {

namespace {

Json array(const QStringList& list) {
    Json out = Json::array();
    for (const QString& s : list)
        out.push_back(json::toStd(s));
    return out;
}

} // namespace

Json QuandraCheckpoint::toJson() const {
    Json j{{"word", json::toStd(word)}, {"guesses", array(guesses)},
           {"elapsedMs", elapsedMs},    {"sessionId", json::toStd(sessionId)},
           {"stageIndex", stageIndex},  {"stageWords", array(stageWords)},
           {"newRewards", newRewards},  {"stageSolved", stageSolved}};
    // The key is left out when there is no owner, never written as null.
    if (rewardOwner)
        j["rewardOwner"] = json::toStd(*rewardOwner);
    return j;
}

// Word and session id are required: if either is missing, not a string or empty, there is no
// checkpoint at all. Numbers and the reward flag fall back to 0 and false instead.
std::optional<QuandraCheckpoint> QuandraCheckpoint::fromJson(const Json& json) {
    if (!json.is_object() || !json.contains("word") || !json["word"].is_string() ||
        !json.contains("sessionId") || !json["sessionId"].is_string())
        return std::nullopt;
    QuandraCheckpoint c;
    c.word = json::toQString(json["word"]);
    c.guesses = json::stringsOf(json.value("guesses", Json()));
    c.elapsedMs = json::readInt(json, {"elapsedMs"}).value_or(0);
    c.sessionId = json::toQString(json["sessionId"]);
    c.stageIndex = int(json::readInt(json, {"stageIndex"}).value_or(0));
    c.stageWords = json::stringsOf(json.value("stageWords", Json()));
    // Clamped as 64-bit before narrowing, so a stored 12 becomes 10 and -3 becomes 0.
    c.stageSolved =
        int(std::clamp<qint64>(json::readInt(json, {"stageSolved"}).value_or(0), 0, 10));
    c.newRewards = json::readBool(json, {"newRewards"}, false);
    c.rewardOwner = json::readString(json, {"rewardOwner"});
    if (c.word.isEmpty() || c.sessionId.isEmpty())
        return std::nullopt;
    return c;
}

QuandraProgressStore::QuandraProgressStore(db::DBHelper& database, QString slug)
    : db_(database), slug_(std::move(slug)) {}

QCoro::Task<Json> QuandraProgressStore::read() {
    auto get = db_.getGameProgress(slug_, QStringLiteral("hangman"));
    Json document = co_await std::move(get);
    co_return document;
}

QCoro::Task<Json> QuandraProgressStore::update(std::function<Json(const Json&)> change) {
    auto write = db_.updateGameProgress(slug_, QStringLiteral("hangman"), std::move(change));
    Json document = co_await std::move(write);
    co_return document;
}

} // namespace tessaly::quandra

/*
 * Keeps the bee's progress in one document per owner and game: the checkpoint of a running round,
 * the last result, the best scores and the running totals. Each change is a function from the old
 * document to the new one, handed to the database or, for rounds that book XP, to the XP store.
 * The list of completed sessions guards both saving and completing, so a session counts once and a
 * finished one gets no new checkpoint.
 */
#include "app/features/spelling_bee/bee_progress_store.h"

#include "app/core/json_numbers.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/razur_store.h"

#include <cmath>
#include <stdexcept>

namespace tessaly::spelling_bee {

namespace {

// A missing, non-numeric or unfitting value counts as 0, so totals can start from an empty
// document.
qint64 counter(const Json& doc, const char* key) {
    if (!doc.is_object() || !doc.contains(key) || !doc.at(key).is_number())
        return 0;
    const Json& v = doc.at(key);
    return v.is_number_float() ? json::truncatedWhole<qint64>(v.get<double>()).value_or(0)
                               : json::asWhole<qint64>(v).value_or(0);
}

Json objectAt(const Json& doc, const char* key) {
    if (doc.is_object() && doc.contains(key) && doc.at(key).is_object())
        return doc.at(key);
    return Json::object();
}

} // namespace

DatabaseBeeProgressStore::DatabaseBeeProgressStore(db::DBHelper& database, QString owner,
                                                   QString gameId, bool localPracticeOnly,
                                                   std::shared_ptr<arcade::ArcadeXpStore> xp)
    : database_(database), owner_(std::move(owner)), gameId_(std::move(gameId)),
      localPracticeOnly_(localPracticeOnly), xp_(std::move(xp)) {
    if (!xp_)
        throw std::invalid_argument("the progress store needs the arcade XP store");
}

QCoro::Task<Json> DatabaseBeeProgressStore::read() {
    auto load = database_.getGameProgress(owner_, gameId_);
    Json doc = co_await std::move(load);
    co_return doc.is_object() ? doc : Json::object();
}

QCoro::Task<void> DatabaseBeeProgressStore::save(const BeeRound& round) {
    const Json checkpoint = round.toJson();
    const std::string session = json::toStd(round.sessionId);
    // The function holds its own copies of the checkpoint and session, so it does not depend on
    // the round staying alive or unchanged.
    auto update = [checkpoint, session](const Json& doc) {
        // A save that arrives after the round was completed leaves the document alone; otherwise
        // it would bring back a checkpoint for a finished round.
        if (objectAt(doc, "completed_sessions").contains(session))
            return doc;
        Json next = doc.is_object() ? doc : Json::object();
        next["checkpoint"] = checkpoint;
        return next;
    };
    auto write = database_.updateGameProgress(owner_, gameId_, update);
    co_await std::move(write);
}

Json BeeProgressStore::xpEvent(const BeeRound& round) {
    Json e = Json::object();
    // Seven right out of ten is a win, the same bound as for two stars.
    e["won"] = round.accuracy() >= 70;
    e["score"] = round.correct();
    e["wordsCorrect"] = round.correct();
    e["wordsAttempted"] = round.words().size();
    e["accuracy"] = round.accuracy();
    e["language"] = json::toStd(round.selection.language);
    e["level"] = round.selection.level;
    e["expert"] = round.selection.expert;
    e["durationMs"] = round.elapsedMs;
    e["rewardPolicy"] = json::toStd(kRewardPolicy);
    return e;
}

QCoro::Task<void> DatabaseBeeProgressStore::complete(const BeeRound& given) {
    // The index must have passed the last word and each word must have its answer, or nothing is
    // written.
    if (given.index < given.words().size() || given.answers.size() != given.words().size())
        throw BeeStateError(kUnfinished);
    // Marks the answers again from their words, so the totals below do not rest on flags set
    // during play. It throws if the round breaks a rule.
    const BeeRound round = given.validated();
    const Json result = round.toJson();
    const std::string session = json::toStd(round.sessionId);
    const std::string selection = json::toStd(round.selection.key());
    const int accuracy = round.accuracy();
    const int correct = round.correct();
    const int words = int(round.words().size());
    const int localXp = round.newRewards ? 0 : 2 * correct;
    const auto update = [=](const Json& doc) {
        Json completed = objectAt(doc, "completed_sessions");
        // Completing the same session twice returns the document unchanged, so no total is added
        // twice.
        if (completed.contains(session))
            return doc;
        completed[session] = true;
        Json best = objectAt(doc, "best_by_selection");
        // The best only rises: with 80 stored, a round of 70 leaves 80.
        best[selection] = std::max(counter(best, selection.c_str()), qint64(accuracy));
        Json next = doc.is_object() ? doc : Json::object();
        // Clears the checkpoint in the same update that records the result.
        next["checkpoint"] = nullptr;
        next["last_result"] = result;
        next["completed_sessions"] = completed;
        next["best_by_selection"] = best;
        next["rounds_completed"] = counter(doc, "rounds_completed") + 1;
        next["words_correct"] = counter(doc, "words_correct") + correct;
        next["words_attempted"] = counter(doc, "words_attempted") + words;
        // Eight right words add 16; a round on new rewards adds 0 but still counts in the other
        // totals.
        next["total_xp"] = counter(doc, "total_xp") + localXp;
        return next;
    };
    // XP is booked only for the bee's own game, a signed-in owner, the old reward scheme and play
    // that is not local practice. Other rounds update just the document.
    const bool books =
        gameId_ == kGameId && !localPracticeOnly_ && !round.newRewards && owner_ != kGuest;
    if (books) {
        // The XP store receives the same update function along with the event, so this path does
        // not write the progress separately.
        auto award =
            xp_->applyEvent(kGameId, xpEvent(round), round.sessionId, owner_, update, round.xp());
        co_await std::move(award);
        co_return;
    }
    auto write = database_.updateGameProgress(owner_, gameId_, update);
    co_await std::move(write);
}

} // namespace tessaly::spelling_bee

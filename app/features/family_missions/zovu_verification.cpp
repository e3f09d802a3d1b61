// The controller's mission verification: saved game attempts become "mission_verify" commands,
// on demand for one mission or automatically after a confirmed home read, with two short
// memories that keep the automatic pass from asking the server again and again.
#include "app/core/detach.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_missions/zovu_controller.h"
#include "app/features/family_missions/zovu_refresh_run.h"
#include "app/features/family_missions/zovu_wire.h"
#include "app/services/scope_changes.h"

#include <QHash>
#include <QPointer>

namespace tessaly::family {
namespace {

// An expired mission still counts, so a result saved before it ran out can be sent. Missions a
// parent reviews never pass.
bool verifiable(const Json& item) {
    const Json& status = json::member(item, "status");
    return (status == "ACTIVE" || status == "EXPIRED") &&
           json::member(item, "verification") == "server_completion";
}

// player:mission:occurrence (or "null"):session (or "discover"):account revision.
QString verificationKey(const QString& playerId, const Json& command, qint64 accountRevision) {
    // The revision is part of the key, so a remembered check holds only while the account stays
    // unchanged: "p1:m7:2:discover:41" no longer matches at revision 42, and the mission may be
    // asked about again.
    const Json& occurrence = json::member(command, "occurrence");
    const std::optional<qint64> whole = zovu_wire::wholeNumber(occurrence);
    const Json& session = json::member(command, "sessionId");
    return playerId + u':' + json::toQString(json::member(command, "missionId")) + u':' +
           (whole ? QString::number(*whole) : QStringLiteral("null")) + u':' +
           (session.is_string() ? json::toQString(session) : QStringLiteral("discover")) + u':' +
           QString::number(accountRevision);
}

qint64 nowMs() {
    return ZovuPresentationCache::now() / 1000;
}

// A missing number becomes JSON null, so it can be stored in the pause and compared later like a
// real one.
Json recordedNumber(const std::optional<qint64>& v) {
    return v ? Json(*v) : Json();
}

} // namespace

// The pause ends at its time limit, or earlier when one of the three recorded numbers differs from
// the current home. If the allowance balance was 5 when the pause began and is 20 now, the
// automatic pass may try again at once.
bool ZovuController::fundingRetryPaused(const QString& playerId) const {
    const std::optional<Json> pause = ZovuPresentationCache::read(fundingRetryKey(playerId));
    if (!pause || !home_)
        return false;
    const std::optional<qint64> until = zovu_wire::wholeNumber(json::member(*pause, "until"));
    // An unreadable "until" counts as no pause, and the pause is already over at the exact
    // millisecond it names.
    if (!until || nowMs() >= *until)
        return false;
    // A missing value equals only a missing value.
    return json::member(*pause, "revision") == recordedNumber(zovu_wire::accountRevision(*home_)) &&
           json::member(*pause, "allowanceRevision") ==
               recordedNumber(zovu_wire::allowanceRevision(*home_)) &&
           json::member(*pause, "allowanceBalance") ==
               recordedNumber(zovu_wire::allowanceBalance(*home_));
}

// Records the home's numbers as they are when the server reports too little allowance. They must
// be the same three that fundingRetryPaused compares, since a number written but not compared
// could not end the pause.
void ZovuController::pauseFundingRetry(const QString& playerId) {
    if (!available())
        return;
    // Without a home the three numbers are stored as null.
    const Json home = home_.value_or(Json::object());
    Json pause = Json::object();
    pause["until"] = nowMs() + kFundingPauseMs;
    pause["revision"] = recordedNumber(zovu_wire::accountRevision(home));
    pause["allowanceRevision"] = recordedNumber(zovu_wire::allowanceRevision(home));
    pause["allowanceBalance"] = recordedNumber(zovu_wire::allowanceBalance(home));
    ZovuPresentationCache::remember(fundingRetryKey(playerId), pause);
}

bool ZovuController::missingEvidence(const QString& playerId, const QString& key) const {
    const std::optional<Json> checks = ZovuPresentationCache::read(evidenceChecksKey(playerId));
    if (!checks)
        return false;
    return json::stringsOf(json::member(*checks, "checks")).contains(key);
}

// Keeps the keys in order of last use. With a, b, c stored, remembering a again gives b, c, a, so
// b is the first to go when the list is over its limit.
void ZovuController::rememberMissingEvidence(const QString& playerId, const QString& key) {
    const std::optional<Json> stored = ZovuPresentationCache::read(evidenceChecksKey(playerId));
    QStringList checks = stored ? json::stringsOf(json::member(*stored, "checks")) : QStringList();
    // Removing the key first keeps it from standing in the list twice and taking two places.
    checks.removeAll(key);
    checks.append(key);
    while (checks.size() > kMaxEvidenceChecks)
        checks.removeFirst();
    Json list = Json::array();
    for (const QString& c : checks)
        list.push_back(json::toStd(c));
    Json entry = Json::object();
    entry["checks"] = std::move(list);
    ZovuPresentationCache::remember(evidenceChecksKey(playerId), entry);
}

// Sends the saved attempts of one mission, one after another, until the server accepts one. The
// mission is taken by value because the coroutine still reads it after its waits, when the
// caller's object may be gone.
QCoro::Task<std::optional<ZovuCommandAnswer>> ZovuController::verifyMission(ZovuMission mission,
                                                                            bool quiet) {
    if (!canAct())
        co_return std::nullopt;
    // The controller can be destroyed during a wait, so self is tested before a member is touched
    // again. The player and scope revision are kept for samePlayer, which guards against showing
    // one player's result to another.
    QPointer<ZovuController> self(this);
    const QString player = playerId_;
    const int revision = SessionScopeChanges::revision();
    const qint64 occurrence = mission.occurrenceOrZero();
    QList<ZovuRecoveredAttempt> attempts;
    bool journalFailed = false;
    try {
        auto listing = recovery_->listForPlayer(player);
        const QList<ZovuRecoveredAttempt> all = co_await std::move(listing);
        if (!self)
            co_return std::nullopt;
        for (const ZovuRecoveredAttempt& a : all)
            if (a.missionId == mission.id && a.occurrence == occurrence)
                attempts.append(a);
        if (!samePlayer(player, revision) || !canAct())
            co_return std::nullopt;
        // The listing only tells which learners have attempts here. Their attempts are then read
        // again against the mission's activity, and those replace the listed ones. Without an
        // activity the listed ones are used as they are.
        if (mission.activity) {
            QStringList learners;
            for (const ZovuRecoveredAttempt& a : attempts)
                if (!learners.contains(a.learnerId))
                    learners.append(a.learnerId);
            QList<ZovuRecoveredAttempt> collected;
            for (const QString& learner : learners) {
                auto reading =
                    recovery_->read(*mission.activity, learner, mission.id, occurrence, player);
                const QList<ZovuRecoveredAttempt> some = co_await std::move(reading);
                if (!self)
                    co_return std::nullopt;
                collected.append(some);
            }
            if (!samePlayer(player, revision) || !canAct())
                co_return std::nullopt;
            // One per learner and session: the last one seen, at the place of the first.
            QList<ZovuRecoveredAttempt> unique;
            // Maps a learner and session to the place in unique. Collected as A1, B, A2, where A1
            // and A2 share a session, the result is A2, B.
            QHash<QString, qsizetype> at;
            for (const ZovuRecoveredAttempt& a : collected) {
                // The zero character keeps the pairs apart: without it, "ab" with "c" and "a" with
                // "bc" would be the same key.
                const QString pair = a.learnerId + QChar(0) + a.sessionId;
                if (at.contains(pair)) {
                    unique[at.value(pair)] = a;
                } else {
                    at.insert(pair, unique.size());
                    unique.append(a);
                }
            }
            attempts = unique;
        }
    } catch (...) {
        // Only a local flag is set here, because the controller may already be gone. Its members
        // are touched after the test of self below.
        journalFailed = true;
    }
    if (!self)
        co_return std::nullopt;
    if (journalFailed) {
        if (samePlayer(player, revision)) {
            notice_ = zovu_text::kAttemptStaysSaved;
            notify();
        }
        co_return std::nullopt;
    }

    QList<ZovuRecoveredAttempt> ready;
    for (const ZovuRecoveredAttempt& a : attempts)
        if (a.ready() && ready.size() < kMaxCommandsPerPass)
            ready.append(a);
    // Attempts exist but none can be sent yet. No command goes out, not even one without a
    // session, and the caller sees the same code as when the server lacks evidence.
    if (!attempts.isEmpty() && ready.isEmpty()) {
        errorCode_ = zovu_wire::codes::kEvidencePending;
        notice_ = zovu_text::kResultStaysSaved;
        notify();
        co_return std::nullopt;
    }
    QList<ZovuCommand> commands;
    for (const ZovuRecoveredAttempt& a : ready)
        commands.append(ZovuCommand::missionVerify(mission.id, occurrence, a.sessionId));
    // With nothing saved on this device, a single command without a session id asks the server to
    // look for itself.
    if (attempts.isEmpty())
        commands.append(ZovuCommand::missionVerify(mission.id, occurrence, std::nullopt));

    for (const ZovuCommand& command : commands) {
        // Tested again before each command, since a read, another command or a player change may
        // have begun during the last wait.
        if (!available() || removed_ || !samePlayer(player, revision) || !confirmed_ || loading_ ||
            sending_ || pending_)
            co_return std::nullopt;
        auto sending = send(command, quiet);
        const std::optional<ZovuCommandAnswer> answer = co_await std::move(sending);
        if (!self || !available() || removed_ || !samePlayer(player, revision))
            co_return std::nullopt;
        if (answer)
            co_return answer;
        // Only missing evidence leads on to the next attempt; another error would not be cured by
        // it. With sessions s1, s2 and s3, missing evidence for s1 sends s2, and if s2 is accepted
        // s3 is not sent.
        if (errorCode_ != zovu_wire::codes::kEvidencePending)
            co_return std::nullopt;
    }
    co_return std::nullopt;
}

// The automatic pass. It first collects commands from ready attempts, then from missions without a
// saved attempt, and sends them in that order up to the limit. Without an account revision it does
// nothing, because the keys and the baseline test need one.
QCoro::Task<void> ZovuController::confirmPendingMissions() {
    if (confirming_ || !canAct() || fundingRetryPaused(playerId_) || !home_)
        co_return;
    const std::optional<qint64> accountRevision = zovu_wire::accountRevision(*home_);
    if (!accountRevision)
        co_return;
    const qint64 v = *accountRevision;
    QPointer<ZovuController> self(this);
    confirming_ = true;
    const QString player = playerId_;
    const int revision = SessionScopeChanges::revision();
    // Cleared on every way out, also a throw, while the controller lives.
    struct EndPass {
        // The flag lies inside the controller, so it may be written only while the controller
        // lives. That is why the guard holds a QPointer next to the raw pointer.
        QPointer<ZovuController> controller;
        bool* flag;
        ~EndPass() {
            if (controller)
                *flag = false;
        }
    } endPass{self, &confirming_};

    QList<ZovuRecoveredAttempt> attempts;
    try {
        auto listing = recovery_->listForPlayer(player);
        attempts = co_await std::move(listing);
    } catch (...) {
        // A failed listing ends the pass without a notice, since the user did not ask for it.
        co_return;
    }
    if (!self || !samePlayer(player, revision) || !canAct())
        co_return;

    // A copy, so a home read during the sending below does not change the list being worked
    // through.
    const Json items = zovu_wire::missionItems(*home_);
    QHash<QString, Json> byKey;
    // When two items share a key, the first one counts.
    for (const Json& item : items)
        if (!byKey.contains(zovu_wire::missionKey(item)))
            byKey.insert(zovu_wire::missionKey(item), item);
    QSet<QString> attemptKeys;
    for (const ZovuRecoveredAttempt& a : attempts)
        attemptKeys.insert(a.missionId + u':' + QString::number(a.occurrence));

    QList<Json> commands;
    for (const ZovuRecoveredAttempt& a : attempts) {
        if (!a.ready())
            continue;
        const QString key = a.missionId + u':' + QString::number(a.occurrence);
        // An attempt is skipped only when its mission is listed and cannot be verified. One whose
        // mission is not in the list still goes, since the home may hold only the first pages.
        if (byKey.contains(key) && !verifiable(byKey.value(key)))
            continue;
        commands.append(zovu_wire::missionVerify(a.missionId, Json(a.occurrence), a.sessionId));
    }
    for (const Json& item : items) {
        // Attempts that are not ready count here too, so a mission with a saved but unfinished
        // attempt gets no command without a session.
        if (attemptKeys.contains(zovu_wire::missionKey(item)) || !verifiable(item))
            continue;
        const std::optional<qint64> baseline =
            zovu_wire::wholeNumber(json::member(item, "proofBaselineRevision"));
        // While the account is still at the baseline there is nothing new to find. With a baseline
        // of 41, revision 41 sends nothing and revision 42 sends a command.
        if (!baseline || *baseline == v)
            continue;
        // The occurrence as the item has it; without "sessionId" the server looks itself.
        commands.append(zovu_wire::missionVerify(json::toQString(json::member(item, "id")),
                                                 json::member(item, "occurrence"), std::nullopt));
    }

    // Counts accepted commands and those without evidence. Keys skipped from memory do not use up
    // the limit.
    int sent = 0;
    for (const Json& command : commands) {
        if (!self || !available() || removed_ || !samePlayer(player, revision) || !confirmed_ ||
            loading_ || sending_ || pending_ || sent >= kMaxCommandsPerPass)
            co_return;
        const QString key = verificationKey(player, command, v);
        // The first memory is in the presentation cache and holds the keys the server had no
        // evidence for. The second belongs to this controller and also holds the accepted ones.
        if (missingEvidence(player, key) || verifyAttempts_.contains(key))
            continue;
        // At its limit the whole set is emptied, not trimmed. The cached list still holds back its
        // own keys.
        if (verifyAttempts_.size() >= kMaxVerifyKeys)
            verifyAttempts_.clear();
        verifyAttempts_.insert(key);
        auto sending = send(zovuCommandFromJson(command), true);
        const std::optional<ZovuCommandAnswer> answer = co_await std::move(sending);
        if (!self || !available() || removed_ || !samePlayer(player, revision))
            co_return;
        if (!answer) {
            // Missing evidence concerns this one command, so the pass goes on. Another failure
            // ends it, and its key is taken out again.
            if (errorCode_ == zovu_wire::codes::kEvidencePending) {
                rememberMissingEvidence(player, key);
                ++sent;
                continue;
            }
            if (errorCode_ == zovu_wire::codes::kAllowanceInsufficient)
                pauseFundingRetry(player);
            // A later pass may try it again.
            verifyAttempts_.remove(key);
            co_return;
        }
        // An accepted command may have left a home read running. Waiting for it keeps loading_
        // from ending the pass at the next command. The local shared_ptr keeps the run and its
        // gate alive during the wait.
        const std::shared_ptr<RefreshRun> following = refresh_;
        if (following) {
            co_await following->done.wait();
            if (!self)
                co_return;
        }
        ++sent;
    }
}

// Starts the cleanup without making the caller wait. Only an approved item qualifies, because
// until then the saved attempts may still be needed for another verification.
void ZovuController::forgetAcceptedInBackground(const Json& answer, const QString& playerId,
                                                int revision) {
    const Json& item = zovu_wire::answerItem(answer);
    if (!item.is_object() || json::member(item, "status") != "APPROVED")
        return;
    auto forgetting = forgetAccepted(json::toQString(json::member(item, "id")),
                                     zovu_wire::occurrenceOf(item), playerId, revision);
    async::detach(QStringLiteral("zovu.forget-accepted"), std::move(forgetting));
}

// The arguments are taken by value because the detached task outlives the answer they were read
// from.
QCoro::Task<void> ZovuController::forgetAccepted(QString missionId, qint64 occurrence,
                                                 QString playerId, int revision) {
    QPointer<ZovuController> self(this);
    try {
        auto listing = recovery_->listForPlayer(playerId);
        const QList<ZovuRecoveredAttempt> attempts = co_await std::move(listing);
        if (!self || !samePlayer(playerId, revision))
            co_return;
        QStringList learners;
        for (const ZovuRecoveredAttempt& a : attempts)
            if (a.missionId == missionId && a.occurrence == occurrence &&
                !learners.contains(a.learnerId))
                learners.append(a.learnerId);
        // A change of player does not stop this loop, since each call names the player it is for.
        // Only the counter and the notification below need the same player.
        for (const QString& learner : learners) {
            auto forgetting = recovery_->forget(learner, missionId, occurrence, playerId);
            co_await std::move(forgetting);
            if (!self)
                co_return;
        }
        if (!samePlayer(playerId, revision))
            co_return;
        // Raised even when no learner matched, so whoever watches the counter is told after each
        // completed cleanup.
        ++attemptRevision_;
        notify();
    } catch (...) {
        // The attempts stay saved; the next accepted verification forgets them.
    }
}

} // namespace tessaly::family

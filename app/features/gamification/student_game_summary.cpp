/*
 * Builds the game figures of one learner from the reward account if there is one, otherwise from
 * local progress and arcade stats. The load reads the account, may raise the local XP from a
 * remote answer, reads stats and memory progress, and then reads the account again, because it can
 * change while the coroutine is suspended. That second read decides which source is used. XP
 * values from all sources go through the same conversion to whole, non-negative numbers. Two
 * separate helpers tell whether the session scope is settled and whether a session fits a known
 * sync scope.
 */
#include "app/features/gamification/student_game_summary.h"

#include "app/core/async.h"
#include "app/core/errors.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/transaction.h"
#include "app/features/gamification/reward_account_store.h"

#include <cmath>

namespace tessaly::gamification {

namespace {

// Up to this value a double holds each whole number exactly, and it fits qint64, so capping before
// the cast keeps the conversion defined.
constexpr double kMaxFigure = 9007199254740992.0; // 2^53

// Examples: "12.5" gives 13, "-3" and "abc" give 0, and "1e300" gives the cap.
qint64 figure(const QString& text) {
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return 0;
    const double rounded = std::round(number); // halves away from zero
    if (rounded <= 0)
        return 0;
    return qint64(std::min(rounded, kMaxFigure));
}

QCoro::Task<bool> hasCloudBinding(db::DBHelper& db, QString learner) {
    auto find = db.read([learner](db::ReadTx& tx) {
        // The table is looked up first in the same read, since selecting from a table that does
        // not exist is an SQL error. No table means no binding.
        const bool table = tx.hasTable(QStringLiteral("arcade_cloud_bindings"));
        return table && tx.selectValue(QStringLiteral("SELECT 1 FROM arcade_cloud_bindings "
                                                      "WHERE student_slug = ?"),
                                       {learner})
                            .isValid();
    });
    const bool bound = co_await std::move(find);
    co_return bound;
}

// The remote XP check: its failures never reach the load.
QCoro::Task<void> checkRemoteXp(QString learner, QVariantMap progress, GameSummarySources sources) {
    try {
        auto fetch = async::withTimeout(sources.remoteXp(learner), sources.remoteTimeout,
                                        QStringLiteral("remote xp"));
        const Json remote = co_await std::move(fetch);
        // An account may have appeared during the remote request; its figures then take over and
        // the progress row is left alone.
        auto again = sources.accounts->read(learner);
        const auto state = co_await std::move(again);
        if (state)
            co_return;
        using S = StudentGameSummary;
        const qint64 storedLesson = S::_int(progress.value(QStringLiteral("xp_lesson_total")));
        const qint64 storedGame = S::_int(progress.value(QStringLiteral("xp_game_total")));
        const qint64 storedTotal = S::_int(progress.value(QStringLiteral("xp_total")));
        const qint64 lesson = std::max(storedLesson, S::_int(json::member(remote, "lessonXp")));
        const qint64 game = std::max(storedGame, S::_int(json::member(remote, "gameXp")));
        // The first total present is used, in the order xpTotal, totalXp, xp, even if a later one
        // is larger.
        const Json remoteTotal = json::present(remote, "xpTotal") ? json::member(remote, "xpTotal")
                                 : json::present(remote, "totalXp")
                                     ? json::member(remote, "totalXp")
                                     : json::member(remote, "xp");
        // The total is at least the sum of its parts: stored 100, remote 120, lesson 90 and game
        // 50 give 140.
        const qint64 total = std::max({storedTotal, S::_int(remoteTotal), lesson + game});
        if (storedTotal >= total && storedLesson >= lesson && storedGame >= game)
            co_return;
        auto save = sources.database->saveStudentProgress(
            QVariantMap{{QStringLiteral("student_slug"), learner},
                        {QStringLiteral("xp_lesson_total"), lesson},
                        {QStringLiteral("xp_game_total"), game},
                        {QStringLiteral("xp_total"), total}});
        co_await std::move(save);
    } catch (...) {
        // The local figures stand.
    }
}

} // namespace

// Sets the same two flags that load gives an account without a snapshot.
StudentGameSummary StudentGameSummary::unavailableSummary() {
    StudentGameSummary s;
    s.rewardScheme = true;
    s.unavailable = true;
    return s;
}

qint64 StudentGameSummary::_int(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return 0;
    // Going through text gives integer, floating and string variants one rounding rule; a variant
    // with no text form ends as 0.
    return figure(value.toString());
}

qint64 StudentGameSummary::_int(const Json& value) {
    if (value.is_string())
        return figure(json::toQString(value));
    // The number is written out and parsed like a string, so 12.5 and "12.5" both give 13.
    // Booleans, null, arrays and objects give 0.
    if (value.is_number())
        return figure(QString::fromUtf8(json::dump(value)));
    return 0;
}

bool presentationScopeSettled() {
    return !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

// No sync scope means nothing to contradict, so it matches; a scope that is present but is not a
// JSON array does not.
bool _matchesKnownGatewayIdentity(const std::optional<PresentationIdentity>& session,
                                  const std::optional<QString>& syncScope) {
    if (!syncScope)
        return true;
    const auto decoded = json::parse(syncScope->toUtf8());
    if (!decoded || !decoded->is_array())
        return false;
    const auto element = [&](std::size_t i) -> std::optional<QString> {
        if (i >= decoded->size() || !(*decoded)[i].is_string())
            return std::nullopt;
        return json::toQString((*decoded)[i]);
    };
    // An absent or blank value on either side counts as unknown and matches. Only two known,
    // different values refuse, so an empty array fits any session.
    const auto matches = [](const std::optional<QString>& a, const std::optional<QString>& b) {
        if (!a || !b || a->trimmed().isEmpty() || b->trimmed().isEmpty())
            return true;
        return a->trimmed() == *b;
    };
    const PresentationIdentity who = session.value_or(PresentationIdentity{});
    return matches(who.userId, element(0)) && matches(who.tenantId, element(1)) &&
           matches(who.centreId, element(2));
}

QCoro::Task<StudentGameSummary> StudentGameSummary::load(QString learner, bool refreshRemote,
                                                         GameSummarySources sources) {
    // Tested before the first read, so the steps below use the sources without checking again.
    if (!sources.database || !sources.accounts || !sources.refreshPlayer || !sources.remoteXp ||
        !sources.now || !sources.remoteChecked)
        throw TessalyException(QStringLiteral("The game summary needs all its sources."));
    if (learner.isEmpty() || learner == QLatin1String("arcade_guest"))
        co_return empty();
    db::DBHelper& db = *sources.database;
    auto first = sources.accounts->read(learner);
    std::optional<RewardAccountState> state = co_await std::move(first);
    // Not awaited here: a refreshed account shows in this load only if it is stored before the
    // second account read.
    if (refreshRemote)
        sources.refreshPlayer(learner);
    if (state && state->scopeMismatch)
        co_return unavailableSummary();
    // Showing a learner writes nothing: a learner without a row reads as the default one.
    auto readProgress = db.getStudentProgress(learner);
    QVariantMap progress = co_await std::move(readProgress);

    if (!state && refreshRemote && !learner.startsWith(QLatin1String("arcade_player:"))) {
        auto binding = hasCloudBinding(db, learner);
        const bool bound = co_await std::move(binding);
        const QDateTime now = sources.now();
        // The year 2000 default lets a learner with no recorded check pass at once. After a check
        // at 12:00:00, a load at 12:04:59 (299 s) skips it and one at 12:05:00 (300 s) runs it. A
        // failed check also uses up the interval.
        const QDateTime last =
            sources.remoteChecked->value(learner, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        if (!bound && last.secsTo(now) >= 5 * 60) {
            // Stored before the request, so overlapping loads send one request.
            sources.remoteChecked->insert(learner, now);
            auto check = checkRemoteXp(learner, progress, sources);
            co_await std::move(check);
            // Picks up totals the check may have saved; after a failed check the local row is
            // simply read again.
            auto reread = db.getStudentProgress(learner);
            progress = co_await std::move(reread);
        }
    }

    auto readStats = db.getArcadeStatsForPlayer(std::nullopt, learner);
    const QVariantMap stats = co_await std::move(readStats);
    auto readMemory = db.getGameProgress(learner, QStringLiteral("memory_match"));
    const Json memory = co_await std::move(readMemory);
    auto last = sources.accounts->read(learner);
    state = co_await std::move(last);
    if (state && state->scopeMismatch)
        co_return unavailableSummary();

    StudentGameSummary s;
    // An account without a snapshot shows zeros and never falls back to the local figures.
    if (state) {
        const auto& snapshot = state->snapshot;
        s.gameXp = snapshot ? _int(QVariant(snapshot->arcadeXp())) : 0;
        s.lessonXp = snapshot ? _int(QVariant(snapshot->lessonXp())) : 0;
        s.totalXp = snapshot ? _int(QVariant(snapshot->totalXp())) : 0;
    } else {
        s.gameXp = std::max(_int(progress.value(QStringLiteral("xp_game_total"))),
                            _int(stats.value(QStringLiteral("xp"))));
        s.lessonXp = _int(progress.value(QStringLiteral("xp_lesson_total")));
        // A stored total below its parts is lifted: total 100 with game 70 and lesson 50 shows
        // 120.
        s.totalXp =
            std::max(_int(progress.value(QStringLiteral("xp_total"))), s.gameXp + s.lessonXp);
    }
    s.gamesPlayed = _int(stats.value(QStringLiteral("games_played")));
    s.streak = _int(stats.value(QStringLiteral("streak")));
    // Missing progress reads as 0 and becomes level 1, and 35 becomes 20; clamping comes before
    // the narrowing to int.
    s.memoryLevel = int(std::clamp<qint64>(_int(json::member(memory, "highest_unlocked")), 1, 20));
    const Json best = json::member(memory, "best_by_level");
    s.memoryLevelsWithBest = best.is_object() ? qint64(best.size()) : 0;
    // No account gives false and false, an account with a snapshot true and false, and one without
    // a snapshot true and true.
    s.rewardScheme = state.has_value();
    s.unavailable = state.has_value() && !state->snapshot;
    co_return s;
}

} // namespace tessaly::gamification

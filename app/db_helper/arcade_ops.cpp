// Family players, their arcade statistics and the award ledger of game rounds.

#include "app/core/log.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/progress_rows.h"
#include "app/db_helper/row_ops_internal.h"

#include <QUuid>
#include <algorithm>
#include <cmath>

namespace tessaly::db {

namespace {

// The rest of such a slug is the player's numeric id, which is how a slug and arcade_player_id are
// matched up.
const QString kPlayerPrefix = QStringLiteral("arcade_player:");

// "arcade_player:42" gives 42. A slug without the prefix, or one whose rest is not a whole number,
// such as "arcade_player:x", gives nullopt, and the callers then attach no rows.
std::optional<qint64> familyPlayerId(const QString& slug) {
    if (!slug.startsWith(kPlayerPrefix))
        return std::nullopt;
    bool ok = false;
    const qint64 id = slug.mid(kPlayerPrefix.size()).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Rows of a family player kept by player id only are attached to its slug.
void attachPlayerRows(const WriteTx& tx, qint64 playerId, const QString& slug) {
    // Only rows without a slug are touched, so a row that already has one keeps it and a repeated
    // call changes nothing more.
    tx.exec(QStringLiteral("UPDATE arcade_stats SET student_slug = ? WHERE arcade_player_id = ? "
                           "AND (student_slug IS NULL OR student_slug = '')"),
            {slug, playerId});
}

// A missing key, a null or a number sent as text gives nullopt instead of an exception, and the
// caller picks the default.
std::optional<double> numberOf(const Json& metrics, const char* key) {
    if (!metrics.is_object() || !metrics.contains(key) || !metrics.at(key).is_number())
        return std::nullopt;
    return metrics.at(key).get<double>();
}

// Only a JSON true counts as a win; 1 or the text "true" does not.
bool won(const Json& metrics) {
    return metrics.is_object() && metrics.contains("won") && metrics.at("won").is_boolean() &&
           metrics.at("won").get<bool>();
}

// spelling_bee reports its own count, held to 0..10, so 14 counts as 10 and -3 as 0. The three
// games named below add one word for a win, and any other game adds none.
qint64 roundWords(const QString& gameId, const Json& metrics) {
    if (gameId == QLatin1String("spelling_bee")) {
        const Json value = metrics.is_object() && metrics.contains("wordsCorrect")
                               ? metrics.at("wordsCorrect")
                               : Json();
        return std::clamp<qint64>(progress::asInt(jsonToVariant(value)), 0, 10);
    }
    if (gameId == QLatin1String("hangman") || gameId == QLatin1String("quan_dra_words") ||
        gameId == QLatin1String("rocket_engine"))
        return won(metrics) ? 1 : 0;
    return 0;
}

// Text that is no number, NaN and infinity all become 0, so the comparison for the best score has
// a finite stored value to work with.
double storedNumber(const QVariant& value) {
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

} // namespace

// Serves both as the answer for a player without a row and as the starting counts of a first
// award, so readers of the counters need no separate case for a missing row.
QVariantMap DBHelper::emptyArcadeStats() {
    return {
        {QStringLiteral("games_played"), 0}, {QStringLiteral("words_completed"), 0},
        {QStringLiteral("best_score"), 0},   {QStringLiteral("streak"), 0},
        {QStringLiteral("xp"), 0},
    };
}

// Only the keys named here are taken from the map; others are dropped. The defaults replace null
// values only, so a cloud_id that is empty but not null is stored as given.
QCoro::Task<qint64> DBHelper::insertArcadePlayer(QVariantMap player) {
    const QString now = rowops::nowText();
    auto value = [&player](const char* key) { return player.value(QString::fromLatin1(key)); };
    QVariantMap row{
        {QStringLiteral("parent_id"), value("parent_id")},
        {QStringLiteral("cloud_id"), value("cloud_id").isNull()
                                         ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                         : value("cloud_id")},
        {QStringLiteral("cloud_owner_uid"), value("cloud_owner_uid")},
        {QStringLiteral("screen_name"), value("screen_name")},
        {QStringLiteral("avatar"), value("avatar")},
        {QStringLiteral("language"), value("language")},
        {QStringLiteral("school_grade"),
         value("school_grade").isNull() ? QVariant() : QVariant(value("school_grade").toString())},
        {QStringLiteral("is_arcade_only"), 1},
        {QStringLiteral("created_at"),
         value("created_at").isNull() ? QVariant(now) : value("created_at")},
        {QStringLiteral("updated_at"),
         value("updated_at").isNull() ? QVariant(now) : value("updated_at")},
    };
    // The lambda holds row by reference, which works because row lives in this coroutine's frame
    // until the write has been awaited.
    auto store = write([&row](WriteTx& tx) {
        return tx.insert(QStringLiteral("arcade_players"), row).toLongLong();
    });
    const qint64 id = co_await std::move(store);
    co_return id;
}

QCoro::Task<SqlRows> DBHelper::getArcadePlayersByParent(QVariant parentId) {
    auto fetch = read([&parentId](ReadTx& tx) {
        // datetime() compares the stored texts as times and drops fractions of a second, so id
        // decides between rows of the same second. A text it cannot parse becomes NULL and sorts
        // last.
        return tx.select(QStringLiteral("SELECT * FROM arcade_players WHERE parent_id = ? ORDER "
                                        "BY datetime(created_at) DESC, id DESC"),
                         {parentId});
    });
    SqlRows rows = co_await std::move(fetch);
    co_return rows;
}

// The player id takes precedence over the slug, and with neither the answer is all zeros. Several
// rows may match; the one updated last is returned.
QCoro::Task<QVariantMap> DBHelper::getArcadeStatsForPlayer(std::optional<qint64> arcadePlayerId,
                                                           QString studentSlug) {
    if (!arcadePlayerId && studentSlug.isEmpty())
        co_return emptyArcadeStats();
    // Takes the reader type so that the plain read and the write further down can share it.
    const auto latest = [&](const ReadTx& tx) {
        const auto rows =
            arcadePlayerId
                ? tx.select(QStringLiteral("SELECT * FROM arcade_stats WHERE arcade_player_id = "
                                           "? ORDER BY datetime(updated_at) DESC, id DESC LIMIT 1"),
                            {*arcadePlayerId})
                : tx.select(QStringLiteral("SELECT * FROM arcade_stats WHERE student_slug = ? "
                                           "ORDER BY datetime(updated_at) DESC, id DESC LIMIT 1"),
                            {studentSlug});
        return rows.isEmpty() ? emptyArcadeStats() : rows.first();
    };
    // Only a family player's rows kept by player id are attached first; everyone else's are read.
    const std::optional<qint64> family =
        arcadePlayerId ? std::nullopt : familyPlayerId(studentSlug);
    if (!family) {
        auto fetch = read([&](ReadTx& tx) { return latest(tx); });
        QVariantMap stats = co_await std::move(fetch);
        co_return stats;
    }
    // Attaching and selecting share one transaction, because the select goes by slug and finds the
    // player's rows only once they carry it.
    auto fetch = write([&](WriteTx& tx) {
        attachPlayerRows(tx, *family, studentSlug);
        return latest(tx);
    });
    QVariantMap stats = co_await std::move(fetch);
    co_return stats;
}

// Books one finished round at most once. The ledger row, the totals, the statistics and the game
// document are written in a single transaction, so a failure in one step undoes them all and the
// round can be sent again. The result is false for unusable input and for a round that is already
// in the ledger.
QCoro::Task<StudentGameXpAwardResult>
DBHelper::recordArcadeXpAward(QString eventId, QString gameId, Json metrics, QString studentSlug,
                              GameProgressUpdate update, qint64 xp) {
    const QString slug = studentSlug.trimmed();
    const QString event = eventId.trimmed();
    // An xp of 0 is accepted: such a round still gets a ledger row and counts in games_played.
    if (slug.isEmpty() || event.isEmpty() || xp < 0)
        co_return StudentGameXpAwardResult{false};
    // Both tables are made ready before the award's own write starts, because the function given
    // to write() is a plain one and cannot await these tasks.
    auto ensureProgress = ensureGameProgressTable();
    co_await std::move(ensureProgress);
    auto ensureAwards = ensureStudentGameAwardsTable();
    co_await std::move(ensureAwards);
    const auto queue = rowops::requireQueue(links());
    const QString now = rowops::nowText();
    // Slug "mia", game "hangman" and event "r7" give "mia::hangman::r7", so the same event id can
    // occur again for another learner or game.
    const QString awardKey = slug + QStringLiteral("::") + gameId + QStringLiteral("::") + event;
    const QString metricsText = QString::fromUtf8(json::dump(metrics));

    auto award = write([&](WriteTx& tx) {
        // Has to come before the statistics are selected by slug; otherwise a row kept by player
        // id only would be missed and a second one inserted.
        if (const auto id = familyPlayerId(slug))
            attachPlayerRows(tx, *id, slug);
        QVariantMap progressRow = rowops::loadNormalizedProgress(tx, slug);
        // The ledger is searched for the bare event id as well as the composed key, so a row
        // stored under either one blocks a second award.
        const bool granted =
            tx.selectValue(QStringLiteral("SELECT 1 FROM student_game_awards WHERE student_slug "
                                          "= ? AND game_id = ? AND id IN (?, ?) LIMIT 1"),
                           {slug, gameId, event, awardKey})
                .isValid();
        // This is a normal return, so the transaction still commits and rows attached above stay
        // attached.
        if (granted)
            return false;

        const qint64 lessonXp =
            progress::asInt(progressRow.value(QStringLiteral("xp_lesson_total")));
        const qint64 totalXp = progress::asInt(progressRow.value(QStringLiteral("xp_total")));
        const auto statsRows = tx.select(
            QStringLiteral("SELECT * FROM arcade_stats WHERE student_slug = ? LIMIT 1"), {slug});
        const QVariantMap stats = statsRows.isEmpty() ? emptyArcadeStats() : statsRows.first();
        // The game XP is kept in student_progress and in arcade_stats. The larger figure is taken
        // as the base and both are then set to the same sum, so a store that lags behind loses no
        // points.
        const qint64 gameXp =
            std::max(progress::asInt(progressRow.value(QStringLiteral("xp_game_total"))),
                     progress::asInt(stats.value(QStringLiteral("xp"))));

        tx.insert(QStringLiteral("student_game_awards"),
                  {{QStringLiteral("id"), awardKey},
                   {QStringLiteral("student_slug"), slug},
                   {QStringLiteral("game_id"), gameId},
                   {QStringLiteral("xp_awarded"), xp},
                   {QStringLiteral("awarded_at"), now},
                   {QStringLiteral("metrics_json"), metricsText}});

        // With a stored total of 130, lesson XP 100, game XP 40 and an award of 10, the total
        // becomes max(130, 140) + 10 = 150 and the game XP 50. A stored total above the sum of its
        // parts is kept as the base.
        progressRow.insert(QStringLiteral("xp_total"), std::max(totalXp, lessonXp + gameXp) + xp);
        progressRow.insert(QStringLiteral("xp_game_total"), gameXp + xp);
        // Replace puts a whole new row in place of the old one, so progressRow must still hold the
        // other columns that were loaded with it.
        tx.insert(QStringLiteral("student_progress"), progressRow, OnConflict::Replace);

        const double oldBest = storedNumber(stats.value(QStringLiteral("best_score")));
        const double roundScore = numberOf(metrics, "score").value_or(0.0);
        // A streak of 4 becomes 5 after a win and 0 after any other round, including one whose
        // metrics have no "won". A missing score counts as 0 and cannot lower the best score.
        const QVariantMap newStats{
            {QStringLiteral("student_slug"), slug},
            {QStringLiteral("games_played"),
             progress::asInt(stats.value(QStringLiteral("games_played"))) + 1},
            {QStringLiteral("words_completed"),
             progress::asInt(stats.value(QStringLiteral("words_completed"))) +
                 roundWords(gameId, metrics)},
            {QStringLiteral("best_score"), std::max(roundScore, oldBest)},
            {QStringLiteral("streak"),
             won(metrics) ? progress::asInt(stats.value(QStringLiteral("streak"))) + 1 : 0},
            {QStringLiteral("xp"), gameXp + xp},
            {QStringLiteral("updated_at"), now},
        };
        if (statsRows.isEmpty()) {
            tx.insert(QStringLiteral("arcade_stats"), newStats);
        } else {
            // An update leaves the columns it does not list, such as arcade_player_id, as they
            // are.
            tx.exec(QStringLiteral("UPDATE arcade_stats SET games_played = ?, words_completed = ?, "
                                   "best_score = ?, streak = ?, xp = ?, updated_at = ? WHERE "
                                   "student_slug = ?"),
                    {newStats.value(QStringLiteral("games_played")),
                     newStats.value(QStringLiteral("words_completed")),
                     newStats.value(QStringLiteral("best_score")),
                     newStats.value(QStringLiteral("streak")), newStats.value(QStringLiteral("xp")),
                     now, slug});
        }

        const Json previous = rowops::readGameDocument(tx, slug, gameId);
        // Without an update function the document keeps its content and only gets the two "last_"
        // entries below.
        Json next = update ? update(previous) : previous;
        // The entries below are set by key, which needs an object and not, say, an array or a
        // text.
        if (!next.is_object())
            next = Json::object();
        Json op = Json::object();
        op["type"] = "round";
        op["gameId"] = json::toStd(gameId);
        op["eventId"] = json::toStd(event);
        op["xp"] = xp;
        op["metrics"] = metrics;
        // Compared before last_played and last_metrics are set, so these two do not show up as
        // changes; the metrics travel in the operation on their own.
        op["changes"] = arcadeProgressChanges(previous, next);
        // The queue is handed this transaction, so the operation belongs to the same unit of work
        // as the award it describes.
        queue(tx, slug, op);
        next["last_played"] = json::toStd(now);
        next["last_metrics"] = metrics;
        rowops::storeGameDocument(tx, slug, gameId, next);
        rowops::announceAfterCommit(tx, links(), slug);
        return true;
    });
    const bool awarded = co_await std::move(award);
    co_return StudentGameXpAwardResult{awarded};
}

} // namespace tessaly::db

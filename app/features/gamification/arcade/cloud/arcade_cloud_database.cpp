/*
 * Keeps a local player's tables and a queue of outgoing operations in step with a cloud record.
 * Binding a player stores the link and queues a snapshot of the local state; later profile edits
 * queue their own operation. Queued rows are read in batches, and acceptArcadeCloud deletes the
 * acknowledged ones and merges the returned record only when none are left. The public coroutines
 * first await ensureArcadeCloudTables, then do their work in one read or write transaction. The
 * merge helpers take the caller's transaction, so their changes commit or fail together.
 */
#include "app/features/gamification/arcade/cloud/arcade_cloud_database.h"

#include "app/core/json_numbers.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/progress_rows.h"
#include "app/db_helper/schema_columns.h"
#include "app/db_helper/transaction.h"
#include "app/features/gamification/arcade/arcade_cloud_queue.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/reward_errors.h"

#include <QDateTime>
#include <QUuid>
#include <cmath>

namespace tessaly::arcade {

namespace {

// updateArcadePlayerProfile builds slugs with this prefix and familyPlayerId parses them, so both
// must keep using the same text.
const QString kCloudPlayerPrefix = QStringLiteral("arcade_player:");

QString storedNow() {
    return db::formatLocalTimestamp(QDateTime::currentDateTime());
}

std::optional<ArcadeCloudBinding> storedBinding(const db::ReadTx& tx, const QString& slug) {
    const auto rows = tx.select(QStringLiteral("SELECT owner_key, remote_id, remote_revision FROM "
                                               "arcade_cloud_bindings WHERE student_slug = ?"),
                                {slug});
    if (rows.isEmpty())
        return std::nullopt;
    ArcadeCloudBinding binding;
    binding.ownerKey = rows.first().value(QStringLiteral("owner_key")).toString();
    binding.remoteId = rows.first().value(QStringLiteral("remote_id")).toString();
    binding.remoteRevision =
        db::progress::asInt(rows.first().value(QStringLiteral("remote_revision")));
    return binding;
}

Json noCosmetics() {
    return Json{{"purchases", Json::object()}, {"equipped", Json::object()}};
}

// Going through JSON gives database values the same tolerance as cloud values: a null or
// unreadable column counts as 0.
qint64 storedInt(const QVariant& value) {
    return ArcadeCloudDatabase::tolerantInt(db::variantToJson(value));
}

// A slug may have several statistics rows, so the latest update wins and the higher id breaks a
// tie. With no row the empty map makes each number read as 0 in the snapshot.
QVariantMap newestStats(const db::ReadTx& tx, const QString& slug) {
    const auto rows =
        tx.select(QStringLiteral("SELECT * FROM arcade_stats WHERE student_slug = ? "
                                 "ORDER BY datetime(updated_at) DESC, id DESC LIMIT 1"),
                  {slug});
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

QVariantMap storedProgress(const db::ReadTx& tx, const QString& slug) {
    const auto rows =
        tx.select(QStringLiteral("SELECT * FROM student_progress WHERE student_slug = ?"), {slug});
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

// The merge's progress row: the stored one over the defaults, lesson XP never lowered.
void mergeProgressRow(const db::WriteTx& tx, const QString& slug, const Json& summary) {
    // The insert below replaces the whole row, so the stored values are laid over the defaults
    // first; otherwise columns the cloud does not send would fall back to their defaults. Stored
    // columns outside the known list are left out.
    QVariantMap row = db::progress::defaultRow(slug);
    const QVariantMap stored = storedProgress(tx, slug);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        if (db::progress::columns().contains(it.key()))
            row.insert(it.key(), it.value());
    // Lesson XP takes the larger side, while game XP follows the cloud. With 120 lesson XP stored
    // and a summary of 80 lesson and 50 game XP, the row gets 120, 50 and a total of 170.
    const qint64 lesson =
        std::max(db::progress::asInt(row.value(QStringLiteral("xp_lesson_total"))),
                 ArcadeCloudDatabase::tolerantInt(summary.value("lessonXp", Json())));
    const qint64 game = ArcadeCloudDatabase::tolerantInt(summary.value("gameXp", Json()));
    row.insert(QStringLiteral("xp_lesson_total"), lesson);
    row.insert(QStringLiteral("xp_game_total"), game);
    // The total is recomputed from the two parts so that it cannot disagree with them.
    row.insert(QStringLiteral("xp_total"), lesson + game);
    tx.insert(QStringLiteral("student_progress"), db::progress::normalize(row),
              db::OnConflict::Replace);
}

// Tries an update first and inserts only when the slug has no row. The update reaches every row of
// the slug, so it does not matter which one newestStats picks afterwards. A number missing from
// the summary is written as 0.
void mergeStatsRow(const db::WriteTx& tx, const QString& slug, const Json& summary) {
    const auto number = [&summary](const char* key) {
        return ArcadeCloudDatabase::tolerantInt(summary.value(key, Json()));
    };
    const QString now = storedNow();
    const int updated = tx.exec(
        QStringLiteral("UPDATE arcade_stats SET xp = ?, games_played = ?, words_completed = ?, "
                       "streak = ?, best_score = ?, updated_at = ? WHERE student_slug = ?"),
        {number("gameXp"), number("games"), number("words"), number("streak"), number("bestScore"),
         now, slug});
    if (updated > 0)
        return;
    QVariantMap row{{QStringLiteral("student_slug"), slug},
                    {QStringLiteral("xp"), number("gameXp")},
                    {QStringLiteral("games_played"), number("games")},
                    {QStringLiteral("words_completed"), number("words")},
                    {QStringLiteral("streak"), number("streak")},
                    {QStringLiteral("best_score"), number("bestScore")},
                    {QStringLiteral("updated_at"), now}};
    // A new row for a family player also carries the numeric player id; other slugs leave that
    // column unset.
    if (const auto id = ArcadeCloudDatabase::familyPlayerId(slug))
        row.insert(QStringLiteral("arcade_player_id"), *id);
    tx.insert(QStringLiteral("arcade_stats"), row);
}

// Writes one row per game in the record. Games the record does not mention keep their stored rows,
// since nothing is deleted here.
void mergeGameRows(const db::WriteTx& tx, const QString& slug, const Json& player) {
    Json games =
        player.contains("games") && player["games"].is_object() ? player["games"] : Json::object();
    Json cosmetics = player.contains("cosmetics") && player["cosmetics"].is_object()
                         ? player["cosmetics"]
                         : noCosmetics();
    const Json rewards = player.value("lessonRewards", Json());
    // The earned lesson rewards travel beside the cosmetics in the record but are stored inside
    // the cosmetics document. A missing or malformed rewards member gives 0.
    cosmetics["lessonEarned"] = ArcadeCloudDatabase::tolerantInt(
        rewards.is_object() ? rewards.value("earned", Json()) : Json());
    // Cosmetics share the table with the games under a reserved id, which arcadeSnapshot takes out
    // again. Assigning it last means a game of that name in the record cannot replace it.
    games["arcade_cosmetics"] = cosmetics;
    for (auto it = games.begin(); it != games.end(); ++it)
        tx.insert(QStringLiteral("arcade_game_progress"),
                  {{QStringLiteral("student_slug"), slug},
                   {QStringLiteral("game_id"), QString::fromStdString(it.key())},
                   {QStringLiteral("data_json"), QString::fromUtf8(json::dump(it.value()))}},
                  db::OnConflict::Replace);
    // The word game's word-list choice lives with the learner's selected files.
    const Json hangman = games.value("hangman", Json());
    const Json settings = hangman.is_object() ? hangman.value("settings", Json()) : Json();
    // Without a text file name the stored choice stays as it is. A missing language is written as
    // null.
    if (settings.is_object() && settings.contains("file_name") && settings["file_name"].is_string())
        tx.insert(
            QStringLiteral("selected_files"),
            {{QStringLiteral("student_slug"), slug},
             {QStringLiteral("feature"), QStringLiteral("hangman_settings")},
             {QStringLiteral("file_name"), json::toQString(settings["file_name"])},
             {QStringLiteral("language"),
              settings.contains("language") ? json::toVariant(settings["language"]) : QVariant()},
             {QStringLiteral("updated_at"), storedNow()}},
            db::OnConflict::Replace);
}

// Only adds achievements: a code absent from the record is not removed locally. Anything but an
// array is ignored, and so are entries that are neither text nor numbers.
void mergeAchievementRows(const db::WriteTx& tx, const QString& slug, const Json& player) {
    const Json codes = player.value("achievements", Json());
    if (!codes.is_array())
        return;
    const QString now = storedNow();
    for (const Json& code : codes) {
        if (!code.is_string() && !code.is_number())
            continue;
        // Numeric codes are stored as their JSON text, so 7 becomes "7".
        const QString text =
            code.is_string() ? json::toQString(code) : QString::fromStdString(code.dump());
        // Each attempt has a fresh id, so a repeat can only be caught by another key of the table.
        // On such a conflict the existing row and its unlock time stay.
        tx.insert(QStringLiteral("student_achievements"),
                  {{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                   {QStringLiteral("student_slug"), slug},
                   {QStringLiteral("code"), text},
                   {QStringLiteral("unlocked_at"), now}},
                  db::OnConflict::Ignore);
    }
}

// Builds the update from the members present, so an edit of one member leaves the other columns
// alone. Each entry in sets needs its value in args at the same position, with the player id last
// for the WHERE clause.
void mergePlayerProfile(const db::WriteTx& tx, qint64 playerId, const Json& profile) {
    if (!profile.is_object())
        return;
    QStringList sets;
    QVariantList args;
    const auto text = [&](const char* member, const char* column) {
        // A missing or null member leaves the column unchanged.
        if (!profile.contains(member) || profile[member].is_null())
            return;
        sets << QString::fromLatin1(column) + QStringLiteral(" = ?");
        args << (profile[member].is_string() ? json::toQString(profile[member])
                                             : QString::fromStdString(profile[member].dump()));
    };
    text("nickname", "screen_name");
    text("avatar", "avatar");
    text("language", "language");
    // Unlike the text members, a grade that is present but null clears the column, so an explicit
    // removal in the cloud reaches the device. Numbers are stored as text: 4 becomes "4".
    if (profile.contains("schoolGrade")) {
        sets << QStringLiteral("school_grade = ?");
        const Json& grade = profile["schoolGrade"];
        args << (grade.is_number()
                     ? QVariant(QString::number(ArcadeCloudDatabase::tolerantInt(grade)))
                 : grade.is_string() ? QVariant(json::toQString(grade))
                                     : QVariant());
    }
    if (sets.isEmpty())
        return;
    args << playerId;
    tx.exec(QStringLiteral("UPDATE arcade_players SET ") + sets.join(QStringLiteral(", ")) +
                QStringLiteral(" WHERE id = ?"),
            args);
}

} // namespace

// Never fails on odd input: booleans, nulls, arrays, objects and text that is not a number all
// give 0, as does a number with no qint64 value. Text is trimmed and parsed as a real first, so "
// 12 " gives 12.
qint64 ArcadeCloudDatabase::tolerantInt(const Json& value) {
    if (value.is_number_integer())
        return json::asWhole<qint64>(value).value_or(0);
    if (value.is_number_float())
        return json::roundedWhole<qint64>(value.get<double>()).value_or(0);
    if (value.is_string()) {
        bool ok = false;
        const double d = json::toQString(value).trimmed().toDouble(&ok);
        return ok ? json::roundedWhole<qint64>(d).value_or(0) : 0;
    }
    return 0;
}

// Decides throughout whether a slug means a row in arcade_players. "arcade_player:42" gives 42,
// while "arcade_player:-3" and a bare prefix give none.
std::optional<qint64> ArcadeCloudDatabase::familyPlayerId(const QString& slug) {
    if (!slug.startsWith(kCloudPlayerPrefix))
        return std::nullopt;
    const QString rest = slug.mid(kCloudPlayerPrefix.size());
    bool ok = false;
    // The conversion alone is not enough, because it also accepts a sign and surrounding spaces;
    // it does reject numbers too large for qint64.
    const qint64 id = rest.toLongLong(&ok);
    // Only plain decimal digits name a row.
    if (!ok || rest.isEmpty() || !std::all_of(rest.cbegin(), rest.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return std::nullopt;
    return id;
}

Json ArcadeCloudDatabase::profileFor(const QVariantMap& row) {
    const auto text = [&row](const char* column, const QString& fallback) {
        // A column missing from the row reads as null too, so an empty map still produces a
        // profile with the fallback texts.
        const QVariant value = row.value(QString::fromLatin1(column));
        return value.isNull() ? fallback : value.toString();
    };
    Json profile = Json::object();
    profile["nickname"] = json::toStd(text("screen_name", QStringLiteral("Player")));
    profile["avatar"] = json::toStd(text("avatar", QString()));
    profile["language"] = json::toStd(text("language", QStringLiteral("English")));
    const QVariant grade = row.value(QStringLiteral("school_grade"));
    // A null grade leaves the member out altogether. Stored text such as "4" is sent as the number
    // 4, and text that is not a whole number is sent as null.
    if (!grade.isNull()) {
        bool ok = false;
        const int number = grade.toString().trimmed().toInt(&ok);
        profile["schoolGrade"] = ok ? Json(number) : Json();
    }
    return profile;
}

// Collects the player's state from five tables within the caller's transaction, so the parts
// belong to the same moment. bindArcadeCloud relies on this to queue a consistent import.
Json ArcadeCloudDatabase::arcadeSnapshot(const db::ReadTx& tx, const QString& slug) {
    const QVariantMap progress = storedProgress(tx, slug);
    const QVariantMap stats = newestStats(tx, slug);
    Json summary = Json::object();
    // Game XP is kept in two tables that may differ, and the larger one is sent: 300 in the
    // progress row and 250 in the statistics give 300.
    summary["gameXp"] = std::max(storedInt(progress.value(QStringLiteral("xp_game_total"))),
                                 storedInt(stats.value(QStringLiteral("xp"))));
    summary["lessonXp"] = storedInt(progress.value(QStringLiteral("xp_lesson_total")));
    summary["games"] = storedInt(stats.value(QStringLiteral("games_played")));
    summary["words"] = storedInt(stats.value(QStringLiteral("words_completed")));
    summary["streak"] = storedInt(stats.value(QStringLiteral("streak")));
    summary["bestScore"] = storedInt(stats.value(QStringLiteral("best_score")));

    Json cosmetics = noCosmetics();
    Json games = Json::object();
    for (const auto& row :
         tx.select(QStringLiteral("SELECT game_id, data_json FROM arcade_game_progress WHERE "
                                  "student_slug = ? ORDER BY game_id"),
                   {slug})) {
        const QString game = row.value(QStringLiteral("game_id")).toString();
        Json document = db::progress::decodeGameDocument(row.value(QStringLiteral("data_json")));
        // The reserved cosmetics row becomes its own member of the snapshot, the reverse of what
        // mergeGameRows stores. Without such a row the empty default is sent.
        if (game == QLatin1String("arcade_cosmetics"))
            cosmetics = std::move(document);
        else
            games[json::toStd(game)] = std::move(document);
    }
    const auto settings =
        tx.select(QStringLiteral("SELECT file_name, language FROM selected_files WHERE "
                                 "student_slug = ? AND feature = 'hangman_settings' LIMIT 1"),
                  {slug});
    if (!settings.isEmpty()) {
        // Indexing creates the entry when the player has no saved document for this game, and the
        // check below turns that null, or any other non-object, into an object before a member is
        // set.
        Json& hangman = games["hangman"];
        if (!hangman.is_object())
            hangman = Json::object();
        // The selected_files row takes precedence over any settings inside the game document,
        // matching where mergeGameRows writes the choice.
        hangman["settings"] = Json{
            {"file_name", db::variantToJson(settings.first().value(QStringLiteral("file_name")))},
            {"language", db::variantToJson(settings.first().value(QStringLiteral("language")))}};
    }
    Json achievements = Json::array();
    for (const auto& row : tx.select(QStringLiteral("SELECT code FROM student_achievements WHERE "
                                                    "student_slug = ? ORDER BY unlocked_at, code"),
                                     {slug}))
        achievements.push_back(json::toStd(row.value(QStringLiteral("code")).toString()));

    Json snapshot = Json::object();
    snapshot["summary"] = summary;
    snapshot["cosmetics"] = cosmetics;
    snapshot["games"] = games;
    snapshot["achievements"] = achievements;
    return snapshot;
}

QCoro::Task<void> ArcadeCloudDatabase::ensureArcadeCloudTables() {
    auto ensure = db_.ensureGameProgressTable();
    co_await std::move(ensure);
}

QCoro::Task<std::optional<ArcadeCloudBinding>>
ArcadeCloudDatabase::arcadeCloudBinding(QString slug) {
    // The tables must exist before the query, since a player may be looked up before anything was
    // stored.
    auto ensure = ensureArcadeCloudTables();
    co_await std::move(ensure);
    auto read = db_.read([slug](db::ReadTx& tx) { return storedBinding(tx, slug); });
    std::optional<ArcadeCloudBinding> binding = co_await std::move(read);
    co_return binding;
}

QCoro::Task<void> ArcadeCloudDatabase::bindArcadeCloud(QString ownerKey, QString remoteId,
                                                       QString slug) {
    auto ensure = ensureArcadeCloudTables();
    co_await std::move(ensure);
    // A family player's statistics kept by its id alone are linked to its slug first.
    auto link = db_.getArcadeStatsForPlayer(std::nullopt, slug);
    co_await std::move(link);
    // The lambda refers to the coroutine's parameters, which live in its frame; that holds because
    // the write is awaited before the coroutine ends.
    auto bind = db_.write([&](db::WriteTx& tx) {
        // Repeating the same binding returns before anything is queued, so no second import is
        // sent. A different owner or remote player throws, and the existing binding stays.
        if (const auto existing = storedBinding(tx, slug)) {
            if (existing->ownerKey == ownerKey && existing->remoteId == remoteId)
                return;
            throw gamification::RewardStateError(kBoundElsewhere);
        }
        // Starting at revision 0 lets the first record from the cloud pass the revision check in
        // acceptArcadeCloud.
        tx.insert(QStringLiteral("arcade_cloud_bindings"),
                  {{QStringLiteral("student_slug"), slug},
                   {QStringLiteral("owner_key"), ownerKey},
                   {QStringLiteral("remote_id"), remoteId},
                   {QStringLiteral("remote_revision"), 0}});
        // The snapshot is taken in the transaction that creates the binding, so a bound player
        // cannot exist without its import having been queued.
        Json import = Json::object();
        import["type"] = "import";
        import["snapshot"] = arcadeSnapshot(tx, slug);
        queueArcadeCloud(tx, slug, import);
    });
    co_await std::move(bind);
}

// Reading removes nothing: the same rows come back until acceptArcadeCloud deletes them. With 35
// queued operations the first batch holds 30, and the other 5 follow once those are acknowledged.
QCoro::Task<QList<ArcadeCloudPendingRow>> ArcadeCloudDatabase::arcadeCloudPending(QString slug) {
    auto ensure = ensureArcadeCloudTables();
    co_await std::move(ensure);
    auto read = db_.read([slug](db::ReadTx& tx) {
        QList<ArcadeCloudPendingRow> rows;
        for (const auto& row : tx.select(QStringLiteral("SELECT sequence, id, payload FROM "
                                                        "arcade_cloud_outbox WHERE student_slug = "
                                                        "? ORDER BY sequence LIMIT ?"),
                                         {slug, kBatchRows}))
            rows.append({row.value(QStringLiteral("sequence")).toLongLong(),
                         row.value(QStringLiteral("id")).toString(),
                         row.value(QStringLiteral("payload")).toString()});
        return rows;
    });
    QList<ArcadeCloudPendingRow> rows = co_await std::move(read);
    co_return rows;
}

// The order of the steps matters: the tenant check precedes any change, acknowledged rows go next,
// and the record is merged only into a player with nothing left to send.
QCoro::Task<bool> ArcadeCloudDatabase::acceptArcadeCloud(QString slug, Json player,
                                                         QStringList acknowledged) {
    auto ensure = ensureArcadeCloudTables();
    co_await std::move(ensure);
    auto accept = db_.write([&](db::WriteTx& tx) {
        const std::optional<ArcadeCloudBinding> binding = storedBinding(tx, slug);
        if (binding &&
            gamification::RewardAccountStore::isTenantBlocked(tx, slug, binding->ownerKey))
            return false;
        // Matching on the slug as well as the id keeps an acknowledgement from touching another
        // player's queue.
        for (const QString& id : acknowledged)
            tx.exec(
                QStringLiteral("DELETE FROM arcade_cloud_outbox WHERE student_slug = ? AND id = ?"),
                {slug, id});
        // Operations still queued are changes the record may not contain yet, and merging now
        // could overwrite them. The deletions above are still committed, so false here means more
        // has to be sent.
        if (tx.selectValue(
                  QStringLiteral("SELECT 1 FROM arcade_cloud_outbox WHERE student_slug = ? "
                                 "LIMIT 1"),
                  {slug})
                .isValid())
            return false;
        const qint64 revision = tolerantInt(player.value("revision", Json()));
        // An older record is accepted without merging, so late answers cannot undo newer state.
        // With revision 7 stored, 6 is skipped, while 7 is merged again.
        if (binding && revision < binding->remoteRevision)
            return true;
        // Written in the same transaction as the rows it describes, so a failed merge does not
        // leave the higher revision behind.
        tx.exec(QStringLiteral("UPDATE arcade_cloud_bindings SET remote_revision = ? WHERE "
                               "student_slug = ?"),
                {revision, slug});
        const Json summary = player.contains("summary") && player["summary"].is_object()
                                 ? player["summary"]
                                 : Json::object();
        mergeProgressRow(tx, slug, summary);
        mergeStatsRow(tx, slug, summary);
        mergeGameRows(tx, slug, player);
        mergeAchievementRows(tx, slug, player);
        // Only family players have a row in arcade_players; for other slugs a profile in the
        // record is ignored.
        if (const auto id = familyPlayerId(slug); id && player.contains("profile"))
            mergePlayerProfile(tx, *id, player["profile"]);
        // Changes that came from the cloud do not start another upload.
        tx.afterCommit([slug] { gamification::ProgressChanges::instance().notify(slug, true); });
        return true;
    });
    const bool accepted = co_await std::move(accept);
    co_return accepted;
}

QCoro::Task<void> ArcadeCloudDatabase::retireArcadeCloud(QString slug) {
    auto ensure = ensureArcadeCloudTables();
    co_await std::move(ensure);
    auto retire = db_.write([&](db::WriteTx& tx) {
        // With its queue gone the player no longer appears in outboxPlayers, so nothing more is
        // sent from these rows.
        tx.exec(QStringLiteral("DELETE FROM arcade_cloud_outbox WHERE student_slug = ?"), {slug});
        if (const auto id = familyPlayerId(slug))
            tx.exec(QStringLiteral("DELETE FROM arcade_players WHERE id = ?"), {*id});
    });
    co_await std::move(retire);
}

QCoro::Task<QStringList> ArcadeCloudDatabase::outboxPlayers(QString parentOwner,
                                                            QString tenantOwner) {
    auto ensure = ensureArcadeCloudTables();
    co_await std::move(ensure);
    auto read = db_.read([&](db::ReadTx& tx) {
        QStringList slugs;
        for (const auto& row :
             tx.select(QStringLiteral("SELECT student_slug FROM arcade_cloud_outbox "
                                      "WHERE owner_key IN (?, ?) GROUP BY "
                                      "student_slug ORDER BY MIN(sequence)"),
                       {parentOwner, tenantOwner}))
            slugs.append(row.value(QStringLiteral("student_slug")).toString());
        return slugs;
    });
    QStringList slugs = co_await std::move(read);
    co_return slugs;
}

QCoro::Task<void> ArcadeCloudDatabase::updateArcadePlayerProfile(qint64 playerId, qint64 parentId,
                                                                 QVariantMap values) {
    auto ensure = ensureArcadeCloudTables();
    co_await std::move(ensure);
    // The slug has the form familyPlayerId reads back, so later merges find the same row.
    const QString slug = kCloudPlayerPrefix + QString::number(playerId);
    auto update = db_.write([&](db::WriteTx& tx) {
        QStringList sets;
        QVariantList args;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // Column names come from the code's own list, never from the map as given.
            if (it.key() == QLatin1String("id") ||
                !tx.helper().writableColumns().has(QStringLiteral("arcade_players"), it.key()))
                throw gamification::RewardStateError(
                    QStringLiteral("A player's profile names an unknown column."));
            // A column name cannot be bound as a parameter and becomes part of the statement,
            // which is why the check above has to come first.
            sets << it.key() + QStringLiteral(" = ?");
            args << it.value();
        }
        // Without columns there would be no valid SET clause, so an empty edit ends with the same
        // error as an unknown player.
        if (sets.isEmpty())
            throw gamification::RewardStateError(kPlayerNotFound);
        // These follow the column values because the two WHERE placeholders come last in the
        // statement.
        args << playerId << parentId;
        const int changed =
            tx.exec(QStringLiteral("UPDATE arcade_players SET ") + sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" WHERE id = ? AND parent_id = ?"),
                    args);
        // Zero rows means that the player does not exist or belongs to another parent. Throwing
        // here keeps the profile operation from being queued.
        if (changed != 1)
            throw gamification::RewardStateError(kPlayerNotFound);
        // The row is read back after the update so that the operation carries the full profile: an
        // edit of the avatar alone still sends the nickname, language and grade.
        const auto rows =
            tx.select(QStringLiteral("SELECT * FROM arcade_players WHERE id = ?"), {playerId});
        Json operation = Json::object();
        operation["type"] = "profile";
        operation["profile"] = profileFor(rows.isEmpty() ? QVariantMap() : rows.first());
        queueArcadeCloud(tx, slug, operation);
        // Waiting for the commit means listeners are not told of an edit that is then rolled back.
        // The flag passed after a cloud merge is absent here, because this change is local.
        tx.afterCommit([slug] { gamification::ProgressChanges::instance().notify(slug); });
    });
    co_await std::move(update);
}

} // namespace tessaly::arcade

// Unlocked achievements and the quests of each day.

#include "app/db_helper/db_helper.h"
#include "app/db_helper/row_ops_internal.h"

#include <QUuid>

namespace tessaly::db {

namespace {
QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
} // namespace

QCoro::Task<QSet<QString>> DBHelper::getAchievementCodes(QString studentSlug) {
    // The lambda may refer to the parameter because the coroutine's frame holds it until the await
    // below is over.
    auto fetch = read([&studentSlug](ReadTx& tx) {
        QSet<QString> codes;
        for (const SqlRow& row :
             tx.select(QStringLiteral("SELECT code FROM student_achievements WHERE "
                                      "student_slug = ?"),
                       {studentSlug}))
            codes.insert(row.value(QStringLiteral("code")).toString());
        return codes;
    });
    QSet<QString> codes = co_await std::move(fetch);
    co_return codes;
}

QCoro::Task<bool> DBHelper::hasAchievement(QString studentSlug, QString code) {
    // Only the existence of a row matters, so the query selects a constant and stops at the first
    // match; the answer is whether any value came back.
    auto fetch = read([&](ReadTx& tx) {
        return tx
            .selectValue(QStringLiteral("SELECT 1 FROM student_achievements WHERE student_slug = "
                                        "? AND code = ? LIMIT 1"),
                         {studentSlug, code})
            .isValid();
    });
    const bool has = co_await std::move(fetch);
    co_return has;
}

// Records an achievement together with an operation for the queue. An achievement already held
// returns early, so a repeated call inserts, queues and announces nothing.
QCoro::Task<void> DBHelper::unlockAchievement(QString studentSlug, QString code) {
    auto check = hasAchievement(studentSlug, code);
    if (co_await std::move(check))
        co_return;
    auto ensure = ensureGameProgressTable();
    co_await std::move(ensure);
    // Fetched before the write starts, so if this throws, nothing has been inserted yet.
    const auto queue = rowops::requireQueue(links());
    auto unlock = write([&](WriteTx& tx) {
        // The check above ran in a read of its own, so a matching row may have appeared since;
        // Ignore lets an insert that conflicts pass without an error.
        tx.insert(QStringLiteral("student_achievements"),
                  {{QStringLiteral("id"), newId()},
                   {QStringLiteral("student_slug"), studentSlug},
                   {QStringLiteral("code"), code},
                   {QStringLiteral("unlocked_at"), rowops::nowText()}},
                  OnConflict::Ignore);
        // Queued through the same transaction as the insert. The codes are an array even for a
        // single one: code "x" gives type "achievements" and codes ["x"].
        Json op = Json::object();
        op["type"] = "achievements";
        op["codes"] = Json::array({json::toStd(code)});
        queue(tx, studentSlug, op);
        rowops::announceAfterCommit(tx, links(), studentSlug);
    });
    co_await std::move(unlock);
}

// Stores the quest's state as given: progress is the new total, not an amount to add, and a
// conflicting row is replaced as a whole. Each call brings a fresh id, so the id is no lasting
// reference to a quest. Unlike unlockAchievement(), it queues no operation and makes no
// announcement.
QCoro::Task<void> DBHelper::upsertDailyQuest(QString code, QString questDate, QString studentSlug,
                                             qint64 target, qint64 progress, bool completed) {
    auto store = write([&](WriteTx& tx) {
        tx.insert(QStringLiteral("student_daily_quests"),
                  {{QStringLiteral("id"), newId()},
                   {QStringLiteral("student_slug"), studentSlug},
                   {QStringLiteral("quest_date"), questDate},
                   {QStringLiteral("code"), code},
                   {QStringLiteral("target"), target},
                   {QStringLiteral("progress"), progress},
                   {QStringLiteral("completed"), completed ? 1 : 0}},
                  OnConflict::Replace);
    });
    co_await std::move(store);
}

QCoro::Task<SqlRows> DBHelper::getDailyQuests(QString studentSlug, QString questDate) {
    // The date is matched by equality, so questDate must be written exactly as it was passed to
    // upsertDailyQuest(). Sorting by code keeps the order independent of the random ids.
    auto fetch = read([&](ReadTx& tx) {
        return tx.select(QStringLiteral("SELECT * FROM student_daily_quests WHERE student_slug = "
                                        "? AND quest_date = ? ORDER BY code ASC"),
                         {studentSlug, questDate});
    });
    SqlRows rows = co_await std::move(fetch);
    co_return rows;
}

} // namespace tessaly::db

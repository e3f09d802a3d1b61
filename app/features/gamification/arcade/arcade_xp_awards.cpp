/*
 * Books the XP of an arcade round in the local database and then passes a newly booked award on
 * without making the caller wait. ArcadeXpStore::applyEvent does the booking and starts
 * syncAndQueue, which drives the three links that applicationArcadeXpLinks wires up: the cloud
 * sync, the outbox row built by ArcadeSyncQueue, and the copy made by mirrorArcadeXpToCloud. The
 * booking has to come first, because its answer decides whether the links run. The event id
 * travels through all of it and names the cloud award document, which keeps a replay from adding
 * XP twice.
 */
#include "app/features/gamification/arcade/arcade_xp_awards.h"

#include "app/cloud/document_store.h"
#include "app/core/detach.h"
#include "app/core/json_numbers.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/transaction.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/razur_store.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/sync/node_sync_service.h"
#include "app/sync/outbox_staging.h"

#include <cmath>
#include <stdexcept>

namespace tessaly::arcade {

namespace {

// Compared for equality after trimming, while the prefix below marks a whole family of slugs that
// are synced but neither queued nor mirrored.
const QString kGuest = QStringLiteral("arcade_guest");
const QString kPlayerPrefix = QStringLiteral("arcade_player:");

// A stored count read tolerantly: an integer, a real rounded, else its text; 0 otherwise.
qint64 countOf(const app::cloud::FieldValue& value) {
    // The order matters: an integer is returned exactly, without a detour through double. Text
    // such as " 12 " is trimmed and read as 12, and text that is no number gives 0 instead of an
    // error, so one odd field does not stop the mirror.
    if (const auto n = value.asInteger())
        return *n;
    if (const auto d = value.asDouble())
        return json::roundedWhole<qint64>(*d).value_or(0);
    if (const auto t = value.asString()) {
        bool ok = false;
        const double d = t->trimmed().toDouble(&ok);
        return ok ? json::roundedWhole<qint64>(d).value_or(0) : 0;
    }
    return 0;
}

// Null, an array and an empty object all count as no metrics. The outbox payload and the cloud
// award document share this test, so they agree on when the key is left out.
bool hasMetrics(const Json& metrics) {
    return metrics.is_object() && !metrics.empty();
}

QCoro::Task<void> syncAndQueue(ArcadeXpLinks links, bool bound, QString gameId, Json metrics,
                               QString eventId, QString slug, qint64 xp) {
    links.syncPlayer(slug);
    // A bound learner or an arcade player stops after the sync. An unbound slug such as
    // "learner-4" goes on to the queue and the mirror.
    if (bound || slug.startsWith(kPlayerPrefix))
        co_return;
    // Two separate detached tasks, so a slow or failing queue does not hold back the mirror.
    async::detach(QStringLiteral("arcade.xp.queue"),
                  links.queueXpEvent(gameId, metrics, eventId, slug, xp));
    async::detach(QStringLiteral("arcade.xp.mirror"),
                  links.mirror(eventId, gameId, metrics, slug, xp));
}

} // namespace

// An empty std::function would throw only when called, which is after the award has been booked,
// so missing links are refused here.
ArcadeXpStore::ArcadeXpStore(db::DBHelper& db, ArcadeXpLinks links) : db_(db), links_(links) {
    if (!links.syncPlayer || !links.queueXpEvent || !links.mirror)
        throw std::invalid_argument("arcade awards need all their links");
}

QCoro::Task<bool> ArcadeXpStore::applyEvent(QString gameId, Json metrics, QString eventId,
                                            QString slug, ProgressUpdate update, qint64 xp) {
    slug = slug.trimmed();
    if (slug.isEmpty() || slug == kGuest)
        co_return false;
    // Tested before the booking, so no award is recorded that could not be passed on. Blank and
    // guest slugs have already been answered with false by then.
    if (!links_)
        throw std::logic_error("this arcade XP store books no awards");
    // Taken before the first co_await; from there on the coroutine works with these locals and its
    // own parameters and does not touch members of the store.
    const ArcadeXpLinks links = *links_;
    db::DBHelper& database = db_;
    auto record = database.recordArcadeXpAward(eventId, gameId, metrics, slug, update, xp);
    const db::StudentGameXpAwardResult recorded = co_await std::move(record);
    // Without a new booking nothing is started, so the links run once for an award and not for a
    // refused one.
    if (!recorded.awarded)
        co_return false;
    bool bound = false;
    // The lookup is skipped for arcade players because syncAndQueue stops at their prefix whatever
    // the value of bound.
    if (!slug.startsWith(kPlayerPrefix)) {
        auto lookup = database.read([&slug](db::ReadTx& tx) {
            // SQLite refuses a query on a table that does not exist, so its presence is checked
            // first; without the table the learner counts as unbound.
            const bool exists =
                !tx.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                          "AND name = 'arcade_cloud_bindings'"))
                     .isEmpty();
            return exists &&
                   tx.selectValue(QStringLiteral("SELECT 1 FROM arcade_cloud_bindings WHERE "
                                                 "student_slug = ? LIMIT 1"),
                                  {slug})
                       .isValid();
        });
        bound = co_await std::move(lookup);
    }
    // True means booked locally, not delivered. The arguments are taken by value, so the detached
    // task owns what it needs after this coroutine has ended.
    async::detach(QStringLiteral("arcade.xp"),
                  syncAndQueue(links, bound, gameId, metrics, eventId.trimmed(), slug, xp));
    co_return true;
}

Json ArcadeSyncQueue::xpEventPayload(const QString& gameId, const Json& metrics,
                                     const QString& eventId, const QString& slug, qint64 xp) {
    Json payload = Json::object();
    payload["studentSlug"] = json::toStd(slug);
    payload["xp"] = xp;
    // Game "memory" gives the reason "arcade_memory". The event id is sent under the name
    // sessionId.
    payload["reason"] = json::toStd(QStringLiteral("arcade_") + gameId);
    payload["sessionId"] = json::toStd(eventId);
    if (hasMetrics(metrics))
        payload["metrics"] = metrics;
    return payload;
}

QCoro::Task<void> ArcadeSyncQueue::enqueueXpEvent(sync::NodeSyncService& outbox, QString gameId,
                                                  Json metrics, QString eventId, QString slug,
                                                  qint64 xp) {
    // Trimmed again because this is a public entry point that can be called without applyEvent.
    slug = slug.trimmed();
    if (slug.isEmpty() || slug == kGuest)
        co_return;
    const Json payload = xpEventPayload(gameId, metrics, eventId, slug, xp);
    auto send = outbox.sendOrQueue(slug, QStringLiteral("student"), sync::ops::kXpAdd, payload);
    co_await std::move(send);
}

QCoro::Task<void> mirrorArcadeXpToCloud(std::shared_ptr<app::cloud::DocumentStore> documents,
                                        std::function<QCoro::Task<bool>(QString slug)> blocked,
                                        QString eventId, QString gameId, Json metrics, QString slug,
                                        qint64 xp) {
    using namespace app::cloud;
    // Both values become document ids below, so stray blanks would address a different document
    // and defeat the duplicate test.
    slug = slug.trimmed();
    eventId = eventId.trimmed();
    // Zero is the one amount skipped; a negative xp passes and lowers the totals.
    if (slug.isEmpty() || eventId.isEmpty() || xp == 0 || !documents)
        co_return;
    try {
        // Inside the try, so a failing account lookup is logged as well and nothing is mirrored.
        auto check = blocked(slug);
        const bool onRewardsAccount = co_await std::move(check);
        if (onRewardsAccount)
            co_return;
        const DocumentRef progress =
            CollectionRef::at(QStringLiteral("student_progress")).doc(slug);
        const DocumentRef award = progress.collection(QStringLiteral("game_awards")).doc(eventId);
        // Everything is captured by value. The captures live in the closure and not in the
        // coroutine frame, so the closure has to outlive a suspended run.
        TransactionBody body = [progress, award, eventId, gameId, metrics, slug,
                                xp](DocumentTransaction& tx) -> QCoro::Task<void> {
            const DocumentRef awardRef = award;
            const DocumentRef progressRef = progress;
            auto readAward = tx.get(awardRef);
            const DocumentSnapshot existing = co_await std::move(readAward);
            // The award document is the marker that this event was counted; leaving here writes
            // nothing and keeps the totals as they are.
            if (existing.exists)
                co_return;
            // Both reads come before the first write, as a Firestore transaction requires.
            auto readProgress = tx.get(progressRef);
            const DocumentSnapshot current = co_await std::move(readProgress);
            const qint64 lesson = countOf(current.get(QStringLiteral("xp_lesson_total")));
            const qint64 game = countOf(current.get(QStringLiteral("xp_game_total")));
            const qint64 total = countOf(current.get(QStringLiteral("xp_total")));
            FieldMap awardDoc{{QStringLiteral("studentSlug"), FieldValue(slug)},
                              {QStringLiteral("eventId"), FieldValue(eventId)},
                              {QStringLiteral("gameId"), FieldValue(gameId)},
                              {QStringLiteral("xp_awarded"), FieldValue(xp)}};
            if (hasMetrics(metrics))
                awardDoc.set(QStringLiteral("metrics"), FieldValue::fromJson(metrics));
            awardDoc.set(QStringLiteral("awardedAt"), FieldValue::serverTimestamp());
            tx.set(awardRef, awardDoc, SetMode::Merge);
            // The total starts from the larger of the stored total and the sum of its parts. With
            // lesson 100, game 40, total 120 and xp 10 it becomes max(120, 140) + 10 = 150 and the
            // game total 50; a stored total of 160 would become 170.
            const FieldMap progressDoc{
                {QStringLiteral("student_slug"), FieldValue(slug)},
                {QStringLiteral("xp_total"), FieldValue(std::max(total, lesson + game) + xp)},
                {QStringLiteral("xp_game_total"), FieldValue(game + xp)},
                {QStringLiteral("last_game_id"), FieldValue(gameId)},
                {QStringLiteral("last_game_event_id"), FieldValue(eventId)},
                {QStringLiteral("updatedAt"), FieldValue::serverTimestamp()}};
            // Written in the same transaction as the award document, so the marker and the raised
            // totals are committed together. Merge keeps the fields not named here, such as
            // xp_lesson_total.
            tx.set(progressRef, progressDoc, SetMode::Merge);
        };
        auto run = documents->runTransaction(body);
        co_await std::move(run);
    } catch (...) {
        debugLog(QStringLiteral("\u26A0\uFE0F Firestore arcade XP mirror failed for ") + slug +
                 QStringLiteral(": ") + logErrorText(std::current_exception()));
    }
}

ArcadeXpLinks applicationArcadeXpLinks(std::shared_ptr<app::cloud::DocumentStore> documents) {
    ArcadeXpLinks links;
    // This link returns nothing to await, so it detaches the sync itself.
    links.syncPlayer = [](QString slug) {
        async::detach(QStringLiteral("arcade-cloud.award"),
                      ArcadeCloudService::instance().syncPlayer(std::move(slug)));
    };
    links.queueXpEvent = [](QString gameId, Json metrics, QString eventId, QString slug,
                            qint64 xp) {
        return ArcadeSyncQueue::enqueueXpEvent(sync::NodeSyncService::instance(), gameId, metrics,
                                               eventId, slug, xp);
    };
    // The event id comes first here but third in queueXpEvent; both are QString, so a swapped call
    // would still compile. The captured shared pointer keeps the store alive as long as the link,
    // and a null one ends the mirror early.
    links.mirror = [documents](QString eventId, QString gameId, Json metrics, QString slug,
                               qint64 xp) {
        const auto blocked = [](QString learner) {
            return gamification::RewardAccountStore::instance().isBlocked(std::move(learner));
        };
        return mirrorArcadeXpToCloud(documents, blocked, eventId, gameId, metrics, slug, xp);
    };
    return links;
}

} // namespace tessaly::arcade

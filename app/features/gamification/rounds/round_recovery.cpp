/*
 * Works through rounds that a journal still holds as pending. One step fixes the scope revision
 * and the owner, the next joins equal passes in the cloud service's queue and measures the one
 * that runs, and the last hands the journal's rows one by one to the caller's settler. The
 * revision read at the very start travels through every step, so a pass ends once the scope has
 * moved on.
 */
#include "app/features/gamification/rounds/round_recovery.h"

#include "app/core/app_performance.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/rounds/reward_recovery_queue.h"
#include "app/features/gamification/rounds/word_reward_journal.h"
#include "app/services/scope_changes.h"

namespace tessaly::gamification {

// A session text that does not parse counts as an empty object: the round then keeps its id, with
// an empty selection and no scope, stage or content, instead of throwing.
JournalledRound JournalledRound::fromRow(const QVariantMap& row) {
    const Json session = json::parse(row.value(QStringLiteral("session")).toString().toUtf8())
                             .value_or(Json::object());
    const auto objectAt = [&session](const char* key) -> std::optional<Json> {
        if (session.is_object() && session.contains(key) && session[key].is_object())
            return session[key];
        return std::nullopt;
    };
    JournalledRound round;
    round.sessionId = row.value(QStringLiteral("session_id")).toString();
    round.selection = session.is_object() && session.contains("selection") ? session["selection"]
                                                                           : Json::object();
    if (session.is_object() && session.contains("ownerScope") && session["ownerScope"].is_string())
        round.ownerScope = json::toQString(session["ownerScope"]);
    round.arcadeStage = objectAt("arcadeStage");
    round.nativeContent = objectAt("nativeContent");
    return round;
}

QCoro::Task<void> settlePendingRounds(WordRewardJournal& journal, QString owner, QString slug,
                                      int revision, RewardScopeReader scope, RoundSettler settle) {
    auto read = journal.pending(owner, slug);
    const QList<QVariantMap> rows = co_await std::move(read);
    // The settler gets the guarded reader, so a scope change in the middle of a round reads as no
    // owner there too.
    const RewardScopeReader stable = scopeHeldAt(scope, revision);
    for (const QVariantMap& row : rows) {
        auto now = scope();
        const std::optional<QString> current = co_await std::move(now);
        if (current != owner || !rounds::scopeSettledAt(revision))
            co_return;
        bool settled = false;
        try {
            auto again = settle(JournalledRound::fromRow(row), stable);
            settled = co_await std::move(again);
        } catch (...) {
            // The failure ends the pass but is not passed on. If the second of three rows throws,
            // the first stays settled and the third is not tried.
            co_return;
        }
        if (!settled)
            co_return;
    }
}

QCoro::Task<void> queueRecoveryPass(arcade::ArcadeCloudService& cloud, QString kind, QString owner,
                                    int revision, QString slug,
                                    std::function<QCoro::Task<void>()> pass) {
    const QString label = QStringLiteral("recovery.") + kind;
    auto run = cloud.recoveryQueue().run(
        kind, owner, [label, pass] { return AppPerformance::measure(label, pass); }, revision,
        slug);
    co_await std::move(run);
}

QCoro::Task<void>
recoverPendingRounds(arcade::ArcadeCloudService& cloud, RewardScopeReader scope, QString kind,
                     QString slug,
                     std::function<QCoro::Task<void>(QString owner, int revision)> rows) {
    // Read before the owner: a change during the read then shows as a moved revision, where the
    // other order could pair an old owner with the new revision.
    const int revision = SessionScopeChanges::revision();
    auto read = scope();
    const std::optional<QString> owner = co_await std::move(read);
    if (!owner || !rounds::scopeSettledAt(revision))
        co_return;
    const QString ownerScope = *owner;
    auto run =
        queueRecoveryPass(cloud, std::move(kind), ownerScope, revision, std::move(slug),
                          [rows, ownerScope, revision] { return rows(ownerScope, revision); });
    co_await std::move(run);
}

} // namespace tessaly::gamification

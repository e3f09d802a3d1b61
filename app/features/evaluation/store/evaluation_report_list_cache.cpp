/*
 * Loads the saved evaluations of a learner, a centre or the whole device, and caches lists by that
 * scope. loadEvaluationReportList picks the scope, a learner id going before a centre, and matches
 * centres through learnersByKey and learnerCentre. In the cache, watch() starts a scope's first
 * load and invalidate() a further one; load() then writes into the shared entries_ and emits
 * updated(). A generation number per scope decides which of several overlapping loads may write.
 */
#include "app/features/evaluation/store/evaluation_report_list_cache.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/features/evaluation/services/evaluation_history_scope.h"
#include "app/features/evaluation/store/evaluation_local_db.h"

#include <QPointer>

namespace tessaly::evaluation {

// Hashing has_value() beside the text tells an unset id from an empty one, which operator== treats
// as different scopes.
size_t qHash(const EvaluationReportListArgs& args, size_t seed) {
    return ::qHashMulti(seed, args.studentId.value_or(QString()), args.studentId.has_value(),
                        args.franchiseId.value_or(QString()), args.franchiseId.has_value(),
                        args.canonicalOnly);
}

QString learnerCentre(const QVariantMap& row) {
    for (const char* key : {"franchise_id", "franchiseId", "franchiseSlug", "centreId"}) {
        const QVariant value = row.value(QString::fromLatin1(key));
        // The first column that is not NULL decides, even when blank: an empty franchise_id gives
        // an empty centre whatever centreId holds.
        if (!value.isNull())
            return value.toString().trimmed();
    }
    return {};
}

QCoro::Task<QHash<QString, QVariantMap>> learnersByKey(db::DBHelper& database, QStringList keys) {
    keys.removeDuplicates();
    db::SqlRows rows;
    // Two parameters a key: well under the statement's limit.
    constexpr qsizetype kKeysPerRead = 400;
    // 1000 keys take three reads, of 400, 400 and 200.
    for (qsizetype from = 0; from < keys.size(); from += kKeysPerRead) {
        auto read = database.getStudentsBySlugs(keys.mid(from, kKeysPerRead));
        rows += co_await std::move(read);
    }
    QHash<QString, QVariantMap> bySlug, byNumber;
    for (const QVariantMap& row : std::as_const(rows)) {
        bySlug.insert(row.value(QStringLiteral("slug")).toString(), row);
        const QVariant number = row.value(QStringLiteral("studentNumber"));
        if (!number.isNull())
            byNumber.insert(number.toString(), row);
    }
    QHash<QString, QVariantMap> found;
    for (const QString& key : std::as_const(keys)) {
        // The slug goes first: if "42" is one learner's slug and another's number, the key "42"
        // finds the first.
        if (const auto it = bySlug.constFind(key); it != bySlug.constEnd())
            found.insert(key, *it);
        else if (const auto at = byNumber.constFind(key); at != byNumber.constEnd())
            found.insert(key, *at);
    }
    co_return found;
}

QCoro::Task<QList<EvaluationSession>> loadEvaluationReportList(EvaluationLocalDb& store,
                                                               db::DBHelper& database,
                                                               EvaluationReportListArgs args) {
    const QString studentId = args.studentId.value_or(QString());
    if (!studentId.isEmpty()) {
        auto listing = store.listForStudent(studentId);
        QList<EvaluationSession> sessions = co_await std::move(listing);
        // Applies to the learner scope alone; the centre and device lists ignore canonicalOnly.
        if (args.canonicalOnly) {
            QList<EvaluationSession> kept;
            for (const EvaluationSession& s : sessions)
                if (matchesCanonicalEvaluation(studentId, s.corvantaStudentSlug(), s.studentId()))
                    kept.append(s);
            co_return kept;
        }
        co_return sessions;
    }
    auto listing = store.listAll();
    QList<EvaluationSession> sessions = co_await std::move(listing);
    const QString centre = args.franchiseId.value_or(QString()).trimmed();
    if (centre.isEmpty())
        co_return sessions;
    QStringList keys;
    for (const EvaluationSession& s : sessions)
        keys.append(s.studentId());
    auto reading = learnersByKey(database, keys);
    const QHash<QString, QVariantMap> learners = co_await std::move(reading);
    QList<EvaluationSession> kept;
    for (const EvaluationSession& s : sessions) {
        const auto learner = learners.constFind(s.studentId());
        // Both sides are trimmed and must then match exactly. A learner row without a centre gives
        // an empty text, which cannot equal the centre asked for.
        if (learner != learners.constEnd() && learnerCentre(*learner) == centre)
            kept.append(s);
    }
    co_return kept;
}

EvaluationReportListCache::EvaluationReportListCache(Loader loader, QObject* parent)
    : QObject(parent), loader_(std::move(loader)) {}

// The reference points into entries_, and a later insertion can move the entries, so it should not
// be held across another watch().
const EvaluationReportListCache::Entry&
EvaluationReportListCache::watch(const EvaluationReportListArgs& args) {
    auto it = entries_.find(args);
    if (it == entries_.end()) {
        entries_.insert(args, Entry{});
        invalidate(args);
        // Looked up afresh because invalidate() writes to entries_ and starts a load, after which
        // the earlier iterator may no longer hold.
        it = entries_.find(args);
    }
    return *it;
}

void EvaluationReportListCache::invalidate(const EvaluationReportListArgs& args) {
    Entry& entry = entries_[args];
    entry.loading = true;
    // Raising the number outdates loads still running: if load 1 ends after this makes it 2, its
    // result is dropped. The entry's sessions are left alone.
    const int generation = ++entry.generation;
    async::detach(QStringLiteral("evaluation.reports"), load(args, generation));
}

QCoro::Task<void> EvaluationReportListCache::load(EvaluationReportListArgs args, int generation) {
    // The cache may be destroyed while the loader is awaited, so no member is touched afterwards
    // until this pointer has been checked.
    QPointer<EvaluationReportListCache> self(this);
    std::optional<QList<EvaluationSession>> sessions;
    try {
        auto loading = loader_(args);
        sessions = co_await std::move(loading);
    } catch (...) {
        debugLog(QStringLiteral("[evaluation] saved list failed: ") +
                 logErrorText(std::current_exception()));
    }
    if (!self)
        co_return;
    // Fetched only after the await, since entries_ can change while the load is suspended.
    Entry& entry = self->entries_[args];
    // Only the latest load of a scope lands.
    if (entry.generation != generation)
        co_return;
    entry.loading = false;
    // A failed load sets the flag but leaves any earlier list in place.
    entry.failed = !sessions;
    if (sessions)
        entry.sessions = std::move(sessions);
    // Sent on failure as well, so watchers learn that loading has ended. It comes last because a
    // slot may call back into the cache and change entries_.
    emit self->updated(args);
}

} // namespace tessaly::evaluation

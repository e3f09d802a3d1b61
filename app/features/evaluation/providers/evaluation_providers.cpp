/*
 * Hands the evaluation screens their shared objects: one notifier and one save status for each
 * learner and grade. Both lookups work alike: a live entry is returned as it is, while an expired
 * or absent one is made anew and takes the old entry's place. A notifier is built around its key's
 * status, so asking for the notifier also finds or makes the status.
 */
#include "app/features/evaluation/providers/evaluation_providers.h"

#include "app/auth/token_store.h"
#include "app/features/evaluation/providers/evaluation_notifier.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/evaluation/services/evaluation_sync_service.h"
#include "app/features/evaluation/store/evaluation_local_db.h"

namespace tessaly::evaluation {

// Stores before emitting, so a slot that reads status() sees the new value. The signal goes out
// even when the status is the same as before.
void EvaluationSaveStatusHolder::set(EvaluationSaveStatus status) {
    status_ = status;
    Q_EMIT changed(status);
}

EvaluationProviders::EvaluationProviders(std::shared_ptr<EvaluationLocalDb> localDb,
                                         std::shared_ptr<EvaluationSyncService> syncService)
    : localDb_(std::move(localDb)), syncService_(std::move(syncService)) {
    if (!localDb_ || !syncService_)
        throw api::MissingLinksError(
            QStringLiteral("The evaluation services need their store and sync service."));
}

std::shared_ptr<EvaluationProviders> EvaluationProviders::standard(db::DBHelper& database,
                                                                   api::BackendConfig backend,
                                                                   api::SessionLinks links) {
    auto store = std::make_shared<EvaluationLocalDb>(database);
    EvaluationRemoteApi::Options o;
    o.config = std::move(backend);
    // Copied, not moved, because links.scope is read again for the sync service below.
    o.links = links;
    o.tokens = std::make_shared<TokenStore>();
    o.reportFolders = [] { return EvaluationRemoteApi::standardReportFolders(); };
    auto sync = std::make_shared<EvaluationSyncService>(
        store, std::make_shared<EvaluationRemoteApi>(std::move(o)), links.scope);
    return std::make_shared<EvaluationProviders>(store, std::move(sync));
}

std::shared_ptr<EvaluationSaveStatusHolder>
EvaluationProviders::saveStatus(const EvaluationSessionArgs& key) const {
    // An unknown key yields an empty weak pointer, whose lock() is null, so it takes the same path
    // as an expired one.
    if (auto held = statuses_.value(key).lock())
        return held;
    auto made = std::make_shared<EvaluationSaveStatusHolder>();
    statuses_.insert(key, made);
    return made;
}

std::shared_ptr<EvaluationNotifier>
EvaluationProviders::notifier(const EvaluationSessionArgs& key) const {
    if (auto held = notifiers_.value(key).lock())
        return held;
    // The notifier holds its key's status, so the status outlives no save it reports.
    std::shared_ptr<EvaluationSaveStatusHolder> status = saveStatus(key);
    auto made = std::make_shared<EvaluationNotifier>(
        key, localDb_, syncService_, [status](EvaluationSaveStatus value) { status->set(value); });
    notifiers_.insert(key, made);
    return made;
}

} // namespace tessaly::evaluation

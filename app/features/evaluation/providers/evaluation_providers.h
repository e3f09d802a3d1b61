#pragma once

#include "app/api/backend_config.h"
#include "app/api/session_links.h"
#include "app/core/screen_keys.h"
#include "app/features/evaluation/models/evaluation_types.h"

#include <QHash>
#include <QObject>
#include <memory>

namespace tessaly::db {
class DBHelper;
}

namespace tessaly::evaluation {

class EvaluationLocalDb;
class EvaluationNotifier;
class EvaluationSyncService;

// The save status of one (learner, grade), "saved" until the first save is queued.
class EvaluationSaveStatusHolder : public QObject {
    Q_OBJECT
public:
    EvaluationSaveStatus status() const { return status_; }
    void set(EvaluationSaveStatus status);

Q_SIGNALS:
    void changed(EvaluationSaveStatus status);

private:
    EvaluationSaveStatus status_ = EvaluationSaveStatus::saved;
};

// What the evaluation screens share for the run: the local store, one sync service, and one
// notifier and save status per (learner, grade) for as long as a screen holds it. Two equal
// keys share them; once no screen holds a key, the next read starts afresh.
class EvaluationProviders {
public:
    EvaluationProviders(std::shared_ptr<EvaluationLocalDb> localDb,
                        std::shared_ptr<EvaluationSyncService> syncService);

    // Over the database, a publishing client on the gateway's address and the session links.
    static std::shared_ptr<EvaluationProviders>
    standard(db::DBHelper& database, api::BackendConfig backend, api::SessionLinks links);

    const std::shared_ptr<EvaluationLocalDb>& localDb() const { return localDb_; }
    const std::shared_ptr<EvaluationSyncService>& syncService() const { return syncService_; }

    std::shared_ptr<EvaluationNotifier> notifier(const EvaluationSessionArgs& key) const;
    std::shared_ptr<EvaluationSaveStatusHolder> saveStatus(const EvaluationSessionArgs& key) const;

private:
    std::shared_ptr<EvaluationLocalDb> localDb_;
    std::shared_ptr<EvaluationSyncService> syncService_;
    // The screens hold the entries; the family only finds them while they are held.
    mutable QHash<EvaluationSessionArgs, std::weak_ptr<EvaluationNotifier>> notifiers_;
    mutable QHash<EvaluationSessionArgs, std::weak_ptr<EvaluationSaveStatusHolder>> statuses_;
};

inline constexpr ui::ScreenServiceKey<EvaluationProviders> kEvaluationServices{"evaluation"};

} // namespace tessaly::evaluation

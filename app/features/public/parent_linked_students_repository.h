#pragma once

#include "app/api/students_api.h"
#include "app/session/session_scope.h"
#include "app/session/session_storage.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace tessaly {
class Preferences;
}
namespace tessaly::repositories {
class GatewayStudentRepository;
}
namespace tessaly::storage {
class StudentStore;
}

namespace tessaly::parent {

// The learners (players) of the signed-in parent: the cached list at once, then the gateway's,
// which is stored; the cache or the local rows of the session's learners when the gateway
// fails. Every step is tied to the account that was current when the fetch began, so a fetch
// that outlives a change of account never shows or stores another account's learners.
class ParentLinkedStudentsRepository {
public:
    struct Deps {
        std::shared_ptr<repositories::GatewayStudentRepository> gateway;
        std::shared_ptr<storage::StudentStore> students;
        SyncScopeResolver resolveScope;
        Preferences* preferences = nullptr; // the store holding the cached lists
    };
    using EarlyList = std::function<void(const QList<api::StudentDto>&)>;

    static inline const QString kCachePrefix = QStringLiteral("parent_linked_students_v1:");
    static inline const QString kRefused =
        QStringLiteral("Reopen your parent account to refresh your players.");
    static inline const QString kMissingScope = QStringLiteral("Missing parent account scope.");
    static inline const QString kAccountChanged =
        QStringLiteral("Your account changed. Reopen your players.");

    // Every dependency is required.
    explicit ParentLinkedStudentsRepository(Deps deps);

    // early gets the cached list before the gateway answers, and an empty list when the gateway
    // refuses the account (401, 403). The fallback flag tells that the cache or local rows
    // answered.
    QCoro::Task<api::StudentFetchResult> fetch(SessionData session, EarlyList early);

    static bool isParentRole(const QString& role);

private:
    Deps deps_;
};

} // namespace tessaly::parent

#pragma once

#include "app/api/students_api.h"
#include "app/core/errors.h"
#include "app/core/json.h"
#include "app/session/app_session.h"
#include "app/session/session_storage.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::api {
class GatewayClient;
}
namespace tessaly::db {
class DBHelper;
}
namespace tessaly::roster {
class CentreRosterRepository;
}
namespace tessaly::session {
class ActiveTenantStore;
}

namespace tessaly::repositories {

// A linked-learner answer the repository cannot read as a list of learners.
class LinkedStudentsFormatError : public TessalyException {
public:
    using TessalyException::TessalyException;
};

// The learner's settings map as saved on this device (camel-case keys), or none when the learner
// has no saved settings. Never meant to fail; a failure leaves the server row as it came.
using SavedSettingsLoader = std::function<QCoro::Task<std::optional<Json>>(QString slug)>;

// Starts the centre roster push of a stored learner and returns at once.
using RosterPushStarter = std::function<void(QString slug, std::optional<QString> franchiseId)>;
// Over the roster repository: each push runs on in the background.
RosterPushStarter rosterPushStarter(std::shared_ptr<roster::CentreRosterRepository> roster);

// The gateway's learner list (/app/students) as learners: listStudents for staff, stored locally
// and pushed to the roster, falling back to the local learners; fetchLinkedStudents, the strict
// list of a parent's learners. Both lay the learner's settings saved on the device over the
// server's values, so an unsent local change is not undone by an older server row.
class GatewayStudentRepository {
public:
    struct Deps {
        std::shared_ptr<api::GatewayClient> client;
        session::ActiveTenantStore* tenants = nullptr;
        db::DBHelper* database = nullptr;
        std::function<std::optional<AppSession>()> session; // none before start-up made one
        std::function<QCoro::Task<SessionData>()> legacySession;
        RosterPushStarter startRosterPush;
        SavedSettingsLoader loadSavedSettings;
    };
    struct ListOptions {
        std::optional<QString> tenantIdOverride;
        std::optional<QString> centreIdOverride;
    };

    // Every dependency is required.
    explicit GatewayStudentRepository(Deps deps);

    // Never fails for an online failure: the local learners answer instead.
    QCoro::Task<QList<api::StudentDto>> listStudents(ListOptions options = {});
    QCoro::Task<QList<api::StudentDto>> fetchLinkedStudents(std::optional<QString> centreId,
                                                            QString tenantId);

    // A copy of the server row with the saved settings laid over it.
    QCoro::Task<Json> mergeSavedSettingsIntoStudentRow(Json row);

    static inline const QString kSourceHeader = QStringLiteral("x-tessaly-students-source");

private:
    QCoro::Task<QList<api::StudentDto>> listOnline(ListOptions options);
    QCoro::Task<QList<api::StudentDto>> listOffline();

    Deps deps_;
};

template <class T> std::optional<T> firstOrNull(const QList<T>& list) {
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}

} // namespace tessaly::repositories

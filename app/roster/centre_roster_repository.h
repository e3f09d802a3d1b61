#pragma once

#include "app/cloud/cloud_error.h"
#include "app/db_helper/sql.h"
#include "app/db_helper/student_rows.h"
#include "app/session/app_session.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}
namespace tessaly::db {
class DBHelper;
}
namespace tessaly::app::cloud {
class DocumentStore;
}

namespace tessaly::roster {

struct CentreRosterOptions {
    // Required: the local learners, the offline copy and fallback.
    db::DBHelper* database = nullptr;
    // The cloud document store; null when the application has no cloud client, and then every
    // operation answers from the local table.
    std::shared_ptr<app::cloud::DocumentStore> documents;
    // Whether the cloud client is initialised (required with documents).
    std::function<bool()> cloudInitialised;
    // The cloud sign-in's user id, empty when nobody is signed in (may be left empty).
    std::function<QString()> cloudUserId;
    // Required: the current session, none before start-up made one.
    std::function<std::optional<AppSession>()> session;
    // Required: the installation's device id.
    std::function<QCoro::Task<QString>()> deviceId;
    // Required: the key-value preferences store holding the last cloud roster.
    std::function<Preferences&()> preferences;
    // Device clock in epoch milliseconds; the system clock when empty.
    std::function<qint64()> clockMs;
    // A burst of learner pushes gives one counts write this long after the last.
    std::chrono::milliseconds metadataDelay{750};
};

using RosterRows = db::SqlRows;
using RosterHandler = std::function<void(const RosterRows& rows)>;
using RosterErrorHandler = std::function<void(const app::cloud::CloudException& error)>;

// A live roster: cancelled by cancel() or when its owner object is destroyed.
class RosterWatch {
public:
    RosterWatch() = default;
    explicit RosterWatch(QObject* anchor) : anchor_(anchor) {}
    void cancel();
    bool isActive() const { return !anchor_.isNull(); }

private:
    QPointer<QObject> anchor_;
};

// A centre's learner roster in the cloud under the signed-in staff member's tenant
// (tenants/{tenant}/students, classes, groups, rosterMeta/current), so every device of the centre
// sees the same learners. Only staff sessions with an initialised cloud client reach the cloud;
// every other session is answered from the local table. Cloud failures are logged under
// "[centre.roster]" and never reach the caller: writes give up until the next change or load,
// reads fall back to the last cloud copy, else the local table.
class CentreRosterRepository {
public:
    // Throws std::invalid_argument when a required dependency is missing.
    explicit CentreRosterRepository(CentreRosterOptions options);
    ~CentreRosterRepository();
    CentreRosterRepository(const CentreRosterRepository&) = delete;
    CentreRosterRepository& operator=(const CentreRosterRepository&) = delete;

    // The centre's active learners in roster order. A cloud roster also starts a reconciliation
    // and refreshes the local copy, without waiting for either.
    QCoro::Task<RosterRows> loadRoster(QString centreId);
    // First the loadRoster list, then one list per change of the cloud roster; without a cloud
    // scope it ends (onEnd) after the first list.
    RosterWatch watchRoster(QObject* owner, QString centreId, RosterHandler onNext,
                            RosterErrorHandler onError = {}, std::function<void()> onEnd = {});
    // By slug or learner number; inactive learners too.
    QCoro::Task<std::optional<QVariantMap>> loadStudent(QString slugOrNumber);
    QCoro::Task<RosterRows> loadStudentsBySlugs(QStringList slugs);
    // Uploads the centre's local learners the cloud does not have yet, and those whose push
    // failed earlier in this run; never a local row over a document another device keeps. One
    // reconciliation per tenant and centre at a time: a further call joins it.
    QCoro::Task<void> reconcileCentreRoster(QString centreId);
    // Pushes the learner's local row (live edits).
    QCoro::Task<void> syncStudentBySlug(QString slug,
                                        std::optional<QString> franchiseId = std::nullopt);
    QCoro::Task<void> syncStudentRow(QVariantMap row, std::optional<QString> centreId);
    QCoro::Task<void> deactivateStudent(QString slug);

    // What the learner rows tell of their changes; starts the push or deactivation and
    // returns at once.
    db::LearnerRosterHook learnerHook() const;
    // Background work still running (reconciliations, local copies, pending counts writes).
    int pendingWork() const;

    // The activity rule: a boolean `active`, a number other than 0, else the status.
    static bool isRosterActive(const QVariantMap& row);
    // Lower case with every run of other characters than a-z and 0-9 as one "_".
    static QString safeDocId(const QString& text);
    static std::pair<QString, QString> splitDisplayName(const QString& name);
    // Ascending by lower-cased name (else slug).
    static void sortByName(RosterRows& rows);

    struct Impl;

private:
    std::shared_ptr<Impl> d;
};

} // namespace tessaly::roster

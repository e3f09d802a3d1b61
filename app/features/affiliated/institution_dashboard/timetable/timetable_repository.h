#pragma once

#include "app/core/json.h"
#include "app/features/affiliated/timetable_models.h"
#include "app/session/session_scope.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}
namespace tessaly::api {
class NodeBackendApi;
}

namespace tessaly::institution {

using affiliated::TimetableProfile;
using affiliated::TimetableTherapist;
using contract::ClassSession;
using contract::TeachingSpace;

struct TimetableProfilesLoadResult {
    QList<TimetableProfile> profiles;
    std::optional<QString> activeProfileId;
    bool fromServer = false;
};

// A centre's timetable on the gateway with an offline copy in the preferences store. Every key
// carries the sync scope the repository was first used in; once the scope differs it refuses
// all work. Profile writes go to the device first and stay pending until the server took them;
// loads, saves and replays of one scope and centre run one after another, across repositories.
class TimetableRepository {
public:
    struct Deps {
        std::shared_ptr<api::NodeBackendApi> api;
        SyncScopeResolver scopeResolver;
        // Asked at each read and write, so a store replaced meanwhile is never read dead.
        std::function<Preferences&()> preferences;
    };

    static inline const QString kWaitingForSession =
        QStringLiteral("Your timetable is waiting for the saved session to restore.");
    static inline const QString kSessionChanged = QStringLiteral("Timetable session changed");

    // Every dependency is required.
    explicit TimetableRepository(Deps deps);

    QCoro::Task<TimetableProfilesLoadResult> loadProfiles(QString franchiseId);
    QCoro::Task<void> syncPendingProfiles(QString franchiseId);
    // Answers the stored profile, or the copy kept pending when the server cannot be reached.
    QCoro::Task<TimetableProfile> saveRosterTime(QString franchiseId, TimetableProfile profile,
                                                 QString profileId);
    QCoro::Task<bool> hasPendingProfiles(QString franchiseId);
    QCoro::Task<TimetableProfile> setActiveProfile(QString franchiseId, QString profileId);
    QCoro::Task<void> cacheProfiles(QString franchiseId, QList<TimetableProfile> profiles,
                                    std::optional<QString> activeProfileId,
                                    bool preserveActiveSelection = false);
    QCoro::Task<QList<TimetableProfile>> loadCachedProfiles(QString franchiseId);
    QCoro::Task<std::optional<QString>> loadCachedActiveProfileId(QString franchiseId);
    QCoro::Task<void> cacheTeachingSpaces(QString franchiseId, QList<TeachingSpace> spaces);
    QCoro::Task<void> cacheClassSessions(QString franchiseId, QList<ClassSession> sessions);
    QCoro::Task<QList<TeachingSpace>> loadCachedTeachingSpaces(QString franchiseId);
    QCoro::Task<QList<ClassSession>> loadCachedClassSessions(QString franchiseId);
    // From the server, else the offline copy.
    QCoro::Task<QList<TeachingSpace>> loadTeachingSpaces(QString franchiseId);
    QCoro::Task<QList<ClassSession>> loadClassSessions(QString franchiseId);
    // From the server only.
    QCoro::Task<QList<TeachingSpace>> loadTeachingSpacesFromCorvanta(QString franchiseId);
    QCoro::Task<QList<ClassSession>> loadClassSessionsFromCorvanta(QString franchiseId);
    QCoro::Task<QList<TimetableTherapist>> loadTherapists(QString franchiseId);

    // Creates the space or session without a slug and changes the one of `slug` with it; the
    // gateway's answer. The record's own slug is not sent.
    QCoro::Task<Json> saveTeachingSpace(QString franchiseId, TeachingSpace space,
                                        std::optional<QString> slug);
    QCoro::Task<Json> saveClassSession(QString franchiseId, ClassSession session,
                                       std::optional<QString> slug);
    QCoro::Task<Json> deleteTeachingSpace(QString franchiseId, QString slug);
    QCoro::Task<Json> deleteClassSession(QString franchiseId, QString slug);

    // "v2_" and the bound scope, percent-encoded, then "_"; "unbound" before the first check.
    QString prefix() const;

    static bool looksLikeTeachingSpace(const Json& item);
    static bool looksLikeClassSession(const Json& item);

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace tessaly::institution

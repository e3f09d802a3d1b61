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

using affiliated::ClassSessionSummary;
using affiliated::TeachingSpaceSummary;
using affiliated::TimetableProfile;
using affiliated::TimetableTherapist;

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
    QCoro::Task<void> cacheTeachingSpaces(QString franchiseId, QList<TeachingSpaceSummary> spaces);
    QCoro::Task<void> cacheClassSessions(QString franchiseId, QList<ClassSessionSummary> sessions);
    QCoro::Task<QList<TeachingSpaceSummary>> loadCachedTeachingSpaces(QString franchiseId);
    QCoro::Task<QList<ClassSessionSummary>> loadCachedClassSessions(QString franchiseId);
    // From the server, else the offline copy.
    QCoro::Task<QList<TeachingSpaceSummary>> loadTeachingSpaces(QString franchiseId);
    QCoro::Task<QList<ClassSessionSummary>> loadClassSessions(QString franchiseId);
    // From the server only.
    QCoro::Task<QList<TeachingSpaceSummary>> loadTeachingSpacesFromCorvanta(QString franchiseId);
    QCoro::Task<QList<ClassSessionSummary>> loadClassSessionsFromCorvanta(QString franchiseId);
    QCoro::Task<QList<TimetableTherapist>> loadTherapists(QString franchiseId);

    struct SpaceValues {
        QString name;
        int capacity = 10;
        QString colour, therapistSlug;
    };
    struct SessionValues {
        QString name, code, colour;
        int duration = 45;
        QString language, levelCode, teachingSpaceSlug;
    };
    QCoro::Task<Json> createTeachingSpace(QString franchiseId, SpaceValues values);
    QCoro::Task<Json> patchTeachingSpace(QString franchiseId, QString slug, SpaceValues values);
    QCoro::Task<Json> deleteTeachingSpace(QString franchiseId, QString slug);
    QCoro::Task<Json> createClassSession(QString franchiseId, SessionValues values);
    QCoro::Task<Json> patchClassSession(QString franchiseId, QString slug, SessionValues values);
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

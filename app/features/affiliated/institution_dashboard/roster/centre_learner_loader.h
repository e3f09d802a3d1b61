#pragma once

#include "app/api/students_api.h"
#include "app/db_helper/sql.h"
#include "app/features/schedule/attendance_response.h"
#include "app/repositories/gateway_parent_repository.h"
#include "app/session/app_session.h"
#include "app/session/session_storage.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

// The centre dashboard's learner list: numbered loads from the gateway merged with the device's
// rows, the centre's stored roster when the gateway gives nothing, the device alone when the
// online load fails; the parents' attendance answers of the shown day and the learners that can
// receive home lessons.
namespace tessaly::institution::dashboard {

// The 25 lesson-setting keys the merge keeps from the device when the gateway has no value.
const QStringList& lessonSettingKeys();

// The device row with the gateway row laid over it, lesson settings the gateway left blank taken
// back from the device. Neither input changes.
QVariantMap mergeStudentRows(const QVariantMap& deviceRow, const QVariantMap& gatewayRow);
// Whether a guardian chose this learner online: the selection flags first, then the
// selected-learner keys (a flag, or a slug compared with `slug`); none when nothing says.
std::optional<bool> guardianSelectionFlag(const QVariantMap& row, const QString& slug);
// The learner a row names as the guardian's choice; none when it names none.
std::optional<QString> guardianSelectedSlugFromRow(const QVariantMap& row);
// The learner panel's list: "name" or "slug" containing the text (lower case, not trimmed);
// modes other than "all" keep learners with a catch-up target ("catchup_center": "center",
// "catchup_home": "home", others any).
QList<QVariantMap> filterStudents(const QList<QVariantMap>& rows, const QString& query,
                                  const QString& mode, const QHash<QString, QString>& targets);

inline const QString kGuardianNoLinkedNotice =
    QStringLiteral("No students linked to this guardian account online yet.");
inline const QString kOfflineStudentsNotice =
    QStringLiteral("Offline mode — showing last synced students.");

// What a load that is still current publishes.
struct LearnerList {
    QList<QVariantMap> students;
    bool guardianMode = false;
    std::optional<QString> guardianSelectedSlug;
    bool guardianHasNoLinkedStudents = false;
    bool showFranchiseAdminView = false;
    std::optional<QString> notice;
    // Which load published: the search and filter are reset after an online load only.
    enum class Source { Online, DeviceOnly, CentreRoster } source = Source::Online;
    // The placements are joined to the list (not after a centre-roster load).
    bool hydratePlacements = true;
    // Outside guardian mode after an online load: _refreshHomeLessonEligibility(generation).
    bool refreshEligibility = false;
};

// One load's outcome. `published` is none when a newer load started or the screen went (the
// loading cell is then the newer load's); `knownStudentSlugs` is set by every online load that
// reached the gateway, current or not.
struct LearnerLoadOutcome {
    int generation = 0;
    std::optional<QSet<QString>> knownStudentSlugs;
    std::optional<LearnerList> published;
    // The loading cell goes off: a current load published or failed (a failed centre-roster load
    // publishes nothing and leaves the list as it was).
    bool stopLoading = false;
};

// Loads the centre's learners for one dashboard. Loads may overlap; only the newest publishes.
class CentreLearnerLoader {
public:
    struct Deps {
        // The stored legacy session (SessionStorage::read).
        std::function<QCoro::Task<SessionData>()> storedSession;
        // The signed-in session now, none before sign-in.
        std::function<std::optional<AppSession>()> appSession;
        // GatewayStudentRepository::listStudents(tenant, centre).
        std::function<QCoro::Task<QList<api::StudentDto>>(std::optional<QString> tenantId,
                                                          QString centreId)>
            listStudents;
        // InstitutionDashboardFacade::getStudentsBySlugs.
        std::function<QCoro::Task<db::SqlRows>(QStringList)> studentsBySlugs;
        // InstitutionDashboardFacade::getStudentsForFranchise (device-only and centre roster).
        std::function<QCoro::Task<db::SqlRows>(QString)> studentsForFranchise;
        // StudentStore::getStudentsForFranchise of the facade's store (the empty-answer fallback).
        std::function<QCoro::Task<db::SqlRows>(QString)> storeStudentsForFranchise;
        // StudentStore::debugDumpStudent.
        std::function<QCoro::Task<void>(QString)> debugDumpStudent;
        // A fresh GatewayParentRepository's listParents(requireFresh: true).
        std::function<QCoro::Task<QList<repositories::GatewayParent>>()> listFreshParents;
        // Whether the screen is still shown (mounted).
        std::function<bool()> shown;
    };

    // Every dependency is required.
    CentreLearnerLoader(Deps deps, QString franchiseId);
    ~CentreLearnerLoader();

    int generation() const;
    // _loadStudentsByFranchise: raises the generation at once (before its first wait). Its step 2
    // (guardian state, notice and home-lesson set cleared, loading cell on) is the caller's,
    // right before the call.
    QCoro::Task<LearnerLoadOutcome> loadStudentsByFranchise();
    // _loadStudentsFromLocal with the given session, under the current generation.
    QCoro::Task<LearnerLoadOutcome> loadStudentsFromLocal(SessionData session);
    // _loadStudentsFromFranchiseCache, under the current generation.
    QCoro::Task<LearnerLoadOutcome> loadStudentsFromFranchiseCache(QString franchiseId);
    // _refreshHomeLessonEligibility: the signed-in parents' learners (lower case), or none when
    // the list failed, the screen went or a newer load started.
    QCoro::Task<std::optional<QSet<QString>>> refreshHomeLessonEligibility(int generation);

    struct State;

private:
    std::shared_ptr<State> s_;
};

// The parents' answers for the shown day, tied to the sync scope that loaded them.
class AttendanceResponses {
public:
    struct Deps {
        std::function<QCoro::Task<std::optional<QString>>()> resolveSyncScope;
        // InstitutionDashboardFacade::getScheduleRequests(day).
        std::function<QCoro::Task<QList<Json>>(QString)> scheduleRequests;
        // The shown day "yyyy-MM-dd" now.
        std::function<QString()> selectedDayIso;
        std::function<bool()> shown;
        // Hears every change of the responses (a redraw).
        std::function<void()> changed;
    };

    // Every dependency is required.
    explicit AttendanceResponses(Deps deps);
    ~AttendanceResponses();

    const QList<schedule::AttendanceResponse>& responses() const;
    bool loading() const;
    const std::optional<QString>& scope() const;

    // _refreshAttendanceResponses: one at a time; an answer for a day or scope no longer shown
    // is dropped; a failure keeps the held responses.
    QCoro::Task<void> refresh();

    struct State;

private:
    std::shared_ptr<State> s_;
};

} // namespace tessaly::institution::dashboard

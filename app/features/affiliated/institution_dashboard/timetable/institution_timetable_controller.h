#pragma once

#include "app/core/async.h"
#include "app/features/affiliated/institution_dashboard/timetable/timetable_repository.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::institution {

// One centre's timetable as the dashboard and the timetable sheet show it.
struct InstitutionTimetableState {
    bool loading = false;
    QList<TimetableProfile> profiles;
    std::optional<QString> activeProfileId;
    QList<TimetableTherapist> therapists;
    QList<TeachingSpace> teachingSpaces;
    QList<ClassSession> classSessions;
    std::optional<QString> activeTeachingSpaceSlug;

    // Fields not given keep their value; the active space is cleared only by its flag.
    struct Changes {
        std::optional<QString> activeProfileId;
        std::optional<QString> activeTeachingSpaceSlug;
        std::optional<QList<ClassSession>> classSessions;
        bool clearActiveTeachingSpaceSlug = false;
        std::optional<bool> loading;
        std::optional<QList<TimetableProfile>> profiles;
        std::optional<QList<TeachingSpace>> teachingSpaces;
        std::optional<QList<TimetableTherapist>> therapists;
    };
    InstitutionTimetableState copyWith(const Changes& changes) const;

    std::optional<TimetableProfile> activeProfile() const;
    // The roster timing profile ("roster_time" or "roster_space_...") of a teaching space.
    std::optional<TimetableProfile> rosterProfileForSpace(const QString& slug) const;
    QList<TeachingSpace> dedupedTeachingSpaces() const;
    QList<ClassSession> sessionsForActiveTeachingSpace() const;
};

// Holds one centre's timetable: the offline copy at once, the server's data when it comes,
// refreshes on request and the centre's edits through the repository. Loads and refreshes drop
// their results after any edit made meanwhile (the generation) and once disposed.
class InstitutionTimetableController
    : public std::enable_shared_from_this<InstitutionTimetableController> {
public:
    using Listener = std::function<void(const InstitutionTimetableState&)>;

    // The clock gives epoch milliseconds (new profile ids).
    InstitutionTimetableController(std::unique_ptr<TimetableRepository> repository,
                                   QString franchiseId, std::function<qint64()> clockMs);

    const InstitutionTimetableState& state() const { return state_; }
    const QString& franchiseId() const { return franchiseId_; }
    int listen(Listener listener);
    void unlisten(int id);
    bool mounted() const { return mounted_; }
    void dispose();

    QCoro::Task<void> loadInitial();
    QCoro::Task<bool> refreshProfilesFromCloud();
    QCoro::Task<bool> refreshTeachingSpacesAndSessionsFromCloud();
    void ensureActiveTeachingSpaceSelection();
    QCoro::Task<TimetableProfile> saveRosterTime(TimetableProfile profile);
    QCoro::Task<TimetableProfile> activateTimetableProfile(TimetableProfile profile);
    void selectTeachingSpace(QString slug);
    QCoro::Task<bool> hasPendingSaves();
    // Creates the space or session without a slug and changes the one of `slug` (cleaned) with
    // it; the record's own slug is not read. Answers it as saved and kept: a space made the
    // active one, a session's space slug cleaned.
    QCoro::Task<TeachingSpace> saveTeachingSpace(TeachingSpace space,
                                                 std::optional<QString> slug = std::nullopt);
    QCoro::Task<void> deleteTeachingSpace(QString slug);
    QCoro::Task<ClassSession> saveClassSession(ClassSession session,
                                               std::optional<QString> slug = std::nullopt);
    QCoro::Task<void> deleteClassSession(QString slug);

    // "corvanta:" then one pair of braces taken off, trimmed before and after.
    static QString cleanSlug(const QString& slug);
    static QList<TeachingSpace> teachingSpacesFromProfiles(const QList<TimetableProfile>& p);
    static QList<ClassSession> classSessionsFromProfiles(const QList<TimetableProfile>& p);
    static QList<TeachingSpace> dedupeTeachingSpaces(const QList<TeachingSpace>& s);
    static QList<ClassSession> dedupeClassSessions(const QList<ClassSession>& s);
    static bool sameProfiles(const QList<TimetableProfile>& a, const QList<TimetableProfile>& b);
    static bool sameTeachingSpaces(const QList<TeachingSpace>& a, const QList<TeachingSpace>& b);
    static bool sameClassSessions(const QList<ClassSession>& a, const QList<ClassSession>& b);

private:
    QCoro::Task<void> loadInitialNow();
    void setState(InstitutionTimetableState next);
    void update(const InstitutionTimetableState::Changes& changes);
    QCoro::Task<void> storeSpaces();
    // The space as saved, made the active one and stored; a space without a slug is only
    // answered.
    QCoro::Task<TeachingSpace> keepSavedSpace(QString slug, TeachingSpace values);
    // The same for a class session.
    QCoro::Task<ClassSession> keepSavedSession(QString slug, ClassSession values);
    QCoro::Task<void> storeSessions();

    std::unique_ptr<TimetableRepository> repository_;
    QString franchiseId_;
    std::function<qint64()> clockMs_;
    InstitutionTimetableState state_;
    QHash<int, Listener> listeners_;
    int nextListener_ = 0;
    bool mounted_ = true;
    bool loadingInitial_ = false;
    bool loadedOnce_ = false;
    bool refreshingProfiles_ = false;
    bool refreshingSpaces_ = false;
    int generation_ = 0;
    async::SharedInFlight<void> initialLoad_;
};

} // namespace tessaly::institution

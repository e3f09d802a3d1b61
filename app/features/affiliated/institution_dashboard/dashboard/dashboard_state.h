#pragma once

#include "app/roster/exact_roster_layout.h"
#include "app/roster/roster_entry.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <optional>

namespace tessaly::institution {

// The two views of the roster card: the whole day, or one slot at a time.
enum class DashboardRosterView { day, session };

// The tabs of the centre dashboard, by their fixed index.
enum DashboardTab : int {
    kRosterTab = 0,
    kStudentsTab = 1,
    kCatchupTab = 2,
    // "Report Card": report management and the saved assessments.
    kReportCardTab = 3,
    // "Upload Stories": the way into the story builder.
    kStoryUploadTab = 4,
};
inline constexpr int kDashboardTabCount = 5;

// A roster slot holds at most this many learners, whatever the teaching space's capacity.
inline constexpr int kSlotCapacity = 10;

// Everything the centre dashboard shows and remembers while it is open. Every part of the
// dashboard reads and writes these fields; they start as listed.
struct InstitutionDashboardState {
    // Centre identity.
    QString franchiseId;
    QString franchiseName = QStringLiteral("Center");
    QString franchiseAvatar;
    std::optional<QString> loadedRouteFranchiseId;

    // Tabs.
    int currentTab = kRosterTab;

    // Roster day.
    QDateTime selectedDay;
    QList<QDateTime> slotStarts; // not `slots`: Qt reserves the word
    QList<roster::ExactRosterSlotPtr> exactSlots;
    roster::SlotEntries slotAssignments;
    QHash<QString, int> studentSlotIndex;
    bool rosterLoading = false;
    DashboardRosterView rosterViewMode = DashboardRosterView::day;
    int focusedSessionIndex = -1;
    bool rosterSelectionMode = false;
    // In the order of selection.
    QStringList selectedRosterSlugs;
    std::chrono::minutes slotLength{45};
    QString dayStartTime = QStringLiteral("07:30");
    int invalidBookingCount = 0;
    std::optional<QString> firstRosterSlug;
    std::optional<int> firstRosterSlotIndex;

    // Learners.
    QList<QVariantMap> students;
    QSet<QString> knownStudentSlugs;
    int studentsLoadGeneration = 0;
    bool guardianMode = false;
    bool guardianHasNoLinkedStudents = false;
    bool showFranchiseAdminView = false;
    std::optional<QString> studentsNotice;
    std::optional<QString> guardianSelectedSlug;
    QSet<QString> homeLessonEligibleSlugs;
    QList<QVariantMap> centrePresence;
    bool attendanceResponsesLoading = false;
    std::optional<QString> attendanceResponsesScope;
    // A learner-list load is running; each published online load raises the reset count, which
    // empties the learners tab's search and filter.
    bool studentsLoading = false;
    int studentsSearchResets = 0;

    // Catch-up and timetable.
    bool catchupsLoading = false;
    bool catchupsReloadPending = false;
    QMap<QString, QString> catchupTargetBySlug;
    bool initialTimetableLoadQueued = false;
    bool timetableProfilesRefreshing = false;
    QSet<QString> legacySessionMigrationsQueued;
    bool legacyScheduleIdsMigrated = false;

    // Refresh bookkeeping.
    bool initialDataLoadStarted = false;
    bool initialDataLoading = false;
    bool rosterRefreshAfterStudentsQueued = false;
    bool authoritativeRosterRefreshing = false;
    std::optional<QDateTime> lastAuthoritativeRosterRefreshAt;
    bool liveRosterSignalsRefreshing = false;
    std::optional<QDateTime> lastLiveRosterSignalsAt;
    bool centreActivityRefreshing = false;
    bool sharedRosterRefreshing = false;
    std::optional<QString> rosterImportStatus;
    int rosterLoadGeneration = 0;
    int rosterWriteRevision = 0;
    int pendingRosterSaves = 0;
    QMap<QString, int> rosterCloudSeedRevisions;
    QSet<QString> queuedRosterCloudSeeds;
    int scheduleStreamGeneration = 0;
    int scheduleStreamEventCount = 0;

    // Notifications and logout.
    QList<QVariantMap> institutionNotifications;
    int newNotificationCount = 0;
    bool loggingOut = false;
};

} // namespace tessaly::institution

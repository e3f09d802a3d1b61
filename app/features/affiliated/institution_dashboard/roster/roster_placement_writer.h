#pragma once

#include "app/db_helper/learner_row.h"
#include "app/db_helper/transaction.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_day_loader.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"
#include "app/features/affiliated/institution_dashboard/roster/schedule_store.h"
#include "app/features/affiliated/institution_dashboard/services/institution_dashboard_facade.h"
#include "app/features/affiliated/institution_dashboard/timetable/institution_timetable_controller.h"
#include "app/sync/serial_work.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Roster placement writes: a slot's learners become the day's `schedule` rows and the day's
// SCHEDULE_SYNC_DAY outbox row in one write, one write after another on the screen's chain.
namespace tessaly::institution::dashboard {

using contract::ClassSession;
using contract::TeachingSpace;

// What the writes read of the screen and ask of it.
class RosterWriteHost : public RosterDayHost {
public:
    // _rosterSessionForSlot (the card's resolution of a slot's class session).
    virtual std::optional<ClassSession> rosterSessionForSlot(const InstitutionTimetableState& state,
                                                             int slotIndex) const = 0;
    // _slots, _slotTimeString, _slotLength, _dayStartTime.
    virtual int shownSlotCount() const = 0;
    virtual QString slotTimeString(int slotIndex) const = 0;
    virtual RosterTiming rosterTiming() const = 0;
    // The slot's learners as shown (a copy).
    virtual QList<db::LearnerRow> slotLearners(int slotIndex) const = 0;
    // _showDashboardSnackBar.
    virtual void showDashboardSnackBar(const QString& message) = 0;
    // _cacheCurrentRosterAssignments.
    virtual void cacheCurrentRosterAssignments() = 0;
    // _loadRoster(background, no catch-ups), after the last pending write.
    virtual void reloadRosterAfterWrites() = 0;
    // _applyRosterTimingFromProfile.
    virtual void applyRosterTimingFromProfile(const TimetableProfile& profile, bool reload) = 0;
    // Runs fn once after the next redraw.
    virtual void afterNextFrame(std::function<void()> fn) = 0;
    // The dashboard's copy for a key of its table in the dashboard's language; a host without
    // one gives the key back and the writer shows its English.
    virtual QString dashboardText(const QString& key) const { return key; }
};

// A slot write with everything captured when it was scheduled.
struct SlotWrite {
    int slotIndex = -1;
    QDate day;
    QString teachingSpaceSlug;
    QString slotLabel;
    QList<db::LearnerRow> learners;
    InstitutionTimetableState timetable;
    std::optional<ClassSession> session;
    bool showFeedback = true;
    bool syncCloud = true;
};

// The writes' snack-bar texts, keys of the dashboard's copy table, with their English.
inline const QString kSavedSlotKey = QStringLiteral("roster.saved");
inline const QString kSavedOfflineSlotKey = QStringLiteral("roster.savedOffline");
inline const QString kFailedToSaveScheduleKey = QStringLiteral("roster.saveFailed");
inline const QString kFailedToSaveSchedule = QStringLiteral("Failed to save schedule");
// "Saved 08:15 (3)".
QString savedSlotText(const QString& slotLabel, int learners);
// "Saved on this device for 08:15. Waiting to sync online."
QString savedOfflineSlotText(const QString& slotLabel);
// The same three in the language of the copy that `text` reads (a key it gives back reads as
// the English).
using DashboardText = std::function<QString(const QString& key)>;
QString savedSlotText(const DashboardText& text, const QString& slotLabel, int learners);
QString savedOfflineSlotText(const DashboardText& text, const QString& slotLabel);
QString failedToSaveScheduleText(const DashboardText& text);

class RosterPlacementWriter {
public:
    struct Deps {
        std::shared_ptr<ScheduleStore> schedule;
        // The facade's staged syncScheduleDay: the change, the read-back and the outbox row in
        // one write, then the send.
        std::function<QCoro::Task<bool>(ScheduleDayWrite)> syncScheduleDay;
        std::function<session::FranchiseSessionIds()> sessionIds;
        // The centre's timetable controller now.
        std::function<std::shared_ptr<InstitutionTimetableController>()> timetable;
        // The legacy session's user slug (uncleaned).
        std::function<QString()> userSlug;
        std::chrono::milliseconds createSessionLimit{8000};
    };

    RosterPlacementWriter(Deps deps, QString franchiseId, QObject* owner, RosterWriteHost* host);
    ~RosterPlacementWriter();

    std::shared_ptr<const RosterWriteCounters> counters() const;

    // _saveRoster: caches the shown day, raises the write revision and the pending count, runs
    // the task after every earlier one, and reloads in the background after the last one.
    QCoro::Task<bool> saveRoster(std::function<QCoro::Task<bool>()> task);
    // Ends once every write scheduled before the call has run; counts as no write itself.
    QCoro::Task<void> settleQueuedWrites();
    // _saveSlotAssignments: captures the slot now and hands the write to saveRoster.
    QCoro::Task<bool> saveSlotAssignments(int slotIndex, bool showFeedback = true,
                                          bool syncCloud = true);
    // _saveSlotAssignmentsCaptured: yes when the slot was stored; the day is sent after the
    // commit whether or not the screen is still open, and feedback shows only while it is.
    QCoro::Task<bool> saveSlotAssignmentsCaptured(SlotWrite write);
    // _syncStoredScheduleScope: the stored day sent as it stands.
    QCoro::Task<bool> syncStoredScheduleScope(QDate day, QString teachingSpaceSlug,
                                              QString weekDay);
    // _ensureSessionForSlot: never fails.
    QCoro::Task<std::optional<ClassSession>> ensureSessionForSlot(InstitutionTimetableState state,
                                                                  int slotIndex);
    // _queueLegacyRosterSessionAssignmentMigration.
    void queueLegacyRosterSessionAssignmentMigration(const TimetableProfile& profile);
    // _currentUserSlug.
    QString currentUserSlug() const;

    // The ids a day's rows are read under, and the one they are written under.
    QCoro::Task<QStringList> resolveScheduleFranchiseIds();
    QString scheduleStorageFranchiseId() const;

    struct State;

private:
    std::shared_ptr<State> s_;
};

} // namespace tessaly::institution::dashboard

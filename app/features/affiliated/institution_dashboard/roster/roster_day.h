#pragma once

#include "app/db_helper/sql.h"
#include "app/features/affiliated/institution_dashboard/roster/schedule_store.h"
#include "app/roster/exact_roster_layout.h"
#include "app/roster/roster_entry.h"
#include "app/roster/roster_student_index.h"
#include "app/session/tenant/franchise_scope.h"

#include <QCoro/QCoroTask>
#include <QDate>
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

// A roster day as the dashboard shows it: its exact slots, the learners placed in each and the
// rules that join them to the centre's learner list. Pure over the values it is given.
namespace tessaly::institution::dashboard {

using SlotAssignments = roster::SlotEntries;

// The shown day's roster fields of the dashboard state.
struct RosterDayModel {
    QList<QDateTime> slotStarts; // not `slots`: Qt reserves the word
    QList<roster::ExactRosterSlotPtr> exactSlots;
    SlotAssignments slotAssignments;
    QHash<QString, int> studentSlotIndex;
    int invalidBookingCount = 0;
};

// A placement as the day's layout reads it: the slot normalised, the booking decoded (none when
// it is no booking the roster knows).
roster::RosterDayRow normalizedRosterRow(const RosterPlacement& placement);

// Steps 10.1 to 10.4 of a load: lays the rows out on the day's template slots and places each
// learner (its record in the learner list, else one named after its key) in its slot with its
// row's class session and booking.
RosterDayModel layoutRosterDay(const QDate& day, const QList<QDateTime>& templateSlots,
                               std::chrono::minutes slotLength,
                               const QList<roster::RosterDayRow>& rows,
                               const QList<QVariantMap>& students);

// Steps 10.1 to 10.6 and 10.8 of applying a load on the state's fields: the day laid out, the
// learners joined and tagged with their slots.
void applyLoadedRoster(RosterDayModel& model, QList<QVariantMap>& students, const QDate& day,
                       const QList<QDateTime>& templateSlots, std::chrono::minutes slotLength,
                       const QList<roster::RosterDayRow>& rows);

// Lays each placed learner's record in the learner list over its entry; true when a name or
// avatar changed.
bool hydrateSlotAssignmentsWithStudents(SlotAssignments& assignments,
                                        const QList<QVariantMap>& students);
bool slotAssignmentsContainFallbackNames(const SlotAssignments& assignments);
// Sets "scheduledSlot" (the clock label of the learner's slot) or removes it.
void updateStudentScheduledTags(QList<QVariantMap>& students,
                                const QHash<QString, int>& studentSlotIndex,
                                const QList<QDateTime>& slotList);
// The first learner of the lowest occupied slot.
std::optional<QString> computeFirstRosterSlug(const SlotAssignments& assignments);
// Drops selected keys no longer placed; the selection mode goes off with an empty selection.
void pruneRosterSelection(const SlotAssignments& assignments, QSet<QString>& selected,
                          bool& selectionMode);

// _applySharedRosterRows' list: incoming rows merged over the current learners, current learners
// of the last server list kept, sorted by name.
QList<QVariantMap> sharedRosterRows(const QList<QVariantMap>& current,
                                    const QList<QVariantMap>& incoming,
                                    const QSet<QString>& knownStudentSlugs);

// The view cache's copies of a day (_cacheCurrentRosterAssignments).
void cacheRosterDay(roster::RosterViewCache& cache, const QString& key,
                    const RosterDayModel& model);

// The centre's ids: resolveFranchiseAliasIds of the screen's id, then the canonical id.
QStringList scheduleFranchiseIdFallbacks(const QString& franchiseId,
                                         const session::FranchiseSessionIds& session);
// The fallbacks, then the ids `franchises` holds for them; the fallbacks when the read fails.
QCoro::Task<QStringList> resolveScheduleFranchiseIds(ScheduleStore& schedule,
                                                     QStringList fallbacks);
// The columns and indexes the schedule writes need are the database's ensure steps when the file
// opens (never an ALTER per write): this only makes sure it is open.
QCoro::Task<void> ensureScheduleWriteSchema(ScheduleStore& schedule);
// The day's rows through the weekly roster store, normalised, by slot.
QCoro::Task<QList<roster::RosterDayRow>> fetchScheduleFromAws(ScheduleStore& schedule, QDate day,
                                                              QStringList franchiseIds,
                                                              QString teachingSpaceSlug,
                                                              QString scheduleKey, QString weekDay);
// Moves rows stored under the other ids to the canonical id, under the write lock; only for a
// UUID canonical id. A failure for one id is logged and the next tried.
QCoro::Task<void> migrateLegacyScheduleFranchiseIds(ScheduleStore& schedule, QString canonicalId,
                                                    QStringList franchiseIds);

} // namespace tessaly::institution::dashboard

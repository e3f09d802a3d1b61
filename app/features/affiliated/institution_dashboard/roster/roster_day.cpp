/*
 * Turns the stored placements of one day into the model the dashboard shows and joins that model
 * to the centre's learner list. Placements become normalised rows, the rows are laid out on the
 * template slots, the placed entries are filled from the learner list, and the learners in turn
 * get the clock label of their slot. Slot indices tie the parts together: an index into the slot
 * starts is also the key of the assignments and the value of the learner index. The schedule
 * functions at the end hold no state and work through the store they are given.
 */
#include "app/features/affiliated/institution_dashboard/roster/roster_day.h"

#include "app/core/json_variant.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/variant_kind.h"
#include "app/features/affiliated/institution_dashboard/roster/centre_learner_loader.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_rules.h"

#include <QSet>
#include <algorithm>

namespace tessaly::institution::dashboard {

namespace {

// The learner of a placed entry: its slug, else its number, trimmed.
QString entryKey(const roster::RosterEntry& entry) {
    return entry.key().trimmed();
}

// A row's decoded booking as the text `schedule` keeps; none without one.
std::optional<QString> rosterBookingText(const std::optional<QVariantMap>& booking) {
    if (!booking)
        return std::nullopt;
    return QString::fromUtf8(json::dump(json::fromVariantMap(*booking)));
}

} // namespace

roster::RosterDayRow normalizedRosterRow(const RosterPlacement& placement) {
    roster::RosterDayRow out;
    // A slot text that normalizeSlot gives nothing for goes on as it was stored, so the row still
    // reaches the layout instead of being dropped here.
    out.slot = normalizeSlot(placement.slot).value_or(placement.slot);
    out.learner = placement.learnerSlug;
    out.sessionSlug = placement.classSessionSlug;
    if (placement.booking)
        out.booking = decodeCorvantaBooking(*placement.booking);
    return out;
}

RosterDayModel layoutRosterDay(const QDate& day, const QList<QDateTime>& templateSlots,
                               std::chrono::minutes slotLength,
                               const QList<roster::RosterDayRow>& rows,
                               const QList<QVariantMap>& students) {
    RosterDayModel model;
    const roster::ExactRosterLayout layout =
        roster::ExactRosterLayout::build(templateSlots, day, slotLength, rows);
    model.exactSlots = layout.exactSlots;
    // Rows the layout could not place show up in this count only; no assignment is made for them.
    model.invalidBookingCount = int(layout.unplaced.size());
    // Runs parallel to exactSlots, so index i means the same slot in both lists, in
    // studentSlotIndex and in the keys of slotAssignments.
    for (const roster::ExactRosterSlotPtr& slot : layout.exactSlots)
        model.slotStarts << slot->start();

    // Here the first learner of a key wins, while hydrateSlotAssignmentsWithStudents looks up the
    // last one. With the same key at positions 0 and 3, the entry is built from 0 and a later
    // hydration lays 3 over it.
    QHash<QString, qsizetype> learnerAt;
    for (qsizetype i = 0; i < students.size(); ++i) {
        const QString key = rosterStudentKey(students[i]);
        if (!learnerAt.contains(key))
            learnerAt.insert(key, i);
    }
    for (int i = 0; i < layout.exactSlots.size(); ++i) {
        for (const roster::RosterDayRow& row : layout.exactSlots[i]->students) {
            const QString& key = row.learner;
            // A row without a learner or a slot gets no entry and no index, although the exact
            // slot that holds it stays in the model.
            if (key.isEmpty() || row.slot.isEmpty())
                continue;
            // A later slot overwrites an earlier one. A learner placed in slots 2 and 5 has an
            // entry in both, but the index says 5, so the learner's tag shows the start of slot 5.
            model.studentSlotIndex.insert(key, i);
            const auto at = learnerAt.constFind(key);
            roster::RosterEntry entry = at != learnerAt.constEnd()
                                            ? roster::RosterEntry::ofLearner(students[at.value()])
                                            : roster::RosterEntry::placeholder(key);
            entry.sessionSlug = row.sessionSlug;
            entry.booking = rosterBookingText(row.booking);
            // The list for slot i is created by its first entry, so a slot without a usable row
            // has no key in the assignments.
            model.slotAssignments[i].append(std::move(entry));
        }
    }
    return model;
}

void applyLoadedRoster(RosterDayModel& model, QList<QVariantMap>& students, const QDate& day,
                       const QList<QDateTime>& templateSlots, std::chrono::minutes slotLength,
                       const QList<roster::RosterDayRow>& rows) {
    // The model is replaced as a whole, so nothing of the day shown before survives in it; the
    // learner list is only updated in place.
    model = layoutRosterDay(day, templateSlots, slotLength, rows, students);
    if (!students.isEmpty())
        hydrateSlotAssignmentsWithStudents(model.slotAssignments, students);
    // Learners not placed on this day must lose their tag too, or they would keep the slot of the
    // day shown before.
    for (QVariantMap& learner : students) {
        const auto at = model.studentSlotIndex.constFind(rosterStudentKey(learner));
        if (at != model.studentSlotIndex.constEnd() && at.value() < model.slotStarts.size())
            learner.insert(QStringLiteral("scheduledSlot"),
                           roster::rosterClockLabel(model.slotStarts[at.value()]));
        else
            learner.remove(QStringLiteral("scheduledSlot"));
    }
    // Second pass for entries still named after their key. A learner missing from the list keeps
    // that name, so the test can hold while hydration changes nothing; the tags are then left as
    // the loop above set them.
    if (!students.isEmpty() && slotAssignmentsContainFallbackNames(model.slotAssignments) &&
        hydrateSlotAssignmentsWithStudents(model.slotAssignments, students))
        updateStudentScheduledTags(students, model.studentSlotIndex, model.slotStarts);
}

bool hydrateSlotAssignmentsWithStudents(SlotAssignments& assignments,
                                        const QList<QVariantMap>& students) {
    if (assignments.isEmpty() || students.isEmpty())
        return false;
    // The last learner of a key wins; only the placed ones are read into records.
    QHash<QString, qsizetype> byKey;
    for (qsizetype i = 0; i < students.size(); ++i) {
        // Trimmed on both sides, here and in entryKey, so spaces around a stored key do not stop
        // the match.
        const QString key = rosterStudentKey(students[i]).trimmed();
        if (!key.isEmpty())
            byKey.insert(key, i);
    }
    if (byKey.isEmpty())
        return false;
    bool changed = false;
    for (auto it = assignments.begin(); it != assignments.end(); ++it) {
        for (roster::RosterEntry& entry : it.value()) {
            const QString key = entryKey(entry);
            const auto learner = byKey.constFind(key);
            if (key.isEmpty() || learner == byKey.constEnd())
                continue;
            // Copies taken before the overlay, as it changes the entry they are read from.
            const QString name = entry.name();
            const QString avatar = entry.avatar();
            // Only the learner record is overlaid; the entry's class session and booking come from
            // the schedule row and stay. Changes to fields other than name and avatar are applied
            // but not reported in the result.
            entry.learner.overlay(
                roster::RosterEntry::ofLearner(students[learner.value()]).learner);
            if (entry.name() != name || entry.avatar() != avatar)
                changed = true;
        }
    }
    return changed;
}

bool slotAssignmentsContainFallbackNames(const SlotAssignments& assignments) {
    for (const QList<roster::RosterEntry>& entries : assignments) {
        for (const roster::RosterEntry& entry : entries) {
            const QString key = entryKey(entry);
            // An entry without a key cannot be looked up in the learner list, so it does not count
            // as waiting for a name.
            if (key.isEmpty())
                continue;
            const QString name = entry.name().trimmed();
            // A placeholder carries its key as its name: key "anna-b" with name "anna-b" counts as
            // a fallback, with name "Anna B" it does not.
            if (name.isEmpty() || name == key)
                return true;
        }
    }
    return false;
}

void updateStudentScheduledTags(QList<QVariantMap>& students,
                                const QHash<QString, int>& studentSlotIndex,
                                const QList<QDateTime>& slotList) {
    for (QVariantMap& learner : students) {
        const auto at = studentSlotIndex.constFind(rosterStudentKey(learner));
        // The index and the slot list arrive separately, so a position outside the list is treated
        // as not placed.
        if (at != studentSlotIndex.constEnd() && at.value() >= 0 && at.value() < slotList.size())
            learner.insert(QStringLiteral("scheduledSlot"),
                           roster::rosterClockLabel(slotList[at.value()]));
        else
            learner.remove(QStringLiteral("scheduledSlot"));
    }
}

std::optional<QString> computeFirstRosterSlug(const SlotAssignments& assignments) {
    // QMap iterates its slot indices in ascending order.
    for (const QList<roster::RosterEntry>& entries : assignments) {
        if (entries.isEmpty())
            continue;
        // Only the first entry of a slot is looked at; when its key is blank the search moves on
        // to the next slot.
        const QString key = entryKey(entries.first());
        if (!key.isEmpty())
            return key;
    }
    return std::nullopt;
}

void pruneRosterSelection(const SlotAssignments& assignments, QSet<QString>& selected,
                          bool& selectionMode) {
    QSet<QString> placed;
    for (const QList<roster::RosterEntry>& entries : assignments) {
        for (const roster::RosterEntry& entry : entries) {
            const QString key = entryKey(entry);
            if (!key.isEmpty())
                placed.insert(key);
        }
    }
    // The placed keys are trimmed and compared as exact text, so the selection must hold trimmed
    // keys in the same letter case, or they are dropped as no longer placed.
    selected.intersect(placed);
    if (selected.isEmpty())
        selectionMode = false;
}

QList<QVariantMap> sharedRosterRows(const QList<QVariantMap>& current,
                                    const QList<QVariantMap>& incoming,
                                    const QSet<QString>& knownStudentSlugs) {
    QHash<QString, QVariantMap> index;
    // Keyed by the lower-case slug; of two current learners with the same slug the later one is
    // used.
    for (const QVariantMap& learner : current)
        index.insert(studentSlug(learner).toLower(), learner);
    QList<QVariantMap> merged;
    QSet<QString> mergedSlugs;
    for (const QVariantMap& row : incoming) {
        const QString key = studentSlug(row).toLower();
        const auto known = index.constFind(key);
        merged << (known != index.constEnd() ? mergeStudentRows(known.value(), row) : row);
    }
    for (const QVariantMap& learner : merged) {
        const QString key = studentSlug(learner).toLower();
        if (!key.isEmpty())
            mergedSlugs.insert(key);
    }
    // The known slugs are compared with lower-case keys, so they must be lower case themselves.
    // With current a, b, c, incoming a and known a, b, the result holds a merged, b kept as it
    // was, and no c.
    for (const QString& slug : knownStudentSlugs) {
        if (!mergedSlugs.contains(slug) && index.contains(slug))
            merged << index.value(slug);
    }
    const auto nameOf = [](const QVariantMap& learner) {
        const QString name = variantText(learner.value(QStringLiteral("name")));
        return (name.isEmpty() ? studentSlug(learner) : name).toLower();
    };
    // Stable, so among equal names the incoming rows stay ahead of the kept learners. The order
    // follows the lower-case text, not a locale's rules.
    std::stable_sort(merged.begin(), merged.end(), [&](const QVariantMap& a, const QVariantMap& b) {
        return nameOf(a) < nameOf(b);
    });
    return merged;
}

void cacheRosterDay(roster::RosterViewCache& cache, const QString& key,
                    const RosterDayModel& model) {
    // The slot starts, the learner index and the invalid booking count are not cached; whoever
    // restores a day has to get them another way.
    cache.save(key, model.exactSlots, model.slotAssignments);
}

QStringList scheduleFranchiseIdFallbacks(const QString& franchiseId,
                                         const session::FranchiseSessionIds& session) {
    QStringList out;
    // Keeps the order of the aliases and drops repeats after trimming: " c1", "c1", "c2" with the
    // canonical id "c2" gives c1, c2.
    for (const QString& id : session::resolveFranchiseAliasIds(franchiseId, session)) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty() && !out.contains(trimmed))
            out << trimmed;
    }
    const QString canonical = session::resolveCanonicalFranchiseId(franchiseId, session).trimmed();
    if (!canonical.isEmpty() && !out.contains(canonical))
        out << canonical;
    return out;
}

QCoro::Task<QStringList> resolveScheduleFranchiseIds(ScheduleStore& schedule,
                                                     QStringList fallbacks) {
    // Hands on the store's own task, so the store must outlive the wait.
    return schedule.centreIds(std::move(fallbacks));
}

QCoro::Task<void> ensureScheduleWriteSchema(ScheduleStore& schedule) {
    return schedule.open();
}

QCoro::Task<QList<roster::RosterDayRow>>
fetchScheduleFromAws(ScheduleStore& schedule, QDate day, QStringList franchiseIds,
                     QString teachingSpaceSlug, QString scheduleKey, QString weekDay) {
    // Opened before the read, so the function also works as the first use of the store.
    co_await schedule.open();
    const QString iso = isoDate(day);
    auto read = schedule.readDay(franchiseIds, iso, teachingSpaceSlug);
    const QList<RosterPlacement> placements = co_await std::move(read);
    QList<roster::RosterDayRow> out;
    out.reserve(placements.size());
    for (const RosterPlacement& placement : placements)
        out << normalizedRosterRow(placement);
    // The week day and the schedule key serve this log line only; the rows are chosen by centre
    // ids, date and teaching space.
    debugLog(QStringLiteral("📅 roster day ") + iso + u' ' + weekDay + QStringLiteral(" key=") +
             scheduleKey + QStringLiteral(" space=") + teachingSpaceSlug +
             QStringLiteral(" rows=") + QString::number(out.size()));
    co_return out;
}

QCoro::Task<void> migrateLegacyScheduleFranchiseIds(ScheduleStore& schedule, QString canonicalId,
                                                    QStringList franchiseIds) {
    const QString target = canonicalId.trimmed();
    // An id without a dash, such as "centre12", ends the move here and the rows stay under the ids
    // they have.
    if (!target.contains(u'-'))
        co_return;
    auto move = schedule.moveToCentreId(target, std::move(franchiseIds));
    co_await std::move(move);
}

} // namespace tessaly::institution::dashboard

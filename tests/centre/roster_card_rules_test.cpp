// The roster pill's parent answer: which answer a placed learner's booking shows.
#include "app/features/affiliated/institution_dashboard/dashboard/roster_card_rules.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::institution;
using schedule::AttendanceResponse;

namespace {

const QString kDay = QStringLiteral("2026-01-05"); // a Monday
const QString kSpace = QStringLiteral("blue-room");

// Builds a parent's answer that was updated on the day before the booking, at 10:00 plus the given
// minute. The minute therefore orders the answers in time and also identifies which one was
// picked. Space and day default to those of the booking, so a case can change just one of them.
AttendanceResponse answer(const QString& learner, const QString& type, const QString& slot,
                          const QString& session, int minute, const QString& space = kSpace,
                          const QString& day = kDay) {
    AttendanceResponse r;
    r.studentSlug = learner;
    r.day = day;
    r.slot = slot;
    r.teachingSpaceSlug = space;
    r.classSessionSlug = session;
    r.requestType = type;
    r.status = QStringLiteral("pending");
    r.updatedAt = QDateTime(QDate(2026, 1, 4), QTime(10, minute), Qt::LocalTime);
    return r;
}

// The slot and learner are what the pill asks with, and responses are all the answers on hand.
// expectedMinute is compared only when an answer is expected.
struct RequestCase {
    const char* what;
    QList<AttendanceResponse> responses;
    QString slot;
    QVariantMap learner;
    std::optional<QString> expectedType; // none: no answer
    int expectedMinute = 0;
};

} // namespace

TEST(RosterPillRequest, TheBookingsLatestAnswerByItsIdsSessionSpaceAndSlot) {
    // Slots 08:00 and 08:45; the 08:00 slot has its session from the timing profile ("phonics"),
    // 08:45 none. Ann sits in 08:00 under her slug; number 0042 is placed with a session of its
    // own on its row.
    InstitutionDashboardState s;
    s.selectedDay = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::LocalTime);
    // A slot's position in this list is also its key in slotAssignments: the text "08:00" leads to
    // index 0 and the learners placed there, "08:45" to index 1, which has nobody placed.
    s.slotStarts = {QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::LocalTime),
                    QDateTime(QDate(2026, 1, 5), QTime(8, 45), Qt::LocalTime)};
    roster::RosterEntry placedNumber = roster::RosterEntry::ofLearner({{"studentNumber", "0042"}});
    // This session belongs to the row and takes precedence over the slot's "phonics", so an answer
    // for "maths" at 08:00 matches this learner, while the same answer for Ann does not.
    placedNumber.sessionSlug = QStringLiteral("maths");
    s.slotAssignments[0] = {roster::RosterEntry::ofLearner(
                                {{"slug", "ann"}, {"name", "Ann"}, {"externalSlug", "ann-ext"}}),
                            placedNumber};
    InstitutionTimetableState timetable;
    contract::ClassSession phonics;
    phonics.slug = QStringLiteral("phonics");
    timetable.classSessions = {phonics};
    affiliated::TimetableProfile profile;
    // The profile maps a slot's clock label to a session's slug, so the label must be written as
    // the slot's time is, here "08:00".
    profile.slotSessionAssignments = affiliated::SlotAssignments{{"08:00", "phonics"}};
    roster_card::RosterTimetable t;
    // The roster timetable keeps a bare pointer, so the local timetable has to live for as long as
    // t is used.
    t.timetable = &timetable;
    t.rosterProfile = profile;
    t.activeSpaceSlug = kSpace;

    // The pill's maps carry a single id each, less than the placed rows do. Ann's "ann-ext" can be
    // found only through her placed row, and "42" has to meet the row's "0042".
    const QVariantMap ann{{"slug", "ann"}};
    const QVariantMap number{{"studentNumber", "42"}};
    // The cases from another teaching space to a kind that is no answer each take Ann's matching
    // answer and change one field, so a single lost comparison makes exactly that case fail. In
    // the case of three answers the minutes are 5, 9 and 7: the latest stands in the middle, so
    // taking the first or the last of the list would be caught.
    const QList<RequestCase> cases{
        {"none given", {}, "08:00", ann, std::nullopt},
        {"the one answer for the booking",
         {answer("ann", "attending", "08:00", "phonics", 1)},
         "08:00",
         ann,
         QStringLiteral("attending"),
         1},
        {"the one updated last of three",
         {answer("ann", "attending", "08:00", "phonics", 5),
          answer("ann", "do_at_home", "08:00", "phonics", 9),
          answer("ann", "not_attending", "08:00", "phonics", 7)},
         "08:00",
         ann,
         QStringLiteral("do_at_home"),
         9},
        {"an id of the placed row the pill's map lacks",
         {answer("ann-ext", "not_attending", "08:00", "phonics", 3)},
         "08:00",
         ann,
         QStringLiteral("not_attending"),
         3},
        {"another teaching space",
         {answer("ann", "attending", "08:00", "phonics", 1, "red")},
         "08:00",
         ann,
         std::nullopt},
        {"another class session",
         {answer("ann", "attending", "08:00", "maths", 1)},
         "08:00",
         ann,
         std::nullopt},
        {"another day",
         {answer("ann", "attending", "08:00", "phonics", 1, kSpace, "2026-01-06")},
         "08:00",
         ann,
         std::nullopt},
        {"another slot",
         {answer("ann", "attending", "08:45", "phonics", 1)},
         "08:00",
         ann,
         std::nullopt},
        {"another learner",
         {answer("ben", "attending", "08:00", "phonics", 1)},
         "08:00",
         ann,
         std::nullopt},
        {"a kind that is no answer",
         {answer("ann", "reschedule", "08:00", "phonics", 1)},
         "08:00",
         ann,
         std::nullopt},
        {"the placed row's own session, leading zeros aside",
         {answer("0042", "attending", "08:00", "maths", 2)},
         "08:00",
         number,
         QStringLiteral("attending"),
         2},
        {"a slot without a session matches an answer without one",
         {answer("ann", "attending", "08:45", "", 4)},
         "08:45",
         ann,
         QStringLiteral("attending"),
         4},
        {"a slot text that names no slot looks up no session",
         {answer("ann", "attending", "09:30", "", 6)},
         "09:30",
         ann,
         QStringLiteral("attending"),
         6},
    };
    for (const RequestCase& c : cases) {
        // The learner's ids, session and space are not passed in directly; they come from the
        // state and timetable, with the slot's text as the way in.
        const auto found =
            roster_card::scheduleRequestFor(c.responses, t, s, kDay, c.slot, c.learner);
        // Presence is compared before anything is read, so neither side is dereferenced when it is
        // empty. A failure here ends the whole test, not just the case.
        ASSERT_EQ(found.has_value(), c.expectedType.has_value()) << c.what;
        if (found) {
            EXPECT_EQ(found->requestType, *c.expectedType) << c.what;
            // The type alone could agree by chance between two answers for one booking; the minute
            // shows that the right one was returned.
            EXPECT_EQ(found->updatedAt.time().minute(), c.expectedMinute) << c.what;
        }
    }
}

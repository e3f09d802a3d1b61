// The weekly roster cache over a real file, the exact slot layout, the learner index and the
// roster view cache.

#include "app/db_helper/db_helper.h"
#include "app/features/affiliated/institution_dashboard/roster/schedule_store.h"
#include "app/roster/exact_roster_layout.h"
#include "app/roster/roster_student_index.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::roster;
using db::ReadTx;
using db::SqlRows;
using db::WriteTx;
using institution::ScheduleDayScope;
using institution::ScheduleStore;
using test::runTask;

namespace {

// Keys must be Latin-1. If a key is given twice, the later value replaces the earlier one.
QVariantMap row(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    QVariantMap m;
    for (const auto& [k, v] : entries)
        m.insert(QString::fromLatin1(k), v);
    return m;
}

// ---- weekly roster ---------------------------------------------------------------------------

class WeeklyRoster : public test::ProcessStateFixture {
protected:
    // The database is opened once the base fixture is ready, so the helpers below can rely on an
    // open database.
    void SetUp() override {
        test::ProcessStateFixture::SetUp();
        runTask(db().open());
    }
    db::DBHelper& db() { return tmp.helper(); }

    // Inserts by plain SQL, past the store, and leaves no entry in schedule_weekly_days. A test
    // that needs the day recorded as well calls record().
    void addRow(const QString& centre, const QString& day, const QString& slot, const QString& slug,
                const QString& space = {}) {
        tmp.exec("INSERT INTO schedule (franchise_id, day, slot, student_slug, "
                 "teaching_space_slug) VALUES (?, ?, ?, ?, ?)",
                 {centre, day, slot, slug, space});
    }
    // Always writes the empty teaching space, so it describes the centre's day outside any
    // particular room.
    void record(const QString& day, int authored, const QString& centre = "c1") {
        tmp.exec("INSERT OR REPLACE INTO schedule_weekly_days (franchise_id, day, "
                 "teaching_space_slug, authored) VALUES (?, ?, '', ?)",
                 {centre, day, authored});
    }
    // "day slot slug" of what a day reads.
    QStringList readDay(const QString& day, const QStringList& ids = {"c1", "alias"},
                        const QString& space = {}) {
        // The callback holds the arguments by reference, so the task has to be run before this
        // function returns, as the loop below does. The second scope field, the centre that rows
        // are written for, stays empty for a read.
        auto read = db().read([&](ReadTx& tx) {
            return ScheduleStore::patternDay(tx, ScheduleDayScope{ids, {}, day, space});
        });
        QStringList out;
        for (const auto& r : runTask(std::move(read)))
            out.append(r.day + QLatin1Char(' ') + r.slot + QLatin1Char(' ') + r.learnerSlug);
        return out;
    }
    void mark(const QString& day, bool authored) {
        runTask(db().write([&](WriteTx& tx) {
            ScheduleStore::markDay(tx, ScheduleDayScope{{"c1", "alias"}, "c1", day, {}}, authored);
        }));
    }
    // Three outcomes: 1 for an authored day, 0 for a recorded copy, -1 for no record at all. The
    // query filters by day alone, so it suits tests that record a day for a single centre.
    int authoredOf(const QString& day) {
        const QVariant v =
            tmp.value("SELECT authored FROM schedule_weekly_days WHERE day = ?", {day});
        return v.isValid() ? v.toInt() : -1;
    }

    test::TempDatabase tmp;
};

TEST_F(WeeklyRoster, ADayReadsTheLatestEarlierDayOfItsWeekday) {
    addRow("c1", "2024-04-02", "09:00", "ana"); // Tuesday the 2nd
    addRow("alias", "2024-04-02", "08:00", "ben");
    addRow("c1", "2024-04-02", "09:00", "zed", "room-b"); // another teaching space
    addRow("other", "2024-04-09", "09:00", "cid");        // another centre
    // The rows of the 2nd are found two weeks later and come back under the requested day. Both
    // centre ids contribute, sorted by slot. The row of "other" on the 9th is nearer but must not
    // count as the template.
    EXPECT_EQ(readDay("2024-04-16"), (QStringList{"2024-04-16 08:00 ben", "2024-04-16 09:00 ana"}));
    EXPECT_EQ(readDay("2024-04-02"), (QStringList{"2024-04-02 08:00 ben", "2024-04-02 09:00 ana"}));
    // The 15th follows the 2nd but is no Tuesday, so weekday matters and not just the nearest
    // earlier day.
    EXPECT_TRUE(readDay("2024-04-15").isEmpty()); // a Monday
    // The search never looks forward: the 26th of March is a Tuesday, but its only candidates come
    // later.
    EXPECT_TRUE(readDay("2024-03-26").isEmpty()); // before any template
    EXPECT_EQ(readDay("2024-04-16", {"c1"}, "room-b"), QStringList{"2024-04-16 09:00 zed"});
    // No centre ids means no rows, not the rows of every centre.
    EXPECT_TRUE(readDay("2024-04-16", {}).isEmpty());
    // An emptied day (a record without rows) is the template of the days after it.
    record("2024-04-09", 1);
    // The 9th now lies closer to the 16th than the 2nd does, and it is empty, so the older rows
    // must not show through.
    EXPECT_TRUE(readDay("2024-04-16").isEmpty());
}

TEST_F(WeeklyRoster, AnAuthoredMarkDropsLaterCopiesButKeepsLaterAuthoredDays) {
    // Three later days surround the mark on the 9th: a copied Tuesday, an authored Tuesday and a
    // copied Wednesday. Only the first may be dropped.
    addRow("c1", "2024-04-16", "09:00", "copy");
    record("2024-04-16", 0);
    addRow("c1", "2024-04-23", "09:00", "mine");
    record("2024-04-23", 1);
    addRow("c1", "2024-04-17", "09:00", "wed"); // another weekday
    record("2024-04-17", 0);
    mark("2024-04-09", true);
    EXPECT_EQ(authoredOf("2024-04-09"), 1);
    // Both the record and its rows go. Left behind, either one would still act as a nearer
    // template than the newly authored 9th.
    EXPECT_EQ(authoredOf("2024-04-16"), -1);
    EXPECT_EQ(tmp.value("SELECT count(*) FROM schedule WHERE day = '2024-04-16'").toInt(), 0);
    EXPECT_EQ(authoredOf("2024-04-23"), 1);
    // The authored 23rd keeps its own row, although the copy between it and the 9th is gone.
    EXPECT_EQ(readDay("2024-04-23"), QStringList{"2024-04-23 09:00 mine"});
    EXPECT_EQ(authoredOf("2024-04-17"), 0);

    // A mark that is not authored never downgrades, and a new one is recorded as not authored.
    mark("2024-04-09", false);
    EXPECT_EQ(authoredOf("2024-04-09"), 1);
    mark("2024-04-30", false);
    // The 30th had no record before, so this mark creates one with 0, in contrast to the 9th,
    // which stays at 1.
    EXPECT_EQ(authoredOf("2024-04-30"), 0);
    EXPECT_EQ(authoredOf("2024-04-23"), 1);
}

TEST_F(WeeklyRoster, APlacementReadBackIsThePlacementWritten) {
    using institution::RosterPlacement;
    // The read and the write share this scope, so the round trip covers exactly one day in one
    // room.
    const ScheduleDayScope day{{"c1", "alias"}, "c1", "2024-04-16", "room-a"};
    // NULL and the empty text stay apart, and a booking keeps its text.
    const QList<RosterPlacement> placed{
        {"c1", "2024-04-16", "Tue", "09:00", "ana", "room-a", "", std::nullopt},
        {"c1", "2024-04-16", QString(), "09:00", "ben", "room-a", QString(),
         QStringLiteral(R"({"source":"corvanta_student_schedules","id":7})")},
        {"c1", "2024-04-16", "Tue", "10:00", "cid", "room-a", "session-1", QString("")},
    };
    runTask(db().write([&](WriteTx& tx) { ScheduleStore::replaceDay(tx, day, placed); }));
    auto read = db().read([&](ReadTx& tx) { return ScheduleStore::storedDay(tx, day); });
    EXPECT_EQ(runTask(std::move(read)), placed);
    // QString treats a null string and an empty one as equal, so comparing placements cannot prove
    // that the difference was stored. Asking the table does: only ben has NULL in both text
    // columns together with a booking.
    EXPECT_EQ(tmp.rows("SELECT student_slug FROM schedule WHERE week_day IS NULL AND "
                       "class_session_slug IS NULL AND corvanta_booking IS NOT NULL")
                  .size(),
              1);
    // Only ana has no booking. The empty but present booking text of cid must not turn into NULL.
    EXPECT_EQ(tmp.rows("SELECT 1 FROM schedule WHERE corvanta_booking IS NULL").size(), 1);
}

TEST_F(WeeklyRoster, MaterializeCopiesTheTemplateWithNewIdsForTheGivenCentre) {
    addRow("alias", "2024-04-02", "09:00", "ana");
    addRow("c1", "2024-04-02", "10:00", "ben");
    // Taken before any copying, so that the last part can prove that the ids there are new.
    const auto idsBefore = tmp.rows("SELECT id FROM schedule ORDER BY id");
    runTask(db().write([&](WriteTx& tx) {
        ScheduleStore::materializeDay(tx,
                                      ScheduleDayScope{{"c1", "alias"}, "c1", "2024-04-16", {}});
    }));
    // One template row belongs to the alias and one to c1. Both are copied to the 16th, and the
    // next check shows that both copies are filed under c1.
    EXPECT_EQ(tmp.rows("SELECT * FROM schedule WHERE day = '2024-04-16'").size(), 2);
    EXPECT_EQ(tmp.value("SELECT count(*) FROM schedule WHERE day = '2024-04-16' AND franchise_id "
                        "= 'c1'")
                  .toInt(),
              2);
    // A day that is its own template is replaced by fresh copies.
    runTask(db().write([&](WriteTx& tx) {
        // Source and target are the same day here, so the two rows have to survive their own
        // replacement. The count of 2 below rules out both lost and doubled rows.
        ScheduleStore::materializeDay(tx,
                                      ScheduleDayScope{{"c1", "alias"}, "c1", "2024-04-02", {}});
    }));
    const auto own = tmp.rows("SELECT id, franchise_id FROM schedule WHERE day = '2024-04-02'");
    ASSERT_EQ(own.size(), 2);
    // The row that belonged to the alias is now under c1 as well, and no id from before is used
    // again.
    for (const auto& r : own) {
        EXPECT_EQ(r.value("franchise_id").toString(), "c1");
        for (const auto& old : idsBefore)
            EXPECT_NE(r.value("id"), old.value("id"));
    }
    // Learners and slots are unchanged after the replacement.
    EXPECT_EQ(readDay("2024-04-02"), (QStringList{"2024-04-02 09:00 ana", "2024-04-02 10:00 ben"}));
}

// ---- exact slots
// -----------------------------------------------------------------------------------

const QDate kDay(2024, 4, 16);

// Local time on kDay, the same day that the layouts are built for.
QDateTime at(int h, int m, int s = 0) {
    return QDateTime(kDay, QTime(h, m, s));
}

// Without a booking the field is empty, which is distinct from a booking with no entries.
RosterDayRow dayRow(const QString& slot, const QString& learner = {}, const QString& session = {},
                    std::optional<QVariantMap> booking = std::nullopt) {
    return RosterDayRow{slot, learner, session, std::move(booking)};
}

// "HH:mm:ss-HH:mm:ss label [learners]" per slot.
QStringList describe(const ExactRosterLayout& layout) {
    QStringList out;
    for (const auto& slot : layout.exactSlots) {
        QStringList learners;
        for (const auto& r : slot->students)
            learners.append(r.learner);
        // The session sits between label and learners, so a slot without one shows two spaces
        // before the bracket, as in "07:30  [a]". The expected texts below depend on that.
        out.append(slot->start().toString("HH:mm:ss") + QLatin1Char('-') +
                   slot->end().toString("HH:mm:ss") + QLatin1Char(' ') + slot->slot() +
                   QLatin1Char(' ') + slot->sessionSlug() + QStringLiteral(" [") +
                   learners.join(QLatin1Char(',')) + QLatin1Char(']'));
    }
    return out;
}

TEST(ExactRosterLayout, RowsLandInExactSlotsOrAreLeftUnplaced) {
    struct Case {
        const char* name;
        RosterDayRow row;
        const char* slot; // "" when unplaced
    };
    // The exact end wins over both the rounded one and the slot text: the slot says 10:00, yet it
    // ends at 09:40:30.
    const QVariantMap booking{
        {"startTime", "9:00"}, {"endTimeExact", "09:40:30"}, {"endTime", "10:00"}};
    // A lone start gets the default 45 minutes, so 07:30 ends at 08:15, while 23:40 would end at
    // 00:25 the next day and is refused. Labels keep the text as written apart from the outer
    // blanks.
    const Case cases[] = {
        {"range", dayRow("07:30 - 08:15", "a"), "07:30:00-08:15:00 07:30 - 08:15  [a]"},
        {"start only", dayRow(" 07:30 ", "a"), "07:30:00-08:15:00 07:30  [a]"},
        {"en dash", dayRow("07:30\u201308:00", "a"), "07:30:00-08:00:00 07:30\u201308:00  [a]"},
        {"booking times", dayRow("09:00-10:00", "a", {}, booking),
         "09:00:00-09:40:30 09:00-10:00  [a]"},
        {"three parts", dayRow("07:30 - 08:00 - 08:30"), ""},
        {"end before start", dayRow("08:00 - 07:30"), ""},
        {"hour 24", dayRow("24:00"), ""},
        {"bad end", dayRow("08:00 - 8:7"), ""},
        {"no slot", dayRow({}, "a"), ""},
        {"past midnight", dayRow("23:40"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No configured starts are passed, so any slot in the result comes from the row itself.
        const auto layout = ExactRosterLayout::build({}, kDay, std::chrono::minutes(45), {c.row});
        if (QString::fromUtf8(c.slot).isEmpty()) {
            EXPECT_TRUE(layout.exactSlots.isEmpty());
            // A row that cannot be placed is still reported, so its learner is not silently lost.
            EXPECT_EQ(layout.unplaced.size(), 1);
        } else {
            EXPECT_EQ(describe(layout), QStringList{QString::fromUtf8(c.slot)});
            EXPECT_TRUE(layout.unplaced.isEmpty());
        }
    }
}

TEST(ExactRosterLayout, SessionsAndBookingSourcesSeparateSlotsAndConfiguredStartsFillGaps) {
    const QVariantMap legacy{{"source", "corvanta_student_schedules"}};
    // All four 10:00 rows cover the same time. They differ in session, booking source or just in
    // the spacing of the slot text, and are listed out of order to exercise sorting.
    const QList<RosterDayRow> rows = {
        dayRow("10:00 - 10:45", "b", "s2"),
        dayRow("10:00 - 10:45", "a", "s1"),
        dayRow("10:00-10:45", "c", "s1", legacy),
        dayRow("10:00 - 10:45", "d", "s1"),
        dayRow("07:30 - 08:00", "e"),
    };
    // 07:30 still gets its own slot because the row there ends at 08:00 and the configured one at
    // 08:15. 10:00 adds nothing, since its 45 minutes match existing slots, and the repeated 12:00
    // gives one slot.
    const QList<QDateTime> configured = {at(7, 30), at(10, 0), at(12, 0), at(12, 0)};
    const auto layout = ExactRosterLayout::build(configured, kDay, std::chrono::minutes(45), rows);
    // Order is by start, then end, then session, with the other booking source after the plain
    // rows of the same session. Learners a and d share a slot in input order, while c stays apart
    // despite equal time and session.
    EXPECT_EQ(
        describe(layout),
        (QStringList{"07:30:00-08:00:00 07:30 - 08:00  [e]", "07:30:00-08:15:00 07:30  []",
                     "10:00:00-10:45:00 10:00 - 10:45 s1 [a,d]",
                     "10:00:00-10:45:00 10:00-10:45 s1 [c]",
                     "10:00:00-10:45:00 10:00 - 10:45 s2 [b]", "12:00:00-12:45:00 12:00  []"}));
    // Slot 3 holds c, whose booking names the source. Slot 2 has the same times and session
    // without it.
    EXPECT_TRUE(layout.exactSlots[3]->fromCorvanta());
    EXPECT_FALSE(layout.exactSlots[2]->fromCorvanta());
    EXPECT_EQ(layout.exactSlots[2]->duration(), std::chrono::minutes(45));
}

TEST(ExactRosterLayout, ClockTextsAndLabels) {
    struct Case {
        const char* text;
        std::optional<QTime> time;
    };
    // A one-digit hour, seconds and outer blanks are accepted. Values past 23:59:59, a three-digit
    // hour, a dot as separator and empty text give no time.
    for (const Case& c :
         {Case{"7:05", QTime(7, 5)}, Case{" 17:00:30 ", QTime(17, 0, 30)},
          Case{"23:59:59", QTime(23, 59, 59)}, Case{"24:00", std::nullopt},
          Case{"12:60", std::nullopt}, Case{"12:00:60", std::nullopt}, Case{"123:00", std::nullopt},
          Case{"7.05", std::nullopt}, Case{"", std::nullopt}}) {
        const auto clock = rosterClock(kDay, c.text);
        EXPECT_EQ(clock.has_value(), c.time.has_value()) << c.text;
        // The check above does not stop the test on failure, so both sides are tested again before
        // they are dereferenced.
        if (clock && c.time) {
            EXPECT_EQ(clock->date(), kDay);
            EXPECT_EQ(clock->time(), *c.time) << c.text;
        }
    }
    // The label pads the hour and shows seconds only when there are some.
    EXPECT_EQ(rosterClockLabel(at(7, 5)), "07:05");
    EXPECT_EQ(rosterClockLabel(at(17, 0, 30)), "17:00:30");
}

// ---- learner index and view cache ---------------------------------------------------------

TEST(RosterStudentIndex, AmbiguousAliasesMatchNothingWhileUniqueOnesStillDo) {
    // N2 belongs to two rows and so identifies neither, while ben and cid remain reachable by
    // slug. ana occurs twice, but within a single row.
    const RosterStudentIndex index({
        row({{"slug", "ana"}, {"student_slug", "ana"}, {"studentNumber", "N1"}}),
        row({{"slug", "ben"}, {"studentNumber", "N2"}}),
        row({{"slug", "cid"}, {"studentNumber", "N2"}}),
    });
    auto slugOf = [](const std::optional<QVariantMap>& m) {
        return m ? m->value("slug").toString() : QStringLiteral("none");
    };
    struct Case {
        const char* slug;
        std::optional<QString> number;
        const char* want;
    };
    // Slug and number must not contradict each other. An unknown number such as N9 is ignored, but
    // the shared N2 spoils even the unique slug ben. Numbers are looked up among slugs too: ana
    // with the number "ben" points at two learners and gives none.
    for (const Case& c : {Case{"ana", std::nullopt, "ana"}, Case{" ana ", QString("N1"), "ana"},
                          Case{"", QString("N1"), "ana"}, Case{"ben", std::nullopt, "ben"},
                          Case{"", QString("N2"), "none"}, Case{"ben", QString("N2"), "none"},
                          Case{"ana", QString("N9"), "ana"}, Case{"ana", QString("ben"), "none"},
                          Case{"nobody", std::nullopt, "none"}}) {
        EXPECT_EQ(slugOf(index.match(c.slug, c.number)), c.want)
            << c.slug << " " << c.number.value_or("-").toStdString();
    }
    EXPECT_FALSE(index.isAmbiguous("ana")); // slug and student_slug of one row
    EXPECT_TRUE(index.isAmbiguous("N2"));

    // The slug x is unknown, so N1 decides, and the row gets the local slug ana.
    const QVariantMap cloud = row({{"studentSlug", "x"}, {"student_number", "N1"}, {"slot", "9"}});
    EXPECT_EQ(index.localScheduleRow(cloud).value("student_slug").toString(), "ana");
    // Here the slug leads to ana and the number to ben, so the row comes back exactly as it was
    // given.
    const QVariantMap crossed = row({{"student_slug", "ana"}, {"studentNumber", "ben"}});
    EXPECT_EQ(index.localScheduleRow(crossed), crossed);
}

TEST(RosterViewCache, ReadsAreCopiesTheCallerMayChange) {
    RosterViewCache cache;
    EXPECT_FALSE(cache.read("day"));
    auto slot = std::make_shared<ExactRosterSlot>(at(9, 0), at(9, 45), "09:00");
    SlotEntries bySlot{{0, {RosterEntry::placeholder("ana")}}};
    cache.save("day", {slot}, bySlot);
    // Changes the caller's own map after saving. The size of 1 read below shows that the cache
    // kept its own copy.
    bySlot[0].append(RosterEntry::placeholder("late"));
    auto first = cache.read("day");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->studentsBySlot.value(0).size(), 1);
    // Both the list and an entry inside it are changed, so a copy that still shared its entries
    // with the cache would be noticed.
    first->studentsBySlot[0].append(RosterEntry::placeholder("ben"));
    first->studentsBySlot[0][0].learner.slug = QStringLiteral("changed");
    const auto second = cache.read("day");
    EXPECT_EQ(second->studentsBySlot.value(0).size(), 1);
    EXPECT_EQ(second->studentsBySlot.value(0)[0].key(), "ana");
    // This compares pointers, not contents. A change made through a slot object is therefore seen
    // by every holder, unlike changes to the learner lists.
    EXPECT_EQ(second->exactSlots.value(0), slot); // the slot objects are shared
}

} // namespace

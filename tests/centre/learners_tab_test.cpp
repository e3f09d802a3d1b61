// The learners tab of the centre dashboard: the tiles' summary lines as a table, the parents'
// answers on a tile, Delete and Dashboard, and the search emptied by a refresh, over the real
// facade, roster logic and database file.
#include "tests/centre/day_tabs_fixture.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::test;
using namespace tessaly::institution;

namespace {

// Builds a record from a braced list. If a key is given twice the later value stays, and the order
// of the list is lost because the map sorts by key.
QVariantMap row(std::initializer_list<std::pair<const char*, QVariant>> fields) {
    QVariantMap m;
    for (const auto& [key, value] : fields)
        m.insert(QString::fromLatin1(key), value);
    return m;
}

db::LearnerRow learnerOf(std::initializer_list<std::pair<const char*, QVariant>> fields) {
    return db::LearnerRow::fromRow(row(fields));
}

// A parent's answer to a booking. The slot is "9:00" on purpose while the tiles below have
// "09:00", so a match shows that the two spellings are treated as one slot.
Json answer(const char* slug, const char* type, const char* updatedAt, const char* space = "") {
    return Json{{"studentSlug", slug},        {"day", json::toStd(kDay)}, {"slot", "9:00"},
                {"teachingSpaceSlug", space}, {"classSessionSlug", ""},   {"requestType", type},
                {"status", "pending"},        {"updatedAt", updatedAt}};
}

} // namespace

// Each value has a chain of fields, and one that is blank, zero or the word null in any case
// passes to the next. For ben the level comes from "level", the language from online_language and
// the story from online_story, which gives "Vlak 3" and "S-1".
TEST(LearnerTiles, TheSummaryLineAsATable) {
    struct Case {
        const char* name;
        QVariantMap row;
        QString subtitle;
    } cases[] = {
        {"no slug and no number", row({{"name", "Kim"}}),
         "Student #:   •  Level: Not set  •  Story: Not set  •  Speed: Not set"},
        {"LEVEL 2 in afrikaans",
         row({{"slug", "ana"}, {"online_level", "LEVEL 2"}, {"learning_language", "afrikaans"}}),
         "Student #: ana  •  Vlak 2  •  Story: Not set  •  Speed: Not set"},
        {"a level without digits as it is", row({{"studentNumber", 1001}, {"level", "Beginner"}}),
         "Student #: 1001  •  Beginner  •  Story: Not set  •  Speed: Not set"},
        {"null in any case is no value",
         row({{"slug", "ben"},
              {"online_level", "NULL"},
              {"level", "3"},
              {"learning_language", "null"},
              {"online_language", "Afrikaans"},
              {"online_story_label", "Null"},
              {"online_story", "S-1"}}),
         "Student #: ben  •  Vlak 3  •  Story: S-1  •  Speed: Not set"},
        {"speed 0 passes to readingWpm",
         row({{"slug", "c"}, {"online_reading_speed", 0}, {"readingWpm", 80}}),
         "Student #: c  •  Level: Not set  •  Story: Not set  •  Speed: 80 WPM"},
        {"a speed that is no number",
         row({{"slug", "d"}, {"online_reading_speed", "x"}, {"readingWpm", "90"}}),
         "Student #: d  •  Level: Not set  •  Story: Not set  •  Speed: 90 WPM"},
        {"120.0 shows 120", row({{"slug", "e"}, {"online_reading_speed", 120.0}}),
         "Student #: e  •  Level: Not set  •  Story: Not set  •  Speed: 120 WPM"},
        {"95.5 stays", row({{"slug", "f"}, {"online_reading_speed", "95.5"}}),
         "Student #: f  •  Level: Not set  •  Story: Not set  •  Speed: 95.5 WPM"},
        {"placed on the day", row({{"slug", "g"}, {"scheduledSlot", " 09:00 "}}),
         "Student #: g  •  Level: Not set  •  Story: Not set  •  Speed: Not set  •  Scheduled "
         "09:00"},
    };
    // A level is cut to its digits if it has some, so "LEVEL 2" becomes "Vlak 2" and "Beginner"
    // stays. A speed loses a zero fraction but keeps a real one: 120.0 shows 120, and 95.5 is not
    // rounded.
    for (const Case& c : cases)
        EXPECT_EQ(learners::tileSubtitle(c.row), c.subtitle) << c.name;

    // levelNotSet is a whole phrase, while story and speed are labels that notSet or a value is
    // put behind. That is why the line reads "Storie: Nie gestel nie" but ends in "Spoed: 60 WPM".
    // The summary starts at the level, without the learner number of the tile.
    LearnerSummaryWords afrikaans;
    afrikaans.levelNotSet = QStringLiteral("Vlak: Nie gestel nie");
    afrikaans.story = QStringLiteral("Storie: ");
    afrikaans.notSet = QStringLiteral("Nie gestel nie");
    afrikaans.speed = QStringLiteral("Spoed: ");
    EXPECT_EQ(learners::lessonSettingsSummary(row({{"online_reading_speed", 60}}), afrikaans),
              "Vlak: Nie gestel nie  •  Storie: Nie gestel nie  •  Spoed: 60 WPM");
}

// A tile finds its answer by learner, slot and teaching space, and takes the latest by updatedAt.
// Of ana's three answers the one from 09:00 is the newest but belongs to room-b, so 08:05 beats
// 08:00 and the tile shows not_attending.
TEST_F(DayTabsTest, ATileShowsTheLaterAnswerForItsBookingAndNoneWithoutAKey) {
    InstitutionDashboardController& c = open();
    placeDay(QDate::fromString(kDay, Qt::ISODate), {{2, {"ana"}}});
    // Listed newest first: the later answer wins by its time, not its place.
    out.gateway.setScheduleRequests(Json::array({
        answer("ana", "not_attending", "2024-05-06T08:05:00Z"),
        answer("ana", "attending", "2024-05-06T08:00:00Z"),
        answer("ana", "do_at_home", "2024-05-06T09:00:00Z", "room-b"), // another space
        answer("", "attending", "2024-05-06T09:00:00Z"),
    }));
    LearnersTab* tab = c.learnersTab();
    ASSERT_NE(tab, nullptr);
    runTask(tab->refreshAttendanceResponses());
    // All four answers are kept, even the one without a learner. The choice is made when a tile is
    // built.
    ASSERT_EQ(tab->attendanceResponses().size(), 4);

    const LivePresence presence = tab->livePresence();
    const StudentTileModel ana = tab->tile(
        learnerOf({{"slug", "ana"}, {"name", "Ana"}, {"scheduledSlot", "09:00"}}), presence);
    ASSERT_TRUE(ana.attendance.has_value());
    EXPECT_EQ(ana.attendance->requestType, schedule::kNotAttending);
    EXPECT_EQ(ana.attendance->rosterLabel(), QStringLiteral("Parent: Can’t make it"));
    EXPECT_EQ(ana.name, "Ana");

    // The list holds an answer with an empty learner at this very slot. If an empty key were
    // looked up, this tile would show a stranger's reply.
    const StudentTileModel nobody = tab->tile(learnerOf({{"scheduledSlot", "09:00"}}), presence);
    EXPECT_EQ(nobody.name, "Student") << "no name";
    EXPECT_TRUE(nobody.key.isEmpty());
    EXPECT_FALSE(nobody.attendance.has_value()) << "no key, no lookup";
    EXPECT_TRUE(nobody.subtitle.startsWith(QStringLiteral("Student #:   •  ")));

    const StudentTileModel unplaced = tab->tile(learnerOf({{"slug", "ana"}}), presence);
    EXPECT_FALSE(unplaced.attendance.has_value()) << "no slot on the day shown";
}

// Deleting and opening treat the key differently: a delete needs the slug itself, while the
// dashboard also accepts the learner number.
TEST_F(DayTabsTest, DeleteWithoutASlugDeletesNothingAndDashboardLooksUpTheKey) {
    saveLearner({{"slug", "ana"}, {"studentNumber", "1001"}, {"name", "Ana"}});
    saveLearner({{"slug", "ben"}, {"name", "Ben"}});
    InstitutionDashboardController& c = open();
    LearnersTab* tab = c.learnersTab();
    ASSERT_NE(tab, nullptr);
    const QString count = QStringLiteral("SELECT count(*) FROM students");

    // 1001 is Ana's saved number, so her row could have been found. It is refused all the same,
    // before the question is asked, and both rows stay.
    runTask(tab->deleteStudent(learnerOf({{"studentNumber", "1001"}, {"name", "Ana"}})));
    EXPECT_EQ(snacks, QStringList{"Student record is missing slug/number"});
    EXPECT_TRUE(askedDelete.isEmpty()) << "nothing is asked";
    EXPECT_EQ(sqlite(count), QStringList{"2"});

    confirm = false;
    runTask(tab->deleteStudent(learnerOf({{"slug", "ben"}, {"name", "Ben"}})));
    EXPECT_EQ(askedDelete, QStringList{"Ben"});
    EXPECT_EQ(sqlite(count), QStringList{"2"}) << "not confirmed";

    confirm = true;
    // The count so far is kept because opening the dashboard may already have loaded the list;
    // only a load after this point shows that the delete caused one.
    const int lists = learnerLists;
    runTask(tab->deleteStudent(learnerOf({{"slug", "ben"}, {"name", "Ben"}})));
    EXPECT_EQ(sqlite(QStringLiteral("SELECT slug FROM students ORDER BY slug")),
              QStringList{"ana"});
    EXPECT_TRUE(waitUntil([&] { return learnerLists > lists; })) << "the list reloads";

    // Emptied so that the last check sees the notices of openDashboard alone, not those of the
    // deletes.
    snacks.clear();
    runTask(tab->openDashboard(learnerOf({{"studentNumber", "1001"}})));
    ASSERT_EQ(opened.size(), 1) << "found by the learner key";
    EXPECT_EQ(opened[0].value("slug").toString(), "ana");
    runTask(tab->openDashboard(learnerOf({{"slug", "ghost"}})));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(snacks, QStringList{"Student not found in database"});
}

// Goes from two shown learners to one by searching and back to two by refreshing. The return to
// two matters, since an emptied search box over a list that is still filtered would mislead.
TEST_F(DayTabsTest, ARefreshEmptiesTheSearch) {
    saveLearner({{"slug", "ana"}, {"name", "Ana"}});
    saveLearner({{"slug", "ben"}, {"name", "Ben"}});
    // The gateway knows the same two learners as the database, so the refresh itself does not
    // change who can be shown.
    gatewayLearners = {Json{{"slug", "ana"}, {"name", "Ana"}},
                       Json{{"slug", "ben"}, {"name", "Ben"}}};
    InstitutionDashboardController& c = open();
    LearnersTab* tab = c.learnersTab();
    runTask(c.loadStudentsByFranchise());
    ASSERT_TRUE(waitUntil([&] { return tab->shownStudents().size() == 2; }));

    // The text is set at once, but the list may follow later, so the list is waited for and the
    // text is read directly.
    tab->filterStudents(QStringLiteral("ana"));
    ASSERT_TRUE(waitUntil([&] { return tab->shownStudents().size() == 1; }));
    EXPECT_EQ(tab->searchText(), "ana");

    runTask(tab->refreshStudentsByFranchise(true));
    EXPECT_TRUE(waitUntil([&] { return tab->searchText().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return tab->shownStudents().size() == 2; }));
    EXPECT_TRUE(snacks.contains(QStringLiteral("Students saved and synced")))
        << snacks.join('\n').toStdString();
    EXPECT_FALSE(tab->loading());
}

// How the dashboard controller fills its state: the learner row, saved selections, the settings
// copies in their precedence, the results (local, cloud, home lessons) and the centre's names.

#include "tests/student_dashboard/dashboard_fixture.h"

using namespace tessaly;
using namespace tessaly::student_dashboard;
using app::cloud::FieldMap;
using test::runTask;
using test::waitUntil;

namespace {

class Loading : public test::DashboardFixture {};

QVariantMap ana() {
    return {{"slug", "ana"}, {"name", "Ana"}, {"franchise_id", "c1"}};
}

} // namespace

// Each copy carries its own level, 3 on the device, 7 at the gateway and 9 in the cloud, so the
// selected level tells which copy won. With times 1000, 3000 and 2000 the gateway wins; at 4000
// the local copy beats both remote ones.
TEST_F(Loading, SettingsComeFromTheNewestCopy) {
    const struct {
        const char* name;
        // An empty optional means that the copy does not exist. localAt is filled in each case,
        // which is why the loop reads it without a check.
        std::optional<qint64> localAt, gatewayAt, cloudAt;
        const char* source;
        const char* level;
        // Availability says that a copy was found, not that it won: in "cloud newest" the gateway
        // copy at 1000 loses and still counts as available.
        bool gatewayAvailable, cloudAvailable;
    } cases[] = {
        {"gateway newest", 1000, 3000, 2000, "gateway", "7", true, true},
        {"cloud newest", 1000, 1000, 3000, "firestore", "9", true, true},
        {"gateway without a cloud copy", 1000, 2000, std::nullopt, "gateway", "7", true, false},
        {"local newest", 4000, 2000, 3000, "local", "3", true, true},
        {"only the local copy", 1000, std::nullopt, std::nullopt, "local", "3", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tmp.exec("DELETE FROM students");
        tmp.exec("DELETE FROM student_settings");
        addLearnerRow("ana", {{"online_level", "3"}});
        runTask(settings->saveLocal("ana", Json{{"level", "3"}}, *c.localAt));
        // The remote copies outlive a pass of the loop, so both are removed before the case may
        // put them back; otherwise a nullopt case would meet the copy of the case before.
        snapshots.remove("ana");
        if (c.gatewayAt)
            snapshots.set("ana", Json{{"level", "7"}}, *c.gatewayAt);
        runTask(other->remove(app::cloud::DocumentRef::at(kSettingsDoc)));
        if (c.cloudAt)
            putCloudSettings(
                FieldMap{{"settings", FieldMap{{"level", "9"}}}, {"updatedAtMs", *c.cloudAt}});

        auto controller = controllerFor(ana());
        settle(*controller);
        const auto& s = controller->state();
        EXPECT_EQ(s.settingsSource, c.source);
        EXPECT_EQ(s.selectedLevel, c.level);
        EXPECT_EQ(s.student.value("online_level").toString(), c.level);
        EXPECT_TRUE(s.localSettingsAvailable);
        EXPECT_EQ(s.gatewaySettingsAvailable, c.gatewayAvailable);
        EXPECT_EQ(s.firestoreSettingsAvailable, c.cloudAvailable);
        EXPECT_EQ(s.settingsFirestorePath, kSettingsDoc);
        // A winning remote copy is stored on the device too.
        EXPECT_EQ(row().value("online_level").toString(), c.level);
    }

    // A learner not stored yet reads nothing and writes nothing.
    const int before = tmp.value("SELECT COUNT(*) FROM student_settings").toInt();
    // The __new_1_2 key does not become a slug: slug() stays empty, and the results still finish
    // as loaded and empty instead of staying in loading.
    auto fresh = controllerFor({{"name", "New"}}, QStringLiteral("__new_1_2"));
    settle(*fresh);
    EXPECT_EQ(fresh->slug(), "");
    EXPECT_EQ(fresh->state().settingsSource, "none");
    EXPECT_TRUE(fresh->state().results.hasData());
    EXPECT_TRUE(fresh->state().results.value.isEmpty());
    EXPECT_EQ(tmp.value("SELECT COUNT(*) FROM student_settings").toInt(), before);
}

// Both learners get identical saved selections, so a difference comes from the row. The row of ana
// has a ticket group and speed, which win over Group 5 and 1200; bea has neither and takes them
// from the selections.
TEST_F(Loading, SavedSelectionsFillOnlyWhatTheRowLacks) {
    addLearnerRow("ana", {{"online_ticket_group", "2"}, {"online_ticket_speed", "900"}});
    addLearnerRow("bea");
    for (const char* slug : {"ana", "bea"}) {
        runTask(db().upsertSelectedFile("ticket_settings", "Group 5", "English", slug, 1200));
        runTask(db().upsertSelectedFile("hangman_settings", "High School", "English", slug));
        runTask(db().upsertSelectedFile("percept_spelling_adv", "DE4", "English", slug, 70));
    }
    auto kept = controllerFor(ana());
    settle(*kept);
    EXPECT_EQ(kept->state().selectedTicketGroup, "2");
    EXPECT_EQ(kept->state().ticketSpeedMs, 900.0);
    // Precedence is decided field by field: the same row that kept its ticket values lacks a
    // hangman level, so the saved one fills in.
    EXPECT_EQ(kept->state().selectedHangmanLevel, "High School");
    EXPECT_EQ(kept->state().selectedPerceptSpellingAdvStory, "DE4");
    EXPECT_EQ(kept->state().advSpellingFlashSpeedMs, 70);

    auto taken = controllerFor({{"slug", "bea"}}, QStringLiteral("bea"));
    settle(*taken);
    EXPECT_EQ(taken->state().selectedTicketGroup, "Group 5"); // as stored
    EXPECT_EQ(taken->state().ticketSpeedMs, 1200.0);
    EXPECT_EQ(taken->state().selectedHangmanLevel, "High School");
}

// Runs without a row or a load, since the method is called on the class. The numbered name Story 2
// gives way to story_slug, and " lion king.txt " becomes LIONKING once its spaces and extension
// are gone and it is upper-cased.
TEST_F(Loading, TheArgumentMapIsNormalisedFromOlderColumns) {
    const QVariantMap n = StudentDashboardController::normalizeStudent(
        {{"online_story", "Story 2"}, {"story_slug", " lion king.txt "}});
    EXPECT_EQ(n.value("online_story"), "LIONKING");
    EXPECT_EQ(n.value("online_story_label"), "LIONKING");
    EXPECT_EQ(n.value("online_percep_reading"), "ML51");
    const QVariantMap p = StudentDashboardController::normalizeStudent(
        {{"percep_reading", "ml53.txt"}, {"percep_spelling_adv", "de 2 (sight).SPL"}});
    EXPECT_EQ(p.value("online_percep_reading"), "ML53");
    // The note in brackets goes along with the extension and the space, which leaves DE2.
    EXPECT_EQ(p.value("online_percep_spelling_adv"), "DE2");
}

// A settings map bypasses the limits of the setters: 1500 words per minute stays 1500 here, where
// setReadingWpm would hold it at 1000. Numbers may also arrive as text, as the ticket speed does.
TEST_F(Loading, SettingsMapsApplyWithoutClampingAndWithTheirOwnRules) {
    addLearnerRow("ana", {{"online_level", "3"}});
    auto c = controllerFor(ana());
    settle(*c);
    c->applySettingsToState({{"story", "Story 4"},
                             {"readingWpm", 1500},
                             {"readingMethod", "line"},
                             {"percepSpellingFile", "n2 (numbers).spl"},
                             {"lessonSections", "[\"reading\",\"ticket\"]"},
                             {"ticketSpeedMs", "75.5"}});
    // auto makes a copy, so these checks keep looking at the first map's outcome even after the
    // second is applied.
    auto s = c->state();
    EXPECT_EQ(s.selectedStory, "Story 4");
    EXPECT_EQ(s.selectedReadingWpm, 1500);
    EXPECT_EQ(s.readingModeLabel, "Line-by-line");
    EXPECT_EQ(s.selectedTicketMode, "words"); // no ticketType
    EXPECT_EQ(s.selectedPerceptSpellingStory, "N2");
    EXPECT_EQ(s.perceptCategory, "numbers");
    EXPECT_EQ(s.perceptGroup, "2");
    EXPECT_EQ(s.ticketSpeedMs, 75.5);
    EXPECT_EQ(s.student.value("online_reading_speed"), "1500");
    EXPECT_EQ(s.student.value("online_lesson_sections"), R"(["ticket","reading"])");
    c->applySettingsToState({{"story", "The Cat (new) - Level 2"}, {"ticketType", "pictures"}});
    // A title loses its bracketed note and level suffix and becomes a key, whereas Story 4 above
    // was kept as written.
    EXPECT_EQ(c->state().selectedStory, "THECAT");
    EXPECT_EQ(c->state().selectedTicketMode, "pictures");

    // A reload brings the stored values back and empties the centre story names.
    c->setLevel("9");
    // setLevel changed the state without saving, so the row still says 3 and the 9 is discarded.
    runTask(c->refreshStudentFromDb());
    EXPECT_EQ(c->state().selectedLevel, "3");
    EXPECT_TRUE(c->state().centreStoryLabels.isEmpty());
}

TEST_F(Loading, ResultsMergeLocalCloudAndHomeRowsWithOneCloudRefreshAtATime) {
    addLearnerRow("ana");
    addResult("ana", 3, "reading", 70);
    addResult("ana", 5, "spelling", 80);
    gateway.setAssignments(
        Json::array({Json{{"id", "h1"},
                          {"student_slug", "ana"},
                          {"status", "completed"},
                          {"completed_at", "2024-05-09T10:00:00Z"},
                          {"result", Json{{"score", 90}, {"type", "comprehension"}}}}}));
    auto c = controllerFor(ana());
    settle(*c);
    const auto& rows = c->state().results.value;
    ASSERT_TRUE(c->state().results.hasData());
    QStringList types;
    for (const auto& r : rows)
        types << r.value("type").toString();
    EXPECT_TRUE(types.contains("spelling"));
    EXPECT_TRUE(types.contains("reading"));
    // A lower bound: two local rows and one home row must be there, and the cloud may add more.
    EXPECT_GE(rows.size(), 3) << types.join(",").toStdString();

    // Two refreshes while a cloud refresh runs start no second one.
    server.failNext(QString(), QStringLiteral("/documents"), cloud::CloudFault::delay(400), 200);
    const int before = server.requests().size();
    runTask(c->refreshResults());
    // refreshResults returns before its cloud refresh has ended, which lets the next call find one
    // pending.
    EXPECT_TRUE(c->cloudRefreshPending());
    runTask(c->refreshResults());
    settle(*c);
    server.clearFaults();
    // Catch-up list calls serve as the count of cloud refreshes that ran, so a second parallel
    // refresh would make this 3.
    const int reconciles = gateway.callsTo(test::FakeGateway::kCatchupList).size();
    EXPECT_EQ(reconciles, 2) << "one at the start, one for both refreshes";
    // New requests show that the shared refresh did go out.
    EXPECT_GT(server.requests().size(), before);
}

// Answers take 700 ms against limits of 300 ms, so each wait is given up before its answer comes.
// A late reconciliation cancels the whole cloud refresh, while a late home list merely contributes
// no rows.
TEST_F(Loading, ASlowReconciliationSkipsTheCloudRefreshAndSlowListsCountEmpty) {
    addLearnerRow("ana");
    addResult("ana", 3);
    services.reconcileLimit = std::chrono::milliseconds(300);
    services.cloudResultsLimit = std::chrono::milliseconds(300);
    services.homeResultsLimit = std::chrono::milliseconds(300);

    server.failNext(QString(), QStringLiteral("/documents"), cloud::CloudFault::delay(700), 500);
    auto slow = controllerFor(ana());
    settle(*slow);
    // The second controller needs a prompt cloud, or its refresh would be skipped too and hide the
    // effect of the slow home list.
    server.clearFaults();
    EXPECT_TRUE(log.join("\n").contains("Student dashboard cloud results refresh skipped: "));
    EXPECT_EQ(slow->state().results.value.size(), 1); // the local row stays shown
    // The refresh was given up before it got as far as asking for the catch-up list.
    EXPECT_EQ(gateway.callsTo(test::FakeGateway::kCatchupList).size(), 0);

    // The home lessons answer late: they count as empty, the rest lands.
    log.clear();
    gateway.setAssignments(Json::array({Json{{"id", "h1"},
                                             {"student_slug", "ana"},
                                             {"status", "completed"},
                                             {"result", Json{{"score", 90}}}}}));
    gateway.delayAssignmentList("completed", 700);
    auto late = controllerFor(ana());
    settle(*late);
    EXPECT_FALSE(log.join("\n").contains("refresh skipped"));
    // This is the local row; the home lesson with score 90 would have made two.
    EXPECT_EQ(late->state().results.value.size(), 1);
    test::pump(1500); // the abandoned late answers arrive while their servers still exist
}

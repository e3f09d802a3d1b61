// Editing and saving a learner's programme: the learner row, the settings copy, the saved
// selections and the outbox read back after each save.

#include "app/sync/outbox_staging.h"
#include "tests/student_dashboard/dashboard_fixture.h"

using namespace tessaly;
using namespace tessaly::student_dashboard;
using test::runTask;

namespace {

// The helpers read a save back from the database, not from the controller, so a value that stayed
// in the state without being written shows up as a mismatch.
class Saving : public test::DashboardFixture {
protected:
    // The load is settled before the controller is handed out, so a load still running cannot
    // overwrite the edits a test makes.
    std::shared_ptr<StudentDashboardController> loaded(const QString& slug = "ana") {
        auto c = controllerFor({{"slug", slug}, {"franchise_id", "c1"}}, slug);
        settle(*c);
        return c;
    }
    // A null Json means that the learner has no settings copy; the ghost check relies on this.
    Json storedSettings(const QString& slug = "ana") {
        const QVariant json =
            tmp.value("SELECT json FROM student_settings WHERE student_slug = ?", {slug});
        return json.isNull() ? Json() : Json::parse(json.toString().toStdString());
    }
    Json lastSettingsPayload() {
        const auto rows = queued(sync::ops::kSaveStudentSettings);
        return rows.isEmpty()
                   ? Json()
                   : Json::parse(rows.last().value("payload_json").toString().toStdString());
    }
};

} // namespace

// Rounding differs by field: the perceptual speed 252.5 is rounded to 253, while the ticket speed
// 99.9 is cut to 99 and 2600.7 is held at 2500. Sections are renamed and reordered, so reading and
// eyes become eye_kinetics and reading, and the ticket flag follows from whether ticket is among
// them.
TEST_F(Saving, AFullSaveWritesTheRowTheSettingsAndTheOutbox) {
    const struct {
        // More than a label: the loop adds no learner row when this starts with "no name", so
        // rewording that case changes its set-up.
        const char* name;
        std::function<void(StudentDashboardController&)> edit;
        std::map<QString, QVariant> row;  // learner columns read back
        // Compared as JSON, where the type counts: 1 differs from true, and 253 from the text
        // "253". The row columns above are compared as text.
        std::map<std::string, Json> sent; // keys of the settings sent
    } cases[] = {
        {"no name anywhere: New Student",
         [](StudentDashboardController&) {},
         {},
         {{"name", "New Student"}}},
        {"nothing chosen: Story 1",
         [](StudentDashboardController&) {},
         {{"online_story", "STORY1"}, {"online_story_label", "Story 1"}},
         {{"story", "STORY1"}, {"storyLabel", "Story 1"}}},
        {"a title with a note and a level",
         [](StudentDashboardController& c) {
             // No separate label is given, so the title serves twice: the key THELIONKING is cut
             // from it and the label keeps it whole.
             c.setStorySelection(std::nullopt, std::nullopt,
                                 QStringLiteral("The Lion King (new) - Level 2"), std::nullopt);
         },
         {{"online_story", "THELIONKING"}, {"online_story_label", "The Lion King (new) - Level 2"}},
         {{"story", "THELIONKING"}}},
        {"252.5 ms saved as 253",
         [](StudentDashboardController& c) { c.setPerceptSpellingMs(252.5); },
         {{"online_percep_spelling_speed", "253"}},
         {{"percepSpellingSpeedMs", 253}}},
        {"2600.7 ms saved as 2500",
         [](StudentDashboardController& c) { c.setTicketSpeed(2600.7); },
         {{"online_ticket_speed", "2500"}},
         {{"ticketSpeedMs", 2500}}},
        {"99.9 ms saved as 99",
         [](StudentDashboardController& c) { c.setTicketSpeed(99.9); },
         {{"online_ticket_speed", "99"}},
         {{"ticketSpeedMs", 99}}},
        {"sections without the ticket",
         [](StudentDashboardController& c) {
             c.setLessonSections(QStringList{QStringLiteral("reading"), QStringLiteral("eyes")});
         },
         {{"online_ticket_selected", 0},
          {"online_lesson_sections", R"(["eye_kinetics","reading"])"}},
         {{"ticketSelected", 0}, {"lessonSections", Json::array({"eye_kinetics", "reading"})}}},
        {"sections with the ticket",
         [](StudentDashboardController& c) {
             c.setLessonSections(QStringLiteral(R"(["ticket"])"));
         },
         {{"online_ticket_selected", 1}},
         {{"ticketSelected", 1}}},
        {"a stored true is saved as 1",
         [](StudentDashboardController& c) {
             c.applySettingsToState({{"ticketSelected", true}});
         },
         {{"online_ticket_selected", 1}},
         {{"ticketSelected", 1}}},
        {"after a language change",
         [](StudentDashboardController& c) {
             // The last argument is a label apart from the story name HEN. The language change
             // clears the story but leaves the label, so the save builds THEREDHEN from The Red
             // Hen. The level goes from the stored 3 to 1, and the perceptual story N2 is emptied.
             c.setStorySelection(QStringLiteral("a.BGP"), QStringLiteral("a.SPL"),
                                 QStringLiteral("HEN"), QStringLiteral("a.TXT"),
                                 QStringLiteral("The Red Hen"));
             c.setPerceptSpellingStory(QStringLiteral("N2"));
             c.setLanguage(QStringLiteral("Afrikaans"));
         },
         {{"learning_language", "Afrikaans"},
          {"online_level", "1"},
          {"online_story", "THEREDHEN"},
          {"online_story_label", "The Red Hen"},
          {"online_percep_spelling", ""},
          {"online_percep_spelling_adv", ""}},
         {{"language", "Afrikaans"}, {"story", "THEREDHEN"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tmp.exec("DELETE FROM students");
        tmp.exec("DELETE FROM sync_queue");
        // A learner without a row has no name but the one typed.
        if (!QString(c.name).startsWith("no name"))
            addLearnerRow("ana", {{"online_level", "3"}});
        auto controller = loaded();
        c.edit(*controller);
        const auto result = runTask(controller->saveSettings(QString()));
        EXPECT_TRUE(result.success);
        EXPECT_FALSE(controller->state().isSaving);
        const QVariantMap stored = row();
        for (const auto& [column, value] : c.row)
            EXPECT_EQ(stored.value(column).toString(), value.toString()) << column.toStdString();
        const Json payload = lastSettingsPayload();
        const Json local = storedSettings();
        for (const auto& [k, v] : c.sent) {
            // The fallback text makes an absent key fail as a plain mismatch. The queued payload
            // and the device copy must hold the same value.
            EXPECT_EQ(payload.value(k, Json("missing")), v) << k;
            EXPECT_EQ(local.value(k, Json("missing")), v) << k;
        }
        EXPECT_EQ(controller->state().settingsSource, "gateway");
        EXPECT_TRUE(controller->state().gatewaySettingsAvailable);
        EXPECT_FALSE(controller->state().settingsCloudFailureReason);
    }
    // The counter is not reset between cases, so this expects one invalidation for each full save.
    EXPECT_EQ(invalidations, int(std::size(cases)));
}

// Checks what a setter leaves alone as well as what it changes. The state and the learner map can
// hold one value differently: ticket speed 99.9 stays exact in the state and is cut to 99 in the
// map, while a perceptual speed of 5 is raised to 10 and written as 10.0.
TEST_F(Saving, SettersClampAndAffectOnlyTheirFields) {
    addLearnerRow("ana");
    auto c = loaded();
    c->setReadingWpm(1200);
    c->setReadingModeLabel("Line-by-line");
    EXPECT_EQ(c->state().selectedReadingWpm, 1000);
    EXPECT_EQ(c->state().readingModeCode, "line");
    // Zero words per minute turns the label to Full, yet the method in the learner map stays line.
    c->setReadingWpm(0);
    EXPECT_EQ(c->state().readingModeLabel, "Full");
    EXPECT_EQ(c->state().student.value("online_reading_method"), "line");
    c->setTicketSpeed(99.9);
    EXPECT_EQ(c->state().ticketSpeedMs, 99.9);
    EXPECT_EQ(c->state().student.value("online_ticket_speed"), "99");
    c->setPerceptSpellingMs(5);
    EXPECT_EQ(c->state().perceptSpellingMs, 10.0);
    EXPECT_EQ(c->state().student.value("online_percep_spelling_speed"), "10.0");
    c->setStorySelection("x.BGP", "x.SPL", "X", "x.TXT");
    // nullopt clears the spelling file, so the new story does not keep x.SPL from the old one.
    // With no fifth argument the label falls back to the story name.
    c->setStorySelection("y.BGP", std::nullopt, "Y", "y.TXT");
    EXPECT_FALSE(c->state().selectedSpl);
    EXPECT_EQ(c->state().selectedStoryLabel, "Y");
    const QVariantMap before = c->state().student;
    c->setLessonSections(QStringLiteral("not json"));
    EXPECT_EQ(c->state().student, before);
    c->setLanguage("Afrikaans");
    EXPECT_FALSE(c->state().selectedStory);
    EXPECT_FALSE(c->state().selectedTxt);
    EXPECT_FALSE(c->state().selectedPerceptReadingStory);
    // The label outlives the language change, and a later save derives the story key from it.
    EXPECT_EQ(c->state().selectedStoryLabel, "Y");
    EXPECT_TRUE(c->state().student.value("online_story").isNull());
}

// The saves for ana add up in one outbox, so the order of the blocks matters for the counts of 2
// and 3.
TEST_F(Saving, QuickTicketAndSightWordSavesAndTheCasesThatWriteNothing) {
    addLearnerRow("ana");
    auto c = loaded();

    // Quick: never waits for the gateway, so the source is "local" with the queued text.
    c->setPerceptSpellingMs(300);
    EXPECT_TRUE(runTask(c->saveSettingsQuick("Ana B")));
    EXPECT_EQ(c->state().settingsSource, "local");
    EXPECT_EQ(c->state().settingsCloudFailureReason,
              "Saved locally. Online sync will retry when the backend is available.");
    EXPECT_EQ(row().value("name"), "Ana B");
    EXPECT_EQ(invalidations, 0);

    // The ticket panel and the sight-word panel store at once.
    c->setTicketGroup("Group 4");
    // The short form pic is stored as pictures, just as Group 4 is stored as 4.
    c->setTicketMode("pic");
    c->setTicketSpeed(1500.9);
    runTask(c->saveTicketSettings());
    EXPECT_EQ(row().value("online_ticket_group"), "4");
    EXPECT_EQ(row().value("online_ticket_speed").toString(), "1500");
    EXPECT_EQ(row().value("online_ticket_type"), "pictures");
    const auto ticket = runTask(db().getSelectedFile("ticket_settings", "ana"));
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->value("file_name"), "4");
    EXPECT_EQ(ticket->value("speed_ms").toInt(), 1500);
    EXPECT_EQ(storedSettings()["ticketMode"], "pictures");
    c->setAdvPerceptStory("DE3");
    c->setAdvPerceptSpeed(80);
    runTask(c->persistAdvPercepSelection());
    EXPECT_EQ(row().value("online_percep_spelling_adv"), "DE3");
    EXPECT_EQ(
        runTask(db().getSelectedFile("percept_spelling_adv", "ana"))->value("speed_ms").toInt(),
        80);
    // One comes from the ticket panel and one from the sight-word panel; the quick save before
    // them queued none.
    EXPECT_EQ(queued(sync::ops::kSaveSelectedFile).size(), 2);
    c->setHangmanLevel("High School");
    // setHangmanLevel saves in the background and gives the test no task to run, so the third
    // queued row marks when the selection can be read.
    test::waitUntil([this] { return queued(sync::ops::kSaveSelectedFile).size() == 3; });
    EXPECT_EQ(runTask(db().getSelectedFile("hangman_settings", "ana"))->value("file_name"),
              "High School");

    // An empty ticket group (as a saved selection may hold it) does nothing.
    addLearnerRow("bea");
    runTask(db().upsertSelectedFile("ticket_settings", "", "English", "bea", 900));
    auto b = loaded("bea");
    // Confirms the premise: the row of bea has no ticket group, so the empty saved one reached the
    // state.
    ASSERT_EQ(b->state().selectedTicketGroup, "");
    const int rowsBefore = queued(sync::ops::kSaveStudentSettings).size();
    runTask(b->saveTicketSettings());
    EXPECT_EQ(queued(sync::ops::kSaveStudentSettings).size(), rowsBefore);

    // No learner row: nothing is created, the settings still go through.
    auto ghost = loaded("ghost");
    // Unlike the __new_ learner below, ghost has a real slug and lacks just the row, so its
    // settings have something to be stored under.
    EXPECT_TRUE(runTask(ghost->saveSettings("Ghost")).success);
    EXPECT_TRUE(row("ghost").isEmpty());
    EXPECT_FALSE(storedSettings("ghost").is_null());

    // A learner not stored yet: no save, no copy, no selection, no outbox row.
    const int outboxBefore = tmp.value("SELECT COUNT(*) FROM sync_queue").toInt();
    const int filesBefore = tmp.value("SELECT COUNT(*) FROM selected_files").toInt();
    auto fresh = controllerFor({{"name", "New"}}, "__new_7_8");
    settle(*fresh);
    fresh->setAdvPerceptStory("DE1");
    fresh->setHangmanLevel("Primary School");
    EXPECT_FALSE(runTask(fresh->saveSettings("New")).success);
    EXPECT_FALSE(runTask(fresh->saveSettingsQuick("New")));
    runTask(fresh->saveTicketSettings());
    runTask(fresh->persistAdvPercepSelection());
    // Gives a background write, such as the one setHangmanLevel starts for a stored learner, time
    // to land before the counts are compared.
    test::pump(50);
    EXPECT_EQ(tmp.value("SELECT COUNT(*) FROM sync_queue").toInt(), outboxBefore);
    EXPECT_EQ(tmp.value("SELECT COUNT(*) FROM selected_files").toInt(), filesBefore);
    EXPECT_EQ(tmp.value("SELECT COUNT(*) FROM student_settings WHERE student_slug LIKE '__new_%'")
                  .toInt(),
              0);
}

// A full save is not undone as a whole: the learner row is written first and keeps level 5 after
// the selection step fails. A caller must read success false as possibly partly saved.
TEST_F(Saving, AFailingStepReportsNoSuccessAndKeepsWhatWasDone) {
    addLearnerRow("ana");
    auto c = loaded();
    c->setLevel("5");
    tmp.exec("DROP TABLE selected_files");
    // The table comes back with a foreign layout, so writing a selection fails on its columns
    // while the other tables still work.
    tmp.exec("CREATE TABLE selected_files (x TEXT)");
    c->setAdvPerceptStory("DE2");
    // The failure comes back as a result, not as an exception, and the saving flag is released, so
    // the state does not stay stuck in saving.
    const auto result = runTask(c->saveSettings("Ana"));
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(c->state().isSaving);
    EXPECT_EQ(row().value("online_level"), "5"); // written before the failing step
    EXPECT_TRUE(log.join("\n").contains("Failed to save settings for ana: "));
}

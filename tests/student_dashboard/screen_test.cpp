// The dashboard screen's lifecycle: start-up, the exit flow and its close value, saving with a
// picked ticket group, the name field, the status texts and the centre story merge.

#include "app/core/copy_tables.h"
#include "app/screens/student_dashboard/student_dashboard.h"
#include "app/screens/student_dashboard/student_dashboard_copy.h"
#include "tests/student_dashboard/dashboard_fixture.h"
#include "tests/support/widget_harness.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace tessaly;
using namespace tessaly::screens;
using student_dashboard::StudentDashboardState;
using test::runTask;
using test::waitUntil;

namespace {

// Opens the screen over the dashboard fixture and drives its exit flow with real mouse clicks. The
// screens of one test use the same controllers object, and the asset reader can be slowed down to
// make the centre merge run out of time.
class Screen : public test::DashboardFixture {
protected:
    void SetUp() override {
        DashboardFixture::SetUp();
        controllers = std::make_shared<student_dashboard::StudentDashboardControllers>(services);
        screenServices = makeScreenServices();
    }
    std::shared_ptr<StudentDashboardScreenServices> makeScreenServices() {
        auto s = std::make_shared<StudentDashboardScreenServices>();
        s->controllers = controllers;
        s->store = std::make_shared<student_dashboard::StandardStudentDashboardStore>(db());
        s->centreStories = stories;
        // A coroutine lambda keeps its captures in the closure, not in the coroutine frame. The
        // closure must therefore stay alive in the services while a delayed read is suspended,
        // because manifest is read through it afterwards.
        s->assetKeys = [this]() -> QCoro::Task<QStringList> {
            // The number is copied before the wait, so a later read that raises assetReads can't
            // change which call this one is. Only the second read is delayed; the first still
            // delivers the list at once.
            const int call = ++assetReads;
            if (slowMergeRead && call == 2)
                co_await async::delay(std::chrono::milliseconds(slowMergeRead));
            co_return manifest;
        };
        // Far shorter than the 700 ms delay used by the slow-merge test, so that merge is given up
        // without holding the test for long.
        s->centreMergeLimit = std::chrono::milliseconds(300);
        return s;
    }
    // The screen is opened with the third argument true. The two waits at the end matter: a
    // refresh or load still running could overwrite the edits a test makes right after opening.
    std::unique_ptr<test::WidgetHarness> open(const QVariantMap& data) {
        auto h =
            std::make_unique<test::WidgetHarness>(new StudentDashboard(screenServices, data, true));
        auto* screen = dashboard(*h);
        tracked.push_back(screen->controller().shared_from_this());
        waitUntil([&] { return !screen->controller().cloudRefreshPending(); }, 5000);
        runTask(screen->controller().startLoadsSettled());
        return h;
    }
    static StudentDashboard* dashboard(const test::WidgetHarness& h) {
        return static_cast<StudentDashboard*>(h.widget());
    }
    // Presses a control as a person does: the press arrives from the event loop, so what it
    // posts (a dialog's deletion, a queued signal) is handled in the application's order.
    static void press(QWidget* control, QPoint at = {}) {
        // The control is the timer's context object, so the click is dropped if the control is
        // destroyed before the event loop gets to it. A null point means the centre; QPoint(0, 0)
        // is null too, so the exact top left corner can't be asked for.
        QTimer::singleShot(0, control, [control, at] {
            QTest::mouseClick(control, Qt::LeftButton, {},
                              at.isNull() ? control->rect().center() : at);
        });
    }
    // Answers the exit dialog with the button of that name.
    static void answer(StudentDashboard* screen, const char* button) {
        // The dialog appears some time after the exit is requested, hence the wait. A failing
        // ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(waitUntil(
            [screen] { return screen->exitDialog() && screen->exitDialog()->isVisible(); }));
        auto* b = screen->exitDialog()->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(b);
        // The click is only queued here. Callers must wait for exitInProgress or the closed signal
        // before they check what the answer did.
        press(b);
    }
    // Counts hidden dialogs too, and those whose deletion is still pending, because findChildren
    // looks at the object tree and not at what is visible.
    int exitDialogs(StudentDashboard* screen) {
        return screen->findChildren<QDialog*>(QStringLiteral("studentDashboardExitDialog")).size();
    }

    std::shared_ptr<student_dashboard::StudentDashboardControllers> controllers;
    std::shared_ptr<StudentDashboardScreenServices> screenServices;
    QStringList manifest{"assets/LEVEL1/STORY1.SPL", "assets/LEVEL1/STORY1.TXT"};
    // Counts the reads across all screens of the test, so a delay meant for the second read only
    // fits a test that opens a single screen.
    int assetReads = 0;
    // Delay of the second asset read in milliseconds; zero means no delay. It has to be set before
    // open, since opening starts the reads.
    int slowMergeRead = 0;
};

const QVariantMap kAna{{"slug", "ana"}, {"name", "Ana"}, {"franchise_id", "c1"}};

} // namespace

TEST_F(Screen, LeavingAlwaysAsksOnceAndTheAnswerDecides) {
    addLearnerRow("ana");
    auto h = open(kAna);
    auto* screen = dashboard(*h);
    QSignalSpy closed(screen, &StudentDashboard::closed);
    // This edit is the probe for the whole test: it must survive "Keep editing" and must not reach
    // the database after leaving without saving.
    screen->controller().setLevel("4");

    // Back twice quickly: one dialog; "Keep editing" keeps every edit.
    EXPECT_FALSE(screen->routeMayClose());
    // The second request arrives while the first is still being asked. It has to be refused as
    // well, without putting up another dialog.
    EXPECT_FALSE(screen->routeMayClose());
    answer(screen, "studentDashboardKeepEditing");
    ASSERT_TRUE(waitUntil([screen] { return !screen->exitInProgress(); }));
    EXPECT_EQ(screen->controller().state().selectedLevel, "4");
    EXPECT_EQ(closed.count(), 0);
    // At most one rather than exactly none: the answered dialog may or may not have been deleted
    // by now.
    EXPECT_LE(exitDialogs(screen), 1);

    // While a lesson launch is under way back does nothing.
    screen->setLaunching(true);
    screen->requestExit();
    // Gives a wrongly queued dialog the time to appear; checking straight after the request could
    // pass too early.
    test::pump(50);
    EXPECT_FALSE(screen->exitInProgress());
    screen->setLaunching(false);

    // "Leave without saving" closes with no value and writes nothing.
    screen->requestExit();
    answer(screen, "studentDashboardLeave");
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
    // An invalid QVariant is the value for leaving without saving, which the receiver can tell
    // from the true sent after a save.
    EXPECT_FALSE(closed.at(0).at(0).isValid());
    EXPECT_TRUE(screen->closing());
    // Once the screen is closing the route may go. A refusal here would ask the question a second
    // time.
    EXPECT_TRUE(screen->routeMayClose());
    EXPECT_NE(row().value("online_level").toString(), "4");
}

TEST_F(Screen, SavingOnExitClosesWithTrueOrStaysWithItsText) {
    addLearnerRow("ana");
    auto h = open(kAna);
    auto* screen = dashboard(*h);
    QSignalSpy closed(screen, &StudentDashboard::closed);
    screen->nameField()->setText("Ana Smith");
    screen->setPickedTicketGroup(QStringLiteral("5"));
    // Given as reading, ticket, but stored further down as ["ticket","reading"], so the saved
    // order isn't the order of selection. The ticket entry also sets online_ticket_selected to 1.
    screen->setPendingJourneySelection(QStringList{"reading", "ticket"});

    // A failing main save: the screen stays with its text and its edits; the picked ticket
    // group is still stored.
    tmp.exec("DROP TABLE selected_files");
    // A table of the same name with the wrong column makes statements on the real columns fail,
    // which a save can't repair by creating a table that is merely absent.
    tmp.exec("CREATE TABLE selected_files (x TEXT)");
    screen->controller().setAdvPerceptStory("DE2");
    screen->requestExit();
    answer(screen, "studentDashboardSaveExit");
    // A failed save ends the flow without a closed signal, so the end of exitInProgress is the
    // thing to wait for here.
    ASSERT_TRUE(waitUntil([screen] { return !screen->exitInProgress(); }));
    EXPECT_EQ(screen->lastNotice(), "Failed to save settings");
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(screen->nameField()->text(), "Ana Smith");
    // The ticket group is written although the main save failed, so the two writes must not share
    // one outcome.
    EXPECT_EQ(row().value("online_ticket_group"), "5");

    // A save that works closes the screen with true.
    tmp.exec("DROP TABLE selected_files");
    runTask(db().getSelectedFile("percept_spelling_adv", "ana")); // recreates the table
    screen->requestExit();
    answer(screen, "studentDashboardSaveExit");
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
    EXPECT_EQ(closed.at(0).at(0), QVariant(true));
    EXPECT_EQ(row().value("name"), "Ana Smith");
    EXPECT_EQ(row().value("online_lesson_sections"), R"(["ticket","reading"])");
    EXPECT_EQ(row().value("online_ticket_selected").toInt(), 1);
}

// Runs the three answers against the same unsaved change, an unticked section, and checks the
// dialog, the input blocker, the close value, the database and the gateway for each.
TEST_F(Screen, EachExitChoiceEndsTheFlowWithAnUntickedSectionPending) {
    addLearnerRow("ana");
    const struct {
        const char* button;
        bool closes, stored;
    } cases[] = {
        {"studentDashboardKeepEditing", false, false},
        {"studentDashboardLeave", true, false},
        {"studentDashboardSaveExit", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Clears what an earlier round may have stored. With no stored list the writing section
        // starts ticked, which the check on the box below relies on.
        tmp.exec("UPDATE students SET online_lesson_sections = NULL WHERE slug = 'ana'");
        // The gateway's calls add up over the rounds, so the number before this one marks where
        // its own calls begin.
        const qsizetype posts = gateway.callsTo(test::FakeGateway::kStudentSettings).size();
        auto h = open(kAna);
        auto* screen = dashboard(*h);
        QSignalSpy closed(screen, &StudentDashboard::closed);
        auto* writing = h->find<QCheckBox>(QStringLiteral("journey-section-writing"));
        ASSERT_TRUE(writing && writing->isChecked());
        press(writing, QPoint(8, writing->height() / 2)); // on its box
        ASSERT_TRUE(waitUntil([writing] { return !writing->isChecked(); }));

        press(h->find<QWidget>(QStringLiteral("studentDashboardClose")));
        ASSERT_TRUE(waitUntil([screen] { return screen->exitDialog(); }));
        // A QPointer turns null when the dialog is destroyed. It is taken before the answer,
        // because afterwards the screen may no longer hand the dialog out, and a plain pointer
        // would dangle.
        const QPointer<QDialog> dialog = screen->exitDialog();
        answer(screen, c.button);
        // The flow ends whatever the answer: the dialog goes and the screen takes input again.
        ASSERT_TRUE(waitUntil([screen] { return !screen->exitInProgress(); }));
        EXPECT_TRUE(waitUntil([&dialog] { return !dialog; }));
        // A blocker left visible would swallow every later click, even though the dialog itself
        // has gone.
        EXPECT_FALSE(h->find<QWidget>(QStringLiteral("studentDashboardInputBlocker"))->isVisible());

        const QString sections = row().value("online_lesson_sections").toString();
        const auto sent = gateway.callsTo(test::FakeGateway::kStudentSettings);
        if (c.closes) {
            ASSERT_TRUE(waitUntil([&closed] { return closed.count() == 1; }));
            EXPECT_EQ(closed.at(0).at(0), c.stored ? QVariant(true) : QVariant());
        } else {
            // Still editing: the untick stays, and back asks again.
            test::pump(50);
            // The pause comes first, so that a late closed signal would be caught as well.
            EXPECT_EQ(closed.count(), 0);
            EXPECT_FALSE(writing->isChecked());
            EXPECT_FALSE(screen->journeySections().contains("writing"));
            press(h->find<QWidget>(QStringLiteral("studentDashboardBack")));
            answer(screen, "studentDashboardKeepEditing");
            ASSERT_TRUE(waitUntil([screen] { return !screen->exitInProgress(); }));
        }
        if (c.stored) {
            EXPECT_TRUE(sections.contains("reading") && !sections.contains("writing"))
                << sections.toStdString();
            // The programme reached the gateway (and again with the ticket settings after it).
            ASSERT_GT(sent.size(), posts);
            // Only this round's calls are checked, and each must carry the sections. With posts at
            // 2 and four calls in all, that is calls 2 and 3.
            for (qsizetype i = posts; i < sent.size(); ++i) {
                const std::string body = sent[i].body.dump();
                EXPECT_NE(body.find("lessonSections"), std::string::npos) << body;
                // The quotes belong to the search text, so only the whole JSON string matches and
                // not a longer word that contains it.
                EXPECT_EQ(body.find("\"writing\""), std::string::npos) << body;
            }
        } else {
            // The column was set to NULL at the start of the round and reads as an empty string,
            // so anything found here was written by an answer that must not write.
            EXPECT_TRUE(sections.isEmpty()) << sections.toStdString();
            EXPECT_EQ(sent.size(), posts);
        }
    }
}

TEST_F(Screen, StartUpMakesItsArgsAndStoresAMissingLearnerOnce) {
    // Without a slug: a made-up one, different for each screen, and nothing stored for it.
    auto a = open({{"name", "New"}});
    auto b = open({{"name", "New"}});
    EXPECT_TRUE(dashboard(*a)->args().slug.startsWith("__new_"));
    // Two unsaved learners with one slug would be taken for the same learner, so the made-up slugs
    // must differ even when the data is identical.
    EXPECT_NE(dashboard(*a)->args().slug, dashboard(*b)->args().slug);
    EXPECT_EQ(dashboard(*a)->nameField()->text(), "New");

    // A learner missing locally is stored with the centre of franchiseId, then reloaded.
    auto c = open({{"slug", "zoe"}, {"name", "Zoe"}, {"franchiseId", "c9"}});
    // The row is stored after the screen has opened, so it is polled for. The camel-case
    // franchiseId must end up in the franchise_id column.
    ASSERT_TRUE(waitUntil([this] { return !row("zoe").isEmpty(); }));
    EXPECT_EQ(row("zoe").value("franchise_id"), "c9");
    EXPECT_EQ(tmp.value("SELECT COUNT(*) FROM students WHERE slug = 'zoe'").toInt(), 1);
    auto again = open({{"slug", "zoe"}, {"name", "Zoe"}, {"franchiseId", "c9"}});
    // Leaves time for a second insert, which would raise the count to 2.
    test::pump(100);
    EXPECT_EQ(tmp.value("SELECT COUNT(*) FROM students WHERE slug = 'zoe'").toInt(), 1);
    // Two screens of one learner share the controller.
    EXPECT_EQ(&dashboard(*c)->controller(), &dashboard(*again)->controller());
}

// The row is changed behind the screen's back and then reloaded: a new name replaces the field's
// text, while an empty one must not wipe what was typed.
TEST_F(Screen, TheNameFieldFollowsANewNonEmptyName) {
    addLearnerRow("ana");
    auto h = open(kAna);
    auto* screen = dashboard(*h);
    tmp.exec("UPDATE students SET name = 'Anna' WHERE slug = 'ana'");
    runTask(screen->controller().refreshStudentFromDb());
    EXPECT_EQ(screen->nameField()->text(), "Anna");
    screen->nameField()->setText("Typed");
    tmp.exec("UPDATE students SET name = '' WHERE slug = 'ana'");
    runTask(screen->controller().refreshStudentFromDb());
    EXPECT_EQ(screen->nameField()->text(), "Typed");
}

TEST(StudentDashboardStatus, TextsFollowTheSourceAndTheCopies) {
    // The source picks the label, and the copies pick the rest. For "local", a gateway copy
    // decides between the two summaries; for the online backup either the cloud or the gateway
    // copy is enough, as the firestore row shows with only its cloud flag set.
    const struct {
        const char* source;
        bool local, cloud, gateway;
        const char* label;
        const char* summary;
        const char* availability;
    } cases[] = {
        {"gateway", true, false, true, "Saved Online",
         "The latest saved settings were found online and loaded onto this device.",
         "This device: ready  \u2022  Online backup: ready"},
        {"firestore", false, true, false, "Saved Online",
         "The latest saved settings were found online and loaded onto this device.",
         "This device: not ready yet  \u2022  Online backup: ready"},
        {"local", true, false, true, "This Device",
         "This device is using the latest saved settings and they are also available online.",
         "This device: ready  \u2022  Online backup: ready"},
        {"local", true, false, false, "This Device",
         "The settings are saved on this device. They will appear online when sync is available.",
         "This device: ready  \u2022  Online backup: not available yet"},
        {"none", false, false, false, "Not Ready",
         "No saved lesson settings were found yet for this student.",
         "This device: not ready yet  \u2022  Online backup: not available yet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + (c.gateway ? " +gateway" : ""));
        StudentDashboardState s;
        s.settingsSource = c.source;
        s.localSettingsAvailable = c.local;
        s.firestoreSettingsAvailable = c.cloud;
        s.gatewaySettingsAvailable = c.gateway;
        // The second argument chooses the language: false gives English, true gives Afrikaans, as
        // the last status check shows.
        const auto t = settingsStatusTexts(s, false);
        EXPECT_EQ(t.sourceLabel, c.label);
        EXPECT_EQ(t.summary, c.summary);
        EXPECT_EQ(t.availability, c.availability);
        EXPECT_TRUE(t.syncStatus.isEmpty());
    }
    StudentDashboardState failed;
    failed.settingsCloudFailureReason = QStringLiteral("  offline  ");
    // The reason is trimmed before it is shown, and one of nothing but blanks counts as no reason,
    // so no line with an empty ending appears.
    EXPECT_EQ(settingsStatusTexts(failed, false).syncStatus, "Sync status: offline");
    failed.settingsCloudFailureReason = QStringLiteral("   ");
    EXPECT_TRUE(settingsStatusTexts(failed, false).syncStatus.isEmpty()) << "a blank reason";
    EXPECT_EQ(settingsStatusTexts(failed, true).sourceLabel, "Nie gereed nie");

    // Every key has both languages.
    for (const auto& row : studentDashboardCopyRows()) {
        EXPECT_FALSE(QString::fromUtf8(row.english).isEmpty()) << row.key;
        EXPECT_FALSE(QString::fromUtf8(row.afrikaans).isEmpty()) << row.key;
    }
}

TEST_F(Screen, ASlowCentreMergeKeepsTheBuiltInListAndATipExplainsTheSource) {
    addLearnerRow("ana");
    // The second read takes 700 ms against a merge limit of 300 ms, so the merge gives up while
    // its read is still running.
    slowMergeRead = 700;
    auto h = open(kAna);
    auto* screen = dashboard(*h);
    ASSERT_TRUE(waitUntil([screen] { return screen->currentStories().has_value(); }));
    // Longer than the 700 ms read, so its late result has arrived too. The list must still be the
    // built-in one, without the LABEL a merged entry could bring.
    test::pump(900);
    EXPECT_EQ(screen->currentStories()->keys(), QStringList{"STORY1"});
    EXPECT_FALSE(screen->currentStories()->find("STORY1")->contains("LABEL"));
    EXPECT_TRUE(log.join("\n").contains("Centre stories refresh skipped: "));
    EXPECT_EQ(screen->effectiveReadingStory(), "STORY1");

    screen->showSavedSettingsTip();
    auto* tip = screen->findChild<QDialog*>("studentDashboardTipDialog");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->windowTitle(), "Saved Settings");
    QStringList texts;
    for (auto* l : tip->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.join("\n").contains(
        "pull them in automatically when it opens or when you press Refresh Now."));
    QPointer<QDialog> shown(tip);
    tip->findChild<QPushButton*>("studentDashboardTipClose")->click();
    // The tip may be hidden or already deleted after the click; both count as closed, and the
    // QPointer makes the test for deletion possible.
    EXPECT_TRUE(waitUntil([shown] { return !shown || !shown->isVisible(); }));
}

TEST_F(Screen, TheExitDialogAndTheTipSpeakTheInterfaceLanguage) {
    addLearnerRow("ana");
    // Pictures are saved only when this variable is set; the checks run either way.
    const QString shots = qEnvironmentVariable("TESSALY_SHOT_DIR");
    // In a Qt button text "&&" shows one ampersand, while a single one would mark a shortcut key.
    // The table holds the raw text, as text() returns it.
    const struct {
        const char* locale;
        const char* title;
        const char* save;
        const char* tip;
    } languages[] = {
        {"en_ZA", "Save settings before leaving?", "Save settings && exit", "Saved Settings"},
        {"af_ZA", "Stoor instellings voor jy vertrek?", "Stoor instellings && gaan uit",
         "Gestoorde instellings"},
    };
    auto h = open(kAna);
    auto* screen = dashboard(*h);
    for (const auto& l : languages) {
        SCOPED_TRACE(l.locale);
        // The locale changes on a screen that is already open, so the dialog and the tip must take
        // their language when they are shown, not when the screen is built.
        screen->setLocale(QLocale(QString::fromLatin1(l.locale)));
        screen->requestExit();
        ASSERT_TRUE(waitUntil(
            [screen] { return screen->exitDialog() && screen->exitDialog()->isVisible(); }));
        QDialog* dialog = screen->exitDialog();
        EXPECT_EQ(dialog->findChild<QLabel*>("studentDashboardExitTitle")->text(), l.title);
        EXPECT_EQ(dialog->findChild<QPushButton*>("studentDashboardSaveExit")->text(), l.save);
        EXPECT_TRUE(test::clippedButtons(dialog).isEmpty());
        if (!shots.isEmpty())
            dialog->grab().save(shots + QStringLiteral("/exit-%1.png").arg(l.locale));
        // Keeps the screen open, so the next language runs on the same one.
        answer(screen, "studentDashboardKeepEditing");
        ASSERT_TRUE(waitUntil([screen] { return !screen->exitInProgress(); }));

        screen->showSavedSettingsTip();
        auto* tip = screen->findChild<QDialog*>("studentDashboardTipDialog");
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->windowTitle(), l.tip);
        test::pump(50);
        if (!shots.isEmpty())
            tip->grab().save(shots + QStringLiteral("/tip-%1.png").arg(l.locale));
        // A closed tip can remain a child of the screen for a while, and a search by name might
        // then return the one in the previous language.
        tip->setObjectName(QString()); // the next round finds its own
        tip->findChild<QPushButton*>("studentDashboardTipClose")->click();
    }
}

TEST_F(Screen, ARefreshThatFailsSaysSoAndTheNextOneIsMarkedDone) {
    addLearnerRow("ana");
    auto h = open(kAna);
    auto* screen = dashboard(*h);
    EXPECT_EQ(screen->refreshTooltip(), "Refresh and Sync");
    // Broken JSON in the learner's settings row makes the refresh fail while the database itself
    // keeps working.
    tmp.exec("UPDATE student_settings SET json = '{bad' WHERE student_slug = 'ana'");
    screen->refreshDashboard();
    EXPECT_TRUE(screen->refreshing());
    EXPECT_EQ(screen->refreshTooltip(), "Refreshing dashboard");
    // A call during a refresh must be ignored. The flag is already set when the first call
    // returns, so this one can't slip in.
    screen->refreshDashboard(); // one at a time
    ASSERT_TRUE(waitUntil([screen] { return !screen->refreshing(); }));
    EXPECT_FALSE(screen->refreshed());
    EXPECT_EQ(screen->lastNotice(), "Could not refresh the dashboard. Please retry.");

    // Removing the broken row lets the same screen refresh again, which shows that a failure
    // doesn't block later attempts.
    tmp.exec("DELETE FROM student_settings WHERE student_slug = 'ana'");
    screen->refreshDashboard();
    ASSERT_TRUE(waitUntil([screen] { return !screen->refreshing(); }, 20000));
    EXPECT_TRUE(screen->refreshed());
    EXPECT_EQ(screen->refreshTooltip(), "Dashboard refreshed \u00b7 Refresh and Sync");
}

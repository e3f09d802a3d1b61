/*
 * Drives the evaluation journey as a person would, by clicks, keys and application state changes,
 * and checks what the screen shows against what the database holds. Each test opens a journey
 * through the shared fixture, acts on it, and waits for a visible or stored outcome, because saves
 * and page changes end in later turns of the event loop. Failing saves are produced with SQLite
 * triggers that abort writes, and a reading test is ended by popping its stub page with a chosen
 * result. Tests that open several journeys reset the harness between them, while the database
 * lives on through the test.
 */
#include "app/features/evaluation/journey/evaluation_screens_copy.h"
#include "app/screens/evaluation/domain_section_screens.h"
#include "app/screens/evaluation/section_screens.h"
#include "app/screens/support/vessa_help.h"
#include "app/ui/snack_bar.h"
#include "tests/evaluation/journey_fixture.h"
#include "tests/support/printers.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::evaluation;
using namespace tessaly::evaluation::test;
namespace tt = tessaly::test;
using T = EvaluationSectionType;

namespace {

struct Journey : JourneyFixture {
    // Stores an evaluation before any screen exists, so that a journey has something to resume.
    // The id follows from the learner, as in "saved-p12", and the language is English unless the
    // changes say otherwise.
    QString savedSession(const QString& learner, int grade,
                         EvaluationSession::Changes changes = {}) {
        const QString id = QStringLiteral("saved-") + learner;
        tt::runTask(store->saveSession(
            EvaluationSession::initial(id, learner, grade, AppLanguage::en).copyWith(changes)));
        return id;
    }
    // toInt() also turns a null value into 0, so a result of 0 does not prove that page 0 was
    // stored; compare with a page above 0.
    int storedPage(const QString& id) {
        return db
            .value(QStringLiteral("SELECT page FROM evaluation_journey_progress WHERE "
                                  "sessionId = ?"),
                   {id})
            .toInt();
    }
    // A section that is not in the session counts as not done.
    bool sectionDone(EvaluationLinearScreen* j, EvaluationSectionType type) {
        const EvaluationSectionData* s = j->notifier().state().sections().find(type);
        return s && s->completed();
    }
    // Presses Enter and waits until it has moved on, opened the results or started a test.
    void enter(EvaluationLinearScreen* j) {
        // Both values are taken before the key press, because the waits below recognise the
        // outcome by a difference from them. The page change and the saves are then waited for as
        // well, so the caller can check state and database at once.
        const int before = j->currentPage();
        const qsizetype pushed = pushedScreens.size();
        QTest::keyClick(j, Qt::Key_Return);
        tt::waitUntil([&] {
            return j->currentPage() != before || pushedScreens.size() != pushed ||
                   j->readingTestRunning();
        });
        tt::waitUntil([j] { return !j->pageChanging(); });
        settle(j);
    }
    // Answers the open dialog: "journey-dialog-confirm" or "journey-dialog-cancel".
    bool answer(const char* button) {
        // The search starts at the window, not at the journey, so it finds a dialog wherever it
        // hangs. Visibility is checked because a button can exist without being shown. If no such
        // button appears the result is false and nothing is clicked, so callers assert on it.
        const bool found = tt::waitUntil([this, button] {
            auto* b =
                harness->widget()->window()->findChild<QPushButton*>(QString::fromLatin1(button));
            return b && b->isVisible();
        });
        if (found)
            harness->widget()
                ->window()
                ->findChild<QPushButton*>(QString::fromLatin1(button))
                ->click();
        tt::pump(20);
        return found;
    }
    // Empty while no dialog shows, which lets a test wait for a title to appear.
    QString dialogTitle() {
        auto* l =
            harness->widget()->window()->findChild<QLabel*>(QStringLiteral("journey-dialog-title"));
        return l && l->isVisible() ? l->text() : QString();
    }
    // Updates and inserts are both refused, so a save fails whichever way it writes the row. Reads
    // still work, and so do writes to other tables such as the journey progress. To let saves
    // through again, drop both triggers by name.
    void failSaves() {
        db.exec(QStringLiteral("CREATE TRIGGER refuse_saves BEFORE UPDATE ON evaluations BEGIN "
                               "SELECT RAISE(ABORT, 'refused'); END"));
        db.exec(QStringLiteral("CREATE TRIGGER refuse_new BEFORE INSERT ON evaluations BEGIN "
                               "SELECT RAISE(ABORT, 'refused'); END"));
    }
};

} // namespace

// Runs a table of start-ups through one check: which page opens, and whether name, language and
// level come from the saved evaluation, the learner row or the defaults.
TEST_F(Journey, StartUpRestoresPageAndProfile) {
    struct Case {
        const char* name;
        // Prepares the database before the journey opens and returns the evaluation id to open, or
        // nothing to let the journey choose by learner and grade.
        std::function<std::optional<QString>(Journey&)> arrange;
        QString learner;
        int page;
        QString studentName;
        AppLanguage language;
        std::optional<int> level;
        QString header;
    };
    const std::vector<Case> cases{
        {"stored page 12 opens on 7",
         [](Journey& f) {
             // Eight pages are numbered 0 to 7, so a stored 12 is brought down to 7; the next case
             // brings -1 up to 0.
             const QString id = f.savedSession(QStringLiteral("p12"), 4);
             tt::runTask(f.store->saveJourneyPage(id, 12));
             return std::optional<QString>(id);
         },
         QStringLiteral("p12"), 7, QString(), AppLanguage::en, std::nullopt, QStringLiteral("p12")},
        {"stored page -1 opens on 0",
         [](Journey& f) {
             const QString id = f.savedSession(QStringLiteral("pm1"), 4);
             tt::runTask(f.store->saveJourneyPage(id, -1));
             return std::optional<QString>(id);
         },
         QStringLiteral("pm1"), 0, QString(), AppLanguage::en, std::nullopt, QStringLiteral("pm1")},
        {"a resumed evaluation keeps its profile",
         [](Journey& f) {
             // No id is returned, yet the saved evaluation of this learner and grade is resumed.
             // The learner row differs in name, language and level, so taking anything from it
             // would show: the level has to stay 3, not 12.
             f.savedSession(QStringLiteral("kept"), 4,
                            {.studentName = QStringLiteral("Old Name"), .readingLevelUsed = 3});
             f.addLearner(QStringLiteral("kept"),
                          {{QStringLiteral("name"), QStringLiteral("New")},
                           {QStringLiteral("learning_language"), QStringLiteral("afr")},
                           {QStringLiteral("online_level"), QStringLiteral("Level 12b")}});
             return std::optional<QString>();
         },
         QStringLiteral("kept"), 0, QStringLiteral("Old Name"), AppLanguage::en, 3,
         QStringLiteral("Old Name")},
        {"a new evaluation takes the learner row",
         [](Journey& f) {
             // With an empty learning_language the online_language decides, so "English" gives en.
             // The level is the number inside the text: "Level 12b" gives 12.
             f.addLearner(QStringLiteral("fresh"),
                          {{QStringLiteral("name"), QStringLiteral("Lindi")},
                           {QStringLiteral("learning_language"), QStringLiteral("")},
                           {QStringLiteral("online_language"), QStringLiteral("English")},
                           {QStringLiteral("online_level"), QStringLiteral("Level 12b")}});
             return std::optional<QString>();
         },
         QStringLiteral("fresh"), 0, QStringLiteral("Lindi"), AppLanguage::en, 12,
         QStringLiteral("Lindi")},
        {"a level of 15 is taken unclamped",
         [](Journey& f) {
             // Here learning_language is filled, and "afr" gives af.
             f.addLearner(QStringLiteral("high"),
                          {{QStringLiteral("name"), QStringLiteral("Ana")},
                           {QStringLiteral("learning_language"), QStringLiteral("afr")},
                           {QStringLiteral("online_level"), QStringLiteral("15")}});
             return std::optional<QString>();
         },
         QStringLiteral("high"), 0, QStringLiteral("Ana"), AppLanguage::af, 15,
         QStringLiteral("Ana")},
        {"no learner row keeps the defaults", [](Journey&) { return std::optional<QString>(); },
         QStringLiteral("nobody"), 0, QString(), AppLanguage::af, std::nullopt,
         QStringLiteral("nobody")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> id = c.arrange(*this);
        // Grade 4 is also the grade the cases save with, which the resumed case depends on.
        EvaluationLinearScreen* j = open(c.learner, 4, id);
        ASSERT_FALSE(j->restoring());
        EXPECT_EQ(j->currentPage(), c.page);
        const EvaluationSession& s = j->notifier().state();
        EXPECT_EQ(s.studentName(), c.studentName);
        EXPECT_EQ(s.language(), c.language);
        EXPECT_EQ(s.readingLevelUsed(), c.level);
        // The header shows the learner's slug when the session has no name.
        EXPECT_EQ(find<QLabel>(j, QStringLiteral("journey-student-name"))->text(), c.header);
        // Pages count from 0 and the text from 1, so page 7 reads "Section 8 of 8".
        EXPECT_EQ(find<QLabel>(j, QStringLiteral("journey-progress-text"))->text(),
                  QStringLiteral("Section %1 of 8").arg(c.page + 1));
        // The learner row is present only where no id was given and a row exists. That includes
        // the resumed case, which has the row but leaves its profile alone. Building a std::string
        // makes this a comparison of text and not of two pointers.
        EXPECT_EQ(j->learnerRow().has_value(), c.name != std::string("no learner row keeps the "
                                                                     "defaults") &&
                                                   !id.has_value());
        harness.reset();
    }
}

// The ready view is laid out with its texts when it first shows: a check made in the same turn
// of the event loop, as a person's first frame is, finds no button cut down to its empty size.
TEST_F(Journey, TheReadyViewShowsItsButtonsWholeOnTheTurnItAppears) {
    // Both languages are tried because their button texts differ in length.
    for (const AppLanguage language : {AppLanguage::en, AppLanguage::af}) {
        SCOPED_TRACE(int(language));
        const QString learner =
            language == AppLanguage::en ? QStringLiteral("first-en") : QStringLiteral("first-af");
        tt::runTask(store->saveSession(
            EvaluationSession::initial(QStringLiteral("saved-") + learner, learner, 4, language)));
        // start() is used and not open(), since open() runs further events after the restore and a
        // late layout would then go unnoticed.
        EvaluationLinearScreen* j = start(learner, 4);
        QElapsedTimer waited;
        waited.start();
        // Turns the event loop in small steps and looks after each one, so the checks below run
        // right after the step that ended the restore. It gives up after 10 seconds.
        while (j->restoring() && j->restoreError().isEmpty() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(j->restoring());
        auto* saveExit = find(j, QStringLiteral("journey-save-exit"));
        ASSERT_TRUE(saveExit->isVisible());
        EXPECT_EQ(tt::clippedButtons(j), QStringList());
        harness.reset();
    }
}

// Opens an id that was never stored. The journey then stays in its restoring state with an error
// set, and a retry ends the same way because the row is still absent.
TEST_F(Journey, AVanishedEvaluationFailsAgainOnRetry) {
    EvaluationLinearScreen* j = open(QStringLiteral("ana"), 4, QStringLiteral("gone"));
    EXPECT_TRUE(j->restoring());
    EXPECT_EQ(j->restoreError(), EvaluationLinearScreen::kRestoreFailed);
    ASSERT_TRUE(harness->click(QStringLiteral("journey-restore-retry")));
    tt::pump(50);
    EXPECT_TRUE(j->restoring());
    EXPECT_EQ(j->restoreError(), EvaluationLinearScreen::kRestoreFailed);
    // Leaving is allowed once the error shows.
    ASSERT_TRUE(harness->click(QStringLiteral("journey-restore-back")));
    // Only the page under the journey is left.
    EXPECT_EQ(nav->depth(), 1);
}

// Moving with the buttons stores the page but marks no section as completed, not even on the way
// to the results.
TEST_F(Journey, NavigationSavesThePageAndNeverMarks) {
    EvaluationLinearScreen* j = open(QStringLiteral("ana"), 4);
    const QString id = j->notifier().state().id();
    EXPECT_FALSE(find(j, QStringLiteral("journey-previous"))->isEnabled());
    ASSERT_TRUE(harness->click(QStringLiteral("journey-next")));
    // A second press during the change is ignored.
    harness->click(QStringLiteral("journey-next"));
    ASSERT_TRUE(tt::waitUntil([j] { return !j->pageChanging(); }));
    tt::pump(20);
    // Two presses moved one page: the second came while the first change was still running.
    EXPECT_EQ(j->currentPage(), 1);
    EXPECT_EQ(storedPage(id), 1);
    EXPECT_FALSE(sectionDone(j, T::oneMinuteReading));
    goTo(j, 7);
    // On the last page the next button leads to the results. Its text is Afrikaans because this
    // learner has no row, and Afrikaans is the language then.
    EXPECT_EQ(find(j, QStringLiteral("journey-next"))->text(),
              QStringLiteral("📊 Gaan resultate na"));
    for (auto type : kJourneySectionTypes)
        EXPECT_FALSE(sectionDone(j, type)) << nameOf(type).toStdString();
    ASSERT_TRUE(harness->click(QStringLiteral("journey-next")));
    // The results screen is opened by name, so it turns up in pushedScreens and not as a new
    // journey page.
    ASSERT_TRUE(tt::waitUntil([this] { return !pushedScreens.isEmpty(); }));
    EXPECT_EQ(pushedScreens, QStringList{kEvaluationResultsScreen});
    EXPECT_FALSE(sectionDone(j, T::spelling));
}

// Enter, unlike the next button, marks the sections on pages 6 and 7 as it moves on. On the
// reading page it depends on the speed: with one it only moves on, and with 0 it starts the
// reading test.
TEST_F(Journey, EnterAdvances) {
    EvaluationLinearScreen* j = open(QStringLiteral("ana"), 4);
    goTo(j, 1);
    // The three numbers are speed, comprehension and level, so the session now has a speed of 85.
    tt::runTask(j->notifier().updateReadingResult({85, 60, 4}));
    tt::runTask(j->notifier().markSectionCompleted(T::oneMinuteReading));
    // The reading section stays as it was: Enter only moves on with a speed.
    tt::runTask(store->saveSession(j->notifier().state().copyWith(
        {.sections = j->notifier().state().sections().with(
             T::reading, EvaluationSectionData(T::reading, {85, 60}, 145, false))})));
    // The save above went straight to the store, so the notifier has to load the session again to
    // see the reading section as not completed.
    tt::runTask(j->notifier().loadExistingSession(j->notifier().state().id()));
    enter(j);
    EXPECT_EQ(j->currentPage(), 2);
    EXPECT_FALSE(sectionDone(j, T::reading));
    // goTo() uses the buttons, so it marks nothing on the way and the marks checked below can only
    // come from Enter.
    goTo(j, 6);
    enter(j);
    EXPECT_TRUE(sectionDone(j, T::dominanceEyeMovement));
    EXPECT_EQ(j->currentPage(), 7);
    enter(j);
    EXPECT_TRUE(sectionDone(j, T::spelling));
    ASSERT_TRUE(tt::waitUntil([this] { return !pushedScreens.isEmpty(); }));

    // With a speed of 0 Enter starts the graded reading test.
    harness.reset();
    // Clears what the first journey opened, so that the second one starts with an empty record.
    pushedScreens.clear();
    // The learner needs a story, because without one no reading test starts.
    addLearner(QStringLiteral("reader"),
               {{QStringLiteral("online_story"), QStringLiteral("Market")}});
    EvaluationLinearScreen* r = open(QStringLiteral("reader"), 4);
    goTo(r, 1);
    enter(r);
    ASSERT_TRUE(tt::waitUntil([this] { return readingArguments.size() == 1; }));
    EXPECT_TRUE(r->readingTestRunning());
}

// Leaving the foreground stores the page, coming back does not, and while a reading test runs
// neither does.
TEST_F(Journey, LifecycleSavesExceptDuringAReadingTest) {
    addLearner(QStringLiteral("ana"), {{QStringLiteral("online_story"), QStringLiteral("Market")}});
    EvaluationLinearScreen* j = open(QStringLiteral("ana"), 4);
    const QString id = j->notifier().state().id();
    goTo(j, 1);
    // goTo() has already stored page 1. Deleting the row means that one found later can only come
    // from a state change.
    db.exec(QStringLiteral("DELETE FROM evaluation_journey_progress"));
    j->handleApplicationState(Qt::ApplicationActive);
    // Gives an unwanted save time to happen before the rows are counted.
    tt::pump(50);
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM evaluation_journey_progress")).toInt(),
              0);
    // Nothing else runs here, so the stored page 1 is the work of this state change.
    j->handleApplicationState(Qt::ApplicationInactive);
    ASSERT_TRUE(tt::waitUntil([&] { return storedPage(id) == 1; }));

    j->startGradeReadingTest();
    ASSERT_TRUE(tt::waitUntil([j] { return j->readingTestRunning(); }));
    // Starting the reading test may have stored the page, so the table is emptied again before the
    // states change.
    db.exec(QStringLiteral("DELETE FROM evaluation_journey_progress"));
    j->handleApplicationState(Qt::ApplicationHidden);
    j->handleApplicationState(Qt::ApplicationActive);
    tt::pump(50);
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM evaluation_journey_progress")).toInt(),
              0);
}

// Goes through a failed save from start to end: the banner appears, the page refuses to move, and
// a retry stores the typed value.
TEST_F(Journey, FailingSavesShowTheBannerAndStopMoves) {
    EvaluationLinearScreen* j = open(QStringLiteral("ana"), 4);
    EXPECT_FALSE(find<QWidget>(j, QStringLiteral("journey-save-banner"))->isVisible());
    // The saves are broken only after open(), so start-up itself runs on a working database.
    failSaves();
    find<QLineEdit>(j->page(0), QStringLiteral("section-input-0"))->setFocus();
    // Real key presses take the same path as a person's typing, from the field to the notifier to
    // the refused save.
    QTest::keyClicks(find<QLineEdit>(j->page(0), QStringLiteral("section-input-0")),
                     QStringLiteral("4"));
    ASSERT_TRUE(tt::waitUntil([j] {
        return j->findChild<QWidget*>(QStringLiteral("journey-save-banner"))->isVisible();
    }));
    EXPECT_TRUE(find(j, QStringLiteral("journey-retry-save"))->isVisible());
    // The page stays when its save fails.
    j->goNext();
    ASSERT_TRUE(tt::waitUntil([j] { return !j->messageText().isEmpty(); }));
    EXPECT_EQ(j->messageText(), EvaluationLinearScreen::kSaveFailed);
    EXPECT_EQ(j->currentPage(), 0);
    // Retry save succeeds once the store takes writes again.
    db.exec(QStringLiteral("DROP TRIGGER refuse_saves"));
    db.exec(QStringLiteral("DROP TRIGGER refuse_new"));
    // Both triggers are gone by now; with either left, a save could still be refused.
    ASSERT_TRUE(harness->click(QStringLiteral("journey-retry-save")));
    ASSERT_TRUE(tt::waitUntil([j] {
        return !j->findChild<QWidget*>(QStringLiteral("journey-save-banner"))->isVisible();
    }));
    // The value is read from the store and not from the screen, which shows that the 4 typed while
    // saves failed was kept and then written.
    EXPECT_EQ(tt::runTask(store->loadSession(j->notifier().state().id()))->oneMinuteReadingScore(),
              4);
}

// Follows the two dialogs through cancel, confirm and a refused save. Cancel changes nothing, and
// a new evaluation takes over name and language from the one before it.
TEST_F(Journey, StartNewAndSaveAndExitDialogs) {
    EvaluationLinearScreen* j = open(QStringLiteral("ana"), 4);
    // English is set here because the learner has no row and would get Afrikaans, while the dialog
    // titles below are compared in English.
    tt::runTask(j->notifier().setStudentProfile(AppLanguage::en, 4, QStringLiteral("Ana")));
    const QString first = j->notifier().state().id();
    goTo(j, 2);

    // Keeping the current assessment changes nothing.
    j->startNewEvaluation();
    ASSERT_TRUE(answer("journey-dialog-cancel"));
    EXPECT_EQ(j->notifier().state().id(), first);

    j->startNewEvaluation();
    EXPECT_TRUE(tt::waitUntil([this] { return !dialogTitle().isEmpty(); }));
    EXPECT_EQ(dialogTitle(), QStringLiteral("Start another Tessaly assessment?"));
    ASSERT_TRUE(answer("journey-dialog-confirm"));
    // The new session is in the state before its save ends and the page goes back.
    ASSERT_TRUE(tt::waitUntil(
        [&] { return j->notifier().state().id() != first && j->currentPage() == 0; }));
    EXPECT_EQ(j->notifier().state().studentName(), QStringLiteral("Ana"));
    EXPECT_EQ(j->notifier().state().language(), AppLanguage::en);
    // The first evaluation keeps its own page 2, although the journey is back on page 0 with the
    // new one.
    EXPECT_EQ(storedPage(first), 2);

    // A new evaluation that cannot be saved keeps the previous one.
    const QString second = j->notifier().state().id();
    // Only rows of other evaluations are refused: the current one still saves.
    db.exec(QStringLiteral("CREATE TRIGGER refuse_new BEFORE INSERT ON evaluations WHEN NEW.id <> "
                           "'%1' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                .arg(second));
    j->startNewEvaluation();
    ASSERT_TRUE(answer("journey-dialog-confirm"));
    ASSERT_TRUE(tt::waitUntil([j] { return !j->messageText().isEmpty(); }));
    EXPECT_EQ(j->messageText(), EvaluationLinearScreen::kNewSaveFailed);
    // The refused evaluation has not cost the previous one its row.
    EXPECT_TRUE(tt::runTask(store->loadSession(second)).has_value());
    db.exec(QStringLiteral("DROP TRIGGER refuse_new"));

    // Escape is the back action: it asks, and only a confirmed save leaves.
    QTest::keyClick(j, Qt::Key_Escape);
    EXPECT_TRUE(tt::waitUntil([this] { return !dialogTitle().isEmpty(); }));
    EXPECT_EQ(dialogTitle(), QStringLiteral("Save and return to evaluations?"));
    ASSERT_TRUE(answer("journey-dialog-cancel"));
    // The evaluations page and the journey are both still there.
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_FALSE(j->leavingAllowed());
    const QString current = j->notifier().state().id();
    // Page 3 differs from the pages stored so far, so finding it after the exit ties the stored
    // row to this evaluation's last position.
    goTo(j, 3);
    ASSERT_TRUE(harness->click(QStringLiteral("journey-save-exit")));
    ASSERT_TRUE(answer("journey-dialog-confirm"));
    ASSERT_TRUE(tt::waitUntil([this] { return nav->depth() == 1; }));
    EXPECT_EQ(storedPage(current), 3);
    EXPECT_TRUE(tt::runTask(store->loadSession(current)).has_value());
}

// Sends a learner through the graded reading test and back four times: with a result object, with
// a map, with nothing but stored rows, and with nothing at all.
TEST_F(Journey, GradedReadingRoundTrip) {
    // These columns are chosen to need tidying. " Market.txt " has to reach the reading screen as
    // "MARKET", "Level 4" as "4", "lines" as "line" and "90" as the number 90, which is checked on
    // the route's arguments below.
    addLearner(QStringLiteral("ana"),
               {{QStringLiteral("online_story"), QStringLiteral(" Market.txt ")},
                {QStringLiteral("online_level"), QStringLiteral("Level 4")},
                {QStringLiteral("online_reading_method"), QStringLiteral("lines")},
                {QStringLiteral("online_reading_speed"), QStringLiteral("90")},
                {QStringLiteral("learning_language"), QStringLiteral("eng")}});
    EvaluationLinearScreen* j = open(QStringLiteral("ana"), 4);
    const QString id = j->notifier().state().id();
    goTo(j, 1);
    // One whole round: start, wait for the stub page, close it with the result, wait for the
    // journey to take it in. The arguments are cleared first because the wait looks for exactly
    // one entry.
    const auto run = [&](const QVariant& result) {
        readingArguments.clear();
        j->startGradeReadingTest();
        EXPECT_TRUE(tt::waitUntil([this] { return readingArguments.size() == 1; }));
        EXPECT_TRUE(j->readingTestRunning());
        nav->pop(result);
        EXPECT_TRUE(tt::waitUntil([j] { return !j->readingTestRunning(); }));
        settle(j);
    };

    // Only this evaluation's reading rows go before the test.
    addResult(QStringLiteral("ana"), id, QStringLiteral("Reading"), 70, 70, "2026-01-01T10:00:00");
    addResult(QStringLiteral("ana"), id, QStringLiteral("spelling"), QVariant(), 5,
              "2026-01-01T10:00:00");
    addResult(QStringLiteral("ana"), QStringLiteral("other"), QStringLiteral("reading"), 50, 50,
              "2026-01-01T10:00:00");
    ReadingEvaluationResult object{101, 70, 4};
    run(QVariant::fromValue(object));
    // Three rows went in and one was removed: "Reading" matches in spite of its capital, while the
    // spelling row and the row of the other session stay.
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM results")).toInt(), 2);
    // A reference into the vector, good only until the next run() clears it.
    const QVariantMap& args = readingArguments.front();
    EXPECT_EQ(args.value(QStringLiteral("story")), QVariant(QStringLiteral("MARKET")));
    EXPECT_EQ(args.value(QStringLiteral("level")), QVariant(QStringLiteral("4")));
    EXPECT_EQ(args.value(QStringLiteral("mode")), QVariant(QStringLiteral("line")));
    EXPECT_EQ(args.value(QStringLiteral("wpm")).toInt(), 90);
    EXPECT_EQ(args.value(QStringLiteral("isEvaluation")), QVariant(true));
    EXPECT_EQ(args.value(QStringLiteral("session_id")), QVariant(id));
    EXPECT_EQ(args.value(QStringLiteral("language")), QVariant(QStringLiteral("eng")));
    EXPECT_EQ(j->messageText(), QStringLiteral("Reading 101.0 WPM, Comprehension 70.0%"));
    EXPECT_EQ(j->notifier().state().gradedReadingSpeed(), 101.0);
    auto* reading = qobject_cast<GradeReadingSection*>(j->page(1));
    // Figure 0 is the speed and figure 2 the level, each shown with one decimal.
    EXPECT_EQ(reading->figureText(0), QStringLiteral("101.0"));
    EXPECT_EQ(reading->figureText(2), QStringLiteral("4.0"));

    // A map is applied without a message.
    j->findChild<ui::SnackBarHost*>()->clearNotices();
    run(QVariantMap{{QStringLiteral("speedWpm"), 88.0},
                    {QStringLiteral("comprehensionPercentage"), 50.0},
                    {QStringLiteral("levelUsed"), 4}});
    EXPECT_EQ(j->notifier().state().gradedReadingSpeed(), 88.0);
    EXPECT_EQ(j->messageText(), QString());

    // Nothing back: the newest rows of this evaluation decide.
    const auto writeRows = [&] {
        addResult(QStringLiteral("ana"), id, QStringLiteral("reading"), 60, 60,
                  "2026-02-01T10:00:00");
        addResult(QStringLiteral("ana"), id, QStringLiteral("reading"), 75, 75,
                  "2026-02-02T10:00:00");
        addResult(QStringLiteral("ana"), id, QStringLiteral("comprehension"), QVariant(), 90,
                  "2026-02-02T10:05:00");
    };
    // run() does not fit here. Starting a test deletes this evaluation's reading rows, so the new
    // ones must be written after the start and before the page closes.
    readingArguments.clear();
    j->startGradeReadingTest();
    ASSERT_TRUE(tt::waitUntil([this] { return readingArguments.size() == 1; }));
    writeRows(); // the reading screen writes them while it runs
    nav->pop();
    ASSERT_TRUE(tt::waitUntil([j] { return !j->readingTestRunning(); }));
    settle(j);
    // The row of 2 February wins over that of 1 February, so the speed is 75 and not 60.
    // Comprehension comes from the row of that type, 90, and not from the reading row's score of
    // 75.
    EXPECT_EQ(j->notifier().state().gradedReadingSpeed(), 75.0);
    EXPECT_EQ(j->notifier().state().comprehensionScore(), 90.0);
    EXPECT_EQ(j->messageText(), QStringLiteral("Reading 75.0 WPM, Comprehension 90.0%"));

    // Nothing back and no rows: nothing is applied.
    j->findChild<ui::SnackBarHost*>()->clearNotices();
    // The start of this round removes the rows written above, so the journey finds nothing to
    // apply and the speed stays at 75.
    run(QVariant());
    EXPECT_EQ(j->notifier().state().gradedReadingSpeed(), 75.0);
    EXPECT_EQ(j->messageText(), QString());
}

// Without a story the journey only shows a message. The row added here has to survive, which shows
// that the old reading rows are not deleted before the story is known.
TEST_F(Journey, NoStoryNoTest) {
    addLearner(QStringLiteral("ana"), {});
    EvaluationLinearScreen* j = open(QStringLiteral("ana"), 4);
    addResult(QStringLiteral("ana"), j->notifier().state().id(), QStringLiteral("reading"), 70, 70,
              "2026-01-01T10:00:00");
    j->startGradeReadingTest();
    ASSERT_TRUE(tt::waitUntil([j] { return !j->messageText().isEmpty(); }));
    EXPECT_EQ(j->messageText(), EvaluationLinearScreen::kNoStory);
    EXPECT_TRUE(readingArguments.empty());
    EXPECT_FALSE(j->readingTestRunning());
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM results")).toInt(), 1);
}

// An Afrikaans evaluation shows the texts of the journey's and the pages' tables in Afrikaans;
// the progress line, the path banner and the reading page's figures are English for every
// language.
TEST_F(Journey, AnAfrikaansEvaluationShowsItsTablesInAfrikaans) {
    addLearner(QStringLiteral("ana"),
               {{QStringLiteral("name"), QStringLiteral("Ana")},
                {QStringLiteral("learning_language"), QStringLiteral("afr")}});
    EvaluationLinearScreen* j = open(QStringLiteral("ana"), 4);
    // Everything below rests on the language, so the test stops here if it is not Afrikaans.
    ASSERT_EQ(j->notifier().state().language(), AppLanguage::af);
    // Cuts off what comes before the first letter or digit, and spaces or arrows at the end. "📊
    // Gaan resultate na" becomes "Gaan resultate na", which can then be compared with a table
    // text.
    static const QRegularExpression decoration(QStringLiteral("^[^\\p{L}\\d]+|[\\s→]+$"));
    QStringList shown;
    // Collects the visible text piece by piece. Lines are also split at ": ", so a label and its
    // value become separate entries.
    const auto look = [&] {
        for (const QString& line : harness->visibleText().split(u'\n'))
            for (const QString& part : line.split(QStringLiteral(": ")))
                shown << QString(part).remove(decoration);
    };
    // Pages and dialogs are all visited first and judged together afterwards, since one text may
    // appear on any of them.
    for (int page = 0; page < 8; ++page) {
        goTo(j, page);
        look();
    }
    // Dialog texts are visible only while the dialog is open, so each one is opened, read and
    // cancelled.
    j->startNewEvaluation();
    ASSERT_TRUE(tt::waitUntil([this] { return !dialogTitle().isEmpty(); }));
    look();
    ASSERT_TRUE(answer("journey-dialog-cancel"));
    QTest::keyClick(j, Qt::Key_Escape);
    ASSERT_TRUE(tt::waitUntil([this] { return !dialogTitle().isEmpty(); }));
    look();
    ASSERT_TRUE(answer("journey-dialog-cancel"));

    for (const auto* table : {&evaluation_copy::journey(), &evaluation_copy::section(),
                              &evaluation_copy::domains(), &evaluation_copy::dominance()})
        for (const ui::CopyRow& row : *table) {
            // A text that is the same in both languages proves nothing, and one with a "{"
            // placeholder is shown filled in, so both kinds are passed over. contains() compares
            // whole entries, so an English word inside a longer text does not count.
            const QString english = QString::fromUtf8(row.english);
            if (english != QString::fromUtf8(row.afrikaans) && !english.contains(u'{'))
                EXPECT_FALSE(shown.contains(english)) << row.key;
        }
    // The loop above would also pass on an empty list. These texts show that the pages and both
    // dialogs were really read.
    for (const char* afrikaans :
         {"Evaluasie Reis", "Stoor en verlaat", "Volgende afdeling", "Gaan resultate na",
          "Graad Lees + Begrip Toets", "Begin Toets", "Taal", "Afrikaans", "Roete",
          "Vormwaarneming", "Dominansie en Oogbeweging", "Begin nog ’n Tessaly-assessering?",
          "Stoor en keer terug na evaluasies?"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(afrikaans))) << afrikaans;
    // These stay English although the evaluation is Afrikaans.
    for (const char* english : {"Section 8 of 8", "Scientific evaluation path activated", "WPM",
                                "Comprehension %", "Reading Level Used"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(english))) << english;
}

// The assistant's launcher stands beside the pages: on no page, at either width, does it lie
// over a score field, a chart's chips, a total or band, or the timer's buttons.
TEST_F(Journey, TheLauncherCoversNothingOnAnyPage) {
    addLearner(QStringLiteral("thandi"), {{QStringLiteral("name"), QStringLiteral("Thandi")}});
    // The narrower window leaves less room beside the pages, so each width gets a journey and a
    // launcher of its own.
    for (const QSize size : {QSize(1280, 720), QSize(900, 720)}) {
        SCOPED_TRACE(size.width());
        EvaluationLinearScreen* j = open(QStringLiteral("thandi"), 4, {}, size);
        tt::runTask(j->notifier().updateOneMinuteReading(85));
        tt::runTask(j->notifier().updateSequenceInput(0, 5));
        auto* launcher = find<support::ReziHelpLauncher>(j, QStringLiteral("rezi-help-launcher"));
        // find() only records a failure; this stops the test before the null pointer is used.
        ASSERT_NE(launcher, nullptr);
        EXPECT_TRUE(tt::shownWhole(launcher));
        for (int page = 0; page < 8; ++page) {
            SCOPED_TRACE(page);
            goTo(j, page);
            // An empty list means that no control lies under the launcher on this page. Comparing
            // lists makes a failure print the names of the covered ones.
            EXPECT_EQ(tt::controlsUnder(launcher, j), QStringList());
        }
        // The loop ends on page 7, and the timer's stop button is checked on page 0.
        goTo(j, 0);
        EXPECT_TRUE(tt::shownWhole(find(j, QStringLiteral("section-timer-stop"))));
        harness.reset();
    }
}

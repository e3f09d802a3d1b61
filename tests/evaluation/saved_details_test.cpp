/*
 * Exercises the report-card form, the evaluation detail page and the centre evaluations dialog
 * from the entries a user makes to what ends up stored or sent. The form's save rules and the
 * evaluation matching are checked by calling plain functions; the other tests build a SavedWorld,
 * fill its learners, sessions and remote evaluations, host a widget and then press buttons by
 * object name. The interface works asynchronously, so a test waits for a visible state before it
 * reads or presses anything. Dialogs that return a task are started without blocking, and their
 * answer is collected after the button that closes them.
 */
#include "app/features/evaluation/services/evaluation_history_scope.h"
#include "app/screens/evaluation/centre_student_evaluations.h"
#include "app/screens/evaluation/report_card_details_dialog.h"
#include "app/screens/evaluation/student_evaluation_detail.h"
#include "app/screens/evaluation/student_evaluation_editor.h"
#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/parent_document_preview.h"
#include "tests/evaluation/saved_fixture.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::evaluation;
using namespace tessaly::evaluation::test;
namespace tt = tessaly::test;

namespace {

// Builds the session the form tests compare against: tested speed 80.4, comprehension 60 and level
// 3. The caller's changes are applied last, so they win over these values where both set the same
// field.
EvaluationSession tested(EvaluationSession::Changes more = {}) {
    return EvaluationSession::initial(QStringLiteral("s-1"), QStringLiteral("pupil-one"), 4,
                                      AppLanguage::en)
        .copyWith({.gradedReadingSpeed = 80.4, .comprehensionScore = 60, .readingLevelUsed = 3})
        .copyWith(more);
}

// Gives the texts the form would open with for this session, so a test can edit them as a user
// would without building any widget.
ReportCardDetailsTexts typed(const EvaluationSession& s) {
    return initialReportCardTexts(report_cards::ReadingReportInfo(s, std::nullopt, true));
}

// A dialog's task started from the test and read once the dialog answered.
struct Started {
    // Two optionals are nested because there are two questions. The outer one stays empty until
    // the dialog has finished; the inner one is its answer, which may itself be empty when the
    // dialog was closed without a result. The shared pointer lets the coroutine write to the same
    // slot after this struct has been returned from start().
    std::shared_ptr<std::optional<std::optional<bool>>> value =
        std::make_shared<std::optional<std::optional<bool>>>();
    // Holds the wrapping coroutine next to the slot it writes to.
    QCoro::Task<void> running;
    // Turns the event loop until the dialog has answered. A timeout also returns an empty
    // optional, the same value as a dismissed dialog, so the failed expectation is what tells the
    // two apart.
    std::optional<bool> get() {
        EXPECT_TRUE(tt::waitUntil([this] { return value->has_value(); }));
        return value->value_or(std::nullopt);
    }
};

// Waits for the dialog's task and puts the answer in the shared slot. Both parameters are taken by
// value on purpose: a coroutine outlives the call that created it, and references to the caller's
// locals would dangle after the first suspension.
QCoro::Task<void> keep(QCoro::Task<std::optional<bool>> task,
                       std::shared_ptr<std::optional<std::optional<bool>>> into) {
    std::optional<bool> answer = co_await std::move(task);
    *into = answer;
}

// Returns while the dialog is still open, which leaves the test free to press its buttons. Running
// the task to its end at this point would wait for an answer that no one could give.
Started start(QCoro::Task<std::optional<bool>> task) {
    Started s;
    s.running = keep(std::move(task), s.value);
    return s;
}

} // namespace

// Covers the form's rules without a window: how typed text is parsed, how progress is worked out,
// and which keys are written, kept or removed.
TEST(ReportCardDetails, WhatSaveStores) {
    // A fixed time is passed in so that the stored update time can be compared exactly.
    const auto now = QDateTime(QDate(2024, 5, 1), QTime(8, 0));
    // The extras start with an aim and a progress level so that later checks can prove a key was
    // removed, not merely never written. The third key has no entry in the form and must survive a
    // save.
    const EvaluationSession base =
        tested({.infoExtras = TextMap{{"corvanta_explicit_replacement", "true"},
                                      {"aim_level", "5"},
                                      {"progress_level", "2"}}});
    ReportCardDetailsTexts t = typed(base);
    // The tested speed of 80.4 is shown as a whole number, and the test level comes from the
    // reading level used.
    EXPECT_EQ(t.currentSpeed, QStringLiteral("80"));
    EXPECT_EQ(t.testLevel, QStringLiteral("3"));
    EXPECT_EQ(t.classes, QStringLiteral("0")); // no results at all
    EXPECT_EQ(t.progressSpeed, QStringLiteral("0"));

    struct Case {
        const char* speed;
        const char* comprehension;
        const char* level;
        // Empty means that the typed text gave no usable number and the saved session holds no
        // value for it.
        std::optional<int> savedComprehension;
        std::optional<int> savedLevel;
        // Expected progress text after the recalculation: a plus sign on a gain, a minus sign on a
        // loss, a bare "0" for no change and empty text when there is nothing to compare.
        const char* progressComprehension;
        const char* progressLevel;
    };
    // Progress is the typed value less the tested one, here 60 for comprehension and 3 for the
    // level. In the second row "65.4" is stored as 65 and gives +5, and "vlak 4" is read as 4 and
    // gives +1. A comprehension of 120 is dropped while the level in the same row still counts,
    // and "four" has no digits and so gives no level.
    const Case cases[] = {
        {"90", "120", "level 4", std::nullopt, 4, "", "+1"},
        {"90", "65.4", "vlak 4", 65, 4, "+5", "+1"},
        {"70", "60", "four", 60, std::nullopt, "0", ""},
        {"", "", "2", std::nullopt, 2, "", "-1"},
    };
    for (const Case& c : cases) {
        // The same texts object is reused for each row, so the three current values are
        // overwritten before progress is worked out again.
        t.currentSpeed = QString::fromLatin1(c.speed);
        t.currentComprehension = QString::fromLatin1(c.comprehension);
        t.currentLevel = QString::fromLatin1(c.level);
        updateReportCardProgress(t, TestedValues::of(base));
        EXPECT_EQ(t.progressComprehension, QString::fromLatin1(c.progressComprehension))
            << c.comprehension;
        EXPECT_EQ(t.progressLevel, QString::fromLatin1(c.progressLevel)) << c.level;
        // Each row saves from the untouched base, whose progress level is "2". The row with "four"
        // therefore shows that an existing key is taken out, and no row depends on the one before
        // it.
        const EvaluationSession saved = savedReportCardSession(base, t, now);
        EXPECT_EQ(saved.infoCurrentComprehension(),
                  c.savedComprehension ? std::optional<double>(*c.savedComprehension)
                                       : std::nullopt);
        EXPECT_EQ(saved.infoCurrentLevel(), c.savedLevel) << c.level;
        // "+1" is stored without its sign; an empty Progress removes the key.
        EXPECT_EQ(saved.infoExtras().value(QStringLiteral("progress_level")),
                  *c.progressLevel
                      ? std::optional<QString>(QString::fromLatin1(c.progressLevel).remove(u'+'))
                      : std::nullopt);
    }

    // Blank manual text removes its key, which matters here because the base already has an aim
    // level of "5". Text with content is kept but trimmed, so " good " becomes "good".
    t.manual = t.manual.with(QStringLiteral("aim_level"), QStringLiteral("   "))
                   .with(QStringLiteral("position_2"), QStringLiteral(" good "));
    t.comment = QStringLiteral("   ");
    // Progress can also be typed by hand. The recalculation is not run again after this line, so
    // the typed "+5" is what gets saved, as the number 5.
    t.progressSpeed = QStringLiteral("+5");
    const EvaluationSession saved = savedReportCardSession(base, t, now);
    EXPECT_FALSE(saved.infoExtras().contains(QStringLiteral("aim_level")));
    EXPECT_EQ(saved.infoExtras().value(QStringLiteral("position_2")), QStringLiteral("good"));
    // A save works on the existing extras and does not rebuild them from the form, so keys the
    // form does not show are carried over.
    EXPECT_EQ(saved.infoExtras().value(QStringLiteral("corvanta_explicit_replacement")),
              QStringLiteral("true"));
    EXPECT_EQ(saved.infoProgressReadingSpeed(), 5);
    EXPECT_EQ(saved.infoTestLevel(), 3); // the read-only Test Level is saved back
    // Zero classes is a real value and is stored as 0, not treated as missing.
    EXPECT_EQ(saved.infoNoClasses(), 0);
    EXPECT_EQ(saved.infoFeedback(), QString());
    // Saving puts the session back in the queue for sending and stamps it with the time that was
    // passed in.
    EXPECT_EQ(saved.syncStatus(), QStringLiteral("pending"));
    EXPECT_EQ(saved.lastUpdated(), now);
    // A status with spaces around it and in capitals still leads to the message for a failed send.
    EXPECT_EQ(reportCardSyncFeedback(QStringLiteral(" FAILED ")),
              QStringLiteral("Saved on this device. Corvanta has not confirmed the save. Open the "
                             "save options to check before sending again."));
}

// Follows one linked session through a refused local save, a second try that is sent, and a
// summary that cannot be loaded. The parts share one list and build on each other, so their order
// matters.
TEST(ReportCardDetails, LinkedSessionIsSentAndAFailedSaveKeepsTheEntries) {
    SavedWorld w;
    w.learner(QStringLiteral("learner-7"), QStringLiteral("Learner Seven"),
              QStringLiteral("hillcrest"), {}, QStringLiteral("Level 6"));
    w.remote.grade(QStringLiteral("learner-7").toStdString(), 4, "Grade 4");
    // The two rows share a session id: the finished lesson counts as one class and the reading row
    // supplies the speed. Together they give the "1 classes • 110 WPM" that the form shows further
    // down.
    w.cloudRows = {
        {{"type", "lesson_done"}, {"session_id", "l1"}, {"date_taken", "2024-03-01T10:00:00"}},
        {{"type", "reading"},
         {"session_id", "l1"},
         {"date_taken", "2024-03-01T09:00:00"},
         {"reading_wpm", 110}}};
    // The name is cleared so that the stored name checked at the end can only have been filled in
    // by the save. The session must be stored before the trigger below exists, since that trigger
    // would refuse it too.
    const EvaluationSession linked =
        fullSession().copyWith({.studentName = QString(), .syncStatus = QStringLiteral("synced")});
    tt::runTask(w.store->saveSession(linked));
    auto* list = w.list({QStringLiteral("learner-7"), std::nullopt, true, false, false});

    // The save is refused by the database: the dialog comes back as typed.
    w.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON evaluations BEGIN SELECT "
                             "RAISE(ABORT, 'refused'); END"));
    // The trigger blocks inserts but not reads, so the form can still load and open; the failure
    // comes when Save is pressed.
    list->reportCardDetails(linked.id());
    QLineEdit* aim = nullptr;
    // The form opens after asynchronous loading, so the field is looked up again on each turn
    // until it exists and is visible. The search starts at the window because the dialog need not
    // sit inside the hosted widget.
    ASSERT_TRUE(tt::waitUntil([&] {
        aim = w.harness->widget()->window()->findChild<QLineEdit*>(QStringLiteral("aim_level"));
        return aim && aim->isVisible();
    }));
    auto* level =
        w.harness->widget()->window()->findChild<QLineEdit*>(QStringLiteral("current-level"));
    EXPECT_EQ(level->text(), QStringLiteral("6")); // the learner's online level
    EXPECT_EQ(w.harness->widget()
                  ->window()
                  ->findChild<QLineEdit*>(QStringLiteral("current-speed"))
                  ->text(),
              QStringLiteral("110"));
    EXPECT_EQ(w.dialogText("report-card-detected"),
              QStringLiteral("Detected from play sessions: 1 classes • 110 WPM"));
    aim->setText(QStringLiteral("9"));
    ASSERT_TRUE(w.press(QStringLiteral("report-card-details-save")));
    EXPECT_TRUE(tt::waitUntil([&] { return list->notice() == kReportCardSaveFailed; }));
    // The form that comes back may have new fields while the old ones are still waiting to be
    // deleted, so the pointer found earlier is not reused. The search accepts a field that is both
    // visible and still holds the typed "9".
    ASSERT_TRUE(tt::waitUntil([&] {
        for (auto* e :
             w.harness->widget()->window()->findChildren<QLineEdit*>(QStringLiteral("aim_level")))
            if (e->isVisible() && e->text() == u"9")
                return true;
        return false;
    }));
    w.db.exec(QStringLiteral("DROP TRIGGER refuse"));
    // Counted just before the second try. The session was already marked as synced at the start,
    // so that status alone would not prove a send; the growth in requests does.
    const int sends = int(w.remote.service.http().requests().size());
    ASSERT_TRUE(w.press(QStringLiteral("report-card-details-save")));
    EXPECT_TRUE(tt::waitUntil([&] {
        return list->notice() == QStringLiteral("Report card details saved in Corvanta.");
    }));
    const EvaluationSession stored = w.stored(linked.id());
    EXPECT_EQ(stored.infoExtras().value(QStringLiteral("aim_level")), QStringLiteral("9"));
    EXPECT_EQ(stored.studentName(), QStringLiteral("Learner Seven"));
    EXPECT_EQ(stored.syncStatus(), QStringLiteral("synced"));
    EXPECT_GT(int(w.remote.service.http().requests().size()), sends);
    EXPECT_TRUE(w.pushed.empty()); // sent at once, no results screen

    // A failing summary opens nothing.
    w.services->remoteResults = [](QString) -> QCoro::Task<QList<QVariantMap>> {
        // The throw always comes first, but the co_return after it is needed: it makes the lambda
        // a coroutine, so the error surfaces when the task is awaited and not at the call itself.
        throw std::runtime_error("down");
        co_return {};
    };
    list->reportCardDetails(linked.id());
    EXPECT_TRUE(tt::waitUntil([&] { return list->notice() == kReportCardLoadFailed; }));
}

// The counterpart of the linked case: after a save the results screen is pushed instead of the
// report being sent at once. The learner's name is stored here as well.
TEST(ReportCardDetails, UnlinkedSessionOpensTheResults) {
    SavedWorld w;
    w.learner(QStringLiteral("pupil-one"), QStringLiteral("Pupil One"),
              QStringLiteral("hillcrest"));
    w.save(QStringLiteral("s-1"), QStringLiteral("pupil-one"));
    auto* list = w.list({QStringLiteral("pupil-one"), std::nullopt, true, false, false});
    list->reportCardDetails(QStringLiteral("s-1"));
    ASSERT_TRUE(w.press(QStringLiteral("report-card-details-save")));
    ASSERT_TRUE(tt::waitUntil([&] { return !w.pushed.empty(); }));
    EXPECT_EQ(w.pushed.front().first, kEvaluationResultsScreen);
    EXPECT_EQ(w.stored(QStringLiteral("s-1")).studentName(), QStringLiteral("Pupil One"));
}

// Opens the detail page three times, to view, to edit and to delete, and checks the answer it
// hands back each time. That answer is true when the evaluation was changed or removed and false
// otherwise.
TEST(EvaluationDetail, ShowsGroupsPreviewsReportsAndAnswers) {
    SavedWorld w;
    const std::string learner = "pupil-one";
    evaluations::RemoteEvaluation e;
    e.fields = {
        {"name", "March"}, {"speed_reading", 0}, {"comprehension", 45}, {"language", "Afrikaans"}};
    // The speed is 0 in the fields and also listed as unassessed. The page must then show it as
    // not tested, with the 0 named as a default, while the comprehension of 45 is shown as a plain
    // score.
    e.unassessed = Json::array({"speed_reading"});
    // Grade 0 is a valid grade and is shown as "Preschool / Grade R"; it must not be taken for a
    // missing one.
    e.grade = 0;
    const auto& added = w.remote.service.server().add(learner, e);
    // The listed entry carries just the slug and the name, so the scores checked below must come
    // from the page's own load.
    StudentEvaluation listed;
    listed.evaluationSlug = QString::fromStdString(added.slug);
    listed.name = QStringLiteral("March");

    // Pushes a detail page and waits until it has loaded. The route handle is returned with it
    // because the page's answer is read from there after the page has gone.
    auto open = [&](std::optional<int> grade) {
        StudentEvaluationDetail::Args a;
        a.services = w.services;
        a.api = w.remote.corvanta();
        a.studentSlug = QStringLiteral("pupil-one");
        a.displayName = QStringLiteral("Pupil One");
        a.evaluation = listed;
        a.grade = grade;
        auto* detail = new StudentEvaluationDetail(a);
        auto handle = std::make_shared<app::RouteHandle>(
            w.nav->push([detail] { return detail; }, QStringLiteral("detail")));
        EXPECT_TRUE(tt::waitUntil([detail] { return !detail->loading(); }));
        tt::pump(5);
        return std::make_pair(detail, handle);
    };
    // An empty page at the bottom of the stack. With it the detail page is the second level and
    // the editor the third, which the depth check below relies on.
    w.host(new QWidget);
    auto [detail, handle] = open(std::nullopt);
    ASSERT_TRUE(detail->evaluation());
    const QString shown = w.harness->visibleText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Language: Not recorded")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Assessment grade: Preschool / Grade R")));
    QStringList groups;
    for (auto* g : detail->findChildren<QWidget*>(QStringLiteral("detail-group")))
        if (g->isVisible())
            groups << g->property("group").toString();
    EXPECT_EQ(groups, (QStringList{"Reading"}));
    // Looks at visible labels alone, so a value in a hidden group does not count. If none is
    // visible the text is empty and the comparison fails.
    auto value = [&](const char* key) {
        for (auto* l : detail->findChildren<QLabel*>(QStringLiteral("detail-value-") + key))
            if (l->isVisible())
                return l->text();
        return QString();
    };
    EXPECT_EQ(value("speed_reading"), QStringLiteral("Not tested · Corvanta default: 0"));
    EXPECT_EQ(value("comprehension"), QStringLiteral("45"));
    // This page was opened without a grade and its edit button is off. The later part opens with
    // grade 0 and does reach the editor, so zero and no grade are kept apart.
    EXPECT_FALSE(w.harness->find<QPushButton>(QStringLiteral("detail-edit"))->isEnabled());

    // The report comes as a preview that prints; the buttons wait until it is closed.
    detail->openReport(QStringLiteral("reading-skills-test"));
    widgets::ParentDocumentPreview* preview = nullptr;
    // The preview appears before its pages are ready, so the wait also asks for a page count above
    // zero; printing comes after that.
    ASSERT_TRUE(tt::waitUntil([&] {
        preview = w.harness->widget()->findChild<widgets::ParentDocumentPreview*>();
        return preview && preview->pageCount() > 0;
    }));
    EXPECT_EQ(detail->reportLoading(), QStringLiteral("reading-skills-test"));
    const QString pdf = QDir(w.files.path()).filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(preview->printTo(printer));
    // The pages print as pictures: the file has the report's one page.
    QProcess info;
    // Needs the pdfinfo tool on the machine. If it cannot be started the output is empty and the
    // page check fails.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(20000);
    const QString pages = QString::fromUtf8(info.readAllStandardOutput());
    // The newline in the pattern ends the number, so a file of 10 or 12 pages does not pass as one
    // page.
    EXPECT_TRUE(pages.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        << pages.toStdString();
    w.nav->pop();
    EXPECT_TRUE(tt::waitUntil([&] { return !detail->reportLoading(); }));

    // Viewing only answers false.
    detail->back();
    EXPECT_EQ(tt::runTask(handle->result()), QVariant(false));

    // After an edit the back button answers true.
    auto [edited, editedHandle] = open(0);
    edited->edit();
    ASSERT_TRUE(tt::waitUntil([&] { return w.nav->depth() == 3; }));
    // A changed copy is handed back through the navigator, in place of what the editor would
    // return. The detail page notes the change when the editor's route closes with a value.
    StudentEvaluation changed = *edited->evaluation();
    changed.name = QStringLiteral("March, corrected");
    w.nav->pop(QVariant::fromValue(changed));
    EXPECT_TRUE(tt::waitUntil([&] { return edited->changed(); }));
    edited->back();
    EXPECT_EQ(tt::runTask(editedHandle->result()), QVariant(true));

    // Deleting answers true once the back-end removed it.
    auto [doomed, doomedHandle] = open(0);
    doomed->remove();
    // Removal asks first; without this confirmation the route would not finish and the result
    // below would never come.
    ASSERT_TRUE(w.press(QStringLiteral("detail-delete-ask-confirm")));
    EXPECT_EQ(tt::runTask(doomedHandle->result()), QVariant(true));
    EXPECT_TRUE(w.remote.service.server().evaluationsOf(learner).empty());
}

// Pins the edge cases of the match. With no second value, a text slug may match the third one, but
// a value of digits may not. A matching second value is enough even when the third differs. Empty
// values never match each other, and neither letter case nor spaces are forgiven.
TEST(EvaluationDetail, CanonicalEvaluationMatch) {
    const std::optional<QString> none;
    EXPECT_FALSE(
        matchesCanonicalEvaluation(QStringLiteral("12345"), none, QStringLiteral("12345")));
    EXPECT_FALSE(matchesCanonicalEvaluation(QString(), QString(), QString()));
    EXPECT_TRUE(
        matchesCanonicalEvaluation(QStringLiteral("pupil-one"), none, QStringLiteral("pupil-one")));
    EXPECT_TRUE(matchesCanonicalEvaluation(QStringLiteral("pupil-one"), QStringLiteral("pupil-one"),
                                           QStringLiteral("4411")));
    EXPECT_FALSE(matchesCanonicalEvaluation(
        QStringLiteral("pupil-one"), QStringLiteral("Pupil-One"), QStringLiteral("Pupil-One")));
    EXPECT_FALSE(matchesCanonicalEvaluation(QStringLiteral("pupil-one"),
                                            QStringLiteral(" pupil-one"), QStringLiteral("x")));
}

// Takes one dialog through paging, a change of learner and a sign-out.
TEST(CentreEvaluations, PagesGradeSubtitleAndAccountChange) {
    SavedWorld w;
    w.remote.grade("pupil-one", 4, "Grade 4");
    // Forty-five evaluations fill two pages of 20 and leave 5 for the last, so the visible rows go
    // 20, 40, 45 and the button for more then disappears.
    for (int i = 0; i < 45; ++i)
        w.remote.remote("pupil-one", "Evaluation " + std::to_string(i));
    w.remote.grade("pupil-two", std::nullopt);

    CentreStudentEvaluations::Args a;
    a.services = w.services;
    a.studentId = QStringLiteral("pupil-one");
    a.displayName = QStringLiteral("Pupil One");
    a.api = w.remote.corvanta();
    int recorded = 0;
    a.onRecordAssessment = [&] { ++recorded; };
    auto* dialog = new CentreStudentEvaluations(a);
    w.host(dialog);
    // Counts visible buttons, each adding 1, since rows that are hidden or about to be deleted can
    // still be children of the dialog.
    auto rows = [&] {
        int n = 0;
        for (auto* r : dialog->findChildren<QPushButton*>(QStringLiteral("centre-evaluations-row")))
            n += r->isVisible();
        return n;
    };
    auto visible = [&](const char* name) {
        for (auto* c : dialog->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (c->isVisible())
                return c;
        // The cast is needed because both returns of a lambda must have the same type, and a bare
        // nullptr would not.
        return static_cast<QWidget*>(nullptr);
    };
    ASSERT_TRUE(tt::waitUntil([&] { return !dialog->loading(); }));
    tt::pump(5);
    EXPECT_EQ(rows(), 20);
    EXPECT_TRUE(w.harness->visibleText().contains(QStringLiteral("School grade: Grade 4")));
    // The button for a first evaluation is not offered to a learner who already has some.
    EXPECT_EQ(visible("centre-evaluations-first"), nullptr);
    dialog->showMore();
    tt::pump(5);
    EXPECT_EQ(rows(), 40);
    dialog->showMore();
    tt::pump(5);
    EXPECT_EQ(rows(), 45);
    EXPECT_EQ(visible("centre-evaluations-more"), nullptr);
    ASSERT_NE(dialog->savedList(), nullptr);
    EXPECT_TRUE(dialog->savedList()->config().canonicalOnly);

    // Another learner without a grade: back to 20, the first evaluation cannot be entered.
    dialog->setStudent(QStringLiteral("pupil-two"), QStringLiteral("Pupil Two"));
    // Read before the new load has finished: the count falls from its larger value back to 20 at
    // once, so the old learner's paging does not carry over.
    EXPECT_EQ(dialog->visibleCount(), 20);
    ASSERT_TRUE(tt::waitUntil([&] { return !dialog->loading(); }));
    tt::pump(5);
    EXPECT_NE(visible("centre-evaluations-grade-hint"), nullptr);
    // The button is shown because this learner has no evaluations, yet disabled because the grade
    // is unknown, and the hint beside it is visible.
    auto* first = qobject_cast<QPushButton*>(visible("centre-evaluations-first"));
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_NE(visible("centre-evaluations-none"), nullptr);

    StudentEvaluation e;
    e.fields = {{"speed_reading", 120}, {"comprehension", 80}, {"language", "afrikaans"}};
    // The subtitle is built from the fields alone, in the order speed, comprehension, language,
    // and the language gets a capital letter.
    EXPECT_EQ(CentreStudentEvaluations::rowSubtitle(e),
              QStringLiteral("120 WPM · 80% comprehension · Afrikaans"));

    dialog->recordAssessment();
    EXPECT_EQ(recorded, 1);
    // A sign-out while a load is under way: the whole content says so, the answer is dropped.
    w.remote.service.http().queue(
        QStringLiteral("GET"), QStringLiteral("/v1/app/students/pupil-two/corvanta-evaluations"),
        [] {
            // The delay keeps the request open long enough for the account change to happen before
            // the answer arrives.
            tt::FakeResponse r = tt::FakeResponse::json(200, Json::object());
            r.delayMs = 300;
            return r;
        }());
    dialog->reload();
    SessionScopeChanges::sessionChanged(false);
    tt::pump(5);
    EXPECT_EQ(dialog->error(), QStringLiteral("The active account changed."));
    EXPECT_TRUE(w.harness->visibleText().contains(QStringLiteral("The active account changed.")));
    tt::pump(40);
    EXPECT_FALSE(dialog->index().has_value());
    // Recording is blocked once the account has changed, so the counter stays at 1.
    dialog->recordAssessment();
    EXPECT_EQ(recorded, 1);
}

TEST(CentreEvaluations, TheDialogAnswersOnlyForARecordedAssessment) {
    SavedWorld w;
    w.remote.grade("pupil-one", 4, "Grade 4");
    w.host(new QWidget);
    // The dialog is started and left open, as it cannot finish until its close button is pressed.
    auto close = start(
        showCentreStudentEvaluations(w.nav->currentPage(), w.services, w.remote.corvanta(),
                                     QStringLiteral("Pupil One"), QStringLiteral("pupil-one")));
    ASSERT_TRUE(w.press(QStringLiteral("centre-evaluations-close")));
    EXPECT_EQ(close.get(), std::nullopt);
    auto record = start(
        showCentreStudentEvaluations(w.nav->currentPage(), w.services, w.remote.corvanta(),
                                     QStringLiteral("Pupil One"), QStringLiteral("pupil-one")));
    ASSERT_TRUE(w.press(QStringLiteral("centre-evaluations-record")));
    EXPECT_EQ(record.get(), std::optional<bool>(true));
}

// Pictures for a person to look at; runs only when TESSALY_SCREENSHOT_DIR names a folder.
TEST(SavedEvaluationPictures, Screenshots) {
    const QString folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESSALY_SCREENSHOT_DIR is not set";
    SavedWorld w;
    // Turns the event loop before the window is grabbed, so that pending layout and painting are
    // in the picture.
    const auto save = [&](const QString& name) {
        tt::pump(80);
        EXPECT_TRUE(w.harness->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    };
    const auto visible = [&](const QString& name) {
        return tt::waitUntil([&] {
            for (auto* c : w.harness->widget()->window()->findChildren<QWidget*>(name))
                if (c->isVisible())
                    return true;
            return false;
        });
    };
    w.learner(QStringLiteral("pupil-one"), QStringLiteral("Pupil One"),
              QStringLiteral("hillcrest"));
    w.learner(QStringLiteral("learner-7"), QStringLiteral("Learner Seven"),
              QStringLiteral("hillcrest"), {}, QStringLiteral("Level 6"));
    w.learner(QStringLiteral("pupil-two"), QStringLiteral("Pupil Two"),
              QStringLiteral("hillcrest"));
    w.remote.grade("pupil-one", 4, "Grade 4");
    for (int i = 0; i < 24; ++i)
        w.remote.remote("pupil-one", "Term evaluation " + std::to_string(i + 1));
    // Four days of one lesson and one reading each, with speeds of 98, 106, 114 and 122 so that
    // the values differ from day to day.
    for (int day = 1; day <= 4; ++day) {
        const QString id = QStringLiteral("l%1").arg(day);
        const QString date = QStringLiteral("2024-03-0%1T10:00:00").arg(day);
        w.cloudRows.append({{"type", "lesson_done"}, {"session_id", id}, {"date_taken", date}});
        w.cloudRows.append({{"type", "reading"},
                            {"session_id", id},
                            {"date_taken", date},
                            {"reading_wpm", 90 + day * 8}});
    }
    const char* states[] = {"synced", "failed", "pending", "syncing"};
    // The remainders spread the variants over six sessions. Even ones go to the first pupil and
    // odd ones to the second, every third uses the basic skills path, and the four states repeat,
    // so the first pupil gets synced, pending, synced. Scores run from 50 to 85.
    for (int i = 0; i < 6; ++i)
        w.save(QStringLiteral("s%1").arg(i), i % 2 ? QStringLiteral("pupil-two") : "pupil-one",
               {.studentName = i % 2 ? QStringLiteral("Pupil Two") : QStringLiteral("Pupil One"),
                .path = i % 3 ? EvaluationPath::scientific : EvaluationPath::basicSkills,
                .oneMinuteReadingScore = 50 + i * 7,
                .syncStatus = QString::fromLatin1(states[i % 4]),
                .lastUpdated = QDateTime(QDate(2024, 3, 1 + i), QTime(9, 5))});
    const EvaluationSession linked = fullSession().copyWith(
        {.studentName = QStringLiteral("Learner Seven"), .syncStatus = QStringLiteral("synced")});
    tt::runTask(w.store->saveSession(linked));

    using shared::DashboardViewMode;
    EvaluationReportList* list = nullptr;
    // Two scopes times two display modes give four pictures. Names are shown for the centre, where
    // several learners are mixed, and left out for a single learner.
    for (const auto& [scope, studentId] :
         {std::pair{QStringLiteral("centre"), std::optional<QString>()},
          std::pair{QStringLiteral("learner"),
                    std::optional<QString>(QStringLiteral("pupil-one"))}})
        for (const auto mode : {DashboardViewMode::colourful, DashboardViewMode::classic}) {
            auto* holder = new QWidget;
            auto* column = new QVBoxLayout(holder);
            EvaluationReportList::Config config;
            config.studentId = studentId;
            config.franchiseId = QStringLiteral("hillcrest");
            config.showStudentNames = !studentId;
            config.canonicalOnly = bool(studentId);
            config.useDashboardPalette = true;
            list = new EvaluationReportList(w.services, config);
            column->addWidget(list);
            column->addStretch(1);
            w.host(new shared::DashboardViewScope(mode, holder), {1280, 900});
            SavedWorld::settle(list);
            save(QStringLiteral("saved_list_") + scope +
                 (mode == DashboardViewMode::classic ? QStringLiteral("_classic")
                                                     : QStringLiteral("_colourful")));
        }
    // After the loops this pointer is the last list built, the first pupil's in classic mode.
    // Taking its first entry relies on the sessions saved for that pupil above.
    list->showReportCardOptions(list->loaded().first().id());
    ASSERT_TRUE(visible(QStringLiteral("report-card-option")));
    save(QStringLiteral("saved_list_report_sheet"));
    w.host(new QWidget);
    auto* again = new EvaluationReportList(
        w.services, {QStringLiteral("learner-7"), std::nullopt, true, false, false});
    w.host(again);
    SavedWorld::settle(again);
    again->reportCardDetails(linked.id());
    ASSERT_TRUE(visible(QStringLiteral("aim_level")));
    save(QStringLiteral("report_card_details"));

    evaluations::RemoteEvaluation e;
    e.fields = {
        {"name", "March"}, {"speed_reading", 96}, {"comprehension", 45}, {"language", "English"}};
    e.grade = 4;
    const auto& added = w.remote.service.server().add("pupil-one", e);
    StudentEvaluation listed;
    listed.evaluationSlug = QString::fromStdString(added.slug);
    listed.name = QStringLiteral("March");
    StudentEvaluationDetail::Args a;
    a.services = w.services;
    a.api = w.remote.corvanta();
    a.studentSlug = QStringLiteral("pupil-one");
    a.displayName = QStringLiteral("Pupil One");
    a.evaluation = listed;
    a.grade = 4;
    auto* detail = new StudentEvaluationDetail(a);
    w.host(detail);
    ASSERT_TRUE(tt::waitUntil([detail] { return !detail->loading(); }));
    save(QStringLiteral("evaluation_detail"));

    // A wide and a narrow window show how the dialog adapts. Waiting for its answer at the end of
    // each round makes sure it has closed before the next window is hosted.
    for (const int width : {1000, 700}) {
        w.host(new QWidget, {width, 900});
        auto dialog = start(
            showCentreStudentEvaluations(w.nav->currentPage(), w.services, w.remote.corvanta(),
                                         QStringLiteral("Pupil One"), QStringLiteral("pupil-one")));
        ASSERT_TRUE(visible(QStringLiteral("centre-evaluations-row")));
        save(QStringLiteral("centre_evaluations_") + QString::number(width));
        ASSERT_TRUE(w.press(QStringLiteral("centre-evaluations-close")));
        dialog.get();
    }
}

// The dialog steps aside for a page opened from one of its rows and returns when that page closes.
// The same card pointer is checked before and after, so it is hidden and shown again, not rebuilt.
// Looking at an evaluation is not recording one, so the final answer is empty.
TEST(CentreEvaluations, APageOpenedFromTheDialogOpensOnItsPageAndShowsAboveIt) {
    SavedWorld w;
    w.remote.grade("pupil-one", 4, "Grade 4");
    w.remote.remote("pupil-one", "March");
    w.host(new QWidget, {1280, 900}, true);
    auto dialog = start(
        showCentreStudentEvaluations(w.nav->currentPage(), w.services, w.remote.corvanta(),
                                     QStringLiteral("Pupil One"), QStringLiteral("pupil-one")));
    QWidget* window = w.harness->widget()->window();
    auto* card = window->findChild<QWidget*>(QStringLiteral("centre-evaluations-dialog"));
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(w.press(QStringLiteral("centre-evaluations-row")));
    ASSERT_TRUE(tt::waitUntil([&] {
        auto* detail = window->findChild<StudentEvaluationDetail*>();
        return detail && detail->isVisible();
    }));
    EXPECT_FALSE(card->isVisible()) << "the dialog would cover the page it opened";
    ASSERT_TRUE(w.nav->pop());
    EXPECT_TRUE(tt::waitUntil([&] { return card->isVisible(); }));
    ASSERT_TRUE(w.press(QStringLiteral("centre-evaluations-close")));
    EXPECT_EQ(dialog.get(), std::nullopt);
}

// Here the learner has a grade but no evaluations, so the button for the first one can be used,
// unlike for the learner without a grade.
TEST(CentreEvaluations, TheFirstEvaluationSavedOpensItsDetailAboveTheDialog) {
    SavedWorld w;
    w.remote.grade("pupil-one", 4, "Grade 4");
    w.host(new QWidget, {1280, 900}, true);
    auto dialog = start(
        showCentreStudentEvaluations(w.nav->currentPage(), w.services, w.remote.corvanta(),
                                     QStringLiteral("Pupil One"), QStringLiteral("pupil-one")));
    QWidget* window = w.harness->widget()->window();
    auto* card = window->findChild<QWidget*>(QStringLiteral("centre-evaluations-dialog"));
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(w.press(QStringLiteral("centre-evaluations-first")));
    StudentEvaluationEditor* editor = nullptr;
    ASSERT_TRUE(tt::waitUntil([&] {
        editor = window->findChild<StudentEvaluationEditor*>();
        return editor && editor->isVisible();
    }));
    // The first element names std::pair, and the bare braces after it take their type from that.
    for (const auto& [key, value] : {std::pair{"one_minute_reading", "55"},
                                     {"speed_reading", "110"},
                                     {"form_perception", "12"},
                                     {"sequence", "8"},
                                     {"spacial_relations", "9"},
                                     {"auditory", "25"}})
        editor->field(QString::fromLatin1(key))->setText(QString::fromLatin1(value));
    editor->save();
    // Saving leads on to the detail page. A single pop afterwards brings the dialog back, so the
    // editor is not left on the stack beneath it.
    ASSERT_TRUE(tt::waitUntil([&] {
        auto* detail = window->findChild<StudentEvaluationDetail*>();
        return detail && detail->isVisible() && !detail->loading();
    }));
    // Extra turns of the event loop come before the check that the card is hidden; a check made at
    // once could pass before a late reappearance.
    tt::pump(10);
    EXPECT_FALSE(card->isVisible()) << "the dialog would cover the new evaluation's detail";
    ASSERT_TRUE(w.nav->pop());
    EXPECT_TRUE(tt::waitUntil([&] { return card->isVisible(); }));
    ASSERT_TRUE(w.press(QStringLiteral("centre-evaluations-close")));
    EXPECT_EQ(dialog.get(), std::nullopt);
}

/*
 * Tests the saved report list from the database up to its rows, dialogs and downloads. Each test
 * makes its own SavedWorld, adds learners and sessions, and only then builds the list, since the
 * list loads what is stored at that time. The early tests call the loading functions directly and
 * compare ids, and the later ones drive the widget through its public methods and read back its
 * texts. Deleting and downloading finish asynchronously, so a test waits for a dialog text, a
 * notice or the end of loading before it checks the outcome.
 */
#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/screens/evaluation/report_card_details_dialog.h"
#include "app/widgets/institution_student_action_pill.h"
#include "tests/evaluation/saved_fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::evaluation;
using namespace tessaly::evaluation::test;
namespace tt = tessaly::test;

namespace {

// Sorted, so comparisons cover which sessions are present and not their order. Duplicates are kept
// and would make a comparison fail.
QStringList ids(const QList<EvaluationSession>& sessions) {
    QStringList out;
    for (const auto& s : sessions)
        out << s.id();
    std::sort(out.begin(), out.end());
    return out;
}

// A local time in March 2024. Different days give the sessions a definite order, and the default
// time is the 09:05 expected in a row's subtitle.
QDateTime at(int day, int hour = 9, int minute = 5) {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute));
}

// Returns only the standard output. A program that is missing or prints nothing gives an empty
// string, so the caller's contains() check fails instead of passing unnoticed.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Runs the scope query over five sessions that are tied to learners in different ways: by slug, by
// learner number, by a key no learner has, and by a key of their own plus a corvantaStudentSlug.
TEST(SavedList, ScopesOnARealDatabase) {
    SavedWorld w;
    w.learner(QStringLiteral("pupil-one"), QStringLiteral("Pupil One"), QStringLiteral("hillcrest"),
              QStringLiteral("1001"));
    w.learner(QStringLiteral("pupil-two"), QStringLiteral("Pupil Two"),
              QStringLiteral("riverside"));
    w.save(QStringLiteral("s1"), QStringLiteral("pupil-one"));
    w.save(QStringLiteral("s2"), QStringLiteral("1001")); // by learner number
    w.save(QStringLiteral("s3"), QStringLiteral("pupil-two"));
    w.save(QStringLiteral("s4"), QStringLiteral("nobody-here"));
    // s5 names pupil-one only in corvantaStudentSlug. The cases below expect it under its own key
    // 7788 and not under pupil-one or hillcrest, so that field must not widen a scope.
    w.save(QStringLiteral("s5"), QStringLiteral("7788"),
           {.corvantaStudentSlug = QStringLiteral("pupil-one")});

    struct Case {
        // Unset and empty differ as input, yet an empty learner id narrows nothing: with a centre
        // it gives that centre's sessions, and without one it gives all five.
        std::optional<QString> student, centre;
        bool canonical;
        QStringList listed;
    };
    // The blanks around " hillcrest " are ignored. Without canonical, pupil-one also brings s2,
    // which was saved under its number 1001. With canonical only the given key counts, so s2 drops
    // out, and asking for 1001 itself finds nothing although s2 carries that key. 7788 finds s5
    // even though no learner row has that key.
    const Case cases[] = {
        {std::nullopt, QStringLiteral(" hillcrest "), false, {"s1", "s2"}},
        {QString(), QStringLiteral("riverside"), false, {"s3"}},
        {QString(), std::nullopt, false, {"s1", "s2", "s3", "s4", "s5"}},
        {QStringLiteral("pupil-one"), std::nullopt, false, {"s1", "s2"}},
        {QStringLiteral("pupil-one"), std::nullopt, true, {"s1"}},
        {QStringLiteral("1001"), std::nullopt, true, {}},
        {QStringLiteral("7788"), std::nullopt, false, {"s5"}},
    };
    for (const Case& c : cases) {
        const auto got = tt::runTask(
            loadEvaluationReportList(*w.store, w.db.helper(), {c.student, c.centre, c.canonical}));
        EXPECT_EQ(ids(got), c.listed)
            << c.student.value_or("-").toStdString() << " " << c.centre.value_or("-").toStdString();
    }
    // The centre of a row: the first of the four names that is set.
    EXPECT_EQ(learnerCentre({{"franchise_id", QVariant()}, {"centreId", " hillcrest "}}),
              QStringLiteral("hillcrest"));

    // An empty learner id loads the centre scope but speaks of the learner.
    auto* list = w.list({QString(), QStringLiteral("hillcrest"), true, false, false});
    EXPECT_EQ(ids(list->loaded()), (QStringList{"s1", "s2"}));
    EXPECT_EQ(list->subtitleText(),
              QStringLiteral("Completed report-card records saved for this student."));
    // No row matches this search, so the list shows its empty text, which must also speak of the
    // student.
    list->setSearch(QStringLiteral("zzz"));
    EXPECT_EQ(list->emptyText(),
              QStringLiteral("No evaluation reports saved for this student yet."));
}

// The centre scope reads its learners together; each key must find the learner the single
// look-ups find: by slug first, else by learner number.
TEST(SavedList, LearnersOfManyKeysAsTheSingleLookUps) {
    SavedWorld w;
    w.learner(QStringLiteral("pupil-one"), QStringLiteral("Pupil One"), QStringLiteral("hillcrest"),
              QStringLiteral("1001"));
    // Its number is another learner's slug: that slug wins.
    w.learner(QStringLiteral("pupil-two"), QStringLiteral("Pupil Two"), QStringLiteral("riverside"),
              QStringLiteral("pupil-one"));
    // More learners than one read takes.
    QStringList keys{QStringLiteral("pupil-one"), QStringLiteral("1001"),
                     QStringLiteral("pupil-two"), QStringLiteral("nobody"), QString()};
    // Odd numbers ask by slug and even ones by learner number: 0 gives "7000", 1 gives "many-1", 2
    // gives "7002". Both kinds of look-up are thus spread over the separate reads.
    for (int i = 0; i < 450; ++i) {
        w.learner(QStringLiteral("many-%1").arg(i), QStringLiteral("Many %1").arg(i),
                  QStringLiteral("hillcrest"), QString::number(7000 + i));
        keys << (i % 2 ? QStringLiteral("many-%1").arg(i) : QString::number(7000 + i));
    }
    // Every key is passed twice, so repeated keys must neither fail nor add entries.
    const auto found = tt::runTask(learnersByKey(w.db.helper(), keys + keys));
    for (const QString& key : keys) {
        // Works out the expected learner with the single look-ups: the number is tried only when
        // no slug matches. For "nobody" and the empty key the combined result must agree with
        // whatever these return, including finding nothing.
        const db::SqlRows bySlug = tt::runTask(w.db.helper().getStudentBySlug(key));
        const std::optional<QVariantMap> single =
            bySlug.isEmpty() ? tt::runTask(w.db.helper().getStudentByNumber(key))
                             : std::optional<QVariantMap>(bySlug.first());
        EXPECT_EQ(found.contains(key), single.has_value()) << key.toStdString();
        if (single && found.contains(key)) {
            EXPECT_EQ(found.value(key).value("slug"), single->value("slug")) << key.toStdString();
        }
    }
    // The key is a number here, but the entry holds the learner's full row, slug included.
    EXPECT_EQ(found.value(QStringLiteral("1001")).value("slug"), QStringLiteral("pupil-one"));
    // Pupil Two has "pupil-one" as its number, so a look-up that let numbers win would return the
    // wrong name here.
    EXPECT_EQ(found.value(QStringLiteral("pupil-one")).value("name"), QStringLiteral("Pupil One"));
    // The 450 generated keys plus pupil-one, 1001 and pupil-two make 453. The unknown key and the
    // empty key have no entry.
    EXPECT_EQ(found.size(), 453);
}

// Follows one list of four sessions through search, filters and sorting, then deletes a selection
// that is partly hidden by a filter.
TEST(SavedList, FiltersSearchSelectionAndDeleting) {
    SavedWorld w;
    w.learner(QStringLiteral("pupil-one"), QStringLiteral("Pupil One"),
              QStringLiteral("hillcrest"));
    // Each session differs in one respect: a is plain, b has another path, c has a remote slug and
    // d has a capitalised sync status. Their dates run from the 1st to the 4th.
    w.save(QStringLiteral("a"), QStringLiteral("pupil-one"), {.lastUpdated = at(1)});
    w.save(QStringLiteral("b"), QStringLiteral("pupil-one"),
           {.path = EvaluationPath::basicSkills, .lastUpdated = at(2)});
    w.save(QStringLiteral("c"), QStringLiteral("pupil-one"),
           {.remoteEvaluationSlug = QStringLiteral("r-1"), .lastUpdated = at(3)});
    w.save(QStringLiteral("d"), QStringLiteral("pupil-one"),
           {.syncStatus = QStringLiteral("Synced"), .lastUpdated = at(4)});
    auto* list = w.list({QStringLiteral("pupil-one"), std::nullopt, false, false, false});
    EXPECT_EQ(list->countText(), QStringLiteral("4 total"));

    // Names off: every row is "Evaluation Report", so "report" finds them all.
    list->setSearch(QStringLiteral("REPORT "));
    // The search ignores case and the trailing blank, otherwise "REPORT " would match nothing.
    EXPECT_EQ(list->filtered().size(), 4);
    list->setSearch(QString());
    EXPECT_EQ(list->rowTitle(list->loaded().first()), QStringLiteral("Evaluation Report"));

    // A capital "Synced" reads as saved on the device, in green; "Saved in Corvanta" finds none.
    EXPECT_EQ(evaluationSyncLabel(QStringLiteral("Synced")),
              QStringLiteral("Saved on this device"));
    EXPECT_EQ(evaluationSyncColour(QStringLiteral("Synced")), evaluationSyncColour("synced"));
    list->setSyncFilter(QStringLiteral("Saved in Corvanta"));
    // Session c has a remote slug and is still not found, so the filter goes by the sync status
    // label and not by the slug.
    EXPECT_TRUE(list->filtered().isEmpty());
    list->setSyncFilter(QStringLiteral("Saved on this device"));
    EXPECT_EQ(list->filtered().size(), 4);
    list->setSyncFilter(QStringLiteral("All"));
    list->setDateOrder(QStringLiteral("Oldest"));
    EXPECT_EQ(list->filtered().first().id(), QStringLiteral("a"));
    list->setDateOrder(QStringLiteral("Newest"));
    EXPECT_EQ(list->filtered().first().id(), QStringLiteral("d"));

    // Three selected, one hidden by the path filter: the chip counts 3, the question 2.
    for (const char* id : {"a", "b", "c"})
        list->toggleSelected(QString::fromLatin1(id));
    list->setPathFilter(QStringLiteral("Scientific"));
    // The path filter hides b and leaves a, c and d, so three of the four loaded sessions are
    // shown. The count has nothing to do with the selection, which also happens to be three.
    EXPECT_EQ(list->countText(), QStringLiteral("3 of 4"));
    auto* chip = w.harness->find<QPushButton>(QStringLiteral("evaluation-reports-delete-selected"));
    EXPECT_EQ(chip->text(), QStringLiteral("Delete selected (3)"));
    // Deleting takes only sessions that are both selected and shown. Of a, b and c that leaves a
    // and c, hence the 2 in the question.
    list->deleteSelected();
    EXPECT_TRUE(tt::waitUntil([&] { return !w.dialogText("delete-selected-text").isEmpty(); }));
    // One of the two has an online copy.
    EXPECT_EQ(w.dialogText("delete-selected-title"),
              QStringLiteral("Remove selected local copies?"));
    EXPECT_EQ(w.dialogText("delete-selected-text"),
              QStringLiteral("Remove 2 selected local evaluation copies? Synced online copies will "
                             "remain available on other devices."));
    ASSERT_TRUE(w.press(QStringLiteral("delete-selected-confirm")));
    SavedWorld::settle(list);
    // b was selected but hidden, so it survives and stays selected. d was never selected.
    EXPECT_EQ(ids(list->loaded()), (QStringList{"b", "d"}));
    EXPECT_EQ(list->selection(), (QStringList{"b"}));
    EXPECT_EQ(list->notice(),
              QStringLiteral("2 local evaluation copies removed. Online copies were "
                             "not deleted."));
    // No delete reached the remote service.
    for (const auto& r : w.remote.service.http().requests())
        EXPECT_NE(r.method, QStringLiteral("DELETE"));
}

TEST(SavedList, DeleteTextsRowsAndReloads) {
    SavedWorld w;
    w.learner(QStringLiteral("pupil-one"), QStringLiteral("Pupil One"),
              QStringLiteral("hillcrest"));
    w.save(QStringLiteral("a"), QStringLiteral("pupil-one"),
           {.studentName = QStringLiteral("Pupil One"),
            .oneMinuteReadingScore = 61,
            .lastUpdated = at(7)});
    auto* list = w.list({std::nullopt, QStringLiteral("hillcrest"), true, false, false});
    EXPECT_EQ(w.loads, 1);
    // The learner's details are looked up apart from the list's own load, so the end of loading
    // does not mean they have arrived.
    EXPECT_TRUE(tt::waitUntil([&] { return list->learnerMeta(QStringLiteral("a")).has_value(); }));
    institution::InstitutionStudentActionPill* row = nullptr;
    // Only one session is saved, so the one pill that is not hidden is its row.
    for (auto* p : list->rowsHost()->findChildren<institution::InstitutionStudentActionPill*>())
        if (!p->isHidden())
            row = p;
    ASSERT_NE(row, nullptr);
    const auto& in = row->inputs();
    EXPECT_EQ(in.name, QStringLiteral("Pupil One"));
    // The slug stands on the first line, the path and the time of the last update on the second.
    // at(7) gives 2024-03-07 09:05.
    EXPECT_EQ(in.subtitle, QStringLiteral("pupil-one\nScientific  ·  2024-03-07 09:05"));
    EXPECT_EQ(in.badgeLabel, QStringLiteral("Saved on this device"));
    QStringList chips;
    // The badges are held as plain widgets. The cast is unchecked and relies on every badge of
    // this row being a label chip.
    for (QWidget* b : in.badges)
        chips << static_cast<institution::InstitutionLabelChip*>(b)->label();
    // The grade comes from the fixture's grade 4 and the reading chip from the score of 61 saved
    // above.
    EXPECT_EQ(chips, (QStringList{"Grade 4", "Final 4/16", "Read 61"}));
    EXPECT_EQ(in.actions.size(), 5);
    EXPECT_EQ(in.actions[4]->toolTip(), QStringLiteral("Delete report"));
    EXPECT_EQ(in.accent, evaluationRowTone(QStringLiteral("pupil-one")));
    // One learner, one tone.
    EXPECT_EQ(evaluationRowTone(QStringLiteral(" ab ")), evaluationRowTone(QStringLiteral("ab")));
    EXPECT_EQ(evaluationRowTone(QString()), QColor(0x25, 0x63, 0xEB));
    EXPECT_EQ(evaluationRowTone(QStringLiteral("a")), QColor(0x0F, 0x76, 0x6E)); // 97 % 6 = 1

    // A second list of the same scope shares the load; only Refresh reloads.
    EvaluationReportList second(w.services, list->config());
    // The second list is declared after the world, so it is destroyed before the services it uses.
    // The count stays at 1 because the cache answers for an equal config.
    EXPECT_EQ(w.loads, 1);
    list->refresh();
    SavedWorld::settle(list);
    EXPECT_EQ(w.loads, 2);

    // This session has no online copy, and the question calls the deletion final. With an online
    // copy among the sessions, the question in the test above speaks of removing local copies.
    list->deleteEvaluation(QStringLiteral("a"));
    EXPECT_TRUE(tt::waitUntil([&] { return !w.dialogText("delete-evaluation-text").isEmpty(); }));
    EXPECT_EQ(w.dialogText("delete-evaluation-title"), QStringLiteral("Delete Evaluation Report"));
    EXPECT_EQ(
        w.dialogText("delete-evaluation-text"),
        QStringLiteral("Delete this evaluation report for Pupil One? This cannot be undone."));
    ASSERT_TRUE(w.press(QStringLiteral("delete-evaluation-confirm")));
    SavedWorld::settle(list);
    EXPECT_TRUE(list->loaded().isEmpty());
    EXPECT_EQ(list->notice(), QStringLiteral("Evaluation report deleted"));
    // The config has no learner id at all, so the text speaks of the search. An empty id, as in
    // the first test, gives the text about the student.
    EXPECT_EQ(list->emptyText(), QStringLiteral("No evaluation reports match this search yet."));
}

TEST(SavedList, RowsAreBuiltAsTheyComeIntoView) {
    SavedWorld w;
    w.learner(QStringLiteral("pupil-one"), QStringLiteral("Pupil One"),
              QStringLiteral("hillcrest"));
    // The ids run from s00 to s74, one minute apart, so s74 is the newest and comes first.
    constexpr int kSaved = 75;
    for (int i = 0; i < kSaved; ++i)
        w.save(QStringLiteral("s%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("pupil-one"),
               {.lastUpdated = at(1).addSecs(i * 60)});
    // Built by hand and not through w.list(), because the list has to sit in a scroll area whose
    // visible part decides how many rows are built.
    auto* list = new EvaluationReportList(
        w.services, {QStringLiteral("pupil-one"), std::nullopt, true, false, false});
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setWidget(list);
    w.host(area, {1000, 700});
    SavedWorld::settle(list);
    // isHidden() is true only for rows hidden on purpose, so rows that are merely scrolled out of
    // view are counted too.
    const auto rows = [&] {
        QStringList out;
        for (auto* p : list->rowsHost()->findChildren<institution::InstitutionStudentActionPill*>())
            if (!p->isHidden())
                out << p->property("sessionId").toString();
        return out;
    };
    // Only the first batch, newest first; the rest stands in as one block about as tall.
    EXPECT_EQ(list->builtRowCount(), 12);
    EXPECT_EQ(rows().size(), 12);
    EXPECT_TRUE(rows().contains(QStringLiteral("s74")));
    // With the newest first, s44 is the 31st row, well past the first batch of 12.
    EXPECT_FALSE(rows().contains(QStringLiteral("s44")));
    auto* more = list->rowsHost()->findChild<QWidget*>(QStringLiteral("evaluation-reports-more"));
    ASSERT_NE(more, nullptr);
    // The block stands for the 63 rows not built yet. The bound of 1800 pixels asks for a little
    // under 29 pixels a row, enough to show that the scroll bar reflects the whole list without
    // fixing an exact row height.
    EXPECT_GT(more->height(), 45 * 40);

    // Scrolling down builds the rest, a batch each time the block comes into view.
    EXPECT_TRUE(tt::waitUntil([&] {
        // The maximum is read again on every try, since it can change as rows replace the block,
        // and one jump to the end would not reach the last row.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        return list->builtRowCount() == kSaved;
    }));
    EXPECT_EQ(rows().size(), kSaved);
    EXPECT_TRUE(rows().contains(QStringLiteral("s00")));
    EXPECT_TRUE(more->isHidden());

    // A selection far down keeps every row built; a search builds only what it finds.
    list->toggleSelected(QStringLiteral("s01"));
    // s01 is the last row but one, so falling back to the first batch after a selection would make
    // it vanish.
    EXPECT_EQ(list->builtRowCount(), kSaved);
    list->setSearch(QStringLiteral("s0"));
    // "s0" matches s00 to s09. Ten rows fit in one batch of 12, so nothing is left for the block
    // to stand for.
    EXPECT_EQ(list->builtRowCount(), 10);
    EXPECT_TRUE(more->isHidden());
}

TEST(SavedList, DownloadsResolveSaveAndReveal) {
    SavedWorld w;
    w.learner(QStringLiteral("pupil-one"), QStringLiteral("Pupil One"),
              QStringLiteral("hillcrest"));
    // Only published-1 is known to the fake server, which is what sets the two sessions apart.
    w.remote.service.server().seed("pupil-one", "published-1");
    w.save(QStringLiteral("published-1"), QStringLiteral("pupil-one"), {.lastUpdated = at(1)});
    w.save(QStringLiteral("never-sent"), QStringLiteral("pupil-one"), {.lastUpdated = at(2)});
    auto* list = w.list({QStringLiteral("pupil-one"), std::nullopt, false, true, false});

    // Nothing was published for this one: the resolver fails and nothing is saved.
    const EvaluationSession before = w.stored(QStringLiteral("never-sent"));
    list->downloadReportCard(QStringLiteral("never-sent"), 0);
    // A notice beginning with the hourglass means work is still going on, so the wait ends at the
    // final message.
    EXPECT_TRUE(tt::waitUntil([&] { return !list->notice().startsWith(u'⏳'); }));
    EXPECT_EQ(list->notice(), evaluationReportMessage(404));
    // Compares the whole session, so a failed resolve may not change any of its fields.
    EXPECT_EQ(w.stored(QStringLiteral("never-sent")), before);

    // Resolved, saved with the slugs, then each report downloaded and read back.
    const QStringList expected{"evaluation-report", "reading-report", "reading-report",
                               "reading-skills-test"};
    // The expected texts are indexed by option. Option 2 produces a workbook, which is checked by
    // its zip listing, so its text is not compared and only keeps option 3 in its place.
    for (int option = 0; option < 4; ++option) {
        list->downloadReportCard(QStringLiteral("published-1"), option);
        ASSERT_TRUE(tt::waitUntil([&] {
            return !w.dialogText("download-complete-text").isEmpty();
        })) << option;
        EXPECT_EQ(w.dialogText("download-complete-text"),
                  ReportCardDownloadOption::all()[option].name() + QStringLiteral(" downloaded."));
        ASSERT_TRUE(w.press(QStringLiteral("download-complete-confirm")));
        // Confirming the dialog is what triggers the reveal. Each round adds exactly one path, so
        // the last entry belongs to the option just downloaded.
        ASSERT_TRUE(tt::waitUntil([&] { return int(w.revealed.size()) == option + 1; }));
        const QString path = w.revealed.back();
        if (option == 2) {
            // A workbook is a zip archive, and this entry in its listing shows that a real one was
            // written.
            EXPECT_TRUE(run(QStringLiteral("unzip"), {QStringLiteral("-l"), path})
                            .contains(QStringLiteral("xl/workbook.xml")));
        } else {
            // These checks need the unzip, pdfinfo and pdftotext programs on the machine that runs
            // the tests.
            EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {path}).contains(QStringLiteral("Pages:")));
            EXPECT_TRUE(run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")})
                            .contains(expected[option]))
                << path.toStdString();
        }
        tt::pump(5);
    }
    // Read from the store, because the slugs found by resolving must be saved and not just held by
    // the list.
    const EvaluationSession linked = w.stored(QStringLiteral("published-1"));
    EXPECT_FALSE(linked.remoteEvaluationSlug().value_or(QString()).isEmpty());
    EXPECT_EQ(linked.corvantaStudentSlug(), QStringLiteral("pupil-one"));
    // The row is not refreshed by a download, so each download from it resolves (and saves)
    // before it fetches; the first, for the session never sent, stopped at its resolve.
    QStringList order;
    for (const auto& r : w.remote.service.http().requests())
        order << (r.path.endsWith(QLatin1String("/report-link")) ? QStringLiteral("resolve")
                  : r.path.endsWith(QLatin1String("/report"))    ? QStringLiteral("report")
                                                                 : QStringLiteral("other"));
    order.removeAll(QStringLiteral("other"));
    // Nine entries: one resolve for never-sent that ended in the failure, then a resolve and a
    // report for each of the four options. The check stands before the downloads below, which
    // would add more requests.
    EXPECT_EQ(order, (QStringList{"resolve", "resolve", "report", "resolve", "report", "resolve",
                                  "report", "resolve", "report"}));

    // A failed reveal says so.
    w.revealFails = true;
    // The download itself still succeeds and its dialog appears. The failure comes only after
    // confirming, when the path is revealed.
    list->downloadReportCard(QStringLiteral("published-1"), 0);
    ASSERT_TRUE(tt::waitUntil([&] { return !w.dialogText("download-complete-text").isEmpty(); }));
    ASSERT_TRUE(w.press(QStringLiteral("download-complete-confirm")));
    EXPECT_TRUE(tt::waitUntil(
        [&] { return list->notice() == QStringLiteral("Could not reveal exported file"); }));

    // A page instead of a file shows the report message.
    w.remote.service.server().answerNextReport(evaluations::ReportAnswer::html);
    list->downloadReportCard(QStringLiteral("published-1"), 1);
    // The notice from the failed reveal may still be showing and has no hourglass, so it is ruled
    // out by name. Otherwise the wait could end before the new download has said anything.
    EXPECT_TRUE(tt::waitUntil([&] {
        return !list->notice().isEmpty() && !list->notice().startsWith(u'⏳') &&
               list->notice() != QStringLiteral("Could not reveal exported file");
    }));
    // There is no error status to report here, unlike the 404 earlier, so the message is the one
    // for an unset status.
    EXPECT_EQ(list->notice(), evaluationReportMessage(std::nullopt));
}

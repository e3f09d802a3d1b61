/*
 * Checks the institution catch-up board by feeding it lesson rows as JSON and reading back what
 * its cards show. The fixture builds a board inside a host widget, with callbacks that only record
 * their arguments, and can hand the same board a later set of rows, either at once or in turns.
 * The tests then click the real buttons, search, page and select on the cards, and compare the
 * widgets, texts and recorded calls. Cards are addressed by position: 0 home to do, 1 class to do,
 * 2 home completed, 3 class completed. Work the board spreads over the event loop is awaited with
 * test::waitUntil or test::pump before it is checked.
 */
#include "app/screens/affiliated/institution_dashboard/institution_catchup_board.h"
#include "app/screens/support/lesson_activity_dialog.h"
#include "app/widgets/dashboard_furniture.h"
#include "app/widgets/institution_student_action_pill.h"
#include "tests/components/components_fixture.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace tessaly;
using namespace tessaly::institution;
using report_cards::RowsSection;

namespace {

Json row(const char* text) {
    return Json::parse(text);
}

// A workflow row of a learner; extra fields given as JSON.
Json lesson(const std::string& slug, const std::string& target, const std::string& status,
            const char* extra = "{}") {
    // The slug, target and status arguments are written over the parsed extras, so an extra of the
    // same name has no effect. Only workflow_key can be set from the extras.
    Json r = Json::parse(extra);
    r["student_slug"] = slug;
    r["target"] = target;
    r["status"] = status;
    // The default key is built from slug, target and status, for example "ann|home|assigned". Two
    // rows alike in all three share a key, so a test that needs both apart has to pass its own.
    // The slot and day are not part of it, which lets a row keep its key when a later emission
    // moves it to another time.
    if (!r.contains("workflow_key"))
        r["workflow_key"] = slug + "|" + target + "|" + status;
    return r;
}

// Names a row's actions in the order they are shown, so one comparison covers both which actions
// exist and where they sit. A widget of neither type adds no entry.
QStringList actionLabels(const InstitutionStudentActionPill* pill) {
    QStringList out;
    for (QWidget* w : pill->inputs().actions) {
        if (qobject_cast<StudentTicketAction*>(w))
            out << QStringLiteral("Ticket");
        else if (auto* a = qobject_cast<InstitutionRowAction*>(w))
            out << a->label();
    }
    return out;
}

class CentreBoard : public ::testing::Test {
protected:
    // Destroys the board while the recording lists and services it was built with still exist,
    // then runs the event loop briefly so that events left over from it are handled before the
    // fixture goes.
    void TearDown() override {
        host.reset();
        test::pump(10);
    }

    // Builds a new host and board from the fixture's current learners, keys and hostSize, so
    // changes to those must come before the call. Calling it again replaces the host, which
    // deletes the earlier board and its widgets.
    InstitutionCatchupBoard* show(QList<Json> rows, bool loading = false,
                                  bool remoteFailed = false) {
        InstitutionCatchupBoard::Inputs in;
        in.section = RowsSection{std::move(rows), loading, remoteFailed, false};
        in.studentsBySlug = learners;
        in.onRefresh = [this](bool force) { refreshes << force; };
        // The callbacks that return a task finish without suspending: they record the call and
        // return. A test can therefore read the lists as soon as the board has made the call.
        in.onStartClassLesson = [this](QVariantMap r) -> QCoro::Task<void> {
            started << r;
            co_return;
        };
        in.onOpenReport = [this](QString slug) { reports << slug; };
        in.onOpenStudentDashboard = [this](QString slug) -> QCoro::Task<void> {
            dashboards << slug;
            co_return;
        };
        in.onRemoveLessons = [this](QList<QVariantMap> rows) -> QCoro::Task<void> {
            // Recorded before the failure is raised, so a removal that fails still counts in the
            // list and a test can tell that it was attempted.
            removed << rows;
            if (removalFails)
                throw std::runtime_error("the removal failed");
            co_return;
        };
        in.keys = keys;
        host = std::make_unique<QWidget>();
        auto* box = new QVBoxLayout(host.get());
        board = new InstitutionCatchupBoard(c.services(), in, host.get());
        box->addWidget(board);
        host->resize(hostSize);
        host->show();
        return board;
    }
    // Gives the existing board new rows and keeps its widgets, unlike show. Of the callbacks only
    // the removal one is set again, and it does not look at removalFails, so after this call
    // refreshes, starts, reports and dashboards are no longer recorded.
    void reemit(QList<Json> rows, bool inTurns = false) {
        InstitutionCatchupBoard::Inputs in;
        in.section = RowsSection{std::move(rows), false, false, false};
        in.studentsBySlug = learners;
        in.onRemoveLessons = [this](QList<QVariantMap> rows) -> QCoro::Task<void> {
            removed << rows;
            co_return;
        };
        in.keys = keys;
        // In turns, the new rows may not show yet when this returns; wait for applying() to become
        // false before reading them.
        if (inTurns)
            board->setInputsInTurns(in);
        else
            board->setInputs(in);
    }
    QStringList subtitles(int cardIndex) const {
        QStringList out;
        // The cast is unchecked and relies on every shown row of a card being an
        // InstitutionStudentActionPill.
        for (QWidget* w : card(cardIndex)->shownRows())
            out << static_cast<InstitutionStudentActionPill*>(w)->inputs().subtitle;
        return out;
    }
    InstitutionCatchupSectionCard* card(int i) const { return board->cards()[i]; }
    // Gives null when the card shows fewer rows than asked for, since value() returns a null
    // pointer past the end and the cast passes it on. Rows are counted on the page being shown,
    // not over the whole list.
    InstitutionStudentActionPill* rowOf(int cardIndex, int i) const {
        return qobject_cast<InstitutionStudentActionPill*>(card(cardIndex)->shownRows().value(i));
    }
    QStringList names(int cardIndex) const {
        QStringList out;
        for (QWidget* w : card(cardIndex)->shownRows())
            out << static_cast<InstitutionStudentActionPill*>(w)->inputs().name;
        return out;
    }

    test::Components c;
    // Each learner has a purpose: ann is the plain case, ben's lower-case name shows whether
    // sorting ignores case, and his ticket field puts a ticket action in front of the others. Any
    // other slug used in a row, such as zed or kid100, is a learner the board does not know.
    LearnersBySlug learners{
        {"ann", {{"slug", "ann"}, {"name", "Ann"}, {"avatar", "fox.png"}}},
        {"ben", {{"slug", "ben"}, {"name", "ben"}, {"online_ticket_selected", "yes"}}},
        {"cy", {{"slug", "cy"}, {"name", "Cy"}}}};
    CatchupBoardKeys keys;
    QSize hostSize{1100, 900};
    QList<bool> refreshes;
    QList<QVariantMap> started;
    QStringList reports, dashboards;
    QList<QList<QVariantMap>> removed;
    // Read each time the removal callback runs, so it can be switched on after show.
    bool removalFails = false;
    // Owns the board through Qt's parent link; the board pointer below is valid only as long as
    // this host is.
    std::unique_ptr<QWidget> host;
    InstitutionCatchupBoard* board = nullptr;
};

} // namespace

TEST_F(CentreBoard, RowsSplitIntoFourCardsAndCountOnlyKnownOnes) {
    // Six of the nine rows have a status and target the board knows, less one: two open home
    // lessons, one open class lesson and one completed lesson of each kind make five. The removed,
    // cancelled and overridden rows and the one with target "office" land in no list.
    show({lesson("ann", "home", "assigned"), lesson("ben", "home", "in_progress"),
          lesson("cy", "center", "assigned"), lesson("ann", "center", "completed"),
          lesson("ben", "home", "completed"), lesson("cy", "home", "removed"),
          lesson("cy", "home", "cancelled"), lesson("cy", "office", "assigned"),
          lesson("zed", "center", "overridden")});
    const CatchupBoardLists& l = board->lists();
    EXPECT_EQ(l.toDoHome.size(), 2);
    EXPECT_EQ(l.toDoClass.size(), 1);
    EXPECT_EQ(l.doneHome.size(), 1);
    EXPECT_EQ(l.doneClass.size(), 1);
    ASSERT_EQ(board->intro()->tiles().size(), 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(card(i)->isEmptyCard()) << i;
    EXPECT_EQ(card(0)->countText(), "2 total");
    EXPECT_EQ(board->statusText(),
              "Home lessons move to completed when the parent app submits them. Updates check "
              "automatically.");
    // The info line's icon is one the fonts draw, not a missing-glyph box.
    const QFontMetrics metrics(board->intro()->font());
    ASSERT_FALSE(board->intro()->statusIcon().isEmpty());
    for (const char32_t glyph : board->intro()->statusIcon().toUcs4())
        EXPECT_TRUE(metrics.inFontUcs4(glyph)) << std::hex << unsigned(glyph);

    // This replaces the first board, so nothing taken from it, the lists reference included, may
    // be read from here on. Loading and a failed remote are set together: the status text then
    // speaks of saved lessons while the button still shows the loading state.
    show({}, true, true);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(card(i)->isEmptyCard()) << i;
    EXPECT_FALSE(board->intro()->refreshButton()->isEnabled()) << "busy while loading";
    EXPECT_EQ(board->statusText(),
              "Showing saved lessons. Parent-app completions update when this device reconnects.");
    // A click on a disabled button does nothing, so the button is enabled by hand to reach the
    // callback. The recorded true means that a press asks for a forced refresh.
    board->intro()->refreshButton()->setEnabled(true);
    board->intro()->refreshButton()->click();
    EXPECT_EQ(refreshes, QList<bool>{true});
}

TEST_F(CentreBoard, EnrichedRowsTakeTheLearnerUnderTheRow) {
    // Both the row and the learner carry a name and an avatar here, with different values, so each
    // assertion shows which side wins. The name is the exception to the rule that the row's fields
    // come first.
    const QVariantMap r = enrichCatchupRow(
        row(R"({"student_slug":"ann","name":"row name","title":"Long vowels","slot":"3B",
                "avatar":"owl.png","local_id":7})"),
        learners);
    EXPECT_EQ(r.value("name"), "Ann") << "the learner's name wins";
    EXPECT_EQ(r.value("avatar"), "owl.png") << "the row's fields over the learner's";
    EXPECT_EQ(r.value("slug"), "ann");
    EXPECT_EQ(r.value("catchup_title"), "Long vowels");
    EXPECT_EQ(r.value("catchup_slot"), "3B");
    EXPECT_EQ(r.value("local_id"), 7);
    // Without a known learner the name falls back in steps: first the row's student_name, then the
    // slug itself.
    EXPECT_EQ(enrichCatchupRow(row(R"({"student_slug":"zed","student_name":"Zed"})"), learners)
                  .value("name"),
              "Zed");
    EXPECT_EQ(enrichCatchupRow(row(R"({"student_slug":"zed"})"), learners).value("name"), "zed");
}

TEST_F(CentreBoard, RowsShowTheirTitleDetailsStatusAndActions) {
    // Rows are picked to reach the fallbacks: a title of spaces only, an empty day, no extras at
    // all, and a result given once as a map and once as a string holding JSON, which must read the
    // same.
    show({lesson("ann", "home", "in_progress",
                 R"({"title":"  ","day":"2025-03-01","slot":"14:00"})"),
          lesson("ben", "center", "assigned", R"({"title":"Blends","day":""})"),
          lesson("ann", "center", "assigned"),
          lesson("cy", "home", "completed", R"({"completed_at":"2025-03-04T10:15:00Z",
              "result":{"xpAwarded":12,"rudovIzuzoveDaded":1500,"pendingSectionRewards":0}})"),
          lesson("ben", "home", "completed", R"({"completed_at":"2025-03-03",
              "result":"{\"xpAwarded\":5,\"rudovIzuzoveDaded\":2.5,\"pendingSectionRewards\":2}"})")});
    const auto* home = rowOf(0, 0);
    ASSERT_TRUE(home);
    EXPECT_EQ(home->inputs().title, "Home lesson") << "a blank title";
    EXPECT_EQ(home->inputs().badgeLabel, "In progress");
    EXPECT_EQ(home->inputs().badgeColour->rgb(), QColor(0x00, 0x89, 0x7B).rgb()) << "teal";
    EXPECT_EQ(home->inputs().subtitle, "Assigned: 2025-03-01 • Time: 14:00");
    EXPECT_EQ(actionLabels(home), (QStringList{"View report", "Student details", "Remove"}));

    // Class rows by name: Ann, then ben (who has the ticket).
    EXPECT_EQ(names(1), (QStringList{"Ann", "ben"}));
    const auto* ready = rowOf(1, 0);
    EXPECT_EQ(ready->inputs().title, "Class catch-up lesson");
    EXPECT_EQ(ready->inputs().badgeLabel, "Ready for class");
    EXPECT_EQ(actionLabels(ready),
              (QStringList{"Start class lesson", "Student details", "Remove"}));
    const auto* ticket = rowOf(1, 1);
    EXPECT_EQ(ticket->inputs().title, "Blends");
    EXPECT_EQ(ticket->inputs().subtitle, "") << "an empty day shows no date";
    EXPECT_EQ(actionLabels(ticket),
              (QStringList{"Ticket", "Start class lesson", "Student details", "Remove"}));

    const auto* done = rowOf(2, 0);
    EXPECT_EQ(done->inputs().name, "Cy");
    // The timestamp is cut to its date, and the 1500 in the result is shown in thousands, as 1.5.
    // Pending rewards of 0 add nothing to the line, while the 2 in the next row adds the closing
    // note.
    EXPECT_EQ(done->inputs().subtitle, "Completed: 2025-03-04 • +12 XP • +1.5 Razur");
    EXPECT_EQ(done->inputs().badgeLabel, "Completed");
    EXPECT_EQ(actionLabels(done),
              (QStringList{"View results", "View & adjust", "Clear from list"}));
    const auto* later = rowOf(2, 1);
    EXPECT_EQ(later->inputs().subtitle,
              "Completed: 2025-03-03 • +5 XP • More rewards pending confirmation")
        << "Razur that is no whole number is left out";
    EXPECT_EQ(actionLabels(later),
              (QStringList{"Ticket", "View results", "View & adjust", "Clear from list"}))
        << "completed home rows show the ticket";

    // The actions call back with the row's learner.
    static_cast<QPushButton*>(ready->inputs().actions[0])->click();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0].value("student_slug"), "ann");
    EXPECT_EQ(started[0].value("target"), "center");
    static_cast<QPushButton*>(home->inputs().actions[0])->click();
    static_cast<QPushButton*>(home->inputs().actions[1])->click();
    static_cast<QPushButton*>(home->inputs().actions[2])->click();
    EXPECT_EQ(reports, QStringList{"ann"});
    EXPECT_EQ(dashboards, QStringList{"ann"});
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0].size(), 1);
}

TEST_F(CentreBoard, CompletedRowsSortLatestFirstThenByName) {
    // Covers ties and missing times. Zed's later time comes first; ben and Cy share a time and go
    // by name without regard to case, as a plain comparison would put the capital C before b. An
    // empty completed_at and an absent one both go last. The second ann row needs its own
    // workflow_key because the default would equal the first one's.
    show({lesson("cy", "center", "completed", R"({"completed_at":"2025-03-04T10:00:00Z"})"),
          lesson("ann", "center", "completed", R"({"completed_at":""})"),
          lesson("ben", "center", "completed", R"({"completed_at":"2025-03-04T10:00:00Z"})"),
          lesson("zed", "center", "completed",
                 R"({"completed_at":"2025-03-05T08:00:00Z","student_name":"Zed"})"),
          lesson("ann", "center", "completed", R"({"workflow_key":"x"})")});
    EXPECT_EQ(names(3), (QStringList{"Zed", "ben", "Cy", "Ann", "Ann"}));
}

TEST_F(CentreBoard, ResultsOpenTheLessonDialogOrTheReports) {
    // The first result has no completedAt, which makes the summary fall back to the row's own
    // time. The second is valid JSON but a list, not a map.
    show({lesson("ann", "home", "completed",
                 R"({"completed_at":"2025-03-04T10:15:00Z","result":{"storyLabel":"The Hen",
                     "lessonAccuracyPercent":87.5,"readingWpm":96,"xpAwarded":12,
                     "rudovIzuzoveDaded":1005,"sectionScores":[{"type":"comprehension",
                     "totalQuestions":5,"correctAnswers":4,"accuracyPercent":80}]}})"),
          lesson("ben", "home", "completed", R"({"completed_at":"2025-03-01","result":"[1,2]"})")});
    static_cast<QPushButton*>(rowOf(2, 0)->inputs().actions[0])->click();
    auto* dialog = host->findChild<support::LessonActivityDialog*>();
    ASSERT_TRUE(dialog);
    const support::LessonActivitySummary& s = dialog->summary();
    EXPECT_EQ(s.heading, "Ann finished a lesson");
    EXPECT_EQ(s.storyLabel, "The Hen");
    EXPECT_EQ(s.completedAt, "2025-03-04T10:15:00Z") << "the row's time without completedAt";
    EXPECT_EQ(s.accuracy, 87.5);
    EXPECT_EQ(s.wordsPerMinute, 96);
    EXPECT_EQ(s.xp, 12);
    // The 1005 is divided by a thousand with no rounding, so all three decimals stay.
    EXPECT_EQ(s.razur, "1.005");
    ASSERT_EQ(s.sectionScores.size(), 1);
    // Only the score part is compared, built from accuracyPercent 80 and 4 correct of 5; the
    // section's label in front is left open.
    EXPECT_TRUE(s.sectionScores[0].endsWith(": 80% (4/5)"));
    // The dialog takes the place of the reports; a click must not open both.
    EXPECT_TRUE(reports.isEmpty());
    dialog->finish(std::nullopt);

    // A result that is no map reads as an empty payload: the reports open instead.
    ASSERT_TRUE(rowOf(2, 1));
    EXPECT_EQ(actionLabels(rowOf(2, 1)).first(), "Ticket");
    // Index 1, not 0, because ben's ticket action comes first and moves View results along by one.
    static_cast<QPushButton*>(rowOf(2, 1)->inputs().actions[1])->click();
    EXPECT_EQ(reports, QStringList{"ben"});

    // Reads a summary directly, without a board. With no learner name the heading uses "Student",
    // the result's completedAt is preferred to createdAt, and an amount of 1.5 is no whole number,
    // so no razur text is set.
    const auto named = support::LessonActivitySummary::of(
        {{"result", QVariantMap{{"completedAt", "2025-02-02"}, {"rudovIzuzoveDaded", 1.5}}},
         {"createdAt", "ignored"}},
        false);
    EXPECT_EQ(named.heading, "Student finished a lesson");
    EXPECT_EQ(named.completedAt, "2025-02-02");
    EXPECT_FALSE(named.razur);
}

TEST_F(CentreBoard, SearchPagesAndClampsTheShownPage) {
    QList<Json> rows;
    // Makes kid100 to kid130, with only kid104 at slot 3B. Three-digit numbers keep the order by
    // name the same as the order by number.
    for (int i = 0; i < 31; ++i)
        rows << lesson("kid" + std::to_string(100 + i), "center", "assigned",
                       i == 4 ? R"({"slot":"3B"})" : "{}");
    rows << lesson("ann", "center", "assigned", R"({"slot":"4A"})");
    show(rows);
    InstitutionCatchupSectionCard* cls = card(1);
    EXPECT_EQ(cls->countText(), "32 total");
    EXPECT_EQ(cls->shownRows().size(), 15);
    cls->setSearch("kid");
    // The count reads "31 of 32" only while some rows are left out; when everything matches it
    // goes back to the "total" form.
    EXPECT_EQ(cls->countText(), "31 of 32");
    cls->setPage(1);
    EXPECT_EQ(cls->shownRows().size(), 15);
    // With 15 rows a page, the 31 matches split into kid100 to kid114, kid115 to kid129, and
    // kid130 alone on page 2.
    EXPECT_EQ(names(1).first(), "kid115");
    cls->setPage(2);
    EXPECT_EQ(names(1), QStringList{"kid130"});
    // Fewer matches: page 0 shows, the stored page stays.
    QList<Json> fewer(rows.begin(), rows.begin() + 10);
    // The search "kid" is still set, and the ten rows left make one page, so stored page 2 does
    // not exist for now. Keeping the stored number is what brings kid130 back once the full list
    // returns.
    reemit(fewer);
    EXPECT_EQ(cls->storedPage(), 2);
    EXPECT_EQ(cls->shownPage(), 0);
    EXPECT_EQ(cls->shownRows().size(), 10);
    reemit(rows);
    EXPECT_EQ(cls->shownPage(), 2);
    EXPECT_EQ(names(1), QStringList{"kid130"});

    cls->setSearch("3b");
    EXPECT_EQ(names(1), QStringList{"kid104"}) << "3b finds the slot 3B";
    EXPECT_EQ(cls->storedPage(), 0) << "a new search starts at page 0";
    cls->setSearch("   ");
    EXPECT_EQ(cls->countText(), "32 total") << "spaces match every row";
    cls->setSearch("nobody");
    EXPECT_TRUE(cls->shownRows().isEmpty());
    EXPECT_TRUE(cls->findChild<QWidget*>("catchup-card-no-match"));
}

TEST_F(CentreBoard, SelectionSpansPagesAndFollowsTheRows) {
    QList<Json> rows;
    // kid100 to kid102 share slot 3B, so "kid1" matches all twenty rows over two pages and "3b"
    // matches exactly three.
    for (int i = 0; i < 20; ++i)
        rows << lesson("kid" + std::to_string(100 + i), "center", "assigned",
                       i < 3 ? R"({"slot":"3B"})" : "{}");
    show(rows);
    InstitutionCatchupSectionCard* cls = card(1);
    cls->setSearch("kid1");
    cls->selectAllMatches();
    EXPECT_EQ(cls->selection().size(), 20) << "matches on every page";
    cls->setSearch("3b");
    cls->selectAllMatches();
    EXPECT_EQ(cls->selection().size(), 3) << "select all starts from an empty selection";
    // Matches a row outside the selection, so none of the three selected rows is on screen when
    // the button is pressed.
    cls->setSearch("kid119");
    auto* remove = static_cast<QPushButton*>(cls->removeChip());
    EXPECT_EQ(remove->text(), "Remove selected (3)");
    EXPECT_TRUE(remove->isEnabled());
    // Rows hidden by the search are removed too.
    remove->click();
    // The selection is cleared only after the removal task ends, so both conditions are awaited.
    // The board does not drop the rows itself; they stay until an emission leaves them out, which
    // is why the list can still be indexed below.
    EXPECT_TRUE(test::waitUntil([&] { return !removed.isEmpty() && cls->selection().isEmpty(); }));
    EXPECT_EQ(removed[0].size(), 3);
    EXPECT_EQ(remove->text(), "Remove selected");
    EXPECT_FALSE(remove->isEnabled());

    // A failed removal keeps the selection.
    removalFails = true;
    // The list is sorted by name, so entries 5 and 6 are kid105 and kid106.
    cls->toggle(catchupSelectionKey(board->lists().toDoClass[5]));
    cls->toggle(catchupSelectionKey(board->lists().toDoClass[6]));
    EXPECT_EQ(cls->selection().size(), 2);
    remove->click();
    // Waiting for busy() alone could pass before the removal has begun; the second recorded call
    // shows that it ran, and busy() then shows that the failure has been dealt with.
    EXPECT_TRUE(test::waitUntil([&] { return removed.size() == 2 && !cls->busy(); }));
    EXPECT_EQ(cls->selection().size(), 2);

    // An emission without one of them drops its key.
    rows.removeAt(5);
    reemit(rows);
    EXPECT_EQ(cls->selection().size(), 1);
    EXPECT_EQ(remove->text(), "Remove selected (1)");
    EXPECT_EQ(cls->searchText(), "kid119") << "the search stays";

    // The row's checkbox toggles through the card.
    cls->setSearch("");
    auto* first = rowOf(1, 0);
    ASSERT_TRUE(first->row()->checkbox());
    EXPECT_EQ(first->row()->checkbox()->accessibleName(), "Select kid100");
    first->row()->checkbox()->click();
    // The click adds kid100 to the remaining kid106, making two.
    EXPECT_TRUE(test::waitUntil([&] { return cls->selection().size() == 2; }));
}

TEST_F(CentreBoard, TourKeysMarkTheFirstRowsOnly) {
    // The keys are set before show, which copies them into the inputs. The test reads the widgets
    // through the fixture's own keys, so a copied key must share its target with the one it was
    // copied from.
    keys.startLesson = onboarding::TargetKey();
    keys.completedRow = onboarding::TargetKey();
    keys.viewResults = onboarding::TargetKey();
    keys.viewAdjust = onboarding::TargetKey();
    keys.clearFromList = onboarding::TargetKey();
    keys.panel = onboarding::TargetKey();
    keys.homeCard = onboarding::TargetKey();
    // Both lists are given in the reverse of their shown order, so a key placed on the first row
    // received, not the first row sorted, would fail: Ann comes before Cy by name, and Cy's later
    // completion comes before ben's.
    show({lesson("cy", "center", "assigned"), lesson("ann", "center", "assigned"),
          lesson("ben", "home", "completed", R"({"completed_at":"2025-03-01"})"),
          lesson("cy", "home", "completed", R"({"completed_at":"2025-03-02"})")});
    EXPECT_EQ(keys.startLesson->widget(), rowOf(1, 0)->inputs().actions[0])
        << "the start button of the first class row (Ann)";
    const auto* latest = rowOf(2, 0);
    EXPECT_EQ(latest->inputs().name, "Cy");
    EXPECT_EQ(keys.completedRow->widget(), latest->actionsArea());
    EXPECT_EQ(keys.viewResults->widget(), latest->inputs().actions[0]);
    EXPECT_EQ(keys.viewAdjust->widget(), latest->inputs().actions[1]);
    EXPECT_EQ(keys.clearFromList->widget(), latest->inputs().actions[2]);
    EXPECT_EQ(keys.panel->widget(), board->panel());
    EXPECT_EQ(keys.homeCard->widget(), card(0));
    // The start key follows the first row of the sorted list even when a search hides it.
    card(1)->setSearch("cy");
    EXPECT_NE(keys.startLesson->widget(), rowOf(1, 0)->inputs().actions[0]);
}

// A search that hides the page's rows and a search that brings them back show the rows built
// before, one count chip that follows the matches, and the no-match line only while nothing
// matches.
TEST_F(CentreBoard, SearchShowsTheRowsItBuiltAgain) {
    QList<Json> rows;
    for (int i = 0; i < 20; ++i)
        rows << lesson("kid" + std::to_string(100 + i), "center", "assigned");
    show(rows);
    InstitutionCatchupSectionCard* cls = card(1);
    // Visibility of the rows is checked below, and a child only counts as visible once its parents
    // are shown.
    ASSERT_TRUE(test::waitUntil([&] { return cls->isVisible(); }));
    // Keeps the widgets themselves, not their names, so that a rebuilt row with the same text is
    // told apart from a reused one.
    const QList<QWidget*> first = cls->shownRows();
    ASSERT_EQ(first.size(), 15);
    const auto count = [cls] {
        const auto chips = cls->findChildren<InstitutionLabelChip*>("catchup-card-count");
        // With more or fewer than one chip the text becomes, for example, "2 chips", so a chip
        // left behind by an earlier count fails the comparison and says why.
        return chips.size() == 1 ? chips[0]->label() : QStringLiteral("%1 chips").arg(chips.size());
    };
    const auto noMatchShown = [cls] {
        const auto* none = cls->findChild<QWidget*>("catchup-card-no-match");
        // The line may exist and be hidden, so finding it is not enough.
        return none && none->isVisible();
    };
    EXPECT_EQ(count(), "20 total");

    cls->setSearch("nobody");
    EXPECT_EQ(count(), "0 of 20");
    EXPECT_TRUE(noMatchShown());
    for (QWidget* w : first)
        EXPECT_FALSE(w->isVisible());

    cls->setSearch("kid1");
    EXPECT_EQ(count(), "20 total");
    EXPECT_FALSE(noMatchShown());
    EXPECT_EQ(cls->shownRows(), first) << "the same rows, not new ones";
    for (QWidget* w : first)
        EXPECT_TRUE(w->isVisible());
    // Laid out again once the search is done: the card as tall as it asks, the rows one under
    // the other.
    test::pump(5);
    EXPECT_EQ(cls->height(), cls->heightForWidth(cls->width()));
    for (int i = 1; i < first.size(); ++i)
        EXPECT_GT(first[i]->mapTo(cls, QPoint()).y(),
                  first[i - 1]->mapTo(cls, QPoint()).y() + first[i - 1]->height() - 1)
            << "row " << i;
    EXPECT_EQ(names(1).first(), "kid100");

    cls->setSearch("kid119");
    EXPECT_EQ(count(), "1 of 20");
    EXPECT_EQ(names(1), QStringList{"kid119"});
    EXPECT_TRUE(cls->shownRows()[0]->isVisible());
}

TEST_F(CentreBoard, ASearchThatEmptiesTheFirstCardStillShowsTheOthers) {
    QList<Json> rows;
    for (int i = 0; i < 15; ++i)
        rows << lesson("kid" + std::to_string(100 + i), "home", "assigned");
    rows << lesson("ann", "center", "assigned")
         << lesson("ben", "home", "completed", R"({"completed_at":"2025-03-04T10:00:00Z"})")
         << lesson("cy", "center", "completed", R"({"completed_at":"2025-03-05T10:00:00Z"})");
    // Must be set before show, which reads it. The low host leaves room for only the first items
    // of the lazily built list.
    hostSize = {1100, 300};
    show(rows);
    LazyWidgetList* list = board->panel();
    ASSERT_TRUE(test::waitUntil([&] { return card(0)->isVisible(); }));
    test::pump(5);
    ASSERT_EQ(list->built(), 2) << "the intro and the home card fill the view";

    card(0)->setSearch("nobody");
    EXPECT_TRUE(test::waitUntil([&] { return card(1)->isVisible(); }))
        << "the class card comes up under the emptied one";
    // Scrolled to the end, as far as it goes, the list holds every card.
    QScrollBar* bar = list->verticalScrollBar();
    // Each jump to the end can build more cards and so lengthen the list, which moves the end
    // further down; hence the repeats. The limit of ten keeps a list that stops building from
    // looping forever, and the check after the loop then fails.
    for (int i = 0; i < 10 && list->built() < list->count(); ++i) {
        bar->setValue(bar->maximum());
        test::pump(3);
    }
    EXPECT_EQ(list->built(), list->count());
    for (int i = 1; i < 4; ++i) {
        list->ensureWidgetVisible(card(i));
        EXPECT_TRUE(test::waitUntil([&] {
            // A widget scrolled out of view still counts as visible in Qt, so the test asks for
            // the region that is really exposed, which is empty until the card is inside the
            // viewport.
            return !card(i)->visibleRegion().boundingRect().isEmpty();
        })) << "card "
            << i << " can be scrolled to";
    }
}

namespace {

// Twenty class rows on two pages, every one at the slot given.
QList<Json> classRows(const std::string& slot, int skip = -1) {
    // The default skip of -1 matches no index, so all twenty rows are made. Apart from the slot,
    // every call gives the same rows with the same workflow keys, which is what carries a
    // selection from one emission to the next.
    QList<Json> rows;
    for (int i = 0; i < 20; ++i)
        if (i != skip)
            rows << lesson("kid" + std::to_string(100 + i), "center", "assigned",
                           ("{\"day\":\"2025-03-01\",\"slot\":\"" + slot + "\"}").c_str());
    return rows;
}

} // namespace

// An emission given in turns keeps the page as it was until it is whole, then shows what the same
// emission given at once shows, with the rows it built ahead and nothing built again.
TEST_F(CentreBoard, AnEmissionGivenInTurnsShowsWhatItWouldAtOnce) {
    show(classRows("09:00"));
    InstitutionCatchupSectionCard* cls = card(1);
    // Selects kid101 and kid103. The emission below skips index 1, kid101, so one key must go and
    // the other stay.
    cls->toggle(catchupSelectionKey(board->lists().toDoClass[1]));
    cls->toggle(catchupSelectionKey(board->lists().toDoClass[3]));
    cls->setPage(1);
    const QStringList before = subtitles(1);
    // Twenty rows at 15 a page leave five on page 1; with kid101 gone, 19 rows leave four.
    ASSERT_EQ(before.size(), 5);

    // The second row leaves; the others move to 10:00.
    reemit(classRows("10:00", 1), true);
    EXPECT_TRUE(board->applying());
    EXPECT_EQ(subtitles(1), before) << "the page stays until the emission is whole";
    ASSERT_TRUE(test::waitUntil([&] { return !board->applying(); }));
    EXPECT_EQ(cls->selection().size(), 1) << "the key of the row that left went";
    EXPECT_EQ(cls->shownPage(), 1) << "the page stays";
    const QList<QWidget*> shown = cls->shownRows();
    ASSERT_EQ(shown.size(), 4);
    for (const QString& subtitle : subtitles(1))
        EXPECT_TRUE(subtitle.endsWith("Time: 10:00")) << subtitle.toStdString();
    EXPECT_EQ(board->lists().toDoClass.size(), 19);
    EXPECT_EQ(cls->countText(), "19 total");

    // The same emission at once shows the same rows, the very widgets built ahead.
    reemit(classRows("10:00", 1));
    EXPECT_EQ(cls->shownRows(), shown);
    for (QWidget* w : shown)
        EXPECT_TRUE(w->isVisible());

    // A later emission replaces one still on its way.
    reemit(classRows("11:00"), true);
    reemit(classRows("12:00"), true);
    ASSERT_TRUE(test::waitUntil([&] { return !board->applying(); }));
    // Gives any turn left over from the 11:00 emission the chance to run, so that it would show up
    // here if it could still overwrite the 12:00 rows.
    test::pump(10);
    EXPECT_EQ(board->lists().toDoClass.size(), 20);
    for (const QString& subtitle : subtitles(1))
        EXPECT_TRUE(subtitle.endsWith("Time: 12:00")) << subtitle.toStdString();
}

// The rows an emission replaces go once it shows, a few at a time after the turn that showed the
// new ones; none is left under the card.
TEST_F(CentreBoard, TheRowsAnEmissionReplacesGoAfterItShows) {
    show(classRows("09:00"));
    InstitutionCatchupSectionCard* cls = card(1);
    // A QPointer becomes null when its widget is deleted, so the test can see the old rows go
    // without touching freed memory.
    QList<QPointer<QWidget>> replaced;
    for (QWidget* w : cls->shownRows())
        replaced << w;
    ASSERT_EQ(replaced.size(), kCatchupPageSize);

    reemit(classRows("10:00"), true);
    ASSERT_TRUE(test::waitUntil([&] { return !board->applying(); }));
    for (QWidget* w : cls->shownRows())
        EXPECT_FALSE(replaced.contains(w)) << "every row shows its new slot";
    EXPECT_TRUE(test::waitUntil([&] {
        return std::all_of(replaced.cbegin(), replaced.cend(),
                           [](const QPointer<QWidget>& w) { return w.isNull(); });
    })) << "the replaced rows were deleted";
}

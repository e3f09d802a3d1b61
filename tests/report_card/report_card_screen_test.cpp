/*
 * Drives ReportCardScreen as a user would, from loading to filtering, deleting, editing details
 * and scrolling, over providers fed from memory. Area supplies the rows and records deletions; its
 * services go to a screen, the screen to a WidgetHarness, and the tests then poll named widgets
 * until the expected state shows. Loading is asynchronous, so most tests wait for ready() before
 * they act. Area is declared first in each test so that it outlives the screens whose loads read
 * its members.
 */
#include "app/core/preferences.h"
#include "app/features/evaluation/providers/evaluation_providers.h"
#include "app/features/evaluation/services/evaluation_sync_service.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/features/report_cards/lesson_history/lesson_history_services.h"
#include "app/main/app_screens.h"
#include "app/screens/evaluation/report_card_details_dialog.h"
#include "app/screens/report_cards/lesson_history_screen.h"
#include "app/screens/report_cards/report_card_area_screens.h"
#include "app/screens/report_cards/report_card_screen.h"
#include "app/screens/report_cards/report_panel_kit.h"
#include "app/ui/screen_registry.h"
#include "app/ui/snack_bar.h"
#include "tests/evaluation/evaluation_services_fixture.h"
#include "tests/report_cards/report_card_test_server.h"
#include "tests/support/coro.h"
#include "tests/support/temp_database.h"
#include "tests/support/widget_harness.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_card;
using report_cards::ReportCardProviders;

namespace {

// The sync scope the providers resolve to, as the text of a JSON array.
const QString kAreaScope = QStringLiteral(R"(["u-1","t-1","c-1"])");

// The id also sets the reading speed, so id 1 reads 61 WPM. The minute sets the order in time and
// is padded to two digits, 3 giving 09:03, so it must stay below 60 for a valid date.
QVariantMap resultRow(int id, const char* type, const char* session, int minute) {
    return {{"id", id},
            {"student_slug", "thandi"},
            {"type", type},
            {"session_id", session},
            {"story", "Story"},
            {"score", 70},
            {"reading_wpm", 60 + id},
            {"date_taken", QStringLiteral("2025-03-01T09:%1:00Z").arg(minute, 2, 10, QChar(u'0'))}};
}

// The loaders below read these fields when they run, so a test can set rows, a failure or a gate
// before opening the screen, and a later reload sees what has changed since.
struct Area : test::ReportCardFixture {
    std::shared_ptr<Preferences> store = makeMemoryPreferences();
    db::SqlRows local;
    QList<Json> home;
    QList<qint64> deleted;
    bool cloudFails = false;
    std::shared_ptr<async::Gate> cloudGate;
    std::shared_ptr<const evaluation::SavedEvaluationServices> evaluations;

    // Built by a default member initializer, so it must stay below store, whose raw pointer it
    // takes. Members are destroyed in reverse order, which lets this reference to the providers go
    // before the preferences do.
    std::shared_ptr<ReportCardProviders> providers = std::make_shared<ReportCardProviders>([this] {
        report_cards::ReportCardProviderDeps d;
        d.repository = repo;
        d.preferences = store.get();
        d.resolveSyncScope = []() -> QCoro::Task<std::optional<QString>> { co_return kAreaScope; };
        d.results.localRows = [this](QString) -> QCoro::Task<db::SqlRows> {
            db::SqlRows rows = local;
            co_return rows;
        };
        d.results.cloudRows = [this](QString) -> QCoro::Task<db::SqlRows> {
            // With a gate set, the cloud load stops here and the screen stays in its checking
            // state until the test opens it. cloudFails is read only after that.
            if (cloudGate) {
                auto wait = cloudGate->wait();
                co_await std::move(wait);
            }
            if (cloudFails)
                throw TessalyException(QStringLiteral("offline"));
            // No cloud rows is a successful answer, unlike the exception above, so the load can
            // still end as ready.
            co_return db::SqlRows{};
        };
        d.results.homeRows = [this](QString) -> QCoro::Task<QList<Json>> {
            QList<Json> rows = home;
            co_return rows;
        };
        d.limits = report_cards::SectionLimits{std::chrono::milliseconds(2000),
                                               std::chrono::milliseconds(2000)};
        return d;
    }());

    // Builds a new services object on each call, but all of them share the one set of providers.
    std::shared_ptr<const ReportCardScreenServices> services() {
        auto s = std::make_shared<ReportCardScreenServices>();
        s->providers = providers;
        auto history = std::make_shared<report_cards::LessonHistoryServices>();
        history->providers = providers;
        history->learnerName = [](QString) -> QCoro::Task<std::optional<QString>> {
            co_return std::nullopt;
        };
        s->lessonHistory = history;
        const auto p = providers;
        // Captures the shared pointer by value, so the providers live as long as this callback.
        s->learner.openCache = [p](QString slug) { return p->openCache(slug); };
        // Answers with the same student whatever slug is asked for; the header takes its name from
        // this row.
        s->learner.localStudent = [](QString) -> QCoro::Task<std::optional<QVariantMap>> {
            std::optional<QVariantMap> row =
                QVariantMap{{"slug", "thandi"}, {"name", "Thandi Dlamini"}, {"online_level", "4"}};
            co_return row;
        };
        s->learner.cloudSettings = [](QString) -> QCoro::Task<std::optional<Json>> {
            co_return std::nullopt;
        };
        // Notes the id first, then drops the row from local, so the next load no longer returns
        // it. An empty deleted list therefore shows that this was not called. It reports 1 without
        // checking that a row matched.
        s->deleteResult = [this](QString, QVariantMap row) -> QCoro::Task<int> {
            const qint64 id = row.value("id").toLongLong();
            deleted.append(id);
            local.removeIf([id](const QVariantMap& r) { return r.value("id").toLongLong() == id; });
            co_return 1;
        };
        // Copied at this moment, so a test that needs evaluations must set the field before it
        // calls open() or services().
        s->evaluations = evaluations;
        return s;
    }

    // Returns a bare pointer, which the tests pass on to a WidgetHarness.
    ReportCardScreen* open() { return new ReportCardScreen(services(), QStringLiteral("thandi")); }

    // Loads a screen left running write their sections into this fixture's store: let them end.
    ~Area() {
        // A load still waiting at the gate could not end otherwise. The condition below never
        // holds, so the wait uses its whole limit and lets pending work run while the members
        // still exist.
        if (cloudGate)
            cloudGate->open();
        test::waitUntil([] { return false; }, 300);
    }
};

// Gives an empty string while the label does not exist, so it can be polled from the moment the
// screen opens.
QString labelText(const test::WidgetHarness& h, const char* name) {
    auto* l = h.find<QLabel>(QString::fromLatin1(name));
    return l ? l->text() : QString();
}

// True only for this exact sentence. A load that ends with unavailable updates shows another text,
// so a test with cloudFails must wait for that text instead.
bool ready(const test::WidgetHarness& h) {
    return labelText(h, "report-status-text") ==
           u"Reports are ready. You can refresh for the latest results.";
}

// isVisibleTo asks whether a widget would show if the screen did, so hidden leftovers with the
// same name are not counted and the window itself need not be on display.
int countOf(const test::WidgetHarness& h, const char* name) {
    int n = 0;
    for (QWidget* w : h.widget()->findChildren<QWidget*>(QString::fromLatin1(name)))
        n += w->isVisibleTo(h.widget()) ? 1 : 0;
    return n;
}

// A missing grid and a grid without tiles both give an empty list.
QStringList tileValues(const test::WidgetHarness& h, const char* grid) {
    QStringList out;
    auto* g = h.find<QWidget>(QString::fromLatin1(grid));
    if (!g)
        return out;
    for (auto* t : g->findChildren<ReportKpiTile*>())
        out << t->value();
    return out;
}

// Searches from the window rather than the screen widget, which also reaches dialogs opened over
// the screen. It gives null until the button exists, and the waits below poll on that.
QPushButton* dialogButton(const test::WidgetHarness& h, const QString& name) {
    return h.widget()->window()->findChild<QPushButton*>(name);
}

} // namespace

TEST(ReportCardScreen, TheRouteOpensItAndTheParentReportsAreTheirOwnScreen) {
    const ui::ScreenRegistry screens = app::appScreens();
    EXPECT_TRUE(screens.names().contains(QStringLiteral("ReportCardScreen")));
    EXPECT_FALSE(app::notBuiltScreens().contains(QStringLiteral("ReportCardScreen")));
    EXPECT_FALSE(app::notBuiltScreens().contains(QStringLiteral("ParentReportsScreen")));
    EXPECT_TRUE(screens.names().contains(QStringLiteral("ParentReportsScreen")));

    // "lessonHistoryOnly" gives the learner's lesson history and nothing else.
    Area f;
    // A registry of its own with just the report card screens, so the builder can be called
    // directly with the fixture's services.
    ui::ScreenRegistry mine;
    registerReportCardScreens(mine);
    ui::ScreenServices services;
    services.put(kReportCardScreenServices, f.services());
    services.put(report_cards::kLessonHistoryServices, f.services()->lessonHistory);
    ui::ScreenContext context;
    context.services = &services;
    const ui::ScreenBuilder* build = mine.find(QStringLiteral("ReportCardScreen"));
    ASSERT_NE(build, nullptr);
    // Only a real boolean true selects the lesson history. The text "true" does not, and an
    // invalid QVariant stands for the option being left out.
    struct Case {
        QVariant flag;
        const char* screen;
    } cases[] = {{true, "LessonHistoryScreen"},
                 {false, "ReportCardScreen"},
                 {QVariant(), "ReportCardScreen"},
                 {QStringLiteral("true"), "ReportCardScreen"}};
    for (const Case& c : cases) {
        QVariantMap options{{"studentId", "thandi"}};
        if (c.flag.isValid())
            options.insert("lessonHistoryOnly", c.flag);
        test::WidgetHarness h((*build)(context, options));
        EXPECT_EQ(h.widget()->objectName(), QString::fromLatin1(c.screen))
            << c.flag.toString().toStdString();
        // Each finishes loading before it goes, so nothing of it outlives the fixture.
        EXPECT_TRUE(test::waitUntil([&] {
            // The two screens announce the end of loading in different labels, so either one ends
            // the wait.
            return ready(h) || labelText(h, "lesson-history-note") == u"Available recorded results";
        }));
    }
}

TEST(ReportCardScreen, TheOverviewShowsTheLatestSixAndTheFigures) {
    Area f;
    // Ten results in ten sessions, one minute apart. The temporary byte array lives until the end
    // of the statement, by which time resultRow has copied the text.
    for (int i = 1; i <= 10; ++i)
        f.local << resultRow(i, "reading", QStringLiteral("s%1").arg(i).toLatin1().constData(), i);
    test::WidgetHarness h(f.open());
    ASSERT_TRUE(test::waitUntil([&] { return ready(h); }));
    ASSERT_TRUE(test::waitUntil([&] { return countOf(h, "report-result-card") == 6; }));
    EXPECT_EQ(labelText(h, "report-latest-line"), QStringLiteral("Latest 6 of 10 results"));
    EXPECT_EQ(labelText(h, "report-header-name"), QStringLiteral("Thandi Dlamini"));
    // The rows share one date and the score 70, so those two tiles read the same whichever rows
    // they are worked out from.
    const QStringList figures = tileValues(h, "report-key-figures");
    ASSERT_EQ(figures.size(), 8);
    EXPECT_EQ(figures.mid(0, 4), QStringList({"0", "10", "2025-03-01", "70"}));
    // The game figures read "--" while no summary is there.
    EXPECT_EQ(h.find<QWidget>("report-game-figures"), nullptr);
    // The game figures are built only once their section is opened, hence the null check before
    // this click and the wait after it.
    ASSERT_TRUE(h.click("report-games-toggle"));
    ASSERT_TRUE(test::waitUntil([&] { return h.find<QWidget>("report-game-figures"); }));
    EXPECT_EQ(tileValues(h, "report-game-figures"), QStringList(8, QStringLiteral("--")));
}

TEST(ReportCardScreen, ViewsKeepOrDropTheFilterAndANarrowWindowUsesTheDropDown) {
    Area f;
    f.local << resultRow(1, "reading", "s1", 1) << resultRow(2, "spelling", "s1", 2);
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    ASSERT_TRUE(test::waitUntil([&] { return ready(h); }));
    screen->setTypeFilter(QStringLiteral("reading"));
    EXPECT_EQ(labelText(h, "report-nav-filtered"),
              QStringLiteral("Results are filtered by activity."));
    // The order matters: "shared" drops the filter, so it has to come after the two views that
    // must keep it.
    struct Step {
        const char* view;
        const char* segment;
        bool filterKept;
    } steps[] = {{"results", "All Results", true},
                 {"evaluations", "Evaluation Reports", true},
                 {"shared", "Shared Reports", false}};
    for (const Step& s : steps) {
        ASSERT_TRUE(h.click(QStringLiteral("report-view-") + QString::fromLatin1(s.view)))
            << s.view;
        ASSERT_TRUE(
            test::waitUntil([&] { return screen->segment() == QString::fromLatin1(s.segment); }));
        EXPECT_EQ(screen->typeFilter().has_value(), s.filterKept) << s.view;
    }
    screen->setSegment(QStringLiteral("dashboard"));
    // At 470 wide the view chips are gone and a drop-down takes their place; the header pills move
    // to a row of their own.
    h.resize(QSize(470, 720));
    ASSERT_TRUE(test::waitUntil([&] { return h.find<QComboBox>("report-view-picker"); }));
    EXPECT_EQ(h.find<QWidget>("report-view-chips"), nullptr);
    EXPECT_TRUE(h.find<QWidget>("report-header-pills")->property("ownRow").toBool());
    EXPECT_FALSE(h.find<QWidget>("report-navigation")->property("wide").toBool());
}

TEST(ReportCardScreen, TheStatusLineFollowsTheLoadAndOffersRetry) {
    Area f;
    // Both are set before the screen opens, so its first cloud load is held and then fails when
    // the gate opens.
    f.cloudGate = std::make_shared<async::Gate>();
    f.cloudFails = true;
    test::WidgetHarness h(f.open());
    ASSERT_TRUE(test::waitUntil([&] {
        return labelText(h, "report-status-text") ==
               u"Checking for updates. Saved results stay available.";
    }));
    // Retry belongs to a finished load with an issue, so it must be absent while the first check
    // is still running.
    EXPECT_EQ(h.find<QPushButton>("report-status-retry"), nullptr);
    f.cloudGate->open();
    ASSERT_TRUE(test::waitUntil([&] {
        return labelText(h, "report-status-text") ==
               u"Some updates are unavailable. You can still use saved reports.";
    }));
    EXPECT_EQ(h.find<QLabel>("report-status-icon")->property("icon"), QStringLiteral("cloud-off"));
    ASSERT_TRUE(h.click("report-status-retry"));
    // While it checks again with the earlier issue: the orange mark, the checking text, no Retry.
    ASSERT_TRUE(test::waitUntil([&] {
        return labelText(h, "report-status-text") ==
               u"Checking for updates. Saved results stay available.";
    }));
    EXPECT_EQ(h.find<QLabel>("report-status-icon")->property("icon"), QStringLiteral("cloud-off"));
    EXPECT_EQ(h.find<QPushButton>("report-status-retry"), nullptr);
}

TEST(ReportCardScreen, DeletingAResultRemovesItOnceTheResultsReload) {
    Area f;
    // Both rows belong to session s1. The second is a minute newer, so its card comes first and
    // the click below lands on id 2.
    f.local << resultRow(1, "reading", "s1", 1) << resultRow(2, "spelling", "s1", 2);
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    ASSERT_TRUE(test::waitUntil([&] { return ready(h) && countOf(h, "report-result-card") == 2; }));
    ASSERT_TRUE(h.click("report-result-delete"));
    // Filled in by the wait's condition and clicked straight after, before more events can close
    // the dialog.
    QPushButton* yes = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (yes = dialogButton(h, QStringLiteral("report-delete-result-confirm"))); }));
    yes->click();
    ASSERT_TRUE(test::waitUntil([&] { return countOf(h, "report-result-card") == 1; }));
    EXPECT_EQ(f.deleted, QList<qint64>({2})); // the newest card comes first
    // The session stays, with the one row that was not deleted.
    EXPECT_EQ(screen->sessions().first().rows.size(), 1);
}

TEST(ReportCardScreen, AHomeTaskSessionIsReadOnlyButCanBeSelected) {
    Area f;
    // This row comes through homeRows, not local, and is marked as remote; its session_id is the
    // key the screen selects it by.
    f.home << json::parse(R"({"student_slug":"thandi","session_id":"remote:9","type":"lesson_done",
        "is_remote":true,"source":"remote_home_task","date_taken":"2025-03-02T10:00:00Z"})")
                  .value();
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    ASSERT_TRUE(test::waitUntil([&] { return ready(h) && screen->sessions().size() == 1; }));
    screen->setSegment(QStringLiteral("sessions"));
    ASSERT_TRUE(test::waitUntil([&] { return h.find<QWidget>("report-session-card"); }));
    EXPECT_EQ(h.find<QLabel>("report-session-source")->text(), QStringLiteral("Source: Home Task"));
    // The card's own controls are disabled, yet "select all" still picks the session up. The
    // refusal comes only after the deletion is confirmed, as a notice, and deleteResult is not
    // called.
    EXPECT_FALSE(h.find<QToolButton>("report-session-select")->isEnabled());
    EXPECT_FALSE(h.find<QToolButton>("report-session-menu")->isEnabled());
    ASSERT_TRUE(h.click("report-sessions-select-all"));
    ASSERT_TRUE(
        test::waitUntil([&] { return screen->selectedSessionKeys() == QStringList{"remote:9"}; }));
    // The click itself is repeated until it succeeds, because the delete button may not be there
    // right after the selection changes.
    ASSERT_TRUE(test::waitUntil([&] { return h.click("report-sessions-delete"); }));
    QPushButton* yes = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (yes = dialogButton(h, QStringLiteral("report-delete-sessions-confirm"))); }));
    yes->click();
    auto* notices = h.widget()->findChild<ui::SnackBarHost*>();
    ASSERT_TRUE(test::waitUntil([&] {
        return notices->currentText() ==
               u"Remote home-task results are read-only on the institution dashboard.";
    }));
    EXPECT_TRUE(f.deleted.isEmpty());
}

TEST(ReportCardScreen, AChipOpensItsDetailsAndTheyLeadToTheFilteredResults) {
    Area f;
    // Two types in one session give two chips. Id 1 makes the reading chip show 60 + 1, that is
    // "61 WPM".
    f.local << resultRow(1, "reading", "s1", 1) << resultRow(2, "comp", "s1", 2);
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    ASSERT_TRUE(test::waitUntil([&] { return ready(h) && !screen->sessions().isEmpty(); }));
    screen->setSegment(QStringLiteral("sessions"));
    QPushButton* reading = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // The chips share one object name, so the wanted one is told apart by its chipLabel
        // property.
        for (auto* b : h.widget()->findChildren<QPushButton*>("report-session-chip"))
            if (b->property("chipLabel").toString() == u"Reading")
                reading = b;
        return reading != nullptr;
    }));
    EXPECT_EQ(reading->property("chipValue"), QStringLiteral("61 WPM"));
    reading->click();
    QPushButton* open = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (open = dialogButton(h, QStringLiteral("report-sheet-open"))); }));
    EXPECT_EQ(h.widget()->window()->findChild<QLabel*>("report-sheet-title")->text(),
              QStringLiteral("Reading"));
    // No type filter has been set yet, and the sheet has no clear button.
    EXPECT_EQ(dialogButton(h, QStringLiteral("report-sheet-clear")), nullptr);
    open->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->segment() == u"All Results"; }));
    EXPECT_EQ(screen->typeFilter(), QStringLiteral("reading"));
    // Of the two results only the reading one passes the filter that the sheet has set.
    ASSERT_TRUE(test::waitUntil([&] { return countOf(h, "report-result-card") == 1; }));
}

TEST(ReportCardScreen, EachGuideSwitchesToItsViewFirst) {
    Area f;
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    const auto guides = screen->helpGuides();
    // Must stop the test on a wrong size, since at(3) below needs four entries.
    ASSERT_EQ(guides.size(), 4);
    EXPECT_EQ(guides.at(0).title, QStringLiteral("Evaluation Reports"));
    EXPECT_EQ(guides.at(3).title, QStringLiteral("Publish to Parent App"));
    // Running a guide changes the view by itself; the panel is looked for only once the new
    // segment is reported.
    guides.at(3).run();
    ASSERT_TRUE(test::waitUntil([&] { return screen->segment() == u"Shared Reports"; }));
    EXPECT_NE(screen->sharedReportsPanel(), nullptr);
    guides.at(0).run();
    ASSERT_TRUE(test::waitUntil([&] { return screen->segment() == u"Evaluation Reports"; }));
    EXPECT_NE(screen->evaluationsPanel(), nullptr);
}

TEST(ReportCardScreen, UpdateReportCardInfoSavesTheEntriesOnTheDeviceAndSendsThem) {
    Area f; // a staff bearer: the report area may be managed
    test::TempDatabase db;
    evaluation::test::PublishingFixture remote;
    // This store holds evaluations in the temporary database, unlike Area's member of the same
    // name, which holds preferences. The sync service below shares it, so a finished send can be
    // seen by loading the session from here.
    auto store = std::make_shared<evaluation::EvaluationLocalDb>(db.helper());
    auto saved = std::make_shared<evaluation::SavedEvaluationServices>();
    saved->evaluation = std::make_shared<evaluation::EvaluationProviders>(
        store, std::make_shared<evaluation::EvaluationSyncService>(store, remote.api(),
                                                                   test::applicationLinks().scope));
    // Has to happen before f.open(), which copies the pointer into the screen's services.
    f.evaluations = saved;
    // The graded speed of 80 is the starting point for Progress: typing 95 as Current gives 95 -
    // 80, shown as "+15" and stored as 15.
    const evaluation::EvaluationSession session =
        evaluation::EvaluationSession::initial(QStringLiteral("e-1"), QStringLiteral("thandi"), 4,
                                               evaluation::AppLanguage::en)
            .copyWith({.gradedReadingSpeed = 80.0});
    // Stored before the screen opens, so the dialog has an evaluation to offer as a row to pick.
    test::runTask(store->saveSession(session));
    f.local << resultRow(1, "reading", "s1", 1);

    auto* screen = f.open();
    test::WidgetHarness h(screen);
    ASSERT_TRUE(test::waitUntil([&] { return ready(h); }));
    ASSERT_TRUE(h.click("report-view-shared"));
    ASSERT_TRUE(test::waitUntil([&] { return h.click("report-info-button"); }));
    QPushButton* pick = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] { return (pick = dialogButton(h, QStringLiteral("report-info-pick-row"))); }));
    pick->click();

    // The existing form, with its charts, and Progress following Current as it is typed.
    QLineEdit* current = nullptr;
    // Waits for the field to be visible as well as present, since the later steps type into it.
    ASSERT_TRUE(test::waitUntil([&] {
        current = h.widget()->window()->findChild<QLineEdit*>(QStringLiteral("current-speed"));
        return current && current->isVisible();
    }));
    auto* form = h.widget()->window()->findChild<evaluation::ReportCardDetailsForm*>();
    ASSERT_NE(form, nullptr);
    EXPECT_NE(form->charts(), nullptr);
    QPushButton* save = dialogButton(h, QStringLiteral("report-card-details-save"));
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->text().endsWith(u"Save && Continue")); // shown as "Save & Continue"
    current->setText(QStringLiteral("95"));
    EXPECT_EQ(form->field(QStringLiteral("progress-speed"))->text(), QStringLiteral("+15"));
    form->comment()->setPlainText(QStringLiteral("Reads with growing confidence."));
    // Taken just before the save, so that only requests sent from here on count. The check at the
    // end asks for more, not for an exact number.
    const int sends = int(remote.service.http().requests().size());
    save->click();

    // The save goes on to name the reading report made from it.
    QLineEdit* title = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        title = h.widget()->window()->findChild<QLineEdit*>(QStringLiteral("report-create-title"));
        return title && title->isVisible();
    }));
    EXPECT_EQ(title->text(), QStringLiteral("Tessaly Reading Report"));
    // Cancelling the report title does not undo the save: the details are loaded from the store
    // afterwards and must be there.
    dialogButton(h, QStringLiteral("report-create-cancel"))->click();
    // value() throws if the session is missing, which fails the test here instead of at the checks
    // below.
    const evaluation::EvaluationSession stored = test::runTask(store->loadSession("e-1")).value();
    EXPECT_EQ(stored.infoCurrentReadingSpeed(), std::optional<int>(95));
    EXPECT_EQ(stored.infoProgressReadingSpeed(), std::optional<int>(15));
    EXPECT_EQ(stored.syncStatus(), QStringLiteral("synced"));
    EXPECT_GT(int(remote.service.http().requests().size()), sends);
}

TEST(ReportCardScreen, EachViewKeepsItsScrollPositionForTheRun) {
    Area f;
    // Sixty results make the list long enough to scroll past 500. The remainder turns minute 60
    // into 0 and keeps the date valid.
    for (int i = 1; i <= 60; ++i)
        f.local << resultRow(i, "reading", QStringLiteral("s%1").arg(i).toLatin1().constData(),
                             i % 60);
    // One services object serves both screens, as it would for two report cards opened in the same
    // run.
    const auto services = f.services();
    const auto barOf = [](const test::WidgetHarness& h) {
        return h.find<QScrollArea>("report-card-scroll")->verticalScrollBar();
    };
    {
        // The inner block destroys this screen before the second one is made, so the position
        // cannot come from a widget that is still alive.
        auto* screen = new ReportCardScreen(services, QStringLiteral("thandi"));
        test::WidgetHarness h(screen);
        ASSERT_TRUE(test::waitUntil([&] { return ready(h); }));
        screen->setSegment(QStringLiteral("results"));
        // A scroll bar limits its value to its maximum, so setting 500 before the results are laid
        // out would stop short.
        ASSERT_TRUE(test::waitUntil([&] { return barOf(h)->maximum() > 500; }));
        barOf(h)->setValue(500);
        screen->setSegment(QStringLiteral("dashboard"));
        // setSegment takes a view key while segment() answers with a title, so "dashboard" reads
        // back as "Both".
        ASSERT_TRUE(test::waitUntil([&] { return screen->segment() == u"Both"; }));
        EXPECT_TRUE(test::waitUntil([&] { return barOf(h)->value() == 0; }));
        // Returning to the results must restore 500, although the dashboard stood at 0 in between.
        screen->setSegment(QStringLiteral("results"));
        EXPECT_TRUE(test::waitUntil([&] { return barOf(h)->value() == 500; }));
    }
    // A later report card of the same learner starts each view where it was left.
    auto* again = new ReportCardScreen(services, QStringLiteral("thandi"));
    test::WidgetHarness h(again);
    ASSERT_TRUE(test::waitUntil([&] { return ready(h); }));
    again->setSegment(QStringLiteral("results"));
    EXPECT_TRUE(test::waitUntil([&] { return barOf(h)->value() == 500; }));
}

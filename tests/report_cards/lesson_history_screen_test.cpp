/*
 * Drives the lesson history screen with rows held in memory and a printer that only records its
 * jobs, and checks texts, filters, button states and notices. History feeds its fields through the
 * providers to the screen, which turns the rows into session cards and, on print, into PDF bytes
 * that end up in FakePrinter. Gates hold the online read, the name lookup or a print job, so a
 * state between two steps can be examined at leisure. Most tests set the fields, open the screen,
 * and wait for its data note before acting. The last ones cover printing to a file, the history
 * button and the screen's registration.
 */
#include "app/core/async.h"
#include "app/core/preferences.h"
#include "app/features/report_cards/lesson_history/lesson_history_pdf.h"
#include "app/main/app_screens.h"
#include "app/screens/report_cards/lesson_history_copy.h"
#include "app/screens/report_cards/lesson_history_screen.h"
#include "app/services/scope_changes.h"
#include "app/ui/screen_registry.h"
#include "app/widgets/pdf_printing.h"
#include "tests/report_cards/report_card_test_server.h"
#include "tests/report_cards/report_pdf_tools.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/widget_harness.h"
#include "tests/support/zone_scope.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;

namespace {

const QString kHistoryScope = QStringLiteral(R"(["u-1","t-1","c-1"])");

// A null context or an empty completion time leaves its key out, which stands for "not recorded".
// date_taken is still set, to an empty string for an undated lesson, so such a session has no
// usable date at all.
QVariantMap lessonRow(const char* session, const char* context, const QString& completedAt,
                      const char* story) {
    QVariantMap row{{"type", "lesson_done"},
                    {"session_id", session},
                    {"story", story},
                    {"score", 80},
                    {"date_taken", completedAt}};
    if (context)
        row.insert("lesson_context", context);
    if (!completedAt.isEmpty())
        row.insert("lesson_completed_at", completedAt);
    return row;
}

// Prints nothing: records each job and finishes when told.
struct FakePrinter {
    // Counted when the job starts, so a test can see that it was handed over while it is still
    // held at the gate.
    int jobs = 0;
    QString jobName;
    QByteArray pdf;
    bool fail = false;
    // Null lets a job run straight through; a closed gate holds it until the test opens it.
    std::shared_ptr<async::Gate> release;

    // The returned function writes into this object, which must therefore outlive the screen that
    // keeps it. The bytes come by value, so the job has its own copy while it waits.
    LessonHistoryPrinter printer() {
        return [this](QByteArray bytes, QString name, QPointer<QWidget>,
                      std::function<bool()> current) -> QCoro::Task<void> {
            ++jobs;
            jobName = name;
            pdf = bytes;
            if (release) {
                auto wait = release->wait();
                co_await std::move(wait);
            }
            // Asked after the wait, so an account change during the hold is noticed when the job
            // resumes. It comes before the planned failure, so a stale job ends with the account
            // message even if fail is set.
            if (!current())
                throw TessalyException(QStringLiteral("Account changed. Reopen lesson history."));
            if (fail)
                throw TessalyException(QStringLiteral("printer jammed"));
        };
    }
};

// The provider lambdas read the fields when they are called, so a test may set rows, failures and
// gates after construction but before open(). As store is handed over as a raw pointer, it stands
// above providers.
struct History : test::ReportCardFixture {
    std::shared_ptr<Preferences> store = makeMemoryPreferences();
    db::SqlRows local;
    // Looked at only after cloudGate lets the read go on, so a test can show the refreshing state
    // first and the failed one after it.
    bool cloudFails = false;
    std::shared_ptr<async::Gate> cloudGate;
    std::optional<QString> storedName;
    bool nameFails = false;
    std::shared_ptr<async::Gate> nameGate;
    // The folder the document takes its fonts from. services() copies it, so a test that wants
    // another folder sets it before open().
    QString bundle = test::bundleFolder();
    FakePrinter printer;

    std::shared_ptr<ReportCardProviders> providers = std::make_shared<ReportCardProviders>([this] {
        ReportCardProviderDeps d;
        d.repository = repo;
        d.preferences = store.get();
        d.resolveSyncScope = []() -> QCoro::Task<std::optional<QString>> {
            co_return kHistoryScope;
        };
        d.results.localRows = [this](QString) -> QCoro::Task<db::SqlRows> {
            db::SqlRows rows = local;
            co_return rows;
        };
        // Succeeds with no rows unless told to fail; the sessions shown come from local.
        d.results.cloudRows = [this](QString) -> QCoro::Task<db::SqlRows> {
            if (cloudGate) {
                auto wait = cloudGate->wait();
                co_await std::move(wait);
            }
            if (cloudFails)
                throw TessalyException(QStringLiteral("offline"));
            co_return db::SqlRows{};
        };
        d.results.homeRows = [](QString) -> QCoro::Task<QList<Json>> { co_return QList<Json>{}; };
        d.limits = SectionLimits{std::chrono::milliseconds(2000), std::chrono::milliseconds(2000)};
        return d;
    }());

    std::shared_ptr<const LessonHistoryServices> services() {
        auto s = std::make_shared<LessonHistoryServices>();
        s->providers = providers;
        // The lookup used when the screen is opened without a name. A closed nameGate delays it,
        // nameFails makes it throw, and otherwise storedName is returned untrimmed.
        s->learnerName = [this](QString) -> QCoro::Task<std::optional<QString>> {
            if (nameGate) {
                auto wait = nameGate->wait();
                co_await std::move(wait);
            }
            if (nameFails)
                throw TessalyException(QStringLiteral("database closed"));
            std::optional<QString> name = storedName;
            co_return name;
        };
        s->documents.bundleFolder = bundle;
        return s;
    }

    // Passing no name makes the screen look it up through the services. An empty language leaves
    // the texts in English. The caller has to take ownership of the screen.
    LessonHistoryScreen* open(std::optional<QString> name = QStringLiteral("Thandi Dlamini"),
                              const QString& language = {}) {
        return new LessonHistoryScreen(services(), QStringLiteral("thandi-dlamini"), name,
                                       printer.printer(), language);
    }
};

// A missing label reads as empty text, so waiting for a text also waits for its label; an expected
// empty text cannot tell the two apart.
QString textOf(const test::WidgetHarness& h, const char* name) {
    auto* label = h.find<QLabel>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

QPushButton* button(const test::WidgetHarness& h, const char* name) {
    return h.find<QPushButton>(QString::fromLatin1(name));
}

// True for the English note of a finished load without failures. Tests with a failing source or in
// Afrikaans have to wait for another text.
bool loaded(const test::WidgetHarness& h) {
    return textOf(h, "lesson-history-note") == u"Available recorded results";
}

} // namespace

TEST(LessonHistoryScreen, WithoutResultsItSaysSoAndCannotPrint) {
    History f;
    test::WidgetHarness h(f.open());
    ASSERT_TRUE(test::waitUntil([&] { return loaded(h); }));
    EXPECT_EQ(textOf(h, "lesson-history-title"), QStringLiteral("Lesson history & results"));
    EXPECT_EQ(textOf(h, "lesson-history-name"), QStringLiteral("Thandi Dlamini"));
    EXPECT_EQ(textOf(h, "lesson-history-learner"), QStringLiteral("Learner: thandi-dlamini"));
    EXPECT_EQ(textOf(h, "lesson-history-count"), QString::fromUtf8("0 sessions · All contexts"));
    EXPECT_EQ(textOf(h, "lesson-history-empty"),
              QStringLiteral("No recorded lesson sessions match these filters."));
    // Guards the dereferences that follow; with no session to print, the button is there but
    // disabled.
    ASSERT_NE(button(h, "lesson-history-print"), nullptr);
    EXPECT_FALSE(button(h, "lesson-history-print")->isEnabled());
    EXPECT_EQ(button(h, "lesson-history-print")->text(),
              QString::fromUtf8("🖨  Print / save PDF"));
}

// Holding the online read keeps the "Refreshing" state in place for as long as the checks need it.
// Once let go, the read throws, and the note has to change and the loading sign to leave.
TEST(LessonHistoryScreen, TheDataNoteFollowsTheLoad) {
    History f;
    f.cloudGate = std::make_shared<async::Gate>();
    f.cloudFails = true;
    test::WidgetHarness h(f.open());
    ASSERT_TRUE(test::waitUntil([&] { return h.find<QLabel>("lesson-history-note"); }));
    EXPECT_EQ(textOf(h, "lesson-history-note"),
              QStringLiteral("Refreshing online results; saved records shown."));
    EXPECT_NE(h.find<QWidget>("lesson-history-loading"), nullptr);
    f.cloudGate->open();
    ASSERT_TRUE(test::waitUntil([&] {
        return textOf(h, "lesson-history-note").startsWith(u"Some sources could not be loaded.");
    }));
    EXPECT_EQ(h.find<QWidget>("lesson-history-loading"), nullptr);
}

TEST(LessonHistoryScreen, ContextAndDateFilters) {
    const test::ZoneScope zone("Africa/Johannesburg");
    History f;
    // The expected order is by completion, newest first, with the undated session last; it differs
    // from the order given here.
    f.local = {lessonRow("home", "home", "2025-03-10T09:00:00+02:00", "Huis"),
               lessonRow("class-late", "class", "2025-03-31T23:59:00+02:00", "Laat"),
               lessonRow("class-april", "class", "2025-04-01T00:00:00+02:00", "April"),
               lessonRow("none", nullptr, "2025-03-12T09:00:00+02:00", "Niks"),
               lessonRow("undated", "class", QString(), "Sonder datum")};
    // The lesson row of this session says home and this activity says class. The session therefore
    // counts as conflicting and matches neither of the two plain contexts.
    f.local.append(QVariantMap{{"type", "reading"},
                               {"session_id", "home"},
                               {"lesson_context", "class"},
                               {"date_taken", "2025-03-10T08:50:00+02:00"}});
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    ASSERT_TRUE(test::waitUntil([&] { return loaded(h); }));
    // Reads the titles of the cards from top to bottom; called again after each filter change, as
    // the cards shown differ.
    const auto titles = [&] {
        QStringList out;
        for (auto* l : h.widget()->findChildren<QLabel*>("lesson-history-card-title"))
            out << l->text();
        return out;
    };
    EXPECT_EQ(titles(), (QStringList{"April", "Laat", "Niks", "Huis", "Sonder datum"}));

    auto* context = h.find<QComboBox>("lesson-history-context");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->count(), 5);
    context->setCurrentIndex(2);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the test emits it itself.
    emit context->activated(2);
    ASSERT_TRUE(test::waitUntil([&] { return screen->contextFilter() == u"In class"; }));
    // Home, not recorded and conflicting sessions leave; the undated class one stays.
    EXPECT_EQ(titles(), (QStringList{"April", "Laat", "Sonder datum"}));
    EXPECT_EQ(textOf(h, "lesson-history-count"),
              QString::fromUtf8("3 sessions · In class contexts"));
    screen->setContextFilter(QStringLiteral("Conflicting records"));
    EXPECT_EQ(titles(), (QStringList{"Huis"}));

    screen->setContextFilter(QStringLiteral("All"));
    // Both ends are inclusive, as days in local time. Midnight of 1 April at +02:00 is 22:00 on 31
    // March in UTC, so comparing days in UTC would wrongly let that session in.
    screen->setDateRange(LessonDateRange{QDate(2025, 3, 1), QDate(2025, 3, 31)});
    // 31 March at 23:59 is in; 1 April at midnight and the undated session are out.
    EXPECT_EQ(titles(), (QStringList{"Laat", "Niks", "Huis"}));
    EXPECT_EQ(screen->filterLabel(), QString::fromUtf8("All contexts · 2025-03-01 to 2025-03-31"));
    ASSERT_NE(button(h, "lesson-history-dates"), nullptr);
    EXPECT_EQ(button(h, "lesson-history-dates")->text(),
              QString::fromUtf8("📅  1/3/2025 – 31/3/2025"));
    // This button exists only while a range is set, as the last check of the test confirms.
    ASSERT_TRUE(h.click("lesson-history-clear-dates"));
    ASSERT_TRUE(test::waitUntil([&] { return !screen->dateRange(); }));
    EXPECT_EQ(titles().size(), 5);
    EXPECT_EQ(button(h, "lesson-history-dates")->text(), QString::fromUtf8("📅  Date range"));
    EXPECT_EQ(h.find<QPushButton>("lesson-history-clear-dates"), nullptr);
}

TEST(LessonHistoryScreen, TwoQuickPressesPrintOnceAndEveryButtonWaits) {
    History f;
    f.local = {lessonRow("a", "class", "2025-03-10T09:00:00Z", "Een"),
               lessonRow("b", "home", "2025-03-11T09:00:00Z", "Twee")};
    // Keeps the first job unfinished, so the second press and the direct call below arrive while
    // the screen is busy.
    f.printer.release = std::make_shared<async::Gate>();
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    ASSERT_TRUE(test::waitUntil([&] { return loaded(h); }));
    // Open the first card, so its own print button is there.
    auto* header = h.widget()->findChildren<QWidget*>("lesson-history-card-header").first();
    // The card header reacts to a mouse release, not to a button's click, so the event is sent to
    // it directly. The held-buttons argument is empty because on release nothing is down any more.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header, &release);
    ASSERT_NE(h.find<QPushButton>("lesson-history-print-one"), nullptr);

    ASSERT_TRUE(h.click("lesson-history-print"));
    // A disabled button ignores click(), so this press tests the button, while printSession()
    // further down goes past it and tests the screen's own guard.
    button(h, "lesson-history-print")->click();
    EXPECT_TRUE(screen->printing());
    EXPECT_EQ(button(h, "lesson-history-print")->text(), QString::fromUtf8("Preparing…"));
    EXPECT_FALSE(button(h, "lesson-history-print")->isEnabled());
    EXPECT_FALSE(h.find<QPushButton>("lesson-history-print-one")->isEnabled());
    screen->printSession(QStringLiteral("a"));
    // The job is counted only after the document has been built. The short pump that follows gives
    // a second job, had one been started, time to be counted too.
    ASSERT_TRUE(test::waitUntil([&] { return f.printer.jobs > 0; }));
    test::pump(50);
    EXPECT_EQ(f.printer.jobs, 1);
    EXPECT_EQ(f.printer.jobName, QStringLiteral("Corvanta lesson history"));
    f.printer.release->open();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->printing(); }));
    EXPECT_TRUE(button(h, "lesson-history-print")->isEnabled());
    EXPECT_TRUE(h.find<QPushButton>("lesson-history-print-one")->isEnabled());

    const test::PdfOnDisk all(f.printer.pdf);
    const QString text = all.flatText();
    EXPECT_TRUE(text.contains("All contexts | 2 sessions"));
    EXPECT_TRUE(text.contains("Available recorded results"));
    EXPECT_TRUE(text.contains("Thandi Dlamini"));

    // One session alone.
    f.printer.release.reset();
    // The opened card is the first and therefore the newest, the session of 11 March, so its title
    // must be the only one in the new document. With the gate gone the job ends without help.
    h.find<QPushButton>("lesson-history-print-one")->click();
    ASSERT_TRUE(test::waitUntil([&] { return f.printer.jobs == 2 && !screen->printing(); }));
    const QString one = test::PdfOnDisk(f.printer.pdf).flatText();
    EXPECT_TRUE(one.contains("| 1 sessions"));
    EXPECT_TRUE(one.contains("Twee"));
    EXPECT_FALSE(one.contains("Een"));
}

TEST(LessonHistoryScreen, AFailedPrintOrFontSaysSoAndLetsThemTryAgain) {
    History f;
    f.local = {lessonRow("a", "class", "2025-03-10T09:00:00Z", "Een")};
    f.printer.fail = true;
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    ASSERT_TRUE(test::waitUntil([&] { return loaded(h); }));
    screen->printAll();
    // Waits for the job count as well, which shows that the document was made and that the failure
    // came from the printer.
    ASSERT_TRUE(test::waitUntil([&] { return !screen->printing() && f.printer.jobs == 1; }));
    const auto notice = [&] {
        auto* l = h.find<QLabel>("snack-bar-text");
        return l ? l->text() : QString();
    };
    EXPECT_EQ(notice(), QStringLiteral("Could not prepare the report. Please try again."));
    EXPECT_TRUE(button(h, "lesson-history-print")->isEnabled());

    // Without its fonts the document is never made.
    QTemporaryDir empty;
    History g;
    // Same rows as before, so the font folder is what differs and explains the failure.
    g.local = f.local;
    g.bundle = empty.path();
    auto* second = g.open();
    test::WidgetHarness h2(second);
    ASSERT_TRUE(test::waitUntil([&] { return loaded(h2); }));
    second->printAll();
    ASSERT_TRUE(test::waitUntil([&] { return !second->printing(); }));
    // Gives a stray job time to appear before the count is compared with zero.
    test::pump(20);
    EXPECT_EQ(g.printer.jobs, 0);
    auto* l = h2.find<QLabel>("snack-bar-text");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->text(), QStringLiteral("Could not prepare the report. Please try again."));
}

TEST(LessonHistoryScreen, AScopeChangeShowsItsNoticeAndDropsThePrintJob) {
    History f;
    f.local = {lessonRow("a", "class", "2025-03-10T09:00:00Z", "Een")};
    auto* screen = f.open();
    test::WidgetHarness h(screen);
    ASSERT_TRUE(test::waitUntil([&] { return loaded(h); }));
    screen->printAll();
    // printing() is already true when printAll() returns, although the document has not been made;
    // this gap is where the account change is placed.
    EXPECT_TRUE(screen->printing());
    // The account changes before the document is drawn.
    SessionScopeChanges::sessionChanged(true);
    // The job must end by itself and release the printing state, without having reached the
    // printer.
    ASSERT_TRUE(test::waitUntil([&] { return !screen->printing(); }));
    test::pump(20);
    EXPECT_EQ(f.printer.jobs, 0);
    EXPECT_EQ(textOf(h, "lesson-history-title"), QStringLiteral("Lesson history"));
    EXPECT_EQ(textOf(h, "lesson-history-scope-notice"),
              QString::fromUtf8("Account or centre changed. Reopen this learner’s history."));
    EXPECT_EQ(h.find<QWidget>("lesson-history-refresh"), nullptr);
    // An outdated job stays silent; the failure text of the previous test must not appear next to
    // the scope notice.
    EXPECT_EQ(h.find<QLabel>("snack-bar-text")->text(), QString());
    EXPECT_FALSE(screen->scopeValid());
    // Later emissions show nothing of the former account.
    f.providers->invalidateReportCardResults(QStringLiteral("thandi-dlamini"));
    // Time for the emission to reach the screen, so that no card below means it was ignored and
    // not merely late.
    test::pump(50);
    EXPECT_EQ(h.find<QWidget>("lesson-history-card-title"), nullptr);

    // A job whose dialog asks for the pages after the change fails quietly.
    History g;
    g.local = f.local;
    // This time the document is finished and the job waits inside the printer, which is the other
    // side of the account change.
    g.printer.release = std::make_shared<async::Gate>();
    auto* other = g.open();
    test::WidgetHarness h2(other);
    ASSERT_TRUE(test::waitUntil([&] { return loaded(h2); }));
    other->printAll();
    ASSERT_TRUE(test::waitUntil([&] { return g.printer.jobs == 1; }));
    SessionScopeChanges::sessionChanged(true);
    // On resuming, the fake finds the job no longer current and throws; the screen must swallow
    // that error without a notice.
    g.printer.release->open();
    ASSERT_TRUE(test::waitUntil([&] { return !other->printing(); }));
    EXPECT_EQ(h2.find<QLabel>("snack-bar-text")->text(), QString());
}

// A stored name is trimmed before use: two leading blanks and one trailing are dropped. A blank
// name, a missing row and a failed read all leave "Learner" in place.
TEST(LessonHistoryScreen, WithoutANameItShowsLearnerUntilTheRowIsRead) {
    struct Case {
        const char* what;
        std::optional<QString> stored;
        bool fails;
        const char* shown;
    };
    for (const Case& c :
         {Case{"found", QStringLiteral("  Thandi Dlamini "), false, "Thandi Dlamini"},
          Case{"blank name", QStringLiteral("  "), false, "Learner"},
          Case{"missing", std::nullopt, false, "Learner"},
          Case{"failing", std::nullopt, true, "Learner"}}) {
        History f;
        f.storedName = c.stored;
        f.nameFails = c.fails;
        // Holds the name back while the results load, which proves that a slow lookup does not
        // delay the sessions.
        f.nameGate = std::make_shared<async::Gate>();
        auto* screen = f.open(std::nullopt);
        test::WidgetHarness h(screen);
        ASSERT_TRUE(test::waitUntil([&] { return loaded(h); })) << c.what;
        EXPECT_EQ(textOf(h, "lesson-history-name"), QStringLiteral("Learner")) << c.what;
        f.nameGate->open();
        // A fixed pump and not a wait for a text: in three of the four cases nothing is expected
        // to change.
        test::pump(50);
        EXPECT_EQ(textOf(h, "lesson-history-name"), QString::fromUtf8(c.shown)) << c.what;
        EXPECT_EQ(screen->learnerName(), QString::fromUtf8(c.shown)) << c.what;
    }
}

TEST(LessonHistoryScreen, AfrikaansScreenTexts) {
    History f;
    test::WidgetHarness h(f.open(std::nullopt, QStringLiteral("af")));
    // Waits for the Afrikaans note, as loaded() compares with the English one.
    ASSERT_TRUE(test::waitUntil(
        [&] { return textOf(h, "lesson-history-note") == u"Beskikbare aangetekende uitslae"; }));
    EXPECT_EQ(textOf(h, "lesson-history-title"), QStringLiteral("Lesgeskiedenis en uitslae"));
    EXPECT_EQ(textOf(h, "lesson-history-name"), QStringLiteral("Leerder"));
    EXPECT_EQ(textOf(h, "lesson-history-count"), QString::fromUtf8("0 sessies · Alle kontekste"));
}

// The sessions' own lines in Afrikaans: known values and pieces change, recorded content stays.
TEST(LessonHistoryScreen, AfrikaansSessionLines) {
    struct Case {
        const char* english;
        const char* shown;
    };
    // Whole phrases are looked up, and composed lines change piece by piece: "Mar" becomes "Mrt"
    // while the day, the time and the "3 / 5" stay. Story titles and other recorded words pass
    // through unchanged.
    const Case cases[] = {
        {"At home", "By die huis"},
        {"Partially completed", "Gedeeltelik voltooi"},
        {"Lesson session", "Lessessie"},
        {"Sight words (K.I.T.O.s)", "Sigwoorde (K.I.T.O.s)"},
        {"Session: Date/time not recorded", "Sessie: Datum/tyd nie aangeteken nie"},
        {"24 Mar 2026 · 15:12 (zone not recorded)",
         "24 Mrt 2026 · 15:12 (sone nie aangeteken nie)"},
        {"3 / 5 correct", "3 / 5 korrek"},
        {"GARDEN", "GARDEN"},
        {"Marvellous Mayday", "Marvellous Mayday"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lessonHistoryShown(QString::fromUtf8(c.english), true),
                  QString::fromUtf8(c.shown))
            << c.english;
        // With Afrikaans off, each line must come back exactly as it went in.
        EXPECT_EQ(lessonHistoryShown(QString::fromUtf8(c.english), false),
                  QString::fromUtf8(c.english));
    }

    const test::ZoneScope zone("UTC");
    History f;
    // The empty story leaves the card without a recorded title, so it falls back to the general
    // "Lesson session", shown here in Afrikaans.
    f.local = {lessonRow("s-1", "home", "2025-03-10T09:00:00Z", "")};
    // Spelling is done and has a score; comprehension is only named as not completed. Together
    // they make the two activity entries of the subtitle, and the partial status overrides the
    // impression given by the finished lesson row.
    QVariantMap partial{{"type", "spelling"},
                        {"session_id", "s-1"},
                        {"score", 64},
                        {"lesson_status", "partial"},
                        {"lesson_sections_json", R"([{"key":"spelling","completed":true},)"
                                                 R"({"key":"comprehension","completed":false}])"},
                        {"date_taken", "2025-03-10T08:50:00Z"}};
    f.local.append(partial);
    test::WidgetHarness h(f.open(std::nullopt, QStringLiteral("af")));
    ASSERT_TRUE(test::waitUntil(
        [&] { return !h.widget()->findChildren<QLabel*>("lesson-history-card-title").isEmpty(); }));
    EXPECT_EQ(textOf(h, "lesson-history-card-title"), QStringLiteral("Lessessie"));
    EXPECT_EQ(textOf(h, "lesson-history-card-subtitle"),
              QString::fromUtf8("By die huis · Gedeeltelik voltooi\n10 Mrt 2025 · 09:00 UTC\n"
                                "2 aangetekende aktiwiteitinskrywings"));
    auto* header = h.widget()->findChild<QWidget*>("lesson-history-card-header");
    ASSERT_NE(header, nullptr);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(header, &release);
    QStringList results;
    for (auto* l : h.widget()->findChildren<QLabel*>("lesson-history-activity-result"))
        results << l->text();
    // The recorded activity comes first, then the section that was not done, whose result is a
    // phrase in place of a number.
    EXPECT_EQ(results, (QStringList{"64%", "Nie voltooi nie"}));
}

TEST(LessonHistoryScreen, PrintsEveryPageOnAPrinterThatWritesAFile) {
    QList<LessonHistorySession> sessions;
    QList<QVariantMap> rows;
    // One session a day from 1 to 12 March; together they fill at least two pages, so a printer
    // that stopped after the first would be noticed.
    for (int i = 0; i < 12; ++i)
        rows.append(lessonRow(QByteArray::number(i).constData(), "class",
                              QStringLiteral("2025-03-%1T09:00:00Z").arg(i + 1, 2, 10, QChar('0')),
                              "Storie"));
    const QByteArray pdf = buildLessonHistoryPdfNow(
        QStringLiteral("Available recorded results"), QStringLiteral("All contexts"),
        buildLessonHistory(rows, QStringLiteral("x")), QStringLiteral("x"), QStringLiteral("X"),
        {test::bundleFolder(), {}});
    const int pages = test::PdfOnDisk(pdf).pages();
    ASSERT_GE(pages, 2);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // Output to a PDF file needs no installed printer, and the result can be counted like any
    // other document.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    ASSERT_TRUE(widgets::printPdfPages(printer, pdf));
    const QString info = test::PdfOnDisk::run("pdfinfo", {dir.filePath("printed.pdf")});
    // The white space after the number makes the match exact: 2 pages must not be found in "20".
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\s").arg(pages))))
        << info.toStdString();
    // Bytes that cannot be read as a PDF have to give false, the only sign of failure the caller
    // gets here.
    EXPECT_FALSE(widgets::printPdfPages(printer, QByteArray("not a pdf")));
}

// A disabled action must not run its handler even when clicked from code. The counter is shared by
// both buttons, so the final 1 comes from the enabled one alone.
TEST(LessonHistoryAction, OpensTheHistoryOrRunsItsHandler) {
    int pressed = 0;
    LessonHistoryAction off(QStringLiteral("a"), std::nullopt, false, [&] { ++pressed; });
    EXPECT_FALSE(off.isEnabled());
    off.click();
    EXPECT_EQ(pressed, 0);
    LessonHistoryAction on(QStringLiteral("a"), QStringLiteral("A"), true, [&] { ++pressed; });
    // Its "&" is shown, not taken for a shortcut (the button would underline "results").
    EXPECT_EQ(on.text(), QString::fromUtf8("🕘  Lesson history && results"));
    on.click();
    EXPECT_EQ(pressed, 1);
}

TEST(LessonHistoryScreen, IsRegisteredWithTheDashboardsOptions) {
    const ui::ScreenRegistry screens = app::appScreens();
    EXPECT_TRUE(screens.pushedOnlyNames().contains(QStringLiteral("LessonHistoryScreen")));
    EXPECT_FALSE(app::notBuiltPushedScreens().contains(QStringLiteral("LessonHistoryScreen")));

    History f;
    ui::ScreenServices services;
    // The context takes a plain pointer to these services, so they have to outlive the building of
    // the screen.
    services.put(kLessonHistoryServices, f.services());
    ui::ScreenContext context;
    context.services = &services;
    // Builds the screen by name from plain options, the way a dashboard asks for it. The cast
    // below then proves that the registry gave the real screen, not some other widget.
    QWidget* built =
        app::buildScreen(screens, context, QStringLiteral("LessonHistoryScreen"),
                         {{"studentSlug", "thandi-dlamini"}, {"studentName", "Thandi Dlamini"}});
    auto* screen = qobject_cast<LessonHistoryScreen*>(built);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->studentSlug(), QStringLiteral("thandi-dlamini"));
    EXPECT_EQ(screen->learnerName(), QStringLiteral("Thandi Dlamini"));
    // No harness owns this screen, so the test deletes it while the fixture it refers to still
    // exists.
    delete built;
}

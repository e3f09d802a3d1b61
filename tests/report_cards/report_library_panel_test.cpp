/*
 * Drives a centre's report card list as its user would and checks the rows, notices, saved files
 * and server records that result. A test builds a fixture, adds records to a test server and opens
 * the panel, which loads them; later steps call the panel's methods or press its widgets. Loads
 * and operations end on the event loop, so the fixture counts both and waits for a count to rise
 * above the value it had before the step. Deleting, printing and opening pages go through hooks
 * that note what they were asked and give a prepared answer. Records must be on the server before
 * the panel opens, or a reload is needed to see them.
 */
#include "app/core/preferences.h"
#include "app/db_helper/db_helper.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/features/report_cards/report_card_sections.h"
#include "app/screens/report_cards/institution_report_cards_panel.h"
#include "app/ui/language_scope.h"
#include "app/ui/theme.h"
#include "app/widgets/institution_student_action_pill.h"
#include "app/widgets/player_portrait.h"
#include "plugins/share.h"
#include "tests/components/components_fixture.h"
#include "tests/report_cards/report_card_test_server.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/temp_database.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;

namespace {

// The learner insert below repeats this id as a literal franchise_id, so change both together to
// keep the learners in this centre.
const QString kCentre = QStringLiteral("centre-1");

// The report card server, a real SQLite file for the learners, memory preferences for the
// saved lists, and a file service over a temporary folder whose share window never exists.
struct LibraryFixture : test::ReportCardFixture {
    std::shared_ptr<Preferences> prefs = makeMemoryPreferences();
    // Read anew on each request for the scope, so a test can clear it after the fixture is built.
    // Without a scope no PDF is cached.
    std::optional<QString> syncScope = QStringLiteral("sync-1");
    test::Components components;
    // A reference into components, which therefore has to be declared, and so built, before it.
    test::TempDatabase& db = components.tmp;
    QTemporaryDir folder;
    std::shared_ptr<ReportCardProviders> providers;
    std::shared_ptr<ReportCardFileService> files;
    QStringList printJobs;
    // What the print hook answers from now on; a test may change it between two prints.
    widgets::PdfPrintAnswer printAnswer = widgets::PdfPrintAnswer::Printed;
    bool confirmYes = true;
    QStringList confirmations;
    // Pages the panel asked to open. They are kept here unshown and belong to the fixture, which
    // deletes them at its end.
    QList<QWidget*> pages;
    std::unique_ptr<InstitutionReportCardsPanel> panel;
    // Both counters only go up. A waiting step compares them with an earlier reading, so neither
    // needs to be set back between steps.
    int loads = 0;
    int finishedOps = 0;

    LibraryFixture() {
        ReportCardProviderDeps d;
        d.repository = repo;
        d.preferences = prefs.get();
        d.resolveSyncScope = [this]() -> QCoro::Task<std::optional<QString>> {
            std::optional<QString> now = syncScope;
            co_return now;
        };
        // Local, cloud and home results all come back empty, so the report cards on the server are
        // what the tests work with.
        d.results.localRows = [](QString) -> QCoro::Task<db::SqlRows> { co_return {}; };
        d.results.cloudRows = [](QString) -> QCoro::Task<db::SqlRows> { co_return {}; };
        d.results.homeRows = [](QString) -> QCoro::Task<QList<Json>> { co_return {}; };
        providers = std::make_shared<ReportCardProviders>(std::move(d));
        ReportCardFileService::Dependencies f;
        // The path is copied into the lambdas, and both folders lie inside the temporary one,
        // where savedFiles looks and from where nothing reaches the user's own folders.
        f.downloadsFolder = [p = folder.path()]() -> QString {
            return p + QStringLiteral("/Downloads");
        };
        f.documentsFolder = [p = folder.path()]() -> QString {
            return p + QStringLiteral("/Documents");
        };
        // Reports success without starting a program, so a test run opens no window of another
        // application.
        f.openWithDesktop = [](const QString&) { return true; };
        f.reveal = [](QString) -> QCoro::Task<void> { co_return; };
        f.share = std::make_shared<plugins::UnavailableSharePlugin>();
        files = std::make_shared<ReportCardFileService>(std::move(f));
    }
    ~LibraryFixture() {
        // The panel goes before the pages it opened and while the database, server and files it
        // was given still exist. Members are destroyed after this body, so leaving it to them
        // would delete the pages first.
        panel.reset();
        qDeleteAll(pages);
    }

    // Puts a learner in the local database and not on the server. Reports find their learner
    // through the slug or the student number, so a test that adds none sees the names the records
    // carry.
    void learner(const QString& slug, const QString& number, const QString& name,
                 const QString& avatar = {}) {
        db.exec(
            QStringLiteral("INSERT INTO students (slug, studentNumber, name, avatar, school_grade, "
                           "learning_language, franchise_id, status) "
                           "VALUES (?, ?, ?, ?, 'Grade 3', 'English', 'centre-1', 'active')"),
            {slug, number, name, avatar});
    }

    // Fills in a name and a type where the key is missing. A key that is present but blank stays
    // blank, which is how a test gets a record without a usable name. Without a file the record is
    // listed but has no PDF to download. Returns the id the server gave the record.
    std::string add(const std::string& learner, Json record, bool withFile = true) {
        if (!record.contains("studentName"))
            record["studentName"] = learner;
        if (!record.contains("reportType"))
            record["reportType"] = "reading-report";
        return cards.add(learner, std::move(record),
                         withFile ? std::optional<QByteArray>(reportcards::ReportCardServer::pdf(
                                        QString::fromStdString(learner)))
                                  : std::nullopt);
    }

    // Learner look-ups read the real database, while the dialogs and the page opening are hooks.
    // The hooks hold a pointer to this fixture, so a panel built from these dependencies must be
    // gone before the fixture is.
    ReportLibraryDeps deps() {
        ReportLibraryDeps d;
        d.repository = repo;
        d.providers = providers;
        d.files = files;
        db::DBHelper* helper = &db.helper();
        // The slug comes in by value because the coroutine keeps its own copy of such a parameter
        // across the co_await; a reference could outlive the caller's string. No row gives an
        // empty optional, not an empty map.
        d.studentBySlug = [helper](QString slug) -> QCoro::Task<std::optional<QVariantMap>> {
            auto read = helper->getStudentBySlug(slug);
            const db::SqlRows rows = co_await std::move(read);
            std::optional<QVariantMap> row;
            if (!rows.isEmpty())
                row = rows.first();
            co_return row;
        };
        d.studentByNumber = [helper](QString key) { return helper->getStudentByNumber(key); };
        d.confirmDelete = [this](QString title, QString body,
                                 QPointer<QWidget>) -> QCoro::Task<bool> {
            // Title and body are joined into one string so that a test compares the whole question
            // at once.
            confirmations << title + QStringLiteral(" | ") + body;
            co_return confirmYes;
        };
        d.print = [this](QByteArray pdf, QString job,
                         QPointer<QWidget>) -> QCoro::Task<widgets::PdfPrintAnswer> {
            // Checked for each print, whichever test asked for it: the hook must get PDF bytes,
            // from the network or the cache alike.
            EXPECT_TRUE(pdf.startsWith("%PDF"));
            printJobs << job;
            co_return printAnswer;
        };
        d.openPage = [this](QWidget*, QWidget* page) { pages << page; };
        d.learnerComponents = components.services();
        d.downloadLimitMs = 2000;
        return d;
    }

    // Builds the panel and waits for its first load. Calling it again replaces the panel, and
    // references to the former one are then invalid. The counters are connected before the event
    // loop runs again, so a load that ends there is not missed.
    InstitutionReportCardsPanel& open(const QString& centre = kCentre) {
        panel = std::make_unique<InstitutionReportCardsPanel>(deps(), centre);
        QObject::connect(panel.get(), &InstitutionReportCardsPanel::loadEnded, [this] { ++loads; });
        QObject::connect(panel.get(), &InstitutionReportCardsPanel::operationFinished,
                         [this] { ++finishedOps; });
        panel->resize(1100, 900);
        // A blank centre starts no request, so there is no load to wait for.
        if (!centre.trimmed().isEmpty())
            EXPECT_TRUE(test::waitUntil([this] { return loads >= 1; }));
        test::pump(20);
        return *panel;
    }
    void reload() {
        // Read before the refresh, so that the load which ended earlier is not taken for this one.
        const int before = loads;
        panel->refresh();
        EXPECT_TRUE(test::waitUntil([&] { return loads > before; }));
        test::pump(20);
    }
    // Runs one operation to its end.
    template <class F> void run(F start) {
        // Taking the count before the start also covers an operation that finishes at once, inside
        // the call. It waits for one finish, so start one operation per call.
        const int before = finishedOps;
        start();
        EXPECT_TRUE(test::waitUntil([&] { return finishedOps > before; }));
        test::pump(20);
    }
    // Returns a copy, which stays usable after a reload replaces the list or the panel is closed.
    // An unknown id marks the test as failed and gives an empty record, so the test runs on from
    // there.
    ReportCardRecord shown(const QString& id) const {
        for (const ReportCardRecord& r : panel->records())
            if (r.id == id)
                return r;
        ADD_FAILURE() << "no record " << id.toStdString();
        return {};
    }
    // Counted on the server, which is what tells a PDF taken from the cache from one fetched
    // again.
    int downloads() const {
        return cards.count(QStringLiteral("GET"), QStringLiteral("/download"));
    }
    QStringList savedFiles(const QString& under) const {
        QStringList names;
        // A folder that was never created gives an empty list, so no test has to check first that
        // it exists. Subfolders are searched too, and names are returned without their paths.
        QDirIterator it(folder.path() + under, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QFileInfo(it.next()).fileName();
        // Folder order is not fixed, and the tests compare whole lists.
        names.sort();
        return names;
    }
};

Json dated(const char* title, const char* updated) {
    return Json{{"title", title}, {"updatedAt", updated}};
}

} // namespace

// Every third record, starting with the first, is published: 20 records give the numbers 0, 3 up
// to 18, which is 7, and (20 + 2) / 3 is also 7, leaving 13 drafts. For 21 records it is 7 and 14,
// for 3 it is 1 and 2, and for none 0.
TEST(ReportLibraryPanel, LoadsCountsPagesAndShowsWhatTheServerAllows) {
    struct Case {
        const char* name;
        QString centre;
        int records;
        bool offline;
        int pageControls;
    } cases[] = {
        {"blank centre", QStringLiteral("  "), 0, false, 0},
        {"20 records", kCentre, 20, false, 0},
        {"21 records", kCentre, 21, false, 1},
        {"offline from the saved list", kCentre, 3, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryFixture f;
        for (int i = 0; i < c.records; ++i)
            f.add("learner-" + std::to_string(i % 7),
                  Json{{"title", "Report " + std::to_string(i)},
                       {"status", i % 3 == 0 ? "published" : "draft"}});
        InstitutionReportCardsPanel& p = f.open(c.centre);
        if (c.offline) {
            // The first load has already put the records in the saved list. The failed answer
            // applies to the next request, the reload's, so the panel has to fall back on what it
            // saved.
            f.cards.answerNext(reportcards::Reply::failure(503, "down"));
            f.reload();
        }
        if (c.centre.trimmed().isEmpty()) {
            EXPECT_TRUE(f.server.requests().isEmpty()) << "a blank centre sends nothing";
            EXPECT_EQ(p.emptyText(),
                      "No saved reports yet. Connect and refresh to load your centre\u2019s "
                      "reports.");
        }
        EXPECT_EQ(p.reportsCount(), c.records);
        EXPECT_EQ(p.publishedCount(), (c.records + 2) / 3);
        EXPECT_EQ(p.draftsCount(), c.records - (c.records + 2) / 3);
        EXPECT_EQ(p.pageControlsShown(), c.pageControls == 1);
        // With 21 records the first page is full at 20 rows and the last record waits on page two,
        // which is why the page controls appear.
        EXPECT_EQ(p.rows().size(), std::min(c.records, kLibraryPageSize));
        EXPECT_EQ(p.countChipText(), QString::number(c.records) + " total");
        EXPECT_FALSE(p.loading());
        // Managing needs an answer from the server. Offline, the menu shrinks to the two entries
        // that change nothing there.
        const bool manage = !c.offline && !c.centre.trimmed().isEmpty();
        EXPECT_EQ(p.selectionBarShown(), manage);
        EXPECT_EQ(p.canManage(), manage);
        EXPECT_EQ(p.statusLine(),
                  c.offline ? "Couldn\u2019t refresh online. Saved reports are still available. "
                              "Try refresh to reconnect."
                            : "Open a PDF once to keep its preview available on this device "
                              "offline.");
        if (c.records > 0) {
            // A row without a menu gives an empty list, so the comparison of labels below fails
            // instead of the test crashing on a null pointer.
            const QList<institution::InstitutionMenuAction> menu = [&p] {
                auto* more = p.rows().first()->findChild<institution::InstitutionRowMenu*>();
                return more ? more->entries() : QList<institution::InstitutionMenuAction>{};
            }();
            QStringList labels;
            for (const auto& entry : menu)
                labels << entry.label;
            EXPECT_EQ(labels, manage ? QStringList({"Download PDF", "Print report",
                                                    "Publish to parent app", "Move back to draft",
                                                    "Archive report", "Delete report"})
                                     : QStringList({"Download PDF", "Print report"}));
            const auto actions =
                p.rows().first()->findChildren<institution::InstitutionRowAction*>();
            // Asserted, not just expected, because the next lines index both places.
            ASSERT_EQ(actions.size(), 2);
            EXPECT_EQ(actions[0]->label(), "View report");
            EXPECT_EQ(actions[1]->label(), "Share");
        }
    }
}

TEST(ReportLibraryPanel, ThePageFollowsTheViewAndTheSearchClearKeepsIt) {
    LibraryFixture f;
    // The slugs are padded to two digits, l00 to l49, so a search for a prefix such as "l4" picks
    // a known block of ten. The first 45 are reading reports and the last five skills tests.
    for (int i = 0; i < 50; ++i)
        f.add(QStringLiteral("l%1").arg(i, 2, 10, QLatin1Char('0')).toStdString(),
              Json{{"title", i < 45 ? "Term report" : "Skills check"},
                   {"reportType", i < 45 ? "reading-report" : "reading-skills-test"}});
    InstitutionReportCardsPanel& p = f.open();
    struct Step {
        const char* name;
        std::function<void()> act;
        int shown;
        qsizetype filtered;
    } steps[] = {
        {"to page 3", [&] { p.setPage(2); }, 2, 50},
        {"Oldest goes back", [&] { p.setSort(LibrarySort::oldest); }, 0, 50},
        {"page 3 again", [&] { p.setPage(2); }, 2, 50},
        {"a search goes back", [&] { p.setSearch(QStringLiteral("report")); }, 0, 45},
        {"page 3 of the search", [&] { p.setPage(2); }, 2, 45},
        {"clear keeps page 3", [&] { p.clearSearch(); }, 2, 50},
        {"a filter goes back", [&] { p.setTypeFilter(LibraryTypeFilter::skills); }, 0, 5},
        {"type all", [&] { p.setTypeFilter(LibraryTypeFilter::all); }, 0, 50},
        {"search skills, page 3 stored",
         [&] {
             p.setSearch(QStringLiteral("skills"));
             p.setPage(2);
         },
         0, 5},
        {"clear shows the stored page 3", [&] { p.clearSearch(); }, 2, 50},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(p.shownPage(), s.shown);
        EXPECT_EQ(p.filtered().size(), s.filtered);
    }
    // With fewer pages left after the clear, the last one shows.
    p.setTypeFilter(LibraryTypeFilter::skills);
    // The filter leaves l45 to l49, and the search matches all five of them. Clearing it does not
    // widen the list beyond the filter, so there is still one page: 2 remains stored and 0 shows.
    p.setSearch(QStringLiteral("l4"));
    p.setPage(2);
    p.clearSearch();
    EXPECT_EQ(p.storedPage(), 2);
    EXPECT_EQ(p.shownPage(), 0);
    EXPECT_EQ(p.countChipText(), "5 of 50");
}

TEST(ReportLibraryPanel, AKeystrokeFillsThePagesRowsAgainInPlace) {
    LibraryFixture f;
    // Twenty term reports, l00 to l19, and five skills checks, l20 to l24. The two kinds differ in
    // title, type and term, so a row refilled from one kind to the other has to change its text
    // and drop or regain the term chip.
    for (int i = 0; i < 25; ++i)
        f.add(QStringLiteral("l%1").arg(i, 2, 10, QLatin1Char('0')).toStdString(),
              Json{{"title", i < 20 ? "Term report" : "Skills check"},
                   {"reportType", i < 20 ? "reading-report" : "reading-skills-test"},
                   {"term", i < 20 ? "2" : ""},
                   {"visibleToParents", false},
                   {"status", "draft"}});
    InstitutionReportCardsPanel& p = f.open();
    p.show(); // whether a chip or a row is hidden is read off shown widgets
    test::pump(20);
    // These widgets are the measure for the whole test: a search may hide them or fill them anew
    // but not replace them.
    const QList<institution::InstitutionStudentActionPill*> before = p.rows();
    ASSERT_EQ(before.size(), 20);
    // What a row shows, read off its widgets: name, title, then the visible chips.
    const auto shownText = [](institution::InstitutionStudentActionPill* pill) {
        // The name is the identity line standing in the row's layout (others kept hidden).
        QStringList names;
        QLayout* identity = pill->row()->identityBlock()->layout();
        for (int i = 0; i < identity->count(); ++i)
            if (auto* line = qobject_cast<widgets::PlayerIdentity*>(identity->itemAt(i)->widget()))
                names << line->nameText();
        QStringList out{names.join(u'+')};
        const auto labels = pill->row()->detailsBlock()->findChildren<QLabel*>();
        out << (labels.isEmpty() ? QString() : labels.first()->text());
        // A row may keep chips it does not need at the moment, so the hidden ones are left out.
        for (auto* chip :
             pill->row()->detailsBlock()->findChildren<institution::InstitutionLabelChip*>())
            if (!chip->isHidden())
                out << chip->label();
        return out;
    };
    struct Step {
        const char* search;
        int rows;
        QStringList chips; // of the first row
    } steps[] = {
        {"skills", 5, {"Draft", "Reading Skills Test"}},
        {"term report", 20, {"Draft", "Reading Report", "Term 2"}},
        {"l07", 1, {"Draft", "Reading Report", "Term 2"}},
        {"l2", 5, {"Draft", "Reading Skills Test"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.search);
        p.setSearch(QString::fromUtf8(s.search));
        const QList<institution::InstitutionStudentActionPill*> rows = p.rows();
        ASSERT_EQ(rows.size(), s.rows);
        for (int i = 0; i < 20; ++i) {
            // Rows beyond the matches stay in place but hidden. With "l07" place 0 shows and
            // places 1 to 19 are hidden.
            EXPECT_EQ(before[i]->isHidden(), i >= s.rows) << i;
            if (i < s.rows)
                EXPECT_EQ(rows[i], before[i]) << "the same row widget at place " << i;
        }
        const ReportCardRecord first = p.shownRecords().first();
        EXPECT_EQ(shownText(rows.first()),
                  QStringList({p.rowName(first), p.rowTitle(first)}) + s.chips);
    }
    // After a refill the rows are really on screen, and a row holding the focus keeps it.
    p.setSearch(QStringLiteral("term report"));
    for (auto* row : p.rows())
        EXPECT_TRUE(row->isVisible());
    auto* focused = p.rows().first()->findChild<institution::InstitutionRowMenu*>();
    ASSERT_NE(focused, nullptr);
    focused->setFocus();
    // Asked of the panel's window and not of the application, because the window remembers its
    // focus widget even while it is not the active one.
    const QWidget* focus = p.window()->focusWidget();
    // Narrowing to the ten slugs l00 to l09 keeps the first row in use, so its menu button has no
    // reason to lose the focus.
    p.setSearch(QStringLiteral("l0"));
    p.setSearch(QStringLiteral("term report"));
    EXPECT_EQ(p.window()->focusWidget(), focus);
    // A kept row's actions act on the record it shows now.
    p.setSearch(QStringLiteral("skills"));
    // Taken before publishing, since the reload that follows may put another record in the first
    // row.
    const QString id = p.shownRecords().first().id;
    auto* more = p.rows().first()->findChild<institution::InstitutionRowMenu*>();
    ASSERT_NE(more, nullptr);
    ASSERT_EQ(more->entries().size(), 6);
    EXPECT_EQ(more->entries()[2].label, "Publish to parent app");
    f.run([&] { more->choose(2); });
    EXPECT_TRUE(f.shown(id).isPublished());
    // All 25 records began as drafts. A count of one shows that the menu did not also act on the
    // record this row held before the search.
    EXPECT_EQ(p.publishedCount(), 1) << "only the shown record";
    // The reload after the change may make the rows again; once it settles the first one's menu
    // follows.
    ASSERT_TRUE(test::waitUntil([&] {
        more = p.rows().first()->findChild<institution::InstitutionRowMenu*>();
        // The pointer is looked up again in each round because the reload may have deleted the old
        // menu, and a missing one counts as not ready yet.
        return more && more->entries().size() == 6;
    }));
    EXPECT_EQ(more->entries()[2].label, "Publish to parent app again");
}

// A refilled page is laid out as one whose rows were made for its records: chips that come and
// go, wrapping titles and row heights all land where fresh rows put them.
TEST(ReportLibraryPanel, ARefilledPageIsLaidOutAsAFreshOne) {
    LibraryFixture f;
    // Long titles, missing terms, parent visibility and status repeat every 7, 4, 3 and 2 records,
    // so neighbouring rows differ in height and chips and a refill has something to rearrange.
    for (int i = 0; i < 30; ++i)
        f.add(QStringLiteral("l%1").arg(i, 2, 10, QLatin1Char('0')).toStdString(),
              Json{{"title", i % 7 == 0 ? "Term report with a title long enough to wrap onto a "
                                          "second line of the row, and then some more words"
                                        : "Term report"},
                   {"term", i % 4 == 0 ? "" : "2"},
                   {"visibleToParents", i % 3 == 0},
                   {"status", i % 2 == 0 ? "draft" : "published"}});
    InstitutionReportCardsPanel& p = f.open();
    p.show();
    test::pump(20);
    // Each shown row's height, and where its title and visible chips stand inside it.
    const auto layout = [&p] {
        QStringList out;
        for (institution::InstitutionStudentActionPill* pill : p.rows()) {
            const auto place = [pill](QWidget* w) {
                // Measured from the row's own corner, so a difference points to the inside of a
                // row; the row's height is recorded separately.
                const QRect r(w->mapTo(pill, QPoint(0, 0)), w->size());
                return QStringLiteral("%1,%2 %3x%4")
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height());
            };
            QStringList row{QString::number(pill->height())};
            QWidget* details = pill->row()->detailsBlock();
            const auto labels = details->findChildren<QLabel*>();
            if (!labels.isEmpty())
                row << labels.first()->text() + QLatin1Char('@') + place(labels.first());
            for (auto* chip : details->findChildren<institution::InstitutionLabelChip*>())
                if (chip->isVisible())
                    row << chip->label() + QLatin1Char('@') + place(chip);
            out << row.join(QStringLiteral(" | "));
        }
        return out;
    };
    // Read once the learners' look-ups and portraits have arrived and the layouts they ask for
    // have run.
    const auto settled = [&] {
        QStringList last;
        for (int i = 0; i < 100; ++i) {
            test::pump(10);
            QCoreApplication::sendPostedEvents();
            QStringList now = layout();
            if (now == last)
                break;
            last = std::move(now);
        }
        return last.join(u'\n').toStdString();
    };
    // "l1", "l0" and "l2" leave ten rows each, while the empty search and "report" fill the page,
    // so the page shrinks and grows again between the steps.
    for (const char* search : {"l1", "l0", "", "l2", "report"}) {
        SCOPED_TRACE(search);
        p.setSearch(QString::fromUtf8(search));
        const std::string refilled = settled();
        ASSERT_FALSE(refilled.empty());
        // Selecting makes the rows again, and leaving it once more.
        p.setSelectionMode(true);
        p.setSelectionMode(false);
        // The right side is read after the rows were made again, the left before, with the same
        // search and the same records.
        EXPECT_EQ(refilled, settled());
    }
}

// A keystroke repaints only what it changed: the screen it leaves matches the window drawn afresh,
// in the application's theme, and the list below the field stays where it stood when the
// field's clear button comes and goes.
TEST(ReportLibraryPanel, AKeystrokeLeavesTheScreenAsTheWindowDrawnAfresh) {
    const QFont font = QApplication::font();
    const QPalette palette = QApplication::palette();
    // The theme changes the whole application, and later tests would inherit it. Declared before
    // the fixture, this guard runs after the panel is gone, also when an assertion leaves the test
    // early.
    const auto restore = qScopeGuard([&] {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(palette);
        QApplication::setFont(font);
    });
    ui::applyApplicationTheme(ui::ThemeOptions{});
    LibraryFixture f;
    for (int i = 0; i < 30; ++i)
        f.add(QStringLiteral("l%1").arg(i, 2, 10, QLatin1Char('0')).toStdString(),
              Json{{"title", i % 5 == 0 ? "Skills check" : "Term report"},
                   {"term", i % 4 == 0 ? "" : "2"},
                   {"visibleToParents", i % 3 == 0},
                   {"status", i % 2 == 0 ? "draft" : "published"}});
    InstitutionReportCardsPanel& p = f.open();
    QScrollArea window;
    window.setWidgetResizable(true);
    window.setWidget(&p);
    // The scroll area takes ownership of its widget, but the fixture owns the panel as well.
    // Taking it back before the window is destroyed prevents a double delete; the guard has to be
    // declared after the window for that order.
    const auto giveBack = qScopeGuard([&] { window.takeWidget(); });
    window.resize(1000, 700);
    window.show();
    const auto settle = [&] {
        for (int i = 0; i < 20; ++i) {
            test::pump(5);
            QCoreApplication::sendPostedEvents();
        }
    };
    settle();
    QLineEdit* field = p.searchField();
    const auto firstRowTop = [&] { return p.rows().first()->mapTo(&p, QPoint(0, 0)).y(); };
    // Read while the field is empty and has no clear button, which makes it the position every
    // later step must keep.
    const int top = firstRowTop();
    // Typed and taken back one key at a time, as the field gets them.
    for (const QString& key : {QStringLiteral("l"), QStringLiteral("1"), QString(), QString(),
                               QStringLiteral("r"), QString()}) {
        SCOPED_TRACE(field->text().toStdString() + " + " +
                     (key.isEmpty() ? std::string("backspace") : key.toStdString()));
        // The line edit inserts the event's text and not its key code, so one letter code serves
        // for "l", "1" and "r".
        QKeyEvent press(QEvent::KeyPress, key.isEmpty() ? Qt::Key_Backspace : Qt::Key_A,
                        Qt::NoModifier, key);
        QCoreApplication::sendEvent(field, &press);
        settle();
        // The measurement below reads the first row, which an empty list does not have.
        ASSERT_FALSE(p.rows().isEmpty());
        EXPECT_EQ(firstRowTop(), top);
        // grabWindow copies the pixels standing on the screen, including any that a partial
        // repaint left stale, while grab() has the widgets paint themselves completely. Both
        // become the same pixel format, so a mere difference in format does not count.
        const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
        const QImage fresh = window.grab().toImage();
        EXPECT_EQ(screen.convertToFormat(QImage::Format_RGB32),
                  fresh.convertToFormat(QImage::Format_RGB32));
    }
}

// In a scrolling page the rows out of view take their learners once they come into view: by a
// scroll, or by a page grown taller than what is above the rows.
TEST(ReportLibraryPanel, EveryRowInViewNamesTheLearnerOfItsRecord) {
    LibraryFixture f;
    for (int i = 0; i < 30; ++i)
        f.add(QStringLiteral("l%1").arg(i, 2, 10, QLatin1Char('0')).toStdString(),
              Json{{"title", "Term report"}, {"studentName", "Learner " + std::to_string(i)}});
    InstitutionReportCardsPanel& p = f.open();
    QScrollArea window;
    // The panel grows to its full height inside the scroll area, so with a full page some rows lie
    // outside the 700 pixel window.
    window.setWidgetResizable(true);
    window.setWidget(&p);
    const auto giveBack = qScopeGuard([&] { window.takeWidget(); });
    window.resize(1000, 700);
    window.show();
    const auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            test::pump(5);
            QCoreApplication::sendPostedEvents();
        }
    };
    settle();
    // The rows standing in the viewport that do not name the learner of their record.
    const auto misnamed = [&] {
        QStringList wrong;
        const QList<ReportCardRecord> shown = p.shownRecords();
        const QList<institution::InstitutionStudentActionPill*> rows = p.rows();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // In viewport coordinates, so the scroll position is already part of it. A row that is
            // partly in view counts as in view.
            const QRect place(rows[i]->mapTo(window.viewport(), QPoint(0, 0)), rows[i]->size());
            if (!place.intersects(window.viewport()->rect()))
                continue;
            QStringList names;
            QLayout* identity = rows[i]->row()->identityBlock()->layout();
            for (int k = 0; k < identity->count(); ++k)
                if (auto* line =
                        qobject_cast<widgets::PlayerIdentity*>(identity->itemAt(k)->widget()))
                    names << line->nameText();
            // Exactly one name is right: a row with no name, or with two lines standing at once,
            // is reported. The entry gives the place and what was found, so "3:" is a fourth row
            // without a name.
            if (names != QStringList{p.rowName(shown[i])})
                wrong << QString::number(i) + QLatin1Char(':') + names.join(u'+');
        }
        return wrong;
    };
    struct Step {
        const char* search;
        bool toTheEnd; // scrolled to the last row
    } steps[] = {{"l1", false}, {"l1", true}, {"report", false}, {"l2", true}, {"", true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.search) + (step.toTheEnd ? " at the end" : ""));
        p.setSearch(QString::fromLatin1(step.search));
        settle();
        // Set after the rows have settled, because the end of the scroll range depends on how many
        // rows the search left. The second settling then gives the rows just scrolled into view
        // time to take their learners.
        window.verticalScrollBar()->setValue(step.toTheEnd ? window.verticalScrollBar()->maximum()
                                                           : 0);
        settle();
        EXPECT_EQ(misnamed(), QStringList());
    }
    // Tall enough for the whole page: every row is in view and names its learner.
    window.resize(1000, 4000);
    settle();
    // Guards the last check: on a page with fewer rows, an empty list of wrong names would prove
    // less.
    ASSERT_EQ(p.rows().size(), kLibraryPageSize);
    EXPECT_EQ(misnamed(), QStringList());
}

TEST(ReportLibraryPanel, RowsNameLearnersFromTheDatabaseOncePerSlug) {
    LibraryFixture f;
    f.learner(QStringLiteral("thandi"), QStringLiteral("HC-001"), QStringLiteral("Thandi Dlamini"));
    f.learner(QStringLiteral("pieter-botha"), QStringLiteral("HC-014"),
              QStringLiteral("Pieter Botha"));
    f.add("thandi", dated("Term 1", "2026-03-01T10:00:00Z"));
    f.add("thandi", dated("Term 2", "2026-06-01T10:00:00Z"));
    // Filed under the student number, so its name can come from the number look-up alone. The
    // blank title falls back to the type's label. The upload time is 21:30 in UTC, the same day as
    // written, so the date reads alike both ways.
    f.add("HC-014", Json{{"title", "  "},
                         {"uploadedAt", "2026-02-03T23:30:00+02:00"},
                         {"studentName", "Pieter B."},
                         {"reportType", "reading_skills_test"}});
    // No learner row and no name in the record, so the slug itself becomes the name, and the
    // subtitle starts with the date and does not repeat the slug as an ID.
    f.add("ghost", Json{{"title", "Lost"}, {"studentName", ""}, {"status", "pending"}});
    InstitutionReportCardsPanel& p = f.open();
    // Four reports but three keys: thandi twice, HC-014 and ghost. The count rises when a look-up
    // starts, so the pump after it leaves time for the answers.
    ASSERT_TRUE(test::waitUntil([&] { return p.learners().started() == 3; }));
    test::pump(50);
    struct Row {
        const char* slug;
        const char* name;
        const char* title;
        const char* subtitlePrefix;
    } rows[] = {
        {"thandi", "Thandi Dlamini", "Term 2", "ID: thandi  \u00B7  2026-06-01"},
        {"HC-014", "Pieter Botha", "Reading Skills Test", "ID: HC-014  \u00B7  2026-02-03"},
        {"ghost", "ghost", "Lost", "2026-"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slug);
        ReportCardRecord record;
        // Both of thandi's reports match the slug; skipping "Term 1" leaves the newer one.
        for (const ReportCardRecord& x : p.records())
            if (x.studentSlug == QLatin1String(r.slug) &&
                (x.title.trimmed().isEmpty() || x.title != QLatin1String("Term 1")))
                record = x;
        EXPECT_EQ(p.rowName(record), QString::fromUtf8(r.name));
        EXPECT_EQ(p.rowTitle(record), QString::fromUtf8(r.title));
        EXPECT_TRUE(p.rowSubtitle(record).startsWith(QString::fromUtf8(r.subtitlePrefix)))
            << p.rowSubtitle(record).toStdString();
    }
    // The odd status shows "Draft" yet is no draft.
    EXPECT_EQ(p.draftsCount(), 3);
    p.setStatusFilter(LibraryStatusFilter::draft);
    EXPECT_EQ(p.filtered().size(), 3);
    EXPECT_EQ(p.learners().started(), 3) << "one lookup per slug, however many reports";
}

TEST(ReportLibraryPanel, BulkChipsCountAndActOnlyOnWhatTheFiltersShow) {
    LibraryFixture f;
    const QString a = QString::fromStdString(f.add("a", Json{{"status", "draft"}}));
    const QString b = QString::fromStdString(f.add("b", Json{{"status", "published"}}));
    const QString c = QString::fromStdString(f.add("c", Json{{"status", "draft"}}));
    InstitutionReportCardsPanel& p = f.open();
    // Outside selection mode the label has no number.
    EXPECT_EQ(p.bulkLabels().first(), "Publish selected");
    p.setSelectionMode(true);
    p.selectAll();
    // Filtering after selecting leaves b selected but out of sight. Three ids stay selected while
    // the chips count two.
    p.setStatusFilter(LibraryStatusFilter::draft);
    EXPECT_EQ(p.selectedIds().size(), 3);
    EXPECT_EQ(p.bulkLabels(), QStringList({"Publish (2)", "Archive (2)", "Draft (2)",
                                           "Download (2)", "Share (2)", "Delete (2)"}));
    EXPECT_TRUE(p.clearEnabled());
    f.run([&] {
        // The change is given the shown selection and not the selected ids, which is what spares
        // b, as the server records below confirm.
        p.bulkUpdateStatus(p.selectedShown(), "archived", "2 report cards archived.", false);
    });
    EXPECT_EQ(p.lastNotice(), "2 report cards archived.");
    EXPECT_FALSE(p.selectionMode());
    EXPECT_TRUE(p.selectedIds().isEmpty());
    EXPECT_EQ(f.cards.record("a", a.toStdString())->value("status", ""), "archived");
    EXPECT_EQ(f.cards.record("b", b.toStdString())->value("status", ""), "published");
    EXPECT_EQ(f.cards.record("c", c.toStdString())->value("status", ""), "archived");
    // The operation can end before the refresh it starts, and until that is over the list may
    // still hold the old statuses.
    ASSERT_TRUE(test::waitUntil([&] { return !p.loading(); }));
    EXPECT_EQ(p.filtered().size(), 0) << "refreshed: no drafts left";
}

TEST(ReportLibraryPanel, ABulkChangeStoppingPartWayRefreshesAndKeepsTheRestSelected) {
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "delete" : "publish");
        LibraryFixture f;
        QStringList ids;
        for (const char* learner : {"a", "b", "c"})
            ids << QString::fromStdString(f.add(learner, Json{{"title", learner}}));
        InstitutionReportCardsPanel& p = f.open();
        p.setSelectionMode(true);
        p.selectAll();
        // The failure is tied to the second record's path, so the first change goes through, the
        // second fails and the third is never sent.
        f.cards.answerNext(reportcards::Reply::failure(409, "Report changed", "REPORT_CHANGED"),
                           QStringLiteral("/") + ids[1]);
        const QList<ReportCardRecord> chosen = p.selectedShown();
        f.run([&] {
            if (remove)
                p.deleteSelected(chosen);
            else
                p.bulkUpdateStatus(chosen, "published", "3 report cards published.", true);
        });
        EXPECT_TRUE(
            p.lastNotice().startsWith(remove ? "1 of 3 done. Could not delete selected reports: "
                                             : "1 of 3 done. Could not update selected reports: "))
            << p.lastNotice().toStdString();
        EXPECT_TRUE(p.selectionMode());
        // The one that was done leaves the selection; the failed one and the untried one stay, so
        // the user can try again with the same selection.
        EXPECT_EQ(p.selectedIds(), QSet<QString>({ids[1], ids[2]}));
        if (remove) {
            EXPECT_FALSE(f.cards.record("a", ids[0].toStdString()).has_value());
        } else {
            EXPECT_EQ(f.cards.record("a", ids[0].toStdString())->value("status", ""), "published");
        }
        EXPECT_EQ(f.cards.record("c", ids[2].toStdString())->value("status", ""), "draft");
        // The first load came from opening the panel, so the second is the refresh after the
        // partial change.
        ASSERT_TRUE(test::waitUntil([&] { return f.loads >= 2 && !p.loading(); }));
        EXPECT_EQ(p.reportsCount(), remove ? 2 : 3);
        if (!remove)
            EXPECT_TRUE(f.shown(ids[0]).isPublished()) << "the list shows what was done";
    }
}

TEST(ReportLibraryPanel, PdfsComeFromTheCacheUnderTheirKeysAndAgainWhenChanged) {
    LibraryFixture f;
    const QString id = QString::fromStdString(f.add(
        "thandi",
        Json{{"title", "Term 2"}, {"fileName", "t2.pdf"}, {"updatedAt", "2026-06-01T10:00:00Z"}}));
    InstitutionReportCardsPanel& p = f.open();
    const ReportCardRecord record = f.shown(id);
    // Preview, then Download from the preview page: one request.
    f.run([&] { p.openPreview(record); });
    ASSERT_EQ(f.pages.size(), 1);
    auto* page = qobject_cast<ReportPdfPreviewPage*>(f.pages.first());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->inputs().title, "Term 2");
    EXPECT_EQ(page->inputs().fileName, "t2.pdf");
    // The preview has already cached the bytes, so this download writes a file without asking the
    // server again.
    f.run([&] { page->downloadButton()->click(); });
    EXPECT_EQ(f.downloads(), 1);
    EXPECT_EQ(p.lastNotice(), "Saved t2.pdf to this device.");
    EXPECT_EQ(f.savedFiles("/Downloads"), QStringList({"t2.pdf"}));
    // A copy that is no PDF is replaced.
    const QString folderKey = reportFolderKey(f.syncScope, kCentre, "thandi");
    test::runTask(
        f.files->cacheDownloadedFile({"t2.pdf", "junk"}, reportFileKey(record), folderKey));
    // The cached bytes do not start like a PDF, so they are fetched anew, which makes two
    // requests, and the good copy takes their place in the cache.
    const ReportCardBinaryFile again = test::runTask(p.operations().downloadBinary(record));
    EXPECT_TRUE(again.bytes.startsWith("%PDF"));
    EXPECT_EQ(f.downloads(), 2);
    EXPECT_TRUE(test::runTask(f.files->loadCachedBytes(reportFileKey(record), folderKey))
                    ->startsWith("%PDF"));
    // A new updatedAt is a new key.
    ReportCardRecord changed = record;
    // One day later, with the same id and file name. The first call finds nothing under the new
    // key and raises the count to 3; the repeated call finds the copy and leaves it there.
    changed.updatedAt = record_json::date(Json("2026-06-02T10:00:00Z"));
    test::runTask(p.operations().downloadBinary(changed));
    EXPECT_EQ(f.downloads(), 3);
    test::runTask(p.operations().downloadBinary(changed));
    EXPECT_EQ(f.downloads(), 3);
    // From the cache without a file name it is "ReportCard.pdf".
    ReportCardRecord unnamed = changed;
    unnamed.fileName.reset();
    EXPECT_EQ(test::runTask(p.operations().downloadBinary(unnamed)).fileName, "ReportCard.pdf");
    // Printing through the hook; a rejected dialog prints nothing and says nothing.
    f.run([&] { p.printReport(record); });
    EXPECT_EQ(f.printJobs, QStringList({"t2.pdf"}));
    EXPECT_EQ(p.lastNotice(), "");
    f.printAnswer = widgets::PdfPrintAnswer::Cancelled;
    f.run([&] { p.printReport(record); });
    EXPECT_EQ(p.lastNotice(), "");
    // Still 3 after the unnamed download and both prints. The copy under the older updatedAt
    // therefore stayed usable beside the newer one.
    EXPECT_EQ(f.downloads(), 3);
}

TEST(ReportLibraryPanel, WithoutASyncScopeEveryOperationDownloadsAndNothingIsCached) {
    LibraryFixture f;
    // Cleared before the panel opens, so neither the load nor the downloads ever see a scope.
    f.syncScope.reset();
    const QString id = QString::fromStdString(f.add("thandi", Json{{"title", "Term 2"}}));
    InstitutionReportCardsPanel& p = f.open();
    const ReportCardRecord record = f.shown(id);
    f.run([&] { p.downloadReport(record); });
    f.run([&] { p.downloadReport(record); });
    f.run([&] { p.openPreview(record); });
    // Two downloads of one record and a preview of it make three requests, where a cache would
    // have needed one.
    EXPECT_EQ(f.downloads(), 3);
    // The cache folder is looked for under both places. The downloads themselves still land
    // directly in Downloads and are not meant here.
    EXPECT_TRUE(f.savedFiles("/Documents/" + ReportCardFileService::kCacheFolder).isEmpty());
    EXPECT_TRUE(f.savedFiles("/Downloads/" + ReportCardFileService::kCacheFolder).isEmpty());
}

TEST(ReportLibraryPanel, DeletesAskFirstAndSpeakInTheSingularForOne) {
    struct Case {
        const char* name;
        bool bulk;
        const char* title;
        bool yes;
        const char* confirmation;
        const char* notice;
    } cases[] = {
        {"one with a blank title", false, "  ", true,
         "Delete Reading Report? | Delete \"this report\"? This removes the saved PDF too.",
         "Reading report deleted."},
        {"bulk of one", true, "Term 2", true,
         "Delete selected reports? | Delete 1 selected reading report? This removes the saved "
         "PDFs too.",
         "Reading report deleted."},
        {"cancelled", false, "Term 2", false,
         "Delete Reading Report? | Delete \"Term 2\"? This removes the saved PDF too.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryFixture f;
        f.confirmYes = c.yes;
        const QString id = QString::fromStdString(f.add("thandi", Json{{"title", c.title}}));
        InstitutionReportCardsPanel& p = f.open();
        const ReportCardRecord record = f.shown(id);
        // The record is also selected when it is deleted on its own, which shows that a deleted id
        // leaves the selection on that path too and that a refusal keeps it.
        p.setSelectionMode(true);
        p.toggleSelected(id);
        QStringList notices;
        if (c.bulk) {
            f.run([&] { p.deleteSelected({record}); });
        } else {
            f.run([&] { p.deleteReport(record); });
        }
        EXPECT_EQ(f.confirmations, QStringList({QString::fromUtf8(c.confirmation)}));
        EXPECT_EQ(p.lastNotice(), QString::fromUtf8(c.notice));
        // After a yes the record is gone from the server; after a no it is still there and the
        // notice stays empty.
        EXPECT_EQ(f.cards.record("thandi", id.toStdString()).has_value(), !c.yes);
        EXPECT_EQ(p.selectedIds().isEmpty(), c.yes);
    }
}

TEST(ReportLibraryPanel, SharingOnLinuxSavesTheCopiesAndSaysSoOnce) {
    LibraryFixture f;
    QList<QString> ids;
    // Three reports shared together must give one notice, not one for each file.
    for (const char* learner : {"a", "b", "c"})
        ids << QString::fromStdString(
            f.add(learner, Json{{"title", learner}, {"fileName", std::string(learner) + ".pdf"}}));
    InstitutionReportCardsPanel& p = f.open();
    f.run([&] { p.shareSelected(p.filtered()); });
    EXPECT_EQ(p.lastNotice(), "Could not share selected reports: Sharing is not available on "
                              "Linux. The reports were saved to this device.");
    // Checked here, before the single share and the bulk download below save their files into the
    // same folder.
    EXPECT_EQ(f.savedFiles("/Downloads"), QStringList({"a.pdf", "b.pdf", "c.pdf"}));
    f.run([&] { p.shareReport(f.shown(ids[0])); });
    EXPECT_EQ(p.lastNotice(), "Could not share report card: Sharing is not available on Linux. "
                              "The report was saved to this device.");
    f.run([&] { p.downloadSelected(p.filtered()); });
    EXPECT_EQ(p.lastNotice(), "3 reading reports downloaded.");
}

TEST(ReportLibraryPanel, ADownloadFinishingAfterThePanelClosedStillSaves) {
    LibraryFixture f;
    const QString id = QString::fromStdString(
        f.add("thandi", Json{{"title", "Term 2"}, {"fileName", "late.pdf"}}));
    InstitutionReportCardsPanel& p = f.open();
    const ReportCardRecord record = f.shown(id);
    f.delayMs = 200;
    // Started without the usual wait, which listens to the panel that is closed next. The 200 set
    // above holds the answer back, so the panel goes while the download is still under way. From
    // then on p must not be used.
    p.downloadReport(record);
    f.panel.reset();
    // With no panel left to report an end, the file itself is the sign that the download finished.
    ASSERT_TRUE(test::waitUntil([&] { return !f.savedFiles("/Downloads").isEmpty(); }));
    EXPECT_EQ(f.savedFiles("/Downloads"), QStringList({"late.pdf"}));
}

TEST(ReportLibraryPanel, AFailedDownloadSaysSoAndSavesNothing) {
    LibraryFixture f;
    // Added without a PDF, so the record is listed normally and the failure comes with the
    // download.
    const QString id = QString::fromStdString(f.add("thandi", Json{{"title", "T"}}, false));
    InstitutionReportCardsPanel& p = f.open();
    f.run([&] { p.downloadReport(f.shown(id)); });
    EXPECT_TRUE(p.lastNotice().startsWith("Could not download report card: "));
    EXPECT_TRUE(f.savedFiles("/Downloads").isEmpty());
}

TEST(ReportLibraryScreenshots, LibraryAndPreviewInBothLanguages) {
    // The pictures are for looking at and are not compared with anything, so a normal run without
    // this folder skips the test.
    const QString folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESSALY_SCREENSHOT_DIR is not set";
    const struct {
        const char* language;
        int width;
    } shots[] = {{"en", 1280}, {"af", 1280}, {"en", 900}, {"af", 900}};
    for (const auto& s : shots) {
        LibraryFixture f;
        f.learner(QStringLiteral("thandi"), QStringLiteral("HC-001"),
                  QStringLiteral("Thandi Dlamini"));
        const char* types[] = {"reading-report", "reading_skills_test", "evaluation-report",
                               "uploaded-pdf"};
        // Eight of the 24 reports belong to the learner in the database and the rest to learners
        // without a row, so the pictures show names from both sources. Types, terms and statuses
        // alternate, and 24 records are enough for the page controls.
        for (int i = 0; i < 24; ++i)
            f.add(i % 3 == 0 ? "thandi" : "learner-" + std::to_string(i),
                  Json{{"title", "Term " + std::to_string(i % 4 + 1) + " report"},
                       {"term", std::to_string(i % 4 + 1)},
                       {"year", 2026},
                       {"reportType", types[i % 4]},
                       {"visibleToParents", i % 2 == 0},
                       {"status", i % 2 == 0 ? "published" : "draft"},
                       {"updatedAt", "2026-03-1" + std::to_string(i % 10) + "T09:00:00Z"}});
        auto* page = new QScrollArea;
        ui::opensInLanguage(page, QString::fromLatin1(s.language));
        f.panel = nullptr;
        // Built by hand because the scroll area is to own it, while open() would leave it with the
        // fixture. The counters therefore have to be connected here as well, or the waits below
        // would run out.
        auto* panel = new InstitutionReportCardsPanel(f.deps(), kCentre);
        QObject::connect(panel, &InstitutionReportCardsPanel::loadEnded, [&f] { ++f.loads; });
        page->setWidgetResizable(true);
        page->setWidget(panel);
        page->resize(s.width, 720);
        page->show();
        ASSERT_TRUE(test::waitUntil([&] { return f.loads >= 1; }));
        panel->setSelectionMode(true);
        panel->toggleSelected(panel->filtered().first().id);
        test::pump(300);
        const QString suffix =
            QStringLiteral("%1-%2.png").arg(QString::fromLatin1(s.language)).arg(s.width);
        EXPECT_TRUE(page->grab().save(QDir(folder).filePath("report-library-" + suffix)));
        // Connected just before its first use; run() counts on this signal to see the preview
        // finish.
        QObject::connect(panel, &InstitutionReportCardsPanel::operationFinished,
                         [&f] { ++f.finishedOps; });
        f.run([&] { panel->openPreview(panel->filtered().first()); });
        ASSERT_EQ(f.pages.size(), 1);
        QWidget* preview = f.pages.first();
        // The preview is a window of its own and not a child of the page, so it is given the
        // language separately.
        ui::opensInLanguage(preview, QString::fromLatin1(s.language));
        preview->resize(s.width, 720);
        preview->show();
        test::pump(400);
        EXPECT_TRUE(preview->grab().save(QDir(folder).filePath("report-preview-" + suffix)));
        // Deletes the panel with it, while the fixture its hooks point to still exists. The
        // preview is left to the fixture, which deletes its pages at the end of the round.
        delete page;
    }
}

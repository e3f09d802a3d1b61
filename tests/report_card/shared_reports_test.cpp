/*
 * Exercises the shared-reports segment of the report card screen, from the pure label and button
 * rules up to clicks on a live widget tree backed by a report card test server. SharedArea wires
 * the screen's services by hand, and the helpers after it find tiles, buttons and notices by
 * object name and dynamic property. A screen test seeds the server through f.cards, hands f.open()
 * to a WidgetHarness, waits for the tiles and then clicks. Effects are checked in the widgets and
 * in the server's own records. A failure is queued with answerNext shortly before the click that
 * should meet it, so the loading before it succeeds.
 */
#include "app/auth/token_store.h"
#include "app/core/preferences.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/features/report_cards/report_management_service.h"
#include "app/features/report_cards/shared_report_tiles.h"
#include "app/features/report_cards/tessaly_reading_report_service.h"
#include "app/features/report_cards/tessaly_reading_skills_test_service.h"
#include "app/screens/report_cards/report_card_screen.h"
#include "app/screens/report_cards/report_review_dialog.h"
#include "app/ui/snack_bar.h"
#include "plugins/memory_secure_storage.h"
#include "plugins/share.h"
#include "tests/report_cards/report_card_test_server.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_card;
using report_cards::ReportCardRecord;
using report_cards::SharedReportButton;
using reportcards::Reply;
using reportcards::ReportCardServer;

namespace {

// Sync scope lookups in the fixture resolve to this one value, so the scope cannot change while a
// test runs.
const QString kSharedScope = QStringLiteral(R"(["u-1","t-1","c-1"])");

// Member order matters. The providers keep a raw pointer into store, so store is declared above
// them and is destroyed after the fixture's own hold on them. The lambdas capture this and are
// valid only while the fixture lives, which is why the tests declare the fixture before the
// harness: the harness and its screen then go first.
struct SharedArea : test::ReportCardFixture {
    std::shared_ptr<Preferences> store = makeMemoryPreferences();
    QTemporaryDir folder;
    QStringList opened;
    // The lambda runs at once, during member initialisation, so it may use only the base class and
    // the members declared above it.
    std::shared_ptr<report_cards::ReportCardProviders> providers =
        std::make_shared<report_cards::ReportCardProviders>([this] {
            report_cards::ReportCardProviderDeps d;
            d.repository = repo;
            d.preferences = store.get();
            d.resolveSyncScope = []() -> QCoro::Task<std::optional<QString>> {
                co_return kSharedScope;
            };
            // The three result sources answer with no rows, so what the tests see comes from the
            // shared reports on the server.
            d.results.localRows = [](QString) -> QCoro::Task<db::SqlRows> { co_return {}; };
            d.results.cloudRows = [](QString) -> QCoro::Task<db::SqlRows> { co_return {}; };
            d.results.homeRows = [](QString) -> QCoro::Task<QList<Json>> { co_return {}; };
            d.limits = report_cards::SectionLimits{std::chrono::milliseconds(2000),
                                                   std::chrono::milliseconds(2000)};
            return d;
        }());
    std::shared_ptr<report_cards::ReportCardFileService> files = [this] {
        report_cards::ReportCardFileService::Dependencies d;
        // Both folders are computed at the time of the call and lie under the temporary folder.
        // Kept copies therefore stay out of the user's own folders and are removed with the
        // fixture.
        d.downloadsFolder = [this] { return folder.filePath(QStringLiteral("Downloads")); };
        d.documentsFolder = [this] { return folder.filePath(QStringLiteral("Documents")); };
        // Records the path in place of starting a desktop program. Returning true reports success,
        // so the caller goes on as if the file had opened.
        d.openWithDesktop = [this](const QString& path) {
            opened << path;
            return true;
        };
        // Plays a computer that has no share facility; the offline viewing test relies on the
        // notice this leads to.
        d.share = std::make_shared<plugins::UnavailableSharePlugin>();
        d.reveal = [](QString) -> QCoro::Task<void> { co_return; };
        return std::make_shared<report_cards::ReportCardFileService>(d);
    }();

    // The screen's report management service over the report card server; none: no review.
    std::function<std::shared_ptr<report_cards::ReportManagementService>()> reports;
    // Counts calls of the factory below, not dialogs: the review test opens two reviews and
    // expects 1 here.
    int reportsMade = 0;
    // Must run before open(), which copies the reports function into the screen's services. Called
    // later it would change the fixture but not the screen. Without it the function stays empty
    // and the screen has no review to offer.
    void withReports() {
        reports = [this] {
            ++reportsMade;
            // One in-memory token store serves both remote APIs built below, so they see the same
            // tokens and nothing reaches the system's secure storage.
            auto storage = std::make_shared<plugins::MemorySecureStorage>();
            auto tokenStore = std::make_shared<TokenStore>(storage);
            evaluation::CorvantaStudentApi::Options c;
            c.config = config();
            c.links = links();
            c.tokens = tokenStore;
            c.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
            evaluation::EvaluationRemoteApi::Options e;
            e.config = config();
            e.links = links();
            e.tokens = tokenStore;
            // Keeps the folder for report files inside the fixture's temporary folder.
            e.reportFolders = [this] { return QStringList{folder.path()}; };
            report_cards::ReportManagementDeps d;
            d.repository = repo;
            d.corvanta = std::make_shared<evaluation::CorvantaStudentApi>(std::move(c));
            d.files = files;
            d.evaluationReports = std::make_shared<report_cards::CorvantaReportService>(
                std::make_shared<evaluation::EvaluationRemoteApi>(std::move(e)));
            d.readingReports = std::make_shared<report_cards::TessalyReadingReportService>(
                report_cards::ReportDocumentOptions{});
            d.skillsTests = std::make_shared<report_cards::TessalyReadingSkillsTestService>(
                report_cards::ReportDocumentOptions{});
            // No evaluation sessions exist on this device, whichever learner is asked for.
            d.localSessions = [](QString) -> QCoro::Task<QList<evaluation::EvaluationSession>> {
                co_return {};
            };
            // Supplies results through the ordinary loadSection path rather than calling the
            // handlers directly, so the service gets its section and end signals from the same
            // machinery as elsewhere. Both sources are empty. The handlers are moved because this
            // is their last use, and the load is tied to the owner passed in.
            d.results = [](QObject* owner, const QString&, report_cards::ResultsHandler onSection,
                           std::function<void()> onEnd) {
                report_cards::SectionLoad<db::SqlRows> load;
                load.readSaved = []() -> QCoro::Task<db::SqlRows> { co_return {}; };
                load.fetchOnline = []() -> QCoro::Task<db::SqlRows> { co_return {}; };
                load.onSection = std::move(onSection);
                load.onEnd = std::move(onEnd);
                return report_cards::loadSection(owner, std::move(load));
            };
            return std::make_shared<report_cards::ReportManagementService>(std::move(d));
        };
    }

    // Builds a screen already switched to the shared segment. The caller gets a bare pointer and
    // has to give it an owner; the tests pass it straight to a WidgetHarness.
    ReportCardScreen* open() {
        auto s = std::make_shared<ReportCardScreenServices>();
        s->providers = providers;
        // The callback captures this copy of the shared pointer, not the fixture, so it keeps the
        // providers alive by itself for as long as the screen holds it.
        const auto p = providers;
        s->learner.openCache = [p](QString slug) { return p->openCache(slug); };
        // Yields one learner row whatever slug is asked for; its slug matches the one given to the
        // screen below.
        s->learner.localStudent = [](QString) -> QCoro::Task<std::optional<QVariantMap>> {
            std::optional<QVariantMap> row = QVariantMap{{"slug", "thandi"}, {"name", "Thandi"}};
            co_return row;
        };
        s->learner.cloudSettings = [](QString) -> QCoro::Task<std::optional<Json>> {
            co_return std::nullopt;
        };
        s->deleteResult = [](QString, QVariantMap) -> QCoro::Task<int> { co_return 0; };
        s->files = files;
        // Copied as it stands now: an empty function unless withReports() ran first.
        s->reports = reports;
        auto* screen = new ReportCardScreen(s, QStringLiteral("thandi"));
        screen->setSegment(QStringLiteral("shared"));
        return screen;
    }

    // The predicate never holds, so the wait runs to its limit of 300 and gives tasks still
    // pending time to end. This happens in the destructor body, while the members those tasks
    // captured still exist; the harness, declared later in each test, is already gone.
    ~SharedArea() {
        test::waitUntil([] { return false; }, 300);
    }
};

// Lists the ids in the order findChildren meets the tiles, so a comparison with a fixed list
// checks their order as well as their presence. A list still loading gives an empty result, which
// suits a wait on the size.
QStringList tileIds(const test::WidgetHarness& h) {
    QStringList out;
    for (QWidget* w : h.widget()->findChildren<QWidget*>(QStringLiteral("report-shared-tile")))
        out << w->property("reportId").toString();
    return out;
}

// Gives null when no tile has the id. Tests look the tile up again for each click instead of
// keeping the pointer, so a list rebuilt in between cannot leave them with a stale one.
QWidget* tileOf(const test::WidgetHarness& h, const QString& id) {
    for (QWidget* w : h.widget()->findChildren<QWidget*>(QStringLiteral("report-shared-tile")))
        if (w->property("reportId").toString() == id)
            return w;
    return nullptr;
}

// Accepts a null tile, so it can be chained onto tileOf() inside a wait: the wait reads false
// until both the tile and the button exist. The button is chosen by its actionKey property, which
// is independent of the label's wording.
QAbstractButton* actionOf(QWidget* tile, const char* key) {
    if (!tile)
        return nullptr;
    for (auto* b : tile->findChildren<QAbstractButton*>(QStringLiteral("report-shared-action")))
        if (b->property("actionKey").toString() == QLatin1String(key))
            return b;
    return nullptr;
}

// Without a snack bar host the text is empty, so waits for a given notice simply go on.
QString noticeOf(const test::WidgetHarness& h) {
    auto* n = h.widget()->findChild<ui::SnackBarHost*>();
    return n ? n->currentText() : QString();
}

// Builds the smallest record the button rules look at. A storage path is what stands for "has a
// file"; with file false it is left unset. The status is passed on untouched, so a case can hand
// in "Archived " with its capital and trailing blank.
ReportCardRecord recordOf(const char* status, bool visible, bool file, bool managed = false) {
    ReportCardRecord r;
    r.id = QStringLiteral("r");
    r.status = QString::fromUtf8(status);
    r.visibleToParents = visible;
    if (file)
        r.storagePath = QStringLiteral("reports/r.pdf");
    r.reviewManaged = managed;
    return r;
}

} // namespace

// Known types match after trimming, ignoring case, with hyphens and underscores equal and repeats
// collapsed: " Reading_Skills_Test " gives "Reading Skills Test" and "uploaded--pdf" gives
// "Uploaded PDF". An unknown type is upper-cased with single spaces between its words, and a blank
// one becomes "--".
TEST(SharedReports, TypeLabelsNormaliseTheKnownTypesAndSpellOutTheRest) {
    const QList<QPair<QString, QString>> cases{
        {"reading-report", "Reading Report"},
        {" Reading_Skills_Test ", "Reading Skills Test"},
        {"uploaded_pdf", "Uploaded PDF"},
        {"UPLOADED-PDF", "Uploaded PDF"},
        {"uploaded--pdf", "Uploaded PDF"},
        {"evaluation-report", "EVALUATION REPORT"},
        {"term_summary-final  copy", "TERM SUMMARY FINAL COPY"},
        {"  ", "--"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(report_cards::sharedReportTypeLabel(in), out) << in.toStdString();
    // Statuses are trimmed and compared without case too, and one that isn't known falls under
    // "other" instead of failing.
    EXPECT_EQ(report_cards::sharedReportStatusKind("Archived "), "archived");
    EXPECT_EQ(report_cards::sharedReportStatusKind("pending"), "other");
}

// The lists are compared whole, so order, presence and enabled state all count. View, download and
// email follow the file; publish does not. Publish gives way to the inert "published" button only
// when the record is both published and visible. "draft" is missing for a draft and "archive" for
// an archived report. Someone who cannot manage gets view, download and share.
TEST(SharedReports, EachTileOffersItsButtonsEnabledByTheRecord) {
    using B = SharedReportButton;
    struct Case {
        const char* name;
        ReportCardRecord record;
        bool canManage;
        // Expected action key and enabled flag of each button, from left to right.
        QList<B> buttons;
    };
    const QList<Case> cases{
        {"no file: the file actions are inert, the rest stay",
         recordOf("draft", false, false),
         true,
         {{"view", false},
          {"download", false},
          {"publish", true},
          {"email", false},
          {"archive", true},
          {"delete", true}}},
        {"visible draft: publish stays enabled",
         recordOf("draft", true, true),
         true,
         {{"view", true},
          {"download", true},
          {"publish", true},
          {"email", true},
          {"archive", true},
          {"delete", true}}},
        {"published, hidden: publish enabled",
         recordOf("published", false, true),
         true,
         {{"view", true},
          {"download", true},
          {"publish", true},
          {"email", true},
          {"draft", true},
          {"archive", true},
          {"delete", true}}},
        {"published and visible: the disabled published button",
         recordOf("published", true, true),
         true,
         {{"view", true},
          {"download", true},
          {"published", false},
          {"email", true},
          {"draft", true},
          {"archive", true},
          {"delete", true}}},
        {"archived with a blank: no archive button",
         recordOf("Archived ", false, true),
         true,
         {{"view", true},
          {"download", true},
          {"publish", true},
          {"email", true},
          {"draft", true},
          {"delete", true}}},
        {"review-managed: the review button after download",
         recordOf("draft", false, true, true),
         true,
         {{"view", true},
          {"download", true},
          {"review", true},
          {"publish", true},
          {"email", true},
          {"archive", true},
          {"delete", true}}},
        {"a viewer: share only",
         recordOf("published", true, false),
         false,
         {{"view", false}, {"download", false}, {"share", false}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(report_cards::sharedReportButtons(c.record, c.canManage), c.buttons) << c.name;
}

// The flags are ranked: checking beats offline, and offline beats the viewer's role. The first row
// sets all three and still expects "shared.checking"; the manager flag decides between two texts
// once the load is over and online.
TEST(SharedReports, TheEmptyLineFollowsTheLoadAndTheViewer) {
    const QList<std::tuple<bool, bool, bool, QString>> cases{
        {true, true, true, "shared.checking"},
        {false, true, true, "shared.offline"},
        {false, false, true, "shared.emptyManager"},
        {false, false, false, "shared.empty"},
    };
    for (const auto& [checking, offline, manager, key] : cases)
        EXPECT_EQ(report_cards::sharedReportsEmptyKey(checking, offline, manager), key);
}

// The failure sits on the middle of three reports, which tells apart the three outcomes: r1
// deleted, r2 refused, r3 not attempted. The selection must shrink from 3 to 2 and not be cleared,
// so the user can retry what is left.
TEST(SharedReports, ABulkDeleteStoppingAtTheSecondReloadsAndKeepsOnlyTheLeftSelected) {
    SharedArea f;
    for (const char* id : {"r1", "r2", "r3"})
        f.cards.add("thandi", Json{{"id", id}, {"title", std::string("Report ") + id}},
                    ReportCardServer::pdf(QString::fromLatin1(id)));
    test::WidgetHarness h(f.open());
    ASSERT_TRUE(test::waitUntil([&] { return tileIds(h).size() == 3; }));
    ASSERT_TRUE(h.click("report-shared-select"));
    // The select-all button belongs to selection mode and may show up disabled at first, so the
    // wait asks for both its presence and its enabled state.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* all = h.find<QPushButton>("report-shared-select-all");
        return all && all->isEnabled();
    }));
    ASSERT_TRUE(h.click("report-shared-select-all"));
    // The count in the label proves that all three are selected before the delete starts. Only the
    // end of the text is compared, which leaves room for an icon in front.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* del = h.find<QPushButton>("report-shared-delete-selected");
        return del && del->text().endsWith(u"Delete selected (3)");
    }));
    // Bound to the path of r2, so the request for r1 that goes first is answered normally. It is
    // queued after the list has loaded so that the loading cannot use it up.
    f.cards.answerNext(Reply::failure(500, "Storage offline"), QStringLiteral("/r2"));
    ASSERT_TRUE(h.click("report-shared-delete-selected"));
    QPushButton* yes = nullptr;
    // The single = is meant: the predicate stores the button and is true once it is found. The
    // search starts at the window, so a dialog parented there is reached as well.
    ASSERT_TRUE(test::waitUntil([&] {
        return (yes = h.widget()->window()->findChild<QPushButton*>(
                    QStringLiteral("report-shared-delete-selected-confirm")));
    }));
    yes->click();
    ASSERT_TRUE(test::waitUntil(
        [&] { return noticeOf(h).startsWith(u"Could not delete selected reading reports: "); }));
    EXPECT_TRUE(noticeOf(h).contains(u"Storage offline")) << noticeOf(h).toStdString();
    // The loop stopped: the third was never asked for; the list reloads without the first.
    EXPECT_EQ(f.cards.count(QStringLiteral("DELETE"), QStringLiteral("/r3")), 0);
    EXPECT_FALSE(f.cards.record("thandi", "r1"));
    // The exact order is expected after the reload, with r1 gone because the server has really
    // lost it.
    ASSERT_TRUE(test::waitUntil([&] { return tileIds(h) == QStringList({"r2", "r3"}); }));
    // r3 stays selected although it was never attempted, and r1 leaves the selection because it no
    // longer exists.
    ASSERT_TRUE(test::waitUntil([&] {
        auto* del = h.find<QPushButton>("report-shared-delete-selected");
        return del && del->text().endsWith(u"Delete selected (2)");
    }));
}

// Views one report three times, and the order is the point: the first fails with no copy, the
// second succeeds and leaves a copy, the third fails online and falls back to that copy.
TEST(SharedReports, ViewingOfflineUsesTheCopyOnThisDeviceOrSaysThereIsNone) {
    SharedArea f;
    f.cards.add("thandi",
                Json{{"id", "r1"}, {"title", "Term 1 report"}, {"fileName", "term-1.pdf"}},
                ReportCardServer::pdf(QStringLiteral("Term 1")));
    test::WidgetHarness h(f.open());
    ASSERT_TRUE(test::waitUntil([&] { return tileIds(h).size() == 1; }));
    // The preview is a window of its own, so it is sought among the application's top-level
    // widgets. The visibility check skips a closed dialog that has not been destroyed yet. The
    // cast on the last return gives the lambda one return type for both paths.
    auto preview = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"report-shared-preview" && w->isVisible())
                return qobject_cast<QDialog*>(w);
        return static_cast<QDialog*>(nullptr);
    };

    // No copy yet and the download fails: the notice, no preview.
    f.cards.answerNext(Reply::failure(503, "Unavailable"), QStringLiteral("/download"));
    actionOf(tileOf(h, "r1"), "view")->click();
    ASSERT_TRUE(test::waitUntil([&] {
        return noticeOf(h) == u"This report is not saved on this device yet. Connect to the "
                              u"internet and try again.";
    }));
    EXPECT_EQ(preview(), nullptr);

    // Online once: the preview opens and a copy is kept.
    actionOf(tileOf(h, "r1"), "view")->click();
    ASSERT_TRUE(test::waitUntil([&] { return preview() != nullptr; }));
    preview()->close();
    // Waits for the first preview to go, or the next wait could find it and pass without a new one
    // opening.
    ASSERT_TRUE(test::waitUntil([&] { return preview() == nullptr; }));

    // Offline again: the kept copy is shown and its "Download" opens it with the desktop.
    f.cards.answerNext(Reply::failure(503, "Unavailable"), QStringLiteral("/download"));
    actionOf(tileOf(h, "r1"), "view")->click();
    ASSERT_TRUE(test::waitUntil([&] { return preview() != nullptr; }));
    QDialog* shown = preview();
    EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("report-shared-preview-title"))->text(),
              u"Term 1 report");
    // The full file name is read from the tooltip, not from the label's own text.
    EXPECT_EQ(shown->findChild<QLabel*>(QStringLiteral("report-shared-preview-file"))->toolTip(),
              u"term-1.pdf");
    shown->findChild<QAbstractButton*>(QStringLiteral("report-shared-preview-download"))->click();
    // The path arrives through the fixture's openWithDesktop, so no viewer is started.
    ASSERT_TRUE(test::waitUntil([&] { return f.opened.size() == 1; }));
    EXPECT_TRUE(f.opened.first().endsWith(u".pdf"));
    // Sharing has no facility here: the notice names where the copy is.
    shown->findChild<QAbstractButton*>(QStringLiteral("report-shared-preview-share"))->click();
    ASSERT_TRUE(test::waitUntil(
        [&] { return noticeOf(h).startsWith(u"Sharing is not available on this computer."); }));
    shown->close();
}

// Takes one ordinary report through publish, archive and back to draft. Publishing makes it
// visible to parents, and the other two steps hide it again. The second report is review-managed
// and the fixture has no review service, so its tile must offer neither way to publish.
TEST(SharedReports, StatusButtonsWriteTheStatusAndAGeneratedReportIsNotPublishedHere) {
    SharedArea f;
    f.cards.add("thandi", Json{{"id", "r1"}, {"title", "Own"}, {"status", "draft"}},
                ReportCardServer::pdf(QStringLiteral("Own")));
    f.cards.add("thandi",
                Json{{"id", "r2"}, {"title", "Made"}, {"status", "draft"}, {"reviewManaged", true}},
                ReportCardServer::pdf(QStringLiteral("Made")));
    test::WidgetHarness h(f.open());
    ASSERT_TRUE(test::waitUntil([&] { return tileIds(h).size() == 2; }));
    struct Step {
        const char* id;
        const char* action;
        const char* status;
        bool visible;
    };
    // The steps build on each other: the button for "draft" is offered only once the report has
    // left that status, so it cannot come first.
    for (const Step& s :
         {Step{"r1", "publish", "published", true}, Step{"r1", "archive", "archived", false},
          Step{"r1", "draft", "draft", false}}) {
        QAbstractButton* b = nullptr;
        // The button is looked up inside the wait because the tile shows it only after the list
        // has taken in the status written by the step before.
        ASSERT_TRUE(test::waitUntil([&] { return (b = actionOf(tileOf(h, s.id), s.action)); }))
            << s.action;
        b->click();
        // Waits for the record and the notice together. With the record alone, the notice could
        // arrive after it was cleared below and then satisfy the next step too early. A missing
        // status reads as empty and a missing visibility as false.
        ASSERT_TRUE(test::waitUntil([&] {
            const std::optional<Json> r = f.cards.record("thandi", s.id);
            return r && r->value("status", std::string()) == s.status &&
                   r->value("visibleToParents", false) == s.visible &&
                   noticeOf(h) == u"Report card updated.";
        })) << s.action;
        // All three steps end in the same notice text, so the old one has to go before the next
        // click.
        h.widget()->findChild<ui::SnackBarHost*>()->clearNotices();
    }
    // Publishing a generated report goes through its review; a screen given none offers neither.
    ASSERT_TRUE(test::waitUntil([&] { return actionOf(tileOf(h, "r2"), "archive"); }))
        << tileIds(h).join(u',').toStdString();
    EXPECT_EQ(actionOf(tileOf(h, "r2"), "publish"), nullptr);
    EXPECT_EQ(actionOf(tileOf(h, "r2"), "review"), nullptr);
    // Read back from the server, so a change the tile does not show would still be noticed.
    const ReportCardRecord untouched = ReportCardRecord::fromJson(*f.cards.record("thandi", "r2"));
    EXPECT_TRUE(untouched.isDraft());
    EXPECT_FALSE(untouched.visibleToParents);
}

// The fixture now has a review service, so the generated report can be reviewed. Both of its
// buttons must lead to the same dialog and neither may write a status by itself.
TEST(SharedReports, ReviewOpensTheReviewDialogForThatRecordWithOneSharedService) {
    SharedArea f;
    f.withReports();
    f.cards.add("thandi", Json{{"id", "r1"}, {"title", "Own"}, {"status", "draft"}},
                ReportCardServer::pdf(QStringLiteral("Own")));
    f.cards.add("thandi",
                Json{{"id", "r2"},
                     {"title", "Made"},
                     {"status", "draft"},
                     {"reportType", "reading-report"},
                     {"reviewManaged", true}},
                ReportCardServer::pdf(QStringLiteral("Made")));
    test::WidgetHarness h(f.open());
    ASSERT_TRUE(test::waitUntil([&] { return tileIds(h).size() == 2; }));
    // Returns the visible review dialog or null; the type is checked by cast, so other windows
    // left open do not matter.
    auto dialog = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<report_cards::ReportReviewDialog*>(w); d && d->isVisible())
                return d;
        return static_cast<report_cards::ReportReviewDialog*>(nullptr);
    };
    // "Review / approve" and publishing the generated report both open its review.
    for (const char* action : {"review", "publish"}) {
        QAbstractButton* b = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (b = actionOf(tileOf(h, "r2"), action)); }))
            << action;
        b->click();
        ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; })) << action;
        report_cards::ReportReviewDialog* shown = dialog();
        // Stops the test before the next line dereferences an empty report.
        ASSERT_TRUE(shown->report().has_value()) << action;
        EXPECT_EQ(shown->report()->id, u"r2") << action;
        EXPECT_EQ(shown->titleText(), u"Made") << action;
        EXPECT_FALSE(noticeOf(h).startsWith(u"Reviewing and publishing generated reports"))
            << action;
        // The guarded pointer turns null when the dialog is destroyed, not merely hidden. Waiting
        // for that ensures the second round cannot find the dialog of the first.
        QPointer<QDialog> gone(shown);
        shown->reject();
        ASSERT_TRUE(test::waitUntil([&] { return gone.isNull(); })) << action;
    }
    // Two reviews but one factory call: the screen keeps the service it made for the first.
    EXPECT_EQ(f.reportsMade, 1);
    // Nothing was published by opening the review.
    const ReportCardRecord untouched = ReportCardRecord::fromJson(*f.cards.record("thandi", "r2"));
    EXPECT_TRUE(untouched.isDraft());
    EXPECT_FALSE(untouched.visibleToParents);
}

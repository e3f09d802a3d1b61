/*
 * Drives the invoice and report pages without widgets, through their load, start and open tasks,
 * and checks their state together with the calls the fakes logged. Gates in the fakes hold an
 * answer open so that a test can act in the middle of a request: sign out, change the scope or
 * delete the page. Credential changes are sent through SessionScopeChanges, whose static state is
 * reset before each test. A test that holds a gate opens it and lets the work finish before it
 * ends.
 */
#include "app/features/report_cards/parent_document_lists.h"
#include "app/services/scope_changes.h"
#include "tests/parent_documents/document_fakes.h"
#include "tests/support/coro.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tessaly::parent_documents_test {
namespace {
using namespace tessaly::test;

using invoices::ParentInvoicesPage;
using invoices::ParentInvoiceStudent;
using report_cards::ParentReportsPage;

// The order counts: requests go out for kiran first, and a focus on one of maya's invoices is in
// the second list.
const QList<ParentInvoiceStudent> kTwo{{"kiran", "Kiran"}, {"maya", "Maya"}};

struct InvoicePageTest : ::testing::Test {
    // The session state is reached through static calls, so a sign-out in one test would otherwise
    // carry over into the next.
    void SetUp() override { SessionScopeChanges::resetForTests(); }
    std::shared_ptr<FakeDocuments> f = std::make_shared<FakeDocuments>();
};

TEST_F(InvoicePageTest, InitialInvoicesShowAtOnceFilteredWhileEveryLearnerRefreshes) {
    // One gate holds both learners, so both refreshes are under way for the checks and a single
    // open releases them.
    f->invoiceAnswers["kiran"].hold = std::make_shared<async::Gate>();
    f->invoiceAnswers["maya"].hold = f->invoiceAnswers["kiran"].hold;
    ParentInvoicesPage page(invoiceDeps(f), kTwo,
                            {{"kiran",
                              {invoice("kiran", "a", "approved", "2024-01-01", true),
                               invoice("kiran", "p", "pending", "2024-02-01", true)}}},
                            std::nullopt);
    // Initial invoices count as a first list, even before start and with none given for maya.
    EXPECT_FALSE(page.loading());
    page.start();
    EXPECT_TRUE(page.refreshing("kiran"));
    EXPECT_TRUE(page.refreshing("maya"));
    // The pending invoice is filtered out of the initial list as well, and though it is unread it
    // doesn't add to the count of new ones.
    ASSERT_EQ(page.invoices("kiran").size(), 1);
    EXPECT_EQ(page.newCount(), 1);
    // QStringList::contains compares whole entries, so "fetch kiran forced" would not satisfy
    // this.
    EXPECT_TRUE(f->calls.contains("fetch kiran")); // not forced without a focus
    f->invoiceAnswers["kiran"].hold->open();
    ASSERT_TRUE(waitUntil([&] { return !page.anyRefreshing(); }));
}

// Maya has no scripted answer and so gets an empty list. That is a successful load: her list is
// empty but not marked as failed.
TEST_F(InvoicePageTest, WithoutInitialInvoicesThePageLoadsUntilTheFirstList) {
    f->invoiceAnswers["kiran"].items = {invoice("kiran", "a", "paid", "2024-01-01"),
                                        invoice("kiran", "b", "approved", "2024-03-01", true)};
    ParentInvoicesPage page(invoiceDeps(f), kTwo, {}, std::nullopt);
    EXPECT_TRUE(page.loading());
    runTask(page.load(false));
    EXPECT_FALSE(page.loading());
    EXPECT_EQ(page.invoices("kiran").size(), 2);
    // The unread invoice is sorted ahead of the paid one although it was given second.
    EXPECT_EQ(page.invoices("kiran").first().slug, "b");
    EXPECT_TRUE(page.invoices("maya").isEmpty());
    EXPECT_FALSE(page.failed("maya"));
}

// Kiran's list arrives without the focus invoice, which must not be taken as missing while maya's
// may still hold it. The second load finds the invoice again, and the preview count stays at 1
// because the focus was used up.
TEST_F(InvoicePageTest, AFocusInTheSecondLearnersListOpensOnceAndNeverAgain) {
    f->invoiceAnswers["kiran"].items = {invoice("kiran", "a", "paid", "2024-01-01")};
    f->invoiceAnswers["maya"].items = {invoice("maya", "focus", "approved", "2024-01-01", true)};
    ParentInvoicesPage page(invoiceDeps(f), kTwo, {}, QStringLiteral("focus"));
    runTask(page.load(true));
    EXPECT_EQ(f->calls.filter("preview").size(), 1);
    EXPECT_TRUE(f->notices.isEmpty());
    runTask(page.load(true));
    ASSERT_TRUE(waitUntil([&] { return !page.anyRefreshing(); }));
    EXPECT_EQ(f->calls.filter("preview").size(), 1);
}

TEST_F(InvoicePageTest, AMissingFocusIsReportedOnceAndOnlyWhenEveryLearnerLoaded) {
    f->invoiceAnswers["kiran"].items = {invoice("kiran", "a", "paid", "2024-01-01")};
    f->invoiceAnswers["maya"].failure = statusFailure(500);
    ParentInvoicesPage page(invoiceDeps(f), kTwo, {}, QStringLiteral("gone"));
    runTask(page.load(true));
    // The invoice could belong to the learner whose list didn't arrive, so nothing can be said
    // yet. The focus stays pending and is settled by the next load in which both lists arrive.
    EXPECT_TRUE(f->notices.isEmpty()) << "one learner failed";
    f->invoiceAnswers["maya"].failure = nullptr;
    runTask(page.load(true));
    runTask(page.load(true));
    // Comparing the whole list also proves that the third load added no second notice.
    EXPECT_EQ(f->notices, QStringList{"This invoice is no longer available."});
}

// The flag in each pair tells whether the cards must go. Both kinds of failure mark the learner as
// failed and end the refresh; they differ in whether the list survives.
TEST_F(InvoicePageTest, RefusalsRemoveTheCardsAndOtherFailuresKeepThem) {
    const QList<std::pair<std::exception_ptr, bool>> cases{
        {statusFailure(401), true},
        {statusFailure(403), true},
        {statusFailure(404), true},
        {std::make_exception_ptr(report_cards::ParentDocumentScopeChanged()), true},
        {std::make_exception_ptr(api::ApiException(std::nullopt, "timed out")), false},
        {statusFailure(503), false},
    };
    for (const auto& [failure, removes] : cases) {
        // Each case needs its own fake and page, since a refusal empties the list that the next
        // case would start from.
        auto fake = std::make_shared<FakeDocuments>();
        fake->invoiceAnswers["kiran"].items = {invoice("kiran", "a", "paid", "2024-01-01")};
        ParentInvoicesPage page(invoiceDeps(fake), {{"kiran", "Kiran"}}, {}, std::nullopt);
        runTask(page.load(true));
        ASSERT_EQ(page.invoices("kiran").size(), 1);
        fake->invoiceAnswers["kiran"].failure = failure;
        runTask(page.load(true));
        EXPECT_TRUE(page.failed("kiran"));
        EXPECT_FALSE(page.refreshing("kiran"));
        EXPECT_EQ(page.invoices("kiran").isEmpty(), removes);
    }
}

TEST_F(InvoicePageTest, ASignOutEmptiesThePageAndALatePdfIsNotShown) {
    f->invoiceAnswers["kiran"].items = {invoice("kiran", "a", "approved", "2024-01-01", true)};
    ParentInvoicesPage page(invoiceDeps(f), kTwo, {}, std::nullopt);
    page.start();
    ASSERT_TRUE(waitUntil([&] { return !page.anyRefreshing(); }));
    // Set after the lists have loaded, so the download started next stays suspended with the page
    // in its opening state.
    f->pdfHold = std::make_shared<async::Gate>();
    auto opening = page.open(page.invoices("kiran").first());
    // Readable straight after the call because a QCoro task runs at once up to its first
    // suspension. The key joins the learner and the invoice slug, as two learners are told apart
    // by the first part.
    EXPECT_EQ(page.openingKey(), QStringLiteral("kiran/a"));
    // A second card while the first opens does nothing.
    runTask(page.open(invoice("kiran", "other", "paid", "2024-01-01")));
    EXPECT_EQ(f->calls.filter("download").size(), 1);

    // The page reacts to the change itself; no load is run between here and the checks. Both
    // learners become failed, which is different from loading, so the page doesn't wait for a list
    // that nobody asked for.
    SessionScopeChanges::beginCredentialChange({.signingOut = true});
    SessionScopeChanges::endCredentialChange({.signedOut = true});
    EXPECT_TRUE(page.invoices("kiran").isEmpty());
    EXPECT_TRUE(page.failed("kiran"));
    EXPECT_TRUE(page.failed("maya"));
    EXPECT_FALSE(page.loading());
    EXPECT_FALSE(page.openingKey());
    // The PDF now arrives for a page that has moved on. The opening must end without a preview,
    // even though the download itself succeeded.
    f->pdfHold->open();
    runTask(std::move(opening));
    EXPECT_EQ(f->previews, 0);
}

TEST_F(InvoicePageTest, TheViewedCallbackActsOnlyInItsGenerationWithTheCapturedScope) {
    f->invoiceAnswers["kiran"].items = {invoice("kiran", "a", "approved", "2024-01-01", true)};
    // Keeps the preview open, so the opening task is still suspended when the callback is run.
    f->previewClose = std::make_shared<async::Gate>();
    ParentInvoicesPage page(invoiceDeps(f), {{"kiran", "Kiran"}}, {}, std::nullopt);
    page.start();
    ASSERT_TRUE(waitUntil([&] { return !page.anyRefreshing(); }));
    auto opening = page.open(page.invoices("kiran").first());
    ASSERT_TRUE(waitUntil([&] { return f->previews == 1; }));
    f->scope = QStringLiteral("scope-b"); // the callback keeps the scope of the opening
    runTask(f->lastOnViewed());
    // The invoice is marked as viewed before the saved list is forgotten. The pattern leaves out
    // the saved, fetch, download and preview entries logged earlier.
    EXPECT_EQ(f->calls.filter(QRegularExpression("^(viewed|forget)")),
              (QStringList{"viewed a", "forget kiran"}));
    EXPECT_EQ(f->viewedScopes, (QList<std::optional<QString>>{QStringLiteral("scope-a")}));

    // A new sign-in starts another generation. The old callback can still be called but must do
    // nothing, so the count of viewed entries stays at 1.
    SessionScopeChanges::beginCredentialChange();
    SessionScopeChanges::endCredentialChange({.signedIn = true});
    runTask(f->lastOnViewed());
    EXPECT_EQ(f->calls.filter("viewed").size(), 1);
    // Lets the suspended opening run to its end while the page still exists.
    f->previewClose->open();
    runTask(std::move(opening));
}

// The failure turns into a notice and doesn't escape from the task. Clearing the opening key
// matters as much: while it is set, further calls to open are ignored.
TEST_F(InvoicePageTest, AFailedDownloadNoticesAndFreesTheButtons) {
    f->invoiceAnswers["kiran"].items = {invoice("kiran", "a", "approved", "2024-01-01")};
    f->pdfFails = true;
    ParentInvoicesPage page(invoiceDeps(f), {{"kiran", "Kiran"}}, {}, std::nullopt);
    runTask(page.load(true));
    runTask(page.open(page.invoices("kiran").first()));
    EXPECT_EQ(f->notices, QStringList{"We couldn\u2019t open this invoice. Check your connection "
                                      "and try again."});
    EXPECT_FALSE(page.openingKey());
}

// Once the page is closed, fetches that answer late ask for nothing more (no saved copy, no
// download, no preview), write nothing (no viewed mark, nothing forgotten, no scope recorded) and
// say nothing (no notice). Had the page lived, the answers would open the focus invoice or report
// it missing. A change signal can no longer reach anyone: sent from the gone page it would be a
// use of freed memory, which the sanitizer build reports.
TEST_F(InvoicePageTest, ClosingThePageMidFetchTouchesNothing) {
    const struct {
        const char* name;
        const char* focus;
    } cases[] = {{"focus in the answer", "a"}, {"focus not in the answer", "gone"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake for each case keeps the first page's calls out of the second comparison.
        f = std::make_shared<FakeDocuments>();
        f->invoiceAnswers["kiran"].items = {invoice("kiran", "a", "approved", "2024-01-01", true)};
        f->invoiceAnswers["kiran"].hold = std::make_shared<async::Gate>();
        f->invoiceAnswers["maya"].items = {invoice("maya", "b", "paid", "2024-01-01")};
        f->invoiceAnswers["maya"].hold = f->invoiceAnswers["kiran"].hold;
        // Made with new so that it can be deleted while its load is suspended; the task in run
        // outlives it.
        auto* page = new ParentInvoicesPage(invoiceDeps(f), kTwo, {}, QString::fromLatin1(c.focus));
        auto run = page->load(true);
        ASSERT_TRUE(page->refreshing("kiran"));
        const QStringList asked = f->calls;
        // The saved copy is asked for before the fetch, and maya's requests go out while kiran's
        // fetch is still held. The learners therefore load side by side, and both answers arrive
        // after the deletion.
        EXPECT_EQ(asked, (QStringList{"saved kiran", "fetch kiran forced", "saved maya",
                                      "fetch maya forced"}));
        delete page;
        f->invoiceAnswers["kiran"].hold->open();
        runTask(std::move(run));
        // Lets queued work run first, so that a late request would be in the log when it is
        // compared.
        pump(20);
        EXPECT_EQ(f->calls, asked);
        EXPECT_EQ(f->previews, 0);
        EXPECT_TRUE(f->viewedScopes.isEmpty());
        EXPECT_TRUE(f->notices.isEmpty());
    }
}

struct ReportPageTest : ::testing::Test {
    void SetUp() override { SessionScopeChanges::resetForTests(); }
    std::shared_ptr<FakeDocuments> f = std::make_shared<FakeDocuments>();
};

// The unread draft is neither listed nor counted, which leaves two reports and one new. The focus
// is on r2, which is already read: a focus opens its report whether or not it is new.
TEST_F(ReportPageTest, FiltersCountsAndOpensTheFocusReport) {
    const QDateTime march = QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC);
    report_cards::ReportCardRecord draft = report("draft", march, true);
    draft.status = QStringLiteral("draft");
    f->reportAnswers["kiran"].items = {report("r1", march, true), report("r2", march), draft};
    ParentReportsPage page(reportDeps(f), "kiran", "", QStringLiteral("r2"));
    runTask(page.load(true));
    EXPECT_EQ(page.reports().size(), 2);
    EXPECT_EQ(page.newCount(), 1);
    EXPECT_EQ(f->calls.filter("preview"), QStringList{"preview r2"});
    ASSERT_TRUE(waitUntil([&] { return !page.refreshing(); }));
}

// The list loads well but lacks the focus report, so the first load gives the notice. The second
// load must not repeat it.
TEST_F(ReportPageTest, AFocusNoLongerSharedIsReportedOnce) {
    f->reportAnswers["kiran"].items = {report("r1", std::nullopt)};
    ParentReportsPage page(reportDeps(f), "kiran", "Kiran", QStringLiteral("gone"));
    runTask(page.load(true));
    runTask(page.load(true));
    EXPECT_EQ(f->notices, QStringList{"This report is no longer shared."});
}

TEST_F(ReportPageTest, ASignOutEmptiesThePageUntilTryAgain) {
    f->reportAnswers["kiran"].items = {report("r1", std::nullopt)};
    ParentReportsPage page(reportDeps(f), "kiran", "Kiran", std::nullopt);
    page.start();
    ASSERT_TRUE(waitUntil([&] { return !page.refreshing(); }));
    SessionScopeChanges::beginCredentialChange({.signingOut = true});
    SessionScopeChanges::endCredentialChange({.signedOut = true});
    // A signed-out page shows a failure instead of an empty list, and it isn't refreshing. Only
    // the load below, as from a try-again button, clears that state and brings the report back.
    EXPECT_TRUE(page.reports().isEmpty());
    EXPECT_TRUE(page.failed());
    EXPECT_FALSE(page.refreshing());
    runTask(page.load(true));
    EXPECT_FALSE(page.failed());
    EXPECT_EQ(page.reports().size(), 1);
}

// A failure without a status sets the failed flag but leaves the report in place. The 403 that
// follows on the same page removes it, so an earlier harmless failure doesn't shield the list.
TEST_F(ReportPageTest, RefusalEmptiesTheListTimeOutKeepsIt) {
    f->reportAnswers["kiran"].items = {report("r1", std::nullopt)};
    ParentReportsPage page(reportDeps(f), "kiran", "Kiran", std::nullopt);
    runTask(page.load(true));
    f->reportAnswers["kiran"].failure =
        std::make_exception_ptr(api::ApiException(std::nullopt, "slow"));
    runTask(page.load(true));
    EXPECT_TRUE(page.failed());
    EXPECT_EQ(page.reports().size(), 1);
    f->reportAnswers["kiran"].failure = statusFailure(403);
    runTask(page.load(true));
    EXPECT_TRUE(page.reports().isEmpty());
}

} // namespace
} // namespace tessaly::parent_documents_test

/*
 * Runs ParentDocumentLists against a test server whose answers can be delayed or made to fail,
 * with a clock and an account scope that the tests change by hand. Each test builds its own Lists,
 * loads through reports(), then asks saved() what the cache holds or requests() how often the
 * server was reached. Those two readings tell a reused list from a fresh one. The scope's
 * revision, settled flag and owner are shared state: a load that ends under a later revision must
 * throw and save nothing.
 */
#include "app/api/api_errors.h"
#include "app/features/report_cards/parent_document_lists.h"
#include "tests/report_cards/report_card_test_server.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;
using reportcards::Reply;

namespace {

struct Lists : test::ReportCardFixture {
    int revision = 4;
    bool settled = true;
    std::optional<QString> owner = QStringLiteral(R"(["u-1","t-1","c-1"])");
    QDateTime now = QDateTime(QDate(2026, 5, 1), QTime(9, 0));

    // The callbacks hold this and read the fields when called, so a test changes the clock or the
    // scope by assigning to a field. They need the fixture to stay where it was built: a copied or
    // moved Lists would still read the old one.
    ParentDocumentLists lists{[this] {
                                  ParentDocumentScope s;
                                  s.revision = [this] { return revision; };
                                  s.settled = [this] { return settled; };
                                  s.owner = [this]() -> QCoro::Task<std::optional<QString>> {
                                      std::optional<QString> o = owner;
                                      co_return o;
                                  };
                                  return s;
                              }(),
                              QStringLiteral("https://gateway.example"), [this] { return now; }};

    Lists() : test::ReportCardFixture(QStringLiteral("parent.jwt")) {
        cards.add("ana", Json{{"title", "Term 1"}, {"visibleToParents", true}});
    }
    int requests() const { return cards.count("GET", "/report-cards"); }
    ReportCardListResult reports(const QString& slug = QStringLiteral("ana"), bool force = false) {
        return test::runTask(lists.reports(repo, slug, force));
    }
    std::optional<ReportCardListResult> saved(const QString& slug = QStringLiteral("ana")) {
        return test::runTask(lists.savedReports(slug));
    }
    // Only ParentDocumentScopeChanged counts as true. Another exception passes through and fails
    // the test, so a network error can't pass for a refused scope.
    template <class F> bool scopeChanged(F run) {
        try {
            run();
        } catch (const ParentDocumentScopeChanged&) {
            return true;
        }
        return false;
    }
};

} // namespace

TEST(ParentDocumentLists, SharesALoadAndReusesItForThirtySeconds) {
    Lists f;
    // The delay keeps the first request open while the second call arrives, its slug padded with
    // blanks to show that both lead to the same load.
    f.delayMs = 100;
    auto one = f.lists.reports(f.repo, "ana");
    auto two = f.lists.reports(f.repo, " ana ");
    const ReportCardListResult a = test::runTask(std::move(one));
    const ReportCardListResult b = test::runTask(std::move(two));
    EXPECT_EQ(f.requests(), 1) << "two callers, one request";
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.records.size(), 1);
    f.delayMs = 0;

    struct Step {
        int seconds;
        bool force;
        int requests;
    };
    // From the save at 0 s: reused at 10 s, asked at 40 s, forced at 45 s.
    for (const Step& s : {Step{10, false, 1}, Step{40, false, 2}, Step{45, true, 3}}) {
        f.now = QDateTime(QDate(2026, 5, 1), QTime(9, 0)).addSecs(s.seconds);
        // The load at 40 s saves afresh, so at 45 s the list is 5 s old and only the force flag
        // explains a third request.
        f.reports("ana", s.force);
        EXPECT_EQ(f.requests(), s.requests) << s.seconds << " s";
    }
    // A forced call joins a load already running.
    f.delayMs = 100;
    auto running = f.lists.reports(f.repo, "ana", true);
    auto forced = f.lists.reports(f.repo, "ana", true);
    test::runTask(std::move(running));
    test::runTask(std::move(forced));
    EXPECT_EQ(f.requests(), 4);
}

TEST(ParentDocumentLists, PeeksForFiveMinutesAndKeepsTwentyFour) {
    Lists f;
    const QDateTime start = f.now;
    f.reports();
    f.now = start.addSecs(4 * 60);
    EXPECT_TRUE(f.saved().has_value());
    f.now = start.addSecs(5 * 60);
    EXPECT_FALSE(f.saved().has_value());

    // After 25 more loads learner-0 must be gone and learner-1 present, whether or not the expired
    // entry for ana still took a place: 26 entries lose two, 25 lose one.
    f.now = start;
    for (int i = 0; i < 25; ++i)
        f.reports(QStringLiteral("learner-%1").arg(i));
    EXPECT_EQ(f.lists.cache().savedCount(), 24);
    EXPECT_FALSE(f.saved("learner-0").has_value()) << "the oldest goes first";
    EXPECT_TRUE(f.saved("learner-1").has_value());
    EXPECT_TRUE(f.saved("learner-24").has_value());

    // Without an owner scope nothing is shared or saved.
    f.owner.reset();
    const int before = f.requests();
    f.reports("learner-24");
    f.reports("learner-24");
    EXPECT_EQ(f.requests(), before + 2);
    EXPECT_FALSE(f.saved("learner-24").has_value());
}

TEST(ParentDocumentLists, RefusalsDropTheListOtherFailuresKeepIt) {
    Lists f;
    struct Case {
        int status;
        bool kept;
    };
    for (const Case& c :
         {Case{500, true}, Case{503, true}, Case{401, false}, Case{403, false}, Case{404, false}}) {
        SCOPED_TRACE(c.status);
        // Each round reloads first, since the round before may have dropped the list.
        f.reports("ana", true);
        ASSERT_TRUE(f.saved().has_value());
        f.cards.answerNext(Reply::failure(c.status, "no"), "/report-cards");
        // The failure reaches the caller even where the old list is kept; the cache doesn't answer
        // in its place.
        EXPECT_ANY_THROW(f.reports("ana", true));
        EXPECT_EQ(f.saved().has_value(), c.kept);
    }
    EXPECT_EQ(ParentDocumentListCache::statusOf(
                  std::make_exception_ptr(api::ApiException(404, QStringLiteral("gone")))),
              404);
}

TEST(ParentDocumentLists, AScopeChangeMidLoadSavesNothing) {
    Lists f;
    f.reports();
    f.delayMs = 100;
    auto load = f.lists.reports(f.repo, "ana", true);
    // 30 ms of a 100 ms delay: the request is out but its answer isn't back when the revision
    // moves.
    test::pump(30);
    ++f.revision; // signed out and in again while the answer is on its way
    EXPECT_TRUE(f.scopeChanged([&] { test::runTask(std::move(load)); }));
    EXPECT_FALSE(f.saved().has_value()) << "the maps went with the old revision";

    // While a credential change is in progress every operation refuses.
    f.settled = false;
    EXPECT_TRUE(f.scopeChanged([&] { f.saved(); }));
    EXPECT_TRUE(f.scopeChanged([&] { f.reports(); }));
    f.settled = true;

    // A load that ends under another account.
    f.delayMs = 100;
    auto other = f.lists.reports(f.repo, "ana");
    test::pump(30);
    f.owner = QStringLiteral(R"(["u-2","t-1","c-1"])");
    ++f.revision;
    EXPECT_TRUE(f.scopeChanged([&] { test::runTask(std::move(other)); }));
    f.delayMs = 0;
    EXPECT_FALSE(f.saved().has_value());
}

TEST(ParentDocumentLists, AForgottenLoadIsNotSavedButStillAnswered) {
    Lists f;
    f.delayMs = 100;
    auto load = f.lists.reports(f.repo, "ana");
    test::pump(30);
    // Forgetting doesn't cancel the load: its caller still gets the record, but the result may not
    // enter the cache. The next load saves as usual.
    test::runTask(f.lists.forgetReports("ana"));
    const ReportCardListResult answered = test::runTask(std::move(load));
    EXPECT_EQ(answered.records.size(), 1);
    EXPECT_FALSE(f.saved().has_value());
    f.delayMs = 0;
    f.reports();
    EXPECT_TRUE(f.saved().has_value());
    test::runTask(f.lists.forgetReports(" ana "));
    EXPECT_FALSE(f.saved().has_value());
    EXPECT_EQ(f.lists.listKey("invoices", " ana "), "https://gateway.example:invoices:ana");
}

/*
 * Runs the report card repository against a test server and compares the requests it sends with
 * the records, files and errors it hands back. Each test builds its own fixture, drives a
 * repository task to its end and then looks at the request log or at the result. The server side
 * keeps the state, so the order of calls matters: a card needs a file before it can be approved,
 * and an approval before it can be shared. Some tests queue a canned answer for the next matching
 * path instead, to show how odd replies are read.
 */
#include "app/api/api_errors.h"
#include "tests/report_cards/report_card_test_server.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;
using reportcards::Reply;
using test::ReportCardFixture;

namespace {

// Turns an expected failure into its message, so that a refusal can be compared in one line. A run
// that throws nothing yields "no failure", which matches none of the expected texts and so fails
// the comparison. Exceptions of other kinds pass through to the test.
template <class F> QString failureOf(F run) {
    try {
        run();
    } catch (const TessalyException& e) {
        return e.message();
    }
    return QStringLiteral("no failure");
}

// Returns the keys in the order the object holds them. The lists expected below are not
// alphabetical, so the comparison depends on Json keeping insertion order.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

Reply withDisposition(const QString& header) {
    Reply r;
    r.headers = {{"Content-Type", "application/pdf"}};
    // An empty argument leaves the header out altogether instead of sending it blank.
    if (!header.isEmpty())
        r.headers.append({"Content-Disposition", header});
    // The body must begin like a PDF, or the download would be refused before its name is looked
    // at.
    r.body = "%PDF-1.4 tiny";
    return r;
}

} // namespace

TEST(ReportCardRepository, SendsTheKeysOfEachCallInOrder) {
    ReportCardFixture f;
    NewReportCard card;
    card.title = QStringLiteral(" Term 1 ");
    card.reportType = QStringLiteral("reading-report");
    card.source = QStringLiteral("tessaly_generate");
    card.studentSlug = QStringLiteral(" ana ");
    // Only blanks: after trimming nothing is left of the name and the term, so neither key may
    // appear in the first request.
    card.studentName = QStringLiteral("   ");
    card.term = QStringLiteral("   ");
    card.reviewFields = {{"feedback", "Good"}};
    card.fileName = QStringLiteral(" t.pdf ");
    const ReportCardRecord created = test::runTask(f.repo->create(card));
    EXPECT_EQ(created.studentSlug, "ana");
    // The counter starts at 1 for a card without a file. The publish step at the end relies on
    // this value.
    EXPECT_EQ(created.contentRevision, 1);
    // The bytes as sent: only the given values, in their order, untrimmed title.
    const Json sent = Json::parse(f.last().body.toStdString());
    // visibleToParents, status and reviewManaged are sent although the test never sets them. The
    // missing year, sourceSessionId and sourceEvaluationSlug show that unset fields are left out,
    // not sent as null.
    EXPECT_EQ(keysOf(sent),
              (std::vector<std::string>{"title", "reportType", "visibleToParents", "status",
                                        "source", "reviewManaged", "reviewFields", "fileName"}));
    EXPECT_EQ(sent["title"], " Term 1 ");
    EXPECT_EQ(sent["fileName"], "t.pdf");
    // The path is cut at the question mark, so only the trimmed slug is checked here and not the
    // query.
    EXPECT_EQ(f.last().rawTarget.section(u'?', 0, 0), "/v1/app/students/ana/report-cards");

    // The same card is filled further, so title, source, review fields and file name are carried
    // over from the first call.
    card.term = QStringLiteral(" 2 ");
    card.year = 2026;
    card.studentName = QStringLiteral(" Ana ");
    card.sourceSessionId = QStringLiteral("s-1");
    card.sourceEvaluationSlug = QStringLiteral(" ev-1 ");
    test::runTask(f.repo->create(card));
    const Json full = Json::parse(f.last().body.toStdString());
    // sourceSessionId comes before reviewFields and studentName goes last, whatever the order of
    // the assignments above.
    EXPECT_EQ(keysOf(full), (std::vector<std::string>{
                                "title", "reportType", "visibleToParents", "status", "source",
                                "reviewManaged", "sourceSessionId", "reviewFields", "term", "year",
                                "sourceEvaluationSlug", "fileName", "studentName"}));
    EXPECT_EQ(full["term"], "2");
    EXPECT_EQ(full["studentName"], "Ana");

    ReportCardChanges publish;
    publish.status = QStringLiteral("published");
    publish.visibleToParents = true;
    const ReportCardRecord updated =
        test::runTask(f.repo->update(created.id, QStringLiteral("ana"), publish));
    EXPECT_EQ(f.last().method, "PATCH");
    // Compared as raw text: the two changed fields and nothing else, with visibleToParents first
    // although status was assigned first.
    EXPECT_EQ(f.last().body, R"({"visibleToParents":true,"status":"published"})");
    EXPECT_TRUE(updated.isPublished());
    EXPECT_EQ(updated.contentRevision, 1) << "a status change is no edit of the content";
}

TEST(ReportCardRepository, EncodesSlugAndIdAsOneSegmentEach) {
    ReportCardFixture f;
    const QByteArray pdf = reportcards::ReportCardServer::pdf("Term 1");
    // Both the slug and the id contain a slash. Unless it is sent as %2F, "ab/12" would read as
    // two path segments and the route would no longer match.
    const std::string id = f.cards.add("ab/12", Json{{"id", "x/1"}, {"title", "T"}}, pdf);
    ASSERT_EQ(id, "x/1");
    const QString slug = QStringLiteral(" ab/12 ");
    const QString card = QStringLiteral("x/1");

    // One repository call with the start of the target it must produce. The target is compared
    // undecoded, since decoding would hide the difference between %2F and a real slash.
    struct Step {
        const char* name;
        std::function<void()> call;
        QString target; // as sent
    };
    // The steps capture this record by reference. The upload step replaces it, so approve and
    // share work with the record the upload returned.
    ReportCardRecord record = ReportCardRecord::fromJson(*f.cards.record("ab/12", id));
    const std::vector<Step> steps = {
        {"list", [&] { test::runTask(f.repo->listForStudent(slug)); },
         "/v1/app/students/ab%2F12/report-cards"},
        {"upload", [&] { record = test::runTask(f.repo->uploadPdf(pdf, " a b.pdf", card, slug)); },
         "/v1/app/students/ab%2F12/report-cards/x%2F1/file?fileName=%20a%20b.pdf"},
        {"download", [&] { test::runTask(f.repo->downloadPdf(card, slug)); },
         "/v1/app/students/ab%2F12/report-cards/x%2F1/download"},
        // Sent untrimmed, so they name a learner the server does not know.
        {"approve",
         [&] { failureOf([&] { test::runTask(f.repo->reviewAction(slug, record, true)); }); },
         "/v1/app/students/%20ab%2F12%20/report-cards/x%2F1/approve"},
        {"share",
         [&] { failureOf([&] { test::runTask(f.repo->reviewAction(slug, record, false)); }); },
         "/v1/app/students/%20ab%2F12%20/report-cards/x%2F1/share-to-parents"},
        {"delete", [&] { test::runTask(f.repo->remove(card, slug)); },
         "/v1/app/students/ab%2F12/report-cards/x%2F1"},
    };
    // The steps build on one another: the upload must come before approve and share, and delete
    // must be last because it takes the card away.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Emptying the log first lets the count below prove that the step sent exactly one
        // request.
        f.server.clearRequests();
        s.call();
        ASSERT_EQ(f.server.requests().size(), 1);
        // Only the beginning is compared, which leaves room for a query after the path.
        EXPECT_TRUE(f.last().rawTarget.startsWith(s.target)) << f.last().rawTarget.toStdString();
    }
    // The card server has a log of its own, which clearing f.server's requests leaves alone. Index
    // 1 is therefore still the second step, the upload.
    EXPECT_EQ(f.cards.requests()[1].query.value(0).second, " a b.pdf") << "the name untrimmed";
    EXPECT_EQ(f.cards.record("ab/12", id), std::nullopt) << "deleted through the trimmed slug";
}

TEST(ReportCardRepository, DownloadsOnlyPdfsAndReadsTheServersMessage) {
    ReportCardFixture f;
    const std::string id = f.cards.add("ana", Json{{"title", "T"}, {"fileName", "t.pdf"}},
                                       reportcards::ReportCardServer::pdf("T"));
    const QString card = QString::fromStdString(id);
    // The same file is fetched in two ways: the plain call names only card and learner, the
    // reviewed one also a revision, here the card's current 1.
    const auto plain = [&] { test::runTask(f.repo->downloadPdf(card, "ana")); };
    const auto reviewed = [&] { test::runTask(f.repo->downloadReviewedPdf(card, "ana", 1)); };

    // One server answer and the message each of the two calls must make of it.
    struct Case {
        const char* name;
        Reply answer;
        QString plainFailure;
        QString reviewedFailure;
    };
    // The calls part ways on a 500: the plain one shows the server's "error" text, the reviewed
    // one a general message. With status 200 both read the text and trim it, " Not yet " becoming
    // "Not yet". A blank "message" is not passed over in favour of "error": its "x" is never
    // shown. Three bytes are too few to hold the opening "%PDF".
    const std::vector<Case> cases = {
        {"three bytes", Reply{200, {}, "%PD"}, ReportCardRepository::kInvalidDownload,
         ReportCardRepository::kInvalidDownload},
        {"error with 200", Reply::json(200, Json{{"error", " Not yet "}}), "Not yet", "Not yet"},
        {"error with 500", Reply::json(500, Json{{"error", "Storage offline"}}), "Storage offline",
         "Node request failed. Please try again."},
        {"empty message with 500", Reply::json(500, Json{{"message", " "}, {"error", "x"}}),
         "Node request failed. Please try again.", "Node request failed. Please try again."},
        {"html page", Reply{200, {}, "<html>oops</html>"}, ReportCardRepository::kInvalidDownload,
         ReportCardRepository::kInvalidDownload},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A queued answer serves one request, so it is queued again for the second call.
        f.cards.answerNext(c.answer, "/download");
        EXPECT_EQ(failureOf(plain), c.plainFailure);
        f.cards.answerNext(c.answer, "/download");
        EXPECT_EQ(failureOf(reviewed), c.reviewedFailure);
    }
    try {
        f.cards.answerNext(Reply::json(500, Json{{"error", "Storage offline"}}), "/download");
        reviewed();
    } catch (const api::ApiException& e) {
        EXPECT_EQ(e.statusCode(), 500) << "the gateway client's own error";
    }
    // Five cases with two downloads each, plus the single reviewed one above: 5 * 2 + 1 = 11. No
    // failure led to a retry.
    EXPECT_EQ(f.cards.count("GET", "/download"), 11);
    EXPECT_EQ(f.last().header("Accept"), "application/pdf");

    // With nothing queued the server answers from its stored card, so the bytes and the name are
    // the ones added at the start.
    const ReportCardBinaryFile file = test::runTask(f.repo->downloadReviewedPdf(card, "ana", 1));
    EXPECT_EQ(file.bytes, *f.cards.file(id));
    EXPECT_EQ(file.fileName, "t.pdf");
    EXPECT_TRUE(f.last().rawTarget.section(u'?', 0, 0).endsWith("/download"));
    EXPECT_EQ(f.last().query.queryItemValue("reviewRevision"), "1");
    try {
        // The card is still at revision 1, so asking for 2 must be refused with a conflict.
        test::runTask(f.repo->downloadReviewedPdf(card, "ana", 2));
        ADD_FAILURE() << "a stale revision downloaded";
    } catch (const api::ApiException& e) {
        EXPECT_EQ(e.statusCode(), 409);
    }
}

TEST(ReportCardRepository, NamesADownloadOnlyByItsLastComponent) {
    ReportCardFixture f;
    const std::string id =
        f.cards.add("ana", Json{{"title", "T"}}, reportcards::ReportCardServer::pdf("T"));
    // Everything up to the last slash or backslash goes: "..\..\evil.pdf" leaves "evil.pdf". If
    // nothing usable remains, as with "dir/" or "..", the name falls back to ReportCard.pdf. %20
    // becomes a blank while other percent codes such as %C3%A9 stay as written, and a tab is
    // dropped.
    const std::vector<std::pair<QString, QString>> cases = {
        {R"(attachment; filename="Term%201%20report.pdf")", "Term 1 report.pdf"},
        {R"(attachment; filename*=UTF-8''R%C3%A9sum%C3%A9%20a.pdf)", "R%C3%A9sum%C3%A9 a.pdf"},
        {"attachment", "ReportCard.pdf"},
        {"", "ReportCard.pdf"},
        {R"(attachment; filename="../x.pdf")", "x.pdf"},
        {R"(attachment; filename="..\..\evil.pdf")", "evil.pdf"},
        {"attachment; filename=\"a\tb.pdf\"", "ab.pdf"},
        {R"(attachment; filename="..")", "ReportCard.pdf"},
        {R"(attachment; filename="dir/")", "ReportCard.pdf"},
    };
    for (const auto& [header, name] : cases) {
        f.cards.answerNext(withDisposition(header), "/download");
        const ReportCardBinaryFile file =
            test::runTask(f.repo->downloadPdf(QString::fromStdString(id), "ana"));
        EXPECT_EQ(file.fileName, name) << header.toStdString();
    }
}

TEST(ReportCardRepository, ReadsListsAsAWhole) {
    ReportCardFixture f;
    // An answer to the list request, the number of records it must yield and the permission read
    // from it.
    struct Case {
        const char* name;
        Json answer;
        int records;
        bool canManage;
    };
    // Records come only from an "items" list inside an object; a bare array yields none. canManage
    // counts only as a real boolean, so the text "true" gives false. Of the four items in the last
    // case, 1 and "b" are skipped and two remain.
    const std::vector<Case> cases = {
        {"array", Json::array({Json{{"id", "a"}}}), 0, false},
        {"text", Json("items"), 0, false},
        {"items not a list", Json{{"items", Json{{"id", "a"}}}, {"canManage", true}}, 0, true},
        {"canManage as text", Json{{"items", Json::array()}, {"canManage", "true"}}, 0, false},
        {"skips non-objects",
         Json{{"items", Json::array({1, Json{{"id", "a"}}, "b", Json{{"id", "c"}}})}}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.cards.answerNext(Reply::json(200, c.answer), "/report-cards");
        const ReportCardListResult list = test::runTask(f.repo->listForCentre());
        EXPECT_EQ(list.records.size(), c.records);
        EXPECT_EQ(list.canManage, c.canManage);
    }
    // An empty body is read as an empty list and not as a failure.
    f.cards.answerNext(Reply{200, {}, QByteArray()}, "/report-cards");
    EXPECT_TRUE(test::runTask(f.repo->listForStudent("ana")).records.isEmpty());
    EXPECT_EQ(f.last().rawTarget.section(u'?', 0, 0), "/v1/app/students/ana/report-cards");

    // Unlike a non-object, an object with a field of the wrong type is not skipped: the number in
    // approvedBy fails the whole list, "good" included.
    f.cards.answerNext(
        Reply::json(200, Json{{"items", Json::array({Json{{"id", "good"}},
                                                     Json{{"id", "bad"}, {"approvedBy", 3}}})}}),
        "/report-cards");
    EXPECT_THROW(test::runTask(f.repo->listForCentre()), ReportCardFormatError);
    EXPECT_EQ(f.last().rawTarget.section(u'?', 0, 0), "/v1/app/report-cards")
        << "the centre list names no centre and no learner";
}

TEST(ReportCardRepository, TheServerDecidesWhoManagesAndWhatIsNew) {
    ReportCardFixture f;
    const QByteArray pdf = reportcards::ReportCardServer::pdf("T");
    NewReportCard card;
    card.title = QStringLiteral("Term 1");
    card.reportType = QStringLiteral("reading-report");
    card.source = QStringLiteral("tessaly_generate");
    card.studentSlug = QStringLiteral("ana");
    ReportCardRecord r = test::runTask(f.repo->create(card));
    EXPECT_TRUE(test::runTask(f.repo->listForStudent("ana")).canManage);
    // The last argument picks the action, true for approving and false for sharing. A card fresh
    // from create has no file yet, so approval is refused.
    EXPECT_EQ(failureOf([&] { test::runTask(f.repo->reviewAction("ana", r, true)); }),
              "The report has no current file.");
    r = test::runTask(f.repo->uploadPdf(pdf, "t.pdf", r.id, "ana"));
    // The upload raises the content revision from 1 to 2 and ties the file to that same number.
    EXPECT_EQ(r.contentRevision, 2);
    EXPECT_EQ(r.fileRevision, 2);
    EXPECT_EQ(failureOf([&] { test::runTask(f.repo->reviewAction("ana", r, false)); }),
              "Approve the report before sharing it.");
    r = test::runTask(f.repo->reviewAction("ana", r, true));
    EXPECT_TRUE(r.isApproved());
    ReportCardChanges edit;
    edit.title = QStringLiteral("Term 1 (edited)");
    // The result goes into a separate variable on purpose: r must stay at revision 2 while the
    // server moves on to 3.
    const ReportCardRecord edited = test::runTask(f.repo->update(r.id, "ana", edit));
    EXPECT_EQ(edited.contentRevision, 3);
    EXPECT_FALSE(edited.isApproved()) << "an edit needs a new file and a new approval";
    // Approving with the old r sends the revision that was looked at, 2, and the server refuses
    // because the content is now at 3.
    EXPECT_EQ(failureOf([&] { test::runTask(f.repo->reviewAction("ana", r, true)); }),
              "The report changed since it was reviewed.");
    // A new file and a new approval bring r up to date, so the next refusal can only come from the
    // missing parent.
    r = test::runTask(f.repo->uploadPdf(pdf, "t.pdf", r.id, "ana"));
    r = test::runTask(f.repo->reviewAction("ana", r, true));
    f.cards.setLinkedParent("ana", false);
    EXPECT_EQ(failureOf([&] { test::runTask(f.repo->reviewAction("ana", r, false)); }),
              "No parent is linked to this learner.");
    f.cards.setLinkedParent("ana", true);
    test::runTask(f.repo->reviewAction("ana", r, false));

    // The parent: no management, the new share is unread until viewed once.
    f.tokens->node = QStringLiteral("parent.jwt");
    ReportCardListResult list = test::runTask(f.repo->listForStudent("ana"));
    EXPECT_FALSE(list.canManage);
    ASSERT_EQ(list.records.size(), 1);
    EXPECT_TRUE(list.records[0].hasNewShare());
    EXPECT_EQ(failureOf([&] { test::runTask(f.repo->remove(r.id, "ana")); }), "Not permitted.");
    test::runTask(f.repo->markViewed(list.records[0], " ana "));
    EXPECT_EQ(f.cards.requests().back().bearer, "parent.jwt");
    // The body holds the share version alone, which tells the server which share was seen.
    EXPECT_EQ(f.last().json(),
              (Json{{"shareVersion", list.records[0].shareVersion->toStdString()}}));
    list = test::runTask(f.repo->listForStudent("ana"));
    EXPECT_FALSE(list.records[0].hasNewShare());
    // The reloaded record has no new share, so markViewed must return without a request. Counting
    // before and after shows that.
    const auto before = f.server.requests().size();
    test::runTask(f.repo->markViewed(list.records[0], "ana"));
    EXPECT_EQ(f.server.requests().size(), before) << "nothing new: no request";
}

TEST(ReportCardRepository, WithoutASessionNothingIsSent) {
    ReportCardFixture f(QString{});
    f.tokens->node.reset();
    try {
        test::runTask(f.repo->listForStudent("ana"));
        // Needed because a call that returned normally would otherwise skip the catch block and
        // its checks.
        ADD_FAILURE() << "listed without a session";
    } catch (const api::ApiException& e) {
        // The status is 401 although the request log stays empty: the client raises it by itself
        // before anything is sent.
        EXPECT_EQ(e.statusCode(), 401);
        EXPECT_EQ(e.message(), api::NodeApiClient::kSessionMissing);
    }
    EXPECT_TRUE(f.server.requests().isEmpty());
}

/*
 * Runs one report's life against the development back-end over local HTTP: staff create, upload,
 * approve and publish it, then a parent finds it, downloads it and marks it read. One repository
 * serves both roles; the role changes when the test puts another token into the session it shares
 * with the client. The helpers fetch those tokens outside the client, so a failed sign-in shows as
 * an empty token before that role's first repository call. The steps build on each other and on
 * exact record counts, so their order matters.
 */
#include "app/api/api_errors.h"
#include "app/api/node_api_client.h"
#include "app/features/report_cards/report_card_repository.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/report_card_server/report_card_server.h"
#include "tools/dev_backend/dev_backend.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;
using devbackend::DevAccount;
using devbackend::DevBackend;

namespace {

// A sign-in call of the back-end, plain HTTP in a local loop.
Json post(const QString& url, const Json& body, const QString& bearer = {}) {
    // Static, so the manager outlives each reply it hands out, including the one still waiting for
    // its deleteLater.
    static QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    QNetworkReply* reply = nam.post(request, QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after ten seconds if the reply never finishes. The loop is the timer's context
    // object, so a timer still pending when the function returns does not touch the destroyed
    // loop.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    // Parsing with exceptions off turns an empty or broken body into a discarded value. text()
    // then finds no object and returns an empty string, which the test's token assertions catch.
    const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    return answer;
}

QString text(const Json& j, const char* key) {
    // The checks run from left to right: indexing a const object by a key it lacks is undefined,
    // so contains has to come before j[key].
    return j.is_object() && j.contains(key) && j[key].is_string()
               ? QString::fromStdString(j[key].get<std::string>())
               : QString();
}

DevAccount accountOf(const DevBackend& b, const QString& kind) {
    for (const DevAccount& a : b.accounts())
        if (a.kind == kind)
            return a;
    // An unknown kind gives a default account rather than a failure here; it surfaces later, at
    // the sign-in.
    return {};
}

QString staffToken(const DevBackend& b) {
    const DevAccount staff = accountOf(b, QStringLiteral("centre staff"));
    // Staff sign in twice: the legacy login yields a token, and the exchange below turns that
    // token, sent with the same email, into the JWT the node client uses.
    const Json login =
        post(b.legacyBase() + "/auth/login", Json{{"email", staff.email.toStdString()},
                                                  {"password", staff.password.toStdString()}});
    const Json exchanged = post(b.origin() + "/v1/auth/exchange-corvanta-token",
                                Json{{"sanctumToken", text(login, "token").toStdString()},
                                     {"email", staff.email.toStdString()}});
    return text(exchanged, "tessalyJwt");
}

QString familyToken(const DevBackend& b) {
    const DevAccount family = accountOf(b, QStringLiteral("family"));
    // The family takes another route: the cloud sign-in returns an idToken, which goes to the
    // session call as its bearer header and not in the body.
    const Json cloud = post(b.cloudOrigin() + "/v1/accounts:signInWithPassword?key=local-api-key",
                            Json{{"email", family.email.toStdString()},
                                 {"password", family.password.toStdString()},
                                 {"returnSecureToken", true}});
    const Json session = post(b.origin() + "/v1/app/session", Json{{"accountType", "parent"}},
                              text(cloud, "idToken"));
    return text(session, "tessalyJwt");
}

int newShares(const ReportCardListResult& list) {
    int n = 0;
    for (const ReportCardRecord& r : list.records)
        n += r.hasNewShare() ? 1 : 0;
    return n;
}

} // namespace

TEST(ReportCardsOnTheDevelopmentBackend, StaffManageAndTheFamilyReads) {
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it: the back-end is gone by the time its folder
    // is removed.
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    test::ApiFixture session;
    api::NodeApiClient::Options o;
    o.config = {backend.legacyBase(), backend.origin(), backend.origin()};
    o.links = session.links();
    ReportCardRepository repo(std::make_shared<api::NodeApiClient>(o));

    session.tokens->node = staffToken(backend);
    // Fatal, because every repository call below needs a signed-in session.
    ASSERT_FALSE(session.tokens->node->isEmpty());
    const ReportCardListResult centre = test::runTask(repo.listForCentre());
    EXPECT_TRUE(centre.canManage);
    // Sixteen records, compared exactly, so this has to run before the test creates a report of
    // its own.
    EXPECT_EQ(centre.records.size(), 3 * 5 + 1) << "the three learners of the staff's centre";
    const ReportCardListResult kiran = test::runTask(repo.listForStudent("kiran-naidoo"));
    EXPECT_TRUE(kiran.canManage);
    int published = 0, drafts = 0, archived = 0, withoutFile = 0;
    for (const ReportCardRecord& r : kiran.records) {
        // Each bool adds 0 or 1. A published record without a file is counted apart, so the 2
        // published and the 1 without a file do not overlap.
        published += r.isPublished() && r.hasFile();
        drafts += r.isDraft();
        archived += r.isArchived();
        withoutFile += r.isPublished() && !r.hasFile();
    }
    EXPECT_EQ(published, 2);
    EXPECT_EQ(drafts, 2);
    EXPECT_EQ(archived, 1);
    EXPECT_EQ(withoutFile, 1);

    // A new term report: created, uploaded, approved, shared and downloaded as it was sent.
    NewReportCard card;
    card.title = QStringLiteral("Kiran Naidoo · Term 3 reading report");
    card.reportType = QStringLiteral("reading-report");
    card.source = QStringLiteral("tessaly_generate");
    card.studentSlug = QStringLiteral("kiran-naidoo");
    card.studentName = QStringLiteral("Kiran Naidoo");
    card.term = QStringLiteral("3");
    card.year = 2026;
    ReportCardRecord r = test::runTask(repo.create(card));
    const QByteArray pdf = reportcards::ReportCardServer::pdf(card.title);
    // Each step returns the record in its new state, and r is replaced every time because the next
    // step works from it.
    r = test::runTask(repo.uploadPdf(pdf, "Kiran term 3.pdf", r.id, "kiran-naidoo"));
    EXPECT_TRUE(r.hasCurrentFile());
    // The last argument picks the step: true approves, false publishes. The upload comes first,
    // since a record without a current file does not count as approved.
    r = test::runTask(repo.reviewAction("kiran-naidoo", r, true));
    EXPECT_TRUE(r.isApproved());
    r = test::runTask(repo.reviewAction("kiran-naidoo", r, false));
    EXPECT_TRUE(r.isPublished() && r.visibleToParents);
    const ReportCardBinaryFile staffCopy =
        test::runTask(repo.downloadReviewedPdf(r.id, "kiran-naidoo", r.contentRevision));
    EXPECT_EQ(staffCopy.bytes, pdf);
    EXPECT_EQ(staffCopy.fileName, "Kiran term 3.pdf");
    EXPECT_THROW(test::runTask(repo.listForStudent("thandi-dlamini")), api::ApiException)
        << "a learner of another centre";

    // The family: no management, two new shares of Kiran's, one opened and marked read.
    session.tokens->node = familyToken(backend);
    ASSERT_FALSE(session.tokens->node->isEmpty());
    ReportCardListResult family = test::runTask(repo.listForStudent("kiran-naidoo"));
    EXPECT_FALSE(family.canManage);
    // One of the two is the report published above; the other was shared before this test began.
    EXPECT_EQ(newShares(family), 2);
    // Points into family.records, so it is valid only until family is assigned again below; the
    // download and markViewed come before that.
    const ReportCardRecord* mine = nullptr;
    for (const ReportCardRecord& x : family.records)
        if (x.id == r.id)
            mine = &x;
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(test::runTask(repo.downloadPdf(mine->id, "kiran-naidoo")).bytes, pdf);
    test::runTask(repo.markViewed(*mine, "kiran-naidoo"));
    family = test::runTask(repo.listForStudent("kiran-naidoo"));
    // The list is fetched again because the count has to come from the back-end: 2 new shares less
    // the one marked read leaves 1.
    EXPECT_EQ(newShares(family), 1);
    EXPECT_THROW(test::runTask(repo.create(card)), api::ApiException) << "parents cannot create";
    EXPECT_EQ(test::runTask(repo.listForStudent("maya-naidoo")).records.size(), 2)
        << "Maya's published report and the one without its file";
}

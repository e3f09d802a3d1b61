/*
 * Signs in to a development backend running inside the test and reads one centre's report cards
 * through the real API client. The sign-in takes two posts: an email and password buy a first
 * token, and that token is exchanged for the one the client session carries. The repository then
 * lists the centre, and the records are checked one by one and counted per learner. The backend
 * has to be listening before the sign-in, since its addresses are the base of every request made
 * here.
 */
#include "app/api/node_api_client.h"
#include "app/features/report_cards/report_card_repository.h"
#include "app/features/report_cards/report_library.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tools/dev_backend/dev_backend.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;
using devbackend::DevBackend;

namespace {

Json libraryPost(const QString& url, const Json& body) {
    static QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = nam.post(request, QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after ten seconds when no reply comes. The loop is also the timer's receiver,
    // so a timer still pending when the loop goes out of scope does nothing.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    // With exceptions turned off, text that is no JSON gives a discarded value instead of a throw.
    const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    return answer;
}

// Gives an empty string when no account has this email or the exchange answers without a token;
// the caller asserts on that before it builds a client.
QString libraryStaffToken(const DevBackend& b, const QString& email) {
    for (const devbackend::DevAccount& a : b.accounts()) {
        if (a.email != email)
            continue;
        const Json login = libraryPost(
            b.legacyBase() + "/auth/login",
            Json{{"email", a.email.toStdString()}, {"password", a.password.toStdString()}});
        const Json exchanged = libraryPost(
            b.origin() + "/v1/auth/exchange-corvanta-token",
            Json{{"sanctumToken", login.value("token", "")}, {"email", a.email.toStdString()}});
        return QString::fromStdString(exchanged.value("tessalyJwt", ""));
    }
    return {};
}

} // namespace

// The centre list the library reads on the demo: the token's centre alone, every record with
// its tenant and centre, and more than one page for Hillcrest.
TEST(ReportLibraryOnTheDevelopmentBackend, EachCentreSeesItsOwnLearnersRecords) {
    // Declared before the backend so that the folder is removed after the backend has gone.
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    struct Case {
        const char* email;
        const char* centre;
        const char* tenant;
        int minLearners;
    } cases[] = {{"staff@hillcrest.example", "hillcrest", "tenant-hillcrest", 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        test::ApiFixture session;
        session.tokens->node = libraryStaffToken(backend, QString::fromLatin1(c.email));
        ASSERT_FALSE(session.tokens->node->isEmpty());
        api::NodeApiClient::Options o;
        o.config = {backend.legacyBase(), backend.origin(), backend.origin()};
        o.links = session.links();
        ReportCardRepository repo(std::make_shared<api::NodeApiClient>(o));
        const ReportCardListResult list = test::runTask(repo.listForCentre());
        EXPECT_TRUE(list.canManage);
        QHash<QString, int> perLearner;
        for (const ReportCardRecord& r : list.records) {
            EXPECT_EQ(r.centreId.value_or(QString()), QString::fromLatin1(c.centre));
            EXPECT_EQ(r.tenantId.value_or(QString()), QString::fromLatin1(c.tenant));
            ++perLearner[r.studentSlug];
        }
        EXPECT_GE(perLearner.size(), c.minLearners);
        // The comparison is strict: a list that exactly fills one page would not prove that a
        // second one is needed.
        EXPECT_GT(list.records.size(), kLibraryPageSize) << "more than one page";
        for (auto it = perLearner.cbegin(); it != perLearner.cend(); ++it) {
            if (it.key() == u"thandi-dlamini" || it.key() == u"pieter-botha")
                continue; // the review dialog's learners keep their fuller set
            EXPECT_GE(it.value(), 2) << it.key().toStdString();
            EXPECT_LE(it.value(), 3) << it.key().toStdString();
        }
        EXPECT_FALSE(perLearner.contains(QStringLiteral("kiran-naidoo")));
    }
}

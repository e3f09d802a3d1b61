/*
 * Checks against a running development back end that generated reports name the evaluation they
 * were made from. A staff token is first fetched over plain HTTP, in two steps, and then given to
 * two API clients. One client lists a learner's evaluations to find the expected slug, and the
 * other lists the report cards whose source slug must equal it.
 */
#include "app/api/node_api_client.h"
#include "app/auth/token_store.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/report_cards/report_card_repository.h"
#include "plugins/memory_secure_storage.h"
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

// Posts JSON and waits in a local event loop until the reply ends or ten seconds pass. A late,
// empty or malformed answer does not throw: parsing gives a discarded value, which
// reportAreaDemoText() turns into an empty string.
Json reportAreaDemoPost(const QString& url, const Json& body) {
    static QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = nam.post(request, QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The timer is tied to the loop, so it is dropped with the loop when the reply comes first.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    return answer;
}

QString reportAreaDemoText(const Json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string()
               ? QString::fromStdString(j[key].get<std::string>())
               : QString();
}

// Logs the staff account in at the legacy address, then exchanges that token at the other one. If
// the account is absent or a step gives no token, the result is empty, which the test asserts
// against.
QString reportAreaStaffToken(const DevBackend& b) {
    for (const devbackend::DevAccount& a : b.accounts()) {
        if (a.email != u"staff@hillcrest.example")
            continue;
        const Json login = reportAreaDemoPost(
            b.legacyBase() + "/auth/login",
            Json{{"email", a.email.toStdString()}, {"password", a.password.toStdString()}});
        const Json exchanged = reportAreaDemoPost(
            b.origin() + "/v1/auth/exchange-corvanta-token",
            Json{{"sanctumToken", reportAreaDemoText(login, "token").toStdString()},
                 {"email", a.email.toStdString()}});
        return reportAreaDemoText(exchanged, "tessalyJwt");
    }
    return {};
}

} // namespace

// A generated report opened for review from a learner's report area shows the evaluation it was
// made from: the demo's generated reports name one, else the dialog opens on no evaluation.
TEST(ReportAreaOnTheDevelopmentBackend, GeneratedReportsNameTheEvaluationTheyCameFrom) {
    // Declared before the back end, so the folder is removed after the back end is gone.
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    test::ApiFixture session;
    session.tokens->node = reportAreaStaffToken(backend);
    ASSERT_FALSE(session.tokens->node->isEmpty());
    const api::BackendConfig config{backend.legacyBase(), backend.origin(), backend.origin()};
    api::NodeApiClient::Options o;
    o.config = config;
    o.links = session.links();
    ReportCardRepository repo(std::make_shared<api::NodeApiClient>(o));

    auto storage = std::make_shared<plugins::MemorySecureStorage>();
    // This client reads its token from a TokenStore, so the same token is put into the storage
    // behind it.
    storage->values.insert(token_keys::nodeToken, *session.tokens->node);
    evaluation::CorvantaStudentApi::Options c;
    c.config = config;
    c.links = session.links();
    c.tokens = std::make_shared<TokenStore>(storage);
    evaluation::CorvantaStudentApi corvanta(std::move(c));

    struct Case {
        const char* learner;
        const char* evaluation; // the name of the one the reports come from; none: no source
    };
    for (const Case& k : {Case{"thandi-dlamini", "Thandi Dlamini · February assessment"},
                          Case{"pieter-botha", "Pieter Botha · February assessment"}}) {
        SCOPED_TRACE(k.learner);
        const evaluation::EvaluationIndex index =
            test::runTask(corvanta.list(QString::fromLatin1(k.learner)));
        QString slug;
        for (const evaluation::StudentEvaluation& e : index.items)
            if (e.name == QString::fromUtf8(k.evaluation))
                slug = e.evaluationSlug;
        // Without this check, an evaluation that was not found would leave an empty slug, and
        // reports that name no source would match it.
        ASSERT_FALSE(slug.isEmpty());
        const ReportCardListResult listed =
            test::runTask(repo.listForStudent(QString::fromLatin1(k.learner)));
        int generated = 0;
        for (const ReportCardRecord& r : listed.records) {
            // Evaluation reports and records outside the review flow are passed over; the rest
            // count as generated.
            if (!r.reviewManaged || r.reportType == ReportCardRecord::kEvaluationReport)
                continue;
            ++generated;
            EXPECT_EQ(r.sourceEvaluationSlug, slug) << r.title.toStdString();
        }
        // The exact count keeps the test from passing when the loop compared nothing.
        EXPECT_EQ(generated, 5);
    }
}

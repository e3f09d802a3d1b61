/*
 * Starts the development backend inside the test and lets the app's own clients talk to it, to
 * prove that its demo data is enough for the report flows. A staff token comes first, by a login
 * and then an exchange, and is put where the clients look for it. Evaluations listed by the
 * backend become ReportSource values, and generationProblem then says which report types each one
 * allows. The later parts check a PDF download, a refused review action and the seeded lesson
 * results.
 */
#include "app/api/node_api_client.h"
#include "app/auth/token_store.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/models/reading_report_info.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/features/report_cards/report_batch.h"
#include "app/features/report_cards/report_card_repository.h"
#include "app/features/report_cards/report_sources.h"
#include "plugins/memory_secure_storage.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tools/dev_backend/dev_backend.h"
#include "tools/dev_backend/dev_evaluations.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;
using devbackend::DevBackend;

namespace {

// Waits in a local event loop, which keeps network events running while the caller blocks. An
// answer that is not JSON gives a discarded value instead of an exception, and demoText turns that
// into an empty string.
Json demoPost(const QString& url, const Json& body) {
    static QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = nam.post(request, QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after 10 seconds if no answer has finished; what has arrived by then is
    // parsed, and an empty body counts as not JSON. The loop is also the timer's context, so the
    // timer cannot fire on it once it is gone.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
    // The manager does not delete finished replies by itself, so each call has to release its own.
    reply->deleteLater();
    return answer;
}

// The order of the tests matters: reading a missing key of a const Json with [] is undefined, so
// contains must come first. A missing key, another type or a failed parse gives an empty string.
QString demoText(const Json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string()
               ? QString::fromStdString(j[key].get<std::string>())
               : QString();
}

// The gateway token of a centre's staff.
QString staffToken(const DevBackend& b, const QString& email) {
    for (const devbackend::DevAccount& a : b.accounts()) {
        if (a.email != email)
            continue;
        // The login token is only an intermediate: the exchange below trades it, with the same
        // email, for the gateway token that is returned.
        const Json login =
            demoPost(b.legacyBase() + "/auth/login", Json{{"email", a.email.toStdString()},
                                                          {"password", a.password.toStdString()}});
        const Json exchanged =
            demoPost(b.origin() + "/v1/auth/exchange-corvanta-token",
                     Json{{"sanctumToken", demoText(login, "token").toStdString()},
                          {"email", a.email.toStdString()}});
        return demoText(exchanged, "tessalyJwt");
    }
    // No account has this email.
    return {};
}

QString hillcrestStaffToken(const DevBackend& b) {
    return staffToken(b, QStringLiteral("staff@hillcrest.example"));
}

} // namespace

// What the demo offers the review dialog: Thandi's three synced evaluations (one without grade
// and language, one basic-skills check), the evaluation service's PDF, and Pieter without a
// linked parent.
TEST(ReportsOnTheDevelopmentBackend, EvaluationsAndALearnerWithoutParent) {
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    test::ApiFixture session;
    session.tokens->node = hillcrestStaffToken(backend);
    // Stops here if the login or the exchange gave no token, before later requests fail for a less
    // obvious reason.
    ASSERT_FALSE(session.tokens->node->isEmpty());
    auto storage = std::make_shared<plugins::MemorySecureStorage>();
    // The same token is stored a second time because the Corvanta and evaluation clients read it
    // from a TokenStore over this storage and not from the session.
    storage->values.insert(token_keys::nodeToken, *session.tokens->node);
    const api::BackendConfig config{backend.legacyBase(), backend.origin(), backend.origin()};

    evaluation::CorvantaStudentApi::Options c;
    c.config = config;
    c.links = session.links();
    c.tokens = std::make_shared<TokenStore>(storage);
    evaluation::CorvantaStudentApi corvanta(std::move(c));
    const ReportStudent thandi(QStringLiteral("thandi-dlamini"), QStringLiteral("Thandi Dlamini"));
    const evaluation::EvaluationIndex index = test::runTask(corvanta.list(thandi.slug()));
    // Has to stop the test on failure, as the checks below index sources 0 to 2.
    ASSERT_EQ(index.items.size(), 3);
    QList<ReportSource> sources;
    for (const auto& item : index.items)
        sources << ReportSource::fromCorvanta(item, thandi, thandi.slug(), index.grade);
    EXPECT_TRUE(sources[0].session);
    EXPECT_FALSE(sources[1].session) << "no language recorded";
    // The index's own grade was handed to fromCorvanta as well, yet an evaluation recorded without
    // one keeps its grade empty.
    EXPECT_FALSE(sources[1].evaluation->grade);
    // A missing session does not rule out an evaluation report: this source has none and still has
    // no problem.
    EXPECT_EQ(generationProblem(ManagedReportType::evaluation, sources[1]), std::nullopt);
    ASSERT_TRUE(sources[2].session);
    EXPECT_EQ(sources[2].session->path(), evaluation::EvaluationPath::basicSkills);
    // Two fields were never assessed, and a skills report can be made all the same.
    EXPECT_EQ(sources[2].evaluation->unassessedFields,
              (QStringList{"speed_reading", "comprehension"}));
    EXPECT_EQ(generationProblem(ManagedReportType::skills, sources[2]), std::nullopt);

    evaluation::EvaluationRemoteApi::Options e;
    e.config = config;
    e.links = session.links();
    e.tokens = std::make_shared<TokenStore>(storage);
    e.reportFolders = [d = dir.path()] { return QStringList{d}; };
    CorvantaReportService reports(std::make_shared<evaluation::EvaluationRemoteApi>(std::move(e)));
    const auto pdf = test::runTask(reports.fetchEvaluationPdf(sources[0].evaluation->evaluationSlug,
                                                              QStringLiteral("evaluation-report")));
    // PDF files begin with these four bytes, so an error text or a JSON answer would not pass.
    EXPECT_TRUE(pdf.bytes.startsWith("%PDF"));

    api::NodeApiClient::Options o;
    o.config = config;
    o.links = session.links();
    ReportCardRepository repo(std::make_shared<api::NodeApiClient>(o));
    const ReportCardListResult pieter = test::runTask(repo.listForStudent("pieter-botha"));
    // Ends up with the last approved report in the list; the assertion below guards the
    // dereference.
    std::optional<ReportCardRecord> approved;
    for (const ReportCardRecord& r : pieter.records) {
        if (r.isApproved())
            approved = r;
    }
    ASSERT_TRUE(approved);
    QString code;
    // If the action succeeds, nothing sets code and the comparison with NO_LINKED_PARENT fails, so
    // the test demands a refusal with this very code.
    try {
        test::runTask(repo.reviewAction("pieter-botha", *approved, false));
    } catch (...) {
        code = reportFailure(std::current_exception()).code();
    }
    EXPECT_EQ(code, "NO_LINKED_PARENT");
}

// Each centre's staff can make every term report of a learner of theirs: an evaluation with a
// recorded grade and language, and, for a learner with lessons in the cloud, lessons read at
// levels up to the learner's level now (so the report's current level tops its history).
TEST(ReportsOnTheDevelopmentBackend, BothCentresHaveLearnersToReportOn) {
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    const api::BackendConfig config{backend.legacyBase(), backend.origin(), backend.origin()};
    struct Case {
        const char* staff;
        const char* learner;
        const char* name;
    };
    // Learners are paired with the staff of their own centre. The backend is shared by the four
    // cases, but session, storage and token are made anew for each.
    for (const Case& k : {Case{"staff@hillcrest.example", "thandi-dlamini", "Thandi Dlamini"},
                          Case{"staff@riverside.example", "kiran-naidoo", "Kiran Naidoo"},
                          Case{"staff@riverside.example", "maya-naidoo", "Maya Naidoo"},
                          Case{"staff@riverside.example", "lwazi-mokoena", "Lwazi Mokoena"}}) {
        SCOPED_TRACE(k.learner);
        test::ApiFixture session;
        auto storage = std::make_shared<plugins::MemorySecureStorage>();
        storage->values.insert(token_keys::nodeToken,
                               staffToken(backend, QString::fromLatin1(k.staff)));
        evaluation::CorvantaStudentApi::Options c;
        c.config = config;
        c.links = session.links();
        c.tokens = std::make_shared<TokenStore>(storage);
        evaluation::CorvantaStudentApi corvanta(std::move(c));
        const ReportStudent learner(QString::fromLatin1(k.learner), QString::fromLatin1(k.name));
        const evaluation::EvaluationIndex index = test::runTask(corvanta.list(learner.slug()));
        // Collects over all evaluations of a learner, so the three types may come from different
        // ones: evaluation and reading from one and skills from another still make 3.
        QSet<ManagedReportType> possible;
        for (const auto& item : index.items) {
            const ReportSource source =
                ReportSource::fromCorvanta(item, learner, learner.slug(), index.grade);
            for (ManagedReportType type : {ManagedReportType::evaluation,
                                           ManagedReportType::reading, ManagedReportType::skills})
                if (!generationProblem(type, source))
                    possible.insert(type);
        }
        EXPECT_EQ(possible.size(), 3);
    }

    struct Level {
        const char* learner;
        int now; // the learner's level in the seed
    };
    for (const Level& l : {Level{"thandi-dlamini", 5}, Level{"lwazi-mokoena", 7}}) {
        SCOPED_TRACE(l.learner);
        QList<QVariantMap> rows;
        // The seed rows of every learner go in both times, and the slug passed to fromResults
        // tells it whose progress is wanted. Values that are not strings are read as int, so a
        // null, list or object in the seed would throw here.
        for (const auto& [id, row] : devbackend::demoCloudResults()) {
            QVariantMap map;
            for (const auto& [key, value] : row.items())
                map.insert(QString::fromStdString(key),
                           value.is_string()
                               ? QVariant(QString::fromStdString(value.get<std::string>()))
                               : QVariant(value.get<int>()));
            rows << map;
        }
        const ReadingReportProgress progress =
            ReadingReportProgress::fromResults(rows, l.now, QString::fromLatin1(l.learner));
        EXPECT_EQ(progress.lessonCount, 3);
        EXPECT_EQ(progress.latestLevel, l.now);
        // A lesson without a level counts as 0 and passes. For Thandi at level 5, a lesson read at
        // level 6 would fail.
        for (const ReadingReportLesson& lesson : progress.lessons)
            EXPECT_LE(lesson.level.value_or(0), l.now);
        // Looks at the first seed row in both rounds, whichever learner is being checked, so it
        // depends on the order of the seed: that row must be Thandi's.
        EXPECT_EQ(QString::fromStdString(devbackend::demoCloudResultsFolder(
                      devbackend::demoCloudResults().front().second)),
                  "tenants/tenant-hillcrest/students/thandi-dlamini/results/");
    }
}

/*
 * Checks the development back-end's learning documents at three levels: DevLearning called
 * directly, the same routes over HTTP with real sign-ins, and the app's own identity resolver
 * reading the answer. The direct test keeps one DevLearning object throughout, so sharing,
 * activation and uploads build up and its steps depend on their order. The HTTP tests each start a
 * DevBackend in a temporary directory and get a token before asking for a learner. What they
 * compare is the status code, the item count and the learner aliases.
 */
#include "app/core/json.h"
#include "app/features/family_core/learning_documents_json.h"
#include "app/features/family_learning/arcade_insights_identity.h"
#include "app/features/family_learning/learning_progress_summary.h"
#include "tests/family/dev_family_session.h"
#include "tests/family_client/family_client_fixture.h"
#include "tools/dev_backend/dev_backend.h"
#include "tools/dev_backend/dev_learning.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using devbackend::DevLearning;

// Each parser returns an optional route: the learner and whatever follows "/learning". A bare
// learning path gives an empty rest, while a path that stops before "/learning" or goes on with an
// unknown tail gives no route.
TEST(DevLearningRoutes, TheThreeLearningPathsNameTheirLearner) {
    const auto parent = DevLearning::parentRoute(
        QStringLiteral("/v1/families/fam-1/players/kiran-naidoo/learning/results"));
    // Fatal on purpose, since the next lines dereference the optional.
    ASSERT_TRUE(parent.has_value());
    EXPECT_EQ(parent->playerId, "kiran-naidoo");
    EXPECT_EQ(parent->rest, "/results");
    EXPECT_EQ(DevLearning::childRoute(QStringLiteral("/v1/player/learning"))->rest, "");
    EXPECT_EQ(DevLearning::staffRoute(
                  QStringLiteral("/v1/app/arcade/students/kiran-naidoo/learning/leaderboard"))
                  ->rest,
              "/leaderboard");
    EXPECT_FALSE(DevLearning::staffRoute(QStringLiteral("/v1/app/arcade/students/kiran-naidoo")));
    EXPECT_FALSE(DevLearning::childRoute(QStringLiteral("/v1/player/learning/other")));
}

TEST(DevLearningRoutes, KiransSeededRoundsUploadsCommandsAndSharing) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The clock returns the one captured instant on each call, so the times do not drift while the
    // test runs. The summary below is taken one second after that instant.
    DevLearning learning([now] { return now; });
    const DevLearning::Route results{QStringLiteral("kiran-naidoo"), QStringLiteral("/results")};
    DevLearning::Answer parent = learning.handle(QStringLiteral("GET"), results, Json::object(),
                                                 DevLearning::Viewer::parent);
    ASSERT_EQ(parent.status, 200);
    EXPECT_EQ(parent.body["items"].size(), 30u);
    const family::LearningProgressSummary summary = family::LearningProgressSummary::fromResponse(
        family::learningResultsFromJson(parent.body), std::nullopt,
        QStringLiteral("family_player:kiran-naidoo"), now.addSecs(1));
    // The counts belong together: 30 items are 28 accepted rows plus the two items of the pair,
    // which count as a single rejection.
    EXPECT_EQ(summary.rejected, 1); // the contradictory pair
    EXPECT_EQ(summary.rows.size(), 28);
    bool trend = false;
    // One group with a trend is enough, since a group's trend is optional and may be absent.
    for (const family::LearningProgressGroup& g : summary.groups)
        trend = trend || g.trend().has_value();
    EXPECT_TRUE(trend);

    // Staff see rows only once the parent shares.
    DevLearning::Answer staff =
        learning.handle(QStringLiteral("GET"), results, Json::object(), DevLearning::Viewer::staff);
    // Before sharing, staff get an empty list and an explicit shared flag, so a screen can tell
    // "not shared" from "no rounds yet".
    EXPECT_TRUE(staff.body["items"].empty());
    EXPECT_EQ(staff.body["shared"], false);
    const DevLearning::Route commands{QStringLiteral("kiran-naidoo"), QStringLiteral("/commands")};
    // Sharing is the parent's decision: the same command that is refused here with 403 succeeds
    // below when only the viewer changes.
    EXPECT_EQ(learning
                  .handle(QStringLiteral("POST"), commands, family::learningSharingCommand(true),
                          DevLearning::Viewer::staff)
                  .status,
              403);
    EXPECT_EQ(learning
                  .handle(QStringLiteral("POST"), commands, family::learningSharingCommand(true),
                          DevLearning::Viewer::parent)
                  .body,
              Json::parse(R"({"centreSharing":true,"shared":true})"));
    staff =
        learning.handle(QStringLiteral("GET"), results, Json::object(), DevLearning::Viewer::staff);
    EXPECT_EQ(staff.body["items"].size(), 30u);
    // reading_booster is active before this command, so the answer holds the whole list and not
    // just the new activation. JSON arrays compare in order, so memory_booster must come second.
    EXPECT_EQ(learning
                  .handle(QStringLiteral("POST"), commands,
                          family::learningActivationCommand(QStringLiteral("memory_booster"), true),
                          DevLearning::Viewer::parent)
                  .body,
              Json::parse(R"({"activated":["reading_booster","memory_booster"]})"));

    // The child's upload is accepted by key and shows in the parent's results.
    Json round = parent.body["items"][0];
    // The copied round needs an id of its own to count as a new one. The back-end accepts it under
    // the key "practice:" plus that id, and the parent's list grows from 30 to 31.
    round["id"] = "uploaded-1";
    const DevLearning::Answer upload =
        learning.handle(QStringLiteral("POST"), results, family::learningUploadBody({round}),
                        DevLearning::Viewer::child);
    EXPECT_EQ(upload.body["accepted"], Json::parse(R"(["practice:uploaded-1"])"));
    EXPECT_EQ(upload.body["learnerId"], "family_player:kiran-naidoo");
    parent = learning.handle(QStringLiteral("GET"), results, Json::object(),
                             DevLearning::Viewer::parent);
    EXPECT_EQ(parent.body["items"].size(), 31u);
    // A parent cannot upload for the child.
    EXPECT_EQ(learning
                  .handle(QStringLiteral("POST"), results, family::learningUploadBody({round}),
                          DevLearning::Viewer::parent)
                  .status,
              404);
}

} // namespace
} // namespace tessaly::test

namespace tessaly::test {
namespace {

// Sends one request and blocks in a local event loop until it finishes or five seconds pass. A
// null body sends no bytes and an empty bearer sends no Authorization header. An answer that is
// not JSON comes back as null, so callers that care about refusals pass status.
Json learningOwnerCall(const QByteArray& method, const QString& url, const Json& body = nullptr,
                       const QString& bearer = {}, int* status = nullptr) {
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    const QByteArray bytes = body.is_null() ? QByteArray() : json::dump(body);
    QNetworkReply* reply = nam.sendCustomRequest(request, method, bytes);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's receiver, so a timer still pending when the function returns is
    // dropped with it.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    // Without an HTTP response the attribute is an invalid variant and the status becomes 0, which
    // matches no expected code.
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto parsed = json::parse(reply->readAll());
    reply->deleteLater();
    return parsed.value_or(Json());
}

// Returns the first account of that kind, or a default-constructed one when none has it.
devbackend::DevAccount learningOwnerAccount(const devbackend::DevBackend& b, const QString& kind) {
    for (const devbackend::DevAccount& a : b.accounts())
        if (a.kind == kind)
            return a;
    return {};
}

TEST(DevLearningRoutes, AParentReadsOnlyTheLearnersOfTheirOwnFamily) {
    QTemporaryDir dir;
    devbackend::DevBackend backend(devbackend::DevBackendOptions{dir.path()});
    ASSERT_TRUE(backend.listen());
    const devbackend::DevAccount parent = learningOwnerAccount(backend, QStringLiteral("family"));
    // A parent signs in twice: the password buys an idToken, and the app session call then trades
    // that for the tessalyJwt which the learning routes take.
    const Json cloud = learningOwnerCall(
        "POST", backend.cloudOrigin() + "/v1/accounts:signInWithPassword?key=local-api-key",
        Json{{"email", parent.email.toStdString()},
             {"password", parent.password.toStdString()},
             {"returnSecureToken", true}});
    const QString parentJwt = json::toQString(
        json::member(learningOwnerCall("POST", backend.origin() + "/v1/app/session",
                                       Json{{"accountType", "parent"}},
                                       json::toQString(json::member(cloud, "idToken"))),
                     "tessalyJwt"));
    ASSERT_FALSE(parentJwt.isEmpty());
    const devbackend::DevAccount staff =
        learningOwnerAccount(backend, QStringLiteral("centre staff"));
    const Json login = learningOwnerCall(
        "POST", backend.legacyBase() + "/auth/login",
        Json{{"email", staff.email.toStdString()}, {"password", staff.password.toStdString()}});
    const QString staffJwt = json::toQString(json::member(
        learningOwnerCall("POST", backend.origin() + "/v1/auth/exchange-corvanta-token",
                          Json{{"sanctumToken", json::member(login, "token")},
                               {"email", staff.email.toStdString()}}),
        "tessalyJwt"));
    // An empty token would be sent as no token at all, and the 403 case below would turn into a
    // second 401 case.
    ASSERT_FALSE(staffJwt.isEmpty());

    // The refusals differ by cause: 401 without a token, 403 for a valid token of another account,
    // and 404 when the guardian's own token asks for a family or player that does not match.
    const struct {
        const char* name;
        QString path;
        QString bearer;
        int status;
    } cases[] = {
        {"the guardian", QStringLiteral("/family-naidoo/players/kiran-naidoo/learning/results"),
         parentJwt, 200},
        {"no token", QStringLiteral("/family-naidoo/players/kiran-naidoo/learning"), QString(),
         401},
        {"another account's valid token",
         QStringLiteral("/family-naidoo/players/kiran-naidoo/learning/results"), staffJwt, 403},
        {"another family", QStringLiteral("/family-other/players/kiran-naidoo/learning"), parentJwt,
         404},
        {"a player of no family", QStringLiteral("/family-naidoo/players/stranger/learning"),
         parentJwt, 404},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        int status = 0;
        const Json answer =
            learningOwnerCall("GET", backend.origin() + QStringLiteral("/v1/families") + k.path,
                              nullptr, k.bearer, &status);
        EXPECT_EQ(status, k.status);
        if (k.status == 200)
            EXPECT_EQ(answer["items"].size(), 30u);
    }
    // A command of another account changes nothing either.
    int status = 0;
    learningOwnerCall(
        "POST",
        backend.origin() +
            QStringLiteral("/v1/families/family-naidoo/players/kiran-naidoo/learning/commands"),
        Json{{"kind", "centre-sharing"}, {"enabled", true}}, staffJwt, &status);
    EXPECT_EQ(status, 403);
}

// The demo's learning documents name their learner as the parent's strict identity reader takes
// them: the home player's "Original insights" read its one home journal, and the child's own
// upload still finds its arcade id among the aliases.
class DevLearningIdentity : public FamilyClientTest {};

// The resolver must accept the home player's own id as the slug, and the document must list
// exactly two aliases in this order: the prefixed learner id, then the bare id.
TEST_F(DevLearningIdentity, TheHomePlayersAliasesNameOneJournal) {
    QTemporaryDir dir;
    devbackend::DevBackend backend(devbackend::DevBackendOptions{dir.path()});
    ASSERT_TRUE(backend.listen());
    bearer = family::dev_session::familyJwt(backend);
    family::ArcadeInsightsIdentityRequest r;
    family::FamilyRepositoryOptions o = options();
    // The lambda holds the backend by reference. That works because the backend is declared before
    // the repository and so outlives it.
    o.gatewayBaseUrl = [&backend]() -> QString { return backend.origin() + QStringLiteral("/v1"); };
    r.repository = std::make_shared<family::FamilyRepository>(o);
    r.familyId = QStringLiteral("family-naidoo");
    // A home id is "home_" followed by the 64 lowercase hex digits of a SHA-256, 69 characters in
    // all.
    r.playerId = QStringLiteral("home_") +
                 QString::fromLatin1(
                     QCryptographicHash::hash("naidoo family", QCryptographicHash::Sha256).toHex());
    r.current = [] { return true; };
    EXPECT_EQ(runTask(family::resolveArcadeInsightsSlug(r)), r.playerId);
    const Json document = runTask(r.repository->request(QStringLiteral("/family-naidoo/players/") +
                                                        r.playerId + QStringLiteral("/learning")));
    EXPECT_EQ(
        document["learnerAliases"],
        Json::array({json::toStd(DevLearning::learnerIdOf(r.playerId)), json::toStd(r.playerId)}));
}

} // namespace
} // namespace tessaly::test

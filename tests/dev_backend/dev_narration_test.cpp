/*
 * Runs a whole DevBackend on a local port and checks its narration route over real HTTP. A staff
 * account from the back-end's own list is signed in for a gateway token, the token is used to post
 * a text, and the audio address in the reply is then fetched as a separate request. One test needs
 * espeak-ng on the machine; the other turns narration off and so runs without it.
 */
#include "tools/dev_backend/dev_backend.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace tessaly::devbackend {
namespace {

// Keeps the raw bytes beside the parsed body because a clip is audio, not JSON.
struct Reply {
    int status = 0;
    Json body;
    QByteArray raw;
    QByteArray type;
};

Reply send(const QByteArray& method, const QString& url, const Json& body = nullptr,
           const QString& bearer = {}) {
    static QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    // A null body is sent as no bytes at all, not as the JSON text "null".
    QNetworkReply* reply = nam.sendCustomRequest(
        request, method, body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after 20 seconds if nothing has arrived. The status attribute is then unset
    // and reads as 0, so the caller's status check fails instead of the test hanging. The loop is
    // the timer's receiver, so a timer still pending when the loop is destroyed does nothing.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    Reply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.raw = reply->readAll();
    r.type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // With exceptions off, bytes that are not JSON give a discarded value, which str() turns into
    // an empty string.
    r.body = Json::parse(r.raw.toStdString(), nullptr, false);
    reply->deleteLater();
    return r;
}

QString str(const Json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string()
               ? QString::fromStdString(j[key].get<std::string>())
               : QString();
}

// Signs in the first centre staff account in two steps: the legacy login gives a token, and the
// gateway exchanges it for its own. A failure at either step, or no staff account, ends as an
// empty string, so callers that depend on the token check for that first.
QString staffJwt(const DevBackend& backend) {
    for (const DevAccount& a : backend.accounts()) {
        if (a.kind != QLatin1String("centre staff"))
            continue;
        const Reply login =
            send("POST", backend.legacyBase() + "/auth/login",
                 Json{{"email", a.email.toStdString()}, {"password", a.password.toStdString()}});
        return str(send("POST", backend.origin() + "/v1/auth/exchange-corvanta-token",
                        Json{{"sanctumToken", str(login.body, "token").toStdString()},
                             {"email", a.email.toStdString()}})
                       .body,
                   "tessalyJwt");
    }
    return {};
}

} // namespace

// The narration path sits under "/api" but takes the gateway bearer, not the legacy one.
TEST(DevNarration, RendersAWavForAGatewayBearerAndServesIt) {
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty())
        GTEST_SKIP() << "espeak-ng is not installed";
    QTemporaryDir dir;
    DevBackend backend({dir.path()});
    ASSERT_TRUE(backend.listen());
    const QString path = backend.origin() + "/api/narration/spelling-bee";
    // The text holds shell characters on purpose: it must be narrated like other text and answer
    // 200.
    const Json body{{"text", "garden; rm -rf /"}, {"languageCode", "en-ZA"}};
    EXPECT_EQ(send("POST", path, body).status, 401);
    EXPECT_EQ(send("POST", path, body, QStringLiteral("not-a-token")).status, 401);
    const QString jwt = staffJwt(backend);
    ASSERT_FALSE(jwt.isEmpty());
    const Reply made = send("POST", path, body, jwt);
    ASSERT_EQ(made.status, 200) << made.raw.toStdString();
    const QString address = str(made.body, "audioUrl");
    ASSERT_TRUE(address.startsWith(backend.origin() + "/narration/")) << address.toStdString();
    // The clip is fetched without a bearer, unlike the request that made it.
    const Reply clip = send("GET", address);
    EXPECT_EQ(clip.status, 200);
    EXPECT_EQ(clip.type, "audio/wav");
    EXPECT_TRUE(clip.raw.startsWith("RIFF"));
    // Afrikaans has a voice of its own; a blank text is refused.
    const Reply af = send("POST", path, Json{{"text", "tuin"}, {"languageCode", "af-ZA"}}, jwt);
    EXPECT_EQ(af.status, 200);
    EXPECT_NE(str(af.body, "audioUrl"), address);
    EXPECT_EQ(send("POST", path, Json{{"text", "  "}}, jwt).status, 400);
    EXPECT_EQ(send("GET", backend.origin() + "/narration/../dev_backend_state.json").status, 404);
}

TEST(DevNarration, OffItAnswersUnavailable) {
    QTemporaryDir dir;
    DevBackendOptions options{dir.path()};
    options.narration = false;
    DevBackend backend(options);
    ASSERT_TRUE(backend.listen());
    // A valid token is sent so that the 503 comes from the switched-off option and not from the
    // 401 check.
    const QString jwt = staffJwt(backend);
    EXPECT_EQ(send("POST", backend.origin() + "/api/narration/spelling-bee",
                   Json{{"text", "garden"}, {"languageCode", "en-ZA"}}, jwt)
                  .status,
              503);
}

} // namespace tessaly::devbackend

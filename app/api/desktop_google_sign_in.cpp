#include "app/api/desktop_google_sign_in.h"

#include "app/api/api_errors.h"
#include "app/core/async.h"
#include "app/core/http/http_client.h"
#include "app/core/json.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <stdexcept>

namespace tessaly {
namespace {

QString base64url(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// An answer that is not what the gateway promises; log detail only.
class DesktopAuthDecodeError : public TessalyException {
public:
    explicit DesktopAuthDecodeError(QString message)
        : TessalyException(std::move(message), NotForUsers{}) {}
};

[[noreturn]] void fail(const QString& text) {
    throw api::StateError(text);
}

QCoro::Task<http::HttpResponse> timedPost(http::HttpClient& client, QString path, Json body,
                                          std::chrono::milliseconds limit, QString label) {
    http::HttpRequest request = client.newRequest(QStringLiteral("POST"), path);
    request.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    request.body = std::move(body);
    // Every status is the caller's to read.
    request.validateStatus = [](int) { return true; };
    auto fetch = client.fetch(std::move(request));
    auto timed = async::withTimeout(std::move(fetch), limit, label);
    http::HttpResponse response = co_await std::move(timed);
    co_return response;
}

} // namespace

const QString DesktopGoogleSignIn::kUnavailable = QStringLiteral(
    "Google sign-in is temporarily unavailable. Use email or Corvanta login, or contact support.");
const QString DesktopGoogleSignIn::kPageNotOpened =
    QStringLiteral("The secure sign-in page could not be opened.");
const QString DesktopGoogleSignIn::kCancelled = QStringLiteral("Sign-in cancelled.");
const QString DesktopGoogleSignIn::kExpired =
    QStringLiteral("This sign-in expired. Please try again.");
const QString DesktopGoogleSignIn::kNotConfirmed =
    QStringLiteral("Sign-in could not be confirmed.");
const QString DesktopGoogleSignIn::kTimedOut =
    QStringLiteral("Google sign-in timed out. Please try again.");

PkcePair makePkcePair() {
    QByteArray bytes(32, Qt::Uninitialized);
    // The system generator reads the operating system's secure source.
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    PkcePair pair;
    pair.verifier = base64url(bytes);
    pair.challenge = pkceChallengeOf(pair.verifier);
    return pair;
}

QString pkceChallengeOf(const QString& verifier) {
    return base64url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

DesktopGoogleSignIn::DesktopGoogleSignIn(std::unique_ptr<http::HttpClient> client,
                                         BrowserOpener open, Delay delay, Options options)
    : client_(std::move(client)), open_(std::move(open)), delay_(std::move(delay)),
      options_(std::move(options)) {
    if (!client_ || !open_ || !delay_)
        throw std::invalid_argument("DesktopGoogleSignIn needs a client, an opener and a delay");
}

DesktopGoogleSignIn::~DesktopGoogleSignIn() = default;

QCoro::Task<QString> DesktopGoogleSignIn::signIn(std::function<bool()> cancelled) {
    std::exception_ptr failure;
    QString token;
    try {
        auto run = attempt(std::move(cancelled));
        token = co_await std::move(run);
    } catch (...) {
        failure = std::current_exception();
    }
    client_.reset();
    if (failure) {
        debugLog(QStringLiteral("[google-sign-in] failed: ") + logErrorText(failure));
        std::rethrow_exception(failure);
    }
    co_return token;
}

QCoro::Task<QString> DesktopGoogleSignIn::attempt(std::function<bool()> cancelled) {
    const PkcePair pair = makePkcePair();
    const QString base = options_.endpoint;

    auto startCall = timedPost(*client_, base + QStringLiteral("/start"),
                               Json{{"challenge", json::toStd(pair.challenge)}},
                               options_.startLimit, QStringLiteral("Google sign-in start"));
    const http::HttpResponse started = co_await std::move(startCall);
    if (started.statusCode != 200)
        fail(kUnavailable);
    if (!started.data.is_object())
        throw DesktopAuthDecodeError(QStringLiteral("the sign-in start answer is not an object"));
    const auto url = started.data.find("url");
    const auto id = started.data.find("id");
    if (url == started.data.end() || !url->is_string() || id == started.data.end() ||
        !id->is_string())
        fail(kPageNotOpened);
    const QUrl page(json::toQString(*url), QUrl::StrictMode);
    if (!page.isValid() || page.scheme() != QLatin1String("https") || page.host().isEmpty() ||
        !page.userInfo().isEmpty())
        fail(kPageNotOpened);
    if (!open_(page))
        fail(kPageNotOpened);
    debugLog(QStringLiteral("[google-sign-in] page opened host=") + page.host());
    const QString attemptId = json::toQString(*id);

    for (int poll = 0; poll < options_.maxPolls; ++poll) {
        if (cancelled && cancelled())
            fail(kCancelled);
        auto wait = delay_(options_.pollInterval);
        co_await std::move(wait);
        auto redeemCall = timedPost(
            *client_, base + QStringLiteral("/redeem"),
            Json{{"id", json::toStd(attemptId)}, {"verifier", json::toStd(pair.verifier)}},
            options_.redeemLimit, QStringLiteral("Google sign-in confirmation"));
        const http::HttpResponse redeemed = co_await std::move(redeemCall);
        if (redeemed.statusCode == 202)
            continue;
        if (redeemed.statusCode != 200)
            fail(kExpired);
        if (!redeemed.data.is_object())
            throw DesktopAuthDecodeError(
                QStringLiteral("the sign-in confirmation answer is not an object"));
        const auto custom = redeemed.data.find("customToken");
        if (custom == redeemed.data.end() || !custom->is_string() ||
            json::toQString(*custom).isEmpty())
            fail(kNotConfirmed);
        if (cancelled && cancelled())
            fail(kCancelled);
        QString token = json::toQString(*custom);
        co_return token;
    }
    fail(kTimedOut);
}

} // namespace tessaly

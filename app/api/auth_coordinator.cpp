#include "app/api/auth_coordinator.h"

#include "app/auth/token_store.h"
#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/services/device/device_id_service.h"

#include <stdexcept>

namespace tessaly::api {
namespace {

// Started and left to run: its failure never reaches the sign-in.
QCoro::Task<void> recordInBackground(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        debugLog(QStringLiteral("[auth] identity state not recorded: ") +
                 logErrorText(std::current_exception()));
    }
}

QCoro::Task<QList<StudentDto>> guardianRoster(std::shared_ptr<StudentsApi> students, QString slug) {
    co_return co_await students->getGuardianStudents(std::move(slug));
}

} // namespace

AuthCoordinator::AuthCoordinator(std::shared_ptr<AuthApi> auth,
                                 std::shared_ptr<StudentsApi> students, db::DBHelper& db,
                                 std::shared_ptr<TokenStore> tokens,
                                 std::shared_ptr<Preferences> preferences, Options options)
    : auth_(std::move(auth)), students_(std::move(students)), db_(db), tokens_(std::move(tokens)),
      preferences_(std::move(preferences)), options_(std::move(options)) {
    if (!auth_ || !students_ || !tokens_ || !preferences_)
        throw std::invalid_argument("AuthCoordinator needs every collaborator");
    if (!options_.deviceId)
        options_.deviceId = [] { return DeviceIdService::getDeviceId(); };
    if (!options_.deviceLabel)
        options_.deviceLabel = [] { return DeviceIdService::defaultDeviceLabel(); };
}

bool AuthCoordinator::isGuardianLikeRole(const QString& role) {
    const QString r = role.trimmed().toLower();
    return r.contains(QStringLiteral("guardian")) || r.contains(QStringLiteral("parent"));
}

bool AuthCoordinator::looksLikeJwt(const QString& token) {
    if (token.isEmpty())
        return false;
    const QStringList parts = token.split(u'.');
    return parts.size() == 3 && std::all_of(parts.begin(), parts.end(), [](const QString& p) {
               return !p.trimmed().isEmpty();
           });
}

QCoro::Task<AuthCoordinatorResult> AuthCoordinator::signInWithCorvanta(QString email,
                                                                       QString password) {
    auto readId = options_.deviceId();
    const QString deviceId = co_await async::withTimeout(
        std::move(readId), options_.deviceIdTimeout, QStringLiteral("device id"));
    const QString label = options_.deviceLabel();

    auto login = auth_->login(deviceId, label, email, password);
    AuthSession session;
    try {
        session = co_await async::withTimeout(std::move(login), options_.loginTimeout,
                                              QStringLiteral("credential login"));
    } catch (const StepTimeoutException&) {
        throw SignInTimeoutException(QStringLiteral("Credential login timed out."));
    }

    const bool guardianLike = isGuardianLikeRole(session.role);
    const QString persona = guardianLike ? QStringLiteral("parent") : QStringLiteral("institution");
    if (guardianLike)
        co_await tokens_->clearIdentityInstitutionToken();
    else
        co_await tokens_->clearIdentityParentToken();

    QString guardianSlug;
    if (guardianLike)
        guardianSlug =
            (session.guardianId.trimmed().isEmpty() ? session.userSlug : session.guardianId)
                .trimmed();
    QStringList studentSlugs = session.studentSlugs;
    Json linked = session.linkedStudents.is_array() ? session.linkedStudents : Json::array();
    const QString token = session.token.trimmed();
    const bool legacyToken = !token.isEmpty() && !looksLikeJwt(token);

    if (guardianLike && !guardianSlug.isEmpty() && legacyToken) {
        try {
            auto roster = guardianRoster(students_, guardianSlug);
            const QList<StudentDto> fetched = co_await async::withTimeout(
                std::move(roster), options_.rosterTimeout, QStringLiteral("guardian roster"));
            if (linked.empty())
                for (const StudentDto& s : fetched)
                    linked.push_back(s.toJson());
            if (studentSlugs.isEmpty()) {
                for (const StudentDto& s : fetched) {
                    const QString slug = s.slug.trimmed();
                    if (!slug.isEmpty() && !studentSlugs.contains(slug))
                        studentSlugs << slug;
                }
            }
        } catch (...) {
            debugLog(QStringLiteral("[auth] guardian roster skipped: ") +
                     logErrorText(std::current_exception()));
        }
    }

    AuthSession completed = session;
    completed.guardianId = guardianSlug;
    completed.studentSlugs = studentSlugs;
    completed.linkedStudents = linked;

    bool connected = false;
    try {
        auto connect = connectNodeSession(deviceId, email, session.token);
        connected = co_await async::withTimeout(std::move(connect), options_.connectTimeout,
                                                QStringLiteral("gateway session"));
    } catch (const StepTimeoutException&) {
        connected = false;
    }

    db::IdentityAuthState state;
    state.cloudConnected = connected;
    state.franchiseSlug = session.franchiseSlug.trimmed();
    state.guardianSlug = guardianSlug;
    state.persona = persona;
    state.studentSlugs = studentSlugs;
    state.userId = session.userSlug;
    async::detach(QStringLiteral("auth"), recordInBackground(db_.saveIdentityAuthState(state)));

    auto prefs = saveCloudPrefs(connected, session.franchiseSlug.trimmed(), guardianSlug, persona,
                                studentSlugs);
    try {
        co_await async::withTimeout(std::move(prefs), options_.prefsTimeout,
                                    QStringLiteral("login state"));
    } catch (const StepTimeoutException&) {
        throw SignInTimeoutException(QStringLiteral("Saving login state timed out."));
    }

    AuthCoordinatorResult result{completed, connected, persona};
    co_return result;
}

QCoro::Task<bool> AuthCoordinator::connectNodeSession(QString deviceId, QString email,
                                                      QString token) {
    const QString trimmed = token.trimmed();
    if (looksLikeJwt(trimmed)) {
        co_await tokens_->saveNodeToken(trimmed);
        co_return true;
    }
    co_return co_await exchangeForGatewaySession(std::move(deviceId), std::move(email), trimmed);
}

QCoro::Task<bool> AuthCoordinator::exchangeForGatewaySession(QString deviceId, QString email,
                                                             QString token) {
    try {
        http::BaseOptions base;
        base.baseUrl = options_.config.gatewayOrigin();
        base.timeouts = {options_.exchangeTimeout, options_.exchangeTimeout,
                         options_.exchangeTimeout};
        base.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
        base.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
        http::HttpClient client(base, options_.transport);
        Json body{{"sanctumToken", json::toStd(token.trimmed())},
                  {"email", json::toStd(email.trimmed())}};
        const QString id = deviceId.trimmed();
        if (!id.isEmpty())
            for (const char* key : {"deviceId", "device_id", "deviceUuid", "device_uuid"})
                body[key] = json::toStd(id);
        http::HttpResponse response =
            co_await client.post(QStringLiteral("/v1/auth/exchange-corvanta-token"), body);
        const Json answer = response.data.is_object() ? response.data : Json::object();
        QString jwt;
        if (auto t = json::readString(answer, {"tessalyJwt"}))
            jwt = t->trimmed();
        else if (auto t2 = json::readString(answer, {"token"}))
            jwt = t2->trimmed();
        if (jwt.isEmpty())
            co_return false;
        co_await tokens_->saveNodeToken(jwt);
        co_return true;
    } catch (...) {
        debugLog(QStringLiteral("[auth] gateway token exchange failed: ") +
                 logErrorText(std::current_exception()));
        co_return false;
    }
}

QCoro::Task<void> AuthCoordinator::saveCloudPrefs(bool connected, QString franchiseSlug,
                                                  QString guardianSlug, QString persona,
                                                  QStringList studentSlugs) {
    auto prefs = preferences_;
    co_await prefs->setBool(cloud_keys::connected, connected);
    co_await prefs->setString(cloud_keys::persona, persona);
    co_await prefs->setString(cloud_keys::franchiseSlug, franchiseSlug.trimmed());
    co_await prefs->setString(cloud_keys::guardianSlug, guardianSlug);
    co_await prefs->setStringList(cloud_keys::studentSlugs, studentSlugs);
    co_await prefs->remove(cloud_keys::statusMessage);
}

} // namespace tessaly::api

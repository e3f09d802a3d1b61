/*
 * Finds the nearest franchise for a phone number from the device's position and a web service's
 * answer. The repository runs the stages in order: the location service checks availability and
 * permission and reads the position, the API service posts it with the phone number, and the
 * extract functions pick a name and a link out of the JSON. The answer's layout is not taken for
 * granted, so several spellings and nestings are tried. Expected failures leave as
 * ChatBotRegistrationFailure with a type and a message. Coroutines hold their collaborators in
 * local shared_ptrs, which keeps those alive across suspensions.
 */
#include "app/features/onboarding/registration_services.h"

#include "app/core/http/http_client.h"
#include "app/core/log.h"
#include "plugins/geolocation.h"
#include "plugins/permissions.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace tessaly::onboarding {
namespace {

using plugins::PermissionStatus;

// The answer itself, then its "data", "result" and "response" objects.
std::vector<const Json*> candidateMaps(const Json& answer) {
    // The pointers lead into answer itself, so it has to outlive the returned list and stay
    // unmodified.
    std::vector<const Json*> out;
    if (!answer.is_object())
        return out;
    out.push_back(&answer);
    // The order sets the precedence: a value at the top level wins over one in "data", and that
    // over "result" and "response". An entry that is not an object is skipped.
    for (const char* key : {"data", "result", "response"}) {
        const auto it = answer.find(key);
        if (it != answer.end() && it->is_object())
            out.push_back(&*it);
    }
    return out;
}

// The first value under the keys that is text with something left after trimming; values of
// other types are passed over.
QString readText(const Json& object, std::initializer_list<const char*> keys) {
    if (!object.is_object())
        return {};
    for (const char* key : keys) {
        const auto it = object.find(key);
        if (it == object.end() || !it->is_string())
            continue;
        // Text that is blank after trimming does not end the search; the next key gets its turn.
        const QString text = json::toQString(it->get<std::string>()).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// Null means the key is absent. A JSON null still yields a pointer, so callers also check the
// value's type.
const Json* member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Prefers "message" to "error" and passes over nulls. A value that is not text is returned as its
// JSON, so an error object becomes readable text. An empty string ends the search, and the caller
// then uses its own general message.
QString messageOf(const Json& body) {
    if (!body.is_object())
        return {};
    for (const char* key : {"message", "error"}) {
        const Json* value = member(body, key);
        if (!value || value->is_null())
            continue;
        if (value->is_string())
            return json::toQString(value->get<std::string>());
        return json::toQString(value->dump());
    }
    return {};
}

// Looks for "json" anywhere in the type, so application/problem+json counts too. A response
// without the header does not.
bool declaresJson(const http::HttpResponse& response) {
    const QString type = response.headers.value(QStringLiteral("Content-Type")).value_or(QString());
    return type.contains(QLatin1String("json"), Qt::CaseInsensitive);
}

} // namespace

Json FranchiseLookupResult::toJson() const {
    return Json{{"franchiseName", json::toStd(franchiseName)},
                {"registrationUrl", json::toStd(registrationUrl.toString())},
                {"latitude", latitude},
                {"longitude", longitude},
                {"requestedPhoneNumber", json::toStd(requestedPhoneNumber)}};
}

// Goes through one level completely before the next: the flat keys, then "franchise" as text or as
// an object, then "nearest". For {"data": {"franchise": {"name": "North"}}} the top level yields
// nothing, then "data" has no flat key, its "franchise" is an object, and "North" is returned.
// Empty when no level has a name.
QString extractFranchiseName(const Json& answer) {
    for (const Json* c : candidateMaps(answer)) {
        QString name =
            readText(*c, {"nearest_franchise_name", "nearestFranchiseName", "nearest_franchise",
                          "nearestFranchise", "franchise_name", "franchiseName"});
        const Json* franchise = member(*c, "franchise");
        if (name.isEmpty() && franchise && franchise->is_string())
            name = json::toQString(franchise->get<std::string>()).trimmed();
        if (name.isEmpty() && franchise && franchise->is_object())
            name = readText(*franchise, {"name", "franchise_name", "franchiseName"});
        const Json* nearest = member(*c, "nearest");
        if (name.isEmpty() && nearest && nearest->is_object())
            name = readText(*nearest, {"name", "franchise_name", "franchiseName"});
        if (!name.isEmpty())
            return name;
    }
    return {};
}

// Searches the levels in the same way as extractFranchiseName(). The result is unchecked text; the
// repository decides whether it is a usable link.
QString extractRegistrationUrl(const Json& answer) {
    for (const Json* c : candidateMaps(answer)) {
        QString url = readText(*c, {"registration_url", "registrationUrl", "registration_link",
                                    "registrationLink", "url", "link"});
        const Json* registration = member(*c, "registration");
        if (url.isEmpty() && registration && registration->is_object())
            url = readText(*registration, {"url", "link", "registration_url", "registrationUrl"});
        if (!url.isEmpty())
            return url;
    }
    return {};
}

RegistrationLocationService::RegistrationLocationService(
    std::shared_ptr<plugins::Geolocation> geolocation,
    std::shared_ptr<plugins::Permissions> permissions, std::chrono::milliseconds limit)
    : geolocation_(std::move(geolocation)), permissions_(std::move(permissions)), limit_(limit) {}

// The order is service, permission, position: a switched-off service is reported without asking
// the user for a permission that could not help yet.
QCoro::Task<RegistrationCoordinates> RegistrationLocationService::getCurrentCoordinates() {
    using Type = ChatBotRegistrationFailureType;
    const auto geolocation = geolocation_;
    const auto permissions = permissions_;
    // A host without the plug-in offers no location service.
    bool enabled = geolocation && geolocation->isAvailable();
    // The check is asked for only when the plug-in exists, since geolocation may be null here.
    if (enabled) {
        auto enabledCheck = geolocation->isLocationServiceEnabled();
        enabled = co_await std::move(enabledCheck);
    }
    if (!enabled)
        throw ChatBotRegistrationFailure(Type::locationUnavailable,
                                         registration_texts::kServiceOff);

    // Without a permission plug-in nothing can be granted, so this is reported as a denial.
    if (!permissions || !permissions->isAvailable())
        throw ChatBotRegistrationFailure(Type::permissionDenied, registration_texts::kDenied);
    auto statusRead = permissions->locationWhenInUseStatus();
    PermissionStatus status = co_await std::move(statusRead);
    // These two states lead to a request, whose answer replaces the status and goes through the
    // same tests below. A permanent denial skips the request and gets a failure type of its own.
    if (status == PermissionStatus::denied || status == PermissionStatus::restricted) {
        auto request = permissions->requestLocationWhenInUse();
        status = co_await std::move(request);
    }
    if (status == PermissionStatus::permanentlyDenied)
        throw ChatBotRegistrationFailure(Type::permissionPermanentlyDenied,
                                         registration_texts::kPermanentlyDenied);
    // Whatever is not an outright grant at this point ends here, including a second denial.
    if (status != PermissionStatus::granted)
        throw ChatBotRegistrationFailure(Type::permissionDenied, registration_texts::kDenied);

    // Both handlers attach the original exception as the cause. The timeout handler has to come
    // first, because the general one would take it too.
    try {
        auto fetch = geolocation->currentPosition(limit_);
        const plugins::GeoFix fix = co_await std::move(fetch);
        const RegistrationCoordinates coordinates{fix.latitude, fix.longitude};
        co_return coordinates;
    } catch (const plugins::PositionTimeout&) {
        throw ChatBotRegistrationFailure(Type::locationUnavailable, registration_texts::kTimedOut,
                                         std::current_exception());
    } catch (...) {
        throw ChatBotRegistrationFailure(Type::locationUnavailable, registration_texts::kNoFix,
                                         std::current_exception());
    }
}

ChatBotRegistrationApiService::ChatBotRegistrationApiService(
    QString legacyBaseUrl, std::shared_ptr<http::HttpTransport> transport) {
    // The base URL, headers and 15-second limits are set once on the client, so a call needs just
    // a path and a body.
    http::BaseOptions options;
    options.baseUrl = std::move(legacyBaseUrl);
    const std::chrono::milliseconds limit = std::chrono::seconds(15);
    options.timeouts = {limit, limit, limit};
    options.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    options.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    client_ = std::make_shared<http::HttpClient>(std::move(options), std::move(transport));
}

ChatBotRegistrationApiService::~ChatBotRegistrationApiService() = default;

QCoro::Task<Json> ChatBotRegistrationApiService::requestRegistrationLink(QString phone,
                                                                         double latitude,
                                                                         double longitude) {
    // The copy keeps the client alive if the service is destroyed during the request.
    const auto client = client_;
    const Json body{{"latitude", latitude},
                    {"longitude", longitude},
                    {"action", "register"},
                    {"phone", json::toStd(phone)}};
    http::HttpResponse response;
    try {
        auto post = client->post(QStringLiteral("/chat-bot"), body);
        response = co_await std::move(post);
    } catch (const http::HttpError& error) {
        QString message;
        // A failure without a response has no body to read, so it falls through to the general
        // message.
        if (error.response())
            message = messageOf(error.response()->data);
        // A 503 whose body has no message gives "Failed to contact registration service (503).";
        // without a status the bracketed part is left out.
        if (message.isEmpty()) {
            message = QStringLiteral("Failed to contact registration service");
            if (const auto status = error.statusCode())
                message += QStringLiteral(" (%1)").arg(*status);
            message += u'.';
        }
        // Logs the kind of failure and the status, but not the phone number, the position or the
        // server's message.
        debugLog(QStringLiteral("[registration] the registration-link call failed: ") +
                 failureKindName(error.kind()) +
                 (error.statusCode() ? QStringLiteral(" ") + QString::number(*error.statusCode())
                                     : QString()));
        throw ChatBotRegistrationFailure(ChatBotRegistrationFailureType::apiFailure, message,
                                         std::current_exception());
    }
    // Both conditions are needed: a body that is an object must also be declared as JSON, and a
    // JSON array or bare string is refused because the extract functions look up keys.
    if (!declaresJson(response) || !response.data.is_object())
        throw ChatBotRegistrationFailure(ChatBotRegistrationFailureType::invalidResponse,
                                         registration_texts::kUnexpected);
    Json answer = response.data;
    co_return answer;
}

CorvantaRegistrationRepositoryImpl::CorvantaRegistrationRepositoryImpl(
    std::shared_ptr<RegistrationLocationService> location,
    std::shared_ptr<ChatBotRegistrationApiService> api)
    : location_(std::move(location)), api_(std::move(api)) {
    if (!location_ || !api_)
        throw std::invalid_argument("the registration repository needs its two services");
}

QCoro::Task<FranchiseLookupResult>
CorvantaRegistrationRepositoryImpl::lookupNearestFranchise(QString phone) {
    using Type = ChatBotRegistrationFailureType;
    const auto location = location_;
    const auto api = api_;
    // The position comes first because the request is built from it. Failures of either service
    // pass through to the caller unchanged, and a failed position means that no request is sent.
    auto locate = location->getCurrentCoordinates();
    const RegistrationCoordinates at = co_await std::move(locate);
    auto ask = api->requestRegistrationLink(phone, at.latitude, at.longitude);
    const Json answer = co_await std::move(ask);

    const QString name = extractFranchiseName(answer);
    const QString address = extractRegistrationUrl(answer);
    // One missing value is enough to refuse the answer, as a result needs both.
    if (name.isEmpty() || address.isEmpty())
        throw ChatBotRegistrationFailure(Type::invalidResponse, registration_texts::kMissing);
    // Strict mode makes QUrl reject a malformed address instead of repairing it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A relative link can be valid for QUrl but has an empty scheme, so it is refused here, as are
    // schemes such as mailto.
    if (!url.isValid() || scheme.isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw ChatBotRegistrationFailure(Type::invalidResponse, registration_texts::kInvalidUrl);

    FranchiseLookupResult result;
    result.franchiseName = name;
    result.registrationUrl = url;
    result.latitude = at.latitude;
    result.longitude = at.longitude;
    result.requestedPhoneNumber = phone.trimmed();
    co_return result;
}

} // namespace tessaly::onboarding

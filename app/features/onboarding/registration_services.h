#pragma once

#include "app/core/errors.h"
#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <memory>

namespace tessaly::http {
class HttpClient;
class HttpTransport;
} // namespace tessaly::http
namespace tessaly::plugins {
class Geolocation;
class Permissions;
} // namespace tessaly::plugins

namespace tessaly::onboarding {

struct RegistrationCoordinates {
    double latitude = 0;
    double longitude = 0;
};

// The franchise the registration service named for the parent's phone number and position.
struct FranchiseLookupResult {
    QString franchiseName;
    QUrl registrationUrl; // scheme "http" or "https"
    double latitude = 0;
    double longitude = 0;
    QString requestedPhoneNumber;

    Json toJson() const;
};

enum class ChatBotRegistrationFailureType {
    apiFailure,
    invalidResponse,
    locationUnavailable,
    permissionDenied,
    permissionPermanentlyDenied
};

// A lookup failure meant for the parent: its message is shown as it is.
class ChatBotRegistrationFailure : public TessalyException {
public:
    ChatBotRegistrationFailure(ChatBotRegistrationFailureType type, QString message,
                               std::exception_ptr cause = nullptr)
        : TessalyException(std::move(message)), type_(type), cause_(std::move(cause)) {}
    ChatBotRegistrationFailureType type() const { return type_; }
    std::exception_ptr cause() const { return cause_; }

private:
    ChatBotRegistrationFailureType type_;
    std::exception_ptr cause_;
};

namespace registration_texts {
inline const QString kServiceOff = QStringLiteral("Location services are disabled on this device.");
inline const QString kPermanentlyDenied =
    QStringLiteral("Location permission is permanently denied. Enable it in app settings.");
inline const QString kDenied =
    QStringLiteral("Location permission is required to find your nearest franchise.");
inline const QString kTimedOut =
    QStringLiteral("Timed out while fetching your location. Please try again.");
inline const QString kNoFix =
    QStringLiteral("Could not fetch your current location. Please try again.");
inline const QString kUnexpected =
    QStringLiteral("Registration service returned an unexpected response.");
inline const QString kMissing =
    QStringLiteral("The registration response is missing the nearest franchise or URL.");
inline const QString kInvalidUrl =
    QStringLiteral("The registration URL returned by the server is invalid.");
} // namespace registration_texts

// The device's position through the geolocation and permission plug-ins.
class RegistrationLocationService {
public:
    // Without the geolocation plug-in the device counts as having no location service; the
    // limit is how long one position request may take.
    RegistrationLocationService(std::shared_ptr<plugins::Geolocation> geolocation,
                                std::shared_ptr<plugins::Permissions> permissions,
                                std::chrono::milliseconds limit = std::chrono::seconds(15));
    virtual ~RegistrationLocationService() = default;

    virtual QCoro::Task<RegistrationCoordinates> getCurrentCoordinates();

private:
    std::shared_ptr<plugins::Geolocation> geolocation_;
    std::shared_ptr<plugins::Permissions> permissions_;
    std::chrono::milliseconds limit_;
};

// The anonymous "/chat-bot" call of the legacy centre back-end: no bearer, no device stamp.
class ChatBotRegistrationApiService {
public:
    // legacyBaseUrl ends in "/api"; the transport is the shared one unless a test hands one in.
    explicit ChatBotRegistrationApiService(
        QString legacyBaseUrl, std::shared_ptr<http::HttpTransport> transport = nullptr);
    virtual ~ChatBotRegistrationApiService();

    // The decoded answer object; throws ChatBotRegistrationFailure.
    virtual QCoro::Task<Json> requestRegistrationLink(QString phone, double latitude,
                                                      double longitude);

private:
    std::shared_ptr<http::HttpClient> client_;
};

class CorvantaRegistrationRepository {
public:
    virtual ~CorvantaRegistrationRepository() = default;
    virtual QCoro::Task<FranchiseLookupResult> lookupNearestFranchise(QString phone) = 0;
};

class CorvantaRegistrationRepositoryImpl : public CorvantaRegistrationRepository {
public:
    CorvantaRegistrationRepositoryImpl(std::shared_ptr<RegistrationLocationService> location,
                                       std::shared_ptr<ChatBotRegistrationApiService> api);
    QCoro::Task<FranchiseLookupResult> lookupNearestFranchise(QString phone) override;

private:
    std::shared_ptr<RegistrationLocationService> location_;
    std::shared_ptr<ChatBotRegistrationApiService> api_;
};

// The tolerant readings of the answer; empty when nothing usable is there.
QString extractFranchiseName(const Json& answer);
QString extractRegistrationUrl(const Json& answer);

} // namespace tessaly::onboarding

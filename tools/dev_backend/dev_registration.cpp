/*
 * Plays the registration call with a chain of checks that ends in one fixed demo centre. Path,
 * method, action, position and phone are tested in that order, and the first failure decides the
 * answer.
 */
#include "tools/dev_backend/dev_registration.h"

#include <cmath>

namespace tessaly::devbackend {
namespace {

using Json = nlohmann::ordered_json;

std::pair<int, Json> refuse(int status, const char* message) {
    return {status, Json{{"message", message}}};
}

} // namespace

std::optional<std::pair<int, Json>> registrationRoute(const QString& method, const QString& path,
                                                      const Json& body) {
    // None leaves the request to the caller; from here on even a wrong method gets an answer.
    if (path != QLatin1String("/api/chat-bot"))
        return std::nullopt;
    if (method != QLatin1String("POST"))
        return refuse(405, "Use POST.");
    if (!body.is_object() || body.value("action", "") != "register")
        return refuse(400, "Unknown action.");
    const Json lat = body.value("latitude", Json());
    const Json lon = body.value("longitude", Json());
    // The type is tested before the number is read, and an absent coordinate is null and fails.
    // The limits themselves, 90 and 180, pass.
    if (!lat.is_number() || !lon.is_number() || std::abs(lat.get<double>()) > 90 ||
        std::abs(lon.get<double>()) > 180)
        return refuse(422, "A position is required.");
    std::string phone = body.value("phone", "");
    // Separators do not count towards the eight characters: "12 34-56 7" shrinks to seven and is
    // refused.
    std::erase_if(phone, [](char c) { return c == ' ' || c == '-'; });
    if (phone.size() < 8)
        return refuse(422, "A phone number is required.");
    // The answer nests the name the way the real service does, beside a top-level link.
    return std::pair<int, Json>{
        200,
        Json{{"success", true},
             {"data",
              {{"nearestFranchiseName", "Demo Reading Centre Rondebosch"}, {"distanceKm", 2.4}}},
             {"registration_link", "https://127.0.0.1/demo-registration/rondebosch"}}};
}

} // namespace tessaly::devbackend

/*
 * Reads a learner's settings from two places, the gateway and the cloud settings document, and
 * answers with the more recently updated copy. The gateway is asked first and its answer is the
 * fallback whenever the cloud has no scope, no usable document or a failure. Each reader turns its
 * own failures into an empty answer, so trouble with one source doesn't hide the other.
 */
#include "app/features/student_sync/student_settings_cloud_repository.h"

#include "app/api/gateway_client.h"
#include "app/core/json_numbers.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/student_sync/student_cloud_scope.h"

#include <cmath>
#include <stdexcept>

namespace tessaly::student_sync {

using app::cloud::FieldValue;
using app::cloud::ReadSource;

namespace {

// An integer, a real rounded half away from zero, or text holding an integer.
std::optional<qint64> readMillis(const FieldValue& v) {
    if (const auto i = v.asInteger())
        return *i;
    if (const auto d = v.asDouble())
        return json::roundedWhole<qint64>(*d);
    // Text counts only when all of it is an integer: " 42 " gives 42, while "42.5" gives none and
    // lets the caller try its next source for the time.
    if (const auto s = v.asString()) {
        bool ok = false;
        const qint64 n = s->trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

} // namespace

StudentSettingsCloudRepository::StudentSettingsCloudRepository(
    GatewaySettingsSource gateway, std::shared_ptr<const StudentCloudScopeResolver> scopes)
    : gateway_(std::move(gateway)), scopes_(std::move(scopes)) {
    if (!gateway_ || !scopes_)
        throw std::invalid_argument("the settings copies need the gateway and the scope resolver");
}

// Runs the full choice between both copies and hands on just the settings, without their time.
QCoro::Task<std::optional<Json>> StudentSettingsCloudRepository::load(QString studentSlug) {
    auto read = loadSnapshot(std::move(studentSlug));
    const auto snapshot = co_await std::move(read);
    std::optional<Json> out;
    if (snapshot)
        out = snapshot->settings;
    co_return out;
}

QCoro::Task<std::optional<StudentSettingsCloudSnapshot>>
StudentSettingsCloudRepository::loadGatewaySnapshot(QString studentSlug) {
    std::optional<StudentSettingsCloudSnapshot> out;
    try {
        auto fetch = gateway_(studentSlug);
        const auto snapshot = co_await std::move(fetch);
        // An empty settings object counts as no copy, so it can't win over a filled one from the
        // cloud.
        if (snapshot && snapshot->settings.is_object() && !snapshot->settings.empty())
            out = StudentSettingsCloudSnapshot{snapshot->settings, snapshot->updatedAtMs};
    } catch (...) {
        // The gateway client answers none on failure; a source that throws counts the same.
        out.reset();
    }
    co_return out;
}

QCoro::Task<std::optional<StudentSettingsCloudSnapshot>>
StudentSettingsCloudRepository::loadFirestoreSnapshot(QString studentSlug,
                                                      std::optional<QVariantMap> studentRow) {
    std::optional<StudentSettingsCloudSnapshot> out;
    const auto scope = scopes_->resolve(studentSlug, studentRow);
    if (!scope)
        co_return out;
    try {
        // Accepts the cache, so a document read earlier can still answer while the device is
        // offline.
        auto read = scope->documents()->get(scope->settingsDoc(), ReadSource::ServerOrCache);
        const auto doc = co_await std::move(read);
        if (doc.exists) {
            const FieldValue settings = doc.get(QStringLiteral("settings"));
            // Settings of another type than a map are treated as if there were no document.
            if (settings.asMap()) {
                StudentSettingsCloudSnapshot s;
                s.settings = settings.toJson();
                // The numeric field is preferred; the timestamp is used when that one is missing
                // or unreadable. This time is all that choose compares.
                if (const auto ms = readMillis(doc.get(QStringLiteral("updatedAtMs"))))
                    s.updatedAtMs = *ms;
                else if (const auto t = doc.get(QStringLiteral("updatedAt")).asTimestamp())
                    s.updatedAtMs = t->toMillis();
                out = std::move(s);
            }
        }
    } catch (...) {
        debugLog(QStringLiteral("[student.cloud.settings] firestore-only load failed slug=") +
                 studentSlug.trimmed() + QStringLiteral(": ") +
                 logErrorText(std::current_exception()));
        out.reset();
    }
    co_return out;
}

// A copy without a rival wins whatever its time, and with neither the answer is empty.
std::optional<StudentSettingsCloudSnapshot>
StudentSettingsCloudRepository::choose(const std::optional<StudentSettingsCloudSnapshot>& gateway,
                                       const std::optional<StudentSettingsCloudSnapshot>& cloud) {
    if (!cloud)
        return gateway;
    if (!gateway)
        return cloud;
    // A time below 1 means the age is unknown, and such a copy yields to a dated one.
    if (cloud->updatedAtMs < 1 && gateway->updatedAtMs >= 1)
        return gateway;
    if (gateway->updatedAtMs < 1 && cloud->updatedAtMs >= 1)
        return cloud;
    // The gateway has to be strictly newer: 6000 against 5000 picks it, while 5000 against 5000,
    // or 0 against 0, picks the cloud copy.
    return gateway->updatedAtMs > cloud->updatedAtMs ? gateway : cloud;
}

QCoro::Task<std::optional<StudentSettingsCloudSnapshot>>
StudentSettingsCloudRepository::loadSnapshot(QString studentSlug) {
    auto fetchGateway = loadGatewaySnapshot(studentSlug);
    const auto gateway = co_await std::move(fetchGateway);
    // Without a scope there is no cloud document to compare, so the gateway's answer stands, even
    // when it is empty.
    if (!scopes_->resolve(studentSlug))
        co_return gateway;
    std::optional<StudentSettingsCloudSnapshot> out = gateway;
    try {
        auto fetchCloud = loadFirestoreSnapshot(studentSlug);
        const auto cloud = co_await std::move(fetchCloud);
        out = choose(gateway, cloud);
    } catch (...) {
        debugLog(QStringLiteral("[student.cloud.settings] load failed slug=") +
                 studentSlug.trimmed() + QStringLiteral(": ") +
                 logErrorText(std::current_exception()));
        out = gateway;
    }
    co_return out;
}

// Works out the path without reading the document, so a path says nothing about whether the
// document exists.
std::optional<QString> StudentSettingsCloudRepository::resolveSettingsDocumentPath(
    const QString& studentSlug, const std::optional<QVariantMap>& studentRow) const {
    const auto scope = scopes_->resolve(studentSlug, studentRow);
    if (!scope)
        return std::nullopt;
    return scope->settingsDoc().path();
}

} // namespace tessaly::student_sync

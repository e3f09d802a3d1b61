/*
 * Turns loosely typed answers about a child's learning centre into checked values, giving none
 * whenever the data cannot be relied on. One path reads a centre identity from a player home and
 * derives its shown and spoken names. Another links an inbox activity to a learner by comparing
 * identifiers as text. The logo path goes from address check to download: a fetch starts with the
 * address rule, then sends one request and filters the answer by status and size. Nothing here
 * keeps state between calls, apart from the transport that the logo source shares.
 */
#include "app/features/family_presentation/learning_provider.h"

#include "app/core/http/http_transport.h"
#include "app/core/utf8_text.h"
#include "app/features/family_presentation/presentation_values.h"

#include <QSet>
#include <cmath>

namespace tessaly::family {

LearningProviderIdentity::LearningProviderIdentity(QString tenantId, QString providerName,
                                                   QString centreName, QString logoUrl)
    : tenantId_(std::move(tenantId)), providerName_(std::move(providerName)),
      centreName_(std::move(centreName)), logoUrl_(std::move(logoUrl)) {}

std::optional<LearningProviderIdentity> LearningProviderIdentity::fromPlayerHome(const Json& home) {
    const Json& world = json::member(home, "learningWorld");
    if (json::member(home, "sourceKind") != Json("student") || !world.is_object())
        return std::nullopt;
    // Both ids are trimmed, so an id of spaces alone counts as missing and gives no identity.
    const QString tenantId = presentationTrimmedText(world, "tenantId");
    const QString centreId = presentationTrimmedText(world, "centreId");
    if (tenantId.isEmpty() || centreId.isEmpty())
        return std::nullopt;
    // Only the player's own centre: a world of another centre says nothing about this child.
    const Json& ownCentre = json::member(home, "centreId");
    if (!ownCentre.is_string() || QString::fromStdString(ownCentre.get<std::string>()) != centreId)
        return std::nullopt;
    // The ids are required but the three texts are not: missing ones arrive empty, and the display
    // methods supply the fallback.
    return LearningProviderIdentity(tenantId, presentationTrimmedText(world, "providerName"),
                                    presentationTrimmedText(world, "centreName"),
                                    presentationTrimmedText(world, "logoUrl"));
}

QString LearningProviderIdentity::displayName() const {
    // Trimmed again because the public constructor takes names as they come; only the factory
    // trims them beforehand.
    const QString name = centreName_.trimmed();
    return name.isEmpty() ? QStringLiteral("Your centre") : name;
}

QString LearningProviderIdentity::accessibleLabel() const {
    const QString provider = providerName_.trimmed();
    if (provider.isEmpty())
        return displayName();
    // A provider "Oak" with no centre name reads "Oak, Your centre".
    return provider + QStringLiteral(", ") + displayName();
}

namespace {

// Parsed JSON cannot loop, so the walk down `rawPayload` is bounded by depth instead; the bound
// also stops hostile nesting.
constexpr int kRawPayloadDepth = 16;

bool learnerMatches(const Json& learner, const QSet<QString>& ids) {
    static const char* const kKeys[] = {
        "slug",           "studentSlug",  "student_slug", "studentNumber",
        "student_number", "externalSlug", "externalId",   "id"};
    const Json* level = &learner;
    // Looks at no more than 16 levels, the learner itself included, and ends early at the first
    // "rawPayload" that is not an object.
    for (int depth = 0; depth < kRawPayloadDepth && level->is_object(); ++depth) {
        for (const char* key : kKeys) {
            const Json& value = json::member(*level, key);
            // Values are compared as text, so a numeric id 42 matches the alias "42". Null is
            // skipped because it would turn into the empty text.
            if (!value.is_null() && ids.contains(presentationValueText(value)))
                return true;
        }
        level = &json::member(*level, "rawPayload");
    }
    return false;
}

} // namespace

std::optional<Json> linkedStudentForActivity(const std::vector<Json>& students,
                                             const Json& activity) {
    QSet<QString> ids;
    ids.insert(presentationValueText(json::member(activity, "studentSlug")));
    const Json& aliases = json::member(activity, "studentAliases");
    if (aliases.is_array()) {
        for (const Json& alias : aliases)
            ids.insert(presentationValueText(alias));
    }
    // An absent slug or a null alias adds the empty text. Left in, it would match a learner whose
    // own slug is "".
    ids.remove(QString());
    if (ids.isEmpty())
        return std::nullopt;
    const Json* found = nullptr;
    for (const Json& student : students) {
        if (!learnerMatches(student, ids))
            continue;
        // The scan goes on after the first match just to find a second one, so the same learner
        // listed twice also gives none.
        if (found)
            return std::nullopt; // ambiguous: the activity belongs to nobody
        found = &student;
    }
    if (!found)
        return std::nullopt;
    return *found;
}

std::optional<QUrl> providerLogoAddress(const QString& logoUrl) {
    const QString text = logoUrl.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    // StrictMode rejects malformed text instead of repairing it, so the address that is checked is
    // the address as it was written.
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

int providerLogoDecodeWidth(int size, double devicePixelRatio) {
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The small subtraction absorbs floating-point noise: 100 × 1.1 comes out slightly above 110
    // and would round up to 111, but gives 110 here. A zero size still gives 1.
    return std::max(1, static_cast<int>(std::ceil(size * ratio - 1e-9)));
}

ProviderLogoSource::ProviderLogoSource(std::shared_ptr<http::HttpTransport> transport)
    : transport_(std::move(transport)) {}

QCoro::Task<std::optional<QByteArray>> ProviderLogoSource::fetch(QString logoUrl) const {
    const auto url = providerLogoAddress(logoUrl);
    if (!url || !transport_)
        co_return std::nullopt;
    http::HttpRequest request;
    request.path = url->toString(QUrl::FullyEncoded);
    request.responseType = http::ResponseType::Bytes;
    request.timeouts.connect = std::chrono::seconds(10);
    request.timeouts.receive = std::chrono::seconds(10);
    // Each status is accepted here, so the comparison with 200 below is what decides.
    request.validateStatus = [](int) { return true; };
    request.extra.insert(QStringLiteral("maxBodyBytes"), kLogoLimit);
    // Held by value: the task may outlive the widget that asked.
    const auto transport = transport_;
    try {
        const http::HttpResponse response = co_await transport->send(std::move(request));
        // The transport follows no redirect, so a 3xx lands here and is refused with the rest.
        if (response.statusCode != 200 || response.raw.isEmpty() ||
            response.raw.size() > kLogoLimit)
            co_return std::nullopt;
        co_return response.raw;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace tessaly::family

#pragma once

#include "app/core/json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

namespace tessaly::http {
class HttpTransport;
}

namespace tessaly::family {

// The centre behind a child: made once by whoever reads it and handed on unchanged.
class LearningProviderIdentity {
public:
    LearningProviderIdentity(QString tenantId, QString providerName, QString centreName,
                             QString logoUrl);

    // The identity of the player's own centre, from a player home answer; none for a personal
    // player or a world of another centre.
    static std::optional<LearningProviderIdentity> fromPlayerHome(const Json& home);

    const QString& tenantId() const { return tenantId_; }
    const QString& providerName() const { return providerName_; }
    const QString& centreName() const { return centreName_; }
    const QString& logoUrl() const { return logoUrl_; }

    // The centre's name, or "Your centre" when it has none.
    QString displayName() const;
    // What assistive technology reads for the mark: "Provider, Centre" or the display name.
    QString accessibleLabel() const;

private:
    QString tenantId_;
    QString providerName_;
    QString centreName_;
    QString logoUrl_;
};

// The one linked learner an inbox activity names by slug or alias; none when no learner or more
// than one matches.
std::optional<Json> linkedStudentForActivity(const std::vector<Json>& students,
                                             const Json& activity);

// A logo address that may be fetched: https with a host and no user information; none for
// anything else (plain http, relative paths, "user@host").
std::optional<QUrl> providerLogoAddress(const QString& logoUrl);

// The decoding width of a logo: the shown size times the device pixel ratio, rounded up.
int providerLogoDecodeWidth(int size, double devicePixelRatio);

// Fetches provider logos through the shared transport: no redirect, at most kLogoLimit bytes.
// Any failure gives none, so the caller shows its fallback without a message.
class ProviderLogoSource {
public:
    static constexpr qint64 kLogoLimit = 2 * 1024 * 1024;

    explicit ProviderLogoSource(std::shared_ptr<http::HttpTransport> transport);

    // The picture's bytes for a fetchable address, none otherwise. Never fails.
    QCoro::Task<std::optional<QByteArray>> fetch(QString logoUrl) const;

private:
    std::shared_ptr<http::HttpTransport> transport_;
};

} // namespace tessaly::family

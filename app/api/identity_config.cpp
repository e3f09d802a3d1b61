#include "app/api/identity_config.h"

#include "app/api/session_links.h"
#include "app/config/build_settings.h"
#include "app/core/log.h"
#include "app/core/preferences.h"

#include <QHostAddress>
#include <QUrl>

namespace tessaly::api {
namespace {

bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

IdentityHostStore::IdentityHostStore(std::function<Preferences&()> preferences)
    : preferences_(std::move(preferences)) {
    if (!preferences_)
        throw MissingLinksError(QStringLiteral("IdentityHostStore needs the preferences store"));
}

void IdentityHostStore::ensureLoaded() {
    if (started_)
        return;
    started_ = true;
    try {
        const auto text = preferences_().getString(kOverrideKey);
        if (text && !text->trimmed().isEmpty())
            value_ = text->trimmed();
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("[identity] override not read: ") + QString::fromUtf8(e.what()));
    }
}

std::optional<QString> IdentityHostStore::override() const {
    return started_ ? value_ : std::nullopt;
}

bool isPreviousProductionHost(const QString& text, const QStringList& previousHosts) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https")
        return false;
    if (url.port() != -1 || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return false;
    if (!previousHosts.contains(url.host(), Qt::CaseInsensitive))
        return false;
    const QString path = url.path();
    return path.isEmpty() || path == u"/" || path == u"/v1" || path == u"/v1/";
}

bool isAcceptableIdentityOverride(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    return url.scheme() == u"http" && isLoopbackHost(url.host());
}

QString identityBaseUrl(const QString& defaultUrl, const std::optional<QString>& override,
                        const QStringList& previousHosts) {
    if (!override || override->trimmed().isEmpty())
        return defaultUrl;
    const QString value = override->trimmed();
    if (isPreviousProductionHost(value, previousHosts) || !isAcceptableIdentityOverride(value))
        return defaultUrl;
    return value;
}

QString identityBaseUrl(const QString& defaultUrl, const IdentityHostStore& host) {
    return identityBaseUrl(defaultUrl, host.override(), previousIdentityHosts());
}

QString identityOrigin(const QString& baseUrl) {
    QString origin = baseUrl.trimmed();
    if (origin.endsWith(QStringLiteral("/v1")))
        origin.chop(3);
    return origin;
}

QStringList previousIdentityHosts() {
    QStringList hosts;
    for (const QString& host :
         QString::fromUtf8(config::build::kPreviousIdentityHosts).split(u';', Qt::SkipEmptyParts))
        if (!host.trimmed().isEmpty())
            hosts << host.trimmed();
    return hosts;
}

} // namespace tessaly::api

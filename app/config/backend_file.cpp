/*
 * Reads the back-end address file into a full set of addresses, or refuses the file as a whole.
 * The result starts as the caller's fallback, and an address from the file replaces its entry only
 * after passing the acceptance check. The first unacceptable address ends the read, so a
 * half-applied set is not returned. Installing the result is left to the caller.
 */
#include "app/config/backend_file.h"

#include "app/core/json.h"
#include "plugins/cloud_config.h"

#include <QFile>
#include <QUrl>

namespace tessaly::config {

bool isAcceptableBackendUrl(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // These checks precede the scheme test, so they bind https addresses as well. A port or path
    // is not examined and passes.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    return plugins::isLoopbackHost(url.host());
}

std::optional<BackendUrls> readBackendFile(const QString& path, const BackendUrls& fallback,
                                           QString* why) {
    auto refuse = [why](const QString& reason) -> std::optional<BackendUrls> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.exists())
        return refuse(QStringLiteral("no back-end configuration file"));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("the back-end configuration file cannot be read"));
    // The application's own reader: linear in the file's keys, and its nesting is bounded.
    const auto read = json::parse(file.readAll());
    if (!read || !read->is_object())
        return refuse(QStringLiteral("the back-end configuration file is not a JSON object"));

    const Json& doc = *read;
    // Work happens on a copy, so a refusal halfway through leaves the caller's fallback as it was.
    BackendUrls urls = fallback;
    const std::pair<const char*, QString*> keys[] = {{"legacyBaseUrl", &urls.apiBaseUrl},
                                                     {"gatewayBaseUrl", &urls.gatewayBaseUrl},
                                                     {"identityBaseUrl", &urls.identityBaseUrl},
                                                     {"legacyWebBaseUrl", &urls.legacyWebBaseUrl}};
    // A file that moves the legacy API without naming its web site moves the site with it.
    if (doc.contains("legacyBaseUrl") && !doc.contains("legacyWebBaseUrl"))
        urls.legacyWebBaseUrl.clear();
    for (const auto& [key, slot] : keys) {
        const auto it = doc.find(key);
        if (it == doc.end())
            continue;
        // A null or a number becomes an empty string, which has no host and fails the check below.
        // To keep a fallback address the key must therefore be absent; an empty value refuses the
        // file.
        const QString value =
            it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed() : QString();
        if (!isAcceptableBackendUrl(value))
            return refuse(QStringLiteral("the back-end configuration's ") +
                          QString::fromLatin1(key) +
                          QStringLiteral(" is not an https address or a loopback http address"));
        *slot = value;
    }
    return urls;
}

} // namespace tessaly::config

#include "plugins/cloud_config.h"

#include "plugins/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

namespace tessaly::plugins {
namespace {

Q_LOGGING_CATEGORY(lcCloudConfig, "tessaly.cloud.config")

using Json = nlohmann::ordered_json;

CloudConfigRead refused(const QString& why) {
    return {std::nullopt, why};
}

// An origin for the key, or the reason it is refused.
std::optional<QUrl> origin(const Json& value, const char* key, QString& why) {
    const QString name = QString::fromLatin1(key);
    if (!value.is_string()) {
        why = name + QStringLiteral(" is not a text");
        return std::nullopt;
    }
    const QUrl url(QString::fromStdString(value.get<std::string>()), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http")) {
        why = name + QStringLiteral(" is not an http(s) origin");
        return std::nullopt;
    }
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        (!url.path().isEmpty() && url.path() != u"/")) {
        why = name + QStringLiteral(" must be an origin without path, query or user info");
        return std::nullopt;
    }
    if (scheme == u"http" && !isLoopbackHost(url.host())) {
        why = name + QStringLiteral(" uses http to a host that is not loopback");
        return std::nullopt;
    }
    QUrl clean;
    clean.setScheme(scheme);
    clean.setHost(url.host());
    clean.setPort(url.port());
    return clean;
}

// Only the keys read here are kept, and a nested value is kept empty: its kind is all that is
// read of it. The ordered object searches its keys one by one, so a wide file took time
// quadratic in its keys, and a deeply nested one would be built only to be refused. A file that
// is a list is refused unread.
bool keptForReading(int depth, Json::parse_event_t event, Json& parsed) {
    if (depth >= 2 || (depth == 0 && event == Json::parse_event_t::array_start))
        return false;
    if (depth == 1 && event == Json::parse_event_t::key) {
        static const char* const keys[] = {"projectId", "apiKey", "authOrigin", "tokenOrigin",
                                           "firestoreOrigin"};
        return std::any_of(std::begin(keys), std::end(keys),
                           [&parsed](const char* key) { return parsed == key; });
    }
    return true;
}

} // namespace

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

CloudConfigRead parseCloudConfig(const QByteArray& text) {
    const Json doc =
        Json::parse(text.constData(), text.constData() + text.size(), keptForReading, false);
    if (doc.is_discarded() || !doc.is_object())
        return refused(QStringLiteral("not a JSON object"));

    // Only back-end addresses: the cloud is simply not configured.
    if (!doc.contains("projectId") && !doc.contains("apiKey"))
        return {};

    CloudConfig config;
    static const QRegularExpression projectPattern(QStringLiteral("^[A-Za-z0-9_-]{1,100}$"));
    const auto project = doc.find("projectId");
    if (project == doc.end() || !project->is_string() ||
        !projectPattern.match(QString::fromStdString(project->get<std::string>())).hasMatch())
        return refused(QStringLiteral("projectId is missing or not a plain name"));
    config.projectId = QString::fromStdString(project->get<std::string>());

    static const QRegularExpression keyPattern(QStringLiteral("^[\\x21-\\x7E]{1,200}$"));
    const auto key = doc.find("apiKey");
    if (key == doc.end() || !key->is_string() ||
        !keyPattern.match(QString::fromStdString(key->get<std::string>())).hasMatch())
        return refused(QStringLiteral("apiKey is missing or malformed"));
    config.apiKey = QString::fromStdString(key->get<std::string>());

    QString why;
    if (const auto it = doc.find("authOrigin"); it != doc.end()) {
        const auto url = origin(*it, "authOrigin", why);
        if (!url)
            return refused(why);
        config.authOrigin = *url;
        config.tokenOrigin = *url; // one server answers both unless told otherwise
    }
    if (const auto it = doc.find("tokenOrigin"); it != doc.end()) {
        const auto url = origin(*it, "tokenOrigin", why);
        if (!url)
            return refused(why);
        config.tokenOrigin = *url;
    }
    if (const auto it = doc.find("firestoreOrigin"); it != doc.end()) {
        const auto url = origin(*it, "firestoreOrigin", why);
        if (!url)
            return refused(why);
        config.firestoreOrigin = *url;
    }
    return {config, {}};
}

CloudConfigRead readCloudConfigFile(const QString& dataFolder) {
    QFile file(QDir(dataFolder).filePath(QString::fromLatin1(kCloudConfigFileName)));
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("the file cannot be read"));
    return parseCloudConfig(file.readAll());
}

std::optional<CloudConfig> loadCloudConfig(const QString& dataFolder) {
    CloudConfigRead read = readCloudConfigFile(dataFolder);
    if (!read.problem.isEmpty())
        qCWarning(lcCloudConfig).noquote()
            << QStringLiteral("[cloud-config] %1 refused: %2; the cloud stays off")
                   .arg(QString::fromLatin1(kCloudConfigFileName), read.problem);
    return read.config;
}

QString defaultDataFolder() {
    return userDataFolder();
}

} // namespace tessaly::plugins

/*
 * Builds the user agent string that names this build from a version, a build number, a platform
 * and a build mode. The first call to start, userAgent or cachedUserAgent begins the one
 * background read. Its result is stored and then done_ is opened, which userAgent waits for and
 * cachedUserAgent merely checks. A failed read isn't repeated and leaves no user agent.
 */
#include "app/services/client_build_attribution.h"

#include "app/core/detach.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace tessaly::api {

ClientBuildAttribution& ClientBuildAttribution::instance() {
    static ClientBuildAttribution attribution(
        []() -> QCoro::Task<AppVersionInfo> { co_return buildVersion(); });
    return attribution;
}

ClientBuildAttribution::ClientBuildAttribution(Reader reader, QString platform, QString buildMode)
    : reader_(std::move(reader)), platform_(std::move(platform)), buildMode_(std::move(buildMode)) {
}

QString ClientBuildAttribution::platformName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QSysInfo::kernelType();
#endif
}

QString ClientBuildAttribution::buildModeName() {
#ifdef NDEBUG
    return QStringLiteral("release");
#else
    return QStringLiteral("debug");
#endif
}

AppVersionInfo ClientBuildAttribution::buildVersion() {
    // Both macros must expand to string literals, which QStringLiteral requires.
    return {QStringLiteral(TESSALY_BUILD_VERSION), QStringLiteral(TESSALY_BUILD_NUMBER)};
}

QString ClientBuildAttribution::productVersion() {
    // A version set on the application wins. Otherwise 1.4.0 with build 27 gives 1.4.0+27, or
    // plain 1.4.0 without a build number.
    const QString host = QCoreApplication::applicationVersion();
    if (!host.isEmpty())
        return host;
    const AppVersionInfo build = buildVersion();
    if (build.version.isEmpty())
        return {};
    return build.buildNumber.isEmpty() ? build.version
                                       : build.version + QLatin1Char('+') + build.buildNumber;
}

QString ClientBuildAttribution::cleanPart(const QString& text) {
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                          (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '+' || u == '-';
        if (keep)
            out += c;
    }
    // Cut after filtering, so dropped characters don't use up the 48: "1.4 beta/2" becomes
    // "1.4beta2".
    return out.left(48);
}

std::optional<QString> ClientBuildAttribution::compose(const AppVersionInfo& info,
                                                       const QString& platform,
                                                       const QString& buildMode) {
    const QString version = cleanPart(info.version);
    const QString build = cleanPart(info.buildNumber);
    // Tested after cleaning, so a version made up solely of dropped characters counts as missing.
    // 1.4.0 and 27 give Tessaly/1.4.0+27 (linux; release).
    if (version.isEmpty() || build.isEmpty())
        return std::nullopt;
    return QStringLiteral("Tessaly/%1+%2 (%3; %4)").arg(version, build, platform, buildMode);
}

void ClientBuildAttribution::start() {
    if (started_)
        return;
    // Set before the read begins, so calls that come while it runs don't start another.
    started_ = true;
    async::detach(QStringLiteral("build_attribution"), read());
}

QCoro::Task<void> ClientBuildAttribution::read() {
    auto done = done_;
    std::optional<QString> result;
    try {
        const AppVersionInfo info = co_await reader_();
        result = compose(info, platform_, buildMode_);
    } catch (...) {
        result.reset();
    }
    // Stored before done opens, because waiters read userAgent_ as soon as they resume. After a
    // failure it opens too, so they don't wait forever.
    userAgent_ = result;
    done->open();
}

QCoro::Task<std::optional<QString>> ClientBuildAttribution::userAgent() {
    start();
    auto done = done_;
    co_await done->wait();
    std::optional<QString> agent = userAgent_; // never hand out the member itself
    co_return agent;
}

std::optional<QString> ClientBuildAttribution::cachedUserAgent() {
    start();
    // Nothing is returned both while the read is running and after it failed.
    if (!done_->isOpen())
        return std::nullopt;
    return userAgent_;
}

} // namespace tessaly::api

#pragma once

#include "app/core/async.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::api {

struct AppVersionInfo {
    QString version;
    QString buildNumber;
};

// The User-Agent that names the application build: "Tessaly/<version>+<build> (<platform>;
// <mode>)".
class ClientBuildAttribution {
public:
    using Reader = std::function<QCoro::Task<AppVersionInfo>()>;

    // The process-wide instance reads the build's own version.
    static ClientBuildAttribution& instance();
    explicit ClientBuildAttribution(Reader reader, QString platform = platformName(),
                                    QString buildMode = buildModeName());

    // The same read on every call; none when the version could not be read or cleaned.
    QCoro::Task<std::optional<QString>> userAgent();
    // The finished text, or none while the read has not finished (asking starts it).
    std::optional<QString> cachedUserAgent();

    static QString platformName();  // "windows", "linux", ...
    static QString buildModeName(); // "release" or "debug"
    static AppVersionInfo buildVersion();
    // "<version>+<build>": the host's own version where it set one, else the build's; empty when
    // neither is known.
    static QString productVersion();
    // Keeps letters, digits, ".", "_", "+" and "-", at most 48 characters.
    static QString cleanPart(const QString& text);
    static std::optional<QString> compose(const AppVersionInfo& info, const QString& platform,
                                          const QString& buildMode);

private:
    void start();
    QCoro::Task<void> read();

    Reader reader_;
    QString platform_;
    QString buildMode_;
    bool started_ = false;
    std::optional<QString> userAgent_;
    std::shared_ptr<async::Gate> done_ = std::make_shared<async::Gate>();
};

} // namespace tessaly::api

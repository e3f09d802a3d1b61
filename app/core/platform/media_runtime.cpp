#include "app/core/platform/media_runtime.h"

#include <QLibrary>

namespace tessaly::platform {

std::optional<QString> initialiseMediaPlayer() {
    static std::optional<QString> version = []() -> std::optional<QString> {
        // Kept loaded for the rest of the run: players open through it later.
        static QLibrary library;
#ifdef Q_OS_WIN
        library.setFileName(QStringLiteral("libmpv-2"));
#else
        library.setFileNameAndVersion(QStringLiteral("mpv"), 2);
#endif
        if (!library.load()) {
            library.setFileName(QStringLiteral("mpv"));
            if (!library.load())
                return std::nullopt;
        }
        using ApiVersion = unsigned long (*)();
        auto apiVersion = reinterpret_cast<ApiVersion>(library.resolve("mpv_client_api_version"));
        if (!apiVersion)
            return std::nullopt;
        const unsigned long v = apiVersion();
        return QString::number(v >> 16) + u'.' + QString::number(v & 0xFFFF);
    }();
    return version;
}

} // namespace tessaly::platform

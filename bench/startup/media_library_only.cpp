// The second floor of the start-up benchmark: a program that only loads the media player library,
// as the host's loader does, and says when it is ready.
#include <QLibrary>
#include <cstdio>

int main() {
    QLibrary library;
    library.setFileNameAndVersion(QStringLiteral("mpv"), 2);
    if (!library.load()) {
        library.setFileName(QStringLiteral("mpv"));
        if (!library.load()) {
            std::printf("missing\n");
            return 1;
        }
    }
    using ApiVersion = unsigned long (*)();
    auto apiVersion = reinterpret_cast<ApiVersion>(library.resolve("mpv_client_api_version"));
    if (!apiVersion) {
        std::printf("missing\n");
        return 1;
    }
    const unsigned long v = apiVersion();
    std::printf("ready %lu.%lu\n", v >> 16, v & 0xFFFF);
    std::fflush(stdout);
    return 0;
}

#include "plugins/media_library.h"

#include <QLibrary>
#include <gtest/gtest.h>

using namespace tessaly;

namespace {
bool libraryOnThisMachine() {
    QLibrary probe;
    probe.setFileNameAndVersion(QStringLiteral("mpv"), 2);
    return probe.load();
}
} // namespace

// The load is process-wide, so this one test walks it from start to the later callers.
TEST(MediaLibrary, LoadsOnceOnAWorkerAndEveryCallerGetsTheSameAnswer) {
    plugins::startLoadingMediaLibrary();
    plugins::startLoadingMediaLibrary(); // a second start neither reloads nor blocks
    QFuture<std::optional<QString>> first = plugins::mediaLibraryLoaded();
    first.waitForFinished();
    ASSERT_TRUE(first.isFinished());
    ASSERT_EQ(first.resultCount(), 1);
    const std::optional<QString> version = first.result();
    if (libraryOnThisMachine()) {
        ASSERT_TRUE(version.has_value());
        EXPECT_TRUE(version->startsWith(u"2.")) << version->toStdString();
    } else {
        EXPECT_FALSE(version.has_value());
    }
    QFuture<std::optional<QString>> again = plugins::mediaLibraryLoaded();
    EXPECT_TRUE(again.isFinished()) << "already loaded: nothing runs a second time";
    EXPECT_EQ(again.result(), version);
}

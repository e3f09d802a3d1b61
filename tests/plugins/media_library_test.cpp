#include "plugins/media_library.h"
#include "plugins/mpv_api.h"

#include <QCoreApplication>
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

// A caller whose code is about to go (the application library, unloaded at close) settles the
// load first: nothing of its continuations may run later.
TEST(MediaLibrary, SettlingWaitsForAStartedLoadSoItsWaitersAreQueued) {
    QObject context;
    std::optional<std::optional<QString>> seen;
    plugins::startLoadingMediaLibrary();
    static_cast<void>(plugins::mediaLibraryLoadedLater().then(
        &context, [&](const std::optional<QString>& version) { seen = version; }));
    plugins::settleMediaLibraryLoad();
    EXPECT_TRUE(plugins::mediaLibraryLoadedLater().isFinished());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_TRUE(seen.has_value()) << "the waiter ran while its code was still there";
}

TEST(MediaLibrary, SettlingALoadNobodyStartedCancelsItWithoutCallingItsWaiters) {
    QObject context;
    bool called = false;
    QFuture<std::optional<QString>> later = plugins::mediaLibraryLoadedLater();
    static_cast<void>(later.then(&context, [&](const std::optional<QString>&) { called = true; }));
    plugins::settleMediaLibraryLoad();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_TRUE(later.isCanceled());
    EXPECT_FALSE(called);
    // Nothing loads afterwards: a late caller gets the cancelled answer at once.
    plugins::startLoadingMediaLibrary();
    QFuture<std::optional<QString>> late = plugins::mediaLibraryLoaded();
    EXPECT_TRUE(late.isFinished());
    EXPECT_TRUE(late.isCanceled());
    EXPECT_EQ(plugins::loadedMpvApi(), nullptr);
}

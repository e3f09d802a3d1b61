/*
 * Drives DesktopUpdatesScreen in a widget harness through injected services and checks the text
 * and button state that a user would see. The version comes from a coroutine and the answer to a
 * press from a QFuture, so a test can hold a promise open, look at the waiting screen and then
 * resolve it. The last test swaps the canned answer for a real messenger, the host's UpdateChecks
 * and a shell script as the updater, so a press travels to a started process and back as a
 * message.
 */
#include "app/screens/account/desktop_updates_screen.h"
#include "host/update_checks.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/widget_harness.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace tessaly;
using engine::MethodReply;
using screens::DesktopUpdatesScreen;
using screens::DesktopUpdatesServices;

namespace {

const QString kOpened =
    QStringLiteral("Update check opened. Follow the updater window for the result.");
const QString kUpdateFailed =
    QStringLiteral("The updater could not open. Keep your installed app and "
                   "contact support with the version shown above.");
const QString kNoHandler =
    QStringLiteral("Update checking is available in installed Windows and macOS desktop releases.");

// Both services are plain callables on the returned object, so a test can still replace either one
// before it hands the object to the screen.
std::shared_ptr<DesktopUpdatesServices>
servicesWith(std::function<QFuture<MethodReply>(const QString&)> call,
             QString productVersion = QStringLiteral("1.2.17+20")) {
    auto s = std::make_shared<DesktopUpdatesServices>();
    s->productVersion = [productVersion]() -> QCoro::Task<QString> {
        // A lambda coroutine reads its captures from the lambda object, not from its own frame.
        // That object lives in the services, so they must outlast the task.
        QString text = productVersion;
        co_return text;
    };
    s->callUpdates = std::move(call);
    return s;
}

QString versionText(const test::WidgetHarness& h) {
    return h.find<QLabel>(QStringLiteral("desktop-updates-version"))->text();
}
// A hidden label counts as no message, so text left in it cannot pass for an answer.
// QWidget::isVisible also needs every ancestor to be shown.
QString message(const test::WidgetHarness& h) {
    auto* label = h.find<QLabel>(QStringLiteral("desktop-updates-message"));
    return label->isVisible() ? label->text() : QString();
}
QPushButton* checkButton(const test::WidgetHarness& h) {
    return h.find<QPushButton>(QStringLiteral("desktop-updates-check"));
}

class DesktopUpdates : public test::ProcessStateFixture {};

} // namespace

TEST_F(DesktopUpdates, TheInstalledVersionIsSplitAtThePlus) {
    struct Case {
        const char* product;
        const char* shown;
    };
    // The first plus is the split point: "1.3.0+7+x" gives version 1.3.0 and build "7+x". Without
    // a plus the build line stays, with nothing after its label.
    const Case cases[] = {
        {"1.2.17+20", "Installed version: 1.2.17\nBuild: 20"},
        {"1.2.17", "Installed version: 1.2.17\nBuild: "},
        {"1.3.0+7+x", "Installed version: 1.3.0\nBuild: 7+x"},
    };
    for (const Case& c : cases) {
        test::WidgetHarness h(new DesktopUpdatesScreen(servicesWith(
            [](const QString&) { return QtFuture::makeReadyFuture(MethodReply::notImplemented()); },
            QString::fromLatin1(c.product))));
        test::pump(0);
        EXPECT_EQ(versionText(h), QString::fromLatin1(c.shown)) << c.product;
    }
    auto unreadable = servicesWith({}, {});
    unreadable->productVersion = []() -> QCoro::Task<QString> {
        throw std::runtime_error("no version resource");
        // Not reached, but the co_return makes this lambda a coroutine, so the exception is stored
        // in the task instead of leaving the call itself.
        co_return QString();
    };
    // Shared by the service lambda and the test, because destroying an unfinished QPromise cancels
    // its future. The calls must go start, addResult, finish.
    auto pending = std::make_shared<QPromise<MethodReply>>();
    pending->start();
    unreadable->callUpdates = [pending](const QString&) { return pending->future(); };
    test::WidgetHarness h(new DesktopUpdatesScreen(unreadable));
    test::pump(0);
    EXPECT_EQ(versionText(h), u"Installed version unavailable. Please contact support.");
    EXPECT_TRUE(h.click(QStringLiteral("desktop-updates-check"))) << "the check still works";
    pending->addResult(MethodReply::success());
    pending->finish();
    EXPECT_TRUE(test::waitUntil([&] { return message(h) == kOpened; }));
}

TEST_F(DesktopUpdates, EachHostAnswerHasItsTextAndTheButtonComesBack) {
    struct Case {
        const char* name;
        MethodReply reply;
        QString shown;
    };
    const Case cases[] = {
        {"started", MethodReply::success(), kOpened},
        {"host error",
         MethodReply::error(QStringLiteral("updater_unavailable"),
                            QStringLiteral("Update check could not be opened.")),
         kUpdateFailed},
        {"no handler", MethodReply::notImplemented(), kNoHandler},
    };
    // Every row has its own promise and counter, so the single call expected at the end covers
    // just that row's two presses.
    for (const Case& c : cases) {
        int calls = 0;
        auto promise = std::make_shared<QPromise<MethodReply>>();
        promise->start();
        test::WidgetHarness h(new DesktopUpdatesScreen(servicesWith([&](const QString& method) {
            EXPECT_EQ(method, u"check");
            ++calls;
            return promise->future();
        })));
        ASSERT_TRUE(h.click(QStringLiteral("desktop-updates-check"))) << c.name;
        // The promise is still open here: the button is disabled, the harness reports the second
        // click as not made, and no message shows until the reply arrives.
        EXPECT_FALSE(checkButton(h)->isEnabled()) << c.name;
        EXPECT_FALSE(h.click(QStringLiteral("desktop-updates-check"))) << "a second quick press";
        EXPECT_EQ(message(h), QString()) << c.name;
        promise->addResult(c.reply);
        promise->finish();
        ASSERT_TRUE(test::waitUntil([&] { return checkButton(h)->isEnabled(); })) << c.name;
        EXPECT_EQ(message(h), c.shown) << c.name;
        EXPECT_EQ(calls, 1) << c.name;
    }
}

TEST_F(DesktopUpdates, WithTheHostsHandlerOnePressStartsTheUpdaterOnce) {
    QTemporaryDir release;
    // The script appends one line to the first file per launch and loops until the second one
    // exists, so the test can count starts and decide when the updater ends.
    const QString started = release.filePath(QStringLiteral("started.txt"));
    const QString finish = release.filePath(QStringLiteral("finish"));
    QDir(release.path()).mkpath(QStringLiteral("release-tools"));
    QFile script(release.filePath(QStringLiteral("release-tools/update-client")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Ends when told to, or when the folder is gone, so no updater outlives the test.
    script.write(QStringLiteral("#!/bin/sh\necho start \"$@\" >> '%1'\n"
                                "while [ ! -e '%2' ] && [ -d '%3' ]; do sleep 0.05; done\n")
                     .arg(started, finish, release.path())
                     .toUtf8());
    // The script must be closed before it is run, since Linux refuses to execute a file that is
    // open for writing. A file made by QFile has no execute bit, hence the permissions.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Reads the file afresh on each call. Before the script has written anything the open fails
    // and the list is empty, which lets waitUntil poll it.
    const auto lines = [&] {
        QFile f(started);
        return f.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)
                   : QStringList();
    };

    // Creates the finish file on every way out, a failed ASSERT included. It is declared after the
    // temporary folder and so is destroyed while that folder still exists.
    struct EndScript {
        QString file;
        ~EndScript() { QFile(file).open(QIODevice::WriteOnly); }
    } endScript{finish};
    // Must outlive the UpdateChecks below, which is built on a reference to it; the order of
    // declaration sees to that.
    auto os = host::makeUpdateProcessOs();
    host::UpdateChecks updates(*os, release.path());
    engine::Messenger messenger;
    messenger.setHandler(host::kUpdateChannelName,
                         [&](const engine::MethodCall& call, const engine::MethodResult& result) {
                             updates.handleCall(call, result, 42);
                         });
    test::WidgetHarness h(new DesktopUpdatesScreen(servicesWith([&](const QString& method) {
        return messenger.invoke(QStringLiteral("tessaly/desktop-updates"), method);
    })));
    ASSERT_TRUE(h.click(QStringLiteral("desktop-updates-check")));
    ASSERT_TRUE(test::waitUntil([&] { return checkButton(h)->isEnabled(); }));
    EXPECT_EQ(message(h), kOpened);
    ASSERT_TRUE(test::waitUntil([&] { return lines().size() == 1; }));

    // The script is still looping, as nothing has created the finish file, so this press meets a
    // running updater and must give the failure text.
    ASSERT_TRUE(h.click(QStringLiteral("desktop-updates-check")));
    ASSERT_TRUE(test::waitUntil([&] { return checkButton(h)->isEnabled(); }));
    EXPECT_EQ(message(h), kUpdateFailed) << "the updater still runs";
    // Gives a wrongly started second script time to write its line; counting at once could still
    // read 1.
    test::pump(200);
    EXPECT_EQ(lines().size(), 1) << "started once";
}

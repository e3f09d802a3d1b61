/*
 * Runs UpdateChecks with the real process layer on a temporary release folder, where a small shell
 * script takes the place of the update client. The script adds its arguments to one file and stays
 * alive until another file appears, so a test decides how long the update client counts as
 * running. Requests come in two ways: as method calls over the update channel, and as direct
 * launchUpdateClient calls for the automatic check. Both share one running process, and the
 * automatic check can be used once per UpdateChecks object.
 */
#include "host/update_checks.h"
#include "tests/support/coro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::host;
using engine::MethodReply;

namespace {

// Sends one method call through a messenger of its own, with 77 as the owner window, which the
// tests find again in the recorded arguments. The reply has to be complete when invoke returns,
// since the messenger ends with this function. The map shows that arguments do not change the
// outcome.
MethodReply call(UpdateChecks& u, const QString& method) {
    engine::Messenger m;
    m.setHandler(kUpdateChannelName,
                 [&](const engine::MethodCall& c, const engine::MethodResult& r) {
                     u.handleCall(c, r, 77);
                 });
    auto f = m.invoke(kUpdateChannelName, method, QVariantMap{{QStringLiteral("ignored"), 1}});
    EXPECT_TRUE(f.isFinished());
    return f.result();
}

// A release folder whose update script records its arguments and then sleeps a while.
struct Release {
    QTemporaryDir dir;
    QString exeDir() const { return dir.path(); }
    QString argsFile() const { return dir.filePath(QStringLiteral("args.txt")); }
    QString releaseFile() const { return dir.filePath(QStringLiteral("release")); }
    // Each start appends one line to the arguments file, so the number of lines is the number of
    // starts. The loop then looks for the release file every 0.05 seconds.
    void writeScript() {
        QDir(dir.path()).mkpath(QStringLiteral("release-tools"));
        QFile f(dir.filePath(QStringLiteral("release-tools/update-client")));
        // A fatal assertion leaves just this function, not the test that called it; the failure is
        // still reported.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n"
                               "while [ ! -e '%2' ]; do sleep 0.05; done\n")
                    .arg(argsFile(), releaseFile())
                    .toUtf8());
        // Closed before the script can run, so that its text is fully written by then.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // No file yet means that no script has started and gives an empty list, which lets the tests
    // poll the size. Empty parts are skipped, so one line ending in a newline counts as 1 and not
    // 2.
    QStringList recorded() const {
        QFile f(argsFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The empty file ends the waiting loop and stays in place, so scripts started later end almost
    // at once.
    void letScriptEnd() {
        QFile f(releaseFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

} // namespace

TEST(UpdateChecks, WithoutTheScriptCheckAnswersTheErrorAndOtherNamesAreNotImplemented) {
    Release r;
    auto os = makeUpdateProcessOs();
    UpdateChecks u(*os, r.exeDir());
    EXPECT_FALSE(u.scriptExists());
    const auto reply = call(u, QStringLiteral("check"));
    EXPECT_EQ(reply.kind, MethodReply::Kind::Error);
    EXPECT_EQ(reply.errorCode, u"updater_unavailable");
    EXPECT_EQ(reply.errorMessage, u"Update check could not be opened.");
    EXPECT_FALSE(reply.errorDetails.isValid());
    // Method names are compared exactly: another case or a trailing space makes a different,
    // unknown method, not a failed check.
    EXPECT_EQ(call(u, QStringLiteral("Check")).kind, MethodReply::Kind::NotImplemented);
    EXPECT_EQ(call(u, QStringLiteral("check ")).kind, MethodReply::Kind::NotImplemented);
    EXPECT_FALSE(u.launchUpdateClient(1, true));
}

TEST(UpdateChecks, OneProcessAtATimeAndAgainAfterItEnds) {
    Release r;
    r.writeScript();
    auto os = makeUpdateProcessOs();
    UpdateChecks u(*os, r.exeDir());
    EXPECT_TRUE(u.scriptExists());
    EXPECT_EQ(call(u, QStringLiteral("check")).kind, MethodReply::Kind::Success);
    // Once the line is there the script is running, and without the release file it stays so,
    // which makes the busy answer below certain.
    ASSERT_TRUE(test::waitUntil([&] { return r.recorded().size() == 1; }));
    const QString expected =
        QStringLiteral("-OwnerProcessId %1 -OwnerWindow 77").arg(os->currentProcessId());
    EXPECT_EQ(r.recorded().at(0), expected);

    const auto busy = call(u, QStringLiteral("check"));
    EXPECT_EQ(busy.kind, MethodReply::Kind::Error);
    EXPECT_EQ(busy.errorCode, u"updater_unavailable");
    // The automatic check finds it running and is used up all the same.
    EXPECT_FALSE(u.launchUpdateClient(5, true));

    r.letScriptEnd();
    // The script needs a moment to end, so calls are repeated and answered with the error until
    // then. The first success has itself started the second run, which is why two lines are
    // expected next.
    ASSERT_TRUE(test::waitUntil([&] { return call(u, QStringLiteral("check")).isSuccess(); }));
    ASSERT_TRUE(test::waitUntil([&] { return r.recorded().size() == 2; }));
    EXPECT_EQ(r.recorded().at(1), expected) << "a check after the first ends has no -Startup";
    EXPECT_FALSE(u.launchUpdateClient(5, true)) << "the automatic check was used up";
}

TEST(UpdateChecks, AutomaticCheckRunsOncePerRunWithStartup) {
    Release r;
    r.writeScript();
    // Released before the start, so the script ends as soon as it has written its line.
    r.letScriptEnd();
    auto os = makeUpdateProcessOs();
    UpdateChecks u(*os, r.exeDir());
    EXPECT_TRUE(u.launchUpdateClient(9, true));
    ASSERT_TRUE(test::waitUntil([&] { return r.recorded().size() == 1; }));
    EXPECT_TRUE(r.recorded().at(0).endsWith(u" -OwnerWindow 9 -Startup"));
    // Gives the script time to end, so that the refusal below comes from the automatic check being
    // used up and not from a process still running.
    test::pump(200);
    EXPECT_FALSE(u.launchUpdateClient(9, true));
}

// The file exists but has no execute permission, so the check gets past the test for the script
// and fails at the start itself. The caller sees the same error code as for an absent script.
TEST(UpdateChecks, AScriptThatCannotBeStartedAnswersTheError) {
    Release r;
    QDir(r.exeDir()).mkpath(QStringLiteral("release-tools"));
    QFile f(r.dir.filePath(QStringLiteral("release-tools/update-client")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not executable");
    f.close();
    auto os = makeUpdateProcessOs();
    UpdateChecks u(*os, r.exeDir());
    EXPECT_EQ(call(u, QStringLiteral("check")).errorCode, u"updater_unavailable");
}

/*
 * Runs acquireStartGuard against a fake system that writes each step down as text, then compares
 * the whole list, so a missing, extra or reordered step fails the case. The fake answers come from
 * the fields of FakeOs, which have to be set before the call. The returned lock takes part too:
 * its destructor adds an event to the same list, which shows whether a refused start gave it up.
 * The rule for finding the install root, the reading of the command line and the version text are
 * checked directly.
 */
#include "host/start_guard.h"

#include <QStringList>
#include <deque>
#include <gtest/gtest.h>

using namespace tessaly::host;

namespace {

// The defaults describe a start that succeeds: no update, a free lock and no installed layout. A
// case changes just the answers it is about. fileExists and executableDirectory leave no event, so
// the expected lists do not depend on how often they are asked.
struct FakeOs : StartGuardOs {
    std::deque<UpdatingProbe> probes;
    enum class Lock { Created, Held, Failed } lock = Lock::Created;
    QString exeDir = QStringLiteral("/opt/tessaly");
    QStringList existing;
    bool cwdOk = true;
    QStringList events;

    // Writes into the event list of the FakeOs that made it, so it must be destroyed before that
    // object. In the table test the lock is declared after os and therefore goes first.
    struct Held : RunningLock {
        QStringList* events;
        explicit Held(QStringList* e) : events(e) {}
        ~Held() override { events->append(QStringLiteral("release")); }
    };

    UpdatingProbe probeUpdating() override {
        events.append(QStringLiteral("probe"));
        // Answers are used up from the front, and after the last one the result is Absent. With
        // Absent, Present the first probe passes and the second reports an update; an empty list
        // lets both pass.
        if (probes.empty())
            return UpdatingProbe::Absent;
        const auto p = probes.front();
        probes.pop_front();
        return p;
    }
    RunningLockResult createRunningLock() override {
        events.append(QStringLiteral("lock"));
        // Held and Failed both come without a lock. The true flag alone says that another instance
        // has it, which is what leads to "raise" instead of a silent refusal.
        if (lock == Lock::Held)
            return {nullptr, true};
        if (lock == Lock::Failed)
            return {};
        return {std::make_unique<Held>(&events), false};
    }
    void bringExistingInstanceForward() override { events.append(QStringLiteral("raise")); }
    void showUpdatingMessage(const QString& text, const QString& caption) override {
        events.append(QStringLiteral("message:") + caption + u'|' + text);
    }
    QString executableDirectory() override { return exeDir; }
    // An exact, case-sensitive comparison of the text, so a path put together with another
    // separator or another case counts as absent.
    bool fileExists(const QString& path) override { return existing.contains(path); }
    bool setWorkingDirectory(const QString& path) override {
        events.append(QStringLiteral("cwd:") + path);
        return cwdOk;
    }
};

// The event that showUpdatingMessage writes: caption first, then the text, split by a bar. The
// user-visible wording is thereby fixed as well.
const QString kMessage =
    QStringLiteral("message:Tessaly|Tessaly is updating. Try again when installation finishes.");

// The answers of the fake system, whether a lock must come back, and the exact events in order.
// With config true, config.json exists under the release-tools folder of exeDir.
struct Case {
    const char* name;
    std::vector<UpdatingProbe> probes;
    FakeOs::Lock lock;
    const char* exeDir;
    bool config;
    bool cwdOk;
    bool proceeds;
    QStringList events;
};

} // namespace

// The order is probe, lock, probe again, then the move to the install root. The second probe
// catches an update that began between the first probe and the taking of the lock; the start is
// then refused with the lock released and no message. AccessDenied counts as a running update in
// both places. A failed move also releases the lock.
TEST(StartGuard, TableOfStarts) {
    using P = UpdatingProbe;
    using L = FakeOs::Lock;
    const QString rel = QStringLiteral("/srv/t/releases/1.2.17+20");
    // For the installed cases, /srv/t/releases/1.2.17+20 has the root /srv/t, seen as
    // "cwd:/srv/t". Where the folder is "Releases" or the config file is absent there is no move,
    // yet the start still proceeds.
    const std::vector<Case> cases = {
        {"update running",
         {P::Present},
         L::Created,
         "/opt/t",
         false,
         true,
         false,
         {"probe", kMessage}},
        {"updating lock access denied",
         {P::AccessDenied},
         L::Created,
         "/opt/t",
         false,
         true,
         false,
         {"probe", kMessage}},
        {"second instance", {}, L::Held, "/opt/t", false, true, false, {"probe", "lock", "raise"}},
        {"running lock cannot be made",
         {},
         L::Failed,
         "/opt/t",
         false,
         true,
         false,
         {"probe", "lock"}},
        {"update began after the lock",
         {P::Absent, P::Present},
         L::Created,
         "/opt/t",
         false,
         true,
         false,
         {"probe", "lock", "probe", "release"}},
        {"denied after the lock",
         {P::Absent, P::AccessDenied},
         L::Created,
         "/opt/t",
         false,
         true,
         false,
         {"probe", "lock", "probe", "release"}},
        {"installed, move fails",
         {},
         L::Created,
         "/srv/t/releases/1.2.17+20",
         true,
         false,
         false,
         {"probe", "lock", "probe", "cwd:/srv/t", "release"}},
        {"installed, moves to root",
         {},
         L::Created,
         "/srv/t/releases/1.2.17+20",
         true,
         true,
         true,
         {"probe", "lock", "probe", "cwd:/srv/t"}},
        {"Releases with a capital R",
         {},
         L::Created,
         "/srv/t/Releases/1.2.17+20",
         true,
         true,
         true,
         {"probe", "lock", "probe"}},
        {"no config.json",
         {},
         L::Created,
         "/srv/t/releases/1.2.17+20",
         false,
         true,
         true,
         {"probe", "lock", "probe"}},
        {"plain start", {}, L::Created, "/opt/t", false, true, true, {"probe", "lock", "probe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOs os;
        os.probes.assign(c.probes.begin(), c.probes.end());
        os.lock = c.lock;
        os.exeDir = QString::fromUtf8(c.exeDir);
        if (c.config)
            os.existing.append(os.exeDir + QStringLiteral("/release-tools/config.json"));
        os.cwdOk = c.cwdOk;
        auto lock = acquireStartGuard(os);
        EXPECT_EQ(lock != nullptr, c.proceeds);
        // Compared while the lock is still held, so a start that proceeds must not show "release";
        // the event in the refused cases came from inside acquireStartGuard.
        EXPECT_EQ(os.events, c.events);
    }
}

// The root is the folder above "releases", and the separators of the given path are kept: the
// config file is listed with backslashes and would not be found under another spelling.
TEST(StartGuard, InstallRootOfAWindowsStylePath) {
    FakeOs os;
    os.existing.append(QStringLiteral("C:\\T\\releases\\1.2.17+20\\release-tools\\config.json"));
    EXPECT_EQ(installRootFor(QStringLiteral("C:\\T\\releases\\1.2.17+20"), os), u"C:\\T");
    os.existing.append(QStringLiteral("C:\\releases\\v\\release-tools\\config.json"));
    // At the top of a drive the separator stays, because "C:" alone means the current folder of
    // that drive on Windows. In the same way the next case gives "/" and not an empty path.
    EXPECT_EQ(installRootFor(QStringLiteral("C:\\releases\\v"), os), u"C:\\");
    os.existing.append(QStringLiteral("/releases/v/release-tools/config.json"));
    EXPECT_EQ(installRootFor(QStringLiteral("/releases/v"), os), u"/");
    // A bare "releases" has neither a version folder below it nor a parent above it, so there is
    // no root to return.
    EXPECT_EQ(installRootFor(QStringLiteral("releases"), os), std::nullopt);
}

#include "host/platform/window_os.h"

// Four arguments give three results, as the first is the program name. The phrase with a space
// stays one argument, and the accented letter keeps its two UTF-8 bytes, C3 AB.
TEST(HostArguments, ProgramNameDroppedAndTextKeptAsUtf8) {
    char prog[] = "Tessaly";
    char flag[] = "--flag";
    char phrase[] = "a phrase";
    char accented[] = "\xc3\xabnkel";
    char* argv[] = {prog, flag, phrase, accented, nullptr};
    const auto args = readCommandLine(4, argv);
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], "--flag");
    EXPECT_EQ(args[1], "a phrase");
    EXPECT_EQ(args[2], "\xc3\xabnkel");
    EXPECT_EQ(releaseVersionText(), u"1.2.17+20");
}

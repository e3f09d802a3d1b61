// A family's device as the demo runs it: the system keyring in a private D-Bus session, the
// family sign-in on the development back-end, a restart that restores it, then the outbox.
#include "app/core/utf8_text.h"
#include "app/session/session_scope.h"
#include "app/session/tenant/active_tenant_store.h"
#include "app/sync/node_sync_service.h"
#include "app/sync/outbox_staging.h"
#include "plugins/keychain_secure_storage.h"
#include "tests/auth_screen/sign_in_road.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessaly;
using test::SignInRoad;

namespace {

constexpr char kInside[] = "TESSALY_TEST_INSIDE_KEYRING";

bool insideKeyring() {
    return !qEnvironmentVariableIsEmpty(kInside);
}

// Only inside the private session: outside it the test runs this binary again in one.
class FamilyDevice : public SignInRoad {
public:
    void SetUp() override {
        if (insideKeyring())
            SignInRoad::SetUp();
    }
    std::shared_ptr<plugins::SecureStorage> secureStore() const override { return keyring; }

    std::shared_ptr<plugins::SecureStorage> keyring =
        std::make_shared<plugins::KeychainSecureStorage>(s("Tessaly-test-family"));
};

// Runs the named test of this binary inside its own session bus and unlocked keyring.
void runInsideKeyring(const QString& filter) {
    if (QStandardPaths::findExecutable(s("dbus-run-session")).isEmpty() ||
        QStandardPaths::findExecutable(s("gnome-keyring-daemon")).isEmpty())
        GTEST_SKIP() << "no D-Bus session tools";
    QTemporaryDir home;
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInside), s("1"));
    env.insert(s("HOME"), home.path());
    env.insert(s("XDG_DATA_HOME"), home.path());
    env.remove(s("DBUS_SESSION_BUS_ADDRESS"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(s("dbus-run-session"),
            {s("--"), s("sh"), s("-c"),
             s("head -c 18 /dev/urandom | base64 | tr -d '\\n' | gnome-keyring-daemon "
               "--unlock --components=secrets >/dev/null && exec \"$0\" \"$1\""),
             QCoreApplication::applicationFilePath(), s("--gtest_filter=") + filter});
    ASSERT_TRUE(p.waitForFinished(100000));
    const QByteArray out = p.readAll();
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

} // namespace

// After a restart the family's sign-in is restored, and what the device queues still reaches
// the centre: the restore keeps the affiliation the family's sign-in stored.
TEST_F(FamilyDevice, AfterARestartTheOutboxStillDeliversAHomeLesson) {
    if (!insideKeyring()) {
        runInsideKeyring(s("FamilyDevice.AfterARestartTheOutboxStillDeliversAHomeLesson"));
        return;
    }
    const devbackend::DevAccount family = account("family");
    openRoute(s("/apiLogin"));
    signIn(false, family.email, family.password);
    ASSERT_TRUE(test::waitUntil([&] { return topRoute() == s("/parentDashboard"); }, 20000));
    ASSERT_EQ(prefs().getBool(session::AffiliationStore::kKey), true);

    // A new start: the screens go, the preferences, the database and the keyring stay.
    harness.reset();
    navigator = nullptr;
    openRoute(s("/apiLogin"));
    ASSERT_TRUE(test::waitUntil([&] { return topRoute() == s("/parentDashboard"); }, 20000))
        << navigator->routeNames().join(u' ').toStdString();
    EXPECT_EQ(prefs().getBool(session::AffiliationStore::kKey), true);

    auto& outbox = sync::NodeSyncService::instance();
    outbox.setSyncScopeSource(defaultSyncScopeResolver());
    const Json body{{"assignmentId", "assignment-home-maya"},
                    {"result", {{"studentSlug", "maya-naidoo"}, {"target", "home"}}}};
    requests.clear();
    const bool sent = test::runTask(outbox.sendOrQueue(s("assignment-home-maya"), s("assignment"),
                                                       sync::ops::kCatchupComplete, body));
    EXPECT_TRUE(sent);
    EXPECT_TRUE(
        requests.contains(s("POST /v1/app/catchup-assignments/assignment-home-maya/completed 200")))
        << requests.join(u'\n').toStdString();
}

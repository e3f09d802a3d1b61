// A centre sign-in from the form to its dashboard route, against the development back-end on
// loopback, with the system's secure store (Secret Service): the wall time from "Log in" to the
// route, and how many secure-store reads, writes and removals it took and how long they lasted.
// Needs an unlocked keyring on the session bus, for example:
//   dbus-run-session -- sh -c 'printf pw | gnome-keyring-daemon --unlock --components=secrets \
//     >/dev/null; QT_QPA_PLATFORM=offscreen build/bench/bench_auth'
// Its items are kept under a service name of their own and removed at the end.
#include "app/auth/token_store.h"
#include "app/cloud/cloud_auth_client.h"
#include "app/config/gateway_config.h"
#include "app/core/log.h"
#include "app/main/app_screens.h"
#include "app/main/app_services.h"
#include "app/screens/sign_in/auth_screen.h"
#include "app/services/secure_store.h"
#include "app/ui/navigator.h"
#include "bench/support/bench_db.h"
#include "plugins/keychain_secure_storage.h"
#include "tools/dev_backend/dev_backend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace tessaly;

namespace {

// Counts and times every call of the store it wraps.
class CountingSecureStorage : public plugins::SecureStorage {
public:
    // Shares the wrapped store. Calls that main makes straight on the keychain, the probe and the
    // clean-up, pass by these counters.
    explicit CountingSecureStorage(std::shared_ptr<plugins::SecureStorage> inner)
        : inner_(std::move(inner)) {}
    QCoro::Task<std::optional<QString>> read(QString key) override {
        // Counted at the start, so a read that fails is still counted; its time is not, as the
        // exception skips the addition below.
        ++reads;
        QElapsedTimer t;
        t.start();
        auto call = inner_->read(std::move(key));
        auto value = co_await std::move(call);
        // This is the span from call to resumption, waiting included. Calls that overlap each add
        // their whole span: two reads of 10 ms side by side add 20 ms, so the total can exceed the
        // wall time.
        nanos += t.nsecsElapsed();
        co_return value;
    }
    QCoro::Task<void> write(QString key, QString value) override {
        ++writes;
        // Noted before the key is moved away, and before the write is tried, so main also cleans
        // up after a write that failed halfway.
        written.insert(key);
        QElapsedTimer t;
        t.start();
        auto call = inner_->write(std::move(key), std::move(value));
        co_await std::move(call);
        nanos += t.nsecsElapsed();
    }
    QCoro::Task<void> remove(QString key) override {
        ++removes;
        QElapsedTimer t;
        t.start();
        auto call = inner_->remove(std::move(key));
        co_await std::move(call);
        nanos += t.nsecsElapsed();
    }
    std::shared_ptr<plugins::SecureStorage> inner_;
    int reads = 0, writes = 0, removes = 0;
    qint64 nanos = 0;
    QSet<QString> written;
};

} // namespace

// Starts the back-end, probes the keychain, builds the application's services around the counting
// store, then drives the real form and watches the navigator for the dashboard route. The exit
// code is 0 only if that route was reached.
int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true); // preferences and database apart from a real run
    QApplication app(argc, argv);
    setDebugLogSink([](const QString&) {});
    // Declared before the back-end and the database, which keep their files here, so the folder is
    // removed after both are gone.
    QTemporaryDir dir;

    devbackend::DevBackendOptions o;
    o.dataFolder = dir.filePath(QStringLiteral("backend"));
    devbackend::DevBackend backend(o);
    if (!backend.listen()) {
        std::fprintf(stderr, "the development back-end could not listen\n");
        return 1;
    }
    // Set before the services are put together below, so addresses they read while being built are
    // already the loopback ones.
    config::BackendUrls::setOverride(
        config::BackendUrls{backend.legacyBase(), backend.origin(), backend.origin()});
    devbackend::DevAccount staff;
    // The test for an empty email keeps the first centre staff account; a second one in the list
    // does not replace it.
    for (const devbackend::DevAccount& a : backend.accounts())
        if (a.kind == QLatin1String("centre staff") && staff.email.isEmpty())
            staff = a;

    auto keychain =
        std::make_shared<plugins::KeychainSecureStorage>(QStringLiteral("Tessaly-bench-sign-in"));
    try {
        // Reads through the bare keychain, so the probe appears in no count. An exception here
        // ends the run early, before a window opens.
        bench::run(keychain->read(QStringLiteral("bench-probe")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "no usable secure store (%s): see the comment at the top\n", e.what());
        return 1;
    }
    auto secure = std::make_shared<CountingSecureStorage>(keychain);
    // The default store and the one given to the cloud client are the same object, so calls by
    // either way land in the same counters.
    setDefaultSecureStorage(secure);

    auto database = bench::makeBenchDatabase(dir, {.applicationSchema = true});
    bench::run(database->open());

    app::cloud::CloudAuthOptions cloud;
    // Project and key are taken from the options the back-end was started with, so client and
    // server agree on them.
    cloud.config.projectId = o.projectId;
    cloud.config.apiKey = o.apiKey;
    cloud.config.authOrigin = cloud.config.tokenOrigin = cloud.config.firestoreOrigin =
        QUrl(backend.cloudOrigin());
    cloud.secureStore = secure;
    auto cloudAuth = std::make_shared<app::cloud::CloudAuthClient>(cloud);

    app::AppServices services = *app::AppServices::standard();
    // The sign-in services are built from other fields of the same object and then replace its
    // own. The screens follow, and screenServices is called only when both are in place.
    services.auth = app::authServices({services.legacy, services.postLogin, cloudAuth,
                                       database.get(), services.backend, services.links});
    services.screens = app::appScreens();
    const ui::ScreenServices screenServices = app::screenServices(services);
    app::NavigatorKey key{QStringLiteral("bench")};
    // The context holds pointers to locals, and the navigator's builders capture by reference. All
    // of these must stay alive as long as the navigator does.
    ui::ScreenContext context{&key, &services.copy, &screenServices};
    auto* navigator = new app::Navigator(
        [&](const app::RouteSettings& r) {
            return app::buildNamedRoute(services.screens, context, r.name, r.arguments);
        },
        [&](const QString& screen, const QVariantMap& options) {
            return app::buildScreen(services.screens, context, screen, options);
        },
        &key);
    navigator->resize(1280, 720);
    navigator->show();
    navigator->pushScreen(QStringLiteral("AuthScreen"), {{QStringLiteral("centreAccount"), true}});

    // Wait for the form (the restore finds nothing), then sign in.
    const auto screen = [&] {
        // Asks for the current page on every call, as the page changes during the run. The result
        // is null while another kind of page, or none, is on top.
        return qobject_cast<screens::AuthScreen*>(navigator->currentPage());
    };
    QElapsedTimer wait;
    wait.start();
    while ((!screen() || screen()->restoring()) && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!screen()) {
        std::fprintf(stderr, "the sign-in form did not open\n");
        return 1;
    }
    // The fields and the button are found by object name, so a renamed one in the form has to be
    // renamed here too.
    screen()->findChild<QLineEdit*>(QStringLiteral("auth-email"))->setText(staff.email);
    screen()->findChild<QLineEdit*>(QStringLiteral("auth-password"))->setText(staff.password);
    // The counters have run since the start. Taking them after the restore and subtracting later
    // leaves the sign-in alone: 3 reads before and 8 after would print 5.
    const int readsBefore = secure->reads, writesBefore = secure->writes,
              removesBefore = secure->removes;
    const qint64 nanosBefore = secure->nanos;

    QElapsedTimer signIn;
    // Started before the click, because click() runs the connected handlers before it returns.
    signIn.start();
    screen()->findChild<QPushButton*>(QStringLiteral("auth-login-button"))->click();
    const QString target = QStringLiteral("/institutionDashboard");
    // The route is looked for between slices of about 5 ms of event handling, which bounds how
    // late it is noticed unless one handler runs longer. After 30 seconds the wait gives up.
    while (signIn.elapsed() < 30000 && !navigator->routeNames().contains(target))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double wall = signIn.nsecsElapsed() / 1e6;
    // Asked again, since the loop also ends when the time runs out.
    const bool landed = navigator->routeNames().contains(target);
    const double inStore = (secure->nanos - nanosBefore) / 1e6;

    std::printf("centre sign-in to %s: %s\n", qPrintable(target), landed ? "landed" : "NOT landed");
    std::printf("wall time from Log in to the route: %.1f ms\n", wall);
    std::printf("secure store during the sign-in: %d reads, %d writes, %d removals, %.1f ms "
                "(%.0f%% of the wall time)\n",
                secure->reads - readsBefore, secure->writes - writesBefore,
                secure->removes - removesBefore, inStore, wall > 0 ? 100.0 * inStore / wall : 0.0);
    std::printf("secure store before the sign-in (restore): %d reads\n", readsBefore);

    // Deleted by hand while the context, the services and the database it works with still exist.
    delete navigator;
    // Removes through the keychain itself, so the set being walked belongs to a wrapper that takes
    // no part. Each removal is run to its end before the next.
    for (const QString& k : secure->written)
        bench::run(keychain->remove(k));
    config::BackendUrls::setOverride(std::nullopt);
    return landed ? 0 : 1;
}

// The timetable asks for the sync scope every 2 s while a centre dashboard shows it. This measures
// one ask (resolveCurrentSyncScope over the system's secure store: the stored tokens' claims)
// and the process's CPU share while it asks every 2 s for a minute, beside the session's own
// answer (currentSyncScope) for comparison. Needs an unlocked keyring on the session bus, for
// example the private one scripts/run starts:
//   dbus-run-session -- sh -c 'printf pw | gnome-keyring-daemon --unlock --components=secrets \
//     >/dev/null && build/bench/bench_timetable_scope [seconds]'

#include "app/auth/token_store.h"
#include "app/core/log.h"
#include "app/session/session_scope.h"
#include "bench/support/bench_db.h"
#include "plugins/keychain_secure_storage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace tessaly;

namespace {

QString base64Url(const QByteArray& data) {
    return QString::fromLatin1(
        data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A three-part token whose payload names a user, tenant and centre; nothing checks its signature.
QString tokenFor(const QString& uid) {
    const QByteArray payload = QStringLiteral(R"({"uid":"%1","tenantId":"tenant-riverside",)"
                                              R"("centreId":"riverside","exp":4102444800})")
                                   .arg(uid)
                                   .toUtf8();
    return base64Url(R"({"alg":"none"})") + u'.' + base64Url(payload) + QStringLiteral(".sig");
}

double cpuSeconds() {
    return double(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    setDebugLogSink([](const QString&) {});
    const int seconds = argc > 1 ? std::max(4, atoi(argv[1])) : 60;

    auto keychain =
        std::make_shared<plugins::KeychainSecureStorage>(QStringLiteral("Tessaly-bench-timetable"));
    try {
        bench::run(keychain->write(token_keys::nodeToken, tokenFor(QStringLiteral("bench-user"))));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "no usable secure store (%s): see the comment at the top\n", e.what());
        return 1;
    }

    // One ask after another: the time of a poll.
    std::vector<double> ms;
    std::optional<QString> scope;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        scope = bench::run(resolveCurrentSyncScope(keychain));
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("resolveCurrentSyncScope over the keyring: median %.3f ms, p90 %.3f ms, max %.3f ms"
                " (%s)\n",
                ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(),
                scope ? qPrintable(*scope) : "no scope");

    std::vector<double> session;
    for (int i = 0; i < 1000; ++i) {
        QElapsedTimer t;
        t.start();
        const auto s = currentSyncScope();
        session.push_back(t.nsecsElapsed() / 1e6);
        Q_UNUSED(s);
    }
    std::sort(session.begin(), session.end());
    std::printf("currentSyncScope (the session's answer): median %.4f ms\n",
                session[session.size() / 2]);

    // As the timetable polls: every 2 s for the given time.
    int polls = 0;
    double busy = 0;
    QTimer timer;
    timer.setInterval(2000);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QElapsedTimer t;
        t.start();
        bench::run(resolveCurrentSyncScope(keychain));
        busy += t.nsecsElapsed() / 1e9;
        ++polls;
    });
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    timer.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double cpu = cpuSeconds() - cpuBefore;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    std::printf("polling every 2 s for %.0f s: %d polls, %.1f ms waiting on the keyring in all, "
                "process CPU %.3f s (%.3f%% of the wall time)\n",
                elapsed, polls, busy * 1000, cpu, 100.0 * cpu / elapsed);
    bench::run(keychain->remove(token_keys::nodeToken));
    return 0;
}

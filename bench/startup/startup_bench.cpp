// Wall time from process start to the first frame on screen: Tessaly against a minimal Qt
// Widgets program that shows one window, and Tessaly once more with the media player library
// loaded on the GUI thread (TESSALY_MEDIA_LOAD=inline) instead of on the worker, so one run
// measures both. Run with a display (or QT_QPA_PLATFORM=offscreen).
//   build/bench/bench_startup [runs]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Milliseconds until the program prints its marker, or -1.
double timeToMarker(const QString& program, const QByteArray& marker,
                    QProcess::ProcessChannel channel, const QString& runtimeDir,
                    bool mediaInline = false) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    if (mediaInline)
        env.insert(QStringLiteral("TESSALY_MEDIA_LOAD"), QStringLiteral("inline"));
    else
        env.remove(QStringLiteral("TESSALY_MEDIA_LOAD"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("TESSALY_UPDATING_LOCK"),
               runtimeDir + QStringLiteral("/updating.lock"));
    p.setProcessEnvironment(env);
    p.setReadChannel(channel);
    QElapsedTimer t;
    t.start();
    p.start(program, {});
    QByteArray seen;
    while (t.elapsed() < 30000) {
        p.waitForReadyRead(50);
        seen += channel == QProcess::StandardError ? p.readAllStandardError()
                                                   : p.readAllStandardOutput();
        if (seen.contains(marker)) {
            const double ms = t.nsecsElapsed() / 1e6;
            p.kill();
            p.waitForFinished();
            return ms;
        }
        if (p.state() == QProcess::NotRunning)
            break;
    }
    p.kill();
    p.waitForFinished();
    return -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir runtime;
    const QString host = QStringLiteral(TESSALY_BENCH_BIN_DIR "/Tessaly");
    const QString minimal = QStringLiteral(TESSALY_BENCH_DIR "/bench_minimal_window");
    const QByteArray frame = "[host] first frame shown";
    std::vector<double> tessaly, onGuiThread, baseline;
    for (int i = 0; i < runs; ++i) {
        baseline.push_back(
            timeToMarker(minimal, "shown", QProcess::StandardOutput, runtime.path()));
        onGuiThread.push_back(
            timeToMarker(host, frame, QProcess::StandardError, runtime.path(), true));
        tessaly.push_back(timeToMarker(host, frame, QProcess::StandardError, runtime.path()));
    }
    const double t = median(tessaly), g = median(onGuiThread), b = median(baseline);
    std::printf(
        "runs %d\nminimal window: %.1f ms (median)\n"
        "Tessaly first frame, media library on the GUI thread: %.1f ms (median), ratio %.2f\n"
        "Tessaly first frame, media library on a worker: %.1f ms (median), ratio %.2f\n",
        runs, b, g, b > 0 ? g / b : 0.0, t, b > 0 ? t / b : 0.0);
    return 0;
}

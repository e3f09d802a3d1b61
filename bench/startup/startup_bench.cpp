// Wall time from process start to the first frame on screen: Tessaly against its two floors,
// measured in one run: a minimal Qt Widgets program that shows one window, and a program that
// only loads the media player library. Tessaly runs on a new data folder each time, and on one
// that an earlier run made. Run with a display (or QT_QPA_PLATFORM=offscreen).
//   build/bench/bench_startup [runs]
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Milliseconds until the program prints its marker, or -1. `dataDir` holds the program's data,
// preferences and settings.
double timeToMarker(const QString& program, const QByteArray& marker,
                    QProcess::ProcessChannel channel, const QString& runtimeDir,
                    const QString& dataDir, int lingerMs = 0) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("TESSALY_UPDATING_LOCK"),
               runtimeDir + QStringLiteral("/updating.lock"));
    env.insert(QStringLiteral("TESSALY_DATA_DIR"), dataDir + QStringLiteral("/app"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dataDir + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataDir + QStringLiteral("/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dataDir + QStringLiteral("/cache"));
    p.setProcessEnvironment(env);
    p.setReadChannel(channel);
    QElapsedTimer t;
    t.start();
    p.start(program, {});
    QByteArray seen;
    double ms = -1;
    while (t.elapsed() < 30000) {
        p.waitForReadyRead(50);
        seen += channel == QProcess::StandardError ? p.readAllStandardError()
                                                   : p.readAllStandardOutput();
        if (seen.contains(marker)) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
        if (p.state() == QProcess::NotRunning)
            break;
    }
    // A run that makes the data folder for later ones stays until its files are written.
    if (ms >= 0 && lingerMs > 0)
        p.waitForFinished(lingerMs);
    p.kill();
    p.waitForFinished();
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // The benchmark stays connected to the display for its whole run, as a desktop session does.
    // A display server that loses its last client resets (an X server started without -noreset),
    // and a program that connects meanwhile waits for it: the run right after a killed Tessaly,
    // which is the existing data folder's, and the minimal window after that one.
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    QTemporaryDir runtime;
    QTemporaryDir existing;
    const QString host = QStringLiteral(TESSALY_BENCH_BIN_DIR "/Tessaly");
    const QString minimal = QStringLiteral(TESSALY_BENCH_DIR "/bench_minimal_window");
    const QString media = QStringLiteral(TESSALY_BENCH_DIR "/bench_media_library_only");
    const QByteArray frame = "[host] first frame shown";
    // The existing folder: one run that goes on to its last start-up step and a little beyond.
    timeToMarker(host, "STARTUP: complete", QProcess::StandardError, runtime.path(),
                 existing.path(), 3000);
    std::vector<double> baseline, library, fresh, reused;
    for (int i = 0; i < runs; ++i) {
        baseline.push_back(timeToMarker(minimal, "shown", QProcess::StandardOutput, runtime.path(),
                                        existing.path()));
        library.push_back(timeToMarker(media, "ready", QProcess::StandardOutput, runtime.path(),
                                       existing.path()));
        QTemporaryDir newData;
        fresh.push_back(
            timeToMarker(host, frame, QProcess::StandardError, runtime.path(), newData.path()));
        reused.push_back(
            timeToMarker(host, frame, QProcess::StandardError, runtime.path(), existing.path()));
    }
    // A program that never showed its marker measured nothing: the run fails.
    for (const auto* samples : {&baseline, &library, &fresh, &reused})
        if (std::find_if(samples->begin(), samples->end(), [](double ms) { return ms < 0; }) !=
            samples->end()) {
            std::fprintf(stderr, "a program of the run never printed its marker\n");
            return 1;
        }
    const double b = median(baseline), m = median(library), f = median(fresh), r = median(reused);
    const double floor = std::max(b, m);
    std::printf("runs %d (medians)\nminimal window: %.1f ms\nmedia library alone: %.1f ms\n"
                "Tessaly first frame, new data folder: %.1f ms, %.2f x the larger floor\n"
                "Tessaly first frame, existing data folder: %.1f ms, %.2f x the larger floor\n",
                runs, b, m, f, floor > 0 ? f / floor : 0.0, r, floor > 0 ? r / floor : 0.0);
    return 0;
}

#pragma once

// One arcade journal at its bounds in tessaly.db (2,000 rounds, 1,000 reading checks, 1,000
// checks, 10,000 digests of each kind and 10,000 waiting observations), the clock of the GUI
// thread's turns, and the records they are made of: shared by the arcade's benchmarks.

#include "app/core/preferences.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/checks/quick_reading_check.h"
#include "app/features/gamification/arcade/platform/services/arcade_document_table.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"
#include "bench/support/bench_db.h"
#include "bench/support/turn_watch.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <memory>

namespace tessaly::bench::arcade_bounds {

using namespace tessaly::arcade;

inline const QString kPlayer = QStringLiteral("arcade_player:7");
inline const QString kScope = QStringLiteral(R"(["u-1","tenant-1","centre-1"])");
inline const ArcadeTime kStart = ArcadeTime::parseIso(QStringLiteral("2024-03-01T06:00:00Z"));
inline const ArcadeTime kNow = ArcadeTime::parseIso(QStringLiteral("2024-06-01T12:00:00Z"));

using bench::threadCpuNs;
using bench::TurnWatch;

inline qint64 processCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The longest turn of the GUI thread while the watch lives, from the event dispatcher's own
// signals instead of a timer, so on one CPU the watch takes no time from the pool threads the
// GUI thread waits for. On the wall clock a turn runs from a wake-up (awake) to the moment the
// thread is about to wait (aboutToBlock), or to the next wake-up when it does not wait; its CPU
// time also counts what ran between the end of a wait and the wake-up (timers, sockets), since
// waiting takes none. The dispatcher must signal every pass (the Unix one does; the bench's main
// asks for it). The watch is made inside the first turn; the turn still running when asked
// counts too.
class DispatcherTurnWatch {
public:
    DispatcherTurnWatch() {
        QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
        awake_ = QObject::connect(d, &QAbstractEventDispatcher::awake, [this] { wake(); });
        blocking_ =
            QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [this] { block(); });
        clock_.start();
        startCpu_ = threadCpuNs();
    }
    ~DispatcherTurnWatch() {
        QObject::disconnect(awake_);
        QObject::disconnect(blocking_);
    }
    DispatcherTurnWatch(const DispatcherTurnWatch&) = delete;
    DispatcherTurnWatch& operator=(const DispatcherTurnWatch&) = delete;

    double longestMs() {
        wake();
        return double(longest_) / 1e6;
    }
    double longestCpuMs() {
        wake();
        return double(longestCpu_) / 1e6;
    }

private:
    void wake() {
        if (running_) {
            close();
            startCpu_ = threadCpuNs();
        }
        running_ = true;
        start_ = clock_.nsecsElapsed();
    }
    void block() {
        if (running_)
            close();
        running_ = false;
        startCpu_ = threadCpuNs();
    }
    void close() {
        longest_ = std::max(longest_, clock_.nsecsElapsed() - start_);
        longestCpu_ = std::max(longestCpu_, threadCpuNs() - startCpu_);
    }

    QMetaObject::Connection awake_;
    QMetaObject::Connection blocking_;
    QElapsedTimer clock_;
    bool running_ = true;
    qint64 start_ = 0;
    qint64 startCpu_ = 0;
    qint64 longest_ = 0;
    qint64 longestCpu_ = 0;
};

inline QList<QString> practiceGames() {
    QList<QString> games;
    for (const ArcadeGameDefinition& g : ArcadeGameRepository::all())
        if (g.playable() && !g.check && !g.existingGame)
            games.append(g.id);
    return games;
}

inline ArcadeGameSession roundAt(int i) {
    static const QList<QString> games = practiceGames();
    ArcadeGameSession s;
    s.sessionId = QStringLiteral("session-%1").arg(i);
    s.playerId = kPlayer;
    s.gameId = games.at(i % games.size());
    s.startedAt = kStart.plusMicros(qint64(i) * 45 * 60 * 1000000);
    s.completedAt = s.startedAt.plusMicros(qint64(150000) * 1000 + 250);
    s.durationMs = 150000;
    s.difficulty = 1 + i % 5;
    s.correct = 5 + i % 4;
    s.incorrect = 8 - s.correct;
    s.attempts = 8;
    s.level = s.difficulty;
    s.accuracy = double(s.correct) / 8.0;
    s.reactionTimeMean = 700.0 + i % 300;
    s.highestStreak = s.correct;
    s.practiceXp = 10;
    s.extraMetrics.insert(QStringLiteral("adaptiveDifficulty"), 1);
    s.extraMetrics.insert(QStringLiteral("finalDifficulty"), qint64(s.difficulty));
    s.appVersion = QStringLiteral("1.4.0+12");
    s.deviceType = QStringLiteral("desktop");
    return s;
}

inline QuickReadingCheckResult readingAt(int i) {
    QuickReadingCheckEngine engine(
        ArcadeReadingPassage::current(1 + i % 5, QStringLiteral("en"), {}));
    while (!engine.complete())
        engine.answer(engine.current().correctAnswer, 2000);
    QuickReadingCheckFinish f;
    f.startedAt = kStart.plusMicros(qint64(i) * 3600 * 1000000);
    f.completedAt = f.startedAt.plusMicros(qint64(180) * 1000000);
    f.durationMs = 170000;
    f.playerId = kPlayer;
    f.sessionId = QStringLiteral("reading-%1").arg(i);
    f.readingDuration = ReadingMicros(12500500);
    return engine.result(f);
}

inline ArcadeAssessmentResult checkAt(int i) {
    ArcadeGameSession m;
    const QString id = QStringLiteral("check-%1").arg(i);
    m.sessionId = id + QStringLiteral(":cargo_recall");
    m.playerId = kPlayer;
    m.gameId = QStringLiteral("cargo_recall");
    m.startedAt = kStart.plusMicros(qint64(i) * 3600 * 1000000);
    m.completedAt = m.startedAt.plusMicros(qint64(300) * 1000000);
    m.durationMs = 290000;
    m.difficulty = 2;
    m.level = 2;
    m.correct = 6;
    m.incorrect = 2;
    m.attempts = 8;
    m.accuracy = 0.75;
    m.skillResults = {{QStringLiteral("visual_memory"), 0.75},
                      {QStringLiteral("spatial_reasoning"), 0.75}};
    m.extraMetrics = {{QStringLiteral("assessmentModule"), 1},
                      {QStringLiteral("adaptiveDifficulty"), 0},
                      {QStringLiteral("finalDifficulty"), 2}};
    m.measurementVersion = QStringLiteral("arcade-assessment-fixed-v1");
    m.contentVersion = QStringLiteral("cargo_recall-v1");
    ArcadeAssessmentResult r;
    r.resultId = id;
    r.playerId = kPlayer;
    r.assessmentId = QStringLiteral("memory_check");
    r.protocolVersion = QStringLiteral("arcade-assessment-v1");
    r.completedAt = m.completedAt.plusMicros(qint64(60) * 1000000);
    r.modules = {m};
    return r;
}

inline QByteArray digestText(int i) {
    return QByteArray::number(i).rightJustified(64, '0');
}

// The records of a journal at its bounds; room is left for `saves` more session digests.
struct Bounds {
    QList<ArcadeGameSession> sessions;
    QList<QuickReadingCheckResult> readings;
    QList<ArcadeAssessmentResult> checks;
    int saves = 0;
};

inline Bounds boundsFor(int saves) {
    Bounds b;
    b.saves = saves;
    for (int i = 0; i < 2000; ++i)
        b.sessions.append(roundAt(i));
    for (int i = 0; i < 1000; ++i) {
        b.readings.append(readingAt(i));
        b.checks.append(checkAt(i));
    }
    return b;
}

inline ArcadeDocumentChange boundedJournal(const Bounds& b) {
    ArcadeDocumentChange c;
    ArcadeJournalHead head;
    head.practiceXp = 20000;
    head.bestStreak = 9;
    c.head = head.write();
    using namespace journal_member;
    for (const ArcadeGameSession& s : b.sessions) {
        c.puts.append({sessions, s.sessionId, json::dump(s.toJson()), s.completedAt.micros()});
        c.puts.append(
            {sessionDigests, s.sessionId, sessionFingerprint(s).toLatin1(), std::nullopt});
    }
    for (int i = 0; i < 10000 - 2000 - b.saves; ++i)
        c.puts.append(
            {sessionDigests, QStringLiteral("gone-%1").arg(i), digestText(i), std::nullopt});
    for (const QuickReadingCheckResult& r : b.readings) {
        c.puts.append({assessmentResults, r.session.sessionId, json::dump(r.toJson()),
                       r.session.completedAt.micros()});
        c.puts.append({assessmentDigests, r.session.sessionId, digestText(1), std::nullopt});
    }
    for (const ArcadeAssessmentResult& r : b.checks) {
        c.puts.append({batteryResults, r.resultId, json::dump(r.toJson()), r.completedAt.micros()});
        c.puts.append({batteryDigests, r.resultId, digestText(2), std::nullopt});
    }
    for (int i = 0; i < 9000; ++i) {
        c.puts.append(
            {assessmentDigests, QStringLiteral("gone-%1").arg(i), digestText(i), std::nullopt});
        c.puts.append(
            {batteryDigests, QStringLiteral("gone-%1").arg(i), digestText(i), std::nullopt});
    }
    for (int i = 0; i < 10000; ++i) {
        const QString key = QStringLiteral("practice:waiting-%1").arg(i);
        c.puts.append(
            {learningPending, key, json::dump(learningObservation(roundAt(i))), std::nullopt});
        c.puts.append({learningDigests, QStringLiteral("practice:sent-%1").arg(i), digestText(i),
                       std::nullopt});
    }
    return c;
}

struct Journal {
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> database;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<ArcadeJournals> journals;

    explicit Journal(int saves) {
        bench::BenchDatabaseOptions o;
        o.applicationSchema = true;
        database = bench::makeBenchDatabase(dir, o);
        preferences = makeSettingsPreferences(dir.filePath(QStringLiteral("tessaly.ini")));
        reopen();
        const ArcadePlatformStore store = this->store();
        bench::run(
            journals->documents().write(store.journalKey(), boundedJournal(boundsFor(saves))));
    }
    // A new run: nothing of the journal is known yet.
    void reopen() {
        ArcadeJournalLinks links;
        links.database = database.get();
        links.preferences = preferences.get();
        links.resolveScope = []() -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> scope = kScope;
            co_return scope;
        };
        links.now = [] { return kNow; };
        journals = std::make_shared<ArcadeJournals>(std::move(links));
    }
    ArcadePlatformStore store() const { return ArcadePlatformStore(journals, kPlayer, kScope); }
};

} // namespace tessaly::bench::arcade_bounds

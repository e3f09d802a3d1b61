// The catch-up workflow: reconciling 3,000 saved, 3,000 local and 3,000 back-end rows of 500
// learners on one thread, and the device phase of a refresh from a saved list of 9,000 rows
// (the saved list and the centre's local rows read from the database on the GUI thread a page
// at a time, their merge on a thread of the pool). The phase's time is the whole; its CPU time
// is the GUI thread's share, and longest_turn_ms the longest the GUI thread went without
// turning its event loop, which a frame waits for. For comparison the same phase with every
// step on the GUI thread without a break, as the refresh ran it before.

#include "app/db_helper/progress_rows.h"
#include "app/features/affiliated/institution_dashboard/providers/catchup_device_merge.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_storage.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_workflow.h"
#include "app/features/report_cards/report_card_cache.h"
#include "app/features/report_cards/report_card_tables.h"
#include "bench/support/bench_db.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace tessaly;
using namespace tessaly::institution;

namespace {

const QString kCentre = QStringLiteral("riverside");

QString day(int k) {
    return QDate(2024, 5, 1).addDays(k).toString(Qt::ISODate);
}

// perLearner lessons for each of 500 learners: local rows (half bound to the back-end), the
// back-end's rows of the same lessons, and the saved list a refresh made of them.
struct Sources {
    CatchupRows local, remote, saved;
};

Sources sources(int perLearner) {
    Sources s;
    qint64 id = 0;
    for (int learner = 0; learner < 500; ++learner) {
        const std::string slug = "learner-" + std::to_string(learner);
        for (int k = 0; k < perLearner; ++k) {
            const std::string remoteId = "r-" + std::to_string(learner) + "-" + std::to_string(k);
            const char* target = k % 2 ? "home" : "center";
            const std::string d = day(k).toStdString();
            Json local{{"id", ++id},
                       {"franchise_id", kCentre.toStdString()},
                       {"day", d},
                       {"slot", "14:00"},
                       {"student_slug", slug},
                       {"target", target},
                       {"status", "assigned"},
                       {"is_do_at_home", k % 2},
                       {"assigned_at", d + "T08:00:00.000"},
                       {"created_at", d + "T08:00:00.000"}};
            if (k % 4 < 2)
                local["remote_assignment_id"] = remoteId;
            s.local.append(local);
            s.remote.append(Json{{"id", remoteId},
                                 {"student_slug", slug},
                                 {"franchise_id", kCentre.toStdString()},
                                 {"day", d},
                                 {"slot", "14:00"},
                                 {"target", target},
                                 {"status", k % 3 ? "assigned" : "completed"},
                                 {"assigned_at", d + "T08:00:30"},
                                 {"title", "Catch-up lesson"},
                                 {"payload", {{"lesson", {{"story", "GARDEN"}}}}}});
        }
    }
    s.saved = reconcileCatchupWorkflow(s.local, {}, s.remote);
    return s;
}

void BM_ReconcileThreeThousandEach(benchmark::State& state) {
    const Sources s = sources(6);
    for (auto _ : state) {
        CatchupRows out = reconcileCatchupWorkflow(s.local, s.saved, s.remote);
        benchmark::DoNotOptimize(out);
    }
    state.counters["rows"] = double(reconcileCatchupWorkflow(s.local, s.saved, s.remote).size());
}
BENCHMARK(BM_ReconcileThreeThousandEach)->Unit(benchmark::kMillisecond);

// A centre with 9,000 local rows and the saved list a refresh made of them, in one database.
struct SavedCentre {
    Sources s = sources(18);
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> database = bench::makeBenchDatabase(dir, {0, true});
    report_cards::ReportCardCache cache{report_cards::databaseSections(*database),
                                        QStringLiteral(R"(["u","t","c"])"),
                                        catchup::institutionScope(kCentre)};

    SavedCentre() {
        bench::run(database->open());
        bench::run(database->write([&](db::WriteTx& tx) {
            for (const Json& row : s.local) {
                QVariantMap values;
                for (auto it = row.begin(); it != row.end(); ++it)
                    values.insert(QString::fromStdString(it.key()),
                                  it->is_string()
                                      ? QVariant(QString::fromStdString(it->get<std::string>()))
                                      : QVariant(it->get<qint64>()));
                tx.insert(QStringLiteral("catchup_requests"), values);
            }
        }));
        bench::run(cache.writeRows(catchup::kWorkflowSection, s.saved));
    }
};

// The longest time between two ticks of a 1 ms timer on the GUI thread, less the interval.
class TurnProbe {
public:
    TurnProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.nsecsElapsed());
            clock_.restart();
        });
    }
    void start() {
        longest_ = 0;
        clock_.start();
        timer_.start();
    }
    double stopMs() {
        timer_.stop();
        longest_ = std::max(longest_, clock_.nsecsElapsed());
        return std::max(0.0, double(longest_) / 1e6 - 1.0);
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// One device phase as a refresh runs it: the reads on this thread, the merge on the pool.
screens::CatchupMerge devicePhase(SavedCentre& centre) {
    screens::CatchupMergeSources read =
        bench::run(screens::readCatchupMergeSources(centre.cache, centre.database.get(), kCentre));
    return bench::run(screens::mergeCatchupSourcesAway(std::move(read)));
}

void BM_DevicePhaseFromNineThousandSaved(benchmark::State& state) {
    SavedCentre centre;
    // Once with the probe, whose ticks would count as the GUI thread's own time.
    TurnProbe probe;
    probe.start();
    screens::CatchupMerge merge = devicePhase(centre);
    const double longest = probe.stopMs();
    for (auto _ : state) {
        // The list a phase gives replaces the one the screen shows, which goes where it is let
        // go: outside the phase.
        state.PauseTiming();
        merge = {};
        state.ResumeTiming();
        merge = devicePhase(centre);
    }
    if (merge.rows.size() != centre.s.saved.size())
        state.SkipWithError("the phase did not give the saved list's rows");
    state.counters["saved"] = double(centre.s.saved.size());
    state.counters["local"] = double(centre.s.local.size());
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_DevicePhaseFromNineThousandSaved)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DevicePhaseAllOnTheGuiThread(benchmark::State& state) {
    SavedCentre centre;
    CatchupRows out;
    for (auto _ : state) {
        state.PauseTiming();
        out = {};
        state.ResumeTiming();
        CatchupRows saved = bench::run(centre.cache.rows(catchup::kWorkflowSection));
        const db::SqlRows read =
            bench::run(centre.database->getInstitutionCatchupAssignments(kCentre));
        CatchupRows local;
        local.reserve(read.size());
        for (const db::SqlRow& row : read)
            local.append(db::rowToJson(row));
        out = reconcileCatchupWorkflow(local, saved);
    }
    if (out.size() != centre.s.saved.size())
        state.SkipWithError("the phase did not give the saved list's rows");
}
BENCHMARK(BM_DevicePhaseAllOnTheGuiThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file through a connection of SQLite's own, without the application's layers.
class BareFile {
public:
    explicit BareFile(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK)
            fault_ = true;
    }
    ~BareFile() { sqlite3_close(db_); }
    BareFile(const BareFile&) = delete;
    BareFile& operator=(const BareFile&) = delete;
    bool failed() const { return fault_; }

    // Steps the statement with its whole-number parameters; every column of every row is read
    // as its bytes. The bytes read, or -1 when SQLite refused it.
    qint64 bytes(const QByteArray& sql, std::initializer_list<QVariant> params, qint64* last,
                 int* count) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            return -1;
        int at = 1;
        for (const QVariant& p : params) {
            if (p.typeId() == QMetaType::QString) {
                const QByteArray text = p.toString().toUtf8();
                sqlite3_bind_text(stmt, at++, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(stmt, at++, p.toLongLong());
            }
        }
        qint64 total = 0;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(stmt);
            for (int c = 0; c < columns; ++c) {
                const void* blob = sqlite3_column_blob(stmt, c);
                benchmark::DoNotOptimize(blob);
                total += sqlite3_column_bytes(stmt, c);
            }
            if (last && columns >= 3) {
                *last = sqlite3_column_int64(stmt, 1);
                *count = sqlite3_column_int(stmt, 2);
            }
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? total : -1;
    }

    bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == 0; }

    QStringList columns(const char* table) {
        QStringList out;
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = QByteArray("PRAGMA table_info(") + table + ')';
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return out;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        sqlite3_finalize(stmt);
        std::sort(out.begin(), out.end());
        return out;
    }

    QString sectionKey() {
        QString key;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT DISTINCT section_key FROM report_card_section_rows", -1,
                               &stmt, nullptr) != SQLITE_OK)
            return key;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            key = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return key;
    }

private:
    sqlite3* db_ = nullptr;
    bool fault_ = false;
};

// The phase's reads as SQLite alone does them: the saved list in pages of 2,000 joined as text,
// the centre's local rows in pages of 1,000 made into JSON arrays, each page its own read as in
// the phase. What the GUI thread spends above this is the application's.
void BM_BareSqliteReadOfTheSameRows(benchmark::State& state) {
    SavedCentre centre;
    BareFile file(centre.dir.filePath(QStringLiteral("tessaly.db")));
    const QString key = file.sectionKey();
    const QStringList columns = file.columns("catchup_requests");
    if (file.failed() || key.isEmpty() || columns.isEmpty()) {
        state.SkipWithError("the saved centre's file does not read");
        return;
    }
    QStringList quoted;
    for (const QString& c : columns)
        quoted << u'"' + c + u'"';
    const QByteArray savedSql =
        "SELECT CAST(group_concat(position || ' ' || body, char(30)) AS BLOB) AS packed, "
        "MAX(position) AS last, COUNT(*) AS count FROM (SELECT position, body FROM "
        "report_card_section_rows WHERE section_key = ? AND position > ? ORDER BY position "
        "LIMIT ?)";
    const QByteArray localSql =
        "SELECT CAST('[' || group_concat(row, ',') || ']' AS BLOB) AS page, MAX(id) AS last, "
        "COUNT(*) AS count FROM (SELECT json_array(" +
        quoted.join(QStringLiteral(", ")).toUtf8() +
        ") AS row, id FROM catchup_requests NOT INDEXED WHERE franchise_id = ? AND id > ? "
        "ORDER BY id LIMIT ?)";
    qint64 bytes = 0;
    bool fault = false;
    const auto paged = [&](const QByteArray& sql, const QString& by, qint64 after, int pageRows) {
        for (;;) {
            qint64 last = 0;
            int count = 0;
            file.exec("BEGIN");
            const qint64 read = file.bytes(sql, {by, after, pageRows}, &last, &count);
            file.exec("COMMIT");
            if (read < 0) {
                fault = true;
                return;
            }
            bytes += read;
            after = last;
            if (count < pageRows)
                return;
        }
    };
    for (auto _ : state) {
        bytes = 0;
        paged(savedSql, key, -1, 2000);
        paged(localSql, kCentre, 0, 1000);
        benchmark::DoNotOptimize(bytes);
    }
    if (fault)
        state.SkipWithError("SQLite refused a read");
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_BareSqliteReadOfTheSameRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// The local rows alone, every column of every row stepped as SQLite holds it: no JSON, no text
// joined. The least any read of them costs.
void BM_BareSqliteStepOfTheLocalRows(benchmark::State& state) {
    SavedCentre centre;
    BareFile file(centre.dir.filePath(QStringLiteral("tessaly.db")));
    if (file.failed()) {
        state.SkipWithError("the saved centre's file does not read");
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        file.exec("BEGIN");
        bytes = file.bytes("SELECT * FROM catchup_requests WHERE franchise_id = ?", {kCentre},
                           nullptr, nullptr);
        file.exec("COMMIT");
        benchmark::DoNotOptimize(bytes);
    }
    if (bytes < 0)
        state.SkipWithError("SQLite refused a read");
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_BareSqliteStepOfTheLocalRows)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}

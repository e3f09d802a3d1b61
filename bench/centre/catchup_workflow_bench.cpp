// The catch-up workflow on the GUI thread: reconciling 3,000 saved, 3,000 local and 3,000
// back-end rows of 500 learners, and the device phase of a refresh (the saved list read from
// the preferences store, the centre's local rows read from the database, both reconciled) from a
// saved list of 9,000 rows. Every step of both runs on the GUI thread without a break, so a
// figure over 16 ms is a refresh holding it over one frame.

#include "app/core/preferences.h"
#include "app/db_helper/progress_rows.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_storage.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_workflow.h"
#include "app/features/report_cards/report_card_cache.h"
#include "bench/support/bench_db.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

void BM_DevicePhaseFromNineThousandSaved(benchmark::State& state) {
    const Sources s = sources(18);
    QTemporaryDir dir;
    auto database = bench::makeBenchDatabase(dir, {0, true});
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
    const auto prefs = makeMemoryPreferences();
    const report_cards::ReportCardCache cache(prefs.get(), QStringLiteral(R"(["u","t","c"])"),
                                              catchup::institutionScope(kCentre));
    Json list = Json::array();
    for (const Json& row : s.saved)
        list.push_back(row);
    bench::run(cache.write(catchup::kWorkflowSection, list));
    for (auto _ : state) {
        CatchupRows saved = bench::run(cache.rows(catchup::kWorkflowSection));
        const db::SqlRows rows = bench::run(database->getInstitutionCatchupAssignments(kCentre));
        CatchupRows local;
        local.reserve(rows.size());
        for (const db::SqlRow& row : rows)
            local.append(db::rowToJson(row));
        CatchupRows out = reconcileCatchupWorkflow(local, saved);
        benchmark::DoNotOptimize(out);
    }
    state.counters["saved"] = double(s.saved.size());
    state.counters["local"] = double(s.local.size());
}
BENCHMARK(BM_DevicePhaseFromNineThousandSaved)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}

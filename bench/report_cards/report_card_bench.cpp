// A centre's saved report list in the report card cache as the desktop keeps it (rows of
// tessaly.db, every commit waiting for the disk as SQLite's default does): the saved step of
// loadInstitutionReports (the section read and every row read as a record, over several turns,
// with the longest of them; and the same in one go, as the earlier preferences value) and one
// rememberInstitutionReportChange (the rows of that report replaced), for centres of 1,000 and
// 5,000 records; the one-time move of such a list out of the preferences file; and, for
// comparison, what a change cost while the list was one preferences value (an INI file synced
// on every write). The rest run on the GUI thread without a break, so a figure over 16 ms holds
// it over one frame.

#include "app/core/preferences.h"
#include "app/features/report_cards/report_card_cache.h"
#include "app/features/report_cards/report_card_sections.h"
#include "app/features/report_cards/report_card_store.h"
#include "app/features/report_cards/report_card_tables.h"
#include "bench/support/bench_db.h"
#include "bench/support/turn_watch.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::report_cards;

namespace {

const QString kScope = QStringLiteral("institution:riverside");

Json record(int n) {
    const std::string id = "rc-" + std::to_string(n);
    const std::string learner = "learner-" + std::to_string(n / 5);
    ReportCardRecord r = ReportCardRecord::fromJson(
        Json{{"id", id},
             {"tenantId", "tenant-riverside"},
             {"centreId", "riverside"},
             {"studentSlug", learner},
             {"studentName", "Learner " + std::to_string(n / 5)},
             {"parentUserIds", Json::array({"p-" + std::to_string(n / 5)})},
             {"title", "Term " + std::to_string(n % 4 + 1) + " reading report"},
             {"term", std::to_string(n % 4 + 1)},
             {"year", 2026},
             {"reportType", "reading-report"},
             {"fileName", "Learner term report.pdf"},
             {"contentType", "application/pdf"},
             {"storagePath", "report-cards/" + learner + "/" + id + ".pdf"},
             {"byteSize", 48213},
             {"createdAt", "2026-03-20T08:00:00.000Z"},
             {"updatedAt", "2026-03-21T08:00:00.000Z"},
             {"uploadedAt", "2026-03-21T08:00:00.000Z"},
             {"status", n % 3 ? "published" : "draft"},
             {"visibleToParents", n % 3 != 0},
             {"source", "tessaly_generate"},
             {"reviewManaged", true},
             {"contentRevision", 2},
             {"fileRevision", 2},
             {"approvedRevision", 2},
             {"approvedBy", "Centre reviewer"},
             {"reviewFields",
              {{"feedback", "Reads with growing confidence and self-corrects most errors."},
               {"aim_reading_speed", "120"},
               {"position_1", "Grade 3"}}}});
    return r.toJson();
}

const QString kSyncScope = QStringLiteral(R"(["u-1","tenant-riverside","riverside"])");
const QString kReports = QStringLiteral("institution-reports");

QList<Json> records(int count) {
    QList<Json> rows;
    rows.reserve(count);
    for (int n = 0; n < count; ++n)
        rows.append(record(n));
    return rows;
}

// The list in the database, as the desktop keeps it.
struct Centre {
    QTemporaryDir dir;
    std::unique_ptr<db::DBHelper> database = bench::makeBenchDatabase(dir, {-1, true});
    std::shared_ptr<SectionStore> sections = databaseSections(*database);
    ReportCardCache cache{sections, kSyncScope, kScope, std::make_shared<SectionWrites>()};

    explicit Centre(int count) { bench::run(cache.writeRows(kReports, records(count))); }

    double sectionBytes() {
        return bench::run(database->read([this](db::ReadTx& tx) {
                   return tx.selectValue(QStringLiteral("SELECT SUM(LENGTH(body)) FROM "
                                                        "report_card_section_rows WHERE "
                                                        "section_key = ?"),
                                         {cache.keyOf(kReports)});
               }))
            .toDouble();
    }
};

// The list as one value of a preferences file, as earlier versions kept it.
struct EarlierCentre {
    QTemporaryDir dir;
    std::shared_ptr<Preferences> store =
        makeSettingsPreferences(dir.filePath(QStringLiteral("preferences.ini")));
    ReportCardCache cache{store.get(), kSyncScope, kScope, std::make_shared<SectionWrites>()};

    explicit EarlierCentre(int count) { bench::run(cache.writeRows(kReports, records(count))); }
};

template <class C> void readSavedSteps(benchmark::State& state, C& centre) {
    for (auto _ : state) {
        const QList<Json> rows = bench::run(centre.cache.rows(kReports));
        ReportCardListResult saved = savedListOf(rows);
        benchmark::DoNotOptimize(saved);
    }
    state.counters["records"] = double(state.range(0));
}

void BM_InstitutionSavedStep(benchmark::State& state) {
    Centre centre(int(state.range(0)));
    double longest = 0;
    double longestCpu = 0;
    for (auto _ : state) {
        bench::TurnWatch watch;
        ReportCardListResult saved = bench::run(readSavedList(centre.cache, kReports));
        longest = std::max(longest, watch.longestMs());
        longestCpu = std::max(longestCpu, watch.longestCpuMs());
        if (saved.records.size() != state.range(0))
            state.SkipWithError("the saved list lost records");
        benchmark::DoNotOptimize(saved);
    }
    state.counters["records"] = double(state.range(0));
    state.counters["longest_turn_ms"] = longest;
    state.counters["longest_turn_cpu_ms"] = longestCpu;
}
BENCHMARK(BM_InstitutionSavedStep)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_InstitutionSavedStepInPreferences(benchmark::State& state) {
    EarlierCentre centre(int(state.range(0)));
    readSavedSteps(state, centre);
}
BENCHMARK(BM_InstitutionSavedStepInPreferences)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

template <class C> void rememberChanges(benchmark::State& state, C& centre) {
    int n = 0;
    for (auto _ : state) {
        ReportCardRecord edited = ReportCardRecord::fromJson(record(n++ % int(state.range(0))));
        edited.title += QStringLiteral(" (edited)");
        bench::run(rememberInstitutionReportChange(centre.cache, edited));
    }
    state.counters["records"] = double(state.range(0));
}

void BM_RememberOneChange(benchmark::State& state) {
    Centre centre(int(state.range(0)));
    rememberChanges(state, centre);
    if (bench::run(centre.cache.rows(kReports)).size() != state.range(0))
        state.SkipWithError("the list lost or gained rows");
    state.counters["section_bytes"] = centre.sectionBytes();
}
BENCHMARK(BM_RememberOneChange)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_RememberOneChangeInPreferences(benchmark::State& state) {
    EarlierCentre centre(int(state.range(0)));
    rememberChanges(state, centre);
    state.counters["section_bytes"] =
        double(centre.store->getString(centre.cache.keyOf(kReports))->toUtf8().size());
}
BENCHMARK(BM_RememberOneChangeInPreferences)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Where a change's time went in the preferences file: the section's text parsed alone, and
// stored alone.
void BM_SectionTextParsed(benchmark::State& state) {
    EarlierCentre centre(int(state.range(0)));
    const QByteArray text = centre.store->getString(centre.cache.keyOf(kReports))->toUtf8();
    for (auto _ : state) {
        std::optional<Json> parsed = json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_SectionTextParsed)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SectionTextStored(benchmark::State& state) {
    EarlierCentre centre(int(state.range(0)));
    const QString key = centre.cache.keyOf(kReports);
    const QString text = *centre.store->getString(key);
    for (auto _ : state)
        bench::run(centre.store->setString(key, text));
}
BENCHMARK(BM_SectionTextStored)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The first use of the database's sections in a run that finds the list in the preferences file.
void BM_MoveFromPreferences(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        EarlierCentre earlier(int(state.range(0)));
        QTemporaryDir dir;
        const auto database = bench::makeBenchDatabase(dir, {-1, true});
        bench::run(database->open());
        const ReportCardCache moved(databaseSections(*database, earlier.store.get()), kSyncScope,
                                    kScope);
        state.ResumeTiming();
        const std::optional<Json> value = bench::run(moved.read(QStringLiteral("none")));
        benchmark::DoNotOptimize(value);
        state.PauseTiming();
        if (earlier.store->containsKey(earlier.cache.keyOf(kReports)))
            state.SkipWithError("the list stayed in the preferences");
        state.ResumeTiming();
    }
    state.counters["records"] = double(state.range(0));
}
BENCHMARK(BM_MoveFromPreferences)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}

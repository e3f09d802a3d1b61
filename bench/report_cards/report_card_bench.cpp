// A centre's saved report list in the real preferences store (an INI file, synced on every
// write, as on the desktop): the saved step of loadInstitutionReports (the section read and
// every row read as a record) and one rememberInstitutionReportChange (read, change, write the
// whole section back), for centres of 1,000 and 5,000 records. Both run on the GUI thread
// without a break, so a figure over 16 ms holds it over one frame.

#include "app/core/preferences.h"
#include "app/features/report_cards/report_card_cache.h"
#include "app/features/report_cards/report_card_sections.h"
#include "bench/support/bench_db.h"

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

struct Centre {
    QTemporaryDir dir;
    std::shared_ptr<Preferences> store =
        makeSettingsPreferences(dir.filePath(QStringLiteral("preferences.ini")));
    ReportCardCache cache{store.get(), QStringLiteral(R"(["u-1","tenant-riverside","riverside"])"),
                          kScope, std::make_shared<SectionWrites>()};

    explicit Centre(int records) {
        QList<Json> rows;
        rows.reserve(records);
        for (int n = 0; n < records; ++n)
            rows.append(record(n));
        bench::run(cache.writeRows(QStringLiteral("institution-reports"), rows));
    }
};

void BM_InstitutionSavedStep(benchmark::State& state) {
    Centre centre(int(state.range(0)));
    for (auto _ : state) {
        const QList<Json> rows =
            bench::run(centre.cache.rows(QStringLiteral("institution-reports")));
        ReportCardListResult saved = savedListOf(rows);
        benchmark::DoNotOptimize(saved);
    }
    state.counters["records"] = double(state.range(0));
}
BENCHMARK(BM_InstitutionSavedStep)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_RememberOneChange(benchmark::State& state) {
    Centre centre(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        ReportCardRecord edited = ReportCardRecord::fromJson(record(n++ % int(state.range(0))));
        edited.title += QStringLiteral(" (edited)");
        bench::run(rememberInstitutionReportChange(centre.cache, edited));
    }
    state.counters["records"] = double(state.range(0));
    state.counters["section_bytes"] =
        double(centre.store->getString(centre.cache.keyOf(QStringLiteral("institution-reports")))
                   ->toUtf8()
                   .size());
}
BENCHMARK(BM_RememberOneChange)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Where a change's time goes: the section's text parsed alone, and stored alone.
void BM_SectionTextParsed(benchmark::State& state) {
    Centre centre(int(state.range(0)));
    const QByteArray text =
        centre.store->getString(centre.cache.keyOf(QStringLiteral("institution-reports")))
            ->toUtf8();
    for (auto _ : state) {
        std::optional<Json> parsed = json::parse(text);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_SectionTextParsed)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SectionTextStored(benchmark::State& state) {
    Centre centre(int(state.range(0)));
    const QString key = centre.cache.keyOf(QStringLiteral("institution-reports"));
    const QString text = *centre.store->getString(key);
    for (auto _ : state)
        bench::run(centre.store->setString(key, text));
}
BENCHMARK(BM_SectionTextStored)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}

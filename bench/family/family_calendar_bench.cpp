// The child's family calendar: the rows of "Coming up" over a full device copy with a full queue
// of waiting saves, and one refresh that commits a 10,000-entry section and writes the record.
#include "app/core/errors.h"
#include "app/core/preferences.h"
#include "app/features/family_calendar/calendar_owner.h"
#include "app/features/family_calendar/shared_calendar_store.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "tests/family_calendar/calendar_fakes.h"
#include "tests/support/coro.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

const QString kBenchOwner = QStringLiteral(R"(["scope-1","fam-1","kiran","uid-9"])");
// "Coming up" as the screen asks for it: 31 January to 28 February.
const QDate kComingFrom(2025, 1, 31);
const QDate kComingTo(2025, 2, 28);

Json benchEntry(int n) {
    const QString day = kComingFrom.addDays(n % 29).toString(Qt::ISODate);
    Json e = Json::object();
    e["id"] = json::str(QStringLiteral("t%1").arg(n));
    e["key"] = json::str(QStringLiteral("t%1:%2").arg(n).arg(day));
    e["day"] = json::str(day);
    e["source"] = "team";
    e["kind"] = "team_task";
    e["title"] = json::str(QStringLiteral("Task %1").arg(n));
    return e;
}

QCoro::Task<std::optional<QString>> benchOwnerNow() {
    co_return kBenchOwner;
}

bool benchIsRead(const QString& path) {
    return path.startsWith(QStringLiteral("/calendar?"));
}

struct CalendarBench {
    QTemporaryDir dir;
    std::shared_ptr<Preferences> preferences =
        makeSettingsPreferences(dir.filePath(QStringLiteral("prefs.ini")));
    std::shared_ptr<test::FakeCalendarClient::Shared> backend =
        std::make_shared<test::FakeCalendarClient::Shared>();
    std::shared_ptr<SharedCalendarStore> store;

    CalendarBench() { ZovuPresentationCache::resetForTests(); }
    ~CalendarBench() {
        if (store)
            store->dispose();
        ZovuPresentationCache::resetForTests();
    }
    void makeStore() {
        SharedCalendarStoreOptions options;
        options.ownerKey = benchOwnerNow;
        options.preferences = preferences.get();
        store = SharedCalendarStore::create(std::make_unique<test::FakeCalendarClient>(backend),
                                            std::move(options));
    }
    void open() {
        test::runTask(
            store->open(QDateTime(kComingFrom, QTime(9, 0)), QDateTime(kComingTo, QTime(9, 0))));
    }
    qsizetype recordBytes() const {
        return preferences->getString(calendarStorageKey(kBenchOwner)).value_or(QString()).size();
    }
};

// A full device copy and `saves` waiting saves, read offline as the screen opens it.
void openComingUp(CalendarBench& b, int saves) {
    Json data = Json::object();
    data["entries"] = Json::array();
    for (int n = 0; n < SharedCalendarStore::kMaxEntries; ++n)
        data["entries"].push_back(benchEntry(n));
    // Waiting saves: every fourth one repeats on weekdays, so projection covers many days.
    Json pending = Json::array();
    for (int n = 0; n < saves; ++n) {
        Json timing = Json::object();
        timing["date"] = json::str(kComingFrom.addDays(n % 29).toString(Qt::ISODate));
        if (n % 4 == 0)
            timing["recurrence"] = "weekdays";
        Json body = Json::object();
        body["kind"] = "save";
        body["requestId"] = json::str(QStringLiteral("r%1").arg(n));
        body["id"] = json::str(QStringLiteral("save-%1").arg(n));
        body["version"] = 1;
        body["entry"] = Json{{"title", json::str(QStringLiteral("Save %1").arg(n))},
                             {"timing", std::move(timing)}};
        pending.push_back(Json{{"path", "/calendar/commands"}, {"body", std::move(body)}});
    }
    Json record = Json::object();
    record["data"] = std::move(data);
    record["pending"] = std::move(pending);
    test::runTask(b.preferences->setValue(calendarStorageKey(kBenchOwner),
                                          QString::fromUtf8(json::dump(record))));
    // Offline: the store shows the device's copy and keeps the queue.
    b.backend->handler = [](const QString&, const std::optional<Json>&) -> Json {
        throw CalendarRequestError(QStringLiteral("offline"));
    };
    b.makeStore();
    b.open();
}

void countComingUp(benchmark::State& state, const CalendarBench& b, qsizetype rows) {
    state.counters["rows"] = double(rows);
    state.counters["pending"] = double(b.store->pending().size());
    if (b.store->pending().size() != state.range(0) || rows < 10000)
        state.SkipWithError("the device's copy was not read whole");
}

// The screen's reads while nothing changed.
void BM_ComingUpEntries(benchmark::State& state) {
    CalendarBench b;
    openComingUp(b, int(state.range(0)));
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<CalendarEntry> r = b.store->entries();
        rows = r.size();
        benchmark::DoNotOptimize(r);
    }
    countComingUp(state, b, rows);
}
// Arg: the waiting saves; 0 shows the cost of the cached entries alone.
BENCHMARK(BM_ComingUpEntries)
    ->Arg(SharedCalendarStore::kMaxPending)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// The first read after the range moved by a day: every row is read into its entry again.
void BM_ComingUpEntriesAfterAChange(benchmark::State& state) {
    CalendarBench b;
    openComingUp(b, int(state.range(0)));
    qsizetype rows = 0;
    bool moved = false;
    for (auto _ : state) {
        moved = !moved;
        b.store->setRange(QDateTime(kComingFrom.addDays(moved ? -1 : 0), QTime(9, 0)),
                          QDateTime(kComingTo, QTime(9, 0)));
        const QList<CalendarEntry> r = b.store->entries();
        rows = r.size();
        benchmark::DoNotOptimize(r);
    }
    countComingUp(state, b, rows);
}
BENCHMARK(BM_ComingUpEntriesAfterAChange)
    ->Arg(SharedCalendarStore::kMaxPending)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// One forced refresh whose team section answers 10,000 entries in one page: the commit into the
// document and the record written to the preferences file. Includes two answers on the next turn.
void BM_SectionCommitTenThousand(benchmark::State& state) {
    CalendarBench b;
    QList<Json> teamEntries;
    for (int n = 0; n < SharedCalendarStore::kMaxEntries; ++n)
        teamEntries << benchEntry(n);
    Json teamPage = Json::object();
    teamPage["entries"] = Json::array();
    for (const Json& e : teamEntries)
        teamPage["entries"].push_back(e);
    teamPage["nextCursor"] = Json();
    teamPage["players"] = Json::parse(R"([{"playerId":"kiran","displayName":"Kiran"}])");
    Json learningPage = teamPage;
    learningPage["entries"] = Json::array();
    b.backend->handler = [&](const QString& path, const std::optional<Json>&) -> Json {
        if (!benchIsRead(path))
            return Json::parse(R"({"ok":true})");
        const QString section = QUrlQuery(path.mid(path.indexOf(QLatin1Char('?')) + 1))
                                    .queryItemValue(QStringLiteral("section"));
        return section == QLatin1String("learning") ? learningPage : teamPage;
    };
    b.makeStore();
    b.open();
    for (auto _ : state) {
        test::runTask(b.store->refresh(true));
        benchmark::DoNotOptimize(b.store->data());
    }
    state.counters["entries"] = double(json::member(b.store->data(), "entries").size());
    state.counters["record_kB"] = double(b.recordBytes()) / 1024.0;
}
BENCHMARK(BM_SectionCommitTenThousand)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

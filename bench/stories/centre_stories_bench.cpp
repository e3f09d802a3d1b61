// A centre's story library: the listing of one level with 200 stories on the device and 200
// cloud copies from the local cloud server, and the load of a story whose cloud copy is newer
// (written to the device each time).
#include "app/app_contract/tessaly_firestore_store.h"
#include "app/features/stories/centre_story_json.h"
#include "app/features/stories/centre_story_repo.h"
#include "bench/support/bench_cloud.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::stories;

namespace {

// The wrapper coroutine starts as soon as it is called and hands the result out through `out`, so
// a caller in plain code can block on a coroutine. T cannot be void, since the result is held in
// an optional and moved out at the end.
template <class T> T wait(QCoro::Task<T> task) {
    QEventLoop loop;
    bool done = false;
    std::optional<T> out;
    auto wrapper = [&]() -> QCoro::Task<void> {
        out.emplace(co_await std::move(task));
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    // A task that finishes without suspending has already called quit() by now, and quit() on a
    // loop that isn't running does nothing. Entering exec() then would wait for a quit that has
    // already gone by.
    if (!done)
        loop.exec();
    return std::move(*out);
}

const QString kCentre = QStringLiteral("riverside");

// Recurses through plain JSON and wraps each value in the typed form Firestore's REST interface
// uses. For example {"level":"2"} becomes {"mapValue":{"fields":{"level":{"stringValue":"2"}}}}.
cloud::Json wire(const Json& value) {
    if (value.is_array()) {
        cloud::Json values = cloud::Json::array();
        for (const Json& v : value)
            values.push_back(wire(v));
        return {{"arrayValue", {{"values", values}}}};
    }
    if (value.is_object()) {
        cloud::Json fields = cloud::Json::object();
        for (const auto& [k, v] : value.items())
            fields[k] = wire(v);
        return {{"mapValue", {{"fields", fields}}}};
    }
    if (value.is_boolean())
        return {{"booleanValue", value.get<bool>()}};
    // Firestore's REST form carries 64-bit integers as decimal strings, so 1 goes out as "1".
    if (value.is_number_integer())
        return {{"integerValue", std::to_string(value.get<qint64>())}};
    // Whatever matched no case above, such as null or a fraction, ends up as an empty string.
    return {{"stringValue", value.is_string() ? value.get<std::string>() : std::string()}};
}

CentreStoryMeta storyMeta(const QString& slug, const QDateTime& at) {
    CentreStoryMeta m;
    m.slug = slug;
    m.name = QStringLiteral("Story ") + slug;
    m.language = QStringLiteral("English");
    m.level = QStringLiteral("2");
    m.createdAt = at;
    m.updatedAt = at;
    m.spellingWords = {QStringLiteral("kite"), QStringLiteral("river"), QStringLiteral("red")};
    return m;
}

QList<CentreStoryQuestion> questions() {
    QList<CentreStoryQuestion> out;
    for (int i = 0; i < 5; ++i)
        out.append({QStringLiteral("%1) Who?").arg(i + 1),
                    {QStringLiteral("Sam"), QStringLiteral("Mia"), QStringLiteral("Ben")},
                    1,
                    std::nullopt});
    return out;
}

// QSaveFile writes to a temporary file and puts it in place of the target on commit(), so calling
// this again for the same path replaces the earlier content.
void put(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.commit();
}

// The signed-in store keeps a reference to `server`, and `repo` reaches that store through its
// options. Members are destroyed in reverse order, so `repo` has to stay declared after `server`
// and `documents`.
struct Setup {
    cloud::CloudServer server;
    QTemporaryDir documents;
    std::shared_ptr<CentreStoryRepo> repo;
    Setup() {
        auto signedIn = bench::signedInStore(server);
        auto cloudStore = std::make_shared<contract::TessalyFirestoreStore>(
            contract::TessalyFirestoreStore::Options{
                signedIn.store, [] { return true; },
                [](const QString& id) { return QStringList{id}; }});
        // The path has to agree with what the benchmarks ask for: centre "riverside", language
        // English (folder EN) and level 2.
        const QDir folder(documents.filePath(QStringLiteral("CENTRE_STORIES/riverside/EN/2")));
        QDir().mkpath(folder.path());
        const QDateTime base = QDateTime::currentDateTime().addDays(-30);
        const QString text =
            QString(QStringLiteral("The red kite flew over the river. ")).repeated(40);
        // 200 on the device, 100 of them also in the cloud; 100 only in the cloud.
        for (int i = 0; i < 300; ++i) {
            // The number is padded to three digits, so i = 7 gives RIVERSIDE_L2_STORY_007.
            const QString slug = QStringLiteral("RIVERSIDE_L2_STORY_%1").arg(i, 3, 10, QChar(u'0'));
            const CentreStoryMeta meta = storyMeta(slug, base.addSecs(i * 60));
            if (i < 200) {
                put(folder.filePath(slug + QStringLiteral(".JSON")),
                    prettyStoryJson(metaToJson(meta, questions())));
                put(folder.filePath(slug + QStringLiteral(".TXT")), text.toUtf8());
            }
            // Stories 100 to 199 exist on both sides, and their cloud copy is one second newer
            // than the device's.
            if (i >= 100) {
                CentreStoryMeta newer = meta;
                newer.updatedAt = meta.updatedAt.addSecs(1);
                Json doc = metaToJson(newer, questions());
                // On the device the text is a .TXT file of its own; in the cloud it travels as a
                // field of the story's document.
                doc["story_text"] = json::toStd(text);
                cloud::Json fields = cloud::Json::object();
                for (const auto& [k, v] : doc.items())
                    fields[k] = wire(v);
                server.putDocument(
                    QStringLiteral("tessaly_app/schema_v1/franchises/riverside/centre_stories/") +
                        slug,
                    fields);
            }
        }
        CentreStoryRepo::Options o;
        o.documentsFolder = documents.path();
        o.cloud = cloudStore;
        repo = std::make_shared<CentreStoryRepo>(std::move(o));
    }
};

Setup& setup() {
    // Built on the first call and shared by both benchmarks, which call it ahead of their loops,
    // so the filling isn't timed. The load benchmark rewrites one existing file only, which leaves
    // the number of stories unchanged.
    static Setup s;
    return s;
}

void BM_ListStories200Local200Cloud(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        const auto listed =
            wait(s.repo->listStories(kCentre, QStringLiteral("English"), QStringLiteral("2")));
        // 200 on the device plus 200 in the cloud, less the 100 found on both sides, makes 300.
        if (listed.size() != 300)
            state.SkipWithError("the listing lost stories");
    }
}
BENCHMARK(BM_ListStories200Local200Cloud)->Unit(benchmark::kMillisecond);

void BM_LoadNewerCloudCopy(benchmark::State& state) {
    Setup& s = setup();
    const QDir folder(s.documents.filePath(QStringLiteral("CENTRE_STORIES/riverside/EN/2")));
    // Number 150 lies in the range that has both a device file and a cloud document.
    const QString slug = QStringLiteral("RIVERSIDE_L2_STORY_150");
    // A year back is well before the cloud copy's date, which is about 30 days back.
    const CentreStoryMeta older = storyMeta(slug, QDateTime::currentDateTime().addYears(-1));
    for (auto _ : state) {
        state.PauseTiming();
        // The device's copy is older again, so each load writes the cloud's.
        put(folder.filePath(slug + QStringLiteral(".JSON")),
            prettyStoryJson(metaToJson(older, questions())));
        state.ResumeTiming();
        const auto loaded =
            wait(s.repo->loadStory(kCentre, QStringLiteral("English"), QStringLiteral("2"), slug));
        // A date no later than the one just written to the device means the load answered with the
        // device's copy.
        if (!loaded || loaded->meta.updatedAt <= older.updatedAt)
            state.SkipWithError("the cloud copy was not taken");
    }
}
BENCHMARK(BM_LoadNewerCloudCopy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The spelling bee's words of the largest level, all its stories: first (asset listing, list
// and story reads, the sentence search) and again from the repository's caches. Once over the
// shipped assets and once over a generated level of 40 stories of 560 words each. Target: under
// 150 ms first. Run by hand: build/bench/bench_spelling_bee.

#include "app/core/log.h"
#include "app/features/spelling_bee/bee_word_repository.h"
#include "app/utils/student_asset_utils.h"
#include "bench/support/bench_db.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::spelling_bee;
using bench::run;

namespace {

// Measures how long a word repository takes to return the words of one level, with a new
// repository for each pass or with one that has already answered the same request. A shared
// routine points the asset lookup at a folder, finds the highest level there for the language and
// runs the timed loop. The folder is either the one beside the built program or a temporary one
// filled with made-up stories on first use.
constexpr int kStories = 40;
constexpr int kStoryWords = 560;

QString shippedAssets() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/data");
}

// A level 14 of `kStories` stories whose lists hold ten words of their text.
const QString& generatedAssets() {
    // Both statics last until the program exits: the folder is deleted only then, and the files
    // are written once however many benchmarks ask for them.
    static QTemporaryDir dir;
    static const QString root = [] {
        const QStringList vocabulary =
            QStringLiteral(
                "river garden window morning pocket basket ladder thunder harvest kitchen lantern "
                "meadow puzzle rocket saddle ticket velvet wagon yellow zebra anchor blanket")
                .split(QLatin1Char(' '));
        for (int s = 0; s < kStories; ++s) {
            const QString base = dir.filePath(QStringLiteral("assets/LEVEL14/STORY%1").arg(s));
            QDir().mkpath(QFileInfo(base).absolutePath());
            QString text;
            for (int w = 0; w < kStoryWords; ++w) {
                // 7 shares no factor with the 22 words, so any 22 words in a row hold the whole
                // vocabulary, and a story's listed words do occur in its text. Story 0 begins
                // river, thunder, saddle.
                text += vocabulary[(w * 7 + s) % vocabulary.size()];
                text += (w % 9 == 8) ? QStringLiteral(". ") : QStringLiteral(" ");
            }
            QFile txt(base + QStringLiteral(".TXT"));
            txt.open(QIODevice::WriteOnly);
            txt.write(text.toUtf8());
            QFile spl(base + QStringLiteral(".SPL"));
            spl.open(QIODevice::WriteOnly);
            // The start runs from 0 to 11, so the last slice ends at 21 of 22 and a list always
            // has ten words.
            spl.write(vocabulary.mid(s % 12, 10).join(QLatin1Char('\n')).toUtf8());
        }
        return dir.path();
    }();
    return root;
}

// Returns 1 when the catalog has no story in the language.
int largestLevel(BeeWordRepository& repo, const QString& language) {
    int level = 1;
    for (const BeeStory& s : run(repo.catalog()))
        if (s.language == language)
            level = std::max(level, s.level);
    return level;
}

void words(benchmark::State& state, const QString& bundle, bool cached) {
    // Set before any repository is made, since the folder is shared by the whole process and an
    // earlier benchmark may have chosen another.
    utils::AssetManifestCache::setBundleFolder(bundle);
    BeeWordRepository probe(bundledBeeAssets());
    const BeeSelection selection{QStringLiteral("en-ZA"),
                                 largestLevel(probe, QStringLiteral("en-ZA")), std::nullopt, false};
    BeeWordRepository warm(bundledBeeAssets());
    // Runs in the uncached case too, so the files have been read once before timing starts.
    run(warm.words(selection));
    std::size_t count = 0;
    for (auto _ : state) {
        if (cached) {
            count = run(warm.words(selection)).size();
        } else {
            // Built inside the loop so that no pass can use an earlier one's caches; its
            // construction is timed as well.
            BeeWordRepository fresh(bundledBeeAssets());
            count = run(fresh.words(selection)).size();
        }
    }
    // Shown beside the time, so a result that came from an empty or unexpected level can be
    // recognised.
    state.counters["words"] = double(count);
    state.counters["level"] = selection.level;
}

void BM_ShippedLargestLevelFirst(benchmark::State& state) {
    words(state, shippedAssets(), false);
}
BENCHMARK(BM_ShippedLargestLevelFirst)->Unit(benchmark::kMillisecond);

void BM_ShippedLargestLevelCached(benchmark::State& state) {
    words(state, shippedAssets(), true);
}
BENCHMARK(BM_ShippedLargestLevelCached)->Unit(benchmark::kMicrosecond);

void BM_FortyStoriesFirst(benchmark::State& state) {
    words(state, generatedAssets(), false);
}
BENCHMARK(BM_FortyStoriesFirst)->Unit(benchmark::kMillisecond);

void BM_FortyStoriesCached(benchmark::State& state) {
    words(state, generatedAssets(), true);
}
BENCHMARK(BM_FortyStoriesCached)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}

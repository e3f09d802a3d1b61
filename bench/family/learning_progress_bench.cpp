// The learning panel and story overview rebuild the summary from the results document on every
// build: one summary of 50 records, and one build and paint of the overview and of the full
// panel from it, should each stay within one frame (16 ms).
#include "app/core/json.h"
#include "app/features/family_core/learning_documents_json.h"
#include "app/features/family_learning/learning_progress_summary.h"
#include "app/screens/family_learning/learning_progress_panel.h"
#include "app/screens/family_learning/learning_story_overview.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tessaly;

namespace {

// Fifty rounds over a fortnight: five games, two levels, some adaptive, two checks.
Json learningBenchDocument(const QDateTime& now) {
    const char* games[] = {"word_rocket", "memory_match", "meteor_maths", "space_radar",
                           "story_detective"};
    Json items = Json::array();
    for (int i = 0; i < 50; ++i) {
        // Rounds run newest first, seven hours apart: round 0 ended 7 hours before now and round
        // 49 ended 350 hours before, about fourteen and a half days.
        const QDateTime end = now.addSecs(-3600 * 7 * (i + 1));
        // True for rounds 24 and 49. Both would have been story_detective (remainder 4), so that
        // game keeps 8 rounds while the other four have 10 each.
        const bool check = i % 25 == 24;
        // The figures of a record must agree with each other. Round 8 has 4 + 2 = 6 correct and 6
        // - 2 = 4 incorrect, which makes the 10 attempts and an accuracy of 0.6. The start lies 60
        // seconds before the end, to match the duration of 60000 ms. Change one of these and the
        // others have to follow.
        Json r{{"id", "round-" + std::to_string(i)},
               {"kind", check ? "check" : "practice"},
               {"gameId", check ? "memory_check" : games[i % 5]},
               {"language", "en"},
               {"difficulty", 1 + i % 2},
               {"contentVersion", "arcade-content-v1"},
               {"protocol", "arcade-indicators-v1"},
               {"attempts", 10},
               {"correct", 4 + i % 6},
               {"incorrect", 6 - i % 6},
               {"durationMs", 60000},
               {"startedAt", end.addSecs(-60).toString(Qt::ISODate).toStdString()},
               {"completedAt", end.toString(Qt::ISODate).toStdString()},
               {"accuracy", (4 + i % 6) / 10.0},
               {"adaptive", i % 7 == 0}};
        items.push_back(r);
    }
    return Json{{"items", items}, {"hasMore", false}};
}

// The document is parsed once before the loop, so the figure is for the summary alone. The same
// now dates the rounds and is handed to the summary, so the rounds have the same age in every run.
void BM_LearningSummaryFromResponse(benchmark::State& state) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const family::LearningResultsDocument document =
        family::learningResultsFromJson(learningBenchDocument(now));
    for (auto _ : state) {
        auto summary = family::LearningProgressSummary::fromResponse(
            document, std::nullopt, QStringLiteral("family_player:bench"), now);
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_LearningSummaryFromResponse)->Unit(benchmark::kMicrosecond);

// Parsing and the image's allocation stay outside the loop. Each run makes a new panel from the
// same inputs, which are passed without being moved so that they last for the next run; destroying
// the panel is part of the time.
void BM_LearningPanelBuildAndPaint(benchmark::State& state) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    family::LearningProgressPanelInputs inputs;
    inputs.response = family::learningResultsFromJson(learningBenchDocument(now));
    inputs.learnerId = QStringLiteral("family_player:bench");
    inputs.onPractise = [](family::LearningResultRow) {};
    QImage frame(980, 2400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        family::LearningProgressPanel panel(inputs);
        panel.resize(980, 2400);
        // The panel is never shown, so its style is asked for here, before it is painted.
        panel.ensurePolished();
        // Lives inside the loop body because an image takes one active painter at a time: this one
        // ends with the run, before the next run opens its own on the same frame.
        QPainter painter(&frame);
        panel.render(&painter);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_LearningPanelBuildAndPaint)->Unit(benchmark::kMillisecond);

// Works as the panel's benchmark does, on a shorter image: a new overview each run, polished
// without being shown and painted into one reused frame.
void BM_LearningStoryOverviewBuildAndPaint(benchmark::State& state) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    family::LearningStoryInputs inputs;
    inputs.document = family::learningResultsFromJson(learningBenchDocument(now));
    inputs.learnerId = QStringLiteral("family_player:bench");
    inputs.learnerName = QStringLiteral("Bench");
    inputs.onPlayRound = [](family::LearningResultRow) {};
    QImage frame(980, 1600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        family::LearningStoryOverview overview(inputs);
        overview.resize(980, 1600);
        overview.ensurePolished();
        QPainter painter(&frame);
        overview.render(&painter);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_LearningStoryOverviewBuildAndPaint)->Unit(benchmark::kMillisecond);

// With LEARNING_BENCH_GRAB set to a folder, saves one frame of each view there first, to compare
// how they look across changes.
void saveLearningGrabs(const QString& folder) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    family::LearningProgressPanelInputs panelInputs;
    panelInputs.response = family::learningResultsFromJson(learningBenchDocument(now));
    panelInputs.learnerId = QStringLiteral("family_player:bench");
    panelInputs.onPractise = [](family::LearningResultRow) {};
    family::LearningProgressPanel panel(panelInputs);
    panel.resize(980, 2400);
    // Grabbing renders the widget without a window on screen. The folder must already exist, since
    // saving does not create it.
    panel.grab().save(folder + QStringLiteral("/learning-panel.png"));
    family::LearningStoryInputs storyInputs;
    // The panel was given panelInputs without a move, so the document is still whole here and both
    // pictures show the same rounds.
    storyInputs.document = panelInputs.response;
    storyInputs.learnerId = panelInputs.learnerId;
    storyInputs.learnerName = QStringLiteral("Bench");
    storyInputs.onPlayRound = [](family::LearningResultRow) {};
    family::LearningStoryOverview overview(storyInputs);
    overview.resize(980, 1600);
    overview.grab().save(folder + QStringLiteral("/learning-story.png"));
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the application is made, because Qt picks its platform plugin then.
    // Offscreen lets the widgets be painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Needs the application above, as widgets and pixmaps cannot be made without one. An unset and
    // an empty variable both skip the grabs.
    if (const QString folder = qEnvironmentVariable("LEARNING_BENCH_GRAB"); !folder.isEmpty())
        saveLearningGrabs(folder);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

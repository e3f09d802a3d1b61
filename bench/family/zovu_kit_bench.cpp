// The family look's per-frame and per-list work. Target for each: one frame (16 ms).
// - One frame of keeping an expandable card in place in a list of 60 cards: the open card above
//   it shrinks by one animation step, the list lays itself out again, and the fix scrolls it
//   back by the difference.
// - The wording of 500 missions of mixed kinds: each one's copy built, and its kind line, goal,
//   start label, checker, reward and instruction sentence for parent and child.

#include "app/core/json.h"
#include "app/features/family_missions/zovu_mission_copy.h"
#include "app/features/family_missions/zovu_mission_row.h"
#include "app/screens/family_kit/zovu_card_group.h"
#include "app/screens/family_kit/zovu_expandable_card.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <vector>

using namespace tessaly;
using namespace tessaly::family;

namespace {

ZovuExpandableCard* benchCard(ZovuCardGroup* group, int n, int detailHeight) {
    auto* details = new QLabel(QStringLiteral("The details of card %1").arg(n));
    details->setFixedHeight(detailHeight);
    ZovuExpandableCardOptions o;
    o.id = QStringLiteral("card-%1").arg(n);
    o.title = QStringLiteral("Read for twenty minutes, mission %1").arg(n);
    o.status = QStringLiteral("From your family · %1 Raviz").arg(n % 7);
    o.group = group;
    o.details = details;
    return new ZovuExpandableCard(std::move(o));
}

void BM_CardKeptInPlaceOneFrame60(benchmark::State& state) {
    ZovuCardGroup group;
    QScrollArea scroll;
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setSpacing(8);
    std::vector<ZovuExpandableCard*> cards;
    for (int n = 0; n < 60; ++n) {
        cards.push_back(benchCard(&group, n, n == 0 ? 600 : 80));
        column->addWidget(cards.back());
    }
    scroll.setWidgetResizable(true);
    scroll.setWidget(list);
    scroll.resize(900, 700);
    scroll.show();
    group.toggle(QStringLiteral("card-0"), nullptr);
    // The opening animation runs to its end.
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 400)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // The first card's details shrink a step each frame, as its closing animation makes them.
    QWidget* region = cards[0]->detailsParent();
    const int full = region->height();
    ZovuExpandableCard* tapped = cards[1];
    scroll.verticalScrollBar()->setValue(full);
    QApplication::processEvents();
    const int recordedTop = tapped->mapToGlobal(QPoint(0, 0)).y();
    int height = full;
    int64_t scrolled = 0;
    for (auto _ : state) {
        height = height > 40 ? height - 37 : full;
        region->setMaximumHeight(height);
        // The card's layout asks the list's on a later request: both are laid out this frame.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        scrolled += ZovuCardGroup::holdCardAt(tapped, scroll.verticalScrollBar(), recordedTop);
    }
    // Every frame moved the card and scrolled it back.
    state.counters["scrolled"] =
        benchmark::Counter(double(scrolled), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CardKeptInPlaceOneFrame60)->Unit(benchmark::kMillisecond)->MinTime(1.0);

std::vector<ZovuMissionFacts> benchMissions(int count) {
    const char* const kinds[] = {"home", "lesson", "arcade", "arcade_practice", nullptr};
    const char* const statuses[] = {"ACTIVE", "PENDING", "APPROVED", "CANCELLED", "EXPIRED"};
    const char* const games[] = {"quandra", "space_radar", "word_rocket", "moon_golf"};
    std::vector<ZovuMissionFacts> missions;
    missions.reserve(count);
    for (int n = 0; n < count; ++n) {
        Json row{{"id", "mission-" + std::to_string(n)},
                 {"verification", n % 3 == 0 ? "parent_review" : "server_completion"},
                 {"status", statuses[n % 5]}};
        if (n % 4)
            row["stars"] = n % 9;
        if (const char* kind = kinds[n % 5]) {
            Json activity{{"kind", kind}, {"band", n % 6}, {"language", n % 2 ? "af" : "en"}};
            activity["game"] = games[n % 4];
            activity["minimumAccuracyPercent"] = (n * 7) % 101;
            row["activity"] = std::move(activity);
        }
        missions.push_back(zovuMissionFacts(row));
    }
    return missions;
}

void BM_MissionCopy500(benchmark::State& state) {
    const std::vector<ZovuMissionFacts> missions = benchMissions(500);
    for (auto _ : state) {
        qsizetype characters = 0;
        for (size_t n = 0; n < missions.size(); ++n) {
            const ZovuMissionCopy copy(missions[n], n % 2 == 1);
            characters += copy.type().size() + copy.goal().size() + copy.start().size() +
                          copy.checker().size() + copy.reward().size() +
                          copy.instructions(false).size() + copy.instructions(true).size();
        }
        benchmark::DoNotOptimize(characters);
    }
}
BENCHMARK(BM_MissionCopy500)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

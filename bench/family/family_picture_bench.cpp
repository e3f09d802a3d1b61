// The family picture catalogue: suggestions for 1,000 reward and chore titles, and one rebuild
// of the open picture picker when its search text changes, with all 60 pictures listed. Target
// for the rebuild: one frame (16 ms).

#include "app/features/family_visuals/family_visual_library.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/family_picture.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_presentation/family_picture_picker.h"
#include "app/utils/student_asset_utils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// Titles as parents write them: mixed case, punctuation, plurals, words the catalogue does not
// know, and now and then nothing it knows at all.
QStringList pictureBenchTitles() {
    static const char* starts[] = {"",      "Help with the ", "Weekend ", "Extra ",
                                   "Tidy ", "After school: ", "Big ",     "Family "};
    static const char* subjects[] = {
        "dishes",     "Pizza night", "bedroom",   "homework",   "movie",       "ice cream",
        "laundry",    "dog walk",    "garden",    "reading",    "beach day",   "new book",
        "trampoline", "baking",      "car wash",  "toys",       "screen time", "park trip",
        "shoes",      "swimming",    "bike ride", "rubbish",    "plants",      "stickers",
        "art box",    "bath time",   "breakfast", "game night", "zoo visit",   "xyzzy"};
    static const char* ends[] = {"",           "!", " (Saturday)", " x2", " before supper", "s",
                                 " with Gran", "?"};
    QStringList titles;
    for (int n = 0; titles.size() < 1000; ++n)
        titles.append(QString::fromUtf8(starts[n % 8]) + QString::fromUtf8(subjects[(n / 8) % 30]) +
                      QString::fromUtf8(ends[(n * 7 + n / 240) % 8]));
    return titles;
}

void BM_SuggestThousandTitles(benchmark::State& state) {
    const QStringList titles = pictureBenchTitles();
    qsizetype suggested = 0;
    for (auto _ : state) {
        suggested = 0;
        for (qsizetype i = 0; i < titles.size(); ++i)
            suggested += FamilyVisualLibrary::suggest(titles[i], i % 2 == 1).size();
        benchmark::DoNotOptimize(suggested);
    }
    state.counters["titles"] = double(titles.size());
    state.counters["suggested"] = double(suggested);
}
BENCHMARK(BM_SuggestThousandTitles)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The picker open in its sheet over a 1280 × 800 page, on "All" with every picture listed.
struct OpenPicker {
    QWidget page;
    ZovuSheet* sheet = nullptr;
    FamilyPicturePicker* picker = nullptr;
    QImage frame{1280, 800, QImage::Format_ARGB32_Premultiplied};

    OpenPicker() {
        page.resize(1280, 800);
        page.show();
        sheet = openFamilyPicturePicker(&page, false, QStringLiteral("Pizza night"));
        picker = sheet->findChild<FamilyPicturePicker*>();
        if (!picker)
            qFatal("the picture picker did not open");
        picker->setFilter(FamilyPicturePicker::kAll);
        settle();
        paint();
    }
    ~OpenPicker() { sheet->finish(std::nullopt); }

    void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    void paint() {
        QPainter p(&frame);
        page.window()->render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
    int bubbles() const { return picker->bubbles() ? int(picker->bubbles()->bubbles().size()) : 0; }
};

// A lone space is a different search text that still lists all 60 ("All" trims the query).
QString pickerBenchQuery(bool typed) {
    return typed ? QStringLiteral(" ") : QString();
}

void BM_PickerSearchToPaintedFrame(benchmark::State& state) {
    OpenPicker open;
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        open.picker->setQuery(pickerBenchQuery(typed));
        open.settle();
        open.paint();
    }
    state.counters["bubbles"] = double(open.bubbles());
}
BENCHMARK(BM_PickerSearchToPaintedFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// For scale: a keystroke that changes the list, between all 60 pictures and those a search
// for "e" leaves.
void BM_PickerChangingSearchToPaintedFrame(benchmark::State& state) {
    OpenPicker open;
    bool typed = false;
    int shown[2] = {0, 0};
    for (auto _ : state) {
        typed = !typed;
        open.picker->setQuery(typed ? QStringLiteral("e") : QString());
        open.settle();
        open.paint();
        shown[typed] = open.bubbles();
    }
    if (shown[0] == shown[1])
        state.SkipWithError("the list did not change");
    state.counters["bubbles_all"] = double(shown[0]);
    state.counters["bubbles_e"] = double(shown[1]);
}
BENCHMARK(BM_PickerChangingSearchToPaintedFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PickerSearchRebuildOnly(benchmark::State& state) {
    OpenPicker open;
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        open.picker->setQuery(pickerBenchQuery(typed));
        state.PauseTiming();
        // The old bubbles are deleted later; without this they pile up between iterations.
        open.settle();
        state.ResumeTiming();
    }
    state.counters["bubbles"] = double(open.bubbles());
}
BENCHMARK(BM_PickerSearchRebuildOnly)->Unit(benchmark::kMillisecond);

// The keystroke as the window shows it: the rebuild, then the events that lay it out and
// repaint the window into its own backing store (no extra render).
void BM_PickerSearchToWindowRepaint(benchmark::State& state) {
    OpenPicker open;
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        open.picker->setQuery(pickerBenchQuery(typed));
        open.settle();
    }
    state.counters["bubbles"] = double(open.bubbles());
}
BENCHMARK(BM_PickerSearchToWindowRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The steps of one search keystroke timed apart, to show where the frame goes.
void BM_PickerSearchSteps(benchmark::State& state) {
    OpenPicker open;
    bool typed = false;
    double list = 0, rebuild = 0, layout = 0, window = 0, render = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        typed = !typed;
        t.start();
        auto listed = FamilyPicturePicker::listFor(pickerBenchQuery(typed),
                                                   FamilyPicturePicker::kAll, false, QString());
        benchmark::DoNotOptimize(listed);
        list += double(t.nsecsElapsed());
        t.start();
        open.picker->setQuery(pickerBenchQuery(typed));
        rebuild += double(t.nsecsElapsed());
        t.start();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        layout += double(t.nsecsElapsed());
        t.start();
        open.settle();
        window += double(t.nsecsElapsed());
        t.start();
        open.paint();
        render += double(t.nsecsElapsed());
    }
    const double n = double(state.iterations()) * 1e6;
    state.counters["list_ms"] = list / n;
    state.counters["rebuild_ms"] = rebuild / n;
    state.counters["layout_ms"] = layout / n;
    state.counters["window_ms"] = window / n;
    state.counters["render_ms"] = render / n;
}
BENCHMARK(BM_PickerSearchSteps)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The frame alone with nothing changed: the whole page, then the sheet's picker only (what a
// rebuild of the list really repaints).
void BM_PickerPaintOnly(benchmark::State& state) {
    OpenPicker open;
    for (auto _ : state)
        open.paint();
}
BENCHMARK(BM_PickerPaintOnly)->Unit(benchmark::kMillisecond);

void BM_PickerBodyPaintOnly(benchmark::State& state) {
    OpenPicker open;
    QImage body(open.picker->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&body);
        open.picker->render(&p);
        p.end();
        benchmark::DoNotOptimize(body.bits());
    }
    state.counters["width"] = double(body.width());
    state.counters["height"] = double(body.height());
}
BENCHMARK(BM_PickerBodyPaintOnly)->Unit(benchmark::kMillisecond);

// The sheet's panel alone (title, search, chips and the visible part of the list), without
// the layer that dims the page below it.
void BM_PickerPanelPaintOnly(benchmark::State& state) {
    OpenPicker open;
    QImage panel(open.sheet->panel()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&panel);
        open.sheet->panel()->render(&p);
        p.end();
        benchmark::DoNotOptimize(panel.bits());
    }
    state.counters["width"] = double(panel.width());
    state.counters["height"] = double(panel.height());
}
BENCHMARK(BM_PickerPanelPaintOnly)->Unit(benchmark::kMillisecond);

// 60 bubbles made, laid out and shown in a holder, with and without the picker's style sheet
// above them: what the sheet's restyling of new children costs.
void BM_SixtyBubblesLaidOut(benchmark::State& state) {
    QWidget holder;
    holder.resize(720, 2000);
    if (state.range(0) == 1)
        holder.setStyleSheet(QStringLiteral("tessaly--family--FamilyBubble { background-color:"
                                            " #101425; color: #F5F6FF; }"));
    auto* column = new QVBoxLayout(&holder);
    holder.show();
    QCoreApplication::processEvents();
    const QColor peach(0xFF, 0xB4, 0x8A);
    for (auto _ : state) {
        while (QLayoutItem* item = column->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        std::vector<FamilyBubble*> bubbles;
        for (const FamilyVisual& visual : FamilyVisualLibrary::all()) {
            FamilyBubbleInput input;
            input.title = visual.label;
            input.icon = familyGlyphIcon(visual.icon, peach);
            input.color = peach;
            input.diameter = 88;
            input.onTap = [] {};
            bubbles.push_back(new FamilyBubble(std::move(input)));
        }
        column->addWidget(new FamilyBubbleGroup(std::move(bubbles), 160));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SixtyBubblesLaidOut)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Parts of those steps: one measure of the bubbles' height at the list's width (a layout pass
// asks several times), and the 60 glyphs scaled and tinted as each bubble's paint does.
void BM_PickerBubblesHeightForWidth(benchmark::State& state) {
    OpenPicker open;
    FamilyBubbleGroup* group = open.picker->bubbles();
    for (auto _ : state)
        benchmark::DoNotOptimize(group->heightForWidth(group->width()));
    state.counters["width"] = double(group->width());
}
BENCHMARK(BM_PickerBubblesHeightForWidth)->Unit(benchmark::kMillisecond);

void BM_SixtyGlyphsScaledAndTinted(benchmark::State& state) {
    const QColor peach(0xFF, 0xB4, 0x8A);
    std::vector<QIcon> icons;
    for (const FamilyVisual& visual : FamilyVisualLibrary::all())
        icons.push_back(familyGlyphIcon(visual.icon, peach));
    const int side = int(88 * 0.42);
    for (auto _ : state) {
        for (const QIcon& icon : icons) {
            QPixmap pm = icon.pixmap(side, side);
            QPainter tint(&pm);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(pm.rect(), peach);
            tint.end();
            benchmark::DoNotOptimize(pm);
        }
    }
}
BENCHMARK(BM_SixtyGlyphsScaledAndTinted)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    utils::AssetManifestCache::setBundleFolder(QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/../bin/data"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

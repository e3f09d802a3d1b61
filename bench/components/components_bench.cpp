// The roster card's frame time with 8 slots of 10 pills while a drag hovers over a slot, in the
// normal and the low-power look; the document preview's render time of a 10-page PDF at 1x and
// 4x, every page (BM_PreviewRender) and as the preview screen shows it, the pages near its view
// (BM_PreviewShown). Run by hand: QT_QPA_PLATFORM=offscreen build/bench/bench_components.

#include "app/core/log.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/parent_document_preview.h"
#include "app/widgets/roster_card.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tessaly;

namespace {

// The learners' slugs are made of slot and place, so no two are alike and a drag can name one:
// s1_0 is the first learner of slot 1.
widgets::RosterCardInputs eightFullSlots(bool lowPower) {
    widgets::RosterCardInputs in;
    for (int i = 0; i < 8; ++i)
        in.slotTimes << QDateTime(QDate(2026, 3, 2), QTime(8 + i, 0));
    in.slotMinutes = [](int) { return qint64(45); };
    for (int s = 0; s < 8; ++s)
        for (int l = 0; l < 10; ++l)
            in.studentsBySlot[s] << roster::RosterEntry::ofLearner(
                {{"slug", QStringLiteral("s%1_%2").arg(s).arg(l)},
                 {"name", QStringLiteral("Learner %1").arg(l)}});
    // The label is made without a parent, so the code that calls this has to take it over.
    in.buildStudentPill = [](const roster::RosterEntry& learner, int) {
        auto* pill = new QLabel(learner.name());
        pill->setStyleSheet("background: rgba(142,209,252,0.6); border-radius: 10px; padding: "
                            "3px 8px;");
        return pill;
    };
    // Whatever the key, this is the pills' own colour at full opacity: 8E, D1, FC is 142, 209,
    // 252.
    in.toneFromKey = [](const QString&) { return QColor::fromRgba(0xFF8ED1FC); };
    in.dayLabel = QStringLiteral("Mon, 02/03/2026 • Room 1 • Week 10");
    in.lowPower = lowPower;
    return in;
}

void BM_RosterFrameWhileDragging(benchmark::State& state) {
    const bool lowPower = state.range(0) == 1;
    widgets::RosterCard card(eightFullSlots(lowPower));
    card.resize(1200, 1400);
    card.show();
    // Lets the events from show() run now, so that they are not left over for the drag or the
    // timed frames.
    QCoreApplication::processEvents();
    // The drag of a learner of slot 1 hovers over slot 0 (full, so it refuses) and the Remove
    // bin (which grows and glows).
    std::unique_ptr<QMimeData> data(widgets::rosterDragData("s1_0", 1));
    QWidget* tile = card.slotTile(0);
    // The event keeps only a pointer to the mime data, so data must outlive it. sendEvent delivers
    // at once, and no leave event is sent, so both hover looks stay on for the frames below.
    QDragEnterEvent enter(QPoint(20, 20), Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &enter);
    QDragEnterEvent enterBin(QPoint(60, 60), Qt::MoveAction, data.get(), Qt::LeftButton,
                             Qt::NoModifier);
    QCoreApplication::sendEvent(card.bin("Remove"), &enterBin);
    QImage frame(card.size(), QImage::Format_ARGB32_Premultiplied);
    // No events are processed inside the loop, so animations driven by timers stand still and each
    // pass paints the same state.
    for (auto _ : state) {
        QPainter p(&frame);
        card.render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.bits());
    }
    state.SetLabel(lowPower ? "low-power" : "normal");
}
BENCHMARK(BM_RosterFrameWhileDragging)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

QByteArray tenPages() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter p(&writer);
    for (int i = 0; i < 10; ++i) {
        // The writer starts with its first page open; a newPage() for it too would make eleven.
        if (i > 0)
            writer.newPage();
        p.setFont(QFont("DejaVu Sans", 18));
        // At the writer's default of 1200 dpi, 300 units are a quarter of an inch. The last line
        // sits at 400 + 29 * 300 = 9,100, well within an A4 page.
        for (int line = 0; line < 30; ++line)
            p.drawText(400, 400 + line * 300,
                       QStringLiteral("Page %1, line %2 of the report").arg(i + 1).arg(line + 1));
    }
    // Ending the painter completes the PDF in the buffer, so it has to come before bytes is
    // returned.
    p.end();
    return bytes;
}

void BM_PreviewRender(benchmark::State& state) {
    static const QByteArray bytes = tenPages();
    // The height grows with the width, so 4x draws 16 times the pixels of 1x.
    const int width = int(widgets::ParentDocumentPreview::kMaxPageWidth * state.range(0));
    for (auto _ : state) {
        const auto pages = widgets::renderPdfPages(bytes, width);
        if (pages.size() != 10)
            state.SkipWithError("the PDF did not render");
        benchmark::DoNotOptimize(pages.data());
    }
    state.SetLabel(QStringLiteral("%1x").arg(state.range(0)).toStdString());
}
BENCHMARK(BM_PreviewRender)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The screen opened on the document (1x), or opened and zoomed to 4x, in a 1000 by 800 window.
void BM_PreviewShown(benchmark::State& state) {
    static const QByteArray bytes = tenPages();
    for (auto _ : state) {
        // The inputs are moved into the preview, so each pass has to fill new ones. Building and
        // destroying the preview are timed along with its drawing.
        widgets::ParentDocumentPreview::Inputs in;
        in.title = QStringLiteral("Report");
        in.kind = QStringLiteral("report");
        in.file.fileName = QStringLiteral("report.pdf");
        in.file.bytes = bytes;
        in.onViewed = []() -> QCoro::Task<void> { co_return; };
        widgets::ParentDocumentPreview preview(std::move(in));
        preview.resize(1000, 800);
        preview.show();
        if (state.range(0) > 1)
            preview.setZoom(double(state.range(0)));
        // Counting the pages is not enough: with none of them drawn, the figure would be the time
        // of an empty screen.
        if (preview.pageCount() != 10 || preview.drawnPages() == 0)
            state.SkipWithError("the PDF did not render");
        benchmark::DoNotOptimize(preview.drawnPages());
    }
    state.SetLabel(QStringLiteral("%1x").arg(state.range(0)).toStdString());
}
BENCHMARK(BM_PreviewShown)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setDebugLogSink([](const QString&) {});
    // The path starts from the program's own folder, so the working directory does not matter:
    // from build/bench it leads to build/bin/data. applicationDirPath needs the application object
    // made above.
    utils::AssetManifestCache::setBundleFolder(QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/../bin/data"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

/*
 * Drives the PDF preview in a real window, through fitting, zooming, lazy drawing, marking as
 * viewed, saving, sharing and printing. pdf makes the documents in memory, and Preview supplies
 * the inputs, with temporary folders and a count of the viewed calls. Much of the work finishes in
 * later turns of the event loop, so the tests pump or wait before they look at a result. Written
 * files are examined with pdfinfo, pdftotext and pdffonts, which must be installed for those
 * checks to pass.
 */
#include "app/core/async.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/ui/navigator.h"
#include "app/widgets/parent_document_preview.h"
#include "app/widgets/pdf_page_view.h"
#include "app/widgets/pdf_printing.h"
#include "plugins/share.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace tessaly;
using report_cards::ReportCardBinaryFile;
using report_cards::ReportCardFileService;
using widgets::ParentDocumentPreview;

namespace {

// Each page carries the given word and its number, such as "Printed page 2", so text extracted
// from a printed copy can be traced to its page.
QByteArray pdf(int pages, const QString& word = QStringLiteral("Tessaly")) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 units to the inch the positions below are points, so the text starts one inch in.
    writer.setResolution(72);
    QPainter p(&writer);
    for (int i = 0; i < pages; ++i) {
        // The writer opens with its first page already there; a new page before page 1 as well
        // would leave a blank one in front and make the page counts wrong.
        if (i > 0)
            writer.newPage();
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
        p.drawText(72, 100, QStringLiteral("%1 page %2").arg(word).arg(i + 1));
    }
    // Finishes the document while bytes can still receive its end. Without this an incomplete file
    // would be returned.
    p.end();
    return bytes;
}

// A program that is missing or fails to start gives an empty string, so the caller's check on the
// text fails and nothing hangs. The wait is limited to 20 seconds, and error output is not
// returned.
QString run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Has to outlive the preview made from its inputs, since the callbacks hold this. The tests
// therefore declare it first, ahead of the harness that holds the widget.
struct Preview {
    QTemporaryDir downloads;
    QTemporaryDir documents;
    // The folder callbacks read the two directories above at the time of the call, and the share
    // plugin is one that reports sharing as unavailable.
    std::shared_ptr<ReportCardFileService> files =
        std::make_shared<ReportCardFileService>(ReportCardFileService::Dependencies{
            [this] { return downloads.path(); }, [this] { return documents.path(); },
            [](const QString&) { return true; },
            std::make_shared<plugins::UnavailableSharePlugin>()});
    int viewed = 0;
    bool failViewed = false;

    ParentDocumentPreview::Inputs inputs(QByteArray bytes, QString kind = "invoice") {
        ParentDocumentPreview::Inputs in;
        in.title = QStringLiteral("Invoice 42");
        in.kind = kind;
        in.file = ReportCardBinaryFile{QStringLiteral("Invoice 42.pdf"), std::move(bytes)};
        in.fileService = files;
        in.onViewed = [this]() -> QCoro::Task<void> {
            // Raised before the failure is thrown, so viewed counts attempts and not successes.
            // failViewed is read on each call, which lets a test turn the failure off between two
            // attempts.
            ++viewed;
            if (failViewed)
                throw std::runtime_error("offline");
            co_return;
        };
        return in;
    }
};

// Saves slowly, so a test can close the screen meanwhile.
class SlowFiles : public ReportCardFileService {
public:
    using ReportCardFileService::ReportCardFileService;
    QCoro::Task<report_cards::SavedReportCardFile>
    saveDownloadedFile(ReportCardBinaryFile file) override {
        co_await async::delay(std::chrono::milliseconds(200));
        // Naming the base class reaches the real save. An unqualified call would come back to this
        // override and wait again without end.
        auto save = ReportCardFileService::saveDownloadedFile(std::move(file));
        auto saved = co_await std::move(save);
        co_return saved;
    }
};

// Compares the whole name, so "invoice page 10" is not taken for page 1. Gives null if no page has
// been laid out. The tests look the label up afresh after each resize or zoom, as the pages may
// have been laid out anew.
QLabel* firstPage(const QWidget* root, const QString& kind = QStringLiteral("invoice")) {
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->accessibleName() == kind + QStringLiteral(" page 1"))
            return l;
    return nullptr;
}

} // namespace

// Opened as a page of the navigator (made hidden, shown once it is on top), the pages fill the
// width the window gives, up to 1000 wide, and keep doing so when the window changes.
TEST(ParentDocumentPreview, OpensFittedToTheWindowsWidth) {
    Preview f;
    auto* nav = new app::Navigator([](const app::RouteSettings&) { return new QWidget; });
    test::WidgetHarness h(nav, QSize(1900, 1000));
    // A plain page goes in first, so the preview opens on top of another one as it would in use.
    nav->push([] { return new QWidget; });
    ParentDocumentPreview* preview = nullptr;
    // The preview pointer is filled in when the navigator runs this builder, and it must not be
    // used before then.
    nav->push([&] {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->addWidget(new QToolButton(page));
        preview = new ParentDocumentPreview(f.inputs(pdf(2)), page);
        column->addWidget(preview, 1);
        return page;
    });
    test::pump(20);
    struct Case {
        QSize window;
        int least; // the first page's width at least, and at most 1000
    };
    for (const Case& c : {Case{{1900, 1000}, 1000}, Case{{1600, 900}, 1000},
                          Case{{1280, 720}, 1000}, Case{{900, 700}, 800}, Case{{600, 500}, 500}}) {
        SCOPED_TRACE(c.window.width());
        h.resize(c.window);
        test::pump(20);
        QLabel* page = firstPage(preview);
        ASSERT_NE(page, nullptr);
        EXPECT_GE(page->width(), c.least);
        // The upper limit is the smaller of 1000 and the window less 32. At 900 wide the page may
        // measure 800 to 868, at 600 wide 500 to 568, and from 1280 up exactly 1000.
        EXPECT_LE(page->width(), std::min(1000, c.window.width() - 32));
        EXPECT_FALSE(page->pixmap().isNull()) << "the first page is drawn at that size";
        // Compared in device-independent units, so the check also holds on a screen with a higher
        // pixel ratio. A picture drawn for another size and then stretched would fail here.
        EXPECT_EQ(page->pixmap().deviceIndependentSize().toSize(), page->size());
    }
}

// Zoom in, zoom out and fit through the controls over the pages and with Ctrl and the wheel,
// between fitted (1) and 4; Escape goes back as the page's Back does.
TEST(ParentDocumentPreview, ZoomsThroughItsControlsAndEscapeGoesBack) {
    Preview f;
    auto* nav = new app::Navigator([](const app::RouteSettings&) { return new QWidget; });
    test::WidgetHarness h(nav, QSize(1280, 720));
    nav->push([] { return new QWidget; });
    ParentDocumentPreview* preview = nullptr;
    nav->push([&] {
        preview = new ParentDocumentPreview(f.inputs(pdf(3)));
        return preview;
    });
    test::pump(20);
    widgets::PdfPageView* view = preview->pageView();
    const int fitted = firstPage(preview)->width();
    EXPECT_EQ(fitted, 1000);
    EXPECT_FALSE(view->zoomOutButton()->isEnabled()) << "fitted is as small as it goes";
    EXPECT_FALSE(view->fitButton()->isEnabled());
    EXPECT_TRUE(view->zoomInButton()->isVisible());
    EXPECT_TRUE(test::shownWhole(view->zoomInButton()));

    view->zoomInButton()->click();
    view->zoomInButton()->click();
    // Each click multiplies by 1.25, so two give 1.5625, shown as 156%. A page fitted at 1000 then
    // measures 1562.5, hence the tolerance of one pixel in the next check.
    EXPECT_DOUBLE_EQ(preview->zoom(), 1.25 * 1.25);
    EXPECT_NEAR(firstPage(preview)->width(), fitted * 1.5625, 1);
    EXPECT_TRUE(h.visibleText().contains("156%"));
    view->zoomOutButton()->click();
    EXPECT_DOUBLE_EQ(preview->zoom(), 1.25);
    view->fitButton()->click();
    EXPECT_EQ(preview->zoom(), 1);
    EXPECT_EQ(firstPage(preview)->width(), fitted);
    // More clicks than needed: six reach about 3.81, the seventh would pass 4 and is held there,
    // and the button is then disabled.
    for (int i = 0; i < 10; ++i)
        view->zoomInButton()->click();
    EXPECT_EQ(preview->zoom(), 4);
    EXPECT_FALSE(view->zoomInButton()->isEnabled());

    QWidget* viewport = view->scrollArea()->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    // One notch of the wheel towards the user with Ctrl held, sent straight to the viewport. It
    // takes one step down from the limit, 4 / 1.25 = 3.2, and not from the value the clicks would
    // have reached without the limit.
    QWheelEvent out(at, viewport->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &out);
    EXPECT_DOUBLE_EQ(preview->zoom(), 4 / 1.25);

    nav->activateWindow(); // the focus may be anywhere in the window
    test::pump(10);
    // The plain page and the preview. Checked first, so the drop to 1 further down can be put down
    // to the key.
    ASSERT_EQ(nav->depth(), 2);
    QTest::keyClick(preview, Qt::Key_Escape);
    test::pump(20);
    EXPECT_EQ(nav->depth(), 1) << "Escape closed the preview";
}

// The zoom controls stand at the lower right over the pages, clear of the scroll bars' room, at
// any size of the window and after a zoom lays the pages out anew.
TEST(ParentDocumentPreview, TheZoomControlsKeepToTheLowerRightCorner) {
    Preview f;
    auto* preview = new ParentDocumentPreview(f.inputs(pdf(2)));
    test::WidgetHarness h(preview, QSize(1280, 720));
    test::pump(20);
    widgets::PdfPageView* view = preview->pageView();
    auto* controls = view->findChild<QWidget*>(QStringLiteral("pdf-zoom-controls"));
    ASSERT_NE(controls, nullptr);
    // The scroll bar's thickness is asked of the style, so the expected place holds under any
    // style; the 13 comes on top of it.
    const int inset =
        view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->scrollArea()) + 13;
    // A failed ASSERT in here leaves the lambda only, and the test goes on with the next size.
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(controls->isVisible());
        const QRect area = view->scrollArea()->geometry();
        EXPECT_EQ(controls->geometry().bottomRight(), area.bottomRight() - QPoint(inset, inset));
        // The controls keep their full size even in the 360 wide window and are not squeezed to
        // fit.
        EXPECT_EQ(controls->size(), controls->sizeHint());
        EXPECT_TRUE(test::shownWhole(view->zoomInButton()));
    };
    for (const QSize size : {QSize(1280, 720), QSize(600, 500), QSize(360, 420)}) {
        h.resize(size);
        test::pump(20);
        check(qPrintable(QString::number(size.width())));
    }
    // Four steps reach about 2.44, making the pages much wider than the view. The controls must
    // stay in the corner and not move along with the pages.
    for (int i = 0; i < 4; ++i)
        view->zoomInButton()->click();
    test::pump(20);
    check("zoomed in");
}

// To a PDF file the document itself is written: its text stays text and its fonts stay fonts,
// not pictures of its pages.
TEST(ParentDocumentPreview, PrintingToAFileWritesTheDocumentItself) {
    const QByteArray bytes = pdf(2, QStringLiteral("Printed"));
    QTemporaryDir dir;
    // The second name does not end in .pdf, so the choice has to rest on the printer's output
    // format and not on the file name.
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named);
        const QString path = dir.filePath(named ? "report.pdf" : "report.out");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        ASSERT_TRUE(widgets::printsToPdfFile(printer));
        ASSERT_TRUE(widgets::printPdfPages(printer, bytes));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        // Byte for byte the same document. This is the strictest of the checks; the text and font
        // checks after it show what a reader of the file gets.
        EXPECT_EQ(out.readAll(), bytes);
        const QString text = run("pdftotext", {path, "-"});
        EXPECT_TRUE(text.contains("Printed page 1")) << text.toStdString();
        EXPECT_TRUE(text.contains("Printed page 2")) << text.toStdString();
        EXPECT_TRUE(run("pdffonts", {path}).contains("DejaVu"));
    }
    QPrinter paper(QPrinter::HighResolution);
    EXPECT_FALSE(widgets::printsToPdfFile(paper));
    QPrinter broken(QPrinter::HighResolution);
    broken.setOutputFormat(QPrinter::PdfFormat);
    // No folder can be made under /proc, not even by an administrator, so opening the file fails
    // on any account.
    broken.setOutputFileName(QStringLiteral("/proc/tessaly-print/x.pdf"));
    EXPECT_FALSE(widgets::printPdfPages(broken, bytes)) << "a file that cannot be written fails";
    EXPECT_FALSE(widgets::printPdfPages(broken, "%PDF-1.4 broken"));
}

TEST(ParentDocumentPreview, RendersEveryPageAndMarksItViewedOnce) {
    Preview f;
    const QByteArray bytes = pdf(3);
    QTemporaryDir dir;
    QFile out(dir.filePath("three.pdf"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    // Confirms with an outside program that the document has three pages, so a wrong count below
    // points to the preview and not to the test's own file.
    const QString info = run("pdfinfo", {out.fileName()});
    ASSERT_TRUE(info.contains(QRegularExpression("Pages:\\s+3"))) << info.toStdString();

    auto* preview = new ParentDocumentPreview(f.inputs(bytes));
    test::WidgetHarness h(preview, QSize(900, 800));
    EXPECT_EQ(preview->pageCount(), 3);
    EXPECT_EQ(preview->pageLabels(),
              (QStringList{"invoice page 1", "invoice page 2", "invoice page 3"}));
    // The mark is made asynchronously, so it is waited for and not expected at once.
    EXPECT_TRUE(test::waitUntil([&] { return f.viewed == 1; }));
    // Values outside 1 to 4 are brought to the nearer end: 9 leaves the zoom at 4, and 0.5 gives
    // 1.
    preview->setZoom(4);
    preview->setZoom(9);
    EXPECT_EQ(preview->zoom(), 4);
    preview->setZoom(0.5);
    EXPECT_EQ(preview->zoom(), 1);
    // The zoom changes above have the pages laid out again; this leaves time for a second mark to
    // show itself before the count is checked.
    test::pump(50);
    EXPECT_EQ(f.viewed, 1) << "however often the pages arrive";
    EXPECT_FALSE(preview->bannerShown());
}

TEST(ParentDocumentPreview, OnlyPagesNearTheViewAreDrawn) {
    Preview f;
    auto* preview = new ParentDocumentPreview(f.inputs(pdf(10)));
    test::WidgetHarness h(preview, QSize(900, 700));
    EXPECT_EQ(preview->pageCount(), 10);
    EXPECT_EQ(preview->pageLabels().size(), 10);
    const int first = preview->drawnPages();
    EXPECT_GE(first, 1);
    // Which pages are near depends on the window's height, so the test asks for fewer than half of
    // the ten and not for an exact number.
    EXPECT_LT(first, 5);
    EXPECT_TRUE(test::waitUntil([&] { return f.viewed == 1; }));

    auto* scroll = preview->findChild<QScrollArea*>(QStringLiteral("document-pages"));
    ASSERT_NE(scroll, nullptr);
    // Jumps to the end in a single step, so the pages in the middle never come near the view.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    test::pump(20);
    // Pages drawn earlier still count, so the ones at the end add to those at the start.
    EXPECT_GT(preview->drawnPages(), first);
    EXPECT_LT(preview->drawnPages(), 10) << "the pages scrolled past in one step stay undrawn";
    const auto labels = preview->findChildren<QLabel*>();
    const auto last = std::find_if(labels.begin(), labels.end(), [](QLabel* l) {
        return l->accessibleName() == QLatin1String("invoice page 10");
    });
    ASSERT_NE(last, labels.end());
    EXPECT_FALSE((*last)->pixmap().isNull());

    // Zoomed in, the pages are laid out again and drawn near the view only.
    preview->setZoom(4);
    EXPECT_LT(preview->drawnPages(), 5);
    EXPECT_EQ(f.viewed, 1);
}

TEST(ParentDocumentPreview, AFailedMarkShowsTheBannerUntilRetryWorks) {
    Preview f;
    f.failViewed = true;
    auto* preview = new ParentDocumentPreview(f.inputs(pdf(1), "report"));
    test::WidgetHarness h(preview, QSize(900, 700));
    EXPECT_TRUE(test::waitUntil([&] { return preview->bannerShown(); }));
    EXPECT_TRUE(h.visibleText().contains("Your report is open, but its read status couldn’t be "
                                         "saved. NEW will stay until it syncs."));
    // Cleared before the click, because the callback reads it when it is called again.
    f.failViewed = false;
    preview->retryButton()->click();
    EXPECT_TRUE(test::waitUntil([&] { return !preview->bannerShown(); }));
    // One failed attempt and one that worked. After the success no further attempt is made.
    EXPECT_EQ(f.viewed, 2);
}

TEST(ParentDocumentPreview, ABrokenFileIsNeverMarkedViewed) {
    Preview f;
    auto* preview = new ParentDocumentPreview(f.inputs("%PDF-1.4 broken"));
    test::WidgetHarness h(preview, QSize(900, 700));
    // Leaves time for a late mark to arrive; without it a count of 0 would prove little.
    test::pump(50);
    EXPECT_EQ(preview->errorText(),
              "This invoice couldn’t be displayed. Please go back and try opening it again.");
    EXPECT_EQ(f.viewed, 0);
}

TEST(ParentDocumentPreview, SavesToFreeNamesSharesAndPrints) {
    Preview f;
    const QByteArray bytes = pdf(2, QStringLiteral("Printed"));
    auto* preview = new ParentDocumentPreview(f.inputs(bytes));
    test::WidgetHarness h(preview, QSize(900, 700));
    // Attached before the click, so a save that ends at once is not missed.
    QSignalSpy saved(preview, &ParentDocumentPreview::saveFinished);
    preview->saveButton()->click();
    // The count is looked at first because wait sees just the signals still to come. If the save
    // had already ended, waiting alone would run out after three seconds and fail.
    ASSERT_TRUE(saved.count() || saved.wait(3000));
    EXPECT_EQ(preview->persistentNotice(), "Invoice saved to your device.");
    preview->saveButton()->click();
    ASSERT_TRUE(saved.count() == 2 || saved.wait(3000));
    EXPECT_TRUE(QFile::exists(QDir(f.downloads.path()).filePath("Invoice 42.pdf")));
    // The same document saved again gets a number and does not replace the first copy.
    EXPECT_TRUE(QFile::exists(QDir(f.downloads.path()).filePath("Invoice 42 (2).pdf")));

    QSignalSpy shared(preview, &ParentDocumentPreview::shareFinished);
    preview->shareButton()->click();
    ASSERT_TRUE(shared.count() || shared.wait(3000));
    // Sharing saves a file first and then finds the plugin unavailable. That copy is kept and
    // takes the next free name, the one with (3).
    EXPECT_EQ(preview->notice(), "Sharing is unavailable. You can save the PDF instead.");
    EXPECT_TRUE(QFile::exists(QDir(f.downloads.path()).filePath("Invoice 42 (3).pdf")))
        << "the copy saved for the share stays";

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    ASSERT_TRUE(preview->printTo(printer));
    const QString text = run("pdfinfo", {dir.filePath("printed.pdf")});
    EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s+2"))) << text.toStdString();
    EXPECT_FALSE(ReportCardFileService::safeFileName("a/b:c*?.PDF").contains('/'));
    // Each character unfit for a file name becomes a dash of its own, so "*?" gives two. The
    // ending is recognised in capitals, and no second one is added.
    EXPECT_EQ(ReportCardFileService::safeFileName("a/b:c*?.PDF"), "a-b-c--.PDF");
    EXPECT_EQ(ReportCardFileService::safeFileName("  "), "ReportCard.pdf");
    // A run of spaces and tabs shrinks to one space, and a missing ending is added. A name with
    // nothing but spaces gets the stock name instead.
    EXPECT_EQ(ReportCardFileService::safeFileName("Term  1 \t report"), "Term 1 report.pdf");
}

TEST(ParentDocumentPreview, WhileSavingTheButtonsWaitAndClosingShowsNothing) {
    Preview f;
    auto slow = std::make_shared<SlowFiles>(ReportCardFileService::Dependencies{
        [&f] { return f.downloads.path(); }, [&f] { return f.documents.path(); },
        [](const QString&) { return true; }, nullptr});
    auto in = f.inputs(pdf(1));
    in.fileService = slow;
    auto* preview = new ParentDocumentPreview(in);
    // Held by pointer so the test can close the window partway through.
    auto harness = std::make_unique<test::WidgetHarness>(preview, QSize(900, 700));
    preview->saveButton()->click();
    // Checked straight after the click with no pump between, so the buttons have to change before
    // the save first suspends. Otherwise a quick second click could start another save.
    EXPECT_EQ(preview->saveButton()->text(), "Saving…");
    EXPECT_FALSE(preview->saveButton()->isEnabled());
    EXPECT_FALSE(preview->shareButton()->isEnabled());
    EXPECT_TRUE(preview->printButton()->isEnabled());
    // Turns null by itself once the widget is deleted, where the plain pointer would be left
    // dangling.
    QPointer<ParentDocumentPreview> watched(preview);
    harness.reset(); // the screen closes during the save
    // Longer than the 200 ms delay in SlowFiles, so the save resumes after the screen has gone.
    // Anything in it that still reached for the widget would do so here, within the test.
    test::pump(400);
    EXPECT_TRUE(watched.isNull()) << "nothing of the closed screen is left to show a notice";
}

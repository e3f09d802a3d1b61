/*
 * Shows an institution's report cards as a searched, filtered and paged list with actions on one
 * row or on a selection, and opens a report as a PDF page. Sections from the provider's stream
 * reach takeSection(), which indexes the records; rebuildView() then prunes the selection, filters
 * and refills the rows, the chips and the pager. An action starts a detached coroutine that holds
 * the shared operations object and a guarded panel pointer, and reports back by notices, a refresh
 * and operationFinished(). Rows are reused by place: their actions carry an index into
 * rowRecords_, not a record, and the row lists must keep the same order.
 */
#include "app/screens/report_cards/institution_report_cards_panel.h"

#include "app/core/detach.h"
#include "app/core/json.h"
#include "app/core/log.h"
#include "app/core/pdf/pdf_document.h"
#include "app/core/user_errors.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/features/report_cards/report_card_sections.h"
#include "app/features/report_cards/report_card_services.h"
#include "app/screens/report_cards/report_library_copy.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "app/ui/theme.h"
#include "app/utils/avatar_assets.h"
#include "app/widgets/dashboard_furniture.h"
#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/institution_student_action_pill.h"
#include "app/widgets/pdf_page_view.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>
#include <cmath>

namespace tessaly::report_cards {

namespace {

// Milliseconds, so four seconds; the panel and the preview page both use it.
constexpr int kLibraryNoticeMs = 4000;

// Green, orange and neutral mark the published, archived and draft badges; amber, pink, blue and
// purple tell the report types apart. Teal is for the term chip, while purple serves the year chip
// too and green the parent app chip.
const QColor kLibraryGreen(0x2E, 0x7D, 0x32);
const QColor kLibraryOrange(0xEF, 0x6C, 0x00);
const QColor kLibraryNeutral(0x78, 0x84, 0x91);
const QColor kLibraryAmber(0xFF, 0xA0, 0x00);
const QColor kLibraryPink(0xE9, 0x1E, 0x63);
const QColor kLibraryBlue(0x03, 0x9B, 0xE5);
const QColor kLibraryPurple(0x67, 0x3A, 0xB7);
const QColor kLibraryTeal(0x00, 0x89, 0x7B);

// The type is normalised before it is compared. Whatever is none of the three named types gets
// purple. The same colour is used for a row's accent and for its type chip, so the two agree.
QColor libraryTypeColour(const QString& reportType) {
    const QString type = normalisedReportType(reportType);
    if (type == QLatin1String("reading-report"))
        return kLibraryAmber;
    if (type == QLatin1String("reading-skills-test"))
        return kLibraryPink;
    if (type == QLatin1String("evaluation-report"))
        return kLibraryBlue;
    return kLibraryPurple;
}

// The keys name texts in the library's copy and are also the labels of the menu entries. Having no
// default case lets a compiler warn when a new enumerator has no key; the last return serves a
// value outside the enum.
const char* libraryStatusKey(LibraryStatusFilter f) {
    switch (f) {
    case LibraryStatusFilter::all:
        return "filter.all";
    case LibraryStatusFilter::draft:
        return "filter.draft";
    case LibraryStatusFilter::published:
        return "filter.published";
    case LibraryStatusFilter::archived:
        return "filter.archived";
    }
    return "filter.all";
}

const char* libraryTypeKey(LibraryTypeFilter f) {
    switch (f) {
    case LibraryTypeFilter::all:
        return "filter.all";
    case LibraryTypeFilter::reading:
        return "filter.reading";
    case LibraryTypeFilter::skills:
        return "filter.skills";
    case LibraryTypeFilter::evaluation:
        return "filter.evaluation";
    case LibraryTypeFilter::uploaded:
        return "filter.uploaded";
    }
    return "filter.all";
}

// A value outside the enum falls back to the A to Z label.
const char* librarySortKey(LibrarySort s) {
    switch (s) {
    case LibrarySort::studentAToZ:
        return "sort.az";
    case LibrarySort::studentZToA:
        return "sort.za";
    case LibrarySort::newest:
        return "sort.newest";
    case LibrarySort::oldest:
        return "sort.oldest";
    }
    return "sort.az";
}

// Makes the chips of the filter row and of the selection bar. The menu indicator is removed by the
// style because updateChips() writes its own arrow into the label. The selection bar adds a rule
// to this style sheet for its red chip, so the sheet must stay one that can be appended to.
QToolButton* libraryChip(QWidget* parent) {
    auto* chip = new QToolButton(parent);
    chip->setToolButtonStyle(Qt::ToolButtonTextOnly);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(QStringLiteral(
        "QToolButton { border: 1px solid #C9D6D5; border-radius: 14px; padding: 4px 12px;"
        " background: #FFFFFF; } QToolButton:disabled { color: #9AA5A4; border-color: #E2E8E8; }"
        " QToolButton::menu-indicator { image: none; }"));
    return chip;
}

// Opens the box without blocking and waits for it to finish. The arguments are taken by value
// because the coroutine goes on after its caller has returned. The result is true only when the
// delete button was pressed; cancelling or closing the box gives false.
QCoro::Task<bool> confirmWithDialog(QString title, QString body, QPointer<QWidget> over) {
    const support::CopyLookup copy = reportLibraryCopy(support::CopyLookup::afrikaansFor(over));
    QPointer<QMessageBox> box = new QMessageBox(over);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(title);
    box->setText(body);
    box->setIcon(QMessageBox::Warning);
    box->addButton(copy.text("confirm.cancel"), QMessageBox::RejectRole);
    QPushButton* yes = box->addButton(copy.text("confirm.delete"), QMessageBox::AcceptRole);
    yes->setStyleSheet(QStringLiteral("QPushButton { background: #B91C1C; color: white;"
                                      " border-radius: 6px; padding: 6px 14px; }"));
    // Filled by buttonClicked, which the box emits before finished, so it is set by the time the
    // wait below ends. It lives in the coroutine's frame, which the lambda refers to.
    QPointer<QAbstractButton> chosen;
    QObject::connect(box.data(), &QMessageBox::buttonClicked, box.data(),
                     [&chosen](QAbstractButton* b) { chosen = b; });
    box->open();
    co_await qCoro(box.data(), &QDialog::finished);
    co_return chosen&& chosen == yes;
}

// Gives the second half of a share notice. Both callers use it only after the files were saved and
// the hand-off began; earlier failures go through fail() instead. The number of files matters on
// Linux alone, where it picks the plural or the singular text.
QString libraryShareFailure(const std::exception_ptr& error, const support::CopyLookup& copy,
                            bool several) {
#ifdef Q_OS_LINUX
    Q_UNUSED(error);
    // The Linux share window never exists; the copies were saved before the hand-off.
    return copy.text(several ? "op.shareUnavailable" : "op.shareUnavailableOne");
#else
    Q_UNUSED(copy);
    Q_UNUSED(several);
    return userErrorText(error);
#endif
}

// The library's card in the dashboard's look, so its rows read as they do on the dashboard.
class LibraryCard : public QFrame, public shared::DashboardLookDependent {
public:
    explicit LibraryCard(QWidget* parent) : QFrame(parent) {}
    // Both lists hold bare pointers that restyle() follows, so a label put in them must live as
    // long as the card. The panel adds children of the card.
    QList<QLabel*> primary;
    QList<QLabel*> secondary;

    // The colours are written with their alpha, so a see-through text colour keeps its strength in
    // the style sheet. update() is needed for the background, which paintEvent() draws from the
    // same palette.
    void restyle() {
        const shared::DashboardPalette& look = shared::DashboardViewScope::paletteOf(this);
        for (QLabel* l : primary)
            l->setStyleSheet(
                QStringLiteral("color: %1;").arg(look.textPrimary.name(QColor::HexArgb)));
        for (QLabel* l : secondary)
            l->setStyleSheet(
                QStringLiteral("color: %1;").arg(look.textSecondary.name(QColor::HexArgb)));
        update();
    }
    void dashboardLookChanged() override { restyle(); }

protected:
    // The palette is looked up from where the card stands, so it is read again each time the card
    // is shown.
    void showEvent(QShowEvent* event) override {
        QFrame::showEvent(event);
        restyle();
    }
    // Paints in three parts: the two edge columns through a clip, the top and bottom bands from
    // kept pictures, and the middle as runs of plain colour. On a card 500 high the bands are rows
    // 0 to 19 and 480 to 499, and the middle is rows 20 to 479. Each part is cut to the exposed
    // rectangle first.
    void paintEvent(QPaintEvent* event) override {
        const shared::DashboardPalette& look = shared::DashboardViewScope::paletteOf(this);
        QPainter p(this);
        // Only the two edge columns are drawn as the shape, and the rows the corners curve
        // through are copied from pictures of them: outlining and filling a card the height of
        // the page with antialiasing costs more than the rest of the frame, and a keystroke
        // repaints the top rows under the title. Inside the edges each row is one colour from
        // edge to edge (the fill runs top to bottom), so it is filled plainly, one run of equal
        // rows at a time. A see-through fill lets what is behind show inside, and a device that
        // is not whole pixels to a point has no plain rows: drawn whole then.
        const QTransform device = p.deviceTransform();
        // 18 + 2 = 20 rows. The inner shape starts 1 below the edge and curves for 18 more, so its
        // corner ends at 19 and the band covers it.
        const int band = int(kRadius) + 2;
        const bool opaque = look.pageTop.alpha() == 255 && look.pageBottom.alpha() == 255;
        // True for a plain move and an equal whole scale at a whole offset. A scale of 2 passes; a
        // scale of 1.5, a rotation or an offset of 10.5 does not, as a row of the card would then
        // not match whole device rows.
        const bool whole = device.type() <= QTransform::TxScale && device.m11() == device.m22() &&
                           device.m22() == std::floor(device.m22()) && device.m22() >= 1 &&
                           device.dx() == std::floor(device.dx()) &&
                           device.dy() == std::floor(device.dy());
        // A card of 40 rows or fewer has no middle between its bands, and one 2 wide has nothing
        // between its edges, so both are drawn whole as well.
        if (!opaque || !whole || height() <= 2 * band || width() <= 2) {
            drawShape(p, look);
            return;
        }
        const QRect exposed = event->rect();
        const QRect middle(0, band, width(), height() - 2 * band);
        // One column at the far left and one at the far right, between the bands, kept only where
        // they are exposed.
        const QRegion edges = (QRegion(0, band, 1, middle.height()) +
                               QRegion(width() - 1, band, 1, middle.height())) &
                              exposed;
        if (!edges.isEmpty()) {
            // The clip must be undone before the bands and the middle are drawn, or they would be
            // cut down to the edge columns.
            p.save();
            p.setClipRegion(edges);
            drawShape(p, look);
            p.restore();
        }
        for (const bool top : {true, false}) {
            const QRect rows = QRect(0, top ? 0 : height() - band, width(), band) & exposed;
            if (rows.isEmpty())
                continue;
            const QPixmap& picture = bandPicture(top, look, device.m22());
            // The place inside the picture, which starts at the band's first row. On a card 500
            // high, exposed row 485 is row 5 of the bottom picture; at a scale of 2 the source
            // starts at pixel row 10, because source rectangles are given in the picture's own
            // pixels.
            const QPoint from = rows.topLeft() - QPoint(0, top ? 0 : height() - band);
            p.drawPixmap(rows, picture,
                         QRectF(QPointF(from) * device.m22(), QSizeF(rows.size()) * device.m22()));
        }
        // The edge columns were painted above and are left out, so they are not covered.
        const QRect inside = middle.adjusted(1, 0, -1, 0) & exposed;
        if (inside.isEmpty())
            return;
        const QImage& colours = insideColours(look, device);
        const qreal scale = device.m22();
        const int offset = int(device.dy());
        // Turns the card's rows into device rows: at a scale of 2 and an offset of 30, rows 20 to
        // 479 become device rows 70 up to, but not including, 990. The bounds keep the loop inside
        // the image when the card starts above the device's top or runs past its end.
        const int first = std::max(0, int(inside.top() * scale) + offset);
        const int end =
            std::min(int(colours.height()), int((inside.bottom() + 1) * scale) + offset);
        // Joins neighbouring rows of one colour into a single fill. Device rows 70 to 75 of equal
        // colour, at a scale of 2 and an offset of 30, become a rectangle at 20 with a height of
        // 3. next is always past row, so the loop ends.
        for (int row = first; row < end;) {
            const QRgb colour = colours.pixel(0, row);
            int next = row + 1;
            while (next < end && colours.pixel(0, next) == colour)
                ++next;
            p.fillRect(
                QRectF(inside.left(), (row - offset) / scale, inside.width(), (next - row) / scale),
                QColor::fromRgba(colour));
            row = next;
        }
    }

private:
    // Used by the shape and by the band height in paintEvent() and bandPicture(); the two band
    // sums must stay the same.
    static constexpr qreal kRadius = 18;

    // Draws the border and the gradient first and the panel surface over them, one pixel further
    // in, so a see-through surface lets the gradient show. The half-pixel inset puts the one-pixel
    // pen wholly on the outermost pixels. The painter's brush, pen and antialiasing are left
    // changed.
    void drawShape(QPainter& p, const shared::DashboardPalette& look) const {
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, look.pageTop);
        fill.setColorAt(1, look.pageBottom);
        p.setBrush(fill);
        p.setPen(QPen(look.panelBorder, 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
        p.setBrush(look.panelSurface);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
    }

    // The card's top or bottom rows, drawn as the shape draws them over nothing, so that they
    // lie over what is behind as the shape would. Kept for one size and look at a time each.
    const QPixmap& bandPicture(bool top, const shared::DashboardPalette& look, qreal scale) {
        // Everything that can change the picture is in the key. The height counts for the top band
        // too, since the gradient runs over the whole card and a taller card has other colours in
        // its first 20 rows.
        const QString key = QStringLiteral("%1x%2@%3|%4|%5|%6|%7")
                                .arg(width())
                                .arg(height())
                                .arg(scale)
                                .arg(look.pageTop.rgba(), 0, 16)
                                .arg(look.pageBottom.rgba(), 0, 16)
                                .arg(look.panelSurface.rgba(), 0, 16)
                                .arg(look.panelBorder.rgba(), 0, 16);
        // Each band has its own key and picture, so drawing one does not throw the other away. The
        // reference returned stays good until the same band is asked for under another key.
        QString& kept = top ? topKey_ : bottomKey_;
        QPixmap& picture = top ? top_ : bottom_;
        if (key == kept)
            return picture;
        kept = key;
        const int band = int(kRadius) + 2;
        // Made in device pixels: a card 600 wide at a scale of 2 needs 1200 by 40. Setting the
        // ratio lets drawShape() go on working in the card's own units.
        picture = QPixmap(QSize(width(), band) * scale);
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::transparent);
        // For the bottom band the card is moved up by height minus band, 480 for a card 500 high,
        // so that its last 20 rows fall on the picture.
        QPainter q(&picture);
        if (!top)
            q.translate(0, -(height() - band));
        drawShape(q, look);
        return picture;
    }
    QString topKey_;
    QString bottomKey_;
    QPixmap top_;
    QPixmap bottom_;

    // The colour of each device row inside the edges: the surface over the fill, drawn once for
    // each height, look and place on the device the way the shape draws them (where the card
    // stands on the device moves the fill's rounding by a shade in a few rows).
    const QImage& insideColours(const shared::DashboardPalette& look, const QTransform& device) {
        // The width is not in the key, because the gradient runs from top to bottom and one column
        // stands for every inside column.
        const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                .arg(height())
                                .arg(device.m22())
                                .arg(device.dy())
                                .arg(look.pageTop.rgba(), 0, 16)
                                .arg(look.pageBottom.rgba(), 0, 16)
                                .arg(look.panelSurface.rgba(), 0, 16);
        if (key == insideKey_)
            return inside_;
        insideKey_ = key;
        // The device's rows from its top to the card's bottom.
        const int rows = std::max(1, qCeil(height() * device.m22() + device.dy()));
        inside_ = QImage(1, rows, QImage::Format_ARGB32_Premultiplied);
        inside_.fill(Qt::transparent);
        QPainter q(&inside_);
        // Keeps the vertical place and drops the horizontal one: the image is a single column at
        // 0, and the card's own left offset would move the drawing out of it.
        q.setTransform(QTransform(device.m11(), 0, 0, device.m22(), 0, device.dy()));
        const QRect column(0, 0, 1, height());
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, look.pageTop);
        fill.setColorAt(1, look.pageBottom);
        // The same order as in drawShape(), gradient first and surface over it, so the rows match
        // the edge columns beside them.
        q.fillRect(column, fill);
        q.fillRect(column, look.panelSurface);
        return inside_;
    }
    QString insideKey_;
    QImage inside_;
};

} // namespace

// Leaves confirmDelete, print and openPage unset; the panel's constructor fills each one that is
// empty with its own default.
ReportLibraryDeps reportLibraryDeps(const ReportCardServices& services,
                                    LearnerDetailsCache::Lookup studentBySlug,
                                    LearnerDetailsCache::Lookup studentByNumber,
                                    widgets::LearnerComponentServices learnerComponents) {
    ReportLibraryDeps deps;
    deps.repository = services.repository;
    deps.providers = services.providers;
    deps.files = services.files;
    deps.studentBySlug = std::move(studentBySlug);
    deps.studentByNumber = std::move(studentByNumber);
    deps.learnerComponents = std::move(learnerComponents);
    return deps;
}

// The operations run to their end even when the panel closes; only notices, selection,
// refreshes and the preview need it still there.
struct LibraryOperationRun {
    using Panel = InstitutionReportCardsPanel;
    using Ops = std::shared_ptr<ReportLibraryOperations>;

    // With the panel gone there is no widget to read the language from, and the copy that is not
    // Afrikaans is used.
    static support::CopyLookup copyOf(const QPointer<Panel>& panel) {
        return reportLibraryCopy(panel && support::CopyLookup::afrikaansFor(panel.data()));
    }
    static void notice(const QPointer<Panel>& panel, const QString& text) {
        if (panel)
            panel->showNotice(text);
    }
    static void hide(const QPointer<Panel>& panel) {
        if (panel)
            panel->hideNotice();
    }
    // Each operation ends by calling this, after success and after failure, so a listener hears of
    // the end once the notices and the refresh have been asked for.
    static void finished(const QPointer<Panel>& panel) {
        if (panel)
            emit panel->operationFinished();
    }
    // The log line is written even when the panel has closed; the notice needs the panel. key
    // serves both as the name in the log and as the text to show, and prefix lets partDone() put
    // its counts in front.
    static void fail(const QPointer<Panel>& panel, const char* key, const std::exception_ptr& e,
                     const QString& prefix = {}) {
        debugLog(QStringLiteral("[report library] %1 failed: %2")
                     .arg(QString::fromLatin1(key), logErrorText(e)));
        if (panel)
            panel->showNotice(prefix + copyOf(panel).text(key) + userErrorText(e));
    }

    // Downloads the report and opens it as a page. The operations object is shared and the record
    // copied, so neither depends on the panel after the first wait. When the panel has closed
    // meanwhile, the file is dropped and no page is made.
    static QCoro::Task<void> preview(Ops ops, QPointer<Panel> panel, ReportCardRecord record) {
        std::exception_ptr error;
        ReportCardBinaryFile file;
        try {
            auto get = ops->downloadBinary(record);
            file = co_await std::move(get);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            fail(panel, "op.previewFailed", error);
        } else if (panel) {
            panel->hideNotice();
            ReportPdfPreviewPage::Inputs in;
            in.title = record.title.trimmed().isEmpty() ? reportTypeLabel(record.reportType)
                                                        : record.title;
            in.fileName = file.fileName;
            in.bytes = file.bytes;
            // The page can outlive the panel when it is opened as a window of its own; its
            // download and share buttons then do nothing.
            const QPointer<Panel> weak = panel;
            in.onDownload = [weak, record] {
                if (weak)
                    weak->downloadReport(record);
            };
            in.onShare = [weak, record] {
                if (weak)
                    weak->shareReport(record);
            };
            in.print = panel->deps_.print;
            // Made without a parent, so openPage has to take charge of it, by pushing it on a
            // navigator or by showing it as a window.
            auto* page = new ReportPdfPreviewPage(std::move(in));
            panel->deps_.openPage(panel.data(), page);
        }
        finished(panel);
    }

    // The printer is passed by value because the panel that held it may close during the download.
    // The panel pointer given to it can then be null.
    static QCoro::Task<void> print(
        Ops ops, QPointer<Panel> panel, ReportCardRecord record,
        std::function<QCoro::Task<widgets::PdfPrintAnswer>(QByteArray, QString, QPointer<QWidget>)>
            printer) {
        std::exception_ptr error;
        try {
            auto get = ops->downloadBinary(record);
            const ReportCardBinaryFile file = co_await std::move(get);
            auto printing = printer(file.bytes, file.fileName, QPointer<QWidget>(panel.data()));
            const widgets::PdfPrintAnswer answer = co_await std::move(printing);
            // Turned into an exception so that an answer of Failed and a failed download end in
            // the same notice. Any other answer just clears the progress notice.
            if (answer == widgets::PdfPrintAnswer::Failed)
                throw TessalyException(QStringLiteral("The report could not be printed."));
        } catch (...) {
            error = std::current_exception();
        }
        if (error)
            fail(panel, "op.printFailed", error);
        else
            hide(panel);
        finished(panel);
    }

    // Downloads the file and saves it through the file service, then names the saved file in the
    // notice. The file is saved even when the panel closes on the way.
    static QCoro::Task<void> download(Ops ops, QPointer<Panel> panel, ReportCardRecord record) {
        std::exception_ptr error;
        SavedReportCardFile saved;
        try {
            auto get = ops->downloadBinary(record);
            const ReportCardBinaryFile file = co_await std::move(get);
            auto save = ops->deps().files->saveDownloadedFile(file);
            saved = co_await std::move(save);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            fail(panel, "op.downloadFailed", error);
        } else if (panel) {
            panel->hideNotice();
            const support::CopyLookup copy = copyOf(panel);
            panel->showNotice(copy.text("op.saved") + saved.fileName + copy.text("op.savedEnd"));
        }
        finished(panel);
    }

    // Saves the report first and then hands the saved copy on. handingOff tells which half failed:
    // before it is set, the error goes through fail() and the log; after it, libraryShareFailure()
    // chooses the words.
    static QCoro::Task<void> share(Ops ops, QPointer<Panel> panel, ReportCardRecord record) {
        std::exception_ptr error;
        bool handingOff = false;
        try {
            auto get = ops->downloadBinary(record);
            const ReportCardBinaryFile file = co_await std::move(get);
            auto save = ops->deps().files->saveDownloadedFile(file);
            const SavedReportCardFile saved = co_await std::move(save);
            handingOff = true;
            // A title of nothing but spaces is sent as an empty text.
            const QString text = record.title.trimmed().isEmpty() ? QString() : record.title;
            auto hand = ops->deps().files->shareFile(saved.path, text);
            co_await std::move(hand);
        } catch (...) {
            error = std::current_exception();
        }
        if (error && handingOff) {
            const support::CopyLookup copy = copyOf(panel);
            notice(panel, copy.text("op.shareFailed") + libraryShareFailure(error, copy, false));
        } else if (error) {
            fail(panel, "op.shareFailed", error);
        } else {
            hide(panel);
        }
        finished(panel);
    }

    // Status and visibility to parents are changed in one call. On success the list is loaded
    // again, and the progress notice is cleared before the result is shown in its place.
    static QCoro::Task<void> update(Ops ops, QPointer<Panel> panel, ReportCardRecord record,
                                    QString status, bool visible) {
        std::exception_ptr error;
        try {
            auto change = ops->updateStatus(record, status, visible);
            co_await std::move(change);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            fail(panel, "op.updateFailed", error);
        } else if (panel) {
            panel->refresh();
            panel->hideNotice();
            panel->showNotice(copyOf(panel).text("op.updated"));
        }
        finished(panel);
    }

    // The record's id leaves the selection before the refresh, so the deleted report is not
    // counted in the selection bar while the old list is still shown.
    static QCoro::Task<void> remove(Ops ops, QPointer<Panel> panel, ReportCardRecord record) {
        std::exception_ptr error;
        try {
            auto removal = ops->remove(record);
            co_await std::move(removal);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            fail(panel, "op.deleteFailed", error);
        } else if (panel) {
            panel->selected_.remove(record.id);
            panel->refresh();
            panel->hideNotice();
            panel->showNotice(copyOf(panel).text("op.deleted"));
        }
        finished(panel);
    }

    // A run stopped part-way: what was done is shown by a refresh, and only the records not
    // finished stay selected, so a second press does not act on changed or deleted ones again.
    static void partDone(const QPointer<Panel>& panel, const QList<ReportCardRecord>& records,
                         const LibraryBulkOutcome& outcome, const char* failKey) {
        if (!panel)
            return;
        const support::CopyLookup copy = copyOf(panel);
        // With nothing done the list on screen still holds, so no refresh is asked for.
        if (outcome.done > 0) {
            // Counts from the start of the list, as the records are worked through in order. With
            // 5 chosen and 2 done, the first two leave the selection and the other three, with the
            // one that failed, stay for another try.
            for (int i = 0; i < outcome.done && i < records.size(); ++i)
                panel->selected_.remove(records[i].id);
            panel->refresh();
        }
        const QString prefix = QString::number(outcome.done) + copy.text("op.partDone") +
                               QString::number(outcome.total) + copy.text("op.partDoneEnd");
        fail(panel, failKey, outcome.error, prefix);
    }

    // Ends selection mode as well as the selection. rebuild() is called on its own account because
    // refresh() returns early while a load is running, and the selection bar would then still show
    // the old state.
    static void bulkSucceeded(const QPointer<Panel>& panel, const QString& message) {
        if (!panel)
            return;
        panel->selected_.clear();
        panel->selectionMode_ = false;
        panel->refresh();
        panel->rebuild();
        panel->hideNotice();
        panel->showNotice(message);
    }

    // A run that stopped is told by outcome.complete(), not by an exception caught here. The
    // success message was worded by the caller before the run, so it does not need the panel's
    // language at the end.
    static QCoro::Task<void> bulkUpdate(Ops ops, QPointer<Panel> panel,
                                        QList<ReportCardRecord> records, QString status,
                                        QString message, bool visible) {
        auto run = ops->updateAll(records, status, visible);
        const LibraryBulkOutcome outcome = co_await std::move(run);
        if (outcome.complete())
            bulkSucceeded(panel, message);
        else
            partDone(panel, records, outcome, "op.bulkUpdateFailed");
        finished(panel);
    }

    // Follows bulkUpdate(), but words its message after the run: one record gets the same text as
    // a single delete, more get their number in front.
    static QCoro::Task<void> bulkRemove(Ops ops, QPointer<Panel> panel,
                                        QList<ReportCardRecord> records) {
        auto run = ops->deleteAll(records);
        const LibraryBulkOutcome outcome = co_await std::move(run);
        if (outcome.complete()) {
            const support::CopyLookup copy = copyOf(panel);
            const QString message =
                records.size() == 1 ? copy.text("op.deleted")
                                    : QString::number(records.size()) + copy.text("op.bulkDeleted");
            bulkSucceeded(panel, message);
        } else {
            partDone(panel, records, outcome, "op.bulkDeleteFailed");
        }
        finished(panel);
    }

    // Downloads and saves the files one after another. The first error ends the run; files saved
    // before it are kept, and the notice does not say how many there are. The selection is left as
    // it was in either case.
    static QCoro::Task<void> bulkDownload(Ops ops, QPointer<Panel> panel,
                                          QList<ReportCardRecord> records) {
        std::exception_ptr error;
        try {
            for (const ReportCardRecord& record : records) {
                auto get = ops->downloadBinary(record);
                const ReportCardBinaryFile file = co_await std::move(get);
                auto save = ops->deps().files->saveDownloadedFile(file);
                co_await std::move(save);
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            fail(panel, "op.bulkDownloadFailed", error);
        } else if (panel) {
            const support::CopyLookup copy = copyOf(panel);
            panel->hideNotice();
            panel->showNotice(records.size() == 1 ? copy.text("op.bulkDownloadedOne")
                                                  : QString::number(records.size()) +
                                                        copy.text("op.bulkDownloaded"));
        }
        finished(panel);
    }

    // The share window takes one file: the saved copies go one after another, and the first
    // refusal ends the run with one notice.
    static QCoro::Task<void> bulkShare(Ops ops, QPointer<Panel> panel,
                                       QList<ReportCardRecord> records, QString text) {
        std::exception_ptr error;
        bool handingOff = false;
        try {
            // Each copy is saved before the first is handed on, so a failed download means that
            // nothing has been shared yet.
            QList<SavedReportCardFile> saved;
            for (const ReportCardRecord& record : records) {
                auto get = ops->downloadBinary(record);
                const ReportCardBinaryFile file = co_await std::move(get);
                auto save = ops->deps().files->saveDownloadedFile(file);
                saved.append(co_await std::move(save));
            }
            handingOff = true;
            for (const SavedReportCardFile& copy : saved) {
                auto hand = ops->deps().files->shareFile(copy.path, text);
                co_await std::move(hand);
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (error && handingOff) {
            const support::CopyLookup copy = copyOf(panel);
            notice(panel, copy.text("op.bulkShareFailed") + libraryShareFailure(error, copy, true));
        } else if (error) {
            fail(panel, "op.bulkShareFailed", error);
        } else {
            hide(panel);
        }
        finished(panel);
    }

    // onYes is called only while the panel still exists, so what is passed in may use its guarded
    // pointer without testing it at the start. If the panel closes while the question is open,
    // nothing is done. A refusal emits operationFinished() here; after a yes, the operation that
    // onYes starts does so.
    static QCoro::Task<void> confirmThen(QPointer<Panel> panel, QString title, QString body,
                                         std::function<void()> onYes) {
        if (!panel)
            co_return;
        auto ask = panel->deps_.confirmDelete(title, body, QPointer<QWidget>(panel.data()));
        const bool yes = co_await std::move(ask);
        if (yes && panel)
            onYes();
        else if (panel)
            emit panel->operationFinished();
    }
};

// ---------------------------------------------------------------------------------------------

InstitutionReportCardsPanel::InstitutionReportCardsPanel(ReportLibraryDeps deps,
                                                         QString franchiseId, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), franchiseId_(std::move(franchiseId)),
      learners_(deps_.studentBySlug, deps_.studentByNumber) {
    // Hooks given by the caller are kept; just the empty ones get a default, so the rest of the
    // class calls them without testing.
    if (!deps_.confirmDelete)
        deps_.confirmDelete = confirmWithDialog;
    if (!deps_.print)
        deps_.print = [](QByteArray pdf, QString job, QPointer<QWidget> over) {
            return widgets::printPdfWithDialog(std::move(pdf), std::move(job), std::move(over));
        };
    // Inside a navigator the page is pushed under a name of its own. Without one it opens as a
    // window that deletes itself when closed, since nothing else owns it.
    if (!deps_.openPage)
        deps_.openPage = [](QWidget* panel, QWidget* page) {
            if (app::Navigator* nav = app::Navigator::of(panel)) {
                nav->push([page] { return page; }, QStringLiteral("ReportPdfPreview"));
            } else {
                page->setAttribute(Qt::WA_DeleteOnClose);
                page->resize(900, 800);
                page->show();
            }
        };
    // Shared, because an operation that is still running keeps its own reference after the panel
    // has gone or has moved to another franchise.
    ops_ = std::make_shared<ReportLibraryOperations>(
        ReportLibraryOperations::Deps{deps_.repository, deps_.providers, deps_.files,
                                      deps_.downloadLimitMs},
        franchiseId_);
    // The cache may answer after the panel was destroyed, so the callback goes through a guarded
    // pointer.
    learners_.setOnReady([guard = QPointer<InstitutionReportCardsPanel>(this)](const QString& s) {
        if (guard)
            guard->learnerReady(s);
    });

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(14);

    auto* card = new LibraryCard(this);
    card_ = card;
    auto* cardColumn = new QVBoxLayout(card_);
    cardColumn->setContentsMargins(16, 14, 16, 14);
    cardColumn->setSpacing(10);

    auto* header = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    auto* title = new QLabel(text("library.title"), card_);
    ui::setTextSize(title, 17, true);
    auto* subtitle = new QLabel(text("library.subtitle"), card_);
    ui::setRole(subtitle, "muted");
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    countChip_ = new QLabel(card_);
    countChip_->setStyleSheet(QStringLiteral("QLabel { background: #E0F2F1; color: #00695C;"
                                             " border-radius: 12px; padding: 3px 10px; }"));
    header->addWidget(countChip_, 0, Qt::AlignTop);
    // Labels in these lists get their colours from the card's restyle(), at each show and at each
    // change of the look.
    card->primary << title;
    card->secondary << subtitle;
    cardColumn->addLayout(header);

    auto* searchRow = new QHBoxLayout();
    search_ = new QLineEdit(card_);
    search_->setPlaceholderText(text("library.search"));
    search_->setClearButtonEnabled(false);
    clear_ = new QToolButton(card_);
    clear_->setText(QStringLiteral("\u2715"));
    clear_->setToolTip(text("library.clear"));
    clear_->setAutoRaise(true);
    // As tall as the field, whatever its own height: the first character typed shows it, and a
    // row a pixel taller would move the whole list below and repaint it.
    clear_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    clear_->hide();
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(clear_);
    cardColumn->addLayout(searchRow);
    // textEdited comes from typing and not from setText(), so setSearch() can write to the field
    // without starting itself again.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) { setSearch(t); });
    connect(clear_, &QToolButton::clicked, this, [this] { clearSearch(); });

    auto* chipsRow = new QWidget(card_);
    auto* chips = new widgets::FlowLayout(chipsRow, 8);
    statusChip_ = libraryChip(card_);
    typeChip_ = libraryChip(card_);
    sortChip_ = libraryChip(card_);
    refreshChip_ = libraryChip(card_);
    // These three open a menu at a press. The menus start empty and updateChips() fills them; the
    // refresh chip has none and acts directly.
    for (QToolButton* chip : {statusChip_, typeChip_, sortChip_}) {
        chip->setPopupMode(QToolButton::InstantPopup);
        chip->setMenu(new QMenu(chip));
        chips->addWidget(chip);
    }
    chips->addWidget(refreshChip_);
    connect(refreshChip_, &QToolButton::clicked, this, [this] { refresh(); });
    cardColumn->addWidget(chipsRow);

    selectionBar_ = new QWidget(card_);
    selectionLayout_ = new widgets::FlowLayout(selectionBar_, 6);
    cardColumn->addWidget(selectionBar_);

    empty_ = new QLabel(card_);
    empty_->setWordWrap(true);
    ui::setRole(empty_, "muted");
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setMinimumHeight(60);
    card->secondary << empty_;
    cardColumn->addWidget(empty_);

    rowsHost_ = new QWidget(card_);
    rowsLayout_ = new QVBoxLayout(rowsHost_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(8);
    cardColumn->addWidget(rowsHost_);

    // An empty holder: rebuildList() puts the page controls in it when the list is longer than one
    // page, and hides it otherwise.
    pager_ = new QWidget(card_);
    pagerSlot_ = new QVBoxLayout(pager_);
    pagerSlot_->setContentsMargins(0, 0, 0, 0);
    cardColumn->addWidget(pager_);

    // The card is the first item for now; rebuildIntro() puts the intro above it at place 0.
    column_->addWidget(card_);
    column_->addStretch(1);

    // Sets again the texts that are made once here; the chips, rows, intro and pager take the new
    // language through rebuild().
    ui::bindLanguage(this, [this, title, subtitle](const ui::TessalyCopy&) {
        title->setText(text("library.title"));
        subtitle->setText(text("library.subtitle"));
        clear_->setToolTip(text("library.clear"));
        search_->setPlaceholderText(text("library.search"));
        rebuild();
    });
    // Load first, so that the rebuild after it shows the loading state in the intro's status line.
    startLoad();
    rebuild();
}

// Stops the list from loading. Operations already started are not stopped, as they hold what they
// need themselves.
InstitutionReportCardsPanel::~InstitutionReportCardsPanel() {
    stream_.cancel();
}

QString InstitutionReportCardsPanel::text(const char* key) const {
    return reportLibraryCopy(afrikaans()).text(key);
}

// While the rows are refilled the language is taken from refillAfrikaans_, so the many texts of a
// page do not each walk up the widgets. At other times it is looked up at each call.
bool InstitutionReportCardsPanel::afrikaans() const {
    return refillAfrikaans_ ? *refillAfrikaans_ : support::CopyLookup::afrikaansFor(this);
}

// The same id does nothing. Operations already running keep the old operations object and finish
// for the old franchise. lastSection_ is dropped, unlike in a refresh, so the old franchise's
// reports are not shown during the load. The search, the filters and the sort stay as they were.
void InstitutionReportCardsPanel::setFranchiseId(const QString& franchiseId) {
    if (franchiseId == franchiseId_)
        return;
    franchiseId_ = franchiseId;
    ops_ = std::make_shared<ReportLibraryOperations>(ops_->deps(), franchiseId_);
    learners_.clear();
    selected_.clear();
    lastSection_.reset();
    page_ = 0;
    startLoad();
    rebuild();
}

// Starts the stream over. section_ is emptied but lastSection_ is kept, so a refresh goes on
// showing the old list until the first new section comes. reindex() follows at once because
// records() may now answer from the other one.
void InstitutionReportCardsPanel::startLoad() {
    stream_.cancel();
    // Each load has a number that its callbacks compare with the current one, so a late answer of
    // an earlier load is ignored even if cancel() did not hold it back.
    const int run = ++loadRun_;
    section_.reset();
    loadFailed_ = false;
    loadEnded_ = false;
    reindex();
    const QString id = franchiseId_.trimmed();
    // An id of nothing but spaces counts as empty: an empty section is shown and no stream is
    // started.
    if (id.isEmpty()) {
        takeSection(ListSection{});
        loadEnded_ = true;
        return;
    }
    const QPointer<InstitutionReportCardsPanel> guard(this);
    stream_ = deps_.providers->loadInstitutionReports(
        this, id,
        [guard, run](const ListSection& section) {
            if (guard && guard->loadRun_ == run)
                guard->takeSection(section);
        },
        [guard, run] {
            if (!guard || guard->loadRun_ != run)
                return;
            guard->loadEnded_ = true;
            // A stream that ended without giving any section has failed. One that gave a section
            // and then ended has not, though that section may itself say that the remote part
            // failed.
            guard->loadFailed_ = !guard->section_;
            guard->rebuild();
            emit guard->loadEnded();
        });
}

// May run several times in one load, and each section replaces the last. The index has to be made
// before the rebuild, since refilter() reads index_.
void InstitutionReportCardsPanel::takeSection(const ListSection& section) {
    section_ = section;
    lastSection_ = section;
    reindex();
    rebuild();
    emit sectionShown();
}

// Does nothing while a load is still on its way, so repeated presses do not start it over. The
// learner cache is emptied as well, so names and portraits are looked up again along with the
// list.
void InstitutionReportCardsPanel::refresh() {
    const std::optional<ListSection>& shown = section_ ? section_ : lastSection_;
    if (shown && shown->loading)
        return;
    // Holds during a refresh too: section_ is empty and loadEnded_ false until the new stream
    // gives a section or ends.
    if (!section_ && !loadEnded_ && !franchiseId_.trimmed().isEmpty())
        return; // the first load has not answered yet
    learners_.clear();
    startLoad();
    rebuild();
}

// Once a section has come, its own flag decides. With just an older list to show, the answer is
// true until the stream ends. With no list at all, it is true until the load ends or fails.
bool InstitutionReportCardsPanel::loading() const {
    const std::optional<ListSection>& shown = section_ ? section_ : lastSection_;
    if (shown && (section_ || !loadEnded_))
        return section_ ? section_->loading : true;
    return !loadFailed_ && !loadEnded_;
}

// False until a section has come, so the selection bar and the managing entries of the row menus
// stay away during a first load.
bool InstitutionReportCardsPanel::canManage() const {
    const std::optional<ListSection>& shown = section_ ? section_ : lastSection_;
    return shown && shown->value.canManage;
}

// Returns a reference into the section shown, or to one shared empty list, so callers need not
// test for a section. The reference must not be kept across takeSection() or startLoad(), which
// replace what it points into.
const QList<ReportCardRecord>& InstitutionReportCardsPanel::records() const {
    static const QList<ReportCardRecord> none;
    const std::optional<ListSection>& shown = section_ ? section_ : lastSection_;
    return shown ? shown->value.records : none;
}

// Failure is tested first, so a list that came with a failed remote part reads as failed even
// while it is loading.
QString InstitutionReportCardsPanel::statusLine() const {
    const std::optional<ListSection>& shown = section_ ? section_ : lastSection_;
    if (loadFailed_ || (shown && shown->remoteFailed))
        return text("line.failed");
    if (loading())
        return text("line.loading");
    return text("line.ready");
}

int InstitutionReportCardsPanel::reportsCount() const {
    return int(records().size());
}

// Counted over the whole list and not the filtered one, so the intro's numbers do not move while
// someone searches.
int InstitutionReportCardsPanel::publishedCount() const {
    int n = 0;
    for (const ReportCardRecord& r : records())
        n += r.isPublished() ? 1 : 0;
    return n;
}

int InstitutionReportCardsPanel::draftsCount() const {
    int n = 0;
    for (const ReportCardRecord& r : records())
        n += r.isDraft() ? 1 : 0;
    return n;
}

// With 40 reports and no narrowing filter the chip gives 40 with the total text; with 12 left it
// gives 12, the "of" text and 40.
QString InstitutionReportCardsPanel::countChipText() const {
    const qsizetype all = records().size();
    if (filtered_.size() == all)
        return QString::number(filtered_.size()) + text("library.total");
    return QString::number(filtered_.size()) + text("library.of") + QString::number(all);
}

// Tells a library without reports from a filter that matches none. An empty result means that the
// list has rows and the label is hidden.
QString InstitutionReportCardsPanel::emptyText() const {
    if (!filtered_.isEmpty())
        return {};
    return records().isEmpty() ? text("library.empty") : text("library.noMatch");
}

// page_ can lie past the end after a search or a reload made the list shorter. It is clamped when
// read and not written back, so the page returns if the list grows again.
int InstitutionReportCardsPanel::shownPage() const {
    return clampLibraryPage(page_, filtered_.size());
}

QList<ReportCardRecord> InstitutionReportCardsPanel::shownRecords() const {
    return libraryPage(filtered_, page_);
}

// A list of exactly one full page needs no controls.
bool InstitutionReportCardsPanel::pageControlsShown() const {
    return filtered_.size() > kLibraryPageSize;
}

bool InstitutionReportCardsPanel::selectionBarShown() const {
    return canManage();
}

// Taken from filtered_, so selected reports on other pages count, while those the filter hides are
// left out of the bulk actions though they stay selected.
QList<ReportCardRecord> InstitutionReportCardsPanel::selectedShown() const {
    return selectedInView(filtered_, selected_);
}

// The order is that of the chips in rebuildSelectionBar(), which reads the labels by place. The
// counted texts leave the closing bracket to the code, which adds it after the number. With
// nothing selected in view, the texts without a number are used.
QStringList InstitutionReportCardsPanel::bulkLabels() const {
    const qsizetype n = selectedShown().size();
    static const char* counted[] = {"bulk.publish",  "bulk.archive", "bulk.draft",
                                    "bulk.download", "bulk.share",   "bulk.delete"};
    static const char* none[] = {"bulk.publishNone",  "bulk.archiveNone", "bulk.draftNone",
                                 "bulk.downloadNone", "bulk.shareNone",   "bulk.deleteNone"};
    QStringList labels;
    for (int i = 0; i < 6; ++i)
        labels << (n >= 1 ? text(counted[i]) + QString::number(n) + QStringLiteral(")")
                          : text(none[i]));
    return labels;
}

QList<bool> InstitutionReportCardsPanel::bulkEnabled() const {
    const bool any = !selectedShown().isEmpty();
    return QList<bool>(6, any);
}

// Looks at the whole selection, also at reports the filter hides. So it can be possible to clear
// while the bulk chips are disabled.
bool InstitutionReportCardsPanel::clearEnabled() const {
    return !selected_.isEmpty();
}

// rows_ can be longer than the page, because surplus rows are hidden and kept for reuse; just
// those that show a record are returned.
QList<institution::InstitutionStudentActionPill*> InstitutionReportCardsPanel::rows() const {
    return rows_.mid(0, rowRecords_.size());
}

// Serves typing and calls from code. The field is written only when its text differs, so the
// cursor does not jump while someone types. A new search starts at the first page.
void InstitutionReportCardsPanel::setSearch(const QString& value) {
    if (search_->text() != value)
        search_->setText(value);
    view_.search = value;
    page_ = 0;
    rebuildView();
}

void InstitutionReportCardsPanel::clearSearch() {
    // clear() does not emit textEdited, so setSearch() is not run and view_.search has to be
    // emptied here.
    search_->clear();
    view_.search.clear();
    rebuildView(); // the page stays, clamped to what is left
}

void InstitutionReportCardsPanel::setStatusFilter(LibraryStatusFilter filter) {
    view_.status = filter;
    page_ = 0;
    rebuildView();
}

void InstitutionReportCardsPanel::setTypeFilter(LibraryTypeFilter filter) {
    view_.type = filter;
    page_ = 0;
    rebuildView();
}

void InstitutionReportCardsPanel::setSort(LibrarySort sort) {
    view_.sort = sort;
    page_ = 0;
    rebuildView();
}

// The number is stored as given and clamped where it is read.
void InstitutionReportCardsPanel::setPage(int page) {
    page_ = page;
    rebuildView();
}

// Leaving the mode drops the selection, so no hidden choice is left for the next time it is turned
// on.
void InstitutionReportCardsPanel::setSelectionMode(bool on) {
    selectionMode_ = on;
    if (!on)
        selected_.clear();
    rebuildView();
}

void InstitutionReportCardsPanel::toggleSelected(const QString& id) {
    if (selected_.contains(id))
        selected_.remove(id);
    else
        selected_.insert(id);
    rebuildView();
}

// Selects the filtered list over all its pages. The old selection is replaced, so reports that the
// filter hides are no longer selected afterwards.
void InstitutionReportCardsPanel::selectAll() {
    selected_.clear();
    for (const ReportCardRecord& r : filtered_)
        selected_.insert(r.id);
    rebuildView();
}

void InstitutionReportCardsPanel::clearSelection() {
    selected_.clear();
    rebuildView();
}

// Compares addresses first, which costs nothing, and then the contents. A refresh that brings the
// same records keeps the index and saves building it again.
void InstitutionReportCardsPanel::reindex() {
    if (&index_.records() != &records() && index_.records() != records())
        index_ = LibraryIndex(records());
}

void InstitutionReportCardsPanel::refilter() {
    filtered_ = index_.filter(view_);
}

// The intro shows nothing that depends on the search, the filters or the selection, so those call
// rebuildView() alone; a new section, a load or a language change comes through here.
void InstitutionReportCardsPanel::rebuild() {
    rebuildIntro();
    rebuildView();
}

void InstitutionReportCardsPanel::rebuildView() {
    // Drops ids whose records are gone, judged against the whole list and not the filtered one, so
    // a search does not unselect anything. It comes before rebuildList(), which counts the
    // selection for the bar.
    selected_ = prunedSelection(selected_, records());
    refilter();
    rebuildList();
}

// The intro is made new each time from the current counts and state and put in the old one's
// place. Its refresh callback is guarded, since the old intro lives on until the event loop
// deletes it.
void InstitutionReportCardsPanel::rebuildIntro() {
    widgets::DashboardSectionIntro::Inputs in;
    in.title = text("intro.title");
    in.subtitle = text("intro.subtitle");
    in.icon = QStringLiteral("\U0001F4C4");
    in.metrics = {{reportsCount(), QStringLiteral("\U0001F4DA"), text("intro.reports")},
                  {publishedCount(), QStringLiteral("\u2705"), text("intro.published")},
                  {draftsCount(), QStringLiteral("\u270F"), text("intro.drafts")}};
    in.statusText = statusLine();
    in.isBusy = loading();
    in.onRefresh = [guard = QPointer<InstitutionReportCardsPanel>(this)] {
        if (guard)
            guard->refresh();
    };
    auto* intro = new widgets::DashboardSectionIntro(std::move(in), this);
    if (intro_) {
        // replaceWidget() gives back the old layout item, which now belongs to the caller and is
        // deleted; the widget itself is not part of it.
        delete column_->replaceWidget(intro_, intro);
        // Hidden at once: until the event loop deletes it, it is still drawn where it stood,
        // over the new one.
        intro_->hide();
        intro_->deleteLater();
    } else {
        column_->insertWidget(0, intro);
    }
    intro_ = intro;
}

void InstitutionReportCardsPanel::updateChips() {
    // Menus are built again only when a choice or the language changed.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(int(view_.status))
                            .arg(int(view_.type))
                            .arg(int(view_.sort))
                            .arg(int(support::CopyLookup::afrikaansFor(this)));
    if (key == chipsKey_)
        return;
    chipsKey_ = key;
    // Writes one chip's label, such as the status text, a colon, the chosen value and an arrow,
    // and fills its menu with one entry for each option. Clearing the menu first keeps entries of
    // the former language from staying.
    const auto fill = [this](QToolButton* chip, const char* labelKey, const char* valueKey,
                             QList<std::pair<const char*, std::function<void()>>> options) {
        chip->setText(text(labelKey) + QStringLiteral(": ") + text(valueKey) +
                      QStringLiteral(" \u25BE"));
        chip->setToolTip(text(labelKey));
        QMenu* menu = chip->menu();
        menu->clear();
        for (auto& [key, run] : options)
            menu->addAction(text(key), this, run);
    };
    QList<std::pair<const char*, std::function<void()>>> statuses;
    for (LibraryStatusFilter f : {LibraryStatusFilter::all, LibraryStatusFilter::draft,
                                  LibraryStatusFilter::published, LibraryStatusFilter::archived})
        statuses.append({libraryStatusKey(f), [this, f] { setStatusFilter(f); }});
    fill(statusChip_, "library.status", libraryStatusKey(view_.status), statuses);
    QList<std::pair<const char*, std::function<void()>>> types;
    for (LibraryTypeFilter f :
         {LibraryTypeFilter::all, LibraryTypeFilter::reading, LibraryTypeFilter::skills,
          LibraryTypeFilter::evaluation, LibraryTypeFilter::uploaded})
        types.append({libraryTypeKey(f), [this, f] { setTypeFilter(f); }});
    fill(typeChip_, "library.type", libraryTypeKey(view_.type), types);
    QList<std::pair<const char*, std::function<void()>>> sorts;
    for (LibrarySort s : {LibrarySort::studentAToZ, LibrarySort::studentZToA, LibrarySort::newest,
                          LibrarySort::oldest})
        sorts.append({librarySortKey(s), [this, s] { setSort(s); }});
    fill(sortChip_, "library.sort", librarySortKey(view_.sort), sorts);
    refreshChip_->setText(QStringLiteral("\u21BB ") + text("library.refresh"));
}

// Makes the chips again only when something they show has changed. The key holds the right to
// manage, the mode, whether the list and the selection are empty, the language and the ids
// selected in view, so a keystroke that changes none of these leaves the bar alone.
void InstitutionReportCardsPanel::rebuildSelectionBar() {
    QStringList state{QString::number(int(canManage())), QString::number(int(selectionMode_)),
                      QString::number(int(filtered_.isEmpty())),
                      QString::number(int(clearEnabled())),
                      QString::number(int(support::CopyLookup::afrikaansFor(this)))};
    for (const ReportCardRecord& r : selectedShown())
        state << r.id;
    const QString key = state.join(QLatin1Char('|'));
    if (key == barKey_)
        return;
    barKey_ = key;
    while (QLayoutItem* item = selectionLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Deleted later and not at once, because this can run from the click of one of these
            // very chips, which must still exist when its signal returns.
            w->deleteLater();
        }
        delete item;
    }
    // The old chips are gone by now, so without the right to manage the bar is both hidden and
    // empty.
    selectionBar_->setVisible(canManage());
    if (!canManage())
        return;
    // The red rule is appended to the chip's own style and holds for the enabled state, so a
    // disabled delete chip stays grey.
    const auto chip = [this](const QString& label, bool enabled, std::function<void()> run,
                             bool red = false) {
        QToolButton* b = libraryChip(selectionBar_);
        b->setText(label);
        b->setEnabled(enabled);
        if (red)
            b->setStyleSheet(b->styleSheet() +
                             QStringLiteral(" QToolButton:enabled { color: #B91C1C; }"));
        connect(b, &QToolButton::clicked, this, std::move(run));
        selectionLayout_->addWidget(b);
    };
    chip(selectionMode_ ? text("select.selecting") : text("select.select"), !filtered_.isEmpty(),
         [this] { setSelectionMode(!selectionMode_); });
    if (selectionMode_) {
        chip(text("select.all"), !filtered_.isEmpty(), [this] { selectAll(); });
        chip(text("select.clear"), clearEnabled(), [this] { clearSelection(); });
        const QStringList labels = bulkLabels();
        const bool any = !selectedShown().isEmpty();
        // The selection is read when the chip is pressed, and the success message is worded then
        // with the number chosen. Publishing makes the reports visible to parents; archiving and
        // setting to draft take that away.
        const auto bulkStatus = [this](const char* status, bool visible, const char* suffix) {
            const QList<ReportCardRecord> chosen = selectedShown();
            bulkUpdateStatus(chosen, QString::fromLatin1(status),
                             QString::number(chosen.size()) + text(suffix), visible);
        };
        chip(labels[0], any, [bulkStatus] { bulkStatus("published", true, "bulk.published"); });
        chip(labels[1], any, [bulkStatus] { bulkStatus("archived", false, "bulk.archived"); });
        chip(labels[2], any, [bulkStatus] { bulkStatus("draft", false, "bulk.drafted"); });
        chip(labels[3], any, [this] { downloadSelected(selectedShown()); });
        chip(labels[4], any, [this] { shareSelected(selectedShown()); });
        chip(
            labels[5], any, [this] { deleteSelected(selectedShown()); }, true);
    }
}

// Brings the card up to date with filtered_ and the selection; the filter must have run before.
// The pager comes last, and its branches return early, so a step meant for each rebuild belongs
// above it.
void InstitutionReportCardsPanel::rebuildList() {
    countChip_->setText(countChipText());
    clear_->setVisible(!view_.search.trimmed().isEmpty());
    updateChips();
    rebuildSelectionBar();
    const QString empty = emptyText();
    empty_->setText(empty);
    empty_->setVisible(!empty.isEmpty());
    rebuildRows();
    const bool afrikaans = support::CopyLookup::afrikaansFor(this);
    // Empty when no controls are needed. So a list that shrinks below a page and grows back to the
    // same size changes the key twice, and the controls are hidden and then shown again.
    const QString pagerKey =
        pageControlsShown()
            ? QStringLiteral("%1|%2|%3").arg(filtered_.size()).arg(shownPage()).arg(int(afrikaans))
            : QString();
    if (pagerKey == pagerKey_)
        return;
    // True when the controls were made in the present language. Controls kept hidden through a
    // language change fail this and are made again when next needed.
    const bool language = pagerAfrikaans_ == afrikaans;
    pagerKey_ = pagerKey;
    // A keystroke changes the count: the controls shown take the new range in place, since new
    // ones cost their style sheets and a layout of their own.
    auto* kept =
        pagerSlot_->count() > 0
            ? qobject_cast<widgets::DashboardPageControls*>(pagerSlot_->itemAt(0)->widget())
            : nullptr;
    // When setRange() answers false, the controls could not take the range and are replaced below.
    if (kept && language && pageControlsShown() &&
        kept->setRange(int(filtered_.size()), shownPage())) {
        // isHidden() is true only for the pager's own hidden state, so this is right also while
        // the whole panel is not on screen.
        if (pager_->isHidden())
            pager_->show();
        return;
    }
    if (kept && !pageControlsShown()) {
        pager_->hide(); // kept for the next list longer than a page
        return;
    }
    while (QLayoutItem* item = pagerSlot_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    pager_->setVisible(pageControlsShown());
    if (pageControlsShown()) {
        pagerAfrikaans_ = afrikaans;
        auto* controls = new widgets::DashboardPageControls(
            int(filtered_.size()), shownPage(), kLibraryPageSize,
            [guard = QPointer<InstitutionReportCardsPanel>(this)](int page) {
                if (guard)
                    guard->setPage(page);
            },
            pager_);
        pagerSlot_->addWidget(controls);
    }
}

QString InstitutionReportCardsPanel::rowKey(const ReportCardRecord& record) const {
    // What a row shows besides its record, which is compared as it is.
    const std::optional<QVariantMap> details =
        const_cast<LearnerDetailsCache&>(learners_).details(record.studentSlug);
    // Four flags and the learner's details: a manager in selection mode with the record selected
    // and the language not Afrikaans gives "1110|". Once the learner's details arrive, the name
    // and the avatar join the key, so the row is filled again.
    QString key = QStringLiteral("%1%2%3%4|")
                      .arg(int(canManage()))
                      .arg(int(selectionMode_))
                      .arg(int(selected_.contains(record.id)))
                      .arg(int(afrikaans()));
    if (details)
        key += details->value(QStringLiteral("name")).toString() + QLatin1Char('|') +
               details->value(QStringLiteral("avatar")).toString();
    return key;
}

// Puts the page's records into the rows, reusing those already there. The rows, their chips, keys,
// filled records and learner flags are parallel lists: a row's place is the same in each, so they
// grow and are emptied together. Rows beyond the page are hidden and kept.
void InstitutionReportCardsPanel::rebuildRows() {
    const QList<ReportCardRecord> page = shownRecords();
    // The language is found by walking up the widgets: once for the page, not for each text.
    refillAfrikaans_ = support::CopyLookup::afrikaansFor(this);
    // Clears the kept language however the method is left; afrikaans() would otherwise go on
    // answering with it after a change.
    const auto forget = qScopeGuard([this] { refillAfrikaans_.reset(); });
    const QString shape = QStringLiteral("%1%2%3")
                              .arg(int(canManage()))
                              .arg(int(selectionMode_))
                              .arg(int(*refillAfrikaans_));
    if (shape != rowsShape_) {
        // The actions, the menu and the checkbox are made for one shape: make the rows again.
        for (auto* row : rows_) {
            row->hide();
            rowsLayout_->removeWidget(row);
            row->deleteLater();
        }
        // buildRow() adds to rowChips_ itself and the loop below adds to the other lists, so each
        // has to start empty here.
        rows_.clear();
        rowChips_.clear();
        rowKeys_.clear();
        rowFilled_.clear();
        rowLearnerDue_.clear();
        rowsShape_ = shape;
    }
    // Has to come before the rows are filled, as rowInView() judges by the scroll area found here.
    watchScroller();
    // Showing a widget lays out each of its shown ancestors at once. With the rows' layout held
    // off while the page is refilled, the chips, portraits and rows shown lay out their own row
    // only, and the page is laid out once at the end. (Hiding the host instead would repaint
    // the whole card and move a focus held inside it.)
    const QSize before = rowsHost_->sizeHint();
    rowsLayout_->setEnabled(false);
    // The rows' actions read the record of their place when pressed.
    rowRecords_ = page;
    // A place without a row gets a new one; a row whose key or record differs is filled again; any
    // other is left as it is. So a keystroke that keeps the first rows costs nothing for them.
    for (qsizetype i = 0; i < page.size(); ++i) {
        const QString key = rowKey(page[i]);
        if (i >= rows_.size()) {
            rows_.append(buildRow(int(i), page[i]));
            rowKeys_.append(key);
            rowFilled_.append(page[i]);
            rowLearnerDue_.append(false);
            rowsLayout_->addWidget(rows_.last());
        } else if (key != rowKeys_[i] || !(rowFilled_[i] == page[i])) {
            fillRow(int(i), page[i]);
            rowKeys_[i] = key;
            rowFilled_[i] = page[i];
        }
        if (rows_[i]->isHidden())
            rows_[i]->show();
    }
    for (qsizetype i = page.size(); i < rows_.size(); ++i)
        if (!rows_[i]->isHidden())
            rows_[i]->hide();
    // What was asked of the layout while it was held off is done here. A page of another height
    // lays out what holds it as well, as showing the rows would have done.
    rowsLayout_->setEnabled(true);
    // Each row refilled gives its new height first, so the page is placed from them.
    for (qsizetype i = 0; i < page.size(); ++i)
        if (QLayout* own = rows_[i]->layout())
            own->activate();
    // Lays out the rows in the host. If the height it asks for has changed, the layouts above it
    // are run one by one as far as the window, stopping at a widget that is hidden or has no
    // layout.
    rowsLayout_->activate();
    if (rowsHost_->isVisible() && rowsHost_->sizeHint() != before)
        for (QWidget* w = rowsHost_->parentWidget(); w && w->isVisible() && w->layout();
             w = w->parentWidget()) {
            w->layout()->activate();
            if (w->isWindow())
                break;
        }
    // Placed now: a row the new heights brought into view gets its learner.
    setDueLearners();
}

// Decides whether a row's learner is set now or later. Where nothing can be judged, with no scroll
// area around, the host not visible or the row outside the viewport's children, the answer is
// true, so the learner is not held back for good.
bool InstitutionReportCardsPanel::rowInView(int index) const {
    QWidget* row = rows_[index];
    if (!scroller_ || !rowsHost_->isVisible())
        return true;
    // A row about to be shown has no place yet: it is looked at again once the page is placed.
    if (row->isHidden())
        return false;
    QWidget* viewport = scroller_->viewport();
    if (!viewport->isAncestorOf(row))
        return true;
    // The row's rectangle in the viewport's coordinates; a row showing by a single pixel counts as
    // in view.
    return QRect(row->mapTo(viewport, QPoint(0, 0)), row->size()).intersects(viewport->rect());
}

// Reads rowRecords_ and not a passed record, so rebuildRows() has to store the new page before it
// fills any row. Without details the resolver is given an empty avatar text and rowName() falls
// back to the record.
void InstitutionReportCardsPanel::setRowLearner(int index) {
    rowLearnerDue_[index] = false;
    const ReportCardRecord& record = rowRecords_[index];
    const std::optional<QVariantMap> details = learners_.details(record.studentSlug);
    rows_[index]->row()->setLearner(
        record.studentSlug,
        utils::resolveStudentAvatarAsset(
            details ? std::optional<QString>(details->value(QStringLiteral("avatar")).toString())
                    : std::optional<QString>(QString())),
        rowName(record));
}

// Stops at the shorter of the two lists, since kept rows beyond the page have a flag but no
// record.
void InstitutionReportCardsPanel::setDueLearners() {
    for (qsizetype i = 0; i < rowLearnerDue_.size() && i < rowRecords_.size(); ++i)
        if (rowLearnerDue_[i] && !rows_[i]->isHidden() && rowInView(int(i)))
            setRowLearner(int(i));
}

// One posted check serves any number of moves and resizes in the same pass, and none is posted
// when no row is waiting for its learner.
void InstitutionReportCardsPanel::postDueCheck() {
    if (dueCheckPosted_ || !rowLearnerDue_.contains(true))
        return;
    dueCheckPosted_ = true;
    // After the layout that moved the rows, and before the repaint that shows them.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work, so an event caused by setting a learner can post a further
            // check.
            dueCheckPosted_ = false;
            setDueLearners();
        },
        Qt::QueuedConnection);
}

// Finds the nearest scroll area whose viewport holds the panel, and filters the events of that
// viewport and of each widget from the rows up to it. It is run at each refill because the panel
// may have been moved to another parent; when nothing changed it returns early.
void InstitutionReportCardsPanel::watchScroller() {
    QAbstractScrollArea* area = nullptr;
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget())
        if (auto* a = qobject_cast<QAbstractScrollArea*>(w); a && a->viewport()->isAncestorOf(this))
            area = a;
    // Whatever moves or resizes between the rows and the viewport may bring a row into view.
    QList<QPointer<QWidget>> chain;
    if (area)
        for (QWidget* w = rowsHost_; w && w != area->viewport(); w = w->parentWidget())
            chain.append(w);
    if (area == scroller_ && chain == watched_)
        return;
    // The old filters come off before the new ones go on, or widgets no longer between the rows
    // and the viewport would go on reporting. The pointers are guarded, as some of them may have
    // been deleted meanwhile.
    for (const QPointer<QWidget>& w : std::as_const(watched_))
        if (w)
            w->removeEventFilter(this);
    if (scroller_)
        scroller_->viewport()->removeEventFilter(this);
    scroller_ = area;
    watched_ = chain;
    for (const QPointer<QWidget>& w : std::as_const(watched_))
        w->installEventFilter(this);
    if (scroller_)
        scroller_->viewport()->installEventFilter(this);
}

// Only watches: each event is passed on unchanged. The check is posted and not made here, because
// the layout that sent the event may still be moving other rows.
bool InstitutionReportCardsPanel::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        postDueCheck();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// A slug that is not on the page needs nothing, since its row reads the cache when it is shown.
// The refill waits for the event loop, so an answer that comes during rebuildRows() does not start
// it again from within.
void InstitutionReportCardsPanel::learnerReady(const QString& slug) {
    // Lookups that finish while rows are being built (or together) repaint the page once.
    if (rowsPending_)
        return;
    for (const ReportCardRecord& record : rowRecords_) {
        if (record.studentSlug == slug) {
            rowsPending_ = true;
            QTimer::singleShot(0, this, [this] {
                // Cleared before the refill, so a lookup that ends during it can ask for another.
                rowsPending_ = false;
                rebuildRows();
            });
            return;
        }
    }
}

// Takes the looked-up name, then the name in the record, then the slug, skipping any that is
// blank. The name can therefore change once the learner's details arrive.
QString InstitutionReportCardsPanel::rowName(const ReportCardRecord& record) const {
    const std::optional<QVariantMap> details =
        const_cast<LearnerDetailsCache&>(learners_).details(record.studentSlug);
    const QString local =
        details ? details->value(QStringLiteral("name")).toString().trimmed() : QString();
    if (!local.isEmpty())
        return local;
    if (!record.studentName.trimmed().isEmpty())
        return record.studentName.trimmed();
    return record.studentSlug;
}

QString InstitutionReportCardsPanel::rowSubtitle(const ReportCardRecord& record) const {
    QStringList parts;
    // The id is left out when rowName() had to fall back to the slug, as the row would then show
    // the same text twice.
    if (rowName(record) != record.studentSlug)
        parts << text("row.id") + record.studentSlug;
    const QString date = reportDateText(record);
    if (!date.isEmpty())
        parts << date;
    return parts.join(QStringLiteral("  \u00B7  "));
}

QString InstitutionReportCardsPanel::rowTitle(const ReportCardRecord& record) const {
    const QString title = record.title.trimmed();
    return title.isEmpty() ? reportTypeLabel(record.reportType) : title;
}

// The labels by place for a record that is not published; rowMenu() words the publish entry
// differently for a published one. The two lists must keep the same order.
QStringList InstitutionReportCardsPanel::rowMenuLabels() const {
    QStringList labels{text("row.download"), text("row.print")};
    if (canManage())
        labels << text("row.publish") << text("row.draft") << text("row.archive")
               << text("row.delete");
    return labels;
}

namespace {

// What one library row shows of its record.
struct LibraryRowLook {
    // Always filled, unlike the labels of the chips: each record has one of the three status
    // badges.
    QString badgeLabel;
    QColor badgeColour;
    // Type, term, year and the parent app; a blank label is a chip not shown.
    QList<std::pair<QString, QColor>> chips;
};

} // namespace

// The index was fixed when the row was made, and the page may have become shorter since; a place
// without a record does nothing.
void InstitutionReportCardsPanel::runOnRow(
    int index, void (InstitutionReportCardsPanel::*op)(const ReportCardRecord&)) {
    if (index < 0 || index >= rowRecords_.size())
        return;
    const ReportCardRecord record = rowRecords_[index]; // the op may show another page
    (this->*op)(record);
}

// The entries hold the row's index and look the record up when pressed. The publish label depends
// on the record, so fillRow() sets the entries again for each record put in the row.
QList<institution::InstitutionMenuAction>
InstitutionReportCardsPanel::rowMenu(int index, const ReportCardRecord& record) {
    const QPointer<InstitutionReportCardsPanel> guard(this);
    const auto run = [guard,
                      index](void (InstitutionReportCardsPanel::*op)(const ReportCardRecord&)) {
        return [guard, index, op] {
            if (guard)
                guard->runOnRow(index, op);
        };
    };
    QList<institution::InstitutionMenuAction> menu{
        {text("row.download"), QStringLiteral("\u2B07"),
         run(&InstitutionReportCardsPanel::downloadReport)},
        {text("row.print"), QStringLiteral("\U0001F5A8"),
         run(&InstitutionReportCardsPanel::printReport)}};
    if (canManage()) {
        // Makes an action that carries a status and a visibility, which runOnRow() has no room
        // for, and so repeats its range test. The record is copied because the update may replace
        // rowRecords_.
        const auto status = [guard, index](QString s, bool visible) {
            return [guard, index, s, visible] {
                if (!guard || index >= guard->rowRecords_.size())
                    return;
                const ReportCardRecord shown = guard->rowRecords_[index];
                guard->updateReportStatus(shown, s, visible);
            };
        };
        menu.append({record.isPublished() ? text("row.publishAgain") : text("row.publish"),
                     QStringLiteral("\u2601"), status(QStringLiteral("published"), true)});
        menu.append(
            {text("row.draft"), QStringLiteral("\u270E"), status(QStringLiteral("draft"), false)});
        menu.append({text("row.archive"), QStringLiteral("\U0001F5C4"),
                     status(QStringLiteral("archived"), false)});
        menu.append({text("row.delete"), QStringLiteral("\U0001F5D1"),
                     run(&InstitutionReportCardsPanel::deleteReport), true});
    }
    return menu;
}

// Gives four chips in a fixed order whatever the record holds, with a blank label for each that
// does not apply. fillRow() matches chips by place, so leaving one out would put the wrong texts
// on the rest. A record neither published nor archived is shown as a draft.
static LibraryRowLook libraryRowLook(const ReportCardRecord& record,
                                     const std::function<QString(const char*)>& text) {
    LibraryRowLook look;
    if (record.isPublished()) {
        look.badgeLabel = text("filter.published");
        look.badgeColour = kLibraryGreen;
    } else if (record.isArchived()) {
        look.badgeLabel = text("filter.archived");
        look.badgeColour = kLibraryOrange;
    } else {
        look.badgeLabel = text("filter.draft");
        look.badgeColour = kLibraryNeutral;
    }
    look.chips.append({reportTypeLabel(record.reportType), libraryTypeColour(record.reportType)});
    look.chips.append({record.term && !record.term->trimmed().isEmpty()
                           ? text("row.term") + record.term->trimmed()
                           : QString(),
                       kLibraryTeal});
    look.chips.append({record.year ? QString::number(*record.year) : QString(), kLibraryPurple});
    look.chips.append({record.visibleToParents ? text("row.parentApp") : QString(), kLibraryGreen});
    return look;
}

// Makes a row for one place with everything set, the learner included, so nothing is left due for
// it. The actions and the checkbox depend on the selection mode and the right to manage, which is
// why rebuildRows() drops the rows when those change.
institution::InstitutionStudentActionPill*
InstitutionReportCardsPanel::buildRow(int index, const ReportCardRecord& record) {
    using institution::InstitutionStudentActionPill;
    const std::optional<QVariantMap> details = learners_.details(record.studentSlug);
    const LibraryRowLook look =
        libraryRowLook(record, [this](const char* key) { return text(key); });
    InstitutionStudentActionPill::Inputs in;
    in.listMode = true;
    in.name = rowName(record);
    in.learnerKey = record.studentSlug;
    in.subtitle = rowSubtitle(record);
    in.title = rowTitle(record);
    in.avatar = utils::resolveStudentAvatarAsset(
        details ? std::optional<QString>(details->value(QStringLiteral("avatar")).toString())
                : std::optional<QString>(QString()));
    in.badgeLabel = look.badgeLabel;
    in.badgeColour = look.badgeColour;
    in.accent = libraryTypeColour(record.reportType);
    // Kept in rowChips_ beside the row, so that fillRow() can change their texts without making
    // them again.
    QList<institution::InstitutionLabelChip*> chips;
    for (const auto& [label, colour] : look.chips) {
        // A chip without a label now may have one for the next record shown here.
        auto* chip = InstitutionStudentActionPill::buildChip(
            label.isEmpty() ? QStringLiteral(" ") : label, colour);
        // Only ever hidden here: shown before the row takes it, a chip without a parent would
        // open as a window of its own.
        if (label.isEmpty())
            chip->hide();
        chips << chip;
        in.badges << chip;
    }
    const QPointer<InstitutionReportCardsPanel> guard(this);
    const auto run = [guard,
                      index](void (InstitutionReportCardsPanel::*op)(const ReportCardRecord&)) {
        return [guard, index, op] {
            if (guard)
                guard->runOnRow(index, op);
        };
    };
    // View and share are buttons on the row; the other actions are in the menu behind them. They
    // reach the record through runOnRow(), so they stay right when another record takes this
    // place.
    in.actions << new institution::InstitutionRowAction(
        text("row.view"), QStringLiteral("\U0001F441"),
        run(&InstitutionReportCardsPanel::openPreview), true);
    in.actions << new institution::InstitutionRowAction(
        text("row.share"), QStringLiteral("\u21AA"),
        run(&InstitutionReportCardsPanel::shareReport));
    auto* more = new institution::InstitutionRowMenu(rowMenu(index, record));
    more->setToolTip(text("row.more"));
    in.actions << more;
    // Outside selection mode onSelect stays unset. In it, the id is read at the press, so the row
    // toggles the record it shows then.
    if (selectionMode_) {
        in.selected = selected_.contains(record.id);
        in.onSelect = [guard, index] {
            if (guard && index < guard->rowRecords_.size())
                guard->toggleSelected(guard->rowRecords_[index].id);
        };
    }
    // A row that replaces another takes over its place in the list. A new row comes right after
    // the last, so appending puts its chips at the same index.
    if (index < rowChips_.size())
        rowChips_[index] = chips;
    else
        rowChips_.append(chips);
    return new InstitutionStudentActionPill(deps_.learnerComponents, std::move(in), rowsHost_);
}

// Puts another record into an existing row, which costs less than a new one. The caller updates
// rowKeys_ and rowFilled_ afterwards, also when the row had to be replaced.
void InstitutionReportCardsPanel::fillRow(int index, const ReportCardRecord& record) {
    institution::InstitutionStudentActionPill* pill = rows_[index];
    institution::InstitutionWorkspaceRow* row = pill->row();
    if (!row->setDetails(rowTitle(record), rowSubtitle(record))) {
        // Made for a record without a subtitle: this one needs a row with one.
        institution::InstitutionStudentActionPill* fresh = buildRow(index, record);
        // The new row goes where the old one stood, so the order in the layout still matches the
        // index.
        delete rowsLayout_->replaceWidget(pill, fresh);
        pill->hide();
        pill->deleteLater();
        rows_[index] = fresh;
        // buildRow() has already set the learner, and a flag left over from the old row would set
        // it a second time.
        rowLearnerDue_[index] = false;
        return;
    }
    const LibraryRowLook look =
        libraryRowLook(record, [this](const char* key) { return text(key); });
    // The learner is set at once for a row in view and marked as due otherwise. setDueLearners()
    // sees to it when scrolling or a new layout brings the row into view.
    if (rowInView(index))
        setRowLearner(index);
    else
        rowLearnerDue_[index] = true;
    if (institution::InstitutionLabelChip* badge = pill->badgeChip()) {
        badge->setLabel(look.badgeLabel);
        badge->setColour(look.badgeColour);
    }
    const QList<institution::InstitutionLabelChip*>& chips = rowChips_[index];
    for (qsizetype i = 0; i < chips.size() && i < look.chips.size(); ++i) {
        const auto& [label, colour] = look.chips[i];
        // A chip with a blank label keeps its old text and colour, as it is hidden just below.
        if (!label.isEmpty()) {
            chips[i]->setLabel(label);
            chips[i]->setColour(colour);
        }
        // Changed only when it differs, since showing or hiding a chip makes the row lay itself
        // out again.
        if (chips[i]->isHidden() != label.isEmpty())
            chips[i]->setVisible(!label.isEmpty());
    }
    if (auto* more = pill->findChild<institution::InstitutionRowMenu*>())
        more->setEntries(rowMenu(index, record));
    // False outside selection mode whatever selected_ holds; the pill and its row are both told,
    // so their looks agree.
    const bool selected = selectionMode_ && selected_.contains(record.id);
    pill->setSelected(selected);
    row->setRowSelected(selected);
}

// The text is kept in notice_ even when there is no host around the panel to show it.
void InstitutionReportCardsPanel::showNotice(const QString& value) {
    notice_ = value;
    if (ui::SnackBarHost* host = ui::SnackBarHost::of(this))
        host->showNotice(value, kLibraryNoticeMs);
}

void InstitutionReportCardsPanel::hideNotice() {
    notice_.clear();
    if (ui::SnackBarHost* host = ui::SnackBarHost::of(this))
        host->clearNotices();
}

// --- operations -------------------------------------------------------------------------------

void InstitutionReportCardsPanel::openPreview(const ReportCardRecord& record) {
    // The pattern of the operations below: a progress notice, then a detached run that holds the
    // operations object and a guarded panel pointer, with the record copied into it. The run takes
    // the notice down or replaces it.
    showNotice(text("op.previewing"));
    async::detach(QStringLiteral("report preview"),
                  LibraryOperationRun::preview(ops_, QPointer(this), record));
}

void InstitutionReportCardsPanel::printReport(const ReportCardRecord& record) {
    showNotice(text("op.printing"));
    async::detach(QStringLiteral("report print"),
                  LibraryOperationRun::print(ops_, QPointer(this), record, deps_.print));
}

void InstitutionReportCardsPanel::downloadReport(const ReportCardRecord& record) {
    showNotice(text("op.downloading"));
    async::detach(QStringLiteral("report download"),
                  LibraryOperationRun::download(ops_, QPointer(this), record));
}

void InstitutionReportCardsPanel::shareReport(const ReportCardRecord& record) {
    showNotice(text("op.sharing"));
    async::detach(QStringLiteral("report share"),
                  LibraryOperationRun::share(ops_, QPointer(this), record));
}

void InstitutionReportCardsPanel::updateReportStatus(const ReportCardRecord& record,
                                                     const QString& status, bool visibleToParents) {
    showNotice(text("op.updating"));
    async::detach(
        QStringLiteral("report status"),
        LibraryOperationRun::update(ops_, QPointer(this), record, status, visibleToParents));
}

// Asks first and deletes only after a yes. The question quotes the report's title, or a general
// wording when the title is blank.
void InstitutionReportCardsPanel::deleteReport(const ReportCardRecord& record) {
    const QString title =
        record.title.trimmed().isEmpty() ? text("confirm.thisReport") : record.title;
    const QString body = text("confirm.oneBody") + QStringLiteral("\"") + title +
                         QStringLiteral("\"") + text("confirm.oneEnd");
    const QPointer<InstitutionReportCardsPanel> guard(this);
    // Taken before the question, so a change of franchise while the box is open does not send the
    // delete to the new franchise's operations.
    auto ops = ops_;
    async::detach(QStringLiteral("report delete"),
                  LibraryOperationRun::confirmThen(
                      guard, text("confirm.oneTitle"), body, [guard, ops, record] {
                          guard->showNotice(guard->text("op.deleting"));
                          async::detach(QStringLiteral("report delete"),
                                        LibraryOperationRun::remove(ops, guard, record));
                      }));
}

// An empty list returns without a notice and without operationFinished(). The records are copied
// into the run, so a later change of the selection does not touch it.
void InstitutionReportCardsPanel::bulkUpdateStatus(const QList<ReportCardRecord>& records,
                                                   const QString& status,
                                                   const QString& successMessage,
                                                   bool visibleToParents) {
    if (records.isEmpty())
        return;
    showNotice(text("op.bulkUpdating") + QString::number(records.size()) + text("op.bulkCards"));
    async::detach(QStringLiteral("report bulk status"),
                  LibraryOperationRun::bulkUpdate(ops_, QPointer(this), records, status,
                                                  successMessage, visibleToParents));
}

void InstitutionReportCardsPanel::downloadSelected(const QList<ReportCardRecord>& records) {
    if (records.isEmpty())
        return;
    showNotice(text("op.bulkDownloading") + QString::number(records.size()) +
               text("op.bulkDownloadCards"));
    async::detach(QStringLiteral("report bulk download"),
                  LibraryOperationRun::bulkDownload(ops_, QPointer(this), records));
}

void InstitutionReportCardsPanel::shareSelected(const QList<ReportCardRecord>& records) {
    if (records.isEmpty())
        return;
    showNotice(text("op.bulkSharing") + QString::number(records.size()) +
               text("op.bulkShareReports"));
    // The text that goes with the files is looked up now, in the panel's language, because the run
    // may outlive the panel.
    async::detach(
        QStringLiteral("report bulk share"),
        LibraryOperationRun::bulkShare(ops_, QPointer(this), records, text("op.bulkShareText")));
}

// One question covers the whole list, with the number of reports in it and a singular form for
// one.
void InstitutionReportCardsPanel::deleteSelected(const QList<ReportCardRecord>& records) {
    if (records.isEmpty())
        return;
    const qsizetype n = records.size();
    const QString body = text("confirm.oneBody") + QString::number(n) +
                         (n == 1 ? text("confirm.manyReport") : text("confirm.manyReports")) +
                         text("confirm.manyEnd");
    const QPointer<InstitutionReportCardsPanel> guard(this);
    // Held from before the question, as in deleteReport(), so the reports are deleted through the
    // operations they were chosen under.
    auto ops = ops_;
    async::detach(QStringLiteral("report bulk delete"),
                  LibraryOperationRun::confirmThen(
                      guard, text("confirm.manyTitle"), body, [guard, ops, records, n] {
                          guard->showNotice(guard->text("op.bulkDeleting") + QString::number(n) +
                                            guard->text("op.bulkDeleteCards"));
                          async::detach(QStringLiteral("report bulk delete"),
                                        LibraryOperationRun::bulkRemove(ops, guard, records));
                      }));
}

// --- preview page ------------------------------------------------------------------------------

namespace {

// Points are 1/72 inch: Letter is 8.5 by 11 inches, so 8.5 * 72 = 612 and 11 * 72 = 792. A4 is 210
// by 297 mm, which gives 595.28 by 841.89.
QSizeF libraryPaperPoints(ReportPdfPreviewPage::Paper paper) {
    return paper == ReportPdfPreviewPage::Paper::a4 ? QSizeF(595.28, 841.89) : QSizeF(612, 792);
}

} // namespace

// Builds the bar, the file name line and the hidden page view, and leaves the reading of the PDF
// to a queued render(). The language is read from the parent, since the page itself has no place
// among the widgets yet; without a parent the lookup gets null.
ReportPdfPreviewPage::ReportPdfPreviewPage(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)) {
    const support::CopyLookup copy = reportLibraryCopy(support::CopyLookup::afrikaansFor(parent));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setStyleSheet(QStringLiteral("background: #0F766E; color: white;"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(10, 6, 10, 6);
    auto* back = new QToolButton(bar);
    back->setText(QStringLiteral("\u2190"));
    back->setToolTip(copy.text("preview.back"));
    back->setAutoRaise(true);
    // Pops only when this page is the one on top, so that no other page is taken off; otherwise
    // the page stands alone and is closed.
    connect(back, &QToolButton::clicked, this, [this] {
        if (app::Navigator* nav = app::Navigator::of(this); nav && nav->currentPage() == this)
            nav->pop();
        else
            close();
    });
    auto* title = new QLabel(in_.title, bar);
    title->setAlignment(Qt::AlignCenter);
    ui::setTextSize(title, 15, true);
    const auto icon = [bar](const QString& glyph, const QString& tip) {
        auto* b = new QToolButton(bar);
        b->setText(glyph);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        return b;
    };
    share_ = icon(QStringLiteral("\u21AA"), copy.text("preview.share"));
    print_ = icon(QStringLiteral("\U0001F5A8"), copy.text("preview.print"));
    download_ = icon(QStringLiteral("\u2B07"), copy.text("preview.download"));
    auto* paper = new QComboBox(bar);
    paper->addItem(QStringLiteral("A4"));
    paper->addItem(QStringLiteral("Letter"));
    paper->setToolTip(copy.text("preview.paper"));
    paper->setStyleSheet(QStringLiteral("color: black; background: white;"));
    // Index 0 is A4 and the other is Letter, in the order the entries were added above.
    connect(paper, &QComboBox::currentIndexChanged, this,
            [this](int i) { setPaper(i == 0 ? Paper::a4 : Paper::letter); });
    barRow->addWidget(back);
    barRow->addWidget(title, 1);
    barRow->addWidget(paper);
    barRow->addWidget(share_);
    barRow->addWidget(print_);
    barRow->addWidget(download_);
    connect(share_, &QToolButton::clicked, this, [this] {
        if (in_.onShare)
            in_.onShare();
    });
    connect(download_, &QToolButton::clicked, this, [this] {
        if (in_.onDownload)
            in_.onDownload();
    });
    connect(print_, &QToolButton::clicked, this, [this] { printDocument(); });
    column->addWidget(bar);

    fileName_ = new QLabel(this);
    fileName_->setContentsMargins(12, 4, 12, 4);
    fileName_->setStyleSheet(QStringLiteral("background: #E0F2F1;"));
    fileName_->setToolTip(in_.fileName);
    column->addWidget(fileName_);

    progress_ = new QLabel(copy.text("preview.rendering"), this);
    progress_->setAlignment(Qt::AlignCenter);
    column->addWidget(progress_, 1);
    // Hidden until the first render() is done; the progress text stands in its place and is hidden
    // then.
    view_ = new widgets::PdfPageView({}, this);
    view_->hide();
    column->addWidget(view_, 1);
    // Belongs to the page through its parent. It gives the page a place for its own print
    // failures, also when it is a window by itself.
    new ui::SnackBarHost(this);
    // Escape leaves as Back does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Works wherever the focus is within the window, not just on the page itself.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, back, &QToolButton::click);
    // Posted, so the constructor returns first and the caller can connect to rendered() and show
    // the page. If the page is deleted before then, the call is dropped.
    QMetaObject::invokeMethod(
        this, [this] { render(); }, Qt::QueuedConnection);
}

ReportPdfPreviewPage::~ReportPdfPreviewPage() = default;

// The text as it stands on the label, so perhaps shortened with an ellipsis; it is empty before
// the first resize. The full name is in the tool tip.
QString ReportPdfPreviewPage::fileNameShown() const {
    return fileName_->text();
}

int ReportPdfPreviewPage::pageCount() const {
    return pages_;
}

// Choosing the paper already in use does not render again.
void ReportPdfPreviewPage::setPaper(Paper paper) {
    if (paper == paper_)
        return;
    paper_ = paper;
    render();
}

void ReportPdfPreviewPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The 24 are the label's margins of 12 on each side. A page 500 wide leaves 476 for the name;
    // one 50 wide would leave 26, so 40 is used.
    fileName_->setText(fileName_->fontMetrics().elidedText(in_.fileName, Qt::ElideRight,
                                                           std::max(40, width() - 24)));
}

// Opens the PDF from the bytes again each time, because the view takes the document over. A PDF
// that cannot be opened gives 0 pages, and the view is shown all the same. The sheet is set before
// the document, so the view has the new paper size when it gets the pages.
void ReportPdfPreviewPage::render() {
    rendering_ = true;
    std::unique_ptr<widgets::PdfDocument> document = widgets::openPdf(in_.bytes);
    pages_ = document ? document->pageCount() : 0;
    // Each page fitted whole on a sheet of the chosen paper, as it would print.
    view_->setSheet(libraryPaperPoints(paper_));
    view_->setDocument(std::move(document));
    progress_->hide();
    view_->show();
    rendering_ = false;
    emit rendered();
}

void ReportPdfPreviewPage::printDocument() {
    if (!in_.print)
        return;
    const QPointer<ReportPdfPreviewPage> guard(this);
    // The lambda captures nothing and takes what it needs as parameters, which are copied into the
    // coroutine's frame. Captures would belong to the lambda object, which is gone when this
    // method returns while the print is still waiting.
    auto run = [](QPointer<ReportPdfPreviewPage> guard, QByteArray bytes, QString job,
                  decltype(in_.print) print) -> QCoro::Task<void> {
        // Starts as Failed, so an exception from the printer is also reported as Failed by
        // printed().
        widgets::PdfPrintAnswer answer = widgets::PdfPrintAnswer::Failed;
        QString failure;
        try {
            auto printing = print(bytes, job, QPointer<QWidget>(guard.data()));
            answer = co_await std::move(printing);
            if (answer == widgets::PdfPrintAnswer::Failed)
                failure = QStringLiteral("The report could not be printed.");
        } catch (...) {
            failure = userErrorText(std::current_exception());
        }
        // The page may have closed while the print dialog was open; there is then no one to tell.
        if (!guard)
            co_return;
        // An empty text means that nothing went wrong, whatever else the answer says, and no
        // notice is shown.
        if (!failure.isEmpty()) {
            const support::CopyLookup copy =
                reportLibraryCopy(support::CopyLookup::afrikaansFor(guard));
            guard->printError_ = copy.text("op.printFailed") + failure;
            if (ui::SnackBarHost* host = ui::SnackBarHost::of(guard))
                host->showNotice(guard->printError_, kLibraryNoticeMs);
        }
        emit guard->printed(answer);
    };
    async::detach(QStringLiteral("report preview print"),
                  run(guard, in_.bytes, in_.fileName, in_.print));
}

} // namespace tessaly::report_cards

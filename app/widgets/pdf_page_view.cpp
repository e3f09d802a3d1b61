/*
 * Shows a PDF as a column of labels, one per page, in a scroll area with floating zoom controls.
 * Changes of document, sheet, zoom or fitted width go through layOut, which sizes and places the
 * labels and restores the scroll position. It then calls drawPagesInView, as scrolling does, so
 * page images are rendered only near the view. A full layout throws the rendered images away; a
 * light one just moves the labels. Listeners hear pagesLaidOut after full layouts only.
 */
#include "app/widgets/pdf_page_view.h"

#include "app/core/pdf/pdf_document.h"
#include "app/ui/language_scope.h"
#include "app/widgets/flow_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace tessaly::widgets {

namespace {

constexpr int kSide = 16; // room beside and above the pages
constexpr int kGap = 16;  // between two pages

// Without a sheet the page fills the given width. With one it is drawn on white paper of the
// sheet's proportions. An empty page or target gives a null image, which also keeps the divisions
// below from zero.
QImage drawnPage(const PdfDocument& document, int page, QSize pixels,
                 const std::optional<QSizeF>& sheet) {
    const QSizeF points = document.pageSize(page);
    if (points.isEmpty() || pixels.isEmpty())
        return {};
    if (!sheet)
        return document.render(page, 72.0 * pixels.width() / points.width());
    // The page fitted whole on the sheet and centred, as it would print.
    QImage paper(pixels, QImage::Format_ARGB32_Premultiplied);
    paper.fill(Qt::white);
    // Pixels per sheet point, then the largest scale at which both page sides fit. A page of 200
    // by 400 on a sheet of 400 by 400, shown 800 pixels wide: perPoint is 2, fit is min(2, 1) = 1,
    // the page renders at 144 dpi as 400 by 800 and starts 200 pixels from the left.
    const double perPoint = pixels.width() / sheet->width();
    const double fit = std::min(sheet->width() / points.width(), sheet->height() / points.height());
    const QImage image = document.render(page, 72.0 * fit * perPoint);
    if (image.isNull())
        return {};
    const QSizeF drawn(points.width() * fit * perPoint, points.height() * fit * perPoint);
    QPainter p(&paper);
    p.drawImage(QRectF(QPointF((pixels.width() - drawn.width()) / 2,
                               (pixels.height() - drawn.height()) / 2),
                       drawn),
                image);
    return paper;
}

// Where a scroll bar stands as a share of its whole range, measured at the middle of the view.
double middleShare(const QScrollBar* bar) {
    // maximum + pageStep is the full content length. With maximum 600, pageStep 400 and value 100,
    // the view's middle is at 300 of 1000, a share of 0.3.
    const double whole = bar->maximum() + bar->pageStep();
    return whole > 0 ? (bar->value() + bar->pageStep() / 2.0) / whole : 0.0;
}

// The inverse of middleShare. If that content doubles to 2000 with the same pageStep, 0.3 gives
// 600 - 200 = 400, so the same spot stays in the middle. setValue clamps results outside the
// range, such as the negative one for share 0.
void toMiddleShare(QScrollBar* bar, double share) {
    const double whole = bar->maximum() + bar->pageStep();
    bar->setValue(int(std::lround(share * whole - bar->pageStep() / 2.0)));
}

} // namespace

PdfPageView::PdfPageView(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("pdf-page-view"));
    auto* stage = new OverlayLayout(this);
    scroll_ = new QScrollArea(this);
    // The pages are placed by hand: their sizes are known at once, so a zoom keeps its place.
    scroll_->setWidgetResizable(false);
    scroll_->setFrameShape(QFrame::NoFrame);
    host_ = new QWidget;
    host_->setObjectName(QStringLiteral("pdf-pages"));
    scroll_->setWidget(host_);
    stage->addWidget(scroll_);
    // Both are watched because the area's own size decides the fitted width, while the viewport
    // also changes when a scroll bar comes or goes.
    scroll_->installEventFilter(this);
    scroll_->viewport()->installEventFilter(this);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { drawPagesInView(); });
    connect(scroll_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { drawPagesInView(); });

    controls_ = new QWidget(this);
    controls_->setObjectName(QStringLiteral("pdf-zoom-controls"));
    controls_->setAttribute(Qt::WA_StyledBackground);
    controls_->setStyleSheet(QStringLiteral(
        "#pdf-zoom-controls { background: rgba(255,255,255,0.94); border: 1px solid #C9CED6;"
        " border-radius: 8px; } #pdf-zoom-controls QToolButton, #pdf-zoom-controls QLabel"
        " { color: #1F2937; background: transparent; font-size: 14px; padding: 2px 6px; }"
        " #pdf-zoom-controls QToolButton:disabled { color: #A0A7B2; }"));
    auto* row = new QHBoxLayout(controls_);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    const auto button = [this, row](const QString& text, const QString& name) {
        auto* b = new QToolButton(controls_);
        b->setText(text);
        b->setObjectName(name);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b);
        return b;
    };
    zoomOut_ = button(QStringLiteral("\u2212"), QStringLiteral("pdf-zoom-out"));
    zoomText_ = new QLabel(controls_);
    zoomText_->setObjectName(QStringLiteral("pdf-zoom-level"));
    zoomText_->setAlignment(Qt::AlignCenter);
    // Room for a three-digit level, so the buttons beside it do not shift as the number changes.
    zoomText_->setMinimumWidth(zoomText_->fontMetrics().horizontalAdvance(QStringLiteral("400%")) +
                               12);
    row->addWidget(zoomText_);
    zoomIn_ = button(QStringLiteral("+"), QStringLiteral("pdf-zoom-in"));
    fit_ = button(QString(), QStringLiteral("pdf-zoom-fit"));
    connect(zoomOut_, &QToolButton::clicked, this, &PdfPageView::zoomOut);
    connect(zoomIn_, &QToolButton::clicked, this, &PdfPageView::zoomIn);
    connect(fit_, &QToolButton::clicked, this, &PdfPageView::fitToWidth);
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        const bool af = copy.isAfrikaans();
        const auto name = [](QToolButton* b, const QString& text) {
            b->setToolTip(text);
            b->setAccessibleName(text);
        };
        name(zoomOut_, af ? QStringLiteral("Zoem uit") : QStringLiteral("Zoom out"));
        name(zoomIn_, af ? QStringLiteral("Zoem in") : QStringLiteral("Zoom in"));
        // The button was created without text and gets its caption only here.
        fit_->setText(af ? QStringLiteral("Pas") : QStringLiteral("Fit"));
        name(fit_, af ? QStringLiteral("Pas by die breedte") : QStringLiteral("Fit to width"));
    });

    // Keys work while the view is shown, wherever the focus is in its window.
    const auto shortcut = [this](const QKeySequence& keys, void (PdfPageView::*run)()) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, run);
    };
    shortcut(QKeySequence::ZoomIn, &PdfPageView::zoomIn);
    // Lets Ctrl and the = key zoom in without Shift on keyboards where plus shares that key.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), &PdfPageView::zoomIn);
    shortcut(QKeySequence::ZoomOut, &PdfPageView::zoomOut);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), &PdfPageView::fitToWidth);
    // The controls float at the lower right over the pages, clear of the scroll bars' room;
    // they ask for no room of the view's own.
    auto* corner = new ArrangedLayout(
        nullptr,
        [this](const QRect& area, bool apply) {
            // The controls are moved only when apply is set; the returned height is 0 either way.
            if (apply) {
                const int inset =
                    style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_) + 12;
                const QSize size = controls_->sizeHint();
                controls_->setGeometry(QRect(QPoint(area.right() - inset - size.width(),
                                                    area.bottom() - inset - size.height()),
                                             size));
            }
            return 0;
        },
        0, false);
    stage->addLayout(corner);
    corner->addWidget(controls_);
    controls_->hide();
    updateControls();
}

PdfPageView::~PdfPageView() = default;

void PdfPageView::setDocument(std::unique_ptr<PdfDocument> document) {
    document_ = std::move(document);
    // Set directly, not through setZoom, which would return early at an unchanged zoom and leave
    // the old pages standing. No zoomChanged is emitted for this reset.
    zoom_ = kMinZoom;
    layOut(true);
}

void PdfPageView::setSheet(std::optional<QSizeF> points) {
    // An empty sheet counts as none, so the later divisions by its width cannot meet a zero.
    if (points && points->isEmpty())
        points.reset();
    sheet_ = points;
    layOut(true);
}

int PdfPageView::drawnPages() const {
    return int(std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.drawn; }));
}

QStringList PdfPageView::pageLabels() const {
    QStringList labels;
    for (const Page& p : pages_)
        labels << p.label->accessibleName();
    return labels;
}

int PdfPageView::pageWidth() const {
    return int(std::lround(fittedWidth() * zoom_));
}

void PdfPageView::setZoom(double zoom) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // A step past either limit is clamped back to the current value and stops here, which saves a
    // full layout and a signal.
    if (qFuzzyCompare(zoom, zoom_))
        return;
    zoom_ = zoom;
    layOut(true);
    emit zoomChanged(zoom_);
}

void PdfPageView::zoomIn() {
    setZoom(zoom_ * kZoomStep);
}

void PdfPageView::zoomOut() {
    setZoom(zoom_ / kZoomStep);
}

void PdfPageView::fitToWidth() {
    setZoom(kMinZoom);
}

int PdfPageView::fittedWidth() const {
    // The scroll bar's room is always kept, so its coming and going never changes the fit.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    // An area 1000 wide with no frame and a 15 pixel bar leaves 1000 - 15 - 32 = 953.
    const int room = scroll_->width() - 2 * scroll_->frameWidth() - bar - 2 * kSide;
    // The inner max keeps the upper bound from falling below 120, since std::clamp needs its
    // bounds in order.
    return std::clamp(room, 120, std::max(120, options_.maxPageWidth));
}

bool PdfPageView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_ && event->type() == QEvent::Resize) {
        // A change of height alone, or of width beyond the maximum page width, leaves the fit as
        // it was and keeps the rendered images.
        if (!pages_.isEmpty() && fittedWidth() != laidOutWidth_)
            layOut(true);
    } else if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        // The pages keep their size here and only need centring again, so their images stay.
        layOut(false);
    } else if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // With Ctrl held the event is consumed even without vertical movement, so the pages do not
        // scroll while zooming.
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (wheel->angleDelta().y() > 0)
                zoomIn();
            else if (wheel->angleDelta().y() < 0)
                zoomOut();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PdfPageView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Catches a fitted width that changed without a layout before the view was shown.
    if (!pages_.isEmpty() && fittedWidth() != laidOutWidth_)
        layOut(true);
    drawPagesInView();
}

void PdfPageView::layOut(bool fresh) {
    const int width = pageWidth();
    // Both shares are read before any label or host_ changes size, because that alters the bars'
    // ranges and the old position would be lost.
    const double acrossShare = middleShare(scroll_->horizontalScrollBar());
    const double downShare = middleShare(scroll_->verticalScrollBar());
    const int count = document_ ? document_->pageCount() : 0;
    // The light path assumes one label per page, so a differing count forces a rebuild.
    fresh = fresh || pages_.size() != count;
    if (fresh) {
        for (const Page& p : pages_)
            delete p.label;
        pages_.clear();
        for (int i = 0; i < count; ++i) {
            // The height follows from the proportions: 595 by 842 points at width 800 gives 1132.
            // A page without width gets height 0 and no image.
            const QSizeF points = sheet_ ? *sheet_ : document_->pageSize(i);
            const int height =
                points.width() > 0 ? int(std::lround(points.height() * width / points.width())) : 0;
            auto* label = new QLabel(host_);
            label->setObjectName(QStringLiteral("pdf-page"));
            label->resize(width, height);
            label->setAlignment(Qt::AlignCenter);
            label->setStyleSheet(QStringLiteral("background: white; border: 1px solid #D5D9E0;"));
            if (options_.pageLabel)
                label->setAccessibleName(options_.pageLabel(i + 1));
            label->show();
            pages_.append(Page{label, false});
        }
    }
    laidOutWidth_ = fittedWidth();
    // The pages centred in the view, one under the other.
    const QSize view = scroll_->viewport()->size();
    // The wider of the view and the page with its margins. A page of 800 in a view of 900 sits at
    // x = 50; one wider than the view makes host_ wider and brings horizontal scrolling.
    const int across = std::max(view.width(), width + 2 * kSide);
    int y = kSide;
    for (const Page& p : pages_) {
        p.label->move((across - p.label->width()) / 2, y);
        y += p.label->height() + kGap;
    }
    // The loop leaves a gap after the last page, which is swapped here for the bottom margin.
    host_->resize(across, std::max(view.height(), y - kGap + kSide));
    if (fresh) {
        // Only after host_ has its new size do the bars have the ranges these shares refer to.
        toMiddleShare(scroll_->horizontalScrollBar(), acrossShare);
        toMiddleShare(scroll_->verticalScrollBar(), downShare);
    }
    updateControls();
    drawPagesInView();
    // Emitted last, so listeners find labels, controls and visible images in place.
    if (fresh)
        emit pagesLaidOut(pageCount());
}

void PdfPageView::drawPagesInView() {
    if (!document_ || pages_.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    // What the view shows, and one view's height beyond it either way.
    const QSize view = scroll_->viewport()->size();
    // host_ has a negative position once scrolled. At y = -500 in a view 300 high, the band starts
    // at 200 and is 900 high, covering 200 to 1100.
    const QRect near(-host_->x(), -host_->y() - view.height(), std::max(1, view.width()),
                     3 * std::max(1, view.height()));
    for (int i = 0; i < pages_.size(); ++i) {
        Page& shown = pages_[i];
        if (shown.drawn || !shown.label->geometry().intersects(near))
            continue;
        // Set before rendering, so a page that fails is not tried again at every scroll step; the
        // next full layout resets it.
        shown.drawn = true;
        const QSize pixels(int(std::lround(shown.label->width() * ratio)),
                           int(std::lround(shown.label->height() * ratio)));
        QImage image = drawnPage(*document_, i, pixels, sheet_);
        if (!image.isNull()) {
            // Maps device pixels back to the label's size: at ratio 1.5 a label 800 wide holds
            // 1200 pixels, shown across 800.
            image.setDevicePixelRatio(ratio);
            shown.label->setPixmap(QPixmap::fromImage(image));
        }
    }
}

void PdfPageView::updateControls() {
    // The small tolerance absorbs rounding from repeated multiplying and dividing, so a button is
    // disabled even if the zoom ends a hair off its limit.
    zoomOut_->setEnabled(zoom_ > kMinZoom + 1e-9);
    zoomIn_->setEnabled(zoom_ < kMaxZoom - 1e-9);
    fit_->setEnabled(zoom_ > kMinZoom + 1e-9);
    zoomText_->setText(QString::number(int(std::lround(zoom_ * 100))) + u'%');
    controls_->setVisible(!pages_.isEmpty());
}

} // namespace tessaly::widgets

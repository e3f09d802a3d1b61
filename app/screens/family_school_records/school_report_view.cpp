/*
 * Shows the original report, a PDF as a scrolling column of pages and any other type as a picture.
 * The constructor picks the branch by content type and falls back to the caller's notice when
 * nothing could be opened. The pages share one document and draw themselves when painted. Resize
 * and wheel events reach eventFilter(), which fits or scales the picture and passes Ctrl with the
 * wheel on to zoomPdf() for the pages.
 */
#include "app/screens/family_school_records/school_report_view.h"

#include "app/core/pdf/pdf_document.h"
#include "app/screens/family_school_records/school_widgets.h"

#include <QBuffer>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace tessaly::family {

SchoolPdfPage::SchoolPdfPage(std::shared_ptr<widgets::PdfDocument> document, int page,
                             QWidget* parent)
    : QWidget(parent), document_(std::move(document)), page_(page),
      size_(document_->pageSize(page)) {
    setObjectName(QStringLiteral("school-report-page-%1").arg(page));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes the surrounding layout ask heightForWidth(), so a page keeps its proportions when the
    // column changes width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// A page of 500 by 700 shown 600 wide becomes 840 high. Without a usable page width the result is
// a square, which avoids dividing by zero.
int SchoolPdfPage::heightForWidth(int width) const {
    if (size_.width() <= 0)
        return width;
    return int(std::ceil(width * size_.height() / size_.width()));
}

QSize SchoolPdfPage::sizeHint() const {
    return {600, heightForWidth(600)};
}

QImage SchoolPdfPage::render(double dpi) const {
    return document_->render(page_, dpi);
}

// Renders on demand and keeps the image until the width in device pixels changes. If rendering
// fails, the page stays white and the next paint tries again.
void SchoolPdfPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (size_.width() <= 0)
        return;
    const double ratio = devicePixelRatioF();
    const int wanted = int(std::round(width() * ratio));
    if (image_.isNull() || image_.width() != wanted) {
        // Page sizes are in points, 72 to the inch. A page 612 points wide is 8.5 inches, so 850
        // logical pixels at a ratio of 2 need 1700 device pixels, or 200 dpi.
        const double dpi = width() * ratio / (size_.width() / 72.0);
        image_ = render(dpi);
    }
    if (!image_.isNull())
        p.drawImage(QRectF(rect()), image_);
}

SchoolReportView::SchoolReportView(std::shared_ptr<const SchoolFile> file,
                                   const QString& unreadable, QWidget* parent)
    : QWidget(parent), file_(std::move(file)) {
    setObjectName(QStringLiteral("school-report-view"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (isPdf()) {
        document_ = widgets::openPdf(file_->bytes());
        if (document_ && document_->pageCount() > 0) {
            scroll_ = new QScrollArea(this);
            scroll_->setObjectName(QStringLiteral("school-report-pages"));
            scroll_->setWidgetResizable(true);
            scroll_->setFrameShape(QFrame::NoFrame);
            pageColumn_ = new QWidget;
            auto* pages = new QVBoxLayout(pageColumn_);
            pages->setContentsMargins(8, 8, 8, 8);
            pages->setSpacing(12);
            for (int i = 0; i < document_->pageCount(); ++i) {
                auto* page = new SchoolPdfPage(document_, i, pageColumn_);
                pages_.append(page);
                pages->addWidget(page);
            }
            pages->addStretch(1);
            scroll_->setWidget(pageColumn_);
            scroll_->viewport()->installEventFilter(this);
            column->addWidget(scroll_);
            return;
        }
    } else {
        QBuffer buffer;
        buffer.setData(file_->bytes());
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // Applies the orientation stored in the image, so a photo taken with a turned camera
        // appears upright.
        reader.setAutoTransform(true);
        image_ = reader.read();
        if (!image_.isNull()) {
            auto* scene = new QGraphicsScene(this);
            scene->addItem(new QGraphicsPixmapItem(QPixmap::fromImage(image_)));
            photo_ = new QGraphicsView(scene, this);
            photo_->setObjectName(QStringLiteral("school-report-photo"));
            photo_->setDragMode(QGraphicsView::ScrollHandDrag);
            photo_->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
            photo_->setRenderHint(QPainter::SmoothPixmapTransform);
            photo_->setFrameShape(QFrame::NoFrame);
            photo_->setBackgroundBrush(QColor(0x10, 0x14, 0x25));
            // The wheel is handled at the viewport, while the filter on the view itself also sees
            // that widget being shown and resized.
            photo_->viewport()->installEventFilter(this);
            photo_->installEventFilter(this);
            column->addWidget(photo_);
            return;
        }
    }
    // Reached when the PDF did not open or has no pages, or when the image could not be decoded;
    // the branches that succeed return earlier.
    unreadable_ = true;
    auto* notice = school_ui::label(unreadable, school_ui::Text::warning,
                                    QStringLiteral("school-report-unreadable"), this);
    notice->setAlignment(Qt::AlignCenter);
    column->addWidget(notice);
}

SchoolReportView::~SchoolReportView() = default;

bool SchoolReportView::isPdf() const {
    return file_->contentType() == u"application/pdf";
}

// Zero for a picture and for an unreadable report, since only the PDF branch fills pages_.
int SchoolReportView::pageCount() const {
    return int(pages_.size());
}

// Gives null for an index outside the list.
SchoolPdfPage* SchoolReportView::page(int index) const {
    return pages_.value(index);
}

// Needs scroll_, so it applies to an opened PDF only. At zoom 1 the scroll area fits the column to
// its viewport. Above that the fitting must be off, or it would undo the size set here: a viewport
// of 800 at zoom 4 gives a column 3200 wide. The exact comparison works because clamp() returns
// exactly 1.0 at the lower limit.
void SchoolReportView::zoomPdf(double factor) {
    zoom_ = std::clamp(zoom_ * factor, 1.0, 4.0);
    const int width = int(scroll_->viewport()->width() * zoom_);
    scroll_->setWidgetResizable(zoom_ == 1.0);
    if (zoom_ > 1.0)
        pageColumn_->resize(width, pageColumn_->layout()->totalHeightForWidth(width));
}

bool SchoolReportView::eventFilter(QObject* watched, QEvent* event) {
    // While fitted_ holds, the whole picture is fitted again whenever the space changes.
    if (photo_ && event->type() == QEvent::Resize && fitted_)
        photo_->fitInView(photo_->scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    if (photo_ && event->type() == QEvent::Show && fitted_)
        photo_->fitInView(photo_->scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The two factors are inverses, so one step in and one step out cancel each other.
        const double factor = wheel->angleDelta().y() > 0 ? 1.2 : 1 / 1.2;
        if (photo_ && watched == photo_->viewport()) {
            // Once the user has zoomed, later resizes leave the chosen scale alone.
            fitted_ = false;
            photo_->scale(factor, factor);
            return true;
        }
        // Without Ctrl the event passes through, and the wheel scrolls the pages as usual.
        if (scroll_ && (wheel->modifiers() & Qt::ControlModifier)) {
            zoomPdf(factor);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tessaly::family

#include "app/widgets/parent_document_preview.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/pdf/pdf_document.h"
#include "app/core/user_errors.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/ui/snack_bar.h"
#include "app/widgets/pdf_printing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace tessaly::widgets {

namespace {

QImage renderPage(const PdfDocument& document, int page, int width) {
    const QSizeF points = document.pageSize(page);
    if (points.width() <= 0)
        return {};
    return document.render(page, 72.0 * width / points.width());
}

} // namespace

QList<QImage> renderPdfPages(const QByteArray& bytes, int width) {
    QList<QImage> pages;
    const auto document = openPdf(bytes);
    if (!document)
        return pages;
    for (int i = 0; i < document->pageCount(); ++i) {
        const QImage image = renderPage(*document, i, width);
        if (image.isNull())
            return {};
        pages.append(image);
    }
    return pages;
}

ParentDocumentPreview::ParentDocumentPreview(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)) {
    setObjectName(QStringLiteral("parent-document-preview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("document-title-bar"));
    auto* barRow = new QHBoxLayout(bar);
    auto* title = new QLabel(bar);
    title->setObjectName(QStringLiteral("document-title"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    title->setText(QFontMetrics(f).elidedText(in_.title, Qt::ElideRight, 600));
    title->setToolTip(in_.title);
    barRow->addWidget(title, 1);
    column->addWidget(bar);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(12, 6, 12, 6);
    save_ = new QPushButton(QStringLiteral("Save PDF"), this);
    save_->setObjectName(QStringLiteral("document-save"));
    print_ = new QPushButton(QStringLiteral("Print"), this);
    print_->setObjectName(QStringLiteral("document-print"));
    share_ = new QPushButton(QStringLiteral("Share"), this);
    share_->setObjectName(QStringLiteral("document-share"));
    actions->addWidget(save_);
    actions->addWidget(print_);
    actions->addWidget(share_);
    actions->addStretch();
    column->addLayout(actions);
    connect(save_, &QPushButton::clicked, this, [this] {
        if (!busy_)
            save().start();
    });
    connect(print_, &QPushButton::clicked, this, [this] { print(); });
    connect(share_, &QPushButton::clicked, this, [this] {
        if (!busy_)
            shareDocument().start();
    });

    banner_ = new QWidget(this);
    banner_->setObjectName(QStringLiteral("document-read-banner"));
    banner_->setAttribute(Qt::WA_StyledBackground);
    banner_->setStyleSheet(QStringLiteral("#document-read-banner { background: #FFF4E5; }"));
    auto* bannerRow = new QHBoxLayout(banner_);
    auto* bannerText = new QLabel(
        QStringLiteral("Your %1 is open, but its read status couldn’t be saved. NEW will stay "
                       "until it syncs.")
            .arg(in_.kind),
        banner_);
    bannerText->setWordWrap(true);
    bannerText->setObjectName(QStringLiteral("document-read-banner-text"));
    retry_ = new QPushButton(QStringLiteral("Retry"), banner_);
    bannerRow->addWidget(bannerText, 1);
    bannerRow->addWidget(retry_);
    banner_->hide();
    connect(retry_, &QPushButton::clicked, this, [this] { markViewed().start(); });
    column->addWidget(banner_);

    savedBar_ = new QWidget(this);
    savedBar_->setObjectName(QStringLiteral("document-saved"));
    auto* savedRow = new QHBoxLayout(savedBar_);
    savedText_ = new QLabel(savedBar_);
    open_ = new QPushButton(QStringLiteral("Open"), savedBar_);
    auto* dismiss = new QPushButton(QStringLiteral("✕"), savedBar_);
    dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    savedRow->addWidget(savedText_, 1);
    savedRow->addWidget(open_);
    savedRow->addWidget(dismiss);
    savedBar_->hide();
    connect(dismiss, &QPushButton::clicked, savedBar_, &QWidget::hide);
    connect(open_, &QPushButton::clicked, this, [this] {
        savedBar_->hide();
        const auto openSaved = [](QPointer<ParentDocumentPreview> self,
                                  std::shared_ptr<report_cards::ReportCardFileService> files,
                                  QString path) -> QCoro::Task<void> {
            try {
                auto opening = files->openFile(path);
                co_await std::move(opening);
            } catch (...) {
                if (self)
                    self->notices_->showNotice(QStringLiteral("We couldn’t open the saved file."),
                                               4000);
            }
        };
        async::detach(QStringLiteral("document.open"),
                      openSaved(this, in_.fileService, savedPath_));
    });
    column->addWidget(savedBar_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("document-pages"));
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignHCenter);
    pagesHost_ = new QWidget;
    pagesLayout_ = new QVBoxLayout(pagesHost_);
    pagesLayout_->setSpacing(16);
    pagesLayout_->setAlignment(Qt::AlignHCenter);
    scroll_->setWidget(pagesHost_);
    column->addWidget(scroll_, 1);
    error_ = new QLabel(
        QStringLiteral("This %1 couldn’t be displayed. Please go back and try opening it again.")
            .arg(in_.kind),
        this);
    error_->setObjectName(QStringLiteral("document-error"));
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    error_->hide();
    column->addWidget(error_, 1);
    notices_ = new ui::SnackBarHost(this);

    bytes_ = in_.file.bytes; // a private copy for the preview and printing
    document_ = openPdf(bytes_);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { drawPagesInView(); });
    render();
}

ParentDocumentPreview::~ParentDocumentPreview() = default;

bool ParentDocumentPreview::bannerShown() const {
    return !banner_->isHidden();
}

QString ParentDocumentPreview::errorText() const {
    return error_->isHidden() ? QString() : error_->text();
}

QString ParentDocumentPreview::notice() const {
    return notices_->currentText();
}

QString ParentDocumentPreview::persistentNotice() const {
    return savedBar_->isHidden() ? QString() : savedText_->text();
}

int ParentDocumentPreview::drawnPages() const {
    return int(std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.drawn; }));
}

QStringList ParentDocumentPreview::pageLabels() const {
    QStringList labels;
    for (int i = 0; i < pagesLayout_->count(); ++i)
        if (QWidget* w = pagesLayout_->itemAt(i)->widget())
            labels << w->accessibleName();
    return labels;
}

void ParentDocumentPreview::setZoom(double zoom) {
    zoom = std::clamp(zoom, 1.0, 4.0);
    if (qFuzzyCompare(zoom, zoom_))
        return;
    zoom_ = zoom;
    render();
}

void ParentDocumentPreview::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        setZoom(zoom_ * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

void ParentDocumentPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = std::min(kMaxPageWidth, std::max(200, scroll_->viewport()->width() - 32));
    if (width != renderedWidth_ && !pages_.isEmpty())
        render();
    else
        drawPagesInView();
}

void ParentDocumentPreview::render() {
    const int base = std::min(kMaxPageWidth, std::max(200, scroll_->viewport()->width() - 32));
    renderedWidth_ = base;
    while (QLayoutItem* item = pagesLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    pages_.clear();
    if (!document_) {
        scroll_->hide();
        error_->show();
        return;
    }
    error_->hide();
    scroll_->show();
    // Every page gets its place at once; only those near the view are drawn (drawPagesInView).
    const int width = int(base * zoom_);
    for (int i = 0; i < document_->pageCount(); ++i) {
        const QSizeF points = document_->pageSize(i);
        const int height =
            points.width() > 0 ? int(std::lround(points.height() * width / points.width())) : 0;
        auto* label = new QLabel(pagesHost_);
        label->setFixedSize(width, height);
        label->setAccessibleName(QStringLiteral("%1 page %2").arg(in_.kind).arg(i + 1));
        label->setAlignment(Qt::AlignCenter);
        pagesLayout_->addWidget(label, 0, Qt::AlignHCenter);
        pages_.append(Page{label, false});
    }
    drawPagesInView();
    deliver();
}

void ParentDocumentPreview::drawPagesInView() {
    if (!document_ || pages_.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    // What the view shows, and one view's height beyond it either way.
    const int view = std::max(1, scroll_->viewport()->height());
    const int top = scroll_->verticalScrollBar()->value() - view;
    const int bottom = scroll_->verticalScrollBar()->value() + 2 * view;
    const QMargins margins = pagesLayout_->contentsMargins();
    int y = margins.top();
    for (int i = 0; i < pages_.size(); ++i) {
        Page& shown = pages_[i];
        const int height = shown.label->height();
        if (!shown.drawn && y + height >= top && y <= bottom) {
            shown.drawn = true;
            QImage image = renderPage(*document_, i, int(shown.label->width() * ratio));
            if (!image.isNull()) {
                image.setDevicePixelRatio(ratio);
                shown.label->setPixmap(QPixmap::fromImage(image));
            }
        }
        y += height + pagesLayout_->spacing();
        if (y > bottom)
            break;
    }
}

void ParentDocumentPreview::deliver() {
    emit pagesDelivered(pageCount());
    if (pages_.isEmpty() || viewRequested_)
        return;
    viewRequested_ = true;
    // Right after the frame that shows the first page.
    QPointer<ParentDocumentPreview> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->markViewed().start();
    });
}

async::OwnedTask ParentDocumentPreview::markViewed() {
    bool ok = true;
    try {
        if (!in_.onViewed)
            throw std::runtime_error("no way to mark the document read");
        auto viewed = in_.onViewed();
        co_await std::move(viewed);
    } catch (...) {
        ok = false;
    }
    markFailed_ = !ok;
    banner_->setVisible(markFailed_);
    emit markFinished(ok);
}

void ParentDocumentPreview::setBusy(bool busy) {
    busy_ = busy;
    save_->setText(busy ? QStringLiteral("Saving…") : QStringLiteral("Save PDF"));
    save_->setEnabled(!busy);
    share_->setEnabled(!busy);
}

void ParentDocumentPreview::showSaved(const QString& path) {
    savedPath_ = path;
    savedText_->setText((in_.kind == QLatin1String("invoice") ? QStringLiteral("Invoice")
                                                              : QStringLiteral("Report")) +
                        QStringLiteral(" saved to your device."));
    savedBar_->show();
}

async::OwnedTask ParentDocumentPreview::save() {
    setBusy(true);
    std::optional<report_cards::SavedReportCardFile> saved;
    try {
        auto write = in_.fileService->saveDownloadedFile(in_.file);
        saved = co_await std::move(write);
    } catch (...) {
        debugLog(QStringLiteral("[documents] save failed: ") +
                 logErrorText(std::current_exception()));
    }
    if (saved)
        showSaved(saved->path);
    else
        notices_->showNotice(
            QStringLiteral("We couldn’t save the %1. Please try again.").arg(in_.kind), 4000);
    setBusy(false);
    emit saveFinished();
}

async::OwnedTask ParentDocumentPreview::shareDocument() {
    setBusy(true);
    bool ok = true;
    try {
        auto write = in_.fileService->saveDownloadedFile(in_.file);
        const report_cards::SavedReportCardFile saved = co_await std::move(write);
        auto sharing = in_.fileService->shareFile(saved.path, in_.title);
        co_await std::move(sharing);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        notices_->showNotice(
            QStringLiteral("Sharing is unavailable. You can save the PDF instead."), 4000);
    setBusy(false);
    emit shareFinished();
}

bool ParentDocumentPreview::printTo(QPrinter& printer) {
    return printPdfPages(printer, bytes_);
}

void ParentDocumentPreview::print() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!printTo(printer))
        notices_->showNotice(
            QStringLiteral("Printing is unavailable. You can save the PDF instead."), 4000);
}

} // namespace tessaly::widgets

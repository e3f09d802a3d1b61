/*
 * Builds a document screen around a PdfPageView and runs its save, share, print and mark-as-read
 * actions. The page view's pagesLaidOut signal leads to deliver, which on the first layout with
 * pages schedules markViewed; a failure there shows a banner whose Retry runs it again. Saving and
 * sharing are coroutines that write the file through the same service and exclude each other
 * through busy_. Failures in these actions end as a notice or the banner and do not leave the
 * coroutine as exceptions.
 */
#include "app/widgets/parent_document_preview.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/pdf/pdf_document.h"
#include "app/core/user_errors.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "app/widgets/pdf_page_view.h"
#include "app/widgets/pdf_printing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::widgets {

namespace {

// PDF sizes are in points, 72 to the inch, so the resolution follows from the wanted width: a page
// 595 points wide drawn 1190 pixels wide needs 72 * 1190 / 595 = 144 dpi. A page without width
// gives a null image instead of a division by zero.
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
        // One page that fails to render voids the whole result, so a caller never gets a list with
        // a page missing from the middle.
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
    // The title is cut at a fixed 600 pixels whatever the window's width; the tooltip keeps it
    // whole.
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
    // Save and Share both test busy_, so neither starts while the other is writing.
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
    // Retry calls markViewed directly, past the viewRequested_ check in deliver that allows only
    // one automatic attempt.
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
        // The coroutine captures nothing and takes all it needs as parameters. Parameters are
        // copied into the coroutine's frame, while captures would live in this local lambda and be
        // gone once the click handler returns. The preview may be deleted while the file opens,
        // hence the QPointer tested before the notice.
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
        // The path is copied at the click, so a later save that changes savedPath_ does not affect
        // an opening already under way.
        async::detach(QStringLiteral("document.open"),
                      openSaved(this, in_.fileService, savedPath_));
    });
    column->addWidget(savedBar_);

    PdfPageView::Options view;
    view.maxPageWidth = kMaxPageWidth;
    view.pageLabel = [kind = in_.kind](int n) {
        return QStringLiteral("%1 page %2").arg(kind).arg(n);
    };
    pages_ = new PdfPageView(std::move(view), this);
    pages_->scrollArea()->setObjectName(QStringLiteral("document-pages"));
    column->addWidget(pages_, 1);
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

    // The system back action: Escape, while the page is shown, leaves it as its Back does.
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    back->setContext(Qt::WindowShortcut);
    connect(back, &QShortcut::activated, this, [this] {
        // The shortcut works for the whole window, so it could fire while another page covers this
        // one. It pops only when the current page is this widget or contains it; otherwise Escape
        // does nothing here.
        app::Navigator* nav = app::Navigator::of(this);
        QWidget* top = nav ? nav->currentPage() : nullptr;
        if (top && (top == this || top->isAncestorOf(this)))
            nav->pop();
    });

    bytes_ = in_.file.bytes; // a private copy for the preview and printing
    // Connected before setDocument below, which lays the pages out and emits pagesLaidOut during
    // the call; connected later, the first layout would be missed.
    connect(pages_, &PdfPageView::pagesLaidOut, this, [this] { deliver(); });
    std::unique_ptr<PdfDocument> document = openPdf(bytes_);
    // Tested before the move further down leaves the pointer null.
    const bool readable = document != nullptr;
    pages_->setVisible(readable);
    error_->setVisible(!readable);
    // An unreadable file passes null here, which gives zero pages, so deliver never marks it as
    // read.
    pages_->setDocument(std::move(document));
}

ParentDocumentPreview::~ParentDocumentPreview() = default;

// isHidden tells whether the banner itself was hidden, so the answer does not depend on the
// preview being on screen. The other state getters test it for the same reason.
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

int ParentDocumentPreview::pageCount() const {
    return pages_->pageCount();
}

int ParentDocumentPreview::drawnPages() const {
    return pages_->drawnPages();
}

double ParentDocumentPreview::zoom() const {
    return pages_->zoom();
}

void ParentDocumentPreview::setZoom(double zoom) {
    pages_->setZoom(zoom);
}

QStringList ParentDocumentPreview::pageLabels() const {
    return pages_->pageLabels();
}

// Runs after each full layout, so also after a zoom or a change of width. The signal goes out
// every time, the marking only once.
void ParentDocumentPreview::deliver() {
    emit pagesDelivered(pageCount());
    if (pageCount() == 0 || viewRequested_)
        return;
    // Set before the timer is queued, so another layout in the same turn cannot queue a second
    // request.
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
        // Thrown inside the try so that a missing callback takes the same path as a failed one:
        // banner shown and markFinished(false).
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

// Print stays enabled, since it works from bytes_ and writes nothing through the file service.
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

// An exception leaves saved empty, and that alone chooses between the saved bar and the notice.
// The cause goes to the log, while the user sees a general message.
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
    // Cleared before the signal, so a listener finds busy() false and can start the next action.
    setBusy(false);
    emit saveFinished();
}

async::OwnedTask ParentDocumentPreview::shareDocument() {
    setBusy(true);
    bool ok = true;
    try {
        // shareFile takes a path, so the document is written first. A failed write and a failed
        // share end in the same notice, and a success does not show the saved bar.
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

// Prints from the raw bytes, because the opened document was handed over to the page view.
bool ParentDocumentPreview::printTo(QPrinter& printer) {
    return printPdfPages(printer, bytes_);
}

void ParentDocumentPreview::print() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // Cancelling the dialog is no failure and shows no notice.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!printTo(printer))
        notices_->showNotice(
            QStringLiteral("Printing is unavailable. You can save the PDF instead."), 4000);
}

} // namespace tessaly::widgets

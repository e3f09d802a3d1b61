/*
 * Shows the pages of a PDF held in memory as pictures in a scrolling column, and prints, shares or
 * saves the same bytes. Printing and sharing run as coroutines that hold one busy state while they
 * work, turn failures into short notices and end with a signal. After a save, a bar offers to open
 * the file from the remembered path. The pictures are drawn for one width and drawn again when the
 * view's width changes enough.
 */
#include "app/screens/centre_schedule/fridge_roster_preview.h"

#include "app/core/log.h"
#include "app/core/pdf/pdf_document.h"
#include "app/core/user_errors.h"
#include "app/features/centre_schedule/fridge_roster_copy.h"
#include "app/features/documents/pdf_pages.h"
#include "app/features/report_cards/report_card_file_service.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/widgets/pdf_printing.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

namespace tessaly::centre_schedule {

namespace {

constexpr int kMaxPageWidth = 900;
constexpr int kRosterNoticeMs = 4000;

} // namespace

FridgeRosterPreview::FridgeRosterPreview(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)) {
    setObjectName(QStringLiteral("fridge-roster-preview"));
    ui::opensInLanguage(this, in_.languageCode);
    afrikaans_ = in_.languageCode == QLatin1String("af");
    // The system's print dialog is only the default; a print function given in the inputs is kept.
    if (!in_.print)
        in_.print = [](QByteArray pdf, QString jobName, QPointer<QWidget> over) {
            return widgets::printPdfWithDialog(std::move(pdf), std::move(jobName), std::move(over));
        };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("fridge-roster-bar"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 12, 8);
    back_ = new QPushButton(bar);
    back_->setObjectName(QStringLiteral("fridge-roster-back"));
    title_ = new QLabel(bar);
    title_->setObjectName(QStringLiteral("fridge-roster-title"));
    title_->setTextFormat(Qt::PlainText);
    QFont f = title_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title_->setFont(f);
    print_ = new QPushButton(bar);
    print_->setObjectName(QStringLiteral("fridge-roster-print"));
    share_ = new QPushButton(bar);
    share_->setObjectName(QStringLiteral("fridge-roster-share"));
    barRow->addWidget(back_);
    barRow->addWidget(title_, 1);
    barRow->addWidget(print_);
    barRow->addWidget(share_);
    column->addWidget(bar);

    savedBar_ = new QWidget(this);
    savedBar_->setObjectName(QStringLiteral("fridge-roster-saved"));
    auto* savedRow = new QHBoxLayout(savedBar_);
    savedRow->setContentsMargins(12, 4, 12, 4);
    savedText_ = new QLabel(savedBar_);
    savedText_->setObjectName(QStringLiteral("fridge-roster-saved-text"));
    savedText_->setTextFormat(Qt::PlainText);
    savedText_->setWordWrap(true);
    open_ = new QPushButton(savedBar_);
    open_->setObjectName(QStringLiteral("fridge-roster-open"));
    dismiss_ = new QPushButton(QStringLiteral("✕"), savedBar_);
    dismiss_->setObjectName(QStringLiteral("fridge-roster-dismiss"));
    savedRow->addWidget(savedText_, 1);
    savedRow->addWidget(open_);
    savedRow->addWidget(dismiss_);
    savedBar_->hide();
    column->addWidget(savedBar_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("fridge-roster-pages"));
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignHCenter);
    pagesHost_ = new QWidget;
    pagesLayout_ = new QVBoxLayout(pagesHost_);
    pagesLayout_->setSpacing(16);
    pagesLayout_->setAlignment(Qt::AlignHCenter);
    scroll_->setWidget(pagesHost_);
    column->addWidget(scroll_, 1);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("fridge-roster-error"));
    error_->setTextFormat(Qt::PlainText);
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    error_->hide();
    column->addWidget(error_, 1);
    notices_ = new ui::SnackBarHost(this);

    connect(back_, &QPushButton::clicked, this, [this] {
        if (app::Navigator* nav = app::Navigator::of(this))
            nav->pop();
    });
    connect(print_, &QPushButton::clicked, this, [this] {
        // Printing and sharing use one flag, so neither starts while the other runs. The flag is
        // tested as well as the buttons being disabled.
        if (!busy_)
            ui::runOn(this, print());
    });
    connect(share_, &QPushButton::clicked, this, [this] {
        if (!busy_)
            ui::runOn(this, share());
    });
    connect(open_, &QPushButton::clicked, this, [this] { ui::runOn(this, openSaved()); });
    connect(dismiss_, &QPushButton::clicked, savedBar_, &QWidget::hide);

    // Watches the viewport and not this widget, because the viewport's width is what the pages are
    // fitted to.
    scroll_->viewport()->installEventFilter(this);
    document_ = widgets::openPdf(in_.bytes);
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) { applyTexts(copy.isAfrikaans()); });
    render();
}

FridgeRosterPreview::~FridgeRosterPreview() = default;

// The texts hold characters such as the curly apostrophe and the ellipsis, so they are read as
// UTF-8; read as Latin-1 they would become different keys.
QString FridgeRosterPreview::text(const char* english) const {
    return fridgeRosterText(QString::fromUtf8(english), afrikaans_);
}

// Runs again on a language change, so it also covers texts that depend on the moment: the share
// button's label, the saved path and the names of pages already drawn.
void FridgeRosterPreview::applyTexts(bool afrikaans) {
    afrikaans_ = afrikaans;
    back_->setText(text("Back"));
    title_->setText(text("Your fridge roster"));
    print_->setText(text("Print"));
    share_->setText(shareLabel());
    open_->setText(text("Open"));
    dismiss_->setAccessibleName(text("Dismiss"));
    error_->setText(text("Couldn’t preview the roster. Please go back and try again."));
    if (!savedPath_.isEmpty())
        savedText_->setText(
            text("Fridge roster saved to %1").arg(QDir::toNativeSeparators(savedPath_)));
    for (int i = 0; i < pagesLayout_->count(); ++i)
        if (QWidget* w = pagesLayout_->itemAt(i)->widget())
            w->setAccessibleName(text("Fridge roster page %1").arg(i + 1));
}

int FridgeRosterPreview::pageCount() const {
    return document_ ? document_->pageCount() : 0;
}

QString FridgeRosterPreview::errorText() const {
    // Tests whether the label was hidden explicitly, so the answer is also right before the window
    // itself is on screen.
    return error_->isHidden() ? QString() : error_->text();
}

QString FridgeRosterPreview::notice() const {
    return notices_->currentText();
}

QString FridgeRosterPreview::savedText() const {
    return savedBar_->isHidden() ? QString() : savedText_->text();
}

bool FridgeRosterPreview::eventFilter(QObject* watched, QEvent* event) {
    // The pages follow the view's width, which settles after the page's own.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        // A viewport 500 wide gives pages of 468, one 1000 wide stops at 900, and one 150 wide
        // still gives 200. render() repeats this sum, and the two must agree or the comparison
        // below loses its meaning.
        const int width = std::min(kMaxPageWidth, std::max(200, scroll_->viewport()->width() - 32));
        // Small changes keep the pictures: drawn at 468, a viewport growing from 500 to 510 asks
        // for 478, and a difference of 10 is ignored.
        if (document_ && std::abs(width - renderedWidth_) > 24)
            QTimer::singleShot(0, this, [this] { render(); });
    }
    return QWidget::eventFilter(watched, event);
}

// Draws all pages anew at the current width, or shows the error text when there is no document or
// it has no pages.
void FridgeRosterPreview::render() {
    // takeAt() hands over the layout item but deleting the item does not delete its widget, so
    // both are deleted.
    while (QLayoutItem* item = pagesLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool readable = document_ && document_->pageCount() > 0;
    print_->setEnabled(readable && !busy_);
    share_->setEnabled(readable && !busy_);
    if (!readable) {
        scroll_->hide();
        error_->show();
        return;
    }
    error_->hide();
    scroll_->show();
    const int width = std::min(kMaxPageWidth, std::max(200, scroll_->viewport()->width() - 32));
    // Remembered for the comparison in eventFilter().
    renderedWidth_ = width;
    const qreal ratio = devicePixelRatioF();
    for (int i = 0; i < document_->pageCount(); ++i) {
        const QSizeF points = document_->pageSize(i);
        // A page without width would make the divisions below meaningless.
        if (points.width() <= 0)
            continue;
        // Keeps the page's proportions: 595 x 842 points at a width of 468 gives a height of 662.
        const int height = int(std::lround(points.height() * width / points.width()));
        auto* label = new QLabel(pagesHost_);
        label->setFixedSize(width, height);
        label->setAccessibleName(text("Fridge roster page %1").arg(i + 1));
        // Points are 1/72 inch, so this is the resolution that fills the label in device pixels. A
        // page 595 points wide, shown 900 wide at a ratio of 2, needs 1800 pixels, about 218 per
        // inch.
        QImage image = document_->render(i, 72.0 * width * ratio / points.width());
        // If a page cannot be drawn, its label stays blank at full size, so the pages after it
        // keep their places.
        if (!image.isNull()) {
            image.setDevicePixelRatio(ratio);
            label->setPixmap(QPixmap::fromImage(image));
        }
        pagesLayout_->addWidget(label, 0, Qt::AlignHCenter);
        label->show(); // at once, also when the page is already on screen
    }
}

QString FridgeRosterPreview::shareLabel() const {
    if (saving_)
        return text("Saving…");
    return text(in_.canShare ? "Share" : "Save PDF");
}

// Saving counts only together with busy, so setBusy(false) clears both. Printing sets busy alone,
// which leaves the share button's label as it was.
void FridgeRosterPreview::setBusy(bool busy, bool saving) {
    busy_ = busy;
    saving_ = busy && saving;
    const bool readable = document_ && document_->pageCount() > 0;
    print_->setEnabled(readable && !busy);
    share_->setEnabled(readable && !busy);
    share_->setText(shareLabel());
}

// Either hands a temporary copy to the file service's sharing or has the service save the file for
// good, depending on canShare. Exceptions end in the log, and the user sees a general notice
// instead.
async::OwnedTask FridgeRosterPreview::share() {
    setBusy(true, true);
    const report_cards::ReportCardBinaryFile file{kFileName, in_.bytes};
    if (in_.canShare) {
        // Shared from a temporary copy: the application keeps no file of its own.
        bool ok = true;
        try {
            const QString folder =
                in_.shareFolder.isEmpty()
                    ? QStandardPaths::writableLocation(QStandardPaths::TempLocation)
                    : in_.shareFolder;
            const QString path = QDir(folder).filePath(kFileName);
            documents::savePdfFile(path, in_.bytes);
            auto sharing = in_.files->shareFile(path, text("Your fridge roster"));
            co_await std::move(sharing);
        } catch (...) {
            ok = false;
            debugLog(QStringLiteral("[fridge_roster] share failed: ") +
                     logErrorText(std::current_exception()));
        }
        if (!ok)
            notices_->showNotice(text("Couldn’t share your fridge roster. Please try again."),
                                 kRosterNoticeMs);
    } else {
        // Stays empty when the service is missing or throws, so this one value decides between the
        // saved bar and the notice.
        std::optional<report_cards::SavedReportCardFile> saved;
        try {
            // Thrown into the handler just below, so a missing service is logged and reported like
            // any failed save.
            if (!in_.files)
                throw TessalyException(QStringLiteral("no file service"));
            auto writing = in_.files->saveDownloadedFile(file);
            saved = co_await std::move(writing);
        } catch (...) {
            debugLog(QStringLiteral("[fridge_roster] save failed: ") +
                     logErrorText(std::current_exception()));
        }
        if (saved) {
            // Kept for opening the file later and for wording the bar again in another language.
            savedPath_ = saved->path;
            savedText_->setText(
                text("Fridge roster saved to %1").arg(QDir::toNativeSeparators(savedPath_)));
            savedBar_->show();
        } else {
            notices_->showNotice(text("Couldn’t save your fridge roster. Please try again."),
                                 kRosterNoticeMs);
        }
    }
    // Busy ends before the signal, so a listener finds the buttons enabled again.
    setBusy(false);
    emit shareFinished();
}

async::OwnedTask FridgeRosterPreview::print() {
    setBusy(true);
    widgets::PdfPrintAnswer answer = widgets::PdfPrintAnswer::Failed;
    try {
        // The guarded pointer lets the print function notice if this page is destroyed meanwhile.
        auto printing = in_.print(in_.bytes, kFileName, QPointer<QWidget>(this));
        answer = co_await std::move(printing);
    } catch (...) {
        answer = widgets::PdfPrintAnswer::Failed;
    }
    // Only a failure is announced; any other answer ends without a notice.
    if (answer == widgets::PdfPrintAnswer::Failed)
        notices_->showNotice(text("Couldn’t print your fridge roster. Please try again."),
                             kRosterNoticeMs);
    setBusy(false);
    emit printFinished();
}

// Success hides the bar. Failure leaves it in place under the notice, so the file can be tried
// again.
async::OwnedTask FridgeRosterPreview::openSaved() {
    bool ok = true;
    try {
        if (!in_.files || savedPath_.isEmpty())
            throw TessalyException(QStringLiteral("nothing saved"));
        auto opening = in_.files->openFile(savedPath_);
        co_await std::move(opening);
    } catch (...) {
        ok = false;
    }
    if (ok)
        savedBar_->hide();
    else
        notices_->showNotice(text("Couldn’t open the saved file."), kRosterNoticeMs);
    emit openFinished();
}

} // namespace tessaly::centre_schedule

/*
 * Builds the shared parts of the parent document pages: the page frame, its panels, labels and
 * busy bar, and the pushed preview of one document. A page keeps the struct that documentPageFrame
 * fills; showDocumentSpinner then switches its stacked body between spinner and column, and
 * resetDocumentColumn empties the column before new panels go in. The struct holds plain pointers
 * to widgets under the page, so it must not be used once the page is gone. showDocumentPreview is
 * a coroutine that stays suspended while its page is open.
 */
#include "app/screens/parent_documents/parent_document_widgets.h"

#include "app/features/report_cards/parent_document_copy.h"
#include "app/screens/family_missions/parent_surface.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/zovu_look.h"
#include "app/widgets/parent_document_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace tessaly::parent_documents {

namespace {

// Painted by hand: under the family look the style's own busy bar redraws a striped, blended
// groove on every frame, a tenth of the cost of a document page's first frame.
class DocumentBusyBar : public QProgressBar {
public:
    DocumentBusyBar(QWidget* parent, int height) : QProgressBar(parent) {
        setRange(0, 0); // busy, for assistive technology as well
        setTextVisible(false);
        setFixedHeight(height);
        // The track is translucent, so Qt has to paint what lies behind the bar before each frame.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        sweep_.setInterval(33);
        QObject::connect(&sweep_, &QTimer::timeout, this, [this] {
            // Runs from 0 to 44 and wraps; 45 ticks of 33 ms make a sweep of 1485 ms.
            phase_ = (phase_ + 1) % kSteps;
            update();
        });
    }

    // height() is already the fixed height here, so both hints follow the value given to the
    // constructor and only the widths are chosen.
    QSize sizeHint() const override { return {160, height()}; }
    QSize minimumSizeHint() const override { return {24, height()}; }

protected:
    // The base class is not called, so the style's own bar is never drawn under this one.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF track = rect();
        const qreal radius = track.height() / 2;
        p.setBrush(QColor(255, 255, 255, 31));
        p.drawRoundedRect(track, radius, radius);
        // A band a third as wide, sweeping in from the left and out at the right.
        const qreal band = track.width() / 3;
        // Floating-point throughout. On a track 160 wide the band is 53.3: step 0 puts it at
        // -53.3, just out of sight, step 15 at 17.8, and step 44 at 155.2, almost gone on the
        // right.
        const qreal left = -band + (track.width() + band) * phase_ / kSteps;
        p.setClipRect(track);
        p.setBrush(family::ZovuLook::theme().palette.color(QPalette::Highlight));
        p.drawRoundedRect(QRectF(left, 0, band, track.height()), radius, radius);
    }
    void showEvent(QShowEvent* event) override {
        QProgressBar::showEvent(event);
        // With motion turned off the timer never starts, and the bar is a still picture at its
        // current step.
        if (family::ZovuLook::motion(this) > 0)
            sweep_.start();
    }
    void hideEvent(QHideEvent* event) override {
        // A bar on the hidden side of the stack must not go on asking for repaints; showEvent
        // starts the sweep again from the step it had reached.
        sweep_.stop();
        QProgressBar::hideEvent(event);
    }

private:
    static constexpr int kSteps = 45; // one sweep in about a second and a half
    QTimer sweep_;
    // Starts at step 15, where the band is in full view, so a bar that never moves still shows
    // one.
    int phase_ = kSteps / 3;
};

} // namespace

QProgressBar* documentBusyBar(QWidget* parent, int height) {
    return new DocumentBusyBar(parent, height);
}

// The page must not have a layout yet, because this function installs one on it.
DocumentPageFrame documentPageFrame(QWidget* page, const QString& title,
                                    const QString& refreshTip) {
    DocumentPageFrame f;
    // The surface and its look come first and every part is made in its final parent: a part
    // moved under the look later is restyled, with all it holds, once more.
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto* surface = new family::ParentSurface(inner, page);
    outer->addWidget(surface);
    f.root = surface;

    auto* bar = new QHBoxLayout;
    column->addLayout(bar);
    f.back = new QToolButton(inner);
    f.back->setObjectName(QStringLiteral("document-back"));
    f.back->setText(QStringLiteral("\u2190"));
    f.back->setAutoRaise(true);
    f.title = documentText(title, 18, true, QStringLiteral("document-page-title"), inner);
    f.refresh = new QToolButton(inner);
    f.refresh->setObjectName(QStringLiteral("document-refresh"));
    f.refresh->setText(QStringLiteral("\u21bb"));
    f.refresh->setToolTip(refreshTip);
    // The button's text is a bare arrow glyph, so assistive technology needs the words.
    f.refresh->setAccessibleName(refreshTip);
    f.refresh->setAutoRaise(true);
    bar->addWidget(f.back);
    bar->addWidget(f.title, 1);
    bar->addWidget(f.refresh);

    f.body = new QStackedWidget(inner);
    column->addWidget(f.body, 1);
    auto* spinner = new QWidget(f.body);
    auto* spinLayout = new QVBoxLayout(spinner);
    QProgressBar* busy = documentBusyBar(spinner, 8);
    busy->setObjectName(QStringLiteral("document-page-spinner"));
    busy->setMaximumWidth(160);
    spinLayout->addStretch();
    spinLayout->addWidget(busy, 0, Qt::AlignCenter);
    spinLayout->addStretch();
    // Added first, so it is index 0, and the scroll area added further down is index 1;
    // showDocumentSpinner depends on that order.
    f.body->addWidget(spinner);

    // Neither the holder nor the scroll area paints, so the surface shows through.
    f.scroll = new QScrollArea(f.body);
    // The holder follows the viewport's width, which lets word-wrapped labels wrap to it.
    f.scroll->setWidgetResizable(true);
    f.scroll->setFrameShape(QFrame::NoFrame);
    f.scroll->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget(f.scroll->viewport());
    holder->setObjectName(QStringLiteral("document-holder"));
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(0, 0, 0, 16);
    f.column = new QWidget(holder);
    f.column->setObjectName(QStringLiteral("document-column"));
    f.column->setMaximumWidth(820);
    auto* columnLayout = new QVBoxLayout(f.column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(12);
    centring->addStretch();
    // The large stretch gives the column the whole width until it reaches its maximum, then the
    // two spacers share the rest: about 100 on each side of a 1020 wide viewport.
    centring->addWidget(f.column, 100);
    centring->addStretch();
    f.scroll->setWidget(holder);
    holder->setAutoFillBackground(false); // set by setWidget
    f.body->addWidget(f.scroll);

    f.notices = new ui::SnackBarHost(page);
    // The navigator is looked up at the click, as the page need not be inside one while it is
    // being built. With none found, the button does nothing.
    QObject::connect(f.back, &QToolButton::clicked, page, [page] {
        if (auto* nav = app::Navigator::of(page))
            nav->pop();
    });
    return f;
}

void showDocumentSpinner(DocumentPageFrame& frame, bool spinning) {
    frame.body->setCurrentIndex(spinning ? 0 : 1);
}

QVBoxLayout* resetDocumentColumn(DocumentPageFrame& frame) {
    // The cast holds because documentPageFrame gives the column a QVBoxLayout; another layout type
    // there would break it.
    auto* layout = static_cast<QVBoxLayout*>(frame.column->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        // takeAt hands over the item, and deleting it does not delete its widget. Spacers and
        // nested layouts have no widget and end here; the widgets of a nested layout are still
        // children of the column and are caught below.
        delete item;
    }
    // Gone from the column at once, so a test or a repaint sees only the new panels.
    const auto children = frame.column->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Walks a list taken beforehand, since setParent changes the column's own child list. A widget
    // already marked above gets a second deleteLater, which Qt turns into a single deletion.
    for (QWidget* child : children) {
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
    return layout;
}

// The panel comes without a parent, so the caller has to place it; its contents go into the
// vertical layout installed here.
QWidget* documentPanel(bool highlighted) {
    std::optional<QColor> border;
    if (highlighted) {
        // QColor drops the alpha byte of a plain RGB number, so the 60% opacity has to be set
        // separately.
        QColor lime(0xFFD4F787);
        lime.setAlphaF(0.6);
        border = lime;
    }
    auto* panel = new arcade::SpacePanel(20, std::nullopt, border);
    new QVBoxLayout(panel);
    panel->layout()->setSpacing(6);
    panel->layout()->setContentsMargins(20, 18, 20, 18);
    panel->setProperty("highlighted", highlighted);
    return panel;
}

QLabel* documentText(const QString& text, int pointSize, bool bold, const QString& objectName,
                     QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // server texts are never markup
    label->setWordWrap(true);
    // Starting from the label's own font keeps its family and changes only size and weight.
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color:#F4F1FF;background:transparent;"));
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

QWidget* newPill(const QString& text) {
    auto* pill = documentText(text, 9, true, QStringLiteral("new-pill"));
    pill->setWordWrap(false);
    // This replaces the whole sheet set by documentText, so the text colour has to be given again
    // along with the background.
    pill->setStyleSheet(
        QStringLiteral("color:#1B1833;background:#D4F787;border-radius:8px;padding:2px 8px;"));
    return pill;
}

namespace {

QWidget* documentPreviewPage(const QString& title, const QString& kind,
                             report_cards::ReportCardBinaryFile file,
                             std::shared_ptr<report_cards::ReportCardFileService> files,
                             std::function<QCoro::Task<void>()> onViewed, bool afrikaans) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("parent-document-preview-page"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("document-preview-back"));
    back->setText(QStringLiteral("\u2190 ") +
                  report_cards::parentDocumentText(QStringLiteral("Back"), afrikaans));
    back->setAutoRaise(true);
    bar->addWidget(back);
    bar->addStretch(1); // the preview shows the title itself
    column->addLayout(bar);
    QObject::connect(back, &QToolButton::clicked, page, [page] {
        if (auto* nav = app::Navigator::of(page))
            nav->pop();
    });
    widgets::ParentDocumentPreview::Inputs in;
    in.title = title;
    in.kind = kind;
    // The parameters are this call's own copies, so moving from them leaves the route builder's
    // captures whole.
    in.file = std::move(file);
    in.fileService = std::move(files);
    in.onViewed = std::move(onViewed);
    column->addWidget(new widgets::ParentDocumentPreview(std::move(in), page), 1);
    return page;
}

} // namespace

// The texts, file and callbacks are taken by value because they live in the coroutine across the
// wait. `from` is a plain pointer and is used only before the wait, so it may die while the
// preview is open.
QCoro::Task<void> showDocumentPreview(QWidget* from, QString title, QString kind,
                                      report_cards::ReportCardBinaryFile file,
                                      std::shared_ptr<report_cards::ReportCardFileService> files,
                                      std::function<QCoro::Task<void>()> onViewed) {
    // A null `from` ends in the same exception as a widget outside any navigator; the caller meets
    // it when it awaits the task.
    app::Navigator* nav = from ? app::Navigator::of(from) : nullptr;
    if (!nav)
        throw std::runtime_error("no navigator for the document preview");
    // Read once here, so the back button keeps this language even if it changes while the preview
    // is open.
    const bool af = ui::TessalyCopy::of(from).isAfrikaans();
    app::RouteHandle handle =
        nav->push([title, kind, file, files, onViewed,
                   af] { return documentPreviewPage(title, kind, file, files, onViewed, af); },
                  QStringLiteral("/parentDocumentPreview"));
    // Without this check a refused push would go on to wait for the result of a route that was
    // never shown.
    if (!handle.pushed())
        throw std::runtime_error("the document preview could not be shown");
    auto closed = handle.result();
    co_await std::move(closed);
}

} // namespace tessaly::parent_documents

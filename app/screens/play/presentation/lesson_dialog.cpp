/*
 * Lays a child widget over the page's window, takes the input that reaches it, and places a scroll
 * area with the content in its middle. open() notes the focused widget before taking the focus,
 * and close() hands it back. close() and the destructor both go through closing_, so the gate in
 * the shared State is scheduled to open once, whichever comes first. Waiters hold that State and
 * not the dialog, which may be deleted while they wait.
 */
#include "app/screens/play/presentation/lesson_dialog.h"

#include "app/screens/play/lesson_widgets.h"
#include "app/widgets/flow_layout.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>

namespace tessaly::play {

namespace {

// The captured pointer keeps the gate alive until the timer fires, even if the dialog is gone by
// then.
void openLater(const std::shared_ptr<LessonDialog::State>& state) {
    QTimer::singleShot(0, &state->closed, [state] { state->closed.open(); });
}

} // namespace

LessonDialog::LessonDialog(QWidget* page, Options options)
    : QWidget(page->window()), options_(options), scroll_(new QScrollArea(this)) {
    setObjectName(QStringLiteral("lessonDialog"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The dialog itself keeps the keyboard focus; a press on its content does not move it.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget"
                       " { background: transparent; }"));
    scroll_->viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    new widgets::ArrangedLayout(
        this,
        [this](const QRect& area, bool apply) {
            if (apply)
                place(area);
            return 0;
        },
        0, false);
    setGeometry(parentWidget()->rect());
    parentWidget()->installEventFilter(this);
    QPointer<LessonDialog> self(this);
    // The dialog's parent is the page's window, which can outlive the page, so the page's end has
    // to close the dialog explicitly.
    connect(page, &QObject::destroyed, this, [self] {
        if (self)
            self->close();
    });
    hide();
}

LessonDialog::~LessonDialog() {
    // A dialog deleted along with its window, without close(), still has to release its waiters.
    if (!closing_) {
        closing_ = true;
        openLater(state_);
    }
}

void LessonDialog::setContent(QWidget* content) {
    content_ = content;
    if (content_) {
        content_->installEventFilter(this);
        scroll_->setWidget(content_);
    }
    placeNow();
}

void LessonDialog::open() {
    // The window's own focus widget: the page's, whether or not the window is active now.
    previousFocus_ = window()->focusWidget();
    setGeometry(parentWidget()->rect());
    placeNow();
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

void LessonDialog::close() {
    if (closing_)
        return;
    closing_ = true;
    // Read before hide(), which moves the focus. If another widget outside the dialog has taken
    // the focus meanwhile, it keeps it.
    QWidget* focused = window()->focusWidget();
    const bool hadFocus = focused == this || isAncestorOf(focused);
    hide();
    if (hadFocus && previousFocus_ && previousFocus_->isVisible())
        previousFocus_->setFocus(Qt::PopupFocusReason);
    deleteLater();
    openLater(state_);
}

QCoro::Task<void> LessonDialog::waitClosed(std::shared_ptr<State> state) {
    co_await state->closed.wait();
}

void LessonDialog::placeNow() {
    // activate() does nothing on a layout that is already up to date, so it is invalidated first.
    layout()->invalidate();
    layout()->activate();
}

void LessonDialog::place(const QRect& whole) {
    const QRect area = whole.marginsRemoved(options_.insets);
    if (!content_ || options_.fill) {
        scroll_->setGeometry(area);
        return;
    }
    // A 1000 x 700 window with insets of 16 leaves 968 x 668: the width becomes 620, x becomes 16
    // + 174 = 190, and content wanting 900 gets 668 and scrolls. The zero bounds keep a window
    // smaller than its insets from giving negative sizes or an invalid clamp range.
    const int width = std::max(0, std::min(options_.maxWidth, area.width()));
    const int wanted = content_->hasHeightForWidth() ? content_->heightForWidth(width)
                                                     : content_->sizeHint().height();
    const int height = std::clamp(wanted, 0, std::max(0, area.height()));
    scroll_->setGeometry(area.x() + (area.width() - width) / 2,
                         area.y() + (area.height() - height) / 2, width, height);
    // Content taller than the window scrolls as little as shows its closing action.
    QTimer::singleShot(0, this, [this] { showKeptInView(scroll_); });
}

void LessonDialog::paintEvent(QPaintEvent*) {
    if (options_.barrier.alpha() == 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), options_.barrier);
}

void LessonDialog::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void LessonDialog::keyPressEvent(QKeyEvent* event) {
    // Keys that do nothing here are accepted too, or they would travel on to the parent widgets.
    event->accept();
    if (event->key() == Qt::Key_Escape && options_.escapeCloses)
        close();
}

bool LessonDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    if (watched == content_ && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { placeNow(); });
    return QWidget::eventFilter(watched, event);
}

} // namespace tessaly::play

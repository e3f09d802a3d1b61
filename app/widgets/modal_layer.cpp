/*
 * Covers a page's window with a child widget that takes mouse and key presses and ends with an
 * optional answer. The user's dismissal, the page's destruction and a caller's answer all go
 * through finish, which stores the answer and opens a gate on a later event loop turn. The answer
 * and gate live in a shared State, so a waiter can resume after the layer itself is deleted.
 */
#include "app/widgets/modal_layer.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace tessaly::support {
namespace {

// The lambda's own reference keeps the gate alive until the timer fires, even if the layer is gone
// by then.
void openLater(const std::shared_ptr<ModalLayer::State>& state) {
    QTimer::singleShot(0, &state->done, [state] { state->done.open(); });
}

} // namespace

ModalLayer::ModalLayer(QWidget* page, ModalLayerOptions options)
    : QWidget(page->window()), options_(options) {
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(parentWidget()->rect());
    // The layer is not in a layout, so eventFilter follows the window's size from here on.
    parentWidget()->installEventFilter(this);
    QPointer<ModalLayer> self(this);
    connect(page, &QObject::destroyed, this, [self] {
        if (self)
            self->finish(std::nullopt);
    });
    hide();
}

// A layer destroyed without finish, for instance along with its window, still releases its
// waiters, with an empty answer.
ModalLayer::~ModalLayer() {
    if (!finished_) {
        finished_ = true;
        openLater(state_);
    }
}

void ModalLayer::open() {
    setGeometry(parentWidget()->rect());
    placeContent();
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

void ModalLayer::finish(std::optional<int> answer) {
    if (finished_)
        return;
    // Set first, so a second call returns at the top and the destructor does not open the gate
    // again.
    finished_ = true;
    state_->answer = answer;
    hide();
    deleteLater();
    openLater(state_);
}

// Static and given the pointer by value, so the coroutine holds the State and never touches the
// layer.
QCoro::Task<std::optional<int>> ModalLayer::wait(std::shared_ptr<State> state) {
    co_await state->done.wait();
    std::optional<int> answer = state->answer;
    co_return answer;
}

bool ModalLayer::onContent(const QPoint& point) const {
    // Only direct children count, each by its whole rectangle.
    for (const QObject* child : children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (w && w->isVisible() && w->geometry().contains(point))
            return true;
    }
    return false;
}

void ModalLayer::paintEvent(QPaintEvent*) {
    if (options_.barrier.alpha() == 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), options_.barrier);
}

void ModalLayer::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (options_.barrierDismisses && !onContent(event->position().toPoint()))
        finish(std::nullopt);
}

void ModalLayer::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (event->key() == Qt::Key_Escape && options_.escapeDismisses)
        finish(std::nullopt);
}

void ModalLayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeContent();
}

bool ModalLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace tessaly::support

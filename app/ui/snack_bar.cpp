/*
 * Shows one timed notice at a time near the bottom of another widget. The host is a child of the
 * widget it covers, which is how the look-up finds it, and an event filter on that widget keeps it
 * in place through resizes.
 */
#include "app/ui/snack_bar.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tessaly::ui {

SnackBarHost::SnackBarHost(QWidget* covered)
    : QWidget(covered), covered_(covered), label_(new QLabel(this)) {
    setObjectName(QStringLiteral("snack-bar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#snack-bar { background: #1E293B; border-radius: 10px; }"
                                 "QLabel { color: white; padding: 12px 20px; }"));
    label_->setObjectName(QStringLiteral("snack-bar-text"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &SnackBarHost::clearNotices);
    covered->installEventFilter(this);
    hide();
}

SnackBarHost* SnackBarHost::of(const QWidget* context) {
    for (auto* w = context; w; w = w->parentWidget()) {
        // Looking only at direct children, level by level upwards, makes the nearest host win and
        // skips hosts buried in sibling branches.
        if (auto* host = w->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return nullptr;
}

void SnackBarHost::showNotice(const QString& text, int durationMs) {
    label_->setText(text);
    place();
    show();
    raise();
    // Starting a running timer restarts it, so a replacing notice gets its full time.
    timer_.start(durationMs);
}

void SnackBarHost::clearNotices() {
    timer_.stop();
    label_->clear();
    hide();
}

QString SnackBarHost::currentText() const {
    // Unlike isVisible, isHidden still counts the notice while a parent is off screen.
    return isHidden() ? QString() : label_->text();
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == covered_ && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::place() {
    if (!covered_)
        return;
    adjustSize();
    // At least 280 wide, yet 16 clear of each side: a 300 wide parent gives 268.
    const int width =
        std::min(std::max(sizeHint().width(), 280), std::max(covered_->width() - 32, 1));
    resize(width, sizeHint().height());
    move((covered_->width() - width) / 2, covered_->height() - height() - 24);
}

} // namespace tessaly::ui

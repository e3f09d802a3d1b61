/*
 * Wraps a page and swaps it for a notice once the observed revision differs from the number
 * captured at opening. The switch goes one way: follow() acts a single time, and a return to the
 * captured number doesn't bring the page back.
 */
#include "app/screens/gamification/arcade/widgets/arcade_scope_guard.h"

#include "app/features/gamification/arcade/platform/services/current_arcade_player.h"
#include "app/screens/gamification/arcade/space_theme.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessaly::arcade {

const QString ArcadeScopeGuard::kTitle = QStringLiteral("Your player changed");
const QString ArcadeScopeGuard::kBody =
    QStringLiteral("Reopen Arcade to view your current player\u2019s results.");

ArcadeScopeGuard::ArcadeScopeGuard(ArcadeRevision* scopeRevision, int revision, QWidget* child,
                                   QWidget* parent)
    : QWidget(parent), scopeRevision_(scopeRevision), revision_(revision), child_(child) {
    setObjectName(QStringLiteral("arcade-scope-guard"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    if (child_)
        stack_->addWidget(child_);
    // Without a revision object the guard simply keeps showing its child.
    if (scopeRevision_) {
        connect(scopeRevision_, &ArcadeRevision::changed, this, &ArcadeScopeGuard::follow);
        // The revision may have moved on before the connection was made. A signal sent from here
        // reaches no listener yet, so the creator has to read changed().
        follow(scopeRevision_->value());
    }
}

void ArcadeScopeGuard::follow(int value) {
    // With 4 captured, 4 is ignored, 5 switches the page, and whatever follows is ignored.
    if (changed_ || value == revision_)
        return;
    // Set before the signal below, so a listener that leads back here returns early.
    changed_ = true;
    changedPage_ = new QWidget(this);
    changedPage_->setObjectName(QStringLiteral("arcade-player-changed"));
    changedPage_->setAttribute(Qt::WA_StyledBackground);
    changedPage_->setStyleSheet(
        QStringLiteral("#arcade-player-changed { background: %1; } QLabel { color: white; }")
            .arg(QColor::fromRgba(space::kPage).name()));
    auto* column = new QVBoxLayout(changedPage_);
    column->setContentsMargins(24, 16, 24, 24);
    auto* title = new QLabel(kTitle, changedPage_);
    title->setObjectName(QStringLiteral("arcade-player-changed-title"));
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    bold.setBold(true);
    title->setFont(bold);
    auto* body = new QLabel(kBody, changedPage_);
    body->setObjectName(QStringLiteral("arcade-player-changed-body"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addStretch(1);
    column->addWidget(body);
    column->addStretch(2);
    stack_->addWidget(changedPage_);
    stack_->setCurrentWidget(changedPage_);
    if (child_)
        child_->setEnabled(false);
    // Sent last, so listeners find the notice already in place.
    Q_EMIT playerChanged();
}

} // namespace tessaly::arcade

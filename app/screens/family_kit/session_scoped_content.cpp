/*
 * Keeps a page and a "reopen this screen" notice in one stack and shows whichever fits the current
 * session scope. The revision given at construction is the reference; refresh compares it with the
 * current scope state when the widget is built, when the scope signals a new revision and at each
 * show event. The notice's button leads to close, which dismisses the surrounding dialog or pops
 * the navigator.
 */
#include "app/screens/family_kit/session_scoped_content.h"

#include "app/features/family_core/family_devices_copy.h"
#include "app/features/family_core/session_scope_rules.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/tessaly_copy.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessaly::family {

// A null child is replaced by an empty widget, so the stack has a page to switch to in either
// state. Adding the child to the stack makes this widget its parent and so its owner.
SessionScopedContent::SessionScopedContent(int revision, QWidget* child, QWidget* parent)
    : QWidget(parent), revision_(revision), child_(child) {
    setObjectName(QStringLiteral("session-scoped-content"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    if (!child_)
        child_ = new QWidget;
    stack_->addWidget(child_);

    notice_ = new QWidget;
    notice_->setObjectName(QStringLiteral("session-scoped-notice"));
    notice_->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(notice_);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    text_ = new QLabel(notice_);
    text_->setObjectName(QStringLiteral("session-scoped-notice-text"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignCenter);
    column->addWidget(text_);
    close_ = new QPushButton(notice_);
    close_->setObjectName(QStringLiteral("session-scoped-close"));
    close_->setMinimumSize(48, 48);
    close_->setCursor(Qt::PointingHandCursor);
    column->addWidget(close_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    stack_->addWidget(notice_);

    connect(close_, &QPushButton::clicked, this, &SessionScopedContent::close);
    // The callback writes to both text_ and close_, so they have to exist before it is bound.
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        const bool af = copy.isAfrikaans();
        text_->setText(familyDevicesText(
            QStringLiteral("Your account changed. Please reopen this screen."), af));
        close_->setText(familyDevicesText(QStringLiteral("Close"), af));
    });
    connect(&SessionScopeChanges::instance(), &SessionScopeChanges::revisionChanged, this,
            &SessionScopedContent::refresh);
    refresh();
}

bool SessionScopedContent::showsChild() const {
    return stack_->currentWidget() == child_;
}

void SessionScopedContent::showEvent(QShowEvent* event) {
    // A change begun without a bump is still seen when the page comes up.
    refresh();
    QWidget::showEvent(event);
}

// Only the visible page of the stack changes, so the child keeps its state behind the notice and
// comes back if a later check finds that the scope holds.
void SessionScopedContent::refresh() {
    const bool holds = sessionScopeStillHolds(revision_, currentSessionScopeState());
    stack_->setCurrentWidget(holds ? child_ : notice_);
}

void SessionScopedContent::close() {
    // A dialog or sheet closes itself; a page leaves the navigator when it may.
    if (auto* dialog = qobject_cast<QDialog*>(window());
        dialog && static_cast<QWidget*>(dialog) != this) {
        dialog->reject();
        return;
    }
    // Without a dialog the page is popped only if the navigator has something to go back to; with
    // no navigator, or on its last page, the button does nothing.
    if (app::Navigator* nav = app::Navigator::of(this); nav && nav->canPop())
        nav->pop();
}

} // namespace tessaly::family

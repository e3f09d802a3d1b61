#pragma once

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace tessaly::arcade {

class ArcadeRevision;

// Shows a page the hub opened while the hub's player is still the one it was opened for; once
// the revision moves on from the captured one it shows "Your player changed" instead, without
// any input. The child is kept, hidden and disabled, so what it runs can end on its own.
class ArcadeScopeGuard : public QWidget {
    Q_OBJECT
public:
    static const QString kTitle; // "Your player changed"
    static const QString kBody;  // "Reopen Arcade to view your current player’s results."

    ArcadeScopeGuard(ArcadeRevision* scopeRevision, int revision, QWidget* child,
                     QWidget* parent = nullptr);

    bool changed() const { return changed_; }
    QWidget* child() const { return child_; }

Q_SIGNALS:
    // Once, when the revision has moved on.
    void playerChanged();

private:
    void follow(int value);

    QPointer<ArcadeRevision> scopeRevision_;
    int revision_;
    QWidget* child_;
    QStackedLayout* stack_;
    QWidget* changedPage_ = nullptr;
    bool changed_ = false;
};

} // namespace tessaly::arcade

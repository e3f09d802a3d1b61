#pragma once

#include "app/features/family_home/family_card_action_flow.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QGridLayout;
class QLabel;

namespace tessaly::family {

class FamilyPlayTile;

// What the child overview gives the card actions.
struct FamilyCardActionsInput {
    QString childName;
    std::function<QCoro::Task<std::optional<Json>>()> source;
    std::function<void()> centreWork; // centre learners only
    // Opens the action screen and completes when it has closed; none: pushes
    // "FamilyCardActionScreen" on the page's navigator.
    std::function<QCoro::Task<void>(FamilyCardActionInput)> open;
    // The text scale the columns follow; none: the theme's.
    std::optional<double> textScale;
};

// The child's family actions (school progress, learning plan, connect device, devices) as a grid
// of tiles "player-team-<action>". One action screen at a time; the last target it reported is
// handed to the next one and remembered for the scope.
class FamilyCardActions : public QWidget {
    Q_OBJECT
public:
    explicit FamilyCardActions(FamilyCardActionsInput input, QWidget* parent = nullptr);

    static const QStringList& actionKeys();

    bool opening() const { return opening_; }
    int columns() const { return columns_; }
    const std::optional<FamilyCardTarget>& lastTarget() const { return lastTarget_; }
    // A tap on the tile of an action (ignored while one opens or the scope is unsettled).
    void activate(const QString& action);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int columns);
    void refresh();

    FamilyCardActionsInput input_;
    QList<FamilyPlayTile*> tiles_;
    QGridLayout* grid_;
    QLabel* opening_label_;
    bool opening_ = false;
    int columns_ = 0;
    std::optional<FamilyCardTarget> lastTarget_;
};

} // namespace tessaly::family

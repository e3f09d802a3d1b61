#pragma once

#include "app/features/family_presentation/family_records.h"
#include "app/widgets/player_portrait.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QVBoxLayout;

namespace tessaly::family {

// One child as the parent dashboard hands it to the child's overview page.
struct ParentChildOverviewInput {
    FamilyComponent portrait;
    // Under the child's identity (stars, XP and Razur).
    FamilyComponent wallet;
    QString name; // also the page title
    QString avatar;
    QString subtitle;
    std::function<void()> onPlayAsKid;
    std::vector<FamilyComponent> rightNow;
    std::vector<FamilyComponent> productCards;
    std::vector<FamilyComponent> teamCards;
    std::vector<FamilyComponent> profileCards;
    std::vector<LearningWorld> worlds;
};

// A part of a page drawn again by redraw() (its owner connects the source that changes it),
// without rebuilding the page around it. An empty or null part draws nothing.
class FamilyLivePart : public QWidget {
    Q_OBJECT
public:
    explicit FamilyLivePart(FamilyComponent make, QWidget* parent = nullptr);

    void redraw();
    QWidget* current() const { return current_; }

private:
    FamilyComponent make_;
    QPointer<QWidget> current_;
};

// The page of one child that the family home's cards lead to; bound to the scope revision it
// was made in.
class ParentChildOverview : public QWidget {
    Q_OBJECT
public:
    ParentChildOverview(ParentChildOverviewInput input, widgets::LearnerComponentServices services,
                        QWidget* parent = nullptr);

    bool showsAccountChanged() const { return changed_; }
    // The same child with new inputs, drawn in place (the scroll position is kept).
    void setInput(ParentChildOverviewInput input);
    const ParentChildOverviewInput& input() const { return input_; }

private:
    void rebuild();
    QWidget* buildOverview();

    ParentChildOverviewInput input_;
    widgets::LearnerComponentServices services_;
    const int revision_;
    bool changed_ = false;
    QVBoxLayout* holder_;
    QPointer<QWidget> body_;
};

} // namespace tessaly::family

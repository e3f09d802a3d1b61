#pragma once

#include "app/features/family/presentation/family_records.h"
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

// The page of one child that the family home's cards lead to; bound to the scope revision it
// was made in.
class ParentChildOverview : public QWidget {
    Q_OBJECT
public:
    ParentChildOverview(ParentChildOverviewInput input, widgets::LearnerComponentServices services,
                        QWidget* parent = nullptr);

    bool showsAccountChanged() const { return changed_; }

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

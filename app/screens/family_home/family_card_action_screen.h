#pragma once

#include "app/features/family_home/family_card_action_flow.h"
#include "app/ui/screen_registry.h"
#include "app/widgets/player_portrait.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace tessaly::family {

class FamilyCardActionFlow;

// What the screen is pushed with; "FamilyCardActionScreen" reads it under this key.
inline constexpr ui::ScreenArgumentKey<FamilyCardActionInput> kFamilyCardActionArguments{
    "familyCardAction"};

// "FamilyCardActionScreen", pushed by name with kFamilyCardActionArguments.
void registerFamilyCardActionScreens(ui::ScreenRegistry& registry);

// Carries out one card action for one child: finds or links the child's family and player, then
// starts Kid Mode, shows the tool inside itself (school progress, learning plan) or replaces
// itself with the tool's page under the name "/family/home".
class FamilyCardActionScreen : public QWidget {
    Q_OBJECT
public:
    // Empty hooks use Kid Mode on this phone and place the tools themselves; `hooks.repository`
    // configures the screen's client.
    FamilyCardActionScreen(FamilyCardActionInput input, FamilyCardActionHooks hooks = {},
                           widgets::LearnerComponentServices services = {},
                           QWidget* parent = nullptr);
    ~FamilyCardActionScreen() override;

    FamilyCardActionFlow& flow() const { return *flow_; }
    // The tool shown inside the screen, or null.
    QWidget* inlineTool() const { return inline_; }

    static inline const QString kPageName = QStringLiteral("/family/home");

private:
    void rebuild();
    void placeTool(const FamilyCardTool& tool);
    QWidget* buildPage();
    QWidget* buildGate();

    FamilyCardActionFlow* flow_;
    widgets::LearnerComponentServices services_;
    QVBoxLayout* root_;
    QPointer<QWidget> content_;
    QPointer<QWidget> inline_;
};

} // namespace tessaly::family

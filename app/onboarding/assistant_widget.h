#pragma once

#include "app/onboarding/dashboard_tours.h"
#include "app/screens/support/vessa_help.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

namespace tessaly::onboarding {

// Puts the floating "Ask Reze" launcher over a staff screen and opens the assistant's help
// popup with what fits the screen: on the centre dashboard its tours, recommended first, then
// its own actions; elsewhere the screen's own actions under its area summary.
class VessaAssistantWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<DashboardTourController> tourController;
        std::optional<int> tab; // absent counts as 0
        std::optional<VessaAreaSummary> area;
        std::optional<QString> helpSubtitle;
        std::vector<support::VessaScreenHelpAction> helpActions;
        std::optional<TargetKey> anchorKey;
        std::optional<double> top; // given: the compact launcher
        double right = 16;
        std::optional<double> bottom;
    };

    // How long after the popup closes a chosen action starts.
    static constexpr int kRunDelayMs = 200;

    VessaAssistantWidget(QWidget* child, Options options, QWidget* parent = nullptr);

    void setTab(int tab) { options_.tab = tab; }
    support::ReziHelpLauncher* launcher() const { return launcher_; }

    // What the popup shows now: its title, subtitle and actions.
    QString popupTitle() const;
    QString popupSubtitle() const;
    std::vector<support::VessaScreenHelpAction> popupActions() const;

    // Shows the popup and, when an action was chosen, runs it 200 ms later if the screen is
    // still there.
    QCoro::Task<void> openHelp();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLauncher();
    int availableLauncherWidth() const;

    QWidget* child_;
    Options options_;
    support::ReziHelpLauncher* launcher_ = nullptr;
};

} // namespace tessaly::onboarding

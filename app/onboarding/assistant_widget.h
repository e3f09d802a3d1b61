#pragma once

#include "app/onboarding/dashboard_tours.h"
#include "app/screens/support/vessa_help.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

namespace tessaly::onboarding {

// Puts the floating "Ask Reze" launcher over a staff screen and opens the assistant's help
// popup with what fits the screen: on the centre dashboard its tours, recommended first, then
// its own actions; elsewhere the screen's own actions under its area summary. The screen keeps
// its content out from under the launcher: a column beside it is left free, or, when that would
// leave the content too narrow, a band above or below it.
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
        // Off: the launcher floats over the content, which keeps all its room and leaves
        // room under the launcher itself.
        bool keepClear = true;
    };

    // How long after the popup closes a chosen action starts.
    static constexpr int kRunDelayMs = 200;
    // Room between the launcher and the content it stands beside.
    static constexpr int kGap = 12;
    // Narrower than this beside the launcher, the content gives up a band instead.
    static constexpr int kMinContentWidth = 560;

    VessaAssistantWidget(QWidget* child, Options options, QWidget* parent = nullptr);

    void setTab(int tab) { options_.tab = tab; }
    support::ReziHelpLauncher* launcher() const { return launcher_; }
    // The room the screen leaves free for the launcher, added to its own margins.
    QMargins reservedMargins() const { return reserved_; }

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
    QMargins childMargins_;
    QMargins reserved_;
};

} // namespace tessaly::onboarding

#pragma once

#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/screens/affiliated/institution_dashboard/institution_catchup_board.h"
#include "app/ui/target_key.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace tessaly::widgets {
struct LearnerComponentServices;
}

namespace tessaly::institution {

// The Catch up tab: the centre's catch-up section, live only while the tab is selected, with
// the board's actions wired back into the dashboard.
class InstitutionCatchupTab : public QWidget {
    Q_OBJECT
public:
    InstitutionCatchupTab(InstitutionDashboardController& controller,
                          std::shared_ptr<const widgets::LearnerComponentServices> learners,
                          CatchupBoardKeys keys, QWidget* parent = nullptr);

    CentreCatchupSection* section() const { return section_; }
    // Follows the dashboard's tab.
    void syncActive();

private:
    InstitutionCatchupBoard::Inputs boardInputs(const report_cards::RowsSection& section);

    InstitutionDashboardController& controller_;
    CatchupBoardKeys keys_;
    ListScrollController* scroll_;
    CentreCatchupSection* section_ = nullptr;
};

} // namespace tessaly::institution

#pragma once

#include "app/screens/student_dashboard/widgets/lumarok_widgets.h"
#include "app/widgets/dashboard_view_mode.h"

#include <QLabel>
#include <QWidget>
#include <functional>

class QGridLayout;

namespace tessaly::student_dashboard {

// A section's icon, title and subtitle with the journey button (never busy): at the row's end
// from 680 wide, else under the title at full width.
class JourneySectionHeader : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    static constexpr int kRowFrom = 680;
    JourneySectionHeader(QString title, QString subtitle, QString icon,
                         std::function<void()> action, QWidget* parent = nullptr);

    bool buttonBeside() const { return beside_; }
    LumarokJourneyButton* button() const { return button_; }
    QString titleText() const { return title_->text(); }
    QString subtitleText() const { return subtitle_->text(); }
    void dashboardLookChanged() override { restyle(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void arrange(bool beside);
    void restyle();

    bool beside_ = false;
    bool arranged_ = false;
    QGridLayout* grid_;
    QWidget* block_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* subtitle_;
    LumarokJourneyButton* button_;
};

} // namespace tessaly::student_dashboard

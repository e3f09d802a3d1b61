#pragma once

#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/affiliated/institution_dashboard/week/weekly_roster.h"
#include "app/features/affiliated/institution_dashboard/week/weekly_roster_pdf.h"
#include "app/widgets/modal_layer.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;

namespace tessaly::ui {
class SnackBarHost;
}

namespace tessaly::widgets {
struct LearnerComponentServices;
}

namespace tessaly::institution {

// What the generator reaches outside the dashboard; empty members take the platform's own.
struct WeeklyRosterSheetHooks {
    std::shared_ptr<const widgets::LearnerComponentServices> learners;
    std::function<week::ExportFolders()> folders;
    std::function<QCoro::Task<void>(QString path)> reveal;
    // Where the PDF's fonts and pictures are; empty: the release's asset folder.
    QString bundleFolder;
};

// The generator: the week's five days side by side, "Save Week" and "Download PDF".
class WeeklyRosterSheet : public support::ModalLayer {
    Q_OBJECT
public:
    WeeklyRosterSheet(QWidget* page, QPointer<InstitutionDashboardController> dashboard,
                      InstitutionTimetableState state, week::WeeklyRosterPreview preview,
                      WeeklyRosterSheetHooks hooks);

    bool saving() const { return saving_; }
    bool downloading() const { return downloading_; }
    const week::WeeklyRosterPreview& preview() const { return preview_; }

protected:
    void placeContent() override;
    bool onContent(const QPoint& point) const override;

private:
    void build();
    QWidget* dayColumn(const week::WeeklyRosterDayPreview& day, int index);
    QWidget* slotCard(const week::WeeklyRosterSlotPreview& slot);
    QWidget* studentChip(const roster::RosterEntry& entry);
    QWidget* specialCard(const dashboard::DaySpecialSession& special);
    void setBusy();
    QString text(const char* key) const;
    // A message on the dashboard's snack bar and, while the sheet covers it, on the sheet's own.
    void tell(const QString& message, int durationMs = 4000);
    QCoro::Task<void> saveWeek();
    QCoro::Task<void> downloadPdf();

    QPointer<InstitutionDashboardController> dashboard_;
    InstitutionTimetableState state_;
    week::WeeklyRosterPreview preview_;
    WeeklyRosterSheetHooks hooks_;
    bool saving_ = false;
    bool downloading_ = false;
    QWidget* panel_ = nullptr;
    ui::SnackBarHost* notices_ = nullptr;
    QWidget* ring_ = nullptr;
    QWidget* downloadRing_ = nullptr;
    QPushButton* closeX_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* save_ = nullptr;
};

// _openWeeklyRosterGenerator: the preview is built before anything shows; ends when the sheet
// has closed. Without a linked teaching space the dashboard says so and nothing opens.
QCoro::Task<void> openWeeklyRosterGenerator(QWidget* page,
                                            QPointer<InstitutionDashboardController> dashboard,
                                            WeeklyRosterSheetHooks hooks = {});

// "Download Complete": 1 for "Take Me There", none for "Cancel". `path`, when given, is shown
// under the message so the user knows where the file went.
QCoro::Task<std::optional<int>> showWeeklyRosterSavedDialog(QWidget* page, QString title,
                                                            QString message, QString cancel,
                                                            QString reveal, QString path = {});

} // namespace tessaly::institution

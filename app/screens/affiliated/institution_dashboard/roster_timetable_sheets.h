#pragma once

#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/affiliated/timetable_models.h"
#include "app/widgets/modal_layer.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tessaly::institution {

using DashboardHandle = QPointer<InstitutionDashboardController>;

// The presets of a new class session the slot sheet asks for.
struct SessionSheetPresets {
    std::optional<QString> teachingSpaceSlug;
    std::optional<int> durationMinutes;
    std::optional<QString> name, code, colour;
};

// The editors the roster's sheets open for something new; each ends when its editor has closed
// and calls onCreated with what it created. Empty: the create buttons say the editor is not
// built yet.
struct TimetableEditorOpeners {
    std::function<QCoro::Task<void>(
        SessionSheetPresets presets,
        std::function<QCoro::Task<void>(contract::ClassSession)> onCreated)>
        openSessionSheet;
    std::function<QCoro::Task<void>(
        std::function<QCoro::Task<void>(contract::TeachingSpace)> onCreated)>
        openTeachingSpaceSheet;
};

// A dark panel rising from the window's bottom edge (top corners rounded 24) holding content
// that scrolls when it is taller than the window allows. A press beside it or Escape closes it
// without an answer.
class TimetableBottomSheet : public support::ModalLayer {
    Q_OBJECT
public:
    TimetableBottomSheet(QWidget* page, const QString& objectName);
    QWidget* panel() const { return panel_; }
    // The column the content goes in.
    QVBoxLayout* column() const { return column_; }

protected:
    void placeContent() override;
    bool onContent(const QPoint& point) const override;

private:
    QWidget* panel_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

// A card 170 wide tinted with a colour, its texts in the colour's readable foreground.
class TimetableCard : public QPushButton {
    Q_OBJECT
public:
    TimetableCard(const QColor& tint, const QString& title, const QString& subtitle, bool dot,
                  QWidget* parent = nullptr);
    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }
    QColor foreground() const { return foreground_; }

private:
    QString title_;
    QString subtitle_;
    QColor foreground_;
};

// The dark delete confirmation: "Cancel" and a dark red "Delete"; answers 1 for "Delete".
class TimetableDeleteConfirm : public support::ModalLayer {
    Q_OBJECT
public:
    TimetableDeleteConfirm(QWidget* page, const QString& title, const QString& message,
                           const QString& cancel, const QString& confirm);
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString message() const;

protected:
    void placeContent() override;

private:
    QWidget* box_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

// _openSlotSessionSheet: without a linked space the link sheet instead.
QCoro::Task<void> openSlotSessionSheet(QWidget* page, DashboardHandle dashboard, int slotIndex,
                                       TimetableEditorOpeners editors);
// _openRosterTeachingSpaceLinkSheet.
QCoro::Task<void> openRosterTeachingSpaceLinkSheet(QWidget* page, DashboardHandle dashboard,
                                                   TimetableEditorOpeners editors);
// _openSessionUsageSheet.
QCoro::Task<void> openSessionUsageSheet(QWidget* page, DashboardHandle dashboard,
                                        contract::ClassSession session);
// _confirmTimetableDelete: no once the dashboard has closed.
QCoro::Task<bool> confirmTimetableDelete(QWidget* page, DashboardHandle dashboard, QString title,
                                         QString message);
// The pop-up's delete actions, with the confirmation over `page`.
QCoro::Task<void> deleteTimetableSession(QWidget* page, DashboardHandle dashboard,
                                         contract::ClassSession session);
QCoro::Task<void> deleteTimetableTeachingSpace(QWidget* page, DashboardHandle dashboard,
                                               contract::TeachingSpace space);
// The pop-up's "Set Default": a failed save shows "Timetable could not be saved: " with the
// failure's text; nothing is thrown.
QCoro::Task<void> setRosterDefaultSession(DashboardHandle dashboard,
                                          contract::ClassSession session);

} // namespace tessaly::institution

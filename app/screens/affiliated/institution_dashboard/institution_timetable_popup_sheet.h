#pragma once

#include "app/features/affiliated/institution_dashboard/timetable/timetable_controller_registry.h"
#include "app/features/affiliated/timetable_models.h"
#include "app/widgets/modal_layer.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace tessaly::institution {

// A small chip of a bubble; a tap awaits its action and keeps no busy state.
class MiniActionChip : public QPushButton {
    Q_OBJECT
public:
    MiniActionChip(QString icon, QString label, std::function<QCoro::Task<void>()> onTap,
                   bool highlighted = false, bool destructive = false, QWidget* parent = nullptr);
    const QString& label() const { return label_; }
    bool highlighted() const { return highlighted_; }
    bool destructive() const { return destructive_; }

private:
    QString label_;
    bool highlighted_;
    bool destructive_;
};

// One space or session bubble with its title, subtitle and chips.
class BubbleTile : public QWidget {
    Q_OBJECT
public:
    BubbleTile(bool selected, int size, QString icon, QColor colour, QString title,
               QString subtitle, std::function<void()> onTap, QList<MiniActionChip*> actions,
               QWidget* parent = nullptr);
    bool selected() const { return selected_; }
    const QString& title() const { return title_; }
    const QString& subtitle() const { return subtitle_; }
    // "Active" when selected, else the subtitle.
    QString badge() const;
    const QList<MiniActionChip*>& chips() const { return chips_; }
    int diameter() const { return size_; }
    QColor titleColour() const;
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool selected_;
    int size_;
    QColor colour_;
    QString title_;
    QString subtitle_;
    std::function<void()> onTap_;
    QList<MiniActionChip*> chips_;
};

// What the screen does for the sheet's buttons, bubbles and chips.
struct TimetableSheetActions {
    std::function<QCoro::Task<void>()> onAddTeachingSpace, onAddSession, onRefresh;
    std::function<QCoro::Task<void>(contract::TeachingSpace)> onEditTeachingSpace,
        onDeleteTeachingSpace;
    std::function<QCoro::Task<void>(contract::ClassSession)> onOpenSessionUsage,
        onSetDefaultSession, onEditSession, onDeleteSession;
};

// The centre's teaching spaces and the sessions of the selected one, in a sheet that rises from
// the window's bottom edge to 82 % of its height. It changes nothing but the selected space and
// follows the centre's timetable while it is open.
class InstitutionTimetablePopupSheet : public support::ModalLayer {
    Q_OBJECT
public:
    InstitutionTimetablePopupSheet(QWidget* page, TimetableControllerRegistry* registry,
                                   QString franchiseId, TimetableSheetActions actions);
    ~InstitutionTimetablePopupSheet() override;

    QWidget* panel() const { return panel_; }
    const QList<BubbleTile*>& spaceTiles() const { return spaceTiles_; }
    const QList<BubbleTile*>& sessionTiles() const { return sessionTiles_; }
    // The "No ... yet" chips shown, in order.
    QStringList placeholders() const;
    bool loadingShown() const;
    QString rosterTimeText() const;
    QList<QPushButton*> buttons() const;
    QPushButton* closeButton() const { return close_; }
    void render(const InstitutionTimetableState& state);
    // Follows this controller's timetable from now on (a sheet opened without a registry).
    void follow(const std::shared_ptr<InstitutionTimetableController>& controller) {
        attach(controller);
    }

protected:
    void placeContent() override;

private:
    void attach(const std::shared_ptr<InstitutionTimetableController>& controller);
    void run(const std::function<QCoro::Task<void>()>& action, const char* label);

    QString franchiseId_;
    TimetableSheetActions actions_;
    std::unique_ptr<TimetableControllerRegistry::Lease> lease_;
    std::weak_ptr<InstitutionTimetableController> controller_;
    int listener_ = -1;
    QPointer<QWidget> panel_;
    QVBoxLayout* body_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* loading_ = nullptr;
    QPushButton* close_ = nullptr;
    QList<QPushButton*> buttons_;
    QList<BubbleTile*> spaceTiles_;
    QList<BubbleTile*> sessionTiles_;
    QStringList placeholders_;
    QString rosterTime_;
    bool placed_ = false;
};

// Opens the sheet over the window of `page`; it deletes itself when it closes.
InstitutionTimetablePopupSheet* openTimetablePopupSheet(QWidget* page,
                                                        TimetableControllerRegistry* registry,
                                                        QString franchiseId,
                                                        TimetableSheetActions actions);

} // namespace tessaly::institution

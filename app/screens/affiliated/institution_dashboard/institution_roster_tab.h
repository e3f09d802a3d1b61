#pragma once

#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/onboarding/dashboard_tours.h"
#include "app/widgets/roster_card.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tessaly::widgets {
struct LearnerComponentServices;
}

namespace tessaly::institution {

class InstitutionStudentActionPill;

// The keys the roster tab binds for the guided tour.
struct RosterTourKeys {
    onboarding::TargetKey dayPicker, teachingSpace, slotList, editAction, playAction, catchupBin,
        homeBin, removeBin, dropBins, firstSlot, firstPill;
};

// The Roster tab: the information line, the invalid-booking warning and the roster card, built
// again from the controller whenever its state changes. A drag in progress holds the rebuild
// back until the drop has been handled.
class InstitutionRosterTab : public QWidget {
    Q_OBJECT
public:
    InstitutionRosterTab(InstitutionDashboardController& controller,
                         std::shared_ptr<const widgets::LearnerComponentServices> learners,
                         RosterTourKeys keys, QWidget* parent = nullptr);

    widgets::RosterCard* card() const { return card_; }
    QLabel* infoLine() const { return info_; }
    QLabel* invalidLine() const { return invalid_; }
    QLabel* failure() const { return failure_; }
    // The learner pills of the last build, by learner key.
    QList<InstitutionStudentActionPill*> pills() const;
    int builds() const { return builds_; }

    // Builds the card again now (a drag in progress defers it to its end).
    void rebuild();
    // Builds again only when what the clock changes (the current slot, today) moved.
    void clockTicked();
    // The pick list of a slot; ends when it closed and its learners were placed.
    QCoro::Task<void> openAddToSlotDialog(int slotIndex);
    // Messages of controls whose parts come later.
    void notBuilt(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildCard();
    QWidget* buildCaption();
    QWidget* buildChips();
    QWidget* slotStudentPill(const QVariantMap& learner, int slotIndex);
    void bindTourKeys();
    QString text(const char* key) const;

    InstitutionDashboardController& controller_;
    std::shared_ptr<const widgets::LearnerComponentServices> learners_;
    RosterTourKeys keys_;
    QVBoxLayout* column_ = nullptr;
    QLabel* info_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* invalid_ = nullptr;
    QLabel* failure_ = nullptr;
    QPointer<widgets::RosterCard> card_;
    QList<QPointer<InstitutionStudentActionPill>> pills_;
    int builtCurrentSlot_ = -2;
    bool builtToday_ = false;
    bool dragging_ = false;
    bool rebuildPending_ = false;
    bool afrikaansBuilt_ = false;
    int builds_ = 0;
};

} // namespace tessaly::institution

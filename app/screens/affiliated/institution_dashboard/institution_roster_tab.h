#pragma once

#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/schedule/attendance_response.h"
#include "app/onboarding/dashboard_tours.h"
#include "app/screens/affiliated/institution_dashboard/roster_timetable_sheets.h"
#include "app/widgets/roster_card.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QTimer;
class QVBoxLayout;

namespace tessaly::widgets {
struct LearnerComponentServices;
}

namespace tessaly::institution {

class InstitutionStudentActionPill;
class TimetableSheets;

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
    // True while a rebuild keeps the tab at its earlier height; the page around it is at rest
    // only once that ends.
    bool holdsHeight() const;
    const RosterTourKeys& tourKeys() const { return keys_; }

    // Builds the card again now (a drag in progress defers it to its end).
    void rebuild();
    // Builds it again only when something it shows changed: the periodic reloads that find
    // the day as it was leave the card, its scroll position and its pills alone.
    void refresh();
    // Follows the clock: when only the current slot moved, the card marks it in place; a new
    // day, or a session view whose shown session changes, builds the card again.
    void clockTicked();
    // Where the pills find the parents' answers for the shown day; none shows no answer badge.
    void setAttendanceResponses(std::function<QList<schedule::AttendanceResponse>()> responses);
    // The pick list of a slot; ends when it closed and its learners were placed.
    QCoro::Task<void> openAddToSlotDialog(int slotIndex);
    // Messages of controls whose parts come later.
    // The calendar of the day label; a picked date becomes the shown day.
    async::OwnedTask pickDay();
    // "Refresh roster".
    void refreshRoster();
    // How often the status line told assistive technology of a new status (a live region:
    // once per new status, not once per redraw).
    int statusAnnouncements() const { return statusAnnouncements_; }

    // ---- Slot sessions and the linked teaching space ----
    // The editors the slot and link sheets open for a new session or space.
    void setTimetableEditors(TimetableEditorOpeners editors);
    const TimetableEditorOpeners& timetableEditors() const { return timetableEditors_; }
    // A slot's "Add session" / "Change session", and the "Space" chip.
    QCoro::Task<void> openSlotSession(int slotIndex);
    void openSpaceLink();
    // The timetable's pop-up, editors and roster time sheet ("Spaces", "Set Time").
    TimetableSheets* timetableSheets() const { return timetableSheets_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildCard();
    QWidget* buildCaption();
    QWidget* buildChips();
    QWidget* slotStudentPill(const roster::RosterEntry& learner, int slotIndex);
    void bindTourKeys();
    QByteArray shownSignature();
    // The pop-up's and the roster sheets' timetable actions and editors.
    void wireTimetableSheets();
    QString text(const char* key) const;
    void announceRefreshStatus(const std::optional<QString>& status);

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
    int builtFocus_ = -2;
    bool builtToday_ = false;
    std::function<QList<schedule::AttendanceResponse>()> attendance_;
    QByteArray builtSignature_;
    int slotListScroll_ = 0;
    bool dragging_ = false;
    bool rebuildPending_ = false;
    bool afrikaansBuilt_ = false;
    int builds_ = 0;
    QTimer* heightHold_ = nullptr;
    int heldMinimum_ = 0;
    std::optional<QString> announcedStatus_;
    int statusAnnouncements_ = 0;
    TimetableEditorOpeners timetableEditors_;
    TimetableSheets* timetableSheets_ = nullptr;
};

} // namespace tessaly::institution

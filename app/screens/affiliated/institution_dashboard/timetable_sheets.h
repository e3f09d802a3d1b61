#pragma once

#include "app/features/affiliated/institution_dashboard/timetable/timetable_editor_rules.h"
#include "app/features/affiliated/timetable_models.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tessaly::institution {

class InstitutionDashboardController;

// A record editor's named arguments: its presets, every one optional (a preset that is given is
// used unchanged, even when empty), and what follows a save.
template <class Presets, class Record> struct EditorSheetOptions : Presets {
    // Awaited in this order after a save, for a new and an edited record alike.
    std::function<QCoro::Task<void>(Record)> onCreated, onSaved;
};
// With initialSession the editor edits that session, with initialSpace that space.
using SessionSheetOptions = EditorSheetOptions<editors::SessionPresets, contract::ClassSession>;
using TeachingSpaceSheetOptions =
    EditorSheetOptions<editors::SpacePresets, contract::TeachingSpace>;

// The pop-up's actions that other screens of the dashboard carry out; the roster tab sets each.
struct TimetablePopupHooks {
    std::function<QCoro::Task<void>(contract::TeachingSpace)> deleteTeachingSpace;
    std::function<QCoro::Task<void>(contract::ClassSession)> deleteSession, openSessionUsage,
        setRosterDefaultSession;
};

// The dashboard's timetable sheets: the pop-up with its nine actions, the class session and
// teaching space editors, and the roster time sheet with its special session dialog. Each opens
// over the window of `page`, reads the centre's timetable afresh when it opens and saves through
// the centre's timetable controller; a failed save shows on the dashboard's snack bar, so none
// of the operations fails. They hold the page and the dashboard weakly: one that goes meanwhile
// ends the operation quietly.
class TimetableSheets : public QObject {
    Q_OBJECT
public:
    TimetableSheets(QWidget* page, InstitutionDashboardController& dashboard,
                    QObject* parent = nullptr);
    ~TimetableSheets() override;

    void setPopupHooks(TimetablePopupHooks hooks);
    // The signed-in staff member, the therapist of every saved teaching space; the roster logic's
    // when not set.
    void setCurrentUserSlug(std::function<QString()> slug);
    // Epoch milliseconds for new special session ids (the clock when empty).
    void setClockMs(std::function<qint64()> clockMs);

    // Ends when the pop-up has closed.
    QCoro::Task<void> openTimetablePopupSheet();
    // Each ends when its editor has closed and what it saved has been saved.
    QCoro::Task<void> openSessionSheet(SessionSheetOptions options);
    QCoro::Task<void> openTeachingSpaceSheet(TeachingSpaceSheetOptions options);
    QCoro::Task<void> openRosterTimeSheet();
    // The new or changed special session; none when cancelled. Stores nothing.
    QCoro::Task<std::optional<affiliated::TimetableSpecialSession>>
    openSpecialSessionEditor(std::optional<affiliated::TimetableSpecialSession> initial,
                             std::optional<QString> suggestedStartTime);

    struct Shared;

private:
    std::shared_ptr<Shared> s_;
};

} // namespace tessaly::institution

/*
 * Runs the timetable's sheets and dialogs as coroutines: each flow opens a layer over the page,
 * waits for it to close, and acts on the values only if the answer is 1. The public methods merely
 * pass the shared state to free functions, which hold it by shared pointer and so don't depend on
 * the TimetableSheets object while suspended. Saving goes through the dashboard's current
 * timetable controller, looked up after the sheet closes. Failures of a save are caught in the
 * flow, logged, and shown as a snack bar instead of reaching the caller.
 */
#include "app/screens/affiliated/institution_dashboard/timetable_sheets.h"

#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"
#include "app/features/affiliated/institution_dashboard/timetable/timetable_editor_rules.h"
#include "app/screens/affiliated/institution_dashboard/institution_timetable_popup_sheet.h"
#include "app/screens/affiliated/institution_dashboard/timetable_editor_sheets.h"
#include "app/screens/affiliated/institution_dashboard/timetable_editors_copy.h"

#include <QDateTime>
#include <QWidget>

namespace tessaly::institution {

using affiliated::TimetableProfile;
using affiliated::TimetableSpecialSession;
using contract::ClassSession;
using contract::TeachingSpace;

// State that the flows share with the owning object. A flow keeps its own shared pointer, so this
// struct survives a wait even if the owner is destroyed meanwhile.
struct TimetableSheets::Shared {
    // The page and dashboard are not owned here. A QPointer turns null when its object is
    // destroyed, which is why they are tested again after a wait.
    QPointer<QWidget> page;
    QPointer<InstitutionDashboardController> dashboard;
    TimetablePopupHooks hooks;
    std::function<QString()> userSlug;
    std::function<qint64()> clockMs;

    // Worked out on each call, so a text fetched after a sheet closes follows the language in
    // force then, not the one the sheet opened with.
    bool afrikaans() const { return support::CopyLookup::afrikaansFor(page); }
    support::CopyLookup copy() const { return timetableEditorsCopy(afrikaans()); }
    QString currentUserSlug() const {
        // A supplied function wins outright, even when it returns an empty slug; the dashboard is
        // asked only when no function is set.
        if (userSlug)
            return userSlug();
        return dashboard ? dashboard->rosterLogic().currentUserSlug() : QString();
    }
    qint64 nowMs() const { return clockMs ? clockMs() : QDateTime::currentMSecsSinceEpoch(); }
    // Can be null, so callers either test the result or go through requireSheetsTimetable, which
    // throws.
    std::shared_ptr<InstitutionTimetableController> timetable() const {
        return dashboard ? dashboard->timetableController() : nullptr;
    }
    // Returns a snapshot by value. Without a controller it is a default-built state, so an editor
    // can still open, and the absent timetable is reported only on saving.
    InstitutionTimetableState timetableState() const {
        const auto controller = timetable();
        return controller ? controller->state() : InstitutionTimetableState();
    }
    // Without a dashboard there is nowhere to show the text, and it is dropped.
    void notify(const QString& text) const {
        if (dashboard)
            dashboard->showSnackBar(text);
    }
    // "Failed to save ...: " and the failure's user text; the log gets the detail.
    void failed(const char* key, const char* what, const std::exception_ptr& error) const {
        // The two texts differ on purpose: the log line is fixed English with the technical
        // detail, while the snack bar gets the translated prefix and the user wording of the same
        // exception.
        debugLog(QStringLiteral("⚠️ ") + QString::fromLatin1(what) + QStringLiteral(": ") +
                 logErrorText(error));
        notify(copy().text(key) + userErrorText(error));
    }
};

namespace {

using SheetsShared = std::shared_ptr<TimetableSheets::Shared>;

const QString kTimetableNotOpen = QStringLiteral("The centre's timetable is not open.");

// Call this inside a try block that ends in failed(), so that a closed timetable is reported like
// any other save failure.
std::shared_ptr<InstitutionTimetableController> requireSheetsTimetable(const SheetsShared& s) {
    auto controller = s->timetable();
    if (!controller)
        throw TessalyException(kTimetableNotOpen);
    return controller;
}

// What the two editors' flows do differently.
struct SessionEditing {
    using Options = SessionSheetOptions;
    using Record = ClassSession;
    using Sheet = ClassSessionEditorSheet;
    static constexpr const char* kFailed = "session.failed";
    static constexpr const char* kFailedLog = "class session save failed";
    static const std::optional<Record>& initial(const Options& o) { return o.initialSession; }
    static editors::SessionEditorStart start(const Options& o, const InstitutionTimetableState& t) {
        return editors::sessionEditorStart(o, t);
    }
    // A session needs nothing filled in after editing, but the shared template calls complete()
    // for both kinds, so the empty function must exist.
    static void complete(Record&, const TimetableSheets::Shared&) {}
    static QCoro::Task<Record> save(InstitutionTimetableController& c, Record r,
                                    std::optional<QString> slug) {
        return c.saveClassSession(std::move(r), std::move(slug));
    }
};

struct SpaceEditing {
    using Options = TeachingSpaceSheetOptions;
    using Record = TeachingSpace;
    using Sheet = TeachingSpaceEditorSheet;
    static constexpr const char* kFailed = "space.failed";
    static constexpr const char* kFailedLog = "teaching space save failed";
    static const std::optional<Record>& initial(const Options& o) { return o.initialSpace; }
    static editors::SpaceEditorStart start(const Options& o, const InstitutionTimetableState& t) {
        return editors::spaceEditorStart(o, t);
    }
    // Whoever saves a space is its therapist.
    static void complete(Record& r, const TimetableSheets::Shared& s) {
        // Applies to an edited space as well as a new one, replacing the slug the record came
        // with.
        r.therapistSlug = s.currentUserSlug();
    }
    static QCoro::Task<Record> save(InstitutionTimetableController& c, Record r,
                                    std::optional<QString> slug) {
        return c.saveTeachingSpace(std::move(r), std::move(slug));
    }
};

// The editor over the page; what it answers is created, or saved over the record it was opened
// with, then handed to the options' callbacks.
template <class Editing>
QCoro::Task<void> openEditorSheetOn(SheetsShared s, typename Editing::Options options) {
    // Checked before the sheet is built, since the page becomes its parent and the dashboard
    // supplies its starting values.
    if (!s->page || !s->dashboard)
        co_return;
    auto* sheet = new typename Editing::Sheet(s->page, Editing::start(options, s->timetableState()),
                                              s->afrikaans());
    // The result holder and the layer's state are taken before the wait, and the sheet pointer is
    // not used after it. The flow therefore doesn't need the sheet to exist once it has closed.
    const auto values = sheet->values();
    const auto layer = sheet->state();
    sheet->open();
    auto closed = support::ModalLayer::wait(layer);
    const std::optional<int> answer = co_await std::move(closed);
    // An empty optional also compares unequal to 1, so a sheet closed without an answer stops here
    // along with any other answer.
    if (answer != 1 || !*values)
        co_return;
    typename Editing::Record record = **values;
    Editing::complete(record, *s);
    // Refers into options, which lives in the coroutine's frame and so stays valid across the
    // waits.
    const auto& initial = Editing::initial(options);
    // Taken from the record the editor was opened with, not from the edited values, so the save
    // targets the original entry. It is empty when a new record is being created.
    const std::optional<QString> slug =
        initial ? std::optional<QString>(initial->slug) : std::nullopt;
    try {
        // The local shared pointer keeps this controller alive until the save finishes, even if
        // the dashboard switches to another one in the meantime.
        const auto controller = requireSheetsTimetable(s);
        auto save = Editing::save(*controller, std::move(record), slug);
        const typename Editing::Record saved = co_await std::move(save);
        // The callbacks get the record the save returned, not the one typed in. They run one after
        // the other, and onSaved has finished before onCreated starts.
        if (options.onSaved) {
            auto after = options.onSaved(saved);
            co_await std::move(after);
        }
        if (options.onCreated) {
            auto after = options.onCreated(saved);
            co_await std::move(after);
        }
    } catch (...) {
        s->failed(Editing::kFailed, Editing::kFailedLog, std::current_exception());
    }
}

QCoro::Task<void> openSessionSheetOn(SheetsShared s, SessionSheetOptions options) {
    return openEditorSheetOn<SessionEditing>(std::move(s), std::move(options));
}

QCoro::Task<void> openTeachingSpaceSheetOn(SheetsShared s, TeachingSpaceSheetOptions options) {
    return openEditorSheetOn<SpaceEditing>(std::move(s), std::move(options));
}

// Gives back the finished entry without saving it; the caller decides what to do with it. An empty
// result means that the page was gone or the dialog closed without a saved draft.
QCoro::Task<std::optional<TimetableSpecialSession>>
openSpecialSessionEditorOn(SheetsShared s, std::optional<TimetableSpecialSession> initial,
                           std::optional<QString> suggestedStartTime) {
    if (!s->page)
        co_return std::nullopt;
    auto* dialog =
        new SpecialSessionDialog(s->page, editors::specialSessionStart(initial, suggestedStartTime),
                                 initial.has_value(), suggestedStartTime, s->afrikaans());
    const auto draft = dialog->draft();
    const auto layer = dialog->state();
    dialog->open();
    auto closed = support::ModalLayer::wait(layer);
    const std::optional<int> answer = co_await std::move(closed);
    if (answer != 1 || !*draft)
        co_return std::nullopt;
    // Read after the dialog has closed, so the entry is built with the day start in force now.
    // Without a dashboard the default timing's day start is used.
    const QString dayStart =
        s->dashboard ? s->dashboard->state().dayStartTime : dashboard::RosterTiming().dayStartTime;
    std::optional<TimetableSpecialSession> made =
        editors::specialSessionFrom(**draft, initial, dayStart, s->nowMs());
    co_return made;
}

QCoro::Task<void> openRosterTimeSheetOn(SheetsShared s) {
    if (!s->page || !s->dashboard)
        co_return;
    // This one snapshot supplies the sheet's starting values, the suggestions and the profile
    // saved at the end, so all three are worked out from the same timetable state.
    const InstitutionTimetableState opened = s->timetableState();
    const std::optional<TimetableProfile> profile = dashboard::rosterTimingProfile(opened);
    const std::optional<TeachingSpace> linked = dashboard::rosterLinkedTeachingSpace(opened);
    const std::weak_ptr<TimetableSheets::Shared> weak = s;
    RosterTimeSheet::OpenSpecial openSpecial =
        [weak](std::optional<TimetableSpecialSession> initial, std::optional<QString> suggestion)
        -> QCoro::Task<std::optional<TimetableSpecialSession>> {
        // Locked before the first wait: a lambda's captures live in the lambda object, not in the
        // coroutine's frame, so nothing after a co_await here may rely on `weak`. The local
        // `shared` does live in the frame.
        const SheetsShared shared = weak.lock();
        if (!shared)
            co_return std::nullopt;
        auto open = openSpecialSessionEditorOn(shared, std::move(initial), std::move(suggestion));
        std::optional<TimetableSpecialSession> answer = co_await std::move(open);
        co_return answer;
    };
    // The suggestion follows the day and timing the roster shows when it is asked for.
    RosterTimeSheet::Suggest suggest = [weak, opened](const RosterTimeValues& now) {
        const SheetsShared shared = weak.lock();
        // These defaults, the standard timing, today and no user, stand when the dashboard is
        // gone, so the sheet still gets a suggestion.
        dashboard::RosterTiming timing;
        QDate day = QDate::currentDate();
        QString user;
        if (shared && shared->dashboard) {
            const InstitutionDashboardState& st = shared->dashboard->state();
            timing.dayStartTime = st.dayStartTime;
            timing.slotLength = st.slotLength;
            // Converted to local time before the date is taken. An instant of 22:30 UTC on 4 May
            // is 00:30 on 5 May at UTC+2, so reading the date first would give the wrong day.
            day = st.selectedDay.toLocalTime().date();
            user = shared->currentUserSlug();
        }
        // Built from the sheet's unsaved values by the same two calls as the final save, so a
        // special session just added to the list already counts. This profile is used only for the
        // suggestion and is never stored.
        const TimetableProfile provisional = dashboard::profileForSaving(
            editors::rosterTimeProfileInput(opened, now.startTime, now.duration, now.colour,
                                            now.specialSessions),
            opened, user);
        return editors::suggestNextSpecialSessionStart(provisional, day, timing);
    };
    auto* sheet = new RosterTimeSheet(s->page, editors::rosterTimeStart(profile),
                                      linked ? std::optional<QString>(linked->name) : std::nullopt,
                                      std::move(openSpecial), std::move(suggest), s->afrikaans());
    const auto values = sheet->values();
    const auto layer = sheet->state();
    sheet->open();
    auto closed = support::ModalLayer::wait(layer);
    const std::optional<int> answer = co_await std::move(closed);
    if (answer != 1 || !*values)
        co_return;
    const RosterTimeValues v = **values;
    // The user slug is read now, after the sheet has closed, whereas the rest of the timetable
    // comes from the snapshot taken at opening.
    const TimetableProfile next =
        dashboard::profileForSaving(editors::rosterTimeProfileInput(opened, v.startTime, v.duration,
                                                                    v.colour, v.specialSessions),
                                    opened, s->currentUserSlug());
    try {
        const auto controller = requireSheetsTimetable(s);
        const support::CopyLookup copy = s->copy();
        // The save receives a callback it may hold for its own time, so the callback has only a
        // weak link and says nothing once the shared state is gone.
        const std::weak_ptr<TimetableSheets::Shared> noticeTo = s;
        auto save = dashboard::saveTimetableProfile(
            controller, next, [noticeTo, copy](const QString& text) {
                // The offline notice is recognised by comparing its whole text with the constant,
                // then replaced by the translated row. Any other notice is shown as it came.
                if (const SheetsShared shared = noticeTo.lock())
                    shared->notify(text == dashboard::kTimetableSavedOffline
                                       ? copy.text("time.savedOffline")
                                       : text);
            });
        const TimetableProfile saved = co_await std::move(save);
        // Tested again because the dashboard may have gone during the save; the profile is then
        // saved but there is no roster to update. What gets applied is the returned profile, not
        // the one sent.
        if (InstitutionDashboardController* dash = s->dashboard) {
            auto apply = dash->rosterLogic().applyRosterTimingFromProfile(*dash, saved, true);
            co_await std::move(apply);
        }
    } catch (...) {
        s->failed("time.failed", "roster time save failed", std::current_exception());
    }
}

// Has no try block, so an exception from the refresh reaches whoever awaits the task, unlike in
// the saving flows.
QCoro::Task<void> refreshTimetableOn(SheetsShared s) {
    const auto controller = s->timetable();
    if (!controller)
        co_return;
    auto refresh = controller->refreshTeachingSpacesAndSessionsFromCloud();
    co_await std::move(refresh);
}

// Builds the popup's callbacks: adding, editing and refreshing run flows from here, while
// deleting, usage and the default session go to the dashboard's hooks.
TimetableSheetActions popupActions(const SheetsShared& s) {
    const std::weak_ptr<TimetableSheets::Shared> weak = s;
    // Every action holds the sheets weakly; one that outlives them does nothing.
    const auto none = []() -> QCoro::Task<void> { co_return; };
    TimetableSheetActions a;
    // Empty options carry no initial record, which makes the editor create one. The edit actions
    // below use the same flow with the record filled in.
    a.onAddTeachingSpace = [weak, none] {
        const SheetsShared shared = weak.lock();
        return shared ? openTeachingSpaceSheetOn(shared, {}) : none();
    };
    a.onAddSession = [weak, none] {
        const SheetsShared shared = weak.lock();
        return shared ? openSessionSheetOn(shared, {}) : none();
    };
    a.onRefresh = [weak, none] {
        const SheetsShared shared = weak.lock();
        return shared ? refreshTimetableOn(shared) : none();
    };
    a.onEditTeachingSpace = [weak, none](TeachingSpace space) {
        const SheetsShared shared = weak.lock();
        if (!shared)
            return none();
        TeachingSpaceSheetOptions o;
        o.initialSpace = std::move(space);
        return openTeachingSpaceSheetOn(shared, std::move(o));
    };
    a.onEditSession = [weak, none](ClassSession session) {
        const SheetsShared shared = weak.lock();
        if (!shared)
            return none();
        SessionSheetOptions o;
        o.initialSession = std::move(session);
        return openSessionSheetOn(shared, std::move(o));
    };
    // A hook of the dashboard's; the roster tab hands in every one.
    const auto hookAction =
        [weak,
         none]<class Record>(std::function<QCoro::Task<void>(Record)> TimetablePopupHooks::*hook) {
            return [weak, none, hook](Record record) {
                const SheetsShared shared = weak.lock();
                if (!shared)
                    return none();
                // The hook is looked up when the action runs, not when the popup is built, so
                // hooks replaced while it is open take effect. A missing hook stops a debug build
                // at the assertion; in a release build the action does nothing.
                const auto& fn = shared->hooks.*hook;
                Q_ASSERT(fn);
                return fn ? fn(std::move(record)) : none();
            };
        };
    // The record type is deduced from the member pointer, so a hook of the wrong kind fails to
    // compile.
    a.onDeleteTeachingSpace = hookAction(&TimetablePopupHooks::deleteTeachingSpace);
    a.onDeleteSession = hookAction(&TimetablePopupHooks::deleteSession);
    a.onOpenSessionUsage = hookAction(&TimetablePopupHooks::openSessionUsage);
    a.onSetDefaultSession = hookAction(&TimetablePopupHooks::setRosterDefaultSession);
    return a;
}

QCoro::Task<void> openTimetablePopupSheetOn(SheetsShared s) {
    if (!s->page || !s->dashboard)
        co_return;
    InstitutionDashboardController* dash = s->dashboard;
    auto* sheet = new InstitutionTimetablePopupSheet(s->page, nullptr, dash->args().franchiseId,
                                                     popupActions(s));
    // Shared because the lambda below is copied into the signal connection: the direct call and
    // the connected copy must remember the same controller. The weak pointer inside doesn't keep a
    // replaced controller alive.
    auto followed = std::make_shared<std::weak_ptr<InstitutionTimetableController>>();
    const auto follow = [sheet, followed, dash] {
        const auto now = dash->timetableController();
        // The changed signal may fire without a new timetable. Skipping a null or already followed
        // controller avoids attaching the sheet to the same one twice.
        if (!now || (followed->lock() == now))
            return;
        *followed = now;
        sheet->follow(now);
    };
    // Attaches the controller that exists now; the connection only reacts to later changes. With
    // the sheet as its context, the connection ends when the sheet is destroyed.
    follow();
    // The dashboard's timetable is replaced when the sign-in's scope changes.
    QObject::connect(dash, &InstitutionDashboardController::changed, sheet, follow);
    const auto layer = sheet->state();
    sheet->open();
    auto closed = support::ModalLayer::wait(layer);
    // The answer is ignored, since the popup's work is done by its actions while it is open.
    co_await std::move(closed);
}

} // namespace

TimetableSheets::TimetableSheets(QWidget* page, InstitutionDashboardController& dashboard,
                                 QObject* parent)
    : QObject(parent), s_(std::make_shared<Shared>()) {
    s_->page = page;
    s_->dashboard = &dashboard;
}

// Releases only this object's share of the state; a flow that is still waiting keeps its own.
TimetableSheets::~TimetableSheets() = default;

// Replaces the whole set at once, so hooks left empty in the new set are cleared.
void TimetableSheets::setPopupHooks(TimetablePopupHooks hooks) {
    s_->hooks = std::move(hooks);
}

// Passing an empty function goes back to the dashboard's own slug.
void TimetableSheets::setCurrentUserSlug(std::function<QString()> slug) {
    s_->userSlug = std::move(slug);
}

// Passing an empty function goes back to the system clock. The value must be in milliseconds since
// the epoch, like the default it replaces.
void TimetableSheets::setClockMs(std::function<qint64()> clockMs) {
    s_->clockMs = std::move(clockMs);
}

// Hands over a copy of the shared pointer, so the running flow never touches this object; the
// methods below do the same.
QCoro::Task<void> TimetableSheets::openTimetablePopupSheet() {
    return openTimetablePopupSheetOn(s_);
}

QCoro::Task<void> TimetableSheets::openSessionSheet(SessionSheetOptions options) {
    return openSessionSheetOn(s_, std::move(options));
}

QCoro::Task<void> TimetableSheets::openTeachingSpaceSheet(TeachingSpaceSheetOptions options) {
    return openTeachingSpaceSheetOn(s_, std::move(options));
}

QCoro::Task<void> TimetableSheets::openRosterTimeSheet() {
    return openRosterTimeSheetOn(s_);
}

// The same dialog the roster time sheet opens, offered for direct use; storing the returned entry
// is left to the caller.
QCoro::Task<std::optional<TimetableSpecialSession>>
TimetableSheets::openSpecialSessionEditor(std::optional<TimetableSpecialSession> initial,
                                          std::optional<QString> suggestedStartTime) {
    return openSpecialSessionEditorOn(s_, std::move(initial), std::move(suggestedStartTime));
}

} // namespace tessaly::institution

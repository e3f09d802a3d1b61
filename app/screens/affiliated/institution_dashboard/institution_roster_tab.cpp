/*
 * Shows one day's roster as a card of time slots filled with learner pills, and turns taps and
 * drops on it into controller calls. The card is never patched with new data: a refresh compares a
 * byte signature of the shown state with the one last built, and a difference throws the old card
 * away and builds another. The clock is the exception, moving the current-slot mark in place where
 * it can. A drag holds rebuilding back until the drop is done, because a rebuild would remove the
 * pill being carried. Scroll position, announced status and tour keys live on the tab, so they
 * outlast each card.
 */
#include "app/screens/affiliated/institution_dashboard/institution_roster_tab.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/affiliated/institution_dashboard/dashboard/catchup_tab.h"
#include "app/features/affiliated/institution_dashboard/dashboard/day_navigation.h"
#include "app/features/affiliated/institution_dashboard/dashboard/lesson_start.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_copy.h"
#include "app/screens/affiliated/institution_dashboard/institution_dashboard_rows.h"
#include "app/screens/affiliated/institution_dashboard/institution_day_copy.h"
#include "app/screens/affiliated/institution_dashboard/roster_day_picker.h"
#include "app/screens/affiliated/institution_dashboard/roster_dialogs.h"
#include "app/screens/affiliated/institution_dashboard/roster_pill_parts.h"
#include "app/screens/affiliated/institution_dashboard/timetable_sheets.h"
#include "app/screens/affiliated/institution_dashboard/weekly_roster_sheet.h"
#include "app/ui/language_scope.h"
#include "app/ui/screen_task.h"
#include "app/ui/ui_capabilities.h"
#include "app/widgets/dashboard_view_mode.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/institution_student_action_pill.h"
#include "app/widgets/roster_card.h"

#include <QAccessible>
#include <QApplication>
#include <QDataStream>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::institution {

namespace {

// The accent when no teaching space is linked; it is also passed to _parseColor beside a linked
// space's colour.
const QColor kDefaultSpace = QColor::fromRgba(0xFF673AB7);

// The alpha must survive into the style sheet, so the form is #AARRGGBB: 0xFFFFA726 with its alpha
// set to 0.22 becomes "#38ffa726". The plain name() would drop the tint's transparency.
QString hexArgb(const QColor& c) {
    return c.name(QColor::HexArgb);
}

// This and stateView are inverses for the two views. A value other than session becomes day in
// both, so a new view has to be added to both.
widgets::RosterViewMode cardView(DashboardRosterView view) {
    return view == DashboardRosterView::session ? widgets::RosterViewMode::session
                                                : widgets::RosterViewMode::day;
}

DashboardRosterView stateView(widgets::RosterViewMode view) {
    return view == widgets::RosterViewMode::session ? DashboardRosterView::session
                                                    : DashboardRosterView::day;
}

// Starts the drag of a pill once the pointer has moved far enough with the button held, and
// keeps the tab from building again until the drop has been handled. The pointer carries the
// learner's compact chip.
class PillDragStarter : public QObject {
public:
    // Being a child of the pill, the starter goes away with it. Key and slot are fixed here, which
    // holds because a learner who moves gets a new pill in the next build.
    PillDragStarter(QWidget* pill, QString key, int slot, std::function<QPixmap()> chip,
                    std::function<void(bool)> dragging)
        : QObject(pill), pill_(pill), key_(std::move(key)), slot_(slot), chip_(std::move(chip)),
          dragging_(std::move(dragging)) {
        pill->installEventFilter(this);
    }

protected:
    // Returns true for just the one move that starts a drag. Presses and releases pass through to
    // the pill, so an ordinary tap still works.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != pill_)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton)
                pressedAt_ = e->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // Without this, a later move would be measured from a press that has already ended.
            pressedAt_.reset();
        } else if (event->type() == QEvent::MouseMove && pressedAt_) {
            auto* e = static_cast<QMouseEvent*>(event);
            // The distance is the sum of both axes. With a drag distance of 10, a press at (20,
            // 20) and a move to (26, 24) gives 6 + 4 = 10, which starts the drag; shorter
            // trembling stays a tap.
            if ((e->buttons() & Qt::LeftButton) &&
                (e->position().toPoint() - *pressedAt_).manhattanLength() >=
                    QApplication::startDragDistance()) {
                // Forgotten before the drag begins, so moves that arrive after the drop cannot
                // start a second drag from the same press.
                pressedAt_.reset();
                drag();
                return true;
            }
        }
        return false;
    }

private:
    void drag() {
        // Raised before anything else, so a rebuild asked for while the pointer carries the chip
        // is put off and does not remove this pill.
        dragging_(true);
        // The picture is taken before the fade is set on the pill, so the fade cannot show up in
        // the carried chip.
        const QPixmap chip = chip_();
        // The pill left in place shows faintly while it is carried.
        QPointer<QWidget> pill(pill_);
        // The pill takes ownership of the effect in setGraphicsEffect. Setting a null effect
        // afterwards deletes it and restores full opacity.
        auto* faint = new QGraphicsOpacityEffect(pill_);
        faint->setOpacity(0.4);
        pill_->setGraphicsEffect(faint);
        roster_pill::startCompactRosterDrag(pill_, chip, key_, slot_);
        // The drag runs its course inside the call above, and the pill may be destroyed meanwhile,
        // hence the weak pointer here.
        if (pill)
            pill->setGraphicsEffect(nullptr);
        dragging_(false);
    }

    QWidget* pill_;
    QString key_;
    int slot_;
    std::function<QPixmap()> chip_;
    std::function<void(bool)> dragging_;
    // Set from a left press until its release or the start of a drag; empty means that moves are
    // ignored.
    std::optional<QPoint> pressedAt_;
};

// A pill-shaped chip above the slots: the accent's tint, its icon and bold label.
QPushButton* headerChip(QWidget* context, const QColor& accent, const QString& icon,
                        const QString& label, std::function<void()> onTap) {
    // The button has no parent yet; buildChips gives it one by adding it to the flow layout.
    auto* chip = new QPushButton(icon + QStringLiteral("  ") + label);
    chip->setCursor(Qt::PointingHandCursor);
    const shared::DashboardLook look = shared::DashboardViewScope::of(context);
    QColor fill, border, ink;
    // The classic look takes its colours from the palette, while other looks use the accent at 22
    // percent for the fill and 55 percent for the border under near-white ink. The result is baked
    // into the style sheet, so a new look needs a new chip; the mode is part of shownSignature for
    // that reason.
    if (look.mode == shared::DashboardViewMode::classic) {
        fill = look.palette->surfaceFor(accent, 0.16);
        border = look.palette->borderFor(accent, 0.45);
        ink = look.palette->textPrimary;
    } else {
        fill = accent;
        fill.setAlphaF(0.22);
        border = accent;
        border.setAlphaF(0.55);
        ink = QColor::fromRgba(0xFFF8FAFC);
    }
    chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; "
                                       "border-radius: 16px; padding: 6px 14px; color: %3; "
                                       "font-weight: 700; }")
                            .arg(hexArgb(fill), hexArgb(border), hexArgb(ink)));
    // The chip is also the context object, so the connection ends with it.
    QObject::connect(chip, &QPushButton::clicked, chip, std::move(onTap));
    return chip;
}

// The copy key of each of the roster card's own English words.
const QHash<QString, const char*>& cardCopyKeys() {
    // The keys must equal the card's English words character for character, placeholders and
    // bullet included. A word that is not listed is shown in English as it stands, through the
    // copy callback in buildCard. A new word on the card therefore needs a row here as well as its
    // text in the dashboard copy.
    static const QHash<QString, const char*> keys{
        {QStringLiteral("Today"), "card.today"},
        {QStringLiteral("Previous day"), "card.previousDay"},
        {QStringLiteral("Next day"), "card.nextDay"},
        {QStringLiteral("Space"), "card.space"},
        {QStringLiteral("Day"), "card.day"},
        {QStringLiteral("Session"), "card.session"},
        {QStringLiteral("Session %1/%2 • %3"), "card.sessionOf"},
        {QStringLiteral("Now"), "card.now"},
        {QStringLiteral("Previous session"), "card.previousSession"},
        {QStringLiteral("Next session"), "card.nextSession"},
        {QStringLiteral("No session"), "card.noSession"},
        {QStringLiteral("Catch-Up"), "card.binCatchUp"},
        {QStringLiteral("Do-At-Home"), "card.binHome"},
        {QStringLiteral("Remove"), "card.binRemove"},
        {QStringLiteral("Use selected (%1)"), "card.useSelected"},
        {QStringLiteral("No students scheduled"), "card.noStudents"},
        {QStringLiteral("Change session"), "card.changeSession"},
        {QStringLiteral("Add session"), "card.addSession"},
        {QStringLiteral("Add students"), "card.addStudents"},
        {QStringLiteral("Special Session"), "card.special"},
        {QStringLiteral("No sessions available for this day."), "card.noSessionsDay"},
        {QStringLiteral("No session linked yet"), "card.noSessionLinked"},
        {QStringLiteral("%1/%2 students"), "card.studentsCount"},
        {QStringLiteral("No students scheduled in this session."), "card.noStudentsSession"},
        {QStringLiteral("+%1 more"), "card.more"},
        {QStringLiteral("This slot is full."), "card.full"},
        {QStringLiteral("Monday"), "card.monday"},
        {QStringLiteral("Tuesday"), "card.tuesday"},
        {QStringLiteral("Wednesday"), "card.wednesday"},
        {QStringLiteral("Thursday"), "card.thursday"},
        {QStringLiteral("Friday"), "card.friday"},
        {QStringLiteral("Saturday"), "card.saturday"},
        {QStringLiteral("Sunday"), "card.sunday"},
    };
    return keys;
}

} // namespace

InstitutionRosterTab::InstitutionRosterTab(
    InstitutionDashboardController& controller,
    std::shared_ptr<const widgets::LearnerComponentServices> learners, RosterTourKeys keys,
    QWidget* parent)
    : QWidget(parent), controller_(controller), learners_(std::move(learners)),
      keys_(std::move(keys)) {
    setObjectName(QStringLiteral("roster-tab"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    // Before the first build: the header's chips open these sheets.
    timetableSheets_ = new TimetableSheets(this, controller_, this);
    wireTimetableSheets();
    // Comes last in the constructor, because the callback runs rebuild, which uses the column, the
    // sheets and the other members set up above.
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { rebuild(); });
}

// ---- The timetable's pop-up, editors and roster time sheet ----

namespace {

// A task that is finished as soon as it runs. The hooks must hand back something to await even
// when the tab or its sheets are gone, and this is that answer.
QCoro::Task<void> timetableActionGone() {
    co_return;
}

} // namespace

void InstitutionRosterTab::wireTimetableSheets() {
    // Each action holds the tab weakly; a tab gone meanwhile does nothing.
    QPointer<InstitutionRosterTab> tab(this);
    // The openers below hold the sheets themselves and not the tab, because they are stored and
    // passed on to other sheets, which may still call them later.
    QPointer<TimetableSheets> sheets(timetableSheets_);
    TimetablePopupHooks hooks;
    hooks.deleteTeachingSpace = [tab](contract::TeachingSpace space) {
        return tab ? deleteTimetableTeachingSpace(tab, DashboardHandle(&tab->controller_),
                                                  std::move(space))
                   : timetableActionGone();
    };
    hooks.deleteSession = [tab](contract::ClassSession session) {
        return tab ? deleteTimetableSession(tab, DashboardHandle(&tab->controller_),
                                            std::move(session))
                   : timetableActionGone();
    };
    hooks.openSessionUsage = [tab](contract::ClassSession session) {
        return tab ? openSessionUsageSheet(tab, DashboardHandle(&tab->controller_),
                                           std::move(session))
                   : timetableActionGone();
    };
    hooks.setRosterDefaultSession = [tab](contract::ClassSession session) {
        return tab ? setRosterDefaultSession(DashboardHandle(&tab->controller_), std::move(session))
                   : timetableActionGone();
    };
    timetableSheets_->setPopupHooks(std::move(hooks));

    TimetableEditorOpeners openers;
    openers.openSessionSheet =
        [sheets](SessionSheetPresets presets,
                 std::function<QCoro::Task<void>(contract::ClassSession)> onCreated) {
            if (!sheets)
                return timetableActionGone();
            // Carries the presets of the asking sheet over field by field; a preset added to
            // SessionSheetPresets has no effect until it is copied here. onCreated goes along too,
            // so the asking sheet can react to the new session.
            SessionSheetOptions o;
            o.initialTeachingSpaceSlug = presets.teachingSpaceSlug;
            o.initialDurationMinutes = presets.durationMinutes;
            o.initialName = presets.name;
            o.initialCode = presets.code;
            o.initialColour = presets.colour;
            o.onCreated = std::move(onCreated);
            return sheets->openSessionSheet(std::move(o));
        };
    openers.openTeachingSpaceSheet =
        [sheets](std::function<QCoro::Task<void>(contract::TeachingSpace)> onCreated) {
            if (!sheets)
                return timetableActionGone();
            TeachingSpaceSheetOptions o;
            o.onCreated = std::move(onCreated);
            return sheets->openTeachingSpaceSheet(std::move(o));
        };
    // Kept in timetableEditors_, from where openSlotSession and openSpaceLink pass them on.
    setTimetableEditors(std::move(openers));
}

// The language is read at the time of the call. Labels already made do not follow a later change,
// which is why a change of language rebuilds the tab.
QString InstitutionRosterTab::text(const char* key) const {
    return dashboardCopy(support::CopyLookup::afrikaansFor(this)).text(key);
}

// Pills come in the order they were built. Those already destroyed are left out, since pills_
// keeps an entry after its widget has gone.
QList<InstitutionStudentActionPill*> InstitutionRosterTab::pills() const {
    QList<InstitutionStudentActionPill*> out;
    for (const auto& p : pills_)
        if (p)
            out.append(p.data());
    return out;
}

void InstitutionRosterTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The look may have changed while another tab was shown.
    if (card_ && afrikaansBuilt_ != support::CopyLookup::afrikaansFor(this))
        rebuild();
}

// Stores the source and does not redraw. The function is called anew for each signature and each
// keyed pill, so changed responses show at the next refresh, and it should be cheap to call.
void InstitutionRosterTab::setAttendanceResponses(
    std::function<QList<schedule::AttendanceResponse>()> responses) {
    attendance_ = std::move(responses);
}

// Ends in one of three ways: nothing changed, the mark moves in place, or the tab is rebuilt.
// Going from slot 3 to slot 4 today in the day view tries the move in place. Passing midnight can
// change whether the shown day is today, which the card's header depends on, so that rebuilds. On
// another day the current slot counts as -1.
void InstitutionRosterTab::clockTicked() {
    const bool today = controller_.isViewingToday();
    const int current = today ? controller_.currentSlotIndex() : -1;
    if (current == builtCurrentSlot_ && today == builtToday_)
        return;
    // Only the current slot moved: the card marks it in place rather than building every pill
    // again. The session view shows another session when its focus follows the clock.
    const bool sameSession = controller_.state().rosterViewMode != DashboardRosterView::session ||
                             controller_.resolvedRosterSessionFocus() == builtFocus_;
    // moveCurrentSlot stands last because it alters the card, so it must run only when the other
    // conditions hold. If it returns false the card could not do it, and the rebuild below takes
    // over.
    if (card_ && today == builtToday_ && sameSession && card_->moveCurrentSlot(current)) {
        // Recorded here since no build does it; otherwise the next tick would compare with the old
        // slot and repeat the move.
        builtCurrentSlot_ = current;
        return;
    }
    rebuild();
}

void InstitutionRosterTab::refresh() {
    // A failed build is retried on every refresh, even with equal bytes, since its signature was
    // stored before the failure.
    if (card_ && !failure_ && shownSignature() == builtSignature_)
        return;
    rebuild();
}

// Whatever buildCard, buildCaption, buildChips or slotStudentPill shows must be written here. A
// value left out can change without refresh noticing, and the card would go on showing the old
// one.
QByteArray InstitutionRosterTab::shownSignature() {
    // Everything the card and its pills are built from; the beat's current slot is marked in
    // place and left out.
    const InstitutionDashboardState& s = controller_.state();
    const roster_card::RosterTimetable timetable = controller_.rosterTimetable();
    QByteArray out;
    QDataStream d(&out, QIODevice::WriteOnly);
    // The has_value flag keeps a missing import status apart from a blank one. The session focus
    // is written as -1 outside the session view, so a focus that moves unseen in the day view does
    // not rebuild the card.
    d << support::CopyLookup::afrikaansFor(this) << int(shared::DashboardViewScope::of(this).mode)
      << ui::UiCapabilities::lowPowerUi() << controller_.isViewingToday() << s.selectedDay
      << s.slotStarts << s.rosterLoading << s.sharedRosterRefreshing
      << s.rosterImportStatus.has_value() << s.rosterImportStatus.value_or(QString())
      << s.invalidBookingCount << int(s.rosterViewMode)
      << (s.rosterViewMode == DashboardRosterView::session
              ? controller_.resolvedRosterSessionFocus()
              : -1)
      << s.rosterSelectionMode << s.selectedRosterSlugs << s.homeLessonEligibleSlugs;
    for (auto it = s.slotAssignments.cbegin(); it != s.slotAssignments.cend(); ++it) {
        // The count goes before the entries, so the bytes show where one slot's learners end and
        // the next slot begins.
        d << it.key() << qint64(it.value().size());
        for (const roster::RosterEntry& entry : it.value())
            d << entry.learner.toRow() << entry.sessionSlug << entry.booking.has_value()
              << entry.booking.value_or(QString());
    }
    for (int i = 0; i < s.slotStarts.size(); ++i) {
        d << roster_card::slotTimeString(s, i) << roster_card::slotMinutes(s, i);
        // A slot without a session writes a mark of its own, so gaining or losing a session
        // changes the bytes.
        if (const auto session = controller_.rosterSessionForSlot(i))
            d << session->slug << session->name << session->code << session->colour
              << session->language << session->levelCode << session->duration;
        else
            d << QStringLiteral("-");
    }
    const InstitutionTimetableState* state = controller_.timetableState();
    // A missing timetable state counts as not loading, just as in buildCaption.
    d << (state && state->loading);
    if (const auto space = roster_card::rosterLinkedTeachingSpace(timetable))
        d << space->slug << space->name << space->colour;
    if (timetable.rosterProfile) {
        d << timetable.rosterProfile->startTime << timetable.rosterProfile->durationMinutes;
        for (const auto& special : timetable.rosterProfile->specialSessions)
            d << special.title << special.startTime << special.durationMinutes << special.colour;
    }
    // Requests are included because they put badges on pills; updatedAt also catches an edit that
    // leaves the other fields alone.
    if (attendance_)
        for (const schedule::AttendanceResponse& r : attendance_())
            d << r.studentSlug << r.day << r.slot << r.teachingSpaceSlug << r.classSessionSlug
              << r.requestType << r.status << r.updatedAt;
    return out;
}

// True for the 400 ms after a visible rebuild in which the tab's minimum height is raised.
bool InstitutionRosterTab::holdsHeight() const {
    return heightHold_ && heightHold_->isActive();
}

void InstitutionRosterTab::rebuild() {
    // The request is remembered, not dropped: the drag callback made in slotStudentPill runs it
    // once the drop is done. Several requests during one drag become a single rebuild.
    if (dragging_) {
        rebuildPending_ = true;
        return;
    }
    rebuildPending_ = false;
    ++builds_;
    // Taken before the card is built, so it describes the state the build starts from.
    builtSignature_ = shownSignature();
    afrikaansBuilt_ = support::CopyLookup::afrikaansFor(this);
    // The tab keeps its height while the new card settles, so the page around it stays where it
    // was scrolled to.
    if (isVisible() && height() > 0) {
        // heldMinimum_ is the tab's own minimum, read only while no hold is running, because
        // during a hold minimumHeight() returns the raised value. With a minimum of 0 and a height
        // of 900, the first rebuild saves 0 and sets 900. A second one 100 ms later keeps the
        // saved 0, so the timer still restores 0 and the tab can shrink again.
        if (!heightHold_) {
            heightHold_ = new QTimer(this);
            heightHold_->setSingleShot(true);
            connect(heightHold_, &QTimer::timeout, this,
                    [this] { setMinimumHeight(heldMinimum_); });
            heldMinimum_ = minimumHeight();
        } else if (!heightHold_->isActive()) {
            heldMinimum_ = minimumHeight();
        }
        setMinimumHeight(std::max(heldMinimum_, height()));
        // Starting a running timer restarts it, so the 400 ms count from the latest rebuild.
        heightHold_->start(400);
    }
    // takeAt hands over just the layout item; the widget remains a child of the tab and must be
    // removed separately. It is hidden at once so that it cannot show beside the new card, but
    // deleted later, because the rebuild may have been caused by a button inside it.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    pills_.clear();
    // Cleared before the build, so that neither the build nor a failure in it leaves these
    // pointing at widgets about to be deleted.
    info_ = status_ = invalid_ = failure_ = nullptr;
    card_ = nullptr;
    try {
        QWidget* built = buildCard();
        column_->addWidget(built, 1);
        // Shown at once, so the tab is never empty between the old card and the new.
        if (isVisible())
            built->show();
    } catch (...) {
        debugLog(QStringLiteral("❌ ROSTER BUILD threw: ") + logErrorText(std::current_exception()));
        // Items are found here if the throw came after the new card was added. They go first, so
        // the message stands alone in the column.
        while (QLayoutItem* item = column_->takeAt(0)) {
            if (QWidget* w = item->widget())
                w->deleteLater();
            delete item;
        }
        // A set failure_ is also the flag that makes refresh try again.
        failure_ = new QLabel(text("roster.failed"), this);
        failure_->setObjectName(QStringLiteral("roster-failed"));
        failure_->setAlignment(Qt::AlignCenter);
        column_->addWidget(failure_, 1);
    }
}

QWidget* InstitutionRosterTab::buildCard() {
    InstitutionDashboardController& c = controller_;
    const InstitutionDashboardState& s = c.state();
    const roster_card::RosterTimetable timetable = c.rosterTimetable();
    const bool today = c.isViewingToday();
    const int current = today ? c.currentSlotIndex() : -1;
    // These values and builtFocus_ record what this card was made for. clockTicked compares the
    // clock against them, so they must be the same values the card receives.
    builtToday_ = today;
    builtCurrentSlot_ = current;
    const std::optional<contract::TeachingSpace> space =
        roster_card::rosterLinkedTeachingSpace(timetable);
    const int focus = c.resolvedRosterSessionFocus();
    builtFocus_ = focus;
    // Comes before any pill is made, since slotStudentPill and bindTourKeys read the first roster
    // slot and learner from the state.
    c.takeRosterAnchor();

    const shared::DashboardPalette& palette = shared::DashboardViewScope::paletteOf(this);
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    // The information line.
    auto* infoRow = new QHBoxLayout;
    infoRow->setSpacing(8);
    if (s.sharedRosterRefreshing) {
        auto* busy = new QProgressBar(page);
        // An empty range makes the bar run without showing progress, as the length of the refresh
        // is unknown.
        busy->setRange(0, 0);
        busy->setFixedSize(18, 18);
        busy->setTextVisible(false);
        infoRow->addWidget(busy, 0, Qt::AlignTop);
    } else {
        auto* icon = new QLabel(QStringLiteral("ℹ️"), page);
        infoRow->addWidget(icon, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    info_ = new QLabel(text("roster.info"), page);
    info_->setObjectName(QStringLiteral("roster-info"));
    info_->setWordWrap(true);
    info_->setStyleSheet(QStringLiteral("color: %1;").arg(hexArgb(palette.textSecondary)));
    texts->addWidget(info_);
    if (s.rosterImportStatus) {
        status_ = new QLabel(*s.rosterImportStatus, page);
        status_->setObjectName(QStringLiteral("roster_import_status"));
        status_->setAccessibleName(*s.rosterImportStatus);
        status_->setWordWrap(true);
        status_->setStyleSheet(
            QStringLiteral("color: %1; font-weight: 700;").arg(hexArgb(palette.textPrimary)));
        texts->addWidget(status_);
    }
    // Called with and without a status, because it must also learn that a status was cleared. It
    // comes after status_ is set, since it announces through that label.
    announceRefreshStatus(s.rosterImportStatus);
    infoRow->addLayout(texts, 1);
    column->addLayout(infoRow);

    // The warning takes up no space at zero bookings, and invalid_ then stays null.
    if (s.invalidBookingCount > 0) {
        invalid_ = new QLabel(text("roster.invalid").arg(s.invalidBookingCount), page);
        invalid_->setObjectName(QStringLiteral("roster-invalid"));
        invalid_->setWordWrap(true);
        invalid_->setStyleSheet(QStringLiteral("color: #EF6C00; font-weight: 700;"));
        column->addWidget(invalid_);
    }

    widgets::RosterCardInputs in;
    in.slotTimes = s.slotStarts;
    // Asks the controller's state at the time of the call. Like the other callbacks holding c by
    // reference, it relies on the controller outliving the tab and its card.
    in.slotMinutes = [&c](int i) { return roster_card::slotMinutes(c.state(), i); };
    if (timetable.rosterProfile)
        in.specialSessions = timetable.rosterProfile->specialSessions;
    in.accentColour = space ? affiliated::_parseColor(space->colour, kDefaultSpace) : kDefaultSpace;
    in.slotCapacity = kSlotCapacity;
    in.currentSlotIndex = current;
    for (auto it = s.slotAssignments.cbegin(); it != s.slotAssignments.cend(); ++it)
        in.studentsBySlot.insert(it.key(), it.value());
    in.isLoading = s.rosterLoading;
    in.dayLabel = roster_card::dayTitle(s.selectedDay, space ? space->name : QString());
    in.isToday = today;
    in.buildStudentPill = [this](const roster::RosterEntry& learner, int slot) {
        return slotStudentPill(learner, slot);
    };
    in.selectionMode = s.rosterSelectionMode;
    in.selectedCount = s.selectedRosterSlugs.size();
    in.onPickDay = [this] { ui::runOn(this, pickDay()); };
    // Uses the controller's clock and not the system's, so "today" here agrees with
    // isViewingToday.
    in.onToday = [&c] { c.days().changeRosterDay(c.now()); };
    in.onPreviousDay = [&c] { c.days().stepRosterDay(-1); };
    in.onNextDay = [&c] { c.days().stepRosterDay(+1); };
    in.hasLinkedSpace = space.has_value();
    in.spaceColour = space ? affiliated::spaceColour(*space) : kDefaultSpace;
    in.onOpenSpaceLink = [this] { openSpaceLink(); };
    in.viewMode = cardView(s.rosterViewMode);
    in.onViewModeChanged = [&c](widgets::RosterViewMode mode) {
        c.setRosterViewMode(stateView(mode));
    };
    // The card is given at least 0, but builtFocus_ keeps the raw value. clockTicked compares it
    // with another raw value, so a negative focus still equals itself there.
    in.sessionFocus = std::max(0, focus);
    in.onPreviousSession = [&c] { c.moveRosterSessionFocus(-1); };
    in.onNextSession = [&c] { c.moveRosterSessionFocus(+1); };
    in.onFocusNow = [&c] { c.focusCurrentRosterSession(); };
    in.onAddToSlot = [this](int slot) { return openAddToSlotDialog(slot); };
    in.onOpenSlotSession = [this](int slot) { return openSlotSession(slot); };
    in.onMoveStudent = [&c](const QString& slug, int from, int to) {
        c.moveStudentToSlot(slug, from, to);
    };
    in.onRemoveStudent = [&c](const QString& slug, int from) {
        // A drop without a slug cannot name a learner and is ignored.
        if (!slug.isEmpty())
            c.removeStudentByDrag(slug, from);
    };
    // With no catch-up tab these four callbacks stay unset. The two labels are read now, in the
    // language of this build, and used when the selected learners are assigned.
    if (CatchupTab* marks = c.catchupTab()) {
        // The bins mark one learner, or every selected one.
        const bool afrikaans = support::CopyLookup::afrikaansFor(this);
        const QString catchUpLabel = dayCopy(afrikaans).text("day.bin.catchup");
        const QString homeLabel = dayCopy(afrikaans).text("day.bin.home");
        in.onCatchUpDrop = [marks](int slot, const QString& key) {
            async::detach(QStringLiteral("catchup.markCenter"),
                          marks->markCatchUpForStudent(slot, key));
        };
        in.onHomeDrop = [marks](int slot, const QString& key) {
            async::detach(QStringLiteral("catchup.markHome"),
                          marks->markCatchUpForStudent(slot, key, catchup_marks::kHome));
        };
        in.onCatchUpSelected = [marks, catchUpLabel] {
            async::detach(QStringLiteral("catchup.markSelectedCenter"),
                          marks->assignSelectedRosterCatchup(catchUpLabel, catchup_marks::kCenter));
        };
        in.onHomeSelected = [marks, homeLabel] {
            async::detach(QStringLiteral("catchup.markSelectedHome"),
                          marks->assignSelectedRosterCatchup(homeLabel, catchup_marks::kHome));
        };
    }
    in.onRemoveSelected = [&c] {
        async::detach(QStringLiteral("roster.removeSelected"), c.removeSelectedRosterStudents());
    };
    in.toneFromKey = [](const QString& key) {
        return QColor::fromRgba(roster_card::toneFromKey(key));
    };
    in.sessionForSlot = [&c](int i) { return c.rosterSessionForSlot(i); };
    in.headerControls = buildChips();
    in.headerCaption = buildCaption();
    in.lowPower = ui::UiCapabilities::lowPowerUi();
    // Each build makes a new slot list, so its position is kept on the tab: a list scrolled to 320
    // hands 320 to the next card, which then opens at the same place.
    in.slotListScroll = slotListScroll_;
    in.onSlotListScrolled = [this](int value) { slotListScroll_ = value; };
    in.copy = [this](const QString& english) {
        // value() gives a null pointer for a word not in the table, and the English word is then
        // returned unchanged.
        const char* key = cardCopyKeys().value(english);
        return key ? text(key) : english;
    };

    auto* card = new widgets::RosterCard(std::move(in), page);
    card->setObjectName(QStringLiteral("roster-card"));
    card_ = card;
    column->addWidget(card, 1);
    // Must follow the assignment of card_, because it searches the finished card for its parts.
    bindTourKeys();
    return page;
}

QWidget* InstitutionRosterTab::buildCaption() {
    const shared::DashboardPalette& palette = shared::DashboardViewScope::paletteOf(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("roster-caption"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const QString style = QStringLiteral("color: %1;").arg(hexArgb(palette.textPrimary));
    const InstitutionTimetableState* timetable = controller_.timetableState();
    // The loading line stands above the time line and does not replace it, so the last known
    // roster time can still be read during a load.
    if (timetable && timetable->loading) {
        auto* loading = new QLabel(text("caption.loading"), box);
        loading->setStyleSheet(style);
        column->addWidget(loading);
    }
    const std::optional<affiliated::TimetableProfile> profile =
        controller_.rosterTimetable().rosterProfile;
    // The start time fills the first placeholder and the duration in minutes the second, so a
    // translation may reorder the sentence as long as the numbers keep their meaning.
    auto* line = new QLabel(
        profile ? text("caption.time").arg(profile->startTime).arg(profile->durationMinutes)
                : text("caption.none"),
        box);
    line->setObjectName(QStringLiteral("roster-caption-time"));
    line->setWordWrap(true);
    line->setStyleSheet(style);
    column->addWidget(line);
    return box;
}

QWidget* InstitutionRosterTab::buildChips() {
    const InstitutionDashboardState& s = controller_.state();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("roster-chips"));
    auto* flow = new widgets::FlowLayout(box, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    struct Chip {
        QRgb accent;
        const char* icon;
        const char* label;
        std::function<void()> tap;
        const char* name;
    };
    // Four fixed chips come from this table, while select and clear follow separately because they
    // depend on the selection. The label is a copy key, and the last field is the widget's object
    // name, which stays the same in both languages.
    QList<Chip> chips{
        {0xFFFFA726, "🕒", "chip.setTime",
         [sheets = timetableSheets_] {
             async::detach(QStringLiteral("roster.setTime"), sheets->openRosterTimeSheet());
         },
         "roster-chip-time"},
        {0xFF26C6DA, "🗂", "chip.spaces",
         [sheets = timetableSheets_] {
             async::detach(QStringLiteral("roster.spaces"), sheets->openTimetablePopupSheet());
         },
         "roster-chip-spaces"},
        {0xFF9CCC65, "🔄", "chip.refresh", [this] { refreshRoster(); }, "roster-chip-refresh"},
        {0xFFEC407A, "📅", "chip.generate",
         [this] {
             WeeklyRosterSheetHooks hooks;
             hooks.learners = learners_;
             async::detach(QStringLiteral("roster.generate"),
                           openWeeklyRosterGenerator(this, QPointer(&controller_), hooks));
         },
         "roster-chip-generate"},
    };
    InstitutionDashboardController& c = controller_;
    for (const Chip& chip : chips) {
        QPushButton* b = headerChip(this, QColor::fromRgba(chip.accent),
                                    QString::fromUtf8(chip.icon), text(chip.label), chip.tap);
        b->setObjectName(QString::fromLatin1(chip.name));
        flow->addWidget(b);
    }
    const int selected = s.selectedRosterSlugs.size();
    // Three labels for one button: outside selection mode it offers to select, inside with nothing
    // chosen it says done, and with 3 chosen it shows the done text with 3 filled in.
    const QString selectLabel = !s.rosterSelectionMode ? text("chip.select")
                                : selected == 0        ? text("chip.done")
                                                       : text("chip.doneCount").arg(selected);
    QPushButton* select =
        headerChip(this, QColor::fromRgba(0xFFFFC107),
                   s.rosterSelectionMode ? QStringLiteral("☑") : QStringLiteral("☐"), selectLabel,
                   [&c] { c.toggleRosterSelectionMode(); });
    select->setObjectName(QStringLiteral("roster-chip-select"));
    flow->addWidget(select);
    // Offered only when there is something to clear. The selection is part of shownSignature, so a
    // change in it brings the chip in or out at the next refresh.
    if (s.rosterSelectionMode && selected > 0) {
        QPushButton* clear = headerChip(this, QColor::fromRgba(0xFFEF5350), QStringLiteral("✖"),
                                        text("chip.clear"), [&c] { c.clearRosterSelection(); });
        clear->setObjectName(QStringLiteral("roster-chip-clear"));
        flow->addWidget(clear);
    }
    return box;
}

// Called by the card through buildStudentPill for a learner in a slot. Besides returning the pill
// it adds it to pills_ and, for the first learner, binds the tour keys, so calling it for another
// purpose would disturb both.
QWidget* InstitutionRosterTab::slotStudentPill(const roster::RosterEntry& entry, int slotIndex) {
    const InstitutionDashboardState& s = controller_.state();
    const QString key = entry.key();
    // The lesson start and the ticket read the learner's row.
    const QVariantMap learner = entry.learner.toRow();
    // A pill must not be blank: the name comes first, then the slug, then a general word for a
    // student.
    QString name = entry.name();
    if (name.isEmpty())
        name = db::LearnerRow::text(entry.learner.slug);
    if (name.isEmpty())
        name = text("pill.student");
    // The tone comes from the key when there is one, so correcting a learner's name does not
    // change the colour. The name serves as the source just for an entry without a key.
    const QColor tone = QColor::fromRgba(roster_card::toneFromKey(key.isEmpty() ? name : key));
    // Slot and key must both match, since a learner may stand in more than one slot and the tour
    // should point at a single pill.
    const bool anchor = s.firstRosterSlotIndex == slotIndex && s.firstRosterSlug == key;
    const bool afrikaans = support::CopyLookup::afrikaansFor(this);

    InstitutionStudentActionPill::Inputs in;
    in.name = name;
    in.learnerKey = key;
    in.accent = tone;
    const QString avatar = entry.avatar();
    if (!avatar.isEmpty())
        in.avatar = avatar;
    // This set is asked with a trimmed, lower-case key, so it has to hold slugs in that form: "
    // Ann-01 " is looked up as "ann-01". The selection further down uses the key unchanged.
    if (s.homeLessonEligibleSlugs.contains(key.trimmed().toLower()))
        in.badges.append(roster_pill::homeLessonEligibilityBadge(afrikaans));
    if (!key.isEmpty() && attendance_) {
        const QList<schedule::AttendanceResponse> responses = attendance_();
        // The day is matched as a local calendar date. A selectedDay that is 22:00 in UTC already
        // belongs to the next date at UTC+2, and without the conversion the request would be
        // sought on the wrong day.
        if (const auto request = roster_card::scheduleRequestFor(
                responses, controller_.rosterTimetable(), s,
                s.selectedDay.toLocalTime().date().toString(Qt::ISODate),
                roster_card::slotTimeString(s, slotIndex), entry))
            in.badges.append(roster_pill::guardianScheduleRequestBadge(*request, afrikaans));
    }
    // The pill's Play starts the learner's lesson; the product's day services always give the
    // starter.
    std::function<void()> onPlay;
    // Without a starter onPlay stays empty, yet the Play orb is still made, so the actions keep
    // their order and the tour still has a Play to point at.
    if (LessonStarter* starter = controller_.lessons()) {
        const QString slug = key;
        onPlay = [starter, slug, learner] {
            async::detach(QStringLiteral("lesson.startFromRoster"),
                          starter->startLessonForStudent(slug, learner));
        };
    }
    InstitutionActionOrb* play = InstitutionStudentActionPill::buildActionOrb(
        QColor::fromRgba(0xFF6C63FF), QStringLiteral("▶"), std::move(onPlay), text("pill.play"), 44,
        22);
    in.actions.append(play);
    // The ticket action stands between Play and Edit, and is added only for a learner whose row
    // has a ticket.
    if (const db::LearnerRow ticketLearner = db::LearnerRow::fromRow(learner);
        studentHasTicket(ticketLearner))
        in.actions.append(new StudentTicketAction(ticketLearner));
    // The pill's Edit opens the learner's dashboard.
    const QPointer<InstitutionDashboardController> alive(&controller_);
    const QString editSlug = key;
    InstitutionActionOrb* edit = InstitutionStudentActionPill::buildActionOrb(
        QColor::fromRgba(0xFF5AB0F7), QStringLiteral("✎"),
        [alive, editSlug] {
            async::detach(QStringLiteral("roster.editLearner"),
                          openStudentDashboardBySlug(alive, editSlug));
        },
        text("pill.edit"), 44, 22);
    in.actions.append(edit);
    in.selected = s.selectedRosterSlugs.contains(key);
    if (s.rosterSelectionMode) {
        InstitutionDashboardController& c = controller_;
        // Set only in selection mode; in the usual mode the pill gets no select handler and can be
        // dragged.
        in.onSelect = [&c, key] { c.toggleRosterStudentSelection(key); };
    }
    // Copied out before in is moved into the pill, since the drag chip needs the avatar later.
    const std::optional<QString> chipAvatar = in.avatar;
    auto* pill = new InstitutionStudentActionPill(*learners_, std::move(in));
    pill->setObjectName(QStringLiteral("roster-pill-") + key);
    pill->setMaximumWidth(360);
    // Every rebuild makes new widgets, so the keys are bound again each time; otherwise they would
    // go on naming the old card's pill.
    if (anchor) {
        keys_.playAction.bind(play);
        keys_.editAction.bind(edit);
        keys_.firstPill.bind(pill);
    }
    pills_.append(pill);
    // Dragging and selecting exclude each other, so a press that wanders a little while learners
    // are being chosen does not carry one off.
    if (!s.rosterSelectionMode) {
        QPointer<InstitutionRosterTab> tab(this);
        std::shared_ptr<const widgets::LearnerComponentServices> services = learners_;
        // The chip is drawn when a drag begins, not for every pill at each build. It may hold the
        // plain pill pointer because the starter that owns this function is a child of that pill.
        auto chip = [services, pill, key, chipAvatar, name, tone] {
            return roster_pill::compactDragChip(*services, pill, key, chipAvatar, name, tone);
        };
        new PillDragStarter(pill, key, slotIndex, std::move(chip), [tab](bool on) {
            if (!tab)
                return;
            // The flag that rebuild checks. On release the card's drag scrolling is stopped as
            // well, whether or not the drop landed anywhere.
            tab->dragging_ = on;
            if (!on && tab->card_)
                tab->card_->stopDragScroll();
            // The callback runs inside the pill's own event handling, and a rebuild would take
            // that pill away. Posting it with a zero timer lets the handler return first.
            if (!on && tab->rebuildPending_)
                QTimer::singleShot(0, tab.data(), [tab] {
                    if (tab)
                        tab->rebuild();
                });
        });
    }
    return pill;
}

// Finds the card's parts by object name, so a name changed on the card must be changed here too. A
// part the card did not make, such as bins that are not shown, is skipped.
void InstitutionRosterTab::bindTourKeys() {
    if (!card_)
        return;
    if (auto* day = card_->findChild<QWidget*>(QStringLiteral("roster-day-pill")))
        keys_.dayPicker.bind(day);
    if (auto* space = card_->findChild<QWidget*>(QStringLiteral("roster-space-chip")))
        keys_.teachingSpace.bind(space);
    if (auto* list = card_->findChild<QWidget*>(QStringLiteral("roster-slot-list")))
        keys_.slotList.bind(list);
    if (auto* bins = card_->findChild<QWidget*>(QStringLiteral("roster-bins")))
        keys_.dropBins.bind(bins);
    // Bins are asked for by their English words in both languages, so these literals are
    // identifiers and must not be translated.
    if (auto* bin = card_->bin(QStringLiteral("Catch-Up")))
        keys_.catchupBin.bind(bin);
    if (auto* bin = card_->bin(QStringLiteral("Do-At-Home")))
        keys_.homeBin.bind(bin);
    if (auto* bin = card_->bin(QStringLiteral("Remove")))
        keys_.removeBin.bind(bin);
    // Points at the tile of the same slot whose pill was bound in slotStudentPill. With no anchor,
    // as on a day without learners, the first-slot key is not bound here.
    const std::optional<int> anchor = controller_.state().firstRosterSlotIndex;
    if (anchor)
        if (QWidget* tile = card_->slotTile(*anchor))
            keys_.firstSlot.bind(tile);
}

async::OwnedTask InstitutionRosterTab::pickDay() {
    // The picker starts on the local date of the selected day, matching the date used for schedule
    // requests.
    auto pick = pickRosterDay(this, controller_.state().selectedDay.toLocalTime().date(),
                              support::CopyLookup::afrikaansFor(this));
    const std::optional<QDate> picked = co_await std::move(pick);
    // No date means the picker was dismissed, and the day stays. A picked date becomes local
    // midnight, so the toLocalTime().date() used elsewhere in this tab gives the same date back.
    if (picked)
        controller_.days().changeRosterDay(QDateTime(*picked, QTime(0, 0), Qt::LocalTime));
}

void InstitutionRosterTab::refreshRoster() {
    async::detach(QStringLiteral("roster.refresh"), controller_.days().refreshTessalyRoster());
}

void InstitutionRosterTab::announceRefreshStatus(const std::optional<QString>& status) {
    // The status line is a live region: a screen reader hears each new outcome once, though
    // the line is built again with every redraw.
    if (status == announcedStatus_)
        return;
    // An empty status is stored as well, so the same words after a gap count as new: "Done",
    // nothing, "Done" is announced twice, while "Done" across two redraws is announced once.
    announcedStatus_ = status;
    if (!status || !status_)
        return;
    ++statusAnnouncements_;
    QPointer<QLabel> line(status_);
    // Waits for the event loop, so the label is part of the finished page when the event goes out.
    // Another rebuild may delete the label first, which the weak pointer catches.
    QTimer::singleShot(0, this, [line] {
        if (!line)
            return;
        QAccessibleEvent changed(line.data(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    });
}

QCoro::Task<void> InstitutionRosterTab::openAddToSlotDialog(int slotIndex) {
    QPointer<InstitutionRosterTab> self(this);
    InstitutionDashboardController* c = &controller_;
    QPointer<InstitutionDashboardController> alive(c);
    // The list is drawn up when the dialog opens, while the placed-elsewhere test asks the
    // controller live and answers false once it is gone.
    auto* dialog = new AddToSlotDialog(
        this, controller_.pickListFor(slotIndex),
        [alive, slotIndex](const QString& key) {
            return alive && alive->placedElsewhere(key, slotIndex);
        },
        support::CopyLookup::afrikaansFor(this));
    // Shared with the dialog, so the choice can still be read after the dialog has closed and been
    // destroyed.
    const std::shared_ptr<QStringList> chosen = dialog->chosen();
    dialog->open();
    auto answered = support::ModalLayer::wait(dialog->state());
    const std::optional<int> answer = co_await std::move(answered);
    // Tab and controller may both have gone while the dialog was open, so they are tested before
    // use. Only answer 1 with at least one learner goes on; closing the dialog or confirming an
    // empty choice changes nothing.
    if (!self || !alive || answer != 1 || chosen->isEmpty())
        co_return;
    auto place = alive->assignStudentsToSlot(slotIndex, *chosen);
    co_await std::move(place);
}

// ---- Slot sessions and the linked teaching space ----

void InstitutionRosterTab::setTimetableEditors(TimetableEditorOpeners editors) {
    // Replaces the openers set by wireTimetableSheets. They are read when a sheet is opened, so a
    // sheet already open keeps those it was given.
    timetableEditors_ = std::move(editors);
}

// Hands the task back to the card, which can wait for the sheet to finish; openSpaceLink answers a
// callback without a result and so detaches its task.
QCoro::Task<void> InstitutionRosterTab::openSlotSession(int slotIndex) {
    return openSlotSessionSheet(this, DashboardHandle(&controller_), slotIndex, timetableEditors_);
}

void InstitutionRosterTab::openSpaceLink() {
    async::detach(
        QStringLiteral("roster.spaceLink"),
        openRosterTeachingSpaceLinkSheet(this, DashboardHandle(&controller_), timetableEditors_));
}

} // namespace tessaly::institution

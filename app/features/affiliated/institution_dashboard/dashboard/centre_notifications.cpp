/*
 * Keeps the dashboard's list and count of new centre notifications in step with the centre's
 * inbox, and takes an opened notification to the tab where its work is. Items enter the list
 * through a load; they leave it when opened here or when the process-wide read event reports them
 * read elsewhere. Push taps arrive through a binding built in the constructor, which calls back
 * into the same load and open methods. List and count live in the shared dashboard state, so each
 * change to them ends in notifyChanged. Work that resumes after a wait first checks that this
 * object, the dashboard and the account scope are still the ones it started with.
 */
#include "app/features/affiliated/institution_dashboard/dashboard/centre_notifications.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/affiliated/institution_dashboard/dashboard/day_navigation.h"
#include "app/features/affiliated/institution_dashboard/dashboard/institution_dashboard_controller.h"
#include "app/features/affiliated/institution_dashboard/dashboard/learners_tab.h"
#include "app/features/affiliated/institution_dashboard/providers/institution_students_providers.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_day.h"
#include "app/features/affiliated/institution_dashboard/roster/roster_timing.h"

#include <QPointer>
#include <algorithm>
#include <stdexcept>

namespace tessaly::institution {

namespace {

int countNewCentreWork(const QList<QVariantMap>& items) {
    int n = 0;
    for (const QVariantMap& item : items)
        n += notifications::isCentreNewNotification(item) ? 1 : 0;
    return n;
}

} // namespace

CentreNotifications::CentreNotifications(InstitutionDashboardController& dashboard,
                                         std::shared_ptr<const CentreNotificationServices> services,
                                         Hooks hooks)
    : dashboard_(dashboard), services_(std::move(services)), hooks_(std::move(hooks)) {
    // These four services are called later without a null check, so a missing one is refused here.
    // A missing hook is tolerated instead, because hooks are tested before use.
    if (!services_ || !services_->makeInbox || !services_->pushTaps ||
        !services_->currentSyncScope || !services_->scopeRevision)
        throw std::invalid_argument("CentreNotifications needs its services");
    inbox_ = services_->makeInbox(true);
    if (!inbox_)
        throw std::invalid_argument("CentreNotifications needs an inbox");
    // The signal's sender is process-wide and outlives this dashboard. The connection is kept so
    // that dispose can cut it before the object itself is destroyed.
    opened_ = connect(&notifications::ActivityInboxRepository::opened(),
                      &notifications::ActivityInboxOpened::changed, this,
                      [this] { onInstitutionNotificationOpened(); });
    // The binding's callbacks hold a guarded pointer, not this, since a tap or refresh may be
    // answered after the dashboard has closed. Each callback then does nothing or returns a
    // neutral value.
    QPointer<CentreNotifications> self(this);
    notifications::PushInboxBinding::Deps b;
    b.taps = services_->pushTaps;
    b.source = notifications::inboxSource(*inbox_);
    b.open = [self](QVariantMap item) -> QCoro::Task<void> {
        if (self) {
            auto open = self->openActivity(std::move(item));
            co_await std::move(open);
        }
    };
    b.active = [self] { return self && self->alive(); };
    b.routeCurrent = [self] { return self && self->dashboard_.dashboardVisible(); };
    b.refresh = [self]() -> QCoro::Task<void> {
        if (self) {
            auto load = self->loadInstitutionNotifications(true);
            co_await std::move(load);
        }
    };
    b.currentSyncScope = services_->currentSyncScope;
    b.showOpenFailed = [self] {
        if (self && self->hooks_.showOpenFailed)
            self->hooks_.showOpenFailed();
    };
    b.now = [self] { return self ? self->dashboard_.now() : QDateTime::currentDateTime(); };
    // Read once, while the binding is built; changing the flag later would have no effect on it.
    b.startTimer = hooks_.pushTimer;
    push_ = std::make_unique<notifications::PushInboxBinding>(std::move(b));
}

CentreNotifications::~CentreNotifications() {
    dispose();
}

void CentreNotifications::setHooks(Hooks hooks) {
    // The screen may replace its callbacks at any time, but the timer choice was already used by
    // the constructor, so the stored value is carried over whatever the new hooks say.
    hooks.pushTimer = hooks_.pushTimer;
    hooks_ = std::move(hooks);
}

void CentreNotifications::dispose() {
    // The destructor calls this too, so a second call has to be harmless.
    if (disposed_)
        return;
    disposed_ = true;
    disconnect(opened_);
    if (push_)
        push_->dispose();
}

bool CentreNotifications::alive() const {
    return !disposed_ && dashboard_.mounted();
}

QCoro::Task<void> CentreNotifications::loadInstitutionNotifications(bool force) {
    // Remembered before the wait, to be compared with the scope in force when the answer arrives.
    const std::optional<QString> scope = services_->currentSyncScope();
    QPointer<CentreNotifications> self(this);
    // A counter, not a flag: with two loads overlapping it goes 1, 2, 1, 0, and loading() stays
    // true until the last one ends.
    ++loading_;
    std::optional<QList<QVariantMap>> items;
    try {
        auto load = inbox_->load(force);
        items = co_await std::move(load);
    } catch (...) {
        debugLog(QStringLiteral("⚠️ centre notifications failed: ") +
                 logErrorText(std::current_exception()));
    }
    // The object may have been destroyed during the wait, so no member, not even the counter, may
    // be touched before this check.
    if (!self)
        co_return;
    // Lowered before the checks below, so that failed and stale loads are counted down as well.
    --loading_;
    // A failed load, or one that answers after an account or centre switch, changes nothing.
    if (!items || !alive() || services_->currentSyncScope() != scope)
        co_return;
    InstitutionDashboardState& s = dashboard_.mutableState();
    s.institutionNotifications.clear();
    for (const QVariantMap& item : *items)
        if (notifications::isCentreNewNotification(item))
            s.institutionNotifications.append(item);
    // The list was filtered while it was filled, so its size is the count.
    s.newNotificationCount = int(s.institutionNotifications.size());
    dashboard_.notifyChanged();
}

void CentreNotifications::removeById(const QString& id) {
    InstitutionDashboardState& s = dashboard_.mutableState();
    s.institutionNotifications.erase(
        std::remove_if(s.institutionNotifications.begin(), s.institutionNotifications.end(),
                       [&](const QVariantMap& item) {
                           return item.value(QStringLiteral("id")).toString() == id;
                       }),
        s.institutionNotifications.end());
    // Counted afresh instead of lowered by one, so an id that is not in the list, or one already
    // removed, leaves the count right.
    s.newNotificationCount = countNewCentreWork(s.institutionNotifications);
    dashboard_.notifyChanged();
}

// The event reaches each open dashboard, and also reports reads made in other inboxes, so the
// value is matched against this session before anything is dropped.
void CentreNotifications::onInstitutionNotificationOpened() {
    if (!alive())
        return;
    const std::optional<QVariantMap>& value =
        notifications::ActivityInboxRepository::opened().value();
    if (!value)
        return;
    const std::optional<QString> scope = services_->currentSyncScope();
    // Only a read in this account's centre inbox, in this session, counts. A restored session
    // may not know its scope at once: the inbox's own last key stands for it then.
    const std::optional<QString> expected =
        scope ? std::optional<QString>(
                    notifications::ActivityInboxRepository::storeKeyFor(*scope, true))
              : inbox_->lastKey();
    // With neither a scope nor a last key there is nothing to compare with, and the event is
    // ignored.
    if (!expected || value->value(QStringLiteral("institution")).toBool() != true ||
        value->value(QStringLiteral("revision")).toInt() != services_->scopeRevision() ||
        value->value(QStringLiteral("key")).toString() != *expected)
        return;
    removeById(value->value(QStringLiteral("id")).toString());
}

QCoro::Task<void> CentreNotifications::openActivity(QVariantMap item) {
    if (!alive() || !notifications::isCentreWorkNotification(item))
        co_return;
    // Dropped before routing, so the item leaves the list whichever destination follows, including
    // one that just shows a message.
    removeById(item.value(QStringLiteral("id")).toString());
    const QString destination = item.value(QStringLiteral("destination")).toString().trimmed();
    InstitutionDashboardController& c = dashboard_;
    if (destination == u"game") {
        c.showSnackBar(c.text(QStringLiteral("inbox.game")));
        co_return;
    }
    if (destination == u"lesson_result") {
        c.setCurrentTab(kCatchupTab);
        // The tab change is announced before the reveal hook runs, since the hook brings a section
        // of that tab into view.
        c.notifyChanged();
        c.invalidateCatchupTabProviders();
        if (hooks_.revealHomeDone) {
            QPointer<CentreNotifications> self(this);
            auto reveal = hooks_.revealHomeDone();
            co_await std::move(reveal);
            Q_UNUSED(self);
        }
        co_return;
    }
    if (destination == u"schedule") {
        const QString dayText = item.value(QStringLiteral("day")).toString().trimmed();
        // The first ten characters are tried as a date: "2024-03-05T09:00" gives 5 March 2024 as
        // written, with no time zone conversion. Text that fails this is parsed whole and turned
        // into local time.
        QDate day = QDate::fromString(dayText.left(10), Qt::ISODate);
        if (!day.isValid())
            day = QDateTime::fromString(dayText, Qt::ISODateWithMs).toLocalTime().date();
        // Without a readable day the roster tab still opens, on the day already shown.
        if (day.isValid()) {
            // As a day change does: the shown day's placements go with it, so the old day's
            // learners never stand under the new day until its load (nor get written into it).
            if (DashboardDayAccess* access = c.dayAccess())
                access->cacheShownRosterDay();
            const bool cached = c.days().applyCachedRosterAssignments(day);
            InstitutionDashboardState& s = c.mutableState();
            s.selectedDay = QDateTime(day, QTime(0, 0), Qt::LocalTime);
            const InstitutionTimetableState* t = c.timetableState();
            s.slotStarts = dashboard::buildDaySlots(
                day, std::nullopt, dashboard::RosterTiming{s.dayStartTime, s.slotLength},
                t ? dashboard::rosterTimingProfile(*t) : std::nullopt);
            s.focusedSessionIndex = -1;
            if (cached) {
                s.firstRosterSlug = dashboard::computeFirstRosterSlug(s.slotAssignments);
            } else {
                // Nothing is cached for the new day, so all that was derived from the old
                // placements is emptied together; the learners' tags are recomputed from the
                // emptied index.
                s.exactSlots.clear();
                s.invalidBookingCount = 0;
                s.slotAssignments.clear();
                s.studentSlotIndex.clear();
                dashboard::updateStudentScheduledTags(s.students, s.studentSlotIndex, s.slotStarts);
                s.firstRosterSlug.reset();
            }
        }
        c.setCurrentTab(kRosterTab);
        c.notifyChanged();
        // Comes after the selected day is set, because the binding reads that day to decide what
        // to watch.
        c.days().bindScheduleDayStream();
        async::detach(QStringLiteral("inbox.scheduleDay"), c.loadShownRoster(false, true));
        if (LearnersTab* learners = c.learnersTab())
            async::detach(QStringLiteral("inbox.attendance"),
                          learners->refreshAttendanceResponses());
        co_return;
    }
    // Any other destination, an empty one included, leads to the learners tab, filtered by the
    // learner's name.
    c.setCurrentTab(kStudentsTab);
    c.notifyChanged();
    if (LearnersTab* learners = c.learnersTab()) {
        // A filter mode left from earlier could hide the learner, so it is set back to "all"
        // before the name is applied.
        learners->cells().studentFilterMode().set(QStringLiteral("all"));
        learners->filterStudents(item.value(QStringLiteral("studentName")).toString());
    }
}

} // namespace tessaly::institution

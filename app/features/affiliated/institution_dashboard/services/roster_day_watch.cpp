/*
 * Three document listeners and a fallback timer all lead to scheduleRefresh(), which raises
 * counter_ and restarts the single-shot timer whose timeout runs read(). The rows reach onNext
 * only if counter_ has not moved during the read, so a result overtaken by a newer signal is
 * dropped. Both scheduling and delivery depend on open(), so a cancelled watch or a changed
 * session scope silences them.
 */
#include "app/features/affiliated/institution_dashboard/services/roster_day_watch.h"

#include "app/core/detach.h"
#include "app/core/log.h"

namespace tessaly::institution {

using namespace app::cloud;

RosterDayWatcher::RosterDayWatcher(QObject* owner, Inputs inputs)
    : QObject(owner), inputs_(std::move(inputs)) {
    debounce_.setSingleShot(true);
    debounce_.setInterval(inputs_.debounce);
    connect(&debounce_, &QTimer::timeout, this,
            [this] { async::detach(QStringLiteral("roster.watch"), read()); });
    poll_.setInterval(inputs_.poll);
    connect(&poll_, &QTimer::timeout, this, [this] { scheduleRefresh(); });
}

void RosterDayWatcher::start() {
    const CollectionRef tenant = CollectionRef::fromSegments({QStringLiteral("tenants")});
    const DocumentRef tenantDoc = tenant.doc(inputs_.tenantId);
    const auto onError = [this](const CloudException& e) { listenerFailed(e); };
    // The documents of the day; the store filters on one field, the day narrows the most.
    const Query entries = Query::whereEqual(tenantDoc.collection(QStringLiteral("scheduleEntries")),
                                            QStringLiteral("day"), FieldValue(inputs_.day));
    listeners_ << inputs_.documents->listen(
        this, entries,
        [this](const QuerySnapshot& snap) {
            if (!snap.fromCache)
                scheduleRefresh();
        },
        onError);
    listeners_ << inputs_.documents->listenDocument(
        this,
        tenantDoc.collection(QStringLiteral("scheduleDayStates"))
            .doc(inputs_.centreId + QStringLiteral("__") + inputs_.day),
        [this](const DocumentSnapshot& snap) {
            if (!snap.fromCache)
                scheduleRefresh();
        },
        onError);
    listeners_ << inputs_.documents->listen(
        this,
        Query::all(tenantDoc.collection(QStringLiteral("centres"))
                       .doc(inputs_.centreId)
                       .collection(QStringLiteral("weeklyRosterPatterns"))),
        [this](const QuerySnapshot& snap) {
            if (!snap.fromCache)
                scheduleRefresh();
        },
        onError);
    // The first read is not tied to a listener, so rows can arrive even if none of them reports.
    scheduleRefresh();
}

void RosterDayWatcher::cancel() {
    closed_ = true;
    debounce_.stop();
    poll_.stop();
    for (ListenerHandle& l : listeners_)
        l.cancel();
    listeners_.clear();
}

void RosterDayWatcher::scheduleRefresh() {
    if (!open())
        return;
    ++counter_;
    debounce_.start();
}

// The first failure starts the poll and later ones leave it running, as a restart would push the
// next tick back. It then runs until cancel().
void RosterDayWatcher::listenerFailed(const CloudException& error) {
    debugLog(QStringLiteral("[warn] shared roster firestore watch failed: ") + error.logDetail());
    if (closed_ || poll_.isActive())
        return;
    poll_.start();
}

async::OwnedTask RosterDayWatcher::read() {
    if (!open())
        co_return;
    // A timeout during a running read only sets a flag, so several of them still lead to one
    // follow-up.
    if (inFlight_) {
        readAgain_ = true;
        co_return;
    }
    inFlight_ = true;
    // If the read starts at 4 and a snapshot raises the counter to 5, the rows are discarded and
    // the refresh already scheduled delivers newer ones.
    const quint64 noted = counter_;
    std::optional<QList<Json>> rows;
    try {
        auto load = inputs_.read();
        rows = co_await std::move(load);
    } catch (...) {
        // The read logs its own failures; nothing else is expected here.
        debugLog(QStringLiteral("[warn] authoritative roster API load failed: ") +
                 logErrorText(std::current_exception()));
    }
    if (open() && counter_ == noted && rows)
        inputs_.onNext(*rows);
    inFlight_ = false;
    // The follow-up goes back through the debounce, so it joins any signals still arriving.
    if (readAgain_ && open()) {
        readAgain_ = false;
        scheduleRefresh();
    }
}

} // namespace tessaly::institution

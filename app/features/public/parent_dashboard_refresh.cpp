/*
 * Runs the dashboard's load as a detached coroutine and lets callers wait on a shared gate. run()
 * joins the gate in inFlight_ or makes a new one for runJob(), which opens it once the job has
 * ended or failed. A load is known by its generation and gate together; invalidate() drops both,
 * so an older load ends without touching the state.
 */
#include "app/features/public/parent_dashboard_refresh.h"

#include "app/core/detach.h"

namespace tessaly::parent {

ParentDashboardRefresh::ParentDashboardRefresh(QObject* parent) : QObject(parent) {}

ParentDashboardRefresh::~ParentDashboardRefresh() {
    *alive_ = false;
}

void ParentDashboardRefresh::notify() {
    if (!disposed_)
        Q_EMIT changed();
}

QCoro::Task<void> ParentDashboardRefresh::run(Job job) {
    if (disposed_)
        co_return;
    std::shared_ptr<async::Gate> done = inFlight_;
    if (!done) {
        done = std::make_shared<async::Gate>();
        // Stored before notify(), so a changed() slot that calls run() again joins this load
        // instead of starting a second.
        inFlight_ = done;
        lastError_ = nullptr;
        notify();
        async::detach(QStringLiteral("parent.dashboard"),
                      runJob(std::move(job), generation_, done));
    }
    co_await done->wait();
}

QCoro::Task<void> ParentDashboardRefresh::runJob(Job job, int generation,
                                                 std::shared_ptr<async::Gate> done) {
    // Copied before the first suspension: the object may be gone when the job ends, and this flag
    // must be tested before any member.
    const std::shared_ptr<bool> alive = alive_;
    std::exception_ptr failure;
    try {
        auto task = job();
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (*alive && !disposed_) {
        // Only this load's own generation may change the state: an invalidation during it
        // started another one, which a stale end must not touch.
        if (generation == generation_ && inFlight_ == done) {
            if (failure)
                lastError_ = failure;
            else
                ready_ = true;
            inFlight_.reset();
            notify();
        }
    }
    // Opened for stale loads too, or their callers in run() would wait forever.
    done->open();
}

void ParentDashboardRefresh::markReady() {
    if (disposed_ || ready_)
        return;
    ready_ = true;
    notify();
}

void ParentDashboardRefresh::invalidate() {
    if (disposed_)
        return;
    ++generation_;
    // The running job is not stopped; the next run() starts a new load beside it.
    inFlight_.reset();
    ready_ = false;
    lastError_ = nullptr;
    notify();
}

void ParentDashboardRefresh::dispose() {
    disposed_ = true;
    inFlight_.reset();
    disconnect(this, &ParentDashboardRefresh::changed, nullptr, nullptr);
}

} // namespace tessaly::parent

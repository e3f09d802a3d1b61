#pragma once

#include "app/core/async.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <exception>
#include <functional>
#include <memory>

namespace tessaly::parent {

// The parent dashboard's load gate: one load at a time, and a load started before an
// invalidation (a change of account, a refresh) can no longer mark the dashboard ready or report
// its error. changed() follows every change of its state.
class ParentDashboardRefresh : public QObject {
    Q_OBJECT
public:
    using Job = std::function<QCoro::Task<void>()>;

    explicit ParentDashboardRefresh(QObject* parent = nullptr);
    ~ParentDashboardRefresh() override;

    // Completes, never with an error, when the load has ended. While one runs, a further call
    // joins it whatever job it passes; after dispose nothing runs.
    QCoro::Task<void> run(Job job);
    void markReady();
    void invalidate();
    void dispose();

    bool ready() const { return ready_; }
    bool loading() const { return inFlight_ != nullptr; }
    // The failure of the last load of the current generation, or null.
    std::exception_ptr lastError() const { return lastError_; }
    int generation() const { return generation_; }
    bool disposed() const { return disposed_; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runJob(Job job, int generation, std::shared_ptr<async::Gate> done);
    void notify();

    std::shared_ptr<async::Gate> inFlight_;
    bool ready_ = false;
    std::exception_ptr lastError_;
    int generation_ = 0;
    bool disposed_ = false;
    // Outlives the object for jobs still running after it is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tessaly::parent

/*
 * Serves a centre's assignments from two cached lists, one of every status and one of active work.
 * The active list is built from the full one while that is short, and from three requests by
 * status once it is long. The loaders know the shared Lists only weakly and fail with "Account
 * changed" when it is gone.
 */
#include "app/features/affiliated/institution_dashboard/services/centre_assignment_reader.h"

#include <stdexcept>

namespace tessaly::institution {

using Refresh = api::ScopedRefresh<QList<Json>>;

// Owned by the reader and, during a read, by the waiting call too.
struct CentreAssignmentReader::Lists {
    Fetch fetch;
    std::unique_ptr<Refresh> all;
    std::unique_ptr<Refresh> active;
};

namespace {

QCoro::Task<QList<Json>> fetchAll(std::weak_ptr<CentreAssignmentReader::Lists> weak) {
    const auto lists = weak.lock();
    if (!lists)
        throw api::StateError(QStringLiteral("Account changed"));
    auto fetch = lists->fetch(std::nullopt);
    co_return co_await std::move(fetch);
}

QCoro::Task<QList<Json>> fetchActive(std::weak_ptr<CentreAssignmentReader::Lists> weak) {
    auto lists = weak.lock();
    if (!lists)
        throw api::StateError(QStringLiteral("Account changed"));
    auto reading = lists->all->read();
    // Let go during the wait, so that a running load does not keep the lists of a discarded reader
    // alive.
    lists.reset();
    QList<Json> every = co_await std::move(reading);
    // 299 rows are returned whole, other statuses included; 300 rows lead to the requests by
    // status.
    if (every.size() < CentreAssignmentReader::kActiveByStatusFrom)
        co_return every;
    lists = weak.lock();
    if (!lists)
        throw api::StateError(QStringLiteral("Account changed"));
    // The three requests run side by side.
    auto assigned = lists->fetch(QStringLiteral("assigned"));
    auto inProgress = lists->fetch(QStringLiteral("in_progress"));
    auto started = lists->fetch(QStringLiteral("started"));
    lists.reset();
    QList<Json> out = co_await std::move(assigned);
    const QList<Json> second = co_await std::move(inProgress);
    const QList<Json> third = co_await std::move(started);
    out.append(second);
    out.append(third);
    co_return out;
}

} // namespace

CentreAssignmentReader::CentreAssignmentReader(Fetch fetch, ScopeKey scopeKey, api::Clock clock)
    : lists_(std::make_shared<Lists>()) {
    if (!fetch || !scopeKey || !clock)
        throw std::invalid_argument("CentreAssignmentReader needs its fetch, scope key and clock");
    lists_->fetch = std::move(fetch);
    // Lists owns both loaders, so a strong pointer inside them would form a cycle and never be
    // freed.
    std::weak_ptr<Lists> weak = lists_;
    lists_->all = std::make_unique<Refresh>(
        scopeKey, [weak] { return fetchAll(weak); }, kFreshFor, clock);
    lists_->active = std::make_unique<Refresh>(
        scopeKey, [weak] { return fetchActive(weak); }, kFreshFor, clock);
}

// The lists come back as values: a caller changing its rows never touches the cached ones.
QCoro::Task<QList<Json>> CentreAssignmentReader::all() {
    // Keeps the lists alive through the wait, even if the reader is destroyed meanwhile.
    auto lists = lists_;
    auto reading = lists->all->read();
    QList<Json> rows = co_await std::move(reading);
    co_return rows;
}

QCoro::Task<QList<Json>> CentreAssignmentReader::active() {
    auto lists = lists_;
    auto reading = lists->active->read();
    QList<Json> rows = co_await std::move(reading);
    co_return rows;
}

void CentreAssignmentReader::invalidate() {
    lists_->all->invalidate();
    lists_->active->invalidate();
}

} // namespace tessaly::institution

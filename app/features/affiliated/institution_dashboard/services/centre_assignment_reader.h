#pragma once

#include "app/api/scoped_refresh.h"
#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace tessaly::institution {

// A centre's catch-up assignments on the back-end, reused for 15 seconds under one scope key
// (account, centre and scope revision). Lists handed out are the caller's own.
class CentreAssignmentReader {
public:
    // The centre's assignments of one status, or of every status for none.
    using Fetch = std::function<QCoro::Task<QList<Json>>(std::optional<QString> status)>;
    // The text naming account, centre and scope revision; none when no account is usable.
    using ScopeKey = std::function<QCoro::Task<std::optional<QString>>()>;

    static constexpr std::chrono::seconds kFreshFor{15};
    // From this many rows on, the active list is asked for by status.
    static constexpr int kActiveByStatusFrom = 300;

    CentreAssignmentReader(Fetch fetch, ScopeKey scopeKey, api::Clock clock = api::systemNow);

    // Every status. Fails with "Account unavailable", "Account changed" or the request's error.
    QCoro::Task<QList<Json>> all();
    // The active assignments; may hold rows of other statuses, which callers filter.
    QCoro::Task<QList<Json>> active();
    // Both lists load again on their next read; a running load repeats once it ends.
    void invalidate();

    struct Lists;

private:
    std::shared_ptr<Lists> lists_;
};

} // namespace tessaly::institution

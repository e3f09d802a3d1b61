// The receipt of a lesson's reward.

#include "app/api/path_segment.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_snapshot.h"
#include "app/features/gamification/reward_account_store.h"

namespace tessaly::arcade {

// Gives none when there is no session, no player id, a changed session or no receipt object.
// Errors thrown by the requests are not caught here and reach the caller, so none does not stand
// for a failed request.
QCoro::Task<std::optional<Json>> ArcadeCloudService::lessonReward(QString learner,
                                                                  QString lessonId) {
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session)
        co_return std::nullopt;
    // Binds the player first when it has no binding; for a learner on the rewards account the
    // id is that account's.
    auto resolve = _syncPlayerRequest(learner, false, false, true);
    const std::optional<QString> remote = co_await std::move(resolve);
    if (!remote || remote->isEmpty())
        co_return std::nullopt;
    // Resolving the player may take a while. The id belongs to the session it was resolved under,
    // so it is not used once that session has changed.
    auto check = unchanged(*session);
    const bool same = co_await std::move(check);
    if (!same)
        co_return std::nullopt;
    // Both ids are encoded as single path segments, so that a slash in one cannot alter the route.
    auto fetch =
        _request(*session, QStringLiteral("/players/") + api::pathSegment(*remote) +
                               QStringLiteral("/lesson-rewards/") + api::pathSegment(lessonId));
    const Json answer = co_await std::move(fetch);
    const auto receipt = answer.find("receipt");
    if (receipt == answer.end() || !receipt->is_object())
        co_return std::nullopt;
    Json copy = *receipt;
    co_return copy;
}

} // namespace tessaly::arcade

// The rewards leaderboard on the arcade cloud service.

#include "app/core/errors.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/arcade_leaderboard_document.h"

#include <QUrl>
#include <QUrlQuery>

namespace tessaly::arcade {

// Fetches one leaderboard for the signed-in session; without a session it throws before any
// request is made.
QCoro::Task<ArcadeLeaderboard>
ArcadeCloudService::_rewardsLeaderboard(QString scope, std::optional<QString> studentSlug) {
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session)
        throw ArcadeCloudException(kLeaderboardSignIn);
    // Each value encoded on its own, so a slug with a space, "&" or "=" stays one value.
    QUrlQuery query;
    // The query takes its values as already percent-encoded, so "a&b" goes out as "a%26b" and is
    // not encoded twice.
    const auto encoded = [](const QString& value) {
        return QString::fromUtf8(QUrl::toPercentEncoding(value));
    };
    query.addQueryItem(QStringLiteral("scope"), encoded(scope));
    if (studentSlug)
        query.addQueryItem(QStringLiteral("studentSlug"), encoded(*studentSlug));
    const QString path =
        QStringLiteral("/rewards/leaderboard?") + query.toString(QUrl::FullyEncoded);

    // Failures are only noted here, because a coroutine cannot co_await inside a catch handler and
    // the session check below must run in either case.
    Json answer;
    std::exception_ptr failure;
    bool unreachable = false;
    try {
        auto fetch = _request(*session, path);
        answer = co_await std::move(fetch);
    } catch (const ArcadeCloudNetworkError&) {
        unreachable = true;
    } catch (const StepTimeoutException&) {
        unreachable = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // This check goes before the noted failures: if the session changed during the request, that
    // is what the caller hears, and neither a network error nor the old session's leaderboard gets
    // through.
    auto after = unchanged(*session);
    if (!co_await std::move(after))
        throw ArcadeCloudException(kLeaderboardChanged);
    if (unreachable)
        throw ArcadeCloudException(kLeaderboardUnavailable);
    if (failure)
        std::rethrow_exception(failure);
    co_return leaderboardFromJson(answer);
}

} // namespace tessaly::arcade

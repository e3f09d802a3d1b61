// The receipt of a lesson's reward, and the cloud player id it is asked for.

#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_snapshot.h"
#include "app/features/gamification/reward_account_store.h"

#include <QUrl>

namespace tessaly::arcade {

namespace {

QString encoded(const QString& part) {
    return QString::fromLatin1(QUrl::toPercentEncoding(part, QByteArrayLiteral("!*'()")));
}

bool resolvedByStudentSlug(const QString& learner) {
    return !learner.trimmed().isEmpty() && learner != QLatin1String("arcade_guest") &&
           !learner.startsWith(QLatin1String("arcade_player:")) &&
           !gamification::isHomeRewardPlayer(learner);
}

} // namespace

QCoro::Task<std::optional<QString>> ArcadeCloudService::remotePlayerId(ArcadeCloudSession session,
                                                                       QString learner) {
    auto readState = deps_.accounts().read(learner, session.rewardsScopeKey());
    const auto state = co_await std::move(readState);
    if (state) {
        auto sync = _syncRewardAccount(session, learner);
        const QString accountId = co_await std::move(sync);
        co_return accountId;
    }
    if (!resolvedByStudentSlug(learner))
        co_return std::nullopt;
    db::SqlRows bindings;
    try {
        auto read = deps_.database().read([learner](db::ReadTx& tx) {
            return tx.select(QStringLiteral("SELECT owner_key, remote_id FROM "
                                            "arcade_cloud_bindings WHERE student_slug = ?"),
                             {learner});
        });
        bindings = co_await std::move(read);
    } catch (...) {
        // A file without the table has no bindings yet.
        debugLog(QStringLiteral("[arcade-cloud] binding read skipped: ") +
                 logErrorText(std::current_exception()));
    }
    if (!bindings.isEmpty()) {
        const QVariantMap binding = bindings.first();
        if (binding.value(QStringLiteral("owner_key")).toString() != session.ownerKey(learner))
            throw ArcadeCloudException(
                QStringLiteral("This player is saved for another account or tenant."));
        const QString remote = binding.value(QStringLiteral("remote_id")).toString();
        co_return remote;
    }
    Json body = Json::object();
    body["studentSlug"] = json::toStd(learner);
    auto resolve = _request(session, QStringLiteral("/players/resolve"), body);
    const Json answer = co_await std::move(resolve);
    auto check = unchanged(session);
    const bool same = co_await std::move(check);
    if (!same)
        co_return std::nullopt;
    const std::optional<QString> id = json::readNonBlank(answer, {"id"});
    if (!id)
        throw ArcadeCloudException(kCouldNotConnect);
    const QString remote = *id;
    co_return remote;
}

QCoro::Task<std::optional<Json>> ArcadeCloudService::lessonReward(QString learner,
                                                                  QString lessonId) {
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session)
        co_return std::nullopt;
    auto resolve = remotePlayerId(*session, learner);
    const std::optional<QString> remote = co_await std::move(resolve);
    if (!remote || remote->isEmpty())
        co_return std::nullopt;
    auto check = unchanged(*session);
    const bool same = co_await std::move(check);
    if (!same)
        co_return std::nullopt;
    auto fetch = _request(*session, QStringLiteral("/players/") + encoded(*remote) +
                                        QStringLiteral("/lesson-rewards/") + encoded(lessonId));
    const Json answer = co_await std::move(fetch);
    const auto receipt = answer.find("receipt");
    if (receipt == answer.end() || !receipt->is_object())
        co_return std::nullopt;
    Json copy = *receipt;
    co_return copy;
}

} // namespace tessaly::arcade

// The Lumarok discovery syncs of the arcade cloud service: the rule list with the discoveries
// seen on the device, and the verified source achievements.

#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/lumarok/source_achievements.h"
#include "app/features/gamification/reward_account_snapshot.h"
#include "app/features/gamification/reward_account_store.h"

namespace tessaly::arcade {

using gamification::RewardAccountSnapshot;

namespace {

// The guest id matches exactly and learner ids by prefix: "arcade_guest" and "arcade_player:7" are
// both held back, while "arcade_guest2" passes. lumarokRequest refuses a match before anything is
// sent.
bool hasNoRewardAccount(const QString& playerId) {
    return playerId == QLatin1String("arcade_guest") ||
           playerId.startsWith(QLatin1String("arcade_player:"));
}

// Starts from an explicit array, so an empty list is sent as [] and not as null.
Json idsOf(const QStringList& ids) {
    Json out = Json::array();
    for (const QString& id : ids)
        out.push_back(json::toStd(id));
    return out;
}

} // namespace

// Keeps the session of the request next to its answer, so that saveLumarokAccount can tell whether
// the same account is still signed in when it writes.
struct ArcadeCloudService::LumarokAnswer {
    ArcadeCloudSession session;
    QString playerId;
    Json answer;
    RewardAccountSnapshot snapshot;
};

// Common part of both syncs: posts the body, then builds the account snapshot from the answer's
// "rewardAccount". Nothing is stored here on success; the caller saves once it has read what it
// needs.
QCoro::Task<ArcadeCloudService::LumarokAnswer>
ArcadeCloudService::lumarokRequest(QString playerId, QString path, Json body) {
    auto current = _session();
    const std::optional<ArcadeCloudSession> session = co_await std::move(current);
    if (!session || hasNoRewardAccount(playerId))
        throw ArcadeCloudException(kConnectLearner);
    Json answer;
    // C++ allows no co_await inside a catch handler, so the error is kept here and dealt with
    // after the block.
    std::exception_ptr refused;
    try {
        auto request = _request(*session, gamification::rewardPlayerPath(playerId) + path, body);
        answer = co_await std::move(request);
    } catch (...) {
        refused = std::current_exception();
    }
    if (refused) {
        // The service moved the learner: hold the learner's legacy rows in this scope.
        bool upgrade = false;
        try {
            std::rethrow_exception(refused);
        } catch (const ArcadeCloudException& e) {
            upgrade = e.code() == QLatin1String("REWARDS_UPGRADE_REQUIRED");
        } catch (...) {
            // Any other refusal asks for no upgrade.
        }
        if (upgrade) {
            auto mark = deps_.accounts().markUpgradeRequired(playerId, session->rewardsScopeKey());
            co_await std::move(mark);
        }
        // The caller gets the first error unchanged, whether or not the learner was marked.
        std::rethrow_exception(refused);
    }
    // An answer without an account object counts as unverified, even when the rest of it could be
    // read.
    const auto account = answer.find("rewardAccount");
    if (account == answer.end() || !account->is_object())
        throw gamification::RewardFormatError(RewardAccountSnapshot::kUnverified);
    LumarokAnswer out{*session, playerId, answer,
                      RewardAccountSnapshot::fromJson(*account, playerId, session->tenantId)};
    co_return out;
}

// Checks the account just before the write, since the learner's session may have changed while the
// request was under way.
QCoro::Task<void> ArcadeCloudService::saveLumarokAccount(LumarokAnswer answer) {
    auto before = unchanged(answer.session);
    if (!co_await std::move(before))
        throw ArcadeCloudException(kAccountChanged);
    auto save =
        deps_.accounts()._save(answer.playerId, answer.session.rewardsScopeKey(), answer.snapshot);
    co_await std::move(save);
}

QCoro::Task<Json> ArcadeCloudService::syncLumarok(QString playerId, QStringList seen) {
    Json body{{"seen", idsOf(seen)}};
    auto request = lumarokRequest(playerId, QStringLiteral("/lumarok"), std::move(body));
    LumarokAnswer answer = co_await std::move(request);
    // The rules are copied out before the answer is moved into the save below; the iterator must
    // not be used after that move. A missing or non-array "rules" gives an empty list.
    const auto rules = answer.answer.find("rules");
    Json list = rules != answer.answer.end() && rules->is_array() ? *rules : Json::array();
    auto save = saveLumarokAccount(std::move(answer));
    co_await std::move(save);
    co_return list;
}

QCoro::Task<gamification::SourceAchievements>
ArcadeCloudService::syncAchievementsV2(QString playerId, QStringList seen) {
    Json body{{"contractVersion", 2}, {"seen", idsOf(seen)}};
    auto request = lumarokRequest(playerId, QStringLiteral("/lumarok-v2"), std::move(body));
    LumarokAnswer answer = co_await std::move(request);
    // Parsed before the save, so an answer that parse() refuses by throwing leaves the stored
    // account as it was.
    gamification::SourceAchievements verified =
        gamification::SourceAchievements::parse(answer.answer, answer.snapshot);
    auto save = saveLumarokAccount(std::move(answer));
    co_await std::move(save);
    co_return verified;
}

} // namespace tessaly::arcade

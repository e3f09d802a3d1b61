/*
 * Carries one Memory board from issue to reward: start() obtains a verified session from the
 * arcade cloud service, and record() and finish() pass that session with the turns to the
 * coordinator. The session kept by start() is the state the later calls depend on; before it,
 * record() does nothing and finish() throws. The coroutines hold a shared pointer to their own
 * object while suspended, so it has to be made through std::make_shared.
 */
#include "app/features/gamification/rounds/memory_board_rewards.h"

#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_errors.h"
#include "app/features/gamification/rounds/memory_reward_coordinator.h"
#include "app/features/gamification/rounds/memory_reward_session.h"
#include "app/features/gamification/rounds/word_reward_journal.h"

namespace tessaly::gamification {

using memory::IssuedMemoryBoard;
using memory::MemoryCardMode;
using memory::MemoryRewardOutcome;
using memory::MemoryTurn;

namespace {

// Writes each turn as a two-element array, so turns (0, 5) and (2, 3) become [[0,5],[2,3]]. No
// turns give an empty array, not null.
Json memoryTurnsJson(const QList<MemoryTurn>& turns) {
    Json out = Json::array();
    for (const MemoryTurn& t : turns)
        out.push_back(Json::array({t.first, t.second}));
    return out;
}

// Keeps the issued session between the start, the turns and the finish of one board.
class CloudMemoryRewards : public memory::MemoryRewards,
                           public std::enable_shared_from_this<CloudMemoryRewards> {
public:
    CloudMemoryRewards(QString player, arcade::ArcadeCloudService& cloud,
                       std::function<QCoro::Task<std::optional<QString>>()> scope,
                       std::optional<Json> stage, std::optional<Json> content)
        : player_(std::move(player)), cloud_(cloud), scope_(std::move(scope)),
          stage_(std::move(stage)), content_(std::move(content)) {
        // Built from the members, since the parameters have been moved from by now. The
        // coordinator keeps plain pointers to the cloud service and its journal, so the service
        // must outlive both objects.
        coordinator_ = std::make_shared<MemoryRewardCoordinator>(
            player_, MemoryRewardCoordinator::Links{&cloud_, &cloud_.memoryJournal(), scope_});
    }

    QCoro::Task<IssuedMemoryBoard> start(int level, int pairs, MemoryCardMode mode,
                                         std::optional<QString> challengeVersion, QString requestId,
                                         std::optional<QString> savedDocument) override {
        const auto self = shared_from_this();
        std::optional<Json> saved;
        std::optional<QString> owner;
        if (savedDocument) {
            saved = json::parse(savedDocument->toUtf8());
            if (!saved || !saved->is_object())
                throw RewardFormatError(MemoryRewardSession::kUnverified);
            // A resumed board keeps the scope it was issued under instead of the current one.
            // Without a text "ownerScope" the owner stays empty and is passed on that way.
            if (saved->contains("ownerScope") && (*saved)["ownerScope"].is_string())
                owner = json::toQString((*saved)["ownerScope"]);
        } else {
            auto reading = scope_();
            owner = co_await std::move(reading);
        }
        auto starting = cloud_.startMemoryRewards(player_, stage_, memory::memoryCardModeName(mode),
                                                  challengeVersion, level, content_, pairs, owner,
                                                  requestId, saved);
        MemoryRewardSession session = co_await std::move(starting);
        // Set only after the service has answered, so a start that throws leaves the earlier
        // session in place.
        session_ = session;
        IssuedMemoryBoard out;
        out.sessionId = session.id();
        out.board = session.board();
        out.symbols = session.symbols();
        out.challenge = session.challenge();
        // toJson() puts "ownerScope" back in, which lets this text return later as savedDocument
        // with its owner.
        out.document = QString::fromStdString(session.toJson().dump());
        co_return out;
    }

    QCoro::Task<void> record(QList<MemoryTurn> turns) override {
        const auto self = shared_from_this();
        if (!session_)
            co_return;
        auto recording = coordinator_->record(*session_, memoryTurnsJson(turns));
        co_await std::move(recording);
    }

    QCoro::Task<MemoryRewardOutcome> finish(QList<MemoryTurn> turns) override {
        const auto self = shared_from_this();
        if (!session_)
            throw RewardStateError(MemoryRewardCoordinator::kFinishEvery);
        // The coordinator takes the session by value, so a start() during the wait can replace
        // session_ without changing the board being settled.
        auto finishing = coordinator_->finish(*session_, memoryTurnsJson(turns));
        const MemoryRewardResult result = co_await std::move(finishing);
        MemoryRewardOutcome out;
        out.xp = result.xp();
        out.razurUnits = result.razurUnits();
        out.reason = result.reason();
        out.elapsedMs = result.elapsedMs();
        co_return out;
    }

private:
    QString player_;
    arcade::ArcadeCloudService& cloud_;
    std::function<QCoro::Task<std::optional<QString>>()> scope_;
    std::optional<Json> stage_;
    std::optional<Json> content_;
    std::shared_ptr<MemoryRewardCoordinator> coordinator_;
    std::optional<MemoryRewardSession> session_;
};

// Empty text means no binding and "{}" is accepted as one, while "[1]" or broken JSON throws.
std::optional<Json> memoryBindingFrom(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<Json> parsed = json::parse(text.toUtf8());
    if (!parsed || !parsed->is_object())
        throw RewardFormatError(MemoryRewardSession::kUnverified);
    return parsed;
}

} // namespace

std::shared_ptr<memory::MemoryRewards>
cloudMemoryRewards(QString player, arcade::ArcadeCloudService& cloud,
                   std::function<QCoro::Task<std::optional<QString>>()> scope, QString arcadeStage,
                   QString nativeContent) {
    // Both bindings are parsed before the object is built, so a bad one throws here and not at the
    // first start().
    return std::make_shared<CloudMemoryRewards>(std::move(player), cloud, std::move(scope),
                                                memoryBindingFrom(arcadeStage),
                                                memoryBindingFrom(nativeContent));
}

} // namespace tessaly::gamification

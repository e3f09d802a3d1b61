#include "app/features/gamification/rewards_display.h"

#include "app/core/errors.h"
#include "app/db_helper/db_helper.h"

namespace tessaly::gamification {

RewardsDisplayLoader::RewardsDisplayLoader(RewardsDisplayLinks links) : links_(std::move(links)) {
    const auto& s = links_.summary;
    if (!links_.store.database || !links_.store.accounts || !links_.store.cloud || !s.database ||
        !s.accounts || !s.refreshPlayer || !s.remoteXp || !s.now || !s.remoteChecked)
        throw TessalyException(QStringLiteral("The rewards display loader needs all its links."));
}

arcade::RazurStore RewardsDisplayLoader::storeFor(const QString& slug) const {
    return arcade::RazurStore(slug, links_.store);
}

QCoro::Task<arcade::DodarAderur> RewardsDisplayLoader::wallet(QString slug) const {
    arcade::RazurStore store = storeFor(slug);
    auto read = store.read();
    arcade::DodarAderur wallet = co_await std::move(read);
    co_return wallet;
}

QCoro::Task<arcade::DodarAderur> RewardsDisplayLoader::appearance(QString slug) const {
    arcade::RazurStore store = storeFor(slug);
    auto read = store.readAppearance();
    arcade::DodarAderur wallet = co_await std::move(read);
    co_return wallet;
}

QCoro::Task<StudentGameSummary> RewardsDisplayLoader::summary(QString slug,
                                                              bool refreshRemote) const {
    auto load = StudentGameSummary::load(slug, refreshRemote, links_.summary);
    StudentGameSummary summary = co_await std::move(load);
    co_return summary;
}

QCoro::Task<PlayerHonours> RewardsDisplayLoader::honours(QString slug) const {
    auto readWallet = appearance(slug);
    arcade::DodarAderur wallet = co_await std::move(readWallet);
    auto readSummary = summary(slug, false);
    const StudentGameSummary summary = co_await std::move(readSummary);
    auto readCodes = links_.store.database->getAchievementCodes(slug);
    QSet<QString> codes = co_await std::move(readCodes);
    co_return PlayerHonours(std::move(wallet), summary, std::move(codes));
}

std::shared_ptr<RewardsDisplayState<StudentGameSummary>>
RewardsDisplayLoader::studentGameSummaryProvider(const QString& slug) {
    if (auto shared = summaries_.value(slug).lock())
        return shared;
    const RewardsDisplayLoader* self = this;
    auto state = std::make_shared<RewardsDisplayState<StudentGameSummary>>(
        slug, [self, slug] { return self->summary(slug, true); },
        StudentGameSummary::unavailableSummary(), links_.guard);
    summaries_.insert(slug, state);
    return state;
}

std::shared_ptr<RewardsDisplayState<arcade::DodarAderur>>
RewardsDisplayLoader::ziridudUzudaDiririDirevodi(const QString& slug) {
    if (auto shared = wallets_.value(slug).lock())
        return shared;
    const RewardsDisplayLoader* self = this;
    auto state = std::make_shared<RewardsDisplayState<arcade::DodarAderur>>(
        slug, [self, slug] { return self->wallet(slug); }, arcade::DodarAderur::unavailableWallet(),
        links_.guard);
    wallets_.insert(slug, state);
    return state;
}

} // namespace tessaly::gamification

/*
 * Reads learners' wallets, appearances, summaries and honours, and hands out the shared states
 * that screens watch. Appearances and honours are cached under a stamp taken before the read, and
 * count only while that stamp still matches. Wallets and summaries are loaded on each call. The
 * states are held weakly, and their loaders call back into this object.
 */
#include "app/features/gamification/rewards_display.h"

#include "app/core/errors.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/progress_changes.h"
#include "app/services/scope_changes.h"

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

// A new scope revision outdates the kept values of all learners, a new learner revision only those
// of that learner.
RewardsDisplayLoader::Stamp RewardsDisplayLoader::stampOf(const QString& slug) {
    return {SessionScopeChanges::revision(), ProgressChanges::instance().revisionOf(slug)};
}

// With a stamp of {3, 12}, a progress change during the read makes the current one {3, 13}: the
// value still goes to the caller but is not kept, so the next call reads again.
template <class T>
void RewardsDisplayLoader::keep(QHash<QString, Kept<T>>& kept, const QString& slug,
                                const Stamp& stamp, const T& value) {
    // Only what nothing changed under while it was read.
    if (stampOf(slug) != stamp)
        return;
    // Clearing everything keeps the bound simple; the only cost is that dropped values are read
    // again.
    if (kept.size() >= kMaxKept)
        kept.clear();
    kept.insert(slug, Kept<T>{stamp, value});
}

QCoro::Task<arcade::DodarAderur> RewardsDisplayLoader::appearance(QString slug) const {
    // Taken before the read starts. A stamp taken afterwards would hide a change made meanwhile
    // and keep an outdated value as current.
    const Stamp stamp = stampOf(slug);
    if (const auto hit = appearances_.constFind(slug);
        hit != appearances_.constEnd() && hit->stamp == stamp && hit->value) {
        arcade::DodarAderur wallet = *hit->value;
        co_return wallet;
    }
    arcade::RazurStore store = storeFor(slug);
    auto read = store.readAppearance();
    arcade::DodarAderur wallet = co_await std::move(read);
    keep(appearances_, slug, stamp, wallet);
    co_return wallet;
}

QCoro::Task<StudentGameSummary> RewardsDisplayLoader::summary(QString slug,
                                                              bool refreshRemote) const {
    auto load = StudentGameSummary::load(slug, refreshRemote, links_.summary);
    StudentGameSummary summary = co_await std::move(load);
    co_return summary;
}

QCoro::Task<PlayerHonours> RewardsDisplayLoader::honours(QString slug) const {
    // One stamp spans all three reads below. If progress changes between the wallet and the codes,
    // the mixed result is returned once but not kept.
    const Stamp stamp = stampOf(slug);
    if (const auto hit = honours_.constFind(slug);
        hit != honours_.constEnd() && hit->stamp == stamp && hit->value) {
        PlayerHonours kept = *hit->value;
        co_return kept;
    }
    auto readWallet = appearance(slug);
    arcade::DodarAderur wallet = co_await std::move(readWallet);
    auto readSummary = summary(slug, false);
    const StudentGameSummary summary = co_await std::move(readSummary);
    auto readCodes = links_.store.database->getAchievementCodes(slug);
    QSet<QString> codes = co_await std::move(readCodes);
    PlayerHonours honours(std::move(wallet), summary, std::move(codes));
    keep(honours_, slug, stamp, honours);
    co_return honours;
}

std::shared_ptr<RewardsDisplayState<StudentGameSummary>>
RewardsDisplayLoader::studentGameSummaryProvider(const QString& slug) {
    // An unknown learner and a state whose last holder has gone both give null here, so either way
    // a new state is made and replaces the entry.
    if (auto shared = summaries_.value(slug).lock())
        return shared;
    // The state keeps a plain pointer to this loader, so the loader must outlive the states it
    // hands out. The slug is captured by value, as the caller's reference may be gone at the next
    // reload.
    const RewardsDisplayLoader* self = this;
    auto state = std::make_shared<RewardsDisplayState<StudentGameSummary>>(
        slug, [self, slug] { return self->summary(slug, true); },
        StudentGameSummary::unavailableSummary(), links_.guard);
    summaries_.insert(slug, state);
    return state;
}

// Shares wallet states in the same way. Its loader calls wallet() rather than the cached
// appearance(), so each reload goes to the store.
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

/*
 * Turns a player's arcade journal into the three things "My stuff" needs from it: a reader opens
 * the store for an arcade id, loads one snapshot and converts its sessions, and an exception on
 * the way ends that read.
 */
#include "app/features/family_presentation/kid_arcade_journal.h"

#include "app/features/gamification/arcade/platform/services/arcade_challenge_service.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"

namespace tessaly::family {

namespace {

QCoro::Task<KidArcadeJournal> readKidJournal(std::shared_ptr<arcade::ArcadeJournals> journals,
                                             QString arcadeId) {
    auto opening = arcade::ArcadePlatformStore::forPlayer(std::move(journals), std::move(arcadeId));
    const arcade::ArcadePlatformStore store = co_await std::move(opening);
    auto loading = store.load();
    const arcade::ArcadePlatformSnapshot snapshot = co_await std::move(loading);
    KidArcadeJournal out;
    out.sessions.reserve(snapshot.sessions.size());
    for (const arcade::ArcadeGameSession& s : snapshot.sessions)
        out.sessions.append(arcade::ArcadeChallengeService::factsOf(s));
    out.bestStreak = snapshot.bestStreak;
    out.earnedCodes = snapshot.achievements;
    co_return out;
}

} // namespace

KidArcadeJournalReader kidArcadeJournalReader(std::shared_ptr<arcade::ArcadeJournals> journals) {
    // The lambda is no coroutine itself: it hands copies to readKidJournal, so a running read does
    // not need the reader to stay alive.
    return [journals](QString arcadeId) { return readKidJournal(journals, std::move(arcadeId)); };
}

} // namespace tessaly::family

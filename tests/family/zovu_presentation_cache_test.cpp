/*
 * Drives a process-wide cache of JSON values by string key, then a smaller store of the player
 * last chosen in a family, and checks what they keep and when they let go. Both are used through
 * static calls, so what one step leaves behind is seen by the next until a reset or a scope
 * change. Time comes from the fixture's own clock, which the tests move by hand. Session and
 * credential changes go through SessionScopeChanges, and the stores are expected to empty
 * themselves in answer.
 */
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_missions/zovu_family_selection.h"
#include "app/services/scope_changes.h"
#include "tests/support/process_state.h"

#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

class PresentationCacheTest : public test::ProcessStateFixture {
protected:
    std::int64_t clock = 1'000'000'000;
    void SetUp() override {
        ProcessStateFixture::SetUp();
        ZovuPresentationCache::resetForTests();
        // The lambda reads the member at each call, so a change to clock takes effect at once. It
        // points to this fixture, so it must not be called after the fixture is gone.
        ZovuPresentationCache::setClockForTests([this] { return clock; });
    }
    void TearDown() override {
        ZovuPresentationCache::resetForTests();
        ProcessStateFixture::TearDown();
    }
    static Json small(int n) { return Json{{"n", n}}; }
};

TEST_F(PresentationCacheTest, EntriesLiveFifteenMinutesAndReadsAreCopies) {
    ZovuPresentationCache::remember(QStringLiteral("a"), small(1));
    // An age of exactly kLifeMicros still counts as live; the single microsecond added further
    // down is what ends it.
    clock += ZovuPresentationCache::kLifeMicros;
    auto copy = ZovuPresentationCache::read(QStringLiteral("a"));
    ASSERT_TRUE(copy);
    (*copy)["n"] = 99;
    EXPECT_EQ(ZovuPresentationCache::read(QStringLiteral("a")), small(1));
    clock += 1;
    EXPECT_FALSE(ZovuPresentationCache::read(QStringLiteral("a")));
    // The read that found the entry expired also removed it, since nothing else touched the cache
    // in between.
    EXPECT_EQ(ZovuPresentationCache::sizeForTests(), 0);

    // A clock that went back counts as fresh.
    ZovuPresentationCache::remember(QStringLiteral("b"), small(2));
    clock -= 5'000'000'000;
    EXPECT_TRUE(ZovuPresentationCache::read(QStringLiteral("b")));
    ZovuPresentationCache::forget(QStringLiteral("b"));
    EXPECT_FALSE(ZovuPresentationCache::read(QStringLiteral("b")));
    // Forgetting gives back the bytes as well as the entry; otherwise the total would creep up and
    // push out live entries.
    EXPECT_EQ(ZovuPresentationCache::bytesForTests(), 0);
}

TEST_F(PresentationCacheTest, LeastRecentlyUsedGoFirstByCountAndBytes) {
    for (int i = 0; i < 32; ++i)
        ZovuPresentationCache::remember(QStringLiteral("k%1").arg(i), small(i));
    // Without this read k0 would be the oldest and the next insert would drop it; now k1 is.
    EXPECT_TRUE(ZovuPresentationCache::read(QStringLiteral("k0"))); // now most recent
    ZovuPresentationCache::remember(QStringLiteral("k32"), small(32));
    EXPECT_EQ(ZovuPresentationCache::sizeForTests(), 32);
    EXPECT_TRUE(ZovuPresentationCache::read(QStringLiteral("k0")));
    EXPECT_FALSE(ZovuPresentationCache::read(QStringLiteral("k1")));

    // Bytes: five entries of about 250 KiB exceed 1 MiB, so the oldest is dropped.
    ZovuPresentationCache::resetForTests();
    ZovuPresentationCache::setClockForTests([this] { return clock; });
    // 256,000 characters, 8 bytes of JSON and 4 of key make 256,012 an entry. Four come to
    // 1,024,048, under the 1,048,576 of 1 MiB; the fifth takes it to 1,280,060.
    const std::string big(250 * 1024, 'x');
    for (int i = 0; i < 5; ++i)
        ZovuPresentationCache::remember(QStringLiteral("big%1").arg(i), Json{{"t", big}});
    EXPECT_FALSE(ZovuPresentationCache::read(QStringLiteral("big0")));
    EXPECT_TRUE(ZovuPresentationCache::read(QStringLiteral("big4")));
    EXPECT_LE(ZovuPresentationCache::bytesForTests(), ZovuPresentationCache::kTotalLimit);
}

TEST_F(PresentationCacheTest, EntryOverTheLimitLeavesTheKeyEmpty) {
    const QString key = QStringLiteral("k");
    // {"t":"..."} is 8 bytes around the text, plus the key's one byte.
    const auto sized = [](qsizetype total) {
        // The sum holds only for a one-byte key: for a total of 100 the text is 91 characters, and
        // 91 + 8 + 1 is 100.
        return Json{{"t", std::string(static_cast<std::size_t>(total - 9), 'x')}};
    };
    ZovuPresentationCache::remember(key, sized(ZovuPresentationCache::kEntryLimit));
    EXPECT_TRUE(ZovuPresentationCache::read(key));
    // The refused value must also take out the one stored just before, or the read would hand back
    // outdated content.
    ZovuPresentationCache::remember(key, sized(ZovuPresentationCache::kEntryLimit + 1));
    EXPECT_FALSE(ZovuPresentationCache::read(key));
}

TEST_F(PresentationCacheTest, ScopeChangesEmptyItAndUnsettledScopesRefuse) {
    ZovuPresentationCache::remember(QStringLiteral("a"), small(1));
    SessionScopeChanges::sessionChanged(false); // signed out
    EXPECT_FALSE(ZovuPresentationCache::read(QStringLiteral("a")));
    ZovuPresentationCache::remember(QStringLiteral("a"), small(2));
    SessionScopeChanges::sessionChanged(true);
    EXPECT_FALSE(ZovuPresentationCache::read(QStringLiteral("a")));

    ZovuPresentationCache::remember(QStringLiteral("b"), small(3));
    SessionScopeChanges::beginCredentialChange();
    EXPECT_FALSE(ZovuPresentationCache::read(QStringLiteral("b")));
    // Ending the change does not bring the entry back, so it was dropped and not just hidden.
    SessionScopeChanges::endCredentialChange();
    EXPECT_FALSE(ZovuPresentationCache::read(QStringLiteral("b")));
}

TEST_F(PresentationCacheTest, UnsettledScopesStoreNothingAndExpiredEntriesGoOnRemember) {
    // Each way the scope stays unsettled: nothing is stored meanwhile, nothing after either.
    const std::function<void()> unsettle[] = {
        [] { SessionScopeChanges::beginCredentialChange(); },
        [] { SessionScopeChanges::setProtectedReturnPending(true); },
        [] { SessionScopeChanges::sessionChanged(false); },
    };
    // Paired with unsettle by index. Each round must settle again, or the next would start with
    // two causes at once and prove nothing about its own.
    const std::function<void()> settle[] = {
        [] { SessionScopeChanges::endCredentialChange(); },
        [] { SessionScopeChanges::setProtectedReturnPending(false); },
        [] { SessionScopeChanges::sessionChanged(true); },
    };
    for (int i = 0; i < 3; ++i) {
        unsettle[i]();
        ZovuPresentationCache::remember(QStringLiteral("a"), small(i));
        // Checked before settling, which tells a refused store from one that was made and cleared
        // later.
        EXPECT_EQ(ZovuPresentationCache::sizeForTests(), 0) << i;
        settle[i]();
        EXPECT_FALSE(ZovuPresentationCache::read(QStringLiteral("a"))) << i;
    }

    // Every remember drops what expired, whatever its key.
    ZovuPresentationCache::remember(QStringLiteral("old"), small(1));
    clock += ZovuPresentationCache::kLifeMicros + 1;
    ZovuPresentationCache::remember(QStringLiteral("new"), small(2));
    // The old key was not read after it expired, so it was the second remember that removed it.
    EXPECT_EQ(ZovuPresentationCache::sizeForTests(), 1);
    // {"n":2} is 7 bytes and the key is 3, so 10 in all; the expired entry's share is gone.
    EXPECT_EQ(ZovuPresentationCache::bytesForTests(), qsizetype(json::dump(small(2)).size() + 3));
}

TEST_F(PresentationCacheTest, FamilySelectionKeepsTwentyFamiliesForTheScope) {
    for (int i = 1; i <= 20; ++i)
        ZovuFamilySelection::remember(QStringLiteral("f%1").arg(i), QStringLiteral("p%1").arg(i));
    // Choosing another player of a family held keeps its place in the order.
    ZovuFamilySelection::remember(QStringLiteral("f1"), QStringLiteral("p1b"));
    // The new player replaces p1, yet f1 stays the oldest and is the one to go when the
    // twenty-first family comes. Unlike in the cache, use does not renew a place.
    EXPECT_EQ(ZovuFamilySelection::last(QStringLiteral("f1")), QStringLiteral("p1b"));
    ZovuFamilySelection::remember(QStringLiteral("f21"), QStringLiteral("p21"));
    EXPECT_FALSE(ZovuFamilySelection::last(QStringLiteral("f1")));
    EXPECT_EQ(ZovuFamilySelection::last(QStringLiteral("f2")), QStringLiteral("p2"));
    EXPECT_EQ(ZovuFamilySelection::last(QStringLiteral("f21")), QStringLiteral("p21"));

    SessionScopeChanges::sessionChanged(false);
    SessionScopeChanges::sessionChanged(true);
    EXPECT_FALSE(ZovuFamilySelection::last(QStringLiteral("f2")));

    // A choice made during the change is not kept, even once it ends. The same call afterwards
    // works, so the refusal does not last.
    SessionScopeChanges::beginCredentialChange();
    ZovuFamilySelection::remember(QStringLiteral("f2"), QStringLiteral("p2"));
    SessionScopeChanges::endCredentialChange();
    EXPECT_FALSE(ZovuFamilySelection::last(QStringLiteral("f2")));
    ZovuFamilySelection::remember(QStringLiteral("f2"), QStringLiteral("p2"));
    EXPECT_EQ(ZovuFamilySelection::last(QStringLiteral("f2")), QStringLiteral("p2"));
}

} // namespace
} // namespace tessaly::family

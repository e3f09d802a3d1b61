/*
 * Runs the child's view of the Arcade journal against a real test store: rounds are saved through
 * the store, then read back through one reader and shown through a controller built on it. The
 * journal is checked while empty, with two rounds, with its stored version altered, and after
 * sign-out. The steps share one database and must keep this order, since each builds on the state
 * the last one left.
 */
#include "app/features/family_presentation/kid_arcade_journal.h"
#include "tests/arcade/arcade_journal_fixture.h"

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

using KidArcadeJournalTest = test::ArcadeJournalTest;
using test::runTask;

} // namespace

TEST_F(KidArcadeJournalTest, MyStuffReadsTheRoundsStreakAndCodesOfTheJournal) {
    const family::KidArcadeJournalReader read = family::kidArcadeJournalReader(journals);
    // A fresh journal: nothing yet, and nothing failed.
    const family::KidArcadeJournal fresh = runTask(read(kPlayer));
    EXPECT_TRUE(fresh.sessions.isEmpty());
    EXPECT_EQ(fresh.bestStreak, 0);
    EXPECT_TRUE(fresh.earnedCodes.isEmpty());

    // The reader was made before these saves and is not rebuilt, so the second read shows that it
    // goes back to the journal each time.
    const ArcadePlatformStore store = open();
    runTask(store.saveSession(round(QStringLiteral("r-1"), "2024-04-30T10:00:00Z")));
    runTask(store.saveSession(
        round(QStringLiteral("r-2"), "2024-05-01T10:00:00Z", QStringLiteral("space_radar"))));
    const family::KidArcadeJournal saved = runTask(read(kPlayer));
    ASSERT_EQ(saved.sessions.size(), 2);
    EXPECT_EQ(saved.sessions[0].gameId, "cargo_recall");
    EXPECT_EQ(saved.sessions[0].category, ArcadeCategory::memory);
    EXPECT_EQ(saved.sessions[1].category, ArcadeCategory::focus);
    EXPECT_EQ(saved.sessions[1].attempts, 8);
    EXPECT_EQ(saved.sessions[1].completedAt, test::arcadeAt("2024-05-01T10:00:00Z").toDateTime());
    // 30 April and 1 May are neighbouring days across a month end, hence a streak of 2.
    EXPECT_EQ(saved.bestStreak, 2);
    EXPECT_EQ(saved.earnedCodes,
              (QSet<QString>{QStringLiteral("FIRST_MISSION"), QStringLiteral("PERFECT_ROUND")}));

    // Builds a new controller on every call, so no result of an earlier refresh can leak into the
    // next.
    const auto refreshed = [&](const QString& arcadeId) {
        family::KidStuffOptions options;
        options.journal = read;
        family::KidStuffController stuff(arcadeId, std::nullopt, options);
        runTask(stuff.refresh());
        QStringList codes;
        for (const ArcadeAchievementDefinition& a : stuff.achievements())
            codes.append(a.code);
        return std::make_pair(stuff.arcadeFailed(), codes);
    };
    // Lists are compared here, so the order of the achievements counts, unlike in the set above.
    EXPECT_EQ(refreshed(kPlayer),
              std::make_pair(false, QStringList{QStringLiteral("FIRST_MISSION"),
                                                QStringLiteral("PERFECT_ROUND")}));

    // A journal that fails strict reading is a failed refresh, not an empty collection.
    database.exec(QStringLiteral("UPDATE arcade_documents SET head = replace(head, "
                                 "'\"schemaVersion\":1', '\"schemaVersion\":2') WHERE doc_key = ?"),
                  {store.journalKey()});
    EXPECT_EQ(failureOf(read(kPlayer)), "This Arcade journal uses another version.");
    // The reader throws, but refresh() turns that into a flag.
    EXPECT_EQ(refreshed(kPlayer).first, true);
    // Signed out, a family player's journal has no owner: the read fails too.
    signOut();
    // The stored version is still the altered one, so this message shows that the owner is checked
    // first.
    EXPECT_EQ(failureOf(read(kPlayer)), "Your account changed. Reopen the Arcade for this player.");
}

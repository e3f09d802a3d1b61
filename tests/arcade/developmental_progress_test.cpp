/*
 * Tests the store that turns finished rounds into one progress row per game and language, and the
 * selector that picks the step a game opens at. The store tests run against a journal database:
 * they import rounds or select steps, then compare both the loaded rows and the stored text.
 * Refused calls are checked twice, for their message and for leaving the stored rows as they were.
 * The selector tests need no database and work from rows built by hand.
 */
#include "app/features/gamification/arcade/platform/services/developmental_progress_store.h"
#include "tests/arcade/arcade_journal_fixture.h"

using namespace tessaly;
using namespace tessaly::arcade;
using namespace Qt::StringLiterals;

namespace {

using DevelopmentalProgressTest = test::ArcadeJournalTest;
using test::arcadeAt;
using test::runTask;

} // namespace

// Gives each test a journal store and a progress store over the same journals, so the two can be
// compared and share one owner.
class DevelopmentalStore : public DevelopmentalProgressTest {
protected:
    // The base SetUp must run first, as open() and `journals` come from the base fixture. The
    // journal store is made next, because besideJournal takes it as its model.
    void SetUp() override {
        DevelopmentalProgressTest::SetUp();
        journal = std::make_unique<ArcadePlatformStore>(open());
        progress = std::make_unique<DevelopmentalProgressStore>(
            DevelopmentalProgressStore::besideJournal(journals, *journal));
    }

    // Reads the rows from the database and not through the progress store, so it also works when
    // the store itself refuses to load.
    QStringList stored() const { return storedRows(progress->storageKey()); }

    // The n-th round of a game, n minutes after 08:00.
    static ArcadeGameSession nth(int n, const QString& game = QStringLiteral("cargo_recall"),
                                 const QString& language = QStringLiteral("en")) {
        // Every field follows from n, so the same n gives an equal round each time, which the
        // tests of repeated imports rely on. For n = 2 the id is "d-002", the round ends at
        // 08:02:00 after starting at 08:01:30, and its content version is "content-2".
        ArcadeGameSession s = round(QStringLiteral("d-%1").arg(n, 3, 10, QChar(u'0')));
        s.gameId = game;
        s.language = language;
        s.completedAt = arcadeAt("2024-05-01T08:00:00Z").plusMicros(qint64(n) * 60 * 1000000);
        s.startedAt = s.completedAt.plusMicros(-qint64(30) * 1000000);
        s.durationMs = 30000;
        s.contentVersion = QStringLiteral("content-%1").arg(n);
        return s;
    }

    // `progress` is declared after `journal` and is therefore destroyed before it.
    std::unique_ptr<ArcadePlatformStore> journal;
    std::unique_ptr<DevelopmentalProgressStore> progress;
};

TEST_F(DevelopmentalStore, TheKeySharesTheJournalsDigest) {
    // The two keys differ only in their prefix. Each prefix is cut off by its own length, and what
    // remains must be equal.
    EXPECT_EQ(progress->storageKey().mid(QStringLiteral("arcade_development_v1_").size()),
              journal->journalKey().mid(QStringLiteral("arcade_platform_v1_").size()));
    EXPECT_TRUE(progress->storageKey().startsWith(u"arcade_development_v1_"));
    // One owner lacks the scope and the other the player; either gap must be refused in the
    // constructor, before any data is touched.
    for (const auto& [scope, slug] : {std::pair<QString, QString>{QString(), kPlayer},
                                      std::pair<QString, QString>{kScope, QString()}}) {
        try {
            DevelopmentalProgressStore bad(
                journals, []() -> QCoro::Task<void> { co_return; }, scope, slug);
            ADD_FAILURE() << "accepted";
        } catch (const ArcadeArgumentError& e) {
            EXPECT_EQ(e.message(), "Invalid progress owner");
        }
    }
}

TEST_F(DevelopmentalStore, ARepeatedImportChangesNothing) {
    // Three rounds of one game, two in English and one in Afrikaans, must give two rows, since the
    // language is part of what tells rows apart.
    const QList<ArcadeGameSession> rounds{
        nth(1), nth(2), nth(3, QStringLiteral("cargo_recall"), QStringLiteral("af"))};
    runTask(progress->importSessions(rounds));
    const QStringList once = stored();
    // The stored text is compared, not just the counts, so a repeat that rewrote a row differently
    // would show up too.
    runTask(progress->importSessions(rounds));
    EXPECT_EQ(stored(), once);

    const QList<DevelopmentalProgress> rows = runTask(progress->load());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].language, "en");
    EXPECT_EQ(rows[0].evidenceCount, 2);
    EXPECT_EQ(rows[0].status, "practising");
    EXPECT_EQ(rows[0].evidenceReferences, (QStringList{"d-001", "d-002"}));
    EXPECT_EQ(rows[0].lastPractisedAt, nth(2).completedAt);
    EXPECT_EQ(rows[0].contentVersion, "content-2");
    EXPECT_EQ(rows[1].language, "af");
    EXPECT_EQ(rows[1].evidenceCount, 1);

    // The row as stored, with its fixed keys in their order.
    const QString body = database
                             .value(QStringLiteral("SELECT body FROM arcade_document_entries WHERE "
                                                   "doc_key = ? AND member = 'rows' ORDER BY "
                                                   "sort_key LIMIT 1"),
                                    {progress->storageKey()})
                             .toString();
    // Facet, task family and protocol version are taken from the catalogue, so a change of those
    // values there does not break the text compared below.
    const DevelopmentalActivity& cargo =
        DevelopmentalCatalogue::byId(QStringLiteral("cargo_recall"));
    // This is compared character by character, so the order of the keys, the milliseconds in the
    // time and the explicit null for distinctItemCount are all part of what is tested. Two rounds
    // give evidenceCount 2, and the later one supplies content version and time.
    EXPECT_EQ(body, QStringLiteral(R"({"gameId":"cargo_recall","facet":"%1","taskFamily":"%2",)"
                                   R"("language":"en","protocolVersion":"%3",)"
                                   R"("contentVersion":"content-2",)"
                                   R"("modelVersion":"developmental-progress-v1",)"
                                   R"("selectedStep":1,"recommendedStep":1,"status":"practising",)"
                                   R"("evidenceCount":2,"distinctItemCount":null,)"
                                   R"("supportMode":"historical",)"
                                   R"("lastPractisedAt":"2024-05-01T08:02:00.000Z",)"
                                   R"("evidenceReferences":["d-001","d-002"],)"
                                   R"("summary":{"completedRounds":2}})")
                        .arg(cargo.facet, cargo.taskFamily, cargo.protocolVersion));
}

// A stored count that is no whole number within the counters' range is refused when a round
// counts on from it, as it is when the row is read; the import then writes nothing.
TEST_F(DevelopmentalStore, ARoundDoesNotCountOnFromABrokenStoredCount) {
    runTask(progress->importSessions({nth(1)}));
    const QString select = QStringLiteral(
        "SELECT body FROM arcade_document_entries WHERE doc_key = ? AND member = 'rows'");
    // In this test `stored` is the body of the single row and hides the fixture's method of that
    // name.
    const QString stored = database.value(select, {progress->storageKey()}).toString();
    // The replacement in the loop looks for exactly this text. If it were missing, replace() would
    // change nothing and the cases would run on an intact row.
    ASSERT_TRUE(stored.contains(u"\"evidenceCount\":1,"));
    // In turn: a text instead of a number, 2^64 - 1, a negative, a fraction, and 2^53 - 1. The
    // last is a whole number, yet counting on from it must be refused as well. The values are kept
    // as text so that they reach the row exactly as written.
    for (const char* count : {R"("1")", "18446744073709551615", "-1", "1.5", "9007199254740991"}) {
        SCOPED_TRACE(count);
        // Each case starts from the intact body, so the broken counts do not build on one another.
        QString body = stored;
        body.replace(u"\"evidenceCount\":1,"_s,
                     u"\"evidenceCount\":"_s + QLatin1String(count) + u',');
        database.exec(QStringLiteral("UPDATE arcade_document_entries SET body = ? WHERE doc_key = "
                                     "? AND member = 'rows'"),
                      {body, progress->storageKey()});
        try {
            runTask(progress->importSessions({nth(2)}));
            ADD_FAILURE() << "counted on";
        } catch (const ArcadeFormatError& e) {
            EXPECT_EQ(e.message(), "Unknown developmental model");
        }
        // The row must still hold the broken count: the failed import neither repairs it nor adds
        // the new round.
        EXPECT_EQ(database.value(select, {progress->storageKey()}).toString(), body);
    }
}

TEST_F(DevelopmentalStore, AnImportFailsWholeForAChangedRoundOrAnotherPlayer) {
    runTask(progress->importSessions({nth(1)}));
    const QStringList before = stored();
    // Same session id as the round already imported but with other practice XP, so it is neither a
    // plain repeat nor a new round.
    ArcadeGameSession changed = nth(1);
    changed.practiceXp = 3;
    ArcadeGameSession stranger = nth(5);
    stranger.playerId = QStringLiteral("arcade_player:8");
    struct Case {
        QList<ArcadeGameSession> rounds;
        const char* message;
    };
    // In both cases a good new round stands before the bad one. If rounds were written one at a
    // time, d-002 or d-003 would remain stored after the failure.
    for (const Case& c : {Case{{nth(2), changed}, "Changed developmental evidence"},
                          Case{{nth(3), stranger}, "Wrong progress player"}}) {
        EXPECT_EQ(failureOf(progress->importSessions(c.rounds)), c.message);
        EXPECT_EQ(stored(), before) << c.message;
    }
}

TEST_F(DevelopmentalStore, ReferencesAndHistoryKeepTheirLatest) {
    QList<ArcadeGameSession> rounds;
    // One round more than the history keeps, so exactly one entry has to drop out.
    for (int n = 1; n <= 51; ++n)
        rounds.append(nth(n));
    // Rounds of a planned game are passed over.
    rounds.append(nth(60, QStringLiteral("echo_mission")));
    runTask(progress->importSessions(rounds));
    const QList<DevelopmentalProgress> rows = runTask(progress->load());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].evidenceCount, 51);
    // The row counts all 51 rounds but names only the last ten, d-042 to d-051.
    ASSERT_EQ(rows[0].evidenceReferences.size(), 10);
    EXPECT_EQ(rows[0].evidenceReferences.first(), "d-042");
    EXPECT_EQ(rows[0].evidenceReferences.last(), "d-051");
    // The history stops at 50 entries, so d-001 is dropped and d-002 is now the oldest. The list
    // of seen rounds below is not cut and still holds all 51.
    EXPECT_EQ(entryCount(progress->storageKey(), QStringLiteral("history")), 50);
    EXPECT_EQ(database
                  .value(QStringLiteral("SELECT entry_key FROM arcade_document_entries WHERE "
                                        "doc_key = ? AND member = 'history' ORDER BY sort_key "
                                        "LIMIT 1"),
                         {progress->storageKey()})
                  .toString(),
              "d-002");
    EXPECT_EQ(entryCount(progress->storageKey(), QStringLiteral("seen")), 51);

    // An older round after the newer ones counts but leaves the newest evidence's time.
    runTask(progress->importSessions({nth(0)}));
    const DevelopmentalProgress after = runTask(progress->load()).first();
    EXPECT_EQ(after.evidenceCount, 52);
    EXPECT_EQ(after.lastPractisedAt, nth(51).completedAt);
    EXPECT_EQ(after.contentVersion, "content-51");
    EXPECT_EQ(after.evidenceReferences.last(), "d-000");
}

TEST_F(DevelopmentalStore, SelectingAStep) {
    const QString game = QStringLiteral("story_detective");
    // No round has been imported, so the selection itself creates the row, with the status
    // "exploring".
    runTask(progress->select(game, QStringLiteral("en"), 3));
    QList<DevelopmentalProgress> rows = runTask(progress->load());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].selectedStep, 3);
    EXPECT_EQ(rows[0].recommendedStep, 3);
    EXPECT_EQ(rows[0].status, "exploring");
    const QStringList once = stored();
    // Choosing the step already chosen must leave the stored text as it is; choosing 5 afterwards
    // shows that a real change does get through.
    runTask(progress->select(game, QStringLiteral("en"), 3));
    EXPECT_EQ(stored(), once);
    runTask(progress->select(game, QStringLiteral("en"), 5));
    EXPECT_EQ(runTask(progress->load()).first().selectedStep, 5);

    struct Case {
        QString game;
        QString language;
        int step;
        const char* message;
    };
    // Three different refusals: a step this game does not offer, a language it is not offered in,
    // and a game that is only planned.
    for (const Case& c :
         {Case{game, QStringLiteral("en"), 2, "Unavailable presentation step"},
          Case{game, QStringLiteral("de"), 3, "Unavailable activity"},
          Case{QStringLiteral("echo_mission"), QStringLiteral("en"), 1, "Unavailable activity"}})
        EXPECT_EQ(failureOf(progress->select(c.game, c.language, c.step)), c.message)
            << c.game.toStdString() << " " << c.step;
}

TEST_F(DevelopmentalStore, AnotherAccountStopsEveryChange) {
    runTask(progress->importSessions({nth(1)}));
    const QStringList before = stored();
    // The signed-in scope changes while the store still belongs to the first one. From here on
    // each call has to fail, reading included.
    signIn(QStringLiteral(R"(["u-2","tenant-1","centre-1"])"));
    const QString changed =
        QStringLiteral("Your account changed. Reopen the Arcade for this player.");
    EXPECT_EQ(failureOf(progress->importSessions({nth(2)})), changed);
    EXPECT_EQ(failureOf(progress->select(QStringLiteral("cargo_recall"), QStringLiteral("en"), 2)),
              changed);
    EXPECT_EQ(failureOf(progress->load()), changed);
    // stored() goes to the database directly, so it can show that nothing was written even though
    // load() is now refused.
    EXPECT_EQ(stored(), before);
}

TEST(DevelopmentalSelector, TheStepAGameOpensAt) {
    const DevelopmentalActivity& story =
        DevelopmentalCatalogue::byId(QStringLiteral("story_detective"));
    // Sets only the fields that tell rows apart and the selected step; the rest keep their
    // defaults.
    const auto rowOf = [](const char* game, const char* language, int selected) {
        DevelopmentalProgress p;
        p.gameId = QString::fromLatin1(game);
        p.language = QString::fromLatin1(language);
        p.selectedStep = selected;
        return p;
    };
    ArcadeProfile english;
    ArcadeProfile afrikaans;
    afrikaans.language = QStringLiteral("af");
    struct Case {
        const char* what;
        ArcadeProfile profile;
        QList<DevelopmentalProgress> rows;
        std::optional<int> manual;
        int step;
    };
    // A manual step comes first, then the first row matching game and the profile's language, then
    // step 1. A stored step between two offered ones falls back to the lower: 4 opens at 3. A
    // stored 0 lies below them all and opens at 1.
    const Case cases[] = {
        {"no row", english, {}, std::nullopt, 1},
        {"a row of another language",
         english,
         {rowOf("story_detective", "af", 5)},
         std::nullopt,
         1},
        {"a row of another game", english, {rowOf("cargo_recall", "en", 5)}, std::nullopt, 1},
        {"between two steps", english, {rowOf("story_detective", "en", 4)}, std::nullopt, 3},
        {"on a step", afrikaans, {rowOf("story_detective", "af", 5)}, std::nullopt, 5},
        {"below every step", english, {rowOf("story_detective", "en", 0)}, std::nullopt, 1},
        {"the first matching row",
         english,
         {rowOf("story_detective", "en", 3), rowOf("story_detective", "en", 5)},
         std::nullopt,
         3},
        {"a manual step", english, {rowOf("story_detective", "en", 5)}, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DevelopmentalSelector::step(story, c.profile, c.rows, c.manual), c.step)
            << c.what;

    const auto failure = [](auto call) -> QString {
        try {
            call();
        } catch (const TessalyException& e) {
            return e.message();
        }
        // Returned when nothing was thrown. It matches no expected message, so a call that wrongly
        // succeeds fails the comparison.
        return QStringLiteral("(done)");
    };
    // A manual step must be one the game offers: 2 is refused here, whereas a stored 4 in the
    // cases above is quietly lowered to 3.
    EXPECT_EQ(failure([&] { DevelopmentalSelector::step(story, english, {}, 2); }),
              "Unsupported selected step");
    // A planned game is refused even with a default profile, no rows and no manual step.
    EXPECT_EQ(failure([] {
                  DevelopmentalSelector::step(
                      DevelopmentalCatalogue::byId(QStringLiteral("echo_mission")), {}, {});
              }),
              "This activity is planned");
}

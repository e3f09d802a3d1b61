/*
 * Checks how a player's journal is found, read, written and refused, from the store's public calls
 * down to the rows in the database. A store is opened for the scope of that moment and keeps it,
 * so the tests change the scope between calls, or in the middle of one, to see stale stores turned
 * away. Failures are compared by their exact message, and often the stored rows are compared
 * before and after, because a refused call must leave them alone. Several tests create two or more
 * tasks before running any of them, which is how they exercise the queue that orders work on one
 * journal key.
 */
#include "tests/arcade/arcade_journal_fixture.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

using JournalStore = test::ArcadeJournalTest;
using test::arcadeAt;
using test::runTask;

const QString kGuest = QStringLiteral("arcade_guest");
const QString kInstallation = QStringLiteral("arcade_platform_installation_v1");

// The count covers the whole dumped text, so 400000 gives 399992 letters between the quotes. It
// must be at least 8, since the difference is turned into an unsigned size.
Json checkpointOf(qsizetype characters) {
    // {"d":"…"} is 8 characters around the text.
    return Json{{"d", std::string(std::size_t(characters - 8), 'x')}};
}

} // namespace

TEST_F(JournalStore, TheGuestBeforeAndAfterASignInAndAPlayerWhileSignedOut) {
    signOut();
    const ArcadePlatformStore guest = open(kGuest);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^guest:[0-9a-f]{32}$"))
                    .match(guest.ownerScope())
                    .hasMatch())
        << guest.ownerScope().toStdString();
    // The first 6 characters are the prefix "guest:"; the rest is the installation id, which the
    // opening has just stored in the preferences.
    EXPECT_EQ(guest.ownerScope().mid(6), preferences->getString(kInstallation).value());
    ArcadeGameSession r = round(QStringLiteral("g-1"));
    // round fills in the family player, and a session must carry the slug of the store it is saved
    // to.
    r.playerId = kGuest;
    EXPECT_EQ(runTask(guest.saveSession(r)).sessions.size(), 1);

    // Nobody signed in: a family player has no owner to be kept under.
    EXPECT_EQ(failureOf(ArcadePlatformStore::forPlayer(journals, kPlayer)),
              "Your account changed. Reopen the Arcade for this player.");

    signIn(kScope);
    // The guest store still holds its old scope, so reads and writes alike are refused once the
    // resolver answers with an account, not only the calls that would change something.
    for (const QString& failure : {failureOf(guest.load()), failureOf(guest.hasSavedProfile()),
                                   failureOf(guest.saveSession(r)),
                                   failureOf(guest.factoryCheckpoint(QStringLiteral("stages"))),
                                   failureOf(guest.checkOwner())})
        EXPECT_EQ(failure, "Your account changed. Reopen the Arcade for this player.");
    // The slug is the same, but the scope is now the account's. The key covers both, so this is a
    // separate and still empty journal, and the guest's round does not move into the account.
    const ArcadePlatformStore signedIn = open(kGuest);
    EXPECT_EQ(signedIn.ownerScope(), kScope);
    EXPECT_NE(signedIn.journalKey(), guest.journalKey());
    EXPECT_TRUE(runTask(signedIn.load()).sessions.isEmpty());
    EXPECT_FALSE(runTask(signedIn.hasSavedProfile()));

    // Signed out again, the guest's own journal is back as it was.
    signOut();
    const ArcadePlatformStore again = open(kGuest);
    EXPECT_EQ(again.journalKey(), guest.journalKey());
    EXPECT_EQ(runTask(again.load()).sessions.size(), 1);
}

TEST_F(JournalStore, TwoFirstOpeningsOnAFreshInstallShareOneInstallationId) {
    signOut();
    ASSERT_FALSE(preferences->containsKey(kInstallation));
    // Both openings are created before either is run to its end, while no id is stored. Had each
    // made and kept its own id, the two scopes would differ, and with them the journal keys.
    auto first = ArcadePlatformStore::forPlayer(journals, kGuest);
    auto second = ArcadePlatformStore::forPlayer(journals, kGuest);
    const ArcadePlatformStore a = runTask(std::move(first));
    const ArcadePlatformStore b = runTask(std::move(second));
    EXPECT_EQ(a.journalKey(), b.journalKey());
    // The id is in the file, as another run reads it.
    const auto reread = makeSettingsPreferences(folder.filePath(QStringLiteral("tessaly.ini")));
    EXPECT_EQ(QStringLiteral("guest:") + reread->getString(kInstallation).value(), a.ownerScope());
}

// The id must be 32 lower-case hexadecimal digits; here one has capitals and another has only 16
// digits. A bad id is not replaced, because the id is part of the guest's scope: a new one would
// lead to another journal key and leave the old journal out of reach.
TEST_F(JournalStore, AStoredInstallationIdOfAnotherFormIsRefusedAndKept) {
    signOut();
    for (const char* stored : {"0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef", ""}) {
        runTask(preferences->setString(kInstallation, QString::fromLatin1(stored)));
        EXPECT_EQ(failureOf(ArcadePlatformStore::forPlayer(journals, kGuest)),
                  "Invalid Arcade device identity.")
            << stored;
        EXPECT_EQ(preferences->getString(kInstallation).value(), QString::fromLatin1(stored));
    }
}

TEST_F(JournalStore, TheKeyIsTheDigestOfTheCompactPair) {
    // What Python's hashlib.sha256 gives for json.dumps([scope, slug], separators=(",", ":"),
    // ensure_ascii=False) encoded as UTF-8.
    struct Case {
        // The scope enters the pair as a string even when it is JSON itself, so its quotes are
        // escaped: the first case digests
        // ["[\"u-1\",\"tenant-1\",\"centre-1\"]","arcade_player:7"]. The third case pins the
        // details of the escaping: ü stays as it is, the backslash is doubled, the slash is left
        // alone and the tab becomes \t. A change to any of these would give existing journals new
        // keys.
        QString scope;
        QString slug;
        const char* digest;
    };
    const Case cases[] = {
        {kScope, kPlayer, "373794b39672a8510a0b526277441151f5856c2b39df289fcf3faa3e0c1ab778"},
        {QStringLiteral("guest:0123456789abcdef0123456789abcdef"), kGuest,
         "8b35433bb73459af098c88772f8dcd7b54150612a76252168a9e800201209c81"},
        {QStringLiteral(R"(["ü","t\/1",null])"), QStringLiteral("tab\there"),
         "26a65417c096c68c21a914b499aaaa828ba3dec39b40ff37fa50a36887cedfa0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArcadePlatformStore::journalKeyFor(c.scope, c.slug),
                  QStringLiteral("arcade_platform_v1_") + QString::fromLatin1(c.digest));
}

TEST_F(JournalStore, KeysDifferBetweenAccountsAndAfterACentreSwitch) {
    const QString otherAccount = QStringLiteral(R"(["u-2","tenant-1","centre-1"])");
    const QString otherCentre = QStringLiteral(R"(["u-1","tenant-1","centre-2"])");
    const QString first = open().journalKey();
    signIn(otherAccount);
    const QString second = open().journalKey();
    signIn(otherCentre);
    const QString third = open().journalKey();
    // A set of size 3 shows that no two of the keys are equal, so changing only the account or
    // only the centre is enough to reach another journal.
    EXPECT_EQ(QSet<QString>({first, second, third}).size(), 3);
    signIn(kScope);
    // Returning to the first scope finds the first journal again: the key depends on scope and
    // slug, not on when the store was opened.
    EXPECT_EQ(open().journalKey(), first);
    EXPECT_NE(open(QStringLiteral("arcade_player:8")).journalKey(), first);
}

TEST_F(JournalStore, AStoreNeedsAScopeAndAPlayerOfTheirLengths) {
    // The accepted lengths are 1 to 1000 for the scope and 1 to 200 for the slug. The rows stand
    // on both sides of each limit, with the other value kept valid so that only one can be the
    // cause.
    struct Case {
        qsizetype scope;
        qsizetype slug;
        bool accepted;
    };
    for (const Case c : {Case{0, 5, false}, Case{5, 0, false}, Case{1001, 5, false},
                         Case{5, 201, false}, Case{1000, 200, true}, Case{1, 1, true}}) {
        const QString scopeText(c.scope, u's');
        const QString slugText(c.slug, u'p');
        try {
            // The constructor is called directly because forPlayer would take the scope from the
            // resolver. Both ways out are checked: a missing throw fails a refused row, and a
            // throw fails an accepted one.
            ArcadePlatformStore store(journals, slugText, scopeText);
            EXPECT_TRUE(c.accepted) << c.scope << " " << c.slug;
        } catch (const ArcadeArgumentError& e) {
            EXPECT_FALSE(c.accepted) << c.scope << " " << c.slug;
            EXPECT_EQ(e.message(), "A scoped Arcade player is required.");
        }
    }
}

TEST_F(JournalStore, ASavedProfileIsKeptAndAFailedOneHoldsUpNothingBehindIt) {
    const ArcadePlatformStore store = open();
    // A load answers with a default profile when nothing is stored, so only hasSavedProfile can
    // tell "never saved" from "saved with the defaults".
    EXPECT_FALSE(runTask(store.hasSavedProfile()));
    const ArcadePlatformSnapshot empty = runTask(store.load());
    EXPECT_EQ(empty.profile, ArcadeProfile{});
    EXPECT_EQ(empty.practiceXp, 0);

    ArcadeProfile bad;
    bad.preferredDifficulty = 0;
    // The load is asked for while the bad save is still ahead of it. It must run after the failure
    // and find the journal as it was: an error ends its own task and not the queue.
    auto failing = store.saveProfile(bad);
    auto loading = store.load();
    EXPECT_EQ(failureOf(std::move(failing)), "Invalid Arcade preferences.");
    EXPECT_EQ(runTask(std::move(loading)).profile, ArcadeProfile{});
    EXPECT_FALSE(runTask(store.hasSavedProfile()));

    ArcadeProfile chosen;
    chosen.language = QStringLiteral("af");
    chosen.grade = 3;
    auto saving = store.saveProfile(chosen);
    auto reading = store.load();
    EXPECT_EQ(runTask(std::move(saving)).profile, chosen);
    EXPECT_EQ(runTask(std::move(reading)).profile, chosen);
    EXPECT_TRUE(runTask(store.hasSavedProfile()));
    // Once the last task is done, nothing may remain queued under this key, even though one of the
    // tasks threw.
    EXPECT_TRUE(journals->queueIdle(ArcadeJournals::Queue::journal, store.journalKey()));
}

TEST_F(JournalStore, ASessionSaveCountsAsASavedProfile) {
    const ArcadePlatformStore store = open();
    // No profile is saved here. Saving a session writes the journal's head, and that is enough for
    // hasSavedProfile.
    runTask(store.saveSession(round(QStringLiteral("r-1"))));
    EXPECT_TRUE(runTask(store.hasSavedProfile()));
}

TEST_F(JournalStore, CheckpointsOfTheirSizeAndIds) {
    const ArcadePlatformStore store = open();
    const QString stages = QStringLiteral("stages");
    EXPECT_EQ(runTask(store.factoryCheckpoint(stages)), std::nullopt);

    const Json largest = checkpointOf(400000);
    // Checks the helper's arithmetic first, so that the next two saves really stand at the limit
    // and one character over it.
    ASSERT_EQ(json::dump(largest).size(), 400000);
    runTask(store.saveFactoryCheckpoint(stages, largest));
    EXPECT_EQ(runTask(store.factoryCheckpoint(stages)), largest);
    EXPECT_EQ(failureOf(store.saveFactoryCheckpoint(stages, checkpointOf(400001))),
              "Checkpoint size");
    // The refused save leaves the earlier checkpoint in place.
    EXPECT_EQ(runTask(store.factoryCheckpoint(stages)), largest);

    struct Id {
        QString id;
        bool accepted;
    };
    // An id starts with a lower-case letter and has 1 to 80 characters; digits, underscore and
    // hyphen may follow the first. Reading applies the same rule as saving, so a bad id is an
    // error there and not a missing checkpoint.
    for (const Id& c : {Id{QStringLiteral("Abc"), false}, Id{QStringLiteral("1x"), false},
                        Id{QString(81, u'a'), false}, Id{QStringLiteral(""), false},
                        Id{QStringLiteral("a_b-1"), true}, Id{QString(80, u'a'), true}}) {
        const Json small{{"id", json::toStd(c.id)}};
        if (c.accepted) {
            runTask(store.saveFactoryCheckpoint(c.id, small));
            EXPECT_EQ(runTask(store.factoryCheckpoint(c.id)), small) << c.id.toStdString();
        } else {
            EXPECT_EQ(failureOf(store.saveFactoryCheckpoint(c.id, small)), "Invalid practice ID");
            EXPECT_EQ(failureOf(store.factoryCheckpoint(c.id)), "Invalid practice ID");
        }
    }
    // A checkpoint lives beside the journal: its key is the journal's with the id.
    EXPECT_EQ(storedRows(store.journalKey() + QStringLiteral("_factory_v1_a_b-1")).size(), 1);
}

TEST_F(JournalStore, ACheckpointUpdateStoresWhatTheUpdateAnswersOrNothing) {
    const ArcadePlatformStore store = open();
    const QString id = QStringLiteral("grades");
    // Starts as an object so that the later check for nullopt proves two things: the update was
    // called, and it was told that no checkpoint existed.
    std::optional<Json> seen = Json::object();
    const Json first{{"level", 1}};
    ArcadePlatformStore::CheckpointUpdate put =
        [&seen, first](std::optional<Json> before) -> QCoro::Task<Json> {
        seen = before;
        co_return first;
    };
    EXPECT_EQ(runTask(store.updateFactoryCheckpoint(id, put)), first);
    EXPECT_EQ(seen, std::nullopt);

    ArcadePlatformStore::CheckpointUpdate failing = [](std::optional<Json>) -> QCoro::Task<Json> {
        throw ArcadeStateError(QStringLiteral("no update"));
        // Never reached, but it makes the lambda a coroutine, so the exception travels inside the
        // task as it would from a real update, instead of leaving the call directly.
        co_return Json::object();
    };
    EXPECT_EQ(failureOf(store.updateFactoryCheckpoint(id, failing)), "no update");
    ArcadePlatformStore::CheckpointUpdate oversized = [](std::optional<Json>) -> QCoro::Task<Json> {
        co_return checkpointOf(400001);
    };
    EXPECT_EQ(failureOf(store.updateFactoryCheckpoint(id, oversized)), "Checkpoint size");
    // Neither the update that threw nor the one with too large an answer has replaced the first
    // value.
    EXPECT_EQ(runTask(store.factoryCheckpoint(id)), first);

    ArcadePlatformStore::CheckpointUpdate next =
        [](std::optional<Json> before) -> QCoro::Task<Json> {
        // The level goes from 1 to 2, which shows that the update is given the stored value and
        // that its answer is both stored and returned.
        Json after = before.value_or(Json::object());
        after["level"] = after["level"].get<int>() + 1;
        co_return after;
    };
    EXPECT_EQ(runTask(store.updateFactoryCheckpoint(id, next)), (Json{{"level", 2}}));

    // A stored text over the limit is refused on reading and on update alike.
    database.exec(QStringLiteral("UPDATE arcade_documents SET head = ? WHERE doc_key = ?"),
                  {QVariant(QString::fromUtf8(json::dump(checkpointOf(400001)))),
                   QVariant(store.journalKey() + QStringLiteral("_factory_v1_grades"))});
    EXPECT_EQ(failureOf(store.factoryCheckpoint(id)), "Checkpoint size");
    // The size is checked before the update is called: the stored object has no "level", so next
    // would have failed on that instead of giving this message.
    EXPECT_EQ(failureOf(store.updateFactoryCheckpoint(id, next)), "Checkpoint size");
}

TEST_F(JournalStore, AJournalThatFailsStrictReadingIsNeverWritten) {
    using Break = std::function<void(test::TempDatabase&, const QString& key, const QString& head)>;
    const QString setHead =
        QStringLiteral("UPDATE arcade_documents SET head = ? WHERE doc_key = ?");
    // Makes a change that swaps one piece of text in the stored head. The returned lambda copies
    // what it needs, since it runs long after headWith has returned.
    const auto headWith = [setHead](const char* from, const char* to) -> Break {
        return [=](test::TempDatabase& db, const QString& key, const QString& head) {
            QString changed = head;
            changed.replace(QString::fromLatin1(from), QString::fromLatin1(to));
            // If the text to replace is not in the head, the case would damage nothing; this stops
            // it and names the text that was not found.
            ASSERT_NE(changed, head) << from;
            db.exec(setHead, {changed, key});
        };
    };
    struct Case {
        const char* what;
        Break change;
        const char* message;
    };
    const Case cases[] = {
        {"real practice XP", headWith("\"practiceXp\":28", "\"practiceXp\":1.5"),
         "Invalid saved Arcade progress."},
        {"negative practice XP", headWith("\"practiceXp\":28", "\"practiceXp\":-1"),
         "Invalid saved Arcade progress."},
        {"another version", headWith("\"schemaVersion\":1", "\"schemaVersion\":2"),
         "This Arcade journal uses another version."},
        {"no achievements", headWith("\"achievements\":", "\"earned\":"),
         "Invalid saved Arcade progress."},
        {"another player's session",
         [](test::TempDatabase& db, const QString& key, const QString&) {
             // Only the body is exchanged. The entry keeps its key and its digest, so the player
             // id within the body is what no longer belongs to this journal.
             ArcadeGameSession stranger = round(QStringLiteral("r-1"));
             stranger.playerId = QStringLiteral("arcade_player:99");
             db.exec(QStringLiteral("UPDATE arcade_document_entries SET body = ? WHERE doc_key = ? "
                                    "AND member = 'sessions'"),
                     {QString::fromUtf8(json::dump(stranger.toJson())), key});
         },
         "Invalid saved Arcade owner."},
        {"an undigested session",
         [](test::TempDatabase& db, const QString& key, const QString&) {
             db.exec(QStringLiteral("DELETE FROM arcade_document_entries WHERE doc_key = ? AND "
                                    "member = 'sessionDigests'"),
                     {key});
         },
         "Invalid saved Arcade owner."},
    };
    int player = 10;
    for (const Case& c : cases) {
        // Every case gets its own player, from arcade_player:11 on, so the damage done by one case
        // cannot be met by the next.
        const QString slug = QStringLiteral("arcade_player:%1").arg(++player);
        const ArcadePlatformStore store = open(slug);
        ArcadeGameSession first = round(QStringLiteral("r-1"));
        first.playerId = slug;
        // A good save comes first. It writes the head with the 28 practice XP and schema version
        // that the replacements look for, and the session and digest rows that the last two cases
        // alter.
        runTask(store.saveSession(first));
        const QString key = store.journalKey();
        c.change(
            database, key,
            database
                .value(QStringLiteral("SELECT head FROM arcade_documents WHERE doc_key = ?"), {key})
                .toString());
        // Taken after the damage, so the final comparison shows that the refused calls neither
        // repaired nor worsened the rows.
        const QStringList broken = storedRows(key);
        ArcadeGameSession next = round(QStringLiteral("r-2"), "2024-05-01T11:00:00Z");
        next.playerId = slug;
        EXPECT_EQ(failureOf(store.load()), c.message) << c.what;
        EXPECT_EQ(failureOf(store.saveSession(next)), c.message) << c.what;
        EXPECT_EQ(failureOf(store.saveProfile(ArcadeProfile{})), c.message) << c.what;
        // Even an acknowledgement with nothing in it reads the journal strictly and fails in the
        // same way.
        EXPECT_EQ(failureOf(store.acknowledgeLearning({}, {})), c.message) << c.what;
        EXPECT_EQ(storedRows(key), broken) << c.what;
    }
}

TEST_F(JournalStore, AScopeChangeBetweenTheReadAndTheWriteLeavesTheJournalAsItWas) {
    const ArcadePlatformStore first = open();
    runTask(first.saveSession(round(QStringLiteral("r-1"))));
    runTask(first.saveFactoryCheckpoint(QStringLiteral("stages"), Json{{"level", 1}}));
    const QStringList journal = storedRows(first.journalKey());
    const QString checkpointKey = first.journalKey() + QStringLiteral("_factory_v1_stages");
    const QStringList checkpoint = storedRows(checkpointKey);

    using Operation = std::function<QCoro::Task<void>(const ArcadePlatformStore&)>;
    struct Case {
        const char* what;
        Operation run;
    };
    const Case cases[] = {
        {"session",
         [](const ArcadePlatformStore& store) -> QCoro::Task<void> {
             auto t = store.saveSession(round(QStringLiteral("r-2"), "2024-05-01T11:00:00Z"));
             co_await std::move(t);
         }},
        {"profile",
         [](const ArcadePlatformStore& store) -> QCoro::Task<void> {
             auto t = store.saveProfile(ArcadeProfile{});
             co_await std::move(t);
         }},
        {"acknowledgement",
         [](const ArcadePlatformStore& store) -> QCoro::Task<void> {
             auto t = store.acknowledgeLearning({}, {});
             co_await std::move(t);
         }},
        {"checkpoint update",
         [](const ArcadePlatformStore& store) -> QCoro::Task<void> {
             // Kept as a local of the coroutine, so the update outlives the awaited call that uses
             // it.
             ArcadePlatformStore::CheckpointUpdate raise =
                 [](std::optional<Json>) -> QCoro::Task<Json> {
                 co_return Json{{"level", 2}};
             };
             auto t = store.updateFactoryCheckpoint(QStringLiteral("stages"), raise);
             co_await std::move(t);
         }},
    };
    for (const Case& c : cases) {
        const ArcadePlatformStore store = open();
        // The first resolution checks the owner before the read; the second, before the write,
        // finds another account signed in.
        resolves = 0;
        // The count is reset after open, because opening resolves the scope as well. The sign-in
        // happens inside the second resolution, before it answers, so that resolution already
        // returns the other account.
        onResolve = [this](int n) {
            if (n == 2)
                signIn(QStringLiteral(R"(["u-2","tenant-1","centre-1"])"));
        };
        EXPECT_EQ(failureOf(c.run(store)),
                  "Your account changed. Reopen the Arcade for this player.")
            << c.what;
        // With fewer than two resolutions the account would never have been switched and the
        // unchanged rows would prove nothing.
        EXPECT_GE(resolves, 2) << c.what;
        onResolve = nullptr;
        EXPECT_EQ(storedRows(first.journalKey()), journal) << c.what;
        EXPECT_EQ(storedRows(checkpointKey), checkpoint) << c.what;
        // Puts the first account back, so the next case opens the same journal and compares
        // against the same rows.
        signIn(kScope);
    }
}

TEST_F(JournalStore, WritesOfOneJournalRunInTheOrderAskedAcrossStores) {
    const ArcadePlatformStore a = open();
    const ArcadePlatformStore b = open();
    // The order is kept per journal key and not per store object, so the test depends on both
    // stores having the same key.
    ASSERT_EQ(a.journalKey(), b.journalKey());
    auto first = a.saveSession(round(QStringLiteral("r-1"), "2024-05-01T09:00:00Z"));
    auto second = b.saveSession(round(QStringLiteral("r-2"), "2024-05-01T10:00:00Z"));
    auto reading = a.load();
    auto third = a.saveSession(round(QStringLiteral("r-3"), "2024-05-01T11:00:00Z"));
    // The last save is run to its end first, yet its total holds all three rounds: 28, then 56,
    // then 84 plus 20 that come with the third, which makes 104.
    EXPECT_EQ(runTask(std::move(third)).practiceXp, 28 * 3 + 20);
    EXPECT_EQ(runTask(std::move(first)).practiceXp, 28);
    EXPECT_EQ(runTask(std::move(second)).practiceXp, 56);
    // The read waited for the two saves asked before it, not for the third.
    const ArcadePlatformSnapshot read = runTask(std::move(reading));
    EXPECT_GE(read.sessions.size(), 2);
    EXPECT_TRUE(journals->queueIdle(ArcadeJournals::Queue::journal, a.journalKey()));
}

TEST_F(JournalStore, InALongJournalTheFirstBadRoundInOrderIsReported) {
    const ArcadePlatformStore store = open();
    QList<ArcadeGameSession> sessions;
    for (int i = 0; i < 100; ++i) {
        // The number is padded to three digits, so 7 becomes r-007 and the ids sort in the same
        // order as the times.
        ArcadeGameSession s = round(QStringLiteral("r-%1").arg(i, 3, 10, QChar(u'0')));
        // Rounds end a minute apart, from 08:20 for r-000 to 09:59 for r-099. With 30 seconds each
        // they do not overlap, and the start and duration are set again because round assumed a
        // full minute.
        s.completedAt = s.completedAt.plusMicros(-qint64(100 - i) * 60 * 1000000);
        s.startedAt = s.completedAt.plusMicros(-qint64(30) * 1000000);
        s.durationMs = 30000;
        sessions.append(s);
    }
    // Seeding skips a hundred separate saves; the load that follows shows that the rows pass
    // strict reading before any is damaged.
    seed(store, ArcadeJournalHead{}, sessions);
    EXPECT_EQ(runTask(store.load()).sessions.size(), 100);
    const auto breakRow = [this, &store](const char* id, const char* from, const char* to) {
        database.exec(QStringLiteral("UPDATE arcade_document_entries SET body = replace(body, ?, "
                                     "?) WHERE doc_key = ? AND member = 'sessions' AND entry_key "
                                     "= ?"),
                      {QString::fromLatin1(from), QString::fromLatin1(to), store.journalKey(),
                       QString::fromLatin1(id)});
    };
    // A single bad row far down the list is enough to fail the whole load.
    breakRow("r-080", "\"difficulty\":5", "\"difficulty\":0");
    EXPECT_EQ(failureOf(store.load()), "Invalid Arcade session counts.");
    breakRow("r-040", "\"accuracy\":1.0", "\"accuracy\":1.5");
    // A new run reads every row afresh, on threads of the pool.
    journals = makeJournals();
    // r-080 is still broken, but r-040 comes earlier, so its message must win however the work is
    // spread over the threads. The store is opened again because the earlier one belongs to the
    // old journals.
    EXPECT_EQ(failureOf(open().load()), "Invalid Arcade session chronology or accuracy.");
}

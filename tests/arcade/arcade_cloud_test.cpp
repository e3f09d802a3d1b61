/*
 * Checks how local arcade progress and the cloud are kept in step: binding a player, queueing
 * operations in the outbox, uploading them in batches, merging the answers, and scheduling the
 * passes that do this. Each test builds its own ArcadeCloudFixture, so database, fake server and
 * service start afresh. The usual path is a sync that resolves the player to a remote id, binds
 * it, sends the outbox and merges the returned record once the outbox is empty. Tables are read
 * back from the file, and requests are counted at the fake server.
 */
#include "app/features/gamification/progress_changes.h"
#include "app/features/gamification/reward_errors.h"
#include "tests/arcade/arcade_cloud_fixture.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace tessaly;
using arcade::ArcadeCloudDatabase;
using arcade::ArcadeCloudService;
using arcade::ArcadeSyncStatus;
using test::ArcadeCloudFixture;

namespace {

Json payloadOf(const QString& text) {
    return Json::parse(text.toStdString());
}

// Empty when the player has no binding, which the tests use to tell bound from unbound players.
QString remoteOf(ArcadeCloudFixture& f, const QString& slug) {
    return f
        .cli(QStringLiteral("SELECT remote_id FROM arcade_cloud_bindings WHERE student_slug = '") +
             slug + QStringLiteral("'"))
        .value(0);
}

// Each attempt to find an unbound player in the cloud costs one such request, so this count shows
// whether an attempt was made.
int resolves(ArcadeCloudFixture& f) {
    return f.fake.http().count(QStringLiteral("POST"),
                               test::FakeRewardsService::path(QStringLiteral("/players/resolve")));
}

} // namespace

TEST(ArcadeCloudBinding, ABindingQueuesOneImportOfTheWholeLocalState) {
    ArcadeCloudFixture f;
    f.tmp.exec(QStringLiteral("INSERT INTO student_progress (student_slug, xp_total, "
                              "xp_lesson_total, xp_game_total) VALUES ('lwazi', 70, 50, 20)"));
    // Holds the sources of the summary. Game xp comes from here, 30, and not from the 20 in
    // student_progress, while lesson xp is that table's 50. The streak stored as the text '2' goes
    // out as the number 2, and a best score of 7.6 is rounded to 8.
    f.tmp.exec(QStringLiteral("INSERT INTO arcade_stats (student_slug, xp, games_played, "
                              "words_completed, streak, best_score) VALUES ('lwazi', 30, 4, 6, "
                              "'2', 7.6)"));
    // Three kinds of row: a game with valid JSON, the cosmetics, which share this table under an
    // id of their own but get a separate key in the snapshot, and a text that is not JSON, which
    // goes out as an empty object instead of stopping the import.
    f.tmp.exec(QStringLiteral("INSERT INTO arcade_game_progress VALUES ('lwazi', 'hangman', "
                              "'{\"level\":2}'), ('lwazi', 'arcade_cosmetics', "
                              "'{\"equipped\":{\"avatar\":\"avatar_fox\"}}'), ('lwazi', 'memory', "
                              "'not json')"));
    // The hangman settings live in another table and are joined into the game's object as
    // "settings", next to its level.
    f.tmp.exec(QStringLiteral("INSERT INTO selected_files (student_slug, feature, file_name, "
                              "language) VALUES ('lwazi', 'hangman_settings', 'animals.txt', "
                              "'Afrikaans')"));
    f.tmp.exec(QStringLiteral("INSERT INTO student_achievements VALUES ('a1', 'lwazi', "
                              "'first_win', '2026-01-01')"));
    const QString slug = QStringLiteral("lwazi");
    test::runTask(
        f.cloudDb().bindArcadeCloud(QStringLiteral("tenant:t1"), QStringLiteral("r1"), slug));
    const QStringList rows = f.cli(QStringLiteral("SELECT owner_key, remote_id, payload FROM "
                                                  "arcade_cloud_outbox"));
    ASSERT_EQ(rows.size(), 1);
    const QStringList row = rows.first().split(QLatin1Char('|'));
    EXPECT_EQ(row[0], u"tenant:t1");
    EXPECT_EQ(row[1], u"r1");
    // Columns are split at "|", which may also occur inside the payload, so everything from the
    // third piece on is joined again before parsing.
    const Json op = payloadOf(row.mid(2).join(QLatin1Char('|')));
    EXPECT_EQ(op.begin().key(), "id");
    EXPECT_EQ(op["type"], "import");
    const Json& snapshot = op["snapshot"];
    EXPECT_EQ(snapshot["summary"], (Json{{"gameXp", 30},
                                         {"lessonXp", 50},
                                         {"games", 4},
                                         {"words", 6},
                                         {"streak", 2},
                                         {"bestScore", 8}}));
    EXPECT_EQ(snapshot["cosmetics"], (Json{{"equipped", Json{{"avatar", "avatar_fox"}}}}));
    EXPECT_EQ(snapshot["games"]["memory"], Json::object());
    EXPECT_EQ(snapshot["games"]["hangman"],
              (Json{{"level", 2},
                    {"settings", Json{{"file_name", "animals.txt"}, {"language", "Afrikaans"}}}}));
    EXPECT_EQ(snapshot["achievements"], Json::array({"first_win"}));

    // The same binding again changes nothing; another one is refused and writes nothing.
    test::runTask(
        f.cloudDb().bindArcadeCloud(QStringLiteral("tenant:t1"), QStringLiteral("r1"), slug));
    // The first pair changes the remote id alone, the second the owner alone: either difference is
    // enough to be refused.
    for (const auto& [owner, remote] : {std::pair{"tenant:t1", "r2"}, {"parent:u1", "r1"}}) {
        try {
            test::runTask(f.cloudDb().bindArcadeCloud(QString::fromLatin1(owner),
                                                      QString::fromLatin1(remote), slug));
            ADD_FAILURE() << owner << " " << remote << " bound";
        } catch (const gamification::RewardStateError& e) {
            EXPECT_EQ(e.message(), ArcadeCloudDatabase::kBoundElsewhere);
        }
    }
    // Still the one import from the first binding. The repeated binding queued no second one, and
    // the two refused ones left neither an operation nor a changed binding.
    EXPECT_EQ(f.count(QStringLiteral("arcade_cloud_outbox")), 1);
    EXPECT_EQ(f.cli(QStringLiteral("SELECT owner_key || remote_id FROM arcade_cloud_bindings")),
              QStringList{QStringLiteral("tenant:t1r1")});
}

TEST(ArcadeCloudOutbox, AProfileEditAndItsOperationCommitTogether) {
    ArcadeCloudFixture f;
    const QString slug = f.familyPlayer();
    // Takes the row id back out of the slug, so "arcade_player:1" gives 1.
    const qint64 id = slug.section(QLatin1Char(':'), 1).toLongLong();
    test::runTask(
        f.cloudDb().bindArcadeCloud(QStringLiteral("parent:u1"), QStringLiteral("r9"), slug));
    // Removes the import that the binding queued, so the profile edit is the one operation left to
    // look at.
    f.tmp.exec(QStringLiteral("DELETE FROM arcade_cloud_outbox"));
    QStringList local;
    QObject listener; // the connection goes with the test
    QObject::connect(&gamification::ProgressChanges::instance(),
                     &gamification::ProgressChanges::localChanged, &listener,
                     [&local](const QString& s) { local << s; });

    // "Grade 4" is kept locally as it was typed, but it is no number, so the operation cannot
    // carry it as a grade.
    const QVariantMap edit{{QStringLiteral("screen_name"), QStringLiteral("Nova Star")},
                           {QStringLiteral("school_grade"), QStringLiteral("Grade 4")}};
    test::runTask(f.cloudDb().updateArcadePlayerProfile(id, 7, edit));
    EXPECT_EQ(f.cli(QStringLiteral("SELECT screen_name, school_grade FROM arcade_players")),
              QStringList{QStringLiteral("Nova Star|Grade 4")});
    // The operation holds the whole profile, not just the edited columns: the language comes from
    // the stored row, and an avatar that was never set goes as an empty text.
    const Json op =
        payloadOf(f.cli(QStringLiteral("SELECT payload FROM arcade_cloud_outbox")).value(0));
    EXPECT_EQ(op["type"], "profile");
    // A grade that is no number goes as null.
    EXPECT_EQ(op["profile"], (Json{{"nickname", "Nova Star"},
                                   {"avatar", ""},
                                   {"language", "English"},
                                   {"schoolGrade", nullptr}}));
    // Listeners are told of the local change by slug, which is what makes the scheduler plan an
    // upload.
    EXPECT_TRUE(test::waitUntil([&] { return local.contains(slug); }));

    struct Refused {
        const char* name;
        qint64 parent;
        QVariantMap values;
        QString trigger;
        QString message;
    };
    // The trigger stays in the database once created, so the row that needs it has to come last.
    // An empty message means that any failure will do.
    const std::vector<Refused> refused = {
        {"another parent's player", 8, edit, {}, ArcadeCloudDatabase::kPlayerNotFound},
        {"a column that is no player column",
         7,
         {{QStringLiteral("screen_name = 'x', parent_id"), 1}},
         {},
         QString()},
        {"the outbox refuses the row", 7, edit,
         QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON arcade_cloud_outbox BEGIN SELECT "
                        "RAISE(ABORT, 'refused'); END"),
         QString()},
    };
    for (const Refused& r : refused) {
        if (!r.trigger.isEmpty())
            f.tmp.exec(r.trigger);
        // Adds a valid change to each refused edit. If a part of the edit were stored despite the
        // failure, the language would read Afrikaans below.
        QVariantMap values = r.values;
        values.insert(QStringLiteral("language"), QStringLiteral("Afrikaans"));
        try {
            test::runTask(f.cloudDb().updateArcadePlayerProfile(id, r.parent, values));
            ADD_FAILURE() << r.name << " was stored";
        } catch (const TessalyException& e) {
            if (!r.message.isEmpty()) {
                EXPECT_EQ(e.message(), r.message) << r.name;
            }
        }
        // The row must be unchanged in each case. With the trigger the player's update itself is
        // fine and it is the outbox insert that fails, so this proves that both belong to one
        // transaction and are undone together.
        EXPECT_EQ(f.cli(QStringLiteral("SELECT language, parent_id FROM arcade_players")),
                  QStringList{QStringLiteral("English|7")})
            << r.name;
        // The one row is the operation of the edit that was accepted above.
        EXPECT_EQ(f.count(QStringLiteral("arcade_cloud_outbox")), 1) << r.name;
    }
}

TEST(ArcadePlayerSync, TheFailuresOfASync) {
    // One way for a sync to fail: setUp prepares the fixture and names the player, message and
    // status are what must follow, and check, which may be empty, looks at what the failure left
    // behind.
    struct Row {
        const char* name;
        std::function<QString(ArcadeCloudFixture&)> setUp; // answers the slug
        QString message;
        ArcadeSyncStatus status;
        std::function<void(ArcadeCloudFixture&, const QString&)> check;
    };
    const std::vector<Row> rows = {
        {"a family player of another account",
         [](ArcadeCloudFixture& f) { return f.familyPlayer(QStringLiteral("u2")); },
         ArcadeCloudService::kOpenFromDashboard, ArcadeSyncStatus::pending,
         [](ArcadeCloudFixture& f, const QString&) { EXPECT_EQ(resolves(f), 0); }},
        {"a family slug that names no row",
         [](ArcadeCloudFixture&) { return QStringLiteral("arcade_player:12a"); },
         ArcadeCloudService::kOpenFromDashboard,
         ArcadeSyncStatus::pending,
         {}},
        {"a binding of another owner",
         [](ArcadeCloudFixture& f) {
             // The fixture's token belongs to tenant t1, so a binding owned by tenant:t9 is not
             // this account's to use.
             f.tmp.exec(QStringLiteral("INSERT INTO arcade_cloud_bindings VALUES ('sipho', "
                                       "'tenant:t9', 'r1', 0)"));
             return QStringLiteral("sipho");
         },
         ArcadeCloudService::kOtherOwner,
         ArcadeSyncStatus::pending,
         {}},
        {"100 rounds without an empty outbox",
         [](ArcadeCloudFixture& f) {
             // This first sync binds the player and uploads its import, which makes one batch.
             // After that the server takes operations without acknowledging any, so the two queued
             // ones never leave the outbox.
             f.sync(QStringLiteral("lebo"));
             f.queue(QStringLiteral("lebo"), 2);
             f.server().acknowledgeNothing(true);
             return QStringLiteral("lebo");
         },
         ArcadeCloudService::kStillUploading, ArcadeSyncStatus::pending,
         [](ArcadeCloudFixture& f, const QString& slug) {
             EXPECT_EQ(f.count(QStringLiteral("arcade_cloud_outbox")), 2);
             // One batch from the sync in setUp, then one for each round until the limit is
             // reached. Without the limit an outbox that never empties would keep the sync
             // running.
             EXPECT_EQ(f.server().syncBatches().size(),
                       std::size_t(1 + ArcadeCloudService::kUploadRounds));
             // The player is tried again by the next pass.
             f.server().acknowledgeNothing(false);
             test::runTask(f.service->syncTracked(false));
             EXPECT_EQ(f.count(QStringLiteral("arcade_cloud_outbox")), 0);
             EXPECT_EQ(f.service->status(slug), ArcadeSyncStatus::saved);
         }},
        {"410 retires the player",
         [](ArcadeCloudFixture& f) {
             const QString slug = f.familyPlayer();
             f.sync(slug);
             f.queue(slug, 2);
             // The remote id exists after the sync above, so the player has to be synced before
             // the server can be told to refuse it.
             f.server().failPlayer(remoteOf(f, slug).toStdString(), 410);
             return slug;
         },
         QStringLiteral("This player was removed."), ArcadeSyncStatus::pending,
         [](ArcadeCloudFixture& f, const QString& slug) {
             // An answer of 410 drops both the waiting operations and the local player, since
             // there is no longer anything to send them to.
             EXPECT_EQ(f.count(QStringLiteral("arcade_cloud_outbox")), 0);
             EXPECT_EQ(f.count(QStringLiteral("arcade_players")), 0);
             EXPECT_FALSE(remoteOf(f, slug).isEmpty()); // the binding stays
         }},
        {"426 moves the learner to its rewards account",
         [](ArcadeCloudFixture& f) {
             // Both answers have to agree: the player request says 426, and the rewards request
             // that follows it reports the upgrade too.
             f.server().failPlayer("thabo", 426);
             f.server().requireUpgrade("thabo", true);
             return QStringLiteral("thabo");
         },
         ArcadeCloudService::kUpgradeRequired, ArcadeSyncStatus::upgradeRequired,
         [](ArcadeCloudFixture& f, const QString& slug) {
             // The need to upgrade is stored for this learner and scope, not just kept in the
             // service's memory.
             EXPECT_TRUE(test::runTask(f.accounts.read(slug, f.scopeKey())));
             // Not retried until the learner's account is there.
             test::runTask(f.service->syncTracked(false));
             // The single request was made by the failing sync, so the background pass in between
             // sent none.
             EXPECT_EQ(f.fake.requestsTo(QStringLiteral("/students/thabo/rewards")).size(), 1);
         }},
        {"any other failure",
         [](ArcadeCloudFixture& f) {
             f.server().failPlayer("zola", 500);
             return QStringLiteral("zola");
         },
         QStringLiteral("The player service failed."), ArcadeSyncStatus::pending,
         [](ArcadeCloudFixture& f, const QString& slug) {
             // A code of 0 ends the failure. The player was still tracked, so the next pass picks
             // it up without being asked and reaches saved.
             f.server().failPlayer("zola", 0);
             test::runTask(f.service->syncTracked(false));
             EXPECT_EQ(f.service->status(slug), ArcadeSyncStatus::saved);
         }},
    };
    for (const Row& r : rows) {
        // A new fixture for each row, so no binding, failure or status is carried from one case
        // into the next.
        ArcadeCloudFixture f;
        const QString slug = r.setUp(f);
        EXPECT_EQ(f.syncFailure(slug), r.message) << r.name;
        EXPECT_EQ(f.service->status(slug), r.status) << r.name;
        // The service keeps the same message that the caller got as an exception, so a screen can
        // show it later.
        EXPECT_EQ(f.service->lastFailure(slug), r.message) << r.name;
        if (r.check)
            r.check(f, slug);
    }
}

TEST(ArcadePlayerSync, AnUnknownPlayerBacksOffInTheBackgroundOnly) {
    ArcadeCloudFixture f;
    const QString slug = QStringLiteral("ayanda");
    f.server().failPlayer("ayanda", 404);
    // Calls the request directly with the background flag set, so that no timer has a part in when
    // the attempts happen.
    const auto background = [&] { test::runTask(f.service->_syncPlayerRequest(slug, true)); };
    int tried = 0;
    // The wait doubles after each unknown answer and stops growing at 15 minutes, where doubling
    // would give 16. The second 15 shows that it stays there.
    for (const int minutes : {1, 2, 4, 8, 15, 15}) {
        background();
        EXPECT_EQ(resolves(f), ++tried) << minutes;
        // Stops one second short of the wait. After a failure at 9:00:00 the attempt at 9:00:59
        // must send nothing, and the second added at the end of the round brings the clock to
        // 9:01:00, when the next attempt is due.
        f.clock = f.clock.addSecs(minutes * 60 - 1);
        background();
        EXPECT_EQ(resolves(f), tried) << minutes << " minutes have not passed";
        f.clock = f.clock.addSecs(1);
    }
    // A foreground sync asks at once, and a found player ends the back-off.
    f.sync(slug);
    EXPECT_EQ(resolves(f), ++tried);
    f.server().failPlayer("ayanda", 0);
    // The clock has not moved since the failed sync just before, so a foreground sync evidently
    // does not wait for the back-off.
    EXPECT_TRUE(f.sync(slug));
    // A bound player needs no resolving. Dropping the binding forces a new request, which shows
    // that the background waits no longer.
    f.tmp.exec(QStringLiteral("DELETE FROM arcade_cloud_bindings"));
    background();
    // One request came from the successful sync and one from the background call, again without
    // the clock moving. Had the back-off outlived the success, there would be just one.
    EXPECT_EQ(resolves(f), tried + 2);
}

TEST(ArcadePlayerSync, OperationsGoInBatchesOfThirtyAndAFirstLargePayloadAlone) {
    ArcadeCloudFixture f;
    const QString slug = QStringLiteral("nandi");
    const std::optional<QString> remote = f.sync(slug);
    ASSERT_TRUE(f.server().playerIdOf("nandi"));
    EXPECT_EQ(remote, QString::fromStdString(*f.server().playerIdOf("nandi")));
    // One more than a batch holds, so this sync has to send 30 operations and then 1.
    f.queue(slug, 31);
    f.sync(slug);
    // The large operation is queued ahead of the small one. It goes alone although the batch has
    // room by count, and the small one follows in a request of its own.
    f.queue(slug, 1, 400000);
    f.queue(slug, 1);
    f.sync(slug);
    // In order: the import of the first sync, 30 and 1 from the 31 operations, then the large one
    // and the small one by themselves.
    EXPECT_EQ(f.server().syncBatches(), (std::vector<std::size_t>{1, 30, 1, 1, 1}));
    EXPECT_EQ(f.count(QStringLiteral("arcade_cloud_outbox")), 0);
    const Json record = f.server().playerRecord(*f.server().playerIdOf("nandi"));
    // The 31 operations ended with n = 30, and the two queued later each set it to 0, so 0 shows
    // that the later ones were applied last.
    EXPECT_EQ(record["games"]["hangman"]["n"], 0);
    EXPECT_EQ(f.service->status(slug), ArcadeSyncStatus::saved);
    // The merged revision is the one of the last answer.
    EXPECT_EQ(f.cli(QStringLiteral("SELECT remote_revision FROM arcade_cloud_bindings")).value(0),
              QString::number(record["revision"].get<qint64>()));
}

// The cloud's and the stored rows' counts are read tolerantly, but a real or a text beyond the
// integers is no count: 0, never a wrapped or undefined number.
TEST(ArcadeCloudMerge, CountsBeyondTheIntegersReadAsZero) {
    struct Case {
        const char* value;
        qint64 read;
    };
    // Reals are rounded, so 2.5 gives 3, and a text is trimmed and read as a number, so " 7.4 "
    // gives 7. The largest 64-bit integer is kept as it is, while one more than that already
    // counts as 0, as do 1e300, -1e19, a word and null.
    const Case cases[] = {
        {"42", 42},
        {"-3", -3},
        {"2.5", 3},
        {"\" 7.4 \"", 7},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", 0},
        {"1e300", 0},
        {"-1e19", 0},
        {"\"1e300\"", 0},
        {"\"many\"", 0},
        {"null", 0},
    };
    for (const Case& c : cases) {
        // The values go through the JSON parser, so each has the number type that a real answer
        // would have. A JSON null is a parsed value as well, so it passes the ASSERT and reaches
        // the conversion.
        const std::optional<Json> value = json::parse(QByteArray(c.value));
        ASSERT_TRUE(value) << c.value;
        EXPECT_EQ(ArcadeCloudDatabase::tolerantInt(*value), c.read) << c.value;
    }
}

TEST(ArcadeCloudMerge, ByRevisionOnlyWithAnEmptyOutboxAndNeverLoweringLessonXp) {
    ArcadeCloudFixture f;
    const QString slug = QStringLiteral("lwazi");
    // The binding starts at revision 5, so below the record with 3 is old and the one with 6 is
    // new.
    f.tmp.exec(QStringLiteral("INSERT INTO arcade_cloud_bindings VALUES ('lwazi', 'tenant:t1', "
                              "'r1', 5)"));
    f.tmp.exec(QStringLiteral("INSERT INTO student_progress (student_slug, xp_total, "
                              "xp_lesson_total, xp_game_total) VALUES ('lwazi', 90, 80, 10)"));
    f.tmp.exec(QStringLiteral("INSERT INTO student_achievements VALUES ('a1', 'lwazi', 'a', "
                              "'2026-01-01')"));
    f.queue(slug, 2);
    // Read in queue order, so ids[0] and ids[1] can be acknowledged one at a time.
    const QStringList ids = f.cli(QStringLiteral("SELECT id FROM arcade_cloud_outbox ORDER BY "
                                                 "sequence"));
    const auto accept = [&](const Json& record, QStringList acknowledged) {
        return test::runTask(f.cloudDb().acceptArcadeCloud(slug, record, acknowledged));
    };
    const auto progress = [&] {
        return f
            .cli(QStringLiteral("SELECT xp_lesson_total, xp_game_total, xp_total FROM "
                                "student_progress WHERE student_slug = 'lwazi'"))
            .value(0);
    };
    // The 999 is there to be noticed: it must never turn up in the progress row, because revision
    // 3 is behind the bound 5.
    const Json older{{"revision", 3}, {"summary", Json{{"gameXp", 999}}}};
    // One operation is still waiting after this acknowledgement, so the answer is false. The next
    // call clears the outbox and gives true although its old record changes nothing: true does not
    // mean that values were merged.
    EXPECT_FALSE(accept(older, {ids[0]}));
    EXPECT_TRUE(accept(older, {ids[1]}));
    EXPECT_EQ(f.count(QStringLiteral("arcade_cloud_outbox")), 0);
    EXPECT_EQ(progress(), u"80|10|90");

    // Covers each target of a merge. Lesson xp is 50 against the local 80, the earned amount has a
    // fraction, and achievement "b" comes twice while "a" is already stored.
    const Json newer{
        {"revision", 6},
        {"summary", Json{{"gameXp", 40}, {"lessonXp", 50}, {"games", 3}}},
        {"games", Json{{"hangman", Json{{"settings", Json{{"file_name", "animals.txt"},
                                                          {"language", "Afrikaans"}}}}}}},
        {"cosmetics", Json{{"purchases", Json{{"frame_gold", 5}}}}},
        {"lessonRewards", Json{{"earned", 12.4}}},
        {"achievements", Json::array({"a", "b", "b"})}};
    // With a local change waiting, even a newer record must not be merged, since it does not
    // contain that change yet and would overwrite it.
    f.queue(slug, 1);
    EXPECT_FALSE(accept(newer, {}));
    EXPECT_EQ(progress(), u"80|10|90");
    EXPECT_TRUE(accept(newer, f.cli(QStringLiteral("SELECT id FROM arcade_cloud_outbox"))));
    // Lesson xp keeps the higher local 80 instead of the record's 50, game xp takes the record's
    // 40, and the total is worked out anew as 80 + 40 = 120.
    EXPECT_EQ(progress(), u"80|40|120");
    EXPECT_EQ(f.cli(QStringLiteral("SELECT xp, games_played FROM arcade_stats")),
              QStringList{QStringLiteral("40|3")});
    // The earned lesson rewards have no table of their own: 12.4 is rounded to 12 and stored
    // beside the purchases in the cosmetics row.
    EXPECT_EQ(payloadOf(f.cli(QStringLiteral("SELECT data_json FROM arcade_game_progress WHERE "
                                             "game_id = 'arcade_cosmetics'"))
                            .value(0)),
              (Json{{"purchases", Json{{"frame_gold", 5}}}, {"lessonEarned", 12}}));
    // The reverse of the import: the settings inside the game's object go back into
    // selected_files.
    EXPECT_EQ(f.cli(QStringLiteral("SELECT file_name, language FROM selected_files WHERE feature "
                                   "= 'hangman_settings'")),
              QStringList{QStringLiteral("animals.txt|Afrikaans")});
    // The achievement already there and the one sent twice each end up as a single row.
    EXPECT_EQ(f.cli(QStringLiteral("SELECT code FROM student_achievements ORDER BY code")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(f.cli(QStringLiteral("SELECT remote_revision FROM arcade_cloud_bindings")),
              QStringList{QStringLiteral("6")});

    // A family player's record brings its profile.
    const QString family = f.familyPlayer();
    // The profile brings no language, so the stored English stays, while the nickname and the
    // grade are replaced.
    EXPECT_TRUE(test::runTask(f.cloudDb().acceptArcadeCloud(
        family,
        Json{{"revision", 1}, {"profile", Json{{"nickname", "Nova B"}, {"schoolGrade", 4}}}}, {})));
    EXPECT_EQ(
        f.cli(QStringLiteral("SELECT screen_name, language, school_grade FROM arcade_players")),
        QStringList{QStringLiteral("Nova B|English|4")});

    // A learner whose tenant moved to the rewards account merges nothing.
    test::runTask(f.accounts.markUpgradeRequired(slug, f.scopeKey()));
    // Revision 9 is newer than 6 and the outbox is empty, so the upgrade mark alone is what stops
    // this merge.
    EXPECT_FALSE(accept(Json{{"revision", 9}, {"summary", Json{{"gameXp", 1}}}}, {}));
    EXPECT_EQ(progress(), u"80|40|120");
}

TEST(ArcadeFamilyPlayers, AParentsPlayersComeAndGoWithTheAccount) {
    ArcadeCloudFixture f;
    // Four starting points: a player of another account, one without an owner, one that is known
    // here but deleted in the cloud, and one that exists in the cloud alone.
    const QString theirs = f.familyPlayer(QStringLiteral("u2"), QStringLiteral("Theirs"));
    const QString unclaimed = f.familyPlayer(QString(), QStringLiteral("Mine"));
    // This row hangs on parent 3 while the sync below is for parent 7. It is still removed,
    // because it is matched by its cloud id and owner.
    f.tmp.exec(QStringLiteral("INSERT INTO arcade_players (parent_id, cloud_id, cloud_owner_uid, "
                              "screen_name) VALUES (3, 'L-old', 'u1', 'Gone')"));
    f.server().addPersonalPlayer("t1", "u1", "L-new",
                                 Json{{"nickname", "Zara"},
                                      {"avatar", "assets/images/lumarok/vessa.png"},
                                      {"language", "Afrikaans"},
                                      {"schoolGrade", 2}});
    f.server().addPersonalPlayer("t1", "u1", "L-old", Json{{"nickname", "Gone"}});
    // Deletes L-old at the server directly, as another device would, so this service has not heard
    // of it. The status check makes sure that the set-up itself worked.
    EXPECT_EQ(
        f.server()
            .handle("POST", "/players/" + *f.server().playerIdOf("L-old") + "/sync",
                    Json{{"operations", Json::array({Json{{"id", "d1"}, {"type", "delete"}}})}},
                    "t1", "u1")
            .status,
        200);

    test::runTask(f.service->syncParentPlayers(7));
    // Another account's player is left alone; the unclaimed one is claimed and bound.
    EXPECT_EQ(f.cli(QStringLiteral("SELECT cloud_owner_uid FROM arcade_players WHERE "
                                   "screen_name = 'Theirs'")),
              QStringList{QStringLiteral("u2")});
    // Leaving the other account's player alone includes giving it no binding.
    EXPECT_TRUE(remoteOf(f, theirs).isEmpty());
    EXPECT_FALSE(remoteOf(f, unclaimed).isEmpty());
    // The player deleted elsewhere is gone; the new one is here, bound to its cloud player.
    EXPECT_EQ(f.count(QStringLiteral("arcade_players"), QStringLiteral("cloud_id = 'L-old'")), 0);
    const QStringList zara = f.cli(QStringLiteral("SELECT id, parent_id, cloud_owner_uid, "
                                                  "language, school_grade FROM arcade_players "
                                                  "WHERE screen_name = 'Zara'"));
    ASSERT_EQ(zara.size(), 1);
    const QStringList z = zara.first().split(QLatin1Char('|'));
    // The new row gets the parent the sync was called for and the signed-in account as owner, with
    // language and grade taken from the cloud profile.
    EXPECT_EQ(z.mid(1), (QStringList{QStringLiteral("7"), QStringLiteral("u1"),
                                     QStringLiteral("Afrikaans"), QStringLiteral("2")}));
    EXPECT_EQ(f.cli(QStringLiteral("SELECT owner_key, remote_id FROM arcade_cloud_bindings WHERE "
                                   "student_slug = 'arcade_player:") +
                    z[0] + QStringLiteral("'")),
              QStringList{QStringLiteral("parent:u1|") +
                          QString::fromStdString(*f.server().playerIdOf("L-new"))});
    // Bringing in a player also finishes its first sync; it does not stay pending until a later
    // pass.
    EXPECT_EQ(f.service->status(QStringLiteral("arcade_player:") + z[0]), ArcadeSyncStatus::saved);
}

TEST(ArcadeRewardsAccountSync, AnOfflineLearnerKeepsTheConnectTextAndIsTriedAgain) {
    // One way for a learner on the rewards account to fail. retried tells whether the next
    // background pass should ask the service again once the trouble is over.
    struct Row {
        const char* name;
        std::function<void(ArcadeCloudFixture&)> fail;
        QString message;
        ArcadeSyncStatus status;
        bool retried;
    };
    const QString rewards = test::FakeRewardsService::path(QStringLiteral("/students/ana/rewards"));
    const std::vector<Row> rows = {
        {"a refused connection",
         [](ArcadeCloudFixture& f) { f.baseUrl = QStringLiteral("http://127.0.0.1:9/v1"); },
         ArcadeCloudService::kCouldNotConnect, ArcadeSyncStatus::pending, true},
        {"a slow answer", [](ArcadeCloudFixture& f) { f.fake.delayAnswers(900); },
         ArcadeCloudService::kCouldNotConnect, ArcadeSyncStatus::pending, true},
        {"a move to the new scheme",
         [](ArcadeCloudFixture& f) { f.server().requireUpgrade("ana", true); },
         ArcadeCloudService::kUpgradeRequired, ArcadeSyncStatus::upgradeRequired, false},
        {"an account that does not verify",
         [rewards](ArcadeCloudFixture& f) {
             // Queues a single answer for the next request. Its status is 200, but an account id
             // alone does not make an account that can be verified, so the learner ends up where a
             // real upgrade demand would leave it.
             f.fake.http().queue("GET", rewards,
                                 test::FakeResponse::json(200, Json{{"accountId", "x"}}));
         },
         ArcadeCloudService::kUpgradeRequired, ArcadeSyncStatus::upgradeRequired, false},
    };
    for (const Row& r : rows) {
        // The request timeout is 400 ms, so an answer held back for 900 ms counts as no
        // connection.
        ArcadeCloudFixture f(std::chrono::milliseconds(400));
        f.server().addLearner("t1", "ana");
        const QString slug = QStringLiteral("ana");
        // The account must be known and the learner ready before the failure starts; otherwise the
        // row would test a first sync instead of the loss of a working one.
        EXPECT_TRUE(test::runTask(f.service->refreshRewardAccount(slug))) << r.name;
        EXPECT_TRUE(f.sync(slug)) << r.name;
        EXPECT_EQ(f.service->status(slug), ArcadeSyncStatus::rewardsReady) << r.name;
        r.fail(f);
        // No exception here: a sync without the second argument answers an empty optional, and the
        // reason is read from the status and the last failure.
        EXPECT_FALSE(f.sync(slug)) << r.name;
        EXPECT_EQ(f.service->status(slug), r.status) << r.name;
        EXPECT_EQ(f.service->lastFailure(slug), r.message) << r.name;
        // The connection comes back: only a learner that could not reach the service is
        // tried again by the next pass.
        f.baseUrl = f.fake.origin() + QStringLiteral("/v1");
        f.fake.delayAnswers(0);
        f.server().requireUpgrade("ana", false);
        // Lets the slow answer run out before requests are counted: 400 ms of timeout and these
        // 600 ms are more than its 900 ms.
        test::pump(600);
        const int before = f.fake.http().count("GET", rewards);
        test::runTask(f.service->syncTracked(false));
        // The trouble is over in all four cases, so the difference comes from the status alone: a
        // pending learner is asked for once more, one marked for an upgrade is not.
        EXPECT_EQ(f.fake.http().count("GET", rewards), before + (r.retried ? 1 : 0)) << r.name;
        if (r.retried) {
            EXPECT_EQ(f.service->status(slug), ArcadeSyncStatus::rewardsReady) << r.name;
        }
    }
}

TEST(ArcadeCloudScheduling, OneTimerAndNoPassWhilePausedButOneOnResume) {
    ArcadeCloudFixture f(std::chrono::seconds(12), std::chrono::milliseconds(200));
    const QString slug = QStringLiteral("kagiso");
    f.sync(slug);
    f.service->start();
    // Starting twice must not give two timers. With one there are about 1000 / 200 = 5 passes in
    // the second measured below, with two about 10, so the bounds 3 and 7 allow for a slow machine
    // and still tell them apart.
    f.service->start();
    test::pump(100);
    // Reset after a short pump, so the pass made on starting is not counted with the ticks.
    f.sessionReads = 0;
    test::pump(1000);
    // Five ticks of one timer, each pass reading the session once with nothing to do.
    EXPECT_GE(f.sessionReads, 3);
    EXPECT_LE(f.sessionReads, 7);

    // A burst of changes gives one upload after the delay; the periodic pass finds nothing then.
    auto& changes = gamification::ProgressChanges::instance();
    // The path contains the player's cloud id, which the server has after the sync above.
    const QString syncPath = test::FakeRewardsService::path(
        QStringLiteral("/players/") + QString::fromStdString(*f.server().playerIdOf("kagiso")) +
        QStringLiteral("/sync"));
    const int synced = f.fake.http().count("POST", syncPath);
    f.service->didChangeAppLifecycleState(Qt::ApplicationHidden);
    for (int i = 0; i < 3; ++i) {
        f.queue(slug, 1);
        changes.notify(slug);
        test::pump(100);
    }
    // Paused: neither the ticks nor the debounced change run a pass.
    f.sessionReads = 0;
    // Long enough for four ticks of 200 ms and for the 300 ms delay after the last change, so an
    // upload by either way would have shown.
    test::pump(800);
    EXPECT_EQ(f.fake.http().count("POST", syncPath), synced);
    EXPECT_EQ(f.count(QStringLiteral("arcade_cloud_outbox")), 3);
    // Back in the foreground a pass starts at once and uploads the three changes in one batch.
    f.service->didChangeAppLifecycleState(Qt::ApplicationActive);
    // Waits 150 ms at most, less than both the timer's period and the change delay, so the upload
    // has to come from the return to the foreground.
    EXPECT_TRUE(
        test::waitUntil([&] { return f.count(QStringLiteral("arcade_cloud_outbox")) == 0; }, 150));
    test::pump(600);
    // Three more ticks have passed and the count is still one higher: the three changes went
    // together and later passes found nothing to send.
    EXPECT_EQ(f.fake.http().count("POST", syncPath), synced + 1);
}

TEST(ArcadeCloudScheduling, ABurstOfLocalChangesGivesOnePassAfterTheDelay) {
    // Keeps the default pass interval of 30 seconds, so no tick falls into this test and an upload
    // can come from the change delay alone.
    ArcadeCloudFixture f;
    const QString slug = QStringLiteral("kagiso");
    f.sync(slug);
    f.service->start();
    // Lets the pass made on starting finish before requests are counted.
    test::pump(200);
    const QString syncPath = test::FakeRewardsService::path(
        QStringLiteral("/players/") + QString::fromStdString(*f.server().playerIdOf("kagiso")) +
        QStringLiteral("/sync"));
    const int synced = f.fake.http().count("POST", syncPath);
    auto& changes = gamification::ProgressChanges::instance();
    // The changes are 100 ms apart, closer than the 300 ms delay, so each one arrives while the
    // wait for the one before is still on.
    for (int i = 0; i < 3; ++i) {
        f.queue(slug, 1);
        changes.notify(slug);
        test::pump(100);
    }
    // A change the cloud made starts nothing.
    changes.notify(slug, true);
    // About 300 ms have gone by since the first change. Nothing is sent yet, because the delay
    // runs from the latest local change and not from the first.
    EXPECT_EQ(f.fake.http().count("POST", syncPath), synced);
    EXPECT_TRUE(
        test::waitUntil([&] { return f.count(QStringLiteral("arcade_cloud_outbox")) == 0; }));
    test::pump(500);
    // The extra half second would show a second upload if the change marked as the cloud's had
    // planned one.
    EXPECT_EQ(f.fake.http().count("POST", syncPath), synced + 1);
    EXPECT_EQ(f.server().syncBatches().back(), 3u);
}

TEST(ArcadePersonalPlayers, ACreationIsVerifiedAndARetryFindsTheSameRow) {
    ArcadeCloudFixture f;
    const Json profile{
        {"nickname", "Nova"}, {"avatar", ""}, {"language", "Afrikaans"}, {"schoolGrade", 3}};
    const qint64 id =
        test::runTask(f.service->createPersonalPlayer(QStringLiteral("L1"), 7, profile));
    // The same local id again gives the same row, so a creation can be repeated when its answer
    // was lost without making a second player.
    EXPECT_EQ(test::runTask(f.service->createPersonalPlayer(QStringLiteral("L1"), 7, profile)), id);
    EXPECT_EQ(f.cli(QStringLiteral("SELECT parent_id, cloud_id, cloud_owner_uid, screen_name, "
                                   "language, school_grade, is_arcade_only FROM arcade_players")),
              QStringList{QStringLiteral("7|L1|u1|Nova|Afrikaans|3|1")});
    // The creation also binds the new row to the cloud player, with the parent as owner, so later
    // syncs need no new resolve.
    EXPECT_EQ(f.cli(QStringLiteral("SELECT student_slug, owner_key, remote_id FROM "
                                   "arcade_cloud_bindings")),
              QStringList{QStringLiteral("arcade_player:%1|parent:u1|%2")
                              .arg(id)
                              .arg(QString::fromStdString(*f.server().playerIdOf("L1")))});

    const QString resolve = test::FakeRewardsService::path(QStringLiteral("/players/resolve"));
    // A record the server really made serves as the pattern for the refused answers, so they
    // differ from a good one in a known place.
    const Json good = f.server().playerRecord(*f.server().playerIdOf("L1"));
    // Spoils a good answer in one place, then sets the local id to the L2 asked for below. Without
    // that step each answer would also be wrong by its local id, and the test would not show that
    // the change itself is noticed.
    const auto answer = [&](const char* name, std::function<void(Json&)> change) {
        Json body{{"id", *f.server().playerIdOf("L1")}, {"player", good}};
        change(body);
        body["player"]["localId"] = "L2";
        return std::pair{name, body};
    };
    const std::vector<std::pair<const char*, Json>> refused = {
        answer("upper-case id",
               [](Json& b) {
                   // The id is the right one but for its letter case, so ids are not compared or
                   // accepted loosely.
                   b["id"] =
                       QString::fromStdString(b["id"].get<std::string>()).toUpper().toStdString();
               }),
        answer("a deleted player", [](Json& b) { b["player"]["deleted"] = true; }),
        answer("another tenant", [](Json& b) { b["player"]["tenantId"] = "t2"; }),
        answer("another owner", [](Json& b) { b["player"]["ownerUid"] = "u2"; }),
        answer("a student player", [](Json& b) { b["player"]["kind"] = "student"; }),
        answer("no profile", [](Json& b) { b["player"].erase("profile"); }),
    };
    for (const auto& [name, body] : refused) {
        // Each queued answer serves one request, so the creation that follows meets exactly this
        // body.
        f.fake.http().queue("POST", resolve, test::FakeResponse::json(200, body));
        try {
            test::runTask(f.service->createPersonalPlayer(QStringLiteral("L2"), 7, profile));
            ADD_FAILURE() << name << " was taken";
        } catch (const arcade::ArcadeCloudException& e) {
            EXPECT_EQ(e.message(), ArcadeCloudService::kNewPlayerUnverified) << name;
        }
    }
    // L1 from the start of the test is still the one player with the one binding: an answer is
    // verified before anything is written, so a refused one leaves no half-made player behind.
    EXPECT_EQ(f.count(QStringLiteral("arcade_players")), 1);
    EXPECT_EQ(f.count(QStringLiteral("arcade_cloud_bindings")), 1);
}

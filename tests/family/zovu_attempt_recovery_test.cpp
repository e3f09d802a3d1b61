/*
 * Checks the saved-attempt journal: what a bind accepts, the exact text it stores, what can be
 * read back, and when records and keys are erased. A test usually writes a round's row with
 * writeRow, binds the session to a mission through the journal, then looks at the preference value
 * itself or reads it back through list. The row has to come first, since a bind without one is
 * refused. nowMs is the clock that stamps and ages the records. Rows and preferences outlive a
 * journal object, so a test can replace the journal and carry on with the same stored data.
 */
#include "app/features/family_missions/zovu_attempt_recovery.h"
#include "app/services/scope_changes.h"
#include "tests/family/zovu_fixture.h"
#include "tests/support/process_state.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

// Joins the process-wide state with the sources a journal needs. The bind and list helpers run the
// journal's tasks to their end, so a test reads as a plain sequence, while store and record go
// round the journal to plant values a bind would not write.
class AttemptJournalTest : public test::ProcessStateFixture, public test::ZovuJournalFixture {
protected:
    std::unique_ptr<ZovuAttemptRecovery> journal;

    void SetUp() override {
        // The base comes up before sources() is called, and TearDown goes the other way round, so
        // the journal does not outlive the state it works on.
        ProcessStateFixture::SetUp();
        journal = std::make_unique<ZovuAttemptRecovery>(sources());
    }
    void TearDown() override {
        journal.reset();
        ProcessStateFixture::TearDown();
    }

    // The message a bind fails with; "" when it succeeds.
    QString bind(const ZovuActivity& activity, const QString& learner, const QString& mission,
                 qint64 occurrence, const QString& player,
                 const gamification::IssuedRewardSession& s) {
        try {
            // A ZovuAttemptError is turned into text for comparison; an exception of another type
            // leaves the helper and fails the test instead of passing for a refusal.
            test::runTask(journal->bind(activity, learner, mission, occurrence, player, s));
        } catch (const ZovuAttemptError& e) {
            return e.message();
        }
        return QString();
    }

    QList<ZovuRecoveredAttempt> list(const QString& player) {
        return test::runTask(journal->listForPlayer(player));
    }

    // ASSERT_TRUE returns from this helper alone: after a failed write the calling test is marked
    // as failed but runs on.
    void store(const QString& player, const Json& array) {
        ASSERT_TRUE(
            test::runTask(prefs().setString(keyOf(player), QString::fromUtf8(json::dump(array)))));
    }

    // The members stand in the order in which bind writes them. Json keeps insertion order, so a
    // record built in another order would not equal a stored one. The session's row is not written
    // here; a test that wants the record found has to write it.
    Json record(const QString& session, qint64 at) const {
        Json r = Json::object();
        r["missionId"] = "m1";
        r["learnerId"] = "kiran";
        r["occurrence"] = 0;
        r["sessionId"] = json::str(session);
        r["source"] = "mission";
        r["activity"] = json::str(*ZovuAttemptRecovery::activityKey(practice()));
        r["recordedAtMs"] = at;
        return r;
    }
};

// Takes the digest from the sha256sum tool, so the expected keys do not come from the code under
// test. The tool prints the hex digest followed by a space and an input name, and section keeps
// what stands before the first space.
QString sha256Of(const QByteArray& text) {
    QProcess p;
    p.start(QStringLiteral("sha256sum"), {});
    p.waitForStarted();
    p.write(text);
    // The tool prints its digest at the end of its input. With the channel left open it would go
    // on reading, and waitForFinished would run into its time limit.
    p.closeWriteChannel();
    p.waitForFinished();
    return QString::fromLatin1(p.readAllStandardOutput()).section(u' ', 0, 0);
}

// Binds s-1, s-2 and s-1 again, a second apart. The third bind replaces the first record instead
// of adding one, so two remain, and its stamp is the starting 1800000000000 plus 2000.
TEST_F(AttemptJournalTest, BindKeepsOneRecordPerSessionNewestFirstUnderTheOwnersKey) {
    const auto s1 = session("s-1");
    const auto s2 = session("s-2");
    // The last two numbers are the round's complete and settled values. The stored record holds
    // neither, so what list reports about them further down comes from these rows: s-2 is complete
    // but not settled.
    writeRow("kiran", s1, true, 1, 1);
    writeRow("kiran", s2, true, 1, 0);
    EXPECT_EQ(bind(practice(), "kiran", "m1", 0, "player-1", s1), QString());
    nowMs += 1000;
    EXPECT_EQ(bind(practice(), "kiran", "m1", 0, "player-1", s2), QString());
    nowMs += 1000;
    EXPECT_EQ(bind(practice(), "kiran", "m1", 0, "player-1", s1), QString());

    // The same session again moved to the front with the new time; the other kept beside it.
    const Json stored = this->stored("player-1");
    ASSERT_EQ(stored.size(), 2u);
    // Comparing the dumped text pins the order of the members and the compact form as well as the
    // values.
    EXPECT_EQ(stored[0].dump(),
              R"({"missionId":"m1","learnerId":"kiran","occurrence":0,"sessionId":"s-1",)"
              R"("source":"mission","activity":")" +
                  ZovuAttemptRecovery::activityKey(practice())->toStdString() +
                  R"(","recordedAtMs":1800000002000})");
    EXPECT_EQ(stored[1]["sessionId"], "s-2");

    const QList<ZovuRecoveredAttempt> attempts = list("player-1");
    ASSERT_EQ(attempts.size(), 2);
    EXPECT_EQ(attempts[0].sessionId, QStringLiteral("s-1"));
    EXPECT_TRUE(attempts[0].ready());
    EXPECT_TRUE(attempts[1].complete);
    EXPECT_EQ(attempts[1].settled, 0);

    // The key: the prefix and the SHA-256 of [owner key, player], worked out by sha256sum.
    const QByteArray parts = R"(["[\"[\\\"u1\\\",\\\"t1\\\",null]\",\"sess-1\"]","player-1"])";
    EXPECT_EQ(keyOf("player-1"), ZovuAttemptRecovery::kKeyPrefix + sha256Of(parts));
    EXPECT_EQ(*ZovuAttemptRecovery::activityKey(arcade()), sha256Of(R"(["arcade"])"));
    EXPECT_EQ(*ZovuAttemptRecovery::activityKey(practice()),
              sha256Of(R"(["arcade_practice","word_rocket","en",2,75])"));
}

// Each refusal gives the same kNotSaved text, so the case name is what tells a failure apart. The
// cases share player-1's key and run in order; the four accepted ones build up the records that
// the reads at the end count.
TEST_F(AttemptJournalTest, BindRefusesWhatCannotBeJournalled) {
    const QString notSaved = ZovuAttemptRecovery::kNotSaved;
    const auto s = session("s-1");
    writeRow("kiran", s, true);
    // Both lengths get a row, so a missing row cannot be what refuses the learner id of 201
    // characters.
    writeRow(QString(200, u'k'), s, true);
    writeRow(QString(201, u'k'), s, true);
    const auto quandra = session("s-q", "quandra");
    writeRow("kiran", quandra, false);
    const auto other = test::TestIssuedSession(sessionDocument("s-o", "word_rocket", "en", 2),
                                               QStringLiteral(R"(["u2","t1",null])"));
    const auto unjournalled = session("s-none");
    // The row holds the same members in another order.
    const auto reordered = session("s-r");
    // Moves issuedAtMs to the front and copies the rest in order: same members, same values. The
    // bind still refuses it, so member order counts as content, while the indented text of the
    // next row is accepted.
    Json moved = reordered.toJson();
    Json swapped = Json::object();
    swapped["issuedAtMs"] = moved["issuedAtMs"];
    for (auto it = moved.begin(); it != moved.end(); ++it)
        if (it.key() != "issuedAtMs")
            swapped[it.key()] = it.value();
    writeRow("kiran", reordered, true, 0, 0, json::dump(swapped));
    // The row holds the same document spaced out.
    const auto spaced = session("s-sp");
    writeRow("kiran", spaced, true, 0, 0, QByteArray::fromStdString(spaced.toJson().dump(2)));

    // The limits are tried from just outside: 201 characters against 200, bands 0 and 6, accuracy
    // 101, occurrence -1. The text "2" is refused where the number 2 is accepted, so a band is not
    // converted.
    const struct {
        const char* name;
        ZovuActivity activity;
        QString learner;
        QString mission;
        qint64 occurrence;
        const gamification::IssuedRewardSession* session;
        QString error;
    } cases[] = {
        {"a learner id of 200 characters", practice(), QString(200, u'k'), "m1", 0, &s, ""},
        {"201 characters", practice(), QString(201, u'k'), "m1", 0, &s, notSaved},
        {"band 0", practice("word_rocket", "en", 0), "kiran", "m1", 0, &s, notSaved},
        {"band 6", practice("word_rocket", "en", 6), "kiran", "m1", 0, &s, notSaved},
        {"band as text", practice("word_rocket", "en", "2"), "kiran", "m1", 0, &s, notSaved},
        {"accuracy 101", practice("word_rocket", "en", 2, 101), "kiran", "m1", 0, &s, notSaved},
        {"language de", practice("word_rocket", "de"), "kiran", "m1", 0, &s, notSaved},
        {"a game that is not journalled", practice("hangman"), "kiran", "m1", 0, &s, notSaved},
        {"a home task", readZovuActivity(Json{{"kind", "home"}}), "kiran", "m1", 0, &s, notSaved},
        {"a mission id off the id rule", practice(), "kiran", "m/1", 0, &s, notSaved},
        {"a negative occurrence", practice(), "kiran", "m1", -1, &s, notSaved},
        {"a session of another account", practice(), "kiran", "m1", 0, &other, notSaved},
        {"no journal row", practice(), "kiran", "m1", 0, &unjournalled, notSaved},
        {"the selection differs", practice("space_scan"), "kiran", "m1", 0, &s, notSaved},
        {"members in another order", practice(), "kiran", "m1", 0, &reordered, notSaved},
        {"formatting alone differs", practice(), "kiran", "m1", 0, &spaced, ""},
        {"a word round for an arcade mission", arcade(), "kiran", "m1", 0, &quandra, notSaved},
        {"a word round for its practice", practice("quandra"), "kiran", "m1", 0, &quandra, ""},
        {"a mission game for an arcade mission", arcade(), "kiran", "m1", 0, &s, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bind(c.activity, c.learner, c.mission, c.occurrence, "player-1", *c.session),
                  c.error)
            << c.name;
    // What read finds: only the activity a record was bound with, and only while it fits.
    const auto found = [&](const ZovuActivity& a, const QString& learner) {
        // Mission, occurrence and player stay fixed here, so the counts below differ through the
        // activity and the learner alone.
        return test::runTask(journal->read(a, learner, "m1", 0, "player-1")).size();
    };
    EXPECT_EQ(found(practice(), "kiran"), 1); // s-sp; the reordered one was refused
    EXPECT_EQ(found(arcade(), "kiran"), 1);   // s-1 as an arcade mission
    EXPECT_EQ(found(practice("quandra"), "kiran"), 1);
    EXPECT_EQ(found(practice("word_rocket", "en", 6), "kiran"), 0);
    EXPECT_EQ(found(practice("word_rocket", "de"), "kiran"), 0);
    // Session s-1 is held twice by now, for this learner's practice and for kiran's arcade
    // mission. A bind of the same session therefore does not displace a record of another learner
    // and activity.
    EXPECT_EQ(found(practice(), QString(200, u'k')), 1);
}

// A record counts while its age lies between 0 and kLifeMs, both ends included. The array limit is
// on raw elements: 64 of them, 63 being the number 7, still yield the one record, while 65 valid
// records yield none.
TEST_F(AttemptJournalTest, StoredValuesAreReadOnlyWhenValidAndPrunedOnTheNextBind) {
    const auto s1 = session("s-1");
    writeRow("kiran", s1, true, 1, 1);
    const qint64 month = ZovuAttemptRecovery::kLifeMs;
    const struct {
        const char* name;
        Json stored;
        int found;
    } cases[] = {
        {"exactly 30 days old", Json::array({record("s-1", nowMs - month)}), 1},
        {"a millisecond older", Json::array({record("s-1", nowMs - month - 1)}), 0},
        {"a time ahead of the clock", Json::array({record("s-1", nowMs + 1)}), 0},
        {"64 elements",
         [&] {
             Json a = Json::array({record("s-1", nowMs)});
             for (int i = 1; i < 64; ++i)
                 a.push_back(7);
             return a;
         }(),
         1},
        {"65 elements",
         [&] {
             Json a = Json::array();
             for (int i = 0; i < 65; ++i)
                 a.push_back(record("s-1", nowMs));
             return a;
         }(),
         0},
        {"no array", Json{{"missionId", "m1"}}, 0},
    };
    for (const auto& c : cases) {
        store("player-1", c.stored);
        EXPECT_EQ(list("player-1").size(), c.found) << c.name;
    }

    // The next bind on the device prunes every journal key: the 65 go, others are rewritten.
    store("player-1", cases[4].stored);
    // One live record, one expired by a millisecond and one that is no object: the sweep must keep
    // the first and drop the others one by one, not give up the whole key.
    Json mixed = Json::array({record("s-1", nowMs), record("s-1", nowMs - month - 1), "junk"});
    store("player-2", mixed);
    ASSERT_TRUE(test::runTask(prefs().setString(ZovuAttemptRecovery::kKeyPrefix + "feed", "{")));
    ASSERT_TRUE(test::runTask(prefs().setString("other_key", "[]")));
    const auto s3 = session("s-3");
    writeRow("maya", s3, true);
    // The bind is for another player, so whatever happens to the keys of player-1 and player-2
    // comes from the sweep and not from writing its own record.
    EXPECT_EQ(bind(practice(), "maya", "m3", 0, "player-3", s3), QString());
    EXPECT_TRUE(stored("player-1").is_null());
    EXPECT_EQ(stored("player-2"), Json::array({record("s-1", nowMs)}));
    EXPECT_FALSE(prefs().containsKey(ZovuAttemptRecovery::kKeyPrefix + "feed"));
    EXPECT_TRUE(prefs().containsKey("other_key"));

    // bind itself never keeps more than 64.
    for (int i = 0; i < 70; ++i) {
        // With the record of s-3 already there, 71 sessions are bound for player-3, so seven have
        // to go. The clock stands still, so b-69 comes first by being bound last, not by a later
        // time.
        const auto s = session(QStringLiteral("b-%1").arg(i));
        writeRow("maya", s, true);
        ASSERT_EQ(bind(practice(), "maya", "m3", 0, "player-3", s), QString());
    }
    EXPECT_EQ(stored("player-3").size(), 64u);
    EXPECT_EQ(stored("player-3")[0]["sessionId"], "b-69");
}

// A main token whose payload is a readable object decides alone, even when its claims give no
// owner. The node token is used when there is no main token, or when it lacks three parts or a
// readable object as payload.
TEST_F(AttemptJournalTest, OwnerComesFromTheMainTokenElseTheNodeToken) {
    const Json full{{"uid", "u1"},
                    {"sub", "x"},
                    {"tenantId", "t1"},
                    {"centreId", "c1"},
                    {"sessionId", "sess-1"}};
    const QString node =
        test::unsignedToken(Json{{"sub", "u9"}, {"tenantId", "t9"}, {"sessionId", "node-sess"}});
    const QString noTenant = test::unsignedToken(Json{{"uid", "u1"}, {"sessionId", "sess-1"}});
    // An empty uid gives no owner although sub is filled: sub stands in for a missing uid, not for
    // a bad one. A blank centre becomes null, but a number there voids the owner. In the last case
    // "+" lies outside the base64url alphabet.
    const struct {
        const char* name;
        std::optional<QString> main;
        std::optional<QString> scope; // none: no owner
        QString session;
    } cases[] = {
        {"all claims", test::unsignedToken(full), R"(["u1","t1","c1"])", "sess-1"},
        {"sub without uid, blank centre",
         test::unsignedToken(
             Json{{"sub", "u2"}, {"tenantId", "t1"}, {"centreId", "  "}, {"sessionId", "s_2-x"}}),
         R"(["u2","t1",null])", "s_2-x"},
        {"no tenant beside a valid node token", noTenant, std::nullopt, ""},
        {"a number for the centre",
         test::unsignedToken(
             Json{{"uid", "u1"}, {"tenantId", "t1"}, {"centreId", 4}, {"sessionId", "s"}}),
         std::nullopt, ""},
        {"a session id off the rule",
         test::unsignedToken(Json{{"uid", "u1"}, {"tenantId", "t1"}, {"sessionId", "a b"}}),
         std::nullopt, ""},
        {"an empty uid",
         test::unsignedToken(
             Json{{"uid", ""}, {"sub", "u1"}, {"tenantId", "t1"}, {"sessionId", "s"}}),
         std::nullopt, ""},
        {"two parts: the node token decides", QStringLiteral("aaa.bbb"), R"(["u9","t9",null])",
         "node-sess"},
        {"no main token", std::nullopt, R"(["u9","t9",null])", "node-sess"},
        {"a payload that is no object",
         QStringLiteral("a.") +
             QString::fromLatin1(QByteArray("[1]").toBase64(QByteArray::Base64UrlEncoding)) +
             QStringLiteral(".c"),
         R"(["u9","t9",null])", "node-sess"},
        {"a payload that is no base64url", QStringLiteral("a.e30+.c"), R"(["u9","t9",null])",
         "node-sess"},
    };
    for (const auto& c : cases) {
        const std::optional<ZovuAttemptOwner> o = ZovuAttemptRecovery::ownerOfTokens(c.main, node);
        EXPECT_EQ(o.has_value(), c.scope.has_value()) << c.name;
        // Guards both optionals, so a case that failed the check above is reported without reading
        // an empty value.
        if (o && c.scope) {
            EXPECT_EQ(o->scopeKey, *c.scope) << c.name;
            EXPECT_EQ(o->sessionId, c.session) << c.name;
        }
    }
}

// Once the scope has changed, a journal object gives nothing more: list comes back empty and bind
// fails with kReopen. It erases the keys it has used itself; one it has not read is left for a
// later journal.
TEST_F(AttemptJournalTest, AScopeChangeStopsTheJournalAndErasesWhatItTouched) {
    const auto s1 = session("s-1");
    const auto s2 = session("s-2");
    writeRow("kiran", s1, true, 1, 1);
    writeRow("kiran", s2, true, 1, 1);
    ASSERT_EQ(bind(practice(), "kiran", "m1", 0, "player-1", s1), QString());
    ASSERT_EQ(bind(practice(), "kiran", "m1", 0, "player-1", s2), QString());
    // A key of another player that this journal never read stays.
    store("player-2", Json::array({record("s-1", nowMs)}));

    // The scope moves while the list waits for its first journal row.
    beforeRowRead = [this] {
        // Clears itself first, so later row reads do not move the scope again; the new journal at
        // the end would otherwise be stopped too.
        beforeRowRead = {};
        SessionScopeChanges::sessionChanged(true);
    };
    EXPECT_TRUE(list("player-1").isEmpty());
    // Lets the event loop run, so an erase still under way can land before the keys are looked at.
    test::pump(50);
    EXPECT_FALSE(prefs().containsKey(keyOf("player-1")));
    EXPECT_TRUE(prefs().containsKey(keyOf("player-2")));
    EXPECT_EQ(bind(practice(), "kiran", "m1", 0, "player-1", s1), ZovuAttemptRecovery::kReopen);
    EXPECT_TRUE(list("player-2").isEmpty());

    // A new journal serves the new scope.
    journal = std::make_unique<ZovuAttemptRecovery>(sources());
    // The same stored record is found now, which shows that the empty list just before came from
    // the stopped journal and not from the data.
    EXPECT_EQ(list("player-2").size(), 1);
}

// A bind that has already written its record takes it back when the owner is no longer the one it
// started with, and reports kAccountChanged.
TEST_F(AttemptJournalTest, AnOwnerChangeDuringTheWriteRemovesTheKey) {
    const auto s1 = session("s-1");
    writeRow("kiran", s1, true);
    // The owner source is asked once more after the write: then the account is another.
    int asked = 0;
    auto s = sources();
    s.owner = [this, &asked] {
        // The count ties this test to how often bind asks for the owner: five answers are the old
        // account, the sixth, after the write, is the new one. Adding or removing an owner check
        // in bind means adjusting the 6 here and below.
        ++asked;
        std::optional<ZovuAttemptOwner> now = owner;
        // The scope key stays as it was; a new session id alone makes it another owner.
        if (asked >= 6)
            now->sessionId = QStringLiteral("sess-2");
        return test::answerOwner(now);
    };
    journal = std::make_unique<ZovuAttemptRecovery>(s);
    EXPECT_EQ(bind(practice(), "kiran", "m1", 0, "player-1", s1),
              ZovuAttemptRecovery::kAccountChanged);
    EXPECT_EQ(asked, 6);
    EXPECT_FALSE(prefs().containsKey(keyOf("player-1")));
}

// forget goes by learner, mission, occurrence and player and takes no session. Removing the last
// record removes the key too, so no empty array stays behind.
TEST_F(AttemptJournalTest, ForgetAndClearRemoveRecordsAndEmptyKeys) {
    const auto s1 = session("s-1");
    const auto s2 = session("s-2");
    writeRow("kiran", s1, true);
    writeRow("maya", s2, true);
    ASSERT_EQ(bind(practice(), "kiran", "m1", 0, "player-1", s1), QString());
    ASSERT_EQ(bind(practice(), "maya", "m1", 0, "player-1", s2), QString());
    ASSERT_EQ(bind(practice(), "kiran", "m1", 2, "player-1", s1), QString());

    test::runTask(journal->forget("kiran", "m1", 0, "player-1"));
    QStringList left;
    for (const Json& r : stored("player-1"))
        left.append(json::toQString(r["learnerId"]) + u':' +
                    QString::number(r["occurrence"].get<int>()));
    // Newest first: kiran's occurrence 2 was bound after maya's record. Neither the other
    // occurrence nor the other learner is touched by forgetting kiran's occurrence 0.
    EXPECT_EQ(left, (QStringList{"kiran:2", "maya:0"}));
    test::runTask(journal->forget("kiran", "m1", 2, "player-1"));
    test::runTask(journal->forget("maya", "m1", 0, "player-1"));
    EXPECT_FALSE(prefs().containsKey(keyOf("player-1")));

    ASSERT_EQ(bind(practice(), "kiran", "m1", 0, "player-1", s1), QString());
    test::runTask(journal->clearPlayer("player-1"));
    EXPECT_FALSE(prefs().containsKey(keyOf("player-1")));
}

} // namespace
} // namespace tessaly::family

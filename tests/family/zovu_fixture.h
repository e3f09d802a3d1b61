/*
 * Sets up the storage that attempt recovery reads, so tests can drive it against a real SQLite
 * file instead of a mock. Constructing the fixture creates the tables, writeRow then inserts
 * journal rows through a separate sqlite3 process, and sources() hands recovery closures over the
 * fixture's owner, clock and row hook. Those closures look at the fixture when they are called, so
 * a test may change the owner or the time between two steps. Preferences come from the
 * process-wide instance, and stored() reads back what sits there under a player's key.
 */
#pragma once

#include "app/core/preferences.h"
#include "app/features/family_missions/zovu_attempt_recovery.h"
#include "app/features/family_missions/zovu_wire.h"
#include "app/features/gamification/rounds/issued_reward_session.h"
#include "app/features/gamification/rounds/word_reward_journal.h"
#include "tests/support/coro.h"
#include "tests/support/temp_database.h"

#include <QByteArray>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace tessaly::test {

// An issued round as the rewards engine hands it over.
class TestIssuedSession : public gamification::IssuedRewardSession {
public:
    TestIssuedSession(Json document, QString owner)
        : IssuedRewardSession(std::move(document), std::move(owner)) {}
    int maximumMoves() const override { return 64; }
};

// The owner is taken by value, so the coroutine frame keeps its own copy and a later change to the
// fixture's owner does not alter an answer already under way.
inline QCoro::Task<std::optional<family::ZovuAttemptOwner>>
answerOwner(std::optional<family::ZovuAttemptOwner> owner) {
    co_return owner;
}

// A token of three parts whose payload is the claims, unsigned.
inline QString unsignedToken(const Json& claims) {
    // Base64url without padding, as in JSON Web Tokens: the two bytes {} become e30, not e30=.
    const auto part = [](const QByteArray& bytes) {
        return QString::fromLatin1(
            bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"none"})") + u'.' + part(json::dump(claims)) + QStringLiteral(".sig");
}

// The pieces the attempt journal works with: a real tessaly.db whose reward journal rows the test
// writes with the sqlite3 program, the process's preferences, an owner and a clock the test sets.
class ZovuJournalFixture {
public:
    TempDatabase db;
    // This is 999,100,000 ms, about eleven and a half days, after the expiresAtMs that
    // sessionDocument writes. A test that needs a round still within its time must set the clock
    // back.
    qint64 nowMs = 1'800'000'000'000;
    // May be emptied to play a missing owner through sources(), but keyOf and stored dereference
    // it and need it set.
    std::optional<family::ZovuAttemptOwner> owner;
    // Runs before each journal row is read.
    std::function<void()> beforeRowRead;
    // Raised before beforeRowRead runs, so the hook already sees its own read counted.
    int rowReads = 0;

    ZovuJournalFixture() {
        owner = family::ZovuAttemptOwner{scopeKey(), QStringLiteral("sess-1")};
        // Opens the file with its schema and the reward journal tables.
        for (bool missions : {true, false}) {
            gamification::WordRewardJournal::Kind kind;
            kind.missions = missions;
            gamification::WordRewardJournal journal(db.helper(), kind);
            // The row is looked up only for the side effect of opening the journal. It has to
            // happen here because writeRow inserts from another process and creates no tables
            // itself.
            runTask(journal.row(QStringLiteral("o"), QStringLiteral("s"), QStringLiteral("x")));
        }
    }

    // Both the default owner and session() use this text, so rows written for such a session
    // belong to the fixture's owner.
    static QString scopeKey() { return QStringLiteral(R"(["u1","t1",null])"); }

    Preferences& prefs() { return Preferences::instance(); }

    family::ZovuAttemptRecovery::Sources sources() {
        family::ZovuAttemptRecovery::Sources s;
        s.owner = [this] { return answerOwner(owner); };
        s.preferences = &Preferences::instance();
        const family::ZovuAttemptRecovery::JournalReader real =
            family::ZovuAttemptRecovery::rewardJournalOf(db.helper());
        // Wraps the real reader, which is captured by value, while the fixture is captured by
        // pointer and must outlive the returned sources. The hook runs before the real read, so a
        // change it makes to the row is what that read finds.
        s.journal = [this, real](QString o, QString l, QString id, bool mission) {
            ++rowReads;
            if (beforeRowRead)
                beforeRowRead();
            return real(std::move(o), std::move(l), std::move(id), mission);
        };
        s.nowMs = [this] { return nowMs; };
        return s;
    }

    // The issued session's document: game, language and band of its selection.
    static Json sessionDocument(const QString& id, const QString& game, const QString& language,
                                int band) {
        Json doc = Json::object();
        doc["sessionId"] = json::str(id);
        doc["issuedAtMs"] = 1'799'000'000'000;
        doc["expiresAtMs"] = 1'799'000'900'000;
        doc["selection"] =
            Json{{"game", json::toStd(game)}, {"language", json::toStd(language)}, {"band", band}};
        return doc;
    }

    TestIssuedSession session(const QString& id,
                              const QString& game = QStringLiteral("word_rocket"),
                              const QString& language = QStringLiteral("en"), int band = 2) const {
        return TestIssuedSession(sessionDocument(id, game, language, band), scopeKey());
    }

    // Writes the round's row with the sqlite3 program, as the rewards engine would have.
    void writeRow(const QString& learner, const gamification::IssuedRewardSession& s, bool missions,
                  int complete = 0, int settled = 0,
                  std::optional<QByteArray> sessionText = std::nullopt) {
        // A given sessionText replaces only the session column. Owner and session id still come
        // from s, so a test can store a damaged or mismatched document under a valid key.
        const QByteArray text = sessionText.value_or(json::dump(s.toJson()));
        const auto quoted = [](QByteArray v) -> QByteArray {
            // Doubling the quote keeps it inside the SQL literal: it's becomes 'it''s'.
            return "'" + v.replace("'", "''") + "'";
        };
        const QByteArray table = missions ? "rewards_mission_journal" : "rewards_word_journal";
        const QByteArray script = "INSERT OR REPLACE INTO " + table +
                                  " (owner, slug, session_id, session, moves, complete, settled)"
                                  " VALUES (" +
                                  quoted(s.ownerScope().toUtf8()) + ", " +
                                  quoted(learner.toUtf8()) + ", " + quoted(s.id().toUtf8()) + ", " +
                                  quoted(text) + ", '[]', " + QByteArray::number(complete) + ", " +
                                  QByteArray::number(settled) + ");\n";
        const QString failed = runSqlite3(db.path(), script);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }

    // Band and accuracy are Json rather than int so that a test can pass null or a wrong type and
    // see how readZovuActivity takes it.
    static family::ZovuActivity practice(const QString& game = QStringLiteral("word_rocket"),
                                         const QString& language = QStringLiteral("en"),
                                         Json band = 2, Json accuracy = 75) {
        Json a = Json::object();
        a["kind"] = "arcade_practice";
        a["game"] = json::toStd(game);
        a["language"] = json::toStd(language);
        a["band"] = std::move(band);
        a["minimumAccuracyPercent"] = std::move(accuracy);
        return family::readZovuActivity(a);
    }

    static family::ZovuActivity arcade() {
        return family::readZovuActivity(Json{{"kind", "arcade"}});
    }

    QString keyOf(const QString& player) const {
        return family::ZovuAttemptRecovery::keyFor(*owner, player);
    }

    // The stored array under a player's key, or null when there is no key.
    Json stored(const QString& player) {
        // Tells three states apart: no key gives null, text that does not parse gives the string
        // "unreadable", and anything else gives the parsed value, so a stored empty array is not
        // mistaken for a missing key.
        const std::optional<QString> text = prefs().getString(keyOf(player));
        if (!text)
            return Json();
        return json::parse(text->toUtf8()).value_or(Json("unreadable"));
    }
};

} // namespace tessaly::test

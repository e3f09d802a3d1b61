/*
 * Gives each test its own database, ini file and journal home, and lets it steer what the journals
 * learn from outside. The links handed to the journals call back into the fixture, so a change to
 * scope or now is seen the next time they ask, with nothing rebuilt. Tests open stores over the
 * current journals, run the tasks to their end, and read the tables directly to see what was kept.
 * Building the journals again over the same database and preferences stands for a later run of the
 * program.
 */
#pragma once

// A journal home over a real tessaly.db and a real preferences file, with a sync scope, a clock
// and a way into the scope resolver that the tests set.

#include "app/core/preferences.h"
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/platform/services/arcade_document_table.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"
#include "app/services/scope_changes.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace tessaly::test {

inline arcade::ArcadeTime arcadeAt(const char* iso) {
    return arcade::ArcadeTime::parseIso(QString::fromLatin1(iso));
}

class ArcadeJournalTest : public ProcessStateFixture {
protected:
    static inline const QString kPlayer = QStringLiteral("arcade_player:7");
    // The scope is one string that holds JSON text. It goes into the journal key character for
    // character, so signing back in must use this same text to find the same journal.
    static inline const QString kScope = QStringLiteral(R"(["u-1","tenant-1","centre-1"])");

    void SetUp() override {
        ProcessStateFixture::SetUp();
        // The preferences must exist before makeJournals, which takes a raw pointer to them.
        preferences = makeSettingsPreferences(folder.filePath(QStringLiteral("tessaly.ini")));
        journals = makeJournals();
    }

    std::shared_ptr<arcade::ArcadeJournals> makeJournals() {
        arcade::ArcadeJournalLinks links;
        links.database = &database.helper();
        links.preferences = preferences.get();
        // Both lambdas capture the fixture, not the present values, so journals already built
        // follow later changes to scope and now.
        links.resolveScope = [this] { return resolveScope(); };
        links.now = [this] { return now; };
        return std::make_shared<arcade::ArcadeJournals>(std::move(links));
    }

    QCoro::Task<std::optional<QString>> resolveScope() {
        // The count goes up before the hook runs, so the hook sees 1 for the first resolution. The
        // scope is copied after the hook, so a sign-in made inside it is already the answer of
        // that same resolution.
        ++resolves;
        if (onResolve)
            onResolve(resolves);
        const std::optional<QString> current = scope;
        co_return current;
    }

    void signIn(const QString& to) {
        // The scope is set before the change is announced, so whoever resolves it in response gets
        // the new account.
        scope = to;
        SessionScopeChanges::sessionChanged(true);
    }
    void signOut() {
        scope.reset();
        SessionScopeChanges::sessionChanged(false);
    }

    arcade::ArcadePlatformStore open(const QString& slug = kPlayer) {
        return runTask(arcade::ArcadePlatformStore::forPlayer(journals, slug));
    }

    // The text of what the task threw, "(done)" when it did not.
    template <class T> static QString failureOf(QCoro::Task<T> task) {
        try {
            runTask(std::move(task));
        } catch (const TessalyException& e) {
            // Only a TessalyException becomes text; an exception of another type passes through
            // and fails the test.
            return e.message();
        }
        return QStringLiteral("(done)");
    }

    // A round of the memory game that earns 28: difficulty 5, all 8 answers right, a minute long.
    static arcade::ArcadeGameSession round(const QString& id,
                                           const char* end = "2024-05-01T10:00:00Z",
                                           const QString& game = QStringLiteral("cargo_recall")) {
        arcade::ArcadeGameSession s;
        s.sessionId = id;
        s.playerId = kPlayer;
        s.gameId = game;
        s.completedAt = arcadeAt(end);
        // The start is derived from the end: 60 seconds of 1,000,000 microseconds each, in step
        // with the 60000 ms duration. An end of 10:00:00 gives a start of 09:59:00.
        s.startedAt = s.completedAt.plusMicros(-qint64(60) * 1000000);
        s.durationMs = 60000;
        s.difficulty = 5;
        s.attempts = 8;
        s.correct = 8;
        s.accuracy = 1.0;
        return s;
    }

    // Every stored row of a document, as one line each, in a fixed order.
    QStringList storedRows(const QString& key) const {
        // Heads come first, then entries. Digest rows have no sort key, so rowid settles their
        // order and two calls over untouched rows give equal lists.
        QStringList lines;
        for (const QVariantMap& r : database.rows(
                 QStringLiteral("SELECT head FROM arcade_documents WHERE doc_key = ?"), {key}))
            lines.append(QStringLiteral("head ") + r.value(QStringLiteral("head")).toString());
        for (const QVariantMap& r : database.rows(
                 QStringLiteral("SELECT member, entry_key, sort_key, body FROM "
                                "arcade_document_entries WHERE doc_key = ? ORDER BY member, "
                                "sort_key, rowid"),
                 {key}))
            lines.append(r.value(QStringLiteral("member")).toString() + u' ' +
                         r.value(QStringLiteral("entry_key")).toString() + u' ' +
                         r.value(QStringLiteral("sort_key")).toString() + u' ' +
                         r.value(QStringLiteral("body")).toString());
        return lines;
    }

    qint64 entryCount(const QString& key, const QString& member) const {
        return database
            .value(QStringLiteral("SELECT COUNT(*) FROM arcade_document_entries WHERE doc_key = "
                                  "? AND member = ?"),
                   {key, member})
            .toLongLong();
    }

    // Writes a journal as the store would have written it, without the rules of saving: a
    // head and the sessions with their digests.
    void seed(const arcade::ArcadePlatformStore& store, const arcade::ArcadeJournalHead& head,
              const QList<arcade::ArcadeGameSession>& sessions = {}) {
        arcade::ArcadeDocumentChange change;
        change.head = head.write();
        for (const arcade::ArcadeGameSession& s : sessions) {
            // Each session takes two entries under its id: the body, sorted by completion time,
            // and the fingerprint. Strict reading refuses a session that has no digest.
            change.puts.append({arcade::journal_member::sessions, s.sessionId,
                                json::dump(s.toJson()), s.completedAt.micros()});
            change.puts.append({arcade::journal_member::sessionDigests, s.sessionId,
                                arcade::sessionFingerprint(s).toLatin1(), std::nullopt});
        }
        runTask(journals->documents().write(store.journalKey(), std::move(change)));
    }

    QTemporaryDir folder;
    TempDatabase database;
    std::shared_ptr<Preferences> preferences;
    std::optional<QString> scope = kScope;
    arcade::ArcadeTime now = arcadeAt("2024-05-01T12:00:00Z");
    int resolves = 0;
    std::function<void(int)> onResolve;
    // Declared last and so destroyed first, while the database and preferences that its links
    // point to still exist.
    std::shared_ptr<arcade::ArcadeJournals> journals;
};

} // namespace tessaly::test

/*
 * Exercises DBHelper on real SQLite files: opening, the write lock, transactions and savepoints,
 * map inserts, the centre purge and the identity record. A database test makes its own
 * TempDatabase, runs the helper's coroutines to their end with test::runTask, and then looks at
 * the stored rows through tmp, outside the helper. Tasks built from capturing lambdas are held in
 * a named variable before they are awaited, because such a lambda as a temporary inside a co_await
 * expression is one of the shapes the coroutine rule forbids. Tests that check log output put a
 * LogCapture in place just before the calls they observe.
 */
#include "app/core/log.h"
#include "app/db_helper/database_location.h"
#include "app/db_helper/db_helper.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/temp_database.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace std::chrono_literals;

namespace {

// Collects the debug log lines written while it lives. The sink points at this object, so it must
// stay where it was built. The destructor installs an empty sink and does not restore an earlier
// one, so captures must not overlap: the end of the inner one would cut off the outer one.
struct LogCapture {
    QStringList lines;
    LogCapture() {
        setDebugLogSink([this](const QString& line) { lines.append(line); });
    }
    ~LogCapture() { setDebugLogSink({}); }
    QStringList matching(const QString& part) const { return lines.filter(part); }
};

// Answers an empty array, the same as for an empty fixture, when the file cannot be opened.
QByteArray helperFixture(const QString& name) {
    QFile file(tessaly::test::sourceDir() + QStringLiteral("/tests/db/fixtures/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DatabaseLocation, EnvironmentMovesTheFolderElseTheUsersDataFolder) {
    // The environment belongs to the whole process, so the earlier value is put back at the end
    // for the tests that run later. A null result means the variable was not set, which the
    // restoring step keeps apart from one set to an empty value.
    const QByteArray saved = qgetenv("TESSALY_DATA_DIR");
    const QString dir = QDir::temp().filePath(QStringLiteral("tessaly-location-test"));
    qputenv("TESSALY_DATA_DIR", dir.toUtf8());
    EXPECT_EQ(db::databasesFolder(), QDir::cleanPath(dir));
    EXPECT_EQ(db::databaseFilePath(), QDir::cleanPath(dir) + QStringLiteral("/tessaly.db"));
    // A value of blanks alone counts as not set and must not become a folder name.
    qputenv("TESSALY_DATA_DIR", "  ");
#ifndef Q_OS_WIN
    EXPECT_EQ(db::databasesFolder(), QDir::cleanPath(QStandardPaths::writableLocation(
                                                         QStandardPaths::GenericDataLocation) +
                                                     QStringLiteral("/Tessaly")));
#endif
    if (saved.isNull())
        qunsetenv("TESSALY_DATA_DIR");
    else
        qputenv("TESSALY_DATA_DIR", saved);
}

TEST(DatabaseOpen, CallersShareOneOpenAndTheHandleStaysOpen) {
    test::TempDatabase tmp;
    // A QCoro task starts running when it is created, so the second open() is called before the
    // first has been awaited. Both must end up on one open, and the call made after both are done
    // must not add another.
    auto both = [&]() -> QCoro::Task<bool> {
        auto a = tmp.helper().open();
        auto b = tmp.helper().open();
        co_await std::move(a);
        co_await std::move(b);
        co_return !tmp.helper().transactionOpen();
    };
    EXPECT_TRUE(test::runTask(both()));
    EXPECT_EQ(tmp.helper().openCount(), 1u);
    test::runTask(tmp.helper().open());
    EXPECT_EQ(tmp.helper().openCount(), 1u);
}

TEST(DatabaseOpen, ADamagedFileIsKeptAsItIsAndReported) {
    test::TempDatabase tmp;
    // 58 characters repeated 40 times give 2320 bytes. That is more than the 100-byte header of an
    // SQLite file, and the text does not begin as that header does, so the content itself is what
    // gets refused.
    const QByteArray garbage =
        QByteArray("this is not a database file, but someone's precious data. ").repeated(40);
    {
        // The block ends the QFile's life, which flushes and closes it before the helper reads the
        // path.
        QFile file(tmp.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    LogCapture log;
    // The second attempt shows that a failed open is not remembered as done and that the first one
    // did not put a new, empty database in the file's place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            test::runTask(tmp.helper().open());
            FAIL() << "a damaged file must not open";
        } catch (const db::DatabaseDamagedException& e) {
            EXPECT_EQ(e.path(), tmp.path());
            EXPECT_TRUE(e.message().contains(tmp.path()));
        }
    }
    EXPECT_EQ(tmp.helper().openCount(), 0u);
    QFile file(tmp.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), garbage);
    EXPECT_FALSE(log.matching(QStringLiteral("kept as it is")).isEmpty());
}

TEST(WriteLock, RunsInOrderDespiteFailuresNestsAtOnceAndQueuesDetachedWork) {
    test::TempDatabase tmp;
    db::DBHelper& helper = tmp.helper();
    QStringList log;

    // The name is taken by value because the coroutine still needs it after the delay. A coroutine
    // lambda reads its captures through the closure object, so the closure must live until its
    // tasks are done; code that may run later therefore holds a copy of step.
    auto step = [&log](QString name, std::chrono::milliseconds d) -> QCoro::Task<void> {
        log.append(name + QStringLiteral(" start"));
        co_await async::delay(d);
        log.append(name + QStringLiteral(" end"));
    };
    // Started from inside A and left running: queues like any caller, behind B and C.
    auto detached = [&helper, &log, step]() -> QCoro::Task<void> {
        auto locked =
            helper.withDbWriteLock([&, step](const db::DbLockToken&) -> QCoro::Task<void> {
                co_await step(QStringLiteral("D"), 1ms);
            });
        co_await std::move(locked);
        log.append(QStringLiteral("D done"));
    };
    // Declared outside A's action so that the task outlives it and can be awaited at the end of
    // all().
    QCoro::Task<void> detachedTask;

    // A, B and C are all requested before the first co_await, which fixes their order in the
    // queue.
    auto all = [&]() -> QCoro::Task<QStringList> {
        auto a = helper.withDbWriteLock([&](const db::DbLockToken& lock) -> QCoro::Task<void> {
            co_await step(QStringLiteral("A"), 20ms);
            // Passing the holder's token makes this call run at once inside A. Without it the call
            // would queue as D does, behind A, while A waits for its result, and neither could go
            // on.
            auto nested = helper.withDbWriteLock(
                [&](const db::DbLockToken&) -> QCoro::Task<int> {
                    log.append(QStringLiteral("A nested"));
                    co_return 5;
                },
                &lock);
            const int inner = co_await std::move(nested);
            log.append(QStringLiteral("A got ") + QString::number(inner));
            // Only started here, not awaited: D can get the lock only after A has ended, so
            // awaiting it inside A would never finish.
            detachedTask = detached();
            // The failure must reach whoever awaits A and still hand the lock on to B.
            throw db::DatabaseException(QStringLiteral("A failed"));
        });
        auto b = helper.withDbWriteLock([&](const db::DbLockToken&) -> QCoro::Task<int> {
            co_await step(QStringLiteral("B"), 5ms);
            co_return 2;
        });
        auto c = helper.withDbWriteLock([&](const db::DbLockToken&) -> QCoro::Task<int> {
            co_await step(QStringLiteral("C"), 1ms);
            co_return 3;
        });
        QStringList results;
        try {
            co_await std::move(a);
        } catch (const db::DatabaseException& e) {
            results.append(e.message());
        }
        results.append(QString::number(co_await std::move(b)));
        results.append(QString::number(co_await std::move(c)));
        co_await std::move(detachedTask);
        co_return results;
    };
    EXPECT_EQ(test::runTask(all()),
              (QStringList{QStringLiteral("A failed"), QStringLiteral("2"), QStringLiteral("3")}));
    // The delays shrink from 20 ms for A to 5 for B and 1 for C, so if the actions overlapped, "C
    // end" would come before "A end". D was requested while A ran, after B and C, and so comes
    // last.
    EXPECT_EQ(
        log,
        (QStringList{QStringLiteral("A start"), QStringLiteral("A end"), QStringLiteral("A nested"),
                     QStringLiteral("A got 5"), QStringLiteral("B start"), QStringLiteral("B end"),
                     QStringLiteral("C start"), QStringLiteral("C end"), QStringLiteral("D start"),
                     QStringLiteral("D end"), QStringLiteral("D done")}));
}

// A locked sequence whose second write fails loses only its own change; a writer that ran in
// the meantime keeps its row (it used to land inside the open transaction and go with it).
TEST(WriteLock, AForeignWriteDuringALockedSequenceIsNeverRolledBackWithIt) {
    test::TempDatabase tmp;
    db::DBHelper& helper = tmp.helper();
    const auto insert = QStringLiteral(
        "INSERT INTO student_settings (student_slug, json, updated_at) VALUES (?, '{}', 1)");
    bool outsideRan = false;
    auto all = [&]() -> QCoro::Task<void> {
        auto locked = helper.withDbWriteLock([&](const db::DbLockToken&) -> QCoro::Task<void> {
            // The lock itself is no transaction. Each helper.write commits on its own, so "inside"
            // is stored for good once this write has been awaited, whatever the second write does.
            auto first =
                helper.write([&](db::WriteTx& tx) { tx.exec(insert, {QStringLiteral("inside")}); });
            co_await std::move(first);
            co_await async::delay(20ms); // the foreign writer runs here
            EXPECT_TRUE(outsideRan) << "a plain write never waits for a locked sequence";
            auto second = helper.write([&](db::WriteTx& tx) {
                tx.exec(insert, {QStringLiteral("undone")});
                throw db::DatabaseException(QStringLiteral("second step failed"));
            });
            co_await std::move(second);
        });
        auto outsideJob = [&]() -> QCoro::Task<void> {
            co_await async::delay(1ms);
            // A named list, because g++ 12 refuses an initializer list inside a co_await
            // expression.
            const QVariantList args{QString::fromLatin1("outside")};
            co_await helper.rawExecute(insert, args);
            outsideRan = true;
        };
        // The outside job sleeps 1 ms and the locked sequence pauses for 20 ms, so the foreign
        // insert falls between the two locked writes. If rawExecute waited for the lock,
        // outsideRan would still be false when the sequence resumes.
        auto outside = outsideJob();
        EXPECT_THROW(co_await std::move(locked), db::DatabaseException);
        co_await std::move(outside);
    };
    test::runTask(all());
    // "undone" is the only slug missing. The inner SELECT sorts the slugs first, so the joined
    // text can be compared as a whole.
    EXPECT_EQ(
        tmp.value(QStringLiteral("SELECT group_concat(student_slug) FROM (SELECT student_slug FROM "
                                 "student_settings ORDER BY student_slug)"))
            .toString(),
        u"inside,outside");
}

TEST(ReadWrite, WriteCommitsOnReturnRollsBackOnThrowAndNestsAsASavepoint) {
    test::TempDatabase tmp;
    db::DBHelper& helper = tmp.helper();
    const auto insert = QStringLiteral(
        "INSERT INTO student_settings (student_slug, json, updated_at) VALUES (?, '{}', 1)");
    QStringList announced;

    // Answers fn's result and announces only after the commit.
    const int changed = test::runTask(helper.write([&](db::WriteTx& tx) {
        tx.afterCommit([&] { announced.append(QStringLiteral("a committed")); });
        EXPECT_TRUE(announced.isEmpty());
        return tx.exec(insert, {QStringLiteral("a")});
    }));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(announced, QStringList{QStringLiteral("a committed")});

    // A throwing fn undoes everything it did and announces nothing.
    EXPECT_THROW(test::runTask(helper.write([&](db::WriteTx& tx) {
                     tx.afterCommit([&] { announced.append(QStringLiteral("b committed")); });
                     tx.exec(insert, {QStringLiteral("b")});
                     tx.exec(insert, {QStringLiteral("a")}); // duplicate key
                 })),
                 db::DatabaseException);

    // A savepoint that fails is undone alone; a nested write that fails fails the whole write,
    // even though its caller cannot await it.
    test::runTask(helper.write([&](db::WriteTx& tx) {
        tx.exec(insert, {QStringLiteral("c")});
        // Inside the savepoint "d" goes in and "c" then collides with the row inserted just before
        // it. Only "d" is undone. The exception is caught within fn, so the outer write carries on
        // and commits "c".
        EXPECT_THROW(tx.savepoint([&](db::WriteTx& inner) {
            inner.exec(insert, {QStringLiteral("d")});
            inner.exec(insert, {QStringLiteral("c")});
        }),
                     db::DatabaseException);
        // fn is a plain function and cannot co_await, so the nested write has to be finished when
        // the call returns. It joins the open transaction, and "e" is committed along with "c".
        auto nested =
            helper.write([&](db::WriteTx& inner) { inner.exec(insert, {QStringLiteral("e")}); });
        EXPECT_TRUE(nested.isReady()) << "a nested write runs at once";
    }));
    EXPECT_THROW(test::runTask(helper.write([&](db::WriteTx& tx) {
                     tx.exec(insert, {QStringLiteral("f")});
                     // The exception of the nested write stays in its task, which nobody awaits.
                     // The outer write has to fail all the same; otherwise "f" would be committed
                     // although a part of the work was lost.
                     auto nested = helper.write(
                         [&](db::WriteTx& inner) { inner.exec(insert, {QStringLiteral("a")}); });
                 })),
                 db::DatabaseException);

    const QStringList kept = test::runTask(helper.read([](db::ReadTx& tx) {
        QStringList slugs;
        for (const auto& row : tx.select(
                 QStringLiteral("SELECT student_slug FROM student_settings ORDER BY student_slug")))
            slugs.append(row.value(QStringLiteral("student_slug")).toString());
        return slugs;
    }));
    // One slug is left from each write or level that succeeded: "a", "c" and "e". Of the others,
    // "b" and "f" went with their whole write and "d" with its savepoint.
    EXPECT_EQ(kept, (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("e")}));
    EXPECT_EQ(announced, QStringList{QStringLiteral("a committed")});
    EXPECT_FALSE(helper.transactionOpen());
}

// A loop's statement, prepared once for the connection, runs for each step in a savepoint of its
// own (one level reusing one name): a failing step, also one that fails on that statement, and a
// failing inner level are undone alone, and the next write runs the same text again.
TEST(ReadWrite, RepeatedStatementsInSavepointStepsKeepEachStepApart) {
    test::TempDatabase tmp;
    db::DBHelper& helper = tmp.helper();
    const auto insert = QStringLiteral(
        "INSERT INTO student_settings (student_slug, json, updated_at) VALUES (?, '{}', ?)");
    const auto stamp = QStringLiteral("UPDATE student_settings SET updated_at = ? WHERE "
                                      "student_slug = ?");
    // One loop step: inserts slug with updated_at 1, then sets it to 2 and answers the number of
    // rows changed, which is 1. With innerFails, an inner savepoint adds "s2-inner" and then "s2"
    // again; the duplicate undoes the inner row alone, and the step goes on to its update. With
    // clash, the step throws before the update, and its own row goes too.
    const auto step = [&](db::WriteTx& tx, const QString& slug, bool clash, bool innerFails) {
        return tx.savepoint([&](db::WriteTx& one) {
            one.execRepeated(insert, {slug, 1});
            if (innerFails)
                EXPECT_THROW(one.savepoint([&](db::WriteTx& inner) {
                    // The explicit QString matters when Qt's string builder is enabled, as the sum
                    // is then an expression object and not yet a string.
                    inner.execRepeated(insert, {QString(slug + QStringLiteral("-inner")), 1});
                    inner.execRepeated(insert, {slug, 1});
                }),
                             db::DatabaseException);
            if (clash)
                one.execRepeated(insert, {QStringLiteral("kept"), 1}); // taken: the step fails
            return one.execRepeated(stamp, {2, slug});
        });
    };
    test::runTask(helper.write([&](db::WriteTx& tx) {
        // Inserted outside any step, so the steps with clash have a row to collide with and their
        // undoing leaves it in place.
        tx.execRepeated(insert, {QStringLiteral("kept"), 1});
        struct Step {
            const char* slug;
            bool clash;
            bool innerFails;
        };
        for (const Step s :
             {Step{"s0", false, false}, Step{"s1", true, false}, Step{"s2", false, true},
              Step{"s3", true, true}, Step{"s4", false, false}}) {
            const QString slug = QString::fromLatin1(s.slug);
            // The exception has to be caught inside fn. If it left fn, the whole write would roll
            // back, with "kept" and the steps that had already succeeded.
            if (s.clash)
                EXPECT_THROW(step(tx, slug, s.clash, s.innerFails), db::DatabaseException)
                    << s.slug;
            else
                EXPECT_EQ(step(tx, slug, s.clash, s.innerFails), 1) << s.slug;
        }
    }));
    test::runTask(helper.write([&](db::WriteTx& tx) {
        tx.execRepeated(insert, {QStringLiteral("later"), 3});
        tx.execRepeated(stamp, {4, QStringLiteral("kept")});
    }));

    QStringList rows;
    for (const QVariantMap& row : tmp.rows(QStringLiteral(
             "SELECT student_slug, updated_at FROM student_settings ORDER BY student_slug")))
        rows.append(row.value(QStringLiteral("student_slug")).toString() + QLatin1Char('=') +
                    row.value(QStringLiteral("updated_at")).toString());
    // "s1" and "s3" are missing because their steps clashed, and no "-inner" row is left. The
    // steps that passed stand at 2, while "kept" went from 1 to 4 in the second write, after its
    // insert had failed twice in the first.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("kept=4"), QStringLiteral("later=3"),
                                 QStringLiteral("s0=2"), QStringLiteral("s2=2"),
                                 QStringLiteral("s4=2")}));
    EXPECT_FALSE(helper.transactionOpen());

    // A lookup kept prepared between reads holds nothing of the file once read: another
    // connection writes in between, and the next read sees its row.
    const auto count = [&] {
        return test::runTask(helper.read([](db::ReadTx& tx) {
            return tx
                .selectRepeated(QStringLiteral("SELECT student_slug FROM student_settings WHERE "
                                               "updated_at >= ?"),
                                {2})
                .size();
        }));
    };
    // Every row left has updated_at of at least 2: kept 4, later 3, and s0, s2 and s4 with 2 each,
    // so 5 rows. The row added from outside has 5 and makes it 6.
    EXPECT_EQ(count(), 5);
    tmp.exec(insert, {QStringLiteral("elsewhere"), 5});
    EXPECT_EQ(count(), 6);
}

// Reads look a table up once; a table made later, or made and rolled back, is seen as it is.
TEST(ReadWrite, TableLookupsFollowTheWritesThatMakeTables) {
    test::TempDatabase tmp;
    db::DBHelper& helper = tmp.helper();
    // Each call is a read of its own, so an answer that is the same twice must hold across reads
    // and not just within one.
    const auto has = [&](const char* table) {
        return test::runTask(helper.read(
            [table](db::ReadTx& tx) { return tx.hasTable(QString::fromLatin1(table)); }));
    };
    EXPECT_TRUE(has("student_settings"));
    EXPECT_TRUE(has("student_settings"));
    EXPECT_FALSE(has("late_table"));
    EXPECT_FALSE(has("late_table")) << "asked again before any write";

    EXPECT_THROW(test::runTask(helper.write([](db::WriteTx& tx) {
                     tx.exec(QStringLiteral("CREATE TABLE late_table (id INTEGER)"));
                     EXPECT_TRUE(tx.hasTable(QStringLiteral("late_table")))
                         << "its own write sees it";
                     throw db::DatabaseException(QStringLiteral("undone"));
                 })),
                 db::DatabaseException);
    // Inside the write the lookup had answered true; that answer must not outlive the rollback.
    EXPECT_FALSE(has("late_table")) << "the write that made it rolled back";

    test::runTask(helper.write(
        [](db::WriteTx& tx) { tx.exec(QStringLiteral("CREATE TABLE late_table (id INTEGER)")); }));
    EXPECT_TRUE(has("late_table")) << "made after it was found missing";
    EXPECT_TRUE(has("late_table"));
}

// Operations that write on their own complete when a locked action awaits them, also with the
// file opened by them first.
TEST(WriteLock, OperationsThatWriteCompleteInsideALockedAction) {
    test::TempDatabase tmp;
    db::DBHelper& helper = tmp.helper();
    test::runTask(helper.open());
    // Gives the purge a row of centre 12 to delete; the count of students at the end shows that it
    // did.
    tmp.exec(QStringLiteral("INSERT INTO students (name, school_grade, slug, learning_language, "
                            "franchise_id) VALUES ('n', '3', 'k12', 'English', '12')"));
    db::IdentityAuthState state;
    state.persona = QStringLiteral("staff");
    state.userId = QStringLiteral("u1");
    // The purge and the identity save are called without the token, yet the action awaits them. If
    // they queued for the lock, they would wait for the very action that is waiting for them.
    // ensureGameProgressTable and the nested lock are handed the token.
    auto locked = helper.withDbWriteLock([&](const db::DbLockToken& lock) -> QCoro::Task<int> {
        auto purge = helper.purgeFranchiseScopedCache(QStringList{QStringLiteral("12")});
        co_await std::move(purge);
        auto identity = helper.saveIdentityAuthState(state);
        co_await std::move(identity);
        auto ensure = helper.ensureGameProgressTable(&lock);
        co_await std::move(ensure);
        auto nested = helper.withDbWriteLock(
            [&](const db::DbLockToken&) -> QCoro::Task<int> {
                auto count = helper.rawExecute(QStringLiteral("DELETE FROM student_settings"));
                const int n = co_await std::move(count);
                co_return n;
            },
            &lock);
        const int n = co_await std::move(nested);
        co_return n;
    });
    // The 0 is the number of rows deleted from student_settings, which this test leaves empty.
    EXPECT_EQ(test::runTask(std::move(locked), 3000), 0);
    EXPECT_EQ(tmp.value(QStringLiteral("SELECT count(*) FROM students")).toInt(), 0);
    EXPECT_EQ(tmp.value(QStringLiteral("SELECT user_id FROM identity_auth_state")).toString(),
              u"u1");
}

TEST(MapInserts, OnlyKnownTablesAndColumnsReachSql) {
    test::TempDatabase tmp;
    db::DBHelper& helper = tmp.helper();
    QVariantMap good{{QStringLiteral("student_slug"), QStringLiteral("a")},
                     {QStringLiteral("json"), QStringLiteral("{}")},
                     {QStringLiteral("updated_at"), 1}};
    auto insert = [&](const QString& table, const QVariantMap& values) {
        test::runTask(helper.write([&](db::WriteTx& tx) { tx.insert(table, values); }));
    };
    insert(QStringLiteral("student_settings"), good);
    QVariantMap bad = good;
    // Column names cannot be bound as statement parameters, so a key that is not a known column
    // has to be refused before any SQL is built from it. The whole insert throws; the unknown key
    // is not just left out.
    bad.insert(QStringLiteral("json) VALUES ('x'); DROP TABLE students; --"), 1);
    EXPECT_THROW(insert(QStringLiteral("student_settings"), bad), db::DatabaseException);
    // sqlite_master is present in every SQLite database, so the table's existence is not enough:
    // the name must be one the helper knows.
    EXPECT_THROW(insert(QStringLiteral("sqlite_master"), good), db::DatabaseException);
    EXPECT_EQ(tmp.value(QStringLiteral("SELECT count(*) FROM student_settings")).toInt(), 1);
    EXPECT_EQ(tmp.value(QStringLiteral("SELECT count(*) FROM students")).toInt(), 0);
    // The 7 milliseconds are padded to three digits, and no time zone is added to the text.
    EXPECT_EQ(db::formatLocalTimestamp(QDateTime(QDate(2024, 5, 6), QTime(14, 3, 22, 7))),
              u"2024-05-06T14:03:22.007");
}

// ---- centre purge ----

namespace {
// Gives centres 12, 15 and 99 one row in each table of kCentreTables. The tables must exist
// already, so callers open the helper first.
void seedCentres(const test::TempDatabase& tmp) {
    for (const char* id : {"12", "15", "99"}) {
        const QString centre = QString::fromLatin1(id);
        tmp.exec(QStringLiteral("INSERT INTO schedule (franchise_id, day, slot, student_slug) "
                                "VALUES (?, '2024-05-14', "
                                "'09:00', ?)"),
                 {centre, QString(QStringLiteral("s") + centre)});
        tmp.exec(QStringLiteral(
                     "INSERT INTO schedule_weekly_days (franchise_id, day, authored) VALUES (?, "
                     "'2024-05-14', 1)"),
                 {centre});
        tmp.exec(QStringLiteral("INSERT INTO catchup_requests (franchise_id, day, slot, "
                                "student_slug, target) VALUES (?, "
                                "'2024-05-15', '10:00', ?, 'center')"),
                 {centre, QString(QStringLiteral("s") + centre)});
        tmp.exec(QStringLiteral("INSERT INTO students (name, school_grade, slug, "
                                "learning_language, franchise_id) VALUES "
                                "('n', '3', ?, 'English', ?)"),
                 {QString(QStringLiteral("k") + centre), centre});
    }
}

// The cast gives the same text for ids stored as text and as integers, so one expected list serves
// new and upgraded files. The result is sorted as text and has no duplicates; an empty list means
// no rows.
QStringList centresLeft(const test::TempDatabase& tmp, const char* table) {
    QStringList ids;
    for (const auto& row :
         tmp.rows(QStringLiteral("SELECT DISTINCT CAST(franchise_id AS TEXT) AS f FROM ") +
                  QString::fromLatin1(table) + QStringLiteral(" ORDER BY 1")))
        ids.append(row.value(QStringLiteral("f")).toString());
    return ids;
}

// The tables that seedCentres fills. A table listed here but not seeded there would give an empty
// list and fail the checks.
const char* const kCentreTables[] = {"schedule", "schedule_weekly_days", "catchup_requests",
                                     "students"};
} // namespace

class CentrePurge : public ::testing::TestWithParam<const char*> {};

TEST_P(CentrePurge, DeletesTheRowsOfTheGivenCentresOnly) {
    test::TempDatabase tmp;
    const QString script = QString::fromLatin1(GetParam());
    if (!script.isEmpty()) {
        // The script has to run before the helper first touches the path, so that open() meets an
        // existing older file and upgrades it.
        ASSERT_EQ(test::runSqlite3(tmp.path(), helperFixture(script)), QString());
        // Start from the centres seeded below.
        tmp.exec(QStringLiteral("DELETE FROM students"));
    }
    test::runTask(tmp.helper().open());
    // Rows that came with a fixture could add centres of their own beside the three seeded ones.
    tmp.exec(QStringLiteral("DELETE FROM schedule"));
    tmp.exec(QStringLiteral("DELETE FROM catchup_requests"));
    seedCentres(tmp);

    // Set up after open() and the seeding, because the test expects the purge's line to be the
    // only one captured.
    LogCapture log;
    // The ids are trimmed, blanks are dropped and repeats merged: "  12 ", an empty id, "12" and
    // "15" become [12, 15], as the log line shows. Centre 99 is not named and must keep its rows.
    test::runTask(tmp.helper().purgeFranchiseScopedCache(
        {QStringLiteral("  12 "), QString(), QStringLiteral("12"), QStringLiteral("15")}));
    for (const char* table : kCentreTables)
        EXPECT_EQ(centresLeft(tmp, table), QStringList{QStringLiteral("99")}) << table;
    EXPECT_EQ(log.lines,
              QStringList{QStringLiteral("🧹 Purged local franchise cache for ids=[12, 15]")});
}

// A new file (text centre ids) and one upgraded from a file whose roster tables keep integer ids.
INSTANTIATE_TEST_SUITE_P(Files, CentrePurge, ::testing::Values("", "v1.sql", "v3.sql"),
                         [](const auto& info) {
                             // Test names in GoogleTest may hold only letters, digits and
                             // underscores, so the text from the dot on is cut off: "v1.sql"
                             // becomes "From_v1".
                             const std::string s = info.param;
                             return s.empty() ? std::string("NewFile")
                                              : "From_" + s.substr(0, s.find('.'));
                         });

TEST(CentrePurgeEdges, BlankIdsDoNothingAndAFailureLeavesEveryTableAsItWas) {
    // The test does not open this helper, so a missing file afterwards shows that the purge
    // returned before opening the database.
    test::TempDatabase untouched;
    LogCapture log;
    test::runTask(untouched.helper().purgeFranchiseScopedCache({QString(), QStringLiteral("   ")}));
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_FALSE(QFile::exists(untouched.path())) << "no statement may run";

    test::TempDatabase tmp;
    test::runTask(tmp.helper().open());
    seedCentres(tmp);
    // The trigger makes the delete on students fail while the other tables would allow theirs.
    // Centre 12 must still be in all four tables afterwards, so the deletes have to succeed or
    // roll back together.
    tmp.exec(QStringLiteral(
        "CREATE TRIGGER keep_students BEFORE DELETE ON students BEGIN SELECT RAISE(ABORT, "
        "'students are kept'); END"));
    EXPECT_THROW(test::runTask(tmp.helper().purgeFranchiseScopedCache({QStringLiteral("12")})),
                 db::DatabaseException);
    for (const char* table : kCentreTables)
        EXPECT_EQ(centresLeft(tmp, table),
                  (QStringList{QStringLiteral("12"), QStringLiteral("15"), QStringLiteral("99")}))
            << table;
    // The lock was released: the next write runs.
    EXPECT_EQ(test::runTask(tmp.helper().rawExecute(QStringLiteral("DELETE FROM schedule"))), 3);
}

// ---- identity record ----

TEST(IdentityRecord, StoresOneRowPerPersonaAndIgnoresABlankPersona) {
    test::TempDatabase tmp;
    // The blanks around persona, user id and slug are there to be trimmed before storing. The list
    // left unset must be stored as "[]", not as null or empty text.
    db::IdentityAuthState state{QStringLiteral(" institution "),
                                QStringLiteral(" u-1 "),
                                QStringLiteral(" 12 "),
                                QStringLiteral(""),
                                {},
                                {QStringLiteral("ana-1"), QStringLiteral("ben-2")},
                                true};
    test::runTask(tmp.helper().saveIdentityAuthState(state));
    // The second save has the same persona and replaces the row, so cloud_connected goes from 1 to
    // 0. The third has a persona of blanks, which trims to nothing, and must neither add a row nor
    // throw.
    state.cloudConnected = false;
    test::runTask(tmp.helper().saveIdentityAuthState(state));
    state.persona = QStringLiteral("   ");
    test::runTask(tmp.helper().saveIdentityAuthState(state));

    const auto rows = tmp.rows(QStringLiteral("SELECT * FROM identity_auth_state"));
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap& row = rows.first();
    EXPECT_EQ(row.value(QStringLiteral("persona")).toString(), u"institution");
    EXPECT_EQ(row.value(QStringLiteral("user_id")).toString(), u"u-1");
    EXPECT_EQ(row.value(QStringLiteral("franchise_slug")).toString(), u"12");
    EXPECT_EQ(row.value(QStringLiteral("roles_json")).toString(), u"[]");
    EXPECT_EQ(row.value(QStringLiteral("student_slugs_json")).toString(), u"[\"ana-1\",\"ben-2\"]");
    EXPECT_EQ(row.value(QStringLiteral("cloud_connected")).toInt(), 0);
    // updated_at is in milliseconds, so the tolerance is one minute.
    EXPECT_NEAR(row.value(QStringLiteral("updated_at")).toLongLong(),
                QDateTime::currentMSecsSinceEpoch(), 60000);
}

TEST(IdentityRecord, RetriesWhileAnotherProcessLocksTheFileThenGivesUpQuietly) {
    test::TempDatabase tmp;
    std::vector<std::chrono::milliseconds> waits;
    test::ExternalLock* lock = nullptr;
    // The helper asks this function for its pauses between attempts. It records the length asked
    // for but sleeps 1 ms, so the test does not spend the 1200 ms that the four pauses add up to.
    auto helper = tmp.makeHelper([&](std::chrono::milliseconds d) -> QCoro::Task<void> {
        waits.push_back(d);
        co_await async::delay(1ms);
    });
    // Opened before the outside lock is taken, so that the failures below come from the save and
    // not from opening the file.
    test::runTask(helper->open());

    const db::IdentityAuthState state{
        QStringLiteral("parent"), QStringLiteral("u-2"), {}, QStringLiteral("g-1"), {}, {}, false};
    {
        test::ExternalLock external(tmp.path());
        ASSERT_TRUE(external.held());
        LogCapture log;
        // Giving up must not throw, as runTask would pass the exception on to the test; the
        // failure shows in the log alone.
        test::runTask(helper->saveIdentityAuthState(state));
        // Five attempts have four pauses between them, each 120 ms longer than the one before. No
        // pause follows the last attempt.
        EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{120ms, 240ms, 360ms, 480ms}));
        const QStringList failures =
            log.matching(QStringLiteral("[db] identity_auth_state save failed after 5 attempts: "));
        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures.first().contains(QStringLiteral("database is locked")));
    }
    EXPECT_EQ(tmp.value(QStringLiteral("SELECT count(*) FROM identity_auth_state")).toInt(), 0);

    // A lock that ends between attempts: the record is written on the next one.
    waits.clear();
    test::ExternalLock external(tmp.path());
    ASSERT_TRUE(external.held());
    lock = &external;
    auto releasing = tmp.makeHelper([&](std::chrono::milliseconds d) -> QCoro::Task<void> {
        waits.push_back(d);
        // The first two attempts meet the lock. It is released during the second pause, so the
        // third attempt succeeds and no third pause is asked for.
        if (waits.size() == 2)
            lock->release();
        // Makes the lambda a coroutine; without it the body would be a plain function that returns
        // no task.
        co_return;
    });
    test::runTask(releasing->saveIdentityAuthState(state));
    EXPECT_EQ(waits.size(), 2u);
    EXPECT_EQ(tmp.value(QStringLiteral("SELECT user_id FROM identity_auth_state")).toString(),
              u"u-2");
}

// scripts/check-outbox over planted trees and over the real one.

#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The -1 default matches neither expected exit code, 0 for accepted and 1 for rejected, so a check
// that never ran fails its test in both cases.
struct CheckRun {
    int exitCode = -1;
    QString errors;
};

// Runs the script with the tree to check as its argument and blocks until it ends.
CheckRun checkOutbox(const QString& root) {
    QProcess p;
    p.start(QStringLiteral("bash"),
            {tessaly::test::sourceDir() + QStringLiteral("/scripts/check-outbox"), root});
    // This is false when bash cannot start as well as after 60 seconds, and both leave exitCode at
    // -1.
    if (!p.waitForFinished(60000))
        return {};
    // After a crash exitCode() carries no verdict, so only a normal exit is passed on.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

void plant(const QTemporaryDir& dir, const QString& path, const QByteArray& text) {
    const QString file = dir.filePath(path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    // A fatal assertion returns from the enclosing function, which therefore has to return void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

// Each case gets a fresh tree, so one planted file cannot influence the next verdict. The accepted
// cases mark the limits of the rule: reads, a longer table name that merely starts with
// sync_queue, the outbox module and the schema file.
TEST(OutboxSourceCheck, RejectsWritesOfTheOutboxTableOutsideTheOutboxModule) {
    const struct {
        const char* name;
        const char* path;
        const char* text;
        bool rejected;
    } cases[] = {
        {"an insert in a feature", "app/features/x/x.cpp",
         "tx.exec(QStringLiteral(\"INSERT INTO sync_queue (id) VALUES (?)\"), {id});", true},
        {"an insert split over literals", "app/db_helper/x.cpp",
         "tx.exec(QStringLiteral(\"INSERT OR REPLACE INTO \"\n    \"sync_queue (id) VALUES "
         "(?)\"), {id});",
         true},
        {"an update in lower case", "app/repositories/x.cpp",
         "run(\"update sync_queue set status = 'done'\");", true},
        {"a delete", "plugins/x/x.h", "q.exec(\"DELETE FROM sync_queue WHERE id = ?\");", true},
        {"a map inserted through the transaction", "app/db_helper/x.cpp",
         "tx.insert(QStringLiteral(\"sync_queue\"), row);", true},
        {"a read", "app/features/x/x.cpp",
         "tx.select(QStringLiteral(\"SELECT id FROM sync_queue WHERE op = ?\"), {op});", false},
        {"another table", "app/features/x/x.cpp",
         "tx.exec(QStringLiteral(\"INSERT INTO sync_queue_archive (id) VALUES (?)\"));", false},
        {"the outbox module", "app/sync/x.cpp",
         "tx.exec(QStringLiteral(\"UPDATE sync_queue SET status = ?\"), {s});", false},
        {"the schema back-fill", "app/db_helper/db_schema.cpp",
         "run(db, \"UPDATE sync_queue SET updated_at = created_at\");", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        plant(dir, QStringLiteral("app/core/clean.cpp"), "int clean = 0;\n");
        plant(dir, QString::fromLatin1(c.path), c.text);
        const CheckRun run = checkOutbox(dir.path());
        EXPECT_EQ(run.exitCode, c.rejected ? 1 : 0) << run.errors.toStdString();
        // The offending path must be named exactly when the tree is rejected. An exit code of 1
        // for some unrelated reason would not pass.
        EXPECT_EQ(run.errors.contains(QString::fromLatin1(c.path)), c.rejected)
            << run.errors.toStdString();
    }
}

TEST(OutboxSourceCheck, TheTreePasses) {
    const CheckRun run = checkOutbox(tessaly::test::sourceDir());
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
}

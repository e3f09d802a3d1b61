/*
 * Gives each test a temporary database with helpers that seed and read it, plus two signal spies
 * on the process-wide ProgressChanges object. SetUp creates the tables, drains the event queue and
 * only then attaches the spies. Queued broadcasts reach a spy once the event loop runs, so a count
 * is taken after a pump.
 */
#pragma once

#include "app/db_helper/db_helper.h"
#include "app/features/gamification/progress_changes.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tessaly::test {

// A temporary tessaly.db with the application's tables and links, and what the progress
// broadcasts said.
class ResultsFixture : public ProcessStateFixture {
protected:
    void SetUp() override {
        ProcessStateFixture::SetUp();
        runTask(db().ensureGameProgressTable());
        runTask(db().ensureStudentGameAwardsTable());
        pump(0); // broadcasts of an earlier test arrive before the spies listen
        changed = std::make_unique<QSignalSpy>(&gamification::ProgressChanges::instance(),
                                               &gamification::ProgressChanges::changed);
        local = std::make_unique<QSignalSpy>(&gamification::ProgressChanges::instance(),
                                             &gamification::ProgressChanges::localChanged);
    }

    db::DBHelper& db() { return tmp.helper(); }

    void bind(const QString& slug, const QString& owner = QStringLiteral("owner:1")) {
        tmp.exec(QStringLiteral("INSERT INTO arcade_cloud_bindings (student_slug, owner_key, "
                                "remote_id) VALUES (?, ?, ?)"),
                 QVariantList{slug, owner, QString(QStringLiteral("remote-") + slug)});
    }

    // The payloads queued for the arcade cloud, oldest first.
    QList<Json> outbox(const QString& slug) {
        // The parse result is dereferenced directly, so each payload has to be valid JSON. A slug
        // without queued rows gives an empty list.
        QList<Json> out;
        for (const auto& row : tmp.rows(QStringLiteral("SELECT payload FROM arcade_cloud_outbox "
                                                       "WHERE student_slug = ? ORDER BY sequence"),
                                        {slug}))
            out.append(*json::parse(row.value(QStringLiteral("payload")).toByteArray()));
        return out;
    }

    // A learner without a row yields an empty map, so reading a column from it gives an invalid
    // QVariant instead of failing.
    QVariantMap progressRow(const QString& slug) {
        const auto rows = tmp.rows(
            QStringLiteral("SELECT * FROM student_progress WHERE student_slug = ?"), {slug});
        return rows.isEmpty() ? QVariantMap() : rows.first();
    }

    // Lets the queued broadcasts arrive.
    int announced() {
        // The count runs from SetUp and is not reset here, so a later check in the same test has
        // to include the earlier broadcasts.
        pump(0);
        return int(changed->size());
    }

    TempDatabase tmp;
    std::unique_ptr<QSignalSpy> changed;
    std::unique_ptr<QSignalSpy> local;
};

// The text has to be valid JSON, as the result is dereferenced at once.
inline Json j(const char* text) {
    return *json::parse(QByteArray(text));
}

} // namespace tessaly::test

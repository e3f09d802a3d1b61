// Deleting a shown result on a device whose rows were merged with another device's cloud copies:
// two real database files, the real results cloud copy between them, and the files read back by
// the sqlite3 program.

#include "app/db_helper/student_result_metrics.h"
#include "app/features/report_cards/report_card_area.h"
#include "tests/student_sync/student_sync_fixture.h"
#include "tests/support/printers.h"

#include <QProcess>

using namespace tessaly;
using tessaly::test::runTask;

namespace {

// sqlite3's own reading of the results left in a file, "id|learner" a line per row.
QStringList resultsInFile(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {file, QStringLiteral("SELECT id || '|' || student_slug FROM results ORDER BY id")});
    p.waitForFinished(10000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return out.isEmpty() ? QStringList() : out.split(u'\n');
}

void insertResult(const tessaly::test::TempDatabase& file, int id, const QString& slug,
                  const QString& session, const QString& story) {
    file.exec(QStringLiteral("INSERT INTO results (id, student_slug, story, total_questions, "
                             "correct_answers, score, date_taken, session_id, type) VALUES "
                             "(?, ?, ?, 10, 8, 80, ?, ?, 'reading')"),
              {id, slug, story, QStringLiteral("2024-05-0%1 10:00:00").arg(id), session});
}

class TwoDeviceDeletion : public tessaly::test::StudentSyncFixture {
protected:
    // The second device: its own file, its own helper.
    tessaly::test::TempDatabase device2;
    db::DBHelper& helper2() { return device2.helper(); }

    // Sends each of a file's rows for the learner to the cloud copy, as every insert does.
    void send(db::DBHelper& helper, const QString& slug) {
        for (const QVariantMap& row : runTask(helper.getAllResultsBySlug(slug)))
            ASSERT_TRUE(runTask(results->syncResult(row)));
    }
    // What the second device's report card lists for the learner: its own rows merged with the
    // cloud copy.
    db::SqlRows mergedOnDevice2(const QString& slug) {
        db::SqlRows rows = runTask(helper2().getAllResultsBySlug(slug));
        rows += runTask(results->loadRemoteResults(slug, true));
        return db::StudentResultMetrics::orderedResults(rows, slug);
    }
    static QVariantMap byStory(const db::SqlRows& rows, const QString& story) {
        for (const QVariantMap& row : rows)
            if (row.value(QStringLiteral("story")).toString() == story)
                return row;
        return {};
    }
    report_cards::ResultDeletion remove(const QString& slug, const QVariantMap& row) {
        const report_cards::ResultDeleter deleter = [this](QString s, QVariantMap r) {
            return helper2().deleteStudentResult(std::move(s), std::move(r));
        };
        return runTask(report_cards::deleteReportResultRows(slug, {row}, deleter));
    }
};

TEST_F(TwoDeviceDeletion, ACloudCopyWithAnotherDevicesIdLeavesThisDevicesRowsAlone) {
    // Device 1 holds Ana's result as row 1 and sends it.
    insertResult(tmp, 1, QStringLiteral("ana"), QStringLiteral("s-1"), QStringLiteral("FROM-1"));
    send(db(), QStringLiteral("ana"));
    // Device 2 holds Ben's result as row 1 and one of Ana's own as row 2, sent as well.
    runTask(helper2().open());
    insertResult(device2, 1, QStringLiteral("ben"), QStringLiteral("s-b"), QStringLiteral("BEN"));
    insertResult(device2, 2, QStringLiteral("ana"), QStringLiteral("s-2"), QStringLiteral("OWN-2"));
    send(helper2(), QStringLiteral("ana"));

    const db::SqlRows shown = mergedOnDevice2(QStringLiteral("ana"));
    ASSERT_EQ(shown.size(), 2);
    const QVariantMap fromDevice1 = byStory(shown, QStringLiteral("FROM-1"));
    const QVariantMap own = byStory(shown, QStringLiteral("OWN-2"));
    // The merge keeps the cloud copies; the first carries device 1's id, the same as Ben's row.
    ASSERT_TRUE(db::StudentResultMetrics::isCloudCopy(fromDevice1));
    ASSERT_EQ(fromDevice1.value(QStringLiteral("id")).toLongLong(), 1);
    ASSERT_TRUE(db::StudentResultMetrics::isCloudCopy(own));

    // Device 1's result has no record here: nothing is deleted, and the notice says so.
    const report_cards::ResultDeletion cloudOnly = remove(QStringLiteral("ana"), fromDevice1);
    EXPECT_EQ(cloudOnly.deleted, 0);
    EXPECT_EQ(cloudOnly.notice(),
              u"These results come from the cloud copy or a home lesson and stay listed.");
    EXPECT_EQ(resultsInFile(device2.path()), QStringList({"1|ben", "2|ana"}));

    // A local row named by another learner's id is no row of this learner.
    EXPECT_EQ(runTask(helper2().deleteStudentResult(QStringLiteral("ana"), {{"id", 1}})), 0);
    EXPECT_EQ(resultsInFile(device2.path()), QStringList({"1|ben", "2|ana"}));

    // Ana's own result, shown from its cloud copy: its record here goes, and nothing else.
    const report_cards::ResultDeletion twin = remove(QStringLiteral("ana"), own);
    EXPECT_EQ(twin.deleted, 1);
    EXPECT_EQ(twin.notice(), u"Deleted on this device; the cloud copy keeps these results listed.");
    EXPECT_EQ(resultsInFile(device2.path()), QStringList({"1|ben"}));
    // Device 1's file is not this device's business.
    EXPECT_EQ(resultsInFile(tmp.path()), QStringList({"1|ana"}));

    // A row of this device's own table by its id and learner.
    insertResult(device2, 3, QStringLiteral("ana"), QStringLiteral("s-3"), QStringLiteral("OWN-3"));
    const QVariantMap local = byStory(runTask(helper2().getAllResultsBySlug("ana")), "OWN-3");
    const report_cards::ResultDeletion mine = remove(QStringLiteral("ana"), local);
    EXPECT_EQ(mine.deleted, 1);
    EXPECT_EQ(mine.notice(), QString());
    EXPECT_EQ(resultsInFile(device2.path()), QStringList({"1|ben"}));
}

TEST_F(TwoDeviceDeletion, ACloudCopyWithoutASessionFindsItsRecordByItsValues) {
    runTask(helper2().open());
    // Two results of Ana without a session, alike but for the score, and Ben's with the same
    // values as the first.
    const auto add = [this](int id, const char* slug, int score) {
        device2.exec(QStringLiteral("INSERT INTO results (id, student_slug, story, "
                                    "total_questions, correct_answers, score, date_taken, type) "
                                    "VALUES (?, ?, 'S', 10, 8, ?, '2024-05-02 10:00:00', "
                                    "'spelling')"),
                     {id, QString::fromLatin1(slug), score});
    };
    add(1, "ana", 80);
    add(2, "ana", 90);
    add(3, "ben", 80);
    send(helper2(), QStringLiteral("ana"));
    const db::SqlRows shown = mergedOnDevice2(QStringLiteral("ana"));
    ASSERT_EQ(shown.size(), 2);
    QVariantMap eighty;
    for (const QVariantMap& row : shown)
        if (row.value(QStringLiteral("score")).toInt() == 80)
            eighty = row;
    ASSERT_TRUE(db::StudentResultMetrics::isCloudCopy(eighty));
    EXPECT_EQ(remove(QStringLiteral("ana"), eighty).deleted, 1);
    EXPECT_EQ(resultsInFile(device2.path()), QStringList({"2|ana", "3|ben"}));
}

} // namespace

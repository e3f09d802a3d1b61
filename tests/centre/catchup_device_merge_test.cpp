#include "app/db_helper/db_helper.h"
#include "app/db_helper/progress_rows.h"
#include "app/features/affiliated/institution_dashboard/providers/catchup_device_merge.h"
#include "app/features/affiliated/institution_dashboard/services/catchup_storage.h"
#include "app/features/report_cards/report_card_tables.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"
#include "tests/support/temp_database.h"

#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::institution;
using test::runTask;

namespace {

QString requestDay(int n) {
    return QDate(2024, 5, 1).addDays(n % 9).toString(Qt::ISODate);
}

// Rows of two centres side by side, inserted latest day first so the table's id order is not the
// order the assignments are read in; nulls, a slot that is no text and a blob among them.
void fillRequests(db::DBHelper& database, const QString& centre, int count) {
    runTask(database.write([&](db::WriteTx& tx) {
        for (int n = count; n > 0; --n) {
            for (const QString& franchise : {centre, QStringLiteral("elsewhere")}) {
                QVariantMap row{{"franchise_id", franchise},
                                {"day", requestDay(n)},
                                {"slot", n % 7 ? QVariant(QStringLiteral("1%1:00").arg(n % 7))
                                               : QVariant(qint64(n % 3))},
                                {"student_slug", QStringLiteral("learner-%1").arg(n)},
                                {"target", QString::fromLatin1(n % 2 ? "home" : "center")},
                                {"status", QString::fromLatin1(n % 5 ? "assigned" : "completed")},
                                {"is_do_at_home", n % 2},
                                {"assigned_at", QString(requestDay(n) + "T08:00:00.000")},
                                {"created_at", QString(requestDay(n) + "T08:00:00.000")}};
                if (n % 4 == 0)
                    row.insert("remote_assignment_id", QStringLiteral("r-%1").arg(n));
                if (n == 2345)
                    row.insert("updated_at", QByteArray("\x01\x02 blob", 7));
                tx.insert(QStringLiteral("catchup_requests"), row);
            }
        }
    }));
}

} // namespace

// What the merge reads a page at a time and reconciles on the pool is the workflow reconciled
// from the database's assignment read (key for key and row for row, for a centre id that is text
// and one the table holds as a number), the saved list and this centre's back-end rows.
TEST(CatchupDeviceMerge, ReadsTheAssignmentsAsTheDatabaseGivesThemAndReconcilesThem) {
    for (const QString centre : {QStringLiteral("riverside"), QStringLiteral("42")}) {
        SCOPED_TRACE(centre.toStdString());
        test::TempDatabase file;
        db::DBHelper& database = file.helper();
        fillRequests(database, centre, 4500);
        const report_cards::ReportCardCache cache(report_cards::databaseSections(database),
                                                  QStringLiteral(R"(["u"])"),
                                                  catchup::institutionScope(centre));
        const CatchupRows saved = {
            Json{{"student_slug", "learner-8"},
                 {"target", "center"},
                 {"day", json::toStd(requestDay(8))},
                 {"slot", "11:00"},
                 {"status", "removed"}},
            Json{{"student_slug", "saved-only"}, {"target", "home"}, {"day", "2024-06-01"}}};
        Json savedList = Json::array({saved[0], 7, saved[1]});
        runTask(cache.write(catchup::kWorkflowSection, savedList));
        const CatchupRows remote = {
            Json{{"id", "r-8"}, {"student_slug", "learner-8"}, {"status", "completed"}},
            Json{{"id", "r-x"}, {"student_slug", "other"}, {"franchise_id", "elsewhere"}}};

        CatchupRows expected;
        for (const db::SqlRow& row : runTask(database.getInstitutionCatchupAssignments(centre)))
            expected.append(db::rowToJson(row));
        ASSERT_EQ(expected.size(), 4500);

        screens::CatchupMergeSources sources =
            runTask(screens::readCatchupMergeSources(cache, &database, centre));
        EXPECT_FALSE(sources.localFailed);
        EXPECT_FALSE(sources.localRows.isEmpty()) << "the page with the blob, read as maps";
        EXPECT_LT(sources.localRows.size(), 4500) << "and no other";
        sources.joined = true;
        sources.remote = remote;
        const screens::CatchupMerge merge = runTask(screens::mergeCatchupSourcesAway(sources));
        const CatchupRows reconciled = reconcileCatchupWorkflow(expected, saved, {remote[0]});
        ASSERT_EQ(merge.rows.size(), reconciled.size());
        for (qsizetype i = 0; i < reconciled.size(); ++i)
            ASSERT_EQ(json::dump(merge.rows[i]), json::dump(reconciled[i])) << i;
    }
}

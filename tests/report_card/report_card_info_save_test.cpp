/*
 * Runs saveReportCardInfo with a local save and a sync step supplied by the test, and checks the
 * outcome it returns. The first test passes lambdas that count their calls and throw on demand, so
 * each table row fixes how far the save got as well as its status and notice. The second writes to
 * a real SQLite file through EvaluationLocalDb and has a trigger refuse the second insert. In
 * both, the links hold references to locals, so runTask must finish before those locals go.
 */
#include "app/features/evaluation/models/evaluation_session.h"
#include "app/features/evaluation/store/evaluation_local_db.h"
#include "app/features/report_cards/report_card_info_save.h"
#include "tests/support/coro.h"
#include "tests/support/temp_database.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;
using evaluation::EvaluationSession;

namespace {

EvaluationSession sessionFor(const char* learner) {
    return EvaluationSession::initial(QStringLiteral("e-1"), QString::fromLatin1(learner), 3);
}

} // namespace

TEST(ReportCardInfoSave, WhereTheEntriesGoAndWhatIsSaid) {
    // A null syncStatus means no session may come back; an empty notice means there is nothing to
    // tell the user.
    struct Case {
        const char* what;
        const char* learner;
        bool synced, scopeCurrent, saveFails, syncFails;
        ReportCardInfoSaveStatus status;
        int saves, queued;
        const char* notice;
        const char* syncStatus; // of the session handed back
    } cases[] = {
        {"saved and queued", "amy", false, true, false, false, ReportCardInfoSaveStatus::saved, 1,
         1, "", "synced"},
        {"a failing sync still counts as saved", "amy", false, true, false, true,
         ReportCardInfoSaveStatus::saved, 1, 1, "", "pending"},
        {"a failed save keeps nothing and says so", "amy", false, true, true, false,
         ReportCardInfoSaveStatus::saveFailed, 1, 0,
         "Could not save the report card details. Your entries are kept.", nullptr},
        {"another account saves nothing", "amy", false, false, false, false,
         ReportCardInfoSaveStatus::accountChanged, 0, 0,
         "The active account changed. Reopen reports from the current Centre.", nullptr},
        {"another learner saves nothing", "ben", false, true, false, false,
         ReportCardInfoSaveStatus::learnerChanged, 0, 0,
         "The selected student changed. Reopen the report.", nullptr},
        {"a synced evaluation is kept for its report", "amy", true, true, false, false,
         ReportCardInfoSaveStatus::keptForReport, 0, 0, "", "pending"},
    };
    for (const Case& c : cases) {
        // Fresh counters for each case; the link lambdas write to them by reference.
        int saves = 0, queued = 0;
        ReportCardInfoSaveLinks links;
        links.scopeCurrent = [&] { return c.scopeCurrent; };
        links.learnerSlug = QStringLiteral("amy");
        // Counts before it throws, so a refused save still gives saves 1. With queued 0 in the
        // same row, that shows the sync step is not reached after a failed save.
        links.saveLocal = [&](EvaluationSession) -> QCoro::Task<void> {
            ++saves;
            if (c.saveFails)
                throw std::runtime_error("disk full");
            co_return;
        };
        links.queueForSync = [&](EvaluationSession s) -> QCoro::Task<EvaluationSession> {
            ++queued;
            if (c.syncFails)
                throw std::runtime_error("offline");
            // The changed status shows which session is handed back: "synced" comes from this
            // copy, while a throw above leaves the caller with the "pending" one.
            EvaluationSession sent = s.copyWith({.syncStatus = QStringLiteral("synced")});
            co_return sent;
        };
        const ReportCardInfoSaveOutcome out =
            test::runTask(saveReportCardInfo(sessionFor(c.learner), c.synced, links));
        EXPECT_EQ(out.status, c.status) << c.what;
        EXPECT_EQ(saves, c.saves) << c.what;
        EXPECT_EQ(queued, c.queued) << c.what;
        EXPECT_EQ(out.notice(), QString::fromUtf8(c.notice)) << c.what;
        EXPECT_EQ(out.session.has_value(), c.syncStatus != nullptr) << c.what;
        // The check above does not stop the test on failure, so both sides are tested again before
        // either is dereferenced.
        if (out.session && c.syncStatus)
            EXPECT_EQ(out.session->syncStatus(), QString::fromLatin1(c.syncStatus)) << c.what;
    }
}

TEST(ReportCardInfoSave, OnARealFileAFailedSaveLeavesTheStoredSessionAsItWas) {
    test::TempDatabase db;
    evaluation::EvaluationLocalDb store(db.helper());
    ReportCardInfoSaveLinks links;
    // queueForSync stays unset in this test, and the first save must still report saved.
    links.scopeCurrent = [] { return true; };
    links.learnerSlug = QStringLiteral("amy");
    links.saveLocal = [&store](EvaluationSession s) { return store.saveSession(std::move(s)); };
    // Reads the file through a separate sqlite3 process, so only committed rows show. The tool
    // must be on the PATH. Ids come one to a line, so a plain "e-1" means exactly one row.
    const auto stored = [&] {
        QProcess p;
        p.start(QStringLiteral("sqlite3"),
                {db.path(), QStringLiteral("SELECT id FROM evaluations ORDER BY id")});
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };

    const EvaluationSession first =
        sessionFor("amy").copyWith({.infoFeedback = QStringLiteral("Reads well")});
    EXPECT_EQ(test::runTask(saveReportCardInfo(first, false, links)).status,
              ReportCardInfoSaveStatus::saved);
    EXPECT_EQ(stored(), QStringLiteral("e-1"));

    // Created after the first save, so e-1 is already stored and only later inserts are refused.
    db.exec(QStringLiteral("CREATE TRIGGER refuse_evaluations BEFORE INSERT ON evaluations"
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const EvaluationSession second =
        EvaluationSession::initial(QStringLiteral("e-2"), QStringLiteral("amy"), 3);
    const ReportCardInfoSaveOutcome out = test::runTask(saveReportCardInfo(second, false, links));
    EXPECT_EQ(out.status, ReportCardInfoSaveStatus::saveFailed);
    EXPECT_EQ(out.notice(),
              QStringLiteral("Could not save the report card details. Your entries are kept."));
    EXPECT_FALSE(out.session);
    EXPECT_EQ(stored(), QStringLiteral("e-1"));
}

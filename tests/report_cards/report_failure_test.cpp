/*
 * Fixes how exceptions from different clients become one ReportActionFailure with a code and a
 * text for staff, and how a batch run sorts such failures into entries and totals. Small helpers
 * build the exceptions as pointers, which reportFailure takes directly and batch jobs rethrow. The
 * two halves depend on each other: the code and flags chosen for a failure decide whether the
 * batch counts it as a missing parent, a skip, a cancel or a failure. The last test covers the
 * names a job gives itself in those entries.
 */
#include "app/api/api_errors.h"
#include "app/core/http/http_types.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/models/evaluation_types.h"
#include "app/features/report_cards/report_batch.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace tessaly;
using namespace tessaly::report_cards;

namespace {

// E is deduced from the argument, so the pointer holds the concrete exception type. Passing an
// object through a base class type would cut it down to that base, and the rule for its kind would
// not be tested.
template <class E> std::exception_ptr error(E e) {
    return std::make_exception_ptr(std::move(e));
}

// A binary Json value is neither a string nor an object, so it stands for a body that reached the
// client undecoded.
Json bytes(const QByteArray& b) {
    return Json::binary(std::vector<std::uint8_t>(b.begin(), b.end()));
}

// Leaving out the status means that no answer came. The fixed server text appears in none of the
// expected messages, so a message that let it through would fail.
std::exception_ptr apiFailure(std::optional<int> status, std::optional<Json> body) {
    return error(
        api::ApiException(status, QStringLiteral("server said something"), std::move(body)));
}

// Without a status no response is attached, the kind is a connection error and raw is ignored.
// With one, the body goes in as plain bytes. The URL in the message must not reach the staff,
// which the exact comparison of texts checks.
std::exception_ptr httpFailure(std::optional<int> status, QByteArray raw) {
    std::optional<http::HttpResponse> response;
    if (status) {
        response.emplace();
        response->statusCode = *status;
        response->raw = raw;
    }
    return error(http::HttpError(
        status ? http::FailureKind::BadResponse : http::FailureKind::ConnectionError,
        QStringLiteral("GET http://127.0.0.1/v1/app failed"), http::HttpRequest{}, response));
}

// Puts name, message and code into one string, so a single comparison covers all three; an entry
// without a code ends in "|".
QString stoppedDetail(const ReportBatchEntry& e) {
    return e.identity.studentName + u'|' + e.message + u'|' + e.code.value_or(QString());
}

} // namespace

TEST(ReportFailure, OneRuleForEveryKindOfFailure) {
    const QString unconfirmed = QStringLiteral(
        "Connection failed. The result is unconfirmed; refresh saved reports before retrying.");
    const QString notReady =
        QStringLiteral("Open View & Edit and Submit this report to mark it Ready.");
    const QString noParent = QStringLiteral(
        "No linked parent. Link this learner to the parent account, then share again. The "
        "report is still saved.");
    // The "=" mark is for texts that must stand without the step in front; the test strips it
    // before comparing.
    struct Case {
        const char* name;
        std::exception_ptr error;
        QString code;
        QString message; // after "Upload PDF: " unless it starts with "="
        bool skipped = false;
    };
    // The server's own message is there to be ignored: the expected text for this code is the
    // fixed one.
    const Json notReadyBody = {{"code", "REPORT_NOT_READY"}, {"message", "internal detail"}};
    // A known code in the body wins over the status: 404 with EVALUATION_NOT_FOUND keeps that
    // code, while a bare 404 becomes NOT_FOUND. An unknown or null code falls back to the status,
    // so 429 with SLOW_DOWN gives REPORT_HTTP_429. The body may be an object, text or bytes, but
    // with an invalid UTF-8 byte it is not read at all, and the code visible inside it is lost to
    // REPORT_HTTP_409. Only REPORT_NOT_READY counts as skipped.
    const Case cases[] = {
        {"NO_LINKED_PARENT", apiFailure(409, Json{{"code", "NO_LINKED_PARENT"}}),
         "NO_LINKED_PARENT", noParent},
        {"REPORT_CHANGED", apiFailure(409, Json{{"code", "REPORT_CHANGED"}}), "REPORT_CHANGED",
         "The report changed. Refresh and review the latest PDF."},
        {"REPORT_NOT_READY", apiFailure(409, notReadyBody), "REPORT_NOT_READY", notReady, true},
        {"REPORT_FILE_REQUIRED", apiFailure(409, Json{{"code", "REPORT_FILE_REQUIRED"}}),
         "REPORT_FILE_REQUIRED", "No current PDF. Generate and save this report first."},
        {"CORVANTA_NOT_READY", apiFailure(409, Json{{"code", "CORVANTA_NOT_READY"}}),
         "CORVANTA_NOT_READY",
         "This evaluation could not be confirmed in Corvanta. Refresh evaluations."},
        {"EVALUATION_NOT_FOUND", apiFailure(404, Json{{"code", "EVALUATION_NOT_FOUND"}}),
         "EVALUATION_NOT_FOUND", "The source evaluation is no longer available for this student."},
        {"CORVANTA_SIGN_IN_REQUIRED", apiFailure(401, Json{{"code", "CORVANTA_SIGN_IN_REQUIRED"}}),
         "CORVANTA_SIGN_IN_REQUIRED", "The Centre Corvanta login must be renewed."},
        {"401 has no step", apiFailure(401, std::nullopt), "SESSION_EXPIRED",
         "=Sign in again. This request was not authorized."},
        {"403", apiFailure(403, Json{{"message", "no"}}), "ACCESS_DENIED",
         "Access denied for this Centre/student."},
        {"404", apiFailure(404, std::nullopt), "NOT_FOUND",
         "Student, evaluation or report not found. Refresh before retrying."},
        {"422", apiFailure(422, std::nullopt), "INVALID_REPORT",
         "The report data was rejected. Open the report and check its fields."},
        {"no answer", apiFailure(std::nullopt, std::nullopt), "REPORT_NETWORK_UNCONFIRMED",
         unconfirmed},
        {"no answer, HTTP client", httpFailure(std::nullopt, {}), "REPORT_NETWORK_UNCONFIRMED",
         unconfirmed},
        {"500", apiFailure(500, Json("<html>oops</html>")), "REPORT_HTTP_500",
         "Server returned HTTP 500. Refresh saved reports before retrying."},
        {"unknown code, 429", apiFailure(429, Json{{"code", "SLOW_DOWN"}}), "REPORT_HTTP_429",
         "Server returned HTTP 429. Refresh saved reports before retrying."},
        {"a null code", apiFailure(409, Json{{"code", nullptr}}), "REPORT_HTTP_409",
         "Server returned HTTP 409. Refresh saved reports before retrying."},
        {"body as bytes", apiFailure(409, bytes(R"({"code":"NO_LINKED_PARENT"})")),
         "NO_LINKED_PARENT", noParent},
        {"body as text", apiFailure(409, Json(R"({"code":"REPORT_NOT_READY"})")),
         "REPORT_NOT_READY", notReady, true},
        {"body as invalid UTF-8",
         apiFailure(409, bytes("{\"code\":\"NO_LINKED_PARENT\",\"x\":\"\xff\"}")),
         "REPORT_HTTP_409", "Server returned HTTP 409. Refresh saved reports before retrying."},
        {"HTTP client with bytes", httpFailure(409, R"({"code":"NO_LINKED_PARENT"})"),
         "NO_LINKED_PARENT", noParent},
        {"HTTP client, 502", httpFailure(502, "Bad gateway at 10.0.0.4"), "REPORT_HTTP_502",
         "Server returned HTTP 502. Refresh saved reports before retrying."},
        {"evaluations client with a code",
         error(evaluation::StudentApiFailure(QStringLiteral("The evaluation is locked."), 409,
                                             QStringLiteral("EVALUATION_LOCKED"))),
         "EVALUATION_LOCKED", "The evaluation is locked."},
        {"evaluations client without a code",
         error(evaluation::StudentApiFailure(QStringLiteral("Evaluations could not be reached."))),
         "EVALUATION_UNAVAILABLE", "Evaluations could not be reached."},
        {"a state error",
         error(api::StateError(QStringLiteral("Select a synced Corvanta evaluation."))),
         "REPORT_ACTION_FAILED", "Select a synced Corvanta evaluation."},
        {"evaluation report download: transport",
         error(evaluation::EvaluationReportDownloadException(
             QStringLiteral("Report download failed: GET http://127.0.0.1:1/v1 refused"),
             std::nullopt)),
         "REPORT_NETWORK_UNCONFIRMED", unconfirmed},
        {"evaluation report download: 404",
         error(evaluation::EvaluationReportDownloadException(QStringLiteral("gone"), 404)),
         "NOT_FOUND", "Student, evaluation or report not found. Refresh before retrying."},
        {"log-only text", error(CancelledException(QStringLiteral("SELECT * FROM x"))),
         "REPORT_ACTION_FAILED",
         "The action could not be confirmed. Refresh saved reports before retrying."},
        {"anything else", error(std::runtime_error("boom")), "REPORT_ACTION_FAILED",
         "The action could not be confirmed. Refresh saved reports before retrying."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportActionFailure f = reportFailure(c.error, QStringLiteral("Upload PDF"));
        EXPECT_EQ(f.code(), c.code);
        // With the step "Upload PDF", a 403 reads "Upload PDF: Access denied for this
        // Centre/student.", while a bare 401 asks the user to sign in again and names no step.
        const QString want = c.message.startsWith(u'=')
                                 ? c.message.mid(1)
                                 : QStringLiteral("Upload PDF: ") + c.message;
        EXPECT_EQ(f.message(), want);
        EXPECT_EQ(f.userText(), want);
        EXPECT_EQ(f.skipped(), c.skipped);
        EXPECT_FALSE(f.cancelled());
        // Without a step the text stands alone.
        if (!c.message.startsWith(u'='))
            EXPECT_EQ(reportFailure(c.error).message(), c.message);
    }
}

TEST(ReportFailure, AFailurePassedAgainKeepsItsFirstText) {
    const ReportActionFailure first =
        reportFailure(apiFailure(500, std::nullopt), QStringLiteral("Generate PDF"));
    // The failure already names its step. Adding the second one would give "Upload PDF: Generate
    // PDF: ..." and blame the wrong action first.
    const ReportActionFailure again = reportFailure(error(first), QStringLiteral("Upload PDF"));
    EXPECT_EQ(again.message(),
              "Generate PDF: Server returned HTTP 500. Refresh saved reports before retrying.");
    EXPECT_EQ(again.code(), "REPORT_HTTP_500");
    // The last argument marks the failure as cancelled; the one before it, left false, is the
    // skipped flag.
    const ReportActionFailure cancel(QStringLiteral("PRINT_CANCELLED"),
                                     QStringLiteral("Printing was cancelled."), false, true);
    // Passing through reportFailure must keep the flag, or a print the user called off would be
    // counted as a failure.
    EXPECT_TRUE(reportFailure(error(cancel)).cancelled());
}

TEST(ReportBatch, AStopSkipsTheJobsNotStarted) {
    // Runs once with the caller's own reason and once without the hook, where the batch has to
    // supply its default text.
    for (const bool withReason : {true, false}) {
        SCOPED_TRACE(withReason ? "with a reason" : "without");
        QStringList ran;
        QList<ReportBatchEntry> heard;
        int asked = 0;
        ReportBatchHooks<QString> hooks;
        hooks.onResult = [&](const ReportBatchEntry& e) { heard << e; };
        if (withReason)
            hooks.stopReason = [] { return QStringLiteral("Stopped by staff."); };
        // The check that lets the batch go on counts its calls: the first gives 1 <= 1 and Ana
        // runs, the second gives 2 <= 1 and the batch stops, so Ben and Cleo never start.
        const auto result = test::runTask(runReportBatch<QString>(
            {"Ana", "Ben", "Cleo"},
            [&](QString job) -> QCoro::Task<void> {
                // The job is taken by value because this is a coroutine: a reference could outlive
                // what it refers to once the coroutine is suspended.
                ran << job;
                co_return;
            },
            [](const QString& job) {
                return ReportBatchIdentity{job, {}, "Reading Report", "Generate"};
            },
            [&] { return ++asked <= 1; }, hooks));
        EXPECT_EQ(ran, QStringList{"Ana"});
        ASSERT_EQ(result.entries.size(), 3);
        // The hook hears of the skipped jobs too, in the same order as the result, so a progress
        // display fed by it ends with the full list.
        EXPECT_EQ(result.entries, heard);
        EXPECT_EQ(result.entries[0].status, ReportBatchStatus::succeeded);
        EXPECT_EQ(result.entries[0].message, "Completed");
        // The default blames a changed account, so a caller that stops for another reason has to
        // set the hook.
        const QString reason =
            withReason ? QStringLiteral("Stopped by staff.")
                       : QStringLiteral("The account changed. This report was not processed.");
        EXPECT_EQ(stoppedDetail(result.entries[1]), "Ben|" + reason + "|BATCH_STOPPED");
        EXPECT_EQ(stoppedDetail(result.entries[2]), "Cleo|" + reason + "|BATCH_STOPPED");
        EXPECT_EQ(result.entries[2].status, ReportBatchStatus::skipped);
        // The totals add up to the 3 jobs: 1 completed and 2 skipped. No cancelled part is shown
        // when there are none.
        EXPECT_EQ(result.message(), "1 completed · 0 no linked parent · 0 failed · 2 skipped");
    }
}

TEST(ReportBatch, CountsFailuresByKindAndGoesOn) {
    struct Case {
        const char* name;
        // The position is the job number: job 1 ends with outcomes[1].
        QList<std::exception_ptr> outcomes; // null: the job succeeds
        QString message;
    };
    const ReportActionFailure cancel(QStringLiteral("PRINT_CANCELLED"),
                                     QStringLiteral("Printing was cancelled."), false, true);
    // In the second case the 500 counts as failed, REPORT_NOT_READY as skipped through its flag,
    // and the cancel gets a part of its own at the end instead of adding to the failures.
    const Case cases[] = {
        {"one share without a parent",
         {nullptr, apiFailure(409, Json{{"code", "NO_LINKED_PARENT"}})},
         "1 completed · 1 no linked parent · 0 failed · 0 skipped"},
        {"a failure, a skip and a cancel",
         {apiFailure(500, std::nullopt), apiFailure(409, Json{{"code", "REPORT_NOT_READY"}}),
          error(cancel)},
         "0 completed · 0 no linked parent · 1 failed · 1 skipped · 1 cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> jobs;
        for (int i = 0; i < c.outcomes.size(); ++i)
            jobs << i;
        const QList<std::exception_ptr> outcomes = c.outcomes;
        ReportBatchHooks<int> hooks;
        hooks.successMessage = [](const int& job) { return QStringLiteral("Shared %1").arg(job); };
        const auto result = test::runTask(runReportBatch<int>(
            jobs,
            [outcomes](int job) -> QCoro::Task<void> {
                // The null check is needed, since rethrowing a null pointer is undefined. The
                // exception leaves through the coroutine's task and reaches the batch when it
                // awaits the job.
                if (outcomes[job])
                    std::rethrow_exception(outcomes[job]);
                co_return;
            },
            [](const int& job) {
                return ReportBatchIdentity{QString::number(job), {}, {}, "Share"};
            },
            [] { return true; }, hooks));
        // One entry for each job, also after a failure or a cancel: an error in one job does not
        // end the batch.
        EXPECT_EQ(result.entries.size(), c.outcomes.size());
        EXPECT_EQ(result.message(), c.message);
        // The success hook's text takes the place of the default "Completed".
        if (!c.outcomes[0])
            EXPECT_EQ(result.entries[0].message, "Shared 0");
    }
    // A no-linked-parent entry counts there whatever its status.
    ReportBatchResult r;
    // Built by hand to set a status that does not go with the code. The entry then counts twice,
    // once as a missing parent by its code and once as skipped by its status, so the totals need
    // not add up to the number of entries.
    r.entries << ReportBatchEntry{
        {}, ReportBatchStatus::skipped, {}, QStringLiteral("NO_LINKED_PARENT")};
    EXPECT_EQ(r.missingParent(), 1);
    EXPECT_EQ(r.skipped(), 1);
    EXPECT_EQ(r.failed(), 0);
}

TEST(ReportBatch, JobIdentityNamesTypeTermYearAndSource) {
    ReportBatchJob job;
    job.student = ReportStudent(QStringLiteral("thandi"), QStringLiteral("Thandi"));
    job.type = ManagedReportType::skills;
    job.sourceName = QStringLiteral("No evaluation");
    // With neither report nor source, the detail is the type alone and sourceName fills the
    // evaluation's place.
    EXPECT_EQ(job.identity("Generate").description(),
              "Thandi · No evaluation · Reading Skills Test");
    ReportCardRecord report;
    report.term = QStringLiteral("2");
    report.year = 2026;
    // The job keeps a copy, so a later change to report has no effect until it is assigned again,
    // as is done below for the empty term.
    job.report = report;
    ReportSource source;
    source.evaluationName = QStringLiteral("March check");
    job.source = source;
    const ReportBatchIdentity id = job.identity("Print");
    EXPECT_EQ(id.detail, "Reading Skills Test · Term 2 · 2026");
    // The source's own name goes before sourceName, which still says "No evaluation".
    EXPECT_EQ(id.evaluationName, "March check");
    EXPECT_EQ(id.action, "Print");
    // An empty term drops out together with its separator: "Term 2 · 2026" becomes "2026" and not
    // "Term · 2026".
    report.term = QString();
    job.report = report;
    EXPECT_EQ(job.identity("Print").detail, "Reading Skills Test · 2026");
}

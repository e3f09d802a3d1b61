/*
 * Drives the evaluation API against a scripted fake HTTP service and checks both what goes over
 * the wire and what comes back as a result or exception. Publishing tests turn a valid session
 * into one variation per case, send it, then compare the recorded requests and the error text.
 * Report tests follow a download from argument checks through content checks and file naming to a
 * file on disk. The fixture supplies the API object, token storage, folders and fake server, while
 * the session scope is process-wide state that has to be reset between cases that disturb it.
 * Exceptions are caught by exact type, since different failures surface as different classes.
 */
#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/services/scope_changes.h"
#include "tests/evaluation/evaluation_fixture.h"
#include "tests/evaluation/evaluation_services_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::evaluation;
namespace tt = tessaly::test;
using evaluation::test::PublishingFixture;

namespace {

// The student slug is part of the route, so the server lookups and seeds in these tests use the
// same learner-7.
const QString kPublish = QStringLiteral("/v1/app/students/learner-7/assessment-publish");

// Returns keys in iteration order. The expected lists are not alphabetical, so comparing against
// them relies on Json keeping insertion order and pins the order of the body as well as its
// contents.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// A scientific session that passes every check.
EvaluationSession sendable() {
    // The feedback and the aim_level extra carry spaces and a newline on purpose: the published
    // body must show them trimmed, as "Reads well." and "6".
    const EvaluationSession full = evaluation::test::fullSession();
    return full.copyWith(
        {.path = EvaluationPath::scientific,
         .infoFeedback = QStringLiteral(" Reads well.\n"),
         .infoExtras = full.infoExtras().with(QStringLiteral("aim_level"), QStringLiteral(" 6 "))});
}

// Returns only standard output. A program that is not installed, or that prints nothing within 20
// seconds, gives an empty string, so the caller's contains check fails instead of the run hanging.
QString runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Runs the callable and hands back a copy of the exception, so a test can check several properties
// of one failure. E is named by the caller and F is deduced. An exception of another type passes
// straight through and fails the test.
template <class E, class F> E failureOf(F&& run) {
    try {
        run();
    } catch (const E& e) {
        return e;
    }
    // Stands after the try block, so the handler above cannot catch it even if E were a base class
    // of runtime_error.
    throw std::runtime_error("no failure of the expected type");
}

} // namespace

TEST(EvaluationRemoteApi, APublishSendsTheDocumentedBodyWithTheAppSessionBearer) {
    PublishingFixture f;
    const EvaluationSession session = sendable();
    const EvaluationSyncResult result = tt::runTask(f.api()->syncEvaluation(session));

    EXPECT_EQ(result.syncStatus, QStringLiteral("fully_synced"));
    EXPECT_EQ(result.corvantaStudentSlug, QStringLiteral("learner-7"));
    ASSERT_EQ(f.service.server().evaluationsOf("learner-7").size(), 1u);
    // The slug in the result has to be the one the server stored, not one made up on the client.
    EXPECT_EQ(result.remoteEvaluationSlug,
              QString::fromStdString(f.service.server().evaluationsOf("learner-7")[0].slug));

    const QList<tt::RecordedRequest> sent = f.service.http().requestsTo(kPublish);
    // An assertion rather than an expectation, because the lines below index the first request.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(tt::FakeEvaluationService::bearerOf(sent[0]), PublishingFixture::kNodeToken);
    EXPECT_EQ(sent[0].header(QStringLiteral("Accept")), QStringLiteral("application/json"));
    const Json body = sent[0].json();
    // Exactly these four keys: a plain publish carries no "replacement" entry, which appears only
    // in the second half of this test.
    EXPECT_EQ(keysOf(body),
              (std::vector<std::string>{"sessionId", "path", "fields", "information"}));
    EXPECT_EQ(body["sessionId"], json::toStd(session.id()));
    EXPECT_EQ(body["path"], "scientific");
    EXPECT_EQ(keysOf(body["fields"]),
              (std::vector<std::string>{"name", "one_minute_reading", "speed_reading",
                                        "form_perception", "sequence", "auditory",
                                        "spacial_relations", "language", "comprehension",
                                        "eye_hand_ear", "cross_dominance", "wilkins_test",
                                        "eye_muscle_movement", "spelling_grade", "spelling_term"}));
    // The tested values here are the base for the progress entries further down: speed 90 - 100 =
    // -10, comprehension 64 - 73 = -9, and level 5 - 3 = 2.
    EXPECT_EQ(body["fields"]["speed_reading"], 100);
    EXPECT_EQ(body["fields"]["comprehension"], 73); // 72.5 rounds away from zero
    EXPECT_EQ(body["fields"]["language"], "english");
    // One text holds all three sides in the order eye, hand, ear, so R/R/L means the left ear is
    // dominant.
    EXPECT_EQ(body["fields"]["eye_hand_ear"], "R/R/L");
    EXPECT_EQ(body["fields"]["cross_dominance"], "Yes");
    EXPECT_EQ(body["fields"]["wilkins_test"], "No");
    // Texts only; current values from the typed report fields first, progress against the
    // tested ones (negative differences included), manual report values after the feedback.
    EXPECT_EQ(body["information"].dump(), Json({{"test_level", "3"},
                                                {"current_reading_speed", "90"},
                                                {"progress_reading_speed", "-10"},
                                                {"current_comprehension", "64"},
                                                {"current_level", "5"},
                                                {"no_classes", "12"},
                                                {"feedback", "Reads well."},
                                                {"aim_level", "6"},
                                                {"progress_comprehension", "-9"},
                                                {"progress_level", "2"}})
                                              .dump());

    // A replacement goes to its own route with the confirmed choice.
    const evaluations::RemoteEvaluation& earlier = f.service.server().evaluationsOf("learner-7")[0];
    // The fingerprint is computed from the evaluation the server holds, so the request names both
    // which evaluation is to be replaced and the state it was in when the choice was confirmed.
    const EvaluationReplacement replacement{
        QString::fromStdString(earlier.slug),
        QString::fromStdString(evaluations::EvaluationServer::fingerprint(earlier)),
        QStringLiteral("confirm-1")};
    const EvaluationSyncResult replaced =
        tt::runTask(f.api()->_publishAssessment(session, replacement));
    // A replacement yields a new remote slug, so a caller must not go on using the one from the
    // first publish.
    EXPECT_NE(replaced.remoteEvaluationSlug, result.remoteEvaluationSlug);
    const auto replaceRequests = f.service.http().requestsTo(
        QStringLiteral("/v1/app/students/learner-7/assessment-replace-existing"));
    ASSERT_EQ(replaceRequests.size(), 1);
    // The "confirmed" flag is not among the three values given to the replacement; the API adds it
    // when it builds the body.
    EXPECT_EQ(replaceRequests[0].json()["replacement"],
              (Json{{"evaluationSlug", json::toStd(replacement.evaluationSlug)},
                    {"expectedFingerprint", json::toStd(replacement.expectedFingerprint)},
                    {"confirmationId", "confirm-1"},
                    {"confirmed", true}}));
}

TEST(EvaluationRemoteApi, FieldMapNormalisesDominanceAndZeroesWhatBasicSkillsDidNotTest) {
    const EvaluationSession base = sendable();
    // The field map is a static function, so these checks need no fixture, token or request. Lower
    // case and padding are normalised: eye "l", hand "R" and ear " r " become L/R/R.
    const Json mixed = EvaluationRemoteApi::assessmentPreviewFields(
        base.copyWith({.dominantEye = QStringLiteral("l"),
                       .dominantEar = QStringLiteral(" r "),
                       .dominantHand = QStringLiteral("R")}));
    EXPECT_EQ(mixed["eye_hand_ear"], "L/R/R");
    // One missing side drops the whole key; no partial text such as "R/R/" is sent.
    const Json earless =
        EvaluationRemoteApi::assessmentPreviewFields(base.copyWith({.dominantEar = std::nullopt}));
    EXPECT_FALSE(earless.contains("eye_hand_ear"));

    // Without a graded speed, the Basic Skills path still sends the field, as 0, instead of
    // leaving it out.
    const Json untested = EvaluationRemoteApi::assessmentPreviewFields(
        base.copyWith({.path = EvaluationPath::basicSkills, .gradedReadingSpeed = std::nullopt}));
    EXPECT_EQ(untested["speed_reading"], 0);
    // In the scientific body speed_reading comes third; the zero for an untested speed lands last
    // instead.
    EXPECT_EQ(keysOf(untested).back(), "speed_reading"); // added at the end
}

TEST(EvaluationRemoteApi, PublishOutcomes) {
    // One row per outcome. The session is altered first, the fake service is scripted next, and
    // then a single publish runs.
    struct Case {
        const char* name;
        std::function<EvaluationSession(EvaluationSession)> change;
        std::function<void(PublishingFixture&)> script;
        // Publish requests expected on the wire. 0 marks a case refused locally before anything is
        // sent; 1 means the outcome depends on the answer.
        int requests;
        // Empty: the publish succeeds.
        QString message;
        // Optional further checks on the exception. A nullptr in a row makes an empty function,
        // which the loop tests for before calling.
        std::function<void(const EvaluationSyncException&)> check;
    };
    const auto same = [](EvaluationSession s) { return s; };
    const auto none = [](PublishingFixture&) {};
    // Shared by both incomplete 201 answers: the evaluation may have been stored remotely, so the
    // text asks for a refresh before a retry.
    const QString notConfirmed =
        QStringLiteral("Publishing could not be confirmed. Refresh before retrying.");
    const std::vector<Case> cases{
        {"untested speed sends 0 and the note",
         [](EvaluationSession s) {
             return s.copyWith(
                 {.path = EvaluationPath::basicSkills, .gradedReadingSpeed = std::nullopt});
         },
         none,
         1,
         {},
         nullptr},
        {"long feedback without notes goes as it is",
         [](EvaluationSession s) { return s.copyWith({.infoFeedback = QString(10001, u'x')}); },
         none,
         1,
         {},
         nullptr},
        {"10001 characters with a note",
         [](EvaluationSession s) {
             // The same 10001 characters pass in the row above, where no note is added. Here the
             // untested speed calls for an explanation appended to the feedback, and the length is
             // then refused with no request sent.
             return s.copyWith({.path = EvaluationPath::basicSkills,
                                .gradedReadingSpeed = std::nullopt,
                                .infoFeedback = QString(10001, u'x')});
         },
         none, 0,
         QStringLiteral("Your assessment is saved. Shorten the feedback to leave room for the "
                        "Basic Skills not-tested explanation, then submit again."),
         nullptr},
        {"an 11-character note",
         [](EvaluationSession s) {
             // The letters alone number 11, one over the limit of 10, so the surrounding spaces do
             // not decide this case.
             return s.copyWith({.eyeMovementNote = QStringLiteral("  abcdefghijk ")});
         },
         none, 0,
         QStringLiteral(
             "Your assessment is saved. Check the observation fields before submitting again."),
         [](const EvaluationSyncException& e) {
             // Errors are keyed by the field's name in the published body, eye_muscle_movement,
             // not by the session's eyeMovementNote. Local checks and server answers therefore
             // share one form.
             EXPECT_EQ(*e.fieldErrors(), (Json{{"eye_muscle_movement",
                                                Json::array({"Use at most 10 characters."})}}));
             // Nothing was sent, so there is no HTTP status. This tells a local refusal from a 422
             // that carries the same kind of field errors.
             EXPECT_FALSE(e.statusCode().has_value());
         }},
        {"a tab in the term",
         [](EvaluationSession s) { return s.copyWith({.spellingTerm = QStringLiteral("2\t3")}); },
         none, 0,
         QStringLiteral(
             "Your assessment is saved. Check the observation fields before submitting again."),
         [](const EvaluationSyncException& e) {
             EXPECT_EQ(*e.fieldErrors(),
                       (Json{{"spelling_term", Json::array({"Use a single line of text."})}}));
         }},
        {"201 without a slug", same,
         [](PublishingFixture& f) {
             // The canned answer reports full sync but names no evaluation. A 201 status alone
             // does not count as success.
             f.service.http().queue(
                 QStringLiteral("POST"), kPublish,
                 tt::FakeResponse::json(201, Json{{"syncStatus", "fully_synced"}}));
         },
         1, notConfirmed, nullptr},
        {"201 not fully synced", same,
         [](PublishingFixture& f) {
             // The reverse of the row above: a slug is present, but any later work would rest on a
             // sync that is still "queued", so it ends in the same message.
             f.service.http().queue(QStringLiteral("POST"), kPublish,
                                    tt::FakeResponse::json(201, Json{{"remoteEvaluationSlug", "s1"},
                                                                     {"syncStatus", "queued"}}));
         },
         1, notConfirmed, nullptr},
        {"422 with message, code and errors", same,
         [](PublishingFixture& f) {
             // A refusal can still name a remote evaluation, so the exception has to carry the
             // slug along with the message, code and field errors.
             f.service.server().failNextSend(
                 422, Json{{"message", "Check the fields."},
                           {"code", "ASSESSMENT_FIELDS"},
                           {"remoteEvaluationSlug", "ev-9"},
                           {"errors", Json{{"sequence", Json::array({"Too high"})}}}});
         },
         1, QStringLiteral("Check the fields."),
         [](const EvaluationSyncException& e) {
             EXPECT_EQ(e.code(), QStringLiteral("ASSESSMENT_FIELDS"));
             EXPECT_EQ(e.statusCode(), 422);
             EXPECT_EQ(e.remoteEvaluationSlug(), QStringLiteral("ev-9"));
             EXPECT_EQ(*e.fieldErrors(), (Json{{"sequence", Json::array({"Too high"})}}));
             // The text form appends the field errors as compact JSON after the message; message()
             // itself stays free of them.
             EXPECT_EQ(e.toString(),
                       QStringLiteral("Check the fields. details={\"sequence\":[\"Too high\"]}"));
         }},
        {"an empty 500", same,
         [](PublishingFixture& f) { f.service.server().failNextSend(500, Json()); }, 1,
         QStringLiteral("Publishing returned HTTP 500. Your saved assessment is retained."),
         [](const EvaluationSyncException& e) { EXPECT_EQ(e.statusCode(), 500); }},
        {"a sign-in begun meanwhile discards a 200", same,
         [](PublishingFixture& f) {
             // The hook runs while the request is being handled, so the scope changes after the
             // publish has started and before its answer is used. The request count is 1, yet the
             // successful answer must not be applied to what may now be another account.
             f.service.onSend(
                 [](const tt::RecordedRequest&) { SessionScopeChanges::beginCredentialChange(); });
         },
         1, QStringLiteral("The active account changed. Reopen this assessment."), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scope changes are process-wide, so each row starts from a reset state, and the reset
        // comes before the fixture is built.
        tt::resetProcessState();
        // A new fixture per row keeps recorded requests, stored evaluations and queued answers
        // from leaking into the next count.
        PublishingFixture f;
        c.script(f);
        const EvaluationSession session = c.change(sendable());
        if (c.message.isEmpty()) {
            EXPECT_NO_THROW(tt::runTask(f.api()->syncEvaluation(session)));
        } else {
            const auto e = failureOf<EvaluationSyncException>(
                [&] { tt::runTask(f.api()->syncEvaluation(session)); });
            EXPECT_EQ(e.message(), c.message);
            if (c.check)
                c.check(e);
        }
        const auto sent = f.service.http().requestsTo(kPublish);
        // Checked for successes and failures alike; for the refused rows this is the proof that
        // validation ran before sending.
        EXPECT_EQ(sent.size(), c.requests);
        // Matched by the row's name, so renaming that row without changing this text would
        // silently skip the checks.
        if (std::string_view(c.name) == "untested speed sends 0 and the note") {
            const Json body = sent.first().json();
            EXPECT_EQ(body["fields"]["speed_reading"], 0);
            // The explanation follows the tester's own feedback, so only the end of the text is
            // compared.
            EXPECT_TRUE(json::toQString(body["information"]["feedback"])
                            .endsWith(basicSkillsNote(QStringLiteral("speed_reading"))));
        }
        if (std::string_view(c.name) == "long feedback without notes goes as it is")
            EXPECT_EQ(json::toQString(sent.first().json()["information"]["feedback"]).size(),
                      10001);
    }
    // The last row leaves a credential change begun; without this reset it would carry over into
    // later tests in the same process.
    tt::resetProcessState();
}

TEST(EvaluationRemoteApi, NoPublishWithoutASettledScopeOrAnAppSessionToken) {
    PublishingFixture f;
    // With no settled session the publish is refused, although a token is still in storage.
    SessionScopeChanges::sessionChanged(false);
    const auto signedOut = failureOf<EvaluationSyncException>(
        [&] { tt::runTask(f.api()->syncEvaluation(sendable())); });
    EXPECT_EQ(signedOut.message(),
              QStringLiteral("The active account changed. Reopen this assessment."));
    // Restores the scope so that the next attempt gets as far as the token check; otherwise it
    // would stop at the same scope error.
    SessionScopeChanges::sessionChanged(true);

    f.storage->values.remove(token_keys::nodeToken);
    // A missing app session token surfaces as the download exception even when publishing, so a
    // caller that handles only the sync exception would not catch it.
    const auto missing = failureOf<EvaluationReportDownloadException>(
        [&] { tt::runTask(f.api()->syncEvaluation(sendable())); });
    EXPECT_EQ(
        missing.message(),
        QStringLiteral("Missing app session token. Sign in again before downloading reports."));
    EXPECT_EQ(missing.statusCode(), 401);
    // Covers both attempts above: neither the scope check nor the token check lets a request out.
    EXPECT_TRUE(f.service.http().requests().isEmpty());
}

TEST(EvaluationRemoteApi, ReportTypesAndFormatsAreCheckedBeforeAnyRequest) {
    struct Case {
        const char* slug;
        const char* type;
        const char* format;
        const char* message; // none: allowed
    };
    // Type and format are matched after trimming and ignoring case, so " Reading-Report " with
    // "EXCEL" is allowed. The skills test exists only as a PDF, and a slug of spaces counts as
    // missing.
    const Case cases[] = {
        {"ev-1x", " Reading-Report ", "EXCEL", nullptr},
        {"ev-1x", "evaluation-report", "pdf", nullptr},
        {"ev-1x", "reading-skills-test", "excel",
         "Only PDF format is supported for this report type."},
        {"ev-1x", "reading-report", "csv", "Unsupported report format: csv"},
        {"ev-1x", "Report", "pdf", "Unsupported report type: Report"},
        {"  ", "evaluation-report", "pdf", "Missing remote evaluation slug."},
    };
    PublishingFixture f;
    f.service.server().seed("learner-7", "s-1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Empties the record for each row, so first() is this row's request and an empty list
        // proves that a refused row sent nothing.
        f.service.http().clearRequests();
        auto run = [&] {
            return tt::runTask(f.api()->downloadEvaluationReportBytes(
                QString::fromUtf8(c.slug), QString::fromUtf8(c.type), QString::fromUtf8(c.format)));
        };
        if (!c.message) {
            const EvaluationReportBinaryResult r = run();
            EXPECT_FALSE(r.bytes.isEmpty());
            const tt::RecordedRequest& sent = f.service.http().requests().first();
            // The query carries the normalised type, reading-report for " Reading-Report ", not
            // the caller's spelling.
            EXPECT_EQ(sent.query.queryItemValue(QStringLiteral("report_type")),
                      QString::fromUtf8(c.type).trimmed().toLower());
            // A report may come back as a PDF or a spreadsheet, so any type is accepted here,
            // while a publish asks for JSON.
            EXPECT_EQ(sent.header(QStringLiteral("Accept")), QStringLiteral("*/*"));
            EXPECT_EQ(tt::FakeEvaluationService::bearerOf(sent), PublishingFixture::kNodeToken);
        } else {
            const auto e = failureOf<EvaluationReportDownloadException>(run);
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            EXPECT_TRUE(f.service.http().requests().isEmpty());
        }
    }
}

TEST(EvaluationRemoteApi, ADownloadedReportMustBeTheFileItClaimsToBe) {
    // A genuine PDF body, so the first row can show that an HTML content type is refused even when
    // the bytes are valid.
    const QByteArray pdf = evaluations::EvaluationServer::pdfReport("ev-1x", "evaluation-report");
    struct Case {
        const char* name;
        const char* contentType;
        QByteArray body;
        const char* format;
        const char* message; // none: accepted
    };
    // Neither the declared type nor the bytes are enough alone. HTML is recognised behind leading
    // spaces under a PDF type, and JSON under a generic binary type. "%PD" is shorter than a PDF
    // signature and must be refused without reading past its end. PK 3 4 opens a ZIP entry, the
    // container of an xlsx file, while PK 9 9 does not.
    const std::vector<Case> cases{
        {"html type over a PDF", "text/html; charset=utf-8", pdf, "pdf",
         "Corvanta returned the login page instead of a report file. Open this report in the "
         "browser, or use a real Corvanta web session."},
        {"an html body", "application/pdf", "  <!DOCTYPE html><p>Sign in", "pdf",
         "Corvanta returned the login page instead of a report file. Open this report in the "
         "browser, or use a real Corvanta web session."},
        {"JSON with an error", "application/json", R"({"error":" Not ready "})", "pdf",
         "Not ready"},
        {"JSON without one", "application/octet-stream", "[1]", "pdf",
         "Corvanta returned JSON instead of a report file for reading-report."},
        {"no PDF header", "application/pdf", "PDF-1.7 but not quite", "pdf",
         "The downloaded file is not a valid PDF. Corvanta did not return a real report file."},
        {"a cut PDF", "application/pdf", "%PD", "pdf",
         "The downloaded file is not a valid PDF. Corvanta did not return a real report file."},
        {"PK 3 4", "application/zip", QByteArray("PK\x03\x04rest", 8), "excel", nullptr},
        {"PK 9 9", "application/zip", QByteArray("PK\x09\x09rest", 8), "excel",
         "The downloaded file is not a valid Excel document. Corvanta did not return a real "
         "report file."},
        {"the real PDF", "application/pdf", pdf, "pdf", nullptr},
    };
    PublishingFixture f;
    const QString path = QStringLiteral("/v1/app/evaluations/ev-1x/report");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tt::FakeResponse answer = tt::FakeResponse::text(200, c.body);
        // Replaces the whole header set, leaving the content type alone, so the file name has to
        // come from the fallback.
        answer.headers = {{QStringLiteral("Content-Type"), QString::fromUtf8(c.contentType)}};
        f.service.http().queue(QStringLiteral("GET"), path, answer);
        auto run = [&] {
            return tt::runTask(f.api()->downloadEvaluationReportBytes(
                QStringLiteral("ev-1x"), QStringLiteral("reading-report"),
                QString::fromUtf8(c.format)));
        };
        if (!c.message) {
            const EvaluationReportBinaryResult r = run();
            // The bytes come through unchanged; the content checks only inspect them.
            EXPECT_EQ(r.bytes, c.body);
            EXPECT_EQ(r.contentType, QString::fromUtf8(c.contentType));
            // No content-disposition: the name made from the slug.
            EXPECT_EQ(r.fileName,
                      QStringLiteral("ReadingReport-ev-1x.") +
                          (std::string_view(c.format) == "excel" ? QStringLiteral("xlsx")
                                                                 : QStringLiteral("pdf")));
        } else {
            EXPECT_EQ(failureOf<EvaluationReportDownloadException>(run).message(),
                      QString::fromUtf8(c.message));
        }
    }
    // An answer outside 2xx: the body's error, else its message, else the status.
    f.service.http().queue(QStringLiteral("GET"), path,
                           tt::FakeResponse::json(404, Json{{"message", "Gone."}}));
    // Queued behind the 404, so the first download below gets the 404 and the second the 502. The
    // order of the two calls matters.
    f.service.http().queue(QStringLiteral("GET"), path, tt::FakeResponse::text(502, ""));
    auto download = [&] {
        return tt::runTask(f.api()->downloadEvaluationReportBytes(
            QStringLiteral("ev-1x"), QStringLiteral("evaluation-report")));
    };
    const auto gone = failureOf<EvaluationReportDownloadException>(download);
    EXPECT_EQ(gone.message(), QStringLiteral("Gone."));
    EXPECT_EQ(gone.statusCode(), 404);
    // The empty body offers neither an error nor a message, which leaves the status number as the
    // only thing to report.
    EXPECT_EQ(failureOf<EvaluationReportDownloadException>(download).message(),
              QStringLiteral("Report download failed with status 502."));
}

TEST(EvaluationRemoteApi, ReportFileNames) {
    // Parameter names ignore case, and quoted values are trimmed. When both forms are present the
    // encoded filename* wins, even though it comes second: %C3%AB is the UTF-8 for ë. No usable
    // name gives nullopt, which is distinct from an empty string.
    const struct {
        const char* header;
        std::optional<QString> name;
    } cases[] = {
        {"attachment; filename*=UTF-8''Report%20A.pdf", QStringLiteral("Report A.pdf")},
        {"attachment; FILENAME=\" a.pdf \"", QStringLiteral("a.pdf")},
        {"attachment; filename=plain.pdf; size=3", QStringLiteral("plain.pdf")},
        {"attachment; filename=\"q.pdf\"; filename*=UTF-8''%C3%AB.pdf", QStringLiteral("ë.pdf")},
        {"attachment", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvaluationRemoteApi::_fileNameFromDisposition(QString::fromUtf8(c.header)),
                  c.name)
            << c.header;
    // Characters that do not belong in a file name are dropped, not replaced: "ab 12/x" loses its
    // space and slash and becomes ab12x.
    EXPECT_EQ(EvaluationRemoteApi::_fallbackReportFileName(QStringLiteral("ab 12/x"),
                                                           QStringLiteral("pdf"),
                                                           QStringLiteral("evaluation-report")),
              QStringLiteral("EvaluationReport-ab12x.pdf"));
    // Underscores and hyphens survive, and the format "excel" turns into the extension xlsx.
    EXPECT_EQ(EvaluationRemoteApi::_fallbackReportFileName(QStringLiteral("s_1-a"),
                                                           QStringLiteral("excel"),
                                                           QStringLiteral("reading-report")),
              QStringLiteral("ReadingReport-s_1-a.xlsx"));
    EXPECT_EQ(EvaluationRemoteApi::_fallbackReportFileName(QStringLiteral("z"),
                                                           QStringLiteral("pdf"),
                                                           QStringLiteral("reading-skills-test")),
              QStringLiteral("ReadingSkillsTest-z.pdf"));
}

TEST(EvaluationRemoteApi, SavedReportsAreRealFilesInTheFirstFolderThatTakesThem) {
    PublishingFixture f;
    const std::string slug = f.service.server().seed("learner-7", "s-1").slug;
    const QString qslug = QString::fromStdString(slug);
    // Runs the complete download, including the write to disk, and returns the path of the saved
    // file.
    auto save = [&](const char* type, const char* format) {
        return tt::runTask(f.api()->downloadEvaluationReport(qslug, QString::fromUtf8(type),
                                                             QString::fromUtf8(format)))
            .path;
    };

    const QString pdf = save("evaluation-report", "pdf");
    EXPECT_EQ(QFileInfo(pdf).absolutePath(), f.downloads());
    // This lower-case name comes from the server's answer. The fallback would begin with
    // "EvaluationReport-", so the spelling shows which source was used.
    EXPECT_EQ(QFileInfo(pdf).fileName(), QStringLiteral("evaluation-report-") + qslug + ".pdf");
    // An outside program has to parse the saved file, which proves more than its existence. The
    // machine running the tests needs pdfinfo, and unzip for the spreadsheet below.
    EXPECT_TRUE(runTool(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("Pages:")));

    const QString xlsx = save("reading-report", "excel");
    EXPECT_TRUE(runTool(QStringLiteral("unzip"), {QStringLiteral("-l"), xlsx})
                    .contains(QStringLiteral("xl/worksheets/sheet1.xml")));

    struct Named {
        std::optional<QString> disposition;
        QString expected;
    };
    // A name from the server is reduced to its last path part, so ../x.pdf is saved as x.pdf.
    // Names that leave only dots, contain a line break (%0A) or run to 304 characters give way to
    // the fallback, as does a missing header.
    const Named names[] = {
        {QStringLiteral("attachment; filename=\"../x.pdf\""), QStringLiteral("x.pdf")},
        {QStringLiteral("attachment; filename=\"..\\\\..\""),
         QStringLiteral("EvaluationReport-") + qslug + ".pdf"},
        {QStringLiteral("attachment; filename*=UTF-8''a%0Ab.pdf"),
         QStringLiteral("EvaluationReport-") + qslug + ".pdf"},
        {QStringLiteral("attachment; filename=\"") + QString(300, u'n') + ".pdf\"",
         QStringLiteral("EvaluationReport-") + qslug + ".pdf"},
        {std::nullopt, QStringLiteral("EvaluationReport-") + qslug + ".pdf"},
    };
    for (const Named& n : names) {
        SCOPED_TRACE(n.expected.toStdString());
        f.service.server().nameNextReport(n.disposition);
        const QString path = save("evaluation-report", "pdf");
        // Four of the five rows expect the same fallback name, so saving again must reuse that
        // path without adding a number. Comparing the full path also shows that no name leads out
        // of the downloads folder.
        EXPECT_EQ(path, QDir(f.downloads()).filePath(n.expected));
        EXPECT_TRUE(QFile::exists(path));
    }

    // The service's own odd answers: a login page, a JSON note, a file cut short.
    const struct {
        evaluations::ReportAnswer answer;
        const char* message;
    } odd[] = {
        {evaluations::ReportAnswer::html, "Corvanta returned the login page instead of a report "
                                          "file. Open this report in the browser, or use a real "
                                          "Corvanta web session."},
        {evaluations::ReportAnswer::json, "The report is still being prepared."},
        {evaluations::ReportAnswer::cut, "The downloaded file is not a valid PDF. Corvanta did "
                                         "not return a real report file."},
    };
    // These answers pass through the saving call, so the content checks apply there too and not
    // just when fetching bytes.
    for (const auto& o : odd) {
        f.service.server().answerNextReport(o.answer);
        EXPECT_EQ(failureOf<EvaluationReportDownloadException>([&] {
                      save("evaluation-report", "pdf");
                  }).message(),
                  QString::fromUtf8(o.message));
    }

    // A downloads folder that cannot be written: the documents folder takes the file.
    QDir(f.downloads()).removeRecursively();
    // A plain file now occupies the folder's path, so the folder can be neither written to nor
    // created again. The folder had to be removed first to free its name.
    QFile blocker(f.downloads());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString moved = save("evaluation-report", "pdf");
    // The caller learns of the switch only through the returned path; no exception is raised while
    // one folder still works.
    EXPECT_EQ(QFileInfo(moved).absolutePath(), f.documents());
    EXPECT_TRUE(runTool(QStringLiteral("pdfinfo"), {moved}).contains(QStringLiteral("Pages:")));

    // Neither folder: the last failure is named.
    QDir(f.documents()).removeRecursively();
    // The first blocker is still in place, so from here both candidate folders fail.
    QFile second(f.documents());
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    second.close();
    const auto e =
        failureOf<EvaluationReportDownloadException>([&] { save("evaluation-report", "pdf"); });
    // Only the prefix is compared, since the rest describes the particular file failure.
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Unable to save report file: ")));
}

TEST(EvaluationRemoteApi, AnIdFromAnAnswerStaysOnePathSegment) {
    PublishingFixture f;
    // Answers whatever has no queued reply, so each odd slug gets a 404 and its request is still
    // recorded for inspection.
    f.service.http().fallback([](const tt::RecordedRequest&) {
        return tt::FakeResponse::json(404, Json{{"error", "Not here."}});
    });
    // Unencoded, these would climb a folder, start a query and add a path segment.
    for (const char* slug : {"../x", "a?b", "a/b"}) {
        f.service.http().clearRequests();
        EXPECT_THROW(tt::runTask(f.api()->downloadEvaluationReportBytes(
                         QString::fromUtf8(slug), QStringLiteral("evaluation-report"))),
                     EvaluationReportDownloadException);
        ASSERT_EQ(f.service.http().requests().size(), 1) << slug;
        const tt::RecordedRequest& sent = f.service.http().requests().first();
        // The raw target is compared because a decoded path would hide the difference. The query
        // is cut off at the first literal question mark, and "a?b" has to appear before it as
        // a%3Fb.
        EXPECT_EQ(sent.rawTarget.section(u'?', 0, 0),
                  QStringLiteral("/v1/app/evaluations/") +
                      QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(slug))) +
                      QStringLiteral("/report"))
            << slug;
    }
    f.service.http().clearRequests();
    // The session id goes into the resolver's path and needs the same encoding: the slashes become
    // %2F, and the dots stay harmless inside one segment.
    const EvaluationSession odd =
        EvaluationSession::initial(QStringLiteral("s/../1"), QStringLiteral("l"), 3);
    EXPECT_THROW(tt::runTask(f.api()->resolveEvaluationReportLink(odd)),
                 EvaluationReportDownloadException);
    ASSERT_EQ(f.service.http().requests().size(), 1);
    EXPECT_EQ(f.service.http().requests().first().rawTarget,
              QStringLiteral("/api/evaluations/session/s%2F..%2F1/report-link"));
}

TEST(EvaluationRemoteApi, TheResolverSendsTheFirstStoredBearerAndReadsTheSlug) {
    PublishingFixture f;
    f.service.server().seed("learner-7", "session-a");
    // The id is padded while the seeded one is not, so a match shows that it is trimmed before it
    // goes into the path.
    const EvaluationSession known =
        EvaluationSession::initial(QStringLiteral(" session-a "), QStringLiteral("l"), 3);

    f.storage->values.insert(token_keys::identityInstitutionToken, QStringLiteral("institution"));
    // Stored with spaces and after the institution token. It is still the one sent, trimmed, so
    // the choice follows a fixed preference and not the order of storing.
    f.storage->values.insert(token_keys::corvantaToken, QStringLiteral("  legacy  "));
    const EvaluationReportLinkResult link =
        tt::runTask(f.api()->resolveEvaluationReportLink(known));
    EXPECT_EQ(link.corvantaStudentSlug, QStringLiteral("learner-7"));
    EXPECT_FALSE(link.remoteEvaluationSlug.isEmpty());
    EXPECT_EQ(tt::FakeEvaluationService::bearerOf(f.service.http().requests().last()),
              QStringLiteral("legacy"));

    // With both of these tokens gone, the resolver falls back to the institution token and does
    // not give up.
    f.storage->values.remove(token_keys::corvantaToken);
    f.storage->values.remove(token_keys::nodeToken);
    tt::runTask(f.api()->resolveEvaluationReportLink(known));
    EXPECT_EQ(tt::FakeEvaluationService::bearerOf(f.service.http().requests().last()),
              QStringLiteral("institution"));

    const auto unknown = failureOf<EvaluationReportDownloadException>([&] {
        tt::runTask(f.api()->resolveEvaluationReportLink(
            EvaluationSession::initial(QStringLiteral("other"), QStringLiteral("l"), 3)));
    });
    // The server's own explanation for an unknown session reaches the caller along with its 404.
    EXPECT_EQ(unknown.message(), QStringLiteral("No evaluation was sent for this session."));
    EXPECT_EQ(unknown.statusCode(), 404);

    // A 200 whose slug is only spaces counts as having no slug, so the caller is not handed a link
    // that leads nowhere.
    f.service.http().queue(QStringLiteral("GET"),
                           QStringLiteral("/api/evaluations/session/session-a/report-link"),
                           tt::FakeResponse::json(200, Json{{"remoteEvaluationSlug", "  "}}));
    EXPECT_EQ(
        failureOf<EvaluationReportDownloadException>([&] {
            tt::runTask(f.api()->resolveEvaluationReportLink(known));
        }).message(),
        QStringLiteral("The evaluation report resolver returned no Corvanta evaluation slug."));

    // With no token at all, the failure is a sync exception, unlike the other resolver failures in
    // this test, which are download exceptions.
    f.storage->values.clear();
    EXPECT_EQ(failureOf<EvaluationSyncException>([&] {
                  tt::runTask(f.api()->resolveEvaluationReportLink(known));
              }).message(),
              QStringLiteral("Missing auth token."));
}

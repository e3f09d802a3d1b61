/*
 * Turns whatever a report action threw into one ReportActionFailure with a stable code and a
 * readable text, and counts the entries of a finished batch. reportFailure rethrows the exception
 * to sort it by type and hands those with an HTTP answer to failureOfHttp, which looks for a known
 * server code in the body before it goes by the status. The batch runner in the header passes the
 * result through statusOf to get the entry's status, and ReportBatchResult counts by that status
 * and by the code.
 */
#include "app/features/report_cards/report_batch.h"

#include "app/api/api_errors.h"
#include "app/core/http/http_types.h"
#include "app/core/json.h"
#include "app/features/corvanta_student/corvanta_student_api.h"
#include "app/features/evaluation/models/evaluation_types.h"

#include <QStringDecoder>

namespace tessaly::report_cards {

namespace {

const QString kFailureUnconfirmedText = QStringLiteral(
    "Connection failed. The result is unconfirmed; refresh saved reports before retrying.");
const QString kFailureDownloadPrefix = QStringLiteral("Report download failed: ");

struct FailureServerCode {
    QString code;
    QString text;
};

// A code listed here wins over the HTTP status it arrives with, so adding one changes the answer
// for all statuses.
const QList<FailureServerCode>& failureServerCodes() {
    static const QList<FailureServerCode> codes{
        {report_codes::kNoLinkedParent,
         QStringLiteral("No linked parent. Link this learner to the parent account, then share "
                        "again. The report is still saved.")},
        {QStringLiteral("REPORT_CHANGED"),
         QStringLiteral("The report changed. Refresh and review the latest PDF.")},
        {report_codes::kReportNotReady,
         QStringLiteral("Open View & Edit and Submit this report to mark it Ready.")},
        {QStringLiteral("REPORT_FILE_REQUIRED"),
         QStringLiteral("No current PDF. Generate and save this report first.")},
        {QStringLiteral("CORVANTA_NOT_READY"),
         QStringLiteral(
             "This evaluation could not be confirmed in Corvanta. Refresh evaluations.")},
        {QStringLiteral("EVALUATION_NOT_FOUND"),
         QStringLiteral("The source evaluation is no longer available for this student.")},
        {QStringLiteral("CORVANTA_SIGN_IN_REQUIRED"),
         QStringLiteral("The Centre Corvanta login must be renewed.")},
    };
    return codes;
}

// Strict: bytes that are not UTF-8 give no body at all.
std::optional<Json> failureJsonOfBytes(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // next chunk.
    QStringDecoder decode(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // The decoder hands back a lazy object and the conversion to QString does the work, so
    // hasError means something only after this line.
    const QString text = decode(bytes);
    if (decode.hasError())
        return std::nullopt;
    return json::parse(text.toUtf8());
}

// An object is taken as it is, bytes and text are decoded and parsed, and other kinds, such as
// arrays or numbers, give no body.
std::optional<Json> failureJsonOf(const Json& body) {
    if (body.is_object())
        return body;
    if (body.is_binary()) {
        const auto& bin = body.get_binary();
        return failureJsonOfBytes(
            QByteArray(reinterpret_cast<const char*>(bin.data()), qsizetype(bin.size())));
    }
    if (body.is_string())
        return failureJsonOfBytes(QByteArray::fromStdString(body.get<std::string>()));
    return std::nullopt;
}

// The body's code is tried first, then a missing status, then the status itself. A 404 whose body
// says NO_LINKED_PARENT gives that code and not NOT_FOUND, while an unlisted code is ignored and
// the status decides.
ReportActionFailure failureOfHttp(std::optional<int> status, const std::optional<Json>& body,
                                  const QString& p) {
    if (body) {
        if (const auto parsed = failureJsonOf(*body); parsed && parsed->is_object()) {
            const Json& code = json::member(*parsed, "code");
            if (const auto text = code.is_null() ? std::nullopt : json::asString(code)) {
                for (const FailureServerCode& known : failureServerCodes()) {
                    // Only REPORT_NOT_READY sets the skipped flag, which makes a batch count the
                    // report as skipped and not as failed.
                    if (known.code == *text)
                        return ReportActionFailure(known.code, p + known.text,
                                                   known.code == report_codes::kReportNotReady);
                }
            }
        }
    }
    // Without a positive status it is unknown whether the server acted, hence a text that asks for
    // a refresh before a retry.
    if (!status || *status <= 0)
        return ReportActionFailure(report_codes::kNetworkUnconfirmed, p + kFailureUnconfirmedText);
    switch (*status) {
    // This is the one status whose text goes out without the stage prefix.
    case 401:
        return ReportActionFailure(
            QStringLiteral("SESSION_EXPIRED"),
            QStringLiteral("Sign in again. This request was not authorized."));
    case 403:
        return ReportActionFailure(QStringLiteral("ACCESS_DENIED"),
                                   p + QStringLiteral("Access denied for this Centre/student."));
    case 404:
        return ReportActionFailure(
            QStringLiteral("NOT_FOUND"),
            p + QStringLiteral(
                    "Student, evaluation or report not found. Refresh before retrying."));
    case 422:
        return ReportActionFailure(
            QStringLiteral("INVALID_REPORT"),
            p + QStringLiteral(
                    "The report data was rejected. Open the report and check its fields."));
    default:
        break;
    }
    const QString n = QString::number(*status);
    return ReportActionFailure(QStringLiteral("REPORT_HTTP_") + n,
                               p + QStringLiteral("Server returned HTTP ") + n +
                                   QStringLiteral(". Refresh saved reports before retrying."));
}

// Raw bytes are preferred to the parsed data and wrapped as binary Json, which sends them through
// the strict decoding in failureJsonOf.
std::optional<Json> failureResponseBody(const http::HttpError& error) {
    const auto& response = error.response();
    if (!response)
        return std::nullopt;
    if (!response->raw.isEmpty()) {
        const auto& raw = response->raw;
        return Json::binary(std::vector<std::uint8_t>(raw.begin(), raw.end()));
    }
    return response->data.is_null() ? std::nullopt : std::optional<Json>(response->data);
}

} // namespace

// Handlers are tried from top to bottom, so the TessalyException one has to stay below those for
// types derived from it, such as ReportActionFailure, or their codes would be lost.
ReportActionFailure reportFailure(const std::exception_ptr& error,
                                  const std::optional<QString>& stage) {
    const QString p = stage ? *stage + QStringLiteral(": ") : QString();
    // Rethrowing a null exception_ptr is undefined behaviour, so that case is answered before the
    // try.
    if (!error)
        return ReportActionFailure(
            report_codes::kActionFailed,
            p + QStringLiteral(
                    "The action could not be confirmed. Refresh saved reports before retrying."));
    try {
        std::rethrow_exception(error);
    } catch (const ReportActionFailure& f) {
        // No prefix is added, so a failure that passes through here twice does not gain a second
        // one.
        return f;
    } catch (const evaluation::StudentApiFailure& f) {
        return ReportActionFailure(f.code().value_or(QStringLiteral("EVALUATION_UNAVAILABLE")),
                                   p + f.userText());
    } catch (const api::ApiException& e) {
        // A request the client refused before sending (no bearer) has a status of its own.
        return failureOfHttp(e.statusCode(), e.body(), p);
    } catch (const http::HttpError& e) {
        // If the inner error is an ApiException, its status and body are used and the outer error
        // fills in whichever is missing. Any other inner type ends in the empty catch, and the
        // outer response decides.
        if (const auto typed = e.error()) {
            // The client's chosen error carries the same answer; read that one.
            try {
                std::rethrow_exception(typed);
            } catch (const api::ApiException& inner) {
                return failureOfHttp(inner.statusCode() ? inner.statusCode() : e.statusCode(),
                                     inner.body() ? inner.body() : failureResponseBody(e), p);
            } catch (...) {
            }
        }
        return failureOfHttp(e.response() ? std::optional<int>(e.response()->statusCode)
                                          : std::nullopt,
                             failureResponseBody(e), p);
    } catch (const api::GatewayHttpException& e) {
        return failureOfHttp(e.statusCode(), json::str(e.body()), p);
    } catch (const evaluation::EvaluationReportDownloadException& e) {
        // The client's own transport text names the address; people get the fixed one.
        if (e.statusCode())
            return failureOfHttp(e.statusCode(), std::nullopt, p);
        // A download error without a status counts as unconfirmed only if its message starts with
        // this prefix, so the constant must keep matching the text that the download code throws.
        if (e.message().startsWith(kFailureDownloadPrefix))
            return failureOfHttp(std::nullopt, std::nullopt, p);
        return ReportActionFailure(report_codes::kActionFailed, p + e.userText());
    } catch (const TessalyException& e) {
        // The services' own texts; a failure whose text is log detail gets the fixed one.
        if (!e.userText().isEmpty())
            return ReportActionFailure(report_codes::kActionFailed, p + e.userText());
    } catch (...) {
    }
    // Unknown exceptions end here, and so does a TessalyException with an empty userText, whose
    // handler does not return.
    return ReportActionFailure(
        report_codes::kActionFailed,
        p + QStringLiteral(
                "The action could not be confirmed. Refresh saved reports before retrying."));
}

namespace batch_detail {
// Cancelled is asked first, so a failure with both flags set counts as cancelled.
ReportBatchStatus statusOf(const ReportActionFailure& failure) {
    if (failure.cancelled())
        return ReportBatchStatus::cancelled;
    if (failure.skipped())
        return ReportBatchStatus::skipped;
    return ReportBatchStatus::failed;
}
} // namespace batch_detail

QString ReportBatchIdentity::description() const {
    QStringList parts;
    for (const QString& part : {studentName, evaluationName, detail}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(" · "));
}

int ReportBatchResult::succeeded() const {
    return int(std::count_if(entries.begin(), entries.end(), [](const ReportBatchEntry& e) {
        return e.status == ReportBatchStatus::succeeded;
    }));
}

// Goes by code alone, so a skipped entry with this code is counted here and in skipped() as well.
int ReportBatchResult::missingParent() const {
    return int(std::count_if(entries.begin(), entries.end(), [](const ReportBatchEntry& e) {
        return e.code == report_codes::kNoLinkedParent;
    }));
}

int ReportBatchResult::failed() const {
    return int(std::count_if(entries.begin(), entries.end(), [](const ReportBatchEntry& e) {
        // Leaves out what missingParent counts, so a failed entry does not appear twice in the
        // message. An entry without a code passes, since an empty optional differs from any text.
        return e.status == ReportBatchStatus::failed && e.code != report_codes::kNoLinkedParent;
    }));
}

int ReportBatchResult::skipped() const {
    return int(std::count_if(entries.begin(), entries.end(), [](const ReportBatchEntry& e) {
        return e.status == ReportBatchStatus::skipped;
    }));
}

int ReportBatchResult::cancelled() const {
    return int(std::count_if(entries.begin(), entries.end(), [](const ReportBatchEntry& e) {
        return e.status == ReportBatchStatus::cancelled;
    }));
}

QString ReportBatchResult::message() const {
    QString text = QString::number(succeeded()) + QStringLiteral(" completed · ") +
                   QString::number(missingParent()) + QStringLiteral(" no linked parent · ") +
                   QString::number(failed()) + QStringLiteral(" failed · ") +
                   QString::number(skipped()) + QStringLiteral(" skipped");
    if (const int c = cancelled(); c > 0)
        text += QStringLiteral(" · ") + QString::number(c) + QStringLiteral(" cancelled");
    return text;
}

// A present source gives the evaluation name even when that name is empty; sourceName serves only
// when there is no source. Term 2 adds " · Term 2" to the type label, and a missing term or year
// adds no separator.
ReportBatchIdentity ReportBatchJob::identity(const QString& action) const {
    ReportBatchIdentity id;
    id.studentName = student.name();
    id.detail = label(type);
    if (report && report->term && !report->term->isEmpty())
        id.detail += QStringLiteral(" · Term ") + *report->term;
    if (report && report->year)
        id.detail += QStringLiteral(" · ") + QString::number(*report->year);
    id.evaluationName = source ? source->evaluationName : sourceName;
    id.action = action;
    return id;
}

} // namespace tessaly::report_cards

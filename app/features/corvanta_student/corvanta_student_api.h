#pragma once

#include "app/api/backend_config.h"
#include "app/api/session_links.h"
#include "app/core/errors.h"
#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class TokenStore;
}
namespace tessaly::http {
class HttpTransport;
}
namespace tessaly::api {
class TessalyAuthenticatedClient;
}

namespace tessaly::evaluation {

// The one failure of the learner-evaluations client; message is fit for the user, the screens
// show evaluationActionMessage of the status and code instead.
class StudentApiFailure : public TessalyException {
public:
    using FieldErrors = QMap<QString, QStringList>;

    explicit StudentApiFailure(QString message, std::optional<int> statusCode = std::nullopt,
                               std::optional<QString> code = std::nullopt,
                               FieldErrors fieldErrors = {})
        : TessalyException(std::move(message)), statusCode_(statusCode), code_(std::move(code)),
          fieldErrors_(std::move(fieldErrors)) {}

    std::optional<int> statusCode() const { return statusCode_; }
    const std::optional<QString>& code() const { return code_; }
    const FieldErrors& fieldErrors() const { return fieldErrors_; }

private:
    std::optional<int> statusCode_;
    std::optional<QString> code_;
    FieldErrors fieldErrors_;
};

// An answer whose shape is not the documented one (a field of the wrong type, an item that is no
// object): not a StudentApiFailure, so callers show their general text.
class StudentApiFormatError : public TessalyException {
public:
    explicit StudentApiFormatError(QString detail)
        : TessalyException(std::move(detail), NotForUsers{}) {}
};

// One evaluation of a learner as the gateway keeps it.
struct StudentEvaluation {
    QString evaluationSlug;
    QString name;
    Json fields = Json::object();
    // The reading fields that hold the back-end's default 0 rather than a measured score.
    QStringList unassessedFields;
    std::optional<int> grade;
    std::optional<QString> createdAt; // as the back-end wrote it, never parsed

    // Throws StudentApiFormatError ("Invalid evaluation" for a missing slug, name or fields).
    static StudentEvaluation fromJson(const Json& json);
    // The value under a field key as one line of text; none when absent or null.
    std::optional<QString> fieldText(const QString& key) const;
};

// The answer of list: a learner's evaluations and the school grade the back-end knows.
struct EvaluationIndex {
    QList<StudentEvaluation> items;
    std::optional<int> grade; // 0 is preschool / Grade R; none: unknown
    QString storedGradeLabel; // as sent, "" when absent
    std::optional<QString> slug;

    QString gradeLabel() const;
};

// What the back-end would replace: the current item and the fingerprint of its state.
struct EvaluationReplacementPreview {
    StudentEvaluation item;
    QString replacementFingerprint; // 64 lower-case hexadecimal digits
};

// The thirteen score and observation fields of a remote evaluation, in display order.
struct CorvantaField {
    QString key;
    QString label; // the same in both languages
    QString group;
    enum class Kind { requiredScore, optionalScore, observation } kind;
};
const QList<CorvantaField>& corvantaFields();
// The group headings in display order.
const QStringList& corvantaFieldGroups();

// The highest score a field allows at a school grade; none for the reading speeds.
std::optional<int> assessmentMaximum(const QString& field, int grade);

// A learner's evaluations on the gateway, for the centre administration service: list, read,
// create the first, update, delete and preview a replacement. Every call is judged against the
// session scope it started under and keeps no state.
class CorvantaStudentApi {
public:
    struct Options {
        api::BackendConfig config; // the gateway's origin
        api::SessionLinks links;   // the gate sees every answer; the scope guards every call
        std::shared_ptr<TokenStore> tokens;
        std::shared_ptr<http::HttpTransport> transport; // none: a plain one of its own
        // The install's device id; an empty one sends no x-device-id.
        std::function<QCoro::Task<QString>()> deviceId;
        std::chrono::milliseconds timeout = std::chrono::seconds(25);
    };

    static inline const QString kSignInAgain = QStringLiteral("Sign in again to continue.");
    static inline const QString kSessionMissing =
        QStringLiteral("Your app session is missing. Please sign in again.");
    static inline const QString kAccountChanged = QStringLiteral("The active account changed.");
    static inline const QString kReadUnreachable = QStringLiteral(
        "Evaluations could not be reached. Your saved Tessaly history is still available.");
    static inline const QString kSaveUnconfirmed = QStringLiteral(
        "The save could not be confirmed. Refresh the evaluation list before creating another.");
    static inline const QString kUnconfirmedCode = QStringLiteral("EVALUATION_CREATE_UNCONFIRMED");
    static inline const QString kUnreadable =
        QStringLiteral("The evaluation response could not be read.");
    static inline const QString kRequestFailed = QStringLiteral("The evaluation request failed.");
    static inline const QString kPreviewRefused =
        QStringLiteral("Updating an existing evaluation is not available from this server yet. "
                       "Your saved assessment is retained.");

    explicit CorvantaStudentApi(Options options);

    QCoro::Task<EvaluationIndex> list(QString studentId);
    QCoro::Task<StudentEvaluation> show(QString studentId, QString evaluationSlug);
    QCoro::Task<StudentEvaluation> create(QString studentId, QString requestId, Json fields);
    QCoro::Task<StudentEvaluation> update(QString studentId, QString evaluationSlug, Json fields);
    QCoro::Task<void> remove(QString studentId, QString evaluationSlug);
    QCoro::Task<EvaluationReplacementPreview> previewReplacement(QString studentId,
                                                                 QString evaluationSlug);

    struct Call {
        std::optional<QString> evaluation;
        QString method = QStringLiteral("GET");
        std::optional<Json> body;
    };
    // The decoded JSON object of a successful answer; every failure is a StudentApiFailure.
    QCoro::Task<Json> request(QString studentId, Call call);

private:
    // The calls whose answer is one evaluation under "item".
    QCoro::Task<StudentEvaluation> itemRequest(QString studentId, Call call);

    Options options_;
    std::shared_ptr<api::TessalyAuthenticatedClient> http_;
};

} // namespace tessaly::evaluation

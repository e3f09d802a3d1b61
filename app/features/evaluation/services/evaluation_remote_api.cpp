/*
 * Talks to the gateway about evaluations: it publishes a session, downloads its report files and
 * resolves the link to its report. A publish turns the session into score fields and an
 * information block, checks them locally, sends them and accepts only an answer that confirms a
 * full sync. A download checks its arguments before it reads a token, then inspects the received
 * bytes, because a success status can still come with a login page or an error text. Answers are
 * decoded leniently, so a malformed body ends in a default message and not in a parse failure.
 */
#include "app/features/evaluation/services/evaluation_remote_api.h"

#include "app/api/path_segment.h"
#include "app/api/session_reporting.h"
#include "app/auth/gateway_bearer.h"
#include "app/auth/token_store.h"
#include "app/core/async.h"
#include "app/core/http/http_transport.h"
#include "app/core/json_numbers.h"
#include "app/core/user_errors.h"
#include "app/features/evaluation/engine/evaluation_texts.h"
#include "app/features/evaluation/models/reading_report_info.h"
#include "app/features/evaluation/services/evaluation_scope.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>

namespace tessaly::evaluation {

namespace {

const QString kAccountChanged =
    QStringLiteral("The active account changed. Reopen this assessment.");

// Kept in lower case, because the requested type is trimmed and lower-cased before it is looked up
// here.
const QStringList& reportTypes() {
    static const QStringList types{QStringLiteral("evaluation-report"),
                                   QStringLiteral("reading-report"),
                                   QStringLiteral("reading-skills-test")};
    return types;
}

// The keys a publish sends, in the order the back-end documents them.
const QStringList& sentFieldKeys() {
    static const QStringList keys{"name",
                                  "language",
                                  "one_minute_reading",
                                  "speed_reading",
                                  "comprehension",
                                  "form_perception",
                                  "sequence",
                                  "auditory",
                                  "spacial_relations",
                                  "eye_hand_ear",
                                  "cross_dominance",
                                  "wilkins_test",
                                  "eye_muscle_movement",
                                  "spelling_grade",
                                  "spelling_term"};
    return keys;
}

// The free observations whose text is checked before a publish. Each is also in sentFieldKeys; a
// key listed only here would be checked but never sent.
const QStringList& observationKeys() {
    static const QStringList keys{"eye_hand_ear",        "cross_dominance", "wilkins_test",
                                  "eye_muscle_movement", "spelling_grade",  "spelling_term"};
    return keys;
}

// An absent score stays absent, so that put leaves it out instead of sending a made-up 0.
std::optional<qint64> rounded(std::optional<double> value) {
    if (!value)
        return std::nullopt;
    return json::roundedWhole<qint64>(*value);
}

// Accepts a single letter only: " r " becomes "R", while "Right" or an empty text gives none.
std::optional<QString> normalizeDominance(const std::optional<QString>& value) {
    const QString v = value.value_or(QString()).trimmed().toUpper();
    if (v == u"R" || v == u"L")
        return v;
    return std::nullopt;
}

// Keeps three states apart: an unanswered question gives none and is left out, while false is sent
// as "No".
std::optional<QString> yesNo(std::optional<bool> value) {
    if (!value)
        return std::nullopt;
    return *value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Entries whose value is absent or blank text are left out.
void put(Json& map, const char* key, const std::optional<Json>& value) {
    if (!value)
        return;
    // Only text is tested for blankness, so a score of 0 is kept.
    if (value->is_string() && json::toQString(*value).trimmed().isEmpty())
        return;
    map[key] = *value;
}

std::optional<Json> textValue(const std::optional<QString>& value) {
    if (!value)
        return std::nullopt;
    return Json(json::toStd(*value));
}

template <class N> std::optional<Json> numberValue(const std::optional<N>& value) {
    if (!value)
        return std::nullopt;
    return Json(*value);
}

template <class N> std::optional<QString> numberText(const std::optional<N>& value) {
    if (!value)
        return std::nullopt;
    return QString::number(*value);
}

// Reduces the app's language to the two words the publish uses: a name beginning with "af" gives
// "afrikaans", every other one "english".
QString corvantaLanguage(AppLanguage language) {
    return nameOf(language).trimmed().toLower().startsWith(QLatin1String("af"))
               ? QStringLiteral("afrikaans")
               : QStringLiteral("english");
}

// An empty body, invalid JSON or a value that is no object, such as an array, gives an empty
// object. Callers can therefore look up keys at once and fall back to their default texts.
Json decodeJsonMap(const QByteArray& body) {
    if (body.trimmed().isEmpty())
        return Json::object();
    const std::optional<Json> value = json::parse(body);
    return value && value->is_object() ? *value : Json::object();
}

// Stricter than anyText: a number or flag under the key counts as missing, and so does blank text.
// The result is trimmed.
std::optional<QString> nonBlankText(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    const QString text = json::toQString(*it).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Any JSON value as text: a text as it is, a number or flag in its JSON form; none for null.
std::optional<QString> anyText(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return json::toQString(*it);
    return QString::fromUtf8(json::dump(*it));
}

// The failure's own message, not its log detail: it goes into a message the report screen shows.
QString errorText(std::exception_ptr error) {
    // Rethrown only so that the catch clauses can sort it by type. TessalyException stands first
    // so that its message() is used even when it could also be caught as a std::exception.
    try {
        std::rethrow_exception(error);
    } catch (const TessalyException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Sends one request under a time limit. The client is held by value, so it stays alive while the
// coroutine is suspended, even if its owner goes away.
QCoro::Task<http::HttpResponse> exchange(std::shared_ptr<api::TessalyAuthenticatedClient> client,
                                         http::HttpRequest request, std::chrono::milliseconds limit,
                                         QString label) {
    // The same limit goes into the request's three timeouts and around the whole send. With 30
    // seconds each, the three could add up to more than 30; the outer limit caps the total.
    request.timeouts = {limit, limit, limit};
    QCoro::Task<http::HttpResponse> sent = client->send(std::move(request));
    co_return co_await async::withTimeout(std::move(sent), limit, label);
}

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> head) {
    if (bytes.size() < qsizetype(head.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : head) {
        // The cast matters for bytes of 0x80 and above: where char is signed they would be
        // negative and never equal the expected value.
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    }
    return true;
}

// Throws unless the body looks like the requested file. The order matters: a login page and a JSON
// error are recognised first, so the user gets their specific message and not the general one
// about an invalid PDF or Excel file.
void validateDownloadedReport(const http::HttpResponse& response, const QString& reportType,
                              const QString& format) {
    const QString type = response.headers.value(QStringLiteral("content-type"))
                             .value_or(QString())
                             .toLower()
                             .trimmed();
    // The first 256 bytes are enough to recognise HTML or JSON, and spare converting a whole
    // binary file to text.
    const QString head = QString::fromUtf8(response.raw.left(256)).trimmed().toLower();
    // Either sign is enough, the header or the body, so a login page sent under another content
    // type is still recognised.
    if (type.contains(QLatin1String("text/html")) ||
        head.startsWith(QLatin1String("<!doctype html")) || head.startsWith(QLatin1String("<html")))
        throw EvaluationReportDownloadException(
            QStringLiteral("Corvanta returned the login page instead of a report file. Open this "
                           "report in the browser, or use a real Corvanta web session."),
            std::nullopt);
    if (type.contains(QLatin1String("application/json")) || head.startsWith(u'{') ||
        head.startsWith(u'[')) {
        // Prefers the answer's "error", then its "message". A body that starts with "[" decodes to
        // an empty object and so gets the generic text.
        const Json body = decodeJsonMap(response.raw);
        QString message =
            nonBlankText(body, "error").value_or(nonBlankText(body, "message").value_or(QString()));
        if (message.isEmpty())
            message = QStringLiteral("Corvanta returned JSON instead of a report file for ") +
                      reportType + u'.';
        throw EvaluationReportDownloadException(message, std::nullopt);
    }
    const QByteArray& bytes = response.raw;
    if (format == u"pdf" && !startsWith(bytes, {0x25, 0x50, 0x44, 0x46}))
        throw EvaluationReportDownloadException(
            QStringLiteral("The downloaded file is not a valid PDF. Corvanta did not return a real "
                           "report file."),
            std::nullopt);
    if (format == u"excel") {
        // An xlsx workbook is a ZIP archive, so the ZIP signature is tested. The size check must
        // come before the third and fourth bytes are read, or a two-byte body would be indexed
        // past its end.
        const bool zip = startsWith(bytes, {0x50, 0x4B}) && bytes.size() >= 4 &&
                         QByteArray("\x03\x05\x07").contains(bytes[2]) &&
                         QByteArray("\x04\x06\x08").contains(bytes[3]);
        if (!zip)
            throw EvaluationReportDownloadException(
                QStringLiteral("The downloaded file is not a valid Excel document. Corvanta did "
                               "not return a real report file."),
                std::nullopt);
    }
}

// A name the folder can hold as one file of its own: not empty, no "." or "..", no control
// characters. Anything else falls back to the name made from the slug.
bool usableFileName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    // Slashes are not looked for here: the caller must already have cut the name after its last
    // separator.
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

// Writes the file and gives its path, or gives none and puts the reason in lastError, so the
// caller can try the next place. An existing file of the same name is overwritten.
std::optional<QString> writeReport(const QString& folder, const QString& name,
                                   const QByteArray& bytes, QString& lastError) {
    if (!QDir().mkpath(folder)) {
        lastError = QStringLiteral("Cannot create the folder ") + folder;
        return std::nullopt;
    }
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        lastError = file.errorString();
        return std::nullopt;
    }
    // The flush brings out errors that buffering would hide, such as a full disk. The error text
    // is read before close(), which resets it, and the partial file is removed so that no
    // truncated report is left behind.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        lastError = file.errorString();
        file.close();
        file.remove();
        return std::nullopt;
    }
    file.close();
    return path;
}

} // namespace

// Appends the field errors as JSON, as in details={"spelling_term":["..."]}. message() stays
// without them, so it can be shown to a user.
QString EvaluationSyncException::toString() const {
    if (!details_.fieldErrors)
        return message();
    return message() + QStringLiteral(" details=") +
           QString::fromUtf8(json::dump(*details_.fieldErrors));
}

// Refuses missing links or a missing token store at construction, not at the first request. The
// report folders are not required: without them only saving a report to disk fails.
EvaluationRemoteApi::EvaluationRemoteApi(Options options) : options_(std::move(options)) {
    options_.links.require(QStringLiteral("EvaluationRemoteApi"));
    if (!options_.tokens)
        throw api::MissingLinksError(QStringLiteral("EvaluationRemoteApi needs its token store."));
    // Built from options_ and not from the parameter, which has been moved from by now.
    http_ = std::make_shared<api::TessalyAuthenticatedClient>(options_.transport,
                                                              options_.links.gate, options_.config);
}

// Maps the session to named fields, leaving out what is unset or blank. The result may hold more
// than a publish sends, which filters it by sentFieldKeys.
Json EvaluationRemoteApi::assessmentPreviewFields(const EvaluationSession& s) {
    Json fields = Json::object();
    put(fields, "name", textValue(evaluationSubmissionName(s)));
    put(fields, "one_minute_reading", numberValue(s.oneMinuteReadingScore()));
    put(fields, "speed_reading", numberValue(rounded(s.gradedReadingSpeed())));
    put(fields, "form_perception", numberValue(s.formPerceptionTotal()));
    put(fields, "sequence", numberValue(s.sequenceTotal()));
    put(fields, "auditory", numberValue(s.auditoryTotal()));
    put(fields, "spacial_relations", numberValue(s.spacialRelationsTotal()));
    put(fields, "language", textValue(corvantaLanguage(s.language())));
    put(fields, "comprehension", numberValue(rounded(s.comprehensionScore())));
    const auto eye = normalizeDominance(s.dominantEye());
    const auto hand = normalizeDominance(s.dominantHand());
    const auto ear = normalizeDominance(s.dominantEar());
    // All three sides or nothing: right eye, left hand and right ear give "R/L/R", but with one of
    // them unset the field is left out, since a shorter text would not show which one is missing.
    if (eye && hand && ear)
        put(fields, "eye_hand_ear", textValue(*eye + u'/' + *hand + u'/' + *ear));
    put(fields, "cross_dominance", textValue(yesNo(s.crossDominance())));
    put(fields, "wilkins_test", textValue(yesNo(s.wilkinsTest())));
    put(fields, "eye_muscle_movement", textValue(s.eyeMovementNote().trimmed()));
    put(fields, "spelling_grade", textValue(s.spellingGrade().trimmed()));
    put(fields, "spelling_term", textValue(s.spellingTerm().trimmed()));
    // Must come after the puts: a field reported as unassessed is set to 0 whatever was entered
    // above. The publish explains these zeros in the feedback.
    for (const QString& key : basicSkillsUnassessedFields(s))
        fields[json::toStd(key)] = 0;
    return fields;
}

// Gathers the report's accompanying values as trimmed text, numbers included. Blank values leave
// no key, so a reader of the map must test for a key before using it.
Json EvaluationRemoteApi::_buildInformation(const EvaluationSession& s) {
    const report_cards::ReadingReportInfo info(s, std::nullopt, true);
    Json map = Json::object();
    auto add = [&map](const char* key, const std::optional<QString>& value) {
        if (value && !value->trimmed().isEmpty())
            map[key] = json::toStd(value->trimmed());
    };
    // The level used in the session wins over the one in the information form, which counts only
    // when the first is unset.
    const std::optional<int> testLevel =
        s.readingLevelUsed() ? s.readingLevelUsed() : s.infoTestLevel();
    add("test_level", numberText(testLevel));
    add("current_reading_speed", numberText(info.currentReadingSpeed()));
    add("progress_reading_speed", numberText(info.progressReadingSpeed()));
    add("current_comprehension", numberText(info.currentComprehension()));
    add("current_level", numberText(info.currentLevel()));
    add("no_classes", numberText(s.infoNoClasses()));
    add("feedback", s.infoFeedback());
    const QStringList& manual = report_cards::ReadingReportInfo::manualKeys();
    // The position decides ties. A manual extra replaces a value of the same key added above,
    // while the two progress values added below replace an extra whenever they are present. Extras
    // with a key outside manualKeys are dropped.
    for (const auto& [key, value] : s.infoExtras()) {
        if (manual.contains(key) && !value.trimmed().isEmpty())
            map[json::toStd(key)] = json::toStd(value.trimmed());
    }
    add("progress_comprehension", numberText(info.progressComprehension()));
    add("progress_level", numberText(info.progressLevel()));
    return map;
}

// Both publishing and downloading get their token here, so a missing or blank one ends either of
// them with an EvaluationReportDownloadException.
QCoro::Task<QString> EvaluationRemoteApi::_readNodeToken() {
    auto read = options_.tokens->readNodeToken();
    const QString token = (co_await std::move(read)).value_or(QString()).trimmed();
    // The status lets the send's failure text ask for a new sign-in, not for a connection.
    if (token.isEmpty())
        throw EvaluationReportDownloadException(
            QStringLiteral("Missing app session token. Sign in again before downloading reports."),
            401);
    co_return token;
}

// The plain publish, without a replacement, so it goes to the assessment-publish address.
QCoro::Task<EvaluationSyncResult> EvaluationRemoteApi::syncEvaluation(EvaluationSession session) {
    co_return co_await _publishAssessment(std::move(session));
}

// Publishes the session, or replaces an existing evaluation when a replacement is given. All local
// checks run before the request is built, so a refused session has sent nothing. It returns only
// for a confirmed full sync; every other answer throws.
QCoro::Task<EvaluationSyncResult>
EvaluationRemoteApi::_publishAssessment(EvaluationSession session,
                                        std::optional<EvaluationReplacement> replacement) {
    // Taken at the start and compared again after the token read and after the send. The user can
    // switch accounts while the coroutine is suspended, and without these checks one account's
    // session could go out with another account's token.
    const EvaluationScope scope(options_.links.scope);
    if (!scope.settled())
        throw EvaluationSyncException(kAccountChanged);
    const QString token = co_await _readNodeToken();
    if (!scope.current())
        throw EvaluationSyncException(kAccountChanged);

    const Json previewFields = assessmentPreviewFields(session);
    const QStringList unassessed = basicSkillsUnassessedFields(session);
    Json information = _buildInformation(session);

    const QString feedback =
        information.contains("feedback") ? json::toQString(information["feedback"]) : QString();
    // Feedback can already hold a not-tested note as a line of its own. It then goes through
    // basicSkillsFeedback even if no field is unassessed now. Only a line equal to the whole note
    // counts.
    bool noteLine = false;
    for (const QString& line : feedback.split(u'\n')) {
        if (line == basicSkillsNote(QStringLiteral("speed_reading")) ||
            line == basicSkillsNote(QStringLiteral("comprehension")))
            noteLine = true;
    }
    if (!unassessed.isEmpty() || noteLine) {
        const QString explained = basicSkillsFeedback(session, feedback);
        // The limit applies to the text with the explanation added, not to what was typed, so
        // feedback that fits by itself can still be refused. A length of 10,000 passes and 10,001
        // does not.
        if (explained.size() > 10000)
            throw EvaluationSyncException(QStringLiteral(
                "Your assessment is saved. Shorten the feedback to leave room for the Basic Skills "
                "not-tested explanation, then submit again."));
        information["feedback"] = json::toStd(explained);
    }

    // Collects the errors of all observations before throwing, so the user can correct them in one
    // go. Each key holds an array with one text.
    Json fieldErrors = Json::object();
    for (const QString& key : observationKeys()) {
        const auto it = previewFields.find(json::toStd(key));
        // An observation that was left out of the preview has nothing to check and cannot cause an
        // error.
        if (it == previewFields.end() || !it->is_string())
            continue;
        if (const auto error = evaluationObservationError(json::toQString(*it).trimmed()))
            fieldErrors[json::toStd(key)] = Json::array({json::toStd(*error)});
    }
    if (!fieldErrors.empty())
        throw EvaluationSyncException(
            QStringLiteral("Your assessment is saved. Check the observation fields before "
                           "submitting again."),
            {.fieldErrors = fieldErrors});

    // Only listed keys go out, so a field added to the preview stays local until sentFieldKeys
    // names it too.
    Json fields = Json::object();
    for (const auto& [key, value] : previewFields.items()) {
        if (sentFieldKeys().contains(json::toQString(key)))
            fields[key] = value;
    }
    Json body = {{"sessionId", json::toStd(session.id())},
                 {"path", json::toStd(nameOf(session.path()))},
                 {"fields", fields},
                 {"information", information}};
    if (replacement)
        body["replacement"] = replacement->toJson();

    http::HttpRequest request;
    request.method = QStringLiteral("POST");
    // The learner id is encoded as one path segment, so its characters cannot change the address.
    // The replacement decides the last part of the path, and must agree with the body, which
    // carries "replacement" in the same case.
    request.path = options_.config.gatewayApiBase() + QStringLiteral("/app/students/") +
                   api::pathSegment(session.studentId()) + u'/' +
                   (replacement ? QStringLiteral("assessment-replace-existing")
                                : QStringLiteral("assessment-publish"));
    request.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    request.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    request.body = json::dump(body);
    request.responseType = http::ResponseType::Text;
    // A timeout or transport failure passes through as it was thrown; unlike the downloads, it is
    // not wrapped in an exception of this service.
    const http::HttpResponse response = co_await exchange(
        http_, std::move(request), options_.publishTimeout, QStringLiteral("evaluation publish"));

    // The answer is dropped when the account changed during the send, so it cannot be recorded
    // under the new account. The server may have handled the publish by then.
    if (!scope.current())
        throw EvaluationSyncException(kAccountChanged);
    const Json answer = decodeJsonMap(response.raw);
    if (response.statusCode >= 200 && response.statusCode <= 299) {
        const std::optional<QString> slug =
            answer.contains("remoteEvaluationSlug") && answer["remoteEvaluationSlug"].is_string()
                ? std::optional<QString>(json::toQString(answer["remoteEvaluationSlug"]))
                : std::nullopt;
        // A success status alone proves nothing: the answer must name the evaluation by a
        // non-empty text slug and say "fully_synced". A 200 with another syncStatus, or with none,
        // is reported as unconfirmed.
        if (!slug || slug->isEmpty() || answer.value("syncStatus", Json()) != "fully_synced")
            throw EvaluationSyncException(
                QStringLiteral("Publishing could not be confirmed. Refresh before retrying."));
        EvaluationSyncResult result{anyText(answer, "corvantaStudentSlug"), *slug,
                                    QStringLiteral("fully_synced"),
                                    anyText(answer, "firestorePath"), anyText(answer, "syncMode")};
        co_return result;
    }
    // Takes the server's "message", then its "error", then a text with the status: a 503 with an
    // empty body gives "Publishing returned HTTP 503. Your saved assessment is retained."
    QString message = anyText(answer, "message").value_or(QString());
    if (message.isEmpty())
        message = anyText(answer, "error").value_or(QString());
    if (message.isEmpty())
        message = QStringLiteral("Publishing returned HTTP ") +
                  QString::number(response.statusCode) +
                  QStringLiteral(". Your saved assessment is retained.");
    // Keeps the code, slug, field errors and status apart from the message, so a caller can decide
    // by them without parsing text.
    EvaluationSyncException::Details details{
        .code = anyText(answer, "code"),
        .remoteEvaluationSlug = anyText(answer, "remoteEvaluationSlug"),
        .fieldErrors =
            answer.contains("errors") ? std::optional<Json>(answer["errors"]) : std::nullopt,
        .statusCode = response.statusCode};
    throw EvaluationSyncException(message, std::move(details));
}

// Fetches one report into memory. Type and format are compared trimmed and in lower case, so " PDF
// " is accepted. Only the reading report also comes as Excel. Bad arguments throw before any token
// is read or request sent.
QCoro::Task<EvaluationReportBinaryResult>
EvaluationRemoteApi::downloadEvaluationReportBytes(QString slug, QString reportType,
                                                   QString format) {
    const QString trimmedSlug = slug.trimmed();
    if (trimmedSlug.isEmpty())
        throw EvaluationReportDownloadException(QStringLiteral("Missing remote evaluation slug."),
                                                std::nullopt);
    const QString type = reportType.trimmed().toLower();
    const QString kind = format.trimmed().toLower();
    if (!reportTypes().contains(type))
        throw EvaluationReportDownloadException(
            QStringLiteral("Unsupported report type: ") + reportType, std::nullopt);
    if (type == u"reading-report") {
        if (kind != u"pdf" && kind != u"excel")
            throw EvaluationReportDownloadException(
                QStringLiteral("Unsupported report format: ") + format, std::nullopt);
    } else if (kind != u"pdf") {
        throw EvaluationReportDownloadException(
            QStringLiteral("Only PDF format is supported for this report type."), std::nullopt);
    }
    const QString token = co_await _readNodeToken();

    // One path segment: a slug such as "../x" from an answer cannot take the bearer elsewhere.
    QString segment;
    // A slug that cannot be made into a path segment gets the same message as an empty one.
    try {
        segment = api::pathSegment(trimmedSlug);
    } catch (...) {
        throw EvaluationReportDownloadException(QStringLiteral("Missing remote evaluation slug."),
                                                std::nullopt);
    }
    http::HttpRequest request;
    request.path = options_.config.gatewayApiBase() + QStringLiteral("/app/evaluations/") +
                   segment + QStringLiteral("/report");
    request.query = {{QStringLiteral("report_type"), type}, {QStringLiteral("format"), kind}};
    request.headers.set(QStringLiteral("Accept"), QStringLiteral("*/*"));
    request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    request.responseType = http::ResponseType::Bytes;
    http::HttpResponse response;
    // Every failure of the send becomes a download exception without a status, which tells it
    // apart from an answer the server refused.
    try {
        response = co_await exchange(http_, std::move(request), options_.downloadTimeout,
                                     QStringLiteral("evaluation report download"));
    } catch (...) {
        throw EvaluationReportDownloadException(QStringLiteral("Report download failed: ") +
                                                    errorText(std::current_exception()),
                                                std::nullopt);
    }
    // Handled before the file check, so that an error answer keeps its status code and is not
    // judged as a damaged report.
    if (response.statusCode < 200 || response.statusCode > 299) {
        const Json body = decodeJsonMap(response.raw);
        QString message = nonBlankText(body, "error").value_or(QString());
        if (message.isEmpty())
            message = nonBlankText(body, "message").value_or(QString());
        if (message.isEmpty())
            message = QStringLiteral("Report download failed with status ") +
                      QString::number(response.statusCode) + u'.';
        throw EvaluationReportDownloadException(message, response.statusCode);
    }
    validateDownloadedReport(response, type, kind);
    // The name is handed on as the server gave it, possibly with folders in it. Code that writes
    // it to disk has to cut it first, as downloadEvaluationReport does.
    const std::optional<QString> named = _fileNameFromDisposition(
        response.headers.value(QStringLiteral("content-disposition")).value_or(QString()));
    std::optional<QString> contentType;
    if (const auto header = response.headers.value(QStringLiteral("content-type")))
        contentType = header->trimmed();
    EvaluationReportBinaryResult result{
        named && !named->isEmpty() ? *named : _fallbackReportFileName(trimmedSlug, kind, type),
        response.raw, contentType};
    co_return result;
}

QCoro::Task<EvaluationReportDownloadResult>
EvaluationRemoteApi::downloadEvaluationReport(QString slug, QString reportType, QString format) {
    // The arguments are passed as copies, because the fallback name below still needs them after
    // the download.
    auto download = downloadEvaluationReportBytes(slug, reportType, format);
    const EvaluationReportBinaryResult file = co_await std::move(download);
    const QString fallback = _fallbackReportFileName(slug.trimmed(), format.trimmed().toLower(),
                                                     reportType.trimmed().toLower());
    // Keeps what follows the last slash of either kind: "a/b\c.pdf" gives "c.pdf". Without a
    // separator both searches give -1, so mid(0) keeps the whole name.
    const qsizetype cut =
        std::max(file.fileName.lastIndexOf(u'/'), file.fileName.lastIndexOf(u'\\'));
    const QString last = file.fileName.mid(cut + 1);
    QStringList names;
    if (usableFileName(last))
        names.append(last);
    // The fallback is skipped when the server already chose the same name, so no folder is tried
    // twice with it.
    if (!names.contains(fallback))
        names.append(fallback);
    const QStringList folders = options_.reportFolders ? options_.reportFolders() : QStringList();
    // This text shows only when there is no folder at all; otherwise each failed attempt replaces
    // it, and the exception names the last one.
    QString lastError = QStringLiteral("no folder to save in");
    // The server's name first in every folder; a name the file system refuses everywhere falls
    // back to the slug's.
    for (const QString& name : names) {
        for (const QString& folder : folders) {
            if (const auto path = writeReport(folder, name, file.bytes, lastError)) {
                EvaluationReportDownloadResult result{*path};
                co_return result;
            }
        }
    }
    throw EvaluationReportDownloadException(
        QStringLiteral("Unable to save report file: ") + lastError, std::nullopt);
}

// Asks the gateway which remote evaluation belongs to the session. It needs only the session's id,
// and picks its bearer by the ReportResolver rule from four stored tokens, unlike publishing,
// which uses the node token alone.
QCoro::Task<EvaluationReportLinkResult>
EvaluationRemoteApi::resolveEvaluationReportLink(EvaluationSession session) {
    GatewayBearerTokens tokens;
    auto legacy = options_.tokens->readCorvantaTokenPreferred();
    tokens.legacy = co_await std::move(legacy);
    auto main = options_.tokens->readToken();
    tokens.main = co_await std::move(main);
    auto node = options_.tokens->readNodeToken();
    tokens.node = co_await std::move(node);
    auto institution = options_.tokens->readIdentityInstitutionToken();
    tokens.institution = co_await std::move(institution);
    const std::optional<QString> token =
        chooseGatewayBearer(GatewayBearerRule::ReportResolver, tokens);
    if (!token)
        throw EvaluationSyncException(QStringLiteral("Missing auth token."));
    const QString id = session.id().trimmed();
    // "." and ".." are refused because in a path they mean a directory step and would lead to
    // another address.
    if (id.isEmpty() || id == u"." || id == u"..")
        throw EvaluationReportDownloadException(
            QStringLiteral("Missing evaluation session id for report generation."), std::nullopt);

    http::HttpRequest request;
    // Starts from the gateway's origin, not from the API base the other requests use, because this
    // path brings its own "/api".
    request.path = options_.config.gatewayOrigin() + QStringLiteral("/api/evaluations/session/") +
                   api::pathSegment(id) + QStringLiteral("/report-link");
    request.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
    request.responseType = http::ResponseType::Text;
    http::HttpResponse response;
    try {
        response = co_await exchange(http_, std::move(request), options_.resolverTimeout,
                                     QStringLiteral("evaluation report link"));
    } catch (...) {
        throw EvaluationReportDownloadException(
            QStringLiteral("Could not reach the evaluation report resolver: ") +
                errorText(std::current_exception()),
            std::nullopt);
    }
    const Json body = decodeJsonMap(response.raw);
    if (response.statusCode >= 200 && response.statusCode <= 299) {
        // A slug sent as a number is accepted in its text form: 57 becomes "57". An absent or
        // blank one is an error even with a success status, since there would be nothing to link
        // to.
        const QString slug = anyText(body, "remoteEvaluationSlug").value_or(QString()).trimmed();
        if (slug.isEmpty())
            throw EvaluationReportDownloadException(
                QStringLiteral(
                    "The evaluation report resolver returned no Corvanta evaluation slug."),
                response.statusCode);
        EvaluationReportLinkResult result{slug, anyText(body, "corvantaStudentSlug")};
        co_return result;
    }
    const QString message =
        nonBlankText(body, "error")
            .value_or(
                QStringLiteral("Could not resolve the Corvanta report link for this evaluation."));
    throw EvaluationReportDownloadException(message, response.statusCode);
}

// Reads the file name from a Content-Disposition header, or gives none. The result can be empty,
// as for filename="", and callers must then use the fallback name.
std::optional<QString> EvaluationRemoteApi::_fileNameFromDisposition(const QString& header) {
    const QString value = header.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    static const QRegularExpression extended(QStringLiteral("filename\\*=UTF-8''([^;]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression quoted(QStringLiteral("filename=\"([^\"]*)\""),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plain(QStringLiteral("filename=([^;]+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The extended form wins because it can carry any Unicode name: with both filename="a.pdf" and
    // filename*=UTF-8''Verslag%20A.pdf the result is "Verslag A.pdf". Decoding can also bring out
    // a slash from %2F.
    if (const auto m = extended.match(value); m.hasMatch())
        return QUrl::fromPercentEncoding(m.captured(1).toUtf8());
    // Must be tried before the plain form, which would also match a quoted name but stop at a
    // semicolon inside it: "a;b.pdf" would shrink to a quote mark and the letter a.
    if (const auto m = quoted.match(value); m.hasMatch())
        return m.captured(1).trimmed();
    if (const auto m = plain.match(value); m.hasMatch())
        return m.captured(1).trimmed();
    return std::nullopt;
}

// Makes a name from the report type and the slug's ASCII letters, digits, "_" and "-". The slug
// "ab/12.x" as an Excel reading report gives "ReadingReport-ab12x.xlsx". Expects type and format
// already in lower case; unknown ones fall back to EvaluationReport and pdf.
QString EvaluationRemoteApi::_fallbackReportFileName(const QString& slug, const QString& format,
                                                     const QString& reportType) {
    QString base = QStringLiteral("EvaluationReport");
    if (reportType == u"reading-report")
        base = QStringLiteral("ReadingReport");
    else if (reportType == u"reading-skills-test")
        base = QStringLiteral("ReadingSkillsTest");
    QString kept;
    for (const QChar c : slug) {
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
            u == '_' || u == '-')
            kept.append(c);
    }
    return base + u'-' + kept + u'.' +
           (format == u"excel" ? QStringLiteral("xlsx") : QStringLiteral("pdf"));
}

// The order is the order of trying: downloads first, then documents. A location the platform does
// not provide is left out, and a folder that serves as both is listed once. The list can be empty.
QStringList EvaluationRemoteApi::standardReportFolders() {
    QStringList folders;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty())
        folders.append(downloads);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && !folders.contains(documents))
        folders.append(documents);
    return folders;
}

} // namespace tessaly::evaluation

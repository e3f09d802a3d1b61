/*
 * Reads and changes a learner's evaluations over the gateway and checks the shape of each answer
 * before handing out values. The public calls describe their request in a Call and pass it to
 * request(), which adds the session's token, sends it and turns refusals and lost connections into
 * StudentApiFailure. Successful answers then go through the JSON readers, which throw
 * StudentApiFormatError when a needed part is missing or of the wrong kind. The session scope is
 * taken before the first suspension and compared again before sending and after the answer, so one
 * account's request or answer does not pass into another's session. The field table, its groups
 * and the score limits are fixed data that need no connection.
 */
#include "app/features/corvanta_student/corvanta_student_api.h"

#include "app/api/path_segment.h"
#include "app/api/session_reporting.h"
#include "app/auth/token_store.h"
#include "app/core/async.h"
#include "app/core/http/http_transport.h"
#include "app/features/evaluation/services/evaluation_scope.h"

#include <QRegularExpression>
#include <climits>
#include <cmath>

namespace tessaly::evaluation {

namespace {

// A missing or null value gives none, while a value of the wrong kind throws, so callers can tell
// "not given" from "malformed". 4 and 4.0 both give 4; 4.5 and "4" throw.
std::optional<int> wholeOrNull(const Json& item, const char* key) {
    const auto it = item.find(key);
    if (it == item.end() || it->is_null())
        return std::nullopt;
    if (const auto n = json::asWhole<int>(*it))
        return n;
    if (it->is_number_float()) {
        const double v = it->get<double>();
        // The range is checked before the cast, because converting a double that does not fit into
        // an int is undefined in C++.
        if (std::isfinite(v) && v == std::floor(v) && std::abs(v) <= INT_MAX)
            return int(v);
    }
    throw StudentApiFormatError(QStringLiteral("evaluation answer: ") + QLatin1String(key) +
                                QStringLiteral(" is not a whole number"));
}

// As with whole numbers, absent and null give none and any other kind throws; numbers are not
// turned into text here.
std::optional<QString> textOrNull(const Json& item, const char* key) {
    const auto it = item.find(key);
    if (it == item.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw StudentApiFormatError(QStringLiteral("evaluation answer: ") + QLatin1String(key) +
                                    QStringLiteral(" is not text"));
    return json::toQString(*it);
}

// A field's value as text: a text as it is, a number in its decimal form.
std::optional<QString> valueText(const Json& value) {
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return json::toQString(value);
    if (const auto n = json::asWhole<qint64>(value))
        return QString::number(*n);
    if (value.is_number_float()) {
        const double v = value.get<double>();
        // Whole values go through qint64 because QString::number(double) keeps six significant
        // digits: 1234567.0 would read "1.23457e+06" instead of "1234567". The bound keeps the
        // cast within range.
        return v == std::floor(v) && std::abs(v) < 1e15 ? QString::number(qint64(v))
                                                        : QString::number(v);
    }
    // What is left, such as true or a list, is shown as its JSON text.
    return QString::fromUtf8(json::dump(value));
}

// "0", " 0.0 " and "-0" count as zero. No value, empty text and words do not, since they are not
// numbers.
bool readsAsZero(const std::optional<QString>& text) {
    if (!text)
        return false;
    bool ok = false;
    const double v = text->trimmed().toDouble(&ok);
    return ok && v == 0.0;
}

// Skips malformed parts instead of throwing: it runs while a failure is being built, and an
// exception here would replace the server's own message. A field whose list holds no text still
// appears, with an empty list.
StudentApiFailure::FieldErrors fieldErrorsOf(const Json& answer) {
    StudentApiFailure::FieldErrors errors;
    const auto it = answer.find("errors");
    if (it == answer.end() || !it->is_object())
        return errors;
    for (const auto& [key, value] : it->items()) {
        if (!value.is_array())
            continue;
        QStringList texts;
        for (const Json& element : value) {
            if (element.is_string())
                texts.append(json::toQString(element));
        }
        errors.insert(QString::fromStdString(key), texts);
    }
    return errors;
}

// Returns a reference into the answer, so the answer must outlive its use; callers keep it in a
// local.
const Json& objectAt(const Json& answer, const char* key) {
    const auto it = answer.find(key);
    if (it == answer.end() || !it->is_object())
        throw StudentApiFormatError(QStringLiteral("evaluation answer: ") + QLatin1String(key) +
                                    QStringLiteral(" is not an object"));
    return *it;
}

// Stands in when no device id source is given; the empty id makes request() leave out the
// x-device-id header.
QCoro::Task<QString> noDeviceId() {
    co_return QString();
}

} // namespace

// Slug, name and fields are required, and their absence refuses the whole evaluation. The
// remaining members may be missing or null, but throw if present with the wrong kind.
StudentEvaluation StudentEvaluation::fromJson(const Json& item) {
    if (!item.is_object())
        throw StudentApiFormatError(QStringLiteral("Invalid evaluation"));
    const auto slug = item.find("evaluationSlug");
    const auto name = item.find("name");
    const auto fields = item.find("fields");
    if (slug == item.end() || !slug->is_string() || name == item.end() || !name->is_string() ||
        fields == item.end() || !fields->is_object())
        throw StudentApiFormatError(QStringLiteral("Invalid evaluation"));
    StudentEvaluation e;
    e.evaluationSlug = json::toQString(*slug);
    e.name = json::toQString(*name);
    e.fields = *fields;
    e.grade = wholeOrNull(item, "grade");
    e.createdAt = textOrNull(item, "createdAt");
    textOrNull(item, "corvantaStatus"); // read for its type only
    const auto unassessed = item.find("unassessedFields");
    if (unassessed != item.end() && !unassessed->is_null()) {
        if (!unassessed->is_array())
            throw StudentApiFormatError(
                QStringLiteral("evaluation answer: unassessedFields is not a list"));
        for (const Json& element : *unassessed) {
            if (!element.is_string())
                continue;
            const QString key = json::toQString(element);
            // Just these two scores can be marked as unassessed; other names in the list are
            // passed over without an error.
            if (key != u"speed_reading" && key != u"comprehension")
                continue;
            const auto value = e.fields.find(element.get<std::string>());
            // The mark counts only beside a stored zero: speed_reading listed with 0 is kept as
            // unassessed, while listed with 35 the score stands and the mark is dropped. A listed
            // field that has no value is dropped too.
            if (value != e.fields.end() && readsAsZero(valueText(*value)))
                e.unassessedFields.append(key);
        }
    }
    return e;
}

// Gives none both for an unknown key and for a stored null.
std::optional<QString> StudentEvaluation::fieldText(const QString& key) const {
    const auto it = fields.find(json::toStd(key));
    if (it == fields.end())
        return std::nullopt;
    return valueText(*it);
}

QString EvaluationIndex::gradeLabel() const {
    // An absent grade does not equal 0, so it falls through to the stored label. With grade 0, ""
    // and "0" are replaced, while a label with other text is kept.
    if (grade == 0 && (storedGradeLabel.isEmpty() || storedGradeLabel == u"0"))
        return QStringLiteral("Preschool / Grade R");
    return storedGradeLabel;
}

const QList<CorvantaField>& corvantaFields() {
    using K = CorvantaField::Kind;
    // The first text is the key used in an evaluation's fields. The third must match an entry of
    // corvantaFieldGroups() letter for letter, so a new group belongs in both lists.
    static const QList<CorvantaField> fields{
        {"one_minute_reading", "One Minute Reading", "Reading", K::requiredScore},
        {"speed_reading", "Speed Reading", "Reading", K::requiredScore},
        {"comprehension", "Comprehension", "Reading", K::optionalScore},
        {"form_perception", "Form Perception", "Perception & sequencing", K::requiredScore},
        {"sequence", "Sequence", "Perception & sequencing", K::requiredScore},
        {"spacial_relations", "Spatial Relations", "Perception & sequencing", K::requiredScore},
        {"auditory", "Auditory", "Auditory", K::requiredScore},
        {"eye_hand_ear", "Eye / Hand / Ear", "Coordination & dominance", K::observation},
        {"cross_dominance", "Cross Dominance", "Coordination & dominance", K::observation},
        {"eye_muscle_movement", "Eye Muscle Movement", "Coordination & dominance", K::observation},
        {"wilkins_test", "Wilkins Test", "Additional", K::observation},
        {"spelling_grade", "Spelling Grade", "Additional", K::observation},
        {"spelling_term", "Spelling Term", "Additional", K::observation},
    };
    return fields;
}

const QStringList& corvantaFieldGroups() {
    static const QStringList groups{"Reading", "Perception & sequencing", "Auditory",
                                    "Coordination & dominance", "Additional"};
    return groups;
}

// The limits of three fields step up at grade 4: sequence has 10 in grade 3 and 24 in grade 4.
// None means the score has no upper limit here, and a name not handled above the last line gets
// 10, unknown names included.
std::optional<int> assessmentMaximum(const QString& field, int grade) {
    const bool senior = grade >= 4;
    if (field == u"comprehension")
        return 100;
    if (field == u"auditory")
        return 36;
    if (field == u"form_perception")
        return senior ? 21 : 14;
    if (field == u"sequence")
        return senior ? 24 : 10;
    if (field == u"spacial_relations")
        return senior ? 16 : 10;
    if (field == u"one_minute_reading" || field == u"speed_reading")
        return std::nullopt;
    return 10;
}

CorvantaStudentApi::CorvantaStudentApi(Options options) : options_(std::move(options)) {
    // Reads options_ from here on, since the parameter has been moved from. The links are checked
    // before their gate is used for the client.
    options_.links.require(QStringLiteral("CorvantaStudentApi"));
    if (!options_.tokens)
        throw api::MissingLinksError(QStringLiteral("CorvantaStudentApi needs its token store."));
    if (!options_.deviceId)
        options_.deviceId = [] { return noDeviceId(); };
    http_ = std::make_shared<api::TessalyAuthenticatedClient>(options_.transport,
                                                              options_.links.gate, options_.config);
}

QCoro::Task<Json> CorvantaStudentApi::request(QString studentId, Call call) {
    // Taken before the first co_await, so that a change of account during the reads below is
    // noticed.
    const EvaluationScope scope(options_.links.scope);
    if (!scope.settled())
        throw StudentApiFailure(kSignInAgain);
    auto readId = options_.deviceId();
    const QString deviceId = (co_await std::move(readId)).trimmed();
    auto readToken = options_.tokens->readNodeToken();
    const QString token = (co_await std::move(readToken)).value_or(QString()).trimmed();
    // Fails with 401 without sending anything, so a caller meets the same status as for a session
    // the server refuses.
    if (token.isEmpty())
        throw StudentApiFailure(kSessionMissing, 401);
    // Both reads above can suspend. If the account changed meanwhile, the token may belong to
    // another account than the learner id, so nothing is sent.
    if (!scope.current())
        throw StudentApiFailure(kAccountChanged);

    http::HttpRequest request;
    request.method = call.method;
    request.path = options_.config.gatewayApiBase() + QStringLiteral("/app/students/") +
                   api::pathSegment(studentId) + QStringLiteral("/corvanta-evaluations");
    if (call.evaluation)
        request.path += u'/' + api::pathSegment(*call.evaluation);
    request.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    request.headers.set(QStringLiteral("Content-Type"),
                        call.body ? QStringLiteral("application/json; charset=utf-8")
                                  : QStringLiteral("application/json"));
    request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    if (!deviceId.isEmpty())
        request.headers.set(QStringLiteral("x-device-id"), deviceId);
    // An absent body differs from an empty object: the first sends no body, the second sends "{}".
    if (call.body)
        request.body = json::dump(*call.body);
    request.responseType = http::ResponseType::Text;
    request.timeouts = {options_.timeout, options_.timeout, options_.timeout};

    http::HttpResponse response;
    bool sent = true;
    try {
        QCoro::Task<http::HttpResponse> exchange = http_->send(std::move(request));
        response = co_await async::withTimeout(std::move(exchange), options_.timeout,
                                               QStringLiteral("learner evaluations"));
    } catch (...) {
        // A timeout and a transport error are treated alike: in neither case is there an answer to
        // read.
        sent = false;
    }
    if (!sent) {
        // A failed read has changed nothing and can simply be reported. A write may have been
        // carried out although its answer was lost, so it is reported as unconfirmed, and for a
        // POST with a code that callers can recognise. No status is given, as none was received.
        if (call.method == u"GET")
            throw StudentApiFailure(kReadUnreachable);
        throw StudentApiFailure(kSaveUnconfirmed, std::nullopt,
                                call.method == u"POST" ? std::optional<QString>(kUnconfirmedCode)
                                                       : std::nullopt);
    }
    // Comes before the answer is read. A write that the server did carry out also ends here if the
    // account has changed.
    if (!scope.current())
        throw StudentApiFailure(kAccountChanged);
    const std::optional<Json> decoded = json::parse(response.raw);
    // Applies to every status: an HTML error page sent with 502 ends as unreadable, without its
    // status, and a successful DELETE must also answer with a JSON object.
    if (!decoded || !decoded->is_object())
        throw StudentApiFailure(kUnreadable);
    const Json answer = *decoded;
    if (response.statusCode >= 200 && response.statusCode <= 299)
        co_return answer;
    const auto message = answer.find("message");
    const auto code = answer.find("code");
    // The server's message is used when it is text, else a general one. Status, code and field
    // errors travel along so that a form can place them.
    throw StudentApiFailure(
        message != answer.end() && message->is_string() ? json::toQString(*message)
                                                        : kRequestFailed,
        response.statusCode,
        code != answer.end() && code->is_string() ? std::optional<QString>(json::toQString(*code))
                                                  : std::nullopt,
        fieldErrorsOf(answer));
}

QCoro::Task<EvaluationIndex> CorvantaStudentApi::list(QString studentId) {
    Call call;
    auto asked = request(std::move(studentId), std::move(call));
    const Json answer = co_await std::move(asked);
    // Points into answer, which stays in this coroutine's frame until the index has been filled.
    const Json& student = objectAt(answer, "student");
    const auto items = answer.find("items");
    if (items == answer.end() || !items->is_array())
        throw StudentApiFormatError(QStringLiteral("evaluation answer: items is not a list"));
    EvaluationIndex index;
    for (const Json& item : *items) {
        // One malformed item fails the whole list, so a caller does not take a shortened list for
        // a complete one.
        if (!item.is_object())
            throw StudentApiFormatError(QStringLiteral("evaluation answer: an item is no object"));
        index.items.append(StudentEvaluation::fromJson(item));
    }
    index.grade = wholeOrNull(student, "grade");
    index.storedGradeLabel = textOrNull(student, "gradeLabel").value_or(QString());
    index.slug = textOrNull(student, "slug");
    co_return index;
}

// Shared by show, create and update, whose answers carry the evaluation under "item".
QCoro::Task<StudentEvaluation> CorvantaStudentApi::itemRequest(QString studentId, Call call) {
    auto asked = request(std::move(studentId), std::move(call));
    const Json answer = co_await std::move(asked);
    StudentEvaluation item = StudentEvaluation::fromJson(objectAt(answer, "item"));
    co_return item;
}

QCoro::Task<StudentEvaluation> CorvantaStudentApi::show(QString studentId, QString evaluationSlug) {
    Call call;
    call.evaluation = std::move(evaluationSlug);
    auto asked = itemRequest(std::move(studentId), std::move(call));
    co_return co_await std::move(asked);
}

QCoro::Task<StudentEvaluation> CorvantaStudentApi::create(QString studentId, QString requestId,
                                                          Json fields) {
    Call call;
    call.method = QStringLiteral("POST");
    // The request id is the caller's, so repeating an attempt under the same id is the caller's
    // choice. The fields sit one level down here, whereas update() sends them as the whole body.
    call.body = Json{{"requestId", json::toStd(requestId)}, {"fields", std::move(fields)}};
    auto asked = itemRequest(std::move(studentId), std::move(call));
    co_return co_await std::move(asked);
}

QCoro::Task<StudentEvaluation> CorvantaStudentApi::update(QString studentId, QString evaluationSlug,
                                                          Json fields) {
    Call call;
    call.method = QStringLiteral("PATCH");
    call.evaluation = std::move(evaluationSlug);
    call.body = std::move(fields);
    auto asked = itemRequest(std::move(studentId), std::move(call));
    co_return co_await std::move(asked);
}

// The answer's content is ignored, but it is still awaited so that a refusal or a lost connection
// reaches the caller.
QCoro::Task<void> CorvantaStudentApi::remove(QString studentId, QString evaluationSlug) {
    Call call;
    call.method = QStringLiteral("DELETE");
    call.evaluation = std::move(evaluationSlug);
    auto asked = request(std::move(studentId), std::move(call));
    co_await std::move(asked);
}

QCoro::Task<EvaluationReplacementPreview>
CorvantaStudentApi::previewReplacement(QString studentId, QString evaluationSlug) {
    Call call;
    // Copied rather than moved, because the slug is compared with the answer's below.
    call.evaluation = evaluationSlug;
    auto asked = request(std::move(studentId), std::move(call));
    const Json answer = co_await std::move(asked);
    EvaluationReplacementPreview preview{StudentEvaluation::fromJson(objectAt(answer, "item")),
                                         QString()};
    // Exactly 64 lower-case hexadecimal digits; upper-case letters or another length do not match.
    // Static, so the pattern is built once.
    static const QRegularExpression fingerprint(QStringLiteral("^[a-f0-9]{64}$"));
    const auto sent = answer.find("replacementFingerprint");
    // The fingerprint is passed on only with the evaluation that was asked for. An answer about
    // another slug, or with a missing or malformed fingerprint, is refused as a whole. The test
    // for end() must precede is_string(), which reads through the iterator.
    if (preview.item.evaluationSlug != evaluationSlug || sent == answer.end() ||
        !sent->is_string() || !fingerprint.match(json::toQString(*sent)).hasMatch())
        throw StudentApiFailure(kPreviewRefused);
    preview.replacementFingerprint = json::toQString(*sent);
    co_return preview;
}

} // namespace tessaly::evaluation

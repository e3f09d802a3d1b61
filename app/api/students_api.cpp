#include "app/api/students_api.h"

#include "app/api/api_errors.h"
#include "app/api/path_segment.h"
#include "app/api/session_reporting.h"
#include "app/auth/gateway_bearer.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"

#include <stdexcept>

namespace tessaly::api {
namespace {

bool& listMissing() {
    static bool missing = false;
    return missing;
}

QString studentText(const Json& value) {
    if (value.is_string())
        return json::toQString(value);
    if (value.is_null())
        return QStringLiteral("null");
    if (auto text = json::asString(value))
        return *text;
    return QString::fromUtf8(json::dump(value));
}

QString studentField(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() ? QStringLiteral("null") : studentText(*it);
}

Json extractList(const Json& body) {
    Json out = Json::array();
    const Json* list = nullptr;
    if (body.is_array())
        list = &body;
    else if (body.is_object()) {
        for (const char* key : {"students", "data"}) {
            const auto it = body.find(key);
            if (it != body.end() && it->is_array()) {
                list = &*it;
                break;
            }
        }
    }
    if (list)
        for (const Json& item : *list)
            if (item.is_object())
                out.push_back(item);
    return out;
}

[[maybe_unused]] QString previewBody(const Json& body) {
    QString text = body.is_string() ? json::toQString(body) : QString::fromUtf8(json::dump(body));
    if (text.size() > 500)
        text = text.left(500) + QChar(0x2026);
    return text;
}

// The exchange without any part of a bearer; learners' names only in debug builds.
void logHttpTrace(const QString& kind, const http::HttpResponse& response) {
    Json headers = Json::object();
    for (const auto& [name, value] : response.request.headers.entries())
        headers[json::toStd(name)] = json::toStd(
            http::isCredentialHeader(name) ? StudentsApi::maskAuthorization(value) : value);
    QString line = QStringLiteral("[students] ") + kind + u' ' + response.request.method + u' ' +
                   response.request.url().toString(QUrl::RemoveQuery) +
                   QStringLiteral(" headers=") + QString::fromUtf8(json::dump(headers)) +
                   QStringLiteral(" status=") + QString::number(response.statusCode);
#ifndef NDEBUG
    line += QStringLiteral(" body=") + previewBody(response.data);
#endif
    debugLog(line);
}

std::optional<int> statusOf(const http::HttpError& e) {
    if (e.statusCode())
        return e.statusCode();
    if (e.error()) {
        try {
            std::rethrow_exception(e.error());
        } catch (const ApiException& api) {
            return api.statusCode();
        } catch (...) {
            // Any other failure carries no status.
        }
    }
    return std::nullopt;
}

QString bodyText(const http::HttpError& e) {
    if (!e.response())
        return QString();
    return e.response()->raw.isEmpty() ? studentText(e.response()->data)
                                       : QString::fromUtf8(e.response()->raw);
}

} // namespace

StudentDto StudentDto::fromJson(const Json& map) {
    StudentDto dto;
    Json raw = map.is_object() ? map : Json::object();
    for (const char* key : {"student_slug", "slug", "studentNumber"}) {
        const auto it = raw.find(key);
        if (it != raw.end() && !it->is_null()) {
            dto.slug = studentText(*it);
            break;
        }
    }
    raw["student_slug"] = json::toStd(dto.slug);
    dto.learner = db::LearnerRow::fromJson(raw);
    return dto;
}

StudentsApi::StudentsApi(std::shared_ptr<ApiClient> client, Options options)
    : client_(std::move(client)), options_(std::move(options)) {
    if (!client_ || !options_.links.tokens || !options_.links.gate)
        throw std::invalid_argument("StudentsApi needs the API client, the bearers and the gate");
}

bool StudentsApi::isGuardianLikeRole(const QString& role) {
    return role == u"guardian" || role == u"parent" || role == u"public_parent" ||
           role == u"affiliated_parent";
}

QList<StudentDto> StudentsApi::parseStudentList(const Json& body) {
    QList<StudentDto> out;
    for (const Json& item : extractList(body))
        out << StudentDto::fromJson(item);
    return out;
}

QString StudentsApi::maskAuthorization(const QString& value) {
    if (value.isEmpty())
        return QString();
    return QStringLiteral("Bearer <redacted, %1 chars>")
        .arg((value.startsWith(QStringLiteral("Bearer ")) ? value.mid(7) : value).size());
}

bool StudentsApi::gatewayListMissing() {
    return listMissing();
}

void StudentsApi::resetForTests() {
    listMissing() = false;
}

QCoro::Task<StudentFetchResult> StudentsApi::fetchStudentsForRole(QString franchiseSlug,
                                                                  QString role, QString userSlug) {
    auto viaGateway = fetchViaGateway(franchiseSlug, role);
    std::optional<StudentFetchResult> gateway = co_await std::move(viaGateway);
    if (gateway) {
        StudentFetchResult result = *gateway;
        co_return result;
    }
    const QString legacy =
        (co_await options_.links.tokens->readCorvantaToken()).value_or(QString()).trimmed();
    if (legacy.isEmpty()) {
        debugLog(QStringLiteral("Skipping direct Corvanta student fetch: no legacy token "
                                "available."));
        co_return StudentFetchResult{};
    }
    const QString lower = role.toLower();
    if (!isGuardianLikeRole(lower)) {
        if (franchiseSlug.isEmpty())
            co_return StudentFetchResult{};
        StudentFetchResult result;
        result.students = co_await getFranchiseStudents(franchiseSlug);
        co_return result;
    }
    if (userSlug.isEmpty()) {
        debugLog(QStringLiteral("Guardian session missing user slug; cannot fetch students."));
        co_return StudentFetchResult{};
    }
    StudentFetchResult result;
    result.guardianStudents = co_await getGuardianStudents(userSlug);
    if (result.guardianStudents.isEmpty() && !franchiseSlug.isEmpty()) {
        debugLog(QStringLiteral("Guardian has no linked students yet. Falling back to franchise ") +
                 franchiseSlug);
        result.franchiseStudents = co_await getFranchiseStudents(franchiseSlug);
        result.usedFranchiseFallback = true;
    }
    result.students =
        result.guardianStudents.isEmpty() ? result.franchiseStudents : result.guardianStudents;
    co_return result;
}

QCoro::Task<std::optional<StudentFetchResult>> StudentsApi::fetchViaGateway(QString franchiseSlug,
                                                                            QString role) {
    if (listMissing())
        co_return std::nullopt;
    QString bearer =
        (co_await options_.links.tokens->readNodeToken()).value_or(QString()).trimmed();
    if (bearer.isEmpty())
        bearer = (co_await options_.links.tokens->readToken()).value_or(QString()).trimmed();
    if (bearer.isEmpty())
        co_return std::nullopt;

    http::BaseOptions base;
    base.baseUrl = options_.config.gatewayApiBase();
    base.timeouts = {options_.gatewayTimeout, options_.gatewayTimeout, options_.gatewayTimeout};
    base.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    base.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    base.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + bearer);
    http::HttpClient client(base, options_.transport);
    client.addInterceptor(
        std::make_shared<TessalySessionInterceptor>(options_.links.gate, options_.config));
    QList<QPair<QString, QString>> query;
    if (!franchiseSlug.trimmed().isEmpty())
        query.append({QStringLiteral("centreId"), franchiseSlug.trimmed()});
    try {
        http::HttpResponse response = co_await client.get(QStringLiteral("/app/students"), query);
        const Json body = response.data.is_object() ? response.data : Json::object();
        const auto items = body.find("items");
        if (items == body.end() || !items->is_array())
            co_return StudentFetchResult{};
        StudentFetchResult result;
        for (const Json& item : *items) {
            if (!item.is_object())
                continue;
            StudentDto dto = StudentDto::fromJson(item);
            debugLog(QStringLiteral("[gateway-student] slug=") + dto.slug +
                     QStringLiteral(" level=") + studentField(item, "online_level") +
                     QStringLiteral(" story=") + studentField(item, "online_story") +
                     QStringLiteral(" percepReading=") +
                     studentField(item, "online_percep_reading") + QStringLiteral(" avatar=") +
                     studentField(item, "avatar") + QStringLiteral(" onlineAccess=") +
                     studentField(item, "online_access"));
            result.students << dto;
        }
        if (isGuardianLikeRole(role))
            result.guardianStudents = result.students;
        co_return result;
    } catch (const http::HttpError& e) {
        const auto status = statusOf(e);
        const QString body = bodyText(e);
        if (status == 404 && body.contains(QStringLiteral("Cannot GET /v1/app/students")))
            listMissing() = true;
        debugLog(QStringLiteral("gateway student fetch failed status=") +
                 (status ? QString::number(*status) : QStringLiteral("none")) +
#ifndef NDEBUG
                 QStringLiteral(" body=") + body.left(160)
#else
                 QString()
#endif
        );
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("gateway student fetch exception: ") +
                 logErrorText(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<QList<StudentDto>> StudentsApi::getGuardianStudents(QString userSlug) {
    const QString s = pathSegment(userSlug);
    auto fetch =
        getFirstStudents(QStringLiteral("guardian"),
                         {u"/guardian/" + s + u"/students", u"/guardians/" + s + u"/students",
                          u"/parent/" + s + u"/students", u"/parents/" + s + u"/students",
                          u"/users/" + s + u"/students"},
                         userSlug);
    const QList<StudentDto> students = co_await std::move(fetch);
    debugLog(QStringLiteral("Guardian roster count=") + QString::number(students.size()));
    if (students.isEmpty())
        debugLog(QStringLiteral("Guardian roster empty."));
    for (const StudentDto& s : students) {
        // As the server sent them.
        const Json sent = s.toJson();
        debugLog(QStringLiteral("Guardian roster student slug=") + s.slug +
                 QStringLiteral(" online_access=") + studentField(sent, "online_access") +
                 QStringLiteral(" online_language=") + studentField(sent, "online_language") +
                 QStringLiteral(" online_level=") + studentField(sent, "online_level") +
                 QStringLiteral(" online_story=") + studentField(sent, "online_story"));
    }
    co_return students;
}

QCoro::Task<QList<StudentDto>> StudentsApi::getFranchiseStudents(QString franchiseSlug) {
    const QString s = pathSegment(franchiseSlug);
    auto fetch = getFirstStudents(
        QStringLiteral("franchise"),
        {u"/franchise/" + s + u"/students", u"/franchises/" + s + u"/students",
         u"/institution/" + s + u"/students", u"/institutions/" + s + u"/students"},
        franchiseSlug);
    const QList<StudentDto> students = co_await std::move(fetch);
    co_return students;
}

QCoro::Task<QList<StudentDto>> StudentsApi::getFirstStudents(QString kind, QStringList paths,
                                                             QString slug) {
    static const QList<int> tryNext{404, 405, 500, 501, 502, 503, 504};
    std::optional<http::HttpError> last;
    std::exception_ptr lastApi;
    for (const QString& path : paths) {
        try {
            http::HttpResponse response = co_await client_->client().get(path);
            logHttpTrace(kind, response);
            const QList<StudentDto> students = parseStudentList(response.data);
            co_return students;
        } catch (const http::HttpError& e) {
            const auto status = statusOf(e);
            if (!status || !tryNext.contains(*status))
                e.rethrow();
            QString body = bodyText(e).left(160);
#ifdef NDEBUG
            body = QStringLiteral("<%1 chars>").arg(body.size());
#endif
            debugLog(kind + QStringLiteral(" path failed (") + QString::number(*status) +
                     QStringLiteral("): ") + path + QStringLiteral(" body=") + body);
            last = e;
            lastApi = nullptr;
        } catch (const ApiException& e) {
            // The client may hand out its chosen error by itself.
            const auto status = e.statusCode();
            if (!status || !tryNext.contains(*status))
                throw;
            debugLog(kind + QStringLiteral(" path failed (") + QString::number(*status) +
                     QStringLiteral("): ") + path);
            lastApi = std::current_exception();
            last.reset();
        }
    }
    if (lastApi && !last)
        std::rethrow_exception(lastApi);
    if (last)
        last->rethrow();
    throw StateError(QStringLiteral("No ") + kind +
                     QStringLiteral(" student endpoint resolved for slug=") + slug);
}

} // namespace tessaly::api

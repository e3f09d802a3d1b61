#include "app/app_contract/tessaly_api_client.h"

#include "app/api/api_client.h"
#include "app/api/api_errors.h"

#include <stdexcept>

namespace tessaly::contract {
namespace {

QString textOf(const Json& value) {
    if (value.is_string())
        return json::toQString(value);
    return QString::fromUtf8(json::dump(value));
}

QString messageFor(const std::optional<Json>& body, std::optional<int> status) {
    if (body && body->is_object()) {
        if (const Json* m = json::find(*body, {"message"}))
            return textOf(*m);
        if (const Json* e = json::find(*body, {"error"}))
            return textOf(*e);
        return TessalyApiError::kRequestFailed;
    }
    switch (status.value_or(0)) {
    case 401:
        return QStringLiteral("Session expired. Please sign in again.");
    case 404:
        return QStringLiteral("Feature unavailable on this backend.");
    case 422:
        return QStringLiteral("Validation failed. Please check the form.");
    case 500:
        return QStringLiteral("Server error. Please try again later.");
    default:
        return TessalyApiError::kRequestFailed;
    }
}

TessalyApiError errorOf(const std::optional<Json>& body, std::optional<int> status) {
    return TessalyApiError(messageFor(body, status), status);
}

} // namespace

QString TessalyEndpoints::buildAppPath(const QString& path) {
    QString p = path.trimmed();
    while (p.startsWith(u'/'))
        p.remove(0, 1);
    return QStringLiteral("/app/") + p;
}

QString TessalyEndpoints::institutionDashboard() {
    return buildAppPath(QStringLiteral("institution/dashboard"));
}

QString TessalyEndpoints::rosterDay() {
    return buildAppPath(QStringLiteral("roster/day"));
}

QString TessalyEndpoints::catchups() {
    return buildAppPath(QStringLiteral("catchups"));
}

TessalyApiError::TessalyApiError(QString message, std::optional<int> statusCode)
    : TessalyException(std::move(message)), statusCode_(statusCode) {}

QString TessalyApiError::toString() const {
    QString out = QStringLiteral("TessalyApiError");
    if (statusCode_)
        out += QStringLiteral(" (%1)").arg(*statusCode_);
    return out + QStringLiteral(": ") + message();
}

std::optional<TessalyApiError> TessalyApiError::fromError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TessalyApiError& e) {
        return e;
    } catch (const api::ApiException& e) {
        if (e.failureKind() == http::FailureKind::Cancel)
            return std::nullopt;
        return errorOf(e.body(), e.statusCode());
    } catch (const api::AuthExpiredException&) {
        // The client found no session to send: the answer an expired one gets.
        return errorOf(std::nullopt, 401);
    } catch (const http::HttpError& e) {
        if (e.kind() == http::FailureKind::Cancel)
            return std::nullopt;
        std::optional<Json> body;
        if (e.response())
            body = e.response()->data;
        return errorOf(body, e.statusCode());
    } catch (...) {
        return std::nullopt;
    }
}

TessalyApiClient::TessalyApiClient(std::shared_ptr<api::ApiClient> client)
    : client_(std::move(client)) {
    if (!client_)
        throw std::invalid_argument("TessalyApiClient needs its HTTP client");
}

QCoro::Task<Json> TessalyApiClient::get(QString path, QList<QPair<QString, QString>> query) {
    std::exception_ptr failure;
    Json body;
    try {
        auto request = client_->client().get(std::move(path), std::move(query));
        const http::HttpResponse response = co_await std::move(request);
        body = response.data;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (auto mapped = TessalyApiError::fromError(failure))
            throw *mapped;
        std::rethrow_exception(failure);
    }
    co_return body;
}

QCoro::Task<DashboardSnapshotDto> TessalyApiClient::getInstitutionDashboard(QString day,
                                                                            QString franchiseId) {
    QList<QPair<QString, QString>> query{{QStringLiteral("franchiseId"), franchiseId}};
    if (!day.isEmpty())
        query.append({QStringLiteral("day"), day});
    auto request = get(TessalyEndpoints::institutionDashboard(), std::move(query));
    const Json body = co_await std::move(request);
    DashboardSnapshotDto dto =
        DashboardSnapshotDto::fromJson(body.is_object() ? body : Json::object());
    co_return dto;
}

QCoro::Task<RosterDayDto> TessalyApiClient::getRosterDay(QString day, QString franchiseId) {
    QList<QPair<QString, QString>> query{{QStringLiteral("franchiseId"), franchiseId},
                                         {QStringLiteral("day"), day}};
    auto request = get(TessalyEndpoints::rosterDay(), std::move(query));
    const Json body = co_await std::move(request);
    RosterDayDto dto = RosterDayDto::fromJson(body.is_object() ? body : Json::object());
    co_return dto;
}

QCoro::Task<std::vector<CatchupDto>> TessalyApiClient::getCatchups(QString franchiseId) {
    QList<QPair<QString, QString>> query{{QStringLiteral("franchiseId"), franchiseId}};
    auto request = get(TessalyEndpoints::catchups(), std::move(query));
    const Json body = co_await std::move(request);
    std::vector<CatchupDto> out;
    for (const Json& item : extractList(body))
        out.push_back(CatchupDto::fromJson(item));
    co_return out;
}

std::vector<Json> TessalyApiClient::extractList(const Json& body) {
    const Json* list = nullptr;
    if (body.is_array())
        list = &body;
    else if (body.is_object())
        list = json::find(body, {"items", "data", "results", "rows"});
    std::vector<Json> out;
    if (list && list->is_array())
        for (const Json& element : *list)
            if (element.is_object())
                out.push_back(element);
    return out;
}

} // namespace tessaly::contract

#pragma once

#include "app/app_contract/contract_dtos.h"
#include "app/core/errors.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace tessaly::api {
class ApiClient;
}

namespace tessaly::contract {

// The contract endpoints, on the gateway's origin outside its "/v1" base.
class TessalyEndpoints {
public:
    static QString institutionDashboard();
    static QString rosterDay();
    static QString catchups();
    // The path trimmed, without leading slashes, after "/app/".
    static QString buildAppPath(const QString& path);
};

// Every failed contract request. The message is fit to show; the status is absent when no
// answer arrived.
class TessalyApiError : public TessalyException {
public:
    TessalyApiError(QString message, std::optional<int> statusCode);

    std::optional<int> statusCode() const { return statusCode_; }
    // "TessalyApiError (404): Feature unavailable on this backend."
    QString toString() const;
    QString logDetail() const override { return toString(); }

    // From a failure of the HTTP client; none for anything else (a cancellation, a decoding
    // fault), which passes on unchanged.
    static std::optional<TessalyApiError> fromError(const std::exception_ptr& error);

    static inline const QString kRequestFailed =
        QStringLiteral("Request failed. Please try again.");

private:
    std::optional<int> statusCode_;
};

class TessalyApiClient {
public:
    // `client` is bound to the gateway's origin; required.
    explicit TessalyApiClient(std::shared_ptr<api::ApiClient> client);

    QCoro::Task<DashboardSnapshotDto> getInstitutionDashboard(QString day, QString franchiseId);
    QCoro::Task<RosterDayDto> getRosterDay(QString day, QString franchiseId);
    QCoro::Task<std::vector<CatchupDto>> getCatchups(QString franchiseId);

    // The objects of a list answer: an array, else the first present of "items", "data",
    // "results", "rows" when it is an array.
    static std::vector<Json> extractList(const Json& body);

private:
    QCoro::Task<Json> get(QString path, QList<QPair<QString, QString>> query);

    std::shared_ptr<api::ApiClient> client_;
};

} // namespace tessaly::contract

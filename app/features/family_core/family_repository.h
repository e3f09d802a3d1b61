#pragma once

#include "app/core/http/http_types.h"
#include "app/core/json.h"
#include "app/features/family_core/family_records.h"
#include "app/features/family_core/family_request_error.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::http {
class HttpTransport;
}
namespace tessaly::api {
class SessionGateLink;
}

namespace tessaly::family {

struct FamilyRepositoryOptions {
    QString basePath = QStringLiteral("/families");
    // Requests are refused while true; none: a credential change under way, signed out, or a
    // protected Kid Mode return pending.
    std::function<bool()> blocked;
    // The current sync scope; none: resolveCurrentSyncScope.
    std::function<QCoro::Task<std::optional<QString>>()> scope;
    // The bearer; none: TessalySessionAuth::currentToken.
    std::function<QCoro::Task<std::optional<QString>>()> token;
    // The plain transport under the repository's own client; none: a new one.
    std::shared_ptr<http::HttpTransport> transport;
    // Told of every answer; none: the process-wide validity gate.
    std::shared_ptr<api::SessionGateLink> gate;
    // The gateway base URL ending in "/v1"; none: GatewayConfig::baseUrl.
    std::function<QString()> gatewayBaseUrl;
    // Maps the chosen time-out to the one used (tests shorten it); none: as chosen.
    std::function<std::chrono::milliseconds(std::chrono::milliseconds)> timeout;
};

// What a request sends besides its path.
struct FamilyCall {
    std::optional<QString> after;       // replaces the path's whole query
    std::optional<Json> body;           // makes it a POST of this JSON
    std::optional<QByteArray> bytes;    // makes it a PUT of these bytes
    std::optional<QString> contentType; // in place of "application/json"
};

// The one client of the family and player services. A repository serves the signed-in scope of
// its first request only; after an account change every request fails with "Your account
// changed. Reopen My Family." and the owner makes a new one. Its owner closes it (the destructor
// does too); requests in flight keep the shared state alive, never the repository.
class FamilyRepository {
public:
    using Options = FamilyRepositoryOptions;

    explicit FamilyRepository(Options options = {});
    virtual ~FamilyRepository();
    FamilyRepository(const FamilyRepository&) = delete;
    FamilyRepository& operator=(const FamilyRepository&) = delete;

    const QString& basePath() const;

    // The answer as a JSON object; a body that is no object throws FamilyFormatError.
    QCoro::Task<Json> request(QString path, std::optional<QString> after = std::nullopt,
                              std::optional<Json> body = std::nullopt);
    // The envelope: the raw answer of status 200 to 299; every failure a FamilyRequestException.
    QCoro::Task<http::HttpResponse> requestResponse(QString path, FamilyCall call = {});

    // Final: later requests fail with "Please sign in to open My Family.", those in flight with
    // "Your account changed. Reopen My Family.".
    void close();
    bool isClosed() const;

    // The measurement label of a request by its path and whether it has a body.
    static QString stage(const QString& path, bool hasBody);
    // The time-out over the whole exchange: 60 s for ".../file", 35 s for "/lesson/start" on
    // "/player", else 15 s.
    static std::chrono::milliseconds timeoutFor(const QString& basePath, const QString& path);
    // The user's text of a refused answer (status table, conflict table).
    static QString failureMessage(const QString& basePath, const QString& path, int status,
                                  const std::optional<QString>& code, const QByteArray& body);

    // Resources of the family services (base path "/families").
    QCoro::Task<FamilyPage<FamilySummary>> families(std::optional<QString> after = std::nullopt);
    QCoro::Task<FamilyPage<FamilyLinkCandidate>>
    candidates(std::optional<QString> after = std::nullopt);
    // Creates the missing home rewards accounts of the page first, then reads it again once.
    QCoro::Task<FamilyPage<FamilyPlayer>> players(QString familyId,
                                                  std::optional<QString> after = std::nullopt);
    QCoro::Task<FamilySummary> create();
    QCoro::Task<void> link(QString familyId, FamilyLinkCandidate candidate);
    QCoro::Task<FamilyPlayer> progress(QString familyId, QString playerId);
    // GET (no bytes) or PUT (bytes) of a school record's file; "Invalid school file." before
    // any request for a bad path or more than kSchoolFileLimit bytes.
    QCoro::Task<QByteArray> schoolFile(QString path, std::optional<QByteArray> bytes = std::nullopt,
                                       std::optional<QString> contentType = std::nullopt);
    // True exactly when "/capabilities" answers "familyHub": true.
    QCoro::Task<bool> enabled();

    static constexpr qint64 kSchoolFileLimit = 10 * 1024 * 1024;

    struct State;

protected:
    std::shared_ptr<State> state_;
};

} // namespace tessaly::family

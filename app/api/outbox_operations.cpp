#include "app/api/outbox_operations.h"

#include "app/api/api_errors.h"
#include "app/api/outbox_answers.h"
#include "app/core/http/http_transport.h"
#include "app/core/json_numbers.h"
#include "app/sync/node_sync_service.h"

#include <cmath>

namespace tessaly::sync {

namespace {

// The readers of outbox payload members. They never fail.

// The member's text trimmed; none when missing or blank.
std::optional<QString> str(const Json& payload, const char* name) {
    const Json* value = outboxMember(payload, name);
    if (!value)
        return std::nullopt;
    const QString text = outboxText(*value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString strOr(const Json& payload, const char* name, const QString& fallback) {
    return str(payload, name).value_or(fallback);
}

// An integer as it is, another number truncated toward zero, else the text as an integer.
std::optional<qint64> asInt(const Json& payload, const char* name) {
    const Json* value = outboxMember(payload, name);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return json::asWhole<qint64>(*value);
    if (value->is_number_float())
        return json::truncatedWhole<qint64>(value->get<double>());
    bool ok = false;
    const qint64 parsed = outboxText(*value).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return parsed;
}

std::optional<Json> intJson(const Json& payload, const char* name) {
    const auto value = asInt(payload, name);
    if (!value)
        return std::nullopt;
    return Json(*value);
}

Json mapOf(const Json& payload, const char* name) {
    const Json* value = outboxMember(payload, name);
    return value && value->is_object() ? *value : Json::object();
}

Json mapList(const Json& payload, const char* name) {
    Json list = Json::array();
    const Json* value = outboxMember(payload, name);
    if (!value || !value->is_array())
        return list;
    for (const Json& item : *value) {
        if (item.is_object())
            list.push_back(item);
    }
    return list;
}

std::string s(const QString& text) {
    return json::toStd(text);
}

// The one assignment the local catch-up row stands for, found by learner, day, slot and target.
QCoro::Task<Json> matchingAssignment(api::NodeBackendApi& api, const Json& payload) {
    const QString learner = strOr(payload, "studentSlug", QString());
    auto fetch = api.getCatchupAssignments(learner);
    const Json assignments = co_await std::move(fetch);
    std::optional<Json> kept = matchingCatchupAssignment(assignments, payload);
    if (!kept)
        throw OutboxRefusal(kCatchupNotSynced);
    Json match = std::move(*kept);
    co_return match;
}

// A credential fixed at the moment it was read: the client never reads the store again.
class FixedBearer : public api::BearerSource {
public:
    explicit FixedBearer(QString token) : token_(std::move(token)) {}
    QCoro::Task<std::optional<QString>> readToken() override { return answer(); }
    QCoro::Task<std::optional<QString>> readNodeToken() override { return answer(); }
    QCoro::Task<std::optional<QString>> ensureNodeTokenFromMainToken() override { return answer(); }
    QCoro::Task<std::optional<QString>> readCorvantaToken() override { return none(); }
    QCoro::Task<void> writeCorvantaToken(QString) override { return refuse(); }
    QCoro::Task<void> clearCorvantaToken() override { return refuse(); }
    QCoro::Task<void> writeMainToken(QString) override { return refuse(); }
    QCoro::Task<void> saveNodeToken(QString) override { return refuse(); }

private:
    QCoro::Task<std::optional<QString>> answer() {
        std::optional<QString> token = token_;
        co_return token;
    }
    static QCoro::Task<std::optional<QString>> none() { co_return std::nullopt; }
    static QCoro::Task<void> refuse() {
        throw TessalyException(QStringLiteral("The outbox's client does not store tokens."));
        co_return;
    }
    QString token_;
};

} // namespace

QCoro::Task<void> executeOperation(api::NodeBackendApi& api, QString entityId, QString entityType,
                                   QString op, Json payload) {
    if (op == ops::kLessonCompleted) {
        const Json* slug = outboxMember(payload, "studentSlug");
        auto call = api.postLessonCompletion(payload, slug ? outboxText(*slug) : QString());
        co_await std::move(call);
    } else if (op == ops::kSaveStudentSettings) {
        const auto revision = asInt(payload, "_settingsUpdatedAtMs");
        Json settings = payload;
        settings.erase("_settingsUpdatedAtMs");
        auto call = api.postStudentSettingsSync(entityId, std::move(settings), revision);
        co_await std::move(call);
    } else if (op == ops::kSaveSelectedFile) {
        auto call = api.postSelectedFileSync(
            strOr(payload, "studentSlug", entityId), strOr(payload, "feature", QString()),
            strOr(payload, "fileName", QString()), strOr(payload, "language", QString()),
            asInt(payload, "speedMs"));
        co_await std::move(call);
    } else if (op == ops::kScheduleSyncDay) {
        std::optional<QString> space;
        if (const Json* value = outboxMember(payload, "teachingSpaceSlug"))
            space = outboxText(*value).trimmed();
        auto call = api.postScheduleSyncDay(
            strOr(payload, "day", QString()), Json(s(strOr(payload, "weekDay", QString()))),
            strOr(payload, "franchiseId", QString()), mapList(payload, "rows"), space);
        co_await std::move(call);
    } else if (op == ops::kRosterMove) {
        auto call = api.postRosterMove(
            strOr(payload, "studentSlug", entityId), strOr(payload, "fromSlot", QString()),
            strOr(payload, "toSlot", QString()), intJson(payload, "studentId"),
            intJson(payload, "fromScheduleId"), intJson(payload, "toScheduleId"));
        co_await std::move(call);
    } else if (op == ops::kRosterRemove) {
        auto call = api.postRosterRemove(
            strOr(payload, "studentSlug", entityId), strOr(payload, "fromSlot", QString()),
            intJson(payload, "studentId"), intJson(payload, "fromScheduleId"));
        co_await std::move(call);
    } else if (op == ops::kRosterCatchup) {
        api::NodeBackendApi::RosterCatchup catchup;
        catchup.studentSlug = strOr(payload, "studentSlug", entityId);
        catchup.day = strOr(payload, "day", QString());
        catchup.slot = strOr(payload, "slot", QString());
        catchup.target = strOr(payload, "target", QStringLiteral("center"));
        catchup.taskType = QStringLiteral("catchup_lesson");
        catchup.guardianId = strOr(payload, "guardianId", QString());
        catchup.franchiseId = strOr(payload, "franchiseId", QString());
        auto call = api.postRosterCatchup(std::move(catchup));
        co_await std::move(call);
    } else if (op == ops::kCatchupComplete) {
        auto call = api.completeCatchupAssignment(strOr(payload, "assignmentId", entityId),
                                                  mapOf(payload, "result"));
        co_await std::move(call);
    } else if (op == ops::kCatchupCompleteLocal) {
        auto lookup = matchingAssignment(api, payload);
        const Json match = co_await std::move(lookup);
        if (match.value("status", Json()) != Json("completed")) {
            auto call =
                api.completeCatchupAssignment(catchupAssignmentId(match), mapOf(payload, "result"));
            co_await std::move(call);
        }
    } else if (op == ops::kCatchupRemoveLocal) {
        auto lookup = matchingAssignment(api, payload);
        const Json match = co_await std::move(lookup);
        auto call = api.removeCatchupAssignment(catchupAssignmentId(match));
        co_await std::move(call);
    } else if (op == ops::kXpAdd) {
        auto eventId = str(payload, "eventId");
        if (!eventId)
            eventId = str(payload, "sessionId");
        auto call =
            api.postXpAdd(strOr(payload, "studentSlug", entityId), asInt(payload, "xp").value_or(0),
                          strOr(payload, "reason", QString()), eventId.value_or(QString()));
        co_await std::move(call);
    } else if (op == ops::kNotificationSend) {
        auto call = api.postNotificationSend(
            strOr(payload, "title", QString()), strOr(payload, "body", QString()),
            strOr(payload, "studentSlug", QString()), strOr(payload, "franchiseId", QString()));
        co_await std::move(call);
    } else {
        throw OutboxRefusal(QStringLiteral("Unsupported sync op: ") + op + QStringLiteral(" (") +
                            entityType + u'/' + entityId + u')');
    }
}

NodeOutboxGateway::NodeOutboxGateway(std::shared_ptr<api::NodeBackendApi> api)
    : api_(api ? std::move(api)
               : throw TessalyException(QStringLiteral("The outbox gateway needs a client."))) {}

QCoro::Task<void> NodeOutboxGateway::execute(QString entityId, QString entityType, QString op,
                                             Json payload) {
    std::optional<GatewayCallError> failed;
    try {
        auto call = executeOperation(*api_, entityId, entityType, op, std::move(payload));
        co_await std::move(call);
    } catch (const api::ApiException& e) {
        failed.emplace(e.statusCode(), e.body(), e.logDetail());
    }
    if (failed)
        throw *failed;
}

OutboxAccessSource nodeOutboxAccess(NodeOutboxAccessOptions options) {
    if (!options.isAffiliated || !options.readCredential || !options.isPlayerCredential)
        throw TessalyException(
            QStringLiteral("The outbox's gateway access needs affiliation and credential."));
    if (!options.client.transport)
        options.client.transport = std::make_shared<http::HttpTransport>();
    auto shared = std::make_shared<NodeOutboxAccessOptions>(std::move(options));
    return [shared]() -> QCoro::Task<std::optional<OutboxAccess>> {
        const bool affiliated = shared->isAffiliated();
        auto read = shared->readCredential();
        const QString credential = (co_await std::move(read)).trimmed();
        if (credential.isEmpty())
            co_return std::nullopt;
        const bool child = shared->isPlayerCredential(credential);
        if (!affiliated && !child)
            co_return std::nullopt;
        api::NodeApiClient::Options client = shared->client;
        client.links.tokens = std::make_shared<FixedBearer>(credential);
        auto node = std::make_shared<api::NodeApiClient>(std::move(client));
        OutboxAccess access{std::make_shared<NodeOutboxGateway>(
                                std::make_shared<api::NodeBackendApi>(std::move(node))),
                            child};
        co_return access;
    };
}

} // namespace tessaly::sync

/*
 * Turns the gateway's learner list into StudentDto values, laying the settings saved on the device
 * over each row first. The staff path settles a tenant and a centre, asks the gateway with up to
 * three queries, writes each learner to the local database and then starts its roster push. An
 * exception anywhere on that path switches to the local rows of the active centre or tenant. The
 * linked-learner path stands apart: it stores nothing, has no local fallback and throws on an
 * answer it cannot confirm or read. All of these reads go through the same merge step, so online
 * and offline rows get the same overlay.
 */
#include "app/repositories/gateway_student_repository.h"

#include "app/api/api_errors.h"
#include "app/api/gateway_client.h"
#include "app/core/detach.h"
#include "app/core/json_text.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/progress_rows.h"
#include "app/db_helper/student_rows.h"
#include "app/roster/centre_roster_repository.h"
#include "app/session/tenant/active_tenant_store.h"

#include <stdexcept>

namespace tessaly::repositories {

using api::StudentDto;

namespace {

using Query = QList<QPair<QString, QString>>;

// The order of the candidates is their precedence: {nullopt, "  ", " c7 "} gives "c7". When none
// has text the result is an empty string, which the callers test for.
QString firstNonEmpty(std::initializer_list<std::optional<QString>> candidates) {
    for (const auto& c : candidates) {
        const QString t = c.value_or(QString()).trimmed();
        if (!t.isEmpty())
            return t;
    }
    return {};
}

// Looks at the first centre only. A key that is absent, null or blank passes the turn to the next
// one, so {"centreId": null, "franchiseSlug": "north"} gives "north".
QString bootstrapCentreId(const std::optional<AppSession>& session) {
    if (!session || !session->bootstrap() || session->bootstrap()->centres.isEmpty())
        return {};
    const Json& first = session->bootstrap()->centres.first();
    if (!first.is_object())
        return {};
    for (const char* key : {"centreId", "centre_id", "franchiseSlug", "franchise_slug", "id"}) {
        const auto it = first.find(key);
        if (it != first.end() && !it->is_null()) {
            const QString t = json::textOf(*it).trimmed();
            if (!t.isEmpty())
                return t;
        }
    }
    return {};
}

// A blank value adds no parameter at all, so a query built from unknown ids stays empty;
// listOnline relies on that to skip it.
void addIfSet(Query& q, const char* key, const QString& value) {
    if (!value.isEmpty())
        q.append({QString::fromLatin1(key), value});
}

// `setting` is looked up in the saved map and `column` is overwritten in the row. A setting may
// appear in several entries to fill several columns.
struct Overlay {
    const char* setting;
    const char* column;
};
// `language` fills two columns; the rest one each. Sections, narration, tested speeds and
// profile values stay as the server sent them.
constexpr Overlay kOverlay[] = {
    {"language", "learning_language"},
    {"language", "online_language"},
    {"level", "online_level"},
    {"story", "online_story"},
    {"storyLabel", "online_story_label"},
    {"readingWpm", "online_reading_speed"},
    {"readingMethod", "online_reading_method"},
    {"spellingMs", "online_spelling_speed"},
    {"percepReadingFile", "online_percep_reading"},
    {"percepReadingSpeed", "online_percep_reading_speed"},
    {"percepReadingMethod", "online_percep_reading_method"},
    {"percepSpellingFile", "online_percep_spelling"},
    {"percepSpellingSpeedMs", "online_percep_spelling_speed"},
    {"percepSpellingAdvFile", "online_percep_spelling_adv"},
    {"percepSpellingAdvSpeedMs", "online_percep_spelling_adv_speed"},
    {"ticketGroup", "online_ticket_group"},
    {"ticketSpeedMs", "online_ticket_speed"},
    {"ticketType", "online_ticket_type"},
    {"ticketSelected", "online_ticket_selected"},
    {"onlineColumns", "online_columns"},
    {"onlinePercepColumns", "online_percep_columns"},
};

} // namespace

// The returned function holds its own share of the roster repository, which therefore lives at
// least as long as the function. A null pointer is refused here, not at the first push.
RosterPushStarter rosterPushStarter(std::shared_ptr<roster::CentreRosterRepository> roster) {
    if (!roster)
        throw std::invalid_argument("rosterPushStarter needs the roster repository");
    return [roster](QString slug, std::optional<QString> franchiseId) {
        // It logs its own failures.
        async::detach(QStringLiteral("centre.roster.push"),
                      roster->syncStudentBySlug(std::move(slug), std::move(franchiseId)));
    };
}

// An empty std::function tests false just like a null pointer, so one check covers both and the
// methods call every dependency unchecked. `tenants` and `database` are plain pointers: they are
// not owned and must outlive this object and its running tasks.
GatewayStudentRepository::GatewayStudentRepository(Deps deps) : deps_(std::move(deps)) {
    if (!deps_.client || !deps_.tenants || !deps_.database || !deps_.session ||
        !deps_.legacySession || !deps_.startRosterPush || !deps_.loadSavedSettings)
        throw std::invalid_argument("GatewayStudentRepository needs every dependency");
}

// A row that is no object is replaced by an empty one; it then has no slug to look up and comes
// back as {}.
QCoro::Task<Json> GatewayStudentRepository::mergeSavedSettingsIntoStudentRow(Json row) {
    Json merged = row.is_object() ? row : Json::object();
    QString key;
    for (const char* k :
         {"slug", "student_slug", "studentSlug", "studentNumber", "student_number"}) {
        key = json::firstText(merged, {k}).trimmed();
        if (!key.isEmpty())
            break;
    }
    if (key.isEmpty())
        co_return merged;
    std::optional<Json> saved;
    // A failed load leaves `saved` empty, so one learner's unreadable settings cost only the
    // overlay and not the whole list.
    try {
        auto load = deps_.loadSavedSettings(key);
        saved = co_await std::move(load);
    } catch (...) {
        debugLog(QStringLiteral("[gateway.students] saved settings unreadable for ") + key + u' ' +
                 logErrorText(std::current_exception()));
    }
    if (!saved || !saved->is_object() || saved->empty())
        co_return merged;
    // Only a setting that carries a value wins; absent, null and blank ones keep the server's
    // column, while 0 and false do overwrite. Saved {"language": "fr", "level": ""} sets
    // learning_language and online_language to "fr" and leaves online_level alone.
    for (const Overlay& o : kOverlay) {
        const auto it = saved->find(o.setting);
        if (it == saved->end() || it->is_null())
            continue;
        if (it->is_string() && json::toQString(*it).trimmed().isEmpty())
            continue;
        merged[o.column] = *it;
    }
    co_return merged;
}

QCoro::Task<QList<StudentDto>> GatewayStudentRepository::listStudents(ListOptions options) {
    // The optional tells failure from an empty answer: an online list without learners is returned
    // as it is, and only an exception leads to the local rows. The fallback waits until after the
    // catch block because co_await is not allowed inside a handler.
    std::optional<QList<StudentDto>> online;
    try {
        auto task = listOnline(std::move(options));
        online = co_await std::move(task);
    } catch (...) {
        debugLog(QStringLiteral("[gateway.students] list failed, answering the local learners: ") +
                 logErrorText(std::current_exception()));
    }
    if (online) {
        QList<StudentDto> out = std::move(*online);
        co_return out;
    }
    auto offline = listOffline();
    co_return co_await std::move(offline);
}

QCoro::Task<QList<StudentDto>> GatewayStudentRepository::listOnline(ListOptions options) {
    session::ActiveTenantContext context;
    // Carries the failure out of the catch block, where nothing can be awaited. The context held
    // by the tenant store then takes the place of the refreshed one.
    bool refreshed = false;
    try {
        auto refresh = deps_.tenants->refreshFromMe(*deps_.client);
        context = co_await std::move(refresh);
        refreshed = true;
    } catch (...) {
        debugLog(QStringLiteral("[gateway.students] profile refresh failed: ") +
                 logErrorText(std::current_exception()));
    }
    if (!refreshed) {
        co_await deps_.tenants->ensureHydrated();
        context = deps_.tenants->current();
    }
    const std::optional<AppSession> session = deps_.session();
    auto readLegacy = deps_.legacySession();
    const SessionData legacy = co_await std::move(readLegacy);

    // Precedence runs from the caller's override through the tenant context and the session's
    // active tenant to the first tenant the session lists.
    const QString tenant = firstNonEmpty({options.tenantIdOverride, context.tenantId,
                                          session ? session->activeTenantId() : std::nullopt,
                                          session && !session->tenantIds().isEmpty()
                                              ? std::optional<QString>(session->tenantIds().first())
                                              : std::nullopt});
    const QString centre = firstNonEmpty({options.centreIdOverride, context.centreId,
                                          bootstrapCentreId(session), legacy.franchiseId});

    // With tenant "t1" and centre "c7", a asks for both, b for the centre alone and c for the
    // tenant alone. The centre goes out under three parameter names with the same value. Without a
    // centre b stays empty.
    Query a, b, c;
    addIfSet(a, "tenantId", tenant);
    for (Query* q : {&a, &b}) {
        addIfSet(*q, "centreId", centre);
        addIfSet(*q, "franchiseId", centre);
        addIfSet(*q, "franchiseSlug", centre);
    }
    addIfSet(c, "tenantId", tenant);

    Json rows = Json::array();
    // The first answer with rows ends the loop, so a wider query runs only after a narrower one
    // found nobody. A request that throws is not followed by the next query; the exception goes to
    // listStudents. With neither id known nothing is requested.
    for (const Query& q : {a, b, c}) {
        if (q.isEmpty())
            continue;
        auto get = deps_.client->getJsonList(QStringLiteral("/app/students"), q);
        rows = co_await std::move(get);
        if (!rows.empty())
            break;
    }

    QList<StudentDto> students;
    for (const Json& row : rows) {
        auto merge = mergeSavedSettingsIntoStudentRow(row);
        const Json merged = co_await std::move(merge);
        students << StudentDto::fromJson(merged);
    }

    // The key the learners are stored under: the centre, else the tenant, else the first tenant of
    // the context. If it stays unset, the database gets an empty string and the push gets no
    // franchise.
    std::optional<QString> storeKey;
    if (!centre.isEmpty())
        storeKey = centre;
    else if (!tenant.isEmpty())
        storeKey = tenant;
    else if (!context.tenantIds.isEmpty())
        storeKey = context.tenantIds.first();

    // The row must be stored before its push starts, because the roster's push by slug reads the
    // learner back from the database. A failing upsert ends the online path, and listStudents then
    // answers from the local rows.
    for (const StudentDto& s : students) {
        auto upsert = deps_.database->upsertStudentFromApi(db::variantMapFromJson(s.toJson()),
                                                           storeKey.value_or(QString()));
        co_await std::move(upsert);
        deps_.startRosterPush(s.slug, storeKey);
    }
    co_return students;
}

QCoro::Task<QList<StudentDto>> GatewayStudentRepository::listOffline() {
    const session::ActiveTenantContext& context = deps_.tenants->current();
    QString id = (context.centreId ? context.centreId : context.tenantId).value_or(QString());
    id = id.trimmed();
    // A blank id is replaced so that the query never runs with an empty franchise.
    if (id.isEmpty())
        id = QStringLiteral("-1");
    auto read = deps_.database->getStudentsForFranchise(id);
    const db::SqlRows rows = co_await std::move(read);
    QList<StudentDto> students;
    for (const db::SqlRow& row : rows) {
        auto merge = mergeSavedSettingsIntoStudentRow(db::rowToJson(row));
        const Json merged = co_await std::move(merge);
        students << StudentDto::fromJson(merged);
    }
    co_return students;
}

QCoro::Task<QList<StudentDto>>
GatewayStudentRepository::fetchLinkedStudents(std::optional<QString> centreId, QString tenantId) {
    const QString path = QStringLiteral("/app/students");
    Query query{{QStringLiteral("tenantId"), tenantId}};
    if (centreId && !centreId->isEmpty())
        query.append({QStringLiteral("centreId"), *centreId});
    auto get = deps_.client->get(path, query);
    const http::HttpResponse response = co_await std::move(get);
    // Any status but 200 is an error here, other success codes included.
    if (response.statusCode != 200)
        throw api::GatewayHttpException(response.statusCode, QStringLiteral("GET"), path,
                                        QString::fromUtf8(response.raw));

    // The source is judged before the body is read, ignoring case and surrounding spaces. An
    // answer without the header goes on to the checks of its body.
    if (const auto source = response.headers.value(kSourceHeader);
        source && source->trimmed().toLower() != u"corvanta")
        throw api::StateError(
            QStringLiteral("Current student relationships could not be confirmed."));

    const std::optional<Json> body = json::parse(response.raw);
    if (!body)
        throw TessalyException(QStringLiteral("The gateway answer is not valid JSON."));
    Json list;
    if (body->is_array()) {
        list = *body;
    } else if (body->is_object()) {
        // The first key with a non-null value decides. {"items": null, "students": []} uses
        // students, whereas {"items": {}, "students": []} is refused, as items is taken and is no
        // array.
        for (const char* key : {"items", "students", "data"}) {
            const auto it = body->find(key);
            if (it != body->end() && !it->is_null()) {
                list = *it;
                break;
            }
        }
    }
    const auto invalid = [] {
        return LinkedStudentsFormatError(QStringLiteral("Invalid linked student list."));
    };
    if (!list.is_array())
        throw invalid();
    // Every item is checked before any settings are loaded, so one bad entry rejects the whole
    // answer instead of giving a shortened list.
    for (const Json& item : list)
        if (!item.is_object())
            throw invalid();

    QList<StudentDto> students;
    for (const Json& item : list) {
        auto merge = mergeSavedSettingsIntoStudentRow(item);
        const Json merged = co_await std::move(merge);
        StudentDto dto = StudentDto::fromJson(merged);
        // The overlay writes no slug column, so this judges the identity the server sent.
        if (dto.slug.trimmed().isEmpty())
            throw LinkedStudentsFormatError(QStringLiteral("Missing linked student identity."));
        students << std::move(dto);
    }
    co_return students;
}

} // namespace tessaly::repositories

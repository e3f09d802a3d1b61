/*
 * Maintains the parent's learning-world context and connects the account to a tenant. refresh()
 * builds the context from the gateway's bootstrap map and stores it as JSON in the preferences;
 * cached() reads that copy back through the same fromJson(), or rebuilds a context from the active
 * tenant store. connect() trades credentials for a token and writes the tokens and session only if
 * the account stayed the same during its waits. The remaining code picks the names to display and
 * opens the enrolment link.
 */
#include "app/features/public/parent_tenant_service.h"

#include "app/api/api_errors.h"
#include "app/api/auth_api.h"
#include "app/api/gateway_api_client.h"
#include "app/api/path_segment.h"
#include "app/api/session_links.h"
#include "app/config/build_settings.h"
#include "app/config/gateway_config.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/services/scope_changes.h"
#include "app/session/session_storage.h"
#include "app/session/tenant/active_tenant_store.h"

#include <QObject>
#include <QUrlQuery>
#include <stdexcept>

namespace tessaly::parent {
namespace {

// A value without a text form of its own is written as JSON, so an id sent as the number 12 still
// becomes "12".
QString textForm(const Json& value) {
    if (auto text = json::asString(value))
        return *text;
    return QString::fromUtf8(json::dump(value));
}

// The value under the key as text; none when absent or null.
std::optional<QString> textAt(const Json& map, const char* key) {
    if (!map.is_object())
        return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    return textForm(*it);
}

bool scopeUnsettled() {
    return SessionScopeChanges::credentialChangeInProgress() || SessionScopeChanges::signedOut() ||
           SessionScopeChanges::protectedReturnPending();
}

// "north-side" reads "North Side".
QString titleFromId(const QString& id) {
    // Empty parts are skipped, so "a--b" gives "A B"; letters after the first keep their case.
    QStringList words;
    for (const QString& part : id.split(u'-', Qt::SkipEmptyParts))
        words << part.left(1).toUpper() + part.mid(1);
    return words.join(u' ');
}

} // namespace

bool ParentTenantContext::connected() const {
    // A context for the "public" tenant, or one without a centre, does not count as connected.
    return !tenantId.trimmed().isEmpty() && tenantId != u"public" && !centreId.trimmed().isEmpty();
}

ParentTenantContext ParentTenantContext::fromJson(const Json& map) {
    ParentTenantContext c;
    c.tenantId = textAt(map, "tenantId").value_or(QString());
    c.centreId = textAt(map, "centreId").value_or(QString());
    const Json* match = nullptr;
    if (map.is_object() && map.contains("centres") && map["centres"].is_array()) {
        for (const Json& centre : map["centres"]) {
            if (!centre.is_object())
                continue;
            const auto id = textAt(centre, "centreId");
            const auto slug = textAt(centre, "franchiseSlug");
            // The context's centreId may hold a centre's id or its franchise slug, so both are
            // compared and the first match wins.
            if ((id && *id == c.centreId) || (slug && *slug == c.centreId)) {
                match = &centre;
                break;
            }
        }
    }
    c.tenantName = textAt(map, "tenantName").value_or(c.tenantId);
    // A name given directly beats the one from the centres list. toJson() writes no such list, so
    // a context read back from the cache depends on this key.
    if (auto name = textAt(map, "centreName"))
        c.centreName = *name;
    else if (match)
        c.centreName = textAt(*match, "displayName").value_or(QString());
    c.parentDisplayName = map.is_object() && map.contains("parentDisplayName")
                              ? personName(map["parentDisplayName"])
                              : std::nullopt;
    return c;
}

Json ParentTenantContext::toJson() const {
    // The keys must stay the ones fromJson() reads, because cached() passes this text back to it.
    Json j = Json::object();
    j["tenantId"] = json::toStd(tenantId);
    j["tenantName"] = json::toStd(tenantName);
    j["centreId"] = json::toStd(centreId);
    j["centreName"] = json::toStd(centreName);
    // Left out when there is none, which fromJson() reads back as no name.
    if (parentDisplayName)
        j["parentDisplayName"] = json::toStd(*parentDisplayName);
    return j;
}

std::optional<QString> personName(const Json& value) {
    if (!value.is_string())
        return std::nullopt;
    return personName(std::optional<QString>(json::toQString(value)));
}

std::optional<QString> personName(const std::optional<QString>& value) {
    if (!value)
        return std::nullopt;
    const QString name = value->trimmed();
    // Role words that stand where a name belongs. The whole trimmed text is compared without
    // regard to case: "Guardian" gives no name, "Parent Lee" is kept.
    static const QStringList roles{QStringLiteral("parent"), QStringLiteral("guardian"),
                                   QStringLiteral("user"), QStringLiteral("unknown")};
    if (name.isEmpty() || roles.contains(name.toLower()))
        return std::nullopt;
    return name;
}

QString parentGreetingName(const std::optional<QString>& guardianName,
                           const std::optional<QString>& parentDisplayName) {
    // The parent's own display name comes first: with guardianName "Mina" and parentDisplayName
    // "guardian", the latter is dropped as a role word and "Mina" is returned.
    if (auto name = personName(parentDisplayName))
        return *name;
    if (auto name = personName(guardianName))
        return *name;
    return QStringLiteral("Parent");
}

ParentTenantService::ParentTenantService(Deps deps) : deps_(std::move(deps)) {
    if (!deps_.gateway || !deps_.tokens || !deps_.sessions || !deps_.tenants || !deps_.preferences)
        throw std::invalid_argument("ParentTenantService needs its gateway client, token store, "
                                    "session storage, tenant store and preferences");
}

QString ParentTenantService::cacheKey(const SessionData& session) {
    // Shared by cached() and refresh(); a change to the format makes contexts stored earlier
    // unreachable.
    return kCachePrefix + session.userSlug + u':' + session.guardianId;
}

QCoro::Task<std::optional<ParentTenantContext>> ParentTenantService::cached(SessionData session) {
    if (!session.isAuthenticated || session.userSlug.isEmpty())
        co_return std::nullopt;
    if (const auto text = deps_.preferences->getString(cacheKey(session))) {
        const auto decoded = json::parse(text->toUtf8());
        if (decoded && decoded->is_object()) {
            ParentTenantContext context = ParentTenantContext::fromJson(*decoded);
            // The stored context holds only for the centre the session names. After a change of
            // centre, or when the text cannot be parsed, the tenant store is asked instead.
            if (context.centreId == session.franchiseId)
                co_return context;
        }
    }
    // Must complete before current() is read, so that the answer comes from a loaded store.
    co_await deps_.tenants->ensureHydrated();
    const session::ActiveTenantContext active = deps_.tenants->current();
    const QString tenant = active.tenantId.value_or(QString());
    // The store may be on another centre than this session; its tenant is then not taken over.
    if (tenant.isEmpty() || active.centreId.value_or(QString()) != session.franchiseId)
        co_return std::nullopt;
    ParentTenantContext context;
    context.tenantId = tenant;
    // Points into active, a local copy that lives until the coroutine ends, so it stays valid
    // below.
    const Json* config = active.me && active.me->is_object() && active.me->contains("tenantConfig")
                             ? &(*active.me)["tenantConfig"]
                             : nullptr;
    // With a tenant config the name falls back to the bare id; without one the id is turned into a
    // title.
    if (config && config->is_object())
        context.tenantName = textAt(*config, "name").value_or(tenant);
    else
        context.tenantName = titleFromId(tenant);
    context.centreId = session.franchiseId;
    context.centreName = session.franchiseName;
    co_return context;
}

QCoro::Task<ParentTenantContext> ParentTenantService::refresh(SessionData session) {
    auto load = deps_.gateway->getMap(QStringLiteral("/app/bootstrap"));
    const Json bootstrap = co_await std::move(load);
    ParentTenantContext context = ParentTenantContext::fromJson(bootstrap);
    // Thrown before the write, so an answer without a tenant leaves the stored context as it was.
    if (context.tenantId.isEmpty())
        throw api::StateError(kNoTenant);
    // Without a signed-in user there is no key to store under; the context is still returned.
    if (session.isAuthenticated && !session.userSlug.isEmpty())
        co_await deps_.preferences->setString(cacheKey(session),
                                              QString::fromUtf8(json::dump(context.toJson())));
    co_return context;
}

QCoro::Task<Json> ParentTenantService::directory() {
    co_return co_await deps_.gateway->getList(QStringLiteral("/auth/tenants"));
}

QCoro::Task<void> ParentTenantService::connect(QString tenantId, QString email, QString password) {
    // The revision and the current token are both noted before the request and compared once it
    // has been answered.
    const int revision = SessionScopeChanges::revision();
    const std::optional<QString> before = co_await deps_.tokens->readToken();
    // Connecting adds a tenant to an account that is already signed in, so it needs an existing
    // token and no account change under way.
    if (!before || before->trimmed().isEmpty() || scopeUnsettled())
        throw api::StateError(kSignInFirst);

    Json body = Json::object();
    body["email"] = json::toStd(email.trimmed());
    body["password"] = json::toStd(password);
    body["device_name"] = "tessaly-parent";
    const QString path =
        QStringLiteral("/auth/tenants/") + api::pathSegment(tenantId) + QStringLiteral("/connect");
    auto request = deps_.gateway->postMap(path, std::move(body));
    const Json answer = co_await std::move(request);

    const QString jwt = textAt(answer, "tessalyJwt").value_or(QString()).trimmed();
    const QString userSlug = textAt(answer, "userSlug").value_or(QString()).trimmed();
    const QString centreId = textAt(answer, "centreId").value_or(QString()).trimmed();
    // The answer must name exactly the tenant that was asked for, as a string; otherwise its token
    // is refused before anything is stored.
    const auto answeredTenant = answer.find("tenantId");
    const bool sameTenant = answeredTenant != answer.end() && answeredTenant->is_string() &&
                            json::toQString(*answeredTenant) == tenantId;
    if (jwt.isEmpty() || userSlug.isEmpty() || centreId.isEmpty() || !sameTenant)
        throw api::StateError(kIncomplete);

    // Both reads come before the check, so that nothing is awaited between the check and the first
    // token write.
    const SessionData stored = co_await deps_.sessions->read();
    const std::optional<QString> after = co_await deps_.tokens->readToken();
    // Comparing the token as well catches one that was replaced without a new revision.
    if (scopeUnsettled() || SessionScopeChanges::revision() != revision || after != before)
        throw api::StateError(kAccountChanged);

    api::AuthSession login;
    login.token = jwt;
    login.role = textAt(answer, "role").value_or(QStringLiteral("guardian"));
    login.franchiseSlug = centreId;
    login.userSlug = userSlug;
    login.franchiseName = textAt(answer, "franchiseName").value_or(QString());
    // A missing name, or one that is only a role word, keeps the display name of the stored
    // session.
    login.displayName = answer.contains("displayName")
                            ? personName(answer["displayName"]).value_or(stored.displayName)
                            : stored.displayName;
    // Without a guardianId of its own, the account is known by its user slug.
    login.guardianId = textAt(answer, "guardianId").value_or(userSlug);
    if (answer.contains("studentSlugs") && answer["studentSlugs"].is_array())
        for (const Json& slug : answer["studentSlugs"])
            login.studentSlugs << textForm(slug);
    login.linkedStudents = Json::array();
    // Entries that are not objects are dropped, while the slugs above are kept whatever their
    // type, as text.
    if (answer.contains("linkedStudents") && answer["linkedStudents"].is_array())
        for (const Json& linked : answer["linkedStudents"])
            if (linked.is_object())
                login.linkedStudents.push_back(linked);

    // The same token goes to both places, and the session comes last: if a token write throws, no
    // session is written for it.
    co_await deps_.tokens->writeMainToken(jwt);
    co_await deps_.tokens->saveNodeToken(jwt);
    co_await deps_.sessions->write(login);
    debugLog(QStringLiteral("[worlds] connected to a learning world"));
}

QUrl ParentTenantService::vessaDravekEnrolmentUri() {
    // Built once, on the first call; a help number that changes later is not picked up.
    static const QUrl uri = [] {
        QString digits;
        // The path takes digits alone: "+1 (23) 45" becomes "/12345".
        for (const QChar ch : config::enrolmentHelpNumber())
            if (ch.isDigit())
                digits += ch;
        QUrl url;
        url.setScheme(QStringLiteral("https"));
        url.setHost(QString::fromUtf8(config::build::kEnrolmentChatHost));
        url.setPath(u'/' + digits);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("text"), QStringLiteral("Help"));
        url.setQuery(query);
        return url;
    }();
    return uri;
}

QCoro::Task<void>
ParentTenantService::openVessaDravekEnrolment(QPointer<QObject> screen,
                                              std::function<void(QString copyKey)> showNotice) {
    bool opened = false;
    if (!deps_.openLink) {
        debugLog(QStringLiteral("[worlds] no link opener is connected"));
    } else {
        try {
            auto open = deps_.openLink(vessaDravekEnrolmentUri());
            opened = co_await std::move(open);
        } catch (...) {
            // A throwing opener is treated like one that returns false: opened stays false and the
            // notice below follows.
            debugLog(QStringLiteral("[worlds] the enrolment link could not be handed on"));
        }
    }
    // The screen can be destroyed while the link is being opened. QPointer is then null and the
    // notice is dropped, since its callback may belong to that screen.
    if (!opened && screen && showNotice)
        showNotice(kEnrolFailedKey);
}

} // namespace tessaly::parent

#pragma once

#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace tessaly {
class Preferences;
class SessionStorage;
struct SessionData;
namespace api {
class BearerSource;
class GatewayApiClient;
} // namespace api
namespace session {
class ActiveTenantStore;
}
} // namespace tessaly

namespace tessaly::parent {

// The learning world (tenant and centre) a parent account is connected to.
struct ParentTenantContext {
    QString tenantId;
    QString tenantName;
    QString centreId;
    QString centreName;
    std::optional<QString> parentDisplayName; // a person's name, never "Parent" and the like

    bool connected() const;
    static ParentTenantContext fromJson(const Json& map);
    Json toJson() const;

    bool operator==(const ParentTenantContext&) const = default;
};

// A person's name: trimmed, not blank and not a role word ("parent", "guardian", ...).
std::optional<QString> personName(const Json& value);
std::optional<QString> personName(const std::optional<QString>& value);

// The tenant's name for the parent, else the guardian record's, else "Parent".
QString parentGreetingName(const std::optional<QString>& guardianName,
                           const std::optional<QString>& parentDisplayName);

// Serves the parent dashboard with its connected learning world, lists the worlds a parent may
// join and connects the parent to one, replacing the stored login only once all is checked.
class ParentTenantService {
public:
    // Hands a link to an outside application; false when nothing took it.
    using LinkOpener = std::function<QCoro::Task<bool>(QUrl)>;

    struct Deps {
        std::shared_ptr<api::GatewayApiClient> gateway;
        std::shared_ptr<api::BearerSource> tokens; // guarded token writes
        std::shared_ptr<SessionStorage> sessions;
        session::ActiveTenantStore* tenants = nullptr;
        Preferences* preferences = nullptr;
        LinkOpener openLink; // none: the enrolment link cannot be opened
    };

    static inline const QString kCachePrefix = QStringLiteral("parent_tenant_context_v1:");
    static inline const QString kSignInFirst =
        QStringLiteral("Sign in to Tessaly before connecting a Vadevera Varuv.");
    static inline const QString kIncomplete =
        QStringLiteral("The tenant returned an incomplete sign-in. Your current login was kept.");
    static inline const QString kAccountChanged =
        QStringLiteral("Account changed while connecting. Please try again.");
    static inline const QString kNoTenant = QStringLiteral("No connected tenant returned.");
    static inline const QString kEnrolFailedKey = QStringLiteral("worlds.enrolFailed");

    // Refuses missing parts but the link opener (std::invalid_argument).
    explicit ParentTenantService(Deps deps);

    QCoro::Task<std::optional<ParentTenantContext>> cached(SessionData session);
    QCoro::Task<ParentTenantContext> refresh(SessionData session);
    QCoro::Task<Json> directory();
    // Stores the new token and session only after every check passed; a failed write fails it.
    QCoro::Task<void> connect(QString tenantId, QString email, QString password);

    // The click-to-chat address of the enrolment number, from the build settings.
    static QUrl vessaDravekEnrolmentUri();
    // Opens the enrolment link; when it cannot be opened and the screen still exists, the
    // screen is told the copy key of the failure notice.
    QCoro::Task<void> openVessaDravekEnrolment(QPointer<QObject> screen,
                                               std::function<void(QString copyKey)> showNotice);

    static QString cacheKey(const SessionData& session);

private:
    Deps deps_;
};

} // namespace tessaly::parent

#include "app/features/student_sync/student_cloud_scope.h"

#include <stdexcept>

namespace tessaly::student_sync {

using app::cloud::CollectionRef;
using app::cloud::DocumentRef;

namespace {

// The first candidate whose trimmed text is not empty, else "".
QString firstNonEmpty(std::initializer_list<std::optional<QString>> candidates) {
    for (const auto& c : candidates)
        if (c && !c->trimmed().isEmpty())
            return c->trimmed();
    return {};
}

std::optional<QString> rowText(const std::optional<QVariantMap>& row, const char* key) {
    if (!row)
        return std::nullopt;
    const auto it = row->constFind(QString::fromLatin1(key));
    if (it == row->cend() || it->isNull() || !it->isValid())
        return std::nullopt;
    return it->toString();
}

} // namespace

std::optional<QString> StudentCloudScope::tenantId() const {
    if (type_ == Type::Tenant)
        return scopeId_;
    return std::nullopt;
}

std::optional<QString> StudentCloudScope::ownerUid() const {
    if (type_ == Type::Owner)
        return scopeId_;
    return std::nullopt;
}

DocumentRef StudentCloudScope::studentDoc() const {
    const QString root =
        type_ == Type::Tenant ? QStringLiteral("tenants") : QStringLiteral("owners");
    return DocumentRef::fromSegments({root, scopeId_, QStringLiteral("students"), studentSlug_});
}

CollectionRef StudentCloudScope::resultsCollection() const {
    return studentDoc().collection(QStringLiteral("results"));
}

DocumentRef StudentCloudScope::reportCardCurrentDoc() const {
    return studentDoc().collection(QStringLiteral("reportCards")).doc(QStringLiteral("current"));
}

DocumentRef StudentCloudScope::settingsDoc() const {
    return studentDoc().collection(QStringLiteral("settings")).doc(QStringLiteral("main"));
}

StudentCloudScopeResolver::StudentCloudScopeResolver(StudentCloudScopeOptions options)
    : options_(std::move(options)) {
    if (!options_.cloudInitialised || !options_.session)
        throw std::invalid_argument(
            "the learner cloud scope needs the cloud state and the session");
}

std::optional<AppSession> StudentCloudScopeResolver::session() const {
    return options_.session();
}

std::optional<StudentCloudScope>
StudentCloudScopeResolver::resolve(const QString& studentSlug,
                                   const std::optional<QVariantMap>& row) const {
    try {
        const QString slug = studentSlug.trimmed();
        if (slug.isEmpty() || !options_.documents || !options_.cloudInitialised())
            return std::nullopt;
        const std::optional<AppSession> session = options_.session();
        if (!session || !session->isAuthenticated())
            return std::nullopt;
        const auto& s = *session;
        const std::optional<QString> firstTenant =
            s.tenantIds().isEmpty() ? std::nullopt : std::optional<QString>(s.tenantIds().first());
        const std::optional<QString> bootstrapTenant =
            s.bootstrap() ? std::optional<QString>(s.bootstrap()->tenantId) : std::nullopt;
        const QString tenant =
            firstNonEmpty({s.activeTenantId(), s.centreId(), rowText(row, "tenant_id"),
                           rowText(row, "tenantId"), rowText(row, "franchise_id"),
                           rowText(row, "franchiseId"), rowText(row, "franchise_slug"),
                           rowText(row, "franchiseSlug"), firstTenant, bootstrapTenant});
        const QString centre =
            firstNonEmpty({s.centreId(), rowText(row, "centre_id"), rowText(row, "centreId"),
                           rowText(row, "franchise_id"), rowText(row, "franchiseId"),
                           rowText(row, "franchise_slug"), rowText(row, "franchiseSlug")});
        // Only stable ids act: an e-mail or a display name is not unique enough to own a tree.
        const QString cloudUser = options_.cloudUserId ? options_.cloudUserId() : QString();
        const std::optional<QString> bootstrapGuardian =
            s.bootstrap() ? std::optional<QString>(s.bootstrap()->guardianId) : std::nullopt;
        const QString acting =
            firstNonEmpty({cloudUser, s.userId(), s.guardianId(), bootstrapGuardian});

        StudentCloudScope scope;
        scope.documents_ = options_.documents;
        scope.studentSlug_ = slug;
        if (!centre.isEmpty())
            scope.centreId_ = centre;
        if (!tenant.isEmpty()) {
            scope.type_ = StudentCloudScope::Type::Tenant;
            scope.scopeId_ = tenant;
            scope.updatedBy_ = acting.isEmpty() ? tenant : acting;
            return scope;
        }
        if (acting.isEmpty())
            return std::nullopt;
        scope.type_ = StudentCloudScope::Type::Owner;
        scope.scopeId_ = acting;
        scope.updatedBy_ = acting;
        return scope;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace tessaly::student_sync

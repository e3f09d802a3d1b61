#pragma once

#include "app/cloud/document_store.h"
#include "app/session/app_session.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::student_sync {

// Where a learner's cloud copies live: tenants/{tenant}/students/{slug} for a centre,
// owners/{owner}/students/{slug} for a family. Made only by the resolver.
class StudentCloudScope {
public:
    enum class Type { Tenant, Owner };

    const std::shared_ptr<app::cloud::DocumentStore>& documents() const { return documents_; }
    Type type() const { return type_; }
    QString scopeType() const {
        return type_ == Type::Tenant ? QStringLiteral("tenant") : QStringLiteral("owner");
    }
    const QString& scopeId() const { return scopeId_; }
    const QString& studentSlug() const { return studentSlug_; }
    const QString& updatedBy() const { return updatedBy_; }
    const std::optional<QString>& centreId() const { return centreId_; }

    std::optional<QString> tenantId() const;
    std::optional<QString> ownerUid() const;
    app::cloud::DocumentRef studentDoc() const;
    app::cloud::CollectionRef resultsCollection() const;
    app::cloud::DocumentRef reportCardCurrentDoc() const;
    app::cloud::DocumentRef settingsDoc() const;

private:
    friend class StudentCloudScopeResolver;
    StudentCloudScope() = default;

    std::shared_ptr<app::cloud::DocumentStore> documents_;
    Type type_ = Type::Tenant;
    QString scopeId_;
    QString studentSlug_;
    QString updatedBy_;
    std::optional<QString> centreId_;
};

struct StudentCloudScopeOptions {
    // The document store; null when the application has no cloud client (no scope then).
    std::shared_ptr<app::cloud::DocumentStore> documents;
    // Whether the cloud client came up at start-up. Required.
    std::function<bool()> cloudInitialised;
    // The cloud sign-in's user id, empty when nobody is signed in. May be left empty.
    std::function<QString()> cloudUserId;
    // The current session, none before start-up made one. Required.
    std::function<std::optional<AppSession>()> session;
};

// Decides from the session, an optional learner row and the cloud sign-in which scope a
// learner's copies use. Synchronous; never throws.
class StudentCloudScopeResolver {
public:
    // Throws std::invalid_argument when a required part is missing.
    explicit StudentCloudScopeResolver(StudentCloudScopeOptions options);

    std::optional<StudentCloudScope>
    resolve(const QString& studentSlug,
            const std::optional<QVariantMap>& studentRow = std::nullopt) const;

    // The current session, as the resolver sees it.
    std::optional<AppSession> session() const;

private:
    StudentCloudScopeOptions options_;
};

// The name the scope keys carry for the one cloud app this application uses.
inline const QString kDefaultCloudAppName = QStringLiteral("[DEFAULT]");

} // namespace tessaly::student_sync

#pragma once

#include "app/core/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace tessaly {

class Preferences;
namespace api {
struct AuthSession;
}

// The legacy centre login's session as the preferences store keeps it.
struct SessionData {
    bool isLoaded = false;
    bool isAuthenticated = false;
    QString role;
    QString franchiseId;
    QString userSlug;
    QString franchiseName;
    QString displayName;
    QString guardianId;
    QStringList studentSlugs;
    QList<Json> linkedStudents;

    static SessionData notLoaded() { return {}; }
    // The signed-in state of a legacy login result.
    static SessionData fromSession(const api::AuthSession& session);
    static SessionData signedOut() {
        SessionData d;
        d.isLoaded = true;
        return d;
    }
};

namespace session_keys {
inline const QString role = QStringLiteral("session_role");
inline const QString franchiseSlug = QStringLiteral("session_franchise_slug");
inline const QString userSlug = QStringLiteral("session_user_slug");
inline const QString franchiseName = QStringLiteral("session_franchise_name");
inline const QString displayName = QStringLiteral("session_display_name");
inline const QString guardianId = QStringLiteral("session_guardian_id");
inline const QString studentSlugs = QStringLiteral("session_student_slugs");
inline const QString linkedStudentsJson = QStringLiteral("session_linked_students_json");
} // namespace session_keys

// Reads, writes and removes the stored legacy session.
class SessionStorage {
public:
    SessionStorage() = default;
    virtual ~SessionStorage() = default;

    // Signed out while Kid Mode holds the phone or when no role is stored.
    virtual QCoro::Task<SessionData> read();
    // The eight keys from a login result, in their table order.
    virtual QCoro::Task<void> write(api::AuthSession session);
    virtual QCoro::Task<void> clear();

protected:
    Preferences& preferences() const;
};

} // namespace tessaly

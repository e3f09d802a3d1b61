#include "app/session/session_storage.h"

#include "app/api/auth_api.h"
#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/services/shared_phone_vault.h"

namespace tessaly {

Preferences& SessionStorage::preferences() const {
    return Preferences::instance();
}

QCoro::Task<SessionData> SessionStorage::read() {
    const bool locked = co_await SharedPhoneVault::locked();
    if (locked)
        co_return SessionData::signedOut();
    Preferences& p = preferences();
    auto text = [&p](const QString& key) { return p.getString(key).value_or(QString()); };
    SessionData d;
    d.role = text(session_keys::role);
    if (d.role.isEmpty())
        co_return SessionData::signedOut();
    d.isLoaded = true;
    d.isAuthenticated = true;
    d.franchiseId = text(session_keys::franchiseSlug);
    d.userSlug = text(session_keys::userSlug);
    d.franchiseName = text(session_keys::franchiseName);
    d.displayName = text(session_keys::displayName);
    d.guardianId = text(session_keys::guardianId);
    d.studentSlugs = p.getStringList(session_keys::studentSlugs).value_or(QStringList());
    // A damaged list only loses the linked learners; the rest of the session stays usable.
    if (const auto linked = json::parse(text(session_keys::linkedStudentsJson).toUtf8());
        linked && linked->is_array()) {
        for (const Json& item : *linked) {
            if (item.is_object())
                d.linkedStudents.append(item);
        }
    }
    co_return d;
}

SessionData SessionData::fromSession(const api::AuthSession& session) {
    SessionData d;
    d.isLoaded = true;
    d.isAuthenticated = true;
    d.role = session.role;
    d.franchiseId = session.franchiseSlug;
    d.userSlug = session.userSlug;
    d.franchiseName = session.franchiseName;
    d.displayName = session.displayName;
    d.guardianId = session.guardianId;
    d.studentSlugs = session.studentSlugs;
    if (session.linkedStudents.is_array())
        for (const Json& item : session.linkedStudents)
            if (item.is_object())
                d.linkedStudents.append(item);
    return d;
}

namespace {

// A preference write of the stored session failed; the session then reads as signed out.
class SessionStorageException : public TessalyException {
public:
    explicit SessionStorageException(const QString& key)
        : TessalyException(QStringLiteral("could not store ") + key, NotForUsers{}) {}
};

// Each key of the session is written or the write fails, logged.
QCoro::Task<void> stored(QCoro::Task<bool> write, const QString& key) {
    const bool ok = co_await std::move(write);
    if (ok)
        co_return;
    debugLog(QStringLiteral("[session] could not store ") + key);
    throw SessionStorageException(key);
}

} // namespace

QCoro::Task<void> SessionStorage::write(api::AuthSession session) {
    Preferences& p = preferences();
    const Json linked = session.linkedStudents.is_array() ? session.linkedStudents : Json::array();
    // The role says that a session is stored: it goes first and comes back last, so a write cut
    // short reads as signed out, never as a session holding part of its data.
    co_await stored(p.remove(session_keys::role), session_keys::role);
    co_await stored(p.setString(session_keys::franchiseSlug, session.franchiseSlug),
                    session_keys::franchiseSlug);
    co_await stored(p.setString(session_keys::userSlug, session.userSlug), session_keys::userSlug);
    co_await stored(p.setString(session_keys::franchiseName, session.franchiseName),
                    session_keys::franchiseName);
    co_await stored(p.setString(session_keys::displayName, session.displayName),
                    session_keys::displayName);
    co_await stored(p.setString(session_keys::guardianId, session.guardianId),
                    session_keys::guardianId);
    co_await stored(p.setStringList(session_keys::studentSlugs, session.studentSlugs),
                    session_keys::studentSlugs);
    co_await stored(
        p.setString(session_keys::linkedStudentsJson, QString::fromUtf8(json::dump(linked))),
        session_keys::linkedStudentsJson);
    co_await stored(p.setString(session_keys::role, session.role), session_keys::role);
}

QCoro::Task<void> SessionStorage::clear() {
    Preferences& p = preferences();
    const QStringList keys{session_keys::role,         session_keys::franchiseSlug,
                           session_keys::userSlug,     session_keys::franchiseName,
                           session_keys::displayName,  session_keys::guardianId,
                           session_keys::studentSlugs, session_keys::linkedStudentsJson};
    for (const QString& key : keys)
        co_await p.remove(key);
}

} // namespace tessaly

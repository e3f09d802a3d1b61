/*
 * Builds a gateway student repository over a fake server and a real temporary database, together
 * with the helpers the parent data tests share. A test sets the plain fields, such as the session
 * or the saved settings, and the repository's callbacks read them at the time of each call. Those
 * callbacks hold a pointer to the fixture, so it must stay where it was built for as long as the
 * repository is used.
 */
#pragma once

#include "app/api/gateway_client.h"
#include "app/core/preferences.h"
#include "app/features/student_sync/student_store.h"
#include "app/repositories/gateway_student_repository.h"
#include "app/roster/centre_roster_repository.h"
#include "app/session/tenant/active_tenant_store.h"
#include "tests/api/api_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/temp_database.h"

#include <QHash>
#include <gtest/gtest.h>

namespace tessaly::test {

// The gateway on a fake server, a real database file, the tenant store over memory
// preferences, and fakes for the session, the saved settings and the roster pushes.
struct ParentDataFixture : ApiFixture {
    // The order of the members matters: the stores and the repository further down point to the
    // database and the tenant store, and being declared later they are destroyed first.
    TempDatabase tmp;
    session::ActiveTenantStore tenants{prefs.get()};
    std::optional<AppSession> appSession;
    SessionData legacy;
    // When set, reading the legacy session throws instead of returning the legacy field.
    bool legacyFails = false;
    QHash<QString, Json> saved; // the saved settings by slug
    QStringList pushes;         // "slug@centre"
    std::shared_ptr<roster::CentreRosterRepository> roster;
    std::shared_ptr<storage::StudentStore> students;
    std::shared_ptr<repositories::GatewayStudentRepository> repo;

    ParentDataFixture() {
        runTask(tmp.helper().open());
        roster::CentreRosterOptions o;
        o.database = &tmp.helper();
        o.session = [] { return std::optional<AppSession>(); };
        o.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        o.preferences = [this]() -> Preferences& { return *prefs; };
        roster = std::make_shared<roster::CentreRosterRepository>(o);
        students = std::make_shared<storage::StudentStore>(tmp.helper(), roster);
        repo = std::make_shared<repositories::GatewayStudentRepository>(deps());
    }

    std::shared_ptr<api::GatewayClient> gatewayClient() {
        api::GatewayClient::Options o;
        o.config = config();
        o.links = links();
        o.timeout = std::chrono::seconds(5);
        return std::make_shared<api::GatewayClient>(o);
    }

    // Returns a fresh set with its own gateway client, so a test can replace single entries and
    // build another repository over the same database and fakes.
    repositories::GatewayStudentRepository::Deps deps() {
        repositories::GatewayStudentRepository::Deps d;
        d.client = gatewayClient();
        d.tenants = &tenants;
        d.database = &tmp.helper();
        d.session = [this] { return appSession; };
        d.legacySession = [this]() -> QCoro::Task<SessionData> {
            if (legacyFails)
                throw TessalyException(QStringLiteral("session unreadable"));
            SessionData copy = legacy;
            co_return copy;
        };
        // A push without a centre is noted as "kim@none", which keeps it apart from a push with an
        // empty centre, "kim@".
        d.startRosterPush = [this](QString slug, std::optional<QString> centre) {
            pushes << slug + u'@' + centre.value_or(QStringLiteral("none"));
        };
        d.loadSavedSettings = [this](QString slug) -> QCoro::Task<std::optional<Json>> {
            std::optional<Json> found;
            // The lookup asks first, because value() on a missing slug would give a default Json,
            // and that would pass for settings that were found.
            if (saved.contains(slug))
                found = saved.value(slug);
            co_return found;
        };
        return d;
    }

    // An empty argument leaves the stored key as it is; it does not clear it.
    void storeContext(const QString& tenant, const QString& centre) {
        if (!tenant.isEmpty())
            runTask(prefs->setString(session::ActiveTenantStore::kTenantKey, tenant));
        if (!centre.isEmpty())
            runTask(prefs->setString(session::ActiveTenantStore::kCentreKey, centre));
    }
    void insertLearner(const QString& slug, const QString& name, const QVariant& centre,
                       const QString& number = {}) {
        // The values are bound by position, so their order has to follow the column list. An empty
        // number is stored as NULL, and the centre is a QVariant so that a caller can pass NULL
        // too.
        tmp.exec(
            QStringLiteral("INSERT INTO students (slug, name, studentNumber, franchise_id, "
                           "school_grade, learning_language) VALUES (?, ?, ?, ?, '', 'English')"),
            {slug, name, number.isEmpty() ? QVariant() : QVariant(number), centre});
    }
};

inline QStringList slugsOf(const QList<api::StudentDto>& list) {
    QStringList out;
    for (const auto& s : list)
        out << s.slug;
    return out;
}

// The failure's own text, "" when the task succeeds.
template <class T> QString failureOf(QCoro::Task<T> task) {
    // Exceptions of other types pass through to the test. A failure with an empty text would look
    // like success here.
    try {
        runTask(std::move(task));
    } catch (const TessalyException& e) {
        return e.message();
    }
    return {};
}

} // namespace tessaly::test

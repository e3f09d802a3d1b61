/*
 * Isolates tests from each other and from the user's profile. enterTestProfile() redirects folders
 * and settings once for the process, while resetProcessState() puts back the singletons and global
 * hooks that a test may have changed. State added to the process globally needs its own reset
 * here, or it carries over into the next test.
 */
#include "tests/support/process_state.h"

#include "app/api/students_api.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/features/affiliated/institution_dashboard/services/institution_dashboard_facade.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/features/family_missions/zovu_events.h"
#include "app/features/family_missions/zovu_family_selection.h"
#include "app/services/secure_store.h"
#include "app/session/local_session_cleanup.h"
#include "app/session/session_auth.h"
#include "app/session/session_link.h"
#include "app/session/session_scope.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>

namespace tessaly::test {

void resetProcessState() {
    app::SessionLink::setInstance(nullptr);
    setDebugLogSink({});
    SessionScopeChanges::resetForTests();
    SessionRuntime::resetForTests();
    TessalySessionAuth::resetInstanceForTests();
    // As start-up leaves it: the token store asks the validity gate.
    TokenStore::setCredentialGate(ValidityGateLink::credentialGate());
    LocalSessionCleanup::setCollaborators({});
    setDefaultSecureStorage(nullptr);
    // A new store on each reset, so values one test wrote are gone for the next.
    Preferences::setInstance(makeMemoryPreferences());
    api::StudentsApi::resetForTests();
    institution::InstitutionDashboardFacade::resetForTests();
    family::ZovuPresentationCache::resetForTests();
    family::ZovuFamilySelection::resetForTests();
    family::ZovuEvents::resetForTests();
}

api::SessionLinks applicationLinks() {
    // Each call makes its own gate link.
    return api::SessionLinks::application(std::make_shared<ValidityGateLink>());
}

void enterTestProfile() {
    // Static, so the folder lasts until the process exits and is then removed. The X's are
    // replaced by random characters, which gives parallel runs separate folders.
    static QTemporaryDir profile(QDir::tempPath() + QStringLiteral("/tessaly-test-profile-XXXXXX"));
    if (!profile.isValid()) {
        fprintf(stderr, "no temporary profile folder\n");
        std::abort();
    }
    QStandardPaths::setTestModeEnabled(true);
    // Test mode moves the standard folders under the home folder; the home folder itself moves too.
    qputenv("HOME", profile.path().toUtf8());
    // Environment changes made here are also inherited by child processes started later.
    qputenv("XDG_CONFIG_HOME", (profile.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (profile.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (profile.path() + QStringLiteral("/cache")).toUtf8());
    // Both formats and both scopes are redirected, since QSettings keeps a separate path for each
    // pair.
    for (auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope,
                           profile.path() + QStringLiteral("/settings"));
        QSettings::setPath(format, QSettings::SystemScope,
                           profile.path() + QStringLiteral("/system-settings"));
    }
    QCoreApplication::setOrganizationName(QStringLiteral("tessaly-tests"));
}

} // namespace tessaly::test

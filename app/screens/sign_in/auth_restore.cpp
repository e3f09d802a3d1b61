// The saved sign-in's restore when the sign-in screen opens.

#include "app/auth/token_store.h"
#include "app/core/preferences.h"
#include "app/screens/sign_in/auth_copy.h"
#include "app/screens/sign_in/auth_screen.h"
#include "app/screens/sign_in/auth_step.h"
#include "app/screens/sign_in/gateway_session_bootstrap.h"
#include "app/session/session_notifier.h"
#include "app/ui/navigator.h"

namespace tessaly::screens {
namespace {

const QString kLastVersionKey = QStringLiteral("last_successful_app_version");

// The returned reference is dropped on purpose: the call lets access to the preferences run as a
// named step with its own limit, before the restore reads from them.
QCoro::Task<void> openRestorePreferences(std::shared_ptr<const AuthServices> s) {
    (void)s->preferences();
    co_return;
}

// Both parameters are taken by value so that the coroutine frame owns them while it is suspended;
// references could outlive the lambda or the temporary key they came from.
QCoro::Task<void> removePreference(std::shared_ptr<const AuthServices> s, QString key) {
    auto remove = s->preferences().remove(std::move(key));
    co_await std::move(remove);
}

QCoro::Task<SessionData> readSaved(std::shared_ptr<SessionStorage> storage) {
    auto read = storage->read();
    SessionData data = co_await std::move(read);
    co_return data;
}

// A centre session is affiliated. A family's flag is the one its own sign-in stored from its
// centre link: the saved session knows nothing newer, and clearing it would leave the device's
// outbox with nobody to send to after every restart.
QCoro::Task<void> restoreAccountType(std::shared_ptr<const AuthServices> s, bool institution) {
    if (!institution)
        co_return;
    auto set = s->setAffiliated(true);
    co_await std::move(set);
}

// An absent token and one of only spaces both come back as an empty string, so the caller needs a
// single isEmpty test.
QCoro::Task<QString> readParentToken(std::shared_ptr<const AuthServices> s) {
    auto read = s->readIdentityToken();
    const std::optional<QString> token = co_await std::move(read);
    const QString trimmed = token.value_or(QString()).trimmed();
    co_return trimmed;
}

// Reduces the bootstrap's optional session to whether there was one. The context is a QPointer, so
// it turns null if the screen is destroyed while the bootstrap runs.
QCoro::Task<bool> restoreGateway(std::shared_ptr<GatewaySessionBootstrap> b,
                                 QPointer<QWidget> context) {
    auto run = b->bootstrapAndRoute(std::move(context));
    const auto session = co_await std::move(run);
    const bool signedIn = session.has_value();
    co_return signedIn;
}

// An empty key is a signal, not a missing text: attemptAutoRestore then shows a message derived
// from the network failure itself. A fatal failure leaves the switch and gets the general start-up
// text.
QString noticeKeyFor(StartupFailureKind kind) {
    switch (kind) {
    case StartupFailureKind::authentication:
        return QStringLiteral("savedLoginInvalid");
    case StartupFailureKind::network:
        return {};
    case StartupFailureKind::fatal:
        break;
    }
    return QStringLiteral("couldNotStart");
}

} // namespace

// The family test comes first and matches part of the role, so " Guardian " with a franchise is
// still a family session. Otherwise a role or a franchise is enough: "teacher" without a franchise
// gives true, an empty role with franchise "12" gives true, and both blank gives false.
bool AuthScreen::isInstitutionSession(const SessionData& session) {
    const QString role = session.role.trimmed().toLower();
    if (role.contains(u"guardian") || role.contains(u"parent"))
        return false;
    return !role.isEmpty() || !session.franchiseId.trimmed().isEmpty();
}

// Runs the whole restore under one overall limit and turns a failure into a log line and a notice
// instead of letting it escape. `services_` is copied before the first suspension, and after it
// the screen is reached only through `self`, because a restore that navigates may destroy it.
QCoro::Task<void> AuthScreen::attemptAutoRestore(bool centreAccount) {
    QPointer<AuthScreen> self(this);
    const auto s = services_;
    std::exception_ptr failure;
    try {
        // The steps still running past the limit are not stopped: a late navigation happens.
        auto restore = restorePersistedSession(self, s, centreAccount);
        auto watched = async::withTimeout(std::move(restore), s->timeouts.restoreWatchdog,
                                          QStringLiteral("Startup watchdog expired"));
        co_await std::move(watched);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const StartupFailureKind kind = StartupRecovery::classify(failure);
        // The label of the step on screen tells the log where the restore stopped; it is empty if
        // the screen has gone.
        const QString phase = self ? self->stepLabel().value_or(QString()) : QString();
        debugLog(QStringLiteral("STARTUP ERROR type=") + toString(kind) +
                 QStringLiteral(" error=") + sign_in::errorTypeName(failure) +
                 QStringLiteral(" phase=") + phase + QStringLiteral(" detail=") +
                 logErrorText(failure));
        if (self) {
            const QString key = noticeKeyFor(kind);
            self->setNotice(key.isEmpty() ? StartupRecovery::networkMessage(failure)
                                          : self->text(key.toUtf8().constData()));
        }
    }
    // Reached after success, early return and failure alike, so a surviving screen leaves its
    // restoring state in each case.
    if (self) {
        self->restoring_ = false;
        self->render();
    }
}

// Tries the sources in a fixed order, and the first that applies ends the restore: a refused or
// signed-out session, a player credential, the one-time skip flag, the saved session, and last a
// family's identity token. `self` is tested again after suspensions, as the screen may go during a
// wait. Exceptions are left to attemptAutoRestore.
QCoro::Task<void> AuthScreen::restorePersistedSession(QPointer<AuthScreen> self,
                                                      std::shared_ptr<const AuthServices> s,
                                                      bool centreAccount) {
    const AuthTimeouts t = s->timeouts;
    setLoginPhase(self, QStringLiteral("STARTUP: reading saved login"));
    auto open = loginStep<void>(
        self, QStringLiteral("Opening saved login preferences"),
        [s] { return openRestorePreferences(s); }, t.openPreferences);
    co_await std::move(open);
    Preferences& prefs = s->preferences();

    // After a sign-out nothing comes back by itself; only a refused session says so.
    const bool rejected = s->sessionRejected();
    if (rejected || prefs.getBool(token_keys::reauthenticationRequired).value_or(false)) {
        if (self && rejected)
            self->setNotice(self->text("sessionExpired"));
        co_return;
    }

    auto readBearer = s->currentGatewayToken();
    const std::optional<QString> bearer = co_await std::move(readBearer);
    // A player credential is settled here and never falls through to the account restore below,
    // even when it proves invalid. An answer other than invalid opens the player's home.
    if (bearer && playerCredential(*bearer)) {
        auto validate = s->validateCachedSession();
        const CachedSessionValidation answer = co_await std::move(validate);
        if (!self)
            co_return;
        if (answer == CachedSessionValidation::invalid)
            self->setNotice(self->text("sessionExpired"));
        else if (auto* nav = app::Navigator::of(self))
            nav->pushScreenAndRemoveAll(QStringLiteral("PlayerModeScreen")); // the Kid Mode home
        co_return;
    }

    auto migrate = migrateStartupPreferences(s);
    co_await std::move(migrate);

    // The flag works once: it is removed before returning, so the next start restores as usual.
    // The saved session itself is not touched.
    if (prefs.getBool(token_keys::skipAutoRestoreOnce).value_or(false)) {
        auto clear = loginStep<void>(
            self, QStringLiteral("Clearing skipped restore flag"),
            [s] { return removePreference(s, token_keys::skipAutoRestoreOnce); }, t.clearSkipFlag);
        co_await std::move(clear);
        co_return;
    }

    auto storage = s->sessionStorage();
    auto readStep = loginStep<SessionData>(
        self, QStringLiteral("Reading saved app session"), [storage] { return readSaved(storage); },
        t.readSession);
    const SessionData saved = co_await std::move(readStep);

    if (saved.isAuthenticated) {
        // A session the server cannot be asked about is restored offline.
        auto validate = s->validateCachedSession();
        const CachedSessionValidation answer = co_await std::move(validate);
        if (!self)
            co_return;
        if (answer == CachedSessionValidation::invalid) {
            self->setNotice(self->text("sessionExpired"));
            co_return;
        }
        const bool institution = isInstitutionSession(saved);
        auto kind = loginStep<void>(
            self, QStringLiteral("Restoring account type"),
            [s, institution] { return restoreAccountType(s, institution); }, t.restoreAccountType);
        co_await std::move(kind);
        // The screen follows the saved session; the remembered choice stays as it was.
        if (self && institution != self->centreAccountChosen_) {
            self->centreAccountChosen_ = institution;
            self->render();
        }
        if (!self)
            co_return;
        debugLog(QStringLiteral("[post-login] auto-restore using cached session role=") +
                 saved.role + QStringLiteral(" franchise=") + saved.franchiseId +
                 QStringLiteral(" affiliated=") +
                 (institution ? QStringLiteral("true") : QStringLiteral("false")));
        // True means that nothing is left to do, which includes a refused session; only false goes
        // on to the gateway bootstrap.
        auto route = routeCachedStartupSession(self, s, saved, institution);
        const bool routed = co_await std::move(route);
        if (routed)
            co_return;
        debugLog(QStringLiteral("[post-login] auto-restore starting gateway bootstrap"));
        auto bootstrap = s->bootstrap();
        QPointer<QWidget> context(self.data());
        auto gateway = loginStep<bool>(
            self, QStringLiteral("Restoring gateway session"),
            [bootstrap, context] { return restoreGateway(bootstrap, context); }, t.restoreGateway);
        co_await std::move(gateway);
        co_return;
    }

    // A family account's saved identity token finishes its sign-in in the post-login router.
    if (!centreAccount) {
        auto tokenStep = loginStep<QString>(
            self, QStringLiteral("Reading parent saved token"), [s] { return readParentToken(s); },
            t.readParentToken);
        const QString token = co_await std::move(tokenStep);
        if (!token.isEmpty() && self) {
            setLoginPhase(self, QStringLiteral("Restoring parent session"));
            if (auto* nav = app::Navigator::of(self))
                nav->pushScreenAndRemoveAll(QStringLiteral("PostLoginRouter"),
                                            {{QStringLiteral("restoredToken"), token}});
        }
    }
}

// Opens a dashboard from saved values alone. Role "teacher" with franchise "12" and no guardian id
// opens the institution dashboard; the same session with a guardian id opens the parent one, with
// `institution` still true. Role "teacher" with neither id returns false, as there is no centre to
// open. Once a dashboard is chosen the result is true even if the screen has gone, so no bootstrap
// follows.
QCoro::Task<bool> AuthScreen::routeCachedStartupSession(QPointer<AuthScreen> self,
                                                        std::shared_ptr<const AuthServices> s,
                                                        SessionData session, bool institution) {
    if (s->sessionRejected())
        co_return true;
    const QString role = session.role.trimmed().toLower();
    const bool staff = !role.contains(u"guardian") && !role.contains(u"parent");
    if (staff && session.guardianId.trimmed().isEmpty()) {
        const QString centre = session.franchiseId.trimmed();
        if (centre.isEmpty())
            co_return false;
        debugLog(QStringLiteral("STARTUP: opening saved institution dashboard without contacting "
                                "server franchise=") +
                 centre);
        setLoginPhase(self, QStringLiteral("STARTUP: opening saved institution dashboard"));
        const QString name = session.franchiseName.trimmed();
        if (self)
            s->postLogin->nav.toInstitutionDashboard(
                self, centre, name.isEmpty() ? QStringLiteral("Center") : name);
        co_return true;
    }
    setLoginPhase(self, QStringLiteral("STARTUP: opening saved parent dashboard"));
    const QString centre = session.franchiseId.trimmed();
    if (self)
        s->postLogin->nav.toParentDashboard(
            self, institution, centre.isEmpty() ? std::nullopt : std::optional<QString>(centre),
            false);
    co_return true;
}

// Stores the current version when it differs from the stored one; on a first run the stored value
// reads as empty, so a non-empty version is written. It runs before the skip flag is checked, so a
// skipped restore records the version too. A failure is not caught here and ends the restore
// before the saved session is read.
QCoro::Task<void> AuthScreen::migrateStartupPreferences(std::shared_ptr<const AuthServices> s) {
    auto read = s->appVersion();
    auto timed = async::withTimeout(std::move(read), s->timeouts.appVersion,
                                    QStringLiteral("Reading app version"));
    const QString current = co_await std::move(timed);
    Preferences& prefs = s->preferences();
    const QString previous = prefs.getString(kLastVersionKey).value_or(QString());
    if (current == previous)
        co_return;
    debugLog(QStringLiteral("STARTUP: app version migration ") + previous + QStringLiteral(" -> ") +
             current);
    auto store = prefs.setString(kLastVersionKey, current);
    co_await std::move(store);
}

} // namespace tessaly::screens

/*
 * Drives the controller's centre and family sign-in flows through hooks instead of a screen,
 * against the in-process back-end of SignInRoad. The hooks record step labels, report the screen
 * as gone once a chosen label has been shown, and count account openings. One table lets each flow
 * finish; the other makes the screen go part-way and checks which tokens stay in the secure store.
 * The rows of a table share one fixture, so each begins with a restart that empties the records,
 * the tokens and the process-wide state.
 */
#include "app/auth/token_store.h"
#include "app/core/utf8_text.h"
#include "app/features/sign_in/sign_in_controller.h"
#include "app/screens/sign_in/gateway_session_bootstrap.h"
#include "tests/auth_screen/sign_in_road.h"

#include <gtest/gtest.h>

using namespace tessaly;
using sign_in::SignInOutcome;
using test::SignInRoad;
using Kind = SignInOutcome::Kind;

namespace {

// The session opened as at start-up without a screen to route from.
QCoro::Task<bool> openWithoutScreen(std::shared_ptr<const screens::AuthServices> s, int* opened) {
    // Counted before anything can fail or suspend, so an opening that ends without a session
    // counts too.
    ++*opened;
    const auto bootstrap = s->bootstrap();
    auto run = bootstrap->bootstrapAndRoute(QPointer<QWidget>());
    const auto session = co_await std::move(run);
    const bool signedIn = session.has_value();
    co_return signedIn;
}

// The sign-in's flows with no screen at all: the steps they show, whether they open the account,
// and a screen that goes once a given step has been shown.
class ControllerRoad : public SignInRoad {
public:
    sign_in::SignInController controller() {
        sign_in::SignInScreenHooks hooks;
        hooks.stepShown = [this](const QString& label) { steps << label; };
        // A null goneAfter keeps the screen for the whole flow. Otherwise the answer turns true
        // with the matching label and stays true, since labels are only appended until the next
        // restart.
        hooks.screenGone = [this] { return goneAfter && steps.contains(s(goneAfter)); };
        hooks.openAccount = [this] { return openWithoutScreen(auth, &opened); };
        return sign_in::SignInController(auth, std::move(hooks));
    }
    SignInOutcome signIn(bool centre, const QString& email, const QString& password) {
        // A local, so the controller and its hooks stay alive while runTask drives the flow to its
        // end.
        const sign_in::SignInController c = controller();
        return test::runTask(centre ? c.signInCentre(email, password)
                                    : c.signInFamily(email, password));
    }
    // A fresh device for the next row.
    void restart() {
        steps.clear();
        opened = 0;
        goneAfter = nullptr;
        for (const QString& key : {token_keys::nodeToken, token_keys::identityParentToken})
            test::runTask(secure->remove(key));
        // The reset comes before the store and the addresses are set, so it cannot undo them for
        // the coming row.
        test::resetProcessState();
        setDefaultSecureStorage(secure);
        config::BackendUrls::setOverride(
            config::BackendUrls{backend->legacyBase(), backend->origin(), backend->origin()});
    }

    QStringList steps;
    int opened = 0;
    const char* goneAfter = nullptr;
};

TEST_F(ControllerRoad, EachSignInShowsItsStepsAndEndsSignedInAsItsAccount) {
    struct Row {
        const char* kind;
        bool centre;
        Kind outcome;
        QStringList steps;
    };
    const Row rows[] = {
        {"centre staff",
         true,
         Kind::staff,
         {s("Reading saved session"), s("Contacting login server"), s("Checking centre cache"),
          s("Saving session locally"), s("Opening local preferences"),
          s("Saving login preferences"), s("Loading gateway profile")}},
        {"family",
         false,
         Kind::family,
         {s("Contacting Firebase login"), s("Getting Firebase token"), s("Reading device ID"),
          s("Resolving Tessaly session"), s("Saving parent session"), s("Opening your account")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        restart();
        const devbackend::DevAccount a = account(row.kind);
        const SignInOutcome o = signIn(row.centre, a.email, a.password);
        EXPECT_EQ(o.kind, row.outcome) << o.failureText.toStdString();
        EXPECT_TRUE(o.signedIn());
        EXPECT_EQ(o.centreId, s("riverside"));
        EXPECT_TRUE(o.failureText.isEmpty());
        // Compared as a whole list: a missing, repeated or reordered step fails the row.
        EXPECT_EQ(steps, row.steps);
        EXPECT_EQ(opened, 1);
    }
}

// Past a gone screen a flow opens nothing and says nothing: what it stored before stays.
TEST_F(ControllerRoad, AScreenGoneStopsTheFlowBeforeTheAccountOpens) {
    struct Row {
        const char* kind;
        bool centre;
        bool rightPassword;
        const char* goneAfter;
        const char* lastStep;
        QStringList kept; // the account's secrets stored before the screen went
    };
    // In the last row the screen goes at "Reading saved session", yet "Contacting login server" is
    // still shown before the flow ends. Its password is wrong as well, and the outcome is still
    // left, with no failure text.
    const Row rows[] = {
        {"centre staff",
         true,
         true,
         "Saving login preferences",
         "Saving login preferences",
         {token_keys::nodeToken}},
        {"family", false, true, "Contacting Firebase login", "Contacting Firebase login", {}},
        {"family",
         false,
         true,
         "Saving parent session",
         "Saving parent session",
         {token_keys::identityParentToken, token_keys::nodeToken}},
        {"centre staff", true, false, "Reading saved session", "Contacting login server", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " / " + row.goneAfter);
        restart();
        // Set after restart, which clears it.
        goneAfter = row.goneAfter;
        const devbackend::DevAccount a = account(row.kind);
        const SignInOutcome o =
            signIn(row.centre, a.email, row.rightPassword ? a.password : s("not-the-password"));
        EXPECT_EQ(o.kind, Kind::left);
        EXPECT_TRUE(o.failureText.isEmpty());
        EXPECT_EQ(opened, 0);
        ASSERT_FALSE(steps.isEmpty());
        EXPECT_EQ(steps.last(), s(row.lastStep));
        // Both tokens are looked up in each row, so a token stored too early fails as surely as
        // one that was lost.
        for (const QString& key : {token_keys::nodeToken, token_keys::identityParentToken})
            EXPECT_EQ(secret(key).has_value(), row.kept.contains(key)) << key.toStdString();
    }
}

} // namespace

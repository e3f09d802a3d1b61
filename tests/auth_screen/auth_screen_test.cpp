/*
 * Signs in on the real screen against the development back-end and checks where each kind of
 * account lands, what is stored and which text a failure leaves. All cases but the plain e-mail
 * check run on the SignInRoad fixture, whose `auth` holds replaceable functions and time limits: a
 * test puts in a hanging store, a tiny limit or a scripted validation, and then opens the screen
 * that uses it. Where a loop resets the process state, the secure storage and the back-end
 * addresses are set again afterwards, in that order. The layout and styling cases put the
 * application's style sheet on qApp for their measurements and take it off at their end.
 */
#include "app/api/auth_coordinator.h"
#include "app/auth/token_store.h"
#include "app/cloud/cloud_auth_client.h"
#include "app/config/gateway_config.h"
#include "app/core/async.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/core/utf8_text.h"
#include "app/features/sign_in/auth_feedback.h"
#include "app/main/app_screens.h"
#include "app/main/app_services.h"
#include "app/screens/sign_in/auth_screen.h"
#include "app/screens/sign_in/auth_welcome_copy.h"
#include "app/screens/sign_in/gateway_session_bootstrap.h"
#include "app/services/secure_store.h"
#include "app/session/session_notifier.h"
#include "app/session/session_scope.h"
#include "app/session/session_storage.h"
#include "app/session/tenant/active_tenant_store.h"
#include "app/sync/node_sync_service.h"
#include "app/sync/outbox_staging.h"
#include "app/ui/navigator.h"
#include "app/ui/theme.h"
#include "plugins/memory_secure_storage.h"
#include "tests/auth_screen/sign_in_road.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"
#include "tests/support/widget_harness.h"
#include "tools/dev_backend/dev_backend.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

using namespace tessaly;
using screens::AuthScreen;
using screens::AuthScreenArgs;
using screens::AuthTab;
using test::SignInRoad;

namespace {

const QString kTooLong = s("Sign-in took too long. Check your connection and try again.");
const QString kExpired = s("Your session has expired. Please sign in again.");

// A saved-session store whose read hangs until the gate opens at the test's end, and then
// fails, so the sign-in waiting on it stops there instead of outliving the test.
class HangingStorage : public SessionStorage {
public:
    explicit HangingStorage(std::shared_ptr<async::Gate> gate) : gate_(std::move(gate)) {}
    // Copies the gate into the coroutine's frame before waiting, so the wait does not depend on
    // the storage object staying alive. No session is returned on any path, because the read ends
    // by throwing.
    QCoro::Task<SessionData> read() override {
        const std::shared_ptr<async::Gate> gate = gate_;
        auto wait = gate->wait();
        co_await std::move(wait);
        throw std::runtime_error("the test ended");
    }

private:
    std::shared_ptr<async::Gate> gate_;
};

// ---- both sign-ins land where the account belongs ----

TEST_F(SignInRoad, EachAccountKindSignsInAndLandsOnItsHome) {
    struct Row {
        const char* kind;
        bool centre;
        const char* home;
        // What the stored affiliation flag must hold after the sign-in. Both rows expect true,
        // whereas a newly registered account ends with false.
        bool affiliated;
    };
    for (const Row& row : {Row{"centre staff", true, "/institutionDashboard", true},
                           Row{"family", false, "/parentDashboard", true}}) {
        SCOPED_TRACE(row.kind);
        const devbackend::DevAccount a = account(row.kind);
        // The back-end's printout names the picker's entry for the kind signed in with here.
        EXPECT_EQ(a.signInChoice, screens::authWelcomeCopy(nullptr).text(
                                      row.centre ? "centre.title" : "family.title"));
        openRoute(s("/apiLogin"));
        // The spaces show that the address is trimmed: for the centre, the remembered e-mail below
        // has to equal the plain one.
        signIn(row.centre, s("  ") + a.email + s(" "), a.password);
        ASSERT_TRUE(test::waitUntil([&] { return topRoute() == s(row.home); }, 20000))
            << topRoute().toStdString() << " "
            << (screen() && screen()->errorText() ? screen()->errorText()->toStdString()
                                                  : std::string());
        EXPECT_EQ(prefs().getBool(session::AffiliationStore::kKey), row.affiliated);
        if (row.centre) {
            EXPECT_EQ(prefs().getString(SessionNotifier::kLastEmailKey), a.email);
            EXPECT_TRUE(secret(token_keys::nodeToken).has_value());
        } else {
            EXPECT_TRUE(secret(token_keys::identityParentToken).has_value());
        }
        // Only a kind picked on the screen is remembered; no password is kept anywhere.
        EXPECT_EQ(prefs().getBool(AuthScreen::kAccountKindKey),
                  row.centre ? std::optional<bool>(true) : std::nullopt);
        // Goes through the stored preferences whatever their keys are. One without a string value
        // reads as empty text.
        for (const QString& k : prefs().keys())
            EXPECT_NE(prefs().getString(k).value_or(QString()), a.password) << k.toStdString();
        // Clears up for the next account kind. The window goes first and its pointer with it, then
        // the process state; the storage and the addresses follow the reset, because they are part
        // of what the next pass needs set up.
        harness.reset();
        navigator = nullptr;
        test::resetProcessState();
        setDefaultSecureStorage(secure);
        config::BackendUrls::setOverride(
            config::BackendUrls{backend->legacyBase(), backend->origin(), backend->origin()});
    }
}

// The application's outbox goes out to the back-end with the session signed in here.
TEST_F(SignInRoad, AfterSignInTheOutboxDeliversAHomeLesson) {
    for (const char* kind : {"centre staff", "family"}) {
        SCOPED_TRACE(kind);
        const devbackend::DevAccount a = account(kind);
        // The kind is a char pointer, so its text is compared and not its address.
        const bool centre = QLatin1String(kind) == QLatin1String("centre staff");
        openRoute(s("/apiLogin"));
        signIn(centre, a.email, a.password);
        ASSERT_TRUE(test::waitUntil(
            [&] { return topRoute() == s(centre ? "/institutionDashboard" : "/parentDashboard"); },
            20000));
        auto& outbox = sync::NodeSyncService::instance();
        // As start-up does.
        outbox.setSyncScopeSource(defaultSyncScopeResolver());
        const Json body{{"assignmentId", "assignment-home-maya"},
                        {"result", {{"studentSlug", "maya-naidoo"}, {"target", "home"}}}};
        // Drops the sign-in's own requests, so the list below shows what the delivery sent.
        requests.clear();
        // Runs the coroutine to its end. The returned true and the 200 in the request list are
        // checked together, so the lesson has to have reached the back-end and not just the queue.
        const bool sent = test::runTask(outbox.sendOrQueue(
            s("assignment-home-maya"), s("assignment"), sync::ops::kCatchupComplete, body));
        EXPECT_TRUE(sent);
        EXPECT_TRUE(requests.contains(
            s("POST /v1/app/catchup-assignments/assignment-home-maya/completed 200")))
            << requests.join(u'\n').toStdString();
        harness.reset();
        navigator = nullptr;
        test::resetProcessState();
        setDefaultSecureStorage(secure);
        config::BackendUrls::setOverride(
            config::BackendUrls{backend->legacyBase(), backend->origin(), backend->origin()});
        // The fixture's copy of the services is taken again after the reset, so the next pass
        // works with the set that exists from then on.
        app = *app::AppServices::standard();
    }
}

// The centre logs out from its badge's settings sheet, the family from "Account & settings" on
// the home's You tab.
TEST_F(SignInRoad, SignOutFromEachHomeReturnsToTheFormAlsoAfterARestart) {
    struct Row {
        const char* kind;
        bool centre;
        const char* home;
        // Key of the secret that must exist after the sign-in and be gone after the sign-out: the
        // node token for the centre, the identity token for the family.
        QString token;
        const char* signOut;
        std::vector<const char*> opensFirst; // what shows the sign-out, in order
    };
    for (const Row& row : {Row{"centre staff",
                               true,
                               "/institutionDashboard",
                               token_keys::nodeToken,
                               "centre-settings-logout",
                               {"centre-badge-settings"}},
                           Row{"family",
                               false,
                               "/parentDashboard",
                               token_keys::identityParentToken,
                               "settings-logout",
                               {"family-nav-You", "parent-home-account-settings"}}}) {
        SCOPED_TRACE(row.kind);
        const devbackend::DevAccount a = account(row.kind);
        openRoute(s("/apiLogin"));
        signIn(row.centre, a.email, a.password);
        ASSERT_TRUE(test::waitUntil([&] { return topRoute() == s(row.home); }, 20000));
        ASSERT_TRUE(secret(row.token).has_value());
        for (const char* opener : row.opensFirst) {
            // click() is tried again until it succeeds, since the control may not be there yet,
            // and the wait stops at the first success, so the opener is pressed once. The pause
            // after it lets the opened sheet or tab appear before the next press.
            ASSERT_TRUE(test::waitUntil([&] { return harness->click(s(opener)); }, 5000)) << opener;
            test::pump(50);
        }
        ASSERT_TRUE(harness->click(s(row.signOut)));
        // The whole route stack is compared and not just its top, so a home left underneath, to
        // which the user could go back, would fail.
        ASSERT_TRUE(test::waitUntil(
            [&] { return navigator->routeNames() == QStringList{s("/apiLogin")}; }, 20000))
            << navigator->routeNames().join(u' ').toStdString();
        ASSERT_TRUE(formShown());
        EXPECT_FALSE(secret(row.token).has_value());

        // A new start opens the form too, not the home again.
        harness.reset();
        navigator = nullptr;
        // The process state is not reset before this second start, so the screen meets what the
        // sign-out left behind.
        openRoute(s("/apiLogin"));
        ASSERT_TRUE(formShown());
        // Gives a restore that should not happen the time to navigate away before the routes are
        // compared.
        test::pump(300);
        EXPECT_EQ(navigator->routeNames(), QStringList{s("/apiLogin")});
        ASSERT_NE(screen(), nullptr);
        EXPECT_FALSE(screen()->restoring());

        harness.reset();
        navigator = nullptr;
        test::resetProcessState();
        setDefaultSecureStorage(secure);
        config::BackendUrls::setOverride(
            config::BackendUrls{backend->legacyBase(), backend->origin(), backend->origin()});
    }
}

// ---- failures and their texts ----

TEST_F(SignInRoad, WrongPasswordTextFollowsTheAccountKind) {
    struct Row {
        const char* kind;
        bool centre;
        bool withCloud;
        QString expected;
    };
    const Row rows[] = {
        {"centre staff", true, true, app::AuthLoginFeedback::wrongCredentials(true)},
        {"family", false, true, app::AuthLoginFeedback::wrongCredentials(false)},
        // Without the cloud configuration the family path cannot sign in at all.
        {"family", false, false, app::AuthLoginFeedback::kGeneric},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected.toStdString());
        // Changed before the screen opens. With a null client the family sign-in has to end in the
        // generic text, although the password typed is the same wrong one as in the row before.
        auth->cloudAuth = row.withCloud ? cloudAuth : nullptr;
        openScreen({false, AuthTab::login, row.centre});
        signIn(row.centre, account(row.kind).email, s("not-the-password"));
        ASSERT_NE(screen(), nullptr);
        EXPECT_EQ(screen()->errorText(), row.expected);
        EXPECT_TRUE(harness->find<QWidget>(s("auth-reset-saved"))->isVisible());
        // The typed password stays in its field after a failure, and the route below shows that
        // nothing was opened.
        EXPECT_EQ(screen()->findChild<QLineEdit*>(s("auth-password"))->text(),
                  s("not-the-password"));
        EXPECT_EQ(topRoute(), s("AuthScreen"));
    }
}

TEST_F(SignInRoad, MissingOrMalformedInputIsRefusedBeforeAnythingIsSent) {
    struct Row {
        bool centre;
        const char* email;
        const char* password;
        const char* expected; // none: the sign-in was sent
    };
    const Row rows[] = {
        {true, "", "pw", "Email and password required"},
        {false, "a@b.co", "", "Email and password required"},
        {false, "a@b", "pw", "Please enter a valid email"},
        {false, "  a b@c.co ", "pw", "Please enter a valid email"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.email);
        openScreen({false, AuthTab::login, row.centre});
        ASSERT_TRUE(formShown());
        // Cleared after the form is shown, so requests made while opening it do not count against
        // the refusal.
        requests.clear();
        fillIn(s(row.email), s(row.password));
        ASSERT_TRUE(harness->click(s("auth-login-button")));
        // Leaves time for a request sent by mistake to reach the list before the list is expected
        // to be empty.
        test::pump(50);
        EXPECT_EQ(screen()->errorText(), s(row.expected));
        EXPECT_FALSE(screen()->busy());
        EXPECT_TRUE(requests.isEmpty()) << requests.join(u'\n').toStdString();
    }
}

TEST(AuthScreenEmailCheck, AcceptsOneAtSignAndADottedDomain) {
    const std::pair<const char*, bool> cases[] = {
        {"ann@example.com", true},
        {" ann@example.com ", true},
        {"a@b.c", true},
        {"a@b", false},
        {"@b.co", false},
        {"a@@b.co", false},
        {"a@b@c.co", false},
        {"a@.bco", false},
        {"a@bco.", false},
        {"a b@c.co", false},
        {"", false},
        {"a@sub.b.co", true},
    };
    for (const auto& [email, valid] : cases)
        EXPECT_EQ(AuthScreen::isValidEmail(s(email)), valid) << email;
}

TEST_F(SignInRoad, AStepPastItsLimitEndsTheSignInButIsNotCancelled) {
    const devbackend::DevAccount staff = account("centre staff");
    // A hanging read: the step's label stays; the progress banner goes with busy.
    auth->sessionStorage = [this] { return std::make_shared<HangingStorage>(testEnds); };
    // The store does not answer before the test ends, so the 50 ms limit passes first and the
    // sign-in stops at this step.
    auth->timeouts.readSession = std::chrono::milliseconds(50);
    openScreen({false, AuthTab::login, true});
    signIn(true, staff.email, staff.password);
    EXPECT_EQ(screen()->errorText(), kTooLong);
    EXPECT_EQ(screen()->stepLabel(), s("Reading saved session"));
    EXPECT_FALSE(harness->find<QWidget>(s("auth-progress"))->isVisible());

    // A login that answers after its limit still stores its tokens, and nothing navigates.
    auth->sessionStorage = [] { return std::make_shared<SessionStorage>(); };
    // The 50 ms limit on the session read still stands, so the ordinary store has to answer within
    // it before the login step is reached. That step then gets 1 ms, which a login over the
    // network is expected to outlast.
    auth->timeouts.contactLogin = std::chrono::milliseconds(1);
    openScreen({false, AuthTab::login, true});
    signIn(true, staff.email, staff.password);
    EXPECT_EQ(screen()->errorText(), kTooLong);
    EXPECT_EQ(screen()->stepLabel(), s("Contacting login server"));
    // The error is already on the screen here. The token turning up afterwards proves that the
    // login ran on in the background and finished.
    EXPECT_TRUE(test::waitUntil([&] { return secret(token_keys::nodeToken).has_value(); }));
    // Leaves a late navigation time to happen, so that the unchanged route below means something.
    test::pump(200);
    EXPECT_EQ(topRoute(), s("AuthScreen"));
}

// ---- the centre switch ----

TEST_F(SignInRoad, ACentreSwitchOfStaffPurgesBothCentresRows) {
    const devbackend::DevAccount riverside = account("centre staff", 0);
    // The rows below rest on riverside being the centre signed in to, so this is checked before
    // anything else.
    ASSERT_EQ(riverside.centreName, s("Riverside Reading Centre"));
    const char* const tables[] = {"schedule", "schedule_weekly_days", "catchup_requests",
                                  "students"};
    // Empties the four tables and gives each of the three centres one row in each, with slugs such
    // as "riverside-kid" where the table has one. It runs anew for every row, because a purge in
    // one case would leave too little for the next.
    auto seed = [&] {
        for (const char* table : tables)
            db.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        for (const char* centre : {"riverside", "hillcrest", "elsewhere"}) {
            const QString c = s(centre);
            db.exec(s("INSERT INTO schedule (franchise_id, day, slot, student_slug) VALUES (?, "
                      "'2024-05-14', '09:00', ?)"),
                    QVariantList{c, QString(c + s("-kid"))});
            db.exec(s("INSERT INTO schedule_weekly_days (franchise_id, day, authored) VALUES (?, "
                      "'2024-05-14', 1)"),
                    QVariantList{c});
            db.exec(s("INSERT INTO catchup_requests (franchise_id, day, slot, student_slug, "
                      "target) VALUES (?, '2024-05-15', '10:00', ?, 'center')"),
                    QVariantList{c, QString(c + s("-kid"))});
            db.exec(s("INSERT INTO students (name, school_grade, slug, learning_language, "
                      "franchise_id) VALUES ('n', '3', ?, 'English', ?)"),
                    QVariantList{QString(c + s("-kid")), c});
        }
    };
    // The table name is joined into the statement because SQL cannot bind an identifier. DISTINCT
    // and the ordering give a sorted list without repeats, which can be compared directly with the
    // row's `left`.
    auto centresLeft = [&](const char* table) {
        QStringList left;
        for (const auto& row : db.rows(s("SELECT DISTINCT franchise_id AS f FROM ") +
                                       QString::fromLatin1(table) + s(" ORDER BY 1")))
            left.append(row.value(s("f")).toString());
        return left;
    };
    struct Row {
        const char* previousRole;
        const char* previousCentre;
        QStringList left;
    };
    const QStringList all{s("elsewhere"), s("hillcrest"), s("riverside")};
    // A purge needs a saved staff session of a different centre. Hillcrest before riverside
    // deletes the rows of both and leaves "elsewhere". " riverside " is the same centre once
    // trimmed, so nothing goes, and a guardian's or parent's session does not lead to a purge even
    // with another centre.
    const Row rows[] = {
        {"staff", "hillcrest", {s("elsewhere")}},
        {"admin", " riverside ", all}, // the same centre
        {"Guardian", "hillcrest", all},
        {"parent", "hillcrest", all},
        {nullptr, nullptr, all}, // no saved session
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.previousRole ? row.previousRole : "none");
        seed();
        // Without a role the session is cleared explicitly, since the sign-in of the row before
        // has left its own behind.
        if (row.previousRole)
            saveSession(s(row.previousRole), s(row.previousCentre));
        else
            test::runTask(SessionStorage().clear());
        openScreen({false, AuthTab::login, true});
        signIn(true, riverside.email, riverside.password);
        ASSERT_TRUE(test::waitUntil([&] { return topRoute() == s("/institutionDashboard"); }));
        // Checked as soon as the dashboard is on top, with no further wait, so the purge has to be
        // finished before the navigation.
        for (const char* table : tables)
            EXPECT_EQ(centresLeft(table), row.left) << table;
    }
}

// ---- the layout at 1280x720 ----

// The places of the card, the help button and the form's inputs, in the window.
struct CardPlace {
    QRect card;
    QRect help;
    QRect email;
    QRect login;
};

CardPlace placeOf(test::WidgetHarness& h) {
    QWidget* window = h.widget();
    auto rectIn = [&](const char* name) {
        QWidget* w = h.find<QWidget>(s(name));
        // Mapped into the window, so places inside differently nested parents can be compared. A
        // missing widget gives a null rectangle, which the window does not contain, so a lost help
        // button fails expectStill().
        return w ? QRect(w->mapTo(window, QPoint(0, 0)), w->size()) : QRect();
    };
    // The order follows CardPlace's fields, because the values are assigned by position.
    return {rectIn("auth-welcome-card"), rectIn("support-chat-button"), rectIn("auth-email"),
            rectIn("auth-login-button")};
}

// Saved for a person to look at when TESSALY_AUTH_SHOTS names a folder.
void keepShot(test::WidgetHarness& h, const char* name) {
    const QString dir = qEnvironmentVariable("TESSALY_AUTH_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // The result of saving is not checked, so a picture that cannot be written does not fail the
    // test. A later run replaces pictures of the same name.
    h.grab().save(QStringLiteral("%1/%2.png").arg(dir, s(name)));
}

// Nothing under the pointer moves when a banner comes or goes: the card, the inputs and the
// main button keep their places, and the help button stays in the 720-high window.
TEST_F(SignInRoad, BannersAndTheBusyStepLeaveThePageStillAt1280x720) {
    // The places depend on the application's real style sheet. It applies to the whole process, so
    // the last line of the test takes it off for the tests that follow.
    qApp->setStyleSheet(ui::applicationStyleSheet({}));
    const devbackend::DevAccount staff = account("centre staff");
    // For the card just the top left corner is compared, so it may grow downwards with a banner,
    // while the input and the button must keep place and size. The help button may move but has to
    // stay whole inside the window: at y 660 with height 48 it ends at 708 and fits in 720, at y
    // 680 it would end at 728 and fail.
    const auto expectStill = [&](const CardPlace& at, const CardPlace& plain) {
        const QRect window(QPoint(0, 0), harness->widget()->size());
        EXPECT_EQ(at.card.topLeft(), plain.card.topLeft());
        EXPECT_EQ(at.email, plain.email);
        EXPECT_EQ(at.login, plain.login);
        EXPECT_TRUE(window.contains(at.help)) << at.help.y() << "+" << at.help.height();
    };
    const auto reset = [this] { return harness->find<QWidget>(s("auth-reset-saved")); };
    for (const bool centre : {true, false}) {
        SCOPED_TRACE(centre ? "centre account" : "family account");
        openScreen({false, AuthTab::login, centre});
        ASSERT_TRUE(formShown());
        test::pump(100);
        // The reference for this account kind, taken after the layout has had time to settle. The
        // later states are measured against it.
        const CardPlace plain = placeOf(*harness);
        keepShot(*harness, centre ? "sign-in-plain" : "sign-in-plain-family");
        EXPECT_FALSE(reset()->isVisible());

        // Missing input: its error banner, with the reset link as every error banner has it.
        fillIn({}, {});
        ASSERT_TRUE(harness->click(s("auth-login-button")));
        test::pump(100);
        ASSERT_EQ(screen()->errorText(), s("Email and password required"));
        keepShot(*harness, centre ? "sign-in-missing" : "sign-in-missing-family");
        expectStill(placeOf(*harness), plain);
        EXPECT_TRUE(reset()->isVisible());

        // A failed sign-in, whose text may take two lines.
        signIn(centre, staff.email, s("not-the-password"));
        // The centre's address with a wrong password is refused under either account kind, so the
        // same sign-in serves both passes of the loop.
        ASSERT_TRUE(screen()->errorText().has_value());
        test::pump(100);
        keepShot(*harness, centre ? "sign-in-error" : "sign-in-error-family");
        expectStill(placeOf(*harness), plain);
        EXPECT_TRUE(reset()->isVisible());

        // Choosing the account kind again clears the banner; the form stays where it was.
        screen()->selectAccount(centre);
        test::pump(100);
        expectStill(placeOf(*harness), plain);
        EXPECT_FALSE(reset()->isVisible());
    }

    // "Signing in…" while a step runs.
    auth->sessionStorage = [this] { return std::make_shared<HangingStorage>(testEnds); };
    // With the hanging store the sign-in stays at the reading of the saved session, so the busy
    // state lasts long enough to be measured. The screen is a new one and gets its own reference.
    openScreen({false, AuthTab::login, true});
    ASSERT_TRUE(formShown());
    test::pump(100);
    const CardPlace before = placeOf(*harness);
    fillIn(staff.email, staff.password);
    ASSERT_TRUE(harness->click(s("auth-login-button")));
    ASSERT_TRUE(screen()->busy());
    test::pump(100);
    ASSERT_TRUE(harness->find<QWidget>(s("auth-progress"))->isVisible());
    keepShot(*harness, "sign-in-busy");
    expectStill(placeOf(*harness), before);
    qApp->setStyleSheet({});
}

// ---- built in place ----

// Counts the style changes each widget is sent.
class StyleChanges : public QObject {
public:
    // Installed on the application and not on a widget, so it also sees events of widgets created
    // later, which a test could not have reached beforehand.
    StyleChanges() { qApp->installEventFilter(this); }
    ~StyleChanges() override { qApp->removeEventFilter(this); }
    // The most any widget inside `root` was sent.
    int mostWithin(QWidget* root) const {
        // Deleted widgets, the root itself and whatever lies outside it are passed over. The
        // result is 0 when nothing inside was styled.
        int most = 0;
        for (const auto& [address, seen] : counts_)
            if (seen.widget && seen.widget != root && root->isAncestorOf(seen.widget))
                most = std::max(most, seen.count);
        return most;
    }

protected:
    // Returns false on every path, so the events still reach their widgets and counting does not
    // change the styling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::StyleChange)
            if (auto* w = qobject_cast<QWidget*>(watched)) {
                Seen& seen = counts_[w];
                if (!seen.widget) // new, or a gone widget's address taken again
                    seen = {w, 0};
                ++seen.count;
            }
        return false;
    }

private:
    struct Seen {
        QPointer<QWidget> widget;
        int count = 0;
    };
    // The key serves as an address to look up and is not dereferenced. The QPointer beside it
    // tells whether the widget still lives, which matters because a new widget may be given the
    // address of a deleted one.
    std::map<QWidget*, Seen> counts_;
};

// With the application's style sheet, a finished tree moved into a new parent is styled again,
// widget by widget; the sign-in form and the restore view, made inside their parents, are
// styled once.
TEST_F(SignInRoad, TheRoutedScreenIsStyledOnce) {
    qApp->setStyleSheet(ui::applicationStyleSheet({}));
    startNavigator();
    // Created after the style sheet is set and the navigator is started, so the style changes
    // those two cause are not counted, just the ones from pushing the route.
    StyleChanges changes;
    navigator->pushNamed(s("/apiLogin"));
    ASSERT_TRUE(formShown());
    test::pump(50);
    ASSERT_NE(screen(), nullptr);
    // The screen sits directly in the navigator, so no container in between could hide a later
    // move.
    ASSERT_EQ(screen()->parentWidget(), navigator);
    for (const char* part : {"auth-card", "auth-restore-view"}) {
        SCOPED_TRACE(part);
        auto* root = screen()->findChild<QWidget*>(s(part));
        ASSERT_NE(root, nullptr);
        // A count of 2 would mean that some widget was styled again, as after a move into another
        // parent; 0 would mean that the counter saw no styling at all.
        EXPECT_EQ(changes.mostWithin(root), 1);
    }
    qApp->setStyleSheet({});
}

// ---- the screen's own state ----

TEST_F(SignInRoad, SwitchingTabsKeepsTheInputsAndClearsTheBanners) {
    openScreen({false, AuthTab::login, false});
    ASSERT_TRUE(formShown());
    // The address has no dot in its domain, so password help refuses it on the spot and provides
    // the error banner that the tab switch must clear. The spaces around the password show that it
    // is kept as typed.
    fillIn(s("ann@example"), s(" pw "));
    ASSERT_TRUE(harness->click(s("auth-password-help")));
    ASSERT_TRUE(screen()->errorText().has_value());
    screen()->toggleTab(AuthTab::registration);
    EXPECT_EQ(screen()->tab(), AuthTab::registration);
    EXPECT_FALSE(screen()->errorText().has_value());
    EXPECT_FALSE(screen()->stepLabel().has_value());
    EXPECT_TRUE(harness->find<QWidget>(s("auth-display-name"))->isVisible());
    EXPECT_EQ(harness->find<QLineEdit>(s("auth-email"))->text(), s("ann@example"));
    ASSERT_TRUE(harness->click(s("auth-create-account")));
    // The confirmation was left empty, which registration reports as missing input. Its wording
    // differs from the login form's "Email and password required".
    EXPECT_EQ(screen()->errorText(), s("Email and password are required"));
    ASSERT_TRUE(harness->click(s("auth-tab-login")));
    EXPECT_FALSE(screen()->errorText().has_value());
    EXPECT_EQ(harness->find<QLineEdit>(s("auth-password"))->text(), s(" pw "));
    EXPECT_TRUE(harness->find<QWidget>(s("auth-password"))->isVisible());
}

TEST_F(SignInRoad, TheAccountKindComesFromTheRouteOrTheRememberedChoice) {
    struct Row {
        const char* route;
        std::optional<bool> stored;
        bool chosen;
        std::optional<bool> storedAfter;
    };
    const Row rows[] = {
        {"/landing", true, false, false}, // the family kind is stored before any sign-in
        {"/apiLogin", true, true, true},
        {"/apiLogin", std::nullopt, false, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.route);
        // Removed first, so a choice stored by the row before cannot pass for this row's.
        test::runTask(prefs().remove(AuthScreen::kAccountKindKey));
        if (row.stored)
            test::runTask(prefs().setBool(AuthScreen::kAccountKindKey, *row.stored));
        openRoute(s(row.route));
        ASSERT_TRUE(formShown());
        EXPECT_EQ(screen()->centreAccountChosen(), row.chosen);
        // Nothing has been signed in to at this point, so a changed value comes from opening the
        // route alone.
        EXPECT_EQ(prefs().getBool(AuthScreen::kAccountKindKey), row.storedAfter);
    }
}

TEST_F(SignInRoad, ResetSavedSignInRaisesTheBarrierAndSaysSo) {
    test::runTask(secure->write(token_keys::identityParentToken, s("parent-token")));
    openScreen({false, AuthTab::login, false});
    ASSERT_TRUE(formShown());
    screen()->resetSavedSignIn();
    // The reset goes on after the call returns, so the notice and the stored flags are read once
    // the screen is no longer busy.
    ASSERT_TRUE(test::waitUntil([&] { return !screen()->busy(); }));
    EXPECT_EQ(screen()->noticeText(), s("Saved sign-in was reset. Log in again. Your students and "
                                        "saved settings were kept."));
    EXPECT_FALSE(screen()->stepLabel().has_value());
    // The same flag that the first restore case below sets by hand: while it is true, saved
    // sign-ins are not restored.
    EXPECT_EQ(prefs().getBool(token_keys::reauthenticationRequired), true);
    EXPECT_FALSE(secret(token_keys::identityParentToken).has_value());
}

// ---- the restore of a saved sign-in ----

TEST_F(SignInRoad, TheRestoreFollowsWhatWasSaved) {
    struct Row {
        const char* name;
        // The row functions get the fixture as a parameter and capture nothing, so the table can
        // be built once, ahead of the loop that resets the state for each row.
        std::function<void(SignInRoad&)> setUp;
        const char* route; // the top route after the restore
        std::optional<QString> notice;
        // Runs after the common checks and may be empty. Some checks go on to open the route again
        // or wait for a later navigation.
        std::function<void(SignInRoad&)> check;
    };
    const Row rows[] = {
        {"barrier raised: nothing, silently, even with an identity token",
         [](SignInRoad& f) {
             // Both a centre session and an identity token are saved, so it is the barrier that
             // leaves the form on top and not a lack of something to restore.
             f.saveSession(s("staff"), s("riverside"));
             test::runTask(f.secure->write(token_keys::identityParentToken, s("tok")));
             test::runTask(f.prefs().setBool(token_keys::reauthenticationRequired, true));
         },
         "/apiLogin",
         std::nullopt,
         {}},
        {"skip flag: once",
         [](SignInRoad& f) {
             f.saveSession(s("staff"), s("riverside"));
             test::runTask(f.prefs().setBool(token_keys::skipAutoRestoreOnce, true));
         },
         "/apiLogin", std::nullopt,
         [](SignInRoad& f) {
             // The first opening uses the flag up. The second one finds the same saved session
             // with no flag and has to reach the dashboard.
             EXPECT_FALSE(f.prefs().containsKey(token_keys::skipAutoRestoreOnce));
             f.openRoute(s("/apiLogin"));
             EXPECT_TRUE(
                 test::waitUntil([&] { return f.topRoute() == s("/institutionDashboard"); }));
         }},
        {"staff, gateway unreachable: the dashboard with the saved name",
         [](SignInRoad& f) { f.saveSession(s("staff"), s(" riverside "), s("Riverside RC")); },
         "/institutionDashboard", std::nullopt,
         [](SignInRoad& f) {
             const QVariantMap args = f.navigator->currentSettings()->arguments.toMap();
             // The session was saved with " riverside ", so the id handed to the dashboard has to
             // be trimmed.
             EXPECT_EQ(args.value(s("franchiseId")), s("riverside"));
             EXPECT_EQ(args.value(s("franchiseName")), s("Riverside RC"));
             EXPECT_EQ(f.prefs().getBool(session::AffiliationStore::kKey), true);
         }},
        {"staff without a centre name: \"Center\"",
         [](SignInRoad& f) { f.saveSession(s("staff"), s("riverside"), s("  ")); },
         "/institutionDashboard", std::nullopt,
         [](SignInRoad& f) {
             // The saved name consists of two spaces. It counts as missing once trimmed, and the
             // fixed word takes its place.
             EXPECT_EQ(f.navigator->currentSettings()->arguments.toMap().value(s("franchiseName")),
                       s("Center"));
         }},
        {"guardian of a centre: the parent dashboard without the card, still affiliated",
         [](SignInRoad& f) {
             f.saveSession(s("guardian"), s("riverside"));
             test::runTask(f.prefs().setBool(session::AffiliationStore::kKey, true));
         },
         "/parentDashboard", std::nullopt,
         [](SignInRoad& f) {
             const QVariantMap args = f.navigator->currentSettings()->arguments.toMap();
             // The card is off while the affiliation flag stays true: the two are separate, and
             // opening without the card must not clear the flag.
             EXPECT_EQ(args.value(s("showAffiliationCard")), false);
             EXPECT_EQ(f.prefs().getBool(session::AffiliationStore::kKey), true);
         }},
        {"guardian without a centre: stays unaffiliated",
         [](SignInRoad& f) {
             f.saveSession(s("guardian"), {});
             test::runTask(f.prefs().setBool(session::AffiliationStore::kKey, false));
         },
         "/parentDashboard", std::nullopt,
         [](SignInRoad& f) {
             EXPECT_EQ(f.prefs().getBool(session::AffiliationStore::kKey), false);
         }},
        {"staff with a guardian id: the parent dashboard with the card",
         [](SignInRoad& f) { f.saveSession(s("staff"), s("riverside"), {}, s("g-7")); },
         "/parentDashboard", std::nullopt,
         [](SignInRoad& f) {
             // The guardian id outweighs the staff role. The same role and centre without an id
             // lead to the institution dashboard in the cases above.
             EXPECT_EQ(
                 f.navigator->currentSettings()->arguments.toMap().value(s("showAffiliationCard")),
                 true);
         }},
        {"refused by the server: the expiry notice",
         [](SignInRoad& f) {
             f.saveSession(s("staff"), s("riverside"));
             // The loop's default answer is offline, which still lets the saved session in. An
             // explicit refusal is what sends the user back to the form with a notice.
             f.validation = CachedSessionValidation::invalid;
         },
         "/apiLogin",
         kExpired,
         {}},
        {"centre chosen, no saved session: the identity token is not used",
         [](SignInRoad& f) {
             test::runTask(f.prefs().setBool(AuthScreen::kAccountKindKey, true));
             test::runTask(f.secure->write(token_keys::identityParentToken, s("tok")));
         },
         "/apiLogin",
         std::nullopt,
         {}},
        {"family chosen with an identity token: the post-login router",
         [](SignInRoad& f) {
             // The spaces around the token do not keep it from counting as a saved sign-in.
             test::runTask(f.secure->write(token_keys::identityParentToken, s(" tok ")));
         },
         "PostLoginRouter",
         std::nullopt,
         {}},
        {"past the watchdog: the network notice and the form",
         [](SignInRoad& f) {
             f.saveSession(s("staff"), s("riverside"));
             // The watchdog fires after 100 ms while the validation takes 3 s, so the form with
             // its notice comes up long before the answer. The loop's route check falls into that
             // gap, and the row's own check waits for what follows.
             f.auth->timeouts.restoreWatchdog = std::chrono::milliseconds(100);
             f.auth->validateCachedSession = []() -> QCoro::Task<CachedSessionValidation> {
                 co_await async::delay(std::chrono::seconds(3));
                 co_return CachedSessionValidation::offline;
             };
         },
         "/apiLogin",
         StartupRecovery::networkMessage(
             std::make_exception_ptr(StepTimeoutException(s("Startup watchdog expired")))),
         [](SignInRoad& f) {
             // The restore ran on and still leads where the session belongs.
             EXPECT_TRUE(
                 test::waitUntil([&] { return f.topRoute() == s("/institutionDashboard"); }));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The order matters: the reset comes first, then the storage and addresses, then the
        // default answer and fresh services. The row's setUp() runs after all of these, so that
        // nothing overwrites what it changes.
        test::resetProcessState();
        setDefaultSecureStorage(secure);
        // The same secure storage object serves all rows, so a token written by an earlier row is
        // removed by name.
        test::runTask(secure->remove(token_keys::identityParentToken));
        config::BackendUrls::setOverride(
            config::BackendUrls{backend->legacyBase(), backend->origin(), backend->origin()});
        validation = CachedSessionValidation::offline;
        // Built anew for each row, so the shortened watchdog or a replaced validation of one case
        // does not reach the next.
        auth = app::authServices(
            {app.legacy, app.postLogin, cloudAuth, &db.helper(), app.backend, app.links});
        // Reads `validation` when the restore asks and not when the function is installed, so a
        // row can still change the answer in its setUp().
        auth->validateCachedSession = [this]() -> QCoro::Task<CachedSessionValidation> {
            const CachedSessionValidation answer = validation;
            co_return answer;
        };
        row.setUp(*this);
        openRoute(s("/apiLogin"));
        // Either outcome ends the wait: the restore navigated and the screen is gone, or it gave
        // up and shows the form.
        ASSERT_TRUE(test::waitUntil([&] { return !screen() || !screen()->restoring(); }));
        test::pump(20);
        EXPECT_EQ(topRoute(), s(row.route));
        // Rows that lead to another route may have no screen left, and then there is no notice to
        // compare.
        if (screen())
            EXPECT_EQ(screen()->noticeText(), row.notice);
        if (row.check)
            row.check(*this);
    }
}

TEST_F(SignInRoad, ASavedCentreSessionWithoutACentreGoesThroughTheBootstrap) {
    saveSession(s("staff"), s(""));
    int bootstraps = 0;
    std::optional<bool> chosenThen;
    // The original is copied and captured by value before it is replaced. Calling it through
    // `auth` inside the new function would call the new function again without end.
    auto real = auth->bootstrap;
    auth->bootstrap = [&, real] {
        ++bootstraps;
        // Noted at the moment of the call, because the screen may be gone by the time the test
        // looks. An empty value means that there was no screen then.
        chosenThen = screen() ? std::optional<bool>(screen()->centreAccountChosen()) : std::nullopt;
        return real();
    };
    openRoute(s("/apiLogin"));
    ASSERT_TRUE(test::waitUntil([&] { return bootstraps == 1; }));
    // The screen switched to the centre account; the remembered choice did not change.
    EXPECT_EQ(chosenThen, true);
    EXPECT_FALSE(prefs().containsKey(AuthScreen::kAccountKindKey));
}

} // namespace

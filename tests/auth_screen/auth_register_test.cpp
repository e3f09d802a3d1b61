/*
 * Drives the sign-in screen's registration form, password help and Google sign-in against the
 * development back-end, and checks the routes, texts, stored flags and cloud calls that result.
 * RegisterRoad extends the shared sign-in fixture: SetUp() wraps the fixture's cloud client in a
 * CountingCloud and hands that to the screen, so tests count requests through `cloud` and read the
 * signed-in user through `cloudAuth`. The wrapper can also hold answers back at a gate, which
 * keeps the screen busy while a test looks at it. The Google tests swap in a googleSignIn whose
 * browser launcher is a lambda. A form has to be open before its inputs are filled, since they are
 * looked up in the current screen.
 */
#include "app/api/api_errors.h"
#include "app/core/utf8_text.h"
#include "tests/auth_screen/sign_in_road.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>
#include <map>

using namespace tessaly;
using screens::AuthScreenArgs;
using screens::AuthTab;
using test::SignInRoad;

namespace {

// The real cloud sign-in, counting what the screen asks of it; a custom-token sign-in can be
// made to answer without a user.
class CountingCloud : public app::cloud::CloudAuth {
public:
    explicit CountingCloud(std::shared_ptr<app::cloud::CloudAuth> inner)
        : inner_(std::move(inner)) {}
    // Restoring, signing out, the user queries and the ID token pass straight through uncounted,
    // so total() stays 0 when the screen does no more than these.
    QCoro::Task<void> restore() override { return inner_->restore(); }
    QCoro::Task<std::optional<app::cloud::CloudUser>>
    signInWithEmailAndPassword(QString email, QString password) override {
        ++calls["signIn"];
        // The inner call is an argument, so it is made before held() runs; a closed gate delays
        // the answer and not the request.
        return held(inner_->signInWithEmailAndPassword(std::move(email), std::move(password)));
    }
    QCoro::Task<std::optional<app::cloud::CloudUser>>
    createUserWithEmailAndPassword(QString email, QString password) override {
        ++calls["create"];
        return held(inner_->createUserWithEmailAndPassword(std::move(email), std::move(password)));
    }
    QCoro::Task<std::optional<app::cloud::CloudUser>>
    signInWithCustomToken(QString token) override {
        ++calls["customToken"];
        // The call is counted but the inner client is not asked, so the count goes up although
        // nobody is signed in.
        if (noUserForCustomToken)
            return none();
        return inner_->signInWithCustomToken(std::move(token));
    }
    QCoro::Task<void> updateDisplayName(QString name) override {
        ++calls["displayName"];
        return inner_->updateDisplayName(std::move(name));
    }
    QCoro::Task<void> sendPasswordResetEmail(QString email) override {
        ++calls["reset"];
        return held(inner_->sendPasswordResetEmail(std::move(email)));
    }
    std::optional<app::cloud::CloudUser> currentUser() const override {
        return inner_->currentUser();
    }
    QCoro::Task<void> signOut() override { return inner_->signOut(); }
    QString currentUserId() const override { return inner_->currentUserId(); }
    QCoro::Task<QString> idToken(bool force) override { return inner_->idToken(force); }

    int total() const {
        int n = 0;
        for (const auto& [name, count] : calls)
            n += count;
        return n;
    }

    // Keyed by the names used above. Reading a missing key through [] adds it with 0, which leaves
    // total() unchanged.
    std::map<std::string, int> calls;
    bool noUserForCustomToken = false;
    // While set and closed, sign-in, creation and reset answer only once it opens.
    std::shared_ptr<async::Gate> hold;

private:
    // Serves tasks with and without a value. The gate is copied into the coroutine before it
    // waits, so a test may put another gate into `hold` while a call still waits on the old one,
    // which the copy keeps alive.
    template <class T> QCoro::Task<T> held(QCoro::Task<T> call) {
        if (auto gate = hold) {
            auto wait = gate->wait();
            co_await std::move(wait);
        }
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
        } else {
            T value = co_await std::move(call);
            co_return value;
        }
    }
    static QCoro::Task<std::optional<app::cloud::CloudUser>> none() { co_return std::nullopt; }
    std::shared_ptr<app::cloud::CloudAuth> inner_;
};

class RegisterRoad : public SignInRoad {
public:
    void SetUp() override {
        // The base goes first, because it provides the cloudAuth and auth that the next lines wrap
        // and change. The wrapper has to be in place before a test opens a form.
        SignInRoad::SetUp();
        cloud = std::make_shared<CountingCloud>(cloudAuth);
        auth->cloudAuth = cloud;
        setDebugLogSink([this](const QString& line) { log << line; });
    }
    void TearDown() override {
        // The sink writes into this fixture's `log`, so it is removed before anything of the
        // fixture goes away.
        setDebugLogSink({});
        SignInRoad::TearDown();
    }
    void openForm(AuthTab tab, bool centre = false) {
        AuthScreenArgs args;
        args.initialTab = tab;
        args.centreAccount = centre;
        openScreen(args);
        ASSERT_TRUE(formShown());
    }
    // Finds hidden inputs too and gives null for an unknown name. Callers dereference the result,
    // so a form must be open first.
    QLineEdit* input(const char* name) const { return screen()->findChild<QLineEdit*>(s(name)); }
    void fillRegistration(const QString& email, const QString& password, const QString& confirm,
                          const QString& name = {}) {
        input("auth-email")->setText(email);
        input("auth-password")->setText(password);
        input("auth-confirm")->setText(confirm);
        input("auth-display-name")->setText(name);
    }
    // A screen that is gone counts as settled, since a sign-in that succeeds may take the screen
    // away.
    bool settled(int ms = 20000) {
        return test::waitUntil([this] { return !screen() || !screen()->busy(); }, ms);
    }
    // Three outcomes stay apart: the text itself, an empty text for a screen that shows none, and
    // "-" when there is no screen. An expected empty text therefore cannot match a screen that has
    // gone.
    QString error() const { return screen() ? screen()->errorText().value_or(QString()) : s("-"); }
    QString notice() const {
        return screen() ? screen()->noticeText().value_or(QString()) : s("-");
    }

    std::shared_ptr<CountingCloud> cloud;
    QStringList log;
};

TEST_F(RegisterRoad, RegistrationInputErrorsSendNothing) {
    struct Row {
        const char* email;
        const char* password;
        const char* confirm;
        const char* expected;
    };
    // The later rows each break one rule. "pass wd" has seven characters and equals its
    // confirmation, so its length is what gets refused; password1 against password2 is long enough
    // and fails on the comparison.
    const Row rows[] = {
        {"", "", "", "Email and password are required"},
        {"new@family.example", "password1", "", "Email and password are required"},
        {"a@b", "password1", "password1", "Please enter a valid email"},
        {"new@family.example", "pass wd", "pass wd", "Password must be at least 8 characters"},
        {"new@family.example", "password1", "password2", "Passwords do not match"},
    };
    openForm(AuthTab::registration);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        fillRegistration(s(row.email), s(row.password), s(row.confirm));
        ASSERT_TRUE(harness->click(s("auth-create-account")));
        // Read right after the click without waiting, so the input checks have to answer before
        // the first asynchronous step.
        EXPECT_EQ(error(), s(row.expected));
        EXPECT_FALSE(screen()->busy());
    }
    // The request list is not cleared in this test, so opening the form must not have sent
    // anything either.
    EXPECT_EQ(cloud->total(), 0);
    EXPECT_TRUE(requests.isEmpty()) << requests.join(u'\n').toStdString();
}

TEST_F(RegisterRoad, ANewAccountWithoutANameIsNamedByItsEmailAndSignedIn) {
    openForm(AuthTab::registration);
    // Eight characters, a space among them, are enough.
    fillRegistration(s(" new.parent@family.example "), s("pass wrd"), s("pass wrd"));
    // Return in the confirmation field submits the form, so this test covers the keyboard where
    // the others click the button.
    input("auth-confirm")->setFocus();
    QTest::keyClick(input("auth-confirm"), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([this] { return topRoute() == s("/parentDashboard"); }, 20000))
        << topRoute().toStdString() << " " << error().toStdString();
    ASSERT_TRUE(cloudAuth->currentUser().has_value());
    EXPECT_EQ(cloudAuth->currentUser()->email, s("new.parent@family.example"));
    // No name was filled in, so the e-mail stands in for it. Both are expected without the spaces
    // typed around the address.
    EXPECT_EQ(cloudAuth->currentUser()->displayName, s("new.parent@family.example"));
    EXPECT_EQ(cloud->calls["create"], 1);
    EXPECT_TRUE(secret(token_keys::identityParentToken).has_value());
    // getBool() gives an optional, so the flag has to be stored as false; a key that was not
    // written would fail here.
    EXPECT_EQ(prefs().getBool(session::AffiliationStore::kKey), false);
    for (const QString& line : log)
        EXPECT_FALSE(line.contains(u"pass wrd")) << line.toStdString();
}

TEST_F(RegisterRoad, AnExistingEmailTurnsToTheLoginTabWithTheInputsKept) {
    const devbackend::DevAccount family = account("family");
    openForm(AuthTab::registration);
    fillRegistration(family.email, s("another-password"), s("another-password"), s("Priya"));
    ASSERT_TRUE(harness->click(s("auth-create-account")));
    ASSERT_TRUE(settled());
    EXPECT_EQ(screen()->tab(), AuthTab::login);
    EXPECT_EQ(notice(), s("This email is already registered. Please log in."));
    // The refusal is turned into a notice. The optional is checked directly, because error() would
    // not tell an unset text from an empty one.
    EXPECT_FALSE(screen()->errorText().has_value());
    EXPECT_EQ(input("auth-email")->text(), family.email);
    EXPECT_EQ(input("auth-password")->text(), s("another-password"));
}

TEST_F(RegisterRoad, ARegistrationPastItsLimitTimesOut) {
    // Set before the form opens. One millisecond is less than a creation over the network is
    // expected to take, so the limit ends the wait first.
    auth->timeouts.createAccount = std::chrono::milliseconds(1);
    openForm(AuthTab::registration);
    fillRegistration(s("late@family.example"), s("password1"), s("password1"));
    ASSERT_TRUE(harness->click(s("auth-create-account")));
    ASSERT_TRUE(settled());
    EXPECT_EQ(error(), s("Registration timed out. Please try again."));
    EXPECT_EQ(screen()->tab(), AuthTab::registration);
}

// The banner names the flow that runs, whatever its steps are called.
TEST_F(RegisterRoad, TheProgressBannerNamesTheRunningFlow) {
    struct Row {
        AuthTab tab;
        const char* button; // none: the saved sign-in's reset
        const char* banner;
    };
    const Row rows[] = {
        {AuthTab::login, "auth-login-button", "Signing in…"},
        {AuthTab::login, "auth-password-help", "Sending reset instructions…"},
        {AuthTab::login, nullptr, "Clearing saved sign-in…"},
        {AuthTab::registration, "auth-create-account", "Create account"},
    };
    // Each row's calls wait on a gate of its own.
    auto gate = std::make_shared<std::shared_ptr<async::Gate>>();
    // `gate` points to a slot that each row refills. The coroutine copies the slot's gate into its
    // own frame before it waits, so neither the next row's gate nor the end of the closure
    // disturbs a wait already begun.
    auth->clearSavedSignIn = [gate]() -> QCoro::Task<void> {
        const std::shared_ptr<async::Gate> held = *gate;
        auto wait = held->wait();
        co_await std::move(wait);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.banner);
        *gate = std::make_shared<async::Gate>();
        // The cloud wrapper and clearSavedSignIn share the row's gate, so whichever flow the row
        // starts stops there, still busy, until the gate opens.
        cloud->hold = *gate;
        openForm(row.tab);
        fillRegistration(s("held@family.example"), s("password1"), s("password1"));
        if (row.button)
            ASSERT_TRUE(harness->click(s(row.button)));
        else
            screen()->resetSavedSignIn();
        ASSERT_TRUE(screen()->busy());
        auto* banner = harness->find<QLabel>(s("auth-progress"));
        EXPECT_TRUE(banner->isVisible());
        EXPECT_TRUE(banner->text().endsWith(s(row.banner))) << banner->text().toStdString();
        // A busy main button shows its spinner in its middle, in place of its label.
        for (const char* name : {"auth-login-button", "auth-create-account"}) {
            auto* button = harness->find<QPushButton>(s(name));
            if (!button->isVisible())
                continue;
            SCOPED_TRACE(name);
            auto* spinner = button->findChild<QWidget*>();
            ASSERT_NE(spinner, nullptr);
            EXPECT_TRUE(spinner->isVisible());
            EXPECT_TRUE(button->text().isEmpty());
            // The spinner's geometry is in the button's coordinates, as is rect(), so the centres
            // can be subtracted directly. An offset of (1, 1) has length 2 and passes; (2, 1) has
            // length 3 and fails.
            const QPoint offset = spinner->geometry().center() - button->rect().center();
            EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
        }
        (*gate)->open();
        // The held calls are waited for before the next row, so an earlier flow does not end in
        // the middle of a later one. What they answer is not checked.
        ASSERT_TRUE(settled());
    }
}

TEST_F(RegisterRoad, PasswordHelpForEachAccountKind) {
    {
        SCOPED_TRACE("centre account: the dialog, never an e-mail");
        openForm(AuthTab::login, true);
        input("auth-email")->setText(account("family").email);
        // A point of the light sign-in card, seen before and after the panel opens.
        auto* card = harness->find<QWidget>(s("auth-welcome-card"));
        // Worked out once and used again after the click, so both samples come from the same pixel
        // of the window.
        const QPoint corner = card->mapTo(harness->widget(), QPoint(30, 12));
        const int lightBefore = QColor(harness->grab().pixel(corner)).lightness();
        ASSERT_TRUE(harness->click(s("auth-password-help")));
        // Drawn in the window over the whole dimmed screen, its title and text in sight.
        auto* dialog = screen()->findChild<QWidget*>(s("auth-centre-password-help"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->geometry(), screen()->rect());
        const int lightAfter = QColor(harness->grab().pixel(corner)).lightness();
        EXPECT_GT(lightBefore, 200);
        // Lightness runs from 0 to 255: a card at 250 has to fall below 170 here.
        EXPECT_LT(lightAfter, lightBefore - 80); // dimmed
        auto* title = dialog->findChild<QLabel*>(s("auth-help-title"));
        auto* body = dialog->findChild<QLabel*>(s("auth-help-text"));
        ASSERT_TRUE(title && body);
        EXPECT_TRUE(title->isVisible() && body->isVisible());
        EXPECT_EQ(title->text(), s("Centre password help"));
        EXPECT_EQ(body->text(),
                  s("This login uses your Vessa Dravek Reading Centre account. Ask your centre to "
                    "reset your password, then choose Vessa Dravek Reading Centre when signing "
                    "in.\n\nA Tessaly password-reset email does not change your centre "
                    "password."));
        // Dark text on the light card: readable.
        EXPECT_LT(body->palette().color(QPalette::WindowText).lightness(), 80);
        auto* ok = dialog->findChild<QPushButton*>(s("auth-centre-password-help-ok"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), s("Got it"));
        // The click may hide the panel or delete it. The QPointer turns null on deletion, so both
        // count as closed and no dangling pointer is read.
        const QPointer<QWidget> shown(dialog);
        ok->click();
        EXPECT_TRUE(test::waitUntil([&] { return !shown || !shown->isVisible(); }));
        EXPECT_EQ(cloud->total(), 0);
    }
    struct Row {
        const char* email;
        const char* error;
        const char* notice;
        // Reset calls the cloud must have received. An unusable address stops at the screen with
        // 0; an unknown one counts 1, because that refusal comes from the service.
        int sent;
    };
    const Row rows[] = {
        {"", "Enter your email first, then tap Forgot password.", nullptr, 0},
        {"family@", "Enter your email first, then tap Forgot password.", nullptr, 0},
        {"family@naidoo.example", nullptr,
         "If this email has a Tessaly password account, check your inbox for reset "
         "instructions.",
         1},
        // Kept as the product asks: the service's "user-not-found" says there is no account.
        {"nobody@family.example", "No parent or individual account found for that email.", nullptr,
         1},
    };
    openForm(AuthTab::login, false);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.email);
        cloud->calls.clear();
        input("auth-email")->setText(s(row.email));
        ASSERT_TRUE(harness->click(s("auth-password-help")));
        ASSERT_TRUE(settled());
        // A null in the row stands for an empty text; a vanished screen would give "-" and fail.
        EXPECT_EQ(error(), row.error ? s(row.error) : QString());
        EXPECT_EQ(notice(), row.notice ? s(row.notice) : QString());
        EXPECT_EQ(cloud->calls["reset"], row.sent);
        EXPECT_FALSE(screen()->stepLabel().has_value());
    }
    // The request list is not cleared between the rows, so one match means one mail for this
    // address over the whole test.
    EXPECT_TRUE(requests.filter(s("password-reset e-mail for family@naidoo.example")).size() == 1)
        << requests.join(u'\n').toStdString();
}

// Presses the page's button over https, as the parent does in the browser.
void pressPageButton(const QUrl& page, QNetworkAccessManager& network) {
    QNetworkRequest request(QUrl(page.toString() + s("/finish")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, s("application/x-www-form-urlencoded"));
    QNetworkReply* reply = network.post(request, QByteArray());
    // Certificate errors have to be answered while this signal is being delivered, otherwise the
    // request fails. The reply is the context object, so the connection ends with it.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [reply](const QList<QSslError>&) { reply->ignoreSslErrors(); });
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

TEST_F(RegisterRoad, GoogleThroughTheBrowserPageLandsOnTheFamilyHome) {
    QNetworkAccessManager network;
    QStringList opened;
    app::AuthServiceParts parts{app.legacy,   app.postLogin, cloud,
                                &db.helper(), app.backend,   app.links};
    // Takes the place of the system browser: it notes the address, presses the page's button at
    // once and reports success. `opened` and `network` are held by reference, so both must outlast
    // the sign-in.
    parts.openUrl = [&](const QUrl& url) {
        opened << url.toString();
        pressPageButton(url, network);
        return true;
    };
    // A second set of services is built with this launcher and just its googleSignIn is taken
    // over, so the rest of `auth` stays as the fixture made it.
    auto google = app::authServices(parts);
    auth->googleSignIn = google->googleSignIn;
    openForm(AuthTab::registration);
    ASSERT_TRUE(harness->click(s("auth-register-google")));
    EXPECT_TRUE(screen()->busy());
    ASSERT_TRUE(test::waitUntil([this] { return topRoute() == s("/parentDashboard"); }, 30000))
        << topRoute().toStdString() << " " << error().toStdString();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(backend->pageOrigin() + s("/desktop-auth/")));
    ASSERT_TRUE(cloudAuth->currentUser().has_value());
    EXPECT_EQ(cloud->calls["customToken"], 1);
    EXPECT_TRUE(secret(token_keys::identityParentToken).has_value());
}

TEST_F(RegisterRoad, GoogleFailuresShowTheirTexts) {
    struct Row {
        const char* name;
        // Tells whether the page was opened. An empty function is the case without a launcher and
        // must give the same text as a launcher that fails.
        std::function<bool(const QUrl&)> opener;
        bool noUser;
        const char* expected;
    };
    QNetworkAccessManager network;
    const auto finish = [&network](const QUrl& url) {
        pressPageButton(url, network);
        return true;
    };
    const Row rows[] = {
        {"opener fails", [](const QUrl&) { return false; }, false,
         "The secure sign-in page could not be opened."},
        {"no launcher", {}, false, "The secure sign-in page could not be opened."},
        {"no user", finish, true, "Sign-in could not be confirmed."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set for each row, so one case's flag does not leak into the next. In the last row the
        // page is finished, but exchanging its token yields no user.
        cloud->noUserForCustomToken = row.noUser;
        app::AuthServiceParts parts{app.legacy,   app.postLogin, cloud,
                                    &db.helper(), app.backend,   app.links};
        parts.openUrl = row.opener;
        auth->googleSignIn = app::authServices(parts)->googleSignIn;
        openForm(AuthTab::login);
        ASSERT_TRUE(harness->click(s("auth-google")));
        ASSERT_TRUE(settled(30000));
        EXPECT_EQ(error(), s(row.expected));
    }
}

TEST_F(RegisterRoad, ClosingTheScreenCancelsTheBrowserSignIn) {
    QStringList opened;
    app::AuthServiceParts parts{app.legacy,   app.postLogin, cloud,
                                &db.helper(), app.backend,   app.links};
    // Reports the page as opened though nobody presses its button, so the sign-in keeps waiting
    // until something cancels it.
    parts.openUrl = [&](const QUrl& url) {
        opened << url.toString();
        return true;
    };
    auth->googleSignIn = app::authServices(parts)->googleSignIn;
    openForm(AuthTab::login);
    ASSERT_TRUE(harness->click(s("auth-google")));
    ASSERT_TRUE(test::waitUntil([&] { return !opened.isEmpty(); }));
    harness.reset(); // the window and the screen with it
    // The pointer would dangle once the window is gone. With no screen left to show a text, the
    // log is where the cancellation can be seen.
    navigator = nullptr;
    ASSERT_TRUE(
        test::waitUntil([this] { return !log.filter(s("Sign-in cancelled.")).isEmpty(); }, 10000))
        << log.join(u'\n').toStdString();
    EXPECT_EQ(cloud->calls["customToken"], 0);
}

TEST_F(RegisterRoad, TheGuidedRegistrationClearsTheAffiliationAndOpensOverTheScreen) {
    // Starts from true, so that false afterwards proves a write and not a leftover.
    test::runTask(prefs().setBool(session::AffiliationStore::kKey, true));
    openForm(AuthTab::registration);
    ASSERT_TRUE(harness->click(s("auth-register-nearest")));
    ASSERT_TRUE(test::waitUntil([this] { return topRoute() == s("/chatBotRegister"); }));
    EXPECT_EQ(prefs().getBool(session::AffiliationStore::kKey), false);
    // Backing out leaves the sign-in screen underneath and the flag cleared.
    navigator->pop();
    ASSERT_TRUE(test::waitUntil([this] { return screen() != nullptr; }));
    EXPECT_EQ(prefs().getBool(session::AffiliationStore::kKey), false);
}

} // namespace

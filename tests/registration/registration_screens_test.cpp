/*
 * Drives the registration screens by object name, typing and clicking as a user would, over fake
 * services inside a real Navigator. The Screens fixture puts a blank home page at the bottom, so
 * the flow sits at depth 2 and the application screen opened from it at depth 3. The navigator's
 * screen builder makes the real application screen through the registry, but records sign-in and
 * directory pushes and shows an empty widget for them. Tests pump the event loop after an action
 * and then read labels, notices, depth and the fixture's counters. With TESSALY_REGISTRATION_SHOTS
 * set to a directory, the same runs also save screenshots.
 */
#include "app/core/utf8_text.h"
#include "app/onboarding/registration_screens.h"
#include "app/screens/sign_in/auth_screen.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "tests/registration/registration_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tessaly::onboarding {
namespace {

using app::Navigator;
using tessaly::test::pump;
using tessaly::test::waitUntil;
using tessaly::test::WidgetHarness;

// The registration screens over fakes, inside a navigator.
struct Screens {
    std::shared_ptr<fakes::FakeRepository> repo = std::make_shared<fakes::FakeRepository>();
    std::shared_ptr<RegistrationServices> services = std::make_shared<RegistrationServices>();
    QList<QUrl> opened;
    // Read at the time of the call, like bearer and rejected, so a test can change it after the
    // fixture is built.
    bool browserAnswer = true;
    std::optional<QString> bearer;
    bool rejected = false;
    QList<screens::AuthScreenArgs> signIns;
    int directories = 0;
    QVariant directoryResult; // what the directory pops with
    int bootstraps = 0;
    // The registry and screenServices are used by the navigator's builder, so they are declared
    // before nav and the harness and destroyed after them.
    ui::ScreenRegistry registry;
    ui::ScreenServices screenServices;
    // The application screen as registered; the screens the return bar pushes by name, as fakes.
    Navigator* nav =
        new Navigator([](const app::RouteSettings&) -> QWidget* { return nullptr; },
                      [this](const QString& screen, const QVariantMap& options) -> QWidget* {
                          // The lookup happens when the screen is pushed, by which time the
                          // constructor body has filled the registry.
                          if (screen == s("CorvantaApplicationWebViewScreen"))
                              return (*registry.find(screen))(
                                  ui::ScreenContext{nullptr, nullptr, &screenServices}, options);
                          auto* w = new QWidget;
                          if (screen == s("AuthScreen")) {
                              signIns << screens::AuthScreenArgs::fromOptions(options);
                              w->setObjectName(s("fake-sign-in"));
                          } else if (screen == s("ParentTenantDirectoryScreen")) {
                              ++directories;
                              w->setObjectName(s("fake-directory"));
                          } else {
                              // Marks the test as failed but still returns the widget, so the
                              // navigator has a page to show and the test can run on.
                              ADD_FAILURE() << "unexpected screen " << screen.toStdString();
                          }
                          return w;
                      });
    WidgetHarness ui{nav, QSize(1000, 760)};

    Screens() {
        registerRegistrationScreens(registry);
        screenServices.put(kRegistrationServices, services);
        nav->push([] { return new QWidget; }, s("home")); // the page the flow was opened from
        repo->answer = [](const QString&) { return fakes::franchise(); };
        services->repository = repo;
        services->openInBrowser = [this](QUrl url) -> QCoro::Task<bool> {
            opened << url;
            const bool ok = browserAnswer;
            co_return ok;
        };
        services->readMainBearer = [this]() -> QCoro::Task<std::optional<QString>> {
            const auto b = bearer;
            co_return b;
        };
        services->sessionRejected = [this] { return rejected; };
        services->bootstrapAndRoute = [this](QWidget*) -> QCoro::Task<void> {
            // Only counted: the return bar's tests need to know whether routing was started, not
            // where it leads.
            ++bootstraps;
            co_return;
        };
    }
    template <class T = QWidget> T* find(const QString& name) { return ui.find<T>(name); }
    QString text(const QString& name) { return find<QLabel>(name)->text(); }
    QString field(const QString& name) { return find<QLineEdit>(name)->text(); }
    void shot(const char* name) {
        // Without the variable this returns at once, so an ordinary run writes no files. With it,
        // a picture that cannot be saved fails the test.
        const QString dir = qEnvironmentVariable("TESSALY_REGISTRATION_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        pump(100);
        EXPECT_TRUE(ui.widget()->grab().save(dir + u'/' + s(name)));
    }
    void openFlow() {
        nav->push([this] { return new CorvantaRegistrationFlowScreen(services); });
        pump(0);
    }
    CorvantaApplicationWebViewScreen* openApplication(const QString& url) {
        RegistrationDraftModel draft;
        draft.franchise = fakes::franchise(url);
        // The stray spaces are deliberate: they show which outputs trim the details and which show
        // them as typed.
        draft.parent = {s(" Ann "), s("Botha"), s("ann@example.com "), s(" ann@example.com"),
                        s("+27 82 000 0000")};
        draft.students = {{s("student_1"), s(" Tom"), s("Botha"), s("Grade 3 ")}};
        QVariantMap options;
        // The draft travels inside the options map under kApplicationDraft, and the registered
        // builder makes the screen from that map.
        ui::putScreenArgument(options, kApplicationDraft, draft);
        nav->pushScreen(s("CorvantaApplicationWebViewScreen"), options);
        pump(0);
        return find<CorvantaApplicationWebViewScreen>(s("registration-application"));
    }
    QString notice() {
        // A page without a snack bar host gives an empty string, so comparing with QString() means
        // that no notice is shown.
        auto* host = ui::SnackBarHost::of(nav->currentPage());
        return host ? host->currentText() : QString();
    }
};

TEST(RegistrationScreens, TheFourStepsKeepWhatWasTyped) {
    Screens t;
    t.openFlow();
    EXPECT_EQ(t.text(s("registration-step-title")), s("Step 1 of 4: Location"));
    EXPECT_FALSE(t.find(s("registration-continue-parent"))->isVisible());
    t.ui.type(s("registration-location-phone"), s("+27 82 000 0000"));
    t.shot("1-location.png");
    ASSERT_TRUE(t.ui.click(s("registration-find")));
    // The lookup runs as a coroutine, so the result is waited for. The continue button doubles as
    // the sign that a franchise was found.
    ASSERT_TRUE(waitUntil([&] { return t.find(s("registration-continue-parent"))->isVisible(); }));
    EXPECT_EQ(t.text(s("registration-franchise-name")),
              s("Nearest franchise: Rondebosch Reading Centre"));
    t.shot("1-location-found.png");
    ASSERT_TRUE(t.ui.click(s("registration-continue-parent")));
    EXPECT_EQ(t.text(s("registration-step-title")), s("Step 2 of 4: Parent"));
    EXPECT_EQ(t.field(s("registration-parent-phone")), s("+27 82 000 0000"));
    // Pressed with the name still empty to bring out its error, which must go away once something
    // is typed.
    ASSERT_TRUE(t.ui.click(s("registration-parent-continue")));
    EXPECT_EQ(t.text(s("registration-parent-name-error")), s("Enter a valid name."));
    t.shot("2-parent-errors.png");
    t.ui.type(s("registration-parent-name"), s(" Ann "));
    t.ui.type(s("registration-parent-surname"), s("Botha"));
    t.ui.type(s("registration-parent-email"), s("ann@example.com"));
    t.ui.type(s("registration-parent-confirm-email"), s("ANN@example.com"));
    EXPECT_FALSE(t.find(s("registration-parent-name-error"))->isVisible());
    ASSERT_TRUE(t.ui.click(s("registration-parent-continue")));
    EXPECT_EQ(t.text(s("registration-step-title")), s("Step 3 of 4: Students"));
    // Leaving the parent step and coming back must show the name with its spaces, as nothing has
    // trimmed the field.
    ASSERT_TRUE(t.ui.click(s("registration-back"))); // one step back, not out of the flow
    EXPECT_EQ(t.field(s("registration-parent-name")), s(" Ann "));
    ASSERT_TRUE(t.ui.click(s("registration-parent-continue")));
    EXPECT_FALSE(t.find(s("student_remove_student_1"))->isVisible());
    t.ui.type(s("student_name_student_1"), s("Tom  "));
    t.ui.type(s("student_surname_student_1"), s("Botha"));
    t.ui.type(s("student_label_student_1"), s("Grade 3"));
    t.shot("3-students.png");
    ASSERT_TRUE(t.ui.click(s("registration-students-continue")));
    EXPECT_EQ(t.text(s("registration-step-title")), s("Step 4 of 4: Review"));
    // The review joins the raw values with one space: " Ann " and "Botha" give two spaces between
    // them, and "Tom  " and "Botha" below give three.
    EXPECT_EQ(t.text(s("registration-review-parent")),
              s(" Ann  Botha\nann@example.com\n+27 82 000 0000"));
    EXPECT_EQ(t.text(s("registration-review-students")), s("1. Tom   Botha (Grade 3)"));
    ASSERT_TRUE(t.ui.click(s("registration-open-form")));
    EXPECT_EQ(t.text(s("registration-approval-error")),
              s("Please confirm that all information is correct before continuing."));
    // Still home and flow only: without the tick the press shows the error and pushes nothing.
    EXPECT_EQ(t.nav->depth(), 2);
    t.shot("4-review-unticked.png");
    t.find<QCheckBox>(s("registration-approval"))->click();
    pump(0);
    ASSERT_TRUE(t.ui.click(s("registration-open-form")));
    ASSERT_TRUE(waitUntil([&] { return t.nav->depth() == 3; }));
    EXPECT_EQ(t.nav->routeNames().last(), s("CorvantaApplicationWebViewScreen"));
    EXPECT_EQ(t.find<CorvantaApplicationWebViewScreen>(s("registration-application"))
                  ->draft()
                  .students.front()
                  .surname,
              s("Botha"));
    t.shot("5-application.png");
    ASSERT_TRUE(t.ui.click(s("registration-application-back")));
    EXPECT_EQ(t.nav->depth(), 2);
    // The flow page stayed in the navigator under the application screen, so its state, the tick
    // included, is still there after the return.
    EXPECT_TRUE(t.find<QCheckBox>(s("registration-approval"))->isChecked());
    // On the first step the bar's back leaves the flow.
    for (int i = 0; i < 3; ++i)
        t.ui.click(s("registration-back"));
    EXPECT_EQ(t.text(s("registration-step-title")), s("Step 1 of 4: Location"));
    ASSERT_TRUE(t.ui.click(s("registration-back")));
    EXPECT_EQ(t.nav->depth(), 1);
}

TEST(RegistrationScreens, RemovingTheFirstOfThreeLearnersKeepsTheOtherCards) {
    Screens t;
    t.openFlow();
    auto* flow = t.find<CorvantaRegistrationFlowScreen>(s("registration-flow"));
    // Working on the screen's own controller skips the typing of the first two steps; the screen
    // follows its state.
    auto& c = flow->controller();
    c.updateParentPhone(s("+27 82 000 0000"));
    tessaly::test::runTask(c.lookupNearestFranchise());
    c.goToParentStep();
    c.updateParentName(s("Ann"));
    c.updateParentSurname(s("Botha"));
    c.updateParentEmail(s("a@b.co"));
    c.updateParentConfirmEmail(s("a@b.co"));
    ASSERT_TRUE(c.continueFromParentStep());
    pump(0);
    t.ui.click(s("registration-add-student"));
    t.ui.click(s("registration-add-student"));
    // The lambda is called on the spot, so ids is a snapshot in the original order that stays
    // usable after the removal.
    const auto ids = [&] {
        QStringList out;
        for (const auto& l : c.state().students)
            out << l.id;
        return out;
    }();
    ASSERT_EQ(ids.size(), 3);
    t.ui.type(s("student_name_") + ids[1], s("Second"));
    t.ui.type(s("student_name_") + ids[2], s("Third"));
    t.shot("3-students-three.png");
    ASSERT_TRUE(t.ui.click(s("student_remove_") + ids[0]));
    pump(0);
    EXPECT_EQ(c.state().students.size(), 2u);
    // Fields belong to a learner's id, so the typed text must stay with its card when the list
    // shifts.
    EXPECT_EQ(t.field(s("student_name_") + ids[1]), s("Second"));
    EXPECT_EQ(t.field(s("student_name_") + ids[2]), s("Third"));
    // The label keeps the number given when the learner was added, while the titles below follow
    // the position: the former second card becomes "Student 1" and the third "Student 2".
    EXPECT_EQ(t.field(s("student_label_") + ids[2]), s("Player 3"));
    EXPECT_EQ(t.text(s("student_title_") + ids[1]), s("Student 1"));
    EXPECT_EQ(t.text(s("student_title_") + ids[2]), s("Student 2"));
    t.shot("3-students-removed.png");
}

TEST(RegistrationScreens, ApplicationScreenOpensOnlyHttpsAndCopiesTrimmedDetails) {
    for (const char* url : {"http://join.example/apply", "https://join.example/apply"}) {
        // A fresh fixture for each address, so the opened list and the notice start empty.
        Screens t;
        t.openApplication(s(url));
        ASSERT_TRUE(t.ui.click(s("registration-open-browser")));
        pump(0);
        // For http nothing reaches openInBrowser and the notice appears; for https one address is
        // opened and there is no notice.
        const bool secure = QUrl(s(url)).scheme() == s("https");
        EXPECT_EQ(t.opened.size(), secure ? 1 : 0) << url;
        EXPECT_EQ(t.notice(),
                  secure ? QString()
                         : s("The registration page could not be opened. Please try again."));
    }
    Screens t;
    auto* screen = t.openApplication(s("https://join.example/apply"));
    // A browser that reports failure gives the same notice as a refused scheme.
    t.browserAnswer = false;
    t.ui.click(s("registration-open-browser"));
    pump(0);
    EXPECT_EQ(t.notice(), s("The registration page could not be opened. Please try again."));

    ASSERT_TRUE(t.ui.click(s("registration-copy-details")));
    const Json copied = *json::parse(QGuiApplication::clipboard()->text().toUtf8());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), screen->detailsJson());
    EXPECT_EQ(copied["parent"]["confirmEmail"], "ann@example.com");
    EXPECT_EQ(copied["parent"]["name"], "Ann");
    EXPECT_EQ(copied["students"][0]["id"], "student_1");
    EXPECT_EQ(copied["students"][0]["playerLabel"], "Grade 3");
    EXPECT_EQ(copied["franchise"]["registrationUrl"], "https://join.example/apply");
    // The copied JSON is indented by two spaces, for people to read.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(s("\n  \"franchise\"")));
    EXPECT_EQ(t.notice(), s("Registration details copied to clipboard."));
    if (!qEnvironmentVariable("TESSALY_REGISTRATION_SHOTS").isEmpty() &&
        QGuiApplication::platformName() == s("xcb")) {
        // Under a real display: what another program reads from the clipboard.
        QProcess xclip;
        xclip.start(s("xclip"), {s("-o"), s("-selection"), s("clipboard")});
        // On X11 the program that owns the clipboard hands over its content on request. The event
        // loop must therefore keep turning while xclip runs; a blocking wait would leave xclip
        // without an answer.
        ASSERT_TRUE(waitUntil([&] { return xclip.state() == QProcess::NotRunning; }));
        EXPECT_EQ(QString::fromUtf8(xclip.readAllStandardOutput()), screen->detailsJson());
    }

    ASSERT_TRUE(t.ui.click(s("registration-view-details")));
    const QString shown = t.ui.visibleText();
    // The details sheet shows the values as typed, unlike the copied JSON: " Ann " keeps both its
    // spaces, and "Grade 3 " keeps the one before the bracket.
    EXPECT_TRUE(shown.contains(s("Parent:  Ann  Botha"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(s("1.  Tom Botha (Grade 3 )")));
    t.shot("6-details-sheet.png");
}

TEST(RegistrationScreens, ReturnBarSignsInOrOpensTheDirectory) {
    {
        Screens t; // no bearer: the sign-in screen, once for a double press
        t.openApplication(s("https://join.example/apply"));
        auto* button = t.find<QPushButton>(s("registration-return-signin"));
        // Both clicks land before the event loop is pumped, so the second comes while the first is
        // still being handled and must not push another sign-in screen.
        button->click();
        button->click();
        pump(0);
        ASSERT_EQ(t.signIns.size(), 1);
        EXPECT_FALSE(t.signIns[0].autoRestore);
        EXPECT_EQ(t.signIns[0].initialTab, screens::AuthTab::login);
        EXPECT_EQ(t.signIns[0].centreAccount, true);
        EXPECT_EQ(t.nav->currentPage()->objectName(), s("fake-sign-in"));
        t.nav->pop();
        pump(0);
        auto* bar = t.find<RegistrationReturnActions>(s("registration-return-actions"));
        // Closing the sign-in screen has to end the busy state, or the button would stay dead for
        // a user who comes back.
        EXPECT_FALSE(bar->busy());
        EXPECT_EQ(t.directories, 0);
    }
    // A rejected session leads to sign-in even though a token is present. An accepted one opens
    // the directory, and routing starts only if the directory closes with true: false, or closing
    // it without a result, leaves the user on the application screen.
    const struct {
        const char* bearer;
        bool rejected;
        QVariant result;
        int signIns, directories, bootstraps;
    } cases[] = {
        {"", false, QVariant(), 1, 0, 0},
        {"gw-token", true, QVariant(), 1, 0, 0},
        {"gw-token", false, QVariant(true), 0, 1, 1},
        {"gw-token", false, QVariant(false), 0, 1, 0},
        {"gw-token", false, QVariant(), 0, 1, 0},
    };
    for (const auto& c : cases) {
        Screens t;
        t.bearer = s(c.bearer);
        t.rejected = c.rejected;
        t.openApplication(s("https://join.example/apply"));
        ASSERT_TRUE(t.ui.click(s("registration-return-signin")));
        pump(0);
        // Closes the fake page on top, whichever it is, and hands the result to the return bar,
        // which decides on it after the next pump.
        t.nav->pop(c.result);
        pump(0);
        EXPECT_EQ(t.signIns.size(), c.signIns) << c.bearer << c.rejected;
        EXPECT_EQ(t.directories, c.directories) << c.bearer;
        EXPECT_EQ(t.bootstraps, c.bootstraps) << c.result.toString().toStdString();
    }
}

} // namespace
} // namespace tessaly::onboarding

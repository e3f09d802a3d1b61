/*
 * Covers the command-line launch of a route, from parsing its arguments to the screen it opens.
 * DemoLaunch::fromArguments turns words into a launch or an error text, demoLaunchAllowed and
 * kidModeRefusal decide whether it may be used, and installDemoLaunch ties it to a Navigator that
 * the tests then drive by hand. A launch acts on later turns of the event loop, so the tests spin
 * the loop before they look at the stack. The last test stands apart: it runs a bash script and
 * compares the save folders the program then reports.
 */
#include "app/core/utf8_text.h"
#include "app/features/affiliated/institution_dashboard/week/weekly_roster_pdf.h"
#include "app/features/centre_schedule/centre_schedule_services.h"
#include "app/features/evaluation/services/evaluation_remote_api.h"
#include "app/main/demo_launch.h"
#include "app/ui/navigator.h"
#include "tests/support/coro.h"
#include "tests/support/test_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessaly;
using app::DemoLaunch;

namespace {

// One row of the parsing table. Launching and failing are separate answers: {"--other", "x"} gives
// no launch and no error, while a lone "--open" gives no launch and a text.
struct ParseCase {
    std::vector<std::string> arguments;
    bool launches;
    const char* error; // a part of the error text; "" for none
};

} // namespace

TEST(DemoLaunch, ReadsItsOwnArgumentsAndRefusesUnusableOnes) {
    // The order of the words does not matter, so "--from-centre" is refused before or after
    // "--open /hangman". The blank slug "  " shows that spaces do not count as a value.
    const ParseCase cases[] = {
        {{}, false, ""},
        {{"--other", "x"}, false, ""},
        {{"--open", "/hangman"}, true, ""},
        {{"--open", "/hangman", "--args", R"({"studentSlug":"amy","n":3})"}, true, ""},
        {{"--refresh-rewards", "amy"}, true, ""},
        {{"--open"}, false, "--open needs a value"},
        {{"--open", "/nowhere"}, false, "no route is named /nowhere"},
        {{"--open", "/play", "--open", "/hangman"}, false, "given twice"},
        {{"--args", "{}"}, false, "--args needs --open"},
        {{"--open", "/play", "--args", "[1]"}, false, "must be a JSON object"},
        {{"--open", "/play", "--args", "{bad"}, false, "must be a JSON object"},
        {{"--refresh-rewards", "  "}, false, "needs a learner slug"},
        {{"--open", "/studentDashboard", "--from-centre", "--args", R"({"slug":"amy"})"}, true, ""},
        {{"--from-centre", "--open", "/hangman"}, false, "needs --open /studentDashboard"},
        {{"--from-centre"}, false, "needs --open /studentDashboard"},
    };
    for (const ParseCase& c : cases) {
        QString error;
        const auto launch = DemoLaunch::fromArguments(c.arguments, &error);
        // The last argument labels a failure. back() on an empty vector is undefined, so the row
        // without arguments gets a label of its own.
        SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments.back());
        EXPECT_EQ(launch.has_value(), c.launches);
        // An empty string starts with its terminating zero, so those rows take the other branch
        // and demand that no error text was set.
        if (*c.error)
            EXPECT_TRUE(error.contains(s(c.error))) << error.toStdString();
        else
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }

    QString error;
    const auto launch = DemoLaunch::fromArguments(
        {"--open", "/hangman", "--args", R"({"studentSlug":"amy","n":3,"x":1.5,"on":true})"},
        &error);
    // Must stop the test on failure, because the lines below dereference the optional.
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->route, s("/hangman"));
    // Integers stay integers: the route readers tell them from reals.
    EXPECT_EQ(launch->arguments.value(s("n")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(launch->arguments.value(s("x")).typeId(), QMetaType::Double);
    EXPECT_EQ(launch->arguments.value(s("on")).typeId(), QMetaType::Bool);
    EXPECT_EQ(launch->arguments.value(s("studentSlug")).toString(), s("amy"));
}

TEST(DemoLaunch, IsHonouredOnlyAgainstABackEndOnThisMachine) {
    const auto urls = [](const char* api, const char* gateway, const char* identity) {
        return config::BackendUrls{s(api), s(gateway), s(identity)};
    };
    EXPECT_FALSE(app::demoLaunchAllowed(std::nullopt));
    EXPECT_TRUE(app::demoLaunchAllowed(
        urls("http://127.0.0.1:47101/api", "http://127.0.0.1:47101", "http://localhost:47101")));
    EXPECT_FALSE(app::demoLaunchAllowed(
        urls("http://127.0.0.1:47101/api", "https://gateway.example", "http://127.0.0.1:47101")));
    EXPECT_FALSE(app::demoLaunchAllowed(
        urls("https://centre.example/api", "http://127.0.0.1:1", "http://127.0.0.1:1")));
}

TEST(DemoLaunch, OpensTheRouteOnceOverTheFirstScreenAfterSignIn) {
    // Keeps the settings of every named route built, so the arguments that reached the route can
    // be read back at the end.
    QList<app::RouteSettings> built;
    app::Navigator nav([&built](const app::RouteSettings& r) {
        built << r;
        return new QLabel(r.name);
    });
    QStringList refreshed;
    // A copy of the stack taken inside the learners callback. It is the only evidence of order
    // here: had the route opened first, the copy would hold /hangman as well.
    QStringList stackWhenLearnersLoaded;
    int learnerLoads = 0;
    auto launch = DemoLaunch::fromArguments(
        {"--open", "/hangman", "--args", R"({"studentSlug":"amy"})", "--refresh-rewards", "amy"},
        nullptr);
    ASSERT_TRUE(launch);
    // The callbacks write to locals by reference, so these locals must outlive every turn of the
    // event loop that may still call them.
    app::installDemoLaunch(
        *launch, &nav,
        [&](QString slug) -> QCoro::Task<void> {
            refreshed << slug;
            co_return;
        },
        [&]() -> QCoro::Task<void> {
            ++learnerLoads;
            stackWhenLearnersLoaded = nav.routeNames();
            co_return;
        });

    // Screens before sign-in must not set the launch off. After a turn of the loop the stack is
    // still the two pushed names and no refresh has run.
    nav.pushNamed(s("/apiLogin"));
    nav.pushNamed(s("/register"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(refreshed.isEmpty());
    EXPECT_EQ(nav.routeNames(), (QStringList{s("/apiLogin"), s("/register")}));

    // Replacing the whole stack with a dashboard is what counts as signed in. The stack goes from
    // /apiLogin, /register to /institutionDashboard alone, and then the launch puts /hangman on
    // top.
    nav.pushNamedAndRemoveAll(s("/institutionDashboard"));
    QTRY_COMPARE(nav.routeNames(), (QStringList{s("/institutionDashboard"), s("/hangman")}));
    EXPECT_EQ(refreshed, QStringList{s("amy")});
    EXPECT_EQ(learnerLoads, 1);
    EXPECT_EQ(stackWhenLearnersLoaded, QStringList{s("/institutionDashboard")})
        << "the learners are on the device before the route opens";
    // The JSON object given after --args arrives as a map in the route's arguments.
    EXPECT_EQ(built.last().arguments.toMap().value(s("studentSlug")).toString(), s("amy"));

    // Later screens never reopen it.
    nav.pushNamed(s("/parentDashboard"));
    // Nothing will change if the code is right, so there is no condition to wait for. Two turns
    // give a wrongly repeated launch the chance to show itself before the counts are checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(nav.routeNames().count(s("/hangman")), 1);
    EXPECT_EQ(refreshed.size(), 1);
    EXPECT_EQ(learnerLoads, 1);
}

// With --from-centre the launch looks the learner up and opens a screen built from the row found,
// not the plain route /studentDashboard. A slug without a row opens nothing.
TEST(DemoLaunch, OpensTheStudentDashboardFromTheCentreWithTheLearnersRow) {
    QStringList screens;
    QList<QVariantMap> options;
    // The first factory builds named routes and the second builds screens with options. Only the
    // second records, so an entry in screens proves which way the dashboard was opened.
    app::Navigator nav([](const app::RouteSettings& r) { return new QLabel(r.name); },
                       [&](const QString& screen, const QVariantMap& o) {
                           screens << screen;
                           options << o;
                           return new QLabel(screen);
                       });
    QStringList asked;
    // Knows one learner. Any other slug is still noted in asked but gets an empty optional, which
    // tells a lookup that found nothing from one never made.
    const auto rows = [&asked](QString slug) -> QCoro::Task<std::optional<QVariantMap>> {
        asked << slug;
        std::optional<QVariantMap> row;
        if (slug == u"amy")
            row = QVariantMap{{QStringLiteral("slug"), slug},
                              {QStringLiteral("name"), QStringLiteral("Amy Botha")},
                              {QStringLiteral("online_level"), QStringLiteral("3")}};
        co_return row;
    };
    // The slug may stand at the top of the arguments or inside studentData. Both launches share
    // one navigator, so two lookups and one screen are expected: amy opens, nobody does not.
    for (const char* args : {R"({"slug":"amy"})", R"({"studentData":{"slug":"nobody"}})"}) {
        auto launch = DemoLaunch::fromArguments(
            {"--open", "/studentDashboard", "--from-centre", "--args", args}, nullptr);
        ASSERT_TRUE(launch);
        // The empty arguments leave out the callbacks this test has no use for; the row lookup
        // comes last.
        app::installDemoLaunch(*launch, &nav, {}, {}, {}, rows);
    }
    nav.pushNamedAndRemoveAll(s("/institutionDashboard"));
    // Waits for both lookups first, since the list of screens alone would not show that the second
    // launch had run.
    QTRY_COMPARE(asked.size(), 2);
    QTRY_COMPARE(screens, QStringList{s("StudentDashboard")});
    EXPECT_EQ(asked, (QStringList{s("amy"), s("nobody")}));
    EXPECT_TRUE(options.first().value(s("openedByCentre")).toBool());
    // The arguments held just a slug, so the name and the level "3" can only have come from the
    // row.
    const QVariantMap data = options.first().value(s("studentData")).toMap();
    EXPECT_EQ(data.value(s("name")).toString(), s("Amy Botha")) << "the row, not the arguments";
    EXPECT_EQ(data.value(s("online_level")).toString(), s("3"));
    EXPECT_EQ(nav.routeNames().last(), s("StudentDashboard"));
}

// kidModeRefusal judges the launch alone, without a navigator, and an empty text means it may
// open. The arguments can matter as well as the route: dev:teamShop passes with "child" true and
// is refused without it.
TEST(DemoLaunch, KidModeLetsOnlyTheChildsOwnPagesOpen) {
    const struct {
        std::vector<std::string> arguments;
        bool opens;
    } cases[] = {
        {{"--open", "dev:myStuff"}, true},
        {{"--open", "dev:sharedCalendar", "--args", R"({"day":"2026-12-29"})"}, true},
        {{"--open", "dev:rewardGalaxy"}, true},
        {{"--open", "dev:teamShop", "--args", R"({"child":true})"}, true},
        {{"--open", "dev:teamShop"}, false},
        {{"--open", "dev:playAsKid"}, false},
        {{"--open", "/arcade"}, false},
        {{"--open", "/studentDashboard", "--from-centre", "--args", R"({"slug":"amy"})"}, false},
    };
    for (const auto& c : cases) {
        const auto launch = DemoLaunch::fromArguments(c.arguments, nullptr);
        ASSERT_TRUE(launch);
        SCOPED_TRACE(launch->route.toStdString());
        const QString refusal = app::kidModeRefusal(*launch);
        EXPECT_EQ(refusal.isEmpty(), c.opens) << refusal.toStdString();
        // A refusal has to name both the route and Kid Mode, so that whoever started the program
        // can tell which door was shut and why.
        if (!c.opens)
            EXPECT_TRUE(refusal.contains(launch->route) && refusal.contains(s("Kid Mode")));
    }
}

TEST(DemoLaunch, OnTheKidModeHomeOpensOverTheChildsHubOrNotAtAll) {
    QStringList screens;
    app::Navigator nav([](const app::RouteSettings& r) { return new QLabel(r.name); },
                       [&screens](const QString& screen, const QVariantMap&) {
                           screens << screen;
                           return new QLabel(screen);
                       });
    // Installs one launch that Kid Mode allows and one it refuses on the same navigator, before
    // any screen exists, so both see the same run of screens.
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{"--open", "dev:myStuff", "--args", R"({"arcadeId":"kiran"})"},
          std::vector<std::string>{"--open", "/hangman"}}) {
        const auto launch = DemoLaunch::fromArguments(arguments, nullptr);
        ASSERT_TRUE(launch);
        app::installDemoLaunch(*launch, &nav, {});
    }
    const QString home = s("PlayerModeScreen");
    nav.pushScreenAndRemoveAll(home);
    // Three turns let any deferred opening happen, since an unchanged stack cannot be waited for.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(nav.routeNames(), QStringList{home})
        << "the child's hub has not covered the home yet";

    // The hub is the signal the launch waits for on this home. Then dev:myStuff opens as
    // KidStuffScreen above it, and the exact list also shows that /hangman did not open.
    nav.pushScreen(s("ZovuHub"));
    QTRY_COMPARE(nav.routeNames(), (QStringList{home, s("ZovuHub"), s("KidStuffScreen")}));

    // The refused door stays shut when the parent comes back.
    nav.pushNamedAndRemoveAll(s("/parentDashboard"));
    // A dashboard would set off a launch still waiting, as in the sign-in test above. The refused
    // one must have been dropped for good, and the one already used must not open again.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(nav.routeNames(), QStringList{s("/parentDashboard")});
    EXPECT_EQ(screens.count(s("KidStuffScreen")), 1);
}

// The demo's folders script gives every place the program saves to a folder inside the demo's.
TEST(DemoFolders, EveryDefaultSaveFolderLiesInsideTheDemoFolder) {
    QTemporaryDir demo;
    ASSERT_TRUE(demo.isValid());
    // A folder file from an older run names only the documents.
    ASSERT_TRUE(QDir().mkpath(demo.filePath(QStringLiteral("config"))));
    // The script has to cope with a folder file that already exists and lacks the downloads entry,
    // not only with a fresh folder.
    QFile old(demo.filePath(QStringLiteral("config/user-dirs.dirs")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("XDG_DOCUMENTS_DIR=\"" + demo.filePath(QStringLiteral("documents")).toUtf8() +
              "\"\n");
    // Closing flushes QFile's buffer, so the script, a separate process, can read the line.
    old.close();
    QProcess script;
    script.start(QStringLiteral("bash"),
                 {test::sourceDir() + QStringLiteral("/scripts/demo-folders"), demo.path()});
    // False after 20 seconds, and also when bash could not be started. The exit code means
    // something only once this holds.
    ASSERT_TRUE(script.waitForFinished(20000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();

    // The program reads the folder file the way a run of the demo does, outside test mode.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    // In test mode QStandardPaths does not read user-dirs.dirs, so the folders written by the
    // script would go unseen.
    QStandardPaths::setTestModeEnabled(false);
    qputenv("XDG_CONFIG_HOME", demo.filePath(QStringLiteral("config")).toUtf8());
    // Both settings belong to the whole process, so later tests would inherit them. The guard puts
    // them back however the test ends. Test mode is always turned on again, whatever it was
    // before.
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_CONFIG_HOME", configHome);
        QStandardPaths::setTestModeEnabled(true);
    });
    const institution::week::ExportFolders roster = institution::week::standardExportFolders();
    const auto schedule = centre_schedule::standardCentreScheduleScreenServices(nullptr);
    const QString downloads = demo.filePath(QStringLiteral("downloads"));
    const QString documents = demo.filePath(QStringLiteral("documents"));
    // The downloads folder is optional here; a missing one becomes an empty string and fails the
    // comparison instead of throwing.
    EXPECT_EQ(roster.downloads.value_or(QString()), downloads);
    EXPECT_EQ(roster.documents, documents);
    EXPECT_EQ(schedule->downloadsFolder(), downloads);
    EXPECT_EQ(schedule->documentsFolder(), documents);
    // The order counts: downloads comes before documents.
    EXPECT_EQ(evaluation::EvaluationRemoteApi::standardReportFolders(),
              (QStringList{downloads, documents}));
    // Naming the folder is not enough, the script must also have created it.
    EXPECT_TRUE(QFileInfo(downloads).isDir());
}

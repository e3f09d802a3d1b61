#include "app/core/utf8_text.h"
#include "app/main/demo_launch.h"
#include "app/ui/navigator.h"
#include "tests/support/coro.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessaly;
using app::DemoLaunch;

namespace {

struct ParseCase {
    std::vector<std::string> arguments;
    bool launches;
    const char* error; // a part of the error text; "" for none
};

} // namespace

TEST(DemoLaunch, ReadsItsOwnArgumentsAndRefusesUnusableOnes) {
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
        SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments.back());
        EXPECT_EQ(launch.has_value(), c.launches);
        if (*c.error)
            EXPECT_TRUE(error.contains(s(c.error))) << error.toStdString();
        else
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }

    QString error;
    const auto launch = DemoLaunch::fromArguments(
        {"--open", "/hangman", "--args", R"({"studentSlug":"amy","n":3,"x":1.5,"on":true})"},
        &error);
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
    QList<app::RouteSettings> built;
    app::Navigator nav([&built](const app::RouteSettings& r) {
        built << r;
        return new QLabel(r.name);
    });
    QStringList refreshed;
    QStringList stackWhenLearnersLoaded;
    int learnerLoads = 0;
    auto launch = DemoLaunch::fromArguments(
        {"--open", "/hangman", "--args", R"({"studentSlug":"amy"})", "--refresh-rewards", "amy"},
        nullptr);
    ASSERT_TRUE(launch);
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

    nav.pushNamed(s("/apiLogin"));
    nav.pushNamed(s("/register"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(refreshed.isEmpty());
    EXPECT_EQ(nav.routeNames(), (QStringList{s("/apiLogin"), s("/register")}));

    nav.pushNamedAndRemoveAll(s("/institutionDashboard"));
    QTRY_COMPARE(nav.routeNames(), (QStringList{s("/institutionDashboard"), s("/hangman")}));
    EXPECT_EQ(refreshed, QStringList{s("amy")});
    EXPECT_EQ(learnerLoads, 1);
    EXPECT_EQ(stackWhenLearnersLoaded, QStringList{s("/institutionDashboard")})
        << "the learners are on the device before the route opens";
    EXPECT_EQ(built.last().arguments.toMap().value(s("studentSlug")).toString(), s("amy"));

    // Later screens never reopen it.
    nav.pushNamed(s("/parentDashboard"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(nav.routeNames().count(s("/hangman")), 1);
    EXPECT_EQ(refreshed.size(), 1);
    EXPECT_EQ(learnerLoads, 1);
}

TEST(DemoLaunch, OpensTheStudentDashboardFromTheCentreWithTheLearnersRow) {
    QStringList screens;
    QList<QVariantMap> options;
    app::Navigator nav([](const app::RouteSettings& r) { return new QLabel(r.name); },
                       [&](const QString& screen, const QVariantMap& o) {
                           screens << screen;
                           options << o;
                           return new QLabel(screen);
                       });
    QStringList asked;
    const auto rows = [&asked](QString slug) -> QCoro::Task<std::optional<QVariantMap>> {
        asked << slug;
        std::optional<QVariantMap> row;
        if (slug == u"amy")
            row = QVariantMap{{QStringLiteral("slug"), slug},
                              {QStringLiteral("name"), QStringLiteral("Amy Botha")},
                              {QStringLiteral("online_level"), QStringLiteral("3")}};
        co_return row;
    };
    for (const char* args : {R"({"slug":"amy"})", R"({"studentData":{"slug":"nobody"}})"}) {
        auto launch = DemoLaunch::fromArguments(
            {"--open", "/studentDashboard", "--from-centre", "--args", args}, nullptr);
        ASSERT_TRUE(launch);
        app::installDemoLaunch(*launch, &nav, {}, {}, {}, rows);
    }
    nav.pushNamedAndRemoveAll(s("/institutionDashboard"));
    QTRY_COMPARE(asked.size(), 2);
    QTRY_COMPARE(screens, QStringList{s("StudentDashboard")});
    EXPECT_EQ(asked, (QStringList{s("amy"), s("nobody")}));
    EXPECT_TRUE(options.first().value(s("openedByCentre")).toBool());
    const QVariantMap data = options.first().value(s("studentData")).toMap();
    EXPECT_EQ(data.value(s("name")).toString(), s("Amy Botha")) << "the row, not the arguments";
    EXPECT_EQ(data.value(s("online_level")).toString(), s("3"));
    EXPECT_EQ(nav.routeNames().last(), s("StudentDashboard"));
}

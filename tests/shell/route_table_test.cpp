/*
 * Checks the route table without opening a window: which screen a route name and its arguments
 * lead to, and which options that screen is given. Further tests hold the lists of registered,
 * pushed-only and unbuilt screens against each other, so a screen cannot be opened without being
 * accounted for. Others build single pages to see that a missing service is named, and try the
 * typed keys that carry services and callbacks. The last ones follow the arcade route from its
 * argument map to the inputs of its hub.
 */
#include "app/core/utf8_text.h"
#include "app/main/app_routes.h"
#include "app/main/app_screens.h"
#include "app/main/app_services.h"
#include "app/screens/gamification/arcade/arcade_hub_options.h"
#include "app/screens/not_built_page.h"
#include "tests/support/printers.h"

#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using tessaly::app::resolveRoute;
using tessaly::app::RoutePage;

namespace {

using tessaly::s;

// Makes the expected outcome for a route that opens a real screen. Without options it expects an
// empty map, so any option the table adds on its own shows up as a difference.
RoutePage page(const char* screen, QVariantMap options = {}) {
    return {s(screen), std::move(options)};
}
// Makes the expected outcome for arguments the table cannot use: no error, but a page with a text.
RoutePage message(const char* text, const char* title = nullptr) {
    QVariantMap o{{s("message"), s(text)}};
    // The title key is left out, not set empty, when none is given. The maps are compared whole,
    // so this also checks that the table adds no title of its own.
    if (title)
        o.insert(s("title"), s(title));
    return {s(tessaly::app::kMessagePage), o};
}

// An empty expected means the name is no route at all. That differs from a known route with
// unusable arguments, which expects a message page. An invalid QVariant in arguments stands for a
// push without any.
struct Case {
    const char* what;
    const char* route;
    QVariant arguments;
    std::optional<RoutePage> expected;
};

} // namespace

TEST(RouteTable, ReadsEachRoutesArgumentsAsTheTableSays) {
    // Has student_slug but no slug or studentId, so the play rows that use it show that the
    // learner's key is also found under this name: "kid-1" comes out as learnerKey.
    const QVariantMap learner{{s("student_slug"), s("kid-1")}, {s("name"), s("Ann")}};
    // Ids are turned into text, so studentId 42 arrives as "42", and an empty id counts as
    // missing. Flags need a real bool: sharedOnly "true" as text opens the ordinary report card. A
    // parentId is the opposite of the other ids: the integer 5 is kept, the text "5" is dropped.
    // For play, an empty studentId falls through to the nested learner, where slug "k" wins over
    // student_slug "z", and doAtHome true makes a home lesson even beside isDoAtHome false.
    const Case cases[] = {
        {"report card by numeric id", "/reportCard", QVariantMap{{s("studentId"), 42}},
         page("ReportCardScreen", {{s("studentId"), s("42")}})},
        {"report card without id", "/reportCard", QVariantMap{{s("sharedOnly"), true}},
         message("Missing student ID")},
        {"report card with empty id", "/reportCard", QVariantMap{{s("studentId"), s("")}},
         message("Missing student ID")},
        {"report card without arguments", "/reportCard", QVariant(), message("Missing student ID")},
        {"shared reports", "/reportCard",
         QVariantMap{
             {s("studentId"), s("s1")}, {s("sharedOnly"), true}, {s("studentName"), s("Ann")}},
         page("ParentReportsScreen", {{s("studentId"), s("s1")}, {s("studentName"), s("Ann")}})},
        {"shared reports without a name", "/reportCard",
         QVariantMap{{s("studentId"), 7}, {s("sharedOnly"), true}},
         page("ParentReportsScreen", {{s("studentId"), s("7")}, {s("studentName"), s("")}})},
        {"sharedOnly must be the bool true", "/reportCard",
         QVariantMap{{s("studentId"), s("s1")}, {s("sharedOnly"), s("true")}},
         page("ReportCardScreen", {{s("studentId"), s("s1")}})},
        {"student dashboard, learner map as the whole argument", "/studentDashboard", learner,
         page("StudentDashboard", {{s("studentData"), learner}})},
        {"student dashboard, learner under studentData", "/studentDashboard",
         QVariantMap{{s("studentData"), learner}, {s("other"), 1}},
         page("StudentDashboard", {{s("studentData"), learner}})},
        {"student dashboard with a non-map", "/studentDashboard", s("kid-1"),
         message("Missing or invalid student data")},
        {"student dashboard, studentData not a map", "/studentDashboard",
         QVariantMap{{s("studentData"), s("x")}}, message("Missing or invalid student data")},
        {"student dashboard without arguments", "/studentDashboard", QVariant(),
         message("Missing or invalid student data")},
        {"play with a nested learner", "/play", QVariantMap{{s("student"), learner}},
         page("ZaveDovudu", {{s("learnerKey"), s("kid-1")}, {s("homeLesson"), false}})},
        {"play with a nested learner at home", "/play",
         QVariantMap{{s("student"), learner}, {s("doAtHome"), true}},
         page("ZaveDovudu", {{s("learnerKey"), s("kid-1")}, {s("homeLesson"), true}})},
        {"play: an empty key falls back to the nested learner", "/play",
         QVariantMap{{s("studentId"), s("")},
                     {s("student"), QVariantMap{{s("slug"), s("k")}, {s("student_slug"), s("z")}}}},
         page("ZaveDovudu", {{s("learnerKey"), s("k")}, {s("homeLesson"), false}})},
        {"play with every option", "/play",
         QVariantMap{{s("studentNumber"), 7},
                     {s("sessionId"), 12},
                     {s("franchiseId"), s("c1")},
                     {s("isDoAtHome"), false},
                     {s("doAtHome"), true},
                     {s("assignmentDay"), s("2024-05-01")},
                     {s("assignmentSlot"), s("09:00")},
                     {s("storyLabel"), s("A1")},
                     {s("lessonOverrides"), QVariantMap{{s("level"), 3}}}},
         page("ZaveDovudu", {{s("learnerKey"), s("7")},
                             {s("sessionId"), s("12")},
                             {s("franchiseId"), s("c1")},
                             {s("homeLesson"), true},
                             {s("assignmentDay"), s("2024-05-01")},
                             {s("assignmentSlot"), s("09:00")},
                             {s("storyLabel"), s("A1")},
                             {s("lessonOverrides"), QVariantMap{{s("level"), 3}}}})},
        {"play: overrides that are not a map are dropped", "/play",
         QVariantMap{{s("slug"), s("k")}, {s("lessonOverrides"), s("x")}},
         page("ZaveDovudu", {{s("learnerKey"), s("k")}, {s("homeLesson"), false}})},
        {"play without a learner", "/play",
         QVariantMap{{s("student"), QVariantMap{{s("name"), s("Ann")}}}},
         message("Missing student ID", "Lesson Journey")},
        {"play with a non-map", "/play", s("kid-1"),
         message("Missing student ID", "Lesson Journey")},
        {"centre dashboard without arguments", "/institutionDashboard", QVariant(),
         page("InstitutionDashboard", {{s("franchiseId"), s("")},
                                       {s("franchiseName"), s("Center")},
                                       {s("franchiseAvatar"), s("")}})},
        {"evaluation booking without arguments", "/evaluationBooking", QVariant(),
         page("EvaluationBookingScreen",
              {{s("franchiseId"), s("")}, {s("franchiseName"), s("Centre")}})},
        {"parent dashboard", "/parentDashboard",
         QVariantMap{{s("parentId"), 5}, {s("franchiseId"), 9}},
         page("ParentDashboardScreen",
              {{s("parentId"), 5}, {s("franchiseId"), s("9")}, {s("showAffiliationCard"), true}})},
        {"parent dashboard: a parent id that is no integer is ignored", "/homeDashboard",
         QVariantMap{{s("parentId"), s("5")}, {s("showAffiliationCard"), false}},
         page("ParentDashboardScreen", {{s("showAffiliationCard"), false}})},
        {"evaluation without arguments", "/evaluate", QVariant(),
         page("EvaluationLinearScreen", {{s("studentId"), s("")}, {s("grade"), 1}})},
        {"evaluation", "/evaluate", QVariantMap{{s("studentId"), s("s9")}, {s("grade"), 4}},
         page("EvaluationLinearScreen", {{s("studentId"), s("s9")}, {s("grade"), 4}})},
        {"login route", "/apiLogin", QVariant(),
         page("AuthScreen", {{s("autoRestore"), true}, {s("initialTab"), s("login")}})},
        {"family sign-in", "/landing", QVariant(),
         page("AuthScreen", {{s("autoRestore"), true},
                             {s("initialTab"), s("login")},
                             {s("centreAccount"), false}})},
        {"rocket mission with a non-map", "/rocketMission", 5,
         page("RocketMissionOverviewScreen", {{s("arguments"), QVariantMap()}})},
        {"perceptual reading", "/perceptReading", QVariantMap{{s("story"), s("ML51")}},
         page("PerceptReadingScreen", {{s("story"), s("ML51")}})},
        {"sight words", "/perceptSpellingAdvanced", QVariantMap{{s("story"), s("DA1")}},
         page("PerceptSpellingAdvancedScreen", {{s("story"), s("DA1")}})},
        {"ticket", "/ticket", QVariantMap{{s("group"), s("1")}},
         page("TicketScreen", {{s("group"), s("1")}})},
        {"perceptual spelling without arguments", "/perceptSpelling", QVariant(),
         page("PerceptSpellingScreen")},
        {"unknown name", "/nowhere", QVariant(), std::nullopt},
        {"no root route", "/", QVariant(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = resolveRoute(s(c.route), c.arguments);
        // Stops the test when only one side has a page, because the lines below read the expected
        // one without asking again.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->screen, c.expected->screen);
            // A copy, since the row is const and play rows get one more entry. Adding it here
            // spares each of those rows from repeating its own arguments in its expected options.
            QVariantMap expected = c.expected->options;
            // The lesson hub's start-up reads the pushed arguments again, unchanged.
            if (c.expected->screen == s("ZaveDovudu"))
                expected.insert(s("routeArguments"), c.arguments);
            // Whole maps are compared, so an option too many fails just as a missing or wrong one
            // does.
            EXPECT_EQ(got->options, expected);
        }
    }
}

TEST(RouteTable, HoldsEveryRouteOnce) {
    const QStringList& names = tessaly::app::routeNames();
    // A fixed number, so adding or removing a route has to be confirmed here by hand.
    EXPECT_EQ(names.size(), 33);
    // The set drops repeats. Equal sizes mean that no name is listed twice.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    EXPECT_FALSE(names.contains(s("/")));
}

// Every screen a route can open, over arguments that reach each branch of the table.
static QSet<QString> screensTheTableOpens() {
    // In order: no arguments, plain ids, a shared report, and learner data of the wrong kind. A
    // route that gets a new branch needs a sample that reaches it; otherwise the screen behind
    // that branch is missing from the set, and the test below reports it as opened by no route.
    const QVariant samples[] = {
        QVariant(),
        QVariantMap{{s("studentId"), s("x")}, {s("franchiseId"), s("x")}},
        QVariantMap{{s("studentId"), s("x")}, {s("sharedOnly"), true}},
        QVariantMap{{s("studentData"), s("not a map")}},
    };
    QSet<QString> screens;
    for (const QString& route : tessaly::app::routeNames()) {
        for (const QVariant& arguments : samples) {
            // The set keeps a screen once, however many routes or samples lead to it.
            if (const auto page = resolveRoute(route, arguments))
                screens.insert(page->screen);
        }
    }
    return screens;
}

TEST(RouteTable, EveryScreenItOpensIsRegisteredOrListedAsNotBuiltAndNothingElse) {
    const QSet<QString> opened = screensTheTableOpens();
    // Kept in a local because the set is filled from a begin and an end that have to come from one
    // and the same list.
    const QStringList registeredList = tessaly::app::appScreens().names();
    const QSet<QString> registered(registeredList.begin(), registeredList.end());
    const QStringList& notBuiltList = tessaly::app::notBuiltScreens();
    const QSet<QString> notBuilt(notBuiltList.begin(), notBuiltList.end());

    // The message page needs its own registration: it is the answer to bad arguments, and it may
    // not turn into a not-built page.
    EXPECT_TRUE(registered.contains(s(tessaly::app::kMessagePage)));
    // For two bools, != is true when exactly one of them holds. A screen in neither list fails as
    // well as one in both.
    for (const QString& screen : opened)
        EXPECT_TRUE(registered.contains(screen) != notBuilt.contains(screen))
            << screen.toStdString() << " must be registered or listed as not built, not both";
    // The opposite direction: a registered screen that no route opens belongs among the
    // pushed-only names, not here.
    for (const QString& screen : registered)
        EXPECT_TRUE(opened.contains(screen))
            << "registered but no route opens " << screen.toStdString();
    for (const QString& screen : notBuilt)
        EXPECT_TRUE(opened.contains(screen))
            << "listed as not built but no route opens " << screen.toStdString();
    // The set would hide a name listed twice, so the sizes are compared as well.
    EXPECT_EQ(notBuilt.size(), notBuiltList.size());
}

// The not-built page names the part it stands for: only the route table's screens that nothing
// builds, and each of them.
TEST(RouteTable, TheNotBuiltPageNamesOnlyTheRouteTablesUnbuiltScreens) {
    const tessaly::ui::ScreenRegistry screens = tessaly::app::appScreens();
    QStringList registered = screens.names();
    // names() holds the screens routes open, and pushedOnlyNames() the ones opened by name only.
    // Both are needed to say that a screen is built.
    registered << screens.pushedOnlyNames();
    QStringList named;
    for (const tessaly::ui::CopyRow& row : tessaly::screens::notBuiltPartRows()) {
        named << QString::fromUtf8(row.key);
        // When a screen gets built, its row of words has to go too, and this line tells which one.
        EXPECT_FALSE(registered.contains(named.last())) << row.key;
    }
    // Both lists are sorted because only their content counts, not their order. They stay lists
    // and do not become sets, so a row given twice is still noticed.
    named.sort();
    QStringList unbuilt = tessaly::app::notBuiltScreens() + tessaly::app::notBuiltPushedScreens();
    unbuilt.sort();
    EXPECT_EQ(named, unbuilt);
}

TEST(RouteTable, TheCentreDashboardAndItsLeaderboardAreBuilt) {
    const tessaly::ui::ScreenRegistry screens = tessaly::app::appScreens();
    // Being registered and being off the unbuilt list are two separate edits. Checking both sides
    // catches a screen that was moved in only one place.
    EXPECT_TRUE(screens.names().contains(s("InstitutionDashboard")));
    EXPECT_FALSE(tessaly::app::notBuiltScreens().contains(s("InstitutionDashboard")));
    // Pushed by name from the dashboard: the story builder and the leaderboard are built.
    for (const char* pushed : {"StoryBuilderScreen", "ArcadeLeaderboardScreen"}) {
        EXPECT_TRUE(screens.pushedOnlyNames().contains(s(pushed))) << pushed;
        EXPECT_FALSE(tessaly::app::notBuiltPushedScreens().contains(s(pushed))) << pushed;
    }
    // Built without its services, the dashboard names the key it lacks.
    try {
        // A default context has no services, so building has to throw. The return value is ignored
        // because no widget should come back.
        tessaly::app::buildRoutePage(screens, tessaly::ui::ScreenContext(),
                                     s("/institutionDashboard"), page("InstitutionDashboard"));
        ADD_FAILURE() << "built without its services";
    } catch (const std::logic_error& e) {
        // Only the key's name is looked for, so the wording around it may change. The name is what
        // tells a maintainer which service was not put into the context.
        EXPECT_NE(std::string(e.what()).find("institution_dashboard"), std::string::npos)
            << e.what();
    }
}

TEST(RouteTable, OnlyScreensListedAsNotBuiltOpenTheNotBuiltPage) {
    const tessaly::ui::ScreenRegistry screens = tessaly::app::appScreens();
    const tessaly::ui::ScreenContext context;
    // The page is built without a parent, so the test has to own it.
    std::unique_ptr<QWidget> notBuilt(tessaly::app::buildRoutePage(
        screens, context, s("/rocketMission"), page("RocketMissionOverviewScreen")));
    EXPECT_NE(qobject_cast<tessaly::screens::NotBuiltPage*>(notBuilt.get()), nullptr);
    // The context is as empty as before: the message page needs nothing but its text and can be
    // shown even where services are missing.
    std::unique_ptr<QWidget> message(tessaly::app::buildRoutePage(
        screens, context, s("/play"), page("MessagePage", {{s("message"), s("m")}})));
    EXPECT_EQ(qobject_cast<tessaly::screens::NotBuiltPage*>(message.get()), nullptr);
    // The last letter of the name is cut off. A name on neither list has to throw; opening the
    // not-built page for it would make a typing error look like a screen still to come.
    EXPECT_THROW(tessaly::app::buildRoutePage(screens, context, s("/rocketMission"),
                                              page("RocketMissionOverviewScree")),
                 std::logic_error);

    tessaly::ui::ScreenRegistry twice;
    tessaly::screens::registerShellScreens(twice);
    // The first call filled the empty registry, so every name now meets itself. A second
    // registration has to throw and may not quietly replace the first.
    EXPECT_THROW(tessaly::screens::registerShellScreens(twice), std::logic_error);
}

TEST(RouteTable, TheScreenContextHandsOutEachServiceByItsTypedKey) {
    struct Roster {
        int rows = 0;
    };
    struct Other {};
    constexpr tessaly::ui::ScreenServiceKey<Roster> kRoster{"roster"};
    // Same text as the key above but another type. It is used below to show that the name alone
    // does not open a service.
    constexpr tessaly::ui::ScreenServiceKey<Other> kSameName{"roster"};
    tessaly::ui::ScreenServices services;
    // Built before any service is put in. The context keeps a pointer to the services, so the
    // later puts are seen through it, and the services have to outlive it.
    const tessaly::ui::ScreenContext context{nullptr, nullptr, &services};
    // Asking for a service that is not there throws and gives no null pointer, so a screen does
    // not have to check what it receives.
    EXPECT_THROW(context.service(kRoster), std::logic_error) << "never put";
    EXPECT_THROW(tessaly::ui::ScreenContext().service(kRoster), std::logic_error) << "no services";

    services.put(kRoster, std::make_shared<Roster>(Roster{3}));
    EXPECT_EQ(context.service(kRoster)->rows, 3);
    // The name is found but the stored type is Roster, not Other. Throwing here prevents the
    // pointer from being read as the wrong type.
    EXPECT_THROW(context.service(kSameName), std::logic_error) << "another type under the name";
    services.put(kRoster, std::make_shared<Roster>(Roster{5})); // a test's fake replaces it
    EXPECT_EQ(context.service(kRoster)->rows, 5);
    // A null pointer is accepted when put and refused when asked for, and it hides the Roster with
    // 5 rows that was there before. Putting null is therefore a way to take a service away.
    services.put(kRoster, nullptr);
    EXPECT_THROW(context.service(kRoster), std::logic_error) << "an empty one";
}

TEST(RouteTable, AScreenArgumentComesBackByItsTypedKeyOnly) {
    // A function has no place in a plain argument map by itself. The key carries its type, so the
    // reader gets back a std::function and does not have to cast.
    constexpr tessaly::ui::ScreenArgumentKey<std::function<int()>> kRetry{"retry"};
    constexpr tessaly::ui::ScreenArgumentKey<QString> kSameName{"retry"};
    QVariantMap options{{s("message"), s("m")}};
    // The map is not empty, yet it has no entry under this name. A missing argument throws and
    // does not come back as an empty function, which would fail only later, when called.
    EXPECT_THROW(tessaly::ui::screenArgument(options, kRetry), std::logic_error) << "never put";
    tessaly::ui::putScreenArgument(options, kRetry, [] { return 7; });
    EXPECT_EQ(tessaly::ui::screenArgument(options, kRetry)(), 7);
    // Putting the typed argument changed only its own entry; plain options and typed ones share
    // one map.
    EXPECT_EQ(options.value(s("message")).toString(), s("m"));
    EXPECT_THROW(tessaly::ui::screenArgument(options, kSameName), std::logic_error)
        << "another type under the name";
    // Typed arguments lie in the map under the key's plain name, so ordinary code can overwrite
    // them. Reading has to check the type again and may not rely on how the entry was put.
    options.insert(s("retry"), s("text"));
    EXPECT_THROW(tessaly::ui::screenArgument(options, kRetry), std::logic_error)
        << "plain text under the name";
}

TEST(RouteTable, EveryScreenPushedByNameIsBuiltFromTheApplicationsServices) {
    const tessaly::ui::ScreenRegistry screens = tessaly::app::appScreens();
    const QStringList pushed = screens.pushedOnlyNames();
    EXPECT_TRUE(pushed.contains(s("PostLoginRouter")));
    EXPECT_TRUE(pushed.contains(s("ParentTenantDirectoryScreen")));
    EXPECT_TRUE(pushed.contains(s("PostLoginErrorScreen")));
    EXPECT_TRUE(pushed.contains(s("CorvantaApplicationWebViewScreen")));
    // contains() asks the registry itself, so this catches a screen that was built and registered
    // but left on the unbuilt list.
    for (const QString& name : tessaly::app::notBuiltPushedScreens())
        EXPECT_FALSE(screens.contains(name)) << name.toStdString() << " is built and not built";
    // Built without the services it needs, a screen says which key is missing.
    try {
        // The screen cannot work without its services, so it has to refuse while it is being
        // built, not at the first click of a user.
        tessaly::app::buildScreen(screens, tessaly::ui::ScreenContext(), s("UsernamePickScreen"),
                                  {});
        ADD_FAILURE() << "built without its services";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("postLogin"), std::string::npos) << e.what();
    }
}

// "/arcade" hands its argument map to the arcade screen, callbacks included, so the play hub's
// and the parent's player reach the hub; the hub is built and the Kid Mode home pushes it.
TEST(RouteTable, TheArcadeRouteKeepsItsArgumentsAndTheHubIsBuilt) {
    using namespace tessaly::arcade;
    const tessaly::ui::ScreenRegistry screens = tessaly::app::appScreens();
    EXPECT_TRUE(screens.names().contains(s("ArcadeScreen")));
    EXPECT_TRUE(screens.pushedOnlyNames().contains(s("ArcadePlatformScreen")));
    EXPECT_FALSE(tessaly::app::notBuiltScreens().contains(s("ArcadeScreen")));
    EXPECT_FALSE(tessaly::app::notBuiltPushedScreens().contains(s("ArcadePlatformScreen")));

    // Without arguments the options hold just the starting tab. There is no empty "arguments"
    // entry, which the comparison of the whole page would show.
    EXPECT_EQ(resolveRoute(s("/arcade"), QVariant()),
              page("ArcadeScreen", {{s("initialTab"), s("games")}}));
    // The callback below counts here by reference, so the counter is declared before the map that
    // carries the callback.
    int requested = 0;
    // Mixes plain values with, added next, a function under a typed key. The test follows both
    // kinds through the same map.
    QVariantMap shop{{s("slug"), s("kiran")},      {s("name"), s("Kiran")},
                     {s("arcadeTab"), s("store")}, {s("destinationOnly"), true},
                     {s("parentView"), true},      {s("arcadeOnly"), false}};
    tessaly::ui::putScreenArgument(shop, kArcadeProfessionalAssessment,
                                   std::function<void()>([&] { ++requested; }));
    // Resolving has to pass the map on with its callback intact; turning it into plain text or
    // picking out known keys would lose it.
    const auto opened = resolveRoute(s("/arcade"), shop);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->screen, s("ArcadeScreen"));
    const QVariant arguments = opened->options.value(s("arguments"));
    // toMap() gives an empty map for any other type, so the type is checked first. Otherwise a
    // wrong entry would show up only later, as a missing tab or callback.
    ASSERT_EQ(arguments.typeId(), QMetaType::QVariantMap);
    const std::optional<QVariantMap> map = arguments.toMap();
    // Player, argument map and starting tab are read from the options the route produced, not from
    // the map that was pushed, so the whole way from route to hub is covered.
    const ArcadeScreenRoute route =
        resolveArcadeRoute(givenArcadePlayer(opened->options), map,
                           opened->options.value(s("initialTab")).toString(), std::nullopt);
    EXPECT_EQ(route.player.slug, s("kiran"));
    // The opener's arcadeTab "store" decides, not the "games" tab that a push without arguments
    // gets.
    EXPECT_EQ(route.tab, s("store"));
    const ArcadeHubInputs in = arcadeRouteHubInputs(route, map);
    // Worked through: parentView true, destinationOnly true and arcadeOnly false come out as a
    // parent's view of the library alone, and not as the learner's own library.
    EXPECT_TRUE(in.parentView && in.libraryOnly && !in.studentLibrary);
    // Checked before the call, since calling an empty std::function throws and would hide the real
    // cause.
    ASSERT_TRUE(in.onRequestProfessionalAssessment);
    in.onRequestProfessionalAssessment();
    // One call, one count: the function that came out is the one put in, and nothing on the way
    // called it already.
    EXPECT_EQ(requested, 1);
}

// A route opened from outside names its player in plain texts, read once into the typed player;
// an opener's typed player is taken as it came, over any texts beside it.
TEST(RouteTable, TheArcadeRouteTypesItsPlayerOnce) {
    using namespace tessaly::arcade;
    // The slug lies in the nested student map and the name beside it, so the typed player has to
    // be put together from both levels.
    const QVariantMap plain{{s("parentView"), true},
                            {s("student"), QVariantMap{{s("slug"), s("kiran-naidoo")},
                                                       {s("learning_language"), s("Afrikaans")}}},
                            {s("name"), s("Kiran Naidoo")}};
    // Keeps all the plain texts and adds a typed player with a different name. If any text still
    // had a say, "kiran-naidoo" or the language would show through.
    QVariantMap typed = plain;
    tessaly::ui::putScreenArgument(typed, kArcadePlayer,
                                   ArcadeRoutePlayer::named(s("maya"), s("Maya")));
    const struct {
        const char* name;
        QVariantMap arguments;
        const char* slug;
        const char* player;
        // The plain case turns the word "Afrikaans" into the code "af". The typed case expects no
        // language at all: the text beside it names one, but nothing from there may be mixed into
        // a player that came typed.
        std::optional<QString> language;
    } cases[] = {{"plain texts", plain, "kiran-naidoo", "Kiran Naidoo", s("af")},
                 {"typed", typed, "maya", "Maya", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto opened = resolveRoute(s("/arcade"), c.arguments);
        ASSERT_TRUE(opened);
        // Reads the options of the opened page, where a player has to be present in both cases
        // whichever way it was named.
        const std::optional<ArcadeRoutePlayer> player = givenArcadePlayer(opened->options);
        ASSERT_TRUE(player);
        EXPECT_EQ(player->slug, c.slug);
        EXPECT_EQ(player->name, c.player);
        EXPECT_EQ(player->student.languageHint(), c.language);
        // The other arguments still get through. Settling the player does not use up or replace
        // the map it was read from.
        EXPECT_EQ(opened->options.value(s("arguments")).toMap().value(s("parentView")), true);
    }
}

/*
 * Turns a named route and its loosely typed arguments into a RoutePage, the screen name and
 * options from which the page is then built. A static table pairs each route name with a reader,
 * and resolveRoute runs the reader whose name matches. The readers check the arguments and fill in
 * defaults, and some of them answer a missing learner or centre with the shell's message page
 * instead of the screen. Optional values that were not given are left out or replaced by a fixed
 * default, as each reader decides. The table and the name list are built on first use and not
 * changed afterwards.
 */
#include "app/main/app_routes.h"

#include "app/core/log.h"
#include "app/core/utf8_text.h"
#include "app/main/route_arguments.h"
#include "app/screens/gamification/arcade/arcade_hub_options.h"

#include <functional>
#include <utility>
#include <vector>

namespace tessaly::app {
namespace {

namespace args = route_args;
using Reader = std::function<RoutePage(const QString& route, const QVariant& arguments)>;

// An empty title adds no "title" key, which keeps the options equal to those of a page that never
// had one.
RoutePage message(const QString& text, const QString& title = {}) {
    QVariantMap options{{s("message"), text}};
    if (!title.isEmpty())
        options.insert(s("title"), title);
    return {s(kMessagePage), options};
}

// Routes other than "/play", "/rocketMission" and "/studentDashboard" take a map or nothing;
// anything else is an error of the pushing code and reads as no arguments.
QVariantMap mapOrEmpty(const QString& route, const QVariant& arguments) {
    // Absent arguments are normal for a route and return quietly; only a value that is present but
    // is not a map reaches the log line below.
    if (!args::isPresent(arguments))
        return {};
    if (auto map = args::asMap(arguments))
        return *map;
    debugLog(QStringLiteral("[nav] route ") + route +
             QStringLiteral(": arguments are not a map with text keys; ignored"));
    return {};
}

// The reader keeps its options from the time the table is built and ignores the pushed arguments,
// so whatever a caller passes to such a route has no effect on the page.
Reader fixed(const char* screen, QVariantMap options = {}) {
    return [screen = s(screen), options](const QString&, const QVariant&) {
        return RoutePage{screen, options};
    };
}

// The activity screens read their argument map themselves.
Reader asGiven(const char* screen) {
    // The whole map becomes the options; no key is checked, renamed or defaulted here.
    return [screen = s(screen)](const QString& route, const QVariant& a) {
        return RoutePage{screen, mapOrEmpty(route, a)};
    };
}

// Copies a text option under the same key and adds nothing when args::text finds none. Readers
// that need the key to be present use value_or with a default instead.
void putText(QVariantMap& options, const QVariantMap& a, const char* key) {
    if (auto v = args::text(a, s(key)))
        options.insert(s(key), *v);
}

// Counts only a real bool. A missing key gives an invalid QVariant, and a text "true" or a number
// 1 has another type, so these read as false without a log line.
bool isTrue(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(s(key));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// parentId and franchiseId stay out of the options when they are not given, but
// showAffiliationCard is set on each push, to true unless the arguments say otherwise. The fixed
// "/leadParentHome" route opens the same screen with false.
RoutePage parentDashboard(const QString& route, const QVariant& arguments) {
    const QVariantMap a = mapOrEmpty(route, arguments);
    QVariantMap options;
    if (auto parentId = args::integer(a, s("parentId"), route))
        options.insert(s("parentId"), *parentId);
    putText(options, a, "franchiseId");
    options.insert(s("showAffiliationCard"),
                   args::boolean(a, s("showAffiliationCard"), route).value_or(true));
    return {s("ParentDashboardScreen"), options};
}

// Unlike the parent dashboard, this page gets franchiseId and franchiseName in every case, as an
// empty id and the name "Centre" when the arguments lack them. Only parentId may be missing.
RoutePage evaluationBooking(const QString& route, const QVariant& arguments) {
    const QVariantMap a = mapOrEmpty(route, arguments);
    QVariantMap options;
    if (auto parentId = args::integer(a, s("parentId"), route))
        options.insert(s("parentId"), *parentId);
    options.insert(s("franchiseId"), args::text(a, s("franchiseId")).value_or(QString()));
    options.insert(s("franchiseName"), args::text(a, s("franchiseName")).value_or(s("Centre")));
    return {s("EvaluationBookingScreen"), options};
}

RoutePage memoryLevels(const QString& route, const QVariant& arguments) {
    const QVariantMap a = mapOrEmpty(route, arguments);
    QVariantMap options;
    putText(options, a, "studentSlug");
    putText(options, a, "playerName");
    return {s("MemoryLevelsPage"), options};
}

RoutePage institutionDashboard(const QString& route, const QVariant& arguments) {
    const QVariantMap a = mapOrEmpty(route, arguments);
    return {s("InstitutionDashboard"),
            {{s("franchiseId"), args::text(a, s("franchiseId")).value_or(QString())},
             {s("franchiseName"), args::text(a, s("franchiseName")).value_or(s("Center"))},
             {s("franchiseAvatar"), args::text(a, s("franchiseAvatar")).value_or(QString())}}};
}

// Accepts the learner wrapped or bare. {studentData: {name: "A"}} yields the inner map, while
// {name: "A"} without that key is itself taken as the learner. A studentData that is not a map
// yields nothing and leads to the message page.
RoutePage studentDashboard(const QString&, const QVariant& arguments) {
    std::optional<QVariantMap> data;
    if (args::isPresent(arguments)) {
        if (auto map = args::asMap(arguments))
            data =
                map->contains(s("studentData")) ? args::asMap(map->value(s("studentData"))) : map;
    }
    if (!data)
        return message(s("Missing or invalid student data"));
    return {s("StudentDashboard"), {{s("studentData"), *data}}};
}

// There is no message page here: without arguments the screen opens with an empty studentId and
// grade 1.
RoutePage evaluate(const QString& route, const QVariant& arguments) {
    const QVariantMap a = mapOrEmpty(route, arguments);
    return {s("EvaluationLinearScreen"),
            {{s("studentId"), args::text(a, s("studentId")).value_or(QString())},
             {s("grade"), args::integer(a, s("grade"), route).value_or(1)}}};
}

RoutePage reportCard(const QString& route, const QVariant& arguments) {
    const QVariantMap a = mapOrEmpty(route, arguments);
    const QString studentId = args::text(a, s("studentId")).value_or(QString());
    if (studentId.isEmpty())
        return message(s("Missing student ID"));
    // The order of the two flag tests matters when both are set: sharedOnly wins and opens the
    // parent reports, and lessonHistoryOnly is not looked at. With neither flag the report card
    // opens with the id alone.
    if (isTrue(a, "sharedOnly")) {
        return {s("ParentReportsScreen"),
                {{s("studentId"), studentId},
                 {s("studentName"), args::text(a, s("studentName")).value_or(QString())}}};
    }
    // The lesson-history form of the report area, as the report workspace opens it.
    if (isTrue(a, "lessonHistoryOnly"))
        return {s("ReportCardScreen"),
                {{s("studentId"), studentId}, {s("lessonHistoryOnly"), true}}};
    return {s("ReportCardScreen"), {{s("studentId"), studentId}}};
}

// The first present key of a map, as text.
std::optional<QString> firstText(const QVariantMap& map, std::initializer_list<const char*> keys) {
    // The order of the keys is the order of preference; a later key is read only when args::text
    // gives nothing for those before it.
    for (const char* key : keys) {
        if (auto v = args::text(map, s(key)))
            return v;
    }
    return std::nullopt;
}

// Looks for the learner under several key spellings, first at the top level and then in a nested
// "student" map. For example, {student: {slug: "mia"}} gives the learnerKey "mia". Arguments that
// are not a map read as empty and so end at the missing-ID message, without the log line that
// mapOrEmpty would write.
RoutePage play(const QString&, const QVariant& arguments) {
    const QVariantMap a = args::asMap(arguments).value_or(QVariantMap());
    QString learner =
        firstText(a, {"studentId", "student_slug", "slug", "studentNumber"}).value_or(QString());
    if (learner.isEmpty()) {
        if (auto student = args::asMap(a.value(s("student"))))
            learner =
                firstText(*student, {"slug", "student_slug", "studentNumber"}).value_or(QString());
    }
    if (learner.isEmpty())
        return message(s("Missing student ID"), s("Lesson Journey"));
    QVariantMap options{{s("learnerKey"), learner}};
    putText(options, a, "sessionId");
    putText(options, a, "franchiseId");
    // Two spellings of the flag are accepted. The option is set in any case, to false when neither
    // is a true bool.
    options.insert(s("homeLesson"), isTrue(a, "isDoAtHome") || isTrue(a, "doAtHome"));
    putText(options, a, "assignmentDay");
    putText(options, a, "assignmentSlot");
    putText(options, a, "storyLabel");
    if (auto overrides = args::asMap(a.value(s("lessonOverrides"))))
        options.insert(s("lessonOverrides"), *overrides);
    // Start-up reads the pushed arguments again, as they came.
    options.insert(s("routeArguments"), arguments);
    return {s("ZaveDovudu"), options};
}

RoutePage createStudent(const QString& route, const QVariant& arguments) {
    const QVariantMap a = mapOrEmpty(route, arguments);
    const QString franchiseId = args::text(a, s("franchiseId")).value_or(QString());
    // Every caller passes the centre; a push without one is a fault of the caller.
    if (franchiseId.isEmpty())
        return message(s("Missing centre ID"));
    return {s("CreateStudentScreen"), {{s("franchiseId"), franchiseId}}};
}

// The arcade opens on its games tab; its argument map, callbacks included, goes on as it came,
// and its player typed: the opener's, or the one a route opened from outside names in texts.
RoutePage arcadeRoute(const QString&, const QVariant& arguments) {
    // Without an argument map the page gets the tab alone; neither "arguments" nor a player is
    // added.
    QVariantMap options{{s("initialTab"), s("games")}};
    if (const auto map = args::asMap(arguments)) {
        options.insert(s("arguments"), *map);
        ui::putScreenArgument(options, arcade::kArcadePlayer, arcade::arcadeRoutePlayer(*map, {}));
    }
    return {s("ArcadeScreen"), options};
}

// Here "arguments" is present in any case, as an empty map when none came, unlike in the arcade
// route.
RoutePage rocketMission(const QString&, const QVariant& arguments) {
    return {s("RocketMissionOverviewScreen"),
            {{s("arguments"), args::asMap(arguments).value_or(QVariantMap())}}};
}

// Built on the first call and then shared by reference. A lookup takes the first match, so a
// second entry with the same name would not be reached.
const std::vector<std::pair<QString, Reader>>& table() {
    static const std::vector<std::pair<QString, Reader>> routes = [] {
        // Three routes share these options. "/apiLogin" opens the same tab but leaves
        // centreAccount out rather than setting it to false.
        const QVariantMap familySignIn{
            {s("autoRestore"), true}, {s("initialTab"), s("login")}, {s("centreAccount"), false}};
        std::vector<std::pair<QString, Reader>> t{
            {s("/landing"), fixed("AuthScreen", familySignIn)},
            {s("/parentAuth"), fixed("AuthScreen", familySignIn)},
            {s("/homeLogin"), fixed("AuthScreen", familySignIn)},
            {s("/apiLogin"),
             fixed("AuthScreen", {{s("autoRestore"), true}, {s("initialTab"), s("login")}})},
            {s("/register"),
             fixed("AuthScreen", {{s("autoRestore"), true}, {s("initialTab"), s("register")}})},
            {s("/chatBotRegister"), fixed("CorvantaRegistrationFlowScreen")},
            {s("/parentDashboard"), parentDashboard},
            {s("/homeDashboard"), parentDashboard},
            {s("/leadParentHome"),
             fixed("ParentDashboardScreen", {{s("showAffiliationCard"), false}})},
            {s("/evaluationBooking"), evaluationBooking},
            {s("/arcade"), arcadeRoute},
            {s("/memoryLevels"), memoryLevels},
            {s("/institutionDashboard"), institutionDashboard},
            {s("/studentDashboard"), studentDashboard},
            {s("/evaluate"), evaluate},
            {s("/reportCard"), reportCard},
            {s("/play"), play},
            {s("/reading"),
             [](const QString& route, const QVariant& a) {
                 return RoutePage{s("ReadingScreen"), mapOrEmpty(route, a)};
             }},
            {s("/spelling"),
             [](const QString& route, const QVariant& a) {
                 return RoutePage{s("SpellingScreen"), mapOrEmpty(route, a)};
             }},
            {s("/comprehension"),
             [](const QString& route, const QVariant& a) {
                 return RoutePage{s("ComprehensionScreen"), mapOrEmpty(route, a)};
             }},
            {s("/perceptReading"), asGiven("PerceptReadingScreen")},
            {s("/perceptSpelling"), asGiven("PerceptSpellingScreen")},
            {s("/perceptSpellingAdvanced"), asGiven("PerceptSpellingAdvancedScreen")},
            {s("/hangman"),
             [](const QString& route, const QVariant& a) {
                 return RoutePage{s("HangmanScreen"), mapOrEmpty(route, a)};
             }},
            {s("/spelling-bee"), asGiven("SpellingBeeScreen")},
            {s("/ticket"), asGiven("TicketScreen")},
            {s("/createStudent"), createStudent},
            {s("/rocket_run"), fixed("RRMainMenuScreen")},
            {s("/rocket_run/levels"), fixed("RRLevelSelectScreen")},
            {s("/rocket_run/calibration"), fixed("RRCalibrationScreen")},
            {s("/rocket_run/game"), fixed("RRGameScreen")},
            {s("/rocket_run/results"), fixed("RRResultsScreen")},
            {s("/rocketMission"), rocketMission},
        };
        return t;
    }();
    return routes;
}

} // namespace

// Copies the names out of the table once, so a route added there appears here without a second
// list to edit.
const QStringList& routeNames() {
    static const QStringList names = [] {
        QStringList n;
        for (const auto& [name, reader] : table())
            n << name;
        return n;
    }();
    return names;
}

// Compares the full name exactly and with case, so "/Play" or "/play/" finds nothing. Bad
// arguments do not give nullopt, because the reader turns them into defaults or a message page; an
// empty result means only that the route is unknown.
std::optional<RoutePage> resolveRoute(const QString& name, const QVariant& arguments) {
    for (const auto& [route, reader] : table()) {
        if (route == name)
            return reader(route, arguments);
    }
    return std::nullopt;
}

} // namespace tessaly::app

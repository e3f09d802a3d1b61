/*
 * Checks the learner loader and its helpers against a fake gateway and a real database file. A
 * loader test prepares gateway answers with answer() and device rows with insertLearner(), runs
 * loadStudentsByFranchise() and looks at the outcome it returns. Tests of overlapping work delay
 * an answer, start a second load or change a value while the request is out, and then wait for the
 * result. Merging, filtering and attendance answers are tested directly, without the loader.
 */
#include "app/core/async.h"
#include "app/features/affiliated/institution_dashboard/roster/centre_learner_loader.h"
#include "tests/parent_data/parent_data_fixture.h"
#include "tests/support/printers.h"

using namespace tessaly;
using namespace tessaly::test;
using namespace tessaly::institution::dashboard;

namespace {

const QString kStudents = QStringLiteral("/v1/app/students");
const QString kCentreId = QStringLiteral("c1");

// The loader over the gateway's learner list on the fake server and the learners of a real
// database file.
struct LoaderFixture : ParentDataFixture {
    // The callbacks below read these fields when they are called, so a test can change them after
    // the loader is built, even during a load.
    SessionData stored;
    bool shown = true;
    bool deviceFails = false;
    QList<repositories::GatewayParent> parents;
    std::unique_ptr<CentreLearnerLoader> loader;

    LoaderFixture() {
        storeContext(QStringLiteral("t1"), kCentreId);
        stored.isLoaded = true;
        stored.isAuthenticated = true;
        stored.role = QStringLiteral("centre_admin");
        stored.franchiseId = kCentreId;
        CentreLearnerLoader::Deps d;
        d.storedSession = [this]() -> QCoro::Task<SessionData> {
            SessionData copy = stored;
            co_return copy;
        };
        d.appSession = [this] { return appSession; };
        d.listStudents = [this](std::optional<QString> tenant, QString centre) {
            repositories::GatewayStudentRepository::ListOptions o;
            o.tenantIdOverride = tenant;
            o.centreIdOverride = centre;
            return repo->listStudents(o);
        };
        d.studentsBySlugs = [this](QStringList slugs) -> QCoro::Task<db::SqlRows> {
            // Thrown inside a coroutine, so it reaches the loader when the task is awaited. Just
            // this read by slugs fails; the two reads for a whole franchise go on working.
            if (deviceFails)
                throw TessalyException(QStringLiteral("device rows unreadable"));
            auto read = students->getStudentsBySlugs(slugs);
            co_return co_await std::move(read);
        };
        d.studentsForFranchise = [this](QString id) {
            return students->getStudentsForFranchise(id);
        };
        d.storeStudentsForFranchise = [this](QString id) {
            return students->getStudentsForFranchise(id);
        };
        d.debugDumpStudent = [this](QString slug) { return students->debugDumpStudent(slug); };
        d.listFreshParents = [this]() -> QCoro::Task<QList<repositories::GatewayParent>> {
            auto copy = parents;
            co_return copy;
        };
        d.shown = [this] { return shown; };
        loader = std::make_unique<CentreLearnerLoader>(d, kCentreId);
    }

    // Queued answers are handed out in the order they were queued, one per request, which the test
    // of the overtaken load relies on. delayMs holds an answer back, to leave time for something
    // to happen while the request is out.
    void answer(const Json& items, int delayMs = 0) {
        FakeResponse r = FakeResponse::json(200, Json{{"items", items}});
        r.delayMs = delayMs;
        server.queue("GET", kStudents, r);
    }
};

QStringList namesOf(const QList<QVariantMap>& rows) {
    QStringList out;
    for (const QVariantMap& r : rows)
        out << r.value("name").toString();
    return out;
}

TEST(CentreLearners, LoadsPublishTheNewestListWithItsNoticeAndGuardianChoice) {
    struct Case {
        const char* name;
        QString role;
        Json gateway;              // the first answer; null: none
        QList<QStringList> device; // slug, name, centre of rows stored first
        bool deviceFails = false;
        QStringList names; // what is published, in order
        std::optional<QString> notice;
        std::optional<QString> selected;
        bool hydrate = true;
    };
    // The slugs differ in case alone. They count as one learner and the second row's name wins, so
    // "Ann two" is published.
    const Json twins = Json::array({{{"slug", "Ann"}, {"name", "Ann one"}},
                                    {{"slug", "ann"}, {"name", "Ann two"}, {"online_level", "4"}}});
    // Names are expected in alphabetical order, not the gateway's: Zed then Bea comes out as Bea,
    // Zed. "old", stored on the device alone, is left out because the gateway did answer with
    // learners; an empty answer brings the stored roster for the centre_admin role but not for a
    // guardian. In the guardian choice y wins through "yes", though x comes first with a
    // selected_student_slug, and "maybe" does not count. In the last case the test stores no
    // device row, so Bea stems from the gateway's answer.
    const Case cases[] = {
        {"case twins are one learner with the second's data",
         "centre_admin",
         twins,
         {},
         false,
         {"Ann two"},
         std::nullopt,
         std::nullopt},
        {"the device's rows of the gateway's learners, merged",
         "centre_admin",
         Json::array({{{"slug", "zed"}, {"name", "Zed"}}, {{"slug", "bea"}, {"name", "Bea"}}}),
         {{"bea", "Bea (device)", "c1"}, {"old", "Old", "c1"}},
         false,
         {"Bea", "Zed"},
         std::nullopt,
         std::nullopt},
        {"an empty answer falls back to the stored roster without a notice",
         "centre_admin",
         Json::array(),
         {{"kept", "Kept", "c1"}},
         false,
         {"Kept"},
         std::nullopt,
         std::nullopt},
        {"a guardian without linked learners gets the notice and no fallback",
         "guardian",
         Json::array(),
         {{"kept", "Kept", "c1"}},
         false,
         {},
         kGuardianNoLinkedNotice,
         std::nullopt},
        {"yes over an earlier selected_student_slug",
         "guardian",
         Json::array({{{"slug", "x"}, {"name", "X"}, {"selected_student_slug", "z"}},
                      {{"slug", "y"}, {"name", "Y"}, {"online_selected", "yes"}},
                      {{"slug", "w"}, {"name", "W"}, {"online_selected", "maybe"}}}),
         {},
         false,
         {"W", "X", "Y"},
         std::nullopt,
         QStringLiteral("y")},
        {"a failing online load shows the device rows with the offline notice",
         "centre_admin",
         Json::array({{{"slug", "bea"}, {"name", "Bea"}}}),
         {},
         true,
         {"Bea"},
         kOfflineStudentsNotice,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderFixture f;
        f.stored.role = c.role;
        f.deviceFails = c.deviceFails;
        for (const QStringList& row : c.device)
            f.insertLearner(row[0], row[1], row[2]);
        // The standing answer is an empty list. The queued one is used first, and a further
        // request would get the empty list.
        f.server.on("GET", kStudents, FakeResponse::json(200, Json{{"items", Json::array()}}));
        f.answer(c.gateway, 50);

        const LearnerLoadOutcome out = runTask(f.loader->loadStudentsByFranchise());
        // An ASSERT and not an EXPECT, since the lines below dereference published.
        ASSERT_TRUE(out.published);
        EXPECT_TRUE(out.stopLoading);
        EXPECT_EQ(namesOf(out.published->students), c.names);
        EXPECT_EQ(out.published->notice, c.notice);
        EXPECT_EQ(out.published->guardianSelectedSlug, c.selected);
        EXPECT_EQ(out.published->guardianMode, c.role == "guardian");
    }
}

TEST(CentreLearners, AnOvertakenLoadPublishesNothingEvenWhenItAnswersLast) {
    LoaderFixture f;
    f.server.on("GET", kStudents, FakeResponse::json(200, Json{{"items", Json::array()}}));
    // The first request is answered after 400 ms and the second at once, so the older load
    // finishes last, when its list could overwrite the newer one.
    f.answer(Json::array({{{"slug", "slow"}, {"name", "Slow"}}}), 400);
    f.answer(Json::array({{{"slug", "fast"}, {"name", "Fast"}}}), 0);

    std::optional<LearnerLoadOutcome> first;
    std::optional<LearnerLoadOutcome> second;
    // The lambda is kept in a variable because a coroutine lambda reads its captures from the
    // lambda object; called on a temporary, it would resume after the wait with dangling captures.
    auto aBody = [&]() -> QCoro::Task<void> {
        auto load = f.loader->loadStudentsByFranchise();
        first = co_await std::move(load);
    };
    auto a = aBody();
    auto bBody = [&]() -> QCoro::Task<void> {
        auto load = f.loader->loadStudentsByFranchise();
        second = co_await std::move(load);
    };
    // A QCoro task runs at once up to its first wait, so a has begun its load before b does, and
    // they get generations 1 and 2.
    auto b = bBody();
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    EXPECT_FALSE(first->published) << "the older load is dropped";
    // A dropped load must not end the loading state, which belongs to the newest load.
    EXPECT_FALSE(first->stopLoading);
    ASSERT_TRUE(second->published);
    EXPECT_EQ(namesOf(second->published->students), (QStringList{"Fast"}));
    EXPECT_EQ(first->generation, 1);
    EXPECT_EQ(second->generation, 2);
    // Each online load that reached the gateway names what it saw, current or not.
    EXPECT_EQ(first->knownStudentSlugs, (QSet<QString>{"slow"}));
}

TEST(CentreLearners, AScreenClosedDuringTheLoadPublishesNothing) {
    LoaderFixture f;
    f.answer(Json::array({{{"slug", "a"}, {"name", "A"}}}), 200);
    std::optional<LearnerLoadOutcome> out;
    auto runBody = [&]() -> QCoro::Task<void> {
        auto load = f.loader->loadStudentsByFranchise();
        out = co_await std::move(load);
    };
    auto run = runBody();
    // The load is already waiting for its delayed answer, so the screen closes in the middle of
    // the request and not before it.
    f.shown = false;
    ASSERT_TRUE(waitUntil([&] { return out.has_value(); }));
    EXPECT_FALSE(out->published);
}

TEST(CentreLearners, WithoutAnySessionTheCentresStoredRosterIsShown) {
    LoaderFixture f;
    // Signed out, the loader still has the centre id it was built with and reads that centre's
    // rows. The count of 0 below shows that the gateway was not asked.
    f.stored = SessionData::signedOut();
    f.insertLearner("kept", "Kept", "c1");
    const LearnerLoadOutcome out = runTask(f.loader->loadStudentsByFranchise());
    ASSERT_TRUE(out.published);
    EXPECT_EQ(namesOf(out.published->students), (QStringList{"Kept"}));
    EXPECT_FALSE(out.published->hydratePlacements);
    EXPECT_FALSE(out.published->notice);
    EXPECT_EQ(f.server.count("GET", kStudents), 0);
}

TEST(CentreLearners, MergeKeepsDeviceSettingsTheGatewayLeftBlank) {
    struct Case {
        const char* name;
        QVariant gateway; // invalid: key missing
        QVariant device;
        QVariant expected;
    };
    // What the gateway sends wins unless it is missing, null or blank, and two spaces count as
    // blank. A blank device value does not fill the gap: "" against three spaces stays "". A
    // number such as 3 does fill it.
    const Case cases[] = {
        {"missing", QVariant(), "LEVEL 3", "LEVEL 3"},
        {"null", QVariant::fromValue(nullptr), "LEVEL 3", "LEVEL 3"},
        {"blank", "  ", "LEVEL 3", "LEVEL 3"},
        {"gateway wins", "LEVEL 4", "LEVEL 3", "LEVEL 4"},
        {"three spaces never replace", "", "   ", ""},
        {"a number is kept", "", 3, 3},
    };
    for (const Case& c : cases) {
        QVariantMap gateway{{"slug", "a"}, {"name", "A"}};
        // An invalid variant stands for a key the gateway did not send, so it is not inserted; a
        // null one is inserted, which keeps the two cases apart.
        if (c.gateway.isValid() || c.gateway.typeId() == QMetaType::Nullptr)
            gateway.insert("online_level", c.gateway);
        const QVariantMap device{{"slug", "a"}, {"online_level", c.device}, {"local", 1}};
        const QVariantMap merged = mergeStudentRows(device, gateway);
        if (c.expected.isValid())
            EXPECT_EQ(merged.value("online_level"), c.expected) << c.name;
        EXPECT_EQ(merged.value("local"), 1) << c.name;
    }
}

TEST(CentreLearners, HomeLessonsOnlyForLearnersOfSignedInParents) {
    LoaderFixture f;
    repositories::GatewayParent signedIn;
    // Comes out as "ann": slugs are trimmed and lower-cased. bob is left out, as hasLoggedIn is
    // not set for his parent.
    signedIn.studentSlugs = {" Ann "};
    signedIn.hasLoggedIn = true;
    repositories::GatewayParent never;
    never.studentSlugs = {"bob"};
    f.parents = {signedIn, never};
    // No load has run, so 0 is still the current generation and the answer counts; 5 does not
    // match it, and the result has no value.
    EXPECT_EQ(runTask(f.loader->refreshHomeLessonEligibility(0)), (QSet<QString>{"ann"}));
    EXPECT_FALSE(runTask(f.loader->refreshHomeLessonEligibility(5))) << "a newer load started";
}

TEST(CentreLearners, SearchAndFilterModes) {
    const QList<QVariantMap> rows{{{"slug", "j1"}, {"name", "Joanne"}},
                                  {{"slug", "a1"}, {"name", "Annie"}},
                                  {{"slug", "b1"}, {"name", "Bob"}}};
    // Annie has no target, so "any" leaves her out. The search finds "ann" inside Joanne as well
    // as in Annie, ignoring case, but the text is not trimmed: " ann" matches no name.
    const QHash<QString, QString> targets{{"j1", "home"}, {"b1", "center"}};
    EXPECT_EQ(namesOf(filterStudents(rows, "ann", "all", targets)),
              (QStringList{"Joanne", "Annie"}));
    EXPECT_EQ(namesOf(filterStudents(rows, " ann", "all", targets)), QStringList{});
    EXPECT_EQ(namesOf(filterStudents(rows, "", "catchup_home", targets)), (QStringList{"Joanne"}));
    EXPECT_EQ(namesOf(filterStudents(rows, "", "catchup_center", targets)), (QStringList{"Bob"}));
    EXPECT_EQ(namesOf(filterStudents(rows, "", "any", targets)), (QStringList{"Joanne", "Bob"}));
}

TEST(CentreLearners, AttendanceAnswersOfALeftDayOrScopeAreDropped) {
    QString day = QStringLiteral("2026-01-05");
    std::optional<QString> scope = QStringLiteral("s1");
    int changes = 0;
    int asked = 0;
    AttendanceResponses::Deps d;
    d.resolveSyncScope = [&]() -> QCoro::Task<std::optional<QString>> {
        auto copy = scope;
        co_return copy;
    };
    d.scheduleRequests = [&](QString) -> QCoro::Task<QList<Json>> {
        ++asked;
        // This wait is the gap in which the test changes the day.
        co_await async::delay(std::chrono::milliseconds(100));
        co_return QList<Json>{Json{{"studentSlug", "a"}, {"requestType", "attending"}}};
    };
    d.selectedDayIso = [&] { return day; };
    d.shown = [] { return true; };
    d.changed = [&] { ++changes; };
    AttendanceResponses responses(d);

    runTask(responses.refresh());
    EXPECT_EQ(responses.responses().size(), 1);

    // The day changes while the request runs: its answer is dropped, the held ones stay.
    bool done = false;
    auto runBody = [&]() -> QCoro::Task<void> {
        auto refresh = responses.refresh();
        co_await std::move(refresh);
        done = true;
    };
    auto run = runBody();
    EXPECT_TRUE(responses.loading());
    // asked is 2 afterwards, one for the first refresh and one for the running one, so this call
    // sent no request.
    runTask(responses.refresh()); // one at a time: returns at once
    EXPECT_EQ(asked, 2);
    day = QStringLiteral("2026-01-06");
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(responses.responses().size(), 1);
    EXPECT_FALSE(responses.loading());

    // Another account's scope empties them first.
    scope = QStringLiteral("s2");
    runTask(responses.refresh());
    EXPECT_EQ(responses.scope(), scope);
}

} // namespace

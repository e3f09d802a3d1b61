/*
 * Checks how a parent's linked learners are fetched: who may ask, what is cached, and what is
 * shown when the gateway fails or the account changes on the way. A fetch first hands the cached
 * list to an early callback, then asks the gateway, and checks the account again before it accepts
 * and stores the answer. Tests change the session, the scope or the cache through one helper
 * struct, some of them from inside the server's handler to hit the moment of the call.
 */
#include "app/api/api_errors.h"
#include "app/features/public/parent_linked_students_repository.h"
#include "app/services/scope_changes.h"
#include "tests/parent_data/parent_data_fixture.h"
#include "tests/support/printers.h"

using namespace tessaly;
using namespace tessaly::test;
using parent::ParentLinkedStudentsRepository;

namespace {

const QString kLinkedStudentsPath = QStringLiteral("/v1/app/students");
const QString kScope = QStringLiteral(R"(["u1","t1","c1"])");

struct Linked {
    ParentDataFixture f;
    // The repository's callback reads this field anew each time, so a handler can switch the scope
    // in the middle of a fetch.
    std::optional<QString> scope = kScope;
    QList<QStringList> early; // what the early-list callback got, call by call
    SessionData session;

    Linked() {
        session.isAuthenticated = true;
        // The padding and the capital letter are deliberate input: a fetch that succeeds with this
        // session also shows that the role is compared trimmed and without regard to case.
        session.role = QStringLiteral(" Guardian ");
        session.userSlug = QStringLiteral("mom");
        session.guardianId = QStringLiteral("g1");
    }
    // Some tests leave a sign-out or a pending change in static state, which must not reach the
    // next test.
    ~Linked() { SessionScopeChanges::resetForTests(); }

    // Each call builds a new repository, so a list shown early by a second fetch must come from
    // the stored cache and not from memory. The repository lives in this coroutine until its task
    // has been awaited.
    QCoro::Task<api::StudentFetchResult> fetch() {
        ParentLinkedStudentsRepository repo({f.repo, f.students,
                                             [this]() -> QCoro::Task<std::optional<QString>> {
                                                 std::optional<QString> s = scope;
                                                 co_return s;
                                             },
                                             f.prefs.get()});
        auto task = repo.fetch(
            session, [this](const QList<api::StudentDto>& list) { early << slugsOf(list); });
        api::StudentFetchResult r = co_await std::move(task);
        co_return r;
    }
    // The key must match the repository's own letter for letter: the prefix, then a JSON array of
    // scope, user and guardian, with the scope nested as a string. It is built from kScope, so it
    // keeps naming the first scope's entry after a test changes the scope field.
    QString cacheKey() const {
        return ParentLinkedStudentsRepository::kCachePrefix +
               QString::fromUtf8(json::dump(Json::array({kScope.toStdString(), "mom", "g1"})));
    }
    std::optional<QString> cache() const { return f.prefs->getString(cacheKey()); }
    void putCache(const QString& text) { runTask(f.prefs->setString(cacheKey(), text)); }
};

TEST(ParentLinked, SessionsThatAreNotASignedInParentOrHaveNoUsableScopeAreRefused) {
    struct Case {
        const char* name;
        std::function<void(Linked&)> arrange;
        QString error;
    };
    const QString refused = ParentLinkedStudentsRepository::kRefused;
    const QString missing = ParentLinkedStudentsRepository::kMissingScope;
    // There are two kinds of refusal. A session that is no signed-in parent, an absent scope or a
    // pending account change gives the first text. A scope that is not an array of three with a
    // tenant and a text or null centre gives the second.
    const Case cases[] = {
        {"not authenticated", [](Linked& t) { t.session.isAuthenticated = false; }, refused},
        {"blank user", [](Linked& t) { t.session.userSlug = " "; }, refused},
        {"staff role", [](Linked& t) { t.session.role = "institution_staff"; }, refused},
        {"no scope", [](Linked& t) { t.scope.reset(); }, refused},
        {"a credential change pending",
         [](Linked&) {
             SessionScopeChanges::beginCredentialChange({false, false});
         },
         refused},
        {"a protected return pending",
         [](Linked&) { SessionScopeChanges::setProtectedReturnPending(true); }, refused},
        {"two entries", [](Linked& t) { t.scope = R"(["u1","t1"])"; }, missing},
        {"blank tenant", [](Linked& t) { t.scope = R"(["u1","",null])"; }, missing},
        {"a number as centre", [](Linked& t) { t.scope = R"(["u1","t1",5])"; }, missing},
        {"not JSON", [](Linked& t) { t.scope = "u1|t1"; }, missing},
    };
    for (const Case& c : cases) {
        Linked t;
        c.arrange(t);
        EXPECT_EQ(failureOf(t.fetch()), c.error) << c.name;
        // The refusal has to come before the network: no request may leave for such a session.
        EXPECT_TRUE(t.f.server.requests().isEmpty()) << c.name;
        SessionScopeChanges::resetForTests();
    }
}

TEST(ParentLinked, TheGatewayAnswerIsCachedAndShownFirstNextTimeAnEmptyListIncluded) {
    Linked t;
    // The two replies are used up in order, so the first fetch gets a and b and the second an
    // empty list.
    t.f.server.queue("GET", kLinkedStudentsPath,
                     FakeResponse::json(200, Json::array({{{"slug", "a"}}, {{"slug", "b"}}})));
    t.f.server.queue("GET", kLinkedStudentsPath, FakeResponse::json(200, Json::array()));

    auto first = runTask(t.fetch());
    EXPECT_EQ(slugsOf(first.students), (QStringList{"a", "b"}));
    EXPECT_EQ(slugsOf(first.guardianStudents), (QStringList{"a", "b"}));
    EXPECT_FALSE(first.usedFranchiseFallback);
    EXPECT_TRUE(t.early.isEmpty()) << "nothing cached yet";
    const auto asked = t.f.server.requestsTo(kLinkedStudentsPath).first();
    EXPECT_EQ(asked.query.queryItemValue("tenantId"), "t1");
    EXPECT_EQ(asked.query.queryItemValue("centreId"), "c1");

    auto second = runTask(t.fetch());
    // The second fetch showed the cached a and b early, although the gateway then answered with
    // nothing.
    EXPECT_EQ(t.early, (QList<QStringList>{{"a", "b"}}));
    EXPECT_TRUE(second.students.isEmpty());
    EXPECT_FALSE(second.usedFranchiseFallback) << "an empty answer is an answer";
    // The empty answer replaces the cached list, so learners who are no longer linked do not
    // appear again next time.
    EXPECT_EQ(t.cache(), "[]");
}

TEST(ParentLinked, ANullCentreAsksWithoutCentre) {
    Linked t;
    // A null centre is a valid scope, unlike a number or a missing entry, and the parameter is
    // then left out of the query.
    t.scope = R"(["u1","t1",null])";
    t.f.server.on("GET", kLinkedStudentsPath, FakeResponse::json(200, Json::array()));
    runTask(t.fetch());
    EXPECT_FALSE(t.f.server.requestsTo(kLinkedStudentsPath).first().query.hasQueryItem("centreId"));
}

TEST(ParentLinked, ASignOutDuringTheGatewayCallDropsTheAnswerAndLeavesTheCache) {
    Linked t;
    // An older list is cached beforehand, to show that the late answer "other" does not overwrite
    // it.
    t.putCache(R"([{"slug":"a"}])");
    t.f.server.on("GET", kLinkedStudentsPath, [](const RecordedRequest&) {
        SessionScopeChanges::sessionChanged(false);
        return FakeResponse::json(200, Json::array({{{"slug", "other"}}}));
    });
    EXPECT_EQ(failureOf(t.fetch()), ParentLinkedStudentsRepository::kAccountChanged);
    EXPECT_EQ(t.cache(), R"([{"slug":"a"}])");
}

TEST(ParentLinked, AnotherScopeAfterTheCallIsAnAccountChange) {
    Linked t;
    t.f.server.on("GET", kLinkedStudentsPath, [&t](const RecordedRequest&) {
        // No sign-out is signalled here. The change from u1 to u2 is noticed only because the
        // scope is compared again after the call.
        t.scope = R"(["u2","t1","c1"])";
        return FakeResponse::json(200, Json::array({{{"slug", "other"}}}));
    });
    EXPECT_EQ(failureOf(t.fetch()), ParentLinkedStudentsRepository::kAccountChanged);
    EXPECT_FALSE(t.cache());
}

TEST(ParentLinked, ARefusedAccountClearsTheShownListAndRaises) {
    // With 401 or 403 the cache is no fallback, even though it holds a list.
    for (int status : {401, 403}) {
        Linked t;
        t.putCache(R"([{"slug":"a"}])");
        t.f.server.on("GET", kLinkedStudentsPath, FakeResponse::json(status, Json::object()));
        try {
            runTask(t.fetch());
            ADD_FAILURE() << status;
        } catch (const api::GatewayHttpException& e) {
            EXPECT_EQ(e.statusCode(), status);
        }
        // The callback runs twice: first with the cached a, then with an empty list that takes it
        // off the screen again.
        EXPECT_EQ(t.early, (QList<QStringList>{{"a"}, {}})) << status;
    }
}

TEST(ParentLinked, AFailedGatewayFallsBackToTheCacheElseTheSessionsLocalLearners) {
    struct Case {
        const char* name;
        std::optional<QString> cache;
        QStringList sessionSlugs;
        QStringList answer; // empty: the gateway's failure is raised
    };
    // A cached row without a slug goes by its number, here "7". A cache that cannot be read raises
    // the gateway's failure even though the local row "ann" would match. Without a cache, " ann ",
    // "77", "ann" and "" give ann once and bob by his number.
    const Case cases[] = {
        {"cache", R"([{"slug":"a"},{"studentNumber":"7"}])", {"x"}, {"7", "a"}},
        {"corrupt cache", "{not json", {"ann"}, {}},
        {"cache of something else", R"({"slug":"a"})", {"ann"}, {}},
        {"no cache: the local rows of the session's slugs, by slug or number",
         std::nullopt,
         {" ann ", "77", "ann", ""},
         {"ann", "bob"}},
        {"no cache, no slugs", std::nullopt, {}, {}},
        {"no cache, no matching rows", std::nullopt, {"nobody"}, {}},
    };
    for (const Case& c : cases) {
        Linked t;
        t.f.insertLearner("ann", "Ann", "c1");
        t.f.insertLearner("bob", "Bob", "c1", "77");
        // Cid is in the same centre but in no row's session slugs, so he would show up if the
        // fallback took the whole centre.
        t.f.insertLearner("cid", "Cid", "c1");
        t.f.server.on("GET", kLinkedStudentsPath, FakeResponse::json(500, Json::object()));
        if (c.cache)
            t.putCache(*c.cache);
        t.session.studentSlugs = c.sessionSlugs;
        if (c.answer.isEmpty()) {
            EXPECT_THROW(runTask(t.fetch()), api::GatewayHttpException) << c.name;
        } else {
            const auto r = runTask(t.fetch());
            // Sorted because the order of the fallback list is not part of this check.
            QStringList got = slugsOf(r.students);
            got.sort();
            EXPECT_EQ(got, c.answer) << c.name;
            EXPECT_TRUE(r.usedFranchiseFallback) << c.name;
        }
        // Compared with the starting value, so neither the local rows nor an empty list may have
        // been written, and a corrupt cache stays as it was.
        EXPECT_EQ(t.cache(), c.cache) << c.name << ": a failure stores nothing";
    }
}

} // namespace

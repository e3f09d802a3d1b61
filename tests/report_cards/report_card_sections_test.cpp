/*
 * Checks how report card screens get their data in two steps: first what is saved on the device,
 * then what the server or the cloud sends, each emission carrying flags for loading and failure.
 * The fixture joins the test server to a slow preference store and to result sources that a test
 * can fill or make fail. Watches share one load per learner and end with their last holder, while
 * one-off loads report their end through a callback. Online rows are written back after they are
 * shown, so tests poll the store for them. The later tests cover the merging of result rows and
 * the remembered changes of the centre list.
 */
#include "app/core/async.h"
#include "app/core/preferences.h"
#include "app/features/report_cards/report_card_sections.h"
#include "tests/report_cards/report_card_test_server.h"
#include "tests/support/coro.h"
#include "tests/support/printers.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::report_cards;
using reportcards::Reply;

namespace {

// The scope is itself a JSON text, so its quotes have to be escaped when it becomes one part of a
// cache key.
const QString kScope = QStringLiteral(R"(["u-1","t-1","c-1"])");

// A store whose writes take a while, as a real disk does: read-change-write sequences that are
// not kept apart lose one another's change.
class SlowPreferences : public Preferences {
public:
    std::shared_ptr<Preferences> inner = makeMemoryPreferences();
    // Counts the setValue calls at their start, before the delay, so even a write that has not
    // finished shows up. Removals are not counted.
    int writes = 0;

    std::optional<QVariant> value(const QString& key) const override { return inner->value(key); }
    QStringList keys() const override { return inner->keys(); }
    // The arguments are taken by value because the coroutine is suspended before it uses them;
    // references could have lost their target by then.
    QCoro::Task<bool> setValue(QString key, QVariant value) override {
        ++writes;
        co_await async::delay(std::chrono::milliseconds(20));
        auto set = inner->setValue(std::move(key), std::move(value));
        co_return co_await std::move(set);
    }
    // Removal passes straight through without the delay.
    QCoro::Task<bool> remove(QString key) override {
        auto gone = inner->remove(std::move(key));
        co_return co_await std::move(gone);
    }
};

SyncScopeResolver scopeOf(std::optional<QString> scope) {
    return [scope]() -> QCoro::Task<std::optional<QString>> { co_return scope; };
}

// Yields the value after a pause. It is held by the coroutine itself, so the caller's copy need
// not outlive the wait.
template <class T> QCoro::Task<T> after(std::chrono::milliseconds wait, T value) {
    co_await async::delay(wait);
    co_return value;
}

// Throws only after a short suspension, so the failure arrives later through the awaited task, as
// that of a real request would.
template <class T> QCoro::Task<T> failing() {
    co_await async::delay(std::chrono::milliseconds(1));
    throw TessalyException(QStringLiteral("offline"));
}

// The smallest row the tests need. Fields beyond these three are added by the test that wants
// them.
Json card(const char* id, const char* slug, const char* title = "T") {
    return Json{{"id", id}, {"studentSlug", slug}, {"title", title}};
}

// The members before providers must stay before it: its initialiser reads the store and the limits
// while the fixture is being built. That order also destroys the providers first, while the store
// they point to still exists.
struct Sections : test::ReportCardFixture {
    std::shared_ptr<SlowPreferences> store = std::make_shared<SlowPreferences>();
    std::optional<QString> syncScope = kScope;
    // Copied into the providers at construction, so a later change to this member has no effect on
    // them. The sync scope and the result sources are read anew at each call and can be changed in
    // mid-test.
    SectionLimits limits{std::chrono::milliseconds(300), std::chrono::milliseconds(300)};
    // What the result sources answer; a failure when empty.
    std::optional<db::SqlRows> local = db::SqlRows{}, cloud = db::SqlRows{};
    std::optional<QList<Json>> home = QList<Json>{};
    int cloudCalls = 0;

    // Built by a lambda called on the spot, since the dependencies have to be filled field by
    // field. The sources capture this, so the fixture must not be moved or copied.
    ReportCardProviders providers{[this] {
        ReportCardProviderDeps d;
        d.repository = repo;
        d.preferences = store.get();
        d.resolveSyncScope = [this]() -> QCoro::Task<std::optional<QString>> {
            std::optional<QString> now = syncScope;
            co_return now;
        };
        d.results.localRows = [this](QString) -> QCoro::Task<db::SqlRows> {
            // An unset optional stands for a source that fails, one holding an empty list for a
            // source that answers with no rows. The two lead to different flags.
            if (!local)
                throw TessalyException(QStringLiteral("database closed"));
            db::SqlRows rows = *local;
            co_return rows;
        };
        d.results.cloudRows = [this](QString) -> QCoro::Task<db::SqlRows> {
            ++cloudCalls;
            if (!cloud)
                throw TessalyException(QStringLiteral("Student cloud session unavailable"));
            db::SqlRows rows = *cloud;
            co_return rows;
        };
        d.results.homeRows = [this](QString) -> QCoro::Task<QList<Json>> {
            if (!home)
                throw TessalyException(QStringLiteral("offline"));
            QList<Json> rows = *home;
            co_return rows;
        };
        d.limits = limits;
        return d;
    }()};

    // Goes through the providers so that rows land under the sync scope in force at the time of
    // the call.
    ReportCardCache cache(const QString& scope) {
        return test::runTask(providers.openCache(scope));
    }
    // Returns only when the delayed write has finished, so a test can read or watch straight
    // afterwards.
    void save(const QString& scope, const QString& section, QList<Json> rows) {
        test::runTask(cache(scope).writeRows(section, std::move(rows)));
    }
    QList<Json> saved(const QString& scope, const QString& section) {
        return test::runTask(cache(scope).rows(section));
    }
};

// Collects the emissions in order. The handler points back to the recorder, which must therefore
// outlive the watch; the tests declare it first. The ended flag is set by the test's own end
// callback, not by the handler.
template <class S> struct Recorder {
    QList<S> seen;
    bool ended = false;
    std::function<void(const S&)> handler() {
        return [this](const S& s) { seen << s; };
    }
};

} // namespace

TEST(ReportCardSections, SavedThenOnlineAndSavedAgain) {
    Sections f;
    f.save("ana", "reports", {card("old", "ana", "Saved")});
    f.cards.add("ana", card("new", "ana", "Online"));
    Recorder<ListSection> r;
    auto watch = f.providers.watchSharedReportCards("ana", r.handler());
    // Exactly two emissions are expected: the saved list while loading, then the online one.
    ASSERT_TRUE(test::waitUntil([&] { return r.seen.size() == 2; }));
    EXPECT_TRUE(r.seen[0].loading);
    EXPECT_FALSE(r.seen[0].value.canManage) << "the permission is never saved";
    EXPECT_EQ(r.seen[0].value.records.value(0).title, "Saved");
    EXPECT_FALSE(r.seen[1].loading || r.seen[1].remoteFailed || r.seen[1].cacheFailed);
    EXPECT_TRUE(r.seen[1].value.canManage);
    EXPECT_EQ(r.seen[1].value.records.value(0).title, "Online");
    // The write-back comes after the second emission and takes at least 20 ms, hence the polling.
    // The id "new" shows that the old list was replaced, not added to.
    ASSERT_TRUE(test::waitUntil([&] {
        return f.saved("ana", "reports").size() == 1 && f.saved("ana", "reports")[0]["id"] == "new";
    }));
    EXPECT_EQ(f.saved("ana", "reports")[0], r.seen[1].value.records[0].toJson());

    // Offline: the saved list twice, the second marked.
    f.cards.answerNext(Reply::json(503, Json{{"message", "down"}}), "/report-cards");
    Recorder<ListSection> offline;
    // The watch is dropped right after the invalidation, before the test waits again, so the
    // single queued 503 is there for the load of the new watch.
    f.providers.invalidateSharedReportCards("ana");
    watch.reset();
    auto again = f.providers.watchSharedReportCards("ana", offline.handler());
    ASSERT_TRUE(test::waitUntil([&] { return offline.seen.size() == 2; }));
    EXPECT_TRUE(offline.seen[1].remoteFailed);
    EXPECT_FALSE(offline.seen[1].value.canManage);
    // When the server fails, the second emission repeats the saved records and only the flag
    // changes. The id "new" below proves that they come from the earlier write-back.
    EXPECT_EQ(offline.seen[1].value.records, offline.seen[0].value.records);
    EXPECT_EQ(offline.seen[1].value.records.value(0).id, "new");
}

TEST(ReportCardSections, EachStepHasItsLimit) {
    Sections f;
    QObject owner;
    // The limits lie between the two speeds used below: 400 ms misses the 100 ms limit and 1 ms
    // keeps it, with room on both sides for a busy machine.
    const SectionLimits limits{std::chrono::milliseconds(100), std::chrono::milliseconds(100)};
    // The two sources of a load, the flags they must lead to and the id of the record finally
    // shown.
    struct Case {
        const char* name;
        std::function<QCoro::Task<ReportCardListResult>()> saved, online;
        bool cacheFailed, remoteFailed;
        QString shown;
    };
    ReportCardListResult savedList{{ReportCardRecord::fromJson(card("s", "ana"))}, false};
    ReportCardListResult onlineList{{ReportCardRecord::fromJson(card("o", "ana"))}, true};
    // Returns a function and not a task, so the wait begins only when the load asks for the list.
    const auto slow = [](ReportCardListResult v) {
        return [v] { return after(std::chrono::milliseconds(400), v); };
    };
    const auto quick = [](ReportCardListResult v) {
        return [v] { return after(std::chrono::milliseconds(1), v); };
    };
    const std::vector<Case> cases = {
        {"saved past its limit", slow(savedList), quick(onlineList), true, false, "o"},
        {"online past its limit", quick(savedList), slow(onlineList), false, true, "s"},
        {"both failing", [] { return failing<ReportCardListResult>(); },
         [] { return failing<ReportCardListResult>(); }, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder<ListSection> r;
        SectionLoad<ReportCardListResult> load;
        load.readSaved = c.saved;
        load.fetchOnline = c.online;
        load.onSection = r.handler();
        load.onEnd = [&r] { r.ended = true; };
        load.limits = limits;
        // Calls the loader directly, without the providers, so nothing but these two sources and
        // limits plays a part.
        loadSection(&owner, std::move(load));
        ASSERT_TRUE(test::waitUntil([&] { return r.ended; }, 3000));
        ASSERT_EQ(r.seen.size(), 2);
        EXPECT_EQ(r.seen[0].cacheFailed, c.cacheFailed);
        // A failed saved read no longer matters once the online list is there, so the flag
        // survives only if both steps failed. With the saved list too slow and the online one
        // quick, it goes from true to false.
        EXPECT_EQ(r.seen[1].cacheFailed, c.cacheFailed && c.remoteFailed);
        EXPECT_EQ(r.seen[1].remoteFailed, c.remoteFailed);
        // With both sources failing there is no record at all, so the list is checked before its
        // first element is read.
        EXPECT_EQ(r.seen[1].value.records.isEmpty() ? QString() : r.seen[1].value.records[0].id,
                  c.shown);
    }
}

TEST(ReportCardSections, AListenerGoneAfterTheFirstEmissionAsksNothing) {
    Sections f;
    // Declared before the call so that the handler can drop it. This works only because the first
    // emission comes after the call has returned: during the call the pointer would still be
    // empty, and the assignment would then keep the watch alive.
    std::unique_ptr<ReportCardProviders::ListWatch> watch;
    int seen = 0;
    watch = f.providers.watchSharedReportCards("ana", [&](const ListSection&) {
        ++seen;
        watch.reset();
    });
    // Waits long enough for a forgotten request to show itself; without the pause the zero count
    // would prove little.
    test::pump(200);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(f.cards.count("GET", "/report-cards"), 0);
    EXPECT_FALSE(f.providers.sharedReportCards().watched("ana"));
}

TEST(ReportCardSections, SharedWhileWatchedDroppedWithTheLastAndReloadedOnInvalidate) {
    Sections f;
    f.cards.add("ana", card("a", "ana"));
    Recorder<ListSection> first, second;
    auto one = f.providers.watchSharedReportCards("ana", first.handler());
    auto two = f.providers.watchSharedReportCards("ana", second.handler());
    // The second watcher also gets both emissions, although it joined a load that the first had
    // already started.
    ASSERT_TRUE(test::waitUntil([&] { return second.seen.size() == 2; }));
    EXPECT_EQ(f.cards.count("GET", "/report-cards"), 1) << "one load for both watchers";
    // Joins after the load has finished. The count of 2 further down, one first load and one
    // reload, shows that this watcher caused no request.
    auto late = f.providers.watchSharedReportCards("ana", [](const ListSection&) {});
    EXPECT_EQ(f.providers.sharedReportCards().latest("ana")->value.records.size(), 1);
    f.providers.invalidateSharedReportCards("ana");
    // Two emissions from the first load and two from the reload make four: invalidating runs both
    // steps again for those still watching.
    ASSERT_TRUE(test::waitUntil([&] { return first.seen.size() == 4; }));
    EXPECT_EQ(f.cards.count("GET", "/report-cards"), 2);
    one.reset();
    two.reset();
    // The late watcher alone keeps the entry alive. When it goes too, the entry is removed and the
    // size falls to 0.
    EXPECT_TRUE(f.providers.sharedReportCards().watched("ana"));
    late.reset();
    EXPECT_FALSE(f.providers.sharedReportCards().watched("ana"));
    EXPECT_EQ(f.providers.sharedReportCards().size(), 0);
}

TEST(ReportCardSections, WithoutASyncScopeNothingIsReadOrWritten) {
    Sections f;
    // Saved while the scope is still set, so there is a row that would show up if the store were
    // read in spite of the missing scope.
    f.save("ana", "reports", {card("saved", "ana")});
    const QStringList before = f.store->keys();
    f.syncScope.reset();
    f.cards.add("ana", card("online", "ana"));
    Recorder<ListSection> r;
    auto watch = f.providers.watchSharedReportCards("ana", r.handler());
    ASSERT_TRUE(test::waitUntil([&] { return r.seen.size() == 2; }));
    EXPECT_TRUE(r.seen[0].loading);
    EXPECT_TRUE(r.seen[0].value.records.isEmpty());
    // A missing scope is no failure: the saved step simply yields an empty list, and the online
    // step goes on as usual.
    EXPECT_FALSE(r.seen[0].cacheFailed);
    EXPECT_EQ(r.seen[1].value.records.value(0).id, "online");
    // Gives an unwanted write-back time to begin and, with its 20 ms delay, to finish before the
    // keys are compared.
    test::pump(100);
    EXPECT_EQ(f.store->keys(), before);
    EXPECT_EQ(f.store->writes, 1) << "only the fixture's own save";
}

TEST(ReportCardSections, TheKeyIsTheCompactJsonOfItsThreeParts) {
    Sections f;
    const ReportCardCache cache = f.cache(QStringLiteral("institution:fr/9 x"));
    // Python's json module serves as an independent reference for the compact form. Its dumps
    // escapes non-ASCII characters by default, so the sample values are kept to ASCII. The test
    // needs python3 on the search path.
    QProcess python;
    python.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json,sys; print('report_card_v1:' + json.dumps("
                        "[sys.argv[1], sys.argv[2], sys.argv[3]], separators=(',', ':')))"),
         kScope, QStringLiteral("institution:fr/9 x"), QStringLiteral("reports")});
    ASSERT_TRUE(python.waitForFinished(10000));
    // Trimming takes off the line break that print adds.
    EXPECT_EQ(cache.keyOf(QStringLiteral("reports")),
              QString::fromUtf8(python.readAllStandardOutput()).trimmed());
    // Without a scope the first part is a JSON null and not a text, so this key cannot equal that
    // of a real scope.
    const ReportCardCache none(f.store.get(), std::nullopt, QStringLiteral("ana"));
    EXPECT_EQ(none.keyOf(QStringLiteral("reports")),
              QStringLiteral(R"(report_card_v1:[null,"ana","reports"])"));
}

TEST(ReportCardSections, ASavedRowThatCannotBeReadFailsTheSavedList) {
    Sections f;
    // The second row is an object, but its approvedBy is a number. It spoils the saved list as a
    // whole: the good row is not shown either.
    f.save("ana", "reports", {card("good", "ana"), Json{{"id", "bad"}, {"approvedBy", 1}}});
    f.cards.add("ana", card("online", "ana"));
    Recorder<ListSection> r;
    auto watch = f.providers.watchSharedReportCards("ana", r.handler());
    ASSERT_TRUE(test::waitUntil([&] { return r.seen.size() == 2; }));
    EXPECT_TRUE(r.seen[0].cacheFailed);
    EXPECT_TRUE(r.seen[0].value.records.isEmpty());
    // The online list has taken the place of the unreadable one, so the flag is cleared.
    EXPECT_FALSE(r.seen[1].cacheFailed);
    EXPECT_EQ(r.seen[1].value.records.size(), 1);

    // An object instead of a list, and elements that are no objects.
    test::runTask(f.cache("ana").write("reports", Json{{"id", "x"}}));
    EXPECT_TRUE(f.saved("ana", "reports").isEmpty());
    // Elements of the wrong shape are merely passed over, leaving one of three, whereas the
    // unreadable object above failed the list.
    test::runTask(f.cache("ana").write("reports", Json::array({1, card("a", "ana"), "x"})));
    EXPECT_EQ(f.saved("ana", "reports").size(), 1);
}

TEST(ReportCardSections, ResultsMergeLocalCloudAndHomeRows) {
    using Row = QVariantMap;
    // The first row lacks the three home fields and gets them from the home row with session s1,
    // although their types differ: the match is by session, not by type. The second row has no
    // session and so nothing to match.
    const db::SqlRows local = {Row{{"student_slug", "ana"},
                                   {"session_id", "s1"},
                                   {"type", "lesson_done"},
                                   {"date_taken", "2026-03-02T10:00:00Z"}},
                               Row{{"student_slug", "ana"},
                                   {"type", "reading"},
                                   {"date_taken", "2026-03-01T10:00:00Z"},
                                   {"lesson_status", "own"}}};
    const db::SqlRows cloud = {Row{{"student_slug", "ana"},
                                   {"session_id", "s2"},
                                   {"type", "reading"},
                                   {"date_taken", "2026-03-03T10:00:00Z"},
                                   {"lesson_status", "kept"}}};
    // The s2 row carries an explicit null assignment and a status that competes with the cloud's.
    // Both matter below: the null is copied as a null, while "completed" must not replace "kept".
    const db::SqlRows home = {
        Row{{"student_slug", "ana"},
            {"session_id", "s1"},
            {"type", "comprehension"},
            {"date_taken", "2026-03-02T09:00:00Z"},
            {"remote_assignment_id", "task-1"},
            {"lesson_context", "home"},
            {"lesson_status", "partial"}},
        Row{{"student_slug", "ana"},
            {"session_id", "s2"},
            {"type", "spelling"},
            {"date_taken", "2026-03-03T09:00:00Z"},
            {"remote_assignment_id", QVariant()},
            {"lesson_status", "completed"}},
        // Another learner's home row with the same session fills nothing of Ana's.
        Row{{"student_slug", "ben"},
            {"session_id", "s3"},
            {"type", "spelling"},
            {"remote_assignment_id", "task-ben"},
            {"lesson_context", "home"}},
    };
    // Adds a row with an empty learner slug and session s3, which only Ben's home row shares. The
    // session alone must not be enough to take over his assignment.
    db::SqlRows withBen = local;
    withBen << Row{{"student_slug", ""},
                   {"session_id", "s3"},
                   {"type", "reading"},
                   {"date_taken", "2026-02-01T10:00:00Z"}};
    const db::SqlRows merged = mergeReportCardResults(withBen, cloud, home, "ana");
    QHash<QString, Row> byKey;
    // Indexes the rows by session and type, as in "s1|lesson_done", because home and cloud rows
    // can share a session. A row without a session ends up under "|reading".
    for (const Row& row : merged)
        byKey.insert(row.value("session_id").toString() + u'|' + row.value("type").toString(), row);
    ASSERT_TRUE(byKey.contains("s1|lesson_done"));
    EXPECT_EQ(byKey["s1|lesson_done"].value("remote_assignment_id"), "task-1");
    EXPECT_EQ(byKey["s1|lesson_done"].value("lesson_context"), "home");
    EXPECT_EQ(byKey["s1|lesson_done"].value("lesson_status"), "partial");
    EXPECT_EQ(byKey["s2|reading"].value("lesson_status"), "kept") << "a set value stays";
    // Two checks are needed to tell a missing field from a null one: the key must be present and
    // its value invalid.
    EXPECT_TRUE(byKey["s2|reading"].contains("remote_assignment_id"));
    EXPECT_FALSE(byKey["s2|reading"].value("remote_assignment_id").isValid())
        << "the home row's null is copied";
    EXPECT_FALSE(byKey["s3|reading"].contains("lesson_context"));
    EXPECT_FALSE(byKey["s3|reading"].contains("remote_assignment_id"));
    EXPECT_FALSE(byKey.contains("s3|spelling")) << "another learner's row is not kept";
    EXPECT_EQ(byKey["|reading"].value("lesson_status"), "own") << "no session: unchanged";
    // The cloud's s2 row, dated 3 March at 10:00, is the latest of all, although it stood in
    // neither the first list nor the first place by session.
    EXPECT_EQ(merged.first().value("session_id"), "s2") << "newest first";
}

TEST(ReportCardSections, ResultsShowSavedRowsThenRefreshedOnes) {
    Sections f;
    using Row = QVariantMap;
    f.save("ana", "cloud-results",
           {Json{{"student_slug", "ana"},
                 {"session_id", "old"},
                 {"type", "reading"},
                 {"date_taken", "2026-01-01T00:00:00Z"}}});
    f.local = db::SqlRows{Row{{"student_slug", "ana"},
                              {"session_id", "loc"},
                              {"type", "spelling"},
                              {"date_taken", "2026-01-02T00:00:00Z"}}};
    f.cloud = db::SqlRows{Row{{"student_slug", "ana"},
                              {"session_id", "new"},
                              {"type", "reading"},
                              {"date_taken", "2026-01-03T00:00:00Z"}}};
    // Makes the home lessons fail while the cloud still answers.
    f.home.reset();

    QObject owner;
    Recorder<ResultsSection> r;
    f.providers.loadReportCardResults(&owner, "ana", r.handler(), [&r] { r.ended = true; });
    ASSERT_TRUE(test::waitUntil([&] { return r.ended; }));
    ASSERT_EQ(r.seen.size(), 2);
    EXPECT_TRUE(r.seen[0].loading);
    // The local "loc" and the saved "old" are merged at once, before any remote source has
    // answered.
    EXPECT_EQ(r.seen[0].value.size(), 2) << "local and saved cloud";
    EXPECT_FALSE(r.seen[0].cacheFailed);
    EXPECT_TRUE(r.seen[1].remoteFailed) << "the home lessons failed";
    // One failing remote source sets the flag but does not discard the other's rows. The saved
    // "old" gives way to "new", so the count stays at two: "new" of 3 January, then "loc" of 2
    // January.
    EXPECT_EQ(r.seen[1].value.size(), 2);
    EXPECT_EQ(r.seen[1].value[0].value("session_id"), "new");
    // The cloud rows are saved even though the home lessons failed, and only they are: "loc" is
    // not in the saved list.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto rows = f.saved("ana", "cloud-results");
        return rows.size() == 1 && rows[0]["session_id"] == "new";
    }));

    // No database: no local rows, the saved ones still merged.
    f.local.reset();
    f.home = QList<Json>{};
    Recorder<ResultsSection> broken;
    auto watch = f.providers.watchReportCardResults("ana", broken.handler());
    ASSERT_TRUE(test::waitUntil([&] { return broken.seen.size() == 2; }));
    // The local failure is flagged, yet the saved cloud row "new" is still shown as the one row.
    EXPECT_TRUE(broken.seen[0].cacheFailed);
    EXPECT_EQ(broken.seen[0].value.size(), 1);
    // Here the flag stays set after the refresh, unlike in the report lists: local rows belong to
    // the final result too, and no remote answer makes up for them.
    EXPECT_TRUE(broken.seen[1].cacheFailed);
    EXPECT_FALSE(broken.seen[1].remoteFailed);
}

TEST(ReportCardSections, TheCentreListRemembersChanges) {
    Sections f;
    const QString centre = QStringLiteral("fr-9");
    // The same scope the providers derive from the centre, so the rows saved here are the ones the
    // change will find.
    const QString scope = ReportCardProviders::institutionScope(centre);
    Json numbered = card("a", "ana");
    numbered["id"] = 1; // a number never equals the text "1"
    // Five rows that are easily confused: id "a" for two learners, and the id 1 once as a number
    // and once as text. A change must match on id and learner together and on the exact type.
    f.save(scope, "institution-reports",
           {card("a", "ana", "First"), card("b", "ana"), card("a", "ben", "Ben's"), numbered,
            card("1", "ana")});
    ReportCardRecord edited = ReportCardRecord::fromJson(card("a", "ana", "Edited"));
    test::runTask(f.providers.rememberInstitutionReportChange(centre, edited));
    QList<Json> rows = f.saved(scope, "institution-reports");
    // The edited row is taken out and added at the end, so the count stays at five: b, Ben's a,
    // the number 1, the text "1", the edited a.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.last()["title"], "Edited") << "moved to the end";
    EXPECT_EQ(rows[0]["id"], "b");
    EXPECT_EQ(rows[1]["title"], "Ben's") << "the same id of another learner stays";

    // The last argument asks for removal. Only the text "1" goes, leaving b, Ben's a, the number 1
    // and the edited a.
    test::runTask(f.providers.rememberInstitutionReportChange(
        centre, ReportCardRecord::fromJson(card("1", "ana")), true));
    rows = f.saved(scope, "institution-reports");
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[2]["id"], 1) << "the numbered row is left alone";

    // Two quick changes both land.
    auto one = f.providers.rememberInstitutionReportChange(
        centre, ReportCardRecord::fromJson(card("c", "ana")));
    auto two = f.providers.rememberInstitutionReportChange(
        centre, ReportCardRecord::fromJson(card("d", "ana")));
    test::runTask(std::move(one));
    test::runTask(std::move(two));
    rows = f.saved(scope, "institution-reports");
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[4]["id"], "c");
    EXPECT_EQ(rows[5]["id"], "d");

    // The centre stream: saved list without the permission, then the server's.
    f.cards.add("ana", card("srv", "ana"));
    QObject owner;
    Recorder<ListSection> r;
    f.providers.loadInstitutionReports(&owner, centre, r.handler(), [&r] { r.ended = true; });
    ASSERT_TRUE(test::waitUntil([&] { return r.ended; }));
    // The six remembered rows are shown first; then the server's list takes over completely, with
    // srv in first place.
    EXPECT_EQ(r.seen[0].value.records.size(), 6);
    EXPECT_FALSE(r.seen[0].value.canManage);
    EXPECT_EQ(r.seen[1].value.records.value(0).id, "srv");
    EXPECT_TRUE(r.seen[1].value.canManage);
    // The centre is part of the saved scope only. The request carries no centre in its path.
    EXPECT_EQ(f.last().rawTarget.section(u'?', 0, 0), "/v1/app/report-cards");
}

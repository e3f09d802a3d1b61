// The device's calendar of one child: the record in the preferences store, the two sections
// read page by page, the recent copy, queued commands across restarts and their
// acknowledgement, and reminder taps read from the calendar service.
#include "app/core/errors.h"
#include "app/core/preferences.h"
#include "app/features/family_calendar/calendar_entry_json.h"
#include "app/features/family_calendar/calendar_notifications.h"
#include "app/features/family_calendar/calendar_owner.h"
#include "app/features/family_calendar/calendar_recent.h"
#include "app/features/family_calendar/shared_calendar_store.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/services/scope_changes.h"
#include "tests/family_calendar/calendar_fakes.h"
#include "tests/support/coro.h"

#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// The text the store is given as its owner key. The fixture derives the record's preferences key
// from the same text, so a record written with saveRecord is found only by a store whose owner is
// this exact string.
const QString kOwner = QStringLiteral(R"(["scope-1","fam-1","kiran","uid-9"])");

// The parameter is taken by value, so the coroutine frame holds its own copy. A test that changes
// the fixture's owner later does not alter a lookup already running.
QCoro::Task<std::optional<QString>> ownerNow(std::optional<QString> owner) {
    co_return owner;
}

// Reads one query parameter of a request path. From "/calendar?section=team&after=c1" the name
// "after" gives "c1". A path with no query and a query without the name both give an empty string,
// so handlers treat a missing cursor and an empty one alike.
QString queryValue(const QString& path, const char* name) {
    const qsizetype at = path.indexOf(QLatin1Char('?'));
    if (at < 0)
        return {};
    // Full decoding turns percent escapes back into plain characters, so the value can be compared
    // with the cursor or section name as it was first written.
    return QUrlQuery(path.mid(at + 1))
        .queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

// The question mark is part of the test: it separates reads of the calendar from posts to
// "/calendar/commands", which start with the same word. Handlers rely on this to fail one kind and
// answer the other.
bool isRead(const QString& path) {
    return path.startsWith(QStringLiteral("/calendar?"));
}

// Builds the smallest row the tests need. The id is the part of the key before the first colon, so
// "tidy:2025-03-03" and "tidy:2025-03-04" are two days of the one id "tidy". The day is passed
// separately and is not checked against the key, so callers must keep the two in step.
Json entry(const QString& key, const QString& day, const char* source = "team",
           const char* kind = "team_task") {
    Json e = Json::object();
    e["id"] = json::str(key.section(':', 0, 0));
    e["key"] = json::str(key);
    e["day"] = json::str(day);
    e["source"] = source;
    e["kind"] = kind;
    return e;
}

// Builds one page of an answer. Without a next cursor the field is written as JSON null, which
// marks the last page; with one, the store asks again and passes the cursor back as "after". The
// list is taken by value because its rows are moved out.
Json page(QList<Json> entries, std::optional<QString> next = std::nullopt) {
    Json p = Json::object();
    Json list = Json::array();
    for (Json& e : entries)
        list.push_back(std::move(e));
    p["entries"] = std::move(list);
    p["nextCursor"] = next ? json::str(*next) : Json();
    p["players"] = Json::parse(R"([{"playerId":"kiran","displayName":"Kiran"}])");
    return p;
}

// A row without a key adds an empty string instead of throwing, so a malformed row shows up in a
// failed comparison rather than ending the test.
QStringList keysOf(const QList<Json>& rows) {
    QStringList keys;
    for (const Json& row : rows)
        keys.append(json::toQString(row.value("key", Json(""))));
    return keys;
}

// The rows the store's entries were read from.
QList<Json> entryRows(const SharedCalendarStore& store) {
    QList<Json> rows;
    for (const CalendarEntry& entry : store.entries())
        rows.append(CalendarEntryWire::row(entry));
    return rows;
}

QStringList keysOf(const QList<CalendarEntry>& entries) {
    QStringList keys;
    for (const CalendarEntry& entry : entries)
        keys.append(entry.key);
    return keys;
}

// Lists the keys of the whole document. Unlike entries(), this is neither limited to the chosen
// range nor changed by waiting commands, so tests use it to see what a refresh really wrote.
QStringList documentKeys(const Json& data) {
    return keysOf(calendarRows(json::member(data, "entries")));
}

// Shared setting for the store tests. One backend and one preferences object serve the stores a
// test makes, so a second store sees the record the first one left and its requests are added to
// the same call log. Tests change owner, clockShiftMs and the backend's handler between steps to
// play sign-outs, elapsed time and lost connections.
class CalendarStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The presentation cache outlives a single store and test. Without this reset a recent
        // copy from an earlier test could answer an open, and the expected reads would not happen.
        ZovuPresentationCache::resetForTests();
        preferences = makeMemoryPreferences();
    }
    // Disposes the stores before the cache is emptied. Some tests have already disposed a store
    // that is still in the list, so dispose must accept a second call.
    void TearDown() override {
        for (auto& s : stores)
            s->dispose();
        ZovuPresentationCache::resetForTests();
    }

    // Makes a store over the current backend and preferences. The preferences pointer is taken
    // here, so a test that swaps the preferences must do so before calling this. The deadline is
    // long by default and is shortened only where a slow page is the subject.
    std::shared_ptr<SharedCalendarStore>
    makeStore(std::chrono::milliseconds deadline = std::chrono::milliseconds(20000)) {
        SharedCalendarStoreOptions options;
        // The owner is looked up on each call, not at creation, so a test can sign the child out
        // or in after the store exists.
        options.ownerKey = [this] { return ownerNow(owner); };
        options.preferences = preferences.get();
        // Real time plus a shift. A test moves the store's clock by setting clockShiftMs and does
        // not have to wait.
        options.now = [this] { return QDateTime::currentDateTime().addMSecs(clockShiftMs); };
        options.sectionDeadline = deadline;
        auto store = SharedCalendarStore::create(
            std::make_unique<test::FakeCalendarClient>(backend), std::move(options));
        stores.append(store);
        return store;
    }

    // Writes the record in the layout the store reads on opening: the document under "data" and
    // the queue under "pending". It replaces any earlier record of the owner, and it has to run
    // before the store is opened.
    void saveRecord(const Json& data, const Json& pending = Json::array()) {
        Json record = Json::object();
        record["data"] = data;
        record["pending"] = pending;
        test::runTask(preferences->setValue(calendarStorageKey(kOwner),
                                            QString::fromUtf8(json::dump(record))));
    }

    // Reads the record through the preferences passed in, so a test can look through a second
    // object over the same file. A missing or unreadable record gives an empty object, and a later
    // at("pending") then throws instead of passing as an empty queue.
    Json storedRecord(Preferences& from) const {
        return json::parse(from.getString(calendarStorageKey(kOwner)).value_or("{}").toUtf8())
            .value_or(Json::object());
    }

    int reads() const {
        return int(std::count_if(backend->calls.begin(), backend->calls.end(),
                                 [](const auto& c) { return isRead(c.path); }));
    }
    // Collects the bodies of the calls that carried one, in the order they were sent. Reads carry
    // none, so what remains is the commands, including those the backend refused.
    QList<Json> posted() const {
        QList<Json> bodies;
        for (const auto& c : backend->calls)
            if (c.body)
                bodies.append(*c.body);
        return bodies;
    }

    // Runs the open task to its end before returning. An error thrown by open comes out of this
    // call, which the test without an owner depends on.
    static void openOn(const std::shared_ptr<SharedCalendarStore>& store, QDate first, QDate last) {
        test::runTask(store->open(QDateTime(first, QTime(9, 0)), QDateTime(last, QTime(9, 0))));
    }
    // Waits until no command is being sent and neither section is being read. Opening and queueing
    // can leave such work running, so checks on the queue or the document belong after this call.
    static void settle(const std::shared_ptr<SharedCalendarStore>& store) {
        // A failed ASSERT returns from this helper only. The test that called it goes on, so a
        // timeout here may be followed by further failures.
        ASSERT_TRUE(test::waitUntil(
            [&] { return !store->sending() && !store->teamBusy() && !store->learningBusy(); }));
        // Runs the event loop a little longer, so that events posted by the work that just ended
        // are handled before the checks.
        test::pump(20);
    }

    // Holds the handler, the delays and the call log. Each store gets a client of its own over
    // this shared part, so the log goes on across a simulated restart until a test clears it.
    std::shared_ptr<test::FakeCalendarClient::Shared> backend =
        std::make_shared<test::FakeCalendarClient::Shared>();
    std::shared_ptr<Preferences> preferences;
    // Empty stands for nobody signed in. The store asks for it through ownerKey.
    std::optional<QString> owner = kOwner;
    // Added to the real time in milliseconds; 31000 places the store 31 seconds ahead.
    qint64 clockShiftMs = 0;
    // Keeps every store made by makeStore alive until the end of the test, so TearDown can dispose
    // it.
    QList<std::shared_ptr<SharedCalendarStore>> stores;
};

// The weekday matters: a save that recurs on weekdays and starts on this Monday is expected on the
// 3rd to the 7th, and not on the 8th or 9th.
const QDate kMonday(2025, 3, 3);
const QDate kSunday(2025, 3, 9);

// Each case opens a store over a saved document and lets one section go wrong in its own way. The
// checks are the message shown, the rows that must be in the document afterwards and the rows that
// must not. The common rule is that a section which did not finish may add rows but does not take
// saved ones away.
TEST_F(CalendarStoreTest, SectionReadsAsOneTable) {
    // mustShow and mustNotShow are looked up in the whole document, not in the entries of the
    // range. They name only the telling keys, so further rows in the document do not fail a case.
    struct Case {
        const char* name;
        Json cached;
        test::FakeCalendarClient::Handler handler;
        std::chrono::milliseconds deadline;
        std::function<int(const QString&)> delay;
        std::optional<QString> message;
        QStringList mustShow;
        QStringList mustNotShow;
    };
    // Wraps a function that answers the team section alone and receives the cursor, empty for the
    // first page. The learning section gets one complete page with lesson-1, so these cases also
    // show that trouble in one section leaves the other's result in place.
    const auto teamOnly = [](std::function<Json(const QString& after)> team) {
        return [team](const QString& path, const std::optional<Json>&) -> Json {
            if (queryValue(path, "section") == QLatin1String("team"))
                return team(queryValue(path, "after"));
            return page({entry("lesson-1:2025-03-04", "2025-03-04", "learning", "lesson")});
        };
    };
    // A saved document with one row for each question: a lesson whose attendance request was
    // approved, a team task in the week that the new answers no longer contain, and a row in May
    // far outside the week.
    Json lessonCached = Json::object();
    lessonCached["entries"] = Json::array();
    {
        Json lesson = entry("lesson-9:2025-03-05", "2025-03-05", "learning", "lesson");
        lesson["lesson"] = Json::parse(
            R"({"status":"booked","requestType":"do_at_home","requestStatus":"approved","requestsAvailable":true})");
        lessonCached["entries"].push_back(lesson);
        lessonCached["entries"].push_back(entry("old-task:2025-03-05", "2025-03-05"));
        lessonCached["entries"].push_back(entry("far:2025-05-01", "2025-05-01"));
    }
    // Keys run from t0 to t10000, one row more than the limit of 10,000. The case expects the rows
    // to be kept and the message to ask for a shorter range.
    QList<Json> many;
    for (int i = 0; i < 10001; ++i)
        many.append(entry(QStringLiteral("t%1:2025-03-04").arg(i), QStringLiteral("2025-03-04")));

    const Case cases[] = {
        {"a repeated cursor",
         Json::object(),
         teamOnly([](const QString& after) {
             // Both pages name "c1" as the next cursor. The request with "c1" is answered with
             // "c1" again, so following it would never end. The store has to notice the repeat and
             // stop, keeping the rows of both pages.
             return after.isEmpty()
                        ? page({entry("a:2025-03-03", "2025-03-03")}, QStringLiteral("c1"))
                        : page({entry("b:2025-03-04", "2025-03-04")}, QStringLiteral("c1"));
         }),
         std::chrono::milliseconds(20000),
         {},
         QStringLiteral("Calendar could not finish refreshing. Please retry."),
         {"a:2025-03-03", "b:2025-03-04", "lesson-1:2025-03-04"},
         {}},
        {"a 51st page",
         Json::object(),
         teamOnly([](const QString& after) {
             // The cursor carries the page number: no cursor gives n = 0, row p0 and next "c1";
             // "c50" gives row p50 and next "c51". Page p50 is the 51st and its row is still
             // expected, while p51 must not be read in. No cursor repeats here, so only the page
             // limit can end the reading.
             const int n = after.isEmpty() ? 0 : after.mid(1).toInt();
             return page({entry(QStringLiteral("p%1:2025-03-03").arg(n), "2025-03-03")},
                         QStringLiteral("c%1").arg(n + 1));
         }),
         std::chrono::milliseconds(20000),
         {},
         QStringLiteral("Calendar could not finish refreshing. Please retry."),
         {"p0:2025-03-03", "p50:2025-03-03"},
         {"p51:2025-03-03"}},
        {"10,001 entries",
         Json::object(),
         teamOnly([many](const QString&) { return page(many); }),
         std::chrono::milliseconds(20000),
         {},
         QStringLiteral("Choose a shorter calendar range."),
         {"t5000:2025-03-04", "t10000:2025-03-04"},
         {}},
        {"a page slower than the deadline",
         lessonCached,
         teamOnly([](const QString&) { return page({entry("late:2025-03-03", "2025-03-03")}); }),
         std::chrono::milliseconds(150),
         [](const QString& path) {
             // Only the team section is slow: 600 ms against a deadline of 150 ms. The learning
             // section answers at once, so lesson-1 is shown, while the old team task stays
             // because its section never completed.
             return queryValue(path, "section") == QLatin1String("team") ? 600 : 0;
         },
         QStringLiteral("Calendar is taking too long. Saved items remain visible. Try again."),
         {"lesson-1:2025-03-04", "old-task:2025-03-05"},
         {"late:2025-03-03"}},
        {"the schedule unavailable",
         lessonCached,
         [](const QString& path, const std::optional<Json>&) {
             // Both sections answer, but the learning page is empty and flagged. The empty list
             // must not be read as "no lessons", so lesson-9 stays. The team answer is complete,
             // so new-task comes in and old-task, which it lacks, goes.
             Json p = page({entry("new-task:2025-03-06", "2025-03-06")});
             if (queryValue(path, "section") == QLatin1String("learning"))
                 p = page({});
             p["scheduleUnavailable"] = queryValue(path, "section") == QLatin1String("learning");
             return p;
         },
         std::chrono::milliseconds(20000),
         {},
         QStringLiteral("Lessons could not refresh. Saved lessons remain visible."),
         {"lesson-9:2025-03-05", "new-task:2025-03-06"},
         {"old-task:2025-03-05"}},
        {"attendance responses unavailable",
         lessonCached,
         [](const QString& path, const std::optional<Json>&) {
             // An empty but complete team page is a real answer: the saved old-task lies inside
             // the week and is therefore removed.
             if (queryValue(path, "section") != QLatin1String("learning"))
                 return page({});
             Json lesson = entry("lesson-9:2025-03-05", "2025-03-05", "learning", "lesson");
             // The lesson itself is new ("moved"), but its request fields are not known in this
             // answer. The null requestType comes with requestsAvailable false, so it must not
             // overwrite the saved request.
             lesson["lesson"] =
                 Json::parse(R"({"status":"moved","requestType":null,"requestsAvailable":false})");
             return page({lesson});
         },
         std::chrono::milliseconds(20000),
         {},
         QStringLiteral("Lessons are ready. Attendance responses could not refresh."),
         {"lesson-9:2025-03-05"},
         {"old-task:2025-03-05"}},
    };
    // Every case gets an empty cache, new preferences and a cleared call log. The new preferences
    // have to be in place before saveRecord and makeStore, since both use the object current at
    // that moment.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZovuPresentationCache::resetForTests();
        preferences = makeMemoryPreferences();
        backend->calls.clear();
        backend->handler = c.handler;
        backend->delayMs = c.delay;
        saveRecord(c.cached);
        auto store = makeStore(c.deadline);
        openOn(store, kMonday, kSunday);
        settle(store);
        EXPECT_EQ(store->message(), c.message);
        const QStringList shown = documentKeys(store->data());
        for (const QString& key : c.mustShow)
            EXPECT_TRUE(shown.contains(key)) << key.toStdString();
        for (const QString& key : c.mustNotShow)
            EXPECT_FALSE(shown.contains(key)) << key.toStdString();
        // Entries outside the range are never removed by a refresh.
        if (c.cached.contains("entries"))
            EXPECT_TRUE(shown.contains(QStringLiteral("far:2025-05-01")));
        // The May row may be in the document, yet entries() must leave it out because it lies
        // outside Monday to Sunday.
        EXPECT_FALSE(keysOf(store->entries()).contains(QStringLiteral("far:2025-05-01")));
        // The extra checks are chosen by the start of the case's name, so that name has to go on
        // beginning with "attendance" for them to run.
        if (QString::fromLatin1(c.name).startsWith(QLatin1String("attendance"))) {
            const auto rows = calendarRows(json::member(store->data(), "entries"));
            const auto lesson = std::find_if(rows.begin(), rows.end(), [](const Json& e) {
                return e.value("key", "") == "lesson-9:2025-03-05";
            });
            // The row has to exist before the iterator is read. A fatal check stops the test here
            // instead of reading past the end.
            ASSERT_NE(lesson, rows.end());
            // The merged lesson takes its request from the saved row and its status from the new
            // answer.
            EXPECT_EQ(lesson->at("lesson").at("requestType"), "do_at_home");
            EXPECT_EQ(lesson->at("lesson").at("requestStatus"), "approved");
            EXPECT_EQ(lesson->at("lesson").at("status"), "moved");
        }
    }
}

// A status of 400 on a section request means the backend does not know sections. The store then
// reads without a section and remembers this, so a later refresh does not try the sections again.
TEST_F(CalendarStoreTest, ABadRequestOnASectionFallsBackToOneCombinedReadForGood) {
    // Refuses any request that names a section and answers the combined one with a team row and a
    // lesson together, so both kinds must come out of the one page.
    backend->handler = [](const QString& path, const std::optional<Json>&) -> Json {
        if (!queryValue(path, "section").isEmpty())
            throw CalendarRequestError(
                QStringLiteral("Check the Player, date, times and reminder, then try again."), 400);
        return page({entry("a:2025-03-03", "2025-03-03"),
                     entry("l:2025-03-04", "2025-03-04", "learning", "lesson")});
    };
    auto store = makeStore();
    openOn(store, kMonday, kSunday);
    settle(store);
    EXPECT_TRUE(store->sectionsUnsupported());
    EXPECT_EQ(keysOf(store->entries()), (QStringList{"a:2025-03-03", "l:2025-03-04"}));
    // The second round shows that the choice lasts. Opening makes three reads, team, learning and
    // combined; this refresh adds one combined read, which gives the four calls counted below.
    test::runTask(store->refresh(true));
    QStringList sections;
    for (const auto& call : backend->calls)
        sections.append(queryValue(call.path, "section"));
    // Team and learning once (refused), then only combined reads.
    EXPECT_EQ(sections.mid(2), (QStringList{"", ""}));
    EXPECT_EQ(sections.size(), 4);
}

// A copy of the last result is kept beyond the life of a store. A reopen by the same owner on the
// same range uses it while it is under 30 seconds old; otherwise it costs two reads, one for each
// section.
TEST_F(CalendarStoreTest, TheRecentCopyServesAReopenWithin30SecondsOnly) {
    backend->handler = [](const QString&, const std::optional<Json>&) {
        return page({entry("a:2025-03-03", "2025-03-03")});
    };
    struct Case {
        const char* name;
        // Runs after the first store is disposed and before the second opens, which is the moment
        // when the copy alone links the two.
        std::function<void()> between;
        int extraReads;
    };
    const Case cases[] = {
        {"within 30 s", [] {}, 0},
        {"after invalidateRecent", [] { SharedCalendarStore::invalidateRecent(); }, 2},
        {"after 30 s", [this] { clockShiftMs = 31000; }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZovuPresentationCache::resetForTests();
        // Undoes the shift of an earlier case, so the copy is made at the real time and its age
        // depends on this case's own step.
        clockShiftMs = 0;
        auto first = makeStore();
        openOn(first, kMonday, kSunday);
        settle(first);
        first->dispose();
        const int before = reads();
        c.between();
        auto second = makeStore();
        openOn(second, kMonday, kSunday);
        settle(second);
        // The number of reads is what tells the cases apart. The entries alone would not, because
        // the saved record and the backend hold the same row.
        EXPECT_EQ(reads() - before, c.extraReads);
        // The handler gives the same row to both sections, so this also shows that one key
        // arriving twice appears once.
        EXPECT_EQ(keysOf(second->entries()), QStringList{"a:2025-03-03"});
    }

    // A refresh that left a message leaves no copy.
    ZovuPresentationCache::resetForTests();
    clockShiftMs = 0;
    // The flag makes the refresh end with a message although both requests were answered. The
    // clock does not move before the next open, so the two reads expected there can only mean that
    // no copy was kept.
    backend->handler = [](const QString&, const std::optional<Json>&) {
        Json p = page({});
        p["scheduleUnavailable"] = true;
        return p;
    };
    auto noisy = makeStore();
    openOn(noisy, kMonday, kSunday);
    EXPECT_TRUE(noisy->message().has_value());
    const int before = reads();
    auto again = makeStore();
    openOn(again, kMonday, kSunday);
    EXPECT_EQ(reads() - before, 2);
}

// A 401 on a read removes the calendar from memory and from the preferences, since it may no
// longer be shown. Commands the child has given are kept, because they are not stored anywhere
// else in the record.
TEST_F(CalendarStoreTest, UnauthorisedReadEmptiesTheDocumentAndKeepsTheQueue) {
    Json cached = Json::object();
    cached["entries"] = Json::array({entry("a:2025-03-03", "2025-03-03")});
    // The needsReview flag keeps a plain pass from sending the command. Without it the handler's
    // empty answer would acknowledge the command and the queue would be empty for another reason.
    Json waiting = Json::parse(
        R"([{"path":"/calendar/commands","body":{"kind":"done","requestId":"r-1","id":"a","day":"2025-03-03"},"needsReview":true}])");
    saveRecord(cached, waiting);
    backend->handler = [](const QString& path, const std::optional<Json>&) -> Json {
        if (isRead(path))
            throw CalendarRequestError(
                QStringLiteral("Your session has expired. Please sign in again."), 401);
        return Json::object();
    };
    auto store = makeStore();
    openOn(store, kMonday, kSunday);
    settle(store);
    EXPECT_FALSE(store->available());
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_EQ(store->message(), QStringLiteral("Your session has expired. Please sign in again."));
    const Json record = storedRecord(*preferences);
    // The saved document has to be emptied too; otherwise the next open would bring the removed
    // rows back.
    EXPECT_EQ(record.at("data"), Json::object());
    ASSERT_EQ(record.at("pending").size(), 1u);
    EXPECT_EQ(record.at("pending")[0].at("body").at("requestId"), "r-1");
}

// Two ways of losing the session. Without an owner, open throws and the store is closed before any
// request. With a store already open, a session change empties what it holds in memory, while the
// queue saved under the owner is found again by the next store.
TEST_F(CalendarStoreTest, NoOwnerClosesTheStoreAndAScopeChangeEmptiesIt) {
    owner.reset();
    auto parent = makeStore();
    try {
        openOn(parent, kMonday, kSunday);
        ADD_FAILURE() << "opened without an owner";
    } catch (const CalendarRequestError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Your account changed. Reopen Calendar."));
    }
    EXPECT_TRUE(parent->closed());
    // The owner is settled before anything is sent, so the log must still be empty.
    EXPECT_TRUE(backend->calls.isEmpty());

    owner = kOwner;
    // Reads work and posts fail without a status, as with a lost connection. The command therefore
    // stays in the queue as waiting and is not marked as rejected.
    backend->handler = [](const QString& path, const std::optional<Json>&) -> Json {
        if (isRead(path))
            return page({entry("a:2025-03-03", "2025-03-03")});
        throw CalendarRequestError(
            QStringLiteral("Connect to refresh My Family. Your learning data is still saved."));
    };
    auto store = makeStore();
    openOn(store, kMonday, kSunday);
    test::runTask(store->action(QStringLiteral("done"), store->entries().at(0),
                                Json::parse(R"({"day":"2025-03-03"})")));
    settle(store);
    // The change reaches the open store through a notice to all listeners; the test does not call
    // the store itself.
    SessionScopeChanges::sessionChanged(false);
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_TRUE(store->pending().isEmpty());
    EXPECT_EQ(store->message(), QStringLiteral("Please reopen Calendar after signing in."));
    SessionScopeChanges::sessionChanged(true);
    // A new store is needed because the old one stays empty after the change. It has the same
    // owner and so reads the same record.
    auto next = makeStore();
    openOn(next, kMonday, kSunday);
    settle(next);
    ASSERT_EQ(next->pending().size(), 1);
    EXPECT_EQ(json::toQString(next->pending().at(0).body.at("kind")), QStringLiteral("done"));
}

// A command must be in the file by the time its queueing task completes, since the app may end at
// any moment after that. The next run sends it with the request id it was given at first, and
// sends it once.
TEST_F(CalendarStoreTest, AQueuedCommandIsOnDiskFirstAndSurvivesARestartWithItsRequestId) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.ini"));
    // Preferences backed by a file, so a second object over the same path can stand for the next
    // run of the app.
    preferences = makeSettingsPreferences(file);
    bool online = false;
    backend->handler = [&online](const QString& path, const std::optional<Json>&) -> Json {
        if (!online)
            throw CalendarRequestError(
                QStringLiteral("Connect to refresh My Family. Your learning data is still saved."));
        if (isRead(path))
            return page({entry("brush:2025-03-04", "2025-03-04")});
        return Json::parse(R"({"ok":true})");
    };
    Json cached = Json::object();
    cached["entries"] = Json::array({entry("brush:2025-03-04", "2025-03-04")});
    saveRecord(cached);
    auto store = makeStore();
    openOn(store, kMonday, kSunday);
    // The backend is unreachable, so this row can only come from the saved record.
    ASSERT_EQ(store->entries().size(), 1);
    test::runTask(store->action(QStringLiteral("done"), store->entries().at(0),
                                Json::parse(R"({"day":"2025-03-04"})")));
    // Read back from the file by a store of its own, right after queue completed.
    auto fromDisk = makeSettingsPreferences(file);
    const Json record = storedRecord(*fromDisk);
    ASSERT_EQ(record.at("pending").size(), 1u);
    const Json body = record.at("pending")[0].at("body");
    EXPECT_EQ(body.at("kind"), "done");
    EXPECT_EQ(body.at("day"), "2025-03-04");
    // Kept for comparison with the request sent after the restart, which must carry this id and
    // not a new one.
    const std::string requestId = body.at("requestId").get<std::string>();
    EXPECT_EQ(requestId.size(), 36u);
    settle(store);
    store->dispose();

    // The next run: a new store over the same file sends the same command, once.
    online = true;
    // Clears the failed attempts of the first run, so posted() counts what the second run sends.
    backend->calls.clear();
    preferences = makeSettingsPreferences(file);
    auto restarted = makeStore();
    openOn(restarted, kMonday, kSunday);
    settle(restarted);
    const QList<Json> sent = posted();
    ASSERT_EQ(sent.size(), 1) << restarted->message().value_or("-").toStdString();
    if (!restarted->pending().isEmpty())
        ADD_FAILURE() << restarted->message().value_or("-").toStdString() << " / "
                      << restarted->pending().at(0).error.value_or("-").toStdString();
    EXPECT_EQ(sent.at(0).at("requestId").get<std::string>(), requestId);
    EXPECT_TRUE(restarted->pending().isEmpty());
    EXPECT_TRUE(storedRecord(*makeSettingsPreferences(file)).at("pending").empty());
    // With an empty queue a retry has nothing to send, so the count below stays at one.
    test::runTask(restarted->retry());
    EXPECT_EQ(posted().size(), 1);
}

// Follows a queue of three commands through a conflict on its first: sending in order, review,
// retry and discard. A 409 marks the one command for review and lets the pass go on, whereas a
// failure without a status leaves commands waiting.
TEST_F(CalendarStoreTest, AConflictOnTheFirstOfThreeIsKeptForReviewWhileTheOthersGo) {
    bool online = false;
    bool conflict = true;
    backend->handler = [&](const QString& path, const std::optional<Json>& body) -> Json {
        if (!online)
            throw CalendarRequestError(
                QStringLiteral("Connect to refresh My Family. Your learning data is still saved."));
        // Reads fail even while online. The document keeps its saved rows, so the only changes
        // come from the commands.
        if (isRead(path))
            throw CalendarRequestError(
                QStringLiteral("Connect to refresh My Family. Your learning data is still saved."));
        // Only posts get this far, as reads have been refused above, so the body is present and
        // can be read without a test.
        if (conflict && body->value("id", "") == "a")
            throw CalendarRequestError(
                QStringLiteral(
                    "This calendar item changed or needs review. Refresh before trying again."),
                409);
        return Json::object();
    };
    Json cached = Json::object();
    cached["entries"] =
        Json::array({entry("a:2025-03-03", "2025-03-03"), entry("b:2025-03-03", "2025-03-03"),
                     entry("c:2025-03-03", "2025-03-03")});
    saveRecord(cached);
    auto store = makeStore();
    openOn(store, kMonday, kSunday);
    // Queues one reminder command for each row in the order shown, so a, b and c stand in the
    // queue in that order.
    for (const CalendarEntry& e : store->entries())
        test::runTask(store->action(QStringLiteral("remind"), e,
                                    Json::parse(R"({"day":"2025-03-03","minutes":10})")));
    settle(store);
    ASSERT_EQ(store->pending().size(), 3);
    const int changesBefore = store->changeCount();

    online = true;
    backend->calls.clear();
    test::runTask(store->retry());
    settle(store);
    QStringList ids;
    for (const Json& b : posted())
        ids.append(json::toQString(b.at("id")));
    // The order matches the queue, and the presence of b and c shows that the conflict on a did
    // not end the pass.
    EXPECT_EQ(ids, (QStringList{"a", "b", "c"}));
    ASSERT_EQ(store->pending().size(), 1);
    EXPECT_TRUE(store->pending().at(0).needsReview);
    EXPECT_EQ(
        store->pending().at(0).error,
        QStringLiteral("This calendar item changed or needs review. Refresh before trying again."));
    EXPECT_GT(store->changeCount(), changesBefore);

    // Skipped by a plain pass, sent again by a review pass.
    backend->calls.clear();
    test::runTask(store->retry());
    EXPECT_TRUE(posted().isEmpty());
    // Passing true includes commands held for review. The conflict still stands, so the command is
    // sent once, refused again and left as the only one in the queue.
    test::runTask(store->retry(true));
    settle(store);
    ASSERT_EQ(posted().size(), 1);
    ASSERT_EQ(store->pending().size(), 1);

    // A waiting command of the same id stays when the rejected one is discarded.
    online = false;
    // The new command for a cannot be sent and waits without being rejected. The queue then holds
    // a rejected "remind" and a waiting "done" for the same id.
    test::runTask(store->action(QStringLiteral("done"), store->entries().at(0),
                                Json::parse(R"({"day":"2025-03-03"})")));
    settle(store);
    ASSERT_EQ(store->pending().size(), 2);
    // Discarding needs both the id and the rejection. The "remind" goes, and the "done" stays in
    // memory and in the saved record.
    test::runTask(store->discardRejected(QStringLiteral("a")));
    ASSERT_EQ(store->pending().size(), 1);
    EXPECT_EQ(json::toQString(store->pending().at(0).body.at("kind")), QStringLiteral("done"));
    EXPECT_EQ(storedRecord(*preferences).at("pending").size(), 1u);
}

// A 422 counts as a rejection just as a 409 does. Both kinds of completion, the mission and the
// ordinary task, must then be removable from the row they belong to.
TEST_F(CalendarStoreTest, RejectedCompletionsAndMissionsCanBeDiscardedFromTheirCard) {
    backend->handler = [](const QString& path, const std::optional<Json>&) -> Json {
        if (isRead(path))
            throw CalendarRequestError(
                QStringLiteral("Connect to refresh My Family. Your learning data is still saved."));
        throw CalendarRequestError(QStringLiteral("The mission could not be accepted. Check its "
                                                  "game, level and reward, then try again."),
                                   422);
    };
    // The mission id and the occurrence are what the mission command must carry, so they are given
    // values that differ from the row's own id.
    Json mission = entry("m1:2025-03-04", "2025-03-04", "team", "player_task");
    mission["missionId"] = "mission-7";
    mission["occurrence"] = 3;
    Json cached = Json::object();
    cached["entries"] = Json::array({mission, entry("tidy:2025-03-05", "2025-03-05")});
    saveRecord(cached);
    auto store = makeStore();
    openOn(store, kMonday, kSunday);
    // A copy of the rows as first shown. The later calls pass these same rows even though the
    // store's own list may have changed in between.
    const auto rows = store->entries();
    test::runTask(store->zovuAction(rows.at(0), QStringLiteral("mission_done")));
    settle(store);
    test::runTask(
        store->action(QStringLiteral("done"), rows.at(1), Json::parse(R"({"day":"2025-03-05"})")));
    settle(store);
    ASSERT_EQ(store->rejectedCount(), 2);
    // A rejected completion still counts as waiting for its row, and stops doing so only when it
    // is discarded.
    EXPECT_TRUE(store->completionWaits(rows.at(0)));
    EXPECT_TRUE(store->completionWaits(rows.at(1)));
    const Json zovu = store->pending().at(0).body;
    // Mission commands share the queue with the calendar commands but are sent to a path of their
    // own. The missing "decision" below shows that an option not given is left out instead of
    // being written as null.
    EXPECT_EQ(store->pending().at(0).path, QStringLiteral("/zovu/commands"));
    EXPECT_EQ(zovu.at("missionId"), "mission-7");
    EXPECT_EQ(zovu.at("occurrence"), 3);
    EXPECT_FALSE(zovu.contains("decision"));

    // Finds the command from the row alone and leaves the rejected completion of the other row in
    // the queue.
    test::runTask(store->discardRejectedFor(rows.at(0)));
    ASSERT_EQ(store->pending().size(), 1);
    EXPECT_FALSE(store->completionWaits(rows.at(0)));
    test::runTask(store->discardAllRejected());
    EXPECT_TRUE(store->pending().isEmpty());
}

// The queue takes 100 commands and then refuses more until some have been sent. The refusal is
// thrown to the caller, and neither the queue in memory nor the saved one changes.
TEST_F(CalendarStoreTest, TheHundredAndFirstCommandIsRefused) {
    backend->handler = [](const QString&, const std::optional<Json>&) -> Json {
        throw CalendarRequestError(
            QStringLiteral("Connect to refresh My Family. Your learning data is still saved."));
    };
    Json cached = Json::object();
    cached["entries"] = Json::array({entry("a:2025-03-03", "2025-03-03")});
    saveRecord(cached);
    auto store = makeStore();
    openOn(store, kMonday, kSunday);
    const CalendarEntry row = store->entries().at(0);
    // The same completion of the same row each time. Equal commands are not merged, so each takes
    // a place of its own and the limit is reached after 100.
    for (int i = 0; i < 100; ++i)
        test::runTask(
            store->action(QStringLiteral("done"), row, Json::parse(R"({"day":"2025-03-03"})")));
    settle(store);
    ASSERT_EQ(store->pending().size(), 100);
    try {
        test::runTask(
            store->action(QStringLiteral("done"), row, Json::parse(R"({"day":"2025-03-03"})")));
        ADD_FAILURE() << "the 101st was queued";
    } catch (const CalendarRequestError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sync your saved tasks before adding more."));
    }
    EXPECT_EQ(store->pending().size(), 100);
    EXPECT_EQ(storedRecord(*preferences).at("pending").size(), 100u);
}

// Each case starts with a command left in the saved queue, lets opening send it, and checks how
// the document changes once it is accepted. Reads fail throughout, so every change comes from the
// acknowledgement.
TEST_F(CalendarStoreTest, AcknowledgementsAsOneTable) {
    // Two days of one daily task for two players. Only kiran has a state; maya is listed in
    // playerIds without one, which shows whether an approval covers the players or just the states
    // already there.
    Json series = Json::object();
    series["entries"] = Json::array();
    for (const char* day : {"2025-03-03", "2025-03-04"}) {
        Json e = entry(QStringLiteral("tidy:") + day, QString::fromLatin1(day));
        e["playerIds"] = Json::array({"kiran", "maya"});
        e["states"] = Json::parse(R"({"kiran":"PENDING"})");
        e["timing"] = Json::parse(R"({"date":"2025-03-03","recurrence":"daily"})");
        series["entries"].push_back(e);
    }
    series["players"] = Json::parse(
        R"([{"playerId":"kiran","displayName":"Kiran"},{"playerId":"maya","displayName":"Maya"}])");
    struct Case {
        const char* name;
        Json body;
        Json answer;
        std::function<void(const SharedCalendarStore&)> check;
    };
    // Returns the row by value, or JSON null when the key is not in the document, so a check can
    // tell a removed row from one that is still there.
    const auto rowOf = [](const SharedCalendarStore& s, const char* key) {
        for (const Json& e : calendarRows(json::member(s.data(), "entries")))
            if (e.value("key", "") == key)
                return e;
        return Json();
    };
    const Case cases[] = {
        {"done changes its own day only",
         Json::parse(R"({"kind":"done","requestId":"r1","id":"tidy","day":"2025-03-04"})"),
         Json::object(),
         [rowOf](const SharedCalendarStore& s) {
             // The command names no player, so both get APPROVED, including maya, who had no state
             // before. The row of the 3rd keeps its single PENDING state.
             EXPECT_EQ(rowOf(s, "tidy:2025-03-04").at("states"),
                       Json::parse(R"({"kiran":"APPROVED","maya":"APPROVED"})"));
             EXPECT_EQ(rowOf(s, "tidy:2025-03-03").at("states"),
                       Json::parse(R"({"kiran":"PENDING"})"));
         }},
        {"a player task save without an answer item",
         Json::parse(
             R"({"kind":"save","requestId":"r2","id":"tidy","version":4,"entry":{"kind":"player_task","title":"Tidy up","timing":{"date":"2025-03-05","recurrence":"none"}}})"),
         Json::object(),
         [rowOf](const SharedCalendarStore& s) {
             // The save turns the daily series into a single task on the 5th, so the old row of
             // the 3rd must go. The new row is built from the command: version 4 becomes 5, the
             // mission id is the command's id, and it no longer counts as pending.
             EXPECT_TRUE(rowOf(s, "tidy:2025-03-03").is_null());
             const Json row = rowOf(s, "tidy:2025-03-05");
             ASSERT_TRUE(row.is_object());
             EXPECT_EQ(row.at("missionId"), "tidy");
             EXPECT_EQ(row.at("version"), 5);
             EXPECT_EQ(row.at("title"), "Tidy up");
             EXPECT_EQ(row.at("pending"), false);
         }},
        {"a player task save with an answer item",
         Json::parse(
             R"({"kind":"save","requestId":"r3","id":"tidy","version":1,"entry":{"kind":"player_task","title":"Local","timing":{"date":"2025-03-05","recurrence":"none"}}})"),
         Json::parse(
             R"({"item":{"id":"mission-42","title":"Server","timing":{"date":"2025-03-06","recurrence":"none"}}})"),
         [rowOf](const SharedCalendarStore& s) {
             // The server's item wins over the command: its date is the 6th and not the 5th, and
             // its title is "Server". The key is still made from "tidy", although the item brings
             // an id of its own.
             EXPECT_TRUE(rowOf(s, "tidy:2025-03-05").is_null());
             const Json row = rowOf(s, "tidy:2025-03-06");
             ASSERT_TRUE(row.is_object());
             EXPECT_EQ(row.at("title"), "Server");
         }},
        {"delete removes every occurrence",
         Json::parse(R"({"kind":"delete","requestId":"r4","id":"tidy"})"), Json::object(),
         [](const SharedCalendarStore& s) { EXPECT_TRUE(documentKeys(s.data()).isEmpty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preferences = makeMemoryPreferences();
        Json pending = Json::array();
        Json record = Json::object();
        record["path"] = "/calendar/commands";
        record["body"] = c.body;
        pending.push_back(record);
        saveRecord(series, pending);
        // Planted beforehand for both players, so their absence at the end shows that the
        // acknowledgement dropped the views that would still show the old state.
        putCalendarPresentation(QStringLiteral("child:player:kiran"), Json::object());
        putCalendarPresentation(QStringLiteral("child:player:maya"), Json::object());
        const Json answer = c.answer;
        backend->handler = [answer](const QString& path, const std::optional<Json>&) -> Json {
            if (isRead(path))
                throw CalendarRequestError(QStringLiteral(
                    "Connect to refresh My Family. Your learning data is still saved."));
            return answer;
        };
        auto store = makeStore();
        // No retry is called: opening the store is enough to send what an earlier run left in the
        // queue.
        openOn(store, kMonday, kSunday);
        settle(store);
        EXPECT_TRUE(store->pending().isEmpty());
        c.check(*store);
        EXPECT_FALSE(calendarPresentationValue(QStringLiteral("child:player:kiran")));
        EXPECT_FALSE(calendarPresentationValue(QStringLiteral("child:player:maya")));
        EXPECT_TRUE(storedRecord(*preferences).at("pending").empty());
    }
}

// A read that began before a command was accepted may describe the calendar as it was before. Its
// answer must be thrown away, and the rows have to come from a read made afterwards.
TEST_F(CalendarStoreTest, ARefreshRunningDuringAnAcknowledgementCommitsNothing) {
    int readsSoFar = 0;
    // Reads take 300 ms and commands answer at once, so a command queued while the first reads are
    // running is accepted before they return.
    backend->delayMs = [](const QString& path) { return isRead(path) ? 300 : 0; };
    backend->handler = [&readsSoFar](const QString& path, const std::optional<Json>&) -> Json {
        if (!isRead(path))
            return Json::object();
        ++readsSoFar;
        // The first refresh's pair of reads answers with a stale copy.
        Json e = entry("tidy:2025-03-03", "2025-03-03");
        // Opening reads both sections, so the first two reads belong to the refresh that is
        // overtaken. From the third on, the answer is the new one.
        e["title"] = readsSoFar <= 2 ? "stale" : "fresh";
        if (queryValue(path, "section") == QLatin1String("learning"))
            return page({});
        return page({e});
    };
    Json cached = Json::object();
    cached["entries"] = Json::array({entry("tidy:2025-03-03", "2025-03-03")});
    saveRecord(cached);
    auto store = makeStore();
    store->setRange(QDateTime(kMonday, QTime(9, 0)), QDateTime(kSunday, QTime(9, 0)));
    // The task is started and not waited for, so the test can act while the first refresh is
    // running.
    auto opening = store->open(QDateTime(kMonday, QTime(9, 0)), QDateTime(kSunday, QTime(9, 0)));
    QList<QString> titles;
    // Records the titles at every change, not only at the end, so a stale row that was shown for a
    // moment and then replaced is still caught.
    QObject::connect(store.get(), &SharedCalendarStore::changed, store.get(), [&] {
        for (const Json& e : calendarRows(json::member(store->data(), "entries")))
            titles.append(json::toQString(e.value("title", Json(""))));
    });
    // Long enough for the saved record to be loaded, since the next step needs its row, and well
    // short of the 300 ms the reads take.
    test::pump(50);
    test::runTask(store->action(QStringLiteral("done"), store->entries().at(0),
                                Json::parse(R"({"day":"2025-03-03"})")));
    test::runTask(std::move(opening));
    settle(store);
    EXPECT_FALSE(titles.contains(QStringLiteral("stale")));
    EXPECT_EQ(documentKeys(store->data()), QStringList{"tidy:2025-03-03"});
    EXPECT_EQ(calendarRows(json::member(store->data(), "entries")).at(0).at("title"), "fresh");
}

// A save that has not been accepted is shown as if it had been, on every day its recurrence meets
// within the range. The one cached row of the 3rd becomes five rows, the 3rd to the 7th; the
// weekend gets none.
TEST_F(CalendarStoreTest, PendingSavesAreProjectedOnEveryMatchingDay) {
    Json cached = Json::object();
    cached["entries"] = Json::array({entry("walk:2025-03-03", "2025-03-03")});
    // Already marked for review, so opening does not send it and its error text must be carried to
    // the rows.
    Json pending = Json::parse(
        R"([{"path":"/calendar/commands","body":{"kind":"save","requestId":"r","id":"walk","version":1,"entry":{"title":"Walk the dog","timing":{"date":"2025-03-03","recurrence":"weekdays"}}},"error":"This calendar item changed or needs review. Refresh before trying again.","needsReview":true}])");
    saveRecord(cached, pending);
    backend->handler = [](const QString&, const std::optional<Json>&) -> Json {
        throw CalendarRequestError(
            QStringLiteral("Connect to refresh My Family. Your learning data is still saved."));
    };
    auto store = makeStore();
    openOn(store, kMonday, kSunday);
    const auto rows = entryRows(*store);
    EXPECT_EQ(keysOf(rows), (QStringList{"walk:2025-03-03", "walk:2025-03-04", "walk:2025-03-05",
                                         "walk:2025-03-06", "walk:2025-03-07"}));
    for (const Json& row : rows) {
        EXPECT_EQ(row.at("pending"), true);
        EXPECT_EQ(row.at("needsReview"), true);
        EXPECT_EQ(row.at("syncError"),
                  "This calendar item changed or needs review. Refresh before trying again.");
    }
    // Occurrences count from zero at the start date: the 3rd is 0, so the 7th is 4.
    EXPECT_EQ(rows.at(4).at("occurrence"), 4);
}

// The entries are kept between reads; a change of the document, of the queue or of a command in
// it, or of the range shows at the next read.
TEST_F(CalendarStoreTest, KeptEntriesFollowEveryChangeOfWhatTheyAreReadFrom) {
    bool online = false;
    backend->handler = [&](const QString& path, const std::optional<Json>&) -> Json {
        if (!online)
            throw CalendarRequestError(
                QStringLiteral("Connect to refresh My Family. Your learning data is still saved."));
        if (!isRead(path))
            return Json::object();
        return queryValue(path, "section") == QLatin1String("learning")
                   ? page({})
                   : page({entry("b:2025-03-04", "2025-03-04")});
    };
    Json cached = Json::object();
    cached["entries"] = Json::array({entry("a:2025-03-03", "2025-03-03")});
    saveRecord(
        cached,
        Json::parse(
            R"([{"path":"/calendar/commands","body":{"kind":"save","requestId":"r","id":"walk","version":1,"entry":{"title":"Walk","timing":{"date":"2025-03-03","recurrence":"weekdays"}}},"needsReview":true}])"));
    auto store = makeStore();
    openOn(store, kMonday, kSunday);
    settle(store);
    // The cached row comes before the projected one of the same day, and the weekday save fills
    // the rest of the week.
    const QStringList week{"a:2025-03-03",    "walk:2025-03-03", "walk:2025-03-04",
                           "walk:2025-03-05", "walk:2025-03-06", "walk:2025-03-07"};
    ASSERT_EQ(keysOf(store->entries()), week);
    // A second read with nothing changed in between has to give the same list.
    EXPECT_EQ(keysOf(store->entries()), week);

    // Monday and Tuesday only. The projection of the same save has to shrink from five days to
    // two, without a new read of the document.
    store->setRange(QDateTime(kMonday, QTime(9, 0)), QDateTime(kMonday.addDays(1), QTime(9, 0)));
    EXPECT_EQ(keysOf(store->entries()),
              (QStringList{"a:2025-03-03", "walk:2025-03-03", "walk:2025-03-04"}));
    ASSERT_TRUE(store->entries().at(1).needsReview);

    // A review pass clears the flag on the command itself.
    test::runTask(store->retry(true));
    settle(store);
    // The backend is still unreachable, so the command remains in the queue with its flag cleared.
    // The queue has the same length as before, which is why counting its commands would not reveal
    // the change.
    EXPECT_FALSE(store->entries().at(1).needsReview);

    // The delete cannot be sent yet, but its row disappears from the entries as soon as it is
    // queued.
    test::runTask(store->queue(Json::parse(R"({"kind":"delete","requestId":"r2","id":"a"})")));
    settle(store);
    EXPECT_EQ(keysOf(store->entries()), (QStringList{"walk:2025-03-03", "walk:2025-03-04"}));

    online = true;
    test::runTask(store->refresh(true));
    settle(store);
    // Makes sure the refresh did write the new row to the document. Only then does its presence in
    // the entries say anything about the kept list.
    ASSERT_TRUE(documentKeys(store->data()).contains(QStringLiteral("b:2025-03-04")));
    EXPECT_TRUE(keysOf(store->entries()).contains(QStringLiteral("b:2025-03-04")));
}

// Each row as key/title/colour, in the order shown; the cached walk is blue.
TEST_F(CalendarStoreTest, WaitingSavesAndDeletesOfOneIdAsOneTable) {
    // Builds a waiting save. A null day leaves the timing out altogether, which is how a save that
    // changes only the title is expressed. The request id joins the id and title, as in
    // "r-walk-first", so two saves of one id differ.
    const auto save = [](const char* id, const char* title, const char* day) {
        Json body = Json::object();
        body["kind"] = "save";
        body["requestId"] = std::string("r-") + id + "-" + title;
        body["id"] = id;
        body["entry"] = Json::object();
        body["entry"]["title"] = title;
        if (day)
            body["entry"]["timing"] = Json{{"date", day}};
        // A braced list whose items are pairs starting with a string becomes a JSON object, not an
        // array, so this gives the path and body fields of a queued command.
        return Json{{"path", "/calendar/commands"}, {"body", std::move(body)}};
    };
    const auto remove = [](const char* id) {
        return Json{
            {"path", "/calendar/commands"},
            {"body", {{"kind", "delete"}, {"requestId", std::string("d-") + id}, {"id", id}}}};
    };
    struct Case {
        const char* name;
        QList<Json> pending;
        QStringList rows;
    };
    // Commands apply in queue order, each on what the one before left. In the second case "first"
    // moves walk to the 5th and takes the cached colour blue; "second" has no day, so it keeps the
    // 5th and changes only the title. After a delete nothing is inherited, so "again" has no
    // colour. A saved row is placed behind the cached rows of its day, and a later save of the id
    // moves it behind other saves.
    const QList<Case> cases = {
        {"nothing waits",
         {},
         {"walk:2025-03-03/cached walk/blue", "tidy:2025-03-03//", "read:2025-03-04//"}},
        {"the second save of an id builds on the first",
         {save("walk", "first", "2025-03-05"), save("walk", "second", nullptr)},
         {"tidy:2025-03-03//", "read:2025-03-04//", "walk:2025-03-05/second/blue"}},
        {"a save of an id not cached is added after the cached rows of its day",
         {save("swim", "swim", "2025-03-03")},
         {"walk:2025-03-03/cached walk/blue", "tidy:2025-03-03//", "swim:2025-03-03/swim/",
          "read:2025-03-04//"}},
        {"a save after a delete starts from nothing",
         {remove("walk"), save("walk", "again", "2025-03-03")},
         {"tidy:2025-03-03//", "walk:2025-03-03/again/", "read:2025-03-04//"}},
        {"a delete after a save leaves no row",
         {save("walk", "moved", "2025-03-06"), remove("walk")},
         {"tidy:2025-03-03//", "read:2025-03-04//"}},
        {"the last save of an id sets its place among other saves",
         {save("walk", "one", "2025-03-03"), save("swim", "swim", "2025-03-03"),
          save("walk", "two", "2025-03-03")},
         {"tidy:2025-03-03//", "swim:2025-03-03/swim/", "walk:2025-03-03/two/blue",
          "read:2025-03-04//"}},
        {"a save with no day hides the id until a later save gives one",
         {save("read", "no day", nullptr), save("read", "back", "2025-03-07")},
         {"walk:2025-03-03/cached walk/blue", "tidy:2025-03-03//", "read:2025-03-07/back/"}},
    };
    // Failures without a status leave every command waiting, so the entries are the cached rows
    // with the whole queue applied.
    backend->handler = [](const QString&, const std::optional<Json>&) -> Json {
        throw CalendarRequestError(
            QStringLiteral("Connect to refresh My Family. Your learning data is still saved."));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json walk = entry("walk:2025-03-03", "2025-03-03");
        walk["title"] = "cached walk";
        walk["colour"] = "blue";
        Json cached = Json::object();
        // The plain string is not a row and must be passed over. The walk on the 20th lies outside
        // the week and may not show up in any case, even though saves and deletes of its id are
        // applied.
        cached["entries"] = Json::array({walk, entry("tidy:2025-03-03", "2025-03-03"),
                                         entry("read:2025-03-04", "2025-03-04"), "not a row",
                                         entry("walk:2025-03-20", "2025-03-20")});
        Json pending = Json::array();
        for (const Json& command : c.pending)
            pending.push_back(command);
        saveRecord(cached, pending);
        auto store = makeStore();
        openOn(store, kMonday, kSunday);
        QStringList rows;
        for (const Json& row : entryRows(*store))
            rows.append(json::toQString(row.at("key")) + u'/' +
                        json::toQString(row.value("title", Json(""))) + u'/' +
                        json::toQString(row.value("colour", Json(""))));
        EXPECT_EQ(rows, c.rows);
        store->dispose();
    }
}

// An entry's occurrence is a whole number as the strict reader reads it and its Raviz a count as
// the missions hub reads them; its text fields show a number as its own digits.
TEST(CalendarEntryRead, NumbersReadAsTheStrictReaderReadsThem) {
    // The one value is used as id, occurrence and stars at once, so each line of the table shows
    // how three kinds of field read the same JSON.
    struct Case {
        const char* value;
        std::optional<qint64> occurrence;
        double stars;
        QString text;
    };
    // The limit is the signed 64-bit range: 9223372036854775807 is an occurrence, one more is not.
    // 3.0 is a fraction type in JSON and so not a whole number, and the text "3" is not a number
    // at all. A negative value is kept as an occurrence but gives 0 stars, as do the values that
    // are not whole.
    const Case cases[] = {
        {"3", 3, 3, QStringLiteral("3")},
        {"0", 0, 0, QStringLiteral("0")},
        {"-2", -2, 0, QStringLiteral("-2")},
        {"9223372036854775807", INT64_MAX, 9223372036854775807.0,
         QStringLiteral("9223372036854775807")},
        {"9223372036854775808", std::nullopt, 0, QStringLiteral("9223372036854775808")},
        {"18446744073709551615", std::nullopt, 0, QStringLiteral("18446744073709551615")},
        {"2.5", std::nullopt, 0, QStringLiteral("2.5")},
        {"3.0", std::nullopt, 0, QStringLiteral("3.0")},
        {"1e300", std::nullopt, 0, QStringLiteral("1e+300")},
        {"\"3\"", std::nullopt, 0, QStringLiteral("3")},
        {"true", std::nullopt, 0, QStringLiteral("true")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::optional<Json> value = json::parse(QByteArray(c.value));
        // A value that did not parse would leave nothing to read below, so the test stops here.
        ASSERT_TRUE(value);
        const CalendarEntry entry = CalendarEntryWire::read(
            Json{{"id", *value}, {"kind", "mission"}, {"occurrence", *value}, {"stars", *value}});
        EXPECT_EQ(entry.occurrence, c.occurrence);
        EXPECT_EQ(entry.stars, c.stars);
        EXPECT_EQ(entry.id, c.text);
    }
}

// Looks up one reminder by its id. The id has to stay one piece of the path whatever characters it
// holds, and neither looking it up nor marking it read may send a command.
TEST(CalendarNotifications, TheIdTravelsAsOneSegmentAndReadingMarksNothing) {
    auto backend = std::make_shared<test::FakeCalendarClient::Shared>();
    backend->handler = [](const QString&, const std::optional<Json>&) {
        return Json::parse(
            R"({"id":"n/1","destination":"calendar","day":"2025-03-04","calendarId":"brush"})");
    };
    test::FakeCalendarClient client(backend);
    CalendarNotificationRepository repository(client);
    EXPECT_FALSE(repository.institution());
    const Json item = test::runTask(repository.getById(QStringLiteral("n/1 a")));
    EXPECT_EQ(item.at("calendarId"), "brush");
    ASSERT_EQ(backend->calls.size(), 1);
    // The slash becomes %2F and the space %20. An unescaped slash would split the id into two path
    // segments and address something else.
    EXPECT_EQ(backend->calls.at(0).path, QStringLiteral("/calendar/notifications/n%2F1%20a"));
    EXPECT_FALSE(backend->calls.at(0).body.has_value());
    // An empty id would address the list itself, and "." and ".." are steps within a path, not
    // names. They are refused before a request is made, as the unchanged count at the end
    // confirms.
    for (const char* bad : {"", ".", ".."})
        EXPECT_ANY_THROW(test::runTask(repository.getById(QString::fromLatin1(bad)))) << bad;
    // Completes without a request: the single call in the log is still the lookup above.
    test::runTask(repository.markRead(QStringLiteral("n/1")));
    EXPECT_EQ(backend->calls.size(), 1);
}

} // namespace

// "My Schedule" offscreen: the periods and their days, the card actions by kind and state, the
// waiting-to-sync line, reminders, the focused entry and a sign-out while the page is open.
#include "app/core/preferences.h"
#include "app/features/family_calendar/calendar_entry_json.h"
#include "app/features/family_calendar/calendar_owner.h"
#include "app/features/family_calendar/calendar_recent.h"
#include "app/features/family_calendar/shared_calendar_store.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/screens/family_calendar/shared_calendar_screen.h"
#include "app/services/scope_changes.h"
#include "tests/family_calendar/calendar_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// Drives a real SharedCalendarScreen and its store against a fake client and in-memory
// preferences, then checks what the page shows and what the client was asked to send. A test
// writes a stored record with seed, builds the page with open, and lets settle wait for running
// work before it reads cards or text. Loads fail in the fake client, so the cards come from the
// seeded record. Tests that open the page several times replace preferences first, so that one
// row's saved state does not reach the next.
const QString kScreenOwner = QStringLiteral(R"(["scope-1","fam-1","kiran","uid-9"])");

// The owner is taken by value, so the coroutine keeps its own copy however late it is awaited.
QCoro::Task<std::optional<QString>> screenOwner(std::optional<QString> owner) {
    co_return owner;
}

// The id is the part of key before the colon: "won:2026-01-27" gives "won". The day inside the key
// is not read, so callers pass the same day twice.
Json calendarRow(const char* key, const char* day, const char* kind, const char* source = "team") {
    Json e = Json::object();
    e["id"] = std::string(key).substr(0, std::string(key).find(':'));
    e["key"] = key;
    e["day"] = day;
    e["kind"] = kind;
    e["source"] = source;
    e["title"] = std::string("Title ") + key;
    e["playerIds"] = Json::array({"kiran"});
    return e;
}

// The page's callbacks capture the fixture and read its members when called, so a test can change
// owner, today or online while the page is open. The harness is a local of the test body and is
// gone before the fixture.
class CalendarScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZovuPresentationCache::resetForTests();
        preferences = makeMemoryPreferences();
        // A call with a body is a command and succeeds only while online is true; a call without
        // one is a load and fails either way.
        backend->handler = [this](const QString& path, const std::optional<Json>& body) -> Json {
            if (body) {
                if (!online)
                    throw CalendarRequestError(QStringLiteral(
                        "Connect to refresh My Family. Your learning data is still saved."));
                return Json::object();
            }
            Q_UNUSED(path);
            throw CalendarRequestError(
                QStringLiteral("Connect to refresh My Family. Your learning data is still saved."));
        };
    }
    void TearDown() override { ZovuPresentationCache::resetForTests(); }

    // Writes to whatever preferences holds now, so it must run after preferences is replaced and
    // before open builds the store. The empty pending list means that no command is waiting when
    // the page opens.
    void seed(
        QList<Json> rows,
        Json players = Json::parse(
            R"([{"playerId":"kiran","displayName":"Kiran"},{"playerId":"maya","displayName":"Maya"}])")) {
        Json data = Json::object();
        data["entries"] = Json::array();
        for (Json& r : rows)
            data["entries"].push_back(std::move(r));
        data["players"] = std::move(players);
        Json record = Json::object();
        record["data"] = data;
        record["pending"] = Json::array();
        test::runTask(preferences->setValue(calendarStorageKey(kScreenOwner),
                                            QString::fromUtf8(json::dump(record))));
    }

    std::unique_ptr<test::WidgetHarness> open(std::optional<QString> focus = std::nullopt,
                                              QSize size = QSize(1280, 720)) {
        SharedCalendarStoreOptions options;
        options.ownerKey = [this] { return screenOwner(owner); };
        // The store gets a plain pointer, so preferences must not be replaced while a harness is
        // open. The looping tests replace it at the top of a pass, when the previous harness has
        // been destroyed.
        options.preferences = preferences.get();
        SharedCalendarScreenInput input;
        input.store = SharedCalendarStore::create(
            std::make_unique<test::FakeCalendarClient>(backend), std::move(options));
        input.now = [this] { return QDateTime(today, QTime(10, 0)); };
        input.initialItemId = focus;
        input.onChanged = [this] { ++changes; };
        input.onOpen = [this](CalendarEntry entry) { return opened(std::move(entry)); };
        input.registerReminders = [this] { ++registrations; };
        auto harness =
            std::make_unique<test::WidgetHarness>(new SharedCalendarScreen(std::move(input)), size);
        screen = static_cast<SharedCalendarScreen*>(harness->widget());
        settle();
        return harness;
    }
    QCoro::Task<void> opened(CalendarEntry entry) {
        openedIds.append(entry.id);
        co_return;
    }
    // Waits until no card is busy and the store is neither sending nor loading, then checks the
    // same again after a short run of the event loop. It returns void because gtest's ASSERT
    // macros require that.
    void settle() {
        ASSERT_TRUE(test::waitUntil([this] {
            return screen->busyKeys().isEmpty() && !screen->store().sending() &&
                   !screen->store().teamBusy() && !screen->store().learningBusy();
        }));
        // A finished action may start the send pass on the next turn: wait for that too.
        test::pump(30);
        ASSERT_TRUE(test::waitUntil([this] {
            return screen->busyKeys().isEmpty() && !screen->store().sending() &&
                   !screen->store().teamBusy() && !screen->store().learningBusy();
        }));
    }
    // isVisibleTo asks whether the frame would show if the page were shown, so hidden cards are
    // left out without depending on the window itself. The order is that of findChildren, and some
    // tests compare it.
    QList<QFrame*> cards() const {
        QList<QFrame*> found;
        for (QFrame* f : screen->findChildren<QFrame*>())
            if (f->property("entryKey").isValid() && f->isVisibleTo(screen))
                found.append(f);
        return found;
    }
    QFrame* card(const QString& key) const {
        for (QFrame* f : cards())
            if (f->property("entryKey").toString() == key)
                return f;
        return nullptr;
    }
    // A null card gives a null button, so a test that expects no button must first make sure the
    // card exists.
    static QPushButton* action(QFrame* card, const char* name) {
        return card ? card->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
    }
    QStringList cardKeys() const {
        QStringList keys;
        for (QFrame* f : cards())
            keys.append(f->property("entryKey").toString());
        return keys;
    }
    QList<Json> posted() const {
        QList<Json> bodies;
        for (const auto& c : backend->calls)
            if (c.body)
                bodies.append(*c.body);
        return bodies;
    }

    // Shared with the client, which moves into the store, so a test can still read the calls
    // afterwards.
    std::shared_ptr<test::FakeCalendarClient::Shared> backend =
        std::make_shared<test::FakeCalendarClient::Shared>();
    std::shared_ptr<Preferences> preferences;
    std::optional<QString> owner = kScreenOwner;
    // A Saturday and the last day of a month: its week, Monday 26 January to Sunday 1 February,
    // runs into the next month, which has no 31st.
    QDate today{2026, 1, 31};
    bool online = false;
    SharedCalendarScreen* screen = nullptr;
    int changes = 0;
    int registrations = 0;
    QStringList openedIds;
};

TEST_F(CalendarScreenTest, PeriodsAsOneTable) {
    // Lies inside this week but is listed only under Completed, which covers the same days.
    Json approved = calendarRow("won:2026-01-27", "2026-01-27", "team_task");
    approved["states"] = Json::parse(R"({"kiran":"APPROVED"})");
    seed({calendarRow("a:2026-01-26", "2026-01-26", "team_task"), approved,
          calendarRow("b:2026-01-31", "2026-01-31", "team_task"),
          calendarRow("c:2026-02-01", "2026-02-01", "team_task"),
          calendarRow("d:2026-02-28", "2026-02-28", "team_task")});
    auto harness = open();
    struct Case {
        const char* period;
        int steps;
        QDate first;
        QDate last;
        QStringList keys;
    };
    // Coming up ends 30 days after its first day, so 31 January leads to 2 March. One step moves
    // the first day to 28 February and the last to 30 March, again 30 days on.
    const Case cases[] = {
        {"Today", 0, QDate(2026, 1, 31), QDate(2026, 1, 31), {"b:2026-01-31"}},
        {"This week",
         0,
         QDate(2026, 1, 26),
         QDate(2026, 2, 1),
         {"a:2026-01-26", "b:2026-01-31", "c:2026-02-01"}},
        {"Completed", 0, QDate(2026, 1, 26), QDate(2026, 2, 1), {"won:2026-01-27"}},
        {"Coming up",
         0,
         QDate(2026, 1, 31),
         QDate(2026, 3, 2),
         {"b:2026-01-31", "c:2026-02-01", "d:2026-02-28"}},
        {"Coming up", 1, QDate(2026, 2, 28), QDate(2026, 3, 30), {"d:2026-02-28"}},
    };
    // The rows share one open page. The row that steps is the last one, so no later row depends on
    // where the step left the page.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.period) + " +" + std::to_string(c.steps));
        screen->selectPeriod(QString::fromLatin1(c.period));
        for (int i = 0; i < c.steps; ++i)
            screen->step(1);
        settle();
        EXPECT_EQ(screen->periodDays(), std::make_pair(c.first, c.last));
        EXPECT_EQ(screen->store().from().date(), c.first);
        EXPECT_EQ(screen->store().to().date(), c.last);
        EXPECT_EQ(cardKeys(), c.keys);
    }
    // The month label shows the year twice.
    EXPECT_TRUE(harness->find<QPushButton>(QStringLiteral("calendar-day-label"))
                    ->text()
                    .startsWith(QStringLiteral("2026 · ")));
    // The row has no timing, so nothing follows the separator.
    EXPECT_EQ(SharedCalendarScreen::timeLine(
                  CalendarEntryWire::read(calendarRow("x:2026-01-31", "2026-01-31", "team_task"))),
              QStringLiteral("2026-01-31 · "));
}

TEST_F(CalendarScreenTest, CardActionsByKindAndStateAsOneTable) {
    struct Case {
        const char* name;
        Json entry;
        bool remind;
        bool done;
        bool openActivity;
    };
    // Takes the entry by value, so the base rows stay as they are and calls can be nested to set
    // two keys.
    const auto with = [](Json e, const char* key, Json value) {
        e[key] = std::move(value);
        return e;
    };
    const Json lesson = calendarRow("l:2026-01-31", "2026-01-31", "lesson", "learning");
    const Json task = calendarRow("t:2026-01-31", "2026-01-31", "team_task");
    const Json playerTask =
        with(calendarRow("p:2026-01-31", "2026-01-31", "player_task"), "missionId", "m1");
    const Json mission =
        with(calendarRow("m:2026-01-31", "2026-01-31", "mission"), "missionId", "m2");
    const Json homeMission =
        with(with(calendarRow("h:2026-01-31", "2026-01-31", "mission"), "missionId", "m3"),
             "activity", Json::parse(R"({"kind":"home"})"));
    const Json homeLesson = calendarRow("hl:2026-01-31", "2026-01-31", "home_lesson", "learning");
    // What a card offers depends on more than its kind. In these rows a team task gains Remind
    // once it has a version, a player task offers Done only with a missionId, and a mission opens
    // its activity unless that is of kind home, when it offers Done instead. The PENDING and
    // APPROVED rows offer nothing.
    const Case cases[] = {
        {"lesson", lesson, true, false, false},
        {"team task", task, false, true, false},
        {"team task with version", with(task, "version", 3), true, true, false},
        {"team task waiting for parent",
         with(task, "states", Json::parse(R"({"kiran":"PENDING"})")), false, false, false},
        {"player task of a mission", playerTask, false, true, false},
        {"player task without mission", calendarRow("q:2026-01-31", "2026-01-31", "player_task"),
         false, false, false},
        {"mission", mission, false, false, true},
        {"home mission", homeMission, false, true, false},
        {"home lesson", homeLesson, false, false, true},
        {"approved home lesson", with(homeLesson, "states", Json::parse(R"({"kiran":"APPROVED"})")),
         false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preferences = makeMemoryPreferences();
        seed({c.entry});
        auto harness = open();
        // An approved entry is not in the list the page opens with, so the period has to change
        // before its card can be found. The search runs over the JSON text of states, whichever
        // player it names.
        if (c.entry.contains("states") &&
            c.entry.at("states").dump().find("APPROVED") != std::string::npos)
            screen->selectPeriod(QStringLiteral("Completed"));
        settle();
        QFrame* found = card(json::toQString(c.entry.at("key")));
        // Needed before the checks below: action returns null for a null card, and each expected
        // false would then pass.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(action(found, "calendar-action-remind") != nullptr, c.remind);
        EXPECT_EQ(action(found, "calendar-action-done") != nullptr, c.done);
        EXPECT_EQ(action(found, "calendar-action-open") != nullptr, c.openActivity);
        EXPECT_EQ(action(found, "calendar-action-discard"), nullptr);
    }
}

TEST_F(CalendarScreenTest, DoneWaitsOnTheLineAndBlocksASecondPressUntilSent) {
    Json task = calendarRow("t:2026-01-31", "2026-01-31", "team_task");
    task["stars"] = 5;
    Json other = calendarRow("u:2026-01-31", "2026-01-31", "team_task");
    Json third = calendarRow("v:2026-01-31", "2026-01-31", "team_task");
    seed({task, other, third});
    auto harness = open();
    EXPECT_TRUE(harness->visibleText().contains(QStringLiteral("5 Raviz · parent approval")));
    EXPECT_TRUE(harness->visibleText().contains(QStringLiteral("Kiran")));
    EXPECT_FALSE(harness->find<QWidget>(QStringLiteral("calendar-waiting"))->isVisible());
    ASSERT_TRUE(action(card(QStringLiteral("t:2026-01-31")), "calendar-action-done"));
    // The client refuses the command while offline, so the press ends as a saved action. Cards are
    // looked up again for each press, so the test does not rely on a frame surviving a redraw.
    action(card(QStringLiteral("t:2026-01-31")), "calendar-action-done")->click();
    settle();
    EXPECT_EQ(harness->find<QLabel>(QStringLiteral("calendar-waiting-title"))->text(),
              QStringLiteral("1 saved action waiting to sync"));
    EXPECT_FALSE(action(card(QStringLiteral("t:2026-01-31")), "calendar-action-done")->isEnabled());
    EXPECT_EQ(changes, 1);
    action(card(QStringLiteral("u:2026-01-31")), "calendar-action-done")->click();
    settle();
    action(card(QStringLiteral("v:2026-01-31")), "calendar-action-done")->click();
    settle();
    EXPECT_EQ(harness->find<QLabel>(QStringLiteral("calendar-waiting-title"))->text(),
              QStringLiteral("3 saved actions waiting to sync"));
    EXPECT_TRUE(harness->visibleText().contains(QStringLiteral("Connect to refresh My Family.")));

    // Back online: Retry sends them; each accepted "done" turns its day approved.
    online = true;
    // Cleared so that posted counts only what is sent from here on, whatever was tried while
    // offline.
    backend->calls.clear();
    ASSERT_TRUE(harness->click(QStringLiteral("calendar-retry")));
    settle();
    EXPECT_EQ(posted().size(), 3);
    EXPECT_EQ(posted().at(0).at("kind"), "done");
    EXPECT_EQ(posted().at(0).at("day"), "2026-01-31");
    EXPECT_FALSE(harness->find<QWidget>(QStringLiteral("calendar-waiting"))->isVisible());
    // Approved entries leave the opening period, so all three cards go. Loads still fail while
    // online is true, so the new state comes from the accepted commands and not from a reload.
    EXPECT_TRUE(cardKeys().isEmpty());
    screen->selectPeriod(QStringLiteral("Completed"));
    settle();
    EXPECT_EQ(cardKeys().size(), 3);
    EXPECT_TRUE(harness->visibleText().contains(QStringLiteral("5 Raviz · awarded")));
}

// Null and 0 minutes are different answers: the first choice sends null and registers nothing,
// while the second sends 0 and still registers, as the choice of 60 does.
TEST_F(CalendarScreenTest, RemindersAsOneTable) {
    struct Case {
        const char* choice;
        Json minutes;
        int registrations;
    };
    const Case cases[] = {
        {"calendar-reminder-0", Json(), 0},
        {"calendar-reminder-1", Json(0), 1},
        {"calendar-reminder-4", Json(60), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        preferences = makeMemoryPreferences();
        backend->calls.clear();
        registrations = 0;
        online = true;
        seed({calendarRow("l:2026-01-31", "2026-01-31", "lesson", "learning")});
        auto harness = open();
        action(card(QStringLiteral("l:2026-01-31")), "calendar-action-remind")->click();
        test::pump(30);
        ASSERT_TRUE(harness->click(QString::fromLatin1(c.choice)));
        settle();
        ASSERT_EQ(posted().size(), 1);
        EXPECT_EQ(posted().at(0).at("kind"), "remind");
        EXPECT_EQ(posted().at(0).at("id"), "l");
        EXPECT_EQ(posted().at(0).at("day"), "2026-01-31");
        EXPECT_EQ(posted().at(0).at("minutes"), c.minutes);
        EXPECT_EQ(registrations, c.registrations);
    }
}

TEST_F(CalendarScreenTest, TheFocusedEntryChoosesTheViewThatListsIt) {
    // This entry has the learning source but is a mission, and the page must not put it in the
    // learning view: source alone does not decide.
    Json learningMission = calendarRow("lm:2026-01-31", "2026-01-31", "mission", "learning");
    learningMission["missionId"] = "m9";
    Json lesson = calendarRow("l:2026-01-31", "2026-01-31", "lesson", "learning");
    struct Case {
        const char* focus;
        bool learning;
    };
    const Case cases[] = {{"plan", false}, {"lm", false}, {"l", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        preferences = makeMemoryPreferences();
        // The plan entry is seeded last, so finding it at the top in the first row shows that the
        // page moved it there.
        seed({lesson, calendarRow("a:2026-01-31", "2026-01-31", "team_task"), learningMission,
              calendarRow("plan:2026-01-31", "2026-01-31", "team_task")});
        auto harness = open(QString::fromLatin1(c.focus));
        EXPECT_FALSE(screen->showAll());
        EXPECT_EQ(screen->learningView(), c.learning);
        ASSERT_FALSE(cards().isEmpty());
        // The added colon makes the whole id match: without it, focus "l" would also accept the
        // card "lm:2026-01-31".
        EXPECT_TRUE(cards()
                        .at(0)
                        ->property("entryKey")
                        .toString()
                        .startsWith(QString::fromLatin1(c.focus) + ':'));
        // HexArgb puts the alpha first, so the expected text is "#ffd4f787".
        EXPECT_EQ(cards().at(0)->property("borderColour").toString(),
                  QColor(0xD4, 0xF7, 0x87).name(QColor::HexArgb));
    }
}

TEST_F(CalendarScreenTest, ASignOutEmptiesTheListAndStopsEveryAction) {
    seed({calendarRow("a:2026-01-31", "2026-01-31", "team_task")});
    auto harness = open();
    ASSERT_EQ(cards().size(), 1);
    SessionScopeChanges::sessionChanged(false);
    test::pump(30);
    EXPECT_TRUE(cards().isEmpty());
    EXPECT_TRUE(harness->visibleText().contains(
        QStringLiteral("Please reopen Calendar after signing in.")));
}

// A page may answer anything under "players": the cards are shown, named players or not.
TEST_F(CalendarScreenTest, PlayersThatAreNoListLeaveTheCardsWithoutNames) {
    // An object, a plain text, and a list with one good and one bad element. Only the last gives a
    // name: the bad element must not cost the good one.
    const Json answers[] = {Json::parse(R"({"kiran":"Kiran"})"), Json("Kiran"),
                            Json::parse(R"([{"playerId":"kiran","displayName":"Kiran"},"maya"])")};
    const QStringList lines[] = {{}, {}, {QStringLiteral("Kiran")}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(answers[i].dump());
        preferences = makeMemoryPreferences();
        seed({calendarRow("a:2026-01-31", "2026-01-31", "team_task")}, answers[i]);
        auto harness = open();
        ASSERT_EQ(cardKeys(), QStringList{"a:2026-01-31"});
        QStringList shown;
        // A missing label is accepted here because no names should mean no label, not an empty
        // one.
        for (QLabel* label : card(QStringLiteral("a:2026-01-31"))->findChildren<QLabel*>())
            if (label->objectName() == QLatin1String("calendar-card-players"))
                shown << label->text();
        EXPECT_EQ(shown, lines[i]);
    }
}

TEST_F(CalendarScreenTest, WithoutAPlayerSessionTheFirstLoadSaysSo) {
    // The ownerKey lambda reads owner when it is called, so it has to be cleared before open. The
    // seeded record stays under the usual key, and still no card may show.
    owner.reset();
    seed({});
    auto harness = open();
    EXPECT_TRUE(cards().isEmpty());
    EXPECT_TRUE(harness->visibleText().contains(
        QStringLiteral("Could not open Calendar. Please sign in again.")));
}

} // namespace

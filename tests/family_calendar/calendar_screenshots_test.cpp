// Pictures of "My Schedule" for a person to look at: every chip, a busy card, the reminder
// sheet and the discard dialog, at 1280×720 and 900 wide, with the interface in English and in
// Afrikaans. Written only when TESSALY_CALENDAR_SHOTS names a folder.
#include "app/core/preferences.h"
#include "app/features/family_calendar/calendar_owner.h"
#include "app/features/family_calendar/calendar_recent.h"
#include "app/features/family_calendar/shared_calendar_store.h"
#include "app/features/family_core/zovu_presentation_cache.h"
#include "app/screens/family_calendar/shared_calendar_screen.h"
#include "app/ui/language_scope.h"
#include "tests/family_calendar/calendar_fakes.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// Builds the calendar page over a seeded record in two languages and two widths, clicks through it
// and saves a PNG after each step. shotRows supplies the entries, and one waiting command marked
// needsReview gives the page something to discard. The client refuses each call, so the page shows
// what the record holds. The order of clicks matters: today is the last period chosen, and the
// card actions that follow need today's entries on show.
QCoro::Task<std::optional<QString>> shotOwner() {
    std::optional<QString> owner = QStringLiteral(R"(["s","f","kiran","u"])");
    co_return owner;
}

// Waits on a 60-second timer, much longer than one pass of pictures should take, so the card whose
// activity calls it stays busy meanwhile. The timer is a local of the coroutine and lives on while
// it is suspended.
QCoro::Task<void> shotNeverEnds() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(60000);
    co_await qCoro(timer).waitForTimeout();
}

Json shotRows(const QDate& today) {
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    // Qt numbers Monday 1 and Sunday 7: on a Wednesday 1 - 3 goes back two days, on a Sunday 1 - 7
    // goes back six, and on a Monday the day stays the same.
    const QString monday =
        today.addDays(1 - today.dayOfWeek()).toString(QStringLiteral("yyyy-MM-dd"));
    const std::string d = day.toStdString();
    Json rows = Json::array();
    rows.push_back(Json{{"id", "tidy-room"},
                        {"key", "tidy-room:" + d},
                        {"day", d},
                        {"kind", "team_task"},
                        {"source", "team"},
                        {"title", "Tidy room"},
                        {"stars", 5},
                        {"visualId", "chore_room"},
                        {"version", 1},
                        {"description", "Books on the shelf, clothes in the basket."},
                        {"playerIds", {"kiran"}},
                        {"timing", {{"startTime", "16:00"}, {"endTime", "16:30"}}}});
    // The waiting command in the test names this id and day, so the two must change together. The
    // plain strings under playerIds form a JSON array, while the list of pairs under timing
    // becomes an object.
    rows.push_back(Json{{"id", "brush-teeth"},
                        {"key", "brush-teeth:" + d},
                        {"day", d},
                        {"kind", "team_task"},
                        {"source", "team"},
                        {"title", "Brush teeth"},
                        {"stars", 1},
                        {"playerIds", {"kiran", "maya"}},
                        {"timing", {{"startTime", "19:30"}}}});
    rows.push_back(Json{{"id", "reading-mission"},
                        {"key", "reading-mission:" + d},
                        {"day", d},
                        {"kind", "player_task"},
                        {"source", "team"},
                        {"missionId", "mission-reading"},
                        {"title", "Reading mission"},
                        {"stars", 10},
                        {"activity", {{"kind", "home"}}},
                        {"playerIds", {"kiran"}},
                        {"timing", {{"allDay", true}}}});
    rows.push_back(Json{{"id", "lesson-1"},
                        {"key", "lesson-1:" + d},
                        {"day", d},
                        {"kind", "lesson"},
                        {"source", "learning"},
                        {"title", "Reading lesson"},
                        {"worldName", "Vessa Dravek Reading Centre"},
                        {"playerIds", {"kiran"}},
                        {"timing", {{"startTime", "15:00"}, {"endTime", "16:00"}}},
                        {"lesson",
                         {{"studentSlug", "kiran"},
                          {"centreId", "c"},
                          {"day", d},
                          {"slot", "15:00"},
                          {"requestType", "do_at_home"},
                          {"requestStatus", "approved"}}}});
    // Its card offers to open the activity, which the busy-card picture relies on.
    rows.push_back(Json{{"id", "home-lesson"},
                        {"key", "home-lesson:" + d},
                        {"day", d},
                        {"kind", "home_lesson"},
                        {"source", "learning"},
                        {"title", "Home lesson: sounds of the week"},
                        {"worldName", "Vadevera Varuv"},
                        {"playerIds", {"kiran"}},
                        {"timing", {{"allDay", true}}}});
    rows.push_back(Json{{"id", "vessa"},
                        {"key", "vessa:" + d},
                        {"day", d},
                        {"kind", "team_task"},
                        {"source", "learning"},
                        {"title", "Story time with Vessa"},
                        {"characterId", "vessa"},
                        {"playerIds", {"kiran"}},
                        {"timing", {{"startTime", "18:00"}}}});
    // Dated on Monday and approved, so it lies in the current week and gives the Completed picture
    // an entry on whatever day the test runs.
    rows.push_back(Json{{"id", "walk"},
                        {"key", "walk:" + monday.toStdString()},
                        {"day", monday.toStdString()},
                        {"kind", "team_task"},
                        {"source", "team"},
                        {"title", "Walk in the park"},
                        {"stars", 3},
                        {"states", {{"kiran", "APPROVED"}}},
                        {"playerIds", {"kiran"}},
                        {"timing", {{"startTime", "10:00"}}}});
    return rows;
}

TEST(CalendarScreenshots, EveryChipABusyCardTheSheetAndTheDialog) {
    const QString folder = qEnvironmentVariable("TESSALY_CALENDAR_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESSALY_CALENDAR_SHOTS names no folder";
    QDir().mkpath(folder);
    // Taken once, so the rows and the waiting command agree on the day even if midnight passes
    // during the run.
    const QDate today = QDate::currentDate();
    for (const char* language : {"en", "af"}) {
        // Two languages by two sizes make four passes, each with its own preferences, store and
        // page. A pass saves 10 pictures: 3 views, 4 periods, the busy card, the sheet and the
        // dialog, so 40 in all.
        for (const QSize size : {QSize(1280, 720), QSize(900, 720)}) {
            ZovuPresentationCache::resetForTests();
            auto preferences = makeMemoryPreferences();
            Json data = Json::object();
            data["entries"] = shotRows(today);
            data["players"] = Json::parse(
                R"([{"playerId":"kiran","displayName":"Kiran"},{"playerId":"maya","displayName":"Maya"}])");
            // The day is spliced into the JSON text so that the command matches today's
            // brush-teeth row. It already carries an error and needsReview, so the page has a
            // refused command to show without sending anything.
            Json record{
                {"data", data},
                {"pending",
                 Json::parse(
                     R"([{"path":"/calendar/commands","body":{"kind":"done","requestId":"r1","id":"brush-teeth","day":")" +
                     today.toString(QStringLiteral("yyyy-MM-dd")).toStdString() +
                     R"("},"error":"This calendar item changed or needs review. Refresh before trying again.","needsReview":true}])")}};
            // The owner text has to be the one shotOwner returns, because the storage key is
            // derived from it.
            test::runTask(preferences->setValue(
                calendarStorageKey(QStringLiteral(R"(["s","f","kiran","u"])")),
                QString::fromUtf8(json::dump(record))));
            auto backend = std::make_shared<test::FakeCalendarClient::Shared>();
            backend->handler = [](const QString&, const std::optional<Json>&) -> Json {
                throw CalendarRequestError(QStringLiteral(
                    "Connect to refresh My Family. Your learning data is still saved."));
            };
            SharedCalendarStoreOptions options;
            options.ownerKey = [] { return shotOwner(); };
            // A plain pointer: preferences is declared before the harness, so it is destroyed
            // after it and outlives the page.
            options.preferences = preferences.get();
            SharedCalendarScreenInput input;
            input.store = SharedCalendarStore::create(
                std::make_unique<test::FakeCalendarClient>(backend), std::move(options));
            input.onChanged = [] {};
            input.onOpen = [](CalendarEntry) { return shotNeverEnds(); };
            input.registerReminders = [] {};
            auto* page = new SharedCalendarScreen(std::move(input));
            ui::opensInLanguage(page, QString::fromLatin1(language));
            test::WidgetHarness harness(page, size);
            test::pump(200);
            // A finished name reads calendar-en-1280-view-all.png: language, width, then the name
            // given to shoot.
            const QString stem = folder + QStringLiteral("/calendar-%1-%2")
                                              .arg(QString::fromLatin1(language))
                                              .arg(size.width());
            // Runs the event loop first so that the last click is drawn. A failed save fails the
            // test but does not stop it, so the other pictures are still made.
            const auto shoot = [&](const QString& name) {
                test::pump(120);
                EXPECT_TRUE(
                    harness.grab().save(stem + QLatin1Char('-') + name + QStringLiteral(".png")));
            };
            for (const char* view : {"all", "plans", "learning"}) {
                harness.click(QStringLiteral("calendar-view-") + QString::fromLatin1(view));
                shoot(QStringLiteral("view-") + QString::fromLatin1(view));
            }
            // The loop above ends on learning; going back to all lets the period pictures show
            // both sources.
            harness.click(QStringLiteral("calendar-view-all"));
            // The today period comes last because the buttons clicked below belong to cards dated
            // today.
            for (const char* period : {"week", "coming", "completed", "today"}) {
                harness.click(QStringLiteral("calendar-period-") + QString::fromLatin1(period));
                test::pump(100);
                shoot(QStringLiteral("period-") + QString::fromLatin1(period));
            }
            // A busy card: the home lesson's activity never returns.
            for (QPushButton* b :
                 page->findChildren<QPushButton*>(QStringLiteral("calendar-action-open")))
                if (b->isVisible()) {
                    // Only the first visible button is pressed and the loop ends there, because a
                    // click may change the cards that the list of pointers refers to.
                    b->click();
                    break;
                }
            shoot(QStringLiteral("busy-card"));
            // isEnabled is asked as well here: an activity is still running, and a visible button
            // may be switched off.
            for (QPushButton* b :
                 page->findChildren<QPushButton*>(QStringLiteral("calendar-action-remind")))
                if (b->isVisible() && b->isEnabled()) {
                    b->click();
                    break;
                }
            shoot(QStringLiteral("reminder-sheet"));
            harness.click(QStringLiteral("calendar-reminder-0"));
            test::pump(100);
            for (QPushButton* b :
                 page->findChildren<QPushButton*>(QStringLiteral("calendar-action-discard")))
                if (b->isVisible()) {
                    b->click();
                    break;
                }
            shoot(QStringLiteral("discard-dialog"));
            // Answers no, so that the dialog is closed before the harness is destroyed at the end
            // of the pass.
            harness.click(QStringLiteral("calendar-discard-dialog-no"));
            test::pump(100);
        }
    }
}

} // namespace

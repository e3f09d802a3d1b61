/*
 * Drives the parent schedule screen in a real widget tree, mostly over a scripted repository, and
 * checks what the page shows, loads and sends. A test fills the repository's answers, calls
 * open(), acts by clicks, keys or tick(), and calls settle() before it looks at the result. Gates
 * hold a load or an answer half way, so overlapping requests end in the order the test picks. One
 * test goes through the HTTP client to a fake server instead, and a few call the controller's and
 * the branding's functions without a page.
 */
#include "app/api/api_errors.h"
#include "app/features/centre_schedule/centre_schedule_services.h"
#include "app/features/parent_dashboard/parent_records_json.h"
#include "app/screens/centre_schedule/centre_schedule_screen.h"
#include "app/screens/parent_dashboard/parent_dashboard_navigation.h"
#include "app/ui/navigator.h"
#include "plugins/share.h"
#include "tests/centre_schedule/schedule_fixture.h"
#include "tests/support/widget_harness.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <climits>
#include <gtest/gtest.h>
#include <utility>

namespace tessaly::test {
namespace {

using centre_schedule::CentreScheduleScreenServices;
using centre_schedule::FridgeRosterRequest;
using centre_schedule::ParentCentreScheduleArgs;
using centre_schedule::ParentCentreScheduleController;
using centre_schedule::ParentCentreScheduleScreen;
using centre_schedule::ParentScheduleBranding;
using centre_schedule::ParentScheduleStudent;

// The centre clock reads Tuesday 4 March 2025, 10:00.
const QDateTime kUtcNow(QDate(2025, 3, 4), QTime(8, 0), Qt::UTC);
// First day of the week that holds kUtcNow. Tests write days as offsets from it: addDays(7) starts
// the next week and addDays(13) is the last day a load asks for.
const QDate kMonday(2025, 3, 3);

// Within one learner, day and slot are what tell two of these lessons apart; the rest is fixed. An
// empty requestType makes a lesson that nobody has answered yet.
ParentCentreLesson lesson(const QString& student, QDate day, const QString& slot,
                          const QString& requestType = {}) {
    ParentCentreLesson l;
    l.studentSlug = student;
    l.centreId = QStringLiteral("c1");
    l.day = day;
    l.slot = slot;
    l.endTime = QStringLiteral("16:00");
    l.classSessionName = QStringLiteral("Readers");
    l.teachingSpaceName = QStringLiteral("Blue");
    l.teachingSpaceSlug = QStringLiteral("blue");
    l.classSessionSlug = QStringLiteral("readers");
    l.requestType = requestType;
    return l;
}

// Pass fresh as false to play a copy saved earlier, for which the page offers no answer buttons.
ParentCentreSchedule scheduleOf(QList<ParentCentreLesson> items, bool fresh = true) {
    return ParentCentreSchedule{std::move(items), fresh};
}

ParentScheduleStudent student(const char* id, const char* name) {
    return ParentScheduleStudent{QString::fromLatin1(id), QString::fromLatin1(name), {}, {}, {}};
}

// Lessons by learner, answered as the call finds them; a load waits while `hold` is set when it
// starts, so a test can keep one load running while another overtakes it.
class ScriptedRepo : public Repo {
public:
    using Repo::Repo;
    // A learner without an entry gets a default schedule with no lessons, not a failure; put the
    // id in `failing` for that.
    QHash<QString, ParentCentreSchedule> answers;
    // Read by loadCached() alone. Without an entry it returns nullopt, which differs from a saved
    // copy that is empty.
    QHash<QString, ParentCentreSchedule> saved;
    QSet<QString> failing;
    std::shared_ptr<async::Gate> hold;
    std::shared_ptr<async::Gate> respondHold;
    std::exception_ptr respondError;
    // One entry for each call, written as "kiran|reuse" or "kiran|force", so tests check both how
    // many loads ran and whether they were forced.
    QStringList loads;
    QStringList answersSent;

    QCoro::Task<ParentCentreSchedule> load(QString id, QDate from, QDate to,
                                           bool reuseRecent) override {
        // Logged before anything can wait or throw, so held and failed loads count too.
        loads << id + (reuseRecent ? QStringLiteral("|reuse") : QStringLiteral("|force"));
        // EXPECT and not ASSERT: a failed ASSERT does a plain return, which a coroutine does not
        // allow.
        EXPECT_EQ(from, kMonday);
        EXPECT_EQ(to, kMonday.addDays(13));
        // The outcome, the answer and the gate are all copied before the first wait. A test can
        // then script the next load while this one is held, and this one still ends with what was
        // set when it began.
        const bool fails = failing.contains(id);
        const ParentCentreSchedule answer = answers.value(id);
        const std::shared_ptr<async::Gate> wait = hold;
        if (wait)
            co_await wait->wait();
        if (fails)
            throw TessalyException(QStringLiteral("offline"));
        co_return answer;
    }
    QCoro::Task<std::optional<ParentCentreSchedule>> loadCached(QString id, QDate, QDate) override {
        std::optional<ParentCentreSchedule> out;
        if (saved.contains(id))
            out = saved.value(id);
        co_return out;
    }
    QCoro::Task<void> respond(ParentCentreLesson l, QString type) override {
        // Logged before the wait, so an answer still held by respondHold already counts as sent.
        // The entry reads as the lesson's key, an equals sign and the type.
        answersSent << l.key() + u'=' + type;
        // As in load(), the gate and the error are those set when the call began; changing them
        // later affects just the next answer.
        const std::shared_ptr<async::Gate> wait = respondHold;
        const std::exception_ptr error = respondError;
        if (wait)
            co_await wait->wait();
        if (error)
            std::rethrow_exception(error);
    }
};

// Records the path it is handed and opens no window, so a test can look at the file that would
// have been shared.
class FakeShare : public plugins::SharePlugin {
public:
    QStringList shared;
    void shareFile(const QString& path, const QString&) override { shared << path; }
};

// Holds one open page and everything it talks to. The services write into the members here, so a
// test sees opened links, opened files and rosters as plain lists and counts.
struct ScreenFixture : ::testing::Test {
    QTemporaryDir folder;
    std::shared_ptr<ScriptedRepo> repo = std::make_shared<ScriptedRepo>();
    std::shared_ptr<CentreScheduleScreenServices> services =
        std::make_shared<CentreScheduleScreenServices>();
    QList<QUrl> opened;
    QStringList openedFiles;
    // What openUrl reports back. It is read at the moment of the call, so a test can turn it off
    // after the page is open.
    bool urlOpens = true;
    int rosters = 0;
    std::unique_ptr<WidgetHarness> harness;
    ParentCentreScheduleScreen* screen = nullptr;
    // Off unless a test is about it: most click answers the moment they appear.
    int answerSettleMs = 0;

    void SetUp() override {
        // Scope changes are static state shared by the whole process; without a reset here and in
        // TearDown() one test could reach into the next.
        SessionScopeChanges::resetForTests();
        // A fixed clock decides which week opens and which day is today, so results do not depend
        // on the day the tests run.
        services->clock = [] { return kUtcNow; };
        services->openUrl = [this](const QUrl& url) {
            opened << url;
            return urlOpens;
        };
        // These folders are named but not created, so an export has to make the one it writes to.
        services->downloadsFolder = [this] { return folder.filePath(QStringLiteral("Downloads")); };
        services->documentsFolder = [this] { return folder.filePath(QStringLiteral("Documents")); };
        services->temporaryFolder = [this] { return folder.filePath(QStringLiteral("tmp")); };
        services->openFile = [this](const QString& path) {
            openedFiles << path;
            return true;
        };
    }
    void TearDown() override {
        harness.reset();
        SessionScopeChanges::resetForTests();
    }

    // Fill the repository before calling this, since opening the page starts the first load. A
    // second call in the same test replaces the screen and the harness, so fetch widgets again
    // afterwards.
    ParentCentreScheduleScreen* open(QList<ParentScheduleStudent> students,
                                     std::function<void(ParentCentreScheduleArgs&)> tweak = {},
                                     QString language = QStringLiteral("en")) {
        ParentCentreScheduleArgs args;
        args.students = std::move(students);
        args.centreName = QStringLiteral("Riverside");
        args.repository = repo;
        // Runs after the defaults are in place, so a test can override them, for example by
        // clearing centreName.
        if (tweak)
            tweak(args);
        ParentCentreScheduleScreen::Options o;
        o.languageCode = std::move(language);
        // Copied into the options here: a test that wants another value has to set it before
        // open().
        o.answerSettleMs = answerSettleMs;
        // Stands in for the roster page and finishes at once, so the number of openings is all
        // that is left to check.
        o.openRoster = [this](QPointer<QWidget>, FridgeRosterRequest) -> QCoro::Task<void> {
            ++rosters;
            co_return;
        };
        screen = new ParentCentreScheduleScreen(std::move(args), services, std::move(o));
        harness = std::make_unique<WidgetHarness>(screen);
        settle();
        return screen;
    }
    void settle() { pump(20); }
    ParentCentreScheduleController& c() { return screen->controller(); }

    // Searches inside one learner's section, because each section uses the same object names. The
    // result is null when the widget is absent and also when the section itself is, so a check for
    // null does not prove that the section is there.
    template <class T = QWidget> T* inLearner(const char* id, const QString& name) {
        auto* section = screen->findChild<QWidget*>(QStringLiteral("scheduleLearner-") +
                                                    QString::fromLatin1(id));
        return section ? section->findChild<T*>(name) : nullptr;
    }
    QString text(const char* name) {
        auto* label = screen->findChild<QLabel*>(QString::fromLatin1(name));
        // A visible marker for a missing label, so that it cannot be mistaken for a label with
        // empty text.
        return label ? label->text() : QStringLiteral("<none>");
    }
    bool enabled(const char* name) {
        auto* b = screen->findChild<QPushButton*>(QString::fromLatin1(name));
        // A missing button reads as disabled too, so expecting false does not show that the button
        // exists.
        return b && b->isEnabled();
    }
    int cards(const char* id) {
        auto* section = screen->findChild<QWidget*>(QStringLiteral("scheduleLearner-") +
                                                    QString::fromLatin1(id));
        // -1 means the learner has no section at all; 0 means a section without lesson cards.
        return section
                   ? int(section->findChildren<QWidget*>(QStringLiteral("ParentCentreLessonCard"))
                             .size())
                   : -1;
    }
    QScrollBar* scrollBar() {
        return screen->findChild<QScrollArea*>(QStringLiteral("scheduleScroll"))
            ->verticalScrollBar();
    }
    // The lesson card under a point of the screen, by its lesson, and where it stands.
    std::pair<QString, QRect> cardAt(QPoint global) {
        QWidget* window = screen->window();
        // childAt() gives the innermost widget, often a label or a button in the card, so the loop
        // climbs until it meets the card. Between cards it runs out of parents and the pair comes
        // back empty.
        QWidget* w = window->childAt(window->mapFromGlobal(global));
        while (w && w->objectName() != QLatin1String("ParentCentreLessonCard"))
            w = w->parentWidget();
        if (!w)
            return {};
        // The rectangle is in global coordinates, so two results are equal only if the same lesson
        // is still at the same place and size on the screen.
        return {w->property("lessonKey").toString(),
                QRect(w->mapToGlobal(QPoint(0, 0)), w->size())};
    }
    // A press and release where the pointer rests, delivered to whatever lies there now.
    void clickAt(QPoint global) {
        QWidget* window = screen->window();
        // The target is looked up at the time of the click and not kept from earlier, which is
        // what a real pointer does after the page has changed beneath it.
        QWidget* target = window->childAt(window->mapFromGlobal(global));
        // A failure here leaves this helper but not the test that called it.
        ASSERT_TRUE(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFromGlobal(global));
    }
};

// The title follows the number of learners: exactly one gives that learner's name, while none or
// several give the family title. The name headings inside the page appear just in the case of
// several.
TEST_F(ScreenFixture, TitlesHeadingsAndTheEmptyFamily) {
    open({});
    EXPECT_EQ(text("scheduleTitle"), QStringLiteral("Your family’s lessons"));
    EXPECT_EQ(text("scheduleSubtitle"), QStringLiteral("Riverside"));
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("scheduleNoLearners")), nullptr);
    // With no learners there is nothing to print or export, so both buttons are off.
    EXPECT_FALSE(enabled("scheduleFridgeRoster"));
    EXPECT_FALSE(enabled("scheduleExport"));
    // The clock stands at Tuesday 4 March, so the week shown runs from Monday the 3rd to Sunday
    // the 9th.
    EXPECT_EQ(text("scheduleRange"), QStringLiteral("3 Mar – 9 Mar 2025"));

    repo->answers.insert(
        QStringLiteral("kiran"),
        scheduleOf({lesson(QStringLiteral("kiran"), kMonday.addDays(1), QStringLiteral("15:00"))}));
    open({student("kiran", "Kiran")});
    EXPECT_EQ(text("scheduleTitle"), QStringLiteral("Kiran’s lessons"));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("scheduleLearnerName")), nullptr);
    EXPECT_EQ(cards("kiran"), 1);
    EXPECT_TRUE(enabled("scheduleFridgeRoster"));
    EXPECT_TRUE(enabled("scheduleExport"));

    // Maya has no scripted answer and so gets an empty schedule: her section still appears, with
    // its text for no lessons. The cleared centre name brings up the general subtitle.
    open({student("kiran", "Kiran"), student("maya", "Maya")},
         [](ParentCentreScheduleArgs& a) { a.centreName.clear(); });
    EXPECT_EQ(text("scheduleTitle"), QStringLiteral("Your family’s lessons"));
    EXPECT_EQ(text("scheduleSubtitle"), QStringLiteral("Your centre"));
    EXPECT_EQ(screen->findChildren<QLabel*>(QStringLiteral("scheduleLearnerName")).size(), 2);
    EXPECT_NE(inLearner("maya", QStringLiteral("scheduleNoLessons")), nullptr);
}

TEST_F(ScreenFixture, AForcedLoadDropsTheOneItOvertook) {
    repo->hold = std::make_shared<async::Gate>();
    // A second handle on the gate. The reset of repo->hold below lets later loads run freely, and
    // the test still needs this one to release the first load.
    const std::shared_ptr<async::Gate> first = repo->hold;
    // One lesson for the first load and two for the second, so the number of items tells which of
    // them the page took.
    repo->answers.insert(
        QStringLiteral("kiran"),
        scheduleOf({lesson(QStringLiteral("kiran"), kMonday.addDays(1), QStringLiteral("09:00"))}));
    open({student("kiran", "Kiran")});
    ASSERT_TRUE(c().loading());
    EXPECT_NE(inLearner("kiran", QStringLiteral("scheduleLearnerLoading")), nullptr);
    EXPECT_FALSE(screen->findChild<QToolButton*>(QStringLiteral("scheduleRefresh"))->isEnabled());

    // The held load already has its own copy of the gate and the answer, so these changes reach
    // just the load that tick() starts.
    repo->hold.reset();
    repo->answers.insert(
        QStringLiteral("kiran"),
        scheduleOf({lesson(QStringLiteral("kiran"), kMonday.addDays(2), QStringLiteral("14:00")),
                    lesson(QStringLiteral("kiran"), kMonday.addDays(3), QStringLiteral("14:00"))}));
    screen->tick(); // forced
    settle();
    // The opening load may reuse a recent result, while the timer's load may not. Both started, so
    // the forced one did not wait for the other.
    EXPECT_EQ(repo->loads, (QStringList{"kiran|reuse", "kiran|force"}));
    ASSERT_EQ(c().schedules().value(QStringLiteral("kiran")).items.size(), 2);

    // Now the overtaken load finishes last. If its answer were still accepted, the count would
    // fall from two lessons back to one.
    first->open();
    settle();
    EXPECT_EQ(c().schedules().value(QStringLiteral("kiran")).items.size(), 2);
    EXPECT_FALSE(c().loading());
    EXPECT_EQ(cards("kiran"), 2);
}

TEST_F(ScreenFixture, APullAsksWithoutForcingAndDoesNothingWhileALoadRuns) {
    repo->answers.insert(
        QStringLiteral("kiran"),
        scheduleOf({lesson(QStringLiteral("kiran"), kMonday.addDays(1), QStringLiteral("15:00"))}));
    open({student("kiran", "Kiran")});
    auto* viewport = screen->findChild<QScrollArea*>(QStringLiteral("scheduleScroll"))->viewport();
    // An angle delta of 120 is one notch of a usual mouse wheel, turned away from the user. It
    // goes straight to the viewport, and the page is at its top, so there is nothing left to
    // scroll.
    const auto wheelUp = [&] {
        QWheelEvent wheel(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    };
    // Drops the load made by opening the page, so the counts below start from zero.
    repo->loads.clear();

    QTest::keyClick(screen, Qt::Key_F5);
    settle();
    EXPECT_EQ(repo->loads, (QStringList{"kiran|reuse"}));
    // Two notches past the top are not a pull yet; the third is.
    wheelUp();
    wheelUp();
    settle();
    EXPECT_EQ(repo->loads.size(), 1);
    wheelUp();
    settle();
    EXPECT_EQ(repo->loads, (QStringList{"kiran|reuse", "kiran|reuse"}));

    repo->hold = std::make_shared<async::Gate>();
    const std::shared_ptr<async::Gate> running = repo->hold;
    // Called on the controller because the refresh button and F5 are the things under test; the
    // gate set above keeps this load running.
    c().load(true);
    ASSERT_TRUE(c().loading());
    QTest::keyClick(screen, Qt::Key_F5);
    settle();
    // One load from F5, one from the wheel and the forced one make three. A fourth would mean that
    // the second F5 got through.
    EXPECT_EQ(repo->loads.size(), 3); // the forced load only
    // Lets the held load end before the page is taken down, so no coroutine is left waiting on the
    // gate.
    running->open();
    settle();
}

TEST_F(ScreenFixture, NextWeekShowsWhatWasLoadedAndClearsTheDay) {
    // Offset 1 is 4 March, in the first week; offsets 8 and 10 are 11 and 13 March, in the second.
    // Wednesday the 5th, selected on opening, has no lesson.
    repo->answers.insert(
        QStringLiteral("kiran"),
        scheduleOf(
            {lesson(QStringLiteral("kiran"), kMonday.addDays(1), QStringLiteral("15:00")),
             lesson(QStringLiteral("kiran"), kMonday.addDays(8), QStringLiteral("15:00")),
             lesson(QStringLiteral("kiran"), kMonday.addDays(10), QStringLiteral("16:00"))}));
    open({student("kiran", "Kiran")},
         [](ParentCentreScheduleArgs& a) { a.initialDay = kMonday.addDays(2); });
    ASSERT_EQ(c().selectedDay(), kMonday.addDays(2));
    // An empty day in a week that has lessons gets its own text, apart from the one for a learner
    // with none.
    EXPECT_NE(inLearner("kiran", QStringLiteral("scheduleNoLessonsOnDay")), nullptr);
    EXPECT_EQ(cards("kiran"), 0);
    const int loads = int(repo->loads.size());

    ASSERT_TRUE(harness->click(QStringLiteral("scheduleNextWeek")));
    settle();
    EXPECT_FALSE(c().selectedDay().has_value());
    EXPECT_EQ(cards("kiran"), 2);
    // Both weeks came with the first load, which covers 14 days, so turning the page asks the
    // repository for nothing.
    EXPECT_EQ(repo->loads.size(), loads);
    EXPECT_EQ(text("scheduleRange"), QStringLiteral("10 Mar – 16 Mar 2025"));

    // 13 March is offset 10, which has one of that week's two lessons. Leaving the day brings both
    // back without leaving the week.
    ASSERT_TRUE(harness->click(QStringLiteral("calendar-day-2025-03-13")));
    settle();
    EXPECT_EQ(cards("kiran"), 1);
    ASSERT_TRUE(harness->click(QStringLiteral("showWeek")));
    settle();
    EXPECT_EQ(cards("kiran"), 2);
}

// Three requests overlap here: a timer load that is held, the parent's answer, and the reload that
// follows the answer. The held load began before the answer and so must not overwrite it when it
// ends.
TEST_F(ScreenFixture, AnAnswerDuringALoadShowsAtOnceAndDropsThatLoad) {
    const ParentCentreLesson today =
        lesson(QStringLiteral("kiran"), kMonday.addDays(1), QStringLiteral("15:00"));
    repo->answers.insert(QStringLiteral("kiran"), scheduleOf({today}));
    open({student("kiran", "Kiran")});
    ASSERT_NE(inLearner<QPushButton>("kiran", QStringLiteral("attendingButton")), nullptr);

    repo->hold = std::make_shared<async::Gate>();
    const std::shared_ptr<async::Gate> running = repo->hold;
    // An empty schedule makes the stale load easy to notice: accepting it would remove the card.
    repo->answers.insert(QStringLiteral("kiran"), scheduleOf({})); // the stale answer
    screen->tick();
    settle();
    ASSERT_TRUE(c().loading());
    // The gate comes off before the answer is sent, so the reload that follows can finish while
    // the old load is still waiting.
    repo->hold.reset();
    repo->answers.insert(QStringLiteral("kiran"), scheduleOf({today.withResponse("attending")}));

    // Holds the answer on its way, so the busy state can be seen: the button is disabled, the
    // progress sign is shown and one answer is recorded.
    repo->respondHold = std::make_shared<async::Gate>();
    ASSERT_TRUE(harness->click(QStringLiteral("attendingButton")));
    settle();
    // A second tap while the first is in flight sends nothing.
    c().respond(today, QStringLiteral("attending"));
    EXPECT_FALSE(inLearner<QPushButton>("kiran", QStringLiteral("attendingButton"))->isEnabled());
    EXPECT_NE(inLearner("kiran", QStringLiteral("busyProgress")), nullptr);
    EXPECT_EQ(repo->answersSent.size(), 1);

    // Taken while the answer is still held; the difference afterwards is the reload that the
    // answer caused.
    const int loadsBefore = int(repo->loads.size());
    repo->respondHold->open();
    settle();
    EXPECT_EQ(screen->noticeText(), QStringLiteral("Your centre has been told you’re attending."));
    EXPECT_EQ(repo->loads.size(), loadsBefore + 1);
    // The reload is forced: a recent result could date from before the answer.
    EXPECT_EQ(repo->loads.last(), QStringLiteral("kiran|force"));
    running->open(); // the stale load ends now and changes nothing
    settle();
    const auto items = c().schedules().value(QStringLiteral("kiran")).items;
    ASSERT_EQ(items.size(), 1);
    // This status comes from withResponse(), which the test used to script the reload's answer.
    EXPECT_EQ(items.first().requestStatus, QStringLiteral("requested"));
    auto* label = inLearner<QLabel>("kiran", QStringLiteral("responseLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("You marked attending"));
    // The lesson's key has to leave the pending set once the answer is through, or its buttons
    // would stay blocked.
    EXPECT_TRUE(c().pendingKeys().isEmpty());
}

TEST_F(ScreenFixture, AFailedLearnerKeepsItsSavedCardsUnderTheRetryPanel) {
    const ParentCentreLesson kiranLesson =
        lesson(QStringLiteral("kiran"), kMonday.addDays(2), QStringLiteral("15:00"));
    // The same lesson is first offered as a saved copy and later, after the retry, as a fresh one.
    // What changes on the page then comes from freshness and not from the lesson.
    repo->saved.insert(QStringLiteral("kiran"), scheduleOf({kiranLesson}, false));
    repo->failing.insert(QStringLiteral("kiran"));
    repo->answers.insert(
        QStringLiteral("maya"),
        scheduleOf({lesson(QStringLiteral("maya"), kMonday.addDays(3), QStringLiteral("10:00"))}));
    open({student("kiran", "Kiran"), student("maya", "Maya")});

    EXPECT_NE(inLearner("kiran", QStringLiteral("scheduleFailed")), nullptr);
    EXPECT_TRUE(inLearner<QPushButton>("kiran", QStringLiteral("scheduleRetry"))->isEnabled());
    EXPECT_EQ(cards("kiran"), 1);
    // A saved copy can be out of date, so its card can be read but not answered or sent to a
    // calendar, and a warning says that the answers shown are saved ones. Maya's load succeeded
    // and her section keeps both.
    EXPECT_EQ(inLearner("kiran", QStringLiteral("attendingButton")), nullptr);
    EXPECT_EQ(inLearner("kiran", QStringLiteral("scheduleGoogleCalendar")), nullptr);
    EXPECT_NE(inLearner("kiran", QStringLiteral("scheduleSavedAnswersWarning")), nullptr);
    EXPECT_NE(inLearner("maya", QStringLiteral("attendingButton")), nullptr);
    EXPECT_NE(inLearner("maya", QStringLiteral("scheduleGoogleCalendar")), nullptr);
    // The roster and the export cover the whole family, so one learner without fresh lessons turns
    // them off for all, although Maya's own are there.
    EXPECT_FALSE(enabled("scheduleFridgeRoster"));
    EXPECT_FALSE(enabled("scheduleExport"));

    // Back online: a retry brings the answers and the exports back.
    repo->failing.clear();
    repo->answers.insert(QStringLiteral("kiran"), scheduleOf({kiranLesson}));
    ASSERT_TRUE(harness->click(QStringLiteral("scheduleRetry")));
    settle();
    EXPECT_EQ(inLearner("kiran", QStringLiteral("scheduleFailed")), nullptr);
    EXPECT_NE(inLearner("kiran", QStringLiteral("attendingButton")), nullptr);
    EXPECT_TRUE(enabled("scheduleFridgeRoster"));
    EXPECT_TRUE(enabled("scheduleExport"));
}

// The page is opened with the request to show the roster. Kiran's load succeeds and Maya's fails,
// so the request has to wait and not be lost.
TEST_F(ScreenFixture, TheFridgeRosterOpensOnceAfterEveryLearnerArrived) {
    repo->failing.insert(QStringLiteral("maya"));
    open({student("kiran", "Kiran"), student("maya", "Maya")},
         [](ParentCentreScheduleArgs& a) { a.fridgeRoster = true; });
    EXPECT_EQ(rosters, 0);
    repo->failing.clear();
    // The first load in which both learners succeed. This is where the waiting request is carried
    // out.
    screen->tick();
    settle();
    EXPECT_EQ(rosters, 1);
    // Another complete load. The request has been used up, so the count stays at one; otherwise
    // the roster would open again on each refresh.
    screen->tick();
    settle();
    EXPECT_EQ(rosters, 1);
    EXPECT_FALSE(c().busy());
    // By hand it opens again.
    ASSERT_TRUE(harness->click(QStringLiteral("scheduleFridgeRoster")));
    settle();
    EXPECT_EQ(rosters, 2);
}

TEST_F(ScreenFixture, ReadOnlyOffersNoAnswersAndNoSavedAnswerWarning) {
    repo->saved.insert(
        QStringLiteral("kiran"),
        scheduleOf({lesson(QStringLiteral("kiran"), kMonday.addDays(2), QStringLiteral("15:00"))},
                   false));
    // With the load held, the card below can have come from nowhere but the saved copy.
    repo->hold = std::make_shared<async::Gate>(); // only the saved copy for now
    open({student("kiran", "Kiran")}, [](ParentCentreScheduleArgs& a) { a.readOnly = true; });
    EXPECT_EQ(cards("kiran"), 1);
    // The warning is about answers, and a read-only page takes none, so it stays away even over a
    // saved copy.
    EXPECT_EQ(inLearner("kiran", QStringLiteral("scheduleSavedAnswersWarning")), nullptr);
    EXPECT_EQ(inLearner("kiran", QStringLiteral("attendingButton")), nullptr);
    // Fresh lessons would normally bring the answer buttons. Checking again after the load shows
    // that it is readOnly that keeps them away, and not the saved copy.
    repo->hold->open();
    settle();
    EXPECT_EQ(inLearner("kiran", QStringLiteral("attendingButton")), nullptr);
}

TEST_F(ScreenFixture, AScopeChangeEndsThePageForGood) {
    repo->answers.insert(
        QStringLiteral("kiran"),
        scheduleOf({lesson(QStringLiteral("kiran"), kMonday.addDays(2), QStringLiteral("15:00"))}));
    open({student("kiran", "Kiran")});
    // Reports a session change as a change of account would. The lessons belong to the earlier
    // scope, so the page drops them instead of keeping them on view.
    SessionScopeChanges::sessionChanged(true);
    settle();
    EXPECT_TRUE(c().accountChanged());
    EXPECT_TRUE(c().schedules().isEmpty());
    EXPECT_FALSE(screen->refreshTimer().isActive());
    EXPECT_EQ(text("scheduleAccountChanged"),
              QStringLiteral("Your account changed. Reopen your class schedule."));
    // Below, the three usual causes of a load are tried in turn: the timer, a forced load and the
    // return to the foreground. An unchanged count shows that none of them starts one.
    const int loads = int(repo->loads.size());
    screen->tick();
    c().load(true);
    screen->applicationStateChanged(Qt::ApplicationActive);
    settle();
    EXPECT_EQ(repo->loads.size(), loads);
    EXPECT_FALSE(screen->findChild<QToolButton*>(QStringLiteral("scheduleRefresh"))->isEnabled());
}

TEST_F(ScreenFixture, TheRefreshTimerLoadsOnlyOnTopAndWhileActive) {
    // open() puts the screen straight into the harness. This test needs a navigator around it,
    // because a page can be covered only if it is a route with others above it.
    auto* nav = new app::Navigator([](const app::RouteSettings&) { return new QWidget; });
    harness = std::make_unique<WidgetHarness>(nav);
    nav->push([] { return new QWidget; }, QStringLiteral("home"));
    ParentCentreScheduleArgs args;
    args.students = {student("kiran", "Kiran")};
    args.repository = repo;
    ParentCentreScheduleScreen::Options o;
    // The interval is long beside the short waits in this test, so the loads counted below come
    // from the calls to tick().
    o.refreshMs = 30000;
    nav->push(
        [&]() -> QWidget* {
            screen = new ParentCentreScheduleScreen(args, services, o);
            return screen;
        },
        QStringLiteral("schedule"));
    settle();
    EXPECT_EQ(screen->refreshTimer().interval(), 30000);
    EXPECT_TRUE(screen->refreshTimer().isActive());

    struct Step {
        const char* name;
        bool onTop;
        // No value means that no state has been reported yet, which the page treats as active.
        std::optional<Qt::ApplicationState> state;
        bool loads;
    };
    // The order matters, because a reported state stays in force for the steps after it. Hidden
    // follows inactive without a return between them, and the last step shows that loading starts
    // again.
    const Step steps[] = {
        {"on top, state unknown", true, std::nullopt, true},
        {"covered by another page", false, std::nullopt, false},
        {"inactive", true, Qt::ApplicationInactive, false},
        {"hidden", true, Qt::ApplicationHidden, false},
        {"active again", true, Qt::ApplicationActive, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (!step.onTop)
            nav->push([] { return new QWidget; }, QStringLiteral("cover"));
        if (step.state)
            screen->applicationStateChanged(*step.state);
        // Coming to the front or being uncovered may cause a load of its own. It is let through
        // before the count is taken, so the difference belongs to tick().
        settle();
        const int before = int(repo->loads.size());
        screen->tick();
        settle();
        EXPECT_EQ(repo->loads.size() - before, step.loads ? 1 : 0);
        if (step.loads)
            EXPECT_EQ(repo->loads.last(), QStringLiteral("kiran|force"));
        // Takes the cover off again, since the next step expects the page on top.
        if (!step.onTop) {
            nav->pop();
            settle();
        }
    }
}

// No share plugin is set here, so the export goes to a file. The second lesson, at offset 9, lies
// on 12 March, outside the week shown, and must stay out of the file.
TEST_F(ScreenFixture, ExportSavesNumberedCopiesAndOpensThem) {
    repo->answers.insert(
        QStringLiteral("kiran"),
        scheduleOf({lesson(QStringLiteral("kiran"), kMonday.addDays(2), QStringLiteral("15:00")),
                    lesson(QStringLiteral("kiran"), kMonday.addDays(9), QStringLiteral("15:00"))}));
    open({student("kiran", "Kiran")});
    ASSERT_TRUE(harness->click(QStringLiteral("scheduleExport")));
    settle();
    const QString first = folder.filePath(QStringLiteral("Downloads/tessaly-lessons.ics"));
    ASSERT_EQ(screen->savedPath(), first);
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString ics = QString::fromUtf8(file.readAll());
    // The iCalendar format ends its lines with CR and LF, not with LF alone.
    EXPECT_TRUE(ics.startsWith(QStringLiteral("BEGIN:VCALENDAR\r\n")));
    // Only the week shown: one event.
    EXPECT_EQ(ics.count(QStringLiteral("BEGIN:VEVENT")), 1);
    // Offset 2 at 15:00 is 5 March, 15:00, written as local time with the name of the zone beside
    // it and not turned into UTC.
    EXPECT_TRUE(ics.contains(QStringLiteral("DTSTART;TZID=Africa/Johannesburg:20250305T150000")));
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("scheduleSaved"))->isVisible());
    EXPECT_TRUE(text("scheduleSavedText").startsWith(QStringLiteral("Weekly schedule saved to ")));
    ASSERT_TRUE(harness->click(QStringLiteral("scheduleSavedOpen")));
    EXPECT_EQ(openedFiles, QStringList{first});

    ASSERT_TRUE(harness->click(QStringLiteral("scheduleExport")));
    settle();
    // The first file still holds the plain name, so the second export takes the next free number
    // and the earlier copy is not overwritten.
    EXPECT_EQ(screen->savedPath(),
              folder.filePath(QStringLiteral("Downloads/tessaly-lessons (2).ics")));
    // Export marks the page busy while it works; if the mark stayed, further exports would be
    // blocked.
    EXPECT_FALSE(c().busy());
}

TEST_F(ScreenFixture, ExportSharesWhereAShareWindowExistsAndSaysWhenNothingTookIt) {
    repo->answers.insert(
        QStringLiteral("kiran"),
        scheduleOf({lesson(QStringLiteral("kiran"), kMonday.addDays(2), QStringLiteral("15:00"))}));
    auto share = std::make_shared<FakeShare>();
    services->share = share;
    open({student("kiran", "Kiran")});
    ASSERT_TRUE(harness->click(QStringLiteral("scheduleExport")));
    settle();
    ASSERT_EQ(share->shared.size(), 1);
    EXPECT_TRUE(share->shared.first().endsWith(QStringLiteral("/tessaly-lessons.ics")));
    // The file has to outlive the call, since the app that receives it may read it later.
    EXPECT_TRUE(QFile::exists(share->shared.first()));
    // A shared export is not reported as saved, so no path is offered to open.
    EXPECT_TRUE(screen->savedPath().isEmpty());

    // The desktop's unavailable share window: saved instead; no folder at all: the failure text.
    services->share = std::make_shared<plugins::UnavailableSharePlugin>();
    services->downloadsFolder = [] { return QString(); };
    services->documentsFolder = [] { return QString(); };
    ASSERT_TRUE(harness->click(QStringLiteral("scheduleExport")));
    settle();
    EXPECT_EQ(screen->noticeText(),
              QStringLiteral("Couldn’t export your calendar. Please try again."));
    EXPECT_FALSE(c().busy());
}

TEST_F(ScreenFixture, GoogleCalendarOpensTheWeeklyTemplateOrSaysItCouldNot) {
    repo->answers.insert(
        QStringLiteral("kiran"),
        scheduleOf({lesson(QStringLiteral("kiran"), kMonday.addDays(2), QStringLiteral("15:00"))}));
    open({student("kiran", "Kiran")});
    ASSERT_TRUE(harness->click(QStringLiteral("scheduleGoogleCalendar")));
    settle();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().toString().contains(QStringLiteral("/calendar/render")));
    // BYDAY is the part of a recurrence rule that names the weekday, so its presence shows an
    // event that repeats weekly and not a single one.
    EXPECT_TRUE(opened.first().toString().contains(QStringLiteral("BYDAY")));
    // Success is silent: the browser that opens is the sign of it. A notice appears just when
    // openUrl reports false.
    EXPECT_TRUE(screen->noticeText().isEmpty());

    urlOpens = false;
    ASSERT_TRUE(harness->click(QStringLiteral("scheduleGoogleCalendar")));
    settle();
    EXPECT_EQ(screen->noticeText(),
              QStringLiteral("Couldn’t open your calendar. Try exporting the weekly schedule "
                             "instead."));
    EXPECT_FALSE(c().busy());
}

TEST_F(ScreenFixture, OpensInAfrikaans) {
    repo->answers.insert(
        QStringLiteral("kiran"),
        scheduleOf({lesson(QStringLiteral("kiran"), kMonday.addDays(1), QStringLiteral("15:00"))}));
    open({student("kiran", "Kiran")}, {}, QStringLiteral("af"));
    EXPECT_EQ(text("scheduleAppBarTitle"), QStringLiteral("Sentrumrooster"));
    EXPECT_EQ(text("scheduleTitle"), QStringLiteral("Kiran se lesse"));
    // The expected date comes from QLocale with the same pattern, so the test follows the month
    // and day names of the Qt in use.
    EXPECT_EQ(text("lessonDate"),
              QLocale(QLocale::Afrikaans, QLocale::SouthAfrica)
                  .toString(kMonday.addDays(1), QStringLiteral("dddd, d MMMM")));
    // The lesson is on 4 March, the day of the fixed clock, and so carries the tag for today.
    EXPECT_EQ(text("todayTag"), QStringLiteral("VANDAG"));
    auto* tile = screen->findChild<QPushButton*>(QStringLiteral("calendar-day-2025-03-04"));
    ASSERT_NE(tile, nullptr);
    // The number of lessons is part of the tile's spoken name, so a screen reader gives it as
    // well; here it ends in the form for one lesson.
    EXPECT_TRUE(tile->accessibleName().endsWith(QStringLiteral(", 1 lesse")));
    EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("scheduleThisWeek"))->text(),
              QStringLiteral("Hierdie week"));
}

// Over the gateway's real client: what a 409 answer says reaches the parent as it was written.
TEST(CentreScheduleScreenOverHttp, AConflictShowsTheServersTextPlain) {
    // Used as a plain object for its fake server, token and options. The options point back into
    // it, so it is declared first and destroyed after the page and the repository.
    RepoFixture f;
    f.clock = kUtcNow;
    f.server.on(QStringLiteral("GET"), kPath,
                FakeResponse::json(200, answer(Json::array({lessonJson("2025-03-05", "15:00")}))));
    f.server.on(QStringLiteral("POST"), QStringLiteral("/v1/app/schedule-requests"),
                FakeResponse::json(409, Json{{"error", "<b>This lesson is full.</b>"}}));
    auto services = std::make_shared<CentreScheduleScreenServices>();
    services->clock = [] { return kUtcNow; };
    ParentCentreScheduleArgs args;
    args.students = {student("kiran", "Kiran")};
    args.repository = std::make_shared<Repo>(f.options());
    ParentCentreScheduleScreen::Options options;
    options.answerSettleMs = 0; // answered the moment the first load shows it
    auto* screen = new ParentCentreScheduleScreen(args, services, std::move(options));
    WidgetHarness harness(screen);
    // Replies from the server take a varying time, so this test waits for a condition and not for
    // a fixed while.
    ASSERT_TRUE(waitUntil([&] { return screen->controller().loadedIds().size() == 1; }));
    ASSERT_TRUE(harness.click(QStringLiteral("attendingButton")));
    ASSERT_TRUE(waitUntil([&] { return !screen->noticeText().isEmpty(); }));
    EXPECT_EQ(screen->noticeText(), QStringLiteral("<b>This lesson is full.</b>"));
    // In its default mode QLabel detects markup and would show this text in bold with the tags
    // gone. Plain text keeps the server's words as written and lets them add no formatting or
    // links to the page.
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("snack-bar-text"))->textFormat(),
              Qt::PlainText);
    // A refused answer also has to release the lesson, so that the parent can try again.
    EXPECT_TRUE(screen->controller().pendingKeys().isEmpty());
    const Json sent =
        f.server.requestsTo(QStringLiteral("/v1/app/schedule-requests")).first().json();
    EXPECT_EQ(sent["requestType"], "attending");
    EXPECT_EQ(sent["day"], "2025-03-05");
}

// A server's text reaches the parent just when the status is 409 and "error" holds a string.
// Another status, another key or a number in its place gives the general text.
TEST(CentreScheduleResponses, FailureTexts) {
    // Needed to build the HttpError below; its content plays no part in the result.
    http::HttpRequest request;
    struct Case {
        const char* name;
        std::exception_ptr error;
        QString text;
    };
    const QString generic = ParentCentreScheduleController::kResponseFailed;
    // The conflict can arrive as an ApiException or as a bare HttpError with the response inside,
    // and both have to give the same kind of text.
    const Case cases[] = {
        {"409 with an error",
         std::make_exception_ptr(api::ApiException(409, "x", Json{{"error", "Locked."}})),
         QStringLiteral("Locked.")},
        {"409 without one",
         std::make_exception_ptr(api::ApiException(409, "x", Json{{"message", "m"}})), generic},
        {"409 with a number",
         std::make_exception_ptr(api::ApiException(409, "x", Json{{"error", 4}})), generic},
        {"500 with an error",
         std::make_exception_ptr(api::ApiException(500, "x", Json{{"error", "E"}})), generic},
        {"409 as a bare HTTP error",
         std::make_exception_ptr(
             http::HttpError(http::FailureKind::BadResponse, "x", request,
                             http::HttpResponse{409, {}, {}, Json{{"error", "Full."}}, request})),
         QStringLiteral("Full.")},
        {"offline", std::make_exception_ptr(TessalyException(QStringLiteral("offline"))), generic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParentCentreScheduleController::responseFailureText(c.error), c.text);
    }
}

TEST(CentreScheduleMerge, KeepsShownAnswersOnlyUnderASavedCopy) {
    // Both lessons keep their day and slot in all the schedules below, so they match by key and
    // differ only in their answers.
    const ParentCentreLesson a = lesson(QStringLiteral("kiran"), kMonday, QStringLiteral("15:00"));
    const ParentCentreLesson b =
        lesson(QStringLiteral("kiran"), kMonday.addDays(1), QStringLiteral("15:00"));
    // On the page a is answered and b is not; in the saved copy it is the other way round. Each
    // lesson then shows on its own which side won.
    const ParentCentreSchedule shown = scheduleOf({a.withResponse("do_at_home"), b}, true);
    const ParentCentreSchedule saved = scheduleOf({a, b.withResponse("attending")}, false);
    const ParentCentreSchedule merged =
        ParentCentreScheduleController::mergeSchedule(&shown, saved);
    EXPECT_FALSE(merged.fresh);
    // The page is newer than the saved copy, so its answers win for both lessons. That includes b,
    // where having no answer replaces the saved "attending".
    EXPECT_EQ(merged.items[0].requestType, QStringLiteral("do_at_home"));
    EXPECT_EQ(merged.items[1].requestType, QString()); // the shown one had none
    // A fresh schedule is the server's word: it replaces what was shown as a whole, and the answer
    // to a is dropped with it.
    const ParentCentreSchedule fresh = scheduleOf({a, b}, true);
    EXPECT_EQ(ParentCentreScheduleController::mergeSchedule(&shown, fresh), fresh);

    ParentCentreLesson cancelled = b;
    cancelled.status = QStringLiteral("Removed");
    // Kiran's a counts one, the removed lesson counts nothing and Maya's a counts one, which gives
    // two on 3 March. The 4th had just the removed lesson and gets no entry at all, not a zero.
    const QMap<QString, int> counts = ParentCentreScheduleController::dayCounts(
        {{QStringLiteral("kiran"), scheduleOf({a, cancelled})},
         {QStringLiteral("maya"), scheduleOf({a})}});
    EXPECT_EQ(counts, (QMap<QString, int>{{QStringLiteral("2025-03-03"), 2}}));
}

// Each field takes the first usable text in a fixed order of sources. Blank text and values that
// are not strings are passed over, and spaces around the chosen text are cut.
TEST(CentreScheduleBranding, TakesTheFirstTextOfEachSource) {
    struct Case {
        const char* name;
        std::optional<Json> franchise;
        std::optional<Json> parent;
        std::optional<QString> tenant, configName, logo;
        ParentScheduleBranding expected;
    };
    // In the second case the phone passes over "  " and the number 123 and takes " 021 555 ",
    // trimmed to "021 555"; the guardian's 999 is not reached. In the third the centre row is
    // empty, so the guardian's details are used, and the empty tenant name gives way to the
    // configured one.
    const Case cases[] = {
        {"nothing at all",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {}},
        {"the centre row first, blanks and numbers passed over",
         Json{{"contact_number", "  "},
              {"phone", 123},
              {"telephone", " 021 555 "},
              {"email", "desk@riverside.example"},
              {"address", "1 Main Rd"},
              {"website_url", "https://riverside.example"}},
         Json{{"centre_phone", "999"}, {"centre_email", "x@y"}},
         QStringLiteral(" Riverside "),
         QStringLiteral("Tessaly"),
         QStringLiteral(" https://l/x.png "),
         {QStringLiteral("Riverside"), QStringLiteral("https://l/x.png"), QStringLiteral("021 555"),
          QStringLiteral("desk@riverside.example"), QStringLiteral("1 Main Rd"),
          QStringLiteral("https://riverside.example")}},
        {"the guardian row and the configuration as fall-backs",
         Json::object(),
         Json{{"centre_phone", "999"}, {"centre_email", "x@y"}, {"centre_address", "Home"}},
         QStringLiteral(""),
         QStringLiteral("Riverside Reading"),
         std::nullopt,
         {QStringLiteral("Riverside Reading"), QString(), QStringLiteral("999"),
          QStringLiteral("x@y"), QStringLiteral("Home"), QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows go through the same parsers as a server's answer, so how they treat a number or
        // a missing key is part of the test. A row that is absent stays nullopt, which differs
        // from an empty object.
        std::optional<parent::DashboardCentre> franchise;
        if (c.franchise)
            franchise = parent::centreFromJson(*c.franchise);
        std::optional<parent::DashboardParent> guardian;
        if (c.parent)
            guardian = parent::parentFromJson(*c.parent);
        EXPECT_EQ(parent::scheduleBranding(franchise, guardian, c.tenant, c.configName, c.logo),
                  c.expected);
    }
}

// A refresh leaves the page where the reader scrolled it, with the same card under the pointer,
// while the load runs and after it lands; so does a refresh while a button holds the focus.
TEST_F(ScreenFixture, ARefreshKeepsTheScrollAndTheCardUnderThePointer) {
    // Five days with three lessons each make 15 cards, enough to give the page a long scroll
    // range.
    QList<ParentCentreLesson> lessons;
    for (int day = 0; day < 5; ++day)
        for (const char* slot : {"09:00", "11:00", "15:00"})
            lessons << lesson(QStringLiteral("kiran"), kMonday.addDays(day),
                              QString::fromLatin1(slot));
    repo->answers.insert(QStringLiteral("kiran"), scheduleOf(lessons));
    open({student("kiran", "Kiran")});
    QScrollBar* bar = scrollBar();
    // Without this room the two page steps would hit the end, where a change in height could move
    // the bar for another reason.
    ASSERT_GT(bar->maximum(), 600);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    settle();
    const int at = bar->value();
    ASSERT_GT(at, 0);
    // The pointer rests on the middle of the card nearest the middle of the view.
    auto* viewport = screen->findChild<QScrollArea*>(QStringLiteral("scheduleScroll"))->viewport();
    const QPoint middle = viewport->mapToGlobal(viewport->rect().center());
    QPoint pointer;
    // Starts above any real distance, so the first card is accepted and later ones have to be
    // nearer. Aiming at a card's centre keeps the pointer off the gaps, where cardAt() finds
    // nothing.
    int nearest = INT_MAX;
    for (QWidget* card : screen->findChildren<QWidget*>(QStringLiteral("ParentCentreLessonCard"))) {
        const QPoint centre = card->mapToGlobal(card->rect().center());
        if ((centre - middle).manhattanLength() < nearest) {
            nearest = (centre - middle).manhattanLength();
            pointer = centre;
        }
    }
    const std::pair<QString, QRect> before = cardAt(pointer);
    ASSERT_FALSE(before.first.isEmpty());

    // The second pass matters because of the focus: when a focused widget is hidden or disabled,
    // Qt passes the focus on, and a QScrollArea scrolls to show the widget that gets it. A rebuild
    // of the cards could move the page that way.
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "a button holds the focus" : "no focus on the page");
        if (focused) {
            auto* google =
                screen->findChild<QPushButton*>(QStringLiteral("scheduleGoogleCalendar"));
            ASSERT_TRUE(google);
            google->setFocus();
        }
        repo->hold = std::make_shared<async::Gate>();
        const std::shared_ptr<async::Gate> running = repo->hold;
        screen->tick();
        settle();
        ASSERT_TRUE(c().loading());
        // First check, with the load still held: the loading state itself must not change the
        // height above the pointer.
        EXPECT_EQ(bar->value(), at);
        EXPECT_EQ(cardAt(pointer), before);
        repo->hold.reset();
        running->open();
        settle();
        ASSERT_FALSE(c().loading());
        // Second check, after the new lessons are in place. They equal the old ones, so the
        // position and the card have to match exactly.
        EXPECT_EQ(bar->value(), at);
        EXPECT_EQ(cardAt(pointer), before);
    }
}

// A click that lands just after a reload hits only an answer that stood under the pointer
// before it: one the reload moved there is left alone until it has stood still a moment, and
// one that did not move answers at once.
TEST_F(ScreenFixture, AClickJustAfterAReloadHitsOnlyAnAnswerThatStoodThere) {
    // Set before open(), which copies it into the screen's options. The fixture's usual zero would
    // turn off the wait that this test is about.
    answerSettleMs = 800;
    const ParentCentreLesson later =
        lesson(QStringLiteral("kiran"), kMonday.addDays(2), QStringLiteral("15:00"));
    const ParentCentreLesson earlier =
        lesson(QStringLiteral("kiran"), kMonday.addDays(2), QStringLiteral("09:00"));
    repo->answers.insert(QStringLiteral("kiran"), scheduleOf({later}));
    open({student("kiran", "Kiran")});
    // The buttons of the first load have just appeared and have to settle as well; 900 ms takes
    // them past their 800.
    pump(answerSettleMs + 100);
    auto* aimed = inLearner<QPushButton>("kiran", QStringLiteral("attendingButton"));
    ASSERT_TRUE(aimed);
    const QPoint pointer = aimed->mapToGlobal(aimed->rect().center());

    // The reload brings an earlier lesson, whose card takes the place of the one aimed at.
    repo->answers.insert(QStringLiteral("kiran"), scheduleOf({earlier, later}));
    screen->tick();
    settle();
    // Makes sure that the setup works: the point aimed at now lies on the 09:00 lesson. Otherwise
    // the click below would prove nothing.
    ASSERT_EQ(cardAt(pointer).first, earlier.key());
    // About 20 ms after the reload, well inside the 800, so the click on the card that moved in
    // must send nothing.
    clickAt(pointer);
    settle();
    EXPECT_TRUE(repo->answersSent.isEmpty());
    // The same click at the same point after 900 ms. The card has stood still long enough and its
    // answer goes out, so the earlier click was held back by time alone.
    pump(answerSettleMs + 100);
    clickAt(pointer);
    settle();
    EXPECT_EQ(repo->answersSent, QStringList{earlier.key() + QStringLiteral("=attending")});

    // A reload that moves nothing: the answer under the pointer is the one aimed at.
    pump(answerSettleMs + 100);
    // The earlier lesson pushed this card down, so its button is looked up again. Both cards have
    // a button of that name, and the lesson key on its parent tells them apart.
    aimed = nullptr;
    for (auto* b : screen->findChildren<QPushButton*>(QStringLiteral("attendingButton")))
        if (b->parentWidget()->property("lessonKey").toString() == later.key())
            aimed = b;
    ASSERT_TRUE(aimed);
    const QPoint resting = aimed->mapToGlobal(aimed->rect().center());
    // The lessons are the same as before, so the button stays in place. It has already settled and
    // must not begin a new wait just because the page was reloaded.
    screen->tick();
    settle();
    ASSERT_EQ(cardAt(resting).first, later.key());
    clickAt(resting);
    settle();
    // The first answer, to the earlier lesson, is still in the list; the second has to be for the
    // later one.
    EXPECT_EQ(repo->answersSent.size(), 2);
    EXPECT_EQ(repo->answersSent.value(1), later.key() + QStringLiteral("=attending"));
}

// The page scrolls as far as its last section and no further, at a first width and after the
// window narrows and widens again.
TEST_F(ScreenFixture, ThePageScrollsNoFurtherThanItsLastSection) {
    // Many lessons for one learner and none for the other give a page that is much taller than the
    // window and ends in a short section.
    QList<ParentCentreLesson> lessons;
    for (int day = 0; day < 5; ++day)
        for (const char* slot : {"09:00", "11:00", "15:00"})
            lessons << lesson(QStringLiteral("kiran"), kMonday.addDays(day),
                              QString::fromLatin1(slot));
    repo->answers.insert(QStringLiteral("kiran"), scheduleOf(lessons));
    open({student("kiran", "Kiran"), student("maya", "Maya")});
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("scheduleScroll"));
    ASSERT_TRUE(scroll && scroll->widget());
    // The page's column centres one content widget, whose last section ends the page.
    const auto slack = [scroll] {
        QWidget* column = scroll->widget();
        auto* content = column->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        int bottom = 0;
        for (QWidget* child : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                bottom = std::max(bottom, child->geometry().bottom() + 1);
        const int needed = content->y() + bottom + content->layout()->contentsMargins().bottom();
        // A short page still fills the viewport, so the viewport's height is the least that the
        // column may have and is not counted as excess.
        return column->height() - std::max(needed, scroll->viewport()->height());
    };
    // Narrow text wraps and makes the page taller. Going back to the first width shows whether the
    // column gives up that height again or keeps it.
    for (const QSize size : {QSize(1280, 720), QSize(700, 720), QSize(1280, 720)}) {
        harness->resize(size);
        pump(20);
        // Two pixels are allowed for rounding in the layout. The width in the message tells which
        // size failed, though not whether it was the first or the last 1280.
        EXPECT_LE(slack(), 2) << size.width();
    }
}

} // namespace
} // namespace tessaly::test

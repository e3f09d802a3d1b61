/*
 * Builds the parent's family home in a real window, feeds it different inputs and checks what a
 * reader would see and what a tap would call. The fixture replaces the process-wide sound cues and
 * preferences with counters and a store that can fail. Its show() builds a page and points home at
 * it, and the lookup helpers read from that pointer. Most tests then change something through a
 * click, choose(), a menu action or setInput(), and call settle() before looking, because rebuilt
 * widgets and asynchronous preference work finish later. The last tests put the child overview and
 * the world page through the same kind of checks.
 */
#include "app/core/preferences.h"
#include "app/features/family_home/parent_feedback.h"
#include "app/screens/family_home/family_card_action_grid.h"
#include "app/screens/family_home/home_feed_tile.h"
#include "app/screens/family_home/parent_child_overview.h"
#include "app/screens/family_home/parent_family_home.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/family_look.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_presentation/learning_worlds.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/snack_bar.h"
#include "app/ui/theme.h"
#include "app/ui/zovu_look.h"
#include "tests/components/components_fixture.h"
#include "tests/support/coro.h"
#include "tests/support/widget_harness.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <utility>
#include <vector>

using namespace tessaly;
using namespace tessaly::family;

namespace {

// A preferences store that can refuse reads and writes.
class FlakyPreferences : public Preferences {
public:
    // Each throw uses up one of failReads, so a value of 1 fails the next read and lets the one
    // after it answer from the map. A key that was never stored gives nullopt, which differs from
    // a stored false.
    std::optional<QVariant> value(const QString& key) const override {
        if (failReads > 0) {
            --failReads;
            throw std::runtime_error("the preferences could not be read");
        }
        return values.contains(key) ? std::optional<QVariant>(values.value(key)) : std::nullopt;
    }
    QStringList keys() const override { return values.keys(); }
    // A refused write is reported as false rather than thrown, and it leaves the map as it was.
    // The parameters are taken by value so that they live in the coroutine's own frame.
    QCoro::Task<bool> setValue(QString key, QVariant value) override {
        if (failWrites)
            co_return false;
        values.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString key) override {
        values.remove(key);
        co_return true;
    }
    // Mutable because value() is const and still has to count its failures down.
    mutable int failReads = 0;
    bool failWrites = false;
    // Tests read and seed this map directly, which goes round failReads and failWrites.
    QHash<QString, QVariant> values;
};

// The id also ends up in the title, so "a" gives "Notice a". Start time, time label and callback
// are left for the test to set where it needs them.
FamilyAttention homeNotice(const QString& id, bool unread, FamilyAttentionCategory category) {
    FamilyAttention a;
    a.id = id;
    a.title = QStringLiteral("Notice ") + id;
    a.detail = QStringLiteral("Kiran");
    a.unread = unread;
    a.category = category;
    return a;
}

// The subtitle is the same for each child, so differences between cards come from the id, the
// grade or what a test changes afterwards.
FamilyChildSummary homeChild(const QString& id, std::optional<int> grade = std::nullopt) {
    FamilyChildSummary c;
    c.id = id;
    c.name = QStringLiteral("Child ") + id;
    c.subtitle = QStringLiteral("Vessa Dravek Reading Centre");
    c.schoolGrade = grade;
    return c;
}

LearningWorld homeWorld() {
    LearningWorld w;
    w.key = QStringLiteral("vessa:c1");
    w.name = QStringLiteral("Vessa Dravek Reading Centre");
    w.status = QStringLiteral("Connected learning");
    w.colour = QColor(0x9B, 0xDC, 0xFF);
    return w;
}

class ParentFamilyHomeTest : public ::testing::Test {
protected:
    // Scope changes and feedback are static state shared by the tests in this process, so both are
    // reset before a test starts as well as after it ends.
    void SetUp() override {
        SessionScopeChanges::resetForTests();
        ParentFeedback::resetForTests();
        // Real cues are replaced by counters: the first callback is counted in played, the second
        // in stopped. Both capture the fixture, so they must not be called once it is gone.
        ParentFeedback::setCuesForTests(
            [this]() -> QCoro::Task<void> {
                ++played;
                co_return;
            },
            [this]() -> QCoro::Task<void> {
                ++stopped;
                co_return;
            });
        // The fixture keeps its own share of the store, so a test can switch failures on and off
        // while the home is already using it.
        prefs = std::make_shared<FlakyPreferences>();
        Preferences::setInstance(prefs);
        components = std::make_unique<test::Components>();
    }
    // Runs while the fixture still exists, which matters because the cues installed in SetUp point
    // back into it.
    void TearDown() override {
        ParentFeedback::resetForTests();
        SessionScopeChanges::resetForTests();
    }

    // The home inside a page that has a snack bar host, at 1280×720.
    std::unique_ptr<test::WidgetHarness> show(ParentFamilyHomeInput input,
                                              QSize size = QSize(1280, 720)) {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        // home is overwritten on each call, so the helpers below look at the page shown last. A
        // test that shows several pages in a loop must finish with one before it shows the next.
        home = new ParentFamilyHome(std::move(input), components->services(), page);
        column->addWidget(home);
        // The host is a sibling of the home inside the page, and SnackBarHost::of(home) must find
        // it from there. Without it the failed sound preference would have nowhere to show its
        // notice.
        new ui::SnackBarHost(page);
        auto harness = std::make_unique<test::WidgetHarness>(page, size);
        settle();
        return harness;
    }
    static void settle() {
        test::pump(20);
        // Qt holds back DeferredDelete events from ordinary event processing outside a running
        // loop, so they are sent by hand. Without this, widgets given to deleteLater() would still
        // be found by findChildren and would spoil the counts and the checks that an old card is
        // gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Counts each matching widget at any depth, nested ones too, so a prefix shared by a card and
    // a part of it yields both names. isVisibleTo(home) ignores whether the window itself is
    // shown.
    QStringList named(const QString& prefix) const {
        QStringList out;
        for (QWidget* w : home->findChildren<QWidget*>())
            if (w->objectName().startsWith(prefix) && w->isVisibleTo(home))
                out << w->objectName();
        return out;
    }
    // A missing label and a hidden one both give an empty string, so a test that expects an empty
    // text accepts either.
    QString label(const QString& name) const {
        auto* l = home->findChild<QLabel*>(name);
        return l && l->isVisibleTo(home) ? l->text() : QString();
    }
    // The texts come in the order of the widget tree, not by position on the screen. The section
    // checks compare whole lists, so that order matters to them.
    QStringList labels(const QString& name) const {
        QStringList out;
        for (QLabel* l : home->findChildren<QLabel*>(name))
            if (l->isVisibleTo(home))
                out << l->text();
        return out;
    }
    // Looks at the menu's own actions and not inside submenus. It returns null for an unknown
    // name, and several callers use the result directly, so a renamed action stops those tests at
    // once.
    QAction* menuAction(QMenu* menu, const QString& name) {
        for (QAction* a : menu->actions())
            if (a->objectName() == name)
                return a;
        return nullptr;
    }

    std::shared_ptr<FlakyPreferences> prefs;
    std::unique_ptr<test::Components> components;
    // Not owned here: it is a child of the page built around it, and it dangles once that page is
    // destroyed.
    ParentFamilyHome* home = nullptr;
    int played = 0;
    int stopped = 0;
};

TEST_F(ParentFamilyHomeTest, HeaderBadgeAndGreeting) {
    struct Case {
        qint64 unread;
        QString badge;
        QString name;
        QString title;
    };
    // The rows sit on the edges: 99 is the last count written out and 100 turns into "99+". A name
    // of blanks counts as no name and gives the plain welcome. U+2068 and U+2069 isolate the name,
    // so its writing direction can't disturb the greeting around it.
    const Case cases[] = {
        {0, {}, QStringLiteral("Thandi"), QStringLiteral("Hello, \u2068Thandi\u2069")},
        {5, QStringLiteral("5"), QStringLiteral("   "), QStringLiteral("Welcome home")},
        {99, QStringLiteral("99"), QString(), QStringLiteral("Welcome home")},
        {100, QStringLiteral("99+"), QStringLiteral("Thandi"),
         QStringLiteral("Hello, \u2068Thandi\u2069")},
    };
    for (const Case& k : cases) {
        ParentFamilyHomeInput in;
        in.unreadCount = k.unread;
        in.guardianName = k.name;
        auto h = show(in);
        auto* badge = home->findChild<QLabel*>(QStringLiteral("home-inbox-badge"));
        // The badge has to exist at zero too: it is hidden rather than left out, which lets a
        // later refresh show it again.
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->isVisibleTo(home), k.unread > 0) << k.unread;
        if (k.unread > 0)
            EXPECT_EQ(badge->text(), k.badge);
        EXPECT_EQ(label(QStringLiteral("parent-family-title")), k.title);
        EXPECT_EQ(label(QStringLiteral("parent-family-subtitle")),
                  QStringLiteral("A little progress, every day."));
    }
}

TEST_F(ParentFamilyHomeTest, PlayersPreviewEmptyStatesAndGrades) {
    struct Case {
        const char* name;
        int children;
        bool loading;
        bool failed;
        int cards;
        bool allPlayers;
        QString empty;
    };
    // The preview holds at most four cards. Five children give four cards and the button to all
    // players; exactly four give four cards and no button. With no children the empty state's
    // title tells loading, failed and truly empty apart.
    const Case cases[] = {
        {"five children", 5, false, false, 4, true, {}},
        {"four children", 4, false, false, 4, false, {}},
        {"none, loading", 0, true, false, 0, false, QStringLiteral("Getting your players ready")},
        {"none, failed", 0, false, true, 0, false, QStringLiteral("Your players couldn’t refresh")},
        {"none", 0, false, false, 0, false, QStringLiteral("Your team starts here")},
    };
    for (const Case& k : cases) {
        ParentFamilyHomeInput in;
        for (int i = 0; i < k.children; ++i)
            in.children << homeChild(QString::number(i));
        in.playersLoading = k.loading;
        in.playersFailed = k.failed;
        auto h = show(in);
        // The prefix "family-child-" also matches the portraits inside the cards, whose names
        // start with "family-child-portrait". They are subtracted so that what remains is the
        // number of cards.
        EXPECT_EQ(named(QStringLiteral("family-child-")).size() -
                      named(QStringLiteral("family-child-portrait")).size(),
                  k.cards)
            << k.name;
        EXPECT_EQ(bool(home->findChild<QWidget*>(QStringLiteral("parent-family-all-players"))),
                  k.allPlayers)
            << k.name;
        // The way to add a player must be there in each state, also while the list is loading or
        // has failed.
        EXPECT_TRUE(home->findChild<QWidget*>(QStringLiteral("parent-family-add-player")))
            << k.name;
        if (!k.empty.isEmpty()) {
            auto* empty = home->findChild<QWidget*>(QStringLiteral("parent-family-players-empty"));
            ASSERT_TRUE(empty) << k.name;
            auto* title = empty->findChild<QLabel*>(QStringLiteral("zovu-empty-title"));
            EXPECT_EQ(title ? title->text() : QString(), k.empty) << k.name;
        }
        if (k.allPlayers) {
            ASSERT_TRUE(h->click(QStringLiteral("parent-family-all-players")));
            settle();
            // The button lands on the Players tab, where the limit of four no longer holds and all
            // five cards are shown.
            EXPECT_EQ(home->tab(), QStringLiteral("Players"));
            EXPECT_EQ(played, 0) << "All players changes the tab without the sound";
            EXPECT_EQ(named(QStringLiteral("family-child-")).size() -
                          named(QStringLiteral("family-child-portrait")).size(),
                      5);
        }
    }

    ParentFamilyHomeInput in;
    // Grade 0 is written as "Grade R" and 7 as "Grade 7", while 13 is outside the range shown and
    // adds no grade line at all.
    in.children = {homeChild(QStringLiteral("r"), 0), homeChild(QStringLiteral("x"), 13),
                   homeChild(QStringLiteral("g"), 7)};
    // The lesson text joins the centre's name on the first line and the grade goes on a second, so
    // this child checks that the two additions combine.
    in.children[0].lessonReady = true;
    auto h = show(in);
    // A missing card gives a marker text, so the comparison fails with a readable message instead
    // of a null pointer ending the run.
    const auto subtitle = [&](const char* id) {
        auto* card = home->findChild<FamilyActionCard*>(QStringLiteral("family-child-") +
                                                        QString::fromLatin1(id));
        return card ? card->subtitle() : QStringLiteral("<no card>");
    };
    EXPECT_EQ(
        subtitle("r"),
        QStringLiteral("Vessa Dravek Reading Centre · A lesson is ready\nSchool grade: Grade R"));
    EXPECT_EQ(subtitle("x"), QStringLiteral("Vessa Dravek Reading Centre"));
    EXPECT_EQ(subtitle("g"), QStringLiteral("Vessa Dravek Reading Centre\nSchool grade: Grade 7"));
}

// A notice whose title is a word of 3,000 letters and whose detail is a name holding a
// direction override: its tile keeps to the window, and the time after the name reads on.
TEST_F(ParentFamilyHomeTest, ANoticeWithANameFromOutsideKeepsToTheFeed) {
    // The id "n" becomes part of the tile's object name, "for-you-n", which is how the tile is
    // found below.
    FamilyAttention notice = homeNotice(QStringLiteral("n"), true, FamilyAttentionCategory::report);
    notice.title = QString(3000, u'm');
    notice.detail = QStringLiteral("Ana\u202Elooc");
    notice.timeLabel = QStringLiteral("Wed, 30 Dec · 05:00");
    // Both a wide and a narrower window are tried, since the limit that counts is the window's own
    // width and not a fixed one.
    for (const int width : {1280, 900}) {
        SCOPED_TRACE(width);
        ParentFamilyHomeInput in;
        in.attention = {notice};
        in.updatesLoaded = true;
        auto h = show(in, QSize(width, 720));
        auto* tile = home->findChild<HomeFeedTile*>(QStringLiteral("for-you-n"));
        ASSERT_TRUE(tile && tile->isVisibleTo(home));
        // A word without a break can't wrap, so its full length could become the page's minimum
        // width and push the layout past the window. The hint is checked as well as the tile's
        // final place.
        EXPECT_LE(home->minimumSizeHint().width(), width);
        EXPECT_LE(test::windowRect(tile).right(), width);
        // U+202E reverses the text after it until something ends it. The isolate around the name
        // closes with U+2069, so the time label after it stays in reading order. Only the end of
        // the name is compared because the title alone has 3,000 letters.
        EXPECT_TRUE(tile->accessibleName().endsWith(
            QStringLiteral("\u2068Ana\u202Elooc\u2069 · Wed, 30 Dec · 05:00")))
            << tile->accessibleName().right(60).toStdString();
    }
}

TEST_F(ParentFamilyHomeTest, FeedSectionsAndStatuses) {
    // A day ahead of the current clock, so the lesson is still to come whenever the test runs and
    // falls inside the seven days the schedule text speaks of.
    const QDateTime soon = QDateTime::currentDateTime().addSecs(24 * 3600);
    // The lesson is marked as read, so it can't reach the feed as an unread notice. Where it does
    // appear, it does so as a coming class.
    FamilyAttention lesson =
        homeNotice(QStringLiteral("s1"), false, FamilyAttentionCategory::schedule);
    lesson.startsAt = soon;
    lesson.timeLabel = QStringLiteral("Wed, 5 Mar · 15:00 · South Africa");
    struct Case {
        const char* name;
        QList<FamilyAttention> attention;
        bool world;
        bool updatesLoaded;
        bool updatesFailed;
        bool scheduleLoaded;
        bool scheduleFailed;
        QStringList sections; // after "Your players" and "For you"
        QString status;
        QString scheduleStatus;
        int tiles;
    };
    QList<FamilyAttention> fourLessons;
    for (int i = 0; i < 4; ++i)
        fourLessons << homeNotice(QStringLiteral("l") + QString::number(i), true,
                                  FamilyAttentionCategory::lesson);
    // The five flags in each row are world, updatesLoaded, updatesFailed, scheduleLoaded and
    // scheduleFailed. The same read lesson gives no tile without a world and one tile under "Soon"
    // with it. Four unread lesson notices give three tiles under "Now", and a failed inbox still
    // shows the notice it holds.
    const Case cases[] = {
        {"only read notices, no world",
         {homeNotice("a", false, FamilyAttentionCategory::message), lesson},
         false,
         true,
         false,
         true,
         false,
         {},
         QStringLiteral("You’re all caught up"),
         {},
         0},
        {"four unread lesson notices",
         fourLessons,
         false,
         true,
         false,
         true,
         false,
         {QStringLiteral("Now")},
         {},
         {},
         3},
        {"inbox still loading",
         {},
         false,
         false,
         false,
         true,
         false,
         {},
         QStringLiteral("Checking for updates…"),
         {},
         0},
        {"inbox failed",
         {homeNotice("u", true, FamilyAttentionCategory::message)},
         false,
         true,
         true,
         true,
         false,
         {QStringLiteral("Updates")},
         {},
         {},
         1},
        {"schedule loaded, nothing coming",
         {},
         true,
         true,
         false,
         true,
         false,
         {QStringLiteral("Soon")},
         QStringLiteral("You’re all caught up"),
         QStringLiteral("No centre classes in the next seven days."),
         0},
        {"schedule loading",
         {},
         true,
         true,
         false,
         false,
         false,
         {QStringLiteral("Soon")},
         QStringLiteral("You’re all caught up"),
         QStringLiteral("Getting your upcoming schedule…"),
         0},
        {"schedule failed with a saved lesson",
         {lesson},
         true,
         true,
         false,
         true,
         true,
         {QStringLiteral("Soon")},
         QStringLiteral("You’re all caught up"),
         QStringLiteral("Schedule couldn’t refresh. Saved times are shown where available."),
         1},
        {"an unread update and a lesson",
         {homeNotice("u", true, FamilyAttentionCategory::report), lesson},
         true,
         true,
         false,
         true,
         false,
         {QStringLiteral("Soon"), QStringLiteral("Updates")},
         {},
         {},
         2},
    };
    for (const Case& k : cases) {
        ParentFamilyHomeInput in;
        in.attention = k.attention;
        in.updatesLoaded = k.updatesLoaded;
        in.updatesFailed = k.updatesFailed;
        in.scheduleLoaded = k.scheduleLoaded;
        in.scheduleFailed = k.scheduleFailed;
        // The world and the schedule callback are set together, as the calendar entry and the
        // schedule texts are expected for a family that has both.
        if (k.world) {
            in.worlds = {homeWorld()};
            in.onOpenSchedule = [] {};
        }
        auto h = show(in);
        QStringList sections = labels(QStringLiteral("zovu-section-title"));
        // These headings belong to the page around the feed. Taking them out leaves the feed's own
        // sections, in order, to compare with the row.
        sections.removeAll(QStringLiteral("Your players"));
        sections.removeAll(QStringLiteral("For you"));
        sections.removeAll(QStringLiteral("Learning Worlds"));
        EXPECT_EQ(sections, k.sections) << k.name;
        EXPECT_EQ(label(QStringLiteral("parent-family-status")), k.status) << k.name;
        // An empty expected text means that the line must be missing or hidden, as in the rows
        // where lessons are shown without a problem.
        EXPECT_EQ(label(QStringLiteral("parent-family-schedule-status")), k.scheduleStatus)
            << k.name;
        EXPECT_EQ(named(QStringLiteral("for-you-")).size(), k.tiles) << k.name;
        EXPECT_EQ(bool(home->findChild<QWidget*>(QStringLiteral("parent-family-updates-failed"))),
                  k.updatesFailed)
            << k.name;
        // Calendar and Players share one place in the navigation: with a world the calendar stands
        // there, and without one the players do.
        EXPECT_EQ(bool(home->findChild<QWidget*>(QStringLiteral("family-nav-Calendar"))), k.world)
            << k.name;
        EXPECT_EQ(bool(home->findChild<QWidget*>(QStringLiteral("family-nav-Players"))), !k.world)
            << k.name;
    }
}

// A refresh keeps the feed's parts and gives its tiles the new items: from any earlier feed it
// shows what a feed made new would, in the same order, and a tap reaches the newest callback.
TEST_F(ParentFamilyHomeTest, ARefreshedFeedShowsWhatANewOneWouldAndTapsTheNewestItem) {
    QStringList opened;
    // Makes an unread notice that carries its generation in both the title and the callback. A
    // tile that kept old text or an old callback after a refresh would therefore give itself away.
    // The two pointers are captured as they are, which holds because the callers pass string
    // literals.
    const auto notice = [&opened](const char* id, FamilyAttentionCategory category,
                                  const char* generation) {
        FamilyAttention a = homeNotice(QString::fromLatin1(id), true, category);
        a.title += QStringLiteral(" ") + QString::fromLatin1(generation);
        a.onOpen = [&opened, id, generation] {
            opened << QString::fromLatin1(generation) + u':' + QString::fromLatin1(id);
        };
        return a;
    };
    struct Step {
        QList<FamilyAttention> attention;
        bool updatesLoaded;
        bool world;
    };
    // Each step changes the feed in another way. The second moves "b" to another category, swaps
    // the order, adds "c" and brings a world; the third empties the feed; the fourth goes back to
    // loading without a world; the fifth brings "c" back as a report. A notice's generation is its
    // step's index plus one.
    const Step steps[] = {
        {{notice("a", FamilyAttentionCategory::lesson, "1"),
          notice("b", FamilyAttentionCategory::report, "1")},
         true,
         false},
        {{notice("b", FamilyAttentionCategory::lesson, "2"),
          notice("a", FamilyAttentionCategory::lesson, "2"),
          notice("c", FamilyAttentionCategory::lesson, "2")},
         true,
         true},
        {{}, true, true},
        {{}, false, false},
        {{notice("c", FamilyAttentionCategory::report, "5")}, true, false},
    };
    const auto input = [](const Step& step) {
        ParentFamilyHomeInput in;
        in.attention = step.attention;
        in.updatesLoaded = step.updatesLoaded;
        in.scheduleLoaded = true;
        if (step.world) {
            in.worlds = {homeWorld()};
            in.onOpenSchedule = [] {};
        }
        return in;
    };
    // The feed's visible texts from the top down.
    const auto shown = [this] {
        // Looked up on each call, because home changes with each page and the feed may be replaced
        // by a refresh.
        auto* feed = home->findChild<QWidget*>(QStringLiteral("parent-family-feed"));
        std::vector<std::pair<int, QString>> rows;
        // Kept and new parts may stand in the widget tree in another order than on the screen, so
        // the rows are collected with their height in the feed and sorted by it afterwards.
        for (QWidget* w : feed->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(feed))
                continue;
            const int y = w->mapTo(feed, QPoint(0, 0)).y();
            // Tiles paint their title and subtitle themselves, so they have no labels to read and
            // are asked for their texts. Their object name is added so that two notices with the
            // same words still differ.
            if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty())
                rows.emplace_back(y, l->text());
            else if (auto* t = qobject_cast<HomeFeedTile*>(w))
                rows.emplace_back(y, w->objectName() + u'|' + t->title() + u'|' + t->subtitle());
        }
        // Stable, so widgets at the same height keep the order in which they were found and the
        // result does not vary between runs.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList texts;
        for (const auto& row : rows)
            texts << row.second;
        return texts;
    };
    // Holds what a page built from nothing shows for each step; these texts are the expected
    // values for the refreshed page below.
    std::vector<QStringList> fresh;
    for (const Step& step : steps) {
        auto h = show(input(step));
        fresh.push_back(shown());
    }
    auto h = show(input(steps[0]));
    // Starts at 1 because step 0 is the page's starting state. Each refresh begins from the feed
    // the step before left behind, so leftovers would add up and show.
    for (size_t i = 1; i < std::size(steps); ++i) {
        home->setInput(input(steps[i]));
        settle();
        EXPECT_EQ(shown(), fresh[i]) << "step " << i;
    }
    // "c" had a tile in the second step, lost it in the third and got one again in the last. The
    // single entry "5:c" shows that the callback from generation 2 is no longer reached.
    ASSERT_TRUE(h->click(QStringLiteral("for-you-c")));
    EXPECT_EQ(opened, QStringList{QStringLiteral("5:c")});
}

// The feed's one-widget tile stands in for the kit's destination tile: at every width it must
// take the same room in the page's layout and draw the same pixels, wrapped lines included. Where
// the kit's tile stops at its preferred height and lets a title wrapped into more lines run over
// the detail line, the feed's tile grows to hold both.
TEST_F(ParentFamilyHomeTest, TheFeedTileMeasuresAndDrawsAsTheKitTile) {
    struct Case {
        const char* title;
        const char* subtitle;
        int width;
        bool kitOverflows;
    };
    // The first two rows use the same text at two widths, and the third has no detail line. The
    // last is narrow enough to wrap the title, and there the two tiles are meant to differ in
    // height.
    const Case cases[] = {
        {"Reading Explorers", "Kiran · Your centre · Tue, 22 Dec · 15:00 · South Africa", 439,
         false},
        {"Reading Explorers", "Kiran · Your centre · Tue, 22 Dec · 15:00 · South Africa", 900,
         false},
        {"No detail", "", 520, false},
        {"A title long enough to wrap onto a second line in a narrow column", "Maya", 300, true},
    };
    const QIcon icon = ui::glyphIcon(QStringLiteral("▦"), 24, Qt::white);
    // Each in a page of the family look, as the feed has it.
    const auto place = [](QWidget* tile, int width) {
        // The page becomes the tile's parent and the returned pointer owns the page, so the tile
        // lives as long as the caller holds it.
        auto* page = new QWidget;
        ZovuLook::applyTo(page);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        tile->setParent(page);
        column->addWidget(tile);
        // The stretch takes the spare height of the 600. Without it the layout could stretch the
        // tile, and its height would say nothing about its size hints.
        column->addStretch(1);
        page->resize(width, 600);
        page->show();
        settle();
        return std::unique_ptr<QWidget>(page);
    };
    for (const Case& k : cases) {
        const QString title = QString::fromUtf8(k.title);
        const QString subtitle = QString::fromUtf8(k.subtitle);
        const QColor accent = QColor::fromRgba(zovu::kLavender);
        auto* kit = new ZovuDestination(title, subtitle, icon, accent, [] {});
        auto* tile = new HomeFeedTile(title, subtitle, icon, accent, [] {});
        const auto kitPage = place(kit, k.width);
        const auto tilePage = place(tile, k.width);
        // The window shown last takes the focus; the focus ring is not what is compared.
        tile->clearFocus();
        kit->clearFocus();
        // The hints must agree in each row, the wrapped title included, because they are what the
        // surrounding layout works with.
        EXPECT_EQ(tile->sizeHint(), kit->sizeHint()) << k.title;
        EXPECT_EQ(tile->minimumSizeHint(), kit->minimumSizeHint()) << k.title;
        EXPECT_EQ(tile->heightForWidth(k.width), kit->heightForWidth(k.width)) << k.title;
        EXPECT_EQ(tile->accessibleName(), kit->accessibleName());
        if (!k.kitOverflows) {
            EXPECT_EQ(tile->geometry(), kit->geometry()) << k.title << " at " << k.width;
            // QImage's comparison looks at the contents, so a single differing pixel fails the
            // row. This works only if both tiles have the same size, which the geometry check
            // before it reports separately.
            EXPECT_TRUE(tile->grab().toImage() == kit->grab().toImage())
                << k.title << " at " << k.width;
        } else {
            // In the wrapped case the feed's tile must be higher than the kit's, and exactly as
            // high as it says it needs at that width.
            EXPECT_GT(tile->height(), kit->height()) << k.title;
            EXPECT_EQ(tile->height(), tile->heightForWidth(k.width)) << k.title;
        }
    }
}

// A rebuild with the same children keeps their cards, but a tap reaches the new input's
// callback and the portraits come from the new input; a changed child gets a new card, and the
// kept header's badge follows the count.
TEST_F(ParentFamilyHomeTest, ARebuildKeepsUnchangedCardsButFollowsTheNewInput) {
    QStringList opened;
    // Builds the same two children each time. The generation marks which input a callback or
    // portrait came from, and only the name of "a" can change; "b" stays "Child b".
    const auto input = [&opened](const QString& generation, const QString& firstName,
                                 qint64 unread) {
        ParentFamilyHomeInput in;
        in.guardianName = QStringLiteral("Thandi");
        in.unreadCount = unread;
        for (const char* id : {"a", "b"}) {
            FamilyChildSummary c = homeChild(QString::fromLatin1(id));
            c.onOpen = [&opened, generation, id] {
                opened << generation + QStringLiteral(":") + QString::fromLatin1(id);
            };
            // A portrait is a function that makes a new widget on each call, so a kept card can be
            // given a fresh picture without two cards sharing one.
            c.portrait = [generation] {
                auto* picture = new QLabel(QStringLiteral("☺"));
                picture->setObjectName(QStringLiteral("portrait-") + generation);
                return static_cast<QWidget*>(picture);
            };
            in.children << c;
        }
        in.children[0].name = firstName;
        return in;
    };
    const auto card = [this](const char* id) {
        return home->findChild<FamilyActionCard*>(QStringLiteral("family-child-") +
                                                  QString::fromLatin1(id));
    };
    // Lists only visible portraits, so both an old picture left in place and a new one never added
    // change the result.
    const auto portraits = [this](const char* id) {
        QStringList names;
        auto* shown = home->findChild<FamilyActionCard*>(QStringLiteral("family-child-") +
                                                         QString::fromLatin1(id));
        for (QLabel* l : shown->findChildren<QLabel*>())
            if (l->objectName().startsWith(QStringLiteral("portrait-")) && l->isVisibleTo(home))
                names << l->objectName();
        return names;
    };
    auto h = show(input(QStringLiteral("one"), QStringLiteral("Kiran"), 0));
    // A QPointer turns null when its card is destroyed, so the later check can tell a replaced
    // card from a kept one without touching freed memory.
    QPointer<FamilyActionCard> first = card("a");
    ASSERT_TRUE(first);

    home->setInput(input(QStringLiteral("two"), QStringLiteral("Kiran"), 5));
    settle();
    EXPECT_EQ(card("a"), first.data()) << "the same child keeps its card";
    // Exactly one portrait, from the second input: the card was kept, but its picture was
    // exchanged and not added to the old one.
    EXPECT_EQ(portraits("a"), QStringList{QStringLiteral("portrait-two")});
    auto* badge = home->findChild<QLabel*>(QStringLiteral("home-inbox-badge"));
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->isVisibleTo(home));
    EXPECT_EQ(badge->text(), QStringLiteral("5"));
    // The child "b" did not change, so this tap goes through a kept card and must still reach the
    // second input's callback.
    ASSERT_TRUE(h->click(QStringLiteral("family-child-b")));
    EXPECT_EQ(opened, QStringList{QStringLiteral("two:b")});

    home->setInput(input(QStringLiteral("three"), QStringLiteral("Maya"), 0));
    settle();
    ASSERT_TRUE(card("a"));
    EXPECT_EQ(card("a")->title(), QStringLiteral("\u2068Maya\u2069"));
    // Relies on settle() having delivered the deferred deletes; before that the old card could
    // still be alive.
    EXPECT_FALSE(first) << "a changed child gets a new card";
    EXPECT_FALSE(home->findChild<QLabel*>(QStringLiteral("home-inbox-badge"))->isVisibleTo(home));
    ASSERT_TRUE(h->click(QStringLiteral("family-child-a")));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("two:b"), QStringLiteral("three:a")}));
}

TEST_F(ParentFamilyHomeTest, CalendarOpensTheScheduleAndKeepsTheTab) {
    int opened = 0;
    ParentFamilyHomeInput in;
    in.worlds = {homeWorld()};
    in.onOpenSchedule = [&opened] { ++opened; };
    in.children = {homeChild(QStringLiteral("k"))};
    auto h = show(in);
    home->choose(QStringLiteral("My Team"));
    settle();
    EXPECT_EQ(home->tab(), QStringLiteral("My Team"));
    EXPECT_TRUE(home->findChild<QWidget*>(QStringLiteral("team-insights-k")));
    // Calendar is an entry that opens something and not a tab: the callback runs once, while the
    // tab and the title stay where they were.
    home->choose(QStringLiteral("Calendar"));
    settle();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(home->tab(), QStringLiteral("My Team"));
    EXPECT_EQ(label(QStringLiteral("parent-family-title")), QStringLiteral("My Team"));
}

TEST_F(ParentFamilyHomeTest, SoundsWriteThePreferenceAndClickOnTabChanges) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prefs.ini"));
    // Replaces the fixture's store with one on a real file, so the test can see what is really
    // written.
    Preferences::setInstance(makeSettingsPreferences(file));
    ParentFamilyHomeInput in;
    auto h = show(in);
    home->choose(QStringLiteral("My Team"));
    settle();
    EXPECT_EQ(played, 0) << "sounds are off until turned on";

    std::unique_ptr<QMenu> menu(home->createMenu());
    QAction* sounds = menuAction(menu.get(), QStringLiteral("parent-family-sounds"));
    ASSERT_TRUE(sounds);
    EXPECT_EQ(sounds->text(), QStringLiteral("Turn interface sounds on"));
    sounds->trigger();
    // The action returns before the preference is saved, so the test waits for the new state
    // instead of checking right after the trigger.
    ASSERT_TRUE(test::waitUntil([] { return ParentFeedback::enabled(); }));
    // A second store opened on the same file reads what was written there, not a value that the
    // first store may hold in memory.
    EXPECT_EQ(makeSettingsPreferences(file)->getBool(ParentFeedback::kPreference),
              std::optional<bool>(true));
    home->choose(QStringLiteral("You"));
    settle();
    EXPECT_EQ(played, 1);
    home->choose(QStringLiteral("You"));
    EXPECT_EQ(played, 1) << "the current tab again does nothing";

    // The entry's label tells what a tap will do next, so a menu is made again to see it turned
    // round after the change.
    menu.reset(home->createMenu());
    sounds = menuAction(menu.get(), QStringLiteral("parent-family-sounds"));
    EXPECT_EQ(sounds->text(), QStringLiteral("Turn interface sounds off"));
    sounds->trigger();
    // Turning sounds off also calls the stop cue, exactly once, and the wait uses that as the sign
    // that the change went through.
    ASSERT_TRUE(test::waitUntil([this] { return stopped == 1; }));
    EXPECT_FALSE(ParentFeedback::enabled());
    EXPECT_EQ(makeSettingsPreferences(file)->getBool(ParentFeedback::kPreference),
              std::optional<bool>(false));
    home->choose(QStringLiteral("Home"));
    settle();
    // The count is still 1 from before, so this tab change made no sound.
    EXPECT_EQ(played, 1);
}

TEST_F(ParentFamilyHomeTest, ASoundPreferenceThatFailsShowsTheNoticeAndIsTriedAgain) {
    // Has to be set before show(), as the home reads the preference while it is being shown. That
    // read throws and brings the count back to 0.
    prefs->failReads = 1; // the home's first read fails
    ParentFamilyHomeInput in;
    auto h = show(in);
    EXPECT_FALSE(ParentFeedback::enabled());
    prefs->failWrites = true;
    std::unique_ptr<QMenu> menu(home->createMenu());
    menuAction(menu.get(), QStringLiteral("parent-family-sounds"))->trigger();
    auto* host = ui::SnackBarHost::of(home);
    ASSERT_TRUE(host);
    ASSERT_TRUE(test::waitUntil([&] { return !host->currentText().isEmpty(); }));
    EXPECT_EQ(host->currentText(), QStringLiteral("Couldn’t save sound preference. Try again."));
    // The switch stays off when the write is refused, so what the menu says and what is stored do
    // not drift apart.
    EXPECT_FALSE(ParentFeedback::enabled());

    // The failed read was not kept: the next change reads again and saves.
    prefs->failWrites = false;
    // Stores the opposite of what is set next, so the true found at the end must come from a
    // write.
    prefs->values.insert(ParentFeedback::kPreference, false);
    test::runTask(ParentFeedback::setEnabled(true));
    EXPECT_TRUE(ParentFeedback::enabled());
    EXPECT_EQ(prefs->values.value(ParentFeedback::kPreference).toBool(), true);
}

TEST_F(ParentFamilyHomeTest, MenuEntriesCallTheirCallbacks) {
    QStringList calls;
    ParentFamilyHomeInput in;
    in.onConnectWorld = [&] { calls << QStringLiteral("world"); };
    in.onOpenSettings = [&] { calls << QStringLiteral("settings"); };
    in.onReportProblem = [&](const QString& tab) { calls << QStringLiteral("report ") + tab; };
    in.onOpenUpdates = [&] { calls << QStringLiteral("updates"); };
    auto h = show(in);
    std::unique_ptr<QMenu> menu(home->createMenu());
    QStringList texts;
    // Separators have no text, so they are written as a dash to include their place in the
    // comparison. The double ampersand in the expected list is Qt's way to show one "&" in a menu,
    // since a single one marks a shortcut key.
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("—") : a->text());
    EXPECT_EQ(texts,
              (QStringList{"English", "Afrikaans", "Connect a Vadevera Varuv", "—",
                           "Account && settings", "Turn interface sounds on", "Report a problem"}));
    EXPECT_TRUE(menuAction(menu.get(), QStringLiteral("parent-family-language-en"))->isChecked());
    menuAction(menu.get(), QStringLiteral("parent-family-connect-world"))->trigger();
    menuAction(menu.get(), QStringLiteral("parent-family-settings"))->trigger();
    // The report callback receives the current tab, so the tab is changed first. "report My Team"
    // then shows that the name is passed on and is not a fixed "Home".
    home->choose(QStringLiteral("My Team"));
    settle();
    menu.reset(home->createMenu());
    menuAction(menu.get(), QStringLiteral("parent-family-report"))->trigger();
    // The bell is in the header and not in the menu, and it opens the updates.
    ASSERT_TRUE(h->click(QStringLiteral("parent-family-bell")));
    EXPECT_EQ(calls, (QStringList{"world", "settings", "report My Team", "updates"}));
}

// The language chosen from the menu reaches the side rail too: its rows in the new language,
// the current tab still highlighted.
TEST_F(ParentFamilyHomeTest, ALanguageFromTheMenuRelabelsTheRailAndKeepsItsHighlight) {
    // The page is built here instead of by show() because a language scope has to stand around it
    // for the menu's choice to take effect.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    ParentFamilyHomeInput in;
    in.children = {homeChild(QStringLiteral("k"))};
    home = new ParentFamilyHome(in, components->services(), page);
    column->addWidget(home);
    ui::TessalyLanguageScope::Options language;
    language.deviceLocale = QStringLiteral("en_ZA");
    language.preference = nullptr;
    test::WidgetHarness h(new ui::TessalyLanguageScope(page, language), QSize(1280, 720));
    settle();
    // Rows are found by an id that stays English in each language, while the text on them changes.
    // choose() and tab() use the same ids, so they work while the page is in Afrikaans.
    const auto row = [this](const char* id) {
        return home->findChild<QAbstractButton*>(QStringLiteral("family-nav-") +
                                                 QString::fromLatin1(id));
    };
    auto* navigation = home->findChild<FamilyNavigation*>();
    ASSERT_TRUE(navigation);
    // Asserts that the window is wide enough for the rail, as the rows checked below are meant to
    // be the rail's.
    ASSERT_TRUE(navigation->showsRail());
    ASSERT_TRUE(row("Home") && row("My Team"));
    EXPECT_EQ(row("Home")->text(), QStringLiteral("Home"));

    // The first pass goes from English to Afrikaans and the second back again, so a text that
    // changes only once is caught.
    for (const char* code : {"af", "en"}) {
        SCOPED_TRACE(code);
        home->choose(QStringLiteral("My Team"));
        settle();
        std::unique_ptr<QMenu> menu(home->createMenu());
        menuAction(menu.get(),
                   QStringLiteral("parent-family-language-") + QString::fromLatin1(code))
            ->trigger();
        settle();
        const bool af = QByteArray(code) == "af";
        ASSERT_TRUE(row("Home") && row("My Team"));
        EXPECT_EQ(row("Home")->text(), af ? QStringLiteral("Tuis") : QStringLiteral("Home"));
        EXPECT_EQ(row("My Team")->text(),
                  af ? QStringLiteral("My Span") : QStringLiteral("My Team"));
        // The highlight is checked after the switch without choosing a tab again, since new labels
        // could otherwise cost the row its checked state.
        EXPECT_TRUE(row("My Team")->isChecked());
        EXPECT_FALSE(row("Home")->isChecked());
        EXPECT_EQ(label(QStringLiteral("parent-family-title")),
                  af ? QStringLiteral("My Span") : QStringLiteral("My Team"));
        // Choosing another tab in the new language shows that the relabelled rows still move the
        // highlight. It also leaves the next pass to start from Home.
        home->choose(QStringLiteral("Home"));
        settle();
        EXPECT_TRUE(row("Home")->isChecked());
    }
}

TEST_F(ParentFamilyHomeTest, ScopeChangeLeavesOnlyTheAccountChangedText) {
    int opened = 0;
    ParentFamilyHomeInput in;
    in.children = {homeChild(QStringLiteral("k"))};
    in.children[0].onOpen = [&opened] { ++opened; };
    auto h = show(in);
    // The tap shows that the card was there and worked, so its absence after the scope change
    // means something.
    ASSERT_TRUE(h->click(QStringLiteral("family-child-k")));
    EXPECT_EQ(opened, 1);
    SessionScopeChanges::sessionChanged(true);
    settle();
    EXPECT_TRUE(home->showsAccountChanged());
    EXPECT_TRUE(
        h->visibleText().contains(QStringLiteral("Your account changed. Please reopen My Team.")));
    EXPECT_FALSE(h->visibleText().contains(QStringLiteral("Child k")));
    // The title must be gone from the widget tree and not just hidden, so nothing of the former
    // account's page can come back into view.
    EXPECT_FALSE(home->findChild<QWidget*>(QStringLiteral("parent-family-title")));
    // Once the scope has changed, choosing a tab has no effect and the tab stays at Home.
    home->choose(QStringLiteral("My Team"));
    EXPECT_EQ(home->tab(), QStringLiteral("Home"));
}

TEST_F(ParentFamilyHomeTest, NoticeOffersTryAgain) {
    int retried = 0;
    ParentFamilyHomeInput in;
    in.notice = QStringLiteral("Updates are not built yet; the feed shows centre lessons only.");
    in.onRetry = [&retried] { ++retried; };
    auto h = show(in);
    // show() takes the input by value, so the text is still in this copy to compare with.
    EXPECT_TRUE(h->visibleText().contains(*in.notice));
    ASSERT_TRUE(h->click(QStringLiteral("parent-family-retry")));
    EXPECT_EQ(retried, 1);
}

// A refresh swaps only the tab's content: the scroll area stays and so does the reader's place,
// even when refreshes come faster than the loop turns or from a button inside the content.
TEST_F(ParentFamilyHomeTest, ARefreshKeepsTheScrollAreaAndThePlace) {
    ParentFamilyHomeInput in;
    for (int i = 0; i < 8; ++i)
        in.children << homeChild(QString::number(i), i);
    in.notice = QStringLiteral("Updates are not built yet; the feed shows centre lessons only.");
    // The lambda copies the input before onRetry is assigned, so the input it hands over has an
    // empty onRetry. The test therefore taps the button only once.
    in.onRetry = [this, in] { home->setInput(in); };
    // The window is low on purpose: the content must be higher than it for there to be anything to
    // scroll, which the check on the bar's maximum confirms.
    auto h = show(in, QSize(900, 360));
    auto* scroll = home->findChild<QScrollArea*>(QStringLiteral("parent-family-scroll"));
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 60);
    bar->setValue(60);

    home->setInput(in);
    // The second refresh comes before any event is processed. It must carry over the place 60 and
    // not a position the first one left half restored.
    home->setInput(in);
    settle();
    EXPECT_EQ(home->findChild<QScrollArea*>(QStringLiteral("parent-family-scroll")), scroll);
    EXPECT_EQ(bar->value(), 60);

    bar->setValue(bar->maximum());
    const int bottom = bar->value();
    // The tapped button stands inside the content that its own callback replaces, so the old
    // content has to outlive the click. The place is checked at the very bottom, where content
    // that is briefly shorter would pull the bar up.
    ASSERT_TRUE(h->click(QStringLiteral("parent-family-retry")));
    settle();
    EXPECT_EQ(bar->value(), bottom);
    // Hidden widgets are counted too, so content left behind by one of the three refreshes would
    // make this more than one.
    EXPECT_EQ(home->findChildren<QWidget*>(QStringLiteral("parent-family-content")).size(), 1);

    home->choose(QStringLiteral("My Team"));
    settle();
    // Each tab has its own place: a tab opened for the first time starts at the top, and going
    // back to Home returns to where the reader was.
    EXPECT_EQ(bar->value(), 0);
    home->choose(QStringLiteral("Home"));
    settle();
    EXPECT_EQ(bar->value(), bottom);
}

TEST_F(ParentFamilyHomeTest, ChildOverviewLaysOutItsSectionsAndGuardsTheScope) {
    int plays = 0;
    ParentChildOverviewInput in;
    in.name = QStringLiteral("Kiran");
    in.subtitle = QStringLiteral("Vessa Dravek Reading Centre");
    in.onPlayAsKid = [&plays] { ++plays; };
    // Team cards are handed over as functions that make the widget, so the overview creates them
    // when it lays out its section.
    in.teamCards = {[] {
        auto* l = new QLabel(QStringLiteral("team card"));
        l->setObjectName(QStringLiteral("test-team-card"));
        return static_cast<QWidget*>(l);
    }};
    in.worlds = {homeWorld()};
    auto* overview = new ParentChildOverview(in, components->services());
    test::WidgetHarness h(overview, QSize(1280, 720));
    settle();
    const QString text = h.visibleText();
    for (const char* expected :
         {"Kiran", "Play as kid", "Their own Kid Mode. Return with Parent Mode.", "Learning Worlds",
          "Tessaly", "My Team", "team card"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // This input holds nothing for these two headings, and they must not appear over an empty
    // section.
    EXPECT_FALSE(text.contains(QStringLiteral("Right now")));
    EXPECT_FALSE(text.contains(QStringLiteral("Profile & options")));
    ASSERT_TRUE(h.click(QStringLiteral("parent-child-play-as-kid")));
    EXPECT_EQ(plays, 1);
    // The home's test passes true here and this one false; both must end in the account-changed
    // text.
    SessionScopeChanges::sessionChanged(false);
    settle();
    EXPECT_TRUE(overview->showsAccountChanged());
    EXPECT_TRUE(h.visibleText().contains(
        QStringLiteral("Your account changed. Reopen your player’s card.")));
    // The heading remains together with the notice, while the sections and their actions are gone.
    EXPECT_TRUE(h.visibleText().contains(QStringLiteral("Your team")));
    EXPECT_FALSE(h.visibleText().contains(QStringLiteral("Play as kid")));
}

TEST_F(ParentFamilyHomeTest, TheOverviewShowsTheChildsCardActionsUnderMyTeam) {
    ParentChildOverviewInput in;
    in.name = QStringLiteral("Kiran");
    in.teamCards = {[] {
        FamilyCardActionsInput cards;
        cards.childName = QStringLiteral("Kiran");
        return static_cast<QWidget*>(new FamilyCardActions(std::move(cards)));
    }};
    auto* overview = new ParentChildOverview(in, components->services());
    test::WidgetHarness h(overview, QSize(1280, 720));
    settle();
    // Goes through the keys the class itself reports, so an action added there is checked here
    // without a change to the test.
    for (const QString& key : FamilyCardActions::actionKeys()) {
        auto* tile = overview->findChild<QWidget*>(QStringLiteral("player-team-") + key);
        ASSERT_TRUE(tile) << key.toStdString();
        EXPECT_TRUE(tile->isVisible()) << key.toStdString();
        // A tile can exist and count as visible while the layout has squeezed it to almost
        // nothing, so its height is checked as well.
        EXPECT_GT(tile->height(), 20) << key.toStdString();
    }
}

// The child's overview and a world page are made before they stand in their page, as the
// dashboard makes them: a switch to Afrikaans leaves none of their own English behind, and a
// switch back brings every text back.
TEST_F(ParentFamilyHomeTest, TheOverviewAndTheWorldPageFollowALanguageSwitch) {
    // The first eight texts are the titles and subtitles of the card actions, and the other seven
    // come from the world's relabel function. They are matched as whole entries, so "Reports" is
    // not found inside "Reports, marks, symbols and observations".
    const QStringList english{"School / preschool progress",
                              "Reports, marks, symbols and observations",
                              "Explore progress",
                              "Their practice mix, changes and next steps",
                              "Connect device",
                              "A code for their own adventure",
                              "Devices",
                              "Manage where they play",
                              "A lesson is ready",
                              "Reports",
                              "Shared progress for Kiran",
                              "Schedule",
                              "Lesson times for Kiran",
                              "Invoices",
                              "From Riverside"};
    ParentChildOverviewInput in;
    in.name = QStringLiteral("Kiran");
    in.teamCards = {[] {
        FamilyCardActionsInput cards;
        cards.childName = QStringLiteral("Kiran");
        return static_cast<QWidget*>(new FamilyCardActions(std::move(cards)));
    }};
    LearningWorld world;
    world.key = QStringLiteral("riverside:kiran");
    world.name = QStringLiteral("Riverside");
    world.colour = QColor(0x9B, 0xDC, 0xFF);
    // The order matters: relabel below reaches these actions by index, with 0 for reports, 1 for
    // schedule and 2 for invoices.
    for (const char* id : {"reports", "schedule", "invoices"}) {
        LearningWorldAction a;
        a.id = QString::fromLatin1(id);
        world.actions.push_back(a);
    }
    // Writes to the world it is given and not to the one above, so it also works on a copy held by
    // the screen. The player's name and the world's name are put into the texts and are not
    // translated.
    world.relabel = [](LearningWorld& w, const QString& language) {
        const ui::TessalyCopy copy(language);
        const QList<QPair<QString, QString>> kiran{{QStringLiteral("player"), "Kiran"}};
        w.status = copy.text(QStringLiteral("provider.lessonReady"));
        w.actions[0].title = copy.text(QStringLiteral("reports"));
        w.actions[0].subtitle = copy.format(QStringLiteral("provider.progress"), kiran);
        w.actions[1].title = copy.text(QStringLiteral("schedule"));
        w.actions[1].subtitle = copy.format(QStringLiteral("provider.times"), kiran);
        w.actions[2].title = copy.text(QStringLiteral("invoices"));
        w.actions[2].subtitle =
            copy.format(QStringLiteral("provider.from"), {{QStringLiteral("provider"), w.name}});
    };
    // Status and action texts are still empty here, so the function is run once by hand to give
    // the page its first English.
    world.relabel(world, QStringLiteral("en"));

    auto* page = new QWidget;
    auto* column = new QHBoxLayout(page);
    // Both widgets are made before the page has a scope around it, so they must pick up the
    // language later, when they stand inside it.
    column->addWidget(new ParentChildOverview(in, components->services()));
    column->addWidget(new LearningWorldScreen(world, components->services()));
    auto* scope = new ui::TessalyLanguageScope(page, {QStringLiteral("en"), nullptr});
    test::WidgetHarness h(scope, QSize(1600, 900));
    settle();
    // What a person reads: labels and buttons, and the tiles, which paint their own texts.
    const auto shown = [&] {
        // Splitting at line ends makes each visible text an entry of its own, which the exact
        // matching below depends on.
        QStringList texts = h.visibleText().split(u'\n');
        for (auto* tile : page->findChildren<FamilyPlayTile*>())
            texts << tile->input().title << tile->input().subtitle;
        return texts;
    };
    // Ends on Afrikaans so that the checks after the loop can look for the translated texts.
    for (const char* code : {"af", "en", "af"}) {
        SCOPED_TRACE(code);
        auto select = scope->select(QString::fromLatin1(code));
        test::pump(0);
        settle();
        const QStringList texts = shown();
        for (const QString& text : english)
            EXPECT_EQ(texts.contains(text), QByteArray(code) == "en") << text.toStdString();
    }
    // Missing English alone would also be true of an empty page, so one text from the card actions
    // and one from the world page must be there in Afrikaans.
    EXPECT_TRUE(shown().contains(QStringLiteral("Skool- / voorskoolse vordering")));
    EXPECT_TRUE(shown().contains(QStringLiteral("Gedeelde vordering vir Kiran")));
}

} // namespace

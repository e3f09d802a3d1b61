/*
 * Shows the kid stuff screen in a real widget window over a fake rewards server and checks layout,
 * wording and refreshing. A test seeds the server first, then calls open(), waits until the
 * controller stops loading, and looks widgets up by object name. Since absent lines are simply not
 * in the widget tree, a null lookup is how the tests prove that something is hidden. The gallery
 * test is the exception: it builds the cards and gallery directly, without server or screen. Text
 * scale is a process-wide override, so teardown has to clear it.
 */
#include "app/core/platform/ui_platform.h"
#include "app/features/family_presentation/player_section_rules.h"
#include "app/screens/family_presentation/collection_gallery.h"
#include "app/screens/family_presentation/kid_stuff_screen.h"
#include "app/services/scope_changes.h"
#include "tests/components/components_fixture.h"
#include "tests/family/kid_stuff_fixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace tessaly::family {
namespace {

class KidStuffScreenTest : public test::KidStuffFixture {
protected:
    // Declared before the window, so it is destroyed after it: the screen is built on these
    // services.
    std::unique_ptr<test::Components> components = std::make_unique<test::Components>();
    std::unique_ptr<QWidget> window;
    // Not owned here. The window's widget tree deletes the screen, so this pointer is valid only
    // until the window is reset or open() runs again.
    KidStuffScreen* screen = nullptr;

    // The window goes first so that the screen is gone before the base fixture takes its own parts
    // down. Clearing the overrides keeps a text scale set by one test out of the next.
    void TearDown() override {
        window.reset();
        platform::overrideUiSettings(std::nullopt, std::nullopt);
        KidStuffFixture::TearDown();
    }

    // Seed the server before calling this, because the screen's first read may follow at once.
    // Passing std::nullopt as reward opens the screen without a rewards account. A second call
    // replaces the window and deletes the earlier screen with it.
    KidStuffScreen* open(int width = 1280, std::optional<QString> reward = QStringLiteral("ana")) {
        window = std::make_unique<QWidget>();
        window->resize(width, 720);
        auto* box = new QVBoxLayout(window.get());
        box->setContentsMargins(0, 0, 0, 0);
        screen = new KidStuffScreen(components->services(), QStringLiteral("kiran-arcade"),
                                    std::move(reward), options(), window.get());
        box->addWidget(screen);
        window->show();
        return screen;
    }

    // Returns null when no label has that name, which the tests use as "this line is not shown".
    QLabel* line(const char* name) const {
        return screen->findChild<QLabel*>(QString::fromLatin1(name));
    }
    // A missing label gives an empty string, so a comparison with expected wording fails cleanly
    // instead of dereferencing null.
    QString text(const char* name) const {
        QLabel* l = line(name);
        return l ? l->text() : QString();
    }
    bool idle() const { return !screen->controller()->loading(); }

    // A confirmed read puts the account into the cache, as an earlier visit would.
    void confirmOnce() {
        // Uses a separate controller for the same account "ana" and drops it afterwards; what
        // remains for the screen is the cached answer.
        auto c = make(std::nullopt, QStringLiteral("ana"), std::nullopt);
        test::runTask(c->refresh());
        ASSERT_TRUE(c->appearance()->confirmed());
    }
};

TEST_F(KidStuffScreenTest, SideMarginsFollowTheWindow) {
    struct Row {
        int width;
        int margin;
    };
    // The expected margins fit half of what exceeds 1120 pixels, with a floor of 20: 1160 leaves
    // 40, so 20 a side; 1400 leaves 280, so 140; 900 leaves nothing and stays at 20.
    for (const Row row : {Row{1160, 20}, Row{1400, 140}, Row{900, 20}}) {
        SCOPED_TRACE(row.width);
        service->server().addLearner("t1", "ana", rewards::LearnerSeed{});
        open(row.width);
        ASSERT_TRUE(test::waitUntil([&] { return idle(); }));
        EXPECT_EQ(screen->sideMargin(), row.margin);
        auto* list = screen->findChild<QWidget*>(QStringLiteral("kid-stuff-list"));
        ASSERT_TRUE(list);
        // The margins belong to the layout of the widget inside the scroll area, so the cast is
        // needed to reach past the scroll area itself.
        auto* content = static_cast<QScrollArea*>(list)->widget();
        EXPECT_EQ(content->layout()->contentsMargins().left(), row.margin);
        EXPECT_EQ(content->layout()->contentsMargins().top(), 24);
        // The list scrolls: the page never asks the window to grow.
        EXPECT_LT(window->minimumSizeHint().height(), 720);
    }
}

TEST_F(KidStuffScreenTest, GalleryColumnsFollowWidthAndTextScale) {
    struct Row {
        int width;
        double scale;
        int columns;
    };
    // The rows fit one column per 310 pixels times the text scale, held between 1 and 3. At scale
    // 1.6 a column needs 496, so 930 gives one and 992 exactly two. 309 still gives one column,
    // and 1400 stops at three although four would fit.
    for (const Row row :
         {Row{309, 1.0, 1}, Row{310, 1.0, 1}, Row{620, 1.0, 2}, Row{930, 1.0, 3}, Row{1400, 1.0, 3},
          Row{930, 1.6, 1}, Row{992, 1.6, 2}, Row{930, 2.0, 1}}) {
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(row.width).arg(row.scale).toStdString());
        // Set before the cards and gallery are built, so that they are made and measured at this
        // row's scale.
        platform::overrideUiSettings(row.scale, std::nullopt);
        std::vector<QWidget*> cards;
        for (int i = 0; i < 4; ++i) {
            CollectionRow r;
            r.title = QStringLiteral("Card %1").arg(i);
            r.key = QStringLiteral("card-%1").arg(i);
            cards.push_back(new CollectionCard(r, Qt::green));
        }
        CollectionGallery gallery(cards);
        // No parent layout sizes the gallery here, so the test asks for the height that belongs to
        // the width and applies both.
        gallery.resize(row.width, gallery.heightForWidth(row.width));
        gallery.show();
        test::pump();
        EXPECT_EQ(gallery.columns(), row.columns);
        EXPECT_EQ(collectionGalleryColumns(row.width, row.scale), row.columns);
        // Gaps of 12 lie only between columns. For 620 and two columns: (620 - 12) / 2 = 304,
        // which puts the second card at 316. For 1400 and three: 1376 / 3 is about 458.67, and the
        // left edge 470.67 is cut to 470.
        const double w = (row.width - (row.columns - 1) * 12.0) / row.columns;
        EXPECT_NEAR(gallery.cardWidth(), w, 0.01);
        EXPECT_EQ(cards[0]->geometry().top(), 16);
        if (row.columns > 1)
            EXPECT_EQ(cards[1]->geometry().left(), int(w + 12));
    }
}

TEST_F(KidStuffScreenTest, AccountLinesOfflineWhileRefreshingAndConfirmed) {
    rewards::LearnerSeed seed;
    seed.purchases = {{test::storeItemId(9), 1000}}; // no catalogue item describes it
    service->server().addLearner("t1", "ana", seed);
    confirmOnce();
    // Offline: the cached account is shown as last confirmed.
    test::FakeResponse refused = test::FakeResponse::json(503, Json::object());
    // Queued after confirmOnce(), so the 503 meets the screen's own first read. It is used up
    // there, which lets the later refresh reach the seeded learner and be confirmed.
    service->http().queue(QStringLiteral("GET"),
                          test::FakeRewardsService::path(QStringLiteral("/students/ana/rewards")),
                          refused);
    open();
    ASSERT_TRUE(test::waitUntil([&] { return idle() && line("kid-stuff-account-line"); }));
    EXPECT_EQ(text("kid-stuff-account-line"),
              QStringLiteral("Showing last confirmed Tessaly achievements."));
    EXPECT_EQ(text("kid-stuff-collection-line"),
              QStringLiteral("Last confirmed collection · connect to refresh"));
    // Without a failure of the arcade journal there is no line about it.
    EXPECT_FALSE(line("kid-stuff-arcade-line"));
    // The unlisted id is counted and listed plainly.
    EXPECT_EQ(text("kid-stuff-collected-count"), QStringLiteral("1 collected"));
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("kid-owned-unlisted-") +
                                            QString::fromStdString(test::storeItemId(9))));
    EXPECT_EQ(text("kid-owned-unlisted-title"), QStringLiteral("Saved collection item"));
    EXPECT_EQ(text("kid-stuff-keep-practising"),
              QStringLiteral("Keep practising to collect your next achievement."));

    // During a refresh both lines stay, the bar shows and "Keep practising" is hidden.
    service->delayAnswers(400);
    screen->findChild<QToolButton*>(QStringLiteral("kid-stuff-refresh"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->controller()->loading(); }));
    test::pump(50);
    EXPECT_TRUE(screen->findChild<QProgressBar*>(QStringLiteral("kid-stuff-loading")));
    EXPECT_FALSE(screen->findChild<QToolButton*>(QStringLiteral("kid-stuff-refresh"))->isEnabled());
    EXPECT_FALSE(line("kid-stuff-keep-practising"));
    EXPECT_EQ(text("kid-stuff-account-line"),
              QStringLiteral("Showing last confirmed Tessaly achievements."));
    EXPECT_TRUE(line("kid-stuff-collection-line"));

    // Confirmed: neither line.
    ASSERT_TRUE(test::waitUntil([&] { return idle(); }, 5000));
    test::pump(50);
    EXPECT_TRUE(screen->controller()->appearance()->confirmed());
    EXPECT_FALSE(line("kid-stuff-account-line"));
    EXPECT_FALSE(line("kid-stuff-collection-line"));
    EXPECT_FALSE(screen->findChild<QProgressBar*>(QStringLiteral("kid-stuff-loading")));
}

TEST_F(KidStuffScreenTest, AWheelPulledPastTheTopRefreshes) {
    service->server().addLearner("t1", "ana", rewards::LearnerSeed{});
    open();
    ASSERT_TRUE(test::waitUntil([&] { return idle(); }));
    // Counts the reward reads the server has received, so a refresh shows as one more than before.
    const auto reads = [&] {
        return service->requestsTo(QStringLiteral("/students/ana/rewards")).size();
    };
    const auto before = reads();
    auto* viewport = screen->findChild<QScrollArea*>(QStringLiteral("kid-stuff-list"))->viewport();
    // A positive vertical angle means scrolling up, and 120 is one notch of an ordinary wheel. The
    // list has just opened at its top, so the notches pull past it.
    const auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &e);
    };
    wheel(120);
    wheel(120);
    // Gives a refresh started too early the time to reach the server; without it the count could
    // match merely because nothing had run yet.
    test::pump(50);
    EXPECT_EQ(reads(), before); // not far enough yet
    // The third notch brings the pull to 360, while 240 was not enough. Exactly one more read is
    // expected, not one per notch.
    wheel(120);
    ASSERT_TRUE(test::waitUntil([&] { return reads() == before + 1 && idle(); }));
}

TEST_F(KidStuffScreenTest, AchievementsAndOwnedItemsAsCards) {
    rewards::LearnerSeed seed;
    seed.achievements = {"STREAK_3", "FIRST_MISSION"};
    // Carried items count as collected beside purchases, hence "2 collected" below. No store item
    // describes this one, so it is listed under the unlisted name.
    seed.carried = {"avatar_fox"};
    seed.purchases = {{test::storeItemId(1), 2000}};
    seed.equipped = {{"frame", test::storeItemId(1)}};
    service->server().addLearner("t1", "ana", seed);
    // Only with this catalogue entry does the purchase get a proper owned card instead of an
    // unlisted one.
    service->server().addStoreItem(test::storeItem(test::storeItemId(1)));
    open();
    ASSERT_TRUE(test::waitUntil([&] { return idle() && screen->controller()->wallet(); }));
    test::pump(50);
    EXPECT_EQ(text("kid-stuff-achievement-count"), QStringLiteral("2 achievements"));
    EXPECT_EQ(text("kid-stuff-collected-count"), QStringLiteral("2 collected"));
    auto* first = screen->findChild<CollectionCard*>(QStringLiteral("kid-earned-FIRST_MISSION"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title(), QStringLiteral("First Mission"));
    EXPECT_EQ(first->subtitle(), QStringLiteral("Finish an Arcade mission."));
    auto* streak = screen->findChild<CollectionCard*>(QStringLiteral("kid-earned-STREAK_3"));
    ASSERT_TRUE(streak);
    EXPECT_EQ(streak->title(), QStringLiteral("Streak 3"));
    // An achievement without a description has a title made from its id and no subtitle label at
    // all, rather than an empty one.
    EXPECT_FALSE(streak->findChild<QLabel*>(QStringLiteral("collection-card-subtitle")));
    auto* owned = screen->findChild<CollectionCard*>(QStringLiteral("kid-owned-") +
                                                     QString::fromStdString(test::storeItemId(1)));
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->subtitle(), QStringLiteral("Owned · equipped"));
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("kid-owned-unlisted-avatar_fox")));
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("kid-owned-avatar_fox")));
    EXPECT_FALSE(line("kid-stuff-keep-practising"));
}

TEST_F(KidStuffScreenTest, WithoutAccountAndAfterAScopeChange) {
    open(1280, std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return idle(); }));
    test::pump(20);
    EXPECT_EQ(text("kid-stuff-razur-connect"),
              QStringLiteral("Connect to load your Razur collection."));
    EXPECT_FALSE(line("kid-stuff-account-line"));
    // Announces a session change while the screen is open. The list must give way to the notice,
    // and the controller must drop its achievements and wallet so that nothing of the former
    // session stays readable.
    SessionScopeChanges::sessionChanged(true);
    test::pump(20);
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("kid-stuff-session-changed")));
    EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("kid-stuff-list")));
    EXPECT_TRUE(screen->controller()->achievements().isEmpty());
    EXPECT_FALSE(screen->controller()->wallet());
}

} // namespace
} // namespace tessaly::family

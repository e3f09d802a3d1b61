// The centre leaderboard's screen: its scopes and views, reloads, the application's life cycle
// and the failures it shows.

#include "app/screens/gamification/arcade/arcade_leaderboard_screen.h"
#include "app/ui/outside_text.h"
#include "app/ui/text_label.h"
#include "tests/arcade/arcade_cloud_fixture.h"
#include "tests/components/components_fixture.h"
#include "tests/support/printers.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace tessaly::arcade {
namespace {

namespace tt = tessaly::test;

// Serves as the key for canned answers and as the start of the exact target compared in the scope
// test. Board::requests() looks the same route up by its ending, so a changed route has to be
// changed in both places.
const QString kBoardPath = QStringLiteral("/v1/app/arcade/rewards/leaderboard");

// Runs the event loop in slices of 10 ms until the condition holds or the time is up. The
// condition is asked once more at the end, so a change made by the last slice still counts and a
// timeout gives false.
bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        tt::pump(10);
    return done();
}

// The screen gets a plain pointer to the fixture's service, so it is declared after `f` and
// `components` and destroyed before them. The guide callback captures `this`, so a Board has to
// stay where it was built.
struct Board {
    tt::ArcadeCloudFixture f;
    tt::Components components;
    std::unique_ptr<ArcadeLeaderboardScreen> screen;
    int guides = 0;

    // Passing false leaves the fake without learners, for tests that supply the whole answer as
    // JSON.
    explicit Board(bool seed = true) {
        if (!seed)
            return;
        // The alias differs from the display name on purpose, so a row's text shows which of the
        // two the screen chose.
        const auto learner = [&](const char* tenant, const char* id, const char* centre,
                                 std::int64_t xp, const char* name, const char* branch) {
            rewards::LearnerSeed s;
            s.centreId = centre;
            s.lessonXp = xp;
            s.displayName = name;
            s.alias = std::string("Alias of ") + name;
            s.branchName = branch;
            f.server().addLearner(tenant, id, s);
        };
        // Ana and Bo share a centre, Cai is in another centre of their tenant and Dee is in
        // another tenant. The wider scopes thus show themselves: two rows for the centre, three
        // for the tenant, and Dee first overall with 500. Bo's empty branch brings out the "Branch
        // unavailable" line.
        learner("t1", "ana", "c1", 90, "Ana", "North");
        learner("t1", "bo", "c1", 120, "Bo", "");
        learner("t1", "cai", "c2", 90, "Cai", "South");
        learner("t2", "dee", "c9", 500, "Dee", "");
    }
    // Returns after the first load has ended, so a test starts with one request already made. A
    // test that wants another first answer or token must set it before this call.
    void open(const QString& language = {}) {
        ArcadeLeaderboardScreen::Options o;
        o.service = f.service.get();
        o.openGuide = [this](QWidget*) { ++guides; };
        screen = std::make_unique<ArcadeLeaderboardScreen>(components.services(), o, language);
        screen->resize(1280, 720);
        screen->show();
        settle();
    }
    // Returns at once when nothing is loading, so it only works after a call that has already
    // started its load. The assertion leaves this helper alone: after a timeout the test marks a
    // failure but carries on.
    void settle() {
        ASSERT_TRUE(waitUntil([this] { return !screen->loading(); }));
    }
    qsizetype requests() const { return f.fake.requestsTo("/rewards/leaderboard").size(); }
};

TEST(ArcadeLeaderboardScreen, EachScopeWithItsTitleAndView) {
    Board b;
    b.open();
    EXPECT_EQ(b.screen->titleText(), u"Centre leaderboard");
    // The centre shows display names. Each total lies 20 above the seeded lesson XP: 120 gives 140
    // and 90 gives 110.
    EXPECT_EQ(b.screen->rowTexts(),
              (QStringList{"1. Bo\n140 total XP · 5 Razur earned\n120 lesson XP\ntrophy",
                           "2. Ana\n110 total XP · 5 Razur earned\n90 lesson XP\ntrophy"}));

    // Another scope starts empty behind the progress indicator.
    b.screen->chooseScope(LeaderboardScope::tenant);
    // Has to be checked before settle(), because the indicator lasts only as long as the load.
    EXPECT_EQ(b.screen->body(), ArcadeLeaderboardScreen::Body::progress);
    EXPECT_TRUE(b.screen->rowTexts().isEmpty());
    b.settle();
    EXPECT_EQ(b.screen->titleText(), u"All branches leaderboard");
    const QStringList tenant = b.screen->rowTexts();
    ASSERT_EQ(tenant.size(), 3);
    // Beyond the centre the rows carry the alias and a branch line in place of the display name.
    EXPECT_TRUE(tenant[0].startsWith("1. Alias of Bo\nBranch unavailable\n"))
        << tenant[0].toStdString();
    EXPECT_TRUE(tenant[1].startsWith("2. Alias of Ana\nBranch: North\n"))
        << tenant[1].toStdString();

    b.screen->chooseScope(LeaderboardScope::overall);
    b.settle();
    EXPECT_EQ(b.screen->titleText(), u"Overall leaderboard");
    EXPECT_TRUE(b.screen->rowTexts()[0].startsWith("1. Alias of Dee\n"));
    const auto sent = b.f.fake.requestsTo("/rewards/leaderboard");
    ASSERT_EQ(sent.size(), 3);
    // One request per scope so far, so index 2 is the overall one. On the wire that scope is
    // called "tessaly", not "overall".
    EXPECT_EQ(sent[2].rawTarget, kBoardPath + "?scope=tessaly");

    // A new player slug or service goes back to the centre.
    b.screen->setParameters(true, QStringLiteral("ana"), b.f.service.get());
    // The scope changes within the call itself, before the new load has finished.
    EXPECT_EQ(b.screen->scope(), LeaderboardScope::centre);
    b.settle();
    EXPECT_EQ(b.screen->rowTexts().size(), 2);
}

TEST(ArcadeLeaderboardScreen, TheBoardsOwnLabelRanksAndAnEmptyBoard) {
    Board b(false);
    b.f.fake.http().on("GET", kBoardPath, tt::FakeResponse::json(200, Json::parse(R"({
        "metric": "confirmed_lesson_xp", "label": " North Trust ",
        "entries": [{"rank": 0, "alias": "Nova"}, {"alias": "Orbit"}, {"rank": 4, "nickname": "Sol"},
                    {"rank": 3, "displayName": "Kiran", "earnedRazurUnits": 1500}]})")));
    b.open();
    // Rows keep the order of the answer and are not sorted by rank: rank 4 comes before rank 3
    // here.
    const QStringList rows = b.screen->rowTexts();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_FALSE(rows[0].contains("trophy"));
    // An entry without a rank gets a dash for its number. Like rank 0 and rank 4 it has no trophy,
    // while rank 3 has one.
    EXPECT_TRUE(rows[1].startsWith("–. Orbit")) << rows[1].toStdString();
    EXPECT_FALSE(rows[1].contains("trophy"));
    EXPECT_FALSE(rows[2].contains("trophy"));
    // 1500 units are shown as 1.5 Razur, and figures absent from the entry are shown as 0.
    EXPECT_EQ(rows[3], "3. Kiran\n0 total XP · 1.5 Razur earned\n0 lesson XP\ntrophy");
    b.screen->chooseScope(LeaderboardScope::tenant);
    b.settle();
    // The label arrives as " North Trust " and is trimmed, then wrapped as outside text before the
    // screen's own word follows.
    EXPECT_EQ(b.screen->titleText(), ui::isolatedOutsideText("North Trust") + " leaderboard");
    // Kiran has a display name but no alias. Outside the centre the row says "Explorer" and does
    // not fall back to the real name.
    EXPECT_TRUE(b.screen->rowTexts()[3].startsWith("3. Explorer\nBranch unavailable"));

    // Replaces the earlier answer for this path. It has no label either, which is why the title
    // below returns to the built-in one.
    b.f.fake.http().on("GET", kBoardPath,
                       tt::FakeResponse::json(200, Json{{"entries", Json::array()}}));
    b.screen->reload();
    EXPECT_TRUE(b.screen->refreshLineShown()); // the rows stay while it reloads
    EXPECT_EQ(b.screen->rowTexts().size(), 4);
    b.settle();
    EXPECT_TRUE(b.screen->rowTexts().isEmpty());
    auto* heading = b.screen->findChild<QLabel*>("leaderboardHeading");
    auto* invitation = b.screen->findChild<QLabel*>("leaderboardInvitation");
    ASSERT_TRUE(heading && invitation);
    EXPECT_EQ(heading->text(), u"The adventure starts here");
    EXPECT_EQ(invitation->text(), u"The board is ready for its first explorers. Play a game and "
                                  "sync your progress to join.");
    EXPECT_EQ(b.screen->titleText(), u"All branches leaderboard");
    b.screen->findChild<QPushButton*>("leaderboardGuide")->click();
    EXPECT_EQ(b.guides, 1);
}

TEST(ArcadeLeaderboardScreen, RefreshesOnlyWhileTheApplicationIsActive) {
    Board b;
    b.open();
    EXPECT_EQ(b.requests(), 1);
    b.screen->tick();
    b.settle();
    EXPECT_EQ(b.requests(), 2);
    // A tick during a load does nothing; the user's reload does not wait.
    b.f.fake.delayAnswers(200);
    b.screen->reload();
    // The generation shows at once whether a call started a new load, without waiting for a
    // request to reach the fake.
    const int generation = b.screen->loadGeneration();
    b.screen->tick();
    EXPECT_EQ(b.screen->loadGeneration(), generation);
    b.screen->reload();
    b.settle();
    b.f.fake.delayAnswers(0);
    // Two requests from before plus one for each reload. The tick added none, and the second
    // reload was sent although the first was still unanswered.
    EXPECT_EQ(b.requests(), 4);

    b.screen->setApplicationState(Qt::ApplicationInactive);
    b.screen->tick();
    // settle() would return immediately here, as nothing is loading. The fixed wait gives an
    // unwanted request time to arrive and be counted.
    tt::pump(50);
    EXPECT_EQ(b.requests(), 4);
    b.screen->setApplicationState(Qt::ApplicationActive);
    // Becoming active starts a load by itself; no tick is needed for the fifth request.
    b.settle();
    EXPECT_EQ(b.requests(), 5);
}

TEST(ArcadeLeaderboardScreen, ShowsEachFailureWithTryAgain) {
    Board b;
    // The token is emptied before open(), so the very first load already runs without a session.
    b.f.token.clear();
    b.open();
    EXPECT_EQ(b.screen->body(), ArcadeLeaderboardScreen::Body::error);
    EXPECT_EQ(b.screen->errorText(), u"Sign in to view your centre leaderboard.");

    b.f.token = tt::FakeRewardsService::token("u1", "t1", "c1");
    const struct {
        const char* name;
        tt::FakeResponse answer;
        QString text;
    } cases[] = {
        {"the service's refusal", tt::FakeResponse::json(403, Json{{"error", "Not for you."}}),
         "Not for you."},
        {"a refusal without a text", tt::FakeResponse::json(500, Json::object()),
         "Could not connect to your online games. Your progress is saved on this device."},
    };
    // The answer is queued before the click because the click starts the load that uses it. A
    // refusal with an "error" text shows that text; the empty object leads to the app's own
    // message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b.f.fake.http().queue("GET", kBoardPath, c.answer);
        b.screen->findChild<QPushButton*>("leaderboardRetry")->click();
        b.settle();
        EXPECT_EQ(b.screen->errorText(), c.text);
    }
    // With the answer lost there is neither a status nor a text to show, so a third message
    // appears. The loss is switched off only after settle(), when the load has given up.
    b.f.fake.loseAnswers(100);
    b.screen->findChild<QPushButton*>("leaderboardRetry")->click();
    b.settle();
    b.f.fake.loseAnswers(0);
    EXPECT_EQ(b.screen->errorText(), u"Could not load this leaderboard. Please try again.");

    // The account changes while the board loads.
    b.f.fake.delayAnswers(200);
    // The order matters: the load starts as u1 and the token becomes u2 while the answer is held
    // back for 200 ms. Tenant and centre stay the same, so a change of user alone is enough to
    // reject the result.
    b.screen->reload();
    b.f.token = tt::FakeRewardsService::token("u2", "t1", "c1");
    b.settle();
    EXPECT_EQ(b.screen->errorText(), u"Your centre session changed. Reopen the leaderboard.");
    b.f.fake.delayAnswers(0);
    b.f.token = tt::FakeRewardsService::token("u1", "t1", "c1");
    b.screen->findChild<QPushButton*>("leaderboardRetry")->click();
    b.settle();
    EXPECT_EQ(b.screen->body(), ArcadeLeaderboardScreen::Body::loaded);
}

// Where the x of each character of `tail` lies when `text` is laid out: increasing when the
// tail reads left to right after whatever came before it.
bool readsInOrder(const QString& text, const QString& tail, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough to keep the whole text on one line, as only the first line is measured.
    line.setLineWidth(1e6);
    layout.endLayout();
    const int from = int(text.lastIndexOf(tail));
    qreal last = -1;
    for (int i = from; i < from + int(tail.size()); ++i) {
        const qreal x = line.cursorToX(i);
        if (x <= last)
            return false;
        last = x;
    }
    // A tail that is not in the text gives -1 here and so counts as not in order.
    return from >= 0;
}

// Names from the server never stretch the board past its 800 pixels nor push a learner's
// figure and trophy off the row; an override inside a name turns no text after it round.
TEST(ArcadeLeaderboardScreen, LongNamesAndOverridesStayInsideTheirRow) {
    // Neither this name nor the next has a space to wrap at, so they strain the row's width. The
    // last name has 300 combining accents on one letter and strains the drawing of a single
    // character.
    const QString unbroken63(63, u'W');
    const QString unbroken3000(3000, u'M');
    // The literal holds an invisible right-to-left override between "Eve" and "evil". Retyping the
    // line by hand would lose it, and the final check of this test would fail.
    const QString turned = QStringLiteral("Eve‮evil");
    const QString zalgo = QStringLiteral("Zed") + QString(300, QChar(0x0301));
    Board b(false);
    Json entries = Json::array();
    int rank = 0;
    for (const QString& name : {unbroken63, unbroken3000, turned, zalgo})
        entries.push_back(Json{{"rank", ++rank},
                               {"displayName", name.toStdString()},
                               {"branchName", unbroken3000.toStdString()},
                               {"lessonXp", 40},
                               {"earnedRazurUnits", 0}});
    b.f.fake.http().on("GET", kBoardPath,
                       tt::FakeResponse::json(200, Json{{"metric", "confirmed_lesson_xp"},
                                                        {"label", turned.toStdString()},
                                                        {"entries", entries}}));
    b.open();
    // The centre pass strains the display names. In the tenant pass these entries have no alias,
    // so the 3000-letter branch is the long text. Ending on the tenant also leaves its title in
    // place for the checks after the loop.
    for (const LeaderboardScope scope : {LeaderboardScope::centre, LeaderboardScope::tenant}) {
        b.screen->chooseScope(scope);
        b.settle();
        for (const int width : {1280, 900}) {
            b.screen->resize(width, 720);
            // Lets the new size work through the layout before any geometry is read.
            tt::pump(30);
            const QList<QWidget*> rows = b.screen->findChildren<QWidget*>("leaderboardRow");
            ASSERT_EQ(rows.size(), 4) << width;
            for (QWidget* row : rows) {
                EXPECT_LE(row->width(), 800) << width;
                auto* figure = row->findChild<QLabel*>("rowFigure");
                ASSERT_TRUE(figure);
                EXPECT_TRUE(figure->isVisible());
                EXPECT_GE(figure->width(), figure->sizeHint().width()) << "whole, not squeezed";
                // geometry() is in the parent's coordinates, so these comparisons rely on the
                // figure, name and trophy being direct children of the row.
                EXPECT_LE(figure->geometry().right(), row->contentsRect().right()) << width;
                // Optional because the ranks run from 1 to 4 and the fourth row has no trophy.
                if (QWidget* trophy = row->findChild<QWidget*>("trophy"))
                    EXPECT_LE(trophy->geometry().right(), row->contentsRect().right()) << width;
                auto* name = row->findChild<ui::TextLabel*>("rowName");
                ASSERT_TRUE(name);
                EXPECT_TRUE(name->showsOutsideText());
                EXPECT_LE(name->geometry().right(), figure->geometry().left());
            }
        }
    }
    // The tenant's title: its own words after the board's label read in order.
    const QString title = b.screen->titleText();
    // U+2068 opens an isolate, which confines the label's override to the label.
    EXPECT_TRUE(title.startsWith(QChar(0x2068)));
    EXPECT_TRUE(readsInOrder(title, QStringLiteral(" leaderboard"), b.screen->font()));
    // The counter-check: the same words without isolation must fail, which proves that
    // readsInOrder() notices a reversed tail.
    EXPECT_FALSE(readsInOrder(turned + QStringLiteral(" leaderboard"),
                              QStringLiteral(" leaderboard"), b.screen->font()))
        << "without the isolation the override turns it round";
}

TEST(ArcadeLeaderboardScreen, SpeaksAfrikaans) {
    Board b;
    b.open(QStringLiteral("af"));
    EXPECT_EQ(b.screen->titleText(), u"Sentrumranglys");
    EXPECT_EQ(b.screen->rowTexts()[0],
              "1. Bo\n140 totale XP · 5 Razur verdien\n120 les-XP\ntrophy");
    // Found by object name, which stays the same in each language, while the text is translated.
    EXPECT_EQ(b.screen->findChild<QPushButton*>("scope-tenant")->text(), u"Alle takke");
}

} // namespace
} // namespace tessaly::arcade

namespace tessaly::arcade {
namespace {

// Pictures of the board for looking at: TESSALY_SCREENSHOT_DIR=DIR runs it.
// Each state shot, at both widths and in both languages, is the state it is named for: the
// board of its scope, the empty board and the failure, each written out.
TEST(ArcadeLeaderboardScreen, Screenshots) {
    const QString dir = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TESSALY_SCREENSHOT_DIR is not set";
    using Body = ArcadeLeaderboardScreen::Body;
    // Each pair of language and width gets a new Board, so the failure at the end of one round
    // does not carry over into the next.
    for (const char* language : {"en", "af"})
        for (int width : {1280, 900}) {
            Board b;
            b.open(QString::fromLatin1(language));
            b.screen->resize(width, 720);
            // Checks the state before saving, so a picture that does not match its name fails the
            // test, though the file is still written. An example name is
            // leaderboard-tenant-af-900.png.
            const auto shot = [&](const char* name, Body body, bool rows) {
                tt::pump(50);
                EXPECT_EQ(b.screen->body(), body) << name << ' ' << language << ' ' << width;
                EXPECT_EQ(!b.screen->rowTexts().isEmpty(), rows) << name << ' ' << width;
                const QString file =
                    QStringLiteral("%1/leaderboard-%2-%3-%4.png")
                        .arg(dir, QString::fromLatin1(name), QString::fromLatin1(language))
                        .arg(width);
                // save() reports false when it cannot write, for instance when the directory does
                // not exist.
                EXPECT_TRUE(b.screen->grab().save(file)) << file.toStdString();
            };
            shot("centre", Body::loaded, true);
            b.screen->chooseScope(LeaderboardScope::tenant);
            b.settle();
            shot("tenant", Body::loaded, true);
            b.screen->chooseScope(LeaderboardScope::overall);
            b.settle();
            shot("overall", Body::loaded, true);
            b.f.fake.http().queue("GET", kBoardPath,
                                  tt::FakeResponse::json(200, Json{{"entries", Json::array()}}));
            b.screen->reload();
            b.settle();
            // An empty board counts as loaded; only the missing rows set it apart from the three
            // shots before.
            shot("empty", Body::loaded, false);
            b.f.fake.loseAnswers(100);
            b.screen->reload();
            b.settle();
            b.f.fake.loseAnswers(0);
            shot("failure", Body::error, false);
        }
}

} // namespace
} // namespace tessaly::arcade

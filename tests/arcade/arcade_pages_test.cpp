/*
 * Tests the arcade hub on two levels. The first group calls the page rules directly with sessions,
 * snapshots and wallets built in memory and compares lists, lines and figures. The second opens a
 * real hub screen on a journal database, moves it from page to page and reads back the visible
 * labels and buttons. Its links to the outside are coroutines that answer from fields of the
 * fixture, so a test steers the hub by setting a field and checks it through the recorded launches
 * and store calls. What the hub reads while opening, such as saved sessions and the profile, has
 * to be in place before it is opened.
 */
#include "app/core/detach.h"
#include "app/core/platform/ui_platform.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/platform/services/arcade_hub_pages.h"
#include "app/features/gamification/arcade/store_catalogue_cache.h"
#include "app/features/gamification/progress_changes.h"
#include "app/screens/gamification/arcade/arcade_hub_support.h"
#include "app/screens/gamification/arcade/arcade_platform_screen.h"
#include "app/screens/gamification/arcade/arcade_support_page.h"
#include "app/screens/gamification/arcade/pages/arcade_hub_pages.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/arcade/widgets/arcade_skill_insights.h"
#include "app/screens/gamification/arcade/widgets/arcade_store_content.h"
#include "app/ui/language_scope.h"
#include "tests/arcade/arcade_journal_fixture.h"
#include "tests/components/components_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace tessaly;
using namespace tessaly::arcade;
using tessaly::test::waitUntil;
using Rules = ArcadeHubPageRules;

namespace {

// A faultless session of one minute, 8 correct out of 8. The minute sets the order in time: a
// higher one is more recent, which the tests of recent results build on. Game, difficulty and
// language decide how sessions are grouped.
ArcadeGameSession played(const QString& id, const QString& game, int minute,
                         const QString& language = QStringLiteral("en")) {
    ArcadeGameSession s;
    s.sessionId = id;
    s.playerId = QStringLiteral("arcade_player:7");
    s.gameId = game;
    s.difficulty = 5;
    s.attempts = 8;
    s.correct = 8;
    s.accuracy = 1.0;
    s.durationMs = 60000;
    // The cast comes before the multiplication because minutes in microseconds outgrow 32 bits: 36
    // * 60 * 1000000 is 2160000000, above the largest int, and the tests go up to minute 39.
    s.completedAt =
        test::arcadeAt("2024-05-01T10:00:00Z").plusMicros(qint64(minute) * 60 * 1000000);
    s.startedAt = s.completedAt.plusMicros(-qint64(60) * 1000000);
    s.language = language;
    return s;
}

// Keeps the order of the games, so comparing two id lists also compares their order.
QStringList ids(const QList<ArcadeGameDefinition>& games) {
    QStringList out;
    for (const ArcadeGameDefinition& g : games)
        out << g.id;
    return out;
}

// Nothing is spent, so the balance equals what was earned. An empty earned value leaves both
// figures unknown, which differs from a known 0.
DodarAderur accountWallet(std::optional<qint64> earned, bool unavailable = false) {
    DodarAderur::Fields f;
    f.usesRewardAccount = true;
    f.unavailable = unavailable;
    f.accountEarnedUnits = earned;
    f.accountSpentUnits = 0;
    f.accountBalanceUnits = earned;
    return DodarAderur(std::move(f));
}

} // namespace

// ---- rules -------------------------------------------------------------------------------------

TEST(ArcadeHubPageRules, PlayCandidatesFollowSearchSectionAndMissionForm) {
    // A query of blanks counts as no query, and the list has to match the one for an empty string
    // in order as well. Checks are kept out of it, as they have a page of their own.
    const QList<ArcadeGameDefinition> all = Rules::playCandidates(QStringLiteral("   "), {}, false);
    EXPECT_EQ(ids(all), ids(Rules::playCandidates(QString(), {}, false)));
    for (const ArcadeGameDefinition& g : all)
        EXPECT_FALSE(g.check) << g.id.toStdString();
    EXPECT_TRUE(Rules::playCandidates(QStringLiteral("zzqx nothing"), {}, false).isEmpty());
    // Matching goes by title, summary and facet, whatever the case.
    EXPECT_TRUE(ids(Rules::playCandidates(QStringLiteral("  CARGO "), {}, false))
                    .contains(QStringLiteral("cargo_recall")));
    // With the mission flag set, the candidates come from missionGames alone. The assertion that
    // the list is not empty keeps the loop below from passing without having compared a game.
    const QList<ArcadeGameDefinition> missions = Rules::playCandidates({}, {}, true);
    ASSERT_FALSE(missions.isEmpty());
    for (const ArcadeGameDefinition& g : missions)
        EXPECT_TRUE(Rules::missionGames().contains(g.id)) << g.id.toStdString();
    // Without a filter only the primary section holds a game; with one every section it is in.
    const auto auditory = Rules::playCandidates({}, DevelopmentalSection::auditory, false);
    EXPECT_TRUE(ids(auditory).contains(QStringLiteral("spelling_bee")));
    // sectionGames gives no value for a section without games, so a caller can leave out the
    // heading too. With the filter off, each game it does return has to have this section as its
    // primary one.
    for (DevelopmentalSection s : Rules::sections()) {
        const auto unfiltered = Rules::sectionGames(all, s, false);
        if (!unfiltered)
            continue;
        for (const ArcadeGameDefinition& g : *unfiltered)
            EXPECT_EQ(DevelopmentalCatalogue::byId(g.id).section, s);
    }
    // An empty list of games gives no value, not an empty list inside the optional.
    EXPECT_FALSE(Rules::sectionGames({}, DevelopmentalSection::maths, false).has_value());
}

TEST(ArcadeHubPageRules, GridColumnsByWidth) {
    // Three columns start at 750 and two at 460. The pairs stand on both sides of each limit, so a
    // comparison that turns from "at least" into "more than" is caught.
    for (auto [width, columns] : {std::pair{1200, 3}, {750, 3}, {749, 2}, {460, 2}, {459, 1}})
        EXPECT_EQ(Rules::gridColumns(width), columns) << width;
}

TEST(ArcadeHubPageRules, StarTrailAndStrands) {
    ArcadePlatformSnapshot snap;
    // word_rocket has been played, but its session lacks the vessaStarTrail metric, so the trail
    // still calls it ready to explore. Having played a game elsewhere does not complete its
    // mission on the trail.
    ArcadeGameSession elsewhere = played("a", "word_rocket", 1);
    ArcadeGameSession trail = played("b", "meteor_maths", 2);
    trail.extraMetrics.insert(QStringLiteral("vessaStarTrail"), 1);
    snap.sessions = {elsewhere, trail};
    EXPECT_EQ(Rules::starTrailStatus(snap, "word_rocket"), "Ready to explore");
    EXPECT_EQ(Rules::starTrailStatus(snap, "meteor_maths"), "Mission completed \u00b7 play again");

    DevelopmentalProgress memory;
    memory.gameId = QStringLiteral("memory_match");
    memory.language = QStringLiteral("en");
    memory.evidenceCount = 2;
    // Copied from the first record, so it also has evidence 2 and differs in game and language
    // alone.
    DevelopmentalProgress afOnly = memory;
    afOnly.gameId = QStringLiteral("cargo_recall");
    afOnly.language = QStringLiteral("af");
    const auto& strands = Rules::schoolStrands();
    ASSERT_EQ(strands.size(), 7);
    // Asked in English, the strand counts memory_match and leaves out cargo_recall, whose evidence
    // is in Afrikaans: 1 of 2. The second number is the games on offer, not those with progress.
    EXPECT_EQ(Rules::strandLine(strands.at(1), {memory, afOnly}, "en"),
              "1/2 available activities practised");
    // A strand without available activities reads 0/0, and progress in a game of another strand
    // does not leak into it.
    EXPECT_EQ(Rules::strandLine(strands.at(2), {memory}, "en"),
              "0/0 available activities practised");
}

TEST(ArcadeHubPageRules, MilestonesCountQualifyingMissionsInTheProfilesLanguage) {
    // Seven memory missions, five of another category, one in Afrikaans and one without attempts:
    // 14 sessions, of which 12 count towards the English milestones.
    QList<ArcadeGameSession> sessions;
    for (int i = 0; i < 7; ++i)
        sessions << played(QStringLiteral("m%1").arg(i), "cargo_recall", i);
    for (int i = 0; i < 5; ++i)
        sessions << played(QStringLiteral("w%1").arg(i), "word_rocket", 10 + i);
    sessions << played("af", "cargo_recall", 30, "af");
    // A session without attempts earns nothing towards a milestone. At minute 31 it is also the
    // most recent of the list, which the check on recent results at the end uses.
    ArcadeGameSession noAttempts = played("z", "cargo_recall", 31);
    noAttempts.attempts = 0;
    noAttempts.correct = 0;
    sessions << noAttempts;
    const QList<ArcadeMilestone> m = Rules::milestones(sessions, "en");
    ASSERT_EQ(m.size(), 2);
    // The order of the two milestones is not part of the test, so they are told apart by category.
    // The references point into the list itself, which is what makes the comparison of addresses
    // in the next line work.
    const ArcadeMilestone& memory = m.at(0).category == ArcadeCategory::memory ? m.at(0) : m.at(1);
    const ArcadeMilestone& other = &memory == &m.at(0) ? m.at(1) : m.at(0);
    EXPECT_EQ(memory.line(), "7 missions \u00b7 3 to your 10-mission milestone");
    // The fraction runs between two milestones, not from zero. From 5 to 10, seven missions give
    // (7 - 5) / 5 = 0.4, and five missions have just begun the stretch, so 0.
    EXPECT_DOUBLE_EQ(memory.fraction(), 0.4);
    EXPECT_EQ(other.line(), "5 missions \u00b7 5 to your 10-mission milestone");
    EXPECT_DOUBLE_EQ(other.fraction(), 0.0);
    // The other language still counts for what was played.
    ArcadePlatformSnapshot snap;
    // The general figures do not apply the milestone's conditions: the Afrikaans session and the
    // one without attempts are counted too, which makes 7 + 5 + 1 + 1 = 14.
    snap.sessions = sessions;
    EXPECT_EQ(ArcadeSnapshotFigures::gamesPlayed(snap), 14);
    EXPECT_EQ(Rules::recent(sessions, 12).first().sessionId, "z");
}

TEST(ArcadeHubPageRules, ResultTilesAndTheirDialog) {
    // The values sit where rounding shows: 0.666 becomes 67% and 61500 ms becomes 62 sec, where
    // cutting would give 66% and 61 sec.
    ArcadeGameSession s = played("r", "cargo_recall", 0);
    s.accuracy = 0.666;
    s.durationMs = 61500;
    // A QDateTime made from a date and a time is in local time. Noon keeps it well away from
    // midnight, so the expected day 7/3, the 7th of March, does not hang on the machine's time
    // zone.
    s.completedAt = ArcadeTime::fromDateTime(QDateTime(QDate(2024, 3, 7), QTime(12, 0)));
    EXPECT_EQ(Rules::resultFigure(s), "67%");
    EXPECT_EQ(Rules::resultSubtitle(s), "Difficulty 5 \u00b7 62 sec \u00b7 7/3");
    // Without an accuracy and without attempts there is no percentage to work out, so the tile
    // says Saved and does not claim 0%.
    ArcadeGameSession saved = s;
    saved.accuracy.reset();
    saved.attempts = 0;
    saved.correct = 0;
    EXPECT_EQ(Rules::resultFigure(saved), "Saved");
    // A session may name a game the catalogue does not know. It keeps its tile under a general
    // title.
    ArcadeGameSession unknown = s;
    unknown.gameId = QStringLiteral("retired_game");
    EXPECT_EQ(Rules::resultTitle(unknown), "Arcade mission");

    // XP and Razur stored with a session are not yet called confirmed. That word needs the
    // rewardConfirmed metric, which is added after the first check, so the same session is seen in
    // both states.
    s.xpEarned = 12;
    s.razurEarnedUnits = 1500;
    s.reactionTimeMedian = 412.6;
    EXPECT_FALSE(Rules::resultLines(s).join('\n').contains("confirmed"));
    s.extraMetrics.insert(QStringLiteral("rewardConfirmed"), 1);
    const QStringList lines = Rules::resultLines(s);
    EXPECT_EQ(lines.first(), "Saved on this device");
    EXPECT_TRUE(lines.contains("12 confirmed XP \u00b7 1.5 confirmed Razur"));
    // 412.6 is rounded to 413. The next check shows that a measure the session does not carry gets
    // no line at all, instead of a line with 0.
    EXPECT_TRUE(lines.contains("Median response: 413 ms"));
    EXPECT_FALSE(lines.join('\n').contains("Missed signals"));

    // The sessions lie at minutes 0 to 39 and are added oldest first. The newest, s39, therefore
    // comes first only if recent sorts by time and then cuts to 12.
    QList<ArcadeGameSession> forty;
    for (int i = 0; i < 40; ++i)
        forty << played(QStringLiteral("s%1").arg(i), "cargo_recall", i);
    EXPECT_EQ(Rules::recent(forty, 12).size(), 12);
    EXPECT_EQ(Rules::recent(forty, 12).first().sessionId, "s39");
    ArcadePlatformSnapshot snap;
    // One game at 30 difficulties gives 30 personal bests, so a best is kept per difficulty and
    // not just per game. bests then cuts the list to the number asked for.
    for (int i = 0; i < 30; ++i) {
        ArcadeGameSession kind = played(QStringLiteral("k%1").arg(i), "cargo_recall", i);
        kind.difficulty = i + 1;
        snap.sessions << kind;
    }
    EXPECT_EQ(ArcadeSnapshotFigures::personalBests(snap).size(), 30);
    EXPECT_EQ(Rules::bests(snap, 8).size(), 8);
}

TEST(ArcadeHubPageRules, RazurBadgeComesOnlyFromConfirmedAccountRazur) {
    ArcadePlatformSnapshot snap;
    // Two recorded codes, one of them not built in. Both belong to the count, so a code the
    // program does not know is kept and not filtered out.
    snap.achievements = {QStringLiteral("FIRST_MISSION"), QStringLiteral("NOT_A_BUILT_IN_CODE")};
    struct Case {
        const char* name;
        DodarAderur wallet;
        bool razur;
    };
    // The legacy figure is far above the limit, so the last case can fail to earn the badge only
    // because the wallet is not a rewards account.
    DodarAderur::Fields legacy;
    legacy.legacyEarned = 5000000;
    // The limit is 1,000,000 units, which is 1000 Razur, and reaching it exactly is enough. The
    // unavailable account carries five times that amount and still earns nothing, since its
    // figures are not to be relied on.
    const Case cases[] = {
        {"exactly 1,000,000 units", accountWallet(1000000), true},
        {"999,999 units", accountWallet(999999), false},
        {"an unavailable account", accountWallet(5000000, true), false},
        {"a legacy wallet", DodarAderur(legacy), false},
    };
    for (const Case& c : cases) {
        // The badge is worked out from the wallet and added to the recorded codes: 2 without it, 3
        // with it.
        const QSet<QString> codes = Rules::earnedAchievements(snap, c.wallet);
        EXPECT_EQ(codes.contains("RAZUR_1000"), c.razur) << c.name;
        // The subtitle counts every recorded code, built in or not.
        EXPECT_EQ(codes.size(), c.razur ? 3 : 2) << c.name;
    }
    // The progress list covers the 14 built-in badges whether or not they are earned. With the
    // account unavailable, the Razur badge explains when its figure will appear and does not show
    // a count of 0.
    const QList<ArcadeAchievementProgress> badges =
        Rules::badgeProgress(snap, accountWallet(0, true));
    ASSERT_EQ(badges.size(), 14);
    for (const ArcadeAchievementProgress& b : badges)
        if (b.definition.code == u"RAZUR_1000")
            EXPECT_EQ(Rules::badgeStatus(b), "Confirmed lifetime Razur appears when your rewards "
                                             "account is available.");
    // An unavailable account shows a dash for its balance even though a figure of 0 was passed in,
    // so unknown cannot be mistaken for empty.
    EXPECT_EQ(accountWallet(0, true).formattedBalance(), QStringLiteral("\u2014"));
}

TEST(ArcadeHubPageRules, NearestBadgesLeaveOutEarnedAndUnstarted) {
    // Sets the code, the progress and the earned mark, and leaves the rest of the definition at
    // its defaults.
    auto badge = [](const char* code, int current, int target, bool earned) {
        ArcadeAchievementProgress p;
        p.definition.code = QString::fromLatin1(code);
        p.current = current;
        p.target = target;
        p.earned = earned;
        return p;
    };
    // D stands at 4 of 5 and A at 1 of 5, so D has to come first although A is earlier in the
    // list. B is earned and C not begun, so both drop out.
    const QList<ArcadeAchievementProgress> list = {badge("A", 1, 5, false), badge("B", 5, 5, true),
                                                   badge("C", 0, 5, false),
                                                   badge("D", 4, 5, false)};
    const auto near = Rules::almostUnlocked(list);
    ASSERT_EQ(near.size(), 2);
    EXPECT_EQ(near.at(0).definition.code, "D");
    EXPECT_TRUE(Rules::almostUnlocked({badge("B", 5, 5, true), badge("C", 0, 5, false)}).isEmpty());
}

// A restricted wallet can neither buy nor equip, yet it shows the same balance. The 40 of the
// legacy wallet are whole Razur and come back as 40000 units, and the XP stay 0 since the legacy
// fields set none.
TEST(ArcadeHubPageRules, TheRestrictedWalletShowsTheSameFiguresAndActsOnNothing) {
    DodarAderur::Fields f;
    f.legacyEarned = 40;
    DodarAderur legacy(f);
    const DodarAderur restricted = Rules::restrictedWallet(legacy);
    EXPECT_FALSE(restricted.canPurchase());
    EXPECT_FALSE(restricted.canEquip());
    EXPECT_EQ(restricted.earnedUnits(), 40000);
    EXPECT_EQ(restricted.formattedBalance(), legacy.formattedBalance());
    EXPECT_EQ(restricted.totalXp(), 0);
}

// ---- the hub's pages ----

namespace {
// Starts the purchase coroutine without waiting for it, so a test has to wait for its trace in
// storeCalls, the notices or the busy flag. The hub state is passed as a QPointer, which turns
// null if the state is destroyed before the purchase is through.
void detachPurchase(ArcadePlatformScreen& hub, const ArcadeCosmetic& item) {
    async::detach(QStringLiteral("test.purchase"),
                  ArcadeHubState::purchase(QPointer<ArcadeHubState>(&hub.state()), item));
}
} // namespace

namespace {

// Opens hubs on the journal database of the base fixture. The links given to a hub read the
// fixture's fields each time they are called, so a field may be changed while a hub is open and
// takes effect at its next read. They hold a plain pointer to the fixture, so a hub must not
// outlive its test.
class ArcadePagesTest : public test::ArcadeJournalTest {
protected:
    void SetUp() override {
        // The base class goes first, because the services below take over the journals it
        // prepares.
        ArcadeJournalTest::SetUp();
        scope = kScope;
        auto services = std::make_shared<ArcadeHubServices>();
        // A factory: each call builds a new set of links, and all of them lead back to the same
        // fixture fields.
        services->links = [this] {
            ArcadeHubLinks l;
            l.journals = journals;
            l.isChildDevice = [this]() -> QCoro::Task<bool> { co_return childDevice; };
            l.readWallet = [this](QString) -> QCoro::Task<DodarAderur> { co_return wallet; };
            l.walletKnown = [this](QString) -> QCoro::Task<bool> { co_return walletKnown; };
            l.readArcadeXp = [](QString) -> QCoro::Task<qint64> { co_return 0; };
            // Empty by default, so a hub has no reward scope unless a test sets rewardKey.
            l.rewardScopeKey = [this]() -> QCoro::Task<std::optional<QString>> {
                co_return rewardKey;
            };
            l.hasPendingRewards = [](QString, QString) -> QCoro::Task<bool> { co_return false; };
            // Notes the game and the level and reports success without opening a game. A test can
            // thus check what would have been started.
            l.launch = [this](ArcadeHubLaunch launch) -> QCoro::Task<bool> {
                launches << qMakePair(launch.game.id, launch.level);
                co_return true;
            };
            l.buyOrEquip = [this](QString slug, ArcadeCosmetic item,
                                  bool owned) -> QCoro::Task<DodarAderur> {
                // The call is noted before the failure is thrown, so a refused purchase also
                // leaves its entry. An entry reads like "buy", the player's slug and the item id,
                // with "equip" in front for an item already owned.
                storeCalls
                    << QStringLiteral("%1 %2 %3").arg(owned ? "equip" : "buy", slug, item.id);
                if (storeFails)
                    throw TessalyException(QStringLiteral("The rewards service said no."));
                co_return wallet;
            };
            return l;
        };
        // A new current player for each test, so a player chosen in one test is not carried into
        // the next. The cloud service, in contrast, is the shared instance.
        services->currentPlayer = std::make_shared<CurrentArcadePlayer>();
        services->cloud = &ArcadeCloudService::instance();
        // Kept as a pointer to const. A test that needs other services copies the object, changes
        // the copy and puts it here before it opens a hub, as an open hub holds on to what it was
        // given.
        hubServices = services;
    }

    // The inputs are taken by value, so a test can use its own copy again for another hub. The
    // default guest slug is replaced by the fixture's player, whose journal holds the saved
    // sessions. A slug set by the test is left alone, while the name is always Kiran.
    std::unique_ptr<ArcadePlatformScreen> openHub(ArcadeHubInputs in = {}) {
        if (in.studentSlug == ArcadeRoutePlayer::kGuestSlug)
            in.studentSlug = kPlayer;
        in.studentName = QStringLiteral("Kiran");
        auto screen = std::make_unique<ArcadePlatformScreen>(hubServices, std::move(in));
        screen->resize(1280, 720);
        screen->show();
        // Returns once the hub has loaded and holds a snapshot, so tests can use the snapshot
        // directly. This is an EXPECT because the fatal ASSERT macros need a function that returns
        // void.
        EXPECT_TRUE(
            waitUntil([&] { return !screen->state().loading() && screen->state().snapshot(); }));
        QCoreApplication::processEvents();
        return screen;
    }

    // Stores the sessions one after the other and waits for each. Call it before openHub, which
    // loads the journal while opening; a hub that is already open is not told of them here.
    void save(const QList<ArcadeGameSession>& sessions) {
        ArcadePlatformStore store = open();
        for (const ArcadeGameSession& s : sessions)
            test::runTask(store.saveSession(s));
    }

    // Visibility is judged relative to root: a label inside a hidden page is left out, but root
    // itself need not be on screen. That lets it read a dialog that has not been shown.
    static QStringList texts(QWidget* root, const char* name) {
        QStringList out;
        for (QLabel* l : root->findChildren<QLabel*>(QString::fromLatin1(name)))
            if (l->isVisibleTo(root))
                out << l->text();
        return out;
    }
    // The game is found through the gameId property, not the title, so the lookup does not depend
    // on the language. Null means no visible card, which some tests ask for and others have to
    // rule out before using it.
    static QPushButton* card(QWidget* root, const QString& gameId) {
        for (QPushButton* b : root->findChildren<QPushButton*>(QStringLiteral("hub-game-card")))
            if (b->property("gameId").toString() == gameId && b->isVisibleTo(root))
                return b;
        return nullptr;
    }
    // Matches on part of the text and returns the first hit, so the text given should fit one
    // button alone. Null means that none is visible.
    static QPushButton* button(QWidget* root, const QString& text) {
        for (QPushButton* b : root->findChildren<QPushButton*>())
            if (b->text().contains(text) && b->isVisibleTo(root))
                return b;
        return nullptr;
    }
    // Two passes of the event loop, so that work queued by the handlers of the first pass also
    // runs before the test looks at the page.
    void go(ArcadePlatformScreen& s, ArcadePlatformPage page) {
        s.state().go(page);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<const ArcadeHubServices> hubServices;
    // Answers isChildDevice. It has to be set before the hub is opened, which is when the tests
    // find the hub restricted.
    bool childDevice = false;
    bool storeFails = false;
    DodarAderur wallet = DodarAderur::defaultAppearance();
    // Tells whether the wallet's figures can be taken as real. It is separate from the wallet
    // because a figure of 0 alone does not say whether it is known.
    bool walletKnown = true;
    std::optional<QString> rewardKey;
    QList<QPair<QString, int>> launches;
    QStringList storeCalls;
};

} // namespace

TEST_F(ArcadePagesTest, PlayPageSearchChipsAndGrid) {
    auto hub = openHub();
    go(*hub, ArcadePlatformPage::play);
    auto* search = hub->findChild<QLineEdit*>(QStringLiteral("hub-search"));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->placeholderText(), "Search games");
    EXPECT_NE(card(hub.get(), "cargo_recall"), nullptr);
    // A query without a hit has to remove the section headings as well as the cards, so no heading
    // is left above an empty section.
    search->setText(QStringLiteral("zzqx nothing"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(texts(hub.get(), "hub-section-title").isEmpty());
    QPushButton* refresh = button(hub.get(), "Refresh games");
    ASSERT_NE(refresh, nullptr);
    EXPECT_FALSE(refresh->isEnabled());
    // A world chosen on the journey clears the query and the field with it.
    hub->pages()->chooseWorld(QStringLiteral("maths"));
    QCoreApplication::processEvents();
    EXPECT_EQ(search->text(), QString());
    // The field and the query behind it are checked apart, since clearing one does not prove that
    // the other was cleared.
    EXPECT_EQ(hub->pages()->query(), QString());
    EXPECT_EQ(hub->pages()->section(), DevelopmentalSection::maths);
    EXPECT_NE(card(hub.get(), "meteor_maths"), nullptr);
    // Section and search text are both reset before the next filter, so the spelling_bee card can
    // be found through the auditory section alone.
    hub->pages()->setSection(std::nullopt);
    search->setText(QString());
    hub->pages()->setSection(DevelopmentalSection::auditory);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QPushButton* bee = card(hub.get(), "spelling_bee");
    ASSERT_NE(bee, nullptr);
    EXPECT_TRUE(texts(bee, "hub-card-title").contains("Listen & Spell"));

    // The grid is resized on its own to see that the widget applies the column rule when its width
    // changes: 749 gives two columns, 750 three. It is declared after the hub and so destroyed
    // before it, which it needs because it uses the hub's pages.
    ArcadeGameGrid grid(hub->pages(), Rules::playCandidates({}, {}, false));
    grid.resize(749, 400);
    grid.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.columns(), 2);
    grid.resize(750, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.columns(), 3);
}

TEST_F(ArcadePagesTest, TheMissionFormOffersMissionGamesOnlyAndNoMap) {
    ArcadeHubInputs in;
    // This input alone switches the hub to the mission form, in which the journey map is not
    // built.
    in.familyMissionChoice = true;
    auto hub = openHub(in);
    ASSERT_EQ(hub->presentation(), ArcadePresentation::missionChoice);
    EXPECT_EQ(hub->findChild<QWidget*>(QStringLiteral("hub-journey")), nullptr);
    const auto cards = hub->findChildren<QPushButton*>(QStringLiteral("hub-game-card"));
    // Without this assertion the loop over the cards would also pass on a page with no cards.
    ASSERT_FALSE(cards.isEmpty());
    for (QPushButton* c : cards)
        EXPECT_TRUE(Rules::missionGames().contains(c->property("gameId").toString()));
    EXPECT_TRUE(texts(hub.get(), "hub-page-title").contains("Play your assigned mission"));
}

TEST_F(ArcadePagesTest, DetailSheetStepsStartAndStageGames) {
    auto hub = openHub();
    ArcadeHubPages* pages = hub->pages();
    // Stage games go to their levels, never the sheet.
    for (const char* id : {"space_scan", "hangman", "cargo_recall"}) {
        pages->detail(*ArcadeGameRepository::byId(QString::fromLatin1(id)));
        EXPECT_EQ(pages->openSheet(), nullptr) << id;
    }
    // The three stage games each led to a launch. The test waits for the hub to be idle too and
    // then empties the list, so that the counts below begin at zero.
    ASSERT_TRUE(waitUntil([&] { return launches.size() == 3 && !hub->state().busy(); }));
    launches.clear();
    // A planned game shows its text and no start; "Soon" still opens it.
    const ArcadeGameDefinition* planned = nullptr;
    // The games are picked from the repository by their properties and not by id, so the test
    // keeps working when the catalogue changes. Stage games are passed over because they do not
    // open a sheet.
    const ArcadeGameDefinition* single = nullptr;
    const ArcadeGameDefinition* multi = nullptr;
    for (const ArcadeGameDefinition& g : ArcadeGameRepository::all()) {
        if (Rules::stageGames().contains(g.id))
            continue;
        // The number of practice steps comes from the developmental catalogue, while whether a
        // game can be played comes from the game itself. One step or several decides whether the
        // sheet offers a choice.
        const auto& steps = DevelopmentalCatalogue::byId(g.id).steps;
        if (!g.playable() && !planned)
            planned = &g;
        else if (g.playable() && steps.size() == 1 && !single)
            single = &g;
        else if (g.playable() && steps.size() > 1 && !multi)
            multi = &g;
    }
    ASSERT_NE(planned, nullptr);
    pages->detail(*planned);
    ASSERT_NE(pages->openSheet(), nullptr);
    // The sheet opens for a planned game, but starting is ruled out and the text says why.
    EXPECT_FALSE(pages->openSheet()->canStart());
    EXPECT_TRUE(
        pages->openSheet()->text().contains("Coming soon. Vessa is preparing this mission."));
    pages->openSheet()->close();
    QCoreApplication::processEvents();
    // A game with one step is checked if the catalogue has one. The planned game and the one with
    // several steps are required by the test.
    if (single) {
        pages->detail(*single);
        ASSERT_NE(pages->openSheet(), nullptr);
        EXPECT_FALSE(pages->openSheet()->hasStepChoice());
        EXPECT_TRUE(pages->openSheet()->text().contains("Practise this task at your own pace."));
        pages->openSheet()->close();
        QCoreApplication::processEvents();
    }
    ASSERT_NE(multi, nullptr);
    pages->detail(*multi);
    ArcadeDetailSheet* sheet = pages->openSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->hasStepChoice());
    // The last step is chosen because it differs from the first in a game with several, so a
    // launch that ignored the choice and began at the first step would be noticed.
    const int last = DevelopmentalCatalogue::byId(multi->id).steps.last();
    sheet->chooseStep(last);
    EXPECT_TRUE(
        sheet->text().contains(QStringLiteral("Practice step %1 \u00b7 English").arg(last)));
    sheet->start();
    ASSERT_TRUE(waitUntil([&] { return launches.size() == 1; }));
    // The chosen step reaches the launch link as the level.
    EXPECT_EQ(launches.first(), qMakePair(multi->id, last));
    ASSERT_TRUE(waitUntil([&] { return !hub->state().busy(); }));

    // A start after a reload only closes the sheet.
    pages->detail(*multi);
    sheet = pages->openSheet();
    ASSERT_NE(sheet, nullptr);
    // The sheet was opened on the state before this load. Once the load is through, start on that
    // old sheet must not launch, so the count stays at the one launch from above.
    hub->state().load().start();
    ASSERT_TRUE(waitUntil([&] { return !hub->state().loading(); }));
    sheet->start();
    QCoreApplication::processEvents();
    EXPECT_EQ(launches.size(), 1);
}

TEST_F(ArcadePagesTest, StatisticsPageListsMilestonesBestsAndRecent) {
    QList<ArcadeGameSession> sessions;
    // Seven sessions of one game at one difficulty: seven tiles among the recent results but a
    // single personal best, and three missions short of the milestone at 10.
    for (int i = 0; i < 7; ++i)
        sessions << played(QStringLiteral("m%1").arg(i), "cargo_recall", i);
    save(sessions);
    auto hub = openHub();
    go(*hub, ArcadePlatformPage::stats);
    EXPECT_TRUE(texts(hub.get(), "hub-milestone-line")
                    .contains("7 missions \u00b7 3 to your 10-mission milestone"));
    EXPECT_EQ(hub->findChildren<QPushButton*>(QStringLiteral("hub-result-tile")).size(), 7);
    EXPECT_EQ(hub->findChildren<QPushButton*>(QStringLiteral("hub-best-tile")).size(), 1);
    EXPECT_TRUE(texts(hub.get(), "hub-figure").contains("7 games"));
    // The dialog is read without being shown by the test, which works because texts judges
    // visibility relative to the dialog. The test deletes it itself, before the hub goes.
    QDialog* dialog = hub->pages()->resultDialog(hub->state().snapshot()->sessions.last());
    EXPECT_TRUE(texts(dialog, "hub-dialog-text").join('\n').startsWith("Saved on this device"));
    delete dialog;
}

TEST_F(ArcadePagesTest, ChecksPageAndPurchaseWhenRestricted) {
    // Set before opening, so the hub comes up restricted to the child.
    childDevice = true;
    auto hub = openHub();
    ASSERT_TRUE(hub->state().restricted());
    go(*hub, ArcadePlatformPage::assess);
    EXPECT_EQ(button(hub.get(), "Information for parents"), nullptr);
    // The restriction takes away the button for parents and leaves the checks themselves on the
    // page.
    EXPECT_FALSE(hub->findChildren<QPushButton*>(QStringLiteral("hub-game-card")).isEmpty());
    go(*hub, ArcadePlatformPage::store);
    EXPECT_TRUE(
        texts(hub.get(), "hub-guardian-notice")
            .contains("Ask your guardian to manage your collection, purchases or account."));
    EXPECT_FALSE(hub->pages()->storeWallet().canPurchase());
    // Goes past the page and asks the hub state directly, so the refusal has to come from the
    // purchase itself and not just from a missing button. The pass of the event loop gives a wrong
    // call the chance to be recorded.
    detachPurchase(*hub, builtInCosmetics().last());
    QCoreApplication::processEvents();
    EXPECT_TRUE(storeCalls.isEmpty());
}

TEST_F(ArcadePagesTest, PurchaseBuysOrEquipsAndReportsOneFailureText) {
    auto hub = openHub();
    ASSERT_FALSE(hub->state().restricted());
    go(*hub, ArcadePlatformPage::assess);
    EXPECT_NE(button(hub.get(), "Information for parents"), nullptr);
    QStringList notices;
    // Collects the messages the hub would show. That no message appears after buying or equipping
    // a cosmetic is checked just as the wording of the others is.
    QObject::connect(&hub->state(), &ArcadeHubState::notice, [&](QString t) { notices << t; });
    ArcadeCosmetic free;
    ArcadeCosmetic priced;
    // Takes the first free item and the last priced one. The id check keeps later free items from
    // replacing the first.
    for (const ArcadeCosmetic& c : builtInCosmetics()) {
        if (c.price > 0)
            priced = c;
        else if (free.id.isEmpty())
            free = c;
    }
    // Owning decides what purchase does: the free item belongs to the default wallet and is
    // equipped, the priced one does not and is bought.
    ASSERT_TRUE(hub->state().wallet().owns(free));
    ASSERT_FALSE(hub->state().wallet().owns(priced));
    detachPurchase(*hub, free);
    ASSERT_TRUE(waitUntil([&] { return storeCalls.size() == 1 && !hub->state().busy(); }));
    detachPurchase(*hub, priced);
    ASSERT_TRUE(waitUntil([&] { return storeCalls.size() == 2 && !hub->state().busy(); }));
    EXPECT_EQ(storeCalls, (QStringList{"equip " + kPlayer + " " + free.id,
                                       "buy " + kPlayer + " " + priced.id}));
    EXPECT_TRUE(notices.isEmpty());
    // A copy of the priced item with another type. A physical reward has to be collected, so its
    // success brings a notice, where a cosmetic's brings none.
    ArcadeCosmetic reward = priced;
    reward.itemType = QStringLiteral("physical_reward");
    reward.name = QStringLiteral("Sticker pack");
    detachPurchase(*hub, reward);
    ASSERT_TRUE(waitUntil([&] { return notices.size() == 1 && !hub->state().busy(); }));
    EXPECT_EQ(notices.last(), "Sticker pack redeemed! Collect it at your centre.");
    // The service's own error text is not passed on. The learner reads one fixed text, which also
    // says that the collection is unharmed.
    storeFails = true;
    detachPurchase(*hub, priced);
    ASSERT_TRUE(waitUntil([&] { return notices.size() == 2 && !hub->state().busy(); }));
    EXPECT_EQ(notices.last(), "Your purchase was not completed. Your saved collection is safe.");
}

TEST_F(ArcadePagesTest, HomePageRailsChipsAndBadges) {
    {
        auto hub = openHub();
        EXPECT_TRUE(texts(hub.get(), "hub-section-title").contains("Picked for you"));
        // Nothing has been played yet, so the rails that depend on history are left out, and the
        // streak stands at 0.
        EXPECT_FALSE(texts(hub.get(), "hub-section-title").contains("Keep exploring"));
        EXPECT_FALSE(texts(hub.get(), "hub-section-title").contains("Your next discoveries"));
        EXPECT_NE(button(hub.get(), "0 day streak"), nullptr);
        EXPECT_TRUE(texts(hub.get(), "hub-greeting").contains("Hi, Kiran!"));
        // The showcase names no player here; the rails grow with the platform's text scale.
        EXPECT_EQ(texts(hub.get(), "showcase-heading"), QStringList{"Next in your Arcade"});
        // The rail's height follows the text scale, 222 at 1.0 and 444 at 2.0, so that larger text
        // is not cut off. Leaving the home page and coming back has it built again under the new
        // scale.
        for (const auto& [scale, height] : {std::pair(1.0, 222), std::pair(2.0, 444)}) {
            platform::overrideUiSettings(scale, std::nullopt);
            go(*hub, ArcadePlatformPage::play);
            go(*hub, ArcadePlatformPage::home);
            auto* rail = hub->findChild<QWidget*>(QStringLiteral("hub-rail"));
            ASSERT_NE(rail, nullptr);
            EXPECT_EQ(rail->maximumHeight(), height) << scale;
        }
        // The override holds for the whole process, so it has to be taken back or later tests
        // would run with double-sized text.
        platform::overrideUiSettings(std::nullopt, std::nullopt);
        // The maths chip opens the play page filtered, "All" not chosen.
        QPushButton* maths = nullptr;
        // Qt reads a single & in a button's text as the mark for a shortcut key, so the chip holds
        // two to show one.
        for (QPushButton* b : hub->findChildren<QPushButton*>(QStringLiteral("hub-chip")))
            if (b->text() == "Numbers && Maths")
                maths = b;
        ASSERT_NE(maths, nullptr);
        maths->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(hub->state().page(), ArcadePlatformPage::play);
        EXPECT_EQ(hub->pages()->section(), DevelopmentalSection::maths);
        const auto chips = hub->findChildren<QPushButton*>(QStringLiteral("hub-chip"));
        ASSERT_FALSE(chips.isEmpty());
        // The first chip stands for "All". It must be unchecked now that a section is chosen.
        EXPECT_FALSE(chips.first()->isChecked());
    }
    // The first hub is closed by the end of its block. The sessions and the wallet are put in
    // place before the second one opens, which then has a history to show.
    save({played("a", "cargo_recall", 1), played("b", "word_rocket", 2)});
    // An account that cannot be reached: the chip has to show a dash and not 0 Razur.
    wallet = accountWallet(std::nullopt, true);
    auto hub = openHub();
    // The rails and the wallet come with the home's first build, which may take a later turn.
    EXPECT_TRUE(waitUntil([&] {
        return texts(hub.get(), "hub-section-title").contains("Keep exploring") &&
               button(hub.get(), QStringLiteral("\u2014 Razur")) != nullptr;
    }));
}

TEST_F(ArcadePagesTest, SupportSuggestionOnlyContinuesWhenRestricted) {
    childDevice = true;
    auto hub = openHub();
    // The hook is replaced after the hub has opened, so the home page is left and entered again to
    // have it asked. It always says yes, which leaves the restriction as the one reason why the
    // offer of professional support is missing.
    hub->pages()->shouldSuggestSupport = [](const ArcadePlatformSnapshot&) { return true; };
    go(*hub, ArcadePlatformPage::play);
    go(*hub, ArcadePlatformPage::home);
    EXPECT_NE(button(hub.get(), "Continue practising"), nullptr);
    EXPECT_EQ(button(hub.get(), "Get professional support"), nullptr);
}

TEST_F(ArcadePagesTest, SkillsAndSupportPagesHandTheParentsRequestsOn) {
    int requests = 0;
    QStringList missions;
    QStringList handoffs;
    // The fixture's services are const, so a copy is changed and put in their place. The copied
    // links still read this fixture's fields.
    auto services = std::make_shared<ArcadeHubServices>(*hubServices);
    auto out = std::make_shared<ArcadeHubHandoffs>();
    // With no parent signed in, the request for the parent's area has to go to the login and not
    // to the dashboard.
    out->parentSignedIn = [] { return false; };
    out->toParentDashboard = [&](QWidget*) { handoffs << "dashboard"; };
    out->toPublicLogin = [&](QWidget*) { handoffs << "login"; };
    services->handoffs = out;
    hubServices = services;

    ArcadeHubInputs in;
    in.parentView = true;
    // These two callbacks come from whoever opens the hub. While they are set, the pages hand the
    // parent's request to them.
    in.onRequestProfessionalAssessment = [&] { ++requests; };
    in.onCreateMission = [&](const ArcadeGameDefinition& g) { missions << g.id; };
    {
        auto hub = openHub(in);
        go(*hub, ArcadePlatformPage::skills);
        // An empty page text means the page itself is shown and not a notice in its place.
        EXPECT_EQ(hub->pageText(), QString());
        ASSERT_NE(hub->findChild<ArcadeSkillInsights*>(), nullptr);
        EXPECT_NE(hub->findChild<QWidget*>(QStringLiteral("arcadeInsightProviderBridge")), nullptr);
        auto* mission = hub->findChild<QPushButton*>(QStringLiteral("arcadeInsightMission"));
        ASSERT_NE(mission, nullptr);
        mission->click();
        EXPECT_EQ(missions.size(), 1);
        // The report is worked out once for the snapshot, however often the page is built.
        go(*hub, ArcadePlatformPage::home);
        go(*hub, ArcadePlatformPage::skills);
        // The keeper is looked up once and stays valid while pages come and go. Its counter tells
        // whether a report was worked out again: the second visit to the same snapshot leaves it
        // at 1.
        QObject* keeper = hub->pages()->findChild<QObject*>(QStringLiteral("arcadeHubSupport"));
        ASSERT_NE(keeper, nullptr);
        EXPECT_EQ(keeper->property("insightReports").toInt(), 1);
        // A new snapshot is a new report.
        ArcadePlatformStore store = open();
        // Saves a session and hands the resulting snapshot straight to the hub, without a reload.
        // The report made for the old snapshot no longer fits, so the count goes to 2.
        hub->state().takeSaved(test::runTask(store.saveSession(played("n", "cargo_recall", 1))),
                               std::nullopt);
        go(*hub, ArcadePlatformPage::skills);
        EXPECT_EQ(keeper->property("insightReports").toInt(), 2);

        go(*hub, ArcadePlatformPage::support);
        auto* page = hub->findChild<ArcadeSupportPage*>();
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->suggesting());
        hub->findChild<SpaceButton*>(QStringLiteral("arcadeGetProfessionalSupport"))->click();
        EXPECT_EQ(requests, 1);
    }
    // Without the opener's request the dialog offers the parent's own area: the login here.
    in.onRequestProfessionalAssessment = nullptr;
    {
        auto hub = openHub(in);
        go(*hub, ArcadePlatformPage::support);
        hub->findChild<SpaceButton*>(QStringLiteral("arcadeGetProfessionalSupport"))->click();
        auto* enrol = hub->findChild<QPushButton*>(QStringLiteral("arcadeOpenParentEnrolment"));
        ASSERT_NE(enrol, nullptr);
        enrol->click();
        EXPECT_EQ(handoffs, QStringList{"login"});
    }
    // Restricted to the child: no parent actions on the skills page, the guardian's notice in
    // place of the support page.
    childDevice = true;
    // The request is available again, so the final count of 1 shows that the restricted hub does
    // not use it.
    in.onRequestProfessionalAssessment = [&] { ++requests; };
    auto hub = openHub(in);
    go(*hub, ArcadePlatformPage::skills);
    ASSERT_NE(hub->findChild<ArcadeSkillInsights*>(), nullptr);
    EXPECT_EQ(hub->findChild<QPushButton*>(QStringLiteral("arcadeInsightMission")), nullptr);
    EXPECT_EQ(hub->findChild<QWidget*>(QStringLiteral("arcadeInsightProviderBridge")), nullptr);
    go(*hub, ArcadePlatformPage::support);
    EXPECT_EQ(hub->findChild<ArcadeSupportPage*>(), nullptr);
    // The restricted hub puts the guardian's notice in place of the support page, so no button is
    // left from which a request could start.
    EXPECT_EQ(hub->pageText(), ArcadePlatformScreen::kGuardianNotice);
    EXPECT_EQ(requests, 1);
}

TEST_F(ArcadePagesTest, TheStorePageFollowsAPurchaseInPlace) {
    // Declared before the hub and so destroyed after it. The services hold plain pointers to its
    // rewards and artwork, which have to stay valid while the hub is open.
    test::Components components;
    auto services = std::make_shared<ArcadeHubServices>(*hubServices);
    services->catalogueCache = std::make_shared<StoreCatalogueCache>(
        database.helper(), [] { return QStringLiteral("https://gateway.example"); });
    services->rewards = components.rewards.get();
    services->artwork = components.artwork.get();
    services->transport = components.transport;
    hubServices = services;
    auto hub = openHub();
    go(*hub, ArcadePlatformPage::store);
    // A QPointer turns null when its widget is deleted, so it shows whether the store survives the
    // purchase or is replaced by a new one.
    QPointer<ArcadeStoreContent> store = hub->findChild<ArcadeStoreContent*>();
    ASSERT_TRUE(store);
    ArcadeCosmetic free;
    for (const ArcadeCosmetic& c : builtInCosmetics())
        if (c.price == 0 && free.id.isEmpty())
            free = c;
    int busyShown = 0;
    // Events are processed inside the signal, so that a queued update reaches the store while the
    // hub is still busy. Otherwise the purchase could be over before the store had been seen in
    // its busy state.
    QObject::connect(&hub->state(), &ArcadeHubState::changed, [&] {
        QCoreApplication::processEvents();
        if (hub->state().busy() && store && store->inputs().busy)
            ++busyShown;
    });
    detachPurchase(*hub, free);
    ASSERT_TRUE(waitUntil([&] { return storeCalls.size() == 1 && !hub->state().busy(); }));
    QCoreApplication::processEvents();
    // The same page, idle again, with the wallet the purchase left.
    EXPECT_EQ(hub->findChild<ArcadeStoreContent*>(), store.data());
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->inputs().busy);
    // At least one, because how often the hub reports a change during a purchase is not fixed.
    EXPECT_GE(busyShown, 1);
}

// The parent's shop shows the wallet's empty form while its figures are not known, and the figures
// once they are, a real 0 among them; a rewards account's figures are always the learner's.
TEST_F(ArcadePagesTest, TheShopShowsTheEmptyWalletUntilItsFiguresAreKnown) {
    test::Components components;
    auto services = std::make_shared<ArcadeHubServices>(*hubServices);
    services->catalogueCache = std::make_shared<StoreCatalogueCache>(
        database.helper(), [] { return QStringLiteral("https://gateway.example"); });
    services->rewards = components.rewards.get();
    services->artwork = components.artwork.get();
    services->transport = components.transport;
    hubServices = services;
    rewardKey = QStringLiteral("scope");
    // The balance is what was earned less what was spent, 4000 - 1500 = 2500 units, shown as 2.5.
    DodarAderur::Fields account;
    account.usesRewardAccount = true;
    account.accountEarnedUnits = 4000;
    account.accountSpentUnits = 1500;
    account.accountBalanceUnits = 2500;
    // The first two rows hold the same wallet and differ in whether it is known, which turns a
    // dash into a 0. The last row is marked as not known and still shows its figure, because a
    // rewards account does not depend on that flag.
    const struct {
        const char* name;
        bool known;
        DodarAderur wallet;
        const char* amount;
        const char* line;
    } rows[] = {
        {"not known yet", false, DodarAderur::fromData(0, Json::object()), "\u2014",
         "\u2014 Razur in your existing wallet"},
        {"a real 0", true, DodarAderur::fromData(0, Json::object()), "0",
         "0 Razur in your existing wallet"},
        {"a local figure", true, DodarAderur::fromData(7, Json::object()), "7",
         "7 Razur in your existing wallet"},
        {"a rewards account", false, DodarAderur(account), "2.5",
         "2.5 Razur in your existing wallet"},
    };
    // The first row is set before the hub opens, so it tests the first reading. The rows after it
    // test an open hub that has to follow a change.
    walletKnown = rows[0].known;
    wallet = rows[0].wallet;
    ArcadeHubInputs in;
    in.libraryOnly = true;
    in.initialTab = QStringLiteral("store");
    auto hub = openHub(in);
    for (const auto& row : rows) {
        if (&row != &rows[0]) {
            walletKnown = row.known;
            wallet = row.wallet;
            // Tells the open hub that this player's progress has changed, which makes it read the
            // wallet again.
            gamification::ProgressChanges::instance().notify(kPlayer);
            // The result is not checked here. If the amount never arrives, the comparisons below
            // fail and name the row.
            waitUntil([&] {
                auto* amount = hub->findChild<RederIruzav*>(QStringLiteral("walletAmount"));
                return amount && amount->amountText() == QString::fromUtf8(row.amount);
            });
        }
        QCoreApplication::processEvents();
        // The store and the amount are looked up anew for each row, since a change may have built
        // them again and an old pointer would then be invalid.
        auto* store = hub->findChild<ArcadeStoreContent*>();
        ASSERT_TRUE(store) << row.name;
        auto* amount = hub->findChild<RederIruzav*>(QStringLiteral("walletAmount"));
        ASSERT_TRUE(amount) << row.name;
        EXPECT_EQ(amount->amountText(), QString::fromUtf8(row.amount)) << row.name;
        EXPECT_TRUE(texts(hub.get(), "hub-muted").contains(QString::fromUtf8(row.line)))
            << row.name;
        // The dash has to go together with a wallet marked as unavailable that can neither buy nor
        // equip, so an unknown figure cannot lead to a purchase.
        const bool empty = QString::fromUtf8(row.amount) == u"\u2014";
        EXPECT_EQ(store->inputs().wallet.unavailable(), empty) << row.name;
        if (empty)
            EXPECT_FALSE(store->inputs().wallet.canPurchase() || store->inputs().wallet.canEquip())
                << row.name;
    }
}

TEST_F(ArcadePagesTest, PageTitlesFollowAnAfrikaansProfile) {
    ArcadePlatformStore store = open();
    ArcadeProfile profile = test::runTask(store.load()).profile;
    profile.language = QStringLiteral("af");
    // Saved before the hub opens, as the hub takes its language from the profile it loads.
    test::runTask(store.saveProfile(profile));
    auto hub = openHub();
    const struct {
        ArcadePlatformPage page;
        const char* title;
    } rows[] = {
        {ArcadePlatformPage::play, "Vind jou volgende missie"},
        {ArcadePlatformPage::adventures, "Vessa se Sterrepad"},
        {ArcadePlatformPage::readyForSchool, "Gereed vir skool"},
        {ArcadePlatformPage::stats, "My statistiek"},
        {ArcadePlatformPage::skills, "My vaardighede"},
        {ArcadePlatformPage::razur, "My Razur"},
        {ArcadePlatformPage::achievements, "Jou ontdekkings"},
    };
    for (const auto& row : rows) {
        go(*hub, row.page);
        EXPECT_TRUE(texts(hub.get(), "hub-page-title").contains(QString::fromUtf8(row.title)))
            << row.title;
    }
    go(*hub, ArcadePlatformPage::play);
    // The placeholder is checked as well as the titles, since it is set on the field and not on a
    // label that texts would find.
    EXPECT_EQ(hub->findChild<QLineEdit*>(QStringLiteral("hub-search"))->placeholderText(),
              "Soek speletjies");
}

// Every page of an Afrikaans player, in the full hub and in the student library, carries none
// of the English phrases the hub once showed in its place.
TEST_F(ArcadePagesTest, AnAfrikaansPlayersPagesHoldNoEnglishPhrases) {
    test::Components components;
    auto services = std::make_shared<ArcadeHubServices>(*hubServices);
    services->catalogueCache = std::make_shared<StoreCatalogueCache>(
        database.helper(), [] { return QStringLiteral("https://gateway.example"); });
    services->rewards = components.rewards.get();
    services->artwork = components.artwork.get();
    services->transport = components.transport;
    hubServices = services;
    ArcadePlatformStore store = open();
    ArcadeProfile profile = test::runTask(store.load()).profile;
    profile.language = QStringLiteral("af");
    test::runTask(store.saveProfile(profile));
    // The test looks for each phrase anywhere in the text, upper and lower case told apart. A
    // short entry such as NEW therefore matches inside a longer word in capitals too.
    const QStringList english{"My Skill Packs",
                              "My Checks",
                              "Learning progress",
                              "Tessaly shop",
                              "Ready for School",
                              "NEW",
                              "PLAYABLE",
                              "LIMITED CONTENT",
                              "COMING SOON / PLANNED",
                              "Information for parents",
                              "minutes played",
                              "day streak",
                              "Best streak",
                              "Practice level",
                              "practice XP",
                              "Practice XP tracks",
                              "Your practice is saved separately",
                              "Choose a skill to begin",
                              "Complete a mission to begin",
                              "Your first completed mission",
                              "Ready for your first",
                              "Arcade history",
                              "Golden orbit",
                              "Moon Explorer",
                              "Cosmic Captain",
                              "Space Cadet",
                              "A golden ring",
                              "Every adventure starts here",
                              "Your Arcade is getting ready"};
    // Gathers the visible labels and buttons. The line break between them keeps a phrase from
    // being found across the end of one text and the start of the next.
    const auto shown = [](QWidget* root) {
        QStringList out;
        for (QLabel* l : root->findChildren<QLabel*>())
            if (l->isVisibleTo(root))
                out << l->text();
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(root))
                out << b->text();
        return out.join(u'\n');
    };
    const QList<ArcadePlatformPage> pages{
        ArcadePlatformPage::play,           ArcadePlatformPage::skillPacks,
        ArcadePlatformPage::readyForSchool, ArcadePlatformPage::adventures,
        ArcadePlatformPage::assess,         ArcadePlatformPage::store,
        ArcadePlatformPage::stats,          ArcadePlatformPage::skills,
        ArcadePlatformPage::achievements,   ArcadePlatformPage::razur};
    // The application itself speaks English around the hub.
    ui::TessalyLanguageScope application(nullptr, {QStringLiteral("en"), nullptr});
    application.resize(1280, 720);
    application.show();
    for (const bool library : {false, true}) {
        ArcadeHubInputs in;
        in.studentLibrary = library;
        auto hub = openHub(in);
        // Giving a widget a new parent hides it, so it is shown again. The unique_ptr still
        // deletes the hub at the end of each round, and a deleted child takes itself off its
        // parent, so the scope does not delete it a second time.
        hub->setParent(&application);
        hub->show();
        test::pump(5);
        for (const ArcadePlatformPage page : pages) {
            go(*hub, page);
            test::pump(5);
            const QString text = shown(hub.get());
            for (const QString& phrase : english)
                EXPECT_FALSE(text.contains(phrase))
                    << (library ? "library " : "hub ") << arcadeEnumText(page).toStdString() << ": "
                    << phrase.toStdString();
        }
        // What stands in their place.
        go(*hub, ArcadePlatformPage::stats);
        // The absence of English would also hold for an empty page. These checks ask for the
        // Afrikaans texts and so prove that the pages were filled.
        EXPECT_TRUE(shown(hub.get()).contains("0 minute gespeel"));
        go(*hub, ArcadePlatformPage::assess);
        EXPECT_TRUE(shown(hub.get()).contains("Inligting vir ouers"));
        go(*hub, ArcadePlatformPage::store);
        // Waits for the text, because the store's content may come later than the page itself.
        EXPECT_TRUE(waitUntil([&] { return shown(hub.get()).contains("Goue wentelbaan"); }));
        go(*hub, ArcadePlatformPage::play);
        if (!library) // the library's play page is the kid game library
            EXPECT_TRUE(shown(hub.get()).contains("SPEELBAAR"));
    }
}

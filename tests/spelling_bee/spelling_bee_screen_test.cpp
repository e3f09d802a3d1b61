/*
 * Runs SpellingBeeScreen as a real widget over a temporary database, with a silent voice and an
 * arcade cloud that has no session, and checks what the player sees and what is saved. services()
 * supplies the screen's links. A test builds a screen, waits for its controller to finish loading,
 * then either clicks widgets found by object name or calls the controller directly, and pumps the
 * event loop so that the view can follow. Widgets are looked up again after a change, since the
 * view may have been rebuilt. Rewards are checked through the Razur wallet, and most tests end
 * with close(), so that the last save is done before the database goes.
 */
#include "app/core/async.h"
#include "app/core/preferences.h"
#include "app/core/utf8_text.h"
#include "app/db_helper/db_helper.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/arcade/razur_store.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/spelling_bee/bee_controller.h"
#include "app/features/spelling_bee/bee_progress_store.h"
#include "app/features/spelling_bee/bee_voice.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/spelling_bee/spelling_bee_screen.h"
#include "app/ui/navigator.h"
#include "tests/support/coro.h"
#include "tests/support/process_state.h"
#include "tests/support/temp_database.h"
#include "tests/support/widget_harness.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::spelling_bee;
using namespace tessaly::json;
using screens::SpellingBeeScreen;
namespace tt = tessaly::test;

namespace {

// A voice that makes no sound and finishes at once, so a flight moves on without audio or waiting.
struct QuietVoice : BeeVoice {
    // False stands for a telling that did not reach its end, after which the word does not count
    // as heard.
    bool answer = true;
    QCoro::Task<bool> speak(QString, QString, bool) override {
        const bool a = answer;
        co_return a;
    }
    QCoro::Task<bool> speakRecorded(QString, QString, bool) override { co_return true; }
    void retryCloud() override {}
    QCoro::Task<void> stop() override { co_return; }
    void dispose() override {}
    bool speaking() const override { return false; }
    bool audible() const override { return false; }
    QString voiceLabel() const override { return s("Bee voice"); }
    std::optional<QString> notice() const override { return std::nullopt; }
    std::optional<QString> errorText() const override { return std::nullopt; }
};

// An arcade cloud service without a session: the guest's wallet never reaches it.
std::unique_ptr<arcade::ArcadeCloudService> offlineCloud() {
    arcade::ArcadeCloudService::Dependencies d;
    d.readSession = []() -> QCoro::Task<std::optional<arcade::ArcadeCloudSession>> {
        co_return std::nullopt;
    };
    d.allowAuthoritativeWork = [](QString) -> QCoro::Task<bool> { co_return false; };
    d.send = [](http::HttpRequest) -> QCoro::Task<http::HttpResponse> {
        throw std::runtime_error("no network here");
        // Not reached, but it makes the lambda a coroutine, so the exception arrives through the
        // task and not straight out of the call.
        co_return http::HttpResponse{};
    };
    d.gatewayBaseUrl = [] { return QStringLiteral("http://127.0.0.1:9/v1"); };
    // A reference cannot be null, so an unexpected use of the accounts, or of the database below,
    // throws instead.
    d.accounts = []() -> gamification::RewardAccountStore& { throw std::runtime_error("unused"); };
    d.database = []() -> db::DBHelper& { throw std::runtime_error("unused"); };
    return std::make_unique<arcade::ArcadeCloudService>(std::move(d));
}

struct Screen : tt::ProcessStateFixture {
    // Declared before the account store and the cloud, which are used with pointers to it. Members
    // are destroyed in reverse order, so the database goes last.
    tt::TempDatabase db;
    std::shared_ptr<Preferences> preferences = makeMemoryPreferences();
    // Set when the screen asks for its voice, and replaced by the next screen's. It is null until
    // then.
    std::shared_ptr<QuietVoice> voice;
    // The players' wallets as the Razur store reads them from this database.
    gamification::RewardAccountStore accounts{gamification::RewardAccountStore::Dependencies{
        &db.helper(), [](const QString&) {},
        []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }}};
    std::unique_ptr<arcade::ArcadeCloudService> cloud = offlineCloud();
    // Holds plain pointers into the fixture, so whatever uses these links must end before the
    // fixture does.
    arcade::RazurStoreLinks walletLinks() { return {&db.helper(), &accounts, cloud.get()}; }

    void SetUp() override {
        tt::ProcessStateFixture::SetUp();
        // The database is opened before its tables are ensured, and both come before the first
        // screen, whose progress store and wallet work on this database.
        tt::runTask(db.helper().open());
        tt::runTask(db.helper().ensureGameProgressTable());
        tt::runTask(db.helper().ensureStudentGameAwardsTable());
    }
    std::shared_ptr<const screens::SpellingBeeServices> services() {
        screens::SpellingBeeServices sv;
        db::DBHelper* database = &db.helper();
        // Progress goes through the real database store, so the tests can read back what a flight
        // saved.
        sv.progress = [database](QString player, QString gameId,
                                 bool practice) -> std::shared_ptr<BeeProgressStore> {
            arcade::ArcadeXpLinks links;
            // The links that would carry XP beyond this database do nothing; what the store books
            // locally is still written and can be checked.
            links.syncPlayer = [](QString) {};
            links.queueXpEvent = [](QString, Json, QString, QString, qint64) -> QCoro::Task<void> {
                co_return;
            };
            links.mirror = [](QString, QString, Json, QString, qint64) -> QCoro::Task<void> {
                co_return;
            };
            auto xp = std::make_shared<arcade::ArcadeXpStore>(*database, links);
            return std::make_shared<DatabaseBeeProgressStore>(
                *database, std::move(player), std::move(gameId), practice, std::move(xp));
        };
        sv.makeVoice = [this]() -> std::shared_ptr<BeeVoice> {
            voice = std::make_shared<QuietVoice>();
            return voice;
        };
        // The screen gets no rewards object, so the amounts the tests see come from the local
        // wallet.
        sv.makeRewards = [](QString, std::optional<Json>,
                            std::optional<Json>) -> std::shared_ptr<BeeRewards> { return nullptr; };
        sv.readWallet = [links =
                             walletLinks()](QString player) -> QCoro::Task<arcade::DodarAderur> {
            // A local of the coroutine, so the store stays alive in its frame while the read is
            // suspended.
            arcade::RazurStore store(std::move(player), links);
            auto reading = store.read();
            arcade::DodarAderur wallet = co_await std::move(reading);
            co_return wallet;
        };
        sv.playCue = [](QString) -> QCoro::Task<void> { co_return; };
        sv.stopMusic = []() -> QCoro::Task<void> { co_return; };
        // A copy of the shared_ptr, so the link keeps the preferences alive by itself and does not
        // go through the fixture.
        auto prefs = preferences;
        sv.preferences = [prefs] { return prefs; };
        return std::make_shared<const screens::SpellingBeeServices>(std::move(sv));
    }
    // Content words in the form the screen takes them. All of them get the same sentence, which is
    // empty unless a test needs one.
    static Json words(const QStringList& texts, const char* sentence = "") {
        Json list = Json::array();
        for (const QString& t : texts)
            list.push_back(Json{{"text", toStd(t)}, {"source", "test"}, {"sentence", sentence}});
        return list;
    }
};

// Inputs for an arcade stage: its own words and progress key, practice only, and completion to be
// reported. With these the screen starts the flight by itself, where free play waits in the lobby.
SpellingBeeScreen::Inputs stage(QStringList texts) {
    SpellingBeeScreen::Inputs in;
    in.arcadeStage = Json{{"stageId", "s1"}};
    in.contentWords = Json::array();
    for (const QString& t : texts)
        in.contentWords->push_back(Json{{"text", toStd(t)}, {"source", "stage"}});
    in.progressKey = s("spelling_bee:stage:s1");
    in.localPracticeOnly = true;
    in.stageCompletion = true;
    return in;
}

// Searches the whole widget tree by object name and gives null when nothing of that type is there.
// Do not keep the pointer across a change of view, since the widget may have been replaced.
template <class T = QWidget> T* find(QWidget* root, const char* name) {
    return root->findChild<T*>(s(name));
}

// Returns false when loading does not end within waitUntil's limit, so callers assert on it before
// touching the view.
bool loaded(SpellingBeeScreen& screen) {
    return tt::waitUntil([&] { return !screen.controller()->loading(); });
}

// Closing saves without waiting: let that end before the database goes.
void close(std::unique_ptr<SpellingBeeScreen>& screen) {
    screen.reset();
    tt::pump(300);
}

} // namespace

// Learner data can arrive under several names. A bare id 7 gets a prefix and becomes
// "arcade_player:7", while studentNumber 42 stays "42", also when nested. studentSlug wins over
// slug and is trimmed. "VLAK 3" gives level 3 but leaves the language English, and a level without
// a number, like "Grade R", becomes 1.
TEST(SpellingBeeArguments, WhoPlaysWhatLanguageAndLevel) {
    struct Case {
        const char* name;
        QVariantMap args;
        const char* key;
        const char* player;
        const char* language;
        int level;
    };
    // The number sits one map deeper, under "student", and has to give the same key as at the top
    // level.
    const QVariantMap nested{{s("student"), QVariantMap{{s("studentNumber"), 42}}}};
    const Case cases[] = {
        {"no arguments", {}, "arcade_guest", "Explorer", "en-ZA", 1},
        {"studentNumber", {{s("studentNumber"), 42}}, "42", "Explorer", "en-ZA", 1},
        {"nested learner", nested, "42", "Explorer", "en-ZA", 1},
        {"id", {{s("id"), 7}}, "arcade_player:7", "Explorer", "en-ZA", 1},
        {"slug first",
         {{s("studentSlug"), s(" ana ")}, {s("slug"), s("x")}},
         "ana",
         "Explorer",
         "en-ZA",
         1},
        {"vlak level",
         {{s("level"), s("VLAK 3")}, {s("name"), s("Lia")}},
         "arcade_guest",
         "Lia",
         "en-ZA",
         3},
        {"grade R", {{s("level"), s("Grade R")}}, "arcade_guest", "Explorer", "en-ZA", 1},
        {"fifteen", {{s("online_level"), 15}}, "arcade_guest", "Explorer", "en-ZA", 15},
        {"Afrikaans", {{s("language"), s("Afrikaans")}}, "arcade_guest", "Explorer", "af-ZA", 1},
        {"af", {{s("learning_language"), s("af")}}, "arcade_guest", "Explorer", "af-ZA", 1},
        {"Vlak", {{s("language"), s("vLaK")}}, "arcade_guest", "Explorer", "af-ZA", 1},
        {"eng", {{s("language"), s("eng")}}, "arcade_guest", "Explorer", "en-ZA", 1},
        {"other", {{s("language"), s("isiZulu")}}, "arcade_guest", "Explorer", "en-ZA", 1},
    };
    // Fifteen comes through unchanged at this step; the screen itself lowers it to 13 when it
    // makes its selection, as the next test shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto learner = SpellingBeeScreen::learnerOf(c.args);
        EXPECT_EQ(learner.playerKey, s(c.key));
        EXPECT_EQ(learner.name, s(c.player));
        EXPECT_EQ(learner.language, s(c.language));
        EXPECT_EQ(learner.level, c.level);
    }
}

TEST_F(Screen, FreePlayWaitsInTheLobbyAndFollowsTheWordLanguage) {
    SpellingBeeScreen::Inputs in;
    in.contentWords = words({s("cat"), s("dog")});
    auto screen =
        std::make_unique<SpellingBeeScreen>(services(), QVariantMap{{s("online_level"), 15}}, in);
    screen->resize(1280, 720);
    screen->show();
    ASSERT_TRUE(loaded(*screen));
    EXPECT_FALSE(screen->controller()->playing()) << "nothing starts by itself";
    // The learner's level of 15 is brought down to 13 for the selection.
    EXPECT_EQ(screen->controller()->selection().level, 13);
    ASSERT_TRUE(find(screen.get(), "beeLobby"));
    EXPECT_EQ(find<QLabel>(screen.get(), "beeHeadline")->text(), s("Little wings.\nMighty words."));
    EXPECT_TRUE(find<QPushButton>(screen.get(), "beeStart")->isEnabled());
    // The content words are English: in Afrikaans no story is left, and the texts follow.
    find<QPushButton>(screen.get(), "beeLanguageAf")->click();
    // The controller changes first and the widgets follow from the event loop, hence the pump
    // before the texts are read.
    ASSERT_TRUE(tt::waitUntil([&] { return screen->controller()->selection().afrikaans(); }));
    tt::pump(10);
    EXPECT_EQ(find<QLabel>(screen.get(), "beeHeadline")->text(),
              s("Klein vlerkies.\nGroot woorde."));
    EXPECT_FALSE(find<QPushButton>(screen.get(), "beeStart")->isEnabled());
    // The given content words stand in for the expert list too, so this mode does not bring
    // Afrikaans words back.
    find<QPushButton>(screen.get(), "beeModeExpert")->click();
    tt::pump(10);
    EXPECT_FALSE(find<QPushButton>(screen.get(), "beeStart")->isEnabled()) << "expert too";
    close(screen);
}

TEST_F(Screen, AWordIsHeardTypedCheckedAndTheFlightFinishes) {
    SpellingBeeScreen::Inputs in;
    // The accented first letter lets one word exercise the clue and the accent keys as well as the
    // check.
    in.contentWords = Json::array({Json{{"text", "\u00e9clair"}, {"source", "t"}}});
    auto screen = std::make_unique<SpellingBeeScreen>(services(), QVariantMap{}, in);
    screen->resize(1280, 720);
    screen->show();
    ASSERT_TRUE(loaded(*screen));
    // Set before the start button is pressed, because starting a flight tells the word by itself.
    voice->answer = false; // the first telling does not finish
    find<QPushButton>(screen.get(), "beeStart")->click();
    ASSERT_TRUE(tt::waitUntil([&] { return find(screen.get(), "beeSpelling") != nullptr; }));
    auto* check = find<QPushButton>(screen.get(), "beeCheck");
    EXPECT_EQ(check->text().contains(s("Hear the word first")), true);
    auto* field = find<QLineEdit>(screen.get(), "beeAnswer");
    QTest::keyClicks(field, s("clair"));
    tt::pump(10);
    // A draft is not enough: the check stays locked until the word has been heard to its end.
    EXPECT_FALSE(find<QPushButton>(screen.get(), "beeCheck")->isEnabled());
    // The first-letter clue shows the letter as written.
    find<QPushButton>(screen.get(), "beeFirstLetter")->click();
    ASSERT_TRUE(tt::waitUntil([&] { return find(screen.get(), "beeFirstLetterHint") != nullptr; }));
    EXPECT_EQ(find<QLabel>(screen.get(), "beeFirstLetterHint")->text(), s("Starts with: \u00e9"));
    voice->answer = true;
    // This telling finishes, which is what marks the word as heard.
    find<QPushButton>(screen.get(), "beeHear")->click();
    ASSERT_TRUE(tt::waitUntil([&] { return screen->controller()->heard(); }));
    tt::pump(10);
    // An accent key with no cursor in the field goes at the end; with a selection, replaces it.
    find<QPushButton>(screen.get(), "beeAccents")->click();
    tt::pump(10);
    // Opening the accent row may rebuild the view, so the field is fetched again.
    field = find<QLineEdit>(screen.get(), "beeAnswer");
    field->setSelection(0, 0);
    field->clearFocus();
    field->setCursorPosition(field->text().size());
    // This is the selection in force when the key is pressed. It covers the "c" of "clair", so the
    // é takes its place and the draft becomes "élair".
    field->setSelection(0, 1);
    find<QPushButton>(screen.get(), "beeAccent_1")->click(); // é over the selected "c"
    EXPECT_EQ(screen->controller()->round()->draft, s("\u00e9lair"));
    field = find<QLineEdit>(screen.get(), "beeAnswer");
    // setText() does not emit textEdited as typing does, so the draft is also given to the
    // controller directly.
    field->setText(s("\u00e9clair"));
    screen->controller()->draft(s("\u00e9clair"));
    tt::pump(10);
    check = find<QPushButton>(screen.get(), "beeCheck");
    EXPECT_EQ(check->text().contains(s("Check my spelling")), true);
    ASSERT_TRUE(check->isEnabled());
    check->click();
    ASSERT_TRUE(tt::waitUntil([&] { return find(screen.get(), "beeFeedback") != nullptr; }));
    // Once the answer has been judged it can no longer be edited.
    EXPECT_FALSE(find<QLineEdit>(screen.get(), "beeAnswer")->isEnabled());
    // The guest's wallet counts 2 Razur per right word, and the texts say so; the guest books no
    // XP, so none is claimed.
    EXPECT_EQ(find<QLabel>(screen.get(), "beeFeedbackLine")->text(),
              s("A little victory for your hive. +2 RAZUR at the end of your flight."));
    // Taken before the flight ends, because the Razur are counted at its end and not at each
    // answer.
    const qint64 before = screen->wallet().legacyEarned();
    find<QPushButton>(screen.get(), "beeNext")->click();
    // Three separate waits, because the result view, the saved completion and the reloaded wallet
    // need not arrive together. The amount on screen can be trusted to match once the wallet has
    // changed.
    ASSERT_TRUE(tt::waitUntil([&] { return find(screen.get(), "beeResult") != nullptr; }));
    ASSERT_TRUE(tt::waitUntil([&] { return screen->controller()->completed(); }));
    ASSERT_TRUE(tt::waitUntil([&] { return screen->wallet().legacyEarned() != before; }));
    tt::pump(10);
    const qint64 gained = screen->wallet().legacyEarned() - before;
    // One right word at 2 Razur each.
    EXPECT_EQ(gained, 2);
    // The expected text comes from the same formatter the widget uses, so this checks the amount
    // and not the formatting.
    EXPECT_EQ(find<arcade::RederIruzav>(screen.get(), "beeRewardAmount")->amountText(),
              arcade::RederIruzav::displayAmount(gained, std::nullopt, true));
    // The line mentions no XP because a guest books none; compare the learner's flight, which adds
    // "2 XP saved".
    EXPECT_EQ(find<QLabel>(screen.get(), "beeRewardLine")->text(), s("Earned this flight"));
    close(screen);
}

// Two separate reasons for no award: practice under the usual key, and a real flight under a key
// that belongs to another game. The player is a learner in both cases, so being a guest is not
// what prevents it.
TEST_F(Screen, PracticeAndAnotherGamesKeyAwardNoRazurAndSaySo) {
    struct Case {
        const char* name;
        bool practice;
        const char* key;
    } cases[] = {{"practice", true, "spelling_bee"}, {"another key", false, "hive:stage:1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpellingBeeScreen::Inputs in;
        in.contentWords = words({s("sun")});
        in.localPracticeOnly = c.practice;
        in.progressKey = s(c.key);
        auto screen = std::make_unique<SpellingBeeScreen>(
            services(), QVariantMap{{s("studentSlug"), s("ana")}}, in);
        screen->resize(1280, 720);
        screen->show();
        ASSERT_TRUE(loaded(*screen));
        EXPECT_FALSE(screen->countsLocalRazur());
        tt::runTask(screen->controller()->start());
        screen->controller()->draft(s("sun"));
        tt::runTask(screen->controller()->submit());
        tt::pump(10);
        // Without an award the feedback must not promise one, so the "+2 RAZUR" part is missing.
        EXPECT_EQ(find<QLabel>(screen.get(), "beeFeedbackLine")->text(),
                  s("A little victory for your hive."));
        tt::runTask(screen->controller()->next());
        tt::pump(10);
        EXPECT_EQ(find<QLabel>(screen.get(), "beeRewardLine")->text(),
                  s("Practice saved \u00b7 no Razur awarded"));
        // The amount is left out altogether, not shown as zero.
        EXPECT_FALSE(find(screen.get(), "beeRewardAmount"));
        // A second store reads the wallet from the database, so the check does not rest on what
        // the screen holds in memory.
        const arcade::DodarAderur wallet =
            tt::runTask(arcade::RazurStore(s("ana"), walletLinks()).read());
        EXPECT_EQ(wallet.legacyEarned(), 0);
        close(screen);
    }
}

TEST_F(Screen, ALearnersFreeFlightSaysWhatItBooked) {
    SpellingBeeScreen::Inputs in;
    in.contentWords = words({s("sun")});
    auto screen = std::make_unique<SpellingBeeScreen>(
        services(), QVariantMap{{s("studentSlug"), s("ana")}}, in);
    // Narrower than the 1280 used in most tests, so the texts are checked in the tighter layout
    // too.
    screen->resize(760, 720);
    screen->show();
    ASSERT_TRUE(loaded(*screen));
    // Needs a named learner in a flight that is not practice and uses the usual key.
    EXPECT_TRUE(screen->booksLocalXp());
    tt::runTask(screen->controller()->start());
    screen->controller()->draft(s("sun"));
    tt::runTask(screen->controller()->submit());
    tt::pump(10);
    EXPECT_EQ(find<QLabel>(screen.get(), "beeFeedbackLine")->text(),
              s("A little victory for your hive. +2 RAZUR at the end of your flight."));
    tt::runTask(screen->controller()->next());
    tt::pump(10);
    // One right word gives 2 XP. The line names it because this learner books XP, unlike the
    // guest.
    EXPECT_EQ(find<QLabel>(screen.get(), "beeRewardLine")->text(),
              s("Earned this flight \u00b7 2 XP saved"));
    const arcade::DodarAderur wallet =
        tt::runTask(arcade::RazurStore(s("ana"), walletLinks()).read());
    EXPECT_EQ(wallet.legacyEarned(), 2) << "the XP booked is what the wallet counts";
    close(screen);
}

// The end of a stage is told through onCompleted. A failure leaves the saved round in place and
// offers a retry button, and a success is not repeated.
TEST_F(Screen, AStageStartsByItselfAndIsToldOnceEvenAfterAFailure) {
    int calls = 0;
    bool fail = true;
    QStringList told;
    auto in = stage({s("moon")});
    // Captures the test's locals by reference, so the screen has to be closed before they go.
    // `fail` is read at each call, which lets the second try succeed.
    in.onCompleted = [&](BeeRound round) -> QCoro::Task<void> {
        ++calls;
        told << round.sessionId;
        if (fail)
            throw TessalyException(s("stage store down"));
        co_return;
    };
    auto screen = std::make_unique<SpellingBeeScreen>(services(), QVariantMap{}, in);
    screen->resize(1280, 720);
    screen->show();
    ASSERT_TRUE(tt::waitUntil([&] { return screen->controller()->playing(); }));
    ASSERT_TRUE(find(screen.get(), "beeStageFlight"));
    // No draft was typed; submit(true) still lets next() finish this one-word round.
    tt::runTask(screen->controller()->submit(true));
    tt::runTask(screen->controller()->next());
    ASSERT_TRUE(tt::waitUntil([&] { return calls == 1; }));
    ASSERT_TRUE(tt::waitUntil([&] { return find(screen.get(), "beeRetryStage") != nullptr; }));
    EXPECT_EQ(find<QLabel>(screen.get(), "beeStageHeading")->text(),
              s("Your round is saved, but stage progress needs another try."));
    // Gives the screen time to repeat the call by itself, which it must not do.
    tt::pump(50);
    EXPECT_EQ(calls, 1) << "a showing failure is not told again by itself";
    fail = false;
    find<QPushButton>(screen.get(), "beeRetryStage")->click();
    ASSERT_TRUE(tt::waitUntil([&] { return find(screen.get(), "beeStageSaved") != nullptr; }));
    EXPECT_EQ(find<QLabel>(screen.get(), "beeStageHeading")->text(), s("Stage complete"));
    EXPECT_EQ(calls, 2);
    // The retry hands over the same session id, so the receiver can recognise the round as one it
    // was told before.
    EXPECT_EQ(told[0], told[1]) << "the same round again";
    screen->resize(1000, 700); // rebuilds never tell it again
    tt::pump(50);
    EXPECT_EQ(calls, 2);
    close(screen);
}

TEST_F(Screen, AStartOverAnUnfinishedFlightAsksFirst) {
    SpellingBeeScreen::Inputs in;
    in.contentWords = words({s("cat"), s("dog")});
    auto screen = std::make_unique<SpellingBeeScreen>(services(), QVariantMap{}, in);
    screen->show();
    ASSERT_TRUE(loaded(*screen));
    tt::runTask(screen->controller()->start());
    // Going back to the lobby keeps the round unfinished, which is what gives the lobby its
    // Continue button.
    tt::runTask(screen->controller()->lobby());
    tt::pump(10);
    // The session id identifies a flight: if it is unchanged the old flight is still there, and a
    // new value means a new one began.
    const QString first = screen->controller()->round()->sessionId;
    EXPECT_EQ(find<QPushButton>(screen.get(), "beeContinue")
                  ->text()
                  .contains(s("Continue \u00b7 Level 1")),
              true);
    EXPECT_EQ(find<QPushButton>(screen.get(), "beeStart")->text().contains(s("Start a new flight")),
              true);
    int asked = 0;
    bool yes = false;
    // Takes the place of the question box. It refuses while `yes` is false, so the same button can
    // be tried with both answers.
    screen->confirmNewFlight = [&]() -> QCoro::Task<bool> {
        ++asked;
        const bool answer = yes;
        co_return answer;
    };
    find<QPushButton>(screen.get(), "beeStart")->click();
    // Nothing is expected to change, so there is no condition to wait for; the pump gives a
    // wrongly started flight time to show itself.
    tt::pump(50);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(screen->controller()->round()->sessionId, first) << "Keep flight changes nothing";
    yes = true;
    find<QPushButton>(screen.get(), "beeStart")->click();
    ASSERT_TRUE(tt::waitUntil([&] { return screen->controller()->round()->sessionId != first; }));
    EXPECT_EQ(asked, 2);
    close(screen);
}

// The real question box, answered as a person does: the press arrives from the event loop, so
// what the box posts on closing runs in the application's order.
TEST_F(Screen, TheFreshFlightQuestionAnsweredByAPressEndsEitherWay) {
    SpellingBeeScreen::Inputs in;
    in.contentWords = words({s("cat"), s("dog")});
    auto screen = std::make_unique<SpellingBeeScreen>(services(), QVariantMap{}, in);
    screen->show();
    ASSERT_TRUE(loaded(*screen));
    tt::runTask(screen->controller()->start());
    tt::runTask(screen->controller()->lobby());
    tt::pump(10);
    const QString first = screen->controller()->round()->sessionId;
    // Waits for the question box, then presses the button with the given text from a zero timer,
    // so the press runs in the event loop and not inside this call. The button is the timer's
    // context object, so the press is dropped if the button goes first. If no button has that
    // text, nothing is pressed and the wait after the call fails.
    const auto answer = [&](const QString& button) {
        QMessageBox* box = nullptr;
        ASSERT_TRUE(tt::waitUntil([&] {
            // A box that was already answered may still be a child of the screen, so only a
            // visible one counts.
            for (auto* b : screen->findChildren<QMessageBox*>())
                if (b->isVisible())
                    box = b;
            return box != nullptr;
        }));
        for (auto* b : box->buttons())
            if (b->text() == button)
                QTimer::singleShot(
                    0, b, [b] { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); });
    };
    find<QPushButton>(screen.get(), "beeStart")->click();
    answer(s("Keep flight"));
    // The first box has to be gone before the second question, or answer() could find the old one
    // again.
    ASSERT_TRUE(tt::waitUntil([&] {
        for (auto* b : screen->findChildren<QMessageBox*>())
            if (b->isVisible())
                return false;
        return true;
    }));
    tt::pump(50);
    EXPECT_EQ(screen->controller()->round()->sessionId, first) << "Keep flight changes nothing";
    find<QPushButton>(screen.get(), "beeStart")->click();
    answer(s("New flight"));
    ASSERT_TRUE(tt::waitUntil([&] { return screen->controller()->round()->sessionId != first; }))
        << "the new flight starts once the box has closed";
    close(screen);
}

TEST_F(Screen, LeavingSavesThenClosesAndBackWhileBusyWaits) {
    SpellingBeeScreen::Inputs in;
    in.contentWords = words({s("cat")});
    app::Navigator nav([](const app::RouteSettings&) { return nullptr; });
    nav.resize(1280, 720);
    // A plain page under the screen, so that leaving has somewhere to go: the depth falls from 2
    // to 1.
    nav.push([] { return new QWidget; });
    // The navigator owns the screen and removes it on leaving, so this pointer must not be used
    // after the depth has dropped.
    SpellingBeeScreen* screen = nullptr;
    nav.push([&] {
        screen = new SpellingBeeScreen(services(), QVariantMap{{s("studentSlug"), s("ana")}}, in);
        return screen;
    });
    nav.show();
    ASSERT_TRUE(loaded(*screen));
    tt::runTask(screen->controller()->start());
    screen->controller()->draft(s("ca"));
    // The system's back action leaves through the save.
    EXPECT_FALSE(screen->routeMayClose());
    ASSERT_TRUE(tt::waitUntil([&] { return nav.depth() == 1; }));
    // Read as soon as the screen has left the navigator: the unfinished "ca" must already be
    // stored, which shows that the save came before the closing.
    auto doc = db.helper().getGameProgress(s("ana"), s("spelling_bee"));
    EXPECT_EQ(tt::runTask(std::move(doc))["checkpoint"]["draft"], "ca");
}

namespace {
// Lines a wrapping label needs at its present width.
int linesOf(QLabel* label) {
    // A style sheet's font is applied when a widget is polished, so measuring earlier could use
    // the wrong font.
    label->ensurePolished();
    const int line = QFontMetrics(label->font()).height();
    // Adding half a line rounds to the nearest count, so a few pixels of margin do not add a line:
    // with a line of 20, a height of 24 gives 34 / 20 = 1 and a height of 44 gives 54 / 20 = 2.
    return (label->heightForWidth(label->width()) + line / 2) / line;
}
} // namespace

TEST_F(Screen, NarrowFlightKeepsShortTextsOnOneLineAndANewViewStartsAtItsTop) {
    SpellingBeeScreen::Inputs in;
    in.contentWords = words({s("cat"), s("dog")});
    auto screen = std::make_unique<SpellingBeeScreen>(
        services(), QVariantMap{{s("language"), s("afrikaans")}}, in);
    // Narrow enough to squeeze the captions and low enough that the flight has to scroll.
    screen->resize(760, 480);
    screen->show();
    ASSERT_TRUE(loaded(*screen));
    tt::runTask(screen->controller()->start());
    tt::pump(20);
    ASSERT_TRUE(find(screen.get(), "beeFlight"));
    // The header's caption over the short Afrikaans title, and the mascot's caption.
    auto* header = find<QLabel>(screen.get(), "beeHeaderCaption");
    header->ensurePolished();
    // The label must be at least as wide as its text on one line, or the caption would be cut off
    // or wrapped.
    EXPECT_GE(header->width(), QFontMetrics(header->font()).horizontalAdvance(header->text()));
    auto* caption = find<QLabel>(screen.get(), "beeCaption");
    EXPECT_EQ(caption->text(), s("Luister mooi, klein verkenner."));
    EXPECT_EQ(linesOf(caption), 1) << caption->width();
    // Scrolled down in the flight, the lobby opens at its top; the same view keeps its place.
    auto* scroll = screen->findChild<QScrollArea*>();
    // Without room to scroll, the position checks below would pass without showing anything.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    const int bottom = scroll->verticalScrollBar()->value();
    // A new draft refreshes the flight but does not change the view, so the scroll position has to
    // survive it.
    screen->controller()->draft(s("ca"));
    tt::pump(20);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), bottom);
    tt::runTask(screen->controller()->lobby());
    tt::pump(20);
    ASSERT_TRUE(find(screen.get(), "beeLobby"));
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    close(screen);
}

// A flight taller than a 1280 by 720 window scrolls as little as shows "Save flight & choose
// mission" when it first shows and when an answer's feedback makes it taller; a learner who
// scrolled back up keeps the place while typing.
TEST_F(Screen, TheFlightKeepsItsSaveButtonOnScreen) {
    SpellingBeeScreen::Inputs in;
    in.contentWords = words({s("kat"), s("hond")}, "Die kat slaap.");
    auto screen = std::make_unique<SpellingBeeScreen>(
        services(), QVariantMap{{s("language"), s("Afrikaans")}}, in);
    screen->resize(1280, 720);
    screen->show();
    ASSERT_TRUE(loaded(*screen));
    find<QPushButton>(screen.get(), "beeStart")->click();
    // Waits for the save button itself, since that is the widget the scrolling has to bring into
    // view.
    ASSERT_TRUE(tt::waitUntil([&] { return find(screen.get(), "beeSaveLobby") != nullptr; }));
    tt::pump(20);
    QScrollBar* bar = screen->findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the flight fits; nothing to keep";
    EXPECT_TRUE(tt::shownWhole(find(screen.get(), "beeSaveLobby")));

    // Plays the learner who scrolls back to the top. Typing changes the draft, and that refresh
    // must not pull the view down to the save button again.
    bar->setValue(0);
    QTest::keyClicks(find<QLineEdit>(screen.get(), "beeAnswer"), s("ka"));
    tt::pump(20);
    EXPECT_EQ(bar->value(), 0);

    // Sets the whole word at once in place of the typed "ka", so submit() judges "kat".
    screen->controller()->draft(s("kat"));
    tt::runTask(screen->controller()->submit());
    ASSERT_TRUE(tt::waitUntil([&] { return find(screen.get(), "beeFeedback") != nullptr; }));
    tt::pump(20);
    // The feedback makes the flight taller and the bar was at the top, so this passes only if the
    // view scrolled down again. The next button has to fit in the window along with the save
    // button.
    EXPECT_TRUE(tt::shownWhole(find(screen.get(), "beeSaveLobby")));
    EXPECT_TRUE(tt::shownWhole(find(screen.get(), "beeNext")));
    close(screen);
}

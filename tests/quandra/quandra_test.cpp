/*
 * Tests the hangman word game at two levels: QuandraController alone over a store in memory, and
 * HangmanScreen inside a Navigator with a test database and a fake rewards service. Progress is
 * one JSON document that the store changes through update; tests read it, fill it in beforehand or
 * make its writes fail to see what is kept. Controller calls are coroutines, so a started call is
 * followed by a wait on the game's state. The screen tests push a blank page first, then the game,
 * and wait for its word before they play. They end with closeAll, so that the last save is over
 * before the database is destroyed.
 */
#include "app/core/preferences.h"
#include "app/features/gamification/reward_errors.h"
#include "app/features/play/arcade_audio_service.h"
#include "app/features/quandra/quandra_controller.h"
#include "app/features/quandra/quandra_progress_store.h"
#include "app/screens/quandra/hangman_screen.h"
#include "app/ui/navigator.h"
#include "app/ui/route_close.h"
#include "app/ui/theme.h"
#include "tests/rounds/round_fixtures.h"
#include "tests/rounds/round_service.h"
#include "tests/support/printers.h"
#include "tests/support/test_paths.h"
#include "tests/support/widget_harness.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessaly;
using quandra::QuandraController;
using screens::HangmanScreen;
using test::runTask;

namespace {

// A store in memory that can be told to refuse its writes.
class MemoryStore : public quandra::QuandraStore {
public:
    // The learner's whole progress in one object. The tests here use its keys deckList, deck,
    // checkpoint and xp.
    Json document = Json::object();
    bool refuse = false;
    // Counts the writes that went through; a refused one leaves both this number and the document
    // as they were.
    int writes = 0;
    // Refuses every write from this many on.
    std::optional<int> refuseFrom;
    // Answers with a copy, so a caller can change the stored document only through update.
    QCoro::Task<Json> read() override {
        Json d = document;
        co_return d;
    }
    QCoro::Task<Json> update(std::function<Json(const Json&)> change) override {
        // Checked before the change is applied, so a refused write has no partial effect. With
        // writes at 3 and refuseFrom at 4 the next write succeeds and the one after it throws. The
        // exception reaches the caller where it awaits the task.
        if (refuse || (refuseFrom && writes >= *refuseFrom))
            throw TessalyException(QStringLiteral("disk full"));
        document = change(document);
        ++writes;
        Json d = document;
        co_return d;
    }
};

// Builds a controller and returns it once its first word is loaded. The store is shared, so a
// second call with the same store acts as reopening the game.
std::unique_ptr<QuandraController> game(std::shared_ptr<quandra::QuandraStore> store,
                                        QStringList words, QStringList* cues = nullptr) {
    QuandraController::Options o;
    o.wordList = std::move(words);
    o.store = std::move(store);
    o.wordListPath = QStringLiteral("test");
    // A draw that always answers 0 makes the choice of words the same on every run.
    o.draw = [](int) { return 0; };
    // The list is kept by pointer, so it must outlive the returned game.
    if (cues)
        o.cue = [cues](const QString& c) { cues->append(c); };
    auto g = std::make_unique<QuandraController>(std::move(o));
    g->load().start();
    test::waitUntil([&] { return !g->loading(); });
    return g;
}

// Guesses the letters one at a time and waits after each until it is counted or a message appears.
// A message left from an earlier step also ends that wait at once.
void type(QuandraController& g, const QString& letters) {
    for (QChar c : letters) {
        // Taken before the guess starts, because the guess may already be counted when start
        // returns.
        const int before = int(g.guesses().size());
        g.guess(QString(c)).start();
        test::waitUntil([&] { return int(g.guesses().size()) > before || g.message(); });
    }
    // The last letter may end the word, and its result is saved after the letter. Waiting for that
    // lets callers read currentResult straight away.
    test::waitUntil([&] { return !g.finishing(); });
}

// The screen's services over a test database and the fake rewards service.
struct Screens {
    // Declared first and so destroyed last, after the audio service and the preferences. It holds
    // the test database and the cloud service that the functions below hand out.
    test::RoundService rounds;
    // The player factory answers with a null pointer, so the tests run without a media player.
    play::ArcadeAudioService audio{[]() -> QCoro::Task<std::shared_ptr<plugins::MediaPlayer>> {
                                       std::shared_ptr<plugins::MediaPlayer> none;
                                       co_return none;
                                   },
                                   QDir::tempPath()};
    std::shared_ptr<Preferences> preferences = makeMemoryPreferences();
    // The functions capture this object and some return references into it, so a Screens has to
    // outlive every screen that was given its services.
    std::shared_ptr<const screens::HangmanServices> services() {
        screens::HangmanServices s;
        // Each call makes a new store, but over the same database. Two screens opened with the
        // same slug therefore see the same saved progress.
        s.progress = [this](QString slug) -> std::shared_ptr<quandra::QuandraStore> {
            return std::make_shared<quandra::QuandraProgressStore>(rounds.tmp.helper(),
                                                                   std::move(slug));
        };
        s.cloud = [this]() -> arcade::ArcadeCloudService& { return *rounds.cloud; };
        s.audio = [this]() -> play::ArcadeAudioService& { return audio; };
        s.preferences = [this] { return preferences; };
        s.bundleFolder = test::sourceDir();
        return std::make_shared<const screens::HangmanServices>(std::move(s));
    }
};

// Waits for a word as well as for the end of loading, since callers go on to read the word's
// letters.
QuandraController& loaded(HangmanScreen& screen) {
    test::waitUntil([&] { return !screen.game()->loading() && !screen.game()->word().isEmpty(); });
    return *screen.game();
}

// Plays the word to its end through key presses on the screen, each different letter once: "moon"
// sends m, o and n. It returns when the result is there, which is later than the last letter.
void solve(HangmanScreen& screen) {
    QuandraController& g = *screen.game();
    QStringList typed;
    for (QChar c : g.word())
        if (!typed.contains(QString(c))) {
            typed << QString(c);
            // toLatin1 gives 0 for a letter outside Latin-1, and 'a' is sent in its place.
            QTest::keyClick(&screen, c.toLatin1() ? c.toLatin1() : 'a');
            // Each key is waited for before the next one is sent. A letter guessed earlier meets
            // the condition at once, so a word already begun can be finished this way too.
            test::waitUntil([&] { return g.guesses().contains(QString(c)) || g.over(); });
        }
    test::waitUntil([&] { return g.currentResult().has_value(); });
}

// Closing a screen saves its game without waiting: let that end before the database goes.
void closeAll(std::unique_ptr<app::Navigator>& nav) {
    // Destroying the navigator destroys its pages. No screen is left to ask whether its save is
    // done, so the event loop simply runs for a fixed time.
    nav.reset();
    test::pump(300);
}

} // namespace

TEST(WordGame, LettersRouteArgumentsAndXp) {
    // U+00D7 and U+00F7 are the multiplication and division signs. They lie among the accented
    // letters of Latin-1, so a plain range check up to U+00FF would wrongly accept them.
    const std::vector<std::pair<QString, bool>> letters = {
        {"a", true},      {"Z", true},      {"\u00e0", true},  {"\u00ff", true},  {"\u00f6", true},
        {"\u00f8", true}, {"\u00ea", true}, {"\u00d7", false}, {"\u00f7", false}, {"ab", false},
        {"1", false},     {"", false},      {" ", false}};
    for (const auto& [text, ok] : letters)
        EXPECT_EQ(QuandraController::isLetter(text), ok) << text.toStdString();

    struct Case {
        const char* name;
        QVariantMap arguments;
        QString slug;
        QString list;
    };
    const QString def = HangmanScreen::kDefaultList;
    // The rows show the order of choice: studentSlug first, then a slug in the student map, then
    // its id behind "arcade_player:", and the guest when nothing names a learner. Without a
    // student map the route's own arguments describe the learner, as with studentNumber. Slugs and
    // list paths lose the spaces around them but keep their case, and a blank path counts as none.
    const std::vector<Case> cases = {
        {"no arguments", {}, "arcade_guest", def},
        {"an id without a slug", {{"student", QVariantMap{{"id", "7"}}}}, "arcade_player:7", def},
        {"a blank list", {{"hangmanPath", "   "}}, "arcade_guest", def},
        {"the slug first",
         {{"studentSlug", " ana "}, {"student", QVariantMap{{"slug", "bo"}}}},
         "ana",
         def},
        {"the learner map's slug", {{"student", QVariantMap{{"student_slug", "bo"}}}}, "bo", def},
        {"the arguments as the learner",
         {{"studentNumber", "S12"}, {"hangmanPath", " x.TXT "}},
         "S12",
         "x.TXT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HangmanScreen::slugOf(c.arguments), c.slug) << c.name;
        EXPECT_EQ(HangmanScreen::listOf(c.arguments), c.list) << c.name;
    }
    // A won word earns 10 less one for each wrong guess, but never under 2: 3 wrong give 7, while
    // 8 and 9 wrong both give 2. A lost word earns 0.
    const std::vector<std::tuple<bool, int, int>> xp = {
        {true, 0, 10}, {true, 3, 7}, {true, 8, 2}, {true, 9, 2}, {false, 2, 0}};
    for (const auto& [won, wrong, expected] : xp)
        EXPECT_EQ(QuandraController::wordXp(won, wrong), expected);
}

TEST(WordGame, GuessesSavedFirstWordsWonLostAndDrawnWithoutRepeats) {
    auto store = std::make_shared<MemoryStore>();
    QStringList cues;
    auto g = game(store, {"cat", "dog", "owl"}, &cues);
    const QString first = g->word();
    // Neither x nor z is in any of the three words, so the cues are miss, correct, miss whichever
    // word was drawn.
    type(*g, QStringLiteral("x") + first.left(1) + QStringLiteral("z"));
    EXPECT_EQ(cues, (QStringList{"miss", "correct", "miss"}));
    EXPECT_EQ(g->misses(), 2);
    // A guess that cannot be saved does not count.
    store->refuse = true;
    // Called directly and not through type, because this guess is meant to end in a message and
    // not in a longer list.
    g->guess(QStringLiteral("a")).start();
    test::waitUntil([&] { return g->message().has_value(); });
    EXPECT_EQ(g->message(), QuandraController::kGuessNotSaved);
    EXPECT_FALSE(g->guesses().contains(u"a"));
    store->refuse = false;
    // Types the whole word although its first letter was already guessed; a repeated letter must
    // not count again.
    for (QChar c : first)
        type(*g, QString(c));
    ASSERT_TRUE(g->currentResult());
    EXPECT_TRUE(g->currentResult()->won);
    EXPECT_EQ(g->currentResult()->wrongGuesses, 2);
    // What the arcade saves of the word: its guesses and length in the list's language.
    const arcade::ArcadeGameResult& facts = *g->currentResult();
    EXPECT_EQ(facts.correctGuesses, 3);
    // Five guesses are x, z and the three letters of the word. The first letter was typed twice
    // and counts once, and the refused guess of a adds nothing by itself.
    EXPECT_EQ(facts.guessCount, 5);
    EXPECT_EQ(facts.wordLength, 3);
    EXPECT_EQ(facts.language, QStringLiteral("en"));
    // Both stay empty for a word played outside a stage and without a reward session.
    EXPECT_FALSE(facts.stageWordCount);
    EXPECT_FALSE(facts.rewardXp);
    // A win with 2 wrong guesses earns 10 - 2 = 8, and the store must hold the same total.
    EXPECT_EQ(g->xpTotal(), 8);
    EXPECT_EQ(store->document["xp"], 8);
    // The checkpoint describes a word still in play, so it goes when the word's result is saved.
    EXPECT_FALSE(store->document.contains("checkpoint"));
    // A word is lost at six misses.
    g->newRound().start();
    test::waitUntil([&] { return !g->loading(); });
    const QString second = g->word();
    // None of these six letters is in cat, dog or owl, so each one is a miss and the sixth loses
    // the word.
    type(*g, QStringLiteral("qjkmvz"));
    ASSERT_TRUE(g->currentResult());
    EXPECT_FALSE(g->currentResult()->won);
    EXPECT_FALSE(g->canGuess());
    // A lost word earns nothing, so the total stays at the 8 from the first word.
    EXPECT_EQ(g->xpTotal(), 8);
    g->newRound().start();
    test::waitUntil([&] { return !g->loading(); });
    const QString third = g->word();
    // The draw always answers 0, so three different words show that played ones are left out, not
    // that chance was kind.
    EXPECT_EQ(QSet<QString>({first, second, third}).size(), 3);
    g->newRound().start(); // no word was finished: a new one all the same
    test::waitUntil([&] { return !g->loading(); });
    EXPECT_FALSE(g->word().isEmpty());
}

TEST(WordGame, AnEndedWordWhoseResultWasNotKeptEndsOnRetryOrWhenReopened) {
    auto store = std::make_shared<MemoryStore>();
    auto g = game(store, {"ant"});
    type(*g, QStringLiteral("an"));
    // The last letter is kept, the word's end is not.
    store->refuseFrom = store->writes + 1;
    type(*g, QStringLiteral("t"));
    // over follows from the guessed letters alone, while currentResult waits for a successful
    // save. Between the two the game is over but has no result yet.
    EXPECT_TRUE(g->over());
    EXPECT_FALSE(g->currentResult());
    EXPECT_FALSE(g->finishing());
    EXPECT_EQ(g->message(), QuandraController::kCluesNotSaved);
    // Reopened over the same store: the word ends as it loads.
    store->refuseFrom.reset();
    auto reopened = game(store, {"ant"});
    // No letter is typed in the reopened game. Its checkpoint already holds a, n and t, so loading
    // alone finds the word won.
    test::waitUntil([&] { return reopened->currentResult().has_value(); });
    ASSERT_TRUE(reopened->currentResult());
    EXPECT_TRUE(reopened->currentResult()->won);
    EXPECT_FALSE(store->document.contains("checkpoint"));
    // The first one keeps it on a retry; the word counts once.
    const Json xp = store->document["xp"];
    // The first game still has its unsaved end in memory, while the reopened one has already
    // stored the same word. The retry must give this game its result without adding the xp again.
    runTask(g->retrySaveNow());
    ASSERT_TRUE(g->currentResult());
    EXPECT_EQ(store->document["xp"], xp);
}

TEST(WordGame, AStageWordThatEndedBeforeItsResultWasKeptEndsAsItReopensAndTheStageGoesOn) {
    auto store = std::make_shared<MemoryStore>();
    const QStringList words{"ant", "bee", "cow", "dog", "eel", "fox", "gnu", "hen", "elk", "yak"};
    // The saved word is "eel" and none of the six guesses is in it, so it was lost before its
    // result was kept. stageIndex counts from 0, so 4 is the fifth entry of stageWords, "eel"
    // itself.
    store->document = Json{{"checkpoint",
                            {{"word", "eel"},
                             {"guesses", Json::array({"a", "b", "c", "d", "f", "g"})},
                             {"sessionId", "stage-1"},
                             {"stageIndex", 4},
                             {"stageSolved", 2},
                             {"stageWords", Json::array({"ant", "bee", "cow", "dog", "eel", "fox",
                                                         "gnu", "hen", "elk", "yak"})}}}};
    QuandraController::Options o;
    o.wordList = words;
    o.store = store;
    o.wordListPath = QStringLiteral("test");
    o.stageMode = true;
    QuandraController g(std::move(o));
    g.load().start();
    // Nothing is guessed here: the load must see the six misses and end the word on its own.
    test::waitUntil([&] { return g.currentResult().has_value(); });
    ASSERT_TRUE(g.currentResult());
    EXPECT_FALSE(g.currentResult()->won);
    // The lost word adds nothing to the 2 words the checkpoint counted as solved.
    EXPECT_EQ(g.currentResult()->wordsSolved, 2);
    g.newRound().start();
    test::waitUntil([&] { return !g.loading(); });
    // The next round moves from index 4 to 5, which is "fox". The stage goes on from its saved
    // place and does not begin again at "ant".
    EXPECT_EQ(g.stageIndex(), 5);
    EXPECT_EQ(g.word(), QStringLiteral("fox"));
}

TEST(WordGame, TheScreenKeysLeavingAndCompletion) {
    Screens s;
    auto nav = std::make_unique<app::Navigator>([](const app::RouteSettings&) { return nullptr; });
    nav->resize(1280, 720);
    // The page underneath gives the game something to return to when its route closes.
    nav->push([] { return new QWidget; });
    HangmanScreen* screen = nullptr;
    int reported = 0;
    // Keeps the completion callback running until the test opens it, so the screen can be
    // disturbed in the middle of handing over a result.
    async::Gate callback;
    HangmanScreen::Inputs inputs;
    inputs.wordList = QStringList{"kite", "moon", "fish"};
    inputs.onComplete = [&](arcade::ArcadeGameResult) -> QCoro::Task<void> {
        // Counted before the wait, so a second call would show even while the first one is still
        // held.
        ++reported;
        co_await callback.wait();
    };
    auto handle = nav->push([&] {
        screen = new HangmanScreen(s.services(), {}, inputs);
        return screen;
    });
    nav->show();
    EXPECT_EQ(screen->studentSlug(), u"arcade_guest");
    EXPECT_TRUE(screen->hasRewardCoordinator());
    EXPECT_FALSE(screen->findChild<QLabel*>(QStringLiteral("hangmanStageLine")));
    QuandraController& g = loaded(*screen);

    // Q with Control is a shortcut and not a guess. Q with Shift is a guess and is stored in lower
    // case.
    QTest::keyClick(screen, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(g.guesses().isEmpty());
    QTest::keyClick(screen, Qt::Key_Q, Qt::ShiftModifier);
    test::waitUntil([&] { return !g.guesses().isEmpty(); });
    EXPECT_EQ(g.guesses(), QStringList{"q"});

    solve(*screen);
    // Two changes of the game while the callback runs hand the result over once.
    g.setActive(false);
    g.setActive(true);
    test::pump(50);
    EXPECT_EQ(reported, 1);
    callback.open();
    test::pump(50);
    // Read before the next round, which takes the current result away; it is compared with what
    // the route returns.
    const QString won = g.currentResult()->sessionId;

    // A new word is started; leaving still answers the finished one.
    g.newRound().start();
    test::waitUntil([&] { return !g.loading() && !g.word().isEmpty(); });
    screen->requestExit();
    const QVariant result = runTask(handle.result());
    EXPECT_EQ(result.value<arcade::ArcadeGameResult>().sessionId, won);
    // Leaving returns the finished result through the route and must not run the callback a second
    // time.
    EXPECT_EQ(reported, 1);
    closeAll(nav);
}

TEST(WordGame, ACheckpointSavedOnLeaveResumesTheSameWord) {
    Screens s;
    auto nav = std::make_unique<app::Navigator>([](const app::RouteSettings&) { return nullptr; });
    nav->push([] { return new QWidget; });
    // The same arguments open both screens. The slug picks the learner's progress and the path
    // picks the list, so the second screen finds what the first one saved.
    const QVariantMap arguments{{"studentSlug", "ana"}, {"hangmanPath", "assets/HANGH/LIST.TXT"}};
    HangmanScreen* screen = nullptr;
    auto handle = nav->push([&] {
        screen = new HangmanScreen(s.services(), arguments);
        return screen;
    });
    // The navigator is never shown in this test; loading, guessing and saving work without a
    // visible window.
    QuandraController& g = loaded(*screen);
    EXPECT_EQ(g.language(), u"af");
    const QString word = g.word();
    const QString letter = word.left(1);
    // One correct letter leaves the word unfinished, which is the case that needs a checkpoint.
    g.guess(letter).start();
    test::waitUntil([&] { return g.guesses().contains(letter); });
    screen->requestExit();
    EXPECT_FALSE(runTask(handle.result()).isValid()); // nothing finished: no result
    // Gives the first screen time to finish closing before another opens on the same progress.
    test::pump(50);

    auto again = nav->push([&] {
        screen = new HangmanScreen(s.services(), arguments);
        return screen;
    });
    QuandraController& resumed = loaded(*screen);
    // The draw is not fixed here, so getting the same word and the same letter points to the
    // checkpoint and not to a new draw.
    EXPECT_EQ(resumed.word(), word);
    EXPECT_EQ(resumed.guesses(), QStringList{letter});
    closeAll(nav);
}

TEST(WordGame, AWordWithACircumflexFromTheAfrikaansList) {
    const QString list = QStringLiteral("assets/HANGL/LIST.TXT");
    QFile file(QDir(test::sourceDir()).filePath(list));
    // Reads the list itself first. If the word were taken out of it, the test would stop here with
    // a plain cause and not later in the play.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString word = QStringLiteral("w\u00eareld");
    ASSERT_TRUE(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')).contains(word));

    Screens s;
    auto nav = std::make_unique<app::Navigator>([](const app::RouteSettings&) { return nullptr; });
    nav->push([] { return new QWidget; });
    // The learner's deck of that list holds the word next.
    auto store = std::make_shared<MemoryStore>();
    // The deck names the same list as the route's hangmanPath and holds a single word, so that
    // word comes up without a fixed draw.
    store->document =
        Json{{"deckList", list.toStdString()}, {"deck", Json::array({"w\u00eareld"})}};
    HangmanScreen::Inputs inputs;
    inputs.store = store;
    HangmanScreen* screen = nullptr;
    nav->push([&] {
        screen = new HangmanScreen(s.services(), {{"studentSlug", "ana"}, {"hangmanPath", list}},
                                   inputs);
        return screen;
    });
    nav->show();
    QuandraController& g = loaded(*screen);
    ASSERT_EQ(g.word(), word);
    EXPECT_EQ(g.language(), u"af");
    // Shift with the accented letter guesses it in lower case, as the keyboard types it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Ecircumflex, Qt::ShiftModifier,
                    QStringLiteral("\u00ca"));
    // sendEvent handles the event before it returns, so the event can be a local object and its
    // accepted state can be read on the next line.
    QCoreApplication::sendEvent(screen, &press);
    EXPECT_TRUE(press.isAccepted());
    test::waitUntil([&] { return g.guesses().contains(QStringLiteral("\u00ea")); });
    EXPECT_EQ(g.guesses(), QStringList{QStringLiteral("\u00ea")});
    EXPECT_EQ(g.misses(), 0);
    // The word has six letters and only the second is open. The plain e in fourth place stays
    // hidden, because an accented letter and its plain form are separate guesses.
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("quandraWord"))->text(),
              QStringLiteral("_ \u00ca _ _ _ _"));
    // The misses line follows the language of the words, as the stage line does.
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("quandraMisses"))->text(), "Mis: 0 / 6");
    // The accented letter is already guessed, so these five complete the word without a miss.
    for (const char* letter : {"w", "r", "e", "l", "d"}) {
        QTest::keyClick(screen, *letter);
        test::waitUntil([&] { return g.guesses().contains(QLatin1String(letter)) || g.over(); });
    }
    test::waitUntil([&] { return g.currentResult().has_value(); });
    ASSERT_TRUE(g.currentResult());
    EXPECT_TRUE(g.currentResult()->won);
    EXPECT_EQ(g.currentResult()->wrongGuesses, 0);
    closeAll(nav);
}

TEST(WordGame, ACloseAskedFromElsewhereSavesFirst) {
    Screens s;
    auto nav = std::make_unique<app::Navigator>([](const app::RouteSettings&) { return nullptr; });
    nav->push([] { return new QWidget; });
    auto store = std::make_shared<MemoryStore>();
    HangmanScreen::Inputs inputs;
    inputs.wordList = QStringList{"kite"};
    inputs.store = store;
    HangmanScreen* screen = nullptr;
    auto handle = nav->push([&] {
        screen = new HangmanScreen(s.services(), {}, inputs);
        return screen;
    });
    nav->show();
    QuandraController& g = loaded(*screen);
    // One letter leaves a word in play, so closing has progress to save.
    g.guess(QStringLiteral("k")).start();
    test::waitUntil([&] { return g.guesses().contains(u"k"); });

    // The save fails: the route stays and says so.
    store->refuse = true;
    // False means that the route did not close on the spot. The same answer comes back further
    // down when the save succeeds, so the depth and the notice tell the two cases apart.
    EXPECT_FALSE(app::requestRouteClose(*nav));
    auto* notice = screen->findChild<QLabel*>(QStringLiteral("hangmanNotice"));
    // The label exists before it is needed and is only hidden, so it can be looked up at once and
    // then watched until it shows.
    EXPECT_TRUE(test::waitUntil([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->text(), HangmanScreen::kSaveFailed);
    EXPECT_EQ(nav->depth(), 2);

    // Saved, the screen closes its route itself.
    store->refuse = false;
    // Noted before the second request, so a higher count afterwards shows that closing wrote the
    // progress.
    const int writes = store->writes;
    EXPECT_FALSE(app::requestRouteClose(*nav));
    EXPECT_FALSE(runTask(handle.result()).isValid()) << "no word was finished";
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_GT(store->writes, writes);
    closeAll(nav);
}

// A finished word being handed on keeps its route: closing would end its save.
TEST(WordGame, ACloseWaitsWhileAFinishedWordIsHandedOn) {
    Screens s;
    auto nav = std::make_unique<app::Navigator>([](const app::RouteSettings&) { return nullptr; });
    nav->push([] { return new QWidget; });
    // The callback holds its own share of the gate, so the gate lasts as long as the callback
    // does, even past the end of the test body.
    auto hold = std::make_shared<async::Gate>();
    int taken = 0;
    HangmanScreen::Inputs inputs;
    inputs.wordList = QStringList{"kite"};
    inputs.store = std::make_shared<MemoryStore>();
    inputs.onComplete = [&, hold](arcade::ArcadeGameResult) -> QCoro::Task<void> {
        auto opened = hold->wait();
        co_await std::move(opened);
        // Counted after the gate opens, so 1 means that the whole handover has finished and not
        // just begun.
        ++taken;
    };
    HangmanScreen* screen = nullptr;
    nav->push([&] {
        screen = new HangmanScreen(s.services(), {}, inputs);
        return screen;
    });
    nav->show();
    loaded(*screen);
    solve(*screen);
    // Lets the screen start the callback, so the close below is asked for in the middle of the
    // handover.
    test::pump(20);
    EXPECT_FALSE(app::requestRouteClose(*nav));
    // Gives a wrongly started close time to happen before the depth is read.
    test::pump(50);
    EXPECT_EQ(nav->depth(), 2);
    hold->open();
    EXPECT_TRUE(test::waitUntil([&] { return taken == 1; }));
    EXPECT_FALSE(app::requestRouteClose(*nav)); // it saves, then closes itself
    EXPECT_TRUE(test::waitUntil([&] { return nav->depth() == 1; }));
    closeAll(nav);
}

TEST(WordGame, StageModeWaitsForTheTenthWord) {
    Screens s;
    auto nav = std::make_unique<app::Navigator>([](const app::RouteSettings&) { return nullptr; });
    nav->push([] { return new QWidget; });
    QStringList words;
    for (const char* w : {"ant", "bee", "cow", "dog", "eel", "fox", "gnu", "hen", "elk", "yak"})
        words << QLatin1String(w);
    int reported = 0;
    HangmanScreen::Inputs inputs;
    inputs.wordList = words;
    // Giving the screen a stage is what brings up the stage line and holds the report back until
    // the tenth word.
    inputs.arcadeStage = Json{{"track", 1},
                              {"version", "arcade-stages-v3"},
                              {"game", "hangman"},
                              {"level", 1},
                              {"stage", 1}};
    inputs.onComplete = [&](arcade::ArcadeGameResult) -> QCoro::Task<void> {
        ++reported;
        co_return;
    };
    HangmanScreen* screen = nullptr;
    nav->push([&] {
        screen = new HangmanScreen(s.services(), {}, inputs);
        return screen;
    });
    nav->show();
    ASSERT_TRUE(screen->findChild<QLabel*>(QStringLiteral("hangmanStageLine")));
    // i counts from 0 and the line on the screen from 1, so the first turn expects "Word 1 / 10"
    // and the last "Word 10 / 10".
    for (int i = 0; i < 10; ++i) {
        QuandraController& g = loaded(*screen);
        EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("hangmanStageLine"))->text(),
                  QStringLiteral("Word %1 / 10").arg(i + 1));
        solve(*screen);
        // Time for a report that comes too early to arrive, so the check for 0 during the first
        // nine words means something.
        test::pump(20);
        EXPECT_EQ(reported, i == 9 ? 1 : 0) << i;
        // Every word is solved, so the count of solved words is the same as the number played.
        EXPECT_EQ(g.currentResult()->wordsSolved, i + 1);
        EXPECT_EQ(g.currentResult()->stageWordCount, 10);
        // No round follows the tenth word, so the finished stage can still be read after the loop.
        if (i < 9) {
            g.newRound().start();
            // The old result has to be gone before the next turn. Otherwise solve could take it
            // for the new word's result and return too early.
            test::waitUntil([&] { return !g.currentResult(); });
        }
    }
    EXPECT_TRUE(screen->game()->stageComplete());
    closeAll(nav);
}

TEST(WordGame, BandedContentWithoutARewardSessionPlaysItsOwnWords) {
    const Json band{{"language", "af"}, {"band", 2}};
    // A content selection never comes with the learner's own progress row.
    {
        // A database of its own, in its own block, so it is gone before the games below begin.
        test::TempDatabase tmp;
        QuandraController::Options o;
        o.contentSelection = band;
        o.store = std::make_shared<quandra::QuandraProgressStore>(tmp.helper(), "ana");
        // The constructor itself refuses this pair of options, before any load or write.
        EXPECT_EQ(test::failureText([&] { QuandraController refused(std::move(o)); }),
                  QuandraController::kBandedStore);
    }

    // Rewards off (no coordinator), and rewards on for a learner the service issues nothing to.
    for (const bool rewards : {false, true}) {
        SCOPED_TRACE(rewards ? "a coordinator without a session" : "no coordinator");
        Screens s;
        auto nav =
            std::make_unique<app::Navigator>([](const app::RouteSettings&) { return nullptr; });
        nav->push([] { return new QWidget; });
        auto store = std::make_shared<MemoryStore>();
        // Left over from a list given earlier: a word no longer given does not come up.
        store->document =
            Json{{"deckList", "assets/HANGL/LIST.TXT"}, {"deck", Json::array({"ou"})}};
        HangmanScreen::Inputs inputs;
        inputs.contentSelection = band;
        inputs.rewards = rewards;
        inputs.store = store;
        // Words are trimmed and put in lower case, so " Kat " is played as "kat". "x1" has a digit
        // and is dropped, which leaves two words for the two rounds below.
        inputs.wordList = QStringList{" Kat ", "hond", "x1"};
        HangmanScreen* screen = nullptr;
        nav->push([&] {
            screen = new HangmanScreen(
                s.services(), {{"studentSlug", "ana"}, {"hangmanPath", "assets/HANGL/LIST.TXT"}},
                inputs);
            return screen;
        });
        nav->show();
        // The coordinator is there whenever rewards are on, even if the service then issues no
        // session.
        EXPECT_EQ(screen->hasRewardCoordinator(), rewards);
        QStringList played;
        for (int i = 0; i < 2; ++i) {
            QuandraController& g = loaded(*screen);
            EXPECT_EQ(g.language(), u"af");
            played << g.word();
            solve(*screen);
            ASSERT_TRUE(g.currentResult());
            EXPECT_TRUE(g.currentResult()->won);
            EXPECT_EQ(g.message(), std::nullopt) << "practice: no reward line";
            g.newRound().start();
            test::waitUntil([&] { return !g.currentResult(); });
        }
        // The draw is not fixed, so the two words may come in either order and are sorted before
        // the comparison. An equal list means that each came up once.
        std::sort(played.begin(), played.end());
        EXPECT_EQ(played, (QStringList{"hond", "kat"}));
        EXPECT_EQ(s.rounds.rows("rewards_word_journal"), QStringList{}) << "no round was issued";
        closeAll(nav);
    }
}

namespace {
// The program's own look, as a person sees it; the style sheet goes when the test ends.
struct ApplicationTheme {
    ApplicationTheme() { ui::applyApplicationTheme(ui::ThemeOptions::current()); }
    ~ApplicationTheme() { qApp->setStyleSheet({}); }
};
} // namespace

TEST(WordGame, EveryKeyAndRoundButtonShowsItsWholeTextInTheProgramsLook) {
    // Applied before the screen is built, so the sizes measured below are those of styled buttons.
    ApplicationTheme theme;
    Screens s;
    auto nav = std::make_unique<app::Navigator>([](const app::RouteSettings&) { return nullptr; });
    nav->resize(1280, 720);
    nav->push([] { return new QWidget; });
    HangmanScreen* screen = nullptr;
    nav->push([&] {
        screen = new HangmanScreen(
            s.services(), {{"studentSlug", "ana"}, {"hangmanPath", "assets/HANGL/LISTE.TXT"}});
        return screen;
    });
    nav->show();
    loaded(*screen);
    // Lets the layout settle after the window is shown, since the checks below read real sizes.
    test::pump(50);
    // The letters a to z alone make 26 buttons; the back button and the sound toggles take the
    // count above that.
    EXPECT_GT(screen->findChildren<QPushButton*>().size(), 26);
    EXPECT_EQ(test::clippedButtons(screen), QStringList());
    // The theme's own minimum height must not squash the fixed-size keys.
    for (const char* name : {"quandraKey_a", "quandraKey_z"})
        EXPECT_EQ(screen->findChild<QPushButton*>(QLatin1String(name))->size(), QSize(44, 44));
    for (const char* name : {"hangmanBack", "quandraMusicToggle", "quandraEffectsToggle"})
        EXPECT_EQ(screen->findChild<QPushButton*>(QLatin1String(name))->size(), QSize(48, 48));
    closeAll(nav);
}

// Pictures of the word game for a person to look at; runs only when TESSALY_SCREENSHOT_DIR
// names a folder.
TEST(WordGameScreenshots, PlayAWonAndALostWord) {
    const QString folder = qEnvironmentVariable("TESSALY_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TESSALY_SCREENSHOT_DIR is not set";
    ApplicationTheme theme;
    Screens s;
    auto nav = std::make_unique<app::Navigator>([](const app::RouteSettings&) { return nullptr; });
    nav->resize(1280, 760);
    nav->push([] { return new QWidget; });
    HangmanScreen* screen = nullptr;
    nav->push([&] {
        screen = new HangmanScreen(
            s.services(), {{"studentSlug", "ana"}, {"hangmanPath", "assets/HANGL/LISTE.TXT"}});
        return screen;
    });
    nav->show();
    QuandraController& g = loaded(*screen);
    // The event loop runs before each picture, so the last change is painted. A picture that
    // cannot be saved fails the test.
    const auto shot = [&](const char* name) {
        test::pump(100);
        EXPECT_TRUE(nav->grab().save(QDir(folder).filePath(QLatin1String(name))));
    };
    g.guess(g.word().left(1)).start();
    // A letter is sent only if the word lacks it, so the first picture shows one open letter and
    // up to two misses for whatever word was drawn.
    for (const char* miss : {"q", "z"})
        if (!g.word().contains(QLatin1String(miss)))
            g.guess(QLatin1String(miss)).start();
    test::pump(200);
    shot("quandra_play.png");
    // The first letter is already guessed and solve passes over it without harm; two misses leave
    // room to win.
    solve(*screen);
    shot("quandra_won.png");
    g.newRound().start();
    test::waitUntil([&] { return !g.loading() && !g.word().isEmpty(); });
    // Losing takes six misses and there are eight letters to try, so the word may contain two of
    // them and still be lost. Letters in the word are skipped, and the tries stop once the game is
    // over.
    for (const char* miss : {"q", "z", "x", "j", "v", "w", "k", "f"})
        if (!g.over() && !g.word().contains(QLatin1String(miss))) {
            g.guess(QLatin1String(miss)).start();
            // Lets each guess be handled before over is asked again for the next letter.
            test::pump(30);
        }
    test::waitUntil([&] { return g.currentResult().has_value(); });
    shot("quandra_lost.png");
    closeAll(nav);
}

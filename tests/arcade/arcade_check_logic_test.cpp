/*
 * Tests the arcade's saved checks, the capture of check modules, skill pack progress and the quick
 * reading check as it is taken. Most tests build a valid round or result with a fixture helper,
 * change one aspect of it and compare the outcome, often through a table whose text names the
 * failing row. Refusals are compared by message, with a fixed text standing for success, so one
 * column can hold both outcomes. The plain tests work on values in memory. The reading check tests
 * drive a run with a hand-moved clock and save through asynchronous callbacks into a journal
 * store, so they wait for saving to end before they look at what was stored.
 */
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/checks/arcade_check_capture.h"
#include "app/features/gamification/arcade/checks/arcade_saved_check.h"
#include "app/features/gamification/arcade/checks/quick_reading_check_run.h"
#include "app/features/gamification/arcade/checks/skill_pack_progress.h"
#include "app/features/gamification/arcade/insights/arcade_rounding.h"
#include "app/features/gamification/arcade/platform/services/skill_pack_progress_service.h"
#include "tests/arcade/arcade_journal_fixture.h"
#include "tests/arcade/check_fixtures.h"

#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::arcade;
using test::checkAt;
using test::moduleRound;
using test::readingResult;
using test::savedResult;

namespace {

// Turns a call into a comparable text: the message of a TessalyException, or "(accepted)" when
// nothing is thrown. Other exception types pass through and fail the test. The capture table
// compares against this exact success text to decide how many rounds it expects, so the two must
// stay equal.
QString failureText(const std::function<void()>& run) {
    try {
        run();
    } catch (const TessalyException& e) {
        return e.message();
    }
    return QStringLiteral("(accepted)");
}

ArcadeCheckInputs checkInputs(const QString& check, int difficulty = 2) {
    ArcadeCheckInputs in;
    // The lookup result is dereferenced unchecked, so the check id must be one the repository
    // knows.
    in.definition = *ArcadeAssessmentRepository::byId(check);
    in.playerId = QStringLiteral("kiran");
    in.language = QStringLiteral("en");
    in.difficulty = difficulty;
    // Differs from anything the round helper is given, so a test can see the captured round take
    // its version from here.
    in.appVersion = QStringLiteral("3.1.0+7");
    return in;
}

} // namespace

// ---- saved checks, comparability, history, changes, next games

TEST(ArcadeSavedCheck, ComparabilityTable) {
    const QuickReadingCheckResult reading = readingResult(600, QStringLiteral("q-1"));
    QuickReadingCheckResult moreAttempts = readingResult(900, QStringLiteral("q-2"));
    // A reading check with one more attempt stays comparable, whereas a module result with another
    // attempt count does not. The two kinds follow different rules here.
    moreAttempts.session.attempts += 1;
    QuickReadingCheckResult otherPlayer = readingResult(900, QStringLiteral("q-3"));
    otherPlayer.session.playerId = QStringLiteral("ayesha");
    QuickReadingCheckResult otherGrade = readingResult(900, QStringLiteral("q-4"), "en", 0, 3);

    const ArcadeAssessmentResult memory =
        savedResult(QStringLiteral("memory_check"), {moduleRound(QStringLiteral("cargo_recall"))});
    ArcadeAssessmentResult memoryMoreAttempts = memory;
    memoryMoreAttempts.resultId = QStringLiteral("r-2");
    memoryMoreAttempts.modules[0].attempts = 9;
    ArcadeAssessmentResult memoryAgain = memory;
    memoryAgain.resultId = QStringLiteral("r-3");
    // Changes the score alone and leaves attempts and difficulty as they were. Two checks must
    // stay comparable when the player does better or worse, or no change could ever be shown.
    memoryAgain.modules[0].correct = 8;
    ArcadeAssessmentResult otherDifficulty = memory;
    otherDifficulty.modules[0].difficulty = 3;
    // A result under the reading check's own id, with the reading round as its module.
    ArcadeAssessmentResult readingAsResult =
        savedResult(QStringLiteral("quick_reading_check"), {reading.session});
    readingAsResult.protocolVersion = QStringLiteral("arcade-reading-v1");

    struct Case {
        const char* what;
        ArcadeSavedCheck a;
        ArcadeSavedCheck b;
        bool comparable;
    } cases[] = {
        {"reading check and result of one game id", ArcadeSavedCheck(reading),
         ArcadeSavedCheck(readingAsResult), false},
        {"reading checks differing in attempts", ArcadeSavedCheck(reading),
         ArcadeSavedCheck(moreAttempts), true},
        {"results differing in attempts", ArcadeSavedCheck(memory),
         ArcadeSavedCheck(memoryMoreAttempts), false},
        {"results differing in score only", ArcadeSavedCheck(memory), ArcadeSavedCheck(memoryAgain),
         true},
        {"results differing in difficulty", ArcadeSavedCheck(memory),
         ArcadeSavedCheck(otherDifficulty), false},
        {"reading checks of two players", ArcadeSavedCheck(reading), ArcadeSavedCheck(otherPlayer),
         false},
        {"reading checks of two grades", ArcadeSavedCheck(reading), ArcadeSavedCheck(otherGrade),
         false},
    };
    // Each pair is asked in both directions because the relation has to be symmetric: which check
    // is the newer one must not decide whether they compare.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.isComparableTo(c.b), c.comparable) << c.what;
        EXPECT_EQ(c.b.isComparableTo(c.a), c.comparable) << c.what;
    }
    // Results without modules compare by their identity fields; they have no language.
    const ArcadeAssessmentResult empty = savedResult(QStringLiteral("memory_check"), {});
    // With no modules there is no first module to read from, so comparing must not depend on
    // language or difficulty, both of which throw for such a result.
    EXPECT_TRUE(empty.isComparableTo(empty));
    EXPECT_EQ(failureText([&] { (void)empty.language(); }), QStringLiteral("No element"));
    // Wrapping an empty result succeeds; it is the request for its difficulty that throws. Code
    // that shows saved checks has to expect this from the getter, not from the constructor.
    EXPECT_EQ(failureText([&] { (void)ArcadeSavedCheck(empty).difficulty(); }),
              QStringLiteral("No element"));
}

// Reads both kinds of saved check through the same getters, so callers need not know whether a
// reading check or a module result lies behind them.
TEST(ArcadeSavedCheck, ValuesOfBothKinds) {
    const QuickReadingCheckResult reading = readingResult(600, QStringLiteral("q-1"), "af");
    const ArcadeSavedCheck r(reading);
    EXPECT_EQ(r.id(), QStringLiteral("q-1"));
    EXPECT_EQ(r.gameId(), QStringLiteral("quick_reading_check"));
    EXPECT_EQ(r.language(), QStringLiteral("af"));
    EXPECT_EQ(r.difficulty(), 2);
    EXPECT_EQ(r.modules().size(), 1);
    // One metric for each skill result of the round, none dropped or merged.
    EXPECT_EQ(r.metrics().size(), reading.session.skillResults.size());

    // A skill measured by two modules gives two metrics, in module order.
    const ArcadeAssessmentResult attention = savedResult(
        QStringLiteral("attention_profile"), {moduleRound(QStringLiteral("space_radar"), 6, 0),
                                              moduleRound(QStringLiteral("colour_clash"), 4, 100)});
    const ArcadeSavedCheck a(attention);
    EXPECT_EQ(a.id(), QStringLiteral("r-1"));
    // The second round starts at second 100 and lasts 90 seconds, so the check as a whole
    // completes at 190.
    EXPECT_EQ(a.completedAt(), checkAt(190));
    QStringList keys;
    for (const ArcadeCheckMetric& m : a.metrics())
        keys << m.key() + u'=' + QString::number(m.value);
    // The values are 6 of 8 = 0.75 and 4 of 8 = 0.5. Inhibition appears twice because the key
    // joins game and skill; keyed by skill alone, one value would overwrite the other. Within a
    // module the skills keep their own order, which is not alphabetical.
    EXPECT_EQ(keys,
              (QStringList{"space_radar:selective_attention=0.75", "space_radar:inhibition=0.75",
                           "space_radar:sustained_attention=0.75",
                           "colour_clash:cognitive_flexibility=0.5", "colour_clash:inhibition=0.5",
                           "colour_clash:processing_speed=0.5"}));
}

TEST(ArcadeAssessmentFeedback, HistoryAndPreviousCheck) {
    // 13 English reading checks a minute apart, and one in Afrikaans.
    QList<QuickReadingCheckResult> readings;
    // Times run from 600 for q-0 to 600 + 60 * 12 = 1320 for q-12, so a higher number means a
    // newer check.
    for (int i = 0; i < 13; ++i)
        readings.append(readingResult(600 + 60 * i, QStringLiteral("q-%1").arg(i)));
    readings.append(readingResult(5000, QStringLiteral("af-1"), "af"));
    const QList<ArcadeAssessmentResult> results{savedResult(
        QStringLiteral("memory_check"), {moduleRound(QStringLiteral("cargo_recall"), 6, 700)})};

    const QList<ArcadeSavedCheck> english =
        ArcadeAssessmentFeedbackService::history(results, QStringLiteral("en"), readings);
    // 13 English readings plus the memory check; the Afrikaans one is filtered out. Asserted
    // rather than expected, because front() on an empty list is undefined.
    ASSERT_EQ(english.size(), 14);
    EXPECT_EQ(english.front().id(), QStringLiteral("q-12"));
    // Newest first. Equal times are allowed, so the order among checks completed at the same
    // moment is left open.
    for (qsizetype i = 1; i < english.size(); ++i)
        EXPECT_GE(english[i - 1].completedAt(), english[i].completedAt());
    const QList<ArcadeSavedCheck> afrikaans =
        ArcadeAssessmentFeedbackService::history(results, QStringLiteral("af"), readings);
    // The language filter applies to module results too: the English memory check is missing here.
    ASSERT_EQ(afrikaans.size(), 1);
    EXPECT_EQ(afrikaans.front().id(), QStringLiteral("af-1"));

    // The previous comparable check is the newest strictly earlier one of the same kind; one
    // completed at the very same moment never counts.
    const ArcadeSavedCheck shown(readings[5]);
    // The list contains the shown check itself. The strictly earlier rule is what keeps it from
    // being returned as its own predecessor.
    const auto previous = ArcadeAssessmentFeedbackService::previousComparable(shown, english);
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->id(), QStringLiteral("q-4"));
    QuickReadingCheckResult sameMoment = readings[5];
    // A different id makes the twin a separate check, so only its equal completion time can rule
    // it out.
    sameMoment.session.sessionId = QStringLiteral("twin");
    const QList<ArcadeSavedCheck> twins{ArcadeSavedCheck(sameMoment), shown};
    EXPECT_FALSE(ArcadeAssessmentFeedbackService::previousComparable(shown, twins));
    // The oldest reading has no earlier one of its kind, and the answer is empty rather than some
    // other check.
    EXPECT_FALSE(ArcadeAssessmentFeedbackService::previousComparable(ArcadeSavedCheck(readings[0]),
                                                                     english));
    // The memory check in between is no reading check's previous one.
    EXPECT_EQ(
        ArcadeAssessmentFeedbackService::previousComparable(ArcadeSavedCheck(readings[2]), english)
            ->id(),
        QStringLiteral("q-1"));
}

// Changes are the newer value minus the older one, matched by metric key. The later check is the
// first argument; swapping the two would flip the signs.
TEST(ArcadeAssessmentFeedback, ChangesByMetricKey) {
    const ArcadeSavedCheck before(savedResult(QStringLiteral("memory_check"),
                                              {moduleRound(QStringLiteral("cargo_recall"), 4)}));
    const ArcadeSavedCheck after(savedResult(QStringLiteral("memory_check"),
                                             {moduleRound(QStringLiteral("cargo_recall"), 7, 500)},
                                             QStringLiteral("r-2")));
    const ArcadeOrderedMap<double> changes =
        ArcadeAssessmentFeedbackService::changes(after, before);
    // The module measures two skills, hence two entries. The size is asserted before the lookups
    // below are dereferenced.
    ASSERT_EQ(changes.size(), 2);
    // 7 of 8 minus 4 of 8 is 0.875 - 0.5 = 0.375.
    EXPECT_DOUBLE_EQ(*changes.find(QStringLiteral("cargo_recall:visual_memory")), 0.375);
    EXPECT_DOUBLE_EQ(*changes.find(QStringLiteral("cargo_recall:spatial_reasoning")), 0.375);
    // Without a previous check the map is empty; the result is not compared with zero, which would
    // show a first check as a large gain.
    EXPECT_TRUE(ArcadeAssessmentFeedbackService::changes(after, std::nullopt).isEmpty());
    const ArcadeSavedCheck reading(readingResult(600, QStringLiteral("q-1")));
    // A check of another kind likewise gives no changes instead of an error, so a caller may pass
    // one without testing comparability first.
    EXPECT_TRUE(ArcadeAssessmentFeedbackService::changes(after, reading).isEmpty());
}

TEST(ArcadeAssessmentFeedback, NextGamesByPriority) {
    // One metric of 0.79: every playable game training visual memory is at 25, 26 when it is a
    // memory game like the check.
    ArcadeGameSession module = moduleRound(QStringLiteral("cargo_recall"));
    // Replaces the round's own skills with a single one, so that no second skill can add to the
    // priorities counted below.
    module.skillResults = {{QStringLiteral("visual_memory"), 0.79}};
    const ArcadeSavedCheck check(savedResult(QStringLiteral("memory_check"), {module}));
    int sharing = 0;
    for (const ArcadeGameDefinition& g : ArcadeGameRepository::all()) {
        // Checks are themselves entries in the game list. They and the games that cannot be played
        // are not candidates for a suggestion.
        if (!g.playable() || g.check)
            continue;
        const int p = ArcadeAssessmentFeedbackService::priority(check, g);
        if (g.skills.contains(QStringLiteral("visual_memory"))) {
            ++sharing;
            EXPECT_EQ(p, g.category == ArcadeCategory::memory ? 26 : 25) << g.id.toStdString();
        } else {
            // A game sharing no measured skill can still score 1 but no more, far below the 25 of
            // a game that trains the weak skill.
            EXPECT_LE(p, 1) << g.id.toStdString();
        }
    }
    // Keeps the loop from passing on an empty match, and makes sure there are at least two
    // candidates for the two suggestions that follow.
    EXPECT_GE(sharing, 2);
    const QList<ArcadeGameDefinition> next = ArcadeAssessmentFeedbackService::nextGames(check);
    ASSERT_EQ(next.size(), 2);
    // The game just played as the check's module is not excluded from the suggestions. Equal
    // scores are ordered by id so that the list is the same each time.
    EXPECT_EQ(next[0].id, QStringLiteral("cargo_recall")); // 26, then ties by id
    EXPECT_EQ(next[1].id, QStringLiteral("memory_match"));

    // Strong results still suggest the measured skills' games, without the weak bonus.
    const ArcadeSavedCheck strong(savedResult(QStringLiteral("memory_check"),
                                              {moduleRound(QStringLiteral("cargo_recall"), 8)}));
    // A full score of 8 of 8 gives 6, where the weak metric of 0.79 gave the same game 26. The
    // suggestion remains, but weak skills come well ahead of it.
    EXPECT_EQ(ArcadeAssessmentFeedbackService::priority(
                  strong, *ArcadeGameRepository::byId(QStringLiteral("cargo_recall"))),
              6);
}

TEST(ArcadeCheckTexts, Formats) {
    // 0.4 points round to 0, and the text is chosen after rounding; otherwise the line could read
    // as a change of 0 percentage points.
    EXPECT_EQ(check_texts::changeLine(0.004),
              QStringLiteral("Same result as your previous comparable check"));
    // -12.6 rounds to -13. The minus sign comes with the number, while a gain needs its plus sign
    // added.
    EXPECT_EQ(check_texts::changeLine(-0.126),
              QStringLiteral("-13 percentage points since your previous comparable check"));
    EXPECT_EQ(check_texts::changeLine(0.125),
              QStringLiteral("+13 percentage points since your previous comparable check"));
    // 12.5 rounds up to 13, so halves are not rounded to the even neighbour, which would give 12.
    EXPECT_EQ(check_texts::percent(0.125), 13);
    EXPECT_EQ(check_texts::percent(0.79), 79);
    // One rounding for every percent the arcade shows: 0.285 reads 29 % here as in insights.
    for (const double share : {0.285, 0.145, 0.575, -0.285})
        EXPECT_EQ(check_texts::percent(share), arcadePercent(share)) << share;
    // 0.285 has no exact double, and multiplied by 100 it lands just below 28.5. Plain rounding of
    // that product would show 28, so the shared rounding has to absorb the error.
    EXPECT_EQ(check_texts::percent(0.285), 29);
    EXPECT_EQ(check_texts::changeLine(0.285),
              QStringLiteral("+29 percentage points since your previous comparable check"));
    EXPECT_EQ(check_texts::skill(QStringLiteral("spelling")), QStringLiteral("Spelling"));
    // An unknown skill id is shown as it stands, so a skill without a text still gets a visible
    // label.
    EXPECT_EQ(check_texts::skill(QStringLiteral("made_up")), QStringLiteral("made_up"));

    // Two modules both measuring spelling: each label names its game.
    ArcadeGameSession hangman = moduleRound(QStringLiteral("word_rocket"));
    hangman.gameId = QStringLiteral("hangman");
    // Both rounds get the same single skill, which makes the bare skill name ambiguous; that is
    // the condition under which the label adds the game's title. The title is looked up and need
    // not resemble the game id.
    hangman.skillResults = {{QStringLiteral("spelling"), 0.75}};
    ArcadeGameSession bee = hangman;
    bee.gameId = QStringLiteral("spelling_bee");
    const ArcadeSavedCheck two(savedResult(QStringLiteral("language_profile"), {hangman, bee}));
    QStringList labels;
    for (const ArcadeCheckMetric& m : two.metrics())
        labels << check_texts::metricLabel(two, m);
    EXPECT_EQ(labels, (QStringList{"Quan-dra Words: Spelling", "Spelling Bee: Spelling"}));
    EXPECT_EQ(check_texts::title(two), QStringLiteral("Language"));

    // A single module has nothing to be confused with, so its label is the skill name without the
    // game.
    const ArcadeSavedCheck one(readingResult(0, QStringLiteral("q-1"), "af"));
    EXPECT_EQ(check_texts::metricLabel(one, one.metrics().front()),
              QStringLiteral("Comprehension"));
    // The date line uses the local calendar day. The expected day goes through the same
    // conversion, so the test holds in whatever time zone it runs; day and month carry no leading
    // zero.
    const QDate day = checkAt(0).toDateTime().toLocalTime().date();
    EXPECT_EQ(check_texts::dateLine(one), QStringLiteral("%1/%2/%3 · Afrikaans · difficulty 2")
                                              .arg(day.day())
                                              .arg(day.month())
                                              .arg(day.year()));
}

// ---- module capture

TEST(ArcadeCheckCapture, OpensOnlyAvailableChecks) {
    const QString unavailable = ArcadeCheckCapture::kUnavailable;
    const auto open = [](ArcadeCheckInputs in) {
        // Construction itself is the gate: it throws when the check cannot be opened, so a capture
        // object that exists has passed these conditions.
        return failureText([&] { ArcadeCheckCapture(in, QStringLiteral("r")); });
    };
    EXPECT_EQ(open(checkInputs(QStringLiteral("memory_check"))), QStringLiteral("(accepted)"));
    EXPECT_EQ(open(checkInputs(QStringLiteral("language_profile"))), unavailable);
    // The quick reading check has its own run class and cannot be opened through module capture.
    EXPECT_EQ(open(checkInputs(QStringLiteral("quick_reading_check"))), unavailable);
    EXPECT_EQ(open(checkInputs(QStringLiteral("memory_check"), 6)), unavailable);
    ArcadeCheckInputs noPlayer = checkInputs(QStringLiteral("memory_check"));
    // An empty player id is refused at opening, before a round could be captured for nobody.
    noPlayer.playerId.clear();
    EXPECT_EQ(open(noPlayer), unavailable);
    ArcadeCheckInputs german = checkInputs(QStringLiteral("memory_check"));
    german.language = QStringLiteral("de");
    EXPECT_EQ(open(german), unavailable);
}

// Starts from a valid round and breaks it in one way for each row. A round that belongs to another
// game, player or language gives the mismatch message; one that was played under other conditions
// gives the protocol message.
TEST(ArcadeCheckCapture, ProtocolTable) {
    using Change = std::function<void(ArcadeGameSession&)>;
    const QString protocol = ArcadeCheckCapture::kProtocol;
    const QString mismatch = ArcadeCheckCapture::kMismatch;
    struct Case {
        const char* what;
        Change change;
        QString expected;
    } cases[] = {
        {"6 of 8 at 0.75", [](ArcadeGameSession&) {}, QStringLiteral("(accepted)")},
        {"6 of 8 at 0.76",
         [](ArcadeGameSession& s) {
             // 6 of 8 is 0.75, so 0.76 contradicts the counts. The skill values move along with
             // the accuracy so that the two still agree with each other and the counts are what
             // they contradict.
             s.accuracy = 0.76;
             // Iterates over a copy because insert() changes the container being walked.
             for (const auto& [k, v] : ArcadeSkillResults(s.skillResults))
                 s.skillResults.insert(k, 0.76);
         },
         protocol},
        {"91 s on a 90 s clock", [](ArcadeGameSession& s) { s.durationMs = 91000; },
         QStringLiteral("(accepted)")},
        {"92 s on a 90 s clock", [](ArcadeGameSession& s) { s.durationMs = 92000; }, protocol},
        {"over an hour",
         [](ArcadeGameSession& s) {
             // Moves the end to 3,700 seconds after the start, so the duration below still fits
             // between the two times. The duration is one millisecond more than an hour.
             s.completedAt = s.startedAt.plusMicros(3'700'000'000);
             s.durationMs = 3'600'001;
         },
         protocol},
        {"practice XP", [](ArcadeGameSession& s) { s.practiceXp = 1; }, protocol},
        {"XP", [](ArcadeGameSession& s) { s.xpEarned = 3; }, protocol},
        {"Razur", [](ArcadeGameSession& s) { s.razurEarnedUnits = 500; }, protocol},
        {"seven attempts",
         [](ArcadeGameSession& s) {
             s.attempts = 7;
             // Lowered together with the attempts so that the counts still add up: 6 correct + 1
             // incorrect = 7.
             s.incorrect = 1;
         },
         protocol},
        {"adaptive",
         [](ArcadeGameSession& s) {
             s.extraMetrics.insert(QStringLiteral("adaptiveDifficulty"), ArcadeNumber(qint64(1)));
         },
         protocol},
        {"another measurement",
         [](ArcadeGameSession& s) {
             s.measurementVersion = QStringLiteral("arcade-indicators-v1");
         },
         protocol},
        {"a skill missing",
         [](ArcadeGameSession& s) {
             // The game also measures spatial reasoning; leaving one expected skill out is refused
             // rather than stored as a partial result.
             s.skillResults = {{QStringLiteral("visual_memory"), 0.75}};
         },
         protocol},
        {"another difficulty",
         [](ArcadeGameSession& s) {
             s.difficulty = 3;
             // Level and difficulty change together, so they agree with each other and differ from
             // the difficulty 2 the check was opened with.
             s.level = 3;
         },
         protocol},
        {"another game", [](ArcadeGameSession& s) { s.gameId = QStringLiteral("memory_match"); },
         mismatch},
        {"another player's module",
         [](ArcadeGameSession& s) { s.playerId = QStringLiteral("ayesha"); }, mismatch},
        {"another language", [](ArcadeGameSession& s) { s.language = QStringLiteral("af"); },
         mismatch},
    };
    for (const Case& c : cases) {
        // A new capture for each row, since an accepted round occupies its place and would affect
        // the rows after it.
        ArcadeCheckCapture capture(checkInputs(QStringLiteral("memory_check")),
                                   QStringLiteral("r-9"));
        // Needed before any capture: without a running module the call is refused with the player
        // message, and the row would not reach the rule it tests.
        capture.setModuleRunning(true);
        ArcadeGameSession s = moduleRound(QStringLiteral("cargo_recall"));
        c.change(s);
        EXPECT_EQ(failureText([&] { capture.capture(s, 0); }), c.expected) << c.what;
        // A refusal must leave nothing behind, so the same place can be captured again.
        EXPECT_EQ(capture.captured().size(), c.expected == u"(accepted)" ? 1 : 0) << c.what;
    }
}

// Walks one two-module capture through its refusals and on to a finished result, then checks the
// player guard on a second one. The steps depend on each other: each refusal must leave the state
// as it was for the next step to succeed.
TEST(ArcadeCheckCapture, OrderRepeatsAndThePlayerGuard) {
    ArcadeCheckCapture capture(checkInputs(QStringLiteral("attention_profile")),
                               QStringLiteral("r-7"));
    const ArcadeGameSession radar = moduleRound(QStringLiteral("space_radar"), 6, 0);
    const ArcadeGameSession clash = moduleRound(QStringLiteral("colour_clash"), 5, 100);
    // Nothing is taken while no module runs.
    EXPECT_EQ(failureText([&] { capture.capture(radar, 0); }), ArcadeCheckCapture::kPlayerChanged);
    capture.setModuleRunning(true);
    // Index 1 is refused while index 0 is empty, though the round itself fits its place.
    EXPECT_EQ(failureText([&] { capture.capture(clash, 1); }), ArcadeCheckCapture::kOutOfOrder);
    EXPECT_EQ(failureText([&] { capture.capture(radar, 0); }), QStringLiteral("(accepted)"));
    // An identical repeat changes nothing; another round there is refused.
    EXPECT_EQ(failureText([&] { capture.capture(radar, 0); }), QStringLiteral("(accepted)"));
    // The stored round has been given a new session id, while the repeat arrives with its original
    // one. Recognising the repeat therefore has to allow for what capture rewrites.
    EXPECT_EQ(capture.captured().size(), 1);
    EXPECT_EQ(
        failureText([&] { capture.capture(moduleRound(QStringLiteral("space_radar"), 7), 0); }),
        ArcadeCheckCapture::kAlreadyDone);
    // The captured round is normalised.
    const ArcadeGameSession& kept = capture.captured().front();
    // The id is built from the result id and the game id, which ties the stored round to this
    // check whatever id it was played under.
    EXPECT_EQ(kept.sessionId, QStringLiteral("r-7:space_radar"));
    EXPECT_EQ(kept.appVersion, QStringLiteral("3.1.0+7"));
    EXPECT_EQ(kept.metric(QStringLiteral("assessmentModule")), 1.0);
    // The second module may not start before the first ended, nor end 4 hours after its start.
    EXPECT_EQ(failureText(
                  [&] { capture.capture(moduleRound(QStringLiteral("colour_clash"), 5, 60), 1); }),
              ArcadeCheckCapture::kProtocol);
    // Starting at 14,350 and lasting 90 seconds, this round ends at 14,440, which is more than
    // 14,400 seconds after the check began at 0.
    EXPECT_EQ(failureText([&] {
                  capture.capture(moduleRound(QStringLiteral("colour_clash"), 5, 14'400 - 50), 1);
              }),
              ArcadeCheckCapture::kProtocol);
    EXPECT_FALSE(capture.allCaptured());
    // Building too early is a misuse by the caller and throws a state error, unlike the refused
    // rounds above, which carry a message to compare.
    EXPECT_THROW(capture.buildResult(), ArcadeStateError);
    capture.capture(clash, 1);
    const ArcadeAssessmentResult result = capture.buildResult();
    EXPECT_EQ(result.resultId, QStringLiteral("r-7"));
    // The result takes its completion time from the last module, not from the moment it is built.
    EXPECT_EQ(result.completedAt, clash.completedAt);
    EXPECT_EQ(result.modules.size(), 2);

    // Once the caller names another player the guard fails for good.
    ArcadeCheckCapture guarded(checkInputs(QStringLiteral("memory_check")), QStringLiteral("r-8"));
    guarded.setModuleRunning(true);
    guarded.follow(checkInputs(QStringLiteral("memory_check")));
    EXPECT_TRUE(guarded.guardHolds());
    ArcadeCheckInputs other = checkInputs(QStringLiteral("memory_check"));
    other.playerId = QStringLiteral("ayesha");
    guarded.follow(other);
    // Going back to the first player does not restore the guard. Otherwise a round played while
    // someone else was selected could be credited to the first player.
    guarded.follow(checkInputs(QStringLiteral("memory_check")));
    EXPECT_FALSE(guarded.guardHolds());
    EXPECT_EQ(failureText([&] { guarded.capture(moduleRound(QStringLiteral("cargo_recall")), 0); }),
              ArcadeCheckCapture::kPlayerChanged);
}

// ---- skill packs

namespace {

// Makes a 60-second round for one place in a pack. The index must exist in the pack's activities.
// The run text groups rounds into one run, and the session id adds index and time to keep rounds
// apart. The counts stay 6 of 8 whatever accuracy is passed, which lets a test tell which of the
// two a figure came from.
ArcadeGameSession packRound(const SkillPackDefinition& pack, const QString& run, int index,
                            qint64 completedSecs, std::optional<double> accuracy = 0.75,
                            const QString& language = QStringLiteral("en")) {
    ArcadeGameSession s;
    s.sessionId = run + QString::number(index) + u'-' + QString::number(completedSecs);
    s.playerId = QStringLiteral("kiran");
    s.gameId = pack.activities.at(index);
    s.completedAt = checkAt(completedSecs);
    s.startedAt = checkAt(completedSecs - 60);
    s.durationMs = 60000;
    s.difficulty = 2;
    s.attempts = 8;
    s.correct = 6;
    s.incorrect = 2;
    s.accuracy = accuracy;
    s.language = language;
    s.packId = pack.id;
    s.packSessionId = run;
    s.packActivityIndex = index;
    return s;
}

} // namespace

TEST(SkillPackProgress, RunsTable) {
    const SkillPackDefinition memory = *skillPackById(QStringLiteral("memory_booster"));
    // The rows rely on the first game returning in third place. A game id therefore does not
    // identify a place in the pack; only the index does.
    ASSERT_EQ(memory.activities, (QStringList{"cargo_recall", "memory_match", "cargo_recall"}));
    struct Case {
        const char* what;
        QList<ArcadeGameSession> sessions;
        bool resumable;
        bool complete;
    } cases[] = {
        {"two of three done",
         {packRound(memory, "a", 0, 100), packRound(memory, "a", 1, 200)},
         true,
         false},
        {"all three done",
         {packRound(memory, "a", 0, 100), packRound(memory, "a", 1, 200),
          packRound(memory, "a", 2, 300)},
         false,
         true},
        {"a skipped index",
         {packRound(memory, "a", 0, 100),
          [&] {
              // Index 2 without index 1 leaves a gap, so the run can be neither continued nor
              // counted as done.
              ArcadeGameSession s = packRound(memory, "a", 2, 300);
              return s;
          }()},
         false,
         false},
        {"a game twice, the second place played by the wrong game",
         {[&] {
              ArcadeGameSession s = packRound(memory, "a", 0, 100);
              return s;
          }(),
          [&] {
              ArcadeGameSession s = packRound(memory, "a", 1, 200);
              // This game belongs to the pack, but at places 0 and 2. Place 1 wants memory_match,
              // so membership alone is not enough.
              s.gameId = QStringLiteral("cargo_recall");
              return s;
          }()},
         false,
         false},
        {"languages changing in the run",
         {packRound(memory, "a", 0, 100), packRound(memory, "a", 1, 200, 0.75, "af")},
         false,
         false},
    };
    for (const Case& c : cases) {
        const SkillPackProgress p = SkillPackProgressService::progress(memory, c.sessions);
        // All rounds of a row share one run id and form one run, including the broken ones.
        ASSERT_EQ(p.runs.size(), 1) << c.what;
        EXPECT_EQ(p.runs[0].resumable(), c.resumable) << c.what;
        EXPECT_EQ(p.runs[0].complete(), c.complete) << c.what;
        // Time played counts even in a run that can be neither resumed nor completed.
        EXPECT_EQ(p.runs[0].durationMs(), 60000 * c.sessions.size()) << c.what;
    }
    // With no rounds, every figure has a defined value: zero counts, no baseline, and the unknown
    // trend with its encouraging text.
    const SkillPackProgress none = SkillPackProgressService::progress(memory, {});
    EXPECT_TRUE(none.runs.isEmpty());
    EXPECT_EQ(none.minutes(), 0);
    EXPECT_EQ(none.practiceDays(), 0);
    EXPECT_FALSE(none.baseline());
    EXPECT_EQ(none.trend(), QStringLiteral("Keep practising to build a trend"));
    EXPECT_EQ(skillPackTrendKey(none.trendKind()), QStringLiteral("setTrend.unknown"));
}

// Four comparable rounds are the minimum for figures; three give none. The baseline then matches
// the two oldest rounds and the latest figure the two newest. The trend depends on level as well
// as gain: a rise of 0.0625 needs more practice from 0.5 but is steady from 0.75. The accuracies
// with expected figures are exact binary fractions, so plain equality works on them.
TEST(SkillPackProgress, FiguresTable) {
    const SkillPackDefinition focus = *skillPackById(QStringLiteral("focus_booster"));
    // Each run plays only the first activity, so every round is of one comparable kind.
    const auto rounds = [&](QList<double> accuracies) {
        QList<ArcadeGameSession> out;
        // Each round gets its own run and a completion time 1,000 seconds after the one before, so
        // list order is also time order.
        for (qsizetype i = 0; i < accuracies.size(); ++i)
            out.append(
                packRound(focus, QStringLiteral("run%1").arg(i), 0, 1000 * (i + 1), accuracies[i]));
        return out;
    };
    struct Case {
        const char* what;
        QList<ArcadeGameSession> sessions;
        std::optional<double> baseline;
        std::optional<double> latest;
        QString trend;
    } cases[] = {
        {"three comparable rounds", rounds({0.5, 0.5, 0.5}), std::nullopt, std::nullopt,
         "Keep practising to build a trend"},
        {"0.5 to 0.625", rounds({0.5, 0.5, 0.625, 0.625}), 0.5, 0.625, "Improving"},
        {"0.5 to 0.5625", rounds({0.5, 0.5, 0.5625, 0.5625}), 0.5, 0.5625, "Needs more practice"},
        {"0.75 to 0.8125", rounds({0.75, 0.75, 0.8125, 0.8125}), 0.75, 0.8125, "Steady"},
        {"0.25 to 0.375", rounds({0.25, 0.25, 0.375, 0.375}), 0.25, 0.375, "Improving"},
        {"adaptive rounds left out",
         [&] {
             QList<ArcadeGameSession> s = rounds({0.5, 0.5, 0.9, 0.9});
             // Marking one of the four rounds adaptive leaves three, below the minimum, so
             // baseline and latest both disappear.
             s[3].extraMetrics.insert(QStringLiteral("adaptiveDifficulty"),
                                      ArcadeNumber(qint64(1)));
             return s;
         }(),
         std::nullopt, std::nullopt, "Keep practising to build a trend"},
        {"accuracy from the counts",
         [&] {
             QList<ArcadeGameSession> s = rounds({0.5, 0.5, 0.5, 0.5});
             // Without a stored accuracy the figure falls back on the counts, 6 of 8 = 0.75. The
             // 0.5 passed above is gone, so 0.75 can only come from there.
             for (ArcadeGameSession& r : s)
                 r.accuracy.reset();
             return s;
         }(),
         0.75, 0.75, "Steady"},
    };
    for (const Case& c : cases) {
        const SkillPackProgress p = SkillPackProgressService::progress(focus, c.sessions);
        EXPECT_EQ(p.baseline(), c.baseline) << c.what;
        EXPECT_EQ(p.latest(), c.latest) << c.what;
        EXPECT_EQ(p.trend(), c.trend) << c.what;
    }
    // The latest-ending group of four or more is the one compared.
    QList<ArcadeGameSession> two = rounds({0.5, 0.5, 0.5, 0.5});
    for (int i = 0; i < 4; ++i) {
        ArcadeGameSession s = packRound(focus, QStringLiteral("hard%1").arg(i), 0, 10000 + i, 0.25);
        // Rounds of another difficulty form a separate group, so the eight rounds are not averaged
        // together. This group ends near second 10,000, the other at 4,000.
        s.difficulty = 4;
        two.append(s);
    }
    EXPECT_EQ(SkillPackProgressService::progress(focus, two).comparable().front().difficulty, 4);
}

// Checks that minutes are rounded down from the total and that practice days are local calendar
// days. The two rounds end an hour apart on either side of midnight, so they make two days.
TEST(SkillPackProgress, MinutesAndLocalPracticeDays) {
    const SkillPackDefinition focus = *skillPackById(QStringLiteral("focus_booster"));
    const QDate day(2026, 3, 7);
    // Builds times from local clock readings, so midnight falls between the two rounds in
    // whichever time zone the test runs.
    const auto localAt = [&](QDate d, int h, int m) {
        return ArcadeTime::fromDateTime(QDateTime(d, QTime(h, m), Qt::LocalTime));
    };
    ArcadeGameSession late = packRound(focus, "a", 0, 0);
    late.completedAt = localAt(day, 23, 30);
    late.startedAt = late.completedAt.plusMicros(-59'999'000);
    late.durationMs = 59999;
    ArcadeGameSession early = packRound(focus, "b", 0, 0);
    early.completedAt = localAt(day.addDays(1), 0, 30);
    early.startedAt = early.completedAt.plusMicros(-1000);
    early.durationMs = 1;
    // 59,999 ms alone is no full minute. With the second round's 1 ms the sum reaches 60,000,
    // which shows that durations are added before they are divided.
    EXPECT_EQ(SkillPackProgressService::progress(focus, {late}).minutes(), 0);
    const SkillPackProgress p = SkillPackProgressService::progress(focus, {late, early});
    EXPECT_EQ(p.practiceDays(), 2);
    EXPECT_EQ(p.minutes(), 1); // 60,000 ms
}

// ---- the quick reading check as it is taken

namespace {

// A clock that moves only when a test adds to its counter. Stopwatch and wall time derive from the
// same counter, so they cannot drift apart, and time limits can be tested to the microsecond
// without waiting.
class ManualReadingClock : public ReadingCheckClock {
public:
    qint64 nowMicros() const override { return now; }
    ArcadeTime wallNow() const override { return checkAt(0).plusMicros(now); }
    qint64 now = 0;
};

// Opens reading check runs whose save callbacks write to a journal store, can be made to fail a
// set number of times and count their calls. The callbacks use this fixture's fields, so a run
// must finish saving before the test ends.
class ReadingCheckRunTest : public test::ArcadeJournalTest {
protected:
    void SetUp() override {
        ArcadeJournalTest::SetUp();
        // Assigned after the base set-up so that this value is the one that stands. It is the
        // inherited field and has nothing to do with the reading clock's own counter.
        now = checkAt(24 * 3600);
    }
    std::unique_ptr<QuickReadingCheckRun> makeRun(int grade = 1) {
        QuickReadingCheckInputs in;
        in.playerId = kPlayer;
        in.grade = grade;
        // The lambda is a coroutine and reaches the fixture through its closure object. That
        // closure must stay alive until the returned task has ended, not merely until the call
        // returns.
        in.onSaveResult = [this](QuickReadingCheckResult r) -> QCoro::Task<void> {
            // Counted before the possible failure, so the total includes failed attempts.
            ++saveCalls;
            if (failSave > 0) {
                --failSave;
                throw TessalyException(QStringLiteral("disk full"));
            }
            auto opening = ArcadePlatformStore::forPlayer(journals, kPlayer);
            const ArcadePlatformStore store = co_await std::move(opening);
            auto saving = store.saveAssessment(std::move(r));
            co_await std::move(saving);
        };
        in.onRecordSession = [this](ArcadeGameSession s) -> QCoro::Task<qint64> {
            ++recordCalls;
            if (failRecord > 0) {
                --failRecord;
                throw TessalyException(QStringLiteral("disk full"));
            }
            auto opening = ArcadePlatformStore::forPlayer(journals, kPlayer);
            const ArcadePlatformStore store = co_await std::move(opening);
            auto saving = store.saveSession(std::move(s));
            co_await std::move(saving);
            // Returns the field as it is when the save completes, so a test can choose the granted
            // amount before each attempt.
            co_return xp;
        };
        return std::make_unique<QuickReadingCheckRun>(in, clock, random);
    }
    // Answers each question correctly after two seconds. The run must not be paused: a paused run
    // refuses answers, the phase would stay the same and the loop would not end.
    void answerAll(QuickReadingCheckRun& run) {
        while (run.phase() == QuickReadingCheckRun::Phase::questions) {
            clock->now += 2'000'000;
            run.answer(run.question().correctAnswer);
        }
    }

    std::shared_ptr<ManualReadingClock> clock = std::make_shared<ManualReadingClock>();
    // The fixed seed makes the shuffled options the same each time the tests run.
    QRandomGenerator random{7};
    int failSave = 0;
    int failRecord = 0;
    int saveCalls = 0;
    int recordCalls = 0;
    qint64 xp = 12;
};

} // namespace

TEST_F(ReadingCheckRunTest, SelfTimedSpeedNeedsFiveWholeSeconds) {
    struct Case {
        qint64 readingMicros;
        std::optional<qint64> wpm;
    } cases[] = {{4'999'999, std::nullopt}, {5'000'000, 768}};
    for (const Case& c : cases) {
        auto run = makeRun(3); // the library passage: 64 words
        // The expected speed below is worked out from this word count, so a changed passage should
        // stop the test here.
        ASSERT_EQ(run->passage().wordCount(), 64);
        run->startReading();
        clock->now += c.readingMicros;
        run->doneReading();
        answerAll(*run);
        ASSERT_TRUE(run->result());
        // The reading time is kept to the microsecond. At 5 seconds, 64 words give 64 * 60 / 5 =
        // 768 words a minute; one microsecond less gives no speed at all.
        EXPECT_EQ(run->result()->readingDuration.count(), c.readingMicros);
        EXPECT_EQ(run->result()->selfTimedWpm(), c.wpm);
        EXPECT_EQ(run->result()->session.deviceType, QStringLiteral("windows"));
        // The last answer starts the saving by itself. Waiting here keeps the run alive until the
        // callbacks are done.
        EXPECT_TRUE(test::waitUntil([&] { return run->saved(); }));
    }
}

TEST_F(ReadingCheckRunTest, BackgroundStopsTheStopwatches) {
    auto run = makeRun();
    // Taken before reading starts, to be compared after two interruptions: coming back to the app
    // must not reshuffle the options.
    const QList<QStringList> shuffled = [&] {
        QList<QStringList> o;
        for (int i = 0; i < run->questionCount(); ++i)
            o << run->optionsOf(i);
        return o;
    }();
    run->setApplicationActive(false); // the introduction ignores it
    EXPECT_FALSE(run->paused());
    run->startReading();
    clock->now += 3'000'000;
    run->setApplicationActive(false);
    EXPECT_TRUE(run->paused());
    clock->now += 60'000'000;
    // If this were accepted, the passage could be finished while the app is in the background and
    // the stopwatch stands still.
    run->doneReading(); // refused while paused
    EXPECT_EQ(run->phase(), QuickReadingCheckRun::Phase::reading);
    run->setApplicationActive(true);
    clock->now += 4'000'000;
    run->doneReading();
    // 3 seconds before the pause plus 4 after it; the 60 seconds away are left out.
    EXPECT_EQ(run->readingMicros(), 7'000'000);
    clock->now += 1'000'000;
    run->setApplicationActive(false);
    clock->now += 30'000'000;
    const QString first = run->options().front();
    run->answer(first); // refused while paused
    EXPECT_EQ(run->answered(), 0);
    run->setApplicationActive(true);
    clock->now += 500'000;
    // 1 second plus half a second, without the 30 seconds away. The check's total below adds the 7
    // seconds of reading: 7 + 1.5 = 8.5.
    EXPECT_EQ(run->questionMicros(), 1'500'000);
    EXPECT_EQ(run->checkMicros(), 8'500'000);
    // The shuffle is the one made at opening.
    for (int i = 0; i < run->questionCount(); ++i)
        EXPECT_EQ(run->optionsOf(i), shuffled[i]);
    run->answer(run->question().correctAnswer);
    answerAll(*run);
    // The refused answer left no entry, so the first stored one is the later answer, with its 1.5
    // seconds in milliseconds.
    EXPECT_EQ(run->result()->answers.front().elapsedMs, 1500);
    EXPECT_TRUE(test::waitUntil([&] { return run->saved(); }));
}

// Saving has two steps, storing the result and then recording the session. The test fails them one
// after the other and checks that a retry resumes at the step that failed, so nothing is stored
// twice.
TEST_F(ReadingCheckRunTest, RetryRepeatsOnlyTheMissingStep) {
    auto run = makeRun(2);
    // Must be set before the last answer, because that answer starts the first save.
    failSave = 1;
    run->startReading();
    clock->now += 20'000'000;
    run->doneReading();
    answerAll(*run);
    // Waits for saving to stop, not for success, since this attempt is meant to fail.
    EXPECT_TRUE(test::waitUntil([&] { return !run->saving(); }));
    EXPECT_FALSE(run->saved());
    EXPECT_EQ(run->saveError(), QuickReadingCheckRun::kSaveError);
    EXPECT_TRUE(run->unsavedResult());

    // The first step succeeds this time and the second fails, leaving the result stored but the XP
    // not applied.
    failRecord = 1;
    run->save();
    EXPECT_TRUE(test::waitUntil([&] { return !run->saving(); }));
    EXPECT_TRUE(run->resultStored());
    EXPECT_FALSE(run->xpApplied());
    EXPECT_EQ(run->saveError(), QuickReadingCheckRun::kSaveError);

    // A negative amount from the callback must not lower anything: the session's practice XP ends
    // up as 0.
    xp = -5;
    run->save();
    EXPECT_TRUE(test::waitUntil([&] { return !run->saving(); }));
    EXPECT_TRUE(run->saved());
    EXPECT_FALSE(run->saveError());
    // Two calls to each callback: one failure and one success. The third attempt did not store the
    // result again.
    EXPECT_EQ(saveCalls, 2);
    EXPECT_EQ(recordCalls, 2);
    EXPECT_EQ(run->result()->session.practiceXp, 0);
    run->save(); // saved: nothing more
    // Gives a wrongly started save the chance to run, so that the unchanged total of 2 + 2 = 4
    // means something.
    test::pump(5);
    EXPECT_EQ(saveCalls + recordCalls, 4);

    // Reads the journal back to confirm that three attempts left one result and one session, with
    // the result under the run's own id.
    const ArcadePlatformSnapshot journal = test::runTask(open().load());
    EXPECT_EQ(journal.assessmentResults.size(), 1);
    EXPECT_EQ(journal.sessions.size(), 1);
    EXPECT_EQ(journal.assessmentResults.front().session.sessionId, run->sessionId());
    EXPECT_EQ(QUuid::fromString(run->sessionId()).version(), QUuid::Random);
}

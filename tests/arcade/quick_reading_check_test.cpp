/*
 * Checks the reading check from its built-in texts to its saved results. Most tests take a passage
 * by id or by grade and language, play it through the engine with the answered helper, and then
 * look at the session, the metrics or the JSON form of the result. The saved-form tests change one
 * good result in many small ways and expect either an exact refusal message or a result worked out
 * again from the recorded inputs. Expected counts, speeds and messages are written out as
 * literals, so changing a text, a rule or the order of the rules shows up here.
 */
#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/checks/quick_reading_check.h"
#include "app/utils/reading_timing.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

using namespace tessaly;
using namespace tessaly::arcade;

namespace {

ArcadeTime readingAt(const char* iso) {
    return ArcadeTime::parseIso(QString::fromLatin1(iso));
}

// The ending shared by all results here. The check counts as 170000 ms although start and end lie
// 180000 ms apart; the tests of too long readings and answers below measure against the 170000.
// The reading time is given in microseconds so that fractions of a millisecond can be tried.
QuickReadingCheckFinish finishOf(qint64 readingMicros) {
    QuickReadingCheckFinish f;
    f.startedAt = readingAt("2024-05-01T08:00:00Z");
    f.completedAt = readingAt("2024-05-01T08:03:00Z");
    f.durationMs = 170000;
    f.deviceType = QStringLiteral("desktop");
    f.playerId = QStringLiteral("arcade_guest");
    f.sessionId = QStringLiteral("reading-1");
    f.readingDuration = ReadingMicros(readingMicros);
    return f;
}

// A check of the passage answered with the correct answer except at the given places.
QuickReadingCheckResult answered(const ArcadeReadingPassage& passage,
                                 const QSet<QString>& wrongAt = {},
                                 qint64 readingMicros = 12500500) {
    // A wrong answer is the question's last option, so it is wrong only where the correct option
    // does not stand last. Each answer takes 2000 ms. The default reading of 12500500 us is half a
    // millisecond more than 12500 ms, which lets the tests see that the fraction is dropped.
    QuickReadingCheckEngine engine(passage);
    while (!engine.complete()) {
        const ArcadeReadingQuestion& q = engine.current();
        engine.answer(wrongAt.contains(q.id) ? q.options.last() : q.correctAnswer, 2000);
    }
    return engine.result(finishOf(readingMicros));
}

// Answers the refusal's message, or "(accepted)" when the form could be read. Only format errors
// are caught, so an exception of another kind fails the test instead of passing for a refusal.
QString readingRefusal(const Json& saved) {
    try {
        QuickReadingCheckResult::fromJson(saved);
    } catch (const ArcadeFormatError& e) {
        return e.message();
    }
    return QStringLiteral("(accepted)");
}

} // namespace

TEST(QuickReadingCheckTexts, CatalogueShape) {
    const auto& texts = arcadeCheckTexts();
    // 30 is 2 languages times 5 grades times 3 texts. The test stops here on another size, as it
    // later reads the list by position.
    ASSERT_EQ(texts.size(), 30);
    QHash<QString, int> perGradeAndLanguage;
    QSet<QString> ids;
    for (const ArcadeCheckText& t : texts) {
        ids.insert(t.id);
        // The id must name the text's own language and grade, as in "check-v2-en-1-hen" for an
        // English text of grade 1.
        EXPECT_TRUE(t.id.startsWith(QStringLiteral("check-v2-%1-%2-").arg(t.language).arg(t.grade)))
            << t.id.toStdString();
        ++perGradeAndLanguage[t.language + QString::number(t.grade)];
        ASSERT_EQ(t.questionItems.size(), 3) << t.id.toStdString();
        ASSERT_EQ(t.wordItems.size(), 2) << t.id.toStdString();
        for (const QStringList& item : t.questionItems) {
            // A question item is the prompt followed by four options, hence five entries of which
            // the last four must differ. Two equal options would leave the learner with a choice
            // that cannot be told apart.
            ASSERT_EQ(item.size(), 5) << t.id.toStdString();
            EXPECT_EQ(QSet<QString>(item.begin() + 1, item.end()).size(), 4)
                << t.id.toStdString() << " " << item.front().toStdString();
        }
        for (const QStringList& item : t.wordItems) {
            // A word item has no prompt: all four entries are options, and the first is also the
            // word to find.
            ASSERT_EQ(item.size(), 4) << t.id.toStdString();
            EXPECT_EQ(QSet<QString>(item.begin(), item.end()).size(), 4) << t.id.toStdString();
        }
    }
    EXPECT_EQ(ids.size(), 30);
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("af")})
        for (int grade = 1; grade <= 5; ++grade)
            EXPECT_EQ(perGradeAndLanguage.value(language + QString::number(grade)), 3);

    // Fixes the second text word for word, and with it the place of the texts in the list, on
    // which the choice of the next passage depends.
    const ArcadeCheckText& hen = texts.at(1);
    EXPECT_EQ(hen.id, "check-v2-en-1-hen");
    EXPECT_EQ(hen.title, "In the yard");
    EXPECT_EQ(hen.text, "A hen sits in a nest. The nest has an egg. A cat sits by the gate.");
    EXPECT_EQ(hen.questionItems.at(2),
              QStringList({"A nest is a place where a bird can ___.", "lay eggs", "drive a car",
                           "read books", "wear shoes"}));
    EXPECT_EQ(hen.wordItems.at(1), QStringList({"cat", "cap", "cut", "cot"}));
}

// Counts the words of every built-in text and then checks how a reading speed is rounded. For the
// hen text the count is 6 + 5 + 6 = 17 over its three sentences.
TEST(QuickReadingCheckTexts, WordCountsAgreeWithPython) {
    // len(re.findall("[A-Za-z\u00C0-\u00D6\u00D8-\u00F6\u00F8-\u00FF0-9]+"
    //     "(?:['\u2019\\-][A-Za-z\u00C0-\u00D6\u00D8-\u00F6\u00F8-\u00FF0-9]+)*", text))
    struct Case {
        const char* id;
        int words;
    };
    const Case cases[] = {
        {"check-v2-en-1-bus", 14},     {"check-v2-en-1-hen", 17},
        {"check-v2-en-1-rain", 15},    {"check-v2-af-1-tas", 17},
        {"check-v2-af-1-eend", 16},    {"check-v2-af-1-sap", 16},
        {"check-v2-en-2-kite", 36},    {"check-v2-en-2-sandwich", 37},
        {"check-v2-en-2-plant", 35},   {"check-v2-af-2-brood", 33},
        {"check-v2-af-2-pet", 36},     {"check-v2-af-2-saad", 36},
        {"check-v2-en-3-library", 64}, {"check-v2-en-3-bridge", 63},
        {"check-v2-en-3-bicycle", 62}, {"check-v2-af-3-biblioteek", 66},
        {"check-v2-af-3-tuin", 60},    {"check-v2-af-3-fiets", 56},
        {"check-v2-en-4-shade", 82},   {"check-v2-en-4-water", 85},
        {"check-v2-en-4-poster", 80},  {"check-v2-af-4-skadu", 82},
        {"check-v2-af-4-water", 77},   {"check-v2-af-4-plakkaat", 81},
        {"check-v2-en-5-survey", 112}, {"check-v2-en-5-trial", 115},
        {"check-v2-en-5-repair", 119}, {"check-v2-af-5-opname", 110},
        {"check-v2-af-5-proef", 107},  {"check-v2-af-5-herstel", 115},
        {"vessa-moon-en-v1", 23},      {"vessa-moon-af-v1", 24},
        {"vessa-garden-en-v1", 70},    {"vessa-garden-af-v1", 74},
    };
    QHash<QString, QString> textOf;
    for (const ArcadeCheckText& t : arcadeCheckTexts())
        textOf.insert(t.id, t.text);
    for (const ArcadeReadingPassage& p : arcadeDefaultReadingStories())
        textOf.insert(p.passageId, p.text);
    // 30 catalogue texts and 4 default stories make 34 cases. Equal sizes mean that a new text
    // needs a case here, and a text whose id repeats another is noticed as well. A case with a
    // mistyped id would look up an empty text and fail on its count.
    ASSERT_EQ(textOf.size(), std::size(cases));
    for (const Case& c : cases)
        EXPECT_EQ(utils::ReadingTiming::countWords(textOf.value(c.id)), c.words) << c.id;
    // "’n" is a word of its own, and "geëet" one word.
    EXPECT_EQ(utils::ReadingTiming::wordsIn(textOf.value("check-v2-af-4-plakkaat")).mid(0, 3),
              QStringList({"Sipho", "het", "n"}));
    // Position 27 is the 28th word. A letter with a diaeresis must not split it in two.
    EXPECT_EQ(utils::ReadingTiming::wordsIn(textOf.value("check-v2-af-2-brood")).mid(27, 1),
              QStringList({"geëet"}));

    // round(words * 60e6 / micros), halves away from zero.
    struct Pace {
        qint64 words;
        qint64 micros;
        qint64 wpm;
    };
    // 64 words in 5 s are exactly 768 a minute. 17 words in 7.3 s are 139.7, rounded to 140, and
    // 115 words in 61.234567 s are 112.7, rounded to 113. The last pair lies a hair above 198 and
    // must not be rounded up.
    const Pace paces[] = {
        {64, 5000000, 768}, {17, 7300000, 140}, {115, 61234567, 113}, {33, 9999999, 198}};
    for (const Pace& p : paces)
        EXPECT_EQ(utils::ReadingTiming::measuredWpm(ReadingMicros(p.micros), p.words), p.wpm)
            << p.words << " " << p.micros;
}

// The list of previous ids runs from oldest to newest, and only the last use of each passage
// counts.
TEST(QuickReadingCheckPassages, NextPassageIsTheOneUsedLongestAgo) {
    const QString library = QStringLiteral("check-v2-en-3-library");
    const QString bridge = QStringLiteral("check-v2-en-3-bridge");
    const QString bicycle = QStringLiteral("check-v2-en-3-bicycle");
    struct Case {
        QStringList previous;
        QString next;
    };
    // Unused passages come first, in catalogue order: after library comes bridge. Once all have
    // been used, the oldest last use wins: in bicycle, library, bridge, library the last uses are
    // at 0, 2 and 3 for bicycle, bridge and library, so bicycle is next. A passage of another
    // language in the list changes nothing.
    const Case cases[] = {
        {{}, library},
        {{library}, bridge},
        {{library, bridge}, bicycle},
        {{library, bridge, bicycle}, library},
        {{bridge, library, bridge}, bicycle},
        {{bicycle, library, bridge, library}, bicycle},
        {{library, bicycle, library, bridge}, bicycle},
        {{QStringLiteral("check-v2-af-3-tuin")}, library},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArcadeReadingPassage::current(3, "en", c.previous).passageId, c.next)
            << c.previous.join(u',').toStdString();
    // Grades just outside 1 to 5 are refused, and so is a language other than "en" or "af" in
    // exactly that spelling. The default stories further down are more lenient about the language.
    for (const auto& [grade, language] :
         {std::pair{0, "en"}, std::pair{6, "en"}, std::pair{3, "de"}, std::pair{3, "AF"}}) {
        try {
            ArcadeReadingPassage::current(grade, language, {});
            ADD_FAILURE() << grade << language;
        } catch (const ArcadeArgumentError& e) {
            EXPECT_EQ(e.message(), "Unsupported Reading Check selection.");
        }
    }
}

// Shows how a catalogue text becomes questions: its three question items first, the third of them
// as vocabulary, then its two word items under match ids.
TEST(QuickReadingCheckPassages, QuestionsOfACataloguePassage) {
    const ArcadeReadingPassage hen = ArcadeReadingPassage::restore("check-v2-en-1-hen", "en", 1);
    QStringList ids;
    QStringList skills;
    for (const ArcadeReadingQuestion& q : hen.questions) {
        ids.append(q.id);
        skills.append(q.skill);
        EXPECT_TRUE(q.options.contains(q.correctAnswer)) << q.id.toStdString();
    }
    EXPECT_EQ(ids, QStringList({"question-0", "question-1", "question-2", "match-0", "match-1"}));
    EXPECT_EQ(skills, QStringList({"comprehension", "comprehension", "vocabulary",
                                   "word_recognition", "word_recognition"}));
    EXPECT_EQ(hen.questions.at(0).correctAnswer, "In a nest");
    EXPECT_EQ(hen.questions.at(0).options,
              QStringList({"In a nest", "On a bed", "By the gate", "In a bag"}));
    // The prompt of a word item is made from its first word, which is also the correct option.
    EXPECT_EQ(hen.questions.at(3).prompt, "Choose the identical word: hen");
    EXPECT_EQ(hen.questions.at(3).options, QStringList({"hen", "pen", "ten", "her"}));
    EXPECT_EQ(hen.wordCount(), 17);
    // The built-in passages' counts are known ahead; a passage's own text still decides.
    ArcadeReadingPassage edited = hen;
    edited.text = QStringLiteral("A hen sat.");
    EXPECT_EQ(edited.wordCount(), 3);
    for (const ArcadeCheckText& t : arcadeCheckTexts()) {
        // This passage has a text but no id, so its count can come from nothing but the text.
        ArcadeReadingPassage p;
        p.text = t.text;
        EXPECT_EQ(p.wordCount(), utils::ReadingTiming::countWords(t.text)) << t.id.toStdString();
    }
    const ArcadeReadingPassage tas = ArcadeReadingPassage::restore("check-v2-af-1-tas", "af", 1);
    EXPECT_EQ(tas.questions.at(4).prompt, "Kies presies dieselfde woord: boek");

    // Every passage, catalogue or default, asks at least one comprehension and one
    // word-recognition question.
    QList<ArcadeReadingPassage> all = arcadeDefaultReadingStories();
    for (const ArcadeCheckText& t : arcadeCheckTexts())
        all.append(ArcadeReadingPassage::restore(t.id, t.language, t.grade));
    for (const ArcadeReadingPassage& p : all) {
        // Collects the different skills a passage asks about. Every result reports an accuracy for
        // these two skills, so each needs at least one question behind it.
        QSet<QString> kinds;
        for (const ArcadeReadingQuestion& q : p.questions)
            kinds.insert(q.skill);
        EXPECT_TRUE(kinds.contains("comprehension") && kinds.contains("word_recognition"))
            << p.passageId.toStdString();
    }
}

// Covers the four default stories: which one a grade and language select, and under which grade
// and language an id can be restored.
TEST(QuickReadingCheckPassages, DefaultStoriesAndRestoring) {
    struct Case {
        int grade;
        const char* language;
        const char* id;
    };
    // Grades 1 and 2 get the moon story, higher ones the garden story. The full name "Afrikaans"
    // works like "af", while an unsupported language falls back to English instead of being
    // refused.
    const Case cases[] = {
        {1, "en", "vessa-moon-en-v1"},        {2, "en", "vessa-moon-en-v1"},
        {3, "en", "vessa-garden-en-v1"},      {5, "af", "vessa-garden-af-v1"},
        {1, "Afrikaans", "vessa-moon-af-v1"}, {1, "de", "vessa-moon-en-v1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArcadeReadingPassage::select(c.grade, c.language).passageId, c.id)
            << c.grade << c.language;
    const ArcadeReadingPassage moon = ArcadeReadingPassage::select(1, "af");
    EXPECT_EQ(moon.title, "Vessa op die maan");
    EXPECT_EQ(moon.grade, 1);
    EXPECT_EQ(moon.questions.at(0).id, "where");
    EXPECT_EQ(moon.questions.at(3).prompt, "Kies die woord: vuurpyl");
    const ArcadeReadingPassage garden = ArcadeReadingPassage::select(4, "en");
    EXPECT_EQ(garden.title, "Vessa’s space garden");
    EXPECT_EQ(garden.questions.at(5).id, "recognise-evening");
    EXPECT_EQ(garden.questions.at(5).correctAnswer, "evening");
    EXPECT_EQ(ArcadeReadingPassage::select(3, "af").questions.at(5).correctAnswer, "bemanning");
    // The Afrikaans questions carry the English ids.
    for (int grade : {1, 3}) {
        const auto en = ArcadeReadingPassage::select(grade, "en").questions;
        const auto af = ArcadeReadingPassage::select(grade, "af").questions;
        ASSERT_EQ(en.size(), 6);
        ASSERT_EQ(af.size(), 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(en.at(i).id, af.at(i).id);
    }

    EXPECT_EQ(ArcadeReadingPassage::restore("vessa-moon-af-v1", "af", 1).passageId,
              "vessa-moon-af-v1");
    // Answers the refusal's message, or "(restored)" when the passage was found.
    const auto unknown = [](const char* id, const char* language, int grade) {
        try {
            ArcadeReadingPassage::restore(id, language, grade);
        } catch (const ArcadeFormatError& e) {
            return e.message();
        }
        return QStringLiteral("(restored)");
    };
    // The id alone is not enough: grade and language must fit it too. These three ids exist, and
    // each is refused for one wrong value, first the grade, again the grade, then the language.
    EXPECT_EQ(unknown("vessa-moon-af-v1", "af", 3), "Unknown Reading Check content.");
    EXPECT_EQ(unknown("check-v2-en-1-hen", "en", 2), "Unknown Reading Check content.");
    EXPECT_EQ(unknown("check-v2-en-1-hen", "af", 1), "Unknown Reading Check content.");
}

// Follows the engine from refused inputs through a full check to the session it reports, and on to
// what happens after the last question.
TEST(QuickReadingCheckEngine, RecordsAnswersInOrderAndScoresThem) {
    const ArcadeReadingPassage hen = ArcadeReadingPassage::restore("check-v2-en-1-hen", "en", 1);
    QuickReadingCheckEngine engine(hen);
    // A result can be asked for only once all questions are answered. With none answered the
    // engine refuses.
    EXPECT_THROW(engine.result(finishOf(0)), ArcadeStateError);
    // Tries one answer and gives the refusal's message, or "(recorded)" when the engine took it
    // and moved on.
    const auto invalid = [&](const QString& input, qint64 ms) {
        try {
            engine.answer(input, ms);
        } catch (const ArcadeArgumentError& e) {
            return e.message();
        }
        return QStringLiteral("(recorded)");
    };
    // An answer must equal one of the options exactly: another case or a trailing space is
    // refused, and so is a negative time. A refused answer leaves the engine where it was, so the
    // empty list below still holds.
    EXPECT_EQ(invalid("in a nest", 10), "Invalid reading answer.");
    EXPECT_EQ(invalid("In a nest ", 10), "Invalid reading answer.");
    EXPECT_EQ(invalid("In a nest", -1), "Invalid reading answer.");
    EXPECT_TRUE(engine.answers().isEmpty());
    // A wrong option is a valid answer and is recorded as incorrect, and a time of 0 ms is
    // accepted. The engine then goes on to the next question.
    EXPECT_EQ(invalid("On a bed", 0), "(recorded)");
    EXPECT_EQ(engine.current().id, "question-1");
    EXPECT_FALSE(engine.answers().front().correct);

    // With only the vocabulary question wrong, comprehension is 2 of 2, vocabulary 0 of 1 and word
    // recognition 2 of 2. A skill that no question asks about gives 0 and does not divide by zero.
    const QuickReadingCheckResult r = answered(hen, {QStringLiteral("question-2")});
    EXPECT_DOUBLE_EQ(r.accuracyFor("comprehension"), 1.0);
    EXPECT_DOUBLE_EQ(r.accuracyFor("vocabulary"), 0.0);
    EXPECT_DOUBLE_EQ(r.accuracyFor("word_recognition"), 1.0);
    EXPECT_DOUBLE_EQ(r.accuracyFor("spelling"), 0.0);
    const ArcadeGameSession& s = r.session;
    // Each correct answer scores 100, so 4 of 5 give 400 and an accuracy of 0.8.
    EXPECT_EQ(s.score, 400);
    EXPECT_EQ(s.accuracy, 0.8);
    EXPECT_EQ(s.correct, 4);
    EXPECT_EQ(s.incorrect, 1);
    EXPECT_EQ(s.attempts, 5);
    // The session's difficulty is the passage's grade, which is needed later to restore the
    // passage from a saved result.
    EXPECT_EQ(s.difficulty, 1);
    EXPECT_EQ(s.gameId, "quick_reading_check");
    // Joins the passage id and the name of the protocol, so results of different texts carry
    // different measurement versions.
    EXPECT_EQ(s.measurementVersion, "check-v2-en-1-hen:arcade-reading-v1");
    EXPECT_EQ(s.contentVersion, "check-v2-en-1-hen");
    EXPECT_EQ(s.language, "en");
    EXPECT_FALSE(s.level);
    QStringList skillKeys;
    for (const auto& [key, value] : s.skillResults)
        skillKeys.append(key);
    // The order of the keys is checked too. Vocabulary comes last, although its question is asked
    // before the word questions.
    EXPECT_EQ(skillKeys, QStringList({"comprehension", "word_recognition", "vocabulary"}));
    QStringList metricKeys;
    for (const auto& [key, value] : s.extraMetrics)
        metricKeys.append(key);
    EXPECT_EQ(metricKeys, QStringList({"readingDurationMs", "wordsRead", "selfTimedReadingWpm",
                                       "comprehensionAccuracy", "wordRecognitionAccuracy"}));
    // 12500500 us become 12500 ms with the fraction dropped. The speed is 17 * 60000000 / 12500500
    // = 81.6, rounded to 82.
    EXPECT_EQ(*s.extraMetrics.find("readingDurationMs"), ArcadeNumber(qint64(12500)));
    EXPECT_EQ(*s.extraMetrics.find("selfTimedReadingWpm"), ArcadeNumber(qint64(82)));

    // The default stories have no vocabulary question and report none.
    const QuickReadingCheckResult moon = answered(ArcadeReadingPassage::select(1, "en"));
    EXPECT_FALSE(moon.session.skillResults.contains("vocabulary"));
    EXPECT_EQ(moon.session.score, 600);

    QuickReadingCheckEngine done(hen);
    while (!done.complete())
        done.answer(done.current().correctAnswer, 1);
    try {
        // The text is a valid option of the first question, so the refusal comes from the state of
        // the engine and not from the input.
        done.answer("In a nest", 1);
        ADD_FAILURE();
    } catch (const ArcadeStateError& e) {
        EXPECT_EQ(e.message(), "Reading check is complete.");
    }
    // Asking for the result does not use up the engine: the same finish gives an equal result each
    // time.
    EXPECT_EQ(done.result(finishOf(1)), done.result(finishOf(1)));
}

// A reading shorter than 5000000 us gets no speed at all. One microsecond less leaves it out of
// the result and the session's metrics, while at exactly five seconds 64 words give 768 a minute.
TEST(QuickReadingCheckEngine, SpeedNeedsFiveWholeSeconds) {
    const ArcadeReadingPassage library =
        ArcadeReadingPassage::restore("check-v2-en-3-library", "en", 3);
    // The expected speed below is worked out from this count, so a changed text should stop the
    // test here first.
    ASSERT_EQ(library.wordCount(), 64);
    const QuickReadingCheckResult quick = answered(library, {}, 4999999);
    EXPECT_FALSE(quick.selfTimedWpm());
    EXPECT_FALSE(quick.session.extraMetrics.contains("selfTimedReadingWpm"));
    EXPECT_TRUE(quick.toJson()["selfTimedWpm"].is_null());
    const QuickReadingCheckResult five = answered(library, {}, 5000000);
    EXPECT_EQ(five.selfTimedWpm(), 768);
    EXPECT_EQ(five.toJson()["selfTimedWpm"], 768);
}

TEST(QuickReadingCheckResult, SavedFormIsReplayedOnEveryRead) {
    const QuickReadingCheckResult r = answered(
        ArcadeReadingPassage::restore("check-v2-af-2-pet", "af", 2), {QStringLiteral("match-1")});
    Json saved = r.toJson();
    EXPECT_EQ(saved["readingDurationMs"], 12500);
    // Entry 4 is the fifth answer, match-1, the one given wrongly above.
    EXPECT_EQ(saved["answers"][4]["correct"], false);
    const QuickReadingCheckResult back = QuickReadingCheckResult::fromJson(saved);
    EXPECT_EQ(back.answers, r.answers);
    // The reading duration keeps whole milliseconds only.
    EXPECT_EQ(back.readingDuration, ReadingMicros(12500000));
    // The first reading drops the fraction of a millisecond. After that, saving and reading again
    // gives the same text each time.
    EXPECT_EQ(json::dump(QuickReadingCheckResult::fromJson(back.toJson()).toJson()),
              json::dump(back.toJson()));

    // Stored flags, scores and metrics are never trusted.
    Json tampered = saved;
    // Only the flags are changed, not the inputs, so marking the answers again still finds the
    // fifth one wrong.
    for (Json& answer : tampered["answers"])
        answer["correct"] = true;
    tampered["comprehensionAccuracy"] = 0.0;
    tampered["session"]["score"] = 500;
    // 5 correct and 0 incorrect still add up to the 5 attempts. The changed session thus stays
    // consistent in itself, and the replay has to correct it instead of refusing it.
    tampered["session"]["correct"] = 5;
    tampered["session"]["incorrect"] = 0;
    tampered["session"]["xpEarned"] = 40;
    tampered["session"]["practiceXp"] = 9;
    tampered["session"]["appVersion"] = "2.0.0+1";
    tampered["session"]["skillResults"]["word_recognition"] = 1.0;
    const QuickReadingCheckResult replayed = QuickReadingCheckResult::fromJson(tampered);
    EXPECT_FALSE(replayed.answers.at(4).correct);
    // Scores follow from the replayed answers: 4 correct give 400, XP earned goes back to 0, and
    // word recognition is 1 of 2, or 0.5.
    EXPECT_EQ(replayed.session.score, 400);
    EXPECT_EQ(replayed.session.incorrect, 1);
    EXPECT_EQ(replayed.session.xpEarned, 0);
    EXPECT_DOUBLE_EQ(*replayed.session.skillResults.find("word_recognition"), 0.5);
    // The journal's own fields are kept.
    EXPECT_EQ(replayed.session.practiceXp, 9);
    EXPECT_EQ(replayed.session.appVersion, "2.0.0+1");

    // The Afrikaans moon story restores at difficulty 1 and not at 3.
    const QuickReadingCheckResult moon = answered(ArcadeReadingPassage::select(1, "af"));
    Json moonSaved = moon.toJson();
    EXPECT_EQ(QuickReadingCheckResult::fromJson(moonSaved).passage.passageId, "vessa-moon-af-v1");
    // The difficulty is the grade used to look up the passage, so changing it alone makes the
    // content unknown.
    moonSaved["session"]["difficulty"] = 3;
    EXPECT_EQ(readingRefusal(moonSaved), "Unknown Reading Check content.");
}

// Starts from one good saved form, makes one change for each case and expects the exact message.
// The message tells which rule refused the form, so it also shows the order in which the rules are
// applied.
TEST(QuickReadingCheckResult, RefusesSavedFormsItCannotReplay) {
    const Json saved =
        answered(ArcadeReadingPassage::restore("check-v2-en-1-bus", "en", 1)).toJson();
    const char* unsupported = "Unsupported Arcade reading result.";
    const char* timing = "Invalid Arcade reading timing.";
    const char* passage = "Unknown Arcade reading passage.";
    const char* incomplete = "Incomplete Arcade reading result.";
    const char* answer = "Invalid original Arcade reading answer.";
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        const char* message;
    };
    // A null message means that the form is still accepted. The limit for a reading or an answer
    // is the check's 170000 ms: exactly that passes, one more is refused. Times must be whole
    // numbers in the JSON, so even 2500.0 is refused. Answers must follow the order of the
    // questions, with inputs matching an option exactly. A missing flag does no harm because the
    // replay marks each answer itself.
    const Case cases[] = {
        {"version 2", [](Json& j) { j["version"] = 2; }, unsupported},
        {"no session", [](Json& j) { j.erase("session"); }, unsupported},
        {"answers not a list", [](Json& j) { j["answers"] = Json::object(); }, unsupported},
        {"language de", [](Json& j) { j["language"] = "de"; }, unsupported},
        {"session's own refusal", [](Json& j) { j["session"]["attempts"] = 1; },
         "Invalid Arcade session counts."},
        {"another game", [](Json& j) { j["session"]["gameId"] = "word_rocket"; }, timing},
        {"reading of 2500.0 ms", [](Json& j) { j["readingDurationMs"] = 2500.0; }, timing},
        {"reading longer than the check", [](Json& j) { j["readingDurationMs"] = 170001; }, timing},
        {"reading as long as the check", [](Json& j) { j["readingDurationMs"] = 170000; }, nullptr},
        {"unknown passage", [](Json& j) { j["passageId"] = "check-v2-en-1-moon"; },
         "Unknown Reading Check content."},
        {"passage of another language", [](Json& j) { j["language"] = "af"; },
         "Unknown Reading Check content."},
        {"session in Afrikaans", [](Json& j) { j["session"]["language"] = "af"; }, passage},
        {"content of another passage",
         [](Json& j) { j["session"]["contentVersion"] = "check-v2-en-1-hen"; }, passage},
        {"measurement of another protocol",
         [](Json& j) { j["session"]["measurementVersion"] = "arcade-indicators-v1"; }, passage},
        {"an answer short", [](Json& j) { j["answers"].erase(4); }, incomplete},
        {"an answer too many", [](Json& j) { j["answers"].push_back(j["answers"][0]); },
         incomplete},
        {"answers swapped", [](Json& j) { std::swap(j["answers"][0], j["answers"][1]); }, answer},
        {"input in another case", [](Json& j) { j["answers"][0]["input"] = "red"; }, answer},
        {"input as a number", [](Json& j) { j["answers"][0]["input"] = 1; }, answer},
        {"time of 2.5 ms", [](Json& j) { j["answers"][0]["elapsedMs"] = 2.5; }, answer},
        {"time longer than the check", [](Json& j) { j["answers"][0]["elapsedMs"] = 170001; },
         answer},
        {"answer not an object", [](Json& j) { j["answers"][0] = "Red"; }, answer},
        {"flag missing", [](Json& j) { j["answers"][0].erase("correct"); }, nullptr},
    };
    for (const Case& c : cases) {
        // Each case changes its own copy, so no change carries over into the next case.
        Json j = saved;
        c.change(j);
        EXPECT_EQ(readingRefusal(j), c.message ? QString::fromUtf8(c.message) : "(accepted)")
            << c.what;
    }
}

namespace {

// One change to a typed result, together with the message that both ways of checking it must give.
struct ResultChange {
    const char* what;
    std::function<void(QuickReadingCheckResult&)> change;
    const char* message; // nullptr: accepted
};

// Catches the common base of the exceptions, unlike readingRefusal above, so both ways are
// compared by their message whichever kind of exception they throw.
QString checkRefusal(const std::function<void()>& read) {
    try {
        read();
    } catch (const TessalyException& e) {
        return e.message();
    }
    return QStringLiteral("(accepted)");
}

} // namespace

// The typed check gives what reading back the result's own saved form gave: the same first
// refusal, or the same replayed result.
TEST(QuickReadingCheckResult, ValidatedAgreesWithReadingItsOwnForm) {
    using R = QuickReadingCheckResult;
    const char* timing = "Invalid Arcade reading timing.";
    const char* content = "Unknown Reading Check content.";
    const char* answer = "Invalid original Arcade reading answer.";
    // Readings are cut to whole milliseconds towards zero before they are checked. So 999 us and
    // -999 us both count as 0 and pass, while -1000 us is -1 ms and is refused. At the upper end
    // 170000999 us count as 170000 ms and pass, and 170001000 us are one millisecond too long.
    const QList<ResultChange> cases{
        {"as answered", [](R&) {}, nullptr},
        {"reading of 999 us", [](R& r) { r.readingDuration = ReadingMicros(999); }, nullptr},
        {"reading just under zero", [](R& r) { r.readingDuration = ReadingMicros(-999); }, nullptr},
        {"reading of -1 ms", [](R& r) { r.readingDuration = ReadingMicros(-1000); }, timing},
        {"reading the check and a fraction",
         [](R& r) { r.readingDuration = ReadingMicros(170000999); }, nullptr},
        {"reading a millisecond over", [](R& r) { r.readingDuration = ReadingMicros(170001000); },
         timing},
        {"answers marked otherwise",
         [](R& r) {
             // Turning every flag round changes nothing, since the flags are worked out again from
             // the inputs.
             for (ArcadeReadingAnswer& a : r.answers)
                 a.correct = !a.correct;
         },
         nullptr},
        {"scores and journal fields",
         [](R& r) {
             // The score and the XP earned are replaced by the replay, while practice XP and the
             // app version are kept. Both ways must treat each field alike to give equal results.
             r.session.score = 500;
             r.session.xpEarned = 40;
             r.session.practiceXp = 9;
             r.session.appVersion = QStringLiteral("2.0.0+1");
         },
         nullptr},
        {"passage text of its own",
         [](R& r) {
             // The passage is looked up again by id, language and grade, so a title of its own and
             // an empty list of questions are replaced by the built-in ones.
             r.passage.title = QStringLiteral("Mine");
             r.passage.questions.clear();
         },
         nullptr},
        {"language de", [](R& r) { r.passage.language = QStringLiteral("de"); },
         "Unsupported Arcade reading result."},
        {"session's own refusal", [](R& r) { r.session.attempts = 1; },
         "Invalid Arcade session counts."},
        {"another game", [](R& r) { r.session.gameId = QStringLiteral("word_rocket"); }, timing},
        {"unknown passage",
         [](R& r) { r.passage.passageId = QStringLiteral("check-v2-en-1-moon"); }, content},
        {"passage of another language", [](R& r) { r.passage.language = QStringLiteral("af"); },
         content},
        {"session at another grade", [](R& r) { r.session.difficulty = 2; }, content},
        {"session in Afrikaans", [](R& r) { r.session.language = QStringLiteral("af"); },
         "Unknown Arcade reading passage."},
        {"an answer short", [](R& r) { r.answers.removeLast(); },
         "Incomplete Arcade reading result."},
        {"answers swapped", [](R& r) { std::swap(r.answers[0], r.answers[1]); }, answer},
        {"input in another case", [](R& r) { r.answers[0].input = QStringLiteral("red"); }, answer},
        {"negative time", [](R& r) { r.answers[0].elapsedMs = -1; }, answer},
        {"time longer than the check", [](R& r) { r.answers[0].elapsedMs = 170001; }, answer},
        {"first rule decides",
         [](R& r) {
             // Breaks two rules at once. The timing message shows that the game is checked before
             // the number of answers.
             r.session.gameId = QStringLiteral("word_rocket");
             r.answers.clear();
         },
         timing},
    };
    // One answer is wrong, so the flags hold both values and turning them round is a real change
    // in either direction.
    const R base = answered(ArcadeReadingPassage::restore("check-v2-en-1-bus", "en", 1),
                            {QStringLiteral("question-1")});
    for (const ResultChange& c : cases) {
        R r = base;
        c.change(r);
        // Both results stay empty when their way refuses, so they are compared only after both
        // have accepted.
        std::optional<R> reread;
        // The way through the saved form sets the standard, and the typed check must agree with
        // it. The message is also compared with the literal in the case, so a mistake shared by
        // both ways does not go unnoticed.
        const QString before = checkRefusal([&] { reread = R::fromJson(r.toJson()); });
        std::optional<R> checked;
        const QString now = checkRefusal([&] { checked = r.validated(); });
        EXPECT_EQ(before, c.message ? QString::fromUtf8(c.message) : QStringLiteral("(accepted)"))
            << c.what;
        EXPECT_EQ(now, before) << c.what;
        // If one way refuses against expectation, the comparisons above have already reported it,
        // and this test keeps an empty result from being read.
        if (!c.message && checked && reread)
            EXPECT_EQ(*checked, *reread) << c.what;
    }
    // The reading keeps whole milliseconds, as the saved form does, and flags are marked again.
    EXPECT_EQ(base.validated().readingDuration, ReadingMicros(12500000));
    // Compares the answers directly with the unchanged ones, so each flag must come back to the
    // value that the engine gave it.
    R flipped = base;
    for (ArcadeReadingAnswer& a : flipped.answers)
        a.correct = !a.correct;
    EXPECT_EQ(flipped.validated().answers, base.answers);
}

/*
 * Turns catalogue texts and the Vessa stories into passages with questions, records the answers in
 * order and scores them into a session that can be saved and read back. A check takes its passage
 * from current or select, hands it to QuickReadingCheckEngine, and gets its scores from result()
 * once the last question is answered. Both fromJson and validated go through replayReading, which
 * looks the passage up again by id, feeds the answers to a new engine and keeps that engine's
 * figures. Passage ids, question ids and option texts must therefore stay stable for saved results
 * to load.
 */
#include "app/features/gamification/arcade/checks/quick_reading_check.h"

#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/platform/models/arcade_strict_json.h"
#include "app/utils/reading_timing.h"

#include <QHash>
#include <algorithm>
#include <limits>

namespace tessaly::arcade {

namespace {

// Written into the session by result() and demanded by replayReading, so changing it makes results
// saved under the old value unreadable.
const QString kReadingGameId = QStringLiteral("quick_reading_check");
// Appended to the passage id to form measurementVersion, for example
// "check-v2-en-1-bus:arcade-reading-v1". Replay compares the whole string.
const QString kReadingProtocol = QStringLiteral(":arcade-reading-v1");
const QString kComprehension = QStringLiteral("comprehension");
const QString kVocabulary = QStringLiteral("vocabulary");
const QString kWordRecognition = QStringLiteral("word_recognition");

// Being noreturn, it lets callers dereference an optional or pointer right after the check that
// calls it.
[[noreturn]] void refuseReading(const char* message) {
    throw ArcadeFormatError(QString::fromLatin1(message));
}

// Flattens a catalogue text into one question list, the reading questions first and the word
// matches after them. Answers are recorded and replayed by position in this list, so its order is
// part of the saved form.
ArcadeReadingPassage passageFromText(const ArcadeCheckText& t) {
    ArcadeReadingPassage p;
    p.passageId = t.id;
    p.title = t.title;
    p.text = t.text;
    p.language = t.language;
    p.grade = t.grade;
    for (qsizetype i = 0; i < t.questionItems.size(); ++i) {
        const QStringList& item = t.questionItems.at(i);
        ArcadeReadingQuestion q;
        // Ids come from the position: the third item is "question-2". Reordering the items of a
        // text would make saved ids point at other questions.
        q.id = QStringLiteral("question-%1").arg(i);
        q.prompt = item.front();
        // The item is the prompt followed by the options, so mid(1) drops the prompt and at(1) is
        // the first option, the correct one. The options keep that order here.
        q.options = item.mid(1);
        q.correctAnswer = item.at(1);
        // The third reading question is the vocabulary one by position alone, which leaves two
        // comprehension questions in a text with three items.
        q.skill = i == 2 ? kVocabulary : kComprehension;
        p.questions.append(q);
    }
    const QString matchPrompt = t.language == u"af"
                                    ? QStringLiteral("Kies presies dieselfde woord: ")
                                    : QStringLiteral("Choose the identical word: ");
    for (qsizetype i = 0; i < t.wordItems.size(); ++i) {
        const QStringList& item = t.wordItems.at(i);
        ArcadeReadingQuestion q;
        q.id = QStringLiteral("match-%1").arg(i);
        q.prompt = matchPrompt + item.front();
        // The target word stays among its own options. For "bus", "bun", "but", "bug" the prompt
        // ends in "bus" and the option "bus" is the right answer.
        q.options = item;
        q.correctAnswer = item.front();
        q.skill = kWordRecognition;
        p.questions.append(q);
    }
    return p;
}

// Needed beside accuracyFor, whose 0.0 can mean either no questions of the skill or none answered
// correctly.
bool hasSkill(const ArcadeReadingPassage& p, const QString& skill) {
    return std::any_of(p.questions.begin(), p.questions.end(),
                       [&](const ArcadeReadingQuestion& q) { return q.skill == skill; });
}

} // namespace

int ArcadeReadingPassage::wordCount() const {
    // Reading a journal back counts the same built-in passages thousands of times over.
    static const QHash<QString, int> builtIn = [] {
        QHash<QString, int> counts;
        for (const ArcadeCheckText& t : arcadeCheckTexts())
            counts.insert(t.text, utils::ReadingTiming::countWords(t.text));
        for (const ArcadeReadingPassage& story : arcadeDefaultReadingStories())
            counts.insert(story.text, utils::ReadingTiming::countWords(story.text));
        return counts;
    }();
    // The key is the text itself, not the passage id, so a passage with different text under a
    // known id is counted afresh instead of getting a stale number.
    const auto known = builtIn.constFind(text);
    return known != builtIn.constEnd() ? *known : utils::ReadingTiming::countWords(text);
}

ArcadeReadingPassage ArcadeReadingPassage::current(int grade, const QString& language,
                                                   const QStringList& previousIds) {
    QList<const ArcadeCheckText*> texts;
    for (const ArcadeCheckText& t : arcadeCheckTexts())
        if (t.language == language && t.grade == grade)
            texts.append(&t);
    if (texts.isEmpty())
        throw ArcadeArgumentError(QStringLiteral("Unsupported Reading Check selection."));
    std::stable_sort(texts.begin(), texts.end(),
                     [&](const ArcadeCheckText* a, const ArcadeCheckText* b) {
                         // lastIndexOf gives -1 for an unused id, which sorts first. With
                         // previousIds A, B, C, A the positions are A 3, B 1 and C 2, so B is
                         // chosen. The sort has to be stable for ties to keep catalogue order.
                         return previousIds.lastIndexOf(a->id) < previousIds.lastIndexOf(b->id);
                     });
    return passageFromText(*texts.front());
}

ArcadeReadingPassage ArcadeReadingPassage::select(int grade, const QString& language) {
    const QString code =
        language.toLower().startsWith(u"af") ? QStringLiteral("af") : QStringLiteral("en");
    const QString id =
        QStringLiteral("vessa-%1-%2-v1")
            .arg(grade > 2 ? QStringLiteral("garden") : QStringLiteral("moon"), code);
    for (const ArcadeReadingPassage& story : arcadeDefaultReadingStories())
        if (story.passageId == id)
            return story;
    return arcadeDefaultReadingStories().front();
}

ArcadeReadingPassage ArcadeReadingPassage::restore(const QString& passageId,
                                                   const QString& language, int grade) {
    for (const ArcadeCheckText& t : arcadeCheckTexts())
        if (t.id == passageId && t.language == language && t.grade == grade)
            return passageFromText(t);
    // select returns some story whatever it is asked for, so the id comparison below is what
    // rejects an unknown id. A story comes back with its own grade, 1 or 3, not the grade passed
    // in.
    ArcadeReadingPassage story = select(grade, language);
    if (story.passageId == passageId)
        return story;
    throw ArcadeFormatError(QStringLiteral("Unknown Reading Check content."));
}

// Divides by the passage's questions of the skill, not by the answers given, so an unanswered
// question counts as wrong. One right out of two comprehension questions gives 0.5.
double QuickReadingCheckResult::accuracyFor(const QString& skill) const {
    QStringList ids;
    for (const ArcadeReadingQuestion& q : passage.questions)
        if (q.skill == skill)
            ids.append(q.id);
    if (ids.isEmpty())
        return 0.0;
    qsizetype right = 0;
    for (const ArcadeReadingAnswer& a : answers)
        if (a.correct && ids.contains(a.questionId))
            ++right;
    return double(right) / double(ids.size());
}

std::optional<qint64> QuickReadingCheckResult::selfTimedWpm() const {
    // Integer division cuts to whole seconds: 4,999,999 microseconds become 4 and give no speed,
    // 5,000,000 become 5 and do.
    if (readingDuration.count() / 1000000 < 5)
        return std::nullopt;
    return utils::ReadingTiming::measuredWpm(readingDuration, passage.wordCount());
}

Json QuickReadingCheckResult::toJson() const {
    Json out = Json::object();
    out["version"] = 1;
    out["session"] = session.toJson();
    out["passageId"] = json::str(passage.passageId);
    out["language"] = json::str(passage.language);
    out["readingDurationMs"] = std::int64_t(readingDuration.count() / 1000);
    const std::optional<qint64> wpm = selfTimedWpm();
    // The key is written even without a speed, as null, whereas the session's metrics leave the
    // entry out.
    out["selfTimedWpm"] = wpm ? Json(std::int64_t(*wpm)) : Json(nullptr);
    out["comprehensionAccuracy"] = accuracyFor(kComprehension);
    out["wordRecognitionAccuracy"] = accuracyFor(kWordRecognition);
    Json list = Json::array();
    for (const ArcadeReadingAnswer& a : answers) {
        Json answer = Json::object();
        answer["questionId"] = json::str(a.questionId);
        answer["input"] = json::str(a.input);
        answer["correct"] = a.correct;
        answer["elapsedMs"] = std::int64_t(a.elapsedMs);
        list.push_back(std::move(answer));
    }
    out["answers"] = std::move(list);
    return out;
}

namespace {

// One saved answer as read; none when it is not an answer of the right kinds.
struct ReplayAnswer {
    QString questionId;
    QString input;
    qint64 elapsedMs = 0;
};

// Reading a check once its session is read: the passage comes from the catalogue, the answers
// are replayed through a fresh engine, and every score and measure is worked out again. The
// saved form and a typed result both come through here, so the two cannot drift apart.
template <typename AnswerAt>
QuickReadingCheckResult
replayReading(const ArcadeGameSession& saved, const QString& code, std::optional<qint64> readingMs,
              const std::optional<QString>& passageId, qsizetype answerCount, AnswerAt answerAt) {
    // The missing-value test comes before the dereferences. The self-timed reading is part of the
    // whole check, so it may not be longer than the session.
    if (saved.gameId != kReadingGameId || !readingMs || *readingMs < 0 ||
        *readingMs > saved.durationMs)
        refuseReading("Invalid Arcade reading timing.");
    if (!passageId)
        throw ArcadeFormatError(QStringLiteral("Unknown Reading Check content."));
    const ArcadeReadingPassage passage =
        ArcadeReadingPassage::restore(*passageId, code, int(saved.difficulty));

    // result() sets the session's language, content version and measurement version from the
    // passage, so a session that disagrees on one of them does not belong to this passage.
    if (passage.passageId != *passageId || saved.language != passage.language ||
        saved.contentVersion != passage.passageId ||
        saved.measurementVersion != passage.passageId + kReadingProtocol)
        refuseReading("Unknown Arcade reading passage.");

    // Checked before the loop, so answerAt is not asked for an index beyond the saved answers.
    if (answerCount != passage.questions.size())
        refuseReading("Incomplete Arcade reading result.");

    QuickReadingCheckEngine engine(passage);
    for (qsizetype i = 0; i < passage.questions.size(); ++i) {
        const std::optional<ReplayAnswer> a = answerAt(i);
        const ArcadeReadingQuestion& q = passage.questions.at(i);
        // Answers must follow question order and match an option exactly. Testing here first makes
        // a bad saved answer an ArcadeFormatError, not the engine's ArcadeArgumentError.
        if (!a || a->questionId != q.id || !q.options.contains(a->input) || a->elapsedMs < 0 ||
            a->elapsedMs > saved.durationMs)
            refuseReading("Invalid original Arcade reading answer.");
        engine.answer(a->input, a->elapsedMs);
    }

    // Taken over from the saved session are its ids, times, device and duration. Correct counts,
    // score and accuracies come from the engine.
    QuickReadingCheckFinish finish;
    finish.completedAt = saved.completedAt;
    finish.deviceType = saved.deviceType;
    finish.durationMs = saved.durationMs;
    finish.playerId = saved.playerId;
    finish.sessionId = saved.sessionId;
    finish.startedAt = saved.startedAt;
    finish.readingDuration = ReadingMicros(*readingMs * 1000);
    QuickReadingCheckResult result = engine.result(finish);
    // The engine knows nothing of practice XP or the app version, so both are carried over before
    // the final validation.
    ArcadeGameSession recomputed = result.session.withPracticeXp(saved.practiceXp);
    recomputed.appVersion = saved.appVersion;
    result.session = recomputed.validated();
    return result;
}

// Used for both bounds so that negative numbers are still read and replayReading refuses them with
// its own timing or answer message.
constexpr qint64 kAnyWhole = std::numeric_limits<qint64>::max();

} // namespace

QuickReadingCheckResult QuickReadingCheckResult::fromJson(const Json& map) {
    const Json* version = strict::given(map, "version");
    const Json* session = strict::given(map, "session");
    const Json* answers = strict::given(map, "answers");
    const Json* language = strict::given(map, "language");
    const std::optional<QString> code = language ? strict::text(*language) : std::nullopt;
    if (!version || !strict::integer(*version, 1, 1) || !session || !session->is_object() ||
        !answers || !answers->is_array() || !code || (*code != u"en" && *code != u"af"))
        refuseReading("Unsupported Arcade reading result.");

    // The session is read before the passage and answers are examined, so its errors surface
    // first; validated() keeps the same order.
    const ArcadeGameSession saved = ArcadeGameSession::fromJson(*session);
    const Json* reading = strict::given(map, "readingDurationMs");
    const Json* passageId = strict::given(map, "passageId");
    return replayReading(
        saved, *code, reading ? strict::integer(*reading, -kAnyWhole, kAnyWhole) : std::nullopt,
        passageId ? strict::text(*passageId) : std::nullopt, qsizetype(answers->size()),
        [&](qsizetype i) -> std::optional<ReplayAnswer> {
            const Json& a = answers->at(std::size_t(i));
            const Json* questionId = strict::given(a, "questionId");
            const Json* input = strict::given(a, "input");
            const Json* elapsed = strict::given(a, "elapsedMs");
            const std::optional<QString> id = questionId ? strict::text(*questionId) : std::nullopt;
            const std::optional<QString> text = input ? strict::text(*input) : std::nullopt;
            const std::optional<qint64> ms =
                elapsed ? strict::integer(*elapsed, -kAnyWhole, kAnyWhole) : std::nullopt;
            if (!a.is_object() || !id || !text || !ms)
                return std::nullopt;
            return ReplayAnswer{*id, *text, *ms};
        });
}

// The stored correct flags are not passed on, since ReplayAnswer has no place for them; the engine
// works them out again.
QuickReadingCheckResult QuickReadingCheckResult::validated() const {
    if (passage.language != u"en" && passage.language != u"af")
        refuseReading("Unsupported Arcade reading result.");
    const ArcadeGameSession saved = session.validated();
    // The saved form keeps whole milliseconds of the reading, cut the way it writes them.
    const qint64 readingMs = readingDuration.count() / 1000;
    return replayReading(saved, passage.language, readingMs, passage.passageId, answers.size(),
                         [this](qsizetype i) -> std::optional<ReplayAnswer> {
                             const ArcadeReadingAnswer& a = answers.at(i);
                             return ReplayAnswer{a.questionId, a.input, a.elapsedMs};
                         });
}

QuickReadingCheckEngine::QuickReadingCheckEngine(ArcadeReadingPassage passage)
    : passage_(std::move(passage)) {}

// The number of recorded answers doubles as the index of the next question. The reference points
// into the engine's own passage.
const ArcadeReadingQuestion& QuickReadingCheckEngine::current() const {
    if (complete())
        throw ArcadeStateError(QStringLiteral("Reading check is complete."));
    return passage_.questions.at(answers_.size());
}

void QuickReadingCheckEngine::answer(const QString& input, qint64 elapsedMs) {
    if (complete())
        throw ArcadeStateError(QStringLiteral("Reading check is complete."));
    const ArcadeReadingQuestion& q = current();
    if (!q.options.contains(input) || elapsedMs < 0)
        throw ArcadeArgumentError(QStringLiteral("Invalid reading answer."));
    // The question's reference stays valid here because the append touches answers_, not the
    // passage. Correctness is an exact string comparison.
    answers_.append({q.id, input, input == q.correctAnswer, elapsedMs});
}

QuickReadingCheckResult QuickReadingCheckEngine::result(const QuickReadingCheckFinish& f) const {
    if (!complete())
        throw ArcadeStateError(QStringLiteral("Finish all questions before saving."));
    QuickReadingCheckResult r;
    r.passage = passage_;
    r.readingDuration = f.readingDuration;
    r.answers = answers_;

    const qint64 attempts = passage_.questions.size();
    const qint64 correct = std::count_if(answers_.begin(), answers_.end(),
                                         [](const ArcadeReadingAnswer& a) { return a.correct; });
    // accuracyFor reads r.passage and r.answers, so both must be filled in before these two calls.
    const double comprehension = r.accuracyFor(kComprehension);
    const double recognition = r.accuracyFor(kWordRecognition);

    ArcadeGameSession& s = r.session;
    s.sessionId = f.sessionId;
    s.playerId = f.playerId;
    s.gameId = kReadingGameId;
    s.startedAt = f.startedAt;
    s.completedAt = f.completedAt;
    s.durationMs = f.durationMs;
    s.deviceType = f.deviceType;
    s.difficulty = passage_.grade;
    s.correct = correct;
    s.incorrect = attempts - correct;
    s.attempts = attempts;
    // Four right out of five give a score of 400 and an accuracy of 0.8.
    s.score = correct * 100;
    s.accuracy = attempts > 0 ? double(correct) / double(attempts) : 0.0;
    s.skillResults.insert(kComprehension, comprehension);
    s.skillResults.insert(kWordRecognition, recognition);
    // The stories have no vocabulary questions; without this test their sessions would show a
    // vocabulary result of 0.0.
    if (hasSkill(passage_, kVocabulary))
        s.skillResults.insert(kVocabulary, r.accuracyFor(kVocabulary));
    s.extraMetrics.insert(QStringLiteral("readingDurationMs"),
                          ArcadeNumber(qint64(f.readingDuration.count() / 1000)));
    s.extraMetrics.insert(QStringLiteral("wordsRead"), ArcadeNumber(passage_.wordCount()));
    if (const std::optional<qint64> wpm = r.selfTimedWpm())
        s.extraMetrics.insert(QStringLiteral("selfTimedReadingWpm"), ArcadeNumber(*wpm));
    s.extraMetrics.insert(QStringLiteral("comprehensionAccuracy"), ArcadeNumber(comprehension));
    s.extraMetrics.insert(QStringLiteral("wordRecognitionAccuracy"), ArcadeNumber(recognition));
    s.measurementVersion = passage_.passageId + kReadingProtocol;
    s.language = passage_.language;
    s.contentVersion = passage_.passageId;
    return r;
}

} // namespace tessaly::arcade

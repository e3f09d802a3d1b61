/*
 * Runs a spelling test from loading the words to storing the first round's row. Each word goes
 * through startFlashCycle, which hides, shows and hides it again before opening the input;
 * submitAnswer then marks the answer, and resumeAfterResultVideo starts the next word. After
 * construction, state changes go through publish, which emits changed(). The submit, redo,
 * complete and save coroutines take a QPointer, because the controller may be destroyed while they
 * wait; they check it before touching members again.
 */
#include "app/features/spelling/state/spelling_session.h"

#include "app/core/async.h"
#include "app/core/json.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/gamification/rewards/spelling_reward_attempt.h"

#include <QDateTime>
#include <QTimer>
#include <stdexcept>

namespace tessaly::spelling {

namespace {

// Blank time before a word appears. With a flashMs of 2000, the input opens about 3000 ms after
// the cycle starts.
constexpr int kPauseMs = 1000;

class EventLoopTimer : public SpellingTimer {
public:
    EventLoopTimer() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (fire_) {
                // The callback is moved out before it runs, so it may call start() or cancel() on
                // this same timer without destroying the function being executed. Clearing the
                // member first also keeps a callback set during the call.
                auto fire = std::move(fire_);
                fire_ = nullptr;
                fire();
            }
        });
    }
    // Starting again replaces the pending callback and restarts the interval, so at most one
    // callback is waiting.
    void start(int ms, std::function<void()> fire) override {
        fire_ = std::move(fire);
        timer_.start(ms);
    }
    void cancel() override {
        timer_.stop();
        fire_ = nullptr;
    }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

QString jsonText(const Json& value) {
    return QString::fromUtf8(json::dump(value));
}

} // namespace

SpellingTimerFactory eventLoopSpellingTimers() {
    return [] { return std::make_unique<EventLoopTimer>(); };
}

// Case and outer spaces don't count, inner ones do: " Cat " matches "cat", but "c at" does not.
bool spellingAnswerMatches(const QString& answer, const QString& word) {
    return answer.trimmed().toLower() == word.trimmed().toLower();
}

// Gives one mark per answer, not per word, and an answer beyond the word list is wrong. Words
// [cat, dog] with answers [Cat, dgo, x] give [true, false, false].
QList<bool> spellingMarks(const QStringList& words, const QStringList& answers) {
    QList<bool> marks;
    for (int i = 0; i < answers.size(); ++i)
        marks.append(i < words.size() && spellingAnswerMatches(answers[i], words[i]));
    return marks;
}

SpellingSessionState SpellingSessionState::initial(const SpellingSessionArgs& args) {
    SpellingSessionState s;
    s.isLoading = true;
    s.practice = args.practice;
    s.flashMs = args.flashMs;
    s.story = args.story;
    s.language = args.language;
    s.student = args.student;
    s.sessionId = args.sessionId;
    s.splPath = args.splPath;
    s.level = args.level;
    s.storyLabel = args.storyLabel;
    return s;
}

// An index equal to the list's size is a normal state: it means the round has no word left, and
// the result is empty.
std::optional<QString> SpellingSessionState::currentWord() const {
    if (currentWordIndex >= 0 && currentWordIndex < wordList.size())
        return wordList[currentWordIndex];
    return std::nullopt;
}

SpellingSessionController::SpellingSessionController(SpellingSessionServices services,
                                                     SpellingSessionArgs args, QObject* parent)
    : QObject(parent), services_(std::move(services)), args_(std::move(args)) {
    if (!services_.results || !services_.loadWords || !services_.answerCue || !services_.timers)
        throw std::invalid_argument("the spelling session needs all its services");
    // A practice session never takes the reward attempt, so its words come from
    // services_.loadWords and its answers are not journalled.
    if (!args_.practice)
        attempt_ = args_.rewardAttempt;
    state_ = SpellingSessionState::initial(args_);
    // Both timers must exist before loadWords starts, since it ends in startFlashCycle, which uses
    // them.
    pauseTimer_ = services_.timers();
    flashTimer_ = services_.timers();
    loadWords().start({}, QStringLiteral("spelling.load"));
}

SpellingSessionController::~SpellingSessionController() {
    pauseTimer_->cancel();
    flashTimer_->cancel();
}

// The change is made on a copy, so listeners see it complete, and a change that throws leaves the
// state as it was. The error message is cleared first: it lasts only until the next publish unless
// the change sets it again.
void SpellingSessionController::publish(const std::function<void(SpellingSessionState&)>& change) {
    SpellingSessionState next = state_;
    next.errorMessage.reset();
    change(next);
    state_ = std::move(next);
    Q_EMIT changed();
}

void SpellingSessionController::updateUserInput(const QString& text) {
    publish([&text](SpellingSessionState& s) { s.userInput = text; });
}

async::OwnedTask SpellingSessionController::loadWords() {
    publish([](SpellingSessionState& s) { s.isLoading = true; });
    // The local copy keeps the attempt alive across the waits below.
    const std::shared_ptr<gamification::SpellingRewardAttempt> attempt = attempt_;
    try {
        QStringList words;
        if (attempt) {
            auto issued = attempt->loadWords();
            words = co_await std::move(issued);
        } else {
            auto listed =
                services_.loadWords(args_.language, args_.story, args_.splPath, args_.level);
            words = co_await std::move(listed);
        }
        // Answers journalled earlier for this attempt, in word order; without an attempt the list
        // stays empty and the test starts at the first word.
        QStringList restored;
        if (attempt) {
            auto journal = attempt->restore();
            restored = co_await std::move(journal);
        }
        rewardAnswers_ = restored;
        if (words.isEmpty()) {
            const QString story = args_.story;
            publish([&story](SpellingSessionState& s) {
                s.isLoading = false;
                s.errorMessage = kNoWords + story;
                s.wordList.clear();
                s.originalWordList.clear();
                s.showResults = true;
            });
            co_return;
        }
        // Answers beyond the word list are dropped, so the index never passes its end. With 5
        // words and 2 restored answers the test resumes at index 2, the third word; with 5
        // restored it goes straight to the results.
        const QStringList answers = restored.mid(0, words.size());
        publish([&words, &answers](SpellingSessionState& s) {
            s.isLoading = false;
            s.wordList = words;
            s.originalWordList = words;
            s.currentWordIndex = int(answers.size());
            s.userAnswers = answers;
            s.results = spellingMarks(words, answers);
            s.showResults = answers.size() == words.size();
        });
        startFlashCycle();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        debugLog(QStringLiteral("[spelling] words not loaded: ") + logErrorText(error));
        // The log and the screen get different texts for the same error. showResults is set as
        // well, so the state leaves loading even though there are no words to test.
        const QString text = kLoadFailed + userErrorText(error);
        publish([&text](SpellingSessionState& s) {
            s.isLoading = false;
            s.errorMessage = text;
            s.showResults = true;
        });
    }
}

void SpellingSessionController::startFlashCycle() {
    if (state_.wordList.isEmpty() || !state_.currentWord()) {
        publish([](SpellingSessionState& s) { s.showResults = true; });
        return;
    }
    // Both timers are stopped so that a callback left from an earlier cycle can't show a word or
    // open the input in this one.
    pauseTimer_->cancel();
    flashTimer_->cancel();
    publish([](SpellingSessionState& s) {
        s.showWord = false;
        s.inputPhase = false;
        s.userInput.clear();
    });
    QPointer<SpellingSessionController> self(this);
    pauseTimer_->start(kPauseMs, [self] {
        if (!self)
            return;
        self->publish([](SpellingSessionState& s) { s.showWord = true; });
        self->flashTimer_->start(self->state_.flashMs, [self] {
            if (!self)
                return;
            // Only here does inputPhase become true, so an answer is accepted only once the word
            // is hidden again.
            self->publish([](SpellingSessionState& s) {
                s.showWord = false;
                s.inputPhase = true;
            });
        });
    });
}

QCoro::Task<SpellingSubmitResult> SpellingSessionController::submitAnswer() {
    return runSubmit(QPointer<SpellingSessionController>(this));
}

QCoro::Task<SpellingSubmitResult>
SpellingSessionController::runSubmit(QPointer<SpellingSessionController> self) {
    SpellingSessionController* c = self.data();
    // A refused submit returns a default result and changes nothing. submitting_ blocks a second
    // submit while the journal write is pending; after that, the cleared inputPhase does.
    if (!c || c->submitting_ || !c->state_.inputPhase || !c->state_.currentWord())
        co_return SpellingSubmitResult{};
    // Answer and word are copied before the wait, because updateUserInput can change the state
    // meanwhile.
    const QString answer = c->state_.userInput.trimmed();
    const QString expected = c->state_.currentWord().value_or(QString()).trimmed();
    const bool correct = spellingAnswerMatches(answer, expected);
    if (!c->state_.redoMode && c->attempt_) {
        // The answer is journalled before it counts.
        c->submitting_ = true;
        const std::shared_ptr<gamification::SpellingRewardAttempt> attempt = c->attempt_;
        try {
            auto record = attempt->record(c->state_.currentWordIndex, answer);
            co_await std::move(record);
        } catch (...) {
            // The input phase and index are untouched on failure, so the same word can be
            // submitted again once the flag is cleared.
            if (self)
                self->submitting_ = false;
            throw;
        }
        if (!self)
            co_return SpellingSubmitResult{};
        c->submitting_ = false;
        c->rewardAnswers_.append(answer);
    }
    c->services_.answerCue(correct);
    if (c->state_.redoMode)
        co_return c->handleRedoSubmission(correct, answer, expected);
    c->publish([&](SpellingSessionState& s) {
        s.results.append(correct);
        s.userAnswers.append(answer);
        s.userInput.clear();
        s.showWord = false;
        s.inputPhase = false;
        s.currentWordIndex += 1;
    });
    // The index has just moved past the answered word: with 3 words it is 3 after the last answer,
    // and the row is saved before the caller gets its result.
    if (c->state_.currentWordIndex >= c->state_.wordList.size()) {
        auto save = ensureFirstRoundSaved(self);
        co_await std::move(save);
    }
    // Built from locals only, so it needs no check that the controller survived the save.
    co_return SpellingSubmitResult{true, correct, true, expected, answer};
}

// Redo answers are marked but neither journalled nor saved. With 2 redo words, the first answer
// moves the index to 1; the second sets it to 2 and shows the results.
SpellingSubmitResult SpellingSessionController::handleRedoSubmission(bool correct,
                                                                     const QString& answer,
                                                                     const QString& expected) {
    publish([&](SpellingSessionState& s) {
        s.results.append(correct);
        s.userAnswers.append(answer);
        s.userInput.clear();
        s.showWord = false;
        s.inputPhase = false;
        if (s.currentWordIndex + 1 < s.wordList.size()) {
            s.currentWordIndex += 1;
        } else {
            s.showResults = true;
            s.currentWordIndex = int(s.wordList.size());
        }
    });
    return SpellingSubmitResult{true, correct, true, expected, answer};
}

// submitAnswer doesn't start the next word itself; the cycle continues only through this call,
// which does nothing once the round has ended.
void SpellingSessionController::resumeAfterResultVideo() {
    if (state_.currentWord() && !state_.showResults)
        startFlashCycle();
}

QCoro::Task<void> SpellingSessionController::redoIncorrectWords() {
    return runRedo(QPointer<SpellingSessionController>(this));
}

QCoro::Task<void> SpellingSessionController::runRedo(QPointer<SpellingSessionController> self) {
    if (!self)
        co_return;
    QStringList wrong;
    const SpellingSessionState& st = self->state_;
    // A word without a mark counts as wrong: for [cat, dog, sun] with marks [true, false], dog and
    // sun are repeated.
    for (int i = 0; i < st.originalWordList.size(); ++i)
        if (i >= st.results.size() || !st.results[i])
            wrong.append(st.originalWordList[i]);
    // The save must come before the redo clears results and userAnswers, because resultRow builds
    // the row from them.
    auto save = ensureFirstRoundSaved(self);
    co_await std::move(save);
    if (!self)
        co_return;
    if (wrong.isEmpty()) {
        self->publish([](SpellingSessionState& s) {
            s.showResults = true;
            s.currentWordIndex = int(s.wordList.size());
        });
        co_return;
    }
    self->publish([&wrong](SpellingSessionState& s) {
        s.redoMode = true;
        // Only the working list shrinks to the wrong words; originalWordList keeps the full test.
        s.wordList = wrong;
        s.currentWordIndex = 0;
        s.userAnswers.clear();
        s.results.clear();
        s.userInput.clear();
        s.showWord = false;
        s.inputPhase = false;
    });
    self->startFlashCycle();
}

QCoro::Task<void> SpellingSessionController::completeSession() {
    return runComplete(QPointer<SpellingSessionController>(this));
}

QCoro::Task<void> SpellingSessionController::runComplete(QPointer<SpellingSessionController> self) {
    // In redo mode the state no longer holds the first round's answers, so a row built now would
    // describe the wrong round.
    if (!self || self->state_.redoMode)
        co_return;
    auto save = ensureFirstRoundSaved(self);
    co_await std::move(save);
}

// The score is a percentage of all original words, so unanswered ones lower it: 4 correct of 5
// gives 80.0, and an empty list gives 0.0 instead of dividing by zero. Answers and marks are
// stored as JSON array texts.
QVariantMap SpellingSessionController::resultRow() const {
    const int total = int(state_.originalWordList.size());
    const int correct = int(state_.results.count(true));
    Json answers = Json::array();
    for (const QString& a : state_.userAnswers)
        answers.push_back(json::toStd(a));
    Json marks = Json::array();
    for (bool r : state_.results)
        marks.push_back(r);
    return {
        {QStringLiteral("student_slug"), state_.student.value(QStringLiteral("slug"))},
        {QStringLiteral("type"), QStringLiteral("spelling")},
        {QStringLiteral("story"), state_.story},
        {QStringLiteral("story_label"), state_.storyLabel.value_or(state_.story)},
        {QStringLiteral("total_questions"), total},
        {QStringLiteral("correct_answers"), correct},
        {QStringLiteral("score"), total < 1 ? 0.0 : double(correct) / double(total) * 100.0},
        {QStringLiteral("date_taken"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
        {QStringLiteral("user_answers"), jsonText(answers)},
        {QStringLiteral("results"), jsonText(marks)},
        {QStringLiteral("session_id"), state_.sessionId ? QVariant(*state_.sessionId) : QVariant()},
    };
}

// Writes the first round's row once. A failed write is tried once more by the next caller (the
// redo or the way back to the lesson); when that fails too the state says so.
QCoro::Task<void>
SpellingSessionController::ensureFirstRoundSaved(QPointer<SpellingSessionController> self) {
    SpellingSessionController* c = self.data();
    if (!c || c->state_.practice || c->state_.firstRoundSaved || c->state_.resultSaveFailed)
        co_return;
    // A write is already running: this caller waits for it to end instead of starting a second
    // one. The local pointer keeps the gate alive after saving_ is reset.
    if (c->saving_) {
        const std::shared_ptr<async::Gate> running = c->saving_;
        co_await running->wait();
        co_return;
    }
    const QVariant slug = c->state_.student.value(QStringLiteral("slug"));
    // Without a student slug there is nobody to store the row for; marking it saved makes later
    // calls return at once.
    if (slug.isNull()) {
        c->publish([](SpellingSessionState& s) { s.firstRoundSaved = true; });
        co_return;
    }
    const auto gate = std::make_shared<async::Gate>();
    c->saving_ = gate;
    c->publish([](SpellingSessionState& s) { s.isSavingResult = true; });
    // Row and store are held locally, so the write doesn't depend on the controller still
    // existing.
    const QVariantMap row = c->resultRow();
    const std::shared_ptr<SpellingResultStore> results = c->services_.results();
    bool saved = true;
    try {
        auto write = results->replaceSpellingResult(row);
        co_await std::move(write);
    } catch (...) {
        saved = false;
        debugLog(QStringLiteral("[spelling] result not saved: ") +
                 logErrorText(std::current_exception()));
    }
    // Opened before the check on self, so that waiting callers are released even when the
    // controller is gone, and after a failed write too.
    gate->open();
    if (!self)
        co_return;
    c->saving_.reset();
    c->saveAttempts_ += 1;
    // After a first failure both flags stay false, which lets the next caller try again; a second
    // failure sets resultSaveFailed, and later calls return early.
    const bool gaveUp = !saved && c->saveAttempts_ >= 2;
    c->publish([saved, gaveUp](SpellingSessionState& s) {
        s.isSavingResult = false;
        s.firstRoundSaved = saved;
        s.resultSaveFailed = gaveUp;
    });
}

} // namespace tessaly::spelling

#pragma once

#include "app/core/owned_task.h"
#include "app/features/spelling/state/spelling_result_store.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::async {
class Gate;
}
namespace tessaly::gamification {
class SpellingRewardAttempt;
}

namespace tessaly::spelling {

// What one spelling test runs on: the story's list, the learner and the lesson it belongs to.
struct SpellingSessionArgs {
    QString story;
    QString language = QStringLiteral("eng");
    QString level = QStringLiteral("1");
    QVariantMap student; // its "slug" is the learner's
    int flashMs = 2000;
    bool practice = false; // journals nothing and writes no row
    std::optional<QString> sessionId;
    std::optional<QString> splPath;
    std::optional<QString> storyLabel;
    std::shared_ptr<gamification::SpellingRewardAttempt> rewardAttempt;
};

struct SpellingSessionState {
    QStringList wordList;         // the current round's words
    QStringList originalWordList; // the first round's words
    int currentWordIndex = 0;     // the length of wordList once the round is over
    bool showWord = false;
    bool inputPhase = false;
    bool showResults = false;
    bool redoMode = false;
    bool practice = false;
    QStringList userAnswers; // the current round's, trimmed
    QList<bool> results;     // the current round's
    QString userInput;
    bool isLoading = false;
    int flashMs = 2000;
    QString story;
    QString language;
    QVariantMap student;
    std::optional<QString> sessionId;
    std::optional<QString> splPath;
    QString level;
    std::optional<QString> storyLabel;
    bool firstRoundSaved = false;
    bool isSavingResult = false;
    // The first round's row could not be stored, also when tried again.
    bool resultSaveFailed = false;
    std::optional<QString> errorMessage;

    static SpellingSessionState initial(const SpellingSessionArgs& args);
    std::optional<QString> currentWord() const;
};

// What one submission gives the screen; refused submissions change nothing.
struct SpellingSubmitResult {
    bool accepted = false;
    bool isCorrect = false;
    bool showFeedback = false;
    QString expectedWord;
    QString answer;
};

// A one-shot timer the session starts and cancels; tests hand in timers they fire themselves.
class SpellingTimer {
public:
    virtual ~SpellingTimer() = default;
    virtual void start(int ms, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
};
using SpellingTimerFactory = std::function<std::unique_ptr<SpellingTimer>()>;
// Timers of the event loop.
SpellingTimerFactory eventLoopSpellingTimers();

using SpellingWordSource = std::function<QCoro::Task<QStringList>(
    QString language, QString story, std::optional<QString> splPath, QString level)>;

// What the session uses; all four are required.
struct SpellingSessionServices {
    // The store of the results row, reached when the row is written.
    std::function<std::shared_ptr<SpellingResultStore>()> results;
    SpellingWordSource loadWords;
    std::function<void(bool correct)> answerCue;
    SpellingTimerFactory timers;
};

// One spelling test: loads the words, flashes each (a 1 s pause, then flashMs on show), checks
// typed answers, journals first-round answers into the lesson's reward attempt before they
// count, keeps the wrong words for one redo round and writes one "spelling" row for the first
// round. Destroying it cancels the timers; pending work then publishes nothing.
class SpellingSessionController : public QObject {
    Q_OBJECT
public:
    static inline const QString kNoWords = QStringLiteral("No words available for ");
    static inline const QString kLoadFailed = QStringLiteral("Failed to load words: ");

    SpellingSessionController(SpellingSessionServices services, SpellingSessionArgs args,
                              QObject* parent = nullptr);
    ~SpellingSessionController() override;

    const SpellingSessionState& state() const { return state_; }
    const SpellingSessionArgs& arguments() const { return args_; }

    void updateUserInput(const QString& text);
    // A journal failure passes on with the state unchanged.
    QCoro::Task<SpellingSubmitResult> submitAnswer();
    void resumeAfterResultVideo();
    QCoro::Task<void> redoIncorrectWords();
    // Makes sure the first round's row is written before the screen leaves.
    QCoro::Task<void> completeSession();
    // The first-round answers given to the reward attempt, restored ones first.
    const QStringList& originalRewardAnswers() const { return rewardAnswers_; }

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<SpellingSubmitResult> runSubmit(QPointer<SpellingSessionController> self);
    static QCoro::Task<void> runRedo(QPointer<SpellingSessionController> self);
    static QCoro::Task<void> runComplete(QPointer<SpellingSessionController> self);
    static QCoro::Task<void> ensureFirstRoundSaved(QPointer<SpellingSessionController> self);
    async::OwnedTask loadWords();
    void startFlashCycle();
    SpellingSubmitResult handleRedoSubmission(bool correct, const QString& answer,
                                              const QString& expected);
    QVariantMap resultRow() const;
    // Publishes a copy of the state changed by `change`; the error message goes unless set.
    void publish(const std::function<void(SpellingSessionState&)>& change);

    SpellingSessionServices services_;
    SpellingSessionArgs args_;
    std::shared_ptr<gamification::SpellingRewardAttempt> attempt_;
    SpellingSessionState state_;
    QStringList rewardAnswers_;
    std::unique_ptr<SpellingTimer> pauseTimer_;
    std::unique_ptr<SpellingTimer> flashTimer_;
    bool submitting_ = false;
    int saveAttempts_ = 0;
    std::shared_ptr<async::Gate> saving_; // open once the running save has ended
};

// For each answer whether it matches the word at its position, both trimmed and lower-cased.
QList<bool> spellingMarks(const QStringList& words, const QStringList& answers);
bool spellingAnswerMatches(const QString& answer, const QString& word);

} // namespace tessaly::spelling

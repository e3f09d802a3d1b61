#pragma once

#include "app/core/owned_task.h"
#include "app/features/gamification/arcade/checks/quick_reading_check.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::arcade {

// The time a reading check runs on: a monotonic microsecond count and the wall time.
class ReadingCheckClock {
public:
    virtual ~ReadingCheckClock() = default;
    virtual qint64 nowMicros() const = 0;
    virtual ArcadeTime wallNow() const = 0;
};

// The product's clock, over the system's monotonic clock.
class SystemReadingCheckClock : public ReadingCheckClock {
public:
    SystemReadingCheckClock() { elapsed_.start(); }
    qint64 nowMicros() const override { return elapsed_.nsecsElapsed() / 1000; }
    ArcadeTime wallNow() const override;

private:
    QElapsedTimer elapsed_;
};

// Active time to the microsecond that can be stopped and started again.
class ReadingStopwatch {
public:
    explicit ReadingStopwatch(const ReadingCheckClock& clock) : clock_(&clock) {}
    void start();
    void stop();
    void reset();
    bool running() const { return startedAt_ >= 0; }
    qint64 elapsedMicros() const;

private:
    const ReadingCheckClock* clock_;
    qint64 banked_ = 0;
    qint64 startedAt_ = -1;
};

// What the quick reading check is opened with.
struct QuickReadingCheckInputs {
    QString playerId;
    QString language = QStringLiteral("en");
    int grade = 1;
    QStringList previousIds; // passages of earlier saved checks, oldest first
    // Records the check's round and answers the practice XP granted for it.
    std::function<QCoro::Task<qint64>(ArcadeGameSession)> onRecordSession;
    // Stores the result.
    std::function<QCoro::Task<void>(QuickReadingCheckResult)> onSaveResult;
};

// One quick reading check as it is taken: introduction, self-timed reading, questions with
// their options shuffled once, then the result and its save in two steps (the check, then its
// round), each marked done as soon as it succeeds so that a retry repeats only what is missing.
// Its stopwatches stop while the application is in the background. No widget.
class QuickReadingCheckRun : public QObject {
    Q_OBJECT
public:
    enum class Phase { intro, reading, questions, results };

    static inline const QString kDeviceType = QStringLiteral("windows");

    // The passage is chosen at once (ArcadeArgumentError "Unsupported Reading Check selection."
    // for a grade and language without one); the random source shuffles each question's options.
    QuickReadingCheckRun(QuickReadingCheckInputs inputs, std::shared_ptr<ReadingCheckClock> clock,
                         QRandomGenerator& random, QObject* parent = nullptr);
    ~QuickReadingCheckRun() override;

    const QuickReadingCheckInputs& inputs() const { return inputs_; }
    const ArcadeReadingPassage& passage() const { return engine_.passage(); }
    bool afrikaans() const { return passage().language == u"af"; }
    QString tr(const QString& english, const QString& afrikaans) const {
        return this->afrikaans() ? afrikaans : english;
    }
    const QString& sessionId() const { return sessionId_; }
    Phase phase() const { return phase_; }
    bool paused() const { return paused_; }
    bool saving() const { return saving_; }
    bool saved() const { return saved_; }
    bool resultStored() const { return stored_; }
    bool xpApplied() const { return xpApplied_; }
    const std::optional<QString>& saveError() const { return saveError_; }
    const std::optional<QuickReadingCheckResult>& result() const { return result_; }
    int answered() const { return int(engine_.answers().size()); }
    int questionCount() const { return int(passage().questions.size()); }
    // The question to answer and its options in their shuffled order; only in the questions.
    const ArcadeReadingQuestion& question() const { return engine_.current(); }
    QStringList options() const;
    QStringList optionsOf(int question) const { return options_.value(question); }
    qint64 readingMicros() const { return reading_.elapsedMicros(); }
    qint64 checkMicros() const { return whole_.elapsedMicros(); }
    qint64 questionMicros() const { return question_.elapsedMicros(); }
    // Leaving now throws away a finished result that is not saved.
    bool unsavedResult() const { return result_.has_value() && !saved_; }

    void startReading();
    void doneReading();
    void answer(const QString& option);
    void setApplicationActive(bool active);
    // From the results: stores what is not stored yet; nothing while saving, once saved or
    // without a result.
    void save();
    // Stops the stopwatches; nothing more happens.
    void close();

    static const QString kSaveError;
    static const QString kSaveErrorAf;

Q_SIGNALS:
    void changed();

private:
    async::OwnedTask saveSteps();

    QuickReadingCheckInputs inputs_;
    std::shared_ptr<ReadingCheckClock> clock_;
    QuickReadingCheckEngine engine_;
    QList<QStringList> options_;
    QString sessionId_;
    ArcadeTime startedAt_;
    ReadingStopwatch whole_;
    ReadingStopwatch reading_;
    ReadingStopwatch question_;
    Phase phase_ = Phase::intro;
    bool paused_ = false;
    bool saving_ = false;
    bool saved_ = false;
    bool stored_ = false;
    bool xpApplied_ = false;
    bool closed_ = false;
    std::optional<QString> saveError_;
    std::optional<QuickReadingCheckResult> result_;
};

} // namespace tessaly::arcade

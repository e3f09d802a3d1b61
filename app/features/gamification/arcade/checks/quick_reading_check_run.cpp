/*
 * Drives one reading check forward from introduction to reading, questions and results; a call
 * that does not fit the current phase is ignored. Three stopwatches on one shared clock time the
 * whole check, the reading and the current question, and all of them hold still while the run is
 * paused. The last answer freezes those times into the result and starts the save, which can be
 * called again after a failure.
 */
#include "app/features/gamification/arcade/checks/quick_reading_check_run.h"

#include "app/core/log.h"
#include "app/core/user_errors.h"

#include <QDateTime>
#include <QUuid>
#include <algorithm>

namespace tessaly::arcade {

const QString QuickReadingCheckRun::kSaveError =
    QStringLiteral("Could not save your check. Retry to keep the result.");
const QString QuickReadingCheckRun::kSaveErrorAf =
    QStringLiteral("Jou toets kon nie gestoor word nie. Probeer weer om die uitslag te behou.");

ArcadeTime SystemReadingCheckClock::wallNow() const {
    return ArcadeTime::fromDateTime(QDateTime::currentDateTimeUtc());
}

// Starting a running stopwatch keeps its first start time. Only a negative startedAt_ means
// stopped, so a clock reading of 0 is a valid start.
void ReadingStopwatch::start() {
    if (startedAt_ < 0)
        startedAt_ = clock_->nowMicros();
}

void ReadingStopwatch::stop() {
    if (startedAt_ < 0)
        return;
    // Adds this stretch to the earlier ones: runs from 1000 to 4000 and from 10000 to 12000 bank
    // 3000 + 2000 = 5000 microseconds.
    banked_ += clock_->nowMicros() - startedAt_;
    startedAt_ = -1;
}

void ReadingStopwatch::reset() {
    banked_ = 0;
    // A running stopwatch keeps running and counts from now; a stopped one stays stopped.
    startedAt_ = startedAt_ >= 0 ? clock_->nowMicros() : -1;
}

qint64 ReadingStopwatch::elapsedMicros() const {
    return banked_ + (startedAt_ >= 0 ? clock_->nowMicros() - startedAt_ : 0);
}

// The engine reads inputs_ and the stopwatches dereference clock_, so both must stay declared
// before them, and the clock must not be null.
QuickReadingCheckRun::QuickReadingCheckRun(QuickReadingCheckInputs inputs,
                                           std::shared_ptr<ReadingCheckClock> clock,
                                           QRandomGenerator& random, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), clock_(std::move(clock)),
      engine_(ArcadeReadingPassage::current(inputs_.grade, inputs_.language, inputs_.previousIds)),
      sessionId_(QUuid::createUuid().toString(QUuid::WithoutBraces)), whole_(*clock_),
      reading_(*clock_), question_(*clock_) {
    for (const ArcadeReadingQuestion& q : engine_.passage().questions) {
        QStringList shuffled = q.options;
        // Fisher-Yates over the caller's source, so a seeded source repeats the order.
        for (qsizetype i = shuffled.size() - 1; i > 0; --i)
            shuffled.swapItemsAt(i, qsizetype(random.bounded(quint32(i + 1))));
        // Appended in question order, so an index into options_ is also the question's index.
        options_.append(shuffled);
    }
}

QuickReadingCheckRun::~QuickReadingCheckRun() = default;

QStringList QuickReadingCheckRun::options() const {
    // The number of answers given is the index of the next question.
    return engine_.complete() ? QStringList() : options_.value(answered());
}

void QuickReadingCheckRun::startReading() {
    if (closed_ || phase_ != Phase::intro)
        return;
    startedAt_ = clock_->wallNow();
    whole_.reset();
    whole_.start();
    reading_.reset();
    reading_.start();
    phase_ = Phase::reading;
    Q_EMIT changed();
}

void QuickReadingCheckRun::doneReading() {
    if (closed_ || phase_ != Phase::reading || paused_)
        return;
    reading_.stop();
    question_.stop();
    question_.reset();
    question_.start();
    phase_ = Phase::questions;
    Q_EMIT changed();
}

void QuickReadingCheckRun::answer(const QString& option) {
    if (closed_ || phase_ != Phase::questions || paused_ || engine_.complete())
        return;
    question_.stop();
    // Whole milliseconds, rounded down: 1999 microseconds count as 1.
    engine_.answer(option, question_.elapsedMicros() / 1000);
    if (!engine_.complete()) {
        question_.reset();
        question_.start();
        Q_EMIT changed();
        return;
    }
    whole_.stop();
    QuickReadingCheckFinish finish;
    finish.completedAt = clock_->wallNow();
    finish.deviceType = kDeviceType;
    finish.durationMs = whole_.elapsedMicros() / 1000;
    finish.playerId = inputs_.playerId;
    finish.readingDuration = ReadingMicros(reading_.elapsedMicros());
    finish.sessionId = sessionId_;
    finish.startedAt = startedAt_;
    result_ = engine_.result(finish);
    phase_ = Phase::results;
    Q_EMIT changed();
    save();
}

void QuickReadingCheckRun::setApplicationActive(bool active) {
    if (closed_ || (phase_ != Phase::reading && phase_ != Phase::questions))
        return;
    if (!active) {
        if (paused_)
            return;
        paused_ = true;
        whole_.stop();
        reading_.stop();
        question_.stop();
    } else {
        if (!paused_)
            return;
        paused_ = false;
        whole_.start();
        // Only the stopwatch of the current phase resumes; restarting both would add question time
        // to the reading time.
        if (phase_ == Phase::reading)
            reading_.start();
        else
            question_.start();
    }
    Q_EMIT changed();
}

void QuickReadingCheckRun::save() {
    if (closed_ || saving_ || saved_ || !result_)
        return;
    saveSteps().start({}, QStringLiteral("arcade.readingCheck.save"));
}

async::OwnedTask QuickReadingCheckRun::saveSteps() {
    saving_ = true;
    saveError_.reset();
    Q_EMIT changed();
    try {
        if (!stored_) {
            auto storing = inputs_.onSaveResult(*result_);
            co_await std::move(storing);
            stored_ = true;
        }
        // If storing succeeded but this step failed, a retry skips the store and comes straight
        // here.
        if (!xpApplied_) {
            auto recording = inputs_.onRecordSession(result_->session);
            const qint64 xp = co_await std::move(recording);
            // A negative grant counts as 0. The XP reaches only the result held here, since
            // onSaveResult was called before it was known.
            result_->session = result_->session.withPracticeXp(std::max<qint64>(0, xp));
            xpApplied_ = true;
        }
        saved_ = true;
    } catch (...) {
        debugLog(QStringLiteral("[arcade.readingCheck] save failed: ") +
                 logErrorText(std::current_exception()));
        saveError_ = tr(kSaveError, kSaveErrorAf);
    }
    // Cleared after success and failure alike, because save() refuses to run while it is set.
    saving_ = false;
    Q_EMIT changed();
}

void QuickReadingCheckRun::close() {
    // Never unset, so later calls to start, answer, pause or save return at once.
    closed_ = true;
    whole_.stop();
    reading_.stop();
    question_.stop();
}

} // namespace tessaly::arcade

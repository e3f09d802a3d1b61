/*
 * Runs one spelling bee round at a time, with coroutines that speak a word, take the typed answer,
 * move on and save. A round is built by start() or restored by load() from the stored checkpoint,
 * then passes through listen(), submit() and next() until its index is past the last word. With a
 * reward session, an answer goes into the journal before it counts. busy_ shuts out other steps
 * while one runs, but saves also form a queue of gates, because setActive(false) can save while a
 * step is still waiting. Once disposed_ is set, no change is announced.
 */
#include "app/features/spelling_bee/bee_controller.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/utf8_text.h"
#include "app/features/gamification/rounds/word_reward_coordinator.h"
#include "app/features/spelling_bee/bee_progress_store.h"
#include "app/features/spelling_bee/bee_voice.h"

#include <QUuid>

namespace tessaly::spelling_bee {
using namespace tessaly::json;
namespace {

// Forwards to a shared WordRewardCoordinator. The controller takes a sessionId() as the sign that
// a round is rewarded, so a coordinator without a session must give nullopt, not an empty string.
class CoordinatorRewards : public BeeRewards {
public:
    explicit CoordinatorRewards(std::shared_ptr<gamification::WordRewardCoordinator> c)
        : c_(std::move(c)) {}

    QCoro::Task<void> prepare(QString requestId, Json selection, bool alreadyStarted,
                              bool wasNewScheme, std::optional<QString> previousOwner) override {
        return c_->prepare(std::move(requestId), std::move(selection), alreadyStarted, wasNewScheme,
                           std::move(previousOwner));
    }
    QCoro::Task<void> acknowledgeStart() override { return c_->acknowledgeStart(); }
    QCoro::Task<void> record(int index, Json move) override {
        return c_->record(index, std::move(move));
    }
    QCoro::Task<Json> restore() override { return c_->restore(); }
    QCoro::Task<void> finish() override { return c_->finish(); }
    QCoro::Task<void> check() override { return c_->check(); }
    void recoverInBackground() override { c_->recoverInBackground(); }
    std::optional<QString> sessionId() const override {
        if (!c_->session())
            return std::nullopt;
        return c_->session()->id();
    }
    Json sessionWords() const override {
        return c_->session() ? c_->session()->words() : Json::array();
    }
    bool newRewards() const override { return c_->newRewards(); }
    std::optional<QString> rewardOwner() const override { return c_->rewardOwner(); }
    std::optional<BeeRewardResult> result() const override {
        if (!c_->result())
            return std::nullopt;
        return BeeRewardResult{c_->result()->xp(), c_->result()->razurUnits(),
                               c_->result()->reason()};
    }
    std::optional<QString> notice() const override { return c_->rewardNotice(); }

private:
    std::shared_ptr<gamification::WordRewardCoordinator> c_;
};

// Waits for the previous save, whatever its outcome.
QCoro::Task<void> after(std::shared_ptr<async::Gate> previous) {
    if (previous) {
        auto waiting = previous->wait();
        co_await std::move(waiting);
    }
}

} // namespace

std::shared_ptr<BeeRewards>
coordinatorBeeRewards(std::shared_ptr<gamification::WordRewardCoordinator> coordinator) {
    if (!coordinator)
        return nullptr;
    return std::make_shared<CoordinatorRewards>(std::move(coordinator));
}

// The cue, words, rewards and voice may be null; missing words come from the bundled assets, and
// without rewards nothing is journalled. The store is used unchecked by load() and saveProgress(),
// so it must be given.
BeeController::BeeController(BeeSelection first, CuePlayer cue,
                             std::shared_ptr<BeeWordRepository> words,
                             std::shared_ptr<BeeRewards> rewards,
                             std::shared_ptr<BeeProgressStore> store,
                             std::shared_ptr<BeeVoice> voice)
    : first_(std::move(first)), cue_(std::move(cue)), words_(std::move(words)),
      rewards_(std::move(rewards)), store_(std::move(store)), voice_(std::move(voice)) {
    if (!words_)
        words_ = std::make_shared<BeeWordRepository>(bundledBeeAssets());
    // draft() starts this timer anew at each edit, so the save comes only after kDraftDelayMs
    // without typing.
    draftTimer_.setSingleShot(true);
    draftTimer_.setInterval(kDraftDelayMs);
    connect(&draftTimer_, &QTimer::timeout, this,
            [this] { async::detach(QStringLiteral("bee.draft"), saveQuietly()); });
    if (voice_)
        connect(voice_.get(), &BeeVoice::changed, this, &BeeController::announce);
}

BeeController::~BeeController() {
    // dispose() must not call shared_from_this(), which throws once the last owner is gone.
    if (!disposed_)
        dispose();
}

void BeeController::announce() {
    if (!disposed_)
        Q_EMIT changed();
}

QString BeeController::tr(const QString& english, const QString& afrikaans) const {
    return selection_.afrikaans() ? afrikaans : english;
}

// An index equal to the number of words marks a finished round: with ten words, 0 to 9 are in
// range and 10 is the end.
bool BeeController::wordInRange() const {
    return round_ && round_->index >= 0 && round_->index < round_->words().size();
}

// Answers lie in word order, so at index 2 three answers mean the word is answered and two mean it
// is still open.
bool BeeController::answered() const {
    return round_ && round_->index < round_->answers.size();
}

bool BeeController::canAnswer() const {
    return playing_ && active_ && !busy_ && heard_ && wordInRange() && !answered();
}

void BeeController::startClock() {
    if (clockRunning_)
        return;
    clockRunning_ = true;
    clock_.start();
}

void BeeController::stopClock() {
    if (!clockRunning_)
        return;
    clockBanked_ += clock_.elapsed();
    clockRunning_ = false;
}

void BeeController::resetClock() {
    clockBanked_ = 0;
    if (clockRunning_)
        clock_.restart();
}

// Ended stretches plus the running one: 3000 ms banked and 500 ms running give 3500.
qint64 BeeController::clockElapsed() const {
    return clockBanked_ + (clockRunning_ ? clock_.elapsed() : 0);
}

Json BeeController::selectionData(const BeeSelection& selection) const {
    Json data = Json::object();
    data["game"] = "bee";
    // items() refers to the object it is called on, so the fields need a local that outlives the
    // loop.
    const Json fields = selection.toJson();
    for (const auto& [key, value] : fields.items())
        data[key] = value;
    return data;
}

// Restores a checkpointed round but does not start play; resume() does that. The checkpoint's
// selection goes before first_. round_ is assigned last, so a failure leaves it as it was.
QCoro::Task<void> BeeController::load() {
    // The controller must be owned by a shared_ptr: this copy in the coroutine frame keeps it
    // alive across the waits, here and in the other steps.
    const auto keep = shared_from_this();
    loading_ = true;
    error_.reset();
    announce();
    try {
        auto reading = words_->catalog();
        QList<BeeStory> stories = co_await std::move(reading);
        if (disposed_)
            co_return;
        stories_ = std::move(stories);
        auto progressing = store_->read();
        Json progress = co_await std::move(progressing);
        if (disposed_)
            co_return;
        progress_ = std::move(progress);
        selection_ = first_;
        const Json checkpoint =
            progress_.is_object() ? progress_.value("checkpoint", Json()) : Json();
        if (checkpoint.is_object()) {
            BeeRound restored = BeeRound::fromJson(Json(checkpoint));
            selection_ = restored.selection;
            completed_ = false;
            if (rewards_) {
                QString id = restored.sessionId;
                // start() puts this prefix before the id, while prepare() is given the id without
                // it: "bee:ab12" is passed as "ab12".
                if (id.startsWith(QStringLiteral("bee:")))
                    id = id.mid(4);
                auto preparing = rewards_->prepare(id, selectionData(restored.selection), true,
                                                   restored.newRewards, restored.rewardOwner);
                co_await std::move(preparing);
                auto acknowledging = rewards_->acknowledgeStart();
                co_await std::move(acknowledging);
                if (disposed_)
                    co_return;
                restored.newRewards = rewards_->newRewards();
                if (rewards_->rewardOwner())
                    restored.rewardOwner = rewards_->rewardOwner();
                if (rewards_->sessionId()) {
                    auto restoring = rewards_->restore();
                    const Json journal = co_await std::move(restoring);
                    if (disposed_)
                        co_return;
                    // The journal, not the checkpoint, says where a rewarded round stands.
                    Json rebuilt = restored.toJson();
                    rebuilt["words"] = rewards_->sessionWords();
                    Json answers = Json::array();
                    int count = 0;
                    if (journal.is_array()) {
                        for (const Json& move : journal) {
                            Json answer = Json::object();
                            answer["input"] =
                                move.is_object() ? move.value("input", Json("")) : Json("");
                            answer["correct"] = false;
                            answer["revealed"] = move.is_object() &&
                                                 move.value("revealed", Json(false)) == Json(true);
                            answers.push_back(answer);
                            ++count;
                        }
                    }
                    rebuilt["answers"] = answers;
                    // Each journalled move stands for one answered word, so three moves give index
                    // 3 and play goes on with the fourth word, even if the checkpoint was saved
                    // earlier. When the moves cover all words, resume() goes straight to the final
                    // save.
                    rebuilt["index"] = count;
                    restored = BeeRound::fromJson(rebuilt);
                }
            }
            round_ = std::move(restored);
        }
    } catch (...) {
        debugLog(QStringLiteral("[bee] load: ") + logErrorText(std::current_exception()));
        error_ = kLoadFailed;
    }
    loading_ = false;
    announce();
    if (!disposed_ && !error_ && rewards_)
        rewards_->recoverInBackground();
}

void BeeController::choose(BeeSelection selection) {
    if (playing_ || busy_)
        return;
    selection_ = std::move(selection);
    announce();
}

// Saves the old round before anything else. An error before round_ is replaced leaves the old
// round in place; a later one leaves the new round with the error set, and its first word is not
// spoken.
QCoro::Task<void> BeeController::start() {
    if (busy_ || loading_ || !active_ || disposed_)
        co_return;
    const auto keep = shared_from_this();
    busy_ = true;
    error_.reset();
    announce();
    try {
        auto saving = saveProgress();
        co_await std::move(saving);
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (rewards_) {
            auto preparing =
                rewards_->prepare(uuid, selectionData(selection_), false, false, std::nullopt);
            co_await std::move(preparing);
        }
        QList<BeeWord> words;
        // The words of a reward session must be used as they come, because the journal refers to
        // them by position. Without a session the repository draws a shuffled round.
        if (rewards_ && rewards_->sessionId()) {
            for (const Json& w : rewards_->sessionWords())
                words.append(BeeWord::fromJson(w));
        } else {
            auto shuffling = words_->shuffledRound(selection_);
            words = co_await std::move(shuffling);
        }
        if (disposed_) {
            busy_ = false;
            co_return;
        }
        const QString id = QStringLiteral("bee:") +
                           (rewards_ && rewards_->sessionId() ? *rewards_->sessionId() : uuid);
        round_.emplace(id, rewards_ ? rewards_->newRewards() : false,
                       rewards_ ? rewards_->rewardOwner() : std::nullopt, selection_, words);
        heard_ = false;
        firstLetterShown_ = false;
        completed_ = false;
        playing_ = true;
        stopClock();
        resetClock();
        if (active_)
            startClock();
        // The checkpoint is stored before the start is acknowledged, so load() can find an
        // acknowledged round again.
        auto writing = saveProgress();
        co_await std::move(writing);
        if (rewards_) {
            auto acknowledging = rewards_->acknowledgeStart();
            co_await std::move(acknowledging);
        }
    } catch (...) {
        debugLog(QStringLiteral("[bee] start: ") + logErrorText(std::current_exception()));
        error_ = tr(s("Could not start this flight. Please try again."),
                    s("Die vlug kon nie begin nie. Probeer weer."));
    }
    if (disposed_)
        co_return;
    // listen() refuses while busy_ is set, so the flag must fall before the first word is spoken.
    busy_ = false;
    announce();
    if (playing_ && !error_) {
        auto listening = listen();
        co_await std::move(listening);
    }
}

// Returns to a round left in the lobby or restored by load(), with the clock reset so that time
// away does not count. A round past its last word has only its final save open, and an answered
// word waits for next(), so neither is spoken.
QCoro::Task<void> BeeController::resume() {
    if (!round_ || completed_ || busy_ || !active_ || disposed_)
        co_return;
    const auto keep = shared_from_this();
    selection_ = round_->selection;
    playing_ = true;
    heard_ = false;
    error_.reset();
    stopClock();
    resetClock();
    startClock();
    announce();
    if (round_->index >= round_->words().size()) {
        auto retrying = retrySave();
        co_await std::move(retrying);
    } else if (!answered()) {
        auto listening = listen();
        co_await std::move(listening);
    }
}

QCoro::Task<void> BeeController::listen(bool slow, bool sentence, bool retryCloud) {
    if (!playing_ || !active_ || busy_ || !wordInRange() || !voice_ || voice_->speaking() ||
        disposed_)
        co_return;
    const auto keep = shared_from_this();
    // Names the word being spoken. If the round or the index moves on during playback, the token
    // no longer matches and the new word is not marked as heard.
    const QString token = round_->sessionId + QLatin1Char(':') + QString::number(round_->index);
    if (retryCloud)
        voice_->retryCloud();
    auto speaking =
        voice_->speakWord(round_->current(), round_->selection.language, sentence, slow);
    const bool spoken = co_await std::move(speaking);
    if (disposed_ || !active_ || !round_ ||
        round_->sessionId + QLatin1Char(':') + QString::number(round_->index) != token)
        co_return;
    if (spoken)
        heard_ = true;
    announce();
}

void BeeController::draft(const QString& text) {
    if (!round_ || !wordInRange() || answered() || busy_ || disposed_)
        return;
    round_->draft = text;
    draftTimer_.start();
    announce();
}

void BeeController::firstLetter() {
    if (disposed_)
        return;
    firstLetterShown_ = true;
    announce();
}

// A normal answer needs a word that was heard and a draft that is not blank. A reveal needs
// neither and counts as wrong, whatever was typed.
QCoro::Task<void> BeeController::submit(bool reveal) {
    if (!playing_ || !active_ || busy_ || !wordInRange() || answered() || disposed_)
        co_return;
    if (!reveal && (!heard_ || round_->draft.trimmed().isEmpty()))
        co_return;
    const auto keep = shared_from_this();
    busy_ = true;
    error_.reset();
    draftTimer_.stop();
    announce();
    const QString input = round_->draft;
    if (rewards_ && rewards_->sessionId()) {
        bool journalled = true;
        try {
            Json move = Json::object();
            move["input"] = toStd(input);
            move["revealed"] = reveal;
            // The move's position is the number of answers so far. The answer is added only after
            // the journal took it, so a retry after a failure records at the same position.
            auto recording = rewards_->record(round_->answers.size(), move);
            co_await std::move(recording);
        } catch (...) {
            debugLog(QStringLiteral("[bee] record: ") + logErrorText(std::current_exception()));
            journalled = false;
        }
        if (disposed_)
            co_return;
        if (!journalled) {
            busy_ = false;
            error_ = tr(s("Your answer could not be saved. Please retry."),
                        s("Jou antwoord kon nie gestoor word nie. Probeer weer."));
            announce();
            co_return;
        }
    }
    if (disposed_) {
        busy_ = false;
        co_return;
    }
    const bool correct = !reveal && round_->current().accepts(input);
    BeeAnswer answer;
    answer.input = input;
    answer.correct = correct;
    answer.revealed = reveal;
    round_->answers.append(answer);
    announce();
    if (cue_)
        cue_(correct ? s("match") : s("miss"));
    if (voice_) {
        auto stopping = voice_->stop();
        co_await std::move(stopping);
    }
    // A failed save keeps the answer in the round but sets error_, which holds back next() until
    // it is cleared, as retrySave() does.
    auto saving = saveOrFlag(s("answer save"), s("Your answer needs saving. Please retry."),
                             s("Jou antwoord moet gestoor word. Probeer weer."), false);
    co_await std::move(saving);
    if (disposed_)
        co_return;
    busy_ = false;
    announce();
}

QCoro::Task<void> BeeController::next() {
    if (busy_ || error_ || !round_ || !answered() || !active_ || disposed_)
        co_return;
    const auto keep = shared_from_this();
    busy_ = true;
    announce();
    if (voice_) {
        auto stopping = voice_->stop();
        co_await std::move(stopping);
    }
    // The index moves before the save so that the checkpoint points to the new word. A failed save
    // does not move it back; retrySave() then writes the same state.
    round_->index += 1;
    round_->draft.clear();
    heard_ = false;
    firstLetterShown_ = false;
    const bool last = round_->index >= round_->words().size();
    // For the last word this save completes the round, and progress_ is read again. The closing
    // cue plays only if both worked.
    auto saving = saveOrFlag(s("next"), s("Your progress needs saving. Please retry."),
                             s("Jou vordering moet gestoor word. Probeer weer."), last);
    const bool saved = co_await std::move(saving);
    if (saved && last && cue_ && !disposed_)
        cue_(s("complete"));
    if (disposed_)
        co_return;
    busy_ = false;
    announce();
    if (wordInRange() && !error_) {
        auto listening = listen();
        co_await std::move(listening);
    }
}

QCoro::Task<void> BeeController::lobby() {
    if (busy_ || disposed_)
        co_return;
    const auto keep = shared_from_this();
    if (voice_) {
        auto stopping = voice_->stop();
        co_await std::move(stopping);
    }
    // A failure passes to the caller before playing_ is cleared, so the round stays in play.
    auto saving = saveProgress();
    co_await std::move(saving);
    if (disposed_)
        co_return;
    playing_ = false;
    stopClock();
    announce();
}

QCoro::Task<void> BeeController::retrySave() {
    if (busy_ || disposed_)
        co_return;
    const auto keep = shared_from_this();
    busy_ = true;
    error_.reset();
    announce();
    auto saving = saveOrFlag(s("retry save"), s("Could not save yet. Please retry."),
                             s("Kon nog nie stoor nie. Probeer weer."), true);
    co_await std::move(saving);
    if (disposed_)
        co_return;
    busy_ = false;
    announce();
}

// Stores a checkpoint, or completes the round once its index is past the last word; failures pass
// to the caller. Without a round, or with a completed one, it does nothing.
QCoro::Task<void> BeeController::saveProgress() {
    draftTimer_.stop();
    if (!round_ || completed_)
        co_return;
    const auto keep = shared_from_this();
    // The time moves into the round and the clock goes back to zero, so the next save does not
    // count it twice.
    round_->elapsedMs += clockElapsed();
    resetClock();
    const bool finished = round_->index >= round_->words().size();
    if (finished)
        stopClock();
    // The copy is taken before the first wait, so later edits belong to a later save. It also
    // comes before the gate is queued, so a throw here leaves no closed gate behind.
    const BeeRound snapshot = round_->validated();
    // Every save waits for the one before it, whatever came of that one.
    auto previous = saveChain_;
    auto mine = std::make_shared<async::Gate>();
    saveChain_ = mine;
    std::exception_ptr failure;
    try {
        auto waiting = after(previous);
        co_await std::move(waiting);
        if (rewards_) {
            auto checking = rewards_->check();
            co_await std::move(checking);
        }
        if (!finished) {
            auto storing = store_->save(snapshot);
            co_await std::move(storing);
        } else {
            // The rewards finish before the store completes the round. If finishing throws,
            // completed_ stays false and a retry goes through both again.
            if (rewards_) {
                auto finishing = rewards_->finish();
                co_await std::move(finishing);
                auto checking = rewards_->check();
                co_await std::move(checking);
            }
            auto completing = store_->complete(snapshot);
            co_await std::move(completing);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Opened after success and failure alike; otherwise later saves would wait for ever.
    mine->open();
    if (failure)
        std::rethrow_exception(failure);
    // The round may have been replaced during the waits, and a new one must not be marked as
    // completed by the old one's save.
    if (finished && round_ && round_->sessionId == snapshot.sessionId)
        completed_ = true;
}

// Turns a failure into a log line and an error text in the selection's language, so the calling
// step can go on. A failed reread also gives false. The texts are taken by value so that they
// outlast the waits.
QCoro::Task<bool> BeeController::saveOrFlag(QString where, QString english, QString afrikaans,
                                            bool reread) {
    const auto keep = shared_from_this();
    bool saved = true;
    try {
        auto saving = saveProgress();
        co_await std::move(saving);
        if (reread) {
            auto reading = store_->read();
            Json progress = co_await std::move(reading);
            if (!disposed_)
                progress_ = std::move(progress);
        }
    } catch (...) {
        debugLog(QStringLiteral("[bee] ") + where + QStringLiteral(": ") +
                 logErrorText(std::current_exception()));
        saved = false;
        if (!disposed_)
            error_ = tr(english, afrikaans);
    }
    co_return saved;
}

// Leaves busy_ alone, so it can run beside a step; the gates in saveProgress() keep the writes in
// order.
QCoro::Task<void> BeeController::saveQuietly() {
    if (disposed_)
        co_return;
    const auto keep = shared_from_this();
    auto saving = saveOrFlag(s("quiet save"), s("Your progress needs saving. Please retry."),
                             s("Jou vordering moet gestoor word. Probeer weer."), false);
    co_await std::move(saving);
    announce();
}

// Going inactive banks the time, stops the voice and saves. playing_ stays set, so coming back
// continues with the same word, without speaking it again.
QCoro::Task<void> BeeController::setActive(bool value) {
    if (disposed_)
        co_return;
    const auto keep = shared_from_this();
    active_ = value;
    if (!value) {
        stopClock();
        announce();
        if (voice_) {
            auto stopping = voice_->stop();
            co_await std::move(stopping);
        }
        auto saving = saveQuietly();
        co_await std::move(saving);
        co_return;
    }
    if (playing_ && wordInRange())
        startClock();
    announce();
}

// Saves nothing: setActive(false) or lobby() must run first if the last changes are to be kept.
// disposed_ is set before the rest so that waiting steps find it when they wake.
void BeeController::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    draftTimer_.stop();
    stopClock();
    if (voice_) {
        // The connection is cut before the voice is disposed, so a signal it sends while closing
        // does not come back here.
        voice_->disconnect(this);
        voice_->dispose();
    }
    disconnect();
}

} // namespace tessaly::spelling_bee

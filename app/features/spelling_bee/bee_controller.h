#pragma once

#include "app/core/async.h"
#include "app/core/json.h"
#include "app/features/spelling_bee/bee_models.h"
#include "app/features/spelling_bee/bee_word_repository.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::gamification {
class WordRewardCoordinator;
}

namespace tessaly::spelling_bee {

class BeeProgressStore;
class BeeVoice;

// The confirmed reward of a finished round.
struct BeeRewardResult {
    qint64 xp = 0;
    qint64 razurUnits = 0; // thousandths of a Razur
    QString reason;
};

// What the bee asks of the round's reward flow (the word reward coordinator in the app).
class BeeRewards {
public:
    virtual ~BeeRewards() = default;
    virtual QCoro::Task<void> prepare(QString requestId, Json selection, bool alreadyStarted,
                                      bool wasNewScheme,
                                      std::optional<QString> previousOwnerScope) = 0;
    virtual QCoro::Task<void> acknowledgeStart() = 0;
    virtual QCoro::Task<void> record(int index, Json move) = 0;
    virtual QCoro::Task<Json> restore() = 0;
    virtual QCoro::Task<void> finish() = 0;
    virtual QCoro::Task<void> check() = 0;
    virtual void recoverInBackground() = 0;
    // The issued session's id and words (word objects), when one was issued.
    virtual std::optional<QString> sessionId() const = 0;
    virtual Json sessionWords() const = 0;
    virtual bool newRewards() const = 0;
    virtual std::optional<QString> rewardOwner() const = 0;
    // The confirmed result of the settled round, and the notice on its reward state.
    virtual std::optional<BeeRewardResult> result() const = 0;
    virtual std::optional<QString> notice() const = 0;
};

// The reward flow over the coordinator.
std::shared_ptr<BeeRewards>
coordinatorBeeRewards(std::shared_ptr<gamification::WordRewardCoordinator> coordinator);

// Runs the spelling bee for one screen: the catalogue and progress, the round and its
// checkpoint after every step, the voice, the answers and the finish. Made shared: a running
// step keeps it alive, and after dispose no step changes anything.
class BeeController : public QObject, public std::enable_shared_from_this<BeeController> {
    Q_OBJECT
public:
    using CuePlayer = std::function<void(const QString& cue)>;
    static constexpr int kDraftDelayMs = 350;

    static inline const QString kLoadFailed =
        QStringLiteral("Your hive could not load. Please try again.");

    // A missing catalogue becomes one without arcade words; rewards may be none (practice).
    BeeController(BeeSelection first, CuePlayer cue, std::shared_ptr<BeeWordRepository> words,
                  std::shared_ptr<BeeRewards> rewards, std::shared_ptr<BeeProgressStore> store,
                  std::shared_ptr<BeeVoice> voice);
    ~BeeController() override;

    QCoro::Task<void> load();
    void choose(BeeSelection selection);
    QCoro::Task<void> start();
    QCoro::Task<void> resume();
    QCoro::Task<void> listen(bool slow = false, bool sentence = false, bool retryCloud = false);
    void draft(const QString& text);
    void firstLetter();
    QCoro::Task<void> submit(bool reveal = false);
    QCoro::Task<void> next();
    QCoro::Task<void> lobby();
    QCoro::Task<void> retrySave();
    QCoro::Task<void> saveProgress();
    QCoro::Task<void> setActive(bool value);
    QString tr(const QString& english, const QString& afrikaans) const;
    bool canAnswer() const;
    void dispose();

    const BeeSelection& selection() const { return selection_; }
    const QList<BeeStory>& stories() const { return stories_; }
    const Json& progress() const { return progress_; }
    const std::optional<BeeRound>& round() const { return round_; }
    bool loading() const { return loading_; }
    bool busy() const { return busy_; }
    bool playing() const { return playing_; }
    bool heard() const { return heard_; }
    bool firstLetterShown() const { return firstLetterShown_; }
    bool completed() const { return completed_; }
    bool active() const { return active_; }
    bool disposed() const { return disposed_; }
    const std::optional<QString>& error() const { return error_; }
    BeeVoice* voice() const { return voice_.get(); }
    BeeRewards* rewards() const { return rewards_.get(); }
    // The current word's index lies inside the round's words.
    bool wordInRange() const;
    // The current word has an answer.
    bool answered() const;

Q_SIGNALS:
    void changed();

private:
    void announce();
    QCoro::Task<void> saveQuietly();
    // Saves, and reads the progress back when asked; a failure is logged under the label and
    // shown as the text.
    QCoro::Task<bool> saveOrFlag(QString where, QString english, QString afrikaans, bool reread);
    void startClock();
    void stopClock();
    void resetClock();
    qint64 clockElapsed() const;
    Json selectionData(const BeeSelection& selection) const;

    BeeSelection first_;
    CuePlayer cue_;
    std::shared_ptr<BeeWordRepository> words_;
    std::shared_ptr<BeeRewards> rewards_;
    std::shared_ptr<BeeProgressStore> store_;
    std::shared_ptr<BeeVoice> voice_;

    BeeSelection selection_;
    QList<BeeStory> stories_;
    Json progress_ = Json::object();
    std::optional<BeeRound> round_;
    bool loading_ = true;
    bool busy_ = false;
    bool playing_ = false;
    bool heard_ = false;
    bool firstLetterShown_ = false;
    bool completed_ = false;
    bool active_ = true;
    bool disposed_ = false;
    std::optional<QString> error_;
    QElapsedTimer clock_;
    qint64 clockBanked_ = 0; // the stopwatch's time before its last start
    bool clockRunning_ = false;
    QTimer draftTimer_;
    std::shared_ptr<async::Gate> saveChain_; // opens when the last save appended ends
};

} // namespace tessaly::spelling_bee

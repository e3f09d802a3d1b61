#pragma once

#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/features/gamification/arcade/arcade_game_result.h"
#include "app/features/quandra/quandra_progress_store.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::gamification {
class WordRewardCoordinator;
}

namespace tessaly::quandra {

// The word game: one hidden word at a time (ten to a stage round in stage mode), six misses to a
// word, every guess saved before it counts, checkpoints, results, XP and reward rounds.
class QuandraController : public QObject {
    Q_OBJECT
public:
    static inline const QString kLoadFailed =
        QStringLiteral("Could not load your word. Let\u2019s try again.");
    static inline const QString kGuessNotSaved =
        QStringLiteral("Your guess could not be saved. Please retry.");
    static inline const QString kCluesNotSaved =
        QStringLiteral("Could not save your clues. Tap retry.");
    static inline const QString kBandedStore =
        QStringLiteral("Banded content requires a non-reward practice store");
    static constexpr int kMaxMisses = 6;

    struct Options {
        std::optional<Json> contentSelection; // {"language", "band"} of the arcade
        std::optional<QStringList> wordList;
        std::function<void(const QString& cue)> cue;
        std::shared_ptr<gamification::WordRewardCoordinator> rewards;
        bool stageMode = false;
        std::shared_ptr<QuandraStore> store;
        QString wordListPath;
        // The folder that holds "assets/"; relative list paths are read below it.
        QString bundleFolder;
        // Draws an index below the bound (the word order); a default one is random.
        std::function<int(int bound)> draw;
    };

    // Fails with kBandedStore for a content selection over the database progress store.
    explicit QuandraController(Options options, QObject* parent = nullptr);
    ~QuandraController() override;

    static bool isLetter(const QString& text);

    async::OwnedTask load();
    async::OwnedTask guess(QString letter);
    async::OwnedTask newRound();
    QCoro::Task<void> saveCheckpoint();
    async::OwnedTask retrySave();
    // The work of retrySave for a caller that waits for it; never fails.
    QCoro::Task<void> retrySaveNow();
    void setActive(bool active);
    void dispose();

    bool loading() const { return loading_; }
    bool finishing() const { return finishing_; }
    bool canGuess() const;
    bool over() const { return won() || misses() >= kMaxMisses; }
    bool won() const;
    int misses() const;
    const QString& word() const { return word_; }
    const QStringList& guesses() const { return guesses_; }
    const std::optional<arcade::ArcadeGameResult>& currentResult() const { return current_; }
    const std::optional<arcade::ArcadeGameResult>& lastResult() const { return last_; }
    qint64 xpTotal() const { return xpTotal_; }
    const std::optional<QString>& message() const { return message_; }
    QString language() const;
    bool stageMode() const { return options_.stageMode; }
    int stageIndex() const { return stageIndex_; }
    bool stageComplete() const;
    const QString& sessionId() const { return sessionId_; }
    qint64 elapsedMs() const;
    const QString& wordListPath() const { return options_.wordListPath; }

    // A won word earns 10 XP less one per wrong guess, at least 2; a lost word none.
    static int wordXp(bool won, int wrongGuesses);

signals:
    void changed();

private:
    QCoro::Task<QStringList> listWords();
    QCoro::Task<void> startWord(bool nextOfStage);
    QCoro::Task<void> finishWord();
    QCoro::Task<void> writeCheckpoint(QStringList guesses);
    Json selection() const;
    Json moveOf(const QString& letter) const;
    void notify();
    void runClock();

    Options options_;
    bool disposed_ = false;
    bool active_ = true;
    bool loading_ = false;
    bool finishing_ = false;
    bool applying_ = false;
    QString word_;
    QStringList guesses_;
    QString sessionId_;
    QStringList stageWords_;
    int stageIndex_ = 0;
    int stageSolved_ = 0;
    std::optional<arcade::ArcadeGameResult> current_;
    std::optional<arcade::ArcadeGameResult> last_;
    qint64 xpTotal_ = 0;
    std::optional<QString> message_;
    qint64 elapsedBefore_ = 0;
    QElapsedTimer clock_;
};

} // namespace tessaly::quandra

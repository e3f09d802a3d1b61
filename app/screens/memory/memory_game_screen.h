#pragma once

#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/features/memory/memory_board.h"
#include "app/features/memory/memory_progress_store.h"
#include "app/screens/memory/memory_services.h"
#include "app/ui/route_close.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::screens {

class MemoryBoardView;

void registerMemoryScreens(ui::ScreenRegistry& registry);

// One Daroru Vera board: a reward board the rewards service deals (unless practice-only), else
// a practice board; a staged board plays the issued symbols and the timed board of its step,
// whose faces show for the board's preview time first. Every turn is journalled and saved, so a
// board resumes after a restart; the finished board goes to the progress store and the caller.
class MemoryGameScreen : public QWidget, public app::RouteCloseGuard {
    Q_OBJECT
public:
    using ResultCallback = std::function<QCoro::Task<void>(
        memory::MemoryResult result, QString sessionId, memory::MemoryCardMode mode)>;
    struct Inputs {
        int level = 1;
        std::shared_ptr<memory::MemoryProgressStore> progress; // required
        // A loaded controller; without one the screen makes and owns its own.
        std::shared_ptr<MemoryAudioController> audio;
        std::optional<memory::MemoryCheckpoint> checkpoint;
        memory::MemoryCardMode cardMode = memory::MemoryCardMode::pictures;
        ResultCallback onResult;
        bool practiceOnly = false;
        bool afrikaans = false;
        std::optional<Json> arcadeStage;
        std::optional<Json> nativeContent;
        std::optional<QStringList> issuedSymbols;
        std::function<void(qint64 xp, qint64 razurUnits)> onReward;
        std::optional<int> timedStep;
        QString challengeVersion = QStringLiteral("memory-timed-v1");
        int phase = 1;
        // Tests and benches: the play clock and the deal; defaults are a steady timer and a
        // random draw.
        std::function<qint64()> clock;
        std::function<int(int bound)> draw;
        std::optional<bool> reduceMotion;
    };

    static inline const QString kPracticeNotice =
        QStringLiteral("Practice board: no reward session was issued.");
    static inline const QString kPendingNotice =
        QStringLiteral("Reward confirmation pending. Connect to retry.");

    MemoryGameScreen(std::shared_ptr<const MemoryGameServices> services, QVariantMap arguments,
                     Inputs inputs, QWidget* parent = nullptr);
    ~MemoryGameScreen() override;

    memory::MemoryBoard* board() const { return board_; }
    MemoryBoardView* boardView() const { return view_; }
    const QString& sessionId() const { return sessionId_; }
    bool rewarded() const { return rewards_ != nullptr && !sessionId_.isEmpty() && issued_; }
    bool ready() const { return board_ != nullptr; }
    const std::optional<memory::MemoryResult>& result() const { return result_; }
    const std::optional<memory::MemoryTimedChallenge>& challenge() const { return challenge_; }
    // Turns a card as a click does.
    void turnCard(int card);
    // Ends the preview now (its timer does so after the board's preview time).
    void endPreview();
    bool routeMayClose() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString bi(const char* english, const char* afrikaans) const;
    async::OwnedTask begin();
    async::OwnedTask afterTurn();
    async::OwnedTask finishBoard();
    void showBoard(const QList<int>& faces, int columns, int rows);
    void refreshStatus();
    void showCompletion();
    memory::MemoryCheckpoint checkpointNow() const;

    std::shared_ptr<const MemoryGameServices> services_;
    QVariantMap arguments_;
    Inputs inputs_;
    std::shared_ptr<MemoryAudioController> audio_;
    bool ownsAudio_ = false;
    std::shared_ptr<memory::MemoryRewards> rewards_;
    std::optional<memory::MemoryTimedChallenge> challenge_;
    std::optional<QStringList> symbols_;
    QImage atlasImage_;
    QString sessionId_;
    QString rewardDocument_;
    bool issued_ = false;
    bool finishing_ = false;
    bool finished_ = false; // the finished board has been handed on
    std::optional<memory::MemoryResult> result_;
    QList<memory::MemoryTurn> recorded_;

    memory::MemoryBoard* board_ = nullptr;
    MemoryBoardView* view_ = nullptr;
    QWidget* boardBox_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* turns_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* notice_ = nullptr;
    QWidget* completion_ = nullptr;
    QTimer* clockTick_ = nullptr;
    QTimer* previewTimer_ = nullptr;
};

} // namespace tessaly::screens

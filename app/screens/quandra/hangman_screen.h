#pragma once

#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/features/gamification/arcade/arcade_game_result.h"
#include "app/features/gamification/rounds/word_reward_session.h"
#include "app/screens/quandra/hangman_copy.h"
#include "app/ui/route_close.h"
#include "app/ui/screen_registry.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStackedLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly {
class Preferences;
}
namespace tessaly::arcade {
class ArcadeCloudService;
}
namespace tessaly::play {
class ArcadeAudioService;
class GameAudioController;
} // namespace tessaly::play
namespace tessaly::quandra {
class QuandraController;
class QuandraStore;
} // namespace tessaly::quandra

namespace tessaly::screens {

// What the word game's screen uses.
struct HangmanServices {
    // The learner's saved game, for an opened game that is given no store of its own.
    std::function<std::shared_ptr<quandra::QuandraStore>(QString slug)> progress;
    std::function<arcade::ArcadeCloudService&()> cloud;
    std::function<play::ArcadeAudioService&()> audio;
    std::function<std::shared_ptr<Preferences>()> preferences;
    // The folder that holds "assets/".
    QString bundleFolder;
};
inline constexpr ui::ScreenServiceKey<HangmanServices> kHangmanServices{"hangman"};

void registerHangmanScreens(ui::ScreenRegistry& registry);

// The screen of the word game ("/hangman"): builds and owns the game and its audio, feeds it
// keyboard letters, saves before the learner leaves, hands each finished result to the caller
// once and closes with the last finished word's result.
class HangmanScreen : public QWidget, public app::RouteCloseGuard {
    Q_OBJECT
public:
    struct Inputs {
        std::function<QWidget*()> extraContent;
        std::optional<Json> contentSelection;
        bool rewards = false;
        std::optional<Json> arcadeStage;
        std::optional<Json> nativeContent;
        std::optional<QStringList> wordList;
        std::shared_ptr<quandra::QuandraStore> store;
        std::function<QCoro::Task<void>(gamification::WordRewardSession)> onRewardSessionIssued;
        std::function<QCoro::Task<void>(arcade::ArcadeGameResult)> onComplete;
    };

    static inline const QString kDefaultList = QStringLiteral("assets/HANGL/LISTE.TXT");
    static inline const QString kSaveFailed = hangmanCopy(false).text("saveFailed");
    static inline const QString kStageSaveFailed = hangmanCopy(false).text("stageSaveFailed");

    HangmanScreen(std::shared_ptr<const HangmanServices> services, QVariantMap arguments)
        : HangmanScreen(std::move(services), std::move(arguments), Inputs{}) {}
    HangmanScreen(std::shared_ptr<const HangmanServices> services, QVariantMap arguments,
                  Inputs inputs, QWidget* parent = nullptr);
    ~HangmanScreen() override;

    // The learner and list read from the route's arguments.
    static QString slugOf(const QVariantMap& arguments);
    static QString listOf(const QVariantMap& arguments);

    const QString& studentSlug() const { return slug_; }
    quandra::QuandraController* game() const { return game_; }
    bool hasRewardCoordinator() const { return hasRewards_; }
    // Runs the exit: saves, then closes the route with the last finished result.
    void requestExit();
    // A close asked from elsewhere runs the exit until the exit has saved.
    bool routeMayClose() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void initialise();
    void rebuild();
    void reportCompletion();
    async::OwnedTask notifyCompletion(arcade::ArcadeGameResult result, QString sessionId);
    async::OwnedTask exit();
    async::OwnedTask startAudio();
    void onApplicationState(Qt::ApplicationState state);

    std::shared_ptr<const HangmanServices> services_;
    QVariantMap arguments_;
    Inputs inputs_;
    QString slug_;
    std::shared_ptr<play::GameAudioController> audio_;
    quandra::QuandraController* game_ = nullptr;
    bool hasRewards_ = false;
    bool initialised_ = false;
    bool exiting_ = false;
    bool allowClose_ = false;
    QSet<QString> reported_;
    QSet<QString> reporting_;
    std::optional<QString> stageMessage_;

    QPushButton* back_ = nullptr;
    QLabel* stageLine_ = nullptr;
    QProgressBar* stageBar_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* notice_ = nullptr;
};

} // namespace tessaly::screens

#pragma once

#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/spelling_bee/bee_models.h"
#include "app/ui/route_close.h"
#include "app/ui/screen_registry.h"
#include "app/widgets/player_portrait.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

namespace tessaly {
class Preferences;
}
namespace tessaly::arcade {
class SpaceBackdrop;
class SpaceIconButton;
class SpaceAvatar;
} // namespace tessaly::arcade
namespace tessaly::play {
class GameAudioController;
}
namespace tessaly::spelling_bee {
class BeeController;
class BeeProgressStore;
class BeeRewards;
class BeeVoice;
} // namespace tessaly::spelling_bee

namespace tessaly::screens {

// What the spelling bee's screen uses. All but `learner` required.
struct SpellingBeeServices {
    // The progress document of a player under a game's key (practice books no XP).
    std::function<std::shared_ptr<spelling_bee::BeeProgressStore>(QString player, QString gameId,
                                                                  bool localPracticeOnly)>
        progress;
    // A new voice for one screen.
    std::function<std::shared_ptr<spelling_bee::BeeVoice>()> makeVoice;
    // The reward flow of a learner (an arcade stage and content when given).
    std::function<std::shared_ptr<spelling_bee::BeeRewards>(
        QString player, std::optional<Json> stage, std::optional<Json> content)>
        makeRewards;
    std::function<QCoro::Task<arcade::DodarAderur>(QString player)> readWallet;
    std::function<QCoro::Task<void>(QString cue)> playCue;
    std::function<QCoro::Task<void>()> stopMusic;
    std::function<std::shared_ptr<Preferences>()> preferences;
    // The portrait's services; without them the header shows no portrait.
    std::shared_ptr<const widgets::LearnerComponentServices> learner;
};
inline constexpr ui::ScreenServiceKey<SpellingBeeServices> kSpellingBeeServices{"spelling_bee"};

void registerSpellingBeeScreens(ui::ScreenRegistry& registry);

// Who plays and what, read from the route's arguments.
struct BeeScreenLearner {
    QString playerKey;
    QString name;
    std::optional<QString> avatar;
    QString language; // "en-ZA" or "af-ZA"
    int level = 1;    // as read; the controller's selection holds it within 0..13
};

// The spelling bee: a lobby and flights in free play ("/spelling-bee"), or one arcade stage
// when the arcade's launcher gives a stage binding. Saves before it closes.
class SpellingBeeScreen : public QWidget, public app::RouteCloseGuard {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<Json> arcadeStage;
        std::optional<Json> nativeContent;
        std::optional<Json> contentWords; // an array of word objects
        QString progressKey = QStringLiteral("spelling_bee");
        std::function<void(qint64 xp, qint64 razurUnits)> onRewardConfirmed;
        bool localPracticeOnly = false;
        bool stageCompletion = false;
        std::function<QCoro::Task<void>(spelling_bee::BeeRound)> onCompleted;
    };

    static inline const QStringList kAccents = {
        QStringLiteral("\u00e1"), QStringLiteral("\u00e9"), QStringLiteral("\u00ed"),
        QStringLiteral("\u00f3"), QStringLiteral("\u00fa"), QStringLiteral("\u00e4"),
        QStringLiteral("\u00eb"), QStringLiteral("\u00ef"), QStringLiteral("\u00f6"),
        QStringLiteral("\u00fc"), QStringLiteral("\u00e2"), QStringLiteral("\u00ea"),
        QStringLiteral("\u00ee"), QStringLiteral("\u00f4"), QStringLiteral("\u00fb"),
        QStringLiteral("\u00e8"), QStringLiteral("\u00e0"), QStringLiteral("\u00e7"),
        QStringLiteral("'"),      QStringLiteral("-")};

    SpellingBeeScreen(std::shared_ptr<const SpellingBeeServices> services, QVariantMap arguments)
        : SpellingBeeScreen(std::move(services), std::move(arguments), Inputs{}) {}
    SpellingBeeScreen(std::shared_ptr<const SpellingBeeServices> services, QVariantMap arguments,
                      Inputs inputs, QWidget* parent = nullptr);
    ~SpellingBeeScreen() override;

    static BeeScreenLearner learnerOf(const QVariantMap& arguments);

    spelling_bee::BeeController* controller() const { return controller_.get(); }
    const BeeScreenLearner& learner() const { return learner_; }
    bool stagePlay() const { return inputs_.arcadeStage.has_value(); }
    // Whether the player's wallet counts this screen's local Razur (2 per right word) when a
    // round finishes without server rewards: not in practice, nor under another game's key.
    bool countsLocalRazur() const;
    // Whether those rounds also book local XP: for every player but the guest.
    bool booksLocalXp() const;
    const arcade::DodarAderur& wallet() const { return wallet_; }
    // Saves and closes the page; stays open with a notice when the save fails.
    void leave();
    bool routeMayClose() override;
    // Overridable in tests: the confirmation before a new flight replaces an unfinished one.
    std::function<QCoro::Task<bool>()> confirmNewFlight;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void onChanged();
    // The English or Afrikaans text, by the word language chosen.
    QString bi(const char* english, const char* afrikaans) const;
    bool wide() const;
    QString viewKey() const;
    QWidget* header();
    QWidget* lobbyView();
    QWidget* stageReadyView();
    QWidget* flightView();
    QWidget* stageFlightView();
    QWidget* spellingPanel();
    void addListenControls(QVBoxLayout* l);
    void addAnswerField(QVBoxLayout* l);
    void addAnswerAids(QVBoxLayout* l);
    QWidget* answerFeedback(bool right);
    QWidget* resultView();
    QWidget* stageCompletionView();
    QWidget* errorPanel();
    void insertAccent(const QString& accent);
    void submitAnswer(bool reveal);
    void toLobby();
    void startWithConfirmation();
    void tellCompletion();
    async::OwnedTask startFlight();
    // One controller step, run on this screen.
    async::OwnedTask step(std::function<QCoro::Task<void>()> work);
    async::OwnedTask tell(spelling_bee::BeeRound round);
    async::OwnedTask leaving();
    async::OwnedTask loadAndBegin();
    async::OwnedTask refreshWallet();
    async::OwnedTask lobbyOrRetry();
    QCoro::Task<bool> askNewFlight();
    void onApplicationState(Qt::ApplicationState state);

    std::shared_ptr<const SpellingBeeServices> services_;
    QVariantMap arguments_;
    Inputs inputs_;
    BeeScreenLearner learner_;
    std::shared_ptr<play::GameAudioController> audio_;
    std::shared_ptr<spelling_bee::BeeController> controller_;
    std::shared_ptr<spelling_bee::BeeRewards> rewards_;
    arcade::DodarAderur wallet_;
    QString walletRound_;
    bool leaving_ = false;
    bool mayClose_ = false;
    bool accentsOpen_ = false;
    QSet<QString> told_;
    QSet<QString> telling_;
    std::optional<QString> completionError_;
    QString lastFocusedWord_;

    arcade::SpaceBackdrop* backdrop_ = nullptr;
    QWidget* headerBox_ = nullptr;
    QProgressBar* busyBar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    QPointer<QLineEdit> answer_;
    QPointer<arcade::SpaceAvatar> avatar_;
    // A flight's save button, kept on screen when the flight is taller than the window.
    QPointer<QWidget> keptInView_;
    int shownBodyHeight_ = 0;
    QString shownKey_;
    QString shownView_; // the object name of the view last shown
};

} // namespace tessaly::screens

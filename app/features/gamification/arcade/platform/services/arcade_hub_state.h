#pragma once

#include "app/core/owned_task.h"
#include "app/features/gamification/arcade/platform/models/arcade_hub_layout.h"
#include "app/features/gamification/arcade/platform/models/arcade_practice_launch.h"
#include "app/features/gamification/arcade/platform/models/arcade_route_player.h"
#include "app/features/gamification/arcade/platform/models/arcade_vocabulary.h"
#include "app/features/gamification/arcade/platform/models/skill_packs.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_store.h"
#include "app/features/gamification/arcade/platform/services/current_arcade_player.h"
#include "app/features/gamification/arcade/platform/services/developmental_progress_store.h"
#include "app/features/gamification/arcade/razur_wallet.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessaly::arcade {

// The one set of the hub's inputs; each opener fills what it names and leaves the rest off.
struct ArcadeHubInputs {
    QString studentSlug = ArcadeRoutePlayer::kGuestSlug;
    QString studentName = ArcadeRoutePlayer::kDefaultName;
    std::optional<QString> initialTab;
    std::optional<QString> avatar;
    std::optional<QString> practiceKey;
    bool familyMissionChoice = false;
    ArcadeLearnerRecord student;
    bool childMode = false;
    bool rewardsPaused = false;
    bool parentView = false;
    bool kidLibrary = false;
    bool studentLibrary = false;
    bool libraryOnly = false;
    std::optional<QString> packId;
    std::optional<QString> checkId;
    // Whether a learning item is active for the player; a failure counts as no.
    std::function<QCoro::Task<bool>(QString id)> isLearningActive;
    std::function<void()> onExit;
    std::function<void(const ArcadeGameDefinition&)> onCreateMission;
    std::function<void()> onRequestProfessionalAssessment;
    // Replaces the player's own wallet; with it the hub neither reads the Razur store nor
    // refreshes rewards.
    std::function<QCoro::Task<DodarAderur>()> walletSource;
    std::optional<ArcadePracticeLaunch> practice;
    // Shown under the assigned practice's result.
    ArcadeCompletionPanel completionPanel;
    // Handed to every reward round the launcher makes.
    ArcadeRewardSessionIssued onRewardSessionIssued;

    ArcadePresentation presentation() const;
};

// A game the hub asks its launcher to start.
struct ArcadeHubLaunch {
    ArcadeGameDefinition game;
    int level = 1;
    std::optional<ArcadePracticeLaunch> assignedPractice;
};

// What the hub reads through. The launcher and the pack opener may be absent (tests): nothing
// starts then. Everything else is required.
struct ArcadeHubLinks {
    std::shared_ptr<ArcadeJournals> journals;
    std::function<QCoro::Task<bool>()> isChildDevice;
    std::function<QCoro::Task<DodarAderur>(QString slug)> readWallet;
    // Whether a wallet read that is not a rewards account's holds the player's own figures;
    // absent: it always does.
    std::function<QCoro::Task<bool>(QString slug)> walletKnown;
    // The arcade XP of the player's rewards account; 0 without one.
    std::function<QCoro::Task<qint64>(QString slug)> readArcadeXp;
    std::function<QCoro::Task<std::optional<QString>>()> rewardScopeKey;
    // Finished mission rounds of the reward scope whose reward is not settled yet.
    std::function<QCoro::Task<bool>(QString scopeKey, QString slug)> hasPendingRewards;
    // Version and build joined by "+"; empty or absent: "unknown".
    std::function<QString()> appVersion;
    // Answers whether the game's screen opened.
    std::function<QCoro::Task<bool>(ArcadeHubLaunch)> launch;
    std::function<QCoro::Task<bool>(SkillPackDefinition)> openPack;
    // Buys the item, or wears it when owned, in the player's Razur store; answers the new
    // wallet. Without it the store page offers no action.
    std::function<QCoro::Task<DodarAderur>(QString slug, ArcadeCosmetic item, bool owned)>
        buyOrEquip;
};

// The content a player may open, by the profile's language.
struct ArcadeContentAccess {
    QString language;
    ArcadeContentAvailability game(const ArcadeGameDefinition& definition) const;
    ArcadeContentAvailability pack(const SkillPackDefinition&) const {
        return ArcadeContentAvailability::available;
    }
};

// The colours of the hub's own presentations (ARGB) and its font.
struct ArcadeHubTheme {
    static constexpr quint32 primary = 0xFF8BE5C5;
    static constexpr quint32 secondary = 0xFFFFD782;
    static constexpr quint32 error = 0xFFCF6679;
    static constexpr quint32 surface = 0xFF242544;
    static constexpr quint32 background = 0xFF121212;
    static inline const QString font = QStringLiteral("Sen");
};

// The state of one hub: what it loaded for its player, its load generation and identity
// revision, and the openings it owes. Every asynchronous step captures the generation and
// applies its result only while it is unchanged; once the session scope changed the hub stays
// lost until it is given another player. GUI thread only.
class ArcadeHubState : public QObject {
    Q_OBJECT
public:
    static const QString kLoadFailed;    // "Could not load saved progress. Tap to try again."
    static const QString kScopeLost;     // "Your account changed. Reopen Arcade for ..."
    static const QString kAskParent;     // "Ask your parent to add this adventure, ..."
    static const QString kRewardPending; // "Reward confirmation pending. Connect to sync."
    // Shown once the rounds that were waiting have been confirmed, in English and Afrikaans.
    static QString rewardsConfirmedText(bool afrikaans);

    // ArcadeArgumentError "The Arcade hub needs its links." when a required link is missing.
    ArcadeHubState(ArcadeHubInputs inputs, ArcadeHubLinks links, QObject* parent = nullptr);
    ~ArcadeHubState() override;

    // Listens to the session scope and to progress changes, then loads.
    void start();

    const ArcadeHubInputs& inputs() const { return inputs_; }
    // New inputs from the opener: another player, rewards, wallet source, practice or mission
    // choice starts over and loads again; the page stays.
    void setInputs(ArcadeHubInputs inputs);

    ArcadePlatformPage page() const { return page_; }
    void go(ArcadePlatformPage page);

    const std::optional<ArcadePlatformStore>& store() const { return store_; }
    const std::optional<ArcadePlatformSnapshot>& snapshot() const { return snapshot_; }
    // Moves whenever the snapshot is replaced or dropped, so views can keep what they derive.
    int snapshotRevision() const { return snapshotRevision_; }
    const DodarAderur& wallet() const { return wallet_; }
    // False until a read has given the player's own figures (before the load, and while a
    // signed-in player's rewards account has not reached the device).
    bool walletKnown() const { return walletKnown_; }
    const QList<DevelopmentalProgress>& development() const { return development_; }
    const std::optional<DevelopmentalProgressStore>& developmentStore() const {
        return developmentStore_;
    }
    qint64 arcadeXp() const { return arcadeXp_; }
    int generation() const { return generation_; }
    bool loading() const { return loading_; }
    bool busy() const { return busy_; }
    bool scopeLost() const { return scopeLost_; }
    bool childDevice() const { return childDevice_; }
    const std::optional<QString>& message() const { return message_; }
    bool rewardPending() const { return rewardPending_; }
    // The rewards that were pending have just been confirmed; the figures shown include them.
    bool rewardsConfirmed() const { return rewardsConfirmed_; }
    const QString& appVersion() const { return appVersion_; }
    ArcadeRevision& identity() { return *identity_; }
    // The child, a child device, or not loaded yet.
    bool restricted() const { return inputs_.childMode || childDevice_; }
    // The profile's language once loaded, else none.
    std::optional<QString> profileLanguage() const;
    ArcadeContentAccess access() const;

    // Reads the player's journal, progress, wallet and XP; drops its result when overtaken.
    async::OwnedTask load();
    async::OwnedTask refreshRewardDisplay();
    async::OwnedTask openInitialPractice();
    async::OwnedTask openInitialContent();
    // Plays a game of the library at the player's step for it.
    async::OwnedTask play(ArcadeGameDefinition game);
    // Starts a game at a chosen step (arcade_hub_actions.cpp).
    async::OwnedTask launch(ArcadeGameDefinition game, int level);
    async::OwnedTask openPack(SkillPackDefinition pack);
    // Buys or wears a store item: nothing while restricted or busy or when the wallet refuses;
    // a physical reward and every failure end in a notice (arcade_hub_actions.cpp).
    static QCoro::Task<void> purchase(QPointer<ArcadeHubState> self, ArcadeCosmetic item);
    static const QString kPurchaseFailed; // "Your purchase was not completed. ..."

    // Saves the language in the player's profile; ArcadePlatformScopeChanged when refused or
    // overtaken.
    static QCoro::Task<void> changeArcadeLanguage(QPointer<ArcadeHubState> self, QString code);
    // Saves the edited profile when the generation is still the captured one; true when the
    // answer reached the hub.
    static QCoro::Task<bool> saveProfile(QPointer<ArcadeHubState> self, ArcadeProfile profile,
                                         int generation);
    static QCoro::Task<bool> learningActive(QPointer<ArcadeHubState> self, QString id);

    // A launch saved a round: the journal as saved and, when given, the progress read after.
    void takeSaved(std::optional<ArcadePlatformSnapshot> snapshot,
                   std::optional<QList<DevelopmentalProgress>> progress);

    // The session scope changed under the hub.
    void scopeChanged();

Q_SIGNALS:
    void changed();
    // A short notice for the screen's snack bar.
    void notice(QString text);

private:
    QCoro::Task<bool> knowsWallet(QString slug, DodarAderur wallet) const;
    static QCoro::Task<bool> launchGame(QPointer<ArcadeHubState> self, ArcadeHubLaunch launch,
                                        bool owesOpening);
    void resetForInputs();
    void scheduleInitialOpening(int generation);

    ArcadeHubInputs inputs_;
    ArcadeHubLinks links_;
    ArcadeRevision* identity_;
    ArcadePlatformPage page_;
    std::optional<ArcadePlatformStore> store_;
    std::optional<ArcadePlatformSnapshot> snapshot_;
    DodarAderur wallet_;
    bool walletKnown_ = false;
    std::optional<DevelopmentalProgressStore> developmentStore_;
    QList<DevelopmentalProgress> development_;
    qint64 arcadeXp_ = 0;
    int generation_ = 0;
    int snapshotRevision_ = 0;
    bool loading_ = true;
    bool busy_ = false;
    bool scopeLost_ = false;
    bool initialRequested_ = false;
    bool openingInitial_ = false;
    bool childDevice_ = true;
    std::optional<QString> message_;
    bool rewardPending_ = false;
    bool rewardsConfirmed_ = false;
    int rewardRefresh_ = 0;
    QString appVersion_ = QStringLiteral("unknown");
    bool started_ = false;
};

} // namespace tessaly::arcade

#pragma once

// The family's Zovu screen: a parent's missions hub for one player of a family at a time, or,
// in Kid Mode, a child's whole home.
//
// Hosting pages. Every tab's page is an object of its own, a ZovuHubPage, that the hub asks for
// its items on every rebuild (after every change of the controller and every state change of the
// hub). `setPage(tab, page)` installs the page of a tab for the hub's mode and replaces one
// installed before; a tab without a page shows the mode's "Home" page. The hub installs the
// parent's pages with installZovuParentPages (zovu_parent_pages.cpp) and the child's with
// installZovuKidPages (zovu_kid_pages.cpp) when it is made. Pages read the hub's state and call
// its operations through the public members below; they keep no state of their own across
// rebuilds (what a card shows open lives in `cardGroup()`).
//
// Status panels. Besides the fixed status blocks, the hub shows what `setOutcomePanel` and
// `setSavedProgressPanel` build above the page (the result of a checked mission, the child's
// saved attempts).

#include "app/core/json.h"
#include "app/core/owned_task.h"
#include "app/features/family_missions/zovu_hub_model.h"
#include "app/screens/family_kit/zovu_hub_sheet.h"

#include <QDate>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace tessaly::widgets {
struct LearnerComponentServices;
}

namespace tessaly::ui {
class ScreenRegistry;
}

namespace tessaly::family {

class FamilyRepository;
class FamilyV3Copy;
class LearningAssignmentController;
struct CalendarEntry;
class ZovuCardGroup;
class ZovuController;
class ZovuHub;
class ZovuHubSheet;
class ZovuShell;

class ZovuHubPage {
public:
    virtual ~ZovuHubPage() = default;
    // The page's items, top to bottom; the hub owns them once handed over.
    virtual std::vector<QWidget*> items(ZovuHub& hub) = 0;
};

// The family client and the mission-creation action the learning hub is pushed with.
inline constexpr ui::ScreenArgumentKey<std::shared_ptr<FamilyRepository>> kZovuFamilyRepository{
    "familyRepository"};
inline constexpr ui::ScreenArgumentKey<std::function<void(QString)>> kZovuCreateMission{
    "onCreateMission"};

using ZovuSheetContent = std::function<std::vector<QWidget*>()>;
using ZovuPanelBuilder = std::function<QWidget*(ZovuHub& hub)>;

class ZovuHub : public QWidget {
    Q_OBJECT
public:
    // How long after a round's progress report the hub reads the home again.
    static constexpr int kSettlementDelayMs = 250;

    ZovuHub(ZovuHubArguments arguments, const ZovuHubServices& services,
            const widgets::LearnerComponentServices* learners, const QString& languageCode,
            QWidget* parent = nullptr);
    ~ZovuHub() override;

    // ---- hosting ----
    void setPage(const QString& tab, std::unique_ptr<ZovuHubPage> page);
    void setOutcomePanel(ZovuPanelBuilder builder);
    void setSavedProgressPanel(ZovuPanelBuilder builder);
    // The child's play of a mission, and "Retry confirmation"; without a retry the hub sends
    // the held command again.
    void setMissionStart(std::function<void(const ZovuMission&)> start);
    void setRetryPending(std::function<void()> retry);
    // The child pages' game launch: a centre assignment when `assigned`, else a round at a level.
    using KidGame =
        std::function<void(const QString& game, int level, const QString& language, bool assigned)>;
    void setKidGame(KidGame play) { kidGame_ = std::move(play); }

    // The Kid Mode home's newer state of the same child: its lesson with the lesson's flags, its
    // centre world, learning summary, XP and Razur, which every page reads when it is built.
    // Nothing for a parent's hub or another player.
    void updateKidHome(const ZovuHubArguments& fresh);

    // ---- state ----
    const ZovuHubArguments& arguments() const { return args_; }
    ZovuController& controller() const { return *controller_; }
    ZovuCardGroup* cardGroup() const { return cardGroup_; }
    const widgets::LearnerComponentServices* learners() const { return learners_; }
    bool kidMode() const { return args_.kidMode; }
    bool childView() const { return args_.kidMode; }
    const QString& tab() const { return tab_; }
    const QString& missionFilter() const { return missionFilter_; }
    // Closes any open card first.
    void setMissionFilter(const QString& filter);
    bool busy() const { return busy_; }
    bool launching() const { return launching_; }
    void setLaunching(bool launching) { launching_ = launching; }
    // The one end of every launch: the flag goes off, and a settlement that came due meanwhile
    // is scheduled.
    void finishLaunch();
    // The learner whose arcade progress makes the hub settle; an opened mission activity
    // names its own.
    const std::optional<QString>& watchedArcadeId() const { return watchedArcadeId_; }
    void watchArcadeId(std::optional<QString> learnerId) {
        watchedArcadeId_ = std::move(learnerId);
    }
    // What a settlement re-reads after its refresh (the child's saved attempts).
    void setAttemptsReload(std::function<QCoro::Task<void>()> reload) {
        attemptsReload_ = std::move(reload);
    }
    // Arms the one pending settlement, unless one is pending or the controller is locked.
    void scheduleSettlement();
    bool settlementPending() const;
    const std::optional<ZovuMission>& outcomeMission() const { return outcomeMission_; }
    void setOutcomeMission(std::optional<ZovuMission> mission);
    const std::optional<QString>& celebratedRequestId() const { return celebratedRequestId_; }
    // An award already celebrated elsewhere (the practice page's completion panel).
    void noteCelebrated(std::optional<QString> requestId) {
        celebratedRequestId_ = std::move(requestId);
    }
    const std::optional<QString>& filteredRequestId() const { return filteredRequestId_; }
    bool actionOpened() const { return actionOpened_; }
    // The family copy in the hub's language.
    FamilyV3Copy copy() const;
    QString tr(const QString& english) const;

    // ---- readers of the home ----
    QString childName() const;
    std::optional<qint64> balance() const;
    std::optional<qint64> allowance() const;
    std::optional<QString> razur() const;
    QList<ZovuMission> reviews() const;
    QList<ZovuRedemption> pendingRewards() const;
    QString centreName() const;
    bool learningFromCentre() const;
    QString learningTitle() const;
    bool showFeedback() const { return !args_.kidMode; }
    // The controller can neither act nor be asked to: locked, sending or holding a command.
    bool commandsBlocked() const;
    // The child's centre-assigned practice on the hub's family client, made on first use and
    // kept while the hub lives, so every "Do" page shows the same rows and waiting command.
    LearningAssignmentController* assignments();
    // Null until the first assignments().
    LearningAssignmentController* assignmentController() const { return assignments_; }
    // What a mission game's reward preparation reads through.
    const ChildArcadePreparationDeps& arcadePreparation() const { return preparationDeps_; }
    // A child's hub opens tapped calendar reminders; null for a parent or without push taps.
    notifications::PushInboxBinding* pushInbox() const { return pushInbox_.get(); }

    // ---- operations ----
    void go(const QString& tab);
    bool sameIdentity(const QString& playerId, int revision) const;
    // The one detail sheet; its content is built again on every change of the controller.
    void detail(const QString& title, ZovuSheetContent content);
    ZovuHubSheet* openSheet() const { return sheet_; }
    void refreshView();
    void rebuild();
    // Sends after "Confirm" in the hub's dialog, while the player and the scope hold.
    void confirm(ZovuCommand command, const QString& title, const QString& message);
    // Sends at once.
    void send(ZovuCommand command);
    void editPicture(const QString& targetId, bool mission);
    void revealMissionStatus();
    void more(ZovuSectionKind section);
    void selectPlayer(const FamilyPlayer& player);
    void createMission(std::optional<QString> game = std::nullopt);
    void createReward();
    void openCalendar(std::optional<QDate> initialDay = std::nullopt,
                      std::optional<QString> initialItemId = std::nullopt);
    void teamShop(std::optional<ZovuRewardCopy> copy = std::nullopt, bool create = false);
    void openLearning();
    void openCurrentLesson();
    // Nothing without the launch of setKidGame.
    void playKidGame(const QString& game, int level, const QString& language, bool assigned) {
        if (kidGame_)
            kidGame_(game, level, language, assigned);
    }
    void learningAdult(const QString& section);
    void practiceWorkspace(std::optional<QString> game = std::nullopt, bool missionMode = false,
                           int tab = 1);
    // The result check of a mission: asks the server through the controller.
    void verifyOutcome(const ZovuMission& mission);
    // Starts a mission from the calendar or a card through the play of setMissionStart.
    void startMission(const ZovuMission& mission);
    // A calendar entry's activity: a home lesson, else the mission it names.
    void openCalendarItem(CalendarEntry item);
    // The mission occurrence as the home lists it (its missions, then its reviews).
    std::optional<ZovuMission> findMission(const QString& id, qint64 occurrence) const;
    // While a page is built: the widget kept from the last build under `key` when it was made
    // for the same `signature`, else a new one from `make`. Widgets not asked for again go.
    QWidget* reuse(const QString& key, const QString& signature,
                   const std::function<QWidget*()>& make);
    // While a page is built: how many cards of its long list of `count` to make, those that
    // fill the view and a screen below it. A scroll towards the last one made makes more; what
    // the page shows after the list waits until every card of it is made.
    int cardsToMake(int count);
    // The missions the filter lists from the home, in its order; read again only when the
    // home's lists or the filter changed, so a rebuild of a long list does not copy it.
    const QList<const ZovuMission*>& listedMissions();
    // The open confirm dialog, for tests and the listener.
    QWidget* openDialog() const { return dialog_; }

    // The scrolling page of the current player and tab.
    QScrollArea* scrollArea() const { return scroll_; }
    // The saved offset of one player and tab.
    int savedOffset(const QString& playerId, const QString& tab) const;

Q_SIGNALS:
    // After every rebuild of the page.
    void rebuilt();

private:
    void changed();
    void progressChanged(const QString& learnerId);
    void runInitialAction();
    void buildFrame();
    QWidget* buildHeader();
    QWidget* buildParentBar();
    QWidget* buildKidNavigation(bool rail);
    std::vector<QWidget*> buildActions();
    void fillPage();
    std::vector<QWidget*> statusBlocks();
    std::vector<QWidget*> pageItems();
    void rememberOffset();
    void restoreOffset();
    void queueNearView();
    void fillNearView();
    void closeDialog();
    void closeSheet();
    void resetPlayerState();

    async::OwnedTask confirmTask(ZovuCommand command, QString title, QString message);
    async::OwnedTask sendTask(ZovuCommand command);
    async::OwnedTask editPictureTask(QString targetId, bool mission);
    async::OwnedTask moreTask(ZovuSectionKind section);
    async::OwnedTask selectTask(FamilyPlayer player);
    async::OwnedTask refreshTask(bool force, bool verify);
    async::OwnedTask detailTask(QString title, ZovuSheetContent content);
    async::OwnedTask calendarTask(std::optional<QDate> day, std::optional<QString> itemId);
    async::OwnedTask calendarOpenItem(CalendarEntry item);
    async::OwnedTask teamShopTask(std::optional<ZovuRewardCopy> copy, bool create);
    async::OwnedTask learningTask();
    async::OwnedTask currentLessonTask();
    async::OwnedTask workspaceTask(std::optional<QString> game, bool missionMode, int tab);
    async::OwnedTask verifyTask(ZovuMission mission);
    void settle();
    async::OwnedTask settlementTask();
    void bindPushInbox(const ZovuHubServices& services);

    ZovuHubArguments args_;
    const widgets::LearnerComponentServices* learners_;
    QString language_;
    std::unique_ptr<ZovuController> controller_;
    ZovuCardGroup* cardGroup_;
    std::map<QString, std::unique_ptr<ZovuHubPage>> pages_;
    ZovuPanelBuilder outcomePanel_;
    ZovuPanelBuilder savedProgressPanel_;
    std::function<void(const ZovuMission&)> missionStart_;
    std::function<void()> retryPending_;
    KidGame kidGame_;

    std::optional<QString> celebratedRequestId_;
    std::optional<QString> answeredRequestId_;
    QString tab_;
    bool actionOpened_ = false;
    bool launching_ = false;
    bool busy_ = false;
    QString missionFilter_;
    QString selected_;
    QPointer<ZovuHubSheet> sheet_;
    QPointer<QWidget> dialog_;
    std::optional<ZovuMission> outcomeMission_;
    std::optional<QString> watchedArcadeId_;
    bool settlementDue_ = false;
    QTimer* settlementTimer_ = nullptr;
    // The player and scope the pending settlement was armed for.
    QString settlementPlayer_;
    int settlementRevision_ = 0;
    std::function<QCoro::Task<void>()> attemptsReload_;
    ChildArcadePreparationDeps preparationDeps_;
    std::optional<QString> verifiedRequestId_;
    std::optional<QString> scrolledRequestId_;
    std::optional<QString> filteredRequestId_;
    QHash<QString, int> offsets_;      // player id + ":" + tab -> scroll offset
    QString shownKey_;                 // the player and tab the page shows now
    std::optional<int> pendingOffset_; // restored once the range allows it
    struct Kept {
        QString signature;
        QPointer<QWidget> widget;
    };
    QHash<QString, Kept> kept_;
    QSet<QString> keptNow_; // the keys asked for during this build
    struct Listed {
        QList<ZovuMission> missions; // held, so a change of the home's lists detaches from them
        QList<ZovuMission> reviews;
        QString filter;
        bool read = false;
        QList<const ZovuMission*> shown;
    };
    Listed listed_;
    int cardWindow_ = 0; // the cards of the page's long list made
    QString windowKey_;  // the player, tab and filter of that list
    bool windowPartial_ = false;
    bool nearViewQueued_ = false;

    ZovuShell* shell_ = nullptr;
    QWidget* body_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QWidget* header_ = nullptr;
    QMetaObject::Connection progress_;
    LearningAssignmentController* assignments_ = nullptr;
    std::unique_ptr<notifications::PushInboxBinding> pushInbox_;
    std::function<QCoro::Task<std::optional<QString>>()> assignmentScope_;
    Preferences* assignmentPreferences_ = nullptr;
    bool building_ = false;
    bool filling_ = false;
    bool builtLocked_ = false;
    bool builtAfrikaans_ = false;
};

// Hands a calendar entry to the hub while it is shown.
QCoro::Task<void> zovuHubOpenCalendarItem(QPointer<ZovuHub> hub, CalendarEntry item);

// The parent's and the child's pages.
void installZovuParentPages(ZovuHub& hub);
void installZovuKidPages(ZovuHub& hub);

// "ZovuHub", pushed by name with kZovuHubArguments.
void registerZovuScreens(ui::ScreenRegistry& registry);

} // namespace tessaly::family

/*
 * Runs the mission hub for a parent or a child: it owns the controller, builds the frame around it
 * and fills the current tab from the installed pages. Whatever the controller reports arrives in
 * changed(), which updates the hub's own state and then calls rebuild(); that refreshes the header
 * and has fillPage() fit the new widgets into the existing column. Commands, dialogs and pushed
 * screens run as tasks that note the player and session revision where a result depends on them
 * and compare them again after waiting. Progress reports from the arcade are gathered by a timer
 * into one later read of the home.
 */
#include "app/screens/family_missions/zovu_hub.h"

#include "app/core/detach.h"
#include "app/features/centre_schedule/centre_lesson.h"
#include "app/features/family_calendar/calendar_reminder_source.h"
#include "app/features/family_calendar/shared_calendar_store.h"
#include "app/features/family_core/child_lesson_launch.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_learning/learning_assignment_controller.h"
#include "app/features/family_learning/practice_workspace.h"
#include "app/features/family_missions/zovu_controller.h"
#include "app/features/family_missions/zovu_events.h"
#include "app/features/family_missions/zovu_family_selection.h"
#include "app/features/family_missions/zovu_mission_presentation.h"
#include "app/features/family_team_shop/team_shop_controller.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/progress_changes.h"
#include "app/screens/family_calendar/shared_calendar_screen.h"
#include "app/screens/family_kid_mode/child_lesson_page.h"
#include "app/screens/family_kid_mode/kid_launch_overlay.h"
#include "app/screens/family_kid_mode/shared_phone_boundary.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_look.h"
#include "app/screens/family_kit/family_picture.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_card_group.h"
#include "app/screens/family_kit/zovu_hub_sheet.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_missions/zovu_mission_play.h"
#include "app/screens/family_missions/zovu_more_page.h"
#include "app/screens/family_presentation/family_picture_picker.h"
#include "app/screens/family_presentation/player_sections.h"
#include "app/screens/family_team_shop/team_shop_arguments.h"
#include "app/services/scope_changes.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/ui/text_label.h"
#include "app/widgets/modal_layer.h"

#include <QAccessible>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace tessaly::family {

namespace {

// The colour is set twice because a style sheet inherited from an ancestor would win over the
// palette alone.
QLabel* zovuHubLabel(const QString& text, QRgb colour, int size = 14, int weight = QFont::Normal,
                     QWidget* parent = nullptr) {
    auto* label = bits::plainLabel(text, parent);
    label->setFont(bits::familyFont(size, weight));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(colour));
    label->setPalette(p);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colour).name()));
    return label;
}

// The button shows just an icon, so the same words serve as its tooltip and as the name read out
// by assistive technology.
QToolButton* zovuHubAction(const QString& name, const QString& glyph, const QString& tip) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setIcon(familyGlyphIcon(glyph, QColor::fromRgba(zovu::kText)));
    b->setIconSize(QSize(22, 22));
    b->setMinimumSize(48, 48);
    b->setAutoRaise(true);
    b->setToolTip(zovuPlainTip(tip));
    b->setAccessibleName(tip);
    b->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    return b;
}

// The parent bar's tabs, in their order, and each one's icon as it shows selected or not.
QStringList zovuHubParentTabs() {
    return {zovu_tab::kHome, zovu_tab::kMissions, zovu_tab::kRewards, zovu_tab::kMore};
}

// An unselected tab is muted. A selected one takes the text colour, or lavender for missions and
// rewards, matching the checked colours in the bar's style sheet.
QIcon zovuHubTabIcon(const QString& tab, bool selected) {
    QRgb ink = zovu::kText;
    if (!selected)
        ink = zovu::kMuted;
    else if (tab == zovu_tab::kMissions || tab == zovu_tab::kRewards)
        ink = zovu::kLavender;
    const QString glyph = tab == zovu_tab::kHome       ? QStringLiteral("outing")
                          : tab == zovu_tab::kMissions ? QStringLiteral("gaming")
                          : tab == zovu_tab::kRewards  ? QStringLiteral("surprise")
                                                       : QStringLiteral("choice");
    return familyGlyphIcon(glyph, QColor::fromRgba(ink));
}

// The confirm dialog: "Not now" answers 0, "Confirm" 1, a dismissal nothing.
class ZovuConfirmDialog : public support::ModalLayer {
public:
    ZovuConfirmDialog(QWidget* page, const QString& title, const QString& message)
        : ModalLayer(page, support::ModalLayerOptions{QColor(0, 0, 0, 138), true, true}) {
        setObjectName(QStringLiteral("zovu-confirm"));
        box_ = new QFrame(this);
        box_->setObjectName(QStringLiteral("zovu-confirm-box"));
        box_->setStyleSheet(QStringLiteral(
            "#zovu-confirm-box { background: #20283D; border-radius: 24px; } "
            "QLabel { color: #F5F6FF; } "
            "QPushButton { background: transparent; color: #B6A0FF; border: none; "
            "border-radius: 18px; padding: 0 18px; font-weight: 700; } "
            "QPushButton#zovu-confirm-yes { background: #B6A0FF; color: #101425; }"));
        auto* column = new QVBoxLayout(box_);
        column->setContentsMargins(24, 22, 24, 18);
        column->setSpacing(12);
        auto* heading = bits::plainLabel(title, box_);
        heading->setObjectName(QStringLiteral("zovu-confirm-title"));
        heading->setFont(bits::familyFont(19, QFont::Bold));
        column->addWidget(heading);
        auto* text = bits::plainLabel(message, box_);
        text->setObjectName(QStringLiteral("zovu-confirm-text"));
        column->addWidget(text);
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        auto* no = new QPushButton(QStringLiteral("Not now"), box_);
        no->setObjectName(QStringLiteral("zovu-confirm-no"));
        no->setMinimumHeight(48);
        connect(no, &QPushButton::clicked, this, [this] { finish(0); });
        buttons->addWidget(no);
        auto* yes = new QPushButton(QStringLiteral("Confirm"), box_);
        yes->setObjectName(QStringLiteral("zovu-confirm-yes"));
        yes->setMinimumHeight(48);
        yes->setDefault(true);
        connect(yes, &QPushButton::clicked, this, [this] { finish(1); });
        buttons->addWidget(yes);
        column->addLayout(buttons);
    }

protected:
    // Centres the box with at least 24 pixels left on each side. A layer 400 wide gives a box of
    // 352 at x = 24, one 1000 wide a box of 460 at x = 270. The texts may wrap, so the height is
    // asked for at that very width; the lower bound of 0 covers a layer narrower than 48.
    void placeContent() override {
        const int w = std::min(460, width() - 48);
        const int wanted = box_->layout()->hasHeightForWidth()
                               ? box_->layout()->totalHeightForWidth(w)
                               : box_->sizeHint().height();
        const int h = std::min(wanted, height() - 48);
        box_->setGeometry((width() - w) / 2, (height() - h) / 2, std::max(0, w), std::max(0, h));
    }
    bool onContent(const QPoint& point) const override { return box_->geometry().contains(point); }

private:
    QFrame* box_;
};

// Empties a layout, nested ones included. Widgets are deleted later because one of them may be the
// sender of the signal being handled, and they lose their parent at once so that searches by
// object name no longer find them. An item that is itself a layout is emptied first and then
// deleted as the item.
void zovuHubClear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            zovuHubClear(inner);
        }
        delete item;
    }
}

bool zovuSessionSettled() {
    return !SessionScopeChanges::credentialChangeInProgress() &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

} // namespace

// ---- life cycle ----------------------------------------------------------------------------

ZovuHub::ZovuHub(ZovuHubArguments arguments, const ZovuHubServices& services,
                 const widgets::LearnerComponentServices* learners, const QString& languageCode,
                 QWidget* parent)
    : QWidget(parent), args_(std::move(arguments)), learners_(learners), language_(languageCode),
      cardGroup_(new ZovuCardGroup(this)) {
    setObjectName(QStringLiteral("ZovuHub"));
    ui::opensInLanguage(this, languageCode);
    tab_ = args_.initialTab.isEmpty() ? zovu_tab::kHome : args_.initialTab;
    missionFilter_ = zovu_filter::kRunning;
    // selected_ is the player the hub last drew for. Setting it now keeps the first changed() from
    // taking the opening player for a switch and resetting state.
    selected_ = args_.playerId;
    watchedArcadeId_ = args_.arcadeId;
    settlementTimer_ = new QTimer(this);
    settlementTimer_->setSingleShot(true);
    settlementTimer_->setInterval(kSettlementDelayMs);
    connect(settlementTimer_, &QTimer::timeout, this, &ZovuHub::settle);

    ZovuControllerOptions o;
    o.repository = args_.repository;
    o.kidMode = args_.kidMode;
    o.familyId = args_.familyId;
    o.playerName = args_.playerName;
    o.playerId = args_.playerId;
    o.recovery = services.recovery;
    // Kept for assignments(), which creates its controller on first use, long after the services
    // argument may be gone.
    assignmentScope_ = services.scope;
    assignmentPreferences_ = services.recovery.preferences;
    preparationDeps_ = services.arcadePreparation;
    controller_ = std::make_unique<ZovuController>(std::move(o));
    connect(controller_.get(), &ZovuController::changed, this, &ZovuHub::changed);
    progress_ = connect(&gamification::ProgressChanges::instance(),
                        &gamification::ProgressChanges::changed, this, &ZovuHub::progressChanged);
    if (!args_.kidMode && args_.familyId)
        ZovuFamilySelection::remember(*args_.familyId, controller_->playerId());
    // Started before there is a frame. A change reported this early gets as far as rebuild(),
    // which returns without a shell; the rebuild at the end of the constructor then draws what is
    // known.
    ui::runOn(this, refreshTask(false, true));
    if (!args_.kidMode && args_.players) {
        // Players passed to a parent's hub are used as given. Otherwise a hub that is not focused
        // asks the controller for the children, and a focused one goes without the list.
        controller_->setPlayers(*args_.players);
    } else if (!args_.focused) {
        auto children = controller_->loadChildren();
        async::detach(QStringLiteral("zovu.hub.players"), std::move(children));
    }
    if (args_.kidMode)
        bindPushInbox(services);
    ZovuEvents::emitEvent(ZovuProductEvent::hubOpened);

    // The pages have to be in place before the first rebuild, which asks them for the items of the
    // current tab.
    if (args_.kidMode)
        installZovuKidPages(*this);
    else
        installZovuParentPages(*this);
    new ZovuMissionPlay(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildFrame();
    builtAfrikaans_ = ui::TessalyCopy::of(this).isAfrikaans();
    // Titles, actions and tabs are translated while the frame is built, so a new language needs a
    // new frame and not just a new page. The remembered flag skips notifications that leave the
    // language as it was.
    ui::bindLanguage(this, [this](const ui::TessalyCopy& copy) {
        if (copy.isAfrikaans() == builtAfrikaans_)
            return;
        builtAfrikaans_ = copy.isAfrikaans();
        buildFrame();
        rebuild();
    });
    rebuild();
}

// The controller is cut off from changed() before it is disposed, so a signal sent while it shuts
// down cannot rebuild a hub that is half taken apart. The progress connection goes here too, since
// QObject would drop it only after the hub's own members are destroyed.
ZovuHub::~ZovuHub() {
    if (assignments_)
        assignments_->dispose();
    if (pushInbox_)
        pushInbox_->dispose();
    settlementTimer_->stop();
    QObject::disconnect(progress_);
    disconnect(controller_.get(), nullptr, this, nullptr);
    controller_->dispose();
    cardGroup_->dispose();
}

// Calendar reminders tapped in the push tray open the calendar at their day and entry.
void ZovuHub::bindPushInbox(const ZovuHubServices& services) {
    if (!services.pushTaps || !services.currentSyncScope)
        return;
    // The callbacks below can be called after the hub is gone, so they hold a guarded pointer and
    // test it.
    QPointer<ZovuHub> self(this);
    CalendarReminderTaps b;
    b.taps = services.pushTaps;
    b.repository = controller_->repository();
    // A tapped reminder has something to open once the hub is visible, unlocked and has read a
    // home.
    b.ready = [self] {
        return self && self->isVisible() && !self->controller_->locked() &&
               self->controller_->home().has_value();
    };
    b.routeCurrent = [self] { return zovuShownOnTop(self); };
    b.currentSyncScope = services.currentSyncScope;
    b.showOpenFailed = [self] {
        if (!self)
            return;
        if (auto* host = ui::SnackBarHost::of(self))
            host->showNotice(self->tr(QStringLiteral("Couldn’t open this update. Find it in "
                                                     "Notifications when you’re online.")),
                             4000);
    };
    // Checks visibility and the lock again, as either may have changed between ready and this
    // call.
    b.open = [self](const CalendarReminder& reminder) {
        if (self && self->isVisible() && !self->controller_->locked())
            self->openCalendar(reminder.day, reminder.calendarId);
    };
    pushInbox_ = bindCalendarReminders(std::move(b));
}

// Takes over the values that change while a child's home is open, and only for the same child with
// both sides in kid mode. Everything else, such as the callbacks and the initial action, stays as
// it was at construction.
void ZovuHub::updateKidHome(const ZovuHubArguments& fresh) {
    if (!args_.kidMode || !fresh.kidMode || fresh.playerId != args_.playerId)
        return;
    args_.homeLesson = fresh.homeLesson;
    args_.homeLessonStale = fresh.homeLessonStale;
    args_.homeLessonOpening = fresh.homeLessonOpening;
    args_.centreWorld = fresh.centreWorld;
    args_.learning = fresh.learning;
    args_.xp = fresh.xp;
    args_.razurBalanceUnits = fresh.razurBalanceUnits;
    args_.dodarAderur = fresh.dodarAderur;
    rebuild();
}

// Replaces a page already set for the tab. A tab with no page shows the home page's items, see
// pageItems().
void ZovuHub::setPage(const QString& tab, std::unique_ptr<ZovuHubPage> page) {
    pages_[tab] = std::move(page);
}

void ZovuHub::setOutcomePanel(ZovuPanelBuilder builder) {
    outcomePanel_ = std::move(builder);
}

void ZovuHub::setSavedProgressPanel(ZovuPanelBuilder builder) {
    savedProgressPanel_ = std::move(builder);
}

void ZovuHub::setMissionStart(std::function<void(const ZovuMission&)> start) {
    missionStart_ = std::move(start);
}

void ZovuHub::setRetryPending(std::function<void()> retry) {
    retryPending_ = std::move(retry);
}

void ZovuHub::setMissionFilter(const QString& filter) {
    // An open card is closed even when the filter stays the same, so pressing the current filter
    // still collapses it.
    cardGroup_->collapse();
    if (missionFilter_ == filter)
        return;
    missionFilter_ = filter;
    rebuild();
}

// While a mission is set, its panel takes the place of the child's saved-progress panel; passing
// none brings that one back.
void ZovuHub::setOutcomeMission(std::optional<ZovuMission> mission) {
    outcomeMission_ = std::move(mission);
    rebuild();
}

FamilyV3Copy ZovuHub::copy() const {
    return FamilyV3Copy(ui::TessalyCopy::of(this).isAfrikaans());
}

// Hides QObject::tr inside the hub. The language is looked up on each call, so the text follows
// the current one.
QString ZovuHub::tr(const QString& english) const {
    return copy().text(english);
}

// ---- readers -------------------------------------------------------------------------------

QString ZovuHub::childName() const {
    // The listed name wins; the controller's own name covers a list that is not loaded yet and an
    // entry without a name.
    for (const FamilyPlayer& p : controller_->players())
        if (p.playerId == controller_->playerId() && !p.displayName.isEmpty())
            return p.displayName;
    return controller_->playerName();
}

// None means unknown, either because no home was read or because it carries no balance. Callers
// can tell that apart from a balance of 0.
std::optional<qint64> ZovuHub::balance() const {
    const auto& home = controller_->home();
    return home ? home->earnedBalance : std::nullopt;
}

std::optional<qint64> ZovuHub::allowance() const {
    const auto& home = controller_->home();
    return home ? home->allowanceBalance : std::nullopt;
}

std::optional<QString> ZovuHub::razur() const {
    const auto& home = controller_->home();
    std::optional<qint64> units = args_.razurBalanceUnits;
    // A home backed by the rewards account replaces the amount passed in, even when its own amount
    // is missing. With 500 units in the arguments and no amount in such a home the result is none,
    // not 500.
    if (home && home->progress.source == QStringLiteral("rewards_account"))
        units = home->progress.balanceRazurUnits;
    if (!units)
        return std::nullopt;
    return arcade::DodarAderur::formatUnits(*units);
}

QList<ZovuMission> ZovuHub::reviews() const {
    const auto& home = controller_->home();
    return home ? home->pendingReviews : QList<ZovuMission>{};
}

QList<ZovuRedemption> ZovuHub::pendingRewards() const {
    const auto& home = controller_->home();
    return home ? zovuPendingRedemptions(*home) : QList<ZovuRedemption>{};
}

QString ZovuHub::centreName() const {
    // The provider's display name comes first, then the centre's own name if it is not empty, then
    // a general phrase.
    if (args_.centreWorld) {
        if (args_.centreWorld->provider)
            return args_.centreWorld->provider->displayName();
        if (!args_.centreWorld->name.isEmpty())
            return args_.centreWorld->name;
    }
    return QStringLiteral("Your centre");
}

bool ZovuHub::learningFromCentre() const {
    // The flag in the arguments describes the player the hub was opened with. After a parent
    // switches to another child the answer comes from that child's source kind, and a child
    // missing from the list counts as not from a centre.
    if (!args_.kidMode && controller_->playerId() != args_.playerId) {
        for (const FamilyPlayer& p : controller_->players())
            if (p.playerId == controller_->playerId())
                return p.sourceKind == u"student";
        return false;
    }
    return args_.learningFromCentre;
}

QString ZovuHub::learningTitle() const {
    return learningFromCentre() ? centreName() : QStringLiteral("Tessaly learning");
}

// True while the session is locked, a command is under way or one still waits for confirmation.
// The header then draws child orbs that do not react, and rebuild() disables new missions and
// refreshing.
bool ZovuHub::commandsBlocked() const {
    return controller_->locked() || controller_->sending() || controller_->pendingCommand();
}

// Created on the first call and then reused. It is a child of the hub and works through the
// controller's repository, so the destructor disposes it before the controller.
LearningAssignmentController* ZovuHub::assignments() {
    if (!assignments_) {
        LearningAssignmentController::Options o;
        o.client = controller_->repository();
        o.path = QStringLiteral("/learning/assignments-v1");
        o.scope = assignmentScope_;
        o.preferences = assignmentPreferences_;
        assignments_ = new LearningAssignmentController(std::move(o), this);
    }
    return assignments_;
}

int ZovuHub::savedOffset(const QString& playerId, const QString& tab) const {
    return offsets_.value(playerId + u':' + tab, 0);
}

// ---- the listeners -------------------------------------------------------------------------

void ZovuHub::resetPlayerState() {
    // Clears what belongs to the previous child, so that neither a waiting settlement nor an
    // outcome panel appears under the next one. The answered, filtered, scrolled and celebrated
    // request ids stay, as they name requests and not children.
    launching_ = false;
    settlementDue_ = false;
    settlementTimer_->stop();
    outcomeMission_.reset();
    // The saved attempts read for the new player name the learner to watch again.
    watchedArcadeId_.reset();
    verifiedRequestId_.reset();
}

void ZovuHub::closeDialog() {
    // Finishing without an answer ends the wait in confirmTask(), which sends its command for an
    // answer of 1 and for nothing else.
    if (dialog_)
        static_cast<support::ModalLayer*>(dialog_.data())->finish(std::nullopt);
    dialog_ = nullptr;
}

void ZovuHub::closeSheet() {
    if (sheet_)
        sheet_->close(true);
    sheet_ = nullptr;
}

// Reacts to every change of the controller. The order matters: a lost session or removed player
// first closes the dialog, then player state is reset, then an acknowledged command may move the
// filter or the outcome, and only then is the page drawn, once, from the settled fields.
// Settlement and the initial action follow the drawing.
void ZovuHub::changed() {
    ZovuController& c = *controller_;
    const bool lost = c.locked() || c.removed();
    if (lost)
        closeDialog();
    if (c.playerId() != selected_ || lost) {
        const bool switched = c.playerId() != selected_;
        selected_ = c.playerId();
        if (switched || lost)
            cardGroup_->collapse();
        resetPlayerState();
        if (!c.locked() && !args_.kidMode && args_.familyId)
            ZovuFamilySelection::remember(*args_.familyId, c.playerId());
    }
    if (lost)
        closeSheet();
    const auto& command = c.acknowledgedCommand();
    const auto& answer = c.acknowledgedAnswer();
    const std::optional<QString> requestId = command ? command->requestId() : std::nullopt;
    // The signal also comes for unrelated changes while the same acknowledged command is still
    // held. Remembering its request id clears the calendar's recent data once per request.
    if (requestId && requestId != answeredRequestId_ && !c.locked() && answer) {
        answeredRequestId_ = requestId;
        SharedCalendarStore::invalidateRecent();
    }
    if (!lost && command && requestId != filteredRequestId_) {
        if (const auto filter = zovuFilterAfter(*command, answer, c.home())) {
            missionFilter_ = *filter;
            // Marked as done only when a filter was found, so a command whose outcome cannot be
            // placed yet is tried again at the next change. Once marked, later changes leave a
            // filter chosen by hand alone.
            filteredRequestId_ = requestId;
        }
    }
    const auto& pending = c.pendingCommand();
    if (!c.sending() && pending && pending->requestId() &&
        pending->requestId() != scrolledRequestId_) {
        // The page jumps to the retry notice once per waiting request, so later changes do not
        // pull a reader back up. The jump waits a turn because the notice is only drawn by the
        // rebuild further down. Dropping the pending offset keeps a restore from undoing it.
        scrolledRequestId_ = pending->requestId();
        QTimer::singleShot(0, this, [this] {
            if (!controller_->locked() && scroll_) {
                pendingOffset_.reset();
                // The retry notice at the top wins over holding a card just opened in place.
                cardGroup_->release();
                scroll_->verticalScrollBar()->setValue(0);
            }
        });
    }
    if (command && requestId != verifiedRequestId_ && !lost) {
        if (auto verified = zovuVerifiedMission(*command, answer)) {
            verifiedRequestId_ = requestId;
            // A verified mission fills an empty outcome panel or updates the one showing that same
            // mission; a panel for another mission stays.
            if (!outcomeMission_ || outcomeMission_->id == verified->id)
                outcomeMission_ = std::move(*verified);
        }
    }
    rebuild();
    // A settlement that waited for the controller to be free.
    if (settlementDue_ && !c.loading() && !c.sending() && !c.pendingCommand() && !launching_)
        scheduleSettlement();
    runInitialAction();
}

// The calendar's recent data is dropped for any learner, even while the hub is locked. Reading the
// home again is kept for the watched learner in a settled session.
void ZovuHub::progressChanged(const QString& learnerId) {
    SharedCalendarStore::invalidateRecent();
    if (controller_->locked() || !zovuSessionSettled())
        return;
    if (watchedArcadeId_ && learnerId == *watchedArcadeId_) {
        settlementDue_ = true;
        scheduleSettlement();
    }
}

// ---- settlement ----------------------------------------------------------------------------

// A round of the watched learner may have confirmed a mission: the hub reads the home again
// shortly after, once for however many progress reports came in meanwhile.
void ZovuHub::scheduleSettlement() {
    // A running timer is not restarted, so a steady stream of reports cannot put the read off: it
    // comes one delay after the first report. Player and revision are noted with the start, and
    // settle() compares them when the timer fires.
    if (settlementTimer_->isActive() || controller_->locked())
        return;
    settlementPlayer_ = controller_->playerId();
    settlementRevision_ = SessionScopeChanges::revision();
    settlementTimer_->start();
}

bool ZovuHub::settlementPending() const {
    return settlementTimer_->isActive();
}

void ZovuHub::settle() {
    const ZovuController& c = *controller_;
    // Not now: a launch's end, or the controller's next change once it is free, picks it up.
    if (!sameIdentity(settlementPlayer_, settlementRevision_) || !settlementDue_ || launching_ ||
        c.loading() || c.sending() || c.pendingCommand())
        return;
    // Cleared before the read begins, so a report that arrives during it sets the flag again and
    // earns a read of its own.
    settlementDue_ = false;
    ui::runOn(this, settlementTask());
}

async::OwnedTask ZovuHub::settlementTask() {
    const QString player = controller_->playerId();
    const int revision = SessionScopeChanges::revision();
    auto refresh = controller_->refresh(true, true);
    co_await std::move(refresh);
    // The refresh may outlast the player or session it was started for, so the attempts are
    // reloaded only if both are unchanged.
    if (attemptsReload_ && sameIdentity(player, revision)) {
        auto reload = attemptsReload_();
        co_await std::move(reload);
    }
}

// Ends a launch on success and failure alike. Settlements that settle() put off because of
// launching_ are scheduled again from here.
void ZovuHub::finishLaunch() {
    launching_ = false;
    rebuild();
    if (settlementDue_ && !controller_->locked())
        scheduleSettlement();
}

void ZovuHub::runInitialAction() {
    // The opening action runs at most once for each hub, on the first change that finds the player
    // present and the session unlocked.
    if (!(args_.startMission || args_.initialAction || args_.missionGame) || actionOpened_)
        return;
    if (controller_->locked() || controller_->removed())
        return;
    // Set before the timer, so changes arriving in the meantime do not queue the action twice. If
    // the player or session differs when the timer fires, the action is dropped for good.
    actionOpened_ = true;
    const QString player = controller_->playerId();
    const int revision = SessionScopeChanges::revision();
    QTimer::singleShot(0, this, [this, player, revision] {
        if (!sameIdentity(player, revision))
            return;
        // Messages and progress come before a mission. A game from the arguments then picks the
        // suggested activity, and a plain start opens the mission editor without one.
        if (args_.initialAction == QStringLiteral("messages")) {
            zovuMessages(*this);
        } else if (args_.initialAction == QStringLiteral("progress")) {
            zovuProgressDetail(*this);
        } else if (args_.missionGame) {
            createMission(zovuSuggestedGame(*args_.missionGame));
        } else {
            createMission();
        }
    });
}

// The test used after waiting: the same player is still selected and present, the controller is
// alive and unlocked, and the session is settled at the same revision. A result that fails it
// belongs to an earlier state and is dropped.
bool ZovuHub::sameIdentity(const QString& playerId, int revision) const {
    const ZovuController& c = *controller_;
    return !c.locked() && !c.removed() && !c.disposed() && c.playerId() == playerId &&
           SessionScopeChanges::revision() == revision && zovuSessionSettled();
}

// ---- the frame -----------------------------------------------------------------------------

void ZovuHub::buildFrame() {
    // The page's offset is kept for its player and tab across a new frame.
    rememberOffset();
    // An empty key has two effects in the next fillPage(): rememberOffset() does not overwrite the
    // stored offset with the 0 of the new scroll area, and the kept cards are forgotten, as they
    // belong to the shell about to be deleted.
    shownKey_.clear();
    if (shell_) {
        layout()->removeWidget(shell_);
        shell_->hide();
        shell_->deleteLater();
        shell_ = nullptr;
    }
    const ZovuController& c = *controller_;
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("zovu-hub-scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral(
        "QScrollArea#zovu-hub-scroll, QWidget#qt_scrollarea_viewport, "
        "QWidget#zovu-hub-body { background: transparent; border: none; } "
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; } "
        "QScrollBar::handle:vertical { background: rgba(245, 246, 255, 0.28); border-radius: 3px; "
        "min-height: 40px; } "
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; } "
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    scroll_->viewport()->setAutoFillBackground(false);
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("zovu-hub-body"));
    list_ = new QVBoxLayout(body_);
    list_->setContentsMargins(20, 16, 20, 32);
    list_->setSpacing(12);
    scroll_->setWidget(body_);
    // Right after a page is filled the range is often too short for the stored offset. With 900 to
    // restore, a maximum of 400 is passed over and a later one of 1200 applies it. The offset is
    // cleared before the bar moves, so it is applied once.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (pendingOffset_ && max >= *pendingOffset_) {
            const int offset = *pendingOffset_;
            pendingOffset_.reset();
            scroll_->verticalScrollBar()->setValue(offset);
        }
    });
    // A scroll towards the last card made, or a page that grew short of the view, makes more.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ZovuHub::queueNearView);
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ZovuHub::queueNearView);

    // This container lives as long as the frame; rebuild() swaps its contents.
    header_ = new QWidget;
    header_->setObjectName(QStringLiteral("zovu-hub-header"));
    new QVBoxLayout(header_);
    header_->layout()->setContentsMargins(20, 4, 20, 4);

    ZovuShellOptions shell;
    shell.title = tr(zovuHubTitle(args_.kidMode, args_.focused, tab_));
    shell.childMode = args_.kidMode;
    shell.showBack = !args_.kidMode;
    shell.actions = buildActions();
    shell.header = header_;
    // A locked hub gets no navigation, and neither does a parent's focused one. A child gets two,
    // the bottom bar here and the rail for wide windows below.
    if (!c.locked() && !(args_.focused && !args_.kidMode))
        shell.bottomNavigation = args_.kidMode ? buildKidNavigation(false) : buildParentBar();
    if (args_.kidMode && !c.locked())
        shell.desktopRail = buildKidNavigation(true);
    shell.body = scroll_;
    shell.maxContentWidth = 980;
    shell_ = new ZovuShell(std::move(shell), this);
    shell_->setObjectName(QStringLiteral("zovu-hub-shell"));
    layout()->addWidget(shell_);
    // Actions and navigation are chosen by the lock state, so rebuild() compares against this
    // value and builds a new frame when the lock changes.
    builtLocked_ = c.locked();
}

// rebuild() finds these buttons by object name to enable, disable or hide them. A renamed button
// would go on working but keep its first state.
std::vector<QWidget*> ZovuHub::buildActions() {
    std::vector<QWidget*> actions;
    const ZovuController& c = *controller_;
    if (!args_.kidMode && !args_.focused && !c.locked()) {
        auto* add = zovuHubAction(QStringLiteral("zovu-new-mission"), QStringLiteral("choice"),
                                  tr(QStringLiteral("New mission")));
        connect(add, &QToolButton::clicked, this, [this] { createMission(); });
        actions.push_back(add);
    }
    if (args_.kidMode && !c.locked()) {
        auto* home = zovuHubAction(QStringLiteral("zovu-my-space"), QStringLiteral("outing"),
                                   tr(QStringLiteral("My space")));
        connect(home, &QToolButton::clicked, this, [this] { go(zovu_tab::kHome); });
        actions.push_back(home);
    }
    if (args_.onSignOut) {
        auto* help = zovuHubAction(QStringLiteral("zovu-device-help"), QStringLiteral("choice"),
                                   tr(QStringLiteral("Device help")));
        auto* menu = new QMenu(help);
        QAction* out = menu->addAction(tr(QStringLiteral("Sign out of this device")));
        out->setData(QStringLiteral("logout"));
        connect(out, &QAction::triggered, this, [this] {
            if (args_.onSignOut)
                args_.onSignOut();
        });
        help->setMenu(menu);
        // Opens the menu on a plain click; the default mode would need the button to be held down.
        help->setPopupMode(QToolButton::InstantPopup);
        actions.push_back(help);
    }
    auto* refresh = zovuHubAction(QStringLiteral("zovu-refresh"), QStringLiteral("calendar"),
                                  tr(QStringLiteral("Refresh")));
    connect(refresh, &QToolButton::clicked, this, [this] { refreshView(); });
    actions.push_back(refresh);
    return actions;
}

QWidget* ZovuHub::buildParentBar() {
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("zovu-parent-bar"));
    bar->setStyleSheet(QStringLiteral(
        "QFrame#zovu-parent-bar { background: #20283D; border-radius: 28px; "
        "border: 1px solid rgba(182, 160, 255, 0.18); } "
        "QToolButton { background: transparent; border: none; font-size: 10px; "
        "font-weight: 800; color: #BCC6D9; } "
        "QToolButton:checked#zovu-nav-Missions, QToolButton:checked#zovu-nav-Rewards "
        "{ color: #B6A0FF; } "
        "QToolButton:checked#zovu-nav-Home, QToolButton:checked#zovu-nav-More { color: #F5F6FF; "
        "}"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    // The untranslated name forms the object name, which the style sheet above and rebuild() both
    // look for, while the label shows the translated one.
    for (const QString& name : zovuHubParentTabs()) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QStringLiteral("zovu-nav-") + name);
        b->setText(tr(name));
        const bool selected = tab_ == name;
        b->setIcon(zovuHubTabIcon(name, selected));
        b->setIconSize(QSize(23, 23));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setCheckable(true);
        b->setChecked(selected);
        b->setMinimumSize(48, 52);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        b->setAccessibleName(tr(name));
        connect(b, &QToolButton::clicked, this, [this, name] { go(name); });
        row->addWidget(b, 1);
    }
    return bar;
}

// The rail lists home as its first entry; the bottom bar leaves it out, as the "My space" action
// leads there. Schedule pushes the calendar screen instead of switching tabs, and play opens the
// arcade when a callback for it was given, or else its own tab.
QWidget* ZovuHub::buildKidNavigation(bool rail) {
    std::vector<FamilyNavItem> items;
    const QColor ink = QColor::fromRgba(zovu::kText);
    if (rail)
        items.push_back({zovu_tab::kHome, familyGlyphIcon(QStringLiteral("outing"), ink)});
    items.push_back({zovu_tab::kPlay, familyGlyphIcon(QStringLiteral("gaming"), ink)});
    items.push_back({zovu_tab::kDo, familyGlyphIcon(QStringLiteral("star"), ink)});
    items.push_back({zovu_tab::kSchedule, familyGlyphIcon(QStringLiteral("calendar"), ink)});
    items.push_back({zovu_tab::kRewards, familyGlyphIcon(QStringLiteral("surprise"), ink)});
    auto* nav = new FamilyNavigation(tab_, std::move(items), [this](const QString& id) {
        if (id == zovu_tab::kSchedule)
            openCalendar();
        else if (id == zovu_tab::kPlay && args_.onOpenArcade)
            openLearning();
        else
            go(id);
    });
    nav->setObjectName(rail ? QStringLiteral("zovu-kid-rail") : QStringLiteral("zovu-kid-nav"));
    return nav;
}

// Gives one of three headers. With a parent-mode callback and no visible shared-phone scope it is
// that button alone; locked or in kid mode it is empty; for a parent it is the row of children, if
// there are several, above the line naming the child being managed.
QWidget* ZovuHub::buildHeader() {
    const ZovuController& c = *controller_;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (args_.onParentMode && !SharedPhoneReturnScope::visibleOf(this)) {
        auto* parentMode = new QPushButton(
            familyGlyphIcon(QStringLiteral("choice"), QColor::fromRgba(zovu::kText)),
            tr(QStringLiteral("Parent Mode")));
        parentMode->setObjectName(QStringLiteral("zovu-parent-mode"));
        parentMode->setMinimumHeight(48);
        connect(parentMode, &QPushButton::clicked, this, [this] {
            if (args_.onParentMode)
                args_.onParentMode();
        });
        column->addWidget(parentMode, 0, Qt::AlignRight);
        return box;
    }
    if (c.locked() || args_.kidMode)
        return box;
    const QList<FamilyPlayer>& players = c.players();
    if (players.size() > 1) {
        auto* strip = new QScrollArea;
        strip->setObjectName(QStringLiteral("family-child-orbs"));
        strip->setFrameShape(QFrame::NoFrame);
        strip->setWidgetResizable(true);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setStyleSheet(QStringLiteral("background: transparent;"));
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(16);
        const bool blocked = commandsBlocked();
        QFont nameFont = bits::familyFont(11);
        for (const FamilyPlayer& p : players) {
            const bool selected = p.playerId == c.playerId();
            auto* entry = new QWidget(row);
            entry->setFixedWidth(80);
            auto* entryColumn = new QVBoxLayout(entry);
            entryColumn->setContentsMargins(0, 0, 0, 0);
            entryColumn->setSpacing(4);
            ZovuOrbOptions orb;
            orb.size = 58;
            orb.label = QStringLiteral("Switch to ") + p.displayName;
            orb.accent = QColor::fromRgba(selected ? zovu::kLavender : zovu::kSky);
            orb.selected = selected;
            if (learners_)
                orb.picture = new FamilyPlayerAvatar(*learners_, p, 50);
            else
                orb.icon = familyGlyphIcon(QStringLiteral("star"), Qt::white);
            // Without a tap handler the orb cannot switch children, so the selection stays put
            // while a command is under way or unconfirmed.
            if (!blocked)
                orb.onTap = [this, p] { selectPlayer(p); };
            auto* o = new ZovuOrb(std::move(orb), entry);
            o->setObjectName(QStringLiteral("child-orb-") + p.playerId);
            entryColumn->addWidget(o, 0, Qt::AlignHCenter);
            auto* name = zovuHubLabel(p.displayName, selected ? zovu::kLime : zovu::kMuted, 11,
                                      selected ? QFont::Bold : QFont::Normal, entry);
            name->setAlignment(Qt::AlignHCenter);
            // Leaves room for two lines of the name; a longer one is cut and does not make the
            // strip taller.
            name->setMaximumHeight(QFontMetrics(nameFont).lineSpacing() * 2 + 2);
            entryColumn->addWidget(name);
            rowLayout->addWidget(entry);
        }
        rowLayout->addStretch(1);
        strip->setWidget(row);
        // Room for the orb plus about three lines of text, growing with the font: a font height of
        // 14 gives 44 + 64 = 108 pixels.
        strip->setFixedHeight(int(3.2 * QFontMetrics(nameFont).height()) + 64);
        column->addWidget(strip);
    }
    auto* managing = new QWidget;
    managing->setObjectName(QStringLiteral("zovu-managing"));
    auto* line = new QHBoxLayout(managing);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* dot = new QFrame(managing);
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background: #D4F787; border-radius: 4px;"));
    line->addWidget(dot, 0, Qt::AlignVCenter);
    // One line cut with an ellipsis: a long name never widens the header.
    auto* who = new ui::TextLabel(
        copy().format(QStringLiteral("Managing {name}"), {{QStringLiteral("name"), childName()}}),
        1, managing);
    who->setTextFormat(Qt::PlainText);
    who->setFont(bits::familyFont(13, QFont::Bold));
    who->setInk(QColor::fromRgba(zovu::kText));
    who->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    who->setObjectName(QStringLiteral("zovu-managing-name"));
    line->addWidget(who, 1);
    QString status;
    QRgb statusInk = zovu::kMuted;
    // Sending outranks refreshing. A home that is present but not confirmed also counts as
    // refreshing, even when no load is running.
    if (c.sending()) {
        status = QStringLiteral("Confirming…");
        statusInk = zovu::kLavender;
    } else if (c.loading() || (c.home() && !c.confirmed())) {
        status = QStringLiteral("Refreshing");
    }
    if (!status.isEmpty()) {
        auto* word = zovuHubLabel(status, statusInk, 12, QFont::Normal, managing);
        word->setObjectName(QStringLiteral("zovu-managing-status"));
        line->addWidget(word);
    }
    column->addWidget(managing);
    return box;
}

// Brings the frame up to date and fills the page again. The shell, its buttons and the navigation
// are kept and adjusted, while the header's contents are made anew. The building_ flag turns away
// calls that arrive during the work, since a second pass inside the first would change the column
// while it is being fitted.
void ZovuHub::rebuild() {
    if (!shell_ || building_)
        return;
    building_ = true;
    const ZovuController& c = *controller_;
    if (builtLocked_ != c.locked())
        buildFrame();
    shell_->setTitle(tr(zovuHubTitle(args_.kidMode, args_.focused, tab_)));
    const bool blocked = commandsBlocked();
    if (auto* add = shell_->findChild<QToolButton*>(QStringLiteral("zovu-new-mission")))
        add->setEnabled(!blocked);
    if (auto* home = shell_->findChild<QToolButton*>(QStringLiteral("zovu-my-space")))
        home->setVisible(tab_ != zovu_tab::kHome);
    if (auto* refresh = shell_->findChild<QToolButton*>(QStringLiteral("zovu-refresh")))
        refresh->setEnabled(!c.loading() && !blocked);
    for (const QString& name : zovuHubParentTabs())
        if (auto* b = shell_->findChild<QToolButton*>(QStringLiteral("zovu-nav-") + name)) {
            const bool selected = tab_ == name;
            b->setChecked(selected);
            b->setIcon(zovuHubTabIcon(name, selected));
        }
    for (auto* nav : shell_->findChildren<FamilyNavigation*>())
        nav->setSelectedId(tab_);
    zovuHubClear(header_->layout());
    header_->layout()->addWidget(buildHeader());
    fillPage();
    building_ = false;
    // Sent after building_ is cleared, so a listener may itself ask for another rebuild.
    Q_EMIT rebuilt();
}

void ZovuHub::rememberOffset() {
    if (shownKey_.isEmpty() || !scroll_)
        return;
    // An offset still waiting to be restored is the true position, not what the bar shows. With
    // 900 pending and the bar held at 400 by a short range, 900 is stored.
    offsets_.insert(shownKey_, pendingOffset_.value_or(scroll_->verticalScrollBar()->value()));
    pendingOffset_.reset();
}

void ZovuHub::restoreOffset() {
    // The range follows the new items once they are shown and laid out.
    const int offset = offsets_.value(shownKey_, 0);
    // Stays pending even when the bar can already reach it, because the present range may still be
    // that of the earlier items. The next range change that is large enough then applies it again.
    // An offset of 0 fits any range and needs no waiting.
    pendingOffset_ = offset;
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (offset == 0 || bar->maximum() >= offset)
        bar->setValue(offset);
    if (offset == 0)
        pendingOffset_.reset();
}

// Stores the old page's offset, asks for the new widgets, and then changes the column step by step
// until it matches them. Widgets that reuse() hands back are already in the column and stay there,
// so a small change does not lay out the whole list again.
void ZovuHub::fillPage() {
    rememberOffset();
    // Kept cards serve one child and one tab. With the entries gone reuse() makes new widgets, and
    // the loop below removes the old ones from the column.
    if (shownKey_ != controller_->playerId() + u':' + tab_)
        kept_.clear();
    shownKey_ = controller_->playerId() + u':' + tab_;
    scroll_->setProperty("listId", QString(QStringLiteral("family-scroll-") +
                                           controller_->playerId() + u'-' + tab_));
    keptNow_.clear();
    windowPartial_ = false;
    // reuse() consults and fills the card store only during this call.
    filling_ = true;
    const std::vector<QWidget*> items = statusBlocks();
    filling_ = false;
    const QSet<QWidget*> shown(items.cbegin(), items.cend());
    // Held while the page changes: each widget shown into a live column would lay it out, and
    // everything above it, again. What stays keeps its place and what the column measured of
    // it; a card that changed takes the place of the one it replaces.
    list_->setEnabled(false);
    // Runs backwards so that taking an item out does not shift the positions still to be visited.
    // The stretch at the end has no widget and is passed over.
    for (int j = list_->count() - 1; j >= 0; --j) {
        QWidget* w = list_->itemAt(j)->widget();
        if (!w || shown.contains(w))
            continue;
        delete list_->takeAt(j);
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
    // Drops cards that were not asked for this time, and entries whose widget no longer exists, so
    // no later fill can hand them out.
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (!keptNow_.contains(it.key()) || !it->widget)
            it = kept_.erase(it);
        else
            ++it;
    }
    // After step i the first i + 1 places match the wanted items. With A, B, C in the column and
    // A, C, B wanted, step 1 finds C at 2 and moves it to 1; B is then at 2 already. The stretch
    // is pushed back and remains last.
    for (int i = 0; i < int(items.size()); ++i) {
        QWidget* w = items[size_t(i)];
        if (QLayoutItem* at = list_->itemAt(i); at && at->widget() == w)
            continue;
        if (const int j = list_->indexOf(w); j >= 0)
            delete list_->takeAt(j);
        list_->insertWidget(i, w);
    }
    // The counts are equal just once, before the column has its stretch; from then on it holds one
    // item more than the list.
    if (list_->count() == int(items.size()))
        list_->addStretch(1);
    // Shown now, so the list's size holds them before the scroll range is read.
    for (QWidget* w : items)
        if (w->isHidden())
            w->show();
    // Changes made while the layout was disabled have not been laid out, so it is invalidated
    // after being enabled and before the offset is restored.
    list_->setEnabled(true);
    list_->invalidate();
    body_->updateGeometry();
    restoreOffset();
    queueNearView();
}

// Tells a page how many of its cards to build now. A list of 30 starts with 12 and grows by the
// batch in fillNearView() to 20, 28 and then 30. Another child, tab or filter starts again at 12.
// The partial flag is joined over all calls of one fill, so one shortened list is enough to keep
// more coming.
int ZovuHub::cardsToMake(int count) {
    // About two screens of cards to begin with; more come a batch a turn.
    constexpr int kFirstCards = 12;
    const QString key = shownKey_ + u':' + missionFilter_;
    if (key != windowKey_) {
        windowKey_ = key;
        cardWindow_ = kFirstCards;
    }
    const int made = std::min(count, cardWindow_);
    windowPartial_ = windowPartial_ || made < count;
    return made;
}

// Returns the missions of the current filter as pointers into the copies held in listed_, and
// works them out again only when the filter or the home's lists have changed. The pointers hold
// until a later call replaces those copies.
const QList<const ZovuMission*>& ZovuHub::listedMissions() {
    const std::optional<ZovuHome>& home = controller_->home();
    Listed& l = listed_;
    if (!home) {
        l = Listed{};
        return l.shown;
    }
    const auto same = [](const QList<ZovuMission>& held, const QList<ZovuMission>& now) {
        // Qt lists share their data until one is changed. The held copy keeps its block alive, so
        // an equal address and size mean the same untouched list, and no mission has to be
        // compared.
        return held.constData() == now.constData() && held.size() == now.size();
    };
    if (l.read && l.filter == missionFilter_ && same(l.missions, home->missions.items) &&
        same(l.reviews, home->pendingReviews))
        return l.shown;
    // These copies own the data that shown points into; without them a new home would leave the
    // pointers dangling.
    l.missions = home->missions.items;
    l.reviews = home->pendingReviews;
    l.filter = missionFilter_;
    l.read = true;
    l.shown.clear();
    // As zovuListedMissions lists them: the missions, then the reviews not among them.
    const ZovuMissionGroup group = zovuFilterGroup(missionFilter_);
    QSet<QString> seen;
    seen.reserve(l.missions.size() + l.reviews.size());
    for (const QList<ZovuMission>* list : {&std::as_const(l.missions), &std::as_const(l.reviews)})
        for (const ZovuMission& m : *list) {
            QString key = m.key();
            if (seen.contains(key))
                continue;
            // The key is noted before the group is tested, so the first mission with a key
            // decides. If the mission list has it in another group, a review with the same key is
            // not listed either.
            seen.insert(std::move(key));
            if (ZovuMissionPresentation(m).group() == group)
                l.shown.append(&m);
        }
    return l.shown;
}

void ZovuHub::queueNearView() {
    // Scrolling and layout send many signals in a row; the flag folds them into one check on the
    // next turn, and a page with all its cards made needs none.
    if (!windowPartial_ || nearViewQueued_)
        return;
    nearViewQueued_ = true;
    QTimer::singleShot(0, this, [this] { fillNearView(); });
}

void ZovuHub::fillNearView() {
    nearViewQueued_ = false;
    if (!windowPartial_ || !scroll_ || building_)
        return;
    constexpr int kCardBatch = 8;
    const QScrollBar* bar = scroll_->verticalScrollBar();
    const int view = std::max(200, scroll_->viewport()->height());
    // Aims for cards down to two views below the top of the visible part. With a view of 600 and
    // the bar at 300 that is 1500, so a body of 1400 gets another batch. A pending offset counts
    // as the position, so the page grows until a restore can reach it.
    const int wanted = std::max(bar->value(), pendingOffset_.value_or(0)) + 2 * view;
    // The page is laid out by now; a hidden page makes no more than it has.
    if (!body_->isVisible() || body_->height() > wanted)
        return;
    // The rebuild ends in queueNearView(), so batches follow one another until the page is tall
    // enough or complete.
    cardWindow_ += kCardBatch;
    rebuild();
}

// Hands back the widget kept under the key if its signature is unchanged, and otherwise makes and
// keeps a new one. The widget is returned as it is, so the signature must cover everything it
// shows; a value left out of it would stay stale on the page. Outside a page fill the widget is
// made fresh and not kept.
QWidget* ZovuHub::reuse(const QString& key, const QString& signature,
                        const std::function<QWidget*()>& make) {
    if (!filling_)
        return make();
    keptNow_.insert(key);
    auto it = kept_.find(key);
    if (it != kept_.end() && it->widget && it->signature == signature)
        return it->widget;
    QWidget* w = make();
    kept_.insert(key, Kept{signature, w});
    return w;
}

// Lists the whole column from top to bottom: celebration, error, waiting request, saved progress
// or outcome, notice, the page's own items and a retry button. A locked session shows its notice
// and nothing else, so no child's data stays on the page.
std::vector<QWidget*> ZovuHub::statusBlocks() {
    const ZovuController& c = *controller_;
    std::vector<QWidget*> out;
    if (c.locked()) {
        auto* empty = new ZovuEmpty(QStringLiteral("Your session changed"),
                                    QStringLiteral("Open Family again after signing in."),
                                    familyGlyphIcon(QStringLiteral("star"), Qt::white));
        empty->setObjectName(QStringLiteral("zovu-session-changed"));
        out.push_back(empty);
        return out;
    }
    const auto& command = c.acknowledgedCommand();
    const auto& answer = c.acknowledgedAnswer();
    if (command && answer) {
        const std::optional<QString> requestId = command->requestId();
        const std::optional<int> stars = zovuAwardToCelebrate(*command, *answer);
        // The celebration returns with each rebuild until its callback records the request id.
        // That callback comes from the widget itself, so the rebuild that removes it waits for the
        // next turn.
        if (stars && requestId != celebratedRequestId_) {
            auto* party = new FamilyStarCelebration(*stars, [this, requestId] {
                celebratedRequestId_ = requestId;
                QTimer::singleShot(0, this, [this] { rebuild(); });
            });
            party->setObjectName(QStringLiteral("zovu-celebration"));
            out.push_back(party);
        }
    }
    if (c.error() && showFeedback()) {
        const bool allowance = c.errorCode() == QStringLiteral("ZOVU_ALLOWANCE_INSUFFICIENT");
        auto* error = new ZovuEmpty(
            allowance ? QStringLiteral("Zovu bonus waiting")
                      : QStringLiteral("Couldn’t confirm yet"),
            *c.error(),
            familyGlyphIcon(allowance ? QStringLiteral("star") : QStringLiteral("outing"),
                            Qt::white));
        error->setObjectName(QStringLiteral("zovu-error"));
        out.push_back(error);
    }
    if (c.pendingCommand() && !c.sending()) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(
            zovuHubLabel(QStringLiteral("Waiting for confirmation"), zovu::kText, 15, QFont::Bold));
        column->addWidget(zovuHubLabel(
            QStringLiteral("We haven’t confirmed this request. Retry safely when connected."),
            zovu::kMuted, 13));
        auto* retry = new QPushButton(QStringLiteral("Retry confirmation"));
        retry->setObjectName(QStringLiteral("zovu-retry-pending"));
        retry->setFlat(true);
        retry->setMinimumHeight(48);
        // An installed retry handler takes over completely. Without one the waiting command is
        // sent again; sendTask() takes it by value, so it does not depend on what the controller
        // does with its pending one.
        connect(retry, &QPushButton::clicked, this, [this] {
            if (retryPending_) {
                retryPending_();
                return;
            }
            if (const auto& p = controller_->pendingCommand())
                ui::runOn(this, sendTask(*p));
        });
        column->addWidget(retry, 0, Qt::AlignLeft);
        auto* panel = new ZovuPanel(content, QColor::fromRgba(zovu::kPeach));
        panel->setObjectName(QStringLiteral("zovu-pending"));
        out.push_back(panel);
    }
    if (args_.kidMode && !outcomeMission_ && savedProgressPanel_)
        if (QWidget* saved = savedProgressPanel_(*this))
            out.push_back(saved);
    if (outcomeMission_ && outcomePanel_)
        if (QWidget* panel = outcomePanel_(*this))
            out.push_back(panel);
    if (c.notice() && showFeedback()) {
        auto* notice = zovuHubLabel(*c.notice(), zovu::kLime, 12);
        notice->setObjectName(QStringLiteral("zovu-notice"));
        notice->setAccessibleName(*c.notice());
        out.push_back(notice);
        // The notice is text the user did not ask for, so assistive technology is told about it
        // directly.
        QAccessibleEvent event(notice, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    for (QWidget* w : pageItems())
        out.push_back(w);
    // Left out while a command waits for confirmation, as the panel further up already offers a
    // retry of that.
    if (c.error() && !c.pendingCommand() && showFeedback()) {
        auto* again = new QPushButton(QStringLiteral("Try again"));
        again->setObjectName(QStringLiteral("zovu-try-again"));
        again->setFlat(true);
        again->setMinimumHeight(48);
        again->setEnabled(!c.loading() && !c.sending());
        connect(again, &QPushButton::clicked, this,
                [this] { ui::runOn(this, refreshTask(false, true)); });
        out.push_back(again);
    }
    return out;
}

std::vector<QWidget*> ZovuHub::pageItems() {
    // A tab without an entry falls back to the home page, and with no usable page at all the
    // column holds just the status blocks.
    auto it = pages_.find(tab_);
    if (it == pages_.end())
        it = pages_.find(zovu_tab::kHome);
    if (it == pages_.end() || !it->second)
        return {};
    return it->second->items(*this);
}

// ---- operations ----------------------------------------------------------------------------

void ZovuHub::go(const QString& tab) {
    if (tab == tab_)
        return;
    // Collapsed before the tab changes. The offset of the page being left is stored later by
    // fillPage(), which still holds the old key at that point.
    cardGroup_->collapse();
    tab_ = tab;
    rebuild();
}

// The refresh button forces the read in kid mode; a parent's refresh leaves that choice to the
// controller. Both ask for verification.
void ZovuHub::refreshView() {
    ui::runOn(this, refreshTask(args_.kidMode, true));
}

async::OwnedTask ZovuHub::refreshTask(bool force, bool verify) {
    auto run = controller_->refresh(force, verify);
    co_await std::move(run);
}

void ZovuHub::detail(const QString& title, ZovuSheetContent content) {
    ui::runOn(this, detailTask(title, std::move(content)));
}

// Keeps a detail sheet in step with the controller while it is open. The content is a builder, not
// a set of widgets, so it can be called again at every change to show current data. Once the
// player or session differs, the sheet stays open but asks for Family to be reopened.
async::OwnedTask ZovuHub::detailTask(QString title, ZovuSheetContent content) {
    closeSheet();
    const QString player = controller_->playerId();
    const int revision = SessionScopeChanges::revision();
    auto* sheet = new ZovuHubSheet(this, title, QStringLiteral("For ") + childName());
    sheet->setObjectName(QStringLiteral("zovu-detail-sheet"));
    QPointer<ZovuHubSheet> guard(sheet);
    const auto fill = [this, guard, player, revision, title, content] {
        if (!guard)
            return;
        const ZovuController& c = *controller_;
        const bool same = !c.locked() && c.playerId() == player;
        guard->setTitle(same ? title : QStringLiteral("Session changed"));
        guard->setSubtitle(same ? std::optional<QString>(QStringLiteral("For ") + childName())
                                : std::nullopt);
        if (same && SessionScopeChanges::revision() == revision && content) {
            guard->setContent(content());
        } else {
            guard->setContent({new ZovuEmpty(QStringLiteral("Reopen Family"),
                                             QStringLiteral("Your session or child selection "
                                                            "changed."),
                                             familyGlyphIcon(QStringLiteral("star"), Qt::white))});
        }
    };
    fill();
    // The sheet is the connection's context, so updates stop when it is deleted.
    connect(controller_.get(), &ZovuController::changed, sheet, fill);
    sheet_ = sheet;
    sheet->open();
    auto closed = support::ModalLayer::wait(sheet->state());
    co_await std::move(closed);
    // Another detail may have closed this sheet and put its own in sheet_ while this task waited;
    // that one must not be cleared.
    if (sheet_ == guard)
        sheet_ = nullptr;
}

void ZovuHub::confirm(ZovuCommand command, const QString& title, const QString& message) {
    ui::runOn(this, confirmTask(std::move(command), title, message));
}

// Shares busy_ with moreTask(), so one confirmation or page load runs at a time. The command is
// sent only after a plain yes.
async::OwnedTask ZovuHub::confirmTask(ZovuCommand command, QString title, QString message) {
    if (!controller_->canAct() || busy_)
        co_return;
    busy_ = true;
    const QString player = controller_->playerId();
    const int revision = SessionScopeChanges::revision();
    auto* dialog = new ZovuConfirmDialog(this, title, message);
    dialog_ = dialog;
    dialog->open();
    auto answered = support::ModalLayer::wait(dialog->state());
    const std::optional<int> answer = co_await std::move(answered);
    dialog_ = nullptr;
    busy_ = false;
    // A dismissal is an empty answer, which also differs from 1. The identity check stops a
    // command confirmed for one child from going out after the selection or session changed.
    if (answer != 1 || !sameIdentity(player, revision))
        co_return;
    auto sent = controller_->send(std::move(command));
    co_await std::move(sent);
}

void ZovuHub::send(ZovuCommand command) {
    ui::runOn(this, sendTask(std::move(command)));
}

async::OwnedTask ZovuHub::sendTask(ZovuCommand command) {
    // Read before sending, so the controller is told whether this is a repeat of a request that
    // still waits for confirmation.
    const bool retry = controller_->pendingCommand().has_value();
    auto sent = controller_->send(std::move(command), false, retry);
    co_await std::move(sent);
}

void ZovuHub::editPicture(const QString& targetId, bool mission) {
    ui::runOn(this, editPictureTask(targetId, mission));
}

async::OwnedTask ZovuHub::editPictureTask(QString targetId, bool mission) {
    const auto& home = controller_->home();
    // Needs a parent, a controller that can act and a home that offers pictures. The reference to
    // home is used only before the first wait, as a refresh may replace it.
    if (args_.kidMode || !controller_->canAct() || !home || !home->capabilities.visuals)
        co_return;
    const QString player = controller_->playerId();
    const int revision = SessionScopeChanges::revision();
    auto chosen = chooseFamilyPicture(this, mission, QString());
    const std::optional<FamilyVisual> visual = co_await std::move(chosen);
    // The picker can stay open for long, so both the identity and the right to act are tested
    // again before the update is sent.
    if (!visual || !sameIdentity(player, revision) || !controller_->canAct())
        co_return;
    auto sent = controller_->send(
        ZovuCommand::visualUpdate(mission ? QStringLiteral("mission") : QStringLiteral("reward"),
                                  targetId, visual->visualId));
    co_await std::move(sent);
}

// Scrolls to the top on the next turn, when a rebuild started now is done. The pending offset and
// the hold on an opened card are both dropped first, since either could move the page away again.
// A tab change in between cancels it.
void ZovuHub::revealMissionStatus() {
    const QString player = controller_->playerId();
    const int revision = SessionScopeChanges::revision();
    const QString tab = tab_;
    QTimer::singleShot(0, this, [this, player, revision, tab] {
        if (sameIdentity(player, revision) && tab_ == tab && scroll_) {
            pendingOffset_.reset();
            cardGroup_->release();
            scroll_->verticalScrollBar()->setValue(0);
        }
    });
}

void ZovuHub::more(ZovuSectionKind section) {
    ui::runOn(this, moreTask(section));
}

async::OwnedTask ZovuHub::moreTask(ZovuSectionKind section) {
    if (!controller_->canAct() || busy_)
        co_return;
    busy_ = true;
    const int revision = SessionScopeChanges::revision();
    auto load = controller_->loadMore(section);
    const ZovuController::PageLoad result = co_await std::move(load);
    busy_ = false;
    // A failure is reported only within the same session revision; an older one would put its
    // message on a page it does not belong to.
    if (result == ZovuController::PageLoad::failed && SessionScopeChanges::revision() == revision) {
        controller_->setError(QStringLiteral("Couldn’t load more yet. Try again."));
        rebuild();
    }
}

void ZovuHub::selectPlayer(const FamilyPlayer& player) {
    ui::runOn(this, selectTask(player));
}

// Only the controller is told. Its changed signal then makes changed() notice the new player,
// reset the child's state and draw the page.
async::OwnedTask ZovuHub::selectTask(FamilyPlayer player) {
    auto selected = controller_->select(std::move(player));
    co_await std::move(selected);
}

// Opens the practice workspace in mission mode on tab 1. The checks for a parent, an unlocked
// session and a family are made in practiceWorkspace().
void ZovuHub::createMission(std::optional<QString> game) {
    practiceWorkspace(std::move(game), true, 1);
}

void ZovuHub::createReward() {
    if (args_.kidMode)
        return;
    teamShop(std::nullopt, true);
}

// ---- outward screens -----------------------------------------------------------------------

void ZovuHub::openCalendar(std::optional<QDate> initialDay, std::optional<QString> initialItemId) {
    ui::runOn(this, calendarTask(initialDay, std::move(initialItemId)));
}

// The family calendar, for a child too: its "My Schedule" lists the parent's missions beside the
// centre lessons, and a mission is opened from there.
async::OwnedTask ZovuHub::calendarTask(std::optional<QDate> day, std::optional<QString> itemId) {
    // Does nothing without a navigator or in a locked session. After the calendar closes, the home
    // is read again if the calendar reported a change or the controller asks for it, so a mere
    // look costs no extra read.
    auto* nav = app::Navigator::of(this);
    if (controller_->locked() || !nav)
        co_return;
    QVariantMap o;
    if (day)
        o.insert(QStringLiteral("initialDay"), day->toString(QStringLiteral("yyyy-MM-dd")));
    // Shared because the callback handed to the screen may outlive this coroutine; a captured
    // local would then be gone.
    auto changedMark = std::make_shared<bool>(false);
    if (itemId)
        o.insert(QStringLiteral("initialItemId"), *itemId);
    ui::putScreenArgument(o, kCalendarOnChanged,
                          CalendarChanged([changedMark] { *changedMark = true; }));
    QPointer<ZovuHub> self(this);
    ui::putScreenArgument(o, kCalendarOnOpen, CalendarOpenActivity([self](CalendarEntry item) {
                              return zovuHubOpenCalendarItem(self, std::move(item));
                          }));
    const app::RouteHandle route = nav->pushScreen(QStringLiteral("SharedCalendarScreen"), o);
    auto closed = route.result();
    co_await std::move(closed);
    if (controller_->locked())
        co_return;
    if (*changedMark || controller_->needsReturnRefresh()) {
        auto run = controller_->refresh(false, true);
        co_await std::move(run);
    }
}

void ZovuHub::teamShop(std::optional<ZovuRewardCopy> copy, bool create) {
    ui::runOn(this, teamShopTask(std::move(copy), create));
}

// Opens the family's shop for a parent, with the editor showing when a reward is to be created or
// copied. Without a family id there is no path to the shop, so nothing opens.
async::OwnedTask ZovuHub::teamShopTask(std::optional<ZovuRewardCopy> copy, bool create) {
    auto* nav = app::Navigator::of(this);
    if (controller_->locked() || !nav || !args_.familyId)
        co_return;
    auto changedMark = std::make_shared<bool>(false);
    TeamShopScreenArguments shop;
    shop.repository = controller_->repository();
    shop.path = TeamShopController::parentPath(*args_.familyId);
    shop.parent = true;
    // The controller goes on using this repository after the shop has closed, so the shop must not
    // treat it as its own.
    shop.ownsRepository = false;
    shop.openEditor = create || copy.has_value();
    shop.onRazurStore = args_.onOpenStore;
    // A copied reward travels as a template. A missing price becomes null and not 0, and the stock
    // is left null whatever the source was.
    if (copy) {
        Json reward = Json::object();
        reward["title"] = json::str(copy->title);
        reward["description"] = json::str(copy->description);
        reward["price"] = copy->price ? Json(*copy->price) : Json();
        reward["visualId"] = json::str(copy->visualId);
        reward["stock"] = Json();
        shop.templateReward = std::move(reward);
    }
    shop.onChanged = [changedMark] { *changedMark = true; };
    shop.wallet = args_.dodarAderur;
    shop.xp = args_.xp;
    shop.arcadeId = args_.arcadeId;
    // The loader gets its own copy of the learner id, so it does not reach back into the hub when
    // the shop calls it.
    if (args_.arcadeId)
        shop.loadStore = [learner = *args_.arcadeId] {
            return arcade::ArcadeCloudService::instance().storeCatalogue(learner);
        };
    QVariantMap o;
    ui::putScreenArgument(o, kTeamShopArguments, std::move(shop));
    const app::RouteHandle route = nav->pushScreen(QStringLiteral("TeamShopScreen"), o);
    auto closed = route.result();
    co_await std::move(closed);
    if (controller_->locked())
        co_return;
    if (*changedMark || controller_->needsReturnRefresh()) {
        auto run = controller_->refresh(false, false);
        co_await std::move(run);
    }
}

void ZovuHub::openLearning() {
    if (!args_.onOpenArcade || controller_->locked() || launching_)
        return;
    ui::runOn(this, learningTask());
}

async::OwnedTask ZovuHub::learningTask() {
    const QString player = controller_->playerId();
    const int revision = SessionScopeChanges::revision();
    // Holds off settlements and further launches until finishLaunch().
    launching_ = true;
    std::exception_ptr failure;
    try {
        auto open = args_.onOpenArcade();
        co_await std::move(open);
    } catch (...) {
        failure = std::current_exception();
    }
    // The round just played may have changed the home, so it is read by force, also after a
    // failure. A different child or session skips that, and the launch ends either way.
    if (!controller_->locked() && controller_->playerId() == player &&
        SessionScopeChanges::revision() == revision)
        ui::runOn(this, refreshTask(true, true));
    finishLaunch();
    if (failure)
        std::rethrow_exception(failure);
}

void ZovuHub::openCurrentLesson() {
    if (controller_->locked() || launching_ || !args_.onOpenHomeLesson)
        return;
    ui::runOn(this, currentLessonTask());
}

// Follows the same pattern as learningTask(), but waits for the refresh inside the launch, so
// launching_ stays set until the home is read and an error of that read is passed on as well.
async::OwnedTask ZovuHub::currentLessonTask() {
    launching_ = true;
    std::exception_ptr failure;
    try {
        auto open = args_.onOpenHomeLesson();
        co_await std::move(open);
        if (!controller_->locked() && zovuSessionSettled()) {
            auto run = controller_->refresh(false, false);
            co_await std::move(run);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    finishLaunch();
    if (failure)
        std::rethrow_exception(failure);
}

void ZovuHub::learningAdult(const QString& section) {
    if (args_.kidMode || controller_->locked() || !args_.familyId)
        return;
    // Insights are a tab of the practice workspace, not of the learning screen pushed below.
    if (section == QStringLiteral("insights")) {
        practiceWorkspace(std::nullopt, false, 2);
        return;
    }
    auto* nav = app::Navigator::of(this);
    if (!nav)
        return;
    QVariantMap o;
    // For family f1 and player p1 the path is "/f1/players/p1/learning".
    o.insert(QStringLiteral("path"),
             QString(QStringLiteral("/") + *args_.familyId + QStringLiteral("/players/") +
                     controller_->playerId() + QStringLiteral("/learning")));
    o.insert(QStringLiteral("section"), section);
    o.insert(QStringLiteral("parentView"), true);
    o.insert(QStringLiteral("sharedGuidance"), false);
    // The repository passed below belongs to the controller, so the screen must leave it open.
    o.insert(QStringLiteral("closeRepository"), false);
    o.insert(QStringLiteral("refreshResults"), false);
    o.insert(QStringLiteral("childGalaxy"), false);
    o.insert(QStringLiteral("playerId"), controller_->playerId());
    o.insert(QStringLiteral("childName"), childName());
    ui::putScreenArgument(o, kZovuFamilyRepository, controller_->repository());
    QPointer<ZovuHub> self(this);
    ui::putScreenArgument(o, kZovuCreateMission, std::function<void(QString)>([self](QString game) {
                              if (!self)
                                  return;
                              // The learning screen is popped first, so the workspace opens over
                              // the hub. The guarded pointer covers a hub that went away while the
                              // screen was open.
                              if (auto* n = app::Navigator::of(self))
                                  n->pop();
                              self->createMission(zovuSuggestedGame(game));
                          }));
    nav->pushScreen(QStringLiteral("LearningHubScreen"), o);
}

// The one gate to the workspace. workspaceTask() reads the family id without testing it and relies
// on this check.
void ZovuHub::practiceWorkspace(std::optional<QString> game, bool missionMode, int tab) {
    if (args_.kidMode || controller_->locked() || !args_.familyId)
        return;
    ui::runOn(this, workspaceTask(std::move(game), missionMode, tab));
}

// Unlike the calendar and the shop, the workspace reports no changes here, so the home is read
// again after each return unless the session is locked.
async::OwnedTask ZovuHub::workspaceTask(std::optional<QString> game, bool missionMode, int tab) {
    auto* nav = app::Navigator::of(this);
    if (!nav)
        co_return;
    PracticeWorkspaceInputs in;
    in.repository = controller_->repository();
    in.familyId = *args_.familyId;
    in.playerId = controller_->playerId();
    in.playerName = childName();
    in.missionMode = missionMode;
    in.initialTab = tab;
    in.initialGame = std::move(game);
    QVariantMap o;
    ui::putScreenArgument(o, kPracticeWorkspaceInputs, std::move(in));
    const app::RouteHandle route = nav->pushScreen(QStringLiteral("PlayerPracticeWorkspace"), o);
    auto closed = route.result();
    co_await std::move(closed);
    if (controller_->locked())
        co_return;
    auto run = controller_->refresh(false, false);
    co_await std::move(run);
}

void ZovuHub::verifyOutcome(const ZovuMission& mission) {
    ui::runOn(this, verifyTask(mission));
}

async::OwnedTask ZovuHub::verifyTask(ZovuMission mission) {
    auto check = controller_->verifyMission(std::move(mission));
    co_await std::move(check);
}

// Does nothing until a start handler is installed through setMissionStart().
void ZovuHub::startMission(const ZovuMission& mission) {
    if (controller_->locked())
        return;
    if (missionStart_)
        missionStart_(mission);
}

// Opens what a calendar entry stands for. A home lesson goes to the callback if there is one, or
// else is started from here and shown on its own screen; other kinds are looked up as missions,
// and an entry with no match opens nothing.
async::OwnedTask ZovuHub::calendarOpenItem(CalendarEntry item) {
    if (item.kind == QLatin1String("home_lesson")) {
        const QString assignment = item.assignmentId;
        if (args_.onOpenAssignedLesson) {
            auto open = args_.onOpenAssignedLesson(assignment);
            co_await std::move(open);
            co_return;
        }
        const int revision = SessionScopeChanges::revision();
        std::shared_ptr<KidMissionLaunch> overlay =
            KidMissionLaunch::show(this, QStringLiteral("your Vadevera Varuv mission"));
        Json answer;
        // The overlay is closed on both paths, so a failed request does not leave it covering the
        // hub. The error itself goes on to the caller.
        try {
            Json body = Json::object();
            body["assignmentId"] = json::str(assignment);
            auto start = controller_->repository()->request(QStringLiteral("/lesson/start"),
                                                            std::nullopt, std::move(body));
            answer = co_await std::move(start);
        } catch (...) {
            overlay->close();
            throw;
        }
        overlay->close();
        // The answer belongs to the session that asked for it. If the session was locked or its
        // revision changed during the request, the lesson is not opened.
        if (controller_->locked() || SessionScopeChanges::revision() != revision)
            co_return;
        const QString slug = item.studentSlug;
        QVariantMap o;
        ui::putScreenArgument(o, kChildLessonLaunchArgument,
                              ChildLessonLaunch(revision, slug, answer));
        if (auto* nav = app::Navigator::of(this))
            nav->pushScreen(QStringLiteral("ChildLessonLaunch"), o);
        co_return;
    }
    // A calendar entry names its mission by "missionId", else by its own "id".
    const QString id = item.missionId.value_or(item.id);
    if (const auto mission = findMission(id, item.occurrence.value_or(0)))
        startMission(*mission);
}

std::optional<ZovuMission> ZovuHub::findMission(const QString& id, qint64 occurrence) const {
    return zovuListedMission(controller_->home(), id, occurrence);
}

void ZovuHub::openCalendarItem(CalendarEntry item) {
    ui::runOn(this, calendarOpenItem(std::move(item)));
}

// Gives the calendar a callback that tolerates a hub already gone. It completes once the opening
// has been started and does not wait for the lesson or mission, so the errors of that task do not
// pass through here.
QCoro::Task<void> zovuHubOpenCalendarItem(QPointer<ZovuHub> hub, CalendarEntry item) {
    if (hub)
        hub->openCalendarItem(std::move(item));
    co_return;
}

} // namespace tessaly::family

/*
 * Runs the child's home: a controller loads the home and signals changes, and the screen answers
 * by building one of three faces, the missions hub, the simple home or the empty page. Changes are
 * gathered into one queued rebuild, which also brings the look and the learning sync in line with
 * the loaded player. Actions on the faces lead to pushed pages, lessons or the arcade; arcade
 * launches share one busy flag and a gate that opens when the arcade is over. Callbacks given to
 * other pages hold the screen weakly, since they can outlast it.
 */
#include "app/screens/family_player_home/player_mode_screen.h"

#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/features/family_core/family_records.h"
#include "app/features/family_core/player_client.h"
#include "app/features/family_learning/learning_assignment_controller.h"
#include "app/features/family_learning/player_learning_sync.h"
#include "app/features/family_missions/zovu_hub_model.h"
#include "app/features/family_player_home/player_home_copy.h"
#include "app/features/family_presentation/learning_provider.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/gamification/reward_account_snapshot.h"
#include "app/screens/family_devices/devices_glyphs.h"
#include "app/screens/family_kid_mode/child_arcade_page.h"
#include "app/screens/family_kid_mode/child_lesson_open.h"
#include "app/screens/family_kid_mode/shared_phone_actions.h"
#include "app/screens/family_kid_mode/shared_phone_boundary.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/family_look.h"
#include "app/screens/family_kit/family_picture.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_learning/learning_assignments_panel.h"
#include "app/screens/family_learning/learning_hub_screen.h"
#include "app/screens/family_missions/zovu_hub.h"
#include "app/screens/family_player_home/player_home_glyphs.h"
#include "app/screens/family_player_home/player_kid_page.h"
#include "app/screens/family_presentation/home_lesson_card.h"
#include "app/screens/family_presentation/learning_worlds.h"
#include "app/services/scope_changes.h"
#include "app/session/local_session_cleanup.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace tessaly::family {

namespace {

// Accepts both event types a key arrives as: Qt first offers it as a ShortcutOverride and then
// sends the KeyPress. Both are QKeyEvents, so the cast below is valid only after this type test.
bool isBackKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Back || key->key() == Qt::Key_Escape ||
           key->matches(QKeySequence::Back);
}

// The arcade's learning check through the home's client; false once the home lost its scope.
QCoro::Task<bool> playerHomeLearningCheck(QPointer<PlayerHomeController> home, QString gameId) {
    // The home is looked at only before the wait. The check gets its repository here, so nothing
    // afterwards touches a home that may have gone.
    if (!home || home->disconnected())
        co_return false;
    auto check = childLearningActivated(home->repository(), std::move(gameId));
    const bool activated = co_await std::move(check);
    co_return activated;
}

// True when the widget is the navigator's current page or sits inside it. A missing navigator or
// no current page gives false.
bool onTopOf(app::Navigator* nav, const QWidget* widget) {
    QWidget* page = nav ? nav->currentPage() : nullptr;
    return page && (page == widget || page->isAncestorOf(widget));
}

// The key becomes the card's object name. Cards made without a parent are handed to a page, whose
// layout adopts them.
FamilyActionCard* playerHomeCard(const char* key, const QString& title, const QString& subtitle,
                                 QIcon icon, QColor accent, std::function<void()> onTap,
                                 QWidget* parent = nullptr) {
    auto* card = new FamilyActionCard(title, subtitle, std::move(icon), std::move(onTap), accent,
                                      nullptr, parent, FamilyCardTexts::painted);
    card->setObjectName(QString::fromLatin1(key));
    return card;
}

} // namespace

// The signals are connected before start(), because a cached home can arrive during it. Such a
// change only queues a rebuild; the direct rebuild() at the end builds the first face and clears
// the pending flag, so the queued call then finds nothing to do.
PlayerModeScreen::PlayerModeScreen(PlayerModeScreenOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    setObjectName(kPlayerModeScreen);
    ui::opensInLanguage(this, options_.languageCode);
    // Painted, not styled: a style sheet here would repolish every face widget each time the
    // screen moves to another parent (the navigator's stack).
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    holder_ = new QVBoxLayout(this);
    holder_->setContentsMargins(0, 0, 0, 0);
    home_ = new PlayerHomeController(options_.home, this);
    connect(home_, &PlayerHomeController::changed, this, &PlayerModeScreen::scheduleRebuild);
    connect(home_, &PlayerHomeController::intentDue, this, &PlayerModeScreen::openIntent);
    connect(home_, &PlayerHomeController::noticeRequested, this, &PlayerModeScreen::showNotice);
    // The learning sync binds once a home names its arcade player.
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) {
        // Until the first face exists there is no text to renew, and the constructor builds that
        // face anyway.
        if (faceWidget_)
            scheduleRebuild();
    });
    // A cached home is usually there by the end of start: the first face is built once, for it.
    home_->start();
    rebuild();
}

// The way for signals to ask for a new face: it returns at once, and calls made before the event
// loop turns share one build. A direct rebuild() in between clears the flag, so the queued call
// does nothing.
void PlayerModeScreen::scheduleRebuild() {
    // A load changes several things in a row; the face is built once for all of them.
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (rebuildPending_)
                rebuild();
        },
        Qt::QueuedConnection);
}

PlayerModeScreen::~PlayerModeScreen() {
    // Disposed explicitly, as in prepareLook(), before the object tree deletes the controller.
    if (look_)
        look_->dispose();
}

// Callers pass the English line. The language is read at each call and the result is fixed into
// the widgets, which is why a language change has to rebuild the face.
QString PlayerModeScreen::text(const QString& english) const {
    return playerHomeText(english, ui::TessalyCopy::of(this).isAfrikaans());
}

// Avoids two ways back on one page: when the shared-phone boundary already shows its return, the
// home offers none. Outside a locked Kid Mode there is nothing to return from. The option, when
// set, replaces the boundary's own answer.
bool PlayerModeScreen::offersParentReturn() const {
    if (!home_->kidModeLocked())
        return false;
    const bool boundaryShows = options_.boundaryShowsReturn
                                   ? options_.boundaryShowsReturn(this)
                                   : SharedPhoneReturnScope::visibleOf(this);
    return !boundaryShows;
}

// The notice is translated here, so callers hand over the English line. Without a snack bar host
// for this screen it is dropped.
void PlayerModeScreen::showNotice(const QString& notice, int ms) {
    if (auto* host = ui::SnackBarHost::of(this))
        host->showNotice(text(notice), ms);
}

// ---- back key, top page ----

void PlayerModeScreen::keyPressEvent(QKeyEvent* event) {
    if (isBackKey(event)) {
        event->accept(); // the bottom of the child's navigation
        return;
    }
    QWidget::keyPressEvent(event);
}

// Installed on the face and its children by rebuildFace(), since a focused control would see the
// key before this screen does. The KeyPress is swallowed by returning true; the ShortcutOverride
// is only accepted, which claims the key from shortcuts so that it comes on as a KeyPress.
bool PlayerModeScreen::eventFilter(QObject* watched, QEvent* event) {
    // An open menu still closes with its own key.
    if (isBackKey(event) && !qobject_cast<QMenu*>(watched)) {
        event->accept();
        return event->type() == QEvent::KeyPress;
    }
    return QWidget::eventFilter(watched, event);
}

void PlayerModeScreen::paintEvent(QPaintEvent* event) {
    // The opaque-paint attribute set in the constructor promises Qt that each exposed pixel is
    // painted here; without this fill old contents could stay visible.
    QPainter(this).fillRect(event->rect(), QColor::fromRgb(zovu::kDeep));
}

void PlayerModeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The navigator is looked for at show time, when the screen has its place, and again at later
    // shows if none was found. The flag prevents a second connection, which would run
    // followStack() twice for one change.
    if (!followingStack_) {
        if (app::Navigator* nav = app::Navigator::of(this)) {
            followingStack_ = true;
            connect(nav, &app::Navigator::stackChanged, this, &PlayerModeScreen::followStack);
        }
    }
    followStack();
}

void PlayerModeScreen::followStack() {
    app::Navigator* nav = app::Navigator::of(this);
    // Tells the controller whether the home is the page on top. Outside a navigator, plain
    // visibility stands in for that.
    home_->setOnTop(nav ? onTopOf(nav, this) : isVisible());
}

// ---- faces ----

void PlayerModeScreen::rebuild() {
    // Cleared first, so a change signalled while the face is being built queues a fresh build
    // instead of being lost.
    rebuildPending_ = false;
    // Runs inside the home's change signal: a face that cannot be drawn must not fail the load.
    try {
        rebuildFace();
    } catch (...) {
        debugLog(QStringLiteral("[player_home] the face could not be drawn: ") +
                 logErrorText(std::current_exception()));
    }
}

void PlayerModeScreen::rebuildFace() {
    // The order matters: the faces read look_ for the wallet, so it has to belong to the current
    // player before a face is made.
    prepareLook();
    bindLearningSync();
    const std::optional<PlayerHome>& home = home_->home();
    // A disconnected home counts as empty even when its data is still held, so the face shows
    // nothing from a lost scope.
    Face face = Face::empty;
    if (home && !home_->disconnected())
        face = home->capabilities.zovu ? Face::missions : Face::simple;
    // The hub keeps its own state and refreshes itself: a new home of the same child keeps it.
    const QString player = home ? home->playerId : QString();
    // faceWidget_ is part of the test because a build that threw leaves face_ set with no widget;
    // the next pass must then build again rather than keep nothing.
    if (face == Face::missions && face_ == Face::missions && faceWidget_ &&
        missionsPlayer_ == player) {
        // Its lesson, world and wallet come from this home.
        if (missionsHub_)
            missionsHub_->updateKidHome(missionsArguments());
        return;
    }
    if (faceWidget_) {
        holder_->removeWidget(faceWidget_);
        // The old face may hold the button whose click led here, as when returnToParent() rebuilds
        // at once. Deleting it on the spot would destroy the sender inside its own signal, so it
        // is hidden now and freed later by the event loop.
        faceWidget_->hide();
        faceWidget_->deleteLater();
        faceWidget_ = nullptr;
    }
    face_ = face;
    switch (face) {
    case Face::missions:
        faceWidget_ = missionsFace();
        break;
    case Face::simple:
        faceWidget_ = simpleFace(false, this);
        break;
    case Face::empty:
        faceWidget_ = emptyFace();
        break;
    }
    holder_->addWidget(faceWidget_);
    // The back key reaches the home from whichever control has the focus.
    faceWidget_->installEventFilter(this);
    // Only the children present now get the filter; a control added to the face later would not
    // pass its back key through it.
    for (QWidget* child : faceWidget_->findChildren<QWidget*>())
        child->installEventFilter(this);
    emit faceChanged();
}

// Keeps one look controller for the player shown. The same id leaves it alone, which matters
// because its changed signal leads back here through a rebuild: making a new one each time would
// start another refresh and another rebuild. A different or missing id drops the old one.
void PlayerModeScreen::prepareLook() {
    if (!options_.bindLook)
        return;
    const std::optional<PlayerHome>& home = home_->home();
    QString id;
    bool hasLook = false;
    if (home && !home_->disconnected()) {
        id = home->arcadeId.value_or(QString());
        // A look needs an arcade id and either a student source or an id that counts as a home
        // reward player; openStuff() applies the same test for its rewards id.
        hasLook = !id.isEmpty() && (home->sourceKind == QLatin1String("student") ||
                                    gamification::isHomeRewardPlayer(id));
    }
    if (hasLook && look_ && look_->playerId() == id)
        return;
    if (look_) {
        // Cut off before dispose(), so a last signal from the old controller cannot queue a
        // rebuild.
        look_->disconnect(this);
        look_->dispose();
        look_->deleteLater();
        look_ = nullptr;
    }
    if (!hasLook)
        return;
    look_ = new KidAppearanceController(id, options_.look, this);
    connect(look_, &KidAppearanceController::changed, this, [this] {
        if (!home_->disconnected())
            scheduleRebuild();
    });
    async::detach(QStringLiteral("player_home.look"), look_->refresh());
}

// One learning sync per arcade player of a loaded home: a new arcade id disposes the old sync
// and opens the new player's journal; the sync is made only if no newer load has begun.
void PlayerModeScreen::bindLearningSync() {
    const std::optional<PlayerHome>& home = home_->home();
    QString id;
    if (home && !home_->disconnected() && options_.journals)
        id = home->arcadeId.value_or(QString());
    // The id is remembered even while its sync is still opening, so a rebuild during that wait
    // does not open a second one. An empty id, from a disconnected home or missing journals, only
    // disposes the old sync.
    if (id == learningArcadeId_)
        return;
    disposeLearningSync();
    learningArcadeId_ = id;
    if (!id.isEmpty())
        ui::runOn(this, openLearningSync(id, home_->generation()));
}

async::OwnedTask PlayerModeScreen::openLearningSync(QString arcadeId, int generation) {
    auto opening = PlayerLearningSync::open(home_->repository(), arcadeId, options_.journals);
    std::unique_ptr<PlayerLearningSync> sync = co_await std::move(opening);
    // Things may have moved during the wait. A newer generation, another id or a sync already in
    // place makes this one stale, and the unique pointer frees it on return.
    if (home_->disconnected() || home_->generation() != generation ||
        learningArcadeId_ != arcadeId || learningSync_) {
        // A newer load binds again when its face is built.
        if (learningArcadeId_ == arcadeId && !learningSync_)
            learningArcadeId_.clear();
        co_return;
    }
    // Ownership passes from the unique pointer to the Qt parent; the parent is set before the
    // release, so the sync is at no moment without an owner.
    sync->setParent(this);
    learningSync_ = sync.release();
}

void PlayerModeScreen::disposeLearningSync() {
    if (!learningSync_)
        return;
    // Stopped at once through dispose() and freed later by the event loop; the pointer is cleared
    // so that other methods see no sync.
    learningSync_->dispose();
    learningSync_->deleteLater();
    learningSync_ = nullptr;
}

namespace {

// A task that is already finished, for callbacks that must return one but have nothing to wait
// for. The co_return is what makes this a coroutine.
QCoro::Task<void> playerHomeDone() {
    co_return;
}

} // namespace

// Needs a loaded home: the optional is dereferenced untested, so callers come here only on the
// missions path. Used both for the hub's first arguments and to update a hub already open, so that
// the two carry the same data and actions.
ZovuHubArguments PlayerModeScreen::missionsArguments() {
    const PlayerHome& home = *home_->home();
    const FamilyPlayer& player = home.player;
    ZovuHubArguments a;
    a.kidMode = true;
    a.playerId = home.playerId;
    a.playerName = player.displayName;
    a.schoolGrade = player.schoolGrade.value_or(0);
    // An id that is present but empty is treated as none.
    if (home.arcadeId && !home.arcadeId->isEmpty())
        a.arcadeId = home.arcadeId;
    // "xp" is the rewards account's object with its "total": read as the family player reads it.
    a.xp = player.xp();
    a.razurBalanceUnits = player.balanceUnits();
    if (look_ && look_->wallet())
        a.dodarAderur = look_->wallet();
    a.learningFromCentre = home.fromCentre();
    a.learning = home.learning;
    a.centreWorld = centreWorld();
    if (home.capabilities.homeLessons)
        a.homeLesson = home.lessonCard;
    a.homeLessonStale = home_->offline();
    a.homeLessonOpening = home_->busy();
    // The hub keeps these callbacks and may run them after the screen has gone, hence the weak
    // pointer in each. The ones that return a task are plain lambdas handing back
    // playerHomeDone(), not coroutines, so their captures need not outlive the call.
    QPointer<PlayerModeScreen> self(this);
    // The home's actions: the arcade (also its store, packs and checks), the lessons, the
    // learning pages, the family messages and the child's things.
    a.onOpenArcade = [self]() -> QCoro::Task<void> {
        if (self)
            self->openArcade();
        return playerHomeDone();
    };
    a.onOpenStore = [self] {
        if (!self)
            return;
        ChildArcadeRequest store;
        store.tab = QStringLiteral("store");
        self->openArcade(store);
    };
    a.onOpenLearningItem = [self](QString kind, QString id) {
        if (self)
            self->openArcade(arcadeRequestFromHub(kind, id));
    };
    // Play, lesson and family callbacks are set only with the matching capability; otherwise they
    // stay empty.
    if (home.capabilities.arcade) {
        // The player's id is fixed into the play callbacks, so playFromHub() can refuse a tap from
        // a hub that was built for another child.
        const QString player = a.playerId;
        const auto play = [self, player](QString label) {
            return [self, player, label](QString game, QString level, QString language) {
                if (self)
                    self->playFromHub(player, std::move(game), level, std::move(language), label);
            };
        };
        a.onPlayAtLevel = play(FamilyV3Copy::of(this).text(
            QStringLiteral("Your practice choice · play at your own pace")));
        // As written: the centre's name for its teacher is not translated.
        a.onPlayAssigned = play(QStringLiteral("Assigned by your Vadevera Varuv"));
        a.onPlaySavedPick = play(FamilyV3Copy::of(this).text(
            QStringLiteral("Your saved practice pick · choose your own pace")));
    }
    a.onOpenPacks = [self] {
        if (self)
            self->openLearningPage(QStringLiteral("packs"));
    };
    a.onOpenChecks = [self] {
        if (self)
            self->openLearningPage(QStringLiteral("checks"));
    };
    a.onOpenLeaderboard = [self] {
        if (self)
            self->openLearningPage(QStringLiteral("leaderboard"));
    };
    if (home.capabilities.homeLessons) {
        a.onOpenHomeLesson = [self]() -> QCoro::Task<void> {
            if (self)
                self->openLesson();
            return playerHomeDone();
        };
        a.onOpenAssignedLesson = [self](QString assignment) -> QCoro::Task<void> {
            if (self)
                self->openLesson(assignment);
            return playerHomeDone();
        };
    }
    if (home.capabilities.familyMessages)
        a.onOpenFamily = [self] {
            if (self)
                self->openFamily();
        };
    a.onOpenStuff = [self] {
        if (self)
            self->openStuff();
    };
    a.onSignOut = [self] {
        if (self)
            self->signOut();
    };
    a.onParentMode = [self] {
        if (self)
            self->returnToParent();
    };
    return a;
}

// The face itself is only a waiting line; the hub is pushed on a later turn. This also runs from
// the constructor, when the screen is not yet an installed page of the navigator, so a push right
// here would come too early.
QWidget* PlayerModeScreen::missionsFace() {
    ZovuHubArguments a = missionsArguments();
    missionsPlayer_ = a.playerId;
    QPointer<PlayerModeScreen> self(this);
    // The hub is the child's whole home: it covers this page, which stays underneath as the
    // bottom of the child's navigation.
    auto* page = new QLabel(text(QStringLiteral("Opening your family missions…")), this);
    page->setObjectName(QStringLiteral("player-home-missions-face"));
    page->setTextFormat(Qt::PlainText);
    page->setAlignment(Qt::AlignCenter);
    QVariantMap o;
    ui::putScreenArgument(o, kZovuHubArguments, a);
    QPointer<QWidget> face(page);
    QMetaObject::invokeMethod(
        page,
        [self, face, o] {
            // A rebuild may have replaced this face before the queued call runs; then the push is
            // dropped, or the hub would cover a face it does not belong to.
            app::Navigator* nav = self && face ? app::Navigator::of(self) : nullptr;
            if (!nav || self->faceWidget_ != face)
                return;
            nav->pushScreen(QStringLiteral("ZovuHub"), o);
            // Taken from the top of the stack right after the push. The cast gives null if that
            // page is not the hub, and rebuildFace() then has nothing to update.
            self->missionsHub_ = qobject_cast<ZovuHub*>(nav->currentPage());
        },
        Qt::QueuedConnection);
    return page;
}

QWidget* PlayerModeScreen::deviceHelpMenu(bool enabled) {
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("player-home-device-help"));
    button->setText(text(QStringLiteral("Device help")));
    button->setToolTip(button->text());
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setCursor(Qt::PointingHandCursor);
    button->setEnabled(enabled);
    // The menu belongs to the button and goes with it.
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("player-home-device-help-menu"));
    QAction* signOutAction = menu->addAction(text(QStringLiteral("Sign out of this device")));
    signOutAction->setObjectName(QStringLiteral("player-home-sign-out"));
    connect(signOutAction, &QAction::triggered, this, &PlayerModeScreen::signOut);
    button->setMenu(menu);
    return button;
}

// A width of 0 leaves the button its natural width. It is disabled while a return is running,
// which is why returnToParent() rebuilds the face.
QWidget* PlayerModeScreen::parentReturnButton(const QString& label, int width) {
    auto* button = new QPushButton(label);
    button->setObjectName(QStringLiteral("player-home-parent-return"));
    button->setIcon(playerHomeGlyph(PlayerHomeGlyph::openLock, Qt::white));
    button->setCursor(Qt::PointingHandCursor);
    button->setEnabled(!returning_);
    if (width > 0)
        button->setFixedWidth(width);
    connect(button, &QPushButton::clicked, this, &PlayerModeScreen::returnToParent);
    return button;
}

// Needs a loaded home. The play action is left off while the home loads, is busy or has lost its
// scope; the choice is made anew each time a card is built.
QWidget* PlayerModeScreen::homeLessonCard(QWidget* parent) {
    HomeLessonCardInput in = home_->home()->lessonCard;
    if (!home_->loading() && !home_->busy() && !home_->disconnected())
        in.onPlay = [self = QPointer(this)] {
            if (self)
                self->openLesson();
        };
    in.showingSaved = home_->offline();
    in.preparing = home_->busy();
    return new HomeLessonCard(std::move(in), options_.components.transport, parent);
}

// Only a child who comes from a centre has a world. The key joins tenant and centre, so without a
// provider centre c4 becomes "connected:c4", and the name falls back to a general one.
std::optional<LearningWorld> PlayerModeScreen::centreWorld() {
    const std::optional<PlayerHome>& home = home_->home();
    if (!home || !home->fromCentre())
        return std::nullopt;
    const std::optional<LearningProviderIdentity>& provider = home->provider;
    const FamilyPlayer& player = home->player;
    LearningWorld world;
    world.key = (provider ? provider->tenantId() : QStringLiteral("connected")) +
                QStringLiteral(":") + home->centreId;
    world.name = provider ? provider->displayName()
                          : FamilyV3Copy::of(this).text(QStringLiteral("Your centre"));
    world.playerName = player.displayName;
    world.provider = provider;
    world.needsAttention = false;
    world.status = ui::TessalyCopy::of(this).text(QStringLiteral("provider.connected"));
    world.colour = QColor::fromRgba(zovu::kSky);
    if (home->capabilities.homeLessons) {
        HomeLessonCardInput card = home->lessonCard;
        if (!home_->loading() && !home_->busy() && !home_->disconnected())
            card.onPlay = [self = QPointer(this)] {
                if (self)
                    self->openLesson();
            };
        card.showingSaved = home_->offline();
        card.preparing = home_->busy();
        world.lessonCard = card;
    }
    return world;
}

// Needs a loaded home, read by reference for the length of this call only; what the callbacks need
// later is reached through the weak pointer.
QWidget* PlayerModeScreen::simpleFace(bool underMissionsLine, QWidget* parent) {
    const PlayerHome& home = *home_->home();
    const FamilyPlayer& player = home.player;
    QPointer<PlayerModeScreen> self(this);
    // Turns a member function into a tap handler that does nothing once the screen has gone.
    // QPointer has no ->* operator, hence the data() call.
    auto act = [self](void (PlayerModeScreen::*action)()) {
        return [self, action] {
            if (self)
                (self.data()->*action)();
        };
    };

    // The frame is placed in the screen first and filled after: each card then takes the
    // page's style once, and the child's home lays out for this window the first time.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("player-home-simple-body"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(16);
    ZovuShellOptions o;
    o.title = text(QStringLiteral("My Tessaly"));
    o.body = playerHomeScroll(body);
    o.childMode = true;
    o.showBack = false;
    o.maxContentWidth = 980;
    if (offersParentReturn())
        o.actions.push_back(parentReturnButton(text(QStringLiteral("Parent Mode")), 0));
    o.actions.push_back(deviceHelpMenu(true));
    auto* shell = new ZovuShell(std::move(o), parent);
    shell->setObjectName(underMissionsLine ? QStringLiteral("player-home-simple-under-missions")
                                           : QStringLiteral("player-home-simple"));
    if (home.capabilities.homeLessons)
        column->addWidget(homeLessonCard(body));
    if (home_->offline()) {
        auto* notice = new ZovuEmpty(
            text(QStringLiteral("You’re offline")),
            text(QStringLiteral("Saved practice is still here. Connect to check new rewards.")),
            playerHomeGlyph(PlayerHomeGlyph::cloudOff, QColor::fromRgba(zovu::kText)), body);
        notice->setObjectName(QStringLiteral("player-home-offline"));
        column->addWidget(notice);
    }
    KidHomeInput in;
    in.name = player.displayName;
    if (!player.avatar.isEmpty())
        in.avatarId = player.avatar;
    if (look_ && look_->wallet())
        in.wallet = look_->wallet();
    in.summary = text(QStringLiteral("Find your next activity"));
    in.schoolGrade = player.schoolGrade;
    in.xp = player.xp();
    // The text is set only when a balance is known; an unknown one is left unset rather than given
    // as zero.
    if (const auto units = player.balanceUnits())
        in.razurText = arcade::DodarAderur::formatUnits(*units);
    in.stale = home_->offline();
    in.onMissions = act(&PlayerModeScreen::openMissionsPage);
    if (home.capabilities.arcade)
        in.onPlay = [self] {
            if (self)
                self->openArcade();
        };
    in.onRewards = act(&PlayerModeScreen::openRewardsPage);
    in.onHero = act(&PlayerModeScreen::openMePage);
    in.onWorlds = act(&PlayerModeScreen::openWorldsPage);
    auto* kid = new KidHome(std::move(in), options_.components, body);
    column->addWidget(kid);
    column->addWidget(playerHomeCard(
        "kid-learning-galaxy", text(QStringLiteral("My learning galaxy")),
        text(QStringLiteral("Tap a colour. Explore your games, rounds and discoveries.")),
        familyGlyphIcon(QStringLiteral("star"), Qt::white), QColor::fromRgba(zovu::kLavender),
        act(&PlayerModeScreen::openProgressPage), body));
    column->addStretch(1);

    return shell;
}

// Covers three states. Loading shows a bar and a disabled Refresh; a lost scope asks to connect
// again and offers no Refresh; otherwise the first-connection notice comes with a Refresh that can
// be pressed.
QWidget* PlayerModeScreen::emptyFace() {
    std::vector<QWidget*> body;
    if (home_->loading()) {
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("player-home-loading"));
        // A range of 0 to 0 makes Qt show a busy bar without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        body.push_back(bar);
    }
    const QColor seed = QColor::fromRgba(FamilyLook::kSeed);
    if (home_->disconnected()) {
        auto* notice =
            new FamilyEmpty(text(QStringLiteral("Let’s connect again")),
                            text(QStringLiteral("This device needs to be connected again. Ask your "
                                                "grown-up for help.")),
                            devicesGlyph(DevicesGlyph::Link, seed));
        notice->setObjectName(QStringLiteral("player-home-reconnect"));
        body.push_back(notice);
    } else if (!home_->loading()) {
        auto* notice =
            new FamilyEmpty(text(QStringLiteral("Let’s get your adventure ready")),
                            text(QStringLiteral("Connect to load your Player for the first time.")),
                            playerHomeGlyph(PlayerHomeGlyph::cloudOff, seed));
        notice->setObjectName(QStringLiteral("player-home-first-connection"));
        body.push_back(notice);
    }
    if (!home_->disconnected()) {
        auto* refresh = new QPushButton(text(QStringLiteral("Refresh")));
        refresh->setObjectName(QStringLiteral("player-home-refresh"));
        refresh->setEnabled(!home_->loading());
        refresh->setCursor(Qt::PointingHandCursor);
        connect(refresh, &QPushButton::clicked, this, [this] {
            // The click does not wait for the load; the controller's change signal brings the
            // result to the face.
            async::detach(QStringLiteral("player_home.refresh"), home_->load(true));
        });
        auto* row = new QWidget;
        auto* centred = new QHBoxLayout(row);
        centred->setContentsMargins(0, 0, 0, 0);
        centred->addStretch(1);
        centred->addWidget(refresh);
        centred->addStretch(1);
        body.push_back(row);
    }
    std::vector<QWidget*> actions;
    if (offersParentReturn()) {
        // A window 400 wide gets a button of 200, one 399 wide gets a button of 150.
        const int width = (window() ? window()->width() : this->width()) >= 400 ? 200 : 150;
        actions.push_back(parentReturnButton(text(QStringLiteral("Exit Kid Mode")), width));
    }
    actions.push_back(deviceHelpMenu(!returning_));
    auto* frame = new FamilyLiveFrame(text(QStringLiteral("My Tessaly")), body, actions);
    // The family frame stands on the light family page, not on the home's dark one.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("player-home-empty"));
    page->setAttribute(Qt::WA_StyledBackground);
    FamilyLook::applyTo(page);
    // Appended to the sheet the look has just applied, since setting this rule alone would throw
    // that sheet away.
    page->setStyleSheet(page->styleSheet() + QStringLiteral("\n#player-home-empty { background: ") +
                        FamilyLook::theme().background.name() + QStringLiteral("; }"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(frame);
    return page;
}

// ---- actions ----

void PlayerModeScreen::openIntent(const ChildLearningIntent& intent) {
    if (home_->disconnected())
        return;
    // A lesson goes first because it does not need a loaded home here; the remaining targets open
    // the arcade, which does.
    if (intent.target == ChildLearningDestination::lesson) {
        openLesson(intent.assignmentId);
        return;
    }
    if (!home_->home()) {
        showNotice(intent_text::kActivityUnavailable, PlayerHomeController::kNoticeMs);
        return;
    }
    ChildArcadeRequest request;
    request.tab = arcadeTabFor(intent.target);
    if (intent.target == ChildLearningDestination::game) {
        // The arcade validates the practice; one it cannot open is not offered at all.
        try {
            // A game needs its id, level and language together. A missing one is thrown into the
            // same catch as a launch the arcade refuses, so both end in one notice and no arcade.
            if (!intent.gameId || !intent.difficulty || !intent.language)
                throw TessalyException(intent_text::kActivityUnavailable);
            request.practice = arcade::ArcadePracticeLaunch(
                *intent.difficulty, *intent.gameId, QStringLiteral("Your game"), *intent.language);
        } catch (const TessalyException&) {
            showNotice(intent_text::kActivityUnavailable, PlayerHomeController::kNoticeMs);
            return;
        }
    }
    openArcade(request);
}

void PlayerModeScreen::openLesson(std::optional<QString> assignmentId) {
    if (home_->disconnected())
        return;
    ChildLessonHost host;
    host.page = this;
    host.home = home_;
    // The lesson runs as a detached task that can outlast this screen, so its notices go through a
    // weak pointer.
    host.notice = [self = QPointer(this)](const QString& notice, int ms) {
        if (self)
            self->showNotice(notice, ms);
    };
    async::detach(QStringLiteral("player_home.lesson"),
                  openChildLesson(std::move(host), std::move(assignmentId)));
}

namespace {

// Opens the gate once the arcade's task is over, however it ends (also when the home goes while
// the arcade is open), and on a later turn, so no waiter resumes inside the ending task.
class PlayerHomeArcadeOver {
public:
    explicit PlayerHomeArcadeOver(std::shared_ptr<async::Gate> gate) : gate_(std::move(gate)) {}
    PlayerHomeArcadeOver(const PlayerHomeArcadeOver&) = delete;
    PlayerHomeArcadeOver& operator=(const PlayerHomeArcadeOver&) = delete;
    ~PlayerHomeArcadeOver() {
        if (!gate_)
            return;
        // Read before the move below empties gate_. The gate is the timer's context and the lambda
        // holds a reference to it, so it lives until open() has run.
        async::Gate* gate = gate_.get();
        QTimer::singleShot(0, gate, [held = std::move(gate_)] { held->open(); });
    }

private:
    std::shared_ptr<async::Gate> gate_;
};

QCoro::Task<void> playerHomeArcadeGone(std::shared_ptr<async::Gate> closed) {
    auto waiting = closed->wait();
    co_await std::move(waiting);
}

// A round from the child's learning pages: once the arcade closed, what was played there goes
// up before the page reads its results again.
QCoro::Task<void> playerHomeRoundPlayed(QPointer<PlayerModeScreen> home,
                                        std::shared_ptr<async::Gate> closed) {
    auto waiting = closed->wait();
    co_await std::move(waiting);
    if (!home)
        co_return;
    // Runs whether or not a round was really played; without a learning sync the upload is
    // finished at once.
    auto uploading = home->uploadLearning();
    co_await std::move(uploading);
}

// Turns an exception into a task that fails when it is awaited, so the waiting caller meets a
// refused launch in the same way as a failure during the round. The co_return is not reached; it
// makes the function a coroutine, which stores the throw in the task.
QCoro::Task<void> playerHomeRefused(std::exception_ptr error) {
    std::rethrow_exception(error);
    co_return;
}

} // namespace

// For taps that do not wait: the returned gate is simply let go.
void PlayerModeScreen::openArcade(ChildArcadeRequest request) {
    startArcade(std::move(request));
}

QCoro::Task<void> PlayerModeScreen::arcadeClosed(ChildArcadeRequest request) {
    return playerHomeArcadeGone(startArcade(std::move(request)));
}

// The arcade launches of this screen all pass here. The returned gate opens either at once, when
// the home is loading, busy, disconnected or missing, or after arcadeTask() ends. Leaving it
// closed on a refusal would keep arcadeClosed() and the round upload waiting for ever.
std::shared_ptr<async::Gate> PlayerModeScreen::startArcade(ChildArcadeRequest request) {
    auto closed = std::make_shared<async::Gate>();
    if (home_->loading() || home_->disconnected() || home_->busy() || !home_->home()) {
        closed->open();
        return closed;
    }
    // Set before the task starts, so a second tap is refused by the test above; arcadeTask()
    // clears it again.
    home_->setBusy(true);
    ui::runOn(this, arcadeTask(*home_->home(), std::move(request), closed));
    return closed;
}

namespace {

// The arcade on one game at one level; throws the arcade's text when it cannot be practised so.
// A level beyond an int is no step of any game: 0 lets the launch refuse it.
ChildArcadeRequest playerHomePractice(qint64 level, QString gameId, QString label,
                                      QString language) {
    // Level 3 passes as 3, while 0, -2 and 3000000000 become 0. The range is tested before the
    // cast, which would otherwise turn the last one into some other number.
    const int step = level > 0 && level <= std::numeric_limits<int>::max() ? int(level) : 0;
    ChildArcadeRequest request;
    request.practice = arcade::ArcadePracticeLaunch(step, std::move(gameId), std::move(label),
                                                    std::move(language));
    return request;
}

} // namespace

// Does nothing when the home now shows another player or has lost its scope, since the page asking
// may be older than the home. Not a coroutine itself: home is read only before the return, so the
// reference need not outlive the call.
QCoro::Task<void> PlayerModeScreen::playAtLevel(const PlayerHome& home, QString gameId,
                                                qint64 level, QString language) {
    const std::optional<PlayerHome>& shown = home_->home();
    if (home_->disconnected() || !shown || shown->playerId != home.playerId ||
        !home.capabilities.arcade)
        return playerHomeDone();
    ChildArcadeRequest request;
    try {
        request = playerHomePractice(level, std::move(gameId),
                                     FamilyV3Copy::of(this).text(QStringLiteral(
                                         "Your practice choice · play at your own pace")),
                                     std::move(language));
    } catch (...) {
        return playerHomeRefused(std::current_exception());
    }
    return playerHomeRoundPlayed(QPointer<PlayerModeScreen>(this), startArcade(std::move(request)));
}

void PlayerModeScreen::playFromHub(const QString& playerId, QString gameId, const QString& level,
                                   QString language, const QString& label) {
    const std::optional<PlayerHome>& shown = home_->home();
    if (home_->disconnected() || !shown || shown->playerId != playerId ||
        !shown->capabilities.arcade)
        return;
    // A level that is not a whole number, such as "2b", leaves whole false and is passed as 0,
    // which the launch refuses; "4" is passed as 4.
    bool whole = false;
    const qlonglong asked = level.toLongLong(&whole);
    openArcade(
        playerHomePractice(whole ? asked : 0, std::move(gameId), label, std::move(language)));
}

QCoro::Task<void> PlayerModeScreen::uploadLearning() {
    // Nothing can be sent without a sync: there is no arcade id, there are no journals, or the
    // sync is still opening.
    if (!learningSync_)
        return playerHomeDone();
    return learningSync_->flush();
}

async::OwnedTask PlayerModeScreen::arcadeTask(PlayerHome home, ChildArcadeRequest request,
                                              std::shared_ptr<async::Gate> closed) {
    // Declared before the other locals, so it is destroyed after them and the gate opens only when
    // they have gone.
    const PlayerHomeArcadeOver over(std::move(closed));
    const int g = home_->generation();
    const int r = SessionScopeChanges::revision();
    const QString language = ui::TessalyCopy::of(this).code();
    const bool af = language == u"af";
    bool failed = false;
    try {
        const ChildArcadeLaunch launch = childArcadeLaunch(home, std::move(request));
        app::Navigator* nav = app::Navigator::of(this);
        if (!nav)
            throw TessalyException(arcade_text::kCouldNotOpen);
        // A home that was reloaded or lost since the task began is not opened. That is no failure,
        // so no notice is shown.
        if (!home_->disconnected() && home_->generation() == g) {
            QPointer<PlayerHomeController> weakHome(home_);
            std::function<QCoro::Task<bool>(QString)> learning = [weakHome](QString gameId) {
                return playerHomeLearningCheck(weakHome, std::move(gameId));
            };
            const ChildArcadePreparationDeps deps = options_.arcade;
            // The builder captures values and a weak home, not this screen, because it is the
            // navigator that runs it to make the page.
            app::PageBuilder page = [launch, learning, r, deps, language, af]() -> QWidget* {
                auto handOff = [launch, learning, language] {
                    return static_cast<QWidget*>(
                        new ChildArcadeHandOff(launch, learning, language));
                };
                // Without server rewards the preparation page is skipped and the arcade is handed
                // over directly.
                if (!launch.serverRewards)
                    return handOff();
                // The back action is needed to build the preparation page, yet has to know that
                // page. The shared holder breaks the circle: it is empty at first and filled once
                // the page exists. Being a weak pointer, it also covers a page already gone.
                auto holder = std::make_shared<QPointer<QWidget>>();
                auto back = [holder] {
                    app::Navigator* navigator = *holder ? app::Navigator::of(*holder) : nullptr;
                    // Pops only while the preparation page is on top; a late back must not close
                    // whatever has been opened above it.
                    if (navigator && onTopOf(navigator, *holder))
                        navigator->pop();
                };
                ChildArcadePreparationInput in;
                in.playerId = launch.arcadeId;
                in.revision = r;
                in.builder = handOff;
                in.onBack = back;
                in.language = language;
                in.preparingBuilder = [back, af] {
                    auto* panel =
                        new FamilyLoadingPanel(playerHomeText(arcade_text::kGettingReady, af));
                    panel->setObjectName(QStringLiteral("child-arcade-preparing-panel"));
                    ZovuShellOptions o;
                    o.title = playerHomeText(QStringLiteral("Play"), af);
                    o.body = panel;
                    o.childMode = true;
                    o.showBack = true;
                    auto* shell = new ZovuShell(std::move(o));
                    shell->setObjectName(QStringLiteral("child-arcade-preparing"));
                    QObject::connect(shell, &ZovuShell::backRequested, shell, back);
                    return static_cast<QWidget*>(shell);
                };
                in.deps = deps;
                auto* prep = new ChildArcadePreparation(std::move(in));
                *holder = prep;
                return prep;
            };
            const app::RouteHandle pushed = nav->push(std::move(page), kLumarokPage);
            // A refused push has no route to wait for, so it is handled as a failure.
            if (!pushed.pushed())
                throw TessalyException(arcade_text::kCouldNotOpen);
            auto closed = pushed.result();
            co_await std::move(closed);
            // Play may have changed the balance and the results, so the home is read again. The
            // load is detached, so clearing the busy flag does not wait for it.
            if (!home_->disconnected())
                async::detach(QStringLiteral("player_home.load"), home_->load(true));
        }
    } catch (...) {
        debugLog(QStringLiteral("[player_home] the arcade did not open: ") +
                 logErrorText(std::current_exception()));
        failed = true;
    }
    if (failed && !home_->disconnected())
        showNotice(arcade_text::kCouldNotOpen, PlayerHomeController::kNoticeMs);
    // Reached after success and failure alike. If it were skipped, startArcade() would refuse the
    // next launches and the lesson card would keep its play action off.
    home_->setBusy(false);
}

void PlayerModeScreen::pushKidPage(const QString& title,
                                   std::function<std::vector<QWidget*>()> cards) {
    app::Navigator* nav = app::Navigator::of(this);
    if (!nav)
        return;
    // The scope's revision and the language are fixed when the page is asked for, and the cards
    // are made only when the navigator builds it. A scope change in between is then seen by
    // PlayerKidPage, which opens on its reconnect message.
    const int revision = SessionScopeChanges::revision();
    const bool af = ui::TessalyCopy::of(this).isAfrikaans();
    const QString language = ui::TessalyCopy::of(this).code();
    nav->push(
        [title, cards, revision, af, language]() -> QWidget* {
            auto* page = new PlayerKidPage(title, cards(), revision, af);
            ui::opensInLanguage(page, language);
            return page;
        },
        title);
}

namespace {

// The centre's missions of the child, over the page's own client and controller: they go with
// the page. Playing one at its level waits for the arcade's level launch.
QWidget* centreAssignmentsPanel(const FamilyRepositoryOptions& repository, QString playerId,
                                Preferences* preferences) {
    auto client = std::make_shared<PlayerRepository>(repository);
    LearningAssignmentController::Options co;
    co.client = client;
    co.preferences = preferences;
    co.path = assignmentsChildPath();
    co.scope = repository.scope;
    // Made before the panel that needs it and given to that panel as a child afterwards, so both
    // go together.
    auto* controller = new LearningAssignmentController(std::move(co));
    LearningAssignmentsPanelOptions o;
    o.repository = client;
    o.path = assignmentsChildPath();
    o.view = AssignmentsView::child;
    o.playerId = std::move(playerId);
    o.controller = controller;
    auto* panel = new LearningAssignmentsPanel(std::move(o));
    panel->setObjectName(QStringLiteral("player-missions-assignments"));
    controller->setParent(panel);
    // The lambda's copy of the shared pointer keeps the client alive until the panel is destroyed,
    // and closes it then.
    QObject::connect(panel, &QObject::destroyed, [client] { client->close(); });
    return panel;
}

} // namespace

void PlayerModeScreen::openMissionsPage() {
    if (home_->disconnected() || !home_->home())
        return;
    const PlayerHome home = *home_->home();
    QPointer<PlayerModeScreen> self(this);
    const bool fromCentre = home.fromCentre();
    const bool lessons = home.capabilities.homeLessons;
    const bool arcade = home.capabilities.arcade;
    const FamilyV3Copy family = FamilyV3Copy::of(this);
    pushKidPage(family.text(QStringLiteral("My learning missions")), [self, fromCentre, lessons,
                                                                      arcade, family] {
        std::vector<QWidget*> cards;
        if (!self)
            return cards;
        // The home may have changed between the tap and the building of the page, so it is looked
        // at again before the card dereferences it.
        if (lessons && self->home_->home())
            cards.push_back(self->homeLessonCard(nullptr));
        if (fromCentre) {
            const std::optional<PlayerHome>& shown = self->home_->home();
            cards.push_back(centreAssignmentsPanel(self->options_.home.repository,
                                                   shown ? shown->playerId : QString(),
                                                   self->options_.home.preferences.get()));
        } else {
            auto* empty = new ZovuEmpty(
                family.text(QStringLiteral("No centre missions yet")),
                family.text(QStringLiteral("You can explore games while your "
                                           "grown-up connects a Vadevera Varuv.")),
                playerHomeGlyph(PlayerHomeGlyph::school, QColor::fromRgba(zovu::kText)));
            empty->setObjectName(QStringLiteral("player-missions-empty"));
            cards.push_back(empty);
        }
        // Left empty without the arcade, so the card stays as an idea with no action.
        std::function<void()> picked;
        if (arcade)
            picked = [self] {
                if (self)
                    self->openArcade();
            };
        cards.push_back(playerHomeCard(
            "player-missions-picked", self->text(QStringLiteral("Picked for you")),
            self->text(QStringLiteral("These are ideas to explore. You choose what to play.")),
            familyGlyphIcon(QStringLiteral("gaming"), Qt::white), QColor::fromRgba(zovu::kSky),
            picked));
        cards.push_back(playerHomeCard(
            "player-missions-galaxy", self->text(QStringLiteral("My learning galaxy")),
            self->text(QStringLiteral("See what you practised and choose your next step.")),
            familyGlyphIcon(QStringLiteral("star"), Qt::white), QColor::fromRgba(zovu::kLavender),
            [self] {
                if (self)
                    self->openProgressPage();
            }));
        return cards;
    });
}

// The child's learning pages over a client of their own on the home's service, closed with the
// page.
LearningHubArguments PlayerModeScreen::childLearningHub(const QString& section) const {
    LearningHubArguments a;
    a.repository = std::make_shared<PlayerRepository>(options_.home.repository);
    a.path = QStringLiteral("/learning");
    a.section = section;
    // Hands the closing of the new client to the hub, since this screen keeps no reference to it.
    a.ownsRepository = true;
    return a;
}

void PlayerModeScreen::openProgressPage() {
    if (home_->disconnected() || !home_->home())
        return;
    app::Navigator* nav = app::Navigator::of(this);
    if (!nav)
        return;
    const PlayerHome home = *home_->home();
    LearningHubArguments a = childLearningHub(QStringLiteral("insights"));
    a.childView = true;
    a.playerId = home.playerId;
    a.playerName = home.player.displayName;
    // A round again: its game at its level and in its language, as this home's player.
    QPointer<PlayerModeScreen> self(this);
    // The home is copied into the callback so that playAtLevel() can compare its player with the
    // one shown at the time of the tap. When a round starts, the returned task ends after the
    // arcade has closed and the learning upload is done.
    a.onPlayRound = [self, home](LearningResultRow row) -> QCoro::Task<void> {
        if (!self)
            return playerHomeDone();
        return self->playAtLevel(home, row.gameId, row.difficulty, row.language);
    };
    QVariantMap o;
    ui::putScreenArgument(o, kLearningHubArguments, std::move(a));
    nav->pushScreen(QStringLiteral("LearningHubScreen"), o);
}

void PlayerModeScreen::openLearningPage(const QString& firstTab) {
    if (home_->disconnected())
        return;
    app::Navigator* nav = app::Navigator::of(this);
    if (!nav)
        return;
    LearningHubArguments a = childLearningHub(firstTab);
    // A pack or check the grown-up turned on opens in the arcade, chosen on its own tab.
    QPointer<PlayerModeScreen> self(this);
    // The returned task ends when the arcade has closed, so the learning page can wait for it.
    // This path asks for no upload itself; reloadAfter() does that once the learning page closes.
    a.onOpenContent = [self](QString kind, QString id) -> QCoro::Task<void> {
        if (!self)
            return playerHomeDone();
        return self->arcadeClosed(arcadeRequestFromLearning(kind, id));
    };
    QVariantMap o;
    ui::putScreenArgument(o, kLearningHubArguments, std::move(a));
    const app::RouteHandle page = nav->pushScreen(QStringLiteral("LearningHubScreen"), o);
    ui::runOn(this, reloadAfter(page.result(), true));
}

async::OwnedTask PlayerModeScreen::reloadAfter(QCoro::Task<QVariant> closed, bool flushLearning) {
    co_await std::move(closed);
    // The child may have played from the learning pages: their rounds go up first.
    if (flushLearning && learningSync_)
        async::detach(QStringLiteral("player_home.learning"), learningSync_->flush());
    if (home_->disconnected())
        co_return;
    auto reload = home_->load(true);
    co_await std::move(reload);
}

void PlayerModeScreen::openWorldsPage() {
    if (!home_->home())
        return;
    const bool lessons = home_->home()->capabilities.homeLessons;
    QPointer<PlayerModeScreen> self(this);
    // Taken at the tap, so the page keeps this world until it is opened again.
    const std::optional<LearningWorld> world = centreWorld();
    const widgets::LearnerComponentServices services = options_.components;
    const FamilyV3Copy family = FamilyV3Copy::of(this);
    pushKidPage(
        family.text(QStringLiteral("Learning Worlds")), [self, world, lessons, services, family] {
            std::vector<QWidget*> cards;
            if (!self)
                return cards;
            // One of three: the centre's world, else the reading lesson where the child has that
            // capability, else a line saying that nothing is connected.
            if (world) {
                auto* bubbles = new LearningWorldBubbles({*world}, services);
                bubbles->setObjectName(QStringLiteral("player-worlds-bubbles"));
                cards.push_back(bubbles);
            } else if (lessons) {
                cards.push_back(playerHomeCard(
                    "player-worlds-lesson", family.text(QStringLiteral("Your reading lesson")),
                    self->text(QStringLiteral("Ready to open")), familyWorldGlyph(Qt::white),
                    QColor::fromRgba(zovu::kSky), [self] {
                        if (self)
                            self->openLesson();
                    }));
            } else {
                auto* empty =
                    new ZovuEmpty(family.text(QStringLiteral("No Vadevera Varuv connected")),
                                  family.text(QStringLiteral(
                                      "Your parent can connect your existing learning provider.")),
                                  familyWorldGlyph(QColor::fromRgba(zovu::kText)));
                empty->setObjectName(QStringLiteral("player-worlds-none"));
                cards.push_back(empty);
            }
            return cards;
        });
}

void PlayerModeScreen::openMePage() {
    if (!home_->home())
        return;
    const FamilyPlayer player = home_->home()->player;
    QPointer<PlayerModeScreen> self(this);
    const bool messages = home_->home()->capabilities.familyMessages;
    const widgets::LearnerComponentServices services = options_.components;
    std::optional<arcade::DodarAderur> wallet;
    // A copy is taken, so the page keeps the wallet known at the tap even if the look controller
    // is replaced.
    if (look_ && look_->wallet())
        wallet = look_->wallet();
    pushKidPage(text(QStringLiteral("Me")), [self, player, messages, services, wallet] {
        std::vector<QWidget*> cards;
        if (!self)
            return cards;
        auto* identity = new FamilyIdentity(
            services, nullptr, player.displayName,
            player.avatar.isEmpty() ? std::nullopt : std::optional<QString>(player.avatar),
            self->text(QStringLiteral("Your Lumarok")), wallet);
        identity->setObjectName(QStringLiteral("player-me-identity"));
        cards.push_back(identity);
        cards.push_back(playerHomeCard(
            "player-me-galaxy", self->text(QStringLiteral("My learning galaxy")),
            self->text(QStringLiteral("See what you practised and choose your next step.")),
            familyGlyphIcon(QStringLiteral("star"), Qt::white), QColor::fromRgba(zovu::kLavender),
            [self] {
                if (self)
                    self->openProgressPage();
            }));
        cards.push_back(playerHomeCard("player-me-stuff", self->text(QStringLiteral("My stuff")),
                                       self->text(QStringLiteral("My discoveries & achievements")),
                                       familyGlyphIcon(QStringLiteral("surprise"), Qt::white),
                                       QColor::fromRgba(zovu::kPeach), [self] {
                                           if (self)
                                               self->openStuff();
                                       }));
        if (messages)
            cards.push_back(playerHomeCard("player-me-family",
                                           self->text(QStringLiteral("From home")),
                                           self->text(QStringLiteral("A little encouragement")),
                                           familyGlyphIcon(QStringLiteral("kindness"), Qt::white),
                                           QColor::fromRgba(zovu::kMint), [self] {
                                               if (self)
                                                   self->openFamily();
                                           }));
        return cards;
    });
}

void PlayerModeScreen::openRewardsPage() {
    if (!home_->home())
        return;
    const FamilyPlayer player = home_->home()->player;
    QPointer<PlayerModeScreen> self(this);
    const bool arcade = home_->home()->capabilities.arcade;
    // An unknown balance stays a dash and reads "— Razur", not 0. Offline, the line also says that
    // the figure is the last one confirmed.
    QString balance = QStringLiteral("—");
    if (const auto units = player.balanceUnits())
        balance = arcade::DodarAderur::formatUnits(*units);
    QString line = balance + QStringLiteral(" Razur");
    if (home_->offline())
        line += text(QStringLiteral(" · last confirmed"));
    pushKidPage(text(QStringLiteral("Rewards")), [self, arcade, line] {
        std::vector<QWidget*> cards;
        if (!self)
            return cards;
        // Without the arcade the card stays, and a tap does nothing.
        cards.push_back(playerHomeCard("player-rewards-tessaly",
                                       self->text(QStringLiteral("Tessaly Rewards")), line,
                                       familyGlyphIcon(QStringLiteral("treat"), Qt::white),
                                       QColor::fromRgba(zovu::kLime), [self, arcade] {
                                           if (self && arcade) {
                                               ChildArcadeRequest store;
                                               store.tab = QStringLiteral("store");
                                               self->openArcade(store);
                                           }
                                       }));
        cards.push_back(
            playerHomeCard("player-rewards-stuff", self->text(QStringLiteral("My stuff")),
                           self->text(QStringLiteral("Your discoveries and achievements")),
                           familyGlyphIcon(QStringLiteral("surprise"), Qt::white),
                           QColor::fromRgba(zovu::kPeach), [self] {
                               if (self)
                                   self->openStuff();
                           }));
        return cards;
    });
}

void PlayerModeScreen::openFamily() {
    if (home_->disconnected())
        return;
    app::Navigator* nav = app::Navigator::of(this);
    if (!nav)
        return;
    const app::RouteHandle page = nav->pushScreen(
        QStringLiteral("FamilyEngagementScreen"),
        {{QStringLiteral("childView"), true}, {QStringLiteral("name"), QStringLiteral("Family")}});
    ui::runOn(this, reloadAfter(page.result(), false));
}

void PlayerModeScreen::openStuff() {
    if (home_->disconnected() || !home_->home())
        return;
    const PlayerHome& home = *home_->home();
    const QString arcadeId = home.arcadeId.value_or(QString());
    // The arcade id is passed even when empty, the rewards id only when the test used by
    // prepareLook() holds. An arcade id that is neither from a student nor a home reward player
    // thus opens the page with an empty rewards id.
    const bool rewards = !arcadeId.isEmpty() && (home.sourceKind == QLatin1String("student") ||
                                                 gamification::isHomeRewardPlayer(arcadeId));
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pushScreen(QStringLiteral("KidStuffScreen"),
                        {{QStringLiteral("arcadeId"), arcadeId},
                         {QStringLiteral("rewardsPlayerId"), rewards ? arcadeId : QString()}});
}

void PlayerModeScreen::returnToParent() {
    // Stops a second tap while the first return runs; a face rebuilt below draws its return button
    // disabled meanwhile.
    if (returning_)
        return;
    returning_ = true;
    rebuild();
    ui::runOn(this, returnTask());
}

async::OwnedTask PlayerModeScreen::returnTask() {
    try {
        // The option replaces the shared-phone exit when it is set. A failure is logged and then
        // ends as a success does: the flag is cleared and the face rebuilt, so the button can be
        // pressed again for another try.
        auto run = options_.returnToParent ? options_.returnToParent(this) : exitSharedPhone(this);
        co_await std::move(run);
    } catch (...) {
        debugLog(QStringLiteral("[player_home] the return to Parent Mode failed: ") +
                 logErrorText(std::current_exception()));
    }
    returning_ = false;
    rebuild();
}

void PlayerModeScreen::signOut() {
    ui::runOn(this, signOutTask());
}

async::OwnedTask PlayerModeScreen::signOutTask() {
    try {
        auto clear = options_.signOut ? options_.signOut() : LocalSessionCleanup::clear();
        co_await std::move(clear);
    } catch (...) {
        // The local clean-up has run; the login route is still the way on.
        debugLog(QStringLiteral("[player_home] sign-out: ") +
                 logErrorText(std::current_exception()));
    }
    // Runs after a failed sign-out too, and removes the earlier routes, so going back from the
    // login cannot lead to the child's pages.
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pushNamedAndRemoveAll(QStringLiteral("/apiLogin"));
}

} // namespace tessaly::family

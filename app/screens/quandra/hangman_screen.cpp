/*
 * Runs the word game's screen around one QuandraController: it picks the learner and word list
 * from the route arguments, builds the widgets, and then follows the controller's changed signal.
 * Each signal goes through rebuild, which swaps the body when the state to show differs, and then
 * reportCompletion, which hands a finished word or stage to the caller. Leaving goes through
 * requestExit and exit, which save before the route is popped. The flags exiting_ and allowClose_
 * and the session ids in reporting_ and reported_ keep these overlapping tasks from running twice.
 */
#include "app/screens/quandra/hangman_screen.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rounds/word_reward_coordinator.h"
#include "app/features/play/arcade_audio_service.h"
#include "app/features/play/game_audio_controller.h"
#include "app/features/quandra/quandra_controller.h"
#include "app/screens/quandra/quandra_widgets.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::screens {

using quandra::QuandraController;

namespace {

// Returns the first value that still has text after trimming, in the order of the keys. With slug
// "  " and student_slug " ann " the result is "ann"; a number is turned into text, and a missing
// key is passed over.
QString hangmanFirstText(const QVariantMap& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QVariant v = map.value(QString::fromLatin1(key));
        const QString text = v.canConvert<QString>() ? v.toString().trimmed() : QString();
        if (!text.isEmpty() && v.typeId() != QMetaType::QVariantMap)
            return text;
    }
    return {};
}

// Saves what the game holds and lets it go; nobody waits for it.
QCoro::Task<void> closeGame(QuandraController* game) {
    auto save = game->retrySaveNow();
    co_await std::move(save);
    // Disposed and deleted after the save has ended, since the save runs on this object. The game
    // has no parent, so this task is what frees it.
    game->dispose();
    delete game;
}

} // namespace

void registerHangmanScreens(ui::ScreenRegistry& registry) {
    registry.add(QStringLiteral("HangmanScreen"),
                 [](const ui::ScreenContext& c, const QVariantMap& o) {
                     return new HangmanScreen(c.service(kHangmanServices), o);
                 });
}

// Finds the key under which progress and rewards are kept. A studentSlug at the top level wins,
// then the learner's own slug fields, then the id: an id of 7 with no slug gives
// "arcade_player:7". The prefix keeps an id apart from a slug with the same text, and with neither
// the key is "arcade_guest".
QString HangmanScreen::slugOf(const QVariantMap& arguments) {
    const QVariant student = arguments.value(QStringLiteral("student"));
    // Without a nested student map, the arguments themselves are read as the learner.
    const QVariantMap learner =
        student.typeId() == QMetaType::QVariantMap ? student.toMap() : arguments;
    QString slug = hangmanFirstText(arguments, {"studentSlug"});
    if (slug.isEmpty())
        slug = hangmanFirstText(learner, {"slug", "student_slug", "studentSlug", "studentNumber"});
    if (!slug.isEmpty())
        return slug;
    const QString id = hangmanFirstText(learner, {"id"});
    return id.isEmpty() ? QStringLiteral("arcade_guest") : QStringLiteral("arcade_player:") + id;
}

QString HangmanScreen::listOf(const QVariantMap& arguments) {
    const QString path = hangmanFirstText(arguments, {"hangmanPath"});
    return path.isEmpty() ? kDefaultList : path;
}

HangmanScreen::HangmanScreen(std::shared_ptr<const HangmanServices> services, QVariantMap arguments,
                             Inputs inputs, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), arguments_(std::move(arguments)),
      inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("hangmanScreen"));
    setFocusPolicy(Qt::StrongFocus);
    play::ArcadeAudioService* sound = &services_->audio();
    // Shared so that the game's cue callback can hold a weak reference to it. It must exist before
    // startAudio and initialise, which both use it.
    audio_ = std::make_shared<play::GameAudioController>(
        [sound](QString cue) { return sound->playQuandraCue(std::move(cue)); },
        [sound] { return sound->playQuandraWordsMusic(); }, QStringLiteral("quandra.audio"),
        [sound] { return sound->stopMusic(); }, services_->preferences());
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { onApplicationState(state); });
    ui::runOn(this, startAudio());
    initialise();
}

// The game outlives the screen until its last save is done. Signals are cut first so that a change
// during that save cannot reach a screen being destroyed, then the detached task takes over the
// pointer and game_ is left null.
HangmanScreen::~HangmanScreen() {
    if (game_) {
        game_->disconnect(this);
        QuandraController* game = std::exchange(game_, nullptr);
        async::detach(QStringLiteral("quandra.close"), closeGame(game));
    }
    audio_->dispose();
}

// Waits for music that is already playing to stop before this screen's audio is loaded, so the two
// do not overlap.
async::OwnedTask HangmanScreen::startAudio() {
    auto stop = services_->audio().stopMusic();
    co_await std::move(stop);
    auto load = audio_->load();
    co_await std::move(load);
}

void HangmanScreen::initialise() {
    if (initialised_)
        return;
    initialised_ = true;
    slug_ = slugOf(arguments_);
    const QString list = listOf(arguments_);
    std::shared_ptr<quandra::QuandraStore> store = inputs_.store;
    if (!store)
        store = services_->progress(slug_);
    std::shared_ptr<gamification::WordRewardCoordinator> rewards;
    // A caller that supplies its own content gets no reward coordinator unless it also asks for
    // rewards; without supplied content one is made in every case.
    if (!inputs_.contentSelection || inputs_.rewards) {
        arcade::ArcadeCloudService& cloud = services_->cloud();
        gamification::RewardAccountStore* accounts = &cloud.accounts();
        rewards = std::make_shared<gamification::WordRewardCoordinator>(
            slug_,
            gamification::WordRewardCoordinator::Links{
                &cloud, accounts, &cloud.wordJournal(),
                [accounts] { return accounts->currentScopeKey(); }},
            inputs_.arcadeStage, inputs_.nativeContent, inputs_.onRewardSessionIssued);
    }
    hasRewards_ = rewards != nullptr;
    QuandraController::Options options;
    options.contentSelection = inputs_.contentSelection;
    options.wordList = inputs_.wordList;
    // The game can still be saving after the screen and its audio are gone. A weak reference lets
    // a late cue do nothing instead of keeping the audio alive.
    const std::weak_ptr<play::GameAudioController> audio = audio_;
    options.cue = [audio](const QString& cue) {
        if (const auto a = audio.lock())
            a->cue(cue);
    };
    options.rewards = rewards;
    // Having an arcade stage is what turns on stage mode, which adds the progress line below and
    // delays reportCompletion until the whole stage is complete.
    options.stageMode = inputs_.arcadeStage.has_value();
    options.store = store;
    options.wordListPath = list;
    options.bundleFolder = services_->bundleFolder;
    // Created without a parent because the destructor passes it to closeGame, which deletes it; a
    // Qt parent would delete it while it was still saving.
    game_ = new QuandraController(std::move(options));

    auto* backdrop = new quandra::QuandraBackdrop(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(backdrop);
    auto* page = new QVBoxLayout(backdrop);
    page->setContentsMargins(24, 16, 24, 16);
    auto* header = new QHBoxLayout;
    const support::CopyLookup copy = hangmanCopy(support::CopyLookup::afrikaansFor(this));
    back_ = new quandra::QuandraRoundIconButton(QStringLiteral("\u2190"), copy.text("back"),
                                                [this] { requestExit(); });
    back_->setObjectName(QStringLiteral("hangmanBack"));
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(copy.text("title"));
    title->setStyleSheet(
        QStringLiteral("font-size:24px;font-weight:bold;color:#3b2f5c;letter-spacing:2px;"));
    auto* subtitle = new QLabel(copy.text("subtitle"));
    subtitle->setStyleSheet(QStringLiteral("font-size:14px;color:#6f6787;"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addWidget(back_);
    header->addSpacing(12);
    header->addLayout(titles);
    header->addStretch();
    header->addWidget(new quandra::QuandraAudioToggles(audio_.get()));
    auto* headerBox = new QWidget;
    headerBox->setMaximumWidth(1100);
    headerBox->setLayout(header);
    page->addWidget(headerBox, 0, Qt::AlignHCenter);
    headerBox->setMinimumWidth(std::min(1100, 600));
    if (game_->stageMode()) {
        stageLine_ = new QLabel;
        stageLine_->setObjectName(QStringLiteral("hangmanStageLine"));
        stageBar_ = new QProgressBar;
        // Ten words of 100 steps each fill the bar; see the value set in rebuild.
        stageBar_->setRange(0, 1000);
        stageBar_->setTextVisible(false);
        stageBar_->setMaximumWidth(600);
        page->addWidget(stageLine_, 0, Qt::AlignHCenter);
        page->addWidget(stageBar_, 0, Qt::AlignHCenter);
    }
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("hangmanBody"));
    new QVBoxLayout(body_);
    page->addWidget(body_, 1);
    notice_ = new QLabel;
    notice_->setObjectName(QStringLiteral("hangmanNotice"));
    notice_->setStyleSheet(QStringLiteral("background:#3b2f5c;color:white;padding:8px 16px;"
                                          "border-radius:12px;"));
    notice_->hide();
    page->addWidget(notice_, 0, Qt::AlignHCenter);

    // Connected before load starts so that no change from loading is missed. The body is redrawn
    // before the result is reported, so the finished word is on show while the caller handles it.
    connect(game_, &QuandraController::changed, this, [this] {
        rebuild();
        reportCompletion();
    });
    rebuild();
    ui::runOn(this, game_->load());
}

// Brings the widgets in line with the controller and may be called at any time. The cheap parts
// are set on every call; the body is replaced when its key, kind, has changed.
void HangmanScreen::rebuild() {
    if (!game_)
        return;
    // Matches the check in requestExit, which ignores requests to leave while a word is being
    // finished.
    back_->setEnabled(!game_->finishing());
    const support::CopyLookup copy = hangmanCopy(support::CopyLookup::afrikaansFor(this));
    if (stageLine_) {
        // The stage line's word follows the language of the words played.
        const bool af = game_->language() == QLatin1String("af");
        // The index counts from zero, so index 3 is shown as "4 / 10".
        stageLine_->setText(hangmanCopy(af).text("stage.word") + QLatin1Char(' ') +
                            QString::number(game_->stageIndex() + 1) + QStringLiteral(" / 10"));
        // The current word counts as done once it has a result: at index 3 the bar stands at 300
        // during play and at 400 with the result.
        const int done = game_->stageIndex() + (game_->currentResult() ? 1 : 0);
        stageBar_->setValue(done * 100);
    }
    // The state shown: loading, playing, no word, or a result; rebuilt only when it changes.
    QString kind;
    // The order of these tests matters. A result is tested before the word, which may still be
    // set, and a word that is over but still finishing falls through to "play:", so the board
    // stays up while the save runs. The result key includes the messages and the points because
    // the card shows them; the play key leaves guesses out, so a guess does not replace the board.
    if (game_->loading())
        kind = QStringLiteral("loading");
    else if (game_->currentResult())
        kind = QStringLiteral("result:") + game_->currentResult()->sessionId +
               QString::number(game_->stageIndex()) + game_->message().value_or(QString()) +
               stageMessage_.value_or(QString()) + QString::number(game_->xpTotal());
    else if (!game_->word().isEmpty() && game_->over() && !game_->finishing())
        kind = QStringLiteral("unsaved:") + game_->sessionId() +
               QString::number(game_->stageIndex()) + game_->message().value_or(QString());
    else if (!game_->word().isEmpty())
        kind = QStringLiteral("play:") + game_->sessionId() + QString::number(game_->stageIndex());
    else
        kind = QStringLiteral("empty:") + game_->message().value_or(QString());
    // On the first call the property is unset and reads as empty text. Each key has a prefix, so
    // it differs and the body gets built.
    if (body_->property("kind").toString() == kind)
        return;
    body_->setProperty("kind", kind);
    QLayout* layout = body_->layout();
    // takeAt gives up the layout item, which is deleted here, but not its widget. The widget is
    // deleted later because this code can run from a click on a button inside it, as with
    // retryStage.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    QWidget* shown = nullptr;
    if (game_->loading()) {
        auto* label = new QLabel(copy.text("loading"));
        label->setObjectName(QStringLiteral("hangmanLoading"));
        label->setAlignment(Qt::AlignCenter);
        shown = label;
    } else if (const auto& result = game_->currentResult()) {
        quandra::QuandraResultCard::Actions actions;
        actions.extraContent = inputs_.extraContent;
        if (stageMessage_)
            actions.retryStage = [this] {
                // The message has to be cleared first, because reportCompletion returns early
                // while it is set. The rebuild then shows the card without the retry action while
                // the new attempt runs.
                stageMessage_.reset();
                rebuild();
                reportCompletion();
            };
        // Captured by value below, so the button does what its label said when the card was built.
        const bool complete = game_->stageComplete();
        actions.nextLabel = copy.text(complete ? "finishStage" : "next");
        actions.next = [this, complete] {
            if (complete)
                requestExit();
            else
                ui::runOn(this, game_->newRound());
        };
        actions.exit = [this] { requestExit(); };
        // A failed hand-over of the stage takes precedence over the game's own message.
        shown = new quandra::QuandraResultCard(*result, game_->xpTotal(),
                                               stageMessage_ ? stageMessage_ : game_->message(),
                                               std::move(actions));
    } else if (kind.startsWith(QLatin1String("unsaved:"))) {
        // The word is over but its result was not kept: say so and offer to keep it again.
        auto* panel = new quandra::QuandraLightPanel;
        auto* column = new QVBoxLayout(panel);
        auto* text = new QLabel(game_->message().value_or(QuandraController::kCluesNotSaved));
        text->setObjectName(QStringLiteral("hangmanUnsavedMessage"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
        auto* retry = new quandra::QuandraPlayButton(
            copy.text("tryAgain"), [this] { ui::runOn(this, game_->retrySave()); });
        retry->setObjectName(QStringLiteral("hangmanRetrySave"));
        column->addWidget(retry);
        shown = panel;
    } else if (!game_->word().isEmpty()) {
        shown = new quandra::QuandraGameContent(game_);
    } else {
        // No word could be shown: the panel gives the controller's message, or the standard text
        // if there is none, and the button loads again.
        auto* panel = new quandra::QuandraLightPanel;
        auto* column = new QVBoxLayout(panel);
        auto* text = new QLabel(game_->message().value_or(copy.text("empty")));
        text->setObjectName(QStringLiteral("hangmanEmptyMessage"));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto* retry = new quandra::QuandraPlayButton(copy.text("tryAgain"),
                                                     [this] { ui::runOn(this, game_->load()); });
        retry->setObjectName(QStringLiteral("hangmanTryAgain"));
        column->addWidget(retry);
        shown = panel;
    }
    shown->setMaximumWidth(760);
    layout->addWidget(shown);
    layout->setAlignment(shown, Qt::AlignCenter);
}

// Lets a physical keyboard guess letters. Shift is not blocked, so Shift+A counts as a guess,
// while Ctrl+A goes on to the base class like any other key that is not used here.
void HangmanScreen::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers blocked =
        event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
    if (game_ && game_->canGuess() && !blocked && QuandraController::isLetter(event->text())) {
        ui::runOn(this, game_->guess(event->text()));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HangmanScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Key presses arrive at the focused widget, so without this typing would have no effect until
    // the screen was clicked.
    setFocus();
}

void HangmanScreen::onApplicationState(Qt::ApplicationState state) {
    // Every state but active counts as paused, including a window that is visible but has lost
    // focus.
    const bool resumed = state == Qt::ApplicationActive;
    async::detach(QStringLiteral("quandra.audio"), audio_->setActive(resumed));
    if (!game_)
        return;
    game_->setActive(resumed);
    // Saved on the way out, since a system may end an app in the background without further
    // notice.
    if (!resumed)
        ui::runOn(this, game_->retrySave());
}

// The first request to close is refused and starts the saving exit instead. Once exit has set
// allowClose_, the next request passes.
bool HangmanScreen::routeMayClose() {
    if (allowClose_)
        return true;
    requestExit();
    return false;
}

void HangmanScreen::requestExit() {
    // A finished word being handed on is not left: closing would end its saving.
    if (exiting_ || !game_ || game_->finishing() || !reporting_.isEmpty())
        return;
    ui::runOn(this, exit());
}

async::OwnedTask HangmanScreen::exit() {
    // Set before the first wait so that a second press on back is dropped by requestExit. It is
    // cleared again on failure, which lets the player retry.
    exiting_ = true;
    game_->setActive(false);
    try {
        // The progress is saved before the audio is closed, so a failed save leaves the audio open
        // and the game can go on.
        auto save = game_->saveCheckpoint();
        co_await std::move(save);
        auto close = audio_->close();
        co_await std::move(close);
    } catch (...) {
        debugLog(QStringLiteral("[quandra] saving on exit failed: ") +
                 logErrorText(std::current_exception()));
        exiting_ = false;
        game_->setActive(true);
        notice_->setText(hangmanCopy(support::CopyLookup::afrikaansFor(this)).text("saveFailed"));
        notice_->show();
        // The label is the timer's context, so the call is dropped if the label is destroyed
        // first.
        QTimer::singleShot(ui::kFailureNoticeMs, notice_, &QWidget::hide);
        co_return;
    }
    allowClose_ = true;
    rebuild();
    // An invalid QVariant tells the opener that no result was reached. It is copied into the
    // callback below, which runs after this function has ended.
    const QVariant result =
        game_->lastResult() ? QVariant::fromValue(*game_->lastResult()) : QVariant();
    // Popping can destroy this screen, so it waits for the event loop rather than happening inside
    // the screen's own running task.
    QTimer::singleShot(0, this, [this, result] {
        if (app::Navigator* nav = app::Navigator::of(this))
            nav->pop(result);
    });
}

// Runs after every change of the game, so most calls return early. A result goes out once per
// session id: reporting_ covers the time in flight and reported_ the time after success. A stored
// stageMessage_ also blocks it, so a failed stage waits for the player's retry.
void HangmanScreen::reportCompletion() {
    if (!game_ || !inputs_.onComplete || !game_->currentResult())
        return;
    if (game_->stageMode() && !game_->stageComplete())
        return;
    // Copied because the game may move on to another result while the caller is still handling
    // this one.
    const arcade::ArcadeGameResult result = *game_->currentResult();
    const QString id = result.sessionId;
    if (id.isEmpty() || reported_.contains(id) || stageMessage_ || reporting_.contains(id))
        return;
    reporting_.insert(id);
    ui::runOn(this, notifyCompletion(result, id));
}

// Takes both arguments by value so that they live as long as the task, across the wait for the
// caller.
async::OwnedTask HangmanScreen::notifyCompletion(arcade::ArcadeGameResult result,
                                                 QString sessionId) {
    try {
        auto told = inputs_.onComplete(result);
        co_await std::move(told);
        reported_.insert(sessionId);
    } catch (...) {
        debugLog(QStringLiteral("[quandra] the finished word was not taken: ") +
                 logErrorText(std::current_exception()));
        // In stage mode the message puts a retry action on the card. Outside it nothing is stored,
        // so the next change of the game reports the same result again.
        if (game_ && game_->stageMode())
            stageMessage_ =
                hangmanCopy(support::CopyLookup::afrikaansFor(this)).text("stageSaveFailed");
    }
    // Removed on success and on failure alike, since requestExit refuses to leave while an id is
    // still held here.
    reporting_.remove(sessionId);
    rebuild();
}

} // namespace tessaly::screens

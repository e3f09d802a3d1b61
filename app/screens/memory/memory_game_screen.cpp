/*
 * Plays one board of hidden pairs from the deal to the result. The constructor builds the widgets
 * and starts begin(), which loads the pictures, resumes a saved board or deals a new one, and puts
 * it on screen. From then on a click goes through turnCard() to the board; a completed turn leads
 * to afterTurn(), which journals and saves, and the last pair leads to finishBoard(), which
 * settles the reward, stores the result and tells the caller. board_ is null until showBoard()
 * runs, so code that can run earlier checks it first. finishing_ and finished_ bracket the closing
 * work, and the route stays open between them.
 */
#include "app/screens/memory/memory_game_screen.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/features/memory/memory_level_config.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/memory/memory_board_view.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_task.h"
#include "app/ui/theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QRandomGenerator>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::screens {

using memory::MemoryBoard;
using memory::MemoryCheckpoint;
using memory::MemoryResult;

namespace {

// Part seconds are dropped and minutes are not folded into hours: 125999 ms is 125 s and reads
// "2:05", while 3600000 ms reads "60:00".
QString memoryClockText(qint64 ms) {
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The label is made without a parent; the layout it is added to gives it one, and with that an
// owner.
QLabel* memoryLabel(const QString& name, int pixelSize, bool bold) {
    auto* label = new QLabel;
    label->setObjectName(name);
    QFont font(arcade::space::kFont);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color:#F4F1FF;background:transparent;"));
    return label;
}

QPushButton* memoryButton(const QString& name, const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    button->setStyleSheet(QStringLiteral(
        "QPushButton{background:#4F4790;color:#FFFFFF;border:none;border-radius:10px;"
        "padding:6px 18px;font-weight:600;}QPushButton:hover{background:#6158AA;}"));
    return button;
}

// A failed save only costs the resume after a restart: the board plays on.
QCoro::Task<void> saveMemoryCheckpoint(std::shared_ptr<memory::MemoryProgressStore> store,
                                       MemoryCheckpoint checkpoint) {
    // Both parameters are taken by value, so the coroutine holds the store and the checkpoint
    // itself. routeMayClose() relies on this: it detaches the save just before the screen may go
    // away.
    try {
        auto saving = store->save(std::move(checkpoint));
        co_await std::move(saving);
    } catch (...) {
        debugLog(QStringLiteral("[memory] board not saved: ") +
                 logErrorText(std::current_exception()));
    }
}

} // namespace

// Throws if a required service is missing. On return the screen shows a loading text or, if
// begin() got that far without waiting, the board.
MemoryGameScreen::MemoryGameScreen(std::shared_ptr<const MemoryGameServices> services,
                                   QVariantMap arguments, Inputs inputs, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), arguments_(std::move(arguments)),
      inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("memoryGameScreen"));
    // Checked up front because the rest of the class calls these services and the progress store
    // without testing them again.
    if (!services_ || !services_->progress || !services_->makeRewards || !services_->makeAudio ||
        !services_->buildAtlas || !inputs_.progress)
        throw TessalyException(QStringLiteral("The memory game is missing a service."));
    // A controller handed in is used as it is. One made here is loaded here, and ownsAudio_ tells
    // the destructor to dispose of it.
    audio_ = inputs_.audio;
    if (!audio_) {
        audio_ = services_->makeAudio();
        ownsAudio_ = true;
        async::detach(QStringLiteral("memory.audio"), audio_->load());
    }
    // From here on a filled challenge_ is what marks a timed board: it sets the grid size, the
    // preview, the target time and the stars.
    if (inputs_.timedStep)
        challenge_.emplace(inputs_.challengeVersion, *inputs_.timedStep, inputs_.phase);
    // A practice board leaves rewards_ null, which skips the start, record and finish steps
    // further down.
    if (!inputs_.practiceOnly)
        rewards_ = services_->makeRewards(inputs_.progress->playerSlug(), inputs_.arcadeStage,
                                          inputs_.nativeContent);
    // The default draw gives 0 up to bound - 1, so a bound of 8 gives 0 to 7. A draw passed in
    // makes the local deal repeatable.
    if (!inputs_.draw)
        inputs_.draw = [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };

    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(arcade::space::kPage));
    setPalette(palette);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 14, 20, 14);
    outer->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* back = memoryButton(QStringLiteral("memoryBack"), bi("Back", "Terug"));
    connect(back, &QPushButton::clicked, this, [this] {
        if (app::Navigator* nav = app::Navigator::of(this))
            app::requestRouteClose(*nav);
    });
    header->addWidget(back);
    title_ = memoryLabel(QStringLiteral("memoryTitle"), 20, true);
    // The level is read back from the config, as the checkpoint and the result do, so the title
    // names the level that gets saved.
    const int level = memory::MemoryLevelConfig::forLevel(inputs_.level).level;
    title_->setText(bi("Daroru Vera · Level %1", "Geheueruit · Vlak %1").arg(level));
    header->addWidget(title_, 1);
    turns_ = memoryLabel(QStringLiteral("memoryTurns"), 15, false);
    time_ = memoryLabel(QStringLiteral("memoryTime"), 15, false);
    header->addWidget(turns_);
    header->addSpacing(16);
    header->addWidget(time_);
    outer->addLayout(header);
    notice_ = memoryLabel(QStringLiteral("memoryNotice"), 13, false);
    notice_->setWordWrap(true);
    notice_->hide();
    outer->addWidget(notice_);
    // Keeps the board's place in the layout: it holds the loading label first, and showBoard()
    // swaps in the board view.
    boardBox_ = new QWidget;
    boardBox_->setLayout(new QVBoxLayout);
    boardBox_->layout()->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(boardBox_, 1);
    auto* loading = memoryLabel(QStringLiteral("memoryLoading"), 15, false);
    loading->setAlignment(Qt::AlignCenter);
    loading->setText(bi("Dealing the cards…", "Die kaarte word uitgedeel…"));
    boardBox_->layout()->addWidget(loading);
    clockTick_ = new QTimer(this);
    // Four refreshes a second, so the whole seconds on show lag the play clock by roughly a
    // quarter second at most. showBoard() starts this timer and finishBoard() stops it.
    clockTick_->setInterval(250);
    connect(clockTick_, &QTimer::timeout, this, [this] { refreshStatus(); });
    previewTimer_ = new QTimer(this);
    previewTimer_->setSingleShot(true);
    connect(previewTimer_, &QTimer::timeout, this, [this] { endPreview(); });
    // The application object outlives the screen; naming this as the context ends the connection
    // when the screen is destroyed.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // The play clock stops while the application is away and waits for a turn.
                if (board_ && state != Qt::ApplicationActive)
                    board_->setActive(false);
            });
    // Shows zero turns and a zero clock while there is no board yet. begin() comes last because it
    // writes to notice_ and boardBox_, which must exist by then.
    refreshStatus();
    ui::runOn(this, begin());
}

// A controller that came in through the inputs is left running for its owner.
MemoryGameScreen::~MemoryGameScreen() {
    if (ownsAudio_ && audio_)
        audio_->dispose();
}

// The literals are decoded as UTF-8, which keeps characters such as "·" and "…" whole in both
// languages.
QString MemoryGameScreen::bi(const char* english, const char* afrikaans) const {
    return QString::fromUtf8(inputs_.afrikaans ? afrikaans : english);
}

void MemoryGameScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    async::detach(QStringLiteral("memory.music"), audio_->setActive(true));
}

// Stops the play clock and the music. showEvent() brings back just the music; the clock waits for
// the next turnCard().
void MemoryGameScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (board_)
        board_->setActive(false);
    async::detach(QStringLiteral("memory.music"), audio_->setActive(false));
}

// Failures of the picture atlas and of the rewards service are caught on the way, so a board is
// still shown: with other faces, or as a practice board.
async::OwnedTask MemoryGameScreen::begin() {
    const memory::MemoryLevelConfig config = memory::MemoryLevelConfig::forLevel(inputs_.level);
    const int columns = challenge_ ? challenge_->columns() : config.columns;
    const int rows = challenge_ ? challenge_->rows() : config.rows;
    // Two cards share a face, so a 4 by 4 grid has 16 cards and 8 pairs.
    const int pairs = columns * rows / 2;
    if (inputs_.cardMode == memory::MemoryCardMode::pictures) {
        try {
            auto building = services_->buildAtlas();
            QImage atlas = co_await std::move(building);
            atlasImage_ = std::move(atlas);
        } catch (...) {
            // Numbered faces still play; the log says why the pictures are missing.
            debugLog(QStringLiteral("[memory] atlas failed: ") +
                     logErrorText(std::current_exception()));
        }
    }
    // A saved board of this level, mode and challenge resumes as it was left.
    const std::optional<MemoryCheckpoint>& saved = inputs_.checkpoint;
    // One mismatch is enough for a fresh deal. The last test guards the face list itself: 8 pairs
    // need exactly 16 entries. The reference stays good across the awaits below because inputs_ is
    // a member.
    const bool resumes = saved && saved->level == config.level && saved->mode == inputs_.cardMode &&
                         saved->timedStep == inputs_.timedStep && saved->columns == columns &&
                         saved->rows == rows && saved->board.size() == 2 * pairs;
    QList<int> faces;
    std::optional<QStringList> issuedSymbols;
    // The old session id is kept along with the cards, so the rewards service is asked to continue
    // the same session instead of opening a second one.
    if (resumes) {
        sessionId_ = saved->sessionId;
        faces = saved->board;
        issuedSymbols = saved->symbols;
        // checkpointNow() stores an empty document for a board without a reward session, so such a
        // board skips the service here and resumes as practice.
        if (rewards_ && !saved->rewardDocument.isEmpty()) {
            try {
                auto starting = rewards_->start(config.level, pairs, inputs_.cardMode,
                                                challenge_ ? std::optional(challenge_->version())
                                                           : std::nullopt,
                                                sessionId_, saved->rewardDocument);
                const memory::IssuedMemoryBoard board = co_await std::move(starting);
                // The service must hold the very same deal. Otherwise the turns would be
                // journalled against other cards, so the reward session is given up and the saved
                // board plays on without it.
                issued_ = board.board == faces;
                rewardDocument_ = issued_ ? board.document : QString();
            } catch (...) {
                debugLog(QStringLiteral("[memory] saved board not resumed: ") +
                         logErrorText(std::current_exception()));
            }
        }
    } else {
        sessionId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (rewards_) {
            try {
                auto starting = rewards_->start(config.level, pairs, inputs_.cardMode,
                                                challenge_ ? std::optional(challenge_->version())
                                                           : std::nullopt,
                                                sessionId_, std::nullopt);
                const memory::IssuedMemoryBoard board = co_await std::move(starting);
                // The service's deal is used as it comes, so the cards on screen are the ones it
                // will judge the turns by.
                faces = board.board;
                issuedSymbols = board.symbols;
                rewardDocument_ = board.document;
                issued_ = true;
                // A challenge sent with the board replaces the one built from the inputs, so the
                // preview time, the target time and the stars follow it.
                if (board.challenge)
                    challenge_ = board.challenge;
            } catch (...) {
                debugLog(QStringLiteral("[memory] no reward board: ") +
                         logErrorText(std::current_exception()));
            }
        }
        // Reached with no cards by a practice board or after the rewards service failed; the deal
        // is then made locally with the draw function.
        if (faces.isEmpty())
            faces = memory::dealMemoryBoard(pairs, inputs_.draw);
    }
    // Dropping rewards_ here turns the rest of the game into practice, as afterTurn() and
    // finishBoard() test just that pointer. A practice-only board has it null already and so shows
    // no notice.
    if (rewards_ && !issued_) {
        rewards_.reset();
        notice_->setText(bi("Practice board: no reward session was issued.",
                            "Oefenbord: geen beloningsessie is uitgereik nie."));
        notice_->show();
    }
    // The stage's issued symbols, else the reward board's, name the faces exactly.
    if (!issuedSymbols && inputs_.issuedSymbols)
        issuedSymbols = inputs_.issuedSymbols;
    // Symbols count only when there is one for each face: 8 pairs need 8. With another number
    // symbols_ stays empty.
    if (issuedSymbols && issuedSymbols->size() == pairs)
        symbols_ = issuedSymbols;
    // The board must exist before the saved turns and time can be put back on it.
    showBoard(faces, columns, rows);
    if (resumes)
        board_->restore(saved->turns, saved->elapsedMs);
    recorded_ = board_->turns();
    // Saving before the first turn lets an untouched board come back with the same deal. It must
    // follow restore(), or the save would replace the earlier turns and time with a blank start.
    auto saving = saveMemoryCheckpoint(inputs_.progress, checkpointNow());
    co_await std::move(saving);
    // The faces are shown first only on a timed board with no moves, so a resumed board that has
    // some does not reveal its cards again.
    if (challenge_ && board_->moves() == 0) {
        board_->setPreview(true);
        previewTimer_->start(challenge_->previewMs());
    }
    refreshStatus();
}

// Creates the board as a child of the screen, binds a view to it and puts the view where the
// loading label was.
void MemoryGameScreen::showBoard(const QList<int>& faces, int columns, int rows) {
    board_ = new MemoryBoard(faces, columns, rows, inputs_.clock, this);
    // A setting in the inputs wins over the theme's.
    const bool reduce = inputs_.reduceMotion.value_or(ui::ThemeOptions::current().reduceMotion);
    view_ = new MemoryBoardView(board_, inputs_.cardMode, reduce);
    view_->setAtlas(atlasImage_);
    view_->setSymbols(symbols_);
    connect(view_, &MemoryBoardView::cardClicked, this, [this](int card) { turnCard(card); });
    QLayoutItem* old = nullptr;
    // takeAt() hands over the layout item but not the widget in it, so both are deleted.
    while ((old = boardBox_->layout()->takeAt(0)) != nullptr) {
        delete old->widget();
        delete old;
    }
    boardBox_->layout()->addWidget(view_);
    clockTick_->start();
}

// Stopping the timer first means a preview ended early is not ended again when the time runs out.
void MemoryGameScreen::endPreview() {
    previewTimer_->stop();
    if (board_)
        board_->setPreview(false);
}

// Does nothing before the deal, while the result is being settled, or once the board is complete.
void MemoryGameScreen::turnCard(int card) {
    if (!board_ || finishing_ || board_->complete())
        return;
    // Must come before the flip so that the clock runs from this card on; it also restarts a clock
    // that was stopped by hiding the screen or leaving the application.
    board_->setActive(true);
    const MemoryBoard::Flip flip = board_->flip(card);
    if (flip == MemoryBoard::Flip::refused)
        return;
    // A refused card has returned by now, so it makes no sound and causes no save.
    audio_->cue(flip == MemoryBoard::Flip::matched  ? QStringLiteral("match")
                : flip == MemoryBoard::Flip::missed ? QStringLiteral("miss")
                                                    : QStringLiteral("flip"));
    refreshStatus();
    // Leaves the two cards open for the player to see: of the 700 ms the second card spends up to
    // 200 ms turning, which leaves about 500 ms face up. The timer is tied to this and dies with
    // the screen.
    if (flip == MemoryBoard::Flip::missed)
        QTimer::singleShot(700, this, [this] {
            if (board_)
                board_->hideMissed();
        });
    // Completion is tested first so that the last pair goes to finishBoard() alone. The first card
    // of a turn saves nothing, because the turn is not over yet.
    if (board_->complete())
        ui::runOn(this, finishBoard());
    else if (flip != MemoryBoard::Flip::first)
        ui::runOn(this, afterTurn());
}

// Journals the turns with the rewards service, then saves the board. A failed journal entry does
// not stop the save, and the next call sends the whole list of turns again, not just the newest.
async::OwnedTask MemoryGameScreen::afterTurn() {
    // A copy, because the player can go on turning cards while the service is awaited.
    const QList<memory::MemoryTurn> turns = board_->turns();
    if (rewards_) {
        try {
            auto recording = rewards_->record(turns);
            co_await std::move(recording);
            recorded_ = turns;
        } catch (...) {
            debugLog(QStringLiteral("[memory] turn not journalled: ") +
                     logErrorText(std::current_exception()));
        }
    }
    // The last pair may have been found during the wait above. finishBoard() then takes over, and
    // no checkpoint of the finished board is written here.
    if (board_->complete())
        co_return;
    auto saving = saveMemoryCheckpoint(inputs_.progress, checkpointNow());
    co_await std::move(saving);
}

// Needs a board, so it may be called only after showBoard(). The fields that begin() compares are
// filled from the same sources it reads, which is what lets the board match on the next visit.
MemoryCheckpoint MemoryGameScreen::checkpointNow() const {
    MemoryCheckpoint c;
    c.mode = inputs_.cardMode;
    c.level = memory::MemoryLevelConfig::forLevel(inputs_.level).level;
    c.sessionId = sessionId_;
    c.board = board_->faces();
    c.columns = board_->columns();
    c.rows = board_->rows();
    c.turns = board_->turns();
    // The saved time is capped at 24 hours: 90000000 ms, or 25 hours, is stored as 86400000.
    c.elapsedMs = std::min<qint64>(board_->elapsedMs(), 86400000);
    c.symbols = symbols_;
    c.timedStep = inputs_.timedStep;
    if (challenge_) {
        c.challengeVersion = challenge_->version();
        c.phase = challenge_->phase();
    }
    c.rewardDocument = issued_ ? rewardDocument_ : QString();
    return c;
}

// Setting finishing_ before the first wait blocks further cards and keeps the route open until
// finished_ is set. The steps run in order: reward, progress store, completion panel, caller.
async::OwnedTask MemoryGameScreen::finishBoard() {
    finishing_ = true;
    clockTick_->stop();
    audio_->cue(QStringLiteral("complete"));
    MemoryResult result;
    result.level = memory::MemoryLevelConfig::forLevel(inputs_.level).level;
    result.pairs = board_->pairs();
    result.moves = board_->moves();
    // Rounds to the nearest second: 61499 ms gives 61 and 61500 ms gives 62.
    result.seconds = int((board_->elapsedMs() + 500) / 1000);
    // 8 pairs in 10 moves give 0.8; with no moves the division is skipped and the accuracy is 0.
    result.accuracy = result.moves > 0 ? double(result.pairs) / result.moves : 0.0;
    if (challenge_) {
        result.timedStep = challenge_->step();
        result.challengeVersion = challenge_->version();
        result.phase = challenge_->phase();
        result.elapsedMs = board_->elapsedMs();
    }
    if (rewards_) {
        try {
            auto finishing = rewards_->finish(board_->turns());
            const memory::MemoryRewardOutcome outcome = co_await std::move(finishing);
            result.xp = outcome.xp;
            result.razurUnits = outcome.razurUnits;
            result.rewarded = true;
            // A time confirmed by the service replaces the one measured here, and the stars are
            // then worked out from it.
            if (outcome.elapsedMs)
                result.elapsedMs = outcome.elapsedMs;
            if (inputs_.onReward)
                inputs_.onReward(outcome.xp, outcome.razurUnits);
        } catch (...) {
            debugLog(QStringLiteral("[memory] reward not confirmed: ") +
                     logErrorText(std::current_exception()));
            notice_->setText(bi("Reward confirmation pending. Connect to retry.",
                                "Beloning wag nog op bevestiging. Koppel en probeer weer."));
            notice_->show();
            // The journalled board settles later; this board books no local XP meanwhile.
            result.rewarded = true;
        }
    }
    // Must be set before showCompletion(), which reads result_ without testing it.
    result_ = result;
    // A failed save is logged and goes no further, so the player still sees the result and the
    // caller is still told.
    try {
        auto completing = inputs_.progress->complete(result, sessionId_, inputs_.cardMode);
        co_await std::move(completing);
    } catch (...) {
        debugLog(QStringLiteral("[memory] finished board not saved: ") +
                 logErrorText(std::current_exception()));
    }
    showCompletion();
    if (inputs_.onResult) {
        try {
            auto telling = inputs_.onResult(result, sessionId_, inputs_.cardMode);
            co_await std::move(telling);
        } catch (...) {
            // Set on failure too, or routeMayClose() would go on refusing and the player could not
            // leave. The error is then passed on to whoever runs the task.
            finished_ = true;
            throw;
        }
    }
    finished_ = true;
}

// Adds the panel once; a second call returns at once. result_ must be filled beforehand.
void MemoryGameScreen::showCompletion() {
    if (completion_)
        return;
    completion_ = new QWidget;
    completion_->setObjectName(QStringLiteral("memoryCompletion"));
    completion_->setStyleSheet(
        QStringLiteral("#memoryCompletion{background:rgba(37,35,70,0.94);border:1px solid #494363;"
                       "border-radius:14px;}"));
    auto* l = new QVBoxLayout(completion_);
    l->setContentsMargins(18, 14, 18, 14);
    auto* heading = memoryLabel(QStringLiteral("memoryDone"), 20, true);
    heading->setText(bi("Every pair found!", "Al die pare gevind!"));
    l->addWidget(heading);
    auto* figures = memoryLabel(QStringLiteral("memoryFigures"), 15, false);
    QString text = bi("%1 pairs in %2 turns · %3", "%1 pare in %2 beurte · %3")
                       .arg(result_->pairs)
                       .arg(result_->moves)
                       .arg(memoryClockText(qint64(result_->seconds) * 1000));
    // Stars need both a timed board and a measured time.
    if (challenge_ && result_->elapsedMs) {
        const int stars = challenge_->stars(result_->moves, *result_->elapsedMs);
        text += bi(" · %1 of 3 stars", " · %1 van 3 sterre").arg(stars);
    }
    if (result_->xp > 0)
        text += bi(" · +%1 XP", " · +%1 XP").arg(result_->xp);
    figures->setText(text);
    l->addWidget(figures);
    auto* done = memoryButton(QStringLiteral("memoryFinish"), bi("Done", "Klaar"));
    connect(done, &QPushButton::clicked, this, [this] {
        if (app::Navigator* nav = app::Navigator::of(this))
            app::requestRouteClose(*nav);
    });
    l->addWidget(done, 0, Qt::AlignLeft);
    // The panel joins the screen's outer layout below the board box, so the finished board stays
    // in view.
    layout()->addWidget(completion_);
}

// Works without a board too, showing 0 turns and "0:00". A timed board adds its target, as in
// "0:42 / 1:30".
void MemoryGameScreen::refreshStatus() {
    const int moves = board_ ? board_->moves() : 0;
    turns_->setText(bi("Turns: %1", "Beurte: %1").arg(moves));
    QString time = memoryClockText(board_ ? board_->elapsedMs() : 0);
    if (challenge_)
        time += QStringLiteral(" / ") + memoryClockText(challenge_->targetMs());
    time_->setText(time);
}

// While the cards are still being dealt there is no board, so the route may close and nothing is
// saved here.
bool MemoryGameScreen::routeMayClose() {
    // A finished board stays until its round is settled and saved: closing would end that work.
    if (finishing_ && !finished_)
        return false;
    // The board is saved after every turn; leaving keeps it for the next visit.
    if (board_ && !board_->complete()) {
        // The clock stops before the snapshot is taken. The save is detached so that closing need
        // not wait for it.
        board_->setActive(false);
        async::detach(QStringLiteral("memory.save"),
                      saveMemoryCheckpoint(inputs_.progress, checkpointNow()));
    }
    return true;
}

} // namespace tessaly::screens

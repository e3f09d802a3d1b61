/*
 * Shows one arcade mission from introduction to results, and turns clicks and keys into calls on a
 * MissionFlow. The flow holds the state of play. Each time it or the audio controller emits
 * changed, rebuild() throws the visible page away and frame() builds a new one, with page()
 * choosing the body. Page builders therefore keep no state of their own, apart from the reward
 * summary and the XP burst, which are carried from page to page. Every way out ends in
 * closeWith(), which runs once; the destructor then shuts the audio down in order.
 */
#include "app/screens/gamification/arcade/arcade_mission_screen.h"

#include "app/core/detach.h"
#include "app/core/platform/ui_platform.h"
#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/features/gamification/arcade/cognitive_pattern.h"
#include "app/features/play/arcade_audio_service.h"
#include "app/features/play/game_audio_controller.h"
#include "app/screens/gamification/arcade/lumarok_backdrop.h"
#include "app/screens/gamification/arcade/space_theme.h"
#include "app/screens/gamification/arcade/widgets/cognitive_mission_board.h"
#include "app/screens/gamification/arcade/widgets/cognitive_pattern_view.h"
#include "app/screens/gamification/arcade/widgets/lumarok_mission_board.h"
#include "app/screens/gamification/arcade/widgets/lumarok_visuals.h"
#include "app/screens/gamification/arcade/widgets/mission_board_parts.h"
#include "app/screens/gamification/arcade/widgets/mission_option_button.h"
#include "app/screens/gamification/arcade/widgets/stage_visuals.h"
#include "app/screens/gamification/rewards/arcade_reward_summary.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/screen_task.h"
#include "app/utils/reading_timing.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/modal_layer.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly::arcade {

namespace {

const QString kWhite = QStringLiteral("color:white;");

// Fallback used when the services supply no runtime factory. It leaves cue and setAudioActive
// unset, because the constructor fills in both whichever runtime it got.
MissionRuntime productRuntime() {
    MissionRuntime r;
    r.clock = std::make_shared<PreciseMissionClock>();
    r.random = QRandomGenerator::global();
    r.reduceMotion = [] { return platform::reduceMotion(); };
    return r;
}

// Styling goes through one style sheet string, so colour must be something a style sheet accepts,
// such as "white" or "#FFD782". The third slot is either the bold rule or an empty string. Labels
// are centred unless the caller passes another alignment.
QLabel* text(const QString& value, int size, QWidget* parent, bool bold = false,
             const QString& colour = QStringLiteral("white"),
             Qt::Alignment alignment = Qt::AlignCenter) {
    return missionLabel(value,
                        QStringLiteral("color:%1;font-size:%2px;%3")
                            .arg(colour)
                            .arg(size)
                            .arg(bold ? QStringLiteral("font-weight:900;") : QString()),
                        parent, alignment);
}

QString screenAsset(const QString& asset) {
    return QDir(utils::AssetManifestCache::bundleFolder()).filePath(asset);
}

// The leave confirmation over the page: staying is its answer 0, leaving 1, a dismissal none.
class LeaveLayer : public support::ModalLayer {
public:
    // The flow is read here and not kept, so the wording stays as it was when the dialog opened. A
    // flow that already has a result gets the unsaved-result text; one still in play gets the
    // unfinished-round text.
    LeaveLayer(QWidget* page, const MissionFlow& flow) : ModalLayer(page, options()) {
        panel_ = new SpacePanel(24, std::nullopt, std::nullopt, this);
        panel_->setObjectName(QStringLiteral("leaveDialog"));
        auto* box = new QVBoxLayout(panel_);
        box->setSpacing(14);
        box->addWidget(text(flow.tr(QStringLiteral("Leave this game?"),
                                    QStringLiteral("Verlaat hierdie speletjie?")),
                            22, panel_, true));
        box->addWidget(text(
            flow.result()
                ? flow.tr(
                      QStringLiteral("Your result has not been saved. Stay to retry saving it."),
                      QStringLiteral("Jou uitslag is nie gestoor nie. Bly om dit weer te "
                                     "probeer stoor."))
                : flow.tr(QStringLiteral("This round is unfinished. Stay to finish it and save "
                                         "your result."),
                          QStringLiteral("Hierdie rondte is onvoltooid. Bly om dit klaar te maak "
                                         "en jou uitslag te stoor.")),
            15, panel_, false, QStringLiteral("#D5DFEF")));
        auto* row = new QHBoxLayout;
        auto* stay = new SpaceButton(
            flow.tr(QStringLiteral("Stay in game"), QStringLiteral("Bly in speletjie")),
            [this] { finish(0); }, QString(), QColor::fromRgba(space::kGold), 15, panel_);
        stay->setObjectName(QStringLiteral("stayInGame"));
        auto* leave = new SpaceButton(
            flow.tr(QStringLiteral("Leave game"), QStringLiteral("Verlaat speletjie")),
            [this] { finish(1); }, QString(), QColor::fromRgb(0xB7A0FF), 15, panel_);
        leave->setObjectName(QStringLiteral("leaveGame"));
        row->addWidget(stay);
        row->addWidget(leave);
        box->addLayout(row);
    }

protected:
    // Keeps at least 20 pixels free on either side and stops growing at 460: a page 400 wide gives
    // a 360 panel, while one 1000 wide gives 460 with its left edge at 270. heightForWidth()
    // returns -1 when the layout has no width-dependent height, and the size hint takes over then.
    void placeContent() override {
        const int w = std::min(460, width() - 40);
        const int h =
            panel_->heightForWidth(w) > 0 ? panel_->heightForWidth(w) : panel_->sizeHint().height();
        panel_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }
    // Tells the panel apart from the barrier around it. With barrierDismisses set, a press that
    // this rejects closes the dialog without an answer, and askToLeave() treats that as staying.
    bool onContent(const QPoint& point) const override {
        return panel_->geometry().contains(point);
    }

private:
    // Static because the constructor calls it while initialising the base class, before any member
    // of this class exists.
    static support::ModalLayerOptions options() {
        support::ModalLayerOptions o;
        o.barrier = QColor(8, 10, 30, 170);
        o.barrierDismisses = true;
        o.escapeDismisses = true;
        return o;
    }
    SpacePanel* panel_;
};

} // namespace

// The order of the steps matters: the sound service comes first, then the controller that drives
// it, then the runtime that points to the controller, then the flow, and last the widgets, which
// read both flow_ and audio_. Throws std::logic_error when the services or their preferences are
// absent, before anything is connected or started.
ArcadeMissionScreen::ArcadeMissionScreen(
    std::shared_ptr<const ArcadeMissionScreenServices> services, ArcadeMissionLaunch launch,
    QWidget* parent)
    : QWidget(parent), services_(std::move(services)), launch_(std::move(launch)) {
    setObjectName(QStringLiteral("arcadeMissionScreen"));
    setFocusPolicy(Qt::StrongFocus);
    if (!services_ || !services_->preferences)
        throw std::logic_error("the mission screen needs its services");
    // The definition overrides whatever id and skills the caller put in the mission, so the two
    // cannot disagree. This has to happen before flow_ is built from launch_.mission.
    launch_.mission.gameId = launch_.definition.id;
    launch_.mission.skills = launch_.definition.skills;
    const bool check = launch_.mission.checkMode;
    const QString game = launch_.definition.id;

    // Opening: lifecycle, engine, sound.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // Any state other than ApplicationActive counts as inactive, so inactive, hidden
                // and suspended are treated alike.
                setApplicationActive(state == Qt::ApplicationActive);
            });
    // In check mode, or without a factory, sound_ stays null. The controller is created all the
    // same, and its three actions then finish at once without a sound, so the rest of the class
    // need not ask whether audio exists.
    if (!check && services_->makeAudio)
        sound_ = services_->makeAudio();
    // The actions below are stored in the controller, so they hold the service weakly and do not
    // prolong its life. Once running, each takes a strong pointer as a local of its coroutine,
    // which keeps the service alive until the awaited call is done.
    const std::weak_ptr<play::ArcadeAudioService> sound = sound_;
    // The cue is taken by value, so it lives in the coroutine's own frame. Captures are read
    // before the co_await and not after it; keep it so, because a lambda's captures belong to the
    // lambda object and not to the coroutine it starts.
    play::GameAudioController::CueAction cues = [sound, check](QString cue) -> QCoro::Task<void> {
        const auto s = sound.lock();
        if (check || !s)
            co_return;
        auto played = s->playFactoryCue(cue, cue == QLatin1String("complete") ? 45 : 32);
        co_await std::move(played);
    };
    play::GameAudioController::Action music = [sound, check]() -> QCoro::Task<void> {
        const auto s = sound.lock();
        if (check || !s)
            co_return;
        auto playing = s->playFactoryMusic();
        co_await std::move(playing);
    };
    // Unlike the two actions above, this one does not look at check: stopping is allowed in any
    // mode and ends at once when there is no service.
    play::GameAudioController::Action quiet = [sound]() -> QCoro::Task<void> {
        const auto s = sound.lock();
        if (!s)
            co_return;
        auto stopping = s->stopFactoryAudio();
        co_await std::move(stopping);
    };
    // The game id is part of the key, for example "arcade.space_radar.audio", so two games use two
    // different keys.
    audio_ = std::make_shared<play::GameAudioController>(
        cues, music, QStringLiteral("arcade.") + game + QStringLiteral(".audio"), quiet,
        services_->preferences(), false);

    MissionRuntime runtime = services_->runtime ? services_->runtime() : productRuntime();
    const std::weak_ptr<play::GameAudioController> controller = audio_;
    // Set on the runtime in both cases, replacing what a supplied one may already hold. The weak
    // pointer turns a late cue from the flow into nothing once the controller has gone.
    runtime.cue = [controller](const QString& cue) {
        if (const auto a = controller.lock())
            a->cue(cue);
    };
    // The flow calls this as a plain function, while setActive() is asynchronous, so the task is
    // detached and the flow does not wait for it.
    runtime.setAudioActive = [controller](bool active) {
        if (const auto a = controller.lock())
            async::detach(QStringLiteral("mission.audio"), a->setActive(active));
    };
    flow_ = new MissionFlow(launch_.mission, std::move(runtime), this);

    // Everything on the arcade backdrop, in its default look; the expedition's sky outside
    // check mode.
    const auto expedition = LumarokExpedition::find(game);
    QWidget* sky = !check && expedition ? new LumarokBackdrop(*expedition, false) : nullptr;
    backdrop_ = new SpaceBackdrop(DodarAderur::defaultAppearance(), sky, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(backdrop_);
    pageBox_ = new QVBoxLayout(backdrop_->content());
    pageBox_->setContentsMargins(20, 12, 20, 12);
    // Connected before the first rebuild(), which is called by hand because no change has been
    // signalled yet that would build the introduction.
    connect(flow_, &MissionFlow::changed, this, [this] { rebuild(); });
    rebuild();
    // Connected before load() starts, so that the page is built again when loading reports a
    // change. The two sound buttons need this: they are disabled until the controller says it is
    // loaded.
    connect(audio_.get(), &play::GameAudioController::changed, this, [this] { rebuild(); });
    async::detach(QStringLiteral("mission.audio.load"), audio_->load());
    if (sound_)
        async::detach(QStringLiteral("mission.audio.prepare"), sound_->prepareFactoryAudio());
}

// Both the application object and the controller can outlive the screen, so their connections to
// it are cut here explicitly. The controller in particular is kept alive by the closing task and
// may still emit changed while it shuts down, which would otherwise call rebuild() on a screen
// being destroyed.
ArcadeMissionScreen::~ArcadeMissionScreen() {
    disconnect(qGuiApp, nullptr, this, nullptr);
    // closeWith() may already have closed the flow, so MissionFlow::close() has to tolerate a
    // second call.
    flow_->close();
    audio_->disconnect(this);
    // The controller's close stops the music; the factory audio goes once it has.
    const auto audio = audio_;
    const auto sound = sound_;
    // Takes its pointers as parameters rather than captures. Parameters are copied into the
    // coroutine frame and last until it ends, whereas this lambda object is gone as soon as the
    // destructor returns, possibly with the task still suspended.
    auto closing = [](std::shared_ptr<play::GameAudioController> a,
                      std::shared_ptr<play::ArcadeAudioService> s) -> QCoro::Task<void> {
        auto closed = a->close();
        co_await std::move(closed);
        if (s) {
            auto disposed = s->disposeFactoryAudio();
            co_await std::move(disposed);
        }
        // Comes last, after both awaits, because the controller is still needed while its own
        // close() runs. A null service skips the middle step alone.
        a->dispose();
    };
    async::detach(QStringLiteral("mission.close"), closing(audio, sound));
}

// The order sets the priority. A result hides everything else, and a pause hides a trial or its
// feedback without losing it: pausing on the feedback page shows the pause panel, and resuming
// finds the feedback still there. The introduction is what remains when the flow has not started.
ArcadeMissionScreen::Page ArcadeMissionScreen::page() const {
    if (flow_->result())
        return Page::results;
    if (flow_->paused())
        return Page::paused;
    if (flow_->started())
        return flow_->feedback() ? Page::feedback : Page::trial;
    return Page::introduction;
}

// Picks the rules text by game id. A mission with a cognitive step has its own set of texts, since
// the same id is then played by other rules: space_radar asks for an exact match there, and for a
// star otherwise. An id that matches nothing gets the last text of its branch, so a new game needs
// its own entry here.
QString ArcadeMissionScreen::instruction() const {
    const QString& game = launch_.definition.id;
    // The literals hold characters outside ASCII, such as ë and the curly apostrophe, so they are
    // decoded as UTF-8 explicitly.
    const auto tr = [this](const char* en, const char* af) {
        return texts(QString::fromUtf8(en), QString::fromUtf8(af));
    };
    if (launch_.mission.cognitiveStep) {
        if (game == QLatin1String("space_radar"))
            return tr("Compare each signal with the target. Tap Scan only for an exact match; "
                      "otherwise wait. Shapes, corner marks and bars all matter.",
                      "Vergelyk elke sein met die teiken. Tik Skandeer net vir ’n presiese "
                      "pasmaat; wag andersins. Vorms, hoekmerke en strepe tel almal.");
        if (game == QLatin1String("cargo_recall"))
            return tr("Remember the symbols in numbered order. When they disappear, answer the "
                      "position question. Later challenges also count from the end.",
                      "Onthou die simbole in genommerde volgorde. Wanneer hulle verdwyn, "
                      "beantwoord die posisievraag. Latere uitdagings tel ook van die einde af.");
        if (game == QLatin1String("space_scan"))
            return tr("Match the whole pattern exactly. Check each shape, corner mark, fill and "
                      "bar before the time runs out.",
                      "Pas die hele patroon presies. Kyk na elke vorm, hoekmerk, vulsel en "
                      "streep voordat die tyd verstryk.");
        return tr("Read the rule before every answer. Choose the ink colour, written word or "
                  "frame colour. In later challenges, use only the centre word and ignore the "
                  "others.",
                  "Lees die reël voor elke antwoord. Kies die inkkleur, geskrewe woord of "
                  "raamkleur. Gebruik in latere uitdagings net die middelste woord en ignoreer "
                  "die ander.");
    }
    if (game == QLatin1String("space_radar"))
        return tr("Tap Launch when a STAR appears. Wait when a diamond appears. Watch each signal "
                  "carefully.",
                  "Tik Lanseer wanneer ’n STER verskyn. Wag wanneer ’n diamant verskyn. Kyk mooi "
                  "na elke sein.");
    if (game == QLatin1String("cargo_recall"))
        return tr("Remember the cargo in order. After it disappears, choose the cargo at the "
                  "requested position.",
                  "Onthou die vrag in volgorde. Nadat dit verdwyn, kies die vrag in die gevraagde "
                  "posisie.");
    if (game == QLatin1String("colour_clash"))
        return tr("The rule changes every round: sometimes choose the ink colour, sometimes the "
                  "written word. Accuracy comes first.",
                  "Die reël verander elke rondte: kies soms die inkkleur, soms die geskrewe "
                  "woord. Akkuraatheid kom eerste.");
    if (game == QLatin1String("story_detective"))
        return tr("Read the short story. Use its clues to choose an answer. You can look back at "
                  "the story.",
                  "Lees die kort storie. Gebruik die leidrade om te antwoord. Jy kan weer na die "
                  "storie kyk.");
    if (game == QLatin1String("word_rocket"))
        return tr("Read each sentence and choose the word that makes sense.",
                  "Lees elke sin en kies die woord wat sin maak.");
    if (game == QLatin1String("mission_supplies"))
        return tr("Help Vessa plan supplies. Read each problem and choose the correct number.",
                  "Help Vessa om voorrade te beplan. Lees elke woordsom en kies die regte getal.");
    if (game == QLatin1String("alien_riddles"))
        return tr("Follow the pattern and work out what comes next.",
                  "Volg die patroon en werk uit wat volgende kom.");
    if (game == QLatin1String("space_scan"))
        return tr("Look closely and find exactly the same shape.",
                  "Kyk mooi en vind presies dieselfde vorm.");
    return tr("Solve the sums to power your rocket. Each answer helps you practise.",
              "Los die somme op om jou vuurpyl krag te gee. Elke antwoord help jou oefen.");
}

// Replaces the whole page instead of updating it, so a page builder can read the flow once and
// needs no code for later changes. After closeWith() has set closing_, changes are ignored and the
// last page stays up.
void ArcadeMissionScreen::rebuild() {
    if (closing_)
        return;
    // The reward summary and the XP burst live across pages: they celebrate once.
    if (summary_)
        summary_->setParent(nullptr);
    if (burst_)
        burst_->setParent(nullptr);
    // A rebuild is often started by a click on a button inside this very page, so the page is
    // deleted later, from the event loop, and not under the button's running signal. Hiding it at
    // once keeps the old and new pages from showing together in the meantime.
    if (current_) {
        current_->hide();
        current_->deleteLater();
    }
    current_ = frame();
    pageBox_->addWidget(current_);
    // Keys reach keyPressEvent() through the focus, and the old page may have taken it away.
    // Giving it to the screen itself also matters to handleKey(), which leaves Enter and Space
    // alone while some child has the focus.
    if (!focusWidget() || !current_->isAncestorOf(focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

// Builds what all pages share: the status lines, the bar with back, title, sound and pause, and
// below them a scrolling panel that holds the body chosen by page(). It returns a widget without a
// parent, and rebuild() gives it one by adding it to the layout.
QWidget* ArcadeMissionScreen::frame() {
    auto* root = new QWidget;
    root->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const MissionFlow& f = *flow_;
    const bool check = launch_.mission.checkMode;

    // The line needs a time limit to announce and goes away with the results. A window of 5000 ms
    // reads as 5 seconds.
    if (const auto window = f.choiceWindowMs(); window && !f.result()) {
        auto* line = text(texts(QStringLiteral("Choose within %1 seconds · Pause anytime"),
                                QStringLiteral("Kies binne %1 sekondes · Onderbreek enige tyd"))
                              .arg(*window / 1000),
                          13, root, false, QStringLiteral("#C8D4E7"));
        line->setObjectName(QStringLiteral("choiceWindowLine"));
        column->addWidget(line);
    }
    if (f.issuing())
        column->addWidget(missionBusyBar(root));
    // Held back while paused. The rebuild after resuming shows it again if the flow still has it.
    if (f.message() && !f.paused()) {
        auto* message = text(*f.message(), 14, root, true, QStringLiteral("#FFD782"));
        message->setObjectName(QStringLiteral("missionMessage"));
        column->addWidget(message);
    }

    auto* bar = new QHBoxLayout;
    bar->setSpacing(10);
    auto* back = new SpaceIconButton(
        QStringLiteral("←"),
        check ? texts(QStringLiteral("Back to check"), QStringLiteral("Terug na toets"))
              : texts(QStringLiteral("Back to Arcade"), QStringLiteral("Terug na Arcade")),
        [this] { leave(); }, root);
    back->setObjectName(QStringLiteral("missionBack"));
    // Closed off while an issue, an answer save or a result save is under way. leave() checks
    // busy() again for itself, because it can also be reached through systemBack(), which bypasses
    // this button.
    back->setEnabled(!f.issuing() && !f.committing() && !f.saving() && !f.finishing());
    bar->addWidget(back);
    auto* title = text(ArcadeV3Copy::forLanguage(launch_.mission.language).game(launch_.definition),
                       20, root, true, QStringLiteral("white"), Qt::AlignLeft | Qt::AlignVCenter);
    title->setObjectName(QStringLiteral("missionTitle"));
    bar->addWidget(title, 1);
    // Check mode plays no sound, so it has no sound buttons either.
    if (!check) {
        const bool loaded = audio_->loaded();
        const std::weak_ptr<play::GameAudioController> a = audio_;
        auto* effects = new SpaceIconButton(
            audio_->effectsOn() ? QStringLiteral("🔊") : QStringLiteral("🔇"),
            texts(QStringLiteral("Sound effects"), QStringLiteral("Klankeffekte")),
            [a] {
                if (const auto c = a.lock())
                    async::detach(QStringLiteral("mission.effects"), c->toggleEffects());
            },
            root);
        effects->setObjectName(QStringLiteral("soundEffects"));
        effects->setEnabled(loaded);
        auto* music = new SpaceIconButton(
            audio_->musicOn() ? QStringLiteral("♫") : QStringLiteral("♪̸"),
            texts(QStringLiteral("Music"), QStringLiteral("Musiek")),
            [a] {
                if (const auto c = a.lock())
                    async::detach(QStringLiteral("mission.music"), c->toggleMusic());
            },
            root);
        music->setObjectName(QStringLiteral("music"));
        music->setEnabled(loaded);
        bar->addWidget(effects);
        bar->addWidget(music);
    }
    if (f.started() && !f.result()) {
        auto* pause = new SpaceIconButton(
            f.paused() ? QStringLiteral("▶") : QStringLiteral("⏸"),
            f.paused()
                ? texts(QStringLiteral("Resume game"), QStringLiteral("Hervat speletjie"))
                : texts(QStringLiteral("Pause game"), QStringLiteral("Onderbreek speletjie")),
            [this] { flow_->paused() ? flow_->resume() : flow_->pause(); }, root);
        pause->setObjectName(QStringLiteral("pauseGame"));
        // Resuming is not offered while the application is inactive; pausePanel() and handleKey()
        // apply the same rule.
        pause->setEnabled(!f.appInactive());
        bar->addWidget(pause);
    }
    column->addLayout(bar);

    QWidget* body = nullptr;
    switch (page()) {
    case Page::introduction:
        body = introduction();
        break;
    case Page::trial:
        body = trialView();
        break;
    case Page::feedback:
        body = feedbackView();
        break;
    case Page::paused:
        body = pausePanel();
        break;
    case Page::results:
        body = results();
        break;
    }
    auto* panel = new SpacePanel(22, std::nullopt, std::nullopt);
    panel->setObjectName(QStringLiteral("missionPanel"));
    auto* inside = new QVBoxLayout(panel);
    inside->setContentsMargins(0, 0, 0, 0);
    // The panel fills the viewport; the page keeps its own height at the top instead of
    // spreading its lines over the spare height.
    inside->addWidget(body);
    inside->addStretch(1);
    auto* scroll = new QScrollArea(root);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The first two rules let the backdrop show through. QScrollArea::setWidget() switches on
    // background filling for the widget it is given, so the viewport's child has to be made
    // transparent here as well as the area itself.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea{background:transparent;}"
                       "QScrollArea > #qt_scrollarea_viewport > QWidget{background:transparent;}"
                       "QScrollBar:vertical{background:transparent;width:10px;}"
                       "QScrollBar::handle:vertical{background:rgba(196,176,255,0.35);"
                       "border-radius:5px;min-height:32px;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget;
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto* centred = new QHBoxLayout(holder);
    centred->setContentsMargins(0, 0, 0, 0);
    // Shares the width 1:12:1 until the panel reaches its maximum. With 700 pixels the panel gets
    // about 600 and each side about 50; with 1400 its share would be 1200, so it stops at 860 and
    // the sides take 270 each.
    centred->addStretch(1);
    panel->setMaximumWidth(860);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centred->addWidget(panel, 12);
    centred->addStretch(1);
    // Done after the holder has its layout and the panel, since QScrollArea expects the widget's
    // layout to be in place before setWidget().
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
    return root;
}

// The page before the flow starts. Outside check mode a game with an expedition gets its briefing
// and route; every other case gets the astronaut picture. Title, instruction, rounds and the start
// button are common to both.
QWidget* ArcadeMissionScreen::introduction() {
    auto* page = new QWidget;
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    const MissionFlow& f = *flow_;
    // Limits what this page shows, so 0 reads as 1 and 9 as 5. The level in launch_.mission is
    // left as it is.
    const int level = std::clamp(launch_.mission.level, 1, 5);
    const auto expedition = LumarokExpedition::find(launch_.definition.id);
    if (!launch_.mission.checkMode && expedition) {
        column->addWidget(new LumarokBriefing(*expedition, level, launch_.mission.language, page));
        column->addWidget(new LumarokRoute(*expedition, 0, 8, 96, page));
    } else {
        auto* cow = new QLabel(page);
        cow->setObjectName(QStringLiteral("astronautCow"));
        const QPixmap picture(screenAsset(space::kDefaultAvatar));
        // If the picture cannot be loaded the label stays empty, but it keeps its fixed height and
        // its accessible name, so the lines below do not move.
        if (!picture.isNull())
            cow->setPixmap(picture.scaledToHeight(150, Qt::SmoothTransformation));
        cow->setFixedHeight(150);
        cow->setAlignment(Qt::AlignCenter);
        cow->setAccessibleName(texts(QStringLiteral("Vessa the astronaut cow"),
                                     QStringLiteral("Vessa die ruimtekoei")));
        column->addWidget(cow);
    }
    column->addWidget(
        text(ArcadeV3Copy::forLanguage(launch_.mission.language).game(launch_.definition), 30, page,
             true));
    // The local variable hides the method of the same name, hence the explicit this-> in the call.
    auto* instruction = text(this->instruction(), 16, page, false, QStringLiteral("#D5DFEF"));
    instruction->setObjectName(QStringLiteral("missionInstruction"));
    column->addWidget(instruction);
    column->addWidget(text(texts(QStringLiteral("%1 rounds · Difficulty %2"),
                                 QStringLiteral("%1 rondtes · Moeilikheid %2"))
                               .arg(launch_.mission.rounds)
                               .arg(level),
                           15, page, true, QStringLiteral("#FFD782")));
    auto* start = new SpaceButton(
        texts(QStringLiteral("Start mission"), QStringLiteral("Begin missie")),
        [this] { flow_->start(); }, QStringLiteral("🚀"), QColor::fromRgba(space::kGold), 17, page);
    start->setObjectName(QStringLiteral("startMission"));
    // While the flow is issuing, a second start is blocked here, and frame() shows the busy bar
    // above.
    start->setEnabled(!f.issuing());
    column->addWidget(start);
    column->addWidget(text(texts(QStringLiteral("Keyboard: Enter to start or continue · 1–4 to "
                                                "choose · Esc to pause"),
                                 QStringLiteral("Sleutelbord: Enter om te begin of voort te gaan · "
                                                "1–4 om te kies · Esc om te onderbreek")),
                           13, page, false, QStringLiteral("#A9B6CC")));
    return page;
}

// Chooses the board for the current trial. A cognitive step comes first and applies in check mode
// too; then the expedition board, outside check mode; the plain board takes the rest. The first
// two get their data and callbacks through MissionBoardInputs, while plainBoard() reads the flow
// directly.
QWidget* ArcadeMissionScreen::trialView() {
    const MissionFlow& f = *flow_;
    MissionBoardInputs in;
    in.trial = f.engine().current();
    in.gameId = launch_.definition.id;
    in.language = launch_.mission.language;
    // The number of answers so far doubles as a zero-based index of the current round: after three
    // answers it is 3, which plainBoard() would show as round 4.
    in.roundIndex = f.engine().answered();
    in.total = f.engine().total();
    in.preview = f.previewing();
    in.pending = f.answerPending();
    in.saving = f.committing();
    in.onAnswer = [this](QString option) { flow_->choose(option); };
    // Commits the answer already chosen; it does not choose again.
    in.onRetry = [this] { flow_->commit(); };
    if (in.trial.cognitiveStep)
        return new CognitiveMissionBoard(std::move(in));
    const auto expedition = LumarokExpedition::find(launch_.definition.id);
    if (!launch_.mission.checkMode && expedition)
        return new LumarokMissionBoard(*expedition, std::move(in));
    return plainBoard();
}

// Shows the trial as heading, optional passage and rule, prompt and option buttons. While a
// sequence is being previewed it stops after the items, so nothing can be answered before they
// have gone.
QWidget* ArcadeMissionScreen::plainBoard() {
    const MissionFlow& f = *flow_;
    const ArcadeMissionTrial& trial = f.engine().current();
    const QString& game = launch_.definition.id;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("plainBoard"));
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(10);
    auto* heading = new QHBoxLayout;
    auto* round = text(texts(QStringLiteral("Round %1 / %2"), QStringLiteral("Rondte %1 / %2"))
                           .arg(f.engine().answered() + 1)
                           .arg(f.engine().total()),
                       15, page, true, QStringLiteral("white"), Qt::AlignLeft);
    round->setObjectName(QStringLiteral("boardRound"));
    heading->addWidget(round, 1);
    heading->addWidget(text(texts(QStringLiteral("Challenge %1"), QStringLiteral("Uitdaging %1"))
                                .arg(f.engine().level()),
                            15, page, true, QStringLiteral("#FFD782"), Qt::AlignRight));
    column->addLayout(heading);
    auto* progress = new QProgressBar(page);
    progress->setRange(0, 8);
    progress->setValue(f.engine().answered());
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    progress->setObjectName(QStringLiteral("roundProgress"));
    progress->setStyleSheet(QStringLiteral(
        "QProgressBar{background:rgba(255,255,255,0.16);border:none;border-radius:3px;}"
        "QProgressBar::chunk{background:#FFD782;border-radius:3px;}"));
    column->addWidget(progress);
    if (trial.passage) {
        auto* passage =
            text(*trial.passage, 21, page, false, QStringLiteral("white"), Qt::AlignLeft);
        passage->setObjectName(QStringLiteral("boardPassage"));
        column->addWidget(passage);
    }
    if (trial.rule)
        column->addWidget(text(*trial.rule, 16, page, true, QStringLiteral("#FFD782")));
    // Returns before the prompt and the options are created. handleKey() ignores the digit keys
    // during a preview for the same reason, so both ways of answering stay shut together.
    if (f.previewing()) {
        column->addWidget(text(
            texts(QStringLiteral("Remember this cargo"), QStringLiteral("Onthou hierdie vrag")), 18,
            page, true));
        auto* items = new QWidget(page);
        auto* flow = new widgets::FlowLayout(14, 10, Qt::AlignHCenter, items);
        // Positions count from 1, in the visible number and in the accessible name alike: the
        // first symbol is announced as "1: " followed by the symbol itself.
        for (qsizetype i = 0; i < trial.sequence.size(); ++i) {
            auto* item = new QWidget(items);
            auto* v = new QVBoxLayout(item);
            v->addWidget(text(trial.sequence[i], 40, item, true));
            v->addWidget(text(QString::number(i + 1), 14, item, false, QStringLiteral("#C8D4E7")));
            item->setAccessibleName(QString::number(i + 1) + QStringLiteral(": ") +
                                    trial.sequence[i]);
            flow->addWidget(item);
        }
        column->addWidget(items);
        return page;
    }
    const int size = game == QLatin1String("space_radar")    ? 100
                     : game == QLatin1String("colour_clash") ? 46
                                                             : 27;
    // The ink is a packed 32-bit ARGB value, and a trial without one is drawn in white.
    // QColor::name() gives red, green and blue without the alpha, so 0x80FF0000 ends up as
    // "#ff0000", fully opaque.
    const QColor ink = trial.ink ? QColor::fromRgba(quint32(*trial.ink)) : QColor(Qt::white);
    auto* prompt = text(trial.prompt, size, page, true, ink.name());
    // The number of answers so far is part of the name, so the first prompt is "mission-prompt-0"
    // and it changes from round to round.
    prompt->setObjectName(QStringLiteral("mission-prompt-") +
                          QString::number(f.engine().answered()));
    if (game == QLatin1String("space_radar"))
        announce(prompt, trial.prompt);
    column->addWidget(prompt);
    column->addWidget(
        text(trial.clue.value_or(QString()), 14, page, false, QStringLiteral("#C8D4E7")));
    QList<MissionOptionButton*> buttons;
    for (qsizetype i = 0; i < trial.options.size(); ++i) {
        MissionOptionButton::Look look;
        // The icon of an ordinary option is its number from 1, which matches the digit key that
        // handleKey() accepts for it. The radar game shows a rocket instead.
        look.fill = QColor::fromRgba(space::kGold);
        look.icon =
            game == QLatin1String("space_radar") ? QStringLiteral("🚀") : QString::number(i + 1);
        auto* b = new MissionOptionButton(
            trial.options[i], int(i + 1), look,
            texts(QStringLiteral("Option "), QStringLiteral("Keuse ")) + QString::number(i + 1));
        b->setEnabled(!f.answerPending());
        // Copied into the handler because trial is a reference into the engine, and the click
        // comes long after this method has returned.
        const QString option = trial.options[i];
        connect(b, &QAbstractButton::clicked, this, [this, option] { flow_->choose(option); });
        buttons << b;
    }
    column->addWidget(new MissionOptionGrid(
        buttons, [](int) { return 1; }, page));
    // A pending answer with no commit running still has to be stored, so a retry button appears,
    // and it commits the same answer. During a commit the busy bar takes its place, which prevents
    // a second commit from here.
    if (f.committing()) {
        column->addWidget(missionBusyBar(page));
    } else if (f.answerPending()) {
        auto* retry = new SpaceButton(
            texts(QStringLiteral("Retry answer save"),
                  QStringLiteral("Probeer antwoord weer stoor")),
            [this] { flow_->commit(); }, QStringLiteral("↻"), QColor::fromRgba(space::kGold), 14,
            page);
        retry->setObjectName(QStringLiteral("retryAnswer"));
        column->addWidget(retry);
    }
    return page;
}

// Requires the flow to have feedback, which page() has checked before frame() calls this; the
// optional is dereferenced without a test. The trial comes from answeredTrial(), whereas the
// boards read engine().current().
QWidget* ArcadeMissionScreen::feedbackView() {
    const MissionFlow& f = *flow_;
    const ArcadeMissionResponse& response = *f.feedback();
    const ArcadeMissionTrial& trial = f.answeredTrial();
    const bool check = launch_.mission.checkMode;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("feedbackView"));
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    const auto expedition = LumarokExpedition::find(launch_.definition.id);
    if (!check && expedition)
        column->addWidget(new LumarokCrewPortrait(expedition->crew, 78, page), 0, Qt::AlignHCenter);
    else
        column->addWidget(
            text(response.correct ? QStringLiteral("★") : QStringLiteral("🧭"), 48, page));
    auto* verdict =
        text(response.correct
                 ? texts(QStringLiteral("Great work!"), QStringLiteral("Mooi so!"))
                 : texts(QStringLiteral("Keep exploring!"), QStringLiteral("Hou aan ontdek!")),
             26, page, true);
    verdict->setObjectName(QStringLiteral("feedbackVerdict"));
    column->addWidget(verdict);
    // Answer, explanation and the Next button are for wrong answers and for trials that carry an
    // explanation. A correct answer without one gets just the verdict and the count; Enter still
    // reaches advance() through handleKey().
    if (trial.explanation || !response.correct) {
        if (trial.answer) {
            const QString answer = *trial.answer;
            const QString label = texts(QStringLiteral("Answer:"), QStringLiteral("Antwoord:"));
            // Tries the richest form first: a pattern picture, then expedition symbols, then plain
            // text. The symbols are left out in check mode, so such an answer is written as text
            // there.
            if (CognitivePattern::supports(answer)) {
                column->addWidget(text(label, 16, page, true));
                column->addWidget(new CognitivePatternView(answer, launch_.mission.language, 150,
                                                           QColor::fromRgba(kPatternColour), page),
                                  0, Qt::AlignHCenter);
            } else if (!check && LumarokSymbolText::supports(answer)) {
                column->addWidget(text(label, 16, page, true));
                column->addWidget(new LumarokSymbols(answer, launch_.mission.language, 36,
                                                     QColor(Qt::white), page));
            } else {
                auto* line = text(label + QLatin1Char(' ') + answer, 18, page, true);
                line->setObjectName(QStringLiteral("feedbackAnswer"));
                column->addWidget(line);
            }
        }
        if (trial.explanation) {
            auto* why = text(*trial.explanation, 16, page, false, QStringLiteral("#D5DFEF"));
            why->setObjectName(QStringLiteral("feedbackExplanation"));
            column->addWidget(why);
        }
        if (launch_.definition.id == QLatin1String("space_radar"))
            column->addWidget(text(
                launch_.mission.cognitiveStep
                    ? texts(QStringLiteral("Tap only when every detail matches the target."),
                            QStringLiteral("Tik net wanneer elke besonderheid by die teiken pas."))
                    : texts(QStringLiteral("Tap the star. Wait for the diamond."),
                            QStringLiteral("Tik die ster. Wag vir die diamant.")),
                15, page, false, QStringLiteral("#D5DFEF")));
        auto* next = new SpaceButton(
            texts(QStringLiteral("Next"), QStringLiteral("Volgende")), [this] { flow_->advance(); },
            QStringLiteral("➜"), QColor::fromRgba(space::kGold), 16, page);
        next->setObjectName(QStringLiteral("nextTrial"));
        column->addWidget(next);
    }
    // Uses the count as it stands, while plainBoard() adds one for the round being played. With
    // three answers this says 3, and the next board says round 4.
    auto* count = text(texts(QStringLiteral("Answer %1 of %2 recorded"),
                             QStringLiteral("Antwoord %1 van %2 aangeteken"))
                           .arg(f.engine().answered())
                           .arg(f.engine().total()),
                       13, page, false, QStringLiteral("#A9B6CC"));
    count->setObjectName(QStringLiteral("answersRecorded"));
    column->addWidget(count);
    return page;
}

// Hides the trial completely while the game is paused. Its button, the one in the bar, Escape and
// Enter all lead to the same resume().
QWidget* ArcadeMissionScreen::pausePanel() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pausePanel"));
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(14);
    column->addWidget(text(QStringLiteral("⏸"), 64, page, true));
    column->addWidget(
        text(texts(QStringLiteral("Game paused"), QStringLiteral("Speletjie onderbreek")), 26, page,
             true));
    column->addWidget(text(texts(QStringLiteral("Take your time. The timer is stopped. Resume when "
                                                "you are ready."),
                                 QStringLiteral("Neem jou tyd. Die tydhouer is gestop. Hervat "
                                                "wanneer jy gereed is.")),
                           16, page, false, QStringLiteral("#D5DFEF")));
    auto* resume = new SpaceButton(
        texts(QStringLiteral("Resume game"), QStringLiteral("Hervat speletjie")),
        [this] { flow_->resume(); }, QStringLiteral("▶"), QColor::fromRgba(space::kGold), 17, page);
    resume->setObjectName(QStringLiteral("resumeGame"));
    resume->setEnabled(!flow_->appInactive());
    column->addWidget(resume);
    return page;
}

// Requires a result, which page() has checked. The page is built several times while a result is
// being finished, saved and rewarded, so everything here has to bear being repeated, including the
// calls to afterSave and the reuse of the summary and the burst.
QWidget* ArcadeMissionScreen::results() {
    const MissionFlow& f = *flow_;
    const ArcadeGameSession& s = *f.result();
    const bool check = launch_.mission.checkMode;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("missionResults"));
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    const auto expedition = LumarokExpedition::find(launch_.definition.id);
    if (!check && expedition)
        column->addWidget(new LumarokCrewPortrait(expedition->crew, 74, page), 0, Qt::AlignHCenter);
    else
        column->addWidget(text(QStringLiteral("✨"), 48, page));
    column->addWidget(
        text(texts(QStringLiteral("Mission complete!"), QStringLiteral("Missie voltooi!")), 28,
             page, true));
    auto* score =
        text(QString::number(s.correct) + QStringLiteral(" / ") + QString::number(s.attempts), 44,
             page, true, QStringLiteral("#FFD782"));
    score->setObjectName(QStringLiteral("resultScore"));
    column->addWidget(score);
    column->addWidget(
        text(texts(QStringLiteral("correct answers"), QStringLiteral("korrekte antwoorde")), 14,
             page, false, QStringLiteral("#C8D4E7")));
    auto* figures = new QHBoxLayout;
    const auto figure = [&](const QString& value, const QString& caption, const char* name) {
        auto* box = new QWidget(page);
        auto* v = new QVBoxLayout(box);
        auto* number = text(value, 24, box, true);
        number->setObjectName(QLatin1String(name));
        v->addWidget(number);
        v->addWidget(text(caption, 13, box, false, QStringLiteral("#C8D4E7")));
        figures->addWidget(box);
    };
    // Accuracy is a fraction, so 0.875 becomes 87.5 and is rounded to 88%. A missing value shows
    // as 0%.
    figure(QString::number(std::lround(s.accuracy.value_or(0) * 100)) + QStringLiteral("%"),
           texts(QStringLiteral("Accuracy"), QStringLiteral("Akkuraatheid")), "resultAccuracy");
    // The session counts milliseconds and the helper takes microseconds, hence the factor of 1000.
    figure(QString::number(utils::ReadingTiming::displaySecondsRemaining(
               utils::ReadingTiming::Micros(s.durationMs * 1000))) +
               QStringLiteral("s"),
           texts(QStringLiteral("Active play"), QStringLiteral("Aktiewe spel")), "resultSeconds");
    figure(QString::number(s.highestStreak.value_or(0)),
           texts(QStringLiteral("Best streak"), QStringLiteral("Beste reeks")), "resultStreak");
    column->addLayout(figures);
    // This line depends on the omission count being present. A missing commission count beside it
    // is shown as 0.
    if (s.omissionErrors)
        column->addWidget(text(texts(QStringLiteral("Missed stars: %1 · Tapped diamonds: %2"),
                                     QStringLiteral("Gemiste sterre: %1 · Getikte diamante: %2"))
                                   .arg(*s.omissionErrors)
                                   .arg(s.commissionErrors.value_or(0)),
                               15, page, false, QStringLiteral("#D5DFEF")));
    // The first state that applies wins, so work in progress hides an older message, and a saved
    // result hides it too. If none applies the line stays empty.
    QString status;
    if (f.finishing())
        status = texts(QStringLiteral("Game complete. Checking rewards…"),
                       QStringLiteral("Speletjie voltooi. Belonings word nagegaan…"));
    else if (f.saving())
        status = check ? texts(QStringLiteral("Recording your activity…"),
                               QStringLiteral("Jou aktiwiteit word aangeteken…"))
                       : texts(QStringLiteral("Saving your mission…"),
                               QStringLiteral("Jou missie word gestoor…"));
    else if (f.saved())
        status = check ? texts(QStringLiteral("Activity completed. Return to your check to "
                                              "continue."),
                               QStringLiteral("Aktiwiteit voltooi. Gaan terug na jou toets om "
                                              "voort te gaan."))
                       : texts(QStringLiteral("Result saved. Keep exploring at your own pace."),
                               QStringLiteral("Uitslag gestoor. Ontdek teen jou eie pas."));
    else if (f.message())
        status = *f.message();
    auto* statusLine = text(status, 15, page, true, QStringLiteral("#87E6C3"));
    statusLine->setObjectName(QStringLiteral("resultStatus"));
    column->addWidget(statusLine);
    // Called again for each rebuild of a saved result, and the widget it returns dies with the
    // page that receives it. The callback must therefore return a new widget each time, or null
    // for none.
    if (f.saved() && launch_.afterSave)
        if (QWidget* extra = launch_.afterSave())
            column->addWidget(extra);
    const std::shared_ptr<MissionRewards>& rewards = launch_.mission.rewards;
    if (rewards) {
        const auto reward = rewards->result();
        const auto notice = rewards->notice();
        gamification::ArcadeRewardSummary::Inputs in;
        // Built from the student and the session, so it stays the same through all rebuilds of one
        // result and changes with the next round.
        in.roundKey = launch_.mission.studentSlug + QLatin1Char(':') + s.sessionId;
        // Until the reward is known, its three fields keep their defaults and the summary has just
        // the notice and the pending flag to go by.
        if (reward) {
            in.xp = reward->xp;
            in.razurUnits = reward->razurUnits;
            in.reason = reward->reason;
        }
        in.notice = notice;
        // Looks for the lower-case word "pending" in the notice text, so rewording that notice
        // changes what the summary shows.
        in.isPending = f.finishing() || (notice && notice->contains(QLatin1String("pending")));
        in.afrikaans = f.afrikaans();
        // Created once, then updated in place. A new summary for each rebuild would celebrate the
        // same reward again.
        if (!summary_) {
            summary_ = new gamification::ArcadeRewardSummary(in);
            summary_->setObjectName(QStringLiteral("missionRewardSummary"));
        } else {
            summary_->setInputs(in);
        }
        column->addWidget(summary_);
    }
    // The practice burst stands in for an issued reward: it needs a saved result with XP above
    // zero, and it is left out once the rewards report that they were issued, so a player does not
    // see both.
    if (f.saved() && s.practiceXp > 0 && !(rewards && rewards->issued())) {
        const QString key = QStringLiteral("practice-xp-") + s.sessionId;
        // The same session reuses its burst, so a rebuild does not replay it. After another round
        // the session id differs, and the old burst is deleted at once; rebuild() has already
        // taken it out of its page. Deleting a null pointer on first use does nothing.
        if (!burst_ || burstKey_ != key) {
            delete burst_.data();
            burst_ = new ArcadePracticeXpBurst(s.practiceXp, f.afrikaans());
            burstKey_ = key;
        }
        column->addWidget(burst_);
    }
    // A message that remains once finishing is over offers another save. The button stays visible
    // but disabled while that save runs.
    if (f.message() && !f.finishing()) {
        auto* retry = new SpaceButton(
            texts(QStringLiteral("Retry save"), QStringLiteral("Probeer weer stoor")),
            [this] { flow_->save(); }, QStringLiteral("➜"), QColor::fromRgba(space::kGold), 15,
            page);
        retry->setObjectName(QStringLiteral("retrySave"));
        retry->setEnabled(!f.saving());
        column->addWidget(retry);
    }
    auto* row = new QHBoxLayout;
    auto* back = new SpaceButton(
        check ? texts(QStringLiteral("Back to check"), QStringLiteral("Terug na toets"))
              : texts(QStringLiteral("Back to Arcade"), QStringLiteral("Terug na Arcade")),
        [this] { closeWith(flow_->result()); }, QStringLiteral("←"), QColor::fromRgb(0x8CDFF7), 15,
        page);
    back->setObjectName(QStringLiteral("backFromResults"));
    // Both buttons in this row wait for a saved result. Until then the way out is the arrow in the
    // bar or the system's back, which go through leaveAllowed() and may ask first.
    back->setEnabled(f.saved() && !f.saving());
    row->addWidget(back);
    if (!check) {
        auto* again = new SpaceButton(
            texts(QStringLiteral("Play again"), QStringLiteral("Speel weer")),
            [this] { flow_->playAgain(); }, QStringLiteral("↻"), QColor::fromRgba(space::kGold), 15,
            page);
        again->setObjectName(QStringLiteral("playAgain"));
        again->setEnabled(f.saved() && !f.saving());
        row->addWidget(again);
    }
    column->addLayout(row);
    return page;
}

// Returns true when the key has been dealt with, even if it led to nothing, so our keys do not
// travel on to a parent. The tests run from the broadest block to the narrowest, and each later
// step relies on the earlier ones having ruled out its exceptions. On the results page every key
// is refused and left to the focused widgets.
bool ArcadeMissionScreen::handleKey(int key) {
    const MissionFlow& f = *flow_;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool space = key == Qt::Key_Space;
    // Relies on Key_1 to Key_4 having consecutive values, as does the subtraction further down.
    const bool digit = key >= Qt::Key_1 && key <= Qt::Key_4;
    const bool ours = key == Qt::Key_Escape || enter || space || digit;
    if (f.result() || !ours)
        return false;
    QWidget* focus = focusWidget();
    // Enter and Space belong to a focused button or other child. Taking them here as well could
    // make one press act twice.
    if ((enter || space) && focus && focus != this)
        return false;
    // Swallows the key, so nothing in the game moves behind the leave dialog or while the
    // application is inactive.
    if (f.dialogOpen() || f.appInactive())
        return true;
    // Handled before the busy test, so a game can be paused while the flow is at work. Before the
    // start, Escape is swallowed without effect.
    if (key == Qt::Key_Escape) {
        if (f.started())
            f.paused() ? flow_->resume() : flow_->pause();
        return true;
    }
    if (f.busy())
        return true;
    if (f.paused()) {
        if (enter)
            flow_->resume();
        return true;
    }
    if (!f.started()) {
        if (enter)
            flow_->start();
        return true;
    }
    if (f.feedback()) {
        if (enter)
            flow_->advance();
        return true;
    }
    // With an answer waiting to be stored, Enter repeats the commit and digits are ignored, so the
    // chosen option cannot be swapped for another.
    if (f.answerPending()) {
        if (enter)
            flow_->commit();
        return true;
    }
    if (f.previewing())
        return true;
    const QStringList& options = f.engine().current().options;
    if (digit) {
        // Key 3 gives index 2, the third option. If the trial has just two options, the press is
        // ignored.
        const int n = key - Qt::Key_1;
        if (n < options.size())
            flow_->choose(options[n]);
    } else if (space && launch_.definition.id == QLatin1String("space_radar") &&
               !options.isEmpty()) {
        // In the radar game Space takes the first option. In other games it is swallowed without
        // effect.
        flow_->choose(options.front());
    }
    return true;
}

// Repeats from a held key are not handled here, so holding Enter cannot run from the feedback
// through several steps. They go to the base class with the keys handleKey() refuses.
void ArcadeMissionScreen::keyPressEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat() && handleKey(event->key())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ArcadeMissionScreen::setApplicationActive(bool active) {
    flow_->setAppActive(active);
}

// The way out for the arrow button, and for systemBack() when leaving is not free. It does nothing
// while the flow is busy, while the dialog is already open or once the screen is closing, so a
// second dialog cannot appear.
void ArcadeMissionScreen::leave() {
    const MissionFlow& f = *flow_;
    if (f.busy() || f.dialogOpen() || closing_)
        return;
    if (f.leaveAllowed()) {
        // An unsaved result is not handed back: the caller gets a session if it was saved and an
        // empty optional otherwise.
        closeWith(f.saved() ? f.result() : std::nullopt);
        return;
    }
    ui::runOn(this, askToLeave());
}

// Checks leaveAllowed() first, without the busy test, so a mission that may be left closes at
// once. In the other case leave() applies its own guards and asks.
void ArcadeMissionScreen::systemBack() {
    if (flow_->leaveAllowed())
        closeWith(flow_->saved() ? flow_->result() : std::nullopt);
    else
        leave();
}

// Refuses the close in every case and starts our own way out instead. When leaving is allowed,
// closeWith() ends the screen itself, with the result the route would not know about; otherwise
// the player is asked first.
bool ArcadeMissionScreen::routeMayClose() {
    systemBack();
    return false;
}

// Pauses the game, asks, then either leaves or restores what was there before. While the dialog is
// marked open, handleKey() swallows the game's keys and leave() refuses to start again, so the
// mark has to be cleared before either outcome.
async::OwnedTask ArcadeMissionScreen::askToLeave() {
    // Noted before the pause below, so that a player who had paused already comes back to a paused
    // game and not to a running timer.
    const bool wasPaused = flow_->paused();
    flow_->pause();
    flow_->setDialogOpen(true);
    auto* layer = new LeaveLayer(this, *flow_);
    layer->setObjectName(QStringLiteral("leaveConfirmation"));
    layer->open();
    auto answered = support::ModalLayer::wait(layer->state());
    const std::optional<int> answer = co_await std::move(answered);
    flow_->setDialogOpen(false);
    // Leaving needs the explicit answer 1. Staying gives 0, and a dismissal by the barrier or
    // Escape gives an empty optional, which does not equal 1 either, so both fall through to
    // staying.
    if (answer == 1) {
        closeWith(flow_->saved() ? flow_->result() : std::nullopt);
        co_return;
    }
    if (!wasPaused)
        flow_->resume();
}

// The single exit of the screen; later calls return at once. A close_ callback, if set, receives
// the session and the navigator is left alone. Otherwise the navigator pops the page, with an
// empty QVariant when there is no session to report.
void ArcadeMissionScreen::closeWith(std::optional<ArcadeGameSession> session) {
    if (closing_)
        return;
    // Set before the flow is closed, so that a change signalled during close() finds rebuild()
    // already switched off.
    closing_ = true;
    flow_->close();
    if (close_) {
        close_(std::move(session));
        return;
    }
    if (app::Navigator* nav = app::Navigator::of(this))
        nav->pop(session ? QVariant::fromValue(*session) : QVariant());
}

// Registers the screen as one that is pushed with arguments: the launch comes from the argument
// map and the services from the context. The constructor throws if those services are missing, so
// they have to be provided before the screen is pushed.
void registerArcadeMissionScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("ArcadeMissionScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                               return new ArcadeMissionScreen(
                                   c.service(kArcadeMissionServices),
                                   ui::screenArgument(o, kArcadeMissionLaunch));
                           });
}

} // namespace tessaly::arcade

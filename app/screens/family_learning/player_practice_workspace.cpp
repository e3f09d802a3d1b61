/*
 * Draws a parent's practice workspace for one child, with its tabs, game picks and send bar, from
 * a PracticeWorkspaceState that the page owns. The first show event starts the state; from then on
 * its changed signal leads to render(), which picks one of three pages, rebuilds the frame if the
 * page differs and then refreshes what is on it. Clicks on tabs, games and the send button call
 * the state instead of altering the page themselves, so what is shown follows from the state. Tab
 * contents are built when first needed, and text signatures spare widgets that would look the
 * same. Sending passes through a confirmation dialog, awaited as a coroutine.
 */
#include "app/screens/family_learning/player_practice_workspace.h"

#include "app/core/platform/ui_platform.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/learning_paths.h"
#include "app/features/gamification/arcade/arcade_v3_copy.h"
#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal_services.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/screens/family_kit/session_scoped_content.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_learning/learning_hub_screen.h"
#include "app/screens/family_learning/parent_arcade_insights.h"
#include "app/screens/family_presentation/player_sections.h"
#include "app/screens/family_school_records/school_widgets.h"
#include "app/screens/gamification/arcade/widgets/kid_game_library.h"
#include "app/services/scope_changes.h"
#include "app/ui/desktop_workspace.h"
#include "app/ui/language_scope.h"
#include "app/ui/theme.h"
#include "app/ui/zovu_look.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/store_asset_image.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly::family {

using namespace school_ui;

namespace {

// The position here is the tab number used across the page: in the state, the stack, the built
// contents and the overview tiles. The loops over tabs run to 5 and the rail finds its tab by the
// label text, so labels must stay distinct, and a changed order or length has to be carried
// through all of those places.
const QStringList kWorkspaceTabs{QStringLiteral("Overview"), QStringLiteral("Practice plan"),
                                 QStringLiteral("Insights"), QStringLiteral("Skill Packs"),
                                 QStringLiteral("Checks")};
// Read with the same index as the labels above, so both lists must keep the same order and length.
const QStringList kWorkspaceGlyphs{QStringLiteral("▦"), QStringLiteral("🚀"), QStringLiteral("📈"),
                                   QStringLiteral("📖"), QStringLiteral("✔")};
const QColor kWorkspaceSuccess = QColor::fromRgba(zovu::kMint);
const QColor kWorkspaceWarning = QColor::fromRgba(zovu::kPeach);

// A control may be dropped from inside its own signal (a pick's switch, a tab chip): it goes
// once control is back in the event loop.
void workspaceDrop(QWidget* w) {
    // Layout items that hold a stretch or a nested layout have no widget, so the clearing loops
    // may pass null here.
    if (!w)
        return;
    // Deletion waits for the event loop, so the widget is hidden at once; otherwise the old one
    // could still show beside its replacement.
    w->hide();
    w->deleteLater();
}

// Player names, game titles and messages pass through here. With automatic format detection, a
// text holding tags would be drawn as rich text; plain format shows it as typed.
QLabel* workspacePlain(QLabel* l) {
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

// The colour's name has the form #rrggbb, so any transparency in the colour passed in is lost.
QLabel* workspaceColoured(const QString& text, const QColor& colour, const QString& name) {
    auto* l = workspacePlain(label(text, Text::body, name));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return l;
}

// Without a language scope for the widget the copy is English. The scope is looked up from the
// widget given, so the answer depends on where that widget sits at the moment of the call.
arcade::ArcadeV3Copy workspaceArcadeCopy(const QWidget* w) {
    const ui::TessalyLanguageScope* scope = ui::TessalyLanguageScope::of(w);
    return arcade::ArcadeV3Copy::forLanguage(scope ? scope->code() : QStringLiteral("en"));
}

// The scroll area takes ownership of the content and is itself returned without a parent; the
// caller must put it into a layout. The horizontal bar is off, so content has to wrap or shrink to
// fit the width.
QScrollArea* workspaceScroll(QWidget* content, const QString& name) {
    // The page's dark look behind the list, not the viewport's default fill.
    applyLook(content);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

// The game's tile picture, rounded and cut to cover its 64-pixel square.
class WorkspaceTilePicture : public QWidget {
public:
    explicit WorkspaceTilePicture(const QImage& image) : image_(image) { setFixedSize(64, 64); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        // The clip is set before the null check, so the plain placeholder gets the same round
        // corners as a picture.
        p.setClipPath(clip);
        if (image_.isNull()) {
            p.fillRect(rect(), QColor::fromRgba(zovu::kSurface));
            return;
        }
        // Expanding keeps the proportions and lets the longer side overflow. A 160×80 picture
        // becomes 128×64, is drawn from x = (64 − 128) / 2 = −32, and so loses 32 pixels on the
        // left and on the right to the clip.
        const QSizeF size =
            QSizeF(image_.size()).scaled(QSizeF(QWidget::size()), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF((width() - size.width()) / 2, (height() - size.height()) / 2,
                           size.width(), size.height()),
                    image_);
    }

private:
    QImage image_;
};

} // namespace

// One playable game: its check box and, while picked, the pick's controls. Redraws the
// controls only when what they show changed, so a pick elsewhere leaves it alone.
class PracticeGamePanel : public QWidget {
public:
    // Builds the part that stays: picture, title, subtitle and check box. The subtitle is empty
    // and there are no pick controls until sync() runs, so a new panel needs one sync before it is
    // shown. The state is borrowed and must outlive the panel.
    PracticeGamePanel(const arcade::ArcadeGameDefinition& game, const QString& title,
                      const QImage& picture, PracticeWorkspaceState* state)
        : game_(game.id), state_(state) {
        setObjectName(QStringLiteral("workspace-game-") + game.id);
        auto* content = new QWidget;
        column_ = new QVBoxLayout(content);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(10);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new WorkspaceTilePicture(picture));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(workspacePlain(label(title, Text::heading)));
        subtitle_ = workspacePlain(label(QString(), Text::small));
        texts->addWidget(subtitle_);
        row->addLayout(texts, 1);
        box_ = new QCheckBox;
        box_->setObjectName(QStringLiteral("workspace-pick-") + game.id);
        box_->setAccessibleName(game.title);
        // The clicked signal comes from the user alone. The toggled signal would also fire when
        // sync() sets the box from the state, and would feed that change back as a new pick.
        connect(box_, &QCheckBox::clicked, this, [this](bool on) {
            if (on)
                state_->pickGame(game_);
            else
                state_->unpickGame(game_);
        });
        row->addWidget(box_);
        column_->addLayout(row);
        auto* panel = new ZovuPanel(content, QColor::fromRgba(zovu::kLavender), 18);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(panel);
    }

    // Brings the panel in line with the state; renderPractice() calls it after state changes. The
    // subtitle and check box are updated in place, while the pick's controls are replaced as a
    // whole when their signature differs.
    void sync() {
        const PracticePick* pick = state_->pick(game_);
        // Two separate gates: this one governs picking, level and language, while the edit flag
        // governs the reward controls. A pick can therefore be adjustable while its reward is
        // locked.
        const bool usable = state_->current() && !state_->sending();
        const bool edit = state_->edit();
        // The reward options are asked for through a pick, but an unpicked game has none, so a
        // stand-alone one is filled with the game's first level and the default language. The
        // subtitle thus speaks for that level, not for the level now chosen. The game must have at
        // least one step, as taking the first of an empty list is not allowed.
        PracticePick probe;
        probe.game = game_;
        probe.band = arcade::DevelopmentalCatalogue::byId(game_).steps.constFirst();
        probe.language = state_->defaultLanguage();
        const QString subtitle =
            state_->options(probe).isEmpty()
                ? QStringLiteral("Practice game · Zovu eligibility checked by level")
                : QStringLiteral("Optional Zovu reward available");
        if (subtitle_->text() != subtitle)
            subtitle_->setText(subtitle);
        // The box is set from the state even right after a click, so it shows whether the game
        // really is picked and not merely what was pressed.
        box_->setChecked(pick != nullptr);
        box_->setEnabled(usable);
        // Joins the values the controls are drawn from. Going from 5 to 10 stars changes the third
        // field and causes a rebuild; a pick in another game leaves the text equal and the open
        // controls untouched. Anything new that controls() shows must be added here, or it will go
        // stale. With no pick the text is empty, which equals the initial value, so an unpicked
        // game builds nothing.
        QString signature;
        if (pick)
            signature = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                            .arg(pick->band)
                            .arg(pick->language)
                            .arg(pick->stars)
                            .arg(pick->minimumAccuracyPercent)
                            .arg(pick->confirmed)
                            .arg(usable)
                            .arg(edit)
                            .arg(state_->options(*pick).isEmpty())
                            .arg(state_->availability(*pick));
        if (signature == signature_)
            return;
        signature_ = signature;
        // This can run inside the activated signal of a combo box that sits in these very
        // controls, so they leave the layout now but are deleted later.
        if (controls_) {
            column_->removeWidget(controls_);
            workspaceDrop(controls_);
        }
        // Cleared before the test for a pick, so that unpicking leaves no pointer to the dropped
        // controls.
        controls_ = nullptr;
        if (pick)
            column_->addWidget(controls_ = controls(*pick, usable, edit));
    }

private:
    // The game id ends the object name because every game panel has controls with the same base
    // names.
    QComboBox* combo(const QString& name, bool enabled) {
        auto* c = new QComboBox;
        c->setObjectName(name + QStringLiteral("-") + game_);
        c->setEnabled(enabled);
        return c;
    }

    // Builds the controls from the pick as it is now. The handlers capture the panel and look the
    // game up by id again; they do not hold the pick reference, which need not outlast this call.
    QWidget* controls(const PracticePick& pick, bool usable, bool edit) {
        auto* box = new QWidget;
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(8);
        auto* selects = new QHBoxLayout;
        auto* level = combo(QStringLiteral("workspace-level"), usable);
        // The step travels as item data, so the handler sends the state a level number, not a row.
        // With steps 2, 4 and 6, choosing the second row sends 4.
        for (int step : arcade::DevelopmentalCatalogue::byId(game_).steps)
            level->addItem(QStringLiteral("Level %1").arg(step), step);
        level->setCurrentIndex(level->findData(pick.band));
        // The activated signal is raised by a user's choice and not by setCurrentIndex, so filling
        // in the saved value changes nothing in the state. The other combo boxes here rely on the
        // same rule.
        connect(level, &QComboBox::activated, this,
                [this, level](int i) { state_->setBand(game_, level->itemData(i).toInt()); });
        auto* language = combo(QStringLiteral("workspace-language"), usable);
        language->addItem(QStringLiteral("English"), QStringLiteral("en"));
        language->addItem(QStringLiteral("Afrikaans"), QStringLiteral("af"));
        language->setCurrentIndex(language->findData(pick.language));
        connect(language, &QComboBox::activated, this, [this, language](int i) {
            state_->setLanguage(game_, language->itemData(i).toString());
        });
        selects->addWidget(level, 1);
        selects->addWidget(language, 1);
        col->addLayout(selects);
        auto* zovu = new QHBoxLayout;
        auto* zovuTexts = new QVBoxLayout;
        zovuTexts->addWidget(
            workspacePlain(label(QStringLiteral("Add a Zovu reward"), Text::body)));
        zovuTexts->addWidget(
            workspacePlain(label(state_->availability(pick), Text::small,
                                 QStringLiteral("workspace-availability-") + game_)));
        zovu->addLayout(zovuTexts, 1);
        auto* on = new QCheckBox;
        on->setObjectName(QStringLiteral("workspace-zovu-") + game_);
        on->setAccessibleName(QStringLiteral("Add a Zovu reward"));
        // A star count of zero means a pick without a reward; there is no separate flag for it.
        on->setChecked(pick.stars > 0);
        // Without options for this level and language the switch is disabled, and the availability
        // text beside it comes from the state too.
        on->setEnabled(edit && !state_->options(pick).isEmpty());
        connect(on, &QCheckBox::clicked, this, [this](bool v) { state_->setZovu(game_, v); });
        zovu->addWidget(on);
        col->addLayout(zovu);
        if (pick.stars >= 1) {
            auto* amounts = new QHBoxLayout;
            auto* stars = combo(QStringLiteral("workspace-stars"), edit);
            for (int n : {1, 2, 3, 5, 10, 20})
                stars->addItem(QStringLiteral("%1 Raviz").arg(n), n);
            // An amount outside the list is not found, which gives index −1 and an empty box: 7
            // stars would show no choice, while 5 selects the fourth entry.
            stars->setCurrentIndex(stars->findData(pick.stars));
            connect(stars, &QComboBox::activated, this,
                    [this, stars](int i) { state_->setStars(game_, stars->itemData(i).toInt()); });
            amounts->addWidget(stars, 1);
            // Mission mode offers the amount but no accuracy condition.
            if (!state_->inputs().missionMode) {
                auto* accuracy = combo(QStringLiteral("workspace-accuracy"), edit);
                // Zero stands for no minimum: finishing is enough. The other entries carry their
                // percentage as data.
                accuracy->addItem(QStringLiteral("Complete activity"), 0);
                for (int n : {50, 75, 90, 100})
                    accuracy->addItem(QStringLiteral("At least %1%").arg(n), n);
                accuracy->setCurrentIndex(accuracy->findData(pick.minimumAccuracyPercent));
                connect(accuracy, &QComboBox::activated, this, [this, accuracy](int i) {
                    state_->setMinimumAccuracy(game_, accuracy->itemData(i).toInt());
                });
                amounts->addWidget(accuracy, 1);
            }
            col->addLayout(amounts);
        }
        if (pick.confirmed)
            col->addWidget(workspaceColoured(QStringLiteral("✓ Zovu mission confirmed"),
                                             kWorkspaceSuccess,
                                             QStringLiteral("workspace-confirmed-") + game_));
        return box;
    }

    // Kept as an id instead of a reference to the game definition, so the panel and its handlers
    // do not depend on the lifetime of the catalogue entry passed in.
    QString game_;
    PracticeWorkspaceState* state_;
    QVBoxLayout* column_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QCheckBox* box_ = nullptr;
    QWidget* controls_ = nullptr;
    // The signature of the controls now shown; empty while the game is not picked.
    QString signature_;
};

WorkspaceTabBar workspaceTabBarFor(QSize window, double textScale) {
    if (ui::desktopWorkspaceAvailableFor(window, textScale))
        return WorkspaceTabBar::rail;
    if (window.width() < 360 || textScale > 1.3)
        return WorkspaceTabBar::dropDown;
    return WorkspaceTabBar::chips;
}

void registerPracticeWorkspaceScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("PlayerPracticeWorkspace"),
                           [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                               // Opening the page without the argument leaves the inputs at their
                               // defaults instead of reading a key that is absent.
                               PracticeWorkspaceInputs in;
                               if (o.contains(QString::fromLatin1(kPracticeWorkspaceInputs.name)))
                                   in = ui::screenArgument(o, kPracticeWorkspaceInputs);
                               // A repository handed in by the opener keeps the opener's close
                               // setting. One made here has no other holder, so the inputs are
                               // told to close it.
                               if (!in.repository) {
                                   in.repository = std::make_shared<FamilyRepository>();
                                   in.closeRepository = true;
                               }
                               // Stays null when the context has no services or no journals are
                               // held; the page is still created and passes the null pointer on to
                               // the insights.
                               std::shared_ptr<arcade::ArcadeJournals> journals;
                               if (c.services)
                                   if (const auto held = c.service(arcade::kArcadeJournalServices))
                                       journals = held->journals;
                               // The hooks are left empty, so the constructor fills in the page's
                               // own confirmation dialog.
                               return new PlayerPracticeWorkspace(std::move(in), {},
                                                                  std::move(journals));
                           });
}

// Sets up the state and an empty layout, nothing visible. The frame is built by render() once the
// state reports a change, and the state is started by the first show event.
PlayerPracticeWorkspace::PlayerPracticeWorkspace(PracticeWorkspaceInputs inputs,
                                                 PracticeWorkspaceHooks hooks,
                                                 std::shared_ptr<arcade::ArcadeJournals> journals,
                                                 QWidget* parent)
    : QWidget(parent), journals_(std::move(journals)) {
    setObjectName(QStringLiteral("PlayerPracticeWorkspace"));
    applyLook(this);
    // Has to come before the hooks are moved into the state. A caller that supplies its own
    // confirm hook replaces the dialog; the default calls back into this page, which is the
    // state's parent.
    if (!hooks.confirm)
        hooks.confirm = [this](int picks, int raviz) { return confirmSend(picks, raviz); };
    state_ = new PracticeWorkspaceState(std::move(inputs), std::move(hooks), this);
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    connect(state_, &PracticeWorkspaceState::changed, this, [this] { render(); });
}

// A plain delete is used here, not a deferred one: the panels and tab contents hold pointers and
// callbacks into the state, which is a child of this page and would otherwise be destroyed in an
// order the page does not control.
PlayerPracticeWorkspace::~PlayerPracticeWorkspace() {
    // The tabs (and the insights' work) go before the state and its client.
    delete shell_;
    shell_ = nullptr;
}

void PlayerPracticeWorkspace::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again, for example when a page above it is
    // left. The flag keeps that from starting the state twice.
    if (started_)
        return;
    started_ = true;
    state_->start();
}

void PlayerPracticeWorkspace::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The bar exists on the main page only, so the page is checked first. The bar is redrawn when
    // the window crosses into another kind, not on every pixel of a resize.
    if (page_ == Page::main &&
        workspaceTabBarFor(window()->size(), platform::textScaleFactor()) != bar_)
        renderTabBar();
}

// Gives null both for a number outside 0 to 4 and for a tab whose content has not been built yet.
QWidget* PlayerPracticeWorkspace::tabContent(int tab) const {
    return tab >= 0 && tab < 5 ? built_[tab] : nullptr;
}

bool PlayerPracticeWorkspace::tabBuilt(int tab) const {
    return tabContent(tab) != nullptr;
}

// A changed account is tested first and so hides a lost access, since the old account's message
// should not be shown to the new one. The frame is rebuilt only when the page kind changes; within
// the main page the tabs keep their scroll position and open controls.
void PlayerPracticeWorkspace::render() {
    const Page page = !state_->current()     ? Page::accountChanged
                      : state_->accessLost() ? Page::accessLost
                                             : Page::main;
    if (page != page_)
        buildFrame(page);
    if (page == Page::main)
        renderMain();
    else if (page == Page::accessLost && refresh_)
        refresh_->setEnabled(!state_->loading());
}

// Replaces the whole shell for one of the three pages. Pointers into the old shell are cleared
// first, because its widgets disappear later; renderMain() must then run to fill a new main page.
void PlayerPracticeWorkspace::buildFrame(Page page) {
    page_ = page;
    if (shell_) {
        outer_->removeWidget(shell_);
        // Deferred, as the rebuild may have been started by a button inside this shell, such as
        // the access retry.
        shell_->deleteLater();
        shell_ = nullptr;
    }
    // The contents go with the old shell. With these entries null, buildTab() makes new ones when
    // the main page returns, instead of taking a deleted widget for a finished tab.
    for (QWidget*& t : built_)
        t = nullptr;
    games_.clear();
    tabs_ = nullptr;
    sendBar_ = nullptr;
    refresh_ = nullptr;
    // No tab has this number, so the next renderTabBar() draws the bar even if its kind is the
    // same as before.
    barTab_ = -1;
    const PracticeWorkspaceInputs& in = state_->inputs();
    ZovuShellOptions so;
    so.title = in.missionMode ? QStringLiteral("Send mission to ") + in.playerName
                              : in.playerName + QStringLiteral("’s Tessaly");
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 8, 0, 8);
    col->setSpacing(10);
    if (page == Page::accountChanged) {
        so.title = QStringLiteral("Tessaly");
        auto* text = workspacePlain(label(workspace_text::kAccountChanged, Text::body,
                                          QStringLiteral("workspace-account-changed")));
        text->setAlignment(Qt::AlignCenter);
        col->addStretch(1);
        col->addWidget(text);
        col->addStretch(1);
    } else if (page == Page::accessLost) {
        auto* text =
            workspacePlain(label(state_->error().value_or(QStringLiteral(
                                     "This player is no longer available to your account.")),
                                 Text::body, QStringLiteral("workspace-access-text")));
        text->setAlignment(Qt::AlignCenter);
        refresh_ = button(QStringLiteral("Retry access"), QStringLiteral("workspace-retry-access"),
                          Button::filled);
        refresh_->setEnabled(!state_->loading());
        connect(refresh_, &QPushButton::clicked, state_, &PracticeWorkspaceState::load);
        col->addStretch(1);
        col->addWidget(text);
        col->addWidget(refresh_, 0, Qt::AlignCenter);
        col->addStretch(1);
    } else {
        auto* refresh = new QToolButton;
        refresh->setObjectName(QStringLiteral("workspace-refresh"));
        refresh->setText(QStringLiteral("⟳"));
        refresh->setToolTip(zovuPlainTip(QStringLiteral("Refresh practice")));
        refresh->setAccessibleName(QStringLiteral("Refresh practice"));
        connect(refresh, &QToolButton::clicked, state_, &PracticeWorkspaceState::load);
        refresh_ = nullptr;
        so.actions.push_back(refresh);
        refreshTool_ = refresh;
        // Mission mode has neither rail nor tab bar, so no way of changing tabs is offered in the
        // frame.
        if (!in.missionMode) {
            std::vector<ui::DesktopDestinationRail::Entry> entries;
            for (int i = 0; i < 5; ++i)
                entries.push_back({kWorkspaceTabs[i], ui::glyphIcon(kWorkspaceGlyphs[i], 20)});
            // The rail reports the chosen label and not its number, so the handler searches the
            // tab list. A label it does not find gives −1 and is ignored.
            rail_ = new ui::DesktopDestinationRail(
                QStringLiteral("Tessaly"), kWorkspaceTabs.value(state_->tab()), std::move(entries),
                [this](const QString& chosen) {
                    const int tab = int(kWorkspaceTabs.indexOf(chosen));
                    if (tab >= 0)
                        state_->selectTab(tab);
                });
            so.desktopRail = rail_;
        }
        barHolder_ = new QWidget;
        barColumn_ = new QVBoxLayout(barHolder_);
        barColumn_->setContentsMargins(0, 0, 0, 0);
        col->addWidget(barHolder_);
        status_ = new QWidget;
        statusColumn_ = new QVBoxLayout(status_);
        statusColumn_->setContentsMargins(0, 0, 0, 0);
        statusColumn_->setSpacing(6);
        col->addWidget(status_);
        tabs_ = new QStackedWidget;
        tabs_->setObjectName(QStringLiteral("workspace-tabs"));
        // Empty holders are added for all five tabs at once, so the stack index equals the tab
        // number from the start. Adding contents directly as they are built would number them by
        // the order of visits.
        for (int i = 0; i < 5; ++i) {
            auto* holder = new QWidget;
            holder->setObjectName(QStringLiteral("workspace-tab-holder-%1").arg(i));
            auto* hc = new QVBoxLayout(holder);
            hc->setContentsMargins(0, 0, 0, 0);
            tabs_->addWidget(holder);
        }
        col->addWidget(tabs_, 1);
        sendBar_ = new QWidget;
        sendBar_->setObjectName(QStringLiteral("workspace-send-bar"));
        auto* sb = new QHBoxLayout(sendBar_);
        sb->setContentsMargins(0, 0, 0, 0);
        sendText_ =
            workspacePlain(label(QString(), Text::body, QStringLiteral("workspace-send-text")));
        sendButton_ = button(QString(), QStringLiteral("workspace-send"), Button::filled);
        connect(sendButton_, &QPushButton::clicked, state_, &PracticeWorkspaceState::send);
        sb->addWidget(sendText_, 1);
        sb->addWidget(sendButton_);
        col->addWidget(sendBar_);
    }
    // Both belong to the main page's frame; leaving them set would point renderMain() at widgets
    // of a shell that is gone.
    if (page != Page::main) {
        rail_ = nullptr;
        refreshTool_ = nullptr;
    }
    so.body = body;
    so.lookOnBody = true;
    shell_ = new ZovuShell(std::move(so));
    outer_->addWidget(shell_);
}

// Refreshes the main page in a fixed order: bar, status lines, tab contents, then the data inside
// them. It needs the frame that buildFrame() made and can run many times on it.
void PlayerPracticeWorkspace::renderMain() {
    const int tab = state_->tab();
    if (refreshTool_)
        refreshTool_->setEnabled(!state_->loading() && !state_->sending());
    if (rail_)
        rail_->setSelectedLabel(kWorkspaceTabs.value(tab));
    renderTabBar();
    // Status lines.
    while (QLayoutItem* item = statusColumn_->takeAt(0)) {
        workspaceDrop(item->widget());
        delete item;
    }
    if (state_->loading()) {
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("workspace-loading"));
        // An equal minimum and maximum of zero makes the bar a moving busy sign with no
        // percentage.
        bar->setRange(0, 0);
        bar->setMaximumHeight(4);
        bar->setTextVisible(false);
        statusColumn_->addWidget(bar);
        if (state_->hasDocument())
            statusColumn_->addWidget(workspacePlain(
                label(QStringLiteral("Showing saved details while updating…"), Text::small)));
    }
    if (state_->error()) {
        statusColumn_->addWidget(workspaceColoured(*state_->error(), kWorkspaceWarning,
                                                   QStringLiteral("workspace-error")));
        auto* retry = button(QStringLiteral("Refresh / retry safely"),
                             QStringLiteral("workspace-retry"), Button::outlined);
        retry->setEnabled(!state_->sending());
        connect(retry, &QPushButton::clicked, state_, &PracticeWorkspaceState::retrySafely);
        statusColumn_->addWidget(retry, 0, Qt::AlignLeft);
    }
    if (state_->notice())
        statusColumn_->addWidget(workspaceColoured(*state_->notice(), kWorkspaceSuccess,
                                                   QStringLiteral("workspace-notice")));
    // An empty status box would still cost the column's spacing, so it is hidden when nothing was
    // added.
    status_->setVisible(statusColumn_->count() > 0);
    // Tabs: built on first need, kept afterwards.
    buildTab(0);
    buildTab(1);
    if (state_->insightsOpened())
        buildTab(2);
    for (int t : {3, 4})
        if (state_->visitedTabs().contains(t))
            buildTab(t);
    // Selected after the builds above, so a tab opened for the first time already has its content
    // when it comes to the front.
    tabs_->setCurrentIndex(tab);
    renderOverview();
    renderPractice();
    renderSendBar();
}

void PlayerPracticeWorkspace::renderTabBar() {
    const bool mission = state_->inputs().missionMode;
    const WorkspaceTabBar kind = workspaceTabBarFor(window()->size(), platform::textScaleFactor());
    const int tab = state_->tab();
    // Leaves the present bar alone when neither its kind nor the tab changed. Without this, each
    // state change would replace the bar, and an open drop-down list would close.
    if (kind == bar_ && tab == barTab_)
        return;
    bar_ = kind;
    barTab_ = tab;
    while (QLayoutItem* item = barColumn_->takeAt(0)) {
        workspaceDrop(item->widget());
        delete item;
    }
    barHolder_->setVisible(!mission && kind != WorkspaceTabBar::rail);
    // The old bar has been removed by now, so leaving here keeps the holder empty and hidden.
    if (mission || kind == WorkspaceTabBar::rail)
        return;
    if (kind == WorkspaceTabBar::dropDown) {
        auto* box = new QComboBox;
        // The name carries the selected tab; it stays right because a tab change makes a new box.
        box->setObjectName(QStringLiteral("workspace-tab-%1").arg(tab));
        box->setAccessibleName(QStringLiteral("Explore Tessaly"));
        box->setToolTip(zovuPlainTip(QStringLiteral("Explore Tessaly")));
        box->addItems(kWorkspaceTabs);
        box->setCurrentIndex(tab);
        connect(box, &QComboBox::activated, state_, &PracticeWorkspaceState::selectTab);
        barColumn_->addWidget(
            workspacePlain(label(QStringLiteral("Explore Tessaly"), Text::small)));
        barColumn_->addWidget(box);
        return;
    }
    QList<ChipRow::Item> items;
    for (int i = 0; i < 5; ++i)
        items.append({kWorkspaceTabs[i], QStringLiteral("workspace-chip-%1").arg(i), i == tab});
    auto* row = new ChipRow(items);
    row->setObjectName(QStringLiteral("workspace-chips"));
    connect(row, &ChipRow::clicked, state_, &PracticeWorkspaceState::selectTab);
    barColumn_->addWidget(row);
}

// Builds a tab's content once and puts it into its holder. A tab already built is left as it is,
// and the entry is cleared only by a new frame. The number must be 0 to 4.
void PlayerPracticeWorkspace::buildTab(int tab) {
    if (built_[tab])
        return;
    QWidget* content = nullptr;
    const PracticeWorkspaceInputs& in = state_->inputs();
    if (tab == 0) {
        content = overviewList();
    } else if (tab == 1) {
        content = practiceList();
    } else if (tab == 2) {
        // The insights share the repository and journals but do not change picks themselves.
        // Choosing a game or a practised result there goes to the state, which adopts it, and the
        // links to packs and checks become ordinary tab changes.
        ParentArcadeInsightsInputs ii;
        ii.repository = in.repository;
        ii.journals = journals_;
        ii.familyId = in.familyId;
        ii.playerId = in.playerId;
        ii.arcadeSlug = in.arcadeSlug;
        ii.personalLocalId = in.personalLocalId;
        ii.onPlayGame = [this](const arcade::ArcadeGameDefinition& game) {
            state_->adoptGame(game.id);
        };
        ii.onPractise = [this](const LearningResultRow& row) {
            state_->adoptActivity(row.gameId, int(row.difficulty), row.language);
        };
        ii.onOpenPacks = [this] { state_->selectTab(3); };
        ii.onOpenChecks = [this] { state_->selectTab(4); };
        content = new ParentArcadeInsights(std::move(ii));
    } else {
        // The learning hub of this player on its packs or checks; it loads and acts by itself.
        LearningHubArguments a;
        a.repository = in.repository;
        // The parent path is formed from the family and player ids, so the hub is tied to this
        // child. Tabs 3 and 4 are the same hub and differ in the section it opens on.
        a.path = learningParentPath(in.familyId, in.playerId);
        a.section = tab == 3 ? QStringLiteral("packs") : QStringLiteral("checks");
        a.parentView = true;
        a.embedded = true;
        auto* scroll = new QScrollArea(tabs_->widget(tab));
        scroll->setObjectName(tab == 3 ? QStringLiteral("workspace-packs-hub")
                                       : QStringLiteral("workspace-checks-hub"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Made where it stays, so its first words are the page's language.
        auto* hub = new LearningHubBody(std::move(a), scroll->viewport());
        applyLook(hub);
        scroll->setWidget(hub);
        content = scroll;
    }
    // The scroll areas bring their own object names; content without one gets a name from its tab
    // number.
    content->setObjectName(content->objectName().isEmpty()
                               ? QStringLiteral("workspace-tab-content-%1").arg(tab)
                               : content->objectName());
    built_[tab] = content;
    tabs_->widget(tab)->layout()->addWidget(content);
}

QWidget* PlayerPracticeWorkspace::overviewList() {
    auto* content = new QWidget;
    overviewColumn_ = new QVBoxLayout(content);
    overviewColumn_->setContentsMargins(0, 8, 0, 24);
    overviewColumn_->setSpacing(14);
    // A new column is empty, so the old signature must go. Otherwise, returning to the main page
    // with unchanged totals would look up to date and stay blank.
    overviewSignature_.clear();
    return workspaceScroll(content, QStringLiteral("workspace-overview"));
}

// Fills the overview again when the allowance, the Razur units or the XP changed. Other state
// changes, such as a pick, leave it alone.
void PlayerPracticeWorkspace::renderOverview() {
    const auto units = state_->confirmedRazurUnits();
    const auto xp = state_->learningXp();
    // An absent total gives an empty field and a total of zero gives "0", so the two are told
    // apart. The separators make even a signature without values differ from the cleared one,
    // which ensures the first fill.
    const QString signature = state_->allowanceText() + u'|' +
                              (units ? QString::number(*units) : QString()) + u'|' +
                              (xp ? QString::number(*xp) : QString());
    if (signature == overviewSignature_)
        return;
    overviewSignature_ = signature;
    while (QLayoutItem* item = overviewColumn_->takeAt(0)) {
        workspaceDrop(item->widget());
        delete item;
    }
    const QString name = state_->inputs().playerName;
    overviewColumn_->addWidget(workspacePlain(
        label(QStringLiteral("What’s next for ") + name + QStringLiteral("?"), Text::title)));
    overviewColumn_->addWidget(workspacePlain(label(
        QStringLiteral("Pick practice, explore skills or catch up on progress."), Text::body)));
    struct Tile {
        const char* title;
        const char* subtitle;
        const char* glyph;
        const char* key;
        int tab;
    };
    const Tile tiles[] = {
        {"Choose practice games", "Set a level, language and an optional Zovu mission.", "🎮",
         "workspace-practice", 1},
        {"Learning insights", "See recent practice and developing skills.", "📈",
         "workspace-insights", 2},
        {"Choose Skill Packs", "A guided collection of learning activities.", "📖",
         "workspace-packs", 3},
        {"Choose Checks", "Short activities to see how they’re doing.", "✔", "workspace-checks", 4},
    };
    std::vector<QWidget*> tileWidgets;
    for (const Tile& t : tiles) {
        // Copied for the handler, which runs long after the loop and this array are gone.
        const int tab = t.tab;
        auto* tile = new PlayerActionTile(
            QString::fromUtf8(t.title), QString::fromUtf8(t.subtitle),
            ui::glyphIcon(QString::fromUtf8(t.glyph), 24, QColor::fromRgba(zovu::kLavender)),
            QColor::fromRgba(zovu::kLavender), [this, tab] { state_->selectTab(tab); });
        tile->setObjectName(QString::fromLatin1(t.key));
        tileWidgets.push_back(tile);
    }
    overviewColumn_->addWidget(new PlayerActionGrid(std::move(tileWidgets)));
    auto* progress = new QWidget;
    auto* pc = new QVBoxLayout(progress);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->addWidget(label(QStringLiteral("Tessaly progress"), Text::heading));
    // An absent balance is put into words and not shown as zero, since zero would read as a
    // confirmed amount. Missing XP has its line left out instead.
    pc->addWidget(workspacePlain(
        label(units ? arcade::DodarAderur::formatUnits(*units) +
                          QStringLiteral(" Razur · confirmed balance")
                    : QStringLiteral("Confirmed learning totals appear when available."),
              Text::body, QStringLiteral("workspace-razur"))));
    if (xp)
        pc->addWidget(
            workspacePlain(label(QString::number(*xp) + QStringLiteral(" confirmed learning XP"),
                                 Text::body, QStringLiteral("workspace-xp"))));
    pc->addWidget(workspacePlain(label(
        QStringLiteral("Find assigned missions and their history in My Team."), Text::small)));
    overviewColumn_->addWidget(new ZovuPanel(progress, QColor::fromRgba(zovu::kMint), 18));
    auto* raviz = new QWidget;
    auto* rc = new QVBoxLayout(raviz);
    rc->setContentsMargins(0, 0, 0, 0);
    rc->addWidget(
        workspacePlain(label(state_->allowanceText() + QStringLiteral(" family Raviz available"),
                             Text::heading, QStringLiteral("workspace-allowance"))));
    rc->addWidget(workspacePlain(label(QStringLiteral("Add a Zovu bonus when you set a mission. "
                                                      "Eligible learning also earns its usual "
                                                      "Razur."),
                                       Text::body)));
    auto* see = button(QStringLiteral("See learning insights"),
                       QStringLiteral("workspace-see-insights"), Button::outlined);
    connect(see, &QPushButton::clicked, state_, &PracticeWorkspaceState::showInsights);
    rc->addWidget(see, 0, Qt::AlignLeft);
    overviewColumn_->addWidget(new ZovuPanel(raviz, QColor::fromRgba(zovu::kPeach), 18));
    overviewColumn_->addWidget(workspacePlain(
        label(QStringLiteral("Find centre lessons and formal reports in your Vadevera Varuv. "
                             "These insights describe game practice."),
              Text::small)));
    overviewColumn_->addStretch(1);
}

// Decodes a game's picture on first request and keeps the result, whatever it is, so a rebuilt
// practice list does not read the file again. Callers should copy the returned image, as the
// panels do, because adding another game may move the stored ones.
const QImage& PlayerPracticeWorkspace::tile(const QString& game) {
    auto it = tiles_.find(game);
    if (it == tiles_.end())
        it = tiles_.insert(
            game, arcade::StoreAssetImage::decode(QDir(utils::AssetManifestCache::bundleFolder())
                                                      .filePath(arcade::KidGameTile::art(game)),
                                                  160));
    return *it;
}

// Builds the practice tab with labels left empty for renderPractice() to fill. The games are read
// from the catalogue once, here; later state changes go through the panels and do not add or
// remove games.
QWidget* PlayerPracticeWorkspace::practiceList() {
    auto* content = new QWidget;
    practiceColumn_ = new QVBoxLayout(content);
    practiceColumn_->setContentsMargins(0, 8, 0, 24);
    practiceColumn_->setSpacing(12);
    auto* head = new QWidget;
    auto* hc = new QVBoxLayout(head);
    hc->setContentsMargins(0, 0, 0, 0);
    practiceHeading_ = workspacePlain(
        label(QString(), Text::heading, QStringLiteral("workspace-practice-heading")));
    hc->addWidget(practiceHeading_);
    practiceRaviz_ = workspacePlain(label(QString(), Text::body));
    hc->addWidget(practiceRaviz_);
    hc->addWidget(workspacePlain(label(
        QStringLiteral("Choose a game, level and language. Add Raviz for completing it. Razur "
                       "belongs to Lumarok; Raviz belong to your Team planet."),
        Text::body)));
    practiceLegacy_ =
        workspaceColoured(QString(), kWorkspaceWarning, QStringLiteral("workspace-legacy"));
    hc->addWidget(practiceLegacy_);
    practiceColumn_->addWidget(new ZovuPanel(head, QColor::fromRgba(zovu::kLavender), 18));
    QStringList coming;
    const arcade::ArcadeV3Copy copy = workspaceArcadeCopy(this);
    for (const arcade::ArcadeGameDefinition& game : arcade::ArcadeGameRepository::all()) {
        // Checks have their own tab and appear neither as a panel nor among the coming games.
        if (game.check)
            continue;
        // Either condition is enough: a game that is enabled but still planned is listed as coming
        // soon and cannot be picked.
        if (!game.enabled || game.planned) {
            coming.append(copy.game(game));
            continue;
        }
        auto* panel = new PracticeGamePanel(game, copy.game(game), tile(game.id), state_);
        // The list is what renderPractice() walks to sync the panels; it does not own them, and
        // buildFrame() clears it before they are deleted.
        games_.append(panel);
        practiceColumn_->addWidget(panel);
    }
    auto* more = new QWidget;
    auto* mc = new QVBoxLayout(more);
    mc->setContentsMargins(0, 0, 0, 0);
    auto* toggle = button(QStringLiteral("More games · coming soon"),
                          QStringLiteral("workspace-coming-soon"), Button::text);
    mc->addWidget(toggle, 0, Qt::AlignLeft);
    mc->addWidget(workspacePlain(label(
        QStringLiteral("%1 catalogue previews; these are not playable yet.").arg(coming.size()),
        Text::small)));
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("workspace-coming-list"));
    auto* lc = new QVBoxLayout(list);
    for (const QString& title : coming)
        lc->addWidget(workspacePlain(
            label(QStringLiteral("◷  ") + title + QStringLiteral(" · Coming soon"), Text::small)));
    list->hide();
    // The list starts hidden and flips with each click. It is also the context of the connection,
    // so the handler is dropped along with it.
    connect(toggle, &QPushButton::clicked, list, [list] { list->setVisible(!list->isVisible()); });
    mc->addWidget(list);
    practiceColumn_->addWidget(more);
    practiceColumn_->addStretch(1);
    return workspaceScroll(content, QStringLiteral("workspace-practice-list"));
}

// Updates the texts that depend on the state and then syncs each game panel. It runs even while
// another tab is open, so the practice tab is current when the user turns to it.
void PlayerPracticeWorkspace::renderPractice() {
    const bool mission = state_->inputs().missionMode;
    practiceHeading_->setText(mission ? QStringLiteral("Choose a game mission")
                                      : QStringLiteral("Attach Raviz to a game"));
    practiceRaviz_->setText(state_->allowanceText() + QStringLiteral(" family Raviz available"));
    QString legacy;
    // The notice appears for the older service only, and its wording depends on whether that
    // service supports practice lists. Otherwise the text stays empty and the label is hidden.
    if (state_->legacyZovu())
        legacy = state_->practiceListSupported()
                     ? QStringLiteral("Practice-only plans need the service update. Eligible Zovu "
                                      "missions use the existing service.")
                     : QStringLiteral("Game plans and Zovu game rewards need the Tessaly service "
                                      "update.");
    practiceLegacy_->setText(legacy);
    practiceLegacy_->setVisible(!legacy.isEmpty());
    for (PracticeGamePanel* panel : games_)
        panel->sync();
}

// The bar belongs to the practice tab and is hidden on the others, while its text and button are
// still kept up to date.
void PlayerPracticeWorkspace::renderSendBar() {
    sendBar_->setVisible(state_->tab() == 1);
    const qsizetype picks = state_->picks().size();
    // Only exactly one pick takes the singular, so an empty selection reads "0 games selected · 0
    // possible Raviz" when nothing is on offer, and one pick with 5 reads "1 game selected · 5
    // possible Raviz".
    sendText_->setText((picks == 1 ? QStringLiteral("%1 game selected · %2 possible Raviz")
                                   : QStringLiteral("%1 games selected · %2 possible Raviz"))
                           .arg(picks)
                           .arg(state_->possibleRaviz()));
    const bool mission = state_->inputs().missionMode;
    QString text;
    // Sending is tested before sent, so a running send is shown as such whatever the sent flag
    // says.
    if (state_->sending())
        text = QStringLiteral("Sending…");
    else if (state_->sent())
        text = mission ? QStringLiteral("Mission sent") : QStringLiteral("Plan sent");
    else
        text = mission ? QStringLiteral("Send mission") : QStringLiteral("Send practice plan");
    sendButton_->setText(
        buttonText((state_->sent() ? QStringLiteral("✓ ") : QStringLiteral("➤ ")) + text));
    // The spoken name leaves out the arrow or tick that the visible text carries.
    sendButton_->setAccessibleName(text);
    // All three must hold: editing is allowed, this plan has not been sent and there is at least
    // one pick.
    sendButton_->setEnabled(state_->edit() && !state_->sent() && !state_->picks().isEmpty());
}

// The default confirm hook. It shows the number of picks and the possible Raviz, waits for the
// answer and returns true only for the send button; Review, Escape and closing the window all
// count as no.
QCoro::Task<bool> PlayerPracticeWorkspace::confirmSend(int picks, int raviz) {
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("workspace-confirm"));
    dialog->setMinimumWidth(440);
    const QString name = state_->inputs().playerName;
    dialog->setWindowTitle(QStringLiteral("Send to ") + name + QStringLiteral("?"));
    applyLook(dialog);
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->addWidget(workspacePlain(
        label(QStringLiteral("Send to ") + name + QStringLiteral("?"), Text::heading)));
    col->addWidget(workspacePlain(label(
        (picks == 1 ? QStringLiteral("%1 practice pick") : QStringLiteral("%1 practice picks"))
                .arg(picks) +
            QStringLiteral(" · %1 possible Raviz.\nZovu missions are funded and verified "
                           "separately. Existing missions stay in their history.")
                .arg(raviz),
        Text::body, QStringLiteral("workspace-confirm-text"))));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* review =
        button(QStringLiteral("Review"), QStringLiteral("workspace-confirm-review"), Button::text);
    auto* yes = button(state_->inputs().missionMode ? QStringLiteral("Send mission")
                                                    : QStringLiteral("Send plan"),
                       QStringLiteral("workspace-confirm-send"), Button::filled);
    connect(review, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(review);
    row->addWidget(yes);
    col->addLayout(row);
    auto* outer = new QVBoxLayout(dialog);
    // The content is tied to the state's revision, so the dialog's text belongs to the session in
    // which it was opened.
    outer->addWidget(new SessionScopedContent(state_->revision(), content));
    confirmation_ = dialog;
    // Opens the dialog as window-modal and returns at once. The coroutine then waits without a
    // nested event loop, so the page goes on handling state changes behind it.
    dialog->open();
    // Kept until the answer is in: the awaited signal is delivered through the dialog, so it
    // must not be gone (closed and deleted) before then.
    const int answer = co_await qCoro(dialog, &QDialog::finished);
    // Needed because closing a dialog merely hides it; it would otherwise stay a child of the
    // page, one more for each question asked.
    dialog->deleteLater();
    const bool accepted = answer == QDialog::Accepted;
    co_return accepted;
}

} // namespace tessaly::family

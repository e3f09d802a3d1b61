/*
 * Takes one action of a child from its start to the screen that carries it out. A
 * FamilyCardActionFlow holds the state; the constructor starts its load() on the next turn of the
 * event loop, and each changed() signal makes rebuild() replace the content with a page that fits
 * the flow's group and state. Buttons on these pages call back into the flow through detached
 * coroutines. When the flow asks for a tool, placeTool() turns it into the arguments of another
 * screen, which takes this page's place on the navigator, in most cases together with the flow's
 * repository.
 */
#include "app/screens/family_home/family_card_action_screen.h"

#include "app/core/detach.h"
#include "app/core/json_variant.h"
#include "app/features/family_kid_mode/kid_launch_scene.h"
#include "app/features/family_missions/zovu_hub_model.h"
#include "app/screens/family_devices/player_devices_screen.h"
#include "app/screens/family_kid_mode/shared_phone_actions.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_learning/learning_hub_screen.h"
#include "app/screens/family_learning/parent_learning_plan.h"
#include "app/screens/family_learning/player_practice_workspace.h"
#include "app/screens/family_team_shop/team_shop_arguments.h"
#include "app/ui/navigator.h"
#include "app/ui/theme.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

QIcon cardScreenIcon(const char* glyph, QRgb colour = zovu::kDeep) {
    return ui::glyphIcon(QString::fromUtf8(glyph), 24, QColor::fromRgba(colour));
}

QLabel* cardScreenText(const QString& text, QRgb colour, const QString& name) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setObjectName(name);
    // QColor::name() gives the colour as #rrggbb, so the alpha part of `colour` is dropped here.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colour).name()));
    return label;
}

// A column at most `width` wide, centred in a scrolling page.
QWidget* cardScreenColumn(const std::vector<QWidget*>& items, int width) {
    auto* inner = new QWidget;
    inner->setMaximumWidth(width);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);
    for (QWidget* item : items)
        column->addWidget(item);
    // Takes up the spare height, so that a short page keeps its items at the top instead of
    // spreading them out.
    column->addStretch(1);
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The large stretch gives the column nearly all the width until its maximum is reached; what
    // is left goes to the two sides equally. With `width` 600 in a page 1000 wide, the column
    // stops at 600 and each side gets 200.
    row->addWidget(inner, 100);
    row->addStretch(1);
    auto* scroll = new QScrollArea;
    // The holder follows the width of the viewport, so wrapped labels break at the visible edge
    // and the page scrolls only for what does not fit.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(holder);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: "
                       "transparent; }"));
    return scroll;
}

} // namespace

// The order of the steps counts: missing hooks are filled in before they are moved into the flow,
// and the signal is connected before anything is loaded. Hooks given by the caller are left as
// they are.
FamilyCardActionScreen::FamilyCardActionScreen(FamilyCardActionInput input,
                                               FamilyCardActionHooks hooks,
                                               widgets::LearnerComponentServices services,
                                               QWidget* parent)
    : QWidget(parent), services_(std::move(services)), root_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("FamilyCardActionScreen"));
    setProperty("pageName", kPageName);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgba(zovu::kDeep));
    setPalette(p);
    root_->setContentsMargins(0, 0, 0, 0);
    QPointer<FamilyCardActionScreen> self(this);
    if (!hooks.startKidMode)
        hooks.startKidMode =
            [self](FamilySummary family, QString playerId,
                   std::optional<ChildLearningIntent> intent) -> QCoro::Task<void> {
            StartSharedPhoneOptions options;
            options.learningIntent = std::move(intent);
            // flow_ is not yet made when this lambda is, so the name is read from it when Kid Mode
            // starts. The check covers a call that comes after the page has gone.
            const QString name = self ? self->flow_->input().childName : QString();
            return startSharedPhone(self, family.id, playerId, name, std::move(options));
        };
    if (!hooks.openTool)
        hooks.openTool = [self](const FamilyCardTool& tool) {
            if (self)
                self->placeTool(tool);
        };
    // The flow is a child of this page and goes with it, which is why callbacks that may run later
    // check `self` before they touch flow_.
    flow_ = new FamilyCardActionFlow(std::move(input), std::move(hooks), this);
    connect(flow_, &FamilyCardActionFlow::changed, this, [this] { rebuild(); });
    // Nothing has signalled a change yet, so the starting state has to be drawn by hand; without
    // this the page would be blank until the flow's first signal.
    rebuild();
    // From the next turn: a remembered target can finish at once, and replacing this page needs
    // it placed on the navigator first.
    QTimer::singleShot(0, this, [this] {
        // The timer has this page as its context, so the call is dropped if the page is destroyed
        // first, and flow_ is there whenever this runs.
        async::detach(QStringLiteral("family.card-action.load"), flow_->load());
    });
}

FamilyCardActionScreen::~FamilyCardActionScreen() = default;

// Fills the options for the tool's screen and then swaps the pages. Each branch puts in what its
// own screen reads; handOff() is called once at most for a tool, and the school progress branch
// does not call it at all.
void FamilyCardActionScreen::placeTool(const FamilyCardTool& tool) {
    // Without a navigator there is nowhere to put the tool, and returning here, before any
    // handOff(), leaves the repository with the flow.
    auto* navigator = app::Navigator::of(this);
    if (!navigator)
        return;
    QString screen = familyCardToolScreen(tool.kind);
    QVariantMap options;
    if (tool.kind == FamilyCardToolKind::devices) {
        options.insert(QStringLiteral("familyId"), tool.family.id);
        options.insert(QStringLiteral("playerId"), tool.playerId);
        options.insert(QStringLiteral("playerName"), flow_->input().childName);
        options.insert(QStringLiteral("issueCode"), tool.issueCode);
        ui::putScreenArgument(options, kDevicesRepository, flow_->handOff());
    } else if (tool.kind == FamilyCardToolKind::teamShop) {
        TeamShopScreenArguments args;
        args.repository = flow_->handOff();
        args.path = tool.path;
        args.parent = true;
        // Goes with the handOff() above: the shop screen is told that the client it receives is
        // now its own. The learning hub branch does the same, and the practice workspace says it
        // with closeRepository.
        args.ownsRepository = true;
        ui::putScreenArgument(options, kTeamShopArguments, std::move(args));
    } else if (tool.kind == FamilyCardToolKind::schoolProgress) {
        // The screen makes its own client; the flow's closes with the flow.
        const QString name = tool.player && !tool.player->displayName.isEmpty()
                                 ? tool.player->displayName
                                 : flow_->input().childName;
        options.insert(QStringLiteral("learnerName"), name);
        options.insert(QStringLiteral("recordsPath"), tool.path);
        options.insert(QStringLiteral("learnerLanguage"),
                       tool.player ? tool.player->language : QString());
        options.insert(QStringLiteral("parentView"), true);
    } else if (tool.kind == FamilyCardToolKind::missionsHub) {
        ZovuHubArguments hub;
        hub.familyId = tool.family.id;
        hub.playerId = tool.playerId;
        hub.playerName = tool.player && !tool.player->displayName.isEmpty()
                             ? tool.player->displayName
                             : flow_->input().childName;
        hub.repository = flow_->handOff();
        // A tool without a tab opens the hub on its home tab; initialAction is passed on as it is,
        // even when empty.
        hub.initialTab = tool.hubTab.isEmpty() ? zovu_tab::kHome : tool.hubTab;
        hub.initialAction = tool.hubSection;
        hub.canLinkPlayers = tool.family.linkPlayers;
        hub.allowPlayOnThisPhone = tool.family.linkPlayers;
        hub.learningFromCentre = tool.centreLearner;
        ui::putScreenArgument(options, kZovuHubArguments, std::move(hub));
    } else if (tool.kind == FamilyCardToolKind::learningHub) {
        LearningHubArguments args;
        args.repository = flow_->handOff();
        args.path = tool.path;
        args.section = QStringLiteral("packs");
        args.parentView = true;
        args.ownsRepository = true;
        ui::putScreenArgument(options, kLearningHubArguments, std::move(args));
    } else if (tool.kind == FamilyCardToolKind::practiceWorkspace) {
        // The card's game as a mission for this child; the page takes the client over.
        const FamilyCardActionInput& in = flow_->input();
        PracticeWorkspaceInputs workspace;
        workspace.repository = flow_->handOff();
        workspace.closeRepository = true;
        workspace.familyId = tool.family.id;
        workspace.playerId = tool.playerId;
        workspace.playerName = in.childName;
        workspace.initialTab = 1;
        workspace.missionMode = true;
        // An absent value and an empty one count the same here and for the slug below: the field
        // is left at its default, so the workspace is not asked for a game or arcade entry with an
        // empty name.
        if (in.intent && in.intent->gameId && !in.intent->gameId->isEmpty())
            workspace.initialGame = *in.intent->gameId;
        if (in.studentSlug && !in.studentSlug->isEmpty())
            workspace.arcadeSlug = *in.studentSlug;
        // The source map may be absent, or hold no text under either key; personalLocalId is then
        // left unset.
        if (const auto& source = flow_->sourceMap())
            if (const auto local = json::readNonBlank(*source, {"personalLocalId", "localId"}))
                workspace.personalLocalId = *local;
        ui::putScreenArgument(options, kPracticeWorkspaceInputs, std::move(workspace));
    } else {
        // The plan uses the card's client and plays through Kid Mode on this device; the flow
        // reads its player before it hands the tool over.
        Q_ASSERT(tool.kind == FamilyCardToolKind::learningPlan && tool.player);
        // This last branch takes whatever kind the tests above let through, so a new kind of tool
        // needs a branch of its own before it. Otherwise it would be packed as a learning plan.
        ParentLearningPlanArguments args;
        args.family = tool.family;
        // In builds where Q_ASSERT does nothing, value() still checks: an absent player throws
        // std::bad_optional_access before the repository is handed over.
        args.player = tool.player.value();
        args.repository = flow_->handOff();
        args.openResultsFirst = tool.insights;
        args.onOpenLearningWorld = flow_->input().centreWork;
        ui::putScreenArgument(options, kParentLearningPlanArguments, std::move(args));
    }
    // Replaced: this page leaves the stack first, so its opener sees it closed.
    navigator->pop();
    // By now all that the new screen needs is in `options` and the locals. Keep it so: reading
    // flow_ or another member after pop() would rely on this page outliving its removal.
    navigator->pushScreen(screen, options);
    // The page that takes over carries the same "pageName" property as this one, so whatever reads
    // the property sees one name across the swap.
    if (QWidget* page = navigator->currentPage())
        page->setProperty("pageName", kPageName);
}

// Runs for each change of the flow and builds the content from scratch, so nothing typed or
// scrolled in a built page lasts beyond the next change. Only the inline widget is kept: it is
// hidden when it gives way and shown again when its group returns.
void FamilyCardActionScreen::rebuild() {
    if (content_) {
        root_->removeWidget(content_);
        // deleteLater() and not delete: a click on a retry or family button can lead here through
        // the flow while that button is still sending its signal.
        if (content_ != inline_)
            content_->deleteLater();
        else
            content_->hide();
    }
    // Has to come before the choice below, or a tool made for the previous account would be shown
    // again. content_ may still point to the dropped widget at this moment, but it is set anew
    // before the method ends.
    if (flow_->accountChanged() && inline_) {
        inline_->deleteLater();
        inline_ = nullptr;
    }
    QWidget* next = nullptr;
    if (inline_ && flow_->group() == FamilyCardGroup::inlineTool) {
        next = inline_;
        next->show();
    } else if (flow_->group() == FamilyCardGroup::inlineTool) {
        next = buildGate();
    } else {
        next = buildPage();
    }
    content_ = next;
    root_->addWidget(next);
}

// The group sets the wording, and the flow's state sets the body: loading, error, play tile or
// choice of family, tested in that order. An error therefore hides the list of families even when
// there is one.
QWidget* FamilyCardActionScreen::buildPage() {
    const FamilyCardActionFlow& f = *flow_;
    const bool current = f.current();
    const QString name = f.input().childName;
    const FamilyCardGroup group = f.group();
    QString title = name;
    QString message = QStringLiteral("Opening your selected activity.");
    QString loading = QStringLiteral("Opening your child’s space…");
    if (group == FamilyCardGroup::kidMode) {
        title = QStringLiteral("Kid Mode on this phone");
        message = QStringLiteral("No code needed. Choose a parent PIN or one-tap return.");
        loading = QStringLiteral("Opening safe child session…");
    } else if (group == FamilyCardGroup::connect) {
        title = QStringLiteral("Connect ") + name + QStringLiteral("’s device");
        message = QStringLiteral(
            "On the child’s device, choose Login as student and use your code or QR.");
        loading = QStringLiteral("Opening child-device setup…");
    }
    // Comes after the group's wording on purpose: once the flow is no longer current, the general
    // title replaces all three variants, so the header does not show the child's name. The shell's
    // title below follows the same rule.
    if (!current)
        title = QStringLiteral("My Family");
    std::vector<QWidget*> items;
    auto* header = new FamilySparkHeader(title, message, QStringLiteral("MAKE A LITTLE MAGIC"),
                                         cardScreenIcon("✦", zovu::kText));
    header->setObjectName(QStringLiteral("card-action-header"));
    items.push_back(header);
    QPointer<FamilyCardActionScreen> self(this);
    if (f.busy()) {
        auto* panel = new FamilyLoadingPanel(loading);
        panel->setObjectName(QStringLiteral("card-action-loading"));
        items.push_back(panel);
    } else if (f.error()) {
        auto* empty = new ZovuEmpty(QStringLiteral("Let’s try that again"), *f.error(),
                                    cardScreenIcon("☁", zovu::kLavender));
        empty->setObjectName(QStringLiteral("card-action-error"));
        items.push_back(empty);
        // Trying again makes sense only for the scope the flow was started in; when it is no
        // longer current, the error stands without a button.
        if (current) {
            auto* retry = new QPushButton(cardScreenIcon("↻"), QStringLiteral("Try again"));
            retry->setObjectName(QStringLiteral("card-action-retry"));
            retry->setStyleSheet(QStringLiteral(
                "QPushButton { background: #B6A0FF; color: #101425; border-radius: 20px; "
                "padding: 10px 20px; font-weight: 600; }"));
            connect(retry, &QPushButton::clicked, this, [self] {
                if (self)
                    async::detach(QStringLiteral("family.card-action.retry"), self->flow_->load());
            });
            items.push_back(retry);
        }
    } else if (f.launchTarget()) {
        FamilyPlayTileInput tile;
        const QString& action = f.input().action;
        // The action "kid" gives "Play as" and the child's name, "lesson" gives "Play from home",
        // and any other action that reaches a launch target gives "Arcade".
        tile.title = action == QStringLiteral("kid")      ? QStringLiteral("Play as ") + name
                     : action == QStringLiteral("lesson") ? QStringLiteral("Play from home")
                                                          : QStringLiteral("Arcade");
        tile.subtitle = QStringLiteral("Enter Kid Mode when you are ready. No code needed.");
        tile.icon = cardScreenIcon("▶");
        tile.color = QColor(0xE6, 0xDD, 0xFF);
        tile.onTap = [self] {
            if (self)
                async::detach(QStringLiteral("family.card-action.relaunch"),
                              self->flow_->relaunch());
        };
        auto* play = new FamilyPlayTile(tile);
        play->setObjectName(QStringLiteral("card-action-play"));
        items.push_back(play);
    } else {
        // The remaining case: not busy, no error and nothing to launch, so the flow waits for a
        // family. With an empty list the question stands alone.
        items.push_back(cardScreenText(QStringLiteral("Which family is this activity for?"),
                                       zovu::kText, QStringLiteral("card-action-choose")));
        for (const FamilySummary& family : f.families()) {
            FamilyPlayTileInput tile;
            tile.title = family.name;
            tile.subtitle = QStringLiteral("Open this family");
            tile.icon = cardScreenIcon("⌂");
            tile.color = QColor(0xE6, 0xDD, 0xFF);
            // The family is captured by value. A reference into families() could dangle by the
            // time of the tap, as the tile lives on after this loop.
            tile.onTap = [self, family] {
                if (self)
                    async::detach(QStringLiteral("family.card-action.open"),
                                  self->flow_->open(family));
            };
            auto* button = new FamilyPlayTile(tile);
            button->setObjectName(QStringLiteral("card-action-family-") + family.id);
            items.push_back(button);
        }
    }
    ZovuShellOptions options;
    options.title = current ? name : QStringLiteral("My Family");
    options.body = cardScreenColumn(items, 680);
    auto* shell = new ZovuShell(std::move(options));
    shell->setObjectName(QStringLiteral("card-action-page"));
    return shell;
}

// The counterpart of buildPage() for the inline group, tested in the same order but without a play
// tile. Its fixed texts go through FamilyV3Copy, while the flow's error text is shown as it comes.
// Any action other than "school" gets the learning plan wording.
QWidget* FamilyCardActionScreen::buildGate() {
    const FamilyCardActionFlow& f = *flow_;
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    const bool school = f.input().action == QStringLiteral("school");
    std::vector<QWidget*> items;
    QPointer<FamilyCardActionScreen> self(this);
    if (f.busy()) {
        auto* bar = new QProgressBar;
        // A range from 0 to 0 makes QProgressBar show a moving busy bar, as there is no measure of
        // how far the loading has come.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(6);
        items.push_back(bar);
        items.push_back(cardScreenText(copy.text(school ? QStringLiteral("Opening school records…")
                                                        : QStringLiteral("Opening learning plan…")),
                                       zovu::kMuted, QStringLiteral("card-action-loading")));
    } else if (f.error()) {
        items.push_back(
            cardScreenText(*f.error(), zovu::kText, QStringLiteral("card-action-error")));
        if (f.current()) {
            auto* retry = new QPushButton(copy.text(QStringLiteral("Try again")));
            retry->setObjectName(QStringLiteral("card-action-retry"));
            retry->setFlat(true);
            retry->setStyleSheet(QStringLiteral("color: #B6A0FF; font-weight: 600;"));
            connect(retry, &QPushButton::clicked, this, [self] {
                if (self)
                    async::detach(QStringLiteral("family.card-action.retry"), self->flow_->load());
            });
            items.push_back(retry);
        }
    } else {
        items.push_back(
            cardScreenText(copy.text(QStringLiteral("Choose the family for this learning plan")),
                           zovu::kText, QStringLiteral("card-action-choose")));
        for (const FamilySummary& family : f.families()) {
            auto* row = new QPushButton(family.name + QStringLiteral("   ›"));
            row->setObjectName(QStringLiteral("card-action-family-") + family.id);
            row->setFlat(true);
            row->setStyleSheet(QStringLiteral("text-align: left; color: #F5F6FF; padding: 12px;"));
            connect(row, &QPushButton::clicked, this, [self, family] {
                if (self)
                    async::detach(QStringLiteral("family.card-action.open"),
                                  self->flow_->open(family));
            });
            items.push_back(row);
        }
    }
    ZovuShellOptions options;
    // For "school" this reads as the child's name, a dot, and "School / preschool progress" in the
    // page's language.
    options.title = f.input().childName + QStringLiteral(" · ") +
                    copy.text(school ? QStringLiteral("School / preschool progress")
                                     : QStringLiteral("Learning plan"));
    options.body = cardScreenColumn(items, 600);
    options.maxContentWidth = 980;
    auto* shell = new ZovuShell(std::move(options));
    shell->setObjectName(QStringLiteral("card-action-gate"));
    return shell;
}

namespace {

// Takes the source by value, so the coroutine holds its own copy and the task does not depend on
// the lambda that started it.
QCoro::Task<std::optional<Json>> cardOptionSource(std::optional<Json> source) {
    co_return source;
}

// Pushers without the typed argument name the action, the child and, when they know it, the
// link source map in plain options.
FamilyCardActionInput cardInputFromOptions(const QVariantMap& o) {
    // The typed argument wins outright: when it is there, none of the plain options below are
    // read.
    if (o.contains(QString::fromLatin1(kFamilyCardActionArguments.name)))
        return ui::screenArgument(o, kFamilyCardActionArguments);
    FamilyCardActionInput in;
    in.action = o.value(QStringLiteral("action")).toString();
    // The second key is used only if the first is missing, not if it is empty: "childName" set to
    // an empty text next to a filled "name" gives an empty name. The slug below follows the same
    // rule.
    in.childName = o.value(QStringLiteral("childName"), o.value(QStringLiteral("name"))).toString();
    const QString slug =
        o.value(QStringLiteral("studentSlug"), o.value(QStringLiteral("playerSlug"))).toString();
    // Empty texts leave the optional unset, so code further on can tell "not known" from a value.
    // The same goes for cloudId.
    if (!slug.isEmpty())
        in.studentSlug = slug;
    const QString cloud = o.value(QStringLiteral("cloudId")).toString();
    if (!cloud.isEmpty())
        in.cloudId = cloud;
    const QVariant intent = o.value(QStringLiteral("learningIntent"));
    // A missing option is an invalid QVariant, which cannot be converted, so the intent stays
    // unset.
    if (intent.canConvert<ChildLearningIntent>())
        in.intent = intent.value<ChildLearningIntent>();
    std::optional<Json> source;
    const QVariant given = o.value(QStringLiteral("source"));
    // Anything but a variant map is ignored. The source function is set all the same and then
    // yields an empty optional, so it can be called in either case.
    if (given.typeId() == QMetaType::QVariantMap)
        source = json::fromVariantMap(given.toMap());
    // Each call makes a new task from the kept copy, so the source can be asked for again, for
    // example when loading is retried.
    in.source = [source] { return cardOptionSource(source); };
    return in;
}

} // namespace

void registerFamilyCardActionScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("FamilyCardActionScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                               // Stays default-made when the context brings no services. The empty
                               // hooks passed below let the constructor put in its own for Kid
                               // Mode and for tools.
                               widgets::LearnerComponentServices services;
                               if (c.services)
                                   services = *c.service(widgets::kLearnerComponents);
                               return new FamilyCardActionScreen(cardInputFromOptions(o), {},
                                                                 services);
                           });
}

} // namespace tessaly::family

/*
 * Shows a learner's packs, checks, learning results or leaderboard, on a page with its own frame
 * or embedded in another one. Route options become one arguments value, which selects the
 * repository, the section and the child, parent or centre view. The body owns a controller made
 * from those arguments and starts its load; every change the controller signals makes the body
 * rebuild its content from the controller's current state. Switches and buttons therefore send
 * commands to the controller instead of editing the display. The two results views are the
 * exception to rebuilding: they are taken out before the old content goes and put back with new
 * inputs.
 */
#include "app/screens/family_learning/learning_hub_screen.h"

#include "app/core/detach.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_core/player_client.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/models/skill_packs.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_learning/learning_entry_row.h"
#include "app/screens/family_learning/learning_progress_panel.h"
#include "app/screens/family_learning/learning_story_overview.h"
#include "app/screens/family_learning/learning_text.h"
#include "app/ui/language_scope.h"
#include "app/ui/screen_registry.h"
#include "app/ui/screen_task.h"
#include "app/ui/zovu_look.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace tessaly::family {

namespace {

// A switch with its title and subtitle beside it.
QCheckBox* hubSwitch(QVBoxLayout* into, QWidget* leading, const QString& title,
                     const QString& subtitle, bool value, bool enabled, const QString& name) {
    auto* row = new QHBoxLayout;
    if (leading)
        row->addWidget(leading);
    auto* texts = new QVBoxLayout;
    texts->addWidget(makeLearningText(title, "learning-switch-title", true));
    texts->addWidget(makeLearningText(subtitle, "learning-switch-subtitle"));
    row->addLayout(texts, 1);
    auto* toggle = new QCheckBox;
    // The checkbox has no text of its own, so the title also serves as its accessible name.
    toggle->setObjectName(name);
    toggle->setAccessibleName(title);
    // Set before the caller connects to toggled, so showing the stored value does not send a
    // command.
    toggle->setChecked(value);
    toggle->setEnabled(enabled);
    toggle->setMinimumSize(48, 48);
    row->addWidget(toggle);
    into->addLayout(row);
    return toggle;
}

QString hubOption(const QVariantMap& o, const char* key) {
    // A missing key and an empty value both read as an empty string; where the difference matters,
    // the caller asks contains() first.
    return o.value(QString::fromLatin1(key)).toString();
}

} // namespace

LearningHubArguments learningHubArgumentsFromKeys(const QVariantMap& o) {
    LearningHubArguments a;
    a.path = hubOption(o, "path");
    // The first key present wins, even when its value is empty: with section = "" and tab =
    // "checks", tab is not read and the default section stays.
    const QString section = o.contains(QStringLiteral("section")) ? hubOption(o, "section")
                            : o.contains(QStringLiteral("tab"))   ? hubOption(o, "tab")
                                                                  : hubOption(o, "initialTab");
    if (!section.isEmpty())
        a.section = section;
    a.centreView = o.value(QStringLiteral("staffView")).toBool() ||
                   o.value(QStringLiteral("centreView")).toBool();
    a.parentView = o.value(QStringLiteral("parentView")).toBool();
    const QString basePath = hubOption(o, "basePath");
    a.ownsRepository = true;
    // Only a base path other than /player gets the general repository. No path at all counts as
    // the child's own device.
    if (!basePath.isEmpty() && basePath != u"/player") {
        FamilyRepositoryOptions ro;
        ro.basePath = basePath;
        a.repository = std::make_shared<FamilyRepository>(ro);
    } else {
        // The Kid Mode home's keys: the child's own device and its own results.
        a.repository = std::make_shared<PlayerRepository>();
        // On the child's device only the results switch to the child view. The id and name are set
        // only when their keys are present, so that later value_or fallbacks can tell an absent id
        // from a given one.
        if (a.section == u"insights") {
            a.childView = true;
            if (o.contains(QStringLiteral("playerId")))
                a.playerId = hubOption(o, "playerId");
            if (o.contains(QStringLiteral("name")))
                a.playerName = hubOption(o, "name");
        }
    }
    return a;
}

void registerFamilyLearningScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(QStringLiteral("LearningHubScreen"),
                           [](const ui::ScreenContext& c, const QVariantMap& o) -> QWidget* {
                               // A ready arguments value, passed under its own key, takes
                               // precedence; the loose keys are then not read at all.
                               LearningHubArguments args =
                                   o.contains(QString::fromLatin1(kLearningHubArguments.name))
                                       ? ui::screenArgument(o, kLearningHubArguments)
                                       : learningHubArgumentsFromKeys(o);
                               return new LearningHubScreen(std::move(args), c.languageCode());
                           });
}

LearningHubBody::LearningHubBody(LearningHubArguments arguments, QWidget* parent)
    : QWidget(parent), args_(std::move(arguments)) {
    setObjectName(QStringLiteral("learning-hub-body"));
    // Comes before the language binding, whose first call already runs rebuild(), and rebuild()
    // reads both controller_ and holder_.
    controller_ = new LearningHubController(LearningHubSettings(args_), this);
    holder_ = new QVBoxLayout(this);
    holder_->setContentsMargins(18, 18, 18, 18);
    connect(controller_, &LearningHubController::changed, this, [this] { rebuild(); });
    // Drawn now in the language it opens in, and again whenever that changes.
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) { rebuild(); });
    // Started last, once the changed signal is connected, so that a change signalled during the
    // load reaches rebuild().
    reload();
}

LearningHubBody::~LearningHubBody() = default;

QString LearningHubBody::text(const QString& english) const {
    return FamilyV3Copy::of(this).learning(english, args_.childView);
}

void LearningHubBody::reload() {
    async::detach(QStringLiteral("learning.hub.load"), controller_->load());
}

namespace {

// Takes the arguments and the copy rather than a body, because the screen needs its title before
// the body exists. The child view wins over the section, so a child's insights are titled "My
// learning galaxy"; a section not named here gets the packs title.
QString learningHubTitle(const LearningHubArguments& args, const FamilyV3Copy& copy) {
    if (args.childView)
        return copy.text(QStringLiteral("My learning galaxy"));
    if (args.section == u"checks")
        return copy.text(QStringLiteral("My Checks"));
    if (args.section == u"insights")
        return copy.text(args.centreView ? QStringLiteral("Learning guidance")
                                         : QStringLiteral("Learning progress"));
    if (args.section == u"leaderboard")
        return copy.text(QStringLiteral("Leaderboard"));
    return copy.text(args.parentView ? QStringLiteral("Learning packs")
                                     : QStringLiteral("My Skill Packs"));
}

} // namespace

LearningHubScreen::LearningHubScreen(LearningHubArguments arguments, const QString& language,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("LearningHubScreen"));
    // Applied before any child is made or any copy is looked up, so the first texts are already
    // read in the requested language.
    if (!language.isEmpty())
        ui::opensInLanguage(this, language);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // An embedded screen is just the body: the host supplies the frame and title, and no refresh
    // button is made here. The grown-ups' insights section adds its own button for that case.
    if (arguments.embedded) {
        body_ = new LearningHubBody(std::move(arguments), this);
        column->addWidget(body_);
        return;
    }
    // The frame is placed first, so the body is made where it stays and reads its words once.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("learning-hub-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    // Clears the backgrounds of the scroll area, its viewport and the body, so the shell's own
    // backdrop shows through. The last selector depends on the object name the body gives itself
    // in its constructor.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#learning-hub-scroll, QWidget#qt_scrollarea_viewport, "
                       "QWidget#learning-hub-body { background: transparent; border: none; }"));
    refresh_ = new QPushButton(QStringLiteral("⟳"));
    refresh_->setObjectName(QStringLiteral("learning-hub-refresh"));
    refresh_->setMinimumSize(48, 48);
    connect(refresh_, &QPushButton::clicked, this, [this] { reload(); });
    ZovuShellOptions o;
    // The title, subtitle and mode are read from arguments here because the value is moved into
    // the body further down and must not be read after that.
    o.title = learningHubTitle(arguments, FamilyV3Copy::of(this));
    if (arguments.centreView)
        o.subtitle = FamilyV3Copy::of(this).text(QStringLiteral("Tessaly · Centre"));
    o.childMode = !arguments.parentView && !arguments.centreView;
    o.body = scroll;
    o.actions = {refresh_};
    o.maxContentWidth = 980;
    shell_ = new ZovuShell(std::move(o));
    column->addWidget(shell_);
    body_ = new LearningHubBody(std::move(arguments), scroll->viewport());
    scroll->setWidget(body_);
    // The body began its load in its constructor, so changes signalled there came before this
    // connection. The language binding that follows makes the first updateRefresh() call and
    // catches up with them.
    connect(body_->controller(), &LearningHubController::changed, this,
            [this] { updateRefresh(); });
    // Needs body_ and shell_ in place: the callback runs once straight away, and title() takes its
    // arguments from the body.
    ui::bindLanguage(this, [this](const ui::TessalyCopy&) {
        shell_->setTitle(title());
        updateRefresh();
    });
}

LearningHubScreen::~LearningHubScreen() = default;

void LearningHubScreen::updateRefresh() {
    if (!refresh_)
        return;
    const LearningHubController& c = *body_->controller();
    // Refreshing is held back while a load or command is running, and stays off once the account
    // has changed.
    refresh_->setEnabled(!c.loading() && !c.busy() && !c.accountChanged());
    refresh_->setToolTip(zovuPlainTip(FamilyV3Copy::of(this).learning(
        QStringLiteral("Refresh learning"), body_->arguments().childView)));
}

QString LearningHubScreen::title() const {
    return learningHubTitle(body_->arguments(), FamilyV3Copy::of(this));
}

void LearningHubBody::rebuild() {
    const LearningHubController& c = *controller_;
    // The overview and the panel live on across rebuilds: their period and section stay.
    if (overview_)
        overview_->setParent(nullptr);
    if (panel_)
        panel_->setParent(nullptr);
    // The change that leads here can come from a click on a widget inside content_, such as the
    // retry button, so that widget may still be running its handler and cannot be deleted at once.
    // Hiding the old content keeps it from showing beside the new one until the event loop deletes
    // it.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget;
    auto* v = new QVBoxLayout(content_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(14);
    holder_->addWidget(content_);
    const auto dropKept = [this] {
        delete overview_.data();
        delete panel_.data();
    };
    // Tested before everything else, so that after an account change neither earlier results nor
    // an error or a spinner appears, only this notice. The kept views go too, since they hold the
    // previous learner's results.
    if (c.accountChanged()) {
        dropKept();
        v->addStretch(1);
        QLabel* gone =
            makeLearningText(text(learning_hub_text::kAccountChanged), "learning-hub-changed");
        gone->setAlignment(Qt::AlignCenter);
        v->addWidget(gone);
        v->addStretch(1);
        return;
    }
    // The spinner replaces the page only when there is nothing to show yet. A reload with data
    // goes on to draw the existing content, and catalogue mode gets a thin bar above its rows
    // instead.
    if (c.loading() && !c.hasData() && !c.catalogueMode()) {
        auto* spinner = new QProgressBar;
        spinner->setObjectName(QStringLiteral("learning-hub-spinner"));
        // An equal minimum and maximum of 0 makes Qt show a busy indicator instead of a
        // percentage.
        spinner->setRange(0, 0);
        spinner->setMaximumWidth(160);
        v->addStretch(1);
        v->addWidget(spinner, 0, Qt::AlignCenter);
        v->addStretch(1);
        return;
    }
    if (c.loading() && c.catalogueMode()) {
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("learning-hub-progress"));
        bar->setRange(0, 0);
        bar->setMaximumHeight(4);
        bar->setTextVisible(false);
        v->addWidget(bar);
    }
    // An error does not end the rebuild: data from an earlier load is still drawn under the
    // message. The sections take the error into account themselves, by disabling their switches or
    // marking results as stale.
    if (c.error()) {
        v->addWidget(makeLearningText(text(*c.error()), "learning-hub-error"));
        auto* again = new QPushButton(text(QStringLiteral("Try again")));
        again->setObjectName(QStringLiteral("learning-hub-retry"));
        connect(again, &QPushButton::clicked, this, [this] { reload(); });
        v->addWidget(again, 0, Qt::AlignLeft);
    }
    QWidget* section = nullptr;
    // Catalogue mode can draw its section without loaded data, unless the load was refused. After
    // an ordinary failed first load the rows are still listed, with the error above them.
    if (c.hasData() || (c.catalogueMode() && !c.refused())) {
        if (args_.section == u"insights")
            section = insightsSection();
        else if (args_.section == u"leaderboard")
            section = leaderboardSection();
        else
            section = catalogueSection();
    }
    if (section)
        v->addWidget(section);
    // The kept views lost their parent at the top, so when the insights are not on display nothing
    // else would delete them.
    if (args_.section != u"insights" || !c.hasData())
        dropKept();
    v->addStretch(1);
}

QWidget* LearningHubBody::catalogueSection() {
    const LearningHubController& c = *controller_;
    const bool checks = args_.section == u"checks";
    const QString kind = checks ? QStringLiteral("check") : QStringLiteral("pack");
    const QStringList activatedList = c.activated();
    // Built from a named list so that both iterators belong to the same container; the set then
    // answers the lookup for each entry.
    const QSet<QString> activated(activatedList.begin(), activatedList.end());
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("learning-hub-catalogue"));
    auto* v = new QVBoxLayout(section);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    QString intro = QStringLiteral("Your grown-up picks these adventures for you.");
    if (args_.parentView)
        intro = checks
                    ? QStringLiteral("Turn on a short check. Your child opens it from My Checks "
                                     "in Kid Mode; results help you choose practice.")
                    : QStringLiteral("Turn on a Skill Pack. Your child finds its linked games "
                                     "under My Skill Packs in Kid Mode. Current packs are free.");
    v->addWidget(makeLearningText(text(intro), "learning-hub-intro"));
    int shown = 0;
    for (const LearningCatalogueEntry& e : c.catalogue()) {
        if (e.kind != kind)
            continue;
        v->addWidget(catalogueRow(e, activated.contains(e.id)));
        ++shown;
    }
    // Counts the rows drawn, not the catalogue's size: with three packs and no check, the checks
    // section shows this empty state.
    if (shown == 0) {
        auto* empty =
            new ZovuEmpty(text(QStringLiteral("Your adventures are getting ready")),
                          text(QStringLiteral("Ask your parent to add a pack or check.")));
        empty->setObjectName(QStringLiteral("learning-hub-empty"));
        v->addWidget(empty);
    }
    return section;
}

QWidget* LearningHubBody::catalogueRow(const LearningCatalogueEntry& entry, bool active) {
    const LearningHubController& c = *controller_;
    const bool check = entry.kind == u"check";
    // A parent gets a switch that turns the entry on or off; the other views get a row that can
    // only open it.
    if (args_.parentView) {
        QString subtitle;
        if (check) {
            // An id without a definition still gets its row, with a general subtitle in place of
            // the description.
            const arcade::ArcadeGameDefinition* game = arcade::ArcadeGameRepository::byId(entry.id);
            subtitle = game ? game->description : text(QStringLiteral("A short educational check"));
        } else {
            const arcade::SkillPackDefinition* pack = arcade::skillPackById(entry.id);
            subtitle = pack ? pack->description : text(QStringLiteral("A practice adventure"));
        }
        auto* inner = new QWidget;
        auto* v = new QVBoxLayout(inner);
        v->setContentsMargins(0, 0, 0, 0);
        // The switch works only when no command or load is running, the last load left no error
        // and the controller allows managing. Its state comes from the activated ids on each
        // rebuild, so the controller, not the checkbox, holds the truth.
        QCheckBox* toggle = hubSwitch(
            v, learningTilePicture(learningEntryGame(entry.kind, entry.id), 56, 56, 160),
            entry.title, subtitle, active, !c.busy() && !c.loading() && !c.error() && c.canManage(),
            QStringLiteral("learning-switch-") + entry.id);
        const QString id = entry.id;
        // The id is captured by value, because the entry reference is only good for this call
        // while the switch lives on.
        connect(toggle, &QCheckBox::toggled, this, [this, id](bool on) {
            async::detach(QStringLiteral("learning.hub.command"), controller_->setActive(id, on));
        });
        return new ZovuPanel(inner, QColor::fromRgba(check ? zovu::kSky : zovu::kLavender));
    }
    LearningEntryRowLook look;
    auto* icon = makeLearningText(check ? QStringLiteral("🧭") : QStringLiteral("📘"));
    icon->setObjectName(QStringLiteral("learning-entry-icon"));
    look.leading = icon;
    look.title = entry.title;
    look.subtitle = text(active ? QStringLiteral("Ready to explore")
                                : QStringLiteral("Ask your parent to add this"));
    look.trailing = active ? QStringLiteral("▶") : QStringLiteral("🔒");
    look.accent = QColor::fromRgba(check ? zovu::kSky : zovu::kLavender);
    // Stays empty unless the entry is active, nothing is loading, there is no error and the host
    // can open content. An empty callback makes the row disabled, so a locked entry is visible but
    // cannot be tapped.
    std::function<void()> tap;
    if (active && !c.loading() && !c.error() && args_.onOpenContent) {
        QPointer<LearningHubBody> self(this);
        const QString kind = entry.kind;
        const QString id = entry.id;
        tap = [self, kind, id] {
            if (self)
                ui::runOn(self, self->openContent(kind, id));
        };
    }
    auto* row = new LearningEntryRow(std::move(look), std::move(tap));
    row->setObjectName(QStringLiteral("learning-entry-") + entry.id);
    return row;
}

// Both strings are taken by value so they live in the coroutine's own frame. A rebuild during the
// wait can delete the row whose tap callback held them.
async::OwnedTask LearningHubBody::openContent(QString kind, QString id) {
    auto opening = args_.onOpenContent(std::move(kind), std::move(id));
    co_await std::move(opening);
    // What the learner did in the opened content may have changed the results, so they are loaded
    // again once the host's task ends. The step is skipped if the controller is no longer current.
    // Reading controller_ here requires the body to be alive when the task resumes.
    if (controller_->current()) {
        auto loading = controller_->load();
        co_await std::move(loading);
    }
}

QWidget* LearningHubBody::insightsSection() {
    const LearningHubController& c = *controller_;
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("learning-hub-insights"));
    auto* v = new QVBoxLayout(section);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(14);
    // The child view is complete in itself and returns early; the refresh button, the sharing
    // switch and the progress panel belong to the grown-ups' views.
    if (args_.childView) {
        LearningStoryInputs in;
        in.document = c.results();
        // The controller's id comes first, then the id from the arguments, then the path. With
        // neither id known and a path of "abc", the learner id is "abc".
        in.learnerId = c.learnerId().value_or(args_.playerId.value_or(args_.path));
        in.learnerName = args_.playerName.value_or(QString());
        if (args_.onPlayRound) {
            // The overview outlives single rebuilds, so its callback carries a guarded pointer to
            // the controller and its own copy of the play action. If the controller is gone, a tap
            // does nothing.
            QPointer<LearningHubController> hub(controller_);
            const auto play = args_.onPlayRound;
            in.onPlayRound = [hub, play](LearningResultRow row) {
                if (hub)
                    async::detach(QStringLiteral("learning.hub.round"),
                                  hub->playChildRound(std::move(row), play));
            };
        }
        in.stale = c.loading() || c.busy() || c.error().has_value();
        in.childView = true;
        // An existing overview only gets new inputs, which keeps the section the child had open; a
        // new one is made on first use or after it was dropped.
        if (overview_) {
            overview_->setInputs(std::move(in));
        } else {
            overview_ = new LearningStoryOverview(std::move(in));
            overview_->setObjectName(QStringLiteral("kid-story-") +
                                     args_.playerId.value_or(QString()) + u'-' + args_.path);
        }
        v->addWidget(overview_);
        // Taking the view out with setParent(nullptr) also hid it, and putting it back into a
        // layout does not undo that.
        overview_->show();
        return section;
    }
    if (args_.embedded) {
        auto* refresh =
            new QPushButton(QStringLiteral("⟳ ") + copy.text(QStringLiteral("Refresh results")));
        refresh->setObjectName(QStringLiteral("learning-hub-refresh-results"));
        refresh->setEnabled(!c.loading() && !c.busy() && c.current());
        connect(refresh, &QPushButton::clicked, this, [this] { reload(); });
        v->addWidget(refresh, 0, Qt::AlignRight);
    }
    // Offered only to a parent whose learner has a Centre id. As with the catalogue switches, the
    // connection is made after the stored value is set, so drawing it sends nothing.
    if (args_.parentView && c.centreId()) {
        auto* inner = new QWidget;
        auto* p = new QVBoxLayout(inner);
        p->setContentsMargins(0, 0, 0, 0);
        QCheckBox* sharing = hubSwitch(
            p, nullptr, copy.text(QStringLiteral("Share guidance with your linked Centre")),
            copy.text(QStringLiteral(
                "Educational activity observations only. You can turn sharing off.")),
            c.centreSharing(), !c.busy() && !c.loading() && !c.error(),
            QStringLiteral("learning-centre-sharing"));
        connect(sharing, &QCheckBox::toggled, this, [this](bool on) {
            async::detach(QStringLiteral("learning.hub.command"),
                          controller_->setCentreSharing(on));
        });
        v->addWidget(new ZovuPanel(inner, QColor::fromRgba(zovu::kMint)));
    }
    // Without sharing, the centre sees only this notice. The panel is deleted rather than kept,
    // because it still holds results from when sharing was on.
    if (args_.centreView && !c.shared()) {
        delete panel_.data();
        auto* empty = new ZovuEmpty(
            copy.text(QStringLiteral("No shared guidance yet")),
            copy.text(QStringLiteral(
                "The parent can share this learner’s Tessaly practice observations.")));
        empty->setObjectName(QStringLiteral("learning-hub-not-shared"));
        v->addWidget(empty);
        return section;
    }
    LearningProgressPanelInputs in;
    in.response = c.results();
    in.learnerId = c.learnerId().value_or(args_.path);
    in.stale = c.loading() || c.error().has_value();
    in.initialDays = 30;
    // The host's practice action is preferred since it receives the whole result row. Otherwise
    // opening a game stands in for it, and only the row's game id is passed on.
    if (args_.onPractise) {
        in.onPractise = args_.onPractise;
    } else if (args_.onOpenGame) {
        const auto open = args_.onOpenGame;
        in.onPractise = [open](LearningResultRow row) { open(row.gameId); };
    }
    if (panel_) {
        panel_->setInputs(std::move(in));
    } else {
        panel_ = new LearningProgressPanel(std::move(in));
    }
    v->addWidget(panel_);
    panel_->show();
    return section;
}

QWidget* LearningHubBody::leaderboardSection() {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("learning-hub-leaderboard"));
    auto* v = new QVBoxLayout(section);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(
        makeLearningText(copy.text(QStringLiteral("Learning leaderboard")), nullptr, true, 15));
    v->addWidget(makeLearningText(
        copy.text(QStringLiteral("Confirmed lesson XP. Game XP is tracked separately."))));
    const QList<LearningLeaderboardEntry> entries = controller_->leaderboard();
    // No entries is a normal state for a new learner, so it gets encouraging words instead of an
    // error.
    if (entries.isEmpty()) {
        auto* empty = new ZovuEmpty(
            copy.text(QStringLiteral("Your journey is just beginning")),
            copy.text(QStringLiteral(
                "Your own achievements keep growing. Rankings appear after confirmed lessons.")));
        empty->setObjectName(QStringLiteral("learning-hub-board-empty"));
        v->addWidget(empty);
        return section;
    }
    // Rows keep the order the controller gives, and the rank is shown as received; nothing is
    // sorted or numbered here.
    for (const LearningLeaderboardEntry& e : entries) {
        auto* inner = new QWidget;
        inner->setObjectName(QStringLiteral("learning-board-row"));
        auto* h = new QHBoxLayout(inner);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(makeLearningText(e.rank, "learning-board-rank", true));
        // "Explorer" replaces only a missing alias; one that is present but empty is shown as it
        // is.
        h->addWidget(makeLearningText(e.alias.value_or(copy.text(QStringLiteral("Explorer"))),
                                      "learning-board-alias"),
                     1);
        h->addWidget(makeLearningText(QString::number(e.lessonXp) + QStringLiteral(" XP"),
                                      "learning-board-xp", true));
        v->addWidget(new ZovuPanel(inner, QColor::fromRgba(zovu::kLavender), 12));
    }
    return section;
}

} // namespace tessaly::family

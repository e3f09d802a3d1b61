/*
 * Hosts the parent's landing page over a dashboard controller it owns, turning the controller's
 * state into one input for the family home widget. Signals from the controller, the schedule and
 * the language scope end in scheduleRebuild, which folds a burst into a single rebuild. That
 * rebuild shows the progress page, updates the present home or replaces it once the session scope
 * revision has moved. Taps come back through the callbacks of homeActions, which hold a QPointer
 * because a copied callback may run after the screen is gone. Portraits and lesson cards redraw on
 * their own, so the page around them can stay.
 */
#include "app/screens/parent_dashboard/parent_dashboard_screen.h"

#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/features/family_core/family_records.h"
#include "app/features/parent_dashboard/parent_home_copy.h"
#include "app/screens/family_home/parent_child_overview.h"
#include "app/screens/family_home/parent_family_home.h"
#include "app/screens/family_kit/family_experience.h"
#include "app/screens/family_presentation/home_lesson_card.h"
#include "app/screens/family_presentation/learning_worlds.h"
#include "app/screens/family_presentation/player_sections.h"
#include "app/screens/gamification/lumarok/lumarok_rewards_guide.h"
#include "app/screens/parent_dashboard/parent_dashboard_actions.h"
#include "app/screens/parent_dashboard/parent_dashboard_navigation.h"
#include "app/screens/parent_dashboard/parent_dashboard_services.h"
#include "app/screens/parent_dashboard/player_start_sheet.h"
#include "app/screens/shell_screens.h"
#include "app/services/scope_changes.h"
#include "app/session/session_manager.h"
#include "app/session/session_scope.h"
#include "app/ui/language_scope.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/snack_bar.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/theme.h"
#include "app/ui/zovu_look.h"
#include "app/widgets/flow_layout.h"

#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace tessaly::parent {

namespace {

constexpr QRgb kDashboardBackground = 0xFF101425;

void dashboardScreenLog(const QString& line) {
    debugLog(QStringLiteral("[parent_dashboard] ") + line);
}

QWidget* dashboardProgressPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("parent-dashboard-progress"));
    auto* column = new QVBoxLayout(page);
    auto* bar = new QProgressBar(page);
    // A range of 0 to 0 puts QProgressBar in its busy state, moving without a percentage, as the
    // wait has no known length.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(160);
    column->addStretch(1);
    column->addWidget(bar, 0, Qt::AlignCenter);
    column->addStretch(1);
    return page;
}

// Picks the icon by the card's full object name. ParentHomeView::input() makes these names by
// putting "parent-home-" before a short key, so "rewards-guide" there arrives as
// "parent-home-rewards-guide" and gives the star. A key renamed on one side alone falls through to
// the "›" at the end.
QString dashboardCardGlyph(const QString& key) {
    constexpr std::pair<const char*, const char*> glyphs[] = {
        {"parent-home-account-settings", "⚙"}, {"parent-home-add-child", "+"},
        {"parent-home-parent-profile", "☺"},   {"parent-home-learning-worlds", "◍"},
        {"parent-home-rewards-guide", "★"},    {"parent-home-family-workspace", "⇄"},
    };
    for (const auto& [name, glyph] : glyphs)
        if (key == QLatin1String(name))
            return QString::fromUtf8(glyph);
    return QStringLiteral("›");
}

// Keeps "not given" apart from zero: a missing key or text that is no number yields nullopt, while
// 0 and "0" both yield 0. "42" is accepted as well as 42, since QVariant converts the text.
std::optional<qint64> dashboardOptionInt(const QVariantMap& options, const char* key) {
    const QVariant v = options.value(QString::fromLatin1(key));
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!v.isValid() || !ok)
        return std::nullopt;
    return n;
}

} // namespace

ParentDashboardScreen::ParentDashboardScreen(ParentDashboardDeps deps, ParentDashboardArgs args,
                                             widgets::LearnerComponentServices services,
                                             QWidget* parent)
    : QWidget(parent), services_(std::move(services)),
      dashboard_(new ParentDashboardController(std::move(deps), std::move(args), this)),
      stack_(new QStackedLayout), progress_(dashboardProgressPage(this)) {
    setObjectName(QStringLiteral("parent-dashboard-screen"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgba(kDashboardBackground));
    setPalette(p);
    // The pages, and over them the start sheet while it is open.
    (new widgets::OverlayLayout(this))->addLayout(stack_);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(progress_);

    QPointer<ParentDashboardScreen> self(this);
    // The first callback hands its pointer on as it is and the second tests it first, because only
    // the second calls a member of the screen.
    dashboard_->setActivityOpener(
        [self](ParentNotice notice) { return openParentActivity(self, std::move(notice)); },
        [self] {
            if (self)
                self->showMessage(QStringLiteral("Couldn’t open that update."));
        });
    connect(dashboard_, &ParentDashboardController::changed, this,
            &ParentDashboardScreen::scheduleRebuild);
    connect(dashboard_, &ParentDashboardController::childDeviceDetected, this,
            &ParentDashboardScreen::toKidModeHome);
    // Started only after the connections above, so a signal sent from within start() already finds
    // its receiver. The direct rebuild() then gives the first page at once, without waiting for a
    // change to be reported.
    dashboard_->start();
    rebuild();
}

// The controller is a child object and is deleted later, in the QWidget base destructor. Disposing
// it here releases it while the screen's own members still exist.
ParentDashboardScreen::~ParentDashboardScreen() {
    dashboard_->dispose();
}

bool ParentDashboardScreen::showsProgress() const {
    return stack_->currentWidget() == progress_;
}

// Three changes reported in one event-loop turn set the flag once and cost one rebuild, not three.
void ParentDashboardScreen::scheduleRebuild() {
    if (rebuildQueued_)
        return;
    rebuildQueued_ = true;
    // With the screen as context object, Qt drops the pending call if the screen is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, not after it: a change signalled while rebuild() runs then
        // queues another turn instead of being swallowed by a flag that is still set.
        rebuildQueued_ = false;
        rebuild();
    });
}

// Prefers the family player's own appearance and falls back to the learner avatar when the
// dashboard knows no such player or the player has no appearance. The widget has no parent yet;
// whoever asked for it takes it over.
QWidget* ParentDashboardScreen::portrait(const FamilyChild& child, double size) {
    if (const std::optional<family::FamilyPlayer> player = dashboard_->familyDisplayPlayer(child);
        player && family::FamilyPlayerAvatar::appearance(*player))
        return new family::FamilyPlayerAvatar(services_, *player, size);
    const QString fallback =
        parentHomeText(QStringLiteral("Your child"), ui::TessalyCopy::of(this).isAfrikaans());
    return new widgets::PlayerAvatar(services_, child.playerSlug(), child.avatar(),
                                     child.name().value_or(fallback), size);
}

// Looks the picture up by the student's slug, where portrait() uses the player slug, and does not
// consult the family's players.
QWidget* ParentDashboardScreen::avatar(const FamilyChild& student, double size) {
    const QString name = student.name().value_or(
        parentHomeText(QStringLiteral("Your child"), ui::TessalyCopy::of(this).isAfrikaans()));
    return new widgets::PlayerAvatar(services_, student.slug(), student.avatar(), name, size);
}

// Takes a snapshot for one build: language, tenant configuration, clock and revision are read here
// and do not change afterwards. The widget factories are the live part, as they ask the screen
// again when they are called.
ParentHomeContext ParentDashboardScreen::homeContext() {
    ParentHomeContext c;
    c.afrikaans = ui::TessalyCopy::of(this).isAfrikaans();
    if (SessionManager* manager = SessionRuntime::manager())
        c.tenantConfig = manager->tenantConfig();
    c.now = QDateTime::currentDateTime();
    c.scopeRevision = SessionScopeChanges::revision();
    QPointer<ParentDashboardScreen> self(this);
    c.portrait = [self](const FamilyChild& child, double size) -> QWidget* {
        if (!self)
            return new QWidget;
        // Drawn again when the family's players change, without rebuilding the home.
        auto* part = new family::FamilyLivePart([self, child, size]() -> QWidget* {
            return self ? self->portrait(child, size) : nullptr;
        });
        // Without a players source the part is still returned, drawn once and not hooked to a
        // signal.
        if (DashboardFamilyPlayers* players = self->dashboard_->familyPlayers())
            connect(players, &DashboardFamilyPlayers::changed, part,
                    &family::FamilyLivePart::redraw);
        return part;
    };
    c.avatar = [self](const FamilyChild& student, double size) -> QWidget* {
        return self ? self->avatar(student, size) : new QWidget;
    };
    c.lessonCard = [self](const FamilyChild& student, int gapBelow) -> QWidget* {
        return self ? self->liveLessonCard(student, gapBelow) : nullptr;
    };
    // The key serves twice, choosing the glyph and becoming the object name, so changing it
    // affects both.
    c.card = [](const QString& title, const QString& subtitle, const QString& key,
                std::function<void()> onTap) -> QWidget* {
        auto* card = new family::FamilyActionCard(
            title, subtitle,
            ui::glyphIcon(dashboardCardGlyph(key), 22, QColor::fromRgba(0xFF9BDCFF)),
            std::move(onTap), QColor::fromRgba(0xFF9BDCFF));
        card->setObjectName(key);
        return card;
    };
    c.heading = [](const QString& title) -> QWidget* {
        auto* label = new QLabel(title);
        label->setObjectName(QStringLiteral("parent-home-account-heading"));
        label->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 700;"));
        return label;
    };
    return c;
}

// Sets the screen's own actions first and lets fillChildActions and fillNavigation run last, so a
// slot they assign replaces the one set here; addChild is such a slot. The returned struct is a
// copy for one view, not state shared between builds.
ParentHomeActions ParentDashboardScreen::homeActions() {
    QPointer<ParentDashboardScreen> self(this);
    ParentHomeActions a;
    a.addChild = [self] {
        if (self)
            self->showStartSheet();
    };
    a.openRewardsGuide = [self] {
        if (self)
            async::detach(QStringLiteral("parent.rewards-guide"),
                          gamification::showLumarokRewardsGuide(self));
    };
    a.openLearningWorld = [self](const family::LearningWorld& world) {
        if (self)
            self->openLearningWorld(world);
    };
    a.pushNamed = [self](const QString& route, const QVariantMap& arguments) {
        if (self)
            self->openNamed(route, arguments);
    };
    a.reportProblem = [self](const QString& tab) {
        async::detach(QStringLiteral("parent.problem-report"), openParentBugReport(self, tab));
    };
    a.retry = [self] {
        if (self)
            async::detach(QStringLiteral("parent.dashboard.retry"), self->dashboard_->load());
    };
    // Unlike retry, which detaches the same load, this hands back a task, so the caller can wait
    // for the end of the refresh. The captured pointer is read only before the first suspension;
    // after it the coroutine uses just its own local task.
    a.refresh = [self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto load = self->dashboard_->load();
        co_await std::move(load);
    };
    // The child actions and the navigation.
    fillChildActions(*this, a);
    fillNavigation(*this, a);
    return a;
}

QWidget* ParentDashboardScreen::liveLessonCard(const FamilyChild& student, int gapBelow) {
    QPointer<ParentDashboardScreen> self(this);
    auto* part = new family::FamilyLivePart([self, student, gapBelow]() -> QWidget* {
        if (!self)
            return nullptr;
        // Asks for a fresh view on each draw, so the card shows the tasks as they are now and not
        // as they were when the page was built.
        const std::optional<family::HomeLessonCardInput> card = self->view().lessonCard(student);
        if (!card)
            return nullptr;
        auto* lesson = new family::HomeLessonCard(*card, self->services_.transport);
        lesson->setObjectName(QStringLiteral("child-home-lesson"));
        if (gapBelow <= 0)
            return lesson;
        // The gap belongs to a wrapper around the card, so it vanishes together with the card.
        // With a gap of 16 and no lesson the part draws nothing, where a margin set by the page
        // would leave 16 blank pixels.
        auto* slot = new QWidget;
        auto* column = new QVBoxLayout(slot);
        column->setContentsMargins(0, 0, 0, gapBelow);
        column->addWidget(lesson);
        return slot;
    });
    // Each home-task load draws the card again; the page around it stays.
    connect(dashboard_, &ParentDashboardController::homeTasksRevisionChanged, part,
            &family::FamilyLivePart::redraw);
    return part;
}

ParentHomeView ParentDashboardScreen::view() {
    return ParentHomeView(*dashboard_, homeContext(), homeActions());
}

// Runs in a fixed order: check that the dashboard is usable, hook sources that may have appeared
// since the last run, then feed or replace the home. It is called many times, so each step has to
// bear repetition.
void ParentDashboardScreen::rebuild() {
    if (dashboard_->disposed())
        return;
    if (!dashboard_->adultContextReady()) {
        stack_->setCurrentWidget(progress_);
        return;
    }
    // The family's players change only the portraits, which follow them themselves.
    dashboard_->familyPlayers();
    // The schedule may be null on early runs, so the hook is tried on each rebuild until it
    // succeeds. The flag then prevents one more connection from being added per rebuild.
    if (DashboardHomeSchedule* schedule = dashboard_->homeSchedule();
        schedule && !scheduleHooked_) {
        scheduleHooked_ = true;
        connect(schedule, &DashboardHomeSchedule::changed, this,
                &ParentDashboardScreen::scheduleRebuild);
    }
    // The texts the view builds follow the interface language.
    if (auto* scope = ui::TessalyLanguageScope::of(this); scope && !languageHooked_) {
        languageHooked_ = true;
        connect(scope, &ui::TessalyLanguageScope::codeChanged, this,
                &ParentDashboardScreen::scheduleRebuild);
    }
    // Read before the input is built. Should the scope move during the build, the older number is
    // what gets stored, and the next rebuild sees a difference and starts afresh.
    const int revision = SessionScopeChanges::revision();
    family::ParentFamilyHomeInput input = view().input();
    // With the same revision the existing widget takes the new input and stays in place. If the
    // home was built at revision 4 and the scope is now 5, this test fails and the code below
    // replaces it.
    if (home_ && homeRevision_ == revision) {
        home_->setInput(std::move(input));
        return;
    }
    // A new account or scope: the home is built afresh, nothing of the old one kept.
    if (backdrop_) {
        // deleteLater() only acts once control is back in the event loop, so the old page must
        // leave the stack now or it would sit beside the new one until then.
        stack_->removeWidget(backdrop_);
        backdrop_->deleteLater();
    }
    auto* home = new family::ParentFamilyHome(std::move(input), services_);
    home->setObjectName(QStringLiteral("parent-family-") + QString::number(revision));
    home_ = home;
    homeRevision_ = revision;
    backdrop_ = new family::ZovuBackdrop(home, this);
    stack_->addWidget(backdrop_);
    stack_->setCurrentWidget(backdrop_);
}

// A screen without a snack bar host above it writes the message to the debug log, so the text is
// not lost.
void ParentDashboardScreen::showMessage(const QString& text) {
    if (auto* host = ui::SnackBarHost::of(this))
        host->showNotice(text, 4000);
    else
        dashboardScreenLog(text);
}

void ParentDashboardScreen::openNamed(const QString& route, const QVariantMap& arguments) {
    if (auto* navigator = app::Navigator::of(this))
        navigator->pushNamed(route, arguments);
}

// The world travels as a whole object in the options, callbacks included, so the opened page shows
// it as it was built with the home.
void ParentDashboardScreen::openLearningWorld(const family::LearningWorld& world) {
    auto* navigator = app::Navigator::of(this);
    if (!navigator)
        return;
    QVariantMap options;
    ui::putScreenArgument(options, family::kLearningWorldArgument, world);
    navigator->pushScreen(family::kLearningWorldScreen, options);
}

// The pointer to the open sheet empties itself when the overlay is deleted, so closing needs no
// reset. Until that deletion happens, a second tap is ignored.
void ParentDashboardScreen::showStartSheet() {
    if (startSheet_)
        return;
    QPointer<ParentDashboardScreen> self(this);
    auto* overlay = new QWidget(this);
    overlay->setObjectName(QStringLiteral("player-start-overlay"));
    overlay->setAttribute(Qt::WA_StyledBackground, true);
    overlay->setStyleSheet(
        QStringLiteral("#player-start-overlay { background: rgba(0,0,0,150); }"));
    // Deferred because the sheet that calls this is a child of the overlay; deleting at once would
    // destroy it in the middle of its own callback.
    const auto close = [overlay] { overlay->deleteLater(); };
    auto* sheet = new PlayerStartSheet(
        [self, close] {
            close();
            async::detach(QStringLiteral("parent.player.create"), openArcadePlayerCreate(self));
        },
        [self, close] {
            close();
            async::detach(QStringLiteral("parent.directory"), openTenantDirectory(self));
        },
        close, overlay);
    auto* column = new QVBoxLayout(overlay);
    column->addStretch(1);
    column->addWidget(sheet, 0, Qt::AlignHCenter | Qt::AlignBottom);
    // The sheet takes its content's height, at most 90 % of the page, and 680 wide at most.
    const int sheetWidth = qMin(680, width() - 32);
    sheet->setFixedWidth(sheetWidth);
    // The width leaves 32 pixels free on a narrow page: 400 gives 368, while 1000 gives 680. For
    // the height, a page of 800 caps the sheet at 720, so content of 500 stays 500. A page of 200
    // would give 180, and the lower bound lifts that cap to 240.
    sheet->setFixedHeight(qMin(sheet->contentHeight(sheetWidth), qMax(240, int(height() * 0.9))));
    // Joining the overlay layout gives the sheet's backdrop the page's area, and activating it
    // sets the geometry before the first paint.
    layout()->addWidget(overlay);
    layout()->activate();
    overlay->show();
    overlay->raise();
    startSheet_ = overlay;
}

// Clears the stack instead of pushing on top of it, so going back does not lead from the child's
// home to the parent's page.
void ParentDashboardScreen::toKidModeHome() {
    if (auto* navigator = app::Navigator::of(this))
        navigator->pushScreenAndRemoveAll(QStringLiteral("PlayerModeScreen"));
}

// Reads the route options into two sets of arguments. An empty franchiseId leaves franchiseId
// unset but is still recorded as an empty routeFranchiseId, so the controller can tell "given but
// empty" from "not given".
void registerParentDashboardScreens(ui::ScreenRegistry& registry) {
    registry.add(kParentDashboardScreen,
                 [](const ui::ScreenContext& c, const QVariantMap& options) -> QWidget* {
                     const auto services = c.service(kParentDashboardServices);
                     const auto learners = c.service(widgets::kLearnerComponents);
                     ParentDashboardArgs args;
                     args.parentId = dashboardOptionInt(options, "parentId");
                     if (const QString f = options.value(QStringLiteral("franchiseId")).toString();
                         !f.isEmpty())
                         args.franchiseId = f;
                     args.showAffiliationCard =
                         options.value(QStringLiteral("showAffiliationCard"), true).toBool();
                     args.routeParentId = dashboardOptionInt(options, "parentId");
                     if (options.contains(QStringLiteral("franchiseId")))
                         args.routeFranchiseId =
                             options.value(QStringLiteral("franchiseId")).toString();
                     // Made inside the navigator that shows it, so it is styled only once.
                     auto* screen =
                         new ParentDashboardScreen(services->makeDeps(), std::move(args), *learners,
                                                   c.navigator ? c.navigator->context() : nullptr);
                     // Attached after the constructor, which has already run start() and the first
                     // rebuild(); that path must not count on these services being there.
                     attachParentActionServices(*screen, c);
                     return screen;
                 });
}

} // namespace tessaly::parent

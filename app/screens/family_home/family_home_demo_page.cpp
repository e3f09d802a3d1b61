/*
 * Feeds one ParentFamilyHome view from the family players in stars_, the centre lessons in
 * schedule_ and the player homes read once by start(). A change signal from either controller
 * leads to rebuild(), which derives the view's whole input again from that shared state. The
 * loading order matters: the schedule request and the player homes are both worked out from the
 * players, so these must be loaded first. Taps come back through callbacks that hold a guarded
 * pointer to the page, and open a child's overview, a card action or a placeholder screen through
 * the navigator.
 */
#include "app/screens/family_home/family_home_demo_page.h"

#include "app/api/path_segment.h"
#include "app/core/detach.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/features/centre_schedule/parent_home_schedule.h"
#include "app/features/family_core/family_repository.h"
#include "app/features/family_home/family_stars_controller.h"
#include "app/features/family_presentation/home_lesson.h"
#include "app/features/family_presentation/learning_provider.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/screens/family_home/family_card_action_grid.h"
#include "app/screens/family_home/family_card_action_screen.h"
#include "app/screens/family_home/parent_child_overview.h"
#include "app/screens/family_home/parent_family_home.h"
#include "app/screens/family_kid_mode/shared_phone_actions.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_presentation/player_sections.h"
#include "app/screens/shell_screens.h"
#include "app/ui/desktop_workspace.h"
#include "app/ui/navigator.h"
#include "app/ui/screen_registry.h"
#include "app/ui/screen_task.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/theme.h"

#include <QVBoxLayout>

namespace tessaly::family {

namespace {

void demoHomeLog(const QString& line) {
    debugLog(QStringLiteral("[family-home] ") + line);
}

// Until the parent dashboard draws its children itself: the family player's avatar.
QWidget* familyHomePortrait(const widgets::LearnerComponentServices& services,
                            const FamilyPlayer& player, double size) {
    return new FamilyPlayerAvatar(services, player, size);
}

// Which learner the card actions open: a centre learner by slug, a home player by its id.
Json cardSource(const FamilyPlayer& player) {
    // Both conditions are needed: a student without a slug falls through to the personal form.
    // There the local id wins when there is one, so a player "p1" with local id "l9" gives "l9",
    // and without one gives "p1".
    if (player.sourceKind == QLatin1String("student") && player.studentSlug)
        return Json{{"kind", "student"}, {"studentSlug", player.studentSlug->toStdString()}};
    return Json{{"kind", "personal"},
                {"arcadePlayerId", player.personalLocalId.value_or(player.playerId).toStdString()}};
}

// A named coroutine: g++ 12 cannot compile one written as a lambda inside another lambda.
QCoro::Task<std::optional<Json>> knownCardSource(Json source) {
    // The parameter is taken by value, so it lives in the coroutine's frame and stays valid after
    // the lambda that made the call has returned.
    co_return source;
}

} // namespace

// The two controllers are children of the page and go with it; the repository is no QObject child
// here and is held by a unique_ptr.
FamilyHomeDemoPage::FamilyHomeDemoPage(widgets::LearnerComponentServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), stars_(new FamilyStarsController({}, this)),
      schedule_(new ParentHomeSchedule({}, this)), homes_(std::make_unique<FamilyRepository>()) {
    setObjectName(QStringLiteral("family-home-demo"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(stars_, &FamilyStarsController::changed, this, [this] { rebuild(); });
    connect(schedule_, &ParentHomeSchedule::changed, this, [this] { rebuild(); });
    // Draws the home before any data has arrived. The layout must exist by now, because this first
    // call adds the view to it; the signals are connected before start() so that no change made by
    // the load is missed.
    rebuild();
    ui::runOn(this, start());
}

// Defined here and not in the header, where FamilyRepository is only declared and a unique_ptr to
// it could not be destroyed. The repository is closed before the pointer deletes it.
FamilyHomeDemoPage::~FamilyHomeDemoPage() {
    homes_->close();
}

// Runs once per page: the players, then each linked learner's home, then the linked students, and
// the schedule last. Home players and students without a slug have no player home to read and are
// passed over.
async::OwnedTask FamilyHomeDemoPage::start() {
    auto load = stars_->load(true);
    co_await std::move(load);
    demoHomeLog(QString::number(stars_->players().size()) + QStringLiteral(" family players") +
                (stars_->failed() ? QStringLiteral(" (the load failed)") : QString()));
    QString centre;
    QList<Json> linked;
    for (const FamilyPlayer& player : stars_->players()) {
        if (player.sourceKind != u"student" || !player.studentSlug)
            continue;
        // The first learner with a centre decides the centre handed to setLinkedStudents; later
        // learners do not replace it.
        if (centre.isEmpty() && player.centreId)
            centre = *player.centreId;
        // Added before the read, so a learner whose home cannot be read is linked all the same.
        linked << Json{{"slug", player.studentSlug->toStdString()}};
        // The try sits inside the loop so that one failed read costs just that learner's entry.
        // Without an entry worldOf() finds no world, and the child is still listed, with the plain
        // player subtitle.
        try {
            auto read = homes_->request(QStringLiteral("/player-homes/") +
                                        api::pathSegment(*player.studentSlug));
            playerHomes_.insert(*player.studentSlug,
                                PlayerHomeLesson::fromPlayerHome(co_await std::move(read)));
        } catch (...) {
            demoHomeLog(QStringLiteral("the player home of ") + *player.studentSlug +
                        QStringLiteral(" could not be read: ") +
                        logErrorText(std::current_exception()));
        }
    }
    if (!centre.isEmpty())
        stars_->setLinkedStudents(centre, linked);
    // playerHomes_ is a plain member with no signal of its own, so what the loop stored shows up
    // only through an explicit rebuild.
    rebuild();
    // Started but not awaited: start() ends here, and the lessons reach the view later through the
    // schedule's changed signal.
    ui::runOn(this, refreshSchedule(false));
}

// The students are taken from the players held at the moment of the call, so calling it before
// they are loaded asks for an empty list. A student without a centre is sent with an empty centre
// id. The rows stay in schedule_, where attention() reads them.
async::OwnedTask FamilyHomeDemoPage::refreshSchedule(bool force) {
    QList<centre_schedule::ParentScheduleStudent> students;
    for (const FamilyPlayer& player : stars_->players())
        if (player.sourceKind == u"student" && player.studentSlug)
            students << centre_schedule::ParentScheduleStudent{
                *player.studentSlug, player.displayName, player.avatar, player.studentAliases,
                player.centreId.value_or(QString())};
    auto refresh = schedule_->refresh(force, students);
    co_await std::move(refresh);
    demoHomeLog(QString::number(schedule_->rows().size()) + QStringLiteral(" centre lesson rows"));
}

// The world a child learns in, or nothing for a player without a slug, a home that has not been
// read (or failed to be), or a home whose card names no provider. Callers must treat an empty
// result as normal.
std::optional<LearningWorld> FamilyHomeDemoPage::worldOf(const FamilyPlayer& player) const {
    // The contains() check has to come first, since the constFind() result below is dereferenced
    // without being compared with the end.
    if (!player.studentSlug || !playerHomes_.contains(*player.studentSlug))
        return std::nullopt;
    const PlayerHomeLesson& facts = *playerHomes_.constFind(*player.studentSlug);
    const std::optional<LearningProviderIdentity>& provider = facts.card.provider;
    if (!provider)
        return std::nullopt;
    // Copied out because the relabel closure outlives this call, while facts refers into a hash
    // that later inserts may rearrange.
    const bool ready = facts.ready;
    const ui::TessalyCopy copy = ui::TessalyCopy::of(this);
    LearningWorld w;
    // Made of tenant and centre and not of the learner, so two children at one centre get the same
    // key: tenant "t1" and centre "c2" give "t1:c2" for both.
    w.key = provider->tenantId() + QStringLiteral(":") + facts.centreId;
    w.name = provider->displayName();
    w.logoUrl = provider->logoUrl();
    w.playerName = player.displayName;
    // A page showing the world writes its status again on a language switch.
    w.relabel = [ready](LearningWorld& world, const QString& language) {
        world.status = ui::TessalyCopy(language).text(ready ? QStringLiteral("provider.lessonReady")
                                                            : QStringLiteral("provider.connected"));
    };
    // Run once now, so the status is filled in the page's current language by the same code that
    // rewrites it later.
    w.relabel(w, copy.code());
    w.colour = QColor::fromRgba(zovu::kSky);
    w.provider = provider;
    // children() reads this back as the child's lessonReady, so the two marks cannot disagree.
    w.needsAttention = ready;
    w.lessonCard = facts.card;
    const widgets::LearnerComponentServices services = services_;
    const FamilyPlayer shown = player;
    w.avatar = [services, shown] { return familyHomePortrait(services, shown, 52); };
    return w;
}

// Gathers at most one world per player, in player order, before the duplicates are taken out.
std::vector<LearningWorld> FamilyHomeDemoPage::worlds() const {
    std::vector<LearningWorld> all;
    for (const FamilyPlayer& player : stars_->players())
        if (auto world = worldOf(player))
            all.push_back(*world);
    return distinctLearningWorlds(all);
}

QList<FamilyChildSummary> FamilyHomeDemoPage::children() const {
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    // The method is const but the callbacks later call non-const open methods, hence the cast.
    // They may run after the page is gone, so each tests the pointer first.
    QPointer<FamilyHomeDemoPage> self(const_cast<FamilyHomeDemoPage*>(this));
    QList<FamilyChildSummary> out;
    for (const FamilyPlayer& player : stars_->players()) {
        FamilyChildSummary c;
        c.id = player.playerId;
        c.name = player.displayName;
        c.world = worldOf(player);
        c.subtitle = c.world ? c.world->name : copy.text(QStringLiteral("Tessaly · Player"));
        c.schoolGrade = player.schoolGrade;
        c.lessonReady = c.world && c.world->needsAttention;
        const widgets::LearnerComponentServices services = services_;
        c.portrait = [services, player] { return familyHomePortrait(services, player, 62); };
        // The player is captured by value: the callback keeps working when the controller replaces
        // its list, and opens the child as it was at this rebuild.
        c.onOpen = [self, player] {
            if (self)
                self->openChild(player);
        };
        c.onExploreProgress = [self, player] {
            if (self)
                self->openCardAction(player, QStringLiteral("learning-plan"));
        };
        c.onSchool = [self, player] {
            if (self)
                self->openCardAction(player, QStringLiteral("school"));
        };
        out << c;
    }
    return out;
}

// Turns the upcoming lesson rows into feed entries. The current time is read when this runs, so
// the list moves on with the next rebuild and not with the clock.
QList<FamilyAttention> FamilyHomeDemoPage::attention() const {
    QPointer<FamilyHomeDemoPage> self(const_cast<FamilyHomeDemoPage*>(this));
    QList<FamilyAttention> out;
    for (const ParentHomeOccurrence& occurrence :
         ParentHomeOccurrence::upcoming(schedule_->rows(), QDateTime::currentDateTime())) {
        FamilyAttention a;
        // The prefix marks the kind of entry: an occurrence with key "k7" becomes "lesson-k7".
        a.id = QStringLiteral("lesson-") + occurrence.key;
        a.title = occurrence.title;
        a.detail = occurrence.linkedStudentName;
        a.worldName = occurrence.worldName;
        a.icon = ui::glyphIcon(QStringLiteral("▦"), 24, QColor::fromRgba(zovu::kLavender));
        a.startsAt = occurrence.start;
        a.endsAt = occurrence.end;
        a.timeLabel = occurrence.timeLabel(FamilyV3Copy::of(this).isAfrikaans());
        a.category = FamilyAttentionCategory::schedule;
        a.onOpen = [self] {
            if (self)
                self->openNotBuilt(QStringLiteral("CentreCalendarScreen"));
        };
        out << a;
    }
    return out;
}

// Static, with a guarded pointer in place of this, because the page may be destroyed while the
// load is awaited; the pointer is therefore tested again afterwards. The task ends once the
// players are in, and the schedule refresh runs on by itself.
QCoro::Task<void> FamilyHomeDemoPage::refreshAll(QPointer<FamilyHomeDemoPage> self) {
    if (!self)
        co_return;
    auto load = self->stars_->load(true);
    co_await std::move(load);
    if (self)
        ui::runOn(self, self->refreshSchedule(true));
}

// Opens the placeholder page and passes it the name of the wanted screen. Without a navigator
// above this widget the tap does nothing.
void FamilyHomeDemoPage::openNotBuilt(const QString& screen) {
    if (auto* navigator = app::Navigator::of(this))
        navigator->pushScreen(QString::fromUtf8(screens::kNotBuiltPage),
                              {{QStringLiteral("screen"), screen}});
}

void FamilyHomeDemoPage::openCardAction(const FamilyPlayer& player, const QString& action) {
    auto* navigator = app::Navigator::of(this);
    if (!navigator)
        return;
    FamilyCardActionInput input;
    input.childName = player.displayName;
    input.action = action;
    // The source is worked out now and owned by the closure, so the pushed screen can ask for it
    // without this page or the player.
    input.source = [source = cardSource(player)] { return knownCardSource(source); };
    QVariantMap arguments;
    ui::putScreenArgument(arguments, kFamilyCardActionArguments, input);
    navigator->pushScreen(QStringLiteral("FamilyCardActionScreen"), arguments);
}

// Opens the overview from a snapshot: the input holds copies of the player, the world and the
// services, so later rebuilds here do not change a page already pushed.
void FamilyHomeDemoPage::openChild(const FamilyPlayer& player) {
    auto* navigator = app::Navigator::of(this);
    if (!navigator)
        return;
    const std::optional<FamilySummary> family = stars_->selectedFamily();
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    const widgets::LearnerComponentServices services = services_;
    QPointer<FamilyHomeDemoPage> self(this);
    ParentChildOverviewInput in;
    in.name = player.displayName;
    in.avatar = player.avatar;
    const std::optional<LearningWorld> world = worldOf(player);
    in.subtitle = world ? world->name : copy.text(QStringLiteral("Tessaly · Player"));
    in.portrait = [services, player] { return familyHomePortrait(services, player, 76); };
    in.wallet = [player] {
        KidWalletInput w;
        w.xp = player.xp();
        // A player with no known balance leaves razurText as it was, which keeps "unknown" apart
        // from a balance of zero.
        if (const std::optional<qint64> units = player.balanceUnits())
            w.razurText = arcade::DodarAderur::formatUnits(*units);
        w.compact = true;
        return static_cast<QWidget*>(new KidWallet(w));
    };
    // Handing over the phone needs a family id, so without a selected family the hook stays empty.
    if (family) {
        const QString familyId = family->id;
        in.onPlayAsKid = [self, familyId, player] {
            if (self)
                async::detach(
                    QStringLiteral("family.home.play-as-kid"),
                    startSharedPhone(self, familyId, player.playerId, player.displayName));
        };
    }
    in.teamCards = {[player] {
        FamilyCardActionsInput cards;
        cards.childName = player.displayName;
        cards.source = [source = cardSource(player)] { return knownCardSource(source); };
        return static_cast<QWidget*>(new FamilyCardActions(std::move(cards)));
    }};
    if (world)
        in.worlds = {*world};
    navigator->push([in, services] { return new ParentChildOverview(in, services); },
                    QStringLiteral("/family/child"));
}

// Makes the complete input afresh on each call and keeps nothing from the last one, so a new field
// must be set here each time.
void FamilyHomeDemoPage::rebuild() {
    QPointer<FamilyHomeDemoPage> self(this);
    // The closure keeps the bare char pointer until the tap, so pass string literals, which live
    // as long as the program.
    const auto notBuilt = [self](const char* screen) {
        return [self, screen] {
            if (self)
                self->openNotBuilt(QString::fromLatin1(screen));
        };
    };
    ParentFamilyHomeInput in;
    in.guardianName = QString();
    in.children = children();
    in.attention = attention();
    in.worlds = worlds();
    // With no learning world the hook stays empty.
    if (!in.worlds.empty())
        in.onOpenSchedule = notBuilt("CentreCalendarScreen");
    in.scheduleLoaded = schedule_->loaded();
    in.scheduleFailed = schedule_->failed();
    // The parent's update inbox is not built yet: loaded and empty, and said so.
    in.updatesLoaded = true;
    in.notice = QStringLiteral("Updates are not built yet; the feed shows centre lessons only.");
    in.onOpenUpdates = notBuilt("ParentNotificationsScreen");
    in.onOpenSettings = notBuilt("ParentSettingsSheet");
    in.onAddPlayer = notBuilt("PlayerModeSelection");
    in.onConnectWorld = notBuilt("LearningWorldDirectory");
    in.onReportProblem = [self](const QString& tab) {
        demoHomeLog(QStringLiteral("problem report from the ") + tab + QStringLiteral(" tab"));
        if (self)
            self->openNotBuilt(QStringLiteral("BugReportScreen"));
    };
    // Loading and failure count only while no players are loaded. Once loaded() is true both flags
    // are false, so a reload or a failed refresh leaves the children on show.
    in.playersLoading = stars_->loading() && !stars_->loaded();
    in.playersFailed = stars_->failed() && !stars_->loaded();
    in.onRetry = [self] {
        if (!self)
            return;
        async::detach(QStringLiteral("family.home.retry"), self->stars_->load(true));
        ui::runOn(self, self->refreshSchedule(true));
    };
    in.onRefresh = [self] { return refreshAll(self); };
    // The view is created once and then given new input, so a rebuild does not replace the widget
    // the parent is looking at.
    if (home_) {
        home_->setInput(std::move(in));
        return;
    }
    home_ = new ParentFamilyHome(std::move(in), services_, this);
    layout()->addWidget(home_);
}

void registerFamilyHomeScreens(ui::ScreenRegistry& registry) {
    registry.addPushedOnly(kFamilyHomeDemoPage,
                           [](const ui::ScreenContext& c, const QVariantMap&) -> QWidget* {
                               // The context must offer this service, because the result is
                               // dereferenced directly; the page takes its own copy.
                               const auto services = c.service(widgets::kLearnerComponents);
                               return new FamilyHomeDemoPage(*services);
                           });
}

} // namespace tessaly::family

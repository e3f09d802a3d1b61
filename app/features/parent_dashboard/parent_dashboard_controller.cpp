/*
 * Runs the parent's dashboard: it checks that an adult is using the device, loads the guardian,
 * learners and players, then keeps lessons, invoices, inbox and schedule fresh by timer and
 * signals. Work runs in coroutines that hold a guarded pointer to the controller and note the
 * session revision and sync scope before they wait. After waiting they compare both again and drop
 * results that belong to an earlier adult. Generation counters do the same between overlapping
 * runs. A session change clears the adult's data and starts the initialisation again.
 */
#include "app/features/parent_dashboard/parent_dashboard_controller.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/json_variant.h"
#include "app/core/log.h"
#include "app/core/preferences.h"
#include "app/features/family_core/child_learning_intent.h"
#include "app/features/family_home/family_stars_controller.h"
#include "app/features/family_presentation/home_lesson.h"
#include "app/features/family_presentation/learning_provider.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/progress_changes.h"
#include "app/features/notifications/activity_inbox.h"
#include "app/features/notifications/activity_inbox_controller.h"
#include "app/features/notifications/push_inbox_binding.h"
#include "app/features/parent_dashboard/family_child_json.h"
#include "app/features/parent_dashboard/parent_activity_rules.h"
#include "app/features/parent_dashboard/parent_records_json.h"
#include "app/features/public/parent_notification_rules.h"
#include "app/services/scope_changes.h"
#include "app/sync/node_sync_service.h"
#include "app/utils/avatar_assets.h"

#include <QGuiApplication>
#include <stdexcept>
#include <vector>

namespace tessaly::parent {

namespace {

QList<Json> dashboardRawsOf(const QList<api::StudentDto>& students) {
    QList<Json> out;
    out.reserve(students.size());
    for (const api::StudentDto& s : students)
        out.append(s.toJson());
    return out;
}

// Ids and names may arrive as text or as numbers, and this gives one text form for both. Whole
// numbers are tried before fractions, so 12 reads as "12" and 2.5 as "2.5". A text is returned
// untrimmed, and an empty text still counts as a value.
std::optional<QString> dashboardText(const Json& value) {
    if (value.is_string())
        return json::toQString(value);
    if (const auto n = json::asWhole<qint64>(value))
        return QString::number(*n);
    if (value.is_number_float())
        return QString::number(value.get<double>());
    return std::nullopt;
}

QString dashboardTextOr(const Json& object, const char* key, const QString& fallback = {}) {
    return dashboardText(json::member(object, key)).value_or(fallback);
}

// Makes an empty text and a missing one equal, so that centre ids can be compared directly.
std::optional<QString> nonEmptyOrNone(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

// One learner's failed request ends here as an empty optional instead of stopping the others. An
// empty list means something else: the request worked and found no invoices. The arguments are
// taken by value, so they live in the coroutine for as long as it waits.
QCoro::Task<std::optional<QList<invoices::ParentInvoice>>>
dashboardInvoicesOf(std::function<QCoro::Task<QList<invoices::ParentInvoice>>(QString, bool)> list,
                    QString slug, bool force) {
    try {
        auto fetch = list(slug, force);
        QList<invoices::ParentInvoice> answer = co_await std::move(fetch);
        co_return answer;
    } catch (...) {
        debugLog(QStringLiteral("[parent_dashboard] invoices of ") + slug + QStringLiteral(": ") +
                 logErrorText(std::current_exception()));
    }
    co_return std::nullopt;
}

// A failure is only logged, because the load that starts this does not wait for it.
QCoro::Task<void> dashboardAttachMapping(std::function<QCoro::Task<void>(QString)> attach,
                                         QString userSlug) {
    try {
        auto post = attach(userSlug);
        co_await std::move(post);
    } catch (...) {
        debugLog(QStringLiteral("[parent_dashboard] guardian mapping: ") +
                 logErrorText(std::current_exception()));
    }
}

QCoro::Task<void> dashboardPushRefresh(QPointer<ParentDashboardController> dashboard) {
    if (!dashboard)
        co_return;
    auto refresh = dashboard->refreshHomeAfterPush();
    co_await std::move(refresh);
}

// `convert` of the value, when there is one.
template <class T, class F>
auto dashboardIfAny(const std::optional<T>& value, F convert)
    -> std::optional<std::decay_t<decltype(convert(*value))>> {
    if (!value)
        return std::nullopt;
    return convert(*value);
}

// These destinations put an attention mark on a learner. "lesson_result" counts here although
// activityAction has no action for it.
bool dashboardAttentionKind(const QString& destination) {
    return destination == u"invoice" || destination == u"report" || destination == u"lesson" ||
           destination == u"schedule" || destination == u"lesson_result";
}

} // namespace

// ---- the arcade player sync ------------------------------------------------------------------

std::optional<family::FamilySummary> DashboardFamilyPlayers::selectedFamily() {
    // A controller of another type, or none at all, fails the cast and reads as no selected
    // family.
    if (auto* stars = qobject_cast<family::FamilyStarsController*>(controller()))
        return stars->selectedFamily();
    return std::nullopt;
}

QCoro::Task<void> ArcadeServicePlayerSync::syncParentPlayers(qint64 parentId) {
    auto sync = cloud_.syncParentPlayers(parentId);
    co_await std::move(sync);
}

QCoro::Task<void> ArcadeServicePlayerSync::syncPlayer(QString studentSlug, bool requiredOnline) {
    auto sync = cloud_.syncPlayer(std::move(studentSlug), requiredOnline);
    co_await std::move(sync);
}

// Reduces the database's binding record to the dashboard's own type of the same name, which
// carries only the remote id.
QCoro::Task<std::optional<ArcadeCloudBinding>>
ArcadeServicePlayerSync::arcadeCloudBinding(QString playerSlug) {
    auto read = cloud_.cloudDatabase().arcadeCloudBinding(std::move(playerSlug));
    const std::optional<arcade::ArcadeCloudBinding> binding = co_await std::move(read);
    if (!binding)
        co_return std::nullopt;
    co_return ArcadeCloudBinding{binding->remoteId};
}

// ---- construction ------------------------------------------------------------------------------

ParentDashboardController::ParentDashboardController(ParentDashboardDeps deps,
                                                     ParentDashboardArgs args, QObject* parent)
    : QObject(parent), deps_(std::move(deps)), args_(std::move(args)),
      refresh_(std::make_unique<ParentDashboardRefresh>()) {
    // A missing dependency stops construction here rather than in the middle of a later coroutine.
    // The ones not listed, such as the clock, the route test and the makers of the family players
    // and the home schedule, are optional and tested where they are used.
    if (!deps_.store || !deps_.preferences || !deps_.readSession || !deps_.isChildDevice ||
        !deps_.currentSyncScope || !deps_.fetchStudentsForSession || !deps_.fetchHomeTasks ||
        !deps_.attachGuardianMapping || !deps_.fetchCentres || !deps_.cachedTenant ||
        !deps_.refreshTenant || !deps_.homeLessonSubmissions || !deps_.drainOutbox ||
        !deps_.listInvoices || !deps_.arcadeSync || !deps_.inbox || !deps_.pushTaps)
        throw std::invalid_argument("ParentDashboardController needs all of its dependencies");
    liveLessonTimer_.setInterval(kPollMs);
    connect(&liveLessonTimer_, &QTimer::timeout, this, &ParentDashboardController::pollTick);
    // Each start() begins the wait again, so a burst of progress changes ends in one refresh,
    // kProgressDebounceMs after the last of them.
    progressDebounce_.setSingleShot(true);
    progressDebounce_.setInterval(kProgressDebounceMs);
    connect(&progressDebounce_, &QTimer::timeout, this,
            &ParentDashboardController::progressDebounceFired);
}

// dispose() may already have run; its own flag makes this second call do nothing.
ParentDashboardController::~ParentDashboardController() {
    dispose();
}

// Set the opener before the initialisation runs. The push binding is built there only when an
// opener exists, and it takes copies of both functions, so a later change does not reach a binding
// that is already built.
void ParentDashboardController::setActivityOpener(
    std::function<QCoro::Task<void>(ParentNotice)> open, std::function<void()> showOpenFailed) {
    openActivity_ = std::move(open);
    showOpenFailed_ = std::move(showOpenFailed);
}

// Works once per controller and not after dispose(). The connections are collected so that
// dispose() can cut them while the object itself still exists.
void ParentDashboardController::start() {
    if (started_ || disposed_)
        return;
    started_ = true;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connections_.append(connect(app, &QGuiApplication::applicationStateChanged, this,
                                    &ParentDashboardController::onApplicationStateChanged));
    connections_.append(
        connect(refresh_.get(), &ParentDashboardRefresh::changed, this, [this] { emitChanged(); }));
    newHomeInbox();
    if (deps_.lessonSubmissions)
        connections_.append(connect(deps_.lessonSubmissions,
                                    &sync::NodeSyncService::lessonRevisionChanged, this,
                                    [this](int) { onLessonSubmission(); }));
    connections_.append(connect(&SessionScopeChanges::instance(),
                                &SessionScopeChanges::revisionChanged, this,
                                [this](int) { adultContextChanged(); }));
    connections_.append(connect(&gamification::ProgressChanges::instance(),
                                &gamification::ProgressChanges::changed, this,
                                &ParentDashboardController::onProgressChanged));
    // After the screen's first frame.
    QTimer::singleShot(0, this, [this] {
        async::detach(QStringLiteral("parent_dashboard.init"), initializeAdultContext());
    });
}

void ParentDashboardController::dispose() {
    if (disposed_)
        return;
    // Set before anything is torn down, so a signal raised during the teardown finds the
    // controller closed and emitChanged() stays silent. Coroutines that are still waiting test the
    // same flag when they continue.
    disposed_ = true;
    if (deps_.disposeFacade)
        deps_.disposeFacade();
    for (const QMetaObject::Connection& c : connections_)
        disconnect(c);
    connections_.clear();
    if (homeInbox_)
        homeInbox_->dispose();
    if (pushInbox_)
        pushInbox_->dispose();
    refresh_->dispose();
    progressDebounce_.stop();
    stopLiveLessonPolling();
}

void ParentDashboardController::emitChanged() {
    if (!disposed_)
        Q_EMIT changed();
}

// Replaces the inbox together with its state. The old one is disposed at once but deleted only
// from the event loop, since one of its own calls may still be on the stack. The new one reads the
// session revision through a function and so sees the current value at each call.
void ParentDashboardController::newHomeInbox() {
    if (homeInbox_) {
        homeInbox_->dispose();
        homeInbox_.release()->deleteLater();
    }
    homeInbox_ = std::make_unique<notifications::ActivityInboxController>(
        *deps_.inbox, [] { return SessionScopeChanges::revision(); });
    connect(homeInbox_.get(), &notifications::ActivityInboxController::changed, this,
            [this] { emitChanged(); });
}

// Builds the inbox when it is first needed. A session change swaps it for a new one, so fetch the
// reference again instead of storing it.
notifications::ActivityInboxController& ParentDashboardController::homeInbox() {
    if (!homeInbox_)
        newHomeInbox();
    return *homeInbox_;
}

// Built on first use and dropped when the session changes. The result is null without a maker,
// when the maker returns nothing, or when none was built before dispose(), so callers must test
// it.
DashboardFamilyPlayers* ParentDashboardController::familyPlayers() {
    if (!familyPlayers_ && deps_.makeFamilyPlayers && !disposed_) {
        familyPlayers_ = deps_.makeFamilyPlayers();
        if (familyPlayers_)
            connect(familyPlayers_.get(), &DashboardFamilyPlayers::changed, this,
                    [this] { emitChanged(); });
    }
    return familyPlayers_.get();
}

// ---- rules -----------------------------------------------------------------------------------

bool ParentDashboardController::settled() const {
    // Refreshes must not start while credentials are changing, after a sign-out or while a
    // protected return is pending. Any one of the three makes this false.
    return SessionScopeChanges::pendingCredentialChanges() < 1 &&
           !SessionScopeChanges::signedOut() && !SessionScopeChanges::protectedReturnPending();
}

// The test to repeat after a co_await, with the revision and scope noted before it. If another
// adult signed in meanwhile, the revision or the scope differs, and the caller must drop its
// result instead of showing it in the new adult's dashboard. It is also false until the adult
// check has passed.
bool ParentDashboardController::sameAdultScope(int revision,
                                               const std::optional<QString>& scope) const {
    return !disposed_ && adultContextReady_ && settled() &&
           SessionScopeChanges::revision() == revision && syncScope() == scope;
}

bool ParentDashboardController::resumed() const {
    if (deps_.resumed)
        return deps_.resumed();
    // Before the first state signal there is no stored state, and the app then counts as active.
    return !lifecycle_ || *lifecycle_ == Qt::ApplicationActive;
}

QDateTime ParentDashboardController::now() const {
    return deps_.now ? deps_.now() : QDateTime::currentDateTimeUtc();
}

// Without a route test the dashboard counts as the current page, so only the adult check and the
// app's state decide.
bool ParentDashboardController::dashboardVisible() const {
    return !disposed_ && adultContextReady_ && (!deps_.routeCurrent || deps_.routeCurrent()) &&
           resumed();
}

bool ParentDashboardController::loading() const {
    return !refresh_->ready() && !refresh_->lastError();
}

// An error counts as a failed load only while nothing has been shown yet. Once the refresh is
// ready, a later error leaves both this and loading() false, and the dashboard keeps its contents.
bool ParentDashboardController::loadFailed() const {
    return !refresh_->ready() && refresh_->lastError();
}

QString ParentDashboardController::lastErrorText() const {
    const std::exception_ptr error = refresh_->lastError();
    return error ? userErrorText(error) : QString();
}

// The loaded parent row comes first and the argument the screen was opened with is the fallback. A
// text id works too: " 17 " gives 17, while "17a" does not parse and falls through to the
// argument.
std::optional<qint64> ParentDashboardController::resolveParentId() const {
    if (parent_) {
        const Json& id = json::member(parentMap(*parent_), "id");
        if (const auto n = json::asWhole<qint64>(id))
            return n;
        if (const auto text = dashboardText(id)) {
            bool ok = false;
            const qint64 parsed = text->trimmed().toLongLong(&ok);
            if (ok)
                return parsed;
        }
    }
    return args_.parentId;
}

QString ParentDashboardController::guardianAvatarKey() const {
    return parent::guardianAvatarKey(args_.parentId, dashboardIfAny(parent_, parentMap));
}

QString ParentDashboardController::affiliationCentreId() const {
    return parent::affiliationCentreId(franchiseId_, dashboardIfAny(franchise_, centreMap),
                                       args_.franchiseId);
}

// The picture chosen in this run wins over the stored one, and the guide's picture is used when
// both are missing or empty.
QString ParentDashboardController::guardianAvatar() const {
    if (guardianAvatar_ && !guardianAvatar_->isEmpty())
        return *guardianAvatar_;
    if (const auto stored = deps_.preferences->getString(guardianAvatarKey());
        stored && !stored->isEmpty())
        return *stored;
    return utils::kGuideAvatar;
}

QCoro::Task<void> ParentDashboardController::saveGuardianAvatar(QString asset) {
    // The key is taken now, from the guardian the dashboard shows.
    return runSaveGuardianAvatar(Self(this), deps_.preferences, guardianAvatarKey(),
                                 std::move(asset));
}

// The preference is written under the key fixed at the call, even if the controller closes during
// the write. Only the picture in memory and the signal need the controller, hence the test after
// the wait.
QCoro::Task<void> ParentDashboardController::runSaveGuardianAvatar(Self self,
                                                                   Preferences* preferences,
                                                                   QString key, QString asset) {
    auto write = preferences->setString(key, asset);
    co_await std::move(write);
    if (!self || self->disposed_)
        co_return;
    self->guardianAvatar_ = asset;
    self->emitChanged();
}

QHash<QString, QList<invoices::ParentInvoice>> ParentDashboardController::initialInvoices() const {
    // The stored scope must exist and be equal to the current one. Two empty scopes do not count
    // as a match, so invoices fetched without a scope are not handed out.
    if (invoiceScope_ && invoiceScope_ == syncScope())
        return invoices_;
    return {};
}

// Keeps two forms of the learners in step: the shared list and the plain maps that the activity
// matching reads. A new list is made instead of changing the old one, so a loop holding the old
// pointer can finish, and the new address tells providerNeedsAttention that the learners changed.
// Change the learners only through this method.
void ParentDashboardController::setStudents(QList<FamilyChild> students) {
    students_ = std::make_shared<const QList<FamilyChild>>(std::move(students));
    studentVector_.clear();
    studentVector_.reserve(std::size_t(students_->size()));
    for (const FamilyChild& s : *students_)
        studentVector_.push_back(familyChildMap(s));
}

// The id set is rebuilt with the list, because the active lessons and the lesson notices are
// filtered through it.
void ParentDashboardController::setCompletedHomeTasks(QList<HomeTask> tasks) {
    completedHomeTasks_ = std::move(tasks);
    completedIds_.clear();
    for (const HomeTask& t : completedHomeTasks_)
        completedIds_.insert(homeTaskId(homeTaskMap(t)));
}

QSet<QString> ParentDashboardController::currentSlugSet() const {
    QSet<QString> slugs;
    for (const FamilyChild& s : *students_)
        if (!s.slug().isEmpty())
            slugs.insert(s.slug());
    return slugs;
}

// Finds the family's player for a child and answers only when exactly one fits. A learner is
// matched by centre and by slug or alias, a personal player by its `cloud_id`. A child without
// that key has no match.
std::optional<family::FamilyPlayer>
ParentDashboardController::familyDisplayPlayer(const FamilyChild& child) {
    DashboardFamilyPlayers* players = familyPlayers();
    if (!players)
        return std::nullopt;
    std::optional<family::FamilyPlayer> found;
    int matches = 0;
    if (child.isStudent()) {
        const QString& slug = child.slug();
        if (slug.isEmpty())
            return std::nullopt;
        // An empty centre id and a missing one are made equal on both sides, so a learner without
        // a centre matches only players without one.
        const std::optional<QString> centre = nonEmptyOrNone(franchiseId_);
        for (const family::FamilyPlayer& p : players->players()) {
            if (p.sourceKind != u"student" || nonEmptyOrNone(p.centreId) != centre)
                continue;
            if (p.studentSlug == slug || p.studentAliases.contains(slug)) {
                found = p;
                ++matches;
            }
        }
    } else {
        const std::optional<QString>& cloudId = child.cloudId();
        if (!cloudId || cloudId->isEmpty())
            return std::nullopt;
        for (const family::FamilyPlayer& p : players->players())
            if (p.sourceKind == u"personal" && p.personalLocalId &&
                *p.personalLocalId == *cloudId) {
                found = p;
                ++matches;
            }
    }
    // With two matches nothing tells which player is meant, so the answer is none rather than the
    // last one found.
    return matches == 1 ? found : std::nullopt;
}

QList<centre_schedule::ParentScheduleStudent> ParentDashboardController::linkedScheduleStudents() {
    QList<centre_schedule::ParentScheduleStudent> out;
    // This copy of the shared pointer keeps the list alive through the loop, even if a call inside
    // it leads to new learners being set.
    const auto learners = students_;
    for (const FamilyChild& s : *learners) {
        const QString& slug = s.slug();
        if (slug.isEmpty())
            continue;
        centre_schedule::ParentScheduleStudent student;
        student.linkedStudentId = slug;
        student.name = s.givenName().value_or(QStringLiteral("Student"));
        student.avatar = s.avatar().value_or(QString());
        // The player's slug and aliases go along so that the schedule can recognise the learner
        // under each of them. Without a single match the learner goes out with its own slug alone.
        if (const auto player = familyDisplayPlayer(s)) {
            if (player->studentSlug)
                student.aliases.append(*player->studentSlug);
            student.aliases.append(player->studentAliases);
        }
        student.centreId = franchiseId_.value_or(QString());
        out.append(std::move(student));
    }
    return out;
}

std::optional<FamilyChild>
ParentDashboardController::activityStudent(const ParentNotice& notice) const {
    const std::optional<Json> found =
        family::linkedStudentForActivity(studentVector_, noticeMap(notice));
    if (!found)
        return std::nullopt;
    return learnerFromJson(*found);
}

QList<HomeTask> ParentDashboardController::activeLessonsForStudent(const QString& slug) const {
    if (slug.isEmpty())
        return {};
    // If no learner has the slug, the row stays an empty object, and the match below works with
    // that and the slug.
    Json row = Json::object();
    for (const FamilyChild& s : *students_)
        if (s.slug() == slug) {
            row = familyChildMap(s);
            break;
        }
    QList<HomeTask> out;
    for (const HomeTask& task : activeHomeTasks_) {
        const Json& t = homeTaskMap(task);
        // A lesson found in both lists counts as completed and is left out here, so a child is not
        // offered a lesson that was already handed in.
        if (family::homeLessonPlayable(t) && family::homeLessonMatchesStudent(t, row, slug) &&
            !completedIds_.contains(homeTaskId(t)))
            out.append(task);
    }
    return out;
}

QList<HomeTask> ParentDashboardController::completedLessonsFor(const FamilyChild& student) const {
    QList<HomeTask> out;
    for (const HomeTask& task : completedHomeTasks_)
        if (family::homeLessonMatchesStudent(homeTaskMap(task), familyChildMap(student),
                                             student.slug()))
            out << task;
    return out;
}

std::optional<Json> ParentDashboardController::homeLessonFor(const FamilyChild& student) const {
    const QList<Json> active = homeTaskMaps(activeLessonsForStudent(student.slug()));
    const QList<Json> completed = homeTaskMaps(completedLessonsFor(student));
    return family::homeLessonPresentation(std::vector<Json>(active.begin(), active.end()),
                                          std::vector<Json>(completed.begin(), completed.end()));
}

std::optional<family::HomeLessonCardInput>
ParentDashboardController::homeLessonCard(const FamilyChild& student) const {
    std::optional<Json> lesson = homeLessonFor(student);
    if (!lesson)
        return std::nullopt;
    family::HomeLessonCardInput card;
    card.homeLesson = std::move(lesson);
    return card;
}

std::optional<family::ChildLearningIntent>
ParentDashboardController::lessonIntent(const QString& slug,
                                        const std::optional<HomeTask>& selected) const {
    Json lessons = Json::array();
    for (const HomeTask& lesson : activeLessonsForStudent(slug))
        lessons.push_back(homeTaskMap(lesson));
    return family::centreLessonIntent(lessons, dashboardIfAny(selected, homeTaskMap));
}

family::FamilyChildSummary ParentDashboardController::childSummary(const FamilyChild& child,
                                                                   const QString& subtitle,
                                                                   const QString& unnamed) const {
    family::FamilyChildSummary c;
    // The prefix keeps the two kinds apart: a learner with slug "7" becomes "student:7" and a
    // player with id 7 becomes "player:7".
    c.id =
        (child.isStudent() ? QStringLiteral("student:") : QStringLiteral("player:")) + child.slug();
    c.name = child.name().value_or(unnamed);
    c.subtitle = subtitle;
    if (child.isStudent()) {
        c.schoolGrade = child.schoolGrade();
        const std::optional<Json> lesson = homeLessonFor(child);
        // Only the boolean true makes the lesson ready; a text "true" or a number 1 does not.
        c.lessonReady = lesson && json::member(*lesson, "available") == Json(true);
    }
    return c;
}

bool ParentDashboardController::isNewParentNotice(const ParentNotice& notice) const {
    return isNewNotice(noticeMap(notice));
}

QList<ParentNotice> ParentDashboardController::newNotices() {
    QList<ParentNotice> out;
    for (const Json& item : homeInbox().itemsJson())
        if (isNewNotice(item))
            out.append(noticeFromJson(item));
    return out;
}

// A notice is new when the notification rules say so and it can be linked to a learner shown here.
// A lesson notice must also name a lesson that is not among the completed ones, so finishing the
// lesson silences it. newNotices() and unreadNotifications() both use this test, which keeps the
// list and the count equal.
bool ParentDashboardController::isNewNotice(const Json& notice) const {
    if (!isParentNewNotification(notice) ||
        !family::linkedStudentForActivity(studentVector_, notice))
        return false;
    if (dashboardTextOr(notice, "destination") != u"lesson")
        return true;
    QString assignment;
    // The first of the two keys that is not null decides; `refId` is read only when `assignmentId`
    // is null.
    for (const char* key : {"assignmentId", "refId"})
        if (!json::member(notice, key).is_null()) {
            assignment = dashboardTextOr(notice, key);
            break;
        }
    return !completedIds_.contains(assignment);
}

int ParentDashboardController::unreadNotifications() const {
    // This const method cannot build the inbox, so the count is 0 until one exists.
    if (!homeInbox_)
        return 0;
    int count = 0;
    for (const Json& item : homeInbox_->itemsJson())
        if (isNewNotice(item))
            ++count;
    return count;
}

bool ParentDashboardController::providerNeedsAttention(const QString& slug) {
    notifications::ActivityInboxController& inbox = homeInbox();
    // Linking the notices to learners is done again only when the inbox items or the learner list
    // were replaced. Both are compared by identity, not by content, which is why setStudents must
    // make a new list. Between changes a call for each card costs one set lookup here.
    if (inbox.itemsIdentity() != attentionInboxSnapshot_ ||
        students_.get() != attentionStudentsSnapshot_) {
        attentionInboxSnapshot_ = inbox.itemsIdentity();
        attentionStudentsSnapshot_ = students_.get();
        attentionSlugs_.clear();
        ++attentionRebuilds_;
        const std::vector<Json>& learners = studentVector_;
        for (const Json& item : inbox.itemsJson()) {
            if (!isParentNotificationUnread(item) ||
                !dashboardAttentionKind(dashboardTextOr(item, "destination")))
                continue;
            if (const auto student = family::linkedStudentForActivity(learners, item))
                attentionSlugs_.insert(dashboardStudentSlug(*student));
        }
    }
    if (slug.isEmpty())
        return false;
    if (attentionSlugs_.contains(slug))
        return true;
    // Invoice marks count only for the scope they were fetched in. Active lessons are looked up
    // last and at every call, since they are not part of the set kept above.
    if (invoiceScope_ && invoiceScope_ == syncScope() && invoiceNotices_.value(slug, false))
        return true;
    return !activeLessonsForStudent(slug).isEmpty();
}

// ---- start-up and the load cycle -----------------------------------------------------------

QCoro::Task<void> ParentDashboardController::initializeAdultContext() {
    return runInitialize(Self(this));
}

QCoro::Task<void> ParentDashboardController::runInitialize(Self self) {
    if (!self || self->disposed_ || SessionScopeChanges::credentialChangeInProgress())
        co_return;
    // A newer initialisation raises the counter, so an older one still waiting for the device
    // check sees a different number and stops.
    const int generation = ++self->adultInitGeneration_;
    const int revision = SessionScopeChanges::revision();
    // The device counts as a child's until the check clearly says otherwise, and nothing of the
    // adult's is loaded before that.
    bool child = true;
    try {
        auto check = self->deps_.isChildDevice();
        child = co_await std::move(check);
    } catch (...) {
        child = true; // unsure counts as a child's device
    }
    if (!self || self->disposed_ || generation != self->adultInitGeneration_ ||
        revision != SessionScopeChanges::revision() ||
        SessionScopeChanges::credentialChangeInProgress())
        co_return;
    if (child) {
        Q_EMIT self->childDeviceDetected();
        co_return;
    }
    if (SessionScopeChanges::signedOut() || SessionScopeChanges::protectedReturnPending())
        co_return;
    // Must come before the load: sameAdultScope() is false while this is unset, and the load would
    // drop its own results.
    self->adultContextReady_ = true;
    self->emitChanged();
    // A session change removes the binding, so each adult gets a new one. Its functions hold a
    // guarded pointer, because the binding may call them when the controller is already gone.
    if (!self->pushInbox_ && self->openActivity_) {
        notifications::PushInboxBinding::Deps b;
        b.taps = self->deps_.pushTaps;
        if (self->deps_.inbox)
            b.source = notifications::inboxSource(*self->deps_.inbox);
        QPointer<ParentDashboardController> weak = self;
        b.open = [open = self->openActivity_](QVariantMap item) {
            return open(noticeFromJson(json::fromVariantMap(item)));
        };
        // Taps count as active only once the first load has ended, when there are learners to open
        // an update for or an error to show.
        b.active = [weak] { return weak && !weak->disposed_ && !weak->loading(); };
        b.routeCurrent = [weak] {
            return weak && (!weak->deps_.routeCurrent || weak->deps_.routeCurrent());
        };
        b.refresh = [weak] { return dashboardPushRefresh(weak); };
        b.currentSyncScope = self->deps_.currentSyncScope;
        b.showOpenFailed = self->showOpenFailed_ ? self->showOpenFailed_ : [] {};
        b.now = [weak] { return weak ? weak->now() : QDateTime::currentDateTimeUtc(); };
        self->pushInbox_ = std::make_unique<notifications::PushInboxBinding>(std::move(b));
    }
    self->startLiveLessonPolling();
    auto load = runLoad(self);
    co_await std::move(load);
}

QCoro::Task<void> ParentDashboardController::load() {
    return runLoad(Self(this));
}

// The inbox and the family players are started beside the main load and do not hold it up. The
// load itself goes through the refresh object, which keeps its ready and error state. The schedule
// comes last because it needs the loaded learners, and refreshHomeSchedule() refuses to run during
// the first load.
QCoro::Task<void> ParentDashboardController::runLoad(Self self) {
    if (!self || self->disposed_)
        co_return;
    const int revision = SessionScopeChanges::revision();
    const std::optional<QString> scope = self->syncScope();
    if (self->adultContextReady_)
        async::detach(QStringLiteral("parent_dashboard.inbox"), self->refreshInbox(true));
    async::detach(QStringLiteral("parent_dashboard.family_access"), runRefreshFamilyAccess(self));
    ParentDashboardRefresh::Job job = [self]() -> QCoro::Task<void> { return loadDashboard(self); };
    auto run = self->refresh_->run(std::move(job));
    co_await std::move(run);
    if (self && self->sameAdultScope(revision, scope))
        self->refreshHomeSchedule(true);
}

QCoro::Task<void> ParentDashboardController::loadDashboard(Self self) {
    if (!self || self->disposed_)
        co_return;
    ++self->dashboardRuns_;
    // Makes a player-card read that is still waiting drop its rows, which are older than this
    // load.
    ++self->loadGeneration_;
    const int revision = SessionScopeChanges::revision();
    const std::optional<QString> scope = self->syncScope();
    self->restoreTenantContext();

    // The arguments given to the screen come first, and those of the route only fill what they
    // leave open.
    std::optional<qint64> parentId = self->args_.parentId;
    std::optional<QString> franchiseId = self->args_.franchiseId;
    if (!parentId)
        parentId = self->args_.routeParentId;
    if (!franchiseId)
        franchiseId = self->args_.routeFranchiseId;

    // A guardian session is loaded completely by this call. The local rows below serve other
    // sessions, and for them a parent id is required.
    auto guardian = loadGuardianFromSession(self, franchiseId);
    const bool handled = co_await std::move(guardian);
    if (!self || handled)
        co_return;

    if (!parentId)
        throw TessalyException(kNoParent);
    ParentDashboardStore& store = *self->deps_.store;
    // The three reads are started before the first is awaited, so they can overlap instead of
    // running one after another.
    auto readParent = store.parent(*parentId);
    auto readStudents = store.learnersOfParent(*parentId);
    auto readPlayers = store.arcadePlayersOfParent(*parentId);
    const std::optional<Json> parentRow = co_await std::move(readParent);
    const QList<FamilyChild> learners = co_await std::move(readStudents);
    QList<FamilyChild> players = co_await std::move(readPlayers);
    if (!self)
        co_return;
    // The centre in the parent's own row is used only when neither the screen nor the route named
    // one.
    if (!franchiseId && parentRow)
        if (const Json& id = json::member(*parentRow, "franchise_id"); !id.is_null())
            franchiseId = dashboardText(id).value_or(QString());
    std::optional<Json> centre;
    if (franchiseId && !franchiseId->isEmpty()) {
        auto find = findFranchiseById(self, *franchiseId);
        centre = co_await std::move(find);
        if (!self)
            co_return;
    }
    // From this test to the end nothing waits, so the fields change together and all belong to the
    // same adult.
    if (!self->sameAdultScope(revision, scope))
        co_return;
    self->showingSavedPlayers_ = false;
    self->parent_ = dashboardIfAny(parentRow, parentFromJson);
    self->franchise_ = dashboardIfAny(centre, centreFromJson);
    self->setStudents(learners);
    self->arcadePlayers_ = std::move(players);
    std::optional<QString> centreId;
    if (centre)
        centreId = firstNonEmptyString({json::member(*centre, "slug"),
                                        json::member(*centre, "franchise_id"),
                                        json::member(*centre, "id")});
    self->franchiseId_ = centreId ? centreId : self->args_.franchiseId;
    self->emitChanged();
    // Comes after the fields are filled, so a listener that sees the refresh turn ready finds the
    // loaded family. The background refreshes follow and are not waited for.
    self->refresh_->markReady();
    const qint64 id = *parentId;
    self->refreshOnlinePlayerCards(id);
    self->refreshVisibleInvoiceCounts(false, learners);
    self->syncOnlinePlayers(id);
    self->refreshLiveLessonState(true);
}

QCoro::Task<std::optional<Json>> ParentDashboardController::findFranchiseById(Self self,
                                                                              QString id) {
    if (id.isEmpty() || !self)
        co_return std::nullopt;
    auto fetch = self->deps_.fetchCentres();
    const QList<repositories::CentreVm> centres = co_await std::move(fetch);
    for (const repositories::CentreVm& c : centres) {
        // Each centre is compared by one key only, the first it has of slug, franchise id and id.
        // A centre with slug "north" and id "7" is therefore found by "north" and not by "7".
        const QString key = c.slug ? *c.slug : c.franchiseId ? *c.franchiseId : c.id;
        if (key == id)
            co_return c.toMap();
    }
    co_return std::nullopt;
}

// True means the load is finished, either because the dashboard was filled or because the adult
// changed or the controller closed. False is returned only for a session that is not a guardian's
// and lets loadDashboard go on with the local rows. A failed fetch or a missing user slug is
// thrown to the refresh.
QCoro::Task<bool>
ParentDashboardController::loadGuardianFromSession(Self self,
                                                   std::optional<QString> franchiseHint) {
    const int revision = SessionScopeChanges::revision();
    const std::optional<QString> scope = self->syncScope();
    auto read = self->deps_.readSession();
    const SessionData session = co_await std::move(read);
    if (!self || !self->sameAdultScope(revision, scope))
        co_return true;
    if (!session.isAuthenticated || !isGuardianRole(session.role)) {
        debugLog(QStringLiteral("[parent_dashboard] not a guardian session (role ") + session.role +
                 QStringLiteral(")"));
        co_return false;
    }
    const QString userSlug = session.userSlug.trimmed();
    if (userSlug.isEmpty())
        throw TessalyException(kMissingUserSlug);
    // The session's centre wins; the hint from the screen or the route is used only when the
    // session names none.
    QString franchiseId = session.franchiseId.trimmed();
    if (franchiseId.isEmpty())
        franchiseId = franchiseHint.value_or(QString());

    // Lets the fetch hand over learners before it is finished, so the first screen need not wait
    // for the final answer. showingSavedPlayers_ marks them as such until the end of this method
    // sets it anew. The adult is checked here as well, since the call can come after a session
    // change.
    std::function<void(const QList<api::StudentDto>&)> onSaved =
        [self, revision, scope, franchiseId](const QList<api::StudentDto>& students) {
            if (!self || !self->sameAdultScope(revision, scope))
                return;
            self->setStudents(learnersFromJson(dashboardRawsOf(students)));
            self->showingSavedPlayers_ = true;
            self->franchiseId_ = franchiseId;
            self->emitChanged();
            self->refresh_->markReady();
        };
    auto fetch = self->deps_.fetchStudentsForSession(session, std::move(onSaved));
    const api::StudentFetchResult result = co_await std::move(fetch);
    if (!self || !self->sameAdultScope(revision, scope))
        co_return true;

    // Neither an empty centre nor the "public" one gets a guardian mapping. The request runs on
    // its own, and its failure does not touch the load.
    if (!franchiseId.isEmpty() && franchiseId != u"public")
        async::detach(QStringLiteral("parent_dashboard.guardian_mapping"),
                      dashboardAttachMapping(self->deps_.attachGuardianMapping, userSlug));

    ParentDashboardStore& store = *self->deps_.store;
    int stored = 0;
    for (const api::StudentDto& student : result.students) {
        if (!self || !self->sameAdultScope(revision, scope))
            co_return true;
        // A learner who names a centre is stored with an empty centre argument, so the session's
        // centre is passed only for learners who name none.
        const bool ownCentre = learnerFromJson(student.toJson()).namedCentre().has_value();
        // One learner that cannot be stored is logged and skipped, and the others still follow.
        // `stored` counts only the calls that answered true.
        try {
            auto upsert = store.storeServerLearner(student, ownCentre ? QString() : franchiseId);
            if (co_await std::move(upsert))
                ++stored;
        } catch (...) {
            debugLog(QStringLiteral("[parent_dashboard] storing a learner: ") +
                     logErrorText(std::current_exception()));
        }
    }
    if (!self)
        co_return true;
    debugLog(QStringLiteral("[parent_dashboard] stored ") + QString::number(stored) +
             QStringLiteral(" of ") + QString::number(result.students.size()) +
             QStringLiteral(" learners"));

    // The guardian's own learners are preferred, and the general list is used only when there are
    // none.
    const QList<Json> server = !result.guardianStudents.isEmpty()
                                   ? dashboardRawsOf(result.guardianStudents)
                                   : dashboardRawsOf(result.students);
    const QStringList slugs = guardianLearnerSlugs(server);
    QList<FamilyChild> learners;
    if (!slugs.isEmpty()) {
        // Read after the storing above, so rows written a moment ago are included. The merge then
        // combines the server's maps with these local rows, and without any slug the list of
        // learners stays empty.
        auto local = store.learnersBySlugs(slugs);
        const QList<FamilyChild> rows = co_await std::move(local);
        if (!self)
            co_return true;
        learners = learnersFromJson(mergeGuardianLearners(server, familyChildMaps(rows)));
    }

    std::optional<Json> centre;
    // A centre name in the session is enough to build the row here and saves asking for the list
    // of centres.
    if (!session.franchiseName.trimmed().isEmpty()) {
        centre = Json::object();
        (*centre)["name"] = json::str(session.franchiseName.trimmed());
        (*centre)["slug"] = json::str(franchiseId);
        (*centre)["franchise_id"] = json::str(franchiseId);
    } else if (!franchiseId.isEmpty()) {
        auto find = findFranchiseById(self, franchiseId);
        centre = co_await std::move(find);
        if (!self)
            co_return true;
    }

    // A blank name in the session is replaced by one found in the learners' rows, and by
    // "Guardian" when they give none.
    QString displayName = session.displayName;
    if (displayName.trimmed().isEmpty())
        displayName = resolveGuardianDisplayName(dashboardRawsOf(result.franchiseStudents),
                                                 dashboardRawsOf(result.guardianStudents))
                          .value_or(QStringLiteral("Guardian"));

    // Tested before the next call because that one writes to the store and the preferences, which
    // must not happen for an adult who has left.
    if (!self->sameAdultScope(revision, scope))
        co_return true;
    auto ensure = ensureLocalGuardianParent(self, franchiseId, userSlug, displayName);
    const Json parentRow = co_await std::move(ensure);
    if (!self)
        co_return true;
    const std::optional<qint64> parentId = json::readInt(parentRow, {"id"});
    QList<FamilyChild> players;
    if (parentId) {
        auto read = store.arcadePlayersOfParent(*parentId);
        players = co_await std::move(read);
        if (!self)
            co_return true;
    }
    // The last test before the results are shown. No wait follows it, so parent, centre, learners
    // and players always change as one set.
    if (!self->sameAdultScope(revision, scope))
        co_return true;
    self->parent_ = parentFromJson(parentRow);
    self->franchise_ = dashboardIfAny(centre, centreFromJson);
    self->setStudents(learners);
    self->showingSavedPlayers_ = result.usedFranchiseFallback;
    self->arcadePlayers_ = players;
    // An empty centre falls back to the one the screen was opened with, which may itself be
    // missing.
    self->franchiseId_ =
        franchiseId.isEmpty() ? self->args_.franchiseId : std::optional<QString>(franchiseId);
    self->emitChanged();
    // The family players get the centre and learners just set, as they need both to link a learner
    // to a player.
    if (DashboardFamilyPlayers* family = self->familyPlayers())
        family->setLinkedStudents(self->franchiseId_.value_or(QString()), learners);
    self->refreshVisibleInvoiceCounts(false, learners);
    if (parentId)
        self->syncOnlinePlayers(*parentId);
    self->refresh_->markReady();
    self->refreshLiveLessonState(true);
    co_return true;
}

// Finds or creates the local parent row for the guardian. Its id is remembered in the preferences
// under the user slug, so each guardian on the device has a separate row. The store is held by a
// shared pointer, so it outlives the waits even if the controller closes.
QCoro::Task<Json> ParentDashboardController::ensureLocalGuardianParent(Self self,
                                                                       QString franchiseId,
                                                                       QString userSlug,
                                                                       QString displayName) {
    const std::shared_ptr<ParentDashboardStore> store = self->deps_.store;
    Preferences* prefs = self->deps_.preferences;
    const QString key = kGuardianParentIdPrefix + userSlug;
    // A remembered id whose row no longer exists falls through to the insert below, which then
    // replaces the remembered id.
    if (const std::optional<qint64> stored = prefs->getInt(key)) {
        auto read = store->parent(*stored);
        const std::optional<Json> row = co_await std::move(read);
        if (row) {
            Json answer = *row;
            const QString name = displayName.trimmed();
            // The row is written only when the trimmed names differ. The copy gets the new name
            // and time by hand, which saves a second read.
            if (!name.isEmpty() && name != dashboardTextOr(answer, "name").trimmed()) {
                auto rename = store->renameParent(*stored, name);
                const QString updatedAt = co_await std::move(rename);
                answer["name"] = json::str(name);
                answer["updated_at"] = json::str(updatedAt);
            }
            if (!franchiseId.isEmpty()) {
                auto link = store->linkParentToCentre(*stored, franchiseId);
                co_await std::move(link);
            }
            co_return answer;
        }
    }
    auto insert = store->addGuardianParent(displayName, franchiseId);
    const qint64 id = co_await std::move(insert);
    // Remembering the id lets the next load find this row; without it each load would add another
    // parent.
    auto remember = prefs->setInt(key, id);
    co_await std::move(remember);
    auto readBack = store->parent(id);
    const std::optional<Json> written = co_await std::move(readBack);
    if (written) {
        Json answer = *written;
        co_return answer;
    }
    // If the new row cannot be read back, an object with only the id and name is enough to
    // continue the load.
    Json fallback = Json::object();
    fallback["id"] = id;
    fallback["name"] = json::str(displayName);
    co_return fallback;
}

// ---- learning world context --------------------------------------------------------------------

void ParentDashboardController::restoreTenantContext() {
    // One restore at a time; a call during a running one is dropped.
    if (restoringTenant_ || disposed_)
        return;
    restoringTenant_ = true;
    async::detach(QStringLiteral("parent_dashboard.tenant"), runRestoreTenant(Self(this)));
}

QCoro::Task<void> ParentDashboardController::runRestoreTenant(Self self) {
    const int generation = self->adultGeneration_;
    const int revision = SessionScopeChanges::revision();
    const std::optional<QString> scope = self->syncScope();
    try {
        auto steps = restoreTenantSteps(self, revision, scope);
        co_await std::move(steps);
    } catch (...) {
        debugLog(QStringLiteral("[parent_dashboard] learning world: ") +
                 logErrorText(std::current_exception()));
    }
    // A session change clears the flag itself and raises the generation. A restore from before
    // that change must leave the flag alone, because it may already belong to a newer run.
    if (self && self->adultGeneration_ == generation)
        self->restoringTenant_ = false;
}

// Shows the cached learning world first, if there is one, and then replaces it with the refreshed
// one. If the refresh fails, the exception goes to runRestoreTenant and the cached one stays on
// screen.
QCoro::Task<void> ParentDashboardController::restoreTenantSteps(Self self, int revision,
                                                                std::optional<QString> scope) {
    auto read = self->deps_.readSession();
    const SessionData session = co_await std::move(read);
    if (!self || !self->sameAdultScope(revision, scope))
        co_return;
    auto cached = self->deps_.cachedTenant(session);
    const std::optional<ParentTenantContext> saved = co_await std::move(cached);
    if (!self || !self->sameAdultScope(revision, scope))
        co_return;
    if (saved) {
        self->tenantContext_ = saved;
        self->emitChanged();
    }
    auto refresh = self->deps_.refreshTenant(session);
    const ParentTenantContext fresh = co_await std::move(refresh);
    if (!self || !self->sameAdultScope(revision, scope))
        co_return;
    self->tenantContext_ = fresh;
    // Fills the centre only when the load found none, so a centre that is already known is not
    // replaced.
    if ((!self->franchiseId_ || self->franchiseId_->isEmpty()) && !fresh.centreId.isEmpty())
        self->franchiseId_ = fresh.centreId;
    self->emitChanged();
}

QCoro::Task<void> ParentDashboardController::runRefreshFamilyAccess(Self self) {
    DashboardFamilyPlayers* players = self ? self->familyPlayers() : nullptr;
    if (!players)
        co_return;
    // Passes true only when the players were loaded before, so the first load is an ordinary one
    // and later ones are forced.
    auto load = players->load(players->loaded());
    co_await std::move(load);
}

// ---- timers and process signals ----------------------------------------------------------------

void ParentDashboardController::startLiveLessonPolling() {
    if (!disposed_)
        liveLessonTimer_.start(kPollMs);
}

void ParentDashboardController::stopLiveLessonPolling() {
    liveLessonTimer_.stop();
}

void ParentDashboardController::pollTick() {
    // A tick during a running load is skipped, since the load refreshes the same data itself. The
    // next tick tries again.
    if (disposed_ || !adultContextReady_ || !settled() || refresh_->loading())
        return;
    refreshLiveLessonState(false);
    if (DashboardFamilyPlayers* players = familyPlayers())
        players->refreshIfStale();
    // Invoices and the schedule are polled only while the parent can see them; the lessons above
    // are refreshed under other pages too.
    if (dashboardVisible()) {
        refreshVisibleInvoiceCounts();
        refreshHomeSchedule();
    }
}

void ParentDashboardController::onProgressChanged(const QString&) {
    if (disposed_ || !adultContextReady_)
        return;
    // The parent is noted when the change arrives, not when the timer fires. Without a
    // whole-number id only the family players are reloaded.
    debouncedParentId_.reset();
    if (parent_) {
        const Json& id = json::member(parentMap(*parent_), "id");
        if (const auto n = json::asWhole<qint64>(id))
            debouncedParentId_ = *n;
    }
    progressDebounce_.start();
}

void ParentDashboardController::progressDebounceFired() {
    if (disposed_ || !adultContextReady_ || !settled())
        return;
    if (DashboardFamilyPlayers* players = familyPlayers())
        async::detach(QStringLiteral("parent_dashboard.family_players"), players->load(true));
    if (debouncedParentId_)
        refreshOnlinePlayerCards(*debouncedParentId_);
}

void ParentDashboardController::onApplicationStateChanged(Qt::ApplicationState state) {
    // Stored before the switch because dashboardVisible() reads it through resumed(); the other
    // way round, a return to the app would still look inactive and load nothing.
    lifecycle_ = state;
    if (disposed_)
        return;
    switch (state) {
    case Qt::ApplicationActive:
        startLiveLessonPolling();
        if (dashboardVisible() && !refresh_->loading())
            async::detach(QStringLiteral("parent_dashboard.resume"), load());
        break;
    case Qt::ApplicationSuspended:
    case Qt::ApplicationInactive:
        stopLiveLessonPolling();
        break;
    // A hidden app leaves the polling as it is; only the suspended and inactive states stop it.
    case Qt::ApplicationHidden:
        break;
    }
}

QCoro::Task<void> ParentDashboardController::refreshHomeAfterPush() {
    if (disposed_ || !adultContextReady_)
        co_return;
    // The inbox read is started first and awaited last, so the other refreshes run beside it. The
    // caller waits for the inbox alone, which holds the update that the push announced.
    auto inbox = refreshInbox(true);
    refreshLiveLessonState(true);
    refreshVisibleInvoiceCounts(true);
    refreshHomeSchedule(true);
    co_await std::move(inbox);
}

void ParentDashboardController::onLessonSubmission() {
    // Also while Kid Mode lies over the dashboard: the lesson was usually finished there.
    if (disposed_ || !adultContextReady_ || !settled())
        return;
    // Forced, so a lesson refresh that is already running is followed by another one that can see
    // this submission.
    refreshLiveLessonState(true);
    async::detach(QStringLiteral("parent_dashboard.inbox"), refreshInbox(true));
    if (DashboardFamilyPlayers* players = familyPlayers())
        async::detach(QStringLiteral("parent_dashboard.family_players"), players->load(true));
}

void ParentDashboardController::markHomeTaskViewed(const QString& assignmentId) {
    if (!deps_.markHomeTaskViewed)
        return;
    async::detach(QStringLiteral("parent_dashboard.task_viewed"),
                  deps_.markHomeTaskViewed(assignmentId));
}

// Forgets what belongs to the previous adult and makes all running work of that adult void. The
// counters are raised so that late answers are dropped, and the busy flags are cleared here
// because those older runs will no longer clear them. Replaced objects are deleted from the event
// loop, as one of them may be in the middle of a call.
void ParentDashboardController::adultContextChanged() {
    if (disposed_)
        return;
    ++loadGeneration_;
    ++adultGeneration_;
    syncingPlayers_ = false;
    restoringTenant_ = false;
    newHomeInbox();
    if (homeSchedule_)
        homeSchedule_.release()->deleteLater();
    refreshingInvoices_ = false;
    invoicesCheckedAt_.reset();
    lastOutboxDrainAt_.reset();
    invoiceScope_.reset();
    invoices_.clear();
    invoiceNotices_.clear();
    // Clearing both marks forces providerNeedsAttention to link the notices again, even if a new
    // object were to get the address of an old one.
    attentionInboxSnapshot_ = nullptr;
    attentionStudentsSnapshot_ = nullptr;
    attentionSlugs_.clear();
    refresh_->invalidate();
    if (familyPlayers_)
        familyPlayers_.release()->deleteLater();
    ++liveLessonGeneration_;
    refreshingLiveLessons_ = false;
    liveRefreshQueued_ = false;
    stopLiveLessonPolling();
    // Without this the next initialisation would find a binding in place and keep the previous
    // adult's.
    if (pushInbox_) {
        pushInbox_->dispose();
        pushInbox_.release()->deleteLater();
    }
    // From here until the next adult check passes, sameAdultScope() is false for every waiting
    // coroutine.
    adultContextReady_ = false;
    tenantContext_.reset();
    parent_.reset();
    franchise_.reset();
    showingSavedPlayers_ = false;
    setStudents({});
    arcadePlayers_.clear();
    activeHomeTasks_.clear();
    setCompletedHomeTasks({});
    emitChanged();
    // Nothing is started while credentials are still changing; a session signal that arrives after
    // the change has ended does it.
    if (!SessionScopeChanges::credentialChangeInProgress())
        async::detach(QStringLiteral("parent_dashboard.init"), initializeAdultContext());
}

// ---- home tasks
// ----------------------------------------------------------------------------------

void ParentDashboardController::refreshLiveLessonState(bool force) {
    if (dashboardVisible())
        async::detach(QStringLiteral("parent_dashboard.inbox"), refreshInbox(false));
    if (disposed_ || !adultContextReady_)
        return;
    // Only one lesson refresh runs at a time. An ordinary call during it is dropped, while a
    // forced one is remembered, and several forced calls still lead to one further run.
    if (refreshingLiveLessons_) {
        if (force)
            liveRefreshQueued_ = true;
        return;
    }
    refreshingLiveLessons_ = true;
    const int generation = ++liveLessonGeneration_;
    ++liveRefreshRuns_;
    async::detach(QStringLiteral("parent_dashboard.home_tasks"),
                  runLiveLessons(Self(this), force, generation));
}

// Loads both lesson lists and sets them together. The answer counts only if the adult is the same
// and no newer run was started, but the busy flag is given back after a failure too.
QCoro::Task<void> ParentDashboardController::runLiveLessons(Self self, bool force, int generation) {
    const int revision = SessionScopeChanges::revision();
    const std::optional<QString> scope = self->syncScope();
    try {
        auto load = loadHomeTasksFromIdentity(self, force);
        HomeTaskLists result = co_await std::move(load);
        if (!self)
            co_return;
        if (self->sameAdultScope(revision, scope) && generation == self->liveLessonGeneration_) {
            // Collected before the lists are replaced, as this comparison needs the old state.
            QSet<QString> submittedBefore;
            for (const HomeTask& task : self->completedHomeTasks_)
                if (const Json& t = homeTaskMap(task); family::homeLessonSubmitted(t))
                    submittedBefore.insert(homeTaskId(t));
            bool newlyCompleted = false;
            // With lesson A submitted before and A and B submitted now, B is new and the family
            // players are loaded again. Cached lists are left out, so falling back to local data
            // does not count as finishing a lesson.
            if (!result.fromCache)
                for (const Json& t : result.completed)
                    if (family::homeLessonSubmitted(t) && !submittedBefore.contains(homeTaskId(t)))
                        newlyCompleted = true;
            self->activeHomeTasks_ = homeTasksFromJson(result.active);
            self->setCompletedHomeTasks(homeTasksFromJson(result.completed));
            self->homeTasksFromCache_ = result.fromCache;
            self->emitChanged();
            ++self->homeTasksRevision_;
            Q_EMIT self->homeTasksRevisionChanged(self->homeTasksRevision_);
            if (newlyCompleted)
                if (DashboardFamilyPlayers* players = self->familyPlayers())
                    async::detach(QStringLiteral("parent_dashboard.family_players"),
                                  players->load(true));
        }
    } catch (...) {
        debugLog(QStringLiteral("[parent_dashboard] home tasks: ") +
                 logErrorText(std::current_exception()));
    }
    // A newer run owns the flag once the generation has moved on, so an older one must leave
    // without touching it.
    if (!self || generation != self->liveLessonGeneration_)
        co_return;
    self->refreshingLiveLessons_ = false;
    // The queue mark is cleared before the new run starts, so forced calls during that run can set
    // it again.
    if (self->liveRefreshQueued_) {
        self->liveRefreshQueued_ = false;
        self->refreshLiveLessonState(true);
    }
}

// Asks the service first and turns to the local lessons when any step fails. The lists are kept
// outside the try block because C++ allows no co_await in a handler, so the fallback has to be
// awaited after it.
QCoro::Task<HomeTaskLists> ParentDashboardController::loadHomeTasksFromIdentity(Self self,
                                                                                bool force) {
    std::optional<HomeTaskLists> lists;
    try {
        auto fetch = self->deps_.fetchHomeTasks(force);
        const QList<HomeTask> fetched = co_await std::move(fetch);
        QList<Json> tasks = homeTaskMaps(fetched);
        // The handler below catches this one too; the same test after it throws again and so ends
        // the coroutine.
        if (!self)
            throw CancelledException(QStringLiteral("The parent dashboard closed."));
        // Empty ids are left out, since they name no lesson whose submission could be looked up.
        QSet<QString> ids;
        for (const QString& id : homeTaskIds(tasks))
            if (!id.isEmpty())
                ids.insert(id);
        auto ask = self->deps_.homeLessonSubmissions(ids);
        const QHash<QString, QString> submissions = co_await std::move(ask);
        lists = splitHomeTasks(std::move(tasks), submissions);
    } catch (...) {
        debugLog(QStringLiteral("[parent_dashboard] home tasks from the service: ") +
                 logErrorText(std::current_exception()));
    }
    if (lists) {
        HomeTaskLists answer = std::move(*lists);
        co_return answer;
    }
    if (!self)
        throw CancelledException(QStringLiteral("The parent dashboard closed."));
    auto local = loadHomeTasksFromLocalCache(self);
    co_return co_await std::move(local);
}

QCoro::Task<HomeTaskLists> ParentDashboardController::loadHomeTasksFromLocalCache(Self self) {
    HomeTaskLists lists;
    lists.fromCache = true;
    const std::optional<qint64> parentId = self->resolveParentId();
    // Without a parent id above 0 there is nothing to look up. The empty lists are still marked as
    // cached, so they cannot pass for an answer from the service.
    if (!parentId || *parentId <= 0)
        co_return lists;
    const std::shared_ptr<ParentDashboardStore> store = self->deps_.store;
    auto open = store->openHomeLessons(*parentId);
    lists.active = co_await std::move(open);
    auto done = store->completedHomeLessons(*parentId);
    lists.completed = co_await std::move(done);
    co_return lists;
}

// ---- players, invoices, inbox, schedule --------------------------------------------------------

void ParentDashboardController::syncOnlinePlayers(qint64 parentId) {
    if (syncingPlayers_ || disposed_)
        return;
    syncingPlayers_ = true;
    async::detach(QStringLiteral("parent_dashboard.arcade_sync"),
                  runSyncPlayers(Self(this), parentId));
}

// Brings the parent's players up to date first, then each learner in turn, and at the end reads
// the player cards again to show what arrived. A failure at any step is logged and ends the run,
// and the cards keep their earlier state.
QCoro::Task<void> ParentDashboardController::runSyncPlayers(Self self, qint64 parentId) {
    const int generation = self->adultGeneration_;
    const int revision = SessionScopeChanges::revision();
    const std::optional<QString> scope = self->syncScope();
    const std::shared_ptr<ParentArcadePlayerSync> sync = self->deps_.arcadeSync;
    try {
        auto players = sync->syncParentPlayers(parentId);
        co_await std::move(players);
        if (self && self->sameAdultScope(revision, scope) &&
            self->resolveParentId() == std::optional<qint64>(parentId) && self->parent_) {
            // The loop waits between learners, and holding this list keeps it valid when
            // setStudents puts another in its place.
            const std::shared_ptr<const QList<FamilyChild>> learners = self->students_;
            bool stopped = false;
            for (const FamilyChild& learner : *learners) {
                // Tested before each learner, so a session change stops the run at the next step
                // instead of syncing the rest for an adult who has left.
                if (!self || !self->sameAdultScope(revision, scope)) {
                    stopped = true;
                    break;
                }
                auto one = sync->syncPlayer(learner.slug(), false);
                co_await std::move(one);
            }
            if (!stopped && self) {
                auto cards = runPlayerCards(self, parentId);
                co_await std::move(cards);
            }
        }
    } catch (...) {
        debugLog(QStringLiteral("[parent_dashboard] arcade sync: ") +
                 logErrorText(std::current_exception()));
    }
    if (self && self->adultGeneration_ == generation)
        self->syncingPlayers_ = false;
}

void ParentDashboardController::refreshOnlinePlayerCards(qint64 parentId) {
    if (disposed_)
        return;
    async::detach(QStringLiteral("parent_dashboard.arcade_players"),
                  runPlayerCards(Self(this), parentId));
}

QCoro::Task<void> ParentDashboardController::runPlayerCards(Self self, qint64 parentId) {
    // The latest read wins: a later one, or a new dashboard load, raises the counter and makes
    // this one drop its rows.
    const int generation = ++self->loadGeneration_;
    const int revision = SessionScopeChanges::revision();
    const std::optional<QString> scope = self->syncScope();
    try {
        const std::shared_ptr<ParentDashboardStore> store = self->deps_.store;
        auto read = store->arcadePlayersOfParent(parentId);
        QList<FamilyChild> rows = co_await std::move(read);
        // The parent must still be the one whose players were read, besides the usual tests for
        // the adult and the generation.
        if (self && self->sameAdultScope(revision, scope) && generation == self->loadGeneration_ &&
            self->parent_ && self->resolveParentId() == std::optional<qint64>(parentId)) {
            self->arcadePlayers_ = std::move(rows);
            self->emitChanged();
        }
    } catch (...) {
        debugLog(QStringLiteral("[parent_dashboard] arcade players: ") +
                 logErrorText(std::current_exception()));
    }
}

void ParentDashboardController::refreshVisibleInvoiceCounts(
    bool force, std::optional<QList<FamilyChild>> students) {
    if (refreshingInvoices_ || disposed_)
        return;
    // The gap holds back only ordinary calls for the learners already shown. A forced call passes,
    // and so does one that brings its own list, since a load may have changed the learners a
    // second after the last check.
    if (!force && !students && invoicesCheckedAt_ &&
        invoicesCheckedAt_->msecsTo(now()) < kInvoiceGapMs)
        return;
    const QList<FamilyChild>& learners = students ? *students : *students_;
    QStringList slugs;
    for (const FamilyChild& s : learners)
        if (!s.slug().isEmpty() && !slugs.contains(s.slug()))
            slugs.append(s.slug());
    // With nobody to ask for, old marks must not remain, and no check time is noted, so the first
    // learner to appear is asked for without waiting.
    if (slugs.isEmpty()) {
        invoiceNotices_.clear();
        emitChanged();
        return;
    }
    const std::optional<QString> scope = syncScope();
    // Set before the work starts, so a second call cannot begin the same requests. The time is
    // noted here too, and a failed check therefore waits out the gap like a good one.
    refreshingInvoices_ = true;
    invoicesCheckedAt_ = now();
    async::detach(QStringLiteral("parent_dashboard.invoices"),
                  runInvoices(Self(this), force, slugs, scope, adultGeneration_));
}

QCoro::Task<void> ParentDashboardController::runInvoices(Self self, bool force, QStringList slugs,
                                                         std::optional<QString> scope,
                                                         int adultGeneration) {
    // All requests are started before the first is awaited, so they overlap. The answers are then
    // taken in the order of the slugs, which ties each one to its learner.
    std::vector<QCoro::Task<std::optional<QList<invoices::ParentInvoice>>>> asks;
    asks.reserve(slugs.size());
    for (const QString& slug : slugs)
        asks.push_back(dashboardInvoicesOf(self->deps_.listInvoices, slug, force));
    QHash<QString, QList<invoices::ParentInvoice>> lists;
    QHash<QString, bool> notices;
    for (int i = 0; i < slugs.size(); ++i) {
        const std::optional<QList<invoices::ParentInvoice>> answer =
            co_await std::move(asks[static_cast<std::size_t>(i)]);
        if (!self)
            co_return;
        const QString& slug = slugs.at(i);
        if (answer) {
            lists.insert(slug, *answer);
            bool fresh = false;
            for (const invoices::ParentInvoice& invoice : *answer)
                fresh = fresh || invoice.hasNewNotice();
            notices.insert(slug, fresh);
        } else {
            // A failed request says nothing about new invoices, so the earlier mark stays and the
            // learner simply has no list this time.
            notices.insert(slug, self->invoiceNotices_.value(slug, false));
        }
    }
    const QSet<QString> asked(slugs.cbegin(), slugs.cend());
    // The learners on screen must be exactly those asked for. If a load added or removed one
    // during the wait, the whole answer is dropped rather than shown for the wrong set.
    if (!self->disposed_ && self->adultGeneration_ == adultGeneration &&
        self->syncScope() == scope && self->currentSlugSet() == asked) {
        self->invoices_ = std::move(lists);
        self->invoiceNotices_ = std::move(notices);
        self->invoiceScope_ = scope;
        self->emitChanged();
    }
    // The flag is given back even when the answer was dropped, or no further check could start.
    // After a session change it is left alone, as adultContextChanged() has already cleared it.
    if (self->adultGeneration_ == adultGeneration)
        self->refreshingInvoices_ = false;
}

// For tasks that run on their own and whose failure should reach the log but nobody else.
QCoro::Task<void> ParentDashboardController::ignoreFailure(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        debugLog(QStringLiteral("[parent_dashboard] ") + logErrorText(std::current_exception()));
    }
}

QCoro::Task<void> ParentDashboardController::refreshInbox(bool force) {
    if (disposed_ || !adultContextReady_ || !settled())
        co_return;
    const QDateTime at = now();
    // The outbox is sent at most once per gap, however often the inbox is refreshed. The time is
    // noted at the start, so a failed attempt also waits for the next gap. The read below does not
    // wait for the sending.
    if (!lastOutboxDrainAt_ || lastOutboxDrainAt_->msecsTo(at) >= kOutboxDrainGapMs) {
        lastOutboxDrainAt_ = at;
        async::detach(QStringLiteral("parent_dashboard.outbox"),
                      ignoreFailure(deps_.drainOutbox(kOutboxDrainLimit)));
    }
    auto read = homeInbox().refresh(force);
    co_await std::move(read);
}

void ParentDashboardController::refreshHomeSchedule(bool force) {
    if (disposed_ || !adultContextReady_ || !settled())
        return;
    if (!refresh_->ready() && !refresh_->lastError())
        return; // never during the first load
    // Created at the first refresh that is allowed to run, and again after a session change.
    // Without a maker, or when it returns nothing, there is simply no schedule.
    if (!homeSchedule_) {
        if (!deps_.makeHomeSchedule)
            return;
        homeSchedule_ = deps_.makeHomeSchedule();
        if (!homeSchedule_)
            return;
        connect(homeSchedule_.get(), &DashboardHomeSchedule::changed, this,
                [this] { emitChanged(); });
    }
    // The learners are collected anew at each refresh, so the schedule follows changes in slugs,
    // aliases and centre. A failure is logged and leaves the dashboard as it is.
    async::detach(QStringLiteral("parent_dashboard.home_schedule"),
                  ignoreFailure(homeSchedule_->refresh(force, linkedScheduleStudents())));
}

} // namespace tessaly::parent

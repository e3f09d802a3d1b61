/*
 * Adapts the local database, settings, centre stories, presence pings and reward engine to the
 * coroutine interfaces the play hub works with. A typical method takes its arguments by value,
 * starts the lower service's task, holds it in a local, awaits it and hands the result back,
 * turning rows or JSON into the form the hub uses. On the rewards side the coordinator, the direct
 * journal calls and the spelling attempts are all given the same journal. Presence is the one
 * object built late: it exists from the first startPresence on.
 */
#include "app/features/play/hub/play_hub_services.h"

#include "app/core/errors.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/student_rows.h"
#include "app/features/gamification/arcade/arcade_cloud_service.h"
#include "app/features/gamification/reward_account_store.h"
#include "app/features/gamification/rewards/lesson_reward_coordinator.h"
#include "app/features/gamification/rewards/lesson_reward_journal.h"
#include "app/features/gamification/rewards/spelling_reward_attempt.h"
#include "app/features/play/student_presence.h"
#include "app/features/stories/story_file_loader.h"
#include "app/features/student_sync/student_settings_service.h"
#include "app/utils/student_asset_utils.h"

#include <QDir>
#include <QFile>

namespace tessaly::play {

namespace {
// The completion runs in its own frame, holding its copy of the callable.
QCoro::Task<gamification::SectionRewardFeedback> runCompletion(SectionCompletion completion) {
    // If the callable is a coroutine lambda, its captures live in the callable and not in the
    // coroutine it starts. This frame's copy therefore has to last until the co_await below has
    // finished; calling a temporary copy instead would leave the running completion with dangling
    // captures.
    auto run = completion();
    gamification::SectionRewardFeedback feedback = co_await std::move(run);
    co_return feedback;
}
} // namespace

// The checks read deps_, since the parameter has already been moved from. Later methods use these
// five members without testing them again. An empty assetFolder is accepted, and readAsset then
// resolves paths against the working directory.
StandardPlayHubGateway::StandardPlayHubGateway(Deps deps) : deps_(std::move(deps)) {
    if (!deps_.database || !deps_.settings || !deps_.centreStories || !deps_.currentScopeKey ||
        !deps_.presence)
        throw std::invalid_argument("StandardPlayHubGateway needs all of its dependencies");
}

// Defined here because destroying presence_ needs the full StudentPresence type, which the header
// only forward-declares.
StandardPlayHubGateway::~StandardPlayHubGateway() = default;

QCoro::Task<QList<db::LearnerRow>> StandardPlayHubGateway::studentsBySlug(QString slug) {
    auto read = deps_.database->getStudentBySlug(slug);
    const db::SqlRows stored = co_await std::move(read);
    QList<db::LearnerRow> rows = db::LearnerRow::fromRows(stored);
    co_return rows;
}

QCoro::Task<std::optional<db::LearnerRow>>
StandardPlayHubGateway::saveAndReadStudent(db::LearnerRow learner,
                                           std::optional<QString> franchiseId) {
    // A missing franchiseId reaches the store as an empty string. The write is awaited before the
    // read below starts, so the row returned is the stored one and not an echo of the argument.
    auto save =
        deps_.database->upsertStudentFromApi(learner.toRow(), franchiseId.value_or(QString()));
    co_await std::move(save);
    // The slug, else the other spelling the store reads for it (when given), else the number.
    const QString otherSpelling = QStringLiteral("student_slug");
    // The presence of the other spelling decides, not its value. With an empty slug, extra holding
    // "student_slug" = "anna" and number "17", the key is "anna"; without that entry it is "17".
    QString key = db::LearnerRow::text(learner.slug);
    if (key.isEmpty())
        key = learner.extra.contains(otherSpelling) ? learner.extra.value(otherSpelling).toString()
                                                    : db::LearnerRow::text(learner.studentNumber);
    // Despite its name, this lookup is given whichever key was chosen above, so it receives slugs
    // as well as numbers. When it finds no row, the result is nullopt even though the save went
    // through.
    auto read = deps_.database->getStudentByNumber(key);
    const std::optional<QVariantMap> row = co_await std::move(read);
    std::optional<db::LearnerRow> found;
    if (row)
        found = db::LearnerRow::fromRow(*row);
    co_return found;
}

QCoro::Task<std::optional<QVariantMap>> StandardPlayHubGateway::selectedFile(QString feature,
                                                                             QString slug) {
    auto read = deps_.database->getSelectedFile(feature, slug);
    std::optional<QVariantMap> row = co_await std::move(read);
    co_return row;
}

QCoro::Task<void> StandardPlayHubGateway::upsertSelectedFile(QString feature, QString fileName,
                                                             QString language, QString slug,
                                                             qint64 speedMs) {
    // The store takes an int, so speedMs has to stay within 2147483647, a little under 25 days in
    // milliseconds.
    auto write = deps_.database->upsertSelectedFile(feature, fileName, language, slug,
                                                    static_cast<int>(speedMs));
    co_await std::move(write);
}

QCoro::Task<void> StandardPlayHubGateway::replaceResultForSession(QStringList types,
                                                                  QVariantMap row) {
    auto write = deps_.database->replaceResultForSession(types, row);
    co_await std::move(write);
}

QCoro::Task<std::optional<QVariantMap>> StandardPlayHubGateway::loadStudentSettings(QString slug) {
    auto load = deps_.settings->loadStudentSettings(slug);
    const std::optional<Json> loaded = co_await std::move(load);
    // Settings that are missing and settings that are not a JSON object, such as an array, look
    // the same to the caller: both give nullopt. An empty object passes this test and goes on to
    // the conversion.
    if (!loaded || !loaded->is_object())
        co_return std::nullopt;
    std::optional<QVariantMap> map = db::variantMapFromJson(*loaded);
    co_return map;
}

QCoro::Task<NarrationBase> StandardPlayHubGateway::narrationSettings(QString slug) {
    auto read = deps_.settings->getNarrationSettings(slug);
    const settings::StudentNarrationSettings n = co_await std::move(read);
    // Filled by position, so the order here must follow the member order of NarrationBase:
    // enabled, language, preferred speed.
    NarrationBase base{n.narrationEnabled, n.narrationLanguage, n.preferredWpm};
    co_return base;
}

QCoro::Task<std::optional<QString>> StandardPlayHubGateway::currentScopeKey() {
    // Asks the reader on each call and keeps nothing, so a scope that changes while the hub is
    // open shows up at the next call.
    auto read = deps_.currentScopeKey();
    std::optional<QString> key = co_await std::move(read);
    co_return key;
}

QCoro::Task<std::optional<stories::CentreStoryLoad>>
StandardPlayHubGateway::centreStory(QString franchiseId, QString language, QString level,
                                    QString story) {
    auto load = deps_.centreStories->loadStory(franchiseId, language, level, story);
    std::optional<stories::CentreStoryLoad> found = co_await std::move(load);
    co_return found;
}

QString StandardPlayHubGateway::centreStoryRoot() const {
    return deps_.centreStories->root();
}

QCoro::Task<QStringList> StandardPlayHubGateway::sightWordLists(QString language) {
    // A static helper, so this list depends on the language alone and not on deps_ or the learner.
    auto read = utils::StudentAssetUtils::getPerceptSpellingAdvStories(language);
    QStringList lists = co_await std::move(read);
    co_return lists;
}

// Takes the path as given, unlike readAsset. Nothing is awaited, so the read blocks the calling
// thread; a failed open surfaces as StoryFileError when the caller awaits the task. An empty file
// is not an error and gives an empty string.
QCoro::Task<QString> StandardPlayHubGateway::readFile(QString path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw stories::StoryFileError(QStringLiteral("The spelling file could not be read."));
    co_return QString::fromUtf8(file.readAll());
}

QCoro::Task<QString> StandardPlayHubGateway::readAsset(QString path) {
    // filePath joins a relative path to the folder: "/opt/app" and "assets/a.json" give
    // "/opt/app/assets/a.json". An absolute path comes back unchanged, without the folder.
    QFile file(QDir(deps_.assetFolder).filePath(path));
    if (!file.open(QIODevice::ReadOnly))
        throw stories::StoryFileError(QStringLiteral("The spelling list is not in the assets."));
    co_return QString::fromUtf8(file.readAll());
}

void StandardPlayHubGateway::startPresence(QString slug) {
    // Built on the first call only. A later call, for instance with another learner's slug, starts
    // the same object again and makes no second one.
    if (!presence_)
        presence_ = deps_.presence();
    presence_->start(slug);
}

void StandardPlayHubGateway::lifecycleChanged(Qt::ApplicationState state) {
    // State changes that arrive before the first startPresence are dropped, not stored for later.
    if (presence_)
        presence_->didChangeAppLifecycleState(presence::lifecycleOf(state));
}

void StandardPlayHubGateway::disposePresence() {
    // Does nothing if presence was never started. The pointer is kept, so the object itself lives
    // until the gateway is destroyed.
    if (presence_)
        presence_->dispose();
}

// Members are initialised in the order the header declares them, so scopeKey_ is ready when the
// coordinator is built. The coordinator must be given the member, because the scopeKey parameter
// is already moved from by then. The cloud service is passed on and not kept here.
StandardPlayHubRewards::StandardPlayHubRewards(gamification::LessonRewardJournal& journal,
                                               arcade::ArcadeCloudService& cloud,
                                               gamification::RewardAccountStore& accounts,
                                               ScopeKeyReader scopeKey, QString assetFolder)
    : journal_(journal), accounts_(accounts), scopeKey_(std::move(scopeKey)),
      assetFolder_(std::move(assetFolder)),
      coordinator_(std::make_unique<gamification::LessonRewardCoordinator>(journal, cloud,
                                                                           scopeKey_, true)) {}

StandardPlayHubRewards::~StandardPlayHubRewards() = default;

QCoro::Task<std::optional<gamification::RewardAccountState>>
StandardPlayHubRewards::accountState(QString slug) {
    // Goes to the account store directly; the coordinator takes no part.
    auto read = accounts_.read(slug);
    std::optional<gamification::RewardAccountState> state = co_await std::move(read);
    co_return state;
}

QCoro::Task<std::optional<gamification::LessonRewardSession>>
StandardPlayHubRewards::prepare(QString slug, QString sessionId,
                                std::optional<QString> assignmentId, Json manifest,
                                bool progressBegan) {
    auto run = coordinator_->prepare(slug, sessionId, assignmentId, manifest, progressBegan);
    std::optional<gamification::LessonRewardSession> session = co_await std::move(run);
    co_return session;
}

QCoro::Task<std::optional<gamification::LessonRewardResult>>
StandardPlayHubRewards::completeSection(QString slug, gamification::LessonRewardSession session,
                                        QString module) {
    // The coordinator's route for a finished section, which can yield a reward result. Compare
    // recordSection, which calls only the journal and returns nothing.
    auto run = coordinator_->completeSection(slug, session, module);
    std::optional<gamification::LessonRewardResult> result = co_await std::move(run);
    co_return result;
}

QCoro::Task<gamification::PendingLessonEstimate>
StandardPlayHubRewards::pendingEstimate(QString slug, gamification::LessonRewardSession session,
                                        QString module) {
    auto run = coordinator_->pendingEstimate(slug, session, module);
    gamification::PendingLessonEstimate estimate = co_await std::move(run);
    co_return estimate;
}

QCoro::Task<QList<QVariantMap>> StandardPlayHubRewards::sectionRows(QString owner, QString slug,
                                                                    QString sessionId) {
    // Reads the journal directly with the owner the caller names, whereas the coordinator's calls
    // take no owner and the coordinator is given the scope reader instead.
    auto read = journal_.sectionRows(owner, slug, sessionId);
    QList<QVariantMap> rows = co_await std::move(read);
    co_return rows;
}

QCoro::Task<void> StandardPlayHubRewards::recordSection(QString owner, QString slug,
                                                        QString sessionId, QString module) {
    auto write = journal_.completeSection(owner, slug, sessionId, module);
    co_await std::move(write);
}

QCoro::Task<bool> StandardPlayHubRewards::hasJournaledSession(QString owner, QString slug,
                                                              QString sessionId) {
    auto read = journal_.read(owner, slug, sessionId);
    // Only whether an entry exists is reported; what it holds is discarded.
    const auto stored = co_await std::move(read);
    co_return stored.has_value();
}

QCoro::Task<void> StandardPlayHubRewards::recover(QString slug) {
    auto run = coordinator_->recover(slug);
    co_await std::move(run);
}

QCoro::Task<gamification::LessonRewardTotals> StandardPlayHubRewards::totals(QString slug,
                                                                             QString sessionId) {
    auto read = coordinator_->totals(slug, sessionId);
    gamification::LessonRewardTotals totals = co_await std::move(read);
    co_return totals;
}

RewardAttemptHandle StandardPlayHubRewards::attempt(gamification::LessonRewardSession session,
                                                    QString slug, QString module,
                                                    SectionCompletion onComplete) {
    // The attempt passes a string to its submit function, which is ignored here because the
    // completion takes no arguments. onComplete is captured by copy, so it outlives this call, and
    // each submit hands a fresh copy to runCompletion.
    gamification::SpellingRewardAttempt::Submit submit = [onComplete](QString) {
        return runCompletion(onComplete);
    };
    // The session, slug and module are this call's own copies and can be moved in. scopeKey_ and
    // assetFolder_ must not be moved, as the next attempt needs them again.
    return std::make_shared<gamification::SpellingRewardAttempt>(
        journal_, std::move(submit), std::move(session), std::move(slug), scopeKey_,
        gamification::bundleAssetReader(assetFolder_), std::move(module));
}

} // namespace tessaly::play

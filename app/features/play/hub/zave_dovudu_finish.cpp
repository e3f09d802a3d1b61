// The lesson's completion: results and report rows, the local award, the outbox submissions,
// the cloud XP mirror, the next story, the overlay and the arcade.

#include "app/cloud/document_store.h"
#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/core/utf8_text.h"
#include "app/core/variant_kind.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/result_row.h"
#include "app/db_helper/student_result_metrics.h"
#include "app/db_helper/student_rows.h"
#include "app/features/gamification/arcade/platform/models/arcade_route_player.h"
#include "app/features/gamification/gamification_service.h"
#include "app/features/lesson_xp/lesson_xp.h"
#include "app/features/play/hub/lesson_results.h"
#include "app/features/play/hub/zave_dovudu_state.h"
#include "app/sync/node_sync_service.h"
#include "app/sync/outbox_staging.h"

#include <QSet>
#include <cmath>

namespace tessaly::play {

namespace {

using gamification::LessonFinishStage;
using gamification::LessonRewardSession;

// The pointer refers into the caller's list, so it is usable only while that list lives unchanged.
// Null means the module has no row, which claimDoneSections reads as "not claimed yet".
const QVariantMap* sectionRowOf(const QList<QVariantMap>& rows, const QString& module) {
    for (const QVariantMap& row : rows) {
        if (row.value(s("module")).toString() == module)
            return &row;
    }
    return nullptr;
}

// A cloud document id from outside: one plain path segment.
bool isSafeSegment(const QString& id) {
    // A slash would split the id into several path segments, and "." and ".." aren't ordinary
    // names, so these are refused along with empty text.
    return !id.isEmpty() && id != s(".") && id != s("..") && !id.contains(QLatin1Char('/'));
}

// Text that isn't a whole number counts as level 1: " 2 " gives 2 and "A" gives 1.
int levelNumber(const QString& level) {
    bool ok = false;
    const int n = level.trimmed().toInt(&ok);
    return ok ? n : 1;
}

QString roundedText(double value) {
    // llround takes halves away from zero, so 87.5 is shown as "88".
    return QString::number(std::llround(value));
}

// Runs in its own frame, so the loader the unlock service holds may outlive nothing it needs.
QCoro::Task<QStringList> storiesOn(std::weak_ptr<ZaveDovuduState> weak, int level) {
    // Holding the locked pointer keeps the hub alive until its stories are loaded. If the hub is
    // already gone, the answer is an empty list and not an error.
    auto hub = weak.lock();
    if (!hub)
        co_return QStringList();
    auto load = hub->loadStorySlugsForLevel(level);
    QStringList slugs = co_await std::move(load);
    co_return slugs;
}

// The rewards pointer and the slug are taken by value, so they live in this coroutine's frame and
// a detached run doesn't depend on the hub or on the completion that started it.
QCoro::Task<void> recoverQuietly(std::shared_ptr<PlayHubRewards> rewards, QString slug) {
    try {
        auto recover = rewards->recover(slug);
        co_await std::move(recover);
    } catch (...) {
        // Recovery runs again after every drain.
    }
}

} // namespace

const LessonCompletionLinks& ZaveDovuduState::completionLinks() const {
    // deps_.completion itself has to be non-null. Only the database and the outbox are required
    // here; the other links, such as documents, centreStories and lessonReward, are tested where
    // they are used.
    const LessonCompletionLinks& links = *deps_.completion;
    if (!links.database || !links.outbox)
        throw TessalyException(s("The lesson completion has no database or outbox."));
    return links;
}

QDateTime ZaveDovuduState::now() const {
    return deps_.now ? deps_.now() : QDateTime::currentDateTime();
}

// ---- the finish action ----

QCoro::Task<void> ZaveDovuduState::finish(bool arcade) {
    // Holds a share of the state for the whole coroutine, so closing the hub during an await can't
    // destroy this object. The other member coroutines do the same.
    auto keep = shared_from_this();
    // A second call returns at once while a completion is running; otherwise two runs could claim
    // and submit the same lesson side by side.
    if (finishing_ || launching_)
        co_return;
    finishing_ = true;
    finishStage_ = LessonFinishStage::progress;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        // On the way to the arcade the progress record is kept and the hub stays open, since the
        // learner comes back to it. Both arguments are therefore the opposite of arcade.
        auto complete = completeLesson(!arcade, !arcade);
        co_await std::move(complete);
        if (arcade && mounted_) {
            deps_.host->setAudioActive(false);
            auto open = openArcade();
            co_await std::move(open);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The steps move finishStage_ on as they run, so the text can depend on how far the
        // completion had got when it failed.
        const QString text = gamification::lessonFinishFailure(failure, finishStage_);
        debugLog(s("[lesson-finish] ") + text + s(" (") + logErrorText(failure) + s(")"));
        if (mounted_)
            deps_.host->notice(text);
    }
    // Runs after success and failure alike, so a failed completion can be tried again. Audio goes
    // back to following appResumed_, which undoes the switch-off made for the arcade.
    if (mounted_) {
        finishing_ = false;
        Q_EMIT changed();
        deps_.host->setAudioActive(appResumed_);
    }
}

// ---- the completion sequence ----

// What one completion carries from step to step.
struct ZaveDovuduState::Completion {
    // The database is dereferenced here, so it has to be checked first; completeLesson gets its
    // links from completionLinks, which does that.
    explicit Completion(const LessonCompletionLinks& l) : links(l), gamification(*l.database) {}

    // A reference and not a copy, so the links must outlive this struct.
    const LessonCompletionLinks& links;
    gamification::GamificationService gamification;

    // The record and the lesson.
    PlayProgressState progress;
    QList<int> required;
    bool allComplete = false;
    // Holds the ids of done sections only, while sectionIds lists all resolved sections, done or
    // not.
    QSet<QString> completedIds;
    QStringList sectionIds;
    QString slug;
    QString sessionId;

    // The rewards account and the claimed sections.
    std::optional<gamification::RewardAccountState> account;
    // Chooses between two ways of rewarding for the rest of the sequence. With an account, XP
    // comes from section receipts and the account's snapshot; without one, it comes from the
    // lesson award in the local database.
    bool hasAccount = false;
    std::optional<LessonRewardSession> rewardSession;
    int pendingSections = 0;
    int unavailableSections = 0;
    // The settled amounts are summed from the receipts of this session's section rows, and the
    // pending ones come from the rewards totals.
    qint64 settledXp = 0;
    qint64 settledUnits = 0;
    qint64 pendingXp = 0;
    qint64 pendingUnits = 0;

    // What the session stored.
    QDateTime completedAt;
    QString dayText;
    QString completedText;
    // Story, label and level are copied before the award, because advanceAwardedLearner may move
    // settings_ to the next story while the results still have to describe this one.
    QString story;
    QString storyLabel;
    QString level;
    double lessonAccuracy = 0;
    std::optional<double> previousAccuracy;
    std::optional<qint64> readingSpeed;
    std::optional<qint64> perceptSpeed;
    QList<db::LessonSectionScore> scores;
    QList<QVariantMap> sessionRows;
    double comprehensionAccuracy = 0;
    double spellingAccuracy = 0;
    QList<QPair<QString, QString>> details;

    // The local award.
    gamification::UnlockResult unlock;
    QStringList achievements;
    QList<QPair<QString, qint64>> breakdown;
    qint64 xpEarned = 0;
    qint64 totalXp = 0;
    qint64 streakDays = 0;
    std::optional<gamification::RankInfo> rank;
    qint64 questsCompleted = 0;
    // Becomes true once recordLessonCompletionXp has returned, whether or not it gave an award.
    // storeLessonResults uses it to decide who supplies the lesson_done row.
    bool awardAnswered = false;

    // What was stored, sent and received.
    LessonResults results;
    bool synced = false;
    std::optional<QVariantMap> reward;
};

// Runs the steps strictly in turn over one Completion, each filling fields that later ones read:
// the claims give settled XP, the stored results give accuracies, the award gives total and rank,
// and the report is built from all of these. Only the first two steps can end the run quietly;
// after them, it is cut short only by an exception, which finish reports.
QCoro::Task<void> ZaveDovuduState::completeLesson(bool clearProgress, bool popWhenDone) {
    auto keep = shared_from_this();
    // Throws before anything is saved or claimed when the database or the outbox is not there.
    Completion c(completionLinks());
    auto begin = beginCompletion(c);
    const bool begun = co_await std::move(begin);
    if (!begun)
        co_return;
    auto account = readRewardAccount(c);
    const bool accountRead = co_await std::move(account);
    if (!accountRead)
        co_return;
    auto claim = claimDoneSections(c);
    co_await std::move(claim);
    auto read = readSessionResults(c);
    co_await std::move(read);
    auto award = awardLessonLocally(c);
    co_await std::move(award);
    auto store = storeLessonResults(c);
    co_await std::move(store);
    auto submit = submitCompletion(c, clearProgress);
    co_await std::move(submit);
    auto reward = readCompletionReward(c);
    co_await std::move(reward);
    auto show = showCompletion(c, popWhenDone);
    co_await std::move(show);
}

// The record, the required sections, at least one done section, the learner, session and story.
QCoro::Task<bool> ZaveDovuduState::beginCompletion(Completion& c) {
    auto keep = shared_from_this();
    // The save is awaited before progressRead, so the record isn't read while a write is still
    // under way.
    auto save = saveProgress();
    co_await std::move(save);
    c.progress = progressRead();
    c.required = requiredProgressIndices();
    c.allComplete = areLessonActivitiesComplete(c.progress.done, c.required);

    for (const LessonSection section : resolvedSections()) {
        const int index = lessonSectionProgressIndex(section);
        c.sectionIds.append(lessonSectionId(section));
        // The size check covers a stored done list that is shorter than the section's index; such
        // a section counts as not done.
        if (index < c.progress.done.size() && c.progress.done.at(index))
            c.completedIds.insert(lessonSectionId(section));
    }
    // One done section is enough to finish. Whether the whole lesson was done is kept apart in
    // allComplete, which the local award needs.
    if (c.completedIds.isEmpty()) {
        if (mounted_)
            deps_.host->notice(kCompleteOneSection);
        co_return false;
    }

    c.slug = resolvedStudentSlug();
    // The session id has to exist before the claims and results, because both are looked up by it.
    auto ensure = ensureSessionId();
    c.sessionId = co_await std::move(ensure);
    if (settings_.story.value_or(QString()).trimmed().isEmpty()) {
        debugLog(s("⚠️ Cannot complete lesson without a story slug for ") + c.slug);
        co_return false;
    }
    co_return true;
}

// The rewards account; a journaled reward session comes back before its sections are claimed.
QCoro::Task<bool> ZaveDovuduState::readRewardAccount(Completion& c) {
    auto keep = shared_from_this();
    finishStage_ = LessonFinishStage::account;
    // Without a slug no account is asked for, hasAccount stays false, and the lesson goes on
    // without the rewards scheme.
    if (!c.slug.isEmpty()) {
        auto read = deps_.rewards->accountState(c.slug);
        c.account = co_await std::move(read);
        // Stops before any section is claimed, so nothing is recorded while the account's scope
        // doesn't match.
        if (c.account && c.account->scopeMismatch) {
            if (mounted_)
                deps_.host->notice(kAccountChangedReopen);
            co_return false;
        }
    }
    c.hasAccount = c.account.has_value();

    finishStage_ = LessonFinishStage::rewards;
    // Needed only when no reward session is in memory. If one was journaled for this scope,
    // learner and session, prepareLessonReward is run so that claimDoneSections can find it in
    // rewardSession_. Practice-only lessons skip this.
    if (c.hasAccount && !rewardSession_ && !practiceOnly_) {
        auto readKey = deps_.gateway->currentScopeKey();
        const std::optional<QString> scopeKey = co_await std::move(readKey);
        if (scopeKey) {
            auto find = deps_.rewards->hasJournaledSession(*scopeKey, c.slug, c.sessionId);
            const bool journaled = co_await std::move(find);
            if (journaled) {
                auto prepare = prepareLessonReward();
                const bool prepared = co_await std::move(prepare);
                // A session known to be journaled but not prepared ends the completion here,
                // before its sections could be passed over as having no reward session.
                if (!prepared)
                    co_return false;
            }
        }
    }
    co_return true;
}

// The done sections are claimed; what they settled and what is pending.
QCoro::Task<void> ZaveDovuduState::claimDoneSections(Completion& c) {
    auto keep = shared_from_this();
    // Without an account or a session this stays empty, and the step ends with all counts and sums
    // at 0.
    c.rewardSession = c.hasAccount ? rewardSession_ : std::nullopt;
    if (!c.rewardSession)
        co_return;
    const QString owner = c.rewardSession->ownerScope();
    const QString rewardId = c.rewardSession->sessionId();
    auto readRows = deps_.rewards->sectionRows(owner, c.slug, rewardId);
    // These rows show which sections are recorded already. The loop skips them, so finishing again
    // after a failure records only done sections that have no row yet.
    const QList<QVariantMap> before = co_await std::move(readRows);
    for (const QString& module : c.rewardSession->sections()) {
        if (!c.completedIds.contains(module) || sectionRowOf(before, module))
            continue;
        auto claim = deps_.rewards->recordSection(owner, c.slug, rewardId, module);
        co_await std::move(claim);
    }
    // Read again because the loop may have added rows, and the counts below have to include them.
    auto readAgain = deps_.rewards->sectionRows(owner, c.slug, rewardId);
    const QList<QVariantMap> rows = co_await std::move(readAgain);
    for (const QVariantMap& row : rows) {
        // A missing value reads as 0 and counts as pending. Rows with 1, 0 and -1 give one pending
        // and one unavailable section; the first adds to neither count.
        const int settled = row.value(s("settled")).toInt();
        if (settled == 0)
            ++c.pendingSections;
        else if (settled == -1)
            ++c.unavailableSections;
        const QVariant receipt = row.value(s("receipt"));
        if (receipt.typeId() == QMetaType::QString) {
            // A receipt that isn't a JSON object adds nothing, and a missing amount counts as 0,
            // so an unreadable receipt doesn't stop the completion.
            const auto decoded = json::parse(receipt.toString().toUtf8());
            if (decoded && decoded->is_object()) {
                c.settledXp += json::readInt(*decoded, {"xpAwarded"}).value_or(0);
                c.settledUnits += json::readInt(*decoded, {"rudovIzuzoveDaded"}).value_or(0);
            }
        }
    }
    auto readTotals = deps_.rewards->totals(c.slug, rewardId);
    const gamification::LessonRewardTotals totals = co_await std::move(readTotals);
    c.pendingXp = totals.pendingXp;
    c.pendingUnits = totals.pendingRazurUnits;
}

// What the session stored: read outside the award, so a failed award keeps the results.
QCoro::Task<void> ZaveDovuduState::readSessionResults(Completion& c) {
    auto keep = shared_from_this();
    db::DBHelper& database = *c.links.database;
    finishStage_ = LessonFinishStage::results;
    // The time is taken once and both texts are made from it, so the day and the completion time
    // can't fall on different sides of midnight.
    c.completedAt = now();
    c.dayText = c.completedAt.toString(s("yyyy-MM-dd"));
    c.completedText = c.completedAt.toString(Qt::ISODate);
    c.story = settings_.story.value_or(QString());
    c.storyLabel = displayStory();
    c.level = settings_.level;

    if (!c.slug.isEmpty()) {
        auto readAccuracy = database.getSessionAccuracyPercent(c.slug, c.sessionId);
        c.lessonAccuracy = (co_await std::move(readAccuracy)).value_or(0.0);
        auto readRows = database.getAllResultsBySlug(c.slug);
        const QList<QVariantMap> all = co_await std::move(readRows);
        // The query covers all of the learner's results, so rows of other sessions are dropped
        // before the speeds are worked out.
        for (const QVariantMap& row : all) {
            if (row.value(s("session_id")).toString() == c.sessionId)
                c.sessionRows.append(row);
        }
        const db::StudentResultMetrics metrics(c.sessionRows, c.slug);
        // The metrics' own rows replace the filtered ones, so the report is later built from the
        // same list the metrics hold.
        c.sessionRows = metrics.rows();
        c.readingSpeed = metrics.reading().current;
        c.perceptSpeed = metrics.perceptReading().current;
        auto readScores = database.getSessionSectionScores(c.slug, c.sessionId);
        c.scores = co_await std::move(readScores);
        auto readPrevious = database.getPreviousLessonAccuracyPercent(c.slug, c.sessionId);
        c.previousAccuracy = co_await std::move(readPrevious);
    }
    c.comprehensionAccuracy = actualAccuracy(c.scores, s("comprehension"));
    c.spellingAccuracy = actualAccuracy(c.scores, s("spelling"));
    c.details.append({s("Lesson Accuracy"), roundedText(c.lessonAccuracy) + s("%")});
    if (c.previousAccuracy)
        c.details.append({s("Previous Accuracy"), roundedText(*c.previousAccuracy) + s("%")});
    // With accuracyPercent 80, 8 correct answers and 10 questions, the line reads "80% (8/10)".
    for (const db::LessonSectionScore& score : c.scores)
        c.details.append(
            {lessonSectionLabel(score.type), roundedText(score.accuracyPercent) + s("% (") +
                                                 QString::number(score.correctAnswers) + s("/") +
                                                 QString::number(score.totalQuestions) + s(")")});
}

// The local award, guarded: a failure keeps what was reached and is logged.
QCoro::Task<void> ZaveDovuduState::awardLessonLocally(Completion& c) {
    auto keep = shared_from_this();
    // Set before the award so that a failure inside it still leaves a defined amount: the settled
    // XP, which is 0 without a reward session.
    c.xpEarned = c.settledXp;
    if (!c.slug.isEmpty()) {
        try {
            auto award = recordLocalAward(c);
            co_await std::move(award);
        } catch (...) {
            debugLog(s("⚠️ Gamification update failed: ") +
                     logErrorText(std::current_exception()));
        }
    }
    if (c.hasAccount)
        c.xpEarned = c.settledXp;
    // Runs after a failed award too, so the controller gets whatever amounts were reached.
    progressCtrl()->setXpEarned(c.xpEarned);
    progressCtrl()->setQuestsCompletedToday(c.questsCompleted);
}

// The lesson's XP, quests, streak and rank on this device; an award moves the learner on.
QCoro::Task<void> ZaveDovuduState::recordLocalAward(Completion& c) {
    auto keep = shared_from_this();
    db::DBHelper& database = *c.links.database;
    // The two bonuses serve the breakdown shown to the learner. The amount offered to the database
    // is lessonXp, which is worked out by its own function.
    const int accuracyBonus = lesson_xp::calculateLessonAccuracyBonus(c.lessonAccuracy);
    const int improvementBonus =
        lesson_xp::calculateLessonImprovementBonus(c.previousAccuracy, c.lessonAccuracy);
    const int lessonXp = lesson_xp::calculateLessonXp(c.previousAccuracy, c.lessonAccuracy);
    QVariantMap progressRow;
    if (!c.hasAccount) {
        auto readProgress = database.getOrCreateStudentProgress(c.slug);
        progressRow = co_await std::move(readProgress);
    }
    // With an account but no snapshot, progressRow is still empty and the total reads as 0.
    const qint64 currentTotal = c.hasAccount && c.account->snapshot
                                    ? c.account->snapshot->totalXp()
                                    : progressRow.value(s("xp_total")).toLongLong();
    // Starts as "no award" around the current total, so the rank and total further down have a
    // value when the award branch is skipped.
    db::LessonCompletionAwardResult award{false, 0, currentTotal, currentTotal, 0};
    const QString awardSession = c.sessionId.isEmpty() ? c.progress.sessionId : c.sessionId;
    // Only a fully completed lesson without a rewards account is offered for this award. A partial
    // lesson still has its results stored and submitted.
    if (!c.hasAccount && c.allComplete) {
        auto record = database.recordLessonCompletionXp(
            c.slug, awardSession, c.story, lessonXp, c.dayText, c.lessonAccuracy,
            double(settings_.perceptReadingWpm), double(settings_.readingWpm));
        award = co_await std::move(record);
        c.awardAnswered = true;
        if (award.awarded) {
            // The row is read again because it was loaded before the award. advanceAwardedLearner
            // saves this row, so an old copy would write earlier values back.
            auto reread = database.getOrCreateStudentProgress(c.slug);
            progressRow = co_await std::move(reread);
            c.xpEarned = award.xpAwarded;
        }
    }
    progressRow.insert(s("xp_total"), award.xpTotal);
    progressRow.insert(s("xp_today"), award.xpToday);

    if (!c.hasAccount) {
        auto ensureQuests = c.gamification.ensureDailyQuests(c.slug, c.dayText);
        const db::SqlRows quests = co_await std::move(ensureQuests);
        // Quests move only together with an award. Otherwise the day's completed quests are just
        // counted, so finishing the same lesson again shows the count without raising it.
        if (award.awarded) {
            auto update =
                c.gamification.updateQuestProgress(c.allComplete, c.dayText, quests, c.slug,
                                                   c.comprehensionAccuracy, c.spellingAccuracy);
            c.questsCompleted = (co_await std::move(update)).completed;
        } else {
            c.questsCompleted =
                std::count_if(quests.cbegin(), quests.cend(), [](const QVariantMap& q) {
                    return q.value(s("completed")).toInt() == 1;
                });
        }
    }

    c.streakDays = progressRow.value(s("streak_days")).toLongLong();
    if (award.awarded) {
        // An unset date is passed as none and not as empty text, so updateStreak can tell a first
        // completion apart.
        const QVariant last = progressRow.value(s("last_completed_date"));
        const auto streak = c.gamification.updateStreak(
            int(c.streakDays), isSet(last) ? std::optional<QString>(last.toString()) : std::nullopt,
            c.completedAt);
        c.streakDays = streak.days;
        // The streak goes back into progressRow because advanceAwardedLearner later stores that
        // row as a whole.
        progressRow.insert(s("streak_days"), streak.days);
        progressRow.insert(s("last_completed_date"), streak.lastCompletedDate);
        c.breakdown = {
            {s("Lesson Complete"), 20},
            {s("Accuracy Bonus (") + roundedText(c.lessonAccuracy) + s("%)"), accuracyBonus},
            {s("Improvement Bonus (") +
                 formatImprovementLabel(c.previousAccuracy, c.lessonAccuracy) + s(")"),
             improvementBonus},
        };
    }
    // Computed from the total after the award and put in the row before it is saved, so the stored
    // rank belongs to the stored XP.
    c.rank = c.gamification.computeRank(award.xpTotal);
    progressRow.insert(s("rank"), c.rank->rank);
    c.totalXp = award.xpTotal;

    if (award.awarded) {
        auto advance = advanceAwardedLearner(c, progressRow);
        co_await std::move(advance);
    }

    // An award of 0 XP has still moved the learner on above, but there is nothing to send.
    // Otherwise the same session id goes with both the outbox message and the cloud mirror.
    if (award.awarded && award.xpAwarded != 0) {
        Json xp = Json::object();
        xp["studentSlug"] = json::toStd(c.slug);
        xp["xp"] = award.xpAwarded;
        xp["reason"] = "lesson_complete";
        xp["sessionId"] = json::toStd(awardSession);
        auto send = c.links.outbox->sendOrQueue(c.slug, s("student"), sync::ops::kXpAdd, xp);
        co_await std::move(send);
        auto mirror = mirrorLessonXpToFirestore(award.xpAwarded, c.previousAccuracy, awardSession,
                                                c.slug, c.lessonAccuracy);
        co_await std::move(mirror);
    }
}

// An awarded lesson: the next story, the achievements and the progress row stored.
QCoro::Task<void> ZaveDovuduState::advanceAwardedLearner(Completion& c, QVariantMap& progressRow) {
    auto keep = shared_from_this();
    db::DBHelper& database = *c.links.database;
    const int levelNow = levelNumber(c.level);
    // Defaults go in only where a column is unset, so repeating a lower level doesn't pull back
    // what the learner has already unlocked.
    if (!isSet(progressRow.value(s("unlocked_level"))))
        progressRow.insert(s("unlocked_level"), levelNow);
    if (!isSet(progressRow.value(s("unlocked_story_index"))))
        progressRow.insert(s("unlocked_story_index"), 0);
    progressRow.insert(s("last_story_slug"), c.story);
    // Only a lesson whose required sections include reading looks for the next story. For the
    // others c.unlock keeps its initial state and the learner stays on this story.
    if (c.required.contains(lessonSectionProgressIndex(LessonSection::reading))) {
        // The lister holds a weak pointer so that it doesn't keep the hub alive by itself;
        // storiesOn locks it anew for each level asked for.
        std::weak_ptr<ZaveDovuduState> weak = weak_from_this();
        gamification::StoryUnlockService::StoryLister lister = [weak](int at) {
            return storiesOn(weak, at);
        };
        const gamification::StoryUnlockService unlocker;
        auto next = unlocker.unlockNextStory(levelNow, c.story, std::move(lister),
                                             progressRow.value(s("unlocked_story_index")).toInt());
        c.unlock = co_await std::move(next);
    }
    // An unlock without a story slug changes neither the learner nor the settings.
    if (c.unlock.unlocked && !c.unlock.storySlug.value_or(QString()).isEmpty()) {
        const QString nextStory = *c.unlock.storySlug;
        const QString nextLevel = QString::number(c.unlock.unlockedLevel);
        progressRow.insert(s("unlocked_level"), c.unlock.unlockedLevel);
        progressRow.insert(s("unlocked_story_index"), c.unlock.storyIndex);
        // Replaces the finished story written to the same column above, so the saved row names the
        // story to play next.
        progressRow.insert(s("last_story_slug"), nextStory);
        auto move = database.updateStudentOnlineStoryLevel(nextLevel, c.slug, nextStory);
        co_await std::move(move);
        // Changed only after the database has accepted the move; if that write throws, the hub
        // stays on the current story.
        settings_.level = nextLevel;
        settings_.story = nextStory;
        // displayStory prefers the label to the slug, so the old label would go on naming the
        // finished story.
        settings_.storyLabel.reset();
        if (mounted_)
            Q_EMIT changed();
        auto files = resolveCentreStoryFiles();
        co_await std::move(files);
    }
    auto evaluate =
        c.gamification.evaluateAchievements(c.unlock.levelUp, c.slug, int(c.streakDays), c.totalXp,
                                            c.comprehensionAccuracy, c.spellingAccuracy);
    c.achievements = co_await std::move(evaluate);
    // Saved once at the end, with XP, streak, rank and unlock gathered in one row. An exception
    // earlier in this function leaves that row unsaved.
    auto store = database.saveStudentProgress(progressRow);
    co_await std::move(store);
}

// What the lesson's results are built from.
LessonResultInputs ZaveDovuduState::completionInputs(const Completion& c) const {
    LessonResultInputs in;
    in.slug = c.slug;
    in.sessionId = c.sessionId;
    // Story, label and level are the copies made before the award, since settings_ may already
    // point at the next story. The language and the spelling and ticket settings still come from
    // settings_.
    in.story = c.story;
    in.storyLabel = c.storyLabel;
    in.level = c.level;
    in.language = settings_.language;
    in.studentName = db::LearnerRow::text(student_.name);
    in.now = c.completedAt;
    in.completedAt = c.completedText;
    in.allComplete = c.allComplete;
    in.requiredIndices = c.required;
    in.done = c.progress.done;
    in.lessonSections = c.sectionIds;
    in.scores = c.scores;
    in.sessionRows = db::ResultRow::fromRows(c.sessionRows);
    in.readingWpm = c.readingSpeed;
    in.perceptReadingWpm = c.perceptSpeed;
    in.lessonAccuracy = c.lessonAccuracy;
    in.previousAccuracy = c.previousAccuracy;
    in.xpEarned = c.xpEarned;
    in.settledRazurUnits = c.settledUnits;
    in.pendingSections = c.pendingSections;
    in.buildReportRows = !c.slug.isEmpty();
    in.spellingMs = settings_.spellingMs;
    in.perceptSpellingMs = settings_.perceptSpellingMs;
    in.perceptSpellingAdvMs = settings_.perceptSpellingAdvMs;
    in.perceptReadingStory = settings_.perceptReadingStory;
    in.perceptSpellingFile = settings_.perceptSpellingFile;
    in.perceptSpellingAdvFile = settings_.perceptSpellingAdvFile;
    in.ticketGroup = settings_.ticketGroup;
    in.ticketType = settings_.ticketType;
    in.sectionReviewDetails = reviewDetails_;
    const std::optional<AppSession> session = c.links.session ? c.links.session() : std::nullopt;
    const bool signedIn = session && session->isAuthenticated();
    // Without an authenticated session the role is guest, so neither role test below can succeed.
    const UserRole role = signedIn ? session->role() : UserRole::guest;
    // One of three signs is enough: the do-at-home flag, an assignment id, or a signed-in parent.
    // This and classLesson don't exclude each other: staff signed in at a centre who finish a
    // lesson with an assignment id set both.
    in.homeLesson = settings_.isDoAtHome ||
                    !settings_.assignmentId.value_or(QString()).trimmed().isEmpty() ||
                    (signedIn && (role == UserRole::parent || role == UserRole::affiliatedParent));
    in.classLesson = signedIn && !session->centreId().value_or(QString()).trimmed().isEmpty() &&
                     (role == UserRole::institutionStaff || role == UserRole::institutionAdmin);
    return in;
}

// The lesson's results built and its report rows stored; the award's own lesson row, when it
// wrote one, keeps its place.
QCoro::Task<void> ZaveDovuduState::storeLessonResults(Completion& c) {
    auto keep = shared_from_this();
    c.results = buildLessonResults(completionInputs(c));
    if (!c.slug.isEmpty() && !c.sessionId.isEmpty() && !c.results.reportRows.isEmpty()) {
        // The award supplies its own lesson_done row only when it was asked and answered. The row
        // is therefore added here for account learners, for partial lessons and after an award
        // that threw; a complete lesson with an answered award leaves it out.
        const bool includeLessonDone = c.hasAccount || !c.allComplete || !c.awardAnswered;
        auto persist = persistCompletionReportRowsLocally(includeLessonDone, c.results.reportRows,
                                                          c.sessionId, c.slug);
        co_await std::move(persist);
    }
}

// The completion goes to the centre, the home lesson's row and the progress record follow, and
// unconfirmed sections are confirmed in the background.
QCoro::Task<void> ZaveDovuduState::submitCompletion(Completion& c, bool clearProgress) {
    auto keep = shared_from_this();
    finishStage_ = LessonFinishStage::sync;
    // Comes first and returns quickly for a lesson without an assignment. The branch below handles
    // just those lessons, so one completion isn't sent by both routes.
    auto home = submitDoAtHomeCompletion(c.results.payload);
    c.synced = co_await std::move(home);
    if (settings_.assignmentId.value_or(QString()).trimmed().isEmpty() && !c.slug.isEmpty() &&
        !c.sessionId.isEmpty()) {
        try {
            Json body = Json::object();
            body["studentSlug"] = json::toStd(c.slug);
            body["sessionId"] = json::toStd(c.sessionId);
            body["result"] = c.results.payload;
            // The key joins learner and session, such as "learner7:s1", so two lessons of one
            // learner get different keys.
            auto send = c.links.outbox->sendOrQueue(c.slug + QLatin1Char(':') + c.sessionId,
                                                    s("lesson"), sync::ops::kLessonCompleted, body);
            c.synced = co_await std::move(send);
        } catch (...) {
            debugLog(s("Lesson activity could not be saved: ") +
                     logErrorText(std::current_exception()));
        }
    }

    auto status = setDoAtHomeStatus();
    co_await std::move(status);
    // Reached only after the results are stored and the submissions tried. An exception in an
    // earlier step leaves the record in place for another attempt.
    if (clearProgress) {
        auto clear = PlayProgressStore::clear(deps_.preferences, progressKey(), progressCtrl());
        co_await std::move(clear);
    } else {
        // Kept for the arcade's return to this hub; the next opening starts a new lesson.
        progressCtrl()->markSubmitted();
        // Saved after the mark so that the stored record carries it.
        auto keepRecord = saveProgress();
        co_await std::move(keepRecord);
    }

    if (c.hasAccount && c.pendingSections > 0)
        async::detach(s("ZaveDovudu.recover"), recoverQuietly(deps_.rewards, c.slug));
}

// The arcade's reward of a legacy lesson, or the summary of a learner on the rewards scheme.
QCoro::Task<void> ZaveDovuduState::readCompletionReward(Completion& c) {
    auto keep = shared_from_this();
    // Asked for only when the completion was delivered, as the reward is looked up by the same
    // learner and session.
    if (!c.hasAccount && c.allComplete && c.synced && !c.slug.isEmpty() && !c.sessionId.isEmpty() &&
        c.links.lessonReward) {
        try {
            // The limit bounds how long the overlay can be held up. A failure is logged and leaves
            // the reward empty, and the completion goes on.
            auto fetch = async::withTimeout(c.links.lessonReward(c.slug, c.sessionId),
                                            deps_.lessonRewardLimit, s("lesson reward"));
            c.reward = co_await std::move(fetch);
        } catch (...) {
            debugLog(s("Lesson reward will refresh on the next sync: ") +
                     logErrorText(std::current_exception()));
            c.reward.reset();
        }
    }

    finishStage_ = LessonFinishStage::summary;
    if (!c.hasAccount)
        co_return;
    // Read a second time because the claims may have changed the account. If the new answer has no
    // snapshot, the one from the start of the completion is used.
    auto readAgain = deps_.rewards->accountState(c.slug);
    const std::optional<gamification::RewardAccountState> fresh = co_await std::move(readAgain);
    std::optional<gamification::RewardAccountSnapshot> snapshot =
        fresh && fresh->snapshot ? fresh->snapshot : c.account->snapshot;
    c.totalXp = snapshot ? snapshot->totalXp() : 0;
    c.streakDays = snapshot ? snapshot->dayStreak() : 0;
    c.rank = c.gamification.computeRank(c.totalXp);
    c.achievements.clear();
    c.breakdown.clear();
    QString rewardStatus;
    if (c.rewardSession) {
        // Pending outranks unavailable: with one section of each kind the status speaks of pending
        // rewards.
        if (c.pendingSections > 0)
            rewardStatus = s("Saved sections: some rewards pending");
        else if (c.unavailableSections > 0)
            rewardStatus = s("Saved sections: some rewards unavailable");
        else
            rewardStatus = s("Section rewards already saved");
    } else {
        rewardStatus = rewardNotice_.value_or(s("This lesson has no issued reward session."));
    }
    // Replaces the accuracy lines gathered by readSessionResults, so an account learner sees the
    // reward status in their place.
    c.details = {{s("Reward scheme"), s("XP records progress. Razur is a separate capped reward.")},
                 {s("Reward status"), rewardStatus}};
    if (c.pendingSections > 0)
        c.details.append(
            {s("Estimated pending rewards"), s("+") + QString::number(c.pendingXp) + s(" XP · ") +
                                                 gamification::razurText(c.pendingUnits) +
                                                 s(" Razur. Spend after sync confirms it.")});
    QVariantMap summary;
    summary.insert(s("newScheme"), true);
    // An invalid value and not 0 marks a lesson without a reward session, which keeps it apart
    // from a session that has settled nothing yet.
    summary.insert(s("awardedUnits"), c.rewardSession ? QVariant(c.settledUnits) : QVariant());
    summary.insert(s("pendingSections"), c.pendingSections);
    summary.insert(s("pendingXp"), c.pendingXp);
    summary.insert(s("pendingRazurUnits"), c.pendingUnits);
    summary.insert(s("status"), c.rewardSession ? rewardStatus : s("Practice results saved"));
    summary.insert(s("completionOnly"), c.rewardSession && c.rewardSession->assessments().empty());
    c.reward = summary;
    // Done last, so the next lesson starts without this session or its practice flag. If an
    // earlier step threw, both are still there for the next attempt.
    rewardSession_.reset();
    practiceOnly_ = false;
}

// The overlay, until the learner closes it; then the hub closes with its result.
QCoro::Task<void> ZaveDovuduState::showCompletion(Completion& c, bool popWhenDone) {
    auto keep = shared_from_this();
    if (mounted_) {
        // The rank is still empty when the award step was skipped or failed before reaching it; it
        // is then worked out from the total at hand.
        const gamification::RankInfo shownRank =
            c.rank.value_or(c.gamification.computeRank(c.totalXp));
        LessonCelebrationInputs overlay;
        overlay.submitted = c.synced;
        overlay.lessonXp = int(c.xpEarned);
        overlay.accuracy = c.lessonAccuracy;
        overlay.reward = c.reward;
        // A new level puts the story on a second line, as in "Level 3 unlocked!" followed by its
        // slug. A story on the same level gets the single-line text.
        if (c.unlock.unlocked) {
            const QString next = c.unlock.storySlug.value_or(QString());
            overlay.unlockMessage =
                c.unlock.levelUp ? QString(s("Level ") + QString::number(c.unlock.unlockedLevel) +
                                           s(" unlocked!\n") + next)
                                 : QString(s("Next story unlocked: ") + next);
        }
        overlay.details = c.details;
        overlay.details.append({s("Rank"), shownRank.label()});
        overlay.details.append({s("Streak"), QString::number(c.streakDays) + s(" days")});
        overlay.details.append({s("Total XP"), QString::number(c.totalXp)});
        for (const auto& [label, xp] : c.breakdown)
            overlay.details.append({label + s(" XP"), s("+") + QString::number(xp)});
        for (const QString& code : c.achievements)
            overlay.highlights.append(achievementName(code));
        // This await lasts as long as the overlay is open. The hub may be closed in that time, so
        // mounted_ is tested again before the route is closed.
        auto show = deps_.host->missionComplete(std::move(overlay));
        co_await std::move(show);
    }

    if (mounted_ && popWhenDone) {
        // Openers that expect a map get the submitted payload with synced added, and homeTaskId
        // for an assignment; others just get true.
        if (opening_.returnsResultMap) {
            QVariantMap result = db::variantMapFromJson(c.results.payload);
            result.insert(s("synced"), c.synced);
            const QString task = settings_.assignmentId.value_or(QString()).trimmed();
            if (!task.isEmpty())
                result.insert(s("homeTaskId"), task);
            deps_.host->closeRoute(result);
        } else {
            deps_.host->closeRoute(true);
        }
    }
}

// ---- results stored on the device ----

QCoro::Task<void> ZaveDovuduState::persistCompletionReportRowsLocally(bool includeLessonDone,
                                                                      QList<db::ResultRow> rows,
                                                                      QString sessionId,
                                                                      QString slug) {
    auto keep = shared_from_this();
    const QString learner = slug.trimmed();
    const QString session = sessionId.trimmed();
    if (learner.isEmpty() || session.isEmpty() || rows.isEmpty())
        co_return;
    db::DBHelper& database = *completionLinks().database;
    QList<db::ResultRow> store;
    for (const db::ResultRow& row : rows) {
        const QString type = row.typeKey();
        // Rows without a type are dropped. A lesson_done row is left out when the award has
        // written its own, so the replacement below doesn't bring in a second one.
        if (type.isEmpty() || (!includeLessonDone && type == s("lesson_done")))
            continue;
        store.append(row);
    }
    if (!store.isEmpty()) {
        auto replace = database.replaceLessonCompletionResults(store, session, learner);
        co_await std::move(replace);
    }
    // The award's own row was not in the list, so it gets its details by this update. rows.first()
    // is used rather than store, which may be empty by now; rows was checked at the top.
    if (!includeLessonDone) {
        auto update = database.updateLessonHistoryMetadata(rows.first(), session, learner);
        co_await std::move(update);
    }
}

// ---- submissions ----

QCoro::Task<bool> ZaveDovuduState::submitDoAtHomeCompletion(Json payload) {
    auto keep = shared_from_this();
    const QString assignment = settings_.assignmentId.value_or(QString()).trimmed();
    // The flag doubles as the answer. After an earlier delivery it returns true without sending
    // again, and for a lesson without an assignment it is false unless something was delivered
    // before.
    if (assignment.isEmpty() || homeSubmitted_) {
        const bool already = homeSubmitted_;
        co_return already;
    }
    HomeResultContext context;
    // Whole seconds, with the remainder dropped: 90,500 ms gives 90.
    context.durationSeconds = lessonStartedAt_.msecsTo(now()) / 1000;
    context.day = settings_.assignmentDay.value_or(QString());
    context.slot = settings_.assignmentSlot.value_or(QString());
    // The lesson's own franchise id is preferred, and the one the hub was opened with is used when
    // that is blank.
    const QString franchise = settings_.franchiseId.value_or(QString()).trimmed();
    context.franchiseSlug =
        franchise.isEmpty() ? opening_.franchiseId.value_or(QString()).trimmed() : franchise;
    Json body = Json::object();
    body["assignmentId"] = json::toStd(assignment);
    body["result"] = homeResult(payload, context);
    bool delivered = false;
    try {
        auto send = completionLinks().outbox->sendOrQueue(assignment, s("assignment"),
                                                          sync::ops::kCatchupComplete, body);
        delivered = co_await std::move(send);
        // Set only from the send's answer, so a completion that wasn't delivered can be sent again
        // by a later finish.
        homeSubmitted_ = delivered;
    } catch (...) {
        debugLog(s("Do at Home backend submit failed: ") + logErrorText(std::current_exception()));
        delivered = false;
    }
    co_return delivered;
}

QCoro::Task<void> ZaveDovuduState::setDoAtHomeStatus() {
    auto keep = shared_from_this();
    const QString slug = resolvedStudentSlug();
    // The do-at-home flag decides here and not the assignment id, so a lesson with an assignment
    // but without the flag leaves the status alone.
    if (!settings_.isDoAtHome || slug.isEmpty())
        co_return;
    QString centre = settings_.franchiseId.value_or(QString()).trimmed();
    if (centre.isEmpty())
        centre = opening_.franchiseId.value_or(QString()).trimmed();
    try {
        auto mark = completionLinks().database->setDoAtHomeStatus(
            centre.isEmpty() ? std::nullopt : std::optional<QString>(centre), slug);
        co_await std::move(mark);
    } catch (...) {
        debugLog(s("Do at Home status update failed: ") + logErrorText(std::current_exception()));
    }
}

// ---- the cloud XP mirror ----

QCoro::Task<void> ZaveDovuduState::mirrorLessonXpToFirestore(qint64 xp,
                                                             std::optional<double> previousAccuracy,
                                                             QString sessionId, QString slug,
                                                             double accuracy) {
    auto keep = shared_from_this();
    const QString learner = slug.trimmed();
    const QString session = sessionId.trimmed();
    // With no learner, session or XP there is nothing to record, so the cloud isn't contacted.
    if (learner.isEmpty() || session.isEmpty() || xp == 0)
        co_return;
    // Both names come from openers; neither may name another document.
    if (!isSafeSegment(learner) || !isSafeSegment(session)) {
        debugLog(s("⚠️ Firestore lesson XP mirror skipped for ") + learner +
                 s(": the learner or session id is not a plain name"));
        co_return;
    }
    try {
        const LessonCompletionLinks& links = *deps_.completion;
        // Asked before any document is written: a learner on the rewards scheme gets no mirrored
        // lesson XP. Without this link the check is skipped.
        if (links.rewardsBlocked) {
            auto blocked = links.rewardsBlocked(learner);
            const bool onScheme = co_await std::move(blocked);
            if (onScheme)
                co_return;
        }
        if (!links.documents)
            throw TessalyException(s("the cloud is not set up on this device"));
        LessonXpMirror mirror;
        mirror.slug = learner;
        mirror.sessionId = session;
        mirror.xp = xp;
        mirror.accuracy = accuracy;
        mirror.previousAccuracy = previousAccuracy;
        auto write = mirrorLessonXp(*links.documents, std::move(mirror));
        co_await std::move(write);
    } catch (...) {
        debugLog(s("⚠️ Firestore lesson XP mirror failed for ") + learner + s(": ") +
                 logErrorText(std::current_exception()));
    }
}

// ---- the next story ----

QCoro::Task<QStringList> ZaveDovuduState::loadStorySlugsForLevel(int level) {
    auto keep = shared_from_this();
    const LessonCompletionLinks& links = *deps_.completion;
    const QString levelText = QString::number(level);
    // The lesson's centre comes first, then the learner's own. With neither, only the asset
    // stories are listed.
    QString centre = settings_.franchiseId.value_or(QString());
    if (centre.isEmpty())
        centre = db::LearnerRow::text(student_.franchiseId);
    QStringList centreSlugs;
    // The two sources fail separately: if the centre list throws, it is logged and the asset
    // stories are still offered, and the same holds the other way round.
    if (!centre.isEmpty() && links.centreStories) {
        try {
            auto list = links.centreStories(centre, settings_.language, levelText);
            const QList<stories::CentreStoryMeta> found = co_await std::move(list);
            for (const stories::CentreStoryMeta& meta : found)
                centreSlugs.append(meta.slug);
        } catch (...) {
            debugLog(s("⚠️ Failed to load centre story slugs: ") +
                     logErrorText(std::current_exception()));
        }
    }
    QStringList assetSlugs;
    if (links.assetKeys) {
        try {
            auto keys = links.assetKeys();
            const QStringList all = co_await std::move(keys);
            assetSlugs = assetStorySlugs(all, settings_.language, level);
        } catch (...) {
            debugLog(s("⚠️ Failed to load asset story slugs: ") +
                     logErrorText(std::current_exception()));
        }
    }
    co_return mergeStorySlugs(centreSlugs, assetSlugs);
}

// ---- the arcade ----

QCoro::Task<void> ZaveDovuduState::openArcade() {
    auto keep = shared_from_this();
    QString slug;
    // The first non-blank id is kept, in the order slug, student number, then the slug the hub was
    // opened with.
    for (const db::Given<QString>* key : {&student_.slug, &student_.studentNumber}) {
        if (slug.isEmpty() && key->isSet())
            slug = key->value->trimmed();
    }
    if (slug.isEmpty())
        slug = opening_.studentSlug.trimmed();
    // The text "unknown" counts as no id, so the arcade isn't opened for a learner who can't be
    // identified.
    if (slug.isEmpty() || slug == s("unknown")) {
        if (mounted_)
            deps_.host->notice(kStudentIdMissing);
        co_return;
    }
    QString name = db::LearnerRow::text(student_.name);
    if (name.isEmpty() && isSet(student_.extra.value(s("screen_name"))))
        name = student_.extra.value(s("screen_name")).toString();
    if (name.isEmpty())
        name = s("Player");
    arcade::ArcadeRoutePlayer player = arcade::ArcadeRoutePlayer::named(slug, name);
    if (const QString avatar = db::LearnerRow::text(student_.avatar).trimmed(); !avatar.isEmpty())
        player.avatar = avatar;
    player.student = arcade::arcadeLearnerRecord(student_);
    // Set after the record is copied in, because the record's own name may be blank while name has
    // already fallen back to the screen name or "Player".
    player.student.name = name;
    player.student.arcadeOnly = false;
    QVariantMap arguments;
    ui::putScreenArgument(arguments, arcade::kArcadePlayer, std::move(player));
    if (!mounted_)
        co_return;
    // Caught here so that a failed arcade opening doesn't reach finish, which would report the
    // already completed lesson as failed.
    try {
        auto open = deps_.host->pushRoute(s("/arcade"), arguments);
        co_await std::move(open);
    } catch (...) {
        debugLog(s("Arcade open failed: ") + logErrorText(std::current_exception()));
        if (mounted_)
            deps_.host->notice(kArcadeNotFound);
    }
}

} // namespace tessaly::play

// The lesson's completion: results and report rows, the local award, the outbox submissions,
// the cloud XP mirror, the next story, the overlay and the arcade.

#include "app/cloud/document_store.h"
#include "app/core/async.h"
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/db_helper/result_row.h"
#include "app/db_helper/student_result_metrics.h"
#include "app/db_helper/student_rows.h"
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

QString s(const char* text) {
    return QString::fromUtf8(text);
}

const QVariantMap* sectionRowOf(const QList<QVariantMap>& rows, const QString& module) {
    for (const QVariantMap& row : rows) {
        if (row.value(s("module")).toString() == module)
            return &row;
    }
    return nullptr;
}

bool isSet(const QVariant& v) {
    return v.isValid() && !v.isNull();
}

// A cloud document id from outside: one plain path segment.
bool isSafeSegment(const QString& id) {
    return !id.isEmpty() && id != s(".") && id != s("..") && !id.contains(QLatin1Char('/'));
}

int levelNumber(const QString& level) {
    bool ok = false;
    const int n = level.trimmed().toInt(&ok);
    return ok ? n : 1;
}

QString rounded(double value) {
    return QString::number(std::llround(value));
}

// Runs in its own frame, so the loader the unlock service holds may outlive nothing it needs.
QCoro::Task<QStringList> storiesOn(std::weak_ptr<ZaveDovuduState> weak, int level) {
    auto hub = weak.lock();
    if (!hub)
        co_return QStringList();
    auto load = hub->loadStorySlugsForLevel(level);
    QStringList slugs = co_await std::move(load);
    co_return slugs;
}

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
    auto keep = shared_from_this();
    if (finishing_ || launching_)
        co_return;
    finishing_ = true;
    finishStage_ = LessonFinishStage::progress;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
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
        const QString text = gamification::lessonFinishFailure(failure, finishStage_);
        debugLog(s("[lesson-finish] ") + text + s(" (") + logErrorText(failure) + s(")"));
        if (mounted_)
            deps_.host->notice(text);
    }
    if (mounted_) {
        finishing_ = false;
        Q_EMIT changed();
        deps_.host->setAudioActive(appResumed_);
    }
}

// ---- the completion sequence ----

QCoro::Task<void> ZaveDovuduState::completeLesson(bool clearProgress, bool popWhenDone) {
    auto keep = shared_from_this();
    const LessonCompletionLinks& links = completionLinks();
    db::DBHelper& database = *links.database;

    // 1. The record, the required sections and whether all of them are done.
    auto save = saveProgress();
    co_await std::move(save);
    const PlayProgressState progress = progressRead();
    const QList<int> required = requiredProgressIndices();
    const bool allComplete = areLessonActivitiesComplete(progress.done, required);

    // 2. At least one done section.
    QSet<QString> completedIds;
    QStringList sectionIds;
    for (const LessonSection section : resolvedSections()) {
        const int index = lessonSectionProgressIndex(section);
        sectionIds.append(lessonSectionId(section));
        if (index < progress.done.size() && progress.done.at(index))
            completedIds.insert(lessonSectionId(section));
    }
    if (completedIds.isEmpty()) {
        if (mounted_)
            deps_.host->notice(kCompleteOneSection);
        co_return;
    }

    // 3. Learner, session and story.
    const QString slug = resolvedStudentSlug();
    auto ensure = ensureSessionId();
    const QString sessionId = co_await std::move(ensure);
    if (settings_.story.value_or(QString()).trimmed().isEmpty()) {
        debugLog(s("⚠️ Cannot complete lesson without a story slug for ") + slug);
        co_return;
    }

    // 4. The rewards account.
    finishStage_ = LessonFinishStage::account;
    std::optional<gamification::RewardAccountState> account;
    if (!slug.isEmpty()) {
        auto read = deps_.rewards->accountState(slug);
        account = co_await std::move(read);
        if (account && account->scopeMismatch) {
            if (mounted_)
                deps_.host->notice(kAccountChangedReopen);
            co_return;
        }
    }
    const bool hasAccount = account.has_value();

    // 5. A journaled reward session comes back before its sections are claimed.
    finishStage_ = LessonFinishStage::rewards;
    if (hasAccount && !rewardSession_ && !practiceOnly_) {
        auto readKey = deps_.gateway->currentScopeKey();
        const std::optional<QString> scopeKey = co_await std::move(readKey);
        if (scopeKey) {
            auto find = deps_.rewards->hasJournaledSession(*scopeKey, slug, sessionId);
            const bool journaled = co_await std::move(find);
            if (journaled) {
                auto prepare = prepareLessonReward();
                const bool prepared = co_await std::move(prepare);
                if (!prepared)
                    co_return;
            }
        }
    }

    // 6. The done sections are claimed; what they settled and what is pending.
    int pendingSections = 0;
    int unavailableSections = 0;
    qint64 settledXp = 0;
    qint64 settledUnits = 0;
    qint64 pendingXp = 0;
    qint64 pendingUnits = 0;
    const std::optional<LessonRewardSession> rewardSession =
        hasAccount ? rewardSession_ : std::nullopt;
    if (rewardSession) {
        const QString owner = rewardSession->ownerScope();
        const QString rewardId = rewardSession->sessionId();
        auto readRows = deps_.rewards->sectionRows(owner, slug, rewardId);
        const QList<QVariantMap> before = co_await std::move(readRows);
        for (const QString& module : rewardSession->sections()) {
            if (!completedIds.contains(module) || sectionRowOf(before, module))
                continue;
            auto claim = deps_.rewards->recordSection(owner, slug, rewardId, module);
            co_await std::move(claim);
        }
        auto readAgain = deps_.rewards->sectionRows(owner, slug, rewardId);
        const QList<QVariantMap> rows = co_await std::move(readAgain);
        for (const QVariantMap& row : rows) {
            const int settled = row.value(s("settled")).toInt();
            if (settled == 0)
                ++pendingSections;
            else if (settled == -1)
                ++unavailableSections;
            const QVariant receipt = row.value(s("receipt"));
            if (receipt.typeId() == QMetaType::QString) {
                const auto decoded = json::parse(receipt.toString().toUtf8());
                if (decoded && decoded->is_object()) {
                    settledXp += json::readInt(*decoded, {"xpAwarded"}).value_or(0);
                    settledUnits += json::readInt(*decoded, {"rudovIzuzoveDaded"}).value_or(0);
                }
            }
        }
        auto readTotals = deps_.rewards->totals(slug, rewardId);
        const gamification::LessonRewardTotals totals = co_await std::move(readTotals);
        pendingXp = totals.pendingXp;
        pendingUnits = totals.pendingRazurUnits;
    }

    // 7. The results stage.
    finishStage_ = LessonFinishStage::results;
    const QDateTime completedAt = now();
    const QString dayText = completedAt.toString(s("yyyy-MM-dd"));
    const QString completedText = completedAt.toString(Qt::ISODate);
    const QString story = settings_.story.value_or(QString());
    const QString storyLabel = displayStory();
    const QString level = settings_.level;

    // What the session stored: read outside the award, so a failed award keeps the results.
    double lessonAccuracy = 0;
    std::optional<double> previousAccuracy;
    std::optional<qint64> readingSpeed;
    std::optional<qint64> perceptSpeed;
    QList<db::LessonSectionScore> scores;
    QList<QVariantMap> sessionRows;
    if (!slug.isEmpty()) {
        auto readAccuracy = database.getSessionAccuracyPercent(slug, sessionId);
        lessonAccuracy = (co_await std::move(readAccuracy)).value_or(0.0);
        auto readRows = database.getAllResultsBySlug(slug);
        const QList<QVariantMap> all = co_await std::move(readRows);
        for (const QVariantMap& row : all) {
            if (row.value(s("session_id")).toString() == sessionId)
                sessionRows.append(row);
        }
        const db::StudentResultMetrics metrics(sessionRows, slug);
        sessionRows = metrics.rows();
        readingSpeed = metrics.reading().current;
        perceptSpeed = metrics.perceptReading().current;
        auto readScores = database.getSessionSectionScores(slug, sessionId);
        scores = co_await std::move(readScores);
        auto readPrevious = database.getPreviousLessonAccuracyPercent(slug, sessionId);
        previousAccuracy = co_await std::move(readPrevious);
    }
    const double comprehensionAccuracy = actualAccuracy(scores, s("comprehension"));
    const double spellingAccuracy = actualAccuracy(scores, s("spelling"));
    QList<QPair<QString, QString>> details;
    details.append({s("Lesson Accuracy"), rounded(lessonAccuracy) + s("%")});
    if (previousAccuracy)
        details.append({s("Previous Accuracy"), rounded(*previousAccuracy) + s("%")});
    for (const db::LessonSectionScore& score : scores)
        details.append(
            {lessonSectionLabel(score.type), rounded(score.accuracyPercent) + s("% (") +
                                                 QString::number(score.correctAnswers) + s("/") +
                                                 QString::number(score.totalQuestions) + s(")")});

    // 8. The local award, guarded: a failure keeps what was reached and is logged.
    gamification::GamificationService gamification(database);
    gamification::UnlockResult unlock;
    QStringList achievements;
    QList<QPair<QString, qint64>> breakdown;
    qint64 xpEarned = settledXp;
    qint64 totalXp = 0;
    qint64 streakDays = 0;
    std::optional<gamification::RankInfo> rank;
    qint64 questsCompleted = 0;
    bool awardAnswered = false;
    if (!slug.isEmpty()) {
        try {
            const int accuracyBonus = lesson_xp::calculateLessonAccuracyBonus(lessonAccuracy);
            const int improvementBonus =
                lesson_xp::calculateLessonImprovementBonus(previousAccuracy, lessonAccuracy);
            const int lessonXp = lesson_xp::calculateLessonXp(previousAccuracy, lessonAccuracy);
            QVariantMap progressRow;
            if (!hasAccount) {
                auto readProgress = database.getOrCreateStudentProgress(slug);
                progressRow = co_await std::move(readProgress);
            }
            const qint64 currentTotal = hasAccount && account->snapshot
                                            ? account->snapshot->totalXp()
                                            : progressRow.value(s("xp_total")).toLongLong();
            db::LessonCompletionAwardResult award{false, 0, currentTotal, currentTotal, 0};
            const QString awardSession = sessionId.isEmpty() ? progress.sessionId : sessionId;
            if (!hasAccount && allComplete) {
                auto record = database.recordLessonCompletionXp(
                    slug, awardSession, story, lessonXp, dayText, lessonAccuracy,
                    double(settings_.perceptReadingWpm), double(settings_.readingWpm));
                award = co_await std::move(record);
                awardAnswered = true;
                if (award.awarded) {
                    auto reread = database.getOrCreateStudentProgress(slug);
                    progressRow = co_await std::move(reread);
                    xpEarned = award.xpAwarded;
                }
            }
            progressRow.insert(s("xp_total"), award.xpTotal);
            progressRow.insert(s("xp_today"), award.xpToday);

            if (!hasAccount) {
                auto ensureQuests = gamification.ensureDailyQuests(slug, dayText);
                const db::SqlRows quests = co_await std::move(ensureQuests);
                if (award.awarded) {
                    auto update =
                        gamification.updateQuestProgress(allComplete, dayText, quests, slug,
                                                         comprehensionAccuracy, spellingAccuracy);
                    questsCompleted = (co_await std::move(update)).completed;
                } else {
                    questsCompleted =
                        std::count_if(quests.cbegin(), quests.cend(), [](const QVariantMap& q) {
                            return q.value(s("completed")).toInt() == 1;
                        });
                }
            }

            streakDays = progressRow.value(s("streak_days")).toLongLong();
            if (award.awarded) {
                const QVariant last = progressRow.value(s("last_completed_date"));
                const auto streak = gamification.updateStreak(
                    int(streakDays),
                    isSet(last) ? std::optional<QString>(last.toString()) : std::nullopt,
                    completedAt);
                streakDays = streak.days;
                progressRow.insert(s("streak_days"), streak.days);
                progressRow.insert(s("last_completed_date"), streak.lastCompletedDate);
                breakdown = {
                    {s("Lesson Complete"), 20},
                    {s("Accuracy Bonus (") + rounded(lessonAccuracy) + s("%)"), accuracyBonus},
                    {s("Improvement Bonus (") +
                         formatImprovementLabel(previousAccuracy, lessonAccuracy) + s(")"),
                     improvementBonus},
                };
            }
            rank = gamification.computeRank(award.xpTotal);
            progressRow.insert(s("rank"), rank->rank);
            totalXp = award.xpTotal;

            if (award.awarded) {
                const int levelNow = levelNumber(level);
                if (!isSet(progressRow.value(s("unlocked_level"))))
                    progressRow.insert(s("unlocked_level"), levelNow);
                if (!isSet(progressRow.value(s("unlocked_story_index"))))
                    progressRow.insert(s("unlocked_story_index"), 0);
                progressRow.insert(s("last_story_slug"), story);
                if (required.contains(lessonSectionProgressIndex(LessonSection::reading))) {
                    std::weak_ptr<ZaveDovuduState> weak = weak_from_this();
                    gamification::StoryUnlockService::StoryLister lister = [weak](int at) {
                        return storiesOn(weak, at);
                    };
                    const gamification::StoryUnlockService unlocker;
                    auto next = unlocker.unlockNextStory(
                        levelNow, story, std::move(lister),
                        progressRow.value(s("unlocked_story_index")).toInt());
                    unlock = co_await std::move(next);
                }
                if (unlock.unlocked && !unlock.storySlug.value_or(QString()).isEmpty()) {
                    const QString nextStory = *unlock.storySlug;
                    const QString nextLevel = QString::number(unlock.unlockedLevel);
                    progressRow.insert(s("unlocked_level"), unlock.unlockedLevel);
                    progressRow.insert(s("unlocked_story_index"), unlock.storyIndex);
                    progressRow.insert(s("last_story_slug"), nextStory);
                    auto move = database.updateStudentOnlineStoryLevel(nextLevel, slug, nextStory);
                    co_await std::move(move);
                    settings_.level = nextLevel;
                    settings_.story = nextStory;
                    settings_.storyLabel.reset();
                    if (mounted_)
                        Q_EMIT changed();
                    auto files = resolveCentreStoryFiles();
                    co_await std::move(files);
                }
                auto evaluate = gamification.evaluateAchievements(
                    unlock.levelUp, slug, int(streakDays), totalXp, comprehensionAccuracy,
                    spellingAccuracy);
                achievements = co_await std::move(evaluate);
                auto store = database.saveStudentProgress(progressRow);
                co_await std::move(store);
            }

            if (award.awarded && award.xpAwarded != 0) {
                Json xp = Json::object();
                xp["studentSlug"] = json::toStd(slug);
                xp["xp"] = award.xpAwarded;
                xp["reason"] = "lesson_complete";
                xp["sessionId"] = json::toStd(awardSession);
                auto send = links.outbox->sendOrQueue(slug, s("student"), sync::ops::kXpAdd, xp);
                co_await std::move(send);
                auto mirror = mirrorLessonXpToFirestore(award.xpAwarded, previousAccuracy,
                                                        awardSession, slug, lessonAccuracy);
                co_await std::move(mirror);
            }
        } catch (...) {
            debugLog(s("⚠️ Gamification update failed: ") +
                     logErrorText(std::current_exception()));
        }
    }
    if (hasAccount)
        xpEarned = settledXp;
    progressCtrl()->setXpEarned(xpEarned);
    progressCtrl()->setQuestsCompletedToday(questsCompleted);

    // 9. The lesson's results.
    LessonResultInputs in;
    in.slug = slug;
    in.sessionId = sessionId;
    in.story = story;
    in.storyLabel = storyLabel;
    in.level = level;
    in.language = settings_.language;
    in.studentName =
        isSet(student_.value(s("name"))) ? student_.value(s("name")).toString() : QString();
    in.now = completedAt;
    in.completedAt = completedText;
    in.allComplete = allComplete;
    in.requiredIndices = required;
    in.done = progress.done;
    in.lessonSections = sectionIds;
    in.scores = scores;
    in.sessionRows = db::ResultRow::fromRows(sessionRows);
    in.readingWpm = readingSpeed;
    in.perceptReadingWpm = perceptSpeed;
    in.lessonAccuracy = lessonAccuracy;
    in.previousAccuracy = previousAccuracy;
    in.xpEarned = xpEarned;
    in.settledRazurUnits = settledUnits;
    in.pendingSections = pendingSections;
    in.buildReportRows = !slug.isEmpty();
    in.spellingMs = settings_.spellingMs;
    in.perceptSpellingMs = settings_.perceptSpellingMs;
    in.perceptSpellingAdvMs = settings_.perceptSpellingAdvMs;
    in.perceptReadingStory = settings_.perceptReadingStory;
    in.perceptSpellingFile = settings_.perceptSpellingFile;
    in.perceptSpellingAdvFile = settings_.perceptSpellingAdvFile;
    in.ticketGroup = settings_.ticketGroup;
    in.ticketType = settings_.ticketType;
    in.sectionReviewDetails = reviewDetails_;
    const std::optional<AppSession> session = links.session ? links.session() : std::nullopt;
    const bool signedIn = session && session->isAuthenticated();
    const UserRole role = signedIn ? session->role() : UserRole::guest;
    in.homeLesson = settings_.isDoAtHome ||
                    !settings_.assignmentId.value_or(QString()).trimmed().isEmpty() ||
                    (signedIn && (role == UserRole::parent || role == UserRole::affiliatedParent));
    in.classLesson = signedIn && !session->centreId().value_or(QString()).trimmed().isEmpty() &&
                     (role == UserRole::institutionStaff || role == UserRole::institutionAdmin);
    const LessonResults results = buildLessonResults(in);

    // 10. The report rows stored; the award's own lesson row, when it wrote one, keeps its place.
    if (!slug.isEmpty() && !sessionId.isEmpty() && !results.reportRows.isEmpty()) {
        const bool includeLessonDone = hasAccount || !allComplete || !awardAnswered;
        auto persist = persistCompletionReportRowsLocally(includeLessonDone, results.reportRows,
                                                          sessionId, slug);
        co_await std::move(persist);
    }

    // 11. The completion goes to the centre.
    finishStage_ = LessonFinishStage::sync;
    auto home = submitDoAtHomeCompletion(results.payload);
    bool synced = co_await std::move(home);
    if (settings_.assignmentId.value_or(QString()).trimmed().isEmpty() && !slug.isEmpty() &&
        !sessionId.isEmpty()) {
        try {
            Json body = Json::object();
            body["studentSlug"] = json::toStd(slug);
            body["sessionId"] = json::toStd(sessionId);
            body["result"] = results.payload;
            auto send = links.outbox->sendOrQueue(slug + QLatin1Char(':') + sessionId, s("lesson"),
                                                  sync::ops::kLessonCompleted, body);
            synced = co_await std::move(send);
        } catch (...) {
            debugLog(s("Lesson activity could not be saved: ") +
                     logErrorText(std::current_exception()));
        }
    }

    // 12. The home lesson's row and the progress record.
    auto status = setDoAtHomeStatus();
    co_await std::move(status);
    if (clearProgress) {
        auto clear = PlayProgressStore::clear(deps_.preferences, progressKey(), progressCtrl());
        co_await std::move(clear);
    } else {
        // Kept for the arcade's return to this hub; the next opening starts a new lesson.
        progressCtrl()->markSubmitted();
        auto keepRecord = saveProgress();
        co_await std::move(keepRecord);
    }

    // 13. Unconfirmed sections are confirmed in the background.
    if (hasAccount && pendingSections > 0)
        async::detach(s("ZaveDovudu.recover"), recoverQuietly(deps_.rewards, slug));

    // 14. The arcade's reward of a legacy lesson.
    std::optional<QVariantMap> reward;
    if (!hasAccount && allComplete && synced && !slug.isEmpty() && !sessionId.isEmpty() &&
        links.lessonReward) {
        try {
            auto fetch = async::withTimeout(links.lessonReward(slug, sessionId),
                                            deps_.lessonRewardLimit, s("lesson reward"));
            reward = co_await std::move(fetch);
        } catch (...) {
            debugLog(s("Lesson reward will refresh on the next sync: ") +
                     logErrorText(std::current_exception()));
            reward.reset();
        }
    }

    // 15. The summary of a learner on the rewards scheme.
    finishStage_ = LessonFinishStage::summary;
    if (hasAccount) {
        auto readAgain = deps_.rewards->accountState(slug);
        const std::optional<gamification::RewardAccountState> fresh = co_await std::move(readAgain);
        std::optional<gamification::RewardAccountSnapshot> snapshot =
            fresh && fresh->snapshot ? fresh->snapshot : account->snapshot;
        totalXp = snapshot ? snapshot->totalXp() : 0;
        streakDays = snapshot ? snapshot->dayStreak() : 0;
        rank = gamification.computeRank(totalXp);
        achievements.clear();
        breakdown.clear();
        QString rewardStatus;
        if (rewardSession) {
            if (pendingSections > 0)
                rewardStatus = s("Saved sections: some rewards pending");
            else if (unavailableSections > 0)
                rewardStatus = s("Saved sections: some rewards unavailable");
            else
                rewardStatus = s("Section rewards already saved");
        } else {
            rewardStatus = rewardNotice_.value_or(s("This lesson has no issued reward session."));
        }
        details = {
            {s("Reward scheme"), s("XP records progress. Razur is a separate capped reward.")},
            {s("Reward status"), rewardStatus}};
        if (pendingSections > 0)
            details.append(
                {s("Estimated pending rewards"), s("+") + QString::number(pendingXp) + s(" XP · ") +
                                                     gamification::razurText(pendingUnits) +
                                                     s(" Razur. Spend after sync confirms it.")});
        QVariantMap summary;
        summary.insert(s("newScheme"), true);
        summary.insert(s("awardedUnits"), rewardSession ? QVariant(settledUnits) : QVariant());
        summary.insert(s("pendingSections"), pendingSections);
        summary.insert(s("pendingXp"), pendingXp);
        summary.insert(s("pendingRazurUnits"), pendingUnits);
        summary.insert(s("status"), rewardSession ? rewardStatus : s("Practice results saved"));
        summary.insert(s("completionOnly"), rewardSession && rewardSession->assessments().empty());
        reward = summary;
        rewardSession_.reset();
        practiceOnly_ = false;
    }

    // 16. The overlay, until the learner closes it.
    if (mounted_) {
        const gamification::RankInfo shownRank = rank.value_or(gamification.computeRank(totalXp));
        LessonCelebrationInputs overlay;
        overlay.submitted = synced;
        overlay.lessonXp = int(xpEarned);
        overlay.accuracy = lessonAccuracy;
        overlay.reward = reward;
        if (unlock.unlocked) {
            const QString next = unlock.storySlug.value_or(QString());
            overlay.unlockMessage =
                unlock.levelUp ? QString(s("Level ") + QString::number(unlock.unlockedLevel) +
                                         s(" unlocked!\n") + next)
                               : QString(s("Next story unlocked: ") + next);
        }
        overlay.details = details;
        overlay.details.append({s("Rank"), shownRank.label()});
        overlay.details.append({s("Streak"), QString::number(streakDays) + s(" days")});
        overlay.details.append({s("Total XP"), QString::number(totalXp)});
        for (const auto& [label, xp] : breakdown)
            overlay.details.append({label + s(" XP"), s("+") + QString::number(xp)});
        for (const QString& code : achievements)
            overlay.highlights.append(achievementName(code));
        auto show = deps_.host->missionComplete(std::move(overlay));
        co_await std::move(show);
    }

    // 17. The hub closes with its result.
    if (mounted_ && popWhenDone) {
        if (opening_.returnsResultMap) {
            QVariantMap result = db::variantMapFromJson(results.payload);
            result.insert(s("synced"), synced);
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
        if (type.isEmpty() || (!includeLessonDone && type == s("lesson_done")))
            continue;
        store.append(row);
    }
    if (!store.isEmpty()) {
        auto replace = database.replaceLessonCompletionResults(store, session, learner);
        co_await std::move(replace);
    }
    if (!includeLessonDone) {
        auto update = database.updateLessonHistoryMetadata(rows.first(), session, learner);
        co_await std::move(update);
    }
}

// ---- submissions ----

QCoro::Task<bool> ZaveDovuduState::submitDoAtHomeCompletion(Json payload) {
    auto keep = shared_from_this();
    const QString assignment = settings_.assignmentId.value_or(QString()).trimmed();
    if (assignment.isEmpty() || homeSubmitted_) {
        const bool already = homeSubmitted_;
        co_return already;
    }
    HomeResultContext context;
    context.durationSeconds = lessonStartedAt_.msecsTo(now()) / 1000;
    context.day = settings_.assignmentDay.value_or(QString());
    context.slot = settings_.assignmentSlot.value_or(QString());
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
    QString centre = settings_.franchiseId.value_or(QString());
    if (centre.isEmpty() && isSet(student_.value(s("franchise_id"))))
        centre = student_.value(s("franchise_id")).toString();
    QStringList centreSlugs;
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
    for (const char* key : {"slug", "studentNumber"}) {
        if (slug.isEmpty() && isSet(student_.value(s(key))))
            slug = student_.value(s(key)).toString().trimmed();
    }
    if (slug.isEmpty())
        slug = opening_.studentSlug.trimmed();
    if (slug.isEmpty() || slug == s("unknown")) {
        if (mounted_)
            deps_.host->notice(kStudentIdMissing);
        co_return;
    }
    QVariantMap arguments = student_;
    QString name;
    for (const char* key : {"name", "screen_name"}) {
        if (name.isEmpty() && isSet(student_.value(s(key))))
            name = student_.value(s(key)).toString();
    }
    arguments.insert(s("name"), name.isEmpty() ? s("Player") : name);
    arguments.insert(s("slug"), slug);
    arguments.insert(s("arcadeOnly"), false);
    if (!mounted_)
        co_return;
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

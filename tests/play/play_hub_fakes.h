/*
 * Lets hub tests run without a database, a rewards engine or real screens, by implementing the
 * hub's three interfaces in memory. A test fills in answers, delays and failures beforehand, the
 * hub calls through the interfaces, and the test then reads the counters and lists left behind.
 * Calls are noted before any delay or failure, while delayed answers are read after the wait, so a
 * test can change an answer while a call is pending. The exceptions set here reach the hub when it
 * awaits the task.
 */
#pragma once

#include "app/core/async.h"
#include "app/core/errors.h"
#include "app/core/preferences.h"
#include "app/features/play/hub/zave_dovudu_state.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

namespace tessaly::test {

using namespace std::chrono_literals;

// The hub's learner data in memory; each call can be slowed down to interleave steps.
class FakeHubGateway : public play::PlayHubGateway {
public:
    QList<QVariantMap> rows;
    std::optional<QVariantMap> cloudSettings;
    // Zero skips the wait altogether, so the call then finishes without suspending.
    std::chrono::milliseconds settingsDelay{0};
    QHash<QString, QVariantMap> selectedFiles;
    std::optional<QString> scopeKey = QStringLiteral("scope-a");
    // Runs when the cloud settings are asked for, before the answer is given.
    std::function<void()> onSettingsLoad;
    // Each entry pairs the types a save was asked to replace with the row it stored.
    QList<std::pair<QStringList, QVariantMap>> results;
    // Keys are the names used in the methods below and not always the method's own:
    // saveAndReadStudent counts under saveStudent.
    QHash<QString, int> calls;
    // Serves both readFile and readAsset, so one path cannot hold different text for the two.
    QHash<QString, QString> files;
    QString root;
    // Raised by the learner row's save, as a failing database would.
    std::exception_ptr saveFailure;

    QCoro::Task<QList<db::LearnerRow>> studentsBySlug(QString slug) override {
        ++calls[QStringLiteral("studentsBySlug")];
        QList<db::LearnerRow> out;
        for (const QVariantMap& r : rows)
            if (r.value(QStringLiteral("slug")).toString() == slug)
                out.append(db::LearnerRow::fromRow(r));
        co_return out;
    }
    QCoro::Task<std::optional<db::LearnerRow>> saveAndReadStudent(db::LearnerRow learner,
                                                                  std::optional<QString>) override {
        ++calls[QStringLiteral("saveStudent")];
        // Stays set after throwing, so every later save fails too until the test clears it.
        if (saveFailure)
            std::rethrow_exception(saveFailure);
        // The learner is handed straight back and not added to rows, so studentsBySlug will not
        // find it unless the test puts it there.
        co_return learner;
    }
    QCoro::Task<std::optional<QVariantMap>> selectedFile(QString feature, QString) override {
        ++calls[QStringLiteral("selectedFile")];
        // Looked up by feature alone; the second argument is ignored, so a selection is shared by
        // all callers using that feature.
        if (selectedFiles.contains(feature))
            co_return selectedFiles.value(feature);
        co_return std::nullopt;
    }
    QCoro::Task<void> upsertSelectedFile(QString feature, QString file, QString, QString,
                                         qint64 ms) override {
        // Replaces the feature's earlier selection, and selectedFile then returns this same map.
        selectedFiles.insert(
            feature, {{QStringLiteral("file_name"), file}, {QStringLiteral("speed_ms"), ms}});
        co_return;
    }
    QCoro::Task<void> replaceResultForSession(QStringList types, QVariantMap row) override {
        // As the database does: rows of the same session and type go first.
        const QString session = row.value(QStringLiteral("session_id")).toString();
        // Walks backwards so that a removal does not shift entries still to be checked. With rows
        // of types a and b stored for session s1, saving a row for s1 with types {a} removes the
        // first and keeps the second. Two rows without a session_id both read as an empty string
        // and so count as the same session.
        for (qsizetype i = results.size() - 1; i >= 0; --i) {
            const QVariantMap& r = results.at(i).second;
            if (r.value(QStringLiteral("session_id")).toString() == session &&
                types.contains(r.value(QStringLiteral("type")).toString()))
                results.removeAt(i);
        }
        results.append({types, row});
        co_return;
    }
    QCoro::Task<std::optional<QVariantMap>> loadStudentSettings(QString) override {
        ++calls[QStringLiteral("loadStudentSettings")];
        // The order is wait, hook, then copy: both a change made during the delay and one made by
        // the hook show up in the answer.
        if (settingsDelay.count() > 0) {
            auto wait = async::delay(settingsDelay);
            co_await std::move(wait);
        }
        if (onSettingsLoad) {
            // Once only; the hook may replace what this call answers.
            auto hook = std::move(onSettingsLoad);
            // A moved-from std::function has no guaranteed state, so it is emptied by hand. Doing
            // so before the call lets the hook install a successor that survives for the next
            // load.
            onSettingsLoad = nullptr;
            hook();
        }
        {
            auto copy = cloudSettings; // a co_returned member would be moved from
            co_return copy;
        }
    }
    QCoro::Task<play::NarrationBase> narrationSettings(QString) override {
        ++calls[QStringLiteral("narrationSettings")];
        co_return play::NarrationBase{true, QStringLiteral("af-ZA"), 150};
    }
    std::chrono::milliseconds scopeDelay{0};
    QCoro::Task<std::optional<QString>> currentScopeKey() override {
        // The key is read after the wait, so switching scopeKey during the delay changes what this
        // pending call returns.
        if (scopeDelay.count() > 0) {
            auto wait = async::delay(scopeDelay);
            co_await std::move(wait);
        }
        {
            auto copy = scopeKey; // a co_returned member would be moved from
            co_return copy;
        }
    }
    QCoro::Task<std::optional<stories::CentreStoryLoad>> centreStory(QString, QString, QString,
                                                                     QString) override {
        co_return std::nullopt;
    }
    QString centreStoryRoot() const override { return root; }
    QCoro::Task<QStringList> sightWordLists(QString) override { co_return QStringList(); }
    QCoro::Task<QString> readFile(QString path) override {
        // A missing path throws, while a path stored with empty text is returned as an ordinary
        // empty file.
        if (!files.contains(path))
            throw TessalyException(QStringLiteral("no file ") + path);
        co_return files.value(path);
    }
    QCoro::Task<QString> readAsset(QString path) override {
        if (!files.contains(path))
            throw TessalyException(QStringLiteral("no asset ") + path);
        co_return files.value(path);
    }
    // Slugs are kept in call order with repeats, so a second start for the same learner is
    // visible.
    void startPresence(QString slug) override { presence.append(slug); }
    void lifecycleChanged(Qt::ApplicationState) override {}
    void disposePresence() override { ++calls[QStringLiteral("disposePresence")]; }
    QStringList presence;
};

// The rewards engine, answering as told and counting its calls.
class FakeHubRewards : public play::PlayHubRewards {
public:
    std::optional<gamification::RewardAccountState> state;
    // Consulted only when prepareFailure is unset; with neither set, prepare answers that there is
    // no session.
    std::function<std::optional<gamification::LessonRewardSession>(Json manifest)> onPrepare;
    std::exception_ptr prepareFailure;
    std::optional<Json> manifestSeen;
    QList<QVariantMap> rows;
    std::optional<gamification::LessonRewardResult> result;
    std::chrono::milliseconds claimDelay{0};
    gamification::PendingLessonEstimate estimate{40, 1500};
    QHash<QString, int> calls;

    std::exception_ptr accountFailure;
    std::exception_ptr recordFailure;
    gamification::LessonRewardTotals totalsAnswer;
    QCoro::Task<std::optional<gamification::RewardAccountState>> accountState(QString) override {
        if (accountFailure)
            std::rethrow_exception(accountFailure);
        {
            auto copy = state; // a co_returned member would be moved from
            co_return copy;
        }
    }
    QCoro::Task<std::optional<gamification::LessonRewardSession>>
    prepare(QString, QString, std::optional<QString>, Json manifest, bool) override {
        ++calls[QStringLiteral("prepare")];
        // Stored ahead of the failure check, so the manifest can be inspected even when prepare
        // throws. Only the latest one is kept.
        manifestSeen = manifest;
        if (prepareFailure)
            std::rethrow_exception(prepareFailure);
        if (onPrepare)
            co_return onPrepare(manifest);
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<gamification::LessonRewardResult>>
    completeSection(QString, gamification::LessonRewardSession, QString) override {
        // Counted at the start, so a test can see a claim under way while claimDelay is still
        // running.
        ++calls[QStringLiteral("claim")];
        if (claimDelay.count() > 0) {
            auto wait = async::delay(claimDelay);
            co_await std::move(wait);
        }
        {
            auto copy = result; // a co_returned member would be moved from
            co_return copy;
        }
    }
    QCoro::Task<gamification::PendingLessonEstimate>
    pendingEstimate(QString, gamification::LessonRewardSession, QString) override {
        {
            auto copy = estimate; // a co_returned member would be moved from
            co_return copy;
        }
    }
    QCoro::Task<QList<QVariantMap>> sectionRows(QString, QString, QString) override {
        {
            auto copy = rows; // a co_returned member would be moved from
            co_return copy;
        }
    }
    QCoro::Task<void> recordSection(QString, QString, QString, QString module) override {
        if (recordFailure)
            std::rethrow_exception(recordFailure);
        // Recording is idempotent by module: recording a twice leaves one row, and an existing row
        // keeps its settled value. The other arguments play no part in the match. New rows start
        // at settled 0 and are what sectionRows returns next.
        bool found = false;
        for (const QVariantMap& r : rows)
            found = found || r.value(QStringLiteral("module")).toString() == module;
        if (!found)
            rows.append({{QStringLiteral("module"), module}, {QStringLiteral("settled"), 0}});
        co_return;
    }
    bool journaled = false;
    QCoro::Task<bool> hasJournaledSession(QString, QString, QString) override {
        const bool copy = journaled;
        co_return copy;
    }
    QCoro::Task<void> recover(QString) override {
        ++calls[QStringLiteral("recover")];
        co_return;
    }
    QCoro::Task<gamification::LessonRewardTotals> totals(QString, QString) override {
        const gamification::LessonRewardTotals copy = totalsAnswer;
        co_return copy;
    }
    play::RewardAttemptHandle attempt(gamification::LessonRewardSession, QString, QString module,
                                      play::SectionCompletion) override {
        // Only the module is kept. The completion callback is dropped without being called, and
        // the caller gets a null handle.
        attempts.append(module);
        return nullptr;
    }
    QStringList attempts;
};

// Routes and dialogs that record what they were handed and close with a given value.
class FakeHubHost : public play::PlayHubHost {
public:
    QList<std::pair<QString, QVariantMap>> pushes;
    QVariant answer = true;
    std::chrono::milliseconds routeDelay{0};
    bool routeFails = false;
    // Makes openEyeKinetics run and await the section's completion before the route closes.
    bool callCompletion = false;
    QStringList notices;
    QStringList offers;
    std::function<void()> lastOffer;
    QStringList cues;
    QList<bool> audio;
    WritingChoice writing = WritingChoice::Completed;
    std::optional<qint64> practice;
    std::optional<qint64> practiceAskedAt;
    std::optional<SightWordsChoice> sightWords;
    QStringList sightWordChoices;
    QStringList writingWords;
    int writingResults = 0;

    QCoro::Task<QVariant> pushRoute(QString route, QVariantMap arguments) override {
        // Recorded first, so the push can be seen while the route is still open. A failing route
        // throws only after routeDelay has passed, and its push stays in the list.
        pushes.append({route, arguments});
        if (routeDelay.count() > 0) {
            auto wait = async::delay(routeDelay);
            co_await std::move(wait);
        }
        if (routeFails)
            throw TessalyException(QStringLiteral("no such route"));
        {
            auto copy = answer; // a co_returned member would be moved from
            co_return copy;
        }
    }
    QCoro::Task<QVariant> openEyeKinetics(QVariantMap arguments,
                                          play::SectionCompletion done) override {
        // Shares the list with pushRoute, which keeps the order across both kinds of opening.
        // routeDelay and routeFails do not apply here.
        pushes.append({QStringLiteral("eye_kinetics"), arguments});
        if (callCompletion) {
            auto save = done();
            co_await std::move(save);
        }
        {
            auto copy = answer; // a co_returned member would be moved from
            co_return copy;
        }
    }
    QCoro::Task<WritingChoice> writingPrompt(QString, QStringList words, bool) override {
        writingWords = words;
        const WritingChoice copy = writing;
        co_return copy;
    }
    QCoro::Task<void> writingResult(gamification::SectionRewardFeedback, int) override {
        ++writingResults;
        co_return;
    }
    QCoro::Task<std::optional<qint64>> practiceSpeed(qint64 initialMs) override {
        // Stays empty until the prompt is first shown, which tells "not asked" apart from "asked
        // and answered with nothing".
        practiceAskedAt = initialMs;
        const std::optional<qint64> copy = practice;
        co_return copy;
    }
    QCoro::Task<std::optional<SightWordsChoice>> sightWordsSetup(QStringList choices, QString,
                                                                 qint64) override {
        // Holds the choices of the latest prompt only; an earlier list is overwritten.
        sightWordChoices = choices;
        const auto copy = sightWords;
        co_return copy;
    }
    void notice(QString text) override { notices.append(text); }
    void practiceOffer(QString text, std::function<void()> onPractice) override {
        offers.append(text);
        // offers keeps every text, but only the newest callback is held. A test calls it to accept
        // the offer; it is empty until the first one arrives.
        lastOffer = std::move(onPractice);
    }
    void cue(QString name) override { cues.append(name); }
    void setAudioActive(bool active) override { audio.append(active); }
    QList<play::LessonCelebrationInputs> overlays;
    QVariantList closedWith;
    // Runs while the overlay is open, before it closes.
    std::function<void()> onOverlay;
    QCoro::Task<void> missionComplete(play::LessonCelebrationInputs inputs) override {
        overlays.append(inputs);
        // The inputs are already in overlays, so the hook can look at them. Unlike onSettingsLoad
        // it is not cleared and runs for each overlay.
        if (onOverlay)
            onOverlay();
        co_return;
    }
    void closeRoute(QVariant result) override { closedWith.append(result); }
};

// Completion links with nothing behind them, for hubs whose lesson is never finished.
inline std::shared_ptr<const play::LessonCompletionLinks> noCompletion() {
    // Each call builds a separate default-constructed object, so hubs do not share links.
    return std::make_shared<play::LessonCompletionLinks>();
}

} // namespace tessaly::test

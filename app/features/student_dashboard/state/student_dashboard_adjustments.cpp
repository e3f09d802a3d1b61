// The proposals of the learner's next story, level and speeds from the newest results.

#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/db_helper/db_helper.h"
#include "app/features/student_dashboard/state/student_dashboard_controller.h"
#include "app/utils/student_asset_utils.h"

#include <algorithm>

namespace tessaly::student_dashboard {

namespace rules = dashboard_rules;
using State = StudentDashboardState;

namespace {

// Reads a whole number from the value's text with blanks trimmed. Text such as "96.5" or "fast"
// gives nothing instead of 0, so callers can fall back to another source.
std::optional<int> wholeText(const QVariant& value) {
    const auto text = rules::textOf(value);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int n = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Gives the entry after the current one, ignoring letter case. With A, B, C a current "b" gives C,
// a current "C" gives nothing because the list is finished, and an unknown or unset current starts
// again at A.
std::optional<QString> nextOf(const std::optional<QString>& current, const QStringList& list) {
    if (list.isEmpty())
        return std::nullopt;
    if (current && !current->isEmpty()) {
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).compare(*current, Qt::CaseInsensitive) == 0) {
                if (i + 1 < list.size())
                    return list.at(i + 1);
                return std::nullopt;
            }
        }
    }
    return list.first();
}

// The order of these keys decides which story counts as next. It compares characters, not numbers,
// so "STORY10" comes before "STORY2".
QStringList sortedKeys(const QMap<QString, utils::StoryFiles>& stories) {
    QStringList keys = stories.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

// Picks the present reading speed: the tested speed if it is a whole number, else the stored
// column, else the speed selected in the state. A column that is there but unreadable also falls
// back to the selected speed.
int StudentDashboardController::readingSpeedCandidate() const {
    const QVariantMap& m = state_.student;
    if (const auto tested = wholeText(m.value(QStringLiteral("tested_reading_speed"))))
        return *tested;
    const QVariant stored = m.contains(QStringLiteral("online_reading_speed"))
                                ? m.value(QStringLiteral("online_reading_speed"))
                                : QVariant(state_.selectedReadingWpm);
    return wholeText(stored).value_or(state_.selectedReadingWpm);
}

int StudentDashboardController::perceptReadingSpeedCandidate() const {
    const QVariantMap& m = state_.student;
    const QVariant stored = m.contains(QStringLiteral("online_percep_reading_speed"))
                                ? m.value(QStringLiteral("online_percep_reading_speed"))
                                : QVariant(state_.selectedPerceptWpm);
    return wholeText(stored).value_or(state_.selectedPerceptWpm);
}

// Works out the proposals once per input. A repeated call with an equal input returns at once
// while the first is loading or has data, but a failed outcome is tried again.
QCoro::Task<void> StudentDashboardController::ensureAdjustments(AdjustmentsInput input) {
    const auto self = shared_from_this();
    if (state_.adjustmentsInput && *state_.adjustmentsInput == input &&
        (state_.adjustments.isLoading() || state_.adjustments.hasData()))
        co_return;
    State::Changes start;
    // The input is stored together with the loading mark before listeners run, so a listener that
    // asks again with the same input meets the guard above and starts no second calculation.
    start.adjustmentsInput = input;
    start.adjustments = AsyncValue<QVariantMap>::loading();
    replaceState(state_.copyWith(start));
    AsyncValue<QVariantMap> outcome;
    try {
        auto compute = computeAdjustments(input.perceptReadingByWpm, input.comprehensionAccuracy,
                                          input.perceptSpellingAccuracy, input.spellingAccuracy);
        outcome = AsyncValue<QVariantMap>::data(co_await std::move(compute));
    } catch (...) {
        outcome = AsyncValue<QVariantMap>::failed(logErrorText(std::current_exception()));
    }
    // A newer input, or a reload that emptied it, came in between: this result is stale.
    if (!state_.adjustmentsInput || !(*state_.adjustmentsInput == input))
        co_return;
    State::Changes done;
    done.adjustments = outcome;
    replaceState(state_.copyWith(done));
}

QCoro::Task<QVariantMap> StudentDashboardController::computeAdjustments(bool perceptReadingByWpm,
                                                                        double comprehension,
                                                                        double perceptSpelling,
                                                                        double spelling) {
    const auto self = shared_from_this();
    const QString slug = this->slug();
    if (!slug.isEmpty()) {
        // Newer statistics are a bonus here: if they can't be read, the proposals are worked out
        // from the map already held.
        try {
            auto read = services_.database->getStudentStats(slug);
            const QVariantMap stats = co_await std::move(read);
            if (!stats.isEmpty()) {
                QVariantMap map = state_.student;
                for (auto it = stats.cbegin(); it != stats.cend(); ++it)
                    map.insert(it.key(), it.value());
                // A readable tested speed also becomes the online reading speed in the map. The
                // merged map goes into the state, so listeners see the new statistics before the
                // proposals are ready.
                const QVariant tested = map.value(QStringLiteral("tested_reading_speed"));
                if (wholeText(tested))
                    map.insert(QStringLiteral("online_reading_speed"), *rules::textOf(tested));
                State::Changes c;
                c.student = map;
                replaceState(state_.copyWith(c));
            }
        } catch (...) {
            debugLog(QStringLiteral("[student.dashboard] statistics skipped: ") +
                     logErrorText(std::current_exception()));
        }
    }

    const QString language = state_.selectedLanguage;
    const QString level = state_.selectedLevel;
    auto storiesTask = utils::StudentAssetUtils::getStoryFiles(language, level);
    const QStringList storyKeys = sortedKeys(co_await std::move(storiesTask));
    auto readingTask = utils::StudentAssetUtils::getPerceptReadingStories();
    const QStringList readingStories = co_await std::move(readingTask);
    auto spellingTask = utils::StudentAssetUtils::getPerceptSpellingStories();
    const QStringList spellingLists = co_await std::move(spellingTask);

    // This refers to the live map, not to a copy, so the speeds read after the next wait come from
    // whatever the state holds by then.
    const QVariantMap& m = state_.student;
    const std::optional<QString> story =
        state_.selectedStory ? state_.selectedStory
                             : rules::textOf(m.value(QStringLiteral("online_story")));
    const std::optional<QString> perceptReading = state_.selectedPerceptReadingStory;
    const std::optional<QString> perceptSpellingList =
        state_.selectedPerceptSpellingStory
            ? state_.selectedPerceptSpellingStory
            : rules::textOf(m.value(QStringLiteral("online_percep_spelling")));

    std::optional<QString> nextReading = nextOf(story, storyKeys);
    const std::optional<QString> nextPerceptReading = nextOf(perceptReading, readingStories);
    const std::optional<QString> nextPS = nextOf(perceptSpellingList, spellingLists);
    std::optional<QString> nextLevel;
    // No next story means that the level is finished or has no stories. Level "3" then tries the
    // first story of level "4"; a level that isn't a number counts as 1 and tries "2". The level
    // is only proposed if it has stories.
    if (!nextReading) {
        bool ok = false;
        int levelNumber = level.trimmed().toInt(&ok);
        if (!ok)
            levelNumber = 1;
        const QString candidate = QString::number(levelNumber + 1);
        auto nextTask = utils::StudentAssetUtils::getStoryFiles(language, candidate);
        const QStringList nextKeys = sortedKeys(co_await std::move(nextTask));
        if (!nextKeys.isEmpty()) {
            nextReading = nextKeys.first();
            nextLevel = candidate;
        }
    }

    const int reading = readingSpeedCandidate();
    // From 70 percent comprehension the target is ten words a minute above the tested speed, or
    // above the candidate if no test is stored. A tested 120 with 85 percent gives 130; with 60
    // percent it stays at 120.
    const int readingTarget =
        comprehension < 70
            ? reading
            : wholeText(m.value(QStringLiteral("tested_reading_speed"))).value_or(reading) + 10;
    const int perceptWpm = perceptReadingSpeedCandidate();
    // When the flag is set the speed stays as it is, so its delta is 0. Otherwise the tested speed
    // becomes the target, if there is one.
    const int perceptTarget =
        perceptReadingByWpm
            ? perceptWpm
            : wholeText(m.value(QStringLiteral("tested_percep_reading_wpm"))).value_or(perceptWpm);
    // The steps are tested from the highest down, so the first match is the right one. The
    // reduction is taken from a fixed 2000 ms, not from the current speed: 85 percent gives 1930,
    // and below 70 it stays at 2000.
    int reduction = 0;
    if (spelling >= 100)
        reduction = 100;
    else if (spelling >= 90)
        reduction = 90;
    else if (spelling >= 80)
        reduction = 70;
    else if (spelling >= 70)
        reduction = 50;
    const int previewSpell = std::clamp(2000 - reduction, 10, 2500);
    const int currentPercSpell = int(state_.perceptSpellingMs);
    // A score of 70 or more takes 10 ms off, and the clamp stops this at 10 ms. From 260 ms with
    // 75 percent the proposal is 250 ms, the one value at which the next percept reading story is
    // proposed too.
    const int percSpellProposal = perceptSpelling >= 70 ? currentPercSpell - 10 : currentPercSpell;
    const int previewPercSpell = std::clamp(percSpellProposal, 10, 2500);
    const std::optional<QString> nextPR =
        perceptSpelling >= 70 && previewPercSpell == 250 ? nextPerceptReading : perceptReading;

    // A missing proposal is stored as an invalid QVariant, so its key is still present in the
    // result.
    const auto optional = [](const std::optional<QString>& v) {
        return v ? QVariant(*v) : QVariant();
    };
    QVariantMap out;
    out.insert(QStringLiteral("nextLevel"), optional(nextLevel));
    out.insert(QStringLiteral("nextReadingStory"), optional(nextReading));
    out.insert(QStringLiteral("nextPRStory"), optional(nextPR));
    out.insert(QStringLiteral("nextPSStory"), optional(nextPS));
    out.insert(QStringLiteral("nextSpellingStory"), optional(nextReading));
    // The deltas use the targets before the clamp, while the previews are clamped. From 995 with
    // good comprehension the delta is 10, but the preview stops at 1000.
    out.insert(QStringLiteral("readingDelta"), readingTarget - reading);
    out.insert(QStringLiteral("perceptReadingDelta"), perceptTarget - perceptWpm);
    out.insert(QStringLiteral("perceptSpellDeltaMs"), previewPercSpell - currentPercSpell);
    // Measured against the speed now selected: a proposal of 1930 with 1950 selected gives -20.
    out.insert(QStringLiteral("spellingDeltaMs"), previewSpell - state_.spellingFlashSpeedMs);
    out.insert(QStringLiteral("previewWpm"), std::clamp(readingTarget, 0, 1000));
    out.insert(QStringLiteral("previewPerceptWpm"), std::clamp(perceptTarget, 0, 1000));
    out.insert(QStringLiteral("previewPercSpellMs"), previewPercSpell);
    out.insert(QStringLiteral("previewSpellMs"), previewSpell);
    out.insert(QStringLiteral("currentSpellMs"), state_.spellingFlashSpeedMs);
    out.insert(QStringLiteral("currentPercSpellMs"), currentPercSpell);
    co_return out;
}

} // namespace tessaly::student_dashboard

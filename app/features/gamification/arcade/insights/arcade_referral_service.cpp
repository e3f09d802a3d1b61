/*
 * Decides from a player's snapshot whether to suggest professional reading support, and writes a
 * plain-text summary of the same data. Both jobs use the reading checks in the profile's language,
 * sorted by completion, and the progress in the reading booster pack. The summary calls
 * shouldSuggestSupport() itself to word its reason line, so the two agree for one snapshot.
 * Nothing is stored or changed here.
 */
#include "app/features/gamification/arcade/insights/arcade_referral_service.h"

#include "app/features/gamification/arcade/checks/arcade_saved_check.h"
#include "app/features/gamification/arcade/insights/arcade_rounding.h"
#include "app/features/gamification/arcade/platform/services/skill_pack_progress_service.h"

#include <QStringList>
#include <algorithm>

namespace tessaly::arcade {
namespace {

// The LL suffix makes the whole product 64-bit; its value, 1,209,600,000,000, wouldn't fit a
// 32-bit int.
constexpr qint64 kFourteenDaysMicros = 14LL * 24 * 3600 * 1'000'000;
const QString kReadingBooster = QStringLiteral("reading_booster");

// The profile language's reading checks, by completion, oldest first.
QList<QuickReadingCheckResult> referralChecks(const ArcadePlatformSnapshot& snapshot) {
    QList<QuickReadingCheckResult> out;
    for (const QuickReadingCheckResult& r : snapshot.assessmentResults)
        if (r.session.language == snapshot.profile.language)
            out.append(r);
    // Callers take the last element as the latest check and the tail as the newest ones. Checks
    // completed at the same moment keep their saved order.
    std::stable_sort(out.begin(), out.end(),
                     [](const QuickReadingCheckResult& a, const QuickReadingCheckResult& b) {
                         return a.session.completedAt < b.session.completedAt;
                     });
    return out;
}

SkillPackProgress boosterProgress(const QList<ArcadeGameSession>& sessions) {
    // If the pack isn't found, a default progress is returned, so callers need no null check.
    const SkillPackDefinition* pack = skillPackById(kReadingBooster);
    if (!pack)
        return {};
    return SkillPackProgressService::progress(*pack, sessions);
}

// Shares of 0.65, 0.69 and 0.5 count as low; a single 0.7 breaks it. An empty window would pass,
// so the caller makes sure it holds three checks.
bool lowInAll(const QList<QuickReadingCheckResult>& window, const QString& skill) {
    return std::all_of(window.begin(), window.end(), [&](const QuickReadingCheckResult& r) {
        return r.accuracyFor(skill) < 0.7; // NaN is not below
    });
}

} // namespace

bool ArcadeReferralService::shouldSuggestSupport(const ArcadePlatformSnapshot& snapshot) {
    const QList<QuickReadingCheckResult> checks = referralChecks(snapshot);
    if (checks.size() < 3)
        return false;
    // The newest check sets the standard. Checks not comparable to it are passed over and don't
    // break the series, which is why the count is tested again after this filter.
    const ArcadeSavedCheck latest(checks.back());
    QList<QuickReadingCheckResult> comparable;
    for (const QuickReadingCheckResult& r : checks)
        if (ArcadeSavedCheck(r).isComparableTo(latest))
            comparable.append(r);
    if (comparable.size() < 3)
        return false;
    // The last three comparable checks, still oldest first, so front and back mark the start and
    // end of the period.
    const QList<QuickReadingCheckResult> window = comparable.mid(comparable.size() - 3);
    const ArcadeTime from = window.front().session.completedAt;
    const ArcadeTime to = window.back().session.completedAt;
    // Exactly 14 days is enough: checks at the same hour on days 1, 8 and 15 pass.
    if (to.micros() - from.micros() < kFourteenDaysMicros)
        return false;
    // One and the same skill must be low in all three checks; comprehension low twice and word
    // recognition low once doesn't count.
    if (!lowInAll(window, QStringLiteral("comprehension")) &&
        !lowInAll(window, QStringLiteral("word_recognition")))
        return false;
    // A round counts if it starts after the first check was completed and ends before the last one
    // was; touching either moment leaves it out.
    QList<ArcadeGameSession> practice;
    for (const ArcadeGameSession& s : snapshot.sessions)
        if (s.language == snapshot.profile.language && from < s.startedAt && s.completedAt < to)
            practice.append(s);
    const SkillPackProgress progress = boosterProgress(practice);
    // All three limits must hold together: six completed sessions in 40 minutes but on just three
    // days still give no suggestion.
    return progress.completed().size() >= 6 && progress.practiceDays() >= 4 &&
           progress.minutes() >= 30;
}

QString ArcadeReferralService::summary(const ArcadePlatformSnapshot& snapshot,
                                       const QString& learnerName) {
    const ArcadeProfile& profile = snapshot.profile;
    QStringList lines{QStringLiteral("TESSALY PERFORMANCE SUMMARY"),
                      QStringLiteral("Educational activity results. Not a diagnosis."),
                      QStringLiteral("Learner: ") + learnerName,
                      QStringLiteral("Age band: ") + (profile.ageBand
                                                          ? arcadeAgeBandLabel(*profile.ageBand)
                                                          : QStringLiteral("Not supplied")),
                      QStringLiteral("Language: ") + profile.language};
    const QList<QuickReadingCheckResult> checks = referralChecks(snapshot);
    if (checks.isEmpty()) {
        lines << QStringLiteral("No Reading Check recorded.");
    } else {
        // Refers into the local list, so the list must outlive the lines built here. The newest
        // check alone is described, dated in the device's local time.
        const QuickReadingCheckResult& c = checks.back();
        lines << QStringLiteral("Reading Check: ") +
                     c.session.completedAt.toDateTime().toLocalTime().toString(
                         QStringLiteral("yyyy-MM-dd"))
              << QStringLiteral("Difficulty: ") + QString::number(c.session.difficulty) +
                     QStringLiteral("; content: ") + c.session.contentVersion
              << QStringLiteral("Story understanding: ") +
                     QString::number(
                         arcadePercent(c.accuracyFor(QStringLiteral("comprehension")))) +
                     u'%'
              << QStringLiteral("Word matching: ") +
                     QString::number(
                         arcadePercent(c.accuracyFor(QStringLiteral("word_recognition")))) +
                     u'%'
              << QStringLiteral("Self-timed reading is not verified oral fluency or spoken "
                                "accuracy.");
    }
    // Takes all practice in the profile's language, not just the rounds between the checks, so
    // these figures can be higher than those behind the suggestion.
    QList<ArcadeGameSession> inLanguage;
    for (const ArcadeGameSession& s : snapshot.sessions)
        if (s.language == profile.language)
            inLanguage.append(s);
    const SkillPackProgress booster = boosterProgress(inLanguage);
    // The reason line follows the decision above; when no suggestion is due, it names the adult's
    // own request instead.
    lines << QStringLiteral("Reading Booster: ") + QString::number(booster.completed().size()) +
                 QStringLiteral(" sessions; ") + QString::number(booster.minutes()) +
                 QStringLiteral(" minutes; ") + QString::number(booster.practiceDays()) +
                 QStringLiteral(" practice days.")
          << QStringLiteral("Practice trend: ") + booster.trend() + u'.'
          << (shouldSuggestSupport(snapshot)
                  ? QStringLiteral("Reason: repeated difficulty in comparable checks after "
                                   "regular recorded practice.")
                  : QStringLiteral("Reason: parent/adult requested professional guidance."))
          << QStringLiteral("Repeated content may be familiar. These measures are not age norms.");
    return lines.join(u'\n');
}

} // namespace tessaly::arcade

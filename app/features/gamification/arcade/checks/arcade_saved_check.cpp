/*
 * Gives quick reading checks and multi-module results one common face and derives the feedback
 * shown after a check from it. ArcadeSavedCheck wraps either record and answers the same questions
 * for both. The feedback service sorts such checks into a history, finds an earlier comparable
 * one, subtracts its values and ranks practice games by the skills measured. The functions in
 * check_texts turn these values into display lines. Nothing here changes a saved record.
 */
#include "app/features/gamification/arcade/checks/arcade_saved_check.h"

#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/insights/arcade_rounding.h"
#include "app/features/gamification/arcade/platform/data/arcade_skills.h"

#include <QDate>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tessaly::arcade {

// Each constructor fills one pointer and leaves the other null. The accessors below rely on that:
// they test reading_ and otherwise dereference result_ without a check.
ArcadeSavedCheck::ArcadeSavedCheck(QuickReadingCheckResult reading)
    : reading_(std::make_shared<const QuickReadingCheckResult>(std::move(reading))) {}

ArcadeSavedCheck::ArcadeSavedCheck(ArcadeAssessmentResult result)
    : result_(std::make_shared<const ArcadeAssessmentResult>(std::move(result))) {}

QString ArcadeSavedCheck::id() const {
    return reading_ ? reading_->session.sessionId : result_->resultId;
}

QString ArcadeSavedCheck::playerId() const {
    return reading_ ? reading_->session.playerId : result_->playerId;
}

QString ArcadeSavedCheck::gameId() const {
    // For a multi-module result this is the assessment id. It is also what title and
    // CheckSkillSets look up in the game catalogue, so both handle an id that is not found there.
    return reading_ ? reading_->session.gameId : result_->assessmentId;
}

ArcadeTime ArcadeSavedCheck::completedAt() const {
    return reading_ ? reading_->session.completedAt : result_->completedAt;
}

QList<ArcadeGameSession> ArcadeSavedCheck::modules() const {
    return reading_ ? QList<ArcadeGameSession>{reading_->session} : result_->modules;
}

// The reference points into the shared record and stays valid while some copy of this check is
// alive.
const ArcadeGameSession& ArcadeSavedCheck::first() const {
    if (reading_)
        return reading_->session;
    if (result_->modules.isEmpty())
        throw ArcadeStateError(QStringLiteral("No element"));
    return result_->modules.front();
}

qint64 ArcadeSavedCheck::difficulty() const {
    return first().difficulty;
}

QString ArcadeSavedCheck::language() const {
    return first().language;
}

QList<ArcadeCheckMetric> ArcadeSavedCheck::metrics() const {
    QList<ArcadeCheckMetric> out;
    const auto add = [&out](const ArcadeGameSession& module) {
        // The whole module round is copied into each metric, so a metric stays usable after the
        // check is gone.
        for (const auto& [skill, value] : module.skillResults)
            out.append({module, skill, value});
    };
    if (reading_)
        add(reading_->session);
    else
        for (const ArcadeGameSession& module : result_->modules)
            add(module);
    return out;
}

bool ArcadeSavedCheck::isComparableTo(const ArcadeSavedCheck& other) const {
    if (playerId() != other.playerId() || gameId() != other.gameId())
        return false;
    // Two readings must also share content and measurement version, since a change in either would
    // make the difference between their values meaningless.
    if (reading_ && other.reading_) {
        const ArcadeGameSession& a = reading_->session;
        const ArcadeGameSession& b = other.reading_->session;
        return a.difficulty == b.difficulty && a.language == b.language &&
               a.contentVersion == b.contentVersion && a.measurementVersion == b.measurementVersion;
    }
    if (result_ && other.result_)
        return result_->isComparableTo(*other.result_);
    // Reached when the kinds differ: a reading is not comparable with a multi-module result even
    // if the ids agree.
    return false;
}

QList<ArcadeSavedCheck>
ArcadeAssessmentFeedbackService::history(const QList<ArcadeAssessmentResult>& results,
                                         const QString& language,
                                         const QList<QuickReadingCheckResult>& readingChecks) {
    QList<ArcadeSavedCheck> out;
    out.reserve(results.size() + readingChecks.size());
    for (const QuickReadingCheckResult& r : readingChecks)
        if (r.session.language == language)
            out.append(ArcadeSavedCheck(r));
    // A result without modules has no language, so it is in none.
    for (const ArcadeAssessmentResult& r : results)
        if (!r.modules.isEmpty() && r.modules.front().language == language)
            out.append(ArcadeSavedCheck(r));
    // Stable, so checks completed at the same moment keep the order of insertion: readings before
    // results, each in the order given.
    std::stable_sort(out.begin(), out.end(),
                     [](const ArcadeSavedCheck& a, const ArcadeSavedCheck& b) {
                         return a.completedAt() > b.completedAt();
                     });
    return out;
}

std::optional<ArcadeSavedCheck>
ArcadeAssessmentFeedbackService::previousComparable(const ArcadeSavedCheck& check,
                                                    const QList<ArcadeSavedCheck>& history) {
    std::optional<ArcadeSavedCheck> best;
    const QString id = check.id();
    const ArcadeTime at = check.completedAt();
    for (const ArcadeSavedCheck& other : history) {
        // Being strictly earlier excludes a check with the same completion time, and the id test
        // excludes the check itself.
        if (other.id() == id || !(other.completedAt() < at) || !check.isComparableTo(other))
            continue;
        // Scans the whole list, so the history need not be sorted. On equal times the one found
        // first stays.
        if (!best || other.completedAt() > best->completedAt())
            best = other;
    }
    return best;
}

ArcadeOrderedMap<double>
ArcadeAssessmentFeedbackService::changes(const ArcadeSavedCheck& check,
                                         const std::optional<ArcadeSavedCheck>& previous) {
    ArcadeOrderedMap<double> out;
    if (!previous || !check.isComparableTo(*previous))
        return out;
    ArcadeOrderedMap<double> before;
    // Keyed by game and skill together, so a skill measured in two modules keeps two separate
    // values.
    for (const ArcadeCheckMetric& m : previous->metrics())
        before.insert(m.key(), m.value);
    // A metric without an earlier value is left out and not reported as a change from 0. Going
    // from 0.5 to 0.75 gives 0.25, and a drop gives a negative number.
    for (const ArcadeCheckMetric& m : check.metrics())
        if (const double* was = before.find(m.key()))
            out.insert(m.key(), m.value - *was);
    return out;
}

namespace {

// What a check says about skills, gathered once for every candidate.
struct CheckSkillSets {
    QSet<QString> weak;
    QSet<QString> measured;
    std::optional<ArcadeCategory> category;

    explicit CheckSkillSets(const ArcadeSavedCheck& check) {
        for (const ArcadeCheckMetric& m : check.metrics()) {
            measured.insert(m.skill);
            // Exactly 0.8 is not weak. With several modules, one low value is enough to make the
            // skill weak, even if another module measured it higher.
            if (m.value < 0.8)
                weak.insert(m.skill);
        }
        // Stays empty when the catalogue has no such game; an empty optional equals no category,
        // so the extra point is then not given.
        if (const ArcadeGameDefinition* checked = ArcadeGameRepository::byId(check.gameId()))
            category = checked->category;
    }

    int priority(const ArcadeGameDefinition& game) const {
        const auto shares = [&game](const QSet<QString>& skills) {
            return std::any_of(game.skills.begin(), game.skills.end(),
                               [&skills](const QString& s) { return skills.contains(s); });
        };
        // Weak skills are measured too, so a game training one gets 20 + 5 = 25, or 26 in the same
        // category. A game sharing only strong skills gets 5 or 6. Further shared skills add
        // nothing.
        return (shares(weak) ? 20 : 0) + (shares(measured) ? 5 : 0) +
               (category == game.category ? 1 : 0);
    }
};

} // namespace

int ArcadeAssessmentFeedbackService::priority(const ArcadeSavedCheck& check,
                                              const ArcadeGameDefinition& game) {
    // Gathers the sets anew for a single game; nextGames builds them once for the whole catalogue.
    return CheckSkillSets(check).priority(game);
}

QList<ArcadeGameDefinition>
ArcadeAssessmentFeedbackService::nextGames(const ArcadeSavedCheck& check) {
    // Throws for a result without modules, because the language is read from the first one.
    const QString language = check.language();
    if (language != u"en" && language != u"af")
        return {};
    const CheckSkillSets sets(check);
    struct Ranked {
        int priority;
        ArcadeGameDefinition game;
    };
    QList<Ranked> ranked;
    // The catalogue's playable practice games.
    for (const ArcadeGameDefinition& game : ArcadeGameRepository::all())
        if (game.playable() && !game.check)
            ranked.append({sets.priority(game), game});
    // The id decides between equal priorities, so the suggestions do not depend on catalogue
    // order. Games with priority 0 stay in the ranking and can fill the two places.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.game.id < b.game.id;
    });
    QList<ArcadeGameDefinition> out;
    // The bound shrinks with the list, so one or no candidate gives a shorter answer.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, ranked.size()); ++i)
        out.append(ranked.at(i).game);
    return out;
}

namespace check_texts {

qint64 percent(double share) {
    return arcadePercent(share);
}

QString skill(const QString& skillId) {
    const ArcadeSkillDefinition* s = arcadeSkillById(skillId);
    return s ? s->label : skillId;
}

QString title(const ArcadeSavedCheck& check) {
    const ArcadeGameDefinition* d = ArcadeGameRepository::byId(check.gameId());
    return d ? d->title : QStringLiteral("Your check");
}

QString dateLine(const ArcadeSavedCheck& check) {
    // The conversion to local time comes before the date is taken; a check completed near midnight
    // can otherwise show the neighbouring day.
    const QDate day = check.completedAt().toDateTime().toLocalTime().date();
    return QString::number(day.day()) + u'/' + QString::number(day.month()) + u'/' +
           QString::number(day.year()) + QStringLiteral(" · ") +
           (check.language() == u"af" ? QStringLiteral("Afrikaans") : QStringLiteral("English")) +
           QStringLiteral(" · difficulty ") + QString::number(check.difficulty());
}

QString changeLine(double change) {
    const qint64 points = percent(change);
    // Tested after rounding, so a change of 0.004 is 0 points and reads as the same result.
    if (points == 0)
        return QStringLiteral("Same result as your previous comparable check");
    // Only the plus sign has to be added, since a negative number brings its own minus: 0.25 gives
    // "+25" and -0.25 gives "-25".
    return (points > 0 ? QStringLiteral("+") : QString()) + QString::number(points) +
           QStringLiteral(" percentage points since your previous comparable check");
}

QString moduleTitle(const ArcadeGameSession& module) {
    const ArcadeGameDefinition* d = ArcadeGameRepository::byId(module.gameId);
    return d ? d->title : QStringLiteral("Activity");
}

QString metricLabel(const ArcadeSavedCheck& check, const ArcadeCheckMetric& metric) {
    // With one module the page title already names the activity; with several, the same skill can
    // occur more than once and needs its module's title to tell the lines apart.
    if (check.modules().size() == 1)
        return skill(metric.skill);
    return moduleTitle(metric.session) + QStringLiteral(": ") + skill(metric.skill);
}

} // namespace check_texts

} // namespace tessaly::arcade

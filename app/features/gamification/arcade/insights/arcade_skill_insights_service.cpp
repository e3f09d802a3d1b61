/*
 * Builds a report per developmental section from a player's saved rounds and reading checks.
 * Sessions are gathered, checked for their owner, merged by id and validated; evidenceFor() then
 * sums up each game and sectionInsight() sorts the results into sections. The support suggestion
 * is worked out from a reduced snapshot with just the validated sessions and checks. Along the way
 * sessions are passed as pointers into the snapshot and a local list, which must both outlive
 * them. The cache keeps the last report, or its failure, for one snapshot and scope.
 */
#include "app/features/gamification/arcade/insights/arcade_skill_insights_service.h"

#include "app/features/gamification/arcade/arcade_errors.h"
#include "app/features/gamification/arcade/checks/quick_reading_check.h"
#include "app/features/gamification/arcade/insights/arcade_referral_service.h"
#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tessaly::arcade {
namespace {

// knownMeasurement() accepts rounds by these strings, so a new measurement version counts as
// evidence only once it is added there.
const QString kIndicators = QStringLiteral("arcade-indicators-v1");
const QString kFixedAssessment = QStringLiteral("arcade-assessment-fixed-v1");
const QString kReadingSuffix = QStringLiteral(":arcade-reading-v1");
const QString kReadingCheck = QStringLiteral("quick_reading_check");

bool reportLanguage(const QString& language) {
    return language == u"en" || language == u"af";
}

bool insightAvailable(const ArcadeGameDefinition& game, const QString& language) {
    return game.playable() && reportLanguage(language) && game.languages.contains(language);
}

// A stored accuracy wins over the counts; otherwise 7 correct of 10 attempts gives 0.7. Without
// attempts the result is NaN, which validEvidence() turns away.
double insightAccuracy(const ArcadeGameSession& s) {
    if (s.accuracy)
        return *s.accuracy;
    return s.attempts != 0 ? double(s.correct) / double(s.attempts) : std::nan("");
}

// Whether a reading check's passage can be restored, asked once per passage in a report.
using KnownPassages = QHash<QString, bool>;

bool knownMeasurement(const ArcadeGameSession& s, KnownPassages& passages) {
    if (s.measurementVersion == kIndicators)
        return true;
    // Fixed assessments count only if the round also records that its difficulty did not adapt.
    if (s.measurementVersion == kFixedAssessment)
        return s.metric(QStringLiteral("adaptiveDifficulty")) == 0.0;
    // The version must be the round's own content version plus the suffix, which ties the
    // measurement to that content.
    if (s.gameId == kReadingCheck && s.measurementVersion == s.contentVersion + kReadingSuffix) {
        // Line breaks keep the three parts apart, so different passages don't run together into
        // one key.
        const QString key =
            s.contentVersion + u'\n' + s.language + u'\n' + QString::number(s.difficulty);
        const auto known = passages.constFind(key);
        if (known != passages.constEnd())
            return *known;
        // The passage is restored only to see whether that throws. A format error means unknown
        // and is remembered like a success; other exceptions leave the report.
        bool restored = true;
        try {
            ArcadeReadingPassage::restore(s.contentVersion, s.language, int(s.difficulty));
        } catch (const ArcadeFormatError&) {
            restored = false;
        }
        passages.insert(key, restored);
        return restored;
    }
    return false;
}

// Filters out rounds that can't support a statement: unknown or unplayable game, other language,
// impossible counts or times, or an unknown way of measuring.
bool validEvidence(const ArcadeGameSession& s, const QString& language, KnownPassages& passages) {
    const ArcadeGameDefinition* game = ArcadeGameRepository::byId(s.gameId);
    if (!game || !game->playable() || s.language != language || !reportLanguage(language))
        return false;
    // Correct and incorrect may add up to less than the attempts, so 6 + 2 of 10 passes while 8 +
    // 3 of 10 doesn't.
    if (s.contentVersion.isEmpty() || s.attempts <= 0 || s.correct < 0 || s.incorrect < 0 ||
        s.correct + s.incorrect > s.attempts || s.completedAt < s.startedAt)
        return false;
    const double accuracy = insightAccuracy(s);
    // NaN slips through both range comparisons, so the finite test is needed as well.
    if (!std::isfinite(accuracy) || accuracy < 0.0 || accuracy > 1.0)
        return false;
    return knownMeasurement(s, passages);
}

using SessionRefs = QList<const ArcadeGameSession*>;

// The caller must keep the range inside the list and the count above zero, as the sum is divided
// by it.
double meanAccuracy(const SessionRefs& sessions, qsizetype from, qsizetype count) {
    double sum = 0;
    for (qsizetype i = from; i < from + count; ++i)
        sum += insightAccuracy(*sessions[i]);
    return sum / double(count);
}

// The list is taken by value, so sorting it leaves the caller's order alone. A game without valid
// rounds gives no evidence.
std::optional<ArcadeActivityEvidence> evidenceFor(const ArcadeGameDefinition& game,
                                                  SessionRefs sessions, const QString& language) {
    if (sessions.isEmpty())
        return std::nullopt;
    // Newest first: the front is the latest round, and the slices below count back from it.
    std::sort(sessions.begin(), sessions.end(),
              [](const ArcadeGameSession* a, const ArcadeGameSession* b) {
                  return a->completedAt > b->completedAt;
              });
    const ArcadeGameSession& latest = *sessions.front();
    ArcadeActivityEvidence e;
    e.game = game;
    e.fixedProtocol = latest.metric(QStringLiteral("adaptiveDifficulty")) != 1.0;
    SessionRefs comparable;
    // Only rounds like the latest one are compared. If it was played at difficulty 3 with 20
    // attempts, earlier rounds at difficulty 2 or with 10 attempts are left out.
    for (const ArcadeGameSession* s : sessions)
        if (s->difficulty == latest.difficulty && s->contentVersion == latest.contentVersion &&
            s->measurementVersion == latest.measurementVersion && s->attempts == latest.attempts) {
            comparable.append(s);
            e.sessionIds.append(s->sessionId);
        }
    e.matchingRounds = int(comparable.size());
    e.step = latest.difficulty;
    e.lastPlayedAt = latest.completedAt;
    e.language = language;
    // A fixed protocol averages up to three of the newest matching rounds; an adaptive one reports
    // the latest round alone.
    e.accuracy = e.fixedProtocol
                     ? meanAccuracy(comparable, 0, std::min<qsizetype>(3, comparable.size()))
                     : insightAccuracy(latest);
    // Needs two full sets of three. A newest mean of 0.8 against 0.7 for the three before gives
    // about +0.1, so a positive change means improvement.
    if (e.fixedProtocol && comparable.size() >= 6)
        e.change = meanAccuracy(comparable, 0, 3) - meanAccuracy(comparable, 3, 3);
    return e;
}

ArcadeSectionInsight sectionInsight(DevelopmentalSection section,
                                    const QList<ArcadeActivityEvidence>& evidence,
                                    const QString& language, bool suggestSupport) {
    ArcadeSectionInsight out;
    out.section = section;
    // Filled just from evidence whose own section is this one; a game counted here but belonging
    // elsewhere therefore sorts as if it had no rounds.
    QHash<QString, int> rounds;
    for (const ArcadeActivityEvidence& e : evidence) {
        const DevelopmentalActivity& activity = DevelopmentalCatalogue::byId(e.game.id);
        if (activity.section == section) {
            out.evidence.append(e);
            rounds.insert(e.game.id, e.matchingRounds);
        }
    }
    // Suggested games are chosen with countsFor(), while the evidence above goes by the activity's
    // own section, so the two lists needn't match.
    for (const DevelopmentalActivity& a : DevelopmentalCatalogue::activities()) {
        if (!a.countsFor(section) || !insightAvailable(a.definition, language))
            continue;
        (a.definition.check ? out.checkGames : out.practiceGames).append(a.definition);
    }
    // The least practised games come first, and games without an entry count as 0. The id settles
    // ties, which keeps the order the same from one report to the next.
    std::stable_sort(out.practiceGames.begin(), out.practiceGames.end(),
                     [&](const ArcadeGameDefinition& a, const ArcadeGameDefinition& b) {
                         const int ra = rounds.value(a.id);
                         const int rb = rounds.value(b.id);
                         return ra != rb ? ra < rb : a.id < b.id;
                     });
    // A pack is offered only if all its activities are available in this language and at least one
    // counts for the section; one unavailable activity ends the search.
    for (const SkillPackDefinition& pack : skillPacks()) {
        bool trains = false;
        bool allAvailable = true;
        for (const QString& id : pack.activities) {
            const ArcadeGameDefinition* game = ArcadeGameRepository::byId(id);
            if (!game || !insightAvailable(*game, language)) {
                allAvailable = false;
                break;
            }
            trains = trains || DevelopmentalCatalogue::byId(id).countsFor(section);
        }
        if (trains && allAvailable)
            out.skillPacks.append(pack);
    }
    // The support suggestion outranks the evidence and touches the language section only.
    // Otherwise one fixed-protocol game with three matching rounds is enough for building
    // evidence; failing that, the default status stays.
    if (section == DevelopmentalSection::language && suggestSupport)
        out.status = ArcadeInsightStatus::needsAttention;
    else if (std::any_of(out.evidence.begin(), out.evidence.end(),
                         [](const ArcadeActivityEvidence& e) {
                             return e.fixedProtocol && e.matchingRounds >= 3;
                         }))
        out.status = ArcadeInsightStatus::buildingEvidence;
    return out;
}

} // namespace

ArcadeInsightScope::ArcadeInsightScope(QString scope, QString playerId)
    : scope_(std::move(scope)), playerId_(std::move(playerId)) {
    // Tests the members, not the parameters, which have already been moved from. Text made only of
    // spaces is refused too.
    if (scope_.trimmed().isEmpty() || playerId_.trimmed().isEmpty())
        throw ArcadeArgumentError(QStringLiteral("A scoped Arcade player is required."));
}

ArcadeSkillInsightsReport
ArcadeSkillInsightsService::report(const ArcadeInsightScope& scope,
                                   const ArcadePlatformSnapshot& snapshot) {
    const QString language = snapshot.profile.language;
    const QString& player = scope.playerId();
    // One check of another player rejects the whole snapshot, whatever its language, before any
    // figure is worked out.
    for (const QuickReadingCheckResult& r : snapshot.assessmentResults)
        if (r.session.playerId != player)
            throw ArcadeStateError(QStringLiteral("Arcade checks belong to another player."));
    for (const ArcadeAssessmentResult& r : snapshot.batteryResults)
        if (r.playerId != player)
            throw ArcadeStateError(QStringLiteral("Arcade checks belong to another player."));

    // The list must stay alive to the end of the function, because the candidates below point into
    // it.
    const QList<ArcadeGameSession> performance =
        ArcadeSnapshotFigures::performanceSessions(snapshot);
    SessionRefs candidates;
    candidates.reserve(performance.size() + snapshot.assessmentResults.size());
    for (const ArcadeGameSession& s : performance)
        candidates.append(&s);
    // Added after the rounds, so when an id occurs in both, the check's copy is the one that
    // remains.
    for (const QuickReadingCheckResult& r : snapshot.assessmentResults)
        candidates.append(&r.session);
    SessionRefs keyed;
    QHash<QString, qsizetype> position;
    for (const ArcadeGameSession* s : candidates) {
        if (s->playerId != player)
            throw ArcadeStateError(QStringLiteral("Arcade evidence belongs to another player."));
        const auto found = position.constFind(s->sessionId);
        if (found == position.constEnd()) {
            position.insert(s->sessionId, keyed.size());
            keyed.append(s);
            continue;
        }
        // Two copies of one session may differ in practice XP, so both are compared with it set to
        // 0. Another difference under the same id stops the report.
        if (keyed[*found]->withPracticeXp(0).toJson().dump() !=
            s->withPracticeXp(0).toJson().dump())
            throw ArcadeStateError(QStringLiteral("An Arcade evidence identity changed."));
        // The later copy takes over the earlier one's place, so the order of first appearance is
        // kept.
        keyed[*found] = s;
    }

    SessionRefs valid;
    QHash<QString, SessionRefs> byGame;
    QSet<QString> validIds;
    KnownPassages passages;
    for (const ArcadeGameSession* s : keyed)
        if (validEvidence(*s, language, passages)) {
            valid.append(s);
            byGame[s->gameId].append(s);
            validIds.insert(s->sessionId);
        }

    QList<ArcadeActivityEvidence> evidence;
    // Following the repository's order makes the evidence order independent of when the games were
    // played. An unplayed game yields an empty list and is skipped.
    for (const ArcadeGameDefinition& game : ArcadeGameRepository::all())
        if (auto e = evidenceFor(game, byGame.value(game.id), language))
            evidence.append(std::move(*e));

    // Sessions and checks that failed validation are left out, so they can't lead to a support
    // suggestion.
    ArcadePlatformSnapshot reduced;
    reduced.profile = snapshot.profile;
    reduced.practiceXp = snapshot.practiceXp;
    reduced.achievements = snapshot.achievements;
    reduced.dailyChallenge = snapshot.dailyChallenge;
    reduced.sessions.reserve(valid.size());
    for (const ArcadeGameSession* v : valid)
        reduced.sessions.append(*v);
    for (const QuickReadingCheckResult& r : snapshot.assessmentResults)
        if (validIds.contains(r.session.sessionId))
            reduced.assessmentResults.append(r);
    const bool suggest = ArcadeReferralService::shouldSuggestSupport(reduced);

    ArcadeSkillInsightsReport out;
    for (DevelopmentalSection section : developmentalSections())
        out.sections.append(sectionInsight(section, evidence, language, suggest));
    // Counts saved checks in this language, including those that did not pass as evidence.
    for (const QuickReadingCheckResult& r : snapshot.assessmentResults)
        if (r.session.language == language)
            ++out.savedChecks;
    for (const ArcadeAssessmentResult& r : snapshot.batteryResults) {
        // The first module tells the battery's language, so an empty battery has to be refused
        // before front() is called.
        if (r.modules.isEmpty())
            throw ArcadeStateError(QStringLiteral("No element"));
        if (r.modules.front().language == language)
            ++out.savedChecks;
    }
    return out;
}

// The reference points at the cached report, which a later call with another snapshot or scope
// overwrites.
const ArcadeSkillInsightsReport&
ArcadeSkillInsightsCache::report(const ArcadeInsightScope& scope,
                                 std::shared_ptr<const ArcadePlatformSnapshot> snapshot) {
    if (!snapshot)
        throw ArcadeStateError(QStringLiteral("No Arcade snapshot is loaded."));
    // Compares the pointer, not the contents: changed data must arrive as a new snapshot object to
    // be seen. Holding the old one also keeps its address from being reused.
    if (snapshot != snapshot_ || scope_ != scope) {
        // The key is stored before the work starts, so a failure is cached too and the same
        // request isn't computed again.
        snapshot_ = std::move(snapshot);
        scope_ = scope;
        failure_ = nullptr;
        ++computations_;
        try {
            report_ = ArcadeSkillInsightsService::report(scope, *snapshot_);
        } catch (...) {
            // Clears the report of the previous key, so it can't remain beside the new key's
            // failure.
            report_ = {};
            failure_ = std::current_exception();
        }
    }
    // Repeated calls with the same key throw the same stored exception until the snapshot or the
    // scope changes.
    if (failure_)
        std::rethrow_exception(failure_);
    return report_;
}

} // namespace tessaly::arcade

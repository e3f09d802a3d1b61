/*
 * Gives the arcade's enums their texts and fixed lists, and derives figures from the game
 * catalogue, a player's snapshot and an XP total. The snapshot figures are computed afresh on each
 * call and leave the snapshot unchanged. Personal bests combine two of the helpers here: one
 * decides which sessions may be compared, the other which of them is better.
 */
#include "app/features/gamification/arcade/platform/models/arcade_vocabulary.h"

#include "app/features/gamification/overall_rank.h"

#include <algorithm>

namespace tessaly::arcade {

namespace {

QString vocabularyText(const char* enumeration, const char* value) {
    return QString::fromLatin1(enumeration) + u'.' + QString::fromLatin1(value);
}

} // namespace

QString developmentalStatusLabel(DevelopmentalStatus status) {
    // There is no default case, so compilers that check enum switches can point out a status
    // without a label. The return after the switch covers a value outside the enum.
    switch (status) {
    case DevelopmentalStatus::exploring:
        return QStringLiteral("EXPLORING");
    case DevelopmentalStatus::practising:
        return QStringLiteral("PRACTISING");
    case DevelopmentalStatus::consistent:
        return QStringLiteral("CONSISTENT");
    case DevelopmentalStatus::ready:
        // This label departs from the enumerator's name; arcadeEnumText gives
        // "DevelopmentalStatus.ready" for the same value.
        return QStringLiteral("READY TO TRY NEXT");
    }
    return {};
}

const QList<ArcadeContentAvailability>& arcadeContentAvailabilities() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The list is written by hand: a new enumerator must be added here as well.
    static const QList<ArcadeContentAvailability> all{
        ArcadeContentAvailability::available, ArcadeContentAvailability::planned,
        ArcadeContentAvailability::wrongLanguage, ArcadeContentAvailability::wrongScope};
    return all;
}

const QList<ArcadeInsightStatus>& arcadeInsightStatuses() {
    static const QList<ArcadeInsightStatus> all{ArcadeInsightStatus::insufficientEvidence,
                                                ArcadeInsightStatus::buildingEvidence,
                                                ArcadeInsightStatus::needsAttention};
    return all;
}

const QList<DevelopmentalStatus>& developmentalStatuses() {
    static const QList<DevelopmentalStatus> all{
        DevelopmentalStatus::exploring, DevelopmentalStatus::practising,
        DevelopmentalStatus::consistent, DevelopmentalStatus::ready};
    return all;
}

const QList<DevelopmentalSection>& developmentalSections() {
    static const QList<DevelopmentalSection> all{
        DevelopmentalSection::language, DevelopmentalSection::maths,
        DevelopmentalSection::visual,   DevelopmentalSection::auditory,
        DevelopmentalSection::memory,   DevelopmentalSection::attention,
        DevelopmentalSection::reasoning};
    return all;
}

QString arcadeEnumText(ArcadeCategory value) {
    // The name comes from arcadeCategoryName, so a change there changes this text too.
    return QStringLiteral("ArcadeCategory.") + arcadeCategoryName(value);
}

QString arcadeEnumText(ArcadeAgeBand value) {
    return QStringLiteral("ArcadeAgeBand.") + arcadeAgeBandName(value);
}

QString arcadeEnumText(ArcadeAssessmentFamily value) {
    // The texts below are literals, so renaming an enumerator does not change its text.
    const char* e = "ArcadeAssessmentFamily";
    switch (value) {
    case ArcadeAssessmentFamily::reading:
        return vocabularyText(e, "reading");
    case ArcadeAssessmentFamily::memory:
        return vocabularyText(e, "memory");
    case ArcadeAssessmentFamily::attention:
        return vocabularyText(e, "attention");
    case ArcadeAssessmentFamily::processing:
        return vocabularyText(e, "processing");
    case ArcadeAssessmentFamily::maths:
        return vocabularyText(e, "maths");
    case ArcadeAssessmentFamily::language:
        return vocabularyText(e, "language");
    case ArcadeAssessmentFamily::visual:
        return vocabularyText(e, "visual");
    case ArcadeAssessmentFamily::auditory:
        return vocabularyText(e, "auditory");
    case ArcadeAssessmentFamily::schoolReadiness:
        return vocabularyText(e, "schoolReadiness");
    }
    return {};
}

QString arcadeEnumText(DevelopmentalSection value) {
    // The prefix keeps equal names apart: "DevelopmentalSection.memory" is not
    // "ArcadeAssessmentFamily.memory".
    const char* e = "DevelopmentalSection";
    switch (value) {
    case DevelopmentalSection::language:
        return vocabularyText(e, "language");
    case DevelopmentalSection::maths:
        return vocabularyText(e, "maths");
    case DevelopmentalSection::visual:
        return vocabularyText(e, "visual");
    case DevelopmentalSection::auditory:
        return vocabularyText(e, "auditory");
    case DevelopmentalSection::memory:
        return vocabularyText(e, "memory");
    case DevelopmentalSection::attention:
        return vocabularyText(e, "attention");
    case DevelopmentalSection::reasoning:
        return vocabularyText(e, "reasoning");
    }
    return {};
}

QString arcadeEnumText(ActivityAvailability value) {
    const char* e = "ActivityAvailability";
    switch (value) {
    case ActivityAvailability::playable:
        return vocabularyText(e, "playable");
    case ActivityAvailability::limited:
        return vocabularyText(e, "limited");
    case ActivityAvailability::planned:
        return vocabularyText(e, "planned");
    }
    return {};
}

QString arcadeEnumText(ArcadeContentAvailability value) {
    const char* e = "ArcadeContentAvailability";
    switch (value) {
    case ArcadeContentAvailability::available:
        return vocabularyText(e, "available");
    case ArcadeContentAvailability::planned:
        return vocabularyText(e, "planned");
    case ArcadeContentAvailability::wrongLanguage:
        return vocabularyText(e, "wrongLanguage");
    case ArcadeContentAvailability::wrongScope:
        return vocabularyText(e, "wrongScope");
    }
    return {};
}

QString arcadeEnumText(ArcadeInsightStatus value) {
    const char* e = "ArcadeInsightStatus";
    switch (value) {
    case ArcadeInsightStatus::insufficientEvidence:
        return vocabularyText(e, "insufficientEvidence");
    case ArcadeInsightStatus::buildingEvidence:
        return vocabularyText(e, "buildingEvidence");
    case ArcadeInsightStatus::needsAttention:
        return vocabularyText(e, "needsAttention");
    }
    return {};
}

QString arcadeEnumText(DevelopmentalStatus value) {
    const char* e = "DevelopmentalStatus";
    switch (value) {
    case DevelopmentalStatus::exploring:
        return vocabularyText(e, "exploring");
    case DevelopmentalStatus::practising:
        return vocabularyText(e, "practising");
    case DevelopmentalStatus::consistent:
        return vocabularyText(e, "consistent");
    case DevelopmentalStatus::ready:
        return vocabularyText(e, "ready");
    }
    return {};
}

QList<ArcadeGameDefinition> ArcadeCatalogueFilters::assessments() {
    QList<ArcadeGameDefinition> out;
    for (const ArcadeGameDefinition& d : ArcadeGameRepository::all())
        if (d.check)
            out.append(d);
    return out;
}

QList<ArcadeGameDefinition> ArcadeCatalogueFilters::playable() {
    QList<ArcadeGameDefinition> out;
    // A playable check is left out here and appears only in assessments(); a game that is neither
    // playable nor a check is in neither list.
    for (const ArcadeGameDefinition& d : ArcadeGameRepository::all())
        if (d.playable() && !d.check)
            out.append(d);
    return out;
}

QList<ArcadeGameSession>
ArcadeSnapshotFigures::performanceSessions(const ArcadePlatformSnapshot& snapshot) {
    // Works on a copy, so appending does not alter the snapshot. The ordinary sessions come first,
    // then each battery result's modules in order, with no test for duplicates.
    QList<ArcadeGameSession> out = snapshot.sessions;
    for (const ArcadeAssessmentResult& result : snapshot.batteryResults)
        out.append(result.modules);
    return out;
}

QString ArcadeSnapshotFigures::bestKey(const ArcadeGameSession& s) {
    // Sessions compete for a best only when all five parts agree: game "g" at difficulty 2 in "en"
    // with versions "c1" and "m1" has the key "g:2:en:c1:m1". A new content or measurement version
    // therefore starts a best of its own.
    return QStringList{s.gameId, QString::number(s.difficulty), s.language, s.contentVersion,
                       s.measurementVersion}
        .join(u':');
}

std::optional<double> ArcadeSnapshotFigures::effectiveAccuracy(const ArcadeGameSession& s) {
    if (s.accuracy)
        return s.accuracy;
    // Without a recorded accuracy, 3 correct of 4 attempts give 0.75. The casts avoid integer
    // division, which would give 0, and no attempts yield none instead of a division by zero.
    if (s.attempts != 0)
        return double(s.correct) / double(s.attempts);
    return std::nullopt;
}

ArcadeOrderedMap<ArcadeGameSession>
ArcadeSnapshotFigures::personalBests(const ArcadePlatformSnapshot& snapshot) {
    ArcadeOrderedMap<ArcadeGameSession> best;
    for (const ArcadeGameSession& s : snapshot.sessions) {
        // Skips just the sessions for which effectiveAccuracy would have no value, so an
        // unmeasured round cannot become a best through the value_or(0) below.
        if (!s.accuracy && s.attempts == 0)
            continue;
        const QString key = bestKey(s);
        const ArcadeGameSession* kept = best.find(key);
        // Only a strictly better session replaces the kept one, so on a tie the earlier in the
        // list stays: of 0.8, 0.9 and 0.9 the second is kept. insert may move the entries, so kept
        // must not be used after it.
        if (!kept || effectiveAccuracy(s).value_or(0) > effectiveAccuracy(*kept).value_or(0))
            best.insert(key, s);
    }
    return best;
}

qint64 ArcadeSnapshotFigures::timePlayedMs(const ArcadePlatformSnapshot& snapshot) {
    qint64 total = 0;
    // Only the snapshot's own sessions are added up; the modules inside battery results are not
    // counted, unlike in performanceSessions.
    for (const ArcadeGameSession& s : snapshot.sessions)
        total += s.durationMs;
    return total;
}

int ArcadeSnapshotFigures::gamesPlayed(const ArcadePlatformSnapshot& snapshot) {
    int count = 0;
    for (const ArcadeGameSession& s : snapshot.sessions) {
        const ArcadeGameDefinition* d = ArcadeGameRepository::byId(s.gameId);
        // Counts rounds, not distinct games, so three rounds of one game add 3. A session whose
        // game is no longer in the catalogue still counts; only a known check is left out.
        if (!d || !d->check)
            ++count;
    }
    return count;
}

double ArcadeLevelProgress::fraction() const {
    const qint64 span = nextLevelXp - levelXp;
    // Guards the division when the next level starts no higher than this one.
    if (span <= 0)
        return 0;
    // With a level from 100 to 300, 150 XP gives 50 / 200 = 0.25; XP outside the level is held to
    // 0 or 1.
    return std::clamp(double(xp - levelXp) / double(span), 0.0, 1.0);
}

ArcadeLevelProgress ArcadeProgressionService::levelForXp(qint64 xp) {
    using gamification::OverallRank;
    // The level, its bounds and its name all come from OverallRank, so the arcade has no
    // thresholds of its own to keep in step.
    const OverallRank rank = OverallRank::fromXp(xp);
    ArcadeLevelProgress p;
    p.level = rank.rank();
    // Taken from the rank and not from the argument, so it agrees with the level beside it.
    p.xp = rank.xp();
    p.levelXp = OverallRank::minimumFor(p.level);
    // If both minimums were equal, fraction() would return 0.
    p.nextLevelXp = OverallRank::minimumFor(p.level + 1);
    p.name = OverallRank::nameFor(p.level);
    return p;
}

} // namespace tessaly::arcade

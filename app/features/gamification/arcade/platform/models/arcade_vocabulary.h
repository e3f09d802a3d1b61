#pragma once

#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/arcade_profile.h"
#include "app/features/gamification/arcade/arcade_stats_service.h"
#include "app/features/gamification/arcade/platform/data/arcade_assessment_repository.h"
#include "app/features/gamification/arcade/platform/data/arcade_skills.h"
#include "app/features/gamification/arcade/platform/models/arcade_level_progress.h"
#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"
#include "app/features/gamification/arcade/platform/services/arcade_journal.h"
#include "app/features/gamification/arcade/platform/services/arcade_platform_snapshot.h"

#include <QList>
#include <QString>

// The small shared values of the arcade hub. The categories, age bands, check families,
// sections, availabilities, the skill table and the achievement definitions live beside the
// catalogues that use them; this header gathers them with the rest.

namespace tessaly::arcade {

// What a player may do with a piece of content.
enum class ArcadeContentAvailability { available, planned, wrongLanguage, wrongScope };

// How much a skill insight can say, in the order the insight view picks its texts by.
enum class ArcadeInsightStatus { insufficientEvidence, buildingEvidence, needsAttention };

enum class DevelopmentalStatus { exploring, practising, consistent, ready };

QString developmentalStatusLabel(DevelopmentalStatus status); // "EXPLORING" ...

const QList<ArcadeContentAvailability>& arcadeContentAvailabilities();
const QList<ArcadeInsightStatus>& arcadeInsightStatuses();
const QList<DevelopmentalStatus>& developmentalStatuses();
const QList<DevelopmentalSection>& developmentalSections();

// The text form of a value: the enumeration's name, "." and the value's name
// ("ArcadeCategory.wordProblems").
QString arcadeEnumText(ArcadeCategory value);
QString arcadeEnumText(ArcadeAgeBand value);
QString arcadeEnumText(ArcadeAssessmentFamily value);
QString arcadeEnumText(DevelopmentalSection value);
QString arcadeEnumText(ActivityAvailability value);
QString arcadeEnumText(ArcadeContentAvailability value);
QString arcadeEnumText(ArcadeInsightStatus value);
QString arcadeEnumText(DevelopmentalStatus value);

// The filters of the game catalogue, in catalogue order.
class ArcadeCatalogueFilters {
public:
    // Every check card, coming-soon ones included.
    static QList<ArcadeGameDefinition> assessments();
    // Every practice game that can be played now.
    static QList<ArcadeGameDefinition> playable();
};

// Figures derived from a player's journal at one moment.
class ArcadeSnapshotFigures {
public:
    // The saved rounds in journal order, then the modules of each saved multi-module check in
    // result and module order; reading checks are not rounds.
    static QList<ArcadeGameSession> performanceSessions(const ArcadePlatformSnapshot& snapshot);
    // The best round of each comparable kind (bestKey), keys in the order first met. A round
    // without accuracy and without attempts says nothing; a later round replaces the kept one
    // only with a strictly higher effective accuracy.
    static ArcadeOrderedMap<ArcadeGameSession>
    personalBests(const ArcadePlatformSnapshot& snapshot);
    // gameId, difficulty, language, contentVersion and measurementVersion joined by ":".
    static QString bestKey(const ArcadeGameSession& session);
    // Stored accuracy, else correct / attempts, else none.
    static std::optional<double> effectiveAccuracy(const ArcadeGameSession& session);
    // Every saved round's duration, checks included.
    static qint64 timePlayedMs(const ArcadePlatformSnapshot& snapshot);
    // Saved rounds of games that are no check (an unknown game counts as no check).
    static int gamesPlayed(const ArcadePlatformSnapshot& snapshot);
};

} // namespace tessaly::arcade

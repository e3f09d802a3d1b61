#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tessaly::arcade {

// The game categories, in the order the statistics report them.
enum class ArcadeCategory {
    reading,
    words,
    memory,
    focus,
    maths,
    wordProblems,
    logic,
    brain,
    visual,
    auditory
};

const QList<ArcadeCategory>& arcadeCategories();
QString arcadeCategoryName(ArcadeCategory category); // "reading", "wordProblems", ...
QString arcadeCategoryLabel(ArcadeCategory category);
QString arcadeCategoryDescription(ArcadeCategory category);

// How the launcher opens a game.
enum class ArcadeLauncherKind {
    arcadeMission,
    existingQuandra,
    existingBee,
    existingMemory,
    assessmentBattery,
    quickReadingCheck
};

// "arcade_mission", "existing_quandra", "existing_bee", "existing_memory", "assessment_battery",
// "quick_reading_check".
QString arcadeLauncherKindName(ArcadeLauncherKind kind);

// A built-in arcade game: a practice game or, with `check`, the card of a check.
struct ArcadeGameDefinition {
    QString id;
    QString title;
    QString description;
    ArcadeCategory category = ArcadeCategory::reading;
    QStringList skills; // skill ids, in the order the game reports them
    int lowestDifficulty = 1;
    int highestDifficulty = 5;
    int estimatedMinutes = 3;
    QStringList languages; // "en" and "af"
    QString imageAsset;    // below the asset bundle
    ArcadeLauncherKind launcherKind = ArcadeLauncherKind::arcadeMission;
    // Exactly one of the two holds: an enabled game can be played, a planned one is coming soon.
    bool enabled = false;
    bool planned = false;
    bool isNew = false;
    // Runs its own reward sessions (the word game, the spelling bee, the daroru vera).
    bool existingGame = false;
    bool check = false;

    bool playable() const { return enabled && !planned; }
};

// The arcade's fixed game list, in its catalogue order.
class ArcadeGameRepository {
public:
    static const QList<ArcadeGameDefinition>& all();
    // The game with exactly this id (case-sensitive), or nullptr; the empty id has none.
    static const ArcadeGameDefinition* byId(const QString& id);
};

} // namespace tessaly::arcade

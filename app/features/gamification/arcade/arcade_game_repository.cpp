#include "app/features/gamification/arcade/arcade_game_repository.h"

namespace tessaly::arcade {

namespace {

struct ArcadeGameRow {
    const char* id;
    const char* title;
};

const ArcadeGameRow kArcadeGameRows[] = {
    {"word_rocket", "Word Rocket"},
    {"hangman", "Quan-dra Words"},
    {"spelling_bee", "Spelling Bee"},
    {"memory_match", "Daroru Vera"},
    {"cargo_recall", "Cargo Recall"},
    {"space_radar", "Space Radar"},
    {"meteor_maths", "Meteor Maths"},
    {"alien_riddles", "Alien Patterns"},
    {"colour_clash", "Colour Clash"},
    {"quick_reading_check", "Quick Reading Check"},
    {"mission_supplies", "Mission Supplies"},
    {"space_scan", "Space Scan"},
    {"echo_mission", "Echo Mission"},
    {"story_detective", "Story Detective"},
    {"sight_word_dash", "Sight Word Dash"},
    {"sentence_builder", "Sentence Builder"},
    {"word_builder", "Word Builder"},
    {"alien_sequence", "Alien Sequence"},
    {"asteroid_watch", "Asteroid Watch"},
    {"planet_numbers", "Planet Numbers"},
    {"space_shop", "Space Shop"},
    {"fuel_calculator", "Fuel Calculator"},
    {"code_breaker", "Code Breaker"},
    {"quick_match", "Quick Match"},
    {"hidden_alien", "Hidden Alien"},
    {"laser_tracking", "Laser Tracking"},
    {"sound_match", "Sound Match"},
    {"alien_orders", "Alien Orders"},
    {"full_reading_profile", "Full Reading Profile"},
    {"attention_profile", "Attention & Executive Skills"},
    {"maths_profile", "Maths Ability"},
    {"memory_check", "Memory Check"},
    {"processing_profile", "Processing Speed"},
    {"language_profile", "Language"},
    {"visual_profile", "Visual Processing"},
    {"auditory_profile", "Auditory Processing"},
    {"school_readiness_profile", "School Readiness"},
};

QList<ArcadeGameDefinition> buildArcadeGames() {
    QList<ArcadeGameDefinition> games;
    for (const ArcadeGameRow& row : kArcadeGameRows) {
        const QString id = QString::fromUtf8(row.id);
        // The word game shows its own character; every other game shows Vessa.
        const QString image = id == QStringLiteral("hangman")
                                  ? QStringLiteral("assets/images/lumarok/duvorur.png")
                                  : QStringLiteral("assets/images/lumarok/vessa.png");
        games.append({id, QString::fromUtf8(row.title), image});
    }
    return games;
}

} // namespace

const QList<ArcadeGameDefinition>& ArcadeGameRepository::all() {
    static const QList<ArcadeGameDefinition> games = buildArcadeGames();
    return games;
}

const ArcadeGameDefinition* ArcadeGameRepository::byId(const QString& id) {
    for (const ArcadeGameDefinition& game : all())
        if (game.id == id)
            return &game;
    return nullptr;
}

} // namespace tessaly::arcade

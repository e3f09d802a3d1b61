/*
 * Holds the arcade's built-in games and categories as constant tables and serves them as Qt
 * values. The first call to ArcadeGameRepository::all() turns the game rows into
 * ArcadeGameDefinition objects through buildArcadeGames; later calls, and every byId lookup, read
 * that same finished list. The category functions work from a second table that categoryRow
 * indexes by enumerator value, so its row order has to follow the enum. Both lists are
 * function-local statics, so they are built on first use and then never change, and callers may
 * keep references and pointers into them.
 */
#include "app/features/gamification/arcade/arcade_game_repository.h"

namespace tessaly::arcade {

namespace {

// Bits packed into ArcadeGameRow::flags, one power of two each so that a row can combine them with
// | and buildArcadeGames can test them one by one. For example, kEnabled | kNew | kCheck is 1 + 4
// + 16 = 21, and 21 & kPlanned is 0. A new flag needs the next free bit, 32, and its own line in
// buildArcadeGames, or it has no effect.
enum GameFlag : unsigned {
    kEnabled = 1,
    kPlanned = 2,
    kNew = 4,
    kExisting = 8,
    kCheck = 16,
};

// One game as plain literals, so the table needs no QString construction at program start; the
// conversion waits until buildArcadeGames runs. Rows are filled by position, so the order of these
// fields is part of the table's format: swapping two int fields would still compile and silently
// change every game.
struct ArcadeGameRow {
    // The key that byId compares against. It must stay unique in the table, because a lookup stops
    // at the first match and a later row with the same id could never be found.
    const char* id;
    const char* title;
    const char* description;
    ArcadeCategory category;
    // A row that names fewer than three skills gets null pointers in the remaining places through
    // aggregate initialisation, and a fourth skill does not compile until this size grows.
    const char* skills[3]; // unused places stay null
    // The difficulty range, both ends included. Most rows use 1 to 5, but spelling_bee reaches 13
    // and memory_match 20, so code that uses a game must read its range instead of assuming five
    // steps.
    int lowest;
    int highest;
    int minutes;
    ArcadeLauncherKind launcher;
    // GameFlag bits. Each row sets exactly one of kEnabled and kPlanned, which is what keeps the
    // promise the definition makes about its enabled and planned fields; nothing checks this at
    // run time, so a new row has to respect it.
    unsigned flags;
};

// clang-format off
const ArcadeGameRow kArcadeGameRows[] = {
    {"word_rocket", "Word Rocket", "Match words to their meanings and launch your rocket.", ArcadeCategory::reading, {"vocabulary"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kEnabled | kNew},
    {"hangman", "Quan-dra Words", "Help Duvorur decode a secret signal, one letter at a time.", ArcadeCategory::words, {"spelling", "vocabulary", "decoding"}, 1, 5, 3, ArcadeLauncherKind::existingQuandra, kEnabled | kExisting},
    {"spelling_bee", "Spelling Bee", "Listen, spell and send your words into orbit.", ArcadeCategory::words, {"spelling", "auditory_processing"}, 1, 13, 3, ArcadeLauncherKind::existingBee, kEnabled | kExisting},
    {"memory_match", "Daroru Vera", "Find the matching cargo and grow your memory.", ArcadeCategory::memory, {"visual_memory", "working_memory"}, 1, 20, 3, ArcadeLauncherKind::existingMemory, kEnabled | kExisting},
    {"cargo_recall", "Cargo Recall", "Remember which shape was in a particular position.", ArcadeCategory::memory, {"visual_memory", "spatial_reasoning"}, 1, 5, 2, ArcadeLauncherKind::arcadeMission, kEnabled | kNew},
    {"space_radar", "Space Radar", "Spot friendly signals and pause for the distractions.", ArcadeCategory::focus, {"selective_attention", "inhibition", "sustained_attention"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kEnabled | kNew},
    {"meteor_maths", "Meteor Maths", "Solve the numbers before the meteors reach Vessa.", ArcadeCategory::maths, {"number_sense", "arithmetic", "math_reasoning"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kEnabled | kNew},
    {"alien_riddles", "Alien Patterns", "Continue a shape pattern or number sequence.", ArcadeCategory::logic, {"logic", "pattern_recognition", "problem_solving"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kEnabled | kNew},
    {"colour_clash", "Colour Clash", "Switch your rule and choose the right colour.", ArcadeCategory::brain, {"cognitive_flexibility", "inhibition", "processing_speed"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kEnabled | kNew},
    {"quick_reading_check", "Quick Reading Check", "A short reading and comprehension check with friendly feedback.", ArcadeCategory::reading, {"word_recognition", "comprehension"}, 1, 5, 5, ArcadeLauncherKind::quickReadingCheck, kEnabled | kNew | kCheck},
    {"mission_supplies", "Mission Supplies", "Read a mission and work out the supplies you need.", ArcadeCategory::maths, {"word_problems", "math_reasoning", "problem_solving"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kEnabled | kNew},
    {"space_scan", "Space Scan", "Match a shown shape to the same shape.", ArcadeCategory::focus, {"visual_discrimination", "spatial_reasoning"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kEnabled | kNew},
    {"echo_mission", "Echo Mission", "Listen to a signal, remember it and send it back.", ArcadeCategory::auditory, {"auditory_memory", "sequential_memory", "auditory_discrimination"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned},
    {"story_detective", "Story Detective", "Follow clues to understand a short story.", ArcadeCategory::reading, {"comprehension"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kEnabled | kNew},
    {"sight_word_dash", "Sight Word Dash", "Spot familiar words as they travel across the galaxy.", ArcadeCategory::reading, {"reading_accuracy", "decoding"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned},
    {"sentence_builder", "Sentence Builder", "Put words in order to tell Vessa a story.", ArcadeCategory::words, {"vocabulary", "comprehension"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned},
    {"word_builder", "Word Builder", "Build new words from your letter cargo.", ArcadeCategory::words, {"spelling", "phonics"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned},
    {"alien_sequence", "Alien Sequence", "Remember and repeat an alien signal pattern.", ArcadeCategory::memory, {"sequential_memory", "working_memory"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned},
    {"asteroid_watch", "Asteroid Watch", "Watch for changing signals and stay on course.", ArcadeCategory::focus, {"sustained_attention", "selective_attention"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned},
    {"planet_numbers", "Planet Numbers", "Count, compare and explore number patterns.", ArcadeCategory::maths, {"number_sense", "pattern_recognition"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned},
    {"space_shop", "Space Shop", "Use money clues to plan a mission shopping list.", ArcadeCategory::maths, {"word_problems", "arithmetic"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned},
    {"fuel_calculator", "Fuel Calculator", "Calculate fuel for a journey between planets.", ArcadeCategory::maths, {"word_problems", "math_reasoning"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned},
    {"code_breaker", "Code Breaker", "Use logic to solve a secret space code.", ArcadeCategory::logic, {"logic", "problem_solving"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned},
    {"quick_match", "Quick Match", "Choose matching signals using a changing rule.", ArcadeCategory::brain, {"processing_speed", "cognitive_flexibility"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned},
    {"hidden_alien", "Hidden Alien", "Find the alien hidden among the shapes.", ArcadeCategory::visual, {"visual_discrimination", "selective_attention"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned},
    {"laser_tracking", "Laser Tracking", "Follow a laser through a field of stars.", ArcadeCategory::visual, {"visual_tracking"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned},
    {"sound_match", "Sound Match", "Listen carefully and match the sounds.", ArcadeCategory::auditory, {"auditory_discrimination", "auditory_memory"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned},
    {"alien_orders", "Alien Orders", "Listen to instructions and guide Vessa through them.", ArcadeCategory::auditory, {"auditory_processing", "working_memory"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned},
    {"full_reading_profile", "Full Reading Profile", "A future modular check of reading, decoding and understanding.", ArcadeCategory::reading, {"reading_fluency", "decoding", "comprehension"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned | kCheck},
    {"attention_profile", "Attention & Executive Skills", "Two activities to explore signal spotting and switching rules.", ArcadeCategory::focus, {"sustained_attention", "inhibition", "cognitive_flexibility"}, 1, 5, 6, ArcadeLauncherKind::assessmentBattery, kEnabled | kNew | kCheck},
    {"maths_profile", "Maths Ability", "Explore arithmetic and everyday mission reasoning.", ArcadeCategory::maths, {"number_sense", "arithmetic", "math_reasoning"}, 1, 5, 6, ArcadeLauncherKind::assessmentBattery, kEnabled | kNew | kCheck},
    {"memory_check", "Memory Check", "Remember hidden cargo and discover your recall progress.", ArcadeCategory::memory, {"visual_memory", "spatial_reasoning"}, 1, 5, 3, ArcadeLauncherKind::assessmentBattery, kEnabled | kNew | kCheck},
    {"processing_profile", "Processing Speed", "A future check of quick decisions and response patterns.", ArcadeCategory::brain, {"processing_speed", "cognitive_flexibility"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned | kCheck},
    {"language_profile", "Language", "A future check of vocabulary and language activities.", ArcadeCategory::words, {"vocabulary", "spelling", "comprehension"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned | kCheck},
    {"visual_profile", "Visual Processing", "A future check of shapes, details and spatial patterns.", ArcadeCategory::visual, {"visual_discrimination", "spatial_reasoning"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned | kCheck},
    {"auditory_profile", "Auditory Processing", "A future check of listening, sounds and sequences.", ArcadeCategory::auditory, {"auditory_processing", "auditory_memory"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned | kCheck},
    {"school_readiness_profile", "School Readiness", "A future collection of early learning activities.", ArcadeCategory::reading, {"phonics", "number_sense", "working_memory"}, 1, 5, 3, ArcadeLauncherKind::arcadeMission, kPlanned | kCheck},
};
// clang-format on

struct ArcadeCategoryRow {
    // Repeats the enumerator that the row's position already implies. arcadeCategories reads this
    // field, while categoryRow relies on the position alone, so the two must agree.
    ArcadeCategory category;
    const char* name;
    const char* label;
    const char* description;
};

// Must list the categories in enum order without gaps, since categoryRow uses the enumerator's
// value as the index. wordProblems has the value 5 and therefore sits in the sixth row. Inserting
// an enumerator in the middle means inserting its row at the same place; otherwise every later
// category would show its neighbour's texts.
const ArcadeCategoryRow kArcadeCategoryRows[] = {
    {ArcadeCategory::reading, "reading", "Reading", "Read, understand and explore words"},
    {ArcadeCategory::words, "words", "Words", "Build spelling and vocabulary"},
    {ArcadeCategory::memory, "memory", "Memory", "Remember, recognise and recall"},
    {ArcadeCategory::focus, "focus", "Focus", "Notice the right signals"},
    {ArcadeCategory::maths, "maths", "Maths", "Explore numbers and arithmetic"},
    {ArcadeCategory::wordProblems, "wordProblems", "Word Problems",
     "Solve everyday mission problems"},
    {ArcadeCategory::logic, "logic", "Logic", "Find patterns and solve puzzles"},
    {ArcadeCategory::brain, "brain", "Brain Skills", "Practise switching and quick decisions"},
    {ArcadeCategory::visual, "visual", "Visual Skills", "Spot shapes and details"},
    {ArcadeCategory::auditory, "auditory", "Auditory Skills", "Listen, remember and follow clues"},
};

// Finds the row by direct indexing with no bounds check. The precondition is that the argument is
// one of the declared enumerators; a number cast to ArcadeCategory has to be checked before it
// gets here.
const ArcadeCategoryRow& categoryRow(ArcadeCategory category) {
    return kArcadeCategoryRows[int(category)];
}

// Copies each row into a definition in table order, which becomes the catalogue order seen by
// callers of all().
QList<ArcadeGameDefinition> buildArcadeGames() {
    QList<ArcadeGameDefinition> games;
    for (const ArcadeGameRow& row : kArcadeGameRows) {
        ArcadeGameDefinition game;
        game.id = QString::fromUtf8(row.id);
        game.title = QString::fromUtf8(row.title);
        game.description = QString::fromUtf8(row.description);
        game.category = row.category;
        // Visits all three places and skips the null ones, so word_rocket ends up with one skill
        // and hangman with three, in the order written in the row.
        for (const char* skill : row.skills)
            if (skill)
                game.skills.append(QString::fromUtf8(skill));
        game.lowestDifficulty = row.lowest;
        game.highestDifficulty = row.highest;
        game.estimatedMinutes = row.minutes;
        // Set here and not in the table because it is the same for every game; a game with other
        // languages would need a new column in ArcadeGameRow.
        game.languages = {QStringLiteral("en"), QStringLiteral("af")};
        // The word game shows its own character; every other game shows Vessa.
        game.imageAsset = game.id == QStringLiteral("hangman")
                              ? QStringLiteral("assets/images/lumarok/duvorur.png")
                              : QStringLiteral("assets/images/lumarok/vessa.png");
        game.launcherKind = row.launcher;
        // Each masked value converts to bool as "not zero", so the position of the bit does not
        // matter: for flags 21, the kCheck test yields 16, which becomes true.
        game.enabled = row.flags & kEnabled;
        game.planned = row.flags & kPlanned;
        game.isNew = row.flags & kNew;
        game.existingGame = row.flags & kExisting;
        game.check = row.flags & kCheck;
        games.append(game);
    }
    return games;
}

} // namespace

// Returns the categories in table order, the same as enum order. The reference stays valid until
// the program's statics are destroyed.
const QList<ArcadeCategory>& arcadeCategories() {
    // The lambda runs once, on the first call; C++ guarantees that simultaneous first calls wait
    // for that one initialisation.
    static const QList<ArcadeCategory> all = [] {
        QList<ArcadeCategory> out;
        for (const ArcadeCategoryRow& row : kArcadeCategoryRows)
            out.append(row.category);
        return out;
    }();
    return all;
}

// The name is an identifier, not display text: it is spelled like the enumerator, as in
// "wordProblems", whereas the label of the same row reads "Word Problems". Latin-1 decoding is
// enough because the names are plain ASCII.
QString arcadeCategoryName(ArcadeCategory category) {
    return QString::fromLatin1(categoryRow(category).name);
}

QString arcadeCategoryLabel(ArcadeCategory category) {
    return QString::fromUtf8(categoryRow(category).label);
}

QString arcadeCategoryDescription(ArcadeCategory category) {
    return QString::fromUtf8(categoryRow(category).description);
}

// Uses snake_case spellings that are independent of the enumerator names, so renaming an
// enumerator leaves these strings unchanged.
QString arcadeLauncherKindName(ArcadeLauncherKind kind) {
    // There is no default case, so compilers that check switches over enums can warn when a new
    // launcher kind has no string here.
    switch (kind) {
    case ArcadeLauncherKind::arcadeMission:
        return QStringLiteral("arcade_mission");
    case ArcadeLauncherKind::existingQuandra:
        return QStringLiteral("existing_quandra");
    case ArcadeLauncherKind::existingBee:
        return QStringLiteral("existing_bee");
    case ArcadeLauncherKind::existingMemory:
        return QStringLiteral("existing_memory");
    case ArcadeLauncherKind::assessmentBattery:
        return QStringLiteral("assessment_battery");
    case ArcadeLauncherKind::quickReadingCheck:
        return QStringLiteral("quick_reading_check");
    }
    // Reached only by a value that is not a declared enumerator; the result is then a null string.
    return {};
}

const QList<ArcadeGameDefinition>& ArcadeGameRepository::all() {
    // Built on the first call and const afterwards. byId hands out pointers to the elements of
    // this list, which stay valid only because nothing ever adds to it or reorders it.
    static const QList<ArcadeGameDefinition> games = buildArcadeGames();
    return games;
}

// Scans the list from the front, which is cheap for a few dozen games. The caller does not own the
// result and must not delete it, and has to test for nullptr before using it.
const ArcadeGameDefinition* ArcadeGameRepository::byId(const QString& id) {
    for (const ArcadeGameDefinition& game : all())
        if (game.id == id)
            return &game;
    return nullptr;
}

} // namespace tessaly::arcade

/*
 * Holds the built-in practice packs as fixed data and answers which of them can be played. The
 * packs are built on the first call of skillPacks() and shared from then on; skillPackById() hands
 * out pointers into that same list. Packs name their games by id only, so whether a pack can be
 * played is settled against the game catalogue at each call of skillPackPlayable().
 */
#include "app/features/gamification/arcade/platform/models/skill_packs.h"

namespace tessaly::arcade {

namespace {

// No pack here sets programmeDays or sessionsPerWeek, so all of them run with the defaults of 28
// days and 3 sessions a week.
QList<SkillPackDefinition> buildSkillPacks() {
    SkillPackDefinition reading;
    reading.id = QStringLiteral("reading_booster");
    reading.title = QStringLiteral("Reading Booster");
    reading.description =
        QStringLiteral("Build stronger reading skills through short daily challenges.");
    reading.area = ArcadeCategory::reading;
    reading.checkId = QStringLiteral("quick_reading_check");
    // Both checks name the same game. The packs below leave both ids unset, so code that uses them
    // has to allow for an empty optional.
    reading.secondCheckId = QStringLiteral("quick_reading_check");
    reading.skills = {QStringLiteral("Word recognition"), QStringLiteral("Vocabulary"),
                      QStringLiteral("Spelling"), QStringLiteral("Comprehension")};
    reading.activities = {QStringLiteral("word_rocket"), QStringLiteral("spelling_bee"),
                          QStringLiteral("hangman"), QStringLiteral("story_detective")};

    SkillPackDefinition memory;
    memory.id = QStringLiteral("memory_booster");
    memory.title = QStringLiteral("Memory Booster");
    memory.description =
        QStringLiteral("Remember positions, match pairs and practise ordered recall.");
    memory.area = ArcadeCategory::memory;
    memory.skills = {QStringLiteral("Visual memory"), QStringLiteral("Working memory"),
                     QStringLiteral("Sequential recall")};
    // The repeat is part of the session: cargo_recall is its first and its third game, so the list
    // must not be reduced to distinct ids.
    memory.activities = {QStringLiteral("cargo_recall"), QStringLiteral("memory_match"),
                         QStringLiteral("cargo_recall")};

    SkillPackDefinition focus;
    focus.id = QStringLiteral("focus_booster");
    focus.title = QStringLiteral("Focus Booster");
    focus.description = QStringLiteral("Notice important signals, pause and switch between rules.");
    focus.area = ArcadeCategory::focus;
    focus.skills = {QStringLiteral("Selective attention"), QStringLiteral("Response inhibition"),
                    QStringLiteral("Visual scanning")};
    focus.activities = {QStringLiteral("space_radar"), QStringLiteral("space_scan"),
                        QStringLiteral("colour_clash")};

    SkillPackDefinition spelling;
    spelling.id = QStringLiteral("spelling_booster");
    spelling.title = QStringLiteral("Spelling Booster");
    spelling.description =
        QStringLiteral("Build words, recall spellings and connect words with meaning.");
    spelling.area = ArcadeCategory::words;
    spelling.skills = {QStringLiteral("Spelling recall"), QStringLiteral("Word construction"),
                       QStringLiteral("Vocabulary")};
    spelling.activities = {QStringLiteral("hangman"), QStringLiteral("spelling_bee"),
                           QStringLiteral("word_rocket")};

    SkillPackDefinition maths;
    maths.id = QStringLiteral("maths_booster");
    maths.title = QStringLiteral("Maths Booster");
    maths.description =
        QStringLiteral("Build number confidence, then apply it to everyday problems.");
    maths.area = ArcadeCategory::maths;
    maths.skills = {QStringLiteral("Arithmetic"), QStringLiteral("Number patterns"),
                    QStringLiteral("Word problems")};
    maths.activities = {QStringLiteral("meteor_maths"), QStringLiteral("alien_riddles"),
                        QStringLiteral("mission_supplies")};

    // This order is the one skillPacks() exposes.
    return {reading, memory, focus, spelling, maths};
}

} // namespace

const QList<SkillPackDefinition>& skillPacks() {
    static const QList<SkillPackDefinition> all = buildSkillPacks();
    return all;
}

// The pointer leads into the static list, so it stays valid until the program ends and the caller
// must not delete it.
const SkillPackDefinition* skillPackById(const QString& id) {
    for (const SkillPackDefinition& pack : skillPacks())
        if (pack.id == id)
            return &pack;
    return nullptr;
}

bool skillPackPlayable(const SkillPackDefinition& pack) {
    // Without this test a pack with no activities would pass the loop unchallenged and count as
    // playable.
    if (pack.activities.isEmpty())
        return false;
    for (const QString& id : pack.activities) {
        const ArcadeGameDefinition* game = ArcadeGameRepository::byId(id);
        // An id the catalogue does not know blocks the pack just as a game that is not playable
        // does, and the null test has to come first. One such game is enough to rule out the whole
        // pack.
        if (!game || !game->playable())
            return false;
    }
    return true;
}

} // namespace tessaly::arcade

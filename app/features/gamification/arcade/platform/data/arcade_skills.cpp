/*
 * Keeps the fixed table of skill ids with their display labels and builds from it, on first use,
 * one list that both functions share. The lookup scans that list and returns a pointer to the
 * entry itself, which stays owned by the list. The order of the rows is the order callers see.
 */
#include "app/features/gamification/arcade/platform/data/arcade_skills.h"

namespace tessaly::arcade {

namespace {

struct ArcadeSkillRow {
    const char* id;
    const char* label;
};

// Labels are wording for display and can differ widely from their ids: sustained_attention reads
// "Focus" and inhibition "Pause and choose". Lookups compare the id, so a label can be reworded
// without affecting them.
const ArcadeSkillRow kArcadeSkillRows[] = {
    {"reading_fluency", "Reading fluency"},
    {"reading_accuracy", "Reading accuracy"},
    {"word_recognition", "Word recognition"},
    {"decoding", "Decoding"},
    {"phonics", "Phonics"},
    {"vocabulary", "Vocabulary"},
    {"comprehension", "Comprehension"},
    {"spelling", "Spelling"},
    {"visual_memory", "Visual memory"},
    {"auditory_memory", "Auditory memory"},
    {"working_memory", "Working memory"},
    {"sequential_memory", "Sequential memory"},
    {"sustained_attention", "Focus"},
    {"selective_attention", "Finding the right signal"},
    {"inhibition", "Pause and choose"},
    {"processing_speed", "Quick decisions"},
    {"cognitive_flexibility", "Switching rules"},
    {"number_sense", "Number sense"},
    {"arithmetic", "Arithmetic"},
    {"math_reasoning", "Maths reasoning"},
    {"word_problems", "Word problems"},
    {"logic", "Logic"},
    {"pattern_recognition", "Patterns"},
    {"problem_solving", "Problem solving"},
    {"visual_discrimination", "Spotting details"},
    {"visual_tracking", "Visual tracking"},
    {"spatial_reasoning", "Spatial reasoning"},
    {"auditory_discrimination", "Sound differences"},
    {"auditory_processing", "Listening skills"},
};

} // namespace

const QList<ArcadeSkillDefinition>& arcadeSkillDefinitions() {
    // Filling the list in a lambda lets it be const from the start and ties the work to the first
    // call.
    static const QList<ArcadeSkillDefinition> all = [] {
        QList<ArcadeSkillDefinition> out;
        for (const ArcadeSkillRow& row : kArcadeSkillRows)
            out.append({QString::fromLatin1(row.id), QString::fromUtf8(row.label)});
        return out;
    }();
    return all;
}

const ArcadeSkillDefinition* arcadeSkillById(const QString& id) {
    for (const ArcadeSkillDefinition& skill : arcadeSkillDefinitions())
        if (skill.id == id)
            return &skill;
    return nullptr;
}

} // namespace tessaly::arcade

/*
 * Holds the catalogue of built-in checks as a constant table and turns it, on the first request,
 * into one list of definitions that callers share. Lookups by id walk that list and hand out
 * pointers into it. A row's enabled flag sets both flags that playable() reads, and its module
 * places decide whether the check counts as a battery. The family labels stand apart from the
 * table and come from a switch.
 */
#include "app/features/gamification/arcade/platform/data/arcade_assessment_repository.h"

namespace tessaly::arcade {

namespace {

struct ArcadeCheckRow {
    const char* id;
    const char* title;
    const char* description;
    const char* protocol;
    ArcadeAssessmentFamily family;
    // Two modules is the most a row can name; a check with a third needs a larger array here
    // before its row compiles.
    const char* modules[2]; // unused places stay null
    bool enabled;
};

// clang-format off
const ArcadeCheckRow kArcadeCheckRows[] = {
    {"quick_reading_check", "Quick Reading Check", "Read a short story, explore its meaning and recognise words.", "arcade-reading-v1", ArcadeAssessmentFamily::reading, {}, true},
    {"full_reading_profile", "Full Reading Profile", "A future modular check of reading, decoding and understanding.", "arcade-assessment-v1", ArcadeAssessmentFamily::reading, {}, false},
    {"memory_check", "Memory Check", "Remember cargo positions in a short visual memory activity.", "arcade-assessment-v1", ArcadeAssessmentFamily::memory, {"cargo_recall"}, true},
    {"attention_profile", "Attention & Executive Skills", "Notice target signals, pause for distractions and switch colour rules.", "arcade-assessment-v1", ArcadeAssessmentFamily::attention, {"space_radar", "colour_clash"}, true},
    {"processing_profile", "Processing Speed", "A future check of response speed alongside accuracy.", "arcade-assessment-v1", ArcadeAssessmentFamily::processing, {}, false},
    {"maths_profile", "Maths Ability", "Explore arithmetic and solve supply problems across two activities.", "arcade-assessment-v1", ArcadeAssessmentFamily::maths, {"meteor_maths", "mission_supplies"}, true},
    {"language_profile", "Language", "A future check of vocabulary, sentence construction and language skills.", "arcade-assessment-v1", ArcadeAssessmentFamily::language, {}, false},
    {"visual_profile", "Visual Processing", "A future check of visual discrimination and spatial relationships.", "arcade-assessment-v1", ArcadeAssessmentFamily::visual, {}, false},
    {"auditory_profile", "Auditory Processing", "A future check of listening, sound differences and following instructions.", "arcade-assessment-v1", ArcadeAssessmentFamily::auditory, {}, false},
    {"school_readiness_profile", "School Readiness", "A future set of age-appropriate learning activities.", "arcade-assessment-v1", ArcadeAssessmentFamily::schoolReadiness, {}, false},
};
// clang-format on

QList<ArcadeAssessmentDefinition> buildArcadeChecks() {
    QList<ArcadeAssessmentDefinition> checks;
    for (const ArcadeCheckRow& row : kArcadeCheckRows) {
        ArcadeAssessmentDefinition check;
        check.id = QString::fromLatin1(row.id);
        check.title = QString::fromUtf8(row.title);
        check.description = QString::fromUtf8(row.description);
        check.protocolVersion = QString::fromLatin1(row.protocol);
        check.family = row.family;
        // Null places are skipped: memory_check gets one module, attention_profile two, and
        // quick_reading_check none, so it is playable without being a battery.
        for (const char* module : row.modules)
            if (module)
                check.modules.append(QString::fromLatin1(module));
        check.languages = {QStringLiteral("en"), QStringLiteral("af")};
        check.enabled = row.enabled;
        // Planned is the exact opposite of enabled here. The difficulty range and the trials per
        // module are not in the table and keep the defaults of the definition, 1 to 5 and 8.
        check.planned = !row.enabled;
        checks.append(check);
    }
    return checks;
}

} // namespace

QString arcadeAssessmentFamilyLabel(ArcadeAssessmentFamily family) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a family added without a label. A value outside the enum ends in the empty string below.
    switch (family) {
    case ArcadeAssessmentFamily::reading:
        return QStringLiteral("Reading Ability");
    case ArcadeAssessmentFamily::memory:
        return QStringLiteral("Memory");
    case ArcadeAssessmentFamily::attention:
        return QStringLiteral("Attention & Executive Skills");
    case ArcadeAssessmentFamily::processing:
        return QStringLiteral("Processing Speed");
    case ArcadeAssessmentFamily::maths:
        return QStringLiteral("Maths Ability");
    case ArcadeAssessmentFamily::language:
        return QStringLiteral("Language");
    case ArcadeAssessmentFamily::visual:
        return QStringLiteral("Visual Processing");
    case ArcadeAssessmentFamily::auditory:
        return QStringLiteral("Auditory Processing");
    case ArcadeAssessmentFamily::schoolReadiness:
        return QStringLiteral("School Readiness");
    }
    return {};
}

const QList<ArcadeAssessmentDefinition>& ArcadeAssessmentRepository::all() {
    // C++ builds a function-local static once, even when first calls run concurrently. The list is
    // const afterwards, so the addresses of its elements hold until the program ends.
    static const QList<ArcadeAssessmentDefinition> checks = buildArcadeChecks();
    return checks;
}

const ArcadeAssessmentDefinition* ArcadeAssessmentRepository::byId(const QString& id) {
    // The loop variable has to be a reference: the address handed out is that of the list's own
    // element, while a copy would be gone on return. The caller must not delete it.
    for (const ArcadeAssessmentDefinition& check : all())
        if (check.id == id)
            return &check;
    return nullptr;
}

} // namespace tessaly::arcade

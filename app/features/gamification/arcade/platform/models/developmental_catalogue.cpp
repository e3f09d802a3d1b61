/*
 * Turns the entries of the game catalogue into activities that say what a game trains, which
 * content it uses and at which steps it can be practised. describeActivity() starts from defaults
 * built out of the definition and lets the tables and the id checks replace them. activities()
 * runs it over the whole catalogue on first use and keeps the list, which byId() then searches.
 * The methods of an activity work from its stored fields, so they give the same answer for as long
 * as the activity is unchanged.
 */
#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"

#include "app/features/gamification/arcade/arcade_errors.h"

namespace tessaly::arcade {

namespace {

struct DevelopmentalFixedRow {
    const char* id;
    const char* facet;
    const char* taskFamily;
};

// Keyed by game id. A game without a row keeps the facet and task family that describeActivity()
// derives from its category and id.
const DevelopmentalFixedRow kDevelopmentalFixedRows[] = {
    {"word_rocket", "vocabulary.context", "sentence_gap"},
    {"story_detective", "comprehension.text", "passage_choice"},
    {"space_scan", "visual.matching", "shape_match"},
    {"colour_clash", "attention.switching", "colour_word_rule"},
    {"cargo_recall", "memory.position", "visual_position_recall"},
    {"space_radar", "attention.inhibition", "target_withhold"},
    {"meteor_maths", "maths.arithmetic", "number_operation"},
    {"mission_supplies", "maths.applied", "written_problem"},
    {"alien_riddles", "reasoning.patterns", "pattern_continuation"},
    {"spelling_bee", "language.spelling", "listen_spell"},
    {"hangman", "language.word_recall", "letter_guess"},
    {"memory_match", "memory.visual_pairs", "pair_match"},
};

struct DevelopmentalContentRow {
    const char* id;
    const char* contentVersion;
};

// Consulted for playable games only, so a row for a game that cannot be played has no effect. A
// playable game without a row gets its id and "-v1".
const DevelopmentalContentRow kDevelopmentalContentRows[] = {
    {"spelling_bee", "bee-v1"},
    {"memory_match", "memory-match-v1"},
    {"quick_reading_check", "session-passage-id"},
    {"hangman", "arcade-quandra-v1"},
    {"word_rocket", "word-rocket-v2"},
    {"story_detective", "story-detective-v1"},
};

std::optional<DevelopmentalSection> developmentalSectionOf(const ArcadeGameDefinition& d) {
    // This test must come before the switch, because it places the game under visual whatever its
    // category says.
    if (d.id == u"space_scan")
        return DevelopmentalSection::visual;
    switch (d.category) {
    case ArcadeCategory::reading:
    case ArcadeCategory::words:
        return DevelopmentalSection::language;
    case ArcadeCategory::maths:
    case ArcadeCategory::wordProblems:
        return DevelopmentalSection::maths;
    case ArcadeCategory::visual:
        return DevelopmentalSection::visual;
    case ArcadeCategory::auditory:
        return DevelopmentalSection::auditory;
    case ArcadeCategory::memory:
        return DevelopmentalSection::memory;
    case ArcadeCategory::focus:
    case ArcadeCategory::brain:
        return DevelopmentalSection::attention;
    case ArcadeCategory::logic:
        return DevelopmentalSection::reasoning;
    }
    // Reached only by a category without a case above; the activity then has no primary section.
    return std::nullopt;
}

DevelopmentalActivity describeActivity(const ArcadeGameDefinition& d) {
    DevelopmentalActivity a;
    a.definition = d;
    a.section = developmentalSectionOf(d);
    if (d.id == u"spelling_bee")
        a.furtherSections = {DevelopmentalSection::auditory};

    // The defaults are set first and the loop overwrites them on a match: word_rocket ends with
    // "vocabulary.context" and "sentence_gap".
    a.facet = arcadeCategoryName(d.category) + u'.' + d.id;
    a.taskFamily = d.id;
    for (const DevelopmentalFixedRow& row : kDevelopmentalFixedRows)
        if (d.id == QLatin1String(row.id)) {
            a.facet = QString::fromLatin1(row.facet);
            a.taskFamily = QString::fromLatin1(row.taskFamily);
        }

    if (d.playable()) {
        a.contentVersion = d.id + QStringLiteral("-v1");
        for (const DevelopmentalContentRow& row : kDevelopmentalContentRows)
            if (d.id == QLatin1String(row.id))
                a.contentVersion = QString::fromLatin1(row.contentVersion);
    } else {
        a.contentVersion = QStringLiteral("unpublished");
    }
    // Built from the final task family, so it has to follow the table loop: word_rocket gets
    // "sentence_gap-practice-v1", not a version named after its id.
    a.protocolVersion = a.taskFamily + QStringLiteral("-practice-v1");

    if (d.id == u"space_scan" || d.id == u"colour_clash") {
        a.steps = {1};
    } else if (d.id == u"story_detective") {
        a.steps = {1, 3, 5};
    } else {
        // compatibleStep() reads the first step without a check, so a game that comes this way
        // needs a highestDifficulty of at least 1. A value of 3 gives the steps 1, 2 and 3.
        for (int step = 1; step <= d.highestDifficulty; ++step)
            a.steps.append(step);
    }
    a.limited = !d.existingGame && !d.check;

    // A title or description that is not set here stays an empty optional, which tells it apart
    // from an empty text.
    if (d.id == u"alien_riddles")
        a.title = QStringLiteral("Alien Patterns");
    if (d.id == u"space_scan")
        a.description = QStringLiteral("Match a shown shape to the same shape.");
    else if (d.id == u"cargo_recall")
        a.description = QStringLiteral("Remember which shape was in a particular position.");
    else if (d.id == u"alien_riddles")
        a.description = QStringLiteral("Continue a shape pattern or number sequence.");
    return a;
}

} // namespace

QString developmentalSectionLabel(DevelopmentalSection section) {
    switch (section) {
    case DevelopmentalSection::language:
        return QStringLiteral("Reading & Language");
    case DevelopmentalSection::maths:
        return QStringLiteral("Numbers & Maths");
    case DevelopmentalSection::visual:
        return QStringLiteral("Visual Skills");
    case DevelopmentalSection::auditory:
        return QStringLiteral("Listening & Auditory");
    case DevelopmentalSection::memory:
        return QStringLiteral("Memory & Sequencing");
    case DevelopmentalSection::attention:
        return QStringLiteral("Attention & Self-Regulation");
    case DevelopmentalSection::reasoning:
        return QStringLiteral("Patterns & Reasoning");
    }
    return {};
}

QString activityAvailabilityLabel(ActivityAvailability availability) {
    switch (availability) {
    case ActivityAvailability::playable:
        return QStringLiteral("PLAYABLE");
    case ActivityAvailability::limited:
        return QStringLiteral("LIMITED CONTENT");
    case ActivityAvailability::planned:
        return QStringLiteral("COMING SOON / PLANNED");
    }
    return {};
}

// Planned is decided first, so a limited game that cannot be played yet is reported as planned and
// not as limited.
ActivityAvailability DevelopmentalActivity::availability() const {
    if (!definition.playable())
        return ActivityAvailability::planned;
    return limited ? ActivityAvailability::limited : ActivityAvailability::playable;
}

bool DevelopmentalActivity::countsFor(DevelopmentalSection s) const {
    // An empty optional equals no section, so an activity without a primary section counts only
    // for its further ones.
    return section == s || furtherSections.contains(s);
}

// Relies on the steps being in ascending order, since the last one that fits wins. With steps 1, 3
// and 5, difficulty 4 gives 3 and difficulty 0 gives 1.
int DevelopmentalActivity::compatibleStep(int difficulty) const {
    int chosen = steps.front();
    for (int step : steps)
        if (step <= difficulty)
            chosen = step;
    return chosen;
}

QString DevelopmentalActivity::stepLabel(int step) const {
    // The step is first brought to one the game has, so indexOf() finds it: step 4 becomes 3, at
    // index 1, and reads "Content tier 2". Other games show the number as it was passed.
    if (definition.id == u"story_detective")
        return QStringLiteral("Content tier %1").arg(steps.indexOf(compatibleStep(step)) + 1);
    return QStringLiteral("Practice step %1").arg(step);
}

const QList<DevelopmentalActivity>& DevelopmentalCatalogue::activities() {
    // Built once and unchanged afterwards, so references into the list, such as those byId()
    // returns, stay valid until the program ends.
    static const QList<DevelopmentalActivity> all = [] {
        QList<DevelopmentalActivity> out;
        for (const ArcadeGameDefinition& d : ArcadeGameRepository::all())
            out.append(describeActivity(d));
        return out;
    }();
    return all;
}

const DevelopmentalActivity& DevelopmentalCatalogue::byId(const QString& id) {
    for (const DevelopmentalActivity& a : activities())
        if (a.id() == id)
            return a;
    throw ArcadeStateError(QStringLiteral("No element"));
}

} // namespace tessaly::arcade

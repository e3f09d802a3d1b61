#pragma once

#include "app/features/gamification/arcade/arcade_game_repository.h"

#include <QList>
#include <QString>
#include <optional>

namespace tessaly::arcade {

enum class DevelopmentalSection { language, maths, visual, auditory, memory, attention, reasoning };

QString developmentalSectionLabel(DevelopmentalSection section);

enum class ActivityAvailability { playable, limited, planned };

QString activityAvailabilityLabel(ActivityAvailability availability);

// What a built-in game trains and measures, and the steps at which it can be practised. Derived
// from the game's definition by fixed rules, never stored.
struct DevelopmentalActivity {
    ArcadeGameDefinition definition;
    std::optional<DevelopmentalSection> section;
    QList<DevelopmentalSection> furtherSections;
    QString facet;      // "vocabulary.context"
    QString taskFamily; // "sentence_gap"
    QString contentVersion;
    QString protocolVersion;
    QList<int> steps; // ascending, never empty
    // Runs on the mission engine: neither its own reward sessions nor a check.
    bool limited = false;
    std::optional<QString> title;
    std::optional<QString> description;

    const QString& id() const { return definition.id; }
    ActivityAvailability availability() const;
    bool countsFor(DevelopmentalSection s) const;
    // The highest step not above difficulty; the first step when every step is above it.
    int compatibleStep(int difficulty) const;
    // "Practice step 3"; for the story game "Content tier " and the place, from 1, of the
    // compatible step among its steps.
    QString stepLabel(int step) const;
};

class DevelopmentalCatalogue {
public:
    // One activity per game, in the game catalogue's order.
    static const QList<DevelopmentalActivity>& activities();
    // The activity of a catalogue game; any other id fails with ArcadeStateError "No element".
    static const DevelopmentalActivity& byId(const QString& id);
};

} // namespace tessaly::arcade

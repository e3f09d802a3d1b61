#pragma once

#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"

#include <QList>
#include <QString>

namespace tessaly::arcade {

// One game the player is offered: a built-in definition behind a few read-only properties.
class PlayerCatalogueEntry {
public:
    static PlayerCatalogueEntry bundled(ArcadeGameDefinition definition);

    const ArcadeGameDefinition& definition() const { return definition_; }
    const QString& id() const { return definition_.id; }
    // The primary section of the game's developmental activity.
    DevelopmentalSection section() const;
    // The primary section or one of the further ones.
    bool inSection(DevelopmentalSection section) const;
    // Playable now and offered in the language.
    bool available(const QString& language) const;

private:
    explicit PlayerCatalogueEntry(ArcadeGameDefinition definition)
        : definition_(std::move(definition)) {}
    ArcadeGameDefinition definition_;
};

// The built-in games that are no check, in catalogue order. Further entries are taken for the
// callers' sake and change nothing.
QList<PlayerCatalogueEntry> mergePlayerCatalogue(const QList<PlayerCatalogueEntry>& further = {});

} // namespace tessaly::arcade

/*
 * Wraps built-in game definitions as the entries offered to a player, and answers section
 * questions through the developmental catalogue by game id.
 */
#include "app/features/gamification/arcade/platform/models/player_catalogue.h"

namespace tessaly::arcade {

PlayerCatalogueEntry PlayerCatalogueEntry::bundled(ArcadeGameDefinition definition) {
    return PlayerCatalogueEntry(std::move(definition));
}

// The look-up throws ArcadeStateError for a definition whose id is not in the catalogue; the
// fallback covers only an activity without a section.
DevelopmentalSection PlayerCatalogueEntry::section() const {
    // Every built-in game's category names a section.
    return DevelopmentalCatalogue::byId(definition_.id)
        .section.value_or(DevelopmentalSection::language);
}

bool PlayerCatalogueEntry::inSection(DevelopmentalSection section) const {
    return DevelopmentalCatalogue::byId(definition_.id).countsFor(section);
}

bool PlayerCatalogueEntry::available(const QString& language) const {
    return definition_.playable() && definition_.languages.contains(language);
}

// The parameter is unnamed because the result depends on the built-in catalogue alone.
QList<PlayerCatalogueEntry> mergePlayerCatalogue(const QList<PlayerCatalogueEntry>&) {
    QList<PlayerCatalogueEntry> out;
    for (const ArcadeGameDefinition& d : ArcadeGameRepository::all())
        if (!d.check)
            out.append(PlayerCatalogueEntry::bundled(d));
    return out;
}

} // namespace tessaly::arcade

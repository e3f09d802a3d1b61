#pragma once

#include "app/core/copy_tables.h"
#include "app/features/gamification/arcade/arcade_cosmetic.h"
#include "app/features/gamification/arcade/arcade_game_repository.h"
#include "app/features/gamification/arcade/platform/models/developmental_catalogue.h"
#include "app/features/gamification/arcade/platform/models/skill_packs.h"

#include <QList>
#include <QPair>
#include <QString>
#include <vector>

namespace tessaly::arcade {

// The arcade hub's texts in English and Afrikaans by key (the "arcade_v3" table), with the
// skill labels' Afrikaans names. Cheap to make: made afresh wherever texts are needed.
class ArcadeV3Copy {
public:
    using Values = QList<QPair<QString, QString>>;

    explicit ArcadeV3Copy(bool afrikaans) : afrikaans_(afrikaans) {}
    // Afrikaans only for exactly "af".
    static ArcadeV3Copy forLanguage(const QString& code) {
        return ArcadeV3Copy(code == QLatin1String("af"));
    }

    bool afrikaans() const { return afrikaans_; }
    // The key's text, or the key itself when the table lacks it; then every "{name}" of the
    // values, in order, is replaced by its value.
    QString text(const QString& key, const Values& values = {}) const;
    bool has(const QString& key) const;
    // The same over the hub pages' own table ("arcade_hub_pages").
    QString page(const QString& key, const Values& values = {}) const;
    bool hasPage(const QString& key) const;

    QString game(const ArcadeGameDefinition& definition) const;
    QString gameSummary(const ArcadeGameDefinition& definition) const;
    QString gameInSection(const ArcadeGameDefinition& definition,
                          DevelopmentalSection section) const;
    QString pack(const SkillPackDefinition& pack) const;
    QString packSummary(const SkillPackDefinition& pack) const;
    QString section(DevelopmentalSection section) const;
    QString category(ArcadeCategory category) const;
    QString skill(const QString& label) const;
    // A built-in cosmetic's name and line in the copy's language; a store item from the server
    // keeps its own.
    QString cosmeticName(const ArcadeCosmetic& item) const;
    QString cosmeticDescription(const ArcadeCosmetic& item) const;

    static const std::vector<ui::CopyRow>& rows();

private:
    bool afrikaans_;
};

// "auditory", "reasoning", ...
QString developmentalSectionName(DevelopmentalSection section);

void registerArcadeV3Copy(ui::CopyCatalog& catalog);

} // namespace tessaly::arcade

#pragma once

#include "app/core/copy_tables.h"

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace tessaly::gamification {

// The rewards guide's tables "rewards.base" and "rewards.overrides".
const std::vector<ui::CopyRow>& rewardsBaseRows();
const std::vector<ui::CopyRow>& rewardsOverrideRows();
void registerRewardsCopy(ui::CopyCatalog& catalog);

// The rewards guide's copy (also the family team texts): an override table per language above
// a base table per language.
class RewardsCopy {
public:
    explicit RewardsCopy(bool afrikaans = false) : afrikaans_(afrikaans) {}

    // The language of the nearest enclosing language scope, as the general copy reads it.
    static RewardsCopy of(const QWidget* context);

    bool isAfrikaans() const { return afrikaans_; }
    QString text(const QString& key) const;

    static QStringList baseKeys(bool afrikaans);
    static QStringList overrideKeys(bool afrikaans);

private:
    bool afrikaans_;
};

} // namespace tessaly::gamification

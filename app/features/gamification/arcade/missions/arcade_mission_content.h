#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tessaly::arcade {

// One story question of the story mission.
struct ArcadeStoryItem {
    QString id; // language, "-t", tier, "-", a short name: "en-t1-hat"
    QString passage;
    QString question;
    QString answer;
    QString explanation;
    QString skill;       // "comprehension", "vocabulary", "sequencing" or "inference"
    QStringList options; // the answer first, then three wrong options

    bool operator==(const ArcadeStoryItem&) const = default;
};

// The built-in stories: per language three tiers of eight, tier 1 for levels 1 and 2, tier 2
// for 3 and 4, tier 3 for 5.
struct ArcadeStoryContent {
    // The eight items of the level's tier in table order. The language is read up to its first
    // "-" or "_", case aside ("af-ZA" is Afrikaans); only English and Afrikaans with a level of
    // 1 to 5 are served, anything else fails with ArcadeArgumentError.
    static QList<ArcadeStoryItem> forDifficulty(int level, const QString& language);
    // Every item, English first, in table order.
    static const QList<ArcadeStoryItem>& all();
};

// The built-in sentence words: per language five levels of ten items, each the sentence with
// "___" where the word belongs, the answer and three distractors.
struct ArcadeWordContent {
    // The ten items of the level in table order; the language must be exactly "en" or "af" and
    // the level 1 to 5, else ArcadeArgumentError.
    static QList<QStringList> forDifficulty(const QString& language, int level);
};

} // namespace tessaly::arcade

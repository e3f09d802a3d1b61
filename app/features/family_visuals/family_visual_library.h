#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace tessaly::family {

// One picture of the built-in family catalogue: rewards, chores and the family star name their
// picture by `visualId` (JSON key "visualId").
struct FamilyVisual {
    QString visualId;
    QString label;    // English, shown under the picture
    QString category; // the picker's filter chip
    QString icon;     // the glyph's name; several visuals may share one
    QStringList keywords;

    // The accessible name of the visual's picture.
    QString semantics() const { return label + QStringLiteral(" picture"); }
    // The glyph's picture below the asset bundle: a white shape on transparent, tinted on use.
    QString iconAsset() const { return iconAssetFor(icon); }
    static QString iconAssetFor(const QString& icon) {
        return QStringLiteral("assets/images/family/") + icon + QStringLiteral(".png");
    }

    bool operator==(const FamilyVisual& other) const { return visualId == other.visualId; }
};

// The fixed catalogue of 60 visuals, in its significant order: lookups return the first match,
// suggestions break ties by it and the picker lists "All" in it.
class FamilyVisualLibrary {
public:
    static const std::vector<FamilyVisual>& all();
    // The category chips in order of first appearance in the catalogue.
    static const QStringList& categories();

    // Exact, case-sensitive, untrimmed; nullptr when no visual has the id.
    static const FamilyVisual* byId(const QString& id);
    // "chore_help" for a chore, "reward_surprise" for a reward.
    static const FamilyVisual& fallback(bool chore);
    // byId, or the fallback of the kind for an id outside the catalogue.
    static const FamilyVisual& resolve(const QString& id, bool chore);
    // One to six visuals that fit the title, best first; never empty.
    static QList<FamilyVisual> suggest(const QString& text, bool chore);

    // Lower case, every character other than a-z, 0-9 and space made a space, runs of spaces
    // made one, trimmed.
    static QString normalise(const QString& text);
    // The points `word` earns on a normalised text: its length plus 5 when it stands there as a
    // whole word, optionally with a plural "s"; else 0.
    static int wordScore(const QString& normalised, const QString& word);
};

} // namespace tessaly::family

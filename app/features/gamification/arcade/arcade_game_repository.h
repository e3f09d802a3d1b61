#pragma once

#include <QList>
#include <QString>

namespace tessaly::arcade {

// A built-in arcade game as the family pictures show it: its id, title and character picture.
struct ArcadeGameDefinition {
    QString id;
    QString title;
    QString imageAsset; // below the asset bundle
};

// The arcade's fixed game list, in its catalogue order.
class ArcadeGameRepository {
public:
    static const QList<ArcadeGameDefinition>& all();
    // The game with exactly this id (case-sensitive), or nullptr; the empty id has none.
    static const ArcadeGameDefinition* byId(const QString& id);
};

} // namespace tessaly::arcade

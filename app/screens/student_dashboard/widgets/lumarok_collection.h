#pragma once

#include "app/features/gamification/arcade/razur_wallet.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace tessaly::arcade {
class StoreAssetCache;
}
namespace tessaly::support {
class CopyLookup;
}

namespace tessaly::student_dashboard {

// The learner's collected Lumarok items by kind, the active character marked; always dark.
class LumarokCollection : public QWidget {
    Q_OBJECT
public:
    LumarokCollection(arcade::StoreAssetCache* artwork, arcade::DodarAderur wallet,
                      std::function<void()> visitStore, std::function<void()> switchCharacter,
                      QWidget* parent = nullptr);

    // The wallet's owned items that can be shown: not a retired avatar, with a picture or
    // unlocked by play.
    static QList<arcade::ArcadeCosmetic> collected(const arcade::DodarAderur& wallet);
    const arcade::ArcadeCosmetic& activeCharacter() const { return active_; }
    QString exploringText() const;
    bool offlineHintShown() const;
    // The texts of a group: its heading, then its hint or its tiles' accessibility labels.
    QStringList groupTexts(arcade::CollectionKind kind) const;
    // The accessibility labels of the tiles that say "Exploring now".
    QStringList exploringNowTiles() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build(const support::CopyLookup& copy);

    arcade::StoreAssetCache* artwork_;
    arcade::DodarAderur wallet_;
    std::function<void()> visitStore_;
    std::function<void()> switchCharacter_;
    arcade::ArcadeCosmetic active_;
    QWidget* content_ = nullptr;
    QLabel* exploring_ = nullptr;
    QLabel* offline_ = nullptr;
    QMap<int, QStringList> groups_;
    QStringList exploringNow_;
};

} // namespace tessaly::student_dashboard

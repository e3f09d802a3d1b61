#pragma once

#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/widgets/player_portrait.h"

#include <QString>
#include <QWidget>
#include <optional>

namespace tessaly::arcade {

class SpaceAvatar;
class StoreAssetImage;

// One look as it would appear on the learner: an avatar or frame on the learner's portrait, a
// colour theme as a card, a title as a chip, a badge as its artwork. It sits centred in the
// height it is given.
class CosmeticPreview : public QWidget {
    Q_OBJECT
public:
    enum class Shape { portrait, themeCard, titleChip, badgeArt, keyIcon, noneIcon };

    CosmeticPreview(const widgets::LearnerComponentServices& services, ArcadeCosmetic cosmetic,
                    DodarAderur wallet, std::optional<QString> avatar = std::nullopt,
                    QWidget* parent = nullptr);

    // Shows another look (a card filled again), keeping the parts that still fit.
    void setCosmetic(ArcadeCosmetic cosmetic, DodarAderur wallet,
                     std::optional<QString> avatar = std::nullopt);

    // The wallet the preview draws with: the learner's, with the look bought and equipped in
    // its kind, and nothing that would keep it from showing.
    static DodarAderur previewWallet(const ArcadeCosmetic& cosmetic, const DodarAderur& wallet);
    static Shape shapeFor(const ArcadeCosmetic& cosmetic);

    const ArcadeCosmetic& cosmetic() const { return cosmetic_; }
    Shape shape() const { return shape_; }
    const DodarAderur& wallet() const { return preview_; }
    QColor accent() const;
    // The portrait of an avatar or frame, the artwork of a badge; none otherwise.
    SpaceAvatar* avatar() const { return avatar_; }
    StoreAssetImage* artwork() const { return artwork_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF drawnRect() const;
    void placeParts();

    widgets::LearnerComponentServices services_;
    std::optional<QString> picture_;
    ArcadeCosmetic cosmetic_;
    DodarAderur preview_;
    Shape shape_;
    SpaceAvatar* avatar_ = nullptr;
    StoreAssetImage* artwork_ = nullptr;
};

} // namespace tessaly::arcade

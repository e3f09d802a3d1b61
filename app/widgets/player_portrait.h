#pragma once

#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/gamification/player_honours.h"
#include "app/ui/screen_registry.h"
#include "app/widgets/dashboard_view_mode.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;

namespace tessaly::http {
class HttpTransport;
}
namespace tessaly::arcade {
class ArcadeCloudService;
class ArcadePlayerWatch;
class StoreAssetCache;
class StoreAssetImage;
} // namespace tessaly::arcade
namespace tessaly::gamification {
class RewardsDisplayLoader;
}
namespace tessaly::ui {
class TextLabel;
}

namespace tessaly::widgets {

class FlowLayout;

// What the learner components load and show pictures with. All required.
struct LearnerComponentServices {
    gamification::RewardsDisplayLoader* rewards = nullptr;
    arcade::StoreAssetCache* artwork = nullptr;
    arcade::ArcadeCloudService* cloud = nullptr;
    // Fetches a learner's own picture when it is a web address (no credentials).
    std::shared_ptr<http::HttpTransport> transport;
};
inline const ui::ScreenServiceKey<LearnerComponentServices> kLearnerComponents{
    "learner_components"};

// What a portrait draws, worked out from its inputs alone.
struct PortraitLook {
    QString picture;         // path or address; empty for the letter
    bool ownPicture = false; // the learner's own picture fills the circle; a cosmetic fits whole
    QColor ring;
    double ringWidth = 4;
    double innerMargin = 3;
    bool glow = false;
    std::optional<QString> frameArtwork;
    std::optional<QString> badgeArtwork;
    QString badgeTooltip;
    QString letter;
    QString accessibleName;

    static PortraitLook of(const arcade::DodarAderur& wallet, const std::optional<QString>& avatar,
                           const QString& name, double size, const QColor& ring);
};

// One round portrait of a learner's look.
class PlayerPortrait : public QWidget {
    Q_OBJECT
public:
    PlayerPortrait(const LearnerComponentServices& services, arcade::DodarAderur wallet,
                   std::optional<QString> avatar, QString name, double size, QColor ring,
                   QWidget* parent = nullptr);

    void setWallet(arcade::DodarAderur wallet);
    // Another learner's picture and name, in the look of the wallet shown.
    void setLearner(std::optional<QString> avatar, QString name);
    // A new diameter; the picture is read again at the new size.
    void setSize(double size);
    double size() const { return size_; }
    const PortraitLook& look() const { return look_; }
    const arcade::DodarAderur& wallet() const { return wallet_; }
    bool showsPicture() const { return !picture_.isNull(); }
    // Where the portrait's circle lies inside the widget (a glow and the badge reach beyond).
    QRectF circle() const;

signals:
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void loadPicture();

    LearnerComponentServices services_;
    arcade::DodarAderur wallet_;
    std::optional<QString> avatar_;
    QString name_;
    double size_;
    QColor ringInput_;
    PortraitLook look_;
    QImage picture_;
    quint64 generation_ = 0;
    arcade::StoreAssetImage* frame_ = nullptr;
    arcade::StoreAssetImage* badge_ = nullptr;
};

// A learner's portrait loaded by slug; reloads on the learner's progress changes and shows the
// default look at once on a scope change.
class PlayerAvatar : public QWidget {
    Q_OBJECT
public:
    static constexpr quint32 kRing = 0xFFB3BDE9;
    PlayerAvatar(const LearnerComponentServices& services, QString slug,
                 std::optional<QString> avatar, QString name, double size,
                 QWidget* parent = nullptr);

    void setSlug(QString slug);
    // Another learner: the default look until theirs is read.
    void setLearner(QString slug, std::optional<QString> avatar, QString name);
    void setSize(double size) { portrait_->setSize(size); }
    PlayerPortrait* portrait() const { return portrait_; }
    int loads() const { return counter_; }

signals:
    void walletShown();

private:
    void load();

    LearnerComponentServices services_;
    QString slug_;
    PlayerPortrait* portrait_;
    int counter_ = 0;
};

// A chip of the identity's badge row.
class HonourBadge : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    HonourBadge(QString label, QString tooltip, QString icon, bool highlighted,
                QWidget* parent = nullptr);
    const QString& label() const { return label_; }
    // The chip of another honour, in place.
    void setHonour(const QString& label, const QString& tooltip, const QString& icon,
                   bool highlighted);
    QSize sizeHint() const override;
    void dashboardLookChanged() override { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QString icon_;
    bool highlighted_;
};

// A learner's name with the equipped title, the rank and the earned badges.
class PlayerIdentity : public QWidget, public shared::DashboardLookDependent {
    Q_OBJECT
public:
    PlayerIdentity(const LearnerComponentServices& services, QString slug, QString name,
                   bool compact, QWidget* parent = nullptr);

    void setSlug(QString slug);
    // Another learner: the name alone until their honours are read.
    void setLearner(QString slug, QString name);
    const std::optional<gamification::PlayerHonours>& honours() const { return honours_; }
    // The labels of the badge row, in order (empty while the name stands alone).
    QStringList badgeLabels() const;
    QString titleLine() const;
    QString nameText() const;
    arcade::ArcadePlayerWatch* watch() const { return watch_; }
    void dashboardLookChanged() override { render(); }

signals:
    void honoursShown();

private:
    void load();
    void render();

    LearnerComponentServices services_;
    QString slug_;
    QString name_;
    bool compact_;
    std::optional<gamification::PlayerHonours> honours_;
    int counter_ = 0;
    arcade::ArcadePlayerWatch* watch_;
    QWidget* body_;
    ui::TextLabel* nameLabel_;
    ui::TextLabel* title_;
    QWidget* badges_;
    FlowLayout* flow_;
};

// The glyph standing for an achievement code.
QString badgeIcon(const QString& code);

} // namespace tessaly::widgets

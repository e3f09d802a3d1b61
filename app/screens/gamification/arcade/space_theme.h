#pragma once

#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/widgets/player_portrait.h"

#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace tessaly::arcade {

// The dark space look of the arcade and the screens that borrow it.
namespace space {
inline constexpr quint32 kPage = 0xFF15132D;
inline constexpr quint32 kVeil = 0xFF121029; // at 35 %
inline constexpr quint32 kPanelFill = 0xF0252346;
inline constexpr quint32 kPanelBorder = 0xFF494363;
inline constexpr quint32 kShadow = 0x33100E24;
inline constexpr quint32 kInk = 0xFF211B40;
inline constexpr quint32 kMuted = 0xFFC1BDD7;
inline constexpr quint32 kGold = 0xFFFFD782;
inline constexpr quint32 kIconFill = 0xFF302D53;
inline const QString kFont = QStringLiteral("Sen");
inline const QString kGarden = QStringLiteral("assets/images/arcade/space_garden.png");
inline const QString kCoin = QStringLiteral("assets/images/arcade/razur_coin.png");
inline const QString kDefaultAvatar = QStringLiteral("assets/images/arcade/astronaut_cow.png");
} // namespace space

// The accent of the wallet's equipped colour theme.
QColor arcadeAccent(const DodarAderur& wallet);

// A page on the arcade's backdrop: the given backdrop, else the equipped theme's artwork with
// the veil and (but for "theme_starlight") the accent tint; the page's own widgets on top.
class SpaceBackdrop : public QWidget {
    Q_OBJECT
public:
    // `backdrop` (optional) is drawn instead of the artwork; the backdrop takes ownership.
    SpaceBackdrop(DodarAderur wallet, QWidget* backdrop = nullptr, QWidget* parent = nullptr);

    void setWallet(DodarAderur wallet);
    const DodarAderur& wallet() const { return wallet_; }
    // The layer the page's widgets go on.
    QWidget* content() const { return content_; }
    // Whether the accent tint is drawn (no backdrop given, theme other than starlight).
    bool tinted() const;
    QString artworkPath() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTheme();

    DodarAderur wallet_;
    QWidget* backdrop_;
    QWidget* content_;
    QImage artwork_;
    QString artworkLoaded_;
};

// A rounded translucent panel (radius 28) with a 1-pixel border and a soft shadow.
class SpacePanel : public QFrame {
    Q_OBJECT
public:
    explicit SpacePanel(int padding = 24, std::optional<QColor> fill = std::nullopt,
                        std::optional<QColor> border = std::nullopt, QWidget* parent = nullptr);
    void setBorderColor(std::optional<QColor> border);
    QColor fillColor() const;
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> fill_;
    std::optional<QColor> border_;
};

// A filled arcade action button; disabled without an action.
class SpaceButton : public QPushButton {
    Q_OBJECT
public:
    SpaceButton(const QString& label, std::function<void()> onPressed, const QString& icon,
                QColor color, int fontSize = 14, QWidget* parent = nullptr);
    void setAction(std::function<void()> onPressed);
    void setColor(QColor color);
    QColor color() const { return color_; }

private:
    void restyle();
    std::function<void()> action_;
    QColor color_;
    int fontSize_;
};

// A square tonal icon button (at least 48 by 48, radius 16).
class SpaceIconButton : public QToolButton {
    Q_OBJECT
public:
    SpaceIconButton(const QString& icon, const QString& tooltip, std::function<void()> onPressed,
                    QWidget* parent = nullptr);
    void setAction(std::function<void()> onPressed);

private:
    std::function<void()> action_;
};

// An amount of Razur with the coin: "<amount> RAZUR", or "—" when unavailable.
class RederIruzav : public QWidget {
    Q_OBJECT
public:
    RederIruzav(qint64 amount, std::optional<qint64> units, bool available, double size,
                QWidget* parent = nullptr);
    static QString displayAmount(qint64 amount, std::optional<qint64> units, bool available);
    QString amountText() const;

private:
    QLabel* amount_;
};

// The learner's portrait with the wallet's looks; the astronaut when there is no picture.
class SpaceAvatar : public QWidget {
    Q_OBJECT
public:
    SpaceAvatar(const widgets::LearnerComponentServices& services, DodarAderur wallet,
                std::optional<QString> avatar, double size, QWidget* parent = nullptr);
    void setWallet(DodarAderur wallet);
    widgets::PlayerPortrait* portrait() const { return portrait_; }
    static QString pictureFor(const std::optional<QString>& avatar);

private:
    widgets::PlayerPortrait* portrait_;
};

} // namespace tessaly::arcade

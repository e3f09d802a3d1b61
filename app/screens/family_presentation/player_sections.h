#pragma once

#include "app/features/family_core/family_records.h"
#include "app/widgets/player_portrait.h"

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QVariantAnimation;

namespace tessaly::family {

enum class PlayerSectionKind { learning, family, razur };

// The two colours and the icon of one kind of player section.
struct PlayerSectionStyle {
    QColor bright;
    QColor deep;
    QString icon; // a family glyph name

    static const PlayerSectionStyle& of(PlayerSectionKind kind);
    // Bright on a dark page, deep on a light one.
    QColor foreground(bool dark) const { return dark ? bright : deep; }
    // The surface lightly tinted with the bright colour, opaque.
    QColor background(const QColor& surface) const;
};

// Whether the widget stands on a dark page (the missions look) rather than a light one.
bool playerSectionDark(const QWidget* widget);

// A section's heading: a badge with the kind's icon, the title as a heading and the subtitle.
class PlayerSectionHeader : public QWidget {
    Q_OBJECT
public:
    PlayerSectionHeader(PlayerSectionKind kind, QString title, QString subtitle,
                        QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void restyle();

    PlayerSectionKind kind_;
    QLabel* badge_;
    QLabel* title_;
    QLabel* subtitle_;
};

// The content of one section on the kind's tinted background with a thin bright border.
class PlayerSectionPanel : public QFrame {
    Q_OBJECT
public:
    PlayerSectionPanel(PlayerSectionKind kind, std::vector<QWidget*> content, int padding = 16,
                       QWidget* parent = nullptr);
    QColor backgroundColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlayerSectionKind kind_;
};

// A dark action tile of the practice workspace: icon and forward arrow, title, subtitle.
class PlayerActionTile : public QAbstractButton {
    Q_OBJECT
public:
    PlayerActionTile(QString title, QString subtitle, QIcon icon, QColor colour,
                     std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString subtitle_;
    QColor colour_;
    double glow_ = 0;
    QVariantAnimation* animation_;
};

// The tiles in one or two columns, 12 apart in both directions.
class PlayerActionGrid : public QWidget {
    Q_OBJECT
public:
    explicit PlayerActionGrid(std::vector<QWidget*> tiles, QWidget* parent = nullptr);
    int columns() const { return columns_; }
    double tileWidth() const { return tileWidth_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int place(int width, bool apply) const;

    std::vector<QWidget*> tiles_;
    mutable int columns_ = 1;
    mutable double tileWidth_ = 0;
};

// A family player with the look the child chose, or the plain avatar when the appearance is
// missing or malformed.
class FamilyPlayerAvatar : public QWidget {
    Q_OBJECT
public:
    static constexpr quint32 kAccent = 0xFFB3D8FF;

    FamilyPlayerAvatar(const widgets::LearnerComponentServices& services,
                       const FamilyPlayer& player, double size, QWidget* parent = nullptr);
    // The appearance as a wallet; none when it cannot be used.
    static std::optional<arcade::DodarAderur> appearance(const FamilyPlayer& player);

    // One of them is set.
    widgets::PlayerPortrait* portrait() const { return portrait_; }
    widgets::PlayerAvatar* plainAvatar() const { return plain_; }

private:
    widgets::PlayerPortrait* portrait_ = nullptr;
    widgets::PlayerAvatar* plain_ = nullptr;
};

} // namespace tessaly::family

#pragma once

#include <QFrame>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QPainter;
class QPushButton;
class QVBoxLayout;

namespace tessaly::family {

class FamilyPicture;

// A reward's picture at a width-to-height ratio of 1.22: the bundled team art cropped to
// cover, a gift card on a dark box when that file cannot be read, or the family picture on a
// lavender tint for any other visual. Decorative only.
class TeamRewardPicture : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRatio = 1.22;
    static constexpr int kDecodeWidth = 600;

    explicit TeamRewardPicture(std::optional<QString> visualId, QWidget* parent = nullptr);

    bool hasArt() const { return art_.has_value(); }
    // True when the art file was read; false for the gift-card box and the tinted picture.
    bool showsImage() const { return !image_.isNull(); }
    FamilyPicture* familyPicture() const { return picture_; }
    // Rounds the corners (the stock sheet); a tile rounds only the top ones.
    void setCornerRadius(double radius, bool topOnly);
    // A fixed height instead of the ratio (the stock sheet's 180).
    void setFixedPictureHeight(int height);

    bool hasHeightForWidth() const override { return fixedHeight_ <= 0; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintPicture(QPainter& p) const;

    std::optional<QString> art_;
    QImage image_;
    FamilyPicture* picture_ = nullptr;
    double radius_ = 0;
    bool topOnly_ = true;
    int fixedHeight_ = 0;
};

struct TeamRewardTileInput {
    QString title;
    QString description;
    QString priceLabel;
    std::optional<QString> visualId;
    QString badge;
    std::optional<QString> note;
    QAbstractButton* mainButton = nullptr; // taken over
    QPushButton* secondButton = nullptr;   // taken over
    bool muted = false;
    bool buttonFirst = false;
    std::function<void()> onTap;
};

// One reward: picture with its badge, title, description, price, note and the caller's
// buttons, in a dark rounded panel with a lavender border (fainter when muted).
class TeamRewardTile : public QFrame {
    Q_OBJECT
public:
    explicit TeamRewardTile(TeamRewardTileInput input, QWidget* parent = nullptr);

    bool muted() const { return muted_; }
    // A tile with a tap action takes taps (and shows the pointing hand) only while tappable.
    void setTappable(bool tappable);
    bool tappable() const { return tappable_; }
    QColor borderColour() const;
    TeamRewardPicture* picture() const { return picture_; }
    // The column under the picture, top to bottom.
    QVBoxLayout* column() const { return column_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> onTap_;
    TeamRewardPicture* picture_;
    QVBoxLayout* column_;
    bool muted_;
    bool tappable_ = true;
};

struct TeamRewardGridLayout {
    int columns = 1;
    int childWidth = 0;
};

// Tiles flowing left to right in one to three columns, 14 apart both ways.
class TeamRewardGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 14;

    explicit TeamRewardGrid(std::vector<QWidget*> tiles, QWidget* parent = nullptr);

    // Shows `tiles` in that order; a tile it held before and not now is hidden and stays the
    // caller's. A tile made inside the grid is not styled again.
    void setTiles(std::vector<QWidget*> tiles);

    // One column below 340 or above a text scale of 1.4, three from 700, else two.
    static TeamRewardGridLayout layoutFor(int width, double textScale);
    // The text scale the grid lays out for; the platform's until set.
    void setTextScale(std::optional<double> scale);
    TeamRewardGridLayout currentLayout() const;
    const std::vector<QWidget*>& tiles() const { return tiles_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double textScale() const;
    int heightKey(int width) const;
    int place(int width, bool apply) const;

    std::vector<QWidget*> tiles_;
    std::optional<double> textScale_;
    // Its heights at the last few widths, until a tile or the set of tiles changes: a page's
    // layout asks again and again, and each answer asks every tile.
    mutable QList<QPair<int, int>> heights_;
};

// Cards one under another, `gap` apart, each as tall as it asks at the stack's width, laid out
// as a column of a box layout lays them out. Its measures are kept until a card or the set of
// cards changes, so a long list asks each card once, at the one width it has.
class TeamRewardStack : public QWidget {
    Q_OBJECT
public:
    explicit TeamRewardStack(int gap, QWidget* parent = nullptr);

    // Shows `cards` in that order; a card it held before and not now is hidden and stays the
    // caller's. A card made inside the stack is not styled again.
    void setCards(std::vector<QWidget*> cards);
    const std::vector<QWidget*>& cards() const { return cards_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void changed();
    int place(int width, bool apply) const;

    std::vector<QWidget*> cards_;
    int gap_;
    mutable QList<QPair<int, int>> heights_;
    mutable std::optional<int> minimumWidth_;
};

} // namespace tessaly::family

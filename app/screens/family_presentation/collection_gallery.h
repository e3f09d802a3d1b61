#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;

namespace tessaly::family {

// One list row of a collection card.
struct CollectionRow {
    QWidget* leading = nullptr; // a picture or an icon, taken over
    QString title;
    std::optional<QString> subtitle;
    QString key; // the card's object name
};

// One row framed as a dark rounded card tinted and bordered with its accent colour. Its title
// and subtitle come from outside (a player's name, an item's name and description): each is
// isolated and cut to the card.
class CollectionCard : public QFrame {
    Q_OBJECT
public:
    CollectionCard(CollectionRow row, QColor accent, QWidget* parent = nullptr);
    QString title() const;
    QString subtitle() const;
    const QColor& accent() const { return accent_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accent_;
    // As given: the labels show them isolated.
    QString title_;
    QString subtitle_;
};

// Cards in one to three columns (310 × text scale each), 12 apart, 16 above and below.
class CollectionGallery : public QWidget {
    Q_OBJECT
public:
    explicit CollectionGallery(std::vector<QWidget*> cards, QWidget* parent = nullptr);
    int columns() const { return columns_; }
    double cardWidth() const { return cardWidth_; }
    const std::vector<QWidget*>& cards() const { return cards_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int place(int width, bool apply) const;

    std::vector<QWidget*> cards_;
    mutable int columns_ = 1;
    mutable double cardWidth_ = 0;
};

} // namespace tessaly::family

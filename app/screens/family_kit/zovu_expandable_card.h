#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPropertyAnimation;
class QSpacerItem;
class QVBoxLayout;

namespace tessaly::family {

class ZovuCardGroup;

struct ZovuExpandableCardOptions {
    QString id;     // unique among the group's cards
    QString title;  // shown as given
    QString status; // one line of state under the title, as given
    ZovuCardGroup* group = nullptr;
    QIcon icon;
    QWidget* details = nullptr; // taken over; shown while open
    // Made in the card when it first opens, when no details are given: a closed card then has
    // no hidden widgets to make, style and lay out.
    std::function<QWidget*(QWidget* parent)> makeDetails;
    QWidget* action = nullptr;                    // taken over; shown under the header while closed
    QWidget* picture = nullptr;                   // taken over; shown in place of the icon
    bool featureLayout = false;                   // a large centred header with the picture on top
    QColor accent = QColor::fromRgba(0xFFB6A0FF); // lavender
    // A style sheet that colours every label (the look's) may be over the card: its title and
    // state then keep a one-line colour sheet each, which wins over such a rule. A card known to
    // sit outside the look colours them through their palettes, sparing each a style sheet.
    bool underLook = true;
};

// The header of a card: one tap target, a button for assistive technology.
class ZovuCardHeader : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZovuCardHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A round badge painted in the place the layout keeps for it, the icon centred on it.
    void setBadge(QSpacerItem* place, QColor fill, QPixmap icon);
    // Assistive technology hears the card as an expandable button, expanded while it is open.
    void setExpanded(bool expanded);
    bool expanded() const { return expanded_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSpacerItem* badge_ = nullptr;
    bool expanded_ = false;
    QColor badgeFill_;
    QPixmap badgeIcon_;
};

// The header's "+" / "×": its glyph painted in the card's accent on no background, as a tool
// button styled so would draw it, without a style sheet of its own to parse and match. Under the
// look it keeps the least size the look gives tool buttons.
class ZovuCardToggle : public QAbstractButton {
    Q_OBJECT
public:
    ZovuCardToggle(QColor ink, bool underLook, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont glyphFont() const;

    QColor ink_;
    QSize leastContents_;
};

// A card that opens in place to show its details; its group keeps at most one card open.
class ZovuExpandableCard : public QWidget {
    Q_OBJECT
public:
    explicit ZovuExpandableCard(ZovuExpandableCardOptions options, QWidget* parent = nullptr);

    const QString& id() const { return options_.id; }
    bool isOpen() const { return open_; }
    ZovuCardHeader* header() const { return header_; }
    QAbstractButton* toggleButton() const { return toggle_; }
    QWidget* details() const { return options_.details; }
    // Where details made for the card after it belong: made there, they are styled once, where
    // details handed in and moved there are styled again. Made on first use.
    QWidget* detailsParent();
    // Takes over `details` as the card's details, when none were given.
    void setDetails(QWidget* details);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(bool animate);
    // The region that holds the details, made when first needed.
    QWidget* region();

    ZovuExpandableCardOptions options_;
    QColor accent_;
    QPointer<ZovuCardGroup> group_;
    ZovuCardHeader* header_ = nullptr;
    ZovuCardToggle* toggle_ = nullptr;
    QWidget* region_ = nullptr;
    QPropertyAnimation* grow_ = nullptr;
    bool open_ = false;
};

} // namespace tessaly::family

#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QToolButton;
class QVBoxLayout;

namespace tessaly::family {

class ZovuCardGroup;

struct ZovuExpandableCardOptions {
    QString id;     // unique among the group's cards
    QString title;  // shown as given
    QString status; // one line of state under the title, as given
    ZovuCardGroup* group = nullptr;
    QIcon icon;
    QWidget* details = nullptr;                   // taken over; shown while open
    QWidget* action = nullptr;                    // taken over; shown under the header while closed
    QWidget* picture = nullptr;                   // taken over; shown in place of the icon
    bool featureLayout = false;                   // a large centred header with the picture on top
    QColor accent = QColor::fromRgba(0xFFB6A0FF); // lavender
};

// The header of a card: one tap target, a button for assistive technology.
class ZovuCardHeader : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZovuCardHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A card that opens in place to show its details; its group keeps at most one card open.
class ZovuExpandableCard : public QWidget {
    Q_OBJECT
public:
    explicit ZovuExpandableCard(ZovuExpandableCardOptions options, QWidget* parent = nullptr);

    const QString& id() const { return options_.id; }
    bool isOpen() const { return open_; }
    ZovuCardHeader* header() const { return header_; }
    QToolButton* toggleButton() const { return toggle_; }
    QWidget* details() const { return options_.details; }

private:
    void follow(bool animate);

    ZovuExpandableCardOptions options_;
    QPointer<ZovuCardGroup> group_;
    ZovuCardHeader* header_ = nullptr;
    QToolButton* toggle_ = nullptr;
    QWidget* region_ = nullptr;
    QPropertyAnimation* grow_ = nullptr;
    bool open_ = false;
};

} // namespace tessaly::family

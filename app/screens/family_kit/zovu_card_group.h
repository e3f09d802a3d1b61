#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QScrollBar;
class QWidget;

namespace tessaly::family {

// Which expandable card of one page is open: at most one at a time. Opening or closing a card
// changes the height of what lies above it; the group keeps the tapped card where it was on the
// screen while that change animates, by scrolling the enclosing list by the difference. The page
// that shows the cards owns the group and disposes it with itself.
class ZovuCardGroup : public QObject {
    Q_OBJECT
public:
    explicit ZovuCardGroup(QObject* parent = nullptr);
    ~ZovuCardGroup() override;

    const std::optional<QString>& openId() const { return openId_; }
    int generation() const { return generation_; }
    bool disposed() const { return disposed_; }

    // Opens the card with that id, or closes it when it is the open one, and keeps `card` in
    // place on the screen when it lies in a scrolling list.
    void toggle(const QString& id, QWidget* card);
    // Closes whatever card is open (telling the cards only when one was) and drops any pending
    // position fix.
    void collapse();
    // Drops any pending position fix and leaves the open card open: the page placed its list
    // itself.
    void release();
    // Final: pending position fixes stop at their next step.
    void dispose();

    // One step of keeping a card in place: scrolls `bar` so that `card`'s top is back at
    // `recordedTop` on the screen, within the bar's range, unless it is off by half a pixel or
    // less. True when it scrolled.
    static bool holdCardAt(QWidget* card, QScrollBar* bar, int recordedTop);

Q_SIGNALS:
    void changed();

private:
    struct Fix;
    void keepInPlace(Fix fix);
    void watch(QScrollBar* bar);

    std::optional<QString> openId_;
    // The bar of the list of the last toggle: a person's scroll on it ends that toggle's fix.
    QPointer<QScrollBar> watched_;
    int userScrolledIn_ = -1; // the generation during which a person last scrolled
    int generation_ = 0;
    bool disposed_ = false;
};

} // namespace tessaly::family

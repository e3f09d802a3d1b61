/*
 * Draws one day's roster as a card, either as a list of slot tiles or as one session, and turns
 * clicks and drags of learners into callbacks. build() throws the whole content away and makes it
 * again from in_: header and bins first, then the list or the session panel. The constructor, a
 * change between compact and wide, and a changed dashboard mode run it. A drag carries the
 * learner's slug and origin slot as JSON, which tiles and bins read back before they pass it to
 * dropOnSlot or a bin's callback. moveCurrentSlot moves the clock's mark without a rebuild where
 * it can.
 */
#include "app/widgets/roster_card.h"

#include "app/core/detach.h"
#include "app/core/json.h"
#include "app/core/log.h"
#include "app/core/user_errors.h"
#include "app/ui/adaptive_glass.h"
#include "app/ui/snack_bar.h"
#include "app/ui/text_label.h"
#include "app/ui/ui_capabilities.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/flow_layout.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace tessaly::widgets {

using affiliated::_parseColor;
using affiliated::readableForeground;
using affiliated::TimetableSpecialSession;
using contract::ClassSession;

namespace {

// Decides about drops, the add buttons and how many pills the session view shows; slotCapacity is
// only printed in the count labels.
constexpr int kSlotLimit = 10; // fixed, whatever the capacity shown
const QColor kSessionFallback = QColor::fromRgba(0xFF5FBF3F);
const QColor kSpecialFallback = QColor::fromRgba(0xFFEF6C00);
const QColor kTeal = QColor::fromRgba(0xFF009688);
const QColor kCurrent = QColor::fromRgba(0xFF9C27B0);
const QColor kDragBlue = QColor::fromRgba(0xFF2196F3);

// A row whose leading items stand side by side and whose last item, a wrapping row of its own,
// follows them on the same line when it fits there whole and otherwise takes the full width of
// a line of its own below them.
class LeadThenWrapLayout : public QLayout {
public:
    explicit LeadThenWrapLayout(QWidget* parent) : QLayout(parent) {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(6);
    }
    // The items belong to this layout, because QLayout leaves deleting them to its subclasses.
    // takeAt(0) gives null once the list is empty, and that ends the loop.
    ~LeadThenWrapLayout() override {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    // value() gives null for an index out of range, which is how Qt's walk over a layout's items
    // finds the end.
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same arithmetic as setGeometry() with apply off, so the height announced to the
    // parent is the height the items then take up.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    // The preferred size has everything on one line. Widths of 100, 50 and 200 with the spacing of
    // 6 give 100 + 56 + 206 = 362; the first item adds no spacing because width is still 0.
    QSize sizeHint() const override {
        int width = 0;
        int height = 0;
        for (const QLayoutItem* item : items_) {
            width += item->sizeHint().width() + (width ? spacing() : 0);
            height = std::max(height, item->sizeHint().height());
        }
        return {width, height};
    }
    // Lead items cannot wrap, so their full hinted widths add up, while the last item counts with
    // its minimum width because it can move to its own line. The larger of the two is the
    // narrowest usable width: leads of 100 and 50 make 156, and a trailing minimum of 90 leaves it
    // at 156.
    QSize minimumSize() const override {
        int lead = 0;
        int trailing = 0;
        for (int i = 0; i < items_.size(); ++i) {
            if (i + 1 == items_.size() && items_.size() > 1)
                trailing = items_[i]->minimumSize().width();
            else
                lead += items_[i]->sizeHint().width() + (lead ? spacing() : 0);
        }
        return {std::max(lead, trailing), 0};
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Measures with apply off and places with apply on, and returns the height used in both cases.
    // Lead items keep their hinted sizes and are centred against the tallest of them; the trailing
    // item is settled last, when x shows how much of the line is left.
    int arrange(const QRect& rect, bool apply) const {
        if (items_.isEmpty())
            return 0;
        // A single item has nothing to follow, so -1 makes it a lead item and the trailing part
        // below is skipped.
        const int trailingIndex = items_.size() > 1 ? int(items_.size()) - 1 : -1;
        int x = rect.x();
        int leadHeight = 0;
        for (int i = 0; i < items_.size(); ++i)
            if (i != trailingIndex)
                leadHeight = std::max(leadHeight, items_[i]->sizeHint().height());
        for (int i = 0; i < items_.size(); ++i) {
            if (i == trailingIndex)
                continue;
            const QSize s = items_[i]->sizeHint();
            if (apply)
                items_[i]->setGeometry(
                    QRect(QPoint(x, rect.y() + (leadHeight - s.height()) / 2), s));
            x += s.width() + spacing();
        }
        if (trailingIndex < 0)
            return leadHeight;
        QLayoutItem* trailing = items_[trailingIndex];
        const QSize one = trailing->sizeHint();
        // QRect::right() is one less than the real edge, hence the + 1. In a rectangle at 0 that
        // is 400 wide, one lead of 150 moves x to 156 and leaves 244: a trailing hint of 240 stays
        // on the line, one of 260 goes below.
        const int room = rect.right() + 1 - x;
        if (one.width() <= room) {
            const int height = std::max(leadHeight, one.height());
            if (apply)
                trailing->setGeometry(
                    QRect(QPoint(x, rect.y() + (height - one.height()) / 2), one));
            return height;
        }
        // On its own line the trailing item starts at the left edge and is measured at the full
        // width, since its height depends on where it wraps. A lead line of 36, the spacing of 6
        // and a wrapped height of 70 give 112.
        const int width = rect.width();
        const int height =
            trailing->hasHeightForWidth() ? trailing->heightForWidth(width) : one.height();
        if (apply)
            trailing->setGeometry(
                QRect(rect.x(), rect.y() + leadHeight + spacing(), width, height));
        return leadHeight + spacing() + height;
    }

    QList<QLayoutItem*> items_;
};

// Keeps a sideways-scrolling row as tall as its contents at the width it is given, so chips that
// wrap onto a second line are shown whole instead of squeezed.
class FitRowHeight : public QObject {
public:
    // Parented to the scroll area, so it goes when the area goes. The viewport is watched instead
    // of the area because the viewport's width is the one the row is laid out in.
    FitRowHeight(QScrollArea* area, QWidget* row, std::function<void()> changed)
        : QObject(area), area_(area), row_(row), changed_(std::move(changed)) {
        area->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    // Takes the taller of the row's plain hint and its height at the viewport's width, plus 4. A
    // hint of 38 and a wrapped height of 82 give 86.
    void fit() {
        const int width = area_->viewport()->width();
        const int wanted = std::max(row_->sizeHint().height(),
                                    row_->hasHeightForWidth() ? row_->heightForWidth(width) : 0) +
                           4;
        // Setting the height can resize the viewport and so lead back here. Stopping when the
        // height already fits ends that round and spares the callback.
        if (area_->height() == wanted)
            return;
        area_->setFixedHeight(wanted);
        // The card passes fitTopArea() here, so the area around the header grows or shrinks
        // together with the row.
        if (changed_)
            changed_();
    }

    QScrollArea* area_;
    QWidget* row_;
    std::function<void()> changed_;
};

// Works on a copy of the colour. The clamp keeps computed opacities inside the 0 to 1 that
// setAlphaF() takes.
QColor alpha(QColor c, double a) {
    c.setAlphaF(std::clamp(a, 0.0, 1.0));
    return c;
}

// Writes the opacity as a fraction with three decimals: kTeal at 0.28 becomes
// rgba(0,150,136,0.280).
QString cardCss(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 3);
}

// Seconds show only when they are not zero: 9:05:00 gives 09:05 and 9:05:30 gives 09:05:30.
// slotColour() also hands this text to toneFromKey as the key, so a change of format changes the
// keys as well.
QString clockLabel(const QDateTime& t) {
    const QTime time = t.time();
    QString text = QStringLiteral("%1:%2")
                       .arg(time.hour(), 2, 10, QLatin1Char('0'))
                       .arg(time.minute(), 2, 10, QLatin1Char('0'));
    if (time.second() != 0)
        text += QStringLiteral(":%1").arg(time.second(), 2, 10, QLatin1Char('0'));
    return text;
}

// Turns a stored code into words. Underscores and hyphens become spaces, runs of white space
// collapse, and each word gets a capital first letter while the rest stays as it is. With
// shortUpper, words of up to three characters go to capitals whole, so a1_upper-part becomes A1
// Upper Part. Blank text gives the fallback.
QString words(const QString& text, const QString& empty, bool shortUpper) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return empty;
    t.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    QStringList out;
    for (const QString& word :
         t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (shortUpper && word.size() <= 3)
            out << word.toUpper();
        else
            out << word.left(1).toUpper() + word.mid(1);
    }
    return out.join(QLatin1Char(' '));
}

QLabel* pill(const QString& text, const QColor& fill, const QColor& border, const QColor& ink,
             QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; color: "
                                        "%3; border-radius: 11px; padding: 2px 10px; }")
                             .arg(cardCss(fill), cardCss(border), cardCss(ink)));
    return label;
}

QToolButton* roundButton(const QString& glyph, const QString& tip, const QColor& ink,
                         QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(glyph);
    b->setToolTip(tip);
    // The button's text is a bare glyph, so the tip also serves as the name a screen reader
    // speaks.
    b->setAccessibleName(tip);
    // Drawn in the ink's own tone, so it reads on a light card as on a dark one.
    b->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; "
                                    "border: 1px solid %3; border-radius: "
                                    "16px; min-width: 32px; min-height: 32px; font-size: 15px; } "
                                    "QToolButton:disabled { color: %4; }")
                         .arg(cardCss(ink), cardCss(alpha(ink, 0.12)), cardCss(alpha(ink, 0.25)),
                              cardCss(alpha(ink, 0.3))));
    return b;
}

// Side by side from 600 wide, else stacked full width with gaps of 8.
class ResponsiveRow : public QWidget {
public:
    ResponsiveRow(QList<QWidget*> children, QWidget* parent)
        : QWidget(parent), children_(std::move(children)) {
        // A child that grows after it was placed (a pill whose parts arrive later) asks its
        // layout again.
        auto* layout = new ArrangedLayout(
            this, [this](const QRect& area, bool apply) { return arrange(area.width(), apply); },
            600);
        for (QWidget* c : children_) {
            c->setParent(this);
            layout->addWidget(c);
        }
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return arrange(w, false); }
    QSize sizeHint() const override { return {600, arrange(600, false)}; }
    QSize minimumSizeHint() const override { return {100, 40}; }

private:
    // A child that wraps is measured at the width it will get; the others have one height, taken
    // from their hint.
    int childHeight(QWidget* c, int w) const {
        return c->hasHeightForWidth() ? c->heightForWidth(w) : c->sizeHint().height();
    }
    // Measures or places the children for a width and returns the height needed. The widths go by
    // position: buildSlotTile() passes the time column, the learners and the buttons in that
    // order, and a fourth child would share the width of the third.
    int arrange(int w, bool apply) const {
        if (children_.isEmpty())
            return 0;
        if (w >= 600) {
            const int left = std::min(220, children_[0]->sizeHint().width());
            const int right = children_.size() > 2 ? children_[2]->sizeHint().width() : 0;
            // The first column takes its hint up to 220, the third its full hint, and the middle
            // what is left after two gaps of 12, but at least 80. At a width of 700 with hints of
            // 260 and 90 that makes 220, 366 and 90.
            const int middle = std::max(80, w - left - right - 24);
            const int widths[3] = {left, middle, right};
            int x = 0;
            int h = 0;
            for (int i = 0; i < children_.size(); ++i) {
                const int cw = widths[std::min(i, 2)];
                const int ch = childHeight(children_[i], cw);
                if (apply)
                    children_[i]->setGeometry(x, 0, cw, ch);
                x += cw + 12;
                h = std::max(h, ch);
            }
            return h;
        }
        // Stacked, each child is followed by a gap of 8, the last one included: heights of 60, 40
        // and 34 give 158.
        int y = 0;
        for (QWidget* c : children_) {
            // Measured at the width it will get: a narrower maximum wraps its text sooner.
            const int cw = std::min(w, c->maximumWidth());
            const int ch = childHeight(c, cw);
            if (apply)
                c->setGeometry(0, y, cw, ch);
            y += ch + 8;
        }
        return y;
    }
    QList<QWidget*> children_;
};

// A widget whose height follows its layout's height for width.
class FlowBox : public QWidget {
public:
    explicit FlowBox(QWidget* parent = nullptr) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    // Gives 0 until a layout is set, since the box is created first and its flow layout is put on
    // it afterwards.
    int heightForWidth(int w) const override { return layout() ? layout()->heightForWidth(w) : 0; }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }
};

// The day list: each row is built once it comes within kPrebuiltExtent of the visible area,
// so a long day costs only what is on screen. A row stands in for its tile with an estimated
// height until then.
class LazyRowList : public QWidget {
public:
    static constexpr int kPrebuiltExtent = 900;
    static constexpr int kEstimatedRowHeight = 96;

    // Each row gets a holder at once, so the scroll range spans the whole day from the start,
    // while the builders run later as rows come near. restoreTo is the scroll position to return
    // to; 0 means there is nothing to restore, because a new list starts at the top anyway.
    LazyRowList(QScrollArea* scroll, std::vector<std::function<QWidget*()>> builders,
                std::optional<int> eagerRow, int restoreTo = 0)
        : scroll_(scroll), builders_(std::move(builders)) {
        if (restoreTo > 0)
            restore_ = restoreTo;
        setObjectName(QStringLiteral("roster-slot-list"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        for (std::size_t i = 0; i < builders_.size(); ++i) {
            auto* holder = new QWidget(this);
            auto* inner = new QVBoxLayout(holder);
            inner->setContentsMargins(0, 0, 0, 0);
            holder->setMinimumHeight(kEstimatedRowHeight);
            holders_.push_back(holder);
            column->addWidget(holder);
        }
        // Takes up the spare height of a short day, so that the rows stay together at the top
        // instead of spreading out.
        column->addStretch();
        // The guided tour points at this row's tile, wherever it sits.
        if (eagerRow)
            buildRow(*eagerRow);
        connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
        scroll_->viewport()->installEventFilter(this);
        // Between the tiles a dragged learner still scrolls the list at its edges.
        setAcceptDrops(true);
        // Runs again once control is back in the event loop, when the viewport may have its
        // laid-out size and more rows may be in reach.
        QTimer::singleShot(0, this, [this] { fill(); });
    }

    // Builds the rows in reach one at a time and looks again after each. A built row swaps its
    // estimated height for its real one and so shifts the rows below it; with the layout activated
    // first, the positions compared are the current ones.
    void fill() {
        // Activating the layout or adding a row can change the scroll range and move the bar,
        // which calls fill() again. The flag turns such nested calls away.
        if (filling_)
            return;
        filling_ = true;
        // Each pass builds one row and empties its builder, or stops. As many passes as there are
        // rows, plus a last one that finds nothing, are therefore enough.
        for (std::size_t guard = 0; guard <= holders_.size(); ++guard) {
            layout()->activate();
            // A list built again comes back to where the last one was scrolled.
            const int at = restore_ ? *restore_ : scroll_->verticalScrollBar()->value();
            // With the bar at 1000 and a viewport 600 high, rows that touch the stretch from 100
            // to 2500 are built.
            const int from = at - kPrebuiltExtent;
            const int to = at + scroll_->viewport()->height() + kPrebuiltExtent;
            std::optional<int> next;
            for (std::size_t i = 0; i < holders_.size() && !next; ++i)
                if (builders_[i] && holders_[i]->y() <= to &&
                    holders_[i]->y() + holders_[i]->height() >= from)
                    next = int(i);
            if (!next)
                break;
            buildRow(*next);
        }
        filling_ = false;
        // A viewport without height has not been laid out yet, so the wanted position is kept for
        // a later call. Until then it is restore_, not the bar, that decides which rows are built.
        if (restore_ && scroll_->viewport()->height() > 0) {
            const int target = *restore_;
            // Cleared before setValue(), because the valueChanged signal that follows calls fill()
            // and the card's scroll report, and both must see the list as no longer restoring.
            restore_.reset();
            // The scroll range follows the rows just built once their layouts have run.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            scroll_->verticalScrollBar()->setValue(target);
        }
    }
    // While this is true the card holds back its scroll reports. Positions the bar passes through
    // during a rebuild would otherwise replace the one that is to be restored.
    bool restoring() const { return restore_.has_value(); }
    std::function<void()> onDragHeld;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { held(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { held(event); }
    // A taller viewport shows more rows without moving the scroll bar, so a resize needs a fill of
    // its own. It is queued to run after the resize has been dealt with.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
            QTimer::singleShot(0, this, [this] { fill(); });
        return QWidget::eventFilter(watched, event);
    }

private:
    // Ignoring the event means that the gaps between tiles take no drop, while the callback can
    // still start the scrolling at the edges. Enter events come here too, since QDragEnterEvent
    // derives from QDragMoveEvent.
    void held(QDragMoveEvent* event) {
        if (readRosterDrag(event->mimeData()) && onDragHeld)
            onDragHeld();
        event->ignore();
    }
    // Builds a row once at most; an index out of range or a row already built returns early.
    // Afterwards the holder gives up its estimated 96 and follows the height of the widget put
    // into it.
    void buildRow(int i) {
        if (i < 0 || std::size_t(i) >= builders_.size() || !builders_[i])
            return;
        const auto build = std::move(builders_[i]);
        // A moved-from std::function is left in an unspecified state, so it is emptied by hand.
        // fill() takes a builder that is still set as a row still to be built.
        builders_[i] = nullptr;
        QWidget* row = build();
        holders_[i]->setMinimumHeight(0);
        row->setParent(holders_[i]);
        holders_[i]->layout()->addWidget(row);
    }

    QScrollArea* scroll_;
    std::vector<std::function<QWidget*()>> builders_;
    std::vector<QWidget*> holders_;
    bool filling_ = false;
    std::optional<int> restore_;
};

// The tile of one slot in the day list. It paints its own frame, offers itself to dragged learners
// and hands a drop to the card. placed_ is the number of learners at the time the tile was built
// and is not updated later, whereas dropOnSlot() counts afresh from the card's inputs.
class SlotTile : public QWidget {
public:
    // simplified replaces the gradient with a flat fill and the glow with the card shadow.
    // lowPower also takes away the blue frame under a drag. buildSlotTile() sets simplified
    // whenever lowPower is set, but a long day sets simplified alone.
    struct Look {
        QColor colour;
        bool current = false;
        bool session = false;
        bool simplified = false;
        bool lowPower = false;
    };
    SlotTile(RosterCard* card, int index, int placed, Look look, QWidget* parent)
        : QWidget(parent), card_(card), index_(index), placed_(placed), look_(look) {
        setAcceptDrops(true);
        setObjectName(QStringLiteral("slot_%1").arg(index));
        if (!look.lowPower)
            setAttribute(Qt::WA_StaticContents); // its own repaint layer
        applyCurrentEffect();
    }
    bool hovered() const { return hovered_; }
    bool current() const { return look_.current; }
    // The clock's mark moves in place: the tile's effect, frame and time line, nothing else.
    void setCurrent(bool current, QLabel* time, const QString& range) {
        // The text is set before the early return, so the time line is brought up to date even
        // when the mark itself stays as it was.
        if (time)
            time->setText((current ? QStringLiteral("◉ ") : QStringLiteral("🕒 ")) + range);
        if (look_.current == current)
            return;
        look_.current = current;
        applyCurrentEffect();
        update();
    }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    // Needs a layout. hasHeightForWidth() answers false until there is one, and callers have to
    // ask that first.
    int heightForWidth(int w) const override { return layout()->totalHeightForWidth(w); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double radius = look_.current ? 22 : 16;
        // The inset of 1.5 is half of the widest pen, the current slot's 3, so its stroke is not
        // cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QBrush fill;
        if (look_.current) {
            fill = alpha(kCurrent, 0.25);
        } else if (!look_.simplified) {
            QLinearGradient g(box.topLeft(), box.bottomRight());
            g.setColorAt(0, alpha(look_.colour, look_.session ? 0.22 : 0.12));
            g.setColorAt(1, alpha(look_.colour, look_.session ? 0.12 : 0.07));
            fill = g;
        } else {
            fill = alpha(look_.colour, look_.session ? 0.14 : 0.08);
        }
        QPen border(alpha(look_.colour, look_.session ? 0.6 : 0.35), 1.4);
        // The current slot's frame takes precedence over the hover frame, and its fill ignores
        // hover too, so a drag over that tile leaves its look as it is.
        if (look_.current)
            border = QPen(alpha(Qt::white, 0.6), 3);
        else if (hovered_ && !look_.lowPower)
            border = QPen(alpha(kDragBlue, 0.7), 1.4);
        p.setBrush(fill);
        p.setPen(border);
        p.drawRoundedRect(box, radius, radius);
    }
    void dragEnterEvent(QDragEnterEvent* event) override { consider(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { consider(event); }
    void dragLeaveEvent(QDragLeaveEvent*) override { setHovered(false); }
    void dropEvent(QDropEvent* event) override {
        setHovered(false);
        event->acceptProposedAction();
        // The drag is over, so the scrolling at the edges must end before the card acts on the
        // drop and possibly builds its list again.
        card_->stopDragScroll();
        // The list may have scrolled under a pointer held still since the last move: the
        // learner goes where the pointer is now.
        int index = index_;
        // Walks up from the widget under the pointer to the nearest tile. Its index counts only if
        // the tile belongs to the same card, because an index means a slot of one card. Over a
        // gap, another card or no widget of the application, the drop stays with the tile that
        // received the event.
        if (QWidget* under = QApplication::widgetAt(QCursor::pos())) {
            SlotTile* tile = nullptr;
            for (QWidget* w = under; w && !tile; w = w->parentWidget())
                tile = dynamic_cast<SlotTile*>(w);
            if (tile && tile->card_ == card_)
                index = tile->index_;
        }
        card_->dropOnSlot(index, event->mimeData());
    }

private:
    // Picks the effect from the look: the glow for a current tile with full effects, the card
    // shadow for a current tile with reduced ones, none for the rest. A QWidget holds one graphics
    // effect and deletes the old one when another or null is set, so nothing is deleted here.
    void applyCurrentEffect() {
        if (look_.current && !look_.simplified && !look_.lowPower) {
            auto* glow = new QGraphicsDropShadowEffect(this);
            glow->setColor(alpha(QColor::fromRgba(0xFFE040FB), 0.22));
            glow->setBlurRadius(24);
            glow->setOffset(0, 0);
            setGraphicsEffect(glow);
        } else if (look_.current) {
            ui::applyCardShadow(this);
        } else if (graphicsEffect()) {
            setGraphicsEffect(nullptr);
        }
    }
    // Runs for each enter and move of a drag. The card is told of any roster drag, even one this
    // tile refuses, because a full tile may lie on the way to a free one further down. Only a tile
    // that would take the learner lights up.
    void consider(QDragMoveEvent* event) {
        const auto payload = readRosterDrag(event->mimeData());
        if (payload)
            card_->dragHeldOverList();
        if (payload && slotOffersDrop(*payload, index_, placed_)) {
            event->acceptProposedAction();
            setHovered(true);
        } else {
            event->ignore();
        }
    }
    void setHovered(bool on) {
        if (hovered_ == on)
            return;
        hovered_ = on;
        update();
    }
    RosterCard* card_;
    int index_;
    int placed_;
    Look look_;
    bool hovered_ = false;
};

} // namespace

QString rosterViewModeText(RosterViewMode mode) {
    return mode == RosterViewMode::session ? QStringLiteral("RosterViewMode.session")
                                           : QStringLiteral("RosterViewMode.day");
}

// Packs the slug and the origin slot as a JSON object under kRosterDragMime. readRosterDrag() is
// its counterpart, so the keys must stay the same in both. The object has no parent and belongs to
// the caller until it is handed to a QDrag.
QMimeData* rosterDragData(const QString& slug, int from) {
    auto* data = new QMimeData;
    data->setData(kRosterDragMime, json::dump(Json{{"slug", json::toStd(slug)}, {"from", from}}));
    return data;
}

// No value means that the data is not a roster drag or not a JSON object. An object that lacks a
// key still gives a payload, with that field at its default, so callers have to check the slug
// themselves.
std::optional<RosterDragPayload> readRosterDrag(const QMimeData* data) {
    if (!data || !data->hasFormat(kRosterDragMime))
        return std::nullopt;
    const auto decoded = json::parse(data->data(kRosterDragMime));
    if (!decoded || !decoded->is_object())
        return std::nullopt;
    RosterDragPayload payload;
    // A slug that is not text is kept as its JSON text, so the number 42 becomes the text 42. A
    // missing or null slug leaves the field as it was.
    const auto slug = decoded->find("slug");
    if (slug != decoded->end() && !slug->is_null())
        payload.slug =
            slug->is_string() ? json::toQString(*slug) : QString::fromUtf8(json::dump(*slug));
    const auto from = decoded->find("from");
    // The origin may be a whole number or digits in a text: 7 and " 7 " both give 7, while the
    // text x gives -1. Slots count from 0, so -1 equals none of them and slotOffersDrop() does not
    // take such a drag for one from the same slot.
    if (from != decoded->end()) {
        if (from->is_number_integer())
            payload.from = json::asWhole<int>(*from).value_or(-1);
        else if (from->is_string()) {
            bool ok = false;
            const int value = json::toQString(*from).trimmed().toInt(&ok);
            payload.from = ok ? value : -1;
        }
    }
    return payload;
}

// Shows a picture of the pill under the pointer and waits in a nested event loop until the drag
// ends, so drop handlers run before this returns. The QDrag takes over the mime data.
Qt::DropAction startRosterDrag(QWidget* pill, const QString& slug, int from) {
    auto* drag = new QDrag(pill);
    drag->setMimeData(rosterDragData(slug, from));
    drag->setPixmap(pill->grab());
    return drag->exec(Qt::MoveAction);
}

// Takes one or two digits for the hour and exactly two for the minute, with blanks around them
// allowed. On the given day 9:05 becomes 09:05, while 9:5, 24:00 and 12:60 give no value.
std::optional<QDateTime> specialSessionStart(const QString& startTime, const QDate& baseDay) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const auto m = form.match(startTime.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).toInt();
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return QDateTime(baseDay, QTime(hours, minutes), Qt::LocalTime);
}

// Merges slots and special sessions into one list ordered by start. A slot row has an index and no
// special session, a special row the reverse, and buildDayView() tells them apart by the index.
// Without slots there are no rows, even if special sessions exist, because the first slot supplies
// the date.
QList<RosterDisplayRow> buildDisplayRows(const QList<QDateTime>& starts,
                                         const std::function<qint64(int)>& slotMinutes,
                                         const QList<TimetableSpecialSession>& specials) {
    QList<RosterDisplayRow> rows;
    if (starts.isEmpty())
        return rows;
    const QDate base = starts.first().date();
    for (int i = 0; i < starts.size(); ++i)
        rows.append({i, starts[i], slotMinutes ? slotMinutes(i) : 0, std::nullopt});
    // A special session whose start time cannot be read gets no row. The others are placed on the
    // date of the first slot, so that they sort in among the slots.
    for (const auto& special : specials)
        if (const auto start = specialSessionStart(special.startTime, base))
            rows.append({std::nullopt, *start, special.durationMinutes, special});
    // On equal starts the special session comes first: slots at 09:00 and 10:00 with a special
    // session at 10:00 give 09:00, the special session, 10:00. Rows that still tie keep the order
    // in which they were added, which is what the stable sort is for.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RosterDisplayRow& a, const RosterDisplayRow& b) {
                         if (a.start != b.start)
                             return a.start < b.start;
                         return a.special.has_value() && !b.special.has_value();
                     });
    return rows;
}

// A known short day before a comma is written out, so "Mon, week 2" gives Monday. Otherwise the
// text before a bullet is used, so "Week 2 • Tue" gives Week 2, and failing that the whole trimmed
// label. The match respects case: "mon, week 2" comes back whole. A blank label gives Day.
QString primaryDayLabel(const QString& dayLabel) {
    static const QStringList shortDays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const QStringList fullDays{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                      "Friday", "Saturday", "Sunday"};
    const QString label = dayLabel.trimmed();
    if (label.isEmpty())
        return QStringLiteral("Day");
    const auto comma = label.indexOf(QLatin1Char(','));
    if (comma > 0) {
        const auto day = shortDays.indexOf(label.left(comma).trimmed());
        if (day >= 0)
            return fullDays[day];
    }
    const auto bullet = label.indexOf(QStringLiteral("•"));
    if (bullet > 0)
        return label.left(bullet).trimmed();
    return label;
}

QString formatSessionLanguage(const QString& text) {
    return words(text, QStringLiteral("Language"), false);
}

// Unlike the language, a level has its short words put in capitals: a2 gives A2 and b1_plus gives
// B1 Plus.
QString formatSessionLevel(const QString& text) {
    return words(text, QStringLiteral("Level"), true);
}

// Lists the slots worth stepping through, those with learners or a linked session, in rising
// order. With five slots, learners in 1 and a session in 3, that is 1 and 3. If none qualifies,
// all slots are listed, so the result is empty only for a slotCount of 0; callers rely on this
// when they use first().
QList<int> sessionSlotIndices(int slotCount, const QHash<int, QList<roster::RosterEntry>>& students,
                              const std::function<std::optional<ClassSession>(int)>& linked) {
    QList<int> indices;
    for (int i = 0; i < slotCount; ++i)
        if (!students.value(i).isEmpty() || (linked && linked(i)))
            indices << i;
    if (indices.isEmpty())
        for (int i = 0; i < slotCount; ++i)
            indices << i;
    return indices;
}

// From the eighth row on, the day view drops gradients and glow even where full effects are
// allowed. Special sessions count as rows here, since buildSlotTile() passes the number of display
// rows. The session view goes by lowPower alone.
bool preferFastScrollEffects(bool lowPower, RosterViewMode view, int rowCount) {
    return lowPower || (view == RosterViewMode::day && rowCount > 7);
}

// placed is the count before the drop, so a slot with 9 learners offers itself and one with 10
// does not. The slot the learner came from refuses, as does a payload without a slug.
bool slotOffersDrop(const RosterDragPayload& payload, int slotIndex, int placed) {
    return payload.from != slotIndex && placed < kSlotLimit && !payload.slug.isEmpty();
}

// growth_ runs from 0 at rest to 1 under a drag and sets the size and strength of the circle in
// paintEvent(). The animation only moves that number, over 180 ms, and asks for a repaint at each
// step.
RoundDropTarget::RoundDropTarget(QString label, QString imageAssetPath, QColor color,
                                 std::function<void(const RosterDragPayload&)> onAccept,
                                 bool lowPower, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), color_(std::move(color)),
      onAccept_(std::move(onAccept)), lowPower_(lowPower) {
    setAcceptDrops(true);
    setAccessibleName(label_);
    setAttribute(Qt::WA_TranslucentBackground);
    // At full growth the circle is 140 across around a centre 72 from the top, so it ends at 142.
    // That is where the label's strip begins, 26 above the bottom of 168.
    setFixedSize(150, 168);
    image_.load(QDir(utils::AssetManifestCache::bundleFolder()).filePath(imageAssetPath));
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(180);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        growth_ = v.toDouble();
        update();
    });
}

void RoundDropTarget::setHovered(bool hovered) {
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    const double target = hovered ? 1.0 : 0.0;
    if (!lowPower_) {
        // Starts from the growth reached so far, so a drag that leaves early does not make the
        // circle jump: at 0.4 it shrinks from 0.4 to 0.
        animation_->stop();
        animation_->setStartValue(growth_);
        animation_->setEndValue(target);
        animation_->start();
    } else {
        growth_ = target;
        update();
    }
}

void RoundDropTarget::dragEnterEvent(QDragEnterEvent* event) {
    if (!readRosterDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setHovered(true);
}

void RoundDropTarget::dragLeaveEvent(QDragLeaveEvent*) {
    setHovered(false);
}

void RoundDropTarget::dropEvent(QDropEvent* event) {
    setHovered(false);
    event->acceptProposedAction();
    acceptDrop(event->mimeData());
}

// Reads the data again on its own, so it does not depend on an enter event having come first. A
// payload with an empty slug is passed on as well; the callbacks made in buildBins() check for
// that.
void RoundDropTarget::acceptDrop(const QMimeData* data) {
    const auto payload = readRosterDrag(data);
    if (payload && onAccept_)
        onAccept_(*payload);
}

void RoundDropTarget::paintEvent(QPaintEvent*) {
    const auto& palette = shared::DashboardViewScope::paletteOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The circle grows from 120 to 140 and the picture from 90 to 110, so the band of 15 between
    // them keeps its width.
    const double circle = 120 + 20 * growth_;
    const double picture = 90 + 20 * growth_;
    const QPointF centre(width() / 2.0, 72);
    if (growth_ > 0) {
        QRadialGradient glow(centre, circle / 2 + (lowPower_ ? 8 : 16));
        glow.setColorAt(0.7, alpha(color_, (lowPower_ ? 0.2 : 0.4) * growth_));
        glow.setColorAt(1, alpha(color_, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(centre, circle / 2 + 16, circle / 2 + 16);
    }
    p.setBrush(alpha(color_, 0.15 + 0.15 * growth_));
    p.setPen(QPen(alpha(color_, 0.6 + 0.3 * growth_), 3));
    p.drawEllipse(centre, circle / 2, circle / 2);
    if (!image_.isNull()) {
        QPainterPath clip;
        clip.addEllipse(centre, picture / 2, picture / 2);
        // The round clip must be gone before the label is drawn, since the label lies below the
        // circle and would be cut away.
        p.save();
        p.setClipPath(clip);
        p.drawImage(QRectF(centre.x() - picture / 2, centre.y() - picture / 2, picture, picture),
                    image_);
        p.restore();
    }
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    const QRectF text(0, height() - 26, width(), 22);
    const bool classic = palette.mode == shared::DashboardViewMode::classic;
    // Outside the classic look the label is white, so a dark copy shifted by one pixel is drawn
    // under it to set it off from light backgrounds.
    if (!classic) {
        p.setPen(QColor(0, 0, 0, 160));
        p.drawText(text.translated(1, 1), Qt::AlignCenter, label_);
    }
    p.setPen(classic ? palette.textPrimary : QColor(Qt::white));
    p.drawText(text, Qt::AlignCenter, label_);
}

RosterCard::RosterCard(RosterCardInputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)) {
    // root_ and notices_ have to exist before build(), which adds the content to the first and
    // raises the second.
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 0, 0, 0);
    notices_ = new ui::SnackBarHost(this);
    build();
}

QString RosterCard::notice() const {
    return notices_->currentText();
}

void RosterCard::showNotice(const QString& text) {
    notices_->showNotice(text, 4000);
}

// Null for a slot without a built tile. Rows well outside the visible area may not be built yet,
// and the session view has no tiles.
QWidget* RosterCard::slotTile(int index) const {
    return tiles_.value(index);
}

// Looked up by the English label, such as Catch-Up, whatever wording say() has put on the bin.
RoundDropTarget* RosterCard::bin(const QString& label) const {
    return bins_.value(label);
}

// One entry for each row of the day list, in order, where an entry without a value is a special
// session. Empty in the session view.
QList<std::optional<int>> RosterCard::dayRows() const {
    return rows_;
}

void RosterCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool compact = width() < 600;
    // Only crossing the width of 600 rebuilds, because a rebuild throws away the tiles already
    // made. It has to come before the steps below, which look up parts of the content by name and
    // must find the new ones.
    if (compact != compact_) {
        compact_ = compact;
        build();
    }
    // The header block and the bins never take more than two thirds of the card.
    if (auto* top = findChild<QScrollArea*>(QStringLiteral("roster-top")))
        top->setMaximumHeight(std::max(120, height() * 2 / 3));
    fitTopArea();
    if (auto* veil = findChild<QWidget*>(QStringLiteral("roster-loading-veil")))
        veil->setGeometry(content_->rect());
}

// Falls back to the English text when there is no copy function or when it returns nothing, so a
// wording that is not there does not leave a label blank.
QString RosterCard::say(const QString& english) const {
    if (!in_.copy)
        return english;
    const QString shown = in_.copy(english);
    return shown.isEmpty() ? english : shown;
}

// The minimum height follows the contents, so the header and the bins show whole while they fit.
// It stops at the same limit as the maximum height, and beyond that the area scrolls. In a card
// 600 high the limit is 400, so contents of 450 get 400; in a very low card the limit is 120.
void RosterCard::fitTopArea() {
    QScrollArea* top = topArea_;
    if (!top || !top->widget())
        return;
    top->setMinimumHeight(
        std::min(top->widget()->sizeHint().height(), std::max(120, height() * 2 / 3)));
}

// From 09:00 with 45 minutes and " - " as separator this gives "09:00 - 09:45". Without
// slotMinutes the duration is 0 and both times are the same. An index outside the day gives the
// text for no session.
QString RosterCard::rangeLabel(int index, const QString& separator) const {
    if (index < 0 || index >= in_.slotTimes.size())
        return say(QStringLiteral("No session"));
    const QDateTime start = in_.slotTimes[index];
    const qint64 minutes = in_.slotMinutes ? in_.slotMinutes(index) : 0;
    return clockLabel(start) + separator + clockLabel(start.addSecs(minutes * 60));
}

// The colour of a linked session wins. Otherwise the start time is the key for toneFromKey, so
// slots that begin at the same time of day ask for the same tone on any day. An index outside the
// day gives an empty key, and without toneFromKey a fixed grey-blue is used.
QColor RosterCard::slotColour(int index) const {
    const auto session = in_.sessionForSlot ? in_.sessionForSlot(index) : std::nullopt;
    if (session)
        return _parseColor(session->colour, kSessionFallback);
    const QString key =
        index >= 0 && index < in_.slotTimes.size() ? clockLabel(in_.slotTimes[index]) : QString();
    return in_.toneFromKey ? in_.toneFromKey(key) : QColor::fromRgba(0xFFB0BEC5);
}

// Starts the coroutine for a slot and returns without waiting for it. The click handlers cannot
// await anything, so the task is detached, and an exception thrown while it runs ends up in the
// log with the name given in what.
void RosterCard::awaitCallback(const std::function<QCoro::Task<void>(int)>& callback, int index,
                               const QString& what) {
    if (!callback)
        return;
    // Captures nothing and takes the task and the text as parameters. A coroutine keeps its
    // parameters in its own frame, whereas captures live in the lambda object, which is gone as
    // soon as this function returns.
    const auto run = [](QCoro::Task<void> task, QString what) -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            debugLog(QStringLiteral("💥 ") + what + QStringLiteral(" failed: ") +
                     logErrorText(std::current_exception()) + QStringLiteral("\n") +
                     QStringLiteral("(no stack trace)"));
        }
    };
    async::detach(QStringLiteral("roster-card"), run(callback(index), what));
}

void RosterCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The mode in force when the card is shown can differ from the one it was built with. Only
    // then is it built again, since colours and inks are fixed while building.
    if (builtMode_ != shared::DashboardViewScope::of(this).mode)
        build();
}

void RosterCard::build() {
    builtMode_ = shared::DashboardViewScope::of(this).mode;
    // The scroll timer, dayScroll_, tiles_ and bins_ refer to widgets inside content_, so they are
    // stopped or cleared before the old content is deleted further down.
    stopDragScroll();
    dayScroll_ = nullptr;
    tiles_.clear();
    bins_.clear();
    rows_.clear();
    if (content_) {
        // The header's outside widgets belong to the dashboard: take them back out first.
        if (in_.headerControls)
            in_.headerControls->setParent(nullptr);
        if (in_.headerCaption)
            in_.headerCaption->setParent(nullptr);
        delete content_;
    }
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* top = new QWidget(inner);
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    topColumn->addWidget(buildHeader());
    topColumn->addWidget(buildBins());
    auto* topScroll = new QScrollArea(inner);
    topScroll->setObjectName(QStringLiteral("roster-top"));
    topArea_ = topScroll;
    topScroll->setWidget(top);
    topScroll->setWidgetResizable(true);
    topScroll->setFrameShape(QFrame::NoFrame);
    topScroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget { "
                       "background: transparent; }"));
    topScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A rebuild at an unchanged size brings no resize event for the card, so the limit from
    // resizeEvent() is applied here as well.
    topScroll->setMaximumHeight(std::max(120, height() * 2 / 3));
    fitTopArea();
    column->addWidget(topScroll);
    QWidget* slotArea =
        in_.viewMode == RosterViewMode::session ? buildSessionView() : buildDayView();
    column->addWidget(slotArea, 1);

    ui::AdaptiveGlassContainer::Style style;
    style.cornerRadius = 26;
    style.padding = QMargins(0, 0, 0, 0);
    style.fill = alpha(in_.accentColour, 0.12);
    style.border = alpha(in_.accentColour, 0.28);
    style.blurSigma = 10;
    content_ = new ui::AdaptiveGlassContainer(inner, style, !in_.lowPower, this);
    root_->addWidget(content_);

    // The veil is for a first load of the day view. Once learners are known, a reload shows only
    // the small bar in the header and leaves the list readable.
    if (in_.isLoading && in_.studentsBySlot.isEmpty() && in_.viewMode == RosterViewMode::day) {
        auto* veil = new QWidget(content_);
        veil->setObjectName(QStringLiteral("roster-loading-veil"));
        veil->setAttribute(Qt::WA_StyledBackground);
        veil->setStyleSheet(QStringLiteral("#roster-loading-veil { background: rgba(0,0,0,0.25); "
                                           "border-radius: 26px; }"));
        auto* centre = new QVBoxLayout(veil);
        auto* busy = new QProgressBar(veil);
        busy->setRange(0, 0);
        busy->setFixedWidth(120);
        busy->setTextVisible(false);
        centre->addWidget(busy, 0, Qt::AlignCenter);
        // The veil is in no layout, so its geometry is set by hand, here and again in
        // resizeEvent().
        veil->setGeometry(content_->rect());
        veil->raise();
        veil->show();
    }
    // A widget added later is stacked above its older siblings, so the notices would be hidden
    // behind the new content.
    notices_->raise();
}

// Stacks the day row, the row of chips, the session navigator in the session view, and the
// caption. headerControls and headerCaption come from outside and become children of this header
// when they are added, which is why build() has to take them out before it deletes the content.
QWidget* RosterCard::buildHeader() {
    const auto& palette = shared::DashboardViewScope::paletteOf(this);
    const bool classic = palette.mode == shared::DashboardViewMode::classic;
    const QColor ink = classic ? palette.textPrimary : QColor(Qt::white);
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* first = new QHBoxLayout;
    auto* previous =
        roundButton(QStringLiteral("‹"), say(QStringLiteral("Previous day")), ink, header);
    // The handlers look at in_ when the button is clicked, and a callback that is not set makes
    // the click do nothing. The other navigation buttons work in the same way.
    connect(previous, &QToolButton::clicked, this, [this] {
        if (in_.onPreviousDay)
            in_.onPreviousDay();
    });
    auto* day = new QPushButton(header);
    day->setObjectName(QStringLiteral("roster-day-pill"));
    day->setText(QStringLiteral("📅 ") + say(primaryDayLabel(in_.dayLabel)) +
                 (in_.isToday ? QStringLiteral("   ") + say(QStringLiteral("Today")) : QString()));
    day->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: 1px solid %2; color: "
                       "%3; border-radius: 16px; padding: 6px 14px; font-weight: "
                       "600; text-align: left; }")
            .arg(cardCss(alpha(kTeal, 0.28)), cardCss(alpha(kTeal, 0.7)), cardCss(ink)));
    day->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(day, &QPushButton::clicked, this, [this] {
        if (in_.onPickDay)
            in_.onPickDay();
    });
    auto* next = roundButton(QStringLiteral("›"), say(QStringLiteral("Next day")), ink, header);
    connect(next, &QToolButton::clicked, this, [this] {
        if (in_.onNextDay)
            in_.onNextDay();
    });
    first->addWidget(previous);
    first->addWidget(day, 1);
    first->addWidget(next);
    // Made on demand because its place depends on the width: the first row on a wide card, the
    // second on a compact one. A card that already shows today has no such button.
    const auto todayButton = [this, header, ink] {
        auto* today = new QPushButton(say(QStringLiteral("Today")), header);
        today->setObjectName(QStringLiteral("roster-today"));
        today->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: "
                                            "rgba(255,255,255,0.1); border: 1px solid "
                                            "rgba(255,255,255,0.3); border-radius: 14px; padding: "
                                            "4px 12px; }")
                                 .arg(cardCss(ink)));
        connect(today, &QPushButton::clicked, this, [this] {
            if (in_.onToday)
                in_.onToday();
        });
        return today;
    };
    if (!in_.isToday && !compact_)
        first->addWidget(todayButton());
    if (in_.isLoading) {
        auto* busy = new QProgressBar(header);
        busy->setRange(0, 0);
        busy->setFixedSize(40, 6);
        busy->setTextVisible(false);
        first->addWidget(busy);
    }
    column->addLayout(first);

    auto* secondRow = new QWidget;
    auto* second = new LeadThenWrapLayout(secondRow);
    auto* toggle = new QWidget(secondRow);
    toggle->setObjectName(QStringLiteral("roster-view-toggle"));
    auto* chips = new QHBoxLayout(toggle);
    chips->setContentsMargins(4, 4, 4, 4);
    chips->setSpacing(4);
    // An invalid colour stands for kTeal, which is how the Day and Session chips get theirs. The
    // look is fixed by selected while building and not by the button's checked state, so a click
    // alone does not recolour a chip; that takes a rebuild.
    const auto chip = [&](const QString& text, const QString& name, bool selected,
                          const QColor& colour, std::function<void()> tap) {
        auto* b = new QPushButton(text, toggle);
        b->setObjectName(name);
        b->setCheckable(true);
        b->setChecked(selected);
        const QColor c = colour.isValid() ? colour : kTeal;
        const QColor label =
            classic ? palette.textPrimary : (selected ? QColor(Qt::white) : alpha(Qt::white, 0.82));
        b->setStyleSheet(
            selected ? QStringLiteral("QPushButton { background: %1; border: 1px solid %2; color: "
                                      "%3; border-radius: 14px; padding: 4px 12px; font-weight: "
                                      "700; }")
                           .arg(cardCss(alpha(c, 0.28)), cardCss(alpha(c, 0.55)), cardCss(label))
                     : QStringLiteral("QPushButton { background: rgba(255,255,255,0.03); border: "
                                      "1px solid transparent; color: %1; border-radius: 14px; "
                                      "padding: 4px 12px; }")
                           .arg(cardCss(label)));
        connect(b, &QPushButton::clicked, this, [tap] {
            if (tap)
                tap();
        });
        chips->addWidget(b);
        return b;
    };
    // Selected means here that a space is linked, while for the two chips after it selected means
    // the view that is shown.
    auto* space = chip(QStringLiteral("Space"), QStringLiteral("roster-space-chip"),
                       in_.hasLinkedSpace, in_.spaceColour, in_.onOpenSpaceLink);
    space->setText((in_.hasLinkedSpace ? QStringLiteral("🚪 ") : QStringLiteral("🏢 ")) +
                   say(QStringLiteral("Space")));
    chip(say(QStringLiteral("Day")), QStringLiteral("roster-day-chip"),
         in_.viewMode == RosterViewMode::day, QColor(), [this] {
             if (in_.onViewModeChanged)
                 in_.onViewModeChanged(RosterViewMode::day);
         });
    chip(say(QStringLiteral("Session")), QStringLiteral("roster-session-chip"),
         in_.viewMode == RosterViewMode::session, QColor(), [this] {
             if (in_.onViewModeChanged)
                 in_.onViewModeChanged(RosterViewMode::session);
         });
    toggle->setStyleSheet(QStringLiteral("#roster-view-toggle { border-radius: 18px; }"));
    second->addWidget(toggle);
    if (compact_ && !in_.isToday)
        second->addWidget(todayButton());
    // Must be added last, because LeadThenWrapLayout treats its last item as the one that moves to
    // its own line when room runs out.
    if (in_.headerControls)
        second->addWidget(in_.headerControls);
    auto* sideways = new QScrollArea;
    sideways->setWidget(secondRow);
    sideways->setWidgetResizable(true);
    sideways->setFrameShape(QFrame::NoFrame);
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A starting height from the one-line hint. FitRowHeight corrects it as soon as the viewport
    // is resized to its real width.
    sideways->setFixedHeight(secondRow->sizeHint().height() + 4);
    new FitRowHeight(sideways, secondRow, [this] { fitTopArea(); });
    sideways->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget { "
                       "background: transparent; }"));
    column->addWidget(sideways);

    if (in_.viewMode == RosterViewMode::session && !in_.slotTimes.isEmpty()) {
        const QList<int> sessions =
            sessionSlotIndices(int(in_.slotTimes.size()), in_.studentsBySlot, in_.sessionForSlot);
        // A focus that is not among the listed slots falls back to the first. buildSessionView()
        // and moveCurrentSlot() choose in the same way, and all three must agree, or the label
        // would name another session than the panel shows. With slots 1, 3 and 6 and the focus on
        // 3, the position is 2 of 3.
        const int shown = sessions.contains(in_.sessionFocus) ? in_.sessionFocus : sessions.first();
        const int position = int(sessions.indexOf(shown)) + 1;
        auto* navigator = new QHBoxLayout;
        // A translated text has to keep %1, %2 and %3, which take the position, the number of
        // sessions and the time range. The mark for now is added only when the card shows today,
        // as an index alone does not tell the day.
        auto* label = new QLabel(say(QStringLiteral("Session %1/%2 • %3"))
                                         .arg(position)
                                         .arg(sessions.size())
                                         .arg(rangeLabel(shown, QStringLiteral(" • "))) +
                                     (in_.isToday && shown == in_.currentSlotIndex
                                          ? QStringLiteral(" • ") + say(QStringLiteral("Now"))
                                          : QString()),
                                 header);
        label->setObjectName(QStringLiteral("roster-session-navigator"));
        label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(cardCss(ink)));
        auto* prev =
            roundButton(QStringLiteral("‹"), say(QStringLiteral("Previous session")), ink, header);
        prev->setEnabled(position > 1);
        connect(prev, &QToolButton::clicked, this, [this] {
            if (in_.onPreviousSession)
                in_.onPreviousSession();
        });
        auto* nextSession =
            roundButton(QStringLiteral("›"), say(QStringLiteral("Next session")), ink, header);
        nextSession->setEnabled(position < sessions.size());
        connect(nextSession, &QToolButton::clicked, this, [this] {
            if (in_.onNextSession)
                in_.onNextSession();
        });
        auto* now = new QPushButton(say(QStringLiteral("Now")), header);
        now->setObjectName(QStringLiteral("roster-focus-now"));
        connect(now, &QPushButton::clicked, this, [this] {
            if (in_.onFocusNow)
                in_.onFocusNow();
        });
        navigator->addWidget(prev);
        navigator->addWidget(label, 1);
        navigator->addWidget(nextSession);
        navigator->addWidget(now);
        column->addLayout(navigator);
    }
    if (in_.headerCaption)
        column->addWidget(in_.headerCaption);
    return header;
}

QWidget* RosterCard::buildBins() {
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("roster-bins"));
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    // label is the English key for bin() and, through say(), the text shown; name is the object
    // name. drop serves a single dragged learner, while selected serves the button that acts on
    // the whole selection.
    struct Bin {
        QString label, picture, name;
        QColor colour;
        std::function<void(const RosterDragPayload&)> drop;
        std::function<void()> selected;
    };
    const QList<Bin> bins{
        {"Catch-Up", "assets/png/centre.png", "roster-bin-catchup", QColor::fromRgba(0xFFFF9800),
         [this](const RosterDragPayload& p) {
             if (!p.slug.isEmpty() && in_.onCatchUpDrop)
                 in_.onCatchUpDrop(p.from, p.slug);
         },
         in_.onCatchUpSelected},
        {"Do-At-Home", "assets/png/home.png", "roster-bin-home", QColor::fromRgba(0xFF4CAF50),
         [this](const RosterDragPayload& p) {
             if (!p.slug.isEmpty() && in_.onHomeDrop)
                 in_.onHomeDrop(p.from, p.slug);
         },
         in_.onHomeSelected},
        {"Remove", "assets/png/remove.png", "roster-bin-remove", QColor::fromRgba(0xFFF44336),
         [this](const RosterDragPayload& p) {
             // Takes the slug first and the origin slot second, the reverse of the two callbacks
             // above.
             if (!p.slug.isEmpty() && in_.onRemoveStudent)
                 in_.onRemoveStudent(p.slug, p.from);
         },
         in_.onRemoveSelected},
    };
    for (const Bin& b : bins) {
        auto* cell = new QWidget(area);
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        auto* target =
            new RoundDropTarget(say(b.label), b.picture, b.colour, b.drop, in_.lowPower, cell);
        target->setObjectName(b.name);
        bins_.insert(b.label, target);
        column->addWidget(target, 0, Qt::AlignHCenter);
        if (in_.selectionMode && in_.selectedCount > 0 && b.selected) {
            auto* use = new QPushButton(
                say(QStringLiteral("Use selected (%1)")).arg(in_.selectedCount), cell);
            use->setObjectName(b.name + QStringLiteral("-selected"));
            use->setFixedHeight(28);
            connect(use, &QPushButton::clicked, this, b.selected);
            column->addWidget(use, 0, Qt::AlignHCenter);
        } else {
            // Reserves the 28 that the button would take, so the area keeps about the same height
            // when a selection begins or ends.
            column->addSpacing(28);
        }
        row->addWidget(cell);
        row->addSpacing(12);
    }
    row->addStretch();
    return area;
}

// A blank name or code is left out, while language and level fall back to the words Language and
// Level. A session named Group A without a code, with french and a2, reads "Group A • French •
// A2".
QWidget* RosterCard::buildSessionTag(const ClassSession& session) {
    const QColor colour = _parseColor(session.colour, kSessionFallback);
    QStringList parts;
    for (const QString& p : {session.name, session.code})
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    parts << formatSessionLanguage(session.language) << formatSessionLevel(session.levelCode);
    // The fill is a light wash of the colour: on the classic look's light card the words take
    // a deep shade of it.
    const bool classic =
        shared::DashboardViewScope::paletteOf(this).mode == shared::DashboardViewMode::classic;
    auto* tag = pill(parts.join(QStringLiteral(" • ")), alpha(colour, 0.26), alpha(colour, 0.8),
                     classic ? colour.darker(300) : readableForeground(colour), nullptr);
    tag->setObjectName(QStringLiteral("roster-session-tag"));
    tag->setWordWrap(true);
    // Room for two lines of text, with 8 for the pill's padding and border: a line spacing of 16
    // gives 40. buildSessionView() lifts this limit for its one-line tag.
    tag->setMaximumHeight(tag->fontMetrics().lineSpacing() * 2 + 8);
    return tag;
}

// Builds the tile of one slot and enters it in tiles_, where slotTile() and moveCurrentSlot() find
// it. LazyRowList calls this only when the row comes near the visible area, so it reads in_ as it
// stands then: a tile built after the clock has moved already carries the new mark.
QWidget* RosterCard::buildSlotTile(int index) {
    const auto& palette = shared::DashboardViewScope::paletteOf(this);
    const bool classic = palette.mode == shared::DashboardViewMode::classic;
    const QColor ink = classic ? palette.textPrimary : QColor(Qt::white);
    const auto session = in_.sessionForSlot ? in_.sessionForSlot(index) : std::nullopt;
    const QList<roster::RosterEntry> learners = in_.studentsBySlot.value(index);
    // Counts the special sessions too, as the list shows them, so all tiles of a day come to the
    // same choice of effects.
    const int rows =
        int(buildDisplayRows(in_.slotTimes, in_.slotMinutes, in_.specialSessions).size());
    SlotTile::Look look;
    look.colour = slotColour(index);
    look.current = index == in_.currentSlotIndex;
    look.session = session.has_value();
    look.simplified = preferFastScrollEffects(in_.lowPower, RosterViewMode::day, rows);
    look.lowPower = in_.lowPower;
    auto* tile = new SlotTile(this, index, int(learners.size()), look, nullptr);
    // With a negative current index the first slot carries the anchor. buildDayView() uses the
    // same rule to choose the row it builds at once, so the anchored tile exists even when it is
    // far down the list.
    if (index == std::max(0, in_.currentSlotIndex))
        tile->setProperty("tourAnchor", QStringLiteral("roster-focus-slot"));
    auto* left = new QWidget;
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    auto* time = new QLabel((look.current ? QStringLiteral("◉ ") : QStringLiteral("🕒 ")) +
                                rangeLabel(index, QStringLiteral(" - ")),
                            left);
    time->setObjectName(QStringLiteral("roster-slot-time"));
    time->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(cardCss(ink)));
    leftColumn->addWidget(time);
    if (session)
        leftColumn->addWidget(buildSessionTag(*session));
    auto* count = pill(QStringLiteral("%1/%2").arg(learners.size()).arg(in_.slotCapacity),
                       palette.chipSurface, palette.panelBorder, ink, left);
    count->setObjectName(QStringLiteral("roster-slot-count"));
    leftColumn->addWidget(count, 0, Qt::AlignLeft);
    // The same 220 that ResponsiveRow allows the first column side by side. When the columns are
    // stacked, ResponsiveRow reads this maximum to measure the height at the width the column
    // really gets.
    left->setMaximumWidth(220);

    auto* middle = new FlowBox;
    auto* flow = new FlowLayout(middle, 6);
    if (learners.isEmpty()) {
        auto* none = new ui::TextLabel(say(QStringLiteral("No students scheduled")), middle);
        none->setInk(alpha(ink, 0.7));
        flow->addWidget(none);
    }
    // The day tile shows all learners of the slot, also those beyond kSlotLimit, whereas the
    // session view cuts the row off. A null from buildStudentPill skips that learner.
    for (const roster::RosterEntry& learner : learners)
        if (in_.buildStudentPill)
            if (QWidget* p = in_.buildStudentPill(learner, index)) {
                p->setParent(middle);
                flow->addWidget(p);
            }

    auto* right = new QWidget;
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    const QColor sessionInk =
        session ? _parseColor(session->colour, kSessionFallback) : alpha(ink, 0.7);
    auto* sessionButton =
        roundButton(QStringLiteral("▦"),
                    say(session ? QStringLiteral("Change session") : QStringLiteral("Add session")),
                    sessionInk, right);
    sessionButton->setObjectName(QStringLiteral("roster-slot-session"));
    connect(sessionButton, &QToolButton::clicked, this, [this, index] {
        awaitCallback(in_.onOpenSlotSession, index, QStringLiteral("openAssignSessionDialog"));
    });
    auto* add = roundButton(QStringLiteral("+"), say(QStringLiteral("Add students")), ink, right);
    add->setObjectName(QStringLiteral("roster-slot-add"));
    add->setEnabled(learners.size() < kSlotLimit);
    connect(add, &QToolButton::clicked, this, [this, index] {
        awaitCallback(in_.onAddToSlot, index, QStringLiteral("openAddToSlotDialog"));
    });
    rightRow->addWidget(sessionButton);
    rightRow->addWidget(add);

    auto* row = new ResponsiveRow({left, middle, right}, tile);
    auto* layout = new QVBoxLayout(tile);
    // One padding for every tile: the clock moving the current slot repaints two tiles and
    // moves none.
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(row);
    tiles_.insert(index, tile);
    return tile;
}

// Needs a row with a special session. buildDayView() calls this for rows without a slot index, and
// buildDisplayRows() gives each of those one.
QWidget* RosterCard::buildSpecialCard(const RosterDisplayRow& row) {
    const auto& special = *row.special;
    const QColor colour = _parseColor(special.colour, kSpecialFallback);
    const QColor ink = readableForeground(colour);
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("roster-special-session"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        QStringLiteral("#roster-special-session { background: %1; border: 1px "
                       "solid %2; border-radius: 16px; }")
            .arg(cardCss(alpha(colour, in_.lowPower ? 0.85 : 0.8)), cardCss(alpha(colour, 1))));
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(12, 10, 12, 10);
    auto* badge = new QLabel(QStringLiteral("☕"), card);
    badge->setFixedSize(34, 34);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 17px; color: %2;")
                             .arg(cardCss(alpha(ink, 0.18)), cardCss(ink)));
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(special.title, card);
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(cardCss(ink)));
    // The end is worked out from the row's start: 60 minutes from 10:30 read "10:30 - 11:30 • 60
    // mins".
    const QDateTime end = row.start.addSecs(row.durationMinutes * 60);
    auto* when = new ui::TextLabel(clockLabel(row.start) + QStringLiteral(" - ") + clockLabel(end) +
                                       QStringLiteral(" • %1 mins").arg(row.durationMinutes),
                                   card);
    when->setInk(ink);
    texts->addWidget(title);
    texts->addWidget(when);
    line->addWidget(badge);
    line->addLayout(texts, 1);
    line->addWidget(
        pill(say(QStringLiteral("Special Session")), alpha(ink, 0.12), alpha(ink, 0.4), ink, card));
    return card;
}

QWidget* RosterCard::buildDayView() {
    auto* scroll = new QScrollArea;
    std::vector<std::function<QWidget*()>> builders;
    std::optional<int> focusRow;
    const int focusSlot = std::max(0, in_.currentSlotIndex);
    for (const RosterDisplayRow& row :
         buildDisplayRows(in_.slotTimes, in_.slotMinutes, in_.specialSessions)) {
        // Read before the row is appended, so the size is the position this row is about to get
        // and also the index of its builder. With one special session ahead of it, slot 0 sits in
        // row 1.
        if (row.slotIndex && *row.slotIndex == focusSlot)
            focusRow = int(rows_.size());
        rows_.append(row.slotIndex);
        // The builders may run long after this loop has ended, so they hold copies of the index or
        // the row. They can hold the card itself by pointer, because the list is part of the
        // card's content.
        if (row.slotIndex)
            builders.push_back([this, index = *row.slotIndex] { return buildSlotTile(index); });
        else
            builders.push_back([this, row] { return buildSpecialCard(row); });
    }
    auto* list = new LazyRowList(scroll, std::move(builders), focusRow, in_.slotListScroll);
    list->onDragHeld = [this] { dragHeldOverList(); };
    dayScroll_ = scroll;
    scroll->setWidget(list);
    if (in_.onSlotListScrolled)
        connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [list, report = in_.onSlotListScrolled](int value) {
                    if (!list->restoring())
                        report(value);
                });
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget { "
                       "background: transparent; }"));
    // Builds the nearest rows at once, so the list is not empty when it first appears. The call
    // queued in the list's constructor goes over it again when the layout has run.
    list->fill();
    return scroll;
}

// Shows the one slot chosen by sessionFocus as a panel. It makes no SlotTile and no LazyRowList,
// so tiles_ and rows_ stay empty and dayScroll_ stays null; the panel itself takes no drops and
// does not scroll at its edges during a drag.
QWidget* RosterCard::buildSessionView() {
    const auto& palette = shared::DashboardViewScope::paletteOf(this);
    const bool classic = palette.mode == shared::DashboardViewMode::classic;
    const QColor ink = classic ? palette.textPrimary : QColor(Qt::white);
    // From here on at least one slot is needed, because sessions.first() may not be called on an
    // empty list.
    if (in_.slotTimes.isEmpty()) {
        auto* none = new ui::TextLabel(say(QStringLiteral("No sessions available for this day.")));
        none->setAlignment(Qt::AlignCenter);
        none->setInk(ink);
        return none;
    }
    const QList<int> sessions =
        sessionSlotIndices(int(in_.slotTimes.size()), in_.studentsBySlot, in_.sessionForSlot);
    const int index = sessions.contains(in_.sessionFocus) ? in_.sessionFocus : sessions.first();
    const auto session = in_.sessionForSlot ? in_.sessionForSlot(index) : std::nullopt;
    const QList<roster::RosterEntry> learners = in_.studentsBySlot.value(index);
    const QColor colour = slotColour(index);
    const bool current = index == in_.currentSlotIndex;

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("roster-session-panel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    const QString fill = in_.lowPower
                             ? cardCss(alpha(colour, 0.14))
                             : QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, "
                                              "stop:1 %2)")
                                   .arg(cardCss(alpha(colour, 0.24)), cardCss(alpha(colour, 0.1)));
    panel->setStyleSheet(QStringLiteral("#roster-session-panel { background: %1; border: %2px "
                                        "solid %3; border-radius: 22px; }")
                             .arg(fill)
                             .arg(current ? 2.4 : 1.4)
                             .arg(cardCss(alpha(colour, current ? 0.85 : 0.45))));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(18, 16, 18, 16);
    auto* top = new QHBoxLayout;
    auto* range = new ui::TextLabel(rangeLabel(index, QStringLiteral(" • ")), panel);
    QFont big = range->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    range->setFont(big);
    range->setInk(ink);
    top->addWidget(range);
    if (current)
        top->addWidget(pill(say(QStringLiteral("Now")), alpha(kCurrent, 0.3), alpha(kCurrent, 0.8),
                            ink, panel));
    top->addStretch();
    auto* sessionButton =
        roundButton(QStringLiteral("▦"),
                    say(session ? QStringLiteral("Change session") : QStringLiteral("Add session")),
                    ink, panel);
    connect(sessionButton, &QToolButton::clicked, this, [this, index] {
        awaitCallback(in_.onOpenSlotSession, index, QStringLiteral("openAssignSessionDialog"));
    });
    auto* add = roundButton(QStringLiteral("+"), say(QStringLiteral("Add students")), ink, panel);
    add->setEnabled(learners.size() < kSlotLimit);
    connect(add, &QToolButton::clicked, this, [this, index] {
        awaitCallback(in_.onAddToSlot, index, QStringLiteral("openAddToSlotDialog"));
    });
    top->addWidget(sessionButton);
    top->addWidget(add);
    column->addLayout(top);
    if (session) {
        // The panel is wide: the tag reads on one line, which its own height fits.
        QWidget* tag = buildSessionTag(*session);
        if (auto* label = qobject_cast<QLabel*>(tag)) {
            label->setWordWrap(false);
            label->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        column->addWidget(tag, 0, Qt::AlignLeft);
    } else
        column->addWidget(pill(say(QStringLiteral("No session linked yet")), palette.chipSurface,
                               palette.panelBorder, ink, panel),
                          0, Qt::AlignLeft);
    auto* count =
        pill(say(QStringLiteral("%1/%2 students")).arg(learners.size()).arg(in_.slotCapacity),
             palette.chipSurface, palette.panelBorder, ink, panel);
    count->setObjectName(QStringLiteral("roster-session-count"));
    column->addWidget(count, 0, Qt::AlignLeft);
    auto* pills = new FlowBox(panel);
    pills->setObjectName(QStringLiteral("roster-session-pills"));
    auto* flow = new FlowLayout(pills, 6);
    if (learners.isEmpty()) {
        flow->addWidget(
            new QLabel(say(QStringLiteral("No students scheduled in this session.")), pills));
    }
    // At most ten pills are shown and the rest are summed up: 13 learners give ten pills and "+3
    // more", while the count above still says 13.
    for (int i = 0; i < std::min<int>(kSlotLimit, learners.size()); ++i)
        if (in_.buildStudentPill)
            if (QWidget* p = in_.buildStudentPill(learners[i], index)) {
                p->setParent(pills);
                flow->addWidget(p);
            }
    if (learners.size() > kSlotLimit) {
        auto* more = pill(say(QStringLiteral("+%1 more")).arg(learners.size() - kSlotLimit),
                          palette.chipSurface, palette.panelBorder, ink, pills);
        more->setObjectName(QStringLiteral("roster-session-more"));
        flow->addWidget(more);
    }
    column->addWidget(pills);
    column->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidget(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget { "
                       "background: transparent; }"));
    return scroll;
}

// Called for each roster drag event over the list, on a tile or between two. A pointer held still
// near an edge may send no more events while the list has to go on moving, hence the timer. It is
// made at the first drag and kept for later ones, also across rebuilds.
void RosterCard::dragHeldOverList() {
    if (!dragScrollTimer_) {
        dragScrollTimer_ = new QTimer(this);
        dragScrollTimer_->setInterval(30);
        connect(dragScrollTimer_, &QTimer::timeout, this, [this] {
            // Works the step out again every 30 ms from where the pointer is now, so the speed
            // follows the pointer. Leaving the edge or losing the list stops the timer, and the
            // next drag event near an edge starts it again.
            const int step = dragScrollStep();
            if (step == 0 || !dayScroll_) {
                dragScrollTimer_->stop();
                return;
            }
            QScrollBar* bar = dayScroll_->verticalScrollBar();
            bar->setValue(bar->value() + step);
        });
    }
    if (dragScrollStep() != 0 && !dragScrollTimer_->isActive())
        dragScrollTimer_->start();
}

// build() calls this from the constructor too, when no drag has made the timer yet.
void RosterCard::stopDragScroll() {
    if (dragScrollTimer_)
        dragScrollTimer_->stop();
}

int RosterCard::dragScrollStep() const {
    // Within 56 of the list's top or bottom edge, faster the nearer the edge.
    constexpr int kEdge = 56;
    if (!dayScroll_)
        return 0;
    // Asks for the pointer's position on the screen instead of taking it from an event, so the
    // timer can use it between events. The result is in pixels per tick, negative for upwards, and
    // 0 outside the viewport or away from its edges.
    const QWidget* view = dayScroll_->viewport();
    const QPoint at = view->mapFromGlobal(QCursor::pos());
    if (at.x() < 0 || at.x() >= view->width() || at.y() < 0 || at.y() >= view->height())
        return 0;
    // At the very top the step is 56 / 2 = 28 upwards; at 50 the half of 6 is 3, which is raised
    // to 4 so that the list still moves noticeably.
    if (at.y() < kEdge)
        return -std::max(4, (kEdge - at.y()) / 2);
    // In a viewport 400 high the lower zone begins at 344, where the step is 4; on the last line,
    // 399, it is 55 / 2 = 27.
    if (at.y() >= view->height() - kEdge)
        return std::max(4, (at.y() - (view->height() - kEdge)) / 2);
    return 0;
}

// True means the card now shows the right current slot. False means the mark could not be moved in
// place and in_ still holds the old index, so the card has to be built again to show it.
bool RosterCard::moveCurrentSlot(int index) {
    const int before = in_.currentSlotIndex;
    if (index == before)
        return true;
    if (in_.viewMode == RosterViewMode::session) {
        // The shown session carries its "Now" marks in its panel and navigator.
        if (in_.slotTimes.isEmpty())
            return false;
        const QList<int> sessions =
            sessionSlotIndices(int(in_.slotTimes.size()), in_.studentsBySlot, in_.sessionForSlot);
        const int shown = sessions.contains(in_.sessionFocus) ? in_.sessionFocus : sessions.first();
        // The panel's frame, its Now pill and the navigator's text depend on whether the shown
        // session is the current one, and they are not updated in place. With session 2 shown, a
        // move from 3 to 4 is merely noted, while one from 2 to 3 gives false.
        if (shown == before || shown == index)
            return false;
        in_.currentSlotIndex = index;
        return true;
    }
    // Stored before the tiles are touched, so rows built from now on agree with those changed
    // below. tiles_ holds only what buildSlotTile() made, which is why the cast to SlotTile holds.
    // A negative index finds no tile and is passed over.
    in_.currentSlotIndex = index;
    // Tiles not built yet take the new mark when they come into view.
    for (const int i : {before, index})
        if (auto* tile = static_cast<SlotTile*>(tiles_.value(i)))
            tile->setCurrent(i == index,
                             tile->findChild<QLabel*>(QStringLiteral("roster-slot-time")),
                             rangeLabel(i, QStringLiteral(" - ")));
    // A negative index counts as slot 0, as in buildSlotTile(). A move from -1 to 0 therefore
    // leaves the anchor where it is, while one from 0 to 3 takes it off tile 0 and puts it on tile
    // 3. Setting an invalid QVariant removes the property.
    const int anchorBefore = std::max(0, before);
    const int anchorNow = std::max(0, index);
    if (anchorBefore != anchorNow) {
        if (QWidget* tile = tiles_.value(anchorBefore))
            tile->setProperty("tourAnchor", QVariant());
        if (QWidget* tile = tiles_.value(anchorNow))
            tile->setProperty("tourAnchor", QStringLiteral("roster-focus-slot"));
    }
    return true;
}

// Checks again what slotOffersDrop() checked, because dropEvent() may choose another tile than the
// one that offered itself, and counts the learners in in_ instead of using the tile's stored
// number. Only a full slot brings up a notice; a drop on the learner's own slot or one without a
// slug ends silently.
void RosterCard::dropOnSlot(int index, const QMimeData* data) {
    const auto payload = readRosterDrag(data);
    if (!payload || payload->slug.isEmpty() || payload->from == index)
        return;
    if (in_.studentsBySlot.value(index).size() < kSlotLimit) {
        // Only the callback moves the learner. Neither in_ nor the tile is changed here.
        if (in_.onMoveStudent)
            in_.onMoveStudent(payload->slug, payload->from, index);
        return;
    }
    showNotice(say(kSlotFull));
}

} // namespace tessaly::widgets

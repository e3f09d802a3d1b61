/*
 * Lays out widgets by three different rules, with each layout keeping and deleting its own list of
 * items. The flow packs items into rows, and one routine both measures and places them, so the
 * height it answers for a width is the height it then uses. The arranged layout leaves measuring
 * and placing to a function it is given. The overlay gives its items one shared rectangle and
 * takes its size answers from the first of them, plus margins.
 */
#include "app/widgets/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace tessaly::widgets {

namespace {

// An item without a widget, such as a spacer or a nested layout, counts as taking room. isHidden,
// unlike !isVisible, stays false for a child merely waiting for its window to show, so rows can be
// measured before then.
bool takesRoom(const QLayoutItem* item) {
    return !(item->widget() && item->widget()->isHidden());
}

} // namespace

FlowLayout::FlowLayout(QWidget* parent, int spacing)
    : FlowLayout(spacing, spacing, Qt::AlignLeft | Qt::AlignTop, parent) {}

FlowLayout::FlowLayout(int spacing, int runSpacing, Qt::Alignment rowAlignment, QWidget* parent)
    : QLayout(parent), gap_(spacing), runGap_(runSpacing), rowAlignment_(rowAlignment) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    qDeleteAll(items_);
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        if (!takesRoom(item))
            continue;
        // The gap comes in only once there is some width: widths 40 and 30 with a gap of 6 give
        // 40, then 76.
        width += item->sizeHint().width() + (width ? gap_ : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::heightForWidth(int width) const {
    for (const auto& [w, h] : heights_)
        if (w == width)
            return h;
    // The height passed in does not matter, because arrange works it out from the width and the
    // items. The oldest entry goes once four widths are held.
    const int height = arrange(QRect(0, 0, width, 0), false);
    if (heights_.size() >= 4)
        heights_.removeFirst();
    heights_.append({width, height});
    return height;
}

// addItem and takeAt come through here too, so no height outlives the item list it was measured
// for.
void FlowLayout::invalidate() {
    heights_.clear();
    QLayout::invalidate();
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Rows first, then each row placed by the alignment.
    QList<QList<QLayoutItem*>> rows(1);
    int x = 0;
    for (QLayoutItem* item : items_) {
        if (!takesRoom(item))
            continue;
        const int w = item->sizeHint().width();
        // An empty row takes any item, so one wider than the area gets a row to itself without an
        // empty row above it. With an area of 100 and a gap of 6, widths 40, 40 and 30 reach 40,
        // then 86, then 122, so the third starts a new row.
        if (!rows.last().isEmpty() && x + gap_ + w > area.width()) {
            rows.append(QList<QLayoutItem*>());
            x = 0;
        }
        x += (rows.last().isEmpty() ? 0 : gap_) + w;
        rows.last().append(item);
    }
    const bool top = rowAlignment_ & Qt::AlignTop;
    int y = area.y();
    for (const auto& row : rows) {
        int rowWidth = 0;
        int rowHeight = 0;
        for (const QLayoutItem* item : row) {
            rowWidth += item->sizeHint().width() + (rowWidth ? gap_ : 0);
            rowHeight = std::max(rowHeight, item->sizeHint().height());
        }
        int left = area.x();
        // Clamping at zero makes a row wider than the area start at its left edge.
        if (rowAlignment_ & Qt::AlignHCenter)
            left += std::max(0, (area.width() - rowWidth) / 2);
        for (QLayoutItem* item : row) {
            const QSize s = item->sizeHint();
            if (apply)
                item->setGeometry(
                    QRect(QPoint(left, top ? y : y + (rowHeight - s.height()) / 2), s));
            left += s.width() + gap_;
        }
        y += rowHeight + runGap_;
    }
    // Each row added a run gap below itself, so the last one comes off again: rows of 20 and 30
    // with a run gap of 6 and no margins give 56. Without items, the single empty row adds nothing
    // and only the margins remain.
    return y - runGap_ - rect.y() + contentsMargins().bottom();
}

ArrangedLayout::ArrangedLayout(QWidget* parent, Arrange arrange, int hintWidth, bool heightForWidth)
    : QLayout(parent), arrange_(std::move(arrange)), hintWidth_(hintWidth),
      heightForWidth_(heightForWidth) {
    setContentsMargins(0, 0, 0, 0);
}

ArrangedLayout::~ArrangedLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ArrangedLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* ArrangedLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_.takeAt(index);
}

void ArrangedLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    // The function gets the whole rectangle, with the layout's margins still in it.
    arrange_(rect, true);
}

OverlayLayout::OverlayLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
}

OverlayLayout::~OverlayLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void OverlayLayout::addLayout(QLayout* layout) {
    addChildLayout(layout);
    addItem(layout);
}

void OverlayLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

QLayoutItem* OverlayLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

// An empty first item, such as a hidden widget, makes the overlay answer as if it had no items;
// the next item does not step in.
const QLayoutItem* OverlayLayout::base() const {
    return items_.isEmpty() || items_.first()->isEmpty() ? nullptr : items_.first();
}

Qt::Orientations OverlayLayout::expandingDirections() const {
    return base() ? base()->expandingDirections() : Qt::Orientations();
}

bool OverlayLayout::hasHeightForWidth() const {
    return base() && base()->hasHeightForWidth();
}

int OverlayLayout::heightForWidth(int width) const {
    if (!hasHeightForWidth())
        return -1;
    const QMargins m = contentsMargins();
    // The margins come off before the base is asked and go back on after: at width 200 with
    // margins of 10, the base is asked about 180, and its answer of 50 becomes 70.
    return base()->heightForWidth(width - m.left() - m.right()) + m.top() + m.bottom();
}

int OverlayLayout::minimumHeightForWidth(int width) const {
    if (!hasHeightForWidth())
        return -1;
    const QMargins m = contentsMargins();
    return base()->minimumHeightForWidth(width - m.left() - m.right()) + m.top() + m.bottom();
}

QSize OverlayLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    const QSize margins(m.left() + m.right(), m.top() + m.bottom());
    return (base() ? base()->minimumSize() : QSize(0, 0)) + margins;
}

QSize OverlayLayout::maximumSize() const {
    if (!base())
        return {QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX};
    const QMargins m = contentsMargins();
    const QSize most = base()->maximumSize() + QSize(m.left() + m.right(), m.top() + m.bottom());
    // Adding margins to a base that has no limit would pass the largest size Qt layouts use, so
    // the sum is capped.
    return most.boundedTo(QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX));
}

QSize OverlayLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    const QSize margins(m.left() + m.right(), m.top() + m.bottom());
    return (base() ? base()->sizeHint() : QSize(0, 0)) + margins;
}

void OverlayLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    for (QLayoutItem* item : items_) {
        // A hidden widget's item ignores its geometry; the widget takes it for when it shows.
        if (QWidget* w = item->widget(); w && w->isHidden())
            w->setGeometry(area);
        else
            item->setGeometry(area);
    }
}

} // namespace tessaly::widgets

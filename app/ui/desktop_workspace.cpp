/*
 * Arranges widgets by the size of their window and the platform's text scale: two panes or a
 * stack, two columns or one, a rail or a bottom bar. WindowSizeFollower turns show, reparent and
 * window resize events into windowChanged calls. DesktopWorkspace answers by rebuilding its layout
 * and setting its scope, whose activeChanged signal makes a DesktopDestinationRail inside it
 * rearrange. DesktopColumns only invalidates its layout, which picks the form while it places the
 * columns. The action grid follows just the width it is given and the text scale.
 */
#include "app/ui/desktop_workspace.h"

#include "app/core/platform/ui_platform.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <cmath>

namespace tessaly::ui {

bool desktopWorkspaceAvailableFor(QSize windowSize, double textScale) {
    return windowSize.width() >= 1100 && windowSize.height() >= 600 && textScale <= 1.6;
}

bool desktopWorkspaceAvailable(const QWidget* context) {
    if (!context)
        return false;
    // The size is that of the top-level window, not of the context, so widgets of different sizes
    // in one window get the same answer.
    return desktopWorkspaceAvailableFor(context->window()->size(), platform::textScaleFactor());
}

// --- scope -------------------------------------------------------------------------------

DesktopWorkspaceScope* DesktopWorkspaceScope::find(const QWidget* context) {
    // The walk starts at the context itself and stops at the nearest scope, so an inner workspace
    // wins over an outer one.
    for (auto* w = context; w; w = w->parentWidget()) {
        if (auto* scope = qobject_cast<const DesktopWorkspaceScope*>(w))
            return const_cast<DesktopWorkspaceScope*>(scope);
    }
    return nullptr;
}

bool DesktopWorkspaceScope::of(const QWidget* context) {
    auto* scope = find(context);
    return scope && scope->active();
}

void DesktopWorkspaceScope::setActive(bool active) {
    if (active == active_)
        return;
    // The field is set before the signal goes out, so a slot that calls active() or of() sees the
    // new value.
    active_ = active;
    Q_EMIT activeChanged(active_);
}

// --- window size -------------------------------------------------------------------------

WindowSizeFollower::WindowSizeFollower(QWidget* parent) : QWidget(parent) {}

bool WindowSizeFollower::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // ParentChange reaches only the widget that was itself reparented; Show also picks up a window
    // gained through an ancestor. The filter moves to the new window before windowChanged runs.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        watchWindow();
        windowChanged();
    }
    return handled;
}

bool WindowSizeFollower::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_ && event->type() == QEvent::Resize)
        windowChanged();
    // The resize is passed on, not consumed, so the window still handles it itself.
    return QWidget::eventFilter(watched, event);
}

void WindowSizeFollower::watchWindow() {
    QWidget* top = window();
    if (top == watched_)
        return;
    // watched_ is a QPointer and reads as null once the old window is destroyed, so no filter is
    // removed from a dead object.
    if (watched_)
        watched_->removeEventFilter(this);
    watched_ = top;
    watched_->installEventFilter(this);
}

// --- workspace ---------------------------------------------------------------------------

DesktopWorkspace::DesktopWorkspace(QWidget* content, QWidget* navigation, bool enabled,
                                   QWidget* parent)
    : WindowSizeFollower(parent), enabled_(enabled), scope_(new DesktopWorkspaceScope(this)),
      content_(content ? content : new QWidget), navHolder_(new QWidget), divider_(new QFrame) {
    setObjectName(QStringLiteral("desktop-workspace"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scope_);
    // The panes and the divider are children of the scope, so DesktopWorkspaceScope::find reaches
    // it from a widget inside them, and they outlive each layout that relayout deletes.
    content_->setParent(scope_);
    navHolder_->setParent(scope_);
    navHolder_->setObjectName(QStringLiteral("desktop-workspace-navigation"));
    auto* navLayout = new QVBoxLayout(navHolder_);
    navLayout->setContentsMargins(0, 0, 0, 0);
    if (navigation)
        navLayout->addWidget(navigation);
    divider_->setParent(scope_);
    divider_->setObjectName(QStringLiteral("desktop-workspace-divider"));
    divider_->setFixedWidth(1);
    divider_->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 0.10);"));
    // windowChanged rebuilds only when the state changes, and the scope starts inactive, so the
    // first, stacked layout has to be built here.
    relayout(false);
}

void DesktopWorkspace::windowChanged() {
    const bool active = enabled_ && desktopWorkspaceAvailable(this);
    if (active != scope_->active())
        relayout(active);
}

void DesktopWorkspace::relayout(bool active) {
    // Deleting the layout frees its items but not the widgets, which stay children of the scope.
    // It has to go first, because a widget that already has a layout does not accept a second one.
    delete scope_->layout();
    QBoxLayout* layout = nullptr;
    if (active) {
        layout = new QHBoxLayout(scope_);
        navHolder_->setFixedWidth(kRailWidth);
        layout->addWidget(navHolder_);
        layout->addWidget(divider_);
        layout->addWidget(content_, 1);
    } else {
        layout = new QVBoxLayout(scope_);
        // setFixedWidth pinned both the minimum and the maximum width, so both are released to let
        // the navigation span the full width.
        navHolder_->setMinimumWidth(0);
        navHolder_->setMaximumWidth(QWIDGETSIZE_MAX);
        layout->addWidget(content_, 1);
        layout->addWidget(navHolder_);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    divider_->setVisible(active);
    // Announced last, when the new layout is in place, so that a rail rearranges itself inside the
    // pane it now has.
    scope_->setActive(active);
}

// --- columns -----------------------------------------------------------------------------

// Side by side or stacked by the width it is given, decided in the same pass that places the
// columns: a layout swapped after the first resize would lay the page out twice and show it
// stacked for one frame.
class DesktopColumnsLayout : public QLayout {
public:
    static constexpr int kSideGap = 24;
    static constexpr int kStackGap = 20;

    // Flex values below 1 are raised to 1, so a zero or negative one cannot make the divisor in
    // arrange zero.
    DesktopColumnsLayout(DesktopColumns* owner, int firstFlex, int secondFlex)
        : QLayout(owner), owner_(owner), firstFlex_(std::max(1, firstFlex)),
          secondFlex_(std::max(1, secondFlex)) {
        setContentsMargins(0, 0, 0, 0);
    }
    ~DesktopColumnsLayout() override {
        for (QLayoutItem* item : items_)
            delete item;
    }

    void addItem(QLayoutItem* item) override { items_.push_back(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override {
        return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
    }
    QLayoutItem* takeAt(int index) override {
        if (index < 0 || index >= count())
            return nullptr;
        // The caller owns the item from here on, as the destructor deletes only what is still in
        // items_.
        QLayoutItem* item = items_[std::size_t(index)];
        items_.erase(items_.begin() + index);
        invalidate();
        return item;
    }
    void invalidate() override {
        // The cached height is keyed by width alone, though it also depends on the children and on
        // the window. A change in either has to come through here to be seen; -1 marks the cache
        // as empty.
        cachedWidth_ = -1;
        QLayout::invalidate();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        if (width != cachedWidth_) {
            // The same arithmetic as in setGeometry, run without moving anything, so the height
            // promised for a width agrees with the later placement.
            cachedHeight_ = arrange(QRect(0, 0, width, 0), false);
            cachedWidth_ = width;
        }
        return cachedHeight_;
    }
    // Stacked is the narrow form, so the sizes are the stacked ones.
    QSize sizeHint() const override { return stackedSize(&QLayoutItem::sizeHint); }
    QSize minimumSize() const override { return stackedSize(&QLayoutItem::minimumSize); }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    QSize stackedSize(QSize (QLayoutItem::*size)() const) const {
        QSize total;
        for (const QLayoutItem* item : items_) {
            if (item->isEmpty())
                continue;
            const QSize s = (item->*size)();
            total.setWidth(std::max(total.width(), s.width()));
            total.setHeight(total.height() + (total.height() > 0 ? kStackGap : 0) + s.height());
        }
        return total;
    }
    static int heightAt(const QLayoutItem* item, int width) {
        return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    }
    // The height the columns take at the rect's width; places them when `apply` is set.
    int arrange(const QRect& rect, bool apply) const {
        std::vector<QLayoutItem*> shown;
        for (QLayoutItem* item : items_)
            if (!item->isEmpty())
                shown.push_back(item);
        // Items of hidden widgets count as empty, so a column left alone takes the stacked path
        // and gets the full width.
        const bool side = shown.size() == 2 && owner_->sideBySideAt(rect.width());
        // Only a real placement updates the owner's flag; a height query for some other width must
        // not change what sideBySide() reports.
        if (apply)
            owner_->sideBySide_ = side;
        if (side) {
            const int room = std::max(0, rect.width() - kSideGap);
            // The second column gets what is left, so integer division loses no pixel. At width
            // 824 with flex 1 and 2, 800 pixels are shared as 266 and 534.
            const int firstWidth = room * firstFlex_ / (firstFlex_ + secondFlex_);
            const int widths[2] = {firstWidth, room - firstWidth};
            int height = 0;
            int x = rect.x();
            for (int i = 0; i < 2; ++i) {
                // Each column keeps its own height and starts at the top of the rect; the taller
                // one sets the height returned.
                const int h = heightAt(shown[std::size_t(i)], widths[i]);
                height = std::max(height, h);
                if (apply)
                    shown[std::size_t(i)]->setGeometry(QRect(x, rect.y(), widths[i], h));
                x += widths[i] + kSideGap;
            }
            return height;
        }
        int y = rect.y();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // The gap goes before each item but the first: heights of 100 and 50 give 100 + 20 +
            // 50 = 170, and no items give 0.
            if (i > 0)
                y += kStackGap;
            const int h = heightAt(shown[i], rect.width());
            if (apply)
                shown[i]->setGeometry(QRect(rect.x(), y, rect.width(), h));
            y += h;
        }
        return y - rect.y();
    }

    DesktopColumns* owner_;
    int firstFlex_;
    int secondFlex_;
    std::vector<QLayoutItem*> items_;
    mutable int cachedWidth_ = -1;
    mutable int cachedHeight_ = 0;
};

DesktopColumns::DesktopColumns(QWidget* first, QWidget* second, int firstFlex, int secondFlex,
                               QWidget* parent)
    : WindowSizeFollower(parent) {
    setObjectName(QStringLiteral("desktop-columns"));
    auto* columns = new DesktopColumnsLayout(this, firstFlex, secondFlex);
    // A null column becomes a blank widget that still takes its place, so the other one keeps its
    // share of the width.
    columns->addWidget(first ? first : new QWidget);
    columns->addWidget(second ? second : new QWidget);
}

bool DesktopColumns::sideBySideAt(int width) const {
    // Both limits apply: in a 1200 by 700 window at text scale 1, columns given 779 pixels stack
    // and columns given 780 stand side by side.
    return desktopWorkspaceAvailable(this) && width >= 780;
}

// Compares the answer for the current width with the form last placed and asks for a new layout
// pass only if they differ. A window growing from 590 to 610 in height can flip the answer while
// the columns' width stays the same, in which case no resize of their own would bring it about.
void DesktopColumns::windowChanged() {
    // The window decides whether the workspace is there at all.
    if (sideBySideAt(width()) != sideBySide_)
        layout()->invalidate();
}

// --- action grid -------------------------------------------------------------------------

int actionGridColumns(double width, double textScale) {
    return width >= 600 && textScale <= 1.3 ? 2 : 1;
}

double actionGridTileWidth(double width, int columns) {
    return (width - (columns - 1) * double(ActionGridLayout::kTileGap)) / columns;
}

ActionGridLayout::ActionGridLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
}

ActionGridLayout::~ActionGridLayout() {
    for (QLayoutItem* item : items_)
        delete item;
}

void ActionGridLayout::addItem(QLayoutItem* item) {
    items_.push_back(item);
}

QLayoutItem* ActionGridLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[index] : nullptr;
}

QLayoutItem* ActionGridLayout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = items_[index];
    items_.erase(items_.begin() + index);
    return item;
}

QSize ActionGridLayout::sizeHint() const {
    // 600 is the least width that puts two tiles in a row, so the hint is the two-column height
    // unless the text scale is above 1.3.
    const int width = 600;
    return {width, heightForWidth(width)};
}

QSize ActionGridLayout::minimumSize() const {
    int width = 0;
    for (QLayoutItem* item : items_)
        width = std::max(width, item->minimumSize().width());
    // Measured at the widest tile's minimum width, which below 600 means one column, so the height
    // is that of the tiles stacked. The lower bound of 1 keeps an empty grid from being measured
    // at width 0.
    return {width, heightForWidth(std::max(width, 1))};
}

int ActionGridLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

void ActionGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int ActionGridLayout::arrange(const QRect& rect, bool apply) const {
    const int columns = actionGridColumns(rect.width(), platform::textScaleFactor());
    const double tile = actionGridTileWidth(rect.width(), columns);
    // The width is rounded down while positions come from the unrounded value, so rounding errors
    // do not add up across a row. At width 601 a tile is 292.5, drawn 292 wide; the second starts
    // at round(308.5) = 309 and ends exactly at 601.
    const int tileWidth = int(std::floor(tile));
    int y = rect.y();
    for (size_t start = 0; start < items_.size(); start += columns) {
        // The row is measured in full before it is placed, because each tile in it is given the
        // height of the tallest.
        int rowHeight = 0;
        for (size_t i = start; i < std::min(items_.size(), start + columns); ++i) {
            QLayoutItem* item = items_[i];
            const int h = item->hasHeightForWidth() ? item->heightForWidth(tileWidth)
                                                    : item->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        if (apply) {
            for (size_t i = start; i < std::min(items_.size(), start + columns); ++i) {
                const int column = int(i - start);
                const int x = rect.x() + int(std::round(column * (tile + kTileGap)));
                items_[i]->setGeometry(QRect(x, y, tileWidth, rowHeight));
            }
        }
        y += rowHeight + kRowGap;
    }
    // The loop adds a gap after the last row too, which is taken off here. Rows of 50 and 40 give
    // 50 + 4 + 40 = 94; an empty grid added no gap and stays at 0.
    if (!items_.empty())
        y -= kRowGap;
    return y - rect.y();
}

DesktopActionGrid::DesktopActionGrid(const std::vector<QWidget*>& tiles, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("desktop-action-grid"));
    auto* layout = new ActionGridLayout(this);
    for (QWidget* tile : tiles)
        layout->addWidget(tile);
}

// --- destination rail --------------------------------------------------------------------

namespace {

QPixmap rocketPixmap(int size, const QColor& color) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The shape is laid out on a 24 by 24 grid and s turns grid units into pixels: at size 32, 12
    // * s is 16, the middle of the pixmap.
    const double s = size / 24.0;
    QPainterPath body;
    body.moveTo(12 * s, 2 * s);
    body.cubicTo(16 * s, 5 * s, 17 * s, 10 * s, 15.5 * s, 15 * s);
    body.lineTo(8.5 * s, 15 * s);
    body.cubicTo(7 * s, 10 * s, 8 * s, 5 * s, 12 * s, 2 * s);
    p.fillPath(body, color);
    QPainterPath fins;
    fins.moveTo(8.5 * s, 11 * s);
    fins.lineTo(5 * s, 16 * s);
    fins.lineTo(8.8 * s, 16 * s);
    fins.closeSubpath();
    fins.moveTo(15.5 * s, 11 * s);
    fins.lineTo(19 * s, 16 * s);
    fins.lineTo(15.2 * s, 16 * s);
    fins.closeSubpath();
    p.fillPath(fins, color);
    p.setBrush(QColor(0xF5, 0x9E, 0x0B));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(12 * s, 19 * s), 2 * s, 3 * s);
    p.setBrush(QColor(0x10, 0x14, 0x25));
    p.drawEllipse(QPointF(12 * s, 8.5 * s), 1.8 * s, 1.8 * s);
    return pixmap;
}

// The entry's icon bright when selected and dimmed otherwise.
QIcon selectionIcon(const QIcon& icon) {
    if (icon.isNull())
        return icon;
    QIcon result;
    for (int size : {20, 24, 32}) {
        const QPixmap bright = icon.pixmap(size, size);
        // An icon may hand out a smaller pixmap than asked for, so the dimmed copy takes its size
        // from the bright one.
        QPixmap dim(bright.size());
        dim.fill(Qt::transparent);
        QPainter p(&dim);
        p.setOpacity(0.55);
        p.drawPixmap(0, 0, bright);
        p.end();
        // Qt picks the On pixmap while a button is checked and the Off one otherwise, so
        // setChecked alone switches between bright and dim.
        result.addPixmap(bright, QIcon::Normal, QIcon::On);
        result.addPixmap(dim, QIcon::Normal, QIcon::Off);
    }
    return result;
}

} // namespace

// titleLabel_ reads the member title_, not the parameter that was moved from; this relies on
// title_ being declared before it.
DesktopDestinationRail::DesktopDestinationRail(QString title, QString selectedLabel,
                                               std::vector<Entry> entries,
                                               std::function<void(const QString&)> onSelected,
                                               QWidget* parent)
    : QFrame(parent), title_(std::move(title)), selected_(std::move(selectedLabel)),
      entries_(std::move(entries)), onSelected_(std::move(onSelected)), rocket_(new QLabel(this)),
      titleLabel_(new QLabel(title_, this)) {
    setObjectName(QStringLiteral("desktop-destination-rail"));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral(R"(
QFrame#desktop-destination-rail { background: #0B0F1E; }
QLabel { color: #F4F6FF; font-weight: 700; }
QToolButton { color: #AEB6D4; background: transparent; border: none; border-radius: 12px;
  padding: 10px 12px; text-align: left; }
QToolButton:checked { color: #FFFFFF; background: rgba(45, 212, 191, 0.20); }
)"));
    rocket_->setPixmap(rocketPixmap(32, QColor(0x2D, 0xD4, 0xBF)));
    rocket_->setObjectName(QStringLiteral("desktop-destination-rail-rocket"));
    titleLabel_->setObjectName(QStringLiteral("desktop-destination-rail-title"));
    titleLabel_->setWordWrap(true);
    for (const Entry& entry : entries_) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("family-nav-") + entry.label);
        button->setText(entry.label);
        button->setAccessibleName(entry.label);
        button->setIcon(selectionIcon(entry.icon));
        button->setIconSize(QSize(22, 22));
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const QString label = entry.label;
        // By now the click has toggled the checkable button, so its state is put back before the
        // callback runs. Clicking B while A is selected leaves A highlighted until
        // setSelectedLabel is called with B, which the callback itself may do.
        connect(button, &QToolButton::clicked, this, [this, button, label] {
            button->setChecked(label == selected_); // the caller decides what is selected
            if (onSelected_)
                onSelected_(label);
        });
        buttons_.push_back(button);
    }
    // The bar is the form until an event finds an active scope. The buttons must exist by now,
    // since arrange only places those already in buttons_.
    arrange(false);
}

void DesktopDestinationRail::setSelectedLabel(const QString& label) {
    selected_ = label;
    refreshSelection();
}

// entries_ and buttons_ run in parallel, one button for each entry in the same order. A label that
// matches no entry leaves all buttons unchecked.
void DesktopDestinationRail::refreshSelection() {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const bool selected = entries_[i].label == selected_;
        buttons_[i]->setChecked(selected);
        buttons_[i]->setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    }
}

bool DesktopDestinationRail::event(QEvent* event) {
    const bool handled = QFrame::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        follow(DesktopWorkspaceScope::find(this));
    return handled;
}

void DesktopDestinationRail::follow(DesktopWorkspaceScope* scope) {
    if (scope != scope_) {
        // Without this a rail moved to another workspace would go on obeying the one it left.
        if (scope_)
            disconnect(scope_, nullptr, this, nullptr);
        scope_ = scope;
        if (scope_)
            connect(scope_, &DesktopWorkspaceScope::activeChanged, this,
                    &DesktopDestinationRail::arrange);
    }
    // Runs even when the scope is unchanged: the signal reports only later changes, so the current
    // state has to be read here. arrange returns early if nothing differs.
    arrange(DesktopWorkspaceScope::of(this));
}

void DesktopDestinationRail::arrange(bool rail) {
    // arranged_ lets the first call through. rail_ starts as false, so the constructor's
    // arrange(false) would otherwise return without building a layout.
    if (arranged_ && rail == rail_)
        return;
    arranged_ = true;
    rail_ = rail;
    delete layout();
    QBoxLayout* box = nullptr;
    if (rail) {
        box = new QVBoxLayout(this);
        box->setContentsMargins(16, 24, 16, 24);
        box->setSpacing(6);
        box->addWidget(rocket_, 0, Qt::AlignLeft);
        box->addWidget(titleLabel_);
        box->addSpacing(12);
        for (auto* b : buttons_) {
            // The cast holds because the constructor fills buttons_ with QToolButton objects only.
            static_cast<QToolButton*>(b)->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            box->addWidget(b);
        }
        box->addStretch();
    } else {
        box = new QHBoxLayout(this);
        box->setContentsMargins(8, 6, 8, 6);
        box->setSpacing(4);
        for (auto* b : buttons_) {
            static_cast<QToolButton*>(b)->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            box->addWidget(b);
        }
    }
    // The bar's layout leaves out the picture and the title, so they have to be hidden or they
    // would stay on screen where they last were.
    rocket_->setVisible(rail);
    titleLabel_->setVisible(rail);
    // A rail fills the height; a bottom bar is as tall as its entries.
    setSizePolicy(QSizePolicy::Preferred, rail ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    refreshSelection();
}

} // namespace tessaly::ui

/*
 * Draws and arranges the launchpad's cards. Pointer, focus and press changes on a card set flags,
 * which follow() turns into targets for two animations; their steps request a repaint, and
 * paintEvent shows a cached pixmap that paintCard renews when its key differs. The grid has no Qt
 * layout: place() both measures and positions its children, so the reported height and the real
 * one agree. The launchpad builds the cards without texts, then fills them in through the language
 * callback, which finds each card's wording by a property stored on it.
 */
#include "app/screens/student_dashboard/widgets/lumarok_crew_actions.h"

#include "app/core/platform/ui_platform.h"
#include "app/screens/gamification/lumarok/lumarok_look.h"
#include "app/screens/student_dashboard/widgets/lumarok_copy.h"

#include <QEnterEvent>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly::student_dashboard {

using shared::DashboardPalette;
using shared::DashboardViewScope;
namespace look = gamification::lumarok_look;

namespace {

constexpr int kPadding = 16;
constexpr int kTile = 44;

// Height of the text when wrapped to the width. The 10000 leaves the height practically unlimited,
// and the width is kept at 1 or more because a very narrow card gives a negative inner width.
int textHeight(const QFont& font, const QString& text, int width) {
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, std::max(1, width), 10000), Qt::TextWordWrap, text)
        .height();
}

} // namespace

// ---- crew action ------------------------------------------------------------------------------

LumarokCrewAction::LumarokCrewAction(QString title, QString subtitle, QString icon, QColor accent,
                                     std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), title_(std::move(title)), subtitle_(std::move(subtitle)),
      icon_(std::move(icon)), accent_(std::move(accent)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(title_);
    setAccessibleDescription(subtitle_);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag layouts would ignore heightForWidth, and the wrapped texts would not get
    // the room they need.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (QVariantAnimation* a : {&activeAnimation_, &pressAnimation_})
        a->setEasingCurve(QEasingCurve::OutCubic);
    connect(&activeAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        activeShown_ = v.toDouble();
        update();
    });
    connect(&pressAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        pressShown_ = v.toDouble();
        update();
    });
    // Qt sends pressed for the space key as well as the mouse, so the card also shrinks for
    // keyboard users. It sends released before clicked, so the pressed state is already cleared
    // when the action runs.
    connect(this, &QAbstractButton::pressed, this, [this] {
        pressed_ = true;
        follow();
    });
    connect(this, &QAbstractButton::released, this, [this] {
        pressed_ = false;
        follow();
    });
    connect(this, &QAbstractButton::clicked, this, [cb = std::move(action)] {
        // Calling an empty std::function throws, so a card without an action ignores the click.
        if (cb)
            cb();
    });
}

void LumarokCrewAction::setTexts(QString title, QString subtitle) {
    title_ = std::move(title);
    subtitle_ = std::move(subtitle);
    setAccessibleName(title_);
    setAccessibleDescription(subtitle_);
    // The height depends on how the texts wrap, so the parent has to ask for it again.
    updateGeometry();
    update();
}

void LumarokCrewAction::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovered_ = true;
    follow();
}

void LumarokCrewAction::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovered_ = false;
    follow();
}

void LumarokCrewAction::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    focused_ = true;
    follow();
}

void LumarokCrewAction::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    focused_ = false;
    follow();
}

// Every state change ends here, and both targets are worked out afresh from the flags. A focused
// card therefore stays active when the pointer leaves it.
void LumarokCrewAction::follow() {
    animate(activeAnimation_, activeShown_, active() ? 1.0 : 0.0);
    animate(pressAnimation_, pressShown_, pressed_ ? 1.0 : 0.0);
}

void LumarokCrewAction::animate(QVariantAnimation& animation, double& shown, double target) {
    // Leaves a motion alone if it is already heading for the target or has arrived there;
    // restarting it on each event would stretch it. Before the first run the end value is invalid,
    // so the first call passes.
    if (animation.endValue().isValid() && animation.endValue().toDouble() == target &&
        (animation.state() == QAbstractAnimation::Running || shown == target))
        return;
    animation.stop();
    const int ms = lumarokMotionMs(kAnimationMs);
    // With no motion time the value jumps straight to the target. The end value is still recorded,
    // as the check above compares against it on the next call.
    if (ms == 0) {
        animation.setEndValue(target);
        shown = target;
        update();
        return;
    }
    animation.setDuration(ms);
    // Starts from what is drawn now, so turning back midway does not jump: a card left at 0.6 runs
    // from 0.6 down to 0.
    animation.setStartValue(shown);
    animation.setEndValue(target);
    animation.start();
}

// Has to add up the same fonts, gaps and padding that paintCard uses, or the subtitle is cut off
// or leaves a hole. At width 240 the texts wrap at 208, and the fixed parts come to 16 + 44 + 12 +
// 4 + 16 = 92 plus both text heights.
int LumarokCrewAction::heightForWidth(int width) const {
    const int inner = width - 2 * kPadding;
    return kPadding + kTile + 12 + textHeight(look::bodyFont(17, QFont::Bold), title_, inner) + 4 +
           textHeight(look::bodyFont(13), subtitle_, inner) + kPadding;
}

QSize LumarokCrewAction::sizeHint() const {
    return {240, heightForWidth(240)};
}

void LumarokCrewAction::paintEvent(QPaintEvent*) {
    // Drawn again only for a new size, look or step of its motion: the emoji and the wrapped
    // texts cost more than the rest of the page to lay out and draw on every repaint.
    const shared::DashboardLook dashboard = DashboardViewScope::of(this);
    const qreal ratio = devicePixelRatioF();
    const DrawnKey key{size(), ratio, activeShown_, pressShown_, hasFocus(), int(dashboard.mode)};
    if (drawn_.isNull() || !(key == drawnKey_)) {
        // The pixmap has device pixels: a 240 by 150 card at ratio 1.5 needs 360 by 225. Setting
        // the ratio on it lets paintCard go on working in widget coordinates.
        drawn_ = QPixmap((QSizeF(size()) * ratio).toSize());
        drawn_.setDevicePixelRatio(ratio);
        // A new pixmap has undefined contents, and the area outside the rounded corners is never
        // painted by the card.
        drawn_.fill(Qt::transparent);
        QPainter p(&drawn_);
        paintCard(p, dashboard);
        drawnKey_ = key;
    }
    QPainter out(this);
    out.drawPixmap(0, 0, drawn_);
}

void LumarokCrewAction::paintCard(QPainter& p, const shared::DashboardLook& dashboard) {
    const DashboardPalette& palette = *dashboard.palette;
    const bool classic = dashboard.mode == shared::DashboardViewMode::classic;
    p.setRenderHint(QPainter::Antialiasing);
    const double a = activeShown_;
    // Pressed: shrink by up to 3 % about the centre.
    const double scale = 1.0 - 0.03 * pressShown_;
    // Moves the centre to the origin, scales, then moves back; scaling alone would pull the card
    // towards its top left corner.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, scale);
    p.translate(-width() / 2.0, -height() / 2.0);

    const QColor base = classic ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x17, 0x23, 0x3D);
    // The accent's share grows with activity, from 0.08 to 0.20 in the classic look and from 0.14
    // to 0.26 otherwise.
    const QColor fill = shared::compositeOver(accent_, (classic ? 0.08 : 0.14) + 0.12 * a, base);
    QPainterPath card;
    // The border grows from 1 to 2 wide and is centred on this path, so the inset of 1 keeps its
    // outer half inside the pixmap.
    card.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 20, 20);
    p.fillPath(card, fill);
    p.setPen(QPen(palette.borderFor(accent_, 0.25 + 0.55 * a), 1 + a));
    p.drawPath(card);

    const QRectF tile(kPadding, kPadding, kTile, kTile);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 14, 14);
    p.fillPath(tilePath, palette.surfaceFor(accent_, 0.28 + 0.2 * a));
    p.setPen(classic ? accent_.darker(140) : accent_);
    p.setFont(look::bodyFont(22));
    p.drawText(tile, Qt::AlignCenter, icon_);

    // The arrow leans up and to the right while the card is active.
    const QPointF arrow(width() - kPadding - 10 + 3 * a, kPadding + kTile / 2.0 - 3 * a);
    p.setPen(QPen(palette.textSecondary, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(arrow + QPointF(-6, 6), arrow + QPointF(6, -6));
    p.drawLine(arrow + QPointF(-1, -6), arrow + QPointF(6, -6));
    p.drawLine(arrow + QPointF(6, -6), arrow + QPointF(6, 1));

    const int inner = width() - 2 * kPadding;
    const QFont titleFont = look::bodyFont(17, QFont::Bold);
    const QFont subtitleFont = look::bodyFont(13);
    // The texts start where heightForWidth assumes: 16 + 44 + 12 = 72 from the top.
    const int top = kPadding + kTile + 12;
    const int titleHeight = textHeight(titleFont, title_, inner);
    p.setFont(titleFont);
    p.setPen(palette.textPrimary);
    p.drawText(QRect(kPadding, top, inner, titleHeight), Qt::TextWordWrap, title_);
    p.setFont(subtitleFont);
    p.setPen(palette.textSecondary);
    // The rectangle is as tall as the whole card and so runs past its bottom edge, which keeps it
    // from clipping the subtitle early.
    p.drawText(QRect(kPadding, top + titleHeight + 4, inner, height()), Qt::TextWordWrap,
               subtitle_);
    if (hasFocus()) {
        p.setPen(QPen(accent_, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 19, 19);
    }
}

// ---- grid -------------------------------------------------------------------------------------

LumarokCrewActionGrid::LumarokCrewActionGrid(QList<QWidget*> children, QWidget* parent)
    : QWidget(parent), children_(std::move(children)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (QWidget* child : children_)
        child->setParent(this);
}

double LumarokCrewActionGrid::textScale() {
    return platform::textScaleFactor();
}

// The text limit applies only to four columns: at 1000 wide a scale of 1.35 gives 18.9 and four
// columns, while 1.4 gives 19.6 and falls through to two.
int LumarokCrewActionGrid::columnsFor(int width, double textScale) {
    if (width >= 1000 && 14 * textScale <= 19)
        return 4;
    if (width >= 520)
        return 2;
    return 1;
}

// Goes through the children row by row and returns the total height; with apply false it moves
// nothing, so heightForWidth can call it for widths the grid does not have. Each row is as tall as
// its tallest child.
int LumarokCrewActionGrid::place(int width, bool apply) const {
    const int columns = columnsFor(width, textScale());
    const double cell = (width - kGap * (columns - 1)) / double(columns);
    int y = 0;
    for (int start = 0; start < children_.size(); start += columns) {
        int rowHeight = 0;
        const int end = std::min<int>(start + columns, children_.size());
        for (int i = start; i < end; ++i) {
            QWidget* child = children_[i];
            const int w = int(std::floor(cell));
            rowHeight =
                std::max(rowHeight, child->hasHeightForWidth() ? child->heightForWidth(w)
                                                               : child->sizeHint().height());
        }
        if (apply)
            for (int i = start; i < end; ++i)
                children_[i]->setGeometry(int(std::lround((i - start) * (cell + kGap))), y,
                                          int(std::floor(cell)), rowHeight);
        y += rowHeight + kGap;
    }
    // The loop adds a gap after each row, including the last, which is taken off here; an empty
    // grid has none to take off.
    return children_.isEmpty() ? 0 : y - kGap;
}

int LumarokCrewActionGrid::heightForWidth(int width) const {
    return place(width, false);
}

QSize LumarokCrewActionGrid::sizeHint() const {
    // Widths below 480 count as 480, which is one column.
    const int w = std::max(width(), 480);
    return {w, heightForWidth(w)};
}

QSize LumarokCrewActionGrid::minimumSizeHint() const {
    return {200, 0};
}

void LumarokCrewActionGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(width(), true);
}

bool LumarokCrewActionGrid::event(QEvent* event) {
    // Without a Qt layout, a child whose size needs change only sends this event to its parent.
    // The children are placed again, and updateGeometry passes the news on to the layout around
    // the grid.
    if (event->type() == QEvent::LayoutRequest) {
        place(width(), true);
        updateGeometry();
    }
    return QWidget::event(event);
}

// ---- launchpad --------------------------------------------------------------------------------

LumarokArcadeLaunchpad::LumarokArcadeLaunchpad(std::function<void()> arcadePlay,
                                               std::function<void()> store,
                                               std::function<void()> wallet, QWidget* parent)
    : LumarokPanel(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 24);
    column->setSpacing(6);
    eyebrow_ = new LumarokEyebrow(QString());
    title_ = new QLabel;
    title_->setFont(look::displayFont(24));
    title_->setWordWrap(true);
    subtitle_ = new QLabel;
    subtitle_->setFont(look::bodyFont(14));
    subtitle_->setWordWrap(true);
    struct Door {
        const char* key;
        const char* copy;
        QString icon;
        QColor accent;
        std::function<void()> action;
    };
    const Door doors[] = {
        {"student-arcade-play", "crew.play", QStringLiteral("🎮"), lumarok::kTeal,
         std::move(arcadePlay)},
        {"student-arcade-store", "crew.store", QStringLiteral("🛍"), lumarok::kViolet,
         std::move(store)},
        {"student-razur-wallet", "crew.wallet", QStringLiteral("👛"), lumarok::kYellow,
         std::move(wallet)},
    };
    QList<QWidget*> cards;
    for (const Door& door : doors) {
        auto* card =
            new LumarokCrewAction(QString(), QString(), door.icon, door.accent, door.action);
        card->setObjectName(QString::fromLatin1(door.key));
        // The language callback needs the start of the copy key at every change of language, so
        // the card carries it along, apart from the object name that card() searches for.
        card->setProperty("copyKey", QString::fromLatin1(door.copy));
        cards << card;
    }
    grid_ = new LumarokCrewActionGrid(cards);
    column->addWidget(eyebrow_);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    column->addSpacing(12);
    column->addWidget(grid_);
    // The callback uses the labels and the grid, so it is bound only after they have been created.
    bindLumarokCopy(this, [this](const support::CopyLookup& copy) {
        eyebrow_->setText(copy.text("launchpad.eyebrow"));
        title_->setText(copy.text("launchpad.title"));
        subtitle_->setText(copy.text("launchpad.subtitle"));
        for (QWidget* w : grid_->items()) {
            // The cast is unchecked: it holds because the constructor puts nothing but crew cards
            // in this grid. card() relies on the same rule.
            auto* card = static_cast<LumarokCrewAction*>(w);
            const QByteArray key = card->property("copyKey").toString().toLatin1();
            // Named variables keep the joined keys alive while the lookup reads their raw
            // pointers.
            const QByteArray title = key + ".title";
            const QByteArray subtitle = key + ".subtitle";
            card->setTexts(copy.text(title.constData()), copy.text(subtitle.constData()));
        }
        grid_->updateGeometry();
    });
    restyle();
}

LumarokCrewAction* LumarokArcadeLaunchpad::card(const QString& key) const {
    for (QWidget* w : grid_->items())
        if (w->objectName() == key)
            return static_cast<LumarokCrewAction*>(w);
    return nullptr;
}

// Takes the label colours from the palette in force for this widget, so it has to run again
// whenever that palette changes. The constructor calls it once for the first colours.
void LumarokArcadeLaunchpad::restyle() {
    const DashboardPalette& palette = DashboardViewScope::paletteOf(this);
    title_->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(palette.textPrimary.name()));
    subtitle_->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(palette.textSecondary.name()));
}

} // namespace tessaly::student_dashboard

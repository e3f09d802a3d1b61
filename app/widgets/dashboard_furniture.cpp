/*
 * Builds the dashboard's shared pieces: the intro card, paging controls, glass panel and button,
 * sideways strip and badge dialog. The intro card and the paging controls take their colours from
 * the palette found for their place in the widget tree, and fetch them again when shown or when
 * the look changes. The intro card is measured and placed by hand, so its height sum and its
 * placing code must add up the same rows and gaps. User actions leave through callbacks given at
 * construction, and an empty callback is skipped.
 */
#include "app/widgets/dashboard_furniture.h"

#include "app/ui/text_label.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/flow_layout.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QProgressBar>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtMath>
#include <cmath>

namespace tessaly::widgets {

namespace {

// Writes alpha as a fraction: white with alpha 20 of 255 becomes "rgba(255,255,255,0.078)".
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 3);
}

// Drawn once per text and copied: the intro's glyphs are colour emoji, decoded on every paint.
ui::TextLabel* keptLabel(const QString& text, QWidget* parent) {
    auto* label = new ui::TextLabel(text, parent);
    label->setKeptPicture(true);
    return label;
}

// Measuring and placing both read kPad and kFurnitureGap, so changing either here keeps the card's
// height and its contents in step.
constexpr int kPad = 18;
constexpr int kFurnitureGap = 10;
constexpr qreal kIntroRadius = 24;

} // namespace

DashboardSectionIntro::DashboardSectionIntro(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)) {
    setAttribute(Qt::WA_TranslucentBackground);
    icon_ = keptLabel(in_.icon, this);
    title_ = keptLabel(in_.title, this);
    QFont big = title_->font();
    big.setBold(true);
    // Scales the label's own size, 10 points giving 13.5. This needs a font sized in points, since
    // pointSizeF() is -1 for one sized in pixels.
    big.setPointSizeF(big.pointSizeF() * 1.35);
    title_->setFont(big);
    refresh_ = new QToolButton(this);
    refresh_->setText(QStringLiteral("⟳"));
    refresh_->setToolTip(QStringLiteral("Refresh saved content"));
    refresh_->setObjectName(QStringLiteral("section-intro-refresh"));
    // The busy state, like the texts and counts, is read once during construction; showing another
    // state takes a new intro.
    refresh_->setEnabled(!in_.isBusy);
    connect(refresh_, &QToolButton::clicked, this, [this] {
        if (in_.onRefresh)
            in_.onRefresh();
    });
    subtitle_ = keptLabel(in_.subtitle, this);
    subtitle_->setWordWrap(true);
    for (const auto& metric : in_.metrics) {
        auto* tile = new QWidget(this);
        // This name and the three given to the labels below are the selectors in restyle()'s
        // sheet; renaming one here alone drops its colours.
        tile->setObjectName(QStringLiteral("section-intro-tile"));
        // Lets the tile paint the background that its style sheet sets.
        tile->setAttribute(Qt::WA_StyledBackground);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 8, 12, 8);
        auto* glyph = keptLabel(metric.icon, tile);
        glyph->setObjectName(QStringLiteral("tile-icon"));
        auto* count = keptLabel(QString::number(metric.count), tile);
        count->setObjectName(QStringLiteral("tile-count"));
        QFont countFont = count->font();
        countFont.setBold(true);
        countFont.setPointSizeF(countFont.pointSizeF() * 1.4);
        count->setFont(countFont);
        auto* label = keptLabel(metric.label, tile);
        label->setObjectName(QStringLiteral("tile-label"));
        row->addWidget(glyph);
        row->addWidget(count);
        row->addWidget(label, 1);
        tiles_.append(tile);
    }
    statusIcon_ = keptLabel(in_.isBusy ? QStringLiteral("⟳") : QStringLiteral("ℹ"), this);
    status_ = keptLabel(in_.statusText, this);
    QFont small = status_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    status_->setFont(small);
    progress_ = new QProgressBar(this);
    // An empty range makes Qt show a moving busy bar instead of a percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(2);
    progress_->setVisible(in_.isBusy);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Created after the parts exist, because the callback measures them through heightForWidth().
    // With apply false it measures and moves nothing.
    auto* layout = new ArrangedLayout(
        this,
        [this](const QRect& area, bool apply) {
            if (apply)
                layoutTiles(area);
            return heightForWidth(area.width());
        },
        640);
    for (QWidget* part : {static_cast<QWidget*>(icon_), static_cast<QWidget*>(title_),
                          static_cast<QWidget*>(refresh_), static_cast<QWidget*>(subtitle_)})
        layout->addWidget(part);
    for (QWidget* tile : tiles_)
        layout->addWidget(tile);
    for (QWidget* part : {static_cast<QWidget*>(statusIcon_), static_cast<QWidget*>(status_),
                          static_cast<QWidget*>(progress_)})
        layout->addWidget(part);
    restyle();
}

// The width meant here is the one inside the padding, so the card itself must be 476 wide (440 + 2
// x 18) for a single row. At least one column is returned even without metrics, as callers divide
// by the result.
int DashboardSectionIntro::columnsFor(int width, int metrics) {
    return width >= 440 ? std::max(1, metrics) : 1;
}

QString DashboardSectionIntro::statusIcon() const {
    return statusIcon_->text();
}

bool DashboardSectionIntro::progressShown() const {
    // Asks isHidden(), not isVisible(), so the answer is already right before the window is on
    // screen.
    return !progress_->isHidden();
}

void DashboardSectionIntro::restyle() {
    const auto& palette = shared::DashboardViewScope::paletteOf(this);
    const bool classic = palette.mode == shared::DashboardViewMode::classic;
    icon_->setStyleSheet(QStringLiteral("color: %1; font-size: 20px;").arg(rgba(palette.accent)));
    title_->setInk(palette.textPrimary);
    refresh_->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; "
                                           "border: none; font-size: 18px; }")
                                .arg(rgba(palette.textPrimary)));
    subtitle_->setInk(palette.textSecondary);
    statusIcon_->setInk(palette.textSecondary);
    status_->setInk(palette.textSecondary);
    // Classic tiles are solid white; the others are a thin white veil through which the card's
    // gradient shows.
    const QString fill = classic ? QStringLiteral("#FFFFFF") : rgba(QColor(255, 255, 255, 20));
    // A sheet set on the tile also reaches its children, so one string colours the tile and its
    // three labels.
    for (QWidget* tile : tiles_)
        tile->setStyleSheet(QStringLiteral("#section-intro-tile { background: %1; border-radius: "
                                           "14px; } #tile-icon { color: %2; font-size: 18px; } "
                                           "#tile-count { color: %3; } #tile-label { color: %4; }")
                                .arg(fill, rgba(palette.accent), rgba(palette.textPrimary),
                                     rgba(palette.textSecondary)));
    // The card's background is painted by hand from the palette, so a new look needs a repaint
    // request of its own.
    update();
}

// With a title 24 high and a subtitle 16 high: 18 + 24 + 6 + 16 + 12 = 76. The same steps are
// repeated in layoutTiles(), so change both together.
int DashboardSectionIntro::tileTop() const {
    return kPad + title_->sizeHint().height() + 6 + subtitle_->sizeHint().height() + 12;
}

int DashboardSectionIntro::heightForWidth(int width) const {
    const int inner = width - 2 * kPad;
    const int columns = columnsFor(inner, int(tiles_.size()));
    // Division rounded up, so a partly filled last row would still count.
    const int rows = tiles_.isEmpty() ? 0 : (int(tiles_.size()) + columns - 1) / columns;
    // The first tile's height stands for all of them, here and in layoutTiles().
    const int tileHeight = tiles_.isEmpty() ? 0 : tiles_.first()->sizeHint().height();
    return tileTop() + rows * tileHeight + std::max(0, rows - 1) * kFurnitureGap + 12 +
           status_->sizeHint().height() + kPad;
}

QSize DashboardSectionIntro::sizeHint() const {
    return {640, heightForWidth(640)};
}

// Styled again on show, since the intro may have been moved under another parent after the
// constructor picked its colours.
void DashboardSectionIntro::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    restyle();
}

// Uses the area's size alone; positions count from the card's own corner. The vertical steps must
// match heightForWidth(), or the status line leaves the card.
void DashboardSectionIntro::layoutTiles(const QRect& area) {
    const int width = area.width();
    const int inner = width - 2 * kPad;
    const int refreshSide = 32;
    icon_->setGeometry(kPad, kPad, 28, title_->sizeHint().height());
    // The title gets what the icon and the refresh button leave: 604 - 34 - 32 - 6 = 532 at width
    // 640. The lower bound keeps a very narrow card from asking for a negative width.
    title_->setGeometry(kPad + 34, kPad, std::max(0, inner - 34 - refreshSide - 6),
                        title_->sizeHint().height());
    refresh_->setGeometry(width - kPad - refreshSide, kPad - 2, refreshSide, refreshSide);
    const int subTop = kPad + title_->sizeHint().height() + 6;
    subtitle_->setGeometry(kPad, subTop, inner, subtitle_->sizeHint().height());
    const int columns = columnsFor(inner, int(tiles_.size()));
    // Each tile exactly (width - (columns x 10 - 10)) / columns wide.
    const double tileWidth = double(inner - (columns * kFurnitureGap - kFurnitureGap)) / columns;
    const int tileHeight = tiles_.isEmpty() ? 0 : tiles_.first()->sizeHint().height();
    int y = tileTop();
    for (int i = 0; i < tiles_.size(); ++i) {
        // The column count is either 1 or the number of tiles, so one of column and row is 0 for
        // each tile.
        const int column = i % columns;
        const int row = i / columns;
        // The width stays fractional until here so that rounding does not add up. With an inner
        // width of 604 and three columns it is 194.67; the third tile starts at int(18 + 2 x
        // 204.67) = 427 and ends at 621, inside the right padding at 622.
        tiles_[i]->setGeometry(int(kPad + column * (tileWidth + kFurnitureGap)),
                               y + row * (tileHeight + kFurnitureGap), int(tileWidth), tileHeight);
    }
    const int rows = tiles_.isEmpty() ? 0 : (int(tiles_.size()) + columns - 1) / columns;
    const int statusTop = y + rows * tileHeight + std::max(0, rows - 1) * kFurnitureGap + 12;
    statusIcon_->setGeometry(kPad, statusTop, 18, status_->sizeHint().height());
    status_->setGeometry(kPad + 22, statusTop, inner - 22, status_->sizeHint().height());
    // Pinned to the bottom edge inside the padding, so showing it does not change the card's
    // height.
    progress_->setGeometry(12, area.height() - 4, width - 24, 2);
}

void DashboardSectionIntro::paintEvent(QPaintEvent* event) {
    const auto& palette = shared::DashboardViewScope::paletteOf(this);
    const bool classic = palette.mode == shared::DashboardViewMode::classic;
    const QColor from = QColor::fromRgba(classic ? 0xFFE8F5F2 : 0xFF183F4B);
    const QColor to = QColor::fromRgba(classic ? 0xFFEDF0FF : 0xFF292556);
    // Shared by the direct and the kept drawing, so both give the same card.
    const auto drawCard = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        p.setBrush(g);
        p.setPen(QPen(palette.panelBorder, 1));
        // The half-pixel inset keeps the one-pixel outline wholly inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kIntroRadius,
                          kIntroRadius);
    };
    QPainter p(this);
    const qreal ratio = devicePixelRatioF();
    // The kept picture needs a whole number of device pixels per unit. A ratio such as 1.25 has
    // none, so the card is drawn directly, as is a tiny one.
    if (width() <= 2 || height() <= 2 || ratio != std::floor(ratio)) {
        drawCard(p);
        return;
    }
    // Copied from a picture drawn once for each size and look, since a large antialiased
    // gradient and its rounded outline cost far more than a copy. The picture is drawn over
    // nothing, so its curved edges lie over what is behind as the shape itself would.
    const QRect copied = event->rect() & rect();
    if (copied.isEmpty())
        return;
    // The key must name whatever the picture depends on. The gradient's colours follow from
    // classic alone; a further colour used in drawCard() has to be added here, or an outdated
    // picture would be copied.
    const QString key = QStringLiteral("section-intro|%1x%2@%3|%4|%5")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(int(classic))
                            .arg(palette.panelBorder.rgba(), 0, 16);
    QPixmap card;
    if (!QPixmapCache::find(key, &card)) {
        card = QPixmap(QSize(width(), height()) * int(ratio));
        // Set before painting, so drawCard() can keep using widget coordinates at a higher ratio.
        card.setDevicePixelRatio(ratio);
        // A new pixmap's contents are undefined, and the corners outside the rounded shape are not
        // painted over.
        card.fill(Qt::transparent);
        QPainter q(&card);
        drawCard(q);
        q.end();
        // The cache may drop or refuse the picture; this paint still has its own copy in card, and
        // a later one would draw it anew.
        QPixmapCache::insert(key, card);
    }
    // The source rectangle is in the picture's own pixels: at ratio 2, an exposed area at (10, 20)
    // sized 100 x 50 is read from (20, 40) sized 200 x 100.
    p.drawPixmap(copied, card,
                 QRectF(QPointF(copied.topLeft()) * ratio, QSizeF(copied.size()) * ratio));
}

DashboardPageControls::DashboardPageControls(int itemCount, int page, int pageSize,
                                             std::function<void(int)> onPageChanged,
                                             QWidget* parent)
    : QWidget(parent), page_(page), pageSize_(pageSize), onPageChanged_(std::move(onPageChanged)) {
    // With 20 items and 20 a page there is nothing to turn. label_ then stays null, which is how
    // the other methods recognise controls that were built empty.
    if (pageSize >= itemCount) {
        setFixedSize(0, 0);
        hide();
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->addStretch();
    previous_ = new QToolButton(this);
    previous_->setText(QStringLiteral("‹"));
    previous_->setToolTip(QStringLiteral("Previous page"));
    previous_->setAccessibleName(QStringLiteral("Previous page"));
    next_ = new QToolButton(this);
    next_->setText(QStringLiteral("›"));
    next_->setToolTip(QStringLiteral("Next page"));
    next_->setAccessibleName(QStringLiteral("Next page"));
    label_ = new ui::TextLabel({}, this);
    // The callback is copied first: it may delete the controls.
    const auto turn = [this](int by) {
        const std::function<void(int)> changed = onPageChanged_;
        // Reads page_ at the moment of the click, so a range set later counts. page_ itself stays
        // as it is; the receiver of the callback shows the new page through setRange() or new
        // controls.
        const int target = page_ + by;
        if (changed)
            changed(target);
    };
    connect(previous_, &QToolButton::clicked, this, [turn] { turn(-1); });
    connect(next_, &QToolButton::clicked, this, [turn] { turn(1); });
    row->addWidget(previous_);
    row->addWidget(label_);
    row->addWidget(next_);
    row->addStretch();
    setRange(itemCount, page);
    dashboardLookChanged();
}

// Pages count from 0. For 25 items, 10 a page, page 2 starts at 21 and its end of 30 is cut to 25,
// giving "21–25 of 25".
bool DashboardPageControls::setRange(int itemCount, int page) {
    if (!label_ || pageSize_ >= itemCount)
        return false;
    page_ = page;
    const int first = pageSize_ * page + 1;
    const int last = std::clamp(pageSize_ * (page + 1), 0, itemCount);
    // Turning does not check its target, so these two states are what keep it between the first
    // and the last page.
    previous_->setEnabled(page >= 1);
    next_->setEnabled(last < itemCount);
    label_->setText(QStringLiteral("%1–%2 of %3").arg(first).arg(last).arg(itemCount));
    return true;
}

void DashboardPageControls::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    dashboardLookChanged();
}

QString DashboardPageControls::rangeText() const {
    return label_ ? label_->text() : QString();
}

void DashboardPageControls::dashboardLookChanged() {
    if (!label_)
        return;
    const auto& palette = shared::DashboardViewScope::paletteOf(this);
    label_->setInk(palette.textPrimary);
    const QString button =
        QStringLiteral("QToolButton { color: %1; border: 1px solid %2; border-radius: "
                       "14px; min-width: 28px; min-height: 28px; font-size: 16px; } "
                       "QToolButton:disabled { color: %3; }")
            .arg(rgba(palette.textPrimary), rgba(palette.panelBorder),
                 rgba(palette.textMuted.lighter(60)));
    previous_->setStyleSheet(button);
    next_->setStyleSheet(button);
}

PremiumGlassPanel::PremiumGlassPanel(QWidget* child, QMargins padding, double radius,
                                     QWidget* parent)
    : QWidget(parent), radius_(radius) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    if (child)
        layout->addWidget(child);
}

void PremiumGlassPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The shadow: black at 0.22, 14 down, spread over 24.
    for (int i = 0; i < 6; ++i) {
        // Six stacked layers imitate a soft edge: each lies a step lower, from 2.3 to 14, and is
        // one unit larger than the last, from 0 to 5. Each has alpha int(9.35) = 9, so the shade
        // is deepest where they overlap.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(0.22 * 255 / 6)));
        p.drawRoundedRect(box.translated(0, 14.0 * (i + 1) / 6).adjusted(-i, -i, i, i), radius_ + i,
                          radius_ + i);
    }
    // Drawn after the shadow and nearly opaque, so the layers hardly show through the panel. The
    // faint white coat and outline go on last.
    p.setBrush(QColor(30, 36, 58, 235));
    p.drawRoundedRect(box, radius_, radius_);
    p.setBrush(QColor(255, 255, 255, int(0.06 * 255)));
    p.setPen(QPen(QColor(255, 255, 255, int(0.09 * 255)), 1));
    p.drawRoundedRect(box, radius_, radius_);
}

GlassBubbleButton::GlassBubbleButton(QString icon, QColor color, std::function<void()> onTap,
                                     QString tooltip, int size, QString badge, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), color_(std::move(color)),
      onTap_(std::move(onTap)), size_(size), badge_(std::move(badge)) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The circle is inset by 4, leaving room for the glow and the focus ring. A size of 48 gives
    // 56 x 56, or 76 x 56 with a badge, whose tag reaches past the circle on the right.
    setFixedSize(size + (badge_.isEmpty() ? 8 : 28), size + 8);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap_)
            onTap_();
    });
}

void GlassBubbleButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        // Ends in the same clicked signal as a mouse press, so onTap_ has a single way in. Repeats
        // from a held key skip this branch, so holding Enter does not tap again and again.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void GlassBubbleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(4, 4, size_, size_);
    QColor glow = color_;
    glow.setAlphaF(0.2);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(circle.adjusted(-3, -3, 3, 3));
    QRadialGradient g(circle.center(), size_ / 2.0);
    QColor a = color_, b = color_;
    a.setAlphaF(0.18);
    b.setAlphaF(0.1);
    g.setColorAt(0, QColor(255, 255, 255, int(0.24 * 255)));
    g.setColorAt(0.6, a);
    g.setColorAt(1, b);
    p.setBrush(g);
    p.setPen(QPen(QColor(255, 255, 255, int(0.16 * 255)), 1));
    p.drawEllipse(circle);
    if (hasFocus()) {
        // Over the glow, inside the room the button keeps around its circle.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, int(0.9 * 255)), 2));
        p.drawEllipse(circle.adjusted(-2, -2, 2, 2));
    }
    QFont f = font();
    // About a third of the circle, 16 pixels for a size of 48, and at least 8.
    f.setPixelSize(std::max(8, int(size_ * 0.34)));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(circle, Qt::AlignCenter, icon_);
    if (!badge_.isEmpty()) {
        QFont small = font();
        small.setPixelSize(10);
        small.setWeight(QFont::Black);
        p.setFont(small);
        const int w = QFontMetrics(small).horizontalAdvance(badge_) + 10;
        // Centred 6 to the right of the circle's edge. For size 48 and a tag 24 wide it spans 46
        // to 70 of the 76 available; text wider than 26 would be cut off at the widget's edge.
        const QRectF tag(circle.right() - w / 2.0 + 6, 0, w, 16);
        p.setBrush(QColor(0, 0, 0, int(0.74 * 255)));
        p.setPen(QPen(QColor(255, 255, 255, int(0.24 * 255)), 1));
        p.drawRoundedRect(tag, 8, 8);
        p.setPen(Qt::white);
        p.drawText(tag, Qt::AlignCenter, badge_);
    }
}

DesktopHorizontalScroll::DesktopHorizontalScroll(QWidget* content, QWidget* parent)
    : QScrollArea(parent) {
    setWidget(content);
    // The content keeps its own width, so it can be wider than the viewport and leave something to
    // scroll.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background: transparent;"));
}

// Answers yes only if the bar moved: missing or hidden content, a zero delta and a bar already at
// its end give no.
bool DesktopHorizontalScroll::scrollBy(QPoint delta) {
    QScrollBar* bar = horizontalScrollBar();
    if (!widget() || !widget()->isVisible() || widget()->width() <= 0)
        return false;
    const int amount = delta.x() != 0 ? delta.x() : delta.y();
    if (amount == 0)
        return false;
    // A positive delta moves towards the start. From 100, a delta of (0, -120) asks for 220,
    // limited to the bar's range.
    const int next = std::clamp(bar->value() - amount, bar->minimum(), bar->maximum());
    if (next == bar->value())
        return false;
    bar->setValue(next);
    return true;
}

void DesktopHorizontalScroll::wheelEvent(QWheelEvent* event) {
    // Pixel deltas are preferred where the device sends them; otherwise the wheel's angle is used
    // as a distance, so a usual notch of 120 moves 120 pixels. The base handler is not called,
    // which would scroll a second time.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    scrollBy(delta);
    event->ignore(); // not claimed: the areas around still scroll
}

EditFranchiseDialog::EditFranchiseDialog(QString, QString, QString badgeAsset, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Centre badge"));
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Centre badge"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);
    column->addWidget(heading);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("centre-badge-picture"));
    picture->setFixedSize(200, 200);
    // The path is taken relative to the bundle folder. A file that cannot be loaded gives a null
    // pixmap, and the square stays empty.
    const QPixmap badge(QDir(utils::AssetManifestCache::bundleFolder()).filePath(badgeAsset));
    if (!badge.isNull())
        picture->setPixmap(badge.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture, 0, Qt::AlignCenter);
    auto* buttons = new QDialogButtonBox(this);
    auto* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    // Connected to the button itself, as the box's own rejected signal is not used here.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(buttons);
}

} // namespace tessaly::widgets

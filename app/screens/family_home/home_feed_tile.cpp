/*
 * Draws a feed tile (tinted icon circle, title, subtitle and arrow) as a single button without
 * child labels, repeating by hand the measuring and sharing out of space that labels in a box
 * layout would do. Heights come from measure(), a small cache by width that heightForWidth() and
 * paintEvent() share, so the text is painted in the space the layout was asked for. setContent()
 * changes a living tile in place and renews what the new content affects; a change of text, font
 * or style must go through forget() before the layout asks again. The pictures are kept at twice
 * their logical size and fitted to the screen's pixel ratio when painted.
 */
#include "app/screens/family_home/home_feed_tile.h"

#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/ui/outside_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace tessaly::family {

namespace {

// The kit tile's measures: its panel's padding, the circle, the arrow and the gaps between them.
constexpr int kPadding = 14;
// An empty strip under the panel: the size methods add it to the height and paintEvent() takes it
// off again, so it belongs to the tile but lies outside the drawn panel.
constexpr int kBelow = 10;
constexpr int kCircle = 44;
constexpr int kArrow = 18;
constexpr int kGap = 12;
constexpr int kLineGap = 2;
// Comes to 14 + 44 + 12 = 70, the left edge of both texts.
constexpr int kTextLeft = kPadding + kCircle + kGap;
// The width the text cannot have: 28 + 44 + 18 + 24 = 114, so a tile 360 wide leaves 246 for its
// text.
constexpr int kAround = 2 * kPadding + kCircle + kArrow + 2 * kGap;

// How a wrapped plain-text label measures and draws its text.
constexpr int kTextFlags = Qt::AlignLeft | Qt::TextExpandTabs | Qt::TextWordWrap;
// The most letters a tile's text asks for as its least width: a longer word breaks.
constexpr int kWordLetters = 12;
// A text that holds outside text takes at most this many lines, the last elided.
constexpr int kOutsideLines = 3;

// Whether a text holds outside text, composed in isolated (a name, a notice's title): then it
// is laid as outside text is, broken inside a word wider than its line.
bool holdsOutsideText(const QString& text) {
    // These are the three Unicode characters that open a directional isolate; the closing one,
    // U+2069, is not tested.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2068; });
}

int wrappedHeight(const QFont& font, const QString& text, int width) {
    // Must count lines with the same call and the same limit as paintEvent(), or the painted lines
    // would not fit the height given. The width is raised to at least 1 because a narrow tile can
    // leave 0.
    if (holdsOutsideText(text))
        return int(ui::outsideTextLines(text, font, std::max(1, width), kOutsideLines).size()) *
               QFontMetrics(font).lineSpacing();
    return QFontMetrics(font).boundingRect(0, 0, width, 2000, kTextFlags, text).height();
}

// A wrapping label's preferred size: the width it would choose for itself.
QSize wrappedHint(const QFont& font, const QString& text) {
    const QFontMetrics fm(font);
    const int w = qMin(fm.averageCharWidth() * 80, QWIDGETSIZE_MAX);
    QRect br = fm.boundingRect(0, 0, w, 2000, kTextFlags, text);
    if (br.height() < 4 * fm.lineSpacing() && br.width() > w / 2)
        br = fm.boundingRect(0, 0, w / 2, 2000, kTextFlags, text);
    if (br.height() < 2 * fm.lineSpacing() && br.width() > w / 4)
        br = fm.boundingRect(0, 0, w / 4, 2000, kTextFlags, text);
    // Still too wide means a word that cannot be broken; the width is capped and the height
    // measured again at the cap.
    if (br.width() > w)
        return {w, wrappedHeight(font, text, w)};
    return br.size();
}

// A wrapping label's least size: its longest word wide, one line high.
QSize wrappedMinimum(const QFont& font, const QString& text, const QSize& hint) {
    const QFontMetrics fm(font);
    const int oneLine = fm.boundingRect(0, 0, QWIDGETSIZE_MAX, 2000, kTextFlags, text).height();
    // At width 0 the text breaks at each chance it has, so the bounding width is that of the
    // longest unbreakable piece.
    const int word = fm.boundingRect(0, 0, 0, 2000, kTextFlags, text).width();
    // With characters averaging 8 the width stops at 96, so one very long word cannot force the
    // whole page wider. The height never exceeds the hint's.
    return {qMin(word, fm.averageCharWidth() * kWordLetters), qMin(oneLine, hint.height())};
}

QPixmap forwardArrow(int size, const QColor& colour) {
    QPixmap pm(size * 2, size * 2);
    // The pixmap has twice the pixels and says so, which lets the painter go on working in logical
    // units.
    pm.setDevicePixelRatio(2.0);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The shape is laid out on a 24 by 24 grid. At size 18 the scale is 0.75, which puts the tip
    // at (14.25, 9).
    const double s = size / 24.0;
    p.setPen(QPen(colour, 2.2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(5 * s, 12 * s), QPointF(19 * s, 12 * s));
    p.drawLine(QPointF(13 * s, 6 * s), QPointF(19 * s, 12 * s));
    p.drawLine(QPointF(13 * s, 18 * s), QPointF(19 * s, 12 * s));
    return pm;
}

// The icon at the circle's size, tinted later; null without one.
QImage iconPicture(const QIcon& icon) {
    return icon.isNull() ? QImage() : icon.pixmap(22, 22).toImage();
}

QPixmap iconDisc(const QImage& picture, const QColor& accent) {
    QPixmap disc(2 * kCircle, 2 * kCircle);
    disc.setDevicePixelRatio(2.0);
    disc.fill(Qt::transparent);
    QPainter p(&disc);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(bits::withAlpha(accent, 0.15));
    p.drawEllipse(QRectF(0, 0, kCircle, kCircle));
    if (!picture.isNull()) {
        // The conversion gives a separate image with an alpha channel, so the untinted picture
        // stays as it was for the next accent.
        QImage tinted = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tint(&tinted);
        // SourceIn keeps the icon's alpha and replaces its colour, so an icon of several colours
        // becomes a silhouette in the accent.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), accent);
        tint.end();
        // A 22 wide icon in the 44 wide circle leaves 11 on each side. The source rectangle is the
        // image's own, since an icon may deliver more or fewer pixels than 22.
        p.drawImage(QRectF(11, 11, 22, 22), tinted, QRectF(tinted.rect()));
    }
    return disc;
}

// The picture at the screen's pixel ratio, smoothly scaled once as a label shows it.
QPixmap fitted(const QPixmap& pm, qreal ratio) {
    if (qFuzzyCompare(pm.devicePixelRatio(), ratio))
        return pm;
    // Goes through the logical size: a disc of 88 pixels at ratio 2 is 44 logical, and becomes 66
    // pixels at ratio 1.5.
    QPixmap scaled = pm.scaled((QSizeF(pm.size()) / pm.devicePixelRatio() * ratio).toSize(),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

// Fixed-point rounding as the box layouts share out space, so the two lines sit where a column
// of two labels would put them.
int shareOfTwo(int space) {
    // An odd pixel goes to the first line: 45 gives 5760, whose remainder by 256 is 128, so the
    // result is 23 and the caller leaves 22 for the second line.
    const int fixed = space * 256 / 2;
    return fixed % 256 < 128 ? fixed / 256 : 1 + fixed / 256;
}

} // namespace

// disc_ is made from iconPicture_, so the class must declare iconPicture_ first; members are
// initialised in the order of declaration, not of this list.
HomeFeedTile::HomeFeedTile(QString title, QString subtitle, const QIcon& icon, QColor accent,
                           std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), title_(std::move(title)), subtitle_(std::move(subtitle)),
      accent_(accent), titleFont_(bits::familyFont(16, QFont::ExtraBold)),
      subtitleFont_(bits::familyFont(14)), iconKey_(icon.cacheKey()),
      iconPicture_(iconPicture(icon)), disc_(iconDisc(iconPicture_, accent)),
      arrow_(forwardArrow(kArrow, QColor::fromRgba(zovu::kMuted))), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth(), and wrapped text would get the
    // height of the size hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(subtitle_.isEmpty() ? title_ : title_ + QStringLiteral(". ") + subtitle_);
    // A tile without a tap handler is disabled, so it takes neither clicks nor focus.
    setEnabled(bool(onTap_));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Called from a copy: the tap may refresh the home, which gives this tile a new one.
        if (const std::function<void()> tap = onTap_)
            tap();
    });
}

void HomeFeedTile::setContent(QString title, QString subtitle, const QIcon& icon, QColor accent,
                              std::function<void()> onTap) {
    // Replaced on each call, as two std::function objects cannot be compared; a new handler alone
    // causes no repaint.
    onTap_ = std::move(onTap);
    setEnabled(bool(onTap_));
    bool repaint = false;
    if (title != title_ || subtitle != subtitle_) {
        title_ = std::move(title);
        subtitle_ = std::move(subtitle);
        setAccessibleName(subtitle_.isEmpty() ? title_ : title_ + QStringLiteral(". ") + subtitle_);
        // The cached sizes must go before updateGeometry(), or the layout would be answered with
        // those of the old text.
        forget();
        updateGeometry();
        repaint = true;
    }
    if (accent != accent_) {
        accent_ = accent;
        iconKey_ = 0; // the circle is tinted in the accent
        repaint = true;
    }
    if (icon.cacheKey() != iconKey_) {
        iconKey_ = icon.cacheKey();
        QImage picture = iconPicture(icon);
        // An icon built anew has another cache key even when it shows the same picture, so the
        // pixels are compared too before a new disc is made.
        if (picture != iconPicture_ || repaint) {
            iconPicture_ = std::move(picture);
            disc_ = iconDisc(iconPicture_, accent_);
            // No screen has ratio 0, so the next paint is bound to fit the new disc.
            shownRatio_ = 0;
            repaint = true;
        }
    }
    if (repaint)
        update();
}

// Looks the width up and otherwise overwrites the slots in turn. The returned reference points
// into that cache and is good until its slot is reused or forget() runs, so read it at once and do
// not store it.
const HomeFeedTile::Measure& HomeFeedTile::measure(int width) const {
    for (const Measure& m : measures_)
        if (m.width == width)
            return m;
    Measure& m = measures_[nextMeasure_];
    nextMeasure_ = (nextMeasure_ + 1) % measures_.size();
    const int textWidth = qMax(0, width - kAround);
    m.width = width;
    // What titleFont_ leaves unset is filled in from the widget's own font, which is why a font
    // change makes the cached heights stale.
    m.title = wrappedHeight(titleFont_.resolve(font()), title_, textWidth);
    m.subtitle = wrappedHeight(subtitleFont_.resolve(font()), subtitle_, textWidth);
    return m;
}

// The caches are not keyed by text or font, so anything that changes either must call this.
void HomeFeedTile::forget() {
    measures_.fill(Measure{});
    hint_.reset();
    minimum_.reset();
}

int HomeFeedTile::heightForWidth(int width) const {
    const Measure& m = measure(width);
    // The circle sets the least row height: texts of 20 and 18 need 40, so the row stays 44 and
    // the tile is 44 + 28 + 10 = 82. With a title of 40 the texts need 60 and the tile is 98.
    return qMax(kCircle, m.title + kLineGap + m.subtitle) + 2 * kPadding + kBelow;
}

QSize HomeFeedTile::sizeHint() const {
    if (!hint_) {
        const QSize title = wrappedHint(titleFont_.resolve(font()), title_);
        const QSize subtitle = wrappedHint(subtitleFont_.resolve(font()), subtitle_);
        hint_ = QSize(kAround + qMax(title.width(), subtitle.width()),
                      qMax(kCircle, title.height() + kLineGap + subtitle.height()) + 2 * kPadding +
                          kBelow);
    }
    return *hint_;
}

// Uses each text's capped longest word and a single line, so a layout may squeeze the tile well
// below its hint before the text has no room.
QSize HomeFeedTile::minimumSizeHint() const {
    if (!minimum_) {
        const QFont titleFont = titleFont_.resolve(font());
        const QFont subtitleFont = subtitleFont_.resolve(font());
        const QSize title = wrappedMinimum(titleFont, title_, wrappedHint(titleFont, title_));
        const QSize subtitle =
            wrappedMinimum(subtitleFont, subtitle_, wrappedHint(subtitleFont, subtitle_));
        minimum_ = QSize(kAround + qMax(title.width(), subtitle.width()),
                         qMax(kCircle, title.height() + kLineGap + subtitle.height()) +
                             2 * kPadding + kBelow);
    }
    return *minimum_;
}

void HomeFeedTile::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        forget();
        updateGeometry();
    }
    QAbstractButton::changeEvent(event);
}

void HomeFeedTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect panel(0, 0, width(), height() - kBelow);
    // Saved and restored so that the ring's pen, brush and antialiasing do not carry over into the
    // panel.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The focus or press ring lies under the panel, as it does under the kit's.
    if (hasFocus() || isDown()) {
        p.setPen(QPen(bits::withAlpha(accent_, isDown() ? 0.9 : 0.7), 2));
        p.setBrush(isDown() ? bits::withAlpha(accent_, 0.08) : QColor(Qt::transparent));
        p.drawRoundedRect(QRectF(panel).adjusted(1, 1, -1, -1), 24, 24);
    }
    p.restore();
    paintZovuPanel(p, panel, accent_);

    // At the height from heightForWidth() this is the larger of the circle and the two texts; a
    // taller tile has room to spare, shared out below.
    const int rowHeight = panel.height() - 2 * kPadding;
    const int textWidth = qMax(0, width() - kAround);
    const qreal ratio = devicePixelRatioF();
    // Scaling is done when the ratio differs from the last one painted, such as after a move to
    // another screen, or when setContent() has reset it.
    if (!qFuzzyCompare(shownRatio_, ratio)) {
        shownRatio_ = ratio;
        shownDisc_ = fitted(disc_, ratio);
        shownArrow_ = fitted(arrow_, ratio);
    }
    style()->drawItemPixmap(&p,
                            QRect(kPadding, kPadding + (rowHeight - kCircle) / 2, kCircle, kCircle),
                            Qt::AlignLeft | Qt::AlignVCenter, shownDisc_);
    style()->drawItemPixmap(
        &p, QRect(width() - kPadding - kArrow, kPadding + (rowHeight - kArrow) / 2, kArrow, kArrow),
        Qt::AlignLeft | Qt::AlignVCenter, shownArrow_);

    // The column of two lines shares the row's height out evenly unless a line needs more.
    const Measure& m = measure(width());
    const int space = rowHeight - kLineGap;
    int titleHeight = m.title;
    int subtitleHeight = m.subtitle;
    // For a row of 44 the space is 42. Texts of 20 and 18 get 21 each; with 24 and 16 half is too
    // little for the title, so it takes 24 and leaves 18. As the space exceeds both together,
    // raising one line cannot leave the other short. With no space to spare each keeps its
    // measured height.
    if (space > m.title + m.subtitle) {
        titleHeight = shareOfTwo(space);
        subtitleHeight = space - titleHeight;
        if (titleHeight < m.title) {
            titleHeight = m.title;
            subtitleHeight = space - titleHeight;
        } else if (subtitleHeight < m.subtitle) {
            subtitleHeight = m.subtitle;
            titleHeight = space - subtitleHeight;
        }
    }
    const auto line = [&](const QString& text, const QFont& font, QRgb colour, const QRect& box) {
        if (text.isEmpty())
            return;
        // The direction follows the text and not the widget, so a right-to-left title lies against
        // the right edge of its box even in a left-to-right window.
        const Qt::LayoutDirection direction =
            text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        const Qt::Alignment align =
            QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter);
        const QFont shown = font.resolve(this->font());
        p.setFont(shown);
        p.setPen(QColor::fromRgba(colour));
        if (holdsOutsideText(text)) {
            // Laid as measured, each line clipped so its marks stay on it.
            const QStringList lines = ui::outsideTextLines(text, shown, box.width(), kOutsideLines);
            const int spacing = QFontMetrics(shown).lineSpacing();
            // Centres the block of lines in its box: two lines of 18 in a box of 42 start 3 below
            // its top.
            int y = box.top() + (box.height() - int(lines.size()) * spacing) / 2;
            for (const QString& l : lines) {
                ui::drawOutsideLine(p, QRectF(box.left(), y, box.width(), spacing), Qt::AlignLeft,
                                    l);
                y += spacing;
            }
            return;
        }
        p.drawText(box,
                   int(align) | Qt::TextExpandTabs | Qt::TextWordWrap |
                       (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight
                                                     : Qt::TextForceRightToLeft),
                   text);
    };
    line(title_, titleFont_, zovu::kText, QRect(kTextLeft, kPadding, textWidth, titleHeight));
    // Starts below the title's share and not its measured height: with a share of 21 the
    // subtitle's box begins at 14 + 21 + 2 = 37.
    line(subtitle_, subtitleFont_, zovu::kMuted,
         QRect(kTextLeft, kPadding + titleHeight + kLineGap, textWidth, subtitleHeight));
}

} // namespace tessaly::family

/*
 * Builds the cards, rows and home page that the family and kid screens are put together from. The
 * kid home turns one input record into desktop columns or a bubble page, chosen by the window, and
 * replaces its body when that choice or the input changes. The action card lays itself out by
 * hand: text measures feed its size hints, `parts` turns a size into rectangles, and placing and
 * painting both read those, through stored results that a font or direction change empties. Glyphs
 * and large fills are shared between widgets by keys naming what changes the picture.
 */
#include "app/screens/family_kit/family_experience.h"

#include "app/core/platform/ui_platform.h"
#include "app/features/family_presentation/family_records.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_live.h"
#include "app/screens/family_kit/family_picture.h"
#include "app/ui/outside_text.h"
#include "app/ui/tessaly_copy.h"
#include "app/ui/text_label.h"
#include "app/ui/zovu_look.h"
#include "app/widgets/flow_layout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QStyle>
#include <algorithm>

namespace tessaly::family {

namespace {

const QColor kExperienceMuted(0x9A, 0xA3, 0xBD);

// Made inside its parent, a label with its own style sheet is polished once, when shown;
// moved in later, it is polished again with every move.
QLabel* experienceLabel(const QString& text, const QString& name, const QString& style,
                        bool wrap = true, QWidget* parent = nullptr) {
    QLabel* label = wrap ? new ui::TextLabel(text, parent) : new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text shows a `<` or `&` as it is typed; a label's automatic format detection could
    // read such text as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setStyleSheet(style);
    // Hit testing passes over the label, so the pointer meets the button or page beneath it and
    // the whole card acts as one target.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A wrapped label of the Kid Mode home: its font set and its text drawn in its own colour, with
// no style sheet of its own. `pixels` 0 keeps the page's size; `weight` 0 the page's weight.
QLabel* inkedLabel(const QString& text, const QString& name, QColor colour, int pixels,
                   int weight = 0, double letterSpacing = 0, QWidget* parent = nullptr) {
    auto* label = new ui::TextLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // A fresh font carries no explicit attributes, and those left unset here are still taken from
    // the parent widget. That is why a 0 can mean "as the page has it", and why no font is set at
    // all when all three values are 0.
    QFont font;
    if (pixels > 0)
        font.setPixelSize(pixels);
    if (weight > 0)
        font.setWeight(QFont::Weight(weight));
    if (letterSpacing > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    if (pixels > 0 || weight > 0 || letterSpacing > 0)
        label->setFont(font);
    label->setInk(colour);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The small glyphs are the same on every card of a colour: drawn once, then shared.
QPixmap sharedGlyph(const QString& key, const std::function<QPixmap()>& draw) {
    // A hit is returned without calling `draw`, so the key has to name each input that changes the
    // picture. The cache may drop entries when it fills up, and the next request then draws the
    // glyph again.
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = draw();
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

QPixmap drawChevron(QColor colour, int size) {
    // The pixmap holds twice the pixels but is drawn in logical units: a size of 22 gives 44 by 44
    // pixels, while the painter below still works from 0 to 22. This keeps the strokes sharp on
    // dense screens.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double s = size;
    // The points are fractions of the size and form an arrow head to the right. At 22 they are
    // (8.36, 4.84), (14.52, 11) and (8.36, 17.16), so the tip sits at half the height.
    p.drawPolyline(QPolygonF(
        {QPointF(s * 0.38, s * 0.22), QPointF(s * 0.66, s * 0.5), QPointF(s * 0.38, s * 0.78)}));
    return pixmap;
}

QPixmap experienceChevron(QColor colour, int size) {
    return sharedGlyph(QStringLiteral("family-chevron:%1:%2").arg(colour.rgba()).arg(size),
                       [colour, size] { return drawChevron(colour, size); });
}

QPixmap drawLock(QColor colour, int size) {
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    p.setPen(QPen(colour, 2));
    p.setBrush(Qt::NoBrush);
    // Arc angles count sixteenths of a degree, so this is the upper half of the ellipse. Its
    // centre line is at 0.16 + 0.4 / 2 = 0.36 of the size, where the two straight legs start; they
    // end at 0.46, just inside the body that begins at 0.44, which leaves no gap.
    p.drawArc(QRectF(s * 0.32, s * 0.16, s * 0.36, s * 0.4), 0, 180 * 16);
    p.drawLine(QPointF(s * 0.32, s * 0.36), QPointF(s * 0.32, s * 0.46));
    p.drawLine(QPointF(s * 0.68, s * 0.36), QPointF(s * 0.68, s * 0.46));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(s * 0.22, s * 0.44, s * 0.56, s * 0.42), 3, 3);
    return pixmap;
}

QPixmap experienceLock(QColor colour, int size) {
    return sharedGlyph(QStringLiteral("family-lock:%1:%2").arg(colour.rgba()).arg(size),
                       [colour, size] { return drawLock(colour, size); });
}

QPixmap drawWorldGlyph(QColor colour) {
    // At a ratio of 2 these 96 pixels are a canvas of 48 units. The globe spans 6 to 42, which
    // puts its centre, and the two lines that cross it, at 24.
    QPixmap pixmap(96, 96);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 3));
    p.setBrush(Qt::NoBrush);
    const QRectF globe(6, 6, 36, 36);
    p.drawEllipse(globe);
    p.drawEllipse(QRectF(16, 6, 16, 36));
    p.drawLine(QPointF(6, 24), QPointF(42, 24));
    p.drawLine(QPointF(24, 6), QPointF(24, 42));
    p.end();
    return pixmap;
}

QWidget* experiencePortrait(const widgets::LearnerComponentServices& services,
                            const std::optional<arcade::DodarAderur>& wallet,
                            const std::optional<QString>& avatarId, const QString& name,
                            double size) {
    // A missing wallet stands in as an empty one: no Razur, no purchases, nothing equipped.
    return new widgets::PlayerPortrait(services, wallet.value_or(arcade::DodarAderur({})), avatarId,
                                       name, size, QColor(0xB6, 0xA0, 0xFF));
}

} // namespace

QIcon familyWorldGlyph(QColor colour) {
    return QIcon(sharedGlyph(QStringLiteral("family-world:%1").arg(colour.rgba()),
                             [colour] { return drawWorldGlyph(colour); }));
}

// ---- FamilyActionCard ----

namespace {

// The most letters a card's text asks for as its smallest width: a longer word breaks.
constexpr int kCardWordLetters = 12;
// A card's text that holds outside text takes at most this many lines, the last elided.
constexpr int kCardOutsideLines = 3;

// Whether a text holds outside text, composed in isolated (see outside_text.h).
bool holdsOutsideText(const QString& text) {
    // These three characters are the ones that open a Unicode isolate. The closing character,
    // U+2069, is not looked for: an opening one is enough to send the text down the outside-text
    // route.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2068; });
}

// The text as outside text lays it at `width`: wrapped at words, and inside a word wider than
// the line.
QSize brokenTextSize(const QFont& font, const QString& text, int width) {
    // The width is raised to at least 1 before the text is broken, so a card squeezed to nothing
    // still gets a usable line width. The result is no wider than that width, and its height is
    // the number of lines times the line spacing: two lines spaced 20 apart give 40.
    const QFontMetrics fm(font);
    const QStringList lines =
        ui::outsideTextLines(text, font, std::max(1, width), kCardOutsideLines);
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    return QSize(std::min(widest, std::max(1, width)), int(lines.size()) * fm.lineSpacing());
}

// A plain, word-wrapped, left-aligned label's measure of its text at `width`; a negative width
// is the label's own choice of width. A word wider than the line breaks inside it, so no text
// (a name of thousands of letters) asks for more than its line.
QSize wrappedTextSize(const QFont& font, const QString& text, int width) {
    const QFontMetrics fm(font);
    // A label made without text holds no text to wrap: it asks for one blank character's room.
    if (text.isEmpty())
        return QSize(fm.averageCharWidth(), fm.height());
    const int flags = Qt::AlignLeft | Qt::TextExpandTabs | Qt::TextWordWrap;
    const bool tryWidth = width < 0;
    // The label's own choice starts at 80 average characters and narrows while the text stays
    // short. With an average of 8 the first try is 640; under four lines and wider than 320, the
    // text is laid again at 320; under two lines and still wider than 160, again at 160. The aim
    // is a compact block instead of one long line.
    if (tryWidth)
        width = std::min(fm.averageCharWidth() * 80, QWIDGETSIZE_MAX);
    // At no width the text asks for its widest word, and for no more than a short word's room.
    const int room = width == 0 ? fm.averageCharWidth() * kCardWordLetters : width;
    // Outside text asked about at width 0 skips this branch and gets the widest-word measure
    // below, where `room` limits it. With an average character of 8 that limit is 12 * 8 = 96.
    if (width > 0 && holdsOutsideText(text)) {
        // Laid as its label draws it.
        const QSize laid = brokenTextSize(font, text, width);
        if (tryWidth && laid.height() < 2 * fm.lineSpacing() && laid.width() > width / 2)
            return brokenTextSize(font, text, width / 2);
        return laid;
    }
    QRect box = fm.boundingRect(0, 0, width, 2000, flags, text);
    if (tryWidth && box.height() < 4 * fm.lineSpacing() && box.width() > width / 2)
        box = fm.boundingRect(0, 0, width / 2, 2000, flags, text);
    if (tryWidth && box.height() < 2 * fm.lineSpacing() && box.width() > width / 4)
        box = fm.boundingRect(0, 0, width / 4, 2000, flags, text);
    // Word wrap breaks between words and not inside them, so a box wider than `room` means that
    // one word did not fit. The text is then measured again with breaks inside words, which is
    // also how `paintEvent` draws such a text.
    if (box.width() > room)
        return brokenTextSize(font, text, room);
    return box.size();
}

// A card's text in a label of its own; one that holds outside text is drawn as outside text
// is, each line cut to the card and clipped to its own height.
QLabel* cardLabel(const QString& text, const QString& name, const QString& style, QWidget* parent) {
    if (!holdsOutsideText(text))
        return experienceLabel(text, name, style, true, parent);
    auto* label = new ui::TextLabel(ui::TextLabel::Outside{kCardOutsideLines}, parent);
    label->setText(text);
    label->setObjectName(name);
    label->setStyleSheet(style);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

using WrappedHints = FamilyWrappedHints;

WrappedHints wrappedHints(const QFont& font, const QString& text) {
    const QFontMetrics fm(font);
    const QSize hint = wrappedTextSize(font, text, -1);
    // A text of one line at the hint's width is that same line at any greater width.
    const bool oneLine = hint.height() < 2 * fm.lineSpacing() && !text.contains(u'\n');
    // Laid at an unlimited width, the text breaks at its own line ends alone, which gives the
    // least height it can have. A text already known to be one line needs no second measurement.
    const int lineHeight =
        oneLine ? hint.height() : wrappedTextSize(font, text, QWIDGETSIZE_MAX).height();
    QSize minimum(wrappedTextSize(font, text, 0).width(), std::min(lineHeight, hint.height()));
    // The last value is the one-line size, which lets `textHeights` answer for wider boxes without
    // measuring. It stays invalid for a text of several lines, whose height depends on the width.
    // The hint is raised to the minimum so that the two cannot contradict each other.
    return {hint.expandedTo(minimum), minimum, oneLine ? hint : QSize()};
}

// Two stacked texts share a taller box as a column layout shares it: half each, and a text
// whose half is too small keeps its own height and leaves the rest to the other.
std::pair<int, int> shareHeight(int space, int first, int second) {
    // With too little room neither text is cut: 22 and 18 in a space of 30 come back unchanged,
    // and the boxes then reach past the space.
    if (space <= first + second)
        return {first, second};
    // An odd unit goes to the first text: 51 splits into 26 and 25. In a space of 50, needs of 22
    // and 18 give 25 and 25, needs of 30 and 18 give 30 and 20, and needs of 18 and 30 give 20 and
    // 30. The last two tests cannot both be true, since the needs together are below the space.
    const int half = (space + 1) / 2;
    if (half < first)
        return {first, space - first};
    if (space - half < second)
        return {space - second, second};
    return {half, space - half};
}

// `heightForWidth`, `measure` and `parts` each work out the same arrangement from these numbers. A
// gap added or changed in one of them has to go into the other two, or the card asks for a size
// that its parts do not fit.
constexpr int kCardMarginX = 16;
constexpr int kCardMarginY = 14;
constexpr int kCardSpacing = 14;
constexpr int kCardTextSpacing = 3;
constexpr int kCardStackSpacing = 10;
constexpr int kActionCardBadge = 48;
constexpr int kCardTrailing = 22;

} // namespace

FamilyActionCard::FamilyActionCard(QString title, QString subtitle, QIcon icon,
                                   std::function<void()> onTap, QColor accent, QWidget* leading,
                                   QWidget* parent, FamilyCardTexts texts)
    : QAbstractButton(parent), title_(std::move(title)), subtitle_(std::move(subtitle)),
      onTap_(std::move(onTap)), accent_(accent), leading_(leading) {
    // An empty action is what makes a card locked: it is disabled here, gets the lock instead of
    // the chevron, and is painted fainter.
    setEnabled(static_cast<bool>(onTap_));
    setAccessibleName(title_);
    setAccessibleDescription(subtitle_);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    if (leading_) {
        // The card takes the widget as its child and so owns it. No layout manages it: `place`
        // sets its rectangle, and `leadingSize` decides how large that is. With a leading widget
        // the given icon is not used.
        leading_->setParent(this);
        leading_->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else {
        badge_ = true;
        if (!icon.isNull()) {
            // Tint the given glyph in the accent.
            glyph_ = icon.pixmap(QSize(26, 26), 2.0);
            QPainter p(&glyph_);
            // This mode keeps the glyph's transparency and replaces its colour, so the icon's own
            // colours are lost: the white icons of the kid home come out in the card's accent.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(glyph_.rect(), accent_);
        }
    }
    if (!onTap_) {
        // The lock stays a child of the card, where whoever reads the card finds it.
        auto* lock = new QLabel(this);
        lock->setObjectName(QStringLiteral("family-action-card-lock"));
        lock->setFixedSize(kCardTrailing, kCardTrailing);
        lock->setPixmap(experienceLock(kExperienceMuted, kCardTrailing));
        lock->setAttribute(Qt::WA_TransparentForMouseEvents);
        lock_ = lock;
    }
    // The two labels are made together or not at all, so the other methods test `titleLabel_`
    // alone. Without them the card measures its texts in the same way and draws them itself in
    // `paintEvent`, which spares two child widgets per card.
    if (texts == FamilyCardTexts::labels) {
        titleLabel_ = cardLabel(title_, QStringLiteral("family-action-card-title"),
                                QStringLiteral("color: white; font-size: 18px; "
                                               "font-weight: 800;"),
                                this);
        subtitleLabel_ = cardLabel(
            subtitle_, QStringLiteral("family-action-card-subtitle"),
            QStringLiteral("color: %1; font-size: 14px;").arg(kExperienceMuted.name()), this);
    }
    // The text scale is read once, here, and the card keeps this arrangement. Above 1.5 the texts
    // go below the icon and the chevron, where they get the card's full inner width.
    stacked_ = platform::textScaleFactor() > 1.5;
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calling an empty function throws, so this test covers a card that was made without an
        // action and is enabled by its owner later.
        if (onTap_)
            onTap_();
    });
}

QFont FamilyActionCard::titleFont() const {
    QFont f = font();
    // Size and weight repeat the style sheet of the title label, because the card measures with
    // this font even when the label does the drawing. Changing one without the other gives a title
    // box of the wrong height. The subtitle's 14 is tied to its label in the same way.
    f.setPixelSize(18);
    f.setWeight(QFont::ExtraBold);
    return f;
}

QFont FamilyActionCard::subtitleFont() const {
    QFont f = font();
    f.setPixelSize(14);
    return f;
}

QSize FamilyActionCard::leadingSize() const {
    if (!leading_)
        return QSize(kActionCardBadge, kActionCardBadge);
    // This bounds the hint much as a layout would. The explicit minimum is applied last and
    // therefore wins: a widget fixed at 76 whose hint is 60 ends up at 76.
    return leading_->sizeHint()
        .expandedTo(leading_->minimumSizeHint())
        .boundedTo(leading_->maximumSize())
        .expandedTo(leading_->minimumSize());
}

std::pair<int, int> FamilyActionCard::textHeights(int width) const {
    // A layout pass tends to ask for the same few widths repeatedly, and measuring wrapped text is
    // slow. The latest results are kept in a small ring, where a new width overwrites the oldest
    // entry.
    for (const TextHeights& known : heights_) {
        if (known.width == width)
            return {known.title, known.subtitle};
    }
    const auto [title, subtitle] = textHints();
    const auto height = [width](const WrappedHints& hints, const QFont& font, const QString& text) {
        // A text that fits on one line at its hint's width has that same height in any wider box.
        // With a hint 90 wide, widths of 90 and 200 are answered from it, while 80 has to be
        // measured because the text may wrap.
        if (hints.line.isValid() && width >= hints.line.width())
            return hints.line.height();
        return wrappedTextSize(font, text, width).height();
    };
    const TextHeights measured{width, height(title, titleFont(), title_),
                               height(subtitle, subtitleFont(), subtitle_)};
    heights_[nextHeight_] = measured;
    nextHeight_ = (nextHeight_ + 1) % heights_.size();
    return {measured.title, measured.subtitle};
}

int FamilyActionCard::textsHeight(int width) const {
    const auto [title, subtitle] = textHeights(width);
    return title + kCardTextSpacing + subtitle;
}

int FamilyActionCard::heightForWidth(int width) const {
    const QSize lead = leadingSize();
    const int inner = width - 2 * kCardMarginX;
    if (stacked_)
        return 2 * kCardMarginY + std::max(lead.height(), kCardTrailing) + kCardStackSpacing +
               textsHeight(inner);
    // At a width of 360 the inner width is 328, and a 48 badge, the 22 chevron and two gaps of 14
    // leave 230 for the texts. If these need 22 + 3 + 17 = 42, the badge is the tallest part and
    // the card is 28 + 48 = 76 high.
    const int texts = std::max(0, inner - lead.width() - kCardTrailing - 2 * kCardSpacing);
    return 2 * kCardMarginY +
           std::max({lead.height(), textsHeight(texts), static_cast<int>(kCardTrailing)});
}

const std::pair<FamilyWrappedHints, FamilyWrappedHints>& FamilyActionCard::textHints() const {
    // Measured on first use and kept until `changeEvent` clears it. The caller gets a reference
    // into that store, so it must not hold it across a font or direction change.
    if (!textHints_)
        textHints_ = {wrappedHints(titleFont(), title_), wrappedHints(subtitleFont(), subtitle_)};
    return *textHints_;
}

void FamilyActionCard::measure() const {
    const auto& [title, subtitle] = textHints();
    const QSize lead = leadingSize();
    // With a 48 badge and texts that wish for 200, the side-by-side card is 32 + 48 + 14 + 200 +
    // 14 + 22 = 330 wide. Stacked, the texts stand alone against the 48 + 10 + 22 = 80 of the top
    // row, which makes 32 + 200 = 232.
    const int texts = std::max(title.hint.width(), subtitle.hint.width());
    const int width =
        2 * kCardMarginX +
        (stacked_ ? std::max(texts, lead.width() + kCardStackSpacing + kCardTrailing)
                  : lead.width() + kCardSpacing + texts + kCardSpacing + kCardTrailing);
    hint_ = QSize(width, heightForWidth(width));
    // The minimum puts the same margins and gaps around the narrowest widths and least heights
    // from `wrappedHints`. A long word counts there for no more than twelve average letters, so
    // one long name cannot hold the card, and the page around it, wide.
    const int textsWidth = std::max(title.minimum.width(), subtitle.minimum.width());
    const int textsHeight = title.minimum.height() + kCardTextSpacing + subtitle.minimum.height();
    if (stacked_)
        minimum_ = QSize(2 * kCardMarginX +
                             std::max(textsWidth, lead.width() + kCardStackSpacing + kCardTrailing),
                         2 * kCardMarginY + std::max(lead.height(), kCardTrailing) +
                             kCardStackSpacing + textsHeight);
    else
        minimum_ = QSize(2 * kCardMarginX + lead.width() + kCardSpacing + textsWidth +
                             kCardSpacing + kCardTrailing,
                         2 * kCardMarginY + std::max({lead.height(), textsHeight,
                                                      static_cast<int>(kCardTrailing)}));
}

QSize FamilyActionCard::sizeHint() const {
    // An invalid size means "not measured yet". `measure` fills the hint and the minimum together,
    // so whichever getter is asked first pays for both.
    if (!hint_.isValid())
        measure();
    return hint_;
}

QSize FamilyActionCard::minimumSizeHint() const {
    if (!minimum_.isValid())
        measure();
    return minimum_;
}

FamilyActionCard::Parts FamilyActionCard::parts(QSize size) const {
    // Placing and painting ask for the same size, so the last result is kept. An invalid
    // `partsSize_` equals no real size, which is how `changeEvent` forces a new calculation
    // although the card itself was not resized.
    if (size == partsSize_)
        return parts_;
    Parts out;
    const QSize lead = leadingSize();
    // Everything up to the mirroring at the end is worked out from left to right, whatever the
    // layout direction is.
    const QRect inner(kCardMarginX, kCardMarginY, size.width() - 2 * kCardMarginX,
                      size.height() - 2 * kCardMarginY);
    QRect texts;
    if (stacked_) {
        const int top = std::max(lead.height(), kCardTrailing);
        out.leading = QRect(inner.left(), inner.top() + (top - lead.height()) / 2, lead.width(),
                            lead.height());
        // `QRect::right()` is the last column inside the rectangle, so 1 is added to reach the
        // edge. In a card 360 wide, `inner` covers 16 to 343 and the trailing square starts at 343
        // + 1 - 22 = 322.
        out.trailing = QRect(inner.right() + 1 - kCardTrailing,
                             inner.top() + (top - kCardTrailing) / 2, kCardTrailing, kCardTrailing);
        texts = QRect(inner.left(), inner.top() + top + kCardStackSpacing, inner.width(),
                      std::max(0, inner.height() - top - kCardStackSpacing));
    } else {
        out.leading = QRect(inner.left(), inner.top() + (inner.height() - lead.height()) / 2,
                            lead.width(), lead.height());
        out.trailing =
            QRect(inner.right() + 1 - kCardTrailing,
                  inner.top() + (inner.height() - kCardTrailing) / 2, kCardTrailing, kCardTrailing);
        // In that same 360 card with its 48 badge, the texts start at 16 + 48 + 14 = 78 and end at
        // 322 - 14 = 308. This is the width of 230 that `heightForWidth` used, and the two have to
        // agree for the texts to fit the height the card asked for.
        const int left = out.leading.right() + 1 + kCardSpacing;
        texts = QRect(left, inner.top(), std::max(0, out.trailing.left() - kCardSpacing - left),
                      inner.height());
    }
    const auto [titleHeight, subtitleHeight] = textHeights(texts.width());
    const auto [first, second] =
        shareHeight(texts.height() - kCardTextSpacing, titleHeight, subtitleHeight);
    out.title = QRect(texts.left(), texts.top(), texts.width(), first);
    out.subtitle =
        QRect(texts.left(), texts.top() + first + kCardTextSpacing, texts.width(), second);
    // For a right-to-left layout each rectangle is mirrored within the whole card: a badge at 16
    // in a 360 card moves to 360 - 16 - 48 = 296. For left-to-right this changes nothing.
    const auto visual = [this, size](QRect r) {
        return QStyle::visualRect(layoutDirection(), QRect(QPoint(), size), r);
    };
    out.leading = visual(out.leading);
    out.trailing = visual(out.trailing);
    out.title = visual(out.title);
    out.subtitle = visual(out.subtitle);
    partsSize_ = size;
    parts_ = out;
    return out;
}

void FamilyActionCard::place() {
    // An open card with a badge and painted texts has no child to place, so the work of `parts` is
    // left to the first paint.
    if (!leading_ && !lock_ && !titleLabel_)
        return;
    const Parts at = parts(size());
    if (leading_)
        leading_->setGeometry(at.leading);
    if (lock_)
        lock_->setGeometry(at.trailing);
    if (titleLabel_) {
        titleLabel_->setGeometry(at.title);
        subtitleLabel_->setGeometry(at.subtitle);
    }
}

void FamilyActionCard::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    place();
}

void FamilyActionCard::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        // The stored values are cleared before `updateGeometry` and `place`, because both lead
        // back to them. Otherwise `place` would find the old rectangles, as the card's size has
        // not changed. `hint_` and `minimum_` are emptied along with the text measures they were
        // built from.
        heights_.fill({});
        hint_ = minimum_ = partsSize_ = QSize();
        textHints_.reset();
        updateGeometry();
        place();
    }
}

void FamilyActionCard::paintEvent(QPaintEvent*) {
    const bool down = isDown();
    const bool focus = hasFocus();
    const bool open = static_cast<bool>(onTap_);
    // The picture key below includes the leading position because the badge's disc moves with the
    // card's height, arrangement and direction. Anything new that alters the shared drawing has to
    // join the key, or a card would show a frame drawn for another state.
    const Parts at = parts(size());
    // The rounded frame and the badge's disc are the same on every card of a size and colour:
    // drawn once, then copied.
    paintShared(this,
                QStringLiteral("family-action-card:%1:%2%3%4%5:%6,%7")
                    .arg(accent_.rgba())
                    .arg(int(open))
                    .arg(int(down))
                    .arg(int(focus))
                    .arg(int(badge_))
                    .arg(at.leading.x())
                    .arg(at.leading.y()),
                [&](QPainter& p) {
                    p.setRenderHint(QPainter::Antialiasing);
                    QColor fill = accent_;
                    QColor border = accent_;
                    // A locked card is much fainter.
                    fill.setAlphaF(open ? (down ? 0.22 : 0.14) : 0.04);
                    border.setAlphaF(open ? 0.7 : 0.18);
                    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
                    p.setPen(Qt::NoPen);
                    // The accent fill is translucent, between 4 and 22 percent, so this solid dark
                    // base goes under it. Without the base, the page behind would show through and
                    // change the card's colour.
                    p.setBrush(QColor(0x17, 0x1C, 0x33));
                    p.drawRoundedRect(box, 20, 20);
                    p.setBrush(fill);
                    p.setPen(QPen(border, focus ? 2.5 : 1.2));
                    p.drawRoundedRect(box, 20, 20);
                    if (badge_) {
                        QColor tint = accent_;
                        tint.setAlphaF(0.22);
                        p.setPen(Qt::NoPen);
                        p.setBrush(tint);
                        p.drawRoundedRect(QRectF(at.leading), kActionCardBadge / 2,
                                          kActionCardBadge / 2);
                    }
                });
    QPainter p(this);
    // The glyphs are drawn at twice their size and scaled down smoothly, as a label shows them.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A glyph of 52 pixels at a ratio of 2 counts as 26 units, so in the 48 badge it is inset by
    // 11 on each side. It is drawn outside the shared picture, whose key does not name the icon.
    if (badge_ && !glyph_.isNull()) {
        const QSize glyph = glyph_.deviceIndependentSize().toSize();
        p.drawPixmap(at.leading.x() + (at.leading.width() - glyph.width()) / 2,
                     at.leading.y() + (at.leading.height() - glyph.height()) / 2, glyph_);
    }
    // A locked card paints nothing here: its lock is a child label standing in the same rectangle.
    if (open)
        p.drawPixmap(at.trailing.topLeft(), experienceChevron(accent_, kCardTrailing));
    if (titleLabel_)
        return;
    // The texts as the card's wrapped labels drew them.
    const int flags = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter) |
                      Qt::TextExpandTabs | Qt::TextWordWrap;
    const auto text = [&](const QRect& box, const QFont& f, QColor colour, const QString& s) {
        QPalette palette = this->palette();
        // This form of the call sets the colour for all palette groups, so a locked card's text
        // keeps the given colour although the card is disabled.
        palette.setColor(QPalette::WindowText, colour);
        p.setFont(f);
        const QFontMetrics fm(f);
        // Word wrap does not split a word that is wider than its box, and the style would draw it
        // past the edge. Such a text, like one holding outside text, is broken and drawn line by
        // line below.
        if (!holdsOutsideText(s) && fm.boundingRect(box, flags, s).width() <= box.width()) {
            style()->drawItemText(&p, box, flags, palette, isEnabled(), s, QPalette::WindowText);
            return;
        }
        // Laid as it was measured, each line clipped so its marks stay on it.
        const QStringList lines = ui::outsideTextLines(s, f, box.width(), kCardOutsideLines);
        p.setPen(palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                               QPalette::WindowText));
        // The lines are centred as a block: two lines spaced 20 apart in a box of 60 start 10
        // below its top. If the lines are taller than the box, the offset turns negative and they
        // overhang equally above and below.
        int y = box.top() + (box.height() - int(lines.size()) * fm.lineSpacing()) / 2;
        for (const QString& line : lines) {
            ui::drawOutsideLine(p, QRectF(box.left(), y, box.width(), fm.lineSpacing()),
                                flags & Qt::AlignHorizontal_Mask, line);
            y += fm.lineSpacing();
        }
    };
    text(at.title, titleFont(), Qt::white, title_);
    text(at.subtitle, subtitleFont(), kExperienceMuted, subtitle_);
}

// ---- FamilyDestination ----

FamilyDestination::FamilyDestination(QString title, QString subtitle, QIcon icon,
                                     std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), onTap_(std::move(onTap)) {
    setEnabled(static_cast<bool>(onTap_));
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    const QColor seed(0x4E, 0x5B, 0xD8);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    auto* iconLabel = new QLabel;
    iconLabel->setFixedSize(28, 28);
    iconLabel->setPixmap(icon.pixmap(28, 28));
    iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(iconLabel);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(experienceLabel(title, QStringLiteral("family-destination-title"),
                                     QStringLiteral("color: #1b1f33; font-size: 16px; "
                                                    "font-weight: 700;")));
    texts->addWidget(experienceLabel(subtitle, QStringLiteral("family-destination-subtitle"),
                                     QStringLiteral("color: #5b6178; font-size: 13px;")));
    // The two text labels were made without a parent, and their column was not yet attached to a
    // widget. Adding it here makes them children of this button. The stretch of 1 gives the texts
    // the width that the fixed icon and chevron leave.
    row->addLayout(texts, 1);
    auto* chevron = new QLabel;
    chevron->setFixedSize(20, 20);
    chevron->setPixmap(experienceChevron(seed, 20));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap_)
            onTap_();
    });
}

void FamilyDestination::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE3, 0xE6, 0xF0), 1));
    p.setBrush(isDown() ? QColor(0xF2, 0xF4, 0xFA) : Qt::white);
    // Moving the edges in by half a pixel centres the 1 pixel outline on whole pixels, which keeps
    // its straight sides crisp and inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// ---- FamilyIdentity ----

FamilyIdentity::FamilyIdentity(const widgets::LearnerComponentServices& services, QWidget* portrait,
                               QString name, std::optional<QString> avatarId, QString subtitle,
                               std::optional<arcade::DodarAderur> wallet, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("family-identity"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // A portrait handed in by the caller takes precedence, and the wallet and avatar are then not
    // used. In both cases the row adopts the widget.
    if (!portrait)
        portrait = experiencePortrait(services, wallet, avatarId, name, 76);
    row->addWidget(portrait, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The name comes from outside: at most two lines, cut to the column.
    auto* nameLabel = new ui::TextLabel(ui::TextLabel::Outside{2});
    nameLabel->setOutsideText(name);
    nameLabel->setObjectName(QStringLiteral("family-identity-name"));
    nameLabel->setStyleSheet(QStringLiteral("color: white; font-size: 22px; font-weight: 800;"));
    nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(nameLabel);
    // A subtitle may contain a name that was composed in earlier; `cardLabel` recognises it and
    // holds the text to three lines. Any other subtitle wraps over as many lines as it needs.
    texts->addWidget(cardLabel(
        subtitle, QStringLiteral("family-identity-subtitle"),
        QStringLiteral("color: %1; font-size: 14px;").arg(kExperienceMuted.name()), nullptr));
    row->addLayout(texts, 1);
}

// ---- FamilyFlow ----

FamilyFlow::FamilyFlow(std::vector<QWidget*> children, QWidget* parent)
    : QWidget(parent), children_(std::move(children)) {
    setObjectName(QStringLiteral("family-flow"));
    // One function serves measuring and placing: the layout passes `apply` on to `arrange`, so the
    // height that is promised and the rectangles that are set come from the same calculation.
    auto* layout = new widgets::ArrangedLayout(
        this, [this](const QRect& area, bool apply) { return arrange(area.width(), apply); }, 680);
    for (QWidget* child : children_) {
        child->setParent(this);
        layout->addWidget(child);
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // This tells the parent's layout that the height follows from the width. Without it, the
    // layout would go by the size hint, whose height belongs to a width of 680.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int FamilyFlow::arrange(int width, bool apply) {
    const int columns = columnsFor(width);
    // `columnsFor` has to return at least 1, as it is the divisor here. Two columns in 680 give
    // (680 - 16) / 2 = 332 for a cell, and the second cell starts at 332 + 16 = 348. A width too
    // small for the gaps gives 0 and not a negative cell.
    const int cell = std::max(0, (width - 16 * (columns - 1)) / columns);
    // A measuring pass leaves the stored columns and cell width alone. `heightForWidth` relies on
    // this when it casts away const to call this method.
    if (apply) {
        columns_ = columns;
        cellWidth_ = cell;
    }
    int y = 0;
    std::size_t i = 0;
    while (i < children_.size()) {
        int rowHeight = 0;
        // The first pass over a row looks ahead without moving `i`, because the tallest child has
        // to be known before any is placed. The second pass gives all of them that height, so the
        // cards of a row line up, and moves `i` on to the next row.
        for (int c = 0; c < columns && i + c < children_.size(); ++c) {
            QWidget* child = children_[i + c];
            const int h = child->hasHeightForWidth() ? child->heightForWidth(cell)
                                                     : child->sizeHint().height();
            rowHeight = std::max(rowHeight, h);
        }
        for (int c = 0; c < columns && i < children_.size(); ++c, ++i) {
            if (apply)
                children_[i]->setGeometry(c * (cell + 16), y, cell, rowHeight);
        }
        y += rowHeight + 16;
    }
    // A gap was added after the last row as well and is taken off here: rows of 80 and 60 bring
    // `y` to 172, and the height is 156. With no children there was no gap to remove, so the
    // height is 0.
    return children_.empty() ? 0 : y - 16;
}

int FamilyFlow::heightForWidth(int width) const {
    return const_cast<FamilyFlow*>(this)->arrange(width, false);
}

QSize FamilyFlow::sizeHint() const {
    return QSize(680, heightForWidth(680));
}

// ---- KidSpaceHero ----

KidSpaceHero::KidSpaceHero(const widgets::LearnerComponentServices& services, QString name,
                           std::optional<QString> avatarId,
                           std::optional<arcade::DodarAderur> wallet, std::function<void()> onTap,
                           bool compact, QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("kid-space-hero"));
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    const ui::TessalyCopy copy = ui::TessalyCopy::of(parent);
    // Every part is made inside the hero, placed once rather than moved in with its layout.
    auto* portraitBox = new QWidget(this);
    // The attribute covers the children too, so neither the portrait nor the sparkle needs it and
    // a press on them reaches the hero.
    portraitBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    const int size = compact ? 68 : 96;
    // The 8 extra units let the sparkle stick out at the top right. At 96 the box is 104: the
    // portrait sits at (0, 8), and the 20 wide sparkle runs from 84 to 104, ending at the box's
    // right edge. In the compact form the same sums give 76 and 56.
    portraitBox->setFixedSize(size + 8, size + 8);
    QWidget* portrait = experiencePortrait(services, wallet, avatarId, name, size);
    portrait->setParent(portraitBox);
    portrait->move(0, 8);
    auto* sparkle = new QLabel(portraitBox);
    sparkle->setObjectName(QStringLiteral("kid-space-hero-sparkle"));
    sparkle->setPixmap(familyGlyph(QStringLiteral("star"), QColor(0xD4, 0xF7, 0x87), 20));
    sparkle->setFixedSize(20, 20);
    sparkle->move(size - 12, 0);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(inkedLabel(copy.text(QStringLiteral("kid.space")),
                                QStringLiteral("kid-space-hero-label"), QColor(0xCD, 0xBF, 0xFF),
                                12, 800, 3, this));
    // The child's name: two lines at most, cut to the card, its accents kept on their line.
    auto* nameLabel = new ui::TextLabel(ui::TextLabel::Outside{2}, this);
    nameLabel->setOutsideText(name);
    nameLabel->setObjectName(QStringLiteral("kid-space-hero-name"));
    QFont nameFont;
    nameFont.setPixelSize(26);
    nameFont.setWeight(QFont::Weight(800));
    nameLabel->setFont(nameFont);
    nameLabel->setInk(Qt::white);
    nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(nameLabel);
    if (!compact)
        texts->addWidget(inkedLabel(copy.text(QStringLiteral("kid.explore")),
                                    QStringLiteral("kid-space-hero-explore"),
                                    QColor(0xDF, 0xE4, 0xFF), 15, 0, 0, this));
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    // The card's width decides the layout, so the side-by-side row must not hold it wide.
    layout_->setSizeConstraint(QLayout::SetNoConstraint);
    layout_->setContentsMargins(18, 16, 18, 16);
    layout_->setSpacing(14);
    layout_->addWidget(portraitBox, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout_->addLayout(texts, 1);
    setEnabled(static_cast<bool>(onTap));
    // The lambda keeps its own copy of the callback, because the constructor's argument is gone by
    // the time of a click.
    connect(this, &QAbstractButton::clicked, this, [onTap] {
        if (onTap)
            onTap();
    });
}

void KidSpaceHero::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    const bool side = event->size().width() >= 215 && platform::textScaleFactor() <= 1.3;
    // The direction is set when the answer differs from `sideBySide_`, so that field has to start
    // out matching the left-to-right row made in the constructor. A width of 215 still stands side
    // by side and 214 is stacked; a text scale above 1.3 stacks the hero at any width.
    if (side != sideBySide_) {
        sideBySide_ = side;
        layout_->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }
}

void KidSpaceHero::paintEvent(QPaintEvent*) {
    // A large antialiased fill: drawn once per size for every hero, a repaint copies it (and
    // leaves the painter's helper threads asleep).
    paintShared(this, QStringLiteral("kid-space-hero"), [this](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient runs from corner to corner, so the picture depends on the hero's size
        // alone. The fixed key relies on that: a look for the pressed or focused state would need
        // a key of its own.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor(0x3B, 0x1F, 0x6E));
        gradient.setColorAt(1, QColor(0x1A, 0x3A, 0x7A));
        p.setBrush(gradient);
        p.setPen(QPen(QColor(0xB6, 0xA0, 0xFF, 90), 1.2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 24, 24);
    });
}

// ---- KidHome ----

KidHome::KidHome(KidHomeInput input, widgets::LearnerComponentServices services, QWidget* parent)
    : ui::WindowSizeFollower(parent), input_(std::move(input)), services_(std::move(services)) {
    setObjectName(QStringLiteral("kid-home"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // In a window that has neither a set size nor been shown, this call builds nothing, and the
    // home stays empty until its polish event.
    rebuild();
}

void KidHome::setInput(KidHomeInput input) {
    input_ = std::move(input);
    // New input usually leaves the desktop and compact answers as they were, and `rebuild` would
    // then return early with the old body in place. Clearing the flag gets past that test.
    built_ = false;
    rebuild();
}

bool KidHome::event(QEvent* event) {
    // The base class goes first because its handling of the polish event sets the attribute that
    // `windowSettled` checks. Called before it, `rebuild` could still find the window unsettled
    // and leave the home empty.
    const bool handled = ui::WindowSizeFollower::event(event);
    if (event->type() == QEvent::Polish && !built_)
        rebuild();
    return handled;
}

void KidHome::windowChanged() {
    rebuild();
}

bool KidHome::windowSettled() const {
    // A window never sized nor shown still has Qt's default size, which says nothing of where
    // the home will stand; building for it would only be thrown away once it is placed.
    const QWidget* top = window();
    // One of the three is enough. Polishing comes just before the home is shown, so by then the
    // body has to be built whatever the window's size is.
    return testAttribute(Qt::WA_WState_Polished) || top->isVisible() ||
           top->testAttribute(Qt::WA_Resized);
}

void KidHome::rebuild() {
    // This wait applies while nothing current is built. Once a body stands, later calls go
    // straight to the comparison below.
    if (!built_ && !windowSettled())
        return;
    const bool desktop = ui::desktopWorkspaceAvailable(this);
    // The window's height decides this, not the home's own, which depends on what is built inside
    // it. A window 719 high is compact and one of 720 is not.
    const bool compact = window()->height() < 720;
    // A resize that crosses neither limit keeps the widgets: going from 800 to 760 high changes
    // nothing, while 760 to 700 replaces the body.
    if (built_ && desktop == desktop_ && compact == compact_)
        return;
    built_ = true;
    desktop_ = desktop;
    compact_ = compact;
    if (body_) {
        layout()->removeWidget(body_);
        // The old body may be what is calling, for instance when a tap inside it leads to
        // `setInput`, so it is deleted later, from the event loop. Until then it remains a child
        // of the home, and hiding it keeps it from showing over the new body.
        body_->deleteLater();
        body_->hide();
    }
    // The builders read `compact_`, so the flags are stored before this call.
    body_ = desktop_ ? buildDesktop() : buildBubbles();
    layout()->addWidget(body_);
}

QWidget* KidHome::buildDesktop() {
    const ui::TessalyCopy copy = ui::TessalyCopy::of(this);
    const FamilyV3Copy family = FamilyV3Copy::of(this);
    // The columns stand in the home before they are filled: every widget is made where it
    // stays, so its style is worked out once rather than again with each move.
    auto* left = new QWidget(this);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(14);
    auto* right = new QWidget(this);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(8);
    auto* columns = new ui::DesktopColumns(left, right, 1, 2, this);
    columns->setObjectName(QStringLiteral("kid-home-desktop"));

    leftColumn->addWidget(new KidSpaceHero(services_, input_.name, input_.avatarId, input_.wallet,
                                           input_.onHero, compact_, left));
    // The line is left out altogether when the grade has no label, so no empty row or extra gap
    // remains. Its size and weight of 0 take over the page's font.
    if (const auto grade = schoolGradeLabel(input_.schoolGrade))
        leftColumn->addWidget(inkedLabel(*grade, QStringLiteral("kid-home-grade"),
                                         QColor(0xDF, 0xE4, 0xFF), 0, 0, 0, left));
    leftColumn->addWidget(new KidWallet(
        {std::nullopt, input_.xp, input_.razurText, input_.stale, true, input_.onRewards}, left));
    leftColumn->addStretch(1);

    rightColumn->addWidget(inkedLabel(copy.text(QStringLiteral("kid.chooseAdventure")),
                                      QStringLiteral("kid-home-heading"), Qt::white, 26, 800, 0,
                                      right));
    rightColumn->addWidget(inkedLabel(input_.summary, QStringLiteral("kid-home-summary"),
                                      QColor(0xB8, 0xC0, 0xDC), 0, 0, 0, right));
    // The grid starts out empty so that the cards can be created as its children and then added to
    // its layout.
    auto* grid = new ui::DesktopActionGrid({}, right);
    auto card = [grid](const char* key, const QString& title, const QString& subtitle,
                       const QIcon& icon, QColor accent, const std::function<void()>& action) {
        // A null leading widget makes the card draw its badge with the icon. An empty action is
        // passed on as it is and gives a locked card, so the grid keeps its shape when something
        // is not available.
        auto* c = new FamilyActionCard(title, subtitle, icon, action, accent, nullptr, grid,
                                       FamilyCardTexts::painted);
        c->setObjectName(QString::fromLatin1(key));
        grid->layout()->addWidget(c);
    };
    card("kid-play", copy.text(QStringLiteral("play")), copy.text(QStringLiteral("kid.games")),
         familyGlyphIcon(QStringLiteral("gaming"), Qt::white), QColor(0x9B, 0xDC, 0xFF),
         input_.onPlay);
    card("kid-do", copy.text(QStringLiteral("missions")), input_.summary,
         familyGlyphIcon(QStringLiteral("star"), Qt::white), QColor(0xD4, 0xF7, 0x87),
         input_.onMissions);
    card("kid-rewards", copy.text(QStringLiteral("rewards")),
         family.text(QStringLiteral("Razur & XP discoveries")),
         familyGlyphIcon(QStringLiteral("surprise"), Qt::white), QColor(0xFF, 0xBD, 0x9A),
         input_.onRewards);
    // The fourth place goes to the calendar when it has an action and to the worlds card
    // otherwise. Exactly one of them is made, in the same accent, so the grid holds four cards
    // either way. `buildBubbles` makes the same choice.
    if (input_.onCalendar)
        card("kid-calendar", copy.text(QStringLiteral("schedule")),
             copy.text(QStringLiteral("kid.upcoming")),
             familyGlyphIcon(QStringLiteral("calendar"), Qt::white), QColor(0xB6, 0xA0, 0xFF),
             input_.onCalendar);
    else
        card("kid-worlds", copy.text(QStringLiteral("worlds")),
             copy.text(QStringLiteral("kid.discoveries")), familyWorldGlyph(Qt::white),
             QColor(0xB6, 0xA0, 0xFF), input_.onWorlds);
    rightColumn->addWidget(grid);
    rightColumn->addStretch(1);
    return columns;
}

QWidget* KidHome::buildBubbles() {
    const ui::TessalyCopy copy = ui::TessalyCopy::of(this);
    const FamilyV3Copy family = FamilyV3Copy::of(this);
    // Made where it stays: each widget's style is worked out once, not again with each move.
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("kid-home-bubbles"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(new KidSpaceHero(services_, input_.name, input_.avatarId, input_.wallet,
                                       input_.onHero, compact_, page));
    if (const auto grade = schoolGradeLabel(input_.schoolGrade))
        column->addWidget(inkedLabel(*grade, QStringLiteral("kid-home-grade"),
                                     QColor(0xDF, 0xE4, 0xFF), 0, 0, 0, page));
    // Called at one of two places: above the bubbles in a tall window, below them in a compact
    // one. The test on `compact_` at both places keeps it to a single wallet, and in a low window
    // the bubbles come into view sooner.
    auto wallet = [this, page] {
        auto* w = new KidWallet(
            {std::nullopt, input_.xp, input_.razurText, input_.stale, true, input_.onRewards},
            page);
        return w;
    };
    if (!compact_)
        column->addWidget(wallet());
    auto bubble = [](const char* key, int size, const QString& title, const QString& subtitle,
                     const QIcon& icon, QColor colour, const std::function<void()>& action) {
        FamilyBubbleInput in;
        in.title = title;
        in.subtitle = subtitle;
        in.icon = icon;
        in.onTap = action;
        in.color = colour;
        in.diameter = size;
        auto* b = new FamilyBubble(std::move(in));
        b->setObjectName(QString::fromLatin1(key));
        return b;
    };
    // The missions bubble is drawn larger, 108 against 88 for the others. In a compact window it
    // carries a fixed phrase in place of the summary, which comes from the input and may be
    // longer.
    std::vector<FamilyBubble*> bubbles{
        bubble("kid-play", 88, copy.text(QStringLiteral("play")),
               copy.text(QStringLiteral("kid.games")),
               familyGlyphIcon(QStringLiteral("gaming"), Qt::white), QColor(0x9B, 0xDC, 0xFF),
               input_.onPlay),
        bubble("kid-do", 108, copy.text(QStringLiteral("missions")),
               compact_ ? family.text(QStringLiteral("Things to do")) : input_.summary,
               familyGlyphIcon(QStringLiteral("star"), Qt::white), QColor(0xD4, 0xF7, 0x87),
               input_.onMissions),
        input_.onCalendar
            ? bubble("kid-calendar", 88, family.text(QStringLiteral("Schedule")),
                     family.text(QStringLiteral("My plans & lessons")),
                     familyGlyphIcon(QStringLiteral("calendar"), Qt::white),
                     QColor(0xB6, 0xA0, 0xFF), input_.onCalendar)
            : bubble("kid-worlds", 88, copy.text(QStringLiteral("worlds")),
                     copy.text(QStringLiteral("kid.worlds")), familyWorldGlyph(Qt::white),
                     QColor(0xB6, 0xA0, 0xFF), input_.onWorlds),
        bubble("kid-rewards", 88, copy.text(QStringLiteral("rewards")),
               family.text(QStringLiteral("Razur & XP discoveries")),
               familyGlyphIcon(QStringLiteral("surprise"), Qt::white), QColor(0xFF, 0xBD, 0x9A),
               input_.onRewards),
    };
    auto* group = new FamilyBubbleGroup(bubbles, 140, page);
    group->setObjectName(QStringLiteral("kid-home-bubble-group"));
    column->addWidget(group);
    if (compact_)
        column->addWidget(wallet());
    // The stretch takes up the spare height, so the content stays together at the top of a tall
    // page.
    column->addStretch(1);
    return page;
}

} // namespace tessaly::family

/*
 * Draws the rewards widgets of the family pages: a wallet card, a balance chip, play tiles, a
 * gradient header, a loading panel, and round bubbles with the grid that holds them. Data comes in
 * as an input struct or plain values. A setter stores it, then rebuilds the child labels or
 * refreshes state, geometry and accessible name, and paintEvent reads what was stored. Tiles and
 * bubbles share FamilyPressScale, which animates a number they read back while painting. Sizes are
 * computed twice, in the hint methods and in paintEvent, so fonts, gaps and paddings must be
 * changed in both places together.
 */
#include "app/screens/family_kit/family_live.h"

#include "app/core/platform/ui_platform.h"
#include "app/features/family_presentation/family_layout.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/ui/decorative.h"
#include "app/ui/zovu_look.h"
#include "app/widgets/flow_layout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QRadialGradient>
#include <QSet>
#include <QVariantAnimation>
#include <cmath>

namespace tessaly::family {

using bits::familyFont;
using bits::plainLabel;
using bits::withAlpha;

namespace {

const QString kRazurCoin = QStringLiteral("assets/images/arcade/razur_coin.png");

// A gift drawn in lines, as the card's header mark.
QPixmap familyGiftPixmap(int size, const QColor& color) {
    // The shapes are laid out on a 24 by 24 grid and multiplied by s, so the mark keeps its
    // proportions at any size. At size 22, s is about 0.92 and the 1.8 wide pen becomes about
    // 1.65.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 24.0;
    p.setPen(QPen(color, 1.8 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4 * s, 10 * s, 16 * s, 10 * s), 1.5 * s, 1.5 * s);
    p.drawRoundedRect(QRectF(3 * s, 7 * s, 18 * s, 3.5 * s), 1 * s, 1 * s);
    p.drawLine(QPointF(12 * s, 7 * s), QPointF(12 * s, 20 * s));
    // The bow is two curves that both start at the knot in the middle of the lid, (12, 7), and
    // mirror each other around x = 12.
    QPainterPath bow;
    bow.moveTo(12 * s, 7 * s);
    bow.cubicTo(8 * s, 2 * s, 5 * s, 5 * s, 9 * s, 7 * s);
    bow.moveTo(12 * s, 7 * s);
    bow.cubicTo(16 * s, 2 * s, 19 * s, 5 * s, 15 * s, 7 * s);
    p.drawPath(bow);
    return pm;
}

// A four-pointed sparkle.
void familySparkle(QPainter& p, const QPointF& centre, double radius, const QColor& color) {
    // Four curves join the tips at top, right, bottom and left. Each control point lies just 0.28
    // of the radius from the centre on both axes, which pulls the sides inward; a radius of 12
    // gives an offset of 3.36.
    QPainterPath star;
    const double r = radius;
    const double w = radius * 0.28;
    star.moveTo(centre.x(), centre.y() - r);
    star.quadTo(centre.x() + w, centre.y() - w, centre.x() + r, centre.y());
    star.quadTo(centre.x() + w, centre.y() + w, centre.x(), centre.y() + r);
    star.quadTo(centre.x() - w, centre.y() + w, centre.x() - r, centre.y());
    star.quadTo(centre.x() - w, centre.y() - w, centre.x(), centre.y() - r);
    p.fillPath(star, color);
}

// The one test for page brightness used by the painting code below, so fill, ink and outline of a
// widget agree on the same answer.
bool familyPageIsLight(const QWidget* w) {
    return bits::onLightFamilyPage(w);
}

} // namespace

// Returns a square label owned by `parent`. Its size is fixed before any picture is known, so rows
// that hold it measure the same whether or not the picture loads.
QLabel* familyRazurCoin(int height, QWidget* parent) {
    auto* coin = new QLabel(parent);
    coin->setObjectName(QStringLiteral("razur-coin"));
    coin->setFixedSize(height, height);
    coin->setAlignment(Qt::AlignCenter);
    const QPixmap pm = bits::bundlePixmap(kRazurCoin, height);
    if (!pm.isNull()) {
        coin->setPixmap(pm);
    } else {
        // Without the bundle a plain gold disc stands in, so the layout stays the same.
        QPixmap disc(height, height);
        disc.fill(Qt::transparent);
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0xF5, 0xC5, 0x42));
        p.setPen(QPen(QColor(0xC9, 0x8A, 0x12), 2));
        // The ellipse is inset by 1 because the outline is 2 wide and centred on the path, so its
        // outer edge just reaches the pixmap's border.
        p.drawEllipse(QRectF(1, 1, height - 2, height - 2));
        // The painter has to finish before the label takes the pixmap, since a pixmap must not be
        // copied while it is being painted on.
        p.end();
        coin->setPixmap(disc);
    }
    // Decorative: the amount beside it says it.
    ui::markDecorative(coin);
    return coin;
}

// --- wallet ---------------------------------------------------------------------------------

KidWallet::KidWallet(KidWalletInput input, QWidget* parent)
    : QFrame(parent), input_(std::move(input)) {
    setObjectName(QStringLiteral("kid-wallet"));
    // A stylesheet background on a QFrame subclass with its own meta-object is reliably painted
    // with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(R"(
QFrame#kid-wallet { background: #171B2E; border: 1px solid rgba(255, 255, 255, 0.10);
  border-radius: 24px; }
QFrame#kid-wallet QLabel { color: #F5F6FF; background: transparent; }
QFrame#kid-wallet-razur { background: rgba(125, 226, 189, 0.14);
  border: 1px solid rgba(125, 226, 189, 0.45); border-radius: 18px; }
QLabel#kid-wallet-line, QLabel#kid-wallet-stale { color: #BCC6D9; }
QLabel#wallet-xp { color: #9BDCFF; }
)"));
    // The column has to exist before build(), which casts layout() to a QVBoxLayout and uses it
    // unchecked. It is made once and then refilled on each build.
    new QVBoxLayout(this);
    build();
}

// The whole card is built again for any change of input, so labels that were pointed to before
// this call must not be used after it.
void KidWallet::setInput(KidWalletInput input) {
    input_ = std::move(input);
    build();
}

// The words are fixed when the labels are made, so a change of language or locale needs a rebuild.
// The base class handles the event first.
void KidWallet::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange)
        build();
}

bool KidWallet::event(QEvent* event) {
    // The base class runs first, so the new parent or visibility is in place when the language is
    // looked up. build() stores the language it used, so a Show in an unchanged language costs one
    // comparison and no rebuild.
    const bool handled = QFrame::event(event);
    // Built before it was placed, it learns its page's language once it sits there.
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) &&
        FamilyV3Copy::of(this).isAfrikaans() != builtAfrikaans_)
        build();
    return handled;
}

// Empties the column and fills it again from input_: header, XP, the Razur box and the stale note,
// each added when its data calls for it. While doing so it gathers the same words for the card's
// accessible name.
void KidWallet::build() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    bits::clearLayout(column);
    const FamilyV3Copy copy = FamilyV3Copy::of(this);
    builtAfrikaans_ = copy.isAfrikaans();
    // Whether there is an action decides the cursor, the keyboard focus and the chevron together,
    // so a wallet without one neither looks tappable nor stops the Tab key.
    const bool tappable = bool(input_.onTap);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    // Collects the phrases in the order they are shown, to be joined with ". " at the end. With
    // 120 XP and an amount of 5, untranslated, the result is "My rewards. 120 XP. 5 Razur. From
    // Tessaly".
    QStringList spoken;

    if (!input_.compact) {
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        auto* gift = new QLabel(this);
        gift->setPixmap(familyGiftPixmap(22, QColor(0xD4, 0xF7, 0x87)));
        header->addWidget(gift);
        const QString title = copy.text(QStringLiteral("My rewards"));
        QLabel* heading = plainLabel(title, this, false);
        heading->setObjectName(QStringLiteral("kid-wallet-title"));
        heading->setFont(familyFont(18, QFont::ExtraBold));
        // The stretch of 1 gives the heading the spare width, which pushes a chevron to the right
        // edge.
        header->addWidget(heading, 1);
        spoken << title;
        if (tappable) {
            QLabel* chevron = plainLabel(QStringLiteral("›"), this, false);
            chevron->setObjectName(QStringLiteral("kid-wallet-chevron"));
            chevron->setFont(familyFont(24, QFont::Bold));
            header->addWidget(chevron);
        }
        column->addLayout(header);
    }

    // A missing XP value leaves the line out altogether, while a value of 0 is shown as "0 XP".
    if (input_.xp) {
        const QString line = QString::number(*input_.xp) + QStringLiteral(" XP");
        QLabel* xp = plainLabel(line, this, false);
        xp->setObjectName(QStringLiteral("wallet-xp"));
        xp->setFont(familyFont(16, QFont::Bold));
        xp->setAccessibleName(line);
        column->addWidget(xp);
        spoken << line;
    }

    // An amount that is not known is shown as a dash with an invitation to connect, so it can't be
    // mistaken for a balance of zero.
    const bool known = input_.razurText.has_value();
    const QString amount = known ? *input_.razurText : QStringLiteral("—");
    const QString second =
        copy.text(known ? QStringLiteral("From Tessaly") : QStringLiteral("Connect to check"));
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("kid-wallet-razur"));
    box->setAttribute(Qt::WA_StyledBackground, true);
    // The box carries its own accessible name, as amount, unit and second line are separate labels
    // that would otherwise be read in pieces.
    box->setAccessibleName(amount + QStringLiteral(" Razur. ") + second);
    // The three labels are made once for both arrangements. The branches below differ in where
    // they put them and in the fonts of the amount and the word.
    QLabel* amountLabel = plainLabel(amount, box, false);
    amountLabel->setObjectName(QStringLiteral("kid-wallet-amount"));
    QLabel* word = plainLabel(QStringLiteral("Razur"), box, false);
    word->setObjectName(QStringLiteral("kid-wallet-word"));
    QLabel* lineLabel = plainLabel(second, box);
    lineLabel->setObjectName(QStringLiteral("kid-wallet-line"));
    lineLabel->setFont(familyFont(13));
    // Compact puts the coin on the left and two text lines beside it. The card's header is skipped
    // in this mode, so the chevron goes into this row instead.
    if (input_.compact) {
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        row->addWidget(familyRazurCoin(36, box));
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        auto* top = new QHBoxLayout;
        top->setSpacing(6);
        amountLabel->setFont(familyFont(20, QFont::Black));
        word->setFont(familyFont(15, QFont::Bold));
        top->addWidget(amountLabel);
        top->addWidget(word, 1, Qt::AlignBottom);
        lines->addLayout(top);
        lines->addWidget(lineLabel);
        row->addLayout(lines, 1);
        if (tappable) {
            QLabel* chevron = plainLabel(QStringLiteral("›"), box, false);
            chevron->setObjectName(QStringLiteral("kid-wallet-chevron"));
            chevron->setFont(familyFont(24, QFont::Bold));
            row->addWidget(chevron);
        }
    } else {
        // The full form puts the coin and a larger amount on top, with the word and the second
        // line below, each on a line of its own.
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(14, 12, 14, 12);
        lines->setSpacing(2);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        top->addWidget(familyRazurCoin(34, box));
        amountLabel->setFont(familyFont(28, QFont::Black));
        top->addWidget(amountLabel, 1);
        lines->addLayout(top);
        word->setFont(familyFont(15, QFont::Bold));
        lines->addWidget(word);
        lines->addWidget(lineLabel);
    }
    column->addWidget(box);
    spoken << amount + QStringLiteral(" Razur") << second;

    // The note needs something it can refer to: a known amount or a zovu that tests true. Stale
    // input that has XP alone gets no note.
    if (input_.stale && (known || input_.zovu)) {
        const QString note = copy.text(QStringLiteral("Last confirmed · connect to refresh"));
        QLabel* stale = plainLabel(note, this);
        stale->setObjectName(QStringLiteral("kid-wallet-stale"));
        stale->setFont(familyFont(12));
        column->addWidget(stale);
        spoken << note;
    }
    setAccessibleName(spoken.join(QStringLiteral(". ")));
}

// The tap fires on release, and just when the pointer is still inside the card, so pressing and
// then sliding off cancels it. Other mouse buttons do nothing here.
void KidWallet::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        input_.onTap)
        input_.onTap();
}

void KidWallet::keyPressEvent(QKeyEvent* event) {
    // Return, Enter and Space act as a tap. Returning early keeps the key from the base class,
    // which would pass it on to the parent; without an action the keys take that normal route.
    if (input_.onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                         event->key() == Qt::Key_Space)) {
        input_.onTap();
        return;
    }
    QFrame::keyPressEvent(event);
}

// --- balance chip ---------------------------------------------------------------------------

FamilyBalance::FamilyBalance(std::optional<qint64> units, bool saved, QWidget* parent)
    : QFrame(parent), label_(plainLabel({}, this, false)) {
    setObjectName(QStringLiteral("family-balance"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QFrame#family-balance { background: #FFF3B8; border-radius: "
                                 "16px; } QFrame#family-balance QLabel { color: #3B2F05; }"));
    // Maximum keeps layouts from stretching the chip beyond its hint, so the coloured pill stays
    // as wide as its coin and text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 5, 12, 5);
    row->setSpacing(6);
    row->addWidget(familyRazurCoin(20, this));
    label_->setObjectName(QStringLiteral("family-balance-label"));
    label_->setFont(familyFont(14, QFont::Bold));
    row->addWidget(label_);
    // The first value goes through the same setter as later ones, so the visible text and the
    // accessible name start out equal.
    setBalance(units, saved);
}

void FamilyBalance::setBalance(std::optional<qint64> units, bool saved) {
    const QString text = labelFor(units, saved);
    label_->setText(text);
    setAccessibleName(text);
}

// Without units the result is "Razur unavailable" and `saved` is not looked at. If formatUnits
// gives "12", a saved balance reads "12 Razur · saved" and one that is not saved reads "12 Razur".
QString FamilyBalance::labelFor(std::optional<qint64> units, bool saved) {
    if (!units)
        return QStringLiteral("Razur unavailable");
    return arcade::DodarAderur::formatUnits(*units) + QStringLiteral(" Razur") +
           (saved ? QStringLiteral(" · saved") : QString());
}

// --- press scale ----------------------------------------------------------------------------

FamilyPressScale::FamilyPressScale(QWidget* target, double pressedScale, int milliseconds)
    : QObject(target), target_(target), pressedScale_(pressedScale), milliseconds_(milliseconds),
      animation_(new QVariantAnimation(this)) {
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toDouble();
        target_->update();
    });
}

void FamilyPressScale::setPressed(bool pressed) {
    // A repeated call with the same state is dropped, so it can't restart an animation that is
    // already on its way.
    if (pressed == pressed_)
        return;
    pressed_ = pressed;
    const double goal = pressed ? pressedScale_ : 1.0;
    // The running animation is stopped before scale_ is read below, so the press and release
    // animations don't both write to it.
    animation_->stop();
    lastDuration_ = ZovuLook::motion(target_, milliseconds_);
    // A duration of 0 means no motion: the scale jumps to its goal and one repaint is asked for,
    // as no animation will send values.
    if (lastDuration_ == 0) {
        scale_ = goal;
        target_->update();
        return;
    }
    animation_->setDuration(lastDuration_);
    // Starts from where the scale is now, not from the far end. A release when a press has got
    // from 1.0 to 0.98 grows back from 0.98 without a jump.
    animation_->setStartValue(scale_);
    animation_->setEndValue(goal);
    animation_->start();
}

// --- play tile ------------------------------------------------------------------------------

FamilyPlayTile::FamilyPlayTile(FamilyPlayTileInput input, QWidget* parent)
    : QAbstractButton(parent), input_(std::move(input)),
      press_(new FamilyPressScale(this, 0.97, 110)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::pressed, this, [this] { press_->setPressed(true); });
    connect(this, &QAbstractButton::released, this, [this] { press_->setPressed(false); });
    // The desktop has no selection-click haptic; the tap goes straight to the action.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (input_.onTap)
            input_.onTap();
    });
    // refresh() runs last because it uses press_ and the stored input.
    refresh();
}

void FamilyPlayTile::setInput(FamilyPlayTileInput input) {
    input_ = std::move(input);
    refresh();
}

// Brings everything that depends on the input up to date. The constructor and setInput both end
// here, so a change to input_ made elsewhere would need this call too.
void FamilyPlayTile::refresh() {
    const bool active = bool(input_.onTap);
    // Without an action the tile stays as it looks but takes no press.
    setAttribute(Qt::WA_TransparentForMouseEvents, !active);
    setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A tile that loses its action while held down may get no release any more, so the pressed
    // look is undone here.
    if (!active)
        press_->setPressed(false);
    setAccessibleName(input_.subtitle.isEmpty()
                          ? input_.title
                          : input_.title + QStringLiteral(". ") + input_.subtitle);
    // The title's font size, the paddings and the presence of a subtitle all affect sizeHint(), so
    // the parent layout has to ask again.
    updateGeometry();
    update();
}

// The height is that of the taller of icon and text plus the padding twice. It repeats the fonts
// and figures of paintEvent. With text no taller than the icon, a full tile is 32 + 2 * 16 = 64
// high and a compact one 24 + 2 * 12 = 48.
QSize FamilyPlayTile::sizeHint() const {
    const QFontMetrics title(familyFont(input_.compact ? 15 : 16, QFont::ExtraBold));
    const QFontMetrics sub(familyFont(13));
    const int text = title.height() + (input_.subtitle.isEmpty() ? 0 : 2 + sub.height());
    const int icon = input_.compact ? 24 : 32;
    const int pad = input_.compact ? 12 : 16;
    return {240, std::max(icon, text) + 2 * pad};
}

// The text is elided and never wrapped, so a narrower tile needs the same height as a wide one.
QSize FamilyPlayTile::minimumSizeHint() const {
    return {120, sizeHint().height()};
}

void FamilyPlayTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = press_->scale();
    // Moving the origin to the middle, scaling, then moving it back makes the tile shrink towards
    // its centre and not towards its top left corner.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(s, s);
    p.translate(-width() / 2.0, -height() / 2.0);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool light = familyPageIsLight(this);
    QColor fill;
    QColor ink;
    if (light) {
        fill = input_.color;
        // A fill lighter than 150 on the 0 to 255 scale gets dark ink and others get white, so the
        // text stands out from either.
        ink = input_.color.lightness() > 150 ? QColor(0x1E, 0x1A, 0x2E) : QColor(Qt::white);
    } else {
        fill = QColor(0x20, 0x28, 0x3D);
        ink = QColor(0xF5, 0xF6, 0xFF);
    }
    p.setPen(light ? Qt::NoPen : QPen(withAlpha(input_.color, 0.55), 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 20, 20);
    // On a dark page the colour is laid thinly over the opaque dark fill, so the tile is tinted
    // and the pale ink stays readable.
    if (!light) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(input_.color, 0.18));
        p.drawRoundedRect(box, 20, 20);
    }
    if (hasFocus()) {
        p.setPen(QPen(light ? QColor(0x1E, 0x1A, 0x2E) : QColor(0xD4, 0xF7, 0x87), 2));
        p.setBrush(Qt::NoBrush);
        // The ring sits 2 inside the box, so its corner radius is 18 against the box's 20 and the
        // two curves run parallel.
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), 18, 18);
    }
    const int pad = input_.compact ? 12 : 16;
    const int iconSize = input_.compact ? 24 : 32;
    int x = pad;
    // Without an icon x stays at the padding, so the text moves left and no gap is left behind.
    if (!input_.icon.isNull()) {
        const QPixmap pm = input_.icon.pixmap(iconSize, iconSize);
        p.drawPixmap(QPointF(x, (height() - iconSize) / 2.0), pm);
        x += iconSize + 12;
    }
    const int arrow = input_.compact ? 0 : 28;
    // Takes what is left after icon, paddings and arrow, and never less than 0. A full tile 240
    // wide with an icon has x = 60, so the text gets 240 - 60 - 16 - 28 = 136.
    const int textWidth = std::max(0, width() - x - pad - arrow);
    const QFont titleFont = familyFont(input_.compact ? 15 : 16, QFont::ExtraBold);
    const QFont subFont = familyFont(13);
    const QFontMetrics tm(titleFont);
    const QFontMetrics sm(subFont);
    const int textHeight = tm.height() + (input_.subtitle.isEmpty() ? 0 : 2 + sm.height());
    // Title and subtitle are centred as one block, so a tile without a subtitle has its title in
    // the middle.
    int y = (height() - textHeight) / 2;
    p.setPen(ink);
    p.setFont(titleFont);
    p.drawText(QRect(x, y, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(input_.title, Qt::ElideRight, textWidth));
    if (!input_.subtitle.isEmpty()) {
        y += tm.height() + 2;
        p.setPen(withAlpha(ink, 0.78));
        p.setFont(subFont);
        p.drawText(QRect(x, y, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sm.elidedText(input_.subtitle, Qt::ElideRight, textWidth));
    }
    if (!input_.compact) {
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The arrow is placed from the right edge. At a width of 240, cx is 214 and the shaft runs
        // from 206 to 220, clear of the text, which ends at 196.
        const double cx = width() - pad - 10;
        const double cy = height() / 2.0;
        p.drawLine(QPointF(cx - 8, cy), QPointF(cx + 6, cy));
        p.drawLine(QPointF(cx + 1, cy - 5), QPointF(cx + 6, cy));
        p.drawLine(QPointF(cx + 1, cy + 5), QPointF(cx + 6, cy));
    }
}

// --- spark header ---------------------------------------------------------------------------

FamilySparkHeader::FamilySparkHeader(QString title, QString message, QString label, QIcon icon,
                                     QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("family-spark-header"));
    setStyleSheet(QStringLiteral("QFrame#family-spark-header QLabel { color: #FFFFFF; "
                                 "background: transparent; }"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    if (!icon.isNull()) {
        auto* mark = new QLabel(this);
        mark->setPixmap(icon.pixmap(20, 20));
        row->addWidget(mark);
    }
    QLabel* small = plainLabel(label, this, false);
    small->setObjectName(QStringLiteral("family-spark-header-label"));
    small->setFont(familyFont(12, QFont::Bold));
    row->addWidget(small, 1);
    column->addLayout(row);
    QLabel* heading = plainLabel(title, this);
    heading->setObjectName(QStringLiteral("family-spark-header-title"));
    heading->setFont(familyFont(24, QFont::ExtraBold));
    column->addWidget(heading);
    QLabel* body = plainLabel(message, this);
    body->setObjectName(QStringLiteral("family-spark-header-message"));
    body->setFont(familyFont(15));
    column->addWidget(body);
    // The order is label, title, message, as the header shows them from top to bottom, so a screen
    // reader gets it as one sentence group.
    setAccessibleName(label + QStringLiteral(". ") + title + QStringLiteral(". ") + message);
}

void FamilySparkHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs between the corners of the current rectangle, so it stretches with the
    // header when that is resized.
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0.0, QColor(0x4A, 0x36, 0x8C));
    gradient.setColorAt(0.55, QColor(0x65, 0x50, 0xA1));
    gradient.setColorAt(1.0, QColor(0x9B, 0x7B, 0xE8));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(rect()), 24, 24);
    // The sparkles are placed from the right edge and the top, so they stay in the same corner at
    // any width: for 300 they are centred at x = 264 and x = 238.
    familySparkle(p, QPointF(width() - 36, 30), 12, QColor(255, 255, 255, 70));
    familySparkle(p, QPointF(width() - 62, 54), 6, QColor(255, 255, 255, 50));
}

// --- loading panel --------------------------------------------------------------------------

namespace {

class FamilyLoadingBars : public QWidget {
public:
    explicit FamilyLoadingBars(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("family-loading-bars"));
        // Three bars of 14 with two gaps of 10 make 62. The paint code steps by 24, so the bars
        // start at 0, 24 and 48 and the last one ends exactly at 62.
        setFixedHeight(3 * 14 + 2 * 10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x65, 0x50, 0xA1, 0x24));
        // Shares of the full width, falling from line to line like a paragraph's ragged end.
        const double widths[3] = {1.0, 0.8, 0.55};
        for (int i = 0; i < 3; ++i)
            p.drawRoundedRect(QRectF(0, i * 24, width() * widths[i], 14), 7, 7);
    }
};

} // namespace

// The label starts empty and setMessage() fills it at the end, so its text and the panel's
// accessible name are set in one place.
FamilyLoadingPanel::FamilyLoadingPanel(QString message, QWidget* parent)
    : QFrame(parent), message_(plainLabel({}, this)), bars_(new FamilyLoadingBars(this)) {
    setObjectName(QStringLiteral("family-loading-panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    message_->setObjectName(QStringLiteral("family-loading-message"));
    message_->setFont(familyFont(15, QFont::DemiBold));
    column->addWidget(message_);
    column->addWidget(bars_);
    setMessage(std::move(message));
}

void FamilyLoadingPanel::setMessage(QString message) {
    message_->setText(message);
    // The panel is a live region: a new accessible name is what gets announced.
    setAccessibleName(message);
}

QString FamilyLoadingPanel::message() const {
    return message_->text();
}

void FamilyLoadingPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = familyPageIsLight(this);
    p.setPen(QPen(light ? QColor(0x1E, 0x1A, 0x2E, 0x14) : QColor(255, 255, 255, 0x1C), 1));
    p.setBrush(light ? QColor(Qt::white) : QColor(0x20, 0x28, 0x3D));
    // The inset of half a pixel puts the 1 wide outline on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    // The message's colour follows the same page test as the fill above, so a panel moved between
    // a light and a dark page keeps readable text.
    message_->setStyleSheet(light ? QStringLiteral("color: #1E1A2E;")
                                  : QStringLiteral("color: #F5F6FF;"));
}

// --- bubble ---------------------------------------------------------------------------------

namespace {

// The attention badge on a bubble's top right edge.
class FamilyBubbleBadge : public QWidget {
public:
    FamilyBubbleBadge(QColor color, QWidget* parent) : QWidget(parent), color_(color) {
        setObjectName(QStringLiteral("family-bubble-attention"));
        setFixedSize(24, 24);
        // Clicks on the badge fall through to the bubble below it, so the badge's corner is still
        // part of the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The dark ring around the badge sets it apart from the bubble's border, which has the
        // same colour family.
        p.setPen(QPen(QColor(0x10, 0x14, 0x25), 2));
        p.setBrush(color_);
        p.drawEllipse(QRectF(1, 1, width() - 2, height() - 2));
        familySparkle(p, QPointF(width() / 2.0, height() / 2.0), 7, QColor(0x10, 0x14, 0x25));
    }

private:
    QColor color_;
};

// The bubble's disc in `circle`: a radial fill under a border that thickens with emphasis.
void paintFamilyBubbleDisc(QPainter& p, const QRectF& circle, QColor colour, double emphasis) {
    // Emphasis runs from 0 to 1. The border grows from 1.5 to 3 wide and its opacity from 0.45 to
    // 1. The ellipse is inset by half the border, so the outer edge stays on `circle` and the
    // bubble doesn't seem to grow when it is selected.
    QRadialGradient fill(circle.center(), circle.width() / 2.0);
    fill.setColorAt(0.0, withAlpha(colour, 0.42));
    fill.setColorAt(0.65, QColor(0x1A, 0x1F, 0x36));
    fill.setColorAt(1.0, QColor(0x12, 0x16, 0x28));
    const double border = 1.5 + 1.5 * emphasis;
    p.setPen(QPen(withAlpha(colour, 0.45 + 0.55 * emphasis), border));
    p.setBrush(fill);
    p.drawEllipse(circle.adjusted(border / 2, border / 2, -border / 2, -border / 2));
}

// The disc drawn into a picture whose top left is the pixel the circle starts in; `circle` is
// within it, so the picture copied there shows the disc as drawn in place.
QPixmap familyBubbleDisc(const QRectF& circle, QColor colour, double emphasis, double ratio) {
    // The key holds what changes the pixels: colour, position within the first pixel, width,
    // emphasis and screen ratio. The height is left out because the callers' circle is as high as
    // it is wide. Anything new that affects the disc has to be added here, or a wrong picture
    // would be reused.
    const QString key = QStringLiteral("family-bubble-disc:%1:%2:%3:%4:%5:%6")
                            .arg(colour.rgba())
                            .arg(circle.x())
                            .arg(circle.y())
                            .arg(circle.width())
                            .arg(emphasis)
                            .arg(ratio);
    QPixmap disc;
    // The cache is shared by the application and may drop entries at any time, so a miss is normal
    // and leads to a fresh drawing.
    if (QPixmapCache::find(key, &disc))
        return disc;
    // Rounds up and adds one pixel as a margin for the smoothed edge. A circle at x = 0.5 and y =
    // 0 that is 96 wide needs 98 by 97.
    const QSize size(int(std::ceil(circle.right())) + 1, int(std::ceil(circle.bottom())) + 1);
    // The pixmap is made in device pixels, 196 by 194 for that example at a ratio of 2. Setting
    // the ratio before painting lets the drawing go on in the widget's own units.
    disc = QPixmap(size * ratio);
    disc.setDevicePixelRatio(ratio);
    disc.fill(Qt::transparent);
    QPainter p(&disc);
    p.setRenderHint(QPainter::Antialiasing);
    paintFamilyBubbleDisc(p, circle, colour, emphasis);
    // Painting must be over before the pixmap is put in the cache and handed back.
    p.end();
    QPixmapCache::insert(key, disc);
    return disc;
}

// Measuring and painting both take their fonts from these two functions, so the height reserved
// for the text matches the text drawn.
QFont familyBubbleTitleFont() {
    return familyFont(14, QFont::ExtraBold);
}
QFont familyBubbleSubtitleFont() {
    return familyFont(12);
}

} // namespace

FamilyBubble::FamilyBubble(FamilyBubbleInput input, QWidget* parent)
    : QAbstractButton(parent), press_(new FamilyPressScale(this, 0.95, 100)),
      decoration_(new QVariantAnimation(this)) {
    // setChecked() has no effect on a button that isn't checkable, and refresh() uses it to pass
    // on the selected state.
    setCheckable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::pressed, this, [this] { press_->setPressed(true); });
    connect(this, &QAbstractButton::released, this, [this] { press_->setPressed(false); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (input_.onTap)
            input_.onTap();
    });
    // Each step of the animation stores the emphasis and repaints. The layout is left alone, since
    // emphasis changes no sizes.
    connect(decoration_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        emphasis_ = v.toDouble();
        update();
    });
    // The input is applied last, as refresh() already needs press_, decoration_ and the
    // connections above to be in place.
    setInput(std::move(input));
}

FamilyBubble::~FamilyBubble() = default;

// The bubble takes over the picture widget: it becomes a child here and is deleted when another
// one, or none, replaces it. Passing the same pointer again keeps it, so a caller can change the
// texts without making a new picture.
void FamilyBubble::setInput(FamilyBubbleInput input) {
    QWidget* oldPicture = input_.picture;
    input_ = std::move(input);
    if (oldPicture && oldPicture != input_.picture)
        oldPicture->deleteLater();
    if (input_.picture) {
        // Reparenting hides a widget, so show() has to follow. Mouse events pass through the
        // picture, or the middle of the bubble would not react to taps.
        input_.picture->setParent(this);
        input_.picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        input_.picture->show();
    }
    refresh();
}

int FamilyBubble::decorationDuration() const {
    return ZovuLook::motion(this, 220);
}

// Empty parts are skipped, so no stray full stops are read. Title "Maths", subtitle "Level 2" and
// attention without an update text give "Maths. Level 2. New activity".
QString FamilyBubble::accessibleLabel(const FamilyBubbleInput& input) {
    QStringList parts{input.title};
    if (input.subtitle && !input.subtitle->isEmpty())
        parts << *input.subtitle;
    if (input.attention)
        parts << (input.updateText && !input.updateText->isEmpty()
                      ? *input.updateText
                      : QStringLiteral("New activity"));
    return parts.join(QStringLiteral(". "));
}

// Derives state, badge, emphasis and geometry from input_. It can be called repeatedly: the badge
// is made or deleted just when the need for it changes.
void FamilyBubble::refresh() {
    const bool active = bool(input_.onTap);
    setEnabled(active);
    setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setChecked(input_.selected);
    setAccessibleName(accessibleLabel(input_));
    setAccessibleDescription(input_.selected ? QStringLiteral("selected") : QString());
    if (input_.attention && !badge_) {
        badge_ = new FamilyBubbleBadge(input_.color, this);
        badge_->show();
    } else if (!input_.attention && badge_) {
        delete badge_;
        badge_ = nullptr;
    }
    // Selection and attention lead to the same full emphasis, so having both adds nothing further.
    const double goal = input_.selected || input_.attention ? 1.0 : 0.0;
    decoration_->stop();
    const int duration = decorationDuration();
    // A hidden bubble takes its emphasis at once, so it is shown in its final state and doesn't
    // start by animating.
    if (duration == 0 || !isVisible()) {
        emphasis_ = goal;
    } else if (goal != emphasis_) {
        decoration_->setDuration(duration);
        decoration_->setStartValue(emphasis_);
        decoration_->setEndValue(goal);
        decoration_->start();
    }
    // Title, subtitle or diameter may have changed, so heights measured for the old input must go
    // before the layout asks again.
    heights_.clear();
    placeChildren();
    updateGeometry();
    update();
}

// The wanted diameter is limited to the width less 4, and is never below 24. A diameter of 96 in a
// width of 80 becomes 76. Before the first layout the width may be 0, and then the wanted diameter
// is used.
int FamilyBubble::circleDiameter() const {
    return std::max(24, std::min(input_.diameter, width() > 0 ? width() - 4 : input_.diameter));
}

QRectF FamilyBubble::circleRect() const {
    const int d = circleDiameter();
    // The circle is centred across the width and starts 4 from the top. A diameter of 96 in a
    // width of 120 starts at x = 12; an odd difference leaves half a pixel, which the disc picture
    // allows for.
    return QRectF((width() - d) / 2.0, 4, d, d);
}

void FamilyBubble::placeChildren() {
    const QRectF circle = circleRect();
    if (input_.picture) {
        // A square that fits in a circle can have sides of up to about 0.707 of the diameter, so
        // at 0.62 the picture's corners stay inside the disc. A diameter of 96 gives a side of 59.
        const int side = int(circle.width() * 0.62);
        input_.picture->setGeometry(int(circle.center().x() - side / 2.0),
                                    int(circle.center().y() - side / 2.0), side, side);
    }
    if (badge_) {
        // On the circle's edge at the top right (45 degrees).
        const double r = circle.width() / 2.0;
        // 0.707 is the sine and cosine of 45 degrees. The vertical part is negative because y
        // grows downwards. For a radius of 48 the badge's centre is about 34 right of and 34 above
        // the middle.
        const QPointF at = circle.center() + QPointF(r * 0.707, -r * 0.707);
        badge_->move(int(at.x() - badge_->width() / 2.0), int(at.y() - badge_->height() / 2.0));
        // The picture may have been added after the badge and would then cover it.
        badge_->raise();
    }
}

int FamilyBubble::heightForWidth(int width) const {
    // Kept for the last few widths and the title's font: a grid's layout asks every bubble again
    // and again, and each answer lays its title out.
    const QFont titleFont = familyBubbleTitleFont();
    if (titleFont != heightsFont_) {
        heightsFont_ = titleFont;
        heights_.clear();
    }
    for (const auto& [at, height] : heights_)
        if (at == width)
            return height;
    // The same limits as in circleDiameter(), but for the width asked about, since the bubble may
    // not have that width yet.
    const int d = std::max(24, std::min(input_.diameter, width - 4));
    const QFontMetrics tm(titleFont);
    const QRect title = tm.boundingRect(QRect(0, 0, std::max(1, width), 2 * tm.height()),
                                        Qt::AlignHCenter | Qt::TextWordWrap, input_.title);
    // Adds up the parts as paintEvent places them, with the title held to two lines. A disc of 96
    // gives 4 + 96 + 8 + 4 = 112 plus the title, and a subtitle adds 2 and one line.
    int h = 4 + d + 8 + std::min(title.height(), 2 * tm.height());
    if (input_.subtitle && !input_.subtitle->isEmpty())
        h += 2 + QFontMetrics(familyBubbleSubtitleFont()).height();
    h += 4;
    // At most four widths are kept. The oldest goes first.
    if (heights_.size() >= 4)
        heights_.removeFirst();
    heights_.append({width, h});
    return h;
}

QSize FamilyBubble::sizeHint() const {
    const int w = std::max(input_.diameter + 8, 120);
    return {w, heightForWidth(w)};
}

QSize FamilyBubble::minimumSizeHint() const {
    return {40, heightForWidth(40)};
}

void FamilyBubble::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // The circle follows the width, so the picture and the badge have to move with it.
    placeChildren();
}

void FamilyBubble::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovered_ = true;
    update();
}

void FamilyBubble::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovered_ = false;
    update();
}

void FamilyBubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = circleRect();
    const bool active = bool(input_.onTap);
    // The press scale covers the glow, the disc and the icon. The state is restored before the
    // texts, which stay still while the disc shrinks.
    p.save();
    const double s = press_->scale();
    p.translate(circle.center());
    p.scale(s, s);
    p.translate(-circle.center());
    if (input_.attention) {
        // The glow reaches 0.62 of the circle's width from the centre and the disc 0.5, so what
        // shows is the ring between them: for a circle of 96, from 48 to about 59.5. It is painted
        // first so that the disc covers its inner part.
        QRadialGradient glow(circle.center(), circle.width() * 0.62);
        glow.setColorAt(0.7, withAlpha(input_.color, 0.35 * emphasis_));
        glow.setColorAt(1.0, withAlpha(input_.color, 0.0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(circle.center(), circle.width() * 0.62, circle.width() * 0.62);
    }
    if (s == 1.0) {
        // At rest the disc is the same for every bubble of its colour and size: drawn once into
        // a picture and copied, as filling and stroking an antialiased ellipse is most of a
        // bubble's paint.
        const QPointF origin(std::floor(circle.x()), std::floor(circle.y()));
        // The picture goes to a whole pixel and the fraction stays inside it. A circle at x = 12.5
        // is copied to 12 and lies at 0.5 within the picture, so the edges come out as if drawn in
        // place.
        p.drawPixmap(origin, familyBubbleDisc(circle.translated(-origin), input_.color, emphasis_,
                                              devicePixelRatioF()));
    } else {
        // While the bubble is scaled the disc is drawn directly, as a stretched copy would look
        // blurred and each step of the press would call for another picture.
        paintFamilyBubbleDisc(p, circle, input_.color, emphasis_);
    }
    if (active && (hovered_ || hasFocus())) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(input_.color, 0.16));
        p.drawEllipse(circle);
    }
    if (!input_.picture && !input_.icon.isNull()) {
        const int side = int(circle.width() * 0.42);
        QPixmap pm = input_.icon.pixmap(side, side);
        QPainter tint(&pm);
        // SourceIn keeps the icon's transparency and replaces its colour, so an icon of any colour
        // takes on the bubble's, or grey when there is no action. It works on this local pixmap,
        // and the icon itself stays as it is.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pm.rect(), active ? input_.color : QColor(0x8A, 0x93, 0xA8));
        tint.end();
        p.drawPixmap(QPointF(circle.center().x() - side / 2.0, circle.center().y() - side / 2.0),
                     pm);
    }
    p.restore();
    const bool light = familyPageIsLight(this);
    const QColor ink = light ? QColor(0x1E, 0x1A, 0x2E) : QColor(0xF5, 0xF6, 0xFF);
    const QFont titleFont = familyBubbleTitleFont();
    const QFontMetrics tm(titleFont);
    // From here on the gaps repeat those in heightForWidth(): 8 under the circle and 2 between
    // title and subtitle. A change in one place would leave the text cut off or the cell too high
    // in the other.
    int y = int(circle.bottom()) + 8;
    p.setFont(titleFont);
    p.setPen(ink);
    const QRect titleRect(0, y, width(), 2 * tm.height());
    const QRect used =
        tm.boundingRect(titleRect, Qt::AlignHCenter | Qt::TextWordWrap, input_.title);
    p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, input_.title);
    // Moves on by the height the title really uses, so the subtitle sits close under a title of
    // one line and doesn't wait below an empty second one.
    y += std::min(used.height(), 2 * tm.height()) + 2;
    if (input_.subtitle && !input_.subtitle->isEmpty()) {
        const QFont subFont = familyBubbleSubtitleFont();
        const QFontMetrics sm(subFont);
        p.setFont(subFont);
        p.setPen(light ? QColor(0x5F, 0x5A, 0x70) : QColor(0xBC, 0xC6, 0xD9));
        p.drawText(QRect(0, y, width(), sm.height()), Qt::AlignHCenter | Qt::AlignTop,
                   sm.elidedText(*input_.subtitle, Qt::ElideRight, width()));
    }
}

// --- bubble group ---------------------------------------------------------------------------

FamilyBubbleGroup::FamilyBubbleGroup(std::vector<FamilyBubble*> bubbles, int minCellWidth,
                                     QWidget* parent)
    : QWidget(parent), bubbles_(std::move(bubbles)), minCellWidth_(minCellWidth) {
    setObjectName(QStringLiteral("family-bubble-group"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Tells the parent layout that the height depends on the width; without it the group would be
    // given the height of its hint even when the bubbles wrap into more rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The layout leaves the geometry to arrange(), which measures when `apply` is false and also
    // places the bubbles when it is true. The last argument is the same width for four cells that
    // sizeHint() uses: 528 for cells of at least 120.
    auto* layout = new widgets::ArrangedLayout(
        this, [this](const QRect& area, bool apply) { return arrange(area.width(), apply); },
        4 * (minCellWidth_ + 12));
    for (FamilyBubble* bubble : bubbles_) {
        bubble->setParent(this);
        layout->addWidget(bubble);
    }
}

void FamilyBubbleGroup::setBubbles(std::vector<FamilyBubble*> bubbles) {
    if (bubbles == bubbles_)
        return;
    const QSet<FamilyBubble*> kept(bubbles.begin(), bubbles.end());
    // Bubbles that drop out are hidden, not deleted, and stay children of the group, so a caller
    // can bring them back later. They take no room, since arrange() goes through bubbles_ alone.
    for (FamilyBubble* bubble : bubbles_)
        if (!kept.contains(bubble))
            bubble->hide();
    QLayout* arranged = layout();
    // A bubble may be new, come from another parent or be one hidden earlier. Each step is done
    // just when needed, so a bubble that stays is not disturbed. Showing comes last because a
    // change of parent hides it.
    for (FamilyBubble* bubble : bubbles) {
        if (bubble->parentWidget() != this)
            bubble->setParent(this);
        if (arranged->indexOf(bubble) < 0)
            arranged->addWidget(bubble);
        if (bubble->isHidden())
            bubble->show();
    }
    bubbles_ = std::move(bubbles);
    // Tab follows the order in which widgets became children, which no longer matches the list
    // after a reorder, so the bubbles are chained anew in list order.
    for (size_t i = 1; i < bubbles_.size(); ++i)
        QWidget::setTabOrder(bubbles_[i - 1], bubbles_[i]);
    arranged->invalidate();
    updateGeometry();
    // Laid out up the page now, as a group shown anew would be: a change of height would otherwise
    // climb one layout a turn, and the frames between would show the page at the old height.
    if (isVisible()) {
        arranged->activate();
        // Climbs from the parent upwards and ends at the first widget without a layout or at the
        // window. The group's own layout is activated before, so each level sees the new height of
        // the one below.
        for (QWidget* w = parentWidget(); w && w->layout() && !w->isWindow(); w = w->parentWidget())
            w->layout()->activate();
    }
}

int FamilyBubbleGroup::heightForWidth(int width) const {
    // The cast is sound because arrange() writes to no member and moves no bubble when `apply` is
    // false.
    return const_cast<FamilyBubbleGroup*>(this)->arrange(width, false);
}

QSize FamilyBubbleGroup::sizeHint() const {
    const int w = 4 * (minCellWidth_ + 12);
    return {w, heightForWidth(w)};
}

QSize FamilyBubbleGroup::minimumSizeHint() const {
    // The minimum width is 0, so the group can always be narrowed. The height is taken at the
    // present width, or at one cell when the group is narrower than that or not yet laid out.
    return {0, heightForWidth(std::max(width(), minCellWidth_))};
}

// Walks through the bubbles row by row and returns the height they need. Measuring and placing
// share this one path, so the height promised for a width is the height used. The grid has to give
// at least one column, or the loop would not move on.
int FamilyBubbleGroup::arrange(int width, bool apply) {
    const FamilyBubbleGrid grid =
        familyBubbleGrid(width, minCellWidth_, platform::textScaleFactor());
    // Rounding down to whole pixels keeps a row from growing wider than the grid planned. The
    // pixels left over go to both sides when the row is centred.
    const int cell = int(std::floor(grid.cellWidth));
    if (apply) {
        columns_ = grid.columns;
        cellWidth_ = cell;
    }
    int y = 0;
    const int count = int(bubbles_.size());
    for (int start = 0; start < count; start += grid.columns) {
        const int n = std::min(grid.columns, count - start);
        int rowHeight = 0;
        // The tallest bubble sets the height of its row, and the others are stretched to it, so
        // the discs line up at the top.
        for (int i = start; i < start + n; ++i)
            rowHeight = std::max(rowHeight, bubbles_[i]->heightForWidth(cell));
        if (apply) {
            // Each row is centred by its own count, so a short last row stands in the middle. In a
            // width of 400 with three columns of 125, a full row takes 399 and starts at 0; a last
            // row of two takes 262 and starts at 69.
            const int total = n * cell + 12 * (n - 1);
            int x = (width - total) / 2;
            for (int i = start; i < start + n; ++i) {
                bubbles_[i]->setGeometry(x, y, cell, rowHeight);
                x += cell + 12;
            }
        }
        y += rowHeight + 10;
    }
    // Takes back the gap added after the last row: two rows of 150 come to 310, not 320. An empty
    // group has height 0, where the subtraction alone would give -10.
    return count > 0 ? y - 10 : 0;
}

} // namespace tessaly::family

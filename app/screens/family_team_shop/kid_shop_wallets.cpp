/*
 * Shows the greeting and three wallet cards of the child's shop from one input value. The
 * constructor builds all widgets with empty texts, and a single refresh then fills them; new input
 * and each show run the same refresh, so wording and figures have one source. A missing figure
 * appears as a dash, never as zero. The cards sit in a small area widget that positions them
 * itself, since the number of columns, and with it the height, follows the width. Each card paints
 * its panel and glyph behind ordinary labels.
 */
#include "app/screens/family_team_shop/kid_shop_wallets.h"

#include "app/features/family_team_shop/kid_shop_copy.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/ui/zovu_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtMath>

namespace tessaly::family {
namespace {

const QString kWalletDash = QStringLiteral("—");

// Keeps unknown apart from nothing: an empty optional gives the dash, a stored 0 gives "0".
QString walletNumber(const std::optional<qint64>& n) {
    return n ? QString::number(*n) : kWalletDash;
}

// The cards flowing in one to three columns, 10 apart both ways.
class KidWalletCardArea : public QWidget {
public:
    explicit KidWalletCardArea(QWidget* parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Fewer columns mean more rows, so the parent layout has to ask for the height that fits
        // the width it gives.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Filled by KidShopWallets after construction. The pointers do not own the cards; the cards
    // are children of this widget.
    std::vector<QWidget*> cards;
    int columns = 1;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    // 600 is the narrowest width with three columns, so the preferred size is one row of three
    // cards; the minimum below is measured with them stacked in one column.
    QSize sizeHint() const override { return QSize(600, place(600, false)); }
    QSize minimumSizeHint() const override { return QSize(160, place(160, false)); }

    // Measures and arranges in the same walk, so the height promised to the layout matches where
    // the cards end up. With apply false nothing moves, which lets the size hints call it freely.
    int place(int width, bool apply) const {
        const int cols = KidShopWallets::columnsFor(width);
        // Whole pixels only: at 600 wide, two gaps leave 580 and each card gets 193, with one
        // pixel unused at the right. The lower bound of 1 covers a width of zero.
        const int cardWidth = std::max(1, (width - KidShopWallets::kGap * (cols - 1)) / cols);
        int y = 0;
        int rowHeight = 0;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            const int col = int(i) % cols;
            // The first card of each later row closes the row before it. At 400 wide there are two
            // columns of 195, so the third card starts 10 below the taller of the first two.
            if (col == 0 && i > 0) {
                y += rowHeight + KidShopWallets::kGap;
                rowHeight = 0;
            }
            QWidget* card = cards[i];
            // A card whose text wraps is asked for its height at the real column width, and its
            // minimum still holds if that is larger. Each card keeps its own height; only the row
            // advances by the tallest.
            const int h = std::max(card->minimumSizeHint().height(),
                                   card->hasHeightForWidth() ? card->heightForWidth(cardWidth)
                                                             : card->sizeHint().height());
            rowHeight = std::max(rowHeight, h);
            if (apply)
                card->setGeometry(col * (cardWidth + KidShopWallets::kGap), y, cardWidth, h);
        }
        // The last row is not closed inside the loop, so its height is added here, without a gap
        // after it.
        return cards.empty() ? 0 : y + rowHeight;
    }

protected:
    // The area has no layout of its own, so this is where the cards receive their geometry.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        columns = KidShopWallets::columnsFor(event->size().width());
        place(event->size().width(), true);
    }
};

void drawWalletStar(QPainter& p, const QRectF& r, const QColor& c) {
    QPainterPath star;
    const QPointF centre = r.center();
    const double outer = r.width() / 2, inner = outer * 0.45;
    // Ten points, 36 degrees apart, alternate between the outer and inner radius, starting
    // straight up. In the 20 wide glyph box the radii are 10 and 4.5.
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 == 0 ? outer : inner;
        const QPointF pt(centre.x() + radius * std::cos(angle),
                         centre.y() + radius * std::sin(angle));
        i == 0 ? star.moveTo(pt) : star.lineTo(pt);
    }
    star.closeSubpath();
    p.fillPath(star, c);
}

// A filled disc with a darker ring inside. At 20 wide the ring's pen is 2 thick and its inset 4.4,
// so everything scales with the box. The painter's pen and brush are left changed, which does no
// harm as the glyph is drawn last.
void drawWalletCoin(QPainter& p, const QRectF& r, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(r);
    p.setPen(QPen(QColor::fromRgba(zovu::kDeep), r.width() * 0.1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(
        r.adjusted(r.width() * 0.22, r.width() * 0.22, -r.width() * 0.22, -r.width() * 0.22));
}

// The corners are fractions of the box, so the bolt stretches with it. The two notches at 0.58 and
// 0.4 of the height give it its zigzag.
void drawWalletLightning(QPainter& p, const QRectF& r, const QColor& c) {
    QPainterPath bolt;
    const double w = r.width(), h = r.height();
    const QPointF o = r.topLeft();
    bolt.moveTo(o + QPointF(w * 0.58, 0));
    bolt.lineTo(o + QPointF(w * 0.15, h * 0.58));
    bolt.lineTo(o + QPointF(w * 0.47, h * 0.58));
    bolt.lineTo(o + QPointF(w * 0.38, h));
    bolt.lineTo(o + QPointF(w * 0.85, h * 0.4));
    bolt.lineTo(o + QPointF(w * 0.53, h * 0.4));
    bolt.closeSubpath();
    p.fillPath(bolt, c);
}

} // namespace

// The id becomes the stem of the object names: "raviz" gives "kid-wallet-raviz", with "-title",
// "-value" and "-caption" for the labels. Value and caption stay empty until setValues().
KidWalletCard::KidWalletCard(QString id, Glyph glyph, QColor colour, QString title, QWidget* parent)
    : QFrame(parent), glyph_(glyph), colour_(colour) {
    setObjectName(QStringLiteral("kid-wallet-") + id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    // Keeps the title clear of the painted glyph. With the column's margin of 16 the text starts
    // at 44, and the glyph ends at 36; moving one means moving the other.
    titleRow->setContentsMargins(28, 0, 0, 0);
    title_ = bits::inkedPlainLabel(title, QColor(colour.rgb()), this, false);
    title_->setObjectName(objectName() + QStringLiteral("-title"));
    title_->setFont(bits::familyFont(14, QFont::Bold));
    titleRow->addWidget(title_, 1);
    column->addLayout(titleRow);
    value_ = bits::inkedPlainLabel(QString(), QColor::fromRgb(0xF5F6FF), this, false);
    value_->setObjectName(objectName() + QStringLiteral("-value"));
    value_->setFont(bits::familyFont(26, QFont::ExtraBold));
    column->addWidget(value_);
    caption_ = bits::inkedPlainLabel(QString(), QColor::fromRgb(0xBCC6D9), this);
    caption_->setObjectName(objectName() + QStringLiteral("-caption"));
    caption_->setFont(bits::familyFont(12));
    column->addWidget(caption_);
}

void KidWalletCard::setValues(const QString& value, const QString& caption) {
    value_->setText(value);
    caption_->setText(caption);
    // Set together with the labels, so a screen reader gets the same figures as the eye after
    // every refresh.
    setAccessibleName(value + QLatin1Char(' ') + caption);
}

void KidWalletCard::setTitle(const QString& title) {
    title_->setText(title);
}

QString KidWalletCard::value() const {
    return value_->text();
}

QString KidWalletCard::caption() const {
    return caption_->text();
}

void KidWalletCard::paintEvent(QPaintEvent*) {
    // Its panel and glyph come from its colour and glyph alone: drawn once a size and copied.
    const QString key =
        QStringLiteral("kid-wallet-card:%1:%2").arg(colour_.rgba(), 0, 16).arg(int(glyph_));
    // Cards with the same key and size share one picture. Anything new that the drawing depends
    // on, such as a highlighted state, must go into the key, or a card could show a picture made
    // for another state.
    paintShared(this, key, [this](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(bits::withAlpha(colour_, 0.45), 1));
        p.setBrush(bits::withAlpha(colour_, 0.10));
        p.drawRoundedRect(box, 20, 20);
        const QRectF glyph(16, 15, 20, 20);
        switch (glyph_) {
        case Glyph::star:
            drawWalletStar(p, glyph, colour_);
            break;
        case Glyph::coin:
            drawWalletCoin(p, glyph, colour_);
            break;
        case Glyph::lightning:
            drawWalletLightning(p, glyph, colour_);
            break;
        }
    });
}

// The steps keep cards readable: 330 gives two of 160, 599 two of 294 and 600 three of 193. Below
// 330 a single card takes the full width. The card area and columns() both ask here, so they
// agree.
int KidShopWallets::columnsFor(int width) {
    if (width >= 600)
        return 3;
    return width >= 330 ? 2 : 1;
}

KidShopWallets::KidShopWallets(KidShopWalletsInput input, QWidget* parent)
    : QWidget(parent), input_(std::move(input)) {
    setObjectName(QStringLiteral("kid-shop-wallets"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* greeting = new QWidget(this);
    auto* row = new QHBoxLayout(greeting);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* guide = new QLabel(greeting);
    guide->setObjectName(QStringLiteral("kid-shop-guide"));
    guide->setPixmap(bits::bundlePixmap(QStringLiteral("assets/images/lumarok/vessa.png"), 72));
    // Decorative: the greeting says it all.
    guide->setAccessibleName(QString());
    guide->setFocusPolicy(Qt::NoFocus);
    row->addWidget(guide, 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(4);
    hello_ = bits::plainLabel(QString(), greeting);
    hello_->setObjectName(QStringLiteral("kid-shop-greeting"));
    hello_->setFont(bits::familyFont(20, QFont::ExtraBold));
    words->addWidget(hello_);
    line_ = bits::inkedPlainLabel(QString(), QColor::fromRgb(0xBCC6D9), greeting);
    line_->setObjectName(QStringLiteral("kid-shop-greeting-line"));
    line_->setFont(bits::familyFont(13));
    words->addWidget(line_);
    row->addLayout(words, 1);
    column->addWidget(new ZovuPanel(greeting, QColor::fromRgba(zovu::kLavender), 16, this));

    auto* area = new KidWalletCardArea(this);
    cardArea_ = area;
    // The order is fixed: refresh() addresses the cards by index, 0 for Raviz, 1 for Razur and 2
    // for XP. The area is their parent and so deletes them.
    cards_ = {new KidWalletCard(QStringLiteral("raviz"), KidWalletCard::Glyph::star,
                                QColor::fromRgba(zovu::kLavender), QStringLiteral("Raviz"), area),
              new KidWalletCard(QStringLiteral("razur"), KidWalletCard::Glyph::coin,
                                QColor::fromRgba(zovu::kLime), QStringLiteral("Razur"), area),
              new KidWalletCard(QStringLiteral("xp"), KidWalletCard::Glyph::lightning,
                                QColor::fromRgba(zovu::kSky), QStringLiteral("XP power"), area)};
    // The area places only the cards in its own list, so this copy must follow any change to
    // cards_.
    area->cards.assign(cards_.begin(), cards_.end());
    column->addWidget(area);

    checking_ = bits::inkedPlainLabel(QString(), QColor::fromRgb(0xFFBD9A), this);
    checking_->setObjectName(QStringLiteral("kid-shop-checking"));
    checking_->setFont(bits::familyFont(12));
    column->addWidget(checking_);
    // Must come last, because it writes to the labels and cards created above.
    refresh();
}

void KidShopWallets::setInput(KidShopWalletsInput input) {
    input_ = std::move(input);
    refresh();
}

int KidShopWallets::columns() const {
    return columnsFor(cardArea_->width());
}

void KidShopWallets::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

// Writes every text that depends on language or input, so it can run at any time after
// construction and any number of times. The Raviz and Razur titles are not touched, since they
// read the same in both languages.
void KidShopWallets::refresh() {
    const bool af = FamilyV3Copy::of(this).isAfrikaans();
    hello_->setText(kidShopText(QStringLiteral("A galaxy of goodies!"), af));
    line_->setText(
        kidShopText(QStringLiteral("Little treats. Cosmic looks. Your next discovery."), af));
    cards_[2]->setTitle(kidShopText(QStringLiteral("XP power"), af));
    checking_->setText(kidShopText(QStringLiteral("Last confirmed · checking your wallets…"), af));
    const auto& w = input_.wallet;
    // Each figure falls back by itself: 40 available, an unknown amount spent and 5 held show "40"
    // over "— spent · 5 held".
    cards_[0]->setValues(walletNumber(input_.available),
                         kidShopText(QStringLiteral("{spent} spent · {held} held"), af,
                                     {{QStringLiteral("spent"), walletNumber(input_.spent)},
                                      {QStringLiteral("held"), walletNumber(input_.held)}}));
    cards_[1]->setValues(
        w ? w->formattedBalance() : kWalletDash,
        kidShopText(QStringLiteral("{amount} spent"), af,
                    {{QStringLiteral("amount"), w ? w->formattedSpent() : kWalletDash}}));
    // The caller's XP comes first, then that of a wallet which is not unavailable.
    // KidCosmicShelf::effectiveXp follows the same order, so this card and the shelf agree when
    // given the same inputs.
    std::optional<qint64> xp = input_.xp;
    if (!xp && w && !w->unavailable())
        xp = w->totalXp();
    cards_[2]->setValues(walletNumber(xp),
                         kidShopText(QStringLiteral("Earn it. Keep it. Unlock!"), af));
    // A hidden label takes no room in the column, so the header closes up once checking ends.
    checking_->setVisible(input_.checking);
    updateGeometry();
}

} // namespace tessaly::family

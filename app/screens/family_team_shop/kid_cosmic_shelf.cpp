/*
 * Turns the shop's merged catalogue into a shelf of tiles, either looks priced in Razur or
 * discoveries unlocked by XP, with the input's unlocks flag choosing between them. Rebuilding
 * filters the items, works out a plain record of texts and flags for each goodie on the current
 * page and hands it to a tile, so tiles decide nothing about prices or ownership themselves.
 * Tapping a tile passes that record on to a detail sheet, together with the scope revision the
 * tile was built under. New inputs, another page or a changed language discard the widgets and
 * build them again; only the inputs and the visible count survive.
 */
#include "app/screens/family_team_shop/kid_cosmic_shelf.h"

#include "app/features/family_team_shop/kid_shop_copy.h"
#include "app/screens/family_kit/family_copy.h"
#include "app/screens/family_kit/family_widget_bits.h"
#include "app/screens/family_kit/zovu_kit.h"
#include "app/screens/family_team_shop/kid_cosmic_sheet.h"
#include "app/screens/family_team_shop/team_reward_tiles.h"
#include "app/screens/gamification/arcade/cosmetic_preview.h"
#include "app/services/scope_changes.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tessaly::family {
namespace {

using arcade::ArcadeCosmetic;

// A minimum, not a fixed height: the tile takes the larger of this and the preview's own hint.
constexpr int kCosmicPreviewBand = 104;

QColor cosmicColour(bool unlocks) {
    return QColor::fromRgba(unlocks ? zovu::kSky : zovu::kLime);
}

// A button of the shelf may be what rebuilds it: its widgets go once the event is over.
void clearCosmicLayout(QLayout* layout) {
    // Taking an item out of a layout passes its ownership to the caller, hence the delete below.
    // Deleting the item does not delete its widget, so the widget is handled separately. Only
    // direct widgets are cleared, which is enough because the shelf never nests a layout in this
    // column.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deferred deletion leaves the widget a child of the shelf for a while; hiding it
            // keeps it from showing beside its replacement.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Plain digits without grouping, so 12500 reads "12500" in either language.
QString cosmicNumber(qint64 n) {
    return QString::number(n);
}

} // namespace

// A goodie must pass the test of its mode and then be either available or already owned. An owned
// look that has left the shop therefore stays on the shelf, while a retired avatar is dropped even
// when owned. The catalogue order is kept.
QList<ArcadeCosmetic> KidCosmicShelf::shelfItems(const KidCosmicShelfInput& input) {
    QList<ArcadeCosmetic> kept;
    for (const ArcadeCosmetic& look : input.items) {
        if (arcade::retiredAvatar(look))
            continue;
        if (!input.unlocks && !arcade::purchasable(look))
            continue;
        // Tests that a threshold exists, not its size: an unlock at 0 XP still counts as a
        // discovery.
        if (input.unlocks && !look.unlockXp)
            continue;
        if (look.available || (input.wallet && input.wallet->owns(look)))
            kept.append(look);
    }
    return kept;
}

// An input XP of 0 is a known value and wins over the wallet. An empty result means unknown, which
// goodieFor words differently from too little XP.
std::optional<qint64> KidCosmicShelf::effectiveXp(const KidCosmicShelfInput& input) {
    if (input.xp)
        return input.xp;
    if (input.wallet && !input.wallet->unavailable())
        return input.wallet->totalXp();
    return std::nullopt;
}

// Works only from its arguments, so the same look and input give the same record. Tile and sheet
// both read this record, which keeps their status and buy state in step.
KidCosmicGoodie KidCosmicShelf::goodieFor(const ArcadeCosmetic& look,
                                          const KidCosmicShelfInput& input, bool af) {
    KidCosmicGoodie g;
    g.look = look;
    const auto& wallet = input.wallet;
    g.owned = wallet && wallet->owns(look);
    const std::optional<qint64> xp = effectiveXp(input);
    const QString price = cosmicNumber(look.price);
    const qint64 unlock = look.unlockXp.value_or(0);
    // The order matters: ownership beats everything, then the mode, then whether the XP is known.
    // With an unlock at 500, unknown XP gives "Unlock at 500 XP" and 320 XP gives "180 XP to
    // discover". Reaching 500 does not itself mean owned; until the wallet lists the look, the
    // last branch asks the child to connect.
    if (g.owned)
        g.status = kidShopText(QStringLiteral("In your collection"), af);
    else if (!input.unlocks)
        g.status =
            kidShopText(QStringLiteral("{price} Razur"), af, {{QStringLiteral("price"), price}});
    else if (!xp)
        g.status = kidShopText(QStringLiteral("Unlock at {xp} XP"), af,
                               {{QStringLiteral("xp"), cosmicNumber(unlock)}});
    else if (*xp < unlock)
        g.status = kidShopText(QStringLiteral("{xp} XP to discover"), af,
                               {{QStringLiteral("xp"), cosmicNumber(unlock - *xp)}});
    else
        g.status = kidShopText(QStringLiteral("Connect to check unlock"), af);

    // A threshold of 0 gets no bar, which also keeps the division below defined. For 320 of 500 XP
    // the progress is 0.64 and the caption "320 / 500 XP". The clamp holds the bar at full when
    // the XP has passed the threshold, while the caption keeps the real figure.
    if (input.unlocks && !g.owned && xp && unlock > 0) {
        g.progress = std::clamp(double(*xp) / double(unlock), 0.0, 1.0);
        g.progressCaption = cosmicNumber(*xp) + QStringLiteral(" / ") + cosmicNumber(unlock) +
                            QStringLiteral(" XP");
    }
    g.offersBuy = !input.unlocks && !g.owned && arcade::purchasable(look);
    // Prices are whole Razur and balances are thousandths: a price of 25 needs 25000 units, and
    // 24999 is still too little.
    const qint64 needed = look.price * 1000;
    // A missing wallet counts as an empty one for the sheet's label; buying has its own wallet
    // check below.
    const qint64 balance = wallet ? wallet->balanceUnits() : 0;
    // offersBuy decides whether a button exists, buyEnabled whether it works. An owner who
    // withholds buying passes no onBuy, and the button then stays visible but disabled.
    g.buyEnabled = g.offersBuy && input.onBuy && look.available && wallet &&
                   !wallet->unavailable() && wallet->canPurchase() &&
                   wallet->balanceUnits() >= needed;
    g.buyLabel = kidShopText(QStringLiteral("Buy for {price} Razur"), af,
                             {{QStringLiteral("price"), price}});
    // Depends on the balance alone, so a button disabled for another reason, such as an
    // unavailable look, still carries the price.
    g.sheetBuyLabel =
        balance < needed ? kidShopText(QStringLiteral("Keep saving Razur"), af) : g.buyLabel;
    if (g.owned)
        g.explanation = kidShopText(QStringLiteral("This discovery belongs to you! Your grown-up "
                                                   "can help change your equipped look."),
                                    af);
    else if (input.unlocks)
        g.explanation = kidShopText(QStringLiteral("Keep learning to unlock this discovery. Your "
                                                   "confirmed rewards appear in your collection."),
                                    af);
    else
        g.explanation = kidShopText(
            QStringLiteral("Use your earned Razur to add this to your collection."), af);
    return g;
}

// Copies the wallet, callback and services, so the tile does not depend on the shelf's input after
// construction. The scope revision is read here, once, and not at the tap. Everything shown is
// fixed at this point; a change of state needs a new tile.
KidCosmicTile::KidCosmicTile(const widgets::LearnerComponentServices& services,
                             KidCosmicGoodie goodie, const KidCosmicShelfInput& input,
                             QWidget* parent)
    : QFrame(parent), services_(services), goodie_(std::move(goodie)), wallet_(input.wallet),
      onBuy_(input.onBuy), colour_(cosmicColour(input.unlocks)),
      revision_(SessionScopeChanges::revision()) {
    setObjectName(QStringLiteral("kid-cosmic-") + goodie_.look.id);
    setCursor(Qt::PointingHandCursor);
    const bool af = FamilyV3Copy::of(parent ? parent : this).isAfrikaans();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    // Without a wallet the look is previewed on the default appearance.
    auto* preview = new arcade::CosmeticPreview(
        services_, goodie_.look, wallet_.value_or(arcade::DodarAderur::defaultAppearance()),
        std::nullopt, this);
    // A glowing frame reaches past the band; the band grows rather than cut it.
    preview->setFixedHeight(std::max(kCosmicPreviewBand, preview->sizeHint().height()));
    column->addWidget(preview);
    auto* name = bits::plainLabel(goodie_.look.name, this);
    name->setObjectName(QStringLiteral("kid-cosmic-name"));
    name->setFont(bits::familyFont(15, QFont::Bold));
    column->addWidget(name);
    auto* status = bits::inkedPlainLabel(goodie_.status, QColor(colour_.rgb()), this);
    status->setObjectName(QStringLiteral("kid-cosmic-status"));
    status->setFont(bits::familyFont(13, QFont::DemiBold));
    column->addWidget(status);
    // The bar exists only when there is progress to show, so progressBar() is null on the other
    // tiles.
    if (goodie_.progress) {
        progress_ = new QProgressBar(this);
        progress_->setObjectName(QStringLiteral("kid-cosmic-progress"));
        // Thousandths give the integer bar finer steps than percent would: 0.64 becomes 640.
        progress_->setRange(0, 1000);
        progress_->setValue(int(std::lround(*goodie_.progress * 1000)));
        progress_->setTextVisible(false);
        progress_->setFixedHeight(8);
        progress_->setStyleSheet(
            QStringLiteral("QProgressBar { background: rgba(255,255,255,0.12); border: none; "
                           "border-radius: 4px; } QProgressBar::chunk { background: %1; "
                           "border-radius: 4px; }")
                .arg(colour_.name()));
        column->addWidget(progress_);
        auto* caption =
            bits::inkedPlainLabel(goodie_.progressCaption, QColor::fromRgb(0xBCC6D9), this);
        caption->setObjectName(QStringLiteral("kid-cosmic-progress-caption"));
        caption->setFont(bits::familyFont(12));
        column->addWidget(caption);
    }
    // buyButton() stays null when nothing is offered, as for an owned look or in XP mode.
    if (goodie_.offersBuy) {
        buy_ = new QPushButton(goodie_.buyLabel, this);
        buy_->setObjectName(QStringLiteral("kid-cosmic-buy"));
        buy_->setEnabled(goodie_.buyEnabled);
        buy_->setMinimumHeight(44);
        buy_->setStyleSheet(QStringLiteral(
            "QPushButton { background: #D4F787; color: #101425; border: none; border-radius: "
            "16px; font-weight: 700; padding: 0 14px; } QPushButton:disabled { background: "
            "rgba(212,247,135,0.25); color: rgba(16,20,37,0.6); }"));
        connect(buy_, &QPushButton::clicked, this, [this] {
            // A std::function throws when called empty, so the callback is checked here as well as
            // through buyEnabled.
            if (goodie_.buyEnabled && onBuy_)
                onBuy_(goodie_.look);
        });
        column->addWidget(buy_);
    }
    auto* explore = bits::inkedPlainLabel(kidShopText(QStringLiteral("Tap to explore"), af),
                                          QColor::fromRgb(0xBCC6D9), this);
    explore->setObjectName(QStringLiteral("kid-cosmic-explore"));
    explore->setFont(bits::familyFont(11));
    column->addWidget(explore);
    column->addStretch(1);
    setAccessibleName(goodie_.look.name + QStringLiteral(", ") + goodie_.status);
}

void KidCosmicTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the one pixel outline lies wholly inside the widget instead
    // of being cut at its edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(bits::withAlpha(colour_, 0.5), 1));
    p.setBrush(QColor::fromRgba(zovu::kSurface));
    p.drawRoundedRect(box, 24, 24);
}

void KidCosmicTile::mouseReleaseEvent(QMouseEvent* event) {
    // The release must end inside the tile, so dragging off it cancels the tap. The buy button
    // handles its own mouse events, so pressing it does not open the sheet too.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openDetails();
    QFrame::mouseReleaseEvent(event);
}

// The sheet gets the revision from when the tile was built. A tile left over from an earlier scope
// thus cannot pass its goodie off as belonging to the current one.
void KidCosmicTile::openDetails() {
    auto* sheet = new KidCosmicSheet(this, revision_, services_,
                                     KidCosmicSheetInput{goodie_, wallet_, colour_, onBuy_});
    sheet->open();
}

KidCosmicShelf::KidCosmicShelf(const widgets::LearnerComponentServices& services,
                               KidCosmicShelfInput input, QWidget* parent)
    : QWidget(parent), services_(services), input_(std::move(input)),
      column_(new QVBoxLayout(this)) {
    setObjectName(input_.unlocks ? QStringLiteral("kid-cosmic-shelf-xp")
                                 : QStringLiteral("kid-cosmic-shelf-razur"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    rebuild();
}

// Replaces every tile, so pointers taken from tiles(), moreButton(), grid() or emptyText() before
// this call must not be kept.
void KidCosmicShelf::setInput(KidCosmicShelfInput input) {
    input_ = std::move(input);
    rebuild();
}

QList<KidCosmicTile*> KidCosmicShelf::tiles() const {
    QList<KidCosmicTile*> out;
    // There is no grid while the shelf is empty. The cast holds because rebuild() puts nothing but
    // KidCosmicTile into the grid.
    if (grid_)
        for (QWidget* w : grid_->tiles())
            out.append(static_cast<KidCosmicTile*>(w));
    return out;
}

void KidCosmicShelf::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Rebuilding only on a difference keeps the existing tiles when the shelf is merely hidden and
    // shown again.
    if (FamilyV3Copy::of(this).isAfrikaans() != builtAfrikaans_)
        rebuild();
}

void KidCosmicShelf::rebuild() {
    clearCosmicLayout(column_);
    // The old widgets are now waiting for deletion, so the accessors must stop handing them out
    // before anything new is built. The early return for an empty shelf relies on this too.
    grid_ = nullptr;
    more_ = nullptr;
    empty_ = nullptr;
    const bool af = FamilyV3Copy::of(this).isAfrikaans();
    builtAfrikaans_ = af;
    const QList<ArcadeCosmetic> kept = shelfItems(input_);
    if (kept.isEmpty()) {
        empty_ = bits::plainLabel(
            kidShopText(input_.unlocks ? QStringLiteral("Your next XP discoveries will appear "
                                                        "here. Keep exploring!")
                                       : QStringLiteral("Your space goodies are on their way. "
                                                        "Connect to refresh the shelves."),
                        af),
            this);
        empty_->setObjectName(QStringLiteral("kid-cosmic-empty"));
        empty_->setContentsMargins(16, 16, 16, 16);
        empty_->setFont(bits::familyFont(14));
        empty_->setStyleSheet(QStringLiteral("color: #BCC6D9;"));
        column_->addWidget(empty_);
        return;
    }
    std::vector<QWidget*> tiles;
    // With 30 goodies and a visible count of 24, 24 tiles and the button appear. One press raises
    // the count to 48, the minimum becomes 30 and the button is gone.
    const qsizetype shown = std::min<qsizetype>(kept.size(), visible_);
    for (qsizetype i = 0; i < shown; ++i)
        tiles.push_back(
            new KidCosmicTile(services_, goodieFor(kept.at(i), input_, af), input_, this));
    grid_ = new TeamRewardGrid(std::move(tiles), this);
    column_->addWidget(grid_);
    if (kept.size() > visible_) {
        more_ = new QPushButton(kidShopText(QStringLiteral("Explore more goodies"), af), this);
        more_->setObjectName(QStringLiteral("kid-cosmic-more"));
        more_->setFlat(true);
        more_->setCursor(Qt::PointingHandCursor);
        more_->setStyleSheet(
            QStringLiteral(
                "QPushButton { color: %1; background: transparent; border: none; font-weight: 700; "
                "padding: 8px 12px; }")
                .arg(cosmicColour(input_.unlocks).name()));
        connect(more_, &QPushButton::clicked, this, [this] {
            // The count only grows and is not cut back to the number of goodies, so a longer list
            // given later may show more than one page at once.
            visible_ += kPage;
            rebuild();
        });
        column_->addWidget(more_, 0, Qt::AlignHCenter);
    }
}

} // namespace tessaly::family

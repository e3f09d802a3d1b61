/*
 * Shows the items a learner owns, grouped by kind, on a dark card with buttons to the store and to
 * the character switch. The constructor keeps the wallet and binds the language; each time that
 * binding runs, the content widget is replaced and build() fills it. build() filters the wallet
 * through collected(), sorts the result into the groups and records the texts it displays, which
 * the query methods then return.
 */
#include "app/screens/student_dashboard/widgets/lumarok_collection.h"

#include "app/screens/gamification/lumarok/lumarok_look.h"
#include "app/screens/student_dashboard/widgets/lumarok_copy.h"
#include "app/screens/student_dashboard/widgets/lumarok_widgets.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/store_asset_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaly::student_dashboard {

using arcade::ArcadeCosmetic;
using arcade::CollectionKind;
namespace look = gamification::lumarok_look;

namespace {

// Fixed light colours rather than palette ones, because the card behind them is painted dark in
// either look.
const QColor kInk{0xF5, 0xF3, 0xFF};
const QColor kMuted{0xC1, 0xBD, 0xD7};
const QColor kGold{0xFF, 0xD7, 0x82};

struct Group {
    CollectionKind kind;
    const char* heading;
    bool treasure; // the "next treasure" hint instead of the explore one
};
// The order here is the order on screen. An item whose kind is not listed appears nowhere, so a
// new kind needs a row of its own.
constexpr Group kGroups[] = {
    {CollectionKind::character, "collection.character", false},
    {CollectionKind::skin, "collection.skin", false},
    {CollectionKind::badge, "collection.badge", false},
    {CollectionKind::key, "collection.key", true},
    {CollectionKind::planet, "collection.planet", true},
    {CollectionKind::gadget, "collection.gadget", false},
};

// Plain text makes names from the catalogue appear literally, even if they contain something that
// looks like markup.
QLabel* darkLabel(const QString& text, const QFont& font, const QColor& colour) {
    auto* l = look::label(text, font, colour);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// One collected item: its picture (or an icon), its name, and for the active character its
// gold border and "Exploring now".
class CollectionTile : public QWidget {
public:
    CollectionTile(arcade::StoreAssetCache* artwork, const ArcadeCosmetic& item, bool key,
                   bool active, const support::CopyLookup& copy)
        : active_(active) {
        setFixedWidth(128);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(6);
        // Without a picture the tile falls back to a symbol, a key for the key group and sparkles
        // elsewhere. The symbol's height of 72 equals the picture's, so the names line up across a
        // row.
        if (item.assetPath) {
            column->addWidget(new arcade::StoreAssetImage(artwork, *item.assetPath,
                                                          arcade::ImageFit::contain, 72, 72),
                              0, Qt::AlignHCenter);
        } else {
            auto* icon = darkLabel(key ? QStringLiteral("🔑") : QStringLiteral("✨"),
                                   look::bodyFont(40), kGold);
            icon->setAlignment(Qt::AlignCenter);
            icon->setFixedHeight(72);
            column->addWidget(icon);
        }
        auto* name = darkLabel(item.name, look::bodyFont(13, QFont::Bold), kInk);
        name->setAlignment(Qt::AlignHCenter);
        column->addWidget(name);
        if (active) {
            auto* now = darkLabel(copy.text("collection.now"), look::bodyFont(11.5), kGold);
            now->setAlignment(Qt::AlignHCenter);
            column->addWidget(now);
        }
        // The name, the collected note and, for the active character, a further note form one
        // spoken label. build() reads it back as the tile's text, so a change here also changes
        // what groupTexts() and exploringNowTiles() return.
        QString label = item.name + copy.text("collection.collected");
        if (active)
            label += copy.text("collection.active");
        setAccessibleName(label);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
        p.fillPath(box, QColor(255, 255, 255, 18));
        p.setPen(active_ ? QPen(kGold, 2.5) : QPen(QColor(255, 255, 255, 40), 1));
        p.drawPath(box);
    }

private:
    bool active_;
};

} // namespace

// Keeps catalogue order and drops retired avatars even when owned. An owned item also needs a
// picture or the "UNLOCK_ONLY" mode: an unlocked key without a picture is listed, while an item
// without one that is acquired in another way is not.
QList<ArcadeCosmetic> LumarokCollection::collected(const arcade::DodarAderur& wallet) {
    QList<ArcadeCosmetic> out;
    for (const ArcadeCosmetic& item : wallet.catalogue())
        if (wallet.owns(item) && !arcade::retiredAvatar(item) &&
            (item.assetPath || item.acquisitionMode == QLatin1String("UNLOCK_ONLY")))
            out << item;
    return out;
}

// The active character is read from the member wallet_, since the parameter has been moved from by
// then; wallet_ must therefore stay declared before active_. It is read once, so a later choice of
// character does not reach an existing widget.
LumarokCollection::LumarokCollection(arcade::StoreAssetCache* artwork, arcade::DodarAderur wallet,
                                     std::function<void()> visitStore,
                                     std::function<void()> switchCharacter, QWidget* parent)
    : QWidget(parent), artwork_(artwork), wallet_(std::move(wallet)),
      visitStore_(std::move(visitStore)), switchCharacter_(std::move(switchCharacter)),
      active_(wallet_.selected(arcade::CosmeticKind::avatar)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    bindLumarokCopy(this, [this, outer](const support::CopyLookup& copy) {
        // The old content goes as a whole, including the labels that exploring_ and offline_ point
        // to; build() sets both again before it returns.
        delete content_;
        content_ = new QWidget;
        outer->addWidget(content_);
        build(copy);
    });
}

// Expects a fresh, empty content_, because it gives that widget its layout. The recorded texts are
// cleared first, or a change of language would leave the old exploring labels in the list beside
// the new ones.
void LumarokCollection::build(const support::CopyLookup& copy) {
    groups_.clear();
    exploringNow_.clear();
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(24, 22, 24, 22);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->addWidget(darkLabel(copy.text("collection.title"), look::displayFont(24), kInk), 1);
    auto* visit =
        new QPushButton(QStringLiteral("🛍  ") + copy.text("collection.visit"), content_);
    visit->setCursor(Qt::PointingHandCursor);
    visit->setFlat(true);
    visit->setStyleSheet(QStringLiteral("QPushButton { color: #FFD782; background: transparent; "
                                        "border: none; font-weight: 700; padding: 6px 8px; }"));
    connect(visit, &QPushButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (visitStore_)
            visitStore_();
    });
    top->addWidget(visit, 0, Qt::AlignTop);
    column->addLayout(top);
    exploring_ =
        darkLabel(copy.text("collection.exploring").arg(active_.name), look::bodyFont(14), kMuted);
    column->addWidget(exploring_);
    // Reset before the test, because the previous label was deleted with the old content and
    // offlineHintShown() judges by this pointer alone.
    offline_ = nullptr;
    if (wallet_.unavailable()) {
        offline_ = darkLabel(copy.text("collection.offline"), look::bodyFont(13), kGold);
        column->addWidget(offline_);
    }

    const QList<ArcadeCosmetic> items = collected(wallet_);
    for (const Group& group : kGroups) {
        // Collects what the group displays, heading first: two owned skins give three entries, an
        // empty group gives the heading and its hint.
        QStringList texts{copy.text(group.heading)};
        column->addSpacing(6);
        column->addWidget(darkLabel(texts.first(), look::bodyFont(15, QFont::Bold), kInk));
        auto* tiles = new QWidget;
        auto* flow = new widgets::FlowLayout(tiles, 10);
        int shown = 0;
        for (const ArcadeCosmetic& item : items) {
            if (arcade::collectionKindOf(item) != group.kind)
                continue;
            // The kind is checked along with the id, so an item of another group that happens to
            // share the active character's id is not marked.
            const bool active = group.kind == CollectionKind::character && item.id == active_.id;
            auto* tile =
                new CollectionTile(artwork_, item, group.kind == CollectionKind::key, active, copy);
            flow->addWidget(tile);
            texts << tile->accessibleName();
            if (active)
                exploringNow_ << tile->accessibleName();
            ++shown;
        }
        // An empty group keeps its heading and shows a hint instead of tiles. The unused container
        // was not yet in the column, so it is deleted here along with its flow layout.
        if (shown == 0) {
            delete tiles;
            const QString hint =
                copy.text(group.treasure ? "collection.treasureHint" : "collection.exploreHint");
            texts << hint;
            column->addWidget(darkLabel(hint, look::bodyFont(13), kMuted));
        } else {
            column->addWidget(tiles);
        }
        groups_.insert(int(group.kind), texts);
    }

    column->addSpacing(8);
    auto* swap = new QPushButton(QStringLiteral("⇄  ") + copy.text("collection.switch"), content_);
    swap->setCursor(Qt::PointingHandCursor);
    swap->setStyleSheet(QStringLiteral(
        "QPushButton { color: #F5F3FF; background: transparent; border: 1px solid #8E8AB8; "
        "border-radius: 18px; padding: 8px 18px; font-weight: 700; } "
        "QPushButton:hover { border-color: #FFD782; }"));
    connect(swap, &QPushButton::clicked, this, [this] {
        if (switchCharacter_)
            switchCharacter_();
    });
    column->addWidget(swap, 0, Qt::AlignLeft);
    column->addWidget(darkLabel(copy.text("collection.note"), look::bodyFont(12), kMuted));
}

QString LumarokCollection::exploringText() const {
    return exploring_ ? exploring_->text() : QString();
}

bool LumarokCollection::offlineHintShown() const {
    return offline_ != nullptr;
}

// A kind that was not built gives an empty list, whereas a built group without items still gives
// its heading and hint.
QStringList LumarokCollection::groupTexts(CollectionKind kind) const {
    return groups_.value(int(kind));
}

QStringList LumarokCollection::exploringNowTiles() const {
    return exploringNow_;
}

void LumarokCollection::paintEvent(QPaintEvent*) {
    // Dark in both dashboard looks.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-pixel inset puts the centre of the 1 wide pen in the middle of the outermost
    // pixels, so the border is neither cut off at the edge nor smeared over two rows.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    p.fillPath(box, QColor::fromRgba(lumarok::kColourfulSurface));
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawPath(box);
}

} // namespace tessaly::student_dashboard

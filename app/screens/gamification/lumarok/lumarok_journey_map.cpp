/*
 * Draws a learner's discoveries as a header over a horizontally scrolling row of cards. The map's
 * constructor takes one progress snapshot, works out the header texts, then decides for each rule
 * whether it is discovered and hands that flag to a card. The card passes the flag on to its art
 * and derives its colours, bar, footer and click behaviour from it. Nothing here updates a built
 * card, so changed progress needs a new map.
 */
#include "app/screens/gamification/lumarok/lumarok_journey_map.h"

#include "app/core/platform/ui_platform.h"
#include "app/screens/gamification/lumarok/discovery_art.h"
#include "app/screens/gamification/lumarok/lumarok_look.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tessaly::gamification {

using namespace lumarok_look;

namespace {

constexpr int kGrowMs = 700;

// The art on its round glow: cyan when discovered, lavender when not, with a lock when locked.
class GlowArt : public QWidget {
public:
    // The opacity effect sits on the art child alone, so the glow painted by this widget and the
    // lock keep their full strength. The lock is created after the art and therefore stacks above
    // it; at 78 with a size of 20 it ends at 98, inside the 100 pixel square.
    GlowArt(const LumarokRule& rule, bool discovered, arcade::StoreAssetCache* artwork,
            QWidget* parent)
        : QWidget(parent), discovered_(discovered) {
        setFixedSize(100, 100);
        auto* art = new DiscoveryArt(rule, 100, artwork, this);
        if (!discovered) {
            auto* dim = new QGraphicsOpacityEffect(art);
            dim->setOpacity(0.38);
            art->setGraphicsEffect(dim);
            auto* lock = new IconView(Icon::lock, 20, kGold, this);
            lock->move(78, 78);
            lock->setObjectName(QStringLiteral("lumarokLock"));
        }
    }

protected:
    // Both gradient stops use the same colour and differ only in alpha, so the glow fades out at
    // the circle's edge without shifting towards another hue. Child widgets paint after their
    // parent, which puts the art on top.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor glow = discovered_ ? kCyan : kLavender;
        QRadialGradient g(QPointF(50, 50), 50);
        glow.setAlphaF(0.55f);
        g.setColorAt(0, glow);
        glow.setAlphaF(0);
        g.setColorAt(1, glow);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(rect());
    }

private:
    bool discovered_;
};

} // namespace

// A scale of 1.3 gives 238 + 30 = 268. Scales below 1 count as 1, so the strip never gets lower
// than 238.
int lumarokStripHeight(double textScale) {
    return 238 + int(std::lround(100 * std::max(0.0, textScale - 1)));
}

// The XP test makes a rule that costs nothing count as discovered even when no unlock is recorded
// for it.
bool LumarokJourneyMap::isDiscovered(const LumarokRule& rule, const QSet<QString>& unlocked) {
    return unlocked.contains(rule.id()) || lumarokXp(rule) == 0;
}

LumarokJourneyCard::LumarokJourneyCard(const LumarokRule& rule, qint64 totalXp, bool discovered,
                                       arcade::StoreAssetCache* artwork,
                                       std::function<void(QString)> openWorld, QWidget* parent)
    : QFrame(parent), rule_(rule), discovered_(discovered), openWorld_(std::move(openWorld)) {
    setObjectName(QStringLiteral("lumarokCard_") + rule.id());
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 10);
    column->setSpacing(6);
    column->addWidget(new GlowArt(rule, discovered, artwork, this), 0, Qt::AlignHCenter);
    auto* title = label(rule.title(), bodyFont(14, QFont::Bold), Qt::white, this);
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignHCenter);
    // Caps the wrapped title at two lines, with 2 pixels to spare, so a long title cannot push the
    // rest of the card down.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    title->setObjectName(QStringLiteral("lumarokCardTitle"));
    column->addWidget(title);
    auto* description = label({}, bodyFont(12), QColor(255, 255, 255, 170), this);
    description->setAlignment(Qt::AlignHCenter);
    // The description stays on one line: it is cut with an ellipsis at 156 pixels, the card width
    // of 180 less the two side margins of 12. The font metrics come from the label, so its font
    // must be set first.
    description->setText(
        description->fontMetrics().elidedText(rule.description(), Qt::ElideRight, kWidth - 24));
    column->addWidget(description);
    column->addStretch(1);
    const qint64 xp = lumarokXp(rule);
    // With 150 of 600 XP the bar stands at 0.25. The check for xp <= 0 keeps the division from
    // running on zero, and the clamp holds the bar at full when the total has passed the rule's
    // XP.
    const double value =
        discovered ? 1.0 : (xp <= 0 ? 1.0 : std::clamp(double(totalXp) / double(xp), 0.0, 1.0));
    bar_ = new GrowingBar(value, discovered ? kCyan : kGold, kGrowMs, this);
    column->addWidget(bar_);
    // A discovered card invites exploring only if its rule has a world to open. For the others the
    // total is capped, so 700 XP against a rule of 600 reads "600 / 600 XP"; this occurs when the
    // XP is reached but the unlock is not in the set.
    QString foot;
    if (discovered)
        foot = rule.worldId() ? QStringLiteral("EXPLORE") : QStringLiteral("COLLECTED");
    else
        foot = QStringLiteral("%1 / %2 XP").arg(std::min(totalXp, xp)).arg(xp);
    footer_ = label(foot, bodyFont(12, QFont::Bold), discovered ? kCyan : kGold, this);
    footer_->setAlignment(Qt::AlignHCenter);
    column->addWidget(footer_);
    // Held at zero so that the accessible name never announces a negative distance.
    const qint64 remaining = std::max<qint64>(0, xp - totalXp);
    setAccessibleName(rule.title() + QStringLiteral(", ") +
                      (discovered
                           ? QStringLiteral("discovered")
                           : QString::number(remaining) + QStringLiteral(" XP to discovery")));
    if (discovered && rule.worldId())
        setCursor(Qt::PointingHandCursor);
}

double LumarokJourneyCard::progress() const {
    return bar_->value();
}

QString LumarokJourneyCard::footer() const {
    return footer_->text();
}

// The position test drops a press that was dragged off the card before release. The world id is
// optional and the callback may be empty, so both are checked before they are used.
void LumarokJourneyCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        discovered_ && rule_.worldId() && openWorld_)
        openWorld_(*rule_.worldId());
    QFrame::mouseReleaseEvent(event);
}

// The half pixel inset centres the 1 pixel outline on the pixel grid and keeps it within the
// widget.
void LumarokJourneyCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, discovered_ ? 60 : 30), 1));
    p.setBrush(QColor(255, 255, 255, discovered_ ? 22 : 12));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
}

// Rules are taken in the order journey() gives them, so the result is the nearest one only if that
// order rises by XP. A rule whose XP is already reached is passed over even while it is not
// unlocked: with a total of 450 and locked rules at 400 and 600, the one at 600 is returned.
std::optional<LumarokRule> LumarokJourneyMap::nextDiscovery(const LumarokProgress& progress) {
    const QSet<QString> unlocked = progress.unlockedIds();
    for (const LumarokRule& rule : progress.journey())
        if (!unlocked.contains(rule.id()) && lumarokXp(rule) > progress.totalXp())
            return rule;
    return std::nullopt;
}

// The difference is always positive because nextDiscovery returns only rules above the total; 600
// against 450 gives "150 XP until". With no such rule, the line falls back to a general
// encouragement.
QString LumarokJourneyMap::nextLine(const LumarokProgress& progress) {
    const std::optional<LumarokRule> next = nextDiscovery(progress);
    if (!next)
        return QStringLiteral("Keep exploring. Your discoveries are yours to keep.");
    return QString::number(lumarokXp(*next) - progress.totalXp()) + QStringLiteral(" XP until ") +
           next->title() + QStringLiteral("!");
}

LumarokJourneyMap::LumarokJourneyMap(LumarokProgress progress, arcade::StoreAssetCache* artwork,
                                     std::function<void(QString)> openWorld, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("lumarokJourneyMap"));
    // The id selector confines the background and rounding to this frame, so child widgets do not
    // pick them up.
    setStyleSheet(QStringLiteral("#lumarokJourneyMap { background: %1; border-radius: 24px; }")
                      .arg(kNavy.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new IconView(Icon::sparkle, 22, kGold, this));
    header->addWidget(label(QStringLiteral("YOUR LUMAROK"), displayFont(20), Qt::white, this));
    header->addStretch(1);
    auto* total = label(QString::number(progress.totalXp()) + QStringLiteral(" XP"),
                        bodyFont(18, QFont::Black), kGold, this);
    total->setObjectName(QStringLiteral("lumarokTotalXp"));
    header->addWidget(total);
    column->addLayout(header);
    auto* next = label(nextLine(progress), bodyFont(14), QColor(255, 255, 255, 210), this);
    next->setObjectName(QStringLiteral("lumarokNext"));
    next->setWordWrap(true);
    column->addWidget(next);

    // Created without a parent because setWidget below hands the strip over to the scroll area,
    // which then owns it along with its cards.
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("lumarokStrip"));
    strip->setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const QSet<QString> unlocked = progress.unlockedIds();
    for (const LumarokRule& rule : progress.journey()) {
        auto* card = new LumarokJourneyCard(rule, progress.totalXp(), isDiscovered(rule, unlocked),
                                            artwork, openWorld, strip);
        cards_.append(card);
        row->addWidget(card);
    }
    // The resizable strip widens to fill the viewport; this stretch takes up the spare room and
    // keeps a few cards packed to the left.
    row->addStretch(1);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("lumarokStripScroll"));
    scroll_->setWidget(strip);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Clears the scroll area's and the strip's own backgrounds so the map's navy shows between the
    // cards.
    scroll_->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget "
                       "{ background: transparent; }"));
    // The text scale is read once, at construction. The vertical scroll bar is off, so the height
    // has to leave room for the cards' larger text.
    scroll_->setFixedHeight(lumarokStripHeight(platform::textScaleFactor()));
    column->addWidget(scroll_);
}

// Returns the scroll area, not the inner widget named lumarokStrip that holds the cards.
QWidget* LumarokJourneyMap::strip() const {
    return scroll_;
}

} // namespace tessaly::gamification

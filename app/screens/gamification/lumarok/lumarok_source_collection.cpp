/*
 * Lays out a learner's XP and achievements as one panel, built wholly in the constructor from a
 * SourceAchievements value that is read there and not kept. The static helpers turn that data into
 * texts and a bar fraction without touching a widget, and the constructor places the results from
 * top to bottom as labels, chips and cards. Nothing here updates the panel afterwards, so new data
 * or a changed cached flag needs a new widget.
 */
#include "app/screens/gamification/lumarok/lumarok_source_collection.h"

#include "app/config/gateway_config.h"
#include "app/screens/gamification/lumarok/discovery_art.h"
#include "app/screens/gamification/lumarok/lumarok_look.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/widgets/store_asset_image.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::gamification {

using namespace lumarok_look;

QString LumarokSourceCollection::xpLine(const SourceAchievements& a) {
    return QStringLiteral("%1 Global XP  \u00B7  %2 Lesson XP").arg(a.globalXp()).arg(a.lessonXp());
}

QString LumarokSourceCollection::chipText(const SourceAchievements& a, const QString& gameId) {
    return sourceGameName(gameId) + QStringLiteral(": ") + QString::number(a.gameXp(gameId)) +
           QStringLiteral(" XP");
}

// An unlocked achievement drops the numbers altogether; a locked one with 30 eligible XP out of
// 120 reads "30 / 120 XP".
QString LumarokSourceCollection::footer(const SourceAchievement& a) {
    if (a.unlocked())
        return QStringLiteral("Earned \u00B7 yours to keep");
    return QStringLiteral("%1 / %2 XP").arg(a.eligibleXp()).arg(a.requiredXp());
}

// Unlocked wins over the numbers, so the bar is full even if the eligible XP is below the
// requirement. Otherwise 30 of 120 gives 0.25. The divisor is raised to at least 1, so a
// requirement of 0 cannot divide by zero, and the clamp holds 150 of 120 at 1.0.
double LumarokSourceCollection::progress(const SourceAchievement& a) {
    if (a.unlocked())
        return 1.0;
    return std::clamp(double(a.eligibleXp()) / double(std::max<qint64>(1, a.requiredXp())), 0.0,
                      1.0);
}

LumarokSourceCollection::LumarokSourceCollection(const SourceAchievements& achievements,
                                                 bool cached, arcade::StoreAssetCache* artwork,
                                                 QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("lumarokSourceCollection"));
    // The object name in the selector keeps the navy background and round corners on this frame; a
    // bare rule would reach the child widgets too.
    setStyleSheet(
        QStringLiteral("#lumarokSourceCollection { background: %1; border-radius: 24px; }")
            .arg(kNavy.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(8);
    column->addWidget(
        label(QStringLiteral("LUMAROK ACHIEVEMENTS"), displayFont(18), Qt::white, this));
    column->addWidget(label(xpLine(achievements), bodyFont(14, QFont::Bold), kGold, this));
    if (cached) {
        auto* last = label(QStringLiteral("Last verified progress \u00B7 connect to refresh"),
                           bodyFont(12), QColor(255, 255, 255, 170), this);
        last->setObjectName(QStringLiteral("lumarokSourceCached"));
        column->addWidget(last);
    }
    auto* chips = new QWidget(this);
    auto* flow = new play::FlowLayout(6, 6, Qt::AlignLeft, chips);
    // Every game of the table gets its chip, in table order and whatever its XP.
    for (const auto& [id, name] : sourceGameTable()) {
        auto* chip = label(chipText(achievements, id), bodyFont(12), Qt::white, chips);
        chip->setStyleSheet(QStringLiteral("color: white; background: rgba(255,255,255,0.10); "
                                           "border-radius: 10px; padding: 3px 10px;"));
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    if (achievements.unattributed() > 0) {
        auto* note = label(QStringLiteral("Earlier XP stays in your total. Only verified game XP "
                                          "counts towards game achievements."),
                           bodyFont(12), QColor(255, 255, 255, 170), this);
        note->setWordWrap(true);
        column->addWidget(note);
    }
    // With no achievements the constructor ends here: the totals, chips and notes above are
    // already in place, and only the card area is left out.
    if (achievements.achievements().isEmpty()) {
        column->addWidget(label(QStringLiteral("New treasures are coming. Keep exploring!"),
                                bodyFont(14), Qt::white, this));
        return;
    }
    auto* cards = new QWidget(this);
    auto* cardFlow = new play::FlowLayout(12, 12, Qt::AlignLeft, cards);
    const QString gateway = config::GatewayConfig::baseUrl();
    for (const SourceAchievement& a : achievements.achievements()) {
        auto* card = new QFrame(cards);
        card->setObjectName(QStringLiteral("lumarokSource_") + a.id());
        card->setFixedWidth(kCardWidth);
        // A QLabel is a QFrame too, so the rule names this one card; otherwise each label inside
        // would get its own tinted box.
        card->setStyleSheet(QStringLiteral("QFrame#%1 { background: rgba(255,255,255,0.08); "
                                           "border-radius: 16px; }")
                                .arg(card->objectName()));
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(12, 12, 12, 12);
        inner->setSpacing(6);
        const Icon icon = a.unlocked() ? Icon::sparkle : Icon::lock;
        if (const std::optional<QString> art = a.artwork()) {
            // The icon is captured by value because the picture may paint after this loop pass has
            // ended. The inset of 20 on each side leaves a 40 by 40 icon in an 80 by 80 box.
            const auto fallback = [icon](QPainter& p, const QRectF& box) {
                paintIcon(p, icon, box.adjusted(20, 20, -20, -20), kGold);
            };
            inner->addWidget(
                new arcade::StoreAssetImage(artwork, resolveLumarokArtwork(*art, gateway),
                                            arcade::ImageFit::contain, 80, 80, fallback, card),
                0, Qt::AlignHCenter);
        } else {
            // Without artwork the icon itself fills the picture's place at the same size of 80, so
            // both kinds of card line up.
            auto* view = new IconView(icon, 80, kGold, card);
            view->setObjectName(a.unlocked() ? QStringLiteral("lumarokSourceSparkle")
                                             : QStringLiteral("lumarokSourceLock"));
            inner->addWidget(view, 0, Qt::AlignHCenter);
        }
        auto* title = label(a.title(), bodyFont(14, QFont::Bold), Qt::white, card);
        title->setWordWrap(true);
        inner->addWidget(title);
        inner->addWidget(label(a.sourceLabel(), bodyFont(12), kCyan, card));
        // Bar and footer choose their colour by the same unlocked test as the icon, so a card
        // never mixes the two states.
        inner->addWidget(new GrowingBar(progress(a), a.unlocked() ? kCyan : kGold, 0, card));
        inner->addWidget(
            label(footer(a), bodyFont(12, QFont::Bold), a.unlocked() ? kCyan : kGold, card));
        cardFlow->addWidget(card);
    }
    column->addWidget(cards);
}

} // namespace tessaly::gamification

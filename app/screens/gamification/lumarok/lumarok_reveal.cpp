/*
 * Shows groups of discoveries as full-screen pages, one group at a time, over an animated sky.
 * build() makes the page for the current index, and one animation value, t_, drives both the sky
 * and the effect on the art. Both buttons go through acknowledge(), which waits for the callback
 * and then stays, moves on or closes. busy_ blocks a second press during that wait, and closed_
 * lets the page end only once, whether by a button or by a change of the session scope. The list
 * of groups must not be empty, because the constructor already builds the first page.
 */
#include "app/screens/gamification/lumarok/lumarok_reveal.h"

#include "app/core/detach.h"
#include "app/core/platform/ui_platform.h"
#include "app/features/gamification/lumarok/lumarok_progress.h"
#include "app/screens/gamification/lumarok/discovery_art.h"
#include "app/screens/gamification/lumarok/discovery_sky.h"
#include "app/screens/gamification/lumarok/lumarok_look.h"
#include "app/services/scope_changes.h"
#include "app/ui/navigator.h"
#include "app/ui/ui_capabilities.h"
#include "app/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace tessaly::gamification {

using namespace lumarok_look;

QString LumarokReveal::counterText(int index, int count) {
    return QStringLiteral("DISCOVERY %1 OF %2").arg(index + 1).arg(count);
}

// Cards come from two passes: one for each rule, then one more for each rule with a character, so
// the crew cards stand at the end. Two rules with one character between them give three cards.
QList<LumarokRewardCard> LumarokReveal::rewardCards(const Group& group) {
    QList<LumarokRewardCard> cards;
    for (const LumarokRule& rule : group) {
        const QString type = lumarokType(rule);
        if (type == QLatin1String("WORLD"))
            cards.append({rule.description() + QStringLiteral(" world"), int(Icon::globe)});
        else
            cards.append({rule.title(),
                          int(type.startsWith(QLatin1String("KEY")) ? Icon::key : Icon::globe)});
    }
    for (const LumarokRule& rule : group) {
        if (!rule.characterId())
            continue;
        const QString title = rule.title();
        // The name is the part before the typographic apostrophe U+2019: "Luna’s arrival" becomes
        // "Luna joins your crew". A title without that sign is used whole.
        const qsizetype quote = title.indexOf(QChar(0x2019));
        cards.append({(quote < 0 ? title : title.left(quote)) + QStringLiteral(" joins your crew"),
                      int(Icon::sparkle)});
    }
    return cards;
}

QString LumarokReveal::mainLabel(const Group& group, bool last) {
    if (!last)
        return QStringLiteral("NEXT DISCOVERY");
    return group.first().worldId() ? QStringLiteral("EXPLORE NOW")
                                   : QStringLiteral("KEEP EXPLORING");
}

std::optional<QString> LumarokReveal::closingWorld(const Group& group) {
    for (const LumarokRule& rule : group)
        if (rule.worldId())
            return rule.worldId();
    return std::nullopt;
}

// The art waits for the first quarter of the run, 450 of the 1800 ms, and then eases out over the
// rest. t = 0.625 gives (0.625 - 0.25) / 0.75 = 0.5, which the curve turns into 0.875.
double LumarokReveal::effectValue(double t) {
    return easeOutCubic(std::clamp((t - 0.25) / 0.75, 0.0, 1.0));
}

LumarokReveal::LumarokReveal(QList<Group> groups, Acknowledge acknowledge,
                             arcade::StoreAssetCache* artwork, QWidget* parent)
    : QWidget(parent), groups_(std::move(groups)), acknowledge_(std::move(acknowledge)),
      artwork_(artwork), revision_(SessionScopeChanges::revision()) {
    setObjectName(QStringLiteral("lumarokReveal"));
    sky_ = new DiscoverySky(this);
    sky_->setLowPower(ui::UiCapabilities::lowPowerUi());
    // Created after the sky and therefore stacked above it; the transparent background set below
    // lets the sky show through.
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > #qt_scrollarea_viewport > QWidget "
                       "{ background: transparent; }"));
    auto* layers = new widgets::OverlayLayout(this);
    layers->addWidget(sky_);
    layers->addWidget(scroll_);
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setDuration(kAnimationMs);
    connect(&animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setAnimationValue(v.toDouble()); });
    revisionWatch_ = connect(&SessionScopeChanges::instance(),
                             &SessionScopeChanges::revisionChanged, this, [this](int revision) {
                                 if (revision != revision_ && isVisible())
                                     close(QVariant());
                             });
    build();
}

LumarokReveal::~LumarokReveal() {
    disconnect(revisionWatch_);
    animation_.stop();
}

void LumarokReveal::setAnimationValue(double t) {
    t_ = t;
    sky_->setValue(t);
    if (effect_)
        effect_->setProgress(effectValue(t));
}

void LumarokReveal::setLowPower(bool lowPower) {
    sky_->setLowPower(lowPower);
    sky_->update();
}

void LumarokReveal::hold(double t) {
    // A running animation would overwrite the held value at its next tick.
    animation_.stop();
    setAnimationValue(t);
}

void LumarokReveal::play() {
    animation_.stop();
    if (platform::reduceMotion()) {
        setAnimationValue(1.0);
        return;
    }
    setAnimationValue(0.0);
    animation_.start();
}

void LumarokReveal::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    play();
}

void LumarokReveal::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The art follows the width: a page of another art size is built again.
    const int available = std::min(kMaxWidth, std::max(1, width() - 48));
    // 48 is the left and right page margin together, and the art takes 55 percent of what remains:
    // a width of 400 gives 352 and then 193. From a width of 503 on the cap of 250 holds, so
    // further widening does not rebuild the page.
    const int art = std::min(250, int(available * 0.55));
    if (art != artSize_)
        build();
}

void LumarokReveal::build() {
    const Group& group = groups_.at(index_);
    // Each group needs at least one rule: the first one supplies the art and the texts of the
    // page, the others add reward cards.
    const LumarokRule& lead = group.first();
    const bool last = index_ + 1 >= groups_.size();
    const int available = std::min(kMaxWidth, std::max(1, width() - 48));
    artSize_ = std::min(250, int(available * 0.55));

    auto* page = new QWidget;
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(24, 32, 24, 32);
    outer->addStretch(1);
    content_ = new QWidget(page);
    content_->setMaximumWidth(kMaxWidth);
    content_->setAttribute(Qt::WA_TranslucentBackground);
    outer->addWidget(content_, 100);
    outer->addStretch(1);
    auto* column = new QVBoxLayout(content_);
    column->setSpacing(12);
    column->setAlignment(Qt::AlignHCenter);
    column->addStretch(1);

    auto* counter = label(counterText(index_, int(groups_.size())), bodyFont(14, QFont::Black),
                          kCyan, content_);
    counter->setObjectName(QStringLiteral("lumarokRevealCounter"));
    counter->setAlignment(Qt::AlignHCenter);
    column->addWidget(counter);

    // On a very narrow page artSize_ can be 0. Only the argument is raised to 1; the field keeps
    // the computed value, because otherwise the comparison in resizeEvent() would fail and rebuild
    // the page at each such resize.
    auto* art = new DiscoveryArt(lead, std::max(1, artSize_), artwork_, content_);
    art->setObjectName(QStringLiteral("lumarokRevealArt"));
    effect_ = new DiscoveryRevealEffect(art);
    effect_->setProgress(effectValue(t_));
    art->setGraphicsEffect(effect_);
    column->addWidget(art, 0, Qt::AlignHCenter);

    const auto centred = [&](const QString& text, const QFont& font, const QColor& colour,
                             const char* name) {
        auto* l = label(text, font, colour, content_);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignHCenter);
        l->setWordWrap(true);
        column->addWidget(l);
    };
    centred(lead.popupTitle(), bodyFont(16, QFont::Bold), kGold, "lumarokRevealPopupTitle");
    centred(lead.title(), displayFont(34), Qt::white, "lumarokRevealTitle");
    centred(lead.popupMessage(), bodyFont(15), QColor(255, 255, 255, 220), "lumarokRevealMessage");

    int n = 0;
    for (const LumarokRewardCard& card : rewardCards(group)) {
        auto* frame = new QFrame(content_);
        frame->setObjectName(QStringLiteral("lumarokRewardCard%1").arg(n++));
        // The selector names the object because a plain QFrame rule would also match the label
        // inside, as QLabel derives from QFrame.
        frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: rgba(255,255,255,0.10); "
                                            "border-radius: 14px; }")
                                 .arg(frame->objectName()));
        auto* row = new QHBoxLayout(frame);
        row->setContentsMargins(14, 10, 14, 10);
        row->addWidget(new IconView(Icon(card.icon), 22, kGold, frame));
        auto* text = label(card.text, bodyFont(15, QFont::Bold), Qt::white, frame);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        column->addWidget(frame);
    }

    main_ = new QPushButton(mainLabel(group, last), content_);
    main_->setObjectName(QStringLiteral("lumarokRevealMain"));
    main_->setIcon(QIcon());
    main_->setMinimumHeight(52);
    main_->setFont(bodyFont(17, QFont::Black));
    main_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #FFD782; color: #101A34; border-radius: 26px; padding: 0 28px; }"
        "QPushButton:disabled { background: rgba(255,215,130,0.45); }"));
    {
        QPixmap rocket(22, 22);
        rocket.fill(Qt::transparent);
        QPainter p(&rocket);
        paintIcon(p, Icon::rocket, QRectF(0, 0, 22, 22), kNavy);
        p.end();
        main_->setIcon(QIcon(rocket));
    }
    connect(main_, &QPushButton::clicked, this, &LumarokReveal::pressMain);
    column->addWidget(main_, 0, Qt::AlignHCenter);
    later_ = new QPushButton(QStringLiteral("LATER"), content_);
    later_->setObjectName(QStringLiteral("lumarokRevealLater"));
    later_->setFlat(true);
    later_->setFont(bodyFont(14, QFont::Bold));
    later_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; "
                                         "border: none; padding: 6px 16px; }"
                                         "QPushButton:disabled { color: rgba(255,255,255,0.4); }"));
    connect(later_, &QPushButton::clicked, this, &LumarokReveal::pressLater);
    column->addWidget(later_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // A resize can rebuild the page while an acknowledgement is still running, so the new buttons
    // take over the disabled state.
    main_->setEnabled(!busy_);
    later_->setEnabled(!busy_);

    // The old page is detached first because setWidget() would delete it at once, and this code
    // may be running inside the click of a button on that page. deleteLater() puts the deletion
    // off until control is back in the event loop.
    if (QWidget* old = scroll_->takeWidget())
        old->deleteLater();
    scroll_->setWidget(page);
}

void LumarokReveal::pressMain() {
    async::detach(QStringLiteral("lumarok.reveal"), acknowledge(false));
}

void LumarokReveal::pressLater() {
    async::detach(QStringLiteral("lumarok.reveal"), acknowledge(true));
}

async::OwnedTask LumarokReveal::acknowledge(bool later) {
    if (busy_ || closed_)
        co_return;
    busy_ = true;
    main_->setEnabled(false);
    later_->setEnabled(false);
    const Group group = groups_.at(index_);
    bool stored = true;
    // The try covers the call as well as the wait, so a callback that throws at once also counts
    // as not stored.
    try {
        auto run = acknowledge_(group);
        co_await std::move(run);
    } catch (...) {
        stored = false;
    }
    // A scope change may have closed the page during the wait, and then there is nothing left to
    // do.
    if (closed_)
        co_return;
    if (!stored) {
        busy_ = false;
        // The same group stays up for another attempt. The buttons are read from the members
        // again, since a resize may have replaced them during the wait.
        main_->setEnabled(true);
        later_->setEnabled(true);
        co_return;
    }
    if (later) {
        close(QVariant());
        co_return;
    }
    if (index_ + 1 < groups_.size()) {
        ++index_;
        busy_ = false;
        // build() reads busy_ and t_, so both are reset before it; play() comes last because it
        // feeds the effect on the new page. With 3 groups, index 0 moves to 1 and 1 to 2; at 2 the
        // test 3 < 3 fails and the page closes.
        t_ = 0;
        build();
        play();
        co_return;
    }
    const std::optional<QString> world = closingWorld(group);
    close(world ? QVariant(*world) : QVariant());
}

void LumarokReveal::close(QVariant worldId) {
    if (closed_)
        return;
    // Set before the signal goes out, so a listener whose action leads back here returns at once,
    // and one that asks for result() gets the final value.
    closed_ = true;
    result_ = worldId;
    animation_.stop();
    disconnect(revisionWatch_);
    // A listener of finished() may delete the page or navigate by itself. The guarded pointers and
    // the check of the current page keep pop() from using a dead object or removing some other
    // page.
    QPointer<LumarokReveal> self(this);
    QPointer<app::Navigator> nav = app::Navigator::of(this);
    emit finished(worldId);
    if (self && nav && nav->currentPage() == self)
        nav->pop(worldId);
}

} // namespace tessaly::gamification

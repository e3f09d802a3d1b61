/*
 * Keeps the id of the open card and, after a toggle, scrolls the enclosing list in short timed
 * steps so the tapped card's top stays where it was on the screen. toggle records that top,
 * changes openId_, emits changed so the cards resize, then schedules keepInPlace, which repeats
 * itself with the same Fix. A Fix carries the generation it was made in, and stops at its next
 * step once generation_ has moved on.
 */
#include "app/screens/family_kit/zovu_card_group.h"

#include "app/ui/zovu_look.h"

#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>

namespace tessaly::family {
namespace {

constexpr int kCardFixFrameMs = 16;

QScrollArea* cardGroupScrollArea(QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area;
    return nullptr;
}

} // namespace

// Copied into each timer step. The pointers go null if the card or list is destroyed between
// steps, and the copies share one clock, so time runs on from the first step.
struct ZovuCardGroup::Fix {
    int generation = 0;
    QPointer<QWidget> card;
    QPointer<QScrollArea> list;
    std::optional<int> recordedTop;
    int trackingMs = 0;
    std::shared_ptr<QElapsedTimer> clock;
};

ZovuCardGroup::ZovuCardGroup(QObject* parent) : QObject(parent) {}

ZovuCardGroup::~ZovuCardGroup() {
    disposed_ = true;
}

void ZovuCardGroup::toggle(const QString& id, QWidget* card) {
    if (disposed_)
        return;
    Fix fix;
    fix.generation = ++generation_;
    fix.card = card;
    fix.list = cardGroupScrollArea(card);
    // Read before changed is emitted, since the cards resize in response. A hidden card leaves it
    // empty, and keepInPlace then does nothing.
    if (card && card->isVisible() && card->window())
        fix.recordedTop = card->mapToGlobal(QPoint(0, 0)).y();
    fix.trackingMs = ZovuLook::motion(card, 220);

    if (openId_ == id)
        openId_.reset();
    else
        openId_ = id;
    Q_EMIT changed();

    if (fix.list) {
        watch(fix.list->verticalScrollBar());
        QTimer::singleShot(kCardFixFrameMs, this, [this, fix] { keepInPlace(fix); });
    }
}

void ZovuCardGroup::watch(QScrollBar* bar) {
    if (watched_ == bar)
        return;
    if (watched_)
        disconnect(watched_, nullptr, this, nullptr);
    watched_ = bar;
    if (!bar)
        return;
    // Actions come only from a person (a drag, the wheel, the keys), never from setValue.
    connect(bar, &QAbstractSlider::actionTriggered, this,
            [this] { userScrolledIn_ = generation_; });
}

bool ZovuCardGroup::holdCardAt(QWidget* card, QScrollBar* bar, int recordedTop) {
    // Widget positions are whole pixels: any change is more than half a pixel.
    const int difference = card->mapToGlobal(QPoint(0, 0)).y() - recordedTop;
    if (difference == 0)
        return false;
    // A card recorded at 300 and now at 180 gives -120, so a bar at 400 goes to 280.
    const int target = std::clamp(bar->value() + difference, bar->minimum(), bar->maximum());
    if (target == bar->value())
        return false;
    bar->setValue(target);
    return true;
}

void ZovuCardGroup::keepInPlace(Fix fix) {
    // The deadline counts from the first frame after the tap.
    if (!fix.clock) {
        fix.clock = std::make_shared<QElapsedTimer>();
        fix.clock->start();
    }
    if (disposed_ || fix.generation != generation_ || !fix.card || !fix.card->isVisible() ||
        !fix.list || !fix.recordedTop)
        return;
    QScrollBar* bar = fix.list->verticalScrollBar();
    // A person is scrolling: never scroll against them.
    if (!bar || bar->isSliderDown() || userScrolledIn_ == fix.generation)
        return;
    holdCardAt(fix.card, bar, *fix.recordedTop);
    // With a trackingMs of 0 the single correction above has still been made.
    if (fix.clock->elapsed() < fix.trackingMs)
        QTimer::singleShot(kCardFixFrameMs, this, [this, fix] { keepInPlace(fix); });
}

void ZovuCardGroup::collapse() {
    // Raised even when no card is open, so the fix of a card that has just closed is dropped too.
    ++generation_;
    if (!openId_)
        return;
    openId_.reset();
    Q_EMIT changed();
}

void ZovuCardGroup::release() {
    ++generation_;
}

void ZovuCardGroup::dispose() {
    disposed_ = true;
    ++generation_;
    disconnect(this, &ZovuCardGroup::changed, nullptr, nullptr);
}

} // namespace tessaly::family

/*
 * Keeps the id of the one open card and, after a tap, scrolls the surrounding list so that the
 * tapped card stays where it was on screen. toggle notes the position, emits changed, and
 * keepInPlace then corrects the scroll bar frame by frame until the motion time has passed. Each
 * toggle, collapse or dispose raises generation_, which ends corrections begun by an earlier tap.
 */
#include "app/screens/family/missions/zovu_card_group.h"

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

struct ZovuCardGroup::Fix {
    int generation = 0;
    QPointer<QWidget> card;
    QPointer<QScrollArea> list;
    std::optional<int> recordedTop;
    int trackingMs = 0;
    // Shared because Fix is copied into each timer callback; all copies must measure against one
    // deadline.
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
    // Read before changed() is emitted, since listeners may resize cards and move this one.
    if (card && card->isVisible() && card->window())
        fix.recordedTop = card->mapToGlobal(QPoint(0, 0)).y();
    fix.trackingMs = ZovuLook::motion(card, 220);

    if (openId_ == id)
        openId_.reset();
    else
        openId_ = id;
    Q_EMIT changed();

    if (fix.list)
        QTimer::singleShot(kCardFixFrameMs, this, [this, fix] { keepInPlace(fix); });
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
    if (!bar || bar->isSliderDown()) // the user is scrolling: never scroll against them
        return;
    const int now = fix.card->mapToGlobal(QPoint(0, 0)).y();
    // If a card above closes and this one moves from 400 to 340, the difference is -60. Lowering
    // the bar from 200 to 140 brings it back to 400.
    const int difference = now - *fix.recordedTop;
    if (std::abs(difference) > 0) {
        const int target = std::clamp(bar->value() + difference, bar->minimum(), bar->maximum());
        if (target != bar->value())
            bar->setValue(target);
    }
    if (fix.clock->elapsed() < fix.trackingMs)
        QTimer::singleShot(kCardFixFrameMs, this, [this, fix] { keepInPlace(fix); });
}

void ZovuCardGroup::collapse() {
    ++generation_;
    if (!openId_)
        return;
    openId_.reset();
    Q_EMIT changed();
}

void ZovuCardGroup::dispose() {
    disposed_ = true;
    ++generation_;
    disconnect(this, &ZovuCardGroup::changed, nullptr, nullptr);
}

} // namespace tessaly::family

/*
 * Walks a user through a series of cards that explain controls on a page, dimming the window
 * around the control in question. For each step the runner prepares the page, scrolls the target
 * into view, lets a frame pass and then opens an overlay, whose answer moves the index forward or
 * back or ends the series. The overlay measures its target in window coordinates, asks a pure
 * placement function where the card goes, and keeps that result for painting. A timer repeats the
 * measurement while the overlay is there, so the card and spotlight follow a page that moves. The
 * page can vanish during a wait, so it is checked again after the steps that suspend.
 */
#include "app/onboarding/coachmark_runner.h"

#include "app/core/log.h"
#include "app/core/platform/ui_platform.h"
#include "app/core/user_errors.h"
#include "app/onboarding/tours_copy.h"
#include "app/screens/support/vessa_help.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

namespace tessaly::onboarding {
namespace {

constexpr double kCardMaxWidth = 440;
constexpr double kCardGap = 16;
constexpr double kEdge = 12;
// The least height, in pixels, that makes the space above or below a target worth using when
// neither side has room for the card.
constexpr double kRoomAboveOrBelow = 220;
constexpr double kCentredMaxHeight = 560;
constexpr double kRevealAlignment = 0.12;
// Serves both as the length of a scroll animation and as the wait for it in revealTarget, so the
// two stay equal.
constexpr int kRevealMs = 250;
constexpr int kLazyMaxJumps = 40;

// The rules find their widgets by object name and by the guideHeading property, so a name changed
// in the overlay's constructor has to change here too, or that part loses its style.
const char* kCardStyle = R"(
#rezi-guide-card { background: #FFFFFF; border-radius: 22px; }
#rezi-guide-card QLabel { color: #0F172A; background: transparent; }
#rezi-guide-header { background: #E6FFFA; border-top-left-radius: 22px; border-top-right-radius: 22px; }
#rezi-guide-label { color: #0F766E; font-weight: 800; letter-spacing: 1px; }
#rezi-guide-progress { color: #115E59; font-weight: 700; }
#rezi-guide-title { font-size: 15pt; font-weight: 700; }
QLabel[guideHeading="true"] { color: #0F766E; font-weight: 800; font-size: 8pt; letter-spacing: 1px; }
#rezi-guide-copy, #rezi-guide-copy > QWidget > QWidget { background: #FFFFFF; border: none; }
QProgressBar { background: #CCFBF1; border: none; }
#rezi-guide-card QLabel#rezi-guide-missing { background: #FFF7ED; color: #9A3412;
  border-radius: 10px; padding: 8px; }
QProgressBar::chunk { background: #14B8A6; }
#rezi-guide-exit, #rezi-guide-back { background: transparent; color: #0F766E; border: none;
  padding: 8px 14px; font-weight: 600; }
#rezi-guide-next { background: #0F766E; color: #FFFFFF; border: none; border-radius: 14px;
  padding: 8px 18px; font-weight: 700; }
)";

// Plain text format shows markup characters in a step's text as they are. Wrapping makes the
// label's height depend on its width, which copyHeightFor has to account for.
QLabel* wrapped(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    if (name)
        l->setObjectName(QString::fromUtf8(name));
    return l;
}

// The property is what the style sheet selects on. It is set before the label is first shown,
// because Qt does not restyle a widget by itself when a dynamic property changes.
QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setProperty("guideHeading", true);
    return l;
}

// Clamping first means a bar already at its limit counts as having arrived, and no animation is
// started for it. The animation belongs to the bar, so it goes with it, and otherwise deletes
// itself when it stops.
void scrollTo(QScrollBar* bar, int value, bool animate) {
    value = std::clamp(value, bar->minimum(), bar->maximum());
    if (!animate || value == bar->value()) {
        bar->setValue(value);
        return;
    }
    auto* anim = new QPropertyAnimation(bar, "value", bar);
    anim->setDuration(kRevealMs);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    anim->setStartValue(bar->value());
    anim->setEndValue(value);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

// Tries the left of the target, then the right, then the larger space below or above, and lastly
// the bottom edge, where the card may cover the target. The height it returns is an upper limit,
// which the overlay may undercut.
CoachmarkPlacement placeCoachmark(QSizeF overlay, CoachmarkInsets insets,
                                  std::optional<QRectF> target, bool hasTargetKey) {
    const double W = overlay.width();
    const double H = overlay.height();
    // A keyboard covers the bottom inset, so the larger of the two counts, not their sum.
    const double b = std::max(insets.bottom, insets.keyboard);
    // a, t, c and e are the left, top, right and bottom limits for the card. An overlay of 1200 by
    // 800 without insets gives 12, 12, 1188 and 788.
    const double a = insets.left + kEdge;
    const double t = insets.top + kEdge;
    const double c = W - insets.right - kEdge;
    const double e = H - b - kEdge;

    std::optional<QRectF> visible;
    if (target) {
        const QRectF safe(QPointF(insets.left, insets.top), QPointF(W - insets.right, H - b));
        // A target partly outside the safe area is reduced to the part inside. One wholly outside
        // counts as not visible, which centres the card and, for a step with a key, shows the
        // missing note.
        const QRectF hit = target->intersected(safe);
        if (!hit.isEmpty())
            visible = hit;
    }

    // The width can shrink to zero in a tiny overlay but not below it. At 1200 by 800 the card is
    // 440 wide and starts centred at x = 380.
    const double w = std::max(0.0, std::min(c - a, kCardMaxWidth));
    double x = (a + c) / 2 - w / 2;
    double h = e - t;
    double top = t;
    if (!visible) {
        // For the 1200 by 800 overlay this gives a height of 560 and a top of 120.
        h = std::min(h, kCentredMaxHeight);
        top = (t + e) / 2 - h / 2;
    } else if (visible->left() - a >= w + kCardGap) {
        x = visible->left() - w - kCardGap;
    } else if (c - visible->right() >= w + kCardGap) {
        x = visible->right() + kCardGap;
    } else {
        // For a target from y = 300 to 360 in that overlay, below is 416 and above is 276, so the
        // card starts at 372 and may reach down to 788. A tie goes to below.
        const double below = e - visible->bottom() - kEdge;
        const double above = visible->top() - t - kEdge;
        if (below >= kRoomAboveOrBelow || above >= kRoomAboveOrBelow) {
            if (below >= above) {
                top = visible->bottom() + kEdge;
                h = below;
            } else {
                // Above the target the top stays at the upper limit, so a card shorter than this
                // height leaves a larger gap over the target.
                h = above;
            }
        } else {
            // With too little room anywhere the card takes 60 % of the height, at least 240 if
            // there is that much. From 776 this gives 465.6, with the top at 322.4.
            h = std::min(h, std::max(0.6 * h, 240.0));
            top = e - h;
        }
    }
    x = std::max(a, std::min(x, c - w));
    return {QRectF(x, top, w, std::max(0.0, h)), visible, hasTargetKey && !visible};
}

// Being visible in Qt's sense does not mean being on screen: a control scrolled out of its area
// still reports itself visible. Cutting the rectangle with each parent up to the window finds this
// out, and an empty rest gives no target.
std::optional<QRectF> targetRectInWindow(const TargetKey& key) {
    QWidget* w = key.widget();
    if (!w || !w->isVisible() || w->width() <= 0 || w->height() <= 0)
        return std::nullopt;
    QWidget* window = w->window();
    QRect rect(w->mapTo(window, QPoint(0, 0)), w->size());
    // What scroll areas and other parents clip away is not visible either.
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        rect = rect.intersected(QRect(p->mapTo(window, QPoint(0, 0)), p->size()));
    if (rect.isEmpty())
        return std::nullopt;
    return QRectF(rect);
}

QCoro::Task<void> nextFrame() {
    auto wait = async::delay(std::chrono::milliseconds(0));
    co_await std::move(wait);
}

// The layer's own colour is transparent because paintEvent does the dimming, which needs a hole in
// it. hasKey_ remembers that the step names a target even when no widget can be found for it, so
// that the missing note can appear.
CoachmarkOverlay::CoachmarkOverlay(QWidget* page, const CoachmarkStep& step, int index, int count)
    : ModalLayer(page, support::ModalLayerOptions{Qt::transparent, false, false}),
      target_(step.target), hasKey_(step.target.has_value()) {
    setObjectName(QStringLiteral("rezi-guide-overlay"));
    const ToursCopy copy = toursCopy(page);

    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("rezi-guide-card"));
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(QString::fromUtf8(kCardStyle));
    auto* shadow = new QGraphicsDropShadowEffect(card_);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0, 0, 0, 90));
    card_->setGraphicsEffect(shadow);
    auto* cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(0, 0, 0, 14);
    cardLayout->setSpacing(10);

    header_ = new QWidget(card_);
    header_->setObjectName(QStringLiteral("rezi-guide-header"));
    header_->setAttribute(Qt::WA_StyledBackground);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(16, 10, 16, 10);
    headerRow->addWidget(new support::ReziAvatar(44, false, header_));
    auto* label = new QLabel(copy.text("card.label"), header_);
    label->setObjectName(QStringLiteral("rezi-guide-label"));
    headerRow->addWidget(label, 1);
    auto* progress = new QLabel(
        QString::number(index + 1) + QStringLiteral(" / ") + QString::number(count), header_);
    progress->setObjectName(QStringLiteral("rezi-guide-progress"));
    headerRow->addWidget(progress);
    cardLayout->addWidget(header_);

    bar_ = new QProgressBar(card_);
    bar_->setObjectName(QStringLiteral("rezi-guide-progressbar"));
    // The bar counts the current card as reached: the first of four shows a quarter, the last a
    // full bar.
    bar_->setRange(0, count);
    bar_->setValue(index + 1);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(4);
    cardLayout->addWidget(bar_);

    // The copy area is the part that gives way: it stretches between the fixed parts and scrolls
    // vertically when the card is capped, so the buttons stay in reach.
    copyArea_ = new QScrollArea(card_);
    copyArea_->setObjectName(QStringLiteral("rezi-guide-copy"));
    copyArea_->setWidgetResizable(true);
    copyArea_->setFrameShape(QFrame::NoFrame);
    copyArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    copy_ = new QWidget(copyArea_);
    auto* copyLayout = new QVBoxLayout(copy_);
    copyLayout->setContentsMargins(18, 0, 18, 0);
    copyLayout->setSpacing(8);
    auto* title =
        wrapped(step.title.value_or(copy.text("card.defaultTitle")), copy_, "rezi-guide-title");
    title->setAccessibleDescription(QStringLiteral("heading"));
    copyLayout->addWidget(title);
    // Created hidden; placeContent shows it when the step has a target key but no visible target.
    missing_ = wrapped(step.missingText, copy_, "rezi-guide-missing");
    missing_->setVisible(false);
    copyLayout->addWidget(missing_);
    copyLayout->addWidget(wrapped(step.body, copy_, "rezi-guide-body"));
    if (step.source) {
        copyLayout->addSpacing(4);
        copyLayout->addWidget(heading(copy.text("card.source"), copy_));
        copyLayout->addWidget(wrapped(*step.source, copy_, "rezi-guide-source"));
    }
    if (step.tip) {
        copyLayout->addSpacing(4);
        copyLayout->addWidget(heading(copy.text("card.tip"), copy_));
        copyLayout->addWidget(wrapped(*step.tip, copy_, "rezi-guide-tip"));
    }
    copyLayout->addStretch(1);
    copyArea_->setWidget(copy_);
    cardLayout->addWidget(copyArea_, 1);

    buttons_ = new QWidget(card_);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(14, 0, 14, 0);
    row->addStretch(1);
    auto* exit = new QPushButton(copy.text("card.exit"), buttons_);
    exit->setObjectName(QStringLiteral("rezi-guide-exit"));
    row->addWidget(exit);
    connect(exit, &QPushButton::clicked, this,
            [this] { finish(static_cast<int>(CoachmarkResult::exit)); });
    // The first card gets no Back button, as there is no earlier step.
    if (index > 0) {
        auto* back = new QPushButton(copy.text("card.back"), buttons_);
        back->setObjectName(QStringLiteral("rezi-guide-back"));
        row->addWidget(back);
        connect(back, &QPushButton::clicked, this,
                [this] { finish(static_cast<int>(CoachmarkResult::back)); });
    }
    // The last card's button has another text and icon but sends the same next result; the runner
    // sees the end by its index passing the count.
    const bool last = index + 1 >= count;
    auto* next = new QPushButton(copy.text(last ? "card.finish" : "card.next"), buttons_);
    next->setObjectName(QStringLiteral("rezi-guide-next"));
    next->setIcon(
        style()->standardIcon(last ? QStyle::SP_DialogApplyButton : QStyle::SP_ArrowForward));
    if (!last)
        next->setLayoutDirection(Qt::RightToLeft); // the arrow after the word
    next->setDefault(true);
    row->addWidget(next);
    connect(next, &QPushButton::clicked, this,
            [this] { finish(static_cast<int>(CoachmarkResult::next)); });
    cardLayout->addWidget(buttons_);

    // Lies over the target without taking the mouse, so clicks there go to the overlay beneath it
    // and not to this box.
    highlight_ = new QWidget(this);
    highlight_->setObjectName(QStringLiteral("rezi-guide-highlight"));
    highlight_->setAttribute(Qt::WA_TransparentForMouseEvents);
    highlight_->hide();

    // Targets move when the page lays itself out again; look now and then.
    auto* watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, &CoachmarkOverlay::refreshTarget);
    watch->start(100);
}

// The labels wrap, so the layout is asked for its height at this width; its plain size hint would
// not fit a narrower or wider card.
int CoachmarkOverlay::copyHeightFor(int cardWidth) const {
    const int inner = std::max(0, cardWidth - 2); // the copy area spans the card
    return copy_->layout()->totalHeightForWidth(inner);
}

void CoachmarkOverlay::placeContent() {
    if (!card_)
        return;
    // The rectangle is in window coordinates but is used as the overlay's own, so the overlay has
    // to start at the window's origin. It is kept in lastTarget_ for refreshTarget to compare
    // with.
    const std::optional<QRectF> target = target_ ? targetRectInWindow(*target_) : std::nullopt;
    lastTarget_ = target;
    placement_ = placeCoachmark(QSizeF(size()), CoachmarkInsets{}, target, hasKey_);
    missing_->setVisible(placement_.showMissing);
    if (placement_.visibleTarget) {
        highlight_->setGeometry(placement_.visibleTarget->toAlignedRect());
        highlight_->show();
    } else {
        highlight_->hide();
    }
    const int w = int(placement_.card.width());
    const auto* layout = static_cast<QVBoxLayout*>(card_->layout());
    // Everything but the scrolling copy: four parts stacked with three gaps between them, plus the
    // margins. With the spacing of 10 and the bottom margin of 14, gaps and margins come to 44.
    const int chrome = header_->sizeHint().height() + bar_->height() +
                       buttons_->sizeHint().height() + 3 * layout->spacing() +
                       layout->contentsMargins().top() + layout->contentsMargins().bottom();
    const int wanted = chrome + copyHeightFor(w) + 4;
    // A short text gets a card of its own height, a long one is cut to the room the placement
    // allows and scrolls.
    const int h = std::min(wanted, int(placement_.card.height()));
    card_->setGeometry(int(placement_.card.x()), int(placement_.card.y()), w, std::max(0, h));
    update();
}

void CoachmarkOverlay::refreshTarget() {
    // Measured exactly as in placeContent, or a still target could look moved. Two absent targets
    // are equal too, so a missing control causes no repeated layout.
    const std::optional<QRectF> target = target_ ? targetRectInWindow(*target_) : std::nullopt;
    if (target != lastTarget_)
        placeContent();
}

void CoachmarkOverlay::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath scrim;
    scrim.addRect(rect());
    if (!placement_.visibleTarget) {
        p.fillPath(scrim, QColor::fromRgba(kScrim));
        return;
    }
    // The hole reaches 5 pixels past the target on each side, so a target of 100 by 40 gets one of
    // 110 by 50. Cutting it out of the scrim leaves the target undimmed, and the stroke runs along
    // the same outline.
    QPainterPath hole;
    hole.addRoundedRect(
        placement_.visibleTarget->adjusted(-kHoleGrowth, -kHoleGrowth, kHoleGrowth, kHoleGrowth),
        kHoleRadius, kHoleRadius);
    p.fillPath(scrim.subtracted(hole), QColor::fromRgba(kScrim));
    p.setPen(QPen(QColor::fromRgba(kStroke), kStrokeWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hole);
}

void CoachmarkOverlay::keyPressEvent(QKeyEvent* event) {
    // Escape gives the same result as the Exit button, so the runner ends the series with false.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        finish(static_cast<int>(CoachmarkResult::exit));
        return;
    }
    ModalLayer::keyPressEvent(event);
}

// Only the card counts as content; a point on the highlighted target does not.
bool CoachmarkOverlay::onContent(const QPoint& point) const {
    return card_->geometry().contains(point);
}

// The index alone drives the series. With three steps, the answers next, next, back, next, next
// take it through 0, 1, 2, 1, 2 and 3, where it reaches the count and the result is true.
QCoro::Task<bool> CoachmarkRunner::runSequence(QWidget* context, std::vector<CoachmarkStep> steps) {
    QPointer<QWidget> page(context);
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    const int count = int(steps.size());
    int i = 0;
    while (true) {
        if (i >= count)
            co_return true;
        if (!page)
            co_return false;
        const CoachmarkStep step = steps[std::size_t(i)];
        if (step.prepare) {
            auto prepare = step.prepare();
            try {
                co_await std::move(prepare);
            } catch (...) {
                // A step that could not be prepared still shows, with its missing note.
                debugLog(QStringLiteral("[tours] a step could not be prepared: ") +
                         logErrorText(std::current_exception()));
            }
            if (!page)
                co_return false;
        }
        // A target not bound to a widget even after the preparation is not scrolled to. Its card
        // still opens, centred and with the missing note.
        if (step.target && step.target->isMounted()) {
            auto reveal = revealTarget(*step.target, platform::reduceMotion());
            co_await std::move(reveal);
        }
        auto frame = nextFrame();
        co_await std::move(frame);
        if (!page)
            co_return false;

        auto* overlay = new CoachmarkOverlay(page, step, i, count);
        overlay->open();
        auto answered = support::ModalLayer::wait(overlay->state());
        const std::optional<int> answer = co_await std::move(answered);
        // No answer at all is treated like Exit. The page is tested first, since it may have gone
        // while the card was open.
        if (!page || !answer || *answer == int(CoachmarkResult::exit))
            co_return false;
        // The lower bound keeps the index valid should a back result come from the first step.
        i = *answer == int(CoachmarkResult::next) ? i + 1 : std::max(0, i - 1);
    }
}

QCoro::Task<void> CoachmarkRunner::revealTarget(TargetKey key, bool reduceMotion) {
    QWidget* target = key.widget();
    if (!target)
        co_return;
    bool animated = false;
    // Walks through all parents, so a target inside nested scroll areas is brought into view in
    // each of them, the innermost first.
    for (QWidget* p = target->parentWidget(); p; p = p->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(p);
        // An area counts only if the target lies in its content; a scroll bar or other part of the
        // area's frame has no position there to scroll to.
        if (!area || !area->widget() || !area->widget()->isAncestorOf(target))
            continue;
        const QPoint at = target->mapTo(area->widget(), QPoint(0, 0));
        const QSize view = area->viewport()->size();
        // Leaves 12 % of the free space before the target. With the target at 900, 40 high, in a
        // view of 540, the result is 900 - 0.12 * 500 = 840, so it appears 60 pixels down. For a
        // target larger than the view the term turns negative and its start moves slightly out of
        // sight.
        const auto align = [](int start, int extent, int viewExtent) {
            return int(start - kRevealAlignment * (viewExtent - extent));
        };
        QScrollBar* v = area->verticalScrollBar();
        QScrollBar* h = area->horizontalScrollBar();
        const int vTo =
            std::clamp(align(at.y(), target->height(), view.height()), v->minimum(), v->maximum());
        const int hTo =
            std::clamp(align(at.x(), target->width(), view.width()), h->minimum(), h->maximum());
        // Compares the clamped values, so a target that is already as near as its area can bring
        // it causes no wait.
        animated = animated || (!reduceMotion && (vTo != v->value() || hTo != h->value()));
        scrollTo(v, vTo, !reduceMotion);
        if (h->maximum() > 0)
            scrollTo(h, hTo, !reduceMotion);
    }
    // Returns once the animations have had their time, so that the overlay opens over a target at
    // rest.
    if (animated) {
        auto wait = async::delay(std::chrono::milliseconds(kRevealMs));
        co_await std::move(wait);
    }
}

QCoro::Task<void> CoachmarkRunner::revealLazyTarget(TargetKey key, QScrollArea* list) {
    // The list can be destroyed during a frame's wait, so it is held by a guarded pointer and
    // tested again before each jump.
    QPointer<QScrollArea> area(list);
    if (key.isMounted() || !area || !area->widget())
        co_return;
    area->verticalScrollBar()->setValue(0);
    auto first = nextFrame();
    co_await std::move(first);
    for (int jump = 0; jump < kLazyMaxJumps; ++jump) {
        if (key.isMounted() || !area || !area->widget())
            break;
        // The range is read afresh on each pass because it can grow as rows are built. Reaching
        // the end without the key being bound leaves the list scrolled there.
        QScrollBar* bar = area->verticalScrollBar();
        if (bar->value() >= bar->maximum())
            break;
        // A viewport of 600 moves by 480, so 120 pixels of the previous view stay visible and no
        // row is jumped over. A viewport of 110 would give 88 and is raised to 100.
        const int step = std::max(int(0.8 * area->viewport()->height()), 100);
        bar->setValue(std::min(bar->maximum(), bar->value() + step));
        auto frame = nextFrame();
        co_await std::move(frame);
    }
}

std::function<QCoro::Task<void>(TargetKey)>
revealInList(std::function<QScrollArea*()> currentList) {
    // The list is looked up at each reveal, not when the action is made, so a page may swap its
    // list in between. The lambda is not a coroutine itself: the task it returns gets the key and
    // list as arguments and does not depend on the lambda's captures.
    return [currentList = std::move(currentList)](TargetKey key) -> QCoro::Task<void> {
        QScrollArea* list = currentList ? currentList() : nullptr;
        if (!list)
            return []() -> QCoro::Task<void> { co_return; }();
        return CoachmarkRunner::revealLazyTarget(std::move(key), list);
    };
}

} // namespace tessaly::onboarding

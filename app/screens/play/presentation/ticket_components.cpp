/*
 * Builds three displays for a ticket game: a header with progress and stars, a closing card with
 * the score and three actions, and an overlay of drifting steam. The header and the card are put
 * together once in their constructors from the values given; later changes reach only the card's
 * reward part, through its SectionRewardFeedbackBuilder. The steam is different: it keeps one
 * value from 0 to 1, which an animation advances, and each paint derives all the puffs from it
 * without keeping any state per puff.
 */
#include "app/screens/play/presentation/ticket_components.h"

#include "app/core/platform/ui_platform.h"
#include "app/core/utf8_text.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/lesson_result_panel.h"
#include "app/screens/play/presentation/section_pending_rewards.h"
#include "app/screens/play/presentation/section_reward_burst.h"
#include "app/screens/play/presentation/section_reward_feedback_builder.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace tessaly::play {

namespace P = LessonPalette;

namespace {

const QColor kTicketCream{0xFF, 0xF8, 0xE7};
const QColor kTicketGold{0xE0, 0xA8, 0x2E};
const QColor kTeal{0x1F, 0x9E, 0x8F};
const QColor kDarkTeal{0x0F, 0x4C, 0x5C};
const QColor kBeige{0xEF, 0xE4, 0xCC};

// The label has no parent until a layout that belongs to a widget takes it, so callers have to add
// it to one. HexArgb carries the colour's alpha into the style sheet.
QLabel* ticketText(const QString& t, const QFont& font, const QColor& colour,
                   Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* l = new QLabel(t);
    l->setFont(font);
    l->setWordWrap(true);
    l->setAlignment(align);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                         .arg(colour.name(QColor::HexArgb)));
    return l;
}

// A small icon drawn from one glyph.
QIcon ticketGlyphIcon(const QString& glyph) {
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = lessonFont(s("Sen"), 26, 700);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// One equal segment per ticket, coloured by its state.
class SegmentStrip : public QWidget {
public:
    explicit SegmentStrip(QList<TicketAdventureHeader::Segment> segments)
        : segments_(std::move(segments)) {
        setFixedHeight(12);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (segments_.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double gap = 4;
        // There is one gap fewer than segments: 300 px and 5 segments give (300 - 16) / 5 = 56.8
        // px each.
        const double w = (width() - gap * (segments_.size() - 1)) / segments_.size();
        for (int i = 0; i < segments_.size(); ++i) {
            using S = TicketAdventureHeader::Segment;
            p.setBrush(segments_[i] == S::done      ? kTeal
                       : segments_[i] == S::current ? P::amber
                                                    : kBeige);
            p.drawRoundedRect(QRectF(i * (w + gap), 0, w, height()), 6, 6);
        }
    }

private:
    QList<TicketAdventureHeader::Segment> segments_;
};

// A row of stars, the first ones filled.
class StarRow : public QWidget {
public:
    StarRow(int filled, int total) : filled_(filled), total_(total) {
        setMinimumHeight(30);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Rounds the rows up, with at least one: 12 stars in 300 px make 10 to a row and so 2
        // rows, 60 px. paintEvent uses the same perRow, so the stars fit the height given.
        const int perRow = std::max(1, width / kStep);
        const int rows = std::max(1, (total_ + perRow - 1) / perRow);
        return rows * kStep;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int perRow = std::max(1, width() / kStep);
        for (int i = 0; i < total_; ++i) {
            const int row = i / perRow;
            // The last row may be shorter and is centred by its own count: the 2 left over of 12
            // start at (300 - 60) / 2 = 120.
            const int inRow = std::min(perRow, total_ - row * perRow);
            const double left = (width() - inRow * kStep) / 2.0;
            const QPointF c(left + (i % perRow) * kStep + kStep / 2.0, row * kStep + kStep / 2.0);
            QPainterPath star;
            for (int k = 0; k < 10; ++k) {
                const double r = k % 2 == 0 ? 12 : 5;
                const double a = -M_PI / 2 + k * M_PI / 5;
                const QPointF pt = c + QPointF(r * std::cos(a), r * std::sin(a));
                k == 0 ? star.moveTo(pt) : star.lineTo(pt);
            }
            star.closeSubpath();
            if (i < filled_) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0xFF, 0xC8, 0x3D));
            } else {
                p.setPen(QPen(QColor(255, 255, 255, 110), 1.5));
                p.setBrush(Qt::NoBrush);
            }
            p.drawPath(star);
        }
    }

private:
    static constexpr int kStep = 30;
    int filled_;
    int total_;
};

} // namespace

// -- the header ----------------------------------------------------------------------------------

TicketAdventureHeader::TicketAdventureHeader(int ticketNumber, int ticketCount, int stars,
                                             bool answering, QWidget* parent)
    : QFrame(parent), ticketNumber_(ticketNumber), ticketCount_(ticketCount), stars_(stars),
      answering_(answering) {
    setObjectName(s("ticketAdventureHeader"));
    // The selector is the object name set above, so background and border stay on this frame and
    // don't spread to the labels inside; the two names have to match.
    setStyleSheet(s("#ticketAdventureHeader { background: %1; border: 2px solid %2;"
                    " border-radius: 20px; }")
                      .arg(kTicketCream.name(), kTicketGold.name()));
    // Tickets count from 1: number 3 of 5 gives done, done, current, toCome, toCome. A number
    // above the count marks all of them done.
    for (int i = 1; i <= ticketCount; ++i)
        segments_ << (i < ticketNumber    ? Segment::done
                      : i == ticketNumber ? Segment::current
                                          : Segment::toCome);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->addWidget(ticketText(s("\U0001F682"), lessonFont(s("Sen"), 28), P::navy));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    lines->addWidget(ticketText(s("All aboard!"), lessonFont(s("Kids"), 20), P::navy));
    auto* prompt = ticketText(promptText(), lessonFont(s("Sen"), 14, 600), P::slate);
    prompt->setObjectName(s("ticketPrompt"));
    lines->addWidget(prompt);
    top->addLayout(lines, 1);
    column->addLayout(top);
    auto* strip = new SegmentStrip(segments_);
    strip->setAccessibleName(stripLabel());
    column->addWidget(strip);
    auto* bottom = new QHBoxLayout;
    auto* count = ticketText(countText(), lessonFont(s("Sen"), 14, 700), P::navy);
    count->setObjectName(s("ticketCount"));
    bottom->addWidget(count);
    bottom->addStretch(1);
    auto* starCount =
        ticketText(s("\u2605 ") + QString::number(stars), lessonFont(s("Sen"), 14, 700),
                   kTicketGold, Qt::AlignRight | Qt::AlignVCenter);
    starCount->setObjectName(s("ticketStars"));
    bottom->addWidget(starCount);
    column->addLayout(bottom);
}

QString TicketAdventureHeader::stripLabel() const {
    return s("Ticket ") + QString::number(ticketNumber_) + s(" of ") +
           QString::number(ticketCount_) + s(". ") + QString::number(stars_) + s(" stars earned.");
}

QString TicketAdventureHeader::promptText() const {
    return answering_ ? s("Remember your ticket!") : s("Watch the magic ticket!");
}

QString TicketAdventureHeader::countText() const {
    return s("Ticket ") + QString::number(ticketNumber_) + s(" / ") + QString::number(ticketCount_);
}

// -- the ride-complete card ------------------------------------------------------------------

TicketRideComplete::TicketRideComplete(Inputs inputs, QWidget* parent)
    : QFrame(parent), in_(std::move(inputs)) {
    setObjectName(s("ticketRideComplete"));
    setStyleSheet(s("#ticketRideComplete { background: %1; border: 2px solid %2;"
                    " border-radius: 24px; }")
                      .arg(kDarkTeal.name(), kTicketGold.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->addWidget(ticketText(s("\U0001F682"), lessonFont(s("Sen"), 30), Qt::white));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    lines->addWidget(ticketText(s("Ride complete"), lessonFont(s("Sen"), 20, 800), Qt::white));
    auto* choo = ticketText(s("Choo choo!"), lessonFont(s("Kids"), 18), QColor(0xFF, 0xE0, 0x8A));
    choo->setAccessibleDescription(s("live"));
    lines->addWidget(choo);
    heading->addLayout(lines, 1);
    column->addLayout(heading);
    auto* summary = ticketText(summaryText(), lessonFont(s("Sen"), 15, 600), Qt::white);
    summary->setObjectName(s("rideSummary"));
    column->addWidget(summary);
    if (in_.practice) {
        auto* practice = ticketText(s("Practice round \u00B7 Original result unchanged"),
                                    lessonFont(s("Sen"), 13, 600), QColor(0xC8, 0xE6, 0xE0));
        practice->setObjectName(s("ridePractice"));
        column->addWidget(practice);
    }
    // Reward feedback takes the place of the plain message: in_.message is shown only when there
    // is none.
    if (in_.rewardFeedback) {
        // The function runs again for each feedback the builder shows, so it makes a fresh box
        // each time; the box has no parent because the builder's layout adopts it. It captures
        // nothing and thus doesn't depend on this card's members.
        column->addWidget(new SectionRewardFeedbackBuilder(
            *in_.rewardFeedback, [](const gamification::SectionRewardFeedback& f) -> QWidget* {
                auto* box = new QWidget;
                auto* c = new QVBoxLayout(box);
                c->setContentsMargins(0, 0, 0, 0);
                // The burst wins; the pending chips appear only without it, and the message
                // follows in either case. With neither, the message stands alone.
                if (f.showsBurst())
                    c->addWidget(new SectionRewardBurst(f, false));
                else if (f.pendingXp() > 0 || f.pendingRazurUnits() > 0)
                    c->addWidget(new SectionPendingRewards(f, false));
                c->addWidget(ticketText(f.message(), lessonFont(s("Sen"), 14), Qt::white));
                return box;
            }));
    } else if (in_.message) {
        auto* message = ticketText(*in_.message, lessonFont(s("Sen"), 14), Qt::white);
        message->setObjectName(s("rideMessage"));
        column->addWidget(message);
    }
    auto* stars = new StarRow(in_.correct, in_.total);
    stars->setAccessibleName(starsLabel());
    column->addWidget(stars);
    auto* score =
        ticketText(scoreLine(), lessonFont(s("Sen"), 15, 700), Qt::white, Qt::AlignCenter);
    score->setObjectName(s("rideScore"));
    column->addWidget(score);
    const auto action = [](const char* label, const char* glyph, bool secondary,
                           std::function<void()> run, const char* name) {
        auto* b = LessonResultAction::closing(s(label), std::move(run), ticketGlyphIcon(s(glyph)),
                                              secondary);
        b->setObjectName(s(name));
        return b;
    };
    column->addWidget(action("Keep riding", "\U0001F682", false, in_.keepRiding, "keepRiding"));
    column->addWidget(action("Adjust method", "\u2699", true, in_.adjust, "adjustMethod"));
    column->addWidget(action("Back to lesson", "\u2190", true, in_.back, "backToLesson"));
}

// The 100.0 makes the division a floating one, and lround rounds to the nearest whole: 2 of 3 is
// 66.67, so 67. An empty ride gives 0 instead of a division by zero.
int TicketRideComplete::percentage(int correct, int total) {
    return total == 0 ? 0 : int(std::lround(correct * 100.0 / total));
}

// Compares the counts, not the rounded percentage: 199 of 200 shows as 100%, yet isn't a full ride
// and gets the second text.
QString TicketRideComplete::summaryText() const {
    return in_.correct == in_.total ? s("Ticket stamped! Ready for another ride?")
                                    : s("Good ride! Let\u2019s collect those tricky tickets "
                                        "together.");
}

QString TicketRideComplete::scoreLine() const {
    return QString::number(in_.correct) + s(" / ") + QString::number(in_.total) +
           s(" tickets collected \u00B7 ") + QString::number(percentage(in_.correct, in_.total)) +
           s("%");
}

QString TicketRideComplete::starsLabel() const {
    return QString::number(in_.correct) + s(" of ") + QString::number(in_.total) +
           s(" tickets collected");
}

// -- the steam -----------------------------------------------------------------------------------

TicketTrainSteam::TicketTrainSteam(QWidget* parent) : QWidget(parent) {
    setObjectName(s("ticketTrainSteam"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

TicketTrainSteam::~TicketTrainSteam() = default;

// Created on first use, so controller_ is null until then; running() and setValue() test for that.
// The plain QWidget::update() has to be named in full because update(int, Fit) hides it in this
// class.
QVariantAnimation* TicketTrainSteam::controller() {
    if (!controller_) {
        controller_ = new QVariantAnimation(this);
        controller_->setStartValue(0.0);
        controller_->setEndValue(1.0);
        controller_->setDuration(kDurationMs);
        connect(controller_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            value_ = v.toDouble();
            QWidget::update();
        });
    }
    return controller_;
}

// A change of trigger starts the steam, and the first call only records it: triggers 0, 1, 1 play
// once, at the second call. The trigger is stored before the reduced-motion test, so a change seen
// under reduced motion isn't played later.
void TicketTrainSteam::update(int trigger, Fit fit) {
    const bool changed = trigger_ && *trigger_ != trigger;
    trigger_ = trigger;
    if (fit != fit_) {
        fit_ = fit;
        QWidget::update();
    }
    if (platform::reduceMotion()) {
        setValue(0);
        return;
    }
    if (changed) {
        // start() does nothing on a running animation, so stop() is what lets a quick second
        // trigger begin again at 0.
        controller()->stop();
        controller()->start();
    }
}

double TicketTrainSteam::value() const {
    return value_;
}

bool TicketTrainSteam::running() const {
    return controller_ && controller_->state() == QAbstractAnimation::Running;
}

void TicketTrainSteam::setValue(double v) {
    if (controller_)
        controller_->stop();
    value_ = v;
    QWidget::update();
}

void TicketTrainSteam::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // At 0 puffs() returns none, so a change event that finds reduced motion on clears the steam.
    if (platform::reduceMotion())
        setValue(0);
}

// Returns the part of the art to use, in art pixels, and where it lands in the layer, both centred
// sideways and held to the bottom. Take art of 200 by 100. A 400 by 100 layer is wider in shape,
// so both fits use the lowest 50 rows, doubled. For a 100 by 200 layer fitWidth keeps the whole
// art, 100 by 50 at the bottom, while the other fit fills the layer from the middle 50 columns.
std::pair<QRectF, QRectF> TicketTrainSteam::artPlacement(QSizeF layer, Fit fit) {
    const double iw = kArtWidth, ih = kArtHeight;
    const double ow = layer.width(), oh = layer.height();
    QSizeF source(iw, ih), target(ow, oh);
    // Empty rectangles tell puffs() there is nothing to draw on; leaving here also avoids dividing
    // by a height of 0.
    if (ow <= 0 || oh <= 0)
        return {QRectF(), QRectF()};
    const bool widerThanArt = ow / oh > iw / ih;
    if (fit == Fit::fitWidth) {
        if (widerThanArt) {
            source = QSizeF(iw, iw * oh / ow);
        } else {
            source = QSizeF(iw, ih);
            target = QSizeF(ow, ih * ow / iw);
        }
    } else {
        source = widerThanArt ? QSizeF(iw, iw * oh / ow) : QSizeF(ih * ow / oh, ih);
    }
    const QRectF src((iw - source.width()) / 2, ih - source.height(), source.width(),
                     source.height());
    const QRectF dst((ow - target.width()) / 2, oh - target.height(), target.width(),
                     target.height());
    return {src, dst};
}

// Works only from its arguments, so the same v gives the same steam. There are no puffs at 0 or 1,
// which is why both rest states look empty.
QList<TicketTrainSteam::Puff> TicketTrainSteam::puffs(QSizeF layer, Fit fit, double v) {
    QList<Puff> out;
    if (!(v > 0 && v < 1))
        return out;
    const auto [src, dst] = artPlacement(layer, fit);
    if (src.width() <= 0)
        return out;
    // Width alone gives the scale, since artPlacement() keeps the proportions; the chimney's place
    // in the art is shifted by the crop and scaled into the layer.
    const double sc = dst.width() / src.width();
    const double x0 = dst.left() + (kChimney.x() - src.left()) * sc;
    const double y0 = dst.top() + (kChimney.y() - src.top()) * sc;
    for (int i = 0; i < 10; ++i) {
        // t is the puff's own age from 0 to 1. Puff i starts at v = 0.045 * i and lasts 0.55, so
        // the last one runs from 0.405 to 0.955 and is gone before the animation ends.
        const double t = (v - 0.045 * i) / 0.55;
        if (!(t > 0 && t < 1))
            continue;
        Puff p;
        // The sine is 0 at both ends of the puff's life, so it fades in and out; the peak is 0.78
        // halfway.
        p.opacity = std::sin(M_PI * t) * 0.78;
        // Over its life a puff drifts 105 art pixels left and rises 250; adding i to the sine
        // gives each a sway of its own.
        p.centre = QPointF(x0 + (-105 * t + 14 * std::sin(5 * t + i)) * sc, y0 - 250 * t * sc);
        p.radius = (48 * t + 12) * sc;
        out << p;
    }
    return out;
}

void TicketTrainSteam::paintEvent(QPaintEvent*) {
    const QList<Puff> all = puffs(size(), fit_, value_);
    if (all.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(rect());
    p.setPen(Qt::NoPen);
    const auto [src, dst] = artPlacement(size(), fit_);
    const double blur = 3 * dst.width() / src.width();
    for (const Puff& puff : all) {
        const double r = puff.radius;
        const std::pair<QPointF, double> circles[] = {
            {puff.centre, r},
            {puff.centre + QPointF(-0.65 * r, 0.18 * r), 0.65 * r},
            {puff.centre + QPointF(0.6 * r, 0.1 * r), 0.72 * r},
        };
        for (const auto& [c, radius] : circles) {
            // A soft rim of about the blur's width stands in for the blur.
            const double outer = radius + blur;
            QRadialGradient g(c, outer);
            QColor solid(255, 255, 255, int(std::round(255 * puff.opacity)));
            QColor clear(255, 255, 255, 0);
            g.setColorAt(0, solid);
            // Solid up to blur inside the edge, then fading to nothing at blur outside it: radius
            // 48 and blur 3 give a stop at 45 / 51, about 0.88.
            g.setColorAt(std::max(0.0, (radius - blur) / outer), solid);
            g.setColorAt(1, clear);
            p.setBrush(g);
            p.drawEllipse(c, outer, outer);
        }
    }
}

} // namespace tessaly::play

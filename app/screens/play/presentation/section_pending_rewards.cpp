/*
 * Draws two rounded chips, estimated XP and estimated Razur, under a small centred heading. The
 * constructor does the whole job: it tests the amounts, builds the texts once into chips_, and
 * hands the same texts to the chips and to the accessible name, so what is seen and what is read
 * out agree. The amounts are fixed from then on; other amounts need a new widget.
 */
#include "app/screens/play/presentation/section_pending_rewards.h"

#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/section_reward_burst.h"
#include "app/ui/text_label.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessaly::play {

namespace {

const QColor kPendingMint{0x5E, 0xE6, 0xB5};
const QColor kYellow{0xFF, 0xD9, 0x4A};

// A rounded chip: an icon and a bold label in one colour.
class RewardChip : public QWidget {
public:
    // The arguments are moved into the members, so the body reads label_ and no longer label.
    RewardChip(QString label, QColor colour, bool coin, QWidget* parent)
        : QWidget(parent), label_(std::move(label)), colour_(std::move(colour)), coin_(coin) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(label_);
    }
    QSize sizeHint() const override {
        // The width is 58 px plus the text and the height at least 42. The font is asked for at
        // each call, so the bold one set after construction counts. paintEvent uses the same 14,
        // 22 and 8, so they change together.
        const QFontMetrics fm(font());
        return {14 + 22 + 8 + fm.horizontalAdvance(label_) + 14,
                10 + std::max(22, fm.height()) + 10};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
        QColor inside = colour_;
        inside.setAlphaF(0.10f);
        QColor border = colour_;
        border.setAlphaF(0.50f);
        p.fillPath(shape, inside);
        p.setPen(QPen(border, 1.2));
        p.drawPath(shape);
        const QRectF icon(14, (height() - 22) / 2.0, 22, 22);
        p.setPen(QPen(colour_, 2));
        p.setBrush(Qt::NoBrush);
        if (coin_) {
            p.drawEllipse(icon.adjusted(2, 2, -2, -2));
            p.drawEllipse(icon.adjusted(7, 7, -7, -7));
        } else {
            QPainterPath s;
            const QPointF c = icon.center();
            // Eight corners 45 degrees apart, with radius 10 and 3 in turn, make a star with four
            // points: right, down, left and up.
            for (int k = 0; k < 8; ++k) {
                const double r = k % 2 == 0 ? 10 : 3;
                const QPointF pt(c.x() + std::cos(k * M_PI / 4) * r,
                                 c.y() + std::sin(k * M_PI / 4) * r);
                k == 0 ? s.moveTo(pt) : s.lineTo(pt);
            }
            s.closeSubpath();
            p.fillPath(s, colour_);
        }
        p.setPen(colour_);
        p.setFont(font());
        p.drawText(QRectF(icon.right() + 8, 0, width() - icon.right() - 8 - 14, height()),
                   Qt::AlignVCenter | Qt::AlignLeft, label_);
    }

private:
    QString label_;
    QColor colour_;
    bool coin_;
};

} // namespace

SectionPendingRewards::SectionPendingRewards(gamification::SectionRewardFeedback feedback,
                                             bool afrikaans, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sectionPendingRewards"));
    // With both amounts below 1 the widget hides itself before it has a layout, and chipLabels()
    // stays empty. One amount is enough to get past this: 5 XP and no Razur still builds both
    // chips.
    if (feedback.pendingXp() < 1 && feedback.pendingRazurUnits() < 1) {
        hide();
        return;
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QString heading =
        afrikaans ? QStringLiteral("Geskatte belonings") : QStringLiteral("Estimated rewards");
    auto* title = new ui::TextLabel(heading, this);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(lessonFont(QStringLiteral("Sen"), 14));
    title->setInk(QColor(255, 255, 255, 178));
    column->addWidget(title);
    auto* row = new QWidget(this);
    auto* flow = new FlowLayout(10, 8, Qt::AlignHCenter, row);
    // XP goes first and Razur second; the chips below pick their texts by these indexes.
    chips_ << QString::number(feedback.pendingXp()) +
                  (afrikaans ? QStringLiteral(" XP hangend") : QStringLiteral(" XP pending"))
           << _razur(feedback.pendingRazurUnits()) +
                  (afrikaans ? QStringLiteral(" Razur hangend") : QStringLiteral(" Razur pending"));
    const QFont bold = lessonFont(QStringLiteral("Sen"), 15, QFont::Bold);
    auto* xp = new RewardChip(chips_[0], kPendingMint, false, row);
    auto* razur = new RewardChip(chips_[1], kYellow, true, row);
    xp->setFont(bold);
    razur->setFont(bold);
    flow->addWidget(xp);
    flow->addWidget(razur);
    column->addWidget(row);
    setAccessibleName(heading + QStringLiteral(": ") + chips_.join(QStringLiteral(", ")));
}

QStringList SectionPendingRewards::chipLabels() const {
    return chips_;
}

} // namespace tessaly::play

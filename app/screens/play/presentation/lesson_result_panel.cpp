/*
 * Builds the card that ends an activity from one Inputs value and can show it in a dialog. The
 * constructor stacks the parts from title to buttons; the build functions for rewards and score
 * return null when there is nothing to show, and otherwise leave behind the pointers and strings
 * that the accessors read later. The first showEvent() grows the picture to full size. A button
 * runs its coroutine through press() and run() and stays disabled until that ends.
 * showLessonResultDialog() completes after the dialog has closed.
 */
#include "app/screens/play/presentation/lesson_result_panel.h"

#include "app/core/detach.h"
#include "app/core/platform/ui_platform.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/lesson_dialog.h"
#include "app/screens/play/presentation/section_pending_rewards.h"
#include "app/screens/play/presentation/section_reward_burst.h"
#include "app/screens/play/presentation/section_reward_feedback_builder.h"
#include "app/utils/avatar_assets.h"
#include "app/utils/student_asset_utils.h"
#include "app/widgets/flow_layout.h"

#include <QDir>
#include <QEasingCurve>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace tessaly::play {

using gamification::SectionRewardFeedback;
namespace P = LessonPalette;

namespace {

const QColor kPanelMint{0x5E, 0xE6, 0xB5};
const QColor kSparkle{0xFF, 0xCC, 0x80};
const QColor kGrey{0x6B, 0x72, 0x80};

QString panelRgb(const QColor& c) {
    return c.name(QColor::HexRgb);
}

QLabel* text(const QString& value, const QFont& font, const QColor& colour, QWidget* parent,
             Qt::Alignment align = Qt::AlignHCenter) {
    auto* l = new QLabel(value, parent);
    l->setFont(font);
    l->setWordWrap(true);
    l->setAlignment(align);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(panelRgb(colour)));
    return l;
}

// Walks around the centre from the top, with corners alternating between the outer and inner
// radius. Five points give 10 corners, 36 degrees apart; four give 8, 45 degrees apart.
QPainterPath starPath(QPointF centre, double outer, double inner, int points) {
    QPainterPath path;
    for (int k = 0; k < points * 2; ++k) {
        const double angle = -M_PI / 2 + k * M_PI / points;
        const double r = k % 2 == 0 ? outer : inner;
        const QPointF p(centre.x() + std::cos(angle) * r, centre.y() + std::sin(angle) * r);
        k == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

// Drawn at 40 x 40, twice the button's icon size, and scaled down by the icon. The outline crosses
// itself at (20, 20), which makes the two bulbs.
QIcon hourglassIcon(const QColor& colour) {
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(10, 6), QPointF(30, 6));
    p.drawLine(QPointF(10, 34), QPointF(30, 34));
    QPainterPath glass;
    glass.moveTo(12, 6);
    glass.lineTo(28, 6);
    glass.lineTo(20, 20);
    glass.lineTo(28, 34);
    glass.lineTo(12, 34);
    glass.lineTo(20, 20);
    glass.closeSubpath();
    p.drawPath(glass);
    return QIcon(pm);
}

// The white box of one figure: its value large, its label under it.
class ResultMetric : public QFrame {
public:
    ResultMetric(const QString& value, const QString& label, QWidget* parent) : QFrame(parent) {
        setObjectName(QStringLiteral("lessonResultMetric"));
        // The name selector limits the white rounded box to this frame; a bare rule would reach
        // the labels inside as well.
        setStyleSheet(
            QStringLiteral("#lessonResultMetric { background: white; border-radius: 18px; }"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 18, 16, 18);
        column->setSpacing(4);
        column->addWidget(text(value, lessonFont(QStringLiteral("Sen"), 30, 900), P::navy, this));
        column->addWidget(text(label, lessonFont(QStringLiteral("Sen"), 14, 700), kGrey, this));
    }
};

// Two metric boxes side by side, or one above the other on narrow or large-text screens.
class ScoreBoxes : public QWidget {
public:
    ScoreBoxes(QWidget* first, QWidget* second, QWidget* parent)
        : QWidget(parent), first_(first), second_(second) {
        // The same function measures and places: with apply false it moves nothing and just
        // returns the height.
        auto* layout = new widgets::ArrangedLayout(
            this, [this](const QRect& area, bool apply) { return place(area.width(), apply); },
            300);
        // The boxes arrive without a parent and become children here.
        for (QWidget* box : {first_, second_}) {
            box->setParent(this);
            layout->addWidget(box);
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Static, so that the panel can ask the same question for its accessor. At 260 wide each box
    // gets (260 - 10) / 2 = 125; a text scale above 1.4 stacks the boxes at any width.
    static bool sideBySide(int width) { return width >= 260 && platform::textScaleFactor() <= 1.4; }
    bool hasHeightForWidth() const override { return true; }
    // Has to follow the same widths and gap as place(), or the boxes would be cut off or leave a
    // hole. Side by side the taller box decides; stacked, two boxes of 100 need 100 + 10 + 100 =
    // 210.
    int heightForWidth(int width) const override {
        if (sideBySide(width)) {
            const int w = (width - 10) / 2;
            return std::max(boxHeight(first_, w), boxHeight(second_, w));
        }
        return boxHeight(first_, width) + 10 + boxHeight(second_, width);
    }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }
    // The zero minimum lets the panel become narrower than the 300 of the size hint.
    QSize minimumSizeHint() const override { return {0, 0}; }

private:
    int place(int width, bool apply) const {
        if (apply && sideBySide(width)) {
            // Each box keeps its own height for this width; the shorter one is not stretched to
            // match. An odd remainder leaves one pixel free at the right.
            const int w = (width - 10) / 2;
            first_->setGeometry(0, 0, w, boxHeight(first_, w));
            second_->setGeometry(w + 10, 0, w, boxHeight(second_, w));
        } else if (apply) {
            const int h = boxHeight(first_, width);
            first_->setGeometry(0, 0, width, h);
            second_->setGeometry(0, h + 10, width, boxHeight(second_, width));
        }
        return heightForWidth(width);
    }
    // Labels in a box wrap, so its height can depend on its width; the size hint counts only for a
    // box without that dependence.
    static int boxHeight(const QWidget* box, int width) {
        return box->hasHeightForWidth() ? box->heightForWidth(width) : box->sizeHint().height();
    }
    QWidget* first_;
    QWidget* second_;
};

// The 164-high area with the guide's picture (or the activity's own) in a white circle and two
// decorations in its corners.
class PictureArea : public QWidget {
public:
    PictureArea(QWidget* mascot, bool afrikaans, QWidget* parent)
        : QWidget(parent), mascot_(mascot) {
        setFixedHeight(164);
        // A given mascot widget replaces the still picture, so in that case no file is loaded and
        // no accessible name is set here.
        if (mascot_) {
            mascot_->setParent(this);
        } else {
            picture_ = QPixmap(
                QDir(utils::AssetManifestCache::bundleFolder()).filePath(utils::kGuideAvatar));
            setAccessibleName(afrikaans ? QStringLiteral("Jou koei-leermaatjie")
                                        : QStringLiteral("Your cow learning buddy"));
        }
    }
    // The circle is painted but the mascot is a child widget, so a new scale needs both a repaint
    // and a new geometry.
    void setScale(double scale) {
        scale_ = scale;
        placeMascot();
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override { placeMascot(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kSparkle);
        // Centred at (16.5, 24.5), fixed to the top left corner. The second star is measured from
        // the right and bottom edges: in an area 400 wide and 164 high its centre is (379, 135).
        p.drawPath(starPath(QPointF(4 + 12.5, 12 + 12.5), 11, 3, 4));
        p.setBrush(kPanelMint);
        p.drawPath(starPath(QPointF(width() - 6 - 15, height() - 14 - 15), 13, 5.5, 5));
        const QRectF circle = circleRect();
        p.setBrush(Qt::white);
        p.setPen(QPen(kPanelMint, 3));
        // A pen is centred on its path, so moving in by half of its width of 3 keeps the whole
        // ring inside the circle.
        p.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
        // The mascot draws itself as a child on top of this circle. A picture that could not be
        // loaded leaves the circle empty.
        if (mascot_ || picture_.isNull())
            return;
        // 3 for the ring and 5 of white gap on each side: at full scale a circle of 156 leaves 140
        // for the picture.
        const QRectF inner = circle.adjusted(3 + 5, 3 + 5, -3 - 5, -3 - 5);
        QPainterPath clip;
        clip.addEllipse(inner);
        p.setClipPath(clip);
        // The picture is enlarged until it covers the circle and the clip cuts off the rest. One
        // of 200 x 100 becomes 280 x 140 for a circle of 140 and, drawn from its centre, loses 70
        // at each side.
        const QPixmap scaled = picture_.scaled(
            inner.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap(QPointF(inner.center().x() - scaled.width() / 2.0,
                             inner.center().y() - scaled.height() / 2.0),
                     scaled);
    }

private:
    // Centred in the area, so it shrinks and grows about its middle. At scale 1 it leaves 4 above
    // and below; at 0.88 the diameter is 137.28.
    QRectF circleRect() const {
        const double d = 156 * scale_;
        return {(width() - d) / 2.0, (height() - d) / 2.0, d, d};
    }
    // The mascot clips are 4:3: a view that wide shows the picture without bars, and the mask
    // keeps the circle of it, as the still picture is clipped.
    void placeMascot() {
        if (!mascot_)
            return;
        // The margin of 8 is the ring and gap used in paintEvent(); the two have to stay equal for
        // the mascot to fit the ring.
        const QRect inner = circleRect().adjusted(8, 8, -8, -8).toRect();
        const int wide = inner.height() * 4 / 3;
        const QRect view(inner.center().x() - wide / 2, inner.top(), wide, inner.height());
        mascot_->setGeometry(view);
        // A mask is given in the mascot's own coordinates, hence the offset. With an inner circle
        // of 140 the view is 186 wide and the ellipse starts at (186 - 140) / 2 = 23.
        mascot_->setMask(QRegion(
            QRect((wide - inner.width()) / 2, 0, inner.width(), inner.height()), QRegion::Ellipse));
    }
    QWidget* mascot_;
    QPixmap picture_;
    double scale_ = 1.0;
};

} // namespace

// ---- LessonResultAction ----

LessonResultAction::LessonResultAction(QString label, std::function<QCoro::Task<void>()> onPressed,
                                       QIcon icon, bool secondary, QWidget* parent)
    : QPushButton(icon, label, parent), onPressed_(std::move(onPressed)), icon_(std::move(icon)),
      secondary_(secondary) {
    setObjectName(QStringLiteral("lessonResultAction"));
    setMinimumSize(48, 54);
    setFont(lessonFont(QStringLiteral("Sen"), 16, 800));
    setIconSize(QSize(20, 20));
    const QColor back = secondary_ ? P::slate : kPanelMint;
    const QColor fore = secondary_ ? QColor(Qt::white) : P::navy;
    // The disabled look has a darker background and the same text colour; it shows while the
    // action runs, since setRunning() disables the button.
    setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                       " border-radius: 16px; padding: 15px 16px; }"
                       " QPushButton:disabled { background: %3; color: %4; }")
            .arg(panelRgb(back), panelRgb(fore), panelRgb(back.darker(115)), panelRgb(fore)));
    // A signal handler cannot wait for a coroutine, so the press runs detached.
    connect(this, &QPushButton::clicked, this,
            [this] { async::detach(QStringLiteral("lesson.resultAction"), press()); });
}

LessonResultAction* LessonResultAction::closing(QString label, std::function<void()> onPressed,
                                                QIcon icon, bool secondary) {
    // Wraps a plain function in a coroutine that ends at once, so that both kinds of button go
    // through the same run(). An empty function does nothing.
    return new LessonResultAction(
        std::move(label),
        [onPressed = std::move(onPressed)]() -> QCoro::Task<void> {
            if (onPressed)
                onPressed();
            co_return;
        },
        std::move(icon), secondary);
}

// icon_ keeps the button's own icon, which the hourglass replaces only for the time of the run.
void LessonResultAction::setRunning(bool running) {
    running_ = running;
    setEnabled(!running);
    const QColor fore = secondary_ ? QColor(Qt::white) : P::navy;
    setIcon(running ? hourglassIcon(fore) : icon_);
}

QCoro::Task<void> LessonResultAction::press() {
    // A press that comes while the action still runs is dropped, so the action does not run twice
    // at the same time.
    if (running_)
        co_return;
    setRunning(true);
    // Nothing after this await may use the button's members: the action may have closed the dialog
    // and the button with it.
    auto body = run(QPointer<LessonResultAction>(this), onPressed_);
    co_await std::move(body);
}

// Works on its own copy of the function and reaches the button only through the QPointer, because
// the action may delete the button before it ends. The copy is needed for a coroutine lambda like
// the one in closing(): it reads its captures from the function object, which therefore has to
// live as long as the awaited step.
QCoro::Task<void> LessonResultAction::run(QPointer<LessonResultAction> button,
                                          std::function<QCoro::Task<void>()> onPressed) {
    std::exception_ptr failure;
    try {
        if (onPressed) {
            auto step = onPressed();
            co_await std::move(step);
        }
    } catch (...) {
        // Kept until the button is enabled again, then thrown on to the caller; otherwise a failed
        // action would leave the button locked with its hourglass.
        failure = std::current_exception();
    }
    if (button)
        button->setRunning(false);
    if (failure)
        std::rethrow_exception(failure);
}

// ---- LessonResultPanel ----

LessonResultPanel::LessonResultPanel(Inputs inputs, QWidget* parent)
    : QFrame(parent), in_(std::move(inputs)) {
    setObjectName(QStringLiteral("lessonResultPanel"));
    // The name selector keeps the border and gradient off the widgets inside.
    setStyleSheet(
        QStringLiteral("#lessonResultPanel { border: 1px solid %1; border-radius: 30px;"
                       " background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 1,"
                       " stop: 0 %2, stop: 1 %3); }")
            .arg(panelRgb(P::violet), panelRgb(P::blue), panelRgb(QColor(0x16, 0x1F, 0x4F))));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(0);

    auto* title = text(in_.title, lessonFont(QStringLiteral("Sen"), 14, 800), kPanelMint, this);
    title->setObjectName(QStringLiteral("lessonResultTitle"));
    column->addWidget(title);
    column->addSpacing(20);
    column->addWidget(buildPicture());
    column->addSpacing(18);
    auto* headline = text(headlineText(), lessonFont(QStringLiteral("Kids"), 36), Qt::white, this);
    headline->setObjectName(QStringLiteral("lessonResultHeadline"));
    column->addWidget(headline);
    column->addSpacing(10);
    auto* message = text(messageText(), lessonFont(QStringLiteral("Sen"), 16), P::paleBlue, this);
    message->setObjectName(QStringLiteral("lessonResultMessage"));
    // The line height needs rich text, so the message is set again as HTML. It is escaped first: a
    // "<" or "&" in it has to appear as written and not be read as markup.
    message->setText(QStringLiteral("<div style=\"line-height: 150%;\">%1</div>")
                         .arg(messageText().toHtmlEscaped()));
    column->addWidget(message);
    column->addSpacing(22);
    // Null means that the part is left out. The space under the reward is part of the returned
    // widget, while the score's space is added here, so a missing part leaves no gap.
    if (QWidget* reward = buildRewardArea())
        column->addWidget(reward);
    if (QWidget* score = buildScore()) {
        column->addWidget(score);
        column->addSpacing(22);
    }
    if (in_.details) {
        in_.details->setParent(this);
        column->addWidget(in_.details);
        column->addSpacing(20);
    }
    for (qsizetype i = 0; i < in_.actions.size(); ++i) {
        // The space goes between buttons and not before the first: three buttons get two gaps.
        if (i > 0)
            column->addSpacing(10);
        in_.actions[i]->setParent(this);
        in_.actions[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(in_.actions[i]);
    }
    // The last action leads on: a panel taller than its page scrolls to it.
    if (!in_.actions.isEmpty())
        keepInView(in_.actions.last());
}

bool LessonResultPanel::hasScore() const {
    // Both counts have to be present and the total at least 1, which also keeps accuracy() from
    // dividing by zero.
    return in_.correct && in_.total && *in_.total >= 1;
}

bool LessonResultPanel::perfect() const {
    return hasScore() && *in_.correct == *in_.total;
}

double LessonResultPanel::accuracy() const {
    if (!hasScore())
        return 0;
    // 7 of 8 gives 0.875. The clamp keeps the bar and the percentage within 0 to 100% even if the
    // counts do not fit each other.
    return std::clamp(double(*in_.correct) / double(*in_.total), 0.0, 1.0);
}

QString LessonResultPanel::headlineText() const {
    // A given headline wins, even an empty one. Without a score perfect() is false, so the
    // encouraging text is used rather than the one for a perfect result.
    if (in_.headline)
        return *in_.headline;
    if (perfect())
        return in_.afrikaans ? QStringLiteral("Koei-tasties!") : QStringLiteral("Moo-velous!");
    return in_.afrikaans ? QStringLiteral("Hou aan groei!") : QStringLiteral("Keep growing!");
}

QString LessonResultPanel::messageText() const {
    if (in_.message)
        return *in_.message;
    if (perfect())
        return in_.afrikaans ? QStringLiteral("Elke antwoord reg. Mooi gekonsentreer!")
                             : QStringLiteral("Every answer correct. Great focus!");
    return in_.afrikaans ? QStringLiteral("Oefen ’n bietjie. Groei ’n bietjie. Jy kan dit doen!")
                         : QStringLiteral("A little practice. A little progress. You’ve got this!");
}

QString LessonResultPanel::rewardLine() const {
    // The reward area is asked for its current feedback, not the one the panel was built with.
    // status_ exists only when there was no feedback, and with neither the line is empty.
    if (rewardArea_)
        return rewardArea_->current().message();
    return status_ ? status_->text() : QString();
}

QStringList LessonResultPanel::metrics() const {
    return metrics_;
}

std::optional<double> LessonResultPanel::barValue() const {
    // The bar is built only with a score; a panel with a single metric value has none.
    if (!bar_)
        return std::nullopt;
    return bar_->value();
}

bool LessonResultPanel::scoreBoxesSideBySide() const {
    // Applies the layout's own rule to the present width, so the answer means something only once
    // the panel has been laid out.
    return scoreBoxes_ && ScoreBoxes::sideBySide(scoreBoxes_->width());
}

int LessonResultPanel::scoreBoxesWidth() const {
    return scoreBoxes_ ? scoreBoxes_->width() : 0;
}

void LessonResultPanel::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // Showing the panel again after it was hidden does not replay the growth.
    if (scaled_)
        return;
    scaled_ = true;
    // The cast holds because buildPicture() creates this widget as a PictureArea.
    auto* area = static_cast<PictureArea*>(picture_);
    if (platform::reduceMotion()) {
        scale_ = 1.0;
        area->setScale(1.0);
        return;
    }
    scaleIn_ = new QVariantAnimation(this);
    scaleIn_->setStartValue(0.88);
    scaleIn_->setEndValue(1.0);
    scaleIn_->setDuration(450);
    scaleIn_->setEasingCurve(QEasingCurve::OutCubic);
    connect(scaleIn_, &QVariantAnimation::valueChanged, this, [this, area](const QVariant& v) {
        scale_ = v.toDouble();
        area->setScale(scale_);
    });
    // The starting scale is applied before the animation starts, so the circle does not flash at
    // full size first.
    scale_ = 0.88;
    area->setScale(scale_);
    scaleIn_->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget* LessonResultPanel::buildPicture() {
    picture_ = new PictureArea(in_.mascot, in_.afrikaans, this);
    picture_->setObjectName(QStringLiteral("lessonResultPicture"));
    return picture_;
}

QWidget* LessonResultPanel::buildRewardArea() {
    // Reward feedback goes before a plain status text: if both are given, the text is not shown.
    if (!in_.rewardFeedback) {
        if (!in_.statusText)
            return nullptr;
        auto* holder = new QWidget(this);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 14);
        status_ =
            text(*in_.statusText, lessonFont(QStringLiteral("Sen"), 15, 700), kPanelMint, holder);
        status_->setObjectName(QStringLiteral("lessonResultStatus"));
        column->addWidget(status_);
        return holder;
    }
    const bool afrikaans = in_.afrikaans;
    rewardArea_ = new SectionRewardFeedbackBuilder(
        *in_.rewardFeedback,
        [afrikaans](const SectionRewardFeedback& current) -> QWidget* {
            auto* holder = new QWidget;
            auto* column = new QVBoxLayout(holder);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            // The burst goes first; pending amounts are shown only without it. The message line
            // follows in every case, so feedback with neither still says something.
            if (current.showsBurst()) {
                column->addWidget(new SectionRewardBurst(current, afrikaans, holder));
                column->addSpacing(14);
            } else if (current.pendingXp() > 0 || current.pendingRazurUnits() > 0) {
                column->addWidget(new SectionPendingRewards(current, afrikaans, holder));
                column->addSpacing(14);
            }
            auto* line = text(current.message(), lessonFont(QStringLiteral("Sen"), 15, 700),
                              kPanelMint, holder);
            line->setObjectName(QStringLiteral("lessonResultStatus"));
            column->addWidget(line);
            column->addSpacing(14);
            return holder;
        },
        this);
    return rewardArea_;
}

QWidget* LessonResultPanel::buildScore() {
    if (hasScore()) {
        auto* holder = new QWidget(this);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        const QString count =
            QString::number(*in_.correct) + QStringLiteral(" / ") + QString::number(*in_.total);
        // One decimal: 2 of 3 reads "66.7%", and 7 of 8 "87.5%".
        const QString percent = QString::number(accuracy() * 100, 'f', 1) + QStringLiteral("%");
        const QString correctLabel =
            in_.afrikaans ? QStringLiteral("Korrek") : QStringLiteral("Correct");
        const QString accuracyLabel =
            in_.afrikaans ? QStringLiteral("Akkuraatheid") : QStringLiteral("Accuracy");
        // Each entry joins value and label with a bar, as in "7 / 8|Correct"; metrics() returns
        // them in the order of the boxes.
        metrics_ << count + QStringLiteral("|") + correctLabel
                 << percent + QStringLiteral("|") + accuracyLabel;
        // The boxes are made without a parent because ScoreBoxes adopts them.
        scoreBoxes_ = new ScoreBoxes(new ResultMetric(count, correctLabel, nullptr),
                                     new ResultMetric(percent, accuracyLabel, nullptr), holder);
        column->addWidget(scoreBoxes_);
        QColor track(Qt::white);
        track.setAlphaF(0.12f);
        bar_ = new LessonProgressBar(8, 8, kPanelMint, track, holder);
        bar_->setAccessibleName(accuracyLabel);
        bar_->setValue(accuracy());
        column->addWidget(bar_);
        return holder;
    }
    // Without a usable score a single given value can take its place, with no bar. A missing label
    // becomes an empty one.
    if (!in_.metricValue)
        return nullptr;
    const QString label = in_.metricLabel.value_or(QString());
    metrics_ << *in_.metricValue + QStringLiteral("|") + label;
    return new ResultMetric(*in_.metricValue, label, this);
}

// ---- the dialog ----

QCoro::Task<void>
showLessonResultDialog(QWidget* page,
                       std::function<LessonResultPanel*(std::function<void()> close)> build,
                       double maxWidth) {
    LessonDialog::Options options;
    // With fill the dialog gives its content the whole area within the insets and ignores its own
    // maximum width; the width limit goes to the viewport instead.
    options.fill = true;
    auto* dialog = new LessonDialog(page, options);
    dialog->setObjectName(QStringLiteral("lessonResultDialog"));
    QPointer<LessonDialog> d(dialog);
    // The buttons may keep this function longer than the dialog lives; it then does nothing.
    std::function<void()> close = [d] {
        if (d)
            d->close();
    };
    LessonResultPanel* panel = build(std::move(close));
    dialog->setContent(new LessonViewport(panel, maxWidth));
    dialog->open();
    // Waits on the shared state and not on the dialog, which deletes itself after closing. Nothing
    // after the await may use the dialog or the panel.
    auto closed = LessonDialog::waitClosed(dialog->state());
    co_await std::move(closed);
}

} // namespace tessaly::play

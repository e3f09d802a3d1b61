/*
 * Draws the result of a played stage and reports the player's choice of what comes next. The
 * constructor builds every line and button once from the completion, with the text methods
 * choosing wording by passed(), newLevel() and adventureComplete(). One number, value_, drives all
 * motion: the animation or showAt() sets it, the stars read it through a pointer and the burst is
 * handed it. The first show starts the motion, or jumps to its end when motion is off. Each button
 * leads to choose(), which lets one choice through.
 */
#include "app/screens/gamification/arcade/arcade_stage_result.h"

#include "app/core/platform/ui_platform.h"
#include "app/screens/gamification/arcade/widgets/stage_visuals.h"
#include "app/screens/gamification/rewards/arcade_reward_summary.h"

#include <QAccessible>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace tessaly::arcade {

namespace {

// An active accessibility client counts as a wish for no motion, so the result is complete as soon
// as it is announced.
bool resultMotionOff() {
    return platform::reduceMotion() || QAccessible::isActive();
}

// The three stars of the result: star i grows in as the animation passes it.
class ResultStars : public QWidget {
public:
    // Takes a pointer to the progress rather than a copy: the owner changes its number and calls
    // update(), and the next paint picks it up. The number must outlive this widget.
    ResultStars(int earned, const double* value, QWidget* parent)
        : QWidget(parent), earned_(earned), value_(value) {
        setFixedHeight(104);
        setMinimumWidth(280);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double cx = width() / 2.0;
        const double cy = height() / 2.0;
        for (int i = 0; i < 3; ++i) {
            const double size = i == 1 ? 88 : 70;
            // Growth scales both radii, so a star grows from its centre. One whose turn has not
            // come is skipped.
            const double scale = ArcadeStageResultView::starGrowth(i, *value_);
            if (scale <= 0)
                continue;
            // The outer stars sit 92 to each side and slightly lower than the middle one. Fully
            // grown, an outer star reaches 92 + 35 = 127 from the widget's centre, within half of
            // the 280 minimum width.
            const QPointF centre(cx + (i - 1) * 92, cy + (i == 1 ? -4 : 6));
            QPainterPath star;
            for (int k = 0; k <= 10; ++k) {
                // Steps of 36 degrees starting straight up. Even k gives a tip and odd k a notch,
                // so the middle star at full size has radii of 44 and 19.36; k = 10 comes back to
                // the first tip.
                const double a = k * M_PI / 5 - M_PI / 2;
                const double r = (k % 2 == 0 ? 0.5 : 0.22) * size * scale;
                const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
                if (k == 0)
                    star.moveTo(pt);
                else
                    star.lineTo(pt);
            }
            star.closeSubpath();
            if (i < earned_) {
                QColor glow(0xFF, 0xBE, 0x5B);
                glow.setAlphaF(0.33f);
                // The glow is stroked first and the fill laid over it, which hides the inner half
                // of the 10 px line and leaves about 5 px showing round the star.
                p.setPen(QPen(glow, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.drawPath(star);
                p.fillPath(star, QColor(0xFF, 0xD4, 0x77));
            } else {
                p.setPen(
                    QPen(QColor(0x58, 0x63, 0x81), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.setBrush(Qt::NoBrush);
                p.drawPath(star);
            }
        }
    }

private:
    int earned_;
    const double* value_;
};

QLabel* resultLabel(const QString& text, int px, bool bold, const char* colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignHCenter);
    l->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;%3")
                         .arg(QLatin1String(colour))
                         .arg(px)
                         .arg(bold ? QStringLiteral("font-weight:800;") : QString()));
    return l;
}

QPushButton* resultButton(const QString& text, bool primary, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    // The corner radii in the style are half of these heights, 26 for 52 and 22 for 44, which
    // gives the round ends. Change them together.
    b->setMinimumHeight(primary ? 52 : 44);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        primary ? QStringLiteral("QPushButton{background:#72F2CE;color:#0B1025;border:none;"
                                 "border-radius:26px;font-size:17px;font-weight:800;}"
                                 "QPushButton:disabled{background:#34415F;color:#8C96B5;}")
                : QStringLiteral("QPushButton{background:transparent;color:#DCE3FF;"
                                 "border:1px solid rgba(255,255,255,0.25);border-radius:22px;"
                                 "font-size:15px;font-weight:600;}"
                                 "QPushButton:disabled{color:#5C6688;}"));
    return b;
}

} // namespace

double ArcadeStageResultView::starGrowth(int i, double value) {
    // Each star starts 0.13 after the one before and takes 0.55 to grow. Star 0 runs from 0 to
    // 0.55, star 1 from 0.13 to 0.68 and star 2 from 0.26 to 0.81, so at 1400 ms the last one
    // settles after about 1134 ms. At value 0.4, star 1 has progress 0.27 / 0.55, about 0.49. The
    // clamp keeps a star at rest before and after its turn.
    const double t = std::clamp((value - 0.13 * i) / 0.55, 0.0, 1.0);
    // OutBack overshoots, so the scale rises a little above 1 before it settles; callers must not
    // treat 1 as the maximum.
    return QEasingCurve(QEasingCurve::OutBack).valueForProgress(t);
}

ArcadeStageResultView::ArcadeStageResultView(ArcadeStage stage, ArcadeStageCompletion completion,
                                             Choose onChoose, QString language, QWidget* parent)
    : QWidget(parent), stage_(stage), completion_(std::move(completion)),
      onChoose_(std::move(onChoose)), language_(std::move(language)) {
    setObjectName(QStringLiteral("arcade-stage-result"));
    setAttribute(Qt::WA_StyledBackground);
    // Opaque: the finished game's own result page stays under it and must not show through.
    setStyleSheet(QStringLiteral("#arcade-stage-result{background:#0B1025;}"));
    // A short window scrolls the result rather than pressing its lines together.
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;border:none;}"));
    scroll->viewport()->setAutoFillBackground(false);
    main->addWidget(scroll);
    auto* holder = new QWidget(scroll);
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget(holder);
    column->setMaximumWidth(520);
    auto* across = new QHBoxLayout();
    across->addStretch(1);
    // The heavy stretch gives the column nearly all the width of a narrow window. Once it reaches
    // its 520 px maximum, the two outer stretches share the rest and keep it centred.
    across->addWidget(column, 100);
    across->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(across);
    outer->addStretch(1);
    // The holder's layout is already in place here, as QScrollArea expects. This call also
    // switches the holder's background fill on, so the line that turns it off has to follow.
    scroll->setWidget(holder);
    // The scroll area fills what it holds; the result's own backdrop shows through instead.
    holder->setAutoFillBackground(false);
    auto* v = new QVBoxLayout(column);
    v->setSpacing(12);

    auto* title = resultLabel(headline(), 30, true, "#FFFFFF", column);
    title_ = title;
    title->setObjectName(QStringLiteral("arcade-result-headline"));
    title->setAccessibleName(headline());
    v->addWidget(title);
    v->addWidget(resultLabel(levelLine(), 14, true, "#72F2CE", column));
    // Hands over the address of value_, which the animation and showAt() update later.
    stars_ = new ResultStars(completion_.stars, &value_, column);
    v->addWidget(stars_);
    v->addWidget(resultLabel(message(), 16, false, "#DCE3FF", column));
    if (!timeLine().isEmpty())
        v->addWidget(resultLabel(timeLine(), 14, false, "#B7A0FF", column));
    if (!accuracyLine().isEmpty())
        v->addWidget(resultLabel(accuracyLine(), 15, true, "#FFD477", column));
    v->addWidget(resultLabel(
        tr2(QStringLiteral("Online rewards: 1 star = 1 Razur. Complete all 3 stages to collect "
                           "this level\u2019s accumulated stars. Each level pays once, in full. "
                           "Earlier grades and difficulties are practice only."),
            QStringLiteral("Aanlynbelonings: 1 ster = 1 Razur. Voltooi al 3 fases om hierdie vlak "
                           "se opgehoopte sterre te ontvang. Elke vlak betaal een keer, binne jou "
                           "Razur-limiete.")),
        12, false, "#8C96B5", column));
    if (completion_.rewardConfirmed || completion_.rewardPending || completion_.offlinePractice) {
        gamification::ArcadeRewardSummary::Inputs in;
        in.roundKey = completion_.id;
        // Amounts are passed on only once confirmed; a pending round shows as waiting, without
        // figures from the completion.
        if (completion_.rewardConfirmed) {
            in.xp = completion_.xpEarned;
            in.razurUnits = completion_.razurEarnedUnits;
        }
        // A round whose reward waits says so; one played offline says why it earned nothing.
        in.isPending = completion_.rewardPending;
        if (completion_.offlinePractice)
            in.notice = tr2(QStringLiteral("Offline practice. Connect and replay this stage to "
                                           "earn its reward."),
                            QStringLiteral("Vanlyn-oefening. Verbind en speel hierdie fase weer "
                                           "om sy beloning te verdien."));
        in.afrikaans = language_ == QLatin1String("af");
        v->addWidget(new gamification::ArcadeRewardSummary(in, column));
    }

    const std::optional<ArcadeStage> next = stage_.next();
    // Passing is not enough to go forward: a next stage must exist and be playable. Otherwise the
    // main button replays this stage.
    const bool forward = passed() && next && completion_.nextPlayable;
    if (forward) {
        const QString label =
            newLevel()
                ? tr2(QStringLiteral("Play Level %1"), QStringLiteral("Speel Vlak %1"))
                      .arg(stage_.level + 1)
                : tr2(QStringLiteral("Play next stage"), QStringLiteral("Speel volgende fase"));
        primary_ = resultButton(QStringLiteral("\U0001F680  ") + label, true, column);
        connect(primary_, &QPushButton::clicked, this, [this, next] { choose(next); });
    } else {
        // After a pass with a next stage that is not playable yet, the button keeps the rocket but
        // reads "Play again". A failed stage, or a pass on the last one, gets the replay arrow.
        const QString symbol =
            passed() && next ? QStringLiteral("\U0001F680  ") : QStringLiteral("\u21BB  ");
        primary_ = resultButton(
            symbol + (passed() ? tr2(QStringLiteral("Play again"), QStringLiteral("Speel weer"))
                               : tr2(QStringLiteral("Try again"), QStringLiteral("Probeer weer"))),
            true, column);
        connect(primary_, &QPushButton::clicked, this, [this] { choose(stage_); });
    }
    primary_->setObjectName(QStringLiteral("arcade-result-primary"));
    v->addSpacing(6);
    v->addWidget(primary_);
    // replay_ stays null after a failed stage or the last one, where the main button already
    // replays; choose() allows for that.
    if (passed() && next) {
        replay_ = resultButton(
            tr2(QStringLiteral("Replay this stage"), QStringLiteral("Speel hierdie fase weer")),
            false, column);
        connect(replay_, &QPushButton::clicked, this, [this] { choose(stage_); });
        v->addWidget(replay_);
    }
    map_ = resultButton(
        tr2(QStringLiteral("Back to adventure map"), QStringLiteral("Terug na die avontuurkaart")),
        false, column);
    // No stage stands for the map.
    connect(map_, &QPushButton::clicked, this, [this] { choose(std::nullopt); });
    v->addWidget(map_);

    if (passed()) {
        // Created after the scroll area, so it is stacked above it. It must let the mouse through,
        // or the buttons underneath could not be clicked. A failed stage has no burst, hence the
        // null checks elsewhere.
        burst_ = new ArcadeUnlockBurst(0, this);
        burst_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(1400);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        value_ = v.toDouble();
        if (burst_)
            burst_->setProgress(value_);
        stars_->update();
    });
}

void ArcadeStageResultView::showAt(double value) {
    // Stopped first, so that a later animation tick cannot overwrite the held value. Setting
    // started_ also means a first show after this neither animates nor announces the headline.
    // Values outside the range are clamped, 1.5 becoming 1.
    animation_->stop();
    started_ = true;
    value_ = std::clamp(value, 0.0, 1.0);
    if (burst_)
        burst_->setProgress(value_);
    stars_->update();
}

bool ArcadeStageResultView::newLevel() const {
    const std::optional<ArcadeStage> next = stage_.next();
    // Needs the third stage of a level, a pass, a following stage and the unlock flag together. A
    // replay of stage 3 without that flag is worded as an ordinary pass.
    return passed() && stage_.stage == 3 && next && completion_.unlockedNext;
}

bool ArcadeStageResultView::adventureComplete() const {
    return passed() && !stage_.next();
}

QString ArcadeStageResultView::tr2(const QString& en, const QString& af) const {
    // Only the exact code "af" selects Afrikaans; any other value falls back to English.
    return language_ == QLatin1String("af") ? af : en;
}

QString ArcadeStageResultView::headline() const {
    // The order decides between cases that overlap: three stars on a stage that opens a level
    // reads "New level unlocked!", not "Perfect stage!". Two stars on an ordinary stage gives
    // "Stage cleared!", one star "One more try!".
    if (newLevel())
        return tr2(QStringLiteral("New level unlocked!"), QStringLiteral("Nuwe vlak ontsluit!"));
    if (adventureComplete())
        return tr2(QStringLiteral("Adventure complete!"), QStringLiteral("Avontuur voltooi!"));
    if (completion_.stars >= 3)
        return tr2(QStringLiteral("Perfect stage!"), QStringLiteral("Perfekte fase!"));
    if (passed())
        return tr2(QStringLiteral("Stage cleared!"), QStringLiteral("Fase voltooi!"));
    return tr2(QStringLiteral("One more try!"), QStringLiteral("Probeer nog \u2019n keer!"));
}

QString ArcadeStageResultView::levelLine() const {
    // A new level is shown by its own number, without a stage: after level 2, stage 3 the line
    // reads "LEVEL 3", whereas an ordinary result names the level and stage just played.
    if (newLevel())
        return tr2(QStringLiteral("LEVEL "), QStringLiteral("VLAK ")) +
               QString::number(stage_.level + 1);
    return tr2(QStringLiteral("LEVEL"), QStringLiteral("VLAK")) + u' ' +
           QString::number(stage_.level) + QStringLiteral("  \u00B7  ") +
           tr2(QStringLiteral("STAGE"), QStringLiteral("FASE")) + u' ' +
           QString::number(stage_.stage);
}

QString ArcadeStageResultView::message() const {
    if (passed()) {
        if (adventureComplete())
            return tr2(QStringLiteral("All 15 stages cleared. Keep playing to collect every star."),
                       QStringLiteral("Al 15 fases voltooi. Speel weer om elke ster te versamel."));
        if (newLevel())
            return tr2(QStringLiteral("Three stages conquered. Your next adventure is ready."),
                       QStringLiteral("Drie fases oorwin. Jou volgende avontuur is gereed."));
        return tr2(
            QStringLiteral("You earned your stars. The next stage is ready to play."),
            QStringLiteral("Jy het jou sterre verdien. Die volgende fase is gereed om te speel."));
    }
    // A stage with a time target has two conditions to explain, so its failure text differs from
    // that of an untimed stage.
    if (completion_.targetMs)
        return tr2(QStringLiteral("Meet both the time target and 80% accuracy to move on. Your "
                                  "best result stays saved."),
                   QStringLiteral("Haal die tydteiken \u00E9n 80% akkuraatheid om aan te gaan. "
                                  "Jou beste uitslag bly gestoor."));
    return tr2(QStringLiteral("You need 2 stars to move on. Reach 80% and try again \u2014 your "
                              "best score stays saved."),
               QStringLiteral("Jy het 2 sterre nodig om aan te gaan. Mik vir 80% en probeer weer "
                              "\u2014 jou beste telling bly gestoor."));
}

QString ArcadeStageResultView::timeLine() const {
    // Both times are needed; with either one absent the line is empty and the constructor leaves
    // its label out.
    if (!completion_.targetMs || !completion_.elapsedMs)
        return {};
    // One decimal is shown: 12345 ms becomes "12.3".
    const auto seconds = [](qint64 ms) { return QString::number(double(ms) / 1000.0, 'f', 1); };
    return tr2(QStringLiteral("Time"), QStringLiteral("Tyd")) + QStringLiteral(": ") +
           seconds(*completion_.elapsedMs) + QStringLiteral("s \u00B7 ") +
           tr2(QStringLiteral("target"), QStringLiteral("teiken")) + QStringLiteral(": ") +
           seconds(*completion_.targetMs) + u's';
}

QString ArcadeStageResultView::accuracyLine() const {
    if (!completion_.accuracy)
        return {};
    // Rounds down so that a near miss never reads as a reached mark: 0.799 shows 79%, not 80%. The
    // tiny addition makes up for binary fractions, where 0.29 * 100 lands just below 29 and would
    // otherwise show as 28.
    const int percent = int(std::floor(std::clamp(*completion_.accuracy, 0.0, 1.0) * 100 + 1e-9));
    return QString::number(percent) + QStringLiteral("%   \u00B7   ") +
           QString::number(completion_.stars) + QStringLiteral("/3 ") +
           tr2(QStringLiteral("stars"), QStringLiteral("sterre"));
}

void ArcadeStageResultView::choose(std::optional<ArcadeStage> stage) {
    if (chosen_)
        return;
    // Set before the callback, so a choice made again from within it is ignored.
    chosen_ = true;
    for (QPushButton* b : {primary_, replay_, map_})
        if (b)
            b->setEnabled(false);
    // Comes last, with the buttons already disabled, so this method touches nothing of the view
    // after the callback returns. An empty callback is allowed.
    if (onChoose_)
        onChoose_(stage);
}

void ArcadeStageResultView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The burst is in no layout, so its size is set by hand here and in resizeEvent().
    if (burst_)
        burst_->setGeometry(rect());
    // A page hidden and shown again keeps its state instead of replaying the stars and the
    // announcement.
    if (started_)
        return;
    started_ = true;
    // The headline is read out as it appears.
    QAccessibleEvent announce(title_, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
    if (resultMotionOff()) {
        // With motion off, the end state is set directly; the animation never runs.
        value_ = 1;
        if (burst_)
            burst_->setProgress(1);
        stars_->update();
        return;
    }
    animation_->start();
}

void ArcadeStageResultView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (burst_)
        burst_->setGeometry(rect());
}

ArcadeStageResult::ArcadeStageResult(ArcadeStageResultInputs inputs, QWidget* parent)
    : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    // The view does all the work; this page only gives it the full area and passes the choice
    // callback on unchanged.
    view_ = new ArcadeStageResultView(inputs.stage, std::move(inputs.completion),
                                      std::move(inputs.onChoose), std::move(inputs.language), this);
    v->addWidget(view_);
}

} // namespace tessaly::arcade

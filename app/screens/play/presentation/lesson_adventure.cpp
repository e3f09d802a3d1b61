/*
 * Builds the end-of-lesson screen of a play lesson: a painted night sky, a panel of reward rules,
 * and a celebration card with rewards, statistics and confetti. showLessonCelebration() opens a
 * dialog and lets its caller build the card's inputs around a close callback. The card's
 * constructor reads the loosely typed reward record once into a CelebrationReward, and helper
 * functions append their sections to a single column in reading order. The card has no layout of
 * its own: it stretches sky, content and confetti over its whole area and takes its height from
 * the content's layout. The confetti starts on the first show and runs once.
 */
#include "app/screens/play/presentation/lesson_adventure.h"

#include "app/core/platform/ui_platform.h"
#include "app/core/variant_kind.h"
#include "app/features/gamification/arcade/razur_wallet.h"
#include "app/features/gamification/rewards/section_reward_feedback.h"
#include "app/screens/play/lesson_widgets.h"
#include "app/screens/play/presentation/lesson_dialog.h"
#include "app/screens/play/presentation/section_pending_rewards.h"
#include "app/utils/student_asset_utils.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace tessaly::play {

namespace {

const QColor kMint(0x5E, 0xEA, 0xD4);
const QColor kPurple(0x8B, 0x5C, 0xF6);
const QColor kGold(0xFF, 0xC8, 0x4B);
const QColor kLilac(0xC4, 0xB5, 0xFD);
const QColor kCream(0xFF, 0xF7, 0xE6);
const QString kCoin = QStringLiteral("assets/images/arcade/razur_coin.png");
const QString kAstronaut = QStringLiteral("assets/images/arcade/astronaut_cow.png");

// Loads the picture from the bundle folder on each call. A picture that can't be loaded comes back
// as a null pixmap, so callers test isNull() before scaling it.
QPixmap bundlePicture(const QString& asset) {
    return QPixmap(QDir(utils::AssetManifestCache::bundleFolder()).filePath(asset));
}

// Formats a colour for a style sheet, with alpha given as 0..1 and written on the 0..255 scale. An
// alpha of 0.10 gives 25.5, which is rounded to 26; the default 1.0 gives 255.
QString adventureRgba(const QColor& c, double alpha = 1.0) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(int(std::lround(alpha * 255)));
}

// Drops the fraction towards zero, so 12.9 becomes 12 and 0.6 becomes 0. A value that
// isNumberValue() rejects also counts as 0, so callers that must tell "no number" from zero have
// to check the value themselves.
qint64 truncated(const QVariant& v) {
    return isNumberValue(v) ? qint64(std::trunc(v.toDouble())) : 0;
}

// Accepts nothing but a real boolean. QVariant::toBool() alone would also turn the number 1 or the
// string "true" into true; here both are false, as is the invalid QVariant of a missing key.
bool exactlyTrue(const QVariant& v) {
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// Paints the confetti over the celebration while its animation runs.
class ConfettiLayer : public QWidget {
public:
    explicit ConfettiLayer(QWidget* parent) : QWidget(parent) {
        // The layer lies over the whole card, so without this it would swallow clicks meant for
        // the buttons below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Qt must not fill the layer's background, as the card has to stay visible between the
        // pieces.
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void setValue(double t) {
        t_ = t;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        LessonCelebration::paintConfetti(p, size(), t_);
    }

private:
    // 1 is the end of the run, where paintConfetti() draws nothing, so the layer stays empty until
    // the animation delivers its first value.
    double t_ = 1;
};

} // namespace

// `child` may be null, which leaves a pure background; the celebration card uses it that way and
// lays its content over the sky as a sibling.
LessonAdventureBackdrop::LessonAdventureBackdrop(QWidget* child, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

void LessonAdventureBackdrop::setCornerRadius(double radius) {
    radius_ = radius;
    update();
}

// Paints the sky from (0, 0) over `size`, with star and planet positions in proportion to it but
// radii in fixed pixels. The painter's pen, brush and antialiasing are left changed, so a caller
// that goes on painting must set its own.
void LessonAdventureBackdrop::paintSky(QPainter& p, const QSizeF& size) {
    const double w = size.width();
    const double h = size.height();
    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(0x0B, 0x10, 0x33));
    sky.setColorAt(0.5, QColor(0x1E, 0x3A, 0x8A));
    sky.setColorAt(1, QColor(0x0F, 0x3D, 0x3E));
    p.fillRect(QRectF(QPointF(0, 0), size), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The positions come from modular arithmetic instead of random numbers, so the stars stay in
    // place on each repaint. Star 0 sits at 19/101 of the width and 7/97 of the height, star 1 at
    // 92/101 and 38/97. As 101 and 97 are prime and there are only 45 stars, no two share an x or
    // a y.
    for (int i = 0; i < 45; ++i) {
        const double x = ((73 * i + 19) % 101) / 101.0 * w;
        const double y = ((31 * i + 7) % 97) / 97.0 * h;
        const bool bright = i % 3 == 0;
        QColor star(Qt::white);
        star.setAlphaF(bright ? 0.25 : 0.10);
        p.setBrush(star);
        const double r = bright ? 2 : 1;
        p.drawEllipse(QPointF(x, y), r, r);
    }
    // The centre lies 10 pixels beyond the right edge, so only the left part of the disc and its
    // ring shows. The glow further down is cut off by the left edge in the same way: centred at
    // -25 with radius 140, it reaches x = 115.
    const QPointF planet(w + 10, 0.27 * h);
    QColor disc = kMint;
    disc.setAlphaF(0.09);
    p.setBrush(disc);
    p.drawEllipse(planet, 110, 110);
    QColor ring = kMint;
    ring.setAlphaF(0.14);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ring, 3));
    p.drawEllipse(planet, 145, 37.5);
    QColor glow = kPurple;
    glow.setAlphaF(0.18);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(-25, 0.8 * h), 140, 140);
}

void LessonAdventureBackdrop::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // With a radius, the clip keeps the corners unpainted, so whatever lies behind the widget
    // shows there. At the default of no rounding the sky fills the full rectangle. The clip must
    // be set before paintSky(), which fills everything it is given.
    if (radius_ > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), radius_, radius_);
        p.setClipPath(clip);
    }
    paintSky(p, size());
}

LessonRazurGuide::LessonRazurGuide(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("LessonRazurGuide"));
    // The id selector keeps background and border on the panel itself. A plain QFrame selector
    // would also match the labels, since QLabel derives from QFrame, and draw a border around each
    // of them.
    setStyleSheet(QStringLiteral("#LessonRazurGuide { background: #0B1033; border-radius: 22px;"
                                 " border: 1px solid rgba(94, 234, 212, 89); }"
                                 " QLabel { color: white; background: transparent; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    auto* coin = new QLabel(this);
    coin->setObjectName(QStringLiteral("LessonRazurGuideCoin"));
    coin->setFixedSize(42, 42);
    const QPixmap picture = bundlePicture(kCoin);
    // Remembers whether the coin could be loaded. The label keeps its fixed 42 x 42 size either
    // way, so the text beside it doesn't move when the picture is missing.
    showsCoin_ = !picture.isNull();
    if (showsCoin_)
        coin->setPixmap(picture.scaled(42, 42, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    coin->setAccessibleName(QString());
    row->addWidget(coin, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("Learn. Grow. Earn Razur!"), this);
    title->setFont(lessonFont(QStringLiteral("Kids"), 21));
    title->setStyleSheet(QStringLiteral("color: #5EEAD4;"));
    auto* rules = new QLabel(QStringLiteral("Finish every activity: +10\n"
                                            "Accuracy 70% / 80% / 90%: +10 / +20 / +30"),
                             this);
    rules->setFont(lessonFont(QStringLiteral("Sen"), 14));
    auto* bonus = new QLabel(QStringLiteral("New reading level: +25 on your first lesson at 70% or "
                                            "more, after your starting level. Up to 100 lesson "
                                            "Razur a day."),
                             this);
    bonus->setWordWrap(true);
    bonus->setFont(lessonFont(QStringLiteral("Sen"), 13));
    bonus->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 178);"));
    column->addWidget(title);
    column->addWidget(rules);
    column->addWidget(bonus);
    row->addLayout(column, 1);
}

// Turns the record's status code into a sentence for the student. A missing or non-string status
// reads as still pending, while a code that isn't listed is returned unchanged and so appears on
// screen as it is; a new code needs its own case here.
QString lessonRewardStatusText(const QVariant& status) {
    if (status.typeId() != QMetaType::QString)
        return QStringLiteral("Reward confirmation pending");
    const QString code = status.toString();
    if (code == QStringLiteral("eligible"))
        return QStringLiteral("Completion reward confirmed");
    if (code == QStringLiteral("capped"))
        return QStringLiteral("Your daily or monthly Razur limit applied. XP still counts.");
    if (code == QStringLiteral("content_already_rewarded_today"))
        return QStringLiteral("This lesson content already earned rewards today.");
    if (code == QStringLiteral("completion_already_processed"))
        return QStringLiteral("This completion was already rewarded.");
    return code;
}

// ---- the celebration ----

namespace {

QLabel* addCelebrationText(QVBoxLayout* column, QWidget* parent, const QString& text,
                           const QFont& font, const QString& colour, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignHCenter);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    // texts() finds the card's lines by this property. A label made without it is displayed but
    // not reported there.
    l->setProperty("celebrationText", true);
    column->addWidget(l);
    return l;
}

QString celebrationDim() {
    return adventureRgba(Qt::white, 0.7);
}

// What the lesson's reward record says, read once for the card's sections.
struct CelebrationReward {
    QVariantMap reward;
    bool hasReward = false;
    bool newScheme = false;
    // Empty when the record holds no number, which differs from an award of 0: razurLineText()
    // then shows the status sentence instead of an amount.
    std::optional<qint64> awardedUnits;
    qint64 pendingXp = 0;
    qint64 pendingUnits = 0;
    qint64 pendingSections = 0;
    QString status;
    bool pending = false;

    // A missing record is read as an empty map, so the lookups below need no separate branch and
    // fall back to false, 0 or the pending sentence. Only hasReward still tells it from a record
    // that is present but empty.
    static CelebrationReward read(const std::optional<QVariantMap>& record) {
        CelebrationReward r;
        r.reward = record.value_or(QVariantMap());
        r.hasReward = record.has_value();
        r.newScheme = exactlyTrue(r.reward.value(QStringLiteral("newScheme")));
        const QVariant unitsValue = r.reward.value(QStringLiteral("awardedUnits"));
        r.awardedUnits =
            isNumberValue(unitsValue) ? std::optional<qint64>(truncated(unitsValue)) : std::nullopt;
        r.pendingXp = truncated(r.reward.value(QStringLiteral("pendingXp")));
        r.pendingUnits = truncated(r.reward.value(QStringLiteral("pendingRazurUnits")));
        r.pendingSections = truncated(r.reward.value(QStringLiteral("pendingSections")));
        r.status = lessonRewardStatusText(r.reward.value(QStringLiteral("status")));
        // Sections awaiting confirmation don't count here, so their line can appear without the
        // estimate panel. The amounts are already truncated: 0.6 pending XP has become 0 and
        // doesn't make the reward pending.
        r.pending = r.pendingXp >= 1 || r.pendingUnits > 0;
        return r;
    }
};

// `submitted` selects both the headline and the sentence under it, so the two can't disagree about
// whether the results were sent. Without the astronaut picture its label still takes up 132
// pixels.
void addCelebrationHeading(QVBoxLayout* column, QWidget* parent,
                           const LessonCelebrationInputs& in) {
    auto* astronaut = new QLabel(parent);
    astronaut->setFixedHeight(132);
    astronaut->setAlignment(Qt::AlignCenter);
    const QPixmap picture = bundlePicture(kAstronaut);
    if (!picture.isNull())
        astronaut->setPixmap(picture.scaledToHeight(132, Qt::SmoothTransformation));
    astronaut->setAccessibleName(QString());
    column->addWidget(astronaut);
    addCelebrationText(column, parent, QStringLiteral("MOO-velous work!"),
                       lessonFont(QStringLiteral("Kids"), 32), QStringLiteral("white"));
    column->addSpacing(10);
    addCelebrationText(column, parent,
                       in.submitted ? QStringLiteral("Lesson submitted!")
                                    : QStringLiteral("Lesson saved on this device"),
                       lessonFont(QStringLiteral("Sen"), 18, 800), adventureRgba(kMint));
    column->addSpacing(8);
    addCelebrationText(
        column, parent,
        in.submitted ? QStringLiteral("Your results are ready for your centre.")
                     : QStringLiteral("We’ll send your results when you’re connected. Razur is "
                                      "confirmed after syncing."),
        lessonFont(QStringLiteral("Sen"), 15), celebrationDim());
    column->addSpacing(20);
}

// Adds up to two independent blocks, each with its own spacing, so an absent one leaves no gap.
// With 40 pending XP and 2 pending sections both appear; with 0 XP, 0 units and 1 section only "1
// section awaiting reward confirmation" does.
void addPendingRewards(QVBoxLayout* column, QWidget* parent, const CelebrationReward& r) {
    if (r.pending) {
        column->addWidget(new SectionPendingRewards(
            gamification::SectionRewardFeedback::pending(
                QStringLiteral("Estimated rewards pending sync"), r.pendingXp, r.pendingUnits),
            false, parent));
        column->addSpacing(12);
    }
    if (r.pendingSections > 0) {
        addCelebrationText(
            column, parent,
            QString::number(r.pendingSections) +
                (r.pendingSections == 1 ? QStringLiteral(" section awaiting reward confirmation")
                                        : QStringLiteral(" sections awaiting reward confirmation")),
            lessonFont(QStringLiteral("Sen"), 14), celebrationDim(), "celebrationPendingSections");
        column->addSpacing(20);
    }
}

// Chooses the large line of the Razur box. Under the new scheme it is the formatted units, or the
// status sentence when there is no number. Otherwise a record gives its truncated "awarded" value,
// so 20.0 reads "+20 Razur", and no record at all reads "Razur awaiting sync".
QString razurLineText(const CelebrationReward& r) {
    if (r.newScheme)
        return r.awardedUnits
                   ? QStringLiteral("+") + arcade::DodarAderur::formatUnits(*r.awardedUnits) +
                         QStringLiteral(" Razur")
                   : r.status;
    return r.hasReward ? QStringLiteral("+") +
                             QString::number(truncated(r.reward.value(QStringLiteral("awarded")))) +
                             QStringLiteral(" Razur")
                       : QStringLiteral("Razur awaiting sync");
}

QFrame* razurBox(QWidget* parent, const CelebrationReward& r) {
    const QString navy = adventureRgba(LessonPalette::navy);
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("celebrationRazurBox"));
    box->setStyleSheet(
        QStringLiteral("#celebrationRazurBox { background: %1; border-radius: 22px; }"
                       " QLabel { background: transparent; }")
            .arg(adventureRgba(kCream)));
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(18, 18, 18, 18);
    boxColumn->setSpacing(0);
    const auto boxLine = [&](const QString& text, const QFont& font, const QString& colour,
                             const char* name = nullptr) {
        addCelebrationText(boxColumn, box, text, font, colour, name);
    };
    auto* coin = new QLabel(box);
    coin->setAlignment(Qt::AlignCenter);
    coin->setFixedHeight(48);
    const QPixmap coinPicture = bundlePicture(kCoin);
    if (!coinPicture.isNull())
        coin->setPixmap(coinPicture.scaledToHeight(48, Qt::SmoothTransformation));
    boxColumn->addWidget(coin);
    // This caption appears only beside an estimate panel, to keep the amount below it apart from
    // the estimated one above.
    if (r.pending)
        boxLine(QStringLiteral("Confirmed Razur"), lessonFont(QStringLiteral("Sen"), 14, 700),
                navy);
    boxLine(razurLineText(r), lessonFont(QStringLiteral("Kids"), 30), navy, "celebrationRazurLine");
    const QFont small = lessonFont(QStringLiteral("Sen"), 14);
    const QVariantMap& reward = r.reward;
    // The three branches explain the amount above them. A new-scheme record without units matches
    // none of them, because its status sentence is already the large line and would be repeated.
    // No record at all adds nothing either.
    if (!r.newScheme && r.hasReward && exactlyTrue(reward.value(QStringLiteral("eligible")))) {
        boxColumn->addSpacing(8);
        boxLine(QStringLiteral("Lesson +") + reward.value(QStringLiteral("base")).toString() +
                    QStringLiteral("  •  Accuracy +") +
                    reward.value(QStringLiteral("accuracyBonus")).toString(),
                small, navy);
        const QVariant bonus = reward.value(QStringLiteral("levelBonus"));
        if (isNumberValue(bonus) && bonus.toDouble() > 0)
            boxLine(QStringLiteral("New level bonus +25!"),
                    lessonFont(QStringLiteral("Sen"), 14, 800),
                    adventureRgba(LessonPalette::purple));
        if (exactlyTrue(reward.value(QStringLiteral("capped")))) {
            boxColumn->addSpacing(8);
            boxLine(QStringLiteral("Today’s 100 lesson Razur limit applied."), small, navy);
        }
    } else if (r.newScheme && r.awardedUnits) {
        boxLine(r.status, small, navy, "celebrationStatus");
    } else if (!r.newScheme && r.hasReward) {
        boxLine(QStringLiteral("Complete every activity with recorded answers to earn lesson "
                               "Razur."),
                small, navy);
    }
    return box;
}

QWidget* statChips(QWidget* parent, const LessonCelebrationInputs& in, const CelebrationReward& r) {
    auto* chips = new QWidget(parent);
    auto* flow = new FlowLayout(12, 8, Qt::AlignHCenter, chips);
    QStringList chipTexts;
    // A lesson marked as completion only has no accuracy chip. Otherwise `accuracy` is taken as a
    // percentage already and rounded to a whole number: 86.6 reads "87% accuracy".
    if (!exactlyTrue(r.reward.value(QStringLiteral("completionOnly"))))
        chipTexts << QString::number(std::lround(in.accuracy)) + QStringLiteral("% accuracy");
    // While rewards are pending the chip says "confirmed", so that this XP isn't mistaken for the
    // estimated XP in the panel above.
    chipTexts << (r.pending ? QStringLiteral("+%1 confirmed XP") : QStringLiteral("+%1 lesson XP"))
                     .arg(in.lessonXp);
    for (const QString& chipText : chipTexts) {
        auto* chip = new QLabel(chipText, chips);
        chip->setProperty("celebrationText", true);
        chip->setFont(lessonFont(QStringLiteral("Sen"), 14, QFont::Bold));
        chip->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 20px;"
                                           " padding: 10px 14px;")
                                .arg(adventureRgba(Qt::white, 0.10)));
        flow->addWidget(chip);
    }
    return chips;
}

// Both lines are optional, and each adds its spacing only together with its text, so a card
// without them closes up.
void addUnlockAndHighlights(QVBoxLayout* column, QWidget* parent,
                            const LessonCelebrationInputs& in) {
    if (in.unlockMessage) {
        column->addSpacing(18);
        addCelebrationText(column, parent, *in.unlockMessage,
                           lessonFont(QStringLiteral("Kids"), 24), adventureRgba(kMint));
    }
    if (!in.highlights.isEmpty()) {
        column->addSpacing(12);
        addCelebrationText(column, parent, in.highlights.join(QStringLiteral(" • ")),
                           lessonFont(QStringLiteral("Sen"), 14), QStringLiteral("white"));
    }
}

// The folded "My lesson results" rows; opening them changes the card's height.
void addLessonDetails(QVBoxLayout* column, QWidget* parent, const LessonCelebrationInputs& in,
                      QWidget* card) {
    // With nothing to show, the toggle is left out as well, instead of opening an empty list.
    if (in.details.isEmpty())
        return;
    column->addSpacing(12);
    auto* toggle = new QToolButton(parent);
    toggle->setObjectName(QStringLiteral("celebrationDetailsToggle"));
    toggle->setText(QStringLiteral("My lesson results"));
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(Qt::RightArrow);
    toggle->setCheckable(true);
    toggle->setFont(lessonFont(QStringLiteral("Sen"), 15, 700));
    toggle->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent;"
                                         " border: none; padding: 6px 0; }"));
    toggle->setProperty("celebrationText", true);
    column->addWidget(toggle);
    auto* rows = new QWidget(parent);
    rows->setObjectName(QStringLiteral("celebrationDetails"));
    auto* rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(0);
    const QFont small = lessonFont(QStringLiteral("Sen"), 14);
    const QString dim = celebrationDim();
    for (const auto& [label, value] : in.details) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 6, 0, 6);
        line->setSpacing(12);
        auto* l = new QLabel(label, rows);
        l->setWordWrap(true);
        l->setFont(small);
        l->setStyleSheet(QStringLiteral("color: %1;").arg(dim));
        auto* v = new QLabel(value, rows);
        v->setFont(small);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setStyleSheet(QStringLiteral("color: white;"));
        line->addWidget(l, 1);
        line->addWidget(v);
        rowColumn->addLayout(line);
    }
    // The rows start folded. A hidden widget takes no room in the layout, so the card's first
    // height doesn't include them.
    rows->hide();
    column->addWidget(rows);
    // The card is the context object, so the connection ends with it. Showing the rows changes
    // what heightForWidth() returns, and updateGeometry() makes the layout around the card ask
    // again; without it the card would keep its old height and squeeze the content.
    QObject::connect(toggle, &QToolButton::toggled, card, [card, toggle, rows](bool open) {
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        rows->setVisible(open);
        card->updateGeometry();
    });
}

// The callback is moved into the click handler and may be empty, in which case a click does
// nothing. The handler only calls it and closes nothing itself, so closing the dialog is up to
// `onDone`.
QPushButton* celebrationDoneButton(QWidget* parent, QWidget* card, std::function<void()> onDone) {
    auto* done = new QPushButton(card->style()->standardIcon(QStyle::SP_ArrowUp),
                                 QStringLiteral("Awesome!"), parent);
    done->setObjectName(QStringLiteral("celebrationDone"));
    done->setMinimumHeight(54);
    done->setFont(lessonFont(QStringLiteral("Sen"), 17, 800));
    done->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                       " border-radius: 16px; padding: 14px 16px; }")
                            .arg(adventureRgba(kMint), adventureRgba(LessonPalette::navy)));
    QObject::connect(done, &QPushButton::clicked, card, [onDone = std::move(onDone)] {
        if (onDone)
            onDone();
    });
    return done;
}

} // namespace

LessonCelebration::LessonCelebration(Inputs in, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lessonCelebration"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The card has no layout of its own that could announce this, so the policy flag is what makes
    // a surrounding layout call heightForWidth(). Without it the wrapped texts would be given the
    // height for the wrong width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto* sky = new LessonAdventureBackdrop(nullptr, this);
    sky->setCornerRadius(30);
    sky->setObjectName(QStringLiteral("lessonCelebrationSky"));
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("lessonCelebrationContent"));
    content_->setStyleSheet(QStringLiteral("#lessonCelebrationContent { background: transparent; }"
                                           " QLabel { background: transparent; }"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    // Read once and passed to the sections, so that they agree on what is pending and which scheme
    // applies.
    const CelebrationReward reward = CelebrationReward::read(in.reward);
    addCelebrationHeading(column, content_, in);
    addPendingRewards(column, content_, reward);
    column->addWidget(razurBox(content_, reward));
    column->addSpacing(16);
    column->addWidget(statChips(content_, in, reward));
    addUnlockAndHighlights(column, content_, in);
    addLessonDetails(column, content_, in, this);
    column->addSpacing(18);
    auto* done = celebrationDoneButton(content_, this, in.onDone);
    column->addWidget(done);
    // The button is the last item of a tall column; marking it lets a scrolling dialog bring it
    // into view on a small screen.
    keepInView(done);

    confetti_ = new ConfettiLayer(this);
    // Hidden until showEvent() starts the run, and left hidden for good when the platform asks for
    // less motion.
    confetti_->hide();
    sky->lower();
}

// Draws the pieces at time `t` of the run, 0..1, from `t` alone, so a frame can be painted in any
// order. They burst from a point 100 pixels below the top centre, and nothing is drawn once `t`
// reaches 1. The painter is returned as it was.
void LessonCelebration::paintConfetti(QPainter& p, const QSizeF& size, double t) {
    if (t >= 1)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor colours[] = {kMint, kGold, kLilac};
    for (int i = 0; i < kConfettiPieces; ++i) {
        // The angle in radians; successive pieces point 2.399 apart, which spreads them around the
        // circle.
        const double a = 2.399 * i;
        QColor c = colours[i % 3];
        // Opacity falls evenly, to 0.75 at t = 0.25. The clamp keeps a `t` below 0 from asking for
        // more than full opacity.
        c.setAlphaF(float(std::clamp(1 - t, 0.0, 1.0)));
        // The speed varies with the piece, from 100 to 244 pixels per run, and the t * t term adds
        // a growing fall. Piece 0 at t = 0.5 has angle 0 and distance 50, so it lies 50 pixels
        // right of the middle at y = 100 + 0 + 50 = 150.
        const double d = (100 + 24 * (i % 7)) * t;
        const QPointF centre(size.width() / 2 + std::cos(a) * d,
                             100 + std::sin(a) * d + 200 * t * t);
        // Saved for each piece, since otherwise its translation and rotation would add to those of
        // the next one.
        p.save();
        p.translate(centre);
        p.rotate(qRadiansToDegrees(a + 4 * t));
        p.setBrush(c);
        p.drawRoundedRect(QRectF(-3, -5, 6, 10), 2, 2);
        p.restore();
    }
    p.restore();
}

// False before the first show and under reduced motion as well, when no animation has been
// created.
bool LessonCelebration::confettiRunning() const {
    return animation_ && animation_->state() == QAbstractAnimation::Running;
}

// Collects the tagged labels and the details toggle that aren't hidden themselves. The detail rows
// carry no tag, so they are left out even when unfolded.
QStringList LessonCelebration::texts() const {
    QStringList out;
    const auto children = content_->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (!w->property("celebrationText").toBool() || w->isHidden())
            continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            out << l->text();
        else if (auto* b = qobject_cast<QToolButton*>(w))
            out << b->text();
    }
    return out;
}

// The content fills the card exactly, so its layout's height at this width is the card's height.
// Margins are included, and a narrower card comes out taller because its texts wrap.
int LessonCelebration::heightForWidth(int width) const {
    QLayout* layout = content_->layout();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                       : layout->totalSizeHint().height();
}

QSize LessonCelebration::sizeHint() const {
    // The same 560 as the dialog's maximum width in showLessonCelebration(), so the preferred
    // height is worked out for the widest card it shows; change both together.
    return {560, heightForWidth(560)};
}

void LessonCelebration::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the card again, for example after it was hidden, must not replay the confetti. The
    // flag is set before the motion check, so a first show under reduced motion counts too.
    if (started_)
        return;
    started_ = true;
    if (platform::reduceMotion()) {
        // Jumps to the end state; the layer stays hidden and no animation is created.
        t_ = 1;
        return;
    }
    // The constructor makes confetti_ a ConfettiLayer, which is what this cast relies on. The
    // class has no Q_OBJECT macro, so qobject_cast can't be used for it.
    auto* layer = static_cast<ConfettiLayer*>(confetti_);
    layer->show();
    layer->raise();
    animation_ = new QVariantAnimation(this);
    // Both ends are doubles so that the values in between are fractions; integer ends would be
    // interpolated as whole numbers.
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(kConfettiMs);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this, layer](const QVariant& v) {
        t_ = v.toDouble();
        layer->setValue(t_);
    });
    // Takes the layer off the card after the last frame, so it is no longer painted.
    connect(animation_, &QVariantAnimation::finished, layer, &QWidget::hide);
    animation_->start();
}

void LessonCelebration::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Stands in for a layout: each direct child widget gets the card's full area, hidden ones
    // included, so the confetti has its size before it is shown. Any further widget belongs inside
    // content_, or it would be stretched over the card as well. The cast skips children that
    // aren't widgets, such as the animation.
    for (QObject* child : children()) {
        if (auto* w = qobject_cast<QWidget*>(child))
            w->setGeometry(rect());
    }
}

// Opens the card in a dialog over `page` and finishes once the dialog has closed. A QCoro task
// runs at once up to its first wait, so the dialog is already open when the caller gets the task.
// `build` receives the close callback and normally puts it into `onDone`.
QCoro::Task<void>
showLessonCelebration(QWidget* page,
                      std::function<LessonCelebrationInputs(std::function<void()> close)> build) {
    LessonDialog::Options options;
    options.insets = QMargins(16, 24, 16, 24);
    options.maxWidth = 560;
    // Escape doesn't dismiss the celebration; the callback handed to `build` is the way to close
    // it from the card.
    options.escapeCloses = false;
    auto* dialog = new LessonDialog(page, options);
    dialog->setObjectName(QStringLiteral("lessonCelebrationDialog"));
    QPointer<LessonDialog> d(dialog);
    // The callback may outlive the dialog in whatever `build` stores it in. The QPointer turns
    // null when the dialog is destroyed, so a late call does nothing.
    std::function<void()> close = [d] {
        if (d)
            d->close();
    };
    dialog->setContent(new LessonCelebration(build(std::move(close))));
    dialog->open();
    auto closed = LessonDialog::waitClosed(dialog->state());
    co_await std::move(closed);
}

} // namespace tessaly::play

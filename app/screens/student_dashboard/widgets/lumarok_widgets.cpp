/*
 * Provides the shared building blocks of the dashboard: painted panels, a busy button, chips,
 * headings, a hero banner, a collapsible settings station and metric tiles. Colours come from the
 * view scope around a widget, so many of them are set at construction and again on show, when the
 * widget sits in its final tree. Texts come either from the caller or from a copy callback that
 * refills the labels. Animation lengths for the station pass through one helper that returns zero
 * under reduced motion, and its users then jump straight to the end state.
 */
#include "app/screens/student_dashboard/widgets/lumarok_widgets.h"

#include "app/core/platform/ui_platform.h"
#include "app/screens/gamification/arcade/lumarok_backdrop.h"
#include "app/screens/gamification/lumarok/lumarok_look.h"
#include "app/screens/student_dashboard/widgets/lumarok_copy.h"
#include "app/ui/theme.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tessaly::student_dashboard {

using shared::DashboardPalette;
using shared::DashboardViewMode;
using shared::DashboardViewScope;
namespace look = gamification::lumarok_look;

namespace {

const QColor kHeroInk{0xF5, 0xF3, 0xFF};
const QColor kHeroMuted{0xC1, 0xBD, 0xD7};
const QColor kChipFill{0x10, 0x1A, 0x34, 0xD9};

// Keeps the alpha, which a plain hex name would drop. White with alpha 40 becomes "rgba(255, 255,
// 255, 0.157)".
QString colourCss(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF(), 0, 'f', 3);
}

// Replaces the label's whole style sheet. The transparent background lets the hand-painted panel
// behind it show through.
void paintLabel(QLabel* label, const QColor& colour) {
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(colourCss(colour)));
}

// The label has no parent yet; the layout it is added to gives it one. Plain text format makes
// markup in a name or story label appear literally instead of being rendered.
QLabel* textLabel(const QString& text, const QFont& font, bool wrap = true) {
    auto* l = new QLabel(text);
    l->setFont(font);
    l->setWordWrap(wrap);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

// fromRgba() keeps the alpha byte of the constant, which the QColor constructor for a plain QRgb
// would ignore.
QColor lumarokSurface(QWidget* context) {
    return QColor::fromRgba(lumarokClassic(context) ? lumarok::kClassicSurface
                                                    : lumarok::kColourfulSurface);
}

// The answer depends on where the context widget sits in the tree, so it can change once the
// widget is put inside a scope. Ask again on show or on a look change rather than storing it.
bool lumarokClassic(QWidget* context) {
    return DashboardViewScope::of(context).mode == DashboardViewMode::classic;
}

// Callers treat 0 as "do not animate" and must set the end state themselves, since no animation
// will deliver it.
int lumarokMotionMs(int ms) {
    return platform::reduceMotion() ? 0 : ms;
}

// ---- panel ------------------------------------------------------------------------------------

LumarokPanel::LumarokPanel(QWidget* parent) : QWidget(parent) {}

// An empty fill brings back the surface of the current look. A set fill also switches the border
// to translucent white in paintEvent().
void LumarokPanel::setFill(std::optional<QColor> fill) {
    fill_ = std::move(fill);
    update();
}

// Two steps are needed: restyle() recolours the child widgets, while update() repaints the box
// that the panel draws itself.
void LumarokPanel::dashboardLookChanged() {
    restyle();
    update();
}

// At construction the panel may not yet be inside its view scope, so colours picked then can be
// those of another look. Subclasses rely on this second restyle() and must cope with it running on
// every show.
void LumarokPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    restyle();
}

void LumarokPanel::paintEvent(QPaintEvent*) {
    const DashboardPalette& palette = DashboardViewScope::paletteOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-pixel inset centres the 1 pixel border on whole pixels, so it is neither blurred
    // nor cut off at the widget's edge.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22, 22);
    p.fillPath(box, fill_.value_or(lumarokSurface(this)));
    p.setPen(QPen(fill_ ? QColor(255, 255, 255, 40) : palette.panelBorder, 1));
    p.drawPath(box);
}

// ---- journey button ---------------------------------------------------------------------------

LumarokJourneyButton::LumarokJourneyButton(std::function<void()> action, bool busy, QWidget* parent)
    : QPushButton(parent), action_(std::move(action)), busy_(busy) {
    setCursor(Qt::PointingHandCursor);
    setFont(look::bodyFont(15, QFont::Bold));
    setMinimumHeight(48);
    // The radius of 24 is half the minimum height, which gives round ends. The wider left padding
    // in the disabled state makes room for the busy ring, which paintEvent() draws from x = 20 to
    // 36.
    setStyleSheet(QStringLiteral(
        "QPushButton { background: #FFD166; color: #1B163A; border: none; border-radius: 24px; "
        "padding: 10px 22px 10px 22px; }"
        "QPushButton:hover { background: #FFDC85; }"
        "QPushButton:disabled { background: rgba(255, 209, 102, 0.45); "
        "color: rgba(27, 22, 58, 0.6); padding-left: 44px; }"));
    spinner_.setStartValue(0.0);
    spinner_.setEndValue(360.0);
    spinner_.setDuration(900);
    // Loops until it is stopped; retext() stops it when the button is no longer busy.
    spinner_.setLoopCount(-1);
    connect(&spinner_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        spin_ = v.toDouble();
        update();
    });
    // An empty action is allowed and makes a click do nothing.
    connect(this, &QPushButton::clicked, this, [this] {
        if (!busy_ && action_)
            action_();
    });
    // Both texts are kept, so a later change of the busy state can swap them without looking up
    // the copy again.
    bindLumarokCopy(this, [this](const support::CopyLookup& copy) {
        go_ = copy.text("journey.go");
        wait_ = copy.text("journey.busy");
        retext();
    });
}

void LumarokJourneyButton::setBusy(bool busy) {
    if (busy == busy_)
        return;
    busy_ = busy;
    retext();
}

// Brings the enabled state, text, icon and spinner in line with busy_. It runs on a copy change as
// well as a busy change, and starting a spinner that already runs has no effect. Under reduced
// motion the spinner stays off, so the ring is drawn but stands still.
void LumarokJourneyButton::retext() {
    setEnabled(!busy_);
    setText(busy_ ? wait_ : go_);
    setIcon(busy_ ? QIcon() : ui::glyphIcon(QStringLiteral("🚀"), 20));
    if (busy_ && lumarokMotionMs(900) > 0)
        spinner_.start();
    else
        spinner_.stop();
}

void LumarokJourneyButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!busy_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(20, height() / 2.0 - 8, 16, 16);
    p.setPen(QPen(QColor(27, 22, 58, 150), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The minus sign
    // makes the ring turn clockwise: spin_ = 90 starts it at -1440, which is six o'clock. The span
    // of 270 degrees leaves a quarter open, so that the turning can be seen.
    p.drawArc(ring, int(-spin_ * 16), 270 * 16);
}

// ---- chip, eyebrow, heading -------------------------------------------------------------------

LumarokChip::LumarokChip(QString icon, QString text, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 7, 14, 7);
    row->setSpacing(8);
    icon_ = textLabel(icon, look::bodyFont(15), false);
    text_ = textLabel(text, look::bodyFont(14, QFont::DemiBold));
    paintLabel(icon_, kHeroInk);
    paintLabel(text_, kHeroInk);
    // The label already has its text; this call adds the minimum width that goes with it.
    setText(text);
    // Top alignment keeps the icon beside the first line when the text wraps.
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addWidget(text_, 1);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

void LumarokChip::setText(const QString& text) {
    text_->setText(text);
    // Word-wrapped labels ask for little width: keep short texts on one line.
    text_->setMinimumWidth(std::min(text_->fontMetrics().horizontalAdvance(text) + 2, 240));
}

QString LumarokChip::text() const {
    return text_->text();
}

void LumarokChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.fillPath(box, kChipFill);
    p.setPen(QPen(QColor(255, 255, 255, 36), 1));
    p.drawPath(box);
}

LumarokEyebrow::LumarokEyebrow(QString text, std::optional<QColor> colour, QWidget* parent)
    : QLabel(text.toUpper(), parent), colour_(std::move(colour)) {
    QFont f = look::bodyFont(11.5, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    // Texts set later through setText() do not pass through toUpper(), so the font does the
    // capitals for them.
    f.setCapitalization(QFont::AllUppercase);
    setFont(f);
    setWordWrap(true);
    restyle();
}

void LumarokEyebrow::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    restyle();
}

// A colour given to the constructor wins in every look; without one the label follows the
// secondary text colour of the palette.
void LumarokEyebrow::restyle() {
    paintLabel(this, colour_.value_or(DashboardViewScope::paletteOf(this).textSecondary));
}

LumarokSectionHeading::LumarokSectionHeading(QWidget* parent) : QWidget(parent) {
    // The labels are created here, so this must come before anything that sets their text.
    build();
    bindLumarokCopy(this, [this](const support::CopyLookup& copy) {
        eyebrow_->setText(copy.text("heading.eyebrow"));
        title_->setText(copy.text("heading.title"));
        subtitle_->setText(copy.text("heading.subtitle"));
    });
}

// Takes fixed texts and binds no copy callback, so a language change does not alter this heading.
LumarokSectionHeading::LumarokSectionHeading(QString eyebrow, QString title, QString subtitle,
                                             QWidget* parent)
    : QWidget(parent) {
    build();
    eyebrow_->setText(eyebrow);
    title_->setText(title);
    subtitle_->setText(subtitle);
}

void LumarokSectionHeading::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(4);
    eyebrow_ = new LumarokEyebrow(QString());
    title_ = textLabel(QString(), look::displayFont(26));
    subtitle_ = textLabel(QString(), look::bodyFont(14));
    column->addWidget(eyebrow_);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    restyle();
}

QString LumarokSectionHeading::titleText() const {
    return title_->text();
}

QString LumarokSectionHeading::subtitleText() const {
    return subtitle_->text();
}

void LumarokSectionHeading::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    restyle();
}

// The eyebrow is left out because it recolours itself on show.
void LumarokSectionHeading::restyle() {
    const DashboardPalette& palette = DashboardViewScope::paletteOf(this);
    paintLabel(title_, palette.textPrimary);
    paintLabel(subtitle_, palette.textSecondary);
}

// ---- hero -------------------------------------------------------------------------------------

LumarokHero::LumarokHero(Inputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs)) {
    row_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    row_->setContentsMargins(28, 28, 28, 28);

    identityColumn_ = new QWidget;
    auto* identity = new QVBoxLayout(identityColumn_);
    identity->setContentsMargins(0, 0, 0, 0);
    identity->setSpacing(12);
    if (in_.identityPanel)
        identity->addWidget(in_.identityPanel, 0, Qt::AlignHCenter);
    // The hero is dark in both looks, so the identity gets a colourful scope of its own. Widgets
    // inside that ask for their scope then find that mode even when the dashboard is classic.
    if (in_.identity)
        identity->addWidget(new DashboardViewScope(DashboardViewMode::colourful, in_.identity), 0,
                            Qt::AlignHCenter);

    text_ = new QWidget;
    auto* column = new QVBoxLayout(text_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    eyebrow_ = textLabel(QString(), look::bodyFont(12, QFont::Bold));
    // font() returns a copy, so the changed spacing has to be set back on the label.
    QFont eyebrowFont = eyebrow_->font();
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.8);
    eyebrow_->setFont(eyebrowFont);
    paintLabel(eyebrow_, kHeroMuted);
    title_ = textLabel(QString(), look::displayFont(30));
    paintLabel(title_, kHeroInk);
    vessa_ = textLabel(QString(), look::bodyFont(16, QFont::DemiBold));
    paintLabel(vessa_, lumarok::kYellow);
    greeting_ = textLabel(QString(), look::bodyFont(15));
    paintLabel(greeting_, kHeroInk);
    levelChip_ = new LumarokChip(QStringLiteral("🌍"), QString());
    storyChip_ = new LumarokChip(QStringLiteral("📚"), QString());
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addWidget(levelChip_);
    chips->addWidget(storyChip_);
    // Takes up the spare width, which keeps the chips together on the left.
    chips->addStretch(1);
    button_ = new LumarokJourneyButton(in_.play, in_.busy);
    column->addWidget(eyebrow_);
    column->addWidget(title_);
    column->addWidget(vessa_);
    column->addWidget(greeting_);
    column->addLayout(chips);
    column->addSpacing(6);
    column->addWidget(button_, 0, Qt::AlignLeft);

    row_->addWidget(identityColumn_);
    row_->addWidget(text_);
    // Starts narrow, so direction, stretch and title font are set before the first resize event
    // picks the real arrangement.
    arrange(false);

    bindLumarokCopy(this, [this](const support::CopyLookup& copy) {
        // Remembered so that the setters can rebuild the texts later without waiting for a copy
        // change.
        afrikaans_ = copy.isAfrikaans();
        retext();
    });
}

// Writes all texts again from in_, whichever value changed. A name that is empty or made of spaces
// falls back to the explorer text in both the title and the greeting.
void LumarokHero::retext() {
    const support::CopyLookup copy = lumarokCopy(afrikaans_);
    const QString name = shownName().isEmpty() ? copy.text("hero.explorer") : shownName();
    eyebrow_->setText(copy.text("hero.eyebrow"));
    title_->setText(copy.text("hero.title").arg(name));
    vessa_->setText(copy.text("hero.vessa"));
    greeting_->setText(copy.text("hero.ready").arg(name));
    levelChip_->setText(copy.text("hero.level").arg(in_.level));
    storyChip_->setText(in_.storyLabel.isEmpty() ? copy.text("hero.noStory") : in_.storyLabel);
}

void LumarokHero::setName(const QString& name) {
    if (name == in_.name)
        return;
    in_.name = name;
    retext();
}

void LumarokHero::setStoryLabel(const QString& storyLabel) {
    if (storyLabel == in_.storyLabel)
        return;
    in_.storyLabel = storyLabel;
    retext();
}

void LumarokHero::setLevel(const QString& level) {
    if (level == in_.level)
        return;
    in_.level = level;
    retext();
}

QString LumarokHero::shownName() const {
    return in_.name.trimmed();
}

// Runs on every resize, so it leaves early when the arrangement stays the same. The arranged_ flag
// lets the very first call through, even if wide_ already has the requested value.
void LumarokHero::arrange(bool wide) {
    if (arranged_ && wide == wide_)
        return;
    arranged_ = true;
    wide_ = wide;
    // Wide: the identity to the right of the text (6 : 5); narrow: centred above it.
    row_->setDirection(wide ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom);
    row_->setSpacing(wide ? 16 : 24);
    row_->setStretchFactor(identityColumn_, wide ? 5 : 0);
    row_->setStretchFactor(text_, wide ? 6 : 0);
    row_->setAlignment(identityColumn_, wide ? Qt::AlignVCenter : Qt::AlignHCenter);
    title_->setFont(look::displayFont(wide ? 40 : 30));
}

// Qt reports -1 here for a font that was sized in points.
int LumarokHero::titlePixels() const {
    return title_->font().pixelSize();
}

QString LumarokHero::titleText() const {
    return title_->text();
}

QString LumarokHero::greetingText() const {
    return greeting_->text();
}

QStringList LumarokHero::chipTexts() const {
    return {levelChip_->text(), storyChip_->text()};
}

// The button ignores a repeated value, so its spinner is not disturbed.
void LumarokHero::setBusy(bool busy) {
    in_.busy = busy;
    button_->setBusy(busy);
}

// Answers for the arrangement now in force, which resizeEvent() chooses from the actual width.
int LumarokHero::heightForWidth(int width) const {
    return row_->heightForWidth(width);
}

// Works out the identity's share without asking the layout, so the margins of 28, the gap of 16
// and the ratio 5 : 6 must match the constructor and arrange(). A wide hero of 1172 gives (1172 -
// 56 - 16) * 5 / 11 = 500; a narrow one of 400 gives 344.
int LumarokHero::identityWidthFor(int width) {
    constexpr int kMargins = 2 * 28;
    if (width >= kWideFrom)
        return std::max(0, (width - kMargins - 16) * 5 / 11);
    return std::max(0, width - kMargins);
}

void LumarokHero::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(width() >= kWideFrom);
    const int identity = identityWidthFor(width());
    // The new width is stored before the signal goes out, so a listener that causes another resize
    // is compared with the current value. Resizes that leave the share unchanged send nothing.
    if (std::exchange(identityWidth_, identity) != identity)
        Q_EMIT identityWidthChanged(identity);
}

void LumarokHero::paintEvent(QPaintEvent*) {
    // Its own dark look in both dashboard looks.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 28, 28);
    // Runs from the top left to the bottom right corner, so its angle follows the shape of the
    // hero.
    QLinearGradient sky(0, 0, width(), height());
    sky.setColorAt(0, QColor(0x1B, 0x1F, 0x4B));
    sky.setColorAt(1, QColor(0x0E, 0x15, 0x30));
    p.fillPath(box, sky);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawPath(box);
}

// ---- settings station -------------------------------------------------------------------------

namespace {

// The station's body area: shows the top part of its child, as much of it as the opening
// fraction allows, so the body grows and shrinks from its top edge.
class StationBodyArea : public QWidget {
public:
    explicit StationBodyArea(QWidget* parent = nullptr) : QWidget(parent) {
        // A fixed vertical policy makes the layout use exactly the height computed below.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The area becomes the child's parent and so owns it. Reparenting also hides a widget, which
    // is why the caller has to show it afterwards.
    void setChild(QWidget* child) {
        child_ = child;
        child->setParent(this);
        place();
        updateGeometry();
    }
    // Moves nothing itself: updateGeometry() makes the outer layout ask for the height again, and
    // the resize that follows does the rest.
    void setOpen(double open) {
        open_ = open;
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // With a child 300 pixels tall and open_ at 0.5 the area is 150 tall. The child keeps its full
    // height and is clipped.
    int heightForWidth(int width) const override {
        return int(std::lround(childHeight(width) * open_));
    }
    QSize sizeHint() const override {
        return {child_ ? child_->sizeHint().width() : 0, heightForWidth(width())};
    }
    QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    // There is no layout here to react when the child's size needs change, so the request is
    // handled by hand: give the child its new height, then pass the change outward.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) {
            place();
            updateGeometry();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    // Children with wrapped text depend on the width; others use their size hint. Without a child
    // the height is 0.
    int childHeight(int width) const {
        if (!child_)
            return 0;
        return child_->hasHeightForWidth() ? child_->heightForWidth(width)
                                           : child_->sizeHint().height();
    }
    // Uses the full height whatever the opening fraction is, so the content does not get squeezed
    // during the animation.
    void place() {
        if (child_)
            child_->setGeometry(0, 0, width(), childHeight(width()));
    }
    QWidget* child_ = nullptr;
    double open_ = 0;
};

} // namespace

LumarokStationHeader::LumarokStationHeader(QString title, QString subtitle, QString eyebrow,
                                           QString icon, QColor accent, QWidget* parent)
    : QAbstractButton(parent), title_(std::move(title)), subtitle_(std::move(subtitle)),
      eyebrow_(std::move(eyebrow)), icon_(std::move(icon)), accent_(std::move(accent)) {
    setCursor(Qt::PointingHandCursor);
    // A click flips the checked state by itself; setExpanded() then sets it to match the station.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&chevron_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        turn_ = v.toDouble();
        update();
    });
    bindLumarokCopy(this, [this](const support::CopyLookup& copy) {
        setAccessibleName(copy.text("station.settings").arg(title_));
    });
}

// Starting from turn_ lets a reversal carry on from the present angle: closing at 0.4 runs from
// 0.4 to 0 instead of jumping to 1 first. With no motion the final angle is set directly and needs
// its own update().
void LumarokStationHeader::setExpanded(bool expanded) {
    expanded_ = expanded;
    setChecked(expanded);
    chevron_.stop();
    const int ms = lumarokMotionMs(lumarok::kStationMs);
    if (ms == 0) {
        turn_ = expanded ? 1 : 0;
        update();
        return;
    }
    chevron_.setDuration(ms);
    chevron_.setStartValue(turn_);
    chevron_.setEndValue(expanded ? 1.0 : 0.0);
    chevron_.start();
}

QSize LumarokStationHeader::sizeHint() const {
    // The extra 20 pixels hold the subtitle row.
    return {320, subtitle_.isEmpty() ? 64 : 84};
}

void LumarokStationHeader::paintEvent(QPaintEvent*) {
    const DashboardPalette& palette = DashboardViewScope::paletteOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The button is painted entirely by hand, so keyboard focus has to be drawn here too.
    if (hasFocus()) {
        p.setPen(QPen(accent_, 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    }
    const QRectF tile(0, (height() - 48) / 2.0, 48, 48);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 14, 14);
    p.fillPath(tilePath, palette.surfaceFor(accent_, 0.24));
    p.setFont(look::bodyFont(22));
    p.setPen(accent_);
    p.drawText(tile, Qt::AlignCenter, icon_);

    const double left = tile.right() + 14;
    // Keeps 40 pixels free for the chevron, whose centre is 18 pixels from the right edge.
    const double right = width() - 40;
    // Centres the text block. At the hinted heights of 64 and 84 both cases start at y = 10, with
    // the title at 27 and the subtitle, if there is one, at 53.
    double y = (height() - (subtitle_.isEmpty() ? 44 : 64)) / 2.0;
    QFont small = look::bodyFont(11, QFont::Bold);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    p.setFont(small);
    p.setPen(palette.textSecondary);
    p.drawText(QRectF(left, y, right - left, 16), Qt::AlignLeft | Qt::AlignVCenter,
               eyebrow_.toUpper());
    y += 17;
    p.setFont(look::displayFont(19));
    p.setPen(palette.textPrimary);
    // The metrics come from the painter's font, so the font must be set before the text is
    // shortened.
    p.drawText(QRectF(left, y, right - left, 26), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(title_, Qt::ElideRight, int(right - left)));
    y += 26;
    if (!subtitle_.isEmpty()) {
        p.setFont(look::bodyFont(13));
        p.setPen(palette.textSecondary);
        p.drawText(QRectF(left, y, right - left, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(p.font()).elidedText(subtitle_, Qt::ElideRight, int(right - left)));
    }

    // The chevron turns half a turn as the station opens.
    p.translate(width() - 18, height() / 2.0);
    p.rotate(180 * turn_);
    p.setPen(QPen(palette.textSecondary, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF chevron[3] = {{-6, -3}, {0, 3}, {6, -3}};
    p.drawPolyline(chevron, 3);
}

LumarokSettingsPanel::LumarokSettingsPanel(Inputs inputs, QWidget* parent)
    : LumarokPanel(parent), in_(std::move(inputs)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(10);
    header_ = new LumarokStationHeader(in_.title, in_.subtitle, in_.eyebrow, in_.icon, in_.accent);
    column->addWidget(header_);
    if (in_.headerExtra)
        column->addWidget(in_.headerExtra);
    // Starts closed and empty; the body is created when the station is first opened. The slots
    // cast area_ back to this type, so it must not hold any other widget.
    area_ = new StationBodyArea;
    column->addWidget(area_);
    connect(header_, &QAbstractButton::clicked, this, [this] { toggle(); });
    connect(&grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        static_cast<StationBodyArea*>(area_)->setOpen(v.toDouble());
    });
    connect(&grow_, &QVariantAnimation::finished, this, [this] { settle(); });
}

// Opens the station from code and does nothing if it is already open, whereas toggle() would close
// it.
void LumarokSettingsPanel::reveal() {
    if (expanded_)
        return;
    expanded_ = true;
    bodyBuilt_ = true;
    apply();
}

void LumarokSettingsPanel::toggle() {
    if (expanded_) {
        // Leave an edited field before it is hidden, so it finishes its edit.
        QWidget* focused = QApplication::focusWidget();
        // The header keeps its focus, so the keyboard can open and close the station repeatedly.
        if (focused && focused != header_)
            focused->clearFocus();
    }
    expanded_ = !expanded_;
    bodyBuilt_ = true;
    apply();
}

int LumarokSettingsPanel::bodyAreaHeight() const {
    return area_->height();
}

// Carries out the state held in expanded_ and bodyBuilt_. The body is built first, because its
// height is what the opening animation scales, and it is shown after setChild(), which leaves it
// hidden.
void LumarokSettingsPanel::apply() {
    auto* area = static_cast<StationBodyArea*>(area_);
    // The factory runs once if it returns a widget, and closing keeps that widget. After a null
    // result it is asked again on the next call.
    if (bodyBuilt_ && !body_ && in_.body) {
        body_ = in_.body();
        if (body_)
            area->setChild(body_);
    }
    header_->setExpanded(expanded_);
    if (expanded_ && body_) {
        body_->show();
        // Animations paused while closed go on where they stopped.
        for (QAbstractAnimation* a : body_->findChildren<QAbstractAnimation*>())
            if (a->state() == QAbstractAnimation::Paused)
                a->resume();
    }
    grow_.stop();
    const int ms = lumarokMotionMs(lumarok::kStationMs);
    const double target = expanded_ ? 1.0 : 0.0;
    if (ms == 0) {
        area->setOpen(target);
        // No animation runs in this case, so its finished signal cannot do this.
        settle();
    } else {
        grow_.setDuration(ms);
        // Continues from the height reached so far when the direction is reversed midway. Before
        // the first run there is no current value, so it starts at the opposite end: 0 when
        // opening, 1 when closing.
        grow_.setStartValue(grow_.currentValue().isValid() ? grow_.currentValue().toDouble()
                                                           : 1.0 - target);
        grow_.setEndValue(target);
        grow_.start();
    }
    // Sent when the change begins; with motion on, the area is still growing or shrinking at this
    // point.
    emit expandedChanged(expanded_);
}

// Runs at the end of both directions but acts after closing. Hiding waits until then so that the
// body stays visible while it shrinks, and a hidden body is also skipped by the Tab key. Pausing
// stops its animations from running unseen.
void LumarokSettingsPanel::settle() {
    if (expanded_ || !body_)
        return;
    for (QAbstractAnimation* a : body_->findChildren<QAbstractAnimation*>())
        if (a->state() == QAbstractAnimation::Running)
            a->pause();
    body_->hide();
}

// ---- metric tile ------------------------------------------------------------------------------

QString LumarokMetricTile::shownValue(const QString& value) {
    if (value == QLatin1String("--") || value == QLatin1String("N/A"))
        return QStringLiteral("—");
    return value;
}

// Gives a fraction for texts that end in a percent sign: "85%" gives 0.85 and "120%" is held at
// 1.0. Texts without the sign or without a readable number give no value, and so no bar.
std::optional<double> LumarokMetricTile::progressOf(const QString& value) {
    if (!value.endsWith(QLatin1Char('%')))
        return std::nullopt;
    QString rest = value;
    rest.remove(QLatin1Char('%'));
    bool ok = false;
    const double p = rest.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(p))
        return std::nullopt;
    return std::clamp(p / 100.0, 0.0, 1.0);
}

LumarokMetricTile::LumarokMetricTile(QString value, QString label, QString caption, QString icon,
                                     QColor accent, QWidget* parent)
    : LumarokPanel(parent), accent_(std::move(accent)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    icon_ = textLabel(icon, look::bodyFont(18), false);
    icon_->setFixedSize(36, 36);
    icon_->setAlignment(Qt::AlignCenter);
    label_ = textLabel(label, look::bodyFont(13, QFont::DemiBold));
    value_ = textLabel(shownValue(value), look::bodyFont(26, QFont::Bold));
    column->addWidget(icon_);
    column->addWidget(label_);
    column->addWidget(value_);
    // Reads the original value, not the shown one. Without a percentage bar_ stays null, which
    // restyle() checks.
    if (const auto progress = progressOf(value)) {
        bar_ = new QProgressBar;
        // A thousand steps keep tenths of a percent: "72.5%" sets the bar to 725.
        bar_->setRange(0, 1000);
        bar_->setValue(int(std::lround(*progress * 1000)));
        bar_->setTextVisible(false);
        bar_->setFormat(value);
        bar_->setFixedHeight(8);
        // The bar shows no text of its own, so screen readers get the label and the value from
        // here.
        bar_->setAccessibleName(label);
        bar_->setAccessibleDescription(value);
        column->addWidget(bar_);
    }
    caption_ = textLabel(caption, look::bodyFont(12));
    caption_->setVisible(!caption.isEmpty());
    column->addWidget(caption_);
    column->addStretch(1);
    restyle();
}

QString LumarokMetricTile::valueText() const {
    return value_->text();
}

QString LumarokMetricTile::labelText() const {
    return label_->text();
}

QString LumarokMetricTile::captionText() const {
    return caption_->text();
}

// The accent stays the same in every look, while the tints behind the icon and the bar are taken
// from the current palette.
void LumarokMetricTile::restyle() {
    const DashboardPalette& palette = DashboardViewScope::paletteOf(this);
    paintLabel(label_, palette.textSecondary);
    paintLabel(value_, palette.textPrimary);
    paintLabel(caption_, palette.textSecondary);
    icon_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px;")
                             .arg(colourCss(accent_), colourCss(palette.surfaceFor(accent_, 0.2))));
    if (bar_)
        bar_->setStyleSheet(
            QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; } "
                           "QProgressBar::chunk { background: %2; border-radius: 4px; }")
                .arg(colourCss(palette.surfaceFor(accent_, 0.18)), colourCss(accent_)));
}

} // namespace tessaly::student_dashboard
